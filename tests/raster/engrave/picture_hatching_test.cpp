/*
 * Checks the hatching of a relief picture from its menu down to the cut points in layer 0. Small
 * helpers for line counts, pass counts, pattern letters and pattern files are tested on their own.
 * The other tests store settings, write a two-level picture and run HatchPictureMenu,
 * ComputeHatchPaths or HatchPicture, then look at the settings, the layer file and the message
 * boxes. The menu is answered by a replaced RunMenu routine. Settings, tool table, text file and
 * some global flags are shared state, so SetUp gives each test the same start.
 */
#include "raster/engrave/picture_hatching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "raster/engrave/raster_fixture.h"
#include "raster/engrave/sulcade.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::PutRecords;
using testing::Records;
using namespace raster_field;

class PictureHatchingTest : public testing::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    // The text file is closed before it is replaced and opened again afterwards, so the menu rows
    // and messages compared below come from these entries.
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{28, "The file cannot be read!"},
                                           {29, "Abort?"},
                                           {42, "No data!"},
                                           {58, testing::kInvalidDataWording},
                                           {100, "yes"},
                                           {101, "no"},
                                           {3929, "Invert"},
                                           {3948, "The tool needs a flank angle!"},
                                           {4004, "Lines"}},
                                          5500));
    OpenTextFile();
    ResetHatchRoutines();
    ZWarning = 0;
    DepthFromZeroFlag = 0;
    // The tolerance of the line patterns (byte 93 of section 0).
    uint8_t s0[97] = {};
    // The section is read first and only its last four of 97 bytes are replaced, so the other
    // values in it survive the write.
    ReadSection(0, s0, sizeof s0);
    const float t = 0.01f;
    std::memcpy(s0 + 93, &t, 4);
    WriteSection(0, s0, sizeof s0);
    // Slot 3 and the stored tool index belong together: a test that wants another tool either
    // overwrites slot 3 or changes the index.
    SetToolRec(Tool(30), 3);
    EditSettings([](TRasterSettings& s) {
      s.SetInt16(kToolIndex, 3);
      s.SetFloat(kHatchSpacing, 100);
      s.SetFloat(kHatchAngle, 0);
      s.SetInt16(kHatchPattern, 0);
      s.SetFloat(kHatchDepthPerPass, 10);
      s.SetFloat(kGradation, 0);
      s.SetByte(kInvert, 0);
      s.SetFloat(kHatchLowerFraction, 0);
      s.SetFloat(kHatchUpperFraction, 1);
    });
  }
  // The routines and the flag are program-wide, so they are put back before the base fixture takes
  // its own state down.
  void TearDown() override {
    ResetHatchRoutines();
    DepthFromZeroFlag = 0;
    RasterFixture::TearDown();
  }
  // Only the flank angle varies between the tests; the radii of 0.1 stay small beside the 1 mm
  // cells of the pictures.
  static TToolRec Tool(float flank) {
    TToolRec t{};
    InitToolRec(t, 0);
    t.TipRadius = 0.1f;
    t.FlankAngle = flank;
    t.ShaftRadius = 0.1f;
    t.Station = 1;
    return t;
  }
  // A picture of 20 x 10 cells of 1 mm: the left half high (count hi), the
  // right half at 0, step 0.1 mm.
  void WritePicture(int16_t hi) {
    // Columns 0 to 9 get the count hi, so the step between high and low lies at X 10. A count of
    // 20 at 0.1 mm per step makes the left half 2 mm high.
    std::vector<std::vector<int16_t>> rows(10, std::vector<int16_t>(20, 0));
    for (auto& r : rows)
      for (int c = 0; c < 10; ++c) r[size_t(c)] = hi;
    TReliefHeader h = Header16(10, 20, 0, hi, 0.1f);
    h.CellX = h.CellY = 1;
    WriteRelief(CurrentReliefName(), h, rows);
  }
  // The menu answered by its OK row.
  void ConfirmMenus() {
    // The row is looked up by its icon, not by a fixed number, so the same answer fits menus whose
    // OK row stands elsewhere. Without such a row, Selected keeps the value it came with.
    RasterDialogRoutines().RunMenu = [](TMenuRec& m) {
      for (int i = 1; i < int(m.Items.size()); ++i)
        if (m.Icons[size_t(i)] == "OK") m.Selected = int16_t(i);
    };
  }
  // The cut points behind layer 0's header: (x, depth).
  std::vector<std::pair<float, float>> Cuts() {
    // Records with other codes, such as the moves with 10 or 11, are dropped, so a depth limit
    // checked on this list concerns cuts alone.
    std::vector<std::pair<float, float>> out;
    for (const TElementRec& r : Marks())
      if (r.Op == 12) {
        const float x = r.X, z = r.Z;
        out.push_back({x, z});
      }
    return out;
  }
};

