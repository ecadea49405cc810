/*
 * Builds an arch cross-section from seven numbers, stores it as a point file and lets the user
 * change the numbers in a window with a live picture. BuildArchProfile joins two halves into one
 * curve; the preview and WriteArchProfile both go through it, so picture and file agree.
 * WriteArchProfile puts five header records before the points, and ReadArchHeader takes the
 * numbers back out of them. EditArchProfile owns one TArchEditor while its window is open;
 * PlaceArchEditor must fill in the rows and button rectangles from the window corners before
 * drawing or hit-testing.
 */
#include "relief/construct/arch_profile_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/profiles/arch_halves.h"
#include "relief/model/profiles/polyline_editor.h"
#include "relief/model/profiles/preview_fit.h"
#include "relief/model/profiles/profile_curve_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/dialog_frames.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 15;
constexpr int16_t kHandleColour = 13;
constexpr int16_t kEndColour = 1;
constexpr int16_t kCurveColour = 1;
constexpr int16_t kHelpPage = 7807;
constexpr int32_t kNameLength = 255;
constexpr int16_t kWindowWidth = 472;
constexpr uint8_t kVertexOp = 16;
constexpr int kFields = 7;
constexpr int16_t kWindowTitleText = 9663;

struct TArchField {
  int16_t Label;  // language text
  const char* Caption;  // the letters the picture shows
  float Min, Max, Step;
};

// The order must match the enum kArchHL to kArchEWR, because one index serves the parameter, the
// label, the screen row and the button 6 + i. The limits hold for typed values, the spinner and
// values read from a file alike. HS starts at 0.01, so the vertex height cannot become 0 through
// any of these.
constexpr TArchField kArchFields[kFields] = {
    {9664, "HL", 0, 1000, 0.05f},  {9665, "EWL", 0, 90, 1},    {9666, "HS", 0.01f, 1000, 0.05f},
    {9667, "SWL", -90, 90, 1},     {9668, "SWR", -90, 90, 1},  {9669, "HR", 0, 1000, 0.05f},
    {9670, "EWR", 0, 90, 1},
};

// Decides the record layout ReadArchHeader uses: true stands for the short point records, false
// for full element records. The extension is compared in capitals, so "x.pli" counts too; a name
// without a dot is not a point file.
bool IsPointForm(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".PLI" || ext == ".Z2R";
}

// FirstRow counts text rows of 16 pixels and ValueColumn text columns of 8 pixels, while Window
// and Buttons are in pixels.
struct TArchEditor {
  TWindowRec Window;
  TButtonRec Buttons[6 + kFields]{};  // 0 title band, 1 cancel .. 5 help, 6.. fields
  int16_t FirstRow = 0;
  int16_t ValueColumn = 0;
  TArchParams Params{};
  std::string Name;
  int Field = 0;
};

int16_t ClientWidth() {
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  return int16_t(lastColumn + 1);
}

// The name must be longer than the folder, so a name equal to the folder is shown whole instead of
// empty.
std::string ShownName(const std::string& name) {
  const std::string folder = ProjectFolder();
  if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0)
    return name.substr(folder.size());
  return name;
}

