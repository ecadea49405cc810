// All texts of the sign edited as one list in the text editor.
#pragma once

#include <cstdint>

namespace zarn {

// Writes the texts of the sign's lines into the text list ZS05.TMP
// (numbered when the flag is set), lets the user edit the list and takes
// its lines back as the sign's line texts, adding or removing lines so that
// the sign has one for each text. The list is read back whether or not the
// user saved anything.
void EditSignTextList(uint8_t numbered);

}  // namespace zarn
