// A user's run of the real program: the profile polyline from the Draw
// tab, a profile from the diagonal shape (height 2, lead-in 1, angle 30,
// flipped) saved as RAMP in the PROJECT folder, and the same run with the
// save dialog cancelled.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "relief/model/profiles/profile_curves.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TProfileSettingsRec Section45(const fs::path& home) {
  const std::string par = Bytes(home / "ZARN.PAR");
  TProfileSettingsRec s{};
  const size_t at = size_t(GetSectionOffset(45));
  if (par.size() >= at + sizeof s) std::memcpy(&s, par.data() + at, sizeof s);
  return s;
}

// At 800 x 600: the Draw tab, the profile polyline in the last row of the
// tab menu, the first item of its menu, the diagonal button of the palette
// and the four fields of its dialog.
std::string ToTheSaveDialog() {
  return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
         Click("670 109", 10) + Click("776 525", 10) + Click("650 500", 10) +
         Click("728 157", 10) + "text \"2\"\nkey Enter\n" + Idle(3) + "text \"1\"\nkey Enter\n" +
         Idle(3) + "text \"30\"\nkey Enter\n" + Idle(3) + "key Y\n" + Idle(3) + "key Enter\n" +
         Idle(10);
}

TEST(ProfileShapeRun, ADiagonalSavedAsRampInTheProjectFolder) {
  testing::ScriptedRun run("profile-ramp");
  ASSERT_EQ(run.Run(ToTheSaveDialog() + "text \"RAMP\"\nkey Enter\n" + Idle(10)), 0);
  // Flipped: (0, 2) (1, 2) (1 + 2 tan 30, 0) become (0, 0) (1, 0) (2.1547, 2).
  const std::string b = Bytes(run.home / "PROJECT" / "RAMP.PLI");
  ASSERT_EQ(b.size(), 27u);
  const TProfilePointRec expected[3] = {{11, 0, 0}, {10, 1, 0}, {10, 2.1547f, 2}};
  for (size_t i = 0; i < 3; ++i) {
    TProfilePointRec p{};
    std::memcpy(&p, b.data() + 9 * i, 9);
    EXPECT_EQ(p.Op, expected[i].Op) << i;
    EXPECT_NEAR(p.X, expected[i].X, 1e-4) << i;
    EXPECT_NEAR(p.Y, expected[i].Y, 1e-6) << i;
  }
  const TProfileSettingsRec s = Section45(run.home);
  EXPECT_EQ(s.Shape.Mode, 1);
  EXPECT_NEAR(s.Shape.Height, 2, 1e-6);
  EXPECT_NEAR(s.Shape.LeadIn, 1, 1e-6);
  EXPECT_NEAR(s.Shape.Angle, 30, 1e-6);
  EXPECT_NEAR(s.Shape.Tail, 0, 1e-6);
  EXPECT_EQ(s.Shape.Flip, 1);
  const std::string name(reinterpret_cast<const char*>(s.Shape.FileName + 1),
                         s.Shape.FileName[0]);
  EXPECT_EQ(name, (run.home / "PROJECT" / "RAMP.PLI").string());
}

TEST(ProfileShapeRun, ACancelledSaveLeavesTheShapeInItsWorkFileOnly) {
  testing::ScriptedRun run("profile-cancel");
  ASSERT_EQ(run.Run(ToTheSaveDialog() + "key Esc\n" + Idle(10)), 0);
  EXPECT_EQ(Bytes(run.home / "VekAR2.TMP").size(), 3u * 13);
  EXPECT_EQ(Section45(run.home).Shape.Mode, 0);
  EXPECT_EQ(Section45(run.home).Shape.FileName[0], 0);
  const fs::path project = run.home / "PROJECT";
  EXPECT_TRUE(!fs::exists(project) || fs::is_empty(project));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
