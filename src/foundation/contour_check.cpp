/*
 * Runs the contour checks as sequences of questions, an undo snapshot and engine calls on one
 * element file. CheckPaths picks the layer file, or the selection file when the layer has sign
 * texts, while JoinContours takes the file that WorkFileForCommand names. The engines sit behind
 * hooks that may be empty, so each call tests its hook first. SaveUndo comes after the mode and
 * tolerance dialogs and before the engine calls, so cancelling there takes no snapshot.
 */
#include "foundation/contour_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/filled_display.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "shell/command_note.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kGeneralSection = 0;
constexpr uint16_t kGeneralSectionSize = 153;
constexpr uint8_t kMachiningDataFlags = 7;  // tool records, 3D points, move markers
constexpr int16_t kMarkColour = 12;
constexpr uint8_t kExitCancel = 3;

// The point-reduction values of the path check: grid, gap and area limit
// are the resolution of the plotters the contours were traced for.
constexpr int16_t kMinimumPoints = 2;
constexpr float kGrid = 0.001f;
// An area, hence the square of a length: 0.000508 times 0.000508 is about 2.58e-7.
constexpr float kAreaLimit = 0.000508f * 0.000508f;
constexpr float kGap = 0.001f;
constexpr float kTolerance = 0.0005334f;

// The selection file, whatever folder the name carries.
bool IsSelectionFile(const std::string& name) {
  // Either kind of slash ends the folder part; a name without one is compared whole.
  const size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string want = kSelectionFileName;
  // Both names are raised to upper case, so case does not matter. The cast keeps characters above
  // 127 from reaching toupper as negative values.
  auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  return upper(base) == upper(want);
}

// A missing file counts as 0 records, so callers need no test of their own.
int32_t RecordsIn(const std::string& name) {
  return FileExists(name) ? CountElementRecords(name) : 0;
}

// The line break goes in only once some text is present, so empty texts at the front leave no
// blank lines.
std::string JoinTexts(std::initializer_list<int16_t> numbers) {
  std::string text;
  for (int16_t n : numbers) {
    if (!text.empty()) text += "\r\n";
    text += GetText(n, -39);
  }
  return text;
}

}  // namespace

void ContourCheckMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = CursorX;
  menu.Y = int16_t(CursorY - 32);
  menu.Title = GetText(1642, -20);
  menu.Items[1] = GetText(2031, -29);
  menu.Icons[1] = "BAHNCHEC";
  menu.Items[2] = GetText(1093, -29);
  menu.Icons[2] = "BAHNCHEC";
  menu.Items[3] = GetText(1643, -20);
  menu.Icons[3] = "MarkSchnittp";
  menu.Items[4] = GetText(1644, -20);
  menu.Icons[4] = "MarkSpClr";
  // Selected carries the preset item in and the choice out; a value outside 1 to 4 runs nothing.
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      CheckPaths();
      break;
    case 2:
      AreaReport();
      break;
    case 3: {
      std::string work;
      WorkFileForCommand(work);
      if (!work.empty()) if (CheckContourCrossingsHook) CheckContourCrossingsHook(work, 0, 1, 0);
      break;
    }
    case 4:
      ClearCrossingMarks();
      break;
    default:
      break;
  }
}

bool AskCheckPathsMode(bool& reverse) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = CursorX;
  menu.Y = int16_t(CursorY - 32);
  menu.Title = GetText(1060, -16);
  menu.Items[1] = GetText(1549, -8);
  menu.Items[2] = GetText(1550, -8);
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected != 1 && menu.Selected != 2) return false;
  // Written only after a valid choice, so a closed menu leaves the caller's value alone.
  reverse = menu.Selected == 2;
  return true;
}

