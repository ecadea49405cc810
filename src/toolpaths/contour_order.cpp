#include "toolpaths/contour_order.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/contour_picking.h"
#include "drawing/filled_display.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/nearest_ordering.h"
#include "geometry/record_lists.h"
#include "ui/buttons.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"
#include "toolpaths/contour_rays.h"

namespace zarn {

namespace {

constexpr float kSmallestCell = 2.0f;
constexpr double kTreeRayNudge = 0.00002;
constexpr double kProbeShift = 0.0005;
constexpr int32_t kMostReversedContours = 65536;
constexpr int32_t kLongParentSearch = 32001;
constexpr int32_t kHeaderRecords = 12;

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }
double Dist2(double ax, double ay, double bx, double by) {
  return (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
}

// Picks, among the entries not yet taken that pass `allowed`, the one with
// the smallest key; ties to the lowest number. -1 when none is left.
template <typename Allowed, typename Key>
int32_t PickLowest(const std::vector<TContourEntryRec>& e, const std::vector<uint8_t>& taken,
                   Allowed allowed, Key key) {
  int32_t chosen = -1;
  double best = 0;
  for (size_t k = 0; k < e.size(); ++k) {
    if (taken[k] != 0 || !allowed(e[k])) continue;
    const double v = key(e[k]);
    if (chosen < 0 || v < best) chosen = int32_t(k), best = v;
  }
  return chosen;
}

// The records of the contours in the order given.
std::vector<TElementRec> ContoursInOrder(const std::vector<TElementRec>& records,
                                         const std::vector<TContourEntryRec>& entries,
                                         const std::vector<int32_t>& order) {
  std::vector<TElementRec> out;
  out.reserve(records.size());
  for (int32_t k : order) AppendContour(records, entries[size_t(k)], false, out);
  return out;
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// The first record of each contour (a move-to starts one); records before
// the first move-to belong to none.
std::vector<int32_t> ContourStarts(const std::vector<TElementRec>& records) {
  std::vector<int32_t> starts;
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k].Op == kOpMove) starts.push_back(int32_t(k));
  return starts;
}

}  // namespace

std::vector<int32_t> CandidateOrder(int candidate, const std::vector<TContourEntryRec>& e,
                                    const TBoxRec& extents) {
  std::vector<uint8_t> taken(e.size(), 0);
  std::vector<int32_t> order;
  order.reserve(e.size());
  const auto take = [&](int32_t k) {
    taken[size_t(k)] = 1;
    order.push_back(k);
  };
  const double cornerX = extents.Min.X, cornerY = extents.Max.Y;
  const auto any = [](const TContourEntryRec&) { return true; };
  switch (candidate) {
    case 1: {
      const float minX = extents.Min.X, minY = extents.Min.Y, maxX = extents.Max.X, maxY = extents.Max.Y;
      const float w = std::max((maxX - minX) / 20, kSmallestCell);
      const float h = std::max((maxY - minY) / 20, kSmallestCell);
      for (float y0 = maxY; y0 >= minY; y0 -= h) {
        for (float x0 = minX; x0 <= maxX; x0 += w) {
          const auto inCell = [&](const TContourEntryRec& c) {
            return c.StartX <= x0 + w && c.StartY >= y0 - h;
          };
          const auto toCorner = [&](const TContourEntryRec& c) { return Dist2(c.StartX, c.StartY, x0, y0); };
          for (int32_t k; (k = PickLowest(e, taken, inCell, toCorner)) >= 0;) take(k);
        }
      }
      // The cells cover the extents; anything a rounding left out follows in file order.
      for (size_t k = 0; k < e.size(); ++k)
        if (taken[k] == 0) take(int32_t(k));
      break;
    }
    case 2:
    case 3:
    case 4:
      for (size_t n = 0; n < e.size(); ++n) {
        take(PickLowest(e, taken, any, [&](const TContourEntryRec& c) {
          if (candidate == 2) return double(c.StartY);
          if (candidate == 3) return double(c.StartX);
          return Dist2(c.StartX, c.StartY, cornerX, cornerY);
        }));
      }
      break;
    default: {
      double refX = cornerX, refY = cornerY;
      for (size_t n = 0; n < e.size(); ++n) {
        const int32_t k = PickLowest(e, taken, any, [&](const TContourEntryRec& c) {
          return Dist2(c.StartX, c.StartY, refX, refY);
        });
        take(k);
        refX = e[size_t(k)].EndX, refY = e[size_t(k)].EndY;
      }
      break;
    }
  }
  return order;
}

