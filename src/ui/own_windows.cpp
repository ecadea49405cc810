/*
 * Draws windows directly on the screen and makes them disappear again by pasting back the pixels
 * they covered. Opening copies the covered band into a bitmap held in Background; closing or
 * dragging pastes it back, so overlapping windows must be closed in the reverse order of opening.
 * Background 0 marks a record that holds no band. A window may also own an entry in PaintSlots,
 * through which RepaintWindows calls its paint routine. View windows go further and swap the
 * global screen geometry and the device viewport for their own inside until these are put back.
 * The remaining routines paint frames, gradients and title bars with the shared pen state.
 */
#include "ui/own_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {

// An entry is taken while its Routine is not null; a window refers to it by index in PaintSlot.
TPaintSlotRec PaintSlots[kPaintSlotCount];
TWindowRec HintWindow;
uint8_t DefaultCursorMode = 0;

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr int16_t kBlue = 1;
constexpr int16_t kLightGrey = 7;
// Added to a panel's top edge this gives the last row of the title bar, which leaves a gap before
// the inset field that DrawWindowFrame starts 28 below the top.
constexpr int16_t kTitleBarHeight = 25;

// Created by the first SaveDrawingArea and kept after a restore, then with Background 0, until
// FreeDrawingAreaSave.
std::unique_ptr<TWindowRec> g_drawingAreaSave;

// Coordinate sums are computed as int; this narrows them back without a range check.
int16_t I16(int32_t v) { return int16_t(v); }

// Rounds down to a multiple of `step` (a power of two), also below zero.
int16_t FloorTo(int16_t v, int16_t step) { return I16((int32_t(v) / step - (v % step < 0)) * step); }

// Frames are drawn with a solid one-pixel pen in copy mode.
void FramePen() {
  platform::Canvas& c = CurrentCanvas();
  c.pen.style = platform::PenStyle::Solid;
  c.pen.width = 1;
  ResetWriteMode();
}

void PenOfRgb(uint32_t rgb) {
  FramePen();
  SetColorRGB(rgb);
}

void PenOfNumber(int16_t colour) {
  FramePen();
  SetColor(colour);
}

// Takes a flat list of x, y pairs, so ten numbers are five points.
void Polyline(std::initializer_list<int32_t> xy) {
  DrawPolyline(int32_t(xy.size() / 2), xy.begin());
}

// Two or three joined lines: move to the first point, line to the others.
void Lines(std::initializer_list<int32_t> xy) {
  const int32_t* p = xy.begin();
  MoveToXY(p[0], p[1]);
  // Six numbers give two lines, ending at p[2], p[3] and p[4], p[5]; a single number left over at
  // the end is ignored.
  for (size_t i = 2; i + 1 < xy.size(); i += 2) LineToXY(p[i], p[i + 1]);
}

uint8_t Channel(double v) {
  // The clamp must come before the cast, because converting a double outside the byte range is
  // undefined. Ties round to even in the default rounding mode.
  return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// One vertical line per column of a gradient, from y1 to y2 inclusive.
template <typename ColourAt>
void GradientColumns(int16_t from, int16_t to, int16_t y1, int16_t y2, ColourAt colourAt) {
  FramePen();
  // The counter is wider than `to`, so the loop also ends when `to` is the largest 16-bit value;
  // from > to draws nothing.
  for (int32_t x = from; x <= to; ++x) {
    SetPenRGB(colourAt(x));
    DrawLine(x, y1, x, y2 + 1);
  }
}

void TitleGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool red) {
  if (x2 < x1) return;
  const int32_t span = int32_t(x2) - x1;
  GradientColumns(x1, x2, y1, y2, [&](int32_t x) {
    // A one-column bar has nowhere to run to: it keeps the start colour.
    const float t = span == 0 ? 0.0f : 0.65f * float(x - x1) / float(span);
    // At t = 1 the blue bar would be pure white (10 + 245, 36 + 219, 106 + 149). As t stops at
    // 0.65, it runs from (10, 36, 106) to (169, 178, 203), and the red one from (255, 36, 10) to
    // (255, 178, 169).
    const double r = std::nearbyint(245.0 * t), g = std::nearbyint(219.0 * t),
                 b = std::nearbyint(149.0 * t);
    if (red) return platform::MakeRgb(255, Channel(36 + g), Channel(10 + r));
    return platform::MakeRgb(Channel(10 + r), Channel(36 + g), Channel(106 + b));
  });
}

