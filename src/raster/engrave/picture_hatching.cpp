// Picture hatching (see picture_hatching.h).
#include "raster/engrave/picture_hatching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/clip_window.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "raster/engrave/gradation_curve.h"
#include "raster/engrave/raster_dialogs.h"
#include "raster/engrave/raster_settings.h"
#include "raster/engrave/sulcade.h"
#include "raster/patterns/depth_bands.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/pattern_modulation.h"
#include "raster/patterns/relief_milling_steps.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/model/files/relief_files.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "shell/screen_layout.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Floor for the value handed back to the caller. It is set before the first check, so a refused or
// cancelled run still returns 20, and HatchPicture applies it again after a run.
constexpr float kLeastSimulationValue = 20.0f;
constexpr uint16_t kTextNoData = 42;
constexpr uint8_t kReliefView = 7;
// A layer file with this many records or fewer counts as holding no path.
constexpr int16_t kHeaderRecordCount = 12;
// Depths at or below this count as not cutting in the quick path.
constexpr float kCutDepth = 0.003f;
constexpr int32_t kQuickBlock = 5000;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// One selectable pattern: the number of its menu text, its menu icon and the letter that picks the
// generator. Case matters in the letter: 'b' and 'B' take different routes in
// WriteHatchPatternFile.
struct TPatternRow {
  int16_t Text;
  const char* Icon;
  char Letter;
};
// The raster settings store the position in this table, so moving a row changes what saved
// settings mean. HatchPictureMenu also relies on it: the quick forms ask for index 2, which is the
// letter 'B', and HatchLineCount doubles index 1.
constexpr std::array<TPatternRow, kHatchPatternCount> kPatterns = {{
    {4004, "_SCHRINNEN", 'b'},
    {4005, "_SCHRAFFKREUZ", 'y'},
    {4006, "_ABRAEMWINK", 'B'},
    {4007, "_SCHRAFFMAEANDER", 'Y'},
    {1278, "_ABRAEUMRECHTECK", 't'},
    {1411, "_FABRKRECK", 'k'},
    {1419, "_FABRKRECK", 'L'},
    {4008, "_ZEILRADRECHT", 'P'},
    {4009, "_ABRRADRECHT", 'O'},
    {2606, "_RESPIRRUND", 'C'},
}};

std::string Fixed(float v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, double(v));
  return b;
}

std::string Text(int16_t n, int16_t width) { return GetText(n, int16_t(-width)); }

std::string LayerZero() {
  std::string name;
  ToolpathLayerFileName(0, name);
  return name;
}

// The height range of the current relief's frame.
float CurrentReliefRange() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  TElementRec frame[2];
  ReliefFrame(h, frame, false);
  return frame[1].Z - frame[0].Z;
}

// Opens w and leaves it open; the caller closes it. The range comes from the current relief, while
// ComputeHatchPaths counts its passes on the relief widened by the tool, so the pass number shown
// here can differ from the one used.
void ShowHatchInfo(TWindowRec& w, const TRasterSettings& s, const TToolRec& tool, float range) {
  using namespace raster_field;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const float width = float(h.Columns) * h.CellX, height = float(h.Rows) * h.CellY;
  const float lineWidth = ToolWidthPercent(tool, s.GetFloat(kHatchSpacing), range);
  const int16_t pattern = s.GetInt16(kHatchPattern);
  OpenRasterInfoWindow(w, Text(3941, 29));
  FillBarRGB(w.X1 + 4, w.Y1 + 27, w.X2 - 4, w.Y2 - 4, 0xDCDCDC);
  SetColor(274);
  SetTransparentText(true);
  PrintInfoValue(w, 2, Text(3486, 16) + " X [mm]:", Fixed(width, 3));
  PrintInfoValue(w, 3, Text(3486, 16) + " Y [mm]:", Fixed(height, 3));
  PrintInfoValue(w, 4, Text(2722, 39), Fixed(range, 3));
  PrintInfoValue(w, 5, Text(3942, 29) + " [mm]:", Fixed(lineWidth, 3));
  PrintInfoValue(w, 6, Text(3828, 29),
                 std::to_string(HatchLineCount(width, height, s.GetFloat(kHatchAngle), lineWidth,
                                               pattern)));
  PrintInfoValue(w, 7, Text(3943, 29) + ":",
                 std::to_string(HatchPassCount(range, s.GetFloat(kHatchDepthPerPass))));
  SetColor(1);
  OutTextArial(w.X1 + 8, w.Y1 + 160, Text(3944, 39));
  ResetWriteMode();
}

