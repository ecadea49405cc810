// What the exporter tests share: the lines of a written text file (each
// must end with CR LF) and the arc tolerance of the exports set in the
// settings, so that arcs are written as they stand (0) or fitted first.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings_file.h"

namespace zarn::testing {

inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    out.push_back(text.substr(from, end - from));
  EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
  return out;
}

inline void SetExportArcTolerance(float tolerance) {
  std::vector<uint8_t> general(kSectionSizes[0]);
  ReadSection(0, general.data(), uint16_t(general.size()));
  std::memcpy(general.data() + 27, &tolerance, sizeof tolerance);
  WriteSection(0, general.data(), uint16_t(general.size()));
}

}  // namespace zarn::testing
