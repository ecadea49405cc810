/*
 * Turns two kinds of input, a packed relief and a TIFF picture, into relief files: a TReliefHeader
 * followed by rows of 16-bit cells. Both converters read enough of the source to judge it before
 * they create the target, so a source that cannot be opened leaves an existing target alone. They
 * write the header first and the rows behind it as they are decoded. The height range is known
 * after the last row, so the header is then written a second time over the first one.
 */
#include "relief/model/pending_relief_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/silent_files.h"
#include "platform/files.h"

namespace zarn {

namespace {

// The name is looked up without regard to case. When nothing is found the stream comes back
// unopened, so callers test is_open() and need no separate error path.
std::ifstream OpenForReading(const std::string& name) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  return found.empty() ? std::ifstream() : std::ifstream(found, std::ios::binary);
}

std::ofstream CreateForWriting(const std::string& name) {
  return std::ofstream(platform::ResolvePathForCreate(platform::ToHostPath(name)),
                       std::ios::binary | std::ios::trunc);
}

// Writes a length byte and at most `capacity` characters, so the field needs capacity + 1 bytes.
// Bytes behind the text keep what they held; the callers here start from a header set to zero.
void SetShortString(uint8_t* field, size_t capacity, const std::string& text) {
  const size_t n = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text.data(), n);
}

void WriteRow(std::ofstream& out, const std::vector<int16_t>& cells) {
  out.write(reinterpret_cast<const char*>(cells.data()),
            static_cast<std::streamsize>(cells.size() * sizeof(int16_t)));
}

// Bytes of a packed file, one at a time, through the stream's own buffer.
class ByteSource {
 public:
  explicit ByteSource(std::istream& in) : in_(in) {}
  // get() returns an int, which keeps a data byte of 255 apart from the end of the file. At the
  // end b stays unchanged.
  bool Byte(uint8_t& b) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) return false;
    b = static_cast<uint8_t>(c);
    return true;
  }
  // Low byte first: 2C 01 gives 300. If the second byte is missing, the first is used up and v
  // stays as it was.
  bool Int16(int16_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!Byte(lo) || !Byte(hi)) return false;
    v = static_cast<int16_t>(lo | hi << 8);
    return true;
  }

 private:
  std::istream& in_;
};

// The tagged header of a packed file from its first 1000 bytes; the rows
// begin behind the end tag or at the first byte that is no tag.
size_t ReadPackedHeader(const std::vector<uint8_t>& b, TReliefHeader& h) {
  // Tags 1 to 6 carry two bytes, 7 to 12 a four-byte float, 13 and 14 a length byte and text. Tag
  // 3 with 2C 01 sets Rows to 300 and moves p on by 3. Row codes 10 and 11 are also tag numbers,
  // so rows that begin with one of them need the end tag 60 before them.
  size_t p = 0;
  auto i16 = [&](size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); };
  auto f32 = [&](size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
  };
  while (p < b.size()) {
    const uint8_t tag = b[p];
    if (tag == 60) return p + 1;
    if (tag == 0 || (tag >= 15 && tag <= 59) || tag > 60) return p;
    size_t need = tag <= 6 ? 2 : tag <= 12 ? 4 : 1;
    if (p + 1 + need > b.size()) return b.size();
    // The check before this line makes sure that the length byte exists; the one after it makes
    // sure that the text does. A value cut off by the end of the buffer ends the header there.
    if (tag >= 13) need += b[p + 1];
    if (p + 1 + need > b.size()) return b.size();
    const size_t v = p + 1;
    switch (tag) {
      case 1: h.Format = static_cast<uint8_t>(i16(v)); break;
      case 2: h.Flag = static_cast<uint8_t>(i16(v)); break;
      // The cast back to unsigned keeps counts above 32767, which i16 gives as negative numbers.
      case 3: h.Rows = static_cast<uint16_t>(i16(v)); break;
      case 4: h.Columns = static_cast<uint16_t>(i16(v)); break;
      case 5: h.MinHeight = i16(v); break;
      case 6: h.MaxHeight = i16(v); break;
      case 7: h.CellX = f32(v); break;
      case 8: h.CellY = f32(v); break;
      case 9: h.HeightStep = f32(v); break;
      case 10: h.OriginX = f32(v); break;
      case 11: h.OriginY = f32(v); break;
      case 12: h.ZOffset = f32(v); break;
      case 13:
        // v is the place of the length byte and need counts it too. A text of 3 characters has
        // need 4 and lies from v + 1 up to, not including, v + 4.
        SetShortString(h.Tag, 8, std::string(b.begin() + long(v) + 1, b.begin() + long(v + need)));
        break;
      case 14:
        SetShortString(h.Name, 63,
                       std::string(b.begin() + long(v) + 1, b.begin() + long(v + need)));
        break;
      default: break;
    }
    p += 1 + need;
  }
  return p;
}

}  // namespace

