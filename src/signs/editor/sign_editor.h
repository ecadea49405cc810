// The sign editor: the mode loop in which the user writes the text lines of
// a sign, its command table, and the routines that start it. The document
// is the text-line file (fonts/text_line_file.h); the editor's state is the
// current line number, the current line with its frame and the sign header
// kept there, and the block mode and preview marks of the text blocks.
#pragma once

#include <cstdint>

#include "fonts/text_records.h"

namespace zarn {

// Entry kinds of SignEditorLoop.
inline constexpr int16_t kEditorEntryNormal = 0;
inline constexpr int16_t kEditorEntryPrepared = 2;  // the caller set up the current line

// The module mode and the menu page of the editor.
inline constexpr int16_t kSignEditorModuleMode = 5;
inline constexpr int16_t kSignEditorPage = 20;
inline constexpr int16_t kLineSubModePage = 21;
inline constexpr const char* kSignEditorPicture = "M1-Schild.gif";

// Makes sure the text-line file holds a record for the line: when the file
// holds the whole slot and n is not above the highest line, the record and
// its frame become the current line; otherwise the current line becomes
// the default line (frame cleared) and is written at its place. n is held
// to 1..4000.
void PrepareCurrentTextLine(int16_t& lineNumber);

// Writes the record and the frame record of line n at its slot (the file
// is created with a default header when it holds none).
void WriteTextLineRecord(int16_t n, const TTextLineRec& line, const TTextFrameRec& frame);

// The current line from the file (defaults when missing) and the header.
void LoadCurrentLine();
// The current line (sanitised) and the header to the file.
void WriteCurrentLineAndHeader();

// The side panel in the module's layout (its header picture) or back in
// the drawing's main-menu layout.
void SignSidePanelLayout(bool module);

// Sets block mode, redraws the block frame and clears the command code.
void SetBlockMode(uint8_t flag);

// Runs the editor until a command code of 9900 or more.
void SignEditorLoop(int16_t entryKind);
// Undo snapshot of the text lines, the loop with entry kind 0 inside the
// module's menu flags.
void RunSignEditor();
// RunSignEditor as a module of its own (module mode 5, selection returned,
// menu page remembered and shown again).
void RunSignEditorAsModule();

// One command of the editor's table; codes without a row do nothing.
void RunSignEditorCommand(int16_t code);

}  // namespace zarn
