/*
 * Checks the picture code from raw bytes up to pixels on the screen. Most inputs are built in
 * memory by the builders, a few are read from fixtures. The bytes go either straight to a decoder,
 * which fills a TDecodedPicture or an error text, or through WriteFile into the test's program
 * folder, where the loaders, archive functions and drawing functions open them by name. Results
 * are read back from the decoded pixels, the framebuffer, the log, leftover files and the global
 * PendingErrorCode. The framebuffer and the globals outlive a single call, so a test that draws or
 * fails several times has to reset them between the steps.
 */
#include "ui/picture_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/picture_builders.h"
#include "ui/picture_decoding.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;
using testing::BmpSpec;
using testing::MakeArchive;
using testing::MakeBmp;
using testing::MakeGif;
using testing::MakeJpeg;

// DrawnBox counts a pixel as drawn only when it differs from this colour, so a test picture must
// not contain it: such pixels would look untouched.
constexpr Pixel kBackdrop = 0x00336699;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
                   kBlack = 0x000000, kYellow = 0xFFFF00;

// A view, not a copy: the string has to live as long as the span is used. A temporary such as
// `good.substr(0, n)` works inside a decoder call because it lives until the end of the full
// expression.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A file that cannot be opened gives an empty string instead of an error, since the iterator is at
// its end at once. The tests that decode a fixture therefore assert its exact size first, so that
// a missing file is reported as such.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZARN_FIXTURES) + "/pictures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 0x00RRGGBB of a decoded pixel.
uint32_t RgbAt(const TDecodedPicture& p, int x, int y) {
  // Counts pixels, not bytes: an indexed picture has one byte per pixel whatever its depth in the
  // file, and a colour picture three bytes per pixel with no padding between rows.
  const size_t i = size_t(y) * size_t(p.Width) + size_t(x);
  if (p.Indexed()) {
    const platform::PaletteEntry& e = p.Palette[p.Indices[i]];
    return (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
  }
  // Blue comes first in memory, so the red byte is `q[2]`.
  const uint8_t* q = p.Bgr.data() + 3 * i;
  return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
}

// The four quadrants in four colours: the picture shows whether rows and
// columns arrive in their places.
uint32_t Quadrant(int x, int y, int w, int h) {
  // Bit 0 of the index is the right half, bit 1 the lower half. With w = 6 and h = 4, (3, 1) gives
  // 1 and green, (2, 2) gives 2 and blue, (5, 3) gives 3 and yellow. The palettes of the quadrant
  // pictures use the same order, so an index picture and a true colour picture must decode to the
  // same colours.
  const uint32_t colours[4] = {kRed, kGreen, kBlue, kYellow};
  return colours[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
}

// The count of 4 has to go with the short palette, because a count of 0 in an 8-bit BMP stands for
// all 256 entries. The pixels start at 14 + 40 + 4 * 4 = 70, so a 40 x 20 picture makes a file of
// 870 bytes.
std::string QuadrantBmp8(int w, int h) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h;
  spec.palette = {kRed, kGreen, kBlue, kYellow};
  spec.coloursUsed = 4;
  return MakeBmp(spec, [&](int x, int y) { return uint32_t((x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)); });
}

// Gives each test its own program folder and a framebuffer filled with the backdrop. Tests of pure
// decoding use only the memory helpers above; the others write their pictures into the folder and
// measure what was drawn with DrawnBox and At.
class PictureFilesTest : public testing::TempProgramFolder {
 protected:
  // The window has to exist before the framebuffer is filled. ViewInterrupt is cleared because a
  // value left at 1 makes DrawPictureFile draw nothing, and every later check of drawn pixels
  // would fail.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    Framebuffer().Fill(kBackdrop);
    ViewInterrupt = 0;
  }
  // Runs even when an ASSERT ends a test early, so the globals changed by the interrupt and logo
  // tests do not reach the next test.
  void TearDown() override {
    ViewInterrupt = 0;
    ProductLine = 0;
    TempProgramFolder::TearDown();
  }
  // The pixels that differ from the backdrop: their bounding box.
  struct Box {
    // The start values lie outside every screen: the first drawn pixel replaces all four through
    // min and max. If nothing is drawn, `x2` stays -1, which is what Empty looks for.
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < 0; }
  };
  // Looks at every pixel of the framebuffer. The edges are inclusive, so eight columns drawn from
  // x = 50 give x1 = 50 and x2 = 57. Gaps inside the box are not seen; tests that care about them
  // look at single pixels as well.
  Box DrawnBox() const {
    Box b;
    const platform::Surface& s = Framebuffer();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.At(x, y) != kBackdrop) {
          b.x1 = std::min(b.x1, x);
          b.y1 = std::min(b.y1, y);
          b.x2 = std::max(b.x2, x);
          b.y2 = std::max(b.y2, y);
        }
    return b;
  }
  static Pixel At(int x, int y) { return Framebuffer().At(x, y); }
};

// --- BMP decoding ------------------------------------------------------------------

