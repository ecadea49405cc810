/*
 * Reads a whole element file into memory and cuts it at its move-tos into numbered contour entries
 * held in pages. Users meet one entry at a time through Work, and Current names the slot Work
 * belongs to. Changing entries writes Work back first, while selecting does not, so edits made
 * before a select are lost unless they were stored. A successful build ends with entry 0 current,
 * and its outcome is left in ReliefState.
 */
#include "geometry/contour_index.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"

namespace zarn {

namespace {

constexpr int16_t kFewRecords = 1103;
constexpr int16_t kIndexFull = 1101;
constexpr int16_t kBlockError = 1011;

// Entry 310 lies in page 1 at offset 1. The result is null for a number out of range, and for an
// absent page unless allocation is asked for.
TContourEntryRec* Slot(TContourIndex& index, int32_t n, bool allocate) {
  if (n < 0 || n >= kContourIndexCapacity) return nullptr;
  auto& page = index.Pages[size_t(n / kContourPageEntries)];
  if (!page && allocate) page = std::make_unique<TContourEntryRec[]>(kContourPageEntries);
  return page ? &page[size_t(n % kContourPageEntries)] : nullptr;
}

void Widen(TBoxRec& box, float x, float y) {
  // Packed fields: compare copies, never bind references to them.
  if (x < box.Min.X) box.Min.X = x;
  if (y < box.Min.Y) box.Min.Y = y;
  if (x > box.Max.X) box.Max.X = x;
  if (y > box.Max.Y) box.Max.Y = y;
}

// The mark is rounded first, so -4.8 counts as a hole and -4.3 as an outer contour.
uint8_t KindOf(float z) {
  if (!std::isfinite(z)) return 0;
  const double r = std::nearbyint(double(z));
  return r == -5.0 ? kKindHole : r == -4.0 ? kKindOuter : 0;
}

// Fills the index from the records; see BuildContourIndex.
void FillIndex(const std::vector<TElementRec>& recs, int32_t& last, TContourIndex& index,
               float link) {
  ReliefState = 0;
  ResetBox(index.WholeBox);
  last = 0;
  ChangeContourEntry(index, 0);
  TContourEntryRec& w = index.Work;
  w.LastRecord = 0;
  w.LinkDistance = link;
  TBoxRec box;
  ResetBox(box);
  const int32_t count = int32_t(recs.size());
  if (count < 4) {
    ReliefState = kFewRecords;
    return;
  }
  // The link distance in force: a layer record with Z 2 sets it to 1.4 for contours whose move-to
  // comes later, and a Z of 0 or less leaves it.
  float d = link, endX = 0, endY = 0;
  bool begun = false;
  auto finish = [&](int32_t lastRecord) {
    w.MidY = (box.Min.Y + box.Max.Y) / 2.0f;
    UnionBoxQuiet(index.WholeBox, box, index.WholeBox);
    w.LastRecord = lastRecord;
  };
  auto putEndAndBox = [&]() {
    w.EndX = endX;
    w.EndY = endY;
    w.Xmin = box.Min.X;
    w.Ymin = box.Min.Y;
    w.Xmax = box.Max.X;
    w.Ymax = box.Max.Y;
  };
  for (int32_t i = 0; i < count; ++i) {
    const TElementRec& r = recs[size_t(i)];
    if (r.Op == kOpMove) {
      if (begun) {
        finish(i - 1);
        // A move-to with nothing after it gets no entry; its slot is taken over by the next
        // move-to, though its point has already widened the whole box.
        if (w.FirstRecord < w.LastRecord) {
          putEndAndBox();
          ++last;
          if (last >= kContourIndexCapacity) {
            ReliefState = kIndexFull;
            return;
          }
          ChangeContourEntry(index, last);
        }
        ResetBox(box);
        w.FirstRecord = i;
        w.LinkDistance = d;
      } else {
        w.LinkDistance = d;
        w.FirstRecord = i;
        begun = true;
      }
      w.StartX = r.X;
      w.StartY = r.Y;
      w.KindMark = KindOf(r.Z);
    } else if (r.Op == kOpLayer) {
      if (r.Z > 0.0f) d = 0.7f * r.Z;
    } else {
      endX = r.X;
      endY = r.Y;
    }
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) Widen(box, r.X, r.Y);
  }
  // No move-to follows the last contour, so it is closed here; a lone move-to at the end takes its
  // number back.
  finish(count - 1);
  if (w.FirstRecord >= w.LastRecord) --last;
  putEndAndBox();
  // This writes the last entry into its slot. With a single contour entry 0 is already current,
  // and the entry then exists only in Work.
  ChangeContourEntry(index, 0);
}

}  // namespace

void InitContourIndex(TContourIndex& index) {
  index.Current = 0;
  index.Work = TContourEntryRec{};
  for (auto& page : index.Pages) page.reset();
}

void FreeContourIndex(TContourIndex& index) {
  for (auto& page : index.Pages) page.reset();
}

void ChangeContourEntry(TContourIndex& index, int32_t n) {
  if (n == index.Current) return;
  if (TContourEntryRec* slot = Slot(index, index.Current, true)) *slot = index.Work;
  index.Current = n;
  if (TContourEntryRec* slot = Slot(index, n, true)) index.Work = *slot;
}

void SelectContourEntry(TContourIndex& index, int32_t n) {
  if (n == index.Current) return;
  // Current moves to n even when the page is absent, so Work then still holds the former entry
  // under the new number.
  index.Current = n;
  if (TContourEntryRec* slot = Slot(index, n, false)) index.Work = *slot;
  else index.Missing = kContourEntryMissing;
}

void StoreContourEntry(TContourIndex& index, int32_t n) {
  index.Current = n;
  if (TContourEntryRec* slot = Slot(index, n, false)) *slot = index.Work;
  else index.Missing = kContourEntryMissing;
}

void BuildContourIndex(TFileVar& file, int32_t& lastNumber, TContourIndex& index,
                       float linkDistance) {
  lastNumber = -1;
  const int64_t count = file.IsOpen() ? unchecked::FileSize(file) : 0;
  if (count <= 0) {
    ReliefState = kFewRecords;
    return;
  }
  std::vector<TElementRec> recs;
  try {
    recs.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    ReliefState = kBlockError;
    return;
  }
  ReliefState = 0;
  unchecked::Seek(file, 0);
  uint32_t got = 0;
  BlockReadQuiet(file, recs.data(), uint32_t(recs.size()), got);
  recs.resize(got);  // a failed read leaves its state; the build runs over what was read
  // FillIndex resets ReliefState, so the read's outcome is kept here and put back when the build
  // raised nothing itself.
  const int16_t readState = ReliefState;
  FillIndex(recs, lastNumber, index, linkDistance);
  if (ReliefState == 0 && readState > 0) ReliefState = readState;
}

}  // namespace zarn
