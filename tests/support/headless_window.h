// A headless main window with the drawing device started, for tests.
#pragma once

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace zarn::testing {

// Opens the main window once per process on a headless backend of the given
// client size and starts the drawing device; later calls only resize.
inline void EnsureHeadlessWindow(int32_t w = 800, int32_t h = 600) {
  platform::SetAudioSilent(true);
  if (MainWindow == 0) {
    platform::UseHeadlessBackend(w, h);
    InitGreyImageHeader();
    CreateMainWindow(0, 2);
    BeginDrawing();
  } else {
    platform::ResizeClient(w, h);
  }
  GetClientSize(ScreenLastColumn, ScreenLastRow);
  SetFullViewPort();
  ClearKeyQueue();
}

}  // namespace zarn::testing
