// The program's own pointer over the drawing area: a crosshair across the
// whole area with the current tool's outline, an XOR box, or a drawn arrow.
// All of them are painted in XOR, so painting the same shape again at the
// same place removes it. The other cursor modes only choose the pointer
// shape of the window.
//
// The input code draws the cursor after each poll of the mouse; anything that
// draws into the drawing area calls HideCursor first, because an XOR shape
// with new content drawn over it can no longer be removed cleanly.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace zarn {

// Crosshair line patterns, set by the shell from a display option.
constexpr uint16_t kCrosshairSolid = 0xFFFF;
constexpr uint16_t kCrosshairDotted = 0x3333;
constexpr uint16_t kCrosshairNone = 0x7070;  // no crosshair lines, the arrow pointer instead
// The shell's display settings own this value; it lives here, with its only
// reader, so that the cursor needs nothing above it. 0xFFFF until set.
extern uint16_t CrosshairPattern;

// Bits 0..6 choose the shape; the whole byte is compared with the last drawn
// mode to decide whether the window's pointer must be set again. Set by the
// input and module code.
extern uint8_t CursorMode;
// The cursor mode of the last DrawCursor; the shell clears it when the main
// loop starts.
extern uint8_t LastCursorMode;
// 1 while a cursor shape stands on the screen: set by every DrawCursor,
// cleared by HideCursor. (The line editor's blinking cursor has a flag of
// its own.)
extern uint8_t SoftwareCursorShown;
// Where the input code last drew the cursor (client pixels).
extern int16_t CursorX;
extern int16_t CursorY;
// Half width and half height of the XOR box of shape 3; the contour-editing
// commands change them.
extern uint8_t CursorBoxHalfWidth;
extern uint8_t CursorBoxHalfHeight;

// The shapes of the cursor mode's low seven bits.
constexpr uint8_t kCursorShapeMask = 127;
constexpr uint8_t kCursorCrosshair = 0;  // mode 0 draws the lines in CrosshairPattern
constexpr uint8_t kCursorCrosshairSolid = 1;
constexpr uint8_t kCursorNoPointer = 2;
constexpr uint8_t kCursorBox = 3;
constexpr uint8_t kCursorArrow = 4;
constexpr uint8_t kCursorCrossFirst = 5;
constexpr uint8_t kCursorCrossLast = 13;
constexpr uint8_t kCursorRelief = 14;
constexpr uint8_t kCursorHelp = 126;
constexpr uint8_t kCursorDrawnArrow = 127;

// The pointer shape the window shows over the client area (Hidden while the
// software cursor stands in for it); every change reaches the window.
using TPointerShape = platform::PointerShape;
TPointerShape CurrentPointerShape();
// How often a pointer shape was set since the start (hiding included).
uint32_t PointerShapeSetCount();

// Draws the shape of the cursor mode at (x, y); then the cursor is shown and
// the mode becomes the last drawn mode.
void DrawCursor(int16_t x, int16_t y);
// When the cursor is shown: draws it again at (CursorX, CursorY), which
// removes an XOR shape (not for the arrow, shape 4, which draws nothing);
// then the cursor is no longer shown.
void HideCursor();
// The XOR box of shape 3 around (x, y) in the current pen style.
void DrawBoxCursor(int16_t x, int16_t y);
// The window's arrow pointer.
void SetArrowCursor();
// The tool circle (when ToolRadiusPx exceeds 4) and the tool square (when
// ToolBoxHalfSize exceeds 0) around (x, y), in XOR.
void DrawToolCursorShape(int16_t x, int16_t y);

}  // namespace zarn
