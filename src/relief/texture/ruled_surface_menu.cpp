// The ruled-surface picture menu (see ruled_surface_menu.h).
#include "relief/texture/ruled_surface_menu.h"

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/picture_menus.h"

namespace zarn {

int16_t RuledSurfaceMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(9711, -20);
  // The menu keeps only the address of these lines, so they must live until RunMenu returns.
  TMenuInfoLines lines{};
  lines[0] = GetText(9712, -29);
  menu.InfoLines = &lines;
  menu.Picture = "ProjBRing";
  menu.PictureWidth = 133;
  menu.PictureHeight = 133;
  const char* const icons[6] = {"Projektionen", "PPolyRad",   "PSattel",
                                "PLiegKegel",   "PPolylinie", "PPolyring"};
  for (int i = 0; i < 6; ++i) {
    // Entries count from 1: entry 1 takes text 9713 and entry 6 text 9718, in the order of the
    // icons.
    menu.Items[size_t(i + 1)] = GetText(int16_t(9713 + i), -20);
    menu.Icons[size_t(i + 1)] = icons[i];
  }
  menu.Selected = 1;
  RunMenu(menu);
  // Any selection outside the six entries is returned as 0.
  return menu.Selected >= 1 && menu.Selected <= 6 ? menu.Selected : int16_t(0);
}

}  // namespace zarn
