// Reading BMP pictures, the named-picture store loaded from a folder, and the
// pictures the build ships.
#include "platform/bitmap_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/command_names.h"
#include "foundation/drawing_device.h"
#include "foundation/named_bitmaps.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::BmpError;
using platform::DecodeBmp;
using platform::Pixel;
using platform::Surface;

// Stores the low byte first, as BMP fields are, so 24 becomes 0x18 0x00. It overwrites bytes in
// place: the vector must already reach past at + 1.
void Put16(std::vector<uint8_t>& o, size_t at, uint32_t v) {
  o[at] = uint8_t(v);
  o[at + 1] = uint8_t(v >> 8);
}
// Low half first, then the high half, which gives four little-endian bytes. Negative values pass
// through as their two's complement, -2 as 0xFFFFFFFE.
void Put32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
  Put16(o, at, v & 0xFFFF);
  Put16(o, at + 2, v >> 16);
}

// A BMP file image: headers, an optional colour table and the rows as given
// (bottom row first unless the height is negative), each padded to 4 bytes.
struct BmpBuilder {
  // These go into the header unchecked against the rows, so a test can describe a picture that
  // differs from the data that follows.
  int32_t width = 2, height = 2;
  uint16_t bpp = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  std::vector<uint32_t> table;       // blue, green, red as 0x00RRGGBB
  std::vector<uint32_t> masks;       // red, green, blue after a 40-byte header
  std::vector<std::vector<uint8_t>> rows;

  // Lays the file out as 14 bytes of file header, the info header, masks, colour table and rows.
  // The 3 x 2 picture has no masks or table: its pixels start at 14 + 40 = 54 and the file is 54 +
  // 2 * 12 = 78 bytes long. The tests spoil single fields later by these same offsets.
  std::vector<uint8_t> Build() const {
    const size_t tableAt = 14 + infoSize + masks.size() * 4;
    const size_t pixelsAt = tableAt + table.size() * 4;
    std::vector<uint8_t> o(pixelsAt, 0);
    o[0] = 'B';
    o[1] = 'M';
    // Offset 10 tells the reader where the pixels start, offset 14 how long the info header is.
    Put32(o, 10, uint32_t(pixelsAt));
    Put32(o, 14, infoSize);
    Put32(o, 18, uint32_t(width));
    Put32(o, 22, uint32_t(height));
    // The number of planes, which has to be 1.
    Put16(o, 26, 1);
    Put16(o, 28, bpp);
    Put32(o, 30, compression);
    // The number of colours in the table. For indexed depths 0 does not mean none but the full
    // table for that depth.
    Put32(o, 46, uint32_t(table.size()));
    for (size_t i = 0; i < masks.size(); ++i) Put32(o, 14 + infoSize + 4 * i, masks[i]);
    for (size_t i = 0; i < table.size(); ++i) Put32(o, tableAt + 4 * i, table[i]);
    for (const auto& r : rows) {
      std::vector<uint8_t> padded = r;
      // Rounds the length up to a multiple of 4: 9 bytes give (9 + 3) & ~3 = 12, while 8 stay 8.
      padded.resize((r.size() + 3) & ~size_t(3), 0);
      o.insert(o.end(), padded.begin(), padded.end());
    }
    // The file size goes in last because it is known only once the rows are appended.
    Put32(o, 2, uint32_t(o.size()));
    return o;
  }
};

BmpError Decode(const std::vector<uint8_t>& bytes, Surface& out) {
  return DecodeBmp(bytes.data(), bytes.size(), out);
}

// 3 x 2 at 24 bits: rows of 9 bytes padded to 12, stored bottom row first.
BmpBuilder ThreeByTwo() {
  BmpBuilder b;
  b.width = 3;
  // Each pixel is stored blue, green, red, so the bytes FF 00 00 that begin the top row are blue.
  b.rows = {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},   // bottom
            {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}};  // top
  return b;
}

TEST(BmpDecodeTest, TwentyFourBitsBottomUpWithRowPadding) {
  Surface s;
  ASSERT_EQ(Decode(ThreeByTwo().Build(), s), BmpError::None);
  ASSERT_EQ(s.width, 3);
  ASSERT_EQ(s.height, 2);
  // Row 0 of the surface is the top of the picture and therefore comes from the second row in the
  // file.
  EXPECT_EQ(s.At(0, 0), 0x0000FFu);  // blue
  EXPECT_EQ(s.At(1, 0), 0x00FF00u);  // green
  EXPECT_EQ(s.At(2, 0), 0xFF0000u);  // red
  // The bytes 01 02 03 read as blue, green, red give 0x030201.
  EXPECT_EQ(s.At(0, 1), 0x030201u);
  EXPECT_EQ(s.At(2, 1), 0x090807u);
}

