// The stamp module: the contour statistics, leaving the module, machining
// by a strategy table into the toolpath layers, the ring clearing's step
// and the special cutter's depth passes.
#include "signs/stamp/stamp_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "geometry/correction_settings.h"
#include "geometry/record_lists.h"
#include "machining/tool_table.h"
#include "shell/dispatcher.h"
#include "ui/drawing_frame.h"
#include "signs/stamp/stamp_machining.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class Stamp : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{42, "No data!"}}, 5000));
    OpenTextFile();
    WriteDefaultSettings();
    // Tools 3 and 4: flat cutters of radius 1.5 and 1, with stations.
    for (int16_t n : {3, 4}) {
      TToolRec t{};
      GetToolRec(t, n);
      t.TipRadius = n == 3 ? 1.5f : 1.0f;
      t.FlankAngle = 0;
      t.BallRadius = 0;
      t.ShaftRadius = 3;
      t.PlungeDepth = 1;
      t.Station = uint16_t(n);
      t.FeedXY = 100;
      t.PlungeFeed = 50;
      SetToolRec(t, n);
    }
    WorkArea.Min.X = WorkArea.Min.Y = 0;
    WorkArea.Max.X = WorkArea.Max.Y = 100;
  }
  void TearDown() override {
    ResetDispatchRoutines();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  static std::string WLayer(int16_t n) {
    std::string name;
    ToolpathLayerFileName(n, name);
    return name;
  }
  static TBoxRec BoxOf(float x0, float y0, float x1, float y1) {
    TBoxRec b{};
    b.Min = TProfilePointRec{1, x0, y0};
    b.Max = TProfilePointRec{5, x1, y1};
    return b;
  }
  static TStrategyToolRec Entry(int16_t tool, float radius, float offset, uint8_t role) {
    TStrategyToolRec e{};
    e.Tool = tool;
    e.Colour = uint16_t(tool);
    e.PlungeDepth = 1;
    e.TipRadius = radius;
    e.Width = offset;
    e.Role = role;
    return e;
  }
  // Blocks (header op 1 ... op 9) and the path contours in each.
  static std::vector<int> ContoursPerBlock(const Records& r) {
    std::vector<int> out;
    for (const TElementRec& e : r) {
      if (e.Op == 1) out.push_back(0);
      if (e.Op == kOpMove && !out.empty()) ++out.back();
    }
    return out;
  }
};

TEST(StampStatistics, ClosedAndOpenContours) {
  Records layer;
  for (float x : {0.0f, 20.0f, 40.0f})
    for (const TElementRec& r : Square(x, 0, x + 10, 10)) layer.push_back(r);
  layer.insert(layer.end(), {Move(0, 30), Draw(50, 30), Move(0, 40), Draw(20, 45), Draw(40, 40)});
  layer.push_back(Move(90, 90));  // a move without a draw is no contour
  const TStampStatistics s = CountStampContours(layer);
  EXPECT_EQ(s.Closed, 3);
  EXPECT_EQ(s.Open, 2);
  EXPECT_EQ(s.Points, 3 * 5 + 5 + 1);
}

TEST_F(Stamp, LeavingRemovesTheStampDrawingAndKeepsTheToolpathLayers) {
  std::string layer;
  CurrentLayerFileName(layer);
  PutRecords(layer, Square(10, 10, 20, 20));
  for (int16_t n = 0; n < 16; ++n) PutRecords(WLayer(n), {Move(float(n), 0), Draw(float(n), 5)});
  TDispatchRoutines& r = DispatchRoutines();
  r.ShowMenuPageWithPicture = [](int16_t, const std::string&) {};
  int16_t modeInside = 0;
  bool drawingInside = false;
  r.MainInputLoop = [&] {
    modeInside = ModuleMode;
    drawingInside = RecordCountQuiet(kStampDrawingFile) == 5;
    CommandCode = kLeaveStampCode;
  };
  StampModuleLoop(29);
  EXPECT_EQ(modeInside, kStampModuleMode);
  EXPECT_TRUE(drawingInside);
  EXPECT_EQ(ModuleMode, 0);
  EXPECT_FALSE(std::filesystem::exists(Path(kStampDrawingFile)));
  for (int16_t n = 0; n < 16; ++n) EXPECT_EQ(GetRecords(WLayer(n)).size(), 2u) << n;
}

