// The automatic sign layout's settings, state and rules (see layout_engine.h).
#include "signs/layout/layout_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/settings_file.h"

namespace zarn {

// Holds the layout state and turns the plate settings, row list and column list into positions for
// text fields. The usable size is the plate less its margins; the percent splits the usable height
// into text and gaps, and the rules share these budgets out again after an edit. When a single
// value is edited, locked values of other rows or columns stay put and the free ones absorb the
// change. The lists must be allocated by the Ensure functions and filled by the Init functions
// before the rules or Place functions use them.
std::unique_ptr<TLayoutStateRec> LayoutState;

// Does nothing when a state exists, so its lists and edits survive repeated calls.
void InitLayoutState() {
  if (LayoutState) return;
  LayoutState = std::make_unique<TLayoutStateRec>();
  LayoutState->PlateBox = WorkArea;
}

void FreeLayoutState() { LayoutState.reset(); }

void EnsureLayoutRows() {
  InitLayoutState();
  if (LayoutState->Rows) return;
  // The new entries are all zero, weights included, so the flag tells that InitLayoutRows still
  // has to fill them.
  LayoutState->Rows = std::make_unique<TLayoutRowRec[]>(kLayoutRowEntries);
  LayoutState->RowsNeedInit = 1;
}

void EnsureLayoutColumns() {
  InitLayoutState();
  if (LayoutState->Columns) return;
  LayoutState->Columns = std::make_unique<TLayoutColumnRec[]>(kLayoutColumnEntries);
  LayoutState->ColumnsNeedInit = 1;
}

// The record is read as raw bytes, so its packed field order and size are the storage format.
void ReadLayoutSettings(TSignLayoutRec& s) { ReadSection(kLayoutSection, &s, sizeof s); }

void WriteLayoutSettings(const TSignLayoutRec& s) { WriteSection(kLayoutSection, &s, sizeof s); }

std::string LayoutFontName(const TSignLayoutRec& s) {
  // The first byte is the length; the cap at 40 keeps a bad length from reading past the 41-byte
  // array.
  return std::string(reinterpret_cast<const char*>(s.FontName) + 1, std::min<size_t>(+s.FontName[0], 40));
}

// Names longer than 40 characters are cut. Old characters may remain behind the new ones, but the
// length byte hides them.
void SetLayoutFontName(TSignLayoutRec& s, const std::string& name) {
  const size_t n = std::min<size_t>(+name.size(), 40);
  s.FontName[0] = uint8_t(n);
  std::memcpy(s.FontName + 1, name.data(), n);
}

float UsableWidth(const TSignLayoutRec& s) { return s.PlateWidth - s.MarginLeft - s.MarginRight; }

float UsableHeight(const TSignLayoutRec& s) {
  return s.PlateHeight - s.MarginTop - s.MarginBottom;
}

// Together with GapBudget this makes up the usable height: 200 at 60 percent gives 120 for text
// and 80 for gaps.
float TextShare(const TSignLayoutRec& s) { return UsableHeight(s) * s.Percent / 100.0f; }

float GapBudget(const TSignLayoutRec& s) { return UsableHeight(s) * (100.0f - s.Percent) / 100.0f; }

// A header or footer gap counts only when its line has a height: 200 less a header of 20 and its
// gap of 5 leaves 175.
float TableBodyHeight(const TSignLayoutRec& s) {
  float b = UsableHeight(s);
  if (s.HeaderHeight > 0) b -= s.HeaderHeight + s.HeaderGap;
  if (s.FooterHeight > 0) b -= s.FooterHeight + s.FooterGap;
  return b;
}

namespace {

// Clamped so that row numbers stay inside the list whatever the stored count is.
int32_t RowsOf(const TSignLayoutRec& s) { return std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows); }

int32_t ColumnsOf(const TSignLayoutRec& s) {
  return std::clamp<int32_t>(+s.ColumnCount, 1, kLayoutMaxColumns);
}

// Gaps spread with the ratio r of row k's height to the last free one: row k
// gets r shares of the free budget, every other free gap one.
bool SpreadGaps(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float r) {
  // Without a usable ratio the gaps stay as they are and the problem is reported.
  if (!(r > 0)) return true;
  if (rows[k].GapLocked) return false;
  const int32_t n = RowsOf(s);
  bool problem = false;
  float locked = 0;
  int32_t m = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (i == k) continue;
    if (rows[i].GapLocked)
      locked += rows[i].Gap;
    else
      ++m;
  }
  if (m == 0) problem = true;
  // Budget 80 with 20 locked, r = 2 and two other free gaps: g = 60 / 4 = 15, row k gets 30, and
  // 30 + 15 + 15 + 20 is 80 again.
  float g = (GapBudget(s) - locked) / (r + float(m));
  if (!(g > 0)) {
    problem = true;
    g = 0;
  }
  rows[k].Gap = r * g;
  rows[k].GapLocked = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (i != k && !rows[i].GapLocked) rows[i].Gap = g;
  return problem;
}

}  // namespace