TEST(BmpDecodeTest, NegativeHeightIsTopDown) {
  BmpBuilder b = ThreeByTwo();
  // The rows stay as they are; only the sign changes, so the first row in the file now becomes the
  // top one.
  b.height = -2;
  Surface s;
  ASSERT_EQ(Decode(b.Build(), s), BmpError::None);
  EXPECT_EQ(s.At(0, 0), 0x030201u);
  EXPECT_EQ(s.At(0, 1), 0x0000FFu);
}

TEST(BmpDecodeTest, IndexedDepthsUseTheColourTable) {
  struct Case {
    uint16_t bpp;
    // Nine pixels leave the last byte partly used at 4 bits and at 1 bit. The leftmost pixel sits
    // in the high bits: 0x21 is index 2, then 1, and the final 0x10 holds index 1 and an unused
    // half.
    std::vector<uint8_t> row;  // 9 pixels: indices 0, 1, 2, 1, 0, 1, 3, 0, 1
  };
  const Case cases[] = {
      {8, {0, 1, 2, 1, 0, 1, 3, 0, 1}},
      {4, {0x01, 0x21, 0x01, 0x30, 0x10}},
      // 1 bit: 0, 1, 0, 1, 0, 1, 0, 1 and then a 1 from the second byte.
      {1, {0b01010101, 0b10000000}},
  };
  for (const Case& c : cases) {
    BmpBuilder b;
    b.width = 9;
    b.height = 1;
    b.bpp = c.bpp;
    b.table = {0x000000, 0xFFFFFF, 0x102030, 0xA0B0C0};
    // One bit can index two colours only, so the header must not announce four.
    if (c.bpp == 1) b.table.resize(2);
    b.rows = {c.row};
    Surface s;
    ASSERT_EQ(Decode(b.Build(), s), BmpError::None) << c.bpp << " bits";
    const uint32_t full[] = {0, 0xFFFFFF, 0x102030, 0xFFFFFF, 0, 0xFFFFFF, 0xA0B0C0, 0, 0xFFFFFF};
    for (int x = 0; x < 9; ++x) {
      // At 1 bit the odd pixels are white, and so is pixel 8, the top bit of the second byte.
      const uint32_t expect = c.bpp == 1 ? (x % 2 || x == 8 ? 0xFFFFFFu : 0u) : full[x];
      EXPECT_EQ(s.At(x, 0), expect) << c.bpp << " bits, pixel " << x;
    }
  }
}

TEST(BmpDecodeTest, IndexPastAShortColourTableIsBlack) {
  BmpBuilder b;
  b.width = 2;
  b.height = 1;
  b.bpp = 8;
  b.table = {0x123456};
  // The table has one entry, so index 200 points past it. The picture is still accepted and just
  // that pixel turns black.
  b.rows = {{0, 200}};
  Surface s;
  ASSERT_EQ(Decode(b.Build(), s), BmpError::None);
  EXPECT_EQ(s.At(0, 0), 0x123456u);
  EXPECT_EQ(s.At(1, 0), 0u);
}

TEST(BmpDecodeTest, SixteenAndThirtyTwoBitsWithAndWithoutMasks) {
  Surface s;
  BmpBuilder b;
  b.width = 2;
  b.height = 1;
  b.bpp = 16;  // 5-5-5 by default
  // Read low byte first these are 0x7C00 and 0x001F: the five red bits and the five blue bits all
  // set. A full 31 has to be widened to 255, not merely shifted to 248.
  b.rows = {{0x00, 0x7C, 0x1F, 0x00}};
  ASSERT_EQ(Decode(b.Build(), s), BmpError::None);
  EXPECT_EQ(s.At(0, 0), 0xFF0000u);
  EXPECT_EQ(s.At(1, 0), 0x0000FFu);

  b.compression = 3;  // 5-6-5 masks
  // The three masks stand between header and pixels and move the pixels from 54 to 66. The values
  // are 0x07E0, all six green bits, and 0xF800, all five red bits.
  b.masks = {0xF800, 0x07E0, 0x001F};
  b.rows = {{0xE0, 0x07, 0x00, 0xF8}};
  ASSERT_EQ(Decode(b.Build(), s), BmpError::None);
  EXPECT_EQ(s.At(0, 0), 0x00FF00u);
  EXPECT_EQ(s.At(1, 0), 0xFF0000u);

  // A fresh builder, so that the masks and compression of the 16-bit case do not carry over.
  b = BmpBuilder{};
  b.width = 1;
  b.height = 1;
  b.bpp = 32;
  // Blue, green, red and a fourth byte; the 0x99 must not show up in the colour.
  b.rows = {{0x33, 0x22, 0x11, 0x99}};
  ASSERT_EQ(Decode(b.Build(), s), BmpError::None);
  EXPECT_EQ(s.At(0, 0), 0x112233u);
}

