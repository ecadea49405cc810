/*
 * Loads an element file into memory and lets the user step through its records beside the drawing.
 * VectorDataBrowser picks the file and its normal colour; Run then sets up the panel and loops:
 * carry out an action, refresh the direction line, wait for the next action. TBrowserWalk holds
 * just the record and list positions, while TBrowser turns each change of them into drawing. The
 * row marking is drawn in XOR, so it must come off before a position changes and go back on after.
 * An edit changes the record in memory and then the same slot in the file.
 */
#include "shell/vector_data_browser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/element_ops.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextColour = 274;
constexpr int16_t kListFill = 261;
constexpr int16_t kSelectionColour = 12;
constexpr int16_t kStepColour = 13;
constexpr int16_t kGivenFileColour = 274;
constexpr int16_t kIndicatorColour = 9;
constexpr int32_t kAngleScanRecords = 5000;

// Cuts the formatted number to `keep` characters from the left, so a long one loses decimals:
// -1234.567 with 3 decimals and keep 7 shows as -1234.5.
std::string Fixed(double v, int decimals, size_t keep) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return std::string(buffer).substr(0, keep);
}

std::string Wide(int64_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

double Degrees(float radians) { return double(radians) * 180.0 / std::numbers::pi; }

struct TUnit {
  double x = 0, y = 0, z = 0;
};

TUnit UnitVector(const TElementRec& a, const TElementRec& b) {
  TUnit u{double(b.X) - a.X, double(b.Y) - a.Y, double(b.Z) - a.Z};
  const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  if (length > 0) {
    u.x /= length;
    u.y /= length;
    u.z /= length;
  }
  return u;
}

}  // namespace

// --- Row texts ----------------------------------------------------------------------------

std::string RecordRowText(const TElementRec& r) {
  std::string s = ElementOpTag(r.Op);
  if (r.Op == 152 || r.Op == 153) {
    std::string piece = ToolNamePiece(r);
    if (!piece.empty()) piece.pop_back();
    return s + "   \"" + piece + "\"";
  }
  // Angle records hold radians in all three fields and are shown in degrees: 1.5708 appears as
  // 90.000.
  const bool angles = r.Op == kOpAngles;
  const double x = angles ? Degrees(r.X) : double(r.X);
  const double y = angles ? Degrees(r.Y) : double(r.Y);
  if (r.Op == 157) {
    s += " " + Wide(int64_t(std::trunc(double(r.X))), 8);
  } else {
    s += " " + Fixed(x, 3, 7);
  }
  s += " " + Fixed(y, 3, 7);
  if (r.Op == kOpDraw && IsConstructionMark(r)) return s + ConstructionMarkText(r);
  if (r.Op == kOpPause) {
    const std::string kind = PauseKindText(r);
    return s + (kind == " HaltS" ? kind : " " + std::string(kind.size() < 3 ? 3 - kind.size() : 0, ' ') + kind);
  }
  if (r.Op == 151) return s + " " + std::to_string(ToolRecordColour(r));
  if (ZHoldsInteger(r)) return s + Wide(ElementRecRawZ(r), 8);
  if (r.Z == 0.0f) return s + "  0";
  return s + " " + Fixed(angles ? Degrees(r.Z) : double(r.Z), 3, 6);
}

std::string DirectionLineText(const TElementRec& previous, const TElementRec& current,
                              const TElementRec& next) {
  // Only the current and the next op are tested. The previous record merely supplies a start
  // point, which lets the caller pass a made-up one for the first record.
  if (!IsContourPointOp(current.Op) || !IsContourPointOp(next.Op)) return {};
  const TUnit u1 = UnitVector(previous, current), u2 = UnitVector(current, next);
  // Gives the square root of |d| / sqrt(2), which spreads out small changes and drops the sign. A
  // right-angled turn from +X to +Y changes x by -1 and y by 1, and both show as 0.84090.
  const auto shown = [](double d) { return Fixed(std::pow(d * d / 2.0, 0.25), 5, 20); };
  return "dfx=" + shown(u2.x - u1.x) + " dfy=" + shown(u2.y - u1.y) + " dfz=" +
         shown(u2.z - u1.z);
}