TEST_F(PictureHatchingTest, InformationValuesFollowSizeSpacingAngleAndPasses) {
  // The cutting width is the tool's cutting radius at the depth: 0.5 for a
  // cylinder of radius 0.5 at any depth; 50 % of it gives lines 0.25 apart.
  TToolRec cylinder = Tool(0);
  cylinder.TipRadius = 0.5f;
  cylinder.ShaftRadius = 0.5f;
  EXPECT_FLOAT_EQ(ToolWidthPercent(cylinder, 50, 2.5f), 0.25f);
  EXPECT_FLOAT_EQ(ToolWidthPercent(cylinder, 100, 0.1f), 0.5f);
  const struct {
    float angle;
    int16_t pattern;
    float width;
    int32_t lines;
  } lines[] = {{0, 0, 0.5f, 59}, {90, 0, 0.5f, 79}, {90, 1, 0.5f, 158}, {0, 0, 0.0009f, 0}};
  // The expected counts are the extent across the lines divided by the width, less one: 30 / 0.5 -
  // 1 = 59 at angle 0 and 40 / 0.5 - 1 = 79 at 90. Pattern 1 doubles that to 158, and a width as
  // small as 0.0009 gives 0 instead of a huge count.
  for (const auto& c : lines)
    EXPECT_EQ(HatchLineCount(40, 30, c.angle, c.width, c.pattern), c.lines) << c.angle;
  const struct {
    float range, perPass;
    int32_t passes;
  } passes[] = {{2.5f, 0.7f, 5}, {1, 0.3f, 4}, {30, 0.1f, 99}, {20, 0.1f, 99}, {0, 1, 1}};
  // The expected counts are the rounded quotient plus one: 2.5 / 0.7 = 3.57 gives 4 + 1 = 5, 1 /
  // 0.3 = 3.33 gives 3 + 1 = 4, and a range of 0 still needs one pass. 300 and 200 passes are both
  // held at 99.
  for (const auto& c : passes) EXPECT_EQ(HatchPassCount(c.range, c.perPass), c.passes) << c.range;
}

TEST_F(PictureHatchingTest, PatternIndexesOutsideTheTableHatchAsLines) {
  // The table has ten entries, 0 to 9. An index on either side of it falls back to the letter of
  // entry 0, while the name of index 10 is empty and not "Lines".
  EXPECT_EQ(HatchPatternLetter(10), 'b');
  EXPECT_EQ(HatchPatternLetter(-1), 'b');
  EXPECT_EQ(HatchPatternName(10), "");
  EXPECT_EQ(HatchPatternName(0), "Lines");
  const char letters[] = "byBYtkLPOC";
  for (int16_t i = 0; i < 10; ++i) EXPECT_EQ(HatchPatternLetter(i), letters[i]) << i;
  // The menu shows no pattern text for a stored index of 10.
  EditSettings([](TRasterSettings& s) { s.SetInt16(kHatchPattern, 10); });
  WritePicture(20);
  std::string row;
  RasterDialogRoutines().RunMenu = [&](TMenuRec& m) {
    row = m.Items[4];
    // Selecting 0 leaves the menu, which is reported as exit 3; a confirmed menu gives 2.
    m.Selected = 0;
  };
  uint8_t exit = 0;
  HatchPictureMenu(0, exit);
  EXPECT_EQ(exit, 3);
  // The row ends right after the colon and its two spaces, so nothing was printed for the unknown
  // pattern.
  EXPECT_EQ(row.substr(row.size() - 3), ":  ");
}

