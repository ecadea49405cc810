// Element records compared one by one, op exactly and the coordinates as
// floats (within four units in the last place), each failure naming the
// record.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "foundation/element_records.h"

namespace zarn::testing {

inline void ExpectRecordsEqual(const std::vector<TElementRec>& got,
                               const std::vector<TElementRec>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Op, want[i].Op) << i;
    EXPECT_FLOAT_EQ(got[i].X, want[i].X) << i;
    EXPECT_FLOAT_EQ(got[i].Y, want[i].Y) << i;
    EXPECT_FLOAT_EQ(got[i].Z, want[i].Z) << i;
  }
}

}  // namespace zarn::testing
