// The project folder panel: while the project commands ask their questions
// and show the file dialog, a panel at the right of the main window lists
// the files of the project folder, so that the user sees which projects
// exist. It draws itself again whenever the main window is repainted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// The project folder: the program folder + "PROJECT/".
std::string ProjectFolderPath();

// The files (no folders) of the project folder, sorted by name without
// regard to case; none when the folder is missing.
std::vector<std::string> ProjectFolderNames();

void OpenProjectFolderPanel();
// Draws the open panel (its paint routine).
void DrawProjectFolderPanel();
// Removes the panel and puts back what was under it; 0.
int16_t CloseProjectFolderPanel();
// Whether the panel is open.
bool ProjectFolderPanelOpen();

}  // namespace zarn
