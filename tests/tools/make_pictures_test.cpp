// The tool that packs drawings into the picture archives, and the shipped
// archive of the milling dialogs' pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/run_program.h"
#include "support/temp_program_folder.h"
#include "ui/picture_decoding.h"
#include "ui/picture_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class MakePicturesTest : public zarn::testing::TempProgramFolder {
 protected:
  // Packs one source into out.DAT; the tool's exit code.
  int Pack(const std::string& source) {
    WriteFile("drawings.pictures", source);
    return zarn::testing::RunProgram({ZARN_MAKE_PICTURES, Path("out.DAT"), Path("drawings.pictures")});
  }
  // The member as a picture: its size and the palette entry of pixel (x, y).
  static void Member(const std::string& archive, const std::string& name, int32_t& width,
                     int32_t& height, platform::PaletteEntry* pixel = nullptr, int x = 0, int y = 0) {
    width = height = 0;
    ASSERT_EQ(ExtractArchiveMember(archive, name, "member.gif"), 1) << name;
    TPicturePalette palette{};
    TRasterRows rows;
    LoadGifIndexedRaster("member.gif", width, height, palette, rows);
    if (pixel != nullptr && y < int(rows.size()) && x < int(rows[size_t(y)].size()))
      *pixel = palette[size_t(rows[size_t(y)][size_t(x)])];
  }
};

TEST_F(MakePicturesTest, MembersAreFoundByTheirNameInAnyCaseWithUmlauts) {
  ASSERT_EQ(Pack("icon CAM_Überlapp.GIF 20 10\nback #FF0000\ncolour #0000FF\npixel 3 4\n"
                 "icon small.gif 3 4\nback white\n"),
             0);
  const std::string archive = ReadFile("out.DAT");
  ASSERT_GE(archive.size(), 11u + 3 * 44u);
  uint32_t entries = 0;
  std::memcpy(&entries, archive.data() + 7, 4);
  EXPECT_EQ(entries, 3u);  // two members and the closing entry
  // Stored as the program asks: code page 850, a to z in upper case.
  EXPECT_EQ(archive.substr(11, 17), std::string("\x10" "CAM_\x9A" "BERLAPP.GIF"));

  int32_t w = 0, h = 0;
  platform::PaletteEntry p;
  Member(Path("out.DAT"), "cam_\x9A" "berlapp.gif", w, h, &p, 0, 0);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(p.red, 255);
  EXPECT_EQ(p.green, 0);
  EXPECT_EQ(p.blue, 0);
  Member(Path("out.DAT"), "CAM_\x9A" "berlapp.GIF", w, h, &p, 3, 4);
  EXPECT_EQ(p.blue, 255);
  EXPECT_EQ(p.red, 0);
  Member(Path("out.DAT"), "SMALL.GIF", w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(ExtractArchiveMember(Path("out.DAT"), "missing.gif", "member.gif"), 0);
}

TEST_F(MakePicturesTest, WithoutDrawingsTheArchiveHoldsNoMember) {
  ASSERT_EQ(zarn::testing::RunProgram({ZARN_MAKE_PICTURES, Path("out.DAT")}), 0);
  const std::string archive = ReadFile("out.DAT");
  ASSERT_EQ(archive.size(), 11u + 44u);
  EXPECT_EQ(archive[7], 1);
  EXPECT_EQ(ExtractArchiveMember(Path("out.DAT"), "A.GIF", "member.gif"), 0);
}

TEST_F(MakePicturesTest, FaultsWriteNoArchive) {
  const char* cases[] = {
      "icon Preis\xE2\x82\xAC.GIF 4 4\n",                         // the euro sign is not in code page 850
      "icon ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.GIF 4 4\n",     // 40 characters
      "icon a.gif 4 4\nicon A.GIF 4 4\n",                        // the same member twice
      "icon a.gif 4 4\nsmudge 1 2\n",                            // a bad drawing
  };
  for (const char* c : cases) {
    EXPECT_EQ(Pack(c), 1) << c;
    EXPECT_FALSE(Exists("out.DAT")) << c;
  }
}

// Every explanatory picture of the hatching, contour-milling, layer-parameter,
// engraving and laser dialogs is shipped, at the size the dialog gives it.
TEST_F(MakePicturesTest, TheShippedArchiveHoldsTheMillingDialogPicturesAtTheirSizes) {
  struct Case {
    const char* name;
    int32_t width, height;
  } cases[] = {
      {"CAM_Werkzeug.GIF", 200, 120},           {"CAM_LayerauswKl.GIF", 203, 120},
      {"CAM_AbrVerb_162x144.GIF", 162, 144},    {"CAM_au\xE1" "en-innen_200x94.GIF", 200, 94},
      {"CAM_Linienab_185x144.GIF", 185, 144},   {"CAM_Sicherheit_200x134.GIF", 200, 134},
      {"CAM_SchraffWink.GIF", 200, 142},        {"CAM_Blockw_200x103.GIF", 200, 103},
      {"CAM_Bidirekt_200x98.GIF", 200, 98},     {"CAM_OrgLoesch.GIF", 158, 142},
      {"CAM_SpeichMitWZ.GIF", 200, 107},        {"CAM_KontOffs.GIF", 159, 142},
      {"CAM_KorrVerfahren.GIF", 200, 62},       {"CAM_erh-vert_200x92.GIF", 200, 92},
      {"CAM_MitlGegenl_200x93.GIF", 200, 93},   {"CAM_AbrundWink.GIF", 200, 141},
      {"CAM_Abraeumverf1.GIF", 200, 142},       {"CAM_\x9A" "berlapp.GIF", 200, 141},
      {"CAM_TrotecParam_180x100.GIF", 180, 100}, {"CAM_Richtungen_200x114.GIF", 200, 114},
  };
  const std::string archive = std::string(ZARN_SHIPPED) + "/VNSBild.DAT";
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    Member(archive, c.name, w, h);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
