/*
 * Draws reliefs into the drawing area by height, slope, shading or a threshold, and maps cells to
 * screen positions and back. A file view opens the file, finds the visible cells, builds a table
 * from pixel to column and then draws one image line per screen row, reading a stored row only
 * when it changes. Shading instead loads the whole relief into memory, replaces its heights by
 * brightness and draws that raster. The views share the world view's edges and scales, the palette
 * bounds and the relief settings, whose byte 6 selects the kind of view.
 */
#include "relief/model/files/relief_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <memory>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/model/files/float_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint32_t kShadowRgb = 0x965050;  // red 80, green 80, blue 150
constexpr float kMinFrameSize = 0.1f;

// Copied byte by byte because the packed header puts floats at offsets such as 10 and 14, which
// are not aligned for a float.
float FloatAt(const uint8_t* header, size_t offset) {
  float v;
  std::memcpy(&v, header + offset, sizeof v);
  return v;
}
uint16_t WordAt(const uint8_t* header, size_t offset) {
  // Low byte first, as the file stores its words.
  return uint16_t(header[offset] | header[offset + 1] << 8);
}

// Fills the rectangle where it lies within the drawing area.
void FillClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = std::max<int32_t>(x1, ScreenLeft);
  y1 = std::max<int32_t>(y1, ScreenTop);
  x2 = std::min<int32_t>(x2, ScreenRight);
  y2 = std::min<int32_t>(y2, ScreenBottom);
  // A rectangle wholly outside the drawing area comes out inverted after the clipping and is
  // dropped here.
  if (x1 > x2 || y1 > y2) return;
  FillBarRGB(x1, y1, x2, y2, kShadowRgb);
}

}  // namespace

bool ReadReliefFrameInfo(const std::string& name, TReliefFrameInfo& info) {
  // Also turns away a missing file, whose size does not reach the header's 128 bytes.
  if (GetFileSize(name) < kReliefHeaderBytes) return false;
  uint8_t header[kReliefHeaderBytes];
  if (!ReadFileHead(name, header, kReliefHeaderBytes)) return false;
  // The header is taken raw, without either repair, so no warning box can appear here. The record
  // is filled even when the test below then gives false, so callers must go by the result.
  info.rows = WordAt(header, 2);
  info.columns = WordAt(header, 4);
  info.cellX = FloatAt(header, 10);
  info.cellY = FloatAt(header, 14);
  info.originX = FloatAt(header, 22);
  info.originY = FloatAt(header, 26);
  return std::isfinite(info.originX) && std::isfinite(info.originY) && info.cellX > 0.0f &&
         info.cellY > 0.0f && std::isfinite(info.cellX) && std::isfinite(info.cellY);
}

// --- Helpers --------------------------------------------------------------------------

namespace {

constexpr int32_t kMaxPictureWidth = 3198;
constexpr int16_t kTextTooLarge = 4105;
constexpr int16_t kTextHeightInstead = 4106;
constexpr int64_t kShadeByteLimit = 1073741823;
constexpr const char* kConstructionOutlineFile = "VekArZw.TMP";

std::string Trim(const std::string& text) {
  std::string s = TrimLeadingBlanks(text);
  TrimTrailingBlanks(s, 256);
  return s;
}

int32_t SlopeFactor(uint8_t byte7) {
  switch (byte7) {
    case 2: return 8;
    case 3: return 16;
    case 4: return 32;
    case 5: return 64;
    default: return 4;
  }
}

// A relief file open for the views: its repaired header and row reads at
// 64-bit positions.
class ReliefRows {
 public:
  // minUnits: the views draw nothing for a file of at most that many 2-byte
  // units.
  bool Open(const std::string& name, int64_t minUnits) {
    Assign(f_, name);
    Reset(f_, 1, 0);
    if (!f_.IsOpen()) return false;
    // Units are 2 bytes, so a minUnits of 128 asks for more than 256 bytes: the header and over 64
    // cells.
    if (FileSize64(f_) <= 2 * minUnits) return false;
    uint32_t got = 0;
    BlockRdL(f_, &h, sizeof h, got);
    if (got != sizeof h) return false;
    // The loud repair also replaces a zero cell size or step, by which the views divide later.
    CheckReliefHeader(h);
    return true;
  }
  // Cells from column `first` on of stored row r; false when fewer came.
  bool Read(int64_t r, int32_t first, int32_t n, int16_t* cells) {
    // Callers rely on this test for screen rows below the relief: a row number of Rows or more
    // gives false and ends their loop.
    if (r < 0 || r >= h.Rows || first < 0 || n <= 0 || first + n > h.Columns) return false;
    // The row number is 64-bit and carries the whole product with it. Row 40000 of a relief 60000
    // columns wide starts at byte 4800000128, beyond 32 bits.
    Seek64(f_, int64_t(sizeof h) + 2 * (r * h.Columns + first));
    uint32_t got = 0;
    BlockRdL(f_, cells, uint32_t(n) * 2, got);
    return got == uint32_t(n) * 2;
  }
  ~ReliefRows() {
    // Closes the file on every way out of a view, including the early returns after a failed Open.
    if (f_.IsOpen()) Close(f_);
  }
  TReliefHeader h{};