// Asks a value on a spinner; Esc keeps the old one.
void AskValue(const std::string& caption, float& value, float min, float max, float step) {
  // The spinner works on a copy, so leaving with exit 3 keeps the caller's value. A confirmed
  // value is clamped here as well, which makes the limits hold whatever the spinner returns.
  float edited = value;
  uint8_t exit = 0;
  RasterDialogRoutines().AskRealSpinner(caption, edited, min, max, step, exit);
  if (exit == 3) return;
  value = std::clamp(edited, min, max);
}

// Asks one float field of the settings. Limits and step are in the shown unit, and scale converts
// from the stored one: with scale 100 a stored 0.05 is shown as 5, and an answer of 8 is stored as
// 0.08.
void AskField(TRasterSettings& s, size_t at, const std::string& caption, float min, float max,
              float step, float scale = 1.0f) {
  float v = s.GetFloat(at) * scale;
  AskValue(caption, v, min, max, step);
  s.SetFloat(at, v / scale);
}

// Items count from 1, matching menu.Selected, so the number given here must agree with the case
// label that handles the item.
void SetItem(TMenuRec& menu, int i, const std::string& text, const char* icon,
             uint8_t colour = 1) {
  menu.Items[size_t(i)] = text;
  menu.Icons[size_t(i)] = icon;
  menu.Colours[size_t(i)] = colour;
}

// The hex escape ends at the bracket because that is not a hex digit. A digit or a letter from A
// to F directly behind it would be read as part of the escape.
const std::string kAngleRange = " [-90..+90\xF8]:  ";

// One turn of the full menu; true when it closed (exit set).
bool FullMenuTurn(TRasterSettings& s, TToolRec& tool, const std::string& picture, uint8_t& exit) {
  using namespace raster_field;
  // The menu is built anew on each turn, so its captions show the value changed in the turn
  // before.
  TMenuRec menu;
  InitDialogMenu(menu, Text(3941, 29), picture, 113);
  char index[8];
  std::snprintf(index, sizeof index, "%3d", int(s.GetInt16(kToolIndex)));
  SetItem(menu, 1, Text(501, 10) + ":  " + index, "Werkzeug");
  SetItem(menu, 2, Text(3945, 19) + " [10..500%]:  " + Fixed(s.GetFloat(kHatchSpacing), 0),
          "_FORMABSTX");
  SetItem(menu, 3, Text(2904, 29) + kAngleRange + Fixed(s.GetFloat(kHatchAngle), 2),
          "DreheWagger");
  SetItem(menu, 4, Text(687, 16) + ":  " + HatchPatternName(s.GetInt16(kHatchPattern)),
          "_KREUZSCHRAFF");
  SetItem(menu, 5, Text(3223, 29) + ":  " + Fixed(s.GetFloat(kHatchDepthPerPass), 3),
          "RelLLevel");
  SetItem(menu, 6, Text(1041, 16) + " [-0,5..+0,5]:  " + Fixed(s.GetFloat(kGradation), 2),
          "RelDZGraf");
  SetItem(menu, 7, Text(3929, 16) + ":  " + FlagToYesNoText(s.GetByte(kInvert)), "_GRAFINVERS");
  SetItem(menu, 8, Text(1154, 29), "HILFE_W", 2);
  SetItem(menu, 9, Text(2040, 20), "OK", 33);
  RasterDialogRoutines().RunMenu(menu);
  switch (menu.Selected) {
    case 1: {
      int16_t i = s.GetInt16(kToolIndex);
      // The table hands back the chosen index through i. An index outside 0 to 199 leaves both the
      // settings and the tool as they were. The result of the check does not undo the choice,
      // since ComputeHatchPaths checks the tool again before it computes.
      HatchRoutines().EditToolTable(i);
      if (i >= 0 && i <= 199) {
        s.SetInt16(kToolIndex, i);
        GetHatchTool(tool, i);
        CheckHatchTool(tool);
      }
      return false;
    }
    case 2: AskField(s, kHatchSpacing, Text(3945, 19), 10, 500, 10); return false;
    case 3: AskField(s, kHatchAngle, Text(2904, 29), -90, 90, 5); return false;
    // Can be stored unconditionally, because HatchPatternMenu returns the index it was given when
    // the menu is left without a choice.
    case 4: s.SetInt16(kHatchPattern, HatchPatternMenu(s.GetInt16(kHatchPattern))); return false;
    case 5: AskField(s, kHatchDepthPerPass, Text(3947, 29), 0.1f, 10, 0.2f); return false;
    case 6: AskField(s, kGradation, Text(1041, 16) + " [+/-0,5]", -0.5f, 0.5f, 0.05f); return false;
    case 7: s.SetByte(kInvert, s.GetByte(kInvert) != 0 ? 0 : 1); return false;
    case 8:
      CommandCode = 1790;
      RasterDialogRoutines().ShowHelpEntry(1790);
      return false;
    case 9:
      // Until here the edits live in s alone. ComputeHatchPaths reads the settings afresh, so they
      // must be written before exit 2 lets the run start.
      WriteRasterSettings(s);
      exit = 2;
      return true;
    // A selection without a case of its own counts as cancelling, and the edits in s are dropped.
    default: exit = 3; return true;
  }
}