TEST_F(PictureHatchingTest, ShrunkPatternsStayInsideAndWidenedOnesAreClippedToIt) {
  // Extent (0, 0)-(20, 10), cells 1 x 0.5: shrunk (0.8, 0.4)-(19.2, 9.6).
  const TPatternBox extent{0, 0, 20, 10};
  // The margin is 0.8 of a cell on each side: 0.8 x 1 in X and 0.8 x 0.5 = 0.4 in Y. One letter
  // stands for the rectangles, the other two for patterns that are widened and then clipped.
  for (char letter : {'t', 'O', 'Y'}) {
    SCOPED_TRACE(std::string(1, letter));
    WriteHatchPatternFile(letter, 1.0f, extent, 1.0f, 0.5f, 30);
    const std::vector<Records> strokes = testing::SplitContours(GetRecords(kFlatPatternFile));
    ASSERT_GT(strokes.size(), 2u);
    // The rectangles grow from the middle outward and only the last one may
    // reach past the shrunk area; the widened patterns are clipped to it.
    const size_t checked = letter == 't' ? strokes.size() - 1 : strokes.size();
    // The limits start the wrong way round, so the first point replaces both. They guard against a
    // pattern that stays inside merely because it is too small.
    float xMin = 1e9f, xMax = -1e9f;
    for (size_t i = 0; i < checked; ++i)
      for (const TElementRec& p : strokes[i]) {
        const float x = p.X, y = p.Y;
        EXPECT_GE(x, 0.8f - 1e-4f);
        EXPECT_LE(x, 19.2f + 1e-4f);
        EXPECT_GE(y, 0.4f - 1e-4f);
        EXPECT_LE(y, 9.6f + 1e-4f);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
      }
    // Lines and rings reach to within a spacing of the shrunk area's edge.
    EXPECT_LT(xMin, 0.8f + 1.0f);
    EXPECT_GT(xMax, 19.2f - 1.0f);
  }
}

TEST_F(PictureHatchingTest, TheQuickPathCutsBetweenTwoDepthLevels) {
  const struct {
    float lower, upper;
    float z1, z2, z3;
    float cut1, cut3;
  } cases[] = {{0.1f, 0.9f, 0.4f, 0.05f, 0.95f, 0.4f, 1.0f},
               {0, 1, 0.5f, 0.002f, 0.6f, 0.5f, 0.6f}};
  const std::string layer = Layer(0);
  // In the first case 0.4 lies between the levels and is kept, 0.05 lies below 0.1 and becomes 0,
  // and 0.95 lies above 0.9 and becomes 1. In the second case 0.002 also becomes 0, although the
  // lower level is 0. The point at depth 0 gets no record of its own: the path rises to 0 at X 1,
  // crosses at 0 to X 3 and goes straight down there.
  for (const auto& c : cases) {
    PutRecords(kModulatedPatternFile, {{12, 1, 1, c.z1}, {12, 2, 1, c.z2}, {12, 3, 1, c.z3}});
    CreateEmptyFile(layer);
    WriteQuickHatchPath(kModulatedPatternFile, layer, c.lower, c.upper);
    const Records expected = {
        {11, 1, 1, 0}, {12, 1, 1, c.cut1}, {12, 1, 1, 0}, {12, 3, 1, 0}, {12, 3, 1, c.cut3}};
    const Records got = GetRecords(layer);
    ASSERT_EQ(got.size(), expected.size()) << c.z2;
    for (size_t i = 0; i < got.size(); ++i) {
      const TElementRec g = got[i], e = expected[i];
      const float gx = g.X, gz = g.Z, ex = e.X, ez = e.Z;
      EXPECT_EQ(g.Op, e.Op) << i;
      EXPECT_FLOAT_EQ(gx, ex) << i;
      EXPECT_FLOAT_EQ(gz, ez) << i;
    }
  }
}

