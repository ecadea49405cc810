// The file dialog: an own window of the main window with the folder path,
// the list of folders and files of the current filter (folders first, sorted
// by name without regard to case), the name field, the filter choice, a
// preview pane with its check box, the file note of drawings and tool files,
// and OK and Cancel. Keys: the arrows, Home, End and the page keys move in
// the list; typed characters go into the name field and select the first
// entry they begin (type-ahead); Enter opens a folder or picks the file;
// Enter or OK on a name that does not exist (in an open dialog the file,
// else its folder) says so in a box and keeps the dialog open. Backspace in
// an empty name field goes up one folder; Tab steps through the
// filters; Escape cancels. A name the list put into the field is replaced
// by the first typed character, as a selected text would be. A click selects, a second click on the selected
// entry opens or picks it.
//
// Under the note stand three buttons: the note editor (save dialogs that
// store a note), the project folder (the dialog opens again there) and the
// library browser (on the current folder and filter; when the browser
// chooses no file the dialog opens again in the same folder).
//
// Everything the dialog shows comes from one parameter record; the routine
// that fills it for the program's file kinds is SelectFileName.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/buttons.h"
#include "ui/file_selection.h"

namespace zarn {

struct TFileDialogParams {
  std::string Title;
  int32_t Mode = 0;      // 0 open, 1 save; others run no dialog
  std::string FileName;  // initial folder or file on entry, chosen path on return
  std::string Filter;    // "description|pattern|" pairs
  int32_t FilterIndex = 1;  // 1-based; on return the filter left selected
  uint8_t PreviewChecked = 0;
  uint8_t PreviewEnabled = 0;
  std::string PreviewExtensions;  // ".z2r.pli.sld..."
  // Draws the preview of a file into the box (screen pixels).
  std::function<void(const TButtonRec& box, const std::string& path)> PreviewProc;
  // The library browser on a folder and a pattern: true with the chosen path.
  std::function<bool(const std::string& folder, const std::string& pattern, std::string& chosen)>
      LibraryProc;
  std::string ProjectFolder;
  TFileNote* Note = nullptr;  // the note a save dialog edits in place, or none
  std::string OkText, CancelText, FileTypeLabelText, FileNameLabelText, LookInText,
      NoteLabelText, PreviewText;
  // The three buttons under the note, and the captions of the note editor
  // (which takes CancelText for its Cancel button).
  std::string EditText, ProjectText, LibraryText;
  std::string NoteOkText, NoteQueryCaption, NoteFormCaption, NoteQueryText;
};

// One line of the dialog's list.
struct TFileEntry {
  std::string Name;
  bool Folder = false;
};

// What a key or click made of the dialog.
enum class TDialogStep { Continue, Picked, Cancelled };

// The dialog without its screen: folder, list, selection, name field and
// filter, and what keys do to them.
class TFileDialogState {
 public:
  explicit TFileDialogState(TFileDialogParams& params);

  void OpenFolder(const std::string& folder);
  // Enter: opens a named or selected folder, else picks the name.
  TDialogStep Accept();
  // One key as ReadKey gives it (extended keys: 0, then the scan code).
  TDialogStep Key(uint8_t key, uint8_t scanCode);
  void Select(int index);
  void GoUp();
  void NextFilter();

  const std::string& Folder() const { return folder_; }
  const std::vector<TFileEntry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int FilterIndex() const { return filterIndex_; }
  const std::vector<TFilterEntry>& Filters() const { return filters_; }
  // The path the dialog would return now (folder + name), empty without one.
  std::string CurrentPath() const;
  // The file the preview and the note show: the selected file while the
  // name field is empty or begins its name, else the current path.
  std::string PreviewPath() const;
  bool PreviewWanted(const std::string& path) const;
  // The note a save dialog stores with the chosen file; picking a file
  // writes it into params.Note.
  std::string& NoteText() { return noteText_; }
  const std::string& NoteText() const { return noteText_; }
  // The pattern of the selected filter ("*.pcx;*.tif").
  const std::string& CurrentPattern() const;
  // The project button's folder when it was given and exists, else empty.
  const std::string& ProjectDir() const { return projectDir_; }
  // The name that the last Enter or OK could not take, because the file (in
  // an open dialog) or its folder does not exist; empty when none. Taking it
  // empties it.
  const std::string& Missing() const { return missing_; }
  bool MissingIsFolder() const { return missingFolder_; }
  std::string TakeMissing() { return std::exchange(missing_, std::string()); }

 private:
  bool Matches(const std::string& name) const;
  TFileDialogParams& params_;
  std::string folder_;
  std::vector<TFileEntry> entries_;
  int selected_ = -1;
  std::string name_;
  bool typed_ = false;  // false: the name came from the list and typing replaces it
  int filterIndex_ = 1;
  std::vector<TFilterEntry> filters_;
  std::vector<std::string> previewExts_;
  std::string noteText_;
  std::string projectDir_;
  std::string missing_;
  bool missingFolder_ = false;
};

// The entries of a folder: sub-folders (without "." and "..") and files
// matching one of the ';'-separated patterns ignoring case; folders first,
// each group sorted by name without regard to case, ties in byte order.
std::vector<TFileEntry> ListFolderEntries(const std::string& folder, const std::string& pattern);

// Where the dialog stands on a screen of the given last column and row: its
// window, its list and every control (OK and Cancel also by name).
struct TFileDialogFrame {
  TButtonRec Window, List, Ok, Cancel;
  std::vector<TButtonRec> Controls;
};
TFileDialogFrame FileDialogFrame(int16_t lastColumn, int16_t lastRow);

// Runs the dialog; true when a file was chosen (then params.FileName holds
// it). Not re-entrant.
bool RunFileDialog(TFileDialogParams& params);

}  // namespace zarn
