// The Type 1 import: target names, the charstring numbers and operators,
// seac, the metrics and the mapping, the writer's scale, widths and closing
// records, result codes, damaged fonts, and a cross-check of the outlines
// of a real font against FreeType. Fixture fonts are encrypted here from
// hand-written charstrings.
#include "fonts/type1_import.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/font_format.h"
#include "foundation/texts.h"
#include "support/build_paths.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

std::string Encrypt(const std::string& plain, uint16_t key) {
  std::string out;
  uint16_t r = key;
  for (char ch : std::string("\x11\x22\x33\x44", 4) + plain) {
    const uint8_t c = uint8_t(uint8_t(ch) ^ (r >> 8));
    out.push_back(char(c));
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(char(b));
  return s;
}

struct Type1Fixture {
  std::vector<std::string> subrs;
  std::vector<std::pair<std::string, std::string>> glyphs;  // name, charstring

  std::string Pfb() const {
    std::string priv = "dup /Private 8 dict dup begin\n/lenIV 4 def\n/Subrs " +
                       std::to_string(subrs.size()) + " array\n";
    for (size_t i = 0; i < subrs.size(); ++i) {
      const std::string e = Encrypt(subrs[i], 4330);
      priv += "dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD " + e + " NP\n";
    }
    priv += "ND\n2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
    for (const auto& [name, cs] : glyphs) {
      const std::string e = Encrypt(cs, 4330);
      priv += "/" + name + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
    }
    priv += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n";
    const std::string clear = "%!FontType1-1.0: Fixture\n/FontName /Fixture def\ncurrentfile eexec\r";
    const std::string binary = Encrypt(priv, 55665);
    auto segment = [](int kind, const std::string& data) {
      std::string s = Bytes({0x80, kind});
      const uint32_t n = uint32_t(data.size());
      for (int i = 0; i < 4; ++i) s.push_back(char((n >> (8 * i)) & 0xFF));
      return s + data;
    };
    return segment(1, clear) + segment(2, binary) + Bytes({0x80, 3});
  }
};

// hsbw 0 500; rmoveto 108 0; rlineto 300 0; rlineto -108 108;
// rrcurveto 10 0 0 10 -10 0; closepath; endchar. The numbers use every
// encoding: 139 -> 0, 248 136 -> 500, 247 0 -> 108, 255 0 0 1 44 -> 300,
// 251 0 -> -108, 149 -> 10, 129 -> -10.
const std::string kGlyphA = Bytes({139, 248, 136, 13, 247, 0, 139, 21, 255, 0, 0, 1, 44, 139, 5,
                                   251, 0, 247, 0, 5, 149, 139, 139, 149, 129, 139, 8, 9, 14});
// hsbw 20 300; rmoveto 0 800; rlineto 50 0; rlineto 0 50; closepath.
const std::string kGlyphAcute =
    Bytes({159, 247, 192, 13, 139, 249, 180, 21, 189, 139, 5, 139, 189, 5, 9, 14});

std::vector<int16_t> Words(const TType1Font& f, const std::string& name) {
  for (const TType1Slot& s : f.Slots)
    if (s.Name == name)
      return std::vector<int16_t>(f.Outlines.begin() + s.Start,
                                  f.Outlines.begin() + s.Start + s.Length);
  return {};
}

TEST(Type1Import, TargetNamesComeFromTheFileName) {
  const struct {
    const char *pfb, *main, *special;
  } cases[] = {{"/x/CAT.PFB", "F/CAT.ZZE", "F/CAT____S.ZZE"},
               {"NimbusSans-Regular.pfb", "F/NimbusSa.ZZE", "F/NimbusSS.ZZE"},
               {"ARIAL.PFB", "F/ARIAL.ZZE", "F/ARIAL__S.ZZE"}};
  for (const auto& c : cases) {
    std::string main, special;
    Type1TargetNames(c.pfb, "F/", main, special);
    EXPECT_EQ(main, c.main);
    EXPECT_EQ(special, c.special);
  }
}

TEST(Type1Import, CharstringNumbersAndPathOperatorsGiveTheOutlineWords) {
  Type1Fixture fx;
  fx.glyphs = {{"A", kGlyphA}};
  TType1Font f;
  ReadType1Metrics(f, nullptr, nullptr);
  ReadType1Outlines(f, fx.Pfb());
  EXPECT_EQ(f.Result, 0);
  const std::vector<int16_t> want = {11, 108, 0,   10,  408, 0,   10,  300, 108,
                                     16, 310, 108, 310, 118, 300, 118};
  EXPECT_EQ(Words(f, "A"), want);
}

TEST(Type1Import, SubroutinesAndSeacAreFollowed) {
  Type1Fixture fx;
  // Subroutine 4 draws the first line; 0 to 3 are never called.
  fx.subrs = {Bytes({11}), Bytes({11}), Bytes({11}), Bytes({11}),
              Bytes({255, 0, 0, 1, 44, 139, 5, 11})};
  const std::string viaSubr = Bytes({139, 248, 136, 13, 247, 0, 139, 21, 143, 10, 9, 14});
  // seac asb 20, adx 100, ady 0, base 65, accent 194.
  const std::string seac = Bytes({139, 248, 136, 13, 159, 239, 139, 204, 247, 86, 12, 6});
  fx.glyphs = {{"A", viaSubr}, {"acute", kGlyphAcute}, {"Aacute", seac}};
  const std::string afm =
      "StartCharMetrics 3\nC 65 ; WX 500 ; N A ; B 0 0 500 700 ;\n"
      "C 194 ; WX 300 ; N acute ; B 20 800 70 850 ;\nC -1 ; WX 500 ; N Aacute ; B 0 0 500 850 ;\n"
      "EndCharMetrics\n";
  TType1Font f;
  ReadType1Metrics(f, nullptr, &afm);
  ReadType1Outlines(f, fx.Pfb());
  ASSERT_EQ(f.Result, 0);
  EXPECT_EQ(f.Slots[65].Name, "A");
  EXPECT_EQ(f.Slots[194].Name, "acute");
  EXPECT_EQ(f.Slots[256].Name, "Aacute");
  EXPECT_EQ(Words(f, "A"), (std::vector<int16_t>{11, 108, 0, 10, 408, 0}));
  // The accent moves by adx + x - asb = 100 + 0 - 20 = 80.
  EXPECT_EQ(Words(f, "Aacute"),
            (std::vector<int16_t>{11, 108, 0, 10, 408, 0, 11, 100, 800, 10, 150, 800, 10, 150,
                                  850}));
}

TEST(Type1Import, MappingPlacesNamesAndTheWriterScalesToCapHeight) {
  Type1Fixture fx;
  fx.glyphs = {{"adieresis", kGlyphA}, {"W", kGlyphA}, {"odd", kGlyphA}};
  const std::string mapping = "C 132 ; N adieresis ;\r\nC 87 ; N W ;\r\n";
  const std::string afm =
      "FullName Fixture Sans\r\nCapHeight 700\r\nStartCharMetrics 3\r\n"
      "C 228 ; WX 500 ; N adieresis ; B 8 0 508 700 ;\r\n"
      "C 87 ; WX 1200 ; N W ; B 0 0 1200 700 ;\r\nC 100 ; WX 500 ; N odd ; B 0 0 500 700 ;\r\n"
      "EndCharMetrics\r\n";
  TType1Font f;
  f.Mapping = true;
  ReadType1Metrics(f, &mapping, &afm);
  ReadType1Outlines(f, fx.Pfb());
  ASSERT_EQ(f.Result, 0);
  EXPECT_EQ(f.FullName, "Fixture Sans");
  EXPECT_EQ(f.Slots[132].Name, "adieresis");
  EXPECT_EQ(f.Slots[132].Box[0], 8);
  EXPECT_EQ(f.Slots[256].Name, "odd");  // not in the mapping: special characters
  const std::string main = Type1FontFileBytes(f, f.FullName, 0);
  TFontFileHeaderRec h;
  std::memcpy(&h, main.data(), sizeof h);
  EXPECT_EQ(HeaderString(h.FontName, sizeof h.FontName), "Fixture Sans");
  // 500 x 1000 / 700 = 714.3; a box 1200 wide has no width.
  EXPECT_EQ(CharWidthStored(h, 132), 714);
  EXPECT_EQ(CharWidthStored(h, 87), 0);
  // Glyph 132: X = (x - 8) x 1000 / 700, Y = y x 1000 / 700, in
  // hundredths: (108, 0) -> (143, 0), (408, 0) -> (571, 0), (300, 108) ->
  // (417, 154); the curve 14/15/16 (302, 108) (302, 118) (292, 118) ->
  // (431, 154) (431, 169) (417, 169); then the closing line to the start.
  const std::string want = Bytes({11, 143, 0, 0, 0, 10, 59, 2, 0, 0, 10, 161, 1, 154, 0,
                                  14, 175, 1, 154, 0, 15, 175, 1, 169, 0, 16, 161, 1, 169, 0,
                                  10, 143, 0, 0, 0});
  const int32_t a = CharOffset(h, 132), b = CharOffset(h, 133);
  EXPECT_EQ(main.substr(size_t(kFontHeaderSize + a), size_t(b - a)), want);
  const std::string special = Type1FontFileBytes(f, "SonderZ. Fixture Sans", 224);
  std::memcpy(&h, special.data(), sizeof h);
  EXPECT_GT(CharOffset(h, 33) - CharOffset(h, 32), 0);  // slot 256 is character 32
}

TEST(Type1Import, ContourBackAtItsStartGetsNoClosingRecord) {
  Type1Fixture fx;
  // rmoveto 0 0, rlineto 100 0, rlineto -100 0 (back at the start).
  fx.glyphs = {{"A", Bytes({139, 248, 136, 13, 139, 139, 21, 239, 139, 5, 39, 139, 5, 14})}};
  TType1Font f;
  ReadType1Metrics(f, nullptr, nullptr);
  ReadType1Outlines(f, fx.Pfb());
  // The only glyph took the first spare slot; the writer reads it as "A".
  for (int s = 0; s < kType1Slots; ++s)
    if (f.Slots[size_t(s)].Name == "A") f.Slots[65] = f.Slots[size_t(s)];
  const std::string bytes = Type1FontFileBytes(f, "", 0);
  TFontFileHeaderRec h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(CharOffset(h, 66) - CharOffset(h, 65), 15);  // three records, no fourth
}

class Type1ConvertTest : public testing::TempProgramFolder {};

TEST_F(Type1ConvertTest, ResultCodesAndNoTargetsOnFailure) {
  Type1Fixture fx;
  fx.glyphs = {{"A", kGlyphA}};
  WriteFile("CAT.PFB", fx.Pfb());
  // No mapping file: result 1, the conversion itself goes on.
  EXPECT_EQ(ConvertType1Font("CAT", "CAT.ZZE", "CAT____S.ZZE", "ZUORD.ASC"), kType1NoMapping);
  // A missing font file: -1 and neither target.
  fs::remove("CAT.ZZE");
  fs::remove("CAT____S.ZZE");
  EXPECT_EQ(ConvertType1Font("DOG", "DOG.ZZE", "DOG____S.ZZE", ""), kType1NoFontFile);
  EXPECT_FALSE(fs::exists("DOG.ZZE"));
  EXPECT_FALSE(fs::exists("DOG____S.ZZE"));
  // Damaged files: clear codes, nothing written.
  const struct {
    std::string pfb;
    int16_t result;
  } cases[] = {
      {"%!FontType1 no encrypted part at all", kType1NoEexec},
      {"%!FontType1\ncurrentfile eexec\r" + Encrypt("/Private nothing more", 55665),
       kType1BadPrivate},
      {"%!FontType1\ncurrentfile eexec\r" + Encrypt("/Private /Subrs many", 55665),
       kType1BadPrivate},
      {"%!FontType1\ncurrentfile eexec\r" + Encrypt("/Private /Subrs 5000 array", 55665),
       kType1BadPrivate},
      {"%!FontType1\ncurrentfile eexec\r" +
           Encrypt("/Private /Subrs 1 array\ndup 0 99999 RD xx", 55665),
       kType1BadPrivate},
  };
  for (const auto& c : cases) {
    WriteFile("BAD.PFB", c.pfb);
    EXPECT_EQ(ConvertType1Font("BAD", "BAD.ZZE", "BAD____S.ZZE", ""), c.result) << c.pfb;
    EXPECT_FALSE(fs::exists("BAD.ZZE"));
  }
  // Metrics without StartCharMetrics: -25.
  WriteFile("CAT.afm", "FullName Cat\r\n");
  EXPECT_EQ(ConvertType1Font("CAT", "CAT.ZZE", "CAT____S.ZZE", ""), kType1NoCharMetrics);
  EXPECT_FALSE(fs::exists("CAT.ZZE"));
}

TEST(Type1Import, HostileGlyphsAreRefusedNotRead) {
  Type1Fixture fx;
  // Subroutine 4 calls itself: the copies soon no longer fit in front.
  fx.subrs = {"", "", "", "", Bytes({143, 10, 11})};
  std::string longCharstring = Bytes({139, 248, 136, 13, 139, 139, 21});
  // Each rlineto 1 0 writes three words: 6000 of them pass 16384 words.
  for (int i = 0; i < 6000; ++i) longCharstring += Bytes({140, 139, 5});
  fx.glyphs = {{"loop", Bytes({139, 248, 136, 13, 143, 10, 14})},
               {"long", longCharstring},
               {"huge", std::string(40000, char(139))},
               {"A", kGlyphA}};
  for (int i = 0; i < 300; ++i) fx.glyphs.push_back({"n" + std::to_string(i), kGlyphA});
  TType1Font f;
  ReadType1Metrics(f, nullptr, nullptr);
  ReadType1Outlines(f, fx.Pfb());
  EXPECT_EQ(f.Result, 0);
  EXPECT_TRUE(Words(f, "loop").empty());
  EXPECT_TRUE(Words(f, "long").empty());
  EXPECT_TRUE(Words(f, "huge").empty());
  EXPECT_EQ(Words(f, "A").size(), 16u);
  // 256 spare slots: 4 + 252 names fit, the other 48 find no room.
  EXPECT_EQ(f.Refused, (std::vector<std::string>{"loop", "long", "huge"}));
  EXPECT_EQ(f.NoRoom.size(), 48u);
  // Every cut of the file reads without harm.
  const std::string pfb = fx.Pfb();
  for (size_t n = 0; n < pfb.size(); n += 1999) {
    TType1Font g;
    ReadType1Metrics(g, nullptr, nullptr);
    ReadType1Outlines(g, pfb.substr(0, n));
  }
}

TEST_F(Type1ConvertTest, NimbusSansCountsEachGlyphLeftOutOnceAndByItsReason) {
  const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
  const std::string afm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
  if (!fs::exists(pfb) || !fs::exists(afm)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  fs::copy_file(pfb, "NimbusSans-Regular.pfb");
  fs::copy_file(afm, "NimbusSans-Regular.afm");
  fs::copy_file(fs::path(ZARN_SHIPPED) / kType1MappingFile, kType1MappingFile);
  testing::OpenShippedTexts();
  TType1Font f;
  EXPECT_EQ(ConvertType1Font("NimbusSans-Regular", "NimbusSa.ZZE", "NimbusSS.ZZE",
                             kType1MappingFile, &f),
            kType1Done);
  // 855 glyphs, each in the metrics and among the charstrings; 195 of their
  // names are in the mapping. The other 660 take the 256 spare slots in
  // metrics order; 404 are left, of which "upsilondieresistonos" keeps the
  // 15 characters of "upsilondieresis": 403 names without a slot. None is
  // damaged.
  EXPECT_EQ(f.NoRoom.size(), 403u);
  EXPECT_TRUE(f.Refused.empty());
  EXPECT_EQ(Type1LeftOutReport(f), "403 " + GetText(5619, -39));
  f.Refused = {"broken"};
  EXPECT_EQ(Type1LeftOutReport(f), "403 " + GetText(5619, -39) + "\r\n1 " + GetText(5600, -39));
  CloseTextFile();
}

// The end points of every piece of a glyph in font units, as FreeType and
// as our reader give them.
struct PointSink {
  std::vector<std::pair<int, int>> points;
};

TEST(Type1Import, RealFontOutlinesMatchFreeType) {
  const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
  if (!fs::exists(pfb)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  std::ifstream in(pfb, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TType1Font f;
  ReadType1Metrics(f, nullptr, nullptr);
  ReadType1Outlines(f, bytes);
  ASSERT_EQ(f.Result, 0);
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, pfb.c_str(), 0, &face), 0);
  int compared = 0;
  for (const char* name : {"A", "B", "E", "H", "O", "S", "a", "e", "g", "s", "zero", "eight"}) {
    const FT_UInt index = FT_Get_Name_Index(face, name);
    ASSERT_NE(index, 0u) << name;
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    PointSink sink;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
      static_cast<PointSink*>(u)->points.emplace_back(int(to->x), int(to->y));
      return 0;
    };
    funcs.line_to = funcs.move_to;
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* u) {
      static_cast<PointSink*>(u)->points.emplace_back(int(to->x), int(to->y));
      return 0;
    };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    std::vector<std::pair<int, int>> ours;
    const std::vector<int16_t> w = Words(f, name);
    for (size_t p = 0; p < w.size();) {
      const size_t n = w[p] == kType1Curve ? 7 : 3;
      ours.emplace_back(w[p + n - 2], w[p + n - 1]);
      p += n;
    }
    // FreeType closes a contour back to its start without a piece when it
    // ends there; our words keep only the pieces the charstring drew.
    std::vector<std::pair<int, int>> theirs;
    for (const auto& pt : sink.points) theirs.push_back(pt);
    auto strip = [](std::vector<std::pair<int, int>> v) {
      std::vector<std::pair<int, int>> out;
      for (const auto& p : v)
        if (out.empty() || out.back() != p) out.push_back(p);
      return out;
    };
    EXPECT_EQ(strip(ours).size() > 3, true) << name;
    // Every end point of ours is one of FreeType's and the reverse.
    for (const auto& p : strip(ours))
      EXPECT_NE(std::find(theirs.begin(), theirs.end(), p), theirs.end()) << name;
    for (const auto& p : strip(theirs))
      EXPECT_NE(std::find(ours.begin(), ours.end(), p), ours.end()) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 12);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
