/*
 * Runs the tabbed parameter panel and its pages, which edit stored settings and carry them into
 * the running program. A settings page reads its sections, fills field records and runs the
 * dialog; once accepted, it brings the values into range, writes the sections back and refreshes
 * the globals, while a cancelled dialog stores nothing. The text page works on the drawing's
 * header instead, and the colour page handles the mouse itself. CadParameterMenu opens the panel,
 * switches between pages and redraws the screen at the end. Pages read their sections anew because
 * they edit different bytes of the same ones.
 */
#include "shell/settings_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/drawing_file.h"
#include "drawing/drawing_layers.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "shell/colour_schemes.h"
#include "shell/screen_layout.h"
#include "shell/session_log.h"
#include "shell/tab_panel.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr size_t kDisplayBytes = 122;  // section 3
constexpr size_t kGeneralBytes = 153;  // section 0
constexpr size_t kPanelFlagBytes = 6;  // section 71
// Four tiles of 137 make 548 and three of 111 make 333, close to the picture's 550 x 332, so a
// click on the picture finds the tile under it.
constexpr int16_t kTileWidth = 137;
constexpr int16_t kTileHeight = 111;
constexpr int16_t kLayoutPictureWidth = 550;
constexpr int16_t kLayoutPictureHeight = 332;

// Holds whole sections, so that writing one back keeps the bytes a page does not edit. The copy
// ages: if something else writes a section meanwhile, it must be read again or that change is
// overwritten.
struct TSections {
  uint8_t Display[kDisplayBytes] = {};
  uint8_t General[kGeneralBytes] = {};
  uint8_t Flags[kPanelFlagBytes] = {};
  void Read() {
    ReadSection(3, Display, sizeof Display);
    ReadSection(0, General, sizeof General);
    ReadSection(71, Flags, sizeof Flags);
  }
};

// Copied bytewise because the floats lie at odd offsets such as 53, where a direct float access
// could be misaligned.
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
int16_t I16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }
void PutI16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
int32_t I32(const uint8_t* p) {
  // Shifted as unsigned, because a top byte of 128 or more would not fit a signed int.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void PutI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// A field value as a whole number within the range, NaN as the minimum.
int32_t Whole(float v, double min, double max) {
  // Halves round to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
  // The first test is negated because comparisons with NaN are false, which sends NaN to min. Both
  // limits must be applied before the cast, since converting a double outside the int32_t range is
  // undefined.
  double d = std::nearbyint(double(v));
  if (!(d >= min)) d = min;
  if (d > max) d = max;
  return int32_t(d);
}
uint8_t Yes(float v) { return v != 0.0f ? 1 : 0; }

void Number(TFieldDescRec& f, int16_t label, char kind, uint8_t width, uint8_t decimals, float min,
            float max, float value) {
  f = TFieldDescRec{};
  f.Label = GetText(label, -29);
  f.Kind = kind;
  f.Width = width;
  f.Decimals = decimals;
  f.Min = min;
  f.Max = max;
  f.Value = value;
}

void YesNo(TFieldDescRec& f, int16_t label, bool value) {
  f = TFieldDescRec{};
  f.Label = GetText(label, -29);
  f.Kind = 'B';
  f.Width = 5;
  f.Value = value ? 1.0f : 0.0f;
}

// Both the value and the list count from 1. A stored value outside the list is pulled to the
// nearest entry, so 0 selects the first. The list must not be empty, or the clamp would have its
// upper bound below its lower one.
void Choice(TFieldDescRec& f, int16_t label, int value, const std::vector<std::string>& entries) {
  f = TFieldDescRec{};
  f.Label = GetText(label, -29);
  f.Kind = 'A';
  f.Width = 8;
  f.Min = 1;
  f.Max = float(entries.size());
  f.Value = float(std::clamp<int>(value, 1, int(entries.size())));
  NewChoiceList(f.List);
  f.List->Width = 8;
  // Text n goes to index n, leaving index 0 alone; entries beyond kChoiceEntryCount are dropped.
  for (size_t i = 0; i < entries.size() && i < size_t(kChoiceEntryCount); ++i)
    f.List->Entries[i + 1] = entries[i].substr(0, 8);
}

std::string Text8(int16_t n) { return GetText(n, -8); }

// Valid only after RunPage, which parks the dialog's exit code in the last field record. That
// record is therefore not free for a field of a page. Exit codes other than kExitCancel count as
// accepted.
bool Accepted(const TFieldDescArray& fields) {
  return fields[kFieldRecordCount - 1].Decimals != kExitCancel;
}

// Runs a page's dialog; inside the panel a click outside it ends the
// dialog and is left for the tab choice.
void RunPage(int16_t title, TFieldDescArray& fields, uint16_t count, uint8_t mode) {
  // The field count and the click-outside flag travel in one word; mode bit 0x80 means that the
  // page runs inside the panel.
  const uint16_t flags = uint16_t(count | ((mode & 0x80) ? kClickOutsideMode : 0));
  uint8_t exitCode = 0;
  RunFieldDialog(GetText(title, -39), fields, flags, 0, exitCode);
  fields[kFieldRecordCount - 1].Decimals = exitCode;
}

}  // namespace

