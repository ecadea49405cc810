// Builds a stroke-font file (".ZZE") from a Hershey font in the ".jhf"
// format of the hershey-fonts-data package.
//
//   zarn_make_fonts SOURCE.jhf TARGET.ZZE "font name" [--scale-marks]
//
// A .jhf file holds the glyphs of the codes 32 to 126 in order (one more
// may follow; it is not taken). Each glyph
// is a number (5 columns), a vertex count (3 columns) and as many pairs of
// characters; a character c stands for the value c - 'R'. The first pair
// gives the left and right bounds, " R" lifts the pen, every other pair is
// a point (Y grows downwards). Long glyphs may be wrapped over lines.
//
// The font is scaled so that the capital "H" is 10 units high with its
// foot on the baseline Y = 0; X starts at the left bound, and the advance
// width is the distance of the two bounds. The letters with a diaeresis of
// code page 850 are the base letter with two dots taken from the face's own
// full stop; sharp s is the face's "B", narrowed.
//
// With --scale-marks the font also gets the marks of engraved scales, our
// own drawings: an infinity sign at 133 and the short and long tick marks
// at 150 and 151 (horizontal strokes at half the cap height, so that a
// tick set middle-left starts at its anchor).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fonts/font_format.h"

namespace {

struct Point {
  double x = 0.0;
  double y = 0.0;
};
using Stroke = std::vector<Point>;

struct Glyph {
  double left = 0.0;
  double right = 0.0;
  std::vector<Stroke> strokes;
};

struct Box {
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  void Add(Point p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  bool Empty() const { return minX > maxX; }
};

Box BoxOf(const Glyph& g) {
  Box b;
  for (const Stroke& s : g.strokes)
    for (Point p : s) b.Add(p);
  return b;
}

// The glyphs of a .jhf text, in file order; nothing on a malformed entry.
std::optional<std::vector<Glyph>> ParseJhf(const std::string& text) {
  std::string flat;  // line ends removed: wrapped glyphs become whole again
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') continue;
    flat.push_back(text[i]);
  }
  std::vector<Glyph> glyphs;
  size_t at = 0;
  while (at < flat.size()) {
    if (at + 8 > flat.size()) {
      if (flat.find_first_not_of(' ', at) == std::string::npos) break;
      return std::nullopt;
    }
    int count = 0;
    try {
      count = std::stoi(flat.substr(at + 5, 3));
    } catch (...) {
      return std::nullopt;
    }
    at += 8;
    if (count < 1 || at + 2 * size_t(count) > flat.size()) return std::nullopt;
    Glyph g;
    g.left = flat[at] - 'R';
    g.right = flat[at + 1] - 'R';
    Stroke stroke;
    for (int i = 1; i < count; ++i) {
      const char cx = flat[at + 2 * size_t(i)];
      const char cy = flat[at + 2 * size_t(i) + 1];
      if (cx == ' ' && cy == 'R') {
        if (!stroke.empty()) g.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({double(cx - 'R'), double(cy - 'R')});
    }
    if (!stroke.empty()) g.strokes.push_back(stroke);
    at += 2 * size_t(count);
    glyphs.push_back(g);
  }
  return glyphs;
}

// The base letter with two dots (shaped like the face's full stop) above it.
Glyph WithDiaeresis(const Glyph& base, const Glyph& stop, double capHeight, bool capital) {
  Glyph g = base;
  const Box b = BoxOf(base);
  const Box dot = BoxOf(stop);
  if (b.Empty() || dot.Empty()) return g;
  const double dotX = (dot.minX + dot.maxX) / 2.0;
  const double dotY = (dot.minY + dot.maxY) / 2.0;
  const double dotRadius = (dot.maxY - dot.minY) / 2.0;
  const double half = (capital ? 0.16 : 0.14) * capHeight;
  const double centreX = (b.minX + b.maxX) / 2.0;
  const double y = b.minY - 0.12 * capHeight - dotRadius;
  for (double side : {-1.0, 1.0}) {
    for (const Stroke& s : stop.strokes) {
      Stroke moved;
      for (Point p : s) moved.push_back({p.x - dotX + centreX + side * half, p.y - dotY + y});
      g.strokes.push_back(moved);
    }
  }
  return g;
}

// A glyph drawn in cap units (cap height 10, Y up, X from 0) put into the
// face's own coordinates.
Glyph FromCapUnits(const std::vector<std::vector<Point>>& strokes, double advance,
                   double capHeight, double baseline) {
  const double k = capHeight / 10.0;
  Glyph g;
  g.left = 0.0;
  g.right = advance * k;
  for (const std::vector<Point>& s : strokes) {
    Stroke out;
    for (Point p : s) out.push_back({p.x * k, baseline - p.y * k});
    g.strokes.push_back(out);
  }
  return g;
}

// The lemniscate x = a cos t / (1 + sin^2 t), y = a sin t cos t / (1 + sin^2 t),
// 14 units wide, centred at half the cap height.
Glyph Infinity(double capHeight, double baseline) {
  const double pi = 3.14159265358979323846;
  std::vector<Point> loop;
  for (int i = 0; i <= 48; ++i) {
    const double t = 2.0 * pi * i / 48.0;
    const double d = 1.0 + std::sin(t) * std::sin(t);
    loop.push_back({8.0 + 7.0 * std::cos(t) / d, 5.0 + 7.0 * std::sin(t) * std::cos(t) / d});
  }
  return FromCapUnits({loop}, 16.0, capHeight, baseline);
}

Glyph TickMark(double length, double capHeight, double baseline) {
  return FromCapUnits({{{0.0, 5.0}, {length, 5.0}}}, length, capHeight, baseline);
}

Glyph Narrowed(const Glyph& base, double factor) {
  Glyph g = base;
  for (Stroke& s : g.strokes)
    for (Point& p : s) p.x = base.left + (p.x - base.left) * factor;
  g.right = base.left + (base.right - base.left) * factor;
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarn;
  const bool scaleMarks = argc == 5 && std::string(argv[4]) == "--scale-marks";
  if (argc != 4 && !scaleMarks) {
    std::fprintf(stderr,
                 "usage: zarn_make_fonts SOURCE.jhf TARGET.ZZE \"font name\" [--scale-marks]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zarn_make_fonts: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::vector<Glyph>> parsed = ParseJhf(text);
  if (!parsed || parsed->size() < 95) {
    std::fprintf(stderr, "zarn_make_fonts: %s is not a font of the codes 32 to 126\n", argv[1]);
    return 1;
  }
  std::vector<std::optional<Glyph>> glyphs(256);
  for (int c = 32; c <= 126; ++c) glyphs[size_t(c)] = (*parsed)[size_t(c - 32)];

  const Box h = BoxOf(*glyphs['H']);
  const double capHeight = h.maxY - h.minY;
  if (h.Empty() || capHeight <= 0.0) {
    std::fprintf(stderr, "zarn_make_fonts: %s has no capital H to measure\n", argv[1]);
    return 1;
  }
  const double baseline = h.maxY;
  const double scale = 10.0 / capHeight;

  const Glyph& stop = *glyphs['.'];
  const struct {
    int code;
    char base;
  } umlauts[] = {{129, 'u'}, {132, 'a'}, {137, 'e'}, {142, 'A'}, {148, 'o'},
                 {152, 'y'}, {153, 'O'}, {154, 'U'}, {211, 'E'}};
  for (const auto& u : umlauts)
    glyphs[size_t(u.code)] =
        WithDiaeresis(*glyphs[size_t(u.base)], stop, capHeight, u.base >= 'A' && u.base <= 'Z');
  glyphs[225] = Narrowed(*glyphs['B'], 0.85);
  if (scaleMarks) {
    glyphs[133] = Infinity(capHeight, baseline);
    glyphs[150] = TickMark(6.0, capHeight, baseline);
    glyphs[151] = TickMark(10.0, capHeight, baseline);
  }

  TFontFileHeaderRec header = DefaultFontHeader();
  SetHeaderString(header.FontName, sizeof header.FontName, argv[3]);
  std::string data;
  for (int c = 32; c <= 256; ++c) {
    SetCharOffset(header, c, int32_t(data.size()));
    if (c == 256 || !glyphs[size_t(c)]) continue;
    const Glyph& g = *glyphs[size_t(c)];
    const double width = std::nearbyint((g.right - g.left) * scale * 100.0);
    SetCharWidthStored(header, c, int16_t(width));
    // A glyph without strokes (the blank) still needs a record to count as
    // defined: a lone move, which draws nothing.
    if (g.strokes.empty()) AppendCompactRecord(data, kGlyphMove, 0.0, 0.0);
    for (const Stroke& s : g.strokes) {
      for (size_t i = 0; i < s.size(); ++i) {
        const double x = (s[i].x - g.left) * scale;
        const double y = (baseline - s[i].y) * scale;
        AppendCompactRecord(data, i == 0 ? kGlyphMove : kGlyphDraw, x, y);
      }
    }
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(data.data(), std::streamsize(data.size()));
  if (!out) {
    std::fprintf(stderr, "zarn_make_fonts: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