TEST(BmpDecodeTest, HostileHeadersAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*spoil)(std::vector<uint8_t>&);
    BmpError expect;
  };
  // The expected errors also fix the order of the checks: a width of 100000 is TooLarge although
  // its rows are missing too, so the limits come before the data length. In the last case 78 - 60
  // = 18 bytes remain where two rows need 24.
  const Case cases[] = {
      {"no signature", [](std::vector<uint8_t>& o) { o[0] = 'P'; }, BmpError::NotBmp},
      {"core header", [](std::vector<uint8_t>& o) { Put32(o, 14, 12); }, BmpError::Unsupported},
      {"odd header size", [](std::vector<uint8_t>& o) { Put32(o, 14, 41); }, BmpError::BadHeader},
      {"huge header size", [](std::vector<uint8_t>& o) { Put32(o, 14, 0xFFFFFFF0); },
       BmpError::BadHeader},
      {"zero width", [](std::vector<uint8_t>& o) { Put32(o, 18, 0); }, BmpError::BadHeader},
      {"negative width", [](std::vector<uint8_t>& o) { Put32(o, 18, 0xFFFFFFFF); },
       BmpError::BadHeader},
      {"zero height", [](std::vector<uint8_t>& o) { Put32(o, 22, 0); }, BmpError::BadHeader},
      {"lowest height", [](std::vector<uint8_t>& o) { Put32(o, 22, 0x80000000); },
       BmpError::BadHeader},
      {"two planes", [](std::vector<uint8_t>& o) { Put16(o, 26, 2); }, BmpError::BadHeader},
      {"7 bits", [](std::vector<uint8_t>& o) { Put16(o, 28, 7); }, BmpError::Unsupported},
      {"run-length", [](std::vector<uint8_t>& o) { Put32(o, 30, 1); }, BmpError::Unsupported},
      {"masks at 24 bits", [](std::vector<uint8_t>& o) { Put32(o, 30, 3); },
       BmpError::Unsupported},
      {"wide", [](std::vector<uint8_t>& o) { Put32(o, 18, 100000); }, BmpError::TooLarge},
      {"tall", [](std::vector<uint8_t>& o) { Put32(o, 22, uint32_t(-100000)); },
       BmpError::TooLarge},
      {"too many pixels", [](std::vector<uint8_t>& o) { Put32(o, 18, 16384), Put32(o, 22, 16384); },
       BmpError::TooLarge},
      // Within the limits, but the rows are not there: refused before any
      // memory is taken for them.
      {"large and short", [](std::vector<uint8_t>& o) { Put32(o, 18, 8000), Put32(o, 22, 8000); },
       BmpError::Truncated},
      {"offset into the header", [](std::vector<uint8_t>& o) { Put32(o, 10, 20); },
       BmpError::BadOffset},
      {"offset past the end", [](std::vector<uint8_t>& o) { Put32(o, 10, 0xFFFFFFFF); },
       BmpError::BadOffset},
      {"offset leaves too few rows", [](std::vector<uint8_t>& o) { Put32(o, 10, 60); },
       BmpError::Truncated},
  };
  const std::vector<uint8_t> good = ThreeByTwo().Build();
  for (const Case& c : cases) {
    // Each case spoils its own copy, so every error comes from one change alone.
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    // A recognisable 1 x 1 surface, to show that a refused file does not resize the target.
    Surface s(1, 1, 0x777777);
    EXPECT_EQ(Decode(bytes, s), c.expect) << c.what;
    EXPECT_EQ(s.width, 1) << c.what << ": the target is left alone";
  }
}

