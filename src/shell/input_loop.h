// The main input loop: the one routine that turns keys, clicks and menu
// choices into a command code. The main loop and every module loop call it
// and switch on the command code it leaves. While it waits it keeps the
// menus, the top buttons, the tooltips and the selection handles alive,
// runs a few commands itself (delete, copy and paste keys, the transform
// dialog on Tab), and returns when a command is ready or a zoom asks for a
// redraw. On return the command is written into the session log.
#pragma once

#include <cstdint>

#include "foundation/main_window.h"
#include "ui/buttons.h"
#include "ui/help_viewer.h"

namespace zarn {

// --- State the loop leaves and reads ----------------------------------------------

// Set when the command code is ready; the loop ends on it.
extern uint8_t ReadyFlag;
// The redraw request is the view-interrupt byte of the main window: 0 none;
// 1 a zoom or pan by key or wheel changed the view while no menu is active;
// 2 the view moved the pointer (or the full redraw has just run); 201 the
// menus changed (the re-layout reloads them); 255 suppresses a redraw.
inline uint8_t& RedrawRequest = ViewInterrupt;

// Drag flags: bit 0 the last command may repeat while dragging; bit 1 a
// hand-pan drag is running.
extern uint8_t DragFlags;
inline constexpr uint8_t kDragRepeat = 0x01;
inline constexpr uint8_t kHandPanDrag = 0x02;

// Top-button state flags: 0x10 the selection-mode button is held down,
// 0x20 the path-direction display is on.
extern uint8_t TopButtonFlags;
inline constexpr uint8_t kSelectButtonHeld = 0x10;
inline constexpr uint8_t kPathDirectionsOn = 0x20;

// HelpMode (help_viewer.h) is set by F9 or the help button: the next
// command chosen shows its help instead of running.
// The cursor mode the loop brings the cursor to (SyncCursorMode).
extern uint8_t WantedCursorMode;
// The layer whose tooltip window is open, -1 none (TooltipIndex in
// pointer_input.h is the top button's).
extern int16_t LayerTooltipIndex;
// The button drawn over the drawing area by some views (state 1 while it is
// shown); a left click on it gives command 1116.
extern TButtonRec DrawingAreaButton;

// The scale module marks its run with this module mode; a redraw request
// of 2 then survives the passes of the loop.
inline constexpr int16_t kScaleModuleMode = 98;

// Commands that stay armed while the left button is held in the drawing area.
bool IsDragRepeatCommand(int32_t code);

// --- Routines -------------------------------------------------------------------------

// Waits for the next command; leaves CommandCode and ReadyFlag.
void MainInputLoop();

// MouseInButton (the pointer inside a button record, both ends included) is
// the toolkit's, in ui/dialog_frames.h.
// Brings the cursor mode to WantedCursorMode: kinds 0-4 and 7 by equality;
// kinds 5, 8, 10, 12 and 14 also accept the next kind.
void SyncCursorMode();
// Moves the crosshair with the pointer until no button is held.
void TrackMouseUntilRelease();
// Draws the pressed top buttons released again.
void ResetTopButtons();
// A key with bit 7 set picks the command-bar entry of that hotkey letter, a
// plain key the side-menu entry: the pointer is put onto the entry and the
// button state becomes a left click. False when no entry has the letter.
bool HotkeyToClick(uint8_t key);
// The tooltip of the top button or indicator under the pointer; closes it
// over no button.
void TopButtonTooltip();
// The tooltip of the layer-list row under the pointer.
void LayerTooltip();
// Closes the top-button tooltip (and, with layers set, the layer tooltip).
void CloseTopButtonTooltip();
void CloseLayerTooltip();
// After the screen was drawn anew: the tooltip window is dropped without
// putting back what lay under it, and no tooltip counts as open.
void ForgetTooltips();

}  // namespace zarn
