/*
 * Fills the table of function objects through which the relief views open their menus, panels,
 * window picker and picture exports, with defaults that forward to the real routines. One shared
 * table lives in a function-local static and callers get a reference to it, so an entry replaced
 * by a test stays in force until the reset fills the defaults in again.
 */
#include "relief/view/relief_view_dialogs.h"

#include "construct/view_rotation_panel.h"
#include "relief/view/relief_pictures.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/view_direction_panel.h"

namespace zarn {

namespace {

void FillDefaults(TReliefViewDialogs& d) {
  d.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  d.Spinner = [](const std::string& caption, int16_t column, int16_t row, float& value,
                 float min, float max, float step, uint8_t decimals, uint8_t& exit) {
    RunSpinnerDialog(caption, column, row, 0, value, min, max, step, decimals, exit);
  };
  d.RotationPanel = [](float& turn, float& tilt, int16_t& mode, uint8_t& exit,
                       uint8_t& choice) { ViewRotationPanel(turn, tilt, mode, exit, choice); };
  d.AnglePanel = [](float& turn, float& tilt, int16_t& projection, uint8_t& mode,
                    uint8_t& exit) { RunViewAnglePanel(turn, tilt, projection, mode, exit); };
  d.PickWindow = [](TBoxRec& box, uint8_t& ok) { InputWindowRect(box, ok); };
  d.Navigator = [](const std::string& name, uint8_t type) { ViewNavigator(name, type); };
  d.PaletteMenu = [](uint8_t type) {
    PaletteMenu([type](const std::string& name, uint8_t) { RedrawDrawing(name, type); });
  };
  d.SaveBmp = [] { ReliefToBmpCommand(); };
  d.SaveJpeg = [] { ReliefToJpgCommand(); };
}

}  // namespace

TReliefViewDialogs& ReliefViewDialogs() {
  static TReliefViewDialogs dialogs;
  // The initialiser runs once, on the first call, after the line above has built the table. Later
  // calls must not refill it, or replaced entries would be lost.
  static const bool filled = (FillDefaults(dialogs), true);
  (void)filled;
  return dialogs;
}

void ResetReliefViewDialogs() { FillDefaults(ReliefViewDialogs()); }

}  // namespace zarn
