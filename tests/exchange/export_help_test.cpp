// The export aids menu: which entry reaches which routine with which file
// and command code, when the job is shown, path smoothing and corner
// rounding with their settings, and the volume view's guard.
#include "exchange/output/export_help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "support/element_file_io.h"
#include "support/routine_recorder.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

class ExportHelp : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    WriteDefaultSettings();
    // These two texts are what the warning tests search for: "already" comes from 3102 and "No
    // tool records" from 508.
    WriteFile(kTextFileName, testing::MakeTextFile({{508, "No tool records"},
                                                    {3102, "The corners are already rounded."}},
                                                   3200));
    OpenTextFile();
    // This job holds a move and two draws but no op 156 record, which is why the volume view turns
    // it down until a test writes another.
    testing::PutRecords("VekAR1.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10)});
    TExportHelpRoutines& r = ExportHelpRoutines();
    recorder.Install(r.EditFileTools, "EditFileTools");
    recorder.Install(r.WriteToolListReport, "WriteToolListReport");
    recorder.Install(r.SortPathFileByTool, "SortPathFileByTool");
    recorder.Install(r.ResumeFromPosition, "ResumeFromPosition");
    recorder.Install(r.KeepOneToolBlock, "KeepOneToolBlock");
    recorder.Install(r.RemoveShortSegments, "RemoveShortSegments");
    recorder.Install(r.ClearSidePanel, "ClearSidePanel");
    recorder.Install(r.Show3DView, "Show3DView");
    recorder.Install(r.ScreenPictureMenu, "ScreenPictureMenu");
    recorder.Install(r.ShowHelp, "ShowHelp");
    recorder.Install(r.ShowJob, "ShowJob");
    // The routines that run under a command code record it too.
    r.PrintDrawing = [this] { recorder.calls.push_back("PrintDrawing@" + Code()); };
    r.VectorDataBrowser = [this](const std::string& f) {
      recorder.calls.push_back("VectorDataBrowser(" + f + ")@" + Code());
    };
    // " moved" is added when VekAR1.TMP yields no records during the call, which shows that the
    // job is then found only under the name passed in.
    r.VolumeViewCommand = [this](const std::string& f) {
      recorder.calls.push_back("VolumeViewCommand(" + f + ")@" + Code() +
                               (testing::GetRecords("VekAR1.TMP").empty() ? " moved" : ""));
    };
    r.ShowWarning = [this](const std::string& text) {
      recorder.calls.push_back("ShowWarning");
      warnings.push_back(text);
    };
    // Writes two fixed records to the target file, so a test can tell the rounded result from the
    // three-record job of SetUp.
    r.RoundCorners = [this](const std::string& s, const std::string& d, int16_t mode, float rad) {
      recorder.calls.push_back("RoundCorners(" + s + "," + d + "," + std::to_string(mode) + ")");
      radiusUsed = rad;
      testing::PutRecords(d, {Move(1, 1), Draw(2, 2)});
    };
    // The offered value is noted before the answer is looked up, so a cancelled prompt counts in
    // `asked` too. On cancel `v` stays as it was.
    r.AskValue = [this](const std::string&, const std::string&, float& v) {
      asked.push_back(v);
      if (answers.empty()) return false;
      v = answers.front();
      answers.pop_front();
      return true;
    };
    // The copy is taken before the pick is stored, so `menus` keeps each menu as the caller passed
    // it in.
    r.RunMenu = [this](TMenuRec& m) {
      menus.push_back(m);
      m.Selected = choices.empty() ? int16_t(0) : choices.front();
      if (!choices.empty()) choices.pop_front();
    };
    CommandCode = 3193;
  }
  void TearDown() override {
    // The installed lambdas hold `this`, so they have to leave the shared routine table before the
    // fixture is destroyed.
    ResetExportHelpRoutines();
    TempProgramFolder::TearDown();
  }
  static std::string Code() { return std::to_string(CommandCode); }
  // Reads a float at byte offset `at` of settings section 23. The buffer holds 28 bytes, so `at`
  // may be 24 at most.
  static float Section23(uint16_t at) {
    uint8_t s[28];
    ReadSection(23, s, sizeof s);
    float v;
    std::memcpy(&v, s + at, sizeof v);
    return v;
  }
  // Plays one visit of the menu and returns its calls. Only the call list is cleared; `answers`,
  // `asked`, `warnings` and `menus` carry over between visits of the same test.
  std::string Run(std::deque<int16_t> picks) {
    choices = std::move(picks);
    recorder.calls.clear();
    ExportHelpMenu("JOB.TMP");
    return recorder.Joined();
  }

  testing::RoutineRecorder recorder;
  std::deque<int16_t> choices;
  std::deque<float> answers;
  std::vector<float> asked;
  std::vector<std::string> warnings;
  std::vector<TMenuRec> menus;
  float radiusUsed = 0;
};

