// Profile curves: the standard kinds and named standard profiles, the
// shapes' arcs and disk, the resampling into the table of 10000 heights,
// reading and converting profile files, and densifying element records
// into point blocks.
#include "relief/model/profiles/profile_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

class ProfileCurvesTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    SilentMode = 0;
    ReliefState = 0;
  }
  void TearDown() override {
    ReliefState = 0;
    TempProgramFolder::TearDown();
  }
  // The text of the damaged-file message, the text file closed again
  // however the test ends.
  struct DamagedFileText {
    explicit DamagedFileText(const ProfileCurvesTest& test) {
      test.WriteFile(kTextFileName, testing::MakeTextFile({{58, "Invalid values or data!"}}, 100));
      OpenTextFile();
    }
    ~DamagedFileText() { CloseTextFile(); }
  };
  struct XY {
    float x, y;
  };
  static void ExpectPoints(const std::vector<TElementRec>& got, const std::vector<XY>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(+got[i].X, want[i].x, 1e-5) << i;
      EXPECT_NEAR(+got[i].Y, want[i].y, 1e-5) << i;
    }
  }
};

TEST_F(ProfileCurvesTest, StandardKindsOfLinesAndTheirFlips) {
  struct Case {
    int32_t kind;
    float h, w;
    std::vector<XY> points;
  };
  const std::vector<Case> cases = {
      {129, 2, 3, {{0, 2}, {3, 2}, {5, 0}}},      // flat for w, then down over h
      {0, 1.5f, 7, {{0, 1.5f}, {1.5f, 1.5f}}},     // w is not read
      {0, 1.5f, 0, {{0, 1.5f}, {1.5f, 1.5f}}},
      {128, 2, 9, {{0, 2}, {2, 2}}},
      {1, 2, 3, {{0, 0}, {2, 2}, {5, 2}}},         // up over h, then flat at h
      {8, 1, 1, {}},                               // kinds outside the table: nothing
      {131, 1, 1, {}},
      {200, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<TElementRec> points;
    int32_t count = -1;
    BuildStandardProfile(c.kind, points, count, c.h, c.w);
    EXPECT_EQ(count, int32_t(c.points.size()));
    ExpectPoints(points, c.points);
    if (!points.empty()) {
      EXPECT_EQ(points[0].Op, kOpMove);
      for (size_t i = 1; i < points.size(); ++i) EXPECT_EQ(points[i].Op, kOpDraw);
    }
  }
}

TEST_F(ProfileCurvesTest, ArcsFollowTheirCirclesAndKeepTheArcDensity) {
  ArcResolution = 7;
  // Kind 3 (h 1, w 2): from (0, 1) down the quarter circle about (0, 0) to
  // (1, 0), then flat to (3, 0).
  std::vector<TElementRec> p;
  int32_t count = 0;
  BuildStandardProfile(3, p, count, 1, 2);
  ASSERT_GE(count, 5);
  EXPECT_NEAR(+p[0].X, 0, 1e-6);
  EXPECT_NEAR(+p[0].Y, 1, 1e-6);
  for (int32_t i = 1; i + 1 < count; ++i) {
    EXPECT_NEAR(std::hypot(p[size_t(i)].X, p[size_t(i)].Y), 1.0, 1e-5) << i;
    EXPECT_GT(+p[size_t(i)].X, +p[size_t(i - 1)].X) << i;
  }
  EXPECT_NEAR(+p[size_t(count - 2)].X, 1, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 2)].Y, 0, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 1)].X, 3, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 1)].Y, 0, 1e-6);
  EXPECT_EQ(ArcResolution, 7);

  // Kind 2 (concave, flipped; h 1, w 0.5): from (0, 0) on the circle about
  // (1, 0) up to (1, 1), then flat at 1.
  BuildStandardProfile(2, p, count, 1, 0.5f);
  ASSERT_GE(count, 4);
  EXPECT_NEAR(+p[0].Y, 0, 1e-6);
  for (int32_t i = 1; i + 1 < count; ++i)
    EXPECT_NEAR(std::hypot(p[size_t(i)].X - 1.0, p[size_t(i)].Y), 1.0, 1e-5) << i;
  EXPECT_NEAR(+p[size_t(count - 2)].X, 1, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 2)].Y, 1, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 1)].X, 1.5, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 1)].Y, 1, 1e-5);
  EXPECT_EQ(ArcResolution, 7);

  // The disk: D 0 gives no sweep, the single point (0, 0) and the tail; a
  // depth of 2 on radius 5 ends at g = sqrt(25 - 9) = 4 on height 0, scaled.
  TProfileShapeRec disk{};
  disk.Mode = 7;
  disk.DiskRadius = 5;
  disk.DiskDepth = 0;
  disk.Tail = 2;
  BuildProfileShape(disk, p, count, 10);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(+p[0].X, 0, 1e-6);
  EXPECT_NEAR(+p[0].Y, 0, 1e-6);
  EXPECT_NEAR(+p[size_t(count - 1)].X, 2, 1e-5);
  disk.DiskDepth = 2;
  disk.DiskScale = 3;
  disk.Tail = 0;
  BuildProfileShape(disk, p, count, 10);
  EXPECT_NEAR(+p[0].Y, -6, 1e-5);
  EXPECT_NEAR(+p[size_t(count - 1)].X, 4, 1e-4);
  EXPECT_NEAR(+p[size_t(count - 1)].Y, 0, 1e-4);
  EXPECT_EQ(ArcResolution, 7);
}

