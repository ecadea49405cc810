// The commands around the native drawing file: open (file dialog or recent
// list), insert, save and save as, export an element file as a drawing, the
// four file note lines, and the question whether to save before the drawing
// is replaced. They keep the current drawing name (settings section 26),
// the last drawing and export folders (sections 9 and 11) and the recent
// files (section 64, ten names, the most recent first).
#pragma once

#include <cstdint>
#include <functional>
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
// exists, or records of the user's stand in the selection (one that could
// not go back) or parked in the intermediate.
bool DrawingHasContent();
// The relief work file holds a relief.
bool ReliefHoldsData();
// What the work data questions name: bit 0 the drawing, bit 1 the text
// lines, bit 2 the relief.
std::string WorkDataSubject(uint8_t what);
// Those bits for the work data there is (the relief only `withRelief`); the
// selection goes back first.
uint8_t WorkDataPresent(bool withRelief);
// A selection parked by a module taken back, then the selection given back
// to the current layer; false when either stayed where it was (text 8
// shown).
[[nodiscard]] bool TakeSelectionHome();
// Saves what the bits name: the drawing by SaveDrawing in `drawingMode`
// (1: through the save-as dialog; 0: under its own name, the dialog only
// when it has none), the relief through SaveReliefHook. True only when
// every wanted file was written.
[[nodiscard]] bool SaveWorkData(uint8_t what, uint8_t drawingMode = 1);
// Saves the current relief (installed by the shell); true when written.
extern std::function<bool()> SaveReliefHook;

// The question each route asks before the drawing is cleared or replaced.
enum class TClearQuestion : uint8_t {
  kSaveBox,    // save, discard or cancel (New drawing, Clear work data)
  kExitYesNo,  // yes or no, worded by what there is (the session's end)
  kOpen,       // yes or no: another drawing replaces this one
  kStartNew,   // yes or no: the start window's new drawing
  kProject,    // yes or no about the relief alone: the project's own
               // drawing is saved with the project
  kNotProjects,  // yes or no about a drawing that is not the project's
                 // (and the relief): yes saves it under its own name
};
enum class TClearAnswer : uint8_t {
  kNothing,  // no work data: nothing asked
  kSaved,    // every wanted file written
  kDiscard,  // the user chose not to save
  kCancel,   // a close, Escape or Cancel, a failed or cancelled save, or a
             // selection that could not go back: nothing may be cleared
};
// The one way before any route clears the work files or loads another
// drawing: the user's selection home first (a cancel when it cannot come),
// then the route's question whenever the drawing (and, where the route
// empties it, `reliefGoes`, the relief) holds data, and the save of all of
// it on yes. `found` receives WorkDataPresent's bits.
[[nodiscard]] TClearAnswer ReadyToClearDrawing(TClearQuestion question, bool reliefGoes,
                                               uint8_t* found = nullptr);
// The route may go on.
[[nodiscard]] bool GoesOn(TClearAnswer answer);
// True when opening must be abandoned (ReadyToClearDrawing with the open
// question cancelled); the drawing is shown whole first.
[[nodiscard]] bool ConfirmSaveBeforeOpen();

}  // namespace zarn
