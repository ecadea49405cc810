// The machine window: the module in which a prepared machining file goes to
// a machine the program drives itself. It shows menu page 27, runs its own
// command loop (type menu, set-up pages, run, preview, start-from, tool
// change, tool list, probing and digitizing, the view of the job) and ends
// at the first command code of 9900 or above, which the main loop then
// handles. Every machine failure of a command is reported once, after it.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_setup_pages.h"

namespace zarn {

inline constexpr int16_t kMachineMenuPage = 27;
// The view type of the job in the drawing area.
inline constexpr uint8_t kJobViewType = 20;

// The module, opened by the export dispatcher with the machining file.
void RunMachineWindow(const std::string& fileName);
// One command of the window's loop (tests drive it without the loop).
void RunMachineCommand(int16_t code, TMachineWindowRec& window);

// Command 3208: the type menu. Presets are applied and the record saved
// only when the type really changes (the vav item applies its own part
// also when the type is vav already).
void ChooseMachineType(TMachineRec& rec, TMachineWindowRec& window);
// Side buttons 2, 4 and 10 off for the types without tool measuring and
// probing (4, 8, 9, 10); button 14 only for LANG MCG.
void EnableMachineButtons(uint8_t type);
void ShowJobToolList(TMachineWindowRec& window);
void RunSetupPages(TMachineWindowRec& window);
void RunToolPages(TMachineWindowRec& window);
void RunExtraPages(TMachineWindowRec& window);
void RunToolMeasuring(TMachineWindowRec& window);
// Kinds 1 run, 2 start-from run, 3 preview, 4 start-from preview.
void RunJobOutput(int16_t kind, TMachineWindowRec& window);

}  // namespace zarn
