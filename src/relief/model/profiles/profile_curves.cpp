/*
 * Turns profile curves, read from files or computed from a few parameters, into three forms: point
 * lists, evenly spaced height tables and blocks of dense points. File points go through
 * ReadProfilePoints and ResampleProfile to become a table. Generated curves start as a filled
 * shape record, which BuildProfileShape turns into points that are then either written to a file
 * or resampled in the same way. Densifying is separate and adds to blocks and counters that the
 * caller keeps between calls. Three globals are touched on the way: ArcResolution and FileMode are
 * changed briefly and put back, while ReliefState tells the caller how densifying ended.
 */
#include "relief/model/profiles/profile_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int16_t kArcDensityOfShapes = 160;
constexpr int16_t kWrongSuffixWarning = 9728;

constexpr uint16_t kDamagedFileText = 58;

// Header records carry curve parameters in X and Y, so taking them for points would bend the
// profile.
bool IsHeaderOp(uint8_t op) { return op >= 135 && op <= 139; }

// The count must not exceed the size of the span, which is not checked here; ResampleProfile
// clamps it first.
bool AllFinite(std::span<const TProfilePointRec> points, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return false;
  return true;
}

// The extension with its dot as written; the comparisons are exact.
std::string ExtensionOf(const std::string& name) {
  // A dot before the last slash belongs to a folder name, so "a.b/curve" has no extension.
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

bool IsElementProfile(const std::string& ext) { return ext == ".LG1" || ext == ".TMP"; }
bool IsPointProfile(const std::string& ext) { return ext == ".PLI" || ext == ".Z2R"; }

// Returns the number of records read, 0 when the file does not open. The buffer must have room for
// max records, and only the returned number of them is meaningful.
template <typename Rec>
uint32_t ReadQuiet(const std::string& name, Rec* out, uint32_t max) {
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, sizeof(Rec), 0);
  if (!f.IsOpen()) return 0;
  uint32_t got = 0;
  BlockReadQuiet(f, out, max, got);
  CloseFileQuiet(f);
  return got;
}

// The count must not exceed the size of the vector. With a count of 0 the file is still rewritten
// and ends up empty.
void WriteRecordsQuiet(const std::string& name, const std::vector<TElementRec>& records,
                       int32_t count) {
  TFileVar f;
  Assign(f, name);
  RewriteFileQuiet(f, kElementRecSize);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  if (count > 0) BlockWriteQuiet(f, records.data(), uint32_t(count), written);
  CloseFileQuiet(f);
}

// The points of one generated curve appended to the shape, then the tail.
void AppendGenerated(std::vector<TElementRec>& points, int32_t& count,
                     std::span<const TElementRec> generated, float tail) {
  // The op of each generated point is replaced by a draw, so the curve joins the move or lead-in
  // already in the list.
  for (const TElementRec& g : generated) {
    if (count >= kProfileShapeRecords) break;
    points.push_back({kOpDraw, g.X, g.Y, 0});
    ++count;
  }
  // The tail runs at height 0 from the last X reached. A later flip lifts it to H together with
  // the rest.
  if (tail > 0 && count > 0 && count < kProfileShapeRecords + 1) {
    points.push_back({kOpDraw, float(double(points.back().X) + tail), 0, 0});
    ++count;
  }
}

// ArcPoints at the arc density of the shapes, put back afterwards.
void ShapeArc(float x, float y, float radius, double start, double sweep,
              std::vector<TElementRec>& arc) {
  arc.clear();
  // An arc of no sweep adds no point.
  if (sweep == 0) return;
  // The buffer gets its full size first because ArcPoints fills it in place; n then cuts it to the
  // points made.
  arc.assign(size_t(kCurvePointsMax), TElementRec{});
  uint16_t n = 0;
  const int16_t kept = ArcResolution;
  ArcResolution = kArcDensityOfShapes;
  ArcPoints(x, y, 0.0f, radius, radius, float(start), float(sweep), arc, n);
  ArcResolution = kept;
  arc.resize(n);
}

