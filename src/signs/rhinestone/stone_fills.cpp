/*
 * Fills an area with stones in two ways: a raster is computed, clipped to the outline and laid
 * into the layer at once, whereas the area and pattern fills write guide lines to a guide file.
 * The area path runs through a chain of work files, from the oriented source over the reduced
 * outline and its inset to the hatch lines or rings, and passes failures along in the shared
 * PendingErrorCode. The pattern fill uses the same inset work file, so its content holds for a
 * single call.
 */
#include "signs/rhinestone/stone_fills.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/element_utils.h"
#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "fonts/text_line_file.h"
#include "geometry/boolean_merge.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "relief/texture/pattern_fill_texture.h"
#include "signs/rhinestone/stone_placement.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/milling_fields.h"
#include "ui/element_drawing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;
constexpr const char* kSourceFile = "VekAR1.TMP";
constexpr const char* kOrientedFile = kContourScratchFile;
// The source reduced and turned, which the guides are computed from: the
// source itself is only read.
constexpr const char* kOutlineFile = "VekAR13.TMP";
constexpr const char* kInsetFile = "VekAR3.TMP";
constexpr const char* kOffsetFile = "VekAR8.TMP";
constexpr const char* kPiecesFile = "VekAR2.TMP";
constexpr const char* kHatchPoints = "VekZ2R0.Z2R";
constexpr const char* kHatchLines = "VekZ2R1.Z2R";
constexpr float kOneDegree = 0.017453292f;

float Radians(float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); }

void JoinBox(TBoxRec& a, const TBoxRec& b) {
  if (b.Min.X < a.Min.X) a.Min.X = b.Min.X;
  if (b.Min.Y < a.Min.Y) a.Min.Y = b.Min.Y;
  if (b.Max.X > a.Max.X) a.Max.X = b.Max.X;
  if (b.Max.Y > a.Max.Y) a.Max.Y = b.Max.Y;
}

void GrowBy(TBoxRec& b, float m) {
  b.Min.X -= m;
  b.Min.Y -= m;
  b.Max.X += m;
  b.Max.Y += m;
}

TElementArray ArrayOf(const std::vector<TElementRec>& r) {
  TElementArray a;
  a.Count = a.Capacity = int32_t(r.size());
  a.Records = std::make_unique<TElementRec[]>(std::max<size_t>(r.size(), 1));
  std::copy(r.begin(), r.end(), a.Records.get());
  return a;
}

}  // namespace

// --- Random raster generator ------------------------------------------------------------

TStoneRandom::TStoneRandom(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}

// The shift leaves a whole number from 0 to 2^53 - 1, and dividing by 2^53 keeps the result below
// 1. The state moves on by one fixed step per call, so the sequence depends on the seed alone.
double TStoneRandom::Next() {
  // splitmix64: the top 53 bits make the fraction.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) * (1.0 / 9007199254740992.0);
}

// --- Raster ------------------------------------------------------------------------------

