// A yes/no question whose "No" throws work away (the save question at the
// session's end): there a close request or Escape must not count as No.
// Asked with the message boxes of texts.h, which answer both as No
// everywhere else.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// kLeft: Escape, a close request, or no window to show the box in.
enum class TYesNoAnswer : uint8_t { kYes, kNo, kLeft };

// AskYesNo (texts.h) with the answer told apart from a question left.
[[nodiscard]] TYesNoAnswer AskYesNoOrLeave(const std::string& text);

}  // namespace zarn
