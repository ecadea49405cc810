// The relief module's exchange menus: the full and the short import menu
// (commands 3308 and 3309) and the full and the short export menu (3310 and
// 3311), and the 16-bit TIFF export of the full export menu. Item labels
// are Windows-1252 strings, turned into the screen's code page only when
// the menu is built for drawing.
#pragma once

#include <functional>
#include <string>

#include "ui/picture_menus.h"

namespace zarn {

// How a menu runs, replaceable by tests (the default is RunMenu).
struct TExchangeMenuRoutines {
  std::function<void(TMenuRec& menu)> RunMenu;
};
TExchangeMenuRoutines& ExchangeMenuRoutines();
void ResetExchangeMenuRoutines();

void ReliefImportMenu();
void ReliefImportShortMenu();
void ReliefExportMenu();
void ReliefExportShortMenu();

// The menus as built, before they run (for the menus above and for tests).
void BuildReliefImportMenu(TMenuRec& menu, TMenuInfoLines& info, bool shortMenu);
void BuildReliefExportMenu(TMenuRec& menu, TMenuInfoLines& info, bool shortMenu);

// Mode 1 asks a name to save; empty when cancelled. The folder of settings
// section 10 keeps the chosen file's folder.
std::string AskTiffFileName(uint8_t mode);
void ExportReliefTiff16Command();

}  // namespace zarn
