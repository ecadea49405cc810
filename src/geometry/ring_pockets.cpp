/*
 * Fills pockets with nested rings cut at growing distances from a contour. RingPass does the work
 * for three kinds of ring: it thins a source file, prepares it and takes several rings from that
 * one preparation. RingSeries repeats it between two work files, each pass starting from the last
 * ring of the one before, and the pocket functions lay the first ring in kRingFileB for it.
 * PendingErrorCode links the steps: 0 lets the next one run, and kRingsNothingLeft is how a filled
 * pocket ends, so the series turns it back to 0.
 */
#include "geometry/ring_pockets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/silent_files.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/tool_radius_correction.h"
#include "platform/canvas.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

// The slack given to rings that have to stay within their source's box. ToolPocket also uses it as
// the step that must be exceeded before a series is started.
constexpr float kInwardBoxMargin = 0.01f;
// The Z value at which ClipPathByWeight cuts a path: parts at or above it are kept.
constexpr float kWeightLevel = 0.49f;
// In radians, about 36 degrees. Assembled and raster passes use pi in its place.
constexpr float kWindowedAngleLimit = 0.6283f;
constexpr float kSmallestStep = 0.001f;
constexpr float kSmallestFirstDistance = 0.01f;
// A series ends long before this; the limit only keeps a damaged engine
// result from running without end.
constexpr int kPassesMax = 20000;

// The records appended behind the file's own (created when missing).
void AppendRecords(const std::string& name, const std::vector<TElementRec>& records) {
  // The whole file is read and written back, so the cost grows with its length.
  std::vector<TElementRec> all = LoadWorkRecords<TElementRec>(name);
  all.insert(all.end(), records.begin(), records.end());
  SaveWorkRecords(name, all);
}

// The kinds share RingPass but differ in the angle limit, in how a ring is written to the result
// and in what a retry changes.
enum class PassKind { Assembled, Raster, Windowed };

// Appends the source's records to the target (created when missing),
// drawing them in the colour.
void AppendDrawn(const std::string& source, const std::string& target, int16_t colour) {
  // A negative colour appends without drawing.
  const std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(source);
  if (colour >= 0) {
    ReliefSetColor(platform::kRop2CopyPen, colour);
    for (const TElementRec& e : r) {
      if (e.Op == kOpMove)
        ReliefMoveTo(e.X, e.Y);
      else if (e.Op == kOpDraw || e.Op == kOpDraw3D)
        ReliefLineTo(e.X, e.Y);
    }
  }
  if (FileExistsQuiet(target)) {
    if (!CopyFileBytesQuiet(source, target, true)) PendingErrorCode = kWorkFileWriteFailed;
  } else {
    SaveWorkRecords(target, r);
  }
}

// Changes the caller's settings, in degrees, before the first pass is run.
void ClampCornerAngle(TCorrectionSettingsRec& settings) {
  settings.CornerAngle = std::clamp(float(settings.CornerAngle), 10.0f, 30.0f);
}

// Steps down faster from large angles: 50 becomes 45, then 35, 25, 20 and 18.
float LowerCornerAngle(float a) {
  if (a > 45.0f) return 45.0f;
  if (a > 30.0f) return a - 10.0f;
  if (a > 20.0f) return a - 5.0f;
  return a - 2.0f;
}

// True when the file's contours cross and cleaning cannot mend them.
bool CrossingsRemain(const std::string& name, float tolerance) {
  // Without the crossings hook nothing can be tested, and the answer is false. With crossings
  // found but no cleaning hook, the answer is true.
  if (!HasContourCrossingsHook || !HasContourCrossingsHook(name, 0)) return false;
  return !CleanContourFileHook || CleanContourFileHook(name, tolerance);
}