// Each row has one gap: 200 usable at 60 percent with 4 rows gives heights of 30 and gaps of 20.
void InitLayoutRows(const TSignLayoutRec& s, TLayoutRowRec* rows) {
  const float n = float(RowsOf(s));
  const float u = UsableHeight(s);
  const float h = u * s.Percent / (100.0f * n);
  const float g = (u - n * h) / n;
  // Fills entries beyond the row count too, so rows added later by a higher count start with
  // weight 1.
  for (int32_t i = 0; i < kLayoutRowEntries; ++i) rows[i] = TLayoutRowRec{1.0f, h, 0, g, 0};
}

void SpreadRowsByWeight(const TSignLayoutRec& s, TLayoutRowRec* rows) {
  const int32_t n = RowsOf(s);
  float sum = 0;
  for (int32_t i = 1; i <= n; ++i) sum += rows[i].Weight;
  // With no weight to share by, the rows and their locks stay unchanged.
  if (!(sum > 0)) return;
  const float t = TextShare(s), g = GapBudget(s) / float(n);
  for (int32_t i = 1; i <= n; ++i) {
    // Weights 2, 1, 1 and a text share of 120 give heights 60, 30, 30.
    rows[i].Height = t * rows[i].Weight / sum;
    rows[i].Gap = g;
    rows[i].HeightLocked = rows[i].GapLocked = 0;
  }
}

// Keeps the proportions among heights and among gaps, where SpreadRowsByWeight makes the gaps
// equal. Locked values are scaled as well and then unlocked; a zero sum gives factor 0 instead of
// a division by zero.
void ScaleRowsToPercent(const TSignLayoutRec& s, TLayoutRowRec* rows) {
  const int32_t n = RowsOf(s);
  float heights = 0, gaps = 0;
  for (int32_t i = 1; i <= n; ++i) {
    heights += rows[i].Height;
    gaps += rows[i].Gap;
  }
  const float fh = heights > 0 ? TextShare(s) / heights : 0.0f;
  const float fg = gaps > 0 ? GapBudget(s) / gaps : 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    rows[i].Height *= fh;
    rows[i].Gap *= fg;
    rows[i].HeightLocked = rows[i].GapLocked = 0;
  }
}

bool SetRowWeight(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v) {
  const int32_t n = RowsOf(s);
  if (k < 1 || k > n) return false;
  bool problem = false;
  rows[k].Weight = v;
  // Unlocked before the sums, so row k counts among the free weights and takes its new height
  // below.
  rows[k].HeightLocked = 0;
  float freeWeights = 0, lockedHeights = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (rows[i].HeightLocked)
      lockedHeights += rows[i].Height;
    else
      freeWeights += rows[i].Weight;
  }
  // f is the height per unit of weight. Share 120 with 30 locked and free weights 2 and 1 gives 90
  // / 3 = 30, so heights 60 and 30.
  float f = freeWeights != 0 ? (TextShare(s) - lockedHeights) / freeWeights : 0.0f;
  if (freeWeights == 0 || !(f > 0)) {
    f = 0;
    problem = true;
  }
  float last = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (rows[i].HeightLocked) continue;
    rows[i].Height = rows[i].Weight * f;
    last = rows[i].Height;
  }
  float r = 0;
  if (last > 0)
    r = rows[k].Height / last;
  else
    problem = true;
  // SpreadGaps stands first so that an earlier problem can't short-circuit the call and leave the
  // gaps unadjusted.
  return SpreadGaps(s, rows, k, r) || problem;
}

