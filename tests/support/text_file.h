// The bytes of a language text file for tests: `records` records of the
// fixed width, holding the given texts by number and blanks elsewhere.
#pragma once

#include <map>
#include <string>

#include "foundation/texts.h"

namespace zarn::testing {

inline std::string MakeTextFile(const std::map<int, std::string>& texts, int records) {
  std::string out;
  for (int n = 0; n < records; ++n) {
    auto it = texts.find(n);
    std::string rec = it == texts.end() ? std::string() : it->second;
    rec.resize(kTextWidth, ' ');
    out += rec + "\r\n";
  }
  return out;
}

}  // namespace zarn::testing
