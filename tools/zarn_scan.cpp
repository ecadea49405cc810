// zarn-scan: the scanner program the scanner mode starts. It scans one page
// in line-art mode (or grey, thresholded at the middle, where a device has
// no line-art mode) at the device's resolution nearest 300 dpi and writes
// it as "ZSCAN.TIF" in the current folder: uncompressed, 1 bit, photometric
// 0 (a set bit is black), one strip, with its resolution.
//
// The device is $SANE_DEFAULT_DEVICE, else the first one listed. Exit code 0
// when the picture was written; otherwise 1 with a one-line reason on the
// standard error.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWantedDpi = 300;

int Fail(const std::string& why) {
  std::fprintf(stderr, "zarn-scan: %s\n", why.c_str());
  return 1;
}

// Construct it only after sane_init has succeeded, since the destructor calls sane_exit on every
// way out of main. The handle is closed first, because no SANE call may follow sane_exit.
struct Device {
  SANE_Handle handle = nullptr;
  ~Device() {
    if (handle) sane_close(handle);
    sane_exit();
  }
};

int FindOption(SANE_Handle h, const char* name) {
  // Option 0 holds the number of options, so the search starts at 1. It ends at the first index
  // without a descriptor, which gives -1.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d) return -1;
    if (d->name && std::strcmp(d->name, name) == 0) return i;
  }
}

// Line art where the device offers it, else grey; true for line art.
bool ChooseMode(SANE_Handle h) {
  const int opt = FindOption(h, SANE_NAME_SCAN_MODE);
  if (opt < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, opt);
  if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
  const char* chosen = nullptr;
  for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
    if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_LINEART) == 0) chosen = *s;
  const bool lineart = chosen != nullptr;
  if (!chosen)
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
      if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_GRAY) == 0) chosen = *s;
  if (!chosen) return false;
  // SANE reads a string value from a buffer of the option's declared size, so the buffer is at
  // least that long, and never shorter than the word with its closing zero.
  std::vector<char> value(size_t(std::max<SANE_Int>(d->size, SANE_Int(std::strlen(chosen) + 1))));
  std::strcpy(value.data(), chosen);
  sane_control_option(h, opt, SANE_ACTION_SET_VALUE, value.data(), nullptr);
  return lineart;
}

// Sets the resolution nearest 300 dpi; returns the resolution in use.
int ChooseResolution(SANE_Handle h) {
  const int opt = FindOption(h, SANE_NAME_SCAN_RESOLUTION);
  if (opt < 0) return kWantedDpi;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, opt);
  // SANE_TYPE_FIXED words carry 16 fraction bits, so 300 dpi is stored as 19660800; integer
  // options hold 300 itself. The two lambdas keep everything between them in plain dpi.
  const bool fixed = d->type == SANE_TYPE_FIXED;
  auto toDouble = [&](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
  auto fromDouble = [&](double v) { return fixed ? SANE_FIX(v) : SANE_Word(std::lround(v)); };
  double best = kWantedDpi;
  if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    const SANE_Range* r = d->constraint.range;
    best = std::clamp(double(kWantedDpi), toDouble(r->min), toDouble(r->max));
    const double q = toDouble(r->quant);
    // Steps count from the minimum, not from zero: with a minimum of 50 and a step of 100, 300
    // becomes 50 + round(2.5) * 100 = 350. A step of 0 leaves the clamped value alone.
    if (q > 0) best = toDouble(r->min) + std::round((best - toDouble(r->min)) / q) * q;
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    const SANE_Word* list = d->constraint.word_list;
    // Element 0 is the number of values that follow. The first value is taken unconditionally,
    // because the starting 300 has distance 0 and nothing could beat it. With 75, 150 and 600 the
    // result is 150; on a tie the earlier value stays.
    for (SANE_Word i = 1; i <= list[0]; ++i)
      if (i == 1 || std::fabs(toDouble(list[i]) - kWantedDpi) < std::fabs(best - kWantedDpi))
        best = toDouble(list[i]);
  }
  SANE_Word value = fromDouble(best);
  sane_control_option(h, opt, SANE_ACTION_SET_VALUE, &value, nullptr);
  // The device may settle on another value than the one asked for, so it is read back; if that
  // fails, the requested value stands.
  SANE_Word now = 0;
  if (sane_control_option(h, opt, SANE_ACTION_GET_VALUE, &now, nullptr) == SANE_STATUS_GOOD)
    best = toDouble(now);
  return std::max(1, int(std::lround(best)));
}

void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int k = 0; k < 4; ++k) s += char((v >> (8 * k)) & 0xFF);
}

