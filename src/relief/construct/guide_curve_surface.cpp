/*
 * Sweeps a band of height between two picked curves into a relief raster, with a cross-section
 * profile read from a file stretched across the gap. Both the command and the recompute end in
 * GuideCurveSurfaceKernel, which has SweepGuideCurves sample the two curves at paired stations,
 * join neighbouring stations into strips and cut the strips into quadrilaterals that are filled
 * row by row. The selection file is the shared exchange point: picks are loaded from it, the
 * finished outline is saved to it, and a recompute expects the object's outline to be there
 * already. A curve's geometry is read from record 1 on, so a picked curve must pass through
 * AddGuideStartRecord before it is measured or sampled. A new object is computed and stored inside
 * the command, whereas a re-edit only rewrites outline and properties and leaves the computing to
 * the recompute.
 */
#include "relief/construct/guide_curve_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "relief/construct/arch_profile_editor.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/construction_rasters.h"
#include "relief/construct/free_contours_copy.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/choice_fields.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -959;
// Compared for exact equality in ReadGuideCurves, which works because the whole number -10001 has
// an exact float value. Writer and reader must use the same constant, or stored outlines no longer
// split.
constexpr float kLinkZ = -10001.0f;
constexpr uint8_t kVertexOp = 16;
constexpr int32_t kProfilePointsMax = 5000;
constexpr int32_t kQuadRetries = 10;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kLevelText = 1969;
constexpr uint16_t kWriteErrorText = 8;
constexpr int16_t kSpinnerRow = 6;
constexpr int16_t kOutlineColour = 13;
constexpr int16_t kFreeContourColour = 11;
constexpr uint8_t kReliefViewType = 7;
constexpr uint8_t kInactiveBit = 128;
constexpr int32_t kNameLength = 255;
constexpr int16_t kMenuTitleText = 9650;
constexpr int16_t kPromptFirstText = 9651;
constexpr int16_t kPromptSecondText = 9652;
constexpr int16_t kPromptProfileText = 9653;
constexpr int16_t kResolutionText = 9654;
constexpr int16_t kVariableHeightText = 9655;
constexpr int16_t kTargetHeightText = 9656;

// These are menu row numbers, used directly as indexes into the menu's items and icons. The
// combine mode rows start at kFirstModeItem, so a new row has to go in before it.
enum : int32_t {
  kItemProfile = 1,
  kItemResolution,
  kItemVariable,
  kItemLevel,
  kItemTarget,
  kFirstModeItem,
};

