// The pointer and the keys over the drawing area. Every input loop of the
// system (point input, menus, dialogs, the main input loop) asks for its next
// input through PollInput: it reads the mouse, turns the pointer into world
// millimetres (snapped to the dot grid while the grid is shown), turns keys
// into the system's key codes (Enter, J, O and Y act as a left click, Escape
// and N as a right click, Alt with a letter gives the letter + 128), zooms
// about the pointer with the wheel and with F7 and F8, scrolls the view when
// the pointer touches an edge of the drawing area with Shift held, keeps the
// X/Y read-out at the top of the side panel current and moves the software
// cursor. A few small waits complete the set.
//
// The pointer is always warped in client pixels (SetMousePos converts).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"
#include "ui/world_view.h"

namespace zarn {

// --- State of the poll -------------------------------------------------------------

// The pointer's world position after the last poll (op 0; snapped while the
// grid is active).
extern TProfilePointRec MouseWorld;
// The translated key of the last poll; 255 when there was none or it was used up.
extern uint8_t InputKey;
// 1 when the last key came as an extended key (a 0 followed by a scan code).
extern uint8_t ExtendedKey;
// Zooming about the pointer is possible (initially 1); modules that draw a
// view of their own clear it while they run.
extern uint8_t CursorZoomAllowed;
// While non-zero, F9 opens the help for the current command.
extern uint8_t HelpKeyEnabled;
// The help shown by F9 and ShowContextHelp (the shell installs the help for
// the current command at start-up); empty: nothing is shown.
extern std::function<void()> HelpHook;

// --- Screen layout read here -------------------------------------------------------
// The screen layout of the shell fills these; the poll is their lowest reader.

// The hint window of the main input loop that is open, -1 when none; the
// read-out is drawn only while it is negative.
extern int16_t TooltipIndex;
// Left edge of the side panel: the largest screen X - 176.
extern int16_t SidePanelX;
// Height of the title band and the two-row status line above the drawing
// area (51 in the standard layout); the working region starts below it.
extern int16_t TopBandHeight;
// The side panel's upper area (its top is where the X/Y read-out sits, row 51
// in the standard layout) and its lower area. Shown is not looked at.
extern TScreenAreaRec SidePanelUpperArea;
extern TScreenAreaRec SidePanelLowerArea;

// Key codes the poll produces besides the plain characters.
constexpr uint8_t kNoKey = 255;
constexpr uint8_t kKeyCtrlB = 2;  // writes a marker line into the session log
constexpr uint8_t kKeyF2 = 60;    // also the middle button
constexpr uint8_t kKeyF5 = 63;    // also button state 8
constexpr uint8_t kKeyF9 = 67;

// Button states as the poll leaves them.
constexpr uint8_t kButtonNone = 0;
constexpr uint8_t kButtonMiddle = 1;
constexpr uint8_t kButtonLeft = 2;
constexpr uint8_t kButtonRight = 4;
constexpr uint8_t kButtonF5 = 8;

// The line the session log gets for Ctrl+B, before the date and the time.
inline constexpr const char* kLogMarker = "***MARKE*** ";

// --- Polls ------------------------------------------------------------------------------

// One full poll: mouse, key, wheel zoom, world position with grid snap, edge
// scrolling with Shift, the coordinate read-out and the software cursor.
void PollInput();
// The short poll of panels and dialogs: mouse, key, world position with the
// snap limited to the working region, and the software cursor; no wheel
// zoom, edge scrolling or read-out.
void TrackMouse();
// Reads one key from the queue into InputKey, translated; (x, y) is the
// pointer, kept within 5 pixels around the screen (the pointer is moved when
// it had to be limited).
void TranslateKey(int16_t& x, int16_t& y);

// --- Zoom about the pointer and recentring -----------------------------------------

// A wheel turn away from the user zooms in, toward the user out; the delta is
// used up.
void WheelZoomStep();
// Zooms by 1.5 about MouseWorld and moves the pointer back onto that world
// point; ViewInterrupt becomes 2.
void ZoomAtCursor(bool zoomIn);
// The same zoom, centred on MouseWorld; the pointer follows its world point.
void RecentreAtCursor();

// The help hook for the current command; the key is used up.
void ShowContextHelp();

// --- The X/Y read-out at the top of the side panel --------------------------------------

void DrawCoordinateBoxes(bool withLabels);
// While set, the read-out shows what this draws instead of the pointer's
// coordinates (the scan view keeps its zoom factor there).
extern std::function<void()> ReadoutOverride;
// The value 8 wide with 5 decimals below 10 (negative values included), 4
// below 100, 3 below 1000, else 2; at most 10 characters.
std::string FormatCoordinate(float value);

// --- The side panel ---------------------------------------------------------------------------

// Whether (CursorX, CursorY) lies in the side panel areas the layout mode shows.
bool CursorInSidePanel();
// state: 0 when the pointer is not in the panel; 2 when it is and state was 0.
void UpdateSidePanelState(int16_t& state);

// --- Small waits --------------------------------------------------------------------------------

// Until a key waits, a button is down or the view was changed under the
// input; then the key queue is emptied.
void WaitKeyOrClick();
// The same events, or until ms milliseconds have passed; a waiting key is
// then read and dropped.
void WaitEventOrTimeout(uint32_t ms);
// Until no mouse button is held.
void WaitMouseRelease();
// A held button that repeats: step runs at once, again after firstMs and
// then every repeatMs (on the program's clock) until the left button is up.
void RepeatWhileLeftHeld(const std::function<void()>& step, uint32_t firstMs, uint32_t repeatMs);
// Enter, J, O, Y or the left button answer yes; any other key or the right
// button no.
bool AskYesNoKey();
// One poll of the buttons; the button state.
uint8_t MouseButtons();

}  // namespace zarn
