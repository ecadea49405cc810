/*
 * Checks how the relief state left by an operation is turned into a small result code, which
 * clears the state, and which of those codes then bring up a message box.
 */
#include "relief/filter/pending_relief_results.h"

#include <gtest/gtest.h>

#include "../../raster/patterns/pattern_fixture.h"
#include "foundation/silent_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefResultTest : public testing::PatternFixture {};

TEST_F(ReliefResultTest, TheStateBecomesAResultAndIsCleared) {
  const struct {
    int16_t state;
    // 1011 and 1105 have results of their own; 1, 2 and 1001 all give 4, so nearness to 1011 does
    // not count.
    int32_t result;
  } cases[] = {{0, 0}, {1011, 1}, {1105, 3}, {1, 4}, {2, 4}, {1001, 4}};
  for (const auto& c : cases) {
    ReliefState = c.state;
    EXPECT_EQ(TakeReliefResult(), c.result) << c.state;
    EXPECT_EQ(ReliefState, 0);
  }
}

TEST_F(ReliefResultTest, ReadAndDataFailuresAreShownOthersAreNot) {
  const struct {
    int32_t result;
    const char* text;  // nullptr: no box
  } cases[] = {{0, nullptr}, {1, "The file cannot be read!"}, {2, testing::kInvalidDataWording},
               {3, testing::kInvalidDataWording}, {4, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const uint32_t boxes = testing::CountMessageBoxes([&] { ShowReliefResultMessage(c.result); });
    EXPECT_EQ(boxes, c.text ? 1u : 0u);
    // Results 0 and 4 raise no box, so there is no text of theirs to compare.
    if (c.text) {
      EXPECT_EQ(LastMessageBox().text, c.text);
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