// t runs from 0 at xa to 1 at xb, whichever side xb lies on.
double GradientT(int32_t x, int16_t xa, int16_t xb) {
  // With xa = 100 and xb = 0, x = 25 gives 75 / 100 = 0.75. This lets callers mirror a gradient by
  // swapping its ends.
  const int32_t span = std::abs(int32_t(xb) - xa);
  return span == 0 ? 0.0 : double(std::abs(x - xa)) / double(span);
}

// The record is packed, so its bitmap handle is passed through a local.
void SaveBand(TWindowRec& w, int16_t rows) {
  // The handle in w is overwritten, so one still held must be given up first, by DropBand or
  // RestoreBand.
  uint32_t bitmap = 0;
  SaveScreenRect(w.X1, w.X2, w.Y1, bitmap, rows);
  w.Background = bitmap;
}

// Pasting also frees the bitmap, and the zero marks the window as closed; a second call does
// nothing.
void RestoreBand(TWindowRec& w) {
  uint32_t bitmap = w.Background;
  RestoreScreenRect(w.X1, w.Y1, bitmap);
  w.Background = 0;
}

// Frees the saved pixels without pasting them, so the screen stays as it is.
void DropBand(TWindowRec& w) {
  BitmapHandle bitmap = w.Background;
  DeleteBitmap(bitmap);
  w.Background = 0;
}

}  // namespace

// --- Windows -----------------------------------------------------------------

void InitOwnWindows() {
  ClearPaintSlots();
  // The handle is zeroed without being freed, so this must not run while the hint window holds a
  // bitmap.
  HintWindow.Background = 0;
}

// The copy takes in one extra pixel line on the left and at the top, except at coordinate 0. With
// x1 = 100, y1 = 50 and 10 rows it runs from (99, 49) down to y = 209. RestoreScreenRect applies
// the same shift, so it needs the same x1 and y1.
void SaveScreenRect(int16_t x1, int16_t x2, int16_t y1, uint32_t& bitmap, int16_t rows) {
  const int16_t left = x1 == 0 ? 0 : I16(x1 - 1);
  const int16_t top = y1 == 0 ? 0 : I16(y1 - 1);
  const int16_t bottom = I16(y1 - 1 + rows * 16);
  bitmap = CopyScreenToBitmap(left, top, x2, bottom);
}

void RestoreScreenRect(int16_t x, int16_t y, uint32_t& bitmap) {
  if (bitmap == 0) return;
  PasteBitmapAndFree(x == 0 ? 0 : I16(x - 1), y == 0 ? 0 : I16(y - 1), bitmap);
  bitmap = 0;
}

// Rounds up to whole 16-pixel rows: 16 gives 1 and 17 gives 2.
int16_t RowsForHeight(int16_t height) { return height <= 0 ? 0 : I16((int32_t(height) + 15) / 16); }

// Expects the rectangle and Rows to be set, and Background to be 0 or a live handle, since any
// other value would be deleted as a bitmap. The rectangle is clipped to the screen but Rows stays
// as given. Nothing is drawn here; the caller must paint only afterwards, or its own pixels would
// end up in the saved band.
void OpenWindow(TWindowRec& w) {
  if (w.X1 < 0) w.X1 = 0;
  if (w.X2 > ScreenLastColumn) w.X2 = ScreenLastColumn;
  if (w.Y1 < 0) w.Y1 = 0;
  if (w.Y2 > ScreenLastRow) w.Y2 = ScreenLastRow;
  w.PaintSlot = kNoPaintSlot;
  // A record opened twice would otherwise keep an unreachable bitmap.
  if (w.Background != 0) DropBand(w);
  SaveBand(w, w.Rows);
  w.TextX = I16(w.X1 + 8);
  w.TextY = I16(w.Y1 + 38);
}

// The index waits in a local because OpenWindow resets w.PaintSlot. The rectangle is stored last,
// once it has been clipped. When no slot can be claimed the window still opens and
// PendingErrorCode is set.
void OpenWindowWithPaint(PaintRoutine routine, TWindowRec& w) {
  uint8_t slot = kNoPaintSlot;
  ClaimPaintSlot(routine, slot);
  OpenWindow(w);
  w.PaintSlot = slot;
  StorePaintSlotRect(w);
}

