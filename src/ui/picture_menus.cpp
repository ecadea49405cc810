/*
 * Runs a modal pop-up menu and stores the result in the caller's menu record. A run cuts the
 * texts, computes the window from them, saves the screen beneath, draws, then polls the mouse and
 * keyboard until something ends it and the window is closed. One working record carries the
 * window, the button rectangles and the hovered item through all these steps. The rectangles are
 * in screen coordinates, so they are laid out again after every drawing and drag. The pen, text
 * colour, justification and interrupt flag are global, so the helpers set or restore them around
 * their own drawing.
 */
#include "ui/picture_menus.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kSurfaceNumber = 260;
constexpr int16_t kLightGrey = 7;
constexpr uint8_t kArrowCursorMode = 128 | kCursorArrow;
// Height of the title strip. Layout adds it to the window and LayoutButtons moves the items down
// by it; the 32 in DrawMenu is this 24 plus the 8 used without a title, so they must change
// together.
constexpr int16_t kTitleBand = 24;

int16_t I16(int32_t v) { return int16_t(v); }

uint32_t NumberRGB(int16_t colour) { return CurrentCanvas().Resolve(ColourOfNumber(colour)); }

// The text colour of a colour byte as a colour number; -1 for the one
// colour given as RGB.
int16_t TextColourNumber(uint8_t colours, int16_t style) {
  // The low four bits choose the text, the high four the background (MenuBackgroundRGB). 0x21
  // gives black text on colour number 27.
  switch (colours & 15) {
    case 0: return style == 5 ? 509 : kSurfaceNumber;
    case 1: return kBlack;
    case 2: return 1;
    case 3: return kLightGrey;
    case 4: return 12;
    case 5: return 13;
    case 6: return 3;
    case 7: return 8;
    case 8: return -1;
    default: return kSurfaceNumber;
  }
}
// Stands in wherever TextColourNumber returns -1; DrawItem and MenuTextRGB both test for that
// before using the number.
constexpr uint32_t kSlateText = platform::MakeRgb(100, 100, 180);

void SolidPen() {
  platform::Canvas& c = CurrentCanvas();
  c.pen.style = platform::PenStyle::Solid;
  c.pen.width = 1;
  ResetWriteMode();
}

// The working state of one run.
struct MenuRun {
  // A reference: the cut and trimmed texts and the corrected position stay in the caller's record
  // after the run.
  TMenuRec& m;
  int16_t itemHeight;
  int16_t closeMode;
  int16_t kind;
  TWindowRec window;
  // Slot 0 is the close button and slots 1 to kMenuItemCount the items, so a slot index can be
  // stored directly as the selection.
  TButtonRec buttons[kMenuItemCount + 1];
  int count = 1;
  int hovered = -1;
  int iconCells = 0;
  // Width of the item area in units of 8 pixels.
  int cells = 0;
  int columnWidth = 0;   // picture and information column
  int columnHeight = 0;
  bool picture = false;
  bool info = false;
  bool icons = false;
  int firstIndex = 1;    // 0 when the close button takes clicks

  int16_t Measure(const std::string& s) const {
    return kind == 4 ? TextWidthTahoma(s) : TextWidthArial(s);
  }
  void Write(int32_t x, int32_t y, const std::string& s) const {
    if (kind == 4) {
      OutTextTahoma(x, y, s);
    } else {
      OutTextTahomaBold(x, y, s);
    }
  }
};

// Must run before Layout, so that the widths are measured on the same shortened texts that are
// drawn later.
void CutTexts(TMenuRec& m) {
  auto cut = [](std::string& s, size_t n) {
    if (s.size() > n) s.resize(n);
  };
  cut(m.Title, kMenuTextLength);
  for (int i = 1; i <= kMenuItemCount; ++i) {
    cut(m.Items[size_t(i)], kMenuTextLength);
    cut(m.Icons[size_t(i)], kMenuIconLength);
  }
  cut(m.Picture, kMenuPictureLength);
}