// The table of no points: length 0, step 1, end height 0.001, heights 0.
void NoProfileTable(TProfileTableRec& t) {
  t.Heights.fill(0.0f);
  t.Length = 0;
  t.Step = 1;
  t.EndHeight = 0.001f;
}

// Tests the finished table, since finite points and factors can still give values that are not
// finite.
bool TableFinite(const TProfileTableRec& t) {
  return std::isfinite(t.Length) && std::isfinite(t.Step) && std::isfinite(t.EndHeight) &&
         std::all_of(t.Heights.begin(), t.Heights.end(), [](float h) { return std::isfinite(h); });
}

// Must run once, after the sampling loop, which needs the unscaled Step and EndHeight and has
// already scaled the heights. The loop starts at sample 1, so sample 0 takes its height from
// there.
void FinishTable(TProfileTableRec& t, float lengthFactor, float heightFactor) {
  t.Heights[0] = t.Heights[1];
  t.Length = t.Length * lengthFactor;
  t.Step = t.Step * lengthFactor;
  t.EndHeight = t.EndHeight * heightFactor;
}


}  // namespace

// --- Profile files and tables ------------------------------------------------------

void ReadProfilePoints(const std::string& name, std::vector<TProfilePointRec>& points,
                       int32_t& count) {
  count = 0;
  points.clear();
  const std::string ext = ExtensionOf(name);
  // In element files a header record is dropped wherever it stands; in the point files below, the
  // run of them at the front is removed.
  if (IsElementProfile(ext)) {
    std::vector<TElementRec> records(kProfileFileRecords);
    const uint32_t got = ReadQuiet(name, records.data(), kProfileFileRecords);
    for (uint32_t i = 0; i < got; ++i)
      if (!IsHeaderOp(records[i].Op)) points.push_back({records[i].Op, records[i].X, records[i].Y});
  } else if (IsPointProfile(ext)) {
    points.resize(kProfileFileRecords);
    points.resize(ReadQuiet(name, points.data(), kProfileFileRecords));
    size_t front = 0;
    while (front < points.size() && IsHeaderOp(points[front].Op)) ++front;
    points.erase(points.begin(), points.begin() + std::ptrdiff_t(front));
  }
  if (!AllFinite(points, points.size())) {
    // A damaged file gives no profile.
    points.clear();
    ShowError(kDamagedFileText);
  }
  // Set last, so that it is 0 for a damaged file and agrees with the size of the list in every
  // case.
  count = int32_t(points.size());
}

bool ResampleProfile(std::span<const TProfilePointRec> p, int32_t count, TProfileTableRec& t,
                     float lengthFactor, float heightFactor) {
  // An empty list is a valid profile without points and returns true; false is kept for damaged
  // data, so callers can tell the two apart.
  count = std::clamp<int32_t>(count, 0, int32_t(p.size()));
  t.Heights.fill(0.0f);
  if (count < 1 || !AllFinite(p, size_t(count))) {
    NoProfileTable(t);
    return count < 1;
  }
  // The last point gives the length, so the points must be in order of rising X. A length of 20
  // gives a step of 20 / 9999, about 0.002.
  t.Length = p[size_t(count - 1)].X;
  t.EndHeight = p[size_t(count - 1)].Y;
  t.Step = t.Length / float(kProfileSamples - 1);
  if (t.EndHeight < 0.001f) t.EndHeight = 0.001f;
  // Starts at 1 so that a point i - 1 exists. As x grows with j, the index only moves forward and
  // the whole table takes one pass over the points.
  int32_t i = 1;
  for (int32_t j = 1; j < kProfileSamples; ++j) {
    const float x = float(j) * t.Step;
    while (i < count && x > p[size_t(i)].X) ++i;
    // Reached when rounding puts x just past the last point, and for every sample of a profile
    // with a single point.
    if (i == count) {
      t.Heights[size_t(j)] = t.EndHeight * heightFactor;
      continue;
    }
    const TProfilePointRec& a = p[size_t(i - 1)];
    const TProfilePointRec& b = p[size_t(i)];
    // Interpolates back from the later point: between (0, 0) and (10, 5), x = 4 gives 5 - 6 * 5 /
    // 10 = 2.
    const float dx = b.X - a.X;
    // Two points of one X (a vertical step): the later point's height.
    const float y = dx == 0 ? b.Y : b.Y - (b.X - x) * (b.Y - a.Y) / dx;
    t.Heights[size_t(j)] = heightFactor * y;
  }
  FinishTable(t, lengthFactor, heightFactor);
  // Huge finite points can overflow on the way (a rise of two heights near
  // the float limit, a length times its factor): no such table is used.
  if (TableFinite(t)) return true;
  NoProfileTable(t);
  return false;
}

