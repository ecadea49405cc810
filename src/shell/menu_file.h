// The menu file "ZARN.TXT": every menu of the shell (side menu, command bar,
// the command bar's pop-up menus and the tab menu) is read from it.
//
// The file holds fixed records of 42 bytes (40 characters in the DOS code
// page and CR LF) and no header. Menu page p is the 26 records that start at
// byte 1092 * p. In a record, columns counted from 1:
//   1-19  item text (trailing blanks removed; empty: a gap or separator)
//   29    row flag of the tab menu ("0" skip, "2"/"3" start a new row)
//   36    hotkey letter (compared upper-cased)
//   37-40 command code, a decimal number
// A record cut short by the end of the file reads as 40 blanks. Page 0 is the
// command bar (its first 25 records), page 2 the start page of the side menu.
// The file itself stays open for the whole run in MenuFileVar (startup.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/picture_menus.h"

namespace zarn {

inline constexpr int32_t kMenuRecordSize = 42;
inline constexpr int32_t kMenuRecordChars = 40;
inline constexpr int32_t kMenuPageRecords = 26;
inline constexpr int32_t kMenuPageBytes = kMenuRecordSize * kMenuPageRecords;  // 1092
static_assert(kMenuPageBytes == 1092);

// One record of a menu page (TMenuPageRec): its 40 characters.
struct TMenuPageRec {
  std::array<char, kMenuRecordChars> chars;

  TMenuPageRec() { chars.fill(' '); }
  // Columns 1-19 without trailing blanks.
  std::string Text() const;
  // Columns 1-16 without trailing blanks (the command bar's texts).
  std::string BarText() const;
  // Column 29.
  char RowFlag() const { return chars[28]; }
  // Column 36, upper-cased (a blank when there is none).
  char Hotkey() const;
  // Columns 37-40 as a decimal number; blanks around it are allowed, anything
  // else that is not a number reads as 0.
  int16_t Code() const;
};

// Record `index` (0..25) of menu page `page` from the open menu file. A page
// below 0, an index outside the page, a missing file or a record read short
// give the blank record; nothing is reported.
TMenuPageRec ReadMenuRecord(int32_t page, int32_t index);
// All 26 records of a page.
std::array<TMenuPageRec, kMenuPageRecords> ReadMenuPage(int32_t page);

// The text (columns 1-19) of the first record of the file, from its start,
// whose command code equals `code`; empty when no record has it.
std::string CommandName(int16_t code);

// A picture menu record as the shell's menus want it: X 0, Y 0, Selected -1,
// no title, items or icons, every colour 129, arrow keys 0, options 0,
// style 20, no picture, picture size 0, no information lines.
void InitMenuRec(TMenuRec& menu);
// Every empty item before the last item with a text (at least item 1)
// becomes a separator.
void TrimMenuItems(TMenuRec& menu);
// Opens page `page` as a pop-up picture menu at (x, 16). A chosen item makes
// its command code the command code and sets the ready flag; no choice sets
// the command code to 0.
void PopupMenuPage(int16_t x, int16_t page);

}  // namespace zarn
