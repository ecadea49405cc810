// The automatic sign layout: a plate with four margins becomes a template of
// text fields, either rows stacked from the top margin down (each with its
// own height and gap) or a table of columns (own width, gap and alignment)
// and rows of one height, with an optional header and footer line. The
// settings live in section 68; the row and column lists in a layout state
// that lasts for the program run. The redistribution rules keep the rows
// filling the usable height and the columns the usable width while the user
// locks and edits single values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int16_t kLayoutSection = 68;
inline constexpr int32_t kLayoutMaxRows = 4000;
inline constexpr int32_t kLayoutMaxColumns = 100;
// The placeholder text of a field without text: character code 1.
inline constexpr char kPlaceholderChar = '\x01';

#pragma pack(push, 1)

struct TSignLayoutRec {
  float PlateWidth;
  float PlateHeight;
  float MarginLeft;
  float MarginBottom;
  float MarginRight;
  float MarginTop;
  uint8_t FontName[41];  // short string of 40
  int32_t RowCount;
  float Percent;
  char Alignment;        // 'L', 'Z' or 'R'
  int32_t TemplateFirst;
  int32_t TemplateLast;
  int32_t ColumnCount;
  int32_t TableRows;
  float HeaderHeight;
  float HeaderGap;
  float FooterGap;
  float FooterHeight;
  float SheetWidth;
  float SheetHeight;
  float SheetLeft;
  float SheetBottom;
  float SheetRight;
  float SheetTop;
  float SpacingX;
  float SpacingY;
  int16_t BorderKind;
  int16_t BorderLayer;
  int32_t SignCount;
  int32_t MatrixFirst;
  int32_t MatrixLast;
  int16_t NumberedList;
  int16_t SizeMode;
  int16_t SizeScope;
  int16_t FillOrder;
};

struct TLayoutRowRec {
  float Weight;
  float Height;
  uint8_t HeightLocked;
  float Gap;
  uint8_t GapLocked;
};

struct TLayoutColumnRec {
  float Width;
  uint8_t WidthLocked;
  float Gap;
  uint8_t GapLocked;
  char Alignment;
};

#pragma pack(pop)

static_assert(sizeof(TSignLayoutRec) == 162);
static_assert(offsetof(TSignLayoutRec, RowCount) == 65);
static_assert(offsetof(TSignLayoutRec, Alignment) == 73);
static_assert(offsetof(TSignLayoutRec, SheetWidth) == 106);
static_assert(offsetof(TSignLayoutRec, BorderKind) == 138);
static_assert(offsetof(TSignLayoutRec, NumberedList) == 154);
static_assert(offsetof(TSignLayoutRec, FillOrder) == 160);
static_assert(sizeof(TLayoutRowRec) == 14);
static_assert(sizeof(TLayoutColumnRec) == 11);

inline constexpr int32_t kLayoutRowEntries = kLayoutMaxRows + 1;
inline constexpr int32_t kLayoutColumnEntries = kLayoutMaxColumns + 1;

// One record a program run. Entry k of a list is row or column k (from 1);
// entry 0 is the spare.
struct TLayoutStateRec {
  std::unique_ptr<TLayoutRowRec[]> Rows;
  std::unique_ptr<TLayoutColumnRec[]> Columns;
  uint8_t RowsNeedInit = 1;
  uint8_t ColumnsNeedInit = 1;
  float TableRowHeight = 0;
  float TableRowGap = 0;
  float ColumnShare = 0.8f;
  TBoxRec PlateBox{};
  uint8_t PlateDefined = 0;
  int16_t MatrixKind = 0;  // 0 row layout, 1 table layout
};

// Null until the first auto-layout operation.
extern std::unique_ptr<TLayoutStateRec> LayoutState;

void InitLayoutState();
void FreeLayoutState();
// The lists, allocated on first use (their initialise flag then set).
void EnsureLayoutRows();
void EnsureLayoutColumns();

void ReadLayoutSettings(TSignLayoutRec& s);
void WriteLayoutSettings(const TSignLayoutRec& s);
std::string LayoutFontName(const TSignLayoutRec& s);
void SetLayoutFontName(TSignLayoutRec& s, const std::string& name);

// Usable width and height, text share and gap budget, table body height.
float UsableWidth(const TSignLayoutRec& s);
float UsableHeight(const TSignLayoutRec& s);
float TextShare(const TSignLayoutRec& s);
float GapBudget(const TSignLayoutRec& s);
float TableBodyHeight(const TSignLayoutRec& s);

// --- Row rules (rows are 1..s.RowCount). Each returns true when a problem
// was met that the caller reports once (text 3831); the computed values stay.
void InitLayoutRows(const TSignLayoutRec& s, TLayoutRowRec* rows);
void SpreadRowsByWeight(const TSignLayoutRec& s, TLayoutRowRec* rows);
void ScaleRowsToPercent(const TSignLayoutRec& s, TLayoutRowRec* rows);
bool SetRowWeight(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v);
bool SetRowHeight(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v);
bool SetRowGap(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v);

// --- Table rules.
float TableRowHeight(const TSignLayoutRec& s);
float TableRowGap(const TSignLayoutRec& s, float rowHeight);
// After an edit of the row height (or the header or footer values): the
// percent follows; above 99 it is held at 99 and the height recomputed
// (true: the caller warns with text 3833); then the gap.
bool TablePercentFromHeight(TSignLayoutRec& s, float& rowHeight, float& rowGap);
void TableHeightFromPercent(const TSignLayoutRec& s, float& rowHeight, float& rowGap);
void InitLayoutColumns(TSignLayoutRec& s, float share, TLayoutColumnRec* columns);
// Columns 1..s.ColumnCount; v may be lowered (true: the attention signal).
bool SetColumnWidth(const TSignLayoutRec& s, TLayoutColumnRec* columns, int32_t k, float& v);
bool SetColumnGap(const TSignLayoutRec& s, TLayoutColumnRec* columns, int32_t k, float& v);

// --- Field placement.
struct TLayoutField {
  float X = 0, Y = 0, Height = 0, MaxWidth = 0, LineSpacing = 0;
  uint8_t Alignment = 90;
};
int32_t TableFieldCount(const TSignLayoutRec& s);
TLayoutField PlaceRowLine(const TSignLayoutRec& s, const TLayoutRowRec* rows, int32_t i, float ox,
                          float oy);
TLayoutField PlaceTableLine(const TSignLayoutRec& s, const TLayoutColumnRec* columns,
                            float rowHeight, float rowGap, int32_t i, float ox, float oy);

// A box of the layout (its corners as records of op 1 and op 5).
inline TBoxRec LayoutBox(float x1, float y1, float x2, float y2) {
  TBoxRec b{};
  b.Min.Op = 1;
  b.Max.Op = 5;
  b.Min.X = x1;
  b.Min.Y = y1;
  b.Max.X = x2;
  b.Max.Y = y2;
  return b;
}

}  // namespace zarn
