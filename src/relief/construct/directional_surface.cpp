/*
 * Raises a surface over the selected outline by drawing a profile curve across it in parallel
 * ribs, set at right angles to a chosen direction. CommandKind packs the menu, the stored values
 * and the fill into a TConstructionKind that the construction frame runs, both for the command and
 * for a recompute; ComputeDirectional does the same work from plain arguments. All fills go
 * through FillDirectionalRaster, which turns the outline, scans it row by row and has FillRib
 * write each span. The menu's values live in one static record that the callbacks share, and the
 * XOR arrow on screen must be drawn in pairs across those callbacks.
 */
#include "relief/construct/directional_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

// Declared ahead because the Kernel callback in CommandKind calls it before its definition; it
// stands outside the unnamed namespace, as the definition does.
void FillDirectionalRaster(TReliefRaster& raster, const TDirectionalSurfaceProps& p, bool show);

namespace {

constexpr int16_t kKindCode = -971;
constexpr int16_t kTitleText = 2563;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kNoScaleText = 7851;
constexpr int16_t kScaleTitleText = 2557;
constexpr int16_t kClearScaleText = 2558;
constexpr int16_t kSideTitleText = 2559;
constexpr int16_t kSideTexts[3] = {2560, 2561, 2562};
constexpr const char* kSidePictures[3] = {"RichtVonLi", "RichtVonRe", "RichtBeideS"};
constexpr int16_t kAngleText = 2564;
constexpr int16_t kAngleCaption = 2564;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kSmoothingText = 7852;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kSpinnerRow = 6;
constexpr int16_t kArrowColour = 12;
constexpr uint8_t kCellGrey = 7;
constexpr int32_t kGapFill = 5;
constexpr uint8_t kSmoothingMax = 5;
constexpr uint8_t kSideMax = 2;
constexpr int32_t kNameLength = 255;
constexpr float kShortest = 0.01f;
constexpr uint8_t kCurveKind = 0;

// The numbers double as indexes into the menu's Items and Icons, which start at 1, so Entries
// returns the last one as the count.
enum : int32_t {
  kItemProfile = 1,
  kItemScale,
  kItemSide,
  kItemAngle,
  kItemBase,
  kItemSmoothing,
};

// One record for the whole run: the callbacks of every TConstructionKind made here refer to it,
// and its values are still there at the next command.
TDirectionalSurfaceProps& Values() {
  static TDirectionalSurfaceProps p;
  return p;
}

// The name the frame previews (and shortens: the stored names are not).
std::string& PanelName() {
  static std::string name;
  return name;
}

// Run after reading, after each menu choice and on ComputeDirectional's arguments, so the fill
// meets finite numbers, 0 to 5 smoothing passes and a side of 0 to 2. An unknown side falls back
// to 0, while too many passes are cut to 5.
void HoldToLimits(TDirectionalSurfaceProps& p) {
  if (!std::isfinite(p.Angle)) p.Angle = 0;
  if (!std::isfinite(p.LowerLimit)) p.LowerLimit = 0;
  p.Value6 = std::min(p.Value6, kSmoothingMax);
  if (p.Direction > kSideMax) p.Direction = 0;
}

double Radians(float degrees) { return double(degrees) * std::numbers::pi / 180.0; }

// The arrow along the direction through the centre of the selection, in
// XOR: drawn again it is gone.
void DrawDirectionArrow(float angle) {
  TBoxRec box{};
  GetFileBox(kSelectionFile, true, box);
  const double cx = (box.Min.X + box.Max.X) / 2.0, cy = (box.Min.Y + box.Max.Y) / 2.0;
  // Half the longer side of the selection, but at least 50 pixels on screen, so the arrow stays
  // visible over a tiny outline.
  const double l = std::max({(box.Max.X - box.Min.X) / 2.0, (box.Max.Y - box.Min.Y) / 2.0,
                             ScaleX > 0 ? 50.0 / ScaleX : 0.0});
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  const double d = (ViewTop - ViewBottom) / 100.0;
  const double tx = cx + l * c, ty = cy + l * s;
  auto line = [](double x1, double y1, double x2, double y2) {
    int32_t a = 0, b = 0, e = 0, f = 0;
    WorldToScreen32(a, b, float(x1), float(y1));
    WorldToScreen32(e, f, float(x2), float(y2));
    DrawLine(a, b, e, f);
  };
  SetColorMode(platform::kRop2XorPen, kArrowColour);
  line(cx - l * c, cy - l * s, tx, ty);
  // The head's two strokes end 2d behind the tip and d to either side. At angle 0 these are the
  // points tx - 2d, ty + d and tx - 2d, ty - d.
  line(tx, ty, tx - 2 * d * c - d * s, ty - 2 * d * s + d * c);
  line(tx, ty, tx - 2 * d * c + d * s, ty - 2 * d * s - d * c);
  ResetWriteMode();
}

// Expects the arrow for the given angle to be on screen and leaves the one for the returned angle
// there. Each change draws the old arrow a second time, which erases it, before angle is
// overwritten; the other order would leave the old arrow standing.
void AngleSpinner(float& angle) {
  const float old = angle;
  TSpinnerRec s;
  s.Value = angle;
  s.Min = -180;
  s.Max = 180;
  s.Step = 10;
  s.Decimals = 3;
  TMenuRec place;
  PlaceConstructionMenu(place);
  OpenSpinnerWindow(int16_t(place.X / 8), kSpinnerRow, 0, s, true, GetText(kAngleCaption, -25));
  while (s.Result == 0) {
    SpinnerStep(s, true);
    const float v = std::clamp(s.Value, -180.0f, 180.0f);
    if (v != angle) {
      DrawDirectionArrow(angle);
      angle = v;
      DrawDirectionArrow(angle);
    }
  }
  CloseWindow(s.Window);
  // A cancel goes back to the angle from before the spinner, although the loop has already changed
  // it on the way.
  const float chosen = s.Result == kExitCancel ? old : std::clamp(s.Value, -180.0f, 180.0f);
  if (chosen != angle) {
    DrawDirectionArrow(angle);
    angle = chosen;
    DrawDirectionArrow(angle);
  }
}

// Takes the folders and the last extension off: "a/b.c.d" becomes "b.c". A name without a dot
// stays whole.
std::string NameOnly(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = n.find_last_of('.');
  if (dot != std::string::npos) n.resize(dot);
  return n;
}

// The items are numbered from 1 in the order given, and the selected number is returned. The
// callers test for the numbers they know, so any other result changes nothing.
int32_t RunSmallMenu(const std::string& title, std::initializer_list<std::pair<std::string, std::string>> items) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  menu.Title = title;
  int32_t i = 0;
  for (const auto& [text, icon] : items) {
    ++i;
    menu.Items[size_t(i)] = text;
    menu.Icons[size_t(i)] = icon;
  }
  menu.Selected = 1;
  ConstructionFrameRoutines().RunMenu(menu);
  return menu.Selected;
}

