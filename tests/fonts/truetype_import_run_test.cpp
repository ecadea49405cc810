// A user imports an installed TrueType face, run by the real program with a
// script: font editor, import menu, "Windows TTF", "dejavu" typed in the
// search field, OK; the status line walks through the four steps, the
// overview shows the letters, the completion message comes; then the new
// font is chosen for a text line in the sign editor. fontconfig sees one
// folder of known faces only.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/font_format.h"
#include "fonts/text_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Dark(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = s.At(x, y) & 0xFFFFFF;
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100;
}

int DarkIn(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) n += Dark(s, x, y);
  return n;
}

TEST(TrueTypeImportRun, ANewUserImportsAnInstalledFaceAndSetsTextInIt) {
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/";
  if (!fs::exists(std::string(dejavu) + "DejaVuSans-Bold.ttf")) GTEST_SKIP();
  const testing::ScriptedRun run("ttfimport");
  fs::create_directories(run.base / "faces");
  for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    fs::copy_file(std::string(dejavu) + f, run.base / "faces" / f);
  std::ofstream(run.base / "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (run.base / "faces").string()
      << "</dir><cachedir>" << (run.base / "cache").string() << "</cachedir></fontconfig>\n";

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Modules, "Font editor"; "Import font", "Windows TTF".
      Click("215 10", 5) + Click("255 215", 30) + Click("900 347", 30) + Click("920 374", 30) +
      "text \"dejavu\"\n" + Idle(20) + run.Shot("dialog.bmp") + "key Enter\n" +
      // The kerning looks for Esc after every pair: each look takes a round.
      Idle(40000) + run.Shot("catalogue.bmp") + "key Enter\n" + Idle(60) + run.Shot("done.bmp") +
      "key Enter\n" + Idle(30) +
      // "Leave editor"; Text, "Text"; the font button: the new font stands
      // before G1500010 in the list; "E" typed.
      Click("904 500", 30) + Click("139 10", 5) + Click("172 28", 30) + Click("900 126", 30) +
      "key Up\n" + Idle(5) + "key Enter\n" + Idle(30) + "text \"E\"\n" + Idle(20) +
      "key Esc\n" + Idle(10) + "key B\n" + Idle(30) + run.Shot("sign.bmp") + "close\n";
  EXPECT_EQ(run.Run(script, "1024x768", {"FONTCONFIG_FILE=" + (run.base / "fonts.conf").string()}),
            0);

  // The font of the first row: named after the face, kerned (its class
  // block behind the glyphs), and listed in the catalogue.
  const std::string font = ReadAll(run.home / "DejaVu Sans.ZZE");
  ASSERT_GE(font.size(), size_t(kFontHeaderSize));
  TFontFileHeaderRec h;
  std::memcpy(&h, font.data(), kFontHeaderSize);
  EXPECT_EQ(HeaderString(h.FontName, sizeof h.FontName), "DejaVu Sans");
  EXPECT_EQ(h.KerningFactor, 20);  // 0.2
  EXPECT_EQ(font.size(), size_t(kFontHeaderSize + CharOffset(h, 256) + kClassTableSize));
  EXPECT_NE(ReadAll(run.home / "ZARNZZE.PAR").find("DejaVu Sans"), std::string::npos);

  // The sign's one line: "E" in the new font.
  const std::string sign = ReadAll(run.home / "ZS01.TMP");
  ASSERT_GE(sign.size(), 379u + sizeof(TTextLineRec));
  TTextLineRec line;
  std::memcpy(&line, sign.data() + 379, sizeof line);
  EXPECT_EQ(TextLineText(line), "E");
  EXPECT_NE(TextLineFont(line).find("DejaVu"), std::string::npos) << TextLineFont(line);

  platform::Surface dialog, catalogue, done;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dialog.bmp").string(), dialog),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "catalogue.bmp").string(), catalogue),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "done.bmp").string(), done),
            platform::BmpError::None);
  // The dialog (centred, 464 wide) shows two rows with samples, the second
  // in bold (more ink).
  const int regular = DarkIn(dialog, 510, 233, 700, 253);
  const int bold = DarkIn(dialog, 510, 255, 700, 275);
  EXPECT_GT(regular, 100);
  EXPECT_GT(bold, regular);
  EXPECT_EQ(DarkIn(dialog, 510, 277, 700, 297), 0);  // no third row
  // The overview fills the drawing area with letters.
  EXPECT_GT(DarkIn(catalogue, 0, 180, 840, 700), 20000);
  // The completion box in the middle.
  EXPECT_GT(DarkIn(done, 440, 355, 620, 395), 200);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
