/*
 * Mills the current relief as a series of height slabs from the top down, each treated as a relief
 * of its own. A menu loop settles slab depth, crop and border, then the run parks the full relief
 * under another name. For each slab it writes that band of heights as the current relief, crops it
 * if asked, mills it and offers a menu before the next one. A pending error code above 0 ends the
 * series, and the parked relief is then put back. Menus, spinners, milling and views go through a
 * replaceable table of routines.
 */
#include "relief/milling/relief_layer_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "construct/view_3d.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/milling/relief_milling_commands.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "relief/texture/relief_border_floor.h"
#include "relief/texture/relief_crop.h"
#include "toolpaths/layer_collection.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42, kTextNoReliefPath = 1254;
constexpr int16_t kTextYes = 100, kTextNo = 101;
constexpr int16_t kSeriesInfo1 = 2587, kSeriesInfo2 = 2588, kSeriesTitle = 2589;
constexpr int16_t kDepthText = 2590, kCountText = 2591, kCropText = 2592, kBorderText = 2593,
                  kStartText = 2594;
constexpr int16_t kLayerInfo1 = 2580, kLayerInfo2 = 2581, kLayerTitle = 2582;
constexpr int16_t kExportText = 2583, kCopyText = 2584, kNextText = 2585, kEndQuestion = 2586;
constexpr int16_t k3DViewText = 1671, k3DTurnedText = 1672;
constexpr uint8_t kColourChosen = 1, kColourOther = 2, kColourGreyed = 3;
constexpr uint8_t kPathMark = 1;
constexpr uint8_t kPathFamily = 2;
// The relief view's work area and the layered 3D view.
constexpr uint8_t kReliefViewType = 7;
constexpr uint16_t kLayered3DView = 130;
// A layer thinner than this above the bottom ends the series.
constexpr float kLeastLayer = 0.02f;

std::string ParkingName() { return WorkFolder + kFullReliefParking; }

std::string Fixed3(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return text;
}

// The position is set after InitMenu so that initialising the record cannot overwrite it.
void PlaceMenu(TMenuRec& menu) {
  InitMenu(menu);
  menu.X = int16_t(ScreenRight - 220);
  menu.Y = int16_t(ScreenTop + 32);
}

// The finite test has to come before the clamp, since a NaN passes through std::clamp unchanged.
float ReadBorderOffset() {
  std::array<uint8_t, kLayerSeriesSectionBytes> s{};
  ReadSection(kLayerSeriesSection, s.data(), kLayerSeriesSectionBytes);
  float g = 0;
  std::memcpy(&g, s.data() + kLayerBorderOffsetAt, sizeof g);
  // The spinner's range; a damaged section gives no border.
  return std::isfinite(g) ? std::clamp(g, 0.0f, 100.0f) : 0.0f;
}

// Reads the whole section first and replaces only the four bytes of the offset, so the other
// values stored there survive.
void WriteBorderOffset(float g) {
  std::array<uint8_t, kLayerSeriesSectionBytes> s{};
  ReadSection(kLayerSeriesSection, s.data(), kLayerSeriesSectionBytes);
  std::memcpy(s.data() + kLayerBorderOffsetAt, &g, sizeof g);
  WriteSection(kLayerSeriesSection, s.data(), kLayerSeriesSectionBytes);
}

// The layer's band of heights from RELAR2.TMR into the current relief.
bool WriteLayerRelief(const TReliefHeader& h, double upper, double lower) {
  // A missing or negative height step falls back to 1, which avoids a division by zero.
  const double step = h.HeightStep > 0 ? double(h.HeightStep) : 1.0;
  // Millimetres become stored height units: with a step of 0.01 and no Z offset, a slab from 2
  // down to 1 covers heights 100 to 200. Both ends are held within the relief's own range, so a
  // last slab reaching below the bottom is cut off there.
  const int32_t low = std::max<int32_t>(int32_t(std::lround((lower - h.ZOffset) / step)), h.MinHeight);
  const int32_t high =
      std::min<int32_t>(int32_t(std::lround((upper - h.ZOffset) / step)), h.MaxHeight);
  // Each slab is cut afresh from the parked relief, so the cropping of the slab before it has no
  // effect on this one.
  RebaseReliefHeights(ParkingName(), CurrentReliefName(), low, 0, high);
  return ReliefState == 0 && FileExists(CurrentReliefName());
}

