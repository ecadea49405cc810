// A small drawing for whole-program runs around the selection: on layer 0 a
// square A, a closed polygon B about (55, 55) that starts at its right-hand
// point (70, 55), and a triangle C; on layer 2 a square. Also how often a
// contour stands in a file's bytes, a world point's client pixel at
// 800 x 600 after a fresh start, and the clicks of Deselect picked over it.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn::testing {

struct SmallContourDrawing {
  Records A = Square(10, 10, 20, 20);
  Records B;
  Records C = {Move(80, 10), Draw(95, 10), Draw(88, 25), Draw(80, 10)};
  Records Square2 = Square(30, 70, 40, 80);
  // B of `records` records (a circle of radius 15).
  explicit SmallContourDrawing(int records) {
    const int draws = records - 1;
    B.push_back(Move(70, 55));
    for (int i = 1; i < draws; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / draws;
      B.push_back(Draw(float(55 + 15 * std::cos(a)), float(55 + 15 * std::sin(a))));
    }
    B.push_back(Draw(70, 55));
  }
  Records Layer0() const { return Joined({A, B, C}); }
  void Write(const std::filesystem::path& home) const {
    PutRecords((home / "Layer0.TMP").string(), Layer0());
    PutRecords((home / "Layer1.TMP").string(), {});
    PutRecords((home / "Layer2.TMP").string(), Square2);
    PutRecords((home / "VekAR1.TMP").string(), {});
  }
};

inline size_t TimesIn(const std::string& bytes, const std::string& piece) {
  size_t n = 0;
  for (size_t at = bytes.find(piece); at != std::string::npos; at = bytes.find(piece, at + 1)) ++n;
  return n;
}

inline size_t TimesIn(const std::string& bytes, const Records& contour) {
  return TimesIn(bytes, RecordBytes(contour));
}

inline std::string PixelAt(float x, float y) {
  return std::to_string(std::lround(40 + 5.25 * x)) + " " +
         std::to_string(std::lround(595 - 5.25 * y));
}

// Layer 2 made current with its button.
inline std::string LayerTwoMadeCurrent() { return "click 10 100\n" + Idle(10); }

// The selection's menu at (400, 300), "Deselect picked".
inline std::string DeselectPickedFromTheMenu() {
  return "click 400 300 right\n" + Idle(10) + "click 470 369\n" + Idle(20);
}

// A box from world point (x1, y1) to (x2, y2) dragged as a hand drags it.
inline std::string BoxDragged(float x1, float y1, float x2, float y2) {
  return "press " + PixelAt(x1, y1) + "\n" + Idle(3) + "move " +
         PixelAt((x1 + x2) / 2, (y1 + y2) / 2) + "\n" + Idle(3) + "move " + PixelAt(x2, y2) +
         "\n" + Idle(3) + "release " + PixelAt(x2, y2) + "\n" + Idle(20);
}

}  // namespace zarn::testing
