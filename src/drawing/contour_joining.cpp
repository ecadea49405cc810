#include "drawing/contour_joining.h"

#include <algorithm>
#include <cmath>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kSelectedColour = 12;
constexpr float kWholeDrawing = 10000.0f;
constexpr float kAnyDistance = 100000000.0f;

bool IsDrawTo(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

TElementRec DrawTo(float x, float y, float z) { return TElementRec{kOpDraw, x, y, z}; }

void XorBand(const TElementRec& from, const TProfilePointRec& to) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(from.X, from.Y);
  LineToWorldOrDot(to.X, to.Y);
  SetWriteMode(platform::kRop2CopyPen);
}

// The rubber band from the fixed point to the mouse until a button is held.
// c is the point the band ended at: the typed point when two values were
// typed and the left button (or Enter) ended it, else the mouse point.
// True for the left button.
bool RubberBandPoint(const TElementRec& from, TProfilePointRec& c, bool& typed) {
  c = MouseWorld;
  ShowInputPrompt(GetTextRaw(kTextNextPoint));
  XorBand(from, c);
  ClearKeyQueue();
  WaitMouseRelease();
  std::string text;
  do {
    StatusInputStep(text);
    if (MouseWorld.X != c.X || MouseWorld.Y != c.Y) {
      XorBand(from, c);
      c.X = MouseWorld.X, c.Y = MouseWorld.Y;
      XorBand(from, c);
    }
  } while (MouseButtonState == kButtonNone);
  HideCursor();
  // Drawn once more in XOR, the band goes and what lay under it stays.
  XorBand(from, c);
  typed = false;
  if (MouseButtonState != kButtonLeft) return false;
  TPointTriple points{};
  uint8_t count = 0;
  ParsePointText(text, points, 0, count);
  if (count == 2) {
    c.X = points[0].X, c.Y = points[0].Y;
    typed = true;
  }
  ClearStatusLine();
  return true;
}

// The contour turned round in memory, drawn in the colour.
TRecordList Reversed(TRecordList contour, int16_t colour) {
  ReverseContourArray(contour.data(), int32_t(contour.size()), colour);
  return contour;
}

// True while the file holds a contour, which a take at any distance finds.
bool HoldsContour(const std::string& fileName) {
  for (const TElementRec& r : ReadRecordFile(fileName))
    if (r.Op == kOpMove) return true;
  return false;
}

// The records of the file behind its first `count`: what a take appended.
TRecordList RecordsBehind(const std::string& fileName, size_t count) {
  const TRecordList all = ReadRecordFile(fileName);
  return TRecordList(all.begin() + int64_t(std::min(count, all.size())), all.end());
}

// The common start of JoinTwoLines and ContinueContour: the contour picked
// near one of its ends leaves the layer for the selection file (picked, as
// it stood there); path is the same contour turned so that the picked end is
// its end. False when the command ends here, nothing taken.
bool TakeLineByPickedEnd(TRecordList& picked, TRecordList& path) {
  if (!DeselectAndCheck(7)) return false;
  TProfilePointRec p{};
  if (!ClickedPoint(GetTextRaw(kTextPickLineEnd), p)) return false;
  SaveUndo(kUndoCurrentLayer);
  const std::string work = WorkFilePath(kSelectionFileName);
  bool isStart = false, found = false;
  if (!CutContourByNearestEnd(CurrentLayerPath(), work, p, isStart, found, kWholeDrawing))
    return false;
  if (found) picked = ReadRecordFile(work);
  if (picked.empty()) {
    EmptyPickedContour();
    return false;
  }
  path = isStart ? Reversed(picked, CurrentLayerColour()) : picked;
  return true;
}

// Flashes the gap between two ends: the line, or a small box around them
// when the line would be too short to see.
void FlashGap(const TElementRec& e, const TElementRec& s) {
  if (DrawingState != 2) return;
  for (int16_t colour : {int16_t(kSelectedColour), BackgroundColour}) {
    SetColorMode(platform::kRop2CopyPen, colour);
    if (RecordDistance(e, s) * ScaleX > 8) {
      MoveToWorld(e.X, e.Y);
      LineToWorld(s.X, s.Y);
    } else {
      int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      WorldToScreen(x1, y1, e.X, e.Y);
      WorldToScreen(x2, y2, s.X, s.Y);
      DrawRectOutline(std::min(x1, x2) - 2, std::min(y1, y2) - 2, std::max(x1, x2) + 2,
                      std::max(y1, y2) + 2);
    }
  }
}

}  // namespace

