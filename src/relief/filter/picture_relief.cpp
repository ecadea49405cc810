/*
 * Turns picture files into relief files whose cell counts are grey values or palette indexes. The
 * extension selects a reader, which checks the picture, backs up the current relief if that is the
 * target, writes a provisional header and the rows, and then rewrites the header with the height
 * range found. Each reader reports whether it touched the relief file, and a failed picture can
 * leave that file empty. The interactive load relies on both signals: it restores the backup when
 * the relief has no data, and otherwise goes on to the size dialog and the view. The direct
 * conversion calls drop the report and restore nothing.
 */
#include "relief/filter/picture_relief.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "ui/info_panel.h"
#include "ui/picture_decoding.h"
#include "ui/picture_files.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kPictureFileKind = 15;
constexpr uint8_t kOpenMode = 0;
constexpr uint16_t kTextWriteFailed = 8;
constexpr int16_t kTextBmpKind = 26;
constexpr uint16_t kTextBadData = 28;
constexpr int16_t kTextTiffRefused = 4019;
// 25.4 / 72: the cell of a JPEG without a usable density.
constexpr double kDefaultJpegCell = 25.4 / 72.0;
constexpr double kLargestPictureSpan = 10000.0;
// The shared 2-byte unit buffer the rows are decoded into.
constexpr int32_t kRowBufferCells = 65535;
// Sizes up to these limits also fit the 16-bit casts made for the header and the row writer.
constexpr int32_t kLargestColumns = 65534;
constexpr int32_t kLargestRows = 65535;
constexpr int32_t kWidestBmp8 = 8191;
// In a BMP the file header takes 14 bytes, the info header 40 and a palette of 256 entries 1024,
// together 1078.
constexpr size_t kBmp8HeadBytes = 1078;
constexpr size_t kPcxHeadBytes = 128;

// What a picture reader did to the relief file.
enum class TPictureResult { Untouched, Written };

// Only the current relief has a backup; a conversion into another file skips that step.
bool IsCurrentRelief(const std::string& name) { return name == CurrentReliefName(); }

// Low byte first: 0x42, 0x4D gives 0x4D42 = 19778. The index is not checked, so the caller must
// have made sure that at + 1 lies within b.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}
// The bytes are joined unsigned, since shifting a high byte into the sign bit of an int is not
// well defined in older C++. The caller guarantees four bytes from at.
int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                 (uint32_t(b[at + 3]) << 24));
}

// A relief file written row by row behind its header.
class TReliefWriter {
 public:
  bool Create(const std::string& name) { return CreateByteFile(f_, name); }
  bool Header(const TReliefHeader& h) {
    // Seeking to the start lets the header be written twice: provisionally before the rows, and
    // again once their height range is known.
    Seek64(f_, 0);
    return WriteExactly(f_, &h, sizeof h);
  }
  bool Row(int64_t row, uint16_t columns, const int16_t* cells) {
    // The place follows from the row number alone, so columns must be the same for each row of a
    // file. With 100 columns, row 3 starts 600 bytes behind the header.
    Seek64(f_, kReliefHeaderBytes + row * int64_t(columns) * 2);
    return WriteExactly(f_, cells, uint32_t(columns) * 2);
  }
  // May be called more than once. A reader that empties the file by name calls it first, because
  // the destructor would close the file only after that.
  void Finish() {
    if (f_.IsOpen()) Close(f_);
  }
  ~TReliefWriter() { Finish(); }

 private:
  TFileVar f_;
};

// The first bytes of a picture (the headers); fewer when the file is short.
std::vector<uint8_t> PictureHead(const std::string& name, uint32_t bytes) {
  std::vector<uint8_t> b(bytes);
  TFileVar f;
  if (!OpenByteFile(f, name, 0)) return {};
  uint32_t got = 0;
  BlockRdL(f, b.data(), bytes, got);
  Close(f);
  // Cut to what was really read, so callers can tell a short file by the size.
  b.resize(got);
  return b;
}

