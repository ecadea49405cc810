/*
 * Turns a text program of keyword lines into element records in two passes. The first pass copies
 * the lines into a work file of fixed records and notes where each PR line stands. The second runs
 * the lines from MAIN's on, follows CALL lines by recursion and gathers the records in memory,
 * which are then written in one go. The line cursor, the runner and the entry function share one
 * result code by reference. The loops go on only while it is 0, so a failure deep inside a call
 * ends the outer levels too.
 */
#include "exchange/machines/sor_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "geometry/arc_points.h"
#include "platform/files.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr size_t kLineLength = 59;
constexpr size_t kLineRecord = 60;
// Slot 0 of the table is kept for MAIN and counts towards this limit, so 999 other subprograms
// fit.
constexpr int32_t kSubprograms = 1000;
// A program that repeats calls without end stops here (code 5) instead of
// running out of memory or time.
constexpr size_t kMaxOutput = 4'000'000;
// Counts lines run over the whole program, nested and repeated calls included, because the counter
// belongs to the runner and not to one run.
constexpr uint64_t kMaxSteps = 2'000'000;
constexpr double kPi = std::numbers::pi;

// Line is the index of the PR line itself in the work file. The value -1 stays in slot 0 until a
// MAIN is found, which is how its absence is noticed.
struct Subprogram {
  std::string Name;
  int32_t Line = -1;
};

// The program's lines in fixed 60-byte records (a length byte and 59
// characters), so that a call can seek straight to a subprogram's line.
class LineWorkFile {
 public:
  explicit LineWorkFile(const std::string& name)
      : name_(platform::ResolvePathForCreate(platform::ToHostPath(name))) {
    f_.open(name_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  }
  // The stream is closed first, because an open file cannot be deleted on every platform.
  ~LineWorkFile() {
    f_.close();
    std::remove(name_.c_str());
  }
  bool Ok() const { return bool(f_); }
  // The line must already be cut to kLineLength characters: the copy does not check the length,
  // and a longer line would run past the record.
  void Append(const std::string& line) {
    char rec[kLineRecord] = {};
    rec[0] = char(line.size());
    std::memcpy(rec + 1, line.data(), line.size());
    f_.seekp(std::streamoff(count_) * std::streamoff(kLineRecord));
    f_.write(rec, kLineRecord);
    ++count_;
  }
  size_t Count() const { return count_; }
  std::string Line(size_t i) {
    char rec[kLineRecord] = {};
    f_.clear();
    f_.seekg(std::streamoff(i) * std::streamoff(kLineRecord));
    f_.read(rec, kLineRecord);
    if (!f_) return {};
    const size_t n = std::min<size_t>(uint8_t(rec[0]), kLineLength);
    return std::string(rec + 1, n);
  }

 private:
  std::string name_;
  std::fstream f_;
  size_t count_ = 0;
};

// One program line with its cursor.
struct LineCursor {
  // The cursor only refers to the text and the result code, so both must outlive it.
  const std::string& s;
  size_t p = 0;
  int16_t& code;

  static bool NumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
  }
  static bool NameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  // Gives the first word in upper case, cut to 9 characters, and moves past the rest of that word.
  // Leading blanks are not skipped: an indented line has an empty keyword and does nothing.
  std::string Keyword() {
    std::string k;
    while (p < s.size() && s[p] != ' ' && k.size() < 9) {
      char c = s[p++];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      k += c;
    }
    while (p < s.size() && s[p] != ' ') ++p;
    return k;
  }
  // Letter case is kept, unlike in Keyword, so CALL abc does not find PR ABC. A semicolon right
  // after the name moves the cursor to the end, so that nothing from the remark is read as an
  // argument.
  std::string Name() {
    while (p < s.size() && s[p] == ' ') ++p;
    std::string n;
    while (p < s.size() && NameChar(s[p])) n += s[p++];
    if (p < s.size() && s[p] == ';') p = s.size();
    return n;
  }
  // Skips to the next character that can belong to a number, then takes the whole run of such
  // characters. "X12,5" gives 12.5. "1,2,3" becomes "1.2,3", which strtod does not read to its
  // end, so it gives code 7. With nothing left before the end or a semicolon the result is 0 and
  // code 6. An earlier code is not overwritten.
  double Number() {
    while (p < s.size() && !NumberChar(s[p])) {
      if (s[p] == ';') p = s.size();
      else ++p;
    }
    std::string t;
    while (p < s.size() && NumberChar(s[p])) t += s[p++];
    if (t.empty()) {
      if (code == 0) code = 6;
      return 0.0;
    }
    const size_t comma = t.find(',');
    if (comma != std::string::npos) t[comma] = '.';
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) {
      if (code == 0) code = 7;
      return 0.0;
    }
    return v;
  }
};