// The quick counterpart of FullMenuTurn, with the same meaning of exit and of the return value. It
// offers no tool, pattern or depth per pass, because HatchPictureMenu has already fixed these
// three.
bool QuickMenuTurn(TRasterSettings& s, const std::string& picture, uint8_t& exit) {
  using namespace raster_field;
  TMenuRec menu;
  InitDialogMenu(menu, Text(3941, 29), picture, 113);
  SetItem(menu, 1, Text(3945, 19) + " [10..500%]:  " + Fixed(s.GetFloat(kHatchSpacing), 0),
          "_FORMABSTX");
  SetItem(menu, 2, Text(2904, 29) + kAngleRange + Fixed(s.GetFloat(kHatchAngle), 2),
          "DreheWagger");
  SetItem(menu, 3,
          Text(4017, 29) + " [0..20%]: " + Fixed(s.GetFloat(kHatchLowerFraction) * 100, 1),
          "RelDZGraf");
  SetItem(menu, 4,
          Text(4018, 29) + " [80..100%]: " + Fixed(s.GetFloat(kHatchUpperFraction) * 100, 1),
          "RelDZGraf");
  // Kept as the stored menus have always read: "yes" for a clear flag.
  SetItem(menu, 5, Text(3929, 16) + ":  " + Text(s.GetByte(kInvert) == 0 ? 100 : 101, 5),
          "_GRAFINVERS");
  SetItem(menu, 6, Text(1154, 29), "HILFE_W", 2);
  SetItem(menu, 7, Text(2040, 20), "OK", 33);
  RasterDialogRoutines().RunMenu(menu);
  switch (menu.Selected) {
    case 1: AskField(s, kHatchSpacing, Text(3945, 19), 10, 500, 10); return false;
    case 2: AskField(s, kHatchAngle, Text(2904, 29), -90, 90, 5); return false;
    // The two fractions are stored as 0 to 0.2 and 0.8 to 1 but asked in percent, hence the scale
    // of 100. Their ranges do not overlap, so the lower limit stays below the upper one.
    case 3: AskField(s, kHatchLowerFraction, Text(4017, 29), 0, 20, 1, 100); return false;
    case 4: AskField(s, kHatchUpperFraction, Text(4018, 29), 80, 100, 1, 100); return false;
    case 5: s.SetByte(kInvert, s.GetByte(kInvert) != 0 ? 0 : 1); return false;
    case 6:
      CommandCode = 1791;
      RasterDialogRoutines().ShowHelpEntry(1791);
      return false;
    case 7:
      WriteRasterSettings(s);
      exit = 2;
      return true;
    default: exit = 3; return true;
  }
}

}  // namespace

