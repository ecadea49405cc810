/*
 * Replaces contours by simpler geometry: a sharp corner, a rectangle, circle or ellipse, or drill
 * points. The corner command cuts a contour out of its file into a work file, notes where it
 * crosses the pick box, intersects the two outside segments and appends the result to the file it
 * came from. The other commands pick into the selection file, build the new records in memory and
 * finish in EndReplacing, which drops the picked contours or gives them back.
 */
#include "drawing/corner_restore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/segment_edits.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "drawing/vertex_edit.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

int16_t CornerBoxHalfWidth = 10, CornerBoxHalfHeight = 10;

namespace {

constexpr int16_t kSelectedColour = 12;
constexpr uint16_t kTextPickCorner = 64;
constexpr uint16_t kTextTakeFarCorner = 44;
// Stands for "no crossing" when two X values are compared; it has to exceed the real ones so that
// the leg that does cross counts as the left one.
constexpr float kNoCrossingX = 10000.0f;
constexpr double kFullTurn = 6.28318530717958647692;

bool InBox(const TElementRec& r, const TBoxRec& box) {
  return r.X >= box.Min.X && r.X <= box.Max.X && r.Y >= box.Min.Y && r.Y <= box.Max.Y;
}

bool IsVertex(uint8_t op) { return op == kOpDraw || op == kOpMove; }

// X where the segment a-b crosses the level y (strictly inside it), else
// the far value.
float LevelCrossingX(const TElementRec& a, const TElementRec& b, float y) {
  const float dy = b.Y - a.Y;
  if (dy == 0) return kNoCrossingX;
  const float t = (y - a.Y) / dy;
  if (!(t > 0 && t < 1)) return kNoCrossingX;
  return a.X + (b.X - a.X) * t;
}

// Drawing the same outline twice restores the pixels, so each showing call needs a second one with
// the same centre and half sizes before either changes.
void XorPickBox(int16_t x, int16_t y) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2XorPen, kSelectedColour);
  DrawRectOutline(x - CornerBoxHalfWidth, y - CornerBoxHalfHeight, x + CornerBoxHalfWidth,
                  y + CornerBoxHalfHeight);
  SetWriteMode(platform::kRop2CopyPen);
}

void XorLine(float x1, float y1, float x2, float y2) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2XorPen, kSelectedColour);
  MoveToWorld(x1, y1);
  LineToWorldOrDot(x2, y2);
  SetWriteMode(platform::kRop2CopyPen);
}

// The pick of ReplaceByShape and ContoursToDrillPoints: a rectangle moves
// the contours lying wholly inside it into the selection file, a click the
// contour of the nearest segment. False when nothing was picked with the
// left button.
bool PickContoursForReplacing(bool& byRectangle) {
  TProfilePointRec p{};
  InputPoint(GetTextRaw(32), p);
  if (p.Op != kPointGiven || MouseButtonState != kButtonLeft) return false;
  TBoxRec box{{1, p.X, p.Y}, {5, p.X, p.Y}};
  byRectangle = DragPickRectangle(box);
  // Saved before the pick, because picking takes contours out of the layer.
  SaveUndo(kUndoCurrentLayer);
  const std::string layer = CurrentLayerPath();
  // The picks go into the selection file: one of the user's there stays
  // (text 8 shown) and nothing is picked.
  if (!DiscardSelection()) return false;
  uint8_t found = 0;
  if (byRectangle) {
    SelectInRectangle(layer, box, 0, found);
    DrawElementFile(SelectionFilePath(), platform::kRop2CopyPen, kSelectedColour, 0);
  } else {
    PickContour(layer, p, kPickSegmentRule | kPickCut, found);
  }
  return true;
}