bool CutContourByNearestEnd(const std::string& layerFile, const std::string& targetFile,
                            const TProfilePointRec& point, bool& isStart, bool& found,
                            float maximum, bool behind) {
  found = false;
  isStart = true;
  const TRecordList records = ReadRecordFile(layerFile);
  const TElementRec p{kOpDraw, point.X, point.Y, 0};
  float best = maximum;
  int32_t result = -1, contourStart = -1;
  bool hasDraw = false;
  TElementRec last{};
  auto test = [&](const TElementRec& r, bool start) {
    const float d = RecordDistance(r, p);
    if (d < best) {
      best = d;
      result = contourStart;
      isStart = start;
    }
  };
  for (int32_t i = 0; i < int32_t(records.size()); ++i) {
    const TElementRec& r = records[size_t(i)];
    if (r.Op == kOpMove) {
      if (hasDraw) test(last, false);
      contourStart = i;
      hasDraw = false;
    } else if (IsDrawTo(r.Op) && contourStart >= 0) {
      if (!hasDraw) test(records[size_t(contourStart)], true);
      hasDraw = true;
      last = r;
    }
  }
  if (hasDraw) test(last, false);
  if (result < 0) {
    isStart = true;
    return true;
  }
  int32_t end = result + 1;
  while (end < int32_t(records.size()) && records[size_t(end)].Op != kOpMove) ++end;
  const TRecordList contour(records.begin() + result, records.begin() + end);
  const int64_t bytes = int64_t(sizeof(TElementRec));
  const int64_t held = behind && FileExists(targetFile) ? GetFileSize(targetFile) : 0;
  if (behind ? !AppendRecordFile(targetFile, contour) : !WriteWorkRecords(targetFile, contour))
    return false;
  DrawRecordList(contour, kSelectedColour);
  if (targetFile == SelectionFilePath()) {
    // A cut into the selection file: the layer is replaced whole once the
    // selection's mark says so, and the contour is then the user's.
    TRecordList rest(records.begin(), records.begin() + result);
    rest.insert(rest.end(), records.begin() + end, records.end());
    if (!BeginCutIntoSelection(layerFile, int64_t(records.size()) * bytes,
                               int64_t(rest.size()) * bytes, held) ||
        !ReplaceRecordFile(layerFile, rest)) {
      TruncateBytes(targetFile, held);
      return false;
    }
    EndCutIntoSelection(layerFile);
  } else if (!RemoveRecordRange(layerFile, result, end)) {
    TruncateBytes(targetFile, held);
    return false;
  }
  found = true;
  return true;
}

void ReadEndRecord(const std::string& fileName, uint8_t kind, TElementRec& record) {
  const TRecordList records = ReadRecordFile(fileName);
  record = TElementRec{};
  if (records.empty()) return;
  record = kind == kOpMove ? records.front() : records.back();
}

TRecordList ReversedAsOneContour(const TRecordList& records) {
  TRecordList out(records.rbegin(), records.rend());
  for (size_t i = 0; i < out.size(); ++i) out[i].Op = i == 0 ? kOpMove : kOpDraw;
  return out;
}

TRecordList JoinEndToStart(const TRecordList& a, const TRecordList& b, bool& bridge) {
  bridge = false;
  if (a.empty()) return b;
  if (b.empty()) return a;
  bridge = RecordDistance(a.back(), b.front()) > kJoinMergeGap;
  TRecordList out = a;
  out.insert(out.end(), b.begin() + (bridge ? 0 : 1), b.end());
  if (bridge) out[a.size()].Op = kOpDraw;
  return out;
}

TRecordList CloseOntoStart(const TRecordList& contour, bool& bridge) {
  bridge = false;
  if (contour.empty()) return contour;
  TRecordList out = contour;
  TElementRec closing = contour.front();
  closing.Op = kOpDraw;
  bridge = RecordDistance(contour.back(), contour.front()) > kJoinMergeGap;
  if (bridge || out.size() < 2) out.push_back(closing);
  else out.back() = closing;
  return out;
}

int32_t NearestSegmentContourStart(const TRecordList& records, float x, float y) {
  float best = kAnyDistance;
  int32_t result = 0, contourStart = 0;
  float px = 0, py = 0;
  for (int32_t i = 0; i < int32_t(records.size()); ++i) {
    const TElementRec& r = records[size_t(i)];
    if (IsDrawTo(r.Op)) {
      const float d = ContourSegmentDistance(x, y, px, py, r.X, r.Y);
      if (d < best) {
        best = d;
        result = contourStart;
      }
      px = r.X, py = r.Y;
    } else if (r.Op == kOpMove || r.Op == 27) {
      contourStart = i;
      px = r.X, py = r.Y;
    }
  }
  return result;
}

