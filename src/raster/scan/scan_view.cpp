/*
 * Turns one-bit rows of the scan file into grey rows on the screen. Showing the whole scan or a
 * window first fixes the zoom in SetScanZoom, which also sets the world scale, then derives the
 * view's edges, clears the area and calls DrawScanWindow, which reads row after row and hands each
 * to DrawScanRow. The row preview shares ScanZoom and ScanReduce but takes its factor from
 * ChooseScanPreviewFactor and needs PreparePreviewArea to have run first. World Y counts up from
 * the scan's bottom edge while file rows count down from its top, so the two are converted where
 * they meet.
 */
#include "raster/scan/scan_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "ui/drawing_frame.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

int32_t ScanZoom = 1;
uint8_t ScanReduce = 0;
int32_t PreviewAreaBytes = 0;
int32_t PreviewAreaRows = 0;
int32_t PreviewFirstRow = 0;

namespace {

constexpr int16_t kBlack = 274;
constexpr uint8_t kInkGrey = 0;
constexpr uint8_t kPaperGrey = 255;

// Both edges belong to the area, hence the + 1: rows 20 to 419 are 400 rows.
int32_t AreaRows() { return ScreenBottom - ScreenTop + 1; }
int32_t AreaColumns() { return ScreenRight - ScreenLeft + 1; }

float CurrentScale() {
  const float pixel = ScanPixelSize();
  if (!(pixel > 0.0f)) return 1.0f;
  return ScanReduce ? (1.0f / float(ScanZoom)) / pixel : float(ScanZoom) / pixel;
}

// One row of the scan file; bytes the file lacks are white.
class ScanRowReader {
 public:
  // If the file does not open, size_ stays 0 and HasRow is false for every row.
  ScanRowReader() {
    Assign(file_, ScanFilePath());
    Reset(file_, 1, 0);
    if (file_.IsOpen()) size_ = FileSize64(file_);
  }
  ~ScanRowReader() {
    if (file_.IsOpen()) Close(file_);
  }
  bool Open() const { return file_.IsOpen(); }
  // Whether the file holds any byte of row r.
  bool HasRow(int32_t r, int32_t rowBytes) const { return int64_t(r) * rowBytes < size_; }
  void Read(int32_t r, int32_t rowBytes, int32_t firstByte, int32_t count, uint8_t* out) {
    // Clearing to 0 bits (white) first means that a read cut short by the file's end leaves white
    // pixels, so got needs no check.
    std::fill(out, out + count, uint8_t(0));
    const int64_t at = int64_t(r) * rowBytes + firstByte;
    if (at >= size_ || count <= 0) return;
    Seek64(file_, at);
    uint32_t got = 0;
    BlockRdL(file_, out, uint32_t(count), got);
  }

 private:
  TFileVar file_;
  int64_t size_ = 0;
};

}  // namespace

// Divides by the pixel size, so callers make sure that it is above 0 before they call.
void SetScanZoom(float wanted) {
  const float pixel = ScanPixelSize();
  float scale;
  if (wanted >= 1.0f) {
    ScanReduce = 0;
    int32_t n = int32_t(std::min(8.0f, std::nearbyint(wanted)));
    if (n == 7) n = 6;
    ScanZoom = n;
    scale = float(n) / pixel;
  } else {
    // Written as a negated comparison so that a NaN also ends up at the lower limit, which gives
    // the largest reduction, 140 + 1 = 141.
    if (!(wanted >= 0.0071425f)) wanted = 0.0071425f;
    ScanReduce = 1;
    // The + 1 makes n larger than 1 / wanted, so a fitted scan does not spill over the area: 0.3
    // gives 3 + 1 = 4, and 0.5 gives 3. In this branch n is at least 2.
    ScanZoom = int32_t(1.0f / wanted) + 1;
    scale = (1.0f / float(ScanZoom)) / pixel;
  }
  ScaleX = scale;
  ScaleY = scale;
}

