/*
 * Runs a list of up to kChoiceEntryCount entries either closed, as one highlighted cell that only
 * reports how it was left, or open, as a framed window in which the selection moves. Both forms
 * poll with TrackMouse, read the shared InputKey and MouseButtonState it leaves, and answer
 * through ExitCode, where 0 means still running. The open form saves the screen beneath it and the
 * cursor mode first, and puts both back on the way out.
 */
#include "ui/choice_lists.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr uint8_t kArrowCursorMode = 128 | kCursorArrow;

constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeyF1 = 59;
constexpr uint8_t kKeyF8 = 66;
constexpr uint8_t kKeyF10 = 68;

int16_t I16(int32_t v) { return int16_t(v); }

// The exit code of a key that both forms answer alike (Up and Down aside);
// 0 for any other key.
uint8_t KeyExit(uint8_t key) {
  // F1 to F8 map to consecutive codes: 59 - 51 = 8 up to 66 - 51 = 15. Up and Down are left to the
  // callers, because the open form moves the selection with them.
  if (key >= kKeyF1 && key <= kKeyF8) return uint8_t(key - 51);
  switch (key) {
    case kKeyTab: return kChoiceNext;
    case kKeyPageDown: return kChoicePageDown;
    case kKeyPageUp: return kChoicePageUp;
    case kKeyF10: return kChoiceF10;
    default: return 0;
  }
}

// Entries count from 1. An index outside the list yields a shared empty text, so a Selected of 0
// can be drawn without reading past the array.
const std::string& EntryAt(const TChoiceListRec& list, int32_t j) {
  static const std::string kNone;
  return j >= 1 && j <= kChoiceEntryCount ? list.Entries[size_t(j)] : kNone;
}

void WriteEntry(const TChoiceListRec& list, int32_t j, bool highlighted) {
  WriteTextCell(list.Column, I16(list.Row + j), EntryAt(list, j), highlighted, kBlack, kWhite);
}

void RunClosed(TChoiceListRec& list) {
  WriteTextCell(list.Column, list.Row, EntryAt(list, list.Selected), true, kBlack, kWhite);
  list.ExitCode = 0;
  WaitMouseRelease();
  while (list.ExitCode == 0) {
    TrackMouse();
    // Later tests override earlier ones, so a mouse button beats a key from the same poll.
    // Selected is never changed here.
    uint8_t code = KeyExit(InputKey);
    if (InputKey == kKeyUp) code = kChoiceUp;
    if (InputKey == kKeyDown) code = kChoiceNext;
    if (MouseButtonState == kButtonRight) code = kChoiceRight;
    if (MouseButtonState == kButtonLeft || MouseButtonState == kButtonMiddle) code = kChoiceNext;
    list.ExitCode = code;
  }
}