// Points that are not finite are reported while reading and come back as an empty list, which
// resamples to true, so the error is not shown twice. The message here is for finite points whose
// table overflows.
void LoadProfileTable(const std::string& name, TProfileTableRec& table, float lengthFactor,
                      float heightFactor) {
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  ReadProfilePoints(name, points, count);
  if (!ResampleProfile(points, count, table, lengthFactor, heightFactor))
    ShowError(kDamagedFileText);
}

void LoadProfileHeights(const std::string& name, std::array<float, kProfileSamples>& heights,
                        float& length, float& endHeight, float& step) {
  // The table takes about 40 KB, so it is kept off the stack.
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(name, *table, 1.0f, 1.0f);
  heights = table->Heights;
  length = table->Length;
  endHeight = table->EndHeight;
  step = table->Step;
}

// Mirrors within the end height: with 5 there, a height of 0 becomes 5 and 5 becomes 0, while a
// height of 7 becomes -2. EndHeight itself stays, so a second call turns the table back, apart
// from rounding.
void InvertProfileTable(TProfileTableRec& table) {
  for (float& h : table.Heights) h = table.EndHeight - h;
}

void ProfileMaxHeight(const TProfileTableRec& table, float& maxHeight) {
  maxHeight = *std::max_element(table.Heights.begin(), table.Heights.end());
}

// Each sample is compared with the first one, not with its neighbour, so a slow rise counts once
// it adds up to more than 0.002. The limit applies to the heights after their factor.
bool ProfileRises(const TProfileTableRec& table) {
  const float limit = table.Heights[0] + 0.002f;
  return std::any_of(table.Heights.begin() + 1, table.Heights.end(),
                     [limit](float h) { return h > limit; });
}

void ConvertProfileFile(const std::string& source, const std::string& destination) {
  if (ExtensionOf(destination) != ".TMP") {
    TFileVar out;
    Assign(out, destination);
    Rewrite(out, kElementRecSize);
    if (out.IsOpen()) Close(out);
    ShowWarning(GetText(kWrongSuffixWarning, -39));
    return;
  }
  const std::string ext = ExtensionOf(source);
  std::vector<TElementRec> records;
  TFileVar in;
  Assign(in, source);
  if (IsPointProfile(ext)) {
    std::vector<TProfilePointRec> points(kProfileFileRecords);
    // FileMode is shared, so it is changed for this one Reset and put back before the open check;
    // the early return would otherwise leave it at 0.
    FileMode = 0;
    Reset(in, kProfilePointRecSize, 0);
    FileMode = 2;
    if (!in.IsOpen()) return;
    uint32_t got = 0;
    BlockRdL(in, points.data(), kProfileFileRecords, got);
    Close(in);
    for (uint32_t i = 0; i < got; ++i) {
      const TProfilePointRec& p = points[i];
      if (IsHeaderOp(p.Op)) continue;
      // Ops other than 16 pass unchanged. Point records have no Z, so it becomes 0.
      records.push_back({p.Op == 16 ? uint8_t(kOpDraw) : p.Op, p.X, p.Y, 0});
    }
  } else if (IsElementProfile(ext)) {
    records.resize(kProfileFileRecords);
    FileMode = 0;
    Reset(in, kElementRecSize, 0);
    FileMode = 2;
    if (!in.IsOpen()) return;
    uint32_t got = 0;
    BlockRdL(in, records.data(), kProfileFileRecords, got);
    Close(in);
    records.resize(got);
    size_t front = 0;
    while (front < records.size() && IsHeaderOp(records[front].Op)) ++front;
    records.erase(records.begin(), records.begin() + std::ptrdiff_t(front));
  } else {
    return;
  }
  // The destination is opened only after the source has been read and closed. A source that cannot
  // be opened or has an unknown extension therefore leaves it untouched, and both names may be the
  // same file.
  TFileVar out;
  Assign(out, destination);
  Rewrite(out, kElementRecSize);
  if (!out.IsOpen()) return;
  uint32_t written = 0;
  if (!records.empty()) BlockWrL(out, records.data(), uint32_t(records.size()), written);
  Close(out);
}

