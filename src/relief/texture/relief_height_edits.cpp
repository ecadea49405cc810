/*
 * Changes the heights of the whole current relief: replaces a band of heights, tilts the relief,
 * or staggers its rows by one cell. The menu at the end leads to a tool that collects picks or
 * typed values and turns them into counts, and a worker then copies the relief row by row from the
 * backup into a new current file. Each tilt variant comes down to two totals, the counts added at
 * the last column and at the last row, which TiltRelief applies. A worker that fails puts the
 * backup back, and the drawing is redrawn after a successful tilt or stagger.
 */
#include "relief/texture/relief_height_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_pickers.h"
#include "relief/texture/relief_row_files.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42, kTextRange = 27, kTextRead = 28, kTextWrite = 8;
constexpr uint8_t kReliefView = 7;
constexpr int16_t kBlack = 274, kWhite = 15;
constexpr int16_t kValueColumn = 40;
constexpr int16_t kPickMarkType = 1, kPickMarkColour = 13;


bool IsEmpty(int32_t v) { return v < kLowestSetCell; }

std::string Real(uint8_t width, uint8_t decimals, double value) {
  std::string s;
  RealToText(width, decimals, s, float(value));
  return s;
}

// The current relief renamed to RELAR0.BAK and opened beside the new
// current relief; Fail puts the backup back.
struct TRewrite {
  TReliefRowFile In, Out;
  TReliefHeader Header{};

  bool Begin() {
    // When Begin returns false, what had been started is already undone and the caller just
    // returns. After true, the caller must finish with End, or with Fail, which restores the old
    // relief.
    SaveReliefBackup();
    // A rename that failed leaves the relief where it was: nothing to put back.
    if (FileExists(CurrentReliefName())) return false;
    if (!In.Open(ReliefBackupName())) {
      Fail(0);
      return false;
    }
    if (!In.ReadHeader(Header)) {
      Fail(kTextRead);
      return false;
    }
    CheckReliefHeaderQuiet(Header);
    if (!Out.Create(CurrentReliefName())) {
      Fail(kTextWrite);
      return false;
    }
    return true;
  }
  // Closes both and puts the backup back; the text, unless 0, is shown.
  void Fail(uint16_t text) {
    // Both files are closed before the backup goes back, since an open file can block the rename.
    In.Close();
    Out.Close();
    RestoreReliefBackup();
    ClearProgressBar();
    if (text != 0) ShowError(text);
  }
  void End() {
    In.Close();
    Out.Close();
    ClearProgressBar();
  }
};

// A window of value rows edited in turn at column 40 with 3 decimals.
struct TValueRow {
  int16_t Label;
  // Points at the caller's variable, which is edited in place, so it must outlive the window and
  // is not to be used after a cancel.
  float* Value;
  float Min, Max;
};

// Enter, Tab or PgDn move down, up or PgUp up, a click on a row selects it;
// OK (or, with functionKeysEnd, any function key) ends, and Enter on the
// last row too when enterOnLastEnds. False when cancelled.
bool EditValueRows(TWindowRec& window, const TButtonRec& ok, const TButtonRec& cancel,
                   int16_t firstRow, std::vector<TValueRow> rows, bool enterOnLastEnds) {
  auto show = [&](size_t i) {
    WriteTextCellPlain(2, int16_t(firstRow + i), GetText(rows[i].Label, -37), kBlack, kWhite);
    WriteTextCellPlain(kValueColumn, int16_t(firstRow + i), Real(8, 3, *rows[i].Value), kBlack,
                       kWhite);
  };
  for (size_t i = 0; i < rows.size(); ++i) show(i);
  const int16_t lastRow = int16_t(firstRow + rows.size() - 1);
  size_t current = 0;
  while (true) {
    const TValueRow& r = rows[current];
    const int16_t row = int16_t(firstRow + current);
    uint8_t exit = kExitNone;
    EditRealField3(*r.Value, kValueColumn, row, r.Max, r.Min, exit);
    show(current);
    // Starts as the current row, so a different value afterwards means that another row was
    // clicked. The click then decides, and the key is left aside.
    int32_t clicked = row;
    CheckOkCancelClick(16, int16_t(firstRow * 16), int16_t(window.X2 - 8),
                       int16_t((lastRow + 1) * 16), firstRow, lastRow, ok, cancel, clicked,
                       exit);
    if (exit == kExitCancel) return false;
    if (exit == kExitF1 || (exit >= kExitF2 && exit <= kExitF10)) return true;
    const bool down = exit == kExitAccept || exit == kExitDown || exit == kExitPageDown;
    if (clicked != row) {
      current = size_t(clicked - firstRow);
    } else if (down) {
      // On the last row Down and PgDn stay where they are; Enter ends the input if the caller
      // asked for that.
      if (current + 1 < rows.size())
        ++current;
      else if (enterOnLastEnds && exit == kExitAccept)
        return true;
    } else if (exit == kExitUp || exit == kExitPageUp) {
      if (current > 0) --current;
    }
  }
}

