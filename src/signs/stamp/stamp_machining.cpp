/*
 * Makes the toolpaths for a stamp in two ways: with a table of tools, a layer for each used entry,
 * or with one angled cutter that goes down in passes gathered in layer 0. Both let
 * PrepareStampContours leave reduced, oriented contours in VekAR1.TMP. PrepareContourOffset then
 * builds the tables that the ring and flank calls work from, so it must run before them and again
 * whenever that file changes. ClearStampBackground serves both ways and relies on the caller's
 * tables. PendingErrorCode carries the state between the steps, and a code other than 0 holds back
 * the machining that follows.
 */
#include "signs/stamp/stamp_machining.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/boolean_merge.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/ring_pockets.h"
#include "geometry/stamp_paths.h"
#include "geometry/tool_radius_correction.h"
#include "machining/depth_passes.h"
#include "machining/strategy_dialog.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "toolpaths/contour_groups.h"
#include "toolpaths/contour_order.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/region_hatching.h"
#include "toolpaths/stamp_layers.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;
constexpr const char* kPrepared = "VekAR1.TMP";
constexpr const char* kScratch8 = "VekAR8.TMP";
constexpr const char* kScratch10 = "VekAR10.TMP";
constexpr const char* kBandFile = "VekAR12.TMP";
constexpr const char* kRingSource = "VekAR4.TMP";
constexpr const char* kRingScratch = "VekAR3.TMP";
constexpr const char* kGroupFile = "VekARH01.TMP";
constexpr const char* kRounded = "VekAR2.TMP";
constexpr const char* kHatchIn = "VekZ2R0.Z2R";
constexpr const char* kHatchOut = "VekZ2R1.Z2R";
constexpr float kAngleLimit = float(std::numbers::pi / 5);
constexpr int16_t kTextBallTool = 1105;
constexpr int16_t kTextNoDrawing = 42;

float Radians(float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); }

std::string Layer(int16_t n) {
  std::string name;
  ToolpathLayerFileName(n, name);
  return name;
}