// --- Layers ----------------------------------------------------------------------------------

bool SetLayerCount(int16_t n) {
  // n is a count and HighestLayer an index from 0. With HighestLayer 9, a count of 10 removes
  // nothing and takes the first branch, while 9 would drop layer 9.
  n = std::clamp(n, kMinLayerCount, kMaxLayerCount);
  if (n > HighestLayer) {
    EnsureLayerCount(n);
    return true;
  }
  // Checks the surplus layers before the first one is erased, so a refusal leaves all files in
  // place. With HighestLayer 9 and n = 7 these are layers 7, 8 and 9; a file as long as one
  // element record counts as holding data.
  for (int16_t layer = n; layer <= HighestLayer; ++layer) {
    std::string name;
    LayerFileName(layer, name);
    if (GetFileSizeQuiet(name) >= int64_t(sizeof(TElementRec))) return false;
  }
  // HighestLayer still has its old value here and serves as the loop's end; LayoutPage lowers it
  // after this function returns.
  for (int16_t layer = n; layer <= HighestLayer; ++layer) {
    std::string name;
    LayerFileName(layer, name);
    EraseFileIfPresent(name);
    LayerRecordCounts[layer] = 0;
  }
  return true;
}

// --- Pages -------------------------------------------------------------------------------------

void DisplaySettingsPage(bool& changed) {
  TSections s;
  s.Read();
  TFieldDescArray fields;
  Number(fields[0], 201, 'I', 2, 0, 3, 99, s.Display[8]);
  Number(fields[1], 202, 'I', 2, 0, 2, 80, s.Display[9]);
  Choice(fields[2], 288, s.Display[52],
         {"   White", "White-Ln", "   LGray", "   Black", " White t", "Whi-Ln t", " LGray t"});
  Number(fields[3], 586, 'S', 8, 3, 0, 100, F32(s.Display + 0));
  Number(fields[4], 587, 'S', 8, 3, 0, 100, F32(s.Display + 4));
  Number(fields[5], 438, 'S', 8, 3, 0, 99.99f, F32(s.Display + 53));
  Number(fields[6], 416, 'I', 3, 0, 0, 50, s.Display[57]);
  Number(fields[7], 427, 'I', 3, 0, -1, HighestLayer, I16(s.Display + 58));
  Number(fields[8], 314, 'S', 8, 3, 0, 1, F32(s.General + 27));
  // Byte 62 counts from 0 and the list from 1: a stored 2 is shown as entry 3 and goes back as 3 -
  // 1 = 2.
  Choice(fields[9], 627, s.Display[62] + 1, {Text8(2940), Text8(2941), Text8(3206)});
  Choice(fields[10], 2001, s.Display[13], {Text8(363), Text8(2002), Text8(364)});
  YesNo(fields[11], 1013, s.Display[82] != 0);
  YesNo(fields[12], 1014, s.Display[83] != 0);
  YesNo(fields[13], 2840, s.Display[84] != 0);
  RunPage(287, fields, 14, 0x80);
  if (!Accepted(fields)) return;
  uint8_t* d = s.Display;
  const float gridX = fields[3].Value, gridY = fields[4].Value;
  const uint8_t background = uint8_t(Whole(fields[2].Value, 1, 7));
  // Compared before the new values are stored, as no difference would be left afterwards. The flag
  // is raised but not cleared, so a change reported by an earlier page survives.
  if (gridX != F32(d + 0) || gridY != F32(d + 4) || background != d[52]) changed = true;
  d[8] = uint8_t(Whole(fields[0].Value, 3, 99));
  d[9] = uint8_t(Whole(fields[1].Value, 2, 80));
  d[52] = background;
  PutF32(d + 0, gridX);
  PutF32(d + 4, gridY);
  PutF32(d + 53, std::clamp(fields[5].Value, 0.0f, 99.99f));
  d[57] = uint8_t(Whole(fields[6].Value, 0, 50));
  PutI16(d + 58, Whole(fields[7].Value, -1, HighestLayer));
  PutF32(s.General + 27, std::clamp(fields[8].Value, 0.0f, 1.0f));
  d[62] = uint8_t(Whole(fields[9].Value, 1, 3) - 1);
  d[13] = uint8_t(Whole(fields[10].Value, 1, 3));
  d[82] = Yes(fields[11].Value);
  d[83] = Yes(fields[12].Value);
  d[84] = Yes(fields[13].Value);
  // Both sections must be written before LogDisplaySettings, which reads them back from the store.
  WriteSection(3, s.Display, sizeof s.Display);
  WriteSection(0, s.General, sizeof s.General);
  ApplySettings();
  // A grid step of 0 would never move the pointer: it snaps with 0.0001.
  GridX = std::max(GridX, 0.0001f);
  GridY = std::max(GridY, 0.0001f);
  ApplyDisplaySettings();
  LogDisplaySettings();
}

