#include "drawing/vertex_edit.h"

#include <array>
#include <cmath>
#include <string>

#include "construct/help_lines.h"
#include "construct/input_aids.h"
#include "drawing/contour_picking.h"
#include "drawing/contour_tool_files.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr int16_t kTextPointPrompt = 32;
constexpr int16_t kTextDepthTitle = 3300;
constexpr int16_t kTextDepthLabel = 2911;
constexpr float kRectanglePixels = 6.0f;
constexpr float kMostDepth = 9999.999f;

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

bool Same(const TElementRec& a, const TElementRec& b) {
  return SamePoint(PointXY(a.X, a.Y), PointXY(b.X, b.Y));
}

bool Inside(const TElementRec& r, const TBoxRec& box) {
  return r.X >= box.Min.X && r.X <= box.Max.X && r.Y >= box.Min.Y && r.Y <= box.Max.Y;
}

bool DoubledStart(const TContourRecords& c) {
  return c.size() >= 2 && c[0].Op == kOpMove && c[1].Op == kOpDraw3D && Same(c[0], c[1]);
}

void GiveDepth(TElementRec& r, float z) {
  r.Op = kOpDraw3D;
  r.Z = z;
}

std::string LayerPath() {
  std::string layer;
  CurrentLayerFileName(layer);
  return layer;
}

// The edited records go through a work file to the end of the current
// layer, drawn in the layer's colour when asked, in place of the picked
// originals (ReplaceSelectionBy), which wait in the selection file
// meanwhile: when the edit cannot be written whole (text 8 shown, the
// layer as it was) they stay selected, not dropped.
void AppendToLayer(const TContourRecords& records, bool draw) {
  const std::string edited = NumberedWorkFile(4), layer = LayerPath();
  HideCursor();
  TBytesStamp stamp;
  if (!WriteWorkRecords(edited, records) || !StampLeadingBytes(edited, -1, stamp) ||
      !ReplaceSelectionBy(layer, stamp, [&] {
        return CopyComplete(edited, layer, draw ? kCopyDraw : 0, CurrentLayerColour());
      }))
    SelectionActive = 1;
}

// The common start: the picked point, then a click or a dragged rectangle,
// then the undo snapshot of the current layer. False when abandoned.
struct VertexPick {
  TProfilePointRec Point{};
  TBoxRec Box{};
  bool Rectangle = false;
};

bool StartPick(VertexPick& pick) {
  TProfilePointRec p{};
  p.Op = kPointWatchPanels;
  InputPoint(GetTextRaw(kTextPointPrompt), p);
  if (p.Op != kPointGiven || MouseButtonState != kButtonLeft) return false;
  // A press outside the drawing area (on a top button, say) is no pick: the
  // command ends before its snapshot and the press goes to what lies there.
  const bool pressed = (MouseButtons() & kButtonLeft) != 0;
  if (pressed && (CursorX < ScreenLeft || CursorX > ScreenRight || CursorY < ScreenTop ||
                  CursorY > ScreenBottom))
    return false;
  pick.Point = p;
  pick.Box = TBoxRec{{1, p.X, p.Y}, {5, p.X, p.Y}};
  pick.Rectangle = DragPickRectangle(pick.Box);
  SaveUndo(kUndoCurrentLayer);
  // The pick goes into the selection file: one of the user's there stays
  // (text 8 shown) and nothing is picked.
  return DiscardSelection();
}

// The picked contour (cut from the layer into the selection file) and the
// index of its vertex nearest to the picked point; false when none.
bool PickOne(const VertexPick& pick, uint8_t flags, TContourRecords& contour, int32_t& index) {
  uint8_t found = 0;
  PickContour(LayerPath(), pick.Point, flags, found);
  if (found == 0) return false;
  TProfilePointRec p = pick.Point;
  index = 0;
  FileBoxFromArray(SelectionFilePath(), p, index, 0);
  contour = LoadRecordList(SelectionFilePath());
  if (contour.empty()) return false;
  index = std::clamp<int32_t>(index, 0, int32_t(contour.size()) - 1);
  return true;
}