TEST(BmpDecodeTest, HostileColourTables) {
  BmpBuilder b;
  b.width = 1;
  b.height = 1;
  b.bpp = 8;
  b.table = {0x010203};
  b.rows = {{0}};
  Surface s;
  std::vector<uint8_t> bytes = b.Build();
  // The field at 46 is changed without touching the table itself, so the decoder has to judge the
  // announced count. At 8 bits the highest valid count is 256.
  Put32(bytes, 46, 257);  // more colours than 8 bits can index
  EXPECT_EQ(Decode(bytes, s), BmpError::BadHeader);
  Put32(bytes, 46, 0xFFFFFFFF);
  EXPECT_EQ(Decode(bytes, s), BmpError::BadHeader);
  // 256 entries need 1024 bytes, but the whole file is 62 bytes long. The count is valid, so this
  // is Truncated and not BadHeader.
  Put32(bytes, 46, 0);  // a full table of 256 that the file does not hold
  EXPECT_EQ(Decode(bytes, s), BmpError::Truncated);
}

TEST(BmpDecodeTest, EveryTruncationIsRefused) {
  // One picture without a colour table and one with it, so that the cuts also fall inside a table.
  for (const BmpBuilder& b : {ThreeByTwo(), [] {
         BmpBuilder i;
         i.width = 3;
         i.height = 1;
         i.bpp = 4;
         i.table = {1, 2, 3};
         i.rows = {{0x12, 0x00}};
         return i;
       }()}) {
    const std::vector<uint8_t> bytes = b.Build();
    Surface s;
    ASSERT_EQ(Decode(bytes, s), BmpError::None);
    // Runs up to one byte short of the full length. The last three bytes of the 24-bit file are
    // only padding, yet a file without them is refused as well.
    for (size_t n = 0; n < bytes.size(); ++n) {
      // A copy of exactly n bytes, so that the sanitizer sees any read past it.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      EXPECT_NE(DecodeBmp(cut.data(), cut.size(), s), BmpError::None) << n << " bytes";
    }
  }
  Surface s;
  // No data at all counts as too short, not as a missing signature.
  EXPECT_EQ(DecodeBmp(nullptr, 0, s), BmpError::Truncated);
}

TEST(BmpDecodeTest, ScrambledFilesNeverReadOutside) {
  const std::vector<uint8_t> good = ThreeByTwo().Build();
  uint32_t seed = 12345;
  // Each call advances the shared seed. The start value is fixed, so a failing round can be
  // repeated.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int changes = 1 + int(next() % 4);
    // Changes one to four bytes. The new value is taken from the top byte of a draw, the position
    // from another draw modulo the file size. The assignment evaluates its right side first, so
    // the value is drawn before the position.
    for (int c = 0; c < changes; ++c) bytes[next() % bytes.size()] = uint8_t(next() >> 24);
    Surface s;
    // Some changes hit only pixels and still decode. Then the surface must be consistent, with
    // exactly width * height pixels; for refused files it is enough that nothing reads outside the
    // bytes.
    if (DecodeBmp(bytes.data(), bytes.size(), s) == BmpError::None) {
      EXPECT_GT(s.width, 0);
      EXPECT_EQ(s.pixels.size(), size_t(s.width) * size_t(s.height));
    }
  }
}

class BitmapFolderTest : public zarn::testing::TempProgramFolder {
 protected:
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Names may contain folders, as in "pics/Zeta.bmp", and these have to exist before the file
    // can be written.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    // Built from the byte range, so zero bytes inside the picture do not end the string.
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(BitmapFolderTest, ReadsTheBmpFilesOfAFolderAndNamesTheRefusedOnes) {
  const std::vector<uint8_t> good = ThreeByTwo().Build();
  WriteBytes("pics/Zeta.bmp", good);
  WriteBytes("pics/alpha.BMP", good);
  // Holds a valid picture but the wrong extension: it is skipped and not reported as refused. The
  // same goes for the folder named like a picture further down.
  WriteBytes("pics/notes.txt", good);
  // 30 bytes end in the middle of the info header, which makes this the one refused file.
  WriteBytes("pics/broken.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 30));
  std::filesystem::create_directories(Path("pics/folder.bmp"));
  std::vector<std::string> refused;
  const auto pictures = platform::ReadBmpFolder(Path("pics"), &refused);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].name, "Zeta");  // byte order: capitals first
  EXPECT_EQ(pictures[1].name, "alpha");
  EXPECT_EQ(pictures[1].picture.width, 3);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "broken.bmp ends too early");
  EXPECT_TRUE(platform::ReadBmpFolder(Path("missing")).empty());
  Surface s;
  EXPECT_EQ(platform::ReadBmpFile(Path("missing.bmp"), s), BmpError::Unreadable);
}

