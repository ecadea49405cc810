// Whirl milling (command 862): a menu of five machining functions for the
// selected contours — whirl milling along them, break-out inside and
// outside, a pocket and a spiral pocket — and the dialog of their shared
// parameters. Each function appends its path to a chosen layer, behind a
// toolpath header of machining kind 50 when asked.
#pragma once

#include <cstdint>

#include "ui/picture_files.h"

namespace zarn {

// The extracted menu picture, deleted when the menu closes.
inline constexpr const char* kWhirlMenuPicture = "_BildDat1.gif";

void WhirlMillingMenu();  // code 862

// The functions of the menu; true when the dialog was cancelled.
bool WhirlMillCommand();
bool BreakOutInsideCommand();
bool BreakOutOutsideCommand();
bool WhirlPocketCommand();
bool SpiralPocketCommand();

// Edits the nine parameters; on OK writes sections 35 and 32.
void WhirlParametersDialog();

}  // namespace zarn