// The box of the moves and draws.
TBoxRec PositionBox(const TRecordList& records) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The first position seeds the box; growing it from 0, 0 would stretch it to the origin. A list
  // without positions gives a box of zeros.
  bool any = false;
  for (const TElementRec& r : records) {
    if (r.Op != kOpMove && r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    const float x = r.X, y = r.Y;
    if (!any) {
      x1 = x2 = x, y1 = y2 = y;
      any = true;
    }
    x1 = std::min(x1, x), x2 = std::max(x2, x);
    y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  return TBoxRec{{1, x1, y1}, {5, x2, y2}};
}

// The picked contours are dropped once their replacement stands in the
// layer; otherwise they go back to it, and stay selected when even that
// cannot be written whole (text 8 shown).
void EndReplacing(bool replaced) {
  SelectionActive = 1;
  if (replaced) DropSelection();
  else if (!GiveSelectionBack(CurrentLayerPath(), kCopyDropHeaders | kCopyDraw))
    RequestRedraw(kViewDrawing);
  MouseButtonState = kButtonLeft;
}

}  // namespace

// --- Corner restore ---------------------------------------------------------------------

TBoxCrossing FindContourInBox(const TRecordList& records, const TBoxRec& box) {
  const int32_t n = int32_t(records.size());
  TBoxCrossing c;
  int32_t start = -1;
  // Each contour is looked at on its own: the search starts afresh at every
  // move-to until one contour has both indexes.
  for (int32_t i = 0; i < n; ++i) {
    const TElementRec& r = records[size_t(i)];
    if (!IsVertex(r.Op)) continue;
    const bool inside = InBox(r, box);
    if (r.Op == kOpMove) {
      start = i;
      c.StartInside = inside;
      c.Exit = c.Entry = -1;
      continue;
    }
    if (start < 0) continue;
    // Vertices lying out, out, in, in, out give Entry 2 and Exit 4. With the start inside, in, in,
    // out, out, in gives Exit 2 and Entry 4. Each index names the first vertex found on the other
    // side of the box edge.
    if (!c.StartInside) {
      if (c.Entry < 0 && inside) c.Entry = i;
      else if (c.Entry >= 0 && !inside) c.Exit = i;
    } else {
      if (c.Exit < 0 && !inside) c.Exit = i;
      else if (c.Exit >= 0 && inside) c.Entry = i;
    }
    if (c.Exit >= 0 && c.Entry >= 0) {
      int32_t end = start + 1;
      while (end < n && records[size_t(end)].Op != kOpMove) ++end;
      c.Found = true;
      c.First = start;
      c.End = end;
      // The indexes become relative to the contour's own first record: an Exit of 9 in a contour
      // starting at record 7 becomes 2.
      c.Exit -= start;
      c.Entry -= start;
      return c;
    }
  }
  return TBoxCrossing{};
}

void CutFirstContourInBox(const std::string& source, const std::string& target,
                          const TBoxRec& box, bool& startInside, int32_t& exit, int32_t& entry) {
  const TRecordList records = ReadRecordFile(source);
  const TBoxCrossing c = FindContourInBox(records, box);
  startInside = c.StartInside;
  exit = entry = -1;
  if (!c.Found) return;
  const TRecordList contour(records.begin() + c.First, records.begin() + c.End);
  // The copy is written before the original is removed, so a failed write leaves the source
  // untouched. When the removal fails the copy is emptied, which keeps the caller from appending
  // the contour a second time, and both indexes stay -1.
  if (!WriteWorkRecords(target, contour)) return;
  if (!RemoveRecordRange(source, c.First, c.End)) {
    CreateEmptyFile(target);
    return;
  }
  DrawRecordList(contour, BackgroundColour);
  exit = c.Exit;
  entry = c.Entry;
}

bool RestoredCornerPoint(const TRecordList& contour, bool startInside, int32_t exit,
                         int32_t entry, float& x, float& y) {
  const int32_t h = int32_t(contour.size());
  if (exit < 1 || entry < 0 || exit >= h || entry >= h) return false;
  if (std::abs(exit - entry) <= 1) return false;
  // A single vertex between the two segments is already a sharp corner, so at least two must lie
  // inside. With the start inside, these are the records before exit and those from entry on, and
  // the closing record repeats the start: h 6, exit 1 and entry 5 give 2, which is too few.
  if (!startInside && exit - entry <= 1) return false;
  if (startInside && h + exit - entry <= 2) return false;
  // For (0,0), (8,0), (10,2), (10,10) with the middle two in the box, entry is 1 and exit is 3.
  // The segments (0,0)-(8,0) and (10,2)-(10,10) are extended until they meet at (10,0).
  const TElementRec entering[2] = {entry == 0 ? contour[0] : contour[size_t(entry - 1)],
                                   entry == 0 ? contour[size_t(h - 1)] : contour[size_t(entry)]};
  const TElementRec leaving[2] = {contour[size_t(exit - 1)], contour[size_t(exit)]};
  TElementRec corner{};
  if (!LineCrossing(entering, leaving, corner)) return false;
  x = corner.X;
  y = corner.Y;
  return true;
}