// Derives everything inside the window from its corners. DrawArchEditor calls it again on each
// full redraw, so rows and buttons follow a window that was moved.
void PlaceArchEditor(TArchEditor& d) {
  TWindowRec& w = d.Window;
  // While Background or X2 is 0 the window gets its starting place at the right edge; otherwise
  // the present corners are kept.
  if (w.Background == 0 || w.X2 == 0) {
    w.X2 = int16_t(ClientWidth() - 1);
    w.X1 = int16_t(w.X2 - kWindowWidth);
    w.Y1 = int16_t(ScreenTop + 15);
    w.Y2 = int16_t(ScreenTop + 350);
  }
  w.Rows = 21;
  // The rows snap to the 16-pixel text grid, because the value cells are addressed by row and
  // column. With Y1 = 100 the first row is 100 / 16 + 12 = 18, which starts at pixel 288.
  d.FirstRow = int16_t(w.Y1 / 16 + 12);
  d.ValueColumn = int16_t(w.X2 / 8 - 11);
  d.Buttons[0] = ActiveButton(w.X1, w.Y1, w.X2 - 115, w.Y1 + 22);
  for (int i = 1; i <= 5; ++i) {
    // The buttons run from right to left, cancel outermost at X2 - 26 and help at X2 - 114. The
    // title band ends at X2 - 115, so a click on a button is not taken for a drag. DrawArchEditor
    // repeats these offsets, and both places must change together.
    const int32_t x = w.X2 - 4 - 22 * i;
    d.Buttons[i] = ActiveButton(x, w.Y1 + 4, x + 22, w.Y1 + 26);
  }
  for (int i = 0; i < kFields; ++i) {
    const int32_t y = 16 * (d.FirstRow + i);
    d.Buttons[6 + i] = ActiveButton(w.X1 + 16, y, w.X2 - 8, y + 15);
  }
}

void DrawArchPreview(const TArchEditor& d) {
  const TWindowRec& w = d.Window;
  const int32_t x1 = w.X1 + 8, y1 = w.Y1 + 48, x2 = w.X2 - 8, y2 = d.FirstRow * 16 - 8;
  FillBarRGB(x1, y1, x2, y2, 0x00FFFFFF);
  SetColor(kBlack);
  DrawRectOutline(x1, y1, x2, y2);
  std::vector<TElementRec> points;
  // Numbers that give no arch leave the empty frame standing.
  if (!BuildArchProfile(d.Params, points)) return;
  double left = points[0].X, right = left, bottom = points[0].Y, top = bottom;
  for (const TElementRec& p : points) {
    left = std::min(left, double(p.X));
    right = std::max(right, double(p.X));
    bottom = std::min(bottom, double(p.Y));
    top = std::max(top, double(p.Y));
  }
  // Points lying wholly above 0 get the box stretched down to 0, so the height over the base line
  // stays visible. A curve between 5 and 6 is fitted as 0 to 6 and not blown up to fill the panel.
  if (bottom > 0) bottom = 0;
  // A box with almost no width or height has no usable scale, so nothing is fitted to it.
  if (right - left < 0.01 || top - bottom < 0.01) return;
  const TPixelFit f = FitBoxToPixels(left, bottom, right, top, x1 + 6, y1 + 8, x2 - 6, y2, 0);
  const TArchParams& p = d.Params;
  // The halves are built once more just for their control points; the curve points put into
  // scratch are not used. The same values have already passed BuildArchProfile, so the results are
  // not tested again.
  std::vector<TElementRec> scratch;
  TArchHandles left_{}, right_{};
  BuildArchHalf(kArchLeftHalf, p[kArchHL], p[kArchEWL], p[kArchHS], p[kArchSWL], kArchHalfWidth,
                scratch, &left_);
  BuildArchHalf(kArchRightHalf, p[kArchHR], p[kArchEWR], p[kArchHS], p[kArchSWR], kArchHalfWidth,
                scratch, &right_);
  SetColor(kHandleColour);
  // The handles of the right half are in that half's own coordinates and need the same shift of 3
  // in X that BuildArchProfile gives its points.
  for (const auto& [h, dx] : {std::pair{left_, 0.0f}, std::pair{right_, kArchHalfWidth}}) {
    DrawLine(f.X(h.P0.X + dx), f.Y(h.P0.Y), f.X(h.P1.X + dx), f.Y(h.P1.Y));
    DrawLine(f.X(h.P3.X + dx), f.Y(h.P3.Y), f.X(h.P2.X + dx), f.Y(h.P2.Y));
    for (const PointXY& m : {h.P1, h.P2})
      DrawRectOutline(f.X(m.X + dx) - 2, f.Y(m.Y) - 2, f.X(m.X + dx) + 2, f.Y(m.Y) + 2);
  }
  SetColor(kEndColour);
  // Marks the two outer ends of the arch; the vertex between the halves gets no square of its own.
  for (const PointXY& m : {left_.P0, PointXY{right_.P3.X + kArchHalfWidth, right_.P3.Y}})
    DrawRectOutline(f.X(m.X) - 2, f.Y(m.Y) - 2, f.X(m.X) + 2, f.Y(m.Y) + 2);
  SetColor(kCurveColour);
  for (size_t i = 1; i < points.size(); ++i)
    DrawLine(f.X(points[i - 1].X), f.Y(points[i - 1].Y), f.X(points[i].X), f.Y(points[i].Y));
}