bool ValueWindow(int16_t caption, int16_t windowRows, const std::vector<int16_t>& notes,
                 std::vector<TValueRow> rows, bool enterOnLastEnds) {
  HideCursor();
  SetArrowCursor();
  TWindowRec window;
  TButtonRec cancel, ok;
  OpenOkCancelWindow(window, 0, 50, windowRows, GetText(caption, -39), cancel, ok);
  DrawInsetField(int16_t(window.X1 + 4), int16_t(window.Y1 + 27), int16_t(window.X2 - 4),
                 int16_t(window.Y2 - 4), 0);
  // Notes fill the rows from 2 on and the values follow directly: two notes put three values on
  // rows 4 to 6. windowRows has to leave room for both.
  int16_t row = 2;
  for (int16_t note : notes) WriteTextCellPlain(2, row++, GetText(note, -46), kBlack, kWhite);
  const bool accepted = EditValueRows(window, ok, cancel, row, std::move(rows), enterOnLastEnds);
  CloseWindow(window);
  return accepted;
}

// A pick that must end with the left button; the cell is marked.
bool PickMarked(const std::string& prompt, float& x, float& y, uint8_t rubberBand,
                TPickedCell& cell) {
  int32_t colour = 0;
  if (!ReliefPickLoop(prompt, x, y, rubberBand, 1, ZWarning, cell.Column, cell.Row, cell.Height,
                      colour)) {
    WaitMouseRelease();
    return false;
  }
  SetColorMode(platform::kRop2CopyPen, kPickMarkColour);
  DrawMarker(kPickMarkType, x, y);
  Beep();
  // Without this wait the button still held down could end the next pick at once.
  WaitMouseRelease();
  return true;
}

bool PickTwo(TPickedCell& a, TPickedCell& b) {
  const std::string prompt = GetText(1330, -39);
  // Both picks share x and y, so the second, with its rubber band on, starts from the first point.
  // A cancelled first pick skips the second.
  float x = 0, y = 0;
  return PickMarked("1. " + prompt, x, y, 0, a) && PickMarked("2. " + prompt, x, y, 1, b);
}

}  // namespace

// --- Replace a height band -------------------------------------------------------------

bool ReplaceHeightCells(int32_t lower, int32_t upper, int32_t value) {
  // Both limits belong to the band: with 10 to 20 replaced by 15, a count of 20 becomes 15 and 21
  // stays.
  TRewrite rw;
  if (!rw.Begin()) return false;
  TReliefHeader h = rw.Header;
  const int32_t columns = h.Columns, rows = h.Rows;
  const int16_t newValue = int16_t(std::clamp(value, -32767, 32767));
  std::vector<int16_t> row(size_t(std::max(columns, 1)));
  int32_t least = 32767, greatest = -32767;
  bool any = false;
  // Holds the header's place in the file; it is written again after the rows, once the new range
  // is known.
  if (!rw.Out.WriteHeader(h)) {
    rw.Fail(kTextWrite);
    return false;
  }
  OpenProgressBar(rows);
  for (int32_t l = 0; l < rows; ++l) {
    if (!rw.In.ReadRow(l, columns, row.data())) {
      rw.Fail(kTextRead);
      return false;
    }
    for (int16_t& v : row) {
      // The band is tested before emptiness, so an empty cell whose stored count lies in the band
      // is filled as well and then counts towards the new range if the new value is a set one.
      if (v >= lower && v <= upper) v = newValue;
      if (IsEmpty(v)) continue;
      least = std::min<int32_t>(least, v);
      greatest = std::max<int32_t>(greatest, v);
      any = true;
    }
    if (!rw.Out.WriteRow(l, columns, row.data())) {
      rw.Fail(kTextWrite);
      return false;
    }
    AdvanceProgressBar(l);
  }
  // With no set cell left there is no range to measure, and the header keeps the old one.
  if (any) {
    h.MinHeight = int16_t(least);
    h.MaxHeight = int16_t(greatest);
    h.MinZ = float(least) * h.HeightStep;
    h.MaxZ = float(greatest) * h.HeightStep;
  }
  if (!rw.Out.WriteHeader(h)) {
    rw.Fail(kTextWrite);
    return false;
  }
  rw.End();
  return true;
}