void CheckPaths() {
  std::string layerFile;
  CurrentLayerFileName(layerFile);
  ReturnSelectionTo(layerFile);
  if (!AskRemoveMachiningData(layerFile, CurrentLayerColour(), kMachiningDataFlags)) return;

  // This count picks the target below; without the hook it is 0 and the layer file is used.
  const int16_t lines = CountTextLinesHook ? CountTextLinesHook(CurrentLayer) : 0;
  if (RecordsIn(layerFile) == 0 && RecordsIn(SelectionFilePath()) == 0 && lines == 0) {
    ShowError(42);
    return;
  }
  // Sign texts are checked as contours in the selection file, so the
  // layer's own contours stay as they are.
  std::string target = layerFile;
  if (lines > 0) {
    target = SelectionFilePath();
    ShowWarning(JoinTexts({1645, 1646, 1647}));
  }
  bool reverse = false;
  if (!AskCheckPathsMode(reverse)) return;
  SaveUndo(kUndoCurrentLayer | kUndoTextLines);
  ClearDrawingArea();
  // The texts are rendered before the records are counted, so the test below judges the rendered
  // result.
  if (lines > 0 && RenderSignToFileHook) RenderSignToFileHook(target, CurrentLayer);
  if (RecordsIn(target) == 0) {
    ShowError(42);
    return;
  }
  ClearStatusLine();
  // The first pass runs before chaining with close flag 0 and minimum size 0.001; the second runs
  // after it with close flag 1 and 0.01.
  if (OptimizeVectorFileHook)
    OptimizeVectorFileHook(target, kMinimumPoints, 0, kGrid, 0.001f, kAreaLimit, kGap, kTolerance,
                           kMarkColour);
  if (ChainContoursHook) ChainContoursHook(target, 0, 1, 0.0f);
  // Reversing before the second pass means that pass and the crossing test see the final
  // direction.
  if (reverse) ReverseContours(target, kMarkColour);
  if (OptimizeVectorFileHook)
    OptimizeVectorFileHook(target, kMinimumPoints, 1, kGrid, 0.01f, kAreaLimit, kGap, kTolerance,
                           CurrentLayerColour());
  if (CheckContourCrossingsHook) CheckContourCrossingsHook(target, 0, 1, 0);
  ResetStatusLine();
  // With sign texts the engines worked on the selection file, so the layer's count is left alone.
  if (lines == 0) UpdateCurrentLayerCount();
}

bool AskChainTolerance(float& tolerance) {
  std::vector<uint8_t> section(kGeneralSectionSize, 0);
  ReadSection(kGeneralSection, section.data(), kGeneralSectionSize);
  float value = 0.0f;
  std::memcpy(&value, section.data(), sizeof value);
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(199, -39);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = 0.0f;
  f.Max = 100.0f;
  f.Value = value;
  RunFieldDialogPlain(GetText(285, -39), fields, 1);
  // The exit code comes back in Decimals of the array's last record, not in the field that was
  // edited.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  value = fields[0].Value;
  // Only the first four bytes change; the other 149 of the 153 are written back as they were read.
  std::memcpy(section.data(), &value, sizeof value);
  WriteSection(kGeneralSection, section.data(), kGeneralSectionSize);
  tolerance = value;
  return true;
}

void JoinContours() {
  std::string work;
  WorkFileForCommand(work);
  if (work.empty()) return;
  // Decides three things: whether the deselect check runs, which undo snapshot is taken and
  // whether the layer count is refreshed.
  const bool selection = IsSelectionFile(work);
  if (!selection && !DeselectAndCheck(kMachiningDataFlags)) return;
  float tolerance = 0.0f;
  if (!AskChainTolerance(tolerance)) return;
  SaveUndo(selection ? kUndoSelection : kUndoCurrentLayer);
  if (ChainContoursHook) ChainContoursHook(work, 0, 1, tolerance);
  if (!selection) UpdateCurrentLayerCount();
}

void ClearCrossingMarks() {
  // A mark count of 0 in the first word, every other byte zero too.
  const std::vector<uint8_t> zeros(kCrossingMarkSectionSize, 0);
  WriteSection(kCrossingMarkSection, zeros.data(), kCrossingMarkSectionSize);
  RedrawDrawing("", ViewType);
}

}  // namespace zarn
