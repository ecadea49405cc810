// The library browser of the file dialog: a window of twelve preview tiles
// (three rows of four) showing the files of one folder whose extensions the
// dialog's pattern names, each with its name below, a scroll bar to move
// through them, and OK and Esc. A click on a tile selects its file (a
// drawing's first note line shows in the status line); OK, Enter or OK in
// the menu of the right button takes it; Esc, Escape or the menu's Cancel
// end without a file. The wheel and the scroll bar move through the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/buttons.h"

namespace zarn {

// At most this many extensions of a pattern take part; later ones are ignored.
inline constexpr size_t kLibraryExtensionCount = 8;
// At most this many files are listed.
inline constexpr size_t kLibraryFileCount = 9999;

// The extensions of a pattern, upper-cased with their dot: "*.pcx;*.tif"
// gives .PCX and .TIF, "*.*" only "." (which no file has).
std::vector<std::string> ParsePatternExtensions(const std::string& pattern);

// The names (without folder) of the files in folder whose upper-cased
// extension is one of exts, sorted.
std::vector<std::string> CollectLibraryFiles(const std::string& folder,
                                             const std::vector<std::string>& exts);

// Ascending by the names upper-cased (umlauts included); equal keys keep
// the order they were found in; the names keep their own case.
void SortFileNames(std::vector<std::string>& names);

// The scroll controls: 1 row up, 2 page up, 3 page down, 4 row down. The
// first entry shown (from 1) after the control for count = files + 1; the
// same first when the control does not move the page.
int LibraryPageMove(int first, int count, int control);

// The tile of one of the twelve places (1..12) of a browser window whose top
// left is (x1, y1).
TButtonRec LibraryTile(int16_t x1, int16_t y1, int tile);

// The browser on a folder (ending in a separator) and a pattern; true with
// folder + the chosen name, else false with an empty path. A folder
// without matching files returns at once; a screen too small for the window
// says so (texts 3722 and 3723).
bool BrowseLibrary(const std::string& folder, const std::string& pattern, std::string& chosen);

}  // namespace zarn
