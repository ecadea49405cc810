// Reliefs made from something other than relief objects, so that they can
// be looked at with the relief views: a tool path file cut into a fresh
// block of material by sweeping the tool's cross-section along it, and a
// file of triangle facets rasterised into a relief of a fixed size.
//
// The previews replace the current relief for their time; the callers keep
// the user's relief in RELAR0.BAK or RELAR00.BAK and put it back (a render
// of a preview keeps the preview under the render source's own name).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

struct TReliefRaster;

// The tool's cross-section work file.
inline constexpr const char* kToolProfileFile = "SPVERL.TMP";
// Records collected for one sweep.
inline constexpr int32_t kSweepBufferRecords = 200000;

// Plunge depth 0 or more, a tip or ball radius above 0 and a station.
bool ToolDataUsable(const TToolRec& tool);
// The cross-section as (distance from the axis, height) points, the outer
// end at height 0 and the axis highest; none for a tool without a shaft or
// without any of tip radius, flank angle and ball radius.
std::vector<TProfilePointRec> BuildToolProfile(const TToolRec& tool);

// The walk of a path file: the tool records (150 to 157) set the tool as
// they come, every draw is cut at the current cut depth (plus zShift), a
// move-to followed by a draw plunges there first, and the collected cuts
// are swept with the tool's profile into the raster. Moves (13, 27) are
// cuts when movesAsCuts is set. A cut without a usable tool shows text 508
// and aborts. rasterRow is the raster's current-row variable.
void ToolPathToRelief(TReliefRaster& raster, TToolRec& tool, const std::string& pathFile,
                      bool& abort, uint8_t movesAsCuts, float zShift, const TBoxRec& box,
                      int32_t& rasterRow);

// The factor on the cell size of a preview resolution type: 0 = 0.25,
// 1 = 0.5, 3 = 2, 4 = 3, 5 = 4, any other 1.
float PreviewResolutionFactor(int16_t type);

// The shaded render of the render source (RenderSourceName) into the
// current relief (contrast choice, q, smoothing choice, view type, light
// point, turn and tilt in radians), which the relief views own; installed
// at start-up.
using TRenderReliefHook = std::function<void(uint8_t contrast, uint8_t q, uint8_t smoothing,
                                             int16_t viewType, const TElementRec& light,
                                             double turn, double tilt)>;
extern TRenderReliefHook RenderReliefHook;

// The preview relief: the current relief becomes RELAR0.BAK, a fresh block
// "DEFREL" covering the box (lower left, upper right) becomes the current
// relief and the path is cut into it. An aborted run drops the preview
// relief; after Esc the user's relief comes back from RELAR0.BAK unchanged.
void ToolPathPreview(int16_t resolutionType, const TElementRec (&box)[2], TToolRec& tool,
                     bool& abort, int16_t redraw, float zShift, const std::string& pathFile);
// The milled-track preview of a path file with the current tool of the
// tool table as starting tool; keepBox 0 widens the box to the work area.
void ToolPathFilePreview(const std::string& pathFile, uint8_t keepBox, int16_t resolutionType,
                         bool& abort);
// The preview of a path file with its own tool records, shown in the 3D
// projection view when `show` is set; the user's relief comes back after.
// The prepared 3D settings stay in settings section 5.
void ToolPathPreview3D(const std::string& pathFile, bool show, float topZ);

// The facets of the file, turned about `centre` by the angles (degrees),
// rasterised into `target` (empty: the current relief, which then also
// keeps its object copy) of columns x rows cells over the box, named "STL".
// A box that cannot make a relief sets the pending error code to 1.
void FacetPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                        const TElementRec& centre, int32_t columns, int32_t rows, float angleX,
                        float angleY, float angleZ, const std::string& target = "");
// The file dialog's hook: the box squared about its centre with 8 % room,
// 186 x 186 cells into the target the dialog names. The dialog draws the
// preview itself; the user's relief and work files are not touched.
void FacetPreviewHook(const TBox3DRec& box, const std::string& facetFile,
                      const std::string& target);
// The current relief in the 3D projection view (relief view mode 1 for the
// time of the view); it is left as the render source for the caller to put
// back (RestoreRenderSource).
void ShowRelief3D();

}  // namespace zarn
