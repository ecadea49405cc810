// The main window, its window procedure, the key queue of DOS key codes, the
// polled mouse state and the message pump every waiting loop calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace zarn {

extern platform::WindowHandle MainWindow;
extern const char* const MainWindowClassName;  // "Zarn"

// What the drawing area shows; painting skips the shell's hooks while it is 254 or 255.
extern uint8_t ViewType;
// Cleared before each repaint; set by the pointer code and the full redraw.
extern uint8_t ViewInterrupt;
// Counts the paints of the main window, so that a wait can tell whether the
// window has been repainted since it began.
extern uint32_t MainWindowPaintCount;
// The command code the input loop sets and the dispatchers switch on.
extern int16_t CommandCode;
// While set, characters leaving the program are converted from DOS to ANSI.
extern uint8_t CodePageConversion;
// Picks the caption name and the window icon (0 unless set otherwise).
extern int16_t ProductLine;

// The shell's hooks.
extern std::function<void()> PrePaintHook;
extern std::function<void()> RepaintHook;
extern std::function<void()> CloseHook;

// The key queue: DOS characters, or 0 and a scan code for an extended key.
constexpr int kKeyQueueSize = 16;
extern uint8_t KeyQueue[kKeyQueueSize];
extern int16_t KeyCount;

// Mouse state, written only by the window procedure and UpdateMouseButtons.
// Button state: 0 none, 2 left, 4 right, 6 both, 1 middle (or right with Shift).
extern uint8_t MouseButtonState;
extern uint8_t MouseKeyFlags;
// 1 while a Shift key is held down, and whether it was held when the key
// ReadKey returned last arrived (for selecting with the keyboard).
extern uint8_t ShiftKeyHeld;
extern uint8_t LastKeyShifted;
extern int16_t MouseX;
extern int16_t MouseY;
// The wheel turns (120 a notch) since a reader last cleared it.
extern int16_t WheelDelta;

// Show modes of CreateMainWindow: 1 hidden, 2 normal, anything else maximised.
void CreateMainWindow(uint32_t extraStyle, int16_t showMode);
[[noreturn]] void CloseMainWindow();
intptr_t MainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam);
void PaintMainWindow();
void PumpMessages();

uint8_t PollMouse(int16_t& x, int16_t& y);
uint8_t PollMouseButtons();
uint8_t GetMouseButtons();
void UpdateMouseButtons();
bool IsShiftUp();
bool IsCtrlUp();

bool KeyPressed();
uint8_t ReadKey();
void ClearKeyQueue();
void PushKey(uint8_t key);
// Queues 0 and the scan code, both or neither.
void PushExtendedKey(uint8_t scanCode);
void QueueExtendedKey(uint32_t virtualKey, intptr_t lParam);
void HandleKeyUp(uint32_t virtualKey, intptr_t lParam);
void QueueAltKey(uint8_t character);

// Client coordinates.
void SetMousePos(int16_t x, int16_t y);
void CaptureMouse();
void ReleaseMouse();
void SetWindowCaption(const std::string& caption);
void GetClientSize(int16_t& lastColumn, int16_t& lastRow);
void GetWindowOrigin(int16_t& left, int16_t& top);
bool RectNeedsRepaint(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Delay(uint32_t milliseconds);

uint8_t AnsiToOemChar(uint8_t c);
uint8_t OemToAnsiChar(uint8_t c);

}  // namespace zarn
