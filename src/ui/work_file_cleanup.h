// Starting afresh: a drawing's state lives in work files and settings
// sections, so a new drawing empties or deletes the right files and resets
// the right sections, then shows the empty work area. One flag word says
// which groups go; opening a drawing, importing an element file, opening a
// project and leaving the start window clear everything (0xFFFF).
#pragma once
#include <array>
#include <cstdint>

#include "foundation/record_names.h"  // the clearing's mark, kClearingMarkName

namespace zarn {

// Groups of ClearWorkFiles, carried out in this order.
enum ClearGroups : uint16_t {
  kClearCrossingMarks = 0x0001,
  kClearDrawing = 0x0002,
  kClearMachiningProperties = 0x0004,
  kClearSelection = 0x0008,
  kClearSign = 0x0010,
  kClearUndo = 0x0020,
  kClearHelpLines = 0x0040,
  kClearFrame = 0x0080,
  kClearToolpathLayers = 0x0100,
  kClearPathLayers = 0x0200,
  kClearLoaderScratch = 0x0400,
  kClearRelief = 0x0800,
  kClearScan = 0x1000,
  kClearTools = 0x2000,  // only while the tool-reset option is on
  kClearEverything = 0xFFFF,
};

// Toolpath and path layers are numbered 0 to 15.
constexpr int16_t kMachiningLayers = 16;

// The remembered choices of the object transform dialog, kept between its
// runs and put back to these values on a new drawing and at start.
extern std::array<uint8_t, 4> TransformDialogChoices;   // 1, 2, 5, 1
extern std::array<float, 3> TransformDialogOffsets;     // 0, 0, 0

void ResetTransformDialogState();
// Empties the toolpath layer files 0 to 15.
void ClearToolpathLayerFiles();
// Clears the groups of the flag word; with no group left nothing at all
// happens. Afterwards the per-layer machining section gets its defaults, the
// work area is shown with the current layer's file, the drawing name is
// emptied, the caption rebuilt, the text-line defaults checked and the
// settings saved.
// Its groups are marked on disk (kClearingMarkName) before the first file
// goes and the mark removed once all have gone, so that a kill in between
// leaves the mark.
void ClearWorkFiles(uint16_t flags);

// The mark of a clearing under way (kClearingMarkName): its flag word, two
// bytes.
// At the start: a clearing a kill cut short is finished, the same groups,
// and with it the drawing's name dropped, so that no save writes the
// half-cleared drawing over the saved one. True when there was one.
bool FinishInterruptedClearing();

}  // namespace zarn
