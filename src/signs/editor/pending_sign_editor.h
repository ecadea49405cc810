// Least forms of the sign editor's routines that the picking calls before
// their real forms arrive with the typing of the editor.
#pragma once

namespace zarn {

// Loads the current line, or creates it below the last one.
void ShowLineOrCreate();

}  // namespace zarn
