/*
 * Raises the raster cells inside the selection's closed contours with a profile that climbs from
 * both ends of each span to a ridge. The command and the recompute both pass the callbacks built
 * by CommandKind to a frame. Those callbacks share one static set of values and the name of a
 * profile file, which must be rewritten whenever kind, width or height changes. The kernel
 * callback loads that file as a table and calls MirrorProfileSurface, which scans rows first and
 * columns second. MirrorProfileRaise does the same from plain arguments, without the dialog or the
 * stored values.
 */
#include "relief/construct/mirrored_profile_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/profiles/polyline_editor.h"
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

namespace {

constexpr int16_t kKindCode = -985;
constexpr int16_t kTitleText = 7853;
constexpr int16_t kHeightText = 1954;
constexpr int16_t kWidthText = 703;
constexpr int16_t kRadiusText = 3105;
constexpr int16_t kParabolaText = 2571;
constexpr int16_t kCubicText = 2572;
constexpr int16_t kCentreText = 1980;
constexpr int16_t kTiltText = 712;
constexpr int16_t kDirectionText = 704;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kAttentionText = 1505;
constexpr int16_t kMixedTurnText = 2129;
constexpr int16_t kSpinnerRow = 6;
constexpr int16_t kMarkerColour = 12;
constexpr uint8_t kCellGrey = 7;
// Divides the cell size to give the small distance handed to the crossing scans: cells of 0.2 give
// 0.01.
constexpr float kRetryShare = 20.0f;

// The numbers index menu.Items and menu.Icons and come back as the item in Choose. Entries returns
// kItemBase as the last one, so an item added after it needs that return changed too.
enum : int32_t {
  kItemHeight = 1,
  kItemWidth,
  kItemKind,
  kItemAsymmetryX,
  kItemAsymmetryY,
  kItemTiltX,
  kItemTiltY,
  kItemDirection,
  kItemBase,
};

// Static because the callbacks of CommandKind hold references to it after that function has
// returned. The values therefore also last from one command to the next until Read replaces them.
TVaultSurfaceProps& Values() {
  static TVaultSurfaceProps p;
  return p;
}

// The profile file the preview and the kernel read.
std::string& ProfileWork() {
  static std::string name;
  return name;
}

// A stored or typed value held to the menu's limits, so that no line can
// make the spans divide by zero.
void HoldToLimits(TVaultSurfaceProps& p) {
  // This has to come before the clamps: a NaN compares false with both limits, so std::clamp would
  // let it through.
  auto finite = [](float& v, float fallback) {
    if (!std::isfinite(v)) v = fallback;
  };
  finite(p.Height, 1);
  finite(p.Value2, 0.1f);
  finite(p.Value3, 0);
  finite(p.Value4, 0);
  finite(p.ScaleX, 1);
  finite(p.ScaleY, 1);
  finite(p.LowerLimit, 0);
  p.Value2 = std::clamp(p.Value2, 0.0f, 100.0f);
  // Short of 1 on either side, the ridge stays strictly inside the span and both slopes keep a
  // length above zero. At 0.99 the shorter slope is still 0.01 of the half span.
  p.Value3 = std::clamp(p.Value3, -0.99f, 0.99f);
  p.Value4 = std::clamp(p.Value4, -0.99f, 0.99f);
  p.ScaleX = std::clamp(p.ScaleX, 0.0f, 2.0f);
  p.ScaleY = std::clamp(p.ScaleY, 0.0f, 2.0f);
  if (p.LowerLimit < 0) p.LowerLimit = 0;
  if (p.Value9 > kMirrorColumns) p.Value9 = kMirrorBoth;
}

// Call this after each change of Shape, Value2 or Height, since the preview and the kernel see
// those values only through the file. MirrorProfileRaise writes the same kShapeFile.
void WriteProfileWork(const TVaultSurfaceProps& p) {
  WriteStandardProfileTemp(p.Shape, p.Value2, p.Height);
  ProfileWork() = kShapeFile;
}

void DrawRidgeMarker(const TVaultSurfaceProps& p) {
  TBoxRec box{};
  GetFileBox(kSelectionFile, true, box);
  // The asymmetry counts in half box widths from the middle. With a box from 0 to 100 and Value3
  // of 0.5 the marker stands at 50 + 0.5 * 100 / 2 = 75, where a span of the full width has its
  // ridge.
  const float x = (box.Min.X + box.Max.X) / 2 + p.Value3 * (box.Max.X - box.Min.X) / 2;
  const float y = (box.Min.Y + box.Max.Y) / 2 + p.Value4 * (box.Max.Y - box.Min.Y) / 2;
  RestoreMarkerBackground(0);
  DrawPointMarker(TProfilePointRec{kOpMove, x, y}, kMarkerColour, 0, p.Height);
}

// The asymmetry spinner at the right screen edge; the ridge marker follows.
void AsymmetrySpinner(float& value, const std::string& caption) {
  TVaultSurfaceProps& p = Values();
  // The loop below writes each step straight into the shared values, because DrawRidgeMarker reads
  // them from there; cancelling needs this copy to go back.
  const float old = value;
  TSpinnerRec s;
  s.Value = value;
  s.Min = -0.99f;
  s.Max = 0.99f;
  s.Step = 0.1f;
  s.Decimals = 3;
  OpenSpinnerWindow(int16_t(ScreenRight / 8 - 26), kSpinnerRow, 0, s, true, caption);
  while (s.Result == 0) {
    SpinnerStep(s, true);
    const float v = std::clamp(s.Value, -0.99f, 0.99f);
    // Redraws only on a real change, so an idle spinner does not keep restoring and redrawing the
    // marker.
    if (v != value) {
      value = v;
      DrawRidgeMarker(p);
    }
  }
  CloseWindow(s.Window);
  value = s.Result == kExitCancel ? old : std::clamp(s.Value, -0.99f, 0.99f);
  DrawRidgeMarker(p);
}

// Kinds other than 4 and 5 count as the radius kind, here and in KindPicture; the two mappings
// must stay in step.
std::string KindText(uint8_t kind) {
  return GetText(kind == 4 ? kParabolaText : kind == 5 ? kCubicText : kRadiusText, -30);
}

const char* KindPicture(uint8_t kind) {
  return kind == 4 ? "RelLParab" : kind == 5 ? "RelLCUBIC" : "_RELLRADIUS";
}

// Builds the callbacks that drive this construction. They capture the static values by reference,
// so the result can be returned by value and still edits the same data in each step.
TConstructionKind CommandKind() {
  TVaultSurfaceProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -29);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  // The preview panel shows the standard profile written for the values.
  k.ProfileName = &ProfileWork();
  // Nothing to resolve: WriteProfileWork sets the name itself whenever it writes the file.
  k.ResolveProfile = [](std::string&) {};
  k.Read = [&p](int32_t n) {
    // A number of 0 or less means a new object. A failed read of an existing object also falls
    // back to the defaults, but keeps their width and skips the direction check.
    if (n <= 0 || !ReadVaultSurfaceProperties(n, p)) {
      p = TVaultSurfaceProps{};
      if (n <= 0) {
        p.Value2 = 0;
        // Contours running in mixed directions only bring up a warning; the command goes on.
        if (!ContoursSameDirection(kSelectionFile))
          ShowWarning(GetText(kAttentionText, -39) + "\r\n" + GetText(kMixedTurnText, -39));
      }
    }
    // Stored values pass the same limits as typed ones, and they must do so before the profile
    // file is written from them.
    HoldToLimits(p);
    WriteProfileWork(p);
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    DrawRidgeMarker(p);
    auto value = [](int16_t text, const std::string& suffix, float v) {
      return GetText(text, -25) + suffix + " " + ConstructionValueText(v);
    };
    menu.Items[kItemHeight] = value(kHeightText, "", p.Height);
    menu.Icons[kItemHeight] = "RelSpiegRad";
    menu.Items[kItemWidth] = value(kWidthText, "", p.Value2);
    menu.Icons[kItemWidth] = "RelSpiegFla";
    menu.Items[kItemKind] = KindText(p.Shape);
    menu.Icons[kItemKind] = KindPicture(p.Shape);
    menu.Items[kItemAsymmetryX] = value(kCentreText, " X", p.Value3);
    menu.Icons[kItemAsymmetryX] = "PPosEingabe";
    menu.Items[kItemAsymmetryY] = value(kCentreText, " Y", p.Value4);
    menu.Icons[kItemAsymmetryY] = "PPosEingabe";
    menu.Items[kItemTiltX] = value(kTiltText, " X", p.ScaleX);
    menu.Icons[kItemTiltX] = "RelSpiegSkal";
    menu.Items[kItemTiltY] = value(kTiltText, " Y", p.ScaleY);
    menu.Icons[kItemTiltY] = "RelSpiegSkal";
    // Both ways, rows (horizontal), columns (vertical).
    constexpr int16_t kDirections[3] = {10430, 10431, 10432};
    // The remainder keeps the index inside the three texts whatever the stored byte is.
    menu.Items[kItemDirection] =
        GetText(kDirectionText, -25) + " " + GetText(kDirections[p.Value9 % 3], -12);
    menu.Icons[kItemDirection] = "RelSpiegSchn";
    menu.Items[kItemBase] = value(kBaseText, "", p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    return int32_t(kItemBase);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    uint8_t exit = 0;
    bool profileChanged = false;
    switch (item) {
      case kItemHeight:
        ReliefPickers().InputHeightOrPick(GetText(kHeightText, -25), p.Height, kSpinnerRow, 0);
        profileChanged = true;
        break;
      case kItemWidth:
        AskRealSpinner(GetText(kWidthText, -25), kSpinnerRow, p.Value2, 0, 100, 0.1f, exit);
        profileChanged = true;
        break;
      case kItemKind:
        // Steps through 2, 4, 5 and back to 2; any other kind except 0 goes to 2, and kind 0 stays
        // as it is.
        if (p.Shape != 0) p.Shape = p.Shape == 2 ? 4 : p.Shape == 4 ? 5 : 2;
        profileChanged = true;
        break;
      case kItemAsymmetryX: AsymmetrySpinner(p.Value3, GetText(kCentreText, -25) + " X"); break;
      case kItemAsymmetryY: AsymmetrySpinner(p.Value4, GetText(kCentreText, -25) + " Y"); break;
      case kItemTiltX:
        AskRealSpinner(GetText(kTiltText, -25) + " X", kSpinnerRow, p.ScaleX, 0, 2, 0.1f, exit);
        break;
      case kItemTiltY:
        AskRealSpinner(GetText(kTiltText, -25) + " Y", kSpinnerRow, p.ScaleY, 0, 2, 0.1f, exit);
        break;
      case kItemDirection: p.Value9 = uint8_t((p.Value9 + 1) % 3); break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kSpinnerRow, 0);
        if (p.LowerLimit < 0) p.LowerLimit = 0;
        break;
      default: break;
    }
    HoldToLimits(p);
    // Only height, width and kind shape the profile file. Asymmetry, tilt, direction and base act
    // later, in MirrorProfileSurface, and need no new preview curve.
    if (profileChanged) {
      WriteProfileWork(p);
      if (run.PanelOpen) PreviewProfileCurve(ProfileWork(), run.Panel);
    }
  };
  k.Accept = [](TConstructionRun&) {
    RestoreMarkerBackground(0);
    FreePointMarkers();
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // Written again right before loading, so the table matches the current values even if the
    // shared file has been overwritten since the last menu step.
    WriteProfileWork(p);
    auto table = std::make_unique<TProfileTableRec>();
    LoadProfileTable(ProfileWork(), *table, 1.0f, 1.0f);
    int32_t row = 0;
    MirrorProfileSurface(raster, row, *table, p.Value9, p.Value3, p.Value4, p.ScaleX, p.ScaleY,
                         p.LowerLimit, run.Show ? 1 : 0);
  };
  k.Write = [&p] { WriteVaultSurfaceProperties(kSelectionFile, p); };
  return k;
}

