/*
 * Carries heights between relief files and grey pictures, either 8- and 16-bit TIFF or a raw
 * format with a 32-byte head. TiffToRelief and ReliefToTiff choose between the TIFF code here and
 * an external converter program that exchanges raw files with it on disk. On the way in, the
 * picture's directory or raw head gives size and cell size, and the rows go to a ReliefTarget,
 * which gathers the count range for the final header. On the way out, WriteSamples stretches the
 * relief's count range over the full 16 bits. TIFF reading reports through a status that is 0 when
 * the relief was written.
 */
#include "relief/model/files/grey_pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_header.h"
#include "ui/info_panel.h"

namespace zarn {

namespace {

constexpr uint32_t kLargestColumns = 65534;
constexpr uint32_t kLargestRows = 65535;
// An exchange file of this size or smaller is taken as no result, both for the converter's answer
// and for the raw file handed to it.
constexpr int64_t kSmallestConverterAnswer = 256;
constexpr uint32_t kCopyBlock = 65535;

// The counts of samples and the header limits of the two sample sizes.
struct SampleKind {
  bool wide = false;
  int16_t low() const { return wide ? int16_t(-32768) : int16_t(0); }
  int16_t high() const { return wide ? int16_t(32767) : int16_t(255); }
  float step() const { return wide ? 0.0001f : 0.01f; }
  // Halving keeps the result in -16384 to 16383: sample 0 gives -16384 and 65535 gives 16383. The
  // division cuts towards zero, so 32767, 32768 and 32769 all become 0.
  static int16_t Count16(uint16_t s) { return int16_t((int32_t(s) - 32768) / 2); }
};

// Writes the relief rows of a picture and keeps the range of the counts.
class ReliefTarget {
 public:
  bool Open(const std::string& name, uint32_t rows, uint32_t columns, SampleKind kind,
            float cellX, float cellY, const std::string& reliefName) {
    if (!CreateByteFile(f_, name)) return false;
    // The casts rely on the callers' size limits. A picture already refused for its kind may
    // arrive with larger numbers, but its target is emptied afterwards.
    FillReliefHeader(h_, uint16_t(rows), int32_t(columns), kind.low(), kind.high(), cellX, cellY,
                     kind.step(), 0, 0, 0, reliefName);
    return WriteExactly(f_, &h_, sizeof h_);
  }
  bool Row(const std::vector<int16_t>& cells) {
    for (int16_t c : cells) {
      low_ = std::min<int32_t>(low_, c);
      high_ = std::max<int32_t>(high_, c);
    }
    // The flag stays set once a write has failed, so Finish reports the failure even if its own
    // header write succeeds.
    if (!WriteExactly(f_, cells.data(), uint32_t(cells.size() * 2))) writeFailed_ = true;
    return !writeFailed_;
  }
  // The header again with the counts' range; min Z and max Z keep those of
  // the full sample range. False when it could not be written.
  bool Finish() {
    // False only when no cell came in; the header then keeps the limits of the sample kind.
    if (low_ <= high_) {
      h_.MinHeight = int16_t(low_);
      h_.MaxHeight = int16_t(high_);
    }
    Seek64(f_, 0);
    if (!WriteExactly(f_, &h_, sizeof h_)) writeFailed_ = true;
    Close(f_);
    return !writeFailed_;
  }
  // A row or the header went out short (a full disk), not a damaged picture.
  bool WriteFailed() const { return writeFailed_; }
  // Used instead of Finish for a refused or damaged picture: the target stays as a file of length
  // 0, without a header that could pass for a relief.
  void Empty() {
    Seek64(f_, 0);
    Truncate(f_);
    Close(f_);
  }
  bool IsOpen() const { return f_.IsOpen(); }

