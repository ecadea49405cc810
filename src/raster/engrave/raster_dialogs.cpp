// The Stipplora and dither dialogs (see raster_dialogs.h).
#include "raster/engrave/raster_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_files.h"
#include "shell/screen_layout.h"
#include "ui/help_viewer.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

// Runs the two parameter menus as loops. A pass works out the derived values, opens the
// information window, builds the menu from the settings, runs it and closes the window, then acts
// on the chosen row. Accepted edits go straight into the caller's record, and a copy taken at
// entry is put back on cancel. The Stipplora loop is different in one point: it keeps the pitch as
// a local value and stores it, as a cell factor, only after OK. The explanatory picture is
// extracted once before a loop and deleted after it. Menu, spinner and help are reached through
// replaceable routines.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// An extracted picture file below this size counts as missing: 49 bytes give an empty name, 50
// give the file.
constexpr int32_t kLeastPictureBytes = 50;
constexpr int16_t kInfoWidth = 280;
constexpr int16_t kInfoRows = 13;
constexpr int16_t kSpinnerRow = 10;

std::string Text(int16_t n, int16_t width) { return GetText(n, int16_t(-width)); }

std::string Compact(float v, uint8_t decimals = 3) {
  std::string t;
  RealToText(0, decimals, t, v);
  return t;
}

// The picture's size in mm from the current relief header.
void PictureSize(float& width, float& height) {
  // Zeroed first, so a read that fills nothing gives a size of 0 by 0 instead of stray values.
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  width = float(h.Columns) * h.CellX;
  height = float(h.Rows) * h.CellY;
}

// What a loop pass hands to ShowRasterInfo. Width and Height are set once per dialog, Depth and
// Pitch on each pass. In the dither dialog Pitch holds the hole diameter, so the cell counts there
// tell how many holes fit side by side.
struct TInfoContent {
  std::string Title;
  float Width = 0, Height = 0, Depth = 0, Pitch = 0;
  bool WithProduct = false;
  std::array<std::string, 4> Help;
};

}  // namespace

// Rows are 16 pixels apart and counted from the window's top edge, so row 2 starts 32 pixels down,
// below the caption. The value is measured first because its right end is fixed: a text 40 pixels
// wide starts at X1 + 232.
void PrintInfoValue(const TWindowRec& w, int16_t row, const std::string& label,
                    const std::string& value) {
  const int16_t y = int16_t(w.Y1 + 16 * row);
  OutTextArial(w.X1 + 8, y, label);
  OutTextArial(w.X1 + 272 - TextWidthArial(value), y, value);
}

void OpenRasterInfoWindow(TWindowRec& w, const std::string& title) {
  // Wipes what the record held before, so it must not still describe an open window. The caller
  // keeps the record and hands it to CloseWindow.
  w = TWindowRec{};
  w.X2 = int16_t(ScreenLastColumn);
  w.X1 = int16_t(w.X2 - kInfoWidth);
  w.Y1 = 0;
  w.Y2 = int16_t(kInfoRows * 16);
  w.Rows = kInfoRows + 1;
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, title);
}

namespace {

void ShowRasterInfo(const TWindowRec& w, const TInfoContent& c) {
  // The old values are painted over before printing; the bar starts 27 pixels down to spare the
  // caption.
  FillBarRGB(w.X1 + 4, w.Y1 + 27, w.X2 - 4, w.Y2 - 4, PanelColour);
  SetColor(0);
  SetTransparentText(true);
  // Only whole cells count: 100 mm at a pitch of 0.3 is 333.33, shown as 333. A pitch of 0 gives 0
  // cells instead of a division by zero.
  const float across = c.Pitch > 0 ? std::trunc(c.Width / c.Pitch) : 0;
  const float down = c.Pitch > 0 ? std::trunc(c.Height / c.Pitch) : 0;
  PrintInfoValue(w, 2, Text(3486, 16) + " X [mm]:", Compact(c.Width));
  PrintInfoValue(w, 3, Text(3486, 16) + " Y [mm]:", Compact(c.Height));
  PrintInfoValue(w, 4, Text(2722, 39), Compact(c.Depth));
  PrintInfoValue(w, 5, Text(3852, 20) + " X:", Compact(across, 0));
  PrintInfoValue(w, 6, Text(3853, 20) + " Y:", Compact(down, 0));
  if (c.WithProduct) PrintInfoValue(w, 7, Text(3487, 29), Compact(across * down, 0));
  for (int16_t i = 0; i < 4; ++i) OutTextArial(w.X1 + 8, w.Y1 + 16 * (9 + i), c.Help[size_t(i)]);
  ResetWriteMode();
}

}  // namespace

