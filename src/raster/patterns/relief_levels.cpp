// Z-level milling of a relief (see relief_levels.h).
#include "raster/patterns/relief_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/clip_window.h"
#include "drawing/orientation.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/record_lists.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "machining/depth_passes.h"
#include "machining/vector_optimisation.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"
#include "relief/texture/relief_slicing.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kBoxMargin = 0.02f;
// The hand-over file of a level: tracing fills it, the chosen strategy replaces its contents with
// the path at cut depth, and MillReliefLevel appends that to the path file.
const char* const kLevelContours = "VekAR2.TMP";
const char* const kWorkA = "VekAR1.TMP";
const char* const kWorkB = "VekAR3.TMP";
const char* const kWorkC = "VekAR4.TMP";
const char* const kWorkD = "VekAR8.TMP";
const char* const kRings = "VekAR10.TMP";
const char* const kRegion = "VekAR11.TMP";
const char* const kBandFile = "VekZ2R0.Z2R";
const char* const kHatchFile = "VekZ2R1.Z2R";

struct TLevelRun {
  const TReliefLevelParams& p;
  TBoxRec outer;  // clip box 1
  TBoxRec inner;  // clip box 2
  float rampLength = 0;
};

void Copy(const std::string& from, const std::string& to) {
  SaveRecordList(to, LoadRecordList(from));
}

void Clip(const std::string& from, const std::string& to, const TBoxRec& box) {
  ClipToWindow(from, to, false, box.Min.X, box.Min.Y, box.Max.X, box.Max.Y, 0, 0);
}

// The cross-section's contours from a raster of its own.
void TraceLevelContours(const TLevelRun& run, TScanImage&& image) {
  // The origin is passed with Y ahead of X: for a range minimum at X 5, Y 10 and cells of 0.1 it
  // is 9.8, then 4.9.
  const TReliefHeader& h = run.p.Header;
  // Pixel 1 is column 0, and the bottom relief row lies two rows above the
  // raster's last row.
  const TTraceScale scale{run.p.DepthRange[0].Y - 2.0 * h.CellY,
                          run.p.DepthRange[0].X - double(h.CellX), h.CellY, h.CellX};
  bool stopped = false;
  const std::vector<TElementRec> contours =
      TraceImageSmooth(image, 100000, 0.52f, 0.75f, run.p.TracerStrength, h.CellX / 2, 10, scale,
                       stopped);
  SaveRecordList(kLevelContours, contours);
  if (PendingErrorCode != 0) return;
  OptimizeVectorFile(kLevelContours, 3, 1, 0.042672f, h.CellX / 4, 0.00165161f, 0.01f, 0.0001f,
                     int16_t(run.p.Colour >= 0 ? 269 : 256));
}

// The contours themselves are the path. They are copied aside first so that the depth path can be
// written under their old name.
void ContourLevel(const TLevelRun& run, float cut) {
  Copy(kLevelContours, kWorkB);
  WriteDepthPath(kWorkB, kLevelContours, true, cut, run.p.Colour);
}

// Clears the area with rings: the contours clipped to the inner box are offset inward by the step,
// the rings are put in nearest order, and the result is written at the cut depth. The traced
// contours move to a work file, which frees their name for that result.
void ClearLevelByRings(const TLevelRun& run, float cut) {
  Copy(kLevelContours, kRegion);
  Clip(kLevelContours, kRings, run.inner);
  RenameWorkFile(kLevelContours, kWorkA);
  TCorrectionSettingsRec settings{};
  ReadSection(7, &settings, sizeof settings);
  AddBoundaryContour(kRegion, kWorkD, "", run.outer, 0, run.p.Colour);
  CreateEmptyFile(kWorkD);
  OffsetRingsInward(kRings, 1, run.p.Colour, run.p.Step, settings);
  CreateEmptyFile(kWorkB);
  OrderContoursNearest(kRings, kWorkB, kWorkA, 2 * run.p.Step, run.p.Colour, 0, 0);
  WriteDepthPath(kWorkB, kLevelContours, true, cut, run.p.Colour);
}

