/*
 * Turns the contours of one layer into a finishing path and clearing paths in a target layer,
 * behind a tool header. MachineLayerFromSettings merges the layer's table entry into the milling
 * parameters, puts oriented contours into kClearingContoursFile, empties the target and writes a
 * header; ClearLayerContours then appends the paths and the header is patched with the final
 * extent. The steps pass geometry through work files and failures through the global
 * PendingErrorCode, which later steps test before running. kSelectionFile is reused as a work file
 * on the way, so the user's selection has to be put back first.
 */
#include "toolpaths/layer_clearing.h"

#include <cstring>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/contour_chaining.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/ring_pockets.h"
#include "geometry/stamp_paths.h"
#include "geometry/tool_radius_correction.h"
#include "machining/contour_crossings.h"
#include "machining/depth_layers.h"
#include "machining/toolpath_header.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "signs/sign_render.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/region_hatching.h"
#include "ui/element_drawing.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr float kCentreAngleLimit = 0.6283f;
constexpr size_t kHeaderOps = 7;

double Radians(float degrees) { return double(degrees) * std::numbers::pi / 180.0; }

// Only positive codes are shown; zero and negative codes pass silently.
void ShowIfPending() {
  if (PendingErrorCode > 0) ShowEngineError();
}

}  // namespace

// Distance between hatch lines, with the overlap in percent of the full tip width: overlap 20 and
// radius 1.5 give (2 - 0.4) * 1.5 = 2.4. An overlap of 100 gives a step of zero.
float ClearingLineStep(float overlap, float tipRadius) {
  return (2.0f - overlap / 50.0f) * tipRadius;
}

// Half the line step for the same input, since rings are spaced by the radius: overlap 20 and
// radius 1.5 give 0.8 * 1.5 = 1.2.
float ClearingRingStep(float overlap, float tipRadius) {
  return (1.0f - overlap / 100.0f) * tipRadius;
}

