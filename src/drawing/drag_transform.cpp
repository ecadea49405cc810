/*
 * Turns pointer positions or typed values into a map on points that moves, scales, slants or
 * rotates the selection. DragTransform loads the selection file into a DragState, settles the
 * reference point and the lengths that stand for 100%, then polls the pointer; PointerMap supplies
 * the map that DrawPreview draws with, and ApplyStep builds the final one and writes the result.
 * Previews map copies of the records, so the file and the array in memory change together in
 * ApplyStep. A preview has to be drawn a second time with the same state and pointer before either
 * changes, because the second XOR pass is what erases it.
 */
#include "drawing/drag_transform.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "construct/help_lines.h"
#include "construct/object_snap.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/selection_parking.h"
#include "drawing/selection_transform.h"
#include "drawing/undo.h"
#include "drawing/wide_lines.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Above this count the preview shows just the mapped box, so that each pointer step stays quick.
constexpr int32_t kPreviewRecordLimit = 6000;
constexpr uint16_t kTextShortWrite = 8;

// Everything one drag command works with.
struct DragState {
  // The low four bits only; kDragAbsolute stays in the mode byte that is passed along separately.
  uint8_t mode = 0;
  TElementArray array;
  TBoxRec box{};
  // True when the first record is a reference marker: the reference point is then read from it,
  // and ApplyStep saves no undo.
  bool marker = false;
  bool showRecords = true;
  double refX = 0, refY = 0;
  // The pointer's distance from the reference that means factor 1. Both are divisors, so they must
  // not be 0.
  double halfW = 1, halfH = 1;
};

// The preview's map for the pointer at (cx, cy); false when nothing is to
// be drawn (a rotation straight above, a slant of a box without height).
bool PointerMap(const DragState& s, double cx, double cy, TPointMap& map) {
  const double rx = s.refX, ry = s.refY;
  switch (s.mode) {
    case kDragMove:
    case kDragMoveX:
    case kDragMoveY: {
      const double dx = s.mode == kDragMoveY ? 0 : cx - rx;
      const double dy = s.mode == kDragMoveX ? 0 : cy - ry;
      map = [=](double& x, double& y) { x += dx, y += dy; };
      return true;
    }
    case kDragScale:
    case kDragStretchX:
    case kDragStretchY: {
      double fx = s.mode != kDragStretchY ? (cx - rx) / s.halfW : 1;
      double fy = s.mode != kDragStretchX ? (cy - ry) / s.halfH : 1;
      if (s.mode == kDragScale) {
        // The factor smaller in size goes for both axes, while each axis keeps its own sign, so
        // dragging past the reference mirrors. With fx = -2 and fy = 0.5 the result is -0.5 and
        // 0.5.
        if (std::fabs(fx) > std::fabs(fy)) fx = std::copysign(std::fabs(fy), fx);
        else fy = std::copysign(std::fabs(fx), fy);
      }
      map = [=](double& x, double& y) { x = rx + (x - rx) * fx, y = ry + (y - ry) * fy; };
      return true;
    }
    case kDragSlant: {
      const double h = double(s.box.Max.Y) - s.box.Min.Y;
      if (h == 0) return false;
      // The shift grows with the height above the reference: for a box 10 high and a pointer 5 to
      // the right, k is 0.5, and a point 4 above the reference moves 2 to the right.
      const double k = (cx - rx) / h;
      map = [=](double& x, double& y) { x = x + (y - ry) * k; };
      return true;
    }
    case kDragRotate: {
      const double d = cx - rx;
      if (d == 0) return false;
      // atan alone covers only the right half plane; the second branch mirrors the left half. A
      // pointer 1 left of and 1 above the reference gives pi - atan(1), which is 135 degrees.
      const double a = d > 0 ? std::atan((cy - ry) / d) : kPi - std::atan((cy - ry) / -d);
      const double c = std::cos(a), sn = std::sin(a);
      map = [=](double& x, double& y) {
        const double dx = x - rx, dy = y - ry;
        x = rx + dx * c - dy * sn, y = ry + dx * sn + dy * c;
      };
      return true;
    }
    default:
      return false;
  }
}