// The callbacks hold a reference to the static record, not to a local, so the returned kind stays
// usable after this function has ended.
TConstructionKind CommandKind() {
  TDirectionalSurfaceProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -29);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.ProfileName = &PanelName();
  k.ResolveProfile = [&p](std::string& shown) {
    if (!p.Profile.empty()) ProjectFileResolve(p.Profile, kNameLength);
    if (!p.ScalingProfile.empty()) ProjectFileResolve(p.ScalingProfile, kNameLength);
    shown = p.Profile;
  };
  k.Read = [&p](int32_t n) {
    // Without an element number, or when its properties cannot be read, the defaults replace
    // whatever the last command left in the record.
    if (n <= 0 || !ReadDirectionalSurfaceProperties(n, p)) p = TDirectionalSurfaceProps{};
    HoldToLimits(p);
    PanelName() = p.Profile;
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun& run) {
    // Draws the arrow for this round of the menu. Choose or Accept must draw it once more with the
    // same angle to remove it.
    if (run.PanelOpen) DrawDirectionArrow(p.Angle);
    menu.Items[kItemProfile] = GetText(kProfileText, -20);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemScale] =
        GetText(kScaleTitleText, -20) + ": " + (p.ScalingProfile.empty() ? GetText(kNoScaleText, -25) : NameOnly(p.ScalingProfile));
    menu.Icons[kItemScale] = "RichtSkal";
    const uint8_t side = std::min(p.Direction, kSideMax);
    menu.Items[kItemSide] = GetText(kSideTexts[side], -25);
    menu.Icons[kItemSide] = kSidePictures[side];
    // The side matters just with a scaling curve, since without one each rib has the same scale.
    // The item then gets another colour, and Choose ignores it.
    menu.Colours[kItemSide] = p.ScalingProfile.empty() ? 3 : 1;
    menu.Items[kItemAngle] = GetText(kAngleText, -25) + " " + ConstructionValueText(p.Angle);
    menu.Icons[kItemAngle] = "RichtWinkel";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    menu.Items[kItemSmoothing] = GetText(kSmoothingText, -16) + " " + std::to_string(p.Value6);
    menu.Icons[kItemSmoothing] = "BAHNGLAE";
    return int32_t(kItemSmoothing);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    // The arrow of this round is erased; Entries draws it again.
    if (run.PanelOpen) DrawDirectionArrow(p.Angle);
    switch (item) {
      case kItemProfile:
        ConstructionFrameRoutines().ChooseCurveOfKind(p.Profile, run.Panel, kCurveKind);
        PanelName() = p.Profile;
        break;
      case kItemScale: {
        // The panel shows the scaling curve while its menu is open; after the choice the profile's
        // curve is put back.
        if (run.PanelOpen && !p.ScalingProfile.empty())
          PreviewProfileCurve(p.ScalingProfile, run.Panel);
        const int32_t c = RunSmallMenu(GetText(kScaleTitleText, -29),
                                       {{GetText(kProfileText, -25), "OEFFNEN"},
                                        {GetText(kNoScaleText, -25), "RichtLinear"}});
        if (c == 1) {
          ConstructionFrameRoutines().ChooseCurveOfKind(p.ScalingProfile, run.Panel, kCurveKind);
        } else if (c == 2 && !p.ScalingProfile.empty() &&
                   AskYesNo(GetText(kClearScaleText, -39))) {
          p.ScalingProfile.clear();
        }
        if (run.PanelOpen && !p.Profile.empty()) PreviewProfileCurve(p.Profile, run.Panel);
        break;
      }
      case kItemSide: {
        if (p.ScalingProfile.empty()) break;
        const int32_t c = RunSmallMenu(GetText(kSideTitleText, -29),
                                       {{GetText(kSideTexts[0], -25), kSidePictures[0]},
                                        {GetText(kSideTexts[1], -25), kSidePictures[1]},
                                        {GetText(kSideTexts[2], -25), kSidePictures[2]}});
        if (c >= 1 && c <= 3) p.Direction = uint8_t(c - 1);
        break;
      }
      case kItemAngle:
        // The arrow was erased on entry to Choose, but AngleSpinner needs it on screen, so it is
        // drawn here and erased again afterwards with the new angle.
        if (run.PanelOpen) DrawDirectionArrow(p.Angle);
        AngleSpinner(p.Angle);
        if (run.PanelOpen) DrawDirectionArrow(p.Angle);
        break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kSpinnerRow, 1);
        break;
      // Each choice adds one pass, and after 5 the count starts again at 0.
      case kItemSmoothing: p.Value6 = uint8_t((p.Value6 + 1) % (kSmoothingMax + 1)); break;
      default: break;
    }
    HoldToLimits(p);
  };
  k.Accept = [&p](TConstructionRun& run) {
    // Without a profile there is nothing to sweep: the choice is refused and the arrow stays for
    // the next round. An accepted one removes the arrow.
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    if (run.PanelOpen) DrawDirectionArrow(p.Angle);
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // The frame made the raster; the rest of ComputeDirectional fills it.
    FillDirectionalRaster(raster, p, run.Show);
  };
  k.MissingInput = [&p]() -> std::string {
    // An empty result means nothing is missing, so a profile that was not chosen is reported as a
    // single blank. A file of at most one byte counts as missing too.
    if (!p.Profile.empty() && GetFileSizeQuiet(p.Profile) > 1) return "";
    return p.Profile.empty() ? std::string(" ") : p.Profile;
  };
  k.Write = [&p] { WriteDirectionalSurfaceProperties(kSelectionFile, p); };
  return k;
}

}  // namespace

