/*
 * Runs the menu that sets how the relief is drawn, in a loop that rebuilds the menu each round so
 * that its texts, icons and colours show the present switches. A choice takes effect at once: the
 * drawing style and contrast go to the stored relief settings, the two switches to the shared
 * overlay flags. The local flag only remembers that something changed, and the OK item hands it to
 * the caller.
 */
#include "relief/view/view_settings_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_views.h"
#include "relief/view/relief_view_dialogs.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

void Log(const std::string& what) {
  AppendLogLine(uint16_t(CommandCode), GetTimeText() + " " + what);
}

// The relief layer's entry of the outline switches.
uint8_t& ReliefObjectsEntry() {
  // A layer number outside the table uses its first or last entry. The result is a reference, so
  // the caller's assignment changes the table itself.
  const int32_t layer = std::clamp<int32_t>(ReliefDrawingLayer, 0,
                                            int32_t(kReliefOutlineFlagCount) - 1);
  return ReliefOutlineFlags[size_t(layer)];
}

}  // namespace

bool ReliefViewSettingsMenu() {
  TReliefSettings s = ReliefSettings();
  bool changed = false;
  // In these module modes the two switches keep colour 3 whatever their state; only their icons
  // still tell on from off.
  const bool forced = ModuleMode >= 15 && ModuleMode <= 18;
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = CursorX;
    menu.Y = int16_t(CursorY - 32);
    menu.Title = GetText(2915, 29);
    menu.Selected = 1;
    const bool objects = ReliefOverlayFlags[0] != 0, clipboard = ReliefOverlayFlags[1] != 0;
    menu.Items[1] = GetText(2916, 29);
    menu.Icons[1] = "Relief";
    menu.Items[2] = GetText(2918, 29) + " = " + std::to_string(int(s[7]));
    menu.Icons[2] = "RelDZGraf";
    menu.Items[3] = GetText(1037, 16);
    menu.Icons[3] = "RenderLicht";
    menu.Items[4] = GetText(2360, 20);
    menu.Icons[4] = objects ? "Eingabe" : "Abbruch";
    menu.Colours[4] = uint8_t(forced ? 3 : objects ? 5 : 3);
    menu.Items[5] = GetText(1919, 29);
    menu.Icons[5] = clipboard ? "Eingabe" : "Abbruch";
    menu.Colours[5] = uint8_t(forced ? 3 : clipboard ? 6 : 3);
    menu.Items[6] = GetText(1087, 10);
    menu.Icons[6] = "PaletteAusw";
    menu.Items[7] = GetText(787, 20);
    menu.Icons[7] = "OK";
    menu.Colours[7] = 33;
    ReliefViewDialogs().RunMenu(menu);
    switch (menu.Selected) {
      case 1:
      case 3:
        s[6] = uint8_t(menu.Selected);
        WriteReliefSettings(s);
        Log(menu.Selected == 1 ? "Standard Graubild" : "Rendern");
        changed = true;
        break;
      case 2: {
        float value = float(s[7]);
        uint8_t exit = 0;
        ReliefViewDialogs().Spinner(GetText(1041, 16), int16_t(CursorX / 8), 6, value, 1.0f,
                                    5.0f, 1.0f, 0, exit);
        // Only exit code 2 takes the value over. Setting a contrast also selects style 2, the
        // picture the contrast belongs to; the value is rounded and held to 1..5 before it is
        // stored as a byte.
        if (exit == 2) {
          s[6] = 2;
          s[7] = uint8_t(std::clamp(std::lround(value), 1L, 5L));
          WriteReliefSettings(s);
          Log("Kontrast dz-Grafik");
          changed = true;
        }
        break;
      }
      case 4: {
        // The layer's own entry is what toggles, and the overlay flag then takes its new value, so
        // the two agree afterwards.
        uint8_t& entry = ReliefObjectsEntry();
        entry = entry != 0 ? 0 : 1;
        ReliefOverlayFlags[0] = entry;
        Log("Relief Objekte");
        changed = true;
        break;
      }
      case 5:
        ReliefOverlayFlags[1] = ReliefOverlayFlags[1] != 0 ? 0 : 1;
        Log("Zwischenablage");
        changed = true;
        break;
      case 6:
        ReliefViewDialogs().PaletteMenu(7);
        Log("Farben");
        changed = true;
        break;
      case 7: return changed;
      // Leaving in another way reports no change, although choices already made stay in force.
      default: return false;
    }
  }
}

}  // namespace zarn