TEST_F(ProfileCurvesTest, NamedStandardProfilesAreWrittenToStandardLg1) {
  std::string name = "#Rad004.000";
  ResolveStandardProfile(name, 255, 20);
  EXPECT_EQ(name, "Standard.LG1");
  const auto records = LoadWorkRecords<TElementRec>(WorkFolder + "Standard.LG1");
  ASSERT_GE(records.size(), 3u);
  EXPECT_NEAR(+records.front().X, 0, 1e-6);
  EXPECT_NEAR(+records.front().Y, 0.2, 1e-6);
  EXPECT_NEAR(+records.back().X, 0.2, 1e-5);
  EXPECT_NEAR(+records.back().Y, 0, 1e-5);
  for (const TElementRec& r : records) EXPECT_NEAR(std::hypot(r.X, r.Y), 0.2, 1e-5);

  // An empty name is the first one: the quarter circle from (0, 0) to (1, 1).
  name.clear();
  ResolveStandardProfile(name, 8, 20);
  EXPECT_EQ(name, "Standard");  // cut to the length
  const auto first = LoadWorkRecords<TElementRec>(WorkFolder + "Standard.LG1");
  ASSERT_FALSE(first.empty());
  EXPECT_NEAR(+first.back().X, 1, 1e-5);
  EXPECT_NEAR(+first.back().Y, 1, 1e-5);

  // Other names stay and nothing is written.
  std::remove((WorkFolder + "Standard.LG1").c_str());
  for (std::string other : {"#Rad006.000", "MY.PLI"}) {
    ResolveStandardProfile(other, 255, 20);
    EXPECT_TRUE(other == "#Rad006.000" || other == "MY.PLI");
  }
  EXPECT_FALSE(FileExistsQuiet(WorkFolder + "Standard.LG1"));
}

