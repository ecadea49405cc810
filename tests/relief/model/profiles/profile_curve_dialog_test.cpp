// The profile-curve dialog driven by clicks: saving under a new name,
// opening profile files with and without parameters, cancelling, and the
// preview of the curve with its control arms.
#include "relief/model/profiles/profile_curve_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "relief/model/profiles/polyline_editor.h"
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

std::array<uint8_t, 420> Section45() {
  std::array<uint8_t, 420> s{};
  ReadSection(kProfileSettingsSection, s.data(), uint16_t(s.size()));
  return s;
}

class ProfileCurveDialogTest : public testing::DialogFolder {
 protected:
  ProfileCurveDialogTest()
      : DialogFolder({{2168, "Profile curve"}, {2169, "Height"}, {2170, "Start"},
                      {2171, "Length"}, {2172, "Start angle"}, {2173, "End angle"},
                      {1936, "Profile shapes"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    std::filesystem::create_directories(Path("PROJECT"));
    ResetProfileFileDialog();
  }
  void TearDown() override {
    ResetProfileFileDialog();
    DialogFolder::TearDown();
  }
  // The title icons of the window at the right edge of the 800 x 600 screen.
  static int32_t IconY() { return ScreenTop + 15 + 15; }
  static constexpr int32_t kCancelX = 799 - 26 + 11;
  static constexpr int32_t kOkX = 799 - 48 + 11;
  static constexpr int32_t kSaveUnderX = 799 - 70 + 11;
  static constexpr int32_t kOpenX = 799 - 92 + 11;
  void ChooseWith(const std::string& name) {
    ProfileFileDialog = [name](const std::string&, const std::string&, uint8_t, uint8_t,
                               std::string& chosen) { chosen = name; };
  }
};

TEST_F(ProfileCurveDialogTest, SaveUnderANewNameWritesTheCurve) {
  const std::string name = ProjectFolder() + "NEW.PLI";
  ChooseWith(name);
  std::deque<platform::Message> steps;
  ClickIn(steps, kSaveUnderX, IconY());
  ClickIn(steps, kCancelX, IconY());
  Feed(steps);
  std::string chosen;
  EXPECT_EQ(ProfileCurveChooser(chosen, 255, TWindowRec{}, 0), kCurveResultCancel);
  EXPECT_EQ(chosen, name);
  // Kind 0 with its defaults (1, 0, 2, 90, 0): the header and 21 points.
  const std::vector<TProfilePointRec> r = PointFile(name);
  ASSERT_EQ(r.size(), 25u);
  EXPECT_EQ(r[0].Op, 135);
  EXPECT_FLOAT_EQ(float(r[0].Y), 1);
  EXPECT_EQ(r[2].Op, 137);
  EXPECT_FLOAT_EQ(float(r[2].Y), 90);
  EXPECT_NEAR(r[24].X, 2, 1e-5);
  EXPECT_NEAR(r[24].Y, 1, 1e-5);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(ProfileCurveDialogTest, OpeningAFileWithoutParametersEndsWithOk) {
  const std::string name = ProjectFolder() + "PLAIN.PLI";
  PutPoints(name, {{11, 0, 0}, {10, 1, 0.5f}, {10, 2, 1}});
  ChooseWith(name);
  std::deque<platform::Message> steps;
  ClickIn(steps, kOpenX, IconY());
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  std::string chosen;
  EXPECT_EQ(ProfileCurveChooser(chosen, 255, TWindowRec{}, 0), kCurveResultOk);
  EXPECT_EQ(chosen, name);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(PointFile(name).size(), 3u);  // not rewritten
  TProfileSettingsRec s{};
  ReadProfileSettings(s);
  EXPECT_EQ(s.Shape.Mode, 6);
  const float defaults[5] = {1, 0, 2, 90, 0};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(float(s.CurveKind0[i]), defaults[i]) << i;
}

TEST_F(ProfileCurveDialogTest, AHeaderBelowVersionSevenEndsAsOpenedWithoutWarning) {
  const std::string name = ProjectFolder() + "OLD.PLI";
  PutPoints(name, {{135, 6.5f, 1}, {136, 3, 4}, {137, 0.5f, 45}, {139, 10, 0},
                   {11, 0, 0}, {10, 1, 0.5f}, {10, 2, 1}});
  ChooseWith(name);
  std::deque<platform::Message> steps;
  ClickIn(steps, kOpenX, IconY());
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  std::string chosen;
  EXPECT_EQ(ProfileCurveChooser(chosen, 255, TWindowRec{}, 0), kCurveResultOpened);
  EXPECT_EQ(chosen, name);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  TProfileSettingsRec s{};
  ReadProfileSettings(s);
  EXPECT_FLOAT_EQ(float(s.CurveKind0[0]), 1);  // only OK stores the parameters
}

TEST_F(ProfileCurveDialogTest, CancelLeavesTheSettingsAlone) {
  const std::array<uint8_t, 420> before = Section45();
  std::deque<platform::Message> steps;
  ClickIn(steps, kCancelX, IconY());
  Feed(steps);
  std::string chosen;
  EXPECT_EQ(ProfileCurveChooser(chosen, 255, TWindowRec{}, 1), kCurveResultCancel);
  EXPECT_EQ(Section45(), before);
  EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(ProfileCurveDialogTest, AKindThreeCurveOpensAgainInItsOwnDialog) {
  // OK writes the kind-3 curve under the first free LINE name.
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Feed(steps);
  std::string chosen;
  EXPECT_EQ(ProfileCurveChooser(chosen, 255, TWindowRec{}, 3), kCurveResultOk);
  EXPECT_EQ(chosen, ProjectFolder() + "LINE0001.PLI");
  EXPECT_EQ(PointFile(chosen)[2].Op, 138);
  TProfileSettingsRec s{};
  ReadProfileSettings(s);
  const float p[5] = {0.5f, 0, 1.5f, -90, 0};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(float(s.CurveKind3[i]), p[i]) << i;

  // Opened again: no warning, its parameters, and OK keeps the file.
  ChooseWith(chosen);
  steps.clear();
  ClickIn(steps, kOpenX, IconY());
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  std::string again;
  EXPECT_EQ(ProfileCurveChooser(again, 255, TWindowRec{}, 3), kCurveResultOk);
  EXPECT_EQ(again, chosen);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
}

TEST_F(ProfileCurveDialogTest, ThePreviewShowsTheCurveItsArmsAndItsSize) {
  platform::Surface shot;
  std::deque<platform::Message> steps;
  UseInput(std::make_unique<testing::SnapshotWhenDone>(steps, shot, 2));
  std::string chosen;
  ProfileCurveChooser(chosen, 255, TWindowRec{}, 0);
  // The colours of the curve (1), the arms (13) and the run behind it (7).
  auto rgbOf = [](int16_t colour) {
    const platform::PaletteEntry& e = CurrentPalette()[size_t(colour)];
    return (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
  };
  if (const char* keep = std::getenv("ZARN_KEEP_SHOT")) platform::SaveSurfaceBmp(shot, keep);
  const uint32_t curve = rgbOf(1), arm = rgbOf(13), run = rgbOf(7);
  ASSERT_NE(curve, arm);
  // Kind 0 defaults: (0, 0) to (2, 1), the run to 2.3727 (half the arm
  // 0.7454 on). The area runs from (479, top + 48) to (791, top + 194); below
  // the 16 pixels of the size text and 5 spare at each side, 1 mm of height
  // takes 120 pixels (2.3727 mm would allow 127).
  const int32_t top = ScreenTop + 15;
  const int32_t x0 = 479 + 5, y0 = top + 194 - 5;
  const double scale = 120.0;
  auto near = [&](double x, double y, uint32_t colour) {
    const int32_t cx = int32_t(x0 + std::lround(x * scale));
    const int32_t cy = int32_t(y0 - std::lround(y * scale));
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if ((shot.At(cx + dx, cy + dy) & platform::kPixelMask) == colour) return true;
    return false;
  };
  EXPECT_TRUE(near(0, 0.3, arm));          // the arm P0-P1 straight up from (0, 0)
  EXPECT_TRUE(near(0.0787, 0.303, curve));  // the curve at t = 0.15 beside it
  EXPECT_FALSE(near(0.0787, 0.303, arm));
  EXPECT_TRUE(near(2.2, 1, run));          // the run at the end height
  // The marker square at P2 (1.2546, 1): its lower edge 2 pixels below.
  EXPECT_TRUE(near(1.2546, 1 - 2 / scale, arm));
  // The size text "2mm x 1mm" in the arm colour at the top right.
  int textPixels = 0;
  for (int32_t y = top + 48 + 1; y < top + 48 + 16; ++y)
    for (int32_t x = 791 - 70; x < 791 - 2; ++x)
      if ((shot.At(x, y) & platform::kPixelMask) == arm) ++textPixels;
  EXPECT_GT(textPixels, 30);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
