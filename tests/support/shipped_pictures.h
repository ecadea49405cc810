// The shipped picture index (icons/index.txt of the build): which named
// pictures the build made, and whether each was drawn or generated.
#pragma once

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/build_paths.h"

namespace zarn::testing {

// The index key of a picture name as the program asks for it: "own:" for a
// name that starts with "_" (without it), else "library:", in lower case,
// since the program looks pictures up without regard to case.
inline std::string PictureIndexKey(const std::string& picture) {
  std::string key = !picture.empty() && picture[0] == '_' ? "own:" + picture.substr(1)
                                                          : "library:" + picture;
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Every picture of the shipped index by its key, with "drawn" or "generated".
inline std::map<std::string, std::string> ShippedPictureIndex() {
  std::map<std::string, std::string> pictures;
  std::ifstream in(std::string(ZARN_SHIPPED) + "/icons/index.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string space, name, size, kind;
    if (!(fields >> space >> name >> size >> kind) || space[0] == '#') continue;
    pictures[PictureIndexKey((space == "own" ? "_" : "") + name)] = kind;
  }
  return pictures;
}

// The keys of the pictures the build drew (not generated tiles).
inline std::set<std::string> DrawnPictureKeys() {
  std::set<std::string> drawn;
  for (const auto& [key, kind] : ShippedPictureIndex())
    if (kind == "drawn") drawn.insert(key);
  return drawn;
}

}  // namespace zarn::testing
