// The commands around the native drawing file: open (file dialog or recent
// list), insert, save and save as, export an element file as a drawing, the
// four file note lines, and the question whether to save before the drawing
// is replaced. They keep the current drawing name (settings section 26),
// the last drawing and export folders (sections 9 and 11) and the recent
// files (section 64, ten names, the most recent first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr int kRecentFiles = 10;

// Short strings of the settings sections named above.
std::string CurrentDrawingName();
void SetCurrentDrawingName(const std::string& name);
std::vector<std::string> ReadRecentFiles();

// ".SLD", ".LG1" or ".Z2R" exactly as written; with checkExists the file
// must also exist.
bool IsOpenableDrawing(const std::string& name, bool checkExists);
// A name with folder and name parts and the extension ".SLD" exactly.
bool IsDrawingName(const std::string& name);
// Puts an openable name at the top of the recent-file list.
void AddRecentFile(const std::string& name, bool checkExists);

// Replaces the current drawing by the file; false when it was refused (the
// drawing is then as before).
bool LoadDrawing(const std::string& fileName);
// Asks for a file and opens it; bit 0 of mode inserts it instead.
void OpenDrawingDialog(uint8_t mode);
// Code 3012: the recent-file menu, or the file dialog when the list is empty.
void OpenCommand();
// Code 3011: offers to save first, then the file dialog.
void OpenWithDialog();
// Codes 3113 (mode 0, under the current name) and 3114 (mode 1, save as).
// True only when the drawing file was written completely.
bool SaveDrawing(uint8_t mode);
// Writes an element file as a drawing file (mode 1 or 2 of the writer).
void ExportDrawingFile(const std::string& elementFile, uint16_t mode);
// Code 1311: the dialog over the four note lines.
void EditFileNote();

// The selection back to its layer; true when a text line or a layer record
// exists.
bool DrawingHasContent();
// The yes/no question "save the drawing first?" when it holds data; false
// for an empty drawing.
bool AskSaveDrawing();
// True when opening must be abandoned: the user wanted to save and then
// cancelled (or failed) the save as.
bool ConfirmSaveBeforeOpen();
void OfferSaveDrawing();

}  // namespace zarn
