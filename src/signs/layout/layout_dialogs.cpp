// The sign layout dialogs (see layout_dialogs.h); the row and table layout
// windows are in layout_windows.cpp.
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

// Asks for the plate size, layout options, line range, alignment, lock state and font of a sign
// template, and passes single value edits on to the layout rules. The plate and option dialogs
// read the stored settings into a local record, show it in fields and write it back unless the
// user cancels. ApplyRowEdit and ApplyTableEdit change the caller's records and lists and leave
// storing to the caller. A new plate size also replaces the work area and margins and marks both
// lists for a fresh start.
constexpr uint8_t kCancelled = 3;

// With no decimals the field becomes kind 'I', else 'R'. A value outside min..max opens at the
// nearer limit, so 0 in a 1..10000 field opens as 1. min must not exceed max, as std::clamp
// requires.
void Number(TFieldDescRec& f, const std::string& label, float value, float min, float max,
            uint8_t decimals = 3) {
  f = TFieldDescRec{};
  f.Label = label.substr(0, kFieldLabelLength);
  f.Kind = decimals == 0 ? 'I' : 'R';
  f.Width = 9;
  f.Decimals = decimals;
  f.Min = min;
  f.Max = max;
  // std::clamp would let NaN through, because its comparisons are false, so a non-finite value
  // starts at min.
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
}

// Inverse of the "LZR" lookup in ChooseAlignmentLetter; a letter other than L or R counts as
// centred.
int LetterIndex(char c) { return c == 'L' ? 1 : c == 'R' ? 3 : 2; }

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
  // Leaves before the settings, work area or layout state are touched.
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
  // Clears the whole record, so the flags had to be taken from it beforehand; bit 0 comes from the
  // yes/no field and the other bits carry over.
  WorkMargins = TBoxRec{};
  WorkMargins.Min.Op = flags;
  WorkMargins.Min.X = -s.MarginLeft;
  WorkMargins.Min.Y = -s.MarginBottom;
  WorkMargins.Max.X = -s.MarginRight;
  WorkMargins.Max.Y = -s.MarginTop;
  FitViewToBox(WorkArea);
  // Must come before LayoutState is used, which may still be null. A state that already exists
  // keeps its old PlateBox, hence the assignment below.
  InitLayoutState();
  LayoutState->PlateDefined = 1;
  // The lists hold lengths worked out from the old usable size, so both must be set up anew.
  LayoutState->RowsNeedInit = 1;
  LayoutState->ColumnsNeedInit = 1;
  LayoutState->PlateBox = WorkArea;
  return true;
}

// Count and percent are stored in s first, since the rules read them from there, and report no
// problem. The other three pass on the rule's result for row k.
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

bool ApplyTableEdit(TSignLayoutRec& s, TLayoutStateRec& state, TableField field, int32_t k,
                    float value) {
  TLayoutColumnRec* columns = state.Columns.get();
  switch (field) {
    case TableField::Columns:
      s.ColumnCount = std::clamp<int32_t>(int32_t(std::lround(value)), 1, kLayoutMaxColumns);
      // Keeps columns times rows within kLayoutMaxRows: with 30 columns at most 4000 / 30 = 133
      // rows remain.
      s.TableRows = std::clamp<int32_t>(+s.TableRows, 1, kLayoutMaxRows / s.ColumnCount);
      InitLayoutColumns(s, state.ColumnShare, columns);
      return false;
    case TableField::Rows:
      s.TableRows = std::clamp<int32_t>(int32_t(std::lround(value)), 1,
                                        kLayoutMaxRows / std::max<int32_t>(+s.ColumnCount, 1));
      // A new row count also puts the column widths, gaps, locks and alignments back to their
      // initial values.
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
    // value is this function's own copy, so a lowered width shows up in columns[k] and not at the
    // caller.
    case TableField::Width: return SetColumnWidth(s, columns, k, value);
    case TableField::Gap: return SetColumnGap(s, columns, k, value);
  }
  // Header and footer edits end here: the row height stays and the percent follows from the
  // changed body height, unless the cap lowers the height too.
  return TablePercentFromHeight(s, state.TableRowHeight, state.TableRowGap);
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
  // Builds a choice field whose value is the entry number counted from 1, which is also what the
  // settings store. Stored values out of range are clamped, so 0 opens on the first entry.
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

// lineCount must be at least 1, or the limits passed to Number would cross. On Cancel both values
// stay as they were.
bool AskLineRange(int32_t& first, int32_t& last, int32_t lineCount) {
  TFieldDescArray f;
  Number(f[0], GetText(3798, -39), float(first), 1, float(lineCount), 0);
  Number(f[1], GetText(3799, -39), float(last), 1, float(lineCount), 0);
  uint8_t exit = 0;
  RunFieldDialog(GetText(3797, -39) + " 1.." + std::to_string(lineCount), f, 2, 5, exit);
  if (exit == kCancelled) return false;
  first = int32_t(std::lround(f[0].Value));
  // A last line before the first is raised to it: 8 and 3 give the range 8..8.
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
  // A selection outside 1..3 leaves the letter alone.
  if (menu.Selected >= 1 && menu.Selected <= 3) letter = "LZR"[menu.Selected - 1];
}

// The state is the item number less one: item 1 unlocked, item 2 locked. A selection outside these
// returns false with locked unchanged.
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
  // Keeps the part after the last slash, so the settings hold a name without its folder.
  const size_t slash = font.find_last_of('/');
  if (slash != std::string::npos) font = font.substr(slash + 1);
  // An empty name or one of 40 characters or more is ignored and the former font stays.
  if (!font.empty() && font.size() < 40) SetLayoutFontName(s, font);
}

}  // namespace zarn
