#include "relief/exchange/background_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/exchange/picture_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/message_boxes.h"
#include "ui/field_dialogs.h"
#include "ui/picture_builders.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class BackgroundPicture : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    keptPalette = LastPaletteIndex;
    LastPaletteIndex = 245;
    keptFlags = BackgroundFlags;
    keptLevel = PictureBrightness;
    BackgroundFlags = 0;
    PictureBrightness = 10;
  }
  void TearDown() override {
    LastPaletteIndex = keptPalette;
    BackgroundFlags = keptFlags;
    PictureBrightness = keptLevel;
    ReliefFixture::TearDown();
  }

  // A 3 x 2 picture of 8-bit greys 10 x + 100 y, palette entry i the grey i.
  void WritePicture(const std::string& name) const {
    testing::BmpSpec layout;
    layout.width = 3;
    layout.height = 2;
    layout.bits = 8;
    for (uint32_t i = 0; i < 256; ++i) layout.palette.push_back(i << 16 | i << 8 | i);
    WriteFile(name, testing::MakeBmp(layout, [](int x, int y) { return uint32_t(10 * x + 100 * y); }));
  }
  // The settings dialog answered with the level and the inversion, or cancelled.
  void AnswerSettings(float level, float inverted, uint8_t exitCode) {
    ReliefFileRoutines().RunFieldDialogPlain = [=, this](const std::string&, TFieldDescArray& f,
                                                         uint16_t count) {
      shownCount = count;
      shownLevel = f[0].Value;
      shownInverted = f[1].Value;
      f[0].Value = level;
      f[1].Value = inverted;
      f[kFieldRecordCount - 1].Decimals = exitCode;
    };
  }

  uint16_t keptPalette = 0;
  uint8_t keptFlags = 0;
  int16_t keptLevel = 0;
  uint16_t shownCount = 0;
  float shownLevel = -1, shownInverted = -1;
};

TEST_F(BackgroundPicture, FileKindsGoByTheExtensionInAnyCase) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"a.bmp", kBackgroundBmp},   {"A.PCX", kBackgroundPcx},   {"r.zrl", kBackgroundZrl},
      {"r.ZRP", kBackgroundZrp},   {"p.Gif", kBackgroundGif},   {"p.JPG", kBackgroundJpeg},
      {"p.jPeG", kBackgroundJpeg}, {"p.tif", kBackgroundUnknown}, {"p.TIFF", kBackgroundUnknown},
      {"plain", kBackgroundUnknown}, {"p.png", kBackgroundUnknown}, {"p.Jpg", kBackgroundJpeg}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(BackgroundFileKind(name), kind) << name;
}

TEST_F(BackgroundPicture, PictureBecomesTheBackgroundAndTheUsersReliefStays) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  WritePicture("pic.bmp");
  chosenFile = Path("pic.bmp");
  EXPECT_TRUE(LoadBackgroundPicture());
  EXPECT_EQ(dialogKinds, std::vector<int>{16});
  const TReliefHeader h = HeaderOf("Hintergr.TMH");
  EXPECT_EQ(h.Rows, 2);
  EXPECT_EQ(h.Columns, 3);
  EXPECT_EQ(RowsOf("Hintergr.TMH", 3), (std::vector<std::vector<int16_t>>{{0, 10, 20}, {100, 110, 120}}));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_FALSE(Exists("RELAR1.BAK"));
  // The picture folder is kept for the next dialog (section 10).
  EXPECT_EQ(ReadFolderSection(10), Path(""));
}

TEST_F(BackgroundPicture, ReliefFilesAreTakenWholeAndDamagedOnesRefused) {
  WritePlate("plate.zrl");
  const std::string plate = ReadFile("plate.zrl");
  chosenFile = Path("plate.zrl");
  EXPECT_TRUE(LoadBackgroundPicture());
  EXPECT_EQ(ReadFile("Hintergr.TMH"), plate);
  EXPECT_FALSE(Exists("RELAR0.TMR"));

  // A relief file whose cells end early: message 28, the background as it was.
  WriteFile("short.zrl", plate.substr(0, plate.size() - 2));
  WriteRelief("RELAR0.TMR", Header16(1, 2, 0, 5, 0.1f), {{0, 5}});
  const std::string user = ReadFile("RELAR0.TMR");
  chosenFile = Path("short.zrl");
  bool loaded = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { loaded = LoadBackgroundPicture(); }), 1u);
  EXPECT_FALSE(loaded);
  EXPECT_NE(LastMessageBox().text.find("cannot be read"), std::string::npos);
  EXPECT_EQ(ReadFile("Hintergr.TMH"), plate);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), user);
}

