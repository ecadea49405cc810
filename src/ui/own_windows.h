// The program's own windows: screen rectangles whose background is saved into
// a bitmap when they open and put back when they close, so that closing
// leaves exactly what was under them. Windows nest; callers close them in the
// reverse order of opening. Also the paint slots through which open tool
// windows draw themselves again after the drawing area is redrawn, the 3D
// frames, panels, title bars and gradients every window, button and menu is
// made of, and the view window (a framed window with a world view of its own).
//
// All coordinates are client pixels of the main window, X to the right and Y
// downwards; the arithmetic is 16-bit as in the records.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

#pragma pack(push, 1)

// An own window. The two X values come before the two Y values.
struct TWindowRec {
  int16_t X1 = 0;
  int16_t X2 = 0;
  int16_t Y1 = 0;
  int16_t Y2 = 0;
  int16_t TextX = 0;  // X1 + 8 after open and drag: where content text starts
  int16_t TextY = 0;  // Y1 + 38 after open and drag: below the caption bar
  int16_t Rows = 0;   // height of the saved band in 16-pixel rows, set by the caller
  uint32_t Background = 0;  // bitmap of the saved pixels; 0 = closed
  uint8_t CellAligned = 0;  // 1: dragging snaps to 8 x 16 character cells
  uint8_t PaintSlot = 255;  // 0..15 the window's paint slot, 255 none
};
static_assert(sizeof(TWindowRec) == 20);

// A framed window with its own world view; the view transform and screen
// geometry it replaces are kept in the record.
struct TViewWindowRec {
  TWindowRec Window;  // X1, X2, Y1, Y2, Background and PaintSlot are used
  int16_t Spare = 0;  // left alone by the view-window routines
  int16_t Rows = 0;   // rows of the saved band
  float SavedViewLeft = 0, SavedViewBottom = 0, SavedViewRight = 0, SavedViewTop = 0;
  float SavedScaleX = 0, SavedScaleY = 0;
  int16_t SavedTopBandHeight = 0;
  int16_t SavedLastColumn = 0;
  int16_t SavedLastRow = 0;
  uint8_t SavedShowRulers = 0;
  int16_t SavedScreenLeft = 0, SavedScreenTop = 0, SavedScreenRight = 0, SavedScreenBottom = 0;
};
static_assert(sizeof(TViewWindowRec) == 20 + 4 + 24 + 6 + 9);

// The whole view transform and screen geometry, kept by printing and bitmap
// export around their work.
struct TViewStateRec {
  float ScaleX = 0, ScaleY = 0;
  float ViewLeft = 0, ViewBottom = 0, ViewRight = 0, ViewTop = 0;
  float PenX = 0, PenY = 0;
  int16_t LastColumn = 0, LastRow = 0, TopBandHeight = 0;
  uint8_t ShowRulers = 0;
  int16_t ScreenLeft = 0, ScreenTop = 0, ScreenRight = 0, ScreenBottom = 0;
};
static_assert(sizeof(TViewStateRec) == 32 + 6 + 9);

#pragma pack(pop)

// A routine that draws a window's content again; null marks a free slot.
using PaintRoutine = void (*)();

// One entry of the paint slot table: the routine and copies of its window's
// X1, X2, Y1 and Rows.
struct TPaintSlotRec {
  PaintRoutine Routine = nullptr;
  int16_t X1 = 0, X2 = 0, Y1 = 0, Rows = 0;
};
inline constexpr int kPaintSlotCount = 16;
inline constexpr uint8_t kNoPaintSlot = 255;
extern TPaintSlotRec PaintSlots[kPaintSlotCount];

// The hint window of the main input loop (closed while its Background is 0).
extern TWindowRec HintWindow;
// The cursor mode a module falls back to when one of its windows closes
// (132: the arrow, shape 4 with bit 7 set, in the sign editor loops).
extern uint8_t DefaultCursorMode;

// Start-up: frees every paint slot and marks the hint window closed.
void InitOwnWindows();

// Windows.
void OpenWindow(TWindowRec& w);
void OpenWindowWithPaint(PaintRoutine routine, TWindowRec& w);
void CloseWindow(TWindowRec& w);
void CloseWindowWithPaint(TWindowRec& w);
void DrawWindowFrame(TWindowRec& w, const std::string& caption);
void OpenTopLeftWindow(TWindowRec& w, int16_t width, const std::string& caption);
void OpenSmallTopLeftWindow(TWindowRec& w);
void OpenSidePanelWindow(TWindowRec& w, const std::string& caption);
// Moves the window while the left button holds its title band; call it on
// every poll of a window's input loop.
void DragWindow(TWindowRec& w);
// The band (X1 - 1, Y1 - 1)-(X2, Y1 - 1 + Rows * 16) into a new bitmap; the
// left and top edges stay 0 for X1 or Y1 of 0.
void SaveScreenRect(int16_t x1, int16_t x2, int16_t y1, uint32_t& bitmap, int16_t rows);
// Draws the bitmap at (x - 1, y - 1) (0 stays 0) and deletes it.
void RestoreScreenRect(int16_t x, int16_t y, uint32_t& bitmap);
int16_t RowsForHeight(int16_t height);
// One saved copy of the drawing area (used around a dialog that covers it).
void SaveDrawingArea();
void RestoreDrawingArea();
void FreeDrawingAreaSave();
// The record behind SaveDrawingArea, nullptr when none is kept.
const TWindowRec* DrawingAreaSave();

// Paint slots.
void ClearPaintSlots();
void ClaimPaintSlot(PaintRoutine routine, uint8_t& slot);
void StorePaintSlotRect(TWindowRec& w);
void FreePaintSlot(TWindowRec& w);
void RepaintWindows();

// View windows and the saved view state.
void OpenViewWindow(TViewWindowRec& v, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    const TBoxRec& box);
void EnterViewWindow(TViewWindowRec& v, bool clear);
void RestoreDrawState(TViewWindowRec& v);
void CloseViewWindow(TViewWindowRec& v);
void SaveViewState(TViewStateRec& s);
void RestoreViewState(const TViewStateRec& s);

// Frames, panels and title bars.
void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawGrooveFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawPanelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawColourPanelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb);
void DrawGrooveLine(int16_t x1, int16_t y, int16_t x2);
void DrawGrooveLineV(int16_t x, int16_t y1, int16_t y2);
void DrawInsetField(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t depth);
void DrawInsetCellField(int16_t column, int16_t row, int16_t width);
void DrawTitleGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRedTitleGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawGradientBar(int16_t xa, int16_t y1, int16_t xb, int16_t y2);
void DrawShadedGradient(int16_t xa, int16_t y1, int16_t xb, int16_t y2, float span, float strength);
// Kind 1 blue gradient with white text, 2 surface colour with blue text,
// 3 red gradient with white text, 4 surface colour with light-grey text.
void DrawTitleBarKind(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind,
                      const std::string& caption);
void DrawTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption);
void DrawRedTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption);
// Background by style, raised frame, and a title bar when the caption is not
// empty (a caption starting with "|" is drawn without it, blue on the surface).
void DrawWindowPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption,
                     int16_t style);
void DrawCaptionPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption);
void DrawGradientPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption);

// Small helpers.
void GetScreenCentre(int16_t& x, int16_t& y);
void ShowArrowCursor();
void SetModuleArrowCursor();

}  // namespace zarn
