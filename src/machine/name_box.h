// A small window that asks for one name: a prompt, a text field, and the
// OK and Abbruch icons in its caption bar.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// OK or Enter hand back the edited text cut to `maxLength`; Abbruch or Esc
// leave `text` as it was. `fieldWidth` is the field's width in characters.
void AskNameBox(const std::string& caption, const std::string& prompt, std::string& text,
                int16_t fieldWidth, int16_t maxLength);

}  // namespace zarn
