/*
 * Sorts the contours of an element file into groups for output and reads the ordered file back one
 * group at a time. Ordering loads the records and their contour index into one TGroupRun, moves a
 * cell over the bounding box and lets it pull out leading contours until none qualifies. The
 * output is collected in memory and written to the target once at the end. A shared table of taken
 * marks keeps a contour from being written twice. The readers carry a record position from call to
 * call, and each call advances it past what it read.
 */
#include "toolpaths/contour_groups.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "toolpaths/contour_rays.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

// Mark in TGroupRun::taken for a contour already written or chosen as the lead; 0 means it is
// still waiting.
constexpr uint8_t kTaken = 255;
constexpr double kGroupRayNudge = 0.0002;
// Lower limit of the cell sides, so that the sweep still advances over a flat drawing: a box 0
// wide gives cells of 2, a box 100 wide cells of 5.
constexpr float kSmallestCell = 2.0f;
const TElementRec kSeparator{kOpLayer, 0, 0, 0};

struct TGroupRun {
  std::vector<TElementRec> records;
  std::vector<TContourEntryRec> entries;
  std::vector<uint8_t> taken;
  std::vector<TElementRec> out;
  std::vector<double> xs;
  int16_t colour = -1;
  bool deferring = false;
  uint8_t deferred = 0;

  void Write(const TContourEntryRec& e) {
    const size_t from = out.size();
    AppendContour(records, e, true, out);
    if (colour <= 0) return;
    for (size_t k = from; k < out.size(); ++k) {
      if (out[k].Op == kOpMove) ReliefMoveTo(out[k].X, out[k].Y);
      else ReliefLineTo(out[k].X, out[k].Y);
    }
  }

  // Whether the start of contour j lies inside contour `lead`.
  bool StartsInside(size_t j, const TContourEntryRec& lead) {
    // Only the contour's first point is tested. An odd number of crossings to its left means
    // inside: with crossings at 2 and 8, a start at 5 counts one and a start at 9 counts two.
    const TElementRec& start = records[size_t(entries[j].FirstRecord)];
    ContourCrossings(records, lead.FirstRecord, lead.LastRecord, start.Y, kGroupRayNudge, xs);
    const auto left = std::count_if(xs.begin(), xs.end(), [&](double x) { return x < start.X; });
    return left % 2 == 1;
  }

  // The cell step, until no contour of the cell is left.
  void Cell(float x0, float y0, float width, float height) {
    while (true) {
      int32_t lead = -1;
      double best = 0;
      for (size_t k = 0; k < entries.size(); ++k) {
        const TContourEntryRec& e = entries[k];
        if (taken[k] == kTaken || (deferring && e.KindMark == deferred)) continue;
        // The limits are one-sided: contours above or to the left of the cell still qualify, and
        // only those wholly below it or beginning to its right wait.
        if (e.Ymax < y0 - height || e.Xmin > x0 + width) continue;
        const double dx = double(e.Xmin) - x0, dy = double(e.Ymax) - y0;
        const double d = dx * dx + dy * dy;
        if (lead < 0 || d < best) lead = int32_t(k), best = d;
      }
      if (lead < 0) return;
      // The lead is marked before the search for inner contours, because its own box would pass
      // the test there.
      taken[size_t(lead)] = kTaken;
      const TContourEntryRec& l = entries[size_t(lead)];
      for (size_t j = 0; j < entries.size(); ++j) {
        const TContourEntryRec& e = entries[j];
        // The box test spares most contours the ray count. The deferred mark is not asked here, so
        // a deferred contour inside a lead is written with that lead's group.
        if (taken[j] == kTaken || e.Xmin < l.Xmin || e.Ymin < l.Ymin || e.Xmax > l.Xmax ||
            e.Ymax > l.Ymax)
          continue;
        if (!StartsInside(j, l)) continue;
        Write(e);
        taken[j] = kTaken;
      }
      Write(l);
      out.push_back(kSeparator);
    }
  }
};

}  // namespace