 private:
  TFileVar f_;
  TReliefHeader h_{};
  // Starts the wrong way round, so that the first count sets both bounds.
  int32_t low_ = 32767, high_ = -32768;
  bool writeFailed_ = false;
};

// --- The TIFF directory --------------------------------------------------------------

// A directory entry's type, count and its 4 value bytes as they lie in the
// file: the values themselves when they fit, else where they lie.
struct TiffEntry {
  bool present = false;
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};
};

struct TiffDirectory {
  bool bigEndian = false;
  TiffEntry stripOffsets, stripByteCounts;
  uint32_t rowsPerStrip = 0;  // 0: not given, one strip holds the whole image
  uint32_t width = 0, length = 0;
  // The defaults stand for entries the directory leaves out; with unit 1 the resolution is not
  // used and CellSizes keeps its fixed cell.
  uint16_t bits = 8, compression = 1, unit = 1;
  uint16_t sampleFormat = 1;  // 1 unsigned integers; 2 signed, 3 floats
  bool tiled = false;
  double resX = 0.0, resY = 0.0;
  // 0 when the rows can be read, -3 for a kind of picture that is not plain grey, -2 for a layout
  // the reader does not take. A -3 is found first and is not replaced by -2.
  int16_t status = 0;
  uint32_t entriesEnd = 0;  // where the next-directory offset lies
};

// Reads at absolute offsets in a byte order chosen once. It only borrows the file and moves its
// position, so whoever reads on in sequence must seek again.
class TiffBytes {
 public:
  TiffBytes(TFileVar& f, bool bigEndian) : f_(f), big_(bigEndian) {}
  bool At(uint32_t at, uint8_t* b, uint32_t n) {
    Seek64(f_, at);
    return ReadExactly(f_, b, n);
  }
  uint16_t U16(const uint8_t* b) const {
    // The bytes 1 and 2 give 258 in big-endian order and 513 in little-endian order.
    return big_ ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[0] | b[1] << 8);
  }
  uint32_t U32(const uint8_t* b) const {
    return big_ ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                      uint32_t(b[3]) << 24;
  }
  // A rational at the offset; 0 when it cannot be used.
  double Rational(uint32_t at) {
    uint8_t b[8];
    if (!At(at, b, 8)) return 0.0;
    const uint32_t den = U32(b + 4);
    // The numerator comes first, so 2000000 over 10000 gives 200. The 0 for a zero denominator
    // makes CellSizes fall back to its default.
    return den == 0 ? 0.0 : double(U32(b)) / double(den);
  }

 private:
  TFileVar& f_;
  bool big_;
};

// The first directory by the reader's rules; false when the file has no
// usable header or directory (nothing is written then).
bool ReadTiffDirectory(TFileVar& f, TiffDirectory& d) {
  // Read without a seek, so the file must have just been opened.
  uint8_t head[8];
  if (!ReadExactly(f, head, 8)) return false;
  if (head[0] == 'M' && head[1] == 'M')
    d.bigEndian = true;
  else if (!(head[0] == 'I' && head[1] == 'I'))
    return false;
  TiffBytes t(f, d.bigEndian);
  const uint32_t directory = t.U32(head + 4);
  if (directory == 0) return false;
  uint8_t countBytes[2];
  if (!t.At(directory, countBytes, 2)) return false;
  const uint16_t entries = t.U16(countBytes);
  if (entries == 0) return false;
  // An entry takes 12 bytes: tag, type, count and 4 value bytes. The 16-bit count keeps the buffer
  // below 800 KB even when the number is nonsense.
  std::vector<uint8_t> dir(size_t(entries) * 12);
  if (!t.At(directory + 2, dir.data(), uint32_t(dir.size()))) return false;
  d.entriesEnd = directory + 2 + uint32_t(dir.size());
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* e = dir.data() + size_t(i) * 12;
    const uint16_t tag = t.U16(e), type = t.U16(e + 2);
    // A SHORT lies in the first two of the four value bytes. Read as a LONG in a big-endian file,
    // the value 16 would come out as 1048576.
    const uint32_t value = type == 3 ? t.U16(e + 8) : t.U32(e + 8);
    switch (tag) {
      case 253:
        if (value == 1 || (value >= 3 && value <= 5)) d.status = -3;
        break;
      case 256: d.width = value; break;
      case 257: d.length = value; break;
      case 258: d.bits = uint16_t(value); break;
      case 259: d.compression = uint16_t(value); break;
      case 273:
      case 279: {
        // Only the raw entry is kept here; ReadStripArray resolves it later, when the number of
        // strips and the file size are known.
        TiffEntry& a = tag == 273 ? d.stripOffsets : d.stripByteCounts;
        a.present = true;
        a.type = type;
        a.count = t.U32(e + 4);
        std::memcpy(a.value, e + 8, 4);
        break;
      }
      case 278: d.rowsPerStrip = value; break;
      case 262:
        // Colour, palette and mask pictures have no single grey value a pixel that could serve as
        // a height.
        if (value >= 2 && value <= 5) d.status = -3;
        break;
      // A second sample a pixel is colour or alpha (grey + alpha is 2): a
      // row of heights would interleave them.
      case 277:
        if (value != 1) d.status = -3;
        break;
      case 282:
        // A rational does not fit into the value bytes, so they hold the offset of its 8 bytes.
        if (type == 5) d.resX = t.Rational(t.U32(e + 8));
        break;
      case 283:
        if (type == 5) d.resY = t.Rational(t.U32(e + 8));
        break;
      case 296: d.unit = uint16_t(value); break;
      case 339: d.sampleFormat = uint16_t(value); break;
      case 322:
      case 323:
      case 324:
      // One tile entry is enough to refuse the picture below, because ReadTiffRows knows only
      // strips.
      case 325: d.tiled = true; break;
      default: break;
    }
  }
  // Only unsigned 8- and 16-bit samples are heights the reader knows:
  // others (floats, 32-bit or signed integers) would become a relief of
  // their raw bytes.
  if (d.status == 0 && (d.compression != 1 || d.tiled || d.width > kLargestColumns ||
                        d.length > kLargestRows || (d.bits != 8 && d.bits != 16) ||
                        d.sampleFormat != 1))
    d.status = -2;
  // True even with a non-zero status: the directory was read, and TiffPictureSize can still use
  // its dimensions.
  return true;
}

