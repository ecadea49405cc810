/*
 * Builds a relief by drawing lines parallel to the contours at growing distances, each as cells of
 * one height read from a profile, and then closing the gaps. Command and recompute share one set
 * of settings and one table of callbacks, which the construction frame uses to read, edit, accept,
 * compute and write. The outline in the selection file has to be oriented before the rings are
 * made from it. An engine error travels in PendingErrorCode, which must stay set until the merge
 * step is over.
 */
#include "relief/construct/contour_offset_relief.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "foundation/error_report.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/tool_radius_correction.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -975;
constexpr int16_t kTitleText = 2264;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kRoundText = 1727;
constexpr int16_t kSharpText = 1728;
constexpr int16_t kOutsideText = 1725;
constexpr int16_t kInsideText = 1726;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kBaseRow = 6;
constexpr int32_t kNameLength = 255;
constexpr const char* kRingBase = "VekAR9";
constexpr const char* kRingFile = "VekAR10.TMP";
constexpr int32_t kOutlineBytesMin = 40;
constexpr uint32_t kRingBlock = 5000;
constexpr int16_t kRingPen = 12;
constexpr uint8_t kRingGrey = 7;
constexpr int32_t kGapFill = 3;

enum : int32_t { kItemProfile = 1, kItemCorners, kItemTwoD, kItemBase };

TContourReliefProps& Values() {
  static TContourReliefProps p;
  return p;
}

// Set when an engine error was reported, so the command or recompute
// clears the code once the frame has skipped the merge.
bool EngineErrorShown = false;

struct TRing {
  TReliefRaster& Raster;
  int16_t Value;
  bool Show;

  // Keeps the greater of the old and new count, so where rings share cells the order of drawing
  // does not matter. Points outside the raster are dropped, which lets rings run past its edge.
  void Set(double x, double y) const {
    const TReliefHeader& h = Raster.Header;
    const int32_t column = RoundCellIndex((x - h.OriginX) / h.CellX);
    const int32_t row = RoundCellIndex((y - h.OriginY) / h.CellY);
    const int32_t columns = std::min<int32_t>(h.Columns, Raster.CellColumns);
    if (column < 0 || column >= columns || row < 0 || row >= int32_t(Raster.Rows.size())) return;
    int16_t& cell = Raster.Rows[size_t(row)][size_t(column)];
    if (Value > cell) cell = Value;
    if (Show) {
      int16_t sx = 0, sy = 0;
      WorldToScreen(sx, sy, float(x), float(y));
      PutGreyPixel(sx, sy, kRingGrey);
    }
  }

  // The segment A to B on a grid of the cell size anchored at 0.
  void Segment(const TElementRec& a, const TElementRec& b) const {
    // Both ends are snapped to whole cells, and the longer axis sets the number of steps. With 0.5
    // cells, a line from (0, 0) to (2, 1) gives n = 4 and so five steps of 0.4 by 0.2, the last
    // one landing on the end.
    const TReliefHeader& h = Raster.Header;
    const double cx = h.CellX, cy = h.CellY;
    const double ax = std::nearbyint(a.X / cx) * cx, ay = std::nearbyint(a.Y / cy) * cy;
    const double bx = std::nearbyint(b.X / cx) * cx, by = std::nearbyint(b.Y / cy) * cy;
    // Only a segment after a move sets its start; after a draw that point is the end of the
    // segment before.
    if (a.Op == kOpMove) Set(ax, ay);
    const double gx = bx - ax, gy = by - ay;
    double n;
    if (std::fabs(gx) > std::fabs(gy) && gx != 0)
      n = std::trunc(std::fabs(gx) / cx);
    else if (std::fabs(gx) <= std::fabs(gy) && gy != 0)
      n = std::trunc(std::fabs(gy) / cy);
    else
      return;
    // The extra step also covers a quotient that rounding leaves just below a whole number: 3.9999
    // truncates to 3, and four steps still advance about one cell each.
    for (double i = 1; i <= n + 1; ++i) Set(ax + i * gx / (n + 1), ay + i * gy / (n + 1));
  }

