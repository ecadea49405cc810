// The machine window's loop with the main input loop replaced by a list of
// command codes: the refusals of the tool commands, the job's tool list
// and the end of the window at a code of 9900 or above.
#include "machine/machine_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "job_fixture.h"
#include "shell/dispatcher.h"
#include "support/message_boxes.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::JobToolRec;
using testing::Move;
using testing::ToolBlock;

class MachineWindowTest : public testing::JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{2443, "No tool measuring"},
                                                    {1605, "for this machine."},
                                                    {1995, "Tool measuring is off."},
                                                    {1996, "Switch it on"},
                                                    {1997, "first."}},
                                                   6000));
    OpenTextFile();
    testing::PutRecords(Path("JOB.TMP"),
                              ToolBlock(JobToolRec({.plunge = 0.5f}),
                                        {Move(0, 0), Draw(10, 0), Draw(10, 10)}));
    DispatchRoutines().MainInputLoop = [this] {
      CommandCode = codes_.empty() ? int16_t(9998) : codes_.front();
      if (!codes_.empty()) codes_.pop_front();
      ++asked_;
    };
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  }
  void TearDown() override {
    // Boxes answer themselves only in these tests.
    testing::UseInput(std::make_unique<testing::QuietBackend>());
    ResetDispatchRoutines();
    JobRunTest::TearDown();
  }
  // Runs the window on the job with the type and tool-measuring byte;
  // the texts of the boxes it showed.
  std::vector<std::string> RunWindow(uint8_t type, uint8_t measuring) {
    rec_.Type = type;
    rec_.ToolMeasuring = measuring;
    WriteMachineRec(rec_);
    std::vector<std::string> boxes;
    const uint32_t before = LastMessageBox().shownCount;
    RunMachineWindow(Path("JOB.TMP"));
    if (LastMessageBox().shownCount != before) boxes.push_back(LastMessageBox().text);
    shown_ = LastMessageBox().shownCount - before;
    return boxes;
  }

  std::deque<int16_t> codes_;
  int asked_ = 0;
  uint32_t shown_ = 0;
};

TEST_F(MachineWindowTest, ToolCommandsAreRefusedWithoutToolMeasuring) {
  // Byte 2 at 0: both tool commands only warn, with texts 1995 to 1997.
  codes_ = {3210};
  std::vector<std::string> boxes = RunWindow(2, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Tool measuring is off.\r\nSwitch it on\r\nfirst.");
  codes_ = {3214};
  boxes = RunWindow(2, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Tool measuring is off.\r\nSwitch it on\r\nfirst.");
  // A vav machine measures no tools, whatever byte 2 says.
  codes_ = {3214};
  boxes = RunWindow(4, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "No tool measuring\r\nfor this machine.");
}

TEST_F(MachineWindowTest, ACodeOf9900OrAboveEndsTheWindow) {
  codes_ = {1106, 3226, 9999, 3210};
  RunWindow(2, 0);
  EXPECT_EQ(asked_, 3);
  EXPECT_EQ(CommandCode, 9999);
  EXPECT_EQ(shown_, 0u);
  // The preview leaves the view type of the job.
  EXPECT_EQ(ViewType, kJobViewType);
}

TEST_F(MachineWindowTest, AnEmptyJobFileOpensNoLoop) {
  // The question for a default tool is answered no: the job stays unusable.
  testing::PutRecords(Path("JOB.TMP"), {});
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  codes_ = {3210};
  RunWindow(2, 0);
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(shown_, 1u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
