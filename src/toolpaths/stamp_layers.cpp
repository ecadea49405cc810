/*
 * Prepares the stamp module's toolpath layer files and tidies them once they hold paths. Setting
 * up empties the 16 layers first and then writes tool headers, so it must come before paths are
 * written. The later steps load a whole layer, treat what follows its header records as paths that
 * each begin with a move, and write the layer back. Places of removed cuts gather in a settings
 * section that is read once and written once per run.
 */
#include "toolpaths/stamp_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "geometry/engine_files.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/contour_order.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr float kTouch = 0.001f;
constexpr int16_t kToolSection = 15;

// One candidate cut: the index of its move record, its start and its end. A slot with InUse false
// is free for the next candidate.
struct Cut {
  size_t Record;
  float X0, Y0, X1, Y1;
  bool InUse;
};

bool Near(float ax, float ay, float bx, float by) {
  return std::hypot(double(ax) - bx, double(ay) - by) <= kTouch;
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

std::string LayerName(int16_t n) {
  std::string name;
  ToolpathLayerFileName(n, name);
  return name;
}

void EmptyStampLayers() {
  for (int16_t n = 0; n < kStampLayerCount; ++n) CreateEmptyFileQuiet(LayerName(n));
}

#pragma pack(push, 1)
// Image of the settings section, packed so that the floats follow the 2-byte count directly: 2 +
// 500 * 4 + 500 * 4 = 4002 bytes.
struct TCrossingMarksRec {
  int16_t Count;
  float X[kCrossingMarksMax];
  float Y[kCrossingMarksMax];
};
#pragma pack(pop)
static_assert(sizeof(TCrossingMarksRec) == 4002);

// One layer: true when its cuts were removed.
bool RemoveLayerCuts(const std::string& name, TCrossingMarksRec& marks) {
  // Works in two passes: the first collects path ends and candidate cuts, the second blanks the
  // cuts. Records are not erased until the end, so the stored indices stay valid.
  std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(name);
  if (r.size() <= size_t(kHeaderRecords)) return false;
  std::vector<Cut> cuts;
  std::vector<std::pair<float, float>> starts, ends;
  size_t i = size_t(kHeaderRecords);
  while (i < r.size()) {
    if (r[i].Op != kOpMove) {
      ++i;
      continue;
    }
    const size_t move = i;
    std::vector<size_t> draws;
    size_t j = i + 1;
    for (; j < r.size() && r[j].Op != kOpMove; ++j)
      if (IsDraw(r[j].Op)) draws.push_back(j);
    // Each path adds its start, and its last draw as its end, whether or not it is a candidate;
    // the connection test below needs them from the whole layer.
    starts.push_back({float(r[move].X), float(r[move].Y)});
    if (!draws.empty()) ends.push_back({float(r[draws.back()].X), float(r[draws.back()].Y)});
    // A candidate has exactly two draws, an op 12 followed by an op 10; a path with a third draw
    // is left alone.
    if (draws.size() == 2 && r[draws[0]].Op == kOpDraw3D && r[draws[1]].Op == kOpDraw) {
      const Cut c{move, r[move].X, r[move].Y, r[draws[1]].X, r[draws[1]].Y, true};
      // A second cut with the same start and end frees the first one's slot and is not stored
      // itself, so this pair stays in the layer.
      auto twin = std::find_if(cuts.begin(), cuts.end(), [&](const Cut& e) {
        return e.InUse && Near(e.X0, e.Y0, c.X0, c.Y0) && Near(e.X1, e.Y1, c.X1, c.Y1);
      });
      if (twin != cuts.end()) {
        twin->InUse = false;
      } else {
        // Freed slots are filled first, which keeps the list within kSingleCutsMax. A cut that
        // finds no room is not recorded and so stays in the file.
        auto free = std::find_if(cuts.begin(), cuts.end(), [](const Cut& e) { return !e.InUse; });
        if (free != cuts.end())
          *free = c;
        else if (cuts.size() < size_t(kSingleCutsMax))
          cuts.push_back(c);
      }
    }
    i = j;
  }
  auto touches = [](const std::vector<std::pair<float, float>>& points, float x, float y) {
    return std::any_of(points.begin(), points.end(),
                       [&](const auto& p) { return Near(p.first, p.second, x, y); });
  };
  // A cut is isolated when no path ends at its start and no path starts at its end. The answer
  // holds for the layer: one isolated cut lets the loop below take out the cuts still in use.
  const bool isolated = std::any_of(cuts.begin(), cuts.end(), [&](const Cut& c) {
    return c.InUse && !touches(ends, c.X0, c.Y0) && !touches(starts, c.X1, c.Y1);
  });
  if (!isolated) return false;
  ReliefSetColor(platform::kRop2CopyPen, 13);
  for (const Cut& c : cuts) {
    if (!c.InUse) continue;
    // The count comes from the settings, so it is checked at both ends before it serves as an
    // index. With 500 marks stored, further cuts are still removed but leave no mark.
    if (marks.Count >= 0 && marks.Count < kCrossingMarksMax) {
      marks.X[marks.Count] = c.X0;
      marks.Y[marks.Count] = c.Y0;
      ++marks.Count;
    }
    ReliefMarker(1, c.X0, c.Y0);
    r[c.Record].Op = kOpEmpty;
    for (size_t k = c.Record + 1; k < r.size() && r[k].Op != kOpMove; ++k) r[k].Op = kOpEmpty;
  }
  std::vector<TElementRec> kept;
  kept.reserve(r.size());
  for (const TElementRec& e : r)
    if (e.Op != kOpEmpty) kept.push_back(e);
  SaveWorkRecords(name, kept);
  return true;
}

}  // namespace

