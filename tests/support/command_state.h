// The state a drawing command starts from in a test: toolkit colours and
// windows, write mode, an arrow pointer, no pending interrupt, no selection,
// layer 0 of 32, the drawing view, zeroed settings and fresh undo stores.
// The text file must be open before (the toolkit reads its texts).
#pragma once

#include <cstring>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/own_windows.h"
#include "ui/ui_colours.h"

namespace zarn::testing {

inline void ResetCommandState() {
  ResetUiColours();
  InitOwnWindows();
  ResetWriteMode();
  HideCursor();
  CursorMode = kCursorArrow;
  MouseButtonState = 0;
  ViewInterrupt = 0;
  SilentMode = 0;
  HighestLayer = 31;
  CurrentLayer = 0;
  SelectionActive = 0;
  ViewType = 2;
  std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  FreeUndoStores();
  AllocUndoStores();
}

}  // namespace zarn::testing
