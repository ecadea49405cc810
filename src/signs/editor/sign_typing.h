// Typing and line editing in the sign editor: the line editor in the status
// line with its keys, the live update of the drawing while typing, the
// moves between lines, splitting and joining lines inside a text block,
// editing the texts in the text editor, and the line menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"

namespace zarn {

// The text being typed and the cursor (1 .. length + 1).
struct TLineEditBuffer {
  std::string Text;
  int16_t Cursor = 1;
};

// Exit codes of one pass of the line editor.
enum SignEditExit : uint8_t {
  kSignExitNone = 0,
  kSignExitEnter = 2,
  kSignExitEscape = 3,
  kSignExitUp = 4,
  kSignExitDown = 5,
  kSignExitPageDown = 6,
  kSignExitPageUp = 7,
  kSignExitJoinPrevious = 10,
  kSignExitJoinNext = 11,
  kSignExitHelp = 16,
  kSignExitAltE = 44,
  kSignExitFirstLine = 123,
  kSignExitLastLine = 124,
  kSignExitKerning = 155,  // + the cursor position
};

// The typing loop on the current line; returns on Escape, a repaint or a
// held left button.
void TypeIntoLine();
// One pass of the line editor until an exit code is set.
void EditLineText(TLineEditBuffer& buffer, uint8_t& exit);
// The line menu (F2 or the middle button); some items set an exit code.
void LineMenu(TLineEditBuffer& buffer, uint8_t& exit);

// The current line from the file, or a new one below the highest line.
void ShowLineOrCreate();
// Enter outside block mode.
void NextLine();
// Enter in block mode: the text from the cursor on becomes a new line
// below, the rest of the block moves down one line.
void SplitLineAtCursor(int16_t n, TLineEditBuffer& buffer);
// Delete at the end of line n: the next line of its block is joined to it.
void JoinNextLine(int16_t n);
// Backspace at the start of the current line.
void JoinPreviousLine(TLineEditBuffer& buffer);
// Removes line a of the block first..last: the block's later lines are laid
// out again one place up, the lines after the block move up unchanged.
void RemoveBlockLine(int16_t a, int16_t first, int16_t last);
// Alt+E in block mode: the block's texts in the text editor; the file is
// rebuilt around the edited block through a scratch file and a rename.
void EditBlockTexts(int16_t n);
// Line menu items 8 and 6.
void DeleteCurrentLine(TLineEditBuffer& buffer);
void ResetCurrentLine(TLineEditBuffer& buffer);
// Line 1's parameters (text emptied, frame type T as V) become the default
// text line of settings section 38; an invalid line stores nothing.
void StoreDefaultTextLine();

// The slots of the text-line file: header and lines 1 .. line count (only
// those the file holds). False without a header.
struct TTextSlot {
  TTextLineRec Line;
  TTextFrameRec Frame;
};
bool ReadTextSlots(TDrawingHeaderRec& header, std::vector<TTextSlot>& slots);
// Rewrites the file as the header (line count := the slots) and the slots,
// through a scratch file and a rename.
bool WriteTextSlots(TDrawingHeaderRec header, const std::vector<TTextSlot>& slots);

}  // namespace zarn
