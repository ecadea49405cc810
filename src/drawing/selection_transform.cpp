/*
 * Moves the selection by rewriting its element file: ApplyTransform turns the dialog's values and
 * a reference point of the box into one point map, and MapSelectionFile loads the records, maps
 * them, puts the file back and draws it. The box handed in has to be that of the selection as it
 * stands, because the reference point and the size factors are taken from it. It is measured
 * afresh at the end for the next run.
 */
#include "drawing/selection_transform.h"

#include <algorithm>
#include <cmath>

#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"

namespace zarn {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCopy = platform::kRop2CopyPen;
}  // namespace

bool IsTransformedOp(uint8_t op) {
  return op == kOpDraw || op == kOpMove || op == kOpDraw3D || op == kOpMove3D;
}

void MapPointRecords(TElementArray& a, const TPointMap& map) {
  for (int32_t i = 0; i < a.Count; ++i) {
    TElementRec& r = a.Records[i];
    if (IsTransformedOp(r.Op)) {
      double x = r.X, y = r.Y;
      map(x, y);
      r.X = float(x), r.Y = float(y);
    } else if (r.Op == kOpBoxMin && i + 1 < a.Count && a.Records[i + 1].Op == kOpBoxMax) {
      TElementRec& hi = a.Records[i + 1];
      // The empty box stays empty.
      if (r.X > hi.X || r.Y > hi.Y) continue;
      // Mapping two corners would not do: a quarter turn about the origin takes the box 0..2 by
      // 0..1 to x -1..0, y 0..2, where the old minimum corner no longer holds the minimum X. The
      // extremes of all four mapped corners keep Min below Max.
      double lx = 1e300, ly = 1e300, ux = -1e300, uy = -1e300;
      for (int c = 0; c < 4; ++c) {
        double x = (c & 1) ? hi.X : r.X, y = (c & 2) ? hi.Y : r.Y;
        map(x, y);
        lx = std::min(lx, x), ly = std::min(ly, y), ux = std::max(ux, x), uy = std::max(uy, y);
      }
      r.X = float(lx), r.Y = float(ly), hi.X = float(ux), hi.Y = float(uy);
      ++i;
    }
  }
}

void MapSelectionFile(const TPointMap& map, bool erase) {
  const std::string name = SelectionFilePath();
  TElementArray a;
  LoadElementArray(name, a);
  if (a.Count <= 0) return;
  HideCursor();
  // The old image has to go before the file is replaced, since it is drawn from the file.
  if (erase) DrawElementFile(name, kCopy, BackgroundColour, kIgnoreLayerColours | kIgnoreToolColours);
  MapPointRecords(a, map);
  // Not replaced (text 8 shown): the selection is drawn where it stands.
  (void)ReplaceElementArray(name, a);
  DrawElementFile(name, kCopy, 12, kIgnoreLayerColours | kIgnoreToolColours);
}

// The Y shift stands before the X shift in the parameters; callers pass them in that order.
void ShiftSelectionFile(bool erase, float dy, float dx) {
  if (dx == 0 && dy == 0) return;
  MapSelectionFile([dx, dy](double& x, double& y) { x += dx, y += dy; }, erase);
}

void SelectionBox(TBoxRec& box) { ScanFileBox(SelectionFilePath(), box); }

void BoxPoint(const TBoxRec& box, int reference, double& x, double& y) {
  // Reference 6 gives k = 5, so column 2 and row 1: the right edge at half height. Values outside
  // 1 to 9 are taken as the nearest end.
  const int k = std::clamp(reference, 1, 9) - 1;
  const int column = k % 3, row = k / 3;
  x = column == 0 ? box.Min.X : column == 1 ? (double(box.Min.X) + box.Max.X) / 2 : box.Max.X;
  y = row == 0 ? box.Max.Y : row == 1 ? (double(box.Min.Y) + box.Max.Y) / 2 : box.Min.Y;
}

void ApplyTransform(TTransformValues& v, TBoxRec& box) {
  HideCursor();
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  // With a duplicate the old image stays on screen, because the copy in the layer now lies there.
  const bool erase = v.ApplyKind != kApplyDuplicate;
  if (v.ApplyKind == kApplyDuplicate) {
    std::string layer;
    CurrentLayerFileName(layer);
    // Without its duplicate the transform is not done: the layer is as it
    // was and the selection stays in place (text 8 shown).
    const bool whole = CopyComplete(SelectionFilePath(), layer, kCopyDraw, CurrentLayerColour());
    UpdateCurrentLayerCount();
    if (!whole) {
      DrawElementFile(SelectionFilePath(), kCopy, 12, kIgnoreLayerColours | kIgnoreToolColours);
      return;
    }
  }
  double rx = 0, ry = 0;
  BoxPoint(box, v.Reference, rx, ry);
  switch (v.Mode) {
    case kTransformPosition: {
      if (v.InputKind == kInputAbsolute) {
        // With the reference point at X 10 and 25 typed, the shift is 15. It goes back into the
        // values so that the caller sees the shift.
        v.X = float(v.X - rx);
        v.Y = float(v.Y - ry);
      }
      ShiftSelectionFile(erase, v.Y, v.X);
      break;
    }
    case kTransformRotate: {
      if (v.InputKind == kInputRelative) {
        v.Y = float(v.Y + rx);
        v.Z = float(v.Z + ry);
      }
      // Positive angles turn counter-clockwise with Y upwards: at 90 degrees a point one unit
      // right of the centre lands one unit above it.
      const double a = double(v.X) * kPi / 180.0;
      const double c = std::cos(a), s = std::sin(a), cx = v.Y, cy = v.Z;
      MapSelectionFile(
          [=](double& x, double& y) {
            const double dx = x - cx, dy = y - cy;
            x = cx + dx * c - dy * s;
            y = cy + dx * s + dy * c;
          },
          erase);
      break;
    }
    case kTransformPercent:
    case kTransformSize: {
      double fx = v.X / 100.0, fy = v.Y / 100.0;
      if (v.Mode == kTransformSize) {
        const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
        // A box 50 wide with 100 entered gives the factor 2. A box with almost no width would
        // divide by zero, so its factor is 0 and its points fall on the reference coordinate.
        fx = w > 0.0001 ? v.X / w : 0.0;
        fy = h > 0.0001 ? v.Y / h : 0.0;
      }
      MapSelectionFile(
          [=](double& x, double& y) {
            x = rx + (x - rx) * fx;
            y = ry + (y - ry) * fy;
          },
          erase);
      break;
    }
    case kTransformSlant: {
      const double h = std::tan(double(v.X) * kPi / 180.0);
      const double k = std::tan(double(v.Y) * kPi / 180.0);
      // The Y line reads X after it was slanted, so with both angles set the second slant works on
      // the result of the first.
      MapSelectionFile(
          [=](double& x, double& y) {
            x = x - (y - ry) * h;
            y = y + (x - rx) * k;
          },
          erase);
      break;
    }
    default:
      break;
  }
  SelectionBox(box);
}

}  // namespace zarn