// Leaves the screen as it was when called twice with equal arguments. Where PointerMap gives no
// map, both calls draw nothing, so the pairing still holds.
void DrawPreview(const DragState& s, double cx, double cy) {
  TPointMap map;
  if (!PointerMap(s, cx, cy, map)) return;
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  if (s.showRecords) {
    for (int32_t i = 0; i < s.array.Count; ++i) {
      // Works on a copy of the record; the array must keep its unmapped points, since each preview
      // starts from them.
      TElementRec r = s.array.Records[i];
      double x = r.X, y = r.Y;
      map(x, y);
      r.X = float(x), r.Y = float(y);
      if (r.Op == kOpDraw || r.Op == kOpDraw3D) LineToWorldOrDot(r.X, r.Y);
      else if (r.Op == kOpMove) MoveToWorld(r.X, r.Y);
      else if (r.Op == 17 || r.Op == 18) DrawElementRecord(r);
    }
  } else {
    // Five points, the first one repeated to close the outline. The corners are mapped singly, so
    // a rotated or slanted box shows its true shape.
    const double xs[5] = {s.box.Min.X, s.box.Max.X, s.box.Max.X, s.box.Min.X, s.box.Min.X};
    const double ys[5] = {s.box.Min.Y, s.box.Min.Y, s.box.Max.Y, s.box.Max.Y, s.box.Min.Y};
    for (int k = 0; k < 5; ++k) {
      double x = xs[k], y = ys[k];
      map(x, y);
      if (k == 0) MoveToWorld(float(x), float(y));
      else LineToWorld(float(x), float(y));
    }
  }
  SetWriteMode(platform::kRop2CopyPen);
}

std::string Fixed(double v, uint8_t decimals) {
  std::string t;
  RealToText(0, decimals, t, float(v));
  return t;
}

// The live readout of the pointer at (cx, cy).
void ShowLiveStatus(const DragState& s, double cx, double cy) {
  std::string text;
  switch (s.mode) {
    case kDragMove:
      SegmentReadoutText(TElementRec{10, float(s.refX), float(s.refY), 0},
                         TElementRec{10, float(cx), float(cy), 0}, text);
      break;
    case kDragScale:
    case kDragStretchX: {
      double fx = (cx - s.refX) / s.halfW;
      if (s.mode == kDragScale) {
        const double fy = (cy - s.refY) / s.halfH;
        // Same limit as in PointerMap, shown with the sign of the X factor: fx = -2 and fy = 0.5
        // read as -50%.
        if (std::fabs(fx) > std::fabs(fy)) fx = std::copysign(std::fabs(fy), fx);
      }
      text = Fixed(fx * 100, 2) + "%";
      break;
    }
    case kDragStretchY: text = Fixed((cy - s.refY) / s.halfH * 100, 2) + "%"; break;
    case kDragRotate: {
      const double d = cx - s.refX;
      double a = 0;
      if (d != 0) a = d > 0 ? std::atan((cy - s.refY) / d) : kPi - std::atan((cy - s.refY) / -d);
      text = "Wi=" + Fixed(a * 180 / kPi, 3);
      break;
    }
    case kDragMoveX: text = "dx=" + Fixed(cx - s.refX, 3); break;
    case kDragMoveY: text = "dy=" + Fixed(cy - s.refY, 3); break;
    default: return;
  }
  ShowStatusInfoText(text);
}

// Looks at the whole mode byte, so the absolute moves 17, 23 and 24 (16 + 1, 7 and 8) get texts of
// their own. 0 means no prompt.
int16_t PromptText(uint8_t modeByte) {
  switch (modeByte) {
    case 1: return 79;
    case 17: return 32;
    case 2: return 46;
    case 3: case 4: return 47;
    case 5: case 6: return 48;
    case 7: return 80;
    case 23: return 74;
    case 8: return 81;
    case 24: return 75;
    default: return 0;
  }
}