// If the file cannot be opened after it was created, the layer stays empty, without a header.
void WriteLayerHeader(int16_t layer, const TToolRec& tool) {
  const std::string name = LayerName(layer);
  CreateEmptyFileQuiet(name);
  int16_t h = 0;
  OpenElementFile(name, 1, h, 2);
  if (h == 0) return;
  TElementFileHeader header{};
  int32_t start = 0, end = 0;
  WriteElementFileHeader(uint16_t(layer), h, tool, KindBits(kKindHeaderOnly), header, start, end);
  CloseFile(h);
}

// The loop stops at the first negative tool: tools 3, 5, -1, 7 give headers to layers 0 and 1
// alone. The index chosen must be valid for records, as it is not checked here.
void SetUpStampLayers(const TStampLayerRec* records, int16_t chosen) {
  std::vector<TToolRec> table(kToolCount);
  ReadSection(kToolSection, table.data(), uint16_t(table.size() * sizeof(TToolRec)));
  EmptyStampLayers();
  auto toolOf = [&](int16_t n) { return table[size_t(std::clamp<int16_t>(n, 0, kToolCount - 1))]; };
  for (int16_t i = 0; i < kStampPathLayers && records[i].Tool >= 0; ++i)
    WriteLayerHeader(i, toolOf(records[i].Tool));
  if (records[chosen].Tool >= 0) WriteLayerHeader(kStampPathLayers, toolOf(records[chosen].Tool));
}

void SetUpSingleToolLayer(int16_t tool) {
  EmptyStampLayers();
  TToolRec t{};
  GetToolRec(t, tool);
  WriteLayerHeader(0, t);
}

void RemoveSingleCuts() {
  TCrossingMarksRec marks{};
  ReadSection(kCrossingMarksSection, &marks, sizeof marks);
  for (int16_t n = 0; n < kStampPathLayers; ++n) {
    const std::string name = LayerName(n);
    if (CountElementRecordsQuiet(name) > kHeaderRecords) RemoveLayerCuts(name, marks);
  }
  WriteSection(kCrossingMarksSection, &marks, sizeof marks);
}

// The header is cut off, the body ordered in its own work file and joined to the header again. A
// pending error code after the ordering skips the rewrite.
void SortLayerForTravel(int16_t layer) {
  // The automatic order knows only contours, so the header waits aside.
  constexpr const char* kBody = "VekARTS.TMP";
  const std::string name = LayerName(layer);
  std::vector<TElementRec> r = LoadRecordList(name);
  if (r.size() <= size_t(kHeaderRecords)) return;
  SaveRecordList(kBody, std::vector<TElementRec>(r.begin() + kHeaderRecords, r.end()));
  ContourAutoOrder(kBody);
  if (PendingErrorCode == 0) {
    const std::vector<TElementRec> body = LoadRecordList(kBody);
    r.resize(size_t(kHeaderRecords));
    r.insert(r.end(), body.begin(), body.end());
    ReplaceRecordList(name, r);
  }
  DeleteFileIfExists(kBody);
}

// With d = 2 a box from 10 to 20 becomes 8 to 22, and a work area from 0 to 100 widens it to 0 to
// 100. The work area does not shrink a larger box.
void GrowBoxToWorkArea(const TBoxRec& box, TBoxRec& result, float d) {
  result = box;
  GrowBox(result, d);
  result.Min.X = std::min(float(result.Min.X), float(WorkArea.Min.X));
  result.Min.Y = std::min(float(result.Min.Y), float(WorkArea.Min.Y));
  result.Max.X = std::max(float(result.Max.X), float(WorkArea.Max.X));
  result.Max.Y = std::max(float(result.Max.Y), float(WorkArea.Max.Y));
}

}  // namespace zarn