TEST_F(Stamp, StrategyEntriesFillTheirLayersAndLayerTenTheClearing) {
  PutRecords(kStampDrawingFile, Square(30, 30, 50, 50));
  TStrategyResults table{};
  for (TStrategyToolRec& e : table) e.Tool = -1;
  table[0] = Entry(4, 1.0f, 1.0f, '2');
  table[1] = Entry(3, 1.5f, 2.5f, '2');
  TStampStrategyValues v;
  v.Method = 'A';
  v.Artwork = 'E';
  MachineStampByStrategy(table, v, BoxOf(30, 30, 50, 50));
  EXPECT_EQ(PendingErrorCode, 0);
  // Layers 0 and 1: each its tool's header (12 records) and one contour.
  const Records l0 = GetRecords(WLayer(0)), l1 = GetRecords(WLayer(1)), l10 = GetRecords(WLayer(10));
  ASSERT_GT(l0.size(), 13u);
  ASSERT_GT(l1.size(), 13u);
  ASSERT_GT(l10.size(), 13u);
  EXPECT_EQ(V(l0[0].Op), 1);
  EXPECT_EQ(V(l0[4].Op), 150);
  EXPECT_EQ(V(l0[12].Op), kOpMove);
  EXPECT_EQ(V(l1[12].Op), kOpMove);
  // The header of layer 10 is that of entry 1's tool: the tool records
  // match those of layer 1.
  for (size_t i = 4; i < 12; ++i) {
    EXPECT_EQ(V(l10[i].Op), V(l1[i].Op)) << i;
    EXPECT_EQ(V(l10[i].X), V(l1[i].X)) << i;
  }
  EXPECT_EQ(V(l10[12].Op), kOpMove);
  for (int16_t n = 2; n < 16; ++n) {
    if (n == 10) continue;
    EXPECT_TRUE(GetRecords(WLayer(n)).empty()) << n;
  }
}

// Machining one '2' entry (tool 4, radius 1, offset 1) with the given
// correction settings and clearing method.
class StampOrder : public Stamp {
 protected:
  void Machine(const Records& artwork, const TCorrectionSettingsRec& c, char method,
               char artworkLetter) {
    WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
    PutRecords(kStampDrawingFile, artwork);
    TStrategyResults table{};
    for (TStrategyToolRec& e : table) e.Tool = -1;
    table[0] = Entry(4, 1.0f, 1.0f, '2');
    TStampStrategyValues v;
    v.Method = method;
    v.Artwork = artworkLetter;
    MachineStampByStrategy(table, v, BoxOf(0, 0, 100, 100));
  }
  static TCorrectionSettingsRec Settings() {
    TCorrectionSettingsRec c{};
    ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
    c.GroupingMode = 1;
    c.OrderLevels = 1;
    c.TravelSort = 0;
    c.KeepClearingApart = 0;
    c.CornerRounding = 0;
    c.CrossingCheck = 0;
    return c;
  }
  // The X of every contour start behind the header of a toolpath layer.
  static std::vector<float> StartXs(const Records& r) {
    std::vector<float> xs;
    for (size_t i = 12; i < r.size(); ++i)
      if (r[i].Op == kOpMove) xs.push_back(V(r[i].X));
    return xs;
  }
  // The sharpest turn, in degrees, between consecutive segments of a path,
  // leaving out the turn at each path's first draw (the rounding filter
  // leaves that one as it is).
  static double SharpestTurn(const Records& r) {
    double worst = 0;
    for (size_t i = 2; i < r.size(); ++i) {
      const TElementRec &a = r[i - 2], &b = r[i - 1], &c = r[i];
      if (a.Op == kOpMove || b.Op == kOpMove || c.Op == kOpMove) continue;
      const auto draw = [](const TElementRec& e) { return e.Op == kOpDraw || e.Op == kOpDraw3D; };
      if (!draw(b) || !draw(c)) continue;
      const double ux = V(b.X) - V(a.X), uy = V(b.Y) - V(a.Y);
      const double wx = V(c.X) - V(b.X), wy = V(c.Y) - V(b.Y);
      const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
      if (lu < 1e-6 || lw < 1e-6) continue;
      const double cosine = std::clamp((ux * wx + uy * wy) / (lu * lw), -1.0, 1.0);
      worst = std::max(worst, std::acos(cosine) * 180 / 3.14159265358979);
    }
    return worst;
  }
};