// The step applied: typed values when there are any, else the pointer.
void ApplyStep(DragState& s, uint8_t modeByte, uint8_t& placement, const std::string& typed,
               double cx, double cy) {
  HideCursor();
  // Has to come before the layer or the selection file is written, so that the undo holds the
  // state ahead of this step.
  if (!s.marker) SaveUndo(kUndoCurrentLayer | kUndoSelection);
  const std::string selection = SelectionFilePath();
  if (placement == kPlaceCopy) {
    std::string layer;
    CurrentLayerFileName(layer);
    uint32_t written = 0;
    // A copy that cannot be written whole leaves the layer as it was and
    // the selection in its place (text 8), so the step can be tried again.
    if (!AppendElementArray(layer, s.array, written)) {
      ShowError(kTextShortWrite);
      DrawElementFile(selection, platform::kRop2CopyPen, 12,
                      kIgnoreLayerColours | kIgnoreToolColours);
      return;
    }
    DrawElementFile(selection, platform::kRop2CopyPen, CurrentLayerColour(), 0);
    UpdateCurrentLayerCount();
  } else if (placement == kPlaceInsert) {
    // The first placing of an insert leaves nothing behind in the layer. As placement is the
    // caller's variable, a repeated step then works as a copy, and a later cancel no longer
    // discards the selection.
    placement = kPlaceCopy;
  } else {
    DrawElementFile(selection, platform::kRop2CopyPen, BackgroundColour,
                    kIgnoreLayerColours | kIgnoreToolColours);
  }
  TPointTriple values{};
  uint8_t count = 0;
  if (!typed.empty()) ParsePointText(typed, values, 0, count);
  const double v0 = values[0].X, v1 = values[0].Y;
  const bool absolute = (modeByte & kDragAbsolute) != 0;
  const double rx = s.refX, ry = s.refY;
  TPointMap map;
  double dx = 0, dy = 0;
  bool moved = false;
  switch (s.mode) {
    case kDragMove:
      // A typed move needs both values, otherwise the pointer decides. With the reference at (10,
      // 5), typing 12 and 9 moves by (2, 4) when absolute and by (12, 9) when relative.
      if (count >= 2) dx = absolute ? v0 - rx : v0, dy = absolute ? v1 - ry : v1;
      else dx = cx - rx, dy = cy - ry;
      moved = true;
      break;
    case kDragMoveX:
      dx = count >= 1 ? (absolute ? v0 - rx : v0) : cx - rx;
      moved = true;
      break;
    case kDragMoveY:
      // The single typed value arrives as v0 here too, although it is a Y.
      dy = count >= 1 ? (absolute ? v0 - ry : v0) : cy - ry;
      moved = true;
      break;
    case kDragScale:
    case kDragStretchX:
    case kDragStretchY:
      if (count >= 1) {
        // Typed factors are percentages: 50 halves the distances from the reference.
        const double f = v0 / 100.0;
        const double fx = s.mode != kDragStretchY ? f : 1, fy = s.mode != kDragStretchX ? f : 1;
        map = [=](double& x, double& y) { x = rx + (x - rx) * fx, y = ry + (y - ry) * fy; };
      } else if (!PointerMap(s, cx, cy, map)) {
        map = [](double&, double&) {};
      }
      break;
    case kDragSlant: {
      double k = 0;
      if (count >= 1) {
        const double c = std::cos(-v0 * kPi / 180);
        // A typed slant is an angle in degrees with its sign turned: 45 gives k = -1, so a point
        // 10 above the reference moves 10 to the left.
        k = c == 0 ? 0 : std::tan(-v0 * kPi / 180);
      } else {
        const double h = double(s.box.Max.Y) - s.box.Min.Y;
        k = h == 0 ? 0 : (cx - rx) / h;
      }
      map = [=](double& x, double& y) { x = x + (y - ry) * k; };
      break;
    }
    case kDragRotate: {
      double a = 0;
      if (count >= 1) {
        a = v0 * kPi / 180;
      } else {
        const double d = cx - rx;
        if (d != 0) a = d > 0 ? std::atan((cy - ry) / d) : kPi - std::atan((cy - ry) / -d);
      }
      const double c = std::cos(a), sn = std::sin(a);
      map = [=](double& x, double& y) {
        const double ddx = x - rx, ddy = y - ry;
        x = rx + ddx * c - ddy * sn, y = ry + ddx * sn + ddy * c;
      };
      break;
    }
    default:
      map = [](double&, double&) {};
      break;
  }
  // Built after the switch, once dx and dy are final; the same two values shift the reference
  // point below.
  if (moved) map = [dx, dy](double& x, double& y) { x += dx, y += dy; };
  // The step stands in the selection only once the whole changed copy
  // does; otherwise (text 8 shown) the selection and the step's state stay
  // as they were.
  // The copy's records are written once, by the copy itself.
  TElementArray changed;
  if (s.array.Count > 0) {
    // If the allocation fails, changed stays empty, and the count test below keeps the step from
    // being applied.
    changed.Records.reset(new (std::nothrow) TElementRec[size_t(s.array.Count)]);
    if (changed.Records) {
      changed.Count = changed.Capacity = s.array.Count;
      std::copy(s.array.Records.get(), s.array.Records.get() + s.array.Count,
                changed.Records.get());
    }
  }
  MapPointRecords(changed, map);
  if (changed.Count == s.array.Count && ReplaceElementArray(selection, changed)) {
    s.array = std::move(changed);
    // The reference travels with the records, so a repeated move is measured from the new
    // position.
    if (moved) s.refX += dx, s.refY += dy;
  }
  DrawElementFile(selection, platform::kRop2CopyPen, 12, kIgnoreLayerColours | kIgnoreToolColours);
  FlushPolylineBuffer();
  // The next round's box preview needs the new extent.
  ArrayBox(s.array, s.box);
}

}  // namespace

