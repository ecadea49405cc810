/*
 * Takes the Sulcade engraving from its settings dialog to the finished passes in toolpath layer 0.
 * SulcadeCommand first checks that the current relief has data, then opens the dialog and starts
 * the run only after OK. The run gets no settings handed over: it reads them again from the
 * settings section, so the dialog must have written them before it returns. Inside the run the
 * data goes through files in a fixed order: flat pattern, pattern modulated by a copy of the
 * relief, gradation applied in place, then infeed passes into the layer. The relief copy is
 * deleted on the way out, also when the pattern is refused.
 */
#include "raster/engrave/sulcade.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/drawing_layers.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "raster/engrave/gradation_curve.h"
#include "raster/engrave/raster_dialogs.h"
#include "raster/engrave/sulcade_patterns.h"
#include "raster/patterns/depth_bands.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/pattern_modulation.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "ui/help_viewer.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {
namespace {

constexpr const char* kReliefCopy = "SRELAR1.TMR";
// Lower bound of the value the command reports, and the value RunSulcade leaves when it stops
// early.
constexpr float kLeastSimulationValue = 20.0f;

std::string Fixed(float v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, double(v));
  return b;
}


std::string LayerZero() {
  std::string name;
  ToolpathLayerFileName(0, name);
  return name;
}

// The picture's size and depth as the dialog shows them.
struct TPictureSize {
  float Width = 0;
  float Height = 0;
  float Depth = 0;
};

TPictureSize CurrentPictureSize() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // ReliefFrame fills two opposite corners, and the depth is the Z difference between them.
  TElementRec frame[2];
  ReliefFrame(h, frame, true);
  return {h.Columns * h.CellX, h.Rows * h.CellY, frame[1].Z - frame[0].Z};
}

// The information window at the right screen edge.
void ShowSulcadeInfo(TWindowRec& w, const TPictureSize& p, const TToolRec& tool,
                     const TSulcadeSettings& s) {
  // At the bottom right, below the menu of the dialog.
  w.X2 = ScreenLastColumn;
  w.X1 = int16_t(w.X2 - 248);
  w.Y2 = int16_t(ScreenLastRow - 2);
  // The frame is 118 high. Four text rows of 20 start at Y1 + 34, so the last one begins at 94 and
  // still fits inside.
  w.Y1 = int16_t(w.Y2 - 118);
  w.Rows = 8;
  OpenWindow(w);
  DrawWindowFrame(w, GetText(4149, -20));
  FillBarRGB(w.X1 + 4, w.Y1 + 30, w.X2 - 4, w.Y2 - 4, 0xDCDCDC);
  // The last row is the tool's cutting width at the full picture depth, scaled by the stored line
  // width percentage. The menu has no row for that percentage, so it stays as it was read.
  const std::string rows[4][2] = {
      {GetText(3486, -16) + " X [mm]:", Fixed(p.Width, 3)},
      {GetText(3486, -16) + " Y [mm]:", Fixed(p.Height, 3)},
      {GetText(2722, -39), Fixed(p.Depth, 3)},
      {GetText(3942, -19) + " [mm]:", Fixed(ToolWidthPercent(tool, s.LineWidth, p.Depth), 3)}};
  SetColor(0);
  SetTransparentText(true);
  for (int i = 0; i < 4; ++i) {
    const int32_t y = w.Y1 + 34 + i * 20;
    OutTextTahoma(w.X1 + 8, y, rows[i][0]);
    // Subtracting the text width right-aligns the values, which all end at X1 + 240 whatever their
    // number of digits.
    OutTextTahoma(w.X1 + 240 - TextWidthTahoma(rows[i][1]), y, rows[i][1]);
  }
  ResetWriteMode();
}

std::string Label(int16_t text, int16_t width, const std::string& tail) {
  return GetText(text, int16_t(-width)) + tail;
}

