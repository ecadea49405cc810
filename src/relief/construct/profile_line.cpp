/*
 * Builds a surface over the selected contours that climbs towards a ridge line, and runs the
 * dialogue that sets it up. The closures of LineKind share one static state: Read fills it,
 * Entries and Choose show and edit it, Accept copies the ridge into the stored values, and Kernel
 * and Write use the result. ProfileLineKernel scans the contour spans, computes the cells that
 * ProfileLineColumnComputed picks through ProfileLineHeight and interpolates the others. The ridge
 * is drawn in XOR, so it has to be hidden with the same coordinates it was shown with, before they
 * change.
 */
#include "relief/construct/profile_line.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "construct/help_lines.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_span_scan.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -991;
constexpr int16_t kTitleText = 1952;
constexpr int16_t kRidgeText = 1953;
constexpr int16_t kHeightText = 7803;
constexpr int16_t kProfileTexts[3] = {2570, 2571, 2572};
constexpr const char* kProfilePictures[3] = {"RelLLin", "RelLParab", "RelLCUBIC"};
constexpr int16_t kColumnStepText = 1974;
constexpr int16_t kFirstPointText = 11;
constexpr int16_t kSecondPointText = 12;
constexpr int16_t kLineColour = 85;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kSinglePointMarker = 3;
constexpr int16_t kHeightRow = 6;
// Stands in for the contour distance when no drawn segment exists. It outweighs the ridge
// distance: at 10 from the ridge the ratio is 10000 / 10010, so the height is nearly H.
constexpr double kNoContour = 10000.0;
constexpr float kSamePoint = 0.001f;
enum : int32_t { kItemRidge = 1, kItemHeight, kItemProfile, kItemStep };

// The ridge is the working copy that input and kernel use; the coordinates in p follow only at
// Accept.
struct TLineState {
  TLineBlendProps p;
  TRidgeLine ridge;
  bool shown = false;
};

TLineState& State() {
  static TLineState s;
  return s;
}

// The squared distance from (x, y) to the segment a-b when the foot of the
// perpendicular falls on it; else -1. Squared, so the minimum over all
// segments takes one root.
double SegmentDistanceSq(double ax, double ay, double bx, double by, double x, double y) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double ex = x - ax, ey = y - ay;
  // A segment of no length has no direction to project on and would divide by zero below.
  if (len2 == 0) return ex * ex + ey * ey;
  // The foot's position along the segment, 0 at a and 1 at b. For a (0, 0), b (10, 0) and the
  // point (4, 3), t is 0.4 and the result 9.
  const double t = (ex * dx + ey * dy) / len2;
  if (t < 0 || t > 1) return -1;
  const double fx = ex - t * dx, fy = ey - t * dy;
  return fx * fx + fy * fy;
}

double PointDistanceSq(double ax, double ay, double x, double y) {
  return (x - ax) * (x - ax) + (y - ay) * (y - ay);
}

void ShowRidge(TLineState& s) {
  if (s.ridge.P1.Op != kPointGiven) return;
  DrawLineInXor(s.ridge, kLineColour);
  DrawPointMarker(s.ridge.P1, kMarkerColour, 0, s.p.Level);
  if (!SinglePointLine(s.ridge)) DrawPointMarker(s.ridge.P2, kMarkerColour, 1, s.p.Level);
  s.shown = true;
}

// Undoes ShowRidge in reverse order; the second XOR drawing erases the line. The flag keeps a
// ridge that is not on the screen from being drawn by mistake.
void HideRidge(TLineState& s) {
  if (!s.shown) return;
  RestoreMarkerBackground(1);
  RestoreMarkerBackground(0);
  DrawLineInXor(s.ridge, kLineColour);
  s.shown = false;
}

void RidgeFromValues(TLineState& s) {
  s.ridge.P1 = {kPointGiven, s.p.StartX, s.p.StartY};
  s.ridge.P2 = {0, s.p.EndX, s.p.EndY};
  // A single point keeps op 0 in P2, the same mark InputLineOnScreen leaves.
  if (!SinglePointLine(s.ridge)) s.ridge.P2.Op = kPointGiven;
}

void ProfileLineKernel(TReliefRaster& raster, const TRidgeLine& ridge, uint8_t columnStep,
                       int16_t profile, float h, bool show) {
  std::vector<TElementRec> records;
  TBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // ProfileLineHeight measures only kOpDraw records, so the op-12 segments are converted before
  // the scan.
  OpsTwelveToTen(records, count);
  const int32_t step = std::max<int32_t>(columnStep, 1);
  // The shape only views the records: the vector must stay alive and keep its size until the scan
  // ends.
  const TProfileLineShape shape{records, count, ridge, profile, h};
  const TReliefHeader& hd = raster.Header;
  ScanContourSpans(raster, records, count, box, show, TScanLines::kTenth,
                   [&](int16_t* cells, float y, float, float, int32_t cl, int32_t cr) {
                     for (int32_t i = cl; i <= cr; ++i) {
                       if (!ProfileLineColumnComputed(i, cl, cr, step)) continue;
                       const float x = float(double(i) * hd.CellX + hd.OriginX);
                       const int16_t v = HeightToCount(ProfileLineHeight(shape, x, y), hd.HeightStep);
                       // Cells are only ever raised, so a higher value already in the cell stays.
                       if (v > cells[i]) cells[i] = v;
                     }
                   });
  if (step > 1 && PendingErrorCode == 0) FillRowGaps(raster, step);
}

