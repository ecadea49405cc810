// The contour machining commands: the selected drawing objects become a
// toolpath at once. A picture menu offers the cut-out inside and outside,
// the pocket, milling on the line, drilling, three helical drillings and
// the countersink; a small dialog asks for the tool, the target layer and
// the machining's own values, and the path is appended to the target layer
// as one block with machining kind 70. The selection goes back into its
// layer unchanged.
//
// The toolpath values live in settings section 35, shared with the lead
// moves, holding tabs, drilling patterns and the cycle writers.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "toolpaths/toolpath_values.h"
#include "ui/picture_menus.h"

namespace zarn {

inline constexpr const char* kMachiningPathFile = "VekAR2.TMP";
inline constexpr const char* kMachiningPieceFile = "VekAR4.TMP";
inline constexpr const char* kMachiningOffsetFile = "VekAR10.TMP";

// What the commands know of the selection.
struct TSelectionClass {
  uint8_t ShapeFlags = 0;  // 1 closed contour, 2 drilling point, 4 open contour
  uint8_t Shape = 0;       // SelectionShape
  bool Single = false;     // one object
};
TSelectionClass ClassifySelection();

// Commands 857 (variant 0, all machinings) and 861 (variant 1, the four
// drillings).
void ContourMachiningCommand(uint8_t variant);
// The menu's title, rows, icons and colours for the selection, placed at
// the pointer.
void BuildContourMachiningMenu(TMenuRec& menu, const TSelectionClass& c);
void ContourMachiningMenu(const TSelectionClass& c);
void DrillingMenu3D(const TSelectionClass& c);

void CutOutInsideCommand(const TSelectionClass& c);
void CutOutOutsideCommand(const TSelectionClass& c);
void PocketCommand(const TSelectionClass& c);
void OnTheLineCommand(const TSelectionClass& c);
void DrillingCommand(const TSelectionClass& c);
void HelicalDrillingCommand(const TSelectionClass& c, uint8_t variant);
void CountersinkCommand(const TSelectionClass& c);

// --- Helpers -----------------------------------------------------------------------------

// 4 to 32765 records, op 11 first, op 10 last, the last point on the first
// within 0.001 in X and Y.
bool IsClosedContourFile(const std::string& file);
// The drilling target of one object: op 10 at a two-record point, op 12 at
// the box centre with the mean radius in Z, op 0 (false) for none.
bool GetSingleDrillTarget(const std::string& file, TElementRec& target);
// The box centre of the contour at the position (op 10); the position moves
// to the next contour start, -1 at the end.
void NextContourCentre(const std::string& file, int32_t& position, TElementRec& target);
// Copies the contour at the position into the target file (replaced);
// count its records; the position moves as in NextContourCentre.
void ExtractNextContour(const std::string& source, const std::string& target, int32_t& position,
                        int32_t& count);
// The turning sense of the first 5000 records (Y up).
bool FirstContourCounterClockwise(const std::string& file);
// Offsets the one closed contour of the file by the signed distance (below
// 0 left of the travel) into VekAR10.TMP. False, with the reason shown,
// when the file is no closed contour or the engine failed.
bool OffsetSelectionFile(const std::string& file, float distance);

// A toolpath block in the target layer file: the header for the tool
// (machining kind 70) at the file's end, and after the path the header
// patched (box, count) with the closing op 9.
void OpenLayerToolpath(int16_t layer, const TToolRec& tool);
void CloseLayerToolpath(int16_t layer);
// Takes the block opened last out of the layer again, header and all, when
// its path could not be written whole: the layer as it was before it.
void DropLayerToolpath(int16_t layer);
// True, the user told and the code cleared, when a path writer left a file
// error pending: its write came up short and the path is no whole one.
bool PathWriteFailed();

// The values a drilling needs, from the tool and section 35.
struct TDrillJob {
  int16_t ToolNumber = 0;
  int16_t Colour = 0;  // of the target layer
  float R = 0;         // hole radius less the tool radius
  float Finish = 0;    // finishing radius of a milled hole
  float ToolRadius = 0;
  float Depth = 0, RoughDepth = 0, Infeed = 0, Retract = 0;
  float RampAngle = 0, FeedPercent = 100, Clearance = 0, FeedXY = 0;
  uint8_t PeckType = 1;
};
// Empties the file and writes the hole at the target: pecked when R is at
// most the limit, else milled round with the reduced feed at its end.
void WriteDrillingAt(const std::string& file, const TElementRec& target, const TDrillJob& job,
                     float peckLimit);

// The tool checks every machining shares: a depth below 0.001 becomes
// 0.001 for this run (warning 1505, 978); no changer station cancels
// (warning 508, 837). False when cancelled.
bool CheckMachiningTool(TToolRec& tool);

}  // namespace zarn