double Distance2D(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Starts with the segment from record 1 to record 2, as SampleCurveByLength does, so that length
// divided by station count fits the sampling. The step from the move-to to record 1 is not
// counted.
double CurveLength(const TGuideCurve& c) {
  double l = 0;
  for (size_t i = 2; i < c.size(); ++i) l += Distance2D(c[i - 1], c[i]);
  return l;
}

// The cast matters: toupper is undefined for negative values, which a plain char above 127 can
// have.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The corner of profile point P on the cross line A - B.
TElementRec StripCorner(const TElementRec& a, const TElementRec& b, const TElementRec& p,
                        double width, double factorOn, float level) {
  // The profile's X becomes a fraction of the way from A to B, and its Y is added to the straight
  // line between their heights. With width 20, a distance of 40 and the point (5, 3), t is 0.25
  // and the point adds 3, or 6 with the factor on because s is 40 / 20. Where the curves touch, d
  // is 0 and all corners fall on A. The caller guarantees a width above 0.
  const double d = Distance2D(a, b);
  const double t = d == 0 ? 0 : p.X / width;
  const double s = factorOn != 0 ? d / width : 1;
  return TElementRec{kOpDraw3D, float(a.X + t * (double(b.X) - a.X)),
                     float(a.Y + t * (double(b.Y) - a.Y)),
                     float(a.Z + t * (double(b.Z) - a.Z) + s * p.Y + level)};
}

// One quadrilateral by scan rows, each cell keeping the greater height.
void FillQuad(TReliefRaster& raster, const TElementRec (&c)[4], bool show) {
  const TReliefHeader& h = raster.Header;
  // The box limits the scan to the rows the quadrilateral can touch. It starts as corner 0 alone
  // and grows by the four corners.
  TPointBoxRec box{{kOpBoxMin, c[0].X, c[0].Y}, {kOpBoxMax, c[0].X, c[0].Y}};
  for (const TElementRec& p : c) {
    // Packed records: the values are taken by copy.
    const float x = p.X, y = p.Y;
    box.Min.X = std::min(float(box.Min.X), x);
    box.Min.Y = std::min(float(box.Min.Y), y);
    box.Max.X = std::max(float(box.Max.X), x);
    box.Max.Y = std::max(float(box.Max.Y), y);
  }
  double top = 0, bottom = 0;
  ScanRangeY(top, bottom, raster, box);
  double xs[4], zs[4];
  for (double y0 = top; y0 >= bottom; y0 -= h.CellY) {
    double y = y0;
    int n = 0;
    // A scan line that runs exactly through a corner, or that finds an odd number of crossings,
    // cannot be paired into a span. The line is then lowered by a twentieth of a cell and tried
    // again. If no attempt succeeds, n stays 0 and the row is left as it was.
    for (int attempt = 0; attempt <= kQuadRetries; ++attempt) {
      n = 0;
      bool onCorner = false;
      for (int e = 0; e < 4; ++e) {
        const TElementRec& p = c[e];
        const TElementRec& q = c[(e + 1) % 4];
        if (double(p.Y) == y) onCorner = true;
        const double dy = double(q.Y) - p.Y;
        // A horizontal edge would divide by zero. Nothing is lost by passing over it: its
        // neighbours supply the crossings, and a line lying on it is moved on anyway because it
        // meets a corner.
        if (dy == 0) continue;
        const double f = (y - p.Y) / dy;
        // Half open, so that an end shared by two edges counts for only one of them. An edge from
        // Y 0 to Y 10 met at Y 4 gives f 0.4, and X and Z are taken at that same fraction.
        if (f >= 0 && f < 1) {
          xs[n] = p.X + f * (double(q.X) - p.X);
          zs[n] = p.Z + f * (double(q.Z) - p.Z);
          ++n;
        }
      }
      if (!onCorner && n % 2 == 0) break;
      n = 0;
      y -= h.CellY / 20.0;
    }
    if (n < 2) continue;
    // The row is chosen by y0 and not by the lowered y. The small shift serves only to find the
    // crossings and must not move the result to another row.
    SelectActiveRasterRow(raster, float(y0));
    int order[4] = {0, 1, 2, 3};
    // The crossings come in edge order, so they are sorted through an index that keeps each height
    // with its X.
    std::sort(order, order + n, [&](int a, int b) { return xs[a] < xs[b]; });
    int16_t sx = -1, sy = -1;
    if (show) WorldToScreen(sx, sy, h.OriginX, float(y0));
    RasterizeSpan(raster, show ? sy : -1, zs[order[1]], zs[order[0]], xs[order[1]],
                  xs[order[0]]);
  }
}

// The crossing of A - B with the Z profile: true with R (Z along the
// profile's segment).
bool RidgePoint(const TElementRec& a, const TElementRec& b, const TGuideCurve& z,
                TElementRec& r) {
  // When record 1 is a start record it repeats the place of the move-to, so the search begins
  // there and takes heights from the curve proper instead of from the move-to.
  const size_t first = z.size() > 1 && z[1].Op == kOpDraw3D ? 1 : 0;
  for (size_t i = first + 1; i < z.size(); ++i) {
    const TElementRec& p = z[i - 1];
    const TElementRec& q = z[i];
    const double ex = double(b.X) - a.X, ey = double(b.Y) - a.Y;
    const double fx = double(q.X) - p.X, fy = double(q.Y) - p.Y;
    // Solves A + t * e = P + s * f with cross products; den is 0 for parallel or zero-length
    // segments. Both t and s must lie within 0 to 1, so a crossing beyond the end of either
    // segment does not count. The first hit along the Z profile wins when it crosses the line more
    // than once.
    const double den = ex * fy - ey * fx;
    if (den == 0) continue;
    const double gx = double(p.X) - a.X, gy = double(p.Y) - a.Y;
    const double t = (gx * fy - gy * fx) / den;
    const double s = (gx * ey - gy * ex) / den;
    if (t < 0 || t > 1 || s < 0 || s > 1) continue;
    r = TElementRec{kOpDraw3D, float(a.X + t * ex), float(a.Y + t * ey),
                    float(p.Z + s * (double(q.Z) - p.Z))};
    return true;
  }
  return false;
}

double ProfileWidth(const TGuideCurve& p) { return p.empty() ? 0 : double(p.back().X) - p.front().X; }

// The profile from A to B for the strip between two stations.
void SweepStrip(TReliefRaster& raster, const TElementRec& a0, const TElementRec& b0,
                const TElementRec& a1, const TElementRec& b1, const TGuideCurve& profile,
                double factorOn, float level, bool show) {
  const double w = ProfileWidth(profile);
  // Written as a negated comparison so that a NaN width is refused too. Past this point
  // StripCorner may divide by the width. A half profile of a single point draws nothing.
  if (profile.size() < 2 || !(w > 0)) return;
  for (size_t j = 0; j + 1 < profile.size(); ++j) {
    // The corners run round the quadrilateral: along the first station from j to j + 1, then back
    // along the second. FillQuad joins neighbours in this order, so swapping the last two would
    // make the sides cross.
    const TElementRec quad[4] = {StripCorner(a0, b0, profile[j], w, factorOn, level),
                                 StripCorner(a0, b0, profile[j + 1], w, factorOn, level),
                                 StripCorner(a1, b1, profile[j + 1], w, factorOn, level),
                                 StripCorner(a1, b1, profile[j], w, factorOn, level)};
    FillQuad(raster, quad, show);
  }
}

struct TGuideValues {
  TGuideCurveSurfaceProps P;
};

// One set of values that outlives the call. The command sets it anew on both paths before the menu
// opens, to the defaults or to the object's stored properties.
TGuideCurveSurfaceProps& Values() {
  static TGuideCurveSurfaceProps p;
  return p;
}

void HoldToLimits(TGuideCurveSurfaceProps& p) {
  // The finite test has to come before the clamp, because std::clamp hands a NaN through
  // unchanged. The lower limit is only kept finite and has no range here.
  if (!std::isfinite(p.TargetHeight)) p.TargetHeight = 0;
  p.TargetHeight = std::clamp(p.TargetHeight, 0.0f, 1000.0f);
  if (!std::isfinite(p.LowerLimit)) p.LowerLimit = 0;
}

std::string ResolutionName(int16_t code) {
  switch (code) {
    case -2: return GetText(1054, -20);  // very coarse
    case -1: return GetText(1053, -20);  // coarse
    case 0: return GetText(9659, -20);
    case 1: return GetText(9660, -20);
    case 2: return GetText(1043, -20);  // fine
    case 4: return GetText(1051, -20);  // very fine
    default: return std::to_string(code);
  }
}

// The curves as separate contours (the cancelled command's selection).
std::vector<TElementRec> PlainContours(const TGuideCurve& c1, const TGuideCurve& c2,
                                       const TGuideCurve& z) {
  // The curves begin with their own move-to, so laying them end to end without links already makes
  // them separate contours.
  std::vector<TElementRec> out;
  for (const TGuideCurve* c : {&c1, &c2, &z}) out.insert(out.end(), c->begin(), c->end());
  return out;
}

void RunMenu(TGuideCurveSurfaceProps& p, bool isNew, TWindowRec& panel, bool& accepted) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  accepted = false;
  for (;;) {
    // InitMenu clears the whole record, so the position is carried over by hand and the menu stays
    // in place from one pass to the next. The texts are built again in each pass to show the
    // values just changed.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(kMenuTitleText, -20);
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemResolution] = GetText(kResolutionText, -25) + ": " + ResolutionName(p.Resolution);
    menu.Icons[kItemResolution] = "_RASTERAUFLOES";
    menu.Items[kItemVariable] = GetText(kVariableHeightText, -25) + ": " +
                                GetText(p.VariableHeight != 0 ? kYesTextNumber : kNoTextNumber, -5);
    menu.Icons[kItemVariable] = "_VARHOEHE";
    menu.Items[kItemLevel] = GetText(kLevelText, -25) + ": " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemLevel] = "GrenzeUnten";
    menu.Items[kItemTarget] = GetText(kTargetHeightText, -25) + ": " + ConstructionValueText(p.TargetHeight);
    menu.Icons[kItemTarget] = "_ZIELHOEHE";
    const int32_t accept = ReliefCombineModeMenu(menu, kFirstModeItem, p.Mode, "_LEITKURVE", true,
                                                 isNew ? 1 : 0);
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    // Leaving the menu keeps accepted false, but the edits made so far remain in p. The caller
    // must look at accepted before it stores anything.
    if (choice <= 0) return;
    if (choice >= accept) {
      accepted = true;
      return;
    }
    // The mode rows are offered to the shared helper first; only a choice it does not take reaches
    // the switch.
    if (ApplyCombineModeChoice(kFirstModeItem, true, choice, p.Mode)) continue;
    switch (choice) {
      case kItemProfile: EditArchProfile(p.ZProfile, &panel); break;
      case kItemResolution: p.Resolution = NextResolutionCode(p.Resolution); break;
      case kItemVariable: p.VariableHeight = p.VariableHeight != 0 ? 0 : 1; break;
      case kItemLevel:
        ReliefPickers().InputHeightOrPick(GetText(kLevelText, -25), p.LowerLimit, kSpinnerRow, 0);
        break;
      case kItemTarget: {
        uint8_t exit = 0;
        AskRealSpinner(GetText(kTargetHeightText, -13), kSpinnerRow, p.TargetHeight, 0, 1000, 0.1f, exit);
        break;
      }
      default: break;
    }
    // Runs after each edit of a value, so the next pass of the menu and the accepted result both
    // hold values within the limits.
    HoldToLimits(p);
  }
}

