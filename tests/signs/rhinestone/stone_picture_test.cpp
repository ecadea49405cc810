// Stones from a picture relief: one stone per cell (the last column none)
// on the layer of its grey level, the stone-count list, the room made for
// the level layers, the level diameters' limit, the corner-hole dialog's
// cancel, and the relief resampling and grey picture the wizard relies on.
#include "signs/rhinestone/stone_picture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/view/relief_pictures.h"
#include "signs/rhinestone/stone_fixture.h"
#include "support/file_size_limit.h"
#include "support/grey_bmp.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class StonePicture : public StoneFolder {
 protected:
  void SetUp() override {
    StoneFolder::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Error writing the file!"},
                                           {1097, "Too many elements!"},
                                           {1511, "Layer"},
                                           {1514, "layers were added."},
                                           {4028, "The level layers are not empty!"},
                                           {4029, "Too few layers:"},
                                           {4057, "Stones"},
                                           {4063, "Total"}},
                                          5000));
    OpenTextFile();
    savedHighest_ = HighestLayer;
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    StoneFolder::TearDown();
  }

  // A 16-bit relief file: rows top first, cells by the function.
  template <typename F>
  void PutRelief(const std::string& name, int rows, int columns, float cell, int16_t low,
                 int16_t high, F height) {
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows), columns, low, high, cell, cell, 0.01f, 0, 0, 0, "T");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int16_t v = height(r, c);
        bytes.append(reinterpret_cast<const char*>(&v), 2);
      }
    WriteFile(name, bytes);
  }

 private:
  int16_t savedHighest_ = 0;
};

TEST_F(StonePicture, CellsBecomeStonesOnTheLayerOfTheirLevel) {
  // 61 x 20 cells of 2 mm: heights 0, 100 and 200 in bands of 20 columns
  // (the band of 200 holds columns 40 to 60; column 60 gives no stone).
  PutRelief(CurrentReliefName(), 20, 61, 2.0f, 0, 200,
            [](int, int c) { return int16_t(c < 20 ? 0 : c < 40 ? 100 : 200); });
  HighestLayer = 32;
  ASSERT_EQ(FirstStoneLayer(), 16);
  GreyLevelsToStoneLayers(3, 16);
  for (int k = 0; k < 3; ++k) {
    const Records layer = GetRecords(Layer(int16_t(16 + k)));
    ASSERT_EQ(layer.size(), 2u * 20 * 20) << k;
    for (size_t i = 0; i < layer.size(); i += 2) {
      EXPECT_EQ(V(layer[i].Op), kOpMove);
      EXPECT_EQ(V(layer[i + 1].Op), kOpDraw);
      const float x = V(layer[i].X);
      // Level k holds the cells of columns 20k .. 20k + 19: X = 2i + 1.
      EXPECT_GE(x, 40.0f * k + 1);
      EXPECT_LE(x, 40.0f * k + 39);
    }
    // The top row comes first: Y = 20 x 2 - 1.
    EXPECT_FLOAT_EQ(V(layer[0].Y), 39.0f);
    EXPECT_FLOAT_EQ(V(layer[0].X), 40.0f * k + 1);
    EXPECT_FLOAT_EQ(V(layer.back().Y), 1.0f);
  }
  EXPECT_TRUE(GetRecords(Layer(19)).empty());

  WriteStoneCountList(3, 16, kStoneCountList);
  EXPECT_EQ(ReadFile(kStoneCountList),
            "Layer     16  Stones =   400\r\n"
            "Layer     17  Stones =   400\r\n"
            "Layer     18  Stones =   400\r\n"
            "Total  =  1200\r\n");
}