TEST_F(BitmapFolderTest, StoreKeepsTwoNamespacesAndIgnoresCase) {
  BmpBuilder own = ThreeByTwo();
  BmpBuilder library = ThreeByTwo();
  // A width of 1 against 3 lets the lookups below tell which picture they got.
  library.width = 1;
  library.rows = {{1, 2, 3}, {4, 5, 6}};
  WriteBytes("Icons/OWN/ZtOwnPicture.bmp", own.Build());
  WriteBytes("Icons/Library/ZtLibraryPicture.bmp", library.Build());
  WriteBytes("Icons/Library/ZtBroken.bmp", {'B', 'M'});
  std::vector<std::string> refused;
  // Counts the pictures that were read; the broken one appears in the refused list instead.
  EXPECT_EQ(LoadBitmapStore(root_.string(), &refused), 2);
  EXPECT_EQ(refused.size(), 1u);

  struct Case {
    const char* name;
    int width;  // 0: not found
  };
  // A leading underscore selects the OWN folder and is not part of the file name. Without it only
  // the Library is searched, so each picture is missing under the other spelling. Case is ignored
  // in both.
  const Case cases[] = {
      {"_ZtOwnPicture", 3},     {"_ztownpicture", 3},      {"_ZTOWNPICTURE", 3},
      {"ZtOwnPicture", 0},      {"ZtLibraryPicture", 1},   {"ztlibrarypicture", 1},
      {"_ZtLibraryPicture", 0}, {"ZtBroken", 0},           {"", 0},
      {"_", 0},
  };
  for (const Case& c : cases) {
    BitmapHandle h = LoadNamedBitmap(c.name);
    const Surface* s = BitmapSurface(h);
    // The surface is reached through the handle, so its width is read before the handle is
    // deleted.
    EXPECT_EQ(s == nullptr ? 0 : s->width, c.width) << '"' << c.name << '"';
    DeleteBitmap(h);
  }
}

// The names of pictures that the program draws by name, with the size at
// which their callers draw them.
struct Asked {
  const char* name;
  int width, height;
};
// Several pictures appear in more than one spelling, such as GrafikZoomP and GRAFIKZOOMP, because
// the lookup must not depend on case. A leading underscore again marks the own pictures.
const Asked kAskedPictures[] = {
    // Dialog title icons and the own message boxes and menus.
    {"OK", 16, 16}, {"Abbruch", 16, 16}, {"SpeichUnter", 16, 16}, {"OEFFNEN", 16, 16},
    {"KHilfe", 16, 16}, {"Esc", 16, 16},
    // Buttons: built-in icons, the top bar and its key mark, the graphics panel.
    {"MarkAbLi", 16, 16}, {"MarkAb", 16, 16}, {"MarkAbRe", 16, 16}, {"MarkLinks", 16, 16},
    {"MarkRechts", 16, 16}, {"MarkSuch", 16, 16}, {"MarkHoch", 16, 16}, {"MarkHochR", 16, 16},
    {"MarkStPkt", 16, 16}, {"GrafikZoomP", 16, 16}, {"GrafikZoomM", 16, 16},
    {"GrafikNorm", 16, 16}, {"GrafikNeu", 16, 16}, {"FRSpur", 16, 16}, {"KHilfe1", 16, 16},
    {"Parameter", 16, 16}, {"GrafikHintG", 16, 16}, {"GRAFIKAUSW", 16, 16},
    {"HANDVERSCH", 16, 16}, {"GRAFIKALLES", 16, 16}, {"GRAFIKNEU", 16, 16},
    {"EXPORTFR", 16, 16}, {"Printer16", 16, 16}, {"SPEICHE", 16, 16}, {"ReDo", 16, 16},
    {"UnDo", 16, 16}, {"MarkF2", 5, 5}, {"GRAFIKZOOMP", 16, 16}, {"GRAFIKZOOMM", 16, 16},
    {"GRAFIKAlles", 16, 16}, {"GRAFIKNorm", 16, 16},
    // The contour check menu.
    {"BAHNCHEC", 16, 16}, {"MarkSchnittp", 16, 16}, {"MarkSpClr", 16, 16},
    // The language and menu-set menus.
    {"NatDeutsch", 16, 16}, {"NatEnglisch", 16, 16}, {"NatItalien", 16, 16},
    {"NatFrankr", 16, 16}, {"NatNetherland", 16, 16}, {"NatTurkey", 16, 16},
    {"_NatRussland", 16, 16}, {"_NatPoland", 16, 16}, {"_NATPORTUGAL", 16, 16},
    {"_NATSPANIEN", 16, 16}, {"NEUGRAF", 16, 16}, {"_NeuSchild", 16, 16},
    {"SchErzeug", 16, 16}, {"AUTOSATZ", 16, 16}, {"SCHRAUSS", 16, 16}, {"Stempel", 16, 16},
    {"Relief", 16, 16}, {"HILFE_W", 16, 16},
    // The view direction panel.
    {"DrehenLiOb", 16, 16}, {"DrehenOben", 16, 16}, {"DrehenReOb", 16, 16},
    {"DrehenLinks", 16, 16}, {"DrehenRechts", 16, 16}, {"DrehenLiUn", 16, 16},
    {"DrehenUnten", 16, 16}, {"DrehenReUn", 16, 16}, {"ProjGitter", 72, 48},
    {"ProjVektor", 72, 48}, {"ProjPunkt", 72, 48}, {"ProjFlaech", 72, 48},
    {"_DrehenWiXY", 32, 16}, {"_DrehenWiYZ", 32, 16},
    // Spinners, the colour-scheme menu, the layer panel, the tone curves.
    {"StepMinus", 16, 16}, {"StepPlus", 16, 16}, {"ReliefFarben", 50, 40},
    {"PaletteAusw", 16, 16}, {"Loeschen", 16, 16}, {"ExportFr", 16, 16},
    {"ExpGrafi", 16, 16}, {"Eingabe", 16, 16}, {"_GRAFINVERS", 16, 16},
};