// Holds the drawing state that nested runs share: the current and previous positions, a move not
// yet written, the rounding radius and the records so far. Subprograms write into the same list,
// and Call then transforms their part of it in place.
class SorRun {
 public:
  SorRun(LineWorkFile& lines, const std::vector<Subprogram>& subs,
         int16_t& code, std::string& unknown, bool (*escapePressed)())
      : lines_(lines), subs_(subs), code_(code), unknown_(unknown), escape_(escapePressed) {}

  std::vector<TElementRec> out;

  void Run(int32_t first, int depth) {
    // Each run has its own rounding radius.
    const double outerRadius = radius_;
    // A radius set before a CALL is put back afterwards, so it still waits for the caller's next
    // draw.
    radius_ = 0.0;
    RunLines(first, depth);
    radius_ = outerRadius;
  }

 private:
  // Starts on the PR line, which Execute ignores, and stops at END, at the end of the lines or at
  // the first code other than 0. The limits are tested before each line, so a single line may
  // still pass the record limit by what it draws itself.
  void RunLines(int32_t first, int depth) {
    for (size_t i = size_t(first); i < lines_.Count() && code_ == 0; ++i) {
      if (++steps_ > kMaxSteps || out.size() > kMaxOutput) {
        code_ = kSorWriteFailed;
        return;
      }
      const std::string line = lines_.Line(i);
      LineCursor c{line, 0, code_};
      const std::string k = c.Keyword();
      if (k == "END") return;
      Execute(k, c, depth);
      if (code_ == 0 && escape_()) code_ = kSorAborted;
    }
  }

  LineWorkFile& lines_;
  const std::vector<Subprogram>& subs_;
  int16_t& code_;
  std::string& unknown_;
  bool (*escape_)();
  uint64_t steps_ = 0;
  // The operation 0 in lastMove_ matches no real move, so a first move to (0, 0) is not mistaken
  // for a repetition.
  TElementRec cur_{0, 0, 0, 0}, prev_{0, 0, 0, 0}, lastMove_{0, 0, 0, 0};
  bool pending_ = false;
  double radius_ = 0.0;  // R: rounds the next corner