void CloseWindow(TWindowRec& w) {
  if (w.Background == 0) return;
  HideCursor();
  RestoreBand(w);
}

// Plain CloseWindow leaves the slot claimed, so a window opened with a paint routine has to be
// closed here; otherwise RepaintWindows would go on calling the routine.
void CloseWindowWithPaint(TWindowRec& w) {
  if (w.Background == 0) return;
  CloseWindow(w);
  FreePaintSlot(w);
}

void DrawWindowFrame(TWindowRec& w, const std::string& caption) {
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, caption);
  // With a caption the white field starts below the title bar, without one just inside the frame.
  // The text origin set by OpenWindow is 38 below the top in both cases.
  DrawInsetField(I16(w.X1 + 4), I16(w.Y1 + (caption.empty() ? 4 : 28)), I16(w.X2 - 4),
                 I16(w.Y2 - 4), 0);
}

// The caller sets w.Rows beforehand, as the height comes from it: 10 rows give Y2 = 159.
void OpenTopLeftWindow(TWindowRec& w, int16_t width, const std::string& caption) {
  w.X1 = 0;
  w.Y1 = 0;
  w.X2 = width;
  w.Y2 = I16(w.Rows * 16 - 1);
  w.CellAligned = 1;
  OpenWindow(w);
  DrawWindowFrame(w, caption);
}

void OpenSmallTopLeftWindow(TWindowRec& w) {
  w.Rows = 10;
  OpenTopLeftWindow(w, 416, "");
}

void OpenSidePanelWindow(TWindowRec& w, const std::string& caption) {
  w.X1 = SidePanelX;
  w.Y1 = I16(ScreenTop + 16);
  w.X2 = ScreenLastColumn;
  w.Y2 = I16(w.Y1 + w.Rows * 16 - 1);
  w.CellAligned = 1;
  OpenWindow(w);
  DrawWindowFrame(w, caption);
}

// Runs its own loop from the press in the top strip of the window until button bit 2 is released,
// moving only an outline. The window itself is moved once, after the release.
void DragWindow(TWindowRec& w) {
  // A closed window is not on the screen: there is nothing to move.
  if (w.Background == 0 || MouseButtonState != 2) return;
  if (MouseX < w.X1 || MouseX > w.X2 || MouseY < w.Y1 || MouseY > w.Y1 + 22) return;
  HideCursor();
  const bool cells = w.CellAligned == 1;
  // A cell-aligned window moves in steps of 8 by 16 pixels, so its limits are rounded down too: a
  // last column of 1023 becomes 1016.
  const int16_t rightLimit = cells ? FloorTo(ScreenLastColumn, 8) : ScreenLastColumn;
  const int16_t bottomLimit = cells ? FloorTo(ScreenLastRow, 16) : ScreenLastRow;
  const int16_t bottom = cells ? I16(w.Y1 + w.Rows * 16) : w.Y2;
  auto mouseX = [&] { return cells ? FloorTo(MouseX, 8) : MouseX; };
  auto mouseY = [&] { return cells ? FloorTo(MouseY, 16) : MouseY; };
  // Start and current position are both rounded, so their difference is a whole number of cells:
  // from x = 103 to 118 counts as 96 to 112, a shift of 16.
  const int16_t startX = mouseX(), startY = mouseY();
  int16_t lastX = startX, lastY = startY;
  int16_t dx = 0, dy = 0;

  FramePen();
  SetColor(kLightGrey);
  // Drawing the same outline twice in XOR mode brings the pixels back. Every outline drawn must
  // therefore be erased with the same dx, dy, colour and mode.
  SetWriteMode(platform::kRop2XorPen);
  auto outline = [&] { DrawRectOutline(w.X1 + dx, w.Y1 + dy, w.X2 + dx, w.Y2 + dy); };
  outline();
  while (true) {
    TrackMouse();
    if ((MouseButtonState & 2) == 0) break;
    const int16_t x = mouseX(), y = mouseY();
    if (x == lastX && y == lastY) continue;
    lastX = x;
    lastY = y;
    // Colour and mode are set again because TrackMouse may have drawn the cursor in between. The
    // old outline has to go before dx and dy change.
    SetColor(kLightGrey);
    SetWriteMode(platform::kRop2XorPen);
    outline();
    dx = I16(x - startX);
    dy = I16(y - startY);
    // Keeps the outline on the screen: a window at X1 = 40 pulled 60 to the left gets dx = -40.
    if (w.X1 + dx < 0) {
      dx = I16(-w.X1);
    } else if (w.X2 + dx > rightLimit) {
      dx = I16(rightLimit - w.X2);
    }
    if (w.Y1 + dy < 0) {
      dy = I16(-w.Y1);
    } else if (bottom + dy > bottomLimit) {
      dy = I16(bottomLimit - bottom);
    }
    outline();
  }
  // The tracking may have drawn the cursor again; it must not be carried along.
  HideCursor();
  SetColor(kLightGrey);
  SetWriteMode(platform::kRop2XorPen);
  outline();
  ResetWriteMode();
  // The outline is already erased and the saved band still fits, so an unmoved window needs
  // nothing more.
  if (dx == 0 && dy == 0) return;

  // The order matters. The window's image is copied before the band below is pasted over it, and
  // the new band is saved only after that. Otherwise, where old and new place overlap, the window
  // would be saved as its own background.
  BitmapHandle content = CopyScreenToBitmap(w.X1, w.Y1, w.X2, w.Y2);
  RestoreBand(w);
  w.X1 = I16(w.X1 + dx);
  w.X2 = I16(w.X2 + dx);
  w.Y1 = I16(w.Y1 + dy);
  w.Y2 = I16(w.Y2 + dy);
  SaveBand(w, w.Rows);
  // Without this RepaintWindows would go on testing the old place.
  StorePaintSlotRect(w);
  PasteBitmapAndFree(w.X1, w.Y1, content);
  w.TextX = I16(w.X1 + 8);
  w.TextY = I16(w.Y1 + 38);
}