TRecordList WithRestoredCorner(const TRecordList& contour, bool startInside, int32_t exit,
                               int32_t entry, float x, float y) {
  TRecordList out;
  const TElementRec corner{kOpDraw, x, y, 0};
  if (!startInside) {
    // Records entry to exit-1 give way to the corner: of 6 records with entry 2 and exit 4,
    // records 0, 1, 4 and 5 stay and the result has 5.
    out.assign(contour.begin(), contour.begin() + entry);
    out.push_back(corner);
    out.insert(out.end(), contour.begin() + exit, contour.end());
  } else {
    // The old start lies in the part being replaced, so the corner becomes both the move-to and
    // the last draw-to, which closes the result. The new move-to takes over the Z of the old one.
    out.push_back(TElementRec{kOpMove, x, y, contour.front().Z});
    out.insert(out.end(), contour.begin() + exit, contour.begin() + entry);
    out.push_back(corner);
  }
  return out;
}

void PickPointWithBox(const std::string& prompt, TProfilePointRec& point) {
  ShowInputPrompt(prompt);
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  bool resizing = false;
  int16_t cx = 0, cy = 0;
  do {
    // Holding Ctrl switches from pointing to sizing the box. The centre is frozen where Ctrl was
    // first seen down, and the pointer's distance from it on each axis becomes the half size: 3
    // pixels give 5, 140 give 100. The old outline is removed before the sizes change.
    if (IsCtrlUp()) {
      if (resizing) XorPickBox(cx, cy);
      resizing = false;
      StatusInputStep(text);
    } else {
      PollInput();
      if (!resizing) {
        resizing = true;
        cx = MouseX, cy = MouseY;
      } else {
        XorPickBox(cx, cy);
      }
      CornerBoxHalfWidth = int16_t(std::clamp(std::abs(MouseX - cx), 5, 100));
      CornerBoxHalfHeight = int16_t(std::clamp(std::abs(MouseY - cy), 5, 100));
      XorPickBox(cx, cy);
    }
  } while (MouseButtonState == kButtonNone);
  // A click made while Ctrl is still down leaves an outline on the screen, which this call
  // removes.
  if (resizing) XorPickBox(cx, cy);
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  point.X = count == 2 ? typed[0].X : MouseWorld.X;
  point.Y = count == 2 ? typed[0].Y : MouseWorld.Y;
  point.Op = MouseButtonState == kButtonRight ? 0 : kPointGiven;
  ClearStatusLine();
}

