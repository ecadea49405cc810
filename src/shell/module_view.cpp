#include "shell/module_view.h"

#include "drawing/selection.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "ui/view_content.h"

namespace zarn {

uint8_t DrawingMenuActive = 1;

namespace {
int16_t SavedHighlight = -1;
int16_t SavedPage = 2;
float SavedGridX = 0, SavedGridY = 0;
}  // namespace

bool EnterModuleView() {
  // Nothing to put back without a selection (and no layer count to take);
  // one that cannot go back whole keeps the module out (text 8 shown).
  if (SelectionActive != 0 && !Deselect()) return false;
  SavedHighlight = SideMenuCurrent;
  DrawingMode = 2;
  SavedGridX = GridX, SavedGridY = GridY;
  GridX = GridY = 0;
  GridActive = 0;
  SetMenuFlags(0);
  SavedPage = SideMenuPage;
  DrawingMenuActive = 0;
  FullDrawingAreaLayout();
  // The tab menu is off now; what it left below the module's own page goes.
  ClearSidePanel();
  return true;
}

void KeepModuleView() {
  SavedHighlight = SideMenuCurrent;
  SavedGridX = GridX, SavedGridY = GridY;
  SavedPage = SideMenuPage;
}

void LeaveModuleView(uint8_t flags) {
  DrawingMode = 1;
  GridX = SavedGridX, GridY = SavedGridY;
  DrawingMenuActive = 1;
  // The menus on first: in the tab layout the page then comes back as the
  // tab menu, where with the menus still off it came back as the side menu
  // drawn over the tabs.
  SetMenuFlags(7);
  ShowMenuPage(SavedPage);
  LoadCommandBar(0);
  ViewType = 2;
  ApplyScreenLayout();
  if (flags & 1) RequestRedraw(2);
  else ShowNormalView(WorkArea, 2);
  if (SavedHighlight >= 0) SideMenuCurrent = SavedHighlight;
}

int16_t ModuleViewPage() { return SavedPage; }
void SetModuleViewPage(int16_t page) { SavedPage = page; }

}  // namespace zarn