 private:
  TFileVar f_;
};

// The stored row (file order) that screen row y shows.
int64_t StoredRowAt(const TReliefHeader& h, int32_t y) {
  const float cellY = h.CellY, originY = h.OriginY;
  // The screen row becomes a world Y, then the nearest row counted from the bottom, then is turned
  // over because the top row is stored first. With 100 rows of 1 mm from Y 0, view bottom 0 and
  // scale 2, a pixel 20 above the bottom is 10 mm up and shows row 89. Above the relief the result
  // is negative, below it Rows or more; callers handle both.
  return int64_t(h.Rows) - 1 -
         RoundToInt((double(ScreenBottom - y) / ScaleY + ViewBottom - originY) / cellY);
}

// An image line of `width` pixels, padded as the image drawing wants it.
class ImageLine {
 public:
  // The buffer is rounded up to a multiple of 4 bytes, so a width of 5 takes 8; the image itself
  // is still given the true width.
  explicit ImageLine(int32_t width) : width_(width), pixels_((size_t(width) + 3) & ~size_t(3), 0) {}
  uint8_t& operator[](int32_t k) { return pixels_[size_t(k)]; }
  void Draw(int32_t x, int32_t y) const {
    TGreyImageRec image;
    image.width = uint16_t(width_);
    image.height = 1;
    image.pixels = pixels_.data();
    DrawGreyImage(x, y, image);
  }

 private:
  int32_t width_;
  std::vector<uint8_t> pixels_;
};

// The colour of a cell through the table; counts beyond the table take its
// nearest entry.
uint8_t TableColour(const THeightColourTable& table, int32_t cell, int32_t min) {
  // The table's entry 0 belongs to the lowest count, hence the subtraction, done in 32 bits
  // because the distance can exceed a 16-bit count.
  return table[size_t(std::clamp(cell - min, 0, 65535))];
}

// The image lines of a relief file, one per screen row from the top: the
// n cells from column `first` of the stored row each row shows (read once
// while it repeats), each pixel the colour of its table's cell. A short
// read ends the picture; with `escape` Esc is asked after every row.
template <typename Colour>
void DrawFileRows(ReliefRows& file, const TVisibleRaster& v, int32_t first, int32_t n,
                  const TColumnTable& columns, bool escape, Colour colour) {
  if (n < 1) return;
  std::vector<int16_t> cells(static_cast<size_t>(n));
  ImageLine line(v.width);
  // No row that gets as far as the comparison is negative, so -1 forces the first read.
  int64_t previous = -1;
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom; ++y) {
    const int64_t r = StoredRowAt(file.h, y);
    // Screen rows above the relief are passed over, as the picture may still begin further down;
    // rows below it make Read fail and end the loop.
    if (r < 0) continue;
    if (r != previous) {
      if (!file.Read(r, first, n, cells.data())) break;
      // The table's entries count from `first`, the column at which the read began. The clamp
      // keeps an entry beyond the n cells read on the last of them.
      for (int32_t k = 0; k < v.width; ++k)
        line[k] = colour(cells[size_t(std::clamp(columns[size_t(k)], 0, n - 1))]);
      previous = r;
    }
    line.Draw(v.screenX, y);
    if (escape && CheckEscAbort()) break;
  }
}

bool Drawable(const TVisibleRaster& v) {
  return v.lastColumn > v.firstColumn && v.lastRow > v.firstRow && v.width > 0;
}

// Colour by height of a relief file: the current relief (columns through
// the screen) or a background relief (columns from the first visible one,
// the table scaled by the contrast, Esc after every row).
void DrawByHeight(const std::string& name, bool background) {
  ReliefRows file;
  if (!file.Open(name, background ? 128 : 64)) return;
  const TReliefHeader& h = file.h;
  const TVisibleRaster v = VisibleRasterRange(h);
  if (!Drawable(v)) return;
  // The table has an entry for every possible count distance, 0 to 65535, and is kept on the heap
  // instead of the stack. For a background relief the contrast counts in tenths and without its
  // sign: 15 or -15 scales by 1.5.
  auto table = std::make_unique<THeightColourTable>();
  if (background)
    BuildScaledHeightColourTable(h.MaxHeight, h.MinHeight, *table,
                                 float(std::abs(int32_t(BackgroundReliefContrast))) / 10.0f);
  else
    BuildHeightColourTable(h.MaxHeight, h.MinHeight, *table);
  TColumnTable columns{};
  if (background)
    ColumnTableByView(v.width, v.count, columns, h.CellX);
  else
    ColumnTableByScreen(v.width, h.Columns, v.screenX, columns, h.OriginX, h.CellX);
  // Has to match the table chosen above: the screen table gives column numbers of the whole row,
  // so the whole row is read from 0; the view table counts from the first visible column, so the
  // read starts there.
  const int32_t first = background ? v.firstColumn : 0;
  const int32_t n = background ? std::min<int32_t>(v.count, h.Columns - first) : h.Columns;
  DrawFileRows(file, v, first, n, columns, background,
               [&](int16_t cell) { return TableColour(*table, cell, h.MinHeight); });
}

