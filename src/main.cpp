// The program entry: the start-up, the main loop and the end of the session
// all run inside RunProgram, which never returns.
#include "shell/startup.h"

int main(int argc, char** argv) { zarn::RunProgram(argc, argv); }
