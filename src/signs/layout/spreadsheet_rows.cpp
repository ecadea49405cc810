// Spreadsheet rows for signs (see spreadsheet_rows.h).
#include "signs/layout/spreadsheet_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "shell/dispatcher.h"
#include "signs/layout/serial_signs.h"
#include "signs/sign_settings.h"
#include "ui/file_selection.h"
#include "ui/line_editor.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_file_editing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The name is joined on without a separator, so WorkFolder has to end in one.
std::string RowList() { return WorkFolder + kRowListName; }

// Fields split at tabs, at most 41.
std::vector<std::string> RowFields(const std::string& row) {
  TFieldArray fields;
  int32_t count = 0;
  // SplitFields reports how many entries it filled; only those are copied, so unused entries of
  // the fixed array never become sign lines.
  SplitFields(row, '\t', fields, count);
  return std::vector<std::string>(fields.begin(), fields.begin() + count);
}

// The hand-over list holds Windows bytes: the text-line import maps them
// back into the program's code page.
void WriteTextList(const std::vector<std::string>& texts) {
  // DosToAnsiText converts in place, so the work is done on a copy and the caller's texts stay in
  // the program's code page.
  std::vector<std::string> lines = texts;
  for (std::string& l : lines) DosToAnsiText(l);
  WriteLines(WorkFolder + kTextListName, lines);
}

// Expects WriteTextList to have run just before. The header is loaded again after the import so
// that SignHeader matches the new lines before the drawing is redrawn.
void FillSignFromList() {
  ImportTextList(WorkFolder + kTextLineFileName, false, false, 0, 3999);
  LoadSignHeader();
  DispatchRoutines().RedrawDrawing(WorkFolder + "VekAR2.TMP", kViewDrawing);
}

void NoListWarning() {
  ShowWarning(GetText(3996, -39) + "\n" + GetText(3997, -39));
  PendingErrorCode = 0;
}

// A spinner window over the rows; every change shows the row. False when
// cancelled.
bool ChooseRowDialog(const std::string& caption, int32_t rows, int32_t& row) {
  TSpinnerRec s;
  // Needs rows of at least 1, since the clamp is undefined when its upper bound lies below 1; both
  // callers leave earlier when there are no rows.
  s.Value = float(std::clamp(row, 1, rows));
  s.Min = 1;
  s.Max = float(rows);
  s.Step = 1;
  s.Decimals = 0;
  OpenSpinnerWindow(20, 8, 0, s, true, caption);
  float shown = s.Value;
  do {
    SpinnerStep(s, true);
    // Rounded first, then clamped: with 7 rows an entry of 7.6 becomes 8 and then 7.
    s.Value = std::clamp(std::round(s.Value), 1.0f, float(rows));
    // The row list is read from disk for each row shown, so that happens only when the value has
    // changed.
    if (s.Value != shown) {
      shown = s.Value;
      ShowSpreadsheetRow(int32_t(shown));
    }
  } while (s.Result == 0);
  CloseWindow(s.Window);
  // On cancel the window is already closed and the caller's row keeps its value.
  if (s.Result == kExitCancel) return false;
  row = int32_t(std::lround(s.Value));
  return true;
}

std::string SpinCaption(int32_t rows) {
  return GetText(4000, -20) + "1.." + std::to_string(rows);
}

}  // namespace

std::string RowNumberPrefix(int32_t n) {
  std::string digits = std::to_string(n);
  // The size test is needed because the subtraction is unsigned: five digits would wrap to a huge
  // count. 7 becomes "0007", 12345 stays as it is.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits + ": ";
}

std::string ReadSpreadsheetRow(int32_t n) {
  // The number runs up to the colon, so rows from 10000 on are found too.
  for (const std::string& line : ReadLines(RowList())) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + colon, value);
    // The number has to fill everything before the colon, so "12a: " is passed over, while "0012"
    // parses as 12. The first matching line wins.
    if (ec != std::errc() || end != line.data() + colon || value != n) continue;
    size_t at = colon + 1;
    // Only the prefix's own blank is dropped; further blanks or a leading tab belong to the row's
    // text and stay.
    if (at < line.size() && line[at] == ' ') ++at;
    return line.substr(at);
  }
  return {};
}