bool IsReferenceMarker(const TElementRec& r) { return r.Op == kOpMove && r.Z == -3.0f; }

bool AskPointWithSnap(int16_t promptText, int16_t snapLayer, TProfilePointRec& point) {
  ShowInputPrompt(GetText(promptText, -39));
  // The click that started the command must be released first, or it would be taken for the
  // answer.
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  for (;;) {
    StatusInputStep(text);
    if (MouseButtonState == kButtonMiddle) {
      TProfilePointRec p = MouseWorld;
      ObjectSnapMenu(p, text, snapLayer);
      if (MouseButtonState != kButtonLeft) {
        point = MouseWorld;
        point.Op = 10;
        ClearStatusLine();
        return true;
      }
    }
    if (MouseButtonState > 0) break;
  }
  const uint8_t buttons = MouseButtonState;
  if (buttons == kButtonRight) {
    // DragTransform uses the point without checking the result, so the coordinates must be set on
    // a cancel too.
    point = MouseWorld;
    point.Op = 0;
    ClearStatusLine();
    return false;
  }
  TPointTriple values{};
  uint8_t count = 0;
  if (!text.empty()) ParsePointText(text, values, 2, count);
  // One typed number is not enough for a point; the snapped pointer position is used instead.
  if (count >= 2) {
    point = TProfilePointRec{10, values[0].X, values[0].Y};
  } else {
    point = MouseWorld;
    point.Op = 10;
    SnapPoint(point, snapLayer);
    point.Op = 10;
  }
  ClearStatusLine();
  return true;
}

