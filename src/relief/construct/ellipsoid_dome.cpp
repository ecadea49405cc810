/*
 * Makes a cap cut from an ellipsoid and merges it into the relief, raised when S is negative and
 * hollow when S is positive. A new dome or a re-edited one goes as a TDome through the menu, the
 * value limits and the store; only a new one is computed on that path, while RecomputeDome
 * computes from the stored values without a menu. The outline on the screen is drawn in XOR, so
 * each change must erase it with the old values before they are altered and draw it again
 * afterwards. The selection file carries the centre, the object's key and its properties between
 * these steps.
 */
#include "relief/construct/ellipsoid_dome.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -989;
constexpr int16_t kTitleText = 7850;  // the shared 1279 names a rectangle
constexpr int16_t kCentreText = 1980;
constexpr int16_t kHeightText = 1981;
constexpr int16_t kRadiusXText = 1982;
constexpr int16_t kRadiusYText = 1983;
constexpr int16_t kTooHighText = 1984;
constexpr int16_t kFieldsText = 2102;
constexpr int16_t kOutlineXorColour = 85;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kMarkerEditColour = 14;
constexpr int16_t kOutlineColour = 13;
constexpr uint16_t kCrossPattern = 0xF18F;
constexpr int32_t kCrossGap = 20;
constexpr int16_t kSpinnerRow = 6;
constexpr uint8_t kDomeGrey = 7;
constexpr uint8_t kReliefViewType = 7;
// A stored mode with this bit set makes RecomputeDome leave the object out.
constexpr uint8_t kInactiveBit = 128;
// Smallest radius and smallest height accepted, and also the gap that the height must keep below
// both radii.
constexpr float kLeast = 0.001f;
constexpr float kRadiusMax = 9999.0f;

// The numbers serve as menu slots and as spinner entries. The four from height to both radii must
// stay together in this order, because the caption table is indexed from kItemHeight, and the mode
// items follow from the last number on.
enum : int32_t {
  kItemCentre = 1,
  kItemHeight,
  kItemRadiusX,
  kItemRadiusY,
  kItemRadiusXY,
  kItemFields,
  kFirstModeItem,
};

// S is the height with its sign reversed, and the menu shows -S. S = -2 is a dome 2 high; S = 2 is
// a bowl with its floor at the base and its rim 2 above it.
struct TDome {
  TElementRec Centre{};
  float S = 0.1f;  // -H
  float RX = 10, RY = 10;
  uint8_t Mode = 4;
};

std::string Value3(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  return t;
}

// The base ellipse and the cross through the centre, in XOR: drawing it
// twice erases it.
void DrawDomeOutline(const TDome& d) {
  // Values without a base ellipse draw nothing, and the erasing call skips them in the same way,
  // so the XOR pairs stay matched.
  if (d.S == 0 || !(d.RX > 0) || !(d.RY > 0)) return;
  double bx = 0, by = 0;
  DomeBaseHalfWidths(d.S, d.RX, d.RY, bx, by);
  SetColorMode(platform::kRop2XorPen, kOutlineXorColour);
  // m is the number of segments per radian and grows with the size on the screen. Its limits of 1
  // and 28 give between 6 and 176 segments for the whole ellipse.
  const double m = std::clamp(by * ScaleX / 5.0, 1.0, 28.0);
  const int32_t n = int32_t(std::nearbyint(2 * std::numbers::pi * m));
  const float xc = d.Centre.X, yc = d.Centre.Y;
  int32_t px = 0, py = 0;
  WorldToScreen32(px, py, float(xc + bx), yc);
  const int32_t sx = px, sy = py;
  for (int32_t i = 1; i <= n; ++i) {
    // The last segment ends on the stored start point, since n / m is only roughly a full turn:
    // with m = 1, six steps reach 6 radians instead of 6.28 and would leave a gap.
    int32_t qx = sx, qy = sy;
    if (i < n) WorldToScreen32(qx, qy, float(xc + bx * std::cos(i / m)),
                               float(yc + by * std::sin(i / m)));
    DrawLine(px, py, qx, qy);
    px = qx;
    py = qy;
  }
  int32_t cx = 0, cy = 0;
  WorldToScreen32(cx, cy, xc, yc);
  SetLineStyle(4, kCrossPattern, 1);
  DrawLine(cx - kCrossGap, cy, ScreenLeft, cy);
  DrawLine(cx + kCrossGap, cy, ScreenRight, cy);
  DrawLine(cx, cy - kCrossGap, cx, ScreenTop);
  DrawLine(cx, cy + kCrossGap, cx, ScreenBottom);
  // Line style and write mode are global to the drawing device, so both are put back for whoever
  // draws next.
  SetLineStyle(0, 0xFFFF, 1);
  ResetWriteMode();
}