void DrawArchValues(const TArchEditor& d) {
  // All rows are rewritten, so that the mark also disappears from the field that was current
  // before.
  for (int i = 0; i < kFields; ++i) {
    std::string t;
    RealToText(8, 3, t, d.Params[size_t(i)]);
    WriteTextCell(d.ValueColumn, int16_t(d.FirstRow + i), t, i == d.Field, kBlack, kWhite);
  }
}

void DrawArchEditor(TArchEditor& d) {
  HideCursor();
  TWindowRec& w = d.Window;
  PlaceArchEditor(d);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kWindowTitleText, -30), 12);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Buttons[1]);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Buttons[2]);
  DrawTitleIcon(d.Buttons[3], int16_t(w.X2 - 70), int16_t(w.Y1 + 4), "SpeichUnter");
  DrawTitleIcon(d.Buttons[4], int16_t(w.X2 - 92), int16_t(w.Y1 + 4), "OEFFNEN");
  DrawTitleIcon(d.Buttons[5], int16_t(w.X2 - 114), int16_t(w.Y1 + 4), "KHilfe");
  DrawSunkenFrame(int16_t(w.X1 + 4), int16_t(w.Y1 + 27), int16_t(w.X2 - 4), int16_t(w.Y2 - 4));
  // A name too wide for the bar loses characters at its front, so the file name at the end stays
  // readable; the last four characters are kept whatever their width.
  std::string title = ShownName(d.Name);
  while (title.size() > 4 && TextWidthArial(title) > w.X2 - w.X1 - 24) title.erase(0, 1);
  DrawTitleBar(int16_t(w.X1 + 6), int16_t(w.Y1 + 29), int16_t(w.X2 - 6), int16_t(w.Y1 + 45),
               title);
  DrawArchPreview(d);
  SetColor(kBlack);
  SetTransparentText(true);
  for (int i = 0; i < kFields; ++i)
    OutTextArial(w.X1 + 16, (d.FirstRow + i) * 16, GetText(kArchFields[i].Label, -39));
  DrawArchValues(d);
}

// The spinner of the current field; every change is shown at once.
void RunArchSpinner(TArchEditor& d) {
  const TArchField& r = kArchFields[d.Field];
  float& value = d.Params[size_t(d.Field)];
  // The loop below writes straight into the parameters so that the picture can follow; this copy
  // is what a cancel puts back.
  const float old = value;
  TSpinnerRec s;
  s.Value = value;
  s.Min = r.Min;
  s.Max = r.Max;
  s.Step = r.Step;
  s.Decimals = 3;
  OpenSpinnerCaptioned(int16_t(ClientWidth() / 8), int16_t(14 + d.Field), r.Caption, s);
  while (s.Result == 0) {
    SpinnerStep(s, true);
    // Comparing after the clamp avoids a redraw when the spinner moves but the held value stays at
    // a limit.
    const float v = std::clamp(s.Value, r.Min, r.Max);
    if (v != value) {
      value = v;
      DrawArchValues(d);
      DrawArchPreview(d);
    }
  }
  CloseWindow(s.Window);
  value = s.Result == kExitCancel ? old : std::clamp(s.Value, r.Min, r.Max);
}