// --- Generated profiles ------------------------------------------------------------

void BuildProfileShape(const TProfileShapeRec& s, std::vector<TElementRec>& points,
                       int32_t& count, int32_t segments) {
  // Apart from the disk, a shape starts at X 0 on height H, keeps that height over the lead-in,
  // follows the curve of its mode and may end in a tail. It is built falling; Flip turns it into a
  // rising one at the end.
  points.clear();
  count = 0;
  const float h = s.Height, x0 = s.LeadIn, tail = s.Tail;
  const double a = double(s.Angle) * kDegree;
  bool flip = s.Flip != 0;
  auto add = [&](uint8_t op, float x, float y) {
    points.push_back({op, x, y, 0});
    ++count;
  };
  add(kOpMove, 0, h);
  if (x0 > 0) add(kOpDraw, x0, h);
  std::vector<TElementRec> generated;
  switch (s.Mode) {
    case 0:
      add(kOpDraw, float(double(points.back().X) + tail), h);
      // Flipping a level line at H would put it at height 0.
      flip = false;
      break;
    case 1:
      // The angle is measured from the vertical: H 10 at 45 degrees ends 10 past the lead-in, and
      // 0 degrees drops straight down.
      add(kOpDraw, float(x0 + h * (a == 0 ? 0.0 : std::tan(a))), 0);
      if (tail > 0) add(kOpDraw, float(double(points.back().X) + tail), 0);
      break;
    case 2: {
      // An arc from 180 degrees plus the angle to 270 degrees drops by r * (1 - sin), so dividing
      // H by that term makes the drop H. With H 10 and 30 degrees, r is 20. The floor of 0.0005
      // keeps the radius finite as the angle nears 90 degrees.
      const double sn = std::max(1.0 - std::sin(a), 0.0005);
      const double r = h / sn, theta = double(s.Angle + 180.0f) * kDegree;
      ShapeArc(x0, h, float(r), theta, 1.5 * std::numbers::pi - theta, generated);
      AppendGenerated(points, count, generated, tail);
      break;
    }
    case 3: {
      // Here the arc runs back from 90 degrees minus the angle to 0 and drops by r * cos. H 10 at
      // 60 degrees gives r 20 and a sweep from 30 degrees to 0.
      const double c = std::max(std::cos(a), 0.0005);
      const double r = h / c, theta = double(90.0f - s.Angle) * kDegree;
      ShapeArc(x0, h, float(r), theta, -theta, generated);
      AppendGenerated(points, count, generated, tail);
      break;
    }
    case 4: {
      generated.assign(size_t(kCurvePointsMax), TElementRec{});
      uint16_t n = 0;
      // The control point's X counts from the end of the lead-in, but its Y is a plain height. The
      // curve ends at height 0, where the tail continues.
      QuadBezierPoints({x0, h}, {x0 + s.CtrlX, s.CtrlY}, {x0 + s.EndX, 0}, segments, generated, n);
      generated.resize(n);
      AppendGenerated(points, count, generated, tail);
      break;
    }
    case 5: {
      generated.assign(size_t(kCurvePointsMax), TElementRec{});
      uint16_t n = 0;
      CubicBezierPoints({x0, h}, {x0 + s.Ctrl1X, s.Ctrl1Y}, {x0 + s.Ctrl2X, s.Ctrl2Y},
                        {x0 + s.EndX, 0}, segments, generated, n);
      generated.resize(n);
      AppendGenerated(points, count, generated, tail);
      break;
    }
    case 7: {
      // The disk drops the start and lead-in made above and begins on its axis at height -d; the
      // arc then runs out to the rim at height 0.
      points.clear();
      count = 0;
      const double r = s.DiskRadius, d = s.DiskDepth;
      add(kOpMove, 0, float(-d));
      // g is half the chord at the rim: radius 10 and depth 2 give inner 8, g 6 and k 0.6. The
      // arctangent below is the arcsine of k, about 36.9 degrees; the cap of 0.9999 keeps its
      // square root above zero when the depth equals the radius.
      const double inner = r - std::fabs(d);
      const double g = std::sqrt(std::max(r * r - inner * inner, 0.0));
      const double k = r > 0 ? std::min(g / r, 0.9999) : 0.0;
      const double phi = std::atan(k / std::sqrt(1.0 - k * k));
      const double half = std::numbers::pi / 2;
      if (d >= 0)
        ShapeArc(0, float(-d), float(r), -half, phi, generated);
      else
        ShapeArc(0, float(-d), float(r), half, -phi, generated);
      AppendGenerated(points, count, generated, tail);
      if (s.DiskScale > 0)
        for (TElementRec& p : points) p.Y = p.Y * s.DiskScale;
      break;
    }
    // Mode 6 lands here as well, so only the start and a lead-in remain.
    default:
      break;
  }
  // With H 10 the start at 10 goes to 0 and the foot at 0 goes to 10.
  if (flip)
    for (TElementRec& p : points) p.Y = h - p.Y;
}

