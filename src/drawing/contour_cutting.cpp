#include "drawing/contour_cutting.h"

#include <algorithm>
#include <cmath>

#include "drawing/contour_picking.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextFirstVertex = 50;
constexpr uint16_t kTextSecondVertex = 51;
constexpr int16_t kMarkColour = 13;

bool IsClosedContour(const TRecordList& c) {
  return c.size() >= 2 && SameVertex(c.front(), c.back());
}

float PointGap(const TProfilePointRec& a, const TProfilePointRec& b) {
  const float dx = a.X - b.X, dy = a.Y - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

void NotClosedError() { ShowErrorText(GetText(kTextNotClosed, -39)); }

// The vertex of the file nearest the point (move-tos with their penalty),
// marked; index 0 and op 0 when there is none.
TProfilePointRec NearestVertex(const std::string& file, const TProfilePointRec& p,
                               int32_t& index) {
  TProfilePointRec v = p;
  FileBoxFromArray(file, v, index, kNearestMark);
  return v;
}

}  // namespace

TRecordList CutAlongChord(const TRecordList& contour, int32_t i1, int32_t i2) {
  const int32_t n = int32_t(contour.size());
  if (i2 < i1) std::swap(i1, i2);
  if (i1 == i2 || i1 < 0 || i2 >= n) return contour;
  TRecordList out(contour.begin(), contour.begin() + i1 + 1);
  out.insert(out.end(), contour.begin() + i2, contour.end());
  const TElementRec v1 = contour[size_t(i1)];
  out.push_back(TElementRec{kOpMove, v1.X, v1.Y, v1.Z});
  out.insert(out.end(), contour.begin() + i1 + 1, contour.begin() + i2 + 1);
  TElementRec closing = v1;
  if (closing.Op == kOpMove) closing.Op = kOpDraw;
  out.push_back(closing);
  return out;
}

TRecordList BridgeRecords(const TRecordList& first, int32_t i1, const TRecordList& second,
                          int32_t i2) {
  const int32_t m = int32_t(first.size()), n = int32_t(second.size());
  if (m == 0 || n == 0 || i1 < 0 || i1 >= m || i2 < 0 || i2 >= n) return {};
  auto asDraw = [](TElementRec r) {
    r.Op = kOpDraw;
    return r;
  };
  const TElementRec v1 = first[size_t(i1)];
  TRecordList out{TElementRec{kOpMove, v1.X, v1.Y, 0}};
  if (i1 < m - 1) {
    out.insert(out.end(), first.begin() + i1 + 1, first.end());
    out.push_back(asDraw(first[0]));
  }
  out.insert(out.end(), first.begin() + 1, first.begin() + i1 + 1);
  if (i2 < n - 1) out.insert(out.end(), second.begin() + i2, second.end());
  out.push_back(asDraw(second[0]));
  out.insert(out.end(), second.begin() + 1, second.begin() + i2 + 1);
  out.push_back(TElementRec{kOpDraw, v1.X, v1.Y, 0});
  return out;
}

bool SplitAlongChord(int32_t i1, int32_t i2, const TElementRec&, const TElementRec&) {
  const TRecordList result = CutAlongChord(ReadRecordFile(NumberedWorkFile(2)), i1, i2);
  return ReplacePickedContours(result, ReadRecordFile(NumberedWorkFile(1)));
}

bool BridgeContours(int32_t i1, int32_t i2, const TElementRec&) {
  const TRecordList path = BridgeRecords(ReadRecordFile(NumberedWorkFile(3)), i1,
                                         ReadRecordFile(NumberedWorkFile(4)), i2);
  return ReplacePickedContours(path, ReadRecordFile(NumberedWorkFile(1)));
}

