// Parametric profile curves: the Bezier control points and points of the
// curve kinds, the files with their four header records, reading the
// parameters back per dialog kind, and the names of new curve files.
#include "relief/model/profiles/profile_curve_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/dialog_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

std::vector<TProfilePointRec> PointFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TProfilePointRec> r(b.size() / 9);
  if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 9);
  return r;
}

void PutPoints(const std::string& name, const std::vector<TProfilePointRec>& r) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 9));
}

class ProfileCurveFilesTest : public testing::DialogFolder {
 protected:
  ProfileCurveFilesTest()
      : DialogFolder({{120, "A profile file of this name"}, {121, "exists already."},
                      {122, "Overwrite it?"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    std::filesystem::create_directories(Path("PROJECT"));
    ResetProfileFileDialog();
  }
  void TearDown() override {
    ResetProfileFileDialog();
    DialogFolder::TearDown();
  }
};

TEST_F(ProfileCurveFilesTest, KindOneDefaultsFallFromTheStartHeightToZero) {
  // m = sqrt(1 + 4) / 3 = 0.745356; armX = armY = m (p2 2 and p0 - p1 1 are larger).
  TProfilePointRec P0, P1, P2, P3;
  uint8_t status = 0;
  float armX = 0;
  int32_t count = 0;
  std::vector<TElementRec> points;
  BuildProfileCurve(1, P0, P1, P2, P3, status, armX, count, points, 1, 0, 2, 0, 90);
  EXPECT_NEAR(P0.X, 0, 1e-4);
  EXPECT_NEAR(P0.Y, 1, 1e-4);
  EXPECT_NEAR(P1.X, 0.7454, 1e-4);
  EXPECT_NEAR(P1.Y, 1, 1e-4);
  EXPECT_NEAR(P2.X, 2.0, 1e-4);
  EXPECT_NEAR(P2.Y, 0.7454, 1e-4);
  EXPECT_NEAR(P3.X, 2, 1e-4);
  EXPECT_NEAR(P3.Y, 0, 1e-4);
  EXPECT_NEAR(armX, 0.7454, 1e-4);
  EXPECT_EQ(status, kCurveBuilt);
  ASSERT_EQ(count, 21);
  EXPECT_EQ(points[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(float(points[0].X), 0);
  EXPECT_FLOAT_EQ(float(points[0].Y), 1);
  for (int i = 1; i < 21; ++i) EXPECT_EQ(points[size_t(i)].Op, kOpDraw) << i;
  EXPECT_NEAR(points[20].X, 2, 1e-5);
  EXPECT_NEAR(points[20].Y, 0, 1e-5);
  // t = 1/2: (P0 + 3 P1 + 3 P2 + P3) / 8 = ((0 + 2.2361 + 6 + 2) / 8, (1 + 3 + 2.2361) / 8).
  EXPECT_NEAR(points[10].X, 1.2795, 1e-3);
  EXPECT_NEAR(points[10].Y, 0.7795, 1e-3);
}

TEST_F(ProfileCurveFilesTest, ControlPointsOfTheOtherKinds) {
  struct Case {
    int32_t kind;
    float p[5];
    float p1x, p1y, p2x, p2y;
    int32_t count;
  } cases[] = {
      // Kind 0 defaults: straight up from (0, 0), level at (2, 1).
      {0, {1, 0, 2, 90, 0}, 0, 0.7454f, 1.2546f, 1, 21},
      // Kind 3 defaults built as kind 1: m = sqrt(0.25 + 2.25) / 3 = 0.52705,
      // armY = p0 - p1 = 0.5.
      {1, {0.5f, 0, 1.5f, -90, 0}, 0, 0, 0.9730f, 0, 21},
      // p0 equal to p1 in kind 0: armY 0, the control points on the heights.
      {0, {1, 1, 2, 45, 45}, 0.5270f, 1, 1.4730f, 1, 22},
      // Kind 2 falls to p1 and drops to 0: m = sqrt(4 + 1) / 3.
      {2, {2, 0.5f, 1, 0, 0}, 0.7454f, 2, 0.2546f, 0.5f, 22},
  };
  for (const Case& c : cases) {
    TProfilePointRec P0, P1, P2, P3;
    uint8_t status = 0;
    float armX = 0;
    int32_t count = 0;
    std::vector<TElementRec> points;
    BuildProfileCurve(c.kind, P0, P1, P2, P3, status, armX, count, points, c.p[0], c.p[1],
                      c.p[2], c.p[3], c.p[4]);
    EXPECT_NEAR(P1.X, c.p1x, 1e-4) << c.kind;
    EXPECT_NEAR(P1.Y, c.p1y, 1e-4) << c.kind;
    EXPECT_NEAR(P2.X, c.p2x, 1e-4) << c.kind;
    EXPECT_NEAR(P2.Y, c.p2y, 1e-4) << c.kind;
    EXPECT_EQ(count, c.count) << c.kind;
  }
  TProfilePointRec P0, P1, P2, P3;
  uint8_t status = 0;
  float armX = 0;
  int32_t count = 7;
  std::vector<TElementRec> points;
  BuildProfileCurve(4, P0, P1, P2, P3, status, armX, count, points, 1, 0, 2, 0, 90);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, kCurveNotBuilt);
}

TEST_F(ProfileCurveFilesTest, ACurveFileStartsWithItsFourHeaderRecords) {
  std::string name = ProjectFolder() + "LINE0001.PLI";
  WriteProfileCurve({1, 0, 2, 0, 90}, 1, true, 255, name);
  const std::vector<TProfilePointRec> r = PointFile(name);
  ASSERT_EQ(r.size(), 25u);
  const TProfilePointRec header[4] = {{135, 7, 2}, {136, 1, 2}, {138, 0, 0}, {139, 90, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[size_t(i)].Op, header[i].Op) << i;
    EXPECT_FLOAT_EQ(float(r[size_t(i)].X), header[i].X) << i;
    EXPECT_FLOAT_EQ(float(r[size_t(i)].Y), header[i].Y) << i;
  }
  EXPECT_EQ(r[4].Op, kOpMove);
  EXPECT_FLOAT_EQ(float(r[4].Y), 1);
  EXPECT_NEAR(r[24].X, 2, 1e-5);

  // Kind 0 carries header type 1 and op 137; without the header only points.
  std::string plain = ProjectFolder() + "SPIE0001.PLI";
  WriteProfileCurve({1, 0, 2, 90, 0}, 0, true, 255, plain);
  EXPECT_FLOAT_EQ(PointFile(plain)[0].Y, 1);
  EXPECT_EQ(PointFile(plain)[2].Op, 137);
  std::string bare = ProjectFolder() + "BARE.PLI";
  WriteProfileCurve({1, 0, 2, 90, 0}, 0, false, 255, bare);
  EXPECT_EQ(PointFile(bare).size(), 21u);
  EXPECT_EQ(PointFile(bare)[0].Op, kOpMove);
}

TEST_F(ProfileCurveFilesTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
  std::string name = ProjectFolder() + "KEEP.PLI";
  PutPoints(name, {{kOpMove, 0, 0}, {kOpDraw, 1, 1}});
  std::deque<platform::Message> steps;
  Key(steps, "N");  // no: the save dialog is asked, which is cancelled
  Feed(steps);
  int dialogs = 0;
  ProfileFileDialog = [&](const std::string&, const std::string&, uint8_t kind, uint8_t mode,
                          std::string& chosen) {
    ++dialogs;
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(mode, 1);
    chosen.clear();
  };
  WriteProfileCurve({1, 0, 2, 0, 90}, 1, true, 255, name);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(PointFile(name).size(), 2u);
  EXPECT_NE(LastMessageBox().text.find("exists already."), std::string::npos);

  steps.clear();
  Key(steps, "Y");
  Feed(steps);
  WriteProfileCurve({1, 0, 2, 0, 90}, 1, true, 255, name);
  EXPECT_EQ(PointFile(name).size(), 25u);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(ProfileCurveFilesTest, HeadersAreReadBackByTheKindThatWroteThem) {
  // The kind-3 dialog writes through the kind-1 path: type 2 and op 138.
  const std::string line = ProjectFolder() + "LINE0007.PLI";
  WriteProfileCurveAny({0.8f, 0.2f, 1.2f, -30, 60}, 1, true, line);
  TCurveParams p{9, 9, 9, 9, 9};
  bool valid = false;
  uint32_t shown = LastMessageBox().shownCount;
  ReadProfileHeader(p, 3, valid, line);
  EXPECT_TRUE(valid);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  const TCurveParams expected{0.8f, 0.2f, 1.2f, -30, 60};
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;

  // A kind-0 dialog refuses it with the warning and keeps its parameters.
  testing::OpenShippedTexts();  // the warning in the words shown
  p = {1, 0, 2, 90, 0};
  std::deque<platform::Message> steps;
  Key(steps, "Enter");
  Feed(steps);
  ReadProfileHeader(p, 0, valid, line);
  EXPECT_FALSE(valid);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "Wrong kind of profile curve!");
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[3], 90);

  // An op 135 below 7 ends the scan quietly; a missing file changes nothing.
  TCurveHeader header{{{135, 6.5f, 1}, {136, 5, 5}, {137, 5, 5}, {139, 5, 0}}};
  valid = true;
  ParseProfileHeader(p, 0, valid, header);
  EXPECT_FALSE(valid);
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  // A header whose numbers are damaged gives no parameters.
  TCurveHeader damaged{{{135, 7, 1}, {136, std::nanf(""), 5}, {137, 5, 5}, {139, 5, 0}}};
  valid = true;
  ParseProfileHeader(p, 0, valid, damaged);
  EXPECT_FALSE(valid);
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[2], 2);
  valid = true;
  ReadProfileHeader(p, 0, valid, ProjectFolder() + "NONE.PLI");
  EXPECT_TRUE(valid);

  // An element file carries the header widened to 13 bytes.
  WriteProfileCurveAny({0.8f, 0.2f, 1.2f, -30, 60}, 1, false, "CURVE.TMP");
  p = {};
  ReadProfileHeader(p, 1, valid, "CURVE.TMP");
  EXPECT_TRUE(valid);  // no header: nothing to refuse
  EXPECT_FLOAT_EQ(p[0], 0);
  WriteProfileCurveAny({0.8f, 0.2f, 1.2f, -30, 60}, 1, true, "CURVE.TMP");
  ReadProfileHeader(p, 1, valid, "CURVE.TMP");
  EXPECT_FLOAT_EQ(p[4], 60);
  // Four header records, the start, the flat run to (0.2, 0.8), 20 curve points.
  EXPECT_EQ(ReadFile("CURVE.TMP").size(), 26u * 13);
}

TEST_F(ProfileCurveFilesTest, NewNamesTakeTheNextFreeNumber) {
  PutPoints(ProjectFolder() + "LINE0001.PLI", {{kOpMove, 0, 0}});
  PutPoints(ProjectFolder() + "LINE0002.PLI", {{kOpMove, 0, 0}});
  PutPoints(ProjectFolder() + "MINE.PLI", {{kOpMove, 0, 0}});
  struct Case {
    std::string name;
    int32_t prefixKind;
    std::string result;
  } cases[] = {
      {"", 1, ProjectFolder() + "LINE0003.PLI"},
      {"#Rad002.000", 1, ProjectFolder() + "LINE0003.PLI"},
      {"Standard.LG1", 0, ProjectFolder() + "SPIE0001.PLI"},
      {ProjectFolder() + "MINE.PLI", 1, ProjectFolder() + "MINE.PLI"},
      {"C:/OTHER/CURVE.PLI", 0, "C:/OTHER/CURVE.PLI"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    DefaultProfileName(name, 255, c.prefixKind);
    EXPECT_EQ(name, c.result) << c.name;
  }
  EXPECT_NE(cases[0].result.find("PROJECT/LINE0003.PLI"), std::string::npos);
}

TEST_F(ProfileCurveFilesTest, ChoosingANewNameDeletesTheFileOfThatName) {
  const std::string taken = ProjectFolder() + "OLD.PLI";
  PutPoints(taken, {{kOpMove, 0, 0}});
  ProfileFileDialog = [&](const std::string& folder, const std::string&, uint8_t, uint8_t,
                          std::string& chosen) {
    EXPECT_EQ(folder, ProjectFolder());
    chosen = taken;
  };
  std::string name;
  ChooseNewProfileName(name, 255);
  EXPECT_EQ(name, taken);
  EXPECT_FALSE(std::filesystem::exists(taken));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
