// The tool table: settings section 15, 200 tool records read and written
// whole on every access, so no stale copy outlives a change. Besides the
// access by number it holds the defaults and presets, the checks of a
// tool's values and the one-line description of a tool.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

// Number of tools in the table (settings section 15).
constexpr int16_t kToolCount = 200;

// Tools that belong to the drawing layers; a reset covers only these.
constexpr int16_t kLayerTools = 50;

// The tool in use: an index into the table. Read here, set by the dialogs
// and modules that choose a tool.
extern uint8_t CurrentTool;

// Resets tools 0 to 49 to their default records, each in its layer's colour.
void ResetToolTable();

// Copies tool n (0-199) of the table; a number out of range gives the
// default record so a caller never reads past the table.
void GetToolRec(TToolRec& tool, int16_t n);

// Writes the record as tool n; a number out of range changes nothing.
void SetToolRec(const TToolRec& tool, int16_t n);

// --- Defaults and plausibility ------------------------------------------------------------

// True when the record holds exactly the values InitToolRec writes (empty
// name, depth 0, clearance 1, radii and angle 0, shaft 2, feeds 2 and 1,
// speed, life, station, pass depth, BrZ and Sof 0); the colour, infeeds,
// path used, plunge angle and reserved bytes are not compared.
bool IsDefaultTool(const TToolRec& tool);
// True when one of tools 0..last is not a default tool.
bool AnyToolDefined(int16_t last);
// True when a value is out of range: a name longer than 40, lengths and
// feeds outside 0..1000, a flank angle outside 0..90, a spindle speed
// outside 0..500000, a station of 10001 or more; a value that is not a
// number is out of range.
bool IsImplausibleTool(const TToolRec& tool);
// True when every number of the record is finite (no NaN, no infinity): a
// tool file holding another value is damaged.
bool ToolValuesFinite(const TToolRec& tool);
// Brings a record of version 52 or less to version 53 (PlungeAngle,
// Reserved2 and Reserved1 cleared); newer records stay as they are.
void UpgradeToolRec(TToolRec& tool);

// --- Missing values -----------------------------------------------------------------------

// Flags of the values a machining step needs, in the order they are reported.
enum ToolValueFlags : uint16_t {
  kNeedDepth = 1,      // PlungeDepth > 0                 (text 1031)
  kNeedRadius = 2,     // TipRadius > 0 or BallRadius > 0 (text 1032)
  kNeedFeedXY = 4,     // FeedXY > 0                      (text 1033)
  kNeedPlungeFeed = 8, // PlungeFeed > 0                  (text 1033)
  kNeedStation = 16,   // Station <> 0                    (text 1034)
  kNeedAll = 31,
};

// The subset of the asked flags whose values are missing.
uint16_t MissingToolValues(const TToolRec& tool, uint16_t flags);
uint16_t FindMissingToolValues(const TToolRec& tool, uint16_t flags);
// True when no value of the five flags is missing.
bool ToolComplete(const TToolRec& tool);
bool ToolValuesComplete(const TToolRec& tool);
// Warns with the text of the first missing value (one box at most); true
// when nothing asked for is missing.
bool CheckToolValues(const TToolRec& tool, uint16_t flags);

// --- The current tool and presets ---------------------------------------------------------

// The cutting radius of the current tool at its depth, read from the table.
float CurrentToolWidthAtDepth();
// True when the current tool has a station, a depth and a radius above 0.005.
bool CurrentToolUsable();
// Makes tool n (200 and above: 0) the raster preset unless it already suits
// raster engraving (a pointed V tool with station, clearance and feeds).
void EnsureRasterToolPreset(int16_t n);
// Makes tool n (0-199) the relief preset, a ball nose, unless it already
// has a station, a clearance, a shaft, feeds and a spindle speed.
void EnsureReliefToolPreset(int16_t n);
// Fills the record as the laser tool for a line width; the table stays.
void MakeLaserTool(TToolRec& tool, int16_t n, float lineWidth);

// The name of a tool record (at most 40 characters), and setting it (cut
// to 40, the unused bytes cleared).
std::string ToolName(const TToolRec& tool);
void SetToolName(TToolRec& tool, const std::string& name);

// --- Description and colours --------------------------------------------------------------

// "T<station> FrS=<tip> [FrK=<ball>] FWi=<angle> SnR=<shaft> FEt=<depth>  <name>".
// The name's trailing blanks are removed in the record itself first.
void ToolDescription(TToolRec& tool, std::string& text);

// The RGB value (red in the low byte) a rewritten header carries for a
// colour number; 15 gives white here, which reads back as 15.
uint32_t ColourNumberToRgb(int32_t colour);

}  // namespace zarn
