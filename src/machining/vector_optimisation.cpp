/*
 * Thins and cleans the contours of an element file: the whole file is read into memory, worked on
 * there and written back through a scratch file. OptimizeVectorFile gathers one contour at a time
 * in a window, thins it by triangle area and then by gap and line distance, and adds it to the
 * output if it is long and large enough. Several functions call it with fixed settings, while
 * RemoveShortSegments makes a pass of its own that keeps the other kinds of record. Saving reports
 * failure through the shared ReliefState.
 */
#include "machining/vector_optimisation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/contour_crossings.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

using Records = std::vector<TElementRec>;

constexpr size_t kWindow = 300;
constexpr float kCloseDistance = 0.01f;
constexpr int16_t kSilent = 256;
constexpr const char* kOptimiseScratch = "VekOpt.TMP";

bool IsMove(uint8_t op) { return op == kOpMove || op == kOpMove3D; }
bool IsPointOp(uint8_t op) { return IsMove(op) || op == kOpDraw || op == kOpDraw3D; }

float Distance(float x1, float y1, float x2, float y2) {
  return float(std::hypot(double(x2) - x1, double(y2) - y1));
}

Records LoadRecords(const std::string& name) {
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  if (!a.Records || a.Count <= 0) return {};
  return Records(a.Records.get(), a.Records.get() + a.Count);
}

// Writes the records to a scratch file and puts it in place of the file,
// so that a short write leaves the file as it was.
bool ReplaceRecords(const std::string& name, const Records& records) {
  TElementArray a;
  a.Count = a.Capacity = int32_t(records.size());
  a.Records = std::make_unique<TElementRec[]>(std::max<size_t>(records.size(), 1));
  std::copy(records.begin(), records.end(), a.Records.get());
  const int16_t keep = ReliefState;
  // ReliefState is cleared so that a positive value afterwards can only come from the save or the
  // rename; the caller's value is put back at the end.
  ReliefState = 0;
  uint32_t written = 0;
  SaveElementArrayQuiet(kOptimiseScratch, a, written);
  const bool ok = ReliefState <= 0 && written == records.size();
  if (ok) RenameFileQuiet(kOptimiseScratch, name);
  else DeleteFileQuiet(kOptimiseScratch);
  const bool done = ok && ReliefState <= 0;
  ReliefState = keep;
  return done;
}


// Twice the area of the triangle a, m, i, as the absolute cross product of two sides; 0 means the
// points lie on one line. For (0,0), (1,0.1) and (2,0) it is 0.2.
double DoubledArea(const TElementRec& a, const TElementRec& m, const TElementRec& i) {
  return std::fabs((double(a.X) - m.X) * (double(m.Y) - i.Y) -
                   (double(a.Y) - m.Y) * (double(m.X) - i.X));
}

// Walks along the points with a as the last one kept, and drops a middle point whose triangle with
// a and the next point is small enough. The first and last points are never candidates, so the
// ends of a window survive.
void ReduceByArea(Records& w, double limit) {
  const size_t n = w.size();
  if (n < 3) return;
  std::vector<bool> drop(n, false);
  size_t a = 0;
  for (size_t i = 2; i < n; ++i) {
    const size_t m = i - 1;
    if (DoubledArea(w[a], w[m], w[i]) <= limit) {
      drop[m] = true;
      // A gentle bend can pass step by step although the run as a whole leaves the line. So the
      // point halfway from a to i is tested as well: with a = 0 and i = 6 that is point 3, which
      // is kept and becomes the new a if its area exceeds the limit.
      if (i - a > 2) {
        const size_t k = (a + i) / 2;
        if (DoubledArea(w[a], w[k], w[i]) > limit) {
          drop[k] = false;
          w[k].Op = kOpDraw;
          a = k;
        }
      }
    } else {
      a = m;
    }
  }
  Records kept;
  for (size_t k = 0; k < n; ++k)
    if (!drop[k]) kept.push_back(w[k]);
  w.swap(kept);
}

