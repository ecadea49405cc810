// The relief view commands that the relief module reaches before their
// units arrive: each shows the "not available" note; the settings menu
// answers that nothing changed. Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1115; true when the view is to be redrawn
bool ReliefViewSettingsMenu();
// Code 1746
void ShowHeightLineView();
// Code 1781
void RenderMenu();
// The current relief as a rendered picture with light; least form: the
// shaded relief view.
void DrawRenderedPreview();

}  // namespace zarn
