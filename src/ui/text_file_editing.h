// The program's side of the text editor: its language texts, its place over
// the drawing area, and the common ways of opening a file in it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/text_editor.h"

namespace zarn {

// The editor's parameter record for a file, sized for the columns (8 pixels
// each) and rows (16 pixels each; below 1: down to the bottom of the
// drawing area). The texts live in `storage` while the record is used.
struct TEditorTexts {
  std::string Caption, FileName;
  std::string Menu[kEditorMenuCaptions];
  std::string QueryCaption, QueryText, ErrorCaption, LoadErrorText, SaveErrorText, Filter;
};
TTextEditorParamRec BuildEditorParams(const std::string& name, int16_t columns, int16_t rows,
                                      TEditorTexts& storage);

// Runs the editor on the file.
void EditTextFile(const std::string& name, int16_t columns, int16_t rows);
// 75 columns, down to the bottom of the drawing area.
void EditTextFileDefault(const std::string& name);
// The rows are the line count + 6, at most 100.
void EditTextFileLines(int16_t columns, int32_t lineCount, const std::string& name);
// Only when the file exists, by its full path.
void EditTextFileIfExists(const std::string& name);
// List 0: a file the user picks (the folder is remembered in settings
// section 11); list 2: "LAYERINH.TXT"; list 5: the session log
// "MENUREC.TXT" (both created empty when missing).
void EditProgramList(int16_t list);
// The word processor of the Windows folder ("WRITE.EXE", then in
// "SYSTEM32" and "SYSTEM"), or the empty string when there is none.
void FindWriteProgram(std::string& path);

}  // namespace zarn