// Each round of the outer loop thins and prepares the source, then cuts the rings i to rings at
// the distances i * step. Accepted rings gather in result, while next holds only the latest one,
// from which a following pass can start. A ring outside the box starts a new round with changed
// limits, three rounds at most; any other code ends the pass and is left for the caller.
void RingPass(PassKind kind, const std::string& source, const std::string& result,
              const std::string& next, float step, int16_t rings, int16_t colour, char mode,
              TCorrectionSettingsRec& settings) {
  // Written as a negated test so that a NaN step is refused too.
  if (!(step >= kSmallestStep)) {
    PendingErrorCode = kRingsNothingLeft;
    return;
  }
  float p = PointTolForStep(step);
  // One preparation serves all the rings of the pass, so its limit comes from the farthest one: 4
  // rings at step 0.5 use the distance 2.
  float w = RadiusTolerance(float(rings) * step);
  float a = settings.CornerAngle;
  const double angleLimit = kind == PassKind::Windowed ? kWindowedAngleLimit : std::numbers::pi;
  // Assembled and raster passes keep i across retries, so rings already appended to the result are
  // not cut a second time.
  int16_t i = 1;
  int j = 0;
  for (;;) {
    // The negated setting becomes the scale mode of ReduceContourPoints: 1 to 4 take the scale
    // from the extent, 5 works at scale 1 and 6 copies the file. The limit w is the scale factor,
    // which has an effect only above 1.
    ReduceContourPoints(source, kRingReducedFile, colour, p, -float(settings.PointReduction), w,
                        0.0f);
    // The reduction drops contours of fewer than 4 points, so a file this short means that no
    // contour is left to offset.
    if (CountElementRecordsQuiet(kRingReducedFile) < 4) {
      PendingErrorCode = kRingsNothingLeft;
      return;
    }
    TBoxRec box;
    ScanFileBoxQuiet(kRingReducedFile, box);
    // Windowed passes and mode 'V' allow hardly more than the source's own extent. Other modes
    // allow w more, for rings that run outside the source.
    GrowBox(box, kind != PassKind::Windowed && mode != 'V' ? w : kInwardBoxMargin);
    ++j;
    PendingErrorCode = kRingsStagePending;
    const float corner = kind == PassKind::Raster ? float(settings.CornerAngle) : a;
    PrepareContourOffset(kRingReducedFile, settings.Side, w,
                         float(corner * std::numbers::pi / 180.0), float(angleLimit));
    // A negative code after the preparation is no failure. A positive one keeps the ring loop from
    // starting and is returned to the caller.
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    while (PendingErrorCode == 0 && i <= rings) {
      const float r = float(i) * step;
      // Only the third round is flagged as the final try, since no further retry follows it.
      OffsetPreparedRetry(next, settings.Side, colour, w, r, j == 3 ? 1 : 0);
      if (PendingErrorCode == 0 && ElementsOutsideBox(next, box))
        PendingErrorCode = kRingsOutsideBox;
      if (kind == PassKind::Windowed) {
        // A windowed pass goes on when the plain ring has nothing left, because the open path at
        // the same distance may still yield something.
        if (PendingErrorCode != 0 && PendingErrorCode != kRingsNothingLeft) break;
        OffsetOpenAtDistance(next, result, settings.Side, r, w, colour);
        if (PendingErrorCode == kRingsNothingLeft) break;
        ++i;
        continue;
      }
      if (PendingErrorCode == 0) {
        ++i;
        AppendDrawn(next, result, colour);
      }
    }
    // Only a ring outside the box is worth another round. After the third one the code stays set,
    // and a series stops on it.
    if (PendingErrorCode != kRingsOutsideBox || j >= 3) return;
    PendingErrorCode = 0;
    switch (kind) {
      case PassKind::Assembled:
        // The first retry widens the limit by a fifth and still aims at all the rings. The second
        // settles for the ring that failed: with i = 3 and step 0.5 the limit comes from 1.5 and
        // the pass ends after ring 3, leaving the rest to the next pass.
        if (j == 1) {
          w *= 1.2f;
        } else {
          w = RadiusTolerance(float(i) * step);
          rings = i;
        }
        a = LowerCornerAngle(a);
        break;
      case PassKind::Raster:
        if (j == 1) {
          w *= 1.1f;
        } else {
          w = RadiusTolerance(float(i) * step);
          rings = i;
        }
        // Written to the settings themselves, so a raster caller keeps the lowered angle after the
        // pass.
        settings.CornerAngle =
            settings.CornerAngle > 45.0f ? 45.0f : float(settings.CornerAngle) - 1.0f;
        break;
      case PassKind::Windowed:
        // The first retry widens the limit by a tenth. The second drops to just above a single
        // step.
        w = j == 1 ? w * 1.1f : step * 1.05f;
        a = LowerCornerAngle(a);
        i = 1;
        break;
    }
    // A coarser tolerance lets the next round drop more points: 0.004 becomes 0.008, then 0.016.
    p = p < 0.01f ? p * 2.0f : p * 1.1f;
  }
}

