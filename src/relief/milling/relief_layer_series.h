// Milling a tall relief as a series of slabs: the height range is cut into
// layers of a chosen depth from the top down; each layer becomes a relief
// of its own band of heights (optionally cropped to the cells that hold
// material, plus a border), is milled with tool correction, and a small
// menu offers to look at, export or keep its paths before the next layer.
// The full relief waits in RELAR2.TMR meanwhile and is always put back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

struct TMenuRec;

// Settings section 29 (23 bytes): the border offset is the float at byte 19.
inline constexpr int16_t kLayerSeriesSection = 29;
inline constexpr uint16_t kLayerSeriesSectionBytes = 23;
inline constexpr size_t kLayerBorderOffsetAt = 19;
// The full relief during the series.
inline constexpr const char* kFullReliefParking = "RELAR2.TMR";

// The routines the series reaches outside its own unit, replaceable by tests.
struct TLayerSeriesRoutines {
  std::function<void(TMenuRec&)> RunMenu;
  std::function<void(const std::string& caption, int16_t row, float& value, float min,
                     float max, float step, uint8_t& exit)>
      AskRealSpinner;
  std::function<bool(const std::string&)> AskYesNo;
  std::function<void()> MillLayer;  // the relief milling with tool correction
  std::function<bool(uint16_t)> Show3DView;
  std::function<void(uint8_t)> CopyPathsToLayer;
  std::function<bool()> ExportReliefPaths;
  std::function<void()> FitView;  // the work area in the relief view
};
TLayerSeriesRoutines& LayerSeriesRoutines();
void ResetLayerSeriesRoutines();

// Layers for the range H at depth t: Trunc(H / t), plus one when that many
// layers do not reach H; 0 for a depth that is not above 0.
int32_t LayerCountForDepth(float range, float depth);
// The depth for n layers: H / n (H for n below 1).
float LayerDepthForCount(float range, int32_t count);

// The first and last column and row (rows from the top) of the cells above
// the header's minimum; an empty box (first beyond last) when there are
// none. False when the file or its header cannot be read, or Esc stopped
// the scan.
struct TLayerCellBox {
  int32_t FirstColumn = 0, LastColumn = 0, FirstRow = 0, LastRow = 0;
  bool Empty() const { return FirstColumn > LastColumn || FirstRow > LastRow; }
};
bool LayerCellExtent(const std::string& reliefName, TLayerCellBox& box);

// The series over the frame (with its Z offset) from the top down.
void RunLayerSeries(const TBox3DRec& frame, bool crop, float depth, float border);
// The menu after a layer; false when the user ends the series.
bool LayerSeriesMenu();
// The export item of that menu.
void ExportLayerPaths();
// Code 1759
void ReliefLayerSeriesCommand();

}  // namespace zarn
