// The mirrored profile surface ("SURFA2", command 1735): over closed
// contours, every row span (and/or column span) gets a profile rising from
// both of its ends to a ridge, mirrored there. The ridge may lie off the
// middle (asymmetry) and the span may be tilted (one end higher). Both
// directions together combine into their geometric mean: a cushion.
#pragma once

#include <cstdint>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Directions of the passes.
inline constexpr uint8_t kMirrorBoth = 0;     // UNI
inline constexpr uint8_t kMirrorRows = 1;     // HOR
inline constexpr uint8_t kMirrorColumns = 2;  // VER

// The command: 1 new object, 0 re-edit.
void MirrorProfileTool(uint8_t newObject);
// The recompute of object n.
void MirrorProfileRecompute(int32_t n);
// The standard profile of the kind (width, height) over the contours of
// the selection into a construction raster, merged by the mode.
void MirrorProfileRaise(uint8_t mode, uint8_t direction, uint8_t kind, uint8_t show, float tiltY,
                        float tiltX, float asymmetryY, float asymmetryX, float base, float width,
                        float height);
// The passes into the caller's raster with the caller's profile table, over
// the contours of VekAR1.TMP (at most 200000 records).
void MirrorProfileSurface(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                          uint8_t direction, float asymmetryX, float asymmetryY, float tiltX,
                          float tiltY, float base, uint8_t show);

// The span rule on one line of cells: the cells from Round((a - origin) /
// cell) to Round((b - origin) / cell), held to the line's count, get the
// profile mirrored at the ridge (at h (1 + asymmetry) from a, h = |b - a| /
// 2) times the tilt factor t + (1 - t) v / h; write(index, count) combines
// each value.
template <typename Write>
void MirrorSpan(double a, double b, double origin, double cell, int32_t cells,
                const TProfileTableRec& profile, float asymmetry, float tilt, float base,
                float heightStep, Write&& write);

// The tilt factor at distance v from end a of a span of half-length h.
inline double MirrorTiltFactor(float tilt, double v, double h) { return tilt + (1 - tilt) * v / h; }

}  // namespace zarn

#include "relief/construct/mirrored_profile_span.inl"
