// The relief picture exports, line imports and exchange menus that the
// relief module reaches before their units arrive: each shows the "not
// available" note. Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1765
void ReliefToPcxCommand();
// Code 1766
void ReliefToBmpCommand();
// The current relief as a JPEG picture (the render menu's export).
void ReliefToJpgCommand();
// Code 1002: saves the view window or the whole screen as a grey picture.
void ScreenPictureMenu();
// Code 3303
void ImportLg1LinesCommand();
// Code 3304
void ImportDinIsoLinesCommand();
// Code 3307
void ImportMirrorSurfaceCommand();
// Code 3308
void ReliefImportMenu();
// Code 3309
void ReliefImportShortMenu();
// Code 3310
void ReliefExportMenu();
// Code 3311
void ReliefExportShortMenu();

}  // namespace zarn
