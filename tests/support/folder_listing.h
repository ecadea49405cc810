// The names of a folder's files, for tests that look at what a command left
// beside the file it wrote (a temporary file, a user's own file).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::testing {

// The names in the folder that begin with the prefix, sorted.
inline std::vector<std::string> FilesBeginning(const std::string& folder,
                                               const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zarn::testing