std::string ExtractDialogPicture(const char* member) {
  ExtractArchiveMember(kProgramPictureArchive, member, kDialogPictureFile);
  return GetFileSize(kDialogPictureFile) < kLeastPictureBytes ? "" : kDialogPictureFile;
}

void InitDialogMenu(TMenuRec& menu, const std::string& title, const std::string& picture,
                    int16_t pictureHeight) {
  InitMenu(menu);
  // On a narrow screen the menu stops at the left edge: with SidePanelX at 250 it starts at 0, not
  // at -50.
  menu.X = int16_t(std::max(0, SidePanelX - 300));
  menu.Y = int16_t(DrawingAreaTop + 160);
  menu.Title = title;
  menu.Picture = picture;
  menu.PictureWidth = 86;
  menu.PictureHeight = pictureHeight;
  menu.Selected = 1;
}

namespace {

// Asks a value; Esc keeps the old one. True when it was accepted.
bool AskValue(const std::string& caption, float& value, float min, float max, float step) {
  // The spinner works on a copy, so a cancelled edit can't leave a half-changed value behind.
  float edited = value;
  uint8_t exit = 0;
  RasterDialogRoutines().AskRealSpinner(caption, edited, min, max, step, exit);
  // Only 3 means cancelled. A routine that leaves exit at its initial 0 therefore counts as
  // accepted.
  if (exit == 3) return false;
  // The limits are enforced here as well, so they also hold when a replaced routine answers with a
  // value outside them.
  value = std::clamp(edited, min, max);
  return true;
}

}  // namespace

TRasterDialogRoutines& RasterDialogRoutines() {
  // Built on the first call and shared from then on; a replaced routine stays in force until
  // ResetRasterDialogRoutines.
  static TRasterDialogRoutines routines = [] {
    TRasterDialogRoutines r;
    r.RunMenu = [](TMenuRec& m) { RunMenuEx(m, 21, 0, 2, 0); };
    r.AskRealSpinner = [](const std::string& caption, float& value, float min, float max,
                          float step, uint8_t& exit) {
      AskRealSpinner(caption, kSpinnerRow, value, min, max, step, exit);
    };
    r.ShowHelpEntry = [](int16_t n) { ShowHelpEntry(n); };
    return r;
  }();
  return routines;
}

void ResetRasterDialogRoutines() {
  // Assigns into the existing object, so references handed out earlier stay valid. The defaults
  // repeat those of RasterDialogRoutines, and a change to one set has to be made in the other.
  TRasterDialogRoutines& r = RasterDialogRoutines();
  r.RunMenu = [](TMenuRec& m) { RunMenuEx(m, 21, 0, 2, 0); };
  r.AskRealSpinner = [](const std::string& caption, float& value, float min, float max,
                        float step, uint8_t& exit) {
    AskRealSpinner(caption, kSpinnerRow, value, min, max, step, exit);
  };
  r.ShowHelpEntry = [](int16_t n) { ShowHelpEntry(n); };
}

std::string StipploraMethodName(int16_t method) {
  // The text numbers don't follow the method numbers: method 2 takes 1486 and method 3 takes 1485.
  // Method 4 and values outside 1 to 4 share the last name.
  switch (method) {
    case 1: return Text(1484, 20);
    case 2: return Text(1486, 20);
    case 3: return Text(1485, 20);
    default: return Text(3488, 16);
  }
}

std::string DitherMethodName(int16_t method) {
  // The number of holes in a full cell, matching the lengths of the hole orders in the engraving
  // code; 9 takes the 16-hole text.
  const char* points = method == 8 ? "  9p" : (method == 10 ? " 25p" : " 16p");
  return Text(1260, 29) + points;
}

std::string FlagToYesNoText(uint8_t flag) { return GetText(flag ? 100 : 101, -5); }

