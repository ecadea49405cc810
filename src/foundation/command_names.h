// The command-name table: every command code that a menu can produce paired
// with a short keyword that names the command's 16 x 16 picture. A keyword
// that starts with "_" names one of the program's own pictures, any other a
// picture of the picture library. A negative stored code marks a command that
// acts on the selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

// One 23-byte entry exactly as it lies in the table block: the signed 16-bit
// code (little-endian), a length byte and up to 20 keyword characters.
struct TCommandNameRec {
  uint8_t codeBytes[2];
  uint8_t keywordLength;
  char keyword[20];

  int16_t Code() const {
    return int16_t(uint16_t(codeBytes[0]) | uint16_t(uint16_t(codeBytes[1]) << 8));
  }
  void SetCode(int16_t code) {
    codeBytes[0] = uint8_t(uint16_t(code));
    codeBytes[1] = uint8_t(uint16_t(code) >> 8);
  }
  // The keyword as a string (a length above 20 reads as 20).
  std::string Keyword() const;
};
static_assert(sizeof(TCommandNameRec) == 23, "the table's entries are 23 bytes");

inline constexpr size_t kCommandNameEntries = 700;
inline constexpr size_t kCommandNameRows = 698;  // entries 699 and 700 stay empty
inline constexpr size_t kCommandNameTableBytes = kCommandNameEntries * sizeof(TCommandNameRec);
static_assert(kCommandNameTableBytes == 16100);

// The shared table (700 entries); null until the shell first needs its menu
// tables, null again after it has released them.
extern TCommandNameRec* CommandNameTable;

// Fills a caller-supplied block of 700 entries: the fixed rows in their order
// in entries 1 to 698, then code 0 with an empty keyword in 699 and 700. The
// bytes behind each keyword are cleared so that the block's contents are
// always the same.
void BuildCommandNameTable(TCommandNameRec* block);

// Looks `code` up in `table` (700 entries): the keyword of the first entry
// whose absolute stored code equals `code`, else "". When the entry where
// the walk stopped holds a negative code, `code` is negated in place; a miss
// stops at entry 700 (code 0) and leaves it unchanged.
std::string LookUpCommandKeyword(const TCommandNameRec* table, int16_t& code);

// LookUpCommandKeyword in the shared table, which must exist (the shell's
// CommandKeyword makes sure of that). Without a table it finds nothing.
std::string GetCommandKeyword(int16_t& code);

}  // namespace zarn