// Passes alternating between VekAR11.TMP and VekAR8.TMP, each from the last
// ring of the one before, until a pass leaves a code.
void RingSeries(PassKind kind, const std::string& result, int16_t rings, int16_t colour, float step,
                TCorrectionSettingsRec& settings) {
  ClampCornerAngle(settings);
  CreateEmptyFileQuiet(kRingFileA);
  for (int n = 0; PendingErrorCode == 0 && n < kPassesMax; ++n) {
    const bool even = n % 2 == 0;
    const std::string from = even ? kRingFileB : kRingFileA;
    const std::string next = even ? kRingFileA : kRingFileB;
    RingPass(kind, from, result, next, step, rings, colour, 'V', settings);
    // Crossings in the last ring would be carried into the next pass, so the series stops when
    // they cannot be mended.
    if (PendingErrorCode == 0 && CrossingsRemain(next, step)) PendingErrorCode = kRingsCrossing;
  }
  // Running out of room is the normal end of a series. Other codes stay for the caller.
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
}

void PocketStart(const std::string& result, const std::string& boundary, uint8_t boundaryDone,
                 float limit, float firstDistance, TCorrectionSettingsRec& settings,
                 const TBoxRec& box, int16_t colour) {
  // The marker goes in ahead of the rings and carries the full width, twice the first distance.
  AppendWidthMarker(result, 2.0f * firstDistance);
  // Works on a contour that has already been prepared, so the callers of both parallel pockets
  // must have run the preparation with this limit.
  OffsetPreparedRetry(kRingFileB, settings.Side, colour, limit, firstDistance, 1);
  // The boundary is added to the first ring as well, so the passes that start from kRingFileB
  // offset it along with the pocket.
  if (boundaryDone == 0) {
    AddBoundaryContour(kRingFileB, kPocketScratchFile, boundary, box, settings.Side, colour);
    AddBoundaryContour(kPocketBoundaryFile, kPocketScratchFile, boundary, box, settings.Side,
                       colour);
  }
}

// Unlike PocketStart this prepares the contour itself, then cuts the first ring and hands it to
// RingSeries through kRingFileB.
void ToolPocket(PassKind kind, const std::string& contour, const std::string& result,
                TCorrectionSettingsRec& settings, float d, float step, int16_t colour) {
  if (!(d >= kSmallestFirstDistance)) return;
  ProgressShown = 0;
  const float w = RadiusTolerance(d);
  AppendWidthMarker(result, 2.0f * d);
  ReliefSetColor(platform::kRop2CopyPen, 12);
  PrepareContourOffset(contour, settings.Side, w,
                       float(settings.CentreCornerAngle * std::numbers::pi / 180.0),
                       kWindowedAngleLimit);
  if (PendingErrorCode > 0) {
    // ProgressShown is 0 while the pocket is cut, so each way out after that point has to set it
    // back to 1.
    ProgressShown = 1;
    return;
  }
  OffsetPreparedRetry(kRingFileB, settings.Side, colour, w, d, 1);
  if (PendingErrorCode == 0 && CrossingsRemain(kRingFileB, d)) PendingErrorCode = kRingsCrossing;
  // The first ring is kept in a file of its own because the second pass of the series writes over
  // kRingFileB. An earlier code is not replaced by a copy failure.
  if (!CopyFileBytesQuiet(kRingFileB, kPocketFirstRingFile, false) && PendingErrorCode == 0)
    PendingErrorCode = kWorkFileWriteFailed;
  AppendDrawn(kRingFileB, result, -1);
  if (step > kInwardBoxMargin && PendingErrorCode == 0) {
    // Windowed pockets take one ring from each preparation, assembled ones up to four.
    if (kind == PassKind::Windowed)
      RingSeries(kind, result, 1, colour, step, settings);
    else
      RingSeries(kind, result, 4, colour, step, settings);
  }
  ProgressShown = 1;
}

}  // namespace

// Each upper bound belongs to its range: a step of 0.5 gives 0.002 and 0.6 gives 0.003. Steps
// above 2 stay at 0.01.
float PointTolForStep(float step) {
  if (step <= 0.25f) return 0.001f;
  if (step <= 0.5f) return 0.002f;
  if (step <= 0.75f) return 0.003f;
  if (step <= 1.0f) return 0.004f;
  if (step <= 2.0f) return 0.008f;
  return 0.01f;
}

int16_t RingsPerPass(float width, float step) {
  // Catches a zero, negative or NaN step and a quotient that is not finite, none of which may
  // reach the integer conversion.
  if (!(step > 0.0f) || !std::isfinite(width / step)) return 1;
  // Width 10 and step 3 give 3 rings. Width 1 and step 4 round to 0 and are raised to 1, while 500
  // at step 1 is held to 100.
  return int16_t(std::clamp(std::nearbyint(double(width) / double(step)), 1.0, 100.0));
}