// JPEG density: the last APPn segment's bytes 8-9 and 10-11 of its data.
void JpegCellSizes(const std::vector<uint8_t>& b, float& cellX, float& cellY) {
  // The default is set first and stays for data that is no JPEG or names no usable density.
  cellX = cellY = float(kDefaultJpegCell);
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return;
  uint32_t densityX = 0, densityY = 0;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    // A marker is 0xFF followed by another value; other bytes and 0xFF fill bytes are stepped over
    // one at a time.
    if (b[at] != 0xFF || b[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = b[at + 1];
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    // A length below 2 would point back into the segment: the scan would
    // never end.
    if (length < 2) break;
    const size_t data = at + 4;
    // The length counts its own two bytes, so 14 means 12 data bytes, just enough to hold both
    // densities. A later matching segment overwrites an earlier one.
    if (marker >= 0xE0 && marker <= 0xEF && length >= 14 && data + 12 <= b.size()) {
      densityX = uint32_t(b[data + 8]) << 8 | b[data + 9];
      densityY = uint32_t(b[data + 10]) << 8 | b[data + 11];
    }
    // Two bytes of marker plus the length, which already includes its own field, lead to the next
    // marker.
    at += 2 + length;
  }
  // The density is taken as dots per inch: 300 gives cells of about 0.085 mm. Values of 25 or
  // less, such as a plain 1 to 1 ratio, would mean cells above 1 mm and leave the default for both
  // axes.
  if (densityX > 25.4 && densityY > 25.4) {
    cellX = float(25.4 / densityX);
    cellY = float(25.4 / densityY);
  }
}

void PictureCellSizes(const std::string& pictureName, int16_t kind, int32_t width,
                      int32_t height, float& cellX, float& cellY) {
  cellX = cellY = 1.0f;
  if (kind == 1) {
    // The longer side spans 100 mm between its first and last pixel
    // centres; a single pixel has no span and takes 100 mm.
    const int32_t longer = std::max(width, height);
    // A GIF of 201 x 101 pixels gets 100 / 200 = 0.5 mm on both axes, so pixels stay square.
    cellX = cellY = longer > 1 ? float(100.0 / (longer - 1)) : 100.0f;
    return;
  }
  // The two resolution fields of a BMP end at byte 45, so 46 bytes are enough; a shorter file
  // keeps 1 mm cells.
  const std::vector<uint8_t> head = PictureHead(pictureName, 46);
  if (head.size() < 46) return;
  const int32_t perMetreX = Le32(head, 38), perMetreY = Le32(head, 42);
  // Pixels per metre become mm per pixel: 4000 gives 0.25 mm. A missing value counts as 1 and
  // gives 1000 mm, which the loop below brings down.
  double x = 1000.0 / (perMetreX > 0 ? perMetreX : 1);
  double y = 1000.0 / (perMetreY > 0 ? perMetreY : 1);
  // Both axes shrink together, which keeps their ratio. For 800 x 600 pixels without a resolution,
  // 1000 mm falls to 100 and then 10, where the width spans 8000 mm.
  while (width * x > kLargestPictureSpan || height * y > kLargestPictureSpan) {
    x /= 10.0;
    y /= 10.0;
  }
  cellX = float(x);
  cellY = float(y);
}

void SetTag(TReliefHeader& h, const std::string& tag) {
  // The first byte holds the length and at most 8 characters follow: a name of 11 characters is
  // stored as its first 8.
  const size_t n = std::min<size_t>(8, tag.size());
  h.Tag[0] = uint8_t(n);
  std::memcpy(h.Tag + 1, tag.data(), n);
}

// A JPEG goes into the relief row by row as it is decoded: a photo's whole
// colour picture and grey raster would take 5 bytes a pixel, and the
// relief cells are the same fine grey values.
TPictureResult JpegIntoRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> bytes;
  std::string why;
  const bool read = ReadPictureFile(pictureName, bytes, why);
  float cellX = 1.0f, cellY = 1.0f;
  if (read) JpegCellSizes(bytes, cellX, cellY);
  // Must come before the file is created or emptied, as either destroys the relief that a failed
  // load needs back.
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  TReliefWriter out;
  TReliefHeader h{};
  int32_t width = 0, height = 0;
  bool tooLarge = false, created = false, stopped = false;
  int16_t low = 32767, high = -32767;
  std::vector<int16_t> cells;
  // Receives the size before the rows. The limits are tested before the file is created and before
  // the size is narrowed to 16 bits.
  auto begin = [&](uint32_t w, uint32_t rows) {
    if (w > uint32_t(kLargestColumns) || rows > uint32_t(kLargestRows)) {
      tooLarge = true;
      return false;
    }
    width = int32_t(w);
    height = int32_t(rows);
    created = out.Create(reliefName);
    if (!created) return false;
    // The range is still unknown here, so the full fine grey range of 0 to 25500 stands in until
    // the last row is done.
    FillReliefHeader(h, uint16_t(height), width, 0, 25500, cellX, cellY, 0.001f, 0, 0, 0,
                     pictureName);
    out.Header(h);
    cells.assign(size_t(width), 0);
    OpenProgressBar(height);
    return true;
  };
  auto row = [&](uint32_t y, const uint8_t* bgr) {
    // After Esc the rows still delivered by the decoder are neither converted nor written.
    if (stopped) return;
    for (size_t x = 0; x < cells.size(); ++x, bgr += 3) {
      const int16_t v = GreyOfPixelFine(bgr[0], bgr[1], bgr[2]);
      cells[x] = v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    out.Row(int64_t(y), uint16_t(width), cells.data());
    AdvanceProgressBar(int32_t(y));
    if (CheckEscAbort()) stopped = true;
  };
  const bool decoded = read && DecodeJpegRows(bytes, begin, row, why);
  if (created) ClearProgressBar();
  // A picture over the size limits leaves no log line, and neither does a relief file that could
  // not be created: width is then already set while created is still false.
  if (!decoded) {
    // As the whole-picture loader: the reason in the session log, and an
    // empty relief file, so the caller brings the previous relief back.
    if (!tooLarge && (created || width == 0))
      AppendLogLine(0, "ZImage . Datei " + pictureName + " nicht lesbar: " + why);
    out.Finish();
    CreateEmptyFile(reliefName);
    return TPictureResult::Written;
  }
  // The step follows the scale of the values: 255 x 0.02 and 25500 x 0.0002 both make 5.1 mm for
  // full white.
  FillReliefHeader(h, uint16_t(height), width, low, high, cellX, cellY,
                   high < 256 ? 0.02f : 0.0002f, 0, 0, 0, pictureName);
  out.Header(h);
  return TPictureResult::Written;
}

TPictureResult GreyPictureIntoRelief(const std::string& pictureName, int16_t kind,
                                     const std::string& reliefName) {
  // Cleared so that an error shown further down comes from this load and not from an earlier one.
  PendingErrorCode = 0;
  if (!FileExists(pictureName)) return TPictureResult::Untouched;
  // JPEG branches off before the loaders below, which hold the whole grey raster in memory.
  if (kind == 2) return JpegIntoRelief(pictureName, reliefName);
  int32_t width = 0, height = 0;
  TRasterRows rows;
  if (kind == 0) {
    LoadBmpGreyRaster(pictureName, 1, width, rows, height);
  } else {
    LoadGifGreyRaster(pictureName, 1, width, rows, height);
  }
  float cellX = 1.0f, cellY = 1.0f;
  PictureCellSizes(pictureName, kind, width, height, cellX, cellY);
  // The backup precedes the check because a refused picture also empties the relief file.
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  if (width < 1 || height < 1 || width > kLargestColumns || height > kLargestRows ||
      rows.size() < size_t(height)) {
    if (PendingErrorCode > 0) ShowEngineError();
    PendingErrorCode = 0;
    CreateEmptyFile(reliefName);
    return TPictureResult::Written;
  }
  TReliefWriter out;
  // Reported as written although creating failed, since the old content can no longer be relied
  // on; the caller then looks at the file itself.
  if (!out.Create(reliefName)) return TPictureResult::Written;
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(height), width, 0, 25500, cellX, cellY, 0.001f, 0, 0, 0,
                   pictureName);
  out.Header(h);
  int16_t low = 32767, high = -32767;
  std::vector<int16_t> cells(size_t(width), 0);
  OpenProgressBar(height);
  for (int32_t r = 0; r < height; ++r) {
    const std::vector<int16_t>& row = rows[size_t(r)];
    // A row shorter than the width is filled up with 0 and a longer one is cut, so each written
    // row has exactly width cells.
    const size_t n = std::min(row.size(), cells.size());
    std::copy_n(row.begin(), n, cells.begin());
    std::fill(cells.begin() + ptrdiff_t(n), cells.end(), int16_t(0));
    for (int16_t v : cells) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    out.Row(r, uint16_t(width), cells.data());
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  ClearProgressBar();
  FillReliefHeader(h, uint16_t(height), width, low, high, cellX, cellY,
                   high < 256 ? 0.02f : 0.0002f, 0, 0, 0, pictureName);
  out.Header(h);
  return TPictureResult::Written;
}

// Until all header checks have passed the relief is left alone and the result is Untouched; from
// the creation of the file on it is Written, even on failure.
TPictureResult PcxIntoRelief(const std::string& pictureName, const std::string& reliefName) {
  std::vector<uint8_t> b;
  std::string error;
  if (!ReadPictureFile(pictureName, b, error) || b.size() < kPcxHeadBytes) {
    ShowError(kTextBadData);
    return TPictureResult::Untouched;
  }
  TPcxLayout layout;
  layout.Encoding = b[2];
  layout.Bits = b[3];
  layout.Planes = b[65];
  layout.BytesPerLine = Le16(b, 66);
  const int32_t xmin = Le16(b, 4), ymin = Le16(b, 6), xmax = Le16(b, 8), ymax = Le16(b, 10);
  const int32_t dpiX = Le16(b, 12), dpiY = Le16(b, 14);
  const int32_t columns = xmax - xmin + 1, rows = ymax - ymin + 1;
  // Coded bytes hold 8 or 2 pixels, so the width is rounded up to whole bytes: 13 columns decode
  // as 16 at 1 bit and as 14 at 4 bits.
  layout.DecodeWidth = columns;
  if (layout.Bits == 1) layout.DecodeWidth = (columns + 7) / 8 * 8;
  if (layout.Bits == 4) layout.DecodeWidth = (columns + 1) / 2 * 2;
  const int32_t lineCells = layout.Bits == 1 ? layout.BytesPerLine * 8 : layout.BytesPerLine;
  // Every field is checked before it sizes a buffer or a loop.
  const bool depthOk = (layout.Bits == 1 && layout.Planes >= 1 && layout.Planes <= 4) ||
                       layout.Bits == 4 || layout.Bits == 8;
  if (!depthOk || xmax < xmin || ymax < ymin || columns > kLargestColumns || rows > kLargestRows ||
      layout.BytesPerLine < 1 || lineCells > kRowBufferCells ||
      layout.DecodeWidth > kRowBufferCells) {
    ShowError(kTextBadData);
    return TPictureResult::Untouched;
  }
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  // Dots per inch become mm: 254 gives 0.1 mm, and 0 falls back to 1 mm instead of dividing by
  // zero.
  const float cellX = dpiX == 0 ? 1.0f : float(25.4 / dpiX);
  const float cellY = dpiY == 0 ? 1.0f : float(25.4 / dpiY);
  // One-bit planes add up to a colour number, so 3 planes reach 7 and 4 planes reach 15.
  const int16_t headerMax =
      layout.Bits == 1 ? int16_t((1 << layout.Planes) - 1) : (layout.Bits == 4 ? 15 : 255);
  TReliefWriter out;
  if (!out.Create(reliefName)) return TPictureResult::Written;
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), columns, 0, headerMax, cellX, cellY, 0.01f, 0, 0, 0,
                   "PCX");
  std::string tag;
  GetPathPart(pictureName, 'N', tag);
  SetTag(h, tag);
  out.Header(h);

  // DecodePcxRow moves this position forward, so the rows must be decoded in order from the first.
  size_t at = kPcxHeadBytes;
  int32_t largest = 0;
  std::vector<int16_t> pixels;
  bool failed = false;
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows; ++r) {
    if (!DecodePcxRow(b, at, layout, pixels, largest)) {
      ShowError(kTextBadData);
      failed = true;
      break;
    }
    // Only the real columns are written; the extra pixels from rounding up to whole bytes are
    // dropped.
    if (!out.Row(r, uint16_t(columns), pixels.data())) {
      ShowError(kTextWriteFailed);
      failed = true;
      break;
    }
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  ClearProgressBar();
  if (failed) {
    // No relief shorter than its header says: the file is emptied, so the
    // caller brings the previous relief back.
    out.Finish();
    CreateEmptyFile(reliefName);
    return TPictureResult::Written;
  }
  // The 1-bit branch of the decoder does not update largest, so the maximum possible for the
  // planes is kept there.
  h.MaxHeight = layout.Bits == 1 ? headerMax : int16_t(largest);
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  out.Header(h);
  return TPictureResult::Written;
}

