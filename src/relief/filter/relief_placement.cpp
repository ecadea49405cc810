// Where the current relief lies (see relief_placement.h).
#include "relief/filter/relief_placement.h"

#include <cmath>
#include <cstdlib>

#include "construct/layer_transforms.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/texture/relief_pickers.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kMenuTitle = 1220, kZeroPointText = 2913;
constexpr int16_t kMarkerFill = 12, kMarkerCross = 14;
constexpr int16_t kPictureWidth = 101, kPictureHeight = 85;
// Edges and centres are float sums, so a placed edge need not come out at exactly 0; anything
// nearer than this counts as lying on zero.
constexpr float kNearZero = 0.001f;

// The codes of the picture in the order a click is looked up.
constexpr uint8_t kCodes[] = {0,  1,  2,  4,  5,  6,  8,  9,  10, 16, 17, 18, 20, 21,
                              22, 24, 25, 26, 32, 33, 34, 36, 37, 38, 40, 41, 42};

// Op 0 in the first corner marks a frame that was not filled in. The callers start from a zeroed
// frame and return on this test before they change the work area or the header.
bool Degenerate(const TElementRec (&frame)[2]) { return frame[0].Op == 0; }

// Reads the current relief's header through a read-and-write handle, lets
// `change` move it and writes it back at the start of the file.
template <typename Change>
void RewriteCurrentHeader(Change change) {
  // If the file cannot be opened, `change` does not run and nothing is reported; the caller goes
  // on to its redraw.
  TFileVar f;
  if (!OpenByteFile(f, CurrentReliefName(), 2)) return;
  TReliefHeader h{};
  // The size must be larger than the header, so a file holding only a header is left as it is, as
  // is one whose header cannot be read in full.
  if (FileSize64(f) > kReliefHeaderBytes && ReadExactly(f, &h, sizeof h)) {
    CheckReliefHeader(h);
    change(h);
    // Reading left the position behind the header. Without going back to 0 the write would land on
    // the first cells.
    Seek64(f, 0);
    WriteExactly(f, &h, sizeof h);
  }
  Close(f);
}

void RedrawRelief() {
  ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
}

// `left` and `top` are the screen position of the picture's corner, since ZeroPointMarker answers
// in picture pixels. A code of 128 or more is drawn at the pick point.
void DrawMarker(int16_t left, int16_t top, uint8_t code) {
  int16_t x = 0, y = 0;
  ZeroPointMarker(code, x, y);
  x = int16_t(x + left);
  y = int16_t(y + top);
  // The block is filled with the brush: without its own fill it would keep
  // whatever the window's frame left there and show as a hollow outline.
  SetColor(kMarkerFill);
  SetFillStyle(1, kMarkerFill);
  DrawFilledRect(x - 4, y - 3, x + 3, y + 3);
  SetColor(kMarkerCross);
  DrawLine(x - 4, y, x + 3, y);
  DrawLine(x, y - 4, x, y + 3);
}

}  // namespace

bool ApplyZeroPointCode(TReliefHeader& header, uint8_t code) {
  // The code holds two base-4 digits and a rest: 37 = 1 + 4 x 1 + 16 x 2 gives px 1, py 1, pz 2. A
  // digit can also be 3, as in code 3, which stands for no edge or centre and is refused before
  // the header is touched.
  const int px = code % 4, py = (code / 4) % 4, pz = code / 16;
  if (px > 2 || py > 2 || pz > 2) return false;
  // The extent runs from the first cell to the last, one gap fewer than there are cells: 101
  // columns of size 2 span 200, so px 1 sets OriginX to -100 and px 2 to -200.
  const double w = double(header.CellX) * (header.Columns - 1);
  const double h = double(header.CellY) * (header.Rows - 1);
  header.OriginX = float(-w * px / 2.0);
  header.OriginY = float(-h * py / 2.0);
  // The offset cancels the chosen height. With counts 100 to 300 and a step of 0.5, pz 0 gives
  // -150, pz 1 gives -100 and pz 2 gives -50. The sum of the two counts is taken in double before
  // it is halved.
  const double step = header.HeightStep;
  if (pz == 0)
    header.ZOffset = float(-header.MaxHeight * step);
  else if (pz == 1)
    header.ZOffset = float(-(double(header.MinHeight) + header.MaxHeight) / 2.0 * step);
  else
    header.ZOffset = float(-header.MinHeight * step);
  return true;
}

void ZeroPointMarker(uint8_t code, int16_t& x, int16_t& y) {
  // Positions for pz 0 only; each further Z level lies 10 pixels lower. Code 21 is base code 5 at
  // (50, 32) moved down by 10, so it is drawn at (50, 42).
  static const struct {
    uint8_t Code;
    int16_t X, Y;
  } kBase[9] = {{0, 50, 62}, {1, 74, 47}, {2, 98, 32}, {4, 26, 47}, {5, 50, 32},
                {6, 74, 17}, {8, 2, 32},  {9, 26, 17}, {10, 50, 2}};
  // The pick point is set first and stays unless a code matches, which covers both a pz above 2
  // and a base code such as 3 that the table lacks.
  x = 88;
  y = 7;
  const int pz = code / 16;
  if (pz > 2) return;
  for (const auto& b : kBase)
    if (b.Code == code % 16) {
      x = b.X;
      y = int16_t(b.Y + 10 * pz);
    }
}