// Uses OpenWindow purely as a way to save pixels, with no frame drawn. Saving again without a
// restore drops the earlier bitmap. The cursor is hidden first so that it does not get into the
// copy.
void SaveDrawingArea() {
  if (!g_drawingAreaSave) g_drawingAreaSave = std::make_unique<TWindowRec>();
  TWindowRec& w = *g_drawingAreaSave;
  w.X1 = 0;
  w.X2 = ScreenRight;
  w.Y1 = ScreenTop;
  w.Y2 = ScreenBottom;
  w.Rows = RowsForHeight(I16(w.Y2 - w.Y1));
  HideCursor();
  OpenWindow(w);
}

void RestoreDrawingArea() {
  if (g_drawingAreaSave) CloseWindow(*g_drawingAreaSave);
}

void FreeDrawingAreaSave() {
  if (!g_drawingAreaSave) return;
  if (g_drawingAreaSave->Background != 0) DropBand(*g_drawingAreaSave);
  g_drawingAreaSave.reset();
}

// Null before the first save and after FreeDrawingAreaSave, which also ends the life of a pointer
// handed out earlier. After a restore the record is still there, with Background 0.
const TWindowRec* DrawingAreaSave() { return g_drawingAreaSave.get(); }

// --- Paint slots -------------------------------------------------------------

void ClearPaintSlots() {
  for (TPaintSlotRec& s : PaintSlots) s = TPaintSlotRec{};
}

// Takes the lowest free entry. A null routine counts as a failure like a full table, since null is
// what marks an entry as free. The rectangle is filled in later by StorePaintSlotRect.
void ClaimPaintSlot(PaintRoutine routine, uint8_t& slot) {
  if (routine != nullptr) {
    for (int i = 0; i < kPaintSlotCount; ++i) {
      if (PaintSlots[i].Routine == nullptr) {
        PaintSlots[i].Routine = routine;
        slot = uint8_t(i);
        return;
      }
    }
  }
  slot = kNoPaintSlot;
  PendingErrorCode = 1;
}

void StorePaintSlotRect(TWindowRec& w) {
  if (w.PaintSlot >= kPaintSlotCount) return;
  TPaintSlotRec& s = PaintSlots[w.PaintSlot];
  s.X1 = w.X1;
  s.X2 = w.X2;
  s.Y1 = w.Y1;
  s.Rows = w.Rows;
}

