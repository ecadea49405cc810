// The program entry: the engines of the upper subsystems are wired into the
// hooks of the lower ones, then the start-up, the main loop and the end of
// the session all run inside RunProgram, which never returns.
#include "machining/contour_engines.h"
#include "shell/startup.h"
#include "signs/sign_render.h"

int main(int argc, char** argv) {
  zarn::InstallContourEngines();
  zarn::InstallSignRenderHooks();
  zarn::RunProgram(argc, argv);
}