  void Draw(const std::string& file) const {
    TFileVar f;
    Assign(f, file);
    // The file mode is global, so it is read-only just for this open and goes back to 2 before the
    // result is checked.
    FileMode = 0;
    Reset(f, uint32_t(kElementRecSize), 0);
    FileMode = 2;
    if (!f.IsOpen()) return;
    std::vector<TElementRec> block(kRingBlock);
    TElementRec prev{};
    bool havePrev = false;
    for (;;) {
      uint32_t got = 0;
      BlockRdL(f, block.data(), kRingBlock, got);
      for (uint32_t i = 0; i < got; ++i) {
        const TElementRec& r = block[i];
        // prev lives outside the block loop, so a segment whose ends fall into two blocks is still
        // drawn. A record other than a move or a draw breaks the line.
        if (r.Op == kOpDraw && havePrev && (prev.Op == kOpMove || prev.Op == kOpDraw))
          Segment(prev, r);
        prev = r;
        havePrev = true;
      }
      if (got < kRingBlock) break;
    }
    Close(f);
  }
};

TConstructionKind CommandKind() {
  TContourReliefProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 1;
  k.Op12Mode = 0;
  // The outline is oriented before the rings; the frame joins it after.
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  // Falls back to the defaults when there is no object number or its properties cannot be read, so
  // settings of an earlier run do not carry over.
  k.Read = [&p](int32_t n) {
    if (n <= 0 || !ReadContourReliefProperties(n, p)) p = TContourReliefProps{};
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemCorners] = GetText(p.Corners != 0 ? kSharpText : kRoundText, -30);
    menu.Icons[kItemCorners] = p.Corners != 0 ? "FrKorrScharf" : "FrKorrRund";
    menu.Items[kItemTwoD] = GetText(p.Value3 != 0 ? kOutsideText : kInsideText, -30);
    menu.Icons[kItemTwoD] = p.Value3 != 0 ? "FrKorr2D" : "FrKorrInnen";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    return int32_t(kItemBase);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile:
        ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel);
        break;
      case kItemCorners: p.Corners = p.Corners != 0 ? 0 : 1; break;
      case kItemTwoD: p.Value3 = p.Value3 != 0 ? 0 : 1; break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kBaseRow, 0);
        break;
      default: break;
    }
  };
  k.Accept = [&p](TConstructionRun& run) {
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    // Only a new object has its outline reduced and oriented here; a re-edit takes the selection
    // as it stands.
    return run.NewObject == 0 || PrepareOffsetOutline(p.Value3);
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    RaiseContourOffsetRings(raster, p.Profile, p.Corners, run.Show ? 1 : 0, p.LowerLimit);
  };
  k.Write = [&p] { WriteContourReliefProperties(kSelectionFile, p); };
  return k;
}

TConstructionKind RecomputeKind() {
  TConstructionKind k = CommandKind();
  TContourReliefProps& p = Values();
  // Gives the profile's name when its file holds no more than one byte, and a single blank when no
  // profile is named, so that both cases return some text.
  k.MissingInput = [&p]() -> std::string {
    if (!p.Profile.empty() && GetFileSizeQuiet(p.Profile) > 1) return "";
    return p.Profile.empty() ? std::string(" ") : p.Profile;
  };
  return k;
}

// A reported engine error is cleared once the frame has passed the merge.
void ClearReportedEngineError() {
  // Clears the code only if the ring computation reported it; an error from elsewhere is left
  // pending.
  if (EngineErrorShown) PendingErrorCode = 0;
  EngineErrorShown = false;
}

}  // namespace