// --- Packed reliefs -----------------------------------------------------------------

void UnpackPackedRelief(const std::string& packedName, const std::string& targetName) {
  std::ifstream in = OpenForReading(packedName);
  if (!in.is_open()) return;
  std::vector<uint8_t> head(1000);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.size() <= 1) return;
  std::ofstream out = CreateForWriting(targetName);
  if (!out.is_open()) return;

  TReliefHeader h{};
  const size_t rowsStart = ReadPackedHeader(head, h);
  CheckReliefHeaderNoWarning(h);
  // Flag 255 asks for the range to be measured from the cells. The stored header gets flag 0, as
  // its range is then filled in below.
  const bool recompute = h.Flag == 255;
  int32_t low = 32767, high = -32767;
  if (recompute) h.Flag = 0;
  out.write(reinterpret_cast<const char*>(&h), sizeof h);

  // A file shorter than 1000 bytes has put the stream in a failed state, in which seekg would do
  // nothing; clear() has to come first.
  in.clear();
  in.seekg(static_cast<std::streamoff>(rowsStart));
  ByteSource src(in);
  const size_t columns = h.Columns;
  // The row before the first one counts as zeros, so a leading code 11 gives a row of zeros.
  std::vector<int16_t> row(columns, 0), previous(columns, 0);
  size_t filled = 0;
  bool inRow = false;
  int32_t running = 0;
  // A packed row can stand for a whole row in one byte; the header's row
  // count bounds what a small file may make the target grow to.
  uint32_t written = 0;
  // Does nothing while no row is open, so the first row code and the call after the loop can use
  // it freely. It keeps a copy of the row for a later code 11.
  auto finishRow = [&] {
    if (!inRow) return;
    if (recompute)
      for (int16_t c : row) {
        low = std::min<int32_t>(low, c);
        high = std::max<int32_t>(high, c);
      }
    WriteRow(out, row);
    previous = row;
    inRow = false;
    ++written;
  };
  auto beginRow = [&] {
    std::fill(row.begin(), row.end(), int16_t(0));
    filled = 0;
    inRow = true;
  };
  uint8_t code = 0;
  // Codes 0, 10 and 11 start a row, with one height, all heights or a copy of the row before.
  // Other codes below 64 add one full height, 64 to 127 add differences and 128 to 191 repeat the
  // running height. With running at 100, code 66 takes 66 - 63 = 3 bytes: 5, 254 and 0 give 105,
  // 103 and 103. Code 130 then adds 103 three times.
  while (written < h.Rows && src.Byte(code)) {
    if (code == 0 || code == 10 || code == 11) {
      if (inRow && filled < columns) break;  // a damaged row ends the unpacking
      finishRow();
      // finishRow may just have written the last row the header promises. Without this second test
      // a further row would be opened and written after the loop.
      if (written >= h.Rows) break;
      beginRow();
      if (code == 0) {
        int16_t v = 0;
        if (!src.Int16(v)) break;
        if (columns > 0) row[0] = v;
        running = v;
        filled = std::min<size_t>(1, columns);
      } else if (code == 10) {
        for (filled = 0; filled < columns; ++filled) {
          int16_t v = 0;
          if (!src.Int16(v)) break;
          row[filled] = v;
          running = v;
        }
        // The break above leaves just the inner loop; this one ends the unpacking. The row is
        // still open, so it goes out below with zeros in the missing cells.
        if (filled < columns) break;
      } else {
        row = previous;
        filled = columns;
      }
    } else if (code < 64) {
      int16_t v = 0;
      if (!src.Int16(v)) break;
      // A height beyond the end of the row is read, to keep the codes in step, but not stored.
      if (inRow && filled < columns) row[filled++] = v;
      running = v;
    } else if (code < 128) {
      for (int n = code - 63; n > 0 && inRow && filled < columns; --n) {
        uint8_t d = 0;
        if (!src.Byte(d)) break;
        running += static_cast<int8_t>(d);
        row[filled++] = static_cast<int16_t>(running);
      }
    } else if (code < 192) {
      for (int n = code - 127; n > 0 && inRow && filled < columns; --n)
        row[filled++] = static_cast<int16_t>(running);
    }
  }
  // No row code follows the last row, so it is still open here, whole or cut short.
  finishRow();
  // Without a written row, low and high still hold their start values, so the header keeps the
  // range it came with.
  if (recompute && written > 0) {
    h.MinHeight = static_cast<int16_t>(low);
    h.MaxHeight = static_cast<int16_t>(high);
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
  }
}