void ReplaceHeightRange() {
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName())) return;
  const TReliefHeader h = file.Header();
  WriteStatusLine(0, GetText(1469, -39) + GetText(1470, -39), kStatusWhite, kStatusBlack);
  // The limits start crossed, at the far ends of the header's range. For a relief of 0 to 500, a
  // first cell of 120 sets both to 120, and a later 300 moves just the greatest.
  int32_t least = h.MaxHeight, greatest = h.MinHeight;
  int32_t lastColumn = -1, lastRow = -1;
  auto shown = [&](int32_t v) {
    return double(v) * h.HeightStep + (ZWarning != 0 ? h.ZOffset : 0.0f);
  };
  auto showLimit = [&](int16_t column, const char* label, int32_t v) {
    int16_t background = 0, text = 0;
    ReadoutColours(CellColourIndex(h, v), background, text);
    WriteReadout(2, column, label + Real(7, 3, shown(v)), text, background);
  };
  while (true) {
    int32_t column = -1, row = -1;
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    const uint8_t buttons = GetMouseButtons();
    if (buttons == kButtonRight) break;
    // Each cell is handled once, as the cursor enters it; those entered with the left button held
    // widen the range.
    if (column < 0 || (column == lastColumn && row == lastRow)) continue;
    lastColumn = column;
    lastRow = row;
    const int16_t v = file.Cell(column, row);
    ShowShortReadout(h, column, row, v, 1, 2, CellColourIndex(h, v), ZWarning);
    if (buttons != kButtonLeft) continue;
    if (v < least) {
      least = v;
      showLimit(41, "ZMin=", v);
    }
    if (v > greatest) {
      greatest = v;
      showLimit(56, "ZMax=", v);
    }
  }
  EndReadouts();
  // The relief must be closed here, because ReplaceHeightCells renames it to the backup.
  file.Close();
  WaitMouseRelease();
  if (greatest < least) {
    DrawIdleStatusLine();
    return;
  }
  // The dialog takes absolute heights (with the Z offset).
  auto mm = [&](double count) { return float(count * h.HeightStep + h.ZOffset); };
  // With a step of 0.1 and an offset of 5, picked counts 120 and 300 are offered as 17 and 35, and
  // the replacement starts at their middle, 26.
  float lower = mm(least), upper = mm(greatest), value = mm((double(least) + greatest) / 2.0);
  const float low = mm(-32767), high = mm(32767);
  const bool accepted = ValueWindow(1335, 8, {451, 452},
                                    {{453, &lower, low, high},
                                     {454, &upper, low, high},
                                     {455, &value, low, high}},
                                    true);
  if (accepted) {
    // Reverses mm: 17 becomes (17 - 5) / 0.1 = 120. Clamping before rounding keeps the result
    // within the range of a stored count.
    auto count = [&](float v) {
      return RoundToInt(std::clamp((double(v) - h.ZOffset) / h.HeightStep, -32767.0, 32767.0));
    };
    ReplaceHeightCells(count(lower), count(upper), count(value));
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  }
  ClearStatusLine();
}

// --- Tilt -------------------------------------------------------------------------------