bool SetStandardProfileShape(int32_t kind, TProfileShapeRec& s, float h, float w) {
  // Clearing first matters: the cases set only what they need and count on 0 in the other fields,
  // such as CtrlY in kind 4.
  s = TProfileShapeRec{};
  s.Height = h;
  auto set = [&](uint8_t mode, float x0, float angle, float tail, uint8_t flip) {
    s.Mode = mode;
    s.LeadIn = x0;
    s.Angle = angle;
    s.Tail = tail;
    s.Flip = flip;
  };
  switch (kind) {
    // The flat kinds 0 and 128 use h as the length of the line too and ignore w.
    case 0: set(0, 0, 0, h, 0); break;
    // In kinds 1 to 7 w is the tail after the curve; from 129 on it is the lead-in before it, and
    // those curves are not flipped.
    case 1: set(1, 0, 45, w, 1); break;
    case 2: set(2, 0, 0, w, 1); break;
    case 3:
    case 6: set(3, 0, 0, w, 0); break;
    // The control point (h / 2, 0) becomes (h / 2, h) after the flip, so the curve rises from (0,
    // 0) and runs level into (h, h).
    case 4: set(4, 0, 0, w, 1); s.EndX = h; s.CtrlX = 0.5f * h; break;
    case 5:
      set(5, 0, 0, w, 1);
      s.EndX = h;
      s.Ctrl1X = 0.55f * h;
      s.Ctrl1Y = h;
      s.Ctrl2X = 0.6f * h;
      break;
    // With CtrlX left at 0 the flipped control point is the corner (0, h), so the curve starts
    // straight up.
    case 7: set(4, 0, 0, w, 1); s.EndX = h; break;
    case 128: set(0, 0, 0, h, 0); break;
    case 129: set(1, w, 45, 0, 0); break;
    case 130: set(3, w, 0, 0, 0); break;
    case 132: set(4, w, 0, 0, 0); s.EndX = h; s.CtrlX = 0.5f * h; s.CtrlY = h; break;
    case 133:
      set(5, w, 0, 0, 0);
      s.EndX = h;
      s.Ctrl1X = 0.55f * h;
      s.Ctrl1Y = h;
      s.Ctrl2X = 0.6f * h;
      break;
    case 135: set(4, w, 0, 0, 0); s.EndX = h; break;
    default:
      s = TProfileShapeRec{};
      return false;
  }
  return true;
}

