// Small menu and text files for the menu tests: written into the test's
// program folder and opened as the program opens them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "shell/startup.h"

namespace zarn::testing {

struct MenuRec {
  std::string text;
  int code = 0;
  char key = ' ';
  char flag = ' ';
};
using MenuPages = std::map<int, std::vector<MenuRec>>;

// The bytes of a menu file: pages of 26 records of 42 bytes, as the
// converter writes them.
inline std::string MenuFileBytes(const MenuPages& pages) {
  std::string out;
  const int last = pages.empty() ? -1 : pages.rbegin()->first;
  for (int p = 0; p <= last; ++p) {
    auto it = pages.find(p);
    for (size_t i = 0; i < 26; ++i) {
      MenuRec r;
      if (it != pages.end() && i < it->second.size()) r = it->second[i];
      std::string rec(40, ' ');
      rec.replace(0, r.text.size(), r.text);
      rec[28] = r.flag;
      rec[35] = r.key;
      std::string code = std::to_string(r.code);
      code.insert(0, 4 - code.size(), ' ');
      rec.replace(36, 4, code);
      out += rec + "\r\n";
    }
  }
  return out;
}

// The bytes of a language text file holding the given texts.
inline std::string TextFileBytes(const std::map<int, std::string>& texts) {
  const int last = texts.empty() ? 0 : texts.rbegin()->first;
  std::string out;
  for (int n = 0; n <= last; ++n) {
    auto it = texts.find(n);
    std::string rec = it == texts.end() ? std::string() : it->second;
    rec.resize(40, ' ');
    out += rec + "\r\n";
  }
  return out;
}

// Opens `path` as the menu file, as the start-up does.
inline void OpenMenuFileAt(const std::string& path) {
  if (MenuFileVar.IsOpen()) Close(MenuFileVar);
  Assign(MenuFileVar, path);
  Reset(MenuFileVar, 1, 0);
}

inline void CloseMenuFileIfOpen() {
  if (MenuFileVar.IsOpen()) Close(MenuFileVar);
}

// The texts the tab menu reads.
inline std::map<int, std::string> TabTexts() {
  return {{692, "File"},           {693, "Draw"},          {694, "Nodes"},
          {695, "Toolpath"},       {696, "Relief VTR"},    {697, "Relief"},
          {1694, "Machining"},     {2399, "Import/export"}, {2831, "Transform"},
          {2885, "Text lines"},    {3937, "Objects"},      {3938, "Textures"},
          {3939, "Milling"}};
}

}  // namespace zarn::testing
