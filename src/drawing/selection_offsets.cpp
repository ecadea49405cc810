#include "drawing/selection_offsets.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "drawing/z_course.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/parallel_contour.h"
#include "geometry/vector_services.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/offset_commands.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr const char* kOffsetResult = "VekAR2.TMP";
constexpr uint16_t kTextShortWrite = 8;
constexpr const char* kOffsetSource = "VekAR3.TMP";
constexpr float kLeastDistance = 0.001f;
constexpr float kLeastMenuDistance = 0.0005f;
constexpr float kMergeStep = 0.0001f;
constexpr int16_t kTextDistanceSpinner = 1446;
constexpr int16_t kTextOpenContours = 1395;
constexpr int16_t kTextDistanceTooSmall = 2788;
// "Keep this parallel?" asked after each proposal of ParallelLines.
constexpr int16_t kTextKeepParallel = 4983;

std::string CurrentLayerPath() {
  std::string layer;
  CurrentLayerFileName(layer);
  return layer;
}

// The source as the whole target; false when it did not arrive whole (text
// 8 shown).
[[nodiscard]] bool CopyOver(const std::string& source, const std::string& target) {
  return CopyComplete(source, target, kCopyOverwrite, 0);
}

// OffsetElementFile, false when its result could not be written whole (it
// has shown text 8 then).
[[nodiscard]] bool OffsetWhole(uint8_t flags, float distance) {
  const int32_t pending = PendingErrorCode;
  PendingErrorCode = 0;
  OffsetElementFile(kOffsetSource, kOffsetResult, flags, distance);
  const bool whole = PendingErrorCode == 0;
  PendingErrorCode = pending;  // the failure has been shown
  return whole;
}

// The distance of ParallelLines and OffsetInSteps, starting at the current
// tool's width; below 0.001 (a cancelled spinner) nothing is to be done.
bool AskStepDistance(float& distance) {
  distance = CurrentToolWidthAtDepth();
  AskOffsetDistance(distance);
  return distance >= kLeastDistance;
}

void Finish(bool done, bool refreshCount) {
  if (done) {
    DropSelection();
    if (refreshCount) UpdateCurrentLayerCount();
    RequestRedraw(kViewDrawing);
  }
  PendingErrorCode = 0;
}

// The options of the correction and offset menus in settings section 32.
struct MenuOptions {
  float Distance = 1;
  TOffsetMenuRec Flags{1, 1, 0};
  uint8_t Right = 1;
};

MenuOptions ReadMenuOptions() {
  uint8_t section[kOffsetMenuSectionSize] = {};
  ReadSection(kOffsetMenuSection, section, sizeof section);
  MenuOptions o;
  std::memcpy(&o.Distance, section + kOffsetMenuDistanceByte, 4);
  std::memcpy(&o.Flags, section + kOffsetMenuFlagsByte, sizeof o.Flags);
  o.Right = section[kOffsetMenuRightByte];
  if (!std::isfinite(o.Distance)) o.Distance = 0;
  return o;
}

void WriteMenuOptions(const MenuOptions& o) {
  uint8_t section[kOffsetMenuSectionSize] = {};
  ReadSection(kOffsetMenuSection, section, sizeof section);
  std::memcpy(section + kOffsetMenuDistanceByte, &o.Distance, 4);
  std::memcpy(section + kOffsetMenuFlagsByte, &o.Flags, sizeof o.Flags);
  section[kOffsetMenuRightByte] = o.Right;
  WriteSection(kOffsetMenuSection, section, sizeof section);
}

// A menu at the pointer of (text, icon) items; the item picked, 0 cancelled.
int RunItems(int16_t title, const std::vector<std::pair<std::string, const char*>>& items) {
  TMenuRec menu;
  InitMenuAtPointer(menu, title);
  for (size_t i = 0; i < items.size() && i < size_t(kMenuItemCount); ++i) {
    menu.Items[i + 1] = items[i].first;
    menu.Icons[i + 1] = items[i].second;
  }
  RunMenu(menu);
  return menu.Selected;
}

std::pair<std::string, const char*> DistanceItem(float distance) {
  std::string text;
  RealToText(9, 3, text, distance);
  return {text + " mm", "AKTNAVIG"};
}

