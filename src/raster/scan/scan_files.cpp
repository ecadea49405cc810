/*
 * Reads one-bit PCX, BMP and TIFF pictures into the scan file and writes the scan back out as PCX.
 * A reader loads the whole file, checks the header, and passes decoded rows one by one to
 * ScanRowSink, which writes them to a scratch file, previews them and at the end puts that file in
 * place of the scan. Set bits are black in the scan, so rows are inverted where a format means the
 * opposite. ScanWidth, ScanHeight, ScanZoom and ScanReduce are shared state: the sink changes
 * them, and the import then fits the view to them and saves the geometry.
 */
#include "raster/scan/scan_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "raster/scan/fax_codes.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_view.h"
#include "ui/drawing_frame.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kPictureFolderSection = 10;
constexpr int16_t kTextCannotRead = 26;
constexpr int16_t kTextTooWide = 65;
constexpr int16_t kTextTooWideHint = 3277;
constexpr int16_t kTextWidthLimit = 9874;
constexpr int16_t kTextStripEnded = 5617;
constexpr uint8_t kPictureFileKind = 8;

// The whole file; every access below is checked against its size.
struct FileBytes {
  std::vector<uint8_t> data;
  // The offset is tested first, so the subtraction cannot wrap, and no sum of offset and count is
  // formed that could. In a file of 100 bytes, 4 bytes at 98 fail because only 2 are left.
  bool Has(size_t at, size_t count) const { return at <= data.size() && count <= data.size() - at; }
  // Neither this nor the three readers below test the index; a caller has to establish the range
  // with Has first.
  uint16_t U16le(size_t at) const { return uint16_t(data[at] | (data[at + 1] << 8)); }
  uint32_t U32le(size_t at) const {
    return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
           (uint32_t(data[at + 3]) << 24);
  }
  uint16_t U16be(size_t at) const { return uint16_t((data[at] << 8) | data[at + 1]); }
  uint32_t U32be(size_t at) const {
    return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
           (uint32_t(data[at + 2]) << 8) | uint32_t(data[at + 3]);
  }
};