// The result tells whether the choice in byte 102 changed. Changes to the flags and the two limits
// do not show in it, and a cancelled dialog gives false as well.
bool GraphicsOptionsPage(uint8_t mode) {
  TSections s;
  s.Read();
  uint8_t* g = s.General;
  TFieldDescArray fields;
  YesNo(fields[0], 1084, (g[103] & 0x08) != 0);
  YesNo(fields[1], 1099, (g[104] & 0x04) != 0);
  YesNo(fields[2], 1100, (g[104] & 0x08) != 0);
  YesNo(fields[3], 1853, (g[104] & 0x10) != 0);
  YesNo(fields[4], 2329, (g[103] & 0x04) != 0);
  // The largest 32-bit number, not 2^31, which does not fit.
  Number(fields[5], 2884, 'S', 8, 0, 500, 2147483647.0f, float(I32(g + 95)));
  Number(fields[6], 4027, 'S', 8, 0, 50, 8000, float(I32(g + 99)));
  const uint8_t oldChoice = s.Display[102];
  Choice(fields[7], 3136, oldChoice + 1, {Text8(269), Text8(3137), Text8(3138)});
  RunPage(1086, fields, 8, mode);
  if (!Accepted(fields)) return false;
  // Touches just the bits of its mask: 0x14 with mask 0x04 and a value of 0 becomes 0x10.
  auto bit = [](uint8_t& b, uint8_t mask, float v) { b = v != 0.0f ? uint8_t(b | mask) : uint8_t(b & ~mask); };
  bit(g[103], 0x08, fields[0].Value);
  bit(g[104], 0x04, fields[1].Value);
  bit(g[104], 0x08, fields[2].Value);
  bit(g[104], 0x10, fields[3].Value);
  bit(g[103], 0x04, fields[4].Value);
  // Clears bits 0 and 4 to 7 of byte 103. Bits 1, 2 and 3 stay, among them the two set above.
  g[103] &= uint8_t(~0xF1);
  // As a float the upper limit rounds up to 2147483648, one too many for an int32_t. Whole
  // compares in double precision and brings it back to 2147483647.
  PutI32(g + 95, Whole(fields[5].Value, 500, 2147483647.0));
  PutI32(g + 99, Whole(fields[6].Value, 50, 8000));
  const uint8_t choice = uint8_t(Whole(fields[7].Value, 1, 3) - 1);
  s.Display[102] = choice;
  WriteSection(0, s.General, sizeof s.General);
  WriteSection(3, s.Display, sizeof s.Display);
  // Taken from the bytes just stored, so the running program and the section hold the same limited
  // numbers.
  FastPathPixelLimit = I32(g + 95);
  PolylineRunLimit = I32(g + 99);
  PointSymbolMode = choice;
  LogOptionFlags();
  return choice != oldChoice;
}