namespace {

// Rows go through memory in blocks of about this many cells.
constexpr int32_t kBlockCells = 1 << 18;

// The least and greatest tilted cell of a row (empty cells left out).
ZARN_VECTOR_SELECTS void TiltedRange(const int16_t* row, const int32_t* columnShift, int32_t n,
                                     int32_t shift, int32_t& least, int32_t& greatest) {
  // Local limits and selects in place of branches let the loop work on several cells at once.
  int32_t lo = least, hi = greatest;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = row[i];
    const int32_t t = v + shift + columnShift[i];
    const bool empty = v < kLowestSetCell;
    lo = empty ? lo : std::min(lo, t);
    hi = empty ? hi : std::max(hi, t);
  }
  least = lo;
  greatest = hi;
}

// The tilted cells lowered by the least, which the range check keeps within
// 0..32767; empty cells stay.
ZARN_VECTOR_SELECTS void TiltRow(int16_t* row, const int32_t* columnShift, int32_t n,
                                 int32_t shift, int32_t least) {
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = row[i];
    // A count of 100 with a row shift of 5, a column shift of 10 and a least of 40 becomes 75.
    const int32_t t = v + shift + columnShift[i] - least;
    row[i] = int16_t(v < kLowestSetCell ? v : std::clamp(t, 0, 32767));
  }
}

}  // namespace

// The tilt is linear from 0 at the left column and top row to tiltX at the last column and tiltY
// at the last row. A first pass finds the tilted range and changes nothing, so a tilt that does
// not fit is refused with the relief untouched; the second pass writes.
bool TiltRelief(int32_t tiltX, int32_t tiltY) {
  TReliefHeader current{};
  ReadCurrentReliefHeader(current);
  if (int64_t(current.MinHeight) + tiltX + tiltY < -32767 ||
      int64_t(current.MaxHeight) + tiltX + tiltY > 32767) {
    ShowError(kTextRange);
    return false;
  }
  const int32_t columns = std::max<int32_t>(current.Columns, 1), rows = current.Rows;
  // A relief one column or one row wide has no tilt along it.
  std::vector<int32_t> columnShift(size_t(columns), 0);
  // With 101 columns and a tiltX of 50, column 0 gets 0, column 50 gets 25 and column 100 gets 50.
  // Every row uses the same table.
  if (columns > 1)
    for (int32_t i = 0; i < columns; ++i)
      columnShift[size_t(i)] = RoundToInt(double(i) * tiltX / (columns - 1));
  auto rowShift = [&](int32_t l) {
    return rows > 1 ? RoundToInt(double(l) * tiltY / (rows - 1)) : 0;
  };
  // A relief 1000 columns wide is handled 262 rows at a time, which saves file calls without
  // loading it whole.
  const int32_t blockRows = std::max(1, kBlockCells / columns);
  std::vector<int16_t> block(size_t(blockRows) * size_t(columns));
  // First the least and greatest tilted cell, read from the relief before
  // anything changes: the rows are lowered by the least, so the tilted span
  // must fit 0..32767, or the tilt is refused and the relief stays.
  int32_t least = std::numeric_limits<int32_t>::max();
  int32_t greatest = std::numeric_limits<int32_t>::min();
  {
    // This reader lives in its own block, so that it is gone before TRewrite renames the file.
    TReliefRowFile in;
    if (!in.Open(CurrentReliefName())) {
      ShowError(kTextRead);
      return false;
    }
    // Both passes share one bar: this one fills the first half, the writing pass the second.
    OpenProgressBar(2 * rows);
    for (int32_t l = 0; l < rows; l += blockRows) {
      const int32_t n = std::min(blockRows, rows - l);
      if (!in.ReadRows(l, n, columns, block.data())) {
        ClearProgressBar();
        ShowError(kTextRead);
        return false;
      }
      for (int32_t k = 0; k < n; ++k)
        TiltedRange(block.data() + size_t(k) * size_t(columns), columnShift.data(), columns,
                    rowShift(l + k), least, greatest);
      AdvanceProgressBar(l);
    }
  }
  if (greatest < least) least = greatest = 0;
  // A tilted range of -20000 to 12767 spans 32767 and just passes. The difference is taken in 64
  // bits so that it cannot overflow.
  if (int64_t(greatest) - least > 32767) {
    ClearProgressBar();
    ShowError(kTextRange);
    return false;
  }
  TRewrite rw;
  if (!rw.Begin()) {
    ClearProgressBar();
    return false;
  }
  TReliefHeader h = rw.Header;
  // The range is known from the first pass, so the header is final when written and needs no
  // second write.
  const int32_t top = greatest - least;
  h.MinHeight = 0;
  h.MaxHeight = int16_t(top);
  h.MinZ = 0;
  h.MaxZ = float(top) * h.HeightStep;
  if (!rw.Out.WriteHeader(h)) {
    rw.Fail(kTextWrite);
    return false;
  }
  for (int32_t l = 0; l < rows; l += blockRows) {
    const int32_t n = std::min(blockRows, rows - l);
    if (!rw.In.ReadRows(l, n, columns, block.data())) {
      rw.Fail(kTextRead);
      return false;
    }
    for (int32_t k = 0; k < n; ++k)
      TiltRow(block.data() + size_t(k) * size_t(columns), columnShift.data(), columns,
              rowShift(l + k), least);
    if (!rw.Out.WriteRows(l, n, columns, block.data())) {
      rw.Fail(kTextWrite);
      return false;
    }
    AdvanceProgressBar(rows + l);
  }
  rw.End();
  return true;
}