void ReduceByGapAndTolerance(Records& w, double gap, double tolerance) {
  const size_t n = w.size();
  if (n < 3) return;
  std::vector<bool> drop(n, false);
  size_t a = 0;
  for (size_t i = 2; i < n; ++i) {
    const size_t m = i - 1;
    // When the next point is this near in both axes, the earlier of the two goes, so the last
    // point stays. A gap of 0 still removes exact duplicates.
    bool remove = std::fabs(double(w[i].X) - w[m].X) <= gap &&
                  std::fabs(double(w[i].Y) - w[m].Y) <= gap;
    if (!remove) {
      const double dx = double(w[i].X) - w[a].X, dy = double(w[i].Y) - w[a].Y;
      const double len = std::hypot(dx, dy);
      // With the next point on top of a there is no line to measure from, and the middle point
      // stays. Otherwise, for a (0,0), next (10,0) and middle (5,0.002), the distance is 0.002,
      // and a tolerance of 0.0022225 drops the point.
      if (len > 0.0) {
        const double d = std::fabs((double(w[m].X) - w[a].X) * dy - (double(w[m].Y) - w[a].Y) * dx) / len;
        remove = d < tolerance;
      }
    }
    if (remove) drop[m] = true;
    else a = m;
  }
  Records kept;
  for (size_t k = 0; k < n; ++k)
    if (!drop[k]) kept.push_back(w[k]);
  w.swap(kept);
}

// A contour passes when, at its middle height, its leftmost crossing runs
// downwards, or when its box is at least the minimum size both ways.
bool PassesSizeTest(const Records& w, float grid, float minimumSize) {
  float x1 = w[0].X, x2 = w[0].X, y1 = w[0].Y, y2 = w[0].Y;
  for (const TElementRec& r : w) {
    const float x = r.X, y = r.Y;  // packed fields: no references
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  {
    // A grid of 0 would divide by zero: the middle height is used as it is.
    const double mid = (double(y1) + y2) / 2.0;
    // Snapped points lie on whole grid steps, so a height half a step off falls between them: grid
    // 0.001 and middle 5.0003 give 5.0005.
    const double y = grid > 0.0f ? grid * (std::nearbyint(mid / grid) + 0.5) : mid;
    double bestX = 0.0;
    bool found = false, downwards = false;
    for (size_t k = 1; k < w.size(); ++k) {
      const double ay = w[k - 1].Y, by = w[k].Y;
      // A point exactly at the height counts as above it, so a corner there is not taken for two
      // crossings. Level edges are skipped, which also keeps the divisor below from being 0.
      if ((ay < y) == (by < y)) continue;
      const double t = (y - ay) / (by - ay);
      const double x = w[k - 1].X + t * (double(w[k].X) - w[k - 1].X);
      if (!found || x < bestX) {
        found = true;
        bestX = x;
        // A square run counter-clockwise, with Y upwards, comes down its left side and so passes
        // whatever its size.
        downwards = ay > by;
      }
    }
    if (found && downwards) return true;
  }
  return x2 - x1 >= minimumSize && y2 - y1 >= minimumSize;
}


// The counts of an optimisation in status line 2: records read, written,
// contours kept and the written / read ratio.
constexpr int16_t kStatsRow = 2;
constexpr int16_t kStatsBackground = 261;

std::string CountText(uint8_t width, float value) {
  std::string text;
  RealToText(width, 0, text, value);
  return text;
}

void ShowOptimiseStart(size_t records, uint8_t width) {
  // The labels stand at columns 1, 13, 25 and 37, the last beyond one text's width.
  WriteTextCellPlain(1, kStatsRow, GetText(9796, 36) + GetText(9797, 5), 8, kStatsBackground);
  WriteTextCellPlain(6, kStatsRow, CountText(width, float(records)), CurrentLayerColour(),
                     kStatsBackground);
  WriteTextCellPlain(18, kStatsRow, CountText(width, 0.0f), 12, kStatsBackground);
  WriteTextCellPlain(30, kStatsRow, CountText(width, 0.0f), 12, kStatsBackground);
  WriteTextCellPlain(42, kStatsRow, "1.00", 10, kStatsBackground);
}

void ShowOptimiseProgress(uint8_t width, size_t written, size_t read, int32_t kept) {
  WriteTextCellPlain(18, kStatsRow, CountText(width, float(written)), 12, kStatsBackground);
  std::string ratio;
  RealToText(5, 2, ratio, read > 0 ? float(double(written) / double(read)) : 1.0f);
  WriteTextCellPlain(42, kStatsRow, ratio, 10, kStatsBackground);
  WriteTextCellPlain(30, kStatsRow, CountText(width, float(kept)), 12, kStatsBackground);
}

}  // namespace

