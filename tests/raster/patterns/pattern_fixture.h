// A program folder for the pattern chain: the relief fixture with the texts
// the chain shows, the depth switch cleared, and short helpers for the
// work files and for counting the boxes a step shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../relief/model/relief_fixture.h"
#include "foundation/checked_files.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn::testing {

inline constexpr const char* kTinyStepWording = "Spacing too small: nothing computed!";

class PatternFixture : public ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{28, "The file cannot be read!"},
                                           {29, "Abort the current operation?"},
                                           {42, "No data!"},
                                           {58, kInvalidDataWording},
                                           {3948, "This tool cannot engrave a Sulcade!"},
                                           {5750, kTinyStepWording},
                                           {5751, "Pattern too large: it was cut short!"}},
                                          5800));
    OpenTextFile();
    DepthFromZeroFlag = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    DepthFromZeroFlag = 0;
    ReliefFixture::TearDown();
  }

  // A relief of rows x columns cells of 1 mm at the origin, step 0.1 mm,
  // its rows given top row first.
  void WriteSteppedRelief(const std::string& name, const std::vector<std::vector<int16_t>>& rows) {
    int16_t lo = rows[0][0], hi = rows[0][0];
    for (const auto& r : rows)
      for (int16_t v : r) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), int32_t(rows[0].size()), lo, hi, 1, 1, 0.1f, 0, 0,
                     0, "Test");
    WriteRelief(name, h, rows);
  }
  // A flat relief: every cell the same count.
  void WriteFlatRelief(const std::string& name, uint16_t rows, uint16_t columns, int16_t value) {
    WriteSteppedRelief(name, std::vector<std::vector<int16_t>>(rows, std::vector<int16_t>(columns, value)));
  }
};

}  // namespace zarn::testing