void EndCommand() {
  // A pick whose edit could not be written stays selected.
  if (SelectionActive) RequestRedraw(kViewDrawing);
  else DropSelection();
  UpdateCurrentLayerCount();
  MouseButtonState = kButtonLeft;
}

// The depth dialog; false when cancelled.
bool AskDepth(float& z) {
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(kTextDepthLabel, -39);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = 0;
  f.Max = kMostDepth;
  f.Value = z < 0 || !std::isfinite(z) ? 0 : std::fmin(z, kMostDepth);
  RunFieldDialogPlain(GetText(kTextDepthTitle, -39), fields, 1);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  z = fields[0].Value;
  return true;
}

void ShowVertexPosition(float x, float y) {
  std::string tx, ty;
  RealToText(0, 4, tx, x);
  RealToText(0, 4, ty, y);
  ShowStatusInfoText("X=" + tx + " Y=" + ty);
}

// The three points of the rubber band of vertex i: its neighbours and the
// vertex at (x, y).
std::array<TElementRec, 3> BandPoints(const TContourRecords& c, int32_t i, bool closed, float x,
                                      float y) {
  const int32_t n = int32_t(c.size());
  const TElementRec v = MakeElementRec(kOpDraw, x, y, 0);
  if (n < 2) return {v, v, v};
  if (i == 0) return {v, v, c[1]};
  if (i == n - 1) return {c[size_t(n - 2)], v, closed ? c[1] : v};
  return {c[size_t(i - 1)], v, c[size_t(i + 1)]};
}

void DrawBand(const std::array<TElementRec, 3>& band) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(band[0].X, band[0].Y);
  LineToWorld(band[1].X, band[1].Y);
  LineToWorld(band[2].X, band[2].Y);
  SetWriteMode(kCopy);
}

// The target of a move: the typed X Y, else the pointer.
void MoveTarget(const std::string& typed, float cx, float cy, float& x, float& y) {
  TPointTriple values{};
  uint8_t count = 0;
  if (!typed.empty()) ParsePointText(typed, values, 0, count);
  if (count >= 2) x = values[0].X, y = values[0].Y;
  else x = cx, y = cy;
}

void MoveOneVertex(TContourRecords& c, int32_t i) {
  const bool closed = ContourClosed(c);
  const TElementRec old = c[size_t(i)];
  float cx = old.X, cy = old.Y;
  DrawBand(BandPoints(c, i, closed, cx, cy));
  ShowInputPrompt(GetText(kTextPointPrompt, -39));
  ShowVertexPosition(old.X, old.Y);
  WaitMouseRelease();
  ClearKeyQueue();
  std::string typed;
  const TProfilePointRec reference = MakeProfilePointRec(0, old.X, old.Y);
  // The click's own poll places the point where the pointer was pressed.
  for (;;) {
    SnapInputStepAxis(reference, typed);
    if (MouseWorld.X != cx || MouseWorld.Y != cy) {
      DrawBand(BandPoints(c, i, closed, cx, cy));
      cx = MouseWorld.X, cy = MouseWorld.Y;
      DrawBand(BandPoints(c, i, closed, cx, cy));
      ShowVertexPosition(cx, cy);
    }
    if (MouseButtonState != kButtonNone) break;
  }
  DrawBand(BandPoints(c, i, closed, cx, cy));
  const uint8_t buttons = MouseButtonState;
  ClearStatusLine();
  float x = 0, y = 0;
  MoveTarget(typed, cx, cy, x, y);
  TElementRec moved = old;
  bool cancelled = buttons == kButtonRight;
  if (old.Op == kOpDraw3D) {
    // The right button puts the vertex back; the editor then works on the
    // old point, and cancelling it leaves everything as it was.
    if (!cancelled) moved.X = x, moved.Y = y;
    const bool accepted = EditPoint3D(moved);
    if (cancelled && accepted) cancelled = false;
  } else {
    moved.X = x, moved.Y = y;
  }
  if (cancelled) return;
  HideCursor();
  DrawElementFile(SelectionFilePath(), kCopy, BackgroundColour, kIgnoreLayerColours);
  MoveContourVertex(c, i, moved.X, moved.Y);
  if (old.Op == kOpDraw3D) c[size_t(i)].Z = moved.Z;
}