void ChooseScanPreviewFactor(int32_t rows, int32_t rowBytes, int32_t areaRows,
                             int32_t areaBytes, int32_t& n, uint8_t& reduce) {
  areaRows = std::max(areaRows, 1);
  areaBytes = std::max(areaBytes, 1);
  // Division rounded up, in 64 bits so the sum cannot overflow: 1000 rows in an area of 400 give
  // 1399 / 400 = 3.
  const int32_t byRows = int32_t((int64_t(rows) + areaRows - 1) / areaRows);
  const int32_t byBytes = int32_t((int64_t(rowBytes) + areaBytes - 1) / areaBytes);
  n = std::max(byRows, byBytes);
  if (n <= 1) {
    n = 1;
    reduce = 0;
  } else {
    reduce = 1;
  }
}

void PreparePreviewArea() {
  PreviewAreaBytes = AreaColumns() / 8;
  PreviewAreaRows = ScreenBottom - ScreenTop + 1;
  PreviewFirstRow = ScreenTop;
}

void ShowScanZoomFactor(int32_t n, uint8_t reduce) {
  DrawCoordinateBoxes(false);
  std::string number = std::to_string(n);
  if (number.size() > 4) number.resize(4);
  SetColor(kBlack);
  OutTextOpaque(ScreenRight + 8, SidePanelUpperArea.Top + 4, (reduce ? "1/" : "") + number);
}

void DrawScanRow(const uint8_t* row, int32_t bits, int32_t screenRow, int32_t n, uint8_t reduce) {
  if (screenRow <= ScreenTop || screenRow > ScreenBottom || bits <= 0) return;
  const int32_t columns = AreaColumns();
  std::vector<uint8_t> image;
  image.reserve(size_t(columns) + 4);
  if (reduce) {
    for (int32_t j = 0; j < columns && int64_t(j) * n < bits; ++j) {
      const int32_t c = j * n;
      // Bit 7 is the leftmost pixel of a byte: column 10 is bit 7 - 2 = 5 of byte 1.
      image.push_back(((row[c >> 3] >> (7 - (c & 7))) & 1) ? kInkGrey : kPaperGrey);
    }
  } else {
    for (int32_t c = 0; c < bits && int32_t(image.size()) < columns; ++c) {
      const uint8_t v = ((row[c >> 3] >> (7 - (c & 7))) & 1) ? kInkGrey : kPaperGrey;
      for (int32_t k = 0; k < n && int32_t(image.size()) < columns; ++k) image.push_back(v);
    }
  }
  // The width is taken before the row is padded to a multiple of 4 bytes: 10 pixels keep w = 10 in
  // a 12-byte row.
  const uint16_t w = uint16_t(image.size());
  image.resize((image.size() + 3) & ~size_t(3), kPaperGrey);
  TGreyImageRec rec{w, 1, image.data()};
  DrawGreyImage(ScreenLeft, screenRow, rec);
}

void DrawScanWindow(int32_t firstByte, int32_t rowsToBottom, int32_t n, uint8_t reduce) {
  ScanRowReader reader;
  if (!reader.Open() || ScanWidth < 8 || n < 1) return;
  const int32_t rowBytes = ScanWidth / 8;
  if (firstByte < 0) firstByte = 0;
  if (firstByte >= rowBytes) return;
  const int32_t areaRows = AreaRows();
  const int32_t fitRows = reduce ? areaRows * n : areaRows / n;
  int32_t first = rowsToBottom - fitRows;
  int32_t screenRow = ScreenTop;
  if (first < 0) {
    // A scan shorter than the area starts lower down so that it still ends on the bottom row. With
    // 1000 rows, 400 area rows and n = 3, first is -200, so 66 screen rows are skipped and the 334
    // drawn rows fill the rest.
    screenRow += reduce ? (-first) / n : (-first) * n;
    first = 0;
  }
  const int32_t lastRow = std::min(ScanHeight, rowsToBottom);
  if (reduce) {
    const int32_t count = rowBytes - firstByte;
    std::vector<uint8_t> row(size_t(count), 0);
    for (int32_t r = first; r < lastRow && screenRow <= ScreenBottom; r += n, ++screenRow) {
      if (!reader.HasRow(r, rowBytes)) break;
      reader.Read(r, rowBytes, firstByte, count, row.data());
      DrawScanRow(row.data(), count * 8, screenRow, n, 1);
    }
  } else {
    // The extra byte covers the remainder of the division; DrawScanRow cuts the surplus. 805
    // columns at n = 1 take 101 bytes, 808 pixels, of which 805 are drawn.
    const int32_t count = std::min(AreaColumns() / n / 8 + 1, rowBytes - firstByte);
    std::vector<uint8_t> row(size_t(count), 0);
    for (int32_t r = first; r < lastRow && screenRow <= ScreenBottom; ++r) {
      if (!reader.HasRow(r, rowBytes)) break;
      reader.Read(r, rowBytes, firstByte, count, row.data());
      for (int32_t k = 0; k < n && screenRow <= ScreenBottom; ++k, ++screenRow)
        DrawScanRow(row.data(), count * 8, screenRow, n, 0);
    }
  }
}