std::vector<TElementRec> BuildStoneRaster(const TBoxRec& box, float angle, int16_t seed,
                                          float columnFactor, float rowFactor, float rowDistance,
                                          float distance, bool& full) {
  full = false;
  std::vector<TElementRec> out;
  const double d = distance, r = rowDistance;
  // Written as negated comparisons so that NaN fails too; a zero step would pile up points in one
  // place until the list is full.
  if (!(d > 0) || !(r > 0) || !std::isfinite(d) || !std::isfinite(r)) return out;
  TBoxRec b = box;
  // The raster is laid out straight and turned at the end, so the box is first widened for the
  // opposite turn, with a margin of one column and one row step.
  if (angle != 0.0f) EnlargeTurnBox(b, -angle, float(d + r));
  // The clock seeds the generator when no seed is given; the regular
  // raster then draws nothing from it.
  TStoneRandom random(seed > 0 ? uint32_t(seed) : uint32_t(0));
  const bool regular = seed <= 0;
  const double fx = columnFactor, fy = rowFactor;
  // Steps are held at 1 % of their start, as the walk along contours holds
  // its gaps, so a factor below 1 still ends.
  const double leastColumn = 0.01 * d, leastRow = 0.01 * r;
  bool shrunk = false;
  double rowStep = r;
  double lastColumnStep = d;
  // Rows run from half a step below the top edge to one step below the bottom. The random raster
  // needs that extra row, because its points are lifted by about one row step: with r = 10 and a
  // row factor of 0.5 the lift lies between 7.5 and 12.5.
  for (double y = double(b.Max.Y) - r / 2; y >= double(b.Min.Y) - r && !full; y -= rowStep) {
    double c = d;
    const double limit = double(b.Max.X) + lastColumnStep;
    for (double x = double(b.Min.X) + d / 2; x <= limit; x += c) {
      if (out.size() >= size_t(kStoneListMax)) {
        full = true;
        break;
      }
      double yp = y;
      if (!regular) yp = y + ((random.Next() - 0.5) * (1 - fy) + 1) * r;
      out.push_back(TElementRec{kOpDraw, float(x), float(yp), 0.0f});
      // The step changes before it is first used, so d = 10 with factor 1.1 gives gaps of 11, 12.1
      // and so on. In the random raster each gap is drawn afresh around d instead of building on
      // the last.
      c = regular ? c * fx : ((random.Next() - 0.5) * (1 - fx) + 1) * d;
      // With d = 10 and factor 0.5 the seventh halving would give 0.078, so the gap is held at
      // 0.1. The negated test also catches NaN.
      if (!(c >= leastColumn)) {
        c = leastColumn;
        shrunk = true;
      }
    }
    lastColumnStep = c;
    if (regular) {
      rowStep *= fy;
      if (!(rowStep >= leastRow)) {
        rowStep = leastRow;
        shrunk = true;
      }
    }
  }
  if (shrunk) ShowWarning(GetText(kTextSpacingShrunk, -39));
  if (angle != 0.0f && !out.empty())
    TurnRecordsAbout(out.data(), int32_t(out.size()),
                     PointXY{(b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2}, angle);
  return out;
}

// The order matters: raster points are clipped first, stones along the outline are added after
// that, and the overlap rule then sees both groups together before they go into the layer.
void LayStoneRaster(const TRhinestoneParamRec& p, const std::string& outlineFile,
                    const std::string& layerFile) {
  TBoxRec box{};
  ScanFileBox(outlineFile, box);
  bool full = false;
  const std::vector<TElementRec> raster =
      BuildStoneRaster(box, Radians(p.Angle), p.Seed, p.Growth, p.RowFactor, p.RowDistance,
                       p.Distance, full);
  const std::vector<TElementRec> outline = LoadRecordList(outlineFile);
  std::vector<TElementRec> inside;
  int32_t insideCount = 0;
  if (!raster.empty() && !outline.empty())
    KeepPointsInside(raster.data(), int32_t(raster.size()), inside, int32_t(outline.size()),
                     outline.data(), insideCount);
  TStoneList list;
  for (int32_t i = 0; i < insideCount && i < int32_t(inside.size()); ++i)
    list.Add(inside[size_t(i)].X, inside[size_t(i)].Y);
  // The overflow happened while the raster was built, outside the list, so the list is marked full
  // by hand.
  if (full) {
    list.Full = true;
    ShowWarning(GetText(kTextTooManyStones, -39));
  }
  if (p.AlongOutline == 'J')
    PlaceStonesAlongContours(outline, p.Distance, p.SpacingMode, p.Growth, list);
  RemoveOverlappingStones(list.Stones, p.Diameter);
  AppendStonesToLayer(list.Stones, layerFile);
}

// --- Area ---------------------------------------------------------------------------------

namespace {

// Converts the inset outline to the hatch engine's point file, hatches it and brings the lines
// back as elements. An inset file below the size limit gives no hatch, and the guide file stays as
// BuildAreaGuideLines prepared it.
void HatchAreaGuideLines(const TRhinestoneParamRec& p, float edge) {
  if (GetFileSize(kInsetFile) < 40) return;
  DeleteFileIfExists(kHatchPoints);
  ElementFileToPointFile(kInsetFile, kHatchPoints, false);
  TBoxRec extents{};
  ScanFileBox(kInsetFile, extents);
  GrowBy(extents, p.Distance / 4);
  TBoxRec box = WorkArea;
  JoinBox(box, extents);
  THatchParamRec h{};
  h.MinX = box.Min.X;
  h.MaxX = box.Max.X;
  h.MaxY = box.Max.Y;
  h.MinY = box.Min.Y;
  h.Step = p.Distance;
  // Distance 5 with edge 2 gives an offset of 3; an edge as wide as the distance or wider falls
  // back to 0.01.
  h.Offset = std::max(p.Distance - edge, 0.01f);
  h.Angle = Radians(p.Angle);
  h.BoxFromContours = 1;
  h.Linked = 0;
  h.GroupFlag = 1;
  uint8_t code = 0;
  HatchContours(kHatchPoints, kHatchLines, CurrentLayerColour(), h, code);
  // Engine code 3 becomes 23, for instance. The non-zero value makes the conversion below skip the
  // hatch lines, while both point files are deleted either way.
  if (code != 0) PendingErrorCode = int32_t(code) + 20;
  DeleteFileIfExists(kHatchPoints);
  if (PendingErrorCode == 0) PointFileToElementFile(kHatchLines, kStoneGuideFile, true);
  DeleteFileIfExists(kHatchLines);
}

void RingAreaGuideLines(const TRhinestoneParamRec& p, TCorrectionSettingsRec settings, float t,
                        float edge) {
  settings.Side = 1;
  TBoxRec box{};
  ScanFileBox(kOutlineFile, box);
  GrowBy(box, t);
  JoinBox(box, WorkArea);
  std::string frame;
  FrameFileName(frame);
  // The first ring is the inset outline itself; the pocket adds the rings
  // inward from it.
  if (!AppendRecordList(kStoneGuideFile, LoadRecordList(kInsetFile))) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  ContourParallelPocket(kStoneGuideFile, frame, 1, t, edge, p.Distance, p.Distance, settings,
                        box, CurrentLayerColour());
}

bool IsWriteFailure(int32_t code) {
  return code == kWorkFileWriteFailed || (code >= kErrReset && code <= kErrBlock);
}

}  // namespace

void HandBackAreaSource(const TRhinestoneParamRec& p, bool stonesLaid, int32_t recordsBefore) {
  // Without its stones the source is still the user's only copy. Dropped,
  // it goes as a milling command's source does: stones laid into the
  // current layer stay there.
  TMillingBlock stones;
  stones.Layer = p.TargetLayer;
  stones.RecordsBefore = recordsBefore;
  // 'J' needs both a KeepSource other than 'N' and stones that were really laid; every other
  // combination passes 'N'.
  DisposeSourceContours(p.KeepSource != 'N' && stonesLaid ? 'J' : 'N', SelectionActive != 0,
                        stones);
}

// Builds the guide file step by step; on failure the error is shown here and the result is false.
// Kind 2 adds hatch lines and kind 3 rings. In between, a positive PendingErrorCode makes the
// later steps drop out, while a negative one is cleared and the work goes on.
bool BuildAreaGuideLines(int16_t guideKind, const TRhinestoneParamRec& p) {
  const float edge = std::max(float(p.EdgeDistance), 0.02f);
  CreateEmptyFile(kOrientedFile);
  if (!AppendOrientedContours(kSourceFile, kOrientedFile, true, true, 0)) {
    ShowError(kWriteErrorText);
    PendingErrorCode = 0;
    return false;
  }
  TCorrectionSettingsRec settings{};
  ReadSection(kCorrectionSection, &settings, kCorrectionSectionSize);
  // Clears what earlier work left behind, since the steps below run or are skipped according to
  // this code.
  PendingErrorCode = 0;
  TBoxRec box{};
  ScanFileBox(kOrientedFile, box);
  // One tolerance, taken from the oriented contours and the edge distance, serves the reduction,
  // the offset and the rings alike.
  const float t = OffsetTolerance(box, edge);
  ReduceContourPoints(kOrientedFile, kOutlineFile, 12, 0.01f, -float(settings.PointReduction), t,
                      0.0001f);
  ReverseContours(kOutlineFile, 12);
  if (PendingErrorCode == 0)
    PrepareContourOffset(kOutlineFile, 1, t, Radians(p.OffsetAngle), 0.6283185f);
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  CreateEmptyFile(kInsetFile);
  if (PendingErrorCode == 0) {
    // The offset goes to a file of its own and is copied over once it succeeded; after a failure
    // the inset stays empty.
    OffsetContoursRetry("", kOffsetFile, 1, t, edge, CurrentLayerColour(), 0);
    if (PendingErrorCode <= 0) {
      PendingErrorCode = 0;
      if (!CopyFileBytesQuiet(kOffsetFile, kInsetFile, false))
        PendingErrorCode = kWorkFileWriteFailed;
    }
  }
  if (p.AlongOutline != 'J')
    CreateEmptyFile(kStoneGuideFile);
  else if (!CopyFileBytesQuiet(kOutlineFile, kStoneGuideFile, false))
    PendingErrorCode = kWorkFileWriteFailed;
  if (PendingErrorCode == 0) {
    if (guideKind == 2) HatchAreaGuideLines(p, edge);
    if (guideKind == 3) RingAreaGuideLines(p, settings, t, edge);
  }
  if (PendingErrorCode <= 0) return true;
  // A file the engine could not write is the full disk's text, not a file
  // error of its own.
  if (IsWriteFailure(PendingErrorCode)) {
    ShowError(kWriteErrorText);
    PendingErrorCode = 0;
  } else {
    ShowEngineError();
  }
  return false;
}

// --- Pattern ------------------------------------------------------------------------------

void BuildPatternGuideLines(int16_t kind, const std::string& outlineFile,
                            const std::string& guideFile, char alongOutline, uint8_t centreFromBox,
                            float pitch, float& centreY, float& centreX) {
  // Emptied up front, so that the early returns leave an empty guide and not the lines of an
  // earlier run.
  CreateEmptyFile(guideFile);
  const std::vector<TElementRec> outline = LoadRecordList(outlineFile);
  if (outline.size() < 2) return;
  TBoxRec box{};
  ScanFileBox(outlineFile, box);
  // The centre goes back to the caller through the references; centreY comes before centreX in the
  // parameter list.
  if (centreFromBox) {
    centreX = (box.Min.X + box.Max.X) / 2;
    centreY = (box.Min.Y + box.Max.Y) / 2;
  }
  // The larger side times a little over half the square root of 2 reaches the corners from the
  // middle of the box. A box of 100 by 40 gives 71.25, where the corners lie 53.9 away.
  const float radius = std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y) * 0.7075f + 0.5f;
  CreateEmptyFile(kInsetFile);
  if (kind == 1)
    WriteHelixPath(kInsetFile, 'N', -1, centreX, centreY, pitch / 2, radius, 0.0f, kOneDegree,
                   pitch, 0.0f, 0.0f, 0.0f);
  else if (kind == 2)
    WriteRingPath(kInsetFile, -1, false, centreX, centreY, pitch, radius, kOneDegree, pitch, 0.0f,
                  0.0f, 0.0f, 0.0f, 3);
  else if (kind == 3)
    WriteRadialStrokes(kInsetFile, -1, false, centreX, centreY, pitch, radius, pitch, 0.0f, 0.0f,
                       false);
  // Clipping works in two passes: the pattern is cut where it crosses a contour, then the pieces
  // inside the contours are kept. When the cutting fails the guide stays empty.
  const TElementArray contours = ArrayOf(outline);
  if (!SplitAtIntersections(contours, contours.Count, kInsetFile, false, kPiecesFile)) return;
  CreateEmptyFile(guideFile);
  KeepInsideSegments(kPiecesFile, guideFile, contours, -1, -1, contours.Count);
  // Without the outline the stones along it would be missing unnoticed.
  if (alongOutline == 'J' && !AppendRecordList(guideFile, outline)) ShowError(kWriteErrorText);
}

}  // namespace zarn