// Fails only when the file cannot be opened. An empty file loads as no bytes and is caught by the
// caller's test of the header size.
bool LoadFileBytes(const std::string& name, FileBytes& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Rows of a picture being read: written to Scan1.TMP and previewed; Finish
// renames the file over Scan0.TMP and sets the geometry.
class ScanRowSink {
 public:
  // The zoom and reduce values are saved in the initialiser list, before the body has new ones
  // chosen, so that Discard can bring them back.
  ScanRowSink(int32_t rows, int32_t rowBytes, bool previewAtBottom)
      : rowBytes_(rowBytes), keptZoom_(ScanZoom), keptReduce_(ScanReduce) {
    PreparePreviewArea();
    ChooseScanPreviewFactor(rows, rowBytes, PreviewAreaRows, PreviewAreaBytes, ScanZoom, ScanReduce);
    // Uses the factor chosen one line above: 1000 rows at a ScanZoom of 4 start 250 lines above
    // the bottom. A start above the preview area is moved to its top.
    PreviewFirstRow = previewAtBottom ? ScreenBottom - rows / ScanZoom : ScreenTop;
    if (PreviewFirstRow < ScreenTop) PreviewFirstRow = ScreenTop;
    Assign(file_, ScanScratchPath());
    Rewrite(file_, 1);
  }
  ~ScanRowSink() {
    if (file_.IsOpen()) Close(file_);
  }
  bool Ok() const { return file_.IsOpen() && !failed_; }
  void Put(const uint8_t* row) {
    if (!Ok()) return;
    uint32_t done = 0;
    BlockWrL(file_, row, uint32_t(rowBytes_), done);
    // A short write marks the sink as failed for good: later rows are ignored and Finish discards
    // the file. Only rows written in full are counted.
    if (done != uint32_t(rowBytes_)) {
      failed_ = true;
      return;
    }
    PreviewScanRow(row, rows_, rowBytes_);
    ++rows_;
  }
  int32_t Rows() const { return rows_; }
  // Drops what was read: Scan0.TMP, the geometry and the preview factor
  // stay as they were.
  void Discard() {
    if (file_.IsOpen()) Close(file_);
    DeleteFileIfExists(ScanScratchPath());
    ScanZoom = keptZoom_;
    ScanReduce = keptReduce_;
  }
  // False when the scan could not be written; Scan0.TMP then stays as it was.
  bool Finish() {
    if (!file_.IsOpen() || failed_) {
      Discard();
      return false;
    }
    // Closed before the rename, so that the last buffered rows are in the file when it takes the
    // scan's name.
    Close(file_);
    ReNameFile(ScanScratchPath(), ScanFilePath());
    // The width is counted in whole bytes: a picture of 100 pixels has rows of 13 bytes and gives
    // a scan of 104. The height is the number of rows written, so reading stopped by Escape leaves
    // a shorter scan.
    ScanWidth = rowBytes_ * 8;
    ScanHeight = rows_;
    return true;
  }

 private:
  TFileVar file_;
  int32_t rowBytes_;
  int32_t keptZoom_;
  uint8_t keptReduce_;
  int32_t rows_ = 0;
  bool failed_ = false;
};

// Clears the bits beyond `width` pixels in a row of rowBytes bytes.
void ClearPadding(uint8_t* row, int32_t rowBytes, int32_t width) {
  // For a width of 10 in 2 bytes, bits 10 to 15 are cleared, starting with mask 0x20 in the second
  // byte. Without this, filler bits would show as black pixels at the right edge.
  for (int32_t c = width; c < rowBytes * 8; ++c) row[c >> 3] &= uint8_t(~(0x80 >> (c & 7)));
}

bool EscAbortsReading() { return CheckEscAbort(); }

// A few header bytes must not make a reader write gigabytes of white rows:
// a scan may be at most 1 GiB, and from a picture file at most 64 times
// the file's size (a PCX run expands a byte 63 times) plus 1 MiB, or as
// many times as a coding can expand.
constexpr int64_t kMaxScanBytes = int64_t(1) << 30;
// The 64-bit parameters keep the product of rows and row bytes from overflowing before it is
// compared.
bool TooLarge(int64_t rows, int64_t rowBytes) { return rows * rowBytes > kMaxScanBytes; }
bool TooLargeFor(const FileBytes& f, int64_t rows, int64_t rowBytes, int64_t expansion = 64) {
  // A file of 1000 bytes may thus grow to 64000 + 1048576 bytes at the usual factor of 64.
  return TooLarge(rows, rowBytes) ||
         rows * rowBytes > expansion * int64_t(f.data.size()) + (1 << 20);
}

// The folder of picture files kept in settings section 10 (a short string).
std::string PictureFolder() {
  std::array<uint8_t, 256> folder{};
  ReadSection(kPictureFolderSection, folder.data(), uint16_t(folder.size()));
  // The first byte holds the length and the text follows, so 256 bytes cover the longest possible
  // entry.
  return std::string(reinterpret_cast<const char*>(folder.data()) + 1, folder[0]);
}

void RememberPictureFolder(const std::string& file) {
  std::string dir = GetDirPart(file);
  // The length has to fit into one byte, so a longer path is cut.
  if (dir.size() > 255) dir.resize(255);
  std::array<uint8_t, 256> folder{};
  folder[0] = uint8_t(dir.size());
  std::memcpy(folder.data() + 1, dir.data(), dir.size());
  WriteSection(kPictureFolderSection, folder.data(), uint16_t(folder.size()));
}

}  // namespace

void EncodePcxRow(const uint8_t* data, int32_t count, std::vector<uint8_t>& out) {
  int32_t i = 0;
  while (i < count) {
    // A run stops at 63 because the count shares its byte with the two marker bits worth 192.
    // Seventy equal bytes become a run of 63 and one of 7.
    int32_t run = 1;
    while (i + run < count && run < 63 && data[i + run] == data[i]) ++run;
    // A single byte of 192 or more also gets a count, since a reader would otherwise take it for
    // one. The bytes 255 255 255 5 are coded as 195 255 5.
    if (run > 1 || data[i] >= 192) out.push_back(uint8_t(192 + run));
    out.push_back(data[i]);
    i += run;
  }
}

