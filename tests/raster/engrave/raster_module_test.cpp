/*
 * Drives the raster module's command loop, wizard, output command and job repeat without a user.
 * The fixture replaces the dispatcher's input routine with a queue of command codes, and single
 * tests hook the menu or the export menu to choose items and record what they were given. Results
 * are then read back from globals such as CommandCode and RasterWizardStep, from the stored
 * settings and from the files left behind. Since these globals and routine tables outlive a test,
 * hooks are installed after a reset and the dispatcher's are reset again at the end.
 */
#include "raster/engrave/raster_module.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "ncout/nc_settings.h"
#include "raster/engrave/raster_fixture.h"
#include "relief/model/files/relief_commands.h"
#include "shell/dispatcher.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"
#include "ui/picture_builders.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include <cstring>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class RasterModuleTest : public testing::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    ResetDispatchRoutines();
    // Each call stands for one turn of waiting for input and hands over the next queued code. An
    // empty queue yields 9998, which ends the loop, so a test that queues too few codes finishes
    // instead of hanging.
    DispatchRoutines().MainInputLoop = [this] {
      ++turns;
      CommandCode = codes.empty() ? int16_t(9998) : codes.front();
      if (!codes.empty()) codes.pop_front();
    };
    DispatchRoutines().ShowMenuPageWithPicture = [](int16_t, const std::string&) {};
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  }
  void TearDown() override {
    // The input stub captures this fixture, so it has to go before the fixture does; a later call
    // would reach a destroyed object.
    ResetDispatchRoutines();
    RasterFixture::TearDown();
  }
  std::deque<int16_t> codes;
  int turns = 0;
};

TEST_F(RasterModuleTest, CodesBelow9998KeepTheLoopRunning) {
  struct Case {
    std::deque<int16_t> codes;
    int turns;
    int16_t last;
  };
  // In the first case 9997, 9900 and 1102 each lead to another turn and 9998 ends the loop on the
  // fourth. In the second, 9999 ends it on the first turn. The ending code stays in CommandCode
  // for the caller.
  for (const Case& c : {Case{{9997, 9900, 1102, 9998}, 4, 9998}, Case{{9999}, 1, 9999}}) {
    codes = c.codes;
    turns = 0;
    RasterModuleLoop();
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(CommandCode, c.last);
  }
}

TEST_F(RasterModuleTest, OutputWithoutReliefOrPathsSaysNoData) {
  std::vector<std::string> exported;
  RasterModuleRoutines().ExportMenu = [&](const std::string& f) { exported.push_back(f); };
  testing::PutRecords(Layer(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  // Layer 0 already holds two records, but the relief file exists with no content. That alone must
  // be enough for the message and for keeping the export menu closed.
  CreateEmptyFile(CurrentReliefName());
  TRasterLoopState state;
  EXPECT_EQ(testing::CountMessageBoxes([&] { RunRasterCommand(9926, state); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
  EXPECT_TRUE(exported.empty());

  // With a relief the paths go to the export menu through VekAR1.TMP.
  WriteRelief("RELAR0.TMR", Header16(1, 2, 0, 10, 0.1f), {{0, 10}});
  InputKey = 255;
  RunRasterCommand(9926, state);
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_NE(exported[0].find("VekAR1.TMP"), std::string::npos);
  EXPECT_EQ(CommandCode, 0);
}

TEST_F(RasterModuleTest, ToolIndexOutsideTheTableIsResetBeforeAMethod) {
  // 250 is refused as well as 300, so the valid indices end below it; -4 covers the lower side.
  // Index 7 further down shows that a valid choice is left alone.
  for (int16_t index : {300, -4, 250}) {
    EditSettings([index](TRasterSettings& s) { s.SetInt16(raster_field::kToolIndex, index); });
    CheckRasterTool();
    EXPECT_EQ(ReadRasterSettings().GetInt16(raster_field::kToolIndex), 0) << index;
  }
  EditSettings([](TRasterSettings& s) { s.SetInt16(raster_field::kToolIndex, 7); });
  CheckRasterTool();
  EXPECT_EQ(ReadRasterSettings().GetInt16(raster_field::kToolIndex), 7);
}

TEST_F(RasterModuleTest, LeavingAfterTheWizardsRestoresPaletteAndReliefView) {
  // Palette 1003 and view mode 3 differ from the 1006 and 1 expected inside the wizards, so a
  // missing restore cannot pass unnoticed.
  StorePaletteCode(1003);
  TReliefSettings relief = ReliefSettings();
  relief[6] = 3;
  WriteReliefSettings(relief);
  int menus = 0;
  std::vector<int16_t> paletteInside, viewModeInside;
  RasterModuleRoutines().RunMenu = [&](TMenuRec& m) {
    ++menus;
    paletteInside.push_back(StoredPaletteCode());
    viewModeInside.push_back(ReliefSettings()[6]);
    // Menus 1 and 3 get item 6, menus 2 and 4 get item 9. Each wizard therefore shows two menus,
    // and the codes 1753 and 1754 together give the four counted below.
    m.Selected = menus % 2 ? 6 : 9;  // next step, then end the wizard
  };
  codes = {1753, 1754, 9998};
  RasterModuleLoop();
  EXPECT_EQ(menus, 4);
  EXPECT_EQ(paletteInside, (std::vector<int16_t>{1006, 1006, 1006, 1006}));
  EXPECT_EQ(viewModeInside, (std::vector<int16_t>{1, 1, 1, 1}));
  EXPECT_EQ(RasterWizardStep, 0);
  // These are read after the loop has ended; the entries recorded above show that the second
  // wizard still ran with 1006 and 1.
  EXPECT_EQ(StoredPaletteCode(), 1003);
  EXPECT_EQ(ReliefSettings()[6], 3);
  EXPECT_EQ(ModuleMode, 0);
}

TEST_F(RasterModuleTest, WizardStepsActOnlyInTheirOwnStep) {
  std::deque<int16_t> items = {3, 6, 6, 6, 6, 6, 9};
  std::vector<uint8_t> steps;
  RasterModuleRoutines().RunMenu = [&](TMenuRec& m) {
    // The step is noted before the item is chosen, so steps[i] is the step in which items[i] was
    // picked. Item 9 must stay last: it ends the wizard before front() could be called on an empty
    // queue.
    steps.push_back(RasterWizardStep);
    m.Selected = items.front();
    items.pop_front();
  };
  TRasterLoopState state;
  RunRasterWizard(state);
  // Item 3 at step 0 does nothing; item 6 moves on up to step 4 and then
  // only beeps.
  EXPECT_EQ(steps, (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 4}));
}

TEST_F(RasterModuleTest, JobRepeatWithoutAStoredPictureSaysSo) {
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_FALSE(RepeatRasterJob()); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "No picture is stored for the job!");
  // With a name stored the message no longer applies. The repeat still returns false, as this test
  // creates no such picture, but shows no box.
  EditSettings([](TRasterSettings& s) { s.SetPictureName("picture.gif"); });
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_FALSE(RepeatRasterJob()); }), 0u);
}