void CellSizes(const TiffDirectory& d, float& cellX, float& cellY) {
  cellX = cellY = 0.05f;
  if (d.resX > 0.0 && d.resY > 0.0 && (d.unit == 2 || d.unit == 3)) {
    // The resolution counts pixels per inch (unit 2) or per centimetre (unit 3). Both 254 per inch
    // and 100 per centimetre give a cell of 0.1 mm.
    const double per = d.unit == 2 ? 25.4 : 10.0;
    const double x = per / d.resX, y = per / d.resY;
    if (std::isfinite(x) && std::isfinite(y) && x > 0.0 && y > 0.0) {
      cellX = float(x);
      cellY = float(y);
    }
  }
}

// The values of a strip array, SHORT or LONG, which must hold one value a
// strip; false when the entry cannot be used or its values lie outside the
// file.
bool ReadStripArray(TFileVar& f, bool bigEndian, const TiffEntry& a, uint32_t strips,
                    int64_t fileSize, std::vector<uint64_t>& values) {
  // The count must equal the number of strips, because ReadTiffRows indexes the values by strip
  // without a further test.
  if (!a.present || (a.type != 3 && a.type != 4) || a.count != strips) return false;
  const uint32_t size = a.type == 3 ? 2 : 4;
  const uint64_t bytes = uint64_t(a.count) * size;
  TiffBytes t(f, bigEndian);
  // At least 4 bytes, since the copy below takes all four value bytes even when a single SHORT
  // needs only two.
  std::vector<uint8_t> b(size_t(std::max<uint64_t>(bytes, 4)));
  // Up to 4 bytes lie in the entry itself, such as one LONG or two SHORTs. Three SHORTs need 6
  // bytes, and the entry then holds their offset.
  if (bytes <= 4) {
    std::memcpy(b.data(), a.value, 4);
  } else {
    const uint64_t at = t.U32(a.value);
    // Added in 64 bits, so that an offset near the 32-bit limit cannot wrap round and pass the
    // test.
    if (at + bytes > uint64_t(std::max<int64_t>(fileSize, 0))) return false;
    if (!t.At(uint32_t(at), b.data(), uint32_t(bytes))) return false;
  }
  values.resize(a.count);
  for (uint32_t i = 0; i < a.count; ++i)
    values[i] = size == 2 ? t.U16(b.data() + 2 * size_t(i)) : t.U32(b.data() + 4 * size_t(i));
  return true;
}