void ReadPcxScan(const std::string& name, bool previewAtBottom, int16_t& result) {
  result = kScanReadOk;
  FileBytes f;
  if (!LoadFileBytes(name, f) || !f.Has(0, 128)) return;
  // The header stores the first and last pixel, both included: 0 and 639 give 640. The values are
  // widened before subtracting, so reversed corners come out below 1 and are refused.
  const int32_t width = int32_t(f.U16le(8)) - int32_t(f.U16le(4)) + 1;
  const int32_t rows = int32_t(f.U16le(10)) - int32_t(f.U16le(6)) + 1;
  const int32_t bytesPerLine = f.U16le(66);
  // Accepts run-length coding with one bit per pixel and one plane. The line must hold the whole
  // width: 100 pixels need at least 13 bytes.
  if (f.data[2] != 1 || f.data[3] != 1 || f.data[65] != 1 || width < 1 || rows < 1 ||
      bytesPerLine < (width + 7) / 8) {
    result = kScanReadRefused;
    return;
  }
  if (width > kMaxScanPictureWidth) {
    result = kScanReadTooWide;
    return;
  }
  if (TooLargeFor(f, rows, bytesPerLine)) {
    result = kScanReadRefused;
    return;
  }
  // Created after the checks, because its constructor already opens the scratch file and changes
  // the zoom.
  ScanRowSink sink(rows, bytesPerLine, previewAtBottom);
  std::vector<uint8_t> row(size_t(bytesPerLine), 0);
  size_t at = 128;
  // Missing data decodes as white (255 in the file).
  auto next = [&]() -> uint8_t { return at < f.data.size() ? f.data[at++] : (++at, uint8_t(255)); };
  for (int32_t r = 0; r < rows && sink.Ok(); ++r) {
    int32_t filled = 0;
    while (filled < bytesPerLine) {
      // Past the end of the data the 255 is first read as a count of 63 and then as the value, so
      // 63 white bytes are stored and the loop still gets to the end of the row.
      uint8_t b = next();
      int32_t count = 1;
      if (b >= 192) {
        // A count of 0 takes up its value byte and stores nothing.
        count = b & 63;
        b = next();
      }
      // A run never reaches into the next row.
      for (; count > 0 && filled < bytesPerLine; --count) row[size_t(filled++)] = uint8_t(~b);
    }
    ClearPadding(row.data(), bytesPerLine, width);
    sink.Put(row.data());
    // Escape ends the reading but not the import: the rows so far become the scan.
    if (EscAbortsReading()) break;
  }
  if (!sink.Finish()) result = kScanReadRefused;
}

