/*
 * Scatters small rounded bumps at random inside a picked closed outline and raises the relief by
 * them. The work is split by a file: ScatterEllipsePoints writes each bump as a group of three
 * records to kBumpFile, and StampEllipsePoints reads the groups back and lets StampBump press them
 * into a raster that is then merged. EllipsePointsCommand runs the two in that order after the
 * pick and the menu, joins the bumps to the outline and returns the outline to the free contours.
 * An abort by Esc is passed on as PendingErrorCode 1.
 */
#include "relief/texture/ellipse_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/free_contours_copy.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/texture_random.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kInactiveBit = 128;
constexpr uint8_t kBumpDotGrey = 7;
constexpr int16_t kOutlineColour = 13;
constexpr int16_t kFreeContourColour = 11;
constexpr uint8_t kReliefViewType = 7;
constexpr int16_t kExtentText = 9704;
constexpr int32_t kCombineOptions = 7;

struct TEllipseParams {
  float MinHeight = 0.1f, MaxHeight = 0.2f, Extent = 1.0f, Density = 3.0f, LowerLimit = 0;
  int16_t Shape = 2;
  uint8_t Mode = 4;
};

// The bump is the top of a dome of height ry, sunk by ry - h so that h remains at the centre. For
// ry = 2 and h = 0.5 the centre gives 2 - 1.5 = 0.5, and the height reaches 0 at 1.32 from the
// centre along the ry axis, well inside the ellipse. Cells keep the greater height, so overlapping
// bumps don't add up.
void StampBump(TReliefRaster& raster, float cx, float cy, float rx, float ry, float turn,
               float h, uint8_t draw) {
  // Held just below both semi-axes, so that ry - h stays positive: h = 0.2 with rx = 0.15 becomes
  // 0.1498.
  if (h > rx - 0.0001f) h = rx - 0.0002f;
  if (h > ry - 0.0001f) h = ry - 0.0002f;
  const TReliefHeader& hd = raster.Header;
  // A circle of the longer semi-axis encloses the ellipse at any turn, so its box is enough to
  // scan.
  const double R = std::max(rx, ry);
  const double top = hd.OriginY + double(hd.Rows - 1) * hd.CellY;
  double bottom = cy - R - 0.0001;
  if (bottom > top) return;
  if (bottom < hd.OriginY) bottom = hd.OriginY;
  const double x0 = SnapToColumn(raster, float(cx - R)), x1 = SnapToColumn(raster, float(cx + R));
  const double c = std::cos(-double(turn)), s = std::sin(-double(turn));
  const double ry2 = double(ry) * ry;
  for (double y = SnapToRow(raster, float(cy + R)); y >= bottom; y -= hd.CellY) {
    const int32_t r = RoundCellIndex((y - hd.OriginY) / hd.CellY);
    if (r >= 0 && r < hd.Rows) {
      int16_t* row = raster.Rows[size_t(r)].get();
      // The half cell of tolerance keeps rounding that builds up in x from dropping the last
      // column.
      for (double x = x0; x <= x1 + hd.CellX / 2; x += hd.CellX) {
        const double dx = x - cx, dy = y - cy;
        const double u = dx * c - dy * s, v = dx * s + dy * c;
        // Scaling u by ry / rx turns the ellipse into a circle of radius ry: with rx = 4 and ry =
        // 2, u = 4 on the rim becomes 2.
        const double w = (u * ry / rx) * (u * ry / rx) + v * v;
        if (!(w < ry2)) continue;
        const double z = std::sqrt(ry2 - w) - (ry - h);
        if (!(z > 0)) continue;
        const int32_t col = std::max(0, RoundCellIndex((x - hd.OriginX) / hd.CellX));
        if (col >= hd.Columns) break;
        const double k = std::nearbyint(z / hd.HeightStep);
        if (k > row[col]) {
          row[col] = int16_t(std::min(k, 32767.0));
          if (draw != 0) {
            int32_t sx = 0, sy = 0;
            WorldToScreen32(sx, sy, float(x), float(y));
            PutGreyPixel(sx, sy, kBumpDotGrey);
          }
        }
      }
    }
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

std::string Compact(float v) {
  std::string t = MenuValueText(v);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// The menu; true when accepted.
bool RunEllipseMenu(TEllipseParams& p, uint8_t isNew) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  // Round, ellipse, rotated ellipse.
  static const int16_t kShapeWords[3] = {2459, 8302, 9705};
  for (;;) {
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(9701, -20);
    menu.Items[1] = GetText(9702, -5) + " " + GetText(1016, -39) + " " + Compact(p.MinHeight);
    menu.Icons[1] = "StreuHoehe";
    menu.Items[2] = GetText(9703, -5) + " " + GetText(1016, -39) + " " + Compact(p.MaxHeight);
    menu.Icons[2] = "StreuHoehe";
    menu.Items[3] = GetText(kExtentText, -20) + " " + Compact(p.Extent);
    menu.Items[4] = GetText(2140, -39) + " " + Compact(p.Density);
    menu.Icons[4] = "StreuDichte";
    menu.Items[5] = GetText(kBaseText, -39) + " " + Compact(p.LowerLimit);
    menu.Icons[5] = "GrenzeUnten";
    menu.Items[6] = GetText(kShapeWords[std::clamp<int>(p.Shape, 0, 2)], -20);
    // The accept entry closes the list: a choice at or beyond it accepts, 0 or less cancels. What
    // lies between is offered to the combine modes first and then to the switch.
    const int32_t accept =
        ReliefCombineModeMenu(menu, kCombineOptions, p.Mode, "RelSand", true, isNew != 0 ? 1 : 0);
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) return false;
    if (choice >= accept) return true;
    if (ApplyCombineModeChoice(kCombineOptions, true, choice, p.Mode)) continue;
    uint8_t exit = 0;
    switch (choice) {
      case 1: ReliefPickers().InputHeightOrPick(GetText(1016, -6), p.MinHeight, 1, 0); break;
      case 2: ReliefPickers().InputHeightOrPick(GetText(1016, -6), p.MaxHeight, 2, 0); break;
      case 3: AskRealSpinner(GetText(kExtentText, -13), 3, p.Extent, 0.01f, 100, 1, exit); break;
      case 4: AskRealSpinner(GetText(2140, -39), 4, p.Density, 1, 100, 1, exit); break;
      case 5: AskBaseHeight(p.LowerLimit, 5); break;
      case 6: p.Shape = int16_t((p.Shape + 1) % 3); break;
      default: break;
    }
  }
}

}  // namespace

