/*
 * Turns the selection file into a toolpath block in a target layer, either through the clearing
 * engine with its corrections or as a plain copy for engraving. A dialog fills one parameter
 * record from settings section 32, and both ways share that record, so tool and layer carry over
 * between them. The contour way then makes an oriented copy of the selection, lets the engine
 * write between the opening and closing of the block, and stores a re-edit entry linked to it.
 * CurrentLayer points at the target only while the block is written and is put back afterwards.
 * The source contours are disposed of only after the path was written.
 */
#include "toolpaths/contour_milling.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/cam_edit_database.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "signs/sign_render.h"
#include "toolpaths/milling_fields.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Names a dialog field apart from its place in a form: the forms are lists of these values, and
// BuildSlot and StoreSlot both switch on them. A new field needs a case in both and a place in a
// list.
enum Slot : int {
  kTool, kLayer, kAllowance, kCorrection, kSide, kDirection, kCorner, kDelete, kSaveTool,
  kClearing, kOverlap, kHatchAngle
};

// The position in the list is the index in the field array. Index 2 is the side in the short form
// but the allowance in the full one, so fields must be read back with the list they were built
// from.
const std::vector<int> kShortSlots = {kTool, kLayer, kSide, kClearing};
const std::vector<int> kFullSlots = {kTool,   kLayer,     kAllowance, kCorrection,
                                     kSide,   kDirection, kCorner,    kDelete,
                                     kSaveTool, kClearing, kOverlap,  kHatchAngle};

// The record's member names differ from the fields they feed: Kind holds the correction, FrameMode
// the side and Side the direction. StoreSlot must keep the same pairing.
void BuildSlot(TFieldDescRec& f, int slot, const TContourMillParamRec& r) {
  switch (slot) {
    case kTool: ToolNumberField(f, 2155, r.Tool); break;
    case kLayer: TargetLayerField(f, r.TargetLayer); break;
    case kAllowance:
      NumberField(f, 1478, r.Allowance, -99.999f, 99.999f, 3);
      SetPicture(f, kPicAllowance, 159, 142);
      break;
    case kCorrection:
      ListField(f, 1479, r.Kind, CorrectionEntries(), 8);
      SetPicture(f, kPicCorrection, 200, 62);
      break;
    case kSide:
      ListField(f, 1480, r.FrameMode, SideEntries(), 8);
      SetPicture(f, kPicSide, 200, 92);
      break;
    case kDirection:
      ListField(f, 1481, r.Side, DirectionEntries(), 8);
      SetPicture(f, kPicDirection, 200, 93);
      break;
    case kCorner:
      NumberField(f, 1482, r.CornerAngle, 5.0f, 180.0f, 3);
      SetPicture(f, kPicCornerAngle, 200, 141);
      break;
    case kDelete:
      YesNoField(f, 2092, r.DeleteSource == 'J');
      SetPicture(f, kPicSourceContours, 158, 142);
      break;
    case kSaveTool:
      YesNoField(f, 2314, r.SaveWithTool == 'J');
      SetPicture(f, kPicSaveWithTool, 200, 107);
      break;
    case kClearing:
      ListField(f, 2896, r.Strategy, ClearingEntries(), 8);
      SetPicture(f, kPicClearing, 200, 142);
      break;
    case kOverlap:
      NumberField(f, 2898, r.Overlap, 0.0f, 90.0f, 3);
      SetPicture(f, kPicOverlap, 200, 141);
      break;
    case kHatchAngle:
      NumberField(f, 141, r.HatchAngle, -180.0f, 180.0f, 3);
      SetPicture(f, kPicHatchAngle, 200, 142);
      break;
    default: break;
  }
}

// A list still showing its error entry keeps the stored value.
void StoreList(const TFieldDescRec& f, int16_t& value) {
  if (!ListShowsError(f)) value = ListValue(f);
}

void StoreSlot(const TFieldDescRec& f, int slot, TContourMillParamRec& r) {
  switch (slot) {
    case kTool: r.Tool = int16_t(std::lround(f.Value)); break;
    case kLayer: r.TargetLayer = int16_t(std::lround(f.Value)); break;
    case kAllowance: r.Allowance = f.Value; break;
    case kCorrection: StoreList(f, r.Kind); break;
    case kSide: StoreList(f, r.FrameMode); break;
    case kDirection: StoreList(f, r.Side); break;
    case kCorner: r.CornerAngle = f.Value; break;
    case kDelete: r.DeleteSource = YesNoChar(f); break;
    case kSaveTool: r.SaveWithTool = YesNoChar(f); break;
    case kClearing: StoreList(f, r.Strategy); break;
    case kOverlap: r.Overlap = f.Value; break;
    case kHatchAngle: r.HatchAngle = f.Value; break;
    default: break;
  }
}