TEST_F(PictureHatchingTest, TheBuiltInToolAndTheQuickKindsSettings) {
  TToolRec t{};
  GetHatchTool(t, kHatchToolIndex);
  EXPECT_FLOAT_EQ(t.TipRadius, 0.001f);
  EXPECT_FLOAT_EQ(t.FlankAngle, 45);
  EXPECT_FLOAT_EQ(t.BallRadius, 0);
  EXPECT_FLOAT_EQ(t.ShaftRadius, 2.0f);
  EXPECT_FLOAT_EQ(t.FeedXY, 2.0f);
  EXPECT_FLOAT_EQ(t.PlungeFeed, 1.0f);
  EXPECT_FLOAT_EQ(t.SpindleSpeed, 20000);
  EXPECT_FLOAT_EQ(t.ClearanceHeight, 1.0f);
  EXPECT_FLOAT_EQ(t.PlungeDepth, 0);
  EXPECT_EQ(t.Station, 1);
  EXPECT_EQ(t.Colour, 7);  // the word at byte 84
  uint8_t bytes[sizeof(TToolRec)];
  std::memcpy(bytes, &t, sizeof t);
  // These twelve bytes are checked through a raw copy of the record and must all be zero.
  for (int i = 112; i < 124; ++i) EXPECT_EQ(bytes[i], 0) << i;

  WritePicture(20);
  ConfirmMenus();
  for (int16_t kind : {1, 2}) {
    // Tool and depth per pass are set to other values before each kind, so the values found
    // afterwards must come from the menu run itself.
    EditSettings([](TRasterSettings& s) {
      s.SetInt16(kToolIndex, 3);
      s.SetFloat(kHatchDepthPerPass, 0.5f);
    });
    uint8_t exit = 0;
    HatchPictureMenu(kind, exit);
    EXPECT_EQ(exit, 2);
    const TRasterSettings s = ReadRasterSettings();
    EXPECT_EQ(s.GetInt16(kToolIndex), kHatchToolIndex) << kind;
    EXPECT_FLOAT_EQ(s.GetFloat(kHatchDepthPerPass), 10) << kind;
    EXPECT_EQ(s.GetInt16(kHatchPattern), 2) << kind;
  }
}

TEST_F(PictureHatchingTest, TheQuickKindsCutWithTheBuiltInToolKindTwoWithAFlankOfTen) {
  WritePicture(20);
  // ComputeHatchPaths is called here without the menu, which would otherwise store this index.
  EditSettings([](TRasterSettings& s) { s.SetInt16(kToolIndex, kHatchToolIndex); });
  for (const auto& [kind, flank] : {std::pair<int16_t, float>{1, 45}, {2, 10}}) {
    float value = 0;
    ASSERT_TRUE(ComputeHatchPaths(value, kind)) << kind;
    TToolRec t{};
    // The tool is read from the header of the finished path, so the check covers what the layer
    // file carries and not just the built-in record. Kind 2 differs from kind 1 in the flank
    // alone: 10 in place of 45.
    ReadToolFromFileHeader(Layer(0), t);
    EXPECT_FLOAT_EQ(t.FlankAngle, flank) << kind;
    EXPECT_FLOAT_EQ(t.TipRadius, 0.001f) << kind;
    // Single cuts clamped to the two levels: between 0 and 1 mm, also on
    // this picture 2 mm high.
    for (const auto& [x, z] : Cuts()) {
      EXPECT_GE(z, 0.0f);
      EXPECT_LE(z, 1.0f);
    }
  }
}

TEST_F(PictureHatchingTest, QuickMenuReadsTheInvertFlagTheOtherWayRound) {
  WritePicture(20);
  std::vector<std::string> rows;
  int turn = 0;
  RasterDialogRoutines().RunMenu = [&](TMenuRec& m) {
    rows.push_back(m.Items[5]);
    // The first turn picks row 5, which flips the flag and brings the menu up again; the second
    // picks row 7, which ends it. The stored flag goes from 0 to 1 while the text goes from yes to
    // no.
    m.Selected = ++turn == 1 ? 5 : 7;
  };
  uint8_t exit = 0;
  HatchPictureMenu(1, exit);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "Invert:  yes");
  EXPECT_EQ(rows[1], "Invert:  no");
  EXPECT_EQ(ReadRasterSettings().GetByte(kInvert), 1);
}

