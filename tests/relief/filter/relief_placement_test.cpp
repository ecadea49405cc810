// The relief's size, place and volume: height levels and the height step,
// the zero-point codes and their picture, centring on the work area, the Z
// offset, the volume and area of the raised surface, and a header write
// whose backup copy fails.
#include "relief/filter/relief_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_z_position.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/relief_fixture.h"
#include "support/message_boxes.h"
#include "ui/field_dialogs.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class ReliefPlacementTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    savedArea = WorkArea;
    ZWarning = 1;  // the zero point's notice is not asked for here
  }
  void TearDown() override {
    WorkArea = savedArea;
    ZWarning = 0;
    ReliefFixture::TearDown();
  }
  // One row of the given counts, cells 1 mm, step 0.01.
  void WriteCounts(const std::vector<int16_t>& counts, int16_t min, int16_t max) {
    WriteRelief("RELAR0.TMR", Header16(1, uint16_t(counts.size()), min, max, 0.01f), {counts});
  }
  // 41 x 21 cells of 0.5 mm (a frame of 20 x 10 mm), counts -100..400.
  void WritePlacementRelief() {
    TReliefHeader h{};
    FillReliefHeader(h, 21, 41, -100, 400, 0.5f, 0.5f, 0.01f, 0, 0, 0, "P");
    Rows rows(21, std::vector<int16_t>(41, 0));
    rows[0][0] = -100;
    rows[20][40] = 400;
    WriteRelief("RELAR0.TMR", h, rows);
  }
  TBoxRec savedArea{};
};

TEST_F(ReliefPlacementTest, QuantizeMapsHalvesToEvenAndLeavesAFlatReliefAlone) {
  WriteCounts({0, 1, 3, 5, 7, 8}, 0, 8);
  QuantizeRelief(5);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 6), (Rows{{0, 0, 2, 2, 4, 4}}));
  EXPECT_EQ(HeaderOf("RELAR0.TMR").MaxHeight, 4);
  WriteCounts({6, 6, 6}, 6, 6);
  const std::string flat = ReadFile("RELAR0.TMR");
  QuantizeRelief(5);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), flat);
}

TEST_F(ReliefPlacementTest, HeightStepSpansTheHeightOverARangeOfTwoOrMore) {
  WriteCounts({-50, 250}, -50, 250);
  SetReliefHeightStep(3);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").HeightStep, 0.01f);
  WriteCounts({4, 5}, 4, 5);
  SetReliefHeightStep(3);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").HeightStep, 3.0f);
}

TEST_F(ReliefPlacementTest, HeightStepsPresetTheRangeAndMapTheHighestCountBelowIt) {
  WriteCounts({10, 40, 70}, 10, 70);
  float preset = 0;
  ReliefFileRoutines().RunFieldDialogPlain = [&preset](const std::string&, TFieldDescArray& f,
                                                       uint16_t) { preset = f[0].Value; };
  HeightStepsCommand();
  EXPECT_FLOAT_EQ(preset, 60.0f);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3)[0][2], 69);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").MaxHeight, 69);
}

TEST_F(ReliefPlacementTest, ZeroPointCodesSetOriginAndZOffset) {
  WritePlacementRelief();
  struct Case {
    uint8_t code;
    float x, y, z;
    int16_t markerX, markerY;
  } cases[] = {{6, -20, -5, -4.0f, 74, 17}, {37, -10, -5, 1.0f, 50, 52}, {0, 0, 0, -4.0f, 50, 62}};
  for (const Case& c : cases) {
    TReliefHeader h = HeaderOf("RELAR0.TMR");
    ASSERT_TRUE(ApplyZeroPointCode(h, c.code));
    EXPECT_FLOAT_EQ(h.OriginX, c.x) << int(c.code);
    EXPECT_FLOAT_EQ(h.OriginY, c.y) << int(c.code);
    EXPECT_FLOAT_EQ(h.ZOffset, c.z) << int(c.code);
    int16_t mx = 0, my = 0;
    ZeroPointMarker(c.code, mx, my);
    EXPECT_EQ(mx, c.markerX) << int(c.code);
    EXPECT_EQ(my, c.markerY) << int(c.code);
    EXPECT_EQ(ZeroPointAt(mx, int16_t(my + 3)), c.code);
  }
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FALSE(ApplyZeroPointCode(h, 3));  // x part 3 is not in the picture
  int16_t mx = 0, my = 0;
  ZeroPointMarker(kZeroPointPick, mx, my);
  EXPECT_EQ(mx, 88);
  EXPECT_EQ(my, 7);
  EXPECT_EQ(ZeroPointAt(40, 40), -1);
  // The relief as written: origin (0, 0), its top at 4 mm: code 0 + y 0 +
  // nothing for Z (neither the bottom nor the middle at 0).
  ZWarning = 1;
  EXPECT_EQ(CurrentZeroPointCode(), 0);
  h = HeaderOf("RELAR0.TMR");
  ApplyZeroPointCode(h, 21);
  WriteReliefFileHeader(CurrentReliefName(), h);
  EXPECT_EQ(CurrentZeroPointCode(), 21);
}