TEST_F(StampOrder, NestedContoursAreMachinedInnerFirstWhenLevelsAreOrdered) {
  // A frame 10..60 with a hole 30..40, written outer first.
  Records art = Square(10, 10, 60, 60);
  const Records hole = Square(30, 30, 40, 40, false);
  art.insert(art.end(), hole.begin(), hole.end());
  TCorrectionSettingsRec c = Settings();
  c.OrderLevels = 2;
  Machine(art, c, 'K', 'E');
  ASSERT_EQ(PendingErrorCode, 0);
  std::vector<float> xs = StartXs(GetRecords(WLayer(0)));
  ASSERT_EQ(xs.size(), 2u);
  // The hole's path lies 1 from the hole: inside 29..41; the frame's 9..61.
  EXPECT_GT(xs[0], 28.5f);
  EXPECT_LT(xs[0], 41.5f);
  EXPECT_TRUE(xs[1] < 11.5f || xs[1] > 58.5f) << xs[1];

  c.OrderLevels = 1;  // one level: the file's own order
  Machine(art, c, 'K', 'E');
  xs = StartXs(GetRecords(WLayer(0)));
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_TRUE(xs[0] < 11.5f || xs[0] > 58.5f) << xs[0];
}

TEST_F(StampOrder, TravelSortOrdersTheLastEntrysPathsBehindItsHeader) {
  // Three squares in a row, written left, right, middle.
  Records art;
  for (float x : {10.0f, 80.0f, 45.0f})
    for (const TElementRec& r : Square(x, 40, x + 5, 45)) art.push_back(r);
  TCorrectionSettingsRec c = Settings();
  c.TravelSort = 1;
  Machine(art, c, 'Z', 'V');
  ASSERT_EQ(PendingErrorCode, 0);
  const Records l0 = GetRecords(WLayer(0));
  ASSERT_GT(l0.size(), 12u);
  EXPECT_EQ(V(l0[0].Op), 1);
  EXPECT_EQ(V(l0[4].Op), 150);
  const std::vector<float> xs = StartXs(l0);
  ASSERT_EQ(xs.size(), 3u);
  // Visited in a row, from either end: travel about 70 rather than about 105.
  const bool rising = xs[0] < xs[1] && xs[1] < xs[2];
  const bool falling = xs[0] > xs[1] && xs[1] > xs[2];
  EXPECT_TRUE(rising || falling) << xs[0] << " " << xs[1] << " " << xs[2];
}

TEST_F(StampOrder, LinkedHatchClearingGetsRoundedCorners) {
  // Recessed square: the linked hatch inside turns by 90 degrees at every
  // line end. Rounded with 5 steps at radius (2 - 30 / 50) x 1 / 2.5, no
  // turn stays near a right angle.
  TCorrectionSettingsRec c = Settings();
  c.HatchOverlap = 30;
  Machine(Square(20, 20, 50, 50), c, 'Z', 'V');
  ASSERT_EQ(PendingErrorCode, 0);
  const Records sharp = GetRecords(WLayer(10));
  ASSERT_GT(sharp.size(), 20u);
  EXPECT_GT(SharpestTurn(sharp), 80.0);

  c.CornerRounding = 1;
  Machine(Square(20, 20, 50, 50), c, 'Z', 'V');
  ASSERT_EQ(PendingErrorCode, 0);
  const Records round = GetRecords(WLayer(10));
  EXPECT_GT(round.size(), sharp.size());
  EXPECT_LT(SharpestTurn(round), 45.0);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(V(round[i].Op), V(sharp[i].Op)) << i;

  c.KeepClearingApart = 1;  // kept apart, merged into layer 10: no rounding
  c.MergeOrder = 1;
  Machine(Square(20, 20, 50, 50), c, 'Z', 'V');
  EXPECT_GT(SharpestTurn(GetRecords(WLayer(10))), 80.0);
}

// The long lines of a clearing layer (at least 0.5 long, any angle 0
// line), by their middles.
std::vector<std::pair<float, float>> LineMiddles(const Records& r) {
  std::vector<std::pair<float, float>> out;
  for (size_t i = 13; i < r.size(); ++i) {
    const TElementRec &a = r[i - 1], &b = r[i];
    if (b.Op != kOpDraw || std::fabs(V(a.Y) - V(b.Y)) > 1e-4f || std::fabs(V(a.X) - V(b.X)) < 0.5f)
      continue;
    out.emplace_back((V(a.X) + V(b.X)) / 2, V(a.Y));
  }
  return out;
}

TEST_F(StampOrder, RecessedArtworkIsClearedInsideItsContours) {
  // A recessed square 20..50: the cutter path at offset 1 runs 21..49 and
  // the lines lie within it; nothing of the work area around is touched.
  Machine(Square(20, 20, 50, 50), Settings(), 'Z', 'V');
  ASSERT_EQ(PendingErrorCode, 0);
  const Records l10 = GetRecords(WLayer(10));
  ASSERT_GT(l10.size(), 20u);
  for (size_t i = 12; i < l10.size(); ++i) {
    EXPECT_GT(V(l10[i].X), 20.99f) << i;
    EXPECT_LT(V(l10[i].X), 49.01f) << i;
    EXPECT_GT(V(l10[i].Y), 20.99f) << i;
    EXPECT_LT(V(l10[i].Y), 49.01f) << i;
  }
  EXPECT_GT(LineMiddles(l10).size(), 10u);
}

