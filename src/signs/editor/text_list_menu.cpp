// The text-list menu (see text_list_menu.h).
#include "signs/editor/text_list_menu.h"

#include <algorithm>

#include "drawing/undo.h"
#include "fonts/sign_text_list.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "shell/dispatcher.h"
#include "signs/layout/serial_signs.h"
#include "signs/layout/spreadsheet_rows.h"
#include "signs/sign_settings.h"
#include "ui/file_selection.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

std::string SignPath() { return WorkFolder + kTextLineFileName; }
std::string ListPath() { return WorkFolder + kTextListName; }

// The file has been changed by the callers, so the header in memory is read again before drawing.
void Redraw() {
  LoadSignHeader();
  DispatchRoutines().RedrawDrawing(WorkFolder + "VekAR2.TMP", kViewDrawing);
}

// The file's lines as the list holds them: decoded into the program's code
// page, then in the Windows set that the list import expects.
std::vector<std::string> ListLines(const std::string& raw) {
  std::vector<std::string> lines = SerialDataLines(raw);
  for (std::string& l : lines) DosToAnsiText(l);
  return lines;
}

// False means no name was chosen; raw and the stored folder then stay as they were. A chosen file
// that yields no bytes still returns true with raw empty.
bool ChooseListFile(std::string& raw) {
  std::string chosen;
  SelectFileName(ReadFolderSection(kListFolderSection), ".*", 10, 0, chosen);
  if (chosen.empty()) return false;
  StoreFolderSection(kListFolderSection, chosen);
  const std::vector<uint8_t> bytes = ReadFileBytes(chosen);
  raw.assign(bytes.begin(), bytes.end());
  return true;
}

// Without any lines there is no question and the answer is false. The undo state is saved only
// after a yes, so callers can change the file at once.
bool AskClear(int16_t text) {
  if (!TextFileHasLines()) return false;
  bool yes = false;
  AskYesNoTwoLines(GetText(text, -39), GetText(1019, -39), yes);
  if (yes) SaveUndo(8);
  return yes;
}

}  // namespace

std::string NextRowLabel(int16_t text) {
  const TSignSettingsRec s = ReadSignSettings();
  const int32_t rows = s.SpreadsheetRows, last = s.SpreadsheetLastRow;
  // Last row 4 gives "#:5", and -1 or lower gives "#:0". Without any rows the number is 0 whatever
  // the last row says.
  const int32_t next = rows > 0 ? std::max(last, -1) + 1 : 0;
  return GetText(text, -30) + "#:" + std::to_string(next);
}

void FillLinesFromFile(const std::string& raw) {
  WriteLines(ListPath(), ListLines(raw));
  ImportTextList(SignPath(), false, false, 0, 3999);
}

// The sign's present texts are exported to the list file first, the new lines are put behind them,
// and the joined list is imported.
void AppendLinesFromFile(const std::string& raw) {
  int32_t count = 0;
  ExportTextList(SignPath(), false, count);
  std::vector<std::string> lines = ReadLines(ListPath());
  // Cut or padded to the exported count, so that the added lines start right after the sign's own.
  // With count 3, a list of 5 loses two entries and a list of 2 gains an empty one.
  lines.resize(size_t(std::max<int32_t>(0, count)));
  const std::vector<std::string> added = ListLines(raw);
  lines.insert(lines.end(), added.begin(), added.end());
  WriteLines(ListPath(), lines);
  ImportTextList(SignPath(), true, false, 0, 3999);
}

bool EmptyAllTexts() {
  if (!AskClear(3308)) return false;
  BlankAllTexts();
  Redraw();
  return true;
}

void OpenTextList() {
  std::string raw;
  if (!ChooseListFile(raw)) return;
  // Saved after the choice, so that a cancelled selection leaves no undo step.
  SaveUndo(8);
  FillLinesFromFile(raw);
  Redraw();
}

void AppendTextList() {
  std::string raw;
  if (!ChooseListFile(raw)) return;
  SaveUndo(8);
  AppendLinesFromFile(raw);
  Redraw();
}

void EditSignTexts() {
  // Saved before the editor opens, so an undo step is made even when no text is changed.
  SaveUndo(8);
  EditSignTextList(0);
  Redraw();
}

void TextListMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextListMenuTitle);
  menu.X = int16_t(ScreenRight - 200);
  const std::pair<std::string, const char*> items[] = {
      {GetText(3309, -30), "TextClrAlle"}, {GetText(3310, -30), "TextClrAlle"},
      {GetText(3311, -30), "OEFFNEN"},     {GetText(3312, -30), "IMPORT"},
      {GetText(1204, -30), "TEXEDIT"},     {NextRowLabel(3994), "_TextExcel"},
      {NextRowLabel(3995), "_TextExcel"},  {NextRowLabel(4011), "_TextExcel"}};
  // Menu entries count from 1, so items[0] becomes entry 1. The case numbers below follow this
  // order and must change with it.
  for (size_t i = 0; i < std::size(items); ++i) {
    menu.Items[i + 1] = items[i].first;
    menu.Icons[i + 1] = items[i].second;
  }
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      // Starts a new sign, while entry 2 only blanks the texts. Both ask first and do nothing when
      // the file has no lines.
      if (AskClear(3307)) {
        NewSign();
        Redraw();
      }
      break;
    case 2:
      EmptyAllTexts();
      break;
    case 3: OpenTextList(); break;
    case 4: AppendTextList(); break;
    case 5: EditSignTexts(); break;
    case 6: LoadSpreadsheetText(); break;
    case 7: ImportNextRow(); break;
    case 8: ImportRowsPerSign(); break;
    default: break;
  }
}

}  // namespace zarn
