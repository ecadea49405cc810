/*
 * Drives the making, import and export of profile polylines from one menu. The palette turns a
 * dialog's values into a shape in a work file, shows it and saves it under a name the user picks;
 * import and export go through the selection file, and a closed selection can be kept as the
 * frame. The profile settings section links the steps: it holds the last shape and the limits from
 * which the drawing area is set up. SetUpProfileDrawingArea puts the user's help lines aside, and
 * LeavePolylineMode brings them back, so the two belong together.
 */
#include "relief/model/profiles/polyline_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "construct/arcs.h"
#include "construct/help_lines.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/contour_chaining.h"
#include "geometry/vector_services.h"
#include "machining/contour_crossings.h"
#include "machining/vector_optimisation.h"
#include "relief/model/profiles/profile_curve_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/file_previews.h"
#include "ui/file_selection.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kButtonFill = 260;

constexpr uint8_t kProfileFileKind = 5;
constexpr int16_t kFrameColour = 12;
constexpr int16_t kMarkColour = 13;
constexpr uint8_t kCancelled = 3;
constexpr float kFieldMax = 9999.99f;
constexpr int32_t kMonotonyRecords = 5000;
// Texts of our own where the numbered ones already say something else.
constexpr int16_t kTextLeadInRaised = 5352;
constexpr int16_t kTextMoveToOrigin = 5351;

int32_t RecordsOf(const std::string& name) { return ProfileWorkFileRecords(name); }

// The user's profile file through a temporary file beside it, renamed over
// it only when whole: a full disk leaves the old file as it was (the copy
// shows its write error).
// True when the profile file stands whole under its name; a failed write
// (shown by the copy) leaves no file behind.
[[nodiscard]] bool SaveProfileFile(const std::string& source, const std::string& name) {
  const std::string temporary = name + ".$$$";
  if (CopyElementFile(source, temporary, kCopyOverwrite | kCopyDropHeaders, 0)) {
    RenameWorkFile(temporary, name);
    // The rename gives no result that is used here; the temporary file being gone is the sign that
    // it worked.
    if (!FileExists(temporary)) return true;
  }
  DeleteFileQuiet(temporary);
  return false;
}

int16_t ClientWidth() {
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  // GetClientSize gives the last column, counted from 0, so 1023 means a width of 1024.
  return int16_t(lastColumn + 1);
}
int16_t ClientHeight() {
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  return int16_t(lastRow + 1);
}

void SetShortString(uint8_t (&field)[256], const std::string& text) {
  // The whole field is cleared first, so that no rest of a longer, older text goes into the
  // settings with it.
  std::fill(std::begin(field), std::end(field), uint8_t(0));
  const size_t n = std::min<size_t>(text.size(), 255);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}

void NumberFieldS(TFieldDescRec& f, int16_t text, float value, float min, float max) {
  f = TFieldDescRec{};
  f.Label = GetText(text, -39);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  // std::clamp would let a NaN through, so a value that is not finite becomes the minimum first.
  f.Value = std::clamp(std::isfinite(value) ? value : min, min, max);
}

void YesNoField(TFieldDescRec& f, int16_t text, uint8_t value) {
  f = TFieldDescRec{};
  f.Label = GetText(text, -39);
  f.Kind = 'B';
  f.Width = 5;
  f.Decimals = 0;
  f.Min = 0;
  f.Max = 1;
  f.Value = value != 0 ? 1.0f : 0.0f;
}

// The control points held within the shape: X from 0 to EndX, Y from 0 to
// the height (the record is packed, so the fields are copied).
void ClampControls(TProfileShapeRec& s, bool cubic) {
  auto clamp = [&](float x, float y, float& outX, float& outY) {
    if (x < 0) x = 0;
    if (x > s.EndX) x = s.EndX;
    if (y < 0) y = 0;
    if (y > s.Height) y = s.Height;
    outX = x;
    outY = y;
  };
  float x = 0, y = 0;
  if (cubic) {
    clamp(s.Ctrl1X, s.Ctrl1Y, x, y);
    s.Ctrl1X = x;
    s.Ctrl1Y = y;
    clamp(s.Ctrl2X, s.Ctrl2Y, x, y);
    s.Ctrl2X = x;
    s.Ctrl2Y = y;
  } else {
    clamp(s.CtrlX, s.CtrlY, x, y);
    s.CtrlX = x;
    s.CtrlY = y;
  }
}

