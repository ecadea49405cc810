/*
 * Asks for the hatch values, has the engine cut the selected contours into parallel lines and
 * stores the result as one milling block in the target layer. HatchCommand renders sign texts into
 * the selection, lets HatchDialog fill the settings, copies the selection to a work file and has
 * the engine write its lines to a second one. Those lines are appended between BeginMillingBlock
 * and EndMillingBlock. Undo is saved and the target layer written only after the engine reports
 * kHatchDone.
 */
#include "toolpaths/hatch_command.h"

#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "signs/sign_render.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/milling_fields.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The numbers start at 1 because F() subtracts 1 to index the array. kHatchFieldCount repeats the
// last number, so a field added at the end must take over that role.
enum HatchField : int {
  kTool = 1, kLayer, kLinked, kInside, kStep, kOffset, kAngle, kIslands, kBothWays, kContours,
  kSaveTool, kHatchFieldCount = kSaveTool
};

// The common way out once the sign texts are rendered: drops both work files and clears the
// pending error, whether the hatching was written, refused or cancelled.
void Finish() {
  EraseFileIfPresent(kElementHatchPoints);
  EraseFileIfPresent(kElementHatchLines);
  ClearStatusLine();
  PendingErrorCode = 0;
  RequestRedraw(2);
}

}  // namespace

bool HatchDialog(TContourMillParamRec& milling, THatchSettingsRec& hatch, TToolRec& tool) {
  ReadSection(kContourMillSection, &milling, sizeof milling);
  ReadSection(kHatchSection, &hatch, sizeof hatch);
  THatchParamRec& h = hatch.Hatch;

  TFieldDescArray fields;
  auto F = [&fields](int i) -> TFieldDescRec& { return fields[size_t(i - 1)]; };
  ToolNumberField(F(kTool), 2155, milling.Tool);
  TargetLayerField(F(kLayer), std::clamp<int16_t>(int16_t(milling.TargetLayer), 0, HighestLayer));
  YesNoField(F(kLinked), 1929, h.Linked == 1);
  SetPicture(F(kLinked), kPicLinked, 162, 144);
  YesNoField(F(kInside), 2090, h.BoxFromContours == 1);
  SetPicture(F(kInside), kPicInsideOutside, 200, 94);
  NumberField(F(kStep), 139, h.Step, 0.01f, 99.999f, 3);
  SetPicture(F(kStep), kPicLineSpacing, 185, 144);
  NumberField(F(kOffset), 140, h.Offset, 0.001f, 9.999f, 3);
  SetPicture(F(kOffset), kPicEndDistance, 200, 134);
  NumberField(F(kAngle), 141, h.Angle, -180.0f, 360.0f, 3);
  SetPicture(F(kAngle), kPicHatchAngle, 200, 142);
  YesNoField(F(kIslands), 142, h.GroupFlag == 1);
  SetPicture(F(kIslands), kPicIslands, 200, 103);
  // The question is the reverse of the stored flag: yes means OneDirection 0. The read-back after
  // the dialog turns it round again, so both places must change together.
  YesNoField(F(kBothWays), 2222, h.OneDirection != 1);
  SetPicture(F(kBothWays), kPicBothWays, 200, 98);
  YesNoField(F(kContours), 2091, hatch.ContoursFlag == 'J');
  SetPicture(F(kContours), kPicSourceContours, 158, 142);
  YesNoField(F(kSaveTool), 2314, milling.SaveWithTool == 'J');
  SetPicture(F(kSaveTool), kPicSaveWithTool, 200, 107);

  uint8_t exit = 0;
  RunFieldDialog(MillingTitle(138), fields, kHatchFieldCount, 5, exit);
  if (exit == kExitCancel) return false;

  milling.Tool = int16_t(std::lround(F(kTool).Value));
  milling.TargetLayer = int16_t(std::lround(F(kLayer).Value));
  h.Linked = F(kLinked).Value == 1.0f ? 1 : 0;
  h.BoxFromContours = F(kInside).Value == 1.0f ? 1 : 0;
  h.Step = F(kStep).Value;
  h.Offset = F(kOffset).Value;
  h.Angle = F(kAngle).Value;
  h.GroupFlag = F(kIslands).Value == 1.0f ? 1 : 0;
  h.OneDirection = F(kBothWays).Value == 1.0f ? 0 : 1;
  hatch.ContoursFlag = YesNoChar(F(kContours));
  milling.SaveWithTool = YesNoChar(F(kSaveTool));
  WriteSection(kContourMillSection, &milling, sizeof milling);
  WriteSection(kHatchSection, &hatch, sizeof hatch);

  GetToolRec(tool, std::clamp<int16_t>(int16_t(milling.Tool), 0, 199));
  // The section was written before this point, so the user's tool number stays in the settings.
  // Only the caller's copy becomes -1, and in this case the tool values are not checked.
  if (milling.SaveWithTool != 'J') {
    milling.Tool = -1;
    return true;
  }
  return milling.Tool >= 0 && CheckToolValues(tool, 31);
}

