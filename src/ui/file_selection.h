// Choosing a file: the filter and the accepted extensions of every file kind
// the program asks for, the check of the chosen name against them, and the
// pieces of the file dialog that do not need a screen: splitting the filter
// into its patterns and default extensions, completing a typed name, and the
// four-line file note that drawing, tool and layout files carry.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// Modes of SelectFileName: 0 open, 1 save, 2 and 3 open under other titles.
inline constexpr uint8_t kFileModeOpen = 0;
inline constexpr uint8_t kFileModeSave = 1;

// The dialog title of a mode: text 598 for 0 and above 3, 739 for 1, 3375
// for 2 and 3373 for 3.
std::string DialogTitle(uint8_t mode);

// Whether the dialog starts with its preview on: never in save mode; kind 0
// only for the extensions the previews know; kinds 1-8, 13-16, 18, 20, 22
// and 27 always.
bool PreviewApplies(const std::string& ext, uint8_t kind, uint8_t mode);

// The filter ("description|pattern|" pairs) and the accepted-extension list
// (dotted extensions one after the other) of a file kind. Kinds 0 and 10
// build both from ext; an unknown kind accepts every file.
void BuildFileFilter(const std::string& ext, uint8_t kind, std::string& filter,
                     std::string& accepted);

// The next extension of an accepted-extension list from position pos
// (0-based; advanced), trimmed and upper-cased; empty at the end.
std::string NextFilterExtension(const std::string& accepted, size_t& pos);

// Upper-cases the extension of fileName and checks it against the list; a
// refused extension shows text 1091 and empties fileName. Nothing for an
// empty name.
void CheckChosenExtension(std::string& fileName, const std::string& accepted);

// --- The dialog's filter and name handling ----------------------------------------------

// One filter of a filter string: its description, its lower-cased pattern
// list and the default extension taken from it ("*.pcx;*.tif" gives "pcx",
// "*.*" none).
struct TFilterEntry {
  std::string Description;
  std::string Pattern;
  std::string DefaultExt;
};
std::vector<TFilterEntry> ParseDialogFilter(const std::string& filter);

// The lower-cased entries of a preview-extension list (".z2r.pli.sld"),
// each with its dot; a dot without a character behind it is no entry.
std::vector<std::string> ParsePreviewExtensions(const std::string& list);

// The name the dialog returns for a typed name: kept with an extension,
// the default extension appended after a lone trailing dot, "." and the
// default extension appended without one (nothing without a default).
std::string CompleteChosenName(const std::string& name, const std::string& defaultExt);

// Whether the name part of a path is empty or holds "*": the dialog then
// opens the folder with an empty name box.
bool NamesFolder(const std::string& path);

// Folder (with its separator), name without extension, and extension with
// its dot of a path; '/' and '\' both separate.
void SplitFilePath(const std::string& path, std::string& folder, std::string& name,
                   std::string& ext);

// --- File notes ------------------------------------------------------------------------

// Four lines of at most 50 characters, stored as 51-byte length-prefixed
// strings (204 bytes); a drawing keeps them at byte 175 of its header.
inline constexpr size_t kNoteLineLength = 50;
inline constexpr size_t kNoteBytes = 204;
inline constexpr int kNoteLines = 4;
using TFileNote = std::array<uint8_t, kNoteBytes>;

// The note of a ".sld", ".akv" or ".wzb" file (ext with its dot, any case)
// joined by CR LF; empty for other files, a missing or short file, or a
// length byte above 50.
std::string ReadFileNote(const std::string& path, const std::string& ext);

// The four lines of a stored note joined by CR LF (empty when a length byte
// is above 50), and a text stored back: lines 1 to 4, each cut to 50.
std::string NoteToText(const TFileNote& note);
void TextToNote(const std::string& text, TFileNote& note);

// The lines of a text split at CR LF (a lone LF also ends a line).
std::vector<std::string> SplitNoteLines(const std::string& text);

// The note editor's check on OK: empty lines at the end dropped; true when
// more than four lines remain or one is longer than 50 characters.
bool NoteTooLong(const std::string& text);
// The note text as the editor returns it: four lines cut to 50 characters
// joined by CR LF (missing lines empty, lines past the fourth dropped).
std::string TrimNoteText(const std::string& text);

}  // namespace zarn

namespace zarn {

struct TButtonRec;

// --- The front end ----------------------------------------------------------------------

// Set while a file dialog runs; the full redraw then leaves the status line
// cleared for the dialog.
extern uint8_t FileDialogOpen;
// Keeps DrawFilePreview from running inside itself.
extern uint8_t PreviewBusy;

// The note lines of the current drawing header, which a save dialog for
// drawings, tool files and layouts edits in place; installed at start-up by
// the owner of the header. Empty or null: no note.
extern std::function<TFileNote*()> CurrentNoteHook;

// The dialog's preview: the program's own previews by extension, drawn into
// the box (viewport-relative, (0, 0) its top-left corner).
void DrawFilePreview(const TButtonRec& box, const std::string& path);
// The dialog's library button: the library browser on the folder and
// pattern; true with the chosen path.
bool BrowseLibraryCallback(const std::string& folder, const std::string& pattern,
                           std::string& chosen);

// Asks the user for a file of a kind. Mode 0 open, 1 save (a non-empty
// fileName is the proposed name), 2 and 3 open under other titles. On
// return fileName is the chosen path with an upper-case extension, or
// empty when the user cancelled or chose a kind the caller does not accept.
void SelectFileName(const std::string& folder, const std::string& ext, uint8_t kind,
                    uint8_t mode, std::string& fileName);

}  // namespace zarn
