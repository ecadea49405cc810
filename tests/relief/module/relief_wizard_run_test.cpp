// The relief wizard tried as a new user would, by the real program on a
// script, from an empty program folder: the wizard from the Modules menu, a
// small grey picture imported (a dome, 40 x 30 pixels), filter and mirror
// skipped with "next", the milling step with the start tools and the
// wizard's default pass (its tool a ball nose), the paths exported as DIN/ISO into RELIEF.TXT; then
// the placement menu, the word ZARN (fixture ZARN.LG1, block letters of
// 13-byte records) opened, centred and projected with a tool of 0.3 mm
// depth, and the projected paths in the 3D view. The NC program passes the
// RS-274 check; the snapshots show the steps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/module/relief_wizard.h"
#include "support/build_paths.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

// The settings section of the tool table.
constexpr int16_t kToolSection = 15;

// The colours of a row of a snapshot.
std::set<platform::Pixel> Colours(const platform::Surface& s, int y, int x1, int x2) {
  std::set<platform::Pixel> c;
  for (int x = x1; x < x2; ++x) c.insert(s.At(x, y));
  return c;
}

TEST(ReliefWizardRun, PictureToNcProgramAndLetteringOnTheRelief) {
  testing::ScriptedRun run("relief-wizard");
  for (const char* f : {"DOME.BMP", "ZARN.LG1"})
    fs::copy_file(fs::path(ZARN_FIXTURES) / "relief_wizard" / f, run.home / f);
  std::string s = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  s += Click("215 10", 10) + Click("258 181", 0) + "settle 20\n";  // Modules, Relief wizard
  s += run.Shot("step0.bmp");
  s += Click("551 231", 0) + "settle 20\n";                         // IMPORT
  // The file dialog opens on the shipped samples; the picture is named
  // with its folder. Its size dialog keeps the sizes it proposes.
  s += run.Shot("import.bmp");
  s += "text \"" + (run.home / "DOME.BMP").string() + "\"\nkey Enter\nsettle 40\nkey Esc\nsettle 20\n" +
       run.Shot("step1.bmp");
  s += Click("543 336", 0) + "settle 10\n" + Click("543 336", 0) + "settle 10\n";  // next twice
  s += run.Shot("step3.bmp");
  s += Click("551 294", 0) + "settle 40\n";                         // milling: the plan
  s += Click("543 175", 0) + "settle 60\n";                         // accepted
  s += Click("468 354", 0) + "settle 40\n" + run.Shot("milled3d.bmp");  // the 3D view
  s += Click("551 315", 0) + "settle 30\n";                         // export step
  s += Click("723 321", 0) + "settle 30\n";                         // DIN/ISO
  s += Click("625 335", 0) + "settle 30\n";                         // dialect 0, OK
  s += "text \"RELIEF.TXT\"\nkey Enter\nsettle 40\n";
  s += Click("782 317", 0) + "settle 20\n" + run.Shot("exported.bmp");  // export menu closed
  s += "key Esc\nsettle 10\n";                                      // step menu left
  s += Click("685 160", 0) + "settle 20\n";                         // Place drawing
  s += Click("475 121", 0) + "settle 20\n";                         // Open a drawing
  s += "text \"ZARN.LG1\"\nkey Enter\nsettle 20\n";
  s += Click("485 142", 0) + "settle 20\n";                         // Centre on the relief
  s += Click("480 247", 0) + "settle 20\n";                         // Project onto relief
  s += Click("350 265", 5) + "text \"0.3\"\nkey Enter\n" + Idle(5);  // plunge depth 0.3
  s += Click("602 14", 0) + "settle 40\n" + run.Shot("projected.bmp");
  s += Click("455 268", 0) + "settle 20\n" + Click("468 354", 0) + "settle 30\n";  // 3D view
  s += run.Shot("lettering3d.bmp");
  ASSERT_EQ(run.Run(s), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);

  // The milling plan's pass (the first with a tool) mills with a ball nose
  // of the start tools: a ball, no tip, no flank.
  const std::string settings = testing::ReadWholeFile(run.home / kSettingsFileName);
  const size_t plan = size_t(GetSectionOffset(kMillingPassSection));
  ASSERT_GE(settings.size(), plan + 60);
  int16_t tool = -1;
  for (size_t pass = 0; pass < 3 && tool < 0; ++pass)
    std::memcpy(&tool, settings.data() + plan + 29 * pass, sizeof tool);
  ASSERT_GE(tool, 0);
  const size_t at = size_t(GetSectionOffset(kToolSection)) + size_t(tool) * sizeof(TToolRec);
  ASSERT_GE(settings.size(), at + sizeof(TToolRec));
  TToolRec t{};
  std::memcpy(&t, settings.data() + at, sizeof t);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Name) + 1, t.Name[0]).rfind("Ball Nose", 0),
            0u)
      << "tool " << tool;
  EXPECT_GT(float(t.BallRadius), 0.0f) << "tool " << tool;
  EXPECT_EQ(float(t.TipRadius), 0.0f) << "tool " << tool;
  EXPECT_EQ(float(t.FlankAngle), 0.0f) << "tool " << tool;

  const std::string nc = testing::ReadWholeFile(run.home / "RELIEF.TXT");
  ASSERT_FALSE(nc.empty());
  EXPECT_NE(nc.find("G1 "), std::string::npos);
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{});

  platform::Surface shot;
  // The step menu: its five step labels; the marked one is the current step
  // (black text), the others grey. Rows from y 231, 21 pixels apart.
  const struct {
    const char* file;
    int current;
  } steps[] = {{"step0.bmp", 0}, {"step1.bmp", 1}, {"step3.bmp", 3}};
  for (const auto& st : steps) {
    ASSERT_EQ(platform::ReadBmpFile((run.base / st.file).string(), shot), platform::BmpError::None);
    for (int item = 0; item < 5; ++item) {
      const std::set<platform::Pixel> c = Colours(shot, 231 + 21 * item, 532, 600);
      bool black = false;
      for (platform::Pixel p : c) black = black || (p & platform::kPixelMask) == 0;
      EXPECT_EQ(black, item == st.current) << st.file << " item " << item + 1;
    }
  }
  // The 3D views draw their lines over the plain background.
  for (const char* f : {"milled3d.bmp", "lettering3d.bmp"}) {
    ASSERT_EQ(platform::ReadBmpFile((run.base / f).string(), shot), platform::BmpError::None);
    int lines = 0;
    for (int y = 100; y < 580; y += 4) lines += Colours(shot, y, 20, 400).size() > 1 ? 1 : 0;
    EXPECT_GT(lines, 40) << f;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