void HatchCommand() {
  PendingErrorCode = 0;
  RenderSignToSelection();
  // Finish is not needed here because neither work file has been written yet.
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }
  if (!AskRemoveMachiningData(kSelectionFile, 12, 7)) {
    Finish();
    return;
  }
  TContourMillParamRec milling{};
  THatchSettingsRec hatch{};
  TToolRec tool{};
  if (!HatchDialog(milling, hatch, tool)) {
    Finish();
    return;
  }
  THatchParamRec& h = hatch.Hatch;
  // Hatching outside the contours takes the work area as its frame. Island grouping is switched
  // off for it, and that change is stored with the section below.
  if (h.BoxFromContours == 0) {
    h.MinX = WorkArea.Min.X;
    h.MaxX = WorkArea.Max.X;
    h.MaxY = WorkArea.Max.Y;
    h.MinY = WorkArea.Min.Y;
    h.GroupFlag = 0;
  }
  // An end distance above half the step needs the user's word: with step 2 and offset 1.5, yes
  // lowers the offset to 1.0 and no keeps 1.5.
  if (h.Offset > h.Step / 2.0f) {
    bool yes = false;
    AskYesNoTwoLines(GetTextRaw(84), GetTextRaw(85), yes);
    if (yes) h.Offset = h.Step / 2.0f;
  }
  WriteSection(kHatchSection, &hatch, sizeof hatch);
  // The engine wants radians while the section stays in degrees, so the conversion is made in a
  // copy after the section is written: 90 becomes about 1.571. The engine also alters the box in
  // the record it gets, which must not reach the settings.
  THatchParamRec work = h;
  work.Angle = float(double(h.Angle) * std::numbers::pi / 180.0);

  // No hatching of a part of the selection (a short copy shows text 8).
  if (!CopyComplete(kSelectionFile, kElementHatchPoints, kCopyOverwrite | kCopyDropHeaders, 0)) {
    Finish();
    return;
  }
  const int16_t target = std::clamp<int16_t>(int16_t(milling.TargetLayer), 0, HighestLayer);
  const int16_t colour = LayerColour(target);
  uint8_t code = 0;
  if (work.GroupFlag == 1) {
    HatchByIsland(kElementHatchPoints, kElementHatchLines, colour, work,
                  hatch.ContoursFlag == 'J' ? kIslandAppendContours : 0, code);
  } else {
    HatchContours(kElementHatchPoints, kElementHatchLines, colour, work, code);
  }

  if (code == kHatchDone) {
    SaveUndo(6);
    const int16_t layer = CurrentLayer;
    // Made current for the writing and drawing below; the user's layer is put back before the
    // selection is released.
    CurrentLayer = target;
    std::string layerFile;
    LayerFileName(target, layerFile);
    TMillingBlock block;
    TBlockLayersHold held;
    BeginMillingBlock(held, target, tool, kKindHatching, milling.SaveWithTool == 'J' && milling.Tool >= 0,
                      block);
    // The lines must go in between the begin and end calls, since EndMillingBlock completes the
    // block with the box gathered from them here.
    PointFileToElementFile(kElementHatchLines, layerFile, true);
    TBox3DRec lines{};
    GetAnyFileBox3D(kElementHatchLines, lines);
    TBoxRec box;
    InitBox(box);
    box.Min.X = lines.Min.X;
    box.Min.Y = lines.Min.Y;
    box.Max.X = lines.Max.X;
    box.Max.Y = lines.Max.Y;
    // With island grouping the contours were already requested from HatchByIsland through
    // kIslandAppendContours, so adding them here too would put them in twice. The block's box has
    // to grow with them, as they reach beyond the shortened lines.
    if (hatch.ContoursFlag == 'J' && work.GroupFlag == 0) {
      // A copy of the contours the user keeps in the selection: all or
      // nothing, a short one shown.
      (void)CopyComplete(kSelectionFile, layerFile, 0, 0);
      TBoxRec contours;
      InitBox(contours);
      GetFileBox(kSelectionFile, false, contours);
      UnionBox(box, contours, box);
    }
    EndMillingBlock(box, block);
    held.Release();
    if (work.GroupFlag == 1)
      DrawElementFile(kSelectionFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
    CurrentLayer = layer;
    // Contours that cannot go back whole stay selected (text 8 shown).
    if (!Deselect()) RequestRedraw(kViewDrawing);
  } else if (code > kHatchAborted) {
    // An abort by the user is not above kHatchAborted and so ends without a message.
    ShowError(57);
  }
  Finish();
}

}  // namespace zarn