void ReadBmpScan(const std::string& name, bool previewAtBottom, int16_t& result) {
  result = kScanReadOk;
  FileBytes f;
  if (!LoadFileBytes(name, f) || !f.Has(0, 38)) return;
  const uint32_t dataOffset = f.U32le(10);
  const uint32_t headerSize = f.U32le(14);
  const int32_t width = int32_t(f.U32le(18));
  const int32_t height = int32_t(f.U32le(22));
  const bool supported = f.data[0] == 'B' && f.data[1] == 'M' && f.U16le(28) == 1 &&
                         f.U32le(30) == 0;
  // The palette (two entries after the header) and the data must lie inside the file.
  const bool inside = headerSize >= 12 && f.Has(14 + size_t(headerSize), 8) &&
                      dataOffset < f.data.size();
  // The height is read as a signed number, so a negative one, which marks rows stored from the top
  // down, is refused here.
  if (!supported || !inside || width < 1 || height < 1) {
    result = kScanReadRefused;
    return;
  }
  if (width > kMaxScanPictureWidth) {
    result = kScanReadTooWide;
    return;
  }
  // Looks at the first byte of palette entry 0. When it is 0, clear bits are taken as black, the
  // opposite of the scan, and the rows are inverted.
  const bool invert = f.data[14 + headerSize] == 0;
  const int32_t rowBytes = (width + 7) / 8;
  if (TooLargeFor(f, height, int64_t((width + 31) / 32) * 4)) {
    result = kScanReadRefused;
    return;
  }
  // Rows in the file are padded to 4 bytes, those of the scan to one: 100 pixels take 16 bytes in
  // the file and 13 in the scan.
  const size_t stride = size_t((width + 31) / 32) * 4;
  ScanRowSink sink(height, rowBytes, previewAtBottom);
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  for (int32_t r = 0; r < height && sink.Ok(); ++r) {
    // The file stores the bottom row first, so the scan's row 0 is read from the last stored row.
    const size_t at = size_t(dataOffset) + stride * size_t(height - 1 - r);
    if (f.Has(at, size_t(rowBytes))) {
      for (int32_t i = 0; i < rowBytes; ++i)
        row[size_t(i)] = invert ? uint8_t(~f.data[at + size_t(i)]) : f.data[at + size_t(i)];
    } else {
      // A row that does not lie wholly inside the file becomes white, and the reading goes on.
      std::fill(row.begin(), row.end(), uint8_t(0));
    }
    ClearPadding(row.data(), rowBytes, width);
    sink.Put(row.data());
    if (EscAbortsReading()) break;
  }
  if (!sink.Finish()) result = kScanReadRefused;
}

// Decodes one row from bitPos, a bit count from the start of the data, and moves bitPos past it.
// Returns 0 for a full row, -2 when the data runs out, 11 or 12 for an unknown white or black
// code, and 13 for a run beyond the width. Only black bits are set, so the caller has to hand over
// a cleared row.
int16_t DecodeFaxRow(const uint8_t* data, size_t size, size_t& bitPos, int32_t width,
                     uint8_t* row) {
  // Lookup by code length: for length L, 1 << L slots holding run + 1 (0: no code).
  struct Table {
    // The length is part of the key because codes may differ in leading zeros alone: 0111 and
    // 00111 both have the value 7.
    std::array<std::vector<uint16_t>, 14> byLength;
    explicit Table(std::span<const TFaxCode> codes) {
      for (int L = 0; L < 14; ++L) byLength[size_t(L)].assign(size_t(1) << L, 0);
      for (const TFaxCode& c : codes) {
        const size_t L = std::strlen(c.bits);
        size_t v = 0;
        for (size_t k = 0; k < L; ++k) v = (v << 1) | size_t(c.bits[k] == '1');
        byLength[L][v] = uint16_t(c.run + 1);
      }
    }
  };
  // Built on the first call and then kept, as the function runs once for every row.
  static const Table white(WhiteFaxCodes());
  static const Table black(BlackFaxCodes());
  const size_t totalBits = size * 8;
  auto bitAt = [&](size_t p) { return (data[p >> 3] >> (7 - (p & 7))) & 1; };
  int32_t x = 0;
  // Each row starts with white; one that begins with black opens with a white run of 0.
  bool isBlack = false;
  // A make-up code is always followed by more codes of its colour, down to
  // a terminating one (white 0 after the make-up 1728 of a blank row).
  bool madeUp = false;
  while (x < width || madeUp) {
    const Table& t = isBlack ? black : white;
    size_t code = 0;
    int32_t run = -1;
    // Adds one bit at a time and takes the first match, which is enough because no code is the
    // beginning of another code of its colour. bitPos moves only on a match.
    for (size_t L = 1; L <= 13; ++L) {
      if (bitPos + L > totalBits) return -2;
      code = (code << 1) | size_t(bitAt(bitPos + L - 1));
      if (t.byLength[L][code] != 0) {
        run = t.byLength[L][code] - 1;
        bitPos += L;
        break;
      }
    }
    if (run < 0) return isBlack ? 12 : 11;
    // Tested before painting, so a run cannot write past the end of the row.
    if (x + run > width) return 13;
    if (isBlack)
      for (int32_t c = x; c < x + run; ++c) row[c >> 3] |= uint8_t(0x80 >> (c & 7));
    x += run;
    // A make-up code keeps the colour; a terminating code switches it.
    madeUp = run >= 64;
    if (!madeUp) isBlack = !isBlack;
  }
  // A row ends on a whole byte of the input.
  bitPos = (bitPos + 7) & ~size_t(7);
  return 0;
}

