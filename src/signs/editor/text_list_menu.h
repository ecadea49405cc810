// The text-list menu of the sign editor: clears the sign's texts or fills
// them from a text list (a file opened or appended, the texts edited in
// the text editor, or spreadsheet rows).
#pragma once

#include <string>
#include <vector>

namespace zarn {

inline constexpr int16_t kTextListMenuTitle = 2632;

// Code 1382.
void TextListMenu();
// Item 2: after the question (only when there are lines) every line's text
// becomes a single blank; the lines and their settings stay. True when done.
bool EmptyAllTexts();
// Item 3: a chosen file fills the lines in order; lines beyond the list
// get a single blank, list lines beyond the lines are appended.
void OpenTextList();
// Item 4: the present texts with the chosen file's lines after them.
void AppendTextList();
// Item 5.
void EditSignTexts();

// The steps behind items 3 and 4 for the lines of a file (raw bytes).
void FillLinesFromFile(const std::string& raw);
void AppendLinesFromFile(const std::string& raw);
// The label of items 6 to 8: the text, "#:" and the next row number.
std::string NextRowLabel(int16_t text);

}  // namespace zarn
