// The edit-command dispatcher: which routine each code reaches, which codes
// check for a selection first, and the codes that do nothing.
#include "drawing/edit_dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/main_window.h"
#include "support/routine_recorder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class EditRecorder : public testing::RoutineRecorder {
 public:
  EditRecorder() {
    TEditRoutines& r = EditRoutines();
// The list macro applies this to each of its routines: the name picks the table entry and, turned
// into text, becomes the name in the recording. The signature is not needed here.
#define ZARN_RECORD_ENTRY(name, signature) Install(r.name, #name);
    ZARN_EDIT_ROUTINES(ZARN_RECORD_ENTRY)
#undef ZARN_RECORD_ENTRY
  }
  // The routine table is global; without the reset it would keep pointing to entries installed for
  // a recorder that is gone.
  ~EditRecorder() { ResetEditRoutines(); }
};

// The calls of each row after the selection check and the button wait.
const std::map<int, std::string>& Rows() {
  // Built on the first call and then shared. A code may start several calls, as 59 does, and then
  // their order is part of the expectation. Codes 701 and 797 share a routine.
  static const std::map<int, std::string> rows = {
      {50, "HatchCommand()"},
      {51, "MillingKindMenu()"},
      {55, "ReverseSelection()"},
      {56, "StrokesToContours()"},
      {57, "ArrayCopy(0)"},
      {58, "ArrayCopy(1)"},
      {59, "SaveUndo(3); SplitAtCrossings(VekAR1.TMP,VekAR1.TMP); QueueSelectLayer()"},
      {60, "MirrorMenu()"},
      {61, "MirrorAboutLine()"},
      {62, "RotateMenu()"},
      {63, "DragTransform(5,0)"},
      {66, "ScaleMenu()"},
      {67, "MoveCopyMenu(false)"},
      {68, "MoveCopyMenu(true)"},
      {69, "DeleteSelection()"},
      {70, "ParallelLines()"},
      {71, "ToolCorrection(1)"},
      {72, "ToolCorrection(3)"},
      {73, "ToolCorrection(5)"},
      {74, "ContourOffsetCommand()"},
      {75, "SelectionToLayer(false)"},
      {76, "SelectionToLayer(true)"},
      {77, "SaveSelectionWithReference()"},
      {78, "PolarArray()"},
      {700, "MillingPathMenu()"},
      {701, "ContourMillCommand()"},
      {702, "LayerMachiningParameters()"},
      {703, "AlignSelectionToContour()"},
      {704, "OffsetInSteps()"},
      {705, "ToolCorrectionMenu()"},
      {706, "ArrayMenu()"},
      {707, "Gradient3DMenu()"},
      {708, "EditZCourse(VekAR1.TMP)"},
      {709, "InlayMenu()"},
      {710, "LaserDirections()"},
      {711, "OffsetSideMenu()"},
      {712, "OutlineCommand()"},
      {713, "InlayClearingCommand()"},
      {796, "DepthInfeedPath()"},
      {797, "ContourMillCommand()"},
      {798, "EngraveOnLine()"},
      {799, "InsertFileIntoSelection()"},
  };
  return rows;
}

std::string Dispatch(int code, EditRecorder& recorder) {
  // Cleared first, so the result holds the calls of this code alone.
  recorder.calls.clear();
  // The dispatcher takes no argument; it reads its code from this global.
  CommandCode = int16_t(code);
  EditCommandDispatch();
  return recorder.Joined();
}

TEST(EditDispatchTest, EveryCodeReachesItsRowAfterTheSelectionCheck) {
  EditRecorder recorder;
  // The selection check is replaced too, so its answer is set here: true lets the dispatcher go
  // on.
  recorder.answers["EnsureSelectionClean"] = true;
  auto check = [&](int code) {
    // These codes run without a selection. The last range begins at 791, so 790 still needs one.
    const bool free = code == 50 || code == 702 || code == 710 || code == 713 || code > 790;
    auto row = Rows().find(code);
    std::string expected = free ? "" : "EnsureSelectionClean(); ";
    expected += "WaitMouseRelease()";
    // Codes without a row (52-54, 64, 65, 79, 80, 714-795) do nothing more.
    if (row != Rows().end()) expected += "; " + row->second;
    // Comparing the whole text also proves that nothing extra was called, which is what matters
    // for codes without a row.
    EXPECT_EQ(Dispatch(code, recorder), expected) << code;
  };
  // Both ranges are walked without gaps, so a code newly given a routine fails here until Rows()
  // lists it.
  for (int code = 50; code <= 80; ++code) check(code);
  for (int code = 700; code <= 799; ++code) check(code);
}

TEST(EditDispatchTest, WithoutASelectionOnlyTheFreeCodesRun) {
  EditRecorder recorder;
  // With this answer the dispatcher must stop right after the check, before even waiting for the
  // mouse button.
  recorder.answers["EnsureSelectionClean"] = false;
  // 69 asks for a selection and, with none given, deletes nothing.
  EXPECT_EQ(Dispatch(69, recorder), "EnsureSelectionClean()");
  // 790 and 791 lie on either side of the boundary: the first stops at the check, the second skips
  // it and, having no row, only waits for the button.
  EXPECT_EQ(Dispatch(790, recorder), "EnsureSelectionClean()");
  EXPECT_EQ(Dispatch(60, recorder), "EnsureSelectionClean()");
  EXPECT_EQ(Dispatch(702, recorder), "WaitMouseRelease(); LayerMachiningParameters()");
  EXPECT_EQ(Dispatch(50, recorder), "WaitMouseRelease(); HatchCommand()");
  EXPECT_EQ(Dispatch(710, recorder), "WaitMouseRelease(); LaserDirections()");
  EXPECT_EQ(Dispatch(713, recorder), "WaitMouseRelease(); InlayClearingCommand()");
  EXPECT_EQ(Dispatch(791, recorder), "WaitMouseRelease()");
  EXPECT_EQ(Dispatch(799, recorder), "WaitMouseRelease(); InsertFileIntoSelection()");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
