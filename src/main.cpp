// The program entry: the main window, the drawing device and the message pump.
#include <cstdio>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"

namespace {

// Until the shell lays the screen out, a repaint clears the client area.
void RepaintClient() {
  zarn::GetClientSize(zarn::ScreenLastColumn, zarn::ScreenLastRow);
  zarn::SetFullViewPort();
  zarn::FillBarRGB(0, 0, zarn::ScreenLastColumn, zarn::ScreenLastRow, 0xC8C0C0);
}

void EndOfSession() {
  zarn::ReleaseMouse();
  zarn::CloseMainWindow();
}

}  // namespace

int main() {
  using namespace zarn;
  if (!SetUpProgramFolder()) {
    std::fprintf(stderr, "zarn: the program folder %s cannot be created or entered.\n",
                 ChooseProgramFolder().c_str());
    return 1;
  }
  InitGreyImageHeader();
  ViewType = 254;
  PaletteSize = 245;
  RepaintHook = RepaintClient;
  CreateMainWindow(0, 3);
  BeginDrawing();
  CloseHook = EndOfSession;
  CaptureMouse();
  ClearKeyQueue();
  ViewType = 255;
  RepaintClient();
  ViewType = 97;
  for (;;) {
    // Keys are read and dropped until the command loop arrives.
    if (KeyPressed()) ReadKey();
  }
}