TPictureResult Bmp8IntoRelief(const std::string& pictureName, const std::string& reliefName) {
  TFileVar in;
  std::vector<uint8_t> b;
  if (OpenByteFile(in, pictureName, 0)) {
    b.resize(kBmp8HeadBytes);
    uint32_t got = 0;
    BlockRdL(in, b.data(), uint32_t(b.size()), got);
    b.resize(got);
  }
  // A file that did not open has size 0 and an empty head, and so ends in the same refusal as a
  // wrong format.
  const int64_t fileBytes = in.IsOpen() ? FileSize64(in) : 0;
  // The size is compared first, which makes the fixed offsets valid. Accepted are one plane, 8
  // bits, no compression and a positive height, so a BMP stored top row first, with its negative
  // height, is refused.
  const bool headOk = b.size() == kBmp8HeadBytes && Le16(b, 0) == 19778 && Le16(b, 26) == 1 &&
                      Le16(b, 28) == 8 && Le32(b, 30) == 0 && Le32(b, 18) >= 1 &&
                      Le32(b, 18) <= kWidestBmp8 && Le32(b, 22) >= 1 &&
                      Le32(b, 22) <= kLargestRows;
  const int32_t width = headOk ? Le32(b, 18) : 0, rows = headOk ? Le32(b, 22) : 0;
  // Passing through unsigned keeps an offset above 2^31 - 1 from turning negative.
  const int64_t offset = headOk ? int64_t(uint32_t(Le32(b, 10))) : 0;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8 bytes in the file.
  const int64_t padded = (int64_t(width) + 3) / 4 * 4;
  // The pixel rows must lie inside the file: no read past its end.
  if (!headOk || offset < 54 || offset + padded * rows > fileBytes) {
    if (in.IsOpen()) Close(in);
    ShowWarning(GetText(kTextBmpKind, -39));
    return TPictureResult::Untouched;
  }
  if (IsCurrentRelief(reliefName)) SaveReliefBackup();
  TReliefWriter out;
  if (!out.Create(reliefName)) return TPictureResult::Written;
  const int32_t perMetreX = Le32(b, 38), perMetreY = Le32(b, 42);
  const float cellX = float(1000.0 / (perMetreX > 0 ? perMetreX : 1));
  const float cellY = float(1000.0 / (perMetreY > 0 ? perMetreY : 1));
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), width, 0, 255, cellX, cellY, 0.01f, 0, 0, 0, pictureName);
  out.Header(h);
  int16_t low = 32767, high = -32767;
  std::vector<uint8_t> line(static_cast<size_t>(padded));
  std::vector<int16_t> cells(static_cast<size_t>(width), 0);
  OpenProgressBar(rows);
  int32_t written = 0;
  for (int32_t r = 0; r < rows; ++r) {
    // The file keeps the bottom row first; the relief takes the top row first.
    Seek64(in, offset + int64_t(rows - 1 - r) * padded);
    // Only the pixels are read; the padding is passed over by the next seek. A failed read ends
    // the loop with the rows written so far.
    if (!ReadExactly(in, line.data(), uint32_t(width))) break;
    for (int32_t x = 0; x < width; ++x) {
      // The palette index itself becomes the height; the palette colours are not looked up.
      cells[size_t(x)] = line[size_t(x)];
      low = std::min(low, cells[size_t(x)]);
      high = std::max(high, cells[size_t(x)]);
    }
    out.Row(r, uint16_t(width), cells.data());
    ++written;
    AdvanceProgressBar(r);
    if (CheckEscAbort()) break;
  }
  ClearProgressBar();
  Close(in);
  // Without a row, low and high still hold their crossed starting values, which must not reach the
  // header.
  if (written == 0) low = high = 0;
  FillReliefHeader(h, uint16_t(rows), width, low, high, cellX, cellY, 0.01f, 0, 0, 0,
                   pictureName);
  out.Header(h);
  return TPictureResult::Written;
}