bool DefaultPick(const std::string& prompt, TGuideCurve& curve) {
  return PickGuideCurve(prompt, curve);
}

TGuideCurveRoutines DefaultRoutines() {
  TGuideCurveRoutines r;
  r.Pick = DefaultPick;
  return r;
}

}  // namespace

TGuideCurveRoutines& GuideCurveRoutines() {
  static TGuideCurveRoutines r = DefaultRoutines();
  return r;
}

void ResetGuideCurveRoutines() { GuideCurveRoutines() = DefaultRoutines(); }

// Without this record the first segment would be lost, since measuring and sampling begin at
// record 1. A move to (0, 0) with a draw to (10, 0) would have length 0; with the start record at
// (0, 0) in between it has length 10. A curve that already has one is left alone, because its
// first two records then lie on the same place.
void AddGuideStartRecord(TGuideCurve& curve) {
  if (curve.size() >= 2 && Distance2D(curve[0], curve[1]) > 0.001)
    curve.insert(curve.begin() + 1, TElementRec{kOpDraw3D, curve[0].X, curve[0].Y, 0});
}

bool PickGuideCurve(const std::string& prompt, TGuideCurve& curve) {
  curve.clear();
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return false;
  WriteStatusLine(1, prompt, kStatusWhite, kStatusBlack);
  Beep();
  SelectInteractive(kIntermediateFile, 24);
  RefreshStatusLine();
  // The records must be in memory before DropSelection below; an empty list means nothing was
  // picked.
  curve = LoadRecordList(kSelectionFile);
  if (curve.empty()) return false;
  AddGuideStartRecord(curve);
  DropSelection();
  return true;
}

