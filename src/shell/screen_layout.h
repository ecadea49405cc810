// The screen layout: the top band, the side panel, the layer list and the
// drawing area, computed from the client size and the display settings.
#pragma once

namespace zarn {

// Lays the screen out from the main window's client size and settings
// section 3, draws the separating line of the working region and the top
// button row. The colour schemes and the menus come with the menu layout.
void ApplyScreenLayout();

}  // namespace zarn
