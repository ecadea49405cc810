/*
 * Cleans up point records in a single forward pass that compares each point with an earlier one.
 * Thinning compacts the caller's array in place and measures in X and Y only, while the grid snap
 * loads a file, collects the surviving records in a list and replaces the file with them.
 */
#include "geometry/vector_services.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"

namespace zarn {

// With tolerance 1, a move to 0 and draws to 0.5, 0.8, 1.6 and 2.0 along X leave 0, 0.5 and 2.0:
// 0.5 follows the move, 0.8 is dropped, and the dropped 2.0 finally replaces 1.6.
void ThinElementArray(TElementArray& array, float tolerance) {
  if (!array.Records || array.Count <= 0) return;
  TElementRec* r = array.Records.get();
  int32_t kept = 0;
  bool lastDropped = false;
  TElementRec lastRead{};
  for (int32_t k = 0; k < array.Count; ++k) {
    const TElementRec p = r[k];
    if (p.Op != kOpDraw && p.Op != kOpMove && p.Op != kOpDraw3D && p.Op != kOpMove3D) continue;
    lastRead = p;
    const bool afterMove = kept > 0 && (r[kept - 1].Op == kOpMove || r[kept - 1].Op == kOpMove3D);
    const bool isMove = p.Op == kOpMove || p.Op == kOpMove3D;
    if (kept > 0 && !isMove && !afterMove &&
        std::hypot(double(p.X) - r[kept - 1].X, double(p.Y) - r[kept - 1].Y) < tolerance) {
      lastDropped = true;
      continue;
    }
    r[kept++] = p;
    lastDropped = false;
  }
  if (lastDropped && kept > 0) r[kept - 1] = lastRead;
  array.Count = kept;
}

void DropClosePoints(TElementArray& array, float distance) { ThinElementArray(array, distance); }

void SnapVectorFileToGrid(const std::string& name, uint8_t flags, float step) {
  // Written as a negation so that a NaN step is turned away too.
  if (!(step > 0.0f)) return;
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  if (a.Count <= 0) return;
  const double g = step;
  auto snap = [g](float v) { return float(std::nearbyint(double(v) / g) * g); };
  std::vector<TElementRec> out;
  out.reserve(size_t(a.Count));
  bool havePrev = false, held = false;
  TElementRec prev{}, heldRec{};
  // The held draw goes out ahead of the next record, which keeps the file's order.
  auto flush = [&]() {
    if (held) out.push_back(heldRec);
    held = false;
  };
  for (int32_t k = 0; k < a.Count; ++k) {
    TElementRec r = a.Records[size_t(k)];
    if (r.Op == kOpDraw || r.Op == kOpMove) {
      r.X = snap(r.X);
      r.Y = snap(r.Y);
      const bool differs = !havePrev || prev.Op == kOpDraw3D || prev.X != r.X || prev.Y != r.Y;
      if (differs) {
        flush();
        out.push_back(r);
      } else if (r.Op == kOpDraw && prev.Op == kOpMove) {
        heldRec = r;  // a single-point contour: kept unless another repeat follows
        held = true;
      } else {
        held = false;
      }
      prev = r;
      havePrev = true;
    } else if (r.Op == kOpDraw3D || r.Op == kOpMove3D) {
      // Z is not rounded, and a change in Z alone is enough to keep the point.
      r.X = snap(r.X);
      r.Y = snap(r.Y);
      const bool keep = !havePrev || prev.Op == kOpMove || prev.Op == kOpMove3D || prev.X != r.X ||
                        prev.Y != r.Y || prev.Z != r.Z;
      if (keep) {
        flush();
        out.push_back(r);
      }
      prev = r;
      havePrev = true;
    } else if (r.Op == kOpLayer && (flags & kSnapDropLayerSwitches) != 0) {
      // The previous point stays valid, so repeats on both sides of a dropped switch are still
      // recognised.
      continue;
    } else {
      flush();
      out.push_back(r);
      havePrev = false;
    }
  }
  flush();
  // The list fits into the old array because each input record adds at most one output record.
  std::copy(out.begin(), out.end(), a.Records.get());
  a.Count = int32_t(out.size());
  // The file may be the user's selection or a layer: replaced whole or left
  // as it was (text 8).
  (void)ReplaceElementArray(name, a);
}

}  // namespace zarn