// The user's relief waits in RELAR1.BAK while a picture is made into the
// background in its place; the one-step undo copy is the user's and stays,
// with a relief or without one, for a picture and for a relief file.
TEST_F(BackgroundPicture, LoadingLeavesTheUndoCopyAsItWas) {
  WritePicture("pic.bmp");
  WritePlate("plate.zrl");
  WriteRelief("RELAR0.BAK", Header16(1, 2, 0, 5, 0.1f), {{0, 5}});
  const std::string undo = ReadFile("RELAR0.BAK");
  for (const bool withRelief : {true, false}) {
    for (const char* picture : {"pic.bmp", "plate.zrl"}) {
      SCOPED_TRACE(std::string(picture) + (withRelief ? " over a relief" : " without one"));
      if (withRelief) WritePlate("RELAR0.TMR");
      const std::string relief = withRelief ? ReadFile("RELAR0.TMR") : "(none)";
      chosenFile = Path(picture);
      EXPECT_TRUE(LoadBackgroundPicture());
      EXPECT_TRUE(Exists("Hintergr.TMH"));
      EXPECT_EQ(ReadFile("RELAR0.BAK"), undo);
      EXPECT_EQ(Exists("RELAR0.TMR") ? ReadFile("RELAR0.TMR") : "(none)", relief);
      std::filesystem::remove(Path("RELAR0.TMR"));
    }
  }
}

// A picture made into the relief where there was none: the backup of an
// earlier relief goes, and Undo finds nothing older.
TEST_F(BackgroundPicture, APictureReliefFromNoneLeavesNoOlderRelief) {
  WritePicture("pic.bmp");
  WriteRelief("RELAR0.BAK", Header16(1, 2, 0, 5, 0.1f), {{0, 5}});
  EXPECT_TRUE(PictureToRelief(Path("pic.bmp")));
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 3);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_EQ(testing::CountMessageBoxes(UndoReliefCommand), 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
}

TEST_F(BackgroundPicture, OtherKindsAndNoChoiceChangeNothing) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  WriteFile("scan.tif", std::string("II*\0", 4) + std::string(60, '\0'));
  for (const std::string& chosen : {Path("scan.tif"), std::string()}) {
    chosenFile = chosen;
    EXPECT_FALSE(LoadBackgroundPicture()) << chosen;
    EXPECT_FALSE(Exists("Hintergr.TMH"));
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  }
}

TEST_F(BackgroundPicture, MenuShowsOneUnderLayerAtATime) {
  // Nothing to show: the first item loads a picture and shows it.
  WritePicture("pic.bmp");
  chosenFile = Path("pic.bmp");
  BackgroundFlags = 0x40;  // the frame file stays whatever happens here
  bool changed = false;
  BackgroundMenuChoice(1, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(BackgroundFlags, 0x48);

  struct Step {
    int16_t choice;
    uint8_t flags;  // afterwards
    bool changed;
  };
  // Relief and scan present from here on.
  WritePlate("RELAR0.TMR");
  WriteFile("Scan0.TMP", "12345");
  const Step steps[] = {
      {2, 0x42, true},  // the relief on, the picture off
      {3, 0x44, true},  // the scan on, the relief off
      {1, 0x48, true},  // the picture on, the scan off
      {1, 0x40, true},  // the picture off again: none
      {9, 0x40, false},
      {0, 0x40, false},  // cancelled
  };
  for (const Step& s : steps) {
    changed = false;
    BackgroundMenuChoice(s.choice, changed);
    EXPECT_EQ(BackgroundFlags, s.flags) << s.choice;
    EXPECT_EQ(changed, s.changed) << s.choice;
  }

  // A relief but no background picture: the first item does nothing.
  std::remove(Path("Hintergr.TMH").c_str());
  chosenFile = Path("pic.bmp");
  dialogKinds.clear();
  changed = false;
  BackgroundMenuChoice(1, changed);
  EXPECT_FALSE(changed);
  EXPECT_TRUE(dialogKinds.empty());
  EXPECT_FALSE(Exists("Hintergr.TMH"));

  // Without the relief colours in the palette neither picture can be shown.
  LastPaletteIndex = 30;
  EXPECT_FALSE(ReliefUnderlayAvailable());
  WritePlate("Hintergr.TMH");
  EXPECT_FALSE(BackgroundPictureAvailable());
  EXPECT_TRUE(ScanUnderlayAvailable());
  WriteFile("Scan0.TMP", "1234");
  EXPECT_FALSE(ScanUnderlayAvailable());
}

TEST_F(BackgroundPicture, SettingsKeepTheLevelNegativeWhenInverted) {
  PictureBrightness = -7;
  AnswerSettings(4, 1, 8);
  bool changed = false;
  BackgroundMenuChoice(5, changed);
  EXPECT_EQ(shownCount, 2);
  EXPECT_EQ(shownLevel, 7.0f);
  EXPECT_EQ(shownInverted, 1.0f);
  EXPECT_TRUE(changed);
  EXPECT_EQ(PictureBrightness, -4);

  BackgroundFlags = 0x48;
  StoreBackgroundSettings();
  uint8_t section[122] = {};
  ReadSection(3, section, sizeof section);
  EXPECT_EQ(section[10], 0x48);
  EXPECT_EQ(section[11], 0xFC);
  EXPECT_EQ(section[12], 0xFF);

  AnswerSettings(9, 0, 8);
  EXPECT_TRUE(BackgroundSettingsDialog());
  EXPECT_EQ(PictureBrightness, 9);
  AnswerSettings(2, 1, 3);
  EXPECT_FALSE(BackgroundSettingsDialog());
  EXPECT_EQ(PictureBrightness, 9);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