std::pair<std::string, const char*> Toggle(bool on, int16_t onText, const char* onIcon,
                                           int16_t offText, const char* offIcon) {
  return on ? std::make_pair(GetText(onText, -40), onIcon)
            : std::make_pair(GetText(offText, -40), offIcon);
}

void AskMenuDistance(float& distance) {
  float d = std::fabs(distance);
  uint8_t exit = 0;
  AskRealSpinner(GetText(kTextDistanceSpinner, -39), 6, d, 0.0f, 1000.0f, 0.1f, exit);
  if (exit == 2) distance = d;
}

}  // namespace

void ParallelLines() {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  float distance = 0;
  if (!AskStepDistance(distance)) return;
  ParallelLinesAt(distance);
}

void ParallelLinesAt(float distance) {
  // The selection itself only goes back to its layer; a parallel that cannot
  // be written whole (text 8 shown) ends the command.
  bool go = CopyOver(kSelectionFileName, kOffsetSource);
  while (go) {
    SnapVectorFileToGrid(kOffsetSource, 0, kMergeStep);
    if (!OffsetWhole(kParallelDraw | kParallelCleanUp, -distance)) break;
    if (!AskYesNo(GetText(kTextKeepParallel, -39))) {
      HideCursor();
      DrawElementFile(kOffsetResult, platform::kRop2CopyPen, BackgroundColour, 0);
      break;
    }
    HideCursor();
    go = CopyComplete(kOffsetResult, CurrentLayerPath(), kCopyDraw, CurrentLayerColour()) &&
         CopyOver(kOffsetResult, kOffsetSource);
  }
  // One that cannot go back whole stays selected (text 8 shown).
  if (!Deselect()) RequestRedraw(kViewDrawing);
}

int OffsetSelectionInSteps(float distance) {
  // The sum is counted in whole steps, so that a distance that is a
  // multiple of the step is not overshot by the rounding of a float sum.
  // A step that cannot be written whole (text 8 shown) leaves the layer
  // without a result; the selection goes back either way.
  int steps = 0;
  bool whole = CopyOver(kSelectionFileName, kOffsetSource);
  while (whole) {
    SnapVectorFileToGrid(kOffsetSource, 0, kMergeStep);
    whole = OffsetWhole(kParallelDraw, -kOffsetStep);
    ++steps;
    whole = whole && CopyOver(kOffsetResult, kOffsetSource);
    if (double(steps) * kOffsetStep >= double(distance) - 1e-6) break;
  }
  // The result is new content: a failed append is taken back and shown.
  if (whole) (void)CopyComplete(kOffsetResult, CurrentLayerPath(), 0, 0);
  // One that cannot go back whole stays selected (text 8 shown).
  if (!Deselect()) RequestRedraw(kViewDrawing);
  return steps;
}

void OffsetInSteps() {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  float distance = 0;
  if (!AskStepDistance(distance)) return;
  OffsetSelectionInSteps(distance);
}

void ToolCorrection(uint8_t mode) {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  Finish(ToolCorrectionCommand(mode), true);
}

void ContourOffsetCommand() {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  Finish(OffsetPathCommand(1), false);
}

void ToolCorrectionMenu() {
  if (!FileContoursClosed(kSelectionFileName)) {
    ShowWarning(GetText(kTextOpenContours, -39));
    return;
  }
  MenuOptions o = ReadMenuOptions();
  for (;;) {
    const int choice = RunItems(
        1724, {DistanceItem(o.Distance),
               Toggle(o.Flags.Outside != 0, 1725, "FrKorr2D", 1726, "FrKorrInnen"),
               Toggle(o.Flags.RoundCorners != 0, 1727, "FrKorrRund", 1728, "FrKorrScharf"),
               Toggle(o.Flags.KeepSource != 0, 1729, "FrKOrgErh", 1730, "FrKOrgClr"),
               {GetText(1731, -40), "OK"}});
    if (choice <= 0) return;
    if (choice == 1) AskMenuDistance(o.Distance);
    else if (choice == 2) o.Flags.Outside ^= 1;
    else if (choice == 3) o.Flags.RoundCorners ^= 1;
    else if (choice == 4) o.Flags.KeepSource ^= 1;
    if (choice != 5) continue;
    if (o.Distance < kLeastMenuDistance) {
      ShowWarning(GetText(kTextDistanceTooSmall, -39));
      continue;
    }
    SaveUndo(kUndoCurrentLayer | kUndoSelection);
    Finish(CorrectOutlineCommand(o.Flags.Outside, o.Flags.RoundCorners, o.Flags.KeepSource,
                                 o.Distance),
           true);
    WriteMenuOptions(o);
    return;
  }
}