TEST_F(ExportHelp, EntriesReachTheirRoutinesWithTheJobShownOnceWhereItIsNeeded) {
  // Entries 6, 7 and 12 are left out here, as they prompt or warn and have tests of their own.
  const std::string calls = Run({1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 14});
  EXPECT_EQ(calls,
            "EditFileTools(JOB.TMP); WriteToolListReport(JOB.TMP); SortPathFileByTool(JOB.TMP); "
            // 4 shows the job, 5 finds it shown.
            "ShowJob(JOB.TMP); ResumeFromPosition(VekAR1.TMP); KeepOneToolBlock(VekAR1.TMP); "
            // 8 and 9 run under their own codes; every entry from 6 on shows it anew.
            "PrintDrawing@3232; ShowJob(JOB.TMP); VectorDataBrowser(VekAR1.TMP)@5; "
            "ClearSidePanel(); Show3DView(8); Show3DView(9); ShowJob(JOB.TMP); "
            "ScreenPictureMenu(); ShowHelp(3193)");
  // Entries 8 and 9 ran under 3232 and 5, so the code from SetUp must have been put back.
  EXPECT_EQ(CommandCode, 3193);
  // The menu was run once per entry and once more to leave it.
  ASSERT_EQ(menus.size(), 12u);
  const TMenuRec& m = menus.front();
  // This is the entry preselected by the menu code, not the first pick, because the copy predates
  // the pick.
  EXPECT_EQ(m.Selected, 1);
  EXPECT_EQ(m.Icons[1], "Werkzeug");
  EXPECT_EQ(m.Icons[14], "HilfeText");
  EXPECT_EQ(m.Colours[14], 33);
  EXPECT_EQ(m.Colours[13], m.Colours[1]);
  EXPECT_TRUE(m.Items[15].empty());
}

TEST_F(ExportHelp, SmoothingAsksTheStoredToleranceAndKeepsTheAnswer) {
  const float before = Section23(kSmoothToleranceAt);
  // Cancelled: nothing runs, nothing changes.
  EXPECT_EQ(Run({6}), "ShowJob(JOB.TMP)");
  EXPECT_EQ(Section23(kSmoothToleranceAt), before);
  answers = {0.25f};
  EXPECT_EQ(Run({6}), "ShowJob(JOB.TMP); RemoveShortSegments(VekAR1.TMP,0)");
  EXPECT_EQ(Section23(kSmoothToleranceAt), 0.25f);
  // One prompt was cancelled and one answered. The second still offered the old tolerance, so the
  // cancel stored nothing.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], before);
}

TEST_F(ExportHelp, CornersAreRoundedOncePerVisitOfTheMenu) {
  // The second 7 warns without asking, so 2.5 stays queued for the next visit.
  answers = {1.5f, 2.5f};
  // Rounding twice in one visit warns the second time.
  EXPECT_EQ(Run({7, 7}),
            "ShowJob(JOB.TMP); RoundCorners(VekAR1.TMP,VekAR2.TMP,0); ShowJob(JOB.TMP); "
            "ShowWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("already"), std::string::npos);
  EXPECT_EQ(radiusUsed, 1.5f);
  EXPECT_EQ(Section23(kCornerRadiusAt), 1.5f);
  // The rounded file took the place of the job.
  const testing::Records job = testing::GetRecords("VekAR1.TMP");
  ASSERT_EQ(job.size(), 2u);
  EXPECT_EQ(float(job[1].X), 2.0f);
  // A new visit may round again.
  EXPECT_EQ(Run({7}), "ShowJob(JOB.TMP); RoundCorners(VekAR1.TMP,VekAR2.TMP,0)");
  EXPECT_EQ(radiusUsed, 2.5f);
}

TEST_F(ExportHelp, TheVolumeViewNeedsToolRecordsAndShowsTheJobUnderItsBackupName) {
  EXPECT_EQ(Run({12}), "ShowJob(JOB.TMP); ShowWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("No tool records"), std::string::npos);
  // With an op 156 record in the job, the same entry now gets past the guard.
  testing::PutRecords("VekAR1.TMP", {{156, 1000, 2, 5}, Move(0, 0), {12, 10, 0, -1}});
  EXPECT_EQ(Run({12}), "ShowJob(JOB.TMP); VolumeViewCommand(VekAR1.BAK)@1203 moved");
  // All three records are back under VekAR1.TMP once the view returns, so the renaming lasts only
  // for the call.
  EXPECT_EQ(testing::GetRecords("VekAR1.TMP").size(), 3u);
  EXPECT_EQ(CommandCode, 3193);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