// The raster's size in bytes is above what shading may take: the warning,
// the view mode set to colour by height and the log line.
bool TooLargeToShade(int64_t rows, int64_t columns) {
  // Worked out in 64 bits, as large reliefs exceed 32. A square of 23170 cells a side takes
  // 1073697800 bytes and passes; 23171 a side does not.
  if (rows * columns * 2 <= kShadeByteLimit) return false;
  const std::string first = Trim(GetText(kTextTooLarge, -39));
  const std::string second = Trim(GetText(kTextHeightInstead, -39));
  ShowWarning(first + "\r\n" + second);
  // The whole settings record is read, changed in one byte and written back, so the other settings
  // survive. With byte 6 at 1, the next DrawCurrentRelief draws by height without coming here.
  TReliefSettings s = ReliefSettings();
  s[6] = 1;
  WriteReliefSettings(s);
  AppendLogLine(1105, first + " " + second);
  return true;
}

}  // namespace

int32_t RoundToInt(double v) {
  // Not a number has to be caught first, as the clamp would let it through and its conversion to
  // an integer is undefined.
  if (!(v == v)) return 0;
  // Held to +-2000000000, within 32 bits, before the conversion. In the default rounding mode
  // halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

uint8_t ReliefOverlayFlags[2] = {1, 1};
uint8_t ReliefOutlineFlags[kReliefOutlineFlagCount] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void MirrorReliefOutlineFlag() {
  // The layer number is clamped, so one outside the list reads the first or last flag instead of
  // memory beyond it.
  const size_t layer =
      size_t(std::clamp<int32_t>(ReliefDrawingLayer, 0, int32_t(kReliefOutlineFlagCount) - 1));
  // Element 0 is what DrawReliefOverlays asks before drawing the outline, so a change of layer or
  // of its flag shows there only after this call.
  ReliefOverlayFlags[0] = ReliefOutlineFlags[layer] != 0 ? 1 : 0;
}
uint8_t ReliefViewOptionFlags = 0;

TVisibleRaster VisibleRasterRange(const TReliefHeader& header) {
  const float cellX = header.CellX, cellY = header.CellY;
  const float originX = header.OriginX, originY = header.OriginY;
  // Holds a position inside the view and turns it into an index. With origin 0, cell 0.5 and a
  // view starting at 10, the first column is 20. A relief wholly to one side of the view gets the
  // same index at both ends, which Drawable refuses. The upper limit is n and not n - 1, so
  // callers still cut their count to the columns left.
  auto clampIndex = [](int32_t n, float lo, float hi, float o, float c, float x) {
    const float held = x < lo ? lo : (x > hi ? hi : x);
    return std::clamp(RoundToInt((double(held) - o) / c), 0, n);
  };
  TVisibleRaster v;
  const int32_t columns = header.Columns, rows = header.Rows;
  v.firstColumn = clampIndex(columns, ViewLeft, ViewRight, originX, cellX, originX);
  v.lastColumn = clampIndex(columns, ViewLeft, ViewRight, originX, cellX,
                            originX + cellX * float(std::max(columns - 1, 0)));
  v.firstRow = clampIndex(rows, ViewBottom, ViewTop, originY, cellY, originY);
  v.lastRow = clampIndex(rows, ViewBottom, ViewTop, originY, cellY,
                         originY + cellY * float(std::max(rows - 1, 0)));
  v.count = v.lastColumn - v.firstColumn + 1;
  // Pixels from the view's left edge to the left edge of the first cell, which begins half a cell
  // before the origin; 0 when the relief starts left of the view.
  const double k = std::clamp((double(originX) - cellX / 2.0 - ViewLeft) * ScaleX, 0.0, 10000.0);
  v.screenX = RoundToInt(k) + ScreenLeft;
  // Up to the right edge of the last cell. Origin 10, 20 columns of 1 mm, view left 0 and scale 4
  // give k = 38 and a right edge at 118, so 80 pixels, 4 for each column.
  const int32_t width =
      RoundToInt(((double(columns) - 0.5) * cellX + originX - ViewLeft) * ScaleX - k);
  // Can be 0 or less when the relief lies off the screen; callers must test it before they size a
  // line buffer by it.
  v.width = std::min({width, int32_t(ScreenRight) - v.screenX, kMaxPictureWidth});
  return v;
}

void DrawFloatReliefByHeight() {
  std::string name;
  FloatReliefPath(name);
  if (!FileExistsPath(name)) return;
  TFileVar in;
  Assign(in, name);
  ResetFileQuiet(in, 1, 0);
  if (!in.IsOpen()) return;
  // Counts a short read as a failure, so a file cut off in the middle of a row ends the picture
  // instead of drawing old cells.
  auto readQuiet = [&in](void* buffer, uint32_t bytes) {
    uint32_t got = 0;
    BlockReadQuiet(in, buffer, bytes, got);
    return got == bytes;
  };
  TReliefHeader h{};
  if (GetFileSize(name) <= 128 || !readQuiet(&h, sizeof h)) {
    CloseFileQuiet(in);
    return;
  }
  // The quiet repair shows no box and leaves max Z above min Z, which the palette step below
  // needs.
  CheckReliefHeaderQuiet(h);
  const TVisibleRaster v = VisibleRasterRange(h);
  const int32_t start = std::clamp(v.screenX, 0, 10000);
  const int32_t width = std::clamp<int32_t>(
      RoundToInt(double(v.count) * h.CellX * ScaleX) - 1, 0,
      std::max(0, int32_t(ScreenRight) - ScreenLeft - 1 - start));
  // The visible count includes both ends and can run one past the last stored column, so it is cut
  // to the cells that the row still has.
  const int32_t count = std::min<int32_t>(v.count, h.Columns - v.firstColumn);
  if (width <= 0 || count < 1) {
    CloseFileQuiet(in);
    return;
  }
  const double minZ = h.MinZ, maxZ = h.MaxZ;
  const int32_t n = std::max<int32_t>(LastPaletteIndex - 32, 1), base = HeightBaseIndex;
  // Millimetres per palette colour. With heights 0 to 10 and 100 colours that is 0.1, and a cell
  // at 2.5 lands 25 colours above the base.
  const double per = (maxZ - minZ) / n;
  // The column of each pixel is the same for all rows, so it is worked out once. At scale 4 and
  // cells of 0.5 a column is 2 pixels wide and pixel 6 shows column 3.
  std::vector<int32_t> columnOf(static_cast<size_t>(width));
  for (int32_t k = 0; k < width; ++k)
    columnOf[size_t(k)] =
        std::clamp(RoundToInt(double(k) / (double(ScaleX) * h.CellX)), 0, count - 1);
  std::vector<float> cells(static_cast<size_t>(count));
  std::vector<uint8_t> line((size_t(width) + 3) & ~size_t(3), 0);
  int64_t previous = -1;
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom; ++y) {
    const int64_t r = int64_t(h.Rows) - 1 -
                      RoundToInt((double(ScreenBottom - y) / ScaleY + ViewBottom - h.OriginY) /
                                   h.CellY);
    if (r < 0) continue;
    if (r != previous) {
      if (r >= h.Rows) break;
      // Float cells take 4 bytes; the read starts at the first visible column, from which columnOf
      // counts as well.
      Seek64(in, int64_t(sizeof h) + 4 * (r * h.Columns + v.firstColumn));
      if (!readQuiet(cells.data(), uint32_t(count) * 4)) break;
      for (int32_t k = 0; k < width; ++k) {
        const double q = per > 0.0 ? (cells[size_t(columnOf[size_t(k)])] - minZ) / per : 0.0;
        line[size_t(k)] = uint8_t((base + RoundToInt(q)) & 0xFF);
      }
      previous = r;
    }
    TGreyImageRec image;
    image.width = uint16_t(width);
    image.height = 1;
    image.pixels = line.data();
    ReliefDrawGreyImage(start, y, image);
  }
  CloseFileQuiet(in);
}

