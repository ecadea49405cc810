// Stored lines of the dome, guide-curve, directional and mirrored surfaces
// with values no dialog lets through (numbers of 40 digits, beyond the
// float range, which read as infinite, and numbers outside the menus'
// limits), recomputed on a relief of 40 x 40 cells and on one of a single
// cell. A value the kind cannot use is taken as its menu limit or its
// default, so the hostile line computes exactly what the line with those
// values computes; the relief stays a relief of its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "relief/construct/arch_profile_editor.h"
#include "relief/construct/directional_surface.h"
#include "relief/construct/ellipsoid_dome.h"
#include "relief/construct/guide_curve_surface.h"
#include "relief/construct/mirrored_profile_surface.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "surface_kinds_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

class HostileLinesTest : public testing::SurfaceKindsFixture {
 protected:
  void SetUp() override {
    SurfaceKindsFixture::SetUp();
    std::filesystem::create_directories(ProjectFolder());
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  }
  // A flat relief of side x side cells of 0.5 mm at (0, 0).
  void Flat(uint16_t side) {
    TReliefHeader h{};
    FillReliefHeader(h, side, side, 0, 0, kCell, kCell, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(side, std::vector<int16_t>(side, 0)));
  }
  // The relief after object 1 of the line was recomputed over the outline
  // from a flat relief of the side.
  std::string Recomputed(uint16_t side, const std::string& line, const Records& outline,
                         const std::function<void(int32_t)>& recompute) {
    Flat(side);
    std::filesystem::remove(ObjectReliefFileName(1));
    WriteFile(kPropertyStoreName, "#000001\r\n" + line + "\r\n");
    testing::PutRecords(kSelectionFile, outline);
    recompute(1);
    PendingErrorCode = 0;
    return ReadFile(CurrentReliefName());
  }
  static Records Tagged(Records r) {
    r[0].Z = -1001;
    return r;
  }
};

TEST_F(HostileLinesTest, ValuesNoDialogLetsThroughComputeAsTheirLimitsOrDefaults) {
  // A semicircle profile for the directional surface, an arch for the
  // guide curves (in the project folder, where stored names are looked up).
  std::string semicircle;
  for (int i = 0; i <= 20; ++i) {
    const float x = float(i) / 10, y = float(std::sqrt(std::max(0.0, 1 - (x - 1.0) * (x - 1.0))));
    const TProfilePointRec p{uint8_t(i == 0 ? kOpMove : kOpDraw), x, y};
    semicircle.append(reinterpret_cast<const char*>(&p), sizeof p);
  }
  WriteFile(ProjectFolder() + "ARCH.PLI", semicircle);
  ASSERT_TRUE(WriteArchProfile({0, 0, 1.5f, 0, 0, 0, 0}, ProjectFolder() + "GUIDE.PLI"));
  TGuideCurve c1 = {Move(2, 4), Draw(18, 4)}, c2 = {Move(2, 16), Draw(18, 16)};
  AddGuideStartRecord(c1);
  AddGuideStartRecord(c2);
  const Records guides = Tagged(GuideCurveOutline(c1, c2, {}));
  const Records square = Tagged(testing::Square(2, 2, 18, 18));
  const Records centre = Tagged({Move(10, 10), Draw(10, 10)});
  // 10^39, beyond the float range.
  const std::string big = "1" + std::string(39, '0'), m = "-" + big;

  const struct Case {
    const char* what;
    std::string hostile, sane;
    const Records& outline;
    std::function<void(int32_t)> recompute;
    bool computes;  // on the 40 x 40 relief
    int16_t centre;  // the count at (10, 10) on it; -1: not checked
  } cases[] = {
      // Radii beyond the float range: the menu's 9999; a 5 mm cap of that
      // sphere is 5 mm high all over the 20 mm relief.
      {"dome radii", "ELLIPS -5 " + big + " " + big + " 4", "ELLIPS -5 9999 9999 4", centre, &RecomputeDome,
       true, 500},
      // A height beyond the float range: no dome.
      {"dome height", "ELLIPS " + big + " 3 3 4", "ELLIPS 0 3 3 4", centre, &RecomputeDome, false, 0},
      {"directional angle and base", "SURFAR " + big + " " + m + " \"ARCH.PLI\" \"*\" 4 0 0",
       "SURFAR 0 0 \"ARCH.PLI\" \"*\" 4 0 0", square, &RecomputeDirectional, true, -1},
      // Height, width, the second ridge value and the X scale beyond the
      // range: their defaults 1, 0.1, 0 and 1; the first ridge value, the Y
      // scale and the base outside the menu's limits: 0.99, 2 and 0.
      {"mirrored values",
       "SURFA2 " + big + " " + big + " 5 " + m + " " + big + " 7 -3 0 0 4",
       "SURFA2 1 0.1 0.99 0 1 2 0 0 0 4", square, &MirrorProfileRecompute, true, -1},
      // Target height and base: 0, the profile's own height.
      {"guide target and base", "LEITKU 0 " + big + " " + m + " 0 0 \"GUIDE.PLI\"",
       "LEITKU 0 0 0 0 0 \"GUIDE.PLI\"", guides, &GuideCurveSurfaceRecompute, true, -1},
  };
  const std::string flat40 = [&] {
    Flat(40);
    return ReadFile(CurrentReliefName());
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const uint16_t side : {uint16_t(40), uint16_t(1)}) {
      SCOPED_TRACE(side);
      const std::string hostile = Recomputed(side, c.hostile, c.outline, c.recompute);
      const std::string sane = Recomputed(side, c.sane, c.outline, c.recompute);
      EXPECT_TRUE(hostile == sane);
      EXPECT_EQ(hostile.size(), 128u + 2u * side * side);
      if (side != 40) continue;
      EXPECT_EQ(hostile != flat40, c.computes);
      if (c.centre >= 0) {
        EXPECT_EQ(RowsOf(CurrentReliefName(), 40)[19][20], c.centre);
      }
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
