// The sign editor's entry commands that the main dispatcher reaches: the
// quick sign job, the serial sign job, a text line fitted into the selected
// frame, editing the text line under a picked point, and the sign
// sub-modules.
#pragma once

#include <cstdint>

namespace zarn {

// Code 37: keep-drawing question, plate size, the editor, then the tool
// list on a copy of the tool table and, when confirmed, the machining output
// to the output target.
void SignTextJob(uint8_t outputTarget);
// Code 36: the same road with the serial sign dialog in place of the
// editor and the tool table editor in place of the tool list.
void SerialSignJob();
// Code 1383: a new text line fitted into the box of the selection, then the
// editor on it.
void TextIntoSelectionBox();
// After a pick (codes 45 and 41): true when a text line lay under the last
// picked point and was edited; the current layer becomes `layer` after.
bool EditTextLineAtPick(uint8_t layer);
// Code 41: the select command on the current layer file, then
// EditTextLineAtPick with the current layer.
void SelectThenEditTextLine(uint8_t mode);
// Codes 1319, 1381, 1382, 1384, 9912 and 9920: the sign sub-module of the
// command code; false for any other code.
bool SignModuleCommand();

}  // namespace zarn