// The preview of a rectangle move: every record, those in the box
// displaced by (dx, dy).
void DrawBoxMovePreview(const TContourRecords& records, const TBoxRec& box, float dx, float dy) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  for (const TElementRec& r : records) {
    if (!IsPointOp(r.Op)) continue;
    const bool in = Inside(r, box);
    const float x = in ? r.X + dx : r.X, y = in ? r.Y + dy : r.Y;
    if (r.Op == kOpMove) MoveToWorld(x, y);
    else LineToWorld(x, y);
  }
  SetWriteMode(kCopy);
}

void MoveBoxVertices(TContourRecords& records, const TBoxRec& box) {
  const TElementRec* anchor = nullptr;
  for (const TElementRec& r : records)
    if (IsPointOp(r.Op) && Inside(r, box)) {
      anchor = &r;
      break;
    }
  if (anchor == nullptr) return;
  const float rx = anchor->X, ry = anchor->Y;
  ShowInputPrompt(GetText(kTextPointPrompt, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  float cx = rx, cy = ry;
  DrawBoxMovePreview(records, box, 0, 0);
  std::string typed;
  const TProfilePointRec reference = MakeProfilePointRec(0, rx, ry);
  for (;;) {
    SnapInputStepAxis(reference, typed);
    if (MouseWorld.X != cx || MouseWorld.Y != cy) {
      DrawBoxMovePreview(records, box, cx - rx, cy - ry);
      cx = MouseWorld.X, cy = MouseWorld.Y;
      DrawBoxMovePreview(records, box, cx - rx, cy - ry);
    }
    if (MouseButtonState != kButtonNone) break;
  }
  DrawBoxMovePreview(records, box, cx - rx, cy - ry);
  const uint8_t buttons = MouseButtonState;
  ClearStatusLine();
  if (buttons == kButtonRight) return;
  float x = 0, y = 0;
  MoveTarget(typed, cx, cy, x, y);
  HideCursor();
  DrawElementFile(SelectionFilePath(), kCopy, BackgroundColour, kIgnoreLayerColours);
  MoveVerticesInBox(records, box, x - rx, y - ry);
}

}  // namespace

// --- Records in memory ----------------------------------------------------------------------

bool ContourClosed(const TContourRecords& c) { return c.size() >= 3 && Same(c.front(), c.back()); }

bool DeleteContourVertex(TContourRecords& c, int32_t i) {
  const int32_t n = int32_t(c.size());
  if (n <= 2) return false;
  auto newStart = [&](size_t k) {
    c[0] = c[k];
    c[0].Op = kOpMove;
    c[0].Z = 0;
  };
  if (i >= n - 1) {
    // The closing vertex: the contour stays closed, from the vertex before.
    if (ContourClosed(c)) newStart(size_t(n - 2));
    c.pop_back();
  } else if (i <= 0) {
    if (c[1].Op == kOpDraw3D) return true;
    c.erase(c.begin());
    c[0].Op = kOpMove;
    c[0].Z = 0;
  } else if (i == 1 && DoubledStart(c)) {
    const bool closed = ContourClosed(c);
    newStart(2);
    c.erase(c.begin() + 1);
    if (closed) c.pop_back();
  } else {
    c.erase(c.begin() + i);
  }
  return true;
}

TContourRecords DeleteVerticesInBox(const TContourRecords& records, const TBoxRec& box) {
  std::vector<TContourRecords> contours;
  float tag = 0;
  bool started = false;
  for (const TElementRec& r : records) {
    if (!IsPointOp(r.Op)) continue;
    if (r.Op == kOpMove) tag = r.Z, started = false;
    if (Inside(r, box)) continue;
    if (!started) {
      // A contour whose start was removed begins anew at its first kept
      // point, rather than being joined to the contour before it.
      contours.emplace_back();
      TElementRec start = r;
      start.Op = kOpMove;
      start.Z = r.Op == kOpMove ? r.Z : tag;
      contours.back().push_back(start);
      if (r.Op == kOpDraw3D) contours.back().push_back(r);
      started = true;
      continue;
    }
    contours.back().push_back(r);
  }
  TContourRecords out;
  for (const TContourRecords& c : contours)
    if (c.size() >= 2) out.insert(out.end(), c.begin(), c.end());
  return out;
}

void MoveContourVertex(TContourRecords& c, int32_t i, float x, float y) {
  const int32_t n = int32_t(c.size());
  if (i < 0 || i >= n) return;
  const bool closed = ContourClosed(c), doubled = DoubledStart(c);
  auto place = [&](size_t k) { c[k].X = x, c[k].Y = y; };
  place(size_t(i));
  if (i == 0) c[0].Op = kOpMove;
  if (i == n - 1 && closed) place(0);
  // A doubled start goes with its move-to, so that no stray segment is left.
  if (doubled && (i == 0 || (i == n - 1 && closed))) place(1);
}

void MoveVerticesInBox(TContourRecords& records, const TBoxRec& box, float dx, float dy) {
  for (TElementRec& r : records)
    if (IsPointOp(r.Op) && Inside(r, box)) r.X += dx, r.Y += dy;
}

int32_t SetContourVertexDepth(TContourRecords& c, int32_t i, float z) {
  const int32_t n = int32_t(c.size());
  if (i < 0 || i >= n) return i;
  if (i <= 1 && n >= 2 && Same(c[0], c[1])) {
    GiveDepth(c[1], z);
    return 1;
  }
  if (i == 0) {
    TElementRec start = c[0];
    GiveDepth(start, z);
    c.insert(c.begin() + 1, start);
    return 1;
  }
  if (i == 1) {
    GiveDepth(c[1], z);
    TElementRec start = c[0];
    start.Op = kOpDraw;
    c.insert(c.begin() + 1, start);
    return 2;
  }
  const bool closed = ContourClosed(c);
  GiveDepth(c[size_t(i)], z);
  if (i == n - 1 && closed) {
    if (Same(c[0], c[1])) {
      GiveDepth(c[1], z);
      return i;
    }
    TElementRec start = c[0];
    GiveDepth(start, z);
    c.insert(c.begin() + 1, start);
    return n;
  }
  return i;
}

void SetDepthInBox(TContourRecords& records, const TBoxRec& box, float z) {
  TContourRecords out;
  out.reserve(records.size());
  size_t k = 0;
  while (k < records.size()) {
    size_t end = k + 1;
    while (end < records.size() && records[end].Op != kOpMove) ++end;
    TContourRecords run(records.begin() + long(k), records.begin() + long(end));
    if (run[0].Op == kOpMove) {
      for (int32_t j = 0; j < int32_t(run.size()); ++j)
        if (IsPointOp(run[size_t(j)].Op) && Inside(run[size_t(j)], box))
          j = SetContourVertexDepth(run, j, z);
    } else {
      for (TElementRec& r : run)
        if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && Inside(r, box)) GiveDepth(r, z);
    }
    out.insert(out.end(), run.begin(), run.end());
    k = end;
  }
  records.swap(out);
}