void OrderContoursForOutput(const std::string& source, const std::string& target, int16_t colour,
                            int16_t deferredMark, uint8_t mode) {
  PendingErrorCode = 0;
  TGroupRun run;
  TBoxRec box{};
  PendingErrorCode = LoadContourEntries(source, run.entries, box);
  if (PendingErrorCode > 1) return;
  run.records = LoadRecordList(source);
  run.taken.assign(run.entries.size(), 0);
  run.colour = colour;
  // The nesting mark is a byte: -4 defers the marks 252. A mark of 0 would
  // hold back every ordinary contour, so it defers nothing.
  run.deferring = deferredMark != 0;
  run.deferred = uint8_t(deferredMark & 0xFF);
  if (colour > 0) ReliefSetColor(platform::kRop2CopyPen, colour);
  const float minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
  const float width = std::max((maxX - minX) / 20, kSmallestCell);
  const float height = std::max((maxY - minY) / 20, kSmallestCell);
  // With the whole box as one cell, the distance from its upper left corner alone decides the
  // order of the leads.
  if (mode == 2) {
    run.Cell(minX, maxY, maxX - minX, maxY - minY);
  } else if (mode == 1) {
    for (float x0 = minX; x0 <= maxX && PendingErrorCode <= 0; x0 += width)
      for (float y0 = maxY; y0 >= minY && PendingErrorCode <= 0; y0 -= height) run.Cell(x0, y0, width, height);
  } else {
    for (float y0 = maxY; y0 >= minY && PendingErrorCode <= 0; y0 -= height)
      for (float x0 = minX; x0 <= maxX && PendingErrorCode <= 0; x0 += width) run.Cell(x0, y0, width, height);
  }
  if (run.deferring)
    for (size_t k = 0; k < run.entries.size(); ++k)
      if (run.taken[k] != kTaken) run.Write(run.entries[k]);
  TFileVar f;
  f.name = target;
  RewriteFileQuiet(f, kElementRecSize);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  if (!run.out.empty()) BlockWriteQuiet(f, run.out.data(), uint32_t(run.out.size()), written);
  CloseFileQuiet(f);
}

bool CopyNextContourGroup(const std::string& orderedFile, const std::string& target,
                          int32_t& position, bool& lastGroup) {
  std::vector<TElementRec> group;
  int32_t count = 0;
  const bool found = LoadNextContourGroup(orderedFile, group, count, lastGroup, position);
  group.resize(size_t(count));
  TFileVar f;
  f.name = target;
  // The target is emptied even when no group is left, so an earlier group cannot remain in it.
  RewriteFileQuiet(f, kElementRecSize);
  if (f.IsOpen()) {
    uint32_t written = 0;
    if (!group.empty()) BlockWriteQuiet(f, group.data(), uint32_t(group.size()), written);
    CloseFileQuiet(f);
  }
  return found;
}

bool LoadNextContourGroup(const std::string& orderedFile, std::vector<TElementRec>& buffer,
                          int32_t& count, bool& lastGroup, int32_t& position) {
  lastGroup = true;
  count = 0;
  buffer.clear();
  TFileVar f;
  f.name = orderedFile;
  ResetFileQuiet(f, kElementRecSize, 0);
  if (!f.IsOpen()) return false;
  const int32_t size = GetFileSizeQuiet(orderedFile) / int32_t(kElementRecSize);
  const int32_t want = std::clamp(size - std::max(position, 0), 0, kGroupBufferRecords);
  buffer.resize(size_t(want));
  uint32_t got = 0;
  if (want > 0) {
    unchecked::Seek(f, std::max(position, 0));
    BlockReadQuiet(f, buffer.data(), uint32_t(want), got);
  }
  CloseFileQuiet(f);
  buffer.resize(got);
  if (got == 0) return false;
  bool found = false;
  count = int32_t(got);
  for (uint32_t k = 0; k < got; ++k) {
    // Advanced before the separator test, so the position ends behind the separator. For A B
    // separator C D the first call gives A B and position 3, the second C D, position 5 and
    // lastGroup still set.
    ++position;
    const uint8_t op = buffer[k].Op;
    if (op >= kOpDraw && op <= kOpDraw3D) found = true;
    if (op == kOpLayer) {
      lastGroup = false;
      count = int32_t(k);
      found = true;
      break;
    }
  }
  buffer.resize(size_t(count));
  return found;
}

}  // namespace zarn
