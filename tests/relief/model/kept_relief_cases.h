// A command on the current relief that must fail whole: a table of cases
// (the relief as written beforehand, the file-size limit that stands for a
// full disk, the error text expected), each run under its limit and checked
// for one error box with that text and the relief byte for byte as written,
// with no temporary file left beside it.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "relief/model/files/relief_header.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"

namespace zarn::testing {

struct TKeptReliefCase {
  const char* name;
  std::string relief;
  rlim_t limit;  // RLIM_INFINITY: no limit
  const char* text;
};

inline void ExpectReliefKept(const std::vector<TKeptReliefCase>& cases,
                             const std::function<void()>& command) {
  for (const TKeptReliefCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(CurrentReliefName(), std::ios::binary | std::ios::trunc) << c.relief;
    uint32_t boxes = 0;
    {
      const FileSizeLimit limit(c.limit);
      boxes = CountMessageBoxes(command);
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, c.text);
    std::ifstream in(CurrentReliefName(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.relief);
    EXPECT_EQ(FilesBeginning(WorkFolder, "RELAR0"), std::vector<std::string>{"RELAR0.TMR"});
  }
}

}  // namespace zarn::testing
