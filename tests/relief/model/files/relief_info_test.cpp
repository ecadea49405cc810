/*
 * Checks what the relief information window draws and what its command does when there is no
 * relief. The first test writes a relief file, stretches it to full size, records the drawing
 * calls while the window is shown, and looks for the expected texts and picture names in that log.
 * The second counts message boxes instead. The fixture loads the texts and prepares the own
 * windows before a test, and closes the information window before the base class tears down.
 */
#include "relief/model/files/relief_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "relief/model/relief_fixture.h"
#include "support/message_boxes.h"
#include "ui/own_windows.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefInfoTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    InitOwnWindows();
  }
  void TearDown() override {
    CloseReliefInfo();
    ReliefFixture::TearDown();
  }
};

TEST_F(ReliefInfoTest, TheWindowShowsSizeCellsAndPictures) {
  // 1200 x 800 cells: (1200 x 800 x 2 + 128) / 1024 = 1875.1 KB.
  TReliefHeader h{};
  // Rows and columns differ (800 and 1200), so swapped axes would show up as wrong x and y texts.
  FillReliefHeader(h, 800, 1200, 0, 500, 0.5f, 0.25f, 0.01f, 10.0f, 20.0f, 0, "Info");
  WriteRelief("RELAR0.TMR", h, {});
  std::filesystem::resize_file(Path("RELAR0.TMR"), 128 + 2ull * 800 * 1200);
  std::vector<TDrawCall> log;
  // The log is a local vector, so recording has to be switched off again before the test returns.
  RecordDrawing(&log);
  ShowCurrentReliefInfo(1);
  RecordDrawing(nullptr);
  std::vector<std::string> texts, pictures;
  for (const TDrawCall& c : log) {
    if (c.op == "OutTextArial") texts.push_back(c.text);
    if (c.op == "DrawBitmapResource") pictures.push_back(c.text);
  }
  auto shown = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(shown("    1875")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(shown("x=    1200"));  // columns
  EXPECT_TRUE(shown("y=     800"));  // rows
  EXPECT_TRUE(shown("z=     500"));  // counts
  EXPECT_TRUE(shown("x= 600.000"));  // width in mm
  EXPECT_TRUE(shown("x=  10.000"));  // lower-left corner: the origin
  EXPECT_TRUE(shown("y=  20.000"));
  EXPECT_TRUE(shown("x= 609.500"));  // upper-right corner: 1199 x 0.5 + 10
  EXPECT_TRUE(shown("z=  0.0100"));  // the height step
  // The button's picture, then the seven of the rows.
  EXPECT_EQ(pictures, (std::vector<std::string>{"Abbruch", "SPEICHE", "ReliefRaster", "AbmessungXY",
                                                "ABLinksUnten", "ABRechtsOben", "VerzerrenXYZ",
                                                "AKTNAVIG"}));
}

TEST_F(ReliefInfoTest, WithoutAReliefTheCommandShowsText42) {
  const uint32_t boxes = testing::CountMessageBoxes([] { ReliefInfoCommand(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