namespace {

// The total that levels two points at positions a and b along one
// direction of `count` cells: the rise from the earlier to the later one.
bool LevelTwoPoints(int32_t a, int32_t heightA, int32_t b, int32_t heightB, int32_t count,
                    int32_t& tilt) {
  // Two picks at the same position give no slope and would divide by zero. Otherwise the earlier
  // height less the later one is spread over the full width: 100 at column 10 and 150 at column 60
  // of 100 columns give -50 / 50 x 100 = -100.
  if (a == b) return false;
  const double rise = a < b ? double(heightA) - heightB : double(heightB) - heightA;
  tilt = RoundToInt(rise / std::abs(a - b) * count);
  return true;
}

}  // namespace

// The rows of the picks play no part: their heights are compared as if both lay in one row.
bool TiltAlongX(const TPickedCell& a, const TPickedCell& b, int32_t columns, int32_t& tiltX) {
  return LevelTwoPoints(a.Column, a.Height, b.Column, b.Height, columns, tiltX);
}

bool TiltAlongY(const TPickedCell& a, const TPickedCell& b, int32_t rows, int32_t& tiltY) {
  return LevelTwoPoints(a.Row, a.Height, b.Row, b.Height, rows, tiltY);
}

bool TiltThroughThreePoints(const TPickedCell (&p)[3], int32_t columns, int32_t rows,
                            int32_t& tiltX, int32_t& tiltY) {
  const bool oneColumn = p[0].Column == p[1].Column && p[1].Column == p[2].Column;
  const bool oneRow = p[0].Row == p[1].Row && p[1].Row == p[2].Row;
  const bool firstTwoSame = p[0].Column == p[1].Column && p[0].Row == p[1].Row;
  if (oneColumn || oneRow || firstTwoSame) return false;
  // The plane h = A c + B r + C through the three cells.
  const double c1 = p[1].Column - p[0].Column, r1 = p[1].Row - p[0].Row;
  const double c2 = p[2].Column - p[0].Column, r2 = p[2].Row - p[0].Row;
  const double h1 = double(p[1].Height) - p[0].Height, h2 = double(p[2].Height) - p[0].Height;
  // Cells (0, 0), (10, 0) and (0, 20) with heights 100, 120 and 140 give det 200 and a plane that
  // rises 2 per column and 2 per row.
  const double det = c1 * r2 - c2 * r1;
  if (det == 0) return false;  // on one line: no plane
  const double a = (h1 * r2 - h2 * r1) / det, b = (c1 * h2 - c2 * h1) / det;
  auto g = [&](double c, double r) {
    return p[0].Height + a * (c - p[0].Column) + b * (r - p[0].Row);
  };
  const int32_t minColumn = std::min({p[0].Column, p[1].Column, p[2].Column});
  const int32_t maxColumn = std::max({p[0].Column, p[1].Column, p[2].Column});
  const int32_t minRow = std::min({p[0].Row, p[1].Row, p[2].Row});
  const int32_t maxRow = std::max({p[0].Row, p[1].Row, p[2].Row});
  // Plane heights at three corners of the box around the picks give the opposing totals. In the
  // same example they are 100, 120 and 160, so 100 columns and 200 rows get -200 and -400. The
  // divisors cannot be 0, as picks in one column or one row were refused above.
  const double g1 = g(minColumn, minRow), g2 = g(maxColumn, minRow), g3 = g(maxColumn, maxRow);
  tiltX = RoundToInt((g1 - g2) * columns / (maxColumn - minColumn));
  tiltY = RoundToInt((g2 - g3) * rows / (maxRow - minRow));
  return true;
}