// True when the rulers or the layer list were switched, the layer count changed or the layout mode
// was not yet 2. Changes to the other fields are stored without showing in the result.
bool LayoutPage() {
  TSections s;
  s.Read();
  uint8_t* d = s.Display;
  TFieldDescArray fields;
  const int16_t oldCount = int16_t(HighestLayer + 1);
  Number(fields[0], 624, 'I', 2, 0, kMinLayerCount, kMaxLayerCount, oldCount);
  YesNo(fields[1], 2577, d[85] != 0);
  YesNo(fields[2], 2578, d[86] != 0);
  YesNo(fields[3], 2792, (s.General[106] & 1) != 0);
  YesNo(fields[4], 2795, s.General[107] != 0);
  YesNo(fields[5], 2886, d[87] != 0);
  Number(fields[6], 3112, 'I', 3, 0, 0, 100, I16(d + 100));
  YesNo(fields[7], 3158, I16(d + 103) != 0);
  YesNo(fields[8], 3480, I16(d + 106) != 0);
  YesNo(fields[9], 377, s.Flags[5] != 0);
  RunPage(625, fields, 10, 0x80);
  if (!Accepted(fields)) return false;
  const int16_t n = int16_t(Whole(fields[0].Value, kMinLayerCount, kMaxLayerCount));
  // The layer count is settled before anything is stored, so a refusal drops the page's other
  // entries too.
  if (!SetLayerCount(n)) {
    ShowErrorText(GetText(kTextLayerHoldsData, -39));
    return false;
  }
  // SetLayerCount may have written section 3 itself.
  s.Read();
  d = s.Display;
  HighestLayer = int16_t(n - 1);
  if (CurrentLayer >= HighestLayer) CurrentLayer = 0;
  PutI16(d + 60, n);
  const uint8_t oldLayout = LayoutMode;
  // An accepted page sets layout 2 whatever was set before; the old mode is kept for the result
  // alone.
  LayoutMode = 2;
  d[63] = 2;
  // Must be worked out before the two bytes are overwritten below.
  const bool screenChanged = d[85] != Yes(fields[1].Value) || d[86] != Yes(fields[2].Value);
  d[85] = Yes(fields[1].Value);
  d[86] = Yes(fields[2].Value);
  s.General[106] = uint8_t((s.General[106] & ~1) | Yes(fields[3].Value));
  s.General[107] = Yes(fields[4].Value);
  d[87] = Yes(fields[5].Value);
  PutI16(d + 100, Whole(fields[6].Value, 0, 100));
  PutI16(d + 103, fields[7].Value == 1.0f ? 1 : 0);
  PutI16(d + 106, Yes(fields[8].Value));
  s.Flags[5] = Yes(fields[9].Value);
  // The sections go out before ApplyScreenLayout, which reads the ruler and layer list bytes back
  // from section 3.
  WriteSection(0, s.General, sizeof s.General);
  WriteSection(3, s.Display, sizeof s.Display);
  WriteSection(71, s.Flags, sizeof s.Flags);
  if (screenChanged) {
    ApplyScreenLayout();
    return true;
  }
  return oldLayout != 2 || n != oldCount;
}

