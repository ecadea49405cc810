// The pieces of the NC line templates that the motion templates
// (nc_motion.h) and the program-start blocks (nc_start_blocks.h) share:
// the conditions in brackets at the start of a line and the values in
// braces inside it.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

// Reads the conditions "[name]", "[!name]" and "[name-]" at the start of the
// line and removes them; cond(name, clears) tells whether a condition holds
// ("clears" for a trailing '-'). False as soon as one does not hold (the
// conditions after it are not read).
template <typename Cond>
bool TemplateConditions(std::string_view& line, Cond cond) {
  while (!line.empty() && line.front() == '[') {
    const size_t end = line.find(']');
    if (end == std::string_view::npos) return false;
    std::string_view name = line.substr(1, end - 1);
    line.remove_prefix(end + 1);
    const bool negated = !name.empty() && name.front() == '!';
    if (negated) name.remove_prefix(1);
    const bool clears = !name.empty() && name.back() == '-';
    if (clears) name.remove_suffix(1);
    if (cond(name, clears) == negated) return false;
  }
  return true;
}

// Appends the text of the line to `text` with each "{name}" replaced by
// word(name); false when a name ending in '!' gives an empty value (or a
// brace is not closed).
template <typename Word>
bool ExpandTemplateText(std::string_view line, std::string& text, Word word) {
  while (!line.empty()) {
    const size_t open = line.find('{');
    if (open == std::string_view::npos) break;
    text.append(line.substr(0, open));
    const size_t close = line.find('}', open);
    if (close == std::string_view::npos) return false;
    std::string_view name = line.substr(open + 1, close - open - 1);
    const bool required = name.size() > 1 && name.back() == '!';
    if (required) name.remove_suffix(1);
    const std::string value = word(name);
    if (required && value.empty()) return false;
    text += value;
    line.remove_prefix(close + 1);
  }
  text.append(line);
  return true;
}

}  // namespace zarn