// b is negated because rows count down from the top: at a step of 0.1, 5 for both gives +50 at the
// last column and -50 at the last row. The clamp keeps the rounding within 32 bits.
void TiltByValues(const TReliefHeader& h, float a, float b, int32_t& tiltX, int32_t& tiltY) {
  tiltX = RoundToInt(std::clamp(double(a) / h.HeightStep, -1e9, 1e9));
  tiltY = RoundToInt(std::clamp(-double(b) / h.HeightStep, -1e9, 1e9));
}

void TiltByAngles(const TReliefHeader& h, float angle, float direction, int32_t& tiltX,
                  int32_t& tiltY) {
  const double rad = std::numbers::pi / 180.0;
  // The direction splits the angle before the tangent is taken. At 45 degrees and direction 0, tx
  // is 1 and ty 0: 200 columns of 0.5 are 100 wide, which at a step of 0.1 makes tiltX 1000.
  const double tx = std::tan(angle * rad * std::cos(direction * rad));
  const double ty = std::tan(angle * rad * std::sin(direction * rad));
  tiltX = RoundToInt(std::clamp(tx * h.Columns * h.CellX / h.HeightStep, -1e9, 1e9));
  tiltY = RoundToInt(std::clamp(ty * -double(h.Rows) * h.CellY / h.HeightStep, -1e9, 1e9));
}

// Kinds 1 and 2 level two picks along X or Y, 3 levels a plane through three picks, 4 takes two
// heights and 5 an angle with a direction. A cancelled or unusable input leaves accepted false,
// and the relief is not rewritten.
void TiltCommand(int16_t kind) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  int32_t tiltX = 0, tiltY = 0;
  bool accepted = false;
  if (kind == 1 || kind == 2) {
    TPickedCell a{}, b{};
    accepted = PickTwo(a, b) &&
               (kind == 1 ? TiltAlongX(a, b, h.Columns, tiltX) : TiltAlongY(a, b, h.Rows, tiltY));
  } else if (kind == 3) {
    // Each pick says what is asked and which point it is: a text written
    // once before the picks would go under the pick's own line and read-outs.
    const std::string prompt = GetText(481, -60);
    TPickedCell p[3]{};
    float x = 0, y = 0;
    accepted = PickMarked("1. " + prompt, x, y, 0, p[0]) &&
               PickMarked("2. " + prompt, x, y, 0, p[1]) &&
               PickMarked("3. " + prompt, x, y, 0, p[2]) &&
               TiltThroughThreePoints(p, h.Columns, h.Rows, tiltX, tiltY);
  } else if (kind == 4) {
    float a = 0, b = 0;
    // The limit follows the relief's top but is at least 100: a MaxHeight of 2000 at a step of 0.1
    // with an offset of 5 allows 205.
    const float limit =
        std::max(100.0f, float(h.MaxHeight) * h.HeightStep + h.ZOffset);
    accepted = ValueWindow(456, 7, {}, {{457, &a, -limit, limit}, {458, &b, -limit, limit}},
                           false);
    if (accepted) TiltByValues(h, a, b, tiltX, tiltY);
  } else if (kind == 5) {
    float angle = 0, direction = 0;
    accepted = ValueWindow(456, 7, {},
                           {{459, &angle, -45, 45}, {460, &direction, -360, 360}}, false);
    if (accepted) TiltByAngles(h, angle, direction, tiltX, tiltY);
  }
  // Two zero totals skip the rewrite, which would otherwise still lower the cells by their least.
  if (accepted && (tiltX != 0 || tiltY != 0) && TiltRelief(tiltX, tiltY))
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  ClearStatusLine();
}

