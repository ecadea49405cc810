/*
 * Reads the element records into memory and passes each draw through a Cohen-Sutherland clipper,
 * starting from the unclipped end of the draw or move before it. Moves are only remembered, and
 * one is written when a visible piece follows. A second pass over the collected records drops the
 * blocks from op 1 to op 9 that hold no point, and then the target is written. A separate helper
 * classifies the line ends of a text file.
 */
#include "drawing/clip_window.h"

#include <cstring>
#include <vector>

#include "drawing/drawing_file.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "ui/element_display.h"

namespace zarn {

namespace {

struct Point {
  float X, Y, Z;
};

class Clipper {
 public:
  Clipper(float xMin, float yMin, float xMax, float yMax) : x0_(xMin), y0_(yMin), x1_(xMax), y1_(yMax) {}

  // The comparisons are strict, so a point exactly on an edge has code 0 and counts as inside.
  int Outcode(const Point& p) const {
    int code = 0;
    if (p.X < x0_) code |= 1;
    else if (p.X > x1_) code |= 2;
    if (p.Y < y0_) code |= 4;
    else if (p.Y > y1_) code |= 8;
    return code;
  }

  // Cohen-Sutherland: false when nothing of the segment is visible.
  bool Clip(Point& a, Point& b, bool& penUp) const {
    int ca = Outcode(a), cb = Outcode(b);
    // Only set here, not cleared: the caller clears it after writing the move, so a rejected
    // segment leaves it set for the next visible one.
    if (ca != 0) penUp = true;
    for (int guard = 0; (ca | cb) != 0; ++guard) {
      if ((ca & cb) != 0 || guard > 8) return false;
      const bool first = ca != 0;
      Point& p = first ? a : b;
      const int code = first ? ca : cb;
      const Point s = a, e = b;
      if (code & 3) {
        const float x = (code & 1) ? x0_ : x1_;
        // The other end lacks this outside bit, so the divisor is not zero. With x0_ at 0, a
        // segment from (-5, 0) to (5, 10) gets t = 5 / 10 and is cut at (0, 5).
        const float t = (x - s.X) / (e.X - s.X);
        p = {x, s.Y + t * (e.Y - s.Y), s.Z + t * (e.Z - s.Z)};
      } else {
        const float y = (code & 4) ? y0_ : y1_;
        const float t = (y - s.Y) / (e.Y - s.Y);
        p = {s.X + t * (e.X - s.X), y, s.Z + t * (e.Z - s.Z)};
      }
      (first ? ca : cb) = Outcode(p);
    }
    return true;
  }

 private:
  float x0_, y0_, x1_, y1_;
};

}  // namespace

void ClipToWindow(const std::string& source, const std::string& target, bool draw, float xMin,
                  float yMin, float xMax, float yMax, float shiftX, float shiftY) {
  if (!FileExists(source)) return;
  const std::vector<uint8_t> bytes = ReadFileBytes(source);
  const Clipper clipper(xMin, yMin, xMax, yMax);
  std::vector<TElementRec> out;
  if (draw) SetColor(12);
  const auto put = [&](TElementRec r) {
    if (draw) DrawElementRecord(r);
    if (r.Op >= 10 && r.Op <= 12) {
      r.X -= shiftX;
      r.Y -= shiftY;
    }
    out.push_back(r);
  };
  Point current{0, 0, 0};
  bool penUp = true;
  // A trailing partial record is ignored.
  for (size_t at = 0; at + sizeof(TElementRec) <= bytes.size(); at += sizeof(TElementRec)) {
    TElementRec r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    const uint8_t op = r.Op;
    if (op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || (op >= 150 && op <= 157)) {
      put(r);
    } else if (op == 11) {
      current = {r.X, r.Y, 0};
      penUp = true;
    } else if (op == 10 || op == 12) {
      Point a = current, b{r.X, r.Y, r.Z};
      // Stored before Clip shortens b, because the next segment starts at the record's own end,
      // even when that lies outside.
      current = b;
      if (!clipper.Clip(a, b, penUp)) continue;
      if (penUp) {
        put(TElementRec{11, a.X, a.Y, 0});
        // The move carries Z 0, so op 12 repeats the entry point to give the piece its
        // interpolated depth.
        if (op == 12) put(TElementRec{12, a.X, a.Y, a.Z});
        penUp = false;
      }
      put(TElementRec{op, b.X, b.Y, op == 12 ? b.Z : r.Z});
    }
  }
  // Toolpath blocks without any point go whole.
  std::vector<TElementRec> kept;
  kept.reserve(out.size());
  for (size_t i = 0; i < out.size();) {
    if (out[i].Op != 1) {
      kept.push_back(out[i++]);
      continue;
    }
    size_t end = i;
    bool points = false;
    while (end < out.size() && out[end].Op != 9) {
      if (out[end].Op >= 10 && out[end].Op <= 12) points = true;
      ++end;
    }
    if (end == out.size()) points = true;  // no block end: kept as it is
    // One past the op 9 record, so a dropped block takes its end along.
    const size_t stop = end < out.size() ? end + 1 : end;
    if (points) kept.insert(kept.end(), out.begin() + int64_t(i), out.begin() + int64_t(stop));
    i = stop;
  }
  std::vector<uint8_t> result(kept.size() * sizeof(TElementRec));
  if (!result.empty()) std::memcpy(result.data(), kept.data(), result.size());
  WriteFileSafely(target, result);
}

uint8_t TextLineEndStyle(const std::string& fileName) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  uint8_t style = 0;
  for (size_t i = 0; i < bytes.size() && i < 255; ++i) {
    if (bytes[i] == '\r') style |= 1;
    if (bytes[i] == '\n') style |= 2;
  }
  return style;
}

}  // namespace zarn