// Works down the outline in rows e * k / 10 apart with points e * k / 20 apart, so a greater
// density value spreads the bumps wider: extent 1 and density 3 give 0.3 and 0.15. With fewer than
// 2 records an empty list is still saved.
void ScatterEllipsePoints(float extent, float density, float minHeight, float maxHeight,
                          int16_t shape) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  SeedTextureRandom(0);
  std::vector<TElementRec> bumps;
  const double e = extent, k = density;
  // The menu holds extent and density above 0; a step of nothing would
  // never end.
  const double rowStep = std::max(e * k / 10, 1e-3), pointStep = std::max(e * k / 20, 1e-3);
  if (count >= 2) {
    const double first = box.Max.Y - e / 2, last = box.Min.Y + e / 2;
    double start = 0, factor = 0;
    ProgressPercentStart(start, factor, last, first);
    std::vector<TCrossingRec> list;
    for (double y = first; y >= last; y -= rowStep) {
      int16_t n = 0;
      ScanRowCrossings(records, count, list, n, float(e / 20), float(y));
      for (;;) {
        // Crossings are used up in pairs from the right, the greatest as the right end of a span
        // and the next as its left end. Clearing Flag takes a crossing out of the search; one
        // without a partner ends the row.
        int32_t i = 0, j = 0;
        HighestCrossing(list, n, i);
        if (i >= n) break;
        list[size_t(i)].Flag = 0;
        HighestCrossing(list, n, j);
        if (j >= n) break;
        list[size_t(j)].Flag = 0;
        const double right = list[size_t(i)].Value, left = list[size_t(j)].Value;
        // The margin of e / 2 matches the greatest shift dx, so a centre stays between the two
        // crossings, though its bump may reach past them.
        for (double x = left + e / 2; x < right - e / 2; x += pointStep) {
          const double dx = (TextureRandom() - 0.5) * e;
          const double dy = (TextureRandom() - 0.5) * e;
          const double h = minHeight + TextureRandom() * (double(maxHeight) - minHeight);
          const double rx = TextureRandom() * 0.5 * e;
          double o = 0, t = 0;
          if (shape == 1 || shape == 2) o = TextureRandom() * 0.25 * e;
          if (shape == 2) t = TextureRandom() * 2 * std::numbers::pi;
          // This can come out at 0 or below: e = 1 may draw rx = 0.1 and o = 0.2. Such a group is
          // still written, and StampEllipsePoints passes over it by its test on the axes.
          const double ry = rx - o;
          if (h > 0 && rx > 0.01) {
            bumps.push_back(TElementRec{kOpMove, float(x + dx), float(y + dy), 0});
            bumps.push_back(TElementRec{kOpDraw, float(x + dx), float(y + dy), float(h)});
            bumps.push_back(TElementRec{kOpBumpAxes, float(rx), float(ry), float(t)});
          }
        }
      }
      ProgressPercentStep(factor, start, y);
      if (CheckEscAbort()) {
        PendingErrorCode = 1;
        break;
      }
    }
    ClearProgressBar();
  }
  SaveRecordList(kBumpFile, bumps);
}