// An extension not listed leaves the relief untouched. The TIFF branch reports Written whatever
// the status, so its caller must check whether the relief has data.
TPictureResult PictureIntoRelief(const std::string& name) {
  const std::string ext = UpperExtension(name);
  const std::string current = CurrentReliefName();
  if (ext == ".BMP") return GreyPictureIntoRelief(name, 0, current);
  if (ext == ".GIF") return GreyPictureIntoRelief(name, 1, current);
  if (ext == ".JPG" || ext == ".JPEG") return GreyPictureIntoRelief(name, 2, current);
  if (ext == ".PCX") return PcxIntoRelief(name, current);
  if (ext == ".TIF" || ext == ".TIFF") {
    if (ReliefFileHasData(current)) SaveReliefBackup();
    int16_t status = 0;
    TiffToRelief(name, current, 0, status);
    if (status == -3 || status == -2) ShowWarning(GetText(kTextTiffRefused, -39));
    return TPictureResult::Written;
  }
  return TPictureResult::Untouched;
}

}  // namespace

bool ChoosePictureFile(std::string& name, int32_t maxLength) {
  name.clear();
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), "",
                                      kPictureFileKind, kOpenMode, name);
  // A name that is too long is dropped and then treated like a cancelled choice, before the folder
  // is stored.
  if (int32_t(name.size()) > maxLength) name.clear();
  if (name.empty()) return false;
  StoreFolderSection(kPictureFolderSection, name);
  return true;
}