// The dialog of shape button 2..7; false when cancelled.
bool ShapeDialog(int button, TProfileShapeRec& s) {
  static constexpr const char* kIcons[8] = {"",           "",          "PolyDiagonal",
                                            "PolyRadius", "PolyRadiusE", "PolyRadiusSW",
                                            "PolyParabel", "PolyBezier"};
  // This shape has a dialog of its own without lead-in or flip, so those are set to 0 here; values
  // left from another shape would otherwise stay in the record.
  if (button == 5) {
    float radius = s.DiskRadius, depth = s.DiskDepth, scale = s.DiskScale;
    if (!ArcInputDialog(radius, depth, scale)) return false;
    s.DiskRadius = radius;
    s.DiskDepth = depth;
    s.DiskScale = scale;
    s.Mode = 7;
    s.LeadIn = 0;
    s.Tail = 0;
    s.Flip = 0;
    return true;
  }
  TFieldDescArray f;
  int n = 0;
  int16_t title = 1945;
  NumberFieldS(f[size_t(n++)], 1615, s.Height, 0.01f, kFieldMax);
  NumberFieldS(f[size_t(n++)], 1937, s.LeadIn, 0, kFieldMax);
  if (button <= 4) {
    title = button == 2 ? 1945 : 1946;
    NumberFieldS(f[size_t(n++)], 1938, s.Angle, 0, 89.99f);
  } else if (button == 6) {
    title = 1947;
    ClampControls(s, false);
    NumberFieldS(f[size_t(n++)], 1939, s.EndX, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1940, s.CtrlX, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1941, s.CtrlY, 0, kFieldMax);
  } else {
    title = 1948;
    ClampControls(s, true);
    NumberFieldS(f[size_t(n++)], 1939, s.EndX, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1940, s.Ctrl1X, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1941, s.Ctrl1Y, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1942, s.Ctrl2X, 0, kFieldMax);
    NumberFieldS(f[size_t(n++)], 1943, s.Ctrl2Y, 0, kFieldMax);
  }
  YesNoField(f[size_t(n++)], 1944, s.Flip);
  RunFieldDialogPicture(GetText(title, -39), f, uint16_t(n), kIcons[button], 80, 48);
  // The dialog reports how it ended in the Decimals of field 19, which lies beyond the fields in
  // use.
  if (f[19].Decimals == kCancelled) return false;
  s.Height = f[0].Value;
  s.LeadIn = f[1].Value;
  switch (button) {
    case 2:
    case 3:
    case 4:
      s.Angle = f[2].Value;
      s.Mode = uint8_t(button - 1);
      break;
    case 6:
      s.EndX = f[2].Value;
      s.CtrlX = f[3].Value;
      s.CtrlY = f[4].Value;
      // Clamped again, because the user may have made the shape smaller than its control points:
      // with EndX 10 a CtrlX of 12 becomes 10.
      ClampControls(s, false);
      s.Mode = 4;
      break;
    default:
      s.EndX = f[2].Value;
      s.Ctrl1X = f[3].Value;
      s.Ctrl1Y = f[4].Value;
      s.Ctrl2X = f[5].Value;
      s.Ctrl2Y = f[6].Value;
      ClampControls(s, true);
      s.Mode = 5;
      break;
  }
  // Flip is the last field, at index 3, 5 or 7 depending on the shape, so it is found from n.
  s.Flip = f[size_t(n - 1)].Value >= 0.5f ? 1 : 0;
  s.Tail = 0;
  // Shape button 2 is not left with both lead-in and angle at about 0. The warning tells the user
  // that the lead-in differs from what was typed.
  if (button == 2 && s.LeadIn < 0.001f && s.Angle < 0.01f) {
    s.LeadIn = 0.01f;
    ShowWarning(GetText(kTextLeadInRaised, -39));
  }
  return true;
}