void StampEllipsePoints(uint8_t mode, uint8_t draw) {
  PendingErrorCode = 0;
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  const std::vector<TElementRec> records = LoadRecordList(kBumpFile);
  for (size_t i = 0; i < records.size() && PendingErrorCode == 0; ++i) {
    if (records[i].Op != kOpMove) continue;
    // The centre, then the height, then the semi-axes and the turn.
    size_t j = i + 1;
    while (j < records.size() && records[j].Op != kOpDraw && records[j].Op != kOpBumpAxes) ++j;
    // The axes are expected right behind the record found, so a group cut off at the end of the
    // list ends the loop.
    if (j + 1 >= records.size()) break;
    const TElementRec& c = records[i];
    const TElementRec& axes = records[j + 1];
    if (!raster.Rows.empty() && axes.X > 0 && axes.Y > 0)
      StampBump(raster, c.X, c.Y, axes.X, axes.Y, axes.Z, records[j].Z, draw);
    // Goes on behind the axes record; the loop's own step then reaches the next group.
    i = j + 1;
  }
  // An inactive mode has the top bit set, as 128 + 4 = 132; the raster is then dropped without a
  // merge.
  if ((mode & kInactiveBit) != 0) {
    FreeRaster(raster);
    return;
  }
  ReliefRasterFinish(raster, keep, mode);
}

// Once the pick holds at least one record, a new texture reaches the hand-back at the end whether
// the shape is wrong, the menu is cancelled or the bumps are made; accepted decides the colour
// given to the outline.
void EllipsePointsCommand(uint8_t isNew) {
  // The picked outline goes back to the free contours by an append; should
  // that fail, it comes back from a whole copy of them.
  TFreeContoursCopy freeCopy;
  if (isNew != 0) {
    // The pick goes into the selection: a selection of the user's there is
    // kept (text 8 shown) and never taken for the picked outline.
    if (!ReliefPresent() || !DiscardSelection() || !freeCopy.Keep()) return;
    ConstructionFrameRoutines().PickContours();
    if (GetFileSizeQuiet(kSelectionFile) < int32_t(kElementRecSize)) {
      freeCopy.PutBack();
      return;
    }
    CreateEmptyFile(kBumpFile);
  } else {
    // Undoes the append made when the texture was created, so that the outline stands alone for
    // the shape test.
    SplitAtMarker(kSelectionFile, kBumpFile);
  }
  int32_t object = 0;
  bool accepted = false;
  if (FindContourObject(kSelectionFile, 0, object) != kShapeClosed) {
    ShowErrorText(GetText(kWrongShapeText, -39));
  } else {
    if (isNew != 0) ClearSelectionHeaderZ();
    TEllipseParams p;
    accepted = RunEllipseMenu(p, isNew);
    if (accepted && isNew != 0) {
      ScatterEllipsePoints(p.Extent, p.Density, p.MinHeight, p.MaxHeight, p.Shape);
      StampEllipsePoints(p.Mode, 0);
      RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
      ConvertPenUpMarks(kSelectionFile, 1);
      // The append has to come last: ScatterEllipsePoints reads the selection as a bare outline,
      // and the bumps behind it would be taken for contours.
      AppendMarkedFile(kSelectionFile, kBumpFile);
    }
  }
  if (isNew != 0) {
    if (!freeCopy.GiveBack(kSelectionFile, kIntermediateFile, kCopyDraw,
                           accepted ? kOutlineColour : kFreeContourColour))
      DrawElementFile(kIntermediateFile, 0, kFreeContourColour, 0);
    CheckReliefRange();
  } else {
    DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
  }
  DropSelection();
}

}  // namespace zarn