// One shared object, filled on the first call. A routine replaced through the returned reference
// stays in force until ResetHatchRoutines.
THatchRoutines& HatchRoutines() {
  static THatchRoutines routines = [] {
    THatchRoutines r;
    r.RunPatternMenu = [](TMenuRec& m) { RunMenuEx(m, 22, 0, 2, 0); };
    r.EditToolTable = [](int16_t& i) { EditToolTable(i, 199, 0); };
    return r;
  }();
  return routines;
}

// The same defaults as in HatchRoutines; a change to one place has to be made in the other too.
void ResetHatchRoutines() {
  HatchRoutines().RunPatternMenu = [](TMenuRec& m) { RunMenuEx(m, 22, 0, 2, 0); };
  HatchRoutines().EditToolTable = [](int16_t& i) { EditToolTable(i, 199, 0); };
}

// Falls back to 'b', which is also the letter of index 0, so a damaged setting still gives a
// usable pattern.
char HatchPatternLetter(int16_t index) {
  if (index < 0 || index >= kHatchPatternCount) return 'b';
  return kPatterns[size_t(index)].Letter;
}

std::string HatchPatternName(int16_t index) {
  if (index < 0 || index >= kHatchPatternCount) return "";
  return Text(kPatterns[size_t(index)].Text, 20);
}

int16_t HatchPatternMenu(int16_t current) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(std::max(0, SidePanelX - 300));
  menu.Y = int16_t(DrawingAreaTop + 208);
  menu.Title = Text(687, 16);
  for (int i = 0; i < kHatchPatternCount; ++i)
    SetItem(menu, i + 1, Text(kPatterns[size_t(i)].Text, 29), kPatterns[size_t(i)].Icon, 129);
  // The table counts from 0 and the menu from 1: index 3 preselects item 4, and item 4 comes back
  // as index 3. An index outside the table preselects item 1, but is still returned unchanged if
  // the menu is left.
  menu.Selected = int16_t(current >= 0 && current < kHatchPatternCount ? current + 1 : 1);
  HatchRoutines().RunPatternMenu(menu);
  if (menu.Selected >= 1 && menu.Selected <= kHatchPatternCount)
    return int16_t(menu.Selected - 1);
  return current;
}

int32_t HatchPassCount(float range, float depthPerPass) {
  // The negated comparison also catches NaN, which an ordinary "less than" would let through to
  // the division.
  if (!(depthPerPass >= kLeastPatternStep) || !std::isfinite(range)) return 1;
  // A range of 2 mm at 0.5 mm per pass gives 4 + 1 = 5 passes; at 0.01 mm it would be 201 and is
  // held at 99. The clamp works on the double, before the cast, so a huge quotient cannot overflow
  // the integer.
  const double n = std::round(double(range) / depthPerPass) + 1;
  return int32_t(std::clamp(n, 1.0, double(kMostHatchPasses)));
}

int32_t HatchLineCount(float width, float height, float angle, float lineWidth, int16_t pattern) {
  if (!(lineWidth >= 0.001f)) return 0;
  // The Y extent of the rectangle (0, 0)-(width, height) turned about the
  // origin.
  const double a = angle * kDegree, c = std::cos(a), s = std::sin(a);
  // The turned Y of the four corners, x * sin + y * cos. For 100 by 50 at 0 degrees they are 0, 0,
  // 50 and 50, an extent of 50; a line width of 0.5 then gives 100 - 1 = 99 lines, or 198 for
  // pattern 1. At 90 degrees the extent is 100 and the count 199.
  const double ys[4] = {0, width * s, height * c, width * s + height * c};
  const double e = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
  const int32_t n = std::max<int32_t>(0, int32_t(std::lround(e / lineWidth)) - 1);
  return pattern == 1 ? 2 * n : n;
}