std::string RecordEditText(const TElementRec& r) {
  char buffer[96];
  switch (r.Op) {
    case kOpDraw:
      std::snprintf(buffer, sizeof buffer, "PE = %10.4f %10.4f", double(r.X), double(r.Y));
      return buffer;
    case kOpMove:
      std::snprintf(buffer, sizeof buffer, "PA = %10.4f %10.4f", double(r.X), double(r.Y));
      return buffer;
    case kOpDraw3D:
      std::snprintf(buffer, sizeof buffer, "P3 = %10.4f %10.4f %10.4f", double(r.X), double(r.Y),
                    double(r.Z));
      return buffer;
    default:
      return {};
  }
}

// Checks the label first and the count of numbers second, and writes to the record only after both
// fit. The label decides the op: changing PE to PA in the text turns a draw into a move.
bool ParseRecordEdit(const std::string& text, TElementRec& r) {
  if (text.size() < 2) return false;
  const std::string label = text.substr(0, 2);
  std::string upper = label;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The label "P3" holds the first number itself.
  TPointTriple points{};
  uint8_t count = 0;
  ParsePointText(upper == "P3" ? text.substr(1) : text.substr(2), points, 0, count);
  if (upper == "PA" || upper == "PE") {
    if (count != 2) return false;
    r.Op = upper == "PA" ? kOpMove : kOpDraw;
    r.X = points[0].X;
    r.Y = points[0].Y;
    r.Z = 0;
    return true;
  }
  if (upper == "P3") {
    // Four numbers, since the 3 of the label is read as the first. For "P3 = 1 2 3" points[0]
    // holds 3 and 1 and points[1] holds 2 and 3, so X starts at points[0].Y.
    if (count != 4) return false;
    r.Op = kOpDraw3D;
    r.X = points[0].Y;
    r.Y = points[1].X;
    r.Z = points[1].Y;
    return true;
  }
  return false;
}

// --- Walking -------------------------------------------------------------------------------

bool TBrowserWalk::Forward(bool& newPage) {
  newPage = false;
  if (Current + 1 >= Count) return false;
  ++Current;
  // Past the last row the list restarts at the new record, which lands on the first row. With
  // LastRow 20 and ListStart 0, record 13 would be on row 21, so ListStart becomes 13.
  if (Row() > LastRow) {
    ListStart = Current;
    newPage = true;
  }
  return true;
}

bool TBrowserWalk::Back(bool& newPage) {
  newPage = false;
  if (Current <= 0) return false;
  --Current;
  // Off the top of the list: the page before, ending at the new record.
  if (Current < ListStart) {
    // Continuing the example of Forward: from record 13 back to 12 gives 12 - (20 - 8) = 0, so
    // record 12 is on row 20. Near the start of the file the page is cut at record 0 and the new
    // record sits higher up.
    ListStart = std::max(0, Current - (LastRow - kBrowserFirstRow));
    newPage = true;
  }
  return true;
}

// The inner max keeps the upper bound at 0 for an empty file; clamp needs its bounds in order.
void TBrowserWalk::ShowFrom(int32_t n) { ListStart = std::clamp(n, 0, std::max(0, Count - 1)); }

// --- The browser ------------------------------------------------------------------------------

namespace {

enum class Action { None, Next, Page, ToMove, ToEnd, Back, Mark, Edit, Leave };

struct TBrowserButton {
  const char* Icon;
  Action Act;
  int16_t Hint;
  TButtonRec Box;
};

// Lives for one run of the browser. records_ mirrors the file in order, so an index into it is
// also the record's position in the file; WriteRecord depends on that.
class TBrowser {
 public:
  TBrowser(std::string file, int16_t colour) : file_(std::move(file)), colour_(colour) {}
  void Run();

 private:
  bool Load();
  void WriteRecord(int32_t i);
  void DrawList();
  void DrawRow(int32_t i);
  void Highlight();
  void DrawHeader();
  void ShowCaption(const std::string& text);
  void DrawSegment(int32_t from, int32_t to, int16_t colour);
  void DrawIndicator();
  void StepForward();
  void StepBack();
  void MovePointer();
  void UpdateDirectionLine();
  Action WaitForInput();
  void Mark();
  void Edit();