TEST_F(ProfileCurvesTest, ResamplingIntoTheTable) {
  auto table = std::make_unique<TProfileTableRec>();
  const std::vector<TProfilePointRec> p = {{11, 0, 0}, {10, 1, 2}, {10, 3, 2}};
  ResampleProfile(p, 3, *table, 10, 0.5f);
  EXPECT_FLOAT_EQ(table->Length, 30.0f);
  EXPECT_FLOAT_EQ(table->Step, 30.0f / 9999.0f);
  EXPECT_FLOAT_EQ(table->EndHeight, 1.0f);
  EXPECT_NEAR(table->Heights[3333], 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(table->Heights[9999], 1.0f);
  EXPECT_EQ(table->Heights[0], table->Heights[1]);
  EXPECT_NEAR(table->Heights[1666], 0.5f, 2e-4);  // x 0.5 on the rise
  float top = 0;
  ProfileMaxHeight(*table, top);
  EXPECT_FLOAT_EQ(top, 1.0f);
  EXPECT_TRUE(ProfileRises(*table));
  InvertProfileTable(*table);
  EXPECT_NEAR(table->Heights[9999], 0.0f, 1e-6);
  EXPECT_NEAR(table->Heights[1666], 0.5f, 2e-4);
  EXPECT_FLOAT_EQ(table->EndHeight, 1.0f);
  EXPECT_FALSE(ProfileRises(*table));

  // No points: length 0, step 1, end height 0.001 whatever the factors.
  ResampleProfile(p, 0, *table, 10, 5);
  EXPECT_EQ(table->Length, 0.0f);
  EXPECT_EQ(table->Step, 1.0f);
  EXPECT_EQ(table->EndHeight, 0.001f);
  EXPECT_EQ(table->Heights[500], 0.0f);

  // The first two points on one X above 0: the second point's height.
  const std::vector<TProfilePointRec> step = {{11, 2, 0}, {10, 2, 3}, {10, 4, 3}};
  ResampleProfile(step, 3, *table, 1, 1);
  EXPECT_FLOAT_EQ(table->Heights[1], 3.0f);
  EXPECT_FLOAT_EQ(table->Heights[4000], 3.0f);

  // A standard kind through the table: kind 1 (h 1, w 1) at factors 2 and 3.
  BuildStandardProfileTable(1, *table, 1, 1, 2, 3);
  EXPECT_FLOAT_EQ(table->Length, 4.0f);
  EXPECT_FLOAT_EQ(table->EndHeight, 3.0f);
  EXPECT_NEAR(table->Heights[2500], 1.5f, 1e-3);  // x 0.5 before the factor
}

TEST_F(ProfileCurvesTest, ProfileFilesByExtension) {
  // Header records at the front and in the middle; ".PLI" drops only the
  // front ones when reading a table, the ".LG1" form skips them anywhere.
  const std::vector<TProfilePointRec> pli = {
      {135, 7, 7}, {136, 7, 7}, {11, 0, 1}, {16, 2, 1}, {137, 9, 9}, {10, 4, 0}};
  SaveWorkRecords("P.PLI", pli);
  SaveWorkRecords("p.pli", pli);
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  ReadProfilePoints("P.PLI", points, count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(points[2].Op, 137);
  ReadProfilePoints("p.pli", points, count);
  EXPECT_EQ(count, 0);
  testing::PutRecords("P.LG1", {TElementRec{135, 1, 1, 0}, Move(0, 1), TElementRec{138, 5, 5, 0},
                                Draw(4, 0)});
  ReadProfilePoints("P.LG1", points, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(+points[1].X, 4.0f);

  // The conversion writes only the points, op 16 as op 10, Z 0.
  ConvertProfileFile("P.PLI", "OUT.TMP");
  const auto out = LoadWorkRecords<TElementRec>("OUT.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].Op, kOpMove);
  EXPECT_EQ(out[1].Op, kOpDraw);
  EXPECT_EQ(+out[1].X, 2.0f);
  EXPECT_EQ(out[2].Op, kOpDraw);
  EXPECT_EQ(+out[2].X, 4.0f);
  EXPECT_EQ(+out[2].Z, 0.0f);
  // An element source loses only its front header records.
  ConvertProfileFile("P.LG1", "OUT.TMP");
  EXPECT_EQ(LoadWorkRecords<TElementRec>("OUT.TMP").size(), 3u);

  // Another destination is emptied with the warning.
  const testing::ScopedShippedTexts texts;  // the warning in the words shown
  testing::PutRecords("OUT.LG1", {Move(1, 1)});
  const uint32_t boxes = testing::CountMessageBoxes([] { ConvertProfileFile("P.PLI", "OUT.LG1"); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Wrong extension for a profile curve!");
  EXPECT_EQ(GetFileSizeQuiet("OUT.LG1"), 0);
}

TEST_F(ProfileCurvesTest, PointsThatAreNoNumbersMakeTheFileDamaged) {
  const DamagedFileText texts(*this);
  const float nan = std::nanf(""), inf = INFINITY;
  auto bytes = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
  // 29 bytes: three points of 9 bytes, the second not a number, and two
  // bytes more.
  const TProfilePointRec pli[3] = {{11, 0, 0}, {10, nan, 1}, {10, 2, 1}};
  const TElementRec lg1[3] = {Move(0, 0), Draw(1, nan), Draw(2, 1)};
  const TProfilePointRec z2r[2] = {{11, 0, 0}, {10, inf, 1}};
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"NAN.PLI", bytes(pli, sizeof pli) + "xy"},
               {"NAN.LG1", bytes(lg1, sizeof lg1)},
               {"INF.Z2R", bytes(z2r, sizeof z2r)}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WriteFile(f.name, f.bytes);
    std::vector<TProfilePointRec> points;
    int32_t count = -1;
    EXPECT_EQ(testing::CountMessageBoxes([&] { ReadProfilePoints(f.name, points, count); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "Invalid values or data!");
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(points.empty());
    // The table of no points: length 0, step 1, end height 0.001.
    auto table = std::make_unique<TProfileTableRec>();
    EXPECT_EQ(testing::CountMessageBoxes([&] { LoadProfileTable(f.name, *table, 2, 3); }), 1u);
    EXPECT_EQ(table->Length, 0.0f);
    EXPECT_EQ(table->Step, 1.0f);
    EXPECT_EQ(table->EndHeight, 0.001f);
    for (float h : table->Heights) ASSERT_EQ(h, 0.0f);
  }
  // Points handed over in memory: the same table, without a message.
  auto table = std::make_unique<TProfileTableRec>();
  const std::vector<TProfilePointRec> p = {{11, 0, 0}, {10, 1, nan}, {10, 3, 2}};
  ResampleProfile(p, 3, *table, 1, 1);
  EXPECT_EQ(table->Length, 0.0f);
  EXPECT_EQ(table->EndHeight, 0.001f);
  EXPECT_EQ(table->Heights[5000], 0.0f);
}

// Finite points whose table overflows the float range are refused as a
// damaged file; huge points whose table fits are taken.
TEST_F(ProfileCurvesTest, PointsWhoseTableOverflowsMakeTheFileDamaged) {
  const DamagedFileText texts(*this);
  struct Case {
    const char* what;
    std::vector<TProfilePointRec> points;
    float lengthFactor, heightFactor;
    bool refused;
  };
  const Case cases[] = {
      // The rise from -3e38 to 3e38 is 6e38, beyond the float range.
      {"rise of 6e38", {{11, 0, -3e38f}, {10, 1, 3e38f}, {10, 2, 0}}, 1, 1, true},
      {"length 3e38 times 10", {{11, 0, 0}, {10, 3e38f, 1}}, 10, 1, true},
      {"height 3e38 times 2", {{11, 0, 0}, {10, 1, 3e38f}}, 1, 2, true},
      {"length 3e38", {{11, 0, 0}, {10, 3e38f, 1}}, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorkRecords("HUGE.PLI", c.points);
    auto table = std::make_unique<TProfileTableRec>();
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { LoadProfileTable("HUGE.PLI", *table, c.lengthFactor, c.heightFactor); });
    for (float h : table->Heights) ASSERT_TRUE(std::isfinite(h));
    if (c.refused) {
      EXPECT_EQ(boxes, 1u);
      EXPECT_EQ(LastMessageBox().text, "Invalid values or data!");
      EXPECT_EQ(table->Length, 0.0f);
      EXPECT_EQ(table->Step, 1.0f);
      EXPECT_EQ(table->EndHeight, 0.001f);
      EXPECT_EQ(table->Heights[5000], 0.0f);
      // Handed over in memory: the same table, without a message.
      EXPECT_FALSE(ResampleProfile(c.points, int32_t(c.points.size()), *table, c.lengthFactor,
                                   c.heightFactor));
      EXPECT_EQ(table->Length, 0.0f);
    } else {
      EXPECT_EQ(boxes, 0u);
      EXPECT_EQ(table->Length, 3e38f);
      EXPECT_EQ(table->EndHeight, 1.0f);
      EXPECT_NEAR(table->Heights[5000], 5000.0f / 9999.0f, 1e-5);
    }
  }
}

TEST_F(ProfileCurvesTest, DensifyingIntoPointBlocks) {
  TPointBlocks blocks;
  int32_t index = -1, fill = kPointBlockSize, total = 0;
  const std::vector<TElementRec> records = {Draw(5, 5), Move(0, 0), Draw(2.5f, 0), Draw(2.5f, 0),
                                            Draw(2.5f, 0.5f, -10000), TElementRec{kOpDraw3D, 3, 0.5f, 7}};
  DensifyElementRecords(records, int32_t(records.size()), index, fill, blocks, total, 1.0f, 0.0f);
  EXPECT_EQ(ReliefState, 0);
  // The first draw has no predecessor; the segment of length 0 adds nothing;
  // the pen-up draw is no segment; the op-12 draw of length 0.5 adds its
  // end; z below 0.01 becomes 0.01.
  ASSERT_EQ(total, 4);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(fill, 4);
  const TXYZPointRec* b = blocks[0].get();
  EXPECT_NEAR(+b[0].X, 0.8333, 1e-4);
  EXPECT_NEAR(+b[1].X, 1.6667, 1e-4);
  EXPECT_NEAR(+b[2].X, 2.5, 1e-6);
  EXPECT_NEAR(+b[3].X, 3.0, 1e-6);
  EXPECT_NEAR(+b[3].Y, 0.5, 1e-6);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(+b[i].Z, 0.01f);

  // A step of 0 densifies nothing; the counters stay.
  DensifyElementRecords(records, int32_t(records.size()), index, fill, blocks, total, 0.0f, 1.0f);
  EXPECT_EQ(total, 4);

  // A new block when the current one is full.
  fill = kPointBlockSize - 1;
  const std::vector<TElementRec> two = {Move(0, 0), Draw(2, 0)};
  DensifyElementRecords(two, 2, index, fill, blocks, total, 1.0f, 1.0f);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(fill, 2);
  EXPECT_EQ(total, 7);
  EXPECT_NEAR(+blocks[0][kPointBlockSize - 1].X, 0.6667, 1e-4);
  EXPECT_NEAR(+blocks[1][0].X, 1.3333, 1e-4);
  EXPECT_NEAR(+blocks[1][1].X, 2.0, 1e-6);
  FreePointBlocks(index, blocks);
  EXPECT_EQ(blocks[0], nullptr);
  EXPECT_EQ(blocks[1], nullptr);
}

TEST_F(ProfileCurvesTest, SettingsSectionDefaultsReadThroughTheRecords) {
  const std::vector<uint8_t> image = DefaultSectionImage(45);
  ASSERT_GE(image.size(), sizeof(TProfileSettingsRec));
  TProfileSettingsRec s{};
  std::memcpy(&s, image.data(), sizeof s);
  const TProfileShapeRec& shape = s.Shape;
  EXPECT_EQ(+shape.Limits.Max.X, 10.0f);
  EXPECT_EQ(+shape.Limits.Max.Y, 3.0f);
  EXPECT_EQ(+shape.Height, 1.0f);
  EXPECT_FLOAT_EQ(+shape.LeadIn, 0.1f);
  EXPECT_EQ(+shape.EndX, 2.0f);
  EXPECT_FLOAT_EQ(+shape.CtrlX, 0.1f);
  EXPECT_FLOAT_EQ(+shape.Ctrl2X, 1.2f);
  EXPECT_EQ(+shape.DiskRadius, 10.0f);
  EXPECT_EQ(+shape.DiskDepth, 8.0f);
  EXPECT_EQ(+shape.DiskScale, 1.0f);
  EXPECT_EQ(shape.Flip, 0);
  EXPECT_EQ(shape.FileName[0], 0);
  EXPECT_EQ(shape.Mode, 1);
  const float kind0[5] = {1, 0, 2, 90, 0}, kind3[5] = {0.5f, 0, 1.5f, -90, 0},
              kind1[5] = {1, 0, 2, 0, 90}, further[7] = {0, 90, 1, 0, 0, 0, 90};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(+s.CurveKind0[i], kind0[i]) << i;
    EXPECT_EQ(+s.CurveKind3[i], kind3[i]) << i;
    EXPECT_EQ(+s.CurveKind1[i], kind1[i]) << i;
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(+s.Further[i], further[i]) << i;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