bool PictureToReliefDialog(uint8_t keepView) {
  std::string name;
  if (!ChoosePictureFile(name, 255)) return false;
  return LoadPictureAsRelief(name, keepView);
}

bool LoadPictureAsRelief(const std::string& name, uint8_t keepView) {
  // A missing file stops here: nothing is deleted, and the previous relief
  // is never taken for the picture's.
  if (name.empty() || !FileExists(name)) return false;
  DeleteReliefTempFiles();
  const TPictureResult result = PictureIntoRelief(name);
  // Also done for an untouched relief, so the view shows whatever relief is current after the
  // attempt.
  FitWorkAreaToRelief(true);
  if (result == TPictureResult::Untouched) return false;
  // An empty relief is the readers' sign of failure: the backup comes back and the view is fitted
  // a second time, to the restored relief.
  if (!ReliefFileHasData(CurrentReliefName())) {
    RestoreReliefBackup();
    FitWorkAreaToRelief(true);
    return false;
  }
  // Done before the size dialog, so that the dialog's Z preset starts from the 0.5 mm height.
  if (keepView == 1) SetReliefHeightStep(0.5f);
  ScaleReliefCommand('M', keepView);
  // The dialog may have changed the sizes in the header, so the work area and view are fitted once
  // more.
  RestoreReliefView();
  return true;
}

