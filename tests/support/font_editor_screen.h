// A temporary program folder with the headless screen the font editor and
// its windows draw on: texts, settings, palette and layout set up, no
// current font and no edited font; both are reset again afterwards, and
// the input goes back to a backend that gives none.
#pragma once

#include <memory>

#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "shell/screen_layout.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"

namespace zarn::testing {

class FontEditorScreen : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(1024, 768);
    OpenShippedTexts();
    WriteDefaultSettings();
    InitOwnWindows();
    BuildBasePalette();
    SetupScreen();
    FullDrawingAreaLayout();
    ViewInterrupt = 0;
    ClearKeyQueue();
    InitFontUnit();
    ResetCurrentFont();
    ResetFontEditState();
  }
  void TearDown() override {
    SettleInput();
    // No steps or rescue clicks of this test reach the next one.
    UseInput(std::make_unique<QuietBackend>());
    FreeFontData();
    ResetCurrentFont();
    ResetFontEditState();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
};

}  // namespace zarn::testing