// Keeps the greater value, so overlapping spans do not depend on their order and existing higher
// cells survive.
void CombineRowsFirst(int16_t& cell, int16_t v) {
  if (v > cell) cell = v;
}

}  // namespace

void MirrorProfileSurface(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                          uint8_t direction, float asymmetryX, float asymmetryY, float tiltX,
                          float tiltY, float base, uint8_t show) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2 || raster.Rows.empty() || !(profile.Step > 0)) return;
  const TReliefHeader& h = raster.Header;
  if (!(h.CellX > 0) || !(h.CellY > 0)) return;
  // The smaller of the two counts, so that no write runs past the allocated cells of a row.
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const int32_t rows = raster.RowCount();
  std::vector<TCrossingRec> list;
  // The crossings of one line paired from the greatest value down.
  auto spans = [&](int16_t crossings, auto&& span) {
    // Crossings at 10, 40, 60 and 90 give the span 60 to 90 first and then 10 to 40. With an odd
    // number the lowest crossing finds no partner and is dropped.
    for (int16_t k = 0; k + 1 < crossings; k += 2) {
      int32_t hi = 0, lo = 0;
      HighestCrossing(list, crossings, hi);
      if (hi >= crossings) break;
      // Clearing the flag takes this crossing out of the search, so the next call finds the one
      // below it.
      list[size_t(hi)].Flag = 0;
      HighestCrossing(list, crossings, lo);
      if (lo >= crossings) break;
      list[size_t(lo)].Flag = 0;
      span(double(list[size_t(lo)].Value), double(list[size_t(hi)].Value));
    }
  };
  if (direction != kMirrorColumns) {
    double top = 0, bottom = 0, start = 0, factor = 0;
    ScanLineRange(top, bottom, raster, box);
    // With both directions the bar is left to the column pass alone; the row pass then runs
    // without one.
    if (direction == kMirrorRows) ProgressPercentStart(start, factor, bottom, top);
    for (double y = top; y >= bottom; y -= h.CellY) {
      int16_t crossings = 0;
      ScanRowCrossings(records, count, list, crossings, h.CellY / kRetryShare, float(y));
      if (crossings >= 1) {
        RasterRowAt(raster, row, float(y));
        int16_t* cells = raster.Rows[size_t(row)].get();
        spans(crossings, [&](double a, double b) {
          // Starts as an empty range, so a span that writes no cell fails the hi >= lo test and
          // draws nothing.
          int32_t lo = columns, hi = -1;
          MirrorSpan(a, b, h.OriginX, h.CellX, columns, profile, asymmetryX, tiltX, base,
                     h.HeightStep, [&](int32_t i, int16_t v) {
                       CombineRowsFirst(cells[i], v);
                       lo = std::min(lo, i);
                       hi = std::max(hi, i);
                     });
          // Drawn here only when rows are the sole pass; otherwise the column pass still changes
          // these cells and draws them itself.
          if (show != 0 && direction == kMirrorRows && hi >= lo) {
            int16_t sx = 0, sy = 0;
            WorldToScreen(sx, sy, h.OriginX, float(y));
            DrawRasterSpanScreen(raster, lo, hi, sy);
          }
        });
      }
      if (direction == kMirrorRows) ProgressPercentStep(factor, start, y);
      if (CheckEscAbort()) {
        // The code also stops the column pass below. Rows finished before the abort keep their new
        // values.
        PendingErrorCode = 1;
        break;
      }
    }
    if (direction == kMirrorRows) ClearProgressBar();
  }
  if (direction == kMirrorRows || PendingErrorCode == 1) return;
  // Starting on a raster column keeps each step of CellX on one as well. The small margin on the
  // left keeps rounding from losing the last column.
  const double right = SnapToColumn(raster, box.Max.X), left = double(box.Min.X) - 0.0001;
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, left, right);
  for (double x = right; x >= left; x -= h.CellX) {
    const int32_t column = RoundCellIndex((x - h.OriginX) / h.CellX);
    // Stays 0 for a column outside the raster, so the pairing below does nothing and only the
    // progress moves on.
    int16_t crossings = 0;
    if (column >= 0 && column < columns)
      ScanColumnCrossings(records, count, list, crossings, h.CellX / kRetryShare, float(x));
    spans(crossings, [&](double a, double b) {
      MirrorSpan(a, b, h.OriginY, h.CellY, rows, profile, asymmetryY, tiltY, base, h.HeightStep,
                 [&](int32_t r, int16_t v) {
                   RasterRowAt(raster, row, float(h.OriginY + r * double(h.CellY)));
                   int16_t& cell = raster.Rows[size_t(row)][size_t(column)];
                   if (direction == kMirrorColumns) {
                     CombineRowsFirst(cell, v);
                   } else if (cell >= 0) {
                     // A cell at 400 after the row pass and a column value of 900 give
                     // sqrt(360000) = 600. The product is formed in double, which int16 could not
                     // hold, and a negative one is raised to 0 before the root. Cells below zero
                     // are left alone, so the column pass alone does not fill them.
                     cell = int16_t(std::nearbyint(std::sqrt(std::max(0.0, double(v) * cell))));
                   }
                   if (show != 0) {
                     int32_t sx = 0, sy = 0;
                     WorldToScreen32(sx, sy, float(x), float(h.OriginY + r * double(h.CellY)));
                     PutGreyPixel(sx, sy, kCellGrey);
                   }
                 });
    });
    ProgressPercentStep(factor, start, x);
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
  }
  ClearProgressBar();
}

// The Y arguments come before the X ones here, the reverse of MirrorProfileSurface. All are
// floats, so a swapped pair compiles without complaint.
void MirrorProfileRaise(uint8_t mode, uint8_t direction, uint8_t kind, uint8_t show, float tiltY,
                        float tiltX, float asymmetryY, float asymmetryX, float base, float width,
                        float height) {
  WriteStandardProfileTemp(kind, width, height);
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(kShapeFile, *table, 1.0f, 1.0f);
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  int32_t row = 0;
  // After a failed creation the fill is skipped, but ReliefRasterFinish still runs and gets back
  // the value kept by ReliefRasterCreate.
  if (PendingErrorCode == 0)
    MirrorProfileSurface(raster, row, *table, direction, asymmetryX, asymmetryY, tiltX, tiltY,
                         base, show);
  ReliefRasterFinish(raster, keep, mode);
}

void MirrorProfileTool(uint8_t newObject) {
  RunConstructionCommand(CommandKind(), newObject);
  // Accept clears the marker too; this covers the ways out of the command that do not pass through
  // it.
  RestoreMarkerBackground(0);
  FreePointMarkers();
}

void MirrorProfileRecompute(int32_t n) { RunRecomputeFrame(CommandKind(), n); }

}  // namespace zarn