// Returns ScanWidth on every way out: the width of the scan just read, or the earlier one when the
// file is refused.
int32_t ReadTiffScan(const std::string& name, bool previewAtBottom, int16_t& result) {
  result = kScanReadOk;
  FileBytes f;
  if (!LoadFileBytes(name, f) || !f.Has(0, 8)) {
    result = kScanReadDamaged;
    return ScanWidth;
  }
  const bool big = f.data[0] == 'M' && f.data[1] == 'M';
  auto u16 = [&](size_t at) { return big ? f.U16be(at) : f.U16le(at); };
  auto u32 = [&](size_t at) { return big ? f.U32be(at) : f.U32le(at); };
  const uint32_t dirAt = u32(4);
  if (!f.Has(dirAt, 2)) {
    result = kScanReadDamaged;
    return ScanWidth;
  }
  // Only the first 64 directory entries are looked at.
  const uint32_t entries = std::min<uint32_t>(u16(dirAt), 64);
  if (!f.Has(size_t(dirAt) + 2, size_t(entries) * 12)) {
    result = kScanReadDamaged;
    return ScanWidth;
  }
  // The -1 marks a tag that was not found. The file's values are unsigned 32-bit numbers, so none
  // of them can be mistaken for it.
  int64_t width = -1, rows = -1, stripAt = -1;
  uint32_t compression = 1, photometric = 0;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t at = size_t(dirAt) + 2 + size_t(e) * 12;
    const uint16_t tag = u16(at), type = u16(at + 2);
    const uint32_t count = u32(at + 4);
    // A 16-bit value sits in the first two bytes of the field. Read as 32 bits from a big-endian
    // file, it would come out 65536 times too large.
    const uint32_t value = type == 3 ? u16(at + 8) : u32(at + 8);
    switch (tag) {
      case 256: width = value; break;
      case 257: rows = value; break;
      case 259: compression = value; break;
      case 262: photometric = value; break;
      case 273:
        // A single offset is stored in the entry itself; for several, the field points to a list,
        // of which the first is taken. The rows are then read on from there without a break.
        if (count == 1) {
          stripAt = value;
        } else if (f.Has(value, 4)) {
          stripAt = type == 3 ? u16(value) : u32(value);
        }
        break;
      default: break;
    }
  }
  if (width < 1 || rows < 1 || stripAt < 0 || size_t(stripAt) >= f.data.size()) {
    result = kScanReadDamaged;
    return ScanWidth;
  }
  // These codings are not decoded; their number itself is returned as the result.
  if (compression == 3 || compression == 4 || compression == 5) {
    result = int16_t(compression);
    return ScanWidth;
  }
  const bool raw = compression == 1 || compression == 32771;
  if (!raw && compression != 2 && compression != 32773) {
    result = kScanReadUnknown;
    return ScanWidth;
  }
  if (width > kMaxScanPictureWidth) {
    result = kScanReadTooWide;
    return ScanWidth;
  }
  const int32_t w = int32_t(width);
  // The file can declare more rows than an int32_t holds, so the number is capped. The size test
  // below counts one row more, for the white row added at the end of compressed pictures.
  const int32_t h = int32_t(std::min<int64_t>(rows, INT32_MAX - 1));
  const int32_t rowBytes = (w + 7) / 8;
  // Rows beyond the strip's end are padded white, so the same bound as for
  // PCX and BMP; a fax code of 12 bits can stand for 2560 white pixels.
  if (TooLargeFor(f, int64_t(h) + 1, rowBytes, compression == 2 ? 256 : 64)) {
    result = kScanReadDamaged;
    return ScanWidth;
  }
  // With a photometric value of 0 a clear bit is white, as in the scan. Fax rows do not use this,
  // because the decoder sets the black bits itself.
  const bool invert = photometric != 0;
  ScanRowSink sink(h, rowBytes, previewAtBottom);
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  size_t at = size_t(stripAt);
  bool aborted = false;
  // The strip ends before the rows the header declares: the row in progress
  // keeps what it has, the rest of the picture is white.
  bool ended = false;
  int32_t r = 0;
  while (r < h && sink.Ok()) {
    std::fill(row.begin(), row.end(), uint8_t(0));
    if (raw) {
      // The number of bytes left for this row, 0 once the position is at the end; a smaller number
      // than a full row marks the strip as ended.
      const size_t there = at < f.data.size() ? std::min(size_t(rowBytes), f.data.size() - at) : 0;
      ended = there < size_t(rowBytes);
      for (size_t i = 0; i < there; ++i)
        row[i] = invert ? uint8_t(~f.data[at + i]) : f.data[at + i];
      at += there;
    } else if (compression == 32773) {
      int32_t filled = 0;
      while (filled < rowBytes && !ended) {
        if (at >= f.data.size()) {
          ended = true;
          break;
        }
        // A control byte n from 0 up is followed by n + 1 bytes to copy; a negative n repeats the
        // next byte 1 - n times, so -3 gives four. The value -128 does nothing.
        const int8_t n = int8_t(f.data[at++]);
        if (n == -128) continue;
        if (n >= 0) {
          for (int32_t k = 0; k <= n; ++k) {
            if (at >= f.data.size()) {
              ended = true;
              break;
            }
            const uint8_t b = f.data[at++];
            // Copied bytes beyond the row are still read and then dropped, so that the position
            // lands on the next control byte.
            if (filled < rowBytes) row[size_t(filled++)] = invert ? uint8_t(~b) : b;
          }
        } else {
          if (at >= f.data.size()) {
            ended = true;
            break;
          }
          const uint8_t b = f.data[at++];
          for (int32_t k = 0; k < 1 - n && filled < rowBytes; ++k)
            row[size_t(filled++)] = invert ? uint8_t(~b) : b;
        }
      }
    } else {
      // Every fax row starts on a whole byte, so the position can be kept in bytes between rows.
      size_t bitPos = at * 8;
      const int16_t code = DecodeFaxRow(f.data.data(), f.data.size(), bitPos, w, row.data());
      if (code == -2) {
        ended = true;
      } else if (code != 0) {
        // A refused file leaves the scan and its geometry as they were.
        result = code;
        sink.Discard();
        return ScanWidth;
      }
      at = bitPos / 8;
    }
    ClearPadding(row.data(), rowBytes, w);
    sink.Put(row.data());
    // Counts the row in progress as well, so the white filling below starts with the row after it.
    ++r;
    if (ended) break;
    if (EscAbortsReading()) {
      aborted = true;
      break;
    }
  }
  if (ended) {
    std::fill(row.begin(), row.end(), uint8_t(0));
    for (; r < h && sink.Ok(); ++r) sink.Put(row.data());
    ShowWarning(GetText(kTextStripEnded, -39));
  }
  // Compressed pictures that were not stopped by Escape get one more white row: 100 declared rows
  // give a scan of 101.
  if (!raw && !aborted && sink.Ok()) {
    std::fill(row.begin(), row.end(), uint8_t(0));
    sink.Put(row.data());
  }
  if (!sink.Finish() && result == kScanReadOk) result = kScanReadDamaged;
  return ScanWidth;
}