// Expects the oriented contours in kClearingContoursFile and a target file that already holds its
// header, because paths are only appended here. The box returns the bounds of the source contours,
// taken before any offset.
void ClearLayerContours(TContourMillParamRec& params, TToolRec& tool, TBoxRec& box) {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  PendingErrorCode = 0;
  InitBox(box);
  GetFileBox(kClearingContoursFile, false, box);

  const int16_t kind = params.Kind, frameMode = params.FrameMode, side = params.Side;
  const int16_t strategy = params.Strategy;
  if (tool.FlankAngle == 0.0f && kind == 3) PendingErrorCode = kClearingNoFlankAngle;
  // The finishing path runs at this distance from the contour; the allowance adds to the tool's
  // width at depth, so a larger allowance leaves more material.
  const float r = ToolWidthAtDepth(tool) + params.Allowance;
  const float w = OffsetTolerance(box, r);
  if (tool.BallRadius > 0.0f) ShowWarning(GetText(1105, -39));
  // Tested last, so this code replaces a missing flank angle when both apply.
  if (tool.TipRadius + params.Allowance <= 0.001f) PendingErrorCode = kClearingNoRadius;

  std::string target;
  LayerFileName(params.TargetLayer, target);
  const int16_t colour = LayerColour(params.TargetLayer);
  const uint8_t sideFlag = side == 2 ? 1 : 0;

  if (PendingErrorCode == 0) {
    ReduceContourPoints(kClearingContoursFile, kSelectionFile, 12, 0.0001f,
                        -float(c.PointReduction), w, 0.0f);
    if (side == frameMode) ReverseContours(kSelectionFile, 12);
  }
  if (PendingErrorCode == 0) {
    PrepareContourOffset(kSelectionFile, sideFlag, w, float(Radians(params.CornerAngle)),
                         kCentreAngleLimit);
    // A negative code from the preparation does not stop the run; it is cleared so that the tests
    // for zero below let the offset go on.
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    ClearStatusLine();
  }
  // Emptied even with an error pending: the file is loaded below in any case, and would otherwise
  // deliver the path of an earlier run.
  CreateEmptyFileQuiet(kFinishingPathFile);

  if (PendingErrorCode == 0) {
    if (tool.FlankAngle > 0.0f && kind > 1) {
      ReliefSetColor(platform::kRop2CopyPen, BackgroundColour);
      OffsetContours("", kFlankRawFile, sideFlag, w, r, 0.0f, 0, -1, 1);
      // The allowance cancels out, leaving width at depth minus tip radius. With tip 0.5, width
      // 2.0 and allowance 0.1, r is 2.1, slope 1.5 and the ratio passed on 1.4. A slope of zero
      // would divide by zero, hence the test.
      const float slope = r - (tool.TipRadius + params.Allowance);
      if (slope > 0.0f) {
        ConvertFlankPaths(kFlankRawFile, kFinishingPathFile, r / slope, tool.PlungeDepth,
                          kind == 3 ? 'A' : ' ', colour);
      } else {
        PendingErrorCode = kFlankBadParameters;
      }
    } else {
      OffsetContoursRetry("", kRingFileA, sideFlag, w, r, colour, 0);
      if (PendingErrorCode <= 0 && !CopyFileBytesQuiet(kRingFileA, kFinishingPathFile, false))
        PendingErrorCode = kErrBlock;  // no clearing from a part of the finishing path
    }
  }

  // Held in memory because the clearing strategies order their paths against it, while its own
  // records go into the target only after theirs.
  TElementArray finishing;
  LoadElementArrayQuiet(kFinishingPathFile, finishing);

  std::string frame;
  FrameFileName(frame);
  TBoxRec area = WorkArea;
  // This combination gets a warning and no clearing; the finishing path is still appended below.
  if (kind == 3 && strategy >= 1 && strategy <= 3) {
    ShowWarning(GetText(2899, -39) + "\r\n " + GetText(2900, -39));
  } else if (PendingErrorCode == 0) {
    const float s = ClearingLineStep(params.Overlap, tool.TipRadius);
    const float angle = float(Radians(params.HatchAngle));
    const uint8_t frameGiven = frameMode == 2 ? 1 : 0;
    switch (strategy) {
      case 1:
        // The hatch works on a copy, and the ordering then reads that same file, so the finishing
        // path file is not handed to either.
        if (!CopyFileBytesQuiet(kFinishingPathFile, kRingReducedFile, false)) {
          PendingErrorCode = kErrBlock;
          break;
        }
        HatchRegionLinked(kRingReducedFile, frame, frameGiven, s, angle, area, colour);
        if (PendingErrorCode == 0)
          OrderIndexedContours(kRingReducedFile, target, finishing, s, colour, c.AlwaysLinkRings, 1);
        break;
      case 2:
        if (!CopyFileBytesQuiet(kFinishingPathFile, kRingReducedFile, false)) {
          PendingErrorCode = kErrBlock;
          break;
        }
        // Writes straight into the target, without the ordering step the other two strategies
        // need.
        HatchRegionOneWay(kRingReducedFile, target, frame, frameGiven, s, angle, area, colour);
        break;
      case 3: {
        // Changes only the local copy of the correction settings; the section is not written back.
        c.Side = sideFlag;
        TBoxRec box2 = box;
        GrowBox(box2, w);
        UnionBoxQuiet(box2, area, box2);
        CreateEmptyFileQuiet(kPocketBoundaryFile);
        ContourParallelPocket(kPocketBoundaryFile, frame, frameGiven, w, r,
                              ClearingRingStep(params.Overlap, tool.TipRadius), w, c, box2, colour);
        if (PendingErrorCode == 0)
          OrderIndexedContours(kPocketBoundaryFile, target, finishing, 2.0f * r, colour,
                               c.AlwaysLinkRings, 0);
        break;
      }
      default:
        break;
    }
  }
  // Also reached when a clearing step has failed, so a finished contour path is not lost with it.
  if (finishing.Count > 0) {
    uint32_t written = 0;
    if (!AppendElementArrayQuiet(target, finishing, written)) ShowError(8);
  }
  FreeElementArrayQuiet(finishing);
  ShowIfPending();
}