// An index that is neither in the table range nor the built-in one leaves tool untouched, so
// callers pass a zeroed record.
void GetHatchTool(TToolRec& tool, int16_t index) {
  if (index >= 0 && index <= 199) {
    GetToolRec(tool, index);
    return;
  }
  if (index != kHatchToolIndex) return;
  // Clears the whole record first, so the fields not set below, BallRadius among them, are zero
  // rather than left over from an earlier tool.
  std::memset(&tool, 0, sizeof tool);
  tool.Version = kToolRecVersion;
  tool.ClearanceHeight = 1.0f;
  tool.TipRadius = 0.001f;
  tool.FlankAngle = 45.0f;
  tool.ShaftRadius = 2.0f;
  tool.FeedXY = 2.0f;
  tool.PlungeFeed = 1.0f;
  tool.SpindleSpeed = 20000.0f;
  tool.Station = 1;
  tool.Colour = 7;
}

// The same demands as the Sulcade's tool: radius, feeds, a changer station
// and a flank of at least 5 degrees (text 3948).
bool CheckHatchTool(const TToolRec& tool) { return CheckSulcadeTool(tool); }

// Runs the parameter menu until it closes. Kind 0 starts from the stored tool and pattern, while
// the quick kinds overwrite the tool index, depth per pass and pattern in the settings before the
// menu opens, and confirming stores those values too.
void HatchPictureMenu(int16_t kind, uint8_t& exit) {
  using namespace raster_field;
  HideCursor();
  CursorMode = 4;
  exit = 0;
  TRasterSettings s = ReadRasterSettings();
  TToolRec tool{};
  if (kind == 0) {
    const int16_t i = s.GetInt16(kToolIndex);
    // A confirmed quick form leaves the built-in tool's index in the settings. The full form works
    // with table tools, so it starts again from tool 0 in that case.
    if (i < 0 || i > 199) s.SetInt16(kToolIndex, 0);
    GetHatchTool(tool, s.GetInt16(kToolIndex));
  } else {
    s.SetInt16(kToolIndex, kHatchToolIndex);
    // For the quick kinds this feeds just the pass number in the info window, since
    // WriteQuickHatchPath takes no pass count. With 10 mm, a range below 5 mm shows one pass.
    s.SetFloat(kHatchDepthPerPass, 10.0f);
    s.SetInt16(kHatchPattern, 2);
    GetHatchTool(tool, kHatchToolIndex);
    // The narrower flank is not stored in the settings. ComputeHatchPaths rebuilds the tool from
    // its index and sets the same angle again, so the two values must agree.
    if (kind == 2) tool.FlankAngle = 10.0f;
  }
  const float range = CurrentReliefRange();
  const std::string picture = ExtractDialogPicture(kHatchPictureMember);
  for (;;) {
    // The info window is reopened on each turn, so line width, line count and pass count follow
    // the last edit. It is closed before the loop can end.
    TWindowRec info;
    ShowHatchInfo(info, s, tool, range);
    const bool closed = kind == 0 ? FullMenuTurn(s, tool, picture, exit)
                                  : QuickMenuTurn(s, picture, exit);
    CloseWindow(info);
    if (closed) break;
  }
  // The picture is extracted once for all turns, so its file may go only after the last menu has
  // closed.
  DeleteFileIfExists(kDialogPictureFile);
}

// Writes the flat pattern for one letter into kFlatPatternFile. The angle reaches the
// WriteHatchPattern letters; the WritePatternLines letters take GetWizardAngle instead, and the
// concentric patterns and the spiral take none. Branches that return are finished, while those
// that leave the switch go on to be clipped.
void WriteHatchPatternFile(char letter, float spacing, const TPatternBox& extent, float cellX,
                           float cellY, float angle) {
  // For an extent of 0 to 100 and a cell of 0.5, shrunk runs from 0.4 to 99.6 and widened from -1
  // to 101.
  const TPatternBox shrunk{extent.XMin + 0.8f * cellX, extent.YMin + 0.8f * cellY,
                           extent.XMax - 0.8f * cellX, extent.YMax - 0.8f * cellY};
  const TPatternBox widened{extent.XMin - 2 * cellX, extent.YMin - 2 * cellY,
                            extent.XMax + 2 * cellX, extent.YMax + 2 * cellY};
  switch (letter) {
    case 'b':
    case 'y': WriteHatchPattern(letter, extent, angle, cellY, cellX, spacing); return;
    case 'k':
    case 't': WriteConcentricPattern(letter, 'I', kFlatPatternFile, shrunk, spacing); return;
    case 'L':
    case 'P':
      WritePatternLines(letter, 'I', kFlatPatternFile, shrunk, spacing, GetWizardAngle());
      return;
    case 'C': WriteRoundedSpiral(letter, 'I', kFlatPatternFile, shrunk, spacing, 5.0f); return;
    case 'B':
    case 'Y': WriteHatchPattern(letter, widened, angle, cellY, cellX, spacing); break;
    // Of the letters in the table, 'O' is the one that ends up here.
    default: WritePatternLines(letter, 'I', kFlatPatternFile, widened, spacing, GetWizardAngle());
  }
  // The widened patterns reach past the picture so that their lines run to
  // its edge; the clip brings them back inside.
  ClipToWindow(kFlatPatternFile, kModulatedPatternFile, false, shrunk.XMin, shrunk.YMin,
               shrunk.XMax, shrunk.YMax, 0, 0);
  // The clip used the modulated file as its output, so the result is copied back. After that the
  // flat pattern is in the same file for every letter, and ComputeHatchLayer can use the other
  // file for the modulated path.
  CheckPatternWrite(CopyElementFileRaw(kModulatedPatternFile, kFlatPatternFile));
}

