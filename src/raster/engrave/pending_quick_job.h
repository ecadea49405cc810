// The picture loading of the quick raster jobs, in the least form
// Sandrivolett needs until quick raster milling arrives with its own
// picture-size window; move them there (and delete them here) when that is
// built.
#pragma once

#include <cstdint>

namespace zarn {

// Asks a picture, turns it into the current relief and sizes it (width and
// height in mm, 1 mm high); true when a sized relief exists.
bool LoadPictureForQuickJob();
// Width and height of the picture, with "keep proportions" (preset yes):
// a changed side changes the other by the same ratio. exitCode 8 accepted,
// 3 cancelled. Here a field dialog stands for the picture-size window.
void SizePictureDialog(float& width, float& height, uint8_t& exitCode);

}  // namespace zarn