TEST_F(RasterModuleTest, JobRepeatWithADamagedPictureKeepsTheReliefAndItsObjects) {
  WritePlate("RELAR0.TMR");
  WriteFile("RELRO1.TMR", "object");
  // Taken before the repeat, so that a relief replaced first and refused afterwards would show up
  // in the byte comparison.
  const std::string plate = ReadFile("RELAR0.TMR");
  WriteFile("job.pcx", std::string(100, '\x0A'));  // a PCX header cut short
  EditSettings([this](TRasterSettings& s) { s.SetPictureName(Path("job.pcx")); });
  // Silent, as the job repeat runs: a job run by mistake asks nothing.
  SilentMode = 1;
  EXPECT_FALSE(RepeatRasterJob());
  SilentMode = 0;
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_EQ(ReadFile("RELRO1.TMR"), "object");
}

TEST_F(RasterModuleTest, JobRepeatSizesTheStoredPictureAndWritesTheProgram) {
  // 201 x 151 pixels with the values 0..255, sized to 40 x 30 mm: cells of
  // 40 / 200 and 30 / 150 = 0.2 mm, height step 1 / (255 - 0 - 1).
  testing::BmpSpec layout;
  layout.width = 201;
  layout.height = 151;
  for (uint32_t i = 0; i < 256; ++i) layout.palette.push_back(i << 16 | i << 8 | i);
  // Pixel (0, 0) is 0 and pixel (1, 0) is 255; the others run from 128 to 128 + 63 = 191. Those
  // two pixels alone stretch the range to 0..255, on which the expected height step of 1 / 254
  // depends.
  WriteFile("job.bmp", testing::MakeBmp(layout, [](int x, int y) {
              return uint32_t(x == 0 && y == 0 ? 0 : (x == 1 && y == 0 ? 255 : 128 + (x + y) % 64));
            }));
  EditSettings([this](TRasterSettings& s) {
    s.SetPictureName(Path("job.bmp"));
    s.SetFloat(raster_field::kJobWidth, 40.0f);
    s.SetFloat(raster_field::kJobHeight, 30.0f);
    s.SetInt16(raster_field::kMethod, 1);
    s.SetFloat(raster_field::kCellFactor, 4.0f);
  });
  TExternalSetupRec setup;
  // The setup is read first and written back whole, so that only the export file name changes.
  ReadNcSetup(setup);
  const std::string target = Path("JOB.NC");
  // The name is stored as a length byte followed by its characters, without a terminator, so the
  // count can express at most 255 bytes.
  setup.AutoExportDataFile[0] = uint8_t(target.size());
  std::memcpy(setup.AutoExportDataFile + 1, target.data(), target.size());
  WriteNcSetup(setup);
  SilentMode = 1;
  ASSERT_TRUE(RepeatRasterJob());
  SilentMode = 0;
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(h.CellX, 0.2f);
  EXPECT_FLOAT_EQ(h.CellY, 0.2f);
  EXPECT_FLOAT_EQ(h.HeightStep, 1.0f / 254.0f);
  EXPECT_GT(Marks().size(), 100u);  // Stipplora plunges
  EXPECT_EQ(Layer0()[6].Op, 152);
  const std::string program = ReadFile("JOB.NC");
  EXPECT_NE(program.find('Z'), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