// --- TIFF -----------------------------------------------------------------------------

namespace {

// Reads numbers at absolute offsets from a stream that the caller owns and keeps open. bigEndian
// must be set from the first two bytes of the file before U16, U32 or Rational is used.
struct TiffReader {
  std::ifstream& in;
  bool bigEndian = false;

  bool Bytes(uint32_t at, uint8_t* b, size_t n) {
    // An earlier read past the end would block the seek, so the state is cleared on each call. A
    // short read gives false, with b perhaps partly filled.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(b), static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n);
  }
  uint16_t U16(const uint8_t* b) const {
    return bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[0] | b[1] << 8);
  }
  uint32_t U32(const uint8_t* b) const {
    // The bytes are widened before the shift, since a byte of 128 or more shifted by 24 would not
    // fit a signed int.
    return bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                     : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                           uint32_t(b[3]) << 24;
  }
  // A resolution: numerator over denominator at the offset; 0 when unusable.
  double Rational(uint32_t at) {
    uint8_t b[8];
    if (!Bytes(at, b, 8)) return 0.0;
    const uint32_t den = U32(b + 4);
    return den == 0 ? 0.0 : double(U32(b)) / double(den);
  }
};

// The folder is cut first, so a dot in a folder name does no harm. Just the last extension goes:
// "C:\pics\coin.v2.tif" gives "coin.v2".
std::string NameWithoutFolderAndExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