// The outcome is dropped and no backup is restored, so a caller has to check the relief itself.
void PictureToRelief(const std::string& name) { PictureIntoRelief(name); }

// Kind 0 is read as BMP and 2 as JPEG; other values take the GIF loader.
void PictureFileToRelief(const std::string& pictureName, int16_t kind,
                         const std::string& reliefName) {
  GreyPictureIntoRelief(pictureName, kind, reliefName);
}

void PcxToRelief(const std::string& pictureName, const std::string& reliefName) {
  PcxIntoRelief(pictureName, reliefName);
}

void Bmp8ToRelief(const std::string& pictureName, const std::string& reliefName) {
  Bmp8IntoRelief(pictureName, reliefName);
}

bool DecodePcxRow(const std::vector<uint8_t>& bytes, size_t& at, const TPcxLayout& layout,
                  std::vector<int16_t>& pixels, int32_t& largest) {
  const int32_t lineCells =
      layout.Bits == 1 ? layout.BytesPerLine * 8 : layout.BytesPerLine;
  // The buffer covers the wider of the two widths, as the branches below run to different limits,
  // and cells not reached stay 0.
  pixels.assign(size_t(std::max(layout.DecodeWidth, lineCells)) + 1, 0);
  // One coded unit: the value and how often it stands; false at the end.
  auto next = [&](uint8_t& value, int32_t& count, bool runs) {
    if (at >= bytes.size()) return false;
    const uint8_t c = bytes[at++];
    // A byte with both top bits set is a count: 0xC5, 0x0A stands for five times 10. A count of 0
    // yields no pixels but still uses up two bytes, so the loops cannot hang.
    if (runs && c >= 192) {
      if (at >= bytes.size()) return false;
      count = c & 63;
      value = bytes[at++];
    } else {
      count = 1;
      value = c;
    }
    return true;
  };
  uint8_t v = 0;
  int32_t n = 0;
  // The planes follow one another within the row and each adds its weight: a pixel set in planes 0
  // and 2 becomes 1 + 4 = 5. A run reaching past the end of a plane is cut there.
  if (layout.Bits == 1) {
    for (int32_t plane = 0; plane < layout.Planes; ++plane) {
      const int16_t weight = int16_t(1 << plane);
      int32_t byte = 0;
      while (byte < layout.BytesPerLine) {
        if (!next(v, n, true)) return false;
        for (int32_t k = 0; k < n && byte < layout.BytesPerLine; ++k, ++byte)
          for (int32_t bit = 0; bit < 8; ++bit)
            if (v & (0x80 >> bit)) pixels[size_t(byte * 8 + bit)] += weight;
      }
    }
    return true;
  }
  if (layout.Bits == 4) {
    int32_t x = 0;
    while (x < layout.DecodeWidth) {
      if (!next(v, n, true)) return false;
      for (int32_t k = 0; k < n && x < layout.DecodeWidth; ++k) {
        // The high half is the left pixel: 0x3A gives 3 and then 10.
        pixels[size_t(x++)] = v >> 4;
        if (x < layout.DecodeWidth) pixels[size_t(x++)] = v & 15;
        largest = std::max(largest, std::max(v >> 4, v & 15));
      }
    }
    return true;
  }
  if (layout.Bits == 8) {
    int32_t x = 0;
    while (x < layout.BytesPerLine) {
      // With Encoding 0 the bytes are plain values, so 192 and above are pixels too and not
      // counts.
      if (!next(v, n, layout.Encoding != 0)) return false;
      for (int32_t k = 0; k < n && x < layout.BytesPerLine; ++k) {
        pixels[size_t(x++)] = v;
        largest = std::max<int32_t>(largest, v);
      }
    }
    return true;
  }
  // A depth other than 1, 4 or 8 is refused without moving the read position.
  return false;
}

}  // namespace zarn
