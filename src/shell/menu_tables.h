// The shell's menu tables: the tab-menu table and the shared command-name
// table, made on the first use of the menus and kept to the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

// One 45-byte entry of the tab menu: a length-prefixed text of at most 21
// characters, the signed 16-bit command code (little-endian; negative for a
// command that acts on the selection) and a length-prefixed picture name of
// at most 20 characters.
struct TTabMenuRec {
  uint8_t text[22];
  uint8_t codeBytes[2];
  uint8_t picture[21];

  std::string Text() const;
  void SetText(const std::string& s);  // cut to 21 characters
  int16_t Code() const {
    return int16_t(uint16_t(codeBytes[0]) | uint16_t(uint16_t(codeBytes[1]) << 8));
  }
  void SetCode(int16_t code) {
    codeBytes[0] = uint8_t(uint16_t(code));
    codeBytes[1] = uint8_t(uint16_t(code) >> 8);
  }
  std::string Picture() const;
  void SetPicture(const std::string& s);  // cut to 20 characters
};
static_assert(sizeof(TTabMenuRec) == 45, "the tab menu's entries are 45 bytes");

inline constexpr size_t kTabMenuEntries = 120;

// The tab-menu table (120 entries, zero-filled when made); null before the
// first EnsureMenuTables and after ReleaseMenuTables.
extern TTabMenuRec* TabMenuTable;

// Builds the tab menu of the current context into TabMenuTable. The menu
// code installs it; EnsureMenuTables runs it once, after the tables exist.
extern void (*BuildTabMenuHook)();

// On the first call: makes the tab-menu table and the command-name table
// (CommandNameTable), fills the latter and builds the tab menu through
// BuildTabMenuHook. Later calls do nothing until ReleaseMenuTables.
void EnsureMenuTables();

// The keyword of a command code, the tables made first when needed. The
// caller's code keeps its sign: the lookup works on a copy.
std::string CommandKeyword(int16_t code);

// The picture a menu shows beside a command: the command's keyword, or,
// for the codes the command-name table has no keyword for, a picture of the
// menus' own (empty when there is neither). The sign of the code is ignored.
std::string MenuPicture(int16_t code);

// The menus' own picture of a code without a keyword, empty for any other.
std::string MenuOnlyPicture(int16_t code);

// Frees both tables and clears the pointers (the end of the session).
void ReleaseMenuTables();

}  // namespace zarn
