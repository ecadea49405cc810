// The 3D view's state in settings section 58 and its facet work files:
// REL4PKT0.TMR, the quads made from the relief grid (52-byte records of
// four 13-byte points, op 11 then three op 12), and RCStege.TMP, a further
// quad file drawn with it whenever it holds more than 13 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

struct TReliefRaster;

// The fields of settings section 58 (116 bytes) the 3D view uses.
struct TFacetViewState {
  float Setting0 = 20.0f;
  uint8_t Bytes4[4] = {1, 1, 3, 3};  // 4, save format, view mode, slope contrast
  float Factor = 1.0f;               // resampling factor of the relief facets
  int16_t Resolution = 1000;         // N, 400..1600
  int16_t Style = 1;                 // 0 grey, 1 shaded, 2 wire frame
  TBox3DRec Extents{};
  TBox3DRec Cube{};
  TElementRec Centre{};
  int16_t Kind = -1;                 // facet source: -1 none, 1 quads, 2 element array
  float AngleXY = 0, AngleYZ = 0, AngleXZ = 0;  // radians
  int16_t Cleared = 0;
  int16_t Source = 0;                // 0 drawing, 1 relief
  uint8_t Cross = 0, Box = 0, Axes = 0;
  int16_t Background = 1;            // 1..9
};
inline constexpr int16_t kFacetKindNone = -1;
inline constexpr int16_t kFacetKindQuads = 1;
inline constexpr int16_t kFacetKindArray = 2;

TFacetViewState ReadFacetViewState();
void WriteFacetViewState(const TFacetViewState& s);

// The quad file and its 52-byte records.
std::string FacetQuadFileName();   // REL4PKT0.TMR
std::string FacetStripFileName();  // RCStege.TMP
inline constexpr size_t kQuadBytes = 52;

// min(1, N^2 / (rows x columns)).
float FacetFactor(int32_t resolution, int32_t rows, int32_t columns);

// The quads of every grid cell whose four heights are not all below the
// threshold in size; extents gets the raster's frame and the Z range of the
// quads written.
void WriteGridQuads(const TReliefRaster& raster, const std::string& fileName, TBox3DRec& extents,
                    float threshold);
// The current relief's quads at the resampling factor of N (byte 8); kind
// 1, angles 0; section 58 written.
void BuildReliefFacets();
// Empties the quad file when the kind is 1; kind -1 and byte 95 := 0.
void ClearFacetFile();

}  // namespace zarn
