// Holding tabs: short stretches of a cut-out contour where the tool stays
// above the full depth, so the part stays joined to the sheet until it is
// broken out. The last stretch of a contour (restarted at the clicked point
// or not) becomes op-12 records at the tab top; one way does every contour
// of the layer at once, another draws a thin marker strip beside the tab
// place instead. On a layer of toolpath blocks each block's own tool counts
// and the rewritten block is closed with its header patched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// The tab settings of settings section 0 (byte offsets in brackets).
struct TTabSettings {
  float Width = 1.0f;   // [125] along the contour, without the tool
  float Height = 0.2f;  // [129] material left above the full depth
  uint8_t Way = 1;      // [133] 1..4
};
TTabSettings ReadTabSettings();
void WriteTabSettings(const TTabSettings& s);

// Commands 854 (variant 0, every way) and 860 (variant 1, toolpath layers,
// way 1).
void HoldingTabsCommand(uint8_t variant);

// The dialogs; false when cancelled. Way 4 is offered with the tool picture
// only; a stored way outside the offered ones is shown as 1.
bool HoldingTabDialog(TTabSettings& s, bool toolPicture, const TToolRec& tool);
bool HoldingTabDialog2D(TTabSettings& s);

// The warnings of an unsuitable tool for the height.
void CheckTabTool(const TToolRec& tool, float height);
// True when the tool can make a tab of the height; length and top receive
// the tab length (width + 2 x tip radius) and the tab top (depth - height).
bool TabToolValues(const TToolRec& tool, const TTabSettings& s, float& length, float& top);
// A contour longer than five tab lengths whose last point is its first;
// warnings 2361 (too short) and 1508 (not closed) otherwise.
bool CheckTabContour(const std::vector<TElementRec>& contour, float tabLength);
// The foot of the click on P1-P2, held to the segment; false for a
// zero-length segment.
bool TabFootPoint(const TElementRec& p1, const TElementRec& p2, const TProfilePointRec& click,
                  TElementRec& foot);

// Way 1: the contour restarted at the foot point, the stretch before it
// raised. hadTab is set when that stretch already held op-12 records.
std::vector<TElementRec> TabBeforePickedPoint(const std::vector<TElementRec>& contour,
                                              int32_t index, const TElementRec& foot, float depth,
                                              float top, float length, bool& hadTab);
// Way 2: the contour unchanged but for its last stretch.
std::vector<TElementRec> TabAtContourEnd(const std::vector<TElementRec>& contour, float top,
                                         float length, bool& hadTab);
// Way 3 on the records of a whole layer: every contour gets a tab with the
// tool in use (the current one on a drawing layer, each block's own on a
// toolpath layer); block headers get their new record counts.
std::vector<TElementRec> TabsOnAllRecords(const std::vector<TElementRec>& layer, bool toolpathLayer,
                                          const TTabSettings& s, const TToolRec& currentTool);
// Way 4: the closed strip 0.02 wide beside the tab place.
std::vector<TElementRec> TabMarkerStrip(const std::vector<TElementRec>& contour, int32_t index,
                                        const TElementRec& foot, const TToolRec& tool,
                                        const TTabSettings& s);

}  // namespace zarn