void HatchLevel(const TLevelRun& run, float cut) {
  ElementFileToPointFile(kLevelContours, kBandFile, false);
  THatchParamRec params{};
  // The hatch gets the outer box and is clipped to the inner one afterwards, so lines run 0.04
  // past the final edge before they are trimmed. For X from 0 to 100 that is -0.02 to 100.02, cut
  // back to 0.02 and 99.98.
  params.MinX = run.outer.Min.X;
  params.MaxX = run.outer.Max.X;
  params.MinY = run.outer.Min.Y;
  params.MaxY = run.outer.Max.Y;
  params.Step = run.p.Step;
  params.Offset = run.p.Step / 4;
  // Whole turns are removed before the change to radians: 450 degrees becomes 90, and -450 becomes
  // -90.
  params.Angle = float(std::fmod(double(run.p.HatchAngle), 360.0) * kPi / 180.0);
  params.BoxFromContours = 0;
  params.Linked = 1;
  params.OneDirection = 0;
  uint8_t code = 0;
  HatchContours(kBandFile, kHatchFile, 13, params, code);
  if (code != kHatchDone) {
    // The sum is above 0 for any code, so MillReliefLevel returns before it appends anything for
    // this level.
    PendingErrorCode = code + 20;
    return;
  }
  PointFileToElementFile(kHatchFile, kWorkC, false);
  Clip(kWorkC, kWorkB, run.inner);
  // The contours follow the hatch lines, clipped to the same box. Work file C can be reused
  // because its lines are already in B.
  if (run.p.WithContours == 'J') {
    Clip(kLevelContours, kWorkC, run.inner);
    if (!AppendRecordList(kWorkB, LoadRecordList(kWorkC))) {
      PendingErrorCode = kWorkFileWriteFailed;
      return;
    }
  }
  CreateEmptyFile(kWorkC);
  if (RecordCountQuiet(kWorkB) > 1) {
    OrderContoursNearest(kWorkB, kWorkC, kLevelContours, 2 * run.p.Step, run.p.Colour, 0, 1);
    WriteDepthPath(kWorkC, kLevelContours, true, cut, run.p.Colour);
  }
}

// Takes one level from slice to finished path. A slice without set pixels adds nothing and raises
// no error here, so the following levels still run.
void MillReliefLevel(const TLevelRun& run, const std::string& reliefFile,
                     const std::string& pathFile, const TReliefLevel& level) {
  TScanImage image;
  int64_t set = 0;
  if (SliceReliefToImage(reliefFile, ZWarning, level.Slice, image, set) < 0 || set == 0) return;
  // A count outside 1 to 10 means no thickening at all; 11 is not reduced to 10.
  if (run.p.ThickenPasses >= 1 && run.p.ThickenPasses <= 10)
    for (int32_t i = 0; i < run.p.ThickenPasses; ++i) image = ThickenImage(image);
  TraceLevelContours(run, std::move(image));
  if (PendingErrorCode <= 0 && run.p.Reverse) ReverseContours(kLevelContours, run.p.Colour);
  if (PendingErrorCode > 0) return;
  switch (run.p.Strategy) {
    case 'J': ClearLevelByRings(run, level.Cut); break;
    case 'N': HatchLevel(run, level.Cut); break;
    default: ContourLevel(run, level.Cut); break;
  }
  if (PendingErrorCode > 0) return;
  // A ramp this short is left out and the level is appended as it is; otherwise the pass is ramped
  // between the level's top and its cut.
  if (run.rampLength <= 0.01f) {
    if (!AppendRecordList(pathFile, LoadRecordList(kLevelContours)))
      PendingErrorCode = kWorkFileWriteFailed;
  } else {
    AppendRampedPass(kLevelContours, pathFile, run.rampLength, level.Cut, level.Top);
  }
  // Earlier errors have already returned, so this drops only a code 2 left by the append step,
  // which would otherwise end the loop over the levels.
  if (PendingErrorCode == 2) PendingErrorCode = 0;
}

}  // namespace