void RestoreCorner() {
  if (!DeselectAndCheck(7)) return;
  const std::string selection = SelectionFilePath();
  // An active selection is worked on only when it holds at least two records; otherwise the
  // current layer is. The result later goes back into the same file.
  const bool fromSelection = SelectionActive != 0 && ReadRecordFile(selection).size() > 1;
  const std::string source = fromSelection ? selection : CurrentLayerPath();
  const int16_t colour = fromSelection ? kSelectedColour : CurrentLayerColour();
  const std::string work = WorkFilePath("VekAR2.TMP");
  CreateEmptyFile(work);
  TProfilePointRec p{};
  PickPointWithBox(GetTextRaw(kTextPickCorner), p);
  if (p.Op == kPointGiven && MouseButtonState == kButtonLeft) {
    SaveUndo(kUndoCurrentLayer);
    // The box is kept in pixels and turned into drawing units here: 10 pixels at a scale of 2 give
    // 5. A scale that is not positive counts as 1, which avoids a division by zero.
    const float scaleX = ScaleX > 0 ? ScaleX : 1, scaleY = ScaleY > 0 ? ScaleY : 1;
    const float hw = CornerBoxHalfWidth / scaleX, hh = CornerBoxHalfHeight / scaleY;
    const TBoxRec box{{1, p.X - hw, p.Y - hh}, {5, p.X + hw, p.Y + hh}};
    bool inside = false;
    int32_t exit = -1, entry = -1;
    CutFirstContourInBox(source, work, box, inside, exit, entry);
    const TRecordList contour = ReadRecordFile(work);
    if (!contour.empty()) {
      // The contour has already been cut out of the source, so it is its own default result and
      // goes back unchanged when no corner is found or the user declines.
      TRecordList result = contour;
      float x = 0, y = 0;
      if (RestoredCornerPoint(contour, inside, exit, entry, x, y)) {
        const float dx = x - p.X, dy = y - p.Y;
        // A corner up to three half heights from the pick is taken at once, 15 units for a half
        // height of 5. Nearly parallel segments can meet far away, so beyond that a line to the
        // corner is shown and the user decides.
        bool taken = std::sqrt(dx * dx + dy * dy) <= 3 * hh;
        if (!taken) {
          XorLine(p.X, p.Y, x, y);
          ShowInputPrompt(GetTextRaw(kTextTakeFarCorner));
          taken = AskYesNoKey();
          XorLine(p.X, p.Y, x, y);
          ClearStatusLine();
        }
        if (taken) result = WithRestoredCorner(contour, inside, exit, entry, x, y);
      }
      if (AppendRecordFile(source, result)) DrawRecordList(result, colour);
    }
  }
  CursorMode = kCursorArrow;
}

// --- Shapes ------------------------------------------------------------------------------

bool RecordsRunCounterClockwise(const TRecordList& records) {
  const int32_t n = int32_t(records.size());
  if (n < 4) return false;
  float least = 10000.0f;
  int32_t k = -1, move = 0, pivotMove = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TElementRec& r = records[size_t(i)];
    if (r.Op == kOpMove) move = i;
    if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && r.X < least) {
      least = r.X;
      k = i;
      pivotMove = move;
    }
  }
  if (k < 1) return false;
  const TElementRec& pred = records[size_t(k - 1)];
  const TElementRec& pivot = records[size_t(k)];
  // On a closed contour the last record repeats the move-to, so the neighbour after it is the
  // record behind the move-to.
  const bool wrap = k == n - 1 || records[size_t(k + 1)].Op == kOpMove;
  const int32_t s = wrap ? pivotMove + 1 : k + 1;
  if (s >= n) return false;
  const TElementRec& succ = records[size_t(s)];
  // The two legs at the leftmost draw-to are compared at one height, and the leg further left
  // decides: running down means counter-clockwise. For (0,0), (10,0), (10,10), (0,10), (0,0) the
  // pivot is (0,10) and the level 5; the first leg is horizontal and has no crossing, the second
  // crosses at X 0 and runs down, so the result is true.
  const float level = pivot.Y != pred.Y ? (pivot.Y + pred.Y) / 2 : (pivot.Y + succ.Y) / 2;
  const float predX = LevelCrossingX(pred, pivot, level);
  const float succX = LevelCrossingX(pivot, succ, level);
  return predX >= succX ? pivot.Y > succ.Y : pred.Y > pivot.Y;
}

bool ContourRunsCounterClockwise(const std::string& fileName) {
  return RecordsRunCounterClockwise(ReadRecordFile(fileName));
}