void FreePaintSlot(TWindowRec& w) {
  if (w.PaintSlot >= kPaintSlotCount) return;
  PaintSlots[w.PaintSlot] = TPaintSlotRec{};
  w.PaintSlot = kNoPaintSlot;
}

void RepaintWindows() {
  for (int i = 0; i < kPaintSlotCount; ++i) {
    // Works on a copy, so the call does not depend on what the routine does to the table. Slots
    // run by index, not by age: a window that reused slot 0 is painted before an older one in slot
    // 1.
    const TPaintSlotRec s = PaintSlots[i];
    if (s.Routine == nullptr) continue;
    if (RectNeedsRepaint(s.X1, s.Y1, s.X2, I16(s.Y1 + s.Rows * 16))) s.Routine();
  }
}

// --- View windows --------------------------------------------------------------

namespace {

// Overwrites the values saved before, so it must run while the full-screen geometry is in force,
// not from inside the view window.
void SaveScreenGeometry(TViewWindowRec& v) {
  v.SavedTopBandHeight = TopBandHeight;
  v.SavedLastColumn = ScreenLastColumn;
  v.SavedLastRow = ScreenLastRow;
  v.SavedShowRulers = ShowRulers;
  v.SavedScreenLeft = ScreenLeft;
  v.SavedScreenTop = ScreenTop;
  v.SavedScreenRight = ScreenRight;
  v.SavedScreenBottom = ScreenBottom;
}

void PutBackScreenGeometry(const TViewWindowRec& v) {
  TopBandHeight = v.SavedTopBandHeight;
  ScreenLastColumn = v.SavedLastColumn;
  ScreenLastRow = v.SavedLastRow;
  ShowRulers = v.SavedShowRulers;
  ScreenLeft = v.SavedScreenLeft;
  ScreenTop = v.SavedScreenTop;
  ScreenRight = v.SavedScreenRight;
  ScreenBottom = v.SavedScreenBottom;
}

// The screen as the inside of the window: its own origin and limits, the
// device viewport on the inside of the groove.
void SwitchToInside(const TViewWindowRec& v) {
  const TWindowRec& w = v.Window;
  TopBandHeight = 0;
  // The viewport leaves out 6 pixels on each side. With X1 = 100 and X2 = 300 it covers 106 to
  // 294, which is 189 columns, so the last one is 188.
  ScreenLastColumn = I16(w.X2 - w.X1 - 12);
  ScreenLastRow = I16(w.Y2 - w.Y1 - 12);
  ScreenLeft = 0;
  ScreenTop = 0;
  ScreenRight = ScreenLastColumn;
  ScreenBottom = ScreenLastRow;
  SetViewPort(w.X1 + 6, w.Y1 + 6, w.X2 - 6, w.Y2 - 6);
}

void FillInside() {
  // The coordinates are relative to the viewport, so SwitchToInside has to come first.
  SetFillStyle(1, 260);
  DrawFilledRect(0, 0, ScreenLastColumn, ScreenLastRow);
}

}  // namespace

// Leaves the program drawing inside the window, with the view fitted to box. RestoreDrawState and
// EnterViewWindow then step out and in again, and CloseViewWindow ends it. Unlike OpenWindow, the
// rectangle is not clipped to the screen.
void OpenViewWindow(TViewWindowRec& v, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    const TBoxRec& box) {
  v.SavedViewLeft = ViewLeft;
  v.SavedViewBottom = ViewBottom;
  v.SavedViewRight = ViewRight;
  v.SavedViewTop = ViewTop;
  v.SavedScaleX = ScaleX;
  v.SavedScaleY = ScaleY;
  SaveScreenGeometry(v);
  TWindowRec& w = v.Window;
  w.X1 = x1;
  w.X2 = x2;
  w.Y1 = y1;
  w.Y2 = y2;
  // Enough rows to include y2 itself: a y2 - y1 of 159 gives 10 rows, 160 gives 11.
  v.Rows = I16((y2 - y1) / 16 + 1);
  if (w.Background != 0) DropBand(w);
  SaveBand(w, v.Rows);
  DrawCaptionPanel(x1, y1, x2, y2, "");
  FramePen();
  DrawGrooveFrame(I16(x1 + 4), I16(y1 + 4), I16(x2 - 4), I16(y2 - 4));
  // The geometry must be switched before the view is fitted, so that box is fitted to the inside
  // and not to the full screen.
  SwitchToInside(v);
  FitViewToBox(box);
  FillInside();
  w.PaintSlot = kNoPaintSlot;
}