// Steps 3 to 5 of a shape: the points into VekAR2.TMP, the preview and
// the save dialog.
void BuildPreviewAndSave(TProfileShapeRec& s, std::vector<TElementRec>& buffer) {
  int32_t count = 0;
  BuildProfileShape(s, buffer, count, CurveQuality);
  {
    TFileVar out;
    Assign(out, kShapeFile);
    Rewrite(out, kElementRecSize);
    if (out.IsOpen()) {
      uint32_t written = 0;
      if (count > 0) BlockWrL(out, buffer.data(), uint32_t(count), written);
      Close(out);
    }
  }
  const int16_t width = ClientWidth();
  TWindowRec preview;
  preview.X1 = int16_t(width - 232);
  preview.Y1 = 64;
  preview.X2 = int16_t(width - 1);
  preview.Y2 = 207;
  preview.Rows = 9;
  HideCursor();
  OpenWindow(preview);
  DrawWindowPanel(preview.X1, preview.Y1, preview.X2, preview.Y2, GetText(702, -39), 12);
  {
    const TButtonRec inner{1, int16_t(preview.X1 + 4), int16_t(preview.Y1 + 28),
                           int16_t(preview.X2 - 4), int16_t(preview.Y2 - 4)};
    FillBarRGB(inner.X1, inner.Y1, inner.X2, inner.Y2, 0x00FFFFFF);
    // The preview box is given from (2, 2), relative to this viewport. The braces end the
    // viewport's life before the save dialog opens.
    PreviewBoxViewport viewport(inner);
    DrawElementPreview(kShapeFile,
                       TButtonRec{1, 2, 2, int16_t(inner.X2 - inner.X1 - 2),
                                  int16_t(inner.Y2 - inner.Y1 - 2)},
                       kDialogPreviewFill, true);
  }
  std::string name;
  ProfileFileDialog(ProjectFolder(), ".PLI", kProfileFileKind, kFileModeSave, name);
  // A shape whose file could not be written (shown) is not chosen, as if
  // the dialog had been cancelled.
  if (name.empty() || !SaveProfileFile(kShapeFile, name)) {
    name.clear();
    s.Mode = 0;
  }
  SetShortString(s.FileName, name);
  HideCursor();
  CloseWindow(preview);
}

// Edits the size of the limits, not their position. Limits from X 10 to 60 are shown as 50 and
// stored as 0 to 50; the height goes the same way.
bool LimitsDialog(TProfileShapeRec& s) {
  TFieldDescArray f;
  NumberFieldS(f[0], 1615, s.Limits.Max.Y - s.Limits.Min.Y, 0.1f, kFieldMax);
  NumberFieldS(f[1], 1614, s.Limits.Max.X - s.Limits.Min.X, 0.1f, kFieldMax);
  RunFieldDialogPicture(GetText(1613, -39), f, 2, "PolyDraw", 80, 48);
  if (f[19].Decimals == kCancelled) return false;
  s.Limits.Min = {1, 0, 0};
  s.Limits.Max = {5, f[1].Value, f[0].Value};
  return true;
}

void ReadHelpLines(int16_t section, THelpLinesRec& lines) {
  ReadSection(section, &lines, sizeof lines);
}

}  // namespace

// Counts by file size: 9 bytes a record for .PLI and .Z2R, 13 for other names. A work file of 130
// bytes has 10 records, and a part of a record at the end is not counted.
int32_t ProfileWorkFileRecords(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const int32_t size = GetFileSizeQuiet(name);
  return size / ((ext == ".PLI" || ext == ".Z2R") ? 9 : 13);
}

void ReadProfileSettings(TProfileSettingsRec& s) {
  ReadSection(kProfileSettingsSection, &s, sizeof s);
}
void WriteProfileSettings(const TProfileSettingsRec& s) {
  WriteSection(kProfileSettingsSection, &s, sizeof s);
}

// Free slots are those not above kNoHelpLine. The list is filled from the front, so the search can
// stop at the first free one. A line within 0.001 of a present one is not added twice, and a full
// list stays as it is.
void AddProfileHelpLine(float (&list)[55], float value) {
  for (int i = 0; i < kHelpLinesUsed; ++i) {
    if (!(list[i] > kNoHelpLine)) {
      list[i] = value;
      return;
    }
    if (std::fabs(list[i] - value) < 0.001f) return;
  }
}

