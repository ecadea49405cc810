// The machining job list (command 858): an editor for the toolpath blocks
// of the current layer file in the order in which they are machined. The
// user selects a block, changes the order, deletes a block, copies it to
// another layer, applies or removes depth layers, edits the tools of the
// blocks, re-runs a saved command from the CAM-edit database, shows the
// saved parameters and views the paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "machining/job_table.h"

namespace zarn {

// Installed at start-up by the subsystems above: contour milling of the
// selection for a re-edit of kind 101 (true when a path was written) and
// the rotated 3D view.
extern std::function<bool()> ContourMillForObjectHook;
extern std::function<void(uint16_t flags)> JobList3DViewHook;

// The state of one run of the command.
struct TJobListState {
  std::string File;       // the layer file
  TJobTable Table{};
  int16_t Count = 0;      // listed blocks
  int32_t Total = 0;      // blocks in the file
  int16_t Selected = 0;   // 0-based
  bool Changed = false;
};

void JobListCommand();

// --- Parts of the command, for its tests -----------------------------------------------------

// The colour bytes of the menu items that depend on the selected block:
// 0x23 greys an item out.
struct TJobMenuColours {
  uint8_t DepthLayers;   // item 8: 0x43 once the block carries the depth-pass marker
  uint8_t Report;        // item 12
  uint8_t RemoveLayers;  // item 13: only with an edit entry and the marker
  uint8_t ReEdit;        // item 14
};
TJobMenuColours JobMenuColours(bool hasEntry, bool marker);

// The list window's rows: the index of the first row drawn and how many.
void JobListRows(int16_t selected, int16_t count, int16_t& first, int16_t& rows);
// Draws the list window's inner area.
void DrawJobList(const TJobListState& s);
// The block whose move-to point lies nearest to (x, y), counted by op-9
// records up to 199; -1 when none is closer than 9999.
int16_t NearestJobBlock(const std::string& file, float x, float y);
// The order dialog: works on a copy of the table; OK writes the file in the
// new order. True when the order was applied. Like the deletion it is
// refused (with a message) for a file of more than 199 blocks, whose later
// blocks the table does not hold.
bool RunJobOrderDialog(TJobListState& s);
// Deletes the selected block (at least two blocks). True when done.
bool DeleteJobBlock(TJobListState& s);
// Item 8: the depth-layer command on a copy of the selected block, which
// the layered block then replaces. True when it did.
bool ApplyBlockDepthLayers(TJobListState& s);
// Item 13: a block with an edit entry and the depth-pass marker gets its
// saved source back (the copy file is deleted). True when it did.
bool RemoveBlockDepthLayers(TJobListState& s);
// Rereads the table and keeps the selection within the count.
void RereadJobTable(TJobListState& s, bool draw);

}  // namespace zarn