// --- The picking rectangle ------------------------------------------------------------------

bool DragPickRectangle(TBoxRec& rectangle) {
  Delay(20);
  if ((MouseButtons() & kButtonLeft) == 0) return false;
  auto draw = [&] {
    HideCursor();
    SetColorMode(platform::kRop2XorPen, RubberBandColour);
    DrawBox(rectangle);
    SetWriteMode(kCopy);
  };
  draw();
  for (;;) {
    PollInput();
    const bool released = (MouseButtonState & kButtonLeft) == 0;
    if (MouseWorld.X != rectangle.Max.X || MouseWorld.Y != rectangle.Max.Y) {
      draw();
      rectangle.Max.X = MouseWorld.X, rectangle.Max.Y = MouseWorld.Y;
      draw();
    }
    if (released) break;
    Delay(1);
  }
  draw();
  const float x1 = rectangle.Min.X, y1 = rectangle.Min.Y;
  const float x2 = rectangle.Max.X, y2 = rectangle.Max.Y;
  rectangle.Min.X = std::fmin(x1, x2), rectangle.Min.Y = std::fmin(y1, y2);
  rectangle.Max.X = std::fmax(x1, x2), rectangle.Max.Y = std::fmax(y1, y2);
  const float least = ScaleX > 0 ? kRectanglePixels / ScaleX : kRectanglePixels;
  return rectangle.Max.X - rectangle.Min.X > least && rectangle.Max.Y - rectangle.Min.Y > least;
}