// The layer relief cut down to its cells with material and the border.
void CropLayerRelief(const TReliefHeader& h, float border) {
  TLayerCellBox box;
  // An unreadable file, an Escape during the scan or a slab without material leaves the layer
  // relief uncropped.
  if (!LayerCellExtent(CurrentReliefName(), box) || box.Empty()) return;
  // The border becomes whole cells by rounding: 1.0 mm over cells of 0.3 gives 3.
  const int32_t dc = h.CellX > 0 ? int32_t(std::lround(border / h.CellX)) : 0;
  const int32_t dr = h.CellY > 0 ? int32_t(std::lround(border / h.CellY)) : 0;
  TRasterCellBox cells;
  cells.LeftColumn = std::max(box.FirstColumn - dc, 0);
  // The right and bottom limits lie one past the last cell kept. With last column 90, a border of
  // 5 and 93 columns, the sum 95 is held at 92 and the limit becomes 93.
  cells.RightColumn = std::min(box.LastColumn + dc, int32_t(h.Columns) - 1) + 1;
  cells.TopRow = std::max(box.FirstRow - dr, 0);
  cells.BottomRow = std::min(box.LastRow + dr, int32_t(h.Rows) - 1) + 1;
  // Must come before the cut, which reads its source from the backup.
  SaveReliefBackup();
  // The uncropped layer stays in RELAR0.BAK; a failed cut puts it back.
  if (!RunReliefPass(ReliefBackupName(), CurrentReliefName(), cells, 0, 1)) {
    ReliefState = 0;
    RestoreReliefBackup();
  }
}

TLayerSeriesRoutines DefaultRoutines() {
  TLayerSeriesRoutines r;
  r.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  r.AskRealSpinner = [](const std::string& caption, int16_t row, float& value, float min,
                        float max, float step, uint8_t& exit) {
    AskRealSpinner(caption, row, value, min, max, step, exit);
  };
  r.AskYesNo = [](const std::string& text) { return AskYesNo(text); };
  r.MillLayer = [] { ReliefCorrectionMillingCommand(); };
  r.Show3DView = [](uint16_t flags) { return Show3DView(flags); };
  r.CopyPathsToLayer = [](uint8_t kind) { CopyPathsToLayer(kind); };
  r.ExportReliefPaths = [] { return ExportReliefPaths(); };
  r.FitView = [] { SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefViewType); };
  return r;
}

}  // namespace

// Hands out the one shared table, filled with the defaults on first use. Replacing a member
// through the reference changes that routine for later calls throughout the program.
TLayerSeriesRoutines& LayerSeriesRoutines() {
  static TLayerSeriesRoutines routines = DefaultRoutines();
  return routines;
}

// Assigns into the existing table, so references already held see the defaults again.
void ResetLayerSeriesRoutines() { LayerSeriesRoutines() = DefaultRoutines(); }

// Counts the slabs needed to cover the range, the last one possibly thinner: range 10 with depth 3
// gives 4, range 9 with depth 3 gives 3. A zero, negative or NaN argument gives 0.
int32_t LayerCountForDepth(float range, float depth) {
  if (!(depth > 0.0f) || !(range > 0.0f)) return 0;
  const double n = std::trunc(double(range) / depth);
  // Tested before the conversion, because a quotient too large for int32_t would make the cast
  // undefined.
  if (!(n < 1e6)) return 1000000;
  int32_t count = int32_t(n);
  if (double(count) * depth < range) ++count;
  return count;
}

float LayerDepthForCount(float range, int32_t count) {
  return count >= 1 ? range / float(count) : range;
}

// Finds the smallest box of columns and rows holding heights above the minimum. False means an
// unreadable header or an Escape; a relief without material still returns true, with the box left
// at its starting values.
bool LayerCellExtent(const std::string& reliefName, TLayerCellBox& box) {
  std::ifstream in(platform::FindFileCaseInsensitive(platform::ToHostPath(reliefName)),
                   std::ios::binary);
  TReliefHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  CheckReliefHeaderQuiet(h);
  const int32_t columns = h.Columns, rows = h.Rows;
  // The first indices start past the end and the last ones at 0, so the first marked cell sets
  // them through min and max.
  box = TLayerCellBox{columns, 0, rows, 0};
  std::vector<int16_t> row(size_t(std::max(columns, 1)));
  OpenProgressBar(rows);
  bool done = true;
  for (int32_t r = 0; r < rows; ++r) {
    // Rows a short file leaves unread hold nothing.
    if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(columns) * 2)) break;
    bool marked = false;
    for (int32_t c = 0; c < columns; ++c) {
      // A cell at the minimum height counts as empty; only heights above it are material.
      if (row[size_t(c)] <= h.MinHeight) continue;
      box.FirstColumn = std::min(box.FirstColumn, c);
      box.LastColumn = std::max(box.LastColumn, c);
      marked = true;
    }
    if (marked) {
      box.FirstRow = std::min(box.FirstRow, r);
      box.LastRow = std::max(box.LastRow, r);
    }
    AdvanceProgressBar(r);
    if (CheckEscAbort()) {
      done = false;
      break;
    }
  }
  ClearProgressBar();
  return done;
}