TEST_F(ReliefPlacementTest, PickedCellBecomesTheZeroPoint) {
  WritePlacementRelief();
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  ZeroPointAtCell(h, 6, 4, 150);
  EXPECT_FLOAT_EQ(h.OriginX, -3.0f);
  EXPECT_FLOAT_EQ(h.OriginY, -8.5f);
  EXPECT_FLOAT_EQ(h.ZOffset, -1.5f);
}

TEST_F(ReliefPlacementTest, CentringMovesTheOriginOrBothOntoTheOrigin) {
  WritePlacementRelief();
  WorkArea.Min = {1, -50, -20};
  WorkArea.Max = {5, 150, 80};
  CentreReliefOnWorkArea();
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").OriginX, 40.0f);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").OriginY, 25.0f);
  WorkArea.Min = {1, -50, -20};
  WorkArea.Max = {5, 150, 80};
  CentreWorkAreaAndRelief();
  EXPECT_FLOAT_EQ(WorkArea.Min.X, -100.0f);
  EXPECT_FLOAT_EQ(WorkArea.Min.Y, -50.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 100.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, 50.0f);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").OriginX, -10.0f);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").OriginY, -5.0f);
  RestoreReliefView();
  EXPECT_FLOAT_EQ(WorkArea.Min.X, -10.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, 5.0f);
}

TEST_F(ReliefPlacementTest, ANarrowReliefIsLeftAloneByTheFrameCommands) {
  // Two columns 0.05 mm apart: a degenerate frame.
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, 0, 100, 0.05f, 0.05f, 0.01f, 3, 4, 0, "N");
  WriteRelief("RELAR0.TMR", h, {{0, 100}});
  const std::string before = ReadFile("RELAR0.TMR");
  WorkArea.Min = {1, -50, -20};
  WorkArea.Max = {5, 150, 80};
  const TBoxRec area = WorkArea;
  RestoreReliefView();
  CentreReliefOnWorkArea();
  CentreWorkAreaAndRelief();
  MoveReliefCommand();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FLOAT_EQ(WorkArea.Min.X, area.Min.X);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, area.Max.Y);
}

TEST_F(ReliefPlacementTest, ZOffsetPutsTheBottomOrTheTopAtZero) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, -40, 260, 1, 1, 0.05f, 0, 0, 0, "Z");
  WriteRelief("RELAR0.TMR", h, {{-40, 260}});
  SetReliefZOffset(1);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").ZOffset, 2.0f);
  SetReliefZOffset(2);
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.TMR").ZOffset, -13.0f);
  // The backup holds the relief before the last change.
  EXPECT_FLOAT_EQ(HeaderOf("RELAR0.BAK").ZOffset, 2.0f);
}