// Stands in when no scaling curve is chosen: each sample is 1. FillRib also uses 1 beyond the
// table's length, so larger outlines show no break at 10000.
void ConstantScaleTable(TProfileTableRec& table) {
  table.Length = 10000;
  table.Step = 10000.0f / 9999.0f;
  table.EndHeight = 1;
  table.Heights.fill(1.0f);
}

// Writes the profile along the line from x2, y2 to x1, y1. The whole profile is fitted to the
// rib's length and its heights shrink or grow alike, so its shape keeps its proportions: a profile
// 20 long on a rib of 10 has u = 2, and a height of 4 becomes 2 above Base at a scale of 1.
void FillRib(const TRibContext& rib, float x1, float y1, float x2, float y2) {
  TReliefRaster& raster = *rib.Raster;
  const TReliefHeader& h = raster.Header;
  const TProfileTableRec& profile = *rib.Profile;
  const TProfileTableRec& scale = *rib.Scale;
  const double dx = double(x1) - x2, dy = double(y1) - y2;
  double c = std::hypot(dx, dy);
  // Two crossings at the same place would otherwise lead to a division by 0.
  if (c == 0) c = 0.001;
  const double u = profile.Length / c;
  // The distance at which the scaling curve is read, counted from the top row. With an Extent of
  // 100, a row 70 below the top reads at 70 for side 0 and at 30 for side 1; side 2 counts from
  // the nearer edge, also 30.
  double v = rib.Top - rib.RowY;
  if (rib.Side == 1) v = rib.Extent - v;
  if (rib.Side == 2 && v > rib.Extent / 2) v = rib.Extent - v;
  double s = 1;
  if (!(v > scale.Length) && scale.Step > 0)
    s = scale.Heights[size_t(std::clamp(std::trunc(v / scale.Step), 0.0, double(kProfileSamples - 1)))];
  const double factor = s / u;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const int32_t rows = raster.RowCount();
  auto sample = [&](double d) {
    const double k = std::trunc(d / profile.Step);
    return double(profile.Heights[size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)))]);
  };
  auto write = [&](double x, double y, double height) {
    const int32_t column = RoundCellIndex((x - h.OriginX) / h.CellX);
    const int32_t row = RoundCellIndex((y - h.OriginY) / h.CellY);
    // Parts of a rib outside the raster are dropped cell by cell, so the outline may reach past
    // it.
    if (column < 0 || column >= columns || row < 0 || row >= rows) return;
    const int16_t n = HeightToCount(height, h.HeightStep);
    int16_t& cell = raster.Rows[size_t(row)][size_t(column)];
    // Cells are just raised: where ribs meet or the raster already holds more, the greater height
    // stays.
    if (n > cell) cell = n;
    if (rib.Show) {
      int32_t sx = 0, sy = 0;
      WorldToScreen32(sx, sy, float(x), float(y));
      PutGreyPixel(sx, sy, kCellGrey);
    }
  };
  // Steps along the longer axis, about one per cell, with the sign of the rib's run. Ten cells to
  // the right give b = 11.
  const double b = std::abs(dx) > std::abs(dy) ? std::nearbyint(dx / h.CellX) + 1
                                               : std::nearbyint(dy / h.CellY) + 1;
  // A rib this short gets one cell with the profile's middle height. The return also keeps b = 0,
  // which a run of minus one cell gives, out of the divisions below.
  if (std::abs(b) < 2) {
    write(x2, y2, sample(profile.Length / 2) * factor + rib.Base);
    return;
  }
  const double sx = dx / b, sy = dy / b, stepLength = std::hypot(sx, sy);
  const double sign = b > 0 ? 1 : -1;
  // g counts from 0 towards b in b's own sign and stops before it. The distance along the rib
  // times u is the place in the profile, so halfway along the rib reads the profile's middle.
  for (double g = 0; g * sign < b * sign; g += sign)
    write(x2 + g * sx, y2 + g * sy, sample(std::abs(g) * stepLength * u) * factor + rib.Base);
}