TConstructionKind LineKind() {
  TLineState& s = State();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -30);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Mode = &s.p.Mode;
  k.Read = [&s](int32_t n) {
    if (n > 0) {
      ReadLineBlendProperties(n, s.p);
      RidgeFromValues(s);
      return;
    }
    s.p = TLineBlendProps{};
    s.p.Smoothing = 2;  // a new object computes every second column
    s.ridge = TRidgeLine{};
  };
  k.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    if (!s.shown) ShowRidge(s);
    // Keeps a stored shape above 2 from indexing past the three texts and pictures.
    const size_t profile = std::min<size_t>(s.p.Shape, 2);
    menu.Items[kItemRidge] = GetText(kRidgeText, -30);
    menu.Icons[kItemRidge] = "Linie";
    menu.Items[kItemHeight] = GetText(kHeightText, -25) + " " + ConstructionValueText(s.p.Level);
    menu.Icons[kItemHeight] = "RelLLevel";
    menu.Items[kItemProfile] = GetText(kProfileTexts[profile], -29);
    menu.Icons[kItemProfile] = kProfilePictures[profile];
    menu.Items[kItemStep] = GetText(kColumnStepText, -25) + " " + std::to_string(s.p.Smoothing);
    menu.Icons[kItemStep] = "LinieFreihand";
    return int32_t(kItemStep);
  };
  k.Choose = [&s](int32_t item, TConstructionRun&) {
    switch (item) {
      case kItemRidge:
        // Hidden first, because the input overwrites the coordinates needed to erase the old line.
        // After a cancelled input the unchanged ridge is simply shown again.
        HideRidge(s);
        InputLineOnScreen(s.ridge, true);
        ShowRidge(s);
        break;
      case kItemHeight:
        ReliefPickers().InputHeightOrPick(GetText(kHeightText, -25), s.p.Level, kHeightRow, 0);
        // The markers are drawn with the height, so a new height needs them drawn again.
        HideRidge(s);
        ShowRidge(s);
        break;
      case kItemProfile: s.p.Shape = uint8_t(s.p.Shape >= 2 ? 0 : s.p.Shape + 1); break;
      case kItemStep: s.p.Smoothing = uint8_t(s.p.Smoothing >= 5 ? 1 : s.p.Smoothing + 1); break;
      default: break;
    }
  };
  k.Accept = [&s](TConstructionRun&) {
    HideRidge(s);
    s.p.StartX = s.ridge.P1.X;
    s.p.StartY = s.ridge.P1.Y;
    s.p.EndX = s.ridge.P2.X;
    s.p.EndY = s.ridge.P2.Y;
    return true;
  };
  k.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    ProfileLineKernel(raster, s.ridge, s.p.Smoothing, s.p.Shape, s.p.Level, run.Show);
  };
  k.Write = [&s] { WriteLineBlendProperties(kSelectionFile, s.p); };
  return k;
}

}  // namespace

bool SinglePointLine(const TRidgeLine& line) {
  // Tested per axis, not by length: (0, 0) and (0.0009, 0.0009) count as one point although they
  // lie about 0.0013 apart.
  return std::fabs(line.P1.X - line.P2.X) < kSamePoint &&
         std::fabs(line.P1.Y - line.P2.Y) < kSamePoint;
}

void DrawLineInXor(const TRidgeLine& line, int16_t colour) {
  SetColorMode(platform::kRop2XorPen, colour);
  if (SinglePointLine(line)) {
    DrawMarker(kSinglePointMarker, line.P1.X, line.P1.Y);
  } else {
    MoveToWorld(line.P1.X, line.P1.Y);
    LineToWorld(line.P2.X, line.P2.Y);
  }
  // Back to the copy pen, or later drawing would go on in XOR.
  SetColorMode(platform::kRop2CopyPen, colour);
}

