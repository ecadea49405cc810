/*
 * Runs one window with a row of tabs and returns the tab the user clicks. OpenTabPanel copies the
 * caller's record into Open, lays it out and paints it; WaitTabChoice copies the record in again,
 * waits for a choice and copies it back; CloseTabPanel ends the window. The paint routine takes no
 * argument and so works on Open, and without an open panel painting, waiting and closing do
 * nothing.
 */
#include "shell/tab_panel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "shell/colour_schemes.h"
#include "ui/dialog_frames.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr int16_t kLabelColour = 274;
constexpr int16_t kClosedLineColour = 15;

// The record while the panel is open (the caller's copy plus room).
struct TOpenPanel {
  TTabPanelRec Rec;
  uint8_t Spare[2] = {};
};
std::unique_ptr<TOpenPanel> Open;

// The first byte is the length and the characters follow. A length above the capacity is cut, so a
// damaged record cannot cause a read past the field.
std::string FromShort(const uint8_t* p, size_t capacity) {
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], capacity));
}

// The field needs capacity + 1 bytes. Longer text is cut: 12 characters in a label field of 10 are
// stored as 10, and unused bytes are zero.
void ToShort(uint8_t* p, const std::string& s, size_t capacity) {
  std::memset(p, 0, capacity + 1);
  p[0] = uint8_t(std::min(s.size(), capacity));
  std::memcpy(p + 1, s.data(), p[0]);
}

uint32_t Role(int n) { return ColourRole[n]; }

void DrawTab(const TTabPanelRec& r, int tab, bool open) {
  const TButtonRec& b = r.Tabs[tab];
  FillBarRGB(b.X1, b.Y1, b.X2 - 1, b.Y2 - 1, Role(open ? 14 : kFaceRole));
  SetColorRGB(Role(kFrameDarkRole));
  DrawLine(b.X2, b.Y1, b.X2, b.Y2);
  if (!open) DrawLine(b.X1, b.Y2, b.X2, b.Y2);
  SetColor(kLabelColour);
  SetTransparentText(true);
  const std::string label = TabLabel(r, tab);
  OutTextArial((b.X1 + b.X2 - TextWidthArial(label)) / 2, b.Y1 + 8, label);
  if (open) {
    // The open tab joins the content area.
    FillBarRGB(b.X1, b.Y2 - 1, b.X2 - 1, b.Y2 + 1, Role(14));
  } else {
    SetColor(kClosedLineColour);
    DrawLine(b.X1, b.Y2, b.X2, b.Y2);
  }
}

}  // namespace

// Call this before OpenTabPanel, because the layout derives the number of tabs from the labels.
void SetTabPanelTexts(TTabPanelRec& rec, const std::string& title, const std::string labels[6]) {
  ToShort(rec.Title, title, 40);
  for (int i = 0; i < kTabCount; ++i) ToShort(rec.Labels[i], labels[i], 10);
}

std::string TabPanelTitle(const TTabPanelRec& rec) { return FromShort(rec.Title, 40); }

std::string TabLabel(const TTabPanelRec& rec, int tab) {
  return tab < 0 || tab >= kTabCount ? std::string() : FromShort(rec.Labels[tab], 10);
}

// Centres the window, rounded down to steps of 8 across and 16 down. A client height of 768 gives
// base 160, top 136 and bottom 564, thus 27 rows; on a low screen the top stops at 0 and the
// height stays 428.
void LayOutTabPanel(TTabPanelRec& rec, int32_t clientWidth, int32_t clientHeight) {
  TWindowRec& w = rec.Window;
  w.X1 = int16_t(std::max(0, ((clientWidth - kTabPanelWidth) / 2) / 8 * 8));
  w.X2 = int16_t(w.X1 + kTabPanelWidth);
  int32_t base = (clientHeight / 2) / 16 * 16 - 224;
  int32_t top = base - 24;
  if (top < 0) {
    top = 0;
    base = 24;
  }
  w.Y1 = int16_t(top);
  w.Y2 = int16_t(base + 404);
  w.Rows = int16_t((w.Y2 - w.Y1 + 2 + 15) / 16);
  rec.Close = ActiveButton(w.X2 - 3 - 23, w.Y1 + 4, w.X2 - 3, w.Y1 + 4 + 22);
  const int16_t tabWidth = int16_t((kTabPanelWidth - 14) / 6);
  rec.LastTab = -1;
  // The last label with text decides, so an empty one before it still gets a tab: "A", "", "C"
  // give LastTab 2. With no labels it stays -1.
  for (int i = 0; i < kTabCount; ++i)
    if (!TabLabel(rec, i).empty()) rec.LastTab = int8_t(i);
  for (int i = 0; i < kTabCount; ++i) {
    const int16_t x = int16_t(w.X1 + 9 + i * tabWidth);
    rec.Tabs[i] = ActiveButton(x, base + 7, x + tabWidth, base + 39);
    rec.Tabs[i].State = i <= rec.LastTab ? 1 : 0;
  }
  rec.ContentX1 = int16_t(w.X1 + 9);
  // Taken from the last tab, not from the window, so that the content ends flush with the tabs
  // after the rounding of tabWidth.
  rec.ContentX2 = rec.Tabs[kTabCount - 1].X2;
  rec.ContentY1 = int16_t(base + 39);
  rec.ContentY2 = int16_t(w.Y2 - 6);
}

