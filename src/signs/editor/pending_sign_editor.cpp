/*
 * Loads the line CurrentTextLineNumber names from the text-line file or, when that number lies
 * above the header's count, adds an empty line after the last, placed by NextLinePosition, and
 * writes line and header.
 */
#include "signs/editor/pending_sign_editor.h"

#include "fonts/text_line_file.h"
#include "signs/editor/text_blocks.h"

namespace zarn {

void ShowLineOrCreate() {
  LoadSignHeader();
  if (CurrentTextLineNumber <= SignHeader.LineCount) {
    LoadTextLine(CurrentTextLineNumber, CurrentTextLine);
    return;
  }
  CurrentTextLineNumber = int16_t(SignHeader.LineCount + 1);
  TTextLineRec next = CurrentTextLine;
  float x = 0, y = 0;
  NextLinePosition(CurrentTextLine, next, x, y);
  next.X = x;
  next.Y = y;
  SetTextLineText(next, "");
  CurrentTextLine = next;
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  WriteDrawingHeader(SignHeader, CurrentTextLineNumber);
}

}  // namespace zarn