void EnterViewWindow(TViewWindowRec& v, bool clear) {
  SaveScreenGeometry(v);
  SwitchToInside(v);
  if (clear) FillInside();
}

// Puts back geometry and viewport but not the view limits and scales; these stay those of the
// window until CloseViewWindow.
void RestoreDrawState(TViewWindowRec& v) {
  PutBackScreenGeometry(v);
  SetViewPort(0, 0, ScreenLastColumn, ScreenLastRow);
}

// The view values are put back whether or not a band is held, so a second call would reset the
// view to its state before the opening.
void CloseViewWindow(TViewWindowRec& v) {
  ViewLeft = v.SavedViewLeft;
  ViewBottom = v.SavedViewBottom;
  ViewRight = v.SavedViewRight;
  ViewTop = v.SavedViewTop;
  ScaleX = v.SavedScaleX;
  ScaleY = v.SavedScaleY;
  PutBackScreenGeometry(v);
  // The band was saved in screen coordinates; a caller still drawing inside
  // the window must not shift where it goes back.
  SetViewPort(0, 0, ScreenLastColumn, ScreenLastRow);
  RestoreBand(v.Window);
}

void SaveViewState(TViewStateRec& s) {
  s.ScaleX = ScaleX;
  s.ScaleY = ScaleY;
  s.ViewLeft = ViewLeft;
  s.ViewBottom = ViewBottom;
  s.ViewRight = ViewRight;
  s.ViewTop = ViewTop;
  s.PenX = PenX;
  s.PenY = PenY;
  s.LastColumn = ScreenLastColumn;
  s.LastRow = ScreenLastRow;
  s.TopBandHeight = TopBandHeight;
  s.ShowRulers = ShowRulers;
  s.ScreenLeft = ScreenLeft;
  s.ScreenTop = ScreenTop;
  s.ScreenRight = ScreenRight;
  s.ScreenBottom = ScreenBottom;
}

// Sets only the variables. The device viewport is not touched, so a caller that changed it must
// set it again itself.
void RestoreViewState(const TViewStateRec& s) {
  ScaleX = s.ScaleX;
  ScaleY = s.ScaleY;
  ViewLeft = s.ViewLeft;
  ViewBottom = s.ViewBottom;
  ViewRight = s.ViewRight;
  ViewTop = s.ViewTop;
  PenX = s.PenX;
  PenY = s.PenY;
  ScreenLastColumn = s.LastColumn;
  ScreenLastRow = s.LastRow;
  TopBandHeight = s.TopBandHeight;
  ShowRulers = s.ShowRulers;
  ScreenLeft = s.ScreenLeft;
  ScreenTop = s.ScreenTop;
  ScreenRight = s.ScreenRight;
  ScreenBottom = s.ScreenBottom;
}

// --- Frames, panels and title bars ---------------------------------------------

void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Dark lines at the top and left and light ones at the bottom and right make the area look
  // pressed in.
  PenOfRgb(ShadowColour());
  DrawRectOutline(x1, y1, x2 - 1, y2 - 1);
  PenOfNumber(kBlack);
  Lines({x1 + 1, y2 - 2, x1 + 1, y1 + 1, x2 - 1, y1 + 1});
  PenOfRgb(LightColour());
  Lines({x1, y2, x2, y2, x2, y1});
}

// The outermost top and left pixel lines are not drawn and keep the fill colour; the white edge
// lies one pixel inside them.
void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  PenOfNumber(kBlack);
  Lines({x1, y2, x2, y2, x2, y1});
  PenOfRgb(ShadowColour());
  Lines({x1 + 1, y2 - 1, x2 - 1, y2 - 1, x2 - 1, y1 + 1});
  PenOfNumber(kWhite);
  Lines({x2 - 2, y1 + 1, x1 + 1, y1 + 1, x1 + 1, y2 - 2});
}