// The spinner works on the copy v, and value changes only when it ends with exit 2. A cancelled
// entry therefore leaves the setting as it was.
bool AskValue(const std::string& caption, float& value, float lo, float hi, float step) {
  uint8_t exit = 0;
  float v = value;
  AskRealSpinner(caption, 6, v, lo, hi, step, exit);
  if (exit == 2) value = v;
  return exit == 2;
}

}  // namespace

float GetSulcadeSettingValue() {
  // 93 bytes is just enough to reach the end of the float at 89 (89 + 4). The buffer starts
  // zeroed.
  uint8_t b[93] = {};
  ReadSection(0, b, sizeof b);
  float t = 0;
  std::memcpy(&t, b + 89, sizeof t);
  return t;
}

float ToolWidthPercent(const TToolRec& tool, float percent, float depth) {
  // ToolWidthAtDepth takes the depth from the record's PlungeDepth, so the wanted depth is put
  // into a copy and the caller's tool stays unchanged.
  TToolRec copy = tool;
  copy.PlungeDepth = depth;
  return ToolWidthAtDepth(copy) * percent / 100.0f;
}

bool CheckSulcadeTool(const TToolRec& tool) {
  if (!CheckToolValues(tool, kNeedRadius | kNeedFeedXY | kNeedPlungeFeed | kNeedStation))
    return false;
  // The negated comparison also refuses an angle that is not a number, which a plain "less than 5"
  // would let through.
  if (!(tool.FlankAngle >= 5.0f)) {
    ShowWarning(GetText(int16_t(kTextSulcadeTool), -39));
    return false;
  }
  return true;
}

int32_t SulcadePassCount(float depth, float infeedStep) {
  if (RefuseTinyStep(infeedStep)) return 0;
  // Depth 2.5 with step 1 gives 2 + 1 = 3 passes, and depth 2 gives 3 as well. The clamp works on
  // the double, so a huge quotient is cut to 99 before the conversion to an integer.
  const double n = std::trunc(double(depth) / infeedStep) + 1;
  return int32_t(std::clamp(n, 1.0, 99.0));
}

bool RunSulcade(float& depth) {
  // Set first, so that each early return below leaves a usable value.
  depth = kLeastSimulationValue;
  TSulcadeSettings s = ReadSulcadeSettings();
  // Other raster methods share this field and may have stored a built-in tool such as 1001, which
  // is outside the tool table. The run then falls back to tool 0.
  if (s.ToolIndex < 0 || s.ToolIndex > 199) s.ToolIndex = 0;
  TToolRec tool{};
  GetToolRec(tool, s.ToolIndex);
  const float tolerance = GetSulcadeSettingValue();
  // No stale path of an earlier method may be shown or exported.
  const std::string layer = LayerZero();
  CreateEmptyFileQuiet(layer);
  if (!CheckSulcadeTool(tool)) return false;
  // The depth of 1 is a dummy: the count is 0 only for a refused infeed step, and that is what is
  // tested here, before any copy is made.
  if (SulcadePassCount(1, s.InfeedStep) == 0) return false;
  // The paths are made from a copy of the relief; a copy that failed (shown
  // as a write error) makes none.
  if (CopyFileBlocks(CurrentReliefName(), kReliefCopy)) {
    // Removes whatever a broken copy has left behind.
    DeleteFileQuiet(kReliefCopy);
    return false;
  }
  DepthFromZeroFlag = ZWarning;
  NewElementFileWithHeader(tool, s.ToolIndex, layer);
  TReliefHeader header{};
  ReadReliefHeader(kReliefCopy, header);
  TElementRec extent[2];
  ReliefExtent(header, extent);
  // Taken now because extent is handed to ReliefExtentToDepthRange further down, while the pass
  // count and the returned depth need the plain Z difference.
  const float pictureDepth = extent[1].Z - extent[0].Z;
  // Mode 0 writes the pattern to the file instead of drawing it. The size is cells times cell
  // size, so the pattern covers the whole relief.
  if (!BuildLinePattern(0, s, kFlatPatternFile, header.Columns * header.CellX,
                        header.Rows * header.CellY)) {
    DeleteFileQuiet(kReliefCopy);
    return false;
  }
  float greatest = 0;
  // Must come before the gradation, which needs the modulated file and the value of greatest set
  // by this call.
  ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, kReliefCopy, tolerance,
                          greatest, header.CellX, 0, header);
  ApplyGradationToFile(kModulatedPatternFile, s.Gradation, greatest);
  ReliefExtentToDepthRange(extent);
  WriteReliefInfeedPasses(kModulatedPatternFile, layer, extent, tolerance, 1, 90,
                          SulcadePassCount(pictureDepth, s.InfeedStep));
  // Only after the modulation, which still reads the copy.
  DeleteFileQuiet(kReliefCopy);
  ShowReliefResultMessage(TakeReliefResult());
  depth = pictureDepth;
  return true;
}