// The pixel rows: the strips' places and sizes come from the directory
// (wherever they lie in the file), the rows are read by the directory rules
// (8-bit samples unless 16) with every read inside the strip and the file.
bool ReadTiffRows(TFileVar& in, const TiffDirectory& d, ReliefTarget& target) {
  const SampleKind kind{d.bits == 16};
  const uint64_t rowBytes = uint64_t(d.width) * (kind.wide ? 2 : 1);
  // Held between 1 and the image length: a missing value or one larger than the image means one
  // strip, and the divisions below never meet a zero.
  const uint32_t rowsPerStrip = std::clamp<uint32_t>(d.rowsPerStrip == 0 ? d.length : d.rowsPerStrip,
                                                     1, std::max<uint32_t>(d.length, 1));
  // Rounded up for a shorter last strip: 1000 rows at 64 a strip give 16 strips, the last with 40
  // rows.
  const uint32_t strips = uint32_t((uint64_t(d.length) + rowsPerStrip - 1) / rowsPerStrip);
  const int64_t fileSize = FileSize64(in);
  std::vector<uint64_t> offsets, counts;
  if (!ReadStripArray(in, d.bigEndian, d.stripOffsets, strips, fileSize, offsets)) return false;
  // Without byte counts (as the own writer leaves them out) a strip holds
  // its rows whole; the reads still stay inside the file.
  if (!d.stripByteCounts.present)
    counts.assign(strips, uint64_t(rowsPerStrip) * rowBytes);
  else if (!ReadStripArray(in, d.bigEndian, d.stripByteCounts, strips, fileSize, counts))
    return false;
  // The spare byte keeps the buffer from being empty when the width is 0.
  std::vector<uint8_t> raw(size_t(rowBytes) + 1);
  std::vector<int16_t> cells(d.width);
  bool ok = true;
  // No row can start at this position, so the first row always seeks; the directory reads have
  // left the file somewhere else.
  uint64_t position = UINT64_MAX;
  for (uint32_t y = 0; y < d.length && ok; ++y) {
    // With 64 rows a strip, row 70 lies in strip 1, 6 rows behind its start.
    const uint32_t strip = y / rowsPerStrip;
    const uint64_t offset = offsets[strip];
    const uint64_t count = counts[strip];
    const uint64_t within = uint64_t(y % rowsPerStrip) * rowBytes;
    // The row must end inside its strip and inside the file. A directory that promises more makes
    // the whole picture fail before anything is read there.
    if (within + rowBytes > count || offset + within + rowBytes > uint64_t(fileSize)) {
      ok = false;
      break;
    }
    // Rows that follow each other in the file are read without a seek.
    if (offset + within != position) Seek64(in, int64_t(offset + within));
    position = offset + within + rowBytes;
    if (!ReadExactly(in, raw.data(), uint32_t(rowBytes))) {
      ok = false;
      break;
    }
    for (uint32_t x = 0; x < d.width; ++x) {
      if (kind.wide) {
        const uint8_t* b = raw.data() + 2 * size_t(x);
        cells[x] = SampleKind::Count16(d.bigEndian ? uint16_t(b[0] << 8 | b[1])
                                                   : uint16_t(b[0] | b[1] << 8));
      } else {
        cells[x] = int16_t(raw[x]);
      }
    }
    // False here means a failed write, while the breaks above mean a damaged picture; the caller
    // tells them apart through WriteFailed.
    ok = target.Row(cells);
  }
  return ok;
}

// The 16-bit samples of a relief row: round((cell - min) x f), held to
// 0..65535; f is 0 for an empty range.
class SampleScale {
 public:
  explicit SampleScale(const TReliefHeader& h)
      : min_(h.MinHeight),
        f_(h.MaxHeight > h.MinHeight ? 65535.0f / float(int32_t(h.MaxHeight) - h.MinHeight)
                                     : 0.0f) {}
  void Row(const int16_t* cells, uint16_t* samples, uint32_t n) const {
    for (uint32_t i = 0; i < n; ++i) {
      // With counts from 100 to 355 the factor is 65535 / 255 = 257, so 101 becomes 257 and 355
      // becomes 65535. The subtraction is done in 32 bits because the span can exceed 16, and the
      // clamp catches cells outside the header's range.
      const float v = std::nearbyint(float(int32_t(cells[i]) - min_) * f_);
      samples[i] = uint16_t(std::clamp(v, 0.0f, 65535.0f));
    }
  }

 private:
  int32_t min_;
  float f_;
};

// The relief's rows as 16-bit samples; false when a row could not be read
// or written whole.
bool WriteSamples(TFileVar& in, TFileVar& out, const TReliefHeader& h) {
  const uint32_t rows = h.Rows, columns = h.Columns;
  const SampleScale scale(h);
  std::vector<int16_t> cells(columns);
  std::vector<uint16_t> samples(columns);
  for (uint32_t r = 0; r < rows; ++r) {
    // Rows are read in sequence, so the relief must stand right behind its header on entry.
    if (!ReadExactly(in, cells.data(), columns * 2)) return false;
    scale.Row(cells.data(), samples.data(), columns);
    // Samples leave in the machine's own byte order, which has to be little-endian to agree with
    // the 'II' head of WriteTiffInto.
    if (!WriteExactly(out, samples.data(), columns * 2)) return false;
  }
  return true;
}

