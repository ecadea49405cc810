/*
 * Edits one layer's machining entry in a form and starts the machining with it. The form is a list
 * of slots: BuildSlot fills a field from the entry and StoreSlot takes it back, both walking the
 * same list, so a field's index always means the same slot. All edits go to a copy of the entry,
 * which reaches the settings only after the lists are found in range. The section must be written
 * before MachineLayerFromSettings runs, because that works from the stored parameters.
 */
#include "toolpaths/layer_parameters.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/sign_render.h"
#include "toolpaths/milling_fields.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The slot names differ from the record's: kCorrection edits Kind, kSide edits FrameMode and
// kDirection edits Side. A new slot needs a case in both BuildSlot and StoreSlot and a place in
// the lists below.
enum Slot : int {
  kLayerShown = 1, kTarget, kAllowance, kCorrection, kSide, kDirection, kCorner, kClearing,
  kOverlap, kHatchAngle, kDepthOn, kDepth29, kDepth33, kDepth37, kFlag41, kChoice42
};

const std::vector<int> kShortSlots = {kLayerShown, kTarget, kSide, kClearing, kDepthOn, kDepth33};
const std::vector<int> kFullSlots = {kLayerShown, kTarget,  kAllowance, kCorrection,
                                     kSide,       kDirection, kCorner,  kClearing,
                                     kOverlap,    kHatchAngle, kDepthOn, kDepth29,
                                     kDepth33,    kDepth37,   kFlag41,  kChoice42};

void DepthPicture(TFieldDescRec& f) { SetPicture(f, kPicDepthLayers, 160, 63); }

void BuildSlot(TFieldDescRec& f, int slot, const TLayerMachiningRec& e, int16_t layer) {
  switch (slot) {
    case kLayerShown:
      // Lower and upper limit are both the layer itself, so the field only shows it; StoreSlot has
      // no case for it.
      NumberField(f, 4164, float(layer), float(layer), float(layer), 0, 4);
      SetPicture(f, kPicTool, 200, 120);
      break;
    case kTarget: TargetLayerField(f, e.TargetLayer); break;
    case kAllowance:
      NumberField(f, 1478, e.Allowance, -99.999f, 99.999f, 3);
      SetPicture(f, kPicAllowance, 159, 142);
      break;
    case kCorrection:
      ListField(f, 1479, e.Kind, CorrectionEntries(), 8);
      SetPicture(f, kPicCorrection, 200, 62);
      break;
    case kSide:
      ListField(f, 1480, e.FrameMode, SideEntries(), 8);
      SetPicture(f, kPicSide, 200, 92);
      break;
    case kDirection:
      ListField(f, 1481, e.Side, DirectionEntries(), 8);
      SetPicture(f, kPicDirection, 200, 93);
      break;
    case kCorner:
      NumberField(f, 1482, e.CornerAngle, 5.0f, 180.0f, 3);
      SetPicture(f, kPicCornerAngle, 200, 141);
      break;
    case kClearing:
      ListField(f, 2896, e.Strategy, ClearingEntries(), 8);
      SetPicture(f, kPicClearing, 200, 142);
      break;
    case kOverlap:
      NumberField(f, 2898, e.Overlap, 0.0f, 90.0f, 3);
      SetPicture(f, kPicOverlap, 200, 141);
      break;
    case kHatchAngle:
      NumberField(f, 141, e.HatchAngle, -180.0f, 180.0f, 3);
      SetPicture(f, kPicHatchAngle, 200, 142);
      break;
    case kDepthOn:
      YesNoField(f, 4165, e.DepthLayers == 'J');
      DepthPicture(f);
      break;
    case kDepth29:
      NumberField(f, 1879, e.MirrorDepth, 0.0f, 9999.0f, 3);
      DepthPicture(f);
      break;
    case kDepth33:
      NumberField(f, 1880, e.LayerDepth, 0.001f, 9999.0f, 3);
      DepthPicture(f);
      break;
    case kDepth37:
      NumberField(f, 1881, e.PlungeAngle, 0.0f, 90.0f, 3);
      DepthPicture(f);
      break;
    case kFlag41:
      YesNoField(f, 1075, e.Orientation == 'J');
      DepthPicture(f);
      break;
    case kChoice42:
      ListField(f, 2596, e.Division, {GetText(2597, -16), GetText(2598, -16)}, 16);
      DepthPicture(f);
      break;
    default: break;
  }
}

// A list that shows an error keeps the earlier value, so a bad stored number survives and is
// caught by ListsInRange.
void StoreList(const TFieldDescRec& f, int16_t& value) {
  if (!ListShowsError(f)) value = ListValue(f);
}