// Divides the depth less the allowance into equal levels. From 0 to 10 with allowance 1 and three
// levels, the cuts are 3, 6 and 9 and the first slices 4 and 7, each deeper than its cut by the
// allowance. The last slice is (10 + 9) / 2 = 9.5.
std::vector<TReliefLevel> ReliefLevelPlan(const TReliefLevelParams& p) {
  std::vector<TReliefLevel> plan;
  const float low = std::max(0.0f, float(p.DepthRange[0].Z));
  const float high = p.DepthRange[1].Z;
  const int32_t n = std::min<int32_t>(p.LevelCount, kMaxReliefLevels);
  if (n <= 0) return plan;
  const float hl = (high - low - p.Allowance) / float(n);
  // Written as a negation so that NaN is refused along with an allowance that uses up the whole
  // depth. The plan is then empty and nothing is milled.
  if (!(hl > 0)) return plan;
  for (int32_t i = 1; i <= n; ++i) {
    TReliefLevel level;
    level.Top = i == 1 ? low : low + float(i - 1) * hl;
    level.Cut = low + float(i) * hl;
    if (level.Cut >= high - p.Allowance) {
      level.Cut = high - p.Allowance;
      level.Last = true;
    }
    level.Slice = level.Cut + p.Allowance;
    // Rounding may leave the last cut just under the limit, so the index marks the last level too.
    if (level.Last || i == n) {
      // The slice stays at least one height step above the greatest depth. With allowance 0 the
      // mean would be 10 itself, and a step of 0.01 makes it 9.99.
      level.Slice = std::min((high + level.Cut) / 2, high - p.Header.HeightStep);
      level.Last = true;
    }
    plan.push_back(level);
    if (level.Last) break;
  }
  return plan;
}

// Appends the planned levels to the path file from the top down; the file is not emptied first.
void MillReliefLevels(const std::string& reliefFile, const std::string& pathFile,
                      const TReliefLevelParams& p) {
  const std::vector<TReliefLevel> plan = ReliefLevelPlan(p);
  if (plan.empty()) return;
  TLevelRun run{p, {}, {}, 0};
  const TElementRec& a = p.DepthRange[0];
  const TElementRec& b = p.DepthRange[1];
  // Lifts the lower edge of both boxes by one and a half cells: with CellY 0.1 and a minimum Y of
  // 0, the outer box starts at 0.13 and the inner at 0.17.
  const float raise = 1.5f * p.Header.CellY;
  run.outer = {{1, a.X - kBoxMargin, a.Y - kBoxMargin + raise}, {5, b.X + kBoxMargin, b.Y + kBoxMargin}};
  run.inner = {{1, a.X + kBoxMargin, a.Y + kBoxMargin + raise}, {5, b.X - kBoxMargin, b.Y - kBoxMargin}};
  const float hl = plan.size() > 1 ? plan[1].Top - plan[0].Top : plan[0].Cut - plan[0].Top;
  // The length over which the ramp descends one level: 3 deep at 30 degrees takes about 5.2. A
  // result that is not finite becomes 0, which means no ramp.
  run.rampLength = hl / SafeTan(float(double(p.RampAngle) * kPi / 180.0));
  if (!std::isfinite(run.rampLength)) run.rampLength = 0;
  if (p.Colour >= 0) ClearStatusLine();
  // A code left from earlier work would otherwise stop the run at the first level.
  PendingErrorCode = 0;
  const int32_t n = std::min<int32_t>(p.LevelCount, kMaxReliefLevels);
  for (size_t i = 0; i < plan.size(); ++i) {
    if (p.Colour >= 0) {
      char text[64];
      std::snprintf(text, sizeof text, " %d/%d%9.3fmm", int(i + 1), int(n), double(plan[i].Slice));
      WriteTextCellPlain(1, 2, GetText(851, -15) + text, 274, 261);
    }
    MillReliefLevel(run, reliefFile, pathFile, plan[i]);
    // Levels appended before the error stay in the path file, and the clean-up below still runs.
    if (PendingErrorCode > 0) break;
  }
  ShowEngineError();
  DeleteFileIfExists(kBandFile);
  DeleteFileIfExists(kHatchFile);
  CreateEmptyFile(kLevelContours);
}

}  // namespace zarn
