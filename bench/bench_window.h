// The main window of a benchmark run, on the headless backend: opened once
// per process by whichever benchmark needs it first.
#pragma once

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace zarn::bench {

inline void EnsureMainWindow() {
  if (MainWindow != 0) return;
  platform::SetAudioSilent(true);
  platform::UseHeadlessBackend(800, 600);
  InitGreyImageHeader();
  CreateMainWindow(0, 2);
  BeginDrawing();
}

}  // namespace zarn::bench