// --- Stagger ----------------------------------------------------------------------------

bool InsertStaggerColumn(uint8_t parity) {
  // Rows of the given parity move one cell right, the others stay, and the free end repeats its
  // neighbour. With parity 1, cells 3 5 7 become 3 3 5 7 in row 1 and 3 5 7 7 in row 0.
  TReliefHeader current{};
  ReadCurrentReliefHeader(current);
  // Checked before the relief is renamed: without a column there is no cell to repeat, and the new
  // width must fit the header's 16-bit field.
  if (current.Columns == 0 || current.Columns >= 65534) {
    ShowError(kTextRange);
    return false;
  }
  TRewrite rw;
  if (!rw.Begin()) return false;
  TReliefHeader h = rw.Header;
  const int32_t columns = h.Columns, rows = h.Rows;
  // The height range in the header stays valid, because the added cells repeat values already in
  // the relief.
  h.Columns = uint16_t(columns + 1);
  if (!rw.Out.WriteHeader(h)) {
    rw.Fail(kTextWrite);
    return false;
  }
  std::vector<int16_t> row(size_t(columns) + 1);
  OpenProgressBar(rows);
  for (int32_t l = 0; l < rows; ++l) {
    const bool moved = (l & 1) == (parity & 1);
    // A moved row is read straight into its shifted place, which leaves cell 0 free for the copy.
    int16_t* cells = row.data() + (moved ? 1 : 0);
    if (!rw.In.ReadRow(l, columns, cells)) {
      rw.Fail(kTextRead);
      return false;
    }
    if (moved)
      row[0] = row[1];
    else
      row[size_t(columns)] = row[size_t(columns) - 1];
    if (!rw.Out.WriteRow(l, columns + 1, row.data())) {
      rw.Fail(kTextWrite);
      return false;
    }
    if (CheckEscAbort()) {
      // Esc puts the old relief back without a message.
      rw.Fail(0);
      return false;
    }
    AdvanceProgressBar(l);
  }
  rw.End();
  return true;
}

void StaggerRowsMenu() {
  DeleteReliefTempFiles();
  TWindowRec window;
  window.X1 = int16_t(ScreenLeft);
  window.X2 = int16_t(ScreenLeft + 336);
  window.Y1 = int16_t(ScreenTop);
  window.Y2 = int16_t(ScreenTop + 7 * 16 + 30);
  window.Rows = 9;
  OpenWindow(window);
  DrawWindowFrame(window, GetText(1336, -39));
  SetColor(kBlack);
  for (int16_t i = 0; i < 3; ++i)
    OutTextArial(window.X1 + 8, window.Y1 + 32 + (i + 3) * 16, GetText(int16_t(446 + i), -39));
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(window.X2 + 4);
  menu.Y = window.Y1;
  menu.Items[1] = GetText(446, -40);
  menu.Items[2] = GetText(447, -40);
  RunMenu(menu);
  CloseWindow(window);
  // Items count from 1 and parity from 0: the first choice moves rows 0, 2, 4 and the second rows
  // 1, 3, 5. Other results change nothing.
  if (menu.Selected == 1 || menu.Selected == 2) {
    if (InsertStaggerColumn(uint8_t(menu.Selected - 1)))
      RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  }
}

// --- The menu ---------------------------------------------------------------------------

void ReliefHeightMenuCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  // The order of the items matters: 2 to 6 become tilt kinds 1 to 5 by subtracting 1, so a new
  // item among them has to be matched below.
  const int item = RunMenuAtPointer(1337, {{1338, ""},
                                           {1339, ""},
                                           {1340, ""},
                                           {1341, ""},
                                           {1342, ""},
                                           {1343, ""},
                                           {1336, ""}});
  // The tools poll the mouse buttons themselves, so the click that chose the item must be over
  // before one starts.
  WaitMouseRelease();
  if (item == 1)
    ReplaceHeightRange();
  else if (item >= 2 && item <= 6)
    TiltCommand(int16_t(item - 1));
  else if (item == 7)
    StaggerRowsMenu();
}

}  // namespace zarn