std::string ConverterProgram() {
  const std::optional<std::string> program = ReadStoreValue(kImageConverterKey);
  // A setting that is not stored becomes an empty name, which ImageConverterPresent takes as no
  // converter.
  return program ? *program : std::string();
}

void RunConverter(const std::string& file) {
  // The callers look for the result or delete the exchange file straight afterwards, so the
  // program must have ended on return.
  RunAndWait({ConverterProgram(), "-i:" + file}, true);
}

bool CopyPicture(const std::string& source, const std::string& target) {
  TFileVar in, out;
  if (!OpenByteFile(in, source, 0)) return false;
  if (!CreateByteFile(out, target)) {
    Close(in);
    return false;
  }
  std::vector<uint8_t> block(kCopyBlock);
  bool ok = true;
  for (;;) {
    uint32_t got = 0;
    BlockRdL(in, block.data(), kCopyBlock, got);
    // Only an empty read ends the copy; a short block is still written.
    if (got == 0) break;
    if (!WriteExactly(out, block.data(), got)) {
      ok = false;
      break;
    }
  }
  Close(out);
  Close(in);
  return ok;
}

}  // namespace

std::string ConverterPictureName() { return ProgramFolder + "LKorrTiff.TIF"; }

bool ImageConverterPresent() {
  const std::string program = ConverterProgram();
  if (program.empty()) return false;
  // The setting alone is not enough: the name must lead to a regular file that this process may
  // execute.
  struct stat st {};
  return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(program.c_str(), X_OK) == 0;
}

void ReadTiffRelief(const std::string& pictureName, const std::string& targetName,
                    const std::string& reliefName, int16_t& status) {
  // An empty name leaves the caller's status as it was; every later return has set it.
  if (pictureName.empty()) return;
  // A picture without a directory to read is as unreadable as a compressed one.
  status = -2;
  if (GetFileSize(pictureName) <= 8) return;
  TFileVar in;
  if (!OpenByteFile(in, pictureName, 0)) return;
  TiffDirectory d;
  if (!ReadTiffDirectory(in, d)) {
    Close(in);
    return;
  }
  status = d.status;
  float cellX = 0.05f, cellY = 0.05f;
  CellSizes(d, cellX, cellY);
  // The target is created only once a directory has been read, so the earlier returns leave an
  // existing relief untouched.
  ReliefTarget target;
  if (!target.Open(targetName, d.length, d.width, SampleKind{d.bits == 16}, cellX, cellY,
                   reliefName)) {
    Close(in);
    // A reason found in the picture itself takes precedence over the failure to create the target.
    if (status == 0) status = kTiffWriteFailed;
    return;
  }
  if (status == 0 && !ReadTiffRows(in, d, target))
    status = target.WriteFailed() ? kTiffWriteFailed : int16_t(-2);
  if (status != 0)
    target.Empty();
  else if (!target.Finish())
    status = kTiffWriteFailed;
  Close(in);
}

// Looks at the directory only, so it also gives the size of pictures that ReadTiffRelief refuses,
// such as compressed ones.
bool TiffPictureSize(const std::string& pictureName, uint32_t& rows, uint32_t& columns,
                     float& cellX, float& cellY) {
  rows = columns = 0;
  cellX = cellY = 0.05f;
  TFileVar in;
  if (pictureName.empty() || !OpenByteFile(in, pictureName, 0)) return false;
  TiffDirectory d;
  const bool read = ReadTiffDirectory(in, d);
  Close(in);
  if (!read) return false;
  rows = d.length;
  columns = d.width;
  CellSizes(d, cellX, cellY);
  return true;
}