void FillDirectionalRaster(TReliefRaster& raster, const TDirectionalSurfaceProps& p, bool show) {
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileTable(p.Profile, *profile, 1.0f, 1.0f);
  // Written as a negated comparison so that a length that is not a number also ends here, as one
  // below kShortest does.
  if (!(profile->Length >= kShortest)) return;
  auto scale = std::make_unique<TProfileTableRec>();
  if (p.ScalingProfile.empty())
    ConstantScaleTable(*scale);
  else
    LoadProfileTable(p.ScalingProfile, *scale, 1.0f, 1.0f);
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  const TReliefHeader& h = raster.Header;
  if (count < 2 || raster.Rows.empty() || !(h.CellX > 0) || !(h.CellY > 0)) return;
  // The outline is turned about the origin so that level scan rows can serve as ribs; at angle 0
  // it makes a quarter turn. The ends of each span are turned back by the same angle before they
  // are written.
  const float turn = float(-Radians(p.Angle + 90.0f));
  double least = 0, most = 0;
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& r = records[size_t(i)];
    float x = r.X, y = r.Y;  // the records are packed: turned through locals
    RotatePointAbout(x, y, PointXY{}, turn);
    r.X = x;
    r.Y = y;
    least = i == 0 ? r.Y : std::min(least, double(r.Y));
    most = i == 0 ? r.Y : std::max(most, double(r.Y));
  }
  TRibContext rib;
  rib.Raster = &raster;
  rib.Profile = profile.get();
  rib.Scale = scale.get();
  rib.Side = std::min(p.Direction, kSideMax);
  rib.Base = p.LowerLimit;
  rib.Top = most;
  rib.Extent = most - least;
  rib.Show = show;
  // A tenth of a cell below the outline, so that rounding in the repeated subtraction of CellY
  // does not lose a last row that falls on the lowest point.
  const double bottom = least - 0.1 * h.CellY;
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, bottom, most);
  std::vector<TCrossingRec> list;
  for (double y = most; y >= bottom; y -= h.CellY) {
    int16_t crossings = 0;
    ScanRowCrossings(records, count, list, crossings, h.CellY / 20.0f, float(y));
    rib.RowY = y;
    // Crossings are paired from the greatest value down: 8, 1, 5 and 3 give the spans 8 to 5 and 3
    // to 1. An odd one left over is not drawn.
    for (int16_t k = 0; k + 1 < crossings; k += 2) {
      int32_t hi = 0, lo = 0;
      HighestCrossing(list, crossings, hi);
      if (hi >= crossings) break;
      // The crossing is marked as used before the next search, which would otherwise find the same
      // one again.
      list[size_t(hi)].Flag = 0;
      HighestCrossing(list, crossings, lo);
      if (lo >= crossings) break;
      list[size_t(lo)].Flag = 0;
      float x1 = list[size_t(hi)].Value, y1 = float(y);
      float x2 = list[size_t(lo)].Value, y2 = float(y);
      RotatePointAbout(x1, y1, PointXY{}, -turn);
      RotatePointAbout(x2, y2, PointXY{}, -turn);
      FillRib(rib, x1, y1, x2, y2);
    }
    ProgressPercentStep(factor, start, y);
    // An abort leaves the loop with the error code set. The rows already written stay in the
    // raster, and the progress bar, the gap filling and the smoothing below still run.
    if (crossings > 0 && CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
  }
  ClearProgressBar();
  // Ribs turned back to a slant do not meet every cell of the raster, so the gaps between them are
  // closed before smoothing spreads the heights.
  FillRowGaps(raster, kGapFill);
  // The value is both the number of passes and the argument of each: 3 means three passes with 3,
  // and 0 leaves the raster unsmoothed.
  for (uint8_t i = 0; i < p.Value6; ++i) SmoothRaster(raster, p.Value6);
}