void TextParametersPage(bool& changed) {
  TDrawingHeaderRec& h = SignHeader;
  TFieldDescArray fields;
  Number(fields[0], 340, 'S', 8, 3, 10, 1000, h.LargePercent);
  Number(fields[1], 341, 'S', 8, 3, 10, 1000, h.SmallPercent);
  Number(fields[2], 342, 'S', 8, 3, -100, 100, h.RaisePercent);
  Number(fields[3], 343, 'S', 8, 3, -100, 100, h.LowerPercent);
  Number(fields[4], 344, 'S', 8, 3, 10, 1000, h.WidePercent);
  Number(fields[5], 345, 'S', 8, 3, -45, 45, h.ExtraSlant);
  Number(fields[6], 346, 'S', 8, 3, 10, 300, h.WordSpacing);
  Number(fields[7], 347, 'S', 8, 3, -45, 45, h.ShearAngle);
  // The header holds this value as a factor and the page shows it in per cent: 1.2 appears as 120
  // and is divided by 100 on the way back.
  Number(fields[8], 1512, 'S', 8, 3, 0, 10000, h.SpacingPercent * 100.0f);
  // A float holds whole numbers up to 16777216 exactly, so a number of this range survives the
  // trip through the field.
  Number(fields[9], 1909, 'I', 6, 0, -99999, 99999, float(h.RunningNumber));
  RunPage(339, fields, 10, 0x80);
  if (!Accepted(fields)) return;
  h.LargePercent = fields[0].Value;
  h.SmallPercent = fields[1].Value;
  h.RaisePercent = fields[2].Value;
  h.LowerPercent = fields[3].Value;
  h.WidePercent = fields[4].Value;
  h.ExtraSlant = fields[5].Value;
  h.WordSpacing = fields[6].Value;
  h.ShearAngle = fields[7].Value;
  h.SpacingPercent = fields[8].Value / 100.0f;
  h.RunningNumber = Whole(fields[9].Value, -99999, 99999);
  // The header is written with its line count unchanged, so these values are kept with the drawing
  // and not in the settings sections.
  WriteDrawingHeader(h, h.LineCount);
  changed = true;
  LogTextParameters();
}

// Counts tiles from 0 in rows of four: (300, 120) gives column 2 and row 1, hence tile 6. Negative
// values must be refused before dividing, because -5 / 137 is 0 and would hit the first column.
int ColourLayoutTile(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= 4 * kTileWidth || y >= 3 * kTileHeight) return -1;
  return x / kTileWidth + (y / kTileHeight) * 4;
}

