// The tool list: the one dialog in which tools are edited. It shows five
// tools of a table as rows, the current tool's values in labelled fields,
// its side view, and buttons to move through the table, pick a typical
// tool, copy and paste fields between tools and (for the tool table) load
// and save tool files. It works on a caller's array of 200 tools and a last
// index, so the same dialog edits the tool table, the tools of a path
// file's headers and single records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"
#include "machining/tool_table.h"
#include "ui/number_list_window.h"

namespace zarn {

using TToolTable = std::array<TToolRec, kToolCount>;

// List modes: which extra fields the dialog shows. Bit 7 of the argument
// starts the dialog on the depth field.
inline constexpr uint8_t kListPlain = 0;
inline constexpr uint8_t kListInfeeds = 1;
inline constexpr uint8_t kListPasses = 2;
inline constexpr uint8_t kListPlunge = 3;
inline constexpr uint8_t kListStartOnDepth = 0x80;

// Window height in text rows and the last field of a list mode.
int16_t ToolListRows(uint8_t mode);
int16_t ToolListLastField(uint8_t mode);

// The state the moves and the field menu work on.
struct TToolListState {
  TToolRec* Table = nullptr;  // 200 tools
  int16_t Current = 0;
  int16_t Top = 0;            // the tool in the first of the five rows
  int16_t Last = 0;           // the last index the list shows
  uint8_t Mode = 0;
  TToolRec Clip{};            // the tool clipboard, empty while Version is 0
  uint8_t ClipSelector = 0;
};

// One tool back or on; false (with a beep) at the first or last index. The
// top row follows so that the current row stays visible.
bool PreviousTool(TToolListState& s);
bool NextTool(TToolListState& s);
// Five back to the multiple of 5 below (0 below 5), five on to the next
// multiple of 5 (the last index near the end); the top row is the index.
void PageUpTools(TToolListState& s);
void PageDownTools(TToolListState& s);

// Copies one field (selector 9..23 as the field numbers, 0 the whole tool
// but the target's colour) from source to target.
void CopyToolField(const TToolRec& source, TToolRec& target, uint8_t selector, uint8_t mode);
// The current tool's field into every other tool 0..last, or into the
// marked ones.
void PasteFieldToAll(TToolListState& s, uint8_t selector);
void PasteFieldToNumbers(TToolListState& s, uint8_t selector, const TNumberSetFlags& marked);
// Asks for the tool numbers, then PasteFieldToNumbers; a cancelled or wrong
// list shows a warning and changes nothing.
void PasteFieldToRange(TToolListState& s, uint8_t selector);
// The caption of the copy menu for a selector.
std::string CopyFieldCaption(uint8_t selector, uint8_t mode, int16_t toolNumber);
// The text of a table row.
std::string ToolListRowText(int16_t number, const TToolRec& tool);
// True when ShaftRadius, TipRadius, FlankAngle, BallRadius, PlungeDepth or
// PassDepth differ: the picture must be drawn again.
bool ToolGeometryChanged(const TToolRec& a, const TToolRec& b);

// The dialog. True when the user confirmed; on cancel the edits stay in the
// table but the current index gets its start value back.
bool RunToolList(const std::string& title, TToolRec* table, int16_t& current, int16_t fileButtons,
                 uint8_t mode, int16_t last);
bool ShowToolList(const std::string& title, TToolRec* table, int16_t& current, uint8_t mode,
                  int16_t last);
// The tool table (settings section 15), written back when confirmed; the
// window title follows the new tools.
bool EditToolTable(int16_t& current, int16_t last, uint8_t mode);
void EditTools(int16_t current, uint8_t mode);
// The tools of a path file's headers, written back into them when confirmed.
void EditFileTools(const std::string& fileName);
bool EditSingleTool(TToolRec& tool);
// List mode 2 for the work modes 0, 1, 4, 5 and 6, else 0. The work mode
// is the running module's ModuleMode (16 bits: the sign editor's text-line
// mode 261 is no mode 5).
uint8_t ToolListModeForWork(int16_t workMode);
// The menu command that edits tools: the tools of the current layer's path
// blocks when its file holds tool records, else the tool table on the
// current tool in the list mode of the running module.
void EditToolsCommand();
// The layer tool command: the tool list on the current layer's tool.
void LayerToolCommand();

// The tool the field dialogs' tool fields reach, and its list mode.
extern int16_t ToolsHookTool;
extern uint8_t ToolsHookMode;
void EditToolsHook();
// Installs the tool-table editor and the tool picture into the field dialogs.
void InstallToolDialogHooks();

}  // namespace zarn