// The test looks one step ahead, after the push. Cells of 0.4 by 0.5 and a length of 0.5 give s =
// 0.2 and the distances 0.05, 0.25 and 0.45; 0.65 would pass the length.
std::vector<float> OffsetRingDistances(float cellX, float cellY, float length) {
  std::vector<float> d;
  const float s = std::min(cellX, cellY) / 2.0f;
  // Written as a negation so that a NaN step is turned away too. A step near zero would make the
  // list huge, and at zero the loop would not end.
  if (!(s >= 0.0001f)) return d;
  for (float x = s / 4.0f;; x += s) {
    d.push_back(x);
    if (x + s > length) break;
  }
  return d;
}

bool PrepareOffsetOutline(uint8_t twoD) {
  ReduceContourPoints(kSelectionFile, kReducedContoursFile, 12, 0.01f, 1.0f, -1.0f, 0.0001f);
  // Oriented beside the selection, which it replaces only when whole.
  const std::string oriented = std::string(kSelectionFile) + ".new";
  CreateEmptyFileQuiet(oriented);
  if (!AppendOrientedContours(kReducedContoursFile, oriented, false, true, 0)) {
    DeleteFileIfExists(oriented);
    // The failure is shown here and passed on as the false result, so the code is not left pending
    // for later steps.
    PendingErrorCode = 0;
    ShowError(8);
    return false;
  }
  RenameWorkFile(oriented, kSelectionFile);
  // Has to follow the rename, because it works on the selection file itself.
  if (twoD == 0) ReverseContours(kSelectionFile, -1);
  return true;
}

void RaiseContourOffsetRings(TReliefRaster& raster, const std::string& profileName,
                             uint8_t sharp, uint8_t show, float base) {
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(profileName, *table, 1.0f, 1.0f);
  const TReliefHeader& h = raster.Header;
  // Zeroed so that the loop below stops only for an error raised from here on.
  PendingErrorCode = 0;
  const std::vector<float> rings = OffsetRingDistances(h.CellX, h.CellY, table->Length);
  if (GetFileSizeQuiet(kSelectionFile) >= kOutlineBytesMin && !rings.empty()) {
    const float corner = float((sharp != 0 ? 170.0 : 10.0) * std::numbers::pi / 180.0);
    TBoxRec box{};
    GetFileBox(kSelectionFile, true, box);
    const float tolerance = OffsetTolerance(box, table->Length);
    // Done once, before the loop, as nothing passed here depends on the ring distance.
    PrepareContourOffset(kSelectionFile, 1, tolerance, corner, float(std::numbers::pi));
    for (float d : rings) {
      if (PendingErrorCode != 0) break;
      OffsetContours(kRingBase, kRingFile, 1, tolerance, d, 0.0f, 1, show != 0 ? kRingPen : -1, 1);
      const TRing ring{raster, HeightToCount(double(ProfileNearestHeight(*table, d)) + base,
                                             h.HeightStep),
                       show != 0};
      ring.Draw(kRingFile);
    }
  }
  if (PendingErrorCode > 0) {
    // Only positive codes are reported. The flag is taken after the report and lets the outer
    // routine clear the code once the merge has been passed.
    ShowEngineError();
    EngineErrorShown = PendingErrorCode > 0;
  }
  // Runs after an error or without rings too; it closes cells that the rings, snapped to the grid,
  // leave open.
  FillRowGaps(raster, kGapFill);
}

void ComputeContourOffsetRelief(const std::string& profileName, uint8_t sharp, uint8_t,
                                uint8_t show, float base, uint8_t mode) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) RaiseContourOffsetRings(raster, profileName, sharp, show, base);
  // Runs even when creating the raster or drawing the rings failed. The code may be cleared only
  // afterwards, since it is what keeps a failed raster out of the relief.
  ReliefRasterFinish(raster, keep, mode);
  ClearReportedEngineError();
}

void ReliefContourOffsetCommand(uint8_t newObject) {
  EngineErrorShown = false;
  RunConstructionCommand(CommandKind(), newObject);
  ClearReportedEngineError();
}

void RecomputeContourOffset(int32_t n) {
  EngineErrorShown = false;
  RunRecomputeFrame(RecomputeKind(), n);
  ClearReportedEngineError();
}

}  // namespace zarn