  std::string file_;
  int16_t colour_;
  std::vector<TElementRec> records_;
  TBrowserWalk walk_;
  bool angles_ = false;
  float angleX_ = 0, angleY_ = 0;
  int16_t x1_ = 0, x2_ = 0, bottom_ = 0;
  TBrowserButton buttons_[8] = {
      {"Abbruch", Action::Leave, 0, {}},       {"TBZeileVor", Action::Next, 1649, {}},
      {"TBSeiteVor", Action::Page, 1654, {}},  {"TBBisPosA", Action::ToMove, 1650, {}},
      {"TBBisEnde", Action::ToEnd, 1652, {}},  {"TBZeileZur", Action::Back, 1655, {}},
      {"MarkPos", Action::Mark, 1653, {}},     {"TBPosEdit", Action::Edit, 1651, {}},
  };
  int hinted_ = -1;
  // True from a click on a button until the next pass of WaitForInput. MovePointer then leaves the
  // pointer on the button, so it can be clicked again.
  bool buttonStep_ = false;
  bool edited_ = false;
  size_t directionLength_ = 0;
};

bool TBrowser::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return false;
  records_.clear();
  TElementRec r;
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) records_.push_back(r);
  walk_.Count = int32_t(records_.size());
  return true;
}

void TBrowser::WriteRecord(int32_t i) {
  // Opened for reading as well as writing: out alone would truncate the file and lose the other
  // records.
  std::fstream io(file_, std::ios::binary | std::ios::in | std::ios::out);
  if (!io) return;
  io.seekp(std::streamoff(i) * std::streamoff(sizeof(TElementRec)));
  io.write(reinterpret_cast<const char*>(&records_[size_t(i)]), sizeof(TElementRec));
}

void TBrowser::DrawRow(int32_t i) {
  const int32_t row = kBrowserFirstRow + i - walk_.ListStart;
  if (row < kBrowserFirstRow || row > walk_.LastRow) return;
  SetColor(kListFill);
  // The fill runs from +5 to +17 within the row, between the marking lines that Highlight puts at
  // +4 and +18.
  DrawFilledRect(x1_ + 1, row * 16 + 5, x2_, row * 16 + 17);
  if (i < 0 || i >= walk_.Count) return;
  SetColor(kTextColour);
  SetTransparentText(true);
  OutTextArial(x1_ + 2, row * 16 + 7, RecordRowText(records_[size_t(i)]));
}

void TBrowser::DrawList() {
  HideCursor();
  SetColor(kListFill);
  DrawFilledRect(x1_, kBrowserFirstRow * 16 + 4, x2_, (walk_.LastRow + 1) * 16 + 4);
  for (int32_t row = kBrowserFirstRow; row <= walk_.LastRow; ++row)
    DrawRow(walk_.ListStart + row - kBrowserFirstRow);
}

// Draws the two marking lines in XOR, so a second call with the same row takes them off again.
// Calls therefore come in pairs around each change of walk_.Current or walk_.ListStart; a missing
// one leaves stray lines on the old row.
void TBrowser::Highlight() {
  const int32_t row = walk_.Row();
  SetColorMode(platform::kRop2XorPen, kSelectionColour);
  DrawLine(x1_ + 1, row * 16 + 4, x2_, row * 16 + 4);
  DrawLine(x1_ + 1, row * 16 + 18, x2_, row * 16 + 18);
  ResetWriteMode();
}

void TBrowser::ShowCaption(const std::string& text) {
  FillBarRGB(x1_ + 2, 67, x2_ - 30, 84, 0x00F0F0F0);
  SetColor(kTextColour);
  SetTransparentText(true);
  OutTextArial(x1_ + 4, 68, text);
}

void TBrowser::DrawHeader() {
  DrawPanelBox(x1_, 65, x2_, 126);
  ShowCaption(GetText(1648, -39));
  DrawCancelButton(int16_t(x2_ - 26), 66, buttons_[0].Box);
  for (int i = 1; i < 8; ++i) {
    const int16_t x = int16_t(x1_ + 4 + (i - 1) * 26);
    buttons_[i].Box = ActiveButton(x, 92, x + 23, 115);
    DrawIconOnlyButton(buttons_[i].Icon, buttons_[i].Box, 260, false);
  }
}