// Everything before the first drawing: sizes, the corrected position and
// the saved band under the window.
void Layout(MenuRun& r, int16_t minimumWidth) {
  TMenuRec& m = r.m;
  const int32_t rightLimit = int32_t(ScreenLastColumn) - 1;
  r.hovered = -1;

  r.columnWidth = 0;
  r.columnHeight = 0;
  // A picture needs a name and a positive size; otherwise the column is sized by the information
  // lines alone.
  if (!m.Picture.empty() && m.PictureWidth > 0 && m.PictureHeight > 0) {
    r.columnWidth = m.PictureWidth + 4;
    r.columnHeight = m.PictureHeight + 4;
    r.picture = true;
  }
  r.columnHeight += 8;
  if (m.InfoLines != nullptr) {
    r.info = true;
    for (const std::string& line : *m.InfoLines) {
      if (line.empty()) continue;
      r.columnHeight += 16;
      r.columnWidth = std::max<int>(r.columnWidth, r.Measure(line.substr(0, kMenuInfoLength)) + 12);
    }
  }
  if (r.columnWidth > 0) r.columnWidth += 8;

  // Only trailing empty items are dropped, and at least one row stays. Items 1, 2 and 4 filled
  // give a count of 4, with row 3 left blank.
  r.count = kMenuItemCount;
  while (r.count > 1 && m.Items[size_t(r.count)].empty()) --r.count;
  // Trimmed after counting, so an item made only of blanks still keeps its row.
  for (int i = 1; i <= r.count; ++i) TrimRight(m.Items[size_t(i)]);

  // A single icon indents every item, which keeps all texts in one line.
  for (int i = 1; i <= kMenuItemCount; ++i) {
    if (!m.Icons[size_t(i)].empty()) r.icons = true;
  }
  r.iconCells = r.icons ? 2 : 0;

  int32_t w = r.Measure(m.Title) + 24;
  for (int i = 1; i <= kMenuItemCount; ++i) {
    w = std::max<int32_t>(w, r.Measure(m.Items[size_t(i)]) + (r.icons ? 22 : 0));
  }
  // Rounds up to whole cells and adds one: 96 pixels give 13 cells, 100 give 14.
  r.cells = w % 8 != 0 ? w / 8 + 2 : w / 8 + 1;

  if (m.X < 0) m.X = 0;
  // Menus over the side panel stay below its top buttons.
  if (m.X + 10 < SidePanelX) {
    if (m.Y < 16) m.Y = 16;
  } else if (m.Y < 66) {
    m.Y = 66;
  }

  int32_t width = (r.cells + 2) * 8 + r.columnWidth;
  // Widens the item area, not the picture column. A minimum of 176 without a column gives 176 / 8
  // - 2 = 20 cells, and (20 + 2) * 8 is 176 again.
  if (width < minimumWidth) {
    r.cells = (minimumWidth - r.columnWidth) / 8 - 2;
    width = (r.cells + 2) * 8 + r.columnWidth;
  }
  // The taller of the items and the column decides. Five items of 21 pixels need 5 * 21 + 8 = 113,
  // or 137 with a title.
  int32_t height = std::max(r.count * r.itemHeight + 8, r.columnHeight);
  if (!m.Title.empty()) height += kTitleBand;

  TWindowRec& win = r.window;
  int32_t x1 = m.X, x2 = m.X + width, y1 = m.Y, y2 = m.Y + height;
  // A window past the right or bottom limit is moved back, not shrunk, so its left or top edge may
  // become negative.
  if (x2 > rightLimit) {
    x1 -= x2 - rightLimit;
    x2 = rightLimit;
  }
  if (y2 > ScreenLastRow) {
    y1 -= y2 - ScreenLastRow;
    y2 = ScreenLastRow;
  }
  win.X1 = I16(x1);
  win.X2 = I16(x2);
  win.Y1 = I16(y1);
  win.Y2 = I16(y2);
  win.TextX = I16(x1 + 8);
  win.TextY = I16(y1 + 38);
  // One row more than the whole 16-pixel rows, to cover the remainder: a height of 137 gives 8 + 1
  // = 9 rows, or 144 pixels.
  win.Rows = I16((y2 - y1) / 16 + 1);
  win.CellAligned = 0;
  win.PaintSlot = kNoPaintSlot;
  // Saved directly, not through OpenWindow: a menu larger than the screen
  // keeps its negative corner, and its band starts there too.
  uint32_t band = 0;
  SaveScreenRect(win.X1, win.X2, win.Y1, band, win.Rows);
  win.Background = band;
  // Without a title no close button is laid out, so slot 0 must be kept out of the hit test.
  r.firstIndex = m.Title.empty() ? 1 : 0;
}