bool InputLineOnScreen(TRidgeLine& line, bool rightMakesPoint) {
  TProfilePointRec first{};
  InputPoint(GetText(kFirstPointText, -39), first);
  if (first.Op == kPointCancelled) {
    ClearStatusLine();
    return false;
  }
  SnapMousePoint(first);
  line.P1 = {kPointGiven, first.X, first.Y};
  line.P2 = line.P1;
  ShowInputPrompt(GetText(kSecondPointText, -39));
  // Without this wait the click that gave the first point could end the loop below at once.
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  // The rubber band is a copy, so line keeps its first point as P2 until the input is decided.
  TRidgeLine band = line;
  DrawLineInXor(band, kLineColour);
  MouseButtonState = 0;
  while (MouseButtonState == 0) {
    StatusInputStep(text);
    if (MouseButtonState != 0) break;
    // Redrawn only when the pointer has moved: the old band is erased before P2 changes, then the
    // new one is drawn.
    if (MouseWorld.X != band.P2.X || MouseWorld.Y != band.P2.Y) {
      DrawLineInXor(band, kLineColour);
      band.P2 = {kPointGiven, MouseWorld.X, MouseWorld.Y};
      DrawLineInXor(band, kLineColour);
    }
  }
  DrawLineInXor(band, kLineColour);
  TPointTriple typed{};
  uint8_t n = 0;
  if (!text.empty()) ParsePointText(text, typed, 0, n);
  // A single typed number is not a point; the button then decides.
  if (n >= 2) {
    line.P2 = {kPointGiven, typed[0].X, typed[0].Y};
  } else if (MouseButtonState == kButtonLeft) {
    TProfilePointRec p = MouseWorld;
    SnapMousePoint(p);
    line.P2 = {kPointGiven, p.X, p.Y};
  } else if (rightMakesPoint && MouseButtonState == kButtonRight) {
    line.P2 = line.P1;
  } else {
    line.P2 = {kPointGiven, band.P2.X, band.P2.Y};
  }
  line.P1.Op = kPointGiven;
  line.P2.Op = SinglePointLine(line) ? 0 : kPointGiven;
  WaitMouseRelease();
  ClearStatusLine();
  return true;
}

double LineDistance(const TRidgeLine& r, double x, double y) {
  double d2 = SegmentDistanceSq(r.P1.X, r.P1.Y, r.P2.X, r.P2.Y, x, y);
  // The foot lies off the line. For the ridge (0, 0) to (10, 0) and the point (13, 4) the squares
  // are 185 and 25, giving 5.
  if (d2 < 0)
    d2 = std::min(PointDistanceSq(r.P1.X, r.P1.Y, x, y), PointDistanceSq(r.P2.X, r.P2.Y, x, y));
  return std::sqrt(d2);
}

bool ProfileLineColumnComputed(int32_t i, int32_t cl, int32_t cr, int32_t step) {
  if (step <= 1) return true;
  // Both ends of the span are computed exactly, so the gaps between have values to start from.
  // With cl 4, cr 12 and step 5, columns 4, 5, 10, 11 and 12 are computed and 6 to 9 interpolated.
  return i % step == 0 || i <= cl + 1 || i >= cr - 1;
}

float ProfileLineHeight(const TProfileLineShape& s, float xf, float yf) {
  const double x = xf, y = yf;
  double dc2 = -1;
  const int32_t n = std::clamp<int32_t>(s.Count, 0, int32_t(s.Records.size()));
  for (int32_t k = 1; k < n; ++k) {
    const TElementRec& b = s.Records[size_t(k)];
    if (b.Op != kOpDraw) continue;
    const TElementRec& a = s.Records[size_t(k - 1)];
    double d = SegmentDistanceSq(a.X, a.Y, b.X, b.Y, x, y);
    // Testing the end b is enough: a is the end of the segment before, or on a closed contour the
    // end of the last one.
    if (d < 0) d = PointDistanceSq(b.X, b.Y, x, y);
    if (dc2 < 0 || d < dc2) dc2 = d;
  }
  const double dc = dc2 < 0 ? kNoContour : std::sqrt(dc2);
  const double dl = LineDistance(s.Ridge, x, y);
  const double t = dc + dl;
  // The cell lies on a contour and on the ridge at once; the contour's height 0 wins and nothing
  // is divided by zero.
  if (t == 0) return 0;
  // The ratio runs from 0 on a contour to 1 on the ridge. With dc 3 and dl 1 it is 0.75, which
  // gives 0.75 H linearly, 0.9375 H parabolically and 0.84375 H cubically.
  const double w = dc / t;
  switch (s.Profile) {
    case kRidgeParabolic: {
      const double u = dl / t;
      return float(s.H * (1 - u * u));
    }
    case kRidgeCubic: return float(s.H * (w * w * w + 3 * w * w * (1 - w)));
    default: return float(s.H * w);
  }
}

void ComputeProfileLine(uint8_t mode, uint8_t show, const TRidgeLine& ridge, uint8_t columnStep,
                        int16_t profile, float h) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) ProfileLineKernel(raster, ridge, columnStep, profile, h, show != 0);
  ReliefRasterFinish(raster, keep, mode);
}

void ProfileLineCommand(uint8_t newObject) {
  // A flag left over from an earlier run would make HideRidge draw a line instead of erasing one.
  State().shown = false;
  RunConstructionCommand(LineKind(), newObject);
  // Clears the screen when the command ended without Accept; after Accept it does nothing.
  HideRidge(State());
}

void RecomputeProfileLine(int32_t n) {
  State().shown = false;
  RunRecomputeFrame(LineKind(), n);
}

}  // namespace zarn