void AppendWidthMarker(const std::string& name, float width) {
  // The width travels in the Z field of a layer record, so it stands in the same stream as the
  // points.
  AppendRecords(name, {TElementRec{kOpLayer, 0.0f, 0.0f, width}});
}

// Several distances can be taken from one preparation, as RingPass does. PrepareContourOffset must
// have run before.
void OffsetPreparedRetry(const std::string& target, uint8_t side, int16_t colour, float limit,
                         float distance, uint8_t finalTry) {
  OffsetContoursRetry("", target, side, limit, distance, colour, finalTry);
}

void OffsetRingPass(const std::string& source, const std::string& result, const std::string& next,
                    float step, float widthStart, int16_t rings, int16_t colour, char mode,
                    TCorrectionSettingsRec& settings) {
  (void)widthStart;
  // The copy protects the caller's settings from changes made during the pass.
  TCorrectionSettingsRec copy = settings;
  RingPass(PassKind::Assembled, source, result, next, step, rings, colour, mode, copy);
}

void OffsetRingPassRaster(const std::string& source, const std::string& result,
                          const std::string& next, float step, float widthStart, int16_t rings,
                          int16_t colour, char mode, TCorrectionSettingsRec& settings) {
  (void)widthStart;
  // The settings are passed on without a copy, so an angle lowered by a retry also holds for the
  // caller's later passes.
  RingPass(PassKind::Raster, source, result, next, step, rings, colour, mode, settings);
}

void WindowedRingPass(const std::string& source, const std::string& result,
                      const std::string& next, float step, float widthStart, int16_t rings,
                      int16_t colour, TCorrectionSettingsRec& settings) {
  (void)widthStart;
  TCorrectionSettingsRec copy = settings;
  RingPass(PassKind::Windowed, source, result, next, step, rings, colour, 'V', copy);
}

void OffsetOpenAtDistance(const std::string& next, const std::string& result, uint8_t side,
                          float distance, float limit, int16_t colour) {
  (void)next;
  // Writes a raw path whose Z values are then used as weights for the clipping.
  OffsetContours("", kWindowedRawFile, side, limit, distance, 0.0f, 0, -1, 1);
  if (PendingErrorCode == 0 || PendingErrorCode == kRingsNothingLeft)
    ClipPathByWeight(kWindowedRawFile, result, colour);
}

// Keeps the parts of a path whose Z is at least 0.49 and appends them to the result. Here p is the
// previous point of the source, s the last point accepted, and startPending says that the next
// kept line needs a move-to first.
void ClipPathByWeight(const std::string& source, const std::string& result, int16_t colour) {
  const std::vector<TElementRec> in = LoadWorkRecords<TElementRec>(source);
  std::vector<TElementRec> out;
  // Far away from ordinary coordinates, so that the first point is not taken for a repeat.
  TElementRec last{kOpMove, -9999.0f, -9999.0f, 0.0f};
  auto write = [&](uint8_t op, float x, float y) {
    // Repeated points are dropped, move-tos included: a part starting where the last one ended
    // simply continues it.
    if (Coincident2D({x, y}, {last.X, last.Y})) return;
    last = {op, x, y, 0.0f};
    out.push_back(last);
    if (colour < 0) return;
    if (op == kOpMove) {
      ReliefMoveTo(x, y);
    } else {
      ReliefSetColor(platform::kRop2CopyPen, colour);
      ReliefLineTo(x, y);
    }
  };
  TElementRec p{};
  TElementRec s{kOpMove, -9999.0f, -9999.0f, 0.0f};
  bool startPending = false;
  const float level = kWeightLevel;
  for (const TElementRec& rec : in) {
    if (rec.Op == kOpMove) {
      // The move-to is only remembered. It is written when a kept line follows, so a part wholly
      // under the level leaves nothing behind.
      p = rec;
      startPending = true;
      continue;
    }
    if (rec.Op != kOpDraw && rec.Op != kOpDraw3D) continue;
    const TElementRec r = rec;
    TElementRec w = r;
    bool startAfter = false;
    // The line lies wholly under the level, so the path is broken here and the next kept part
    // starts anew.
    if (r.Z < level && p.Z < level) {
      startPending = true;
      p = r;
      continue;
    }
    if (p.Z < level && r.Z >= level) {
      // Entering a kept part moves the start to the crossing: from (0, 0) with Z 0 to (10, 0) with
      // Z 0.98, f is 0.5 and the part starts at (5, 0).
      const float f = (level - p.Z) / (r.Z - p.Z);
      p.X += (r.X - p.X) * f;
      p.Y += (r.Y - p.Y) * f;
      p.Z = level;
    } else if (p.Z >= level && r.Z < level) {
      // Leaving one shortens the end instead: from (10, 0) with Z 0.98 to (20, 0) with Z 0, the
      // line stops at (15, 0).
      const float f = (level - p.Z) / (r.Z - p.Z);
      w.X = p.X + (r.X - p.X) * f;
      w.Y = p.Y + (r.Y - p.Y) * f;
      startAfter = true;
    }
    if (startPending) {
      write(kOpMove, p.X, p.Y);
      s = {kOpMove, p.X, p.Y, 0.0f};
      startPending = false;
    }
    // Steps of up to 0.001 in both axes are not written. As s stays put, a run of tiny steps adds
    // up until it passes that size.
    if (std::fabs(w.X - s.X) > 0.001f || std::fabs(w.Y - s.Y) > 0.001f) {
      write(kOpDraw, w.X, w.Y);
      s = {kOpDraw, w.X, w.Y, 0.0f};
      startPending = startAfter;
    }
    // The uncut end point is kept with its own Z, so the next crossing is worked out from the real
    // line and not from the cut point.
    p = r;
  }
  // With nothing kept, the result is left alone and is not created either.
  if (!out.empty()) AppendRecords(result, out);
}