// Returns the button index or -1. Buttons with State 0 are passed over, and the lowest index wins
// where rectangles overlap.
int HitButton(const TArchEditor& d, int32_t x, int32_t y) {
  for (int b = 0; b < 6 + kFields; ++b)
    if (d.Buttons[b].State != 0 && ButtonContains(d.Buttons[b], x, y)) return b;
  return -1;
}

// Copies the record's memory as it stands, so the struct layout is the file layout; use it for
// packed plain records without pointers.
template <typename Rec>
void AppendBytes(std::string& out, const Rec& r) {
  out.append(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

bool BuildArchProfile(const TArchParams& p, std::vector<TElementRec>& points) {
  points.clear();
  std::vector<TElementRec> right;
  if (!BuildArchHalf(kArchLeftHalf, p[kArchHL], p[kArchEWL], p[kArchHS], p[kArchSWL],
                     kArchHalfWidth, points) ||
      !BuildArchHalf(kArchRightHalf, p[kArchHR], p[kArchEWR], p[kArchHS], p[kArchSWR],
                     kArchHalfWidth, right)) {
    points.clear();
    return false;
  }
  // The vertex is the last point of the left half and the first of the right half. The left copy
  // is kept and marked, and the loop below starts at 1 so the point does not appear twice.
  points.back().Op = kVertexOp;
  for (size_t i = 1; i < right.size(); ++i) {
    TElementRec r = right[i];
    r.X += kArchHalfWidth;
    points.push_back(r);
  }
  return true;
}

bool WriteArchProfile(const TArchParams& p, const std::string& name) {
  std::vector<TElementRec> points;
  if (name.empty() || !BuildArchProfile(p, points)) return false;
  std::string bytes;
  // Five records of 9 bytes, 45 bytes in all, come before the curve. Each op from 135 to 139 names
  // its pair of numbers for ReadArchHeader, so ops and pairs must stay the same on both sides. The
  // total width in record 136, 2 * 3 = 6, is not read back there.
  const TProfilePointRec header[5] = {{135, 7.0f, 3.0f},
                                      {136, p[kArchHS], 2 * kArchHalfWidth},
                                      {137, p[kArchHL], p[kArchEWL]},
                                      {138, p[kArchHR], p[kArchEWR]},
                                      {139, p[kArchSWL], p[kArchSWR]}};
  for (const TProfilePointRec& h : header) AppendBytes(bytes, h);
  for (const TElementRec& r : points) AppendBytes(bytes, TProfilePointRec{r.Op, r.X, r.Y});
  // The whole content is assembled first, so numbers that give no arch return above without
  // touching an existing file.
  return WriteFileAtomically(name, bytes);
}

void SaveArchProfileAsked(const TArchParams& params, std::string& name) {
  if (FileExistsQuiet(name)) {
    const std::string question =
        GetText(120, -39) + "\r\n" + GetText(121, -39) + "\r\n" + GetText(122, -39);
    if (!AskYesNo(question)) {
      std::string other = name;
      ChooseNewProfileName(other, kNameLength);
      // An empty answer to the name question gives up the save and leaves the caller's name as it
      // was; otherwise the caller receives the new name.
      if (other.empty()) return;
      name = other;
    }
  }
  WriteArchProfile(params, name);
}

// Overwrites just the numbers the header holds, so the caller must set starting values first.
void ReadArchHeader(TArchParams& params, const std::string& name) {
  if (!FileExistsQuiet(name)) return;
  // Starts as zeros: records that a short file does not fill have op 0, match no case below and
  // change nothing.
  std::array<TProfilePointRec, 5> header{};
  const int32_t size = GetFileSizeQuiet(name);
  if (IsPointForm(name)) {
    const uint16_t n = uint16_t(std::clamp<int32_t>(size, 0, int32_t(sizeof header)));
    if (n > 0) ReadFileHead(name, header.data(), n);
  } else {
    // Files of the other form hold longer records. Op, X and Y are copied over so that one loop
    // can evaluate both forms.
    std::array<TElementRec, 5> records{};
    const uint16_t n = uint16_t(std::clamp<int32_t>(size, 0, int32_t(sizeof records)));
    if (n > 0) ReadFileHead(name, records.data(), n);
    for (size_t i = 0; i < 5; ++i) header[i] = {records[i].Op, records[i].X, records[i].Y};
  }
  // Holds a stored value to the range of its field: an EWL of 120 in the file becomes 90.
  auto take = [&](size_t field, float v) {
    params[field] = std::clamp(v, kArchFields[field].Min, kArchFields[field].Max);
  };
  for (const TProfilePointRec& r : header) {
    // A clamp cannot bring a NaN into range, so a header record with a non-finite number ends the
    // reading; numbers taken from earlier records stay.
    if (r.Op >= 135 && r.Op <= 139 && !(std::isfinite(r.X) && std::isfinite(r.Y))) return;
    switch (r.Op) {
      // This record is written first, so a file of another kind is turned away before any number
      // is taken. An X below 7 ends the reading silently, a Y other than 3 with the warning.
      case 135:
        if (!(r.X >= 7.0f)) return;
        if (r.Y != 3.0f) {
          ShowWarning(GetText(kWrongCurveWarning, -39));
          return;
        }
        break;
      case 136: take(kArchHS, r.X); break;
      case 137:
        take(kArchHL, r.X);
        take(kArchEWL, r.Y);
        break;
      case 138:
        take(kArchHR, r.X);
        take(kArchEWR, r.Y);
        break;
      case 139:
        take(kArchSWL, r.X);
        take(kArchSWR, r.Y);
        break;
      default: break;
    }
  }
}

void NewArchProfileName(std::string& name) {
  const size_t dot = name.find_last_of('.');
  // Placeholder names are replaced; a name the user has chosen passes through unchanged.
  const bool generated = name.empty() || name == "Standard.LG1" ||
                         (dot != std::string::npos && name.substr(dot) == ".000" &&
                          name.find_first_of("/\\", dot) == std::string::npos);
  if (!generated) return;
  const std::string prefix = ProjectFolder() + "LEITK";
  // Tries the numbers in rising order: with LEITK0001.PLI and LEITK0002.PLI present the name
  // becomes LEITK0003.PLI. No file is created here.
  for (int32_t i = 1; i <= 10000; ++i) {
    std::string digits;
    LongToZeroText(i, 4, digits);
    name = prefix + digits + ".PLI";
    if (!FileExistsQuiet(name)) break;
  }
}

// Each pass of the loop either edits the current field, which ends with an exit code, or waits on
// the mouse; then button hits are handled before exit codes. The caller's name changes at once for
// a placeholder, on import, and on acceptance.
void EditArchProfile(std::string& name, const TWindowRec* previewPanel) {
  auto d = std::make_unique<TArchEditor>();
  NewArchProfileName(name);
  d->Name = name;
  d->Params = kNewArchParams;
  TProfileSettingsRec settings{};
  ReadProfileSettings(settings);
  HideCursor();
  PlaceArchEditor(*d);
  OpenWindow(d->Window);
  ReadArchHeader(d->Params, d->Name);
  // Taken after the header is read, so that the comparison at the end sees the user's changes and
  // not the loaded values.
  TArchParams start = d->Params;
  DrawArchEditor(*d);
  ShowArrowCursor();
  WaitMouseRelease();  // the click that opened the window is not one of its own

  enum { kRunning, kAccepted, kCancelled } result = kRunning;
  bool editing = false;
  while (result == kRunning) {
    uint8_t exit = kExitNone;
    if (editing) {
      const TArchField& r = kArchFields[d->Field];
      // The upper limit is passed before the lower one.
      EditRealField(d->Params[size_t(d->Field)], d->ValueColumn,
                    int16_t(d->FirstRow + d->Field), r.Max, r.Min, 3, exit);
    } else {
      TrackMouse();
    }
    // A click on a button goes first: the exit code with which the field editor ended is then
    // ignored.
    const int hit = MouseButtonState == kButtonLeft ? HitButton(*d, MouseX, MouseY) : -1;
    if (hit >= 0) {
      switch (hit) {
        case 0:
          DragWindow(d->Window);
          DrawArchEditor(*d);
          break;
        case 1: result = kCancelled; break;
        case 2: result = kAccepted; break;
        case 3: {
          WaitMouseRelease();
          std::string chosen = d->Name;
          ChooseNewProfileName(chosen, kNameLength);
          // The window takes the new name only when the file was really written.
          if (!chosen.empty() && WriteArchProfile(d->Params, chosen)) d->Name = chosen;
          DrawArchEditor(*d);
          break;
        }
        case 4: {
          WaitMouseRelease();
          std::string chosen;
          ImportProfileFile(kShapeFile, chosen, kNameLength);
          // A cancelled choice or a work file of one record or less leaves the present profile in
          // place.
          if (!chosen.empty() && ProfileWorkFileRecords(kShapeFile) > 1) {
            TProfileSettingsRec& s = settings;
            std::fill(std::begin(s.Shape.FileName), std::end(s.Shape.FileName), uint8_t(0));
            const size_t n = std::min<size_t>(chosen.size(), 255);
            // The settings keep the name with its length in the first byte, followed by at most
            // 255 characters; the zeros before it clear the rest of a longer old name.
            s.Shape.FileName[0] = uint8_t(n);
            std::copy_n(chosen.begin(), n, s.Shape.FileName + 1);
            s.Shape.Mode = 6;
            WriteProfileSettings(s);
            d->Name = chosen;
            name = chosen;  // stays the profile even when the window is cancelled
            ReadArchHeader(d->Params, d->Name);
            // The imported profile now counts as unchanged. Accepting it without an edit therefore
            // does not write over the file, which matters for a plain curve that has no header.
            start = d->Params;
          }
          DrawArchEditor(*d);
          break;
        }
        case 5:
          WaitMouseRelease();
          ShowHelp(kHelpPage);
          break;
        default:
          WaitMouseRelease();
          d->Field = hit - 6;
          editing = true;
          DrawArchValues(*d);
          break;
      }
    } else if (MouseButtonState == kButtonRight) {
      result = kCancelled;
    } else if (MouseButtonState == kButtonLeft && !editing) {
      editing = true;
    } else if (!editing && KeyPressed()) {
      editing = true;
    } else if (editing) {
      switch (exit) {
        case kExitAccept:
          // Enter moves on to the next field and stops at the last; when a click ended the field,
          // the current one stays.
          if (MouseButtonState != kButtonLeft && d->Field < kFields - 1) ++d->Field;
          break;
        case kExitDown:
          if (d->Field < kFields - 1) ++d->Field;
          break;
        case kExitUp:
          if (d->Field > 0) --d->Field;
          break;
        case kExitCancel: result = kCancelled; break;
        case kExitF2: RunArchSpinner(*d); break;
        default: break;
      }
      DrawArchValues(*d);
      DrawArchPreview(*d);
    }
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      DrawArchEditor(*d);
    }
  }

  if (result == kAccepted) {
    WriteProfileSettings(settings);
    // A bare file name is resolved before the existence test and the write, so that both use the
    // same path.
    if (d->Name.find_first_of("/\\") == std::string::npos) ProjectFileResolve(d->Name, kNameLength);
    // An unchanged profile whose file exists is neither asked about nor rewritten.
    if (d->Params != start || !FileExistsQuiet(d->Name)) SaveArchProfileAsked(d->Params, d->Name);
    name = d->Name;
  }
  HideCursor();
  CloseWindow(d->Window);
  // Runs after a cancel too, then with the name as it came in or as the import set it. X1 not
  // below X2 stands for a panel that has no place on the screen.
  if (previewPanel != nullptr && previewPanel->X1 < previewPanel->X2 && !name.empty())
    PreviewProfileCurve(name, *previewPanel);
}

}  // namespace zarn