// `to` decides whether the line is drawn: outside the file or without a position nothing happens,
// so callers may pass the record after the last. An unusable `from` means a start at the origin,
// which serves the first record.
void TBrowser::DrawSegment(int32_t from, int32_t to, int16_t colour) {
  if (to < 0 || to >= walk_.Count) return;
  const TElementRec& b = records_[size_t(to)];
  if (!IsPositionOp(b.Op)) return;
  TElementRec a{kOpMove, 0, 0, 0};
  if (from >= 0 && from < walk_.Count && IsPositionOp(records_[size_t(from)].Op))
    a = records_[size_t(from)];
  SetDrawingViewPort();
  SetColor(colour);
  if (b.Op == kOpMove) SetLineStyle(int32_t(platform::PenStyle::Dot), 0, 1);
  MoveToWorld(a.X, a.Y);
  LineToWorldOrDot(b.X, b.Y);
  SetLineStyle(int32_t(platform::PenStyle::Solid), 0, 1);
  SetFullViewPort();
}

void TBrowser::DrawIndicator() {
  if (!angles_) return;
  const int32_t cx = (x1_ + x2_) / 2, cy = (walk_.LastRow + 3) * 16 + 8;
  SetColor(kListFill);
  DrawFilledRect(x1_, (walk_.LastRow + 1) * 16 + 6, x2_, bottom_);
  SetColorMode(platform::kRop2XorPen, kSelectionColour);
  DrawLine(cx - 6, cy, cx + 6, cy);
  DrawLine(cx, cy - 6, cx, cy + 6);
  DrawRectOutline(cx - 4, cy - 4, cx + 4, cy + 4);
  ResetWriteMode();
  // The tip moves up to 31 pixels from the centre, sideways with the second angle and upwards with
  // the first, hence the minus for the downward screen axis. An angleY_ of 0.5 gives 31 * 0.479,
  // rounded to 15 pixels right.
  const int32_t ex = cx + int32_t(std::lround(31 * std::sin(angleY_)));
  const int32_t ey = cy - int32_t(std::lround(31 * std::sin(angleX_)));
  SetColor(kIndicatorColour);
  DrawLine(cx, cy, ex, ey);
  DrawRectOutline(ex - 2, ey - 2, ex + 2, ey + 2);
}

void TBrowser::MovePointer() {
  if (buttonStep_ || walk_.Current < 0) return;
  const TElementRec& r = records_[size_t(walk_.Current)];
  if (!IsPositionOp(r.Op) || r.X < ViewLeft || r.X > ViewRight || r.Y < ViewBottom ||
      r.Y > ViewTop)
    return;
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, r.X, r.Y);
  SetMousePos(sx, sy);
}

void TBrowser::StepForward() {
  bool newPage = false;
  // The marking comes off while the old row is still known. At the end of the file Forward changes
  // nothing, and the second call puts it back.
  Highlight();
  if (!walk_.Forward(newPage)) {
    Highlight();
    return;
  }
  if (newPage) DrawList();
  Highlight();
  DrawSegment(walk_.Current - 1, walk_.Current, kStepColour);
  const TElementRec& r = records_[size_t(walk_.Current)];
  if (r.Op == kOpAngles) {
    angleX_ = r.X;
    angleY_ = r.Y;
    DrawIndicator();
  }
  MovePointer();
}

void TBrowser::StepBack() {
  bool newPage = false;
  const int32_t left = walk_.Current;
  Highlight();
  if (!walk_.Back(newPage)) {
    Highlight();
    return;
  }
  if (newPage) DrawList();
  Highlight();
  // The segment just left goes back to the normal colour. Current is now the record before it, so
  // it serves as the start point.
  DrawSegment(walk_.Current, left, colour_);
  MovePointer();
}