void BuildStandardProfile(int32_t kind, std::vector<TElementRec>& points, int32_t& count, float h,
                          float w) {
  TProfileShapeRec shape{};
  points.clear();
  count = 0;
  if (SetStandardProfileShape(kind, shape, h, w)) BuildProfileShape(shape, points, count, 50);
}

// The result of the resampling is not needed: an unknown kind or an overflow leaves the table of
// no points in place.
void BuildStandardProfileTable(int32_t kind, TProfileTableRec& table, float h, float w,
                               float lengthFactor, float heightFactor) {
  std::vector<TElementRec> points;
  int32_t count = 0;
  BuildStandardProfile(kind, points, count, h, w);
  std::vector<TProfilePointRec> flat;
  for (const TElementRec& p : points) flat.push_back({p.Op, p.X, p.Y});
  ResampleProfile(flat, count, table, lengthFactor, heightFactor);
}

// A kind outside the table still creates or empties the file.
void WriteStandardProfile(int32_t kind, const std::string& name, float h, float w) {
  std::vector<TElementRec> points;
  int32_t count = 0;
  BuildStandardProfile(kind, points, count, h, w);
  WriteRecordsQuiet(name, points, count);
}

void WriteProfileShape(const std::string& name, uint8_t flip, uint8_t mode, float height,
                       float leadIn, float angle, float tail, float endX, float ctrl1X,
                       float ctrl1Y, float ctrl2X, float ctrl2Y, int32_t segments) {
  TProfileShapeRec s{};
  // Only 1 flips here, whereas BuildProfileShape flips on any value but 0.
  s.Flip = flip == 1 ? 1 : 0;
  s.Mode = mode;
  s.Height = height;
  s.LeadIn = leadIn;
  s.Angle = angle;
  s.Tail = tail;
  s.EndX = endX;
  // The parabola and the cubic curve keep their first control point in different fields; the mode
  // decides which pair is read, so both get the same values.
  s.CtrlX = s.Ctrl1X = ctrl1X;
  s.CtrlY = s.Ctrl1Y = ctrl1Y;
  s.Ctrl2X = ctrl2X;
  s.Ctrl2Y = ctrl2Y;
  std::vector<TElementRec> points;
  int32_t count = 0;
  BuildProfileShape(s, points, count, segments);
  WriteRecordsQuiet(name, points, count);
}

void ResolveStandardProfile(std::string& name, int32_t maxLength, int32_t segments) {
  struct Named {
    const char* Name;
    uint8_t Flip, Mode;
    float Height, Angle, EndX;
  };
  static constexpr Named kNamed[] = {{"#Rad001.000", 1, 2, 1, 0, 0},
                                     {"#Rad002.000", 1, 3, 1, 0, 0},
                                     {"#Rad003.000", 0, 3, 1, 0, 0},
                                     {"#Rad004.000", 0, 3, 0.2f, 0, 0},
                                     {"#Rad005.000", 1, 1, 10, 45, 10}};
  const std::string wanted = name.empty() ? kNamed[0].Name : name;
  for (const Named& n : kNamed) {
    if (wanted != n.Name) continue;
    // All the names share this one file, so resolving another name replaces the curve; read it
    // before the next call.
    WriteProfileShape(WorkFolder + kStandardProfileFile, n.Flip, n.Mode, n.Height, 0, n.Angle, 0,
                      n.EndX, 0, 0, 0, 0, segments);
    // The name is returned without its folder, so the caller has to add WorkFolder to open the
    // file. A negative maxLength means no cut.
    name = kStandardProfileFile;
    if (maxLength >= 0 && name.size() > size_t(maxLength)) name.resize(size_t(maxLength));
    return;
  }
}

// --- Point blocks ------------------------------------------------------------------

