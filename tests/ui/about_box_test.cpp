/*
 * Checks the about box from its time and version strings up to the texts it puts on the screen.
 * The string functions are called directly, while the box itself runs against a headless window
 * with a recorded drawing log. The box test first prepares a text file and the stored running
 * times, then feeds a key and reads the log.
 */
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(AboutBox, RunningTimeText) {
  // 3725 is 1 * 3600 + 2 * 60 + 5. Hours are neither padded nor wrapped into days, so 360000 gives
  // 100h.
  const std::pair<uint32_t, const char*> cases[] = {
      {3725, "1h : 02min : 05sec"}, {0, "0h : 00min : 00sec"}, {59, "0h : 00min : 59sec"},
      {360000, "100h : 00min : 00sec"}};
  for (const auto& [seconds, text] : cases) {
    std::string out;
    FormatRunningTime(seconds, out);
    EXPECT_EQ(out, text) << seconds;
  }
}

class AboutBoxTest : public testing::TempProgramFolder {};

TEST_F(AboutBoxTest, TitleAndVersionLines) {
  testing::OpenShippedTexts();
  std::string title, version;
  GetTitleLine(title);
  GetVersionLine(version);
  CloseTextFile();
  EXPECT_EQ(title, "Zarn - CAD/CAM for milling/engraving machines");
  EXPECT_EQ(version, "Ver.: 8.011.3 180921");
  EXPECT_EQ(GetVersionLine(), version);
}

TEST_F(AboutBoxTest, TheBoxShowsNameVersionNoticeAndBothRunningTimes) {
  testing::EnsureHeadlessWindow(800, 600);
  WriteFile("ZARN.TX0", testing::MakeTextFile({{3019, "Time in commands"},
                                               {3020, "Total running time"},
                                               {9959, "What it is"}},
                                              10000));
  OpenTextFile();
  LoadSettings();
  uint8_t general[56] = {};
  ReadSection(0, general, sizeof general);
  // The stored total is 0 and 3725000 ms make 3725 s, so the total line can read 1h : 02min :
  // 05sec only if the box adds the milliseconds to it.
  const uint32_t ms = 3725000, seconds = 0;
  std::memcpy(general + kRunningMsOffset, &ms, 4);
  std::memcpy(general + kRunningSecondsOffset, &seconds, 4);
  WriteSection(0, general, sizeof general);
  std::vector<TDrawCall> calls;
  RecordDrawing(&calls);
  // The key is set up before the call, because the test gets control back only when the box has
  // closed.
  testing::UseFieldFeed(testing::KeyStrokeOf("Space"));
  ShowAboutWindow();
  RecordDrawing(nullptr);
  testing::SettleInput();
  CloseTextFile();
  std::vector<std::string> texts;
  for (const TDrawCall& c : calls)
    if (c.op.rfind("OutTextArial", 0) == 0) texts.push_back(c.text);
  for (const std::string& wanted :
       {std::string("Zarn"), std::string("What it is"),
        std::string(kVersionLine), std::string(kMakerNotice),
        std::string("Time in commands: 1h : 02min : 05sec"),
        std::string("Total running time: 1h : 02min : 05sec")})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), wanted), 2) << wanted;  // with its shadow
  EXPECT_EQ(KeyCount, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
