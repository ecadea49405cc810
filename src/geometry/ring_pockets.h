// Clearing the inside of contours, or the area between contours and a
// boundary, by rings parallel to the contour, built on the three stages of
// the offset engine. A ring pass prepares one source and writes rings at
// one, two, ... n steps from it; a ring series repeats passes, each from the
// last ring of the one before, until nothing is left. A pass whose ring
// leaves its box or cannot be assembled is repeated with a larger working
// tolerance, a smaller corner angle and a coarser point tolerance. The
// windowed family keeps only the parts of each raw offset that lie at full
// distance; the correction rings repeat a complete tool-radius correction.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kRingFileA = "VekAR8.TMP";
inline constexpr const char* kRingFileB = "VekAR11.TMP";
inline constexpr const char* kRingReducedFile = "VekAR9.TMP";
inline constexpr const char* kPocketBoundaryFile = "VekAR10.TMP";
inline constexpr const char* kPocketScratchFile = "VekAR12.TMP";
inline constexpr const char* kPocketFirstRingFile = "VekAR3.TMP";
inline constexpr const char* kWindowedRawFile = "VekAR2.TMP";

// Codes of the ring routines (with the engine's own).
constexpr int32_t kRingsCrossing = 2;
constexpr int32_t kRingsNothingLeft = 100;
constexpr int32_t kRingsOutsideBox = 103;
constexpr int32_t kRingsStagePending = -2;

// The point tolerance of stage 1 for a ring step.
float PointTolForStep(float step);
// Rings per pass for a width: width / step rounded, held to 1 .. 100; a
// step that is not above 0 gives 1.
int16_t RingsPerPass(float width, float step);
// Appends {op 128, 0, 0, width}: the contour index links the rings that
// follow with 0.7 x that width.
void AppendWidthMarker(const std::string& name, float width);

// Stage 3 with piece assembly into the target from the tables the last
// stage 2 prepared, retried at growing distances on loose pieces.
void OffsetPreparedRetry(const std::string& target, uint8_t side, int16_t colour, float limit,
                         float distance, uint8_t finalTry);

// One preparation, rings at step .. rings x step; each ring replaces the
// next file and is appended to the result. Mode 'V' keeps rings inside the
// source's box grown by 0.01, 'E' by the working tolerance.
void OffsetRingPass(const std::string& source, const std::string& result, const std::string& next,
                    float step, float widthStart, int16_t rings, int16_t colour, char mode,
                    TCorrectionSettingsRec& settings);
// The pass of the raster pocket: mode from its caller, smaller retry steps
// that lower the corner angle in the caller's record.
void OffsetRingPassRaster(const std::string& source, const std::string& result,
                          const std::string& next, float step, float widthStart, int16_t rings,
                          int16_t colour, char mode, TCorrectionSettingsRec& settings);
void WindowedRingPass(const std::string& source, const std::string& result,
                      const std::string& next, float step, float widthStart, int16_t rings,
                      int16_t colour, TCorrectionSettingsRec& settings);

// The raw offset at r (with the region points below the level) clipped to
// the parts at full distance, appended to the result.
void OffsetOpenAtDistance(const std::string& next, const std::string& result, uint8_t side,
                          float distance, float limit, int16_t colour);
// Appends the parts of the source's paths whose Z is at least 0.49 to the
// result, Z = 0, cut where they pass that level.
void ClipPathByWeight(const std::string& source, const std::string& result, int16_t colour);

// Ring series from VekAR11.TMP until nothing is left (code 100 cleared).
void OffsetRingsInward(const std::string& result, int16_t ringsPerPass, int16_t colour, float step,
                       TCorrectionSettingsRec& settings);
void WindowedRingsInward(const std::string& result, int16_t ringsPerPass, int16_t colour,
                         float step, TCorrectionSettingsRec& settings);
void OffsetRingPassOnce(const std::string& result, int16_t rings, int16_t colour, float step,
                        TCorrectionSettingsRec& settings);

// Pocket from the tables the caller prepared: width marker, first ring at
// the first distance, the boundary unless done, then a ring series.
void ContourParallelPocket(const std::string& result, const std::string& boundary,
                           uint8_t boundaryDone, float limit, float firstDistance, float step,
                           float width, TCorrectionSettingsRec& settings, const TBoxRec& box,
                           int16_t colour);
void WindowedParallelPocket(const std::string& ignored, const std::string& result,
                            const std::string& boundary, float limit, float firstDistance,
                            float step, float unused, uint8_t boundaryDone,
                            TCorrectionSettingsRec& settings, const TBoxRec& box, int16_t colour);
void RasterRingPocket(const std::string& ignored, const std::string& result,
                      TCorrectionSettingsRec& settings, float limit, float firstDistance,
                      float step, int16_t rings, int16_t colour, char mode);
// Outward rings around the contour file, n = width / step of them.
void OffsetRingsFromContour(const std::string& contour, const std::string& result,
                            TCorrectionSettingsRec& settings, float step, float width,
                            int16_t colour);
// The source's parallel contours at step, 2 x step, ... (width / step of
// them, rounded, 1 to 100) on the settings' side into the target (created
// anew); the settings' corner angle is held to 10..30 degrees.
void MultiParallelContours(const std::string& source, const std::string& target,
                           TCorrectionSettingsRec& settings, int16_t colour, float step,
                           float width);
// A pocket that prepares its own tables from the contour file.
void ToolPocketFromContour(const std::string& contour, const std::string& result,
                           TCorrectionSettingsRec& settings, float firstDistance, float step,
                           int16_t colour);
void WindowedToolPocket(const std::string& contour, const std::string& result,
                        TCorrectionSettingsRec& settings, float firstDistance, float step,
                        int16_t colour);
// Rings by repeated complete tool-radius correction. Flags: 1 the first
// ring from the prepared tables, 2 offset right of the travel.
void CorrectionRings(const std::string& contour, const std::string& result,
                     const std::string& boundary, TCorrectionSettingsRec& settings, float limit,
                     float firstDistance, float ringDistance, int16_t flags, const TBoxRec& box,
                     int16_t colour);

}  // namespace zarn