bool SetRowHeight(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v) {
  const int32_t n = RowsOf(s);
  if (k < 1 || k > n) return false;
  bool problem = false;
  float freeHeights = 0, lockedHeights = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (i == k) continue;
    if (rows[i].HeightLocked)
      lockedHeights += rows[i].Height;
    else
      freeHeights += rows[i].Height;
  }
  const float t = TextShare(s);
  // The height is cut to what the locked rows leave: share 120 with 30 locked turns 100 into 90.
  if (v + lockedHeights > t) {
    v = t - lockedHeights;
    problem = true;
  }
  rows[k].Height = v;
  rows[k].HeightLocked = 1;
  // Three rows of 40 with row 1 set to 60: f = 60 / 80 = 0.75, so the others shrink to 30.
  float f = freeHeights != 0 ? (t - v - lockedHeights) / freeHeights : 0.0f;
  if (freeHeights == 0 || !(f > 0)) {
    f = 0;
    problem = true;
  }
  float last = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (i == k || rows[i].HeightLocked) continue;
    rows[i].Height *= f;
    last = rows[i].Height;
  }
  float r = 0;
  if (last > 0) {
    r = v / last;
    // Weights are rebuilt from the heights, locked rows included, with the last free row as 1:
    // heights 60, 30, 30 become 2, 1, 1.
    for (int32_t i = 1; i <= n; ++i) rows[i].Weight = rows[i].Height / last;
  } else {
    problem = true;
  }
  return SpreadGaps(s, rows, k, r) || problem;
}

// Works within the gap budget alone; heights and weights stay. Four gaps of 20 with one set to 50
// leave 30 for the other three, 10 each.
bool SetRowGap(const TSignLayoutRec& s, TLayoutRowRec* rows, int32_t k, float v) {
  const int32_t n = RowsOf(s);
  if (k < 1 || k > n) return false;
  bool problem = false;
  float freeGaps = 0, lockedGaps = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (i == k) continue;
    if (rows[i].GapLocked)
      lockedGaps += rows[i].Gap;
    else
      freeGaps += rows[i].Gap;
  }
  const float g = GapBudget(s);
  if (v + lockedGaps > g) {
    v = g - lockedGaps;
    problem = true;
  }
  rows[k].Gap = v;
  rows[k].GapLocked = 1;
  float f = freeGaps != 0 ? (g - v - lockedGaps) / freeGaps : 0.0f;
  if (freeGaps == 0 || !(f > 0)) {
    f = 0;
    problem = true;
  }
  for (int32_t i = 1; i <= n; ++i)
    if (i != k && !rows[i].GapLocked) rows[i].Gap *= f;
  return problem;
}

float TableRowHeight(const TSignLayoutRec& s) {
  const int32_t rows = std::max<int32_t>(+s.TableRows, 1);
  return TableBodyHeight(s) / float(rows) * s.Percent / 100.0f;
}

// Gaps lie only between rows, one fewer than the rows, unlike the row layout: body 180 with 6 rows
// of 24 gives 36 / 5 = 7.2.
float TableRowGap(const TSignLayoutRec& s, float rowHeight) {
  const int32_t rows = std::max<int32_t>(+s.TableRows, 1);
  if (rows == 1) return 0;
  return (TableBodyHeight(s) - float(rows) * rowHeight) / float(rows - 1);
}

bool TablePercentFromHeight(TSignLayoutRec& s, float& rowHeight, float& rowGap) {
  const int32_t rows = std::max<int32_t>(+s.TableRows, 1);
  const float b = TableBodyHeight(s);
  s.Percent = b != 0 ? float(rows) * rowHeight * 100.0f / b : 99.0f;
  bool capped = false;
  // Written negated so that NaN is capped too. Six rows of 31 in a body of 180 make 103.3 percent;
  // at 99 the height becomes 29.7 and the gap 0.36.
  if (!(s.Percent <= 99)) {
    s.Percent = 99;
    capped = true;
    rowHeight = TableRowHeight(s);
  }
  rowGap = TableRowGap(s, rowHeight);
  return capped;
}

void TableHeightFromPercent(const TSignLayoutRec& s, float& rowHeight, float& rowGap) {
  rowHeight = TableRowHeight(s);
  rowGap = TableRowGap(s, rowHeight);
}