// The codes -3 to 4 stand for fixed counts; a larger code is itself the count, so 500 gives 500
// stations. The result is positive for any code, and SweepGuideCurves relies on that when it
// divides by it.
int32_t SurfaceStationCount(int16_t code) {
  switch (code) {
    case -3: return 25;
    case -2: return 50;
    case -1: return 100;
    case 0: return 200;
    case 1: return 400;
    case 2: return 800;
    case 3: return 1200;
    case 4: return 1600;
    default: return code < -3 ? 400 : code;
  }
}

int16_t NextResolutionCode(int16_t code) {
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 4: return -2;
    case -2: return -1;
    default: return 0;
  }
}

// Walks the segments with the running length and puts a sample wherever the next target falls, so
// one long segment can take many and a short one none. A length of 10 at spacing 2.5 gives samples
// at 0, 2.5, 5, 7.5 and 10. Corners lying between two samples are cut off. Heights are
// interpolated along with X and Y.
TGuideCurve SampleCurveByLength(const TGuideCurve& curve, double spacing) {
  TGuideCurve out;
  if (curve.size() < 2) return out;
  TElementRec first = curve[1];
  first.Op = kOpDraw3D;
  out.push_back(first);
  // A curve without length arrives here with spacing 0 and gives its first point alone, from which
  // no strip can be built. The test also keeps the loop below from running forever on a target
  // that does not advance.
  if (!(spacing > 0)) return out;
  double length = 0, target = spacing;
  for (size_t i = 2; i < curve.size(); ++i) {
    const TElementRec& a = curve[i - 1];
    const TElementRec& b = curve[i];
    const double s = Distance2D(a, b);
    while (s > 0 && target <= length + s) {
      const double f = (target - length) / s;
      out.push_back(TElementRec{kOpDraw3D, float(a.X + f * (double(b.X) - a.X)),
                                float(a.Y + f * (double(b.Y) - a.Y)),
                                float(a.Z + f * (double(b.Z) - a.Z))});
      target += spacing;
    }
    length += s;
  }
  TElementRec last = curve.back();
  // Rounding can put the last target just past the end of the curve, which would leave the band
  // one station short. The end point is added when it lies more than half a spacing from the last
  // sample, and otherwise left out so that no sliver strip arises.
  if (Distance2D(last, out.back()) > spacing / 2) {
    last.Op = kOpDraw3D;
    out.push_back(last);
  }
  return out;
}

