/*
 * Moves text and pictures between the program and the platform clipboard and checks both ends.
 * Text cases put a string on one side, read it from the other and compare bytes, so the code page
 * conversion and the length limit show up directly. Picture cases build a bitmap, hand it to the
 * clipboard, call ClipboardPictureToScan and compare the scan sizes and the scan file with a
 * raster computed separately here. The conversion setting, the scan sizes and the clipboard are
 * shared by the whole process, so the fixture sets them before each case and puts them back or
 * clears them afterwards.
 */
#include "foundation/clipboard_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/clipboard.h"
#include "raster/scan/scan_raster.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ClipboardTransferTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    ASSERT_TRUE(platform::ClearClipboard());
    savedConversion_ = CodePageConversion;
    CodePageConversion = 1;
    // A size of -1 cannot come from a picture, so a case can tell "left alone" from the 0 that an
    // empty picture sets.
    ScanWidth = -1;
    ScanHeight = -1;
  }
  void TearDown() override {
    platform::ClearClipboard();
    CodePageConversion = savedConversion_;
    ScanWidth = 0;
    ScanHeight = 0;
    TempProgramFolder::TearDown();
  }

 private:
  // If clearing the clipboard fails, SetUp returns before it saves the setting, yet TearDown still
  // runs. It then writes this initial 1 instead of an undefined value.
  uint8_t savedConversion_ = 1;
};

// ---- Text ----

TEST_F(ClipboardTransferTest, TextWithUmlautsCrossesToTheDesktopCodePageAndBack) {
  // "Größe äüÄÖÜ 10°" in the DOS code page.
  const std::string dos = "Gr\x94\xE1" "e \x84\x81\x8E\x99\x9A 10\xF8";
  CopyTextToClipboard(dos);

  std::string desktop;
  ASSERT_TRUE(platform::GetClipboardText(desktop));
  EXPECT_EQ(platform::Cp1252ToUtf8(desktop), "Größe äüÄÖÜ 10°");

  // The old content shows that the read replaces the string and does not append to it.
  std::string back = "stale";
  GetClipboardText(back);
  EXPECT_EQ(back, dos);
}

TEST_F(ClipboardTransferTest, TextFromAnotherProgramArrivesInTheDosCodePage) {
  // The text goes straight to the platform layer, past CopyTextToClipboard, so this checks the
  // inward conversion on its own: ß becomes E1, ± becomes F1 and ° becomes F8.
  ASSERT_TRUE(platform::SetClipboardText(platform::Utf8ToCp1252("Maß: 5 µm ± 2° (ok)")));
  std::string s;
  GetClipboardText(s);
  // µ has no place in the program's conversion and passes as it is.
  EXPECT_EQ(s, "Ma\xE1: 5 \xB5m \xF1 2\xF8 (ok)");
}

TEST_F(ClipboardTransferTest, TextIsAShortString) {
  const struct {
    std::string put;
    std::string expected;
  } cases[] = {
      {std::string(300, 'x'), std::string(255, 'x')},
      {std::string(255, 'y'), std::string(255, 'y')},
      {std::string("ab\0cd", 5), "ab"},  // the clipboard text ends at a NUL
      {"", ""},
  };
  // The cases with 300 and 255 characters sit on either side of the limit of a string with a
  // one-byte length: the first loses 45 characters, the second none.
  for (const auto& c : cases) {
    CopyTextToClipboard(c.put);
    std::string s = "stale";
    GetClipboardText(s);
    EXPECT_EQ(s, c.expected) << c.put.size();
  }
  // A long text put there by someone else is cut on the way in.
  ASSERT_TRUE(platform::SetClipboardText(std::string(400, '\xE4')));
  std::string s;
  GetClipboardText(s);
  // E4 is ä in the desktop code page and 84 is ä in the DOS one, so this single result proves both
  // the conversion and the cut from 400 to 255 characters.
  EXPECT_EQ(s, std::string(255, '\x84'));
}