void ComputeDirectional(uint8_t mode, uint8_t smoothing, uint8_t side, float base, float angle,
                        const std::string& profile, const std::string& scaleCurve, uint8_t show) {
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(profile, *table, 1.0f, 1.0f);
  // The profile is tried before a raster is made, so one that is too short leaves without a raster
  // to finish. FillDirectionalRaster loads it again for itself.
  if (!(table->Length >= kShortest)) return;
  TDirectionalSurfaceProps p;
  p.Angle = angle;
  p.LowerLimit = base;
  p.Profile = profile;
  p.ScalingProfile = scaleCurve;
  p.Mode = mode;
  p.Value6 = smoothing;
  p.Direction = side;
  HoldToLimits(p);
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  // An error while the raster is made skips the fill, but ReliefRasterFinish is still called with
  // the raster and keep.
  if (PendingErrorCode == 0) FillDirectionalRaster(raster, p, show != 0);
  ReliefRasterFinish(raster, keep, mode);
}

// The command and the recompute below use the same kind and thus the same static record, so what
// one of them reads in is what the other finds there.
void DirectionalCommand(uint8_t newObject) { RunConstructionCommand(CommandKind(), newObject); }

void RecomputeDirectional(int32_t n) { RunRecomputeFrame(CommandKind(), n); }

}  // namespace zarn