void MachineLayerFromSettings() {
  PendingErrorCode = 0;
  TContourMillParamRec params{};
  ReadSection(kContourMillSection, &params, sizeof params);
  TLayerMachiningRec layers[kLayerTableSize]{};
  ReadSection(kLayerMachiningSection, layers, sizeof layers);
  const int16_t layer = CurrentLayer;
  // A layer number outside the table uses the nearest entry instead of reading past the array.
  const TLayerMachiningRec& e = layers[std::clamp<int16_t>(layer, 0, kLayerTableSize - 1)];
  params.TargetLayer = e.TargetLayer;
  params.Allowance = e.Allowance;
  params.Kind = e.Kind;
  params.FrameMode = e.FrameMode;
  params.Side = e.Side;
  params.CornerAngle = e.CornerAngle;
  params.Strategy = e.Strategy;
  params.Overlap = e.Overlap;
  params.HatchAngle = e.HatchAngle;
  uint8_t depth[kDepthLayerSettingsSize]{};
  ReadSection(0, depth, sizeof depth);
  // The entry's depth values overlay the general settings in this local buffer only. They are
  // copied bytewise because the offsets are odd.
  std::memcpy(depth + 57, &e.MirrorDepth, 4);
  std::memcpy(depth + 61, &e.LayerDepth, 4);
  std::memcpy(depth + 65, &e.Division, 2);
  std::memcpy(depth + 67, &e.PlungeAngle, 4);
  depth[93] = e.Orientation;

  // An entry without a target (-1 or the layer itself) would empty the
  // layer being machined: it gets the layer the parameter dialog proposes.
  int16_t targetLayer = params.TargetLayer;
  // Layer 3 becomes 19 if HighestLayer is at least 19; beyond the highest layer the count wraps to
  // 0.
  if (targetLayer < 0 || targetLayer == layer)
    targetLayer = int16_t((layer + 16) % (HighestLayer + 1));
  // The wrapped proposal can land on the source layer again, so equality is tested a second time.
  if (targetLayer > HighestLayer || targetLayer == layer) return;
  params.TargetLayer = targetLayer;

  if (!Deselect()) return;
  std::string layerFile;
  CurrentLayerFileName(layerFile);
  if (!AskRemoveMachiningData(layerFile, CurrentLayerColour(), 7)) return;

  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RedrawCurrentView();
    return;
  }
  ChainContours(kSelectionFile, 0, 1, 0.01f);
  // Crossing contours end the command here, before the target or the current layer has been
  // touched.
  if (CheckContourCrossings(kSelectionFile, 0, 0, 1)) return;
  CreateEmptyFileQuiet(kClearingContoursFile);
  if (!AppendOrientedContours(kSelectionFile, kClearingContoursFile, false, false, 1)) {
    ShowError(8);
    PendingErrorCode = 0;
    return;
  }

  // The tool is the source layer's, not one stored with the target.
  TToolRec tool{};
  GetToolRec(tool, layer);
  // From here on, each return has to set CurrentLayer back to the source layer.
  CurrentLayer = targetLayer;
  std::string target;
  LayerFileName(targetLayer, target);
  // The target's old content can be brought back: no snapshot, no change.
  if (!SaveUndo(1)) {
    CurrentLayer = layer;
    return;
  }
  // The target emptied and its block written stand whole or not at all.
  TBlockLayersHold held;
  held.Add(targetLayer);
  CreateEmptyFileQuiet(target);

  TElementFileHeader header{};
  int32_t start = 0, end = 0;
  int16_t h = 0;
  OpenElementFile(target, 1, h, 2);
  if (h == 0) {
    CurrentLayer = layer;
    return;
  }
  SeekElementFileEnd(h);
  // Written before the paths exist; start and header are kept for the patch, as the box and end
  // are not yet known.
  WriteElementFileHeader(uint16_t(targetLayer), h, tool, KindBits(kKindContour), header, start, end);
  CloseFile(h);

  TBoxRec box;
  ClearLayerContours(params, tool, box);

  OpenElementFile(target, 1, h, 2);
  if (h != 0) {
    // The file size after clearing becomes the block's end, so the header spans what was appended.
    end = FileSize(ElementFiles[h]);
    PatchElementFileHeader(h, box, header, start, end);
    CloseFile(h);
  }
  // The layered path takes the layer's place in one step, only when whole.
  if (e.DepthLayers == 'J' && ApplyDepthLayersWhole(target, tool, depth))
    RenameWorkFile(kDepthLayersResultFile, target);
  UpdateLayerCount(targetLayer);
  CurrentLayer = layer;
  PendingErrorCode = 0;
}

// True when the seven header records stand in exactly this order from index n. The length is
// tested first: n = 3 needs at least 10 records, and a shorter array gives false without being
// read.
bool IsToolpathHeaderAt(uint8_t n, const TElementRec* records, size_t count) {
  static const uint8_t kOps[kHeaderOps] = {1, 5, 6, 7, 150, 151, 152};
  if (size_t(n) + kHeaderOps > count) return false;
  for (size_t i = 0; i < kHeaderOps; ++i)
    if (records[n + i].Op != kOps[i]) return false;
  return true;
}

}  // namespace zarn
