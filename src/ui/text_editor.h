// The text editor: a modal window of the toolkit that edits one plain-text
// file. It loads the file when it opens and, when the text was changed, asks
// on closing whether to save it back. Its menus offer new, open, save as,
// printer set-up, print, exit, undo, cut, copy, paste, delete, find, find
// next, replace and select all; cursor keys move the caret, Shift with them
// and a mouse drag select, and the usual Ctrl shortcuts and F3 run the menu
// commands. Every text the user reads can be handed in by the caller; where
// the caller gives none, the editor's own German text stands.
//
// The text is kept as the bytes of the file in the Windows character set,
// lines separated by one '\n'; offsets count that way. Saving writes every
// line with CR LF.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr int kEditorMenuCaptions = 17;

// What the caller hands the editor. A null text keeps the editor's own.
struct TTextEditorParamRec {
  uintptr_t OwnerWindow = 0;
  const char* Caption = nullptr;
  const char* FileName = nullptr;
  const char* FontName = nullptr;  // taken when longer than 2 characters
  int32_t FontSize = 0;            // points, taken when 8..99
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // client pixels of the main window
  // Datei, Neu, Oeffnen, Speichern unter, Druckeinrichtung, Drucken, Beenden,
  // Bearbeiten, Rueckgaengig, Ausschneiden, Kopieren, Einfuegen, Loeschen,
  // Suchen, Weitersuchen, Ersetzen, Alles markieren.
  const char* MenuCaptions[kEditorMenuCaptions] = {};
  const char* QueryCaption = nullptr;
  const char* QueryText = nullptr;
  const char* ErrorCaption = nullptr;
  const char* LoadErrorText = nullptr;
  const char* SaveErrorText = nullptr;
  const char* Filter = nullptr;
  const char* DefaultExt = nullptr;
  const char* PrintTitle = nullptr;
};

// The offset of the first occurrence of `search` in `text` at or after
// `start`, -1 when there is none (or either text is empty). Without match
// case both are compared in lower case by the Windows character set.
int32_t FindTextPos(const std::string& text, const std::string& search, int32_t start,
                    bool matchCase);

// The editor's text, caret, selection, modified flag and undo steps, and
// what the commands and keys do to them.
class TTextEditorState {
 public:
  explicit TTextEditorState(std::string text = "RichEdit");

  const std::string& Text() const { return text_; }
  // Replaces the whole text (as Neu and Oeffnen do); the caret goes to 0.
  void SetText(std::string text);
  // Loads the file's lines; false (text unchanged) when it cannot be read.
  bool Load(const std::string& path);
  // Writes every line with CR LF; false when the file cannot be written.
  bool SaveTo(const std::string& path) const;

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  int32_t Caret() const { return caret_; }
  int32_t SelStart() const { return std::min(caret_, anchor_); }
  int32_t SelLength() const { return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_; }
  std::string SelectedText() const;
  // Selects [start, start + length); the caret stands at its end.
  void Select(int32_t start, int32_t length);
  // Moves the caret; with extend the selection's other end stays.
  void MoveCaret(int32_t offset, bool extend);

  // Edits; each one can be undone and sets the modified flag.
  void ReplaceSelection(const std::string& s);
  void Backspace();
  void DeleteForward();
  void DeleteSelection();
  void SelectAll();
  bool CanUndo() const { return !undo_.empty(); }
  void Undo();

  // Clipboard commands through the platform clipboard.
  void Cut();
  void Copy() const;
  void Paste();

  // Caret movement by lines and columns.
  int32_t LineCount() const;
  int32_t LineOf(int32_t offset) const;
  int32_t LineStart(int32_t line) const;
  int32_t LineLength(int32_t line) const;
  std::string LineText(int32_t line) const;
  int32_t OffsetAt(int32_t line, int32_t column) const;

  // Find: the search starts behind the selection, or at 0 when nothing is
  // selected; a match is selected. False when there is none.
  bool Find(const std::string& search, bool matchCase);
  // Replace: the next match behind the selection is replaced and the
  // replacement selected. False when there is none.
  bool Replace(const std::string& search, const std::string& replacement, bool matchCase);
  // Replace All from the start; a replacement is not searched again.
  // Returns the number of replacements.
  int32_t ReplaceAll(const std::string& search, const std::string& replacement, bool matchCase);

 private:
  void Remember();
  std::string text_;
  int32_t caret_ = 0;
  int32_t anchor_ = 0;
  bool modified_ = false;
  struct TUndoStep {
    std::string text;
    int32_t caret;
  };
  std::vector<TUndoStep> undo_;
};

// The name save-as writes: the chosen name, with the default extension (or
// ".txt") appended when it has none.
std::string SaveAsName(const std::string& chosen, const char* defaultExt);
// The caller's text, or the editor's own.
std::string EditorText(const char* given, const std::string& own);
// Language text n as the editor shows it: trimmed, at most `width`
// characters, in the Windows character set.
std::string EditorLanguageText(int16_t n, int16_t width);

// What Datei > Drucken does with a text: print it through the platform's
// print service (lp) when the machine has one, else write it as a PDF file.
// The PDF writer: plain pages of fixed-pitch text, 64 lines a page.
bool WriteTextPdf(const std::string& path, const std::string& title, const std::string& text);
// Whether the print service's lp program is on the search path.
bool HasPrintService();

// Runs the editor window until it is closed.
void RunTextEditor(const TTextEditorParamRec& params);

}  // namespace zarn
