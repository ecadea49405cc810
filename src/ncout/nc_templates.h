// The reading of the NC line templates of the program-start blocks
// (nc_start_blocks.h): the conditions in brackets at the start of a line and
// the values in braces inside it. The motion templates (nc_motion.h) follow
// the same notation but are read once into a list of lines, since they run
// for every move.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

// One condition "[name]", "[!name]" or "[name-]" at the start of a line
// that starts with '[': removed from the line, with its name and marks.
// False when the bracket is not closed.
struct TemplateConditionText {
  std::string_view name;
  bool negated = false;
  bool clears = false;
};
inline bool ReadTemplateCondition(std::string_view& line, TemplateConditionText& c) {
  const size_t end = line.find(']');
  if (end == std::string_view::npos) return false;
  c.name = line.substr(1, end - 1);
  line.remove_prefix(end + 1);
  c.negated = !c.name.empty() && c.name.front() == '!';
  if (c.negated) c.name.remove_prefix(1);
  c.clears = !c.name.empty() && c.name.back() == '-';
  if (c.clears) c.name.remove_suffix(1);
  return true;
}

// Reads the conditions "[name]", "[!name]" and "[name-]" at the start of the
// line and removes them; cond(name, clears) tells whether a condition holds
// ("clears" for a trailing '-'). False as soon as one does not hold (the
// conditions after it are not read).
template <typename Cond>
bool TemplateConditions(std::string_view& line, Cond cond) {
  while (!line.empty() && line.front() == '[') {
    TemplateConditionText c;
    if (!ReadTemplateCondition(line, c)) return false;
    if (cond(c.name, c.clears) == c.negated) return false;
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
