/*
 * Plays the Stipplora and dither dialogs from two queues, one of menu rows and one of spinner
 * values, and checks the settings they leave behind. The fixture hooks the menu and the spinner,
 * so a dialog runs its own loop while each menu call takes the next row. A script therefore has to
 * end with the row that closes the dialog, 8 for Stipplora and 12 for dither, or with 0 for Esc.
 */
#include "raster/engrave/raster_dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "raster/engrave/raster_fixture.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The rows chosen one after the other, and the values the spinner answers.
class RasterDialogsTest : public testing::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    WriteRelief("RELAR0.TMR", Header16(2, 2, 0, 255, 0.01f), {{0, 255}, {255, 0}});
    RasterDialogRoutines().RunMenu = [this](TMenuRec& m) {
      shown.push_back(m);
      // An empty queue answers 0, the same as Esc, so a script that is too short ends the dialog
      // as cancelled.
      m.Selected = rows.empty() ? 0 : rows.front();
      if (!rows.empty()) rows.pop_front();
    };
    RasterDialogRoutines().AskRealSpinner = [this](const std::string&, float& v, float, float,
                                                   float, uint8_t& exit) {
      // The spinner is left with 2 even when no value is queued; v then keeps what the dialog
      // passed in.
      exit = 2;
      if (values.empty()) return;
      v = values.front();
      values.pop_front();
    };
  }
  void Stipplora(float tip, float pitch, std::deque<int16_t> chosen, std::deque<float> answers) {
    settings = ReadRasterSettings();
    settings.SetFloat(raster_field::kTipWidth, tip);
    // The settings hold no pitch, only the factor (pitch / tip / 2) squared: pitch 0.5 with tip
    // 0.1 is stored as 6.25.
    settings.SetFloat(raster_field::kCellFactor, StipploraCellFactor(pitch, tip));
    rows = std::move(chosen);
    values = std::move(answers);
    StipploraDialog(settings, exitState);
  }
  std::deque<int16_t> rows;
  std::deque<float> values;
  std::vector<TMenuRec> shown;
  TRasterSettings settings;
  uint8_t exitState = 0;
};

TEST_F(RasterDialogsTest, StipploraKeepsFourTipsACellAndStoresTheCellFactor) {
  struct Case {
    const char* what;
    float tip, pitch;
    std::deque<int16_t> rows;
    std::deque<float> values;
    float cellFactor;  // (pitch / tip / 2) squared
  };
  // Row 5 changes the pitch and row 1 the tip. Four tips of 0.1 need 0.4, so 0.3 is raised and
  // gives (0.4 / 0.1 / 2) squared = 4. In the last case the pitch stays at 0.6 while the tip
  // grows, so the factor falls from 9 to 4.
  const Case cases[] = {
      {"pitch 0.3 raised to 0.4", 0.1f, 0.5f, {5, 8}, {0.3f}, 4.0f},
      {"pitch 0.6 kept", 0.1f, 0.5f, {5, 8}, {0.6f}, 9.0f},
      {"tip 0.15 at pitch 0.6", 0.1f, 0.6f, {1, 8}, {0.15f}, 4.0f},
  };
  for (const Case& c : cases) {
    Stipplora(c.tip, c.pitch, c.rows, c.values);
    EXPECT_EQ(exitState, 2) << c.what;
    EXPECT_NEAR(settings.GetFloat(raster_field::kCellFactor), c.cellFactor, 1e-4) << c.what;
  }
}

TEST_F(RasterDialogsTest, MethodsOutsideTheDialogsAreTakenAsTheirNearest) {
  settings = ReadRasterSettings();
  settings.SetInt16(raster_field::kMethod, 9);
  rows = {8};
  StipploraDialog(settings, exitState);
  EXPECT_EQ(settings.GetInt16(raster_field::kMethod), 4);

  settings.SetInt16(raster_field::kMethod, 2);
  rows = {12};
  DitherDialog(settings, exitState);
  EXPECT_EQ(settings.GetInt16(raster_field::kMethod), 9);
  // The method row steps 8, 9, 10 and back to 8.
  settings.SetInt16(raster_field::kMethod, 8);
  rows = {10, 10, 10, 12};
  DitherDialog(settings, exitState);
  EXPECT_EQ(settings.GetInt16(raster_field::kMethod), 8);
}

TEST_F(RasterDialogsTest, EscapeWritesNothing) {
  const TRasterSettings before = ReadRasterSettings();
  testing::PutRecords(Layer(0), {{11, 1, 1, 0}});
  // ReadFile gets the bare name without its folder. If the path has no slash, npos + 1 wraps to 0
  // and the whole name is taken.
  const std::string layer = ReadFile(Layer(0).substr(Layer(0).find_last_of('/') + 1));
  for (uint8_t kind : {0, 1}) {
    // A changed value, then Esc.
    rows = {1, 0};
    values = {0.3f};
    EXPECT_FALSE(RasterEngraveCommand(kind)) << int(kind);
    EXPECT_EQ(ReadRasterSettings().Bytes, before.Bytes) << int(kind);
  }
  EXPECT_EQ(ReadFile(Layer(0).substr(Layer(0).find_last_of('/') + 1)), layer);
  EXPECT_FALSE(Exists(kDialogPictureFile));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
