// The placement dialog of the STL import: three angle spinners beside the
// drawing area, the mouse wheel turning the angle last changed, a preview
// that follows every change (wire frame, relief picture or rendered
// picture, chosen in the view-mode menu), help, OK and Abbruch. The user's
// relief waits in RELAR00.BAK while the dialog runs and comes back on
// every exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/facet_raster.h"

namespace zarn {

// One STL import: the facet work file, the facets held for the preview,
// the extents as converted, the rotation centre, the preview cube and the
// three angles in degrees (A in the XY plane, B in YZ, C in XZ).
struct TStlImport {
  std::string WorkName;
  std::vector<TFacetRec> Preview;
  bool PreviewHeld = false;
  TBox3DRec Extents{};
  TElementRec Centre{};
  TBox3DRec PreviewBox{};
  float Angle[3] = {0.0f, 0.0f, 0.0f};
};

// Bit 0 facets, bit 1 relief picture, bit 2 rendered picture; 5 at start
// and kept for the session.
extern uint8_t StlViewMode;
inline constexpr uint8_t kStlViewModeStart = 5;

// An angle beyond +-180 brought back by 360.
float WrapAngle(float angle);
// The active angle turned by count / 120 notches of `step` degrees and
// wrapped.
float WheelTurnedAngle(float angle, int32_t wheelCount, float step);
// The view mode after choosing a menu item (1 facets, 2 relief picture,
// 3 rendered picture).
uint8_t StlViewModeAfter(uint8_t mode, int32_t item);

// Runs the dialog; exit 3 is a cancel, anything else an acceptance.
void RunStlPlacementDialog(uint8_t& exit, TStlImport& state);
// The view-mode menu; true when a choice was made.
bool StlViewModeMenu();
// The view fitted to the preview cube (the work area as it is), then the
// preview; the refresh clears the drawing area first when no picture is
// drawn.
void ShowStlPreview(TStlImport& state);
void RefreshStlPreview(TStlImport& state);
// The text of the wire frame's extent line.
std::string StlExtentLine(float dx, float dy, float dz);
// A status text as the band's one or two rows of `room` characters: whole in
// one row where it fits, else broken at the last blank that fits.
std::vector<std::string> StatusRowsOf(const std::string& line, size_t room);

}  // namespace zarn