void OptimizeVectorFile(const std::string& name, int16_t minimumPoints, uint8_t closeFlag,
                        float gridStep, float minimumSize, float areaLimit, float gap,
                        float tolerance, int16_t colour) {
  const Records source = LoadRecords(name);
  if (source.empty()) return;
  const bool shown = colour < kSilent && colour >= 0;
  const uint8_t width = source.size() < 10000 ? 5 : source.size() < 100000 ? 6 : 7;
  if (shown) ShowOptimiseStart(source.size(), width);
  size_t readCount = 0;
  int32_t keptContours = 0;
  auto snap = [gridStep](float v) {
    return gridStep > 0.0f ? float(std::nearbyint(double(v) / gridStep) * gridStep) : v;
  };
  Records out, window;
  TElementRec start{};
  int32_t readInContour = 0;
  // haveMove tells that a contour was opened, lastWasMove that the window ends in a move without a
  // draw, and flushed that part of the contour is already in out.
  bool haveMove = false, lastWasMove = false, flushed = false;
  auto reduce = [&]() {
    ReduceByArea(window, areaLimit);
    ReduceByGapAndTolerance(window, gap, tolerance);
  };
  auto closeOff = [&]() {
    reduce();
    if (window.empty()) return;
    // The points are counted as read, but the size is judged after thinning. Beyond 300 records,
    // earlier windows are already in the output and cannot be taken back, so the size is no longer
    // asked; nor is it when minimumPoints is 2 or less.
    const bool passes = readInContour >= minimumPoints &&
                        (readInContour > int32_t(kWindow) || minimumPoints <= 2 ||
                         PassesSizeTest(window, gridStep, minimumSize));
    if (passes) {
      TElementRec& e = window.back();
      if (closeFlag == 0) {
        if ((window.size() > 1 || flushed) && Distance(e.X, e.Y, start.X, start.Y) <= kCloseDistance) {
          e.X = start.X;
          e.Y = start.Y;
        }
      } else if (std::fabs(e.X - start.X) <= kCloseDistance && std::fabs(e.Y - start.Y) <= kCloseDistance) {
        e.X = start.X;
        e.Y = start.Y;
      } else {
        window.push_back(MakeElementRec(kOpDraw, start.X, start.Y, 0.0f));
      }
      out.insert(out.end(), window.begin(), window.end());
      ++keptContours;
      if (shown) ShowOptimiseProgress(width, out.size(), readCount, keptContours);
    }
    window.clear();
  };
  for (TElementRec r : source) {
    ++readCount;
    if (r.Op == kOpBoxMin || r.Op == kOpBoxMax || !IsPointOp(r.Op)) continue;
    r.X = snap(r.X);
    r.Y = snap(r.Y);
    if (IsMove(r.Op)) {
      // A move straight after a move drew nothing, so the new one replaces it.
      if (haveMove && lastWasMove) window.pop_back();
      else if (haveMove || !window.empty()) closeOff();
      haveMove = true;
      flushed = false;
      readInContour = 1;  // the records of the contour as read, its move included
      start = r;
      window.push_back(r);
      lastWasMove = true;
      continue;
    }
    if (r.Op == kOpDraw) r.Z = 0.0f;
    window.push_back(r);
    ++readInContour;
    lastWasMove = false;
    if (window.size() >= kWindow) {
      // A long contour goes out window by window; the next window starts
      // from the last point written.
      reduce();
      out.insert(out.end(), window.begin(), window.end());
      window.clear();
      flushed = true;
    }
  }
  // No move follows the last contour, so it is closed off here; a lone move at the end is dropped
  // when minimumPoints is 2 or more.
  if (!window.empty()) closeOff();
  if (!ReplaceRecords(name, out)) {
    ShowWarning(GetText(8, -39));
    return;
  }
  if (shown) DrawElementFile(name, platform::kRop2CopyPen, colour, 0);
}

