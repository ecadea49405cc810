/*
 * Puts up the modal start form, waits for one decision and then carries it out. One layout is
 * computed when the form opens, and both the drawing and the hit tests use it, so what is seen and
 * what can be clicked stay in step. Pictures and labels are indexed from 0, whereas choices count
 * from 1, with 0 for a miss and -1 for a form closed without a choice. The chosen command runs
 * only after the form is gone.
 */
#include "shell/start_window.h"

#include <algorithm>
#include <string>

#include "construct/work_area_dialog.h"
#include "drawing/drawing_commands.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "shell/help_menu.h"
#include "shell/command_note.h"
#include "shell/samples_browser.h"
#include "ui/dialog_frames.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

constexpr int16_t kFormWidth = 480;
constexpr int16_t kFormHeight = 355;
constexpr uint32_t kNavy = 0x00800000;  // 0x00BBGGRR
constexpr uint32_t kGrey = 0x00808080;
const char* const kIcons[kStartChoices] = {"NEUGRAF", "OEFFNEN", "SpeichUnter",
                                           "_MUSTERDATEN", "_HELP_ANLEIT", "Abbruch"};

std::string LabelText(int i) {
  static const int16_t kTexts[kStartChoices] = {1148, 1149, 1150, 4084, 2396, 1152};
  return GetText(kTexts[i], i == 4 ? -20 : -39);
}

// The label's background is filled white before the text goes on, so a second call with the other
// pressed state replaces the old caption instead of writing over it.
void DrawChoice(const TStartWindowLayout& l, int i, bool pressed) {
  const TButtonRec& b = l.Images[i];
  DrawIconOnlyButton(kIcons[i], b, 260, pressed);
  const TButtonRec& t = l.Labels[i];
  FillBarRGB(t.X1, t.Y1, t.X2, t.Y2, 0x00FFFFFF);
  SetColorRGB(pressed ? kGrey : kNavy);
  SetTransparentText(true);
  const std::string text = LabelText(i);
  // Centres the caption; one wider than the label starts at its left edge, because the offset
  // never drops below 0.
  OutTextTahomaBold(t.X1 + std::max(0, (t.X2 - t.X1 - TextWidthTahoma(text)) / 2), t.Y1 + 2, text);
}

}  // namespace

TStartWindowLayout LayOutStartWindow(int32_t clientWidth, int32_t clientHeight) {
  TStartWindowLayout l;
  // A client area of 1920 by 1080 gives X1 = 960 - 240 = 720 and Y1 = 725 / 2 = 362. In an area
  // smaller than the form the corner stays at 0.
  l.X1 = int16_t(std::max(0, clientWidth / 2 - kFormWidth / 2));
  l.Y1 = int16_t(std::max(0, (clientHeight - kFormHeight) / 2));
  l.X2 = int16_t(l.X1 + kFormWidth - 1);
  l.Y2 = int16_t(l.Y1 + kFormHeight - 1);
  // The panel lies at (2, 2) below the caption band of the form.
  const int16_t px = int16_t(l.X1 + 2), py = int16_t(l.Y1 + 2 + 24);
  for (int i = 0; i < kStartChoices; ++i) {
    // Rows are 50 apart and pictures span 45, so neighbours never touch; the last picture ends at
    // Y1 + 334, inside the form's Y1 + 354.
    const int16_t y = int16_t(py + 13 + 50 * i);
    l.Images[i] = ActiveButton(px + 33, y, px + 33 + 45, y + 45);
    l.Labels[i] = ActiveButton(px + 118, y + 17 - 6, l.X2 - 12, y + 17 + 16);
  }
  l.Close = ActiveButton(l.X2 - 26, l.Y1 + 4, l.X2 - 3, l.Y1 + 26);
  return l;
}

int StartChoiceAt(const TStartWindowLayout& l, int32_t x, int32_t y) {
  for (int i = 0; i < kStartChoices; ++i)
    if (ButtonContains(l.Images[i], x, y) || ButtonContains(l.Labels[i], x, y)) return i + 1;
  return 0;
}

void RunStartChoice(int choice) {
  switch (choice) {
    case 1:
      // A new drawing, as the menu's: the relief stays.
      if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kStartNew, false))) break;
      ClearWorkFiles(uint16_t(kClearEverything & ~kClearRelief));
      WorkAreaCommand();
      break;
    case 2:
      if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true))) break;
      OpenDrawingDialog(0);
      ClearStatusLine();
      break;
    case 4:
      ShowSamplesBrowser();
      break;
    case 5:
      OpenManual();
      break;
    case 6:
      SetStartWindowWanted(false);
      break;
    default:  // 3 goes on with the last drawing; -1 was closed
      break;
  }
}

void ShowStartWindow() {
  if (!StartWindowWanted()) return;
  int choice = -1;
  // The screen variables hold the last index, so adding 1 gives the size.
  const TStartWindowLayout l = LayOutStartWindow(ScreenLastColumn + 1, ScreenLastRow + 1);
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  TWindowRec window;
  window.X1 = l.X1;
  window.X2 = l.X2;
  window.Y1 = l.Y1;
  window.Y2 = l.Y2;
  window.Rows = RowsForHeight(int16_t(l.Y2 - l.Y1 + 2));
  OpenWindow(window);
  DrawCaptionPanel(l.X1, l.Y1, l.X2, l.Y2, GetText(1153, -29) + " " + GetProductName());
  FillBarRGB(l.X1 + 2, l.Y1 + 26, l.X2 - 2, l.Y2 - 2, 0x00FFFFFF);
  TButtonRec close;
  DrawCancelButton(l.Close.X1, l.Close.Y1, close);
  for (int i = 0; i < kStartChoices; ++i) DrawChoice(l, i, false);
  ResetWriteMode();
  ShowArrowCursor();
  // A button still held from before must be let go first, or the loop would take it for a click on
  // the form.
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    // Escape and the right button leave the choice at -1, so nothing is carried out.
    if (InputKey == 27 || MouseButtonState == kButtonRight) break;
    if (MouseButtonState != kButtonLeft) continue;
    if (ButtonContains(l.Close, CursorX, CursorY)) break;
    const int hit = StartChoiceAt(l, CursorX, CursorY);
    if (hit > 0) {
      // The press shows on the label until the button is let go.
      HideCursor();
      DrawChoice(l, hit - 1, true);
      WaitMouseRelease();
      choice = hit;
      break;
    }
  }
  WaitMouseRelease();
  HideCursor();
  CloseWindow(window);
  CursorMode = keepMode;
  // Runs last, with the window closed and the cursor mode restored, because a choice may open a
  // dialog of its own.
  RunStartChoice(choice);
}

}  // namespace zarn