void SplitClosedContour() {
  if (!DeselectAndCheck(7)) return;
  const std::string layer = CurrentLayerPath();
  ShowPathDirections(layer, false);
  TProfilePointRec p1{};
  InputPoint(GetText(kTextFirstVertex, -39), p1);
  if (p1.Op != kPointGiven || MouseButtonState != kButtonLeft) return;
  SaveUndo(kUndoCurrentLayer);
  // The picked contours wait in "VekAR1.TMP" until what replaces them stands
  // in the layer; every way out that does not replace them hands them back.
  CreateEmptyFile(NumberedWorkFile(1));
  uint8_t found = 0;
  PickContour(layer, p1, kPickCut, found);
  if (found == 0) {
    EmptyPickedContour();
    return;
  }
  const TRecordList first = ReadRecordFile(NumberedWorkFile(1));
  if (!IsClosedContour(first)) {
    NotClosedError();
    HandPickedContoursBack(first);
    return;
  }
  int32_t i1 = 0;
  const TProfilePointRec v1 = NearestVertex(NumberedWorkFile(1), p1, i1);
  TProfilePointRec p2{};
  if (WriteWorkRecords(NumberedWorkFile(2), first))
    InputPoint(GetTextRaw(kTextSecondVertex), p2);
  if (p2.Op != kPointGiven || MouseButtonState != kButtonLeft) {
    HandPickedContoursBack(first);
    return;
  }
  int32_t j = 0, k = 0;
  const TProfilePointRec v2 = NearestVertex(layer, p2, j);
  const TProfilePointRec w = NearestVertex(NumberedWorkFile(2), p2, k);
  if (!(j > 0 && v2.Op != 0 && PointGap(v2, p2) < PointGap(w, p2))) {
    SplitAlongChord(i1, k, TElementRec{}, TElementRec{});
    return;
  }
  // The island joins the first contour in the selection file.
  uint8_t second = 0;
  PickContour(layer, v2, kPickCut, second);
  const TRecordList picked = ReadRecordFile(NumberedWorkFile(1));
  if (second == 0) {
    // Found by its vertex, so its write failed (shown).
    HandPickedContoursBack(picked);
    return;
  }
  const TRecordList island(picked.begin() + int64_t(first.size()), picked.end());
  if (!IsClosedContour(island)) {
    NotClosedError();
    HandPickedContoursBack(picked);
    return;
  }
  // Both turned, the island as a hole, each into a file of its own.
  CreateEmptyFile(NumberedWorkFile(3));
  const bool oriented = AppendOrientedContours(NumberedWorkFile(1), NumberedWorkFile(3), false, true, 0);
  const TRecordList both = ReadRecordFile(NumberedWorkFile(3));
  const auto secondMove = std::find_if(both.begin() + 1, both.end(),
                                       [](const TElementRec& r) { return r.Op == kOpMove; });
  if (!oriented || both.empty() ||
      !WriteWorkRecords(NumberedWorkFile(4), TRecordList(secondMove, both.end())) ||
      !WriteWorkRecords(NumberedWorkFile(3), TRecordList(both.begin(), secondMove))) {
    if (!oriented) {
      ShowError(kTextShortWrite);
      PendingErrorCode = 0;  // told: not again as a file error
    }
    HandPickedContoursBack(picked);
    return;
  }
  int32_t a = 0, b = 0;
  NearestVertex(NumberedWorkFile(3), v1, a);
  NearestVertex(NumberedWorkFile(4), v2, b);
  BridgeContours(a, b, TElementRec{kOpMove, v1.X, v1.Y, 0});
}

namespace {

// True when a draw-to of the records leaves the point before it (in X and
// Y, or in depth between two op-12 records).
bool HoldsSegment(const TRecordList& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    const TElementRec& a = path[i - 1];
    const TElementRec& b = path[i];
    if (b.Op == kOpMove) continue;
    if (a.X != b.X || a.Y != b.Y) return true;
    if (a.Op == kOpDraw3D && b.Op == kOpDraw3D && a.Z != b.Z) return true;
  }
  return false;
}

}  // namespace