// The close button (drawn) and the item rectangles; also after every drag.
void LayoutButtons(MenuRun& r) {
  const TWindowRec& win = r.window;
  int32_t top = win.Y1;
  TButtonRec& close = r.buttons[0];
  close = TButtonRec{};
  if (!r.m.Title.empty()) {
    close = TButtonRec{1, I16(win.X2 - 26), I16(win.Y1 + 4), I16(win.X2 - 3), I16(win.Y1 + 26)};
    DrawButton("", close, kSurfaceNumber, kBlack, false);
    DrawBitmapResource(close.X1 + 3, close.Y1 + 2, 16, 16, "Abbruch", platform::kRop3SrcCopy);
    top += kTitleBand;
  }
  for (int i = 1; i <= r.count; ++i) {
    TButtonRec& b = r.buttons[i];
    b.State = 1;
    // Items are placed from the right edge, which leaves the left side to the picture and
    // information column.
    b.X2 = I16(win.X2 - 5);
    b.X1 = I16(b.X2 - (r.cells + 1) * 8);
    // Neighbours share an edge: with height 21 the first item spans top + 4 to top + 25 and the
    // second starts at top + 25.
    b.Y1 = I16(top + 4 + (i - 1) * r.itemHeight);
    b.Y2 = I16(b.Y1 + r.itemHeight);
  }
  for (int i = r.count + 1; i <= kMenuItemCount; ++i) r.buttons[i] = TButtonRec{};
}

void DrawItem(const MenuRun& r, int i) {
  const TButtonRec& b = r.buttons[i];
  const uint8_t colours = r.m.Colours[size_t(i)];
  // Filling first makes a repeated call wipe the old text, but the fill leaves out the left, top
  // and right edges, where the highlight frame lies.
  FillBarRGB(b.X1 + 1, b.Y1 + 1, b.X2 - 1, b.Y2, MenuBackgroundRGB(colours, r.m.Style));
  const int32_t middle = (int32_t(b.Y1) + b.Y2) / 2;
  const std::string& icon = r.m.Icons[size_t(i)];
  if (!icon.empty()) DrawBitmapResource(b.X1 + 6, middle - 8, 16, 16, icon, platform::kRop3SrcCopy);

  const int16_t number = TextColourNumber(colours, r.m.Style);
  if (number < 0) {
    SetColorRGB(kSlateText);
  } else {
    SetColor(number);
  }
  // With icons the text starts (2 + 1) * 8 = 24 pixels after the icon's left edge: 16 for the icon
  // and 8 of space.
  const int32_t x = b.X1 + 6 + (r.icons ? (r.iconCells + 1) * 8 : 0);
  const int32_t y = middle - 4;
  const std::string& text = r.m.Items[size_t(i)];
  // Tested first, so a text with this mark is written whole even if it contains a colon; the mark
  // itself is not shown.
  if (!text.empty() && text[0] == kMenuPlainText) {
    r.Write(x, y, text.substr(1));
  } else if (text.size() == 1 && text[0] == kMenuSeparator) {
    SolidPen();
    SetColor(kLightGrey);
    DrawLine(b.X1 + 4, middle, b.X2 - 4, middle);
  } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
    // A label at the left and its value right-aligned at the window's edge.
    r.Write(x, y, text.substr(0, colon + 1));
    SetTextJustify(2, 2);
    r.Write(r.window.X2 - 10, y, text.substr(colon + 1));
    // Justification is shared drawing state; left as it was set for the value, it would shift the
    // texts written next.
    SetTextJustify(0, 2);
  } else {
    r.Write(x, y, text);
  }
}

void Highlight(const MenuRun& r, int i) {
  // Skips both -1 (nothing hovered) and 0, so the close button never gets a frame.
  if (i <= 0) return;
  const TButtonRec& b = r.buttons[i];
  SolidPen();
  SetColor(kBlack);
  MoveToXY(b.X1, b.Y2);
  LineToXY(b.X2, b.Y2);
  LineToXY(b.X2, b.Y1);
  SetColor(kWhite);
  MoveToXY(b.X2 - 2, b.Y1);
  LineToXY(b.X1 + 1, b.Y1);
  LineToXY(b.X1 + 1, b.Y2 - 2);
}

void RemoveHighlight(const MenuRun& r, int i) {
  if (i <= 0) return;
  const TButtonRec& b = r.buttons[i];
  // The outline is painted over in the item's background colour because DrawItem does not reach
  // all the frame's edges.
  SolidPen();
  SetColorRGB(MenuBackgroundRGB(r.m.Colours[size_t(i)], r.m.Style));
  DrawRectOutline(b.X1, b.Y1, b.X2, b.Y2);
  DrawItem(r, i);
}

