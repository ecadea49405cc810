/*
 * Cuts picked contours or toolpath blocks out of a layer file and puts them back. A picked contour
 * lies in the selection file, the other records of its block in kPickedBlockFile, and the block's
 * header with the caller. ReturnPickedBlock appends header and records to the layer and gives the
 * start index that CloseReturnedBlock needs to patch the header. When an append fails, the records
 * are kept through the selection.
 */
#include "toolpaths/picked_contours.h"

#include <algorithm>
#include <cmath>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "foundation/element_files.h"
#include "foundation/held_aside.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"

namespace zarn {

bool PickContourInto(const std::string& file, const TProfilePointRec& point) {
  // A selection of the user's is not written over (text 8 shown).
  if (!DiscardSelection()) return false;
  uint8_t found = 0;
  PickContour(file, point, kPickSegmentRule | kPickCut, found);
  // Both must hold: the pick reports a find and the selection file really has records.
  return found != 0 && RecordCountQuiet(kSelectionFile) > 0;
}

TTakenBlockHold::TTakenBlockHold(const std::string& layerFile) {
  layer_.AddFile(layerFile);
  HoldAside(THeldFiles{TPutBack::DropSelection, {}, SelectionFilePath(), {}, 0});
  selectionHeld_ = true;
}

TTakenBlockHold::~TTakenBlockHold() {
  layer_.Release();
  if (selectionHeld_) ReleaseHeldAside(SelectionFilePath());
}

bool TakePickedBlock(const std::string& layerFile, const TProfilePointRec& point,
                     TElementFileHeader& header) {
  uint8_t found = 0;
  TakeToolpathBlock(layerFile, kPickedBlockFile, header, point, kPickCut, found);
  return found != 0;
}

int32_t ReturnPickedBlock(const std::string& layerFile, const TElementFileHeader& header) {
  // Taken before the append, so it is the index of the block's first header record: a layer of 200
  // records gives 200.
  const int32_t start = RecordCountQuiet(layerFile);
  std::vector<TElementRec> out(header.Records, header.Records + kHeaderRecords);
  const std::vector<TElementRec> rest = LoadRecordList(kPickedBlockFile);
  out.insert(out.end(), rest.begin(), rest.end());
  if (AppendRecordListShown(layerFile, out)) return start;
  // The block joins the picked contour in the selection rather than being
  // lost; only a disk too full for that as well leaves it in VekAR3.TMP.
  (void)AppendRecordList(kSelectionFile, out);
  // Follows what the file really holds, since the append above may have failed too.
  SelectionActive = RecordCountQuiet(kSelectionFile) > 0 ? 1 : 0;
  return -1;
}

bool GiveBackPicked(const std::string& layerFile, const std::vector<TElementRec>& contour) {
  if (AppendRecordListShown(layerFile, contour)) return true;
  SelectionActive = 1;
  return false;
}

// Needs the start from a successful ReturnPickedBlock, not its -1. The box covers everything from
// behind the header to the end of the file, so the block must be the last one in the layer.
void CloseReturnedBlock(const std::string& layerFile, TElementFileHeader& header, int32_t start) {
  const std::vector<TElementRec> all = LoadRecordList(layerFile);
  TBoxRec box{};
  InitBox(box);
  for (size_t i = size_t(start) + kHeaderRecords; i < all.size(); ++i) {
    const TElementRec& e = all[i];
    // Other records can hold different values in X and Y, such as a feed, and would spoil the box.
    if ((e.Op >= kOpDraw && e.Op <= kOpDraw3D) || e.Op == kOpMove3D) WidenBox(box, e.X, e.Y);
  }
  // A block taken out keeps 12 header records; its end is a plain op 9.
  header.Records[kHeaderRecords] = TElementRec{kOpBlockEnd, 0, 0, 0};
  int16_t h = 0;
  OpenElementFile(layerFile, 1, h, 2);
  if (h == 0) return;
  PatchElementFileHeader(h, box, header, start, int32_t(all.size()));
  CloseFile(h);
}

// Looks for the first later vertex equal to the last one and starts the path there. A, B, C, D, B
// becomes a move to B, then C, D, B. A path already closed, or with fewer than four records, stays
// as it is.
bool DropPassEntryRamp(std::vector<TElementRec>& r) {
  if (r.size() < 4 || SameVertex(r.front(), r.back())) return false;
  for (size_t k = 1; k + 2 < r.size(); ++k) {
    if (!SameVertex(r[k], r.back())) continue;
    std::vector<TElementRec> loop;
    loop.push_back({kOpMove, r[k].X, r[k].Y, 0});
    loop.insert(loop.end(), r.begin() + long(k) + 1, r.end());
    r = std::move(loop);
    return true;
  }
  return false;
}

// With depth 5, a 3D draw at 5.0005 becomes a plain draw with Z 0, while one at 4.9 keeps its own
// depth.
void FlattenFullDepth(std::vector<TElementRec>& records, float depth) {
  for (TElementRec& e : records)
    if (e.Op == kOpDraw3D && std::fabs(e.Z - depth) <= 0.001f) e = {kOpDraw, e.X, e.Y, 0};
}

TPickedSegment ReadPickedSegment(const std::vector<TElementRec>& contour,
                                 const TProfilePointRec& point) {
  TPickedSegment s;
  if (contour.size() < 2) return s;
  float distance = 0;
  NearestSegmentDistance(kSelectionFile, point, s.Index, distance);
  const size_t i = size_t(std::clamp<int32_t>(s.Index, 1, int32_t(contour.size()) - 1));
  s.P1 = contour[i - 1];
  s.P2 = contour[i];
  return s;
}

}  // namespace zarn