void ImportScanPicture(const std::string& name) {
  if (name.empty() || GetFileSize(name) <= 9) return;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  // Only three letters are taken, so a name ending in TIFF is accepted as TIF.
  std::string ext = name.substr(dot + 1, 3);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext != "PCX" && ext != "TIF" && ext != "BMP") return;
  ClearDrawingArea();
  int16_t result = 0;
  if (ext == "PCX") {
    ReadPcxScan(name, true, result);
  } else if (ext == "BMP") {
    ReadBmpScan(name, true, result);
  } else {
    ReadTiffScan(name, true, result);
    if (result == kScanReadOk) ShowWholeScan();
  }
  if (result == kScanReadTooWide) {
    ShowWarning(GetText(kTextTooWide, -39) + "\r\n" + GetText(kTextWidthLimit, -39) + "\r\n" +
                GetText(kTextTooWideHint, -39));
  } else if (result != kScanReadOk) {
    ShowError(kTextCannotRead);
  } else {
    const float pixel = ScanPixelSize();
    if (pixel > 0.0f) {
      // ScanZoom divides when ScanReduce is set and multiplies otherwise: with a pixel size of 0.1
      // and a zoom of 4 the scale is 2.5 or 40. The view then starts at 0, and its size is the
      // screen area divided by the scale.
      const float scale = ScanReduce ? 1.0f / (pixel * float(ScanZoom)) : float(ScanZoom) / pixel;
      ScaleX = ScaleY = scale;
      ViewLeft = 0.0f;
      ViewBottom = 0.0f;
      ViewRight = float(ScreenRight - ScreenLeft) / scale;
      ViewTop = float(ScreenBottom - ScreenTop) / scale;
    }
    ShowScanZoomFactor(ScanZoom, ScanReduce);
  }
  SaveScanGeometry();
}

