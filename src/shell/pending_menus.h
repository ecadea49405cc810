// The hover window of the help viewer, which the menus' hover help opens.
// The help viewer is not in this version yet; these routines keep the names
// they will have there and do the least the menus need: a small window at
// the pointer that names the entry. Move them to the help viewer when it
// arrives.
#pragma once

#include <cstdint>

namespace zarn {

// Shows help entry n (a command code) in the hover window: the command's
// name from the menu file, else "Help n". A window already open is closed
// first.
void ShowHelpPopup(int16_t n);
// Closes the hover window when it is open.
void CloseHelpPopup();
// Whether the hover window is open.
bool HelpPopupOpen();

}  // namespace zarn