TEST_F(ClipboardTransferTest, EmptyClipboardGivesNoTextAndNoPicture) {
  std::string s = "stale";
  GetClipboardText(s);
  EXPECT_EQ(s, "");
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_FALSE(ClipboardPictureToScan());
  EXPECT_FALSE(Exists(kScanFileName));
  // A transfer without a picture leaves the sizes at the fixture's -1, writes no scan file and
  // raises no error. The false return value is the one sign of it.
  EXPECT_EQ(ScanWidth, -1);
  EXPECT_EQ(ScanHeight, -1);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ClipboardTransferTest, TextAndPictureReplaceEachOther) {
  CopyTextToClipboard("abc");
  ASSERT_TRUE(platform::SetClipboardPicture(platform::Surface(3, 2, 0xFFFFFF)));
  EXPECT_TRUE(ClipboardHasBitmap());
  // The picture has pushed out "abc", so the read has to give an empty string and not the earlier
  // text.
  std::string s = "stale";
  GetClipboardText(s);
  EXPECT_EQ(s, "");

  CopyTextToClipboard("def");
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_FALSE(ClipboardPictureToScan());
  GetClipboardText(s);
  EXPECT_EQ(s, "def");
}

// ---- Picture to scan raster ----

using DarkFn = std::function<bool(int32_t x, int32_t y)>;

// A picture of the depth whose pixels are dark where `dark` says. Every
// byte of the row beyond the picture's own pixels (the rest of the last
// 1-bit byte, the row padding to 4 bytes and 4 bytes more) holds values
// that would count as dark if they were read.
platform::ClipboardBitmap MakeBitmap(int32_t width, int32_t height, uint16_t bpp,
                                     const DarkFn& dark) {
  platform::ClipboardBitmap b;
  b.width = width;
  b.height = height;
  b.bitsPerPixel = bpp;
  // Rows are rounded up to 32 bits and then get 4 spare bytes. Ten pixels of 24 bits are 240 bits,
  // so (240 + 31) / 32 = 8 words or 32 bytes, and 36 with the spare ones.
  b.rowBytes = ((width * bpp + 31) / 32) * 4 + 4;
  // Zero counts as dark at each depth handled below, so the fill turns all unused bits into traps
  // and the loop has to write the light pixels.
  b.bits.assign(size_t(b.rowBytes) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = b.bits.data() + size_t(y) * size_t(b.rowBytes);
    for (int32_t x = 0; x < width; ++x) {
      const bool d = dark(x, y);
      switch (bpp) {
        case 1:
          if (!d) row[x / 8] |= uint8_t(0x80 >> (x % 8));  // a set bit is white
          break;
        case 8:
          row[x] = d ? 0 : 200;
          break;
        case 16:
          // A light pixel has the value 256, with its low byte zero. A reader that looked at one
          // byte of the two would take it for dark.
          row[2 * x + 1] = d ? 0 : 1;
          break;
        case 24:
          // The one set byte is the last of the three, so light pixels are recognised only if all
          // three bytes are looked at.
          row[3 * x + 2] = d ? 0 : 1;
          break;
        case 32:
          // Dark: 0 or any negative value; light: 1 and up.
          row[4 * x] = d ? 0 : 1;
          // Odd columns get the top bit, which makes the pixel negative as a signed 32-bit number,
          // while even columns stay 0. Both forms of dark therefore occur in one picture.
          row[4 * x + 3] = d && (x % 2) ? 0x80 : 0;
          break;
        default:  // no meaning: all zero
          break;
      }
    }
  }
  return b;
}

