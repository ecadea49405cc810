// Quick raster milling: from a picture file to an NC program in one
// command. The picture becomes the current relief and gets a size, it is
// hatched with the built-in V tool, the simulated result is shown, the
// job's zero point is chosen and the NC program is written in the
// command's controller dialect. Also the picture loading with its size
// window that Sandrivolett shares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

// The steps a test answers, with the real ones as defaults.
struct TQuickRasterRoutines {
  std::function<bool()> LoadPicture;                 // LoadPictureForQuickJob
  std::function<bool(float&, int16_t)> Hatch;        // HatchPicture
  std::function<bool(const std::string&)> AskYesNo;  // the NC-program question
};
TQuickRasterRoutines& QuickRasterRoutines();
void ResetQuickRasterRoutines();

// Codes 1791 and 1794 to 1797.
void QuickRasterMilling(int16_t code);
// 2 for 1795 and 1797, else 1.
int16_t ChooseQuickHatchKind(int16_t code);
// The controller dialect of a code: 111 for 1794, 117 for 1796 and 1797,
// else 107.
int16_t QuickRasterDialect(int16_t code);

// Asks a picture, turns it into the current relief and sizes it (width and
// height in mm, 1 mm high); true when a sized relief exists.
bool LoadPictureForQuickJob();
// The relief of the picture file, sized in the size window.
bool LoadAndSizePicture(const std::string& pictureName);
// The picture-size window: keep proportions (yes or no), width and
// height in mm (0.1 to 10000). exitCode 8 accepted, 3 cancelled.
void SizePictureDialog(float& width, float& height, uint8_t& exitCode);
// The proportion rule of the size window: with keep set and the edited
// side changed from before to after, the other side is multiplied by
// after / before.
void KeepPictureProportions(char keep, float before, float after, float& other);

}  // namespace zarn
