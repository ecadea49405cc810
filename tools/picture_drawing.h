// The small drawing language of the program's own pictures (its syntax is
// in the header of data/icons/README.md): the picture raster, the named
// colours, two tiny types, the pen primitives and the reader of a source
// file. Shared by the converters that turn such drawings into the named
// bitmaps and into the picture archives.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::tools {


using Rgb = uint32_t;  // 0xRRGGBB

// A new picture starts filled with this value. "silver" and the art letter 's' have the same
// value, so pixels drawn with them cannot be told from the background.
inline constexpr Rgb kKeyGrey = 0xC0C0C0;  // the background the buttons key out

// A raster stored row by row, top row first: in a picture 16 wide, pixel (3, 2) is px[2 * 16 + 3]
// = px[35].
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Picture() = default;
  Picture(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}
  // Points outside the picture are dropped silently. The drawing functions rely on this and do no
  // clipping of their own, so shapes may run over the edge.
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  // Unlike Set this checks nothing: x and y must lie inside the picture.
  Rgb At(int x, int y) const { return px[size_t(y) * w + x]; }
};

struct Icon {
  std::string name;  // as written in the source, "_" included
  // True when the name starts with "_"; StartIcon sets it.
  bool own = false;
  bool drawn = true;
  Picture picture;
  std::string where;  // file:line of its definition
};

inline std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative values, and bytes above 127 are
  // negative where char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
inline std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// The file name of a picture, "_" stripped for an own one.
inline std::string StoredName(const std::string& name) { return name[0] == '_' ? name.substr(1) : name; }
// The key under which the store looks a name up.
inline std::string LookupKey(const std::string& name) {
  // The prefix lets an own and a library picture share a name: "_Open" gives "own/open" and "Open"
  // gives "library/open". Case is ignored, so "OPEN" and "Open" are the same picture.
  return (name[0] == '_' ? "own/" : "library/") + Lower(StoredName(name));
}

// --- Colours -----------------------------------------------------------------

inline const std::map<std::string, Rgb>& NamedColours() {
  // Built once, at the first call. Keys must be in lower case, since ParseColour lowers a name
  // before it looks it up.
  static const std::map<std::string, Rgb> colours = {
      {"black", 0x000000},  {"white", 0xFFFFFF},     {"silver", 0xC0C0C0},
      {"grey", 0x808080},   {"dark", 0x404040},      {"light", 0xE4E4E4},
      {"red", 0xD82020},    {"darkred", 0x880000},   {"pink", 0xFF9C9C},
      {"orange", 0xF08000}, {"yellow", 0xF8E000},    {"lightyellow", 0xFFFFA8},
      {"brown", 0x905020},  {"tan", 0xD8A868},       {"green", 0x20A020},
      {"darkgreen", 0x006000}, {"lightgreen", 0x98E898}, {"cyan", 0x00C8D8},
      {"teal", 0x008080},   {"blue", 0x2048E0},      {"darkblue", 0x000090},
      {"lightblue", 0x88B8FF}, {"sky", 0xD0E8FF},    {"violet", 0x9060E0},
      {"magenta", 0xE000E0}, {"purple", 0x800080},   {"steel", 0x6880A0},
  };
  return colours;
}

// The letters of a pixel-art block.
inline const std::map<char, Rgb>& ArtLetters() {
  // Case counts here: 'r' is red and 'R' is darkred. The values repeat those of NamedColours, so a
  // changed colour has to be changed in both tables. "." must stay free, because ReadFile takes it
  // as a pixel to skip.
  static const std::map<char, Rgb> letters = {
      {'k', 0x000000}, {'w', 0xFFFFFF}, {'s', 0xC0C0C0}, {'e', 0x808080}, {'d', 0x404040},
      {'l', 0xE4E4E4}, {'r', 0xD82020}, {'R', 0x880000}, {'p', 0xFF9C9C}, {'o', 0xF08000},
      {'y', 0xF8E000}, {'Y', 0xFFFFA8}, {'n', 0x905020}, {'t', 0xD8A868}, {'g', 0x20A020},
      {'G', 0x006000}, {'h', 0x98E898}, {'c', 0x00C8D8}, {'T', 0x008080}, {'b', 0x2048E0},
      {'B', 0x000090}, {'u', 0x88B8FF}, {'q', 0xD0E8FF}, {'v', 0x9060E0}, {'m', 0xE000E0},
      {'P', 0x800080}, {'i', 0x6880A0},
  };
  return letters;
}