TEST_F(ReliefPlacementTest, AFailedBackupCopyWritesNothing) {
  WriteCounts({0, 10}, 0, 10);
  const std::string before = ReadFile("RELAR0.TMR");
  std::filesystem::create_directory(Path("RELAR0.BAK"));
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  h.ZOffset = 7;
  const uint32_t boxes = testing::CountMessageBoxes([&h] { WriteReliefHeaderKeepingBackup(h); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
}

TEST_F(ReliefPlacementTest, VolumeAndAreaOfTheRaisedSurface) {
  // 3 columns x 2 rows, cells 1 x 2 mm, step 0.1: counts sum to 60, so
  // 60 x 0.1 x 2 = 12 mm³. Only the right square has four raised corners:
  // (1 x 2 + sqrt 5 x sqrt 8) / 2.
  TReliefHeader h{};
  FillReliefHeader(h, 2, 3, 0, 30, 1, 2, 0.1f, 0, 0, 0, "V");
  WriteRelief("V.TMR", h, {{0, 10, 10}, {0, 10, 30}});
  float volume = 0, area = 0;
  ComputeReliefVolume(Path("V.TMR"), volume, area);
  EXPECT_FLOAT_EQ(volume, 12.0f);
  EXPECT_NEAR(area, (2.0 + std::sqrt(5.0) * std::sqrt(8.0)) / 2, 1e-5);
  const std::string text = ReliefVolumeText(volume, area);
  EXPECT_NE(text.find(" =     12.000 mm\xB3"), std::string::npos) << text;
  EXPECT_NE(text.find(" =      4.162 mm\xB2"), std::string::npos) << text;
  // Three raised corners: one triangle of 1 x 1 mm cells.
  FillReliefHeader(h, 2, 2, 0, 10, 1, 1, 0.01f, 0, 0, 0, "T");
  WriteRelief("T.TMR", h, {{0, 10}, {10, 10}});
  ComputeReliefVolume(Path("T.TMR"), volume, area);
  EXPECT_FLOAT_EQ(volume, 0.3f);
  EXPECT_NEAR(area, 0.5, 1e-6);
  ComputeReliefVolume(Path("missing.TMR"), volume, area);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(area, 0);
}

TEST_F(ReliefPlacementTest, VolumeLeavesEmptyCellsOutAndCountsFloatCellsInMillimetres) {
  constexpr int16_t E = kEmptyReliefCell;
  constexpr float EF = kEmptyFloatCell;
  // 2 x 2 cells; with three raised corners the area is one triangle.
  struct Case {
    const char* name;
    bool floats;
    std::vector<int16_t> counts;  // 16-bit: cells and the header's min, max
    int16_t min, max;
    std::vector<float> heights;   // float: cells, min Z, max Z
    float minZ, maxZ;
    float cellX, cellY;
    double volume, area;
  } const cases[] = {
      // 3 x 10 counts x 0.01 mm over cells of 1 mm; the hole adds nothing.
      {"three raised cells beside a hole", false, {E, 10, 10, 10}, 0, 10, {}, 0, 0, 1, 1, 0.3,
       0.5},
      // The header's min is the empty marker: the lowest cell (10) is the
      // base, so only the cell of 20 holds material: 10 x 0.01 x 0.5 x 2.
      {"a rescanned header with a hole", false, {E, 20, 10, 10}, E, 20, {}, 0, 0, 0.5f, 2,
       0.1, 0},
      // Heights in mm: 3 x 1 mm over cells of 1 mm.
      {"float cells", true, {}, 0, 0, {0, 1, 1, 1}, 0, 1, 1, 1, 3, 0.5},
      // Above the lowest float cell (1 mm): 1 mm over a cell of 0.5 x 2.
      {"float cells beside an empty one", true, {}, 0, 0, {EF, 2, 1, 1}, 1, 2, 0.5f, 2, 1, 0},
      {"a flat float relief", true, {}, 0, 0, {2, 2, 2, 2}, 2, 2, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReliefHeader h{};
    if (c.floats) {
      h = HeaderFloat(2, 2, c.minZ, c.maxZ);
      h.CellX = c.cellX;
      h.CellY = c.cellY;
      WriteFloatRelief("V.TMR", h, c.heights);
    } else {
      FillReliefHeader(h, 2, 2, c.min, c.max, c.cellX, c.cellY, 0.01f, 0, 0, 0, "V");
      WriteRelief("V.TMR", h, {{c.counts[0], c.counts[1]}, {c.counts[2], c.counts[3]}});
    }
    float volume = -1, area = -1;
    ComputeReliefVolume(Path("V.TMR"), volume, area);
    EXPECT_NEAR(volume, c.volume, 1e-5);
    EXPECT_NEAR(area, c.area, 1e-6);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