void OptimizeVectorFileFine(const std::string& name, float size) {
  // The area limit comes to about 4.48e-6. The gap is 5 percent of size whatever its sign, so size
  // 2 gives 0.1.
  const float area = 25.4f / 12000.0f;
  OptimizeVectorFile(name, 2, 1, 0.0001f, 0.01f, area * area, 0.05f * std::fabs(size), 0.0022225f,
                     kSilent);
}

void OptimizeVectorFileShown(const std::string& name, int16_t colour, float size) {
  const float area = 25.4f / 12000.0f;
  OptimizeVectorFile(name, 2, 0, 0.0001f, 0.01f, area * area, 0.05f * std::fabs(size), 0.0022225f,
                     colour);
}

void OptimizeForStep(const std::string& name, int16_t colour, float step) {
  OptimizeVectorFileShown(name, colour, step);
  ClearStatusLine();
}

bool CleanContourFile(const std::string& name, float minimumSize) {
  constexpr float kStep = 0.00127f;
  for (int pass = 0; pass < 2; ++pass) {
    // PassesSizeTest spares small contours of one direction, so the second pass meets them
    // reversed and can drop those too; the second reversal restores the first direction. Four
    // records mean a move and at least three draws.
    OptimizeVectorFile(name, 4, 1, 0.001f, minimumSize, kStep * kStep, kStep, kStep, kSilent);
    ReverseContours(name, -1);
  }
  return HasContourCrossings(name, 1);
}

// A is the last point written and B the one held back, because only the next point c shows whether
// B can stay where it is.
void RemoveShortSegments(const std::string& name, float length) {
  const Records source = LoadRecords(name);
  if (source.empty()) return;
  const double l = length;
  Records out;
  out.reserve(source.size());
  bool haveA = false, haveB = false;
  TElementRec A{}, B{};
  float plunge = 0.0f;
  auto dist = [](const TElementRec& p, const TElementRec& q) {
    const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y, dz = double(q.Z) - p.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  auto writeB = [&]() {
    if (haveB) out.push_back(B);
    haveB = false;
  };
  for (TElementRec c : source) {
    if (c.Op == kOpToolFirst + 6) plunge = c.Z;
    if (c.Op == kOpBlockEnd) plunge = 0.0f;
    if (c.Op == kOpDraw) {
      c.Z = plunge;
      if (!haveA) {
        A = c;
        haveA = true;
        out.push_back(c);
      } else if (!haveB) {
        B = c;
        haveB = true;
      } else if (dist(B, c) >= l) {
        out.push_back(B);
        A = B;
        B = c;
      } else {
        // The step from B to c is too short. With length 1 and A at 0, a B at 2 is simply replaced
        // by c, while a B at 10 is drawn back to 9 and written, which leaves a step of 1.5 to a c
        // at 10.5.
        const double ab = dist(A, B);
        if (ab <= 3.0 * l) {
          B = c;
        } else {
          const double f = (ab - l) / ab;
          B.X = float(A.X + (double(B.X) - A.X) * f);
          B.Y = float(A.Y + (double(B.Y) - A.Y) * f);
          B.Z = float(A.Z + (double(B.Z) - A.Z) * f);
          out.push_back(B);
          A = B;
          B = c;
        }
      }
    } else if (c.Op == kOpMove) {
      // The point held back has to go out before the record that follows it, or the order in the
      // file would change.
      writeB();
      out.push_back(c);
      A = c;
      // Distances from a move are measured from height 0; the record just written keeps its own Z.
      A.Z = 0.0f;
      haveA = true;
    } else {
      writeB();
      out.push_back(c);
    }
  }
  writeB();
  if (!ReplaceRecords(name, out)) ShowWarning(GetText(8, -39));
}

}  // namespace zarn