void StoreSlot(const TFieldDescRec& f, int slot, TLayerMachiningRec& e) {
  switch (slot) {
    case kTarget: e.TargetLayer = int16_t(std::lround(f.Value)); break;
    case kAllowance: e.Allowance = f.Value; break;
    case kCorrection: StoreList(f, e.Kind); break;
    case kSide: StoreList(f, e.FrameMode); break;
    case kDirection: StoreList(f, e.Side); break;
    case kCorner: e.CornerAngle = f.Value; break;
    case kClearing: StoreList(f, e.Strategy); break;
    case kOverlap: e.Overlap = f.Value; break;
    case kHatchAngle: e.HatchAngle = f.Value; break;
    case kDepthOn: e.DepthLayers = YesNoChar(f); break;
    case kDepth29: e.MirrorDepth = f.Value; break;
    case kDepth33: e.LayerDepth = f.Value; break;
    case kDepth37: e.PlungeAngle = f.Value; break;
    case kFlag41: e.Orientation = YesNoChar(f); break;
    case kChoice42: StoreList(f, e.Division); break;
    default: break;
  }
}

// Kind, FrameMode, Side and Division are checked even when the short form, which lacks some of
// them, was confirmed.
bool ListsInRange(const TLayerMachiningRec& e) {
  return e.Kind >= 1 && e.Kind <= 3 && e.FrameMode >= 1 && e.FrameMode <= 2 && e.Side >= 1 &&
         e.Side <= 2 && e.Strategy >= 1 && e.Strategy <= 4 && e.Division >= 1 && e.Division <= 2;
}

}  // namespace

int16_t ProposedTargetLayer(int16_t layer, int16_t highestLayer) {
  // With highest layer 63, layer 3 gives 19 and layer 50 gives 66 % 64 = 2. With highest layer 15,
  // layer 3 gives 3 again, which the caller refuses after the form. highestLayer must not be -1,
  // or the division is by zero.
  return int16_t((layer + 16) % (highestLayer + 1));
}

void LayerMachiningParameters() {
  TLayerMachiningRec entries[kLayerTableSize]{};
  // The whole table is read because it is written back whole; the other layers' entries pass
  // through unchanged.
  ReadSection(kLayerMachiningSection, entries, sizeof entries);
  const int16_t layer = std::clamp<int16_t>(CurrentLayer, 0, kLayerTableSize - 1);
  TLayerMachiningRec e = entries[layer];
  if (e.TargetLayer == -1 || e.TargetLayer == layer)
    e.TargetLayer = ProposedTargetLayer(layer, HighestLayer);
  const float corner = e.CornerAngle;
  // The clamp alone would let a NaN through, so non-finite angles are replaced by the field's
  // lower limit first.
  e.CornerAngle = std::isfinite(corner) ? std::clamp(corner, 5.0f, 180.0f) : 5.0f;

  // Cleared so that the test after the sign has been rendered does not see an error left by an
  // earlier command.
  PendingErrorCode = 0;
  if (!Deselect()) return;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }

  bool full = false;
  while (true) {
    const std::vector<int>& slots = full ? kFullSlots : kShortSlots;
    TFieldDescArray fields;
    for (size_t i = 0; i < slots.size(); ++i) BuildSlot(fields[i], slots[i], e, layer);
    uint8_t exit = kExitCancel;
    RunFieldDialog(MillingTitle(4166), fields, uint16_t(slots.size()), 5, exit);
    // Cancel returns before the fields are stored, and the settings have not been touched, so
    // edits from earlier rounds are dropped too.
    if (exit == kExitCancel) return;
    for (size_t i = 0; i < slots.size(); ++i) StoreSlot(fields[i], slots[i], e);
    // The values were stored just above, so switching between short and full form keeps what was
    // typed.
    if (exit == kExitF3) {
      full = !full;
      continue;
    }
    if (!ListsInRange(e)) {
      // Not computed with a list value outside its list: the full form
      // shows where.
      full = true;
      continue;
    }
    break;
  }

  entries[layer] = e;
  WriteSection(kLayerMachiningSection, entries, sizeof entries);
  // The entry is already saved at this point; only the machining is refused, since it empties the
  // target layer and that would be its own source.
  if (e.TargetLayer == layer) {
    ShowWarning(GetText(1921, -39));
    return;
  }
  // The snapshot has to be taken before the target layer is changed.
  SaveUndo(14);
  MachineLayerFromSettings();
  UpdateLayerCount(e.TargetLayer);
  RequestRedraw(2);
}

}  // namespace zarn
