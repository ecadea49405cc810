// The file-note editor: a small modal window in which the user edits the
// four-line note that drawings and tool files carry. OK enforces the limit
// of 4 lines of 50 characters and asks before it cuts anything; Cancel
// leaves the note as it was.
//
// Keys: characters are inserted at the cursor, Enter breaks the line,
// Backspace and Delete join lines at their ends, the arrows, Home and End
// move; Tab steps the focus from the text to OK and Cancel, Enter on a
// focused button presses it, Escape and the right button cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarn {

// The captions of the editor; an empty one keeps the default.
struct TNoteEditorTexts {
  std::string Ok, Cancel, QueryCaption, FormCaption, QueryText;
};

// The text being edited: lines and a cursor.
class TNoteMemo {
 public:
  explicit TNoteMemo(const std::string& text);
  // One key as ReadKey gives it (extended keys: 0, then the scan code).
  void Key(uint8_t key, uint8_t scanCode);
  // The lines joined by CR LF.
  std::string Text() const;
  void SetText(const std::string& text);
  const std::vector<std::string>& Lines() const { return lines_; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  void MoveTo(int row, int column);

 private:
  std::vector<std::string> lines_;
  int row_ = 0, column_ = 0;
};

// What the editor does with OK: true when it may close, with text in its
// final form (four lines cut to 50 characters); false when the note is too
// long and ask() answered that nothing may be cut (text is then unchanged).
// ask() runs only for a note that is too long.
bool NoteEditorCloseQuery(std::string& text, const std::function<bool()>& ask);

// The trim question: a beep, then a Yes/No box; true for Yes (cut).
bool AskTrimNote(const TNoteEditorTexts& texts);

// Runs the editor on text; true when the user left it with OK, and then text
// holds the result. Cancel returns false and leaves text unchanged.
bool EditNoteText(std::string& text, const TNoteEditorTexts& texts);

}  // namespace zarn