  void Emit(uint8_t op, double x, double y, double z) {
    const TElementRec r{op, float(x), float(y), float(z)};
    Check(r);
    out.push_back(r);
  }
  // A value beyond the records' range (a huge number, a scale grown run
  // by run) stops the program: it is refused whole.
  void Check(const TElementRec& r) {
    if (code_ == 0 && !(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z)))
      code_ = kSorNotFinite;
  }
  // Moves are held back until something is drawn, so of several moves in a row only the last is
  // written: M 0 0, M 5 5, D 9 5 gives one move to (5, 5) and one draw. A move with nothing drawn
  // after it leaves no record.
  void WritePending() {
    if (!pending_) return;
    pending_ = false;
    Emit(kOpMove, lastMove_.X, lastMove_.Y, 0);
  }
  void MoveTo(double x, double y) {
    if (lastMove_.Op == kOpMove && lastMove_.X == float(x) && lastMove_.Y == float(y)) return;
    lastMove_ = TElementRec{kOpMove, float(x), float(y), 0};
    pending_ = true;
    prev_ = cur_;
    cur_ = lastMove_;
    radius_ = 0.0;
  }
  // Rounding must come first: it takes back the draw to the corner and moves the current position
  // to the end of the arc, from where this draw then goes on.
  void DrawTo(double x, double y) {
    if (radius_ > 0.0) RoundCorner(x, y);
    WritePending();
    Emit(kOpDraw, x, y, 0);
    prev_ = cur_;
    cur_ = out.back();
  }
  // Rounds the corner at the current position between the segment from the
  // previous position and the one to (cx, cy): the draw to the corner is
  // taken back, the arc of radius R touching both segments drawn instead.
  void RoundCorner(double cx, double cy) {
    const double r = radius_;
    // Cleared before the checks, so that a radius serves one corner only, even when the rounding
    // is refused.
    radius_ = 0.0;
    const double ax = prev_.X, ay = prev_.Y, bx = cur_.X, by = cur_.Y;
    const double d1x = bx - ax, d1y = by - ay, d2x = cx - bx, d2y = cy - by;
    // Points closer than 0.05 in both axes count as the same point. A corner needs three different
    // ones, otherwise its directions mean nothing.
    auto apart = [](double u, double v) { return std::fabs(u) >= 0.05 || std::fabs(v) >= 0.05; };
    if (!apart(d1x, d1y) || !apart(d2x, d2y) || !apart(cx - ax, cy - ay)) {
      if (code_ == 0) code_ = 8;
      return;
    }
    // The sign of the cross product tells a left turn from a right one, and thus on which side the
    // centre lies. From (0, 0) over (10, 0) to (10, 10) with R 2 the turn is to the left: phi1 is
    // -90 degrees, phi2 is 0 and the sweep is 90 degrees. The cut is 2 * tan(45) = 2, f1 is 0.8
    // and the arc starts at (8, 0).
    const double h = d1x * (cy - ay) - d1y * (cx - ax) > 0 ? kPi / 2 : -kPi / 2;
    const double phi1 = std::atan2(d1y, d1x) - h, phi2 = std::atan2(d2y, d2x) - h;
    double t = phi2 - phi1;
    // Brings the sweep back to at most half a turn: directions of 170 and -170 degrees differ by
    // -340, which becomes 20.
    if (std::fabs(t) > kPi) t -= t > 0 ? 2 * kPi : -2 * kPi;
    const double len1 = std::hypot(d1x, d1y), len2 = std::hypot(d2x, d2y);
    const double cut = r * std::fabs(std::tan(t / 2));
    const double f1 = (len1 - cut) / len1, f2 = (len2 - cut) / len2;
    // Refuses a path that almost turns back on itself, where the tangent grows without bound, and
    // a radius whose cut is longer than one of the segments. The tests are written negated so that
    // a value that is not a number fails them too.
    if (!(std::fabs(t) <= kPi - 0.01) || !(f1 >= 0.0) || !(f2 >= 0.0)) {
      if (code_ == 0) code_ = 8;
      return;
    }
    if (!out.empty() && out.back().Op == kOpDraw && out.back().X == cur_.X &&
        out.back().Y == cur_.Y)
      out.pop_back();
    const double tx = ax + f1 * d1x, ty = ay + f1 * d1y;
    WritePending();
    Emit(kOpDraw, tx, ty, 0);
    TArcSpec arc;
    arc.StartX = float(tx);
    arc.StartY = float(ty);
    arc.RadiusX = arc.RadiusY = float(r);
    arc.StartAngle = float(phi1);
    arc.Sweep = float(t);
    std::vector<TElementRec> points(kCurvePointsMax);
    uint16_t n = 0;
    AppendArcPoints(arc, points, n);
    for (uint16_t i = 0; i < n; ++i) out.push_back(TElementRec{kOpDraw, points[i].X, points[i].Y, 0});
    prev_ = cur_;
    cur_ = out.back();
  }
  // Angle of a point on the circle, in radians, 0 .. 2 pi.
  static double CircleAngle(double x, double y, double cx, double cy, double r) {
    // Here f is the cosine of the angle, and the next line is an arc cosine built from the arc
    // tangent. The 1.00001 keeps the root above zero at f = 1 or -1, where it would divide by
    // zero, and fabs covers points lying off the circle. Points below the centre are mirrored into
    // the lower half.
    const double f = (x - cx) / r;
    double a = kPi / 2 - std::atan(f / std::sqrt(std::fabs(1.00001 - f * f)));
    if (y < cy) a = 2 * kPi - a;
    return a;
  }
  // Takes off one turn at most, which is enough for the difference of two angles between 0 and 2
  // pi with one turn added. An end equal to the start leaves exactly one turn, thus a full circle.
  static double ReduceSweep(double s) {
    if (s > 2 * kPi) s -= 2 * kPi;
    if (s < -2 * kPi) s += 2 * kPi;
    return s;
  }
  // Start angle a and sweep s in radians.
  void Arc(double a, double s, double r, double cx, double cy) {
    if (!(r > 0.0) || !std::isfinite(r)) return;
    // Only a full circle moves to its own start. Any other arc goes on from the current position,
    // so its first draw connects from there.
    if (std::fabs(std::fabs(s) - 2 * kPi) < 1e-12) MoveTo(cx + r * std::cos(a), cy + r * std::sin(a));
    // Steps per radian, growing with the radius. The upper bound is raised to at least ArcStepMin
    // because std::clamp must not get a lower bound above the upper one.
    const double k = std::clamp(double(r) / 8.0 * ArcResolution, double(ArcStepMin),
                                double(std::max(ArcStepMin, ArcStepMax)));
    // A quarter circle with k = 4 gives n = 6.28: five points 0.25 radians apart, then the exact
    // end point below. With two steps or fewer, only the middle and the end are drawn.
    const double n = std::fabs(s) * k;
    if (n > 2) {
      const double step = (s < 0 ? -1.0 : 1.0) / k;
      double angle = a;
      const long count = std::min<long>(std::lround(n) - 1, 100000);
      for (long i = 0; i < count; ++i) {
        angle += step;
        DrawTo(cx + r * std::cos(angle), cy + r * std::sin(angle));
      }
    } else {
      DrawTo(cx + r * std::cos(a + s / 2), cy + r * std::sin(a + s / 2));
    }
    DrawTo(cx + r * std::cos(a + s), cy + r * std::sin(a + s));
  }
  // Numbers are read in the order in which the variables are declared, so reordering the
  // declarations changes what a line means. A keyword that matches no branch is noted in the
  // unknown list and does not stop the program.
  void Execute(const std::string& k, LineCursor& c, int depth) {
    const double deg = kPi / 180.0;
    // Accepted without effect. They need a branch of their own so that they are not listed as
    // unknown, and each run begins on its PR line.
    if (k == "PR" || k == "RA" || k == "RE") {
    } else if (k == "R") {
      radius_ = c.Number();
    } else if (k == "M" || k == "MR" || k == "D" || k == "DR" || k == "PIK") {
      double x = c.Number(), y = c.Number();
      if (k == "MR" || k == "DR") {
        x += cur_.X;
        y += cur_.Y;
      }
      // PIK passes both tests: it moves to the point and draws to the same place.
      if (k == "M" || k == "MR" || k == "PIK") MoveTo(x, y);
      if (k == "D" || k == "DR" || k == "PIK") DrawTo(x, y);
    } else if (k == "D3A") {
      const double x = c.Number(), y = c.Number(), z = c.Number();
      radius_ = 0.0;
      WritePending();
      prev_ = cur_;
      Emit(kOpDraw3D, x, y, -z);
      cur_ = out.back();
    } else if (k == "RQ" || k == "RQA") {
      // RQ 10 20 30 5 takes the last two numbers as width and height and ends at (40, 25). RQA
      // with the same numbers takes them as the opposite corner (30, 5).
      const double x1 = c.Number(), y1 = c.Number(), a = c.Number(), b = c.Number();
      const double x2 = k == "RQ" ? x1 + a : a, y2 = k == "RQ" ? y1 + b : b;
      MoveTo(x1, y1);
      DrawTo(x2, y1);
      DrawTo(x2, y2);
      DrawTo(x1, y2);
      DrawTo(x1, y1);
    } else if (k == "O") {
      const double cx = c.Number(), cy = c.Number(), r = c.Number(), xe = c.Number(),
                   ye = c.Number();
      while (c.p < c.s.size() && c.s[c.p] == ' ') ++c.p;
      if (c.p >= c.s.size()) {
        if (code_ == 0) code_ = 1;
        return;
      }
      // The sign must be set apart from the last number by a blank, since "10+" would be read as
      // one unreadable number. Any character other than '+' means clockwise.
      const bool ccw = c.s[c.p] == '+';
      if (!(r > 0.0)) return;
      const double a = CircleAngle(cur_.X, cur_.Y, cx, cy, r), e = CircleAngle(xe, ye, cx, cy, r);
      Arc(a, ReduceSweep(ccw ? e - a + 2 * kPi : e - a - 2 * kPi), r, cx, cy);
    } else if (k == "OB") {
      const double a = c.Number() * deg, s = c.Number() * deg, r = c.Number();
      // The centre is set back from the current position, which thereby becomes the start: at (10,
      // 0) with angle 0 and radius 10 it is (0, 0).
      Arc(a, s, r, cur_.X - r * std::cos(a), cur_.Y - r * std::sin(a));
    } else if (k == "OBM") {
      const double a = c.Number() * deg, s = c.Number() * deg, r = c.Number();
      const double cx = c.Number(), cy = c.Number();
      Arc(a, s, r, cx, cy);
    } else if (k == "OK") {
      // The current position is the centre here and must be saved before MoveTo changes it. The
      // same move made again inside Arc is dropped as a repetition.
      const double r = c.Number(), cx = cur_.X, cy = cur_.Y;
      MoveTo(cx + r, cy);
      Arc(0.0, 2 * kPi, r, cx, cy);
    } else if (k == "OP") {
      double x1 = c.Number(), y1 = c.Number();
      const double x2 = c.Number(), y2 = c.Number(), x3 = c.Number(), y3 = c.Number();
      // Both bisector slopes divide by a height difference from y1, so y1 is shifted in steps of
      // 0.001 until it differs from y2 and y3. Equal slopes afterwards mean that the points lie on
      // one line and nothing is drawn.
      for (int guard = 0; (y2 == y1 || y3 == y1) && guard < 100000; ++guard) y1 += 0.001;
      if (y2 == y1 || y3 == y1) return;
      const double m1 = -(x2 - x1) / (y2 - y1), m2 = -(x3 - x1) / (y3 - y1);
      if (m1 == m2) return;
      // Bisectors through the midpoints of P1P2 and P1P3.
      const double ax = (x1 + x2) / 2, ay = (y1 + y2) / 2, bx = (x1 + x3) / 2, by = (y1 + y3) / 2;
      // For (0, 0), (2, 2) and (0, 4) the slopes are -1 and 0, which gives the centre (0, 2) and
      // the radius 2.
      const double cx = (by - ay + m1 * ax - m2 * bx) / (m1 - m2), cy = ay + m1 * (cx - ax);
      const double r = std::hypot(x1 - cx, y1 - cy);
      if (!(r > 0.0) || !std::isfinite(r)) return;
      const double a = CircleAngle(x1, y1, cx, cy, r), e = CircleAngle(x3, y3, cx, cy, r);
      const bool ccw = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) > 0;
      if (cur_.X != float(x1) || cur_.Y != float(y1)) MoveTo(x1, y1);
      Arc(a, ReduceSweep(ccw ? e - a + 2 * kPi : e - a - 2 * kPi), r, cx, cy);
    } else if (k == "WZ") {
      const double n = c.Number();
      // The held-back move goes out first, so that it keeps its place before the tool switch.
      WritePending();
      Emit(kOpLayer, std::nearbyint(n), 0, 0);
    } else if (k == "CALL") {
      Call(c, depth);
    } else if (!k.empty() && k[0] != ';') {
      if (unknown_.size() < 255) unknown_ += k + " ";
      if (unknown_.size() > 255) unknown_.resize(255);
    }
  }
  // Arguments are the name, scale, scale factor per run, angle, angle step, mirror letters and
  // number of repetitions. The subprogram runs once more than the last number says, so 2 gives
  // three runs and 0 gives one. Each run is placed at the end point of the one before.
  void Call(LineCursor& c, int depth) {
    const size_t start = out.size();
    std::string name = c.Name().substr(0, 8);
    const Subprogram* sub = nullptr;
    // Slot 0 is left out, so MAIN cannot be called. Of several subprograms with one name the first
    // is taken. An unknown name makes the CALL do nothing.
    for (size_t i = 1; i < subs_.size() && sub == nullptr; ++i)
      if (subs_[i].Name == name) sub = &subs_[i];
    double s = c.Number(), f = c.Number(), a = c.Number(), da = c.Number();
    const std::string mirror = c.Name().substr(0, 3);
    const double n = c.Number();
    // Missing arguments are allowed: they read as 0, and a scale or factor outside its range
    // becomes 1. The mirror word may not be left out before a repetition count, because Name also
    // accepts digits and would take the count itself.
    if (code_ == 6) code_ = 0;
    if (!(s >= 0.0001 && s <= 10000)) s = 1;
    if (!(f >= 0.0001 && f <= 10000)) f = 1;
    double ox = cur_.X, oy = cur_.Y;
    if (code_ != 0 || sub == nullptr) return;
    if (depth >= kSorMaxCallDepth) {
      code_ = kSorCallsTooDeep;
      return;
    }
    const bool mx = mirror.find('X') != std::string::npos, my = mirror.find('Y') != std::string::npos;
    const long runs = std::lround(std::clamp(n, -1.0, 1e6));
    size_t from = start;
    for (long k = 0; k <= runs && code_ == 0; ++k) {
      Run(sub->Line, depth + 1);
      const double turn = a * kPi / 180.0;
      // Scales, turns, mirrors and then shifts. With scale 2, angle 90 and origin (10, 0) the
      // point (1, 0) becomes (2, 0), then (0, 2), and ends at (10, 2). Z is left as it is.
      auto transform = [&](TElementRec& p) {
        double u = double(p.X) * s, v = double(p.Y) * s;
        const double r = std::hypot(u, v);
        double phi = u != 0 ? std::atan(v / u) + (u < 0 ? kPi : 0) : (v > 0 ? kPi / 2 : -kPi / 2);
        u = r * std::cos(phi + turn);
        v = r * std::sin(phi + turn);
        if (mx) u = -u;
        if (my) v = -v;
        p.X = float(u + ox);
        p.Y = float(v + oy);
        Check(p);
      };
      // Starts at this run's first record, because earlier runs are already in place. Records of
      // nested calls are transformed here again, which is how their placements add up. Tool
      // switches are left out, since their X holds the tool number.
      for (size_t i = from; i < out.size(); ++i)
        if (out[i].Op == kOpDraw || out[i].Op == kOpMove || out[i].Op == kOpDraw3D)
          transform(out[i]);
      from = out.size();
      TElementRec end = cur_;
      transform(end);
      ox = end.X;
      oy = end.Y;
      s *= f;
      a += da;
    }
    cur_.X = float(ox);
    cur_.Y = float(oy);
  }
};

}  // namespace