namespace {

bool WriteTiffInto(const std::string& reliefName, const std::string& pictureName) {
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(reliefName, in, h, pictureName, out)) return false;
  const uint32_t rows = h.Rows, columns = h.Columns;
  std::vector<uint8_t> head;
  auto u16 = [&](uint32_t v) {
    head.push_back(uint8_t(v));
    head.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    // A SHORT may be written as 32 bits here, because in little-endian order its two bytes come
    // first.
    u32(value);
  };
  head = {'I', 'I'};
  u16(42);
  u32(8);
  u16(9);
  entry(256, 4, columns);
  entry(257, 4, rows);
  entry(258, 3, 16);
  entry(259, 3, 1);
  entry(262, 3, 1);
  // The offsets follow from the 9 entries: 8 + 2 + 9 x 12 + 4 = 122 for the X resolution, 130 for
  // Y and 138 for the samples. One more entry moves all three by 12.
  entry(273, 4, 138);
  entry(282, 5, 122);
  entry(283, 5, 130);
  // Unit 3 is the centimetre and belongs to the 10.0 in the resolution below; change them
  // together.
  entry(296, 3, 3);
  u32(0);
  auto resolution = [](float cell) {
    // A cell of 0.05 mm gives 10 / 0.05 = 200 pixels per cm, stored as 2000000 over 10000. A cell
    // of 0 gives infinity and is stored as 0, which CellSizes treats as not given.
    const double r = std::nearbyint(10.0 / double(cell) * 10000.0);
    return std::isfinite(r) && r >= 0.0 && r <= 4294967295.0 ? uint32_t(r) : 0u;
  };
  u32(resolution(h.CellX));
  u32(10000);
  u32(resolution(h.CellY));
  u32(10000);
  bool complete = WriteExactly(out, head.data(), uint32_t(head.size()));
  complete = WriteSamples(in, out, h) && complete;
  Close(out);
  Close(in);
  return complete;
}

}  // namespace

void WriteTiffRelief(const std::string& reliefName, const std::string& pictureName) {
  if (pictureName.empty() || GetFileSize(reliefName) <= 128) return;
  // The result of the inner call tells whether the temporary picture is complete, so head and
  // samples must both have gone out whole.
  platform::WriteThroughTemporary(pictureName, [&](const std::string& temporary) {
    return WriteTiffInto(reliefName, temporary);
  });
}

void RawToRelief(const std::string& rawName, const std::string& targetName,
                 const std::string& reliefName, bool yResolutionForMissingX) {
  TFileVar in;
  if (!OpenByteFile(in, rawName, 0)) return;
  uint8_t head[32];
  if (!ReadExactly(in, head, 32)) {
    Close(in);
    return;
  }
  int32_t columns = 0, rows = 0, bytes = 0;
  double resX = 0.0, resY = 0.0;
  // The fields lie where ReliefToRaw puts them: columns at 4, rows at 8, bytes a sample at 12,
  // then the two resolutions as doubles. The first four bytes are not looked at.
  std::memcpy(&columns, head + 4, 4);
  std::memcpy(&rows, head + 8, 4);
  std::memcpy(&bytes, head + 12, 4);
  std::memcpy(&resX, head + 16, 8);
  std::memcpy(&resY, head + 24, 8);
  // The tests for less than 2 also catch negative numbers, so the unsigned comparisons behind them
  // see true sizes.
  if (columns < 2 || rows < 2 || uint32_t(columns) > kLargestColumns ||
      uint32_t(rows) > kLargestRows) {
    Close(in);
    return;
  }
  if (!std::isfinite(resX) || resX < 0.0) resX = 0.0;
  if (!std::isfinite(resY) || resY < 0.0) resY = 0.0;
  // Must come before the next line, which resets both values when one is missing. With X missing
  // and Y at 254, the flag gives cells of 0.1 mm; without it both become 1 and the cells 25.4 mm.
  if (yResolutionForMissingX && resX == 0.0) resX = resY;
  if (resX == 0.0 || resY == 0.0) resX = resY = 1.0;
  // Any sample size other than 1 is read as 16 bits.
  const SampleKind kind{bytes != 1};
  ReliefTarget target;
  if (!target.Open(targetName, uint32_t(rows), uint32_t(columns), kind, float(25.4 / resX),
                   float(25.4 / resY), reliefName)) {
    Close(in);
    return;
  }
  const uint32_t rowBytes = uint32_t(columns) * (kind.wide ? 2 : 1);
  std::vector<uint8_t> raw(rowBytes);
  std::vector<int16_t> cells = std::vector<int16_t>(size_t(columns));
  for (int32_t r = 0; r < rows; ++r) {
    // Esc is not asked for before the first row, so an attempt at one row is always made.
    if (r > 0 && CheckEscAbort()) break;
    if (!ReadExactly(in, raw.data(), rowBytes)) break;
    for (int32_t x = 0; x < columns; ++x) {
      if (kind.wide)
        cells[size_t(x)] = SampleKind::Count16(uint16_t(raw[2 * size_t(x)] | raw[2 * size_t(x) + 1] << 8));
      else
        cells[size_t(x)] = int16_t(raw[size_t(x)]);
    }
    if (!target.Row(cells)) break;
  }
  // Reached after a break as well, so the header gets the range of the rows written and the file
  // is closed.
  target.Finish();
  Close(in);
}