void RunOpen(TChoiceListRec& list) {
  const int32_t width = std::max<int32_t>(list.Width, 0);
  const size_t cut = std::min<size_t>(size_t(width), kChoiceEntryLength);
  int32_t count = 0;
  // The list ends at the first empty entry, even if later ones hold text. Texts are shortened in
  // the list itself, so the cut remains after the window closes.
  while (count < kChoiceEntryCount && !list.Entries[size_t(count + 1)].empty()) {
    std::string& entry = list.Entries[size_t(count + 1)];
    if (entry.size() > cut) entry.resize(cut);
    ++count;
  }
  // Leaves before the cursor or screen is touched, so nothing needs restoring; Selected and
  // ExitCode keep the caller's values.
  if (count == 0) return;

  // The pointer must be off the screen before the background is saved, or its image would be
  // restored along with it.
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kArrowCursorMode;

  TWindowRec win;
  // The frame stands 5 pixels outside the text on both sides. Column 10, width 20, row 5 and 3
  // entries give X 75 to 245 and Y 96 to 146.
  win.X1 = I16(8 * list.Column - 5);
  win.X2 = I16(win.X1 + 8 * list.Width + 10);
  win.Y1 = I16(16 * (list.Row + 1));
  win.Y2 = I16(win.Y1 + 16 * count + 2);
  // One row more than the entries need, to cover the 2 extra pixels at the bottom: 50 / 16 + 1 = 4
  // rows for 3 entries.
  win.Rows = I16((win.Y2 - win.Y1) / 16 + 1);
  win.CellAligned = 0;
  win.PaintSlot = kNoPaintSlot;
  uint32_t band = 0;
  // Must come before the bar is filled; the handle goes into win.Background for CloseWindow to
  // use.
  SaveScreenRect(win.X1, win.X2, win.Y1, band, win.Rows);
  win.Background = band;
  FillBarRGB(win.X1, win.Y1, win.X2, win.Y2, CurrentCanvas().Resolve(ColourOfNumber(kWhite)));
  for (int32_t j = 1; j <= count; ++j) WriteEntry(list, j, j == list.Selected);
  platform::Canvas& c = CurrentCanvas();
  c.pen.style = platform::PenStyle::Solid;
  c.pen.width = 1;
  ResetWriteMode();
  SetColor(kBlack);
  DrawRectOutline(win.X1, win.Y1, win.X2, win.Y2);

  WaitMouseRelease();
  list.ExitCode = 0;
  bool hit = false;
  // Only the entries on the list are ever written; a Selected outside it
  // still moves, without a cell to show it.
  auto rewrite = [&](bool highlighted) {
    if (list.Selected >= 1 && list.Selected <= count) WriteEntry(list, list.Selected, highlighted);
  };
  const int32_t left = 8 * list.Column;
  const int32_t right = 8 * (list.Column + list.Width);
  // A non-zero ViewInterrupt also ends the loop, and ExitCode may then still be 0.
  do {
    TrackMouse();
    if (MouseButtonState == kButtonLeft) {
      for (int32_t j = 1; j <= count; ++j) {
        // Edges are included, so neighbouring entries share a pixel line; the break gives it to
        // the upper one.
        if (left <= CursorX && CursorX <= right && 16 * (list.Row + j) <= CursorY &&
            CursorY <= 16 * (list.Row + j + 1)) {
          list.Selected = I16(j);
          hit = true;
          break;
        }
      }
    }
    const uint8_t key = InputKey;
    if (key == kKeyUp) {
      // At the first entry, Up leaves the list instead of wrapping round, as Down does at the
      // last.
      if (list.Selected <= 1) {
        list.ExitCode = kChoiceUp;
      } else {
        rewrite(false);
        --list.Selected;
        rewrite(true);
      }
    } else if (key == kKeyDown) {
      if (list.Selected >= count) {
        list.ExitCode = kChoiceNext;
      } else {
        rewrite(false);
        ++list.Selected;
        rewrite(true);
      }
    } else if (const uint8_t code = KeyExit(key); code != 0) {
      list.ExitCode = code;
    }
    // Buttons are judged after the keys and replace their exit code. A left click gets
    // kChoiceBeside even on an entry; hit tells the two apart after the loop.
    if (MouseButtonState == kButtonLeft || MouseButtonState == kButtonMiddle) {
      list.ExitCode = kChoiceBeside;
    } else if (MouseButtonState == kButtonRight) {
      list.ExitCode = kChoiceRight;
    }
  } while (list.ExitCode == 0 && ViewInterrupt == 0);

  // Waiting for the release keeps the click that picked an entry from also acting on whatever
  // polls the mouse next.
  if (hit) {
    WaitMouseRelease();
    if (list.ExitCode == kChoiceBeside) list.ExitCode = kChoicePicked;
  }
  HideCursor();
  CursorMode = keepMode;
  CloseWindow(win);
}

}  // namespace

// A list the pointer already owns is destroyed, so references to it must not be kept across this
// call.
void NewChoiceList(std::unique_ptr<TChoiceListRec>& list) {
  list = std::make_unique<TChoiceListRec>();
}

// Only the open form changes Selected or shortens entries; the closed form writes nothing to the
// list but ExitCode.
void RunChoiceList(TChoiceListRec& list, bool open) {
  if (open) {
    RunOpen(list);
  } else {
    RunClosed(list);
  }
}

}  // namespace zarn