void DrawPicture(const MenuRun& r, int32_t offset) {
  const TMenuRec& m = r.m;
  const int16_t x = I16(r.window.X1 + 6);
  const int16_t y = I16(r.window.Y1 + offset - 2);
  const std::string ext = UpperExtension(m.Picture);
  if (ext == ".JPG" || ext == ".GIF" || ext == ".BMP") {
    // Drawn to the end, whatever happens to the view meanwhile.
    const uint8_t keep = ViewInterrupt;
    // DrawPictureFile stops early while this flag is set, so it is cleared for the call and put
    // back afterwards.
    ViewInterrupt = 0;
    TButtonRec box{0, x, y, I16(x + m.PictureWidth), I16(y + m.PictureHeight)};
    DrawPictureFile(m.Picture, box, 0);
    ViewInterrupt = keep;
  } else if (ext == ".HPX") {
    // Any key mode other than 256 draws opaque, and a fade of 1.0 leaves the colours unchanged.
    ShowIndexedBmp(m.Picture, -1, x, 1.0f, y, m.PictureWidth, m.PictureHeight);
  } else {
    DrawBitmapResource(x, y, m.PictureWidth, m.PictureHeight, m.Picture, platform::kRop3SrcCopy);
  }
}

void DrawMenu(MenuRun& r) {
  const TWindowRec& win = r.window;
  const TMenuRec& m = r.m;
  DrawWindowPanel(win.X1, win.Y1, win.X2, win.Y2, m.Title, m.Style);
  const int32_t offset = m.Title.empty() ? 8 : 32;
  if (r.picture || r.info) {
    DrawGrooveLineV(I16(win.X1 + r.columnWidth - 2), I16(win.Y1 + offset - 4), I16(win.Y2 - 4));
  }
  if (r.picture) DrawPicture(r, offset);
  if (r.info) {
    // Lines stand at their index, while the column only grows for the lines
    // that are filled: a caller that leaves gaps would write below the
    // window, so the lines are clipped to it.
    const int32_t pictureHeight = r.picture ? m.PictureHeight : 0;
    SetColor(kBlack);
    IntersectClip(win.X1, win.Y1, win.X2 + 1, win.Y2 + 1);
    for (int i = 0; i < kMenuInfoLineCount; ++i) {
      const std::string& line = (*m.InfoLines)[size_t(i)];
      if (line.empty()) continue;
      r.Write(win.X1 + 12, win.Y1 + offset + 2 + pictureHeight + 16 * i,
              line.substr(0, kMenuInfoLength));
    }
    SetFullViewPort();
  }
  // Comes after the panel, because it also draws the close button, and before the items, which
  // need its rectangles.
  LayoutButtons(r);
  for (int i = 1; i <= r.count; ++i) DrawItem(r, i);
  // A full drawing leaves no highlight standing.
  r.hovered = -1;
  // The full drawing has answered any pending interrupt; if the flag stayed set, RunMenuEx would
  // redraw on every pass.
  ViewInterrupt = 0;
}

// The first button from the first clickable index whose rectangle holds the
// pointer, edges included; -1 when none.
int ButtonUnderPointer(const MenuRun& r) {
  // On an edge shared by two items the upper one wins, since the search stops at the first match.
  for (int i = r.firstIndex; i <= r.count; ++i) {
    if (ButtonContains(r.buttons[i], CursorX, CursorY)) return i;
  }
  return -1;
}

bool ClosesByArrowKey(uint8_t key) {
  return key == 71 || key == 72 || key == 73 || key == 79 || key == 80 || key == 81;
}

}  // namespace

void InitMenu(TMenuRec& menu) {
  menu = TMenuRec{};
  // Value 1 means black text on the background of group 0, the normal surface except in style 5.
  menu.Colours.fill(1);
}

void SetMenuColours(TMenuRec& menu, uint8_t colours) {
  for (int i = 1; i <= kMenuItemCount; ++i) menu.Colours[size_t(i)] = colours;
}

uint32_t MenuBackgroundRGB(uint8_t colours, int16_t style) {
  // Only groups 0 and 1 depend on the style; groups 9 to 15 fall back to the surface colour.
  switch (colours >> 4) {
    case 0:
    case 1: return style == 5 ? NumberRGB(509) : SurfaceColour();
    case 2: return NumberRGB(27);
    case 3: return NumberRGB(28);
    case 4: return NumberRGB(3);
    case 5: return NumberRGB(12);
    case 6: return UiColour[12];
    case 7: return platform::MakeRgb(220, 230, 238);
    case 8: return UiColour[10];
    default: return SurfaceColour();
  }
}

uint32_t MenuTextRGB(uint8_t colours, int16_t style) {
  const int16_t number = TextColourNumber(colours, style);
  return number < 0 ? kSlateText : NumberRGB(number);
}