// Each round of the loop redraws the preview and the information window from the working copy s,
// runs the menu and applies one choice. Nothing is stored until OK, so Esc drops all edits.
void SulcadeDialog(uint8_t& exit) {
  HideCursor();
  CursorMode = 4;
  exit = 0;
  TSulcadeSettings s = ReadSulcadeSettings();
  if (s.ToolIndex < 0 || s.ToolIndex > 199) s.ToolIndex = 0;
  TToolRec tool{};
  GetToolRec(tool, s.ToolIndex);
  const TPictureSize picture = CurrentPictureSize();
  const TScreenAreaRec area = DrawingArea();
  for (;;) {
    // The result is ignored on purpose of the loop: after a refused value the dialog stays open
    // and the value can be changed.
    BuildLinePattern(1, s, "", picture.Width, picture.Height);
    TWindowRec info;
    ShowSulcadeInfo(info, picture, tool, s);
    const bool line = IsLinePattern(s.Pattern);
    // Colour 19 marks rows the current pattern does not use. Cases 5 to 8 below test the same flag
    // and ignore a click on such a row.
    const uint8_t lineColour = line ? 1 : 19, circleColour = line ? 19 : 1;
    TMenuRec menu;
    InitMenu(menu);
    menu.Title = GetText(4149, -20);
    menu.X = int16_t(area.Right);
    menu.Y = int16_t(area.Top + 80);
    menu.Selected = 1;
    char tool3[8];
    std::snprintf(tool3, sizeof tool3, "%3d", int(s.ToolIndex));
    const std::pair<std::string, const char*> rows[15] = {
        {Label(501, 10, ":  ") + tool3, "Werkzeug"},
        {Label(4150, 20, ":  ") + SulcadePatternName(s.Pattern), line ? "_LCWELLEN" : "_LCKREISE"},
        {Label(2904, 29, " [-90\xF8..+90\xF8]:  ") + Fixed(s.Angle, 2), "DreheWagger"},
        {Label(3945, 19, " [mm]:  ") + Fixed(s.Spacing, 3), "_FORMABSTX"},
        {Label(4151, 20, " [mm]:  ") + Fixed(s.Wavelength, 3), "_LCWELLENLAENGE"},
        {Label(4152, 20, " [%]:  ") + Fixed(s.Amplitude, 3), "_LCAMPLITUDE"},
        {Label(4153, 20, " [%]:  ") + Fixed(s.XOffset, 3), "_LCXOFFSET"},
        {Label(4154, 20, " [mm]:  ") + Fixed(s.CornerDistance, 3), "_LCECKABST"},
        {Label(4155, 20, ":  ") + FlagToYesNoText(s.Alternate), "AbrRecht"},
        {Label(4156, 20, ":  ") + FlagToYesNoText(s.Cross), "_KREUZSCHRAFFUR"},
        {Label(3223, 29, ":  ") + Fixed(s.InfeedStep, 3), "RelLLevel"},
        {Label(1041, 16, " [-0,5..+0,5]:  ") + Fixed(s.Gradation, 2), "RelDZGraf"},
        {Label(3929, 16, ":  ") + FlagToYesNoText(s.Invert), "_GRAFINVERS"},
        {Label(1154, 29, ""), "HILFE_W"},
        {Label(2040, 20, ""), "OK"}};
    const uint8_t colours[15] = {1, 1, uint8_t(line ? 1 : 19), 1, lineColour, lineColour,
                                 lineColour, circleColour, 1, 1, 1, 1, 1, 2, 33};
    // Menu entries count from 1, so table row 0 goes to item 1. The case numbers below follow the
    // menu count, and a new row shifts them.
    for (int i = 0; i < 15; ++i) {
      menu.Items[size_t(i + 1)] = rows[i].first;
      menu.Icons[size_t(i + 1)] = rows[i].second;
      menu.Colours[size_t(i + 1)] = colours[i];
    }
    RunMenuEx(menu, 21, 0, 2, 0);
    // Closed before the choice is handled, because the next round opens it again with fresh
    // values.
    CloseWindow(info);
    const int16_t row = menu.Selected;
    if (row <= 0) {
      exit = 3;
      return;
    }
    switch (row) {
      case 1: {
        // The table edits a local index, so a result outside 0 to 199 leaves the chosen tool and
        // its record alone.
        int16_t index = s.ToolIndex;
        EditToolTable(index, 199, 0);
        if (index >= 0 && index <= 199) {
          s.ToolIndex = index;
          GetToolRec(tool, index);
          // This only warns. The tool stays selected, and RunSulcade repeats the check and stops
          // there if it still fails.
          CheckSulcadeTool(tool);
        }
        break;
      }
      case 2: {
        const int16_t code = SulcadePatternMenu(int16_t(area.Right), int16_t(area.Top + 128));
        // The menu returns 0 when nothing was picked, and the old pattern is kept.
        if (code != 0) s.Pattern = code;
        break;
      }
      case 3: AskValue(GetText(2904, -29), s.Angle, -90, 90, 5); break;
      case 4: AskValue(GetText(3945, -19), s.Spacing, 0.1f, 1000, 0.2f); break;
      case 5:
        if (line) AskValue(GetText(4151, -20), s.Wavelength, 0.1f, 1000, 0.2f);
        break;
      case 6:
        if (line) AskValue(GetText(4152, -20), s.Amplitude, 0, 1000, 10);
        break;
      case 7:
        if (line) AskValue(GetText(4153, -20), s.XOffset, 0, 100, 5);
        break;
      case 8:
        if (!line) AskValue(GetText(4154, -20), s.CornerDistance, -9999, 9999, 1);
        break;
      case 9: s.Alternate = s.Alternate != 0 ? 0 : 1; break;
      case 10: s.Cross = s.Cross != 0 ? 0 : 1; break;
      case 11: AskValue(GetText(3947, -19), s.InfeedStep, 0.1f, 10, 0.2f); break;
      case 12: AskValue(GetText(1041, -16) + " [+/-0,5]", s.Gradation, -0.5f, 0.5f, 0.05f); break;
      case 13: s.Invert = s.Invert != 0 ? 0 : 1; break;
      case 14: ShowHelpEntry(1798); break;
      case 15:
        // The invert flag is stored cleared: an inverted Sulcade is not
        // defined, so the run never sees it set.
        s.Invert = 0;
        WriteSulcadeSettings(s);
        exit = 2;
        return;
      default: break;
    }
  }
}

bool SulcadeCommand(float& value) {
  value = kLeastSimulationValue;
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(42);
    return false;
  }
  uint8_t exit = 0;
  SulcadeDialog(exit);
  // After Esc the value stays at the 20 set above.
  if (exit != 2) return false;
  const bool done = RunSulcade(value);
  // A picture 3.5 mm deep reports 20, one 25 mm deep reports 25.
  value = std::max(value, kLeastSimulationValue);
  return done;
}

}  // namespace zarn
