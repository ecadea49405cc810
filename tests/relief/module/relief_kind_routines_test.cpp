// The kind table as the start-up fills it: a row has routines exactly when
// its kind is built.
#include "relief/module/relief_kind_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_recompute.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/files/relief_header.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The installation fills tables shared by the whole process. TearDown clears all four, since the
// picker test needs to begin with nothing installed.
class ReliefKindRoutinesTest : public testing::ReliefFixture {
 protected:
  void TearDown() override {
    ClearReliefKindRoutines();
    ResetReliefPickers();
    ReliefLayerHooks() = {};
    ResetReliefStampServices();
    ReliefFixture::TearDown();
  }
};

TEST_F(ReliefKindRoutinesTest, EveryKindHasItsCommandAndRecompute) {
  InstallReliefKindRoutines();
  // EXPECT rather than ASSERT, so one run names the code of each row that lacks a routine.
  for (const TReliefKindRow& r : ReliefKindTable()) {
    EXPECT_TRUE(r.Built()) << r.Code;
    EXPECT_TRUE(r.Routines.Command) << r.Code;
    EXPECT_TRUE(r.Routines.Recompute) << r.Code;
  }
}

TEST_F(ReliefKindRoutinesTest, ConstructionKindsReachTheRealPickers) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, 0, 100, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 2.0f, "Two");
  WriteRelief(CurrentReliefName(), h, {{40, 100}});
  float z = -1;
  // The picker not yet installed leaves its argument alone, so z keeps the -1 it was given. The
  // point (1, 0) lies on the second column, stored as 100, which the installed picker turns into a
  // height.
  ReliefPickers().HeightAtPoint(z, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(z, -1.0f);  // before the start-up's installation
  InstallReliefKindRoutines();
  ReliefPickers().HeightAtPoint(z, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(z, 3.0f);  // 100 x 0.01 + 2
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