void ColumnTableByScale(int32_t count, int32_t columns, TColumnTable& table, float s) {
  // Here s is pixels per column. Entries more than one past `count`, and all of them when s is not
  // above 0, take the last column, so the whole table holds usable indexes.
  const int32_t last = std::max(columns, 1) - 1;
  for (size_t k = 0; k < table.size(); ++k)
    table[k] = int32_t(k) <= count + 1 && s > 0.0f
                   ? std::clamp(RoundToInt(double(k) / s), 0, last)
                   : last;
}

void ColumnTableByView(int32_t count, int32_t columns, TColumnTable& table, float cellX) {
  // Counts columns from the left edge of the picture, so the caller has to add or read from the
  // first visible column. Scale 4 and cells of 0.5 put pixel 10 on column 5.
  const int32_t last = std::max(columns, 1) - 1;
  for (size_t k = 0; k < table.size(); ++k)
    table[k] = int32_t(k) <= count + 1
                   ? std::clamp(RoundToInt(double(k) / ScaleX / cellX), 0, last)
                   : last;
}

void ColumnTableByScreen(int32_t count, int32_t columns, int32_t screenX, TColumnTable& table,
                         float originX, float cellX) {
  // Gives column numbers of the whole relief, because the pixel is first turned into a world X and
  // the origin taken off. At scale 2, view left 5, origin 0 and cells of 1, a pixel 10 right of
  // the screen edge is X 10 and column 10.
  const int32_t last = std::max(columns, 1) - 1;
  for (size_t k = 0; k < table.size(); ++k)
    table[k] = int32_t(k) <= count + 1
                   ? std::clamp(RoundToInt((double(screenX + int32_t(k) - ScreenLeft) / ScaleX +
                                            ViewLeft - originX) /
                                           cellX),
                                0, last)
                   : last;
}

uint8_t HeightColorIndex(float a, float b, float scale) {
  // Height colours start at index 32, and the upper bound is kept at 32 or more so that the clamp
  // below stays valid. A height 3 above b at scale 10 gives index 62.
  const int32_t top = std::clamp<int32_t>(LastPaletteIndex, 32, 255);
  return uint8_t(std::clamp(32 + RoundToInt((double(a) - b) * scale), 32, top));
}