float StipploraPitch(float cellFactor, float tipWidth) {
  // A factor of 9 with a tip of 0.1 gives 2 * 3 * 0.1 = 0.6. A negative factor counts as 0, which
  // keeps the root defined and gives pitch 0.
  return 2.0f * std::sqrt(std::max(0.0f, cellFactor)) * tipWidth;
}

float StipploraCellFactor(float pitch, float tipWidth) {
  // The inverse of StipploraPitch: 0.6 / 0.1 / 2 = 3, squared 9. The tip width must not be 0.
  const float half = pitch / tipWidth / 2.0f;
  return half * half;
}

void StipploraDialog(TRasterSettings& settings, uint8_t& exitState) {
  using namespace raster_field;
  TRasterDialogRoutines& r = RasterDialogRoutines();
  const TRasterSettings original = settings;
  TRasterSettings& s = settings;
  HideCursor();
  CursorMode = 4;
  int16_t method = s.GetInt16(kMethod);
  // The dither dialog keeps its methods 8 to 10 in the same field, so a stored 9 arrives here and
  // becomes 4.
  if (method > 4) method = 4;
  if (method < 1) method = 1;
  s.SetInt16(kMethod, method);
  TInfoContent info;
  info.Title = Text(440, 39);
  info.WithProduct = true;
  PictureSize(info.Width, info.Height);
  for (int i = 0; i < 4; ++i) info.Help[size_t(i)] = Text(int16_t(3489 + i), 39);
  float tip = s.GetFloat(kTipWidth);
  float pitch = StipploraPitch(s.GetFloat(kCellFactor), tip);
  exitState = 2;
  const std::string picture = ExtractDialogPicture(kStipploraPictureMember);
  for (;;) {
    const float angle = s.GetFloat(kFlankAngle);
    info.Depth = float((pitch - tip) / std::tan(angle * kDegree));
    info.Pitch = pitch;
    // Opened anew on each pass, since the last edit may have changed the size and depth figures;
    // it is closed before a spinner comes up.
    TWindowRec window;
    OpenRasterInfoWindow(window, info.Title);
    ShowRasterInfo(window, info);
    TMenuRec menu;
    InitDialogMenu(menu, info.Title, picture, 113);
    menu.Items[1] = Text(3508, 29) + Compact(tip);
    menu.Icons[1] = "_SPEZSPITZVERS";
    menu.Items[2] = Text(3509, 29) + Compact(angle);
    menu.Icons[2] = "WERKZFWI";
    menu.Items[3] = Text(2905, 29) + " [mm]:" + Compact(s.GetFloat(kClearance));
    menu.Icons[3] = "WERKZOFF";
    menu.Items[4] = Text(687, 16) + ":" + StipploraMethodName(s.GetInt16(kMethod));
    menu.Icons[4] = "_RASTVERFAHREN";
    menu.Items[5] = Text(441, 29) + Compact(pitch);
    menu.Icons[5] = "_BOHRMATRIX";
    menu.Items[6] = Text(471, 29) + ":" + Compact(s.GetFloat(kExtraDepth));
    menu.Icons[6] = "RelRechtIntp";
    menu.Items[7] = Text(1154, 29);
    menu.Icons[7] = "HILFE_W";
    menu.Colours[7] = 2;
    menu.Items[8] = Text(2040, 20);
    menu.Icons[8] = "OK";
    menu.Colours[8] = 33;
    r.RunMenu(menu);
    CloseWindow(window);
    const int16_t row = menu.Selected;
    if (row == 8) break;
    // A selection outside the rows, such as 0, leaves the dialog as cancelled.
    if (row < 1 || row > 8) {
      exitState = 3;
      break;
    }
    float v = 0;
    switch (row) {
      case 1:
        v = tip;
        if (AskValue(Text(2902, 29), v, 0.01f, 1.0f, 0.05f)) {
          // A new tip keeps the pitch and moves the factor. With pitch 0.6 and the tip going from
          // 0.1 to 0.2, the factor becomes (0.6 / 0.2 / 2)² = 2.25, and the pitch computed back
          // from it is 2 * 1.5 * 0.2 = 0.6 again.
          const float factor = StipploraCellFactor(pitch, v);
          tip = v;
          pitch = StipploraPitch(factor, tip);
          s.SetFloat(kTipWidth, tip);
        }
        break;
      case 2:
        v = angle;
        if (AskValue(Text(2904, 29), v, 1.0f, 85.0f, 5.0f)) s.SetFloat(kFlankAngle, v);
        break;
      case 3:
        v = s.GetFloat(kClearance);
        if (AskValue(Text(2905, 29), v, 0.0f, 100.0f, 0.1f)) s.SetFloat(kClearance, v);
        break;
      // Steps round through the methods: 1, 2, 3, 4 and back to 1, as 4 % 4 + 1 is 1.
      case 4: s.SetInt16(kMethod, int16_t(s.GetInt16(kMethod) % 4 + 1)); break;
      case 5:
        v = pitch;
        if (AskValue(Text(441, 29), v, 0.1f, 10.0f, 0.05f))
          pitch = StipploraPitch(StipploraCellFactor(v, tip), tip);
        break;
      case 6:
        v = s.GetFloat(kExtraDepth);
        if (AskValue(Text(471, 29), v, -50.0f, 50.0f, 1.0f)) s.SetFloat(kExtraDepth, v);
        break;
      case 7:
        CommandCode = 1763;
        r.ShowHelpEntry(1763);
        break;
      default: break;
    }
  }
  // Done ahead of the cancel test, so both ways out remove the extracted file.
  DeleteFileIfExists(kDialogPictureFile);
  if (exitState == 3) {
    settings = original;
    return;
  }
  // The cone of a plunge must fit its cell: at least four tips a cell.
  if (pitch < 4.0f * tip) pitch = 4.0f * tip;
  // With a tip of 0.2 a pitch of 0.6 was raised to 0.8, and the factor stored is 4. RasterGridOf
  // rounds the factor to a whole number, so the engraved pitch can differ slightly from the one
  // shown: tip 0.1 and pitch 0.5 store 6.25, which is engraved as 6, a pitch of about 0.49.
  s.SetFloat(kCellFactor, StipploraCellFactor(pitch, tip));
}