TRecordList SplitRecordsAtPoints(const TRecordList& records, const TSplitPick& pick) {
  TRecordList out;
  out.reserve(records.size());
  const int32_t last = int32_t(records.size()) - 1;
  // One contour at a time: its records as they were, and the pieces the
  // splits cut it into. A contour that holds a segment keeps the pieces that
  // hold one (a split at a contour's end leaves a piece of a lone point);
  // one that holds none (a point) stays as it was.
  TRecordList contour;
  std::vector<TRecordList> pieces;
  auto finish = [&] {
    if (HoldsSegment(contour)) {
      for (const TRecordList& p : pieces) {
        if (HoldsSegment(p)) out.insert(out.end(), p.begin(), p.end());
      }
    } else {
      out.insert(out.end(), contour.begin(), contour.end());
    }
    contour.clear();
    pieces.clear();
  };
  for (int32_t i = 0; i <= last; ++i) {
    const TElementRec& r = records[size_t(i)];
    if (r.Op == kOpMove) {
      finish();
      contour.push_back(r);
      pieces.push_back({r});
      continue;
    }
    if (r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    contour.push_back(r);
    if (pieces.empty()) pieces.emplace_back();
    pieces.back().push_back(r);
    bool split = false;
    if (i != last) {
      if (pick.BoxMode) {
        split = r.X >= pick.Box.Min.X && r.X <= pick.Box.Max.X && r.Y >= pick.Box.Min.Y &&
                r.Y <= pick.Box.Max.Y;
      } else {
        const float dx = r.X - pick.X, dy = r.Y - pick.Y;
        split = std::sqrt(dx * dx + dy * dy) <= pick.Reach;
      }
    }
    if (!split) continue;
    pieces.push_back({TElementRec{kOpMove, r.X, r.Y, 0}});
    if (r.Op == kOpDraw3D) pieces.back().push_back(r);
    if (DrawingState == 2) {
      SetColorMode(platform::kRop2CopyPen, 2);
      DrawMarker(1, r.X, r.Y);
      SetColorMode(platform::kRop2CopyPen, 4);
      DrawMarker(4, r.X, r.Y);
    }
  }
  finish();
  return out;
}

namespace {

// The record of the layer nearest the point within 20 pixels; -1 none.
int32_t HighlightIndex(const TRecordList& layer, float x, float y) {
  const float reach = ScaleX > 0 ? 20.0f / ScaleX : 0;
  float best = reach;
  int32_t result = -1;
  for (int32_t i = 0; i < int32_t(layer.size()); ++i) {
    const TElementRec& r = layer[size_t(i)];
    const float dx = r.X - x, dy = r.Y - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

void XorMark(const TRecordList& layer, int32_t i) {
  if (i < 0 || DrawingState != 2) return;
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  DrawMarker(13, layer[size_t(i)].X, layer[size_t(i)].Y);
  SetWriteMode(platform::kRop2CopyPen);
}

// The box of two corners, the first the lower left.
TBoxRec OrderedBox(const TProfilePointRec& a, const TProfilePointRec& b) {
  const float ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
  return TBoxRec{{1, std::min(ax, bx), std::min(ay, by)}, {5, std::max(ax, bx), std::max(ay, by)}};
}

void XorBox(const TProfilePointRec& a, const TProfilePointRec& b) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2XorPen, XorColourNumber);
  DrawBox(OrderedBox(a, b));
  SetWriteMode(platform::kRop2CopyPen);
}

}  // namespace

bool PickSplitPoints(const std::string& layerFile, TSplitPick& pick, const TRecordList& layer,
                     bool& hit) {
  hit = false;
  if (!GiveSelectionBack(layerFile, kCopyDraw)) return false;
  HideCursor();
  CursorMode = kCursorArrow;
  TProfilePointRec first{}, second{};
  int32_t highlighted = -1;
  ClearKeyQueue();
  do {
    PollInput();
    if (MouseWorld.X != first.X || MouseWorld.Y != first.Y || first.Op == 0) {
      XorMark(layer, highlighted);
      first = TProfilePointRec{10, MouseWorld.X, MouseWorld.Y};
      highlighted = HighlightIndex(layer, first.X, first.Y);
      XorMark(layer, highlighted);
    }
  } while (MouseButtonState == kButtonNone);
  XorMark(layer, highlighted);
  if (MouseButtonState != kButtonLeft) return false;
  first = second = TProfilePointRec{10, MouseWorld.X, MouseWorld.Y};
  XorBox(first, second);
  Delay(20);
  for (;;) {
    PollInput();
    if (MouseWorld.X != second.X || MouseWorld.Y != second.Y) {
      XorBox(first, second);
      second.X = MouseWorld.X, second.Y = MouseWorld.Y;
      XorBox(first, second);
    }
    if (MouseButtonState == kButtonNone) break;
  }
  XorBox(first, second);
  const TBoxRec box = OrderedBox(first, second);
  HideCursor();
  SaveUndo(kUndoCurrentLayer);
  const float pixel = ScaleX > 0 ? 1.0f / ScaleX : 0;
  uint8_t found = 0;
  pick = TSplitPick{};
  if ((box.Max.X - box.Min.X) > 6 * pixel || (box.Max.Y - box.Min.Y) > 6 * pixel) {
    pick.BoxMode = true;
    pick.Box = box;
    SelectInRectangle(layerFile, box, kRectLoose, found);
  } else {
    if (highlighted >= 0) {
      first.X = layer[size_t(highlighted)].X;
      first.Y = layer[size_t(highlighted)].Y;
    }
    pick.X = first.X, pick.Y = first.Y;
    pick.Reach = pixel;
    PickContour(layerFile, first, kPickCut, found);
  }
  hit = found != 0;
  return true;
}

void SplitContoursAtPoints() {
  if (!DeselectAndCheck(5)) return;
  WaitMouseRelease();
  const std::string layer = CurrentLayerPath();
  const TRecordList records = ReadRecordFile(layer);
  TSplitPick pick;
  bool hit = false;
  if (PickSplitPoints(layer, pick, records, hit) && hit) {
    const TRecordList split = SplitRecordsAtPoints(records, pick);
    // The layer is rewritten by one rename. What the pick left in it is
    // shorter than the split layer, so the split layer's bytes behind that
    // length are the result the selection's replacement records: a start
    // after an end at any instant finds the pick given back or the split
    // layer, never the picked contours twice.
    const size_t left = size_t(FileExists(layer) ? GetFileSize(layer) : 0);
    const size_t bytes = split.size() * kElementRecSize;
    const TBytesStamp stamp =
        bytes > left ? StampOfBytes(reinterpret_cast<const char*>(split.data()) + left, bytes - left)
                     : TBytesStamp{};
    if (ReplaceSelectionBy(layer, stamp, [&] { return ReplaceRecordFile(layer, split); })) {
      DrawRecordList(split, CurrentLayerColour());
    } else {
      // The picked contours must not be lost with the rewrite.
      SelectionActive = 1;
      ReturnSelectionTo(layer);
    }
  }
  CursorMode = kCursorArrow;
}

}  // namespace zarn