// The scan file expected for a picture: rows of ceil(width / 8) bytes with
// the dark pixels set, then one row of zeros.
std::string ExpectedScan(int32_t width, int32_t height, const DarkFn& dark) {
  const size_t rowLength = size_t(width + 7) / 8;
  // The extra row is part of the size: 10 by 5 pixels give 2 bytes a row and (5 + 1) * 2 = 12
  // bytes.
  std::string file((size_t(height) + 1) * rowLength, '\0');
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // A set bit is dark here, the reverse of the 1-bit clipboard bitmap, where a set bit is
      // white. The leftmost pixel is the highest bit.
      if (dark(x, y)) file[size_t(y) * rowLength + size_t(x) / 8] |= char(0x80 >> (x % 8));
    }
  }
  return file;
}

TEST_F(ClipboardTransferTest, PictureBecomesTheScanRasterWithLightPadding) {
  // Row 0 is dark at x = 0, 3, 5 and 8, so a picture 10 wide starts with the scan bytes 94 80. The
  // factor on y shifts the pattern from row to row, which would reveal swapped or repeated rows.
  const DarkFn pattern = [](int32_t x, int32_t y) { return (x * 7 + y * 3) % 5 < 2; };
  const DarkFn allDark = [](int32_t, int32_t) { return true; };
  const uint16_t depths[] = {1, 8, 16, 24, 32};
  // Widths 10, 13, 33 and 1 leave a partly used last byte, and 8 fills its byte exactly. With 33,
  // a single pixel stands in the fifth byte.
  const int32_t widths[] = {10, 13, 33, 1, 8};
  for (uint16_t bpp : depths) {
    for (int32_t width : widths) {
      for (const DarkFn* dark : {&pattern, &allDark}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp) + " width " + std::to_string(width));
        ASSERT_TRUE(platform::SetClipboardBitmap(MakeBitmap(width, 5, bpp, *dark)));
        ASSERT_TRUE(ClipboardHasBitmap());
        EXPECT_TRUE(ClipboardPictureToScan());
        // The width is reported in whole bytes: 10 becomes 16, 33 becomes 40 and 8 stays 8.
        EXPECT_EQ(ScanWidth, (width + 7) / 8 * 8);
        EXPECT_EQ(ScanHeight, 5);
        EXPECT_EQ(ReadFile(kScanFileName), ExpectedScan(width, 5, *dark));
        EXPECT_EQ(PendingErrorCode, 0);
      }
    }
  }
}

TEST_F(ClipboardTransferTest, TenPixelPictureGivesTwoByteRowsAndAnExtraRow) {
  // 24 bits, one pure black pixel at (0, 0), the rest white.
  platform::ClipboardBitmap b;
  b.width = 10;
  b.height = 5;
  b.bitsPerPixel = 24;
  b.rowBytes = 32;
  b.bits.assign(32 * 5, 0xFF);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t i = 30; i < 32; ++i) b.bits[size_t(y) * 32 + size_t(i)] = 0;  // row padding
  b.bits[0] = b.bits[1] = b.bits[2] = 0;
  ASSERT_TRUE(platform::SetClipboardBitmap(b));
  EXPECT_TRUE(ClipboardPictureToScan());
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 5);
  const std::string file = ReadFile(kScanFileName);
  ASSERT_EQ(file.size(), 12u);  // 5 picture rows and one more, 2 bytes each
  EXPECT_EQ(uint8_t(file[0]), 128);
  EXPECT_EQ(file.substr(1), std::string(11, '\0'));
}

TEST_F(ClipboardTransferTest, ScreenPictureIsJudgedByItsColour) {
  platform::Surface s(10, 3, 0xFFFFFF);
  s.At(9, 0) = 0x000000;  // black: dark
  s.At(0, 1) = 0x000001;  // nearly black: light
  s.At(4, 2) = 0xFF000000;  // only the unused top byte: black
  ASSERT_TRUE(platform::SetClipboardPicture(s));
  EXPECT_TRUE(ClipboardPictureToScan());
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 3);
  // Pixel (9, 0) is bit 40 of the second byte and (4, 2) is bit 08 of the first byte of row 2. The
  // last pair is the extra row. The length is given because the literal contains NUL bytes.
  const std::string expected("\x00\x40" "\x00\x00" "\x08\x00" "\x00\x00", 8);
  EXPECT_EQ(ReadFile(kScanFileName), expected);
}