void ShowWholeScan() {
  if (!ScanRasterPresent() || !(ScanPixelSize() > 0.0f)) {
    ClearDrawingArea();
    return;
  }
  float x = std::min(float(AreaRows()) / float(ScanHeight), float(AreaColumns()) / float(ScanWidth));
  x = std::min(x, 4.0f);
  SetScanZoom(x);
  ViewLeft = 0.0f;
  ViewBottom = 0.0f;
  // The edges depend on ScaleX and ScaleY, so they can be set only after SetScanZoom.
  ViewRight = float(ScreenRight - ScreenLeft) / ScaleX;
  ViewTop = float(ScreenBottom - ScreenTop) / ScaleY;
  ClearDrawingArea();
  ShowScanZoomFactor(ScanZoom, ScanReduce);
  DrawScanWindow(0, ScanHeight, ScanZoom, ScanReduce);
}

void ShowScanWindow(TBoxRec box) {
  const float pixel = ScanPixelSize();
  if (!ScanRasterPresent() || !(pixel > 0.0f)) return;
  // The box is a packed record: its fields are copied before use.
  const float boxLeft = box.Min.X, boxBottom = box.Min.Y;
  // Keeps the left edge at least 10 pixels inside the scan's right edge, so a box beyond the scan
  // still shows a strip of it.
  float left = std::min(boxLeft, float(ScanWidth - 10) * pixel);
  float bottom = std::min(boxBottom, float(ScanHeight - 10) * pixel);
  float right = box.Max.X, top = box.Max.Y;
  if (left < 0.0f) {
    if (right < 0.0f) return;
    // The box is shifted as a whole and keeps its width: -5 to 95 becomes 0 to 100.
    right -= left;
    left = 0.0f;
  }
  if (bottom < 0.0f) {
    if (top < 0.0f) return;
    top -= bottom;
    bottom = 0.0f;
  }
  if (!(right > left) || !(top > bottom)) return;
  const float x = std::min(pixel * float(AreaRows()) / (top - bottom),
                           pixel * float(AreaColumns()) / (right - left));
  SetScanZoom(x);
  // DrawScanWindow starts on a whole byte, so the view's left edge must be a multiple of 8 pixels
  // or world and picture would disagree. With 0.1 mm pixels, 1.7 mm is pixel 17 and becomes 16, or
  // 1.6 mm.
  left = pixel * 8.0f * std::nearbyint(left / pixel / 8.0f);
  bottom = pixel * std::nearbyint(bottom / pixel);
  ViewLeft = left;
  ViewBottom = bottom;
  ViewRight = left + float(ScreenRight - ScreenLeft) / ScaleX;
  ViewTop = bottom + float(ScreenBottom - ScreenTop) / ScaleY;
  ClearDrawingArea();
  ShowScanZoomFactor(ScanZoom, ScanReduce);
  DrawScanWindow(int32_t(std::nearbyint(left / pixel)) / 8,
                 ScanHeight - int32_t(std::nearbyint(bottom / pixel)), ScanZoom, ScanReduce);
}

// Choosing the zoom anew gives the same factor, because the view spans one screen pixel less than
// the area: at 1/3 over 800 columns the wanted scale is 800 / (799 * 3), whose inverse 2.996 is
// cut to 2 and raised to 3.
void RedrawScanWindow() {
  TBoxRec box{};
  box.Min.X = ViewLeft;
  box.Min.Y = ViewBottom;
  box.Max.X = ViewRight;
  box.Max.Y = ViewTop;
  ShowScanWindow(box);
}

