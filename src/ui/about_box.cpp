/*
 * Builds the title, version and running-time texts and shows them in a centred window that blocks
 * its caller. AboutBoxLines collects the seven lines from the constants, the text table and the
 * counters in settings section 0; ShowAboutWindow draws them twice for a shadow and then polls the
 * input state. The window is opened before any drawing and closed before the queued keys are
 * dropped.
 */
#include "ui/about_box.h"

#include <cstdio>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "platform/audio.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr int16_t kAboutWidth = 413, kAboutHeight = 444;
constexpr int kAsteriskBeep = 0x40;
constexpr uint8_t kArrowCursor = 4;

std::string Subtitle() { return GetText(9959, -39); }

}  // namespace

void GetTitleLine(std::string& text) {
  text = GetProductName() + " - " + Subtitle();
  if (text.size() > 255) text.resize(255);
}

void GetVersionLine(std::string& text) { text = kVersionLine; }

std::string GetVersionLine() { return kVersionLine; }

std::string GetTitleLine() {
  std::string text;
  GetTitleLine(text);
  return text;
}

void FormatRunningTime(uint32_t seconds, std::string& text) {
  char buffer[48];
  // Hours are neither padded nor wrapped at a day: 90061 seconds give "25h : 01min : 01sec".
  std::snprintf(buffer, sizeof buffer, "%uh : %02umin : %02usec", seconds / 3600,
                (seconds % 3600) / 60, seconds % 60);
  text = buffer;
}

void AboutBoxLines(std::string (&lines)[7]) {
  // 56 bytes just reach the end of the second counter (52 + 4). The zero fill gives running times
  // of 0 where ReadSection leaves bytes unwritten.
  uint8_t general[56] = {};
  ReadSection(0, general, sizeof general);
  uint32_t ms = 0, seconds = 0;
  std::memcpy(&ms, general + kRunningMsOffset, 4);
  std::memcpy(&seconds, general + kRunningSecondsOffset, 4);
  lines[0] = GetProductName();
  lines[1] = Subtitle();
  lines[2] = kVersionLine;
  lines[3] = kMakerNotice;
  lines[4].clear();
  std::string time;
  FormatRunningTime(ms / 1000, time);
  lines[5] = GetText(3019, -29) + ": " + time;
  // The total adds whole command seconds to the program's seconds: 90500 ms and 30 s make 90 + 30
  // = 120, shown as "0h : 02min : 00sec".
  FormatRunningTime(ms / 1000 + seconds, time);
  lines[6] = GetText(3020, -29) + ": " + time;
}

void ShowAboutWindow() {
  HideCursor();
  CursorMode = kArrowCursor;
  TWindowRec w;
  w.X1 = int16_t((ScreenLastColumn - kAboutWidth) / 2);
  w.Y1 = int16_t((ScreenLastRow - kAboutHeight) / 2);
  w.X2 = int16_t(w.X1 + kAboutWidth);
  w.Y2 = int16_t(w.Y1 + kAboutHeight);
  w.Rows = 28;
  w.CellAligned = 0;
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  DrawSunkenFrame(int16_t(w.X1 + 4), int16_t(w.Y1 + 4), int16_t(w.X2 - 4), int16_t(w.Y2 - 4));
  if (IsFilePresent(kPictureArchive)) {
    ShowArchivePicture(kPictureArchive, "iIBVornek_256.gif", int16_t(w.X1 + 4), int16_t(w.Y1 + 5),
                       404, 433, 1, 1.0f);
  } else {
    // Without the picture archive the product's own picture stands for the logo.
    DrawBitmapResource(w.X1 + kAboutWidth / 2 - 40, w.Y1 + 24, 80, 80, GetProductName(),
                       platform::kRop3SrcCopy);
  }
  const int32_t top = w.Y1 + 120;
  std::string lines[7];
  AboutBoxLines(lines);
  for (int pass = 0; pass < 2; ++pass) {
    // The white copy first, one step down and right, as the shadow.
    SetColorRGB(pass == 0 ? 0xFFFFFF : platform::MakeRgb(0, 0, 100));
    SetTransparentText(true);
    const int32_t x = w.X1 + (pass == 0 ? 18 : 16), y0 = top + (pass == 0 ? 2 : 0);
    for (int i = 0; i < 4; ++i) OutTextArial(x, y0 + 14 * i, lines[i]);
    for (int i = 5; i < 7; ++i) OutTextArialSized(x, y0 + 14 * i, lines[i], 6, 12);
    ResetWriteMode();
  }
  if (!PlaySoundEvent(20) && SoundMode != 3) platform::Beep(kAsteriskBeep);
  WaitMouseRelease();
  // Taken after the opening click is released. A repaint of the main window also ends the wait,
  // since the count then differs.
  const uint32_t paints = MainWindowPaintCount;
  for (;;) {
    PumpMessages();
    if (KeyCount > 0 || MouseButtonState != 0 || MainWindowPaintCount != paints) break;
  }
  PlaySoundEvent(-1);
  if (KeyCount > 0) ReadKey();
  CloseWindow(w);
  ClearKeyQueue();
  WaitMouseRelease();
}

}  // namespace zarn