// Takes a few tags from the first directory and then reads the samples as one run of rows from the
// first strip. The returns before the target is created leave status at 0 and make no file.
void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status) {
  (void)method;
  status = 0;
  if (pictureName.empty()) return;
  std::ifstream in = OpenForReading(pictureName);
  if (!in.is_open()) return;
  TiffReader r{in};
  uint8_t head[8];
  if (!r.Bytes(0, head, 8)) return;
  if (head[0] == 'M' && head[1] == 'M')
    r.bigEndian = true;
  else if (!(head[0] == 'I' && head[1] == 'I'))
    return;
  const uint32_t directory = r.U32(head + 4);
  if (directory == 0) return;
  uint8_t countBytes[2];
  if (!r.Bytes(directory, countBytes, 2)) return;
  const uint16_t entries = r.U16(countBytes);
  if (entries == 0) return;
  std::vector<uint8_t> dir(size_t(entries) * 12);
  if (!r.Bytes(directory + 2, dir.data(), dir.size())) return;

  // These values stand for tags that the picture leaves out.
  uint16_t width = 0, length = 0, bits = 8, compression = 1, unit = 1;
  uint32_t strip = 0;
  double resX = 0.0, resY = 0.0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* e = dir.data() + size_t(i) * 12;
    const uint16_t tag = r.U16(e), type = r.U16(e + 2);
    const uint32_t count = r.U32(e + 4);
    // A 16-bit value (type 3) fills the first two bytes of the four-byte field. Read as 32 bits in
    // a big-endian file, a width of 300 would come out as 19660800.
    const uint32_t raw = type == 3 ? r.U16(e + 8) : r.U32(e + 8);
    const uint16_t value = static_cast<uint16_t>(raw & 0xFFFF);
    switch (tag) {
      case 253:
        if (value == 1 || (value >= 3 && value <= 5)) status = -3;
        break;
      case 256: width = value; break;
      case 257: length = value; break;
      case 258: bits = value; break;
      case 259: compression = value; break;
      case 262:
        if (value >= 2 && value <= 5) status = -3;
        break;
      case 273:
        if (count == 1) {
          strip = raw;
        } else {
          // With several strips the entry points to a list of offsets, and the first is taken. The
          // strips must follow one another in the file without gaps, as the rows are read straight
          // on.
          uint8_t b[4]{};
          const size_t n = type == 3 ? 2 : 4;
          if (r.Bytes(r.U32(e + 8), b, n)) strip = n == 2 ? r.U16(b) : r.U32(b);
        }
        break;
      case 282:
        if (type == 5) resX = r.Rational(r.U32(e + 8));
        break;
      case 283:
        if (type == 5) resY = r.Rational(r.U32(e + 8));
        break;
      case 296: unit = value; break;
      default: break;
    }
  }
  std::ofstream out = CreateForWriting(targetName);
  if (!out.is_open()) return;
  // A status of -3 from the tags stands before -2, so a compressed colour picture is reported as
  // not grey.
  if (status == 0 && compression != 1) status = -2;
  if (status != 0) return;  // the target stays empty

  float cellX = 0.05f, cellY = 0.05f;
  // Unit 2 is the inch and 3 the centimetre: 300 per inch gives 25.4 / 300 = 0.0847 mm. Without a
  // usable resolution in both directions the cells stay 0.05 mm.
  if (resX > 0.0 && resY > 0.0 && (unit == 2 || unit == 3)) {
    const double per = unit == 2 ? 25.4 : 10.0;
    cellX = float(per / resX);
    cellY = float(per / resY);
  }
  const bool wide = bits == 16;
  TReliefHeader h{};
  FillReliefHeader(h, length, width, wide ? -32768 : 0, wide ? 32767 : 255, cellX, cellY,
                   wide ? 0.0001f : 0.01f, 0.0f, 0.0f, 0.0f,
                   NameWithoutFolderAndExtension(pictureName));
  out.write(reinterpret_cast<const char*>(&h), sizeof h);

  const size_t sampleBytes = wide ? 2 : 1;
  std::vector<uint8_t> samples(size_t(width) * sampleBytes);
  std::vector<int16_t> row(width);
  int32_t low = 32767, high = -32768;
  in.clear();
  in.seekg(static_cast<std::streamoff>(strip));
  for (uint32_t y = 0; y < length; ++y) {
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    // After a short read gcount tells how many bytes came. Later rows then get 0 bytes and become
    // empty rows, so the target still has all the rows of its header.
    const size_t got = in ? samples.size() : static_cast<size_t>(std::max<std::streamsize>(0, in.gcount()));
    for (size_t x = 0; x < width; ++x) {
      // Samples beyond the end of the file are empty cells.
      if ((x + 1) * sampleBytes > got) {
        row[x] = kEmptyReliefCell;
        continue;
      }
      // Halving makes the unsigned samples fit 16 bits: 0 becomes -16384, 65535 becomes 16383.
      const int32_t count = wide ? (int32_t(r.U16(samples.data() + 2 * x)) - 32768) / 2
                                 : int32_t(samples[x]);
      row[x] = static_cast<int16_t>(count);
      low = std::min(low, count);
      high = std::max(high, count);
    }
    WriteRow(out, row);
  }
  // Empty cells do not count in the range. If no sample could be read, low stays above high and
  // the full range written first remains.
  if (low <= high) {
    h.MinHeight = static_cast<int16_t>(low);
    h.MaxHeight = static_cast<int16_t>(high);
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
  }
}

}  // namespace zarn