TEST_F(StampOrder, RaisedGroupsClearTheirHolesInsideAndTheRestAround) {
  // A raised frame 10..60 with a hole 30..40, machined group by group: the
  // hole leads its own group, cleared inside its path at 31..39; the frame
  // comes last, cleared outside its path at 9..61. Nothing of the clearing
  // lies on the raised band between, whichever way it clears.
  Records art = Square(10, 10, 60, 60);
  const Records hole = Square(30, 30, 40, 40, false);
  art.insert(art.end(), hole.begin(), hole.end());
  TCorrectionSettingsRec c = Settings();
  c.GroupingMode = 2;
  auto onBand = [](float x, float y) {
    const bool inFrame = x > 9.01f && x < 60.99f && y > 9.01f && y < 60.99f;
    const bool inHole = x > 30.99f && x < 39.01f && y > 30.99f && y < 39.01f;
    return inFrame && !inHole;
  };
  for (char method : {'Z', 'Y', 'C'}) {
    Machine(art, c, method, 'E');
    ASSERT_EQ(PendingErrorCode, 0) << method;
    const Records l10 = GetRecords(WLayer(10));
    std::vector<std::pair<float, float>> points = LineMiddles(l10);
    for (size_t i = 12; i < l10.size(); ++i) points.emplace_back(V(l10[i].X), V(l10[i].Y));
    int inHole = 0, around = 0;
    for (const auto& [x, y] : points) {
      EXPECT_FALSE(onBand(x, y)) << method << " " << x << " " << y;
      inHole += x > 31.5f && x < 38.5f && y > 31.5f && y < 38.5f ? 1 : 0;
      around += x < 9 || x > 61 || y < 9 || y > 61 ? 1 : 0;
    }
    EXPECT_GT(inHole, 0) << method;
    EXPECT_GT(around, 10) << method;
  }
}

TEST_F(StampOrder, StrayCutsInTheToolpathLayersAreRemovedAfterMachining) {
  // The crossing check runs once the layers hold their headers; here it
  // also leaves a plunge-and-draw cut touching nothing in layer 0, as an
  // engine might.
  const auto saved = CheckContourCrossingsHook;
  CheckContourCrossingsHook = [this](const std::string&, uint8_t, uint8_t, uint8_t) {
    Records l0 = GetRecords(WLayer(0));
    for (const TElementRec& e : {Move(80, 80), Draw3D(80, 80, 1), Draw(85, 80, 1)}) l0.push_back(e);
    PutRecords(WLayer(0), l0);
    return false;
  };
  TCorrectionSettingsRec c = Settings();
  c.CrossingCheck = 1;
  Machine(Square(20, 20, 40, 40), c, 'K', 'E');
  CheckContourCrossingsHook = saved;
  ASSERT_EQ(PendingErrorCode, 0);
  // Left: the header and the square's offset path, no record at x 80..85.
  const Records l0 = GetRecords(WLayer(0));
  const std::vector<float> xs = StartXs(l0);
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_LT(xs[0], 42.0f);
  for (size_t i = 12; i < l0.size(); ++i) EXPECT_LT(V(l0[i].X), 79.0f) << i;
}

TEST(StampRings, StepAndCountOfTheRingClearing) {
  struct Case {
    float width, radius, overlap;
    int32_t rings;
    float step;
    int32_t code;
  } cases[] = {
      {5, 1.5f, 20, 4, 1.25f, 0},  // q 1.2, trunc(5 / 1.2) = 4
      {3, 1.0f, 10, 3, 1.0f, 0},   // q 0.9, trunc(3 / 0.9) = 3
      {1, 1.5f, 20, 0, 0, 105},    // narrower than one step
      {0, 1.5f, 20, 0, 0, 0},      // no width: nothing
      {5, 0.005f, 0, 0, 0, 0},     // a step below 0.01: nothing
  };
  for (const Case& c : cases) {
    const TRingClearing r = RingClearingStep(c.width, c.radius, c.overlap);
    EXPECT_EQ(r.Rings, c.rings) << c.width;
    EXPECT_NEAR(r.Step, c.step, 1e-6) << c.width;
    EXPECT_EQ(r.Code, c.code) << c.width;
  }
}