void SplitProfileAtVertex(const TGuideCurve& profile, TGuideCurve& first, TGuideCurve& second) {
  first.clear();
  second.clear();
  const size_t n = profile.size();
  if (n < 2) return;
  size_t vertex = 0;
  // Only inner points are searched, so a vertex mark on the first or last point does not split.
  // The vertex goes into both halves, which therefore meet at the ridge.
  for (size_t i = 1; i + 1 < n; ++i)
    if (profile[i].Op == kVertexOp) {
      vertex = i;
      break;
    }
  if (vertex > 0) {
    first.assign(profile.begin(), profile.begin() + long(vertex) + 1);
    second.assign(profile.begin() + long(vertex), profile.end());
  } else {
    // With no marked vertex the split lies where the path length equals the X extent. For (0, 0),
    // (5, 5), (10, 0) the extent is 10 and the segments are 7.07 long each. The second segment is
    // split at f = (10 - 7.07) / 7.07 = 0.414, so the new vertex is (7.07, 2.93). Within 0.005 of
    // an existing point that point is used instead of a new one.
    const double extent = ProfileWidth(profile);
    double sum = 0;
    size_t i = 1;
    for (; i < n; ++i) {
      const double s = Distance2D(profile[i - 1], profile[i]);
      if (sum + s + 0.005 >= extent) {
        if (sum + s > extent + 0.005 && s > 0) {
          const double f = (extent - sum) / s;
          const TElementRec& a = profile[i - 1];
          const TElementRec& b = profile[i];
          const TElementRec v{kVertexOp, float(a.X + f * (double(b.X) - a.X)),
                              float(a.Y + f * (double(b.Y) - a.Y)), 0};
          first.assign(profile.begin(), profile.begin() + long(i));
          first.push_back(v);
          second.push_back(v);
          second.insert(second.end(), profile.begin() + long(i), profile.end());
        } else {
          first.assign(profile.begin(), profile.begin() + long(i) + 1);
          second.assign(profile.begin() + long(i), profile.end());
        }
        break;
      }
      sum += s;
    }
    // A path cannot be shorter than its own X extent, so this is only a fallback. It gives the
    // second half one point, which the shift below needs in order to read a front record.
    if (first.empty()) {
      first = profile;
      second.assign(1, profile.back());
    }
  }
  // StripCorner divides X by the width without taking off a start value, so the second half has to
  // begin at 0. A profile 10 wide split at 4 gives halves running from 0 to 4 and from 0 to 6.
  const float shift = second.front().X;
  for (TElementRec& r : second) r.X -= shift;
}