// StoreList leaves a bad stored value in place, so a value such as Strategy 0 from the settings
// gets as far as this test, also when the short form does not show that list.
bool ListsInRange(const TContourMillParamRec& r) {
  return r.Kind >= 1 && r.Kind <= 3 && r.FrameMode >= 1 && r.FrameMode <= 2 && r.Side >= 1 &&
         r.Side <= 2 && r.Strategy >= 1 && r.Strategy <= 4;
}

void WarnTargetLayer() {
  ShowWarning(GetText(1513, -39) + "?" + "\r\n" + GetText(1423, -39));
}

// Steps 3 to 7 of the command: the block in the target layer, computed by
// the contour-milling engine, and the re-edit entry. False (text 8 shown,
// nothing written) when the oriented copy of the source is not whole.
[[nodiscard]] bool MillIntoTarget(TContourMillParamRec& rec, TToolRec& tool,
                                  TMillingBlock& block) {
  // The undo state is taken before the target layer is touched. The early return below comes
  // before CurrentLayer is switched, so it has nothing to put back.
  SaveUndo(14);
  // The oriented contours are appended, so the file must start empty or contours of an earlier run
  // would be milled too.
  CreateEmptyFile(kClearingContoursFile);
  if (!AppendOrientedContours(kSelectionFile, kClearingContoursFile, false, true, 0)) {
    ShowError(8);
    PendingErrorCode = 0;
    return false;
  }
  const int16_t layer = CurrentLayer;
  CurrentLayer = rec.TargetLayer;
  // Held until the block stands whole with its link to the edit entry.
  TBlockLayersHold held;
  BeginMillingBlock(held, rec.TargetLayer, tool, kKindContour, rec.SaveWithTool == 'J' && rec.Tool >= 0,
                    block);
  TBoxRec box;
  ClearLayerContours(rec, tool, box);
  // The engine has shown its codes; the block is closed over whatever it
  // wrote, as the machining-object list expects a complete block.
  PendingErrorCode = 0;
  EndMillingBlock(box, block);

  // The edit entry gets its own copy of the selection under a new name, because the selection file
  // is reused by later commands. The entry is stored before the link, which needs its position,
  // and a block without a header has nowhere to hold that link.
  EnsureEditDatabase();
  std::string copy;
  NextSourceCopyName(copy);
  CopyFileWhole(kSelectionFile, copy);
  int32_t position = 0;
  StoreEditEntry(position, kEditKindContourMilling, copy, true, kContourMillingEditBytes, &rec);
  if (block.WithHeader) {
    std::string layerFile;
    LayerFileName(rec.TargetLayer, layerFile);
    LinkEditEntry(layerFile, block.Start, position);
  }
  CurrentLayer = layer;
  return true;
}

}  // namespace

void ContourMillDialog(TContourMillParamRec& rec, TToolRec& tool, uint8_t& exitCode) {
  ReadSection(kContourMillSection, &rec, sizeof rec);
  const float corner = rec.CornerAngle;
  // A NaN would pass through clamp unchanged, hence the finite test first. 200 becomes 180 and 2
  // becomes 5, while NaN and infinity both become 5.
  rec.CornerAngle = std::isfinite(corner) ? std::clamp(corner, 5.0f, 180.0f) : 5.0f;
  while (true) {
    // Chosen anew on each pass, since F3 or a bad list value changes the form. Any stored form
    // other than the short one shows the full one.
    const std::vector<int>& slots = rec.DialogForm == kShortForm ? kShortSlots : kFullSlots;
    TFieldDescArray fields;
    for (size_t i = 0; i < slots.size(); ++i) BuildSlot(fields[i], slots[i], rec);
    RunFieldDialog(MillingTitle(1476), fields, uint16_t(slots.size()), 5, exitCode);
    if (exitCode == kExitCancel) return;
    // Values are stored before the exit code is looked at for F3, so what was typed survives the
    // change of form.
    for (size_t i = 0; i < slots.size(); ++i) StoreSlot(fields[i], slots[i], rec);
    if (exitCode == kExitF3) {
      rec.DialogForm = rec.DialogForm == kShortForm ? kFullForm : kShortForm;
      continue;
    }
    if (rec.TargetLayer > HighestLayer || rec.TargetLayer < 0) {
      WarnTargetLayer();
      // The layer is only brought to the nearest valid one and the dialog opens again, so the user
      // confirms it: with a highest layer of 20, 25 comes back as 20.
      rec.TargetLayer = rec.TargetLayer < 0 ? 0 : HighestLayer;
      continue;
    }
    if (!ListsInRange(rec)) {
      // A list value the engine cannot use is not computed with: the full
      // form shows every list, the wrong one as "Error".
      rec.DialogForm = kFullForm;
      continue;
    }
    break;
  }
  // Reached only with a valid layer and valid lists; a cancel leaves the settings as they were. A
  // tool that fails the check below cancels the run, but the entered values are already kept.
  WriteSection(kContourMillSection, &rec, sizeof rec);
  // The clamp affects only which tool record is loaded. A tool number of -1 loads record 0 but
  // stays -1 in the record, which later rules out saving with the tool.
  GetToolRec(tool, std::clamp<int16_t>(int16_t(rec.Tool), 0, 199));
  if (!CheckToolValues(tool, 31)) exitCode = kExitCancel;
}