TEST_F(ClipboardTransferTest, OtherDepthsHaveNoDarkPixels) {
  const DarkFn allDark = [](int32_t, int32_t) { return true; };
  for (uint16_t bpp : {uint16_t(4), uint16_t(2), uint16_t(15), uint16_t(48)}) {
    ASSERT_TRUE(platform::SetClipboardBitmap(MakeBitmap(11, 4, bpp, allDark))) << bpp;
    EXPECT_TRUE(ClipboardPictureToScan());
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 4);
    // The bitmap is all zero, which would be fully dark at a handled depth, yet the scan is light:
    // (4 + 1) rows of 2 zero bytes.
    EXPECT_EQ(ReadFile(kScanFileName), std::string(10, '\0')) << bpp;
  }
}

TEST_F(ClipboardTransferTest, ScanFileIsReplacedAndAnEmptyPictureGivesAnEmptyScan) {
  WriteFile(kScanFileName, std::string(1000, '\x55'));
  ASSERT_TRUE(platform::SetClipboardPicture(platform::Surface(0, 0)));
  EXPECT_TRUE(ClipboardHasBitmap());
  EXPECT_TRUE(ClipboardPictureToScan());
  EXPECT_EQ(ScanWidth, 0);
  EXPECT_EQ(ScanHeight, 0);
  EXPECT_TRUE(Exists(kScanFileName));
  // With width 0 a row has no bytes, so even the extra row adds nothing, and the 1000 old bytes
  // must be gone.
  EXPECT_EQ(ReadFile(kScanFileName), "");
}

TEST_F(ClipboardTransferTest, ScanFileThatCannotBeCreatedIsAFileError) {
  // A directory under the scan file's name makes creating the file fail.
  std::filesystem::create_directory(Path(kScanFileName));
  ASSERT_TRUE(platform::SetClipboardPicture(platform::Surface(9, 2, 0)));
  // The result is still true because a picture was there. The failure is reported through
  // PendingErrorCode alone, and the sizes are set all the same.
  EXPECT_TRUE(ClipboardPictureToScan());
  EXPECT_EQ(PendingErrorCode, kErrRewrite);
  EXPECT_EQ(ScanWidth, 16);
  EXPECT_EQ(ScanHeight, 2);
  EXPECT_TRUE(std::filesystem::is_directory(Path(kScanFileName)));
}

TEST_F(ClipboardTransferTest, InconsistentPicturesAreRefused) {
  CopyTextToClipboard("keep");
  platform::ClipboardBitmap ok = MakeBitmap(10, 3, 24, [](int32_t, int32_t) { return false; });
  ASSERT_TRUE(platform::IsValidClipboardBitmap(ok));

  // Each copy breaks one condition of the valid bitmap, so a refusal can be traced to that
  // condition.
  std::vector<platform::ClipboardBitmap> bad(5, ok);
  bad[0].rowBytes = 29;  // 10 pixels of 3 bytes need 30
  bad[1].bits.pop_back();
  bad[2].width = -1;
  bad[3].height = -2;
  bad[4].bitsPerPixel = 0;
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(platform::SetClipboardBitmap(bad[i])) << i;
  }
  platform::Surface broken(4, 4);
  // A surface of 4 by 4 needs 16 pixels and keeps 3, so copying it by its stated size would read
  // past the end.
  broken.pixels.resize(3);
  EXPECT_FALSE(platform::SetClipboardPicture(broken));

  // A refused picture must not disturb the clipboard: the text put there at the start is still
  // readable.
  EXPECT_FALSE(ClipboardHasBitmap());
  std::string s;
  GetClipboardText(s);
  EXPECT_EQ(s, "keep");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
