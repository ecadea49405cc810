/*
 * Draws the turned relief as a surface or as wire lines, adds the cross, box and axes, and turns
 * it with the mouse. The view state passed around holds the angles in radians, the centre and the
 * extents; the centre and cube must be set before drawing, as the guide and wire points are turned
 * about the centre. SavedPicture is shared by the redraw and the mouse turning: it holds a copy of
 * the screen taken before the box is drawn, to be pasted back when turning ends. While dragging,
 * just the box follows the pointer, and the full picture is drawn on release.
 */
#include "relief/view/view_3d_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/view/facet_surface.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

TElementArray View3DElements;

namespace {

constexpr double kRad = M_PI / 180.0;
BitmapHandle SavedPicture = 0;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// The turned z is dropped, which makes this a parallel projection: depth does not change where a
// point lands on the screen.
void Turned(const TFacetViewState& s, float x, float y, float z, float& ox, float& oy) {
  float tz = z;
  ox = x;
  oy = y;
  RotatePoint3D(ox, oy, tz, s.AngleXY, s.AngleYZ, s.AngleXZ, s.Centre);
}

void LineTurned(const TFacetViewState& s, float x1, float y1, float z1, float x2, float y2,
                float z2) {
  float ax, ay, bx, by;
  Turned(s, x1, y1, z1, ax, ay);
  Turned(s, x2, y2, z2, bx, by);
  MoveToWorld(ax, ay);
  LineToWorld(bx, by);
}

void SavePicture(const TFacetViewState& s) {
  FreeBitmap(SavedPicture);
  int16_t x1, y1, x2, y2;
  WorldToScreen(x1, y1, s.Cube.Min.X, s.Cube.Max.Y);
  // Max Y belongs to the top edge because screen rows grow downwards. The rectangle is cut to the
  // drawing area, and nothing is copied if no part of it remains.
  WorldToScreen(x2, y2, s.Cube.Max.X, s.Cube.Min.Y);
  x1 = std::max(x1, ScreenLeft);
  y1 = std::max(y1, ScreenTop);
  x2 = std::min(x2, ScreenRight);
  y2 = std::min(y2, ScreenBottom);
  if (x2 > x1 && y2 > y1) SavedPicture = CopyScreenToBitmap(x1, y1, x2, y2);
}

void DrawCross(const TFacetViewState& s) {
  // The shorter half side of the extents, so that both arms stay inside them.
  const float a = std::min(s.Extents.Max.Y - s.Centre.Y, s.Extents.Max.X - s.Centre.X);
  // The style first: it sets the pen to the colour number.
  SetLineStyle(4, 0x3333, 1);
  SetColorRGB(Rgb(185, 170, 40));
  MoveToWorld(s.Centre.X - a, s.Centre.Y);
  LineToWorld(s.Centre.X + a, s.Centre.Y);
  MoveToWorld(s.Centre.X, s.Centre.Y - a);
  LineToWorld(s.Centre.X, s.Centre.Y + a);
  SetLineStyle(0, 0, 1);
  ReliefMarker(3, s.Centre.X, s.Centre.Y);
}

void DrawBox(const TFacetViewState& s) {
  const TBox3DRec& e = s.Extents;
  // Below 0.2 degrees of tilt the upper frame would almost cover the lower one, so the lower frame
  // alone is drawn, in the lighter colour.
  const bool tilted = std::fabs(s.AngleYZ) >= 0.2 * kRad || std::fabs(s.AngleXZ) >= 0.2 * kRad;
  const float xs[4] = {e.Min.X, e.Max.X, e.Max.X, e.Min.X};
  const float ys[4] = {e.Min.Y, e.Min.Y, e.Max.Y, e.Max.Y};
  SetColorRGB(tilted ? Rgb(210, 80, 15) : Rgb(200, 190, 90));
  for (int k = 0; k < 4; ++k)
    LineTurned(s, xs[k], ys[k], e.Min.Z, xs[(k + 1) % 4], ys[(k + 1) % 4], e.Min.Z);
  if (!tilted) return;
  for (int k = 0; k < 4; ++k) LineTurned(s, xs[k], ys[k], e.Min.Z, xs[k], ys[k], e.Max.Z);
  SetColorRGB(Rgb(200, 190, 90));
  for (int k = 0; k < 4; ++k)
    LineTurned(s, xs[k], ys[k], e.Max.Z, xs[(k + 1) % 4], ys[(k + 1) % 4], e.Max.Z);
}

void DrawAxes(const TFacetViewState& s) {
  const float l = 0.3f * s.Cube.Max.X;
  const TElementRec& c = s.Centre;
  SetLineStyle(0, 0, 3);
  SetColorRGB(Rgb(10, 190, 100));
  LineTurned(s, c.X, c.Y, c.Z, c.X + l, c.Y, c.Z);
  SetColorRGB(Rgb(200, 255, 0));
  LineTurned(s, c.X, c.Y, c.Z, c.X, c.Y + l, c.Z);
  SetColorRGB(Rgb(255, 140, 0));
  LineTurned(s, c.X, c.Y, c.Z, c.X, c.Y, c.Z + l);
  SetLineStyle(0, 0, 1);
}

// The default width of 8 pads the number, so the read-out keeps its length while the angles
// change.
std::string Degrees(double v, const char* format = "%8.1f") {
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// The pen draws over the picture as it is: the cursor (drawn inverted) goes
// first, or it would be inverted into the picture, and an inverting pen it
// left would turn the guides' colours.
void PenReady() {
  HideCursor();
  ResetWriteMode();
}

}  // namespace

void FreeSavedSurface() { FreeBitmap(SavedPicture); }

void DrawViewGuides(const TFacetViewState& s) {
  PenReady();
  if (s.Cross) DrawCross(s);
  if (s.Box) DrawBox(s);
  if (s.Axes) DrawAxes(s);
}

void RedrawSurfaceView(TFacetViewState& s) {
  PenReady();
  FreeBitmap(SavedPicture);
  DrawFacetSurface(s);
  // Copied before the guides are drawn, so that pasting it back later does not bring old guides
  // with it.
  if (s.Source > 0) SavePicture(s);
  DrawViewGuides(s);
}

void RedrawWireView(const TFacetViewState& s) {
  PenReady();
  ClearDrawingArea();
  float zLevel = s.Extents.Max.Z;
  const float z2 = s.Extents.Max.Z;
  uint8_t previousOp = 0;
  float px = 0, py = 0;
  for (int32_t i = 0; i < View3DElements.Count; ++i) {
    const TElementRec& r = View3DElements.Records[size_t(i)];
    // Codes 10 and 12 draw a line to their point, 10 at the current level and 12 at its own
    // height. Heights are stored as depths below the top: with a top of 20, a Z of 5 is drawn at
    // 15.
    if (r.Op == 10 || r.Op == 12) {
      // The pen moves to a start point of code 11 when the line record follows it directly; a line
      // after another line goes on from the pen's position.
      if (previousOp == 11) {
        float ax, ay;
        Turned(s, px, py, zLevel, ax, ay);
        MoveToWorld(ax, ay);
      }
      float bx, by;
      Turned(s, r.X, r.Y, r.Op == 10 ? zLevel : z2 - r.Z, bx, by);
      LineToWorld(bx, by);
    } else if (r.Op == 151) {
      uint32_t rgb = 0;
      // The Z field carries the colour as raw bits, so it is copied and not converted from its
      // float value.
      std::memcpy(&rgb, &r.Z, 4);
      SetColorRGB(rgb);
    } else if (r.Op == 156) {
      // Applies to the code 10 records that follow, until the next 156.
      zLevel = z2 - r.Y;
    }
    previousOp = r.Op;
    px = r.X;
    py = r.Y;
  }
  DrawViewGuides(s);
}

void CentreView(TFacetViewState& s) {
  const TBox3DRec& e = s.Extents;
  s.Centre = {0, (e.Min.X + e.Max.X) / 2, (e.Min.Y + e.Max.Y) / 2, (e.Min.Z + e.Max.Z) / 2};
  const double dx = double(e.Max.X) - e.Min.X, dy = double(e.Max.Y) - e.Min.Y,
               dz = double(e.Max.Z) - e.Min.Z;
  // Half the space diagonal plus 2 percent, so the box fits into the cube at any angle. Sides of
  // 30, 40 and 0 have a diagonal of 50 and give 25.5.
  const float d = float(1.02 * std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0);
  s.Cube.Min = {1, s.Centre.X - d, s.Centre.Y - d, s.Centre.Z - d};
  s.Cube.Max = {5, s.Centre.X + d, s.Centre.Y + d, s.Centre.Z + d};
}

void ApplyRotationDrag(TDragAngles& a, double dx, double dy, double mx, double my, double cx,
                       double cy, double r) {
  if (r <= 0) return;
  // Zero up to 0.8 of the radius, then rising to 0.2 at the radius and beyond. Divided by 0.2 it
  // is a weight from 0 to 1 that shifts a drag from tilting to turning in the plane.
  auto rim = [r](double v) { return std::max(0.0, std::min(1.0, v / r) - 0.8); };
  // Near the centre a drag of one radius tilts by 30 degrees. With r 100, a dx of 10 at the
  // centre's height changes xz by -3 and leaves the plane angle alone while the pointer is within
  // 80 of the centre.
  a.xz = std::clamp(a.xz - dx * (1.0 - rim(std::fabs(my - cy)) / 0.2) * 30.0 / r, -90.0, 90.0);
  a.yz = std::clamp(a.yz - dy * (1.0 - rim(std::fabs(mx - cx)) / 0.2) * 30.0 / r, -90.0, 90.0);
  double s;
  if (std::fabs(dx) > std::fabs(dy))
    s = (dx > 0 ? -1.0 : 1.0) * (my > cy ? 1.0 : -1.0);
  else
    s = (dy > 0 ? 1.0 : -1.0) * (mx > cx ? 1.0 : -1.0);
  // The larger part of the movement gives the direction, the pointer's side of the centre its
  // sign. With r 100, a dy of 10 at 90 to the right of the centre has weight 0.5 and adds 1.5
  // degrees. The loops then bring the angle back within -180 to 180.
  a.xy += s * std::sqrt(dx * dx + dy * dy) * (rim(std::hypot(mx - cx, my - cy)) / 0.2) * 30.0 / r;
  while (a.xy > 180.0) a.xy -= 360.0;
  while (a.xy < -180.0) a.xy += 360.0;
}

double RotationRadius(const TFacetViewState& s) {
  const double d = std::min(double(ViewRight) - ViewLeft, double(ViewTop) - ViewBottom);
  const double e = std::fabs(double(s.Extents.Max.X) - s.Centre.X);
  const double f = std::fabs(double(s.Extents.Max.Y) - s.Centre.Y);
  // Half sides of 60 and 40 in a view of 100 by 80 give 0.8 x 60 = 48; a larger half side is
  // limited by the shorter side of the view.
  return 0.8 * std::max(std::min(e, d), std::min(d, f));
}

void ShowRotationStatus(const TDragAngles& a) {
  // One word before the three planes keeps the read-out as short as the
  // button row leaves room for.
  const std::string word = GetText(10425, -8);
  std::string angles = word + " XY=" + Degrees(a.xy) + "    XZ=" + Degrees(a.xz) +
                       "    YZ=" + Degrees(a.yz);
  ClearStatusLine();
  SetColor(kStatusBlack);
  // Left of the top buttons of a narrow window the padded read-out does not
  // fit: then without its blanks, and in a smaller type where even that
  // would run under the buttons.
  const int32_t room = StatusLineWidth - 10;
  if (TextWidthArial(angles) <= room) {
    OutTextArial(8, kStatusTextY, angles);
  } else {
    angles = word + " XY=" + Degrees(a.xy, "%.1f") + " XZ=" + Degrees(a.xz, "%.1f") +
             " YZ=" + Degrees(a.yz, "%.1f");
    // Tries 12 down to 8 and stops at the first height that fits. At 8 the text is drawn even if
    // it is still too wide.
    int32_t height = 12;
    while (height > 8 && TextWidthArialSized(angles, 0, height) > room) --height;
    if (TextWidthArial(angles) <= room)
      OutTextArial(8, kStatusTextY, angles);
    else
      OutTextArialSized(8, kStatusTextY, angles, 0, height);
  }
  WriteStatusLine(1, GetText(9725, -39), kStatusWhite, kStatusBlack);
}

void RotateByMouse(TFacetViewState& s) {
  // The drag works in degrees, while the view state keeps radians; store converts back and writes
  // the state.
  TDragAngles a{s.AngleXY / kRad, s.AngleXZ / kRad, s.AngleYZ / kRad};
  const double r = RotationRadius(s);
  auto store = [&] {
    s.AngleXY = float(a.xy * kRad);
    s.AngleXZ = float(a.xz * kRad);
    s.AngleYZ = float(a.yz * kRad);
    WriteFacetViewState(s);
  };
  auto world = [](int32_t px, int32_t py, double& x, double& y) {
    x = ViewLeft + (px - ScreenLeft) / double(ScaleX);
    y = ViewBottom + (ScreenBottom - py) / double(ScaleY);
  };
  FreeBitmap(SavedPicture);
  PenReady();
  // The cross goes into the copy and the box does not, since the box changes with the angles.
  if (s.Cross) DrawCross(s);
  if (s.Source > 0) SavePicture(s);
  DrawBox(s);
  bool dragging = false;
  double lx = 0, ly = 0;
  while (true) {
    TrackMouse();
    const bool down = (MouseButtonState & kButtonLeft) != 0;
    if (MouseButtonState & kButtonRight) break;
    if (ViewInterrupt != 0) break;
    if (down && dragging) {
      double mx, my;
      world(CursorX, CursorY, mx, my);
      // Without movement nothing is redrawn, which keeps a held button from making the box
      // flicker.
      if (mx != lx || my != ly) {
        ApplyRotationDrag(a, mx - lx, my - ly, mx, my, s.Centre.X, s.Centre.Y, r);
        lx = mx;
        ly = my;
        store();
        PenReady();
        ClearDrawingArea();
        DrawBox(s);
        ShowRotationStatus(a);
      }
    } else if (down) {
      // A press outside the drawing area ends the turning at once and is
      // left held for what lies under it (a preset of the side menu, say).
      if (CursorX < ScreenLeft || CursorX > ScreenRight || CursorY < ScreenTop ||
          CursorY > ScreenBottom)
        break;
      world(CursorX, CursorY, lx, ly);
      dragging = true;
    } else if (dragging) {
      store();
      if (s.Style == 2)
        RedrawWireView(s);
      else
        RedrawSurfaceView(s);
      dragging = false;
    } else {
      Delay(10);
    }
  }
  PenReady();
  if (s.Source > 0 && SavedPicture != 0) {
    int16_t x, y;
    // The same cube corner and the same cut to the drawing area as in SavePicture, so the copy
    // lands where it was taken.
    WorldToScreen(x, y, s.Cube.Min.X, s.Cube.Max.Y);
    PasteBitmapAndFree(std::max(x, ScreenLeft), std::max(y, ScreenTop), SavedPicture);
  }
  store();
  DrawViewGuides(s);
}

// Takes degrees. The centre is computed from the extents before the redraw, which turns the points
// about it.
void SetViewAngles(double xz, double yz, double xy) {
  TFacetViewState s = ReadFacetViewState();
  s.AngleXZ = float(xz * kRad);
  s.AngleYZ = float(yz * kRad);
  s.AngleXY = float(xy * kRad);
  WriteFacetViewState(s);
  CentreView(s);
  WriteFacetViewState(s);
  if (s.Style == 2)
    RedrawWireView(s);
  else
    RedrawSurfaceView(s);
}

}  // namespace zarn