TEST_F(Stamp, RingClearingMakesItsRingsAroundTheArtwork) {
  PutRecords("VekAR1.TMP", Square(30, 30, 50, 50));
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  c.RingOverlap = 20;
  c.KeepClearingApart = 0;
  TStrategyResults table{};
  table[0] = Entry(3, 1.5f, 1.5f, '2');
  CreateEmptyFile("T.TMP");
  ClearStampBackground(table, c, BoxOf(30, 30, 50, 50), "T.TMP", "", 'E', 'B', 3, 0, 1.6f, 1.5f,
                       5.0f, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  // Rings at 1.5 + 1.25 k for k = 1..4 about the square, whichever side
  // the correction takes: four contours, the last 6.5 from the square.
  const Records r = GetRecords("T.TMP");
  int rings = 0;
  float lo = 1e9f, hi = -1e9f;
  for (const TElementRec& e : r) {
    rings += e.Op == kOpMove ? 1 : 0;
    lo = std::min(lo, V(e.X));
    hi = std::max(hi, V(e.X));
  }
  EXPECT_EQ(rings, 4);
  // Outward the last ring reaches 30 - 6.5; inward the first lies at 30 + 2.75.
  EXPECT_TRUE(std::fabs(lo - 23.5f) < 0.05f || std::fabs(lo - 32.75f) < 0.05f) << lo;

  CreateEmptyFile("T.TMP");
  ClearStampBackground(table, c, BoxOf(30, 30, 50, 50), "T.TMP", "", 'E', 'B', 3, 0, 1.6f, 1.5f,
                       1.0f, 0);
  EXPECT_EQ(PendingErrorCode, 105);
  EXPECT_TRUE(GetRecords("T.TMP").empty());
  PendingErrorCode = 0;
}

TEST(StampPasses, DepthPassesOfTheSpecialCutter) {
  struct Case {
    float height, perPass;
    std::vector<float> ends;
  } cases[] = {
      {9, 2, {2, 4, 6, 8, 9}},
      {10, 2.5f, {2.5f, 5, 7.5f, 10}},
      {10, 3, {3, 6, 9, 10}},
  };
  for (const Case& c : cases) {
    const std::vector<float> ends = SpecialCutterPasses(c.height, c.perPass);
    ASSERT_EQ(ends.size(), c.ends.size()) << c.height << " " << c.perPass;
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], c.ends[i], 1e-5);
  }
  TCorrectionSettingsRec s{};
  s.CutterHeight = 9;
  s.CutterPasses = 4;
  s.CutterPassRule = 2;
  ConsistentPassValues(s);
  EXPECT_FLOAT_EQ(V(s.CutterPassDepth), 2.25f);
  s.CutterHeight = 10;
  s.CutterPasses = 3;
  ConsistentPassValues(s);
  EXPECT_NEAR(V(s.CutterPassDepth), 3.3333f, 1e-4);
  s.CutterPassRule = 1;
  s.CutterPassDepth = 3;
  ConsistentPassValues(s);
  EXPECT_EQ(V(s.CutterPasses), 4);
}

TEST_F(Stamp, EachPassBehindItsOwnHeaderClearingOnlyInTheLast) {
  PutRecords(kStampDrawingFile, Square(30, 30, 50, 50));
  TCorrectionSettingsRec s{};
  ReadSection(kCorrectionSection, &s, kCorrectionSectionSize);
  s.CutterTool = 3;
  s.CutterHeight = 9;
  s.CutterPassDepth = 2;
  s.CutterAngle = 10;
  s.CutterTipWidth = 1.5f;
  s.CutterTipOffset = 0;
  s.CutterPlungeAngle = 90;
  s.CutterClearScope = 2;
  s.CutterArtwork = 'E';
  s.CutterClearing = 'Y';
  s.KeepClearingApart = 0;
  struct Case {
    uint8_t method;
    bool lastHasMore;
  } cases[] = {{'Y', true}, {'K', false}};
  for (const Case& c : cases) {
    s.CutterClearing = c.method;
    CutWithSpecialCutter(s, BoxOf(30, 30, 50, 50));
    EXPECT_EQ(PendingErrorCode, 0) << c.method;
    const std::vector<int> blocks = ContoursPerBlock(GetRecords(WLayer(0)));
    ASSERT_EQ(blocks.size(), 5u) << c.method;  // passes to 2, 4, 6, 8 and 9
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(blocks[i], blocks[0]) << c.method << i;
    EXPECT_GE(blocks[0], 1);
    EXPECT_EQ(blocks[4] > blocks[0], c.lastHasMore) << c.method;
    EXPECT_TRUE(GetRecords(WLayer(1)).empty());
    EXPECT_TRUE(GetRecords(WLayer(10)).empty());
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
