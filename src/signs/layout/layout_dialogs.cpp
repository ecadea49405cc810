// The sign layout dialogs (see layout_dialogs.h).
//
// The row and table dialogs run on the field-descriptor engine, one page of
// rows (or columns) at a time: the fields the user changed are taken over
// when the page closes, each by its rule, and the page opens again with the
// new values and the preview. F3 turns to the next page, F2 on the font
// opens the font chooser, F2 elsewhere offers the reset, the OK icon ends.
#include "signs/layout/layout_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/undo.h"
#include "fonts/font_catalogue.h"
#include "fonts/text_line_file.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/layout/layout_lines.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kCancelled = 3;
constexpr uint8_t kOkIcon = 8;
constexpr uint8_t kF2 = 9;
constexpr uint8_t kF3 = 10;
constexpr int32_t kRowsPerPage = 5;
constexpr int32_t kColumnsPerPage = 3;
constexpr float kChanged = 0.001f;

void Number(TFieldDescRec& f, const std::string& label, float value, float min, float max,
            uint8_t decimals = 3) {
  f = TFieldDescRec{};
  f.Label = label.substr(0, kFieldLabelLength);
  f.Kind = decimals == 0 ? 'I' : 'R';
  f.Width = 9;
  f.Decimals = decimals;
  f.Min = min;
  f.Max = max;
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
}

int LetterIndex(char c) { return c == 'L' ? 1 : c == 'R' ? 3 : 2; }
char IndexLetter(float v) { return v < 1.5f ? 'L' : v > 2.5f ? 'R' : 'Z'; }

void LetterField(TFieldDescRec& f, const std::string& label, char letter) {
  f = TFieldDescRec{};
  f.Label = label.substr(0, kFieldLabelLength);
  f.Kind = 'A';
  f.Width = 8;
  f.Min = 1;
  f.Max = 3;
  f.Value = float(LetterIndex(letter));
  NewChoiceList(f.List);
  f.List->Width = 8;
  f.List->Entries[1] = GetText(653, -8);
  f.List->Entries[2] = GetText(654, -8);
  f.List->Entries[3] = GetText(655, -8);
}

void FontField(TFieldDescRec& f, const TSignLayoutRec& s) {
  f = TFieldDescRec{};
  f.Label = GetText(3827, -39);
  f.Kind = 'T';
  f.Width = 13;
  std::string name = LayoutFontName(s);
  f.Text = name.substr(0, name.find('.')).substr(0, 13);
}

bool Differs(float a, float b) { return std::fabs(a - b) > kChanged; }

std::string Caption(int16_t text, int32_t first, int32_t last) {
  return GetText(text, -39) + "  [" + std::to_string(first) + "/" + std::to_string(last) + "]";
}

void CloseTemplateDialog() {
  LoadSignHeader();
  ResetStatusLine();
  ClearDrawingArea();
  DrawWorkArea(true);
  DrawSignTexts();
}

void ShowPlateArea() {
  InitLayoutState();
  WorkArea = LayoutState->PlateBox;
  FitViewToBox(WorkArea);
}

}  // namespace