void RunMenuEx(TMenuRec& menu, int16_t itemHeight, int16_t closeMode, int16_t kind,
               int16_t minimumWidth) {
  // On return Selected holds the item number, 0 for the close button or a right click, -1 for an
  // arrow key, -2 for an interrupt in close modes -1 and -2, or -3 for a left press beside the
  // buttons in close mode -3.
  CutTexts(menu);
  MenuRun r{menu, itemHeight, closeMode, kind, {}, {}};

  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kArrowCursorMode;
  Layout(r, minimumWidth);
  DrawMenu(r);
  // Lets go of the click that opened the menu, which could otherwise choose an item at once.
  WaitMouseRelease();
  menu.Selected = 0;
  bool done = false;
  while (!done) {
    TrackMouse();
    const uint8_t key = InputKey;
    const uint8_t buttons = MouseButtonState;
    if (buttons == kButtonLeft || buttons == kButtonMiddle) {
      const int hit = ButtonUnderPointer(r);
      if (hit >= 0) {
        menu.Selected = int16_t(hit);
        // Only a left press that hits no button drags, and only with option bit 0 set. The new
        // corner goes back to the record, so a later run with it starts from there.
        done = true;
      } else if (buttons == kButtonLeft && (menu.Options & 1) != 0) {
        DragWindow(r.window);
        LayoutButtons(r);
        menu.X = r.window.X1;
        menu.Y = r.window.Y1;
      }
    } else if (buttons == kButtonRight) {
      menu.Selected = 0;
      done = true;
    } else if (buttons == kButtonNone) {
      const int under = ButtonUnderPointer(r);
      if (under >= 0 && under != r.hovered) {
        // The old frame goes first: neighbouring items share an edge, and removing it later would
        // erase part of the new frame.
        RemoveHighlight(r, r.hovered);
        r.hovered = under;
        Highlight(r, under);
      } else if (under < 0 && r.hovered >= 0) {
        RemoveHighlight(r, r.hovered);
        r.hovered = -1;
      }
    }

    // Checked after the mouse, so an arrow key overrides a choice made in the same pass.
    if (menu.ArrowKeysClose != 0 && ClosesByArrowKey(key)) {
      menu.Selected = -1;
      done = true;
    }
    // Close modes -1 and -2 give up the menu here; the others redraw it and keep running, even if
    // this pass had just ended it.
    if (ViewInterrupt != 0) {
      if (closeMode == -1 || closeMode == -2) {
        menu.Selected = -2;
        done = true;
      } else {
        DrawMenu(r);
        done = false;
      }
    }
    switch (closeMode) {
      case -3:
        // Reached only when nothing else ended the menu. It leaves without waiting for the button
        // to be released.
        if (!done && MouseButtonState == kButtonLeft) {
          menu.Selected = -3;
          done = true;
        }
        break;
      case -1:
      case 0:
        // Waits only when closing, so the choosing click is over before the caller goes on.
        if (done) WaitMouseRelease();
        break;
      case 1:
        // Any left press ends the menu, even beside the items.
        if (MouseButtonState == kButtonLeft) done = true;
        break;
      default:
        WaitMouseRelease();
        break;
    }
  }
  HideCursor();
  CursorMode = keepMode;
  CloseWindow(r.window);
}

void RunMenu(TMenuRec& menu) { RunMenuEx(menu, 21, 0, 2, 0); }

// The same as RunMenu, but at least 176 pixels wide.
void RunWideMenu(TMenuRec& menu) { RunMenuEx(menu, 21, 0, 2, 176); }

void InitMenuAtPointer(TMenuRec& menu, int16_t titleText) {
  InitMenu(menu);
  menu.X = MouseX;
  // With a title and no correction by Layout, the pointer is 32 pixels below the top edge, level
  // with the first item, which starts at 24 + 4 = 28.
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(titleText, -40);
}

int RunMenuAtPointer(int16_t titleText,
                     std::initializer_list<std::pair<int16_t, const char*>> items) {
  TMenuRec menu;
  InitMenuAtPointer(menu, titleText);
  int n = 0;
  for (const auto& item : items) {
    // Numbering starts at 1, so the result is the position in the list. The list may hold at most
    // kMenuItemCount entries, and an item without an icon passes an empty string, not null.
    ++n;
    menu.Items[size_t(n)] = GetText(item.first, -40);
    menu.Icons[size_t(n)] = item.second;
  }
  RunMenu(menu);
  return menu.Selected;
}

}  // namespace zarn
