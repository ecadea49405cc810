// The program entry. Until the shell's own start-up and main loop arrive, it
// brings the foundation up in the shell's order, shows the drawing area and
// pumps messages until the window is closed.
#include <cstdio>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/screen_layout.h"
#include "ui/calculator.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

// The full redraw: layout, drawing area, status line, then the own windows.
void RedrawView() {
  ApplyScreenLayout();
  if (RedrawHook) RedrawHook();
  DrawIdleStatusLine();
  CommandCode = 0;
  ViewInterrupt = 2;
  RepaintWindows();
}

void EndOfSession() {
  CloseOpenElementFiles();
  LoadOrSaveSettings(0);
  ReleaseMouse();
  CloseMainWindow();
}

}  // namespace

int main() {
  if (!SetUpProgramFolder()) {
    std::fprintf(stderr, "zarn: the program folder %s cannot be created or entered.\n",
                 ChooseProgramFolder().c_str());
    return 1;
  }
  LoadBitmapStore(ProgramFolder);
  InitGreyImageHeader();
  ViewType = 254;
  LoadSettings();
  PaletteSize = 245;
  RepaintHook = RedrawView;
  CreateMainWindow(0, 3);
  BeginDrawing();
  OpenTextFile();
  CloseHook = EndOfSession;
  CaptureMouse();
  ClearKeyQueue();
  InitOwnWindows();
  InstallCalculator();
  ResetPalette();
  UpdateAllLayerCounts();
  ApplyScreenLayout();
  FitViewToBox(WorkArea);
  ViewType = 2;
  RedrawView();
  for (;;) {
    // Keys are read and dropped until the command loop arrives.
    if (KeyPressed()) ReadKey();
  }
}