void DragTransform(uint8_t modeByte, uint8_t placement) {
  DragState s;
  s.mode = modeByte & 0x0F;
  LoadElementArray(SelectionFilePath(), s.array);
  if (s.array.Count <= 0) return;
  ArrayBox(s.array, s.box);
  s.marker = IsReferenceMarker(s.array.Records[0]);
  // A vertical or horizontal line has a box without width or height; the minimum extent gives the
  // factors something to divide by.
  if (s.box.Max.X - s.box.Min.X < 0.001f) s.box.Max.X = s.box.Min.X + 0.001f;
  if (s.box.Max.Y - s.box.Min.Y < 0.001f) s.box.Max.Y = s.box.Min.Y + 0.001f;
  s.showRecords = s.array.Count <= kPreviewRecordLimit;
  if (s.marker) {
    s.refX = s.array.Records[0].X, s.refY = s.array.Records[0].Y;
    // The farther side of the box counts. With the marker at x = 2 in a box from 0 to 10 this is
    // 8, so a pointer at x = 6 means factor 0.5.
    s.halfW = std::max(s.refX - s.box.Min.X, double(s.box.Max.X) - s.refX);
    s.halfH = std::max(s.refY - s.box.Min.Y, double(s.box.Max.Y) - s.refY);
  } else {
    s.halfW = double(s.box.Max.X) - s.box.Min.X;
    s.halfH = double(s.box.Max.Y) - s.box.Min.Y;
    // Scaling, stretching and slanting start from the box's minimum corner, so a pointer on the
    // opposite corner means 100%. Moves and rotations ask the user for the point.
    if (s.mode >= kDragScale && s.mode <= kDragSlant) {
      s.refX = s.box.Min.X, s.refY = s.box.Min.Y;
    } else {
      TProfilePointRec p{};
      AskPointWithSnap(730, -2, p);
      s.refX = p.X, s.refY = p.Y;
    }
  }
  // Still needed after the widening above: in single precision, adding 0.001 to a coordinate such
  // as 100000 changes nothing.
  if (s.halfW == 0) s.halfW = 0.001;
  if (s.halfH == 0) s.halfH = 0.001;
  WaitMouseRelease();
  ClearKeyQueue();
  const int16_t prompt = PromptText(modeByte);
  if (prompt != 0) ShowInputPrompt(GetText(prompt, -39));
  bool endedLeft = false;
  for (;;) {
    WaitMouseRelease();
    platform::SleepMs(50);
    double cx = MouseWorld.X, cy = MouseWorld.Y;
    // From here to the end of the inner loop exactly one preview is outstanding, the one for (cx,
    // cy).
    DrawPreview(s, cx, cy);
    std::string typed;
    ClearKeyQueue();
    for (;;) {
      StatusInputStep(typed);
      if (MouseButtonState == kButtonMiddle) {
        // Snap to the current layer's points with the selection set aside.
        const std::string selection = SelectionFilePath();
        std::string bak;
        MakeBakName(selection, bak);
        if (ParkSelection(bak, false)) {
          // With the selection file empty, the snap menu cannot catch the points being dragged;
          // the records for the preview are still in s.array.
          CreateEmptyFile(selection);
          TProfilePointRec p = MouseWorld;
          ObjectSnapMenu(p, typed, -1);
          ReturnParkedSelection(bak);
        }
        if (MouseButtonState == kButtonLeft) break;
        // Without this reset, the button state left by the menu would end the loop as a cancel.
        MouseButtonState = kButtonNone;
        continue;
      }
      if (MouseButtonState != kButtonNone) break;
      TProfilePointRec p = MouseWorld;
      // Slanting and rotating follow the raw pointer; the other modes catch help lines.
      if (s.mode <= kDragStretchY || s.mode == kDragMoveX || s.mode == kDragMoveY)
        SnapToHelpLines(p);
      if (p.X != cx || p.Y != cy) {
        DrawPreview(s, cx, cy);
        cx = p.X, cy = p.Y;
        DrawPreview(s, cx, cy);
        ShowLiveStatus(s, cx, cy);
      }
    }
    // Erases the last preview, and must do so before cx, cy or the records change below.
    DrawPreview(s, cx, cy);
    const uint8_t buttons = MouseButtonState;
    endedLeft = buttons == kButtonLeft;
    if (endedLeft) {
      if (typed.empty()) {
        TProfilePointRec p{};
        SnapMousePoint(p);
        cx = p.X, cy = p.Y;
      }
      ApplyStep(s, modeByte, placement, typed, cx, cy);
    } else if (placement == kPlaceInsert && !DiscardSelection()) {
      break;  // not the insert's records: they stay selected (text 8 shown)
    }
    // Repeats only for moves with Ctrl held. An insert passes the placement test as well, since
    // ApplyStep has turned it into a copy by now.
    const bool again = (s.mode == kDragMove || s.mode == kDragMoveX || s.mode == kDragMoveY) &&
                       buttons != kButtonRight && !IsCtrlUp() && placement != kPlaceMove;
    if (!again) break;
  }
  ClearStatusLine();
  // ApplyStep has already redrawn the selection after a left click; any other ending does it here,
  // if a selection is still active.
  if (!endedLeft && SelectionActive != 0)
    DrawElementFile(SelectionFilePath(), platform::kRop2CopyPen, 12,
                    kIgnoreLayerColours | kIgnoreToolColours);
  FreeElementArray(s.array);
}

}  // namespace zarn