void TBrowser::UpdateDirectionLine() {
  std::string line;
  const int32_t i = walk_.Current;
  if (i >= 0 && i + 1 < walk_.Count) {
    const TElementRec previous = i > 0 ? records_[size_t(i - 1)] : TElementRec{kOpMove, 0, 0, 0};
    line = DirectionLineText(previous, records_[size_t(i)], records_[size_t(i + 1)]);
  }
  const size_t length = line.size();
  if (line.size() < directionLength_) line.append(directionLength_ - line.size(), ' ');
  directionLength_ = length;
  FillBarRGB(8, 16 + 4, x1_ - 1, 16 + 19, 0x00FFFFFF);
  if (!line.empty()) {
    SetColor(kTextColour);
    SetTransparentText(true);
    OutTextArial(8, 16 + 5, line);
  }
}

Action TBrowser::WaitForInput() {
  ShowArrowCursor();
  for (;;) {
    TrackMouse();
    int over = -1;
    for (int i = 0; i < 8; ++i)
      if (ButtonContains(buttons_[i].Box, CursorX, CursorY)) over = i;
    if (over != hinted_) {
      hinted_ = over;
      HideCursor();
      ShowCaption(over > 0 ? GetText(buttons_[over].Hint, -39) : GetText(1648, -39));
      ShowArrowCursor();
    }
    buttonStep_ = false;
    if (InputKey != kNoKey) {
      const uint8_t k = InputKey;
      // The `continue` in both switches goes to the next pass of the loop, so an unknown key is
      // dropped and the mouse buttons are not looked at in that pass.
      if (ExtendedKey) {
        switch (k) {
          case 80: return Action::Next;
          case 81: return Action::Page;
          case 79: return Action::ToEnd;
          case 72:
          case 73: return Action::Back;
          default: continue;
        }
      }
      switch (std::toupper(k)) {
        case ' ': return Action::Next;
        case 'S': return Action::Page;
        case 'A': return Action::ToMove;
        case 'L': return Action::ToEnd;
        case 'Z': return Action::Back;
        case 'M': return Action::Mark;
        case 'E': return Action::Edit;
        case 27: return Action::Leave;
        default: continue;
      }
    }
    if (MouseButtonState == kButtonLeft) {
      WaitMouseRelease();
      if (over < 0) return Action::Page;
      buttonStep_ = true;
      return buttons_[over].Act;
    }
    if (MouseButtonState == kButtonRight) return Action::Leave;
    if (MouseButtonState != kButtonNone) {
      WaitMouseRelease();
      return Action::Next;
    }
  }
}

void TBrowser::Mark() {
  TProfilePointRec point{};
  InputPoint(GetText(32, -39), point);
  if (point.Op != 1) return;  // not picked with the left button
  int32_t index = -1;
  FileBoxFromArray(file_, point, index, 0);
  // Single steps follow instead of a jump, so that each segment on the way gets its colour. An
  // index outside the file is dropped first.
  if (index < 0 || index >= walk_.Count) return;
  while (walk_.Current < index) StepForward();
  while (walk_.Current > index) StepBack();
  // The marking goes off before ShowFrom, because Row() depends on ListStart. Afterwards the
  // picked record is on the first row.
  Highlight();
  walk_.ShowFrom(walk_.Current);
  DrawList();
  Highlight();
}

void TBrowser::Edit() {
  if (walk_.Current < 0) return;
  TElementRec& r = records_[size_t(walk_.Current)];
  std::string text = RecordEditText(r);
  if (text.empty()) return;
  ClearStatusLine();
  uint8_t exit = 0;
  while (exit != kExitAccept && exit != kExitCancel && exit != kExitF1)
    EditField(1, 2, 40, 0, text, 15, 0, exit);
  if (exit != kExitCancel) {
    TElementRec edited = r;
    if (ParseRecordEdit(text, edited)) {
      // The first edit of a run takes the one snapshot of the run.
      if (!edited_) {
        SaveUndo(3);
        edited_ = true;
      }
      const int32_t i = walk_.Current;
      HideCursor();
      // Both segments that touch the record are wiped with the old coordinates, so this must
      // happen before `r = edited`: r refers into records_ and DrawSegment reads from there.
      DrawSegment(i - 1, i, BackgroundColour);
      DrawSegment(i, i + 1, BackgroundColour);
      r = edited;
      DrawSegment(i - 1, i, kStepColour);
      DrawSegment(i, i + 1, colour_);
      WriteRecord(i);
      Highlight();
      DrawRow(i);
      Highlight();
    }
  }
  ClearStatusLine();
  WriteStatusLine(1, GetText(482, -39), kStatusWhite, kStatusBlack);
}