// Needs an open panel. After a choice it closes the panel and redraws the screen itself, and true
// tells the caller not to do so again; false means that the panel is still open or was not there.
bool ColourLayoutPage() {
  const TTabPanelRec* panel = OpenTabPanelRec();
  if (panel == nullptr) return false;
  const int16_t x0 = int16_t(panel->ContentX1 + 3), y0 = int16_t(panel->ContentY1 + 3);
  HideCursor();
  FillBarRGB(panel->ContentX1, panel->ContentY1, panel->ContentX2, panel->ContentY2, ColourRole[14]);
  // The tiles of the twelve schemes, each in its own colours, under the
  // picture of the program's picture archive where that is present.
  for (int tile = 0; tile < 12; ++tile) {
    // Schemes and colour roles are numbered from 1, tiles and the array from 0, hence the + 1 here
    // and the - 1 below.
    const auto roles = ColourSchemeRoles(int16_t(tile + 1));
    const int32_t x = x0 + (tile % 4) * kTileWidth, y = y0 + (tile / 4) * kTileHeight;
    FillBarRGB(x + 2, y + 2, x + kTileWidth - 3, y + kTileHeight - 3, roles[kPanelRole - 1]);
    FillBarRGB(x + 12, y + 12, x + kTileWidth - 13, y + 40, roles[kFaceRole - 1]);
    FillBarRGB(x + 12, y + 46, x + kTileWidth - 13, y + kTileHeight - 13, roles[kFieldRole - 1]);
    SetColor(274);
    SetTransparentText(true);
    OutTextArial(x + 18, y + 18, std::to_string(tile + 1));
  }
  if (IsFilePresent("VNSBild.DAT"))
    ShowArchivePicture("VNSBild.DAT", "ColorLayout.gif", x0, y0, kLayoutPictureWidth,
                       kLayoutPictureHeight, 0, 1.0f);
  ResetWriteMode();
  ShowArrowCursor();
  // The button that chose the tab may still be down; without this wait it would count as a click
  // on a tile.
  WaitMouseRelease();
  int tile = -1;
  for (;;) {
    TrackMouse();
    // A right click and a left click beside the tiles both leave tile at -1, which ends the page
    // without a change.
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState == kButtonLeft) {
      tile = ColourLayoutTile(CursorX - x0, CursorY - y0);
      break;
    }
  }
  WaitMouseRelease();
  if (tile < 0) {
    HideCursor();
    FillBarRGB(panel->ContentX1, panel->ContentY1, panel->ContentX2, panel->ContentY2,
               ColourRole[14]);
    RedrawTabPanelLogo();
    return false;
  }
  uint8_t display[kDisplayBytes];
  // Read just before the write, so that replacing the one word at offset 120 keeps the rest of the
  // section as stored.
  ReadSection(3, display, sizeof display);
  PutI16(display + 120, tile + 1);
  WriteSection(3, display, sizeof display);
  CloseTabPanel();
  ApplyColourScheme(int16_t(tile + 1));
  RedrawView();
  return true;
}

// --- The panel -------------------------------------------------------------------------------

void CadParameterMenu() {
  HideCursor();
  CursorMode = kCursorArrow;
  PollInput();
  uint8_t display[kDisplayBytes];
  ReadSection(3, display, sizeof display);
  // Remembered because the display page can change byte 62; the dash pattern is set again after
  // the panel closes if it differs.
  const uint8_t oldDash = display[62];
  TTabPanelRec panel{};
  // Texts 816, 738 and 818 of the tab labels carry other meanings in this
  // language file; the display, graphics and correction tabs have their own.
  const std::string labels[6] = {GetText(4956, -10), GetText(4957, -10), GetText(817, -10),
                                 GetText(4955, -10), GetText(819, -10), "Color"};
  SetTabPanelTexts(panel, GetText(287, -40), labels);
  OpenTabPanel(panel);
  bool changed = false;
  panel.Selected = 0;
  for (;;) {
    switch (panel.Selected) {
      case 0: DisplaySettingsPage(changed); break;
      case 1: GraphicsOptionsPage(128); break;
      case 2: LayoutPage(); break;
      case 3: EditCorrectionSettings(128, 0); break;
      case 4: TextParametersPage(changed); break;
      case 5:
        // The page has already closed the panel and redrawn the screen, so the function leaves
        // here and skips the closing steps below.
        if (ColourLayoutPage()) {
          CommandCode = 0;
          return;
        }
        break;
      default: break;
    }
    // A page returns when its dialog ends; this call then puts the next tab into panel.Selected. A
    // negative selection, or a ViewInterrupt of 3 or more, ends the panel.
    WaitTabChoice(panel);
    if (panel.Selected < 0 || ViewInterrupt >= 3) break;
  }
  CloseTabPanel();
  // Read again because the copy from before the loop does not contain what the pages have stored
  // since.
  ReadSection(3, display, sizeof display);
  if (display[62] != oldDash) SetDashPattern(display[62]);
  RedrawView();
  CommandCode = 0;
}

}  // namespace zarn
