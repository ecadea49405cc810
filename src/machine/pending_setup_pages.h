// Least form of the name-entry window that the machine parameter-file menu
// uses, until the unit of the tool-change pages brings it: it keeps its
// name and arguments and leaves the text as it was (as a cancel would).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

void AskNameBox(const std::string& caption, const std::string& prompt, std::string& text,
                int16_t fieldWidth, int16_t maxLength);

}  // namespace zarn