void SetUpProfileDrawingArea(bool clearLines) {
  TProfileSettingsRec settings{};
  ReadProfileSettings(settings);
  const TBoxRec limits = settings.Shape.Limits;
  const float w = limits.Max.X - limits.Min.X, h = limits.Max.Y - limits.Min.Y;
  // A tenth of the size is added on each side: limits from 0 to 50 give a work area from -5 to 55.
  WorkArea.Min.X = limits.Min.X - 0.1f * w;
  WorkArea.Max.X = limits.Max.X + 0.1f * w;
  WorkArea.Min.Y = limits.Min.Y - 0.1f * h;
  WorkArea.Max.Y = limits.Max.Y + 0.1f * h;
  WorkMargins = TBoxRec{};

  THelpLinesRec lines{};
  ReadHelpLines(kSavedHelpLinesSection, lines);
  // Reserved 1 in the saved section means that the user's help lines are already put aside. A
  // second call therefore does not save the profile's own lines over them.
  if (lines.Reserved == 0) {
    ReadHelpLines(1, lines);
    lines.Reserved = 1;
    WriteSection(kSavedHelpLinesSection, &lines, sizeof lines);
  }
  if (clearLines) {
    // The snap setting is carried over the clearing, so that clearing the lines does not change
    // how the pointer snaps.
    const uint8_t snap = lines.Snap;
    ClearHelpLines(lines);
    lines.Snap = snap;
  }
  lines.Show = 1;
  // The lines in use carry mark 0; mark 1 belongs to the saved copy. The four limits are then
  // added to the user's lines or, after clearing, to an empty list.
  lines.Reserved = 0;
  AddProfileHelpLine(lines.X, limits.Min.X);
  AddProfileHelpLine(lines.X, limits.Max.X);
  AddProfileHelpLine(lines.Y, limits.Min.Y);
  AddProfileHelpLine(lines.Y, limits.Max.Y);
  WriteSection(1, &lines, sizeof lines);
  SetViewAndRedraw("", WorkArea, 2);
}

// Brings back the help lines, work area and margins and drops the selection, so a polyline that is
// to be kept must be saved before this call.
void LeavePolylineMode() {
  THelpLinesRec saved{};
  ReadHelpLines(kSavedHelpLinesSection, saved);
  if (saved.Reserved == 1) {
    // The mark is cleared in both sections. The next SetUpProfileDrawingArea then saves the lines
    // afresh, and a second call here does not put old lines back.
    saved.Reserved = 0;
    WriteSection(1, &saved, sizeof saved);
    WriteSection(kSavedHelpLinesSection, &saved, sizeof saved);
  }
  uint8_t section3[50]{};
  ReadSection(3, section3, sizeof section3);
  // The work area and margins that SetUpProfileDrawingArea changed are taken from section 3, at
  // bytes 14 and 32.
  std::memcpy(&WorkArea, section3 + 14, sizeof WorkArea);
  std::memcpy(&WorkMargins, section3 + 32, sizeof WorkMargins);
  DropSelection();
  SetViewAndRedraw("", WorkArea, 2);
}

void PlaceShapePalette(int32_t n, int16_t clientWidth, int16_t clientHeight, TWindowRec& w,
                       TButtonRec (&b)[9]) {
  const int32_t a = 60 * n;
  // With Background 0 the palette goes to the lower right: for 7 buttons in a client area of 1024
  // x 768, X runs from 879 to 1023 and Y from 266 to 720. Otherwise the corners stay and just the
  // rows and buttons follow from them. A low client area puts the top at 0.
  if (w.Background == 0) {
    w.X2 = int16_t(clientWidth - 1);
    w.X1 = int16_t(w.X2 - 144);
    w.Y1 = int16_t(std::max(0, clientHeight - a - 82));
    w.Y2 = int16_t(w.Y1 + a + 34);
  }
  w.Rows = int16_t((w.Y2 - w.Y1) / 16 + 1);
  for (TButtonRec& x : b) x = TButtonRec{};
  // Button 0 is the title bar for dragging and 1 the close button. Shape buttons start at 2, and
  // that index also picks the icon and the dialog, so n may be at most 7.
  b[0] = ActiveButton(w.X1, w.Y1, w.X2 - 49, w.Y1 + 22);
  b[1] = ActiveButton(w.X2 - 26, w.Y1 + 4, w.X2 - 3, w.Y1 + 26);
  for (int32_t i = 0; i < n; ++i)
    b[2 + i] = ActiveButton(w.X1 + 28, w.Y1 + 30 + 60 * i, w.X2 - 28, w.Y1 + 86 + 60 * i);
}