void OffsetSelectionToSide(float distance, bool right, bool keepSource) {
  // The source stays selected until its parallel stands whole in the layer;
  // every failure has shown text 8.
  if (!CopyOver(kSelectionFileName, kOffsetSource)) return;
  SnapVectorFileToGrid(kOffsetSource, 0, kMergeStep);
  if (!OffsetWhole(kParallelDraw | kParallelCleanUp, right ? -distance : distance)) return;
  HideCursor();
  const std::string layer = CurrentLayerPath();
  const auto appendResult = [&] {
    return CopyComplete(kOffsetResult, layer, kCopyDraw, CurrentLayerColour());
  };
  if (keepSource) {
    if (!appendResult()) {
      UpdateCurrentLayerCount();
      return;
    }
    // One that cannot go back whole stays selected (text 8 shown).
    if (!Deselect()) return;
  } else {
    // The parallel takes the source's place in one recorded step, so that an
    // end at any instant leaves the source or its parallel, never both.
    TBytesStamp stamp;
    if (!StampLeadingBytes(kOffsetResult, -1, stamp)) {
      ShowError(kTextShortWrite);
      return;
    }
    DrawElementFile(kSelectionFileName, platform::kRop2CopyPen, BackgroundColour, 0);
    if (!ReplaceSelectionBy(layer, stamp, appendResult)) {
      // The source stays selected: shown again.
      RequestRedraw(kViewDrawing);
      UpdateCurrentLayerCount();
      return;
    }
  }
  UpdateCurrentLayerCount();
}

void OffsetSideMenu() {
  if (FileContoursClosed(kSelectionFileName) &&
      !AskYesNo(GetText(2789, -39) + "\r\n" + GetText(2790, -39) + "\r\n" + GetText(4954, -39))) {
    return;
  }
  MenuOptions o = ReadMenuOptions();
  for (;;) {
    const int choice = RunItems(
        2791, {DistanceItem(o.Distance),
               Toggle(o.Right != 0, 655, "_VERSERTZRECHTS", 653, "_VERSETZLINKS"),
               Toggle(o.Flags.KeepSource != 0, 1729, "FrKOrgErh", 1730, "FrKOrgClr"),
               {GetText(1731, -40), "OK"}});
    if (choice <= 0) return;
    if (choice == 1) AskMenuDistance(o.Distance);
    else if (choice == 2) o.Right ^= 1;
    else if (choice == 3) o.Flags.KeepSource ^= 1;
    if (choice != 4) continue;
    if (o.Distance < kLeastMenuDistance) {
      ShowWarning(GetText(kTextDistanceTooSmall, -39));
      continue;
    }
    SaveUndo(kUndoCurrentLayer | kUndoSelection);
    OffsetSelectionToSide(o.Distance, o.Right != 0, o.Flags.KeepSource != 0);
    RequestRedraw(kViewDrawing);
    PendingErrorCode = 0;
    WriteMenuOptions(o);
    return;
  }
}

void Gradient3DMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 699);
  const int16_t items[3] = {2280, 2313, 2133};
  for (int i = 0; i < 3; ++i) {
    menu.Items[size_t(i + 1)] = GetText(items[i], -40);
    menu.Icons[size_t(i + 1)] = "LiearVerl3D";
  }
  TMenuInfoLines info;
  for (int i = 0; i < 3; ++i) info[size_t(i)] = GetText(int16_t(2281 + i), -39);
  menu.InfoLines = &info;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
    case 2:
      ConvertPenUpMarks(kSelectionFileName, 0);
      CentreLine3DCommand(menu.Selected == 1 ? 0.6283185f : 3.1415927f);
      break;
    case 3:
      SaveUndo(kUndoSelection);
      EditZCourse(kSelectionFileName);
      break;
    default:
      break;
  }
  QueueSelectLayer();
}

}  // namespace zarn