bool EditPlateSize() {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  TFieldDescArray f;
  Number(f[0], GetText(2740, -39), s.PlateWidth, 1, 10000);
  Number(f[1], GetText(2741, -39), s.PlateHeight, 1, 10000);
  Number(f[2], GetText(3800, -39), s.MarginLeft, 0, 1000);
  Number(f[3], GetText(3801, -39), s.MarginBottom, 0, 1000);
  Number(f[4], GetText(3802, -39), s.MarginRight, 0, 1000);
  Number(f[5], GetText(3803, -39), s.MarginTop, 0, 1000);
  f[6] = TFieldDescRec{};
  f[6].Label = GetText(2089, -39);
  f[6].Kind = 'B';
  f[6].Width = 5;
  f[6].Value = (WorkMargins.Min.Op & 1) ? 1.0f : 0.0f;
  uint8_t exit = 0;
  RunFieldDialog(GetText(89, -39), f, 7, 5, exit);
  if (exit == kCancelled) return false;
  s.PlateWidth = f[0].Value;
  s.PlateHeight = f[1].Value;
  s.MarginLeft = f[2].Value;
  s.MarginBottom = f[3].Value;
  s.MarginRight = f[4].Value;
  s.MarginTop = f[5].Value;
  WriteLayoutSettings(s);
  TBoxRec area{};
  area.Min.Op = 1;
  area.Max.Op = 5;
  area.Max.X = s.PlateWidth;
  area.Max.Y = s.PlateHeight;
  WorkArea = area;
  // The margins as absolute distances, which the margin record keeps negated.
  const uint8_t flags = uint8_t((WorkMargins.Min.Op & ~1) | (f[6].Value == 1.0f ? 1 : 0));
  WorkMargins = TBoxRec{};
  WorkMargins.Min.Op = flags;
  WorkMargins.Min.X = -s.MarginLeft;
  WorkMargins.Min.Y = -s.MarginBottom;
  WorkMargins.Max.X = -s.MarginRight;
  WorkMargins.Max.Y = -s.MarginTop;
  FitViewToBox(WorkArea);
  InitLayoutState();
  LayoutState->PlateDefined = 1;
  LayoutState->RowsNeedInit = 1;
  LayoutState->ColumnsNeedInit = 1;
  LayoutState->PlateBox = WorkArea;
  return true;
}

bool ApplyRowEdit(TSignLayoutRec& s, TLayoutRowRec* rows, RowField field, int32_t k, float value) {
  switch (field) {
    case RowField::Count:
      s.RowCount = std::clamp<int32_t>(int32_t(std::lround(value)), 1, kLayoutMaxRows);
      SpreadRowsByWeight(s, rows);
      return false;
    case RowField::Percent:
      s.Percent = value;
      ScaleRowsToPercent(s, rows);
      return false;
    case RowField::Weight: return SetRowWeight(s, rows, k, value);
    case RowField::Height: return SetRowHeight(s, rows, k, value);
    case RowField::Gap: return SetRowGap(s, rows, k, value);
  }
  return false;
}

bool EditRowLayout() {
  InitLayoutState();
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  EnsureLayoutRows();
  TLayoutRowRec* rows = LayoutState->Rows.get();
  if (LayoutState->RowsNeedInit) {
    InitLayoutRows(s, rows);
    LayoutState->RowsNeedInit = 0;
  }
  ShowPlateArea();
  const RowListBackup backup(rows);
  int32_t first = 1;
  bool accepted = false;
  ShowLineTextInStatus(1);
  for (;;) {
    const int32_t n = std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows);
    if (first > n) first = 1;
    DrawRowLayoutPreview(rows, s);
    const float half = s.PlateHeight / 2 + 0.001f;
    TFieldDescArray f;
    Number(f[0], GetText(3828, -39), float(n), 1, float(kLayoutMaxRows), 0);
    Number(f[1], GetText(3829, -39), s.Percent, 10, 99);
    LetterField(f[2], GetText(3830, -39), s.Alignment);
    FontField(f[3], s);
    int fields = 4;
    for (int32_t k = first; k < first + kRowsPerPage && k <= n; ++k) {
      const std::string row = std::to_string(k) + " ";
      Number(f[size_t(fields++)], row + GetText(3822, -30), rows[k].Weight, 0.05f, 20);
      Number(f[size_t(fields++)], row + GetText(3823, -30), rows[k].Height, 0.1f, half);
      Number(f[size_t(fields++)], row + GetText(3824, -30), rows[k].Gap, 0, half);
    }
    uint8_t exit = 0;
    RunFieldDialog(Caption(3810, first, n), f, uint16_t(fields), 3, exit);
    if (exit == kCancelled) break;
    bool problem = false;
    if (f[2].Value != float(LetterIndex(s.Alignment))) s.Alignment = IndexLetter(f[2].Value);
    if (std::lround(f[0].Value) != n) {
      problem |= ApplyRowEdit(s, rows, RowField::Count, 0, f[0].Value);
    } else {
      if (Differs(f[1].Value, s.Percent))
        problem |= ApplyRowEdit(s, rows, RowField::Percent, 0, f[1].Value);
      int at = 4;
      for (int32_t k = first; k < first + kRowsPerPage && k <= n; ++k, at += 3) {
        if (Differs(f[size_t(at)].Value, rows[k].Weight))
          problem |= ApplyRowEdit(s, rows, RowField::Weight, k, f[size_t(at)].Value);
        if (Differs(f[size_t(at + 1)].Value, rows[k].Height))
          problem |= ApplyRowEdit(s, rows, RowField::Height, k, f[size_t(at + 1)].Value);
        if (Differs(f[size_t(at + 2)].Value, rows[k].Gap))
          problem |= ApplyRowEdit(s, rows, RowField::Gap, k, f[size_t(at + 2)].Value);
      }
    }
    if (problem) {
      bool answer = false;
      AskYesNoText(kTextRedistribution, answer);
    }
    if (exit == kOkIcon) {
      accepted = true;
      break;
    }
    if (exit == kF3) first = first + kRowsPerPage > n ? 1 : first + kRowsPerPage;
    if (exit == kF2) {
      if (int(f[19].Min) == 4) {
        ChooseLayoutFont(s);
      } else if (AskYesNo(GetText(3832, -39) + "\n" + GetText(1019, -39))) {
        InitLayoutRows(s, rows);
      }
    }
  }
  if (accepted) {
    SaveUndo(kUndoTextLines);
    WriteLayoutSettings(s);
    WriteRowLayoutLines(rows, s);
  } else {
    backup.Restore(rows);
  }
  CloseTemplateDialog();
  return accepted;
}