TEST_F(StonePicture, LevelsOfHeights) {
  struct Case {
    int32_t h, low, range;
    int16_t n, level;
  } cases[] = {
      {0, 0, 200, 3, 0},     {49, 0, 200, 3, 0},   {51, 0, 200, 3, 1},  {200, 0, 200, 3, 2},
      {-32767, 0, 200, 4, 0}, {250, 0, 200, 3, 2},  {7, 7, 0, 6, 0},     {9, 7, 0, 6, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoneLevelOf(c.h, c.low, c.range, c.n), c.level) << c.h << " " << c.range;

  // A picture of one grey: every stone on level 0.
  PutRelief(CurrentReliefName(), 2, 3, 1.0f, 50, 50, [](int, int) { return int16_t(50); });
  HighestLayer = 32;
  GreyLevelsToStoneLayers(4, 16);
  EXPECT_EQ(GetRecords(Layer(16)).size(), 2u * 2 * 2);
  EXPECT_TRUE(GetRecords(Layer(17)).empty());
}

TEST_F(StonePicture, LevelLayersAreMadeAndMustBeEmpty) {
  HighestLayer = 10;
  uint32_t boxes = CountMessageBoxes([] { EXPECT_TRUE(ReserveStoneLayers(16)); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(HighestLayer, 32);
  EXPECT_EQ(FirstStoneLayer(), 16);

  PutRecords(Layer(25), {Move(1, 1), Draw(1, 1)});
  boxes = CountMessageBoxes([] { EXPECT_FALSE(ReserveStoneLayers(16)); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("not empty"), std::string::npos);
  EXPECT_TRUE(ReserveStoneLayers(9));  // layers 16 to 24
}

TEST_F(StonePicture, LevelDiametersStayBelowTheStoneDistance) {
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  for (float& d : p.LevelDiameters) d = 3.0f;
  WriteRhinestoneParams(p);
  TStonePictureState s;
  s.Step = 3;
  s.Levels = 3;
  s.Distance = 2.0f;
  ClearKeyQueue();
  for (int i = 0; i < 3; ++i) PushKey(13);
  EditLevelDiameters(s);
  ReadRhinestoneParams(p);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p.LevelDiameters[k], 1.9f) << k;
  EXPECT_EQ(p.LevelDiameters[3], 3.0f);
  EXPECT_EQ(s.Step, 5);
}

TEST_F(StonePicture, CancellingTheCornerHolesEndsTheWizard) {
  HighestLayer = 32;
  PutRecords(Layer(16), {Move(1, 1), Draw(1, 1)});
  TStonePictureState s;
  s.Step = 6;
  s.Levels = 1;
  ClearKeyQueue();
  PushKey(27);
  AddCornerHoles(s);
  EXPECT_EQ(s.Step, 8);
  EXPECT_EQ(GetRecords(Layer(16)).size(), 2u);
}

// The wizard builds its relief in the current relief's place: the user's
// relief comes back byte for byte after it, and a copy of it cut short (a
// full disk) ends the command, with the write error, before the wizard
// writes anything.
TEST_F(StonePicture, TheUsersReliefComesBackAndAFailedCopyEndsTheCommandFirst) {
  HighestLayer = 32;
  PutRelief(CurrentReliefName(), 20, 20, 1.0f, 0, 100,
            [](int r, int c) { return int16_t(r + c); });  // 928 bytes
  const std::string relief = ReadFile(CurrentReliefName());
  WriteGreyBmp(Path("P.BMP"), 8, 8, [](int x, int) { return x * 30; });
  ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string&, uint8_t,
                                                uint8_t, std::string& name) { name = Path("P.BMP"); };
  // The wizard's menu closed at once.
  UseScriptedInput({});
  RhinestoneFromPicture();
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_FALSE(Exists("RELAR2.BAK"));

  uint32_t boxes = 0;
  {
    const FileSizeLimit full(500);
    UseScriptedInput({});
    boxes = CountMessageBoxes([] { RhinestoneFromPicture(); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_FALSE(Exists("RELAR2.BAK"));
  EXPECT_FALSE(Exists("_BildDat1.BMP"));
  ResetReliefFileRoutines();
  platform::UseHeadlessBackend(800, 600);
}

// The relief resampled to one cell per stone distance (1 mm: 128 + 800
// bytes) where 200 may be written: the write error, and the step is not
// taken.
TEST_F(StonePicture, AResampledReliefTheDiskCannotHoldEndsTheStep) {
  PutRelief(CurrentReliefName(), 20, 20, 1.0f, 0, 100,
            [](int r, int c) { return int16_t(r + c); });
  const std::string cells = ReadFile(CurrentReliefName()).substr(128);
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  p.Distance = 1.0f;
  p.Levels = 3;
  WriteRhinestoneParams(p);
  TStonePictureState s;
  s.Step = 1;
  s.SizeX = s.SizeY = 20;
  uint32_t boxes = 0;
  {
    const FileSizeLimit full(200);
    boxes = CountMessageBoxes([&] { EditPictureStoneParams(s, Path("P.BMP"), Path("PREV.BMP")); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(s.Step, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()).substr(128), cells);
  EXPECT_FALSE(Exists("PREV.BMP"));
}

TEST(PictureRelief, ResamplingPicksRowsAndMergesColumnsByTheirLargest) {
  TReliefRaster r;
  FillReliefHeader(r.Header, 100, 100, 0, 30000, 0.5f, 0.25f, 0.01f, 3, 4, 0, "T");
  ASSERT_TRUE(AllocRasterRows(r));
  // Cell (s, c) holds 100 s + c, with a one-cell ridge in column 51.
  for (int s = 0; s < 100; ++s)
    for (int c = 0; c < 100; ++c) r.Rows[size_t(s)][size_t(c)] = int16_t(c == 51 ? 29999 : 100 * s + c);
  ResampleRaster(r, 0.5f);
  ASSERT_EQ(r.Header.Rows, 50);
  ASSERT_EQ(r.Header.Columns, 50);
  EXPECT_FLOAT_EQ(V(r.Header.CellX), 1.0f);
  EXPECT_FLOAT_EQ(V(r.Header.CellY), 0.5f);
  EXPECT_FLOAT_EQ(V(r.Header.OriginX), 3.0f);
  // Rows picked where Round(s / 2) reaches the next target: 0, 2, 3, 6, 7, 10.
  const int picked[6] = {0, 2, 3, 6, 7, 10};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(r.Rows[size_t(n)][0], 100 * picked[n]) << n;
  // Column map Round(t / 0.5) = 2t: cell t takes source columns 2t - 1 .. 2t.
  EXPECT_EQ(r.Rows[1][1], 200 + 2);
  EXPECT_EQ(r.Rows[1][25], 200 + 50);
  EXPECT_EQ(r.Rows[1][26], 29999);  // the ridge in column 51 survives
  EXPECT_EQ(r.Rows[1][27], 200 + 54);
  FreeRaster(r);
}

TEST_F(StonePicture, ReliefAsGreyPictureBottomRowFirst) {
  // 3 columns x 2 rows, heights 10..40: grey (h - 10) x 255 div 30.
  PutRelief("P.TMR", 2, 3, 0.5f, 10, 40,
            [](int r, int c) { return int16_t(r == 0 ? 10 + 10 * c : 40 - 5 * c); });
  ASSERT_TRUE(ReliefToBmp("P.TMR", "P.BMP"));
  const std::string b = ReadFile("P.BMP");
  ASSERT_EQ(b.size(), 1078u + 8u);
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
  };
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), 1086u);
  EXPECT_EQ(u32(10), 1078u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(uint8_t(b[28]), 8);
  EXPECT_EQ(u32(38), 2000u);
  // The palette is that of the relief colour scheme.
  std::vector<uint8_t> head(1078, 0);
  SetBitmapColourTable(head);
  EXPECT_EQ(b.substr(54, 1024), std::string(head.begin() + 54, head.end()));
  // Bottom row (40, 35, 30) first: 255, 212, 170; then 0, 85, 170.
  const uint8_t want[8] = {255, 212, 170, 0, 0, 85, 170, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(uint8_t(b[1078 + i]), want[i]) << i;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