// Works backwards from the frame to the code that ApplyZeroPointCode would take. X replaces the
// starting value 128, while Y and Z add their parts to it, so an X that fits nothing keeps the
// result at 128 or more whatever Y and Z add.
uint8_t CurrentZeroPointCode() {
  TElementRec f[2]{};
  CurrentReliefFrame(f, ZWarning != 0);
  int code = kZeroPointPick;
  if (std::fabs(f[0].X) < kNearZero)
    code = 0;
  else if (std::fabs((f[0].X + f[1].X) / 2) < kNearZero)
    code = 1;
  else if (std::fabs(f[1].X) < kNearZero)
    code = 2;
  if (std::fabs(f[0].Y) < kNearZero) {
  } else if (std::fabs((f[0].Y + f[1].Y) / 2) < kNearZero) {
    code += 4;
  } else if (std::fabs(f[1].Y) < kNearZero) {
    code += 8;
  }
  // The lower corner at zero means the bottom lies at Z 0, which is part 2 and adds 32; the middle
  // adds 16. The top is part 0 and needs no branch.
  if (std::fabs(f[0].Z) < kNearZero)
    code += 32;
  else if (std::fabs((f[0].Z + f[1].Z) / 2) < kNearZero)
    code += 16;
  return uint8_t(std::min(code, 255));
}

// Each marker answers to a square of 7 by 7 pixels. Markers in one column of the picture are at
// least 10 pixels apart, so the squares do not overlap and a click matches one code at most.
int16_t ZeroPointAt(int16_t x, int16_t y) {
  int16_t mx = 0, my = 0;
  for (uint8_t code : kCodes) {
    ZeroPointMarker(code, mx, my);
    if (std::abs(x - mx) <= 3 && std::abs(y - my) <= 3) return code;
  }
  ZeroPointMarker(kZeroPointPick, mx, my);
  if (std::abs(x - mx) <= 3 && std::abs(y - my) <= 3) return kZeroPointPick;
  return -1;
}

void ReliefPlacementMenu() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, kMenuTitle);
  menu.Title = GetText(kMenuTitle, -20);
  const struct {
    int16_t Text;
    const char* Icon;
  } items[5] = {{774, "LayBildMax"},
                {775, "LayGrafZentr"},
                {776, "LayRahmZentr"},
                {777, "LayVersch"},
                {kZeroPointText, "BEZUGPRAST"}};
  // Entries go in from index 1, so `menu.Selected` agrees with the case numbers below; a new entry
  // needs its case at the same position.
  for (int i = 0; i < 5; ++i) {
    menu.Items[size_t(i + 1)] = GetText(items[i].Text, i == 4 ? -29 : -20);
    menu.Icons[size_t(i + 1)] = items[i].Icon;
  }
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: RestoreReliefView(); break;
    case 2: CentreReliefOnWorkArea(); break;
    case 3: CentreWorkAreaAndRelief(); break;
    case 4: MoveReliefCommand(); break;
    case 5: ReliefZeroPointCommand(); break;
    default: break;
  }
}

void FitWorkAreaToRelief(bool redraw) {
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  if (Degenerate(frame)) return;
  WorkArea.Min = {1, frame[0].X, frame[0].Y};
  WorkArea.Max = {5, frame[1].X, frame[1].Y};
  // The work area is changed and saved before the redraw, because RedrawRelief hands over the
  // global WorkArea.
  SaveWorkArea();
  if (redraw)
    RedrawRelief();
  else
    FitViewToBox(WorkArea);
}

void RestoreReliefView() { FitWorkAreaToRelief(true); }

void CentreReliefOnWorkArea() {
  TElementRec f[2]{};
  CurrentReliefFrame(f, false);
  if (Degenerate(f)) return;
  // The distance from the work area's centre to the relief's. A relief from 0 to 200 and a work
  // area from 0 to 100 give 100 - 50 = 50; an origin of 0 becomes -50, and the relief then runs
  // from -50 to 150 around 50.
  const float dx = (f[0].X + f[1].X) / 2 - (WorkArea.Min.X + WorkArea.Max.X) / 2;
  const float dy = (f[0].Y + f[1].Y) / 2 - (WorkArea.Min.Y + WorkArea.Max.Y) / 2;
  RewriteCurrentHeader([&](TReliefHeader& h) {
    h.OriginX -= dx;
    h.OriginY -= dy;
  });
  RedrawRelief();
}