void ExportLayerPaths() {
  // Tells two cases apart: no paths in the layers, or paths present but the relief milling mark
  // not set.
  if (!AnyLayerHasContent(kPathFamily)) {
    ShowError(kTextNoData);
  } else if (ReliefSettingIs(kPathMark)) {
    LayerSeriesRoutines().ExportReliefPaths();
  } else {
    ShowError(kTextNoReliefPath);
  }
}

// Returns true to go on to the next slab and false to end the series. The other entries act and
// then show the menu again.
bool LayerSeriesMenu() {
  TLayerSeriesRoutines& r = LayerSeriesRoutines();
  TMenuInfoLines info;
  info[0] = GetText(kLayerInfo1, -39);
  info[1] = GetText(kLayerInfo2, -39);
  for (;;) {
    TMenuRec menu;
    PlaceMenu(menu);
    menu.Title = GetText(kLayerTitle, -39);
    menu.InfoLines = &info;
    const std::pair<int16_t, const char*> items[] = {{k3DViewText, "ProjNormZoom"},
                                                     {k3DTurnedText, "ProjNZoom"},
                                                     {kExportText, "ExportFr"},
                                                     {kCopyText, "KopAusLayer"},
                                                     {kNextText, "RelEinzelSch"}};
    // Menu entries count from 1, so array index 0 becomes entry 1 and matches case 1 below.
    for (size_t i = 0; i < 5; ++i) {
      menu.Items[i + 1] = GetText(items[i].first, -39);
      menu.Icons[i + 1] = items[i].second;
    }
    r.RunMenu(menu);
    switch (menu.Selected) {
      case 1: r.Show3DView(2); break;
      case 2: r.Show3DView(3); break;
      case 3: ExportLayerPaths(); break;
      case 4: r.CopyPathsToLayer(2); break;
      case 5: return true;
      default:
        // A choice outside the five entries only leads to the question; answering no brings the
        // menu back.
        if (r.AskYesNo(GetText(kEndQuestion, -39))) return false;
        break;
    }
  }
}

// With Z from 0 to 10 and a depth of 4 the slabs are 10 to 6, 6 to 2 and 2 to -2, the last cut off
// at the bottom by WriteLayerRelief. That makes the three slabs LayerCountForDepth gives.
void RunLayerSeries(const TBox3DRec& frame, bool crop, float depth, float border) {
  TLayerSeriesRoutines& r = LayerSeriesRoutines();
  PendingErrorCode = 0;
  TReliefHeader h{};
  // Read before parking, because afterwards the current name no longer holds the full relief whose
  // offsets and limits the slabs are computed from.
  ReadCurrentReliefHeader(h);
  const std::string parking = ParkingName();
  // Held there: a close request during the series gives the full relief
  // back over the slab.
  if (!ParkCurrentRelief(parking, RenameWorkFile) || !FileExists(parking)) return;
  // A depth that cannot lower the level would never end the series.
  if (!(depth > 0.0f) || !std::isfinite(depth)) depth = frame.Max.Z - frame.Min.Z;
  const double bottom = frame.Min.Z;
  double e = frame.Max.Z;
  do {
    const double f = e - depth;
    // When a slab cannot be written the series stops before milling, but still passes through the
    // return of the parked relief below.
    if (!WriteLayerRelief(h, e, f)) {
      ReliefState = 0;
      break;
    }
    if (crop) CropLayerRelief(h, border);
    r.FitView();
    for (;;) {
      // Cleared before each attempt, so an error from the previous try is not taken for a new one.
      PendingErrorCode = 0;
      r.MillLayer();
      if (PendingErrorCode <= 0) break;
      // No runs the milling again; yes keeps the error, which ends the series.
      if (r.AskYesNo(GetText(kEndQuestion, -39))) break;
    }
    if (PendingErrorCode <= 0) {
      if (ReliefSettingIs(kPathMark)) {
        r.Show3DView(kLayered3DView);
        // Ending from the menu uses the same pending code as a failed milling, so the loop has one
        // condition to test. It is cleared again after the loop.
        if (!LayerSeriesMenu()) PendingErrorCode = 1;
      } else {
        ShowError(kTextNoReliefPath);
      }
    }
    // The next slab starts exactly where this one ended. Three slabs of a third of the range leave
    // at most a rounding remainder, which is below kLeastLayer and so does not start a fourth.
    e = f;
  } while (e - bottom >= kLeastLayer && e > bottom && PendingErrorCode <= 0);
  // However the series ended, the full relief is the current relief again
  // (the layer relief it replaces is only scratch).
  PendingErrorCode = 0;
  ReturnParkedRelief(parking);
  r.FitView();
}