void InputScanWindow(TBoxRec& box, bool& valid) {
  valid = false;
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  if (!ok) return;
  const float pixel = ScanPixelSize();
  auto snap = [&](float v, int32_t limit) {
    const float n = std::clamp(std::nearbyint(v / pixel), 0.0f, float(limit));
    return n * pixel;
  };
  // The XOR outline drawn by the input is drawn once more to erase it.
  SetWriteMode(platform::kRop2XorPen);
  int16_t x1, y1, x2, y2;
  // Uses the corners as they were entered; after snapping, the outline could fall on other pixels
  // and would not be erased.
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  DrawRectOutline(x1, y1, x2, y2);
  ResetWriteMode();
  const float wx1 = box.Min.X, wx2 = box.Max.X, wy1 = box.Min.Y, wy2 = box.Max.Y;
  box.Min.X = snap(std::min(wx1, wx2), ScanWidth);
  box.Max.X = snap(std::max(wx1, wx2), ScanWidth);
  const float lo = std::min(wy1, wy2), hi = std::max(wy1, wy2);
  box.Min.Y = snap(lo, ScanHeight);
  box.Max.Y = snap(hi, ScanHeight);
  valid = box.Max.X > box.Min.X && box.Max.Y > box.Min.Y;
}

void ZoomScanWindow(uint8_t mode) {
  if (!ScanRasterPresent()) return;
  if (mode == 1) {
    TBoxRec box{};
    bool valid = false;
    InputScanWindow(box, valid);
    if (valid) ShowScanWindow(box);
    return;
  }
  const float cx = (ViewLeft + ViewRight) / 2.0f, cy = (ViewBottom + ViewTop) / 2.0f;
  const float w = ViewRight - ViewLeft, h = ViewTop - ViewBottom;
  TBoxRec box{};
  // Edges below 0 are shifted by ShowScanWindow: a view from 0 to 100 asks for -100 to 200 and is
  // shown as 0 to 300.
  box.Min.X = cx - 1.5f * w;
  box.Max.X = cx + 1.5f * w;
  box.Min.Y = cy - 1.5f * h;
  box.Max.Y = cy + 1.5f * h;
  ShowScanWindow(box);
}

void PreviewScanRow(const uint8_t* row, int32_t i, int32_t byteCount) {
  const int32_t n = std::max(ScanZoom, 1);
  if (ScanReduce && n >= 2) {
    // With n = 3, rows 0, 3 and 6 go to the first three preview rows and the rows between are
    // dropped.
    if (i % n != 0) return;
    DrawScanRow(row, byteCount * 8, PreviewFirstRow + i / n, n, 1);
    return;
  }
  if (int64_t(i) * n > PreviewAreaRows) return;
  const int32_t bits = std::min(byteCount, std::max(PreviewAreaBytes, 1)) * 8;
  for (int32_t k = 0; k < n; ++k) DrawScanRow(row, bits, PreviewFirstRow + i * n + k, n, 0);
}

void PreviewWholeScan(int32_t width, int32_t height) {
  PreparePreviewArea();
  const int32_t rowBytes = width / 8;
  // Replaces the zoom factor but not ScaleX and ScaleY, so world coordinates fit the factor again
  // only after SetScanZoom.
  ChooseScanPreviewFactor(height, rowBytes, PreviewAreaRows, PreviewAreaBytes, ScanZoom, ScanReduce);
  ScanRowReader reader;
  if (!reader.Open() || rowBytes <= 0) return;
  const int32_t n = ScanZoom;
  // Rows past this limit would land below the area, so they are not read: 400 area rows at 1/3
  // need 1200 scan rows at most.
  const int64_t limit = ScanReduce ? int64_t(PreviewAreaRows) * n : (PreviewAreaRows + n - 1) / n;
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  for (int32_t r = 0; r < height && r < limit && reader.HasRow(r, rowBytes); ++r) {
    reader.Read(r, rowBytes, 0, rowBytes, row.data());
    PreviewScanRow(row.data(), r, rowBytes);
  }
}

}  // namespace zarn