bool ApplyTableEdit(TSignLayoutRec& s, TLayoutStateRec& state, TableField field, int32_t k,
                    float value) {
  TLayoutColumnRec* columns = state.Columns.get();
  switch (field) {
    case TableField::Columns:
      s.ColumnCount = std::clamp<int32_t>(int32_t(std::lround(value)), 1, kLayoutMaxColumns);
      s.TableRows = std::clamp<int32_t>(+s.TableRows, 1, kLayoutMaxRows / s.ColumnCount);
      InitLayoutColumns(s, state.ColumnShare, columns);
      return false;
    case TableField::Rows:
      s.TableRows = std::clamp<int32_t>(int32_t(std::lround(value)), 1,
                                        kLayoutMaxRows / std::max<int32_t>(+s.ColumnCount, 1));
      InitLayoutColumns(s, state.ColumnShare, columns);
      TableHeightFromPercent(s, state.TableRowHeight, state.TableRowGap);
      return false;
    case TableField::Percent:
      s.Percent = value;
      TableHeightFromPercent(s, state.TableRowHeight, state.TableRowGap);
      return false;
    case TableField::RowHeight:
      state.TableRowHeight = value;
      return TablePercentFromHeight(s, state.TableRowHeight, state.TableRowGap);
    case TableField::HeaderHeight: s.HeaderHeight = value; break;
    case TableField::HeaderGap: s.HeaderGap = value; break;
    case TableField::FooterGap: s.FooterGap = value; break;
    case TableField::FooterHeight: s.FooterHeight = value; break;
    case TableField::Width: return SetColumnWidth(s, columns, k, value);
    case TableField::Gap: return SetColumnGap(s, columns, k, value);
  }
  return TablePercentFromHeight(s, state.TableRowHeight, state.TableRowGap);
}