bool IsPath(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

// Paths behind the end of a path file. An append that comes up short
// leaves the file as it was; the user is told, for the paths are not all
// there.
void AppendShown(const std::string& to, const std::vector<TElementRec>& records) {
  if (!AppendRecordList(to, records)) ShowError(kWriteErrorText);
}

void AppendFile(const std::string& from, const std::string& to) {
  AppendShown(to, LoadRecordList(from));
}

// Only the path records of one file behind another.
void AppendPaths(const std::string& from, const std::string& to) {
  std::vector<TElementRec> r = LoadRecordList(from);
  std::erase_if(r, [](const TElementRec& e) { return !IsPath(e.Op); });
  AppendShown(to, r);
}

// Reduces the stamp drawing into the prepared file and orients it; false
// with the pending code set when nothing is left or the contours cross.
bool PrepareStampContours(const TCorrectionSettingsRec& c, char artwork, float tolerance,
                          int32_t fewest) {
  ReduceContourPoints(kStampDrawingFile, kPrepared, GetContrastColour(), 0.01f,
                      -float(c.PointReduction), tolerance, 0.0001f);
  // Both callers ask for at least four records, a move and three draws, which is the smallest
  // closed contour.
  if (RecordCountQuiet(kPrepared) < fewest) {
    PendingErrorCode = kStampNothingLeft;
    return false;
  }
  // The oriented contours replace the reduced ones only after the crossing check, by the rename
  // below. The later steps read them under the prepared name.
  CreateEmptyFile(kScratch10);
  if (!AppendOrientedContours(kPrepared, kScratch10, true, true, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return false;
  }
  if (c.CrossingCheck && CheckContourCrossingsHook &&
      CheckContourCrossingsHook(kScratch10, 0, 0, 0)) {
    PendingErrorCode = kStampCrossing;
    return false;
  }
  RenameWorkFile(kScratch10, kPrepared);
  ClearStatusLine();
  // Side and artwork each call for one reversal, and two cancel out. The contours are turned for
  // side set with 'V' or side clear with another artwork, and left alone in the other two cases.
  if ((c.Side != 0) == (artwork == 'V')) ReverseContours(kPrepared, -1);
  CreateEmptyFile("VekAR2.TMP");
  return true;
}

// Offset rings of the source at the distances, appended to the target.
void AppendRings(const std::string& source, const std::string& target, uint8_t side,
                 const std::vector<float>& distances, float cornerAngle, int16_t colour) {
  // Distances must be in ascending order: the last one sets the limit of the tables for all rings.
  // The early return also keeps back() off an empty vector.
  if (distances.empty()) return;
  TBoxRec box{};
  ScanFileBox(source, box);
  const float limit = OffsetTolerance(box, distances.back());
  PrepareContourOffset(source, side, limit, cornerAngle, kAngleLimit);
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  for (float d : distances) {
    // The first real error ends the series; rings already appended stay in the target.
    if (PendingErrorCode > 0) return;
    CreateEmptyFile(kRingScratch);
    OffsetContoursRetry("", kRingScratch, side, limit, d, colour, 0);
    if (PendingErrorCode <= 0) {
      PendingErrorCode = 0;
      AppendFile(kRingScratch, target);
    }
  }
}

}  // namespace

// --- Values -------------------------------------------------------------------------------

TRingClearing RingClearingStep(float width, float toolRadius, float ringOverlap) {
  TRingClearing r;
  // The smallest step allowed. The count is rounded down and the rest spread over the rings, so
  // that the last one lands exactly at the width: with q = 0.5 and a width of 2.2 there are four
  // rings of 0.55.
  const double q = (1.0 - double(ringOverlap) / 100.0) * toolRadius;
  // Written so that values that are not numbers also end here with the default result. A width
  // below one step gets an error code instead.
  if (!(width > 0) || !(q >= 0.01)) return r;
  if (width < q) {
    r.Code = kStampRingsTooWide;
    return r;
  }
  r.Rings = std::max<int32_t>(int32_t(std::trunc(double(width) / q)), 1);
  r.Step = float(double(width) / r.Rings);
  return r;
}

// Rows with a negative tool number are unused and may lie between used ones. A table without any
// used row also gives 0, so the result does not prove that row 0 is in use.
int16_t LastStrategyEntry(const TStrategyResults& table) {
  int16_t last = 0;
  for (int16_t i = 0; i < kStrategyRows; ++i)
    if (table[size_t(i)].Tool >= 0) last = i;
  return last;
}

// --- Clearing -----------------------------------------------------------------------------

void ClearStampBackground(const TStrategyResults& table, TCorrectionSettingsRec& settings,
                          const TBoxRec& stampBox, const std::string& target,
                          const std::string& frame, char artwork, char method, int16_t colour,
                          float hatchAngle, float tolerance, float offset, float clearingWidth,
                          int16_t entry) {
  const float r = table[size_t(entry)].TipRadius;
  const uint8_t side = settings.Side;
  // Overlaps are percentages. For r = 1, a hatch overlap of 0 gives the full cutting width of 2
  // and 50 gives 1; a ring overlap of 50 gives a ring step of 0.5.
  const float hatchStep = (2.0f - settings.HatchOverlap / 50.0f) * r;
  const float ringStep = (1.0f - settings.RingOverlap / 100.0f) * r;
  const std::string entryLayer = Layer(entry);
  const bool recessed = artwork == 'V';
  TBoxRec box = stampBox;
  box.Min.X -= tolerance;
  box.Min.Y -= tolerance;
  box.Max.X += tolerance;
  box.Max.Y += tolerance;
  // Makes the edge of the cleared area, one ring at the offset. It has no source file to name: the
  // contours are those of the caller's last PrepareContourOffset.
  auto offsetAtS = [&] {
    CreateEmptyFile(kScratch10);
    OffsetContoursRetry("", kScratch10, side, tolerance, offset, colour, 0);
    if (PendingErrorCode < 0) PendingErrorCode = 0;
  };
  switch (method) {
    case 'A':
      offsetAtS();
      if (PendingErrorCode == 0) AppendFile(kScratch10, target);
      break;
    case 'B': {
      const TRingClearing rings = RingClearingStep(clearingWidth, r, settings.RingOverlap);
      if (rings.Code != 0) {
        PendingErrorCode = rings.Code;
        break;
      }
      if (rings.Rings == 0) break;
      // No rings from a torn copy of the contours.
      if (!CopyFileBytesQuiet(kPrepared, kRingSource, false)) {
        ShowError(kWriteErrorText);
        break;
      }
      std::vector<float> at;
      // Ascending, as AppendRings needs it. With an offset of 1 and four steps of 0.55 the rings
      // run from 1.55 to 3.2.
      for (int32_t k = 1; k <= rings.Rings; ++k) at.push_back(offset + float(k) * rings.Step);
      CreateEmptyFile(kScratch10);
      AppendRings(kRingSource, kScratch10, side, at, Radians(settings.CornerAngle), colour);
      AppendFile(kScratch10, target);
      // An error while offsetting ends only the series of rings; those made before it are kept as
      // the clearing.
      PendingErrorCode = 0;
      break;
    }
    case 'C':
    case 'D':
      CreateEmptyFile(kScratch10);
      // Recessed artwork is pocketed without the outer boundary.
      if (method == 'C')
        ContourParallelPocket(kScratch10, frame, recessed ? 1 : 0, tolerance, offset, ringStep,
                              ringStep, settings, box, colour);
      else
        WindowedParallelPocket("", kScratch10, frame, tolerance, offset, ringStep, 0,
                               recessed ? 1 : 0, settings, box, colour);
      if (PendingErrorCode == 0)
        OrderContoursNearest(kScratch10, target, entryLayer, 2 * r, colour,
                             settings.AlwaysLinkRings, 1);
      break;
    case 'K':
      CreateEmptyFile(target);
      break;
    case 'S':
      offsetAtS();
      if (PendingErrorCode == 0) FillContoursWithSpiral(kScratch10, target, colour, hatchStep);
      break;
    case 'Y':
      offsetAtS();
      if (PendingErrorCode == 0)
        HatchRegionOneWay(kScratch10, target, frame, recessed ? 1 : 0, hatchStep,
                          hatchAngle, box, colour);
      break;
    case 'Z':
      // Recessed artwork is cleared inside its contours, raised artwork
      // between them and the frame (or the grown stamp box).
      offsetAtS();
      if (PendingErrorCode == 0)
        HatchRegionLinked(kScratch10, recessed ? std::string() : frame, recessed ? 1 : 0,
                          hatchStep, hatchAngle, box, colour);
      if (PendingErrorCode == 0)
        OrderContoursNearest(kScratch10, target, entryLayer, hatchStep, colour,
                             settings.AlwaysLinkRings, 1);
      break;
    default:
      PendingErrorCode = kStampUnknownMethod;
      break;
  }
  // Despite its name, this setting joins the clearing with the layer of the given entry.
  // MergeOrder decides the order: set, the entry's paths go behind the clearing and its layer is
  // emptied; clear, the clearing goes behind the entry's paths. Only path records move, so no
  // header ends up in the middle of a layer.
  if (settings.KeepClearingApart && method != 'K') {
    if (settings.MergeOrder) {
      AppendPaths(entryLayer, target);
      CreateEmptyFile(entryLayer);
    } else {
      AppendPaths(target, entryLayer);
      CreateEmptyFile(target);
    }
  }
  // Artwork too tight to leave any background is no failure.
  if (PendingErrorCode == kStampNothingLeft) PendingErrorCode = 0;
  if (ReliefState == 1103) ReliefState = 0;
}

// --- Machining by the strategy table -----------------------------------------------------

namespace {

// The band of an engraving entry between the offsets o and m, hatched.
bool EngraveEntryBand(const TStrategyToolRec& e, const TCorrectionSettingsRec& c, float o, float m,
                      float tolerance, const TBoxRec& stampBox, const std::string& target) {
  CreateEmptyFile(kBandFile);
  // A band without width returns false, which the caller turns into a warning. The last used entry
  // ends here because both its edges are the same.
  if (!(m > o)) return false;
  // Both edges go into one file, so the hatching fills the space between them.
  for (float d : {o, m}) {
    CreateEmptyFile(kRingScratch);
    OffsetContoursRetry("", kRingScratch, c.Side, tolerance, d, int16_t(e.Colour), 0);
    if (PendingErrorCode > 0) return false;
    PendingErrorCode = 0;
    AppendFile(kRingScratch, kBandFile);
  }
  // Too few records for a closed contour: nothing to hatch, and no cause for the warning.
  if (RecordCountQuiet(kBandFile) < 4) return true;
  DeleteFileIfExists(kHatchIn);
  // HatchContours works on point files, so the band is converted for it and the lines are
  // converted back, appended to the target.
  ElementFileToPointFile(kBandFile, kHatchIn, false);
  const float h = (2.0f - c.HatchOverlap / 50.0f) * e.TipRadius;
  THatchParamRec p{};
  p.MinX = stampBox.Min.X;
  p.MaxX = stampBox.Max.X;
  p.MaxY = stampBox.Max.Y;
  p.MinY = stampBox.Min.Y;
  p.Step = h;
  p.Offset = h / 4;
  p.BoxFromContours = 1;
  p.Linked = 1;
  uint8_t code = 0;
  HatchContours(kHatchIn, kHatchOut, int16_t(e.Colour), p, code);
  // Moves the hatch engine's codes into a range of their own, so 3 becomes 23. The caller clears
  // the code, so its effect is to keep the unfinished hatch out of the layer.
  if (code != 0) PendingErrorCode = int32_t(code) + 20;
  if (PendingErrorCode == 0) PointFileToElementFile(kHatchOut, target, true);
  DeleteFileIfExists(kHatchIn);
  DeleteFileIfExists(kHatchOut);
  return true;
}

void MachineContours(const TStrategyResults& table, const TStampStrategyValues& v,
                     TCorrectionSettingsRec& c, const TBoxRec& stampBox, float tolerance,
                     float s, int16_t sColour, int16_t last, char artwork, bool& bandWarning) {
  // Inner contours before the outer ones that hold them.
  if (c.OrderLevels > 1) ContourTreeSort(kPrepared, 0);
  CreateEmptyFile(kBandFile);
  // One set of tables serves all entries and the clearing after them. It must follow the sorting
  // above, which rewrites the prepared file.
  PrepareContourOffset(kPrepared, c.Side, tolerance, Radians(c.CornerAngle), kAngleLimit);
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  for (int16_t i = 0; i <= last && PendingErrorCode == 0; ++i) {
    const TStrategyToolRec& e = table[size_t(i)];
    if (e.Tool < 0) continue;
    const std::string layer = Layer(i);
    const float o = e.Width + v.ExtraOffset;
    const bool flank = (e.Role == '3' || e.Role == 'A') && e.FlankAngle > 0;
    if (e.Role == 'E') {
      // The band's inner edge is the next used entry's offset; behind the
      // last used entry the band is empty.
      const bool hasNext = i < last && i + 1 < kStrategyRows && table[size_t(i + 1)].Tool >= 0;
      const float m = hasNext ? table[size_t(i + 1)].Width + v.ExtraOffset : o;
      if (!EngraveEntryBand(e, c, o, m, tolerance, stampBox, layer)) bandWarning = true;
      // A failed band costs only its own entry; the remaining tools are still machined.
      PendingErrorCode = 0;
    } else if (flank && v.FlankMode == 'S') {
      const bool viaScratch = i == last && (v.Method == 'Z' || v.Method == 'Y');
      if (viaScratch) CreateEmptyFile(kScratch10);
      CutDepthFlank(viaScratch ? kScratch10 : layer, c.Side, e, v.ExtraOffset, tolerance);
      if (viaScratch) AppendFile(kScratch10, layer);
    } else {
      // Other entries get a single ring at their offset. A flank tool not in mode 'S' has it
      // extended by lifts in the corners.
      CreateEmptyFile(kScratch8);
      OffsetContoursRetry("", kScratch8, c.Side, tolerance, o, int16_t(e.Colour), 0);
      if (PendingErrorCode < 0) PendingErrorCode = 0;
      if (PendingErrorCode != 0) break;
      if (flank)
        AddCornerLifts(kScratch8, layer, c.Side, e);
      else
        AppendFile(kScratch8, layer);
    }
  }
  if (PendingErrorCode == 0) {
    std::string frame;
    FrameFileName(frame);
    ClearStampBackground(table, c, stampBox, Layer(10), frame, artwork, v.Method, sColour,
                         v.HatchAngle, tolerance, s, v.ClearingWidth, last);
  }
  DeleteFileIfExists("VekAR1.ECK");
}

}  // namespace

void MachineStampByStrategy(const TStrategyResults& table, const TStampStrategyValues& v,
                            const TBoxRec& stampBox) {
  if (RecordCountQuiet(kStampDrawingFile) == 0) {
    ShowError(kTextNoDrawing);
    return;
  }
  ClearStatusLine();
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  PendingErrorCode = 0;
  ReliefState = 0;
  const int16_t last = LastStrategyEntry(table);
  // Low enough that the first row replaces it even with a negative offset. The loop leaves the
  // largest offset here, where the clearing begins, together with the colour of that row.
  float s = -1e30f;
  int16_t sColour = 0;
  bool ballWarned = false;
  for (int16_t i = 0; i <= last; ++i) {
    const TStrategyToolRec& e = table[size_t(i)];
    if (e.Width + v.ExtraOffset > s) {
      s = e.Width + v.ExtraOffset;
      sColour = int16_t(e.Colour);
    }
    // The hatch and ring steps are multiples of the radius, so one near zero would make them
    // vanish. The code set here holds back preparation, sorting and rounding below.
    if (e.Tool >= 0 && e.TipRadius <= 0.001f) PendingErrorCode = kStampNoRadius;
    if (e.BallRadius > 0 && !ballWarned) {
      ShowWarning(GetText(kTextBallTool, -39));
      ballWarned = true;
    }
  }
  const float tolerance = OffsetTolerance(WorkArea, s);
  TBoxRec view{};
  GrowBoxToWorkArea(stampBox, view, tolerance);
  FitViewToBox(view);
  SetUpStampLayers(table.data(), last);
  bool bandWarning = false;
  if (PendingErrorCode == 0 && PrepareStampContours(c, v.Artwork, tolerance, 4)) {
    if (c.GroupingMode < 2) {
      MachineContours(table, v, c, stampBox, tolerance, s, sColour, last, v.Artwork, bandWarning);
    } else {
      // Group by group: each outer contour with the contours inside it.
      OrderContoursForOutput(kPrepared, kGroupFile, -1, v.Artwork == 'V' ? 1 : -4,
                             uint8_t(c.GroupingMode - 2));
      // The loop below starts only on 0, so a code of 1 from the ordering must not be left
      // standing.
      if (PendingErrorCode == 1) PendingErrorCode = 0;
      int32_t position = 0, previous = 0;
      const int32_t groupRecords = RecordCountQuiet(kGroupFile);
      bool lastGroup = false;
      // Raised artwork defers its outer contours (mark -4) to the ungrouped
      // rest behind the last separator: the groups before it are led by
      // holes and machined as recessed, the rest as raised.
      while (PendingErrorCode == 0 && !lastGroup &&
             CopyNextContourGroup(kGroupFile, kPrepared, position, lastGroup)) {
        BeginStagedProgress(previous, position, groupRecords);
        previous = position;
        const char artwork = v.Artwork == 'E' && !lastGroup ? 'V' : v.Artwork;
        MachineContours(table, v, c, stampBox, tolerance, s, sColour, last, artwork,
                        bandWarning);
        // A group too small for the tools must not stop the groups after it.
        if (PendingErrorCode == kStampNothingLeft) PendingErrorCode = 0;
        if (ReliefState == 1103) ReliefState = 0;
      }
      EndStagedProgress();
    }
  }
  const bool pathsCleared = v.Method == 'C' || v.Method == 'D' || v.Method == 'Z';
  const float lastRadius = table[size_t(last)].TipRadius;
  if (PendingErrorCode == 0 && c.TravelSort && !c.KeepClearingApart && pathsCleared)
    SortLayerForTravel(last);
  if (PendingErrorCode == 0 && v.Method == 'Z' && c.CornerRounding && !c.KeepClearingApart) {
    // The rounding is the hatch step divided by 2.5: for a radius of 1 and an overlap of 50 the
    // step is 1 and the value 0.4. The result is built beside the layer and then takes its place.
    RoundCorners(Layer(10), kRounded, 5, (2.0f - c.HatchOverlap / 50.0f) * lastRadius / 2.5f);
    RenameWorkFile(kRounded, Layer(10));
  }
  // Shown once after all groups, however many bands were empty.
  if (bandWarning) ShowWarning(GetText(628, -39) + "\r\n" + GetText(629, -39));
  DeleteFileIfExists(kGroupFile);
  RemoveSingleCuts();
  RequestRedraw(kViewHelpLayer);
}

void StampStrategyCommand(const TBoxRec& stampBox) {
  TStrategyResults table{};
  TStampStrategyValues v;
  float clearingStep = 0;
  // Starting values for the dialog, which may change them. They go into v only once the dialog has
  // been accepted.
  char direction = 'V', reference = 'S', method = 'Z';
  if (!EditStampStrategy(table, v.HatchAngle, clearingStep, 0, direction, reference, method,
                         v.ExtraOffset, v.ClearingWidth)) {
    PendingErrorCode = 1;
    return;
  }
  v.Artwork = direction;
  v.FlankMode = reference;
  v.Method = method;
  MachineStampByStrategy(table, v, stampBox);
}

// --- The special cutter -------------------------------------------------------------------

std::vector<float> SpecialCutterPasses(float height, float depthPerPass) {
  // Cumulative depths, the last cut back to the height: 2 at 0.6 per pass gives 0.6, 1.2, 1.8 and
  // 2. A remainder below 0.001 gets no pass of its own, and a height or depth that is not positive
  // gives no passes.
  std::vector<float> out;
  if (!(height > 0) || !(depthPerPass > 0)) return out;
  double a = 0;
  while (out.size() < 10000) {
    const double c = std::min(a + double(depthPerPass), double(height));
    out.push_back(float(c));
    if (double(height) - c < 0.001) break;
    a = c;
  }
  return out;
}

void ConsistentPassValues(TCorrectionSettingsRec& s) {
  // Rule 2 keeps the number and derives the depth: a height of 2 in 4 passes gives 0.5. Otherwise
  // the depth is kept and the number follows.
  if (s.CutterPassRule == 2) {
    if (s.CutterPasses >= 1) s.CutterPassDepth = s.CutterHeight / float(s.CutterPasses);
    return;
  }
  if (!(s.CutterPassDepth > 0)) return;
  const double ratio = double(s.CutterHeight) / s.CutterPassDepth;
  int32_t n = int32_t(std::trunc(ratio));
  // The same 0.001 as in SpecialCutterPasses, so the number shown agrees with the passes cut: 2 /
  // 0.6 gives 3 with 0.2 left over, hence 4.
  if (double(s.CutterHeight) - double(n) * s.CutterPassDepth > 0.001) ++n;
  s.CutterPasses = int16_t(std::clamp(n, 1, 9999));
}

float SpecialCutterTipWidth(const TToolRec& tool) {
  // Where the ball runs into the straight flank, its radius is the ball's times the cosine of the
  // flank angle. A ball of 1 at 60 degrees adds 0.5 to the tip radius.
  if (tool.BallRadius > 0)
    return tool.TipRadius + tool.BallRadius * float(std::cos(Radians(tool.FlankAngle)));
  return tool.TipRadius;
}

namespace {

// One pass from depth a to depth c behind its own header in layer 0.
void CutPass(const TCorrectionSettingsRec& s, const TToolRec& tool, const TBoxRec& stampBox,
             float a, float c, bool lastPass) {
  const float angle = Radians(s.CutterAngle);
  const float tipWidth = s.CutterTipWidth;
  TToolRec passTool = tool;
  passTool.PlungeDepth = c;
  // With a ball, the straight flank starts above the lowest point, so less than the full depth
  // widens the cut. At 30 degrees and a ball of 1 that takes off 0.5, and a depth of 2 counts as
  // 1.5.
  const float w = tool.BallRadius > 0
                      ? c - (1.0f - std::sin(angle)) * tool.BallRadius
                      : c;
  // Distance from the contour at which the flank meets it at the surface. It grows with depth, so
  // deeper passes run further out: at 45 degrees, a tip width of 0.1 and no ball, a depth of 2
  // gives 2.1.
  const float f = std::tan(angle) * w + tipWidth;
  const float tip = tool.BallRadius > 0 ? std::max(f - std::tan(angle) * c, 0.0f) : tool.TipRadius;
  TStrategyResults table{};
  // Rows must be marked unused by hand, because the zero they start with is a valid tool number.
  for (TStrategyToolRec& e : table) e.Tool = -1;
  TStrategyToolRec& entry = table[0];
  entry.Tool = s.CutterTool;
  entry.Colour = tool.Colour;
  entry.PlungeDepth = c;
  entry.ClearanceHeight = tool.ClearanceHeight;
  entry.TipRadius = tip;
  entry.FlankAngle = tool.FlankAngle;
  entry.BallRadius = tool.BallRadius;
  entry.Width = f;
  entry.Role = '3';

  const std::string layer0 = Layer(0), layer1 = Layer(1), layer10 = Layer(10);
  TElementFileHeader header{};
  BuildElementFileHeader(0, passTool, header, KindBits(kKindMachiningFile));
  for (TElementRec& r : header.Records)
    if (r.Op == 155) r.Y = 1.0f;
  // The pass's block stands whole in layer 0 or not at all.
  TBlockLayersHold held;
  held.AddFile(layer0);
  // Taken before the header is appended, so that it marks the start of this pass's block for the
  // patching at the end.
  const int32_t start = RecordCountQuiet(layer0);
  AppendShown(layer0, std::vector<TElementRec>(header.Records, header.Records + 12));

  const float o = f + s.CutterTipOffset;
  // The limit lies 5 percent or at least 0.01 above the offset, but no more than half a tip width.
  // For an offset of 2.1 and a tip of 0.1 that is 2.15, not 2.205.
  const float t = std::min(o + tipWidth / 2, std::max(o + 0.01f, 1.05f * o));
  TCorrectionSettingsRec settings = s;
  PrepareContourOffset(kPrepared, settings.Side, t, Radians(settings.CornerAngle), kAngleLimit);
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  // Layers 1 and 10 are only workspace here: they hold the flank and the clearing of this pass and
  // are emptied once both are in layer 0.
  CreateEmptyFile(layer1);
  if (PendingErrorCode == 0) {
    if (tool.FlankAngle > 1) {
      CutDepthFlank(layer1, settings.Side, entry, s.CutterTipOffset, t);
    } else {
      CreateEmptyFile(kScratch8);
      OffsetContoursRetry("", kScratch8, settings.Side, t, o, int16_t(tool.Colour), 0);
      if (PendingErrorCode < 0) PendingErrorCode = 0;
      AppendFile(kScratch8, layer1);
    }
  }
  // Scope 1 clears the background in each pass, any other scope only in the last.
  const bool clearing = s.CutterClearing != 'K' && (lastPass || s.CutterClearScope == 1);
  CreateEmptyFile(layer10);
  if (clearing && PendingErrorCode == 0) {
    // From here on the entry's radius sets the clearing steps. It may change only after the flank
    // above has been cut with the value worked out for it.
    entry.TipRadius = tipWidth;
    // Entry 0 belongs to layer 0, which already holds the header and earlier passes. With the
    // setting left on, the clearing would be joined with that layer and might empty it.
    settings.KeepClearingApart = 0;
    std::string frame;
    FrameFileName(frame);
    ClearStampBackground(table, settings, stampBox, layer10, frame, char(s.CutterArtwork),
                         char(s.CutterClearing), int16_t(tool.Colour), 0.0f, t, o, 0.0f, 0);
  }
  // The clearing goes ahead of the flank within the pass.
  for (const std::string& part : {layer10, layer1}) {
    if (!clearing && part == layer10) continue;
    // Above 89 degrees the plunge counts as vertical and the paths are taken over as they are.
    // Below that they get a ramp from the previous pass's depth a down to c.
    if (s.CutterPlungeAngle > 89.0f)
      AppendPaths(part, layer0);
    else
      AppendPassWithRamp(part, layer0, a, c, s.CutterPlungeAngle);
  }
  CreateEmptyFile(layer10);
  CreateEmptyFile(layer1);
  int16_t h = 0;
  OpenElementFile(layer0, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  const int32_t end = FileSize(ElementFiles[h]);
  // The header went in before the size of the block was known, so it is completed now that the end
  // of the file is.
  PatchElementFileHeader(h, stampBox, header, start, end);
  CloseFile(h);
}

}  // namespace

void CutWithSpecialCutter(const TCorrectionSettingsRec& s, const TBoxRec& stampBox) {
  if (RecordCountQuiet(kStampDrawingFile) == 0) {
    ShowError(kTextNoDrawing);
    PendingErrorCode = kStampNothingLeft;
    return;
  }
  PendingErrorCode = 0;
  TToolRec tool{};
  GetToolRec(tool, s.CutterTool);
  // The offset at full height, without allowing for a ball. It sets the tolerance for preparing
  // the contours, while each pass works out its own smaller one.
  const float t0 = std::tan(Radians(s.CutterAngle)) * s.CutterHeight + s.CutterTipWidth +
                   s.CutterTipOffset;
  const float tolerance = std::min(t0 + s.CutterTipWidth / 2, std::max(t0 + 0.01f, 1.05f * t0));
  TBoxRec view{};
  GrowBoxToWorkArea(stampBox, view, tolerance);
  FitViewToBox(view);
  SetUpSingleToolLayer(s.CutterTool);
  // The single tool's header stands in for the passes' own headers.
  CreateEmptyFile(Layer(0));
  if (!PrepareStampContours(s, char(s.CutterArtwork), tolerance, 4)) {
    ShowEngineError();
    return;
  }
  const std::vector<float> passes = SpecialCutterPasses(s.CutterHeight, s.CutterPassDepth);
  float a = 0;
  // Each pass starts at the depth where the last one ended. An error stops the descent, since a
  // deeper pass would otherwise meet material that is still standing.
  for (size_t k = 0; k < passes.size() && PendingErrorCode == 0; ++k) {
    CutPass(s, tool, stampBox, a, passes[k], k + 1 == passes.size());
    a = passes[k];
  }
  if (PendingErrorCode != 0) ShowEngineError();
  RequestRedraw(kViewHelpLayer);
}

}  // namespace zarn
