// A user's selection that a module parked in the intermediate and whose exit
// could not take it back: it waits there under the park mark while the user
// works on in 2D, until a later exit or start takes it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/left_selection.h"
#include "drawing/selection.h"
#include "support/element_file_io.h"

namespace zarn::testing {

class LeftParkedSelection {
 public:
  explicit LeftParkedSelection(const Records& records) : bytes_(RecordBytes(records)) {
    PutRecords(kSelectionFileName, records);
    SelectionActive = 1;
    MarkSelectionUserRecords();
    EXPECT_TRUE(ParkSelectionForModule());
  }
  // Still parked under the mark, byte for byte.
  void ExpectStillParked() const {
    EXPECT_TRUE(SelectionParked());
    EXPECT_EQ(RecordBytes(GetRecords(kIntermediateFile)), bytes_);
  }

 private:
  std::string bytes_;
};

}  // namespace zarn::testing