void DrawCentreMarker(const TDome& d, int16_t colour) {
  // The background under the previous marker comes back first, so moving or recolouring the marker
  // does not leave the old one behind.
  RestoreMarkerBackground(0);
  DrawPointMarker(TProfilePointRec{kOpMove, d.Centre.X, d.Centre.Y}, colour, 0, -d.S);
}

void RunDomeSpinner(int32_t entry, float& h, float& rx, float& ry,
                    const std::function<void()>& erase, const std::function<void()>& draw) {
  const TDomeSpinnerLimits l = DomeSpinnerLimits(entry, h, rx, ry);
  static constexpr int16_t kCaptions[4] = {kHeightText, kRadiusXText, kRadiusYText,
                                           kRadiusXText};
  const std::string caption = GetText(kCaptions[entry - kItemHeight], -39);
  const float oldH = h, oldX = rx, oldY = ry;
  auto apply = [&](float v) {
    // The outline reads the radii that rx and ry refer to, so it has to be erased before they
    // change; afterwards XOR would hit other pixels and leave the old ellipse standing.
    erase();
    switch (entry) {
      case kItemHeight: h = v; break;
      case kItemRadiusX: rx = v; break;
      case kItemRadiusY: ry = v; break;
      default: {
        // Both radii move by the same amount and keep their difference: with 10 and 6, setting the
        // spinner to 12 gives 12 and 8.
        const float delta = v - rx;
        rx += delta;
        ry += delta;
        break;
      }
    }
    draw();
  };
  TSpinnerRec s;
  s.Value = l.Value;
  s.Min = l.Min;
  s.Max = l.Max;
  s.Step = l.Step;
  s.Decimals = 3;
  TMenuRec place;
  PlaceConstructionMenu(place);
  OpenSpinnerCaptioned(int16_t(place.X / 8), kSpinnerRow, caption, s);
  float shown = l.Value;
  while (s.Result == 0) {
    SpinnerStep(s, true);
    const float v = std::clamp(s.Value, l.Min, l.Max);
    // Only a changed value after limiting redraws the outline, so an idle spinner step does not
    // make it flicker.
    if (v != shown) {
      shown = v;
      apply(v);
    }
  }
  CloseWindow(s.Window);
  // Every step has already been applied, so a cancel erases the current outline, restores the
  // three saved values and draws once more.
  if (s.Result == kExitCancel) {
    erase();
    h = oldH;
    rx = oldX;
    ry = oldY;
    draw();
  }
}

bool RunDomeFields(float& x, float& y, float& h, float& rx, float& ry) {
  TFieldDescArray f;
  const int16_t labels[5] = {kCentreText, kCentreText, kHeightText, kRadiusXText, kRadiusYText};
  const char* suffix[5] = {" X", " Y", "", "", ""};
  float* values[5] = {&x, &y, &h, &rx, &ry};
  for (size_t i = 0; i < 5; ++i) {
    f[i].Label = GetText(labels[i], -30) + suffix[i];
    f[i].Kind = 'S';
    f[i].Width = 8;
    f[i].Decimals = 3;
    // One wide range serves all five fields, so a radius of zero or less can come back from here.
    // The outline is then not drawn, and AcceptDomeValues refuses such values later.
    f[i].Min = -10000;
    f[i].Max = 10000;
    f[i].Value = *values[i];
  }
  RunFieldDialogPlain(GetText(kFieldsText, -39), f, 5);
  // The dialog's exit code comes back in the Decimals of the last field record. On a cancel the
  // caller's values are untouched.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  for (size_t i = 0; i < 5; ++i) *values[i] = f[i].Value;
  return true;
}