namespace {

constexpr const char* kPaletteIcons[9] = {"",           "",            "PolyDiagonal",
                                          "PolyRadius", "PolyRadiusE", "PolyRadiusSW",
                                          "PolyParabel", "PolyBezier",  "PolyDraw"};

void DrawPaletteButton(const TButtonRec& b, int index, bool pressed) {
  DrawIconOnlyButton("", b, kButtonFill, pressed);
  DrawBitmapResource(b.X1 + 4, b.Y1 + 4, 80, 48, kPaletteIcons[index], platform::kRop3SrcCopy);
}

void DrawPalette(const TWindowRec& w, TButtonRec (&b)[9], int32_t n) {
  HideCursor();
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1936, -39), 12);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), b[1]);
  for (int32_t i = 0; i < n; ++i) DrawPaletteButton(b[2 + i], 2 + i, false);
}

}  // namespace

// Takes one choice and closes. Mode 0 adds the button for the limits as index 8; other modes leave
// it out.
void ShapePalette(int32_t paletteMode) {
  const int32_t n = paletteMode == 0 ? 7 : 6;
  TWindowRec w;
  TButtonRec b[9];
  PlaceShapePalette(n, ClientWidth(), ClientHeight(), w, b);
  HideCursor();
  OpenWindow(w);
  DrawPalette(w, b, n);
  ShowArrowCursor();
  WaitMouseRelease();
  // The shape file is emptied and the mode set to 0 before anything is chosen, so closing the
  // palette leaves no shape of an earlier run.
  CreateEmptyFile(kShapeFile);
  TProfileSettingsRec settings{};
  ReadProfileSettings(settings);
  // s refers into settings, so what the dialogs change in it goes out with each
  // WriteProfileSettings(settings).
  TProfileShapeRec& s = settings.Shape;
  s.Mode = 0;
  std::vector<TElementRec> buffer(kProfileShapeRecords + 1);

  for (;;) {
    TrackMouse();
    if (MouseButtonState == kButtonRight) {
      WaitMouseRelease();
      break;  // as the close button
    }
    if (MouseButtonState != kButtonLeft) continue;
    int index = -1;
    for (int i = 0; i < 2 + n; ++i)
      if (b[i].State != 0 && ButtonContains(b[i], MouseX, MouseY)) {
        index = i;
        break;
      }
    if (index == 0) {
      DragWindow(w);
      // The buttons are worked out again from the window's corners after the drag, since the click
      // test compares them with the mouse position.
      PlaceShapePalette(n, ClientWidth(), ClientHeight(), w, b);
      DrawPalette(w, b, n);
      continue;
    }
    if (index < 0) continue;
    WaitMouseRelease();
    if (index == 1) break;
    HideCursor();
    DrawPaletteButton(b[index], index, true);
    if (index == 8) {
      if (LimitsDialog(s)) {
        // Written before the set-up, because SetUpProfileDrawingArea reads the limits from the
        // settings section and not from this record.
        WriteProfileSettings(settings);
        SetUpProfileDrawingArea(true);
      }
    } else if (ShapeDialog(index, s)) {
      BuildPreviewAndSave(s, buffer);
    }
    break;
  }
  WriteProfileSettings(settings);
  HideCursor();
  CloseWindow(w);
}

// A cancelled dialog empties the name. A negative maxLength means no limit; otherwise a longer
// name is cut.
void ChooseProjectProfile(std::string& name, int32_t maxLength) {
  std::string chosen;
  ProfileFileDialog(ProjectFolder(), ".PLI", kProfileFileKind, kFileModeOpen, chosen);
  if (maxLength >= 0 && chosen.size() > size_t(maxLength)) chosen.resize(size_t(maxLength));
  name = chosen;
}

// Without a chosen file that has records, the destination is left alone. The result of the check
// is not passed on: a curve that runs back is shown to the user but stays in the destination.
void ImportProfileFile(const std::string& destination, std::string& name, int32_t maxLength) {
  ChooseProjectProfile(name, maxLength);
  if (name.empty() || RecordsOf(name) < 1) return;
  ConvertProfileFile(name, destination);
  CheckProfileMonotony(destination);
}