// --- The commands ---------------------------------------------------------------------------

void DeleteVertices(uint8_t flag) {
  if (flag != 0) {
    if (!DeselectAndCheck(7)) return;
  } else {
    // The selection file is the command's work file: a selection goes back
    // to its layer first rather than being emptied with it.
    if (!Deselect()) return;
  }
  VertexPick pick;
  if (!StartPick(pick)) return;
  if (pick.Rectangle) {
    uint8_t found = 0;
    SelectInRectangle(LayerPath(), pick.Box, kRectLoose | kRectDrawErase, found);
    if (found != 0)
      AppendToLayer(DeleteVerticesInBox(LoadRecordList(SelectionFilePath()), pick.Box), true);
  } else {
    TContourRecords contour;
    int32_t index = 0;
    if (PickOne(pick, kPickCut | kPickDrawErase, contour, index) &&
        DeleteContourVertex(contour, index))
      AppendToLayer(contour, true);
  }
  EndCommand();
}

void MoveVertices() {
  if (!DeselectAndCheck(7)) return;
  VertexPick pick;
  if (!StartPick(pick)) return;
  if (pick.Rectangle) {
    uint8_t found = 0;
    SelectInRectangle(LayerPath(), pick.Box, kRectLoose, found);
    if (found != 0) {
      TContourRecords records = LoadRecordList(SelectionFilePath());
      MoveBoxVertices(records, pick.Box);
      AppendToLayer(records, true);
    }
  } else {
    TContourRecords contour;
    int32_t index = 0;
    if (PickOne(pick, kPickCut, contour, index)) {
      MoveOneVertex(contour, index);
      AppendToLayer(contour, true);
    }
  }
  EndCommand();
}

void SetVertexDepth() {
  if (!DeselectAndCheck(5)) return;
  VertexPick pick;
  if (!StartPick(pick)) return;
  if (pick.Rectangle) {
    float z = 0;
    if (AskDepth(z)) {
      TContourRecords records = LoadRecordList(LayerPath());
      SetDepthInBox(records, pick.Box, z);
      // The whole layer is rewritten: by a renamed copy, so a short write
      // (text 8) leaves it as it was.
      if (!records.empty()) ReplaceRecordFile(LayerPath(), records);
    }
  } else {
    TContourRecords contour;
    int32_t index = 0;
    if (PickOne(pick, kPickCut, contour, index)) {
      float z = contour[size_t(index)].Z;
      if (AskDepth(z)) SetContourVertexDepth(contour, index, z);
      AppendToLayer(contour, false);
    }
  }
  EndCommand();
}

}  // namespace zarn