// Spinner stays unset on purpose of the menu, which then falls back to RunDomeSpinner.
TDomeRoutines DefaultRoutines() {
  TDomeRoutines r;
  r.RunMenu = [](TMenuRec& menu) { RunWideMenu(menu); };
  r.FieldDialog = RunDomeFields;
  return r;
}

// The dome menu; true when accepted.
bool RunDomeMenu(TDome& d, bool isNew) {
  // While the menu runs, h is the height being edited, and sync copies it into d.S with the sign
  // reversed. The outline reads only d.S, so a new h shows after a sync.
  float h = -d.S;
  auto erase = [&] { DrawDomeOutline(d); };
  auto sync = [&] { d.S = -h; };
  DrawCentreMarker(d, kMarkerColour);
  DrawDomeOutline(d);
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  bool accepted = false;
  for (;;) {
    // InitMenu resets the record, so the position is carried over by hand and the menu stays in
    // place when it is rebuilt with new values.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(kTitleText, -29);
    menu.Items[kItemCentre] = GetText(kCentreText, -30);
    menu.Icons[kItemCentre] = "PPosEingabe";
    menu.Items[kItemHeight] = GetText(kHeightText, -30) + " " + Value3(h);
    menu.Icons[kItemHeight] = "ProjEZ";
    menu.Items[kItemRadiusX] = GetText(kRadiusXText, -30) + " " + Value3(d.RX);
    menu.Icons[kItemRadiusX] = "ProjER";
    menu.Items[kItemRadiusY] = GetText(kRadiusYText, -30) + " " + Value3(d.RY);
    menu.Icons[kItemRadiusY] = "ProjER";
    menu.Items[kItemRadiusXY] = GetText(kRadiusXText, -30) + "+Y";
    menu.Icons[kItemRadiusXY] = "ProjER";
    menu.Items[kItemFields] = GetText(kFieldsText, -30);
    menu.Icons[kItemFields] = "Parameter";
    const int32_t accept = ReliefCombineModeMenu(menu, kFirstModeItem, d.Mode,
                                                 FindReliefKind(kKindCode)->Picture, true,
                                                 isNew ? 1 : 0);
    menu.Selected = 1;
    DomeRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) break;
    // The accept item comes after the mode items, whose number varies, so its slot is taken from
    // the call that added them.
    if (choice >= accept) {
      accepted = true;
      break;
    }
    if (ApplyCombineModeChoice(kFirstModeItem, true, choice, d.Mode)) continue;
    switch (choice) {
      case kItemCentre: {
        TElementRec moved = d.Centre;
        // The editor is given the height as Z, but only X and Y are taken back; the height has its
        // own entry.
        moved.Z = h;
        EditPointXYZ(moved, 0, -1);
        if (moved.Op == kOpDraw) {
          erase();
          d.Centre.X = moved.X;
          d.Centre.Y = moved.Y;
          DrawDomeOutline(d);
          DrawCentreMarker(d, kMarkerColour);
        }
        break;
      }
      case kItemHeight:
      case kItemRadiusX:
      case kItemRadiusY:
      case kItemRadiusXY: {
        if (choice == kItemHeight) DrawCentreMarker(d, kMarkerEditColour);
        auto draw = [&] {
          sync();
          DrawDomeOutline(d);
        };
        // A replaced spinner only changes the values, so the outline is erased and drawn around
        // it. The built-in one does both itself at each step.
        if (DomeRoutines().Spinner) {
          erase();
          DomeRoutines().Spinner(choice, h, d.RX, d.RY);
          draw();
        } else {
          RunDomeSpinner(choice, h, d.RX, d.RY, erase, draw);
        }
        sync();
        if (choice == kItemHeight) DrawCentreMarker(d, kMarkerColour);
        break;
      }
      case kItemFields: {
        // The dialog works on copies, because the outline must still be erased with the old centre
        // and radii after it returns.
        float cx = d.Centre.X, cy = d.Centre.Y, nh = h, rx = d.RX, ry = d.RY;
        if (DomeRoutines().FieldDialog(cx, cy, nh, rx, ry)) {
          erase();
          d.Centre.X = cx;
          d.Centre.Y = cy;
          h = nh;
          d.RX = rx;
          d.RY = ry;
          sync();
          DrawDomeOutline(d);
          DrawCentreMarker(d, kMarkerColour);
        }
        break;
      }
      default: break;
    }
  }
  sync();
  // This drawing is the erasing one of the last XOR pair, so the menu leaves no outline behind
  // whether it was accepted or not.
  DrawDomeOutline(d);
  RestoreMarkerBackground(0);
  FreePointMarkers();
  return accepted;
}