void DitherDialog(TRasterSettings& settings, uint8_t& exitState) {
  using namespace raster_field;
  TRasterDialogRoutines& r = RasterDialogRoutines();
  const TRasterSettings original = settings;
  TRasterSettings& s = settings;
  HideCursor();
  CursorMode = 4;
  const int16_t stored = s.GetInt16(kMethod);
  // A method left by the Stipplora dialog, for example 2, is replaced by 9, the 16-hole matrix.
  s.SetInt16(kMethod, stored >= 8 && stored <= 10 ? stored : int16_t(9));
  TInfoContent info;
  info.Title = Text(1260, 39);
  PictureSize(info.Width, info.Height);
  exitState = 2;
  const std::string picture = ExtractDialogPicture(kDitherPictureMember);
  int16_t editedRow = 0;
  for (;;) {
    const float tip = s.GetFloat(kTipWidth);
    const float angle = s.GetFloat(kFlankAngle);
    const float depth = s.GetFloat(kHoleDepth);
    info.Depth = depth;
    // The diameter of the hole at the surface: the cone widens by depth times tan(angle) on both
    // sides of the tip. Tip 0.1, depth 0.5 and 45 degrees give 0.1 + 2 * 0.5 * 1 = 1.1.
    info.Pitch = float(tip + 2.0 * depth * std::tan(angle * kDegree));
    // While a row of the tool is edited, its own help lines.
    static constexpr std::array<std::array<int16_t, 3>, 5> kRowHelp = {
        {{3510, 3511, 3512}, {3493, 3494, 3495}, {3496, 3514, 3515}, {3499, 3500, 3501},
         {3516, 3517, 3518}}};
    // Entry 0 is the general help; rows 5 and up have no lines of their own and fall back to it.
    const auto& lines = kRowHelp[size_t(editedRow >= 1 && editedRow <= 4 ? editedRow : 0)];
    for (int i = 0; i < 3; ++i) info.Help[size_t(i)] = Text(lines[size_t(i)], 39);
    info.Help[3] = editedRow >= 1 && editedRow <= 4 ? "" : Text(3513, 39);
    TWindowRec window;
    OpenRasterInfoWindow(window, info.Title);
    ShowRasterInfo(window, info);
    TMenuRec menu;
    InitDialogMenu(menu, info.Title, picture, 121);
    menu.Items[1] = Text(3508, 29) + Compact(tip);
    menu.Icons[1] = "_SPEZSPITZVERS";
    menu.Items[2] = Text(3509, 29) + Compact(angle);
    menu.Icons[2] = "WERKZFWI";
    menu.Items[3] = Text(2905, 29) + " [mm]:" + Compact(s.GetFloat(kClearance));
    menu.Icons[3] = "WERKZOFF";
    menu.Items[4] = Text(2906, 29) + " [mm]:" + Compact(depth);
    menu.Icons[4] = "WerkzFEt";
    menu.Items[5] = Text(2140, 20) + " [-0,5..+0,5]:  " + Compact(s.GetFloat(kDitherDensity), 2);
    menu.Icons[5] = "_DITHERDICHTE";
    menu.Items[6] = Text(3928, 16) + " [0..1]:  " + Compact(s.GetFloat(kDitherScatter), 2);
    menu.Icons[6] = "_DITHERSTREU";
    menu.Items[7] = Text(3365, 10) + " [-0,5..+0,5]:  " + Compact(s.GetFloat(kDitherBrightness), 2);
    menu.Icons[7] = "_DIHERHELL";
    menu.Items[8] = Text(1041, 16) + " [-0,5..+0,5]:  " + Compact(s.GetFloat(kGradation), 2);
    menu.Icons[8] = "RelDZGraf";
    menu.Items[9] = Text(3929, 16) + ":  " + FlagToYesNoText(s.GetByte(kInvert));
    menu.Icons[9] = "_GRAFINVERS";
    menu.Items[10] = Text(687, 16) + ":  " + DitherMethodName(s.GetInt16(kMethod));
    menu.Icons[10] = "_DITHERVERF";
    menu.Items[11] = Text(1154, 29);
    menu.Icons[11] = "HILFE_W";
    menu.Colours[11] = 2;
    menu.Items[12] = Text(2040, 20);
    menu.Icons[12] = "OK";
    menu.Colours[12] = 33;
    r.RunMenu(menu);
    CloseWindow(window);
    const int16_t row = menu.Selected;
    if (row == 12) break;
    if (row < 1 || row > 12) {
      exitState = 3;
      break;
    }
    // Takes effect when the next pass draws the information window, so the lines on the flank
    // angle appear once row 2 has been chosen.
    editedRow = row;
    float v = 0;
    // No derived value is kept between passes here, so an accepted value can go straight into its
    // field.
    auto edit = [&](size_t field, const std::string& caption, float min, float max, float step) {
      v = s.GetFloat(field);
      if (AskValue(caption, v, min, max, step)) s.SetFloat(field, v);
    };
    switch (row) {
      case 1: edit(kTipWidth, Text(2902, 29), 0.01f, 1.0f, 0.05f); break;
      case 2: edit(kFlankAngle, Text(2904, 29), 0.0f, 85.0f, 5.0f); break;
      case 3: edit(kClearance, Text(2905, 29), 0.0f, 100.0f, 0.1f); break;
      case 4: edit(kHoleDepth, Text(2906, 29), 0.0f, 10.0f, 0.05f); break;
      case 5: edit(kDitherDensity, Text(2140, 20) + " [+/-0,5]", -0.5f, 0.5f, 0.05f); break;
      case 6: edit(kDitherScatter, Text(3928, 16) + " [0..1]", 0.0f, 1.0f, 0.05f); break;
      case 7: edit(kDitherBrightness, Text(3365, 10) + " [+/-0,5]", -0.5f, 0.5f, 0.05f); break;
      case 8: edit(kGradation, Text(1041, 16) + " [+/-0,5]", -0.5f, 0.5f, 0.05f); break;
      case 9: s.SetByte(kInvert, s.GetByte(kInvert) ? 0 : 1); break;
      case 10: {
        const int16_t m = s.GetInt16(kMethod);
        // Goes round 8, 9, 10 and back to 8.
        s.SetInt16(kMethod, int16_t(m >= 10 ? 8 : m + 1));
        break;
      }
      case 11:
        CommandCode = 1764;
        r.ShowHelpEntry(1764);
        editedRow = 0;
        break;
      default: break;
    }
  }
  DeleteFileIfExists(kDialogPictureFile);
  // Also takes back the method that was adjusted at entry.
  if (exitState == 3) settings = original;
}

}  // namespace zarn