bool ChooseScanPictureFile(std::string& name) {
  SelectFileName(PictureFolder(), ".PCX", kPictureFileKind, 0, name);
  // An empty name means that nothing was chosen; the remembered folder then stays as it is.
  if (name.empty()) return false;
  RememberPictureFolder(name);
  return true;
}

void ImportScanPictureCommand() {
  std::string name;
  if (ChooseScanPictureFile(name)) ImportScanPicture(name);
}

bool WriteScanPcx(const std::string& name, int32_t width, int32_t height) {
  const int32_t rowBytes = width / 8;
  if (rowBytes < 1 || height < 1 || width > kMaxScanPictureWidth) return false;
  std::string out(128, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
  };
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 1;
  // The corners run from 1 to the width and from 1 to the height, both included, so the reader's
  // last minus first plus 1 gives the size back.
  put16(4, 1);
  put16(6, 1);
  put16(8, uint32_t(width));
  put16(10, uint32_t(height));
  // The palette starts at byte 16: entry 0 stays black and entry 1, from byte 19, turns white.
  // This fits the inverted rows written below.
  for (size_t i = 19; i < 24; ++i) out[i] = char(255);
  out[65] = 1;
  put16(66, uint32_t(rowBytes));
  TScanImage image;
  // The image is loaded by the global geometry, so the requested size is put there for the call.
  // It is restored before the result is tested, which covers a failed load too.
  const int32_t keptWidth = ScanWidth, keptHeight = ScanHeight;
  ScanWidth = rowBytes * 8;
  ScanHeight = height;
  const bool loaded = LoadScanImage(image);
  ScanWidth = keptWidth;
  ScanHeight = keptHeight;
  if (!loaded) return false;
  std::vector<uint8_t> inverted(static_cast<size_t>(rowBytes), 0);
  std::vector<uint8_t> coded;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* src = image.Row(r);
    for (int32_t i = 0; i < rowBytes; ++i) inverted[size_t(i)] = uint8_t(~src[i]);
    // Each row is coded by itself, so no run crosses from one row into the next.
    coded.clear();
    EncodePcxRow(inverted.data(), rowBytes, coded);
    out.append(reinterpret_cast<const char*>(coded.data()), coded.size());
  }
  // The picture is complete in memory before the target file is touched.
  return WriteFileAtomically(name, out);
}

void ExportScanPcx() {
  if (!ScanRasterPresent()) return;
  std::string name;
  SelectFileName(PictureFolder(), ".PCX", 0, 1, name);
  if (name.empty()) return;
  RememberPictureFolder(name);
  if (!WriteScanPcx(name, ScanWidth, ScanHeight)) ShowError(8);
}

}  // namespace zarn
