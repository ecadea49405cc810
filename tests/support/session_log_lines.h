// Reading the session log in tests: the lines that end with a text.
#pragma once

#include <fstream>
#include <string>

#include "foundation/checked_files.h"

namespace zarn::testing {

// The session log's lines whose text (after the number and " : ") ends with
// " " + text.
inline int CountLogLines(const std::string& text) {
  std::ifstream in(SessionLogPath(), std::ios::binary);
  std::string line;
  int n = 0;
  const std::string tail = " " + text;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      ++n;
  }
  return n;
}

}  // namespace zarn::testing