// Tells whether X never falls from point to point, apart from a tolerance. At most 5000 records
// are read, so later ones do not count. An unknown extension or a file that does not open gives
// false without a message; an open file with fewer than two records gives true.
bool CheckProfileMonotony(const std::string& name) {
  const uint8_t kind = FileKindByExtension(name);
  if (kind == 0) return false;
  const uint32_t size = RecordSizeOfMode(kind);
  std::vector<char> bytes;
  {
    TFileVar f;
    Assign(f, name);
    // FileMode is shared by all files opened this way: 0 for this reading, then back to 2 at once,
    // before the early return.
    FileMode = 0;
    Reset(f, 1, 0);
    FileMode = 2;
    if (!f.IsOpen()) return false;
    bytes.resize(size_t(kMonotonyRecords) * size);
    uint32_t got = 0;
    BlockRdL(f, bytes.data(), uint32_t(bytes.size()), got);
    Close(f);
    bytes.resize(got - got % size);
  }
  const size_t count = bytes.size() / size;
  auto at = [&](size_t i) {
    TProfilePointRec p{};
    // Records of both sizes are read as operation, X and Y from their first bytes; the step is the
    // size that belongs to the file's kind.
    std::memcpy(&p, bytes.data() + i * size, sizeof p);
    return p;
  };
  for (size_t i = 1; i < count; ++i) {
    const TProfilePointRec prev = at(i - 1), p = at(i);
    // After X 10, a point at 9.9995 passes and one at 9.998 does not. The operation is tested from
    // the second record on. The first bad point is marked in the drawing and ends the check.
    if (p.X <= prev.X - 0.001f || (p.Op != 10 && p.Op != 16)) {
      SetWriteMode(platform::kRop2CopyPen);
      SetColor(kMarkColour);
      DrawMarker(1, p.X, p.Y);
      ShowError(300);
      return false;
    }
  }
  return true;
}

// Compares the last point of each contour with its starting move, to within 0.001 in X and Y. An
// operation other than move or draw counts as not closed. A file without records gives true, one
// that cannot be opened false.
bool AllContoursClosed() {
  TFileVar f;
  Assign(f, kSelectionFileName);
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  FileMode = 2;
  if (!f.IsOpen()) return false;
  std::vector<TElementRec> block(1000);
  // Kept outside the block loop, since a contour may run on from one block of 1000 records into
  // the next.
  TElementRec start{}, last{};
  bool started = false, closed = true;
  for (;;) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), 1000, got);
    for (uint32_t i = 0; i < got && closed; ++i) {
      const TElementRec& r = block[i];
      if (r.Op == kOpMove) {
        if (started && !(std::fabs(last.X - start.X) < 0.001f && std::fabs(last.Y - start.Y) < 0.001f))
          closed = false;
        start = r;
        started = true;
      } else if (r.Op != kOpDraw) {
        closed = false;
      }
      last = r;
    }
    if (got < 1000 || !closed) break;
  }
  Close(f);
  // A contour is tested when the next move comes; the last one has none after it and is tested
  // here.
  if (closed && started &&
      !(std::fabs(last.X - start.X) < 0.001f && std::fabs(last.Y - start.Y) < 0.001f))
    closed = false;
  return closed;
}

void SelectionToFrame() {
  if (!EnsureSelectionClean()) return;
  if (!AllContoursClosed()) {
    ShowWarning(GetText(1617, -39));
  } else if (CheckContourCrossings(kSelectionFileName, 1, 0, 0)) {
    ShowWarning(GetText(1616, -39));
  } else {
    // Both tests come first, because these steps change the selection file itself. The frame is
    // copied from it once they are done.
    ChainContours(kSelectionFileName, 0, 1, 0);
    ReverseContours(kSelectionFileName, kFrameColour);
    SnapVectorFileToGrid(kSelectionFileName, 0, 0.001f);
    // No half frame; the copy showed its write error.
    if (!CopyElementFile(kSelectionFileName, kFrameFile, kCopyOverwrite, 0))
      CreateEmptyFile(kFrameFile);
  }
  ClearStatusLine();
}