float OrderTravel(const std::vector<TContourEntryRec>& e, const std::vector<int32_t>& order) {
  float travel = 0;
  for (size_t n = 1; n < order.size(); ++n) {
    const TContourEntryRec& a = e[size_t(order[n - 1])];
    const TContourEntryRec& b = e[size_t(order[n])];
    travel += float(Dist(a.EndX, a.EndY, b.StartX, b.StartY));
  }
  return travel;
}

void ContourAutoOrder(const std::string& fileName) {
  PendingErrorCode = 0;
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  PendingErrorCode = LoadContourEntries(fileName, entries, extents);
  if (PendingErrorCode != 0) return;
  std::vector<int32_t> best;
  float bestTravel = 0;
  for (int candidate = 1; candidate <= 5; ++candidate) {
    OpenProgressBar(int32_t(entries.size()));
    std::vector<int32_t> order = CandidateOrder(candidate, entries, extents);
    AdvanceProgressBar(int32_t(entries.size()));
    if (CheckEscAbort()) return;  // the file keeps its order
    const float travel = OrderTravel(entries, order);
    if (candidate == 1 || travel < bestTravel) best = std::move(order), bestTravel = travel;
  }
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  float own = 0;
  for (size_t k = 1; k < records.size(); ++k)
    if (records[k].Op == kOpMove)
      own += float(Dist(records[k - 1].X, records[k - 1].Y, records[k].X, records[k].Y));
  if (own < bestTravel) return;
  ReplaceRecordList(fileName, ContoursInOrder(records, entries, best));
}

std::vector<int32_t> ContourParents(const std::vector<TElementRec>& records,
                                    const std::vector<TContourEntryRec>& entries) {
  const size_t n = entries.size();
  std::vector<int32_t> parents(n, -1);
  std::vector<double> xs;
  for (size_t i = 0; i < n; ++i) {
    const TContourEntryRec& c = entries[i];
    const double y = c.MidY;
    ContourCrossings(records, c.FirstRecord, c.LastRecord, y, kTreeRayNudge, xs);
    if (xs.empty()) continue;
    const double probeX = *std::min_element(xs.begin(), xs.end()) - kProbeShift;
    double bestGap = 10000;
    for (size_t j = 0; j < n; ++j) {
      const TContourEntryRec& o = entries[j];
      // A contour the line misses, or that starts right of the probe, has
      // no crossing left of it.
      if (j == i || y < o.Ymin || y > o.Ymax || o.Xmin >= probeX) continue;
      ContourCrossings(records, o.FirstRecord, o.LastRecord, y, kTreeRayNudge, xs);
      int count = 0;
      double rightmost = -1e300;
      for (double x : xs)
        if (x < probeX) ++count, rightmost = std::max(rightmost, x);
      if (count % 2 == 0) continue;
      const double gap = probeX - rightmost;
      if (gap < bestGap) bestGap = gap, parents[i] = int32_t(j);
    }
    if (CheckEscAbort()) break;
  }
  return parents;
}