void OffsetRingsInward(const std::string& result, int16_t ringsPerPass, int16_t colour, float step,
                       TCorrectionSettingsRec& settings) {
  RingSeries(PassKind::Assembled, result, ringsPerPass, colour, step, settings);
}

void WindowedRingsInward(const std::string& result, int16_t ringsPerPass, int16_t colour,
                         float step, TCorrectionSettingsRec& settings) {
  RingSeries(PassKind::Windowed, result, ringsPerPass, colour, step, settings);
}

// A single pass with no test for crossings. It reads the starting ring from kRingFileB, like a
// series, and leaves its last ring in kRingFileA.
void OffsetRingPassOnce(const std::string& result, int16_t rings, int16_t colour, float step,
                        TCorrectionSettingsRec& settings) {
  ClampCornerAngle(settings);
  CreateEmptyFileQuiet(kRingFileA);
  if (PendingErrorCode == 0)
    OffsetRingPass(kRingFileB, result, kRingFileA, step, step, rings, colour, 'V', settings);
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
}

void ContourParallelPocket(const std::string& result, const std::string& boundary,
                           uint8_t boundaryDone, float limit, float firstDistance, float step,
                           float width, TCorrectionSettingsRec& settings, const TBoxRec& box,
                           int16_t colour) {
  if (!(firstDistance >= kSmallestFirstDistance)) return;
  PocketStart(result, boundary, boundaryDone, limit, firstDistance, settings, box, colour);
  // The width sets only how many rings share one preparation. The series goes on past that number
  // until nothing is left.
  const int16_t n = RingsPerPass(width, step);
  if (PendingErrorCode == 0) OffsetRingsInward(result, n, colour, step, settings);
}

void WindowedParallelPocket(const std::string& ignored, const std::string& result,
                            const std::string& boundary, float limit, float firstDistance,
                            float step, float unused, uint8_t boundaryDone,
                            TCorrectionSettingsRec& settings, const TBoxRec& box, int16_t colour) {
  (void)ignored;
  (void)unused;
  if (!(firstDistance >= kSmallestFirstDistance)) return;
  PocketStart(result, boundary, boundaryDone, limit, firstDistance, settings, box, colour);
  // One ring is cut per pass, at twice the given step: a step of 0.5 puts the rings 1.0 apart.
  if (PendingErrorCode == 0) WindowedRingsInward(result, 1, colour, 2.0f * step, settings);
}

void RasterRingPocket(const std::string& ignored, const std::string& result,
                      TCorrectionSettingsRec& settings, float limit, float firstDistance,
                      float step, int16_t rings, int16_t colour, char mode) {
  (void)ignored;
  // The first ring serves only as the source of the raster pass and is not appended to the result
  // here.
  OffsetPreparedRetry(kRingFileB, settings.Side, colour, limit, firstDistance, 1);
  ClampCornerAngle(settings);
  CreateEmptyFileQuiet(kRingFileA);
  if (PendingErrorCode == 0)
    OffsetRingPassRaster(kRingFileB, result, kRingFileA, step, step, rings, colour, mode, settings);
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
}