// The menu and, on accept, the computation (new objects) and the store.
void RunDome(TDome& d, bool isNew) {
  if (!RunDomeMenu(d, isNew)) {
    if (!isNew) DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
    DropSelection();
    return;
  }
  // This may lower d.S, so it has to come before both the computation and the store, which then
  // use the same height.
  if (!AcceptDomeValues(d.S, d.RX, d.RY)) {
    DropSelection();
    return;
  }
  if (isNew) {
    ComputeDome(d.Mode, 1, d.Centre.X, d.Centre.Y, d.S, d.RX, d.RY);
    RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
  }
  // The key sits in the Z of the first record and must be read before the file is overwritten. A
  // new dome starts with an empty list and gets key 0.
  const std::vector<TElementRec> old = LoadRecordList(kSelectionFile);
  const float key = old.empty() ? 0.0f : old.front().Z;
  // The object is stored as a point: a move-to and a draw-to at the same centre, with the key in
  // the Z of the move-to.
  SaveRecordList(kSelectionFile, {TElementRec{kOpMove, d.Centre.X, d.Centre.Y, key},
                                  TElementRec{kOpDraw, d.Centre.X, d.Centre.Y, 0}});
  WriteEllipseDomeProperties(kSelectionFile, TEllipseDomeProps{d.S, d.RX, d.RY, d.Mode});
  StoreSelectionInIntermediate(ReliefDrawingLayerFile, key);
  DropSelection();
  if (isNew) CheckReliefRange();
}

}  // namespace

// The reference is writable, so a caller can replace single routines; they stay replaced until
// ResetDomeRoutines is called.
TDomeRoutines& DomeRoutines() {
  static TDomeRoutines routines = DefaultRoutines();
  return routines;
}

void ResetDomeRoutines() { DomeRoutines() = DefaultRoutines(); }

// The base is where a plane |s| below the top cuts the ellipsoid. With ry = 10 and |s| = 2, by is
// the root of 100 - 64, which is 6; with rx = 20, bx is 12. The lower bound of 0 covers heights
// above twice the radius.
void DomeBaseHalfWidths(float s, float rx, float ry, double& bx, double& by) {
  const double c = std::abs(double(s)), r = ry;
  by = std::sqrt(std::max(0.0, r * r - (r - c) * (r - c)));
  bx = ry > 0 ? by * rx / r : 0;
}

float DomeHeightLimit(float rx, float ry) { return std::min(rx, ry) - 0.001f; }

TDomeSpinnerLimits DomeSpinnerLimits(int32_t entry, float h, float rx, float ry) {
  TDomeSpinnerLimits l;
  switch (entry) {
    case kItemHeight: {
      // The same limit applies to both signs, so the spinner can pass from a dome to a bowl. Radii
      // of 20 and 10 allow -9.999 to 9.999.
      const float m = DomeHeightLimit(rx, ry);
      l = {h, -m, m, 0};
      break;
    }
    case kItemRadiusX: l = {rx, kLeast, kRadiusMax, 0}; break;
    case kItemRadiusY: l = {ry, kLeast, kRadiusMax, 0}; break;
    // The lower limit keeps the smaller radius positive while both move together: with 10 and 6 it
    // is 4.01, where ry arrives at 0.01.
    default: l = {rx, 0.01f + (ry < rx ? rx - ry : 0.0f), kRadiusMax, 0}; break;
  }
  l.Step = StepForMagnitude(l.Value);
  return l;
}