TEST_F(PictureFilesTest, BmpLayoutsDecodeToTheSamePicture) {
  // The width of 6 makes most layouts pad their rows to a multiple of four bytes: 8 bits need 6
  // bytes and store 8, 24 bits need 18 and store 20, 4 bits need 3 and store 4. A reader that
  // skipped the padding would shift every following row.
  const int w = 6, h = 4;
  auto quadrant = [&](int x, int y) { return Quadrant(x, y, w, h); };
  auto index = [&](int x, int y) { return uint32_t((x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)); };
  const std::vector<uint32_t> four = {kRed, kGreen, kBlue, kYellow};
  struct Case {
    const char* name;
    BmpSpec spec;
    std::function<uint32_t(int, int)> pixel;
    TPixelFormat format;
  };
  // Leaves `coloursUsed` at 0; the loop below sets it from the palette of each case.
  auto spec = [&](uint16_t bits, int32_t height, uint32_t header = 40, uint32_t compression = 0,
                  std::vector<uint32_t> palette = {}, std::array<uint32_t, 3> masks = {}) {
    BmpSpec s;
    s.width = w;
    s.height = height;
    s.bits = bits;
    s.headerSize = header;
    s.compression = compression;
    s.palette = std::move(palette);
    s.masks = masks;
    return s;
  };
  // The 4-bit and the bottom-up 8-bit case carry the full palette of their depth, while the
  // top-down 8-bit case has only four entries, so both full and short tables are read.
  std::vector<uint32_t> sixteen = four;
  sixteen.resize(16, kWhite);
  std::vector<uint32_t> full = four;
  full.resize(256, kBlack);
  // 5-5-5 and 5-6-5 values of the four colours (fields at their top values).
  auto raw555 = [&](int x, int y) -> uint32_t {
    // Yellow, for example, has red and green set and becomes 0x7C00 | 0x03E0 = 0x7FE0.
    const uint32_t c = quadrant(x, y);
    return ((c >> 16) ? 31u << 10 : 0) | (((c >> 8) & 0xFF) ? 31u << 5 : 0) | ((c & 0xFF) ? 31u : 0);
  };
  auto raw565 = [&](int x, int y) -> uint32_t {
    // Green has six bits here, so its top value is 63 and yellow becomes 0xF800 | 0x07E0 = 0xFFE0.
    const uint32_t c = quadrant(x, y);
    return ((c >> 16) ? 31u << 11 : 0) | (((c >> 8) & 0xFF) ? 63u << 5 : 0) | ((c & 0xFF) ? 31u : 0);
  };
  // 16 bits without masks must be taken as 5-5-5 and reported as Bits15; only the 5-6-5 masks make
  // it Bits16. MakeBmp puts the masks behind a 40-byte header but inside the 108-byte one, so both
  // places are read.
  const Case cases[] = {
      {"8 bits bottom-up", spec(8, h, 40, 0, full), index, TPixelFormat::Bits8},
      {"8 bits top-down", spec(8, -h, 40, 0, four), index, TPixelFormat::Bits8},
      {"4 bits", spec(4, h, 40, 0, sixteen), index, TPixelFormat::Bits4},
      {"24 bits", spec(24, h), quadrant, TPixelFormat::Bits24},
      {"24 bits top-down, version 5 header", spec(24, -h, 124), quadrant, TPixelFormat::Bits24},
      {"32 bits", spec(32, h), quadrant, TPixelFormat::Bits32},
      {"32 bits with masks", spec(32, h, 40, 3, {}, {0xFF0000, 0xFF00, 0xFF}), quadrant,
       TPixelFormat::Bits32},
      {"16 bits 5-5-5", spec(16, h), raw555, TPixelFormat::Bits15},
      {"16 bits 5-6-5 masks", spec(16, h, 40, 3, {}, {0xF800, 0x07E0, 0x001F}), raw565,
       TPixelFormat::Bits16},
      {"16 bits 5-6-5 masks in a version 4 header", spec(16, -h, 108, 3, {}, {0xF800, 0x07E0, 0x001F}),
       raw565, TPixelFormat::Bits16},
      {"core header, 8 bits", spec(8, h, 12, 0, four), index, TPixelFormat::Bits8},
      {"core header, 24 bits", spec(24, h, 12), quadrant, TPixelFormat::Bits24},
  };
  for (const Case& c : cases) {
    BmpSpec s = c.spec;
    // Without the count, the reader would expect 256 entries where the top-down case stores 4, and
    // would take pixel data for palette.
    if (s.bits <= 8 && s.headerSize != 12) s.coloursUsed = uint32_t(s.palette.size());
    // The core header has no count: it always carries the full palette.
    if (s.headerSize == 12) s.palette.resize(size_t(1) << s.bits, kBlack);
    const std::string file = MakeBmp(s, c.pixel);
    TDecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeBmp(Bytes(file), p, error)) << c.name << ": " << error;
    EXPECT_EQ(p.Width, w) << c.name;
    EXPECT_EQ(p.Height, h) << c.name;
    EXPECT_EQ(p.Format, c.format) << c.name;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t want = quadrant(x, y);
        // Widened 5-bit fields top out at 248, a 6-bit green at 252.
        if (c.format == TPixelFormat::Bits15 || c.format == TPixelFormat::Bits16) {
          const uint32_t g = c.format == TPixelFormat::Bits16 ? 252 : 248;
          // The low bits stay zero: 31 << 3 is 248 and 63 << 2 is 252. Yellow is thus expected as
          // 0xF8FC00 from 5-6-5 and as 0xF8F800 from 5-5-5.
          want = ((want >> 16) ? 248u << 16 : 0) | (((want >> 8) & 0xFF) ? g << 8 : 0) |
                 ((want & 0xFF) ? 248u : 0);
        }
        EXPECT_EQ(RgbAt(p, x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST_F(PictureFilesTest, OneBitBmpFromAPackageDecodes) {
  const std::string file = ReadFixture("pilrcic.bmp");
  ASSERT_EQ(file.size(), 191u);
  TDecodedPicture p;
  std::string error;
  ASSERT_TRUE(DecodeBmp(Bytes(file), p, error)) << error;
  EXPECT_EQ(p.Width, 32);
  EXPECT_EQ(p.Height, 32);
  EXPECT_EQ(p.Format, TPixelFormat::Bits1);
  EXPECT_EQ(p.PaletteCount, 2);
  // An icon: both colours occur.
  size_t set = 0;
  // A one-bit picture has only the indices 0 and 1, so their sum is the number of set pixels.
  for (uint8_t v : p.Indices) set += v;
  EXPECT_GT(set, 0u);
  EXPECT_LT(set, p.Indices.size());
}

// Starts from a valid 8 x 8 picture with two palette entries: headers up to byte 54, palette up to
// 62, pixels up to 126. Each case breaks one property of it and names a piece of the error text,
// so that a refusal for some other reason does not pass.
TEST_F(PictureFilesTest, HostileBmpHeadersGiveAClearError) {
  BmpSpec base;
  base.width = 8;
  base.height = 8;
  base.palette = {kRed, kGreen};
  base.coloursUsed = 2;
  const std::string good = MakeBmp(base, [](int x, int) { return uint32_t(x & 1); });
  // Writes `v` with the low byte first, as BMP stores its numbers. Planes (26) and bits per pixel
  // (28) are neighbouring 16-bit fields and need `bytes` = 2; four bytes at 26 would also
  // overwrite the depth.
  auto patched = [&](size_t at, uint32_t v, int bytes = 4) {
    std::string s = good;
    for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  // Some numbers sit on an edge. Height 0x80000000 is the lowest int32_t, which has no positive
  // counterpart. A data offset of 56 falls between the end of the header (54) and the end of the
  // palette (62). An offset of 0xFFFFFFFF would wrap round if a size were added to it in 32 bits.
  // The width bytes 30 75 00 00 are 30000; they are given with an explicit length because the
  // literal contains zeros.
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"empty", "", "too short"},
      {"not a BMP", "GIF89a" + good.substr(6), "no BM signature"},
      {"unknown header size", patched(14, 64), "information header of 64 bytes"},
      {"header beyond the file", good.substr(0, 30), "truncated BMP information header"},
      {"huge width", patched(18, 0x7FFFFFFF), "exceeds the limit"},
      {"huge height", patched(22, 0x40000000), "exceeds the limit"},
      {"lowest height", patched(22, 0x80000000), "exceeds the limit"},
      {"negative width", patched(18, uint32_t(-8)), "is empty"},
      {"zero height", patched(22, 0), "is empty"},
      {"too many pixels", patched(22, 30000) .replace(18, 4, std::string("\x30\x75\0\0", 4)),
       "exceeds the limit"},
      {"two planes", patched(26, 2, 2), "2 planes"},
      {"seven bits", patched(28, 7, 2), "7 bits per pixel"},
      {"run-length", patched(30, 1), "run-length"},
      {"embedded PNG", patched(30, 5), "embedded JPEG or PNG"},
      {"unknown compression", patched(30, 77), "unknown BMP compression 77"},
      {"masks on 8 bits", patched(30, 3), "colour masks on a BMP of 8 bits"},
      {"palette larger than the depth allows", patched(46, 300), "palette of 300 entries"},
      {"palette beyond the file", patched(46, 256), "truncated BMP palette"},
      {"data offset in the palette", patched(10, 56), "inside the headers or the palette"},
      {"data offset beyond the file", patched(10, 100000), "truncated pixel data"},
      {"data offset at the very end", patched(10, 0xFFFFFFFF), "truncated pixel data"},
  };
  for (const Case& c : cases) {
    TDecodedPicture p;
    std::string error;
    EXPECT_FALSE(DecodeBmp(Bytes(c.file), p, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    // A refused file must leave no half-filled picture behind, so that a caller can rely on Empty
    // alone.
    EXPECT_TRUE(p.Empty() && p.Indices.empty() && p.Bgr.empty()) << c.name;
  }
  // Every shorter piece of a good file is refused, none crashes.
  for (size_t n = 0; n < good.size(); ++n) {
    TDecodedPicture p;
    std::string error;
    EXPECT_FALSE(DecodeBmp(Bytes(good.substr(0, n)), p, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

// The seed is fixed and the numbers are used directly with `%`. The sequence of mt19937 is laid
// down by the standard, so a failing round can be repeated on every platform.
TEST_F(PictureFilesTest, GarbageAfterTheSignatureNeverCrashes) {
  std::mt19937 random(20240531u);
  for (int round = 0; round < 3000; ++round) {
    std::string s = "BM";
    const size_t n = random() % 200;
    for (size_t i = 0; i < n; ++i) s.push_back(char(random()));
    // Plausible headers now and then, so that the deeper checks are reached.
    if (s.size() >= 30 && round % 2 == 0) {
      s[14] = 40;
      s[15] = s[16] = s[17] = 0;
      s[26] = 1;
      s[27] = 0;
    }
    TDecodedPicture p;
    std::string error;
    // Either outcome is allowed. What fails is a refusal without a text or a success without a
    // picture.
    if (!DecodeBmp(Bytes(s), p, error)) {
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_FALSE(p.Empty());
    }
  }
}

// --- GIF decoding ------------------------------------------------------------------

TEST_F(PictureFilesTest, GifDecodesPlainAndInterlaced) {
  if (!GifDecodingAvailable()) GTEST_SKIP() << "built without giflib";
  // Eleven rows split unevenly over the four interlace passes: rows 0 and 8, then 4, then 2, 6 and
  // 10, then the five odd ones. A wrong start or step in one pass therefore puts rows in the wrong
  // place.
  const int w = 10, h = 11;
  const std::vector<uint32_t> palette = {kRed, kGreen, kBlue, kYellow};
  auto index = [&](int x, int y) { return uint8_t((x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)); };
  for (bool interlace : {false, true}) {
    const std::string file = MakeGif(w, h, palette, index, interlace);
    TDecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeGif(Bytes(file), p, error)) << error;
    EXPECT_EQ(p.Format, TPixelFormat::Bits8);
    EXPECT_EQ(p.PaletteCount, 4);
    ASSERT_EQ(p.Width, w);
    ASSERT_EQ(p.Height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(p.Indices[size_t(y * w + x)], index(x, y)) << interlace;
  }
  // A frame placed inside a larger logical screen: the rest is background (0).
  const std::string placed = MakeGif(2, 2, palette, [](int, int) { return uint8_t(3); }, false, 3, 1, 8, 4);
  TDecodedPicture p;
  std::string error;
  ASSERT_TRUE(DecodeGif(Bytes(placed), p, error)) << error;
  ASSERT_EQ(p.Width, 8);
  ASSERT_EQ(p.Height, 4);
  // The 2 x 2 frame at (3, 1) covers columns 3 and 4 of rows 1 and 2. These are its first and last
  // pixels, at y * 8 + x in the logical screen; the two checks after them are corners outside the
  // frame.
  EXPECT_EQ(p.Indices[size_t(1 * 8 + 3)], 3);
  EXPECT_EQ(p.Indices[size_t(2 * 8 + 4)], 3);
  EXPECT_EQ(p.Indices[0], 0);
  EXPECT_EQ(p.Indices[size_t(3 * 8 + 7)], 0);
}

TEST_F(PictureFilesTest, GifFromAPackageDecodes) {
  if (!GifDecodingAvailable()) GTEST_SKIP() << "built without giflib";
  const std::string file = ReadFixture("c.gif");
  ASSERT_EQ(file.size(), 242u);
  TDecodedPicture p;
  std::string error;
  ASSERT_TRUE(DecodeGif(Bytes(file), p, error)) << error;
  EXPECT_EQ(p.Width, 20);
  EXPECT_EQ(p.Height, 22);
  EXPECT_EQ(p.Format, TPixelFormat::Bits8);
  // Its global table starts with white.
  EXPECT_EQ(p.Palette[0].red, 255);
  EXPECT_EQ(p.Palette[0].green, 255);
  EXPECT_EQ(p.Palette[0].blue, 255);
}

TEST_F(PictureFilesTest, HostileGifGivesAClearError) {
  if (!GifDecodingAvailable()) GTEST_SKIP() << "built without giflib";
  const std::vector<uint32_t> palette = {kRed, kGreen};
  const std::string good = MakeGif(16, 16, palette, [](int x, int y) { return uint8_t((x + y) & 1); });
  // Takes the string as a parameter so that calls can be nested: the logical screen case changes
  // the width at 6 and the height at 8 in one expression.
  auto patched16 = [&](const std::string& s, size_t at, uint32_t v) {
    std::string t = s;
    t[at] = char(v & 0xFF);
    t[at + 1] = char((v >> 8) & 0xFF);
    return t;
  };
  // The image descriptor follows the header (13 bytes) and the 2-entry table.
  const size_t desc = 13 + 6;
  // 0x2C opens the image descriptor. If MakeGif changed its layout, the offsets below would hit
  // other bytes and the cases would test something else, so the test stops here.
  ASSERT_EQ(good[desc], 0x2C);
  // Counted from the descriptor, the left edge is at +1 and the width at +5. An empty `reason` is
  // found in every string; for those cases only the check for a non-empty error counts.
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"not a GIF", "PNG89a" + good.substr(6), ""},
      {"no picture", good.substr(0, desc) + ";", "no picture"},
      {"huge logical screen", patched16(patched16(good, 6, 30000), 8, 30000), "exceeds the limit"},
      {"frame far outside", patched16(good, desc + 1, 40000), "exceeds the limit"},
      {"empty frame", patched16(good, desc + 5, 0), "is empty"},
      {"unknown record", good.substr(0, desc) + "X" + good.substr(desc + 1), ""},
  };
  for (const Case& c : cases) {
    TDecodedPicture p;
    std::string error;
    EXPECT_FALSE(DecodeGif(Bytes(c.file), p, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(p.Empty() && p.Indices.empty()) << c.name;
  }
  // Cut anywhere before the end of the pixel data, the file is refused.
  const std::string real = ReadFixture("c.gif");
  for (const std::string* s : {&good, &real}) {
    // MakeGif ends with an empty block and the trailer, one byte each. Cuts that take only these
    // two bytes leave the pixel data whole, so the loop stops short of them.
    for (size_t n = 0; n + 2 < s->size(); ++n) {
      TDecodedPicture p;
      std::string error;
      EXPECT_FALSE(DecodeGif(Bytes(s->substr(0, n)), p, error)) << n;
      EXPECT_FALSE(error.empty()) << n;
    }
  }
  std::mt19937 random(77u);
  for (int round = 0; round < 2000; ++round) {
    std::string s = good;
    // Up to four bytes change, anywhere in the file including the signature. The result may still
    // be a valid GIF, so only a refusal is checked, for its text.
    for (int k = 0; k < 4; ++k) s[random() % s.size()] = char(random());
    TDecodedPicture p;
    std::string error;
    if (!DecodeGif(Bytes(s), p, error)) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// --- JPEG decoding -----------------------------------------------------------------

TEST_F(PictureFilesTest, JpegDecodesColourGreyAndCmyk) {
  // Quadrants of 32 x 16 pixels: their edges fall on the edges of the
  // coded blocks, so that no colour bleeds into the sampled centres.
  const int w = 64, h = 32;
  // JPEG is lossy, so each channel may be off by up to 12. The channels are compared one by one,
  // as a difference of the whole numbers would weigh red far more than blue.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    return true;
  };
  {
    const std::string file = MakeJpeg(w, h, [&](int x, int y) { return Quadrant(x, y, w, h); });
    TDecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), p, error)) << error;
    EXPECT_EQ(p.Format, TPixelFormat::Bits24);
    ASSERT_EQ(p.Width, w);
    ASSERT_EQ(p.Height, h);
    // One point in each quadrant, at least 8 pixels away from the inner edges.
    for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 24}, {56, 24}})
      EXPECT_TRUE(near(RgbAt(p, x, y), Quadrant(x, y, w, h))) << x << "," << y << " " << std::hex
                                                             << RgbAt(p, x, y);
  }
  {
    const std::string file = MakeJpeg(w, h, [](int x, int) { return x < 32 ? 40u : 200u; }, JCS_GRAYSCALE);
    TDecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), p, error)) << error;
    // 40 is 0x28 and 200 is 0xC8: a picture with one channel has to arrive with three equal
    // channels.
    EXPECT_TRUE(near(RgbAt(p, 4, 8), 0x282828));
    EXPECT_TRUE(near(RgbAt(p, 60, 8), 0xC8C8C8));
  }
  {
    // CMYK with the Adobe marker holds its inks inverted (0 = full ink):
    // full cyan alone gives cyan.
    const std::string file = MakeJpeg(w, h, [](int, int) { return 0x00FFFFFFu; }, JCS_CMYK);
    TDecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(Bytes(file), p, error)) << error;
    const uint32_t c = RgbAt(p, 10, 8);
    // The samples are C = 0 and M = Y = K = 255, so only cyan has ink. Read without the inversion
    // they would mean full black ink and no cyan.
    EXPECT_TRUE(near(c, 0x00FFFF)) << std::hex << c;
  }
}