// --- Views of the current relief -------------------------------------------------------

void DrawCurrentRelief() {
  // Any setting other than 2 and 3 draws by height, including the 1 that TooLargeToShade stores.
  // The overlays come last so that they lie on top of the relief.
  switch (ReliefSettings()[6]) {
    case 2: DrawReliefSlope(); break;
    case 3: DrawReliefShaded(CurrentReliefName()); break;
    default: DrawReliefByHeight(); break;
  }
  DrawReliefOverlays();
}

void DrawReliefByHeight() {
  if (!FloatReliefMode) {
    DrawByHeight(CurrentReliefName(), false);
    return;
  }
  // In float relief mode a current relief that is not of float cells is not drawn at all.
  if (CurrentReliefIsFloat()) DrawFloatReliefByHeight();
}

void DrawBackgroundRelief(const std::string& name) {
  // Shading a background relief needs both the shaded view mode and bit 2 of the option flags;
  // otherwise it goes by height.
  if (ReliefSettings()[6] == 3 && (ReliefViewOptionFlags & 2) != 0)
    DrawReliefShaded(name);
  else
    DrawByHeight(name, true);
}

void DrawReliefSlope() {
  ReliefRows file;
  if (!file.Open(CurrentReliefName(), 128)) return;
  const TReliefHeader& h = file.h;
  // A flat relief leaves here, since its span of 0 is the divisor of the slope factor below.
  if (!(h.MaxHeight > h.MinHeight)) return;
  const TVisibleRaster v = VisibleRasterRange(h);
  if (v.width <= 0 || v.count < 1) return;
  // Palette colours per count of slope, set against the relief's own span: factor 4 with a span of
  // 2048 counts gives exactly 1.
  const double t = SlopeFactor(ReliefSettings()[7]) * 512.0 / (int32_t(h.MaxHeight) - h.MinHeight);
  const int32_t count = std::min<int32_t>(v.count, h.Columns - v.firstColumn);
  if (count < 1) return;
  TColumnTable columns{};
  // Spreads the visible columns over the picture so that its last pixel reaches the last of them:
  // 101 pixels for 51 columns make 2.02 pixels a column, and pixel 100 shows column 50. A single
  // column avoids the division by 0.
  ColumnTableByScale(v.width, count, columns,
                     count > 1 ? float(v.width) / float(count - 1) : float(v.width));
  const int32_t top = LastPaletteIndex, base = HeightBaseIndex;
  std::vector<int16_t> previousRow(static_cast<size_t>(count), static_cast<int16_t>(base));
  std::vector<int16_t> row = previousRow;
  std::vector<uint8_t> values(static_cast<size_t>(count));
  ImageLine line(v.width);
  int64_t lastRead = -1;
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom; ++y) {
    const int64_t r = StoredRowAt(h, y);
    if (r < 0) continue;
    if (r != lastRead) {
      const bool firstRead = lastRead < 0;
      // The slope needs the stored row directly above. When the screen skips rows that one has not
      // been read yet and is fetched here; for the next row in order, previousRow already holds
      // it.
      if (!firstRead && r != lastRead + 1 && r > 0)
        file.Read(r - 1, v.firstColumn, count, previousRow.data());
      if (!file.Read(r, v.firstColumn, count, row.data())) break;
      // Without a row above to compare with, the row is compared with itself, so only its slope
      // along X counts.
      if (firstRead || (r != lastRead + 1 && r == 0)) previousRow = row;
      for (int32_t j = 0; j < count; ++j) {
        // The last visible column has no read cell right of it: it takes
        // its own.
        const int32_t right = previousRow[size_t(std::min(j + 1, count - 1))];
        // The slope is taken from the cell above, its right neighbour and the cell below it, in 32
        // bits because two counts can lie 65534 apart.
        const double dx = std::abs(int32_t(previousRow[size_t(j)]) - right);
        const double dy = std::abs(int32_t(row[size_t(j)]) - previousRow[size_t(j)]);
        const int32_t g = RoundToInt(std::sqrt(dx * dx + dy * dy));
        // Flat ground gets the top colour and steeper ground a lower one, held at the base. With t
        // = 1 a difference of 3 counts along X and 4 along Y gives 5 colours below the top.
        values[size_t(j)] = uint8_t(std::max(top - RoundToInt(t * g), base));
      }
      for (int32_t k = 0; k < v.width; ++k) line[k] = values[size_t(columns[size_t(k)])];
      // Kept for the next row, which can then do without a second read when it follows directly.
      previousRow = row;
      lastRead = r;
    }
    line.Draw(v.screenX, y);
    if (CheckEscAbort()) break;
  }
}

void DrawReliefShaded(const std::string& name) {
  TReliefHeader h{};
  // This first header is read raw and serves the size test; LoadReliefToMemory reads and repairs
  // its own.
  if (GetFileSize(name) <= 256 || !ReadFileHead(name, &h, sizeof h)) return;
  // The size test comes before the relief is loaded.
  if (TooLargeToShade(h.Rows, h.Columns)) {
    DrawReliefByHeight();
    return;
  }
  TReliefRaster raster;
  if (!LoadReliefToMemory(name, raster)) return;
  ShadeRelief(raster, TElementRec{0, -5000.0f, 5000.0f, 10000.0f});
  // On its whole scale: stretched to its own span, the few counts a flat
  // relief's shading varies by would run from black to white, and one small
  // dome would turn the flat area dark.
  DrawMemoryRelief(raster, kShadeScaleTop);
  FreeMemoryRelief(raster);
}