void ReliefLayerSeriesCommand() {
  TLayerSeriesRoutines& r = LayerSeriesRoutines();
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TElementRec box[2]{};
  CurrentReliefFrame(box, true);
  const float range = box[1].Z - box[0].Z;
  // Refuses a flat relief, and a NaN range too, before the range is used to derive a depth.
  if (!(range > 0.0f)) {
    ShowError(kTextNoData);
    return;
  }
  float depth = range / 3.0f;
  int32_t count = 3;
  // Remembers whether depth or count was entered last. That one is shown as chosen, and the other
  // is derived from it.
  bool depthLast = true, crop = true;
  float border = ReadBorderOffset();
  TMenuInfoLines info;
  info[0] = GetText(kSeriesInfo1, -39);
  info[1] = GetText(kSeriesInfo2, -39);
  for (;;) {
    TMenuRec menu;
    PlaceMenu(menu);
    menu.Title = GetText(kSeriesTitle, -39);
    menu.InfoLines = &info;
    menu.Items[1] = GetText(kDepthText, -30) + " " + Fixed3(depth);
    menu.Icons[1] = "SpanTiefen";
    menu.Colours[1] = depthLast ? kColourChosen : kColourOther;
    menu.Items[2] = GetText(kCountText, -30) + " " + std::to_string(count);
    menu.Icons[2] = "SCHICHTZAHL";
    menu.Colours[2] = depthLast ? kColourOther : kColourChosen;
    menu.Items[3] = GetText(kCropText, -30) + " " + GetText(crop ? kTextYes : kTextNo, -10);
    menu.Icons[3] = "Auszug";
    menu.Items[4] = GetText(kBorderText, -30) + " " + Fixed3(border);
    menu.Icons[4] = "GrenzenOffset";
    menu.Colours[4] = crop ? kColourChosen : kColourGreyed;
    menu.Items[5] = GetText(kStartText, -30);
    menu.Icons[5] = "RelEinzelSch";
    r.RunMenu(menu);
    uint8_t exit = 0;
    switch (menu.Selected) {
      case 1: {
        // Edits a copy, so cancelling keeps the old depth and count.
        float t = depth;
        r.AskRealSpinner(GetText(kDepthText, -30), 1, t, range / 100.0f, range - 0.01f,
                         range / 5.0f, exit);
        if (exit == 3) break;
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires. A range of 0.01 has limits 0.0001 and 0, and the upper is raised to 0.0001.
        depth = std::clamp(t, range / 100.0f, std::max(range - 0.01f, range / 100.0f));
        count = LayerCountForDepth(range, depth);
        depthLast = true;
        break;
      }
      case 2: {
        float n = float(count);
        r.AskRealSpinner(GetText(kCountText, -30), 2, n, 2, 99, 1, exit);
        if (exit == 3) break;
        // Limits the count again after the spinner, since a count derived from a small depth can
        // already exceed 99 when it opens.
        count = std::clamp<int32_t>(int32_t(std::lround(n)), 2, 99);
        depth = LayerDepthForCount(range, count);
        depthLast = false;
        break;
      }
      case 3: crop = !crop; break;
      case 4:
        if (crop) {
          r.AskRealSpinner(GetText(kBorderText, -30), 4, border, 0, 100, 0.1f, exit);
          border = std::isfinite(border) ? std::clamp(border, 0.0f, 100.0f) : 0.0f;
        }
        break;
      case 5: {
        // The border is stored only when the series starts; leaving the menu otherwise drops the
        // change.
        WriteBorderOffset(border);
        // Only the depth is handed on. The count serves for display and for deriving that depth.
        RunLayerSeries(TBox3DRec{box[0], box[1]}, crop, depth, border);
        return;
      }
      default: return;
    }
  }
}

}  // namespace zarn