// Two outlines, dark and light, shifted by one pixel against each other.
void DrawGrooveFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  PenOfRgb(ShadowColour());
  Polyline({x2, y1, x1, y1, x1, y2 - 1, x2 - 1, y2 - 1, x2 - 1, y1 + 2});
  PenOfRgb(LightColour());
  Polyline({x1, y2, x2, y2, x2, y1 + 1, x1 + 1, y1 + 1, x1 + 1, y2 - 2});
}

void DrawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // The fill comes first because the inner line of the sunken frame lies on its edge.
  FillBarRGB(x1 + 2, y1 + 2, x2 - 2, y2 - 2, UiColour[11]);
  PenOfNumber(kLightGrey);
  DrawRectOutline(x1, y1, x2, y2);
  DrawSunkenFrame(I16(x1 + 1), I16(y1 + 1), I16(x2 - 1), I16(y2 - 1));
}

void DrawPanelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DrawColourPanelBox(x1, y1, x2, y2, SurfaceColour());
}

void DrawColourPanelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb) {
  FillBarRGB(x1, y1, x2, y2, rgb);
  DrawGrooveFrame(x1, y1, x2, y2);
}

void DrawGrooveLine(int16_t x1, int16_t y, int16_t x2) {
  PenOfNumber(kBlack);
  DrawLine(x1, y, x2, y);
  PenOfNumber(kWhite);
  DrawLine(x1 + 1, y + 1, x2 + 1, y + 1);
}

void DrawGrooveLineV(int16_t x, int16_t y1, int16_t y2) {
  PenOfNumber(kBlack);
  DrawLine(x, y1, x, y2);
  PenOfNumber(kWhite);
  DrawLine(x - 1, y1 + 1, x - 1, y2 + 1);
}

void DrawInsetField(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t depth) {
  FramePen();
  SetFillStyle(1, kWhite);
  DrawFilledRect(x1, y1, x2, y2);
  DrawSunkenFrame(x1, y1, x2, y2);
  // A depth other than 0 adds a groove that many pixels outside the rectangle, for which the
  // caller must leave room.
  if (depth != 0) {
    DrawGrooveFrame(I16(x1 - depth), I16(y1 - depth), I16(x2 + depth), I16(y2 + depth));
  }
}

void DrawInsetCellField(int16_t column, int16_t row, int16_t width) {
  // The frame stays clear of the line editor's box: column 10, row 5, width 8 gives x 78 to 146
  // and y 82 to 97, around an edit box of 80 to 143 and 84 to 95.
  DrawInsetField(I16(8 * column - 2), I16(16 * row + 2), I16(8 * column + 8 * width + 2),
                 I16(16 * row + 17), 0);
}

void DrawTitleGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TitleGradient(x1, y1, x2, y2, false);
}

void DrawRedTitleGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TitleGradient(x1, y1, x2, y2, true);
}

// Runs from (60, 110, 255) at xa to white at xb, and xa may lie to the right. Halfway, 97.5 and
// 72.5 round to even, which gives (158, 182, 255).
void DrawGradientBar(int16_t xa, int16_t y1, int16_t xb, int16_t y2) {
  GradientColumns(std::min(xa, xb), std::max(xa, xb), y1, y2, [&](int32_t x) {
    const double t = GradientT(x, xa, xb);
    return platform::MakeRgb(Channel(60 + std::nearbyint(195 * t)),
                             Channel(110 + std::nearbyint(145 * t)), 255);
  });
}

// strength scales the start colour and span tells how much of the way to white is covered. With
// 0.3 and 1.2 the bar goes from (84, 156, 255) to (135, 186, 255). Blue is capped at 255 because
// 306 would turn 255 - b0 negative.
void DrawShadedGradient(int16_t xa, int16_t y1, int16_t xb, int16_t y2, float span,
                        float strength) {
  const double r0 = 70.0 * strength, g0 = 130.0 * strength;
  const double b0 = std::min(255.0 * strength, 255.0);
  GradientColumns(std::min(xa, xb), std::max(xa, xb), y1, y2, [&](int32_t x) {
    const double t = span * GradientT(x, xa, xb);
    return platform::MakeRgb(Channel(r0 + (255 - r0) * t), Channel(g0 + (255 - g0) * t),
                             Channel(b0 + (255 - b0) * t));
  });
}