void ReliefToRaw(const std::string& reliefName, const std::string& rawName) {
  if (rawName.empty() || GetFileSize(reliefName) <= 128) return;
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(reliefName, in, h, rawName, out)) return;
  const uint32_t rows = h.Rows, columns = h.Columns;
  uint8_t head[32] = {};
  const int32_t fields[4] = {32, int32_t(columns), int32_t(rows), 2};
  std::memcpy(head, fields, 16);
  // Pixels per inch, the inverse of the 25.4 / resolution in RawToRelief: a cell of 0.1 mm is
  // stored as 254.
  const double res[2] = {25.4 / double(h.CellX), 25.4 / double(h.CellY)};
  std::memcpy(head + 16, res, 16);
  WriteExactly(out, head, 32);
  WriteSamples(in, out, h);
  Close(out);
  Close(in);
}

bool KeepFirstTiffImage(const std::string& pictureName) {
  TFileVar f;
  // Mode 2 instead of the 0 used for reading, because the link to the next image is overwritten in
  // place.
  if (!OpenByteFile(f, pictureName, 2)) return false;
  bool further = false;
  uint8_t head[8];
  if (ReadExactly(f, head, 8) && (head[0] == 'I' || head[0] == 'M') && head[0] == head[1]) {
    TiffBytes t(f, head[0] == 'M');
    const uint32_t directory = t.U32(head + 4);
    uint8_t countBytes[2], next[4];
    if (directory != 0 && t.At(directory, countBytes, 2)) {
      // The link follows the last entry: a directory at 8 with 9 entries has it at 8 + 2 + 108 =
      // 118.
      const uint32_t at = directory + 2 + 12 * uint32_t(t.U16(countBytes));
      if (t.At(at, next, 4) && t.U32(next) != 0) {
        further = true;
        const uint8_t zero[4] = {};
        // A zero link ends the chain, so a program that follows it finds only the first image; the
        // other images' bytes stay in the file.
        Seek64(f, at);
        WriteExactly(f, zero, 4);
      }
    }
  }
  Close(f);
  return further;
}

void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status) {
  status = 0;
  if (pictureName.empty()) return;
  const bool converter = ImageConverterPresent();
  // Method 1 demands the TIFF code here, and 0 uses it only when there is no converter. Any other
  // method insists on the converter and does nothing without one.
  if (method == 1 || (method == 0 && !converter)) {
    ReadTiffRelief(pictureName, targetName, BareName(pictureName), status);
    return;
  }
  if (!converter) return;
  const std::string copy = ConverterPictureName();
  std::string answer;
  ChangeExtension(copy, ".RAW", answer);
  // A leftover answer would pass the size test below and be read as the result for this picture.
  DeleteFileIfExists(answer);
  // The converter gets a copy because KeepFirstTiffImage changes the file it works on; the user's
  // picture stays as it is.
  if (CopyPicture(pictureName, copy)) {
    const bool firstOnly = KeepFirstTiffImage(copy);
    RunConverter(copy);
    if (GetFileSize(answer) > kSmallestConverterAnswer)
      RawToRelief(answer, targetName, BareName(pictureName), firstOnly);
    DeleteFileIfExists(answer);
  }
  // Outside the block on purpose: a copy that broke off halfway is removed too.
  DeleteFileIfExists(copy);
}

void ReliefToTiff(const std::string& reliefName, const std::string& pictureName, int16_t method) {
  if (pictureName.empty()) return;
  const bool converter = ImageConverterPresent();
  if (method == 1 || (method == 0 && !converter)) {
    WriteTiffRelief(reliefName, pictureName);
    return;
  }
  if (!converter) return;
  std::string raw;
  // The exchange file lies beside the picture under the same name, so an existing .raw file there
  // is replaced and then deleted.
  ChangeExtension(pictureName, ".raw", raw);
  ReliefToRaw(reliefName, raw);
  if (GetFileSize(raw) > kSmallestConverterAnswer) RunConverter(raw);
  DeleteFileIfExists(raw);
}

}  // namespace zarn