void DensifyElementRecords(std::span<const TElementRec> records, int32_t count,
                           int32_t& blockIndex, int32_t& blockFill, TPointBlocks& blocks,
                           int32_t& total, float step, float z) {
  // ReliefState is 0 after a full run, 1 when Esc stopped it and 4 when the blocks ran out. Points
  // stored before a stop remain valid.
  ReliefState = 0;
  if (z < 0.01f) z = 0.01f;
  // A step of 0 or less (or not a number) densifies nothing.
  if (!(step > 0)) return;
  // Only the slots are made here; a block's memory is allocated when the first point needs it.
  if (blocks.size() < size_t(kPointBlocksMax)) blocks.resize(size_t(kPointBlocksMax));
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  const TElementRec* previous = nullptr;
  // When no slot is left the index steps back, so it still names the last real block for the
  // caller and for FreePointBlocks.
  auto addBlock = [&]() {
    ++blockIndex;
    if (blockIndex > kPointBlocksMax - 1) {
      --blockIndex;
      ReliefState = 4;
      return;
    }
    blocks[size_t(blockIndex)] = std::make_unique<TXYZPointRec[]>(size_t(kPointBlockSize));
    blockFill = 0;
  };
  for (int32_t i = 0; i < count && ReliefState <= 0; ++i) {
    // A plain draw with Z at -10000 or below makes no points, but it still becomes the start of
    // the next segment and so leaves a gap.
    const TElementRec& r = records[size_t(i)];
    const bool drawRecord = (r.Op == kOpDraw && r.Z > -10000.0f) || r.Op == kOpDraw3D;
    // A draw record without a predecessor has no segment.
    if (drawRecord && previous) {
      const double px = previous->X, py = previous->Y;
      const double dx = std::fabs(r.X - px), dy = std::fabs(r.Y - py);
      if (std::isfinite(dx) && std::isfinite(dy) && dx + dy != 0) {
        // The longer axis sets the number of pieces, so neither axis advances by more than the
        // step. With dx 10, dy 4 and step 3, 3.33 is cut to 3 and gives 4 pieces of 2.5 by 1. The
        // cap keeps the conversion to an integer in range.
        const double steps = std::min(std::max(dx, dy) / step, 1.0e9);
        const int64_t n = int64_t(std::trunc(steps)) + 1;
        // Starts at 1 because the segment's start is the end of the one before; the last k lands
        // on the end point. The start of a polyline is therefore not stored.
        for (int64_t k = 1; k <= n; ++k) {
          // A fill of 10000 before the first point makes this allocate block 0. The state check
          // must come before the write, as a failed addBlock leaves the fill past the block's last
          // place.
          if (blockFill >= kPointBlockSize) addBlock();
          if (ReliefState > 0) break;
          const double kk = double(k), nn = double(n);
          blocks[size_t(blockIndex)][size_t(blockFill)] =
              TXYZPointRec{float(px + kk * (r.X - px) / nn), float(py + kk * (r.Y - py) / nn), z};
          ++blockFill;
          ++total;
        }
      }
    }
    previous = &r;
    // Esc is polled once per record, and not after the blocks ran out, so it cannot replace state
    // 4.
    if (ReliefState <= 0 && ReliefEscPressed()) ReliefState = 1;
  }
}

// Takes at most 200000 records. Points are added behind those already in the blocks, so several
// files can be gathered by passing the same counters on.
void DensifyElementFile(const std::string& name, int32_t& blockIndex, int32_t& blockFill,
                        TPointBlocks& blocks, int32_t& total, float step, float z) {
  std::vector<TElementRec> records(200000);
  const uint32_t got = ReadQuiet(name, records.data(), uint32_t(records.size()));
  records.resize(got);
  DensifyElementRecords(records, int32_t(got), blockIndex, blockFill, blocks, total, step, z);
}

// A lastIndex of -1 frees nothing. The slots stay in the vector as null, and the caller must set
// its index back to -1 and its fill to 10000 before densifying again.
void FreePointBlocks(int32_t lastIndex, TPointBlocks& blocks) {
  for (int32_t i = 0; i <= lastIndex && i < int32_t(blocks.size()); ++i) blocks[size_t(i)].reset();
}

}  // namespace zarn
