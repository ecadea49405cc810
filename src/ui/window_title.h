// The caption of the main window: the program's one-line account of the
// current work. In the drawing modes: product, sign kind, version, drawing
// name, work-area size and the tool of the current layer; in the relief
// module: product, version, the relief's size and its tag and name.
#pragma once

#include <string>

namespace zarn {

// The version every caller passes.
constexpr float kProgramVersion = 8011.0f;

// The caption for the version (8011 gives " 8.011"), in the DOS code page.
std::string BuildWindowTitle(float version);
// Builds the caption and sets it as the main window's caption.
void UpdateWindowTitle(float version);

}  // namespace zarn