// Needs an active selection of at least two records that passes the monotony check. The returns
// before LeavePolylineMode keep the selection and the profile view, so the user can try again.
void ExportPolyline() {
  if (SelectionActive == 0 || RecordsOf(kSelectionFileName) <= 1 ||
      !CheckProfileMonotony(kSelectionFileName))
    return;
  char folder[256]{};
  ReadSection(kProfileExportFolderSection, folder, sizeof folder);
  std::string name;
  ProfileFileDialog(std::string(folder + 1, size_t(uint8_t(folder[0]))), ".PLI",
                    kProfileFileKind, kFileModeSave, name);
  if (name.empty()) return;
  const size_t slash = name.find_last_of("/\\");
  uint8_t stored[256]{};
  // The folder is kept with its last slash, and already now, so it is remembered even if the save
  // fails later.
  SetShortString(stored, slash == std::string::npos ? "" : name.substr(0, slash + 1));
  WriteSection(kProfileExportFolderSection, stored, sizeof stored);
  OptimizeVectorFile(kSelectionFileName, 2, 0, 0.0001f, 0.001f, 0.000254f * 0.000254f, 0.001f,
                     0.0002667f, 256);
  ClearStatusLine();
  TBoxRec box{};
  GetFileBox(kSelectionFileName, true, box);
  if (std::fabs(box.Min.X) > 0.001f || std::fabs(box.Min.Y) > 0.001f) {
    if (AskYesNo(GetText(1813, -39) + "\r\n" + GetText(kTextMoveToOrigin, -39))) {
      // The shift brings the lower left corner of the box to the origin: a box starting at (5, 2)
      // moves by (-5, -2). If the user says no, the polyline is saved where it lies.
      const TProfilePointRec shift{0, -box.Min.X, -box.Min.Y};
      // Not moved (text 8 shown): nothing is saved that was not asked for.
      if (!TransformElementFile(kSelectionFileName, TProfilePointRec{}, shift, 1)) return;
      GetFileBox(kSelectionFileName, true, box);
      SetViewAndRedraw("", box, 2);
    }
  }
  // The polyline leaves the drawing only once its file stands whole.
  if (!SaveProfileFile(kSelectionFileName, name)) return;
  LeavePolylineMode();
}

void PolylineCommand() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1618, -39);
  static constexpr const char* kIcons[6] = {"", "GRENZEN", "IMPORT", "EXPGRAFI", "IMPORT",
                                            "EXPGRAFI"};
  for (int i = 1; i <= 5; ++i) {
    menu.Items[size_t(i)] = GetText(int16_t(1618 + i), -39);
    menu.Icons[size_t(i)] = kIcons[i];
  }
  const bool frame = RecordsOf(kFrameFile) > 0;
  // Item 4 is coloured differently while there is no frame. Its case below tests `frame` again, so
  // choosing it then does nothing.
  menu.Colours[4] = frame ? 1 : 3;
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: ShapePalette(0); break;
    case 2: {
      std::string layer;
      CurrentLayerFileName(layer);
      ReturnSelectionTo(layer);
      // A selection that could not go back stays; nothing is read over it.
      if (SelectionActive) break;
      std::string name;
      ImportProfileFile(kSelectionFileName, name, 255);
      // A cancelled import leaves the selection file as it was, so the record count decides here.
      // The selection becomes active from two records on, and its box becomes the limits, which
      // have to be stored before the drawing area is set up. The user's help lines stay this time.
      if (RecordsOf(kSelectionFileName) >= 2) {
        SelectionActive = 1;
        TProfileSettingsRec s{};
        ReadProfileSettings(s);
        GetFileBox(kSelectionFileName, true, s.Shape.Limits);
        WriteProfileSettings(s);
        SetUpProfileDrawingArea(false);
      }
      break;
    }
    case 3:
      if (EnsureSelectionClean()) ExportPolyline();
      break;
    case 4:
      if (frame) {
        std::string layer;
        CurrentLayerFileName(layer);
        ReturnSelectionTo(layer);
        // A selection that could not go back stays; the frame is not
        // copied over it. A torn copy of the frame is no selection.
        if (SelectionActive) break;
        if (CopyElementFile(kFrameFile, kSelectionFileName, kCopyOverwrite | kCopyDraw,
                            kFrameColour))
          SelectionActive = 1;
        else
          DropSelection();
      }
      break;
    case 5: SelectionToFrame(); break;
    default: break;
  }
}

}  // namespace zarn