void DrawReliefOverlays() {
  auto draw = [](const std::string& name, int16_t colour) {
    // An element file is drawn from two records on; one with a single record counts as empty.
    if (FileExists(name) && CountElementRecords(name) > 1) DrawElementFile(name, 0, colour, 0);
  };
  if (ReliefOverlayFlags[0]) draw(ReliefDrawingLayerFile, 13);
  if (ReliefOverlayFlags[1]) draw(WorkFolder + kConstructionOutlineFile, 11);
}

void DrawReliefThreshold(float height) {
  ReliefRows file;
  if (!file.Open(CurrentReliefName(), 128)) return;
  const TReliefHeader& h = file.h;
  const TVisibleRaster v = VisibleRasterRange(h);
  if (!Drawable(v)) return;
  // With ZWarning on, the height is taken to include the Z offset, which has to come off before it
  // is turned into counts. Height 5 with offset -10 and step 0.001 gives count 15000, with
  // ZWarning off 5000.
  const double base = ZWarning ? double(h.ZOffset) : 0.0;
  // Held within the relief's own counts, so a height below the relief marks no cell as low. The
  // inner maximum keeps the clamp's upper bound from falling below its lower one.
  const int32_t threshold =
      std::clamp(RoundToInt((double(height) - base) / h.HeightStep), int32_t(h.MinHeight),
                 std::max(int32_t(h.MinHeight), int32_t(h.MaxHeight)));
  const int32_t n = LastPaletteIndex, b = HeightBaseIndex;
  // Cells below the threshold take the far end of the height colours and the others the base
  // colour, so the two stand well apart.
  const uint8_t low = uint8_t(n <= 32 ? b + n : b + n - 32), high = uint8_t(b);
  TColumnTable columns{};
  ColumnTableByView(v.width, v.count, columns, h.CellX);
  const int32_t count = std::min<int32_t>(v.count, h.Columns - v.firstColumn);
  DrawFileRows(file, v, v.firstColumn, count, columns, false,
               [&](int16_t cell) { return cell < threshold ? low : high; });
}

void DrawReliefInRect(const TReliefRaster& raster, int16_t x1, int16_t y1, int16_t x2,
                      int16_t y2) {
  const TReliefHeader& h = raster.Header;
  if (raster.Rows.empty() || h.Columns < 1) return;
  auto table = std::make_unique<THeightColourTable>();
  BuildHeightColourTable(h.MaxHeight, h.MinHeight, *table);
  // One pixel per cell without scaling: a relief larger than the rectangle is cut at the right and
  // at the bottom, not shrunk.
  const int32_t width = std::min<int32_t>(h.Columns - 1, x2 - x1);
  if (width <= 0) return;
  ImageLine line(width);
  // Lines run from y1 + 1 to y2 - 2 at most, which leaves the rectangle's upper and lower edges
  // free.
  for (int32_t i = 0; i < int32_t(raster.Rows.size()) && y1 + i + 2 < y2; ++i) {
    const int16_t* cells = raster.Rows[size_t(i)].get();
    for (int32_t k = 0; k < width; ++k) line[k] = TableColour(*table, cells[k], h.MinHeight);
    line.Draw(x1, y1 + i + 1);
  }
}

namespace {

void CellPoint(const TReliefHeader& h, int32_t column, int32_t row, int32_t& x, int32_t& y) {
  // The way back from cell to screen. Rows are counted from the top as stored, so the row is
  // turned over first to get its Y above the origin.
  x = RoundToInt((double(column) * h.CellX + h.OriginX - ViewLeft) * ScaleX) + ScreenLeft + 1;
  y = ScreenBottom -
      RoundToInt((double(int32_t(h.Rows) - row - 1) * h.CellY + h.OriginY - ViewBottom) * ScaleY);
}

}  // namespace

void MarkReliefCell(const TReliefHeader& header, int32_t column, int32_t row, int32_t down,
                    int32_t right, int32_t up, int32_t left) {
  int32_t x = 0, y = 0;
  CellPoint(header, column, row, x, y);
  // A mark that would reach over the edge of the drawing area is left out as a whole, not clipped.
  if (x - left < ScreenLeft || x + right > ScreenRight || y - up < ScreenTop ||
      y + down > ScreenBottom)
    return;
  // Drawn in XOR mode, so a second call with the same arguments and view takes the mark away
  // again. The normal mode is restored afterwards for other drawing.
  SetColorMode(platform::kRop2XorPen, XorColourNumber);
  DrawRectOutline(x - left, y - up, x + right, y + down);
  ResetWriteMode();
}

