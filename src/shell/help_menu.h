// The help pop-up menu of the top bar (command 7901): the start-window
// switch, the reset of all settings, the help index, the session log in the
// editor, the system information, the language and menu-set choices and two
// web links; and the HTML manual (command 7940).
#pragma once

#include <string>

namespace zarn {

// Settings-store keys of the maker's start page and offers page.
inline constexpr const char* kStoreStartPage = "start-page-address";
inline constexpr const char* kStoreOffersPage = "offers-page-address";

// Bit 1 of byte 106 of settings section 0: the start window is shown.
inline constexpr int kStartWindowByte = 106;
inline constexpr uint8_t kStartWindowBit = 0x02;
bool StartWindowWanted();
void SetStartWindowWanted(bool on);

// Runs the menu until it is closed without a choice; true when the language
// was changed.
bool HelpMenu();
// HelpMenu, and after a language change command bar page 0 and menu page 2.
void HelpMenuCommand();
// The manual page for the language; its name ("help/...") and whether the
// German page is meant.
std::string ManualPath();
void OpenManual();
// A web address or a file, in the desktop's program for it; nothing for an
// empty text.
void OpenUrl(const std::string& text);

}  // namespace zarn