void ReadSorProgram(const std::string& sorFile, const std::string& elementFile,
                    std::string& unknown, int16_t& code, int32_t maxLength,
                    bool (*escapePressed)()) {
  if (escapePressed == nullptr) escapePressed = ReliefEscPressed;
  code = 0;
  unknown.clear();
  std::vector<Subprogram> subs(1);
  std::vector<TElementRec> records;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(sorFile));
  std::ifstream in;
  if (!found.empty()) in.open(found, std::ios::binary);
  if (found.empty() || !in) {
    code = kSorFileUnreadable;
  } else {
    // Lives until the end of this block, so the work file is gone before the element file is
    // written. The runner reads from it and must not outlast it.
    LineWorkFile lines(WorkFolder + kSorLineWorkFile);
    if (!lines.Ok()) code = kSorWriteFailed;
    std::string line;
    bool inside = false;
    while (code == 0 && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kLineLength) line.resize(kLineLength);
      lines.Append(line);
      LineCursor c{line, 0, code};
      const std::string k = c.Keyword();
      if (k == "PR") {
        if (inside) {
          code = kSorNestedProgram;
        } else if (subs.size() >= size_t(kSubprograms)) {
          code = kSorTooManyPrograms;
        } else {
          const std::string name = c.Name().substr(0, 8);
          const int32_t at = int32_t(lines.Count() - 1);
          // A later MAIN replaces an earlier one.
          if (name == "MAIN") subs[0] = Subprogram{name, at};
          else subs.push_back(Subprogram{name, at});
        }
        inside = true;
      } else if (k == "END") {
        inside = false;
      }
      if (code == 0 && escapePressed()) code = kSorAborted;
    }
    SorRun run(lines, subs, code, unknown, escapePressed);
    if (code == 0 && subs[0].Line < 0) code = kSorNoMain;
    if (code == 0) run.Run(subs[0].Line, 0);
    records = std::move(run.out);
    // After other failures the records made so far are still written.
    if (code == kSorNotFinite) records.clear();
  }
  // Written also when nothing ran, so that no caller finds an older file.
  std::ofstream out(platform::ResolvePathForCreate(platform::ToHostPath(elementFile)),
                    std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            static_cast<std::streamsize>(records.size() * sizeof(TElementRec)));
  // Closing flushes the buffer, so a write that fails only then is still seen by the test below.
  out.close();
  if (!out && code == 0) code = kSorWriteFailed;
  if (maxLength >= 0 && unknown.size() > size_t(maxLength)) unknown.resize(size_t(maxLength));
}

}  // namespace zarn
