// Sign texts from the rows of a spreadsheet saved as tab-separated text:
// the file becomes the numbered row list "ExcelText.TXT" ("0001: " before
// row 1), and one row, or as many consecutive rows as the sign has room
// for, fill the sign's text lines one field a line. The number of rows and
// the row used last stay in settings section 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr const char* kRowListName = "ExcelText.TXT";
inline constexpr const char* kRowListBackup = "ExcelText.BAK";
inline constexpr int16_t kListFolderSection = 50;
inline constexpr uint16_t kTextNoTabs = 4003;
inline constexpr uint16_t kTextRowsDoNotFit = 4010;
inline constexpr uint16_t kTextEmptyReferenceRow = 5651;

// "0001: " for row 1; wider numbers as they are ("12345: ").
std::string RowNumberPrefix(int32_t n);
// The text of row n behind its prefix; empty when the row is missing.
std::string ReadSpreadsheetRow(int32_t n);
// The lines of the row list into section 4's row count (0 when it cannot
// be opened).
int32_t CountSpreadsheetRows();
// Status line 0 the row's prefix, line 1 its text with tabs as 3 blanks.
void ShowSpreadsheetRow(int32_t n);

// The source lines (decoded into the program's code page) as the row
// list: false when no line holds a tab (warning 4003).
bool TakeSpreadsheetLines(const std::vector<std::string>& lines);
// Puts the prefixes in front of every line of the row list; the count.
int32_t NumberSpreadsheetRows();
// Loading without the dialogs: the list reset to no rows and the lines
// taken (false when they hold no tab); then, after the user's edit, the
// rows numbered and counted with no row used yet.
bool PrepareRowList(const std::vector<std::string>& lines);
void FinishRowList();
// The row after the one used last, within the rows.
int32_t ProposedRow();
// One row, or k rows from first, into the texts as the menu items do
// after the row dialog (undo snapshot, the row used last stored).
void TakeRow(int32_t row);
void TakeRows(int32_t first, int32_t k);
// The sign's lines filled from the fields of one row; false when the row
// has no field.
bool ImportRow(int32_t row);
// k rows per sign for the sign's lines and the fields of the reference
// row; false (with a warning) when nothing can be imported.
bool RowsPerSign(int32_t& k);
// The fields of rows first .. first + k - 1 into the sign's lines.
void ImportRows(int32_t first, int32_t k);

// The menu items 6, 7 and 8 of the text-list menu.
void LoadSpreadsheetText();
void ImportNextRow();
void ImportRowsPerSign();

}  // namespace zarn
