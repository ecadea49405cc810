// The screen layout: the whole window is divided into fixed rectangles (the
// status line and top buttons, the command bar, the layer list, the rulers,
// the drawing area, the side panel with the side menu, the tab menu), and
// the full re-layout and redraw that follows a resize, a language switch or
// a settings change.
//
// The layout globals of the toolkit (TopBandHeight, SidePanelX and the side
// panel areas in pointer_input.h, LayerListArea and the drawing area in
// world_view.h, ScreenLastColumn/ScreenLastRow in drawing_device.h) are set
// here too, so that everything below the shell sees the same layout.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/buttons.h"

namespace zarn {

// Client width and height in pixels (W and H). Kept when the window reports
// a client area of 0 x 0 (minimised).
extern int16_t ScreenWidth;
extern int16_t ScreenHeight;
// Top of the drawing region (51): the status line and top buttons lie above.
extern int16_t DrawingAreaTop;
// W - 177, the last column the drawing may use.
extern int16_t LastDrawingColumn;

// Layout rectangles (state 1 = in use), client pixels.
extern TButtonRec CommandBarRect;   // (0, 0)-(W, 24); X2 moves left to the indicators
extern TButtonRec SideMenuRect;     // (W - 176, 51)-(W, min(51 + 478, H))
extern TButtonRec TabMenuRect;      // the tab menu under or beside the side menu
extern TButtonRec HorizontalRulerRect;
extern TButtonRec VerticalRulerRect;
extern TButtonRec RulerLabelStrips[2];  // both kept with state 0
// The drawing area as a button record, the same rectangle as DrawingArea().
TButtonRec DrawingAreaRect();

// Set by SetupScreen once all rectangles are valid.
extern uint8_t LayoutValid;

// Height of the tab menu when there is room for it.
inline constexpr int16_t kTabMenuHeight = 672;
// Width of the side panel.
inline constexpr int16_t kSidePanelWidth = 176;

// Views that other subsystems draw themselves, called by RedrawView when
// installed: the font editor's character view (view type 6), the
// object-numbering overlay (view types 21, 22) and the view-content
// callback of the other view types.
extern std::function<void()> FontEditorViewHook;
extern std::function<void()> ObjectNumberOverlayHook;
extern std::function<void()> ViewContentCallback;

// The whole layout: palette reset, W and H from the client area, the band,
// the top button bar, the menu rectangles, the separating line at y 50.
void SetupScreen();
// Layer list and drawing area with or without the list and the rulers.
void SetScreenLayout(bool layerList, bool rulers);
// SetScreenLayout with the display settings (section 3: byte 86 layer list,
// byte 85 rulers).
void ApplyScreenLayout();
// No layer list, no rulers: the drawing area from (0, 51) to (W - 177, H).
void FullDrawingAreaLayout();

// After a resize or a change of the menus: SetupScreen, the title, the
// menus rebuilt and redrawn; the drawing area keeps its state and top-left
// corner.
void RelayoutScreen();
// The full redraw (the redraw hook and command code 1): re-layout, the
// drawing area by view type, status line, coordinate boxes, open windows,
// cursor and selection handles.
void RedrawView();

}  // namespace zarn
