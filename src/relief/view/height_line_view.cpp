/*
 * Finds the band borders of the relief while holding only two of its rows at a time. The sample
 * behind each screen column becomes a band number, and a pixel goes dark where that number differs
 * from the column to the left or, on a row's last screen line, from the next row. The marks
 * collect in a grey image that must be sized first and is emptied by showing it.
 */
#include "relief/view/height_line_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/software_cursor.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

void NewGreyImage(TGreyImage& image, uint8_t fill) {
  const TScreenAreaRec a = DrawingArea();
  image.width = std::max(0, int32_t(a.Right) - a.Left - 4);
  image.rowCount = std::max(0, int32_t(a.Bottom) - a.Top - 4);
  image.rows.assign(size_t(image.rowCount), std::vector<uint8_t>(size_t(image.width), fill));
}

void ShowGreyImage(TGreyImage& image) {
  const TScreenAreaRec a = DrawingArea();
  // DrawGreyImage takes rows padded to 4 bytes.
  std::vector<uint8_t> line(size_t((image.width + 3) & ~3), 0);
  for (int32_t i = 0; i < image.rowCount; ++i) {
    std::copy(image.rows[size_t(i)].begin(), image.rows[size_t(i)].end(), line.begin());
    TGreyImageRec rec{uint16_t(image.width), 1, line.data()};
    DrawGreyImage(a.Left + 2, a.Top + 2 + i, rec);
  }
  image = TGreyImage{};
}

namespace {

// The band of every screen column's cell in one relief row.
void Bands(const std::vector<int16_t>& cells, const TColumnTable& idx, int32_t n, double min,
           double factor, std::vector<uint8_t>& bands) {
  // For heights 100 to 600 the factor is 0.1, so a sample of 350 gives band 25.
  for (int32_t k = 0; k <= n; ++k)
    bands[size_t(k)] = uint8_t(RoundToInt((double(cells[size_t(idx[size_t(k)])]) - min) * factor));
}

}  // namespace

void ShowHeightLineView() {
  HideCursor();
  TFileVar f;
  if (!OpenByteFile(f, CurrentReliefName(), 0)) return;
  // Zero rows or columns would divide by zero in the scale, equal heights in the factor.
  TReliefHeader h{};
  if (!ReadExactly(f, &h, sizeof h) || h.Rows == 0 || h.Columns == 0 ||
      h.MaxHeight <= h.MinHeight) {
    Close(f);
    return;
  }
  CheckReliefHeader(h);
  const double factor = 50.0 / (double(h.MaxHeight) - h.MinHeight);
  TGreyImage image;
  NewGreyImage(image, kGreyBackground);
  const int32_t rows = h.Rows, columns = h.Columns;
  const double scale =
      std::min(double(image.width) / columns, double(image.rowCount) / rows);
  // The last screen column; it is -1 when the image has no width, and then nothing is drawn into
  // it.
  const int32_t n = std::min(int32_t(kColumnTableSize) - 1, int32_t(columns * scale) - 1);
  TColumnTable idx{};
  ColumnTableByScale(n, columns, idx, float(scale));
  std::vector<int16_t> cells(static_cast<size_t>(columns));
  std::vector<uint8_t> prev(size_t(std::max(n + 1, 1))), cur(prev.size());
  const uint32_t rowBytes = uint32_t(columns) * 2;
  auto readRow = [&](std::vector<uint8_t>& bands) {
    if (!ReadExactly(f, cells.data(), rowBytes)) return false;
    Bands(cells, idx, n, h.MinHeight, factor, bands);
    return true;
  };
  if (n >= 0 && readRow(prev)) {
    int32_t y = 0;
    int32_t i = 0;
    bool complete = false;
    for (;;) {
      // After the last row, or when a read fails, the row is compared with itself, so it gets no
      // border below.
      if (i + 1 >= rows || !readRow(cur)) cur = prev;
      // Relief row i ends on screen row e. At scale 3, row 1 fills screen rows 1 to 3, and only 3
      // also takes the changes towards row 2. Below scale 1, rows that land on a screen row
      // already reached add just their sideways changes.
      const int32_t e = RoundToInt(i * scale);
      if (y < e) {
        for (int32_t s = y + 1; s <= e; ++s) {
          if (s == e && prev[0] != cur[0]) SetGreyPixel(0, s, kGreyLine, image);
          for (int32_t k = 1; k <= n; ++k)
            if (prev[size_t(k - 1)] != prev[size_t(k)] || (s == e && prev[size_t(k)] != cur[size_t(k)]))
              SetGreyPixel(k, s, kGreyLine, image);
        }
        y = e;
      } else {
        for (int32_t k = 1; k <= n; ++k)
          if (prev[size_t(k - 1)] != prev[size_t(k)]) SetGreyPixel(k, y, kGreyLine, image);
      }
      prev = cur;
      ++i;
      if (i >= rows) {
        complete = true;
        break;
      }
      // Esc leaves complete false, and the part drawn so far is still shown.
      if (CheckEscAbort()) break;
    }
    ++y;
    if (complete)
      for (int32_t k = 1; k <= n; ++k)
        if (prev[size_t(k - 1)] != prev[size_t(k)]) SetGreyPixel(k, y, kGreyLine, image);
  }
  ShowGreyImage(image);
  Close(f);
}

}  // namespace zarn