// The TIFF file of the 1-bit rows (a set bit is black).
std::string TiffOf(const std::vector<uint8_t>& bits, uint32_t width, uint32_t rows, uint32_t dpi) {
  // Must equal the number of entry calls below, since every later offset follows from it: the
  // directory takes 2 + 144 + 4 = 150 bytes, so the resolutions start at 158 and the pixels at
  // 174.
  const uint16_t kEntries = 12;
  const uint32_t dirAt = 8;
  const uint32_t dirSize = 2 + kEntries * 12 + 4;
  const uint32_t resAt = dirAt + dirSize;
  const uint32_t dataAt = resAt + 16;
  std::string s = "II";
  Put16(s, 42);
  Put32(s, dirAt);
  Put16(s, kEntries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(s, tag);
    Put16(s, type);
    Put32(s, count);
    if (type == 3 && count == 1) {
      Put16(s, uint16_t(value));
      Put16(s, 0);
    } else {
      Put32(s, value);
    }
  };
  // TIFF wants the entries in ascending order of tag, so a new one goes in at its place, not at
  // the end.
  entry(256, 4, 1, width);
  entry(257, 4, 1, rows);
  entry(258, 3, 1, 1);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 0);
  entry(273, 4, 1, dataAt);
  entry(277, 3, 1, 1);
  entry(278, 4, 1, rows);
  entry(279, 4, 1, uint32_t(bits.size()));
  entry(282, 5, 1, resAt);
  entry(283, 5, 1, resAt + 8);
  entry(296, 3, 1, 2);
  // A next-directory offset of 0 marks this as the last one. Two fractions of dpi over 1 follow, 8
  // bytes each, where entries 282 and 283 point.
  Put32(s, 0);
  for (int k = 0; k < 2; ++k) {
    Put32(s, dpi);
    Put32(s, 1);
  }
  s.append(reinterpret_cast<const char*>(bits.data()), bits.size());
  return s;
}

}  // namespace

int main() {
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return Fail("the scanner library does not start");
  Device device;
  std::string name;
  if (const char* env = std::getenv("SANE_DEFAULT_DEVICE"); env && *env) {
    name = env;
  } else {
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0])
      return Fail("no scanner found");
    name = list[0]->name;
  }
  if (SANE_Status st = sane_open(name.c_str(), &device.handle); st != SANE_STATUS_GOOD) {
    // Keeps the destructor from closing a device that was not opened.
    device.handle = nullptr;
    return Fail("cannot open scanner " + name + ": " + sane_strstatus(st));
  }
  SANE_Handle h = device.handle;
  // Options are set before sane_start, and the mode first, because changing it can alter other
  // options. The result is not needed: the pixel loop goes by the depth the device reports.
  ChooseMode(h);
  const int dpi = ChooseResolution(h);
  if (SANE_Status st = sane_start(h); st != SANE_STATUS_GOOD)
    return Fail(std::string("the scan does not start: ") + sane_strstatus(st));
  // Asked for after sane_start, when the values are those of the running scan and no longer an
  // estimate.
  SANE_Parameters p{};
  if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0 ||
      p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
      (p.format != SANE_FRAME_GRAY))
    return Fail("the scanner gives no grey or line-art picture");
  const uint32_t width = uint32_t(p.pixels_per_line);
  if (width > 65535) return Fail("the picture is wider than 65535 pixels");
  const size_t inLine = size_t(p.bytes_per_line);
  // Rounds up to whole bytes: 10 pixels take 2. The scanner's own line may be longer; the loop
  // below looks at the first width pixels only, so padding is dropped.
  const size_t outLine = (width + 7) / 8;
  std::vector<uint8_t> line(inLine), bits;
  size_t filled = 0;
  uint32_t rows = 0;
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status st = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &got);
    if (st == SANE_STATUS_EOF) break;
    if (st != SANE_STATUS_GOOD) {
      sane_cancel(h);
      return Fail(std::string("the scan failed: ") + sane_strstatus(st));
    }
    // A read can end in the middle of a line, so line and filled carry over to the next read, and
    // a row is converted only once inLine bytes are there.
    for (SANE_Int i = 0; i < got; ++i) {
      line[filled++] = buffer[size_t(i)];
      if (filled < inLine) continue;
      filled = 0;
      std::vector<uint8_t> out(outLine, 0);
      for (uint32_t c = 0; c < width; ++c) {
        bool black;
        if (p.depth == 1) {
          black = (line[c / 8] >> (7 - c % 8)) & 1;
        } else if (p.depth == 8) {
          black = line[c] < 128;
        } else {
          black = (line[2 * c] | (line[2 * c + 1] << 8)) < 32768;
        }
        // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1.
        if (black) out[c / 8] |= uint8_t(0x80 >> (c % 8));
      }
      bits.insert(bits.end(), out.begin(), out.end());
      ++rows;
    }
  }
  sane_cancel(h);
  // SANE reports -1 lines when the height is not known beforehand; then only the test for an empty
  // picture applies.
  if (p.lines > 0 && rows < uint32_t(p.lines)) return Fail("the scanner sent too few lines");
  if (rows == 0) return Fail("the scanner sent no picture");
  const std::string tiff = TiffOf(bits, width, rows, uint32_t(dpi));
  const std::string temp = "ZSCAN.TIF.part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return Fail("cannot write ZSCAN.TIF");
  const bool ok = std::fwrite(tiff.data(), 1, tiff.size(), f) == tiff.size();
  // fclose comes first so that the file is closed even after a short write, and rename runs only
  // when both succeeded, so an earlier ZSCAN.TIF is not replaced by a partial one.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), "ZSCAN.TIF") != 0) {
    std::remove(temp.c_str());
    return Fail("cannot write ZSCAN.TIF");
  }
  return 0;
}