void FillReliefCell(const TReliefHeader& header, int32_t column, int32_t row, int32_t down,
                    int32_t right, int32_t up, int32_t left, int16_t colour) {
  int32_t x = 0, y = 0;
  CellPoint(header, column, row, x, y);
  // Unlike MarkReliefCell this paints over the picture and makes no test against the drawing area
  // itself.
  SetFillStyle(1, colour);
  DrawFilledRect(x - left, y - up, x + right, y + down);
}

TReliefCellRange ReliefCellRange(const std::string& name, const TBoxRec& box) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  TReliefCellRange range;
  // An empty or missing relief gives the range as constructed. Without this return the clamps
  // below would get an upper bound of -1.
  if (h.Rows == 0 || h.Columns == 0) return range;
  const int32_t columns = h.Columns, rows = h.Rows;
  auto column = [&](float x) {
    return std::clamp(RoundToInt((double(x) - h.OriginX) / h.CellX), 0, columns - 1);
  };
  auto row = [&](float y) {
    return std::clamp(rows - RoundToInt((double(y) - h.OriginY) / h.CellY), 0, rows - 1);
  };
  range.firstColumn = column(box.Min.X);
  range.lastColumn = column(box.Max.X);
  // Rows are stored from the top, so the box's upper edge gives the first row and its lower edge
  // the last.
  range.firstRow = row(box.Max.Y);
  range.lastRow = row(box.Min.Y);
  return range;
}

TReliefCellRange CurrentReliefCellRange(const TBoxRec& box) {
  return ReliefCellRange(CurrentReliefName(), box);
}

void DrawSquareMarker(int16_t a, float x, float y) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, x, y);
  DrawRectOutline(sx - a, sy - a, sx + a, sy + a);
  // A second outline one pixel further in makes the line two pixels thick; with a = 0 there is no
  // room for it.
  if (a > 0) DrawRectOutline(sx - a + 1, sy - a + 1, sx + a - 1, sy + a - 1);
}

// --- Memory reliefs --------------------------------------------------------------------

bool LoadReliefToMemory(const std::string& name, TReliefRaster& raster) {
  // Releases what the raster held before, so a failed open leaves it without rows.
  FreeMemoryRelief(raster);
  ReliefRows file;
  if (!file.Open(name, 128)) return false;
  // The header comes already repaired from Open, and the allocation below takes its size from it.
  raster.Header = file.h;
  if (!AllocRasterOfKind(raster, false)) return false;
  const int32_t columns = raster.Header.Columns;
  for (int32_t r = 0; r < raster.Header.Rows; ++r) {
    int16_t* cells = raster.Rows[size_t(r)].get();
    // A row that cannot be read whole is filled with count 0 and loading goes on, so true does not
    // mean that all rows came from the file.
    if (!file.Read(r, 0, columns, cells)) std::fill_n(cells, columns, int16_t(0));
  }
  return true;
}

void FreeMemoryRelief(TReliefRaster& raster) { FreeReliefRaster(raster); }

// Replaces the heights of a raster by brightness, measured at each cell by how closely the surface
// normal points to the light. The result is built in a second raster because a cell needs the
// unchanged heights to its right and below. Min and max count of the header then describe
// brightness, while cell sizes, origin and step stay, so the raster must no longer be read as
// heights.
void ShadeRelief(TReliefRaster& raster, const TElementRec& light) {
  TReliefHeader& h = raster.Header;
  const int32_t rows = h.Rows, columns = h.Columns;
  if (TooLargeToShade(rows, columns) || raster.Rows.empty() || rows < 1 || columns < 1) return;
  TReliefRaster shaded;
  shaded.Header = h;
  if (!AllocRasterOfKind(shaded, false)) return;
  const double cellX = h.CellX, cellY = h.CellY, step = h.HeightStep;
  // The light is moved into the raster's own frame: X from column 0, Y downward from the top
  // because rows are stored that way, Z without the offset because the cells lack it too.
  const double lx = double(light.X) - double(h.OriginX);
  const double ly = double(rows) * cellY + double(h.OriginY) - double(light.Y);
  const double lz = double(light.Z) - double(h.ZOffset);
  int32_t low = 32767, high = -32768;
  auto height = [&](int32_t i, int32_t p) { return double(raster.Rows[size_t(p)][size_t(i)]) * step; };
  int32_t p = 0;
  for (; p < rows - 1; ++p) {
    const double y = p * cellY;
    int16_t* out = shaded.Rows[size_t(p)].get();
    for (int32_t i = 0; i + 1 < columns; ++i) {
      const double x = i * cellX, hh = height(i, p);
      const double d2 = (lx - x) * (lx - x) + (ly - y) * (ly - y) + (lz - hh) * (lz - hh);
      // The normal leans by the fall towards the right and lower neighbours; its upright part is
      // the same for the whole relief, so level ground gives a vertical normal.
      const double nx = hh - height(i + 1, p), ny = hh - height(i, p + 1), nz = cellX + cellY;
      // The lower bound keeps the division below defined when cells and height differences are
      // tiny.
      const double n2 = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
      // Stretches the normal to the length of the line from cell to light, so that the two can be
      // compared by the distance between their tips.
      const double t = std::sqrt(d2 / n2);
      const double qx = x + t * nx - lx, qy = y + t * ny - ly, qz = hh + t * nz - lz;
      // The distance between the tips, as a share of the distance to the light: 0 when the normal
      // points at the light, the root of 2 at a right angle. A light exactly on the cell counts as
      // 0.
      const double d = d2 > 0.0 ? std::sqrt((qx * qx + qy * qy + qz * qz) / d2) : 0.0;
      // Turned round so that facing the light is brightest: straight at it gives 1.4142 and count
      // 22627, a right angle or more gives 0.
      const double s = std::max(std::sqrt(2.0) - d, 0.0);
      const int32_t cell = std::clamp(RoundToInt(s * 16000.0), 0, 32767);
      out[i] = int16_t(cell);
      low = std::min(low, cell);
      high = std::max(high, cell);
    }
    // The last column has no neighbour to the right and repeats the one before it; a relief of one
    // column gets 0.
    out[columns - 1] = columns > 1 ? out[columns - 2] : int16_t(0);
    if (CheckEscAbort()) {
      // Tells the caller of the break; the function still goes on to hand over the rows done so
      // far.
      PendingErrorCode = 1;
      break;
    }
  }
  // After a full run p is rows - 1, and the last row, which has no row below it, repeats the one
  // above. After Esc the row just shaded is overwritten by its predecessor in the same way. A
  // relief of one row has nothing to copy.
  const int32_t end = std::min(p, rows - 1);
  if (end > 0)
    std::copy_n(shaded.Rows[size_t(end - 1)].get(), columns, shaded.Rows[size_t(end)].get());
  // The shaded cells take the place of the heights; the heights go with `shaded`.
  raster.Rows.swap(shaded.Rows);
  // Rows, cell block and column count describe one allocation and must change hands together.
  raster.CellBlock.swap(shaded.CellBlock);
  std::swap(raster.CellColumns, shaded.CellColumns);
  // With a single row or column no cell is shaded, low stays above high, and the header keeps its
  // old range.
  if (low <= high) {
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
  }
}