TEST_F(PictureHatchingTest, AToolWithoutFlankComputesNothingAndEmptiesLayerZero) {
  WritePicture(20);
  // A flank of 3 is already too small to count as a flank angle, so the limit lies above 0.
  SetToolRec(Tool(3), 3);
  const std::string relief = ReadFile(CurrentReliefName());
  for (bool throughTheMenu : {false, true}) {
    // Without these records an empty layer afterwards would prove nothing. They are written anew
    // for each pass, since the first one empties the file.
    PutRecords(Layer(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});  // an earlier method's path
    float value = 0;
    bool done = true;
    if (throughTheMenu) {
      ConfirmMenus();
      // SilentMode is global and this class's TearDown does not restore it, so it is set around
      // this one call only.
      SilentMode = 1;
      done = HatchPicture(value, 0);
      SilentMode = 0;
    } else {
      EXPECT_EQ(testing::CountMessageBoxes([&] { done = ComputeHatchPaths(value, 0); }), 1u);
      EXPECT_EQ(LastMessageBox().text, "The tool needs a flank angle!");
    }
    EXPECT_FALSE(done) << throughTheMenu;
    // The value is filled in even though nothing is computed: the picture is 2 mm high, which is
    // raised to the minimum of 20.
    EXPECT_FLOAT_EQ(value, 20);
    EXPECT_TRUE(Exists(Layer(0)));
    EXPECT_EQ(ReadFile(Layer(0)).size(), 0u) << throughTheMenu;
    EXPECT_FALSE(Exists(kHatchReliefFile));
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  }
}

TEST_F(PictureHatchingTest, WithoutAReliefTheMenuNeverOpens) {
  // The file exists but has no bytes, and that counts as having no relief. The message must come
  // before any menu is shown.
  CreateEmptyFile(CurrentReliefName());
  int menus = 0;
  RasterDialogRoutines().RunMenu = [&](TMenuRec& m) {
    ++menus;
    m.Selected = 0;
  };
  float value = 0;
  bool done = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { done = HatchPicture(value, 0); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
  EXPECT_FALSE(done);
  EXPECT_EQ(menus, 0);
}

TEST_F(PictureHatchingTest, SimulationValueIsTheWidenedHeightButAtLeastTwenty) {
  ConfirmMenus();
  // Counts are tenths of a millimetre: 120 is 12 mm and is raised to 20, while 270 is 27 mm and
  // passes unchanged.
  for (const auto& c : {std::pair<int16_t, float>{120, 20}, {270, 27}}) {
    WritePicture(c.first);
    float value = 0;
    EXPECT_TRUE(HatchPicture(value, 0)) << c.first;
    EXPECT_NEAR(value, c.second, 1e-3) << c.first;
  }
}

TEST_F(PictureHatchingTest, DeepCutsFollowTheLowPartUnlessInvertedAndTheReliefStaysAsItWas) {
  WritePicture(20);  // 2 mm high on the left
  for (uint8_t invert : {0, 1}) {
    EditSettings([invert](TRasterSettings& s) { s.SetByte(kInvert, invert); });
    // Inverting must not reach the stored picture, so the bytes are compared around each run, and
    // the separate hatch relief file must be gone as well.
    const std::string before = ReadFile(CurrentReliefName());
    float value = 0;
    ASSERT_TRUE(ComputeHatchPaths(value, 0)) << int(invert);
    EXPECT_EQ(ReadFile(CurrentReliefName()), before) << int(invert);
    EXPECT_FALSE(Exists(kHatchReliefFile));
    int deepLeft = 0, deepRight = 0;
    for (const auto& [x, z] : Cuts()) {
      // The full depth is 2 mm, so 1.5 separates cuts on the low side from shallow ones near the
      // top surface.
      if (z < 1.5f) continue;
      (x < 10 ? deepLeft : deepRight)++;
    }
    // Measured from the top: the low right half lies 2 mm deep; inverted,
    // the left half does.
    EXPECT_GT(invert ? deepLeft : deepRight, 5) << int(invert);
    // The check is strict on the high side: a single deep cut there means that the two halves were
    // mixed up or the flag was read the wrong way.
    EXPECT_EQ(invert ? deepRight : deepLeft, 0) << int(invert);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