// Problems with the file are reported only as an empty result: no size, a failed open, an
// unfamiliar extension or a coordinate that is not finite. SweepGuideCurves then draws nothing.
// The op is kept because SplitProfileAtVertex looks for the vertex mark; Z is set to 0.
TGuideCurve GuideProfilePoints(const std::string& name) {
  TGuideCurve out;
  const size_t dot = name.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : Upper(name.substr(dot));
  std::string bytes;
  {
    const int32_t size = GetFileSizeQuiet(name);
    if (size <= 0) return out;
    TFileVar f;
    f.name = name;
    ResetFileQuiet(f, 1, 0);
    if (!f.IsOpen()) return out;
    bytes.resize(size_t(size));
    uint32_t got = 0;
    BlockReadQuiet(f, bytes.data(), uint32_t(size), got);
    CloseFileQuiet(f);
    // Cut to the bytes really read, so that a short read does not turn the zero filling into
    // points. The loops below also ignore an incomplete record at the end.
    bytes.resize(got);
  }
  if (ext == ".PLI" || ext == ".Z2R") {
    for (size_t at = 0; at + sizeof(TProfilePointRec) <= bytes.size(); at += sizeof(TProfilePointRec)) {
      TProfilePointRec r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      // In this format records with ops 135 to 139 are dropped wherever they stand; in the element
      // format below only those before the first other record are.
      if (r.Op >= 135 && r.Op <= 139) continue;
      if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return {};
      out.push_back(TElementRec{r.Op, r.X, r.Y, 0});
      if (int32_t(out.size()) >= kProfilePointsMax) break;
    }
  } else if (ext == ".LG1" || ext == ".TMP") {
    bool leading = true;
    for (size_t at = 0; at + sizeof(TElementRec) <= bytes.size(); at += sizeof(TElementRec)) {
      TElementRec r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      if (leading && r.Op >= 135 && r.Op <= 139) continue;
      leading = false;
      if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return {};
      out.push_back(TElementRec{r.Op, r.X, r.Y, 0});
      if (int32_t(out.size()) >= kProfilePointsMax) break;
    }
  }
  return out;
}

void ReadGuideCurves(const std::string& file, TGuideCurve& curve1, TGuideCurve& curve2,
                     TGuideCurve& zProfile) {
  curve1.clear();
  curve2.clear();
  zProfile.clear();
  TGuideCurve* parts[3] = {&curve1, &curve2, &zProfile};
  int part = 0;
  for (TElementRec r : LoadRecordList(file)) {
    // A link closes one curve and is also the first point of the next, so it is turned back into a
    // move-to with Z 0. An outline with one link leaves the Z profile empty, and a third link ends
    // the reading.
    if (r.Op == kOpDraw && r.Z == kLinkZ) {
      if (++part > 2) break;
      r = TElementRec{kOpMove, r.X, r.Y, 0};
    }
    parts[part]->push_back(r);
  }
}

// The inverse of ReadGuideCurves: the move-to of a following curve is replaced by the link, not
// preceded by it, so the number of points stays the same. The Z of that move-to is overwritten and
// comes back as 0.
std::vector<TElementRec> GuideCurveOutline(const TGuideCurve& c1, const TGuideCurve& c2,
                                           const TGuideCurve& z) {
  std::vector<TElementRec> out = c1;
  for (const TGuideCurve* c : {&c2, &z}) {
    if (c->empty()) continue;
    TElementRec link = c->front();
    link.Op = kOpDraw;
    link.Z = kLinkZ;
    out.push_back(link);
    out.insert(out.end(), c->begin() + 1, c->end());
  }
  return out;
}