int32_t CountSpreadsheetRows() {
  TSignSettingsRec settings = ReadSignSettings();
  int32_t rows = 0;
  // A list that exists but has no lines still counts as one row; 0 is kept for a missing file.
  if (FileExists(RowList())) rows = std::max<int32_t>(1, int32_t(ReadLines(RowList()).size()));
  settings.SpreadsheetRows = rows;
  WriteSignSettings(settings);
  return rows;
}

void ShowSpreadsheetRow(int32_t n) {
  std::string text = ReadSpreadsheetRow(n);
  std::string shown;
  for (char c : text) shown += c == '\t' ? std::string("   ") : std::string(1, c);
  WriteStatusLine(0, RowNumberPrefix(n), -1, -1);
  WriteStatusLine(1, shown, -1, -1);
}

bool TakeSpreadsheetLines(const std::vector<std::string>& lines) {
  // Written before the tab test, so lines that are then refused have already replaced the earlier
  // list.
  WriteLines(RowList(), lines);
  const bool tabs = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find('\t') != std::string::npos;
  });
  if (!tabs) ShowWarning(GetText(kTextNoTabs, -39));
  return tabs && !lines.empty();
}

int32_t NumberSpreadsheetRows() {
  const std::string backup = WorkFolder + kRowListBackup;
  // The list is moved aside, read from the backup and written anew with prefixes. Run it once per
  // list: a second run would give "0001: 0001: ", and ReadSpreadsheetRow takes off only one
  // prefix.
  RenameWorkFile(RowList(), backup);
  std::vector<std::string> lines = ReadLines(backup);
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = RowNumberPrefix(int32_t(i + 1)) + lines[i];
  WriteLines(RowList(), lines);
  DeleteFileIfExists(backup);
  return int32_t(lines.size());
}

bool ImportRow(int32_t row) {
  const std::vector<std::string> fields = RowFields(ReadSpreadsheetRow(row));
  // Leaves before the hand-over list is written, so the sign keeps its present text.
  if (fields.empty()) return false;
  WriteTextList(fields);
  FillSignFromList();
  return true;
}

bool RowsPerSign(int32_t& k) {
  const TSignSettingsRec settings = ReadSignSettings();
  // The reference is the last row but one, or row 1 when fewer than two rows are stored: 10 rows
  // give row 9.
  const int32_t reference = settings.SpreadsheetRows < 2 ? 1 : settings.SpreadsheetRows - 1;
  const int32_t f = int32_t(RowFields(ReadSpreadsheetRow(reference)).size());
  LoadSignHeader();
  const int32_t lines = std::max<int32_t>(0, int32_t(SignHeader.LineCount));
  k = 0;
  if (f == 0) {
    ShowWarning(GetText(kTextEmptyReferenceRow, -39));
    return false;
  }
  // Whole rows only: 10 sign lines and 3 fields give k = 3 with a warning for the line left over;
  // 2 lines and 3 fields give k = 0, the same warning and false. The test above keeps f from being
  // zero here.
  k = lines / f;
  if (lines % f > 0) ShowWarning(GetText(kTextRowsDoNotFit, -39));
  return k > 0;
}

void ImportRows(int32_t first, int32_t k) {
  const int32_t rows = ReadSignSettings().SpreadsheetRows;
  std::vector<std::string> texts;
  // Stops at the stored row count: first 9 and k 3 with 10 rows take rows 9 and 10. Fields are
  // joined without padding, so each row starts where the previous one's fields end.
  for (int32_t r = first; r < first + k && r <= rows; ++r) {
    const std::vector<std::string> fields = RowFields(ReadSpreadsheetRow(r));
    texts.insert(texts.end(), fields.begin(), fields.end());
  }
  WriteTextList(texts);
  FillSignFromList();
}