void DrawMemoryRelief(const TReliefRaster& raster, int32_t leastTop) {
  const TReliefHeader& h = raster.Header;
  const TVisibleRaster v = VisibleRasterRange(h);
  if (!Drawable(v) || raster.Rows.empty()) return;
  // A leastTop above 0 fixes the scale to run from 0 or lower up to at least that value; with 0
  // the relief's own minimum is the lower end. The same `low` must go to TableColour below, as the
  // table starts there.
  const int32_t low = leastTop > 0 ? std::min<int32_t>(h.MinHeight, 0) : h.MinHeight;
  const int32_t high = std::max<int32_t>(h.MaxHeight, leastTop);
  auto table = std::make_unique<THeightColourTable>();
  BuildHeightColourTable(float(high), float(low), *table);
  TColumnTable columns{};
  ColumnTableByView(v.width, v.count, columns, h.CellX);
  const int32_t last = h.Columns - 1;
  ImageLine line(v.width);
  int64_t previous = -1;
  for (int32_t y = ScreenTop + 1; y < ScreenBottom; ++y) {
    const int64_t r = StoredRowAt(h, y);
    if (r < 0) continue;
    // Screen rows below the last row end the picture, as rows only increase on the way down.
    if (r >= int64_t(raster.Rows.size())) break;
    if (r != previous) {
      const int16_t* cells = raster.Rows[size_t(r)].get();
      for (int32_t k = 0; k < v.width; ++k)
        line[k] = TableColour(*table,
                              cells[size_t(std::min(v.firstColumn + columns[size_t(k)], last))],
                              low);
      previous = r;
    }
    line.Draw(v.screenX, y);
  }
}

void DrawReliefShadow() {
  TReliefFrameInfo info;
  if (!ReadReliefFrameInfo(CurrentReliefName(), info)) return;
  // The shadow needs an area, so a relief of a single row or column gets none.
  if (info.rows < 2 || info.columns < 2) return;
  const float x1 = info.originX, y1 = info.originY;
  float x2 = float(double(info.originX) + double(info.columns - 1) * info.cellX);
  float y2 = float(double(info.originY) + double(info.rows - 1) * info.cellY);
  // Negated so that a width that is not a number is widened too.
  if (!(x2 - x1 >= kMinFrameSize)) x2 = x1 + kMinFrameSize;
  if (!(y2 - y1 >= kMinFrameSize)) y2 = y1 + kMinFrameSize;
  int16_t sx1, sy1, sx2, sy2;
  WorldToScreen(sx1, sy1, x1, y1);
  WorldToScreen(sx2, sy2, x2, y2);
  // Screen Y grows downward, so sy2 is the upper edge. This is the strip along the right side; it
  // begins 3 pixels below the top, which makes the shadow look shifted down and to the right.
  FillClipped(sx2 - 1, sy2 + 3, sx2 + 3, sy1 + 4);
  // The strip along the lower side, begun 3 pixels in from the left for the same shift; it ends at
  // sx2, and the strip above fills the corner.
  FillClipped(sx1 + 3, sy1 - 1, sx2, sy1 + 4);
}

}  // namespace zarn