void SweepGuideCurves(TReliefRaster& raster, const TGuideCurve& curve1, const TGuideCurve& curve2,
                      const TGuideCurve& zProfile, uint8_t show, float level, bool variableHeight,
                      int16_t resolution, const std::string& profileFile) {
  const TReliefHeader& h = raster.Header;
  if (raster.Rows.empty() || curve1.size() < 2 || curve2.size() < 2) return;
  const double c = std::min(double(h.CellX), double(h.CellY));
  if (!(c > 0)) return;
  const TGuideCurve profile = GuideProfilePoints(profileFile);
  if (profile.size() < 2) return;
  const double l1 = CurveLength(curve1), l2 = CurveLength(curve2);
  const int32_t n0 = SurfaceStationCount(resolution);
  // Stations closer than two cells would add work without detail. With cells of 0.5 and 200
  // stations, curves of 100 and 150 are reduced to 100 and 150 stations, since e is 1. The larger
  // count then serves both, so that station i of one curve belongs to station i of the other. At
  // least one strip's worth is kept.
  const double e = 2 * c;
  int32_t d = n0, f = n0;
  if (l1 / n0 < e) d = std::max(1, int32_t(std::trunc(l1 / e)));
  if (l2 / n0 < e) f = std::max(1, int32_t(std::trunc(l2 / e)));
  const int32_t n = std::max(d, f);
  const TGuideCurve s1 = SampleCurveByLength(curve1, l1 / n);
  const TGuideCurve s2 = SampleCurveByLength(curve2, l2 / n);
  // The sample counts may differ by rounding at the curve ends, so only stations present on both
  // curves are paired.
  const size_t m = std::min(s1.size(), s2.size());
  const bool ridge = zProfile.size() >= 2;
  const bool shown = show != 0;
  if (!ridge) {
    for (size_t i = 0; i + 1 < m; ++i)
      SweepStrip(raster, s1[i], s2[i], s1[i + 1], s2[i + 1], profile, variableHeight ? 1 : 0,
                 level, shown);
    return;
  }
  // With a Z profile the first half of the cross-section is stretched from curve 1 to the ridge
  // point and the second from there to curve 2. The vertex thus follows the ridge wherever it
  // runs. The variable height has no effect in this case: the factor is passed as 0.
  TGuideCurve first, second;
  SplitProfileAtVertex(profile, first, second);
  std::vector<TElementRec> ridges(m);
  std::vector<bool> hits(m);
  for (size_t i = 0; i < m; ++i) hits[i] = RidgePoint(s1[i], s2[i], zProfile, ridges[i]);
  for (size_t i = 0; i + 1 < m; ++i) {
    // A strip needs the ridge at both of its stations. Where the Z profile starts, ends or misses
    // the cross line, the strip falls back to the whole profile between the two curves.
    if (hits[i] && hits[i + 1]) {
      SweepStrip(raster, s1[i], ridges[i], s1[i + 1], ridges[i + 1], first, 0, level, shown);
      SweepStrip(raster, ridges[i], s2[i], ridges[i + 1], s2[i + 1], second, 0, level, shown);
    } else {
      SweepStrip(raster, s1[i], s2[i], s1[i + 1], s2[i + 1], profile, 0, level, shown);
    }
  }
}

void GuideCurveSurfaceKernel(const TGuideCurve& curve1, const TGuideCurve& curve2,
                             const TGuideCurve& zProfile, uint8_t mode, uint8_t show, float level,
                             float targetHeight, bool variableHeight, int16_t resolution,
                             const std::string& profileFile) {
  // The kind holds a pointer to this copy, and the lambda refers to the parameters, so both are
  // good only while this call runs.
  uint8_t m = mode;
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindCode);
  kind.Mode = &m;
  kind.Kernel = [&](TReliefRaster& raster, TConstructionRun&) {
    SweepGuideCurves(raster, curve1, curve2, zProfile, show, level, variableHeight, resolution,
                     profileFile);
    // Scales the construction raster that holds just the band, after the whole sweep, because the
    // greatest height is known only then. A target of 0 leaves the heights as swept.
    if (targetHeight != 0) ScaleRasterToMaxHeight(raster, targetHeight);
  };
  TConstructionRun run;
  run.Show = show != 0;
  ComputeConstructionRaster(kind, run);
}