bool EditTableLayout() {
  InitLayoutState();
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  EnsureLayoutColumns();
  TLayoutStateRec& state = *LayoutState;
  TLayoutColumnRec* columns = state.Columns.get();
  state.ColumnShare = 0.8f;
  if (state.ColumnsNeedInit) {
    InitLayoutColumns(s, state.ColumnShare, columns);
    state.ColumnsNeedInit = 0;
  }
  ShowPlateArea();
  TableHeightFromPercent(s, state.TableRowHeight, state.TableRowGap);
  int32_t first = 1;
  bool accepted = false;
  for (;;) {
    const int32_t c = std::clamp<int32_t>(+s.ColumnCount, 1, kLayoutMaxColumns);
    if (first > c) first = 1;
    columns[c].Gap = 0;
    DrawTableLayoutPreview(columns, s, state.TableRowGap, state.TableRowHeight);
    const float halfH = s.PlateHeight / 2, halfW = s.PlateWidth / 2;
    TFieldDescArray f;
    Number(f[0], GetText(3839, -39), float(c), 1, float(kLayoutMaxColumns), 0);
    Number(f[1], GetText(3840, -39), float(s.TableRows), 1, float(kLayoutMaxRows / c), 0);
    Number(f[2], GetText(3841, -39), state.TableRowHeight, 0.1f, halfH);
    Number(f[3], GetText(3842, -39), s.Percent, 10, 99);
    Number(f[4], GetText(3843, -39), s.HeaderHeight, 0, halfH);
    Number(f[5], GetText(3844, -39), s.HeaderGap, 0, halfH);
    Number(f[6], GetText(3845, -39), s.FooterGap, 0, halfH);
    Number(f[7], GetText(3846, -39), s.FooterHeight, 0, halfH);
    f[5].Disabled = [&s] { return s.HeaderHeight == 0; };
    f[6].Disabled = [&s] { return s.FooterHeight == 0; };
    int fields = 8;
    for (int32_t k = first; k < first + kColumnsPerPage && k <= c; ++k) {
      const std::string col = std::to_string(k) + " ";
      Number(f[size_t(fields++)],
             col + GetText(3835, -26) + (columns[k].WidthLocked ? " !" : " ~"),
             columns[k].Width, 0.05f, halfW);
      Number(f[size_t(fields++)], col + GetText(3836, -26) + (columns[k].GapLocked ? " !" : " ~"),
             k == c ? 0.0f : columns[k].Gap, k == c ? 0.0f : 0.01f, halfW);
      LetterField(f[size_t(fields++)], col + GetText(3837, -30), columns[k].Alignment);
    }
    uint8_t exit = 0;
    RunFieldDialog(Caption(3838, first, c), f, uint16_t(fields), 3, exit);
    if (exit == kCancelled) break;
    bool warn = false;
    if (std::lround(f[0].Value) != c) {
      ApplyTableEdit(s, state, TableField::Columns, 0, f[0].Value);
    } else if (std::lround(f[1].Value) != s.TableRows) {
      ApplyTableEdit(s, state, TableField::Rows, 0, f[1].Value);
    } else {
      if (Differs(f[3].Value, s.Percent))
        ApplyTableEdit(s, state, TableField::Percent, 0, f[3].Value);
      else if (Differs(f[2].Value, state.TableRowHeight))
        warn |= ApplyTableEdit(s, state, TableField::RowHeight, 0, f[2].Value);
      const TableField around[] = {TableField::HeaderHeight, TableField::HeaderGap,
                                   TableField::FooterGap, TableField::FooterHeight};
      const float old[] = {s.HeaderHeight, s.HeaderGap, s.FooterGap, s.FooterHeight};
      for (int i = 0; i < 4; ++i)
        if (Differs(f[size_t(4 + i)].Value, old[i]))
          warn |= ApplyTableEdit(s, state, around[i], 0, f[size_t(4 + i)].Value);
      if (warn) ShowWarning(GetText(kTextPercentCapped, -39));
      int at = 8;
      for (int32_t k = first; k < first + kColumnsPerPage && k <= c; ++k, at += 3) {
        if (Differs(f[size_t(at)].Value, columns[k].Width) &&
            ApplyTableEdit(s, state, TableField::Width, k, f[size_t(at)].Value))
          BeepByKind(4);
        if (k < c && Differs(f[size_t(at + 1)].Value, columns[k].Gap) &&
            ApplyTableEdit(s, state, TableField::Gap, k, f[size_t(at + 1)].Value))
          BeepByKind(4);
        columns[k].Alignment = IndexLetter(f[size_t(at + 2)].Value);
      }
    }
    if (exit == kOkIcon) {
      accepted = true;
      break;
    }
    if (exit == kF3) first = first + kColumnsPerPage > c ? 1 : first + kColumnsPerPage;
    if (exit == kF2) {
      const int current = int(f[19].Min) - 1;
      if (current >= 8) {
        // F2 on a width or gap switches its lock.
        const int32_t k = first + (current - 8) / 3;
        const int part = (current - 8) % 3;
        if (k <= c && part == 0) ChooseLockState(columns[k].WidthLocked);
        if (k < c && part == 1) ChooseLockState(columns[k].GapLocked);
      }
    }
  }
  // Cancel writes nothing; the columns keep what was edited.
  if (accepted) {
    SaveUndo(kUndoTextLines);
    WriteLayoutSettings(s);
    WriteTableLayoutLines(columns, s, state.TableRowGap, state.TableRowHeight);
  }
  CloseTemplateDialog();
  return accepted;
}

