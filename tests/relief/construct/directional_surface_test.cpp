// The directional profile surface: ribs across the direction carrying the
// stretched profile, their orientation, the stored line and a profile too
// short to use, which the command still stores.
#include "relief/construct/directional_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "machining/surface_properties.h"
#include "relief/model/raster/relief_command_support.h"
#include "surface_kinds_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class DirectionalSurfaceTest : public testing::SurfaceKindsFixture {
 protected:
  // A semicircle of length 2 and height 1 as a point file, its top (1, 1)
  // one of its points.
  void WriteSemicircle(const std::string& name) const {
    std::string bytes;
    for (int i = 0; i <= 40; ++i) {
      const float x = float(i) / 20, y = float(std::sqrt(std::max(0.0, 1 - (x - 1.0) * (x - 1.0))));
      const TProfilePointRec p{uint8_t(i == 0 ? kOpMove : kOpDraw), x, y};
      bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    WriteFile(name, bytes);
  }
};

TEST_F(DirectionalSurfaceTest, AngleZeroStretchesTheProfileAlongVerticalRibs) {
  WriteSemicircle("ARCH.PLI");
  testing::PutRecords(kSelectionFile, testing::Square(0, 0, 40, 10));
  ComputeDirectional(4, 0, 0, 0, 0, "ARCH.PLI", "", 0);
  // The profile's top, 1 mm, times 10 / 2 along the row at Y 5.
  for (float x = 1; x <= 39; x += 0.5f) EXPECT_NEAR(CellAt(x, 5), 500, 1) << x;
  // The rib of 10 mm steps in 21 parts: the row at Y 2.5 holds step 5, at
  // 50 / 21 = 2.381 mm, profile X 0.476: 0.851 (the semicircle's chord
  // between X 0.45 and 0.5) x 5 = 4.257 mm.
  EXPECT_NEAR(CellAt(20, 2.5f), 426, 1);
}

TEST_F(DirectionalSurfaceTest, AngleNinetyTurnsTheRibsIntoHorizontalChords) {
  WriteSemicircle("ARCH.PLI");
  testing::PutRecords(kSelectionFile, testing::Square(0, 0, 40, 10));
  ComputeDirectional(4, 0, 0, 0, 90, "ARCH.PLI", "", 0);
  // Chords of 40 mm: the profile scaled by 40 / 2; its top in the middle.
  EXPECT_NEAR(CellAt(20, 5), 2000, 2);
  EXPECT_NEAR(CellAt(20, 2), 2000, 2);
  // A quarter along the chord: sqrt(1 - 0.5^2) x 20 = 17.32 mm.
  EXPECT_NEAR(CellAt(10, 5), 1732, 12);
}

TEST_F(DirectionalSurfaceTest, ScaleCurveFromTheTailEndScalesTheRibs) {
  WriteSemicircle("ARCH.PLI");
  // A ramp from 0 to 1 over 40 mm.
  std::string bytes;
  for (const TProfilePointRec p : {TProfilePointRec{kOpMove, 0, 0}, TProfilePointRec{kOpDraw, 40, 1}})
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  WriteFile("RAMP.PLI", bytes);
  testing::PutRecords(kSelectionFile, testing::Square(0, 0, 40, 10));
  ComputeDirectional(4, 0, 0, 0, 0, "ARCH.PLI", "RAMP.PLI", 0);
  // Side 0 measures from the tail end (the left edge for angle 0).
  EXPECT_NEAR(CellAt(10, 5), 125, 2);
  EXPECT_NEAR(CellAt(30, 5), 375, 2);
}

TEST_F(DirectionalSurfaceTest, StoredLineQuotesTheNamesAndReadsTheStarAsNoScaleCurve) {
  TDirectionalSurfaceProps p;
  p.Angle = 30;
  p.LowerLimit = 0.5f;
  p.Profile = "ARCH.PLI";
  p.Mode = 4;
  p.Value6 = 2;
  p.Direction = 1;
  EXPECT_EQ(DirectionalSurfaceValues(p), "30 0.5 \"ARCH.PLI\" \"*\" 4 2 1");
  WriteFile(kPropertyStoreName, "#000001\r\nSURFAR " + DirectionalSurfaceValues(p) + "\r\n");
  TDirectionalSurfaceProps back;
  back.ScalingProfile = "old";
  ASSERT_TRUE(ReadDirectionalSurfaceProperties(1, back));
  EXPECT_EQ(back.Profile, "ARCH.PLI");
  EXPECT_EQ(back.ScalingProfile, "");
  EXPECT_EQ(back.Direction, 1);
}

TEST_F(DirectionalSurfaceTest, ProfileShorterThanAHundredthComputesNothing) {
  std::string bytes;
  for (const TProfilePointRec p : {TProfilePointRec{kOpMove, 0, 0}, TProfilePointRec{kOpDraw, 0.005f, 1}})
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  WriteFile("SHORT.PLI", bytes);
  testing::PutRecords(kSelectionFile, testing::Square(0, 0, 40, 10));
  ComputeDirectional(4, 0, 0, 0, 0, "SHORT.PLI", "", 0);
  EXPECT_EQ(CellAt(20, 5), 0);
  EXPECT_FALSE(FileExistsQuiet(ObjectCopyName()));
}

TEST_F(DirectionalSurfaceTest, CommandWithAProfileShorterThanAHundredthStillStoresTheObject) {
  std::string bytes;
  for (const TProfilePointRec p : {TProfilePointRec{kOpMove, 0, 0}, TProfilePointRec{kOpDraw, 0.005f, 1}})
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  WriteFile("SHORT.PLI", bytes);
  const std::string before = ReadFile(CurrentReliefName());
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, testing::Square(0, 0, 40, 10));
  };
  std::vector<uint8_t> kinds;
  ConstructionFrameRoutines().ChooseCurveOfKind = [&kinds](std::string& name, const TWindowRec&,
                                                           uint8_t kind) {
    kinds.push_back(kind);
    name = "SHORT.PLI";
  };
  // First round: the profile entry; then the accept entry.
  int rounds = 0;
  ConstructionFrameRoutines().RunMenu = [&rounds](TMenuRec& menu) {
    if (rounds++ == 0) {
      menu.Selected = 1;
      return;
    }
    menu.Selected = 0;
    for (size_t i = 1; i < menu.Items.size(); ++i)
      if (menu.Items[i] == "Calculate") menu.Selected = int16_t(i);
  };
  DirectionalCommand(1);
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(kinds, std::vector<uint8_t>{0});
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nSURFAR 0 0 \"SHORT.PLI\" \"*\" 4 0 0\r\n");
  // The outline went to the relief layer, not back to the free contours.
  EXPECT_EQ(testing::GetRecords(ReliefDrawingLayerFile).size(), 5u);
  EXPECT_TRUE(testing::GetRecords(kIntermediateFile).empty());
}

TEST_F(DirectionalSurfaceTest, RecomputeOfAStoredObjectRaisesItsRibs) {
  // A stored name is looked up in the project folder.
  std::filesystem::create_directories(ProjectFolder());
  WriteSemicircle(ProjectFolder() + "ARCH.PLI");
  WriteFile(kPropertyStoreName, "#000001\r\nSURFAR 0 0 \"ARCH.PLI\" \"*\" 4 0 0\r\n");
  testing::Records square = testing::Square(0, 0, 40, 10);
  square[0].Z = -1001;
  testing::PutRecords(kSelectionFile, square);
  RecomputeDirectional(1);
  EXPECT_NEAR(CellAt(20, 5), 500, 1);
  EXPECT_TRUE(FileExistsQuiet(ObjectReliefFileName(1)));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