void GuideCurveSurfaceCommand(uint8_t newObject) {
  TGuideCurveSurfaceProps& p = Values();
  TGuideCurve c1, c2, z;
  const bool isNew = newObject != 0;
  int32_t n = 0;
  // The picked curves come back from a whole copy of the free contours
  // unless the new object's outline reaches the layer file.
  TFreeContoursCopy freeCopy;
  if (isNew) {
    // The copy of the free contours must exist before the first pick, since the picks take
    // contours out of them; the later exits depend on it to put them back.
    if (!ReliefPresent() || !freeCopy.Keep()) return;
    if (!GuideCurveRoutines().Pick(GetText(kPromptFirstText, -39), c1)) {
      freeCopy.PutBack();
      return;
    }
    if (!GuideCurveRoutines().Pick(GetText(kPromptSecondText, -39), c2)) {
      // Curve 1 goes back to the free contours as it was picked.
      freeCopy.PutBack();
      DrawElementFile(kIntermediateFile, 0, kFreeContourColour, 0);
      return;
    }
    // The result is not tested because the third curve is optional: an empty z makes the sweep run
    // without a ridge.
    GuideCurveRoutines().Pick(GetText(kPromptProfileText, -39), z);
    p = TGuideCurveSurfaceProps{};
  } else {
    FindContourObject(kSelectionFile, 1, n);
    ReadGuideCurves(kSelectionFile, c1, c2, z);
    if (n <= 0 || !ReadGuideCurveSurfaceProperties(n, p)) p = TGuideCurveSurfaceProps{};
    if (!p.ZProfile.empty()) ProjectFileResolve(p.ZProfile, kNameLength);
  }
  HoldToLimits(p);
  TWindowRec panel;
  OpenPreviewPanel(panel);
  if (!p.ZProfile.empty()) PreviewProfileCurve(p.ZProfile, panel);
  bool accepted = false;
  RunMenu(p, isNew, panel, accepted);
  CloseWindow(panel);
  int32_t firstNew = 0;
  bool outlineWhole = false;
  if (accepted) {
    // A new object is computed at once, with display. A re-edit computes nothing here and removes
    // the object's copy file instead, so that the old result does not stand for the new values.
    if (isNew)
      GuideCurveSurfaceKernel(c1, c2, z, p.Mode, 1, p.LowerLimit, p.TargetHeight,
                              p.VariableHeight != 0, p.Resolution, p.ZProfile);
    else
      DeleteFileQuiet(ObjectCopyName());
    std::vector<TElementRec> outline = GuideCurveOutline(c1, c2, z);
    if (isNew && !outline.empty()) outline[0].Z = 0;  // numbered anew by the store
    SaveRecordList(kSelectionFile, outline);
    if (isNew) RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
    ProfileNameInProject(p.ZProfile, kNameLength);
    // Read before the properties are written, so that DropNewObjects below can take back whatever
    // was numbered from here on if storing fails.
    firstNew = PropertyStoreEdit().NextNumber();
    WriteGuideCurveSurfaceProperties(kSelectionFile, p);
    // Counts the records on disk, as a partly written outline would otherwise be appended to the
    // layer as an object.
    outlineWhole = !outline.empty() && RecordCountQuiet(kSelectionFile) == int32_t(outline.size());
  } else if (!isNew) {
    SaveRecordList(kSelectionFile, PlainContours(c1, c2, z));
  }
  if (isNew) {
    // An outline that could not be written whole, or whose append failed
    // (the write error shown), takes the new object back.
    if (accepted && !outlineWhole) ShowError(kWriteErrorText);
    // The order of the conditions matters: the outline is handed to the layer file only when it
    // was accepted and is known to be whole.
    const bool stored = accepted && outlineWhole &&
                        freeCopy.GiveBack(kSelectionFile, ReliefDrawingLayerFile, kCopyDraw,
                                          kOutlineColour);
    if (accepted && !stored) DropNewObjects(firstNew);
    // A put-back leaves in the selection only what was the user's.
    if (!accepted || !outlineWhole)
      freeCopy.PutBack();
    else
      DropSelection();
    if (!stored) DrawElementFile(kIntermediateFile, 0, kFreeContourColour, 0);
    CheckReliefRange();
  } else {
    DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
    DropSelection();
  }
}

void GuideCurveSurfaceRecompute(int32_t n) {
  TGuideCurveSurfaceProps p;
  ReadGuideCurveSurfaceProperties(n, p);
  HoldToLimits(p);
  // An object switched off by this bit is passed over before its profile or relief is touched.
  if ((p.Mode & kInactiveBit) != 0) return;
  if (!p.ZProfile.empty()) ProjectFileResolve(p.ZProfile, kNameLength);
  // When this merge succeeds the sweep is not needed, and neither is the profile file, which is
  // why the check for a missing file comes after it.
  if (MergeReliefObject(n, p.Mode)) return;
  if (p.ZProfile.empty() || GetFileSizeQuiet(p.ZProfile) <= 1) {
    FileNotFoundMessage(p.ZProfile);
    return;
  }
  TGuideCurve c1, c2, z;
  ReadGuideCurves(kSelectionFile, c1, c2, z);
  // Fewer than two records in either curve leave nothing to sweep, and then no relief is stored
  // for the object. Storing has to follow the kernel, which produces the result.
  if (c1.size() > 1 && c2.size() > 1) {
    GuideCurveSurfaceKernel(c1, c2, z, p.Mode, 0, p.LowerLimit, p.TargetHeight,
                            p.VariableHeight != 0, p.Resolution, p.ZProfile);
    StoreObjectRelief(n);
  }
}

}  // namespace zarn
