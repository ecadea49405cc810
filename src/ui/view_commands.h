// Zoom and pan: the commands that change which part of the world the
// drawing area shows. Each works out a new view box and hands it to
// SetViewAndRedraw, which fits it (with the pixel margin) and redraws with
// the view type given.
//
// Every command takes the file name that the view types showing one file
// draw (empty otherwise) and a view type, which may carry kViewNoWorkArea.
// A cancelled rectangle or menu, an empty extents box and a pan blocked on
// every side change nothing and redraw nothing.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Directions of PanView, numbered like the navigator's 3 x 3 buttons row by
// row from the top left (5, the middle, redraws); 11 zooms out.
enum PanDirection : int16_t {
  kPanLeftUp = 1,
  kPanUp = 2,
  kPanRightUp = 3,
  kPanLeft = 4,
  kPanRight = 6,
  kPanLeftDown = 7,
  kPanDown = 8,
  kPanRightDown = 9,
  kPanZoomOut = 11,
};

// A pan moves the view by this share of its width or height.
constexpr float kPanShare = 0.7f;

// Navigator mode bit: show the work area first and repeat until closed.
constexpr uint8_t kNavigatorRepeat = 0x20;

// ZoomMenu's selectionItem value that disables the selection item.
constexpr uint8_t kNoSelectionItem = 255;

// The zoom factors of menu items 3 to 9 ("10%" to "500%"): the half size of
// the shown box in work-area widths and heights.
constexpr float kZoomFactors[7] = {5.0f, 2.0f, 1.0f, 0.6666f, 0.5f, 0.2f, 0.1f};

// Makes the world window a stored view: when ViewStored is not 1 the work
// area is shown first with the given name and type.
void EnsureStoredView(const std::string& name, uint8_t type);

// Asks a rectangle with the mouse and shows it; none given puts the status
// line back to idle.
void ZoomToPickedWindow(const std::string& name, uint8_t type);
// Three times as wide and high, about the window's centre.
void ZoomOutThreefold(const std::string& name, uint8_t type);
// The extents of what the view type shows (by type & 0x7F); only a box wider
// and higher than 0 is shown.
void ZoomToExtents(const std::string& name, uint8_t type);
// The box ZoomToExtents would show; an empty or flat box when none.
TBoxRec ExtentsBoxForType(const std::string& name, uint8_t type);
// The selection's extents, when there is a selection with records.
void ZoomToSelection(const std::string& name, uint8_t type);
// A box centred on the work area with half sizes factor times its width and height.
void ZoomToFactor(const std::string& name, uint8_t type, float factor);
TBoxRec FactorBox(float factor);
// The zoom menu under the view-menu button of the top row; selectionItem
// kNoSelectionItem makes its selection item do nothing.
void ZoomMenu(const std::string& name, uint8_t type, uint8_t selectionItem);
// What ZoomMenu does for a chosen item (1 to 9; anything else nothing).
void RunZoomMenuChoice(const std::string& name, uint8_t type, uint8_t selectionItem,
                       int16_t item);
// Pans by 70 % of the view in a direction, never further out beyond the
// work area's edge than one step; direction 11 zooms out threefold.
void PanView(const std::string& name, uint8_t type, int16_t direction);
// The box PanView would show; false when no move was made.
bool PanBox(int16_t direction, TBoxRec& box);
// The navigator window: direction buttons, zoom in and out, extents and the
// work area. With kNavigatorRepeat it shows the work area first and runs
// until closed; otherwise it runs once.
void ViewNavigator(const std::string& name, uint8_t mode);
// What the navigator does for one of its codes (1 to 13).
void RunNavigatorCode(const std::string& name, uint8_t type, int16_t code);

// Command entries: the view type is first chosen by what lies under the drawing.
void ZoomOutCommand(uint8_t type);
void ZoomInCommand(uint8_t type);
void ZoomAllCommand(uint8_t type);

}  // namespace zarn