void TBrowser::Run() {
  if (!Load()) return;
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  angles_ = HasAngleRecords(file_);
  // Row numbers start at 0, so 768 pixel rows give 48 rows and a LastRow of 47. With angle records
  // five rows go to the indicator, leaving 42.
  const int32_t screenRows = (ScreenLastRow + 1) / 16;
  walk_.LastRow = int16_t(screenRows - 1);
  if (angles_ && screenRows > 10) walk_.LastRow = int16_t(walk_.LastRow - 5);
  else angles_ = false;
  const int32_t rowWidth = TextWidthArial("PE 999.999 999.999 99.999");
  x1_ = int16_t(std::min<int32_t>(ScreenLastColumn - rowWidth, ScreenRight + 1));
  x2_ = ScreenLastColumn;
  bottom_ = ScreenLastRow;
  TWindowRec window;
  window.X1 = x1_;
  window.X2 = x2_;
  window.Y1 = 0;
  window.Y2 = bottom_;
  window.Rows = RowsForHeight(int16_t(bottom_ + 2));
  OpenWindow(window);
  WriteStatusLine(1, GetText(482, -39), kStatusWhite, kStatusBlack);
  DrawIndicator();
  walk_.ShowFrom(0);
  DrawList();
  DrawHeader();
  edited_ = false;
  // Current is still -1, so this marks row 7, above the list. It is needed because the first
  // StepForward begins by taking the marking off.
  Highlight();
  Action action = Action::Next;
  while (action != Action::Leave) {
    switch (action) {
      case Action::Next:
        StepForward();
        break;
      case Action::Page:
        // One step first, so that a page already walked to its last row turns over; the loop then
        // runs to the last row or the last record.
        StepForward();
        while (walk_.Row() < walk_.LastRow && walk_.Current + 1 < walk_.Count) StepForward();
        break;
      case Action::ToMove:
        // At least one step is made, otherwise standing on a move would not get past it. Without
        // another move the walk ends at the last record.
        do {
          StepForward();
        } while (walk_.Current + 1 < walk_.Count && records_[size_t(walk_.Current)].Op != kOpMove &&
                 records_[size_t(walk_.Current)].Op != kOpMove3D);
        break;
      case Action::ToEnd:
        while (walk_.Current + 1 < walk_.Count) StepForward();
        Highlight();
        walk_.ShowFrom(walk_.Current);
        DrawList();
        Highlight();
        break;
      case Action::Back:
        StepBack();
        break;
      case Action::Mark:
        Mark();
        break;
      case Action::Edit:
        Edit();
        break;
      default:
        break;
    }
    UpdateDirectionLine();
    action = WaitForInput();
  }
  HideCursor();
  CloseWindow(window);
  CursorMode = keepMode;
  ClearStatusLine();
}

}  // namespace

// A given name without records is treated like no name, and the choice falls through to the
// selection or the layer. The colour follows the source, since it is what a step back repaints
// with.
void VectorDataBrowser(const std::string& fileName) {
  std::string file;
  int16_t colour = kGivenFileColour;
  if (!fileName.empty() && CountElementRecords(fileName) > 0) {
    file = fileName;
  } else if (SelectionActive && CountElementRecords(kSelectionFileName) > 0) {
    file = kSelectionFileName;
    colour = kSelectionColour;
  } else {
    CurrentLayerFileName(file);
    colour = CurrentLayerColour();
    if (CountElementRecords(file) < 2) {
      ShowError(42);
      return;
    }
  }
  TBrowser(file, colour).Run();
  // The right button leaves the browser while still pressed. Waiting here keeps that click from
  // reaching the caller as input of its own.
  WaitMouseRelease();
}

}  // namespace zarn
