// The 3D effect: a drawing turned into a relief that looks like a solid
// seen at an angle. Forms 0 (walls) and 1 (block: walls and the filled
// front face) extrude the selected contours backwards by the depth D, turn
// the prism by A about the vertical axis and tilt it by B about the X axis,
// and the surface facing the viewer becomes the heights. Form 2 turns and
// tilts the part of the current relief inside the contours, as a surface of
// quadrilaterals between cell centres. Angles are in degrees.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Ops of the model beside move-to (11), draw-to (10) and draw-to with Z
// (12): 3D points (reference points, quad starts) and the separator
// between the walls and the front face.
inline constexpr uint8_t kModelPoint = 27;
inline constexpr uint8_t kModelSeparator = 128;

// One crossing of a scan line with a polygon: its X and the height there.
struct TCrossing3D {
  uint8_t Used = 0;
  float X = 0, Z = 0;
};

// The contour records of a selection in order: every draw-to (op 10 or
// 12), and a move-to only when a draw-to follows it.
std::vector<TElementRec> KeepContourRecords(std::span<const TElementRec> records, int32_t count);
// The walls of the kept records (six records a segment) and, withFace, the
// separator and the face; draws become op 10 at Z 0.
std::vector<TElementRec> BuildEffect3DWalls(const std::vector<TElementRec>& kept, float depth,
                                            bool withFace);
// The XYZ box of the model's draw records, each axis of X and Y widened to
// at least 1 mm; the centre.
void Effect3DBox(const std::vector<TElementRec>& model, TElementRec (&box)[2],
                 TElementRec& centre);

// Turns the records about the centre by A, then tilts them by B. flip: a
// move-to gets Z 0 first, and afterwards every Z becomes Zmax - Z (the
// point nearest the viewer at 0). The separator is never touched.
void RotateModel(std::vector<TElementRec>& records, int32_t count, const TElementRec& centre,
                 float A, float B, bool flip);
// The polygon filled into the raster, each cell keeping the larger of its
// value and the height (mm, linear along each span).
void ScanFillPolygonMax(std::span<const TElementRec> records, int32_t count,
                        TReliefRaster& raster, uint8_t display, std::vector<TCrossing3D>& list);

// The kernels into a raster made by the caller.
void FillEffect3DFromContours(TReliefRaster& raster, std::span<const TElementRec> records,
                              int32_t count, bool withFace, uint8_t display, uint8_t position,
                              float L, float S, float B, float A, float D);
void FillEffect3DFromRelief(TReliefRaster& raster, std::span<const TElementRec> records,
                            int32_t count, float F, uint8_t display, uint8_t position, float L,
                            float B, float A);
// The quadrilaterals of form 2 over a raster (rows from the top): five
// records each, op 27 then four op 12, Z the absolute height.
std::vector<TElementRec> ReliefQuadrilaterals(const TReliefRaster& cut);

// The whole construction: the raster created, filled and merged by mode.
void BuildEffect3DFromContours(std::span<const TElementRec> records, int32_t count,
                               bool withFace, uint8_t display, uint8_t mode, uint8_t position,
                               float L, float S, float B, float A, float D);
void BuildEffect3DFromRelief(std::span<const TElementRec> records, int32_t count, float F,
                             uint8_t display, uint8_t mode, uint8_t position, float L, float B,
                             float A);
// The selection (VekAR1.TMP) with its pen-up links made move-tos, by form.
void ComputeEffect3D(int16_t form, uint8_t position, uint8_t mode, uint8_t display, float L,
                     float S, float B, float A, float D);
// The same into a raster made by the caller (the construction frame's
// kernel).
void FillEffect3D(TReliefRaster& raster, int16_t form, uint8_t position, uint8_t display,
                  float L, float S, float B, float A, float D);
// The selection loaded with its pen-up links made move-tos.
std::vector<TElementRec> LoadEffect3DSelection();

}  // namespace zarn
