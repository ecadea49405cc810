// Relief laser engraving in layers: the width, spacing and overlap rule,
// the layer depths of both orders, the coupled rows, and a whole run from
// the dialog's OK to the path layer, the path mark and the user's files.
#include "relief/milling/relief_laser_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "relief/model/files/relief_header.h"
#include "shell/path_layers.h"
#include "support/dialog_fixture.h"
#include "support/file_size_limit.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(LaserLayerRulesTest, WidthSpacingAndOverlap) {
  EXPECT_FLOAT_EQ(LaserSpacingForWidth(0.4f, 25), 0.3f);
  EXPECT_FLOAT_EQ(LaserLineWidth(0.3f, 25), 0.4f);
  EXPECT_FLOAT_EQ(LaserSpacingForWidth(0.2f, 50), 0.1f);
  // An overlap beyond 99 % counts as 99 %: no division by zero.
  EXPECT_NEAR(LaserLineWidth(0.01f, 100), 1.0f, 1e-5);
}

TEST(LaserLayerRulesTest, LayerDepthsOfBothOrders) {
  struct Case {
    float range, step;
    int16_t order;
    std::vector<float> depths;
  };
  const Case cases[] = {
      {2, 0.5f, 0, {0.5f, 1, 1.5f, 2}},
      {2, 0.5f, 1, {1.5f, 1, 0.5f, 0}},
      // A step beyond the range still engraves exactly one layer.
      {2, 5, 0, {5}},
      {2, 5, 1, {-3}},
  };
  for (const Case& c : cases) {
    float d[16];
    int32_t n = 0;
    LaserLayerDepths(c.range, c.step, c.order, d, n, 16);
    ASSERT_EQ(n, int32_t(c.depths.size())) << c.range << " " << c.step << " " << c.order;
    for (int32_t i = 0; i < n; ++i) EXPECT_FLOAT_EQ(d[i], c.depths[size_t(i)]);
  }
}

TEST(LaserLayerRulesTest, RowsTwoAndThreeHangTogether) {
  TLaserLayerValues v{};
  v.Linked = 'J';
  v.OneDirection = 1;
  CoupleLaserRows(v, 2);
  EXPECT_EQ(v.OneDirection, 0);
  v.OneDirection = 1;
  CoupleLaserRows(v, 3);
  EXPECT_EQ(v.Linked, 'N');
  // "N" in row 2 leaves row 3 alone, "J" in row 3 leaves row 2.
  v.OneDirection = 1;
  CoupleLaserRows(v, 2);
  EXPECT_EQ(v.OneDirection, 1);
  v.Linked = 'J';
  v.OneDirection = 0;
  CoupleLaserRows(v, 3);
  EXPECT_EQ(v.Linked, 'J');
}

class LaserLayerCommandTest : public testing::DialogFolder {
 protected:
  LaserLayerCommandTest()
      : DialogFolder({{8, "Write error"},
                      {139, "Line spacing"},
                      {2864, "Relief laser engraving in layers"}},
                     3000) {}
  static constexpr int32_t kOkX = 448 - 48 + 11, kOkY = 160 + 4 + 11;

  // 20 x 20 cells of 0.5 mm, a square 2 mm high in the middle (step 0.001).
  void WriteRelief() {
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 2000, 0.5f, 0.5f, 0.001f, 0, 0, 0, "Block");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) {
        const int16_t v = (r >= 5 && r < 15 && c >= 5 && c < 15) ? 2000 : 0;
        bytes.append(reinterpret_cast<const char*>(&v), 2);
      }
    WriteFile("RELAR0.TMR", bytes);
  }
  static void StoreValues(float step, uint8_t directions = 2, uint8_t outline = 'J') {
    TLaserLayerValues v{};
    v.Linked = 'N';
    v.Spacing = 0.3f;
    v.OneDirection = 0;
    v.Outline = outline;
    v.Directions = directions;
    v.Overlap = 25;
    v.DepthStep = step;
    v.Order = 0;
    WriteSection(kLaserLayerSection, &v, sizeof v);
  }
  static uint8_t PathMark() {
    // Settings section 5 (2862 bytes), the mark at byte 2723.
    std::vector<uint8_t> s(2862);
    ReadSection(5, s.data(), 2862);
    return s[2723];
  }
  static void ClearPathMark() {
    std::vector<uint8_t> s(2862);
    ReadSection(5, s.data(), 2862);
    s[2723] = 0;
    WriteSection(5, s.data(), 2862);
  }
  void RunWithOk() {
    std::deque<platform::Message> steps;
    ClickIn(steps, kOkX, kOkY);
    Feed(steps);
    ReliefLaserLayerCommand();
  }
};