TRecordList ShapeRecords(uint8_t mode, const TBoxRec& box, char turn) {
  const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
  const bool ccw = turn == kTurnPositive;
  if (mode == kShapeRectangle) {
    TRecordList r{TElementRec{kOpMove, x1, y1, 0}};
    if (ccw) {
      r.insert(r.end(), {TElementRec{kOpDraw, x2, y1, 0}, TElementRec{kOpDraw, x2, y2, 0},
                         TElementRec{kOpDraw, x1, y2, 0}});
    } else {
      r.insert(r.end(), {TElementRec{kOpDraw, x1, y2, 0}, TElementRec{kOpDraw, x2, y2, 0},
                         TElementRec{kOpDraw, x2, y1, 0}});
    }
    r.push_back(TElementRec{kOpDraw, x1, y1, 0});
    return r;
  }
  float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  // A circle takes the mean of the two half sides as its radius: a box of 10 by 6 gives 4.
  if (mode == kShapeCircle) rx = ry = ((x2 - x1) + (y2 - y1)) / 4;
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  std::vector<TElementRec> arc(20000);
  uint16_t count = 0;
  ArcPoints(cx + rx, cy, 0, rx, ry, 0, float(ccw ? kFullTurn : -kFullTurn),
            std::span<TElementRec>(arc), count);
  TRecordList shape{TElementRec{kOpMove, cx + rx, cy, 0}};
  shape.insert(shape.end(), arc.begin(), arc.begin() + count);
  return shape;
}

char ChooseTurnDirection() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = MouseY;
  menu.Title = GetText(1656, 20);
  menu.Items[1] = GetText(356, 8);
  menu.Items[2] = GetText(357, 8);
  menu.Icons[1] = "DrehPositiv";
  menu.Icons[2] = "DrehNegativ";
  RunMenu(menu);
  if (menu.Selected == 1) return kTurnPositive;
  if (menu.Selected == 2) return kTurnNegative;
  return kTurnCancelled;
}

void ReplaceByShape(uint8_t mode) {
  if (!DeselectAndCheck(7)) return;
  bool byRectangle = false;
  if (!PickContoursForReplacing(byRectangle)) return;
  const std::string picked = SelectionFilePath();
  const TRecordList contours = ReadRecordFile(picked);
  bool replaced = false;
  if (contours.size() > 1) {
    const TBoxRec box = PositionBox(contours);
    char turn = kTurnPositive;
    // A clicked contour passes its own direction on to the shape. A rectangle can pick several
    // contours, so there the user chooses while a preview is shown.
    if (!byRectangle) {
      turn = RecordsRunCounterClockwise(contours) ? kTurnPositive : kTurnNegative;
    } else {
      const TRecordList preview = ShapeRecords(mode, box, kTurnPositive);
      DrawRecordList(preview, kSelectedColour);
      turn = ChooseTurnDirection();
      DrawRecordList(preview, BackgroundColour);
    }
    if (turn != kTurnCancelled) {
      const TRecordList shape = ShapeRecords(mode, box, turn);
      DrawRecordList(contours, BackgroundColour);
      replaced = ReplaceSelectionInCurrentLayer(shape);
    }
  }
  EndReplacing(replaced);
}

// --- Drill points ----------------------------------------------------------------------------

TRecordList DrillPointRecords(const TRecordList& records) {
  TRecordList out;
  bool any = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Each move-to ends the box of the contour before it, and the call after the loop ends the last
  // one. A box from (0,0) to (10,6) gives a move-to and a draw-to at (5,3).
  auto flush = [&] {
    if (!any) return;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    out.push_back(TElementRec{kOpMove, cx, cy, 0});
    out.push_back(TElementRec{kOpDraw, cx, cy, 0});
    any = false;
  };
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) flush();
    if (r.Op != kOpMove && r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    const float x = r.X, y = r.Y;
    if (!any) {
      x1 = x2 = x, y1 = y2 = y;
      any = true;
    } else {
      x1 = std::min(x1, x), x2 = std::max(x2, x);
      y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
  }
  flush();
  return out;
}

void ContoursToDrillPoints() {
  if (!DeselectAndCheck(7)) return;
  bool byRectangle = false;
  if (!PickContoursForReplacing(byRectangle)) return;
  const TRecordList contours = ReadRecordFile(SelectionFilePath());
  bool replaced = false;
  if (contours.size() > 1) {
    DrawRecordList(contours, BackgroundColour);
    replaced = ReplaceSelectionInCurrentLayer(DrillPointRecords(contours));
  }
  EndReplacing(replaced);
}

}  // namespace zarn