// share is the part of the usable width given to columns: 400 wide, 4 columns and 0.8 give widths
// of 80 and gaps of 80 / 3. Existing edits, locks and alignments are overwritten.
void InitLayoutColumns(TSignLayoutRec& s, float share, TLayoutColumnRec* columns) {
  if (s.ColumnCount < 1) s.ColumnCount = 1;
  const float c = float(ColumnsOf(s));
  const float uw = UsableWidth(s);
  const float w = uw / (c / share);
  const float gap = c > 1 ? (uw - c * w) / (c - 1) : 0.0f;
  for (int32_t i = 0; i < kLayoutColumnEntries; ++i) columns[i] = TLayoutColumnRec{w, 0, gap, 0, 'Z'};
  // The last column has nothing after it.
  columns[ColumnsOf(s)].Gap = 0;
}

// Growing by 50 with free gaps of 30 in total sets those gaps to 0 and takes the other 20 in equal
// parts from the free widths of other columns.
bool SetColumnWidth(const TSignLayoutRec& s, TLayoutColumnRec* columns, int32_t k, float& v) {
  const int32_t c = ColumnsOf(s);
  if (k < 1 || k > c) return false;
  float d = v - columns[k].Width;
  // The free gaps (the last column's never counts) give or take first.
  float gapSum = 0;
  int32_t gapCount = 0;
  for (int32_t i = 1; i < c; ++i)
    if (!columns[i].GapLocked) {
      gapSum += columns[i].Gap;
      ++gapCount;
    }
  bool beep = false;
  if (d > 0) {
    if (d >= gapSum) {
      for (int32_t i = 1; i < c; ++i)
        if (!columns[i].GapLocked) columns[i].Gap = 0;
      d -= gapSum;
    } else {
      // gapCount can't be 0 here, since gapSum is above a positive d.
      for (int32_t i = 1; i < c; ++i)
        if (!columns[i].GapLocked) columns[i].Gap -= d / float(gapCount);
      d = 0;
    }
    if (d > 0) {
      float widthSum = 0;
      int32_t widthCount = 0;
      for (int32_t i = 1; i <= c; ++i)
        if (i != k && !columns[i].WidthLocked) {
          widthSum += columns[i].Width;
          ++widthCount;
        }
      // When the other widths can't cover the rest, they stay and v is lowered by the shortfall.
      if (widthCount == 0 || !(d < widthSum)) {
        v -= d;
        beep = true;
      } else {
        for (int32_t i = 1; i <= c; ++i)
          if (i != k && !columns[i].WidthLocked) columns[i].Width -= d / float(widthCount);
      }
    }
  } else if (d < 0 && gapCount > 0) {
    // A narrower column hands its width to the free gaps equally; with none free, the width stays
    // unassigned.
    for (int32_t i = 1; i < c; ++i)
      if (!columns[i].GapLocked) columns[i].Gap -= d / float(gapCount);
  }
  columns[k].Width = v;
  return beep;
}

bool SetColumnGap(const TSignLayoutRec& s, TLayoutColumnRec* columns, int32_t k, float& v) {
  const int32_t c = ColumnsOf(s);
  if (k < 1 || k > c) return false;
  // Nothing follows the last column, so its gap is stored without moving anything.
  if (k == c) {
    columns[k].Gap = v;
    return false;
  }
  float d = v - columns[k].Gap;
  float widthSum = 0;
  int32_t widthCount = 0;
  for (int32_t i = 1; i <= c; ++i)
    if (!columns[i].WidthLocked) {
      widthSum += columns[i].Width;
      ++widthCount;
    }
  // The free widths give first, none below 1 mm.
  if (widthCount > 0) {
    // Column k's own width gives too. A negative d also takes this path and widens the free
    // columns.
    if (widthSum - float(widthCount) > d) {
      for (int32_t i = 1; i <= c; ++i)
        if (!columns[i].WidthLocked) columns[i].Width -= d / float(widthCount);
      d = 0;
    } else if (widthSum > float(widthCount)) {
      // Widths 5 and 5 can give 8 in all; with d = 12 both become 1 and 4 is left for the other
      // gaps.
      d -= widthSum - float(widthCount);
      for (int32_t i = 1; i <= c; ++i)
        if (!columns[i].WidthLocked) columns[i].Width = 1.0f;
    }
  }
  bool beep = false;
  if (d > 0) {
    float gapSum = 0;
    int32_t gapCount = 0;
    for (int32_t i = 1; i < c; ++i)
      if (i != k && !columns[i].GapLocked) {
        gapSum += columns[i].Gap;
        ++gapCount;
      }
    if (gapCount == 0 || !(d < gapSum)) {
      v -= d;
      beep = true;
    } else {
      for (int32_t i = 1; i < c; ++i)
        if (i != k && !columns[i].GapLocked) columns[i].Gap -= d / float(gapCount);
    }
  }
  columns[k].Gap = v;
  return beep;
}

