/*
 * Fills the text editor's parameter record and runs the editor on a file, with several entry
 * points that differ in how they find the file name and the window size. The texts are kept in a
 * separate storage record and the parameters hold only pointers into it, so both must live until
 * the editor returns. The openers lead to EditTextFile, and EditProgramList also keeps a folder in
 * a settings section.
 */
#include "ui/text_file_editing.h"

#include <algorithm>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/file_selection.h"

namespace zarn {

namespace {

constexpr uint8_t kSectionRememberedFolder = 11;

}  // namespace

// The returned record points into t, so t must outlive it and its strings must not be reassigned
// while the record is in use.
TTextEditorParamRec BuildEditorParams(const std::string& name, int16_t columns, int16_t rows,
                                      TEditorTexts& t) {
  TTextEditorParamRec p;
  p.OwnerWindow = uintptr_t(MainWindow);
  std::string caption = GetText(1651, -16) + " - [" + name + "]";
  if (caption.size() > 255) caption.resize(255);
  OemToAnsiStr(caption);
  t.Caption = caption;
  t.FileName = name;
  p.Caption = t.Caption.c_str();
  p.FileName = t.FileName.c_str();
  p.FontName = "Courier New";
  p.FontSize = -12;
  // Placement: over the right part of the drawing area, below its top.
  const int32_t windowLeft = 0, windowTop = 0;
  // Right-aligned at 8 pixels a column: 75 columns need 600 pixels, so a ScreenRight of 1023 puts
  // the left edge at 423. A window wider than the area starts at 0.
  p.Left = std::max<int32_t>(windowLeft, std::max<int32_t>(0, ScreenRight - 8 * columns));
  p.Width = std::min<int32_t>(8 * columns, ScreenLastColumn);
  p.Top = std::max<int32_t>(ScreenTop + 4, windowTop + 20);
  // 30 rows ask for 480 pixels, cut to what is left below Top. With rows below 1 the window ends
  // 20 pixels past ScreenBottom.
  p.Height = rows >= 1 ? std::min<int32_t>(16 * rows, ScreenLastRow - p.Top)
                       : ScreenBottom + 20 + windowTop - p.Top;
  // The menu texts; printer set-up and print are the editor's own.
  struct TMenuText {
    int index;
    int16_t n, width;
  };
  // Slots 4 and 5 have no entry, so this loop leaves them untouched.
  static constexpr TMenuText kMenu[] = {{0, 692, 19}, {1, 747, 8}, {2, 598, 29}, {3, 597, 29},
                                        {6, 3369, 20}, {7, 3370, 20}, {8, 3371, 20},
                                        {9, 3372, 20}, {10, 3373, 20}, {11, 3374, 20},
                                        {12, 3375, 20}, {13, 3376, 20}, {14, 3377, 20},
                                        {15, 3378, 20}, {16, 3379, 20}};
  for (const TMenuText& m : kMenu) {
    t.Menu[m.index] = EditorLanguageText(m.n, m.width);
    p.MenuCaptions[m.index] = t.Menu[m.index].c_str();
  }
  t.QueryCaption = EditorLanguageText(3380, 20);
  t.QueryText = EditorLanguageText(3381, 39);
  t.ErrorCaption = EditorLanguageText(3382, 20);
  t.LoadErrorText = EditorLanguageText(3383, 20);
  t.SaveErrorText = EditorLanguageText(3384, 20);
  // Label and pattern alternate, separated by '|', so a translated label must not contain that
  // character.
  t.Filter = EditorLanguageText(3385, 20) + " (*.txt)|*.txt|" + EditorLanguageText(3386, 20) +
             "|*.*";
  p.QueryCaption = t.QueryCaption.c_str();
  p.QueryText = t.QueryText.c_str();
  p.ErrorCaption = t.ErrorCaption.c_str();
  p.LoadErrorText = t.LoadErrorText.c_str();
  p.SaveErrorText = t.SaveErrorText.c_str();
  p.Filter = t.Filter.c_str();
  return p;
}

void EditTextFile(const std::string& name, int16_t columns, int16_t rows) {
  TEditorTexts texts;
  const TTextEditorParamRec params = BuildEditorParams(name, columns, rows, texts);
  RunTextEditor(params);
  // The click that closed the editor is not taken as input.
  PollMouseButtons();
}

void EditTextFileDefault(const std::string& name) { EditTextFile(name, 75, 0); }

void EditTextFileLines(int16_t columns, int32_t lineCount, const std::string& name) {
  // 10 lines give 16 rows and 200 lines give 100. The lower bound also keeps a negative count from
  // reaching the "below 1" case, which would stretch the window to the bottom.
  EditTextFile(name, columns, int16_t(std::clamp<int32_t>(lineCount + 6, 6, 100)));
}

void EditTextFileIfExists(const std::string& name) {
  if (FileExists(name)) EditTextFileDefault(ExpandPath(name));
}

void EditProgramList(int16_t list) {
  // Byte 0 holds the folder's length and the text follows from byte 1.
  uint8_t remembered[256] = {};
  ReadSection(kSectionRememberedFolder, remembered, sizeof remembered);
  std::string name;
  if (list == 0) {
    const std::string folder(reinterpret_cast<const char*>(remembered + 1), remembered[0]);
    SelectFileName(folder, ".*", 10, kFileModeOpen, name);
  } else if (list == 2) {
    name = "LAYERINH.TXT";
  } else if (list == 5) {
    name = "MENUREC.TXT";
  }
  // Reached with an empty name for a list number other than 0, 2 or 5, or when the selection left
  // none; the settings then stay as they were.
  if (name.empty()) return;
  std::string folder = GetDirPart(name);
  // The length has to fit in byte 0, and 1 + 255 bytes fill the buffer exactly.
  if (folder.size() > 255) folder.resize(255);
  std::memset(remembered, 0, sizeof remembered);
  remembered[0] = uint8_t(folder.size());
  std::memcpy(remembered + 1, folder.data(), folder.size());
  WriteSection(kSectionRememberedFolder, remembered, sizeof remembered);
  if ((list == 2 || list == 5) && !FileExists(name)) CreateEmptyFile(name);
  EditTextFileDefault(ExpandPath(name));
}

void FindWriteProgram(std::string& path) {
  std::string folder = GetWindowsFolder();
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '/';
  // Cleared first so that a caller's old path does not survive when no candidate is found.
  path.clear();
  for (const char* candidate : {"WRITE.EXE", "SYSTEM32/WRITE.EXE", "SYSTEM/WRITE.EXE"}) {
    const std::string found = platform::FindFileCaseInsensitive(folder + candidate);
    if (!found.empty()) {
      path = found;
      return;
    }
  }
}

}  // namespace zarn
