// The background picture: a picture or relief laid under the drawing for
// tracing, kept as the 16-bit relief file "Hintergr.TMH" in the working
// folder, and the menu that chooses which of the three under-layers is
// shown (the background picture, the current relief as a picture, or the
// scan raster) and how bright the background is.
//
// The under-layer choice is BackgroundFlags (settings section 3, byte 10:
// 0x02 the relief, 0x04 the scan, 0x08 the background picture; at most one
// after a menu choice); the level is PictureBrightness (bytes 11-12: 1 to
// 10, negative for the inverted picture). The redraw after the menu draws
// whichever is shown.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The file kinds a background is made from, by the upper-cased extension.
enum TBackgroundFileKind : uint8_t {
  kBackgroundUnknown = 0,
  kBackgroundBmp = 1,
  kBackgroundPcx = 2,
  kBackgroundZrl = 3,
  kBackgroundZrp = 4,
  kBackgroundGif = 5,
  kBackgroundJpeg = 6,
};
uint8_t BackgroundFileKind(const std::string& name);

// What the menu can show: the background relief or the current relief when
// it is larger than its header and the palette holds the relief colours
// (highest index above 30); the scan raster when Scan0.TMP is larger than 4
// bytes.
bool BackgroundPictureAvailable();
bool ReliefUnderlayAvailable();
bool ScanUnderlayAvailable();

// Command 1113 of the main dispatcher: the menu; the caller redraws.
void BackgroundCommand();
// The menu at the pointer (items: background picture, relief, scan raster
// on or off, load a background, settings); a change is written into
// settings section 3.
void BackgroundMenu();
// One choice of the menu (1 to 5); changed := true when the flags or the
// level changed.
void BackgroundMenuChoice(int16_t choice, bool& changed);
// Writes BackgroundFlags and PictureBrightness into settings section 3.
void StoreBackgroundSettings();

// Asks a file (pictures BMP, PCX, GIF, JPEG; reliefs ZRL, ZRP) and makes it
// the background relief; false when none was chosen or it gave no
// background.
bool LoadBackgroundPicture();
// The same for a chosen file. The user's relief lies in RELAR1.BAK while the
// file is converted under the current relief's name, and is back at the
// end. A file of another kind, or one that yields no relief, leaves
// Hintergr.TMH as it was and gives false.
bool LoadBackgroundFile(const std::string& name);
// LoadBackgroundPicture; when it loaded, the background picture is shown
// alone and changed := true.
void LoadAndShowBackground(bool& changed);
// The level (1 to 10) and inversion of the background; true when confirmed.
bool BackgroundSettingsDialog();

}  // namespace zarn
