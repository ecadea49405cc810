// The ruled-surface picture menu (see ruled_surface_menu.h).
#include "relief/texture/ruled_surface_menu.h"

#include "foundation/main_window.h"
#include "ui/picture_menus.h"

namespace zarn {

int16_t RuledSurfaceMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  // The menu's own words, in the display's character set.
  menu.Title = "Regelfl\xE4" "chen";
  TMenuInfoLines lines{};
  lines[0] = "W\xE4hlen Sie eine";
  lines[1] = "Regelfl\xE4" "che";
  menu.InfoLines = &lines;
  menu.Picture = "ProjBRing";
  menu.PictureWidth = 133;
  menu.PictureHeight = 133;
  const char* const entries[6][2] = {{"Radius/Zylinder", "Projektionen"},
                                     {"Polyradius", "PPolyRad"},
                                     {"Sattel", "PSattel"},
                                     {"Kegel", "PLiegKegel"},
                                     {"Polylinie", "PPolylinie"},
                                     {"Polyring", "PPolyring"}};
  for (int i = 0; i < 6; ++i) {
    menu.Items[size_t(i + 1)] = entries[i][0];
    menu.Icons[size_t(i + 1)] = entries[i][1];
  }
  menu.Selected = 1;
  RunMenu(menu);
  return menu.Selected >= 1 && menu.Selected <= 6 ? menu.Selected : int16_t(0);
}

}  // namespace zarn