void JoinTwoLines() {
  const std::string layer = CurrentLayerPath(), work = WorkFilePath(kSelectionFileName);
  const int16_t colour = CurrentLayerColour();
  TRecordList picked, path;
  if (!TakeLineByPickedEnd(picked, path)) return;
  const TElementRec s1 = path.front();
  TProfilePointRec c{};
  bool typed = false;
  if (RubberBandPoint(path.back(), c, typed)) {
    // The second line joins the first in the selection file, behind it,
    // where a close or a later start finds both until the joined one stands
    // in the layer.
    const float r = RecordDistance(s1, TElementRec{kOpDraw, c.X, c.Y, 0});
    bool secondIsStart = false, second = false;
    if (!CutContourByNearestEnd(layer, work, c, secondIsStart, second, r, true)) {
      HandPickedContoursBack(picked);
      return;
    }
    if (second) {
      const TRecordList taken = RecordsBehind(work, picked.size());
      picked.insert(picked.end(), taken.begin(), taken.end());
      const TRecordList turned = secondIsStart ? taken : Reversed(taken, colour);
      if (!turned.empty()) {
        path.push_back(DrawTo(turned.front().X, turned.front().Y, 0));
        path.insert(path.end(), turned.begin() + 1, turned.end());
      }
    } else {
      TElementRec closing = s1;
      closing.Op = kOpDraw;
      path.push_back(closing);
    }
  }
  ReplacePickedContours(path, picked);
}

void ContinueContour() {
  TRecordList picked, path;
  if (!TakeLineByPickedEnd(picked, path)) return;
  TProfilePointRec c{};
  bool typed = false;
  if (RubberBandPoint(path.back(), c, typed)) {
    if (!typed) SnapPoint(c, SnapLayerSelector);
    path.push_back(DrawTo(c.X, c.Y, 0));
  }
  ReplacePickedContours(path, picked);
}

void JoinAtEndPoints() {
  if (!DeselectAndCheck(7)) return;
  TProfilePointRec p{};
  if (!ClickedPoint(GetTextRaw(kTextPickPoint), p)) return;
  SaveUndo(kUndoCurrentLayer);
  const std::string layer = CurrentLayerPath();
  const std::string work = WorkFilePath(kSelectionFileName);
  uint8_t k1 = 0, k2 = 0;
  // Both contours wait in the selection file, where a later start finds
  // them, until the joined one stands in the layer: the first, then the
  // second behind it.
  TakeContourByEndPoint(layer, work, p, kAnyDistance, kPickCut, k1);
  if (k1 == 0) {
    EmptyPickedContour();
    return;
  }
  TRecordList picked = ReadRecordFile(work);
  const TRecordList one = picked;
  const bool others = HoldsContour(layer);
  TakeContourByEndPoint(layer, work, p, kAnyDistance, kPickCut | kPickAppend, k2);
  // A take at any distance finds a contour while the layer holds one: none
  // taken then means its write failed (shown).
  if (k2 == 0 && others) {
    HandPickedContoursBack(picked);
    return;
  }
  bool bridge = false;
  TRecordList result;
  if (k2 != 0) {
    const TRecordList taken = RecordsBehind(work, one.size());
    picked.insert(picked.end(), taken.begin(), taken.end());
    bool secondAtStart = k2 == kOpMove;
    const bool turn = (k1 == kOpMove) == secondAtStart;
    if (turn) secondAtStart = !secondAtStart;
    const TRecordList two = turn ? ReversedAsOneContour(taken) : taken;
    const TRecordList& a = secondAtStart ? one : two;
    const TRecordList& b = secondAtStart ? two : one;
    if (!a.empty() && !b.empty()) FlashGap(a.back(), b.front());
    result = JoinEndToStart(a, b, bridge);
    if (!bridge) DrawRecordList(b, BackgroundColour);
  } else {
    if (!one.empty()) FlashGap(one.back(), one.front());
    result = CloseOntoStart(one, bridge);
    if (!bridge) DrawRecordList(one, BackgroundColour);
  }
  ReplacePickedContours(result, picked);
}

void DeleteContourAtPoint(const std::string& fileName) {
  // The deleted contour passes through the selection file: a selection that
  // cannot go back first stays as it is.
  if (!GiveSelectionBack(CurrentLayerPath(), kCopyDraw)) return;
  if (ReadRecordFile(fileName).empty()) {
    ShowError(kTextNothingToWorkOn);
    return;
  }
  TProfilePointRec p{};
  InputPoint(GetTextRaw(kTextPickPoint), p);
  if (p.Op != kPointGiven) return;
  SaveUndo(kUndoCurrentLayer);
  const TRecordList records = ReadRecordFile(fileName);
  if (!records.empty()) {
    const int32_t start = NearestSegmentContourStart(records, p.X, p.Y);
    int32_t end = start + 1;
    while (end < int32_t(records.size()) && IsDrawTo(records[size_t(end)].Op)) ++end;
    const TRecordList contour(records.begin() + start, records.begin() + end);
    const std::string work = WorkFilePath(kSelectionFileName);
    if (WriteWorkRecords(work, contour)) {
      DrawRecordList(contour, kSelectedColour);
      WaitMouseRelease();
      if (RemoveRecordRange(fileName, start, end)) DrawRecordList(contour, BackgroundColour);
    }
  }
  ClearStatusLine();
  EmptyPickedContour();
}

}  // namespace zarn
