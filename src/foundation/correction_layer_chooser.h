// The correction layer chooser: a small window at the top right of the
// screen in which the user switches the twelve toolpath layers on or off for
// the contour correction and sets two yes/no options. Everything it edits
// lives in the contour-correction settings (settings section 7). Each layer
// is a button that tells whether the layer's toolpath file holds 2D or 3D
// paths, in the colour of its tool.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

constexpr int kCorrectionLayerCount = 12;

// Kind byte of a layer button: bit 0 set while the layer is switched off.
enum CorrectionLayerKind : uint8_t {
  kLayerKindNoData = 0,
  kLayerKind2D = 4,
  kLayerKind3D = 6,
  kLayerKindOff = 1,
};

// One layer button of the window.
struct TCorrectionLayerButton {
  std::string Label;      // at most 12 characters
  int16_t Colour = 260;   // colour number of the layer's tool
  uint8_t Kind = kLayerKindNoData;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Runs the window; OK writes section 7, Cancel or a right click leaves it.
void ChooseCorrectionLayers();

// Reads up to 500 records of the toolpath file and fills label, colour and
// kind of the button of layer i (0 to 11).
void InspectToolpathLayer(const std::string& fileName, int i, TCorrectionLayerButton& button);

// Draws button i of the open window, pressed or not.
void DrawCorrectionLayerButton(int i, bool pressed);

// The keyboard and mouse editing of the options, starting with option 1 or 2.
void EditCorrectionOption(int option);

// Write the yes or no text of an option at its answer cell.
void ShowCorrectionOption1();
void ShowCorrectionOption2();

// The choice menu of an option, at the cursor.
void ChooseCorrectionOption1();
void ChooseCorrectionOption2();

// The window's buttons after the last run (for tests and the window's own
// drawing): 0..11 layers; rectangles 12, 13 OK and Cancel, 14, 15 the rows.
const TCorrectionLayerButton& CorrectionLayerButton(int i);

}  // namespace zarn