bool PrepareRowList(const std::vector<std::string>& lines) {
  TSignSettingsRec settings = ReadSignSettings();
  // Both counters are cleared before the lines are taken, so the old progress is gone even when
  // the new list is refused.
  settings.SpreadsheetRows = 0;
  settings.SpreadsheetLastRow = 0;
  WriteSignSettings(settings);
  return TakeSpreadsheetLines(lines);
}

void FinishRowList() {
  const int32_t rows = NumberSpreadsheetRows();
  TSignSettingsRec settings = ReadSignSettings();
  settings.SpreadsheetRows = rows;
  settings.SpreadsheetLastRow = 0;
  WriteSignSettings(settings);
}

int32_t ProposedRow() {
  const TSignSettingsRec s = ReadSignSettings();
  const int32_t rows = s.SpreadsheetRows, last = s.SpreadsheetLastRow;
  // With 10 rows, last 4 proposes 5 and last 10 proposes 10 again; the outer maximum gives 1 when
  // no rows are stored.
  return std::max(1, std::min(last + 1, rows));
}

void TakeRow(int32_t row) {
  // The snapshot has to come before the import, which replaces the sign's lines.
  SaveUndo(8);
  TSignSettingsRec settings = ReadSignSettings();
  settings.SpreadsheetLastRow = row;
  WriteSignSettings(settings);
  ImportRow(row);
}

void TakeRows(int32_t first, int32_t k) {
  SaveUndo(8);
  TSignSettingsRec settings = ReadSignSettings();
  const int32_t rows = settings.SpreadsheetRows;
  // Capped like the loop in ImportRows: first 9, k 3 and 10 rows store 10, not 11.
  settings.SpreadsheetLastRow = std::min(first + k - 1, rows);
  WriteSignSettings(settings);
  ImportRows(first, k);
}

void LoadSpreadsheetText() {
  const TSignSettingsRec settings = ReadSignSettings();
  // Asks only while rows are still unused: last 4 of 10 asks, last 10 of 10 goes straight to the
  // file choice.
  if (settings.SpreadsheetRows > 0 && settings.SpreadsheetLastRow < settings.SpreadsheetRows) {
    bool yes = false;
    AskYesNoTwoLines(GetText(4001, -39), GetText(4002, -39), yes);
    if (!yes) return;
  }
  std::string chosen;
  SelectFileName(ReadFolderSection(kListFolderSection), ".TXT", 10, 0, chosen);
  if (chosen.empty()) return;
  StoreFolderSection(kListFolderSection, chosen);
  const std::vector<uint8_t> raw = ReadFileBytes(chosen);
  const std::vector<std::string> lines = SerialDataLines(std::string(raw.begin(), raw.end()));
  if (!PrepareRowList(lines)) return;
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  // The user edits the list before it is numbered, so lines removed or added here still end up
  // with consecutive numbers. The width passed is the longest line, at most 255.
  EditTextFile(RowList(), int16_t(std::min<size_t>(longest, 255)), 0);
  FinishRowList();
  ImportNextRow();
}

void ImportNextRow() {
  // Recounts the file and stores the result, which ProposedRow then reads back from the settings.
  const int32_t rows = CountSpreadsheetRows();
  if (rows <= 0) {
    NoListWarning();
    return;
  }
  int32_t row = ProposedRow();
  // The dialog shows a row only after a change, so the proposed one is shown here first.
  ShowSpreadsheetRow(row);
  if (!ChooseRowDialog(GetText(3999, -39) + " " + SpinCaption(rows), rows, row)) return;
  TakeRow(row);
}

void ImportRowsPerSign() {
  const int32_t rows = CountSpreadsheetRows();
  if (rows <= 0) {
    NoListWarning();
    return;
  }
  int32_t k = 0;
  // Has to follow CountSpreadsheetRows, because the reference row is picked from the stored row
  // count.
  if (!RowsPerSign(k)) return;
  int32_t first = ProposedRow();
  ShowSpreadsheetRow(first);
  const std::string heading = std::to_string(k) + " " + GetText(4012, -30);
  if (!ChooseRowDialog(heading + " " + SpinCaption(rows), rows, first)) return;
  TakeRows(first, k);
}

}  // namespace zarn