// Too great a height is reported and then trimmed, not refused: s = -7 with radii 10 and 5 shows
// the message and becomes -4.999. Only a height or radius below kLeast gives false, and so does
// NaN, because the comparisons are negated.
bool AcceptDomeValues(float& s, float rx, float ry) {
  const float c = std::abs(s);
  if (rx - 0.0001f < c || c > ry - 0.0001f) ShowErrorText(GetText(kTooHighText, -39));
  if (!(c >= kLeast) || !(rx >= kLeast) || !(ry >= kLeast)) return false;
  const float sign = s < 0 ? -1.0f : 1.0f;
  if (std::abs(s) > rx - kLeast) s = sign * (rx - kLeast);
  if (std::abs(s) > ry - kLeast) s = sign * (ry - kLeast);
  return true;
}

void DomeFill(TReliefRaster& raster, int32_t& row, uint8_t show, float x, float y, float s,
              float rx, float ry, float base) {
  const TReliefHeader& h = raster.Header;
  if (raster.Rows.empty() || !(rx >= kLeast) || !(ry >= kLeast) || !(h.CellX > 0) ||
      !(h.CellY > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(s) ||
      s == 0)
    return;
  double e = s;
  // The kernel keeps its own limit just below each radius, whatever the caller passes; e / |e|
  // preserves the sign.
  if (rx - 0.0001 < std::abs(e)) e = e / std::abs(e) * (rx - 0.0002);
  if (ry - 0.0001 < std::abs(e)) e = e / std::abs(e) * (ry - 0.0002);
  const double RY = ry;
  const double by = std::sqrt(RY * RY - (RY - std::abs(e)) * (RY - std::abs(e)));
  const double bx = by * rx / RY, k = RY / rx;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const int32_t rows = raster.RowCount();
  if (columns <= 0) return;
  auto column = [&](double v) {
    // Limiting to the raster keeps the cell index valid. A dome wholly beside it gives the edge
    // column twice, where the height works out as 0 and nothing is written.
    return std::clamp(RoundCellIndex((v - h.OriginX) / h.CellX), 0, columns - 1);
  };
  const int32_t c0 = column(x - bx), c1 = column(x + bx);
  const int32_t rTop = std::clamp(RoundCellIndex((y + by - h.OriginY) / h.CellY), 0, rows - 1);
  // The small margin keeps a row lying exactly on the lower edge from being lost to rounding.
  double bottom = y - by - 0.0001;
  if (bottom > h.OriginY + rows * double(h.CellY)) return;
  bottom = std::max(bottom, double(h.OriginY));
  const double firstY = h.OriginY + rTop * double(h.CellY);
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, firstY, bottom);
  // Y grows with the row number, so the loop runs downwards from the top edge of the dome.
  for (int32_t r = rTop; r >= 0 && h.OriginY + r * double(h.CellY) >= bottom; --r) {
    const double Y = h.OriginY + r * double(h.CellY);
    RasterRowAt(raster, row, float(Y));
    int16_t* cells = raster.Rows[size_t(r)].get();
    for (int32_t c = c0; c <= c1; ++c) {
      const double X = h.OriginX + c * double(h.CellX);
      const double dx = X - x, dy = Y - y;
      // Scaling X by k turns the base ellipse into a circle, so one comparison with RY serves both
      // axes. With radii 20 and 10, a point 12 to the side counts as 6.
      const double rho2 = (k * dx) * (k * dx) + dy * dy;
      double v = 0;
      if (e < 0) {
        // For RY = 10 and e = -2 this gives 10 - 8 = 2 at the centre and 8 - 8 = 0 at a distance
        // of 6; farther out the negative result is cut to 0.
        if (rho2 < RY * RY) v = std::max(0.0, std::sqrt(RY * RY - rho2) - (RY - std::abs(e)));
      } else if (rho2 < RY * RY) {
        v = RY - std::sqrt(RY * RY - rho2);
        // The bowl rises from 0 at the centre to |e| at the base ellipse; beyond that the
        // ellipsoid would go on rising, so those cells count as outside.
        if (v > std::abs(e)) v = 0;
      }
      // Zero means no contribution, so the base height is not added outside the dome, nor at the
      // very bottom of a bowl.
      if (v == 0) continue;
      const int16_t n = HeightToCount(v + base, h.HeightStep);
      // The larger count wins, so the fill never lowers a cell that is already higher.
      if (n > cells[c]) cells[c] = n;
      if (show != 0) {
        int32_t sx = 0, sy = 0;
        WorldToScreen32(sx, sy, float(X), float(Y));
        PutGreyPixel(sx, sy, kDomeGrey);
      }
    }
    ProgressPercentStep(factor, start, Y);
    if (CheckEscAbort()) {
      // An abort keeps the rows filled so far and reports itself through the error code; the
      // progress bar is cleared on this path too.
      PendingErrorCode = 1;
      break;
    }
  }
  ClearProgressBar();
}