void ContourTreeSort(const std::string& fileName, uint8_t mode) {
  const std::string closed = WorkFolder + "VekAR2.TMP", open = WorkFolder + "VekAR3.TMP";
  for (const char* name : {"VekAR2.TMP", "VekAR3.TMP", "VekAR4.TMP", "VekAR5.TMP"})
    CreateEmptyFile(WorkFolder + name);
  bool abort = false;
  SplitClosedOpen(abort, fileName, closed, 13, open, 14);
  const auto finish = [&] {
    CreateEmptyFile(closed);
    CreateEmptyFile(open);
    ClearStatusLine();
  };
  if (abort || (PendingErrorCode >= 1001 && PendingErrorCode <= 1011)) {
    PendingErrorCode = 1;
    finish();
    return;
  }
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  PendingErrorCode = LoadContourEntries(closed, entries, extents);
  if (PendingErrorCode != 0) {
    if (PendingErrorCode == 1101) ShowWarning("Zu viele Konturen!");
    else if (PendingErrorCode == 1103) ShowWarning(GetText(62, -39));
    PendingErrorCode = 0;
    finish();
    return;
  }
  const std::vector<TElementRec> records = LoadRecordList(closed);
  if (entries.size() > size_t(kLongParentSearch))
    WriteStatusLine(0, std::to_string(entries.size()) + " Konturen, das dauert...", 261, 274);
  const std::vector<int32_t> parents = ContourParents(records, entries);
  if (PendingErrorCode == 1) {
    finish();
    return;
  }
  const size_t n = entries.size();
  std::vector<std::vector<int32_t>> children(n);
  std::vector<int32_t> roots;
  for (size_t k = 0; k < n; ++k) {
    if (parents[k] < 0) roots.push_back(int32_t(k));
    else children[size_t(parents[k])].push_back(int32_t(k));
  }
  std::vector<TElementRec> out;
  if (mode == 0) {
    // Depth first: each contour followed by its children, each child by its own.
    std::vector<int32_t> order, stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
      const int32_t k = stack.back();
      stack.pop_back();
      order.push_back(k);
      stack.insert(stack.end(), children[size_t(k)].rbegin(), children[size_t(k)].rend());
    }
    out = ContoursInOrder(records, entries, order);
    const std::vector<TElementRec> opens = LoadRecordList(open);
    out.insert(out.end(), opens.begin(), opens.end());
    if (ReplaceRecordList(fileName, out)) ReverseContourOrder(fileName);
  } else {
    const std::string level = WorkFolder + "VekAR4.TMP";
    for (std::vector<int32_t> pass = roots; !pass.empty();) {
      SaveRecordList(level, ContoursInOrder(records, entries, pass));
      ConvertPenUpMarks(level, 1);
      const std::vector<TElementRec> chain = LoadRecordList(level);
      out.insert(out.end(), chain.begin(), chain.end());
      std::vector<int32_t> next;
      for (int32_t k : pass) next.insert(next.end(), children[size_t(k)].begin(), children[size_t(k)].end());
      std::sort(next.begin(), next.end());
      pass = std::move(next);
      if (CheckEscAbort()) {
        finish();
        return;
      }
    }
    const std::vector<TElementRec> opens = LoadRecordList(open);
    out.insert(out.end(), opens.begin(), opens.end());
    ReplaceRecordList(fileName, out);
  }
  finish();
}

void ReverseContourOrder(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  std::vector<std::pair<int32_t, int32_t>> contours;
  const int32_t n = int32_t(records.size());
  for (int32_t k = 0; k < n; ++k) {
    if (records[size_t(k)].Op != kOpMove) continue;
    // A contour of one record is dropped, its entry reused.
    if (!contours.empty() && contours.back().first == contours.back().second) contours.pop_back();
    contours.emplace_back(k, k);
    int32_t last = k;
    while (last + 1 < n && records[size_t(last) + 1].Op != kOpMove) ++last;
    contours.back().second = last;
    k = last;
    if (int32_t(contours.size()) > kMostReversedContours) {
      PendingErrorCode = 101;
      return;
    }
  }
  std::vector<TElementRec> out;
  out.reserve(records.size());
  for (auto it = contours.rbegin(); it != contours.rend(); ++it)
    out.insert(out.end(), records.begin() + it->first, records.begin() + it->second + 1);
  ReplaceRecordList(fileName, out);
}

void StepPickedContour(const std::string& fileName, uint8_t direction) {
  TProfilePointRec point{};
  InputPoint(GetText(32, -39), point);
  if (point.Op != kPointGiven) return;
  TElementRec near{0, point.X, point.Y, 0};
  int32_t picked = 0;
  NearestRecordInFile(fileName, near, picked, 0);
  if (picked <= 0) return;
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  std::vector<int32_t> starts = ContourStarts(records);
  if (starts.empty() || picked < starts[0]) return;
  const int32_t c = int32_t(std::upper_bound(starts.begin(), starts.end(), picked) - starts.begin()) - 1;
  const int32_t first = direction == 0 ? c - 1 : c;  // the pair first, first + 1
  if (first < 0 || first + 1 >= int32_t(starts.size())) return;
  starts.push_back(int32_t(records.size()));
  const auto at = [&](int32_t k) { return records.begin() + starts[size_t(k)]; };
  std::vector<TElementRec> out(records.begin(), at(first));
  out.insert(out.end(), at(first + 1), at(first + 2));
  out.insert(out.end(), at(first), at(first + 1));
  out.insert(out.end(), at(first + 2), records.end());
  ReplaceRecordList(fileName, out);
}