class ShippedPicturesTest : public ::testing::Test {
 protected:
  // The pictures are loaded once for the whole suite. The tests only read the two static results,
  // so their order does not matter.
  static void SetUpTestSuite() {
    loaded = LoadBitmapStore(ZARN_SHIPPED, &refused);
  }
  // Splits the name as the program writes it into namespace and bare name: "_NatPoland" is looked
  // up as "NatPoland" among the own pictures.
  static const Surface* Find(const std::string& name) {
    const bool own = !name.empty() && name[0] == '_';
    return FindNamedBitmap(own, own ? name.substr(1) : name);
  }
  static int loaded;
  static std::vector<std::string> refused;
};
int ShippedPicturesTest::loaded = 0;
std::vector<std::string> ShippedPicturesTest::refused;

TEST_F(ShippedPicturesTest, EveryFileIsRead) {
  // The message is built only when the check fails, and then the list has a first entry to show.
  EXPECT_TRUE(refused.empty()) << refused.front();
  // Every picture of the command-name table at least: 416 names when case
  // is not told apart.
  EXPECT_GE(loaded, 416);
}

TEST_F(ShippedPicturesTest, EveryPictureAskedForByNameExistsInItsSize) {
  for (const Asked& a : kAskedPictures) {
    const Surface* s = Find(a.name);
    // Must be an ASSERT: the lines below read through the pointer.
    ASSERT_NE(s, nullptr) << a.name;
    EXPECT_EQ(s->width, a.width) << a.name;
    EXPECT_EQ(s->height, a.height) << a.name;
  }
}

TEST_F(ShippedPicturesTest, EveryCommandKeywordNamesASixteenPixelPicture) {
  // The caller provides room for kCommandNameEntries records, while the check covers the first
  // kCommandNameRows of them.
  std::vector<TCommandNameRec> table(kCommandNameEntries);
  BuildCommandNameTable(table.data());
  for (size_t i = 0; i < kCommandNameRows; ++i) {
    const std::string keyword = table[i].Keyword();
    const Surface* s = Find(keyword);
    ASSERT_NE(s, nullptr) << keyword;
    EXPECT_EQ(s->width, 16) << keyword;
    EXPECT_EQ(s->height, 16) << keyword;
  }
}

TEST_F(ShippedPicturesTest, ButtonPicturesKeepTheKeyGreyAroundThem) {
  // The buttons replace the light grey (192, 192, 192) of a picture by their
  // own face colour, so the drawn pictures stand on it.
  for (const char* name : {"OK", "Abbruch", "GrafikZoomP", "UnDo", "MarkLinks"}) {
    const Surface* s = Find(name);
    ASSERT_NE(s, nullptr) << name;
    // 192 is 0xC0 in each channel. The two upper corners of the 16 pixel wide picture stand for
    // the background; a slightly different grey there would not be replaced.
    EXPECT_EQ(s->At(0, 0), 0xC0C0C0u) << name;
    EXPECT_EQ(s->At(15, 0), 0xC0C0C0u) << name;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
