// The height-line view of the current relief: its height range cut into 50
// bands, a dark pixel wherever the band changes between neighbouring
// samples, built off-screen in a grey image the size of the drawing area
// and shown in one pass. Nothing is written to any file. The grey image is
// shared with the projection view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn {

inline constexpr uint8_t kGreyBackground = 240;
inline constexpr uint8_t kGreyLine = 42;

// One line of grey levels per screen row of the drawing area.
struct TGreyImage {
  int32_t width = 0;
  int32_t rowCount = 0;
  std::vector<std::vector<uint8_t>> rows;
};

// Width = drawing-area right - left - 4, rows = bottom - top - 4 (0 when
// the area is smaller), every pixel at the fill level.
void NewGreyImage(TGreyImage& image, uint8_t fill);
// Draws row i at (area left + 2, area top + 2 + i), then frees the image.
void ShowGreyImage(TGreyImage& image);
// Pixels outside the image are ignored.
inline void SetGreyPixel(int32_t x, int32_t y, uint8_t level, TGreyImage& image) {
  if (x >= 0 && x < image.width && y >= 0 && y < image.rowCount)
    image.rows[size_t(y)][size_t(x)] = level;
}

// Code 1746.
void ShowHeightLineView();

}  // namespace zarn
