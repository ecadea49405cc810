// The 3D view's pictures and the mouse rotation: the facet surface (styles
// 0 and 1) or the drawing's layer as a turned wire frame (style 2), the
// guides over them (centre cross, extents box, axes), and a trackball-like
// turn: dragging near the centre tilts the model, dragging near the rim of
// a reference circle turns it in the view plane.
#pragma once

#include <cstdint>

#include "foundation/ram_file.h"
#include "relief/view/facet_files.h"

namespace zarn {

// The drawing's layer while the drawing's 3D view runs.
extern TElementArray View3DElements;

void RedrawSurfaceView(TFacetViewState& state);
void RedrawWireView(const TFacetViewState& state);
void DrawViewGuides(const TFacetViewState& state);
// Frees the copy of the surface kept for a rotation drag (once the view is
// left, nothing pastes it back).
void FreeSavedSurface();
// Centre := middle of the extents; cube := centre -+ 1.02 x half the
// extents' space diagonal on every axis.
void CentreView(TFacetViewState& state);

// The angles of a drag, in degrees.
struct TDragAngles {
  double xy = 0, xz = 0, yz = 0;
};
// One mouse move (dx, dy in mm) with the mouse at (mx, my): the tilt near
// the centre (XZ and YZ, held to +-90), the turn near the rim (XY, within
// -180..180), by the reference radius r.
void ApplyRotationDrag(TDragAngles& a, double dx, double dy, double mx, double my, double cx,
                       double cy, double r);
// The reference radius of the present view and extents.
double RotationRadius(const TFacetViewState& state);
// The rotation mode; ends on the right button, a repaint or a press outside
// the drawing area.
void RotateByMouse(TFacetViewState& state);
// Stores the angles (degrees), writes section 58, centres and redraws.
void SetViewAngles(double xz, double yz, double xy);
// The read-out of the status line.
void ShowRotationStatus(const TDragAngles& a);

}  // namespace zarn