void EditLayoutOptions() {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  TFieldDescArray f;
  f[0] = TFieldDescRec{};
  f[0].Label = GetText(3804, -39);
  f[0].Kind = 'B';
  f[0].Width = 5;
  f[0].Value = s.NumberedList == 1 ? 1.0f : 0.0f;
  auto choice = [](TFieldDescRec& field, int16_t label, int16_t value,
                   std::initializer_list<int16_t> texts) {
    field = TFieldDescRec{};
    field.Label = GetText(label, -39);
    field.Kind = 'A';
    field.Width = 12;
    field.Min = 1;
    field.Max = float(texts.size());
    field.Value = float(std::clamp<int16_t>(value, 1, int16_t(texts.size())));
    NewChoiceList(field.List);
    field.List->Width = 12;
    size_t i = 1;
    for (int16_t t : texts) field.List->Entries[i++] = GetText(t, -12);
  };
  choice(f[1], 3805, s.SizeMode, {3806, 3807, 3808});
  choice(f[2], 3809, s.SizeScope, {3810, 3811});
  choice(f[3], 3812, s.FillOrder, {3813, 3814, 3815});
  uint8_t exit = 0;
  RunFieldDialog(GetText(1456, -39), f, 4, 5, exit);
  if (exit == kCancelled) return;
  s.NumberedList = int16_t(std::lround(f[0].Value));
  s.SizeMode = int16_t(std::lround(f[1].Value));
  s.SizeScope = int16_t(std::lround(f[2].Value));
  s.FillOrder = int16_t(std::lround(f[3].Value));
  WriteLayoutSettings(s);
}

bool AskLineRange(int32_t& first, int32_t& last, int32_t lineCount) {
  TFieldDescArray f;
  Number(f[0], GetText(3798, -39), float(first), 1, float(lineCount), 0);
  Number(f[1], GetText(3799, -39), float(last), 1, float(lineCount), 0);
  uint8_t exit = 0;
  RunFieldDialog(GetText(3797, -39) + " 1.." + std::to_string(lineCount), f, 2, 5, exit);
  if (exit == kCancelled) return false;
  first = int32_t(std::lround(f[0].Value));
  last = std::max(first, int32_t(std::lround(f[1].Value)));
  return true;
}

void ChooseAlignmentLetter(char& letter) {
  TMenuRec menu;
  InitMenuAtPointer(menu, 3830);
  menu.Items[1] = GetText(653, -39);
  menu.Items[2] = GetText(654, -39);
  menu.Items[3] = GetText(655, -39);
  menu.Selected = int16_t(LetterIndex(letter));
  RunMenu(menu);
  if (menu.Selected >= 1 && menu.Selected <= 3) letter = "LZR"[menu.Selected - 1];
}

bool ChooseLockState(uint8_t& locked) {
  TMenuRec menu;
  InitMenuAtPointer(menu, 3834);
  menu.Items[1] = GetText(3847, -39);
  menu.Items[2] = GetText(3848, -39);
  menu.Selected = int16_t(locked ? 2 : 1);
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > 2) return false;
  const uint8_t state = uint8_t(menu.Selected - 1);
  const bool changed = state != locked;
  locked = state;
  return changed;
}

void ChooseLayoutFont(TSignLayoutRec& s) {
  std::string font = LayoutFontName(s);
  ChooseFont(font, "ABC abc 123");
  const size_t slash = font.find_last_of('/');
  if (slash != std::string::npos) font = font.substr(slash + 1);
  if (!font.empty() && font.size() < 40) SetLayoutFontName(s, font);
}

}  // namespace zarn