TEST_F(LaserLayerCommandTest, OneLayerOfLinesAtItsDepthAndTheUsersFilesKept) {
  WriteRelief();
  StoreValues(5);  // more than the 2 mm range: one layer
  WriteFile("Scan0.TMP", std::string(64, '\x5a'));
  const std::string relief = ReadFile("RELAR0.TMR");
  RunWithOk();
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(ReadFile("Scan0.TMP"), std::string(64, '\x5a'));
  const std::string path = ReadFile(PathLayerFileName(0));
  ASSERT_GT(path.size(), 13u * 13u);
  std::vector<TElementRec> records(path.size() / sizeof(TElementRec));
  std::memcpy(records.data(), path.data(), records.size() * sizeof(TElementRec));
  // The laser clears around the raised square: lines over the frame
  // (0 .. 9.5 mm), none of them ending or running inside the square
  // (2.5 .. 7 mm, its inner part taken).
  int draws = 0, inside = 0, outside = 0;
  TElementRec prev{};
  for (const TElementRec& r : records) {
    if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      ++draws;
      const float mx = (prev.X + r.X) / 2, my = (prev.Y + r.Y) / 2;
      if (mx > 3.5f && mx < 6 && my > 3.5f && my < 6) ++inside;
      if (r.X < -1.6f || r.X > 10.6f || r.Y < -1.6f || r.Y > 10.6f) ++outside;
    }
    if (r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == kOpMove) prev = r;
  }
  // Two directions of lines 0.3 mm apart over 9.5 mm, and the outline.
  EXPECT_GT(draws, 2 * 30);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(PathMark(), 1);
}

TEST_F(LaserLayerCommandTest, ADepthStepOfAThousandthDoesNothing) {
  WriteRelief();
  StoreValues(0.001f);
  const std::string relief = ReadFile("RELAR0.TMR");
  RunWithOk();
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_FALSE(std::filesystem::exists(Path(PathLayerFileName(0))));
  EXPECT_EQ(PathMark(), 0);
}

// The relief widened by its border (2 cells a side: 24 x 24 cells, 1280
// bytes) does not fit under a limit of 1000 bytes a file, while the relief
// itself (928 bytes) does: the write error, and the relief, the path layer
// of an earlier run and its mark stay as they were.
TEST_F(LaserLayerCommandTest, ABorderWrittenShortStopsWithTheWriteErrorAndKeepsTheUsersFiles) {
  WriteRelief();
  StoreValues(5);
  WriteFile(PathLayerFileName(0), std::string(13 * 14, '\x21'));
  ClearPathMark();
  const std::string relief = ReadFile("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 928u);
  const uint32_t before = LastMessageBox().shownCount;
  {
    std::deque<platform::Message> steps;
    ClickIn(steps, kOkX, kOkY);
    Key(steps, "Enter");
    Feed(steps);
    const testing::FileSizeLimit disk(1000);
    ReliefLaserLayerCommand();
  }
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(ReadFile(PathLayerFileName(0)), std::string(13 * 14, '\x21'));
  EXPECT_EQ(PathMark(), 0);
}

TEST_F(LaserLayerCommandTest, AReliefCutShortIsToldAsDamagedBeforeTheDialog) {
  testing::OpenShippedTexts();
  WriteRelief();
  StoreValues(5);
  const std::string cut = ReadFile("RELAR0.TMR").substr(0, 928 - 20);
  WriteFile("RELAR0.TMR", cut);
  WriteFile(PathLayerFileName(0), std::string(13 * 14, '\x21'));
  ClearPathMark();
  const uint32_t before = LastMessageBox().shownCount;
  std::deque<platform::Message> steps;
  Key(steps, "Enter");
  Feed(steps);
  ReliefLaserLayerCommand();
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), cut);
  EXPECT_EQ(ReadFile(PathLayerFileName(0)), std::string(13 * 14, '\x21'));
  EXPECT_EQ(PathMark(), 0);
}

// Every direction hatches the layer's own contours: with three and more
// directions the layer is still engraved, and the lines run at 180 / n
// degree steps from 0.
TEST_F(LaserLayerCommandTest, EachDirectionHatchesTheLayerAtItsAngle) {
  const struct {
    uint8_t directions;
    std::set<int> angles;
  } cases[] = {
      {1, {0}},
      {2, {0, 90}},
      {3, {0, 60, 120}},
      {6, {0, 30, 60, 90, 120, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.directions));
    WriteRelief();
    StoreValues(5, c.directions, 'N');  // one layer, no outline: hatch lines only
    ClearPathMark();
    RunWithOk();
    EXPECT_EQ(PendingErrorCode, 0);
    PendingErrorCode = 0;
    const std::string path = ReadFile(PathLayerFileName(0));
    std::vector<TElementRec> records(path.size() / sizeof(TElementRec));
    std::memcpy(records.data(), path.data(), records.size() * sizeof(TElementRec));
    std::set<int> angles;
    TElementRec prev{};
    for (const TElementRec& r : records) {
      if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && std::hypot(r.X - prev.X, r.Y - prev.Y) > 0.5f) {
        double a = std::atan2(double(r.Y) - prev.Y, double(r.X) - prev.X) * 180.0 / M_PI;
        if (a < 0) a += 180.0;
        angles.insert(int(std::lround(a)) % 180);
      }
      if (r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == kOpMove) prev = r;
    }
    EXPECT_EQ(angles, c.angles);
    EXPECT_EQ(PathMark(), 1);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