int TabAt(const TTabPanelRec& rec, int32_t x, int32_t y) {
  for (int i = 0; i <= rec.LastTab && i < kTabCount; ++i)
    if (ButtonContains(rec.Tabs[i], x, y)) return i;
  return -1;
}

void OpenTabPanel(TTabPanelRec& rec) {
  Open = std::make_unique<TOpenPanel>();
  std::memcpy(&Open->Rec, &rec, sizeof rec);
  LayOutTabPanel(Open->Rec, ScreenLastColumn + 1, ScreenLastRow + 1);
  Open->Rec.Window.Background = 0;
  Open->Rec.Window.PaintSlot = kNoPaintSlot;
  OpenWindowWithPaint(PaintTabPanel, Open->Rec.Window);
  PaintTabPanel();
  // Hands the computed rectangles and LastTab back to the caller, whose record WaitTabChoice later
  // copies in whole.
  std::memcpy(&rec, &Open->Rec, sizeof rec);
}

void PaintTabPanel() {
  if (!Open) return;
  TTabPanelRec& r = Open->Rec;
  const TWindowRec& w = r.Window;
  HideCursor();
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, TabPanelTitle(r), 2);
  DrawCancelButton(r.Close.X1, r.Close.Y1, r.Close);
  FillBarRGB(r.ContentX1, r.ContentY1, r.ContentX2, r.ContentY2, Role(14));
  RedrawTabPanelLogo();
  // The content area's frame, two pixels wide.
  for (int i = 0; i < 2; ++i) {
    SetColorRGB(Role(kFrameDarkRole));
    DrawLine(r.ContentX1 - 1 - i, r.ContentY1, r.ContentX1 - 1 - i, r.ContentY2 + 1 + i);
    SetColorRGB(Role(kFrameLightRole));
    DrawLine(r.ContentX2 + 1 + i, r.ContentY1, r.ContentX2 + 1 + i, r.ContentY2 + 1 + i);
    DrawLine(r.ContentX1 - 1 - i, r.ContentY2 + 1 + i, r.ContentX2 + 1 + i, r.ContentY2 + 1 + i);
  }
  // Paints the top row of the content again after the frame; closed tabs then draw their bottom
  // line over it, and the open one stays joined.
  SetColorRGB(Role(14));
  DrawLine(r.ContentX1, r.ContentY1, r.ContentX2, r.ContentY1);
  for (int i = 0; i <= r.LastTab; ++i) DrawTab(r, i, i == 0);
  r.Selected = 0;
  ResetWriteMode();
}

void RedrawTabPanelLogo() {
  if (!Open) return;
  const TTabPanelRec& r = Open->Rec;
  DrawLogo(r.ContentX1, r.ContentY2 - 40, r.ContentX2 - 4, r.ContentY2 - 4, 1.0f);
}

void WaitTabChoice(TTabPanelRec& rec) {
  if (!Open) return;
  std::memcpy(&Open->Rec, &rec, sizeof rec);
  TTabPanelRec& r = Open->Rec;
  // Selected may still be -1 from a cancelled wait; the clamp then opens tab 0.
  const int old = std::clamp<int>(r.Selected, 0, std::max<int>(0, r.LastTab));
  HideCursor();
  for (int i = 0; i <= r.LastTab; ++i) DrawTab(r, i, i == old);
  ResetWriteMode();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  ShowArrowCursor();
  // The click that led here must be over, or it could choose a tab at once.
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    if (MouseButtonState == kButtonRight || (ExtendedKey && InputKey == 59)) {
      r.Selected = -1;
      break;
    }
    if (MouseButtonState != kButtonLeft) continue;
    if (ButtonContains(r.Close, CursorX, CursorY)) {
      r.Selected = -1;
      break;
    }
    const int tab = TabAt(r, CursorX, CursorY);
    if (tab >= 0) {
      HideCursor();
      // The old tab is closed before the new one is opened, so a click on the tab already open
      // still leaves it drawn open.
      DrawTab(r, old, false);
      r.Selected = int8_t(tab);
      DrawTab(r, tab, true);
      ResetWriteMode();
      break;
    }
  }
  WaitMouseRelease();
  CursorMode = keepMode;
  std::memcpy(&rec, &r, sizeof rec);
}

void CloseTabPanel() {
  if (!Open) return;
  HideCursor();
  // The window record lies inside Open, so the window must be closed before Open is released.
  CloseWindowWithPaint(Open->Rec.Window);
  Open.reset();
}

// The pointer is valid until CloseTabPanel releases the record; null means no panel is open.
const TTabPanelRec* OpenTabPanelRec() { return Open ? &Open->Rec : nullptr; }

}  // namespace zarn