void OffsetRingsFromContour(const std::string& contour, const std::string& result,
                            TCorrectionSettingsRec& settings, float step, float width,
                            int16_t colour) {
  const int16_t n = RingsPerPass(width, step);
  ClampCornerAngle(settings);
  CreateEmptyFileQuiet(kRingFileA);
  // Clears a code left by earlier work, which would otherwise be taken for a failure of this run.
  PendingErrorCode = 0;
  // Has to come before the copy, so that the contour in the result and the rings cut from it run
  // the same way round.
  if (settings.Side == 0) ReverseContours(contour, -1);
  if (!CopyFileBytesQuiet(contour, result, false)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  OffsetRingPass(contour, result, kRingFileA, step, step, n, colour, 'E', settings);
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
  // Adds the contour behind the last ring, so kRingFileA ends up holding both.
  if (!CopyFileBytesQuiet(contour, kRingFileA, FileExistsQuiet(kRingFileA)) && PendingErrorCode == 0)
    PendingErrorCode = kWorkFileWriteFailed;
}

void MultiParallelContours(const std::string& source, const std::string& target,
                           TCorrectionSettingsRec& settings, int16_t colour, float step,
                           float width) {
  const int16_t n = RingsPerPass(width, step);
  ClampCornerAngle(settings);
  // The target starts empty and receives only the rings, without the source contour that
  // OffsetRingsFromContour puts first.
  CreateEmptyFileQuiet(target);
  CreateEmptyFileQuiet(kRingFileA);
  PendingErrorCode = 0;
  OffsetRingPass(source, target, kRingFileA, step, step, n, colour, 'E', settings);
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
}

void ToolPocketFromContour(const std::string& contour, const std::string& result,
                           TCorrectionSettingsRec& settings, float firstDistance, float step,
                           int16_t colour) {
  ToolPocket(PassKind::Assembled, contour, result, settings, firstDistance, step, colour);
}

void WindowedToolPocket(const std::string& contour, const std::string& result,
                        TCorrectionSettingsRec& settings, float firstDistance, float step,
                        int16_t colour) {
  ToolPocket(PassKind::Windowed, contour, result, settings, firstDistance, step, colour);
}

// Builds the rings with CorrectToolRadius in place of RingPass, each from the ring before. Bit 2
// of the flags forces Side to 1 in the caller's settings. Bit 1 cuts the first ring from the
// prepared contour, and without it the contour itself is the start. Flags of 3 do both.
void CorrectionRings(const std::string& contour, const std::string& result,
                     const std::string& boundary, TCorrectionSettingsRec& settings, float limit,
                     float firstDistance, float ringDistance, int16_t flags, const TBoxRec& box,
                     int16_t colour) {
  if (flags & 2) settings.Side = 1;
  if (flags & 1) {
    OffsetContoursRetry("", kRingFileB, settings.Side, limit, firstDistance, colour, 0);
  } else if (!CopyFileBytesQuiet(contour, kRingFileB, false)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  // With bit 2 the direction of the first ring decides. Otherwise the boundary is added when the
  // contour's direction agrees with the side.
  const bool addBoundary = (flags & 2) ? IsCounterClockwise(kRingFileB)
                                       : uint8_t(IsCounterClockwise(contour)) == settings.Side;
  // The boundary's scratch is a file of its own: the caller's result may be
  // the file the boundary would otherwise pass through.
  if (addBoundary)
    AddBoundaryContour(kRingFileB, kPocketScratchFile, boundary, box, settings.Side, colour);
  // Rings at no distance would repeat the contour for ever.
  if (!(ringDistance >= kSmallestStep)) return;
  // Each round cuts two rings, from B to A and back to B, so the file just written is the source
  // of the next ring.
  for (int n = 0; PendingErrorCode == 0 && n < kPassesMax; ++n) {
    CorrectToolRadius(kRingFileB, kRingFileA, -1, ringDistance, 0.0f, settings);
    // Tested before the append, so the output of a failed step does not reach the result.
    if (PendingErrorCode != 0) break;
    AppendDrawn(kRingFileA, result, colour);
    CorrectToolRadius(kRingFileA, kRingFileB, -1, ringDistance, 0.0f, settings);
    if (PendingErrorCode != 0) break;
    AppendDrawn(kRingFileB, result, colour);
  }
  if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
}

}  // namespace zarn