void ContourMillCommand() {
  PendingErrorCode = 0;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }
  const bool hadSelection = SelectionActive != 0;
  TContourMillParamRec rec{};
  TToolRec tool{};
  // Starts as cancelled, so refusing the question about machining data skips the milling without a
  // branch of its own.
  uint8_t exit = kExitCancel;
  if (AskRemoveMachiningData(kSelectionFile, 12, 7)) ContourMillDialog(rec, tool, exit);
  if (exit != kExitCancel) {
    TMillingBlock block;
    // No path, so the source stays as it is.
    if (MillIntoTarget(rec, tool, block)) DisposeSourceContours(rec.DeleteSource, hadSelection, block);
  }
  PendingErrorCode = 0;
  RequestRedraw(2);
}

// Unlike the command it renders no sign texts and leaves the source contours alone. The result is
// true only when the block was written: a refused question, a cancelled dialog and a failed
// oriented copy all give false.
bool ContourMillForObject() {
  PendingErrorCode = 0;
  if (!AskRemoveMachiningData(kSelectionFile, 12, 7)) return false;
  TContourMillParamRec rec{};
  TToolRec tool{};
  uint8_t exit = kExitCancel;
  ContourMillDialog(rec, tool, exit);
  if (exit == kExitCancel) return false;
  TMillingBlock block;
  const bool milled = MillIntoTarget(rec, tool, block);
  ClearStatusLine();
  PendingErrorCode = 0;
  return milled;
}

namespace {

// Shows four fields of the contour milling record. The others are read and written back unchanged,
// and the list values are not checked because engraving does not use them.
bool EngraveDialog(TContourMillParamRec& rec, TToolRec& tool) {
  ReadSection(kContourMillSection, &rec, sizeof rec);
  while (true) {
    TFieldDescArray fields;
    ToolNumberField(fields[0], 2155, rec.Tool);
    TargetLayerField(fields[1], rec.TargetLayer);
    YesNoField(fields[2], 2092, rec.DeleteSource == 'J');
    SetPicture(fields[2], kPicSourceContours, 158, 142);
    YesNoField(fields[3], 2314, rec.SaveWithTool == 'J');
    SetPicture(fields[3], kPicSaveWithTool, 200, 107);
    uint8_t exit = kExitCancel;
    RunFieldDialog(MillingTitle(3736), fields, 4, 5, exit);
    if (exit == kExitCancel) return false;
    rec.Tool = int16_t(std::lround(fields[0].Value));
    rec.TargetLayer = int16_t(std::lround(fields[1].Value));
    rec.DeleteSource = YesNoChar(fields[2]);
    rec.SaveWithTool = YesNoChar(fields[3]);
    if (rec.TargetLayer > HighestLayer || rec.TargetLayer < 0) {
      WarnTargetLayer();
      rec.TargetLayer = rec.TargetLayer < 0 ? 0 : HighestLayer;
      continue;
    }
    break;
  }
  WriteSection(kContourMillSection, &rec, sizeof rec);
  GetToolRec(tool, std::clamp<int16_t>(int16_t(rec.Tool), 0, 199));
  return CheckToolValues(tool, 31);
}

}  // namespace

void EngraveOnLine() {
  PendingErrorCode = 0;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }
  const bool hadSelection = SelectionActive != 0;
  TContourMillParamRec rec{};
  TToolRec tool{};
  // The dialog runs only once the question is accepted, and a false from either goes straight to
  // the redraw with no undo state taken.
  if (AskRemoveMachiningData(kSelectionFile, 12, 5) && EngraveDialog(rec, tool)) {
    SaveUndo(14);
    const int16_t layer = CurrentLayer;
    CurrentLayer = rec.TargetLayer;
    TMillingBlock block;
    TBlockLayersHold held;
    BeginMillingBlock(held, rec.TargetLayer, tool, kKindContour, rec.SaveWithTool == 'J' && rec.Tool >= 0,
                      block);
    TBoxRec box;
    InitBox(box);
    // The path is the selection itself, so its box can be measured from the source file instead of
    // coming from an engine.
    GetFileBox(kSelectionFile, false, box);
    std::string layerFile;
    LayerFileName(rec.TargetLayer, layerFile);
    // The copy cuts itself back when it comes up short; then the block goes
    // too and the source stays where it is.
    const bool whole = CopyFileBytes(kSelectionFile, layerFile, true);
    if (whole) {
      EndMillingBlock(box, block);
    } else {
      ShowError(8);
      DropMillingBlock(block);
    }
    // The hold ends before the source contours are disposed of. In contour milling the same order
    // comes from the hold being local to MillIntoTarget.
    held.Release();
    CurrentLayer = layer;
    if (whole) DisposeSourceContours(rec.DeleteSource, hadSelection, block);
  }
  PendingErrorCode = 0;
  RequestRedraw(2);
}

}  // namespace zarn
