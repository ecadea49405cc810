// Whole-relief geometric transforms on a raster in memory: mirror in X, Y
// and Z, the quarter turn, the change of cell sizes and height scale in a
// relief file's header, and the tilt about the X or Y axis. Both cell kinds
// pass through the raster accessors, as heights in mm.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"

namespace zarn {

struct TReliefRaster;

// Mirror kinds: 1 in X (rows reversed), 2 in Y (row order reversed), 3 in Z
// (h := max + min - h with the header's range in mm), 4 in X and Z; any
// other kind writes the relief back unchanged. Empty cells stay empty under
// a Z mirror: a mirrored hole must not read as material. The range is
// rescanned before the raster is written.
void MirrorReliefRaster(const std::string& source, const std::string& destination,
                        uint8_t kind);
void MirrorRasterInMemory(TReliefRaster& raster, uint8_t kind);

// A quarter turn: rows and columns (and cell X and cell Y) change places.
// With the flag set new(i, j) = old(row j, column columns - 1 - i), with it
// clear new(i, j) = old(row rows - 1 - j, column i); the flag set and then
// clear gives the start back.
void TurnReliefRaster(TReliefRaster& raster, uint8_t flag);
void TurnReliefFile(const std::string& source, const std::string& destination, uint8_t flag);

// Mode 'M': cell X := x / (columns - 1), cell Y := y / (rows - 1) (a single
// column or row keeps its cell size), the heights to span z; any other mode
// scales by percentages. Float reliefs have their heights rewritten in the
// file (ScaleFloatReliefHeights) when the factor differs from 1 by more than
// 0.0002; 16-bit reliefs change only their step. Returns the height factor,
// or 0 when a float relief's heights could not be rewritten (the file is
// then as it was).
float ScaleHeaderSizes(const std::string& name, TReliefHeader& header, char mode, float x,
                       float y, float z);
// Every height above the empty mark times the factor, min Z and max Z once,
// the header as given; written through a temporary file, so a short read or
// write leaves the file byte for byte as it was and gives false (the header
// unchanged too).
bool ScaleFloatReliefHeights(const std::string& name, TReliefHeader& header, float factor);
// Reads the header, scales it and writes it back in place (not when the
// heights could not be rewritten: factor 0).
void ScaleReliefFile(const std::string& name, char mode, float x, float y, float z,
                     float& factor);

// Tilts the source into the destination (allocated with the source's
// header by the caller): angleY leans the relief along its rows, angleX
// along its columns (radians, held to +-89 degrees). The cosine flag
// shortens the heights by the cosine of the angle. A tilt along the columns
// only raises cells, so a destination tilted that way alone must hold the
// lowest level beforehand. Both angles 0 copy the rows.
void TiltReliefRaster(TReliefRaster& source, TReliefRaster& destination, uint8_t cosine,
                      float angleY, float angleX, uint8_t progress);

}  // namespace zarn