void CentreWorkAreaAndRelief() {
  TElementRec f[2]{};
  CurrentReliefFrame(f, false);
  if (Degenerate(f)) return;
  // The size has to be taken before Min and Max are overwritten, since both new corners are
  // derived from it.
  const float w = WorkArea.Max.X - WorkArea.Min.X, h = WorkArea.Max.Y - WorkArea.Min.Y;
  WorkArea.Min = {1, -w / 2, -h / 2};
  WorkArea.Max = {5, w / 2, h / 2};
  SaveWorkArea();
  // The whole header is read and written back so that its other fields survive; only the X and Y
  // origins change. A frame 200 wide gets origin X -100.
  TReliefHeader header{};
  ReadCurrentReliefHeader(header);
  header.OriginX = -(f[1].X - f[0].X) / 2;
  header.OriginY = -(f[1].Y - f[0].Y) / 2;
  WriteReliefFileHeader(CurrentReliefName(), header);
  RedrawRelief();
}

void MoveReliefCommand() {
  TElementRec f[2]{};
  CurrentReliefFrame(f, false);
  if (Degenerate(f)) return;
  // The shift dialog gets the relief's own outline, not the work area. Exit code 3 leaves without
  // touching the header.
  TBoxRec box{};
  box.Min = {1, f[0].X, f[0].Y};
  box.Max = {5, f[1].X, f[1].Y};
  TProfilePointRec shift{};
  uint8_t exitCode = 0;
  AskShift(box, 1, shift, exitCode);
  if (exitCode == 3) {
    ResetStatusLine();
    return;
  }
  RewriteCurrentHeader([&](TReliefHeader& h) {
    h.OriginX += shift.X;
    h.OriginY += shift.Y;
  });
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
}

void ReliefZeroPointCommand() {
  HideCursor();
  TWindowRec w;
  w.X1 = int16_t(ScreenRight - 133);
  w.X2 = ScreenRight;
  w.Y1 = int16_t(std::max(0, MouseY - 32));
  w.Y2 = int16_t(w.Y1 + 139);
  w.Rows = 9;
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kZeroPointText, -29));
  const int16_t left = int16_t(w.X1 + 16), top = int16_t(w.Y1 + 38);
  DrawBitmapResource(left, top, kPictureWidth, kPictureHeight, "_RELIEFNULLPUNKT",
                     platform::kRop3SrcCopy);
  uint8_t code = CurrentZeroPointCode();
  DrawMarker(left, top, code);
  ShowArrowCursor();
  // Ends on any mouse button or on a view interrupt. Only the left button changes something; the
  // other ways out just close the window.
  do {
    TrackMouse();
  } while (MouseButtonState == 0 && ViewInterrupt == 0);
  const bool left_button = MouseButtonState == kButtonLeft;
  if (left_button) {
    const int16_t at = ZeroPointAt(int16_t(MouseX - left), int16_t(MouseY - top));
    // A click beside all markers keeps the code worked out from the present frame. If that is
    // below 128 it is applied again, otherwise the click leads to picking a cell.
    if (at >= 0) code = uint8_t(at);
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    bool changed = false;
    // The pick code does not reach ApplyZeroPointCode, and a code which that function refuses also
    // falls through to picking a cell.
    if (code < kZeroPointPick && ApplyZeroPointCode(h, code)) {
      EnableZWarning();
      changed = true;
    } else {
      changed = PickReliefZeroPoint(h);
    }
    // The header has to be in the file before the redraw below, which is given only the file's
    // name. A cancelled pick writes nothing.
    if (changed) WriteReliefFileHeader(CurrentReliefName(), h);
  }
  CloseWindow(w);
  if (left_button) RedrawRelief();
}

bool PickReliefZeroPoint(TReliefHeader& header) {
  // The click that chose the pick point may still be held down; without this wait the pick loop
  // could take it for the choice of a cell.
  WaitMouseRelease();
  float x = 0, y = 0;
  int32_t column = 0, row = 0, height = 0, colour = 0;
  if (!ReliefPickLoop("", x, y, 0, 1, ZWarning, column, row, height, colour)) return false;
  ZeroPointAtCell(header, column, row, height);
  EnableZWarning();
  return true;
}

// Rows count from the top while Y grows upwards, hence row minus rows: row 60 of 100 with cell
// size 2 gives origin Y -80. Column 50 with cell size 2 gives origin X -100, and count 300 with
// step 0.5 gives Z offset -150.
void ZeroPointAtCell(TReliefHeader& header, int32_t column, int32_t row, int32_t height) {
  header.OriginX = -float(column) * header.CellX;
  header.OriginY = float(row - int32_t(header.Rows)) * header.CellY;
  header.ZOffset = -float(height) * header.HeightStep;
}

void WriteReliefHeaderKeepingBackup(const TReliefHeader& header) {
  // Without a relief there is no header to write. A copy that fails has
  // shown the write error and left the backup before.
  if (!FileExists(CurrentReliefName())) return;
  // The backup must be complete before the header is overwritten in place, or the old placement
  // could not be restored.
  if (!HoldReliefRestoreCopy()) return;
  WriteReliefFileHeader(CurrentReliefName(), header);
}

}  // namespace zarn