// Matches the numbering of PlaceTableLine: header if present, then cells, then footer.
int32_t TableFieldCount(const TSignLayoutRec& s) {
  int32_t n = ColumnsOf(s) * std::max<int32_t>(+s.TableRows, 1);
  if (s.HeaderHeight > 0) ++n;
  if (s.FooterHeight > 0) ++n;
  return n;
}

// i counts from 0, so the rows above are 1..i and the row itself is entry i + 1; i must stay below
// the row count.
TLayoutField PlaceRowLine(const TSignLayoutRec& s, const TLayoutRowRec* rows, int32_t i, float ox,
                          float oy) {
  TLayoutField f;
  float top = s.PlateHeight - s.MarginTop + oy;
  for (int32_t j = 1; j <= i; ++j) top -= rows[j].Height + rows[j].Gap;
  const TLayoutRowRec& row = rows[i + 1];
  const float uw = UsableWidth(s);
  f.Height = row.Height;
  // Half the gap lies above the row and half below: top 160, height 30 and gap 20 give Y = 120.
  f.Y = top - row.Height - row.Gap / 2;
  f.X = ox + s.MarginLeft;
  if (s.Alignment == 'R')
    f.X += uw;
  else if (s.Alignment == 'Z')
    f.X += uw / 2;
  f.MaxWidth = uw;
  // Ten times the row pitch over the height: gap 20 and height 30 give 16.67.
  f.LineSpacing = row.Height != 0 ? (row.Gap + row.Height) * 10.0f / row.Height : 0.0f;
  f.Alignment = uint8_t(s.Alignment);
  return f;
}

TLayoutField PlaceTableLine(const TSignLayoutRec& s, const TLayoutColumnRec* columns,
                            float rowHeight, float rowGap, int32_t i, float ox, float oy) {
  TLayoutField f;
  const float uw = UsableWidth(s);
  // Set before the branches, so header and footer carry the spacing of the body rows too.
  f.LineSpacing = rowHeight != 0 ? (rowGap + rowHeight) * 10.0f / rowHeight : 0.0f;
  const bool header = s.HeaderHeight > 0;
  const int32_t rows = std::max<int32_t>(+s.TableRows, 1);
  const int32_t cells = ColumnsOf(s) * rows;
  int32_t j = header ? i - 1 : i;
  if (header && i == 0) {
    f.Y = oy + s.PlateHeight - s.MarginTop - s.HeaderHeight;
    f.X = ox + s.MarginLeft + uw / 2;
    f.MaxWidth = uw;
    f.Height = s.HeaderHeight;
    f.Alignment = 'Z';
    return f;
  }
  // An index past the cells is placed as the footer, so callers keep i below TableFieldCount.
  if (j >= cells) {
    f.Y = oy + s.MarginBottom;
    f.X = ox + s.MarginLeft + uw / 2;
    f.MaxWidth = uw;
    f.Height = s.FooterHeight;
    f.Alignment = 'Z';
    return f;
  }
  // Cells run down a column before the next begins: with 6 rows, j = 8 is the third row of the
  // second column.
  const int32_t c = j / rows, r = j % rows;
  float t = s.MarginTop;
  if (header) t += s.HeaderHeight + s.HeaderGap;
  // Y is the row's lower edge, so r + 1 heights but only r gaps lie above it.
  f.Y = oy + s.PlateHeight - t - float(r + 1) * rowHeight - float(r) * rowGap;
  float x = ox + s.MarginLeft;
  for (int32_t k = 1; k <= c; ++k) x += columns[k].Width + columns[k].Gap;
  const TLayoutColumnRec& col = columns[c + 1];
  if (col.Alignment == 'R')
    x += col.Width;
  else if (col.Alignment != 'L')
    x += col.Width / 2;
  f.X = x;
  f.MaxWidth = col.Width;
  f.Height = rowHeight;
  f.Alignment = uint8_t(col.Alignment);
  return f;
}

}  // namespace zarn
