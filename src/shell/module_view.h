// The bracket around a module that takes over the whole screen: the shell's
// drawing view (side-menu state, grid steps, selection) is put aside before
// the module runs and brought back afterwards with the screen layout, the
// menus and the view of the drawing. The two calls do not nest.
#pragma once

#include <cstdint>

namespace zarn {

// Set while the drawing shell's side menu is in charge; cleared while a
// module runs (its header picture shows instead).
extern uint8_t DrawingMenuActive;

// False when the selection could not go back whole (text 8 shown): the
// drawing view is as it was and the module must not run.
[[nodiscard]] bool EnterModuleView();
// Notes what LeaveModuleView brings back (grid steps, side-menu page and
// highlight) without putting the drawing view aside: for the relief module
// and its wizard, which take the screen over themselves but are left
// through LeaveModuleView, so that leaving them does not bring back what
// an earlier module left.
void KeepModuleView();
// Bit 0 of flags: redraw with the stored view; clear: show the work area.
void LeaveModuleView(uint8_t flags);

// The side-menu page LeaveModuleView shows. A view opened from inside a
// module that was entered without the bracket (the relief module) puts the
// page back afterwards, so that leaving the outer module does not show the
// inner view's page.
int16_t ModuleViewPage();
void SetModuleViewPage(int16_t page);

}  // namespace zarn