// Accepts "#" with six hexadecimal digits or a colour name in any case. On failure out keeps its
// old value.
inline bool ParseColour(const std::string& s, Rgb& out) {
  if (s.size() == 7 && s[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
    // strtoul stops at the first character it cannot use, so "#12G456" ends after two digits and
    // is refused.
    if (end != s.c_str() + 7) return false;
    out = Rgb(v);
    return true;
  }
  const auto it = NamedColours().find(Lower(s));
  if (it == NamedColours().end()) return false;
  out = it->second;
  return true;
}

// --- Type --------------------------------------------------------------------

// 3 x 5 letters: five rows of three bits, the leftmost pixel the highest bit.
inline const std::map<char, std::array<uint8_t, 5>>& SmallType() {
  // 'A' is {2, 5, 7, 5, 5}: 2 is 010, the tip; 5 is 101, the two legs; 7 is 111, the bar. Letters
  // exist in upper case only, as DrawSmallText raises its text first.
  static const std::map<char, std::array<uint8_t, 5>> type = {
      {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},
      {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
      {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
      {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
      {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}},
      {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
      {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
      {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
      {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}},
      {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}},
      {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}},
      {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
      {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}}, {'.', {0, 0, 0, 0, 2}},
      {'/', {1, 1, 2, 4, 4}}, {':', {0, 2, 0, 2, 0}}, {'=', {0, 7, 0, 7, 0}},
      {'%', {5, 1, 2, 4, 5}}, {'?', {6, 1, 2, 0, 2}}, {'!', {2, 2, 2, 0, 2}},
      {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}}, {'_', {0, 0, 0, 0, 7}},
      {'*', {5, 2, 5, 0, 0}}, {' ', {0, 0, 0, 0, 0}},
  };
  return type;
}

// 5 x 7 letters: seven rows of five bits.
inline const std::map<char, std::array<uint8_t, 7>>& BigType() {
  // The leftmost pixel is bit 16: in 'T', 31 is 11111, the bar, and 4 is 00100, the stem. This
  // type has fewer signs than the small one: '!', '<', '>', '_' and '*' are absent.
  static const std::map<char, std::array<uint8_t, 7>> type = {
      {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
      {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}},
      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
      {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
      {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
      {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
      {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
      {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
      {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
      {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
      {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
      {'Y', {17, 17, 17, 10, 4, 4, 4}},    {'Z', {31, 1, 2, 4, 8, 16, 31}},
      {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
      {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
      {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
      {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
      {'+', {0, 4, 4, 31, 4, 4, 0}},       {'-', {0, 0, 0, 31, 0, 0, 0}},
      {'.', {0, 0, 0, 0, 0, 12, 12}},      {'/', {1, 2, 2, 4, 8, 8, 16}},
      {'?', {14, 17, 1, 2, 4, 0, 4}},      {'%', {24, 25, 2, 4, 8, 19, 3}},
      {'=', {0, 0, 31, 0, 31, 0, 0}},      {':', {0, 12, 12, 0, 12, 12, 0}},
      {' ', {0, 0, 0, 0, 0, 0, 0}},
  };
  return type;
}

// Draws text; false when it holds a character the type lacks.
inline bool DrawSmallText(Picture& p, int x, int y, const std::string& text, Rgb c) {
  // An absent character only clears this flag. Its cell stays blank and the rest of the text is
  // still drawn at its usual place.
  bool ok = true;
  for (char ch : Upper(text)) {
    const auto it = SmallType().find(ch);
    if (it == SmallType().end()) {
      ok = false;
    } else {
      // 4 >> b tests the bits from left to right. Only set bits are painted, so the picture shows
      // through the gaps of a letter.
      for (int r = 0; r < 5; ++r)
        for (int b = 0; b < 3; ++b)
          if (it->second[r] & (4 >> b)) p.Set(x + b, y + r, c);
    }
    // Three pixels of letter and one of space, also after an absent character.
    x += 4;
  }
  return ok;
}

// Works as DrawSmallText does, with (x, y) as the top left corner of the first letter and a cell
// of 5 x 7 pixels.
inline bool DrawBigText(Picture& p, int x, int y, const std::string& text, Rgb c) {
  bool ok = true;
  for (char ch : Upper(text)) {
    const auto it = BigType().find(ch);
    if (it == BigType().end()) {
      ok = false;
    } else {
      for (int r = 0; r < 7; ++r)
        for (int b = 0; b < 5; ++b)
          if (it->second[r] & (16 >> b)) p.Set(x + b, y + r, c);
    }
    // Five pixels of letter and one of space.
    x += 6;
  }
  return ok;
}

// --- Drawing -----------------------------------------------------------------

struct Pen {
  Rgb colour = 0x000000;
  // Side of the square that Stamp paints, in pixels; the "pen" command admits 1 to 4.
  int width = 1;
};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
inline int Round(double v) { return int(std::lround(v)); }

inline void Stamp(Picture& p, const Pen& pen, int x, int y) {
  // Integer division cuts toward zero, so widths 1 to 4 start at 0, 0, -1 and -1. Odd widths are
  // centred on the point; even ones reach one pixel further to the right and down.
  const int lo = -(pen.width - 1) / 2;
  for (int dy = 0; dy < pen.width; ++dy)
    for (int dx = 0; dx < pen.width; ++dx) p.Set(x + lo + dx, y + lo + dy, pen.colour);
}

// Bresenham's line between the rounded end points, both included; equal ends give one stamp. From
// (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
inline void Line(Picture& p, const Pen& pen, double fx1, double fy1, double fx2, double fy2) {
  int x1 = Round(fx1), y1 = Round(fy1);
  const int x2 = Round(fx2), y2 = Round(fy2);
  // dy is held negative so that one error term can serve both axes and all directions.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Stamp(p, pen, x1, y1);
    if (x1 == x2 && y1 == y2) break;
    // Taken once, before err changes: both tests must see the same error, or diagonal steps would
    // go wrong.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

// Even-odd fill of the pixels whose centres lie inside, then the outline.
inline void Polygon(Picture& p, const Pen& pen, const std::vector<double>& xy, bool outline = true) {
  // xy holds x and y in turn; the last corner is joined to the first.
  const size_t n = xy.size() / 2;
  for (int y = 0; y < p.h; ++y) {
    std::vector<double> cuts;
    for (size_t i = 0; i < n; ++i) {
      const double ax = xy[2 * i], ay = xy[2 * i + 1];
      const double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // An edge owns its upper end but not its lower one. A corner between two edges is therefore
      // not counted twice on the way down, a horizontal edge never counts, which also rules out a
      // division by zero, and the cuts come in pairs. The edge from (0, 0) to (4, 8) cuts row 2 at
      // x = 1.
      if ((ay <= y && by > y) || (by <= y && ay > y)) cuts.push_back(ax + (y - ay) * (bx - ax) / (by - ay));
    }
    std::sort(cuts.begin(), cuts.end());
    // Pixels are filled between cuts 0 and 1, then 2 and 3, so overlapping parts stay open. The
    // tolerance of 0.001 keeps a pixel that lies on an edge despite rounding errors.
    for (size_t i = 0; i + 1 < cuts.size(); i += 2)
      for (int x = int(std::ceil(cuts[i] - 0.001)); x <= int(std::floor(cuts[i + 1] + 0.001)); ++x)
        p.Set(x, y, pen.colour);
  }
  if (!outline) return;
  Pen thin = pen;
  // The outline is one pixel wide whatever the pen, so a wide pen does not swell the shape. It
  // also supplies the lowest row, which the fill leaves out.
  thin.width = 1;
  for (size_t i = 0; i < n; ++i)
    Line(p, thin, xy[2 * i], xy[2 * i + 1], xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1]);
}

// Outline of an ellipse arc, angles in degrees counter-clockwise from east.
inline void Arc(Picture& p, const Pen& pen, double cx, double cy, double rx, double ry, double from,
         double to) {
  // Carries an arc across east: 350 to 10 becomes 350 to 370. Equal angles give a single stamp,
  // which is why a full circle is asked for as 0 to 360.
  if (to < from) to += 360;
  // In radians, this moves at most half a pixel along the curve, so no gaps appear: radius 10
  // gives steps of 0.05, about 126 for a circle. The 1.0 guards against a zero radius.
  const double step = 0.5 / std::max({rx, ry, 1.0});
  const double a0 = from * std::numbers::pi / 180, a1 = to * std::numbers::pi / 180;
  // The sine is subtracted because y grows downwards in the picture.
  int lastX = Round(cx + rx * std::cos(a0)), lastY = Round(cy - ry * std::sin(a0));
  Stamp(p, pen, lastX, lastY);
  for (double a = a0 + step;; a += step) {
    // The last step is cut to a1, so the arc ends exactly there even when the range is no multiple
    // of the step.
    const double t = std::min(a, a1);
    const int x = Round(cx + rx * std::cos(t)), y = Round(cy - ry * std::sin(t));
    if (x != lastX || y != lastY) Stamp(p, pen, x, y);
    lastX = x, lastY = y;
    if (a >= a1) break;
  }
}

inline void FilledEllipse(Picture& p, const Pen& pen, double cx, double cy, double rx, double ry) {
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // The extra 0.45 rounds the shape out and avoids a division by zero: radius 0 still paints
      // its centre. With radius 2, pixel (2, 1) from the centre at distance 2.24 is inside 2.45,
      // and (2, 2) at 2.83 is not.
      const double u = (x - cx) / (rx + 0.45), v = (y - cy) / (ry + 0.45);
      if (u * u + v * v <= 1.0) p.Set(x, y, pen.colour);
    }
}

inline void Arrow(Picture& p, const Pen& pen, double x1, double y1, double x2, double y2, double len,
           double half) {
  const double d = std::hypot(x2 - x1, y2 - y1);
  // Such a short arrow has no usable direction, and the divisions by d below need a length;
  // nothing is drawn.
  if (d < 0.5) return;
  const double ux = (x2 - x1) / d, uy = (y2 - y1) / d;
  // The middle of the head's base. The shaft stops here so that a wide pen does not blunt the tip.
  // For (0, 8) to (10, 8) with len 4 and half 3 the base is (6, 8) and the head has the corners
  // (10, 8), (6, 11) and (6, 5).
  const double bx = x2 - ux * len, by = y2 - uy * len;
  Line(p, pen, x1, y1, bx, by);
  Pen solid = pen;
  solid.width = 1;
  Polygon(p, solid, {x2, y2, bx - uy * half, by + ux * half, bx + uy * half, by - ux * half});
}

// --- Source ------------------------------------------------------------------

struct Reader {
  // Faults pile up while reading goes on, so one run can report many. A caller has to look here
  // before it uses icons.
  std::vector<std::string> errors;
  // In the order of the sources. Growth may move the elements, so a pointer into it holds only
  // until the next icon is added.
  std::vector<Icon> icons;
  // Kept from one ReadFile to the next, so "like" and the check for duplicates work across all
  // sources of a run.
  std::map<std::string, size_t> byKey;  // LookupKey -> index in icons

  void Fail(const std::string& where, const std::string& message) {
    errors.push_back(where + ": " + message);
  }

  // Archive members keep their file names: any characters but blanks.
  bool memberNames = false;

  bool ValidName(const std::string& name) const {
    // Lengths count bytes: 78 hold 39 characters of two UTF-8 bytes each. The limit on stored
    // characters is tested by the archive tool after conversion.
    if (memberNames)
      return !name.empty() && name.size() <= 78 &&
             std::none_of(name.begin(), name.end(), [](unsigned char c) { return c <= ' '; });
    const std::string stored = name.empty() ? name : StoredName(name);
    // A lone "_" has nothing left as a file name and is refused. The limit of 39 counts the
    // underscore too.
    if (stored.empty() || name.size() > 39) return false;
    return std::all_of(stored.begin(), stored.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-';
    });
  }

  void ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Fail(path, "cannot be read");
      return;
    }
    // All lines are loaded first because a pixels block moves the line index forward by itself.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    // Null until an icon line succeeds, so a file cannot draw on in the last picture of the file
    // before it. A refused icon line sets it back to null, which keeps its commands out of the
    // previous picture.
    Icon* icon = nullptr;
    Pen pen;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string where = path + ":" + std::to_string(i + 1);
      // The stream is handed on with the command word already taken, so StartIcon and Draw see
      // just the arguments.
      std::istringstream words(lines[i]);
      std::string command;
      if (!(words >> command) || command[0] == '#') continue;
      if (command == "icon") {
        icon = StartIcon(words, where);
        // Each icon begins with a black pen of width 1, whatever the one before it used.
        pen = Pen{};
        continue;
      }
      if (icon == nullptr) {
        Fail(where, "\"" + command + "\" before the first icon");
        continue;
      }
      if (command == "pixels") {
        double x = 0, y = 0;
        // Reading goes on after this fault so that the block is consumed up to "end" and its rows
        // are not taken for commands.
        if (!(words >> x >> y)) Fail(where, "pixels needs x and y");
        size_t row = 0;
        // Shares i with the outer loop: at "end" it stays on that line, and the outer step moves
        // past it. A blank line counts as a row with no pixels.
        for (++i; i < lines.size(); ++i, ++row) {
          // Leading blanks only indent a row; "." leaves a pixel as it is.
          const size_t first = lines[i].find_first_not_of(" \t");
          const std::string art = first == std::string::npos ? "" : lines[i].substr(first);
          if (art == "end") break;
          for (size_t col = 0; col < art.size(); ++col) {
            const char ch = art[col];
            if (ch == '.') continue;
            const auto it = ArtLetters().find(ch);
            if (it == ArtLetters().end()) {
              // Names the row's own line, as where still points at the pixels command.
              Fail(path + ":" + std::to_string(i + 1), std::string("unknown pixel letter '") + ch + "'");
              continue;
            }
            icon->picture.Set(Round(x) + int(col), Round(y) + int(row), it->second);
          }
        }
        if (i >= lines.size()) Fail(where, "pixels block without \"end\"");
        continue;
      }
      Draw(*icon, pen, command, words, where);
    }
  }

  // Reads the name, then either a width and height or "like" and another icon. Each failure
  // returns null before icons or byKey is touched, so a refused icon leaves no trace.
  Icon* StartIcon(std::istringstream& words, const std::string& where) {
    std::string name;
    if (!(words >> name) || !ValidName(name)) {
      Fail(where, "icon needs a name of letters, digits, \"_\" and \"-\" (at most 39)");
      return nullptr;
    }
    Icon icon;
    icon.name = name;
    icon.own = name[0] == '_';
    icon.where = where;
    int w = 16, h = 16;
    std::string word;
    const Picture* like = nullptr;
    while (words >> word) {
      if (word == "like") {
        std::string other;
        words >> other;
        // Only icons already read can be found, so an icon must stand after the one it copies.
        const auto it = other.empty() ? byKey.end() : byKey.find(LookupKey(other));
        if (it == byKey.end()) {
          Fail(where, "like: no earlier icon \"" + other + "\"");
          return nullptr;
        }
        like = &icons[it->second].picture;
      } else {
        char* end = nullptr;
        w = int(std::strtol(word.c_str(), &end, 10));
        // The first word must be a whole number, and the height is read from the stream behind it.
        if (*end != 0 || !(words >> h) || w < 1 || h < 1 || w > 512 || h > 512) {
          Fail(where, "icon size must be two numbers from 1 to 512");
          return nullptr;
        }
      }
    }
    // "like" wins over a size on the same line. The copy has to be made before push_back below,
    // which may move the picture that like points to.
    icon.picture = like != nullptr ? *like : Picture(w, h, kKeyGrey);
    const std::string key = LookupKey(name);
    if (byKey.count(key) != 0) {
      Fail(where, "\"" + name + "\" is drawn twice (first at " + icons[byKey[key]].where + ")");
      return nullptr;
    }
    // The size before push_back is the index of the new icon.
    byKey[key] = icons.size();
    icons.push_back(std::move(icon));
    return &icons.back();
  }

  // Numbers of a command; false (and a message) when there are not exactly
  // `count` of them, or fewer than `count` / not pairs when `pairs` is set.
  bool Numbers(std::istringstream& words, std::vector<double>& out, size_t count, bool atLeast,
               const std::string& where, const std::string& command) {
    // Reads to the end of the line, so a remark behind the numbers is refused as a word that is no
    // number. "3px" fails as well, because strtod must use the whole word.
    std::string word;
    while (words >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      if (*end != 0 || end == word.c_str()) {
        Fail(where, command + ": \"" + word + "\" is not a number");
        return false;
      }
      out.push_back(v);
    }
    // With atLeast the total must also be even: poly with a minimum of 6 takes 6 or 8 numbers but
    // not 7.
    const bool ok = atLeast ? out.size() >= count && out.size() % 2 == 0 : out.size() == count;
    if (!ok)
      Fail(where, command + " takes " + (atLeast ? "at least " : "") + std::to_string(count) +
                      (atLeast ? " numbers in pairs" : " numbers"));
    return ok;
  }

  // Carries out one command on the icon's picture or on the pen, whose colour and width last until
  // changed or until the next icon. Most commands check their arguments before they paint, so a
  // faulty line leaves the picture as it was.
  void Draw(Icon& icon, Pen& pen, const std::string& command, std::istringstream& words,
            const std::string& where) {
    Picture& p = icon.picture;
    std::vector<double> n;
    if (command == "colour" || command == "back") {
      std::string c;
      Rgb rgb = 0;
      if (!(words >> c) || !ParseColour(c, rgb)) {
        Fail(where, command + " needs a colour name or #RRGGBB");
        return;
      }
      if (command == "colour") {
        pen.colour = rgb;
      } else {
        // Overwrites everything drawn so far, so "back" belongs before the other commands. The pen
        // keeps its colour.
        std::fill(p.px.begin(), p.px.end(), rgb);
      }
    } else if (command == "pen") {
      if (Numbers(words, n, 1, false, where, command)) {
        // The range is tested before the fraction is dropped: 2.7 gives width 2, while 4.5 is
        // refused.
        if (n[0] < 1 || n[0] > 4) Fail(where, "pen width is 1 to 4");
        else pen.width = int(n[0]);
      }
    } else if (command == "pixel") {
      if (Numbers(words, n, 2, true, where, command))
        for (size_t i = 0; i < n.size(); i += 2) Stamp(p, pen, Round(n[i]), Round(n[i + 1]));
    } else if (command == "line") {
      // Each end point starts the next piece, so six numbers draw two joined lines.
      if (Numbers(words, n, 4, true, where, command))
        for (size_t i = 0; i + 3 < n.size(); i += 2) Line(p, pen, n[i], n[i + 1], n[i + 2], n[i + 3]);
    } else if (command == "rect" || command == "box") {
      if (!Numbers(words, n, 4, false, where, command)) return;
      // The corners may come in either order and both belong to the shape: box 2 2 4 3 fills 3 x 2
      // pixels.
      const int x1 = Round(std::min(n[0], n[2])), x2 = Round(std::max(n[0], n[2]));
      const int y1 = Round(std::min(n[1], n[3])), y2 = Round(std::max(n[1], n[3]));
      if (command == "box") {
        for (int y = y1; y <= y2; ++y)
          for (int x = x1; x <= x2; ++x) p.Set(x, y, pen.colour);
      } else {
        Line(p, pen, x1, y1, x2, y1);
        Line(p, pen, x2, y1, x2, y2);
        Line(p, pen, x2, y2, x1, y2);
        Line(p, pen, x1, y2, x1, y1);
      }
    } else if (command == "circle" || command == "disc") {
      if (!Numbers(words, n, 3, false, where, command)) return;
      if (command == "disc") FilledEllipse(p, pen, n[0], n[1], n[2], n[2]);
      else Arc(p, pen, n[0], n[1], n[2], n[2], 0, 360);
    } else if (command == "ellipse" || command == "oval") {
      if (!Numbers(words, n, 4, false, where, command)) return;
      if (command == "oval") FilledEllipse(p, pen, n[0], n[1], n[2], n[3]);
      else Arc(p, pen, n[0], n[1], n[2], n[3], 0, 360);
    } else if (command == "arc") {
      if (Numbers(words, n, 5, false, where, command)) Arc(p, pen, n[0], n[1], n[2], n[2], n[3], n[4]);
    } else if (command == "poly") {
      if (Numbers(words, n, 6, true, where, command)) Polygon(p, pen, n);
    } else if (command == "arrow") {
      if (!Numbers(words, n, 4, true, where, command)) return;
      // Numbers has already ensured an even count of at least four, so this turns away eight and
      // more.
      if (n.size() != 4 && n.size() != 6) {
        Fail(where, "arrow takes x1 y1 x2 y2 and optionally the head's length and half width");
        return;
      }
      // Without given sizes the head grows with the pen: width 1 gives length 4 and half width 3,
      // width 2 gives 5 and 4.
      Arrow(p, pen, n[0], n[1], n[2], n[3], n.size() == 6 ? n[4] : 3 + pen.width,
            n.size() == 6 ? n[5] : 2 + pen.width);
    } else if (command == "text" || command == "big") {
      int x = 0, y = 0;
      // Read directly instead of through Numbers, which would try to take the text itself as
      // numbers.
      if (!(words >> x >> y)) {
        Fail(where, command + " needs x and y before the text");
        return;
      }
      std::string text;
      std::getline(words, text);
      // Only the one separating blank goes; further blanks are part of the text and shift it to
      // the right.
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      const bool ok = command == "text" ? DrawSmallText(p, x, y, text, pen.colour)
                                        : DrawBigText(p, x, y, text, pen.colour);
      if (!ok) Fail(where, command + ": the type lacks a character of \"" + text + "\"");
    } else if (command == "mirror" || command == "flip") {
      // Pixels are read from p and written to the copy, since working in place would overwrite
      // some before they are read.
      Picture q = p;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
          q.Set(x, y, command == "mirror" ? p.At(p.w - 1 - x, y) : p.At(x, p.h - 1 - y));
      p = q;
    } else if (command == "turn") {
      // The turn exchanges rows and columns, which fits the same raster only when both sides are
      // equal.
      if (p.w != p.h) {
        Fail(where, "turn needs a square picture");
        return;
      }
      Picture q = p;
      // In a 16 x 16 picture the top left pixel (0, 0) moves to (15, 0), and (15, 0) moves to (15,
      // 15).
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) q.Set(p.w - 1 - y, x, p.At(x, y));  // clockwise
      p = q;
    } else if (command == "swap") {
      std::string a, b;
      Rgb from = 0, to = 0;
      if (!(words >> a >> b) || !ParseColour(a, from) || !ParseColour(b, to)) {
        Fail(where, "swap needs two colours");
        return;
      }
      // Works one way: "swap red blue" makes red pixels blue and leaves blue ones alone, so the
      // two can no longer be told apart.
      std::replace(p.px.begin(), p.px.end(), from, to);
    } else {
      Fail(where, "unknown command \"" + command + "\"");
    }
  }
};

}  // namespace zarn::tools
