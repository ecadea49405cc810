/*
 * Keeps two tables, the constant start-up colours and the live UiColour that drawing code reads;
 * the live one starts as a copy, and ResetUiColours copies the constants back over it.
 */
#include "ui/ui_colours.h"

#include <algorithm>
#include <iterator>

#include "platform/canvas.h"

namespace zarn {

namespace {
using platform::MakeRgb;
// MakeRgb packs red lowest: entry 2, (107, 61, 4), becomes 0x00043D6B.
constexpr uint32_t kInitialUiColours[15] = {
    0,
    MakeRgb(192, 192, 200),  // 1 surface
    MakeRgb(107, 61, 4),     // 2 shadow
    MakeRgb(230, 230, 210),  // 3 light
    MakeRgb(225, 225, 255),  // 4 drawing area
    MakeRgb(225, 225, 255),  // 5 drawing background
    MakeRgb(220, 220, 255),  // 6 top-bar gap
    MakeRgb(180, 200, 230),  // 7
    MakeRgb(220, 220, 255),  // 8 panel colour
    MakeRgb(220, 220, 255),  // 9
    MakeRgb(245, 245, 245),  // 10
    MakeRgb(255, 255, 180),  // 11
    MakeRgb(210, 210, 255),  // 12
    MakeRgb(255, 255, 255),  // 13
    MakeRgb(220, 220, 220),  // 14
};
}  // namespace

// An array cannot be initialised from another array, hence the entry-by-entry copy; a sixteenth
// colour left out here would start as 0.
uint32_t UiColour[15] = {
    kInitialUiColours[0],  kInitialUiColours[1],  kInitialUiColours[2],  kInitialUiColours[3],
    kInitialUiColours[4],  kInitialUiColours[5],  kInitialUiColours[6],  kInitialUiColours[7],
    kInitialUiColours[8],  kInitialUiColours[9],  kInitialUiColours[10], kInitialUiColours[11],
    kInitialUiColours[12], kInitialUiColours[13], kInitialUiColours[14],
};

void ResetUiColours() {
  std::copy(std::begin(kInitialUiColours), std::end(kInitialUiColours), std::begin(UiColour));
}

}  // namespace zarn