// Kinds 1 and 3 are gradients with white text, 2 and 4 a plain surface with blue or grey text. Any
// other kind writes the caption in white over what is already there.
void DrawTitleBarKind(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind,
                      const std::string& caption) {
  const int16_t bx1 = I16(x1 + 4), by1 = I16(y1 + 4), bx2 = I16(x2 - 4);
  int16_t textColour = kWhite;
  switch (kind) {
    case 1: DrawTitleGradient(bx1, by1, bx2, y2); break;
    case 3: DrawRedTitleGradient(bx1, by1, bx2, y2); break;
    case 2:
      FillBarRGB(bx1, by1, bx2, y2, SurfaceColour());
      textColour = kBlue;
      break;
    case 4:
      FillBarRGB(bx1, by1, bx2, y2, SurfaceColour());
      textColour = kLightGrey;
      break;
    default: break;
  }
  SetColor(textColour);
  OutTextTahomaBold(x1 + 8, (y1 + y2) / 2 - 2, caption);
}

void DrawTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption) {
  DrawTitleBarKind(x1, y1, x2, y2, 1, caption);
}

void DrawRedTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     const std::string& caption) {
  DrawTitleBarKind(x1, y1, x2, y2, 3, caption);
}

// Styles that come in pairs, such as 2 and 3 or 7 and 8, are mirror images made by swapping x1 and
// x2. An unlisted style leaves the inside unfilled but still gets frame and caption.
void DrawWindowPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption,
                     int16_t style) {
  auto fill = [&](uint32_t rgb) { FillBarRGB(x1, y1, x2, y2, rgb); };
  switch (style) {
    case 0: fill(UiColour[12]); break;
    case 1: fill(SurfaceColour()); break;
    case 2: DrawGradientBar(x1, y1, x2, y2); break;
    case 3: DrawGradientBar(x2, y1, x1, y2); break;
    case 4: fill(platform::MakeRgb(220, 220, 220)); break;
    case 5: fill(UiColour[14]); break;
    case 6: fill(UiColour[13]); break;
    case 7: DrawShadedGradient(x1, y1, x2, y2, 0.85f, 1.0f); break;
    case 8: DrawShadedGradient(x2, y1, x1, y2, 0.85f, 1.0f); break;
    case 9: DrawShadedGradient(x1, y1, x2, y2, 0.3f, 1.2f); break;
    case 10: DrawShadedGradient(x2, y1, x1, y2, 0.3f, 1.2f); break;
    case 11: DrawShadedGradient(x1, y1, x2, y2, 0.8f, 0.8f); break;
    case 12: DrawShadedGradient(x2, y1, x1, y2, 0.8f, 0.8f); break;
    case 20: fill(UiColour[10]); break;
    default: break;
  }
  DrawRaisedFrame(x1, y1, x2, y2);
  if (caption.empty()) return;
  // A leading "|" selects the plain title bar and is not shown itself.
  if (caption[0] == '|') {
    DrawTitleBarKind(x1, y1, x2, I16(y1 + kTitleBarHeight), 2, caption.substr(1));
  } else {
    DrawTitleBarKind(x1, y1, x2, I16(y1 + kTitleBarHeight), 1, caption);
  }
}

void DrawCaptionPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      const std::string& caption) {
  DrawWindowPanel(x1, y1, x2, y2, caption, 1);
}

void DrawGradientPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       const std::string& caption) {
  DrawWindowPanel(x1, y1, x2, y2, caption, 2);
}

// --- Small helpers ---------------------------------------------------------------

void GetScreenCentre(int16_t& x, int16_t& y) {
  // Rounded down to the text cell grid: last column 1023 gives 511, then 504; last row 767 gives
  // 383, then 368.
  x = FloorTo(I16(ScreenLastColumn / 2), 8);
  y = FloorTo(I16(ScreenLastRow / 2), 16);
}

void ShowArrowCursor() {
  CursorMode = kCursorArrow;
  DrawCursor(MouseX, MouseY);
}

// Draws nothing, unlike ShowArrowCursor; it sets both the current and the default mode.
void SetModuleArrowCursor() {
  CursorMode = 132;
  DefaultCursorMode = 132;
}

}  // namespace zarn