void MovePickedContour(uint8_t direction) {
  TProfilePointRec point{};
  InputPoint(GetText(1168, 39), point);
  if (point.Op != kPointGiven) return;
  SaveUndo(1);
  std::string layer;
  CurrentLayerFileName(layer);
  const std::string picked = WorkFolder + "VekAR1.TMP", front = WorkFolder + "VekAR2.TMP";
  CreateEmptyFile(picked);
  uint8_t found = 0;
  PickContour(layer, point, 7, found);
  if (found == 0) return;
  const int16_t colour = CurrentLayerColour();
  if (direction == 1) {
    CopyElementFile(picked, front, kCopyOverwrite | kCopyDraw, colour);
    CopyElementFile(layer, front, kCopyDraw, colour);
    RenameWorkFile(front, layer);
  } else {
    CopyElementFile(picked, layer, kCopyDraw, colour);
  }
  CreateEmptyFile(picked);
}

void DrawContourNumbers(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  int32_t number = 0;
  for (const TElementRec& e : records) {
    if (e.Op != kOpMove) continue;
    ++number;
    int32_t sx = 0, sy = 0;
    WorldToScreen32(sx, sy, e.X, e.Y);
    SetColor(12);
    DrawRectOutline(sx - 2, sy - 2, sx + 2, sy + 2);
    std::string text = std::to_string(number);
    if (text.size() > 10) text.resize(10);
    const int32_t w = TextWidth(text);
    if (sx + w > ScreenRight) sx -= w;
    if (sy + 11 > ScreenBottom) sy -= 9;
    SetFillStyle(1, 261);
    DrawFilledRect(sx + 1, sy, sx + w + 2, sy + 9);
    SetColor(13);
    SetTransparentText(true);
    OutTextXY(sx + 2, sy + 1, text);
  }
}

void ReorderToolpathLayer(int16_t layer, int16_t colour, float linkDistance) {
  std::string path, reference;
  ToolpathLayerFileName(10, path);
  ToolpathLayerFileName(layer, reference);
  std::vector<TElementRec> records = LoadRecordList(path);
  if (records.size() < 15) return;
  const std::string scratch = WorkFolder + "VekAR10.TMP";
  SaveRecordList(scratch, std::vector<TElementRec>(records.begin() + kHeaderRecords, records.end()));
  records.resize(kHeaderRecords);
  if (!ReplaceRecordList(path, records)) return;
  ContourAutoOrder(scratch);
  OrderContoursNearest(scratch, path, reference, linkDistance, colour, 1, 1);
}

void ToolpathOrderMenu() {
  if (!DeselectAndCheck(7)) return;
  static constexpr struct {
    int16_t text;
    const char* icon;
  } kItems[9] = {{1490, "SortAuto"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                 {1500, "Sort1Vor"},   {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                 {1503, "SortBahnStre"}, {1504, "SortInnAuss"}, {2308, "SortInnAuss"}};
  while (true) {
    std::string layer;
    CurrentLayerFileName(layer);
    DrawContourNumbers(layer);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = int16_t(MouseY - 48);
    menu.Title = GetText(1443, 16);
    for (size_t i = 0; i < 9; ++i) {
      menu.Items[i + 1] = GetText(kItems[i].text, -20);
      menu.Icons[i + 1] = kItems[i].icon;
    }
    menu.Selected = 1;
    RunMenu(menu);
    if (menu.Selected < 1 || menu.Selected > 9) break;
    const int16_t item = menu.Selected;
    if (item != 2 && item != 3 && item != 7) SaveUndo(1);
    switch (item) {
      case 1: ContourAutoOrder(layer); break;
      case 2: MovePickedContour(1); break;
      case 3: MovePickedContour(0); break;
      case 4: StepPickedContour(layer, 0); break;
      case 5: StepPickedContour(layer, 1); break;
      case 6: ReverseContourOrder(layer); break;
      case 7: SplitClosedOpenCommand(); break;
      case 8: ContourTreeSort(layer, 0); break;
      case 9: ContourTreeSort(layer, 1); break;
      default: break;
    }
    if (item != 7) UpdateCurrentLayerCount();
    RedrawDrawing(layer, 2);
  }
  QueueSelectLayer();
}

}  // namespace zarn