TEST_F(PictureFilesTest, JpegFromAPackageDecodes) {
  const std::string file = ReadFixture("thin-white-stripe.jpg");
  ASSERT_EQ(file.size(), 6525u);
  TDecodedPicture p;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(Bytes(file), p, error)) << error;
  EXPECT_EQ(p.Width, 493);
  EXPECT_EQ(p.Height, 58);
  // 493 pixels take 1479 bytes, which is no multiple of four; the exact product shows that decoded
  // rows are stored without padding.
  EXPECT_EQ(p.Bgr.size(), size_t(493 * 58 * 3));
}

TEST_F(PictureFilesTest, HostileJpegGivesAClearError) {
  const std::string good = MakeJpeg(24, 24, [](int x, int y) { return Quadrant(x, y, 24, 24); });
  // The frame header: FF C0, length, precision, height, width.
  const size_t sof = good.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Height is at +5 and width at +7 behind the marker, each with the high byte first, the reverse
  // of the BMP and GIF patches above.
  auto withSize = [&](uint32_t height, uint32_t width) {
    std::string s = good;
    s[sof + 5] = char(height >> 8);
    s[sof + 6] = char(height & 0xFF);
    s[sof + 7] = char(width >> 8);
    s[sof + 8] = char(width & 0xFF);
    return s;
  };
  // Only the messages about the start marker and the size limit are checked word for word. For the
  // other cases it is enough that the text mentions JPEG.
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"empty", "", "no start-of-image"},
      {"not a JPEG", "\x89PNG" + good.substr(4), "no start-of-image"},
      {"only the start marker", good.substr(0, 4), "JPEG"},
      {"huge size", withSize(65000, 65000), "exceeds the limit"},
      {"zero height", withSize(0, 24), "JPEG"},
      {"pixel data cut", good.substr(0, good.size() - 40), "JPEG"},
  };
  for (const Case& c : cases) {
    TDecodedPicture p;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(Bytes(c.file), p, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(p.Empty() && p.Bgr.empty()) << c.name;
  }
  // Cut at every length (a sample of them in the larger real file).
  const std::string real = ReadFixture("thin-white-stripe.jpg");
  // The pairs hold pointers, so the strings are not copied, and both steps are written as size_t
  // because the elements of the list must have one type.
  for (const auto& [s, step] : {std::pair{&good, size_t(1)}, std::pair{&real, size_t(13)}}) {
    // libjpeg ends a file with a two-byte end marker. Cuts that touch only this marker leave the
    // coded data of the built file whole and are not tried.
    for (size_t n = 0; n + 2 < s->size(); n += step) {
      TDecodedPicture p;
      std::string error;
      EXPECT_FALSE(DecodeJpeg(Bytes(s->substr(0, n)), p, error)) << n;
      EXPECT_FALSE(error.empty()) << n;
    }
  }
  std::mt19937 random(4242u);
  for (int round = 0; round < 1500; ++round) {
    std::string s = good;
    // The first two bytes are never changed, so that each round gets past the check for the start
    // marker and reaches the parsing behind it.
    for (int k = 0; k < 3; ++k) s[2 + random() % (s.size() - 2)] = char(random());
    TDecodedPicture p;
    std::string error;
    if (!DecodeJpeg(Bytes(s), p, error)) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// --- Loaders -----------------------------------------------------------------------

TEST_F(PictureFilesTest, GreyFormula) {
  // The arguments are blue, green, red, and the expected values fit the weights 0.11, 0.59 and
  // 0.30: 1.1 + 11.8 + 9 = 21.9, which rounds to 22. The fine variant keeps the same sum in
  // hundredths, 2190.
  EXPECT_EQ(GreyOfPixel(10, 20, 30), 22);
  EXPECT_EQ(GreyOfPixelFine(10, 20, 30), 2190);
  EXPECT_EQ(GreyOfPixel(0, 0, 255), 76);  // 76.5 goes to the even 76
  EXPECT_EQ(GreyOfPixel(0, 0, 248), 74);  // a pure red 15-bit pixel
  EXPECT_EQ(GreyOfPixelFine(0, 0, 248), 7440);
  EXPECT_EQ(GreyOfPixel(50, 0, 0), 6);    // 5.5 goes to the even 6
  EXPECT_EQ(GreyOfPixel(150, 0, 0), 16);  // 16.5 goes to the even 16
  EXPECT_EQ(GreyOfPixel(255, 255, 255), 255);
}

TEST_F(PictureFilesTest, GreyLoaderByFormat) {
  struct Case {
    const char* name;
    BmpSpec spec;
    std::function<uint32_t(int, int)> pixel;
    std::vector<int16_t> row0;  // normal mode
    // Mode 1. Hundredths appear only for the 24-bit and 15-bit cases; pictures with a palette give
    // the same values in both modes.
    std::vector<int16_t> row0Fine;
    // The value PendingErrorCode must have after loading; 0 for a picture that is accepted.
    int32_t pending;
  };
  auto spec = [](uint16_t bits, int32_t width, std::vector<uint32_t> palette = {}) {
    BmpSpec s;
    s.width = width;
    s.height = 1;
    s.bits = bits;
    s.palette = std::move(palette);
    s.coloursUsed = uint32_t(s.palette.size());
    return s;
  };
  const Case cases[] = {
      // White for 0 and black for 1: a set bit still gives 255.
      {"1 bit ignores its palette", spec(1, 3, {kWhite, kBlack}),
       [](int x, int) { return uint32_t(x == 1); }, {0, 255, 0}, {0, 255, 0}, 0},
      // Width 3: pixels 0 and 1 from the first byte, pixel 2 from the high nibble of the second.
      {"4 bits, high nibble first", spec(4, 3, {kBlack, kWhite, 0x808080, kRed}),
       [](int x, int) { return uint32_t(x == 0 ? 1 : x == 1 ? 3 : 2); }, {255, 76, 128}, {255, 76, 128}, 0},
      {"8 bits through the palette", spec(8, 2, {kRed, kBlue}),
       [](int x, int) { return uint32_t(x); }, {76, 28}, {76, 28}, 0},
      {"24 bits", spec(24, 1), [](int, int) { return 0x1E140Au; }, {22}, {2190}, 0},
      {"15 bits", spec(16, 1), [](int, int) { return 31u << 10; }, {74}, {7440}, 0},
      {"32 bits are refused", spec(32, 2), [](int, int) { return kRed; }, {}, {}, kErrPictureFormat},
  };
  for (const Case& c : cases) {
    WriteFile("p.bmp", MakeBmp(c.spec, c.pixel));
    for (int16_t mode : {0, 1}) {
      PendingErrorCode = 0;
      // Start at -1, so that a loader that forgets to set its results is noticed even where 0 is
      // expected.
      int32_t width = -1, height = -1;
      TRasterRows rows;
      LoadBmpGreyRaster("p.bmp", mode, width, rows, height);
      EXPECT_EQ(PendingErrorCode, c.pending) << c.name;
      const std::vector<int16_t>& want = mode == 0 ? c.row0 : c.row0Fine;
      // An empty expected row marks a refused format: the loader must then report a size of 0 x 0
      // and no rows, not only the error code.
      if (want.empty()) {
        EXPECT_EQ(width, 0) << c.name;
        EXPECT_EQ(height, 0) << c.name;
        EXPECT_TRUE(rows.empty()) << c.name;
        continue;
      }
      ASSERT_EQ(height, 1) << c.name;
      ASSERT_EQ(width, int32_t(want.size())) << c.name;
      EXPECT_EQ(rows[0], want) << c.name << " mode " << mode;
    }
  }
  // The last case leaves kErrPictureFormat in the global, and other tests expect it to be 0.
  PendingErrorCode = 0;
}

TEST_F(PictureFilesTest, IndexedLoaderByFormat) {
  TPicturePalette palette{};
  // A marker beyond the three colours of the first picture. It tells whether a load rewrote the
  // whole palette or left it alone.
  palette[7] = {1, 2, 3, 0};
  // `palette` is captured by reference and carries over from one load to the next, which the
  // marker checks depend on.
  auto load = [&](const BmpSpec& spec, const std::function<uint32_t(int, int)>& pixel) {
    WriteFile("p.bmp", MakeBmp(spec, pixel));
    int32_t width = -1, height = -1;
    TRasterRows rows;
    LoadBmpIndexedRaster("p.bmp", width, height, palette, rows);
    return std::tuple{width, height, rows};
  };
  BmpSpec s8;
  s8.width = 3;
  s8.height = 2;
  s8.palette = {kRed, kGreen, kBlue};
  s8.coloursUsed = 3;
  auto [w8, h8, r8] = load(s8, [](int x, int y) { return uint32_t(x + y) % 3; });
  ASSERT_EQ(w8, 3);
  ASSERT_EQ(h8, 2);
  EXPECT_EQ(r8[1], (std::vector<int16_t>{1, 2, 0}));  // indices, top row first
  EXPECT_EQ(palette[2].blue, 255);                     // the palette is handed over
  EXPECT_EQ(palette[7].red, 0);                        // padded with black

  // The 8-bit load has blackened the marker, so it is set again before the 24-bit load.
  palette[7] = {1, 2, 3, 0};
  BmpSpec s24;
  s24.width = 1;
  s24.height = 1;
  s24.bits = 24;
  auto [w24, h24, r24] = load(s24, [](int, int) { return kRed; });
  ASSERT_EQ(w24, 1);
  EXPECT_EQ(r24[0][0], 76);          // grey of pure red
  EXPECT_EQ(palette[7].red, 1);      // no palette of its own: left alone

  // 4 bits are refused here although the grey loader accepts them, and the refusal shows only in
  // the empty result: PendingErrorCode stays 0.
  BmpSpec s4 = s8;
  s4.bits = 4;
  auto [w4, h4, r4] = load(s4, [](int, int) { return 1u; });
  EXPECT_EQ(w4, 0);
  EXPECT_EQ(h4, 0);
  EXPECT_TRUE(r4.empty());
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(PictureFilesTest, LoadersLogWhatTheyCannotRead) {
  WriteFile("broken.bmp", "BM and nothing else");
  int32_t width = -1, height = -1;
  TRasterRows rows;
  TPicturePalette palette{};
  LoadBmpIndexedRaster("broken.bmp", width, height, palette, rows);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  // The grey loaders take the rows before the height, while the indexed loaders take both sizes
  // first and the rows last.
  LoadJpegGreyRaster("absent.jpg", 0, width, rows, height);
  EXPECT_EQ(width, 0);
  // Read once after both loads, so the second message must have been added to the log without
  // replacing the first.
  const std::string log = Log();
  EXPECT_NE(log.find("ZImage . Datei broken.bmp nicht lesbar: "), std::string::npos) << log;
  EXPECT_NE(log.find("ZImage . Datei absent.jpg nicht lesbar: file not found"), std::string::npos) << log;
}

TEST_F(PictureFilesTest, EmptyOrCutPictureFilesAreNotReadable) {
  // An empty file reads as no bytes at all: every decoder says so, none crashes.
  for (auto decode : {&DecodeBmp, &DecodeGif, &DecodeJpeg}) {
    TDecodedPicture p;
    std::string error;
    // There is no skip for builds without giflib: DecodeGif has to refuse with a text there too.
    EXPECT_FALSE(decode(std::span<const uint8_t>{}, p, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(p.Empty());
  }
  const std::string gif = MakeGif(8, 8, {kRed, kGreen}, [](int x, int) { return uint8_t(x & 1); });
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.gif", ""},
      {"cut.gif", gif.substr(0, 10)},
      {"empty.bmp", ""},
      {"empty.jpg", ""},
  };
  for (const Case& c : cases) {
    WriteFile(c.name, c.bytes);
    int32_t width = -1, height = -1;
    TRasterRows rows;
    TPicturePalette palette{};
    // The extension of the file name picks the loader under test. A new case therefore needs .gif
    // or .bmp to avoid the JPEG branch.
    const std::string ext = UpperExtension(c.name);
    if (ext == ".GIF") LoadGifIndexedRaster(c.name, width, height, palette, rows);
    else if (ext == ".BMP") LoadBmpIndexedRaster(c.name, width, height, palette, rows);
    else LoadJpegGreyRaster(c.name, 0, width, rows, height);
    EXPECT_EQ(width, 0) << c.name;
    EXPECT_EQ(height, 0) << c.name;
    EXPECT_TRUE(rows.empty()) << c.name;
    EXPECT_NE(Log().find(std::string("ZImage . Datei ") + c.name + " nicht lesbar: "),
              std::string::npos)
        << c.name;
    // Drawn into a box it leaves the box as it was.
    Framebuffer().Fill(kBackdrop);
    DrawPictureFile(c.name, TButtonRec{0, 10, 10, 60, 60}, 0);
    EXPECT_TRUE(DrawnBox().Empty()) << c.name;
  }
}

TEST_F(PictureFilesTest, GifBecomesAnEightBitBmp) {
  if (!GifDecodingAvailable()) GTEST_SKIP() << "built without giflib";
  const std::vector<uint32_t> palette = {kRed, kGreen, kBlue};
  WriteFile("in.gif", MakeGif(5, 3, palette, [](int x, int y) { return uint8_t((x + y) % 3); }));
  ConvertGifToBmp("in.gif", "out.bmp");
  const std::string bmp = ReadFile("out.bmp");
  // 1078 is 14 + 40 + 256 * 4: the palette is written in full although the GIF has three colours.
  // Each of the three rows has 5 pixels padded to 8 bytes.
  ASSERT_EQ(bmp.size(), 1078u + 8 * 3);
  TDecodedPicture p;
  std::string error;
  ASSERT_TRUE(DecodeBmp(Bytes(bmp), p, error)) << error;
  EXPECT_EQ(p.Format, TPixelFormat::Bits8);
  // The index is (x + y) % 3: 0 at (0, 0), 6 % 3 = 0 at (4, 2) and 2 at (2, 0). The two ends of
  // the diagonal also show that the rows were not stored upside down.
  EXPECT_EQ(RgbAt(p, 0, 0), kRed);
  EXPECT_EQ(RgbAt(p, 4, 2), kRed);
  EXPECT_EQ(RgbAt(p, 2, 0), kBlue);
  // A GIF that cannot be read writes nothing.
  WriteFile("bad.gif", "GIF89a");
  ConvertGifToBmp("bad.gif", "none.bmp");
  EXPECT_FALSE(Exists("none.bmp"));
}

// --- Archives ----------------------------------------------------------------------

TEST_F(PictureFilesTest, ArchiveMembersByUpperCaseName) {
  // An entry holds only a start offset; the length comes from the entry after it. The offsets here
  // are 44, 47, 58 and, in the closing entry, 73, which gives lengths of 3, 11 and 15.
  WriteFile("VNSBild.DAT", MakeArchive({{"FIRST.GIF", "one"},
                                        {"lower.gif", "never found"},
                                        {"LAST.BMP", "the last member"}}));
  // Requested names are raised to upper case before the search, stored names are compared as they
  // are. The last name has 40 characters, while an entry has room for 39 between its length byte
  // and the offset at byte 40.
  struct Case {
    const char* member;
    int32_t found;
    const char* content;
  } cases[] = {
      {"first.gif", 1, "one"},
      {"First.Gif", 1, "one"},
      {"last.bmp", 1, "the last member"},  // its end comes from the closing entry
      {"lower.gif", 0, ""},                // stored in lower case: never matches
      {"absent.gif", 0, ""},
      {"A_NAME_OF_FORTY_CHARACTERS_IS_TOO_LONG_X", 0, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that the output file is emptied even when the member is not found; a
    // result left from an earlier call must not be taken for the member.
    WriteFile("out.tmp", "stale");
    EXPECT_EQ(ExtractArchiveMember("VNSBild.DAT", c.member, "out.tmp"), c.found) << c.member;
    EXPECT_EQ(ReadFile("out.tmp"), c.content) << c.member;
  }
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(PictureFilesTest, MissingOrDamagedArchives) {
  // An archive that is not installed holds nothing and is no file error.
  EXPECT_EQ(ExtractArchiveMember("NOPE.DAT", "X.GIF", "out.tmp"), 0);
  EXPECT_EQ(PendingErrorCode, 0);

  const std::string good = MakeArchive({{"A.GIF", "alpha"}, {"B.GIF", "beta"}});
  // Byte 7 is the member count, 11 + 40 the offset of the first entry and 11 + 44 + 40 that of the
  // second, all with the low byte first.
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string damaged[] = {
      good.substr(0, 5),                     // no header
      good.substr(0, 11 + 44 + 10),          // directory cut
      patched(7, 0x7FFFFFFF),                // huge count
      patched(7, 0xFFFFFFFF),                // negative count
      patched(11 + 40, 0x7FFFFFF0),          // offset far beyond the file
      patched(11 + 40, 0x80000000),          // negative offset
      patched(11 + 44 + 40, 0),              // next entry ends before the start
      good.substr(0, good.size() - 3),       // data cut
  };
  for (const std::string& archive : damaged) {
    WriteFile("bad.DAT", archive);
    const int32_t found = ExtractArchiveMember("bad.DAT", "a.gif", "out.tmp");
    // Both answers are right, depending on the damage: with the last 3 bytes cut, only the second
    // member suffers and the first is still whole. The size check after it catches a length taken
    // unchecked from a damaged offset.
    EXPECT_TRUE(found == 0 || found == 1);
    EXPECT_LE(ReadFile("out.tmp").size(), archive.size());
    PendingErrorCode = 0;
  }
  // The dot belongs to the folder, so the name has no extension.
  EXPECT_EQ(UpperExtension("dir.x/name"), "");
  EXPECT_EQ(UpperExtension("Bild.jpeg"), ".JPEG");
  std::string s = "abc-Zä";
  UpperCaseString(s);
  // Only the letters a to z are raised; the bytes of the umlaut pass through unchanged.
  EXPECT_EQ(s, "ABC-Zä");
}

// --- Fitting a picture into a box --------------------------------------------------------

TEST_F(PictureFilesTest, FitScaleKeepsTheProportions) {
  const TButtonRec box{0, 10, 10, 220, 220};  // 210 x 210
  EXPECT_FLOAT_EQ(PictureFitScale(box, 5, 100, 50), 2.0f);  // the smaller of 2.0 and 4.0
  // The margin of 5 on both sides leaves 200 x 200: 200 / 400 = 0.5 and 200 / 100 = 2, and the
  // smaller one wins so that both sides fit.
  EXPECT_FLOAT_EQ(PictureFitScale(box, 5, 400, 100), 0.5f);
  EXPECT_FLOAT_EQ(PictureFitScale(box, 0, 210, 21), 1.0f);
  EXPECT_EQ(PictureFitScale(box, 110, 10, 10), 0.0f);  // the margins eat the box
  // A picture without width must give 0 as well, not a division by zero.
  EXPECT_EQ(PictureFitScale(box, 5, 0, 10), 0.0f);
}

TEST_F(PictureFilesTest, HundredByFiftyFillsTwiceItsSize) {
  WriteFile("Quad.BMP", QuadrantBmp8(100, 50));
  const TButtonRec box{0, 10, 10, 220, 220};
  DrawPictureFile("Quad.BMP", box, 5);
  // The inner box starts at (15, 15); 201 columns (clipped at its right edge
  // 215) and screen rows 0 to 99 of it, as source row i fills rows round(2 i)
  // to round(2 (i + 1)) - 1.
  const Box b = DrawnBox();
  EXPECT_EQ(b.x1, 15);
  EXPECT_EQ(b.x2, 214);
  EXPECT_EQ(b.y1, 15);
  EXPECT_EQ(b.y2, 15 + 99);
  auto rgb = [](uint32_t c) { return Pixel(c); };
  EXPECT_EQ(At(15, 15), rgb(kRed));
  EXPECT_EQ(At(15 + 98, 15), rgb(kRed));
  // The colours change at column 99 but at row 50: each screen column looks up its source column
  // by rounding x / 2, while each source row fills a range of screen rows.
  EXPECT_EQ(At(15 + 99, 15), rgb(kGreen));  // round(99 / 2) = 50, halves to even
  EXPECT_EQ(At(15, 15 + 49), rgb(kRed));    // source row 24
  EXPECT_EQ(At(15, 15 + 50), rgb(kBlue));   // source row 25
  EXPECT_EQ(At(214, 114), rgb(kYellow));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(PictureFilesTest, EveryRowOfThePictureIsDrawnTheFirstToo) {
  // Row 0 blue, the last row yellow, the rest red.
  BmpSpec spec;
  spec.width = 20;
  spec.height = 10;
  spec.palette = {kRed, kGreen, kBlue, kYellow};
  spec.coloursUsed = 4;
  WriteFile("Rows.BMP", MakeBmp(spec, [](int, int y) { return uint32_t(y == 0 ? 2 : y == 9 ? 3 : 0); }));
  struct Case {
    TButtonRec box;
    int top, bottom;  // the screen rows the picture covers
  } cases[] = {
      {TButtonRec{0, 10, 10, 30, 20}, 10, 19},  // 1:1
      {TButtonRec{0, 10, 10, 50, 30}, 10, 29},  // twice the size
  };
  for (const Case& c : cases) {
    // Without the refill, DrawnBox would also count what the case before has drawn.
    Framebuffer().Fill(kBackdrop);
    DrawPictureFile("Rows.BMP", c.box, 0);
    const Box b = DrawnBox();
    EXPECT_EQ(b.y1, c.top);
    EXPECT_EQ(b.y2, c.bottom);
    EXPECT_EQ(At(c.box.X1, c.top), Pixel(kBlue)) << c.bottom;
    EXPECT_EQ(At(c.box.X1, c.bottom), Pixel(kYellow)) << c.bottom;
    EXPECT_EQ(At(c.box.X1, (c.top + c.bottom) / 2), Pixel(kRed)) << c.bottom;
  }
}

TEST_F(PictureFilesTest, PictureFilesByExtension) {
  const TButtonRec box{0, 100, 100, 140, 120};
  // The box is 40 x 20 like the pictures, so they are drawn at scale 1. The .png case holds a
  // valid BMP and must still stay undrawn: the extension decides, not the content. The damaged
  // file keeps its headers and palette (70 bytes) but only 30 of its 800 pixel bytes.
  struct Case {
    const char* name;
    std::string bytes;
    bool drawn;
    Pixel topLeft;
  } cases[] = {
      {"pic.JPG", MakeJpeg(40, 20, [](int, int) { return 0x808080u; }), true, 0x808080},
      {"pic.jpeg", MakeJpeg(40, 20, [](int, int) { return 0x202020u; }), true, 0x202020},
      {"pic.bmp", QuadrantBmp8(40, 20), true, Pixel(kRed)},
      {"pic.png", QuadrantBmp8(40, 20), false, 0},
      {"damaged.BMP", QuadrantBmp8(40, 20).substr(0, 100), false, 0},
  };
  for (const Case& c : cases) {
    Framebuffer().Fill(kBackdrop);
    WriteFile(c.name, c.bytes);
    DrawPictureFile(c.name, box, 0);
    const Box b = DrawnBox();
    EXPECT_EQ(!b.Empty(), c.drawn) << c.name;
    if (!c.drawn) continue;
    const Pixel p = At(100, 101);
    // JPEG greys come back within a step or two.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((p >> shift) & 0xFF), int((c.topLeft >> shift) & 0xFF), 3) << c.name;
  }
  if (GifDecodingAvailable()) {
    Framebuffer().Fill(kBackdrop);
    WriteFile("pic.GIF", MakeGif(40, 20, {kBlue, kGreen}, [](int, int) { return uint8_t(1); }));
    DrawPictureFile("pic.GIF", box, 0);
    EXPECT_EQ(At(120, 110), Pixel(kGreen));
  }
}

TEST_F(PictureFilesTest, MissingPictureFileIsLoggedAndLeavesTheBox) {
  const TButtonRec box{0, 10, 10, 60, 60};
  DrawPictureFile("Kein.BMP", box, 2);
  EXPECT_TRUE(DrawnBox().Empty());
  // A missing file has its own message here, "nicht gefunden!", different from the "nicht lesbar"
  // that the loaders write.
  EXPECT_NE(Log().find("ZImage . Datei Kein.BMP nicht gefunden!"), std::string::npos) << Log();
}

TEST_F(PictureFilesTest, ViewInterruptStopsTheDrawing) {
  WriteFile("Quad.BMP", QuadrantBmp8(20, 20));
  // Set before the call, so not even the first row may appear.
  ViewInterrupt = 1;
  DrawPictureFile("Quad.BMP", TButtonRec{0, 0, 0, 100, 100}, 0);
  EXPECT_TRUE(DrawnBox().Empty());
  ViewInterrupt = 0;
}

// --- The fast 8-bit display ---------------------------------------------------------------

std::string Stripes8(int w, int h, std::vector<uint32_t> palette,
                     const std::function<uint32_t(int, int)>& index) {
  // The palette is filled up to 256 entries, which puts the pixels at byte 1078. The fast display
  // needs this full block: a later test cuts a file to 1077 bytes and expects nothing to be drawn.
  BmpSpec s;
  s.width = w;
  s.height = h;
  palette.resize(256, kBlack);
  s.palette = std::move(palette);
  return MakeBmp(s, index);
}

TEST_F(PictureFilesTest, IndexedBmpDrawsExactlyTheRequestedRows) {
  // Rows of the picture in colours by row: the top row first on the screen.
  WriteFile("rows.BMP", Stripes8(8, 10, {kRed, kGreen, kBlue}, [](int, int y) { return uint32_t(y % 3); }));
  // The arguments after the name are key, x, fade, y, width and height: the fade stands between
  // the two coordinates.
  ShowIndexedBmp("rows.BMP", -1, 50, 1.0f, 40, 8, 5);
  const Box b = DrawnBox();
  EXPECT_EQ(b.x1, 50);
  EXPECT_EQ(b.x2, 57);
  EXPECT_EQ(b.y1, 40);
  EXPECT_EQ(b.y2, 44);  // rows 0 to height - 1, not one more
  EXPECT_EQ(At(50, 40), Pixel(kRed));
  EXPECT_EQ(At(50, 41), Pixel(kGreen));
  EXPECT_EQ(At(50, 42), Pixel(kBlue));

  // A larger request draws the picture's own rows; the width runs to the
  // end of the stored row (here 8, a multiple of 4).
  Framebuffer().Fill(kBackdrop);
  ShowIndexedBmp("rows.BMP", -1, 0, 1.0f, 0, 100, 100);
  const Box all = DrawnBox();
  EXPECT_EQ(all.x2, 7);
  EXPECT_EQ(all.y2, 9);
}

TEST_F(PictureFilesTest, IndexedBmpKeyColourIsTransparentAndFades) {
  // White around a black cross; the top-left pixel (white) is the key.
  WriteFile("cross.BMP", Stripes8(8, 8, {kWhite, kBlack, 0x804020},
                                  [](int x, int y) { return uint32_t(x == 3 || y == 3 ? 1 : x == 6 && y == 6 ? 2 : 0); }));
  // The key 256 stands for the colour of the top-left pixel, and -1 draws without a key. The
  // picture is tested pixel by pixel, since its bounding box would not show a hole that was
  // painted over.
  ShowIndexedBmp("cross.BMP", 256, 10, 1.0f, 10, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool ink = x == 3 || y == 3 || (x == 6 && y == 6);
      EXPECT_EQ(At(10 + x, 10 + y) != kBackdrop, ink) << x << "," << y;
    }
  EXPECT_EQ(At(13, 10), Pixel(kBlack));

  // Fade 2: c / 2 + 255 - 128, halves to even: 0 gives 127, 0x80 gives 191, 0x40 gives 159, 0x20 gives 143.
  Framebuffer().Fill(kBackdrop);
  ShowIndexedBmp("cross.BMP", 256, 10, 2.0f, 10, 8, 8);
  EXPECT_EQ(At(13, 10), Pixel(0x7F7F7F));
  EXPECT_EQ(At(16, 16), Pixel(0xBF9F8F));
  EXPECT_EQ(At(10, 10), kBackdrop);

  // Opaque drawing ignores the fade and draws the key colour too.
  Framebuffer().Fill(kBackdrop);
  ShowIndexedBmp("cross.BMP", -1, 10, 2.0f, 10, 8, 8);
  EXPECT_EQ(At(10, 10), Pixel(kWhite));
  EXPECT_EQ(At(13, 10), Pixel(kBlack));
}

TEST_F(PictureFilesTest, IndexedBmpIgnoresEverythingElse) {
  BmpSpec s24;
  s24.width = 4;
  s24.height = 4;
  s24.bits = 24;
  const std::string eight = Stripes8(8, 8, {kRed}, [](int, int) { return 0u; });
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = eight;
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The limits are narrower than those of DecodeBmp, which accepts 24 bits and a negative height.
  // 1077 is one byte less than the headers with a full palette.
  const std::pair<const char*, std::string> cases[] = {
      {"24 bits", MakeBmp(s24, [](int, int) { return kRed; })},
      {"short header", eight.substr(0, 1077)},
      {"wide", patched(18, 8192)},
      {"compressed", patched(30, 1)},
      {"negative height", patched(22, uint32_t(-8))},
      {"data offset past the end", patched(10, 0x7FFFFFFF)},
  };
  for (const auto& [name, bytes] : cases) {
    Framebuffer().Fill(kBackdrop);
    WriteFile("x.BMP", bytes);
    ShowIndexedBmp("x.BMP", -1, 0, 1.0f, 0, 50, 50);
    EXPECT_TRUE(DrawnBox().Empty()) << name;
  }
  ShowIndexedBmp("absent.BMP", -1, 0, 1.0f, 0, 50, 50);
  EXPECT_TRUE(DrawnBox().Empty());
  // Rows missing at the end of the file: the rows that are there are drawn.
  Framebuffer().Fill(kBackdrop);
  WriteFile("cut.BMP", eight.substr(0, eight.size() - 8 * 3));
  ShowIndexedBmp("cut.BMP", -1, 0, 1.0f, 0, 50, 50);
  const Box b = DrawnBox();
  // Rows are stored from the bottom up, so the end of the file holds the top of the picture. The
  // remaining rows must keep their places and not move up.
  EXPECT_EQ(b.y1, 3);  // the stored rows 7 .. 5 (the top three) are gone
  EXPECT_EQ(b.y2, 7);
}

// --- Archive front ends --------------------------------------------------------------------

TEST_F(PictureFilesTest, ArchivePictureIsConvertedDrawnAndCleanedUp) {
  if (!GifDecodingAvailable()) GTEST_SKIP() << "built without giflib";
  // A white frame (the key) around a red square.
  const std::string gif = MakeGif(12, 12, {kWhite, kRed},
                                  [](int x, int y) { return uint8_t(x >= 3 && x < 9 && y >= 3 && y < 9); });
  // Both members hold the same picture, so the direct call and the logo below can be checked with
  // the same insets of the red square.
  WriteFile(kProgramPictureArchive, MakeArchive({{"HEAD.GIF", gif}, {"LOGO.GIF", gif}}));
  ShowArchivePicture(kProgramPictureArchive, "Head.gif", 200, 100, 12, 12, 0, 1.0f);
  const Box b = DrawnBox();
  // The white frame is 3 pixels wide and stays undrawn, so the box covers only the red square:
  // columns and rows 3 to 8, counted from (200, 100).
  EXPECT_EQ(b.x1, 203);
  EXPECT_EQ(b.y1, 103);
  EXPECT_EQ(b.x2, 208);
  EXPECT_EQ(b.y2, 108);
  EXPECT_EQ(At(205, 105), Pixel(kRed));
  // The member is first unpacked as a GIF and then converted to a BMP; both steps have to clean up
  // after themselves.
  for (const char* temp : {"_BildDath.gif", "_BildDat.BMP"}) EXPECT_FALSE(Exists(temp)) << temp;

  // The standard logo sits 6 pixels inside the lower right corner.
  Framebuffer().Fill(kBackdrop);
  DrawLogo(0, 0, 400, 300, 1.0f);
  const Box logo = DrawnBox();
  // The logo area is 97 x 60, so it starts at 297 and 234. The 12 x 12 test picture is drawn from
  // its upper left corner, which puts the red square at 300 and 237.
  EXPECT_EQ(logo.x1, 400 - 97 - 6 + 3);
  EXPECT_EQ(logo.y1, 300 - 60 - 6 + 3);

  // Too narrow for the picture and its insets: nothing, not even a temporary file.
  Framebuffer().Fill(kBackdrop);
  // The width must be greater than the picture plus 15 pixels on each side: 42 is still refused,
  // 43 in the next call is enough.
  ShowCornerArchivePicture(0, 0, 12 + 2 * 15, 300, "HEAD.GIF", 0, 1.0f, 12, 12, 0);
  EXPECT_TRUE(DrawnBox().Empty());
  ShowCornerArchivePicture(0, 0, 13 + 2 * 15, 300, "HEAD.GIF", 0, 1.0f, 12, 12, 0);
  EXPECT_FALSE(DrawnBox().Empty());

  // The wide logo of product line 13 is a member that this archive lacks.
  Framebuffer().Fill(kBackdrop);
  ProductLine = 13;
  DrawLogo(0, 0, 400, 300, 1.0f);
  EXPECT_TRUE(DrawnBox().Empty());
  std::error_code ec;
  // `rfind` with position 0 matches only at the start of the name, so it finds any leftover file
  // beginning with _BildDat, whatever its ending. With the error code, a folder that cannot be
  // opened does not throw.
  for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
    EXPECT_NE(entry.path().filename().string().rfind("_BildDat", 0), 0u) << entry.path();
}

TEST_F(PictureFilesTest, DialogPictureByItsLastFourCharacters) {
  WriteFile("Bild.BMP", Stripes8(4, 4, {kGreen}, [](int, int) { return 0u; }));
  WriteFile("Bild.bmp", Stripes8(4, 4, {kGreen}, [](int, int) { return 0u; }));
  // Both files are green, so a blue pixel can only come from this registered bitmap. That proves
  // the lower-case ending goes to the resource even though a file of that name exists.
  RegisterNamedBitmap(false, "Bild.bmp", platform::Surface(4, 4, Pixel(kBlue)));
  DrawDialogPicture("Bild.BMP", 10, 10, 4, 4, -1);
  EXPECT_EQ(At(10, 10), Pixel(kGreen));  // read as a file
  DrawDialogPicture("Bild.bmp", 20, 10, 4, 4, -1);
  EXPECT_EQ(At(20, 10), Pixel(kBlue));  // the bitmap resource of that name

  WriteFile(kPictureArchive, MakeArchive({{"DLG.JPG", MakeJpeg(8, 8, [](int, int) { return 0x404040u; })}}));
  // The ending must be exactly .JPG to reach the archive, while the rest of the name may be in any
  // case: "Dlg" finds the stored DLG.JPG.
  DrawDialogPicture("Dlg.JPG", 30, 10, 8, 8, -1);
  EXPECT_NEAR(int(At(34, 14) & 0xFF), 0x40, 3);
  EXPECT_FALSE(Exists("_BildDat.JPG"));
  DrawDialogPicture("Dlg.jpg", 50, 10, 8, 8, -1);  // not a member name ending: a resource, absent
  EXPECT_EQ(At(54, 14), kBackdrop);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