void ComputeDome(uint8_t mode, uint8_t show, float x, float y, float s, float rx, float ry) {
  if (!(std::abs(s) >= kLeast) || !(rx >= kLeast) || !(ry >= kLeast)) return;
  uint8_t m = mode;
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindCode);
  // The frame wants a pointer to the mode, so it gets a local copy, which lives until the
  // computation below has returned.
  kind.Mode = &m;
  kind.Kernel = [=](TReliefRaster& raster, TConstructionRun&) {
    int32_t row = 0;
    DomeFill(raster, row, show, x, y, s, rx, ry, 0.0f);
  };
  TConstructionRun run;
  run.Show = show != 0;
  ComputeConstructionRaster(kind, run);
}

void DomeCommand() {
  if (!ReliefPresent()) return;
  // A new dome never takes over the tag of a selection left behind.
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  // The emptied selection is also what makes RunDome find no old key for a new dome.
  SaveRecordList(kSelectionFile, {});
  TDome d;
  d.Centre = TElementRec{0, (ViewLeft + ViewRight) / 2, (ViewBottom + ViewTop) / 2, 0};
  RunDome(d, true);
}

void DomeReEdit() {
  int32_t n = 0;
  // Only an object stored as a point can be a dome's outline; other shapes, or an object number of
  // 0 or less, end the command without a change.
  if (FindContourObject(kSelectionFile, 0, n) != kShapePoint || n <= 0) return;
  TEllipseDomeProps p;
  ReadEllipseDomeProperties(n, p);
  const std::vector<TElementRec> outline = LoadRecordList(kSelectionFile);
  if (outline.empty()) return;
  TDome d;
  d.Centre = outline.front();
  d.S = p.Value1;
  d.RX = p.Value2;
  d.RY = p.Value3;
  d.Mode = p.Mode;
  RunDome(d, false);
}

// The centre comes from the selection file and not from the properties, so the outline of object n
// must be in the selection when this is called.
void RecomputeDome(int32_t n) {
  TEllipseDomeProps p;
  ReadEllipseDomeProperties(n, p);
  if ((p.Mode & kInactiveBit) != 0) return;
  // A successful merge completes the recompute, and the dome is not calculated again.
  if (MergeReliefObject(n, p.Mode)) return;
  const std::vector<TElementRec> outline = LoadRecordList(kSelectionFile);
  if (outline.empty()) return;
  // A stored line passes the menu's limits before the kernel sees it.
  const float rx = std::clamp(p.Value2, 0.0f, kRadiusMax), ry = std::clamp(p.Value3, 0.0f, kRadiusMax);
  float s = p.Value1;
  if (!std::isfinite(s) || !(std::abs(s) >= kLeast) || !(rx >= kLeast) || !(ry >= kLeast)) return;
  const float sign = s < 0 ? -1.0f : 1.0f;
  // The height is cut to just below the smaller radius with its sign kept: -12 with radii 10 and 8
  // becomes -7.999. If that leaves less than kLeast, ComputeDome returns without doing anything.
  s = sign * std::min({std::abs(s), rx - kLeast, ry - kLeast});
  ComputeDome(p.Mode, 0, outline.front().X, outline.front().Y, s, rx, ry);
  StoreObjectRelief(n);
}

}  // namespace zarn
