// The bytes of a language text file for tests: `records` records of the
// fixed width, holding the given texts by number and blanks elsewhere.
#pragma once

#include <filesystem>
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

// The shipped language text file copied into the program folder (the
// current folder) and opened in place of the one open now.
inline void OpenShippedTexts() {
  CloseTextFile();
  std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / kTextFileName, kTextFileName,
                             std::filesystem::copy_options::overwrite_existing);
  OpenTextFile();
}

// The shipped language texts open for a scope and closed again however it
// ends, for a test whose fixture opens no text file.
struct ScopedShippedTexts {
  ScopedShippedTexts() { OpenShippedTexts(); }
  ~ScopedShippedTexts() { CloseTextFile(); }
  ScopedShippedTexts(const ScopedShippedTexts&) = delete;
  ScopedShippedTexts& operator=(const ScopedShippedTexts&) = delete;
};

}  // namespace zarn::testing
