/*
 * Loads a file's contour index into plain tables and works on record ranges taken from such
 * entries. LoadContourEntries fills the table, and its FirstRecord and LastRecord give the range
 * for the two helpers. Both helpers clamp that range to the records present, so an empty vector
 * gives no crossings and nothing is appended.
 */
#include "toolpaths/contour_rays.h"

#include <algorithm>
#include <memory>

#include "foundation/silent_files.h"

namespace zarn {

namespace {
constexpr int kMostNudges = 64;
}

int16_t LoadContourEntries(const std::string& fileName, std::vector<TContourEntryRec>& entries,
                           TBoxRec& extents) {
  entries.clear();
  auto index = std::make_unique<TContourIndex>();
  InitContourIndex(*index);
  TFileVar f;
  f.name = fileName;
  ResetFileQuiet(f, kElementRecSize, 0);
  int32_t last = -1;
  BuildContourIndex(f, last, *index, 0.0f);
  if (f.IsOpen()) CloseFileQuiet(f);
  const int16_t status = ReliefState;
  // On any other status the entries stay empty and the extents keep what the caller passed in. The
  // status is copied before the index is freed and decides both.
  if (status == 0) {
    entries.resize(size_t(std::max(last + 1, 0)));
    for (int32_t k = 0; k <= last; ++k) {
      SelectContourEntry(*index, k);
      entries[size_t(k)] = index->Work;
    }
    extents = index->WholeBox;
  }
  FreeContourIndex(*index);
  return status;
}

void ContourCrossings(const std::vector<TElementRec>& records, int32_t first, int32_t last,
                      double y, double nudge, std::vector<double>& xs) {
  xs.clear();
  first = std::max(first, 0);
  last = std::min(last, int32_t(records.size()) - 1);
  for (int tries = 0; tries < kMostNudges; ++tries) {
    bool onVertex = false;
    for (int32_t k = first; k <= last && !onVertex; ++k) onVertex = double(records[size_t(k)].Y) == y;
    if (!onVertex) break;
    y += nudge;
  }
  // Starts one past the first record because each edge needs the record before it.
  for (int32_t k = first + 1; k <= last; ++k) {
    const TElementRec& b = records[size_t(k)];
    if (b.Op != kOpDraw && b.Op != kOpDraw3D) continue;
    const TElementRec& a = records[size_t(k) - 1];
    // Horizontal edges give no crossing, and skipping them keeps the division below from dividing
    // by zero.
    if (a.Y == b.Y) continue;
    // An edge from (0,0) to (10,4) with the line at 1 gives t = 0.25 and a crossing at X = 2.5.
    const double t = (y - a.Y) / (double(b.Y) - a.Y);
    if (t > 0 && t < 1) xs.push_back(a.X + t * (double(b.X) - a.X));
  }
}

void AppendContour(const std::vector<TElementRec>& records, const TContourEntryRec& entry,
                   bool drawingOnly, std::vector<TElementRec>& out) {
  const int32_t first = entry.FirstRecord, lastRecord = entry.LastRecord;  // out of the packed entry
  const int32_t last = std::min(lastRecord, int32_t(records.size()) - 1);
  for (int32_t k = std::max(first, 0); k <= last; ++k) {
    const TElementRec& e = records[size_t(k)];
    if (!drawingOnly || e.Op == kOpDraw || e.Op == kOpMove || e.Op == kOpDraw3D) out.push_back(e);
  }
}

}  // namespace zarn
