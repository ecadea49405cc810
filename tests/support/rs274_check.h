// A checker of NC programs against what a standard RS-274 interpreter
// accepts: words of a letter and a number, no two words of one modal group
// in a block, no address letter but G and M twice in a block, numbers in
// range (finite, and no "-0", which the number format never prints), arcs
// of a radius above zero whose radius at the start and at the end agree
// within the interpreters' tolerance (0.002 mm, or 0.1 % of the radius),
// and a program end. It follows the position through the program (absolute millimetres,
// the XY plane) to check the arcs. The result lists the faults, one line
// each; empty means well formed.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zarn::testing {

namespace rs274 {

// The modal group of a G or M code (times ten for the decimal codes); -1
// for a code outside the standard set.
inline int GGroup(int code10) {
  switch (code10) {
    case 0: case 10: case 20: case 30: case 800: case 810: case 820: case 830: case 840:
    case 850: case 860: case 870: case 880: case 890: case 382: return 1;
    case 170: case 180: case 190: return 2;
    case 900: case 910: return 3;
    case 930: case 940: case 950: return 5;
    case 200: case 210: return 6;
    case 400: case 410: case 420: return 7;
    case 430: case 490: return 8;
    case 980: case 990: return 10;
    case 540: case 550: case 560: case 570: case 580: case 590: return 12;
    case 610: case 611: case 640: return 13;
    case 40: case 530: case 280: case 300: case 920: return 0;  // non-modal
    default: return -1;
  }
}

inline int MGroup(int code) {
  switch (code) {
    case 0: case 1: case 2: case 30: case 60: return 4;
    case 6: return 6;
    case 3: case 4: case 5: return 7;
    case 7: case 8: case 9: return 8;
    default: return -1;
  }
}

}  // namespace rs274

inline std::vector<std::string> CheckRs274(const std::string& program) {
  std::vector<std::string> faults;
  double x = 0, y = 0, z = 0;
  int motion = 0;
  bool feedSet = false;
  bool ended = false;
  bool anyLine = false;
  size_t lineNo = 0;
  size_t start = 0;
  while (start < program.size()) {
    size_t end = program.find('\n', start);
    if (end == std::string::npos) end = program.size();
    std::string line = program.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fault = [&](const std::string& what) {
      faults.push_back("line " + std::to_string(lineNo) + " \"" + line + "\": " + what);
    };
    if (line.find('\r') != std::string::npos) fault("stray CR");
    // Comments go.
    std::string text;
    int depth = 0;
    for (char c : line) {
      if (c == '(') ++depth;
      else if (c == ')' && depth > 0) --depth;
      else if (depth == 0) text += c;
    }
    if (depth != 0) fault("open comment");
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    if (text == "%") continue;
    if (ended) fault("text after the program end");
    anyLine = true;

    std::map<char, double> words;
    std::set<int> groups;
    std::vector<int> gCodes, mCodes;
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ') {
        ++i;
        continue;
      }
      const char letter = char(std::toupper(static_cast<unsigned char>(c)));
      if (!std::isalpha(static_cast<unsigned char>(c))) {
        fault(std::string("not a word: ") + c);
        break;
      }
      ++i;
      while (i < text.size() && text[i] == ' ') ++i;
      const char* begin = text.c_str() + i;
      char* stop = nullptr;
      const double v = std::strtod(begin, &stop);
      if (stop == begin) {
        fault(std::string("no number after ") + letter);
        break;
      }
      i += size_t(stop - begin);
      if (v == 0 && *begin == '-') fault(std::string("negative zero: ") + letter);
      if (!std::isfinite(v) || std::fabs(v) > 99999.0 * (letter == 'N' ? 1 : 100)) {
        fault(std::string("number out of range: ") + letter);
        continue;
      }
      if (letter == 'G' || letter == 'M') {
        const int group = letter == 'G' ? rs274::GGroup(int(std::lround(v * 10)))
                                        : 100 + rs274::MGroup(int(std::lround(v)));
        if (group == -1 || group == 99) fault(std::string("unknown code ") + letter);
        else if (group % 100 != 0 && !groups.insert(group).second)
          fault(std::string("two codes of one modal group: ") + letter);
        (letter == 'G' ? gCodes : mCodes).push_back(int(std::lround(v * 10)));
        continue;
      }
      if (words.count(letter)) fault(std::string("repeated address ") + letter);
      words[letter] = v;
      if ((letter == 'F' && v <= 0) || (letter == 'S' && v < 0) ||
          (letter == 'T' && (v < 0 || v != std::floor(v))) ||
          (letter == 'N' && (v < 0 || v != std::floor(v))))
        fault(std::string("value out of range: ") + letter);
      if (std::string("XYZIJKFSTNPR").find(letter) == std::string::npos)
        fault(std::string("unknown address ") + letter);
    }
    for (int g : gCodes)
      if (rs274::GGroup(g) == 1) motion = g / 10;
    for (int m : mCodes)
      if (m == 20 || m == 300) ended = true;

    const double nx = words.count('X') ? words['X'] : x;
    const double ny = words.count('Y') ? words['Y'] : y;
    const double nz = words.count('Z') ? words['Z'] : z;
    const bool moves = words.count('X') || words.count('Y') || words.count('Z');
    if ((motion == 2 || motion == 3) && moves) {
      if (!words.count('I') && !words.count('J')) fault("arc without centre");
      const double cx = x + (words.count('I') ? words['I'] : 0);
      const double cy = y + (words.count('J') ? words['J'] : 0);
      const double r0 = std::hypot(x - cx, y - cy);
      const double r1 = std::hypot(nx - cx, ny - cy);
      const double diff = std::fabs(r1 - r0);
      if (r0 < 0.0001 || r1 < 0.0001) fault("zero-radius arc");
      else if (diff > 0.002 && diff > 0.001 * r0) fault("arc radius differs at the end");
    }
    if (words.count('F')) feedSet = true;
    if (moves && motion >= 1 && motion <= 3 && !feedSet) fault("feed move without a feed");
    x = nx;
    y = ny;
    z = nz;
  }
  if (!anyLine) faults.push_back("empty program");
  if (!ended) faults.push_back("no program end (M2 or M30)");
  return faults;
}

}  // namespace zarn::testing