// Turns the modulated pattern into separate cuts. Points that do not cut are dropped, and each cut
// after the first begins with a point at depth 0 above its first position, as the first does with
// an op 11 record. The last written point is kept to close a cut when the depth falls to zero.
void WriteQuickHatchPath(const std::string& modulatedFile, const std::string& layerFile,
                         float lowerFraction, float upperFraction) {
  TElementArray source;
  LoadElementArray(modulatedFile, source);
  TRecordWriter out;
  if (!out.Open(layerFile, true)) {
    FreeElementArray(source);
    return;
  }
  bool started = false;
  TElementRec last{};
  for (int32_t i = 0; i < source.Count; ++i) {
    const TElementRec& r = source.Records[size_t(i)];
    // Records other than the path ops 10 to 12 are copied as they are and do not interrupt a
    // running cut.
    if (r.Op < 10 || r.Op > 12) {
      out.Put(r);
      continue;
    }
    // An op 11 record counts as depth 0 whatever its Z says, so it ends the running cut and two
    // separate pattern lines are not joined at depth.
    float z = r.Op == 11 ? 0.0f : r.Z;
    // With fractions of 0.05 and 0.95, a Z of 0.04 becomes 0, 0.5 stays and 0.97 becomes 1.
    if (!(z > lowerFraction)) z = 0;
    if (z >= upperFraction) z = 1;
    if (z <= kCutDepth) {
      // Lifts at the last cutting position, not at the current point, so the tool rises straight
      // up. Setting last.Z to 0 also keeps further shallow points from writing the lift again.
      if (started && last.Z > kCutDepth) {
        last.Z = 0;
        out.Put(last);
      }
      continue;
    }
    if (!started) {
      out.Put(11, r.X, r.Y, 0);
      started = true;
    } else if (last.Z < kCutDepth) {
      out.Put(r.Op, r.X, r.Y, 0);
    }
    last = TElementRec{r.Op, r.X, r.Y, z};
    out.Put(last);
  }
  out.Close();
  FreeElementArray(source);
}

// Lays the pattern, modulates it by the widened relief, applies the gradation and writes layer 0.
// It expects kHatchReliefFile to exist and the header of the layer to be written already. With a
// relief state other than zero it returns at once and leaves simulationValue alone.
void ComputeHatchLayer(const THatchLayerParams& p, const TToolRec& tool, float& simulationValue) {
  if (GetReliefState() != 0) return;
  TReliefHeader header{};
  ReadReliefHeader(kHatchReliefFile, header);
  TElementRec extent[2];
  ReliefExtent(header, extent);
  simulationValue = extent[1].Z - extent[0].Z;
  const float spacing = ToolWidthPercent(tool, p.SpacingPercent, simulationValue);
  WriteHatchPatternFile(p.Letter, spacing,
                        TPatternBox{extent[0].X, extent[0].Y, extent[1].X, extent[1].Y},
                        header.CellX, header.CellY, p.Angle);
  float greatest = 0;
  ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, kHatchReliefFile, p.Tolerance,
                          greatest, header.CellX, 0, header);
  ApplyGradationToFile(kModulatedPatternFile, p.Gradation, greatest);
  // Reworks extent for the infeed passes, so the pattern box and simulationValue have to be taken
  // from it before this call.
  ReliefExtentToDepthRange(extent);
  if (p.Kind == 0) {
    WriteReliefInfeedPasses(kModulatedPatternFile, LayerZero(), extent, p.Tolerance, 1,
                            p.RampAngle, p.Passes);
  } else {
    WriteQuickHatchPath(kModulatedPatternFile, LayerZero(), p.LowerFraction, p.UpperFraction);
  }
}

