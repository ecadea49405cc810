// The font editor module (command 9911): it edits one stroke font at a time
// and one character of it at a time. The glyph of the current character is
// held as element records in the character file VekAR3.TMP, shown in a
// fixed cell, replaced by contours handed over from the drawing through the
// intermediate file VekArZw.TMP, and stored back into the font with an
// advance width. The module runs its own loop over the main input loop with
// its own menu page until the command bar leaves it.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/drawing_layers.h"  // kIntermediateFile, the selection handed over

namespace zarn {

// What the editor edits; kept for the whole run of the program, so that a
// second visit finds the same font again.
struct TFontEditState {
  std::string FontPath;      // the edited font file, at most 255 characters; empty: none
  uint8_t FontState = 255;   // 1 a font is loaded for editing, 255 none
  uint16_t CharCode = 65;    // the current character
  float CharWidth = 0.0f;    // its advance width as last shown
};
extern TFontEditState FontEditState;

inline constexpr int16_t kFontEditorModuleMode = 2;
inline constexpr int16_t kFontEditorMenuPage = 11;
inline constexpr const char* kFontEditorPicture = "M7-FontEdit.gif";

// Work files of the editor (in the work folder).
inline constexpr const char* kCharacterFile = "VekAR3.TMP";
inline constexpr const char* kCharacterScratch = "VekAR2.TMP";
inline constexpr const char* kRenderScratch = "VekAR4.TMP";
std::string EditorFile(const char* name);

// Texts of the editor.
inline constexpr int16_t kTextNoFont = 390;
inline constexpr int16_t kTextSameFont = 391;
inline constexpr int16_t kTextOutsideCell = 392;
inline constexpr int16_t kTextNoFontStatus = 401;
inline constexpr int16_t kTextNoRecords = 42;

// The cell: guide lines in font units and the view box around it.
inline constexpr float kCellGuides[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};
inline constexpr float kCellLeft = -3.0f, kCellBottom = -5.0f, kCellRight = 24.0f,
                       kCellTop = 15.4f;
// A stored character lies within this many font units of the origin.
inline constexpr float kGlyphLimit = 300.0f;

void ResetFontEditState();
// Whether the editor has a font to work on.
bool EditorHasFont();
// EditorHasFont, else the error box of text 390.
bool RequireEditorFont();

// The module: entered with 9911, left with a command code of 9900 or more,
// which stays in CommandCode for the main loop.
void RunFontEditor();
// One command of the module; codes without a row do nothing.
void RunFontEditorCommand(int16_t code);

// The menus of the module.
void FontImportMenu();
void ContourToolsMenu();
void CharacterFileMenu();

// The whole cell in view, the cell and the character drawn.
void ShowEditorView();
void RedrawCharacter();
void DrawCharacterCell();
// The status line of the cell: text 401 without a font, else the path,
// the font name, the code, the character and its width.
std::string CellStatusText();

void LoadCharacter();
void StoreCharacter();
void TakeIntermediateContours();
void FitCharacterArcs(const std::string& source, const std::string& target);
void ChooseEditorFont();
void NewFontFile();
void RenameUnnamedFonts();
// Names an unnamed font ("" or "KeinName") after its file: "-> " and the
// file name without folder and extension, at most 32 characters. False when
// the font has a name of its own (nothing is written).
bool NameUnnamedFont(const std::string& path);
void ImportBinaryFont(uint8_t mode);
void ImportLz1Font();
void DeleteFontBackup();

}  // namespace zarn