bool ComputeHatchPaths(float& simulationValue, int16_t kind) {
  using namespace raster_field;
  simulationValue = kLeastSimulationValue;
  // No stale path of an earlier method may be shown or exported.
  const std::string layer = LayerZero();
  CreateEmptyFileQuiet(layer);
  const TRasterSettings s = ReadRasterSettings();
  const int16_t index = s.GetInt16(kToolIndex);
  TToolRec tool{};
  GetHatchTool(tool, index);
  if (kind == 2) tool.FlankAngle = 10.0f;
  if (!CheckHatchTool(tool)) return false;
  // Must come before the filter: ComputeHatchLayer refuses to work on a nonzero state, and one
  // left from an earlier run would stop it.
  ClearReliefState();
  const bool invert = s.GetByte(kInvert) != 0;
  // The mirror acts on the current relief itself and needs to last just until the filter has read
  // it. The rename below then puts the backup in its place.
  if (invert) MirrorRelief(CurrentReliefName(), 3);
  ToolShapeFilter(CurrentReliefName(), kHatchReliefFile, 2, tool.TipRadius, 0, tool.BallRadius,
                  tool.ShaftRadius);
  // The mirror kept the picture as it was: put it back unchanged.
  if (invert) RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  DepthFromZeroFlag = ZWarning;
  // Comes before ComputeHatchLayer, because the quick path is appended behind this header.
  NewElementFileWithHeader(tool, index, layer);
  TReliefHeader header{};
  ReadReliefHeader(kHatchReliefFile, header);
  TElementRec extent[2];
  ReliefExtent(header, extent);
  THatchLayerParams p;
  p.Letter = HatchPatternLetter(s.GetInt16(kHatchPattern));
  p.Tolerance = GetLinePatternValue();
  p.Angle = s.GetFloat(kHatchAngle);
  // Counted on the widened relief, whose height the passes have to cover.
  p.Passes = HatchPassCount(extent[1].Z - extent[0].Z, s.GetFloat(kHatchDepthPerPass));
  p.RampAngle = 90;
  p.SpacingPercent = s.GetFloat(kHatchSpacing);
  p.Gradation = s.GetFloat(kGradation);
  p.LowerFraction = s.GetFloat(kHatchLowerFraction);
  p.UpperFraction = s.GetFloat(kHatchUpperFraction);
  p.Kind = kind;
  ComputeHatchLayer(p, tool, simulationValue);
  DeleteFileQuiet(kHatchReliefFile);
  const int32_t result = TakeReliefResult();
  ShowReliefResultMessage(result);
  // Both tests are needed: a run can end without an error and still leave nothing but the header
  // in the layer.
  return result == 0 && RecordCountQuiet(layer) > kHeaderRecordCount;
}

// Checks the relief, runs the menu, then computes. The menu's choices reach ComputeHatchPaths
// through the stored settings; kind is the one thing passed directly.
bool HatchPicture(float& simulationValue, int16_t kind) {
  simulationValue = kLeastSimulationValue;
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return false;
  }
  RedrawDrawing(CurrentReliefName(), kReliefView);
  uint8_t exit = 0;
  HatchPictureMenu(kind, exit);
  // Leaving here keeps the contents of layer 0, since ComputeHatchPaths is what empties it.
  if (exit != 2) return false;
  const bool done = ComputeHatchPaths(simulationValue, kind);
  // A widened relief 3 mm high is reported as 20, one of 35 mm as 35.
  simulationValue = std::max(simulationValue, kLeastSimulationValue);
  return done;
}

}  // namespace zarn
