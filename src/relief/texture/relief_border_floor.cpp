/*
 * Streams relief files cell by cell into changed copies: a border is added, low cells are raised
 * to a floor, or heights are moved to a new base. Border and rebase run through TQuietCopy, whose
 * steps signal failure by a false return and a code in the shared ReliefState. They set that word
 * to 0 first and leave through Finish, which writes the last block and deletes the target if the
 * state is not 0. The floor works on TReliefRowFile and a temporary file instead, and shows its
 * own error text.
 */
#include "relief/texture/relief_border_floor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_row_files.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42, kTextRead = 28, kTextWrite = 8;
// Cells read and written at a time by the floor: about 1 MiB.
constexpr int32_t kFloorBlockCells = 1 << 19;
constexpr int32_t kMostBorderColumns = 32768;
constexpr int32_t kMostRows = 65535;
constexpr int16_t kStateAbort = 1, kStateUnreadable = 2, kStateTooLarge = 4;
// Set when a block read or write comes up short and no other code is there yet; ReadHeader turns
// it into the unreadable state.
constexpr int16_t kStateBlock = 1011;


// A source read and a target written through the quiet layer in records of
// one cell, in large blocks whatever the callers' pieces (a row each); an
// unfinished target is deleted.
template <typename Cell>
struct TQuietCopy {
  // The block stays 512 KiB for either cell type: 262144 records of int16_t or 131072 of float.
  static constexpr uint32_t kBlockRecords = (1u << 19) / sizeof(Cell);
  TFileVar In, Out;
  std::string Target;
  bool Created = false;
  std::vector<Cell> InBlock, OutBlock;
  // Cells InAt up to InEnd of InBlock are read but not yet handed out; the first OutEnd cells of
  // OutBlock wait to be written.
  size_t InAt = 0, InEnd = 0, OutEnd = 0;

  bool OpenSource(const std::string& name) {
    Assign(In, name);
    ResetFileQuiet(In, sizeof(Cell), 0);
    return In.IsOpen();
  }
  // The header is taken through the same block buffer as the cells, so the next Read continues
  // right behind it. It is counted in cells, so its size must divide evenly by the cell size. A
  // file that ends inside it counts as unreadable, while other codes of the quiet layer stay.
  bool ReadHeader(TReliefHeader& h) {
    if (Read(reinterpret_cast<Cell*>(&h), sizeof h / sizeof(Cell))) return true;
    if (ReliefState == kStateBlock) ReliefState = kStateUnreadable;
    return false;
  }
  bool CreateTarget(const std::string& name) {
    Target = name;
    Assign(Out, name);
    RewriteFileQuiet(Out, sizeof(Cell));
    Created = Out.IsOpen();
    return Created;
  }
  // Refills the block only when it is used up, so a request may span two blocks. On false the
  // first part of the cells may already be filled.
  bool Read(Cell* cells, uint32_t count) {
    while (count > 0) {
      if (InAt == InEnd) {
        InBlock.resize(kBlockRecords);
        uint32_t got = 0;
        BlockReadQuiet(In, InBlock.data(), kBlockRecords, got);
        InAt = 0;
        InEnd = got;
        if (got == 0) {
          // A code already set by the quiet layer says more than the general one, so it is kept.
          if (ReliefState <= 0) ReliefState = kStateBlock;
          return false;
        }
      }
      const size_t n = std::min<size_t>(count, InEnd - InAt);
      std::copy_n(InBlock.data() + InAt, n, cells);
      InAt += n;
      cells += n;
      count -= uint32_t(n);
    }
    return true;
  }
  bool Write(const void* cells, uint32_t count) {
    const Cell* from = static_cast<const Cell*>(cells);
    OutBlock.resize(kBlockRecords);
    while (count > 0) {
      // A full block is written only when more cells follow; the last block therefore stays in
      // memory until Finish.
      if (OutEnd == OutBlock.size() && !Flush()) return false;
      const size_t n = std::min<size_t>(count, OutBlock.size() - OutEnd);
      std::copy_n(from, n, OutBlock.data() + OutEnd);
      OutEnd += n;
      from += n;
      count -= uint32_t(n);
    }
    return true;
  }
  bool Flush() {
    uint32_t put = 0;
    if (OutEnd > 0) BlockWriteQuiet(Out, OutBlock.data(), uint32_t(OutEnd), put);
    const bool whole = put == OutEnd;
    // The waiting cells are dropped even after a short write; the state set below then makes
    // Finish delete the target.
    OutEnd = 0;
    if (!whole && ReliefState <= 0) ReliefState = kStateBlock;
    return whole;
  }
  // Writes what waits, closes both; a target that was not finished goes.
  void Finish() {
    // This last write can itself fail and set the state, so the test for deleting comes after it
    // and after both files are closed. Created keeps a file that could not be opened for writing
    // from being deleted.
    if (Out.IsOpen() && ReliefState == 0) Flush();
    if (In.IsOpen()) CloseFileQuiet(In);
    if (Out.IsOpen()) CloseFileQuiet(Out);
    if (Created && ReliefState != 0) DeleteFileQuiet(Target);
    ClearProgressBar();
  }
};

// The widened row: c cells, the source row, c cells; the border cells
// repeat the edge cells or take the fixed value.
template <typename Cell>
void WidenRow(std::vector<Cell>& row, int32_t c, int32_t columns, bool edges, Cell fixed) {
  // Expects the source row already in place from index c. With c = 2 and edges on, _ _ 5 6 7 _ _
  // becomes 5 5 5 6 7 7 7.
  const Cell left = edges ? row[size_t(c)] : fixed;
  const Cell right = edges ? row[size_t(c + columns - 1)] : fixed;
  std::fill(row.begin(), row.begin() + c, left);
  std::fill(row.begin() + c + columns, row.end(), right);
}

// Returns nothing: a failed read or write leaves its code in ReliefState, and the caller's Finish
// acts on it.
template <typename Cell>
void WriteBorder(TQuietCopy<Cell>& copy, const TReliefHeader& source, int32_t c, int32_t n,
                 bool edges, Cell fixed) {
  const int32_t columns = source.Columns, rows = source.Rows;
  const uint32_t width = uint32_t(columns + 2 * c);
  std::vector<Cell> row(width), filled(width, fixed);
  OpenProgressBar(rows);
  auto readWidened = [&]() {
    if (!copy.Read(row.data() + c, uint32_t(columns))) return false;
    WidenRow(row, c, columns, edges, fixed);
    return true;
  };
  auto repeat = [&](const std::vector<Cell>& cells, int32_t times) {
    for (int32_t k = 0; k < times; ++k)
      if (!copy.Write(cells.data(), width)) return false;
    return true;
  };
  // The top border may repeat the first widened row, so that row is read before anything is
  // written. It then goes out n times as border and once as itself, which is why the loop starts
  // at row 1.
  if (!readWidened() || !repeat(edges ? row : filled, n) || !repeat(row, 1)) return;
  for (int32_t r = 1; r < rows; ++r) {
    if (!readWidened() || !copy.Write(row.data(), width)) return;
    AdvanceProgressBar(r);
  }
  // After the loop the buffer still holds the last widened row, which is what the bottom border
  // repeats.
  repeat(edges ? row : filled, n);
}

// Each cell (halved first) lowered by the base and held to 0..span; with
// empty below a cell at or below the base becomes -1.
ZARN_VECTOR_SELECTS void RebaseCells(int16_t* cells, size_t n, bool halve, int32_t base,
                                     int32_t span, bool emptyBelow) {
  const int32_t low = emptyBelow ? -1 : 0;
  if (halve) {
    for (size_t i = 0; i < n; ++i) {
      // The caller passes a base that is already halved. The sum is done in 32 bits, so a low cell
      // minus a high base cannot wrap before it is held.
      const int32_t w = std::clamp(cells[i] / 2 - base, 0, span);
      cells[i] = int16_t(w <= 0 ? low : w);
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      // With base 100 and span 500, cell 700 becomes 500, and cells 90 and 100 both become 0, or
      // -1 with empty below.
      const int32_t w = std::clamp(cells[i] - base, 0, span);
      cells[i] = int16_t(w <= 0 ? low : w);
    }
  }
}

}  // namespace

// --- Border ------------------------------------------------------------------------------

void ExtendReliefBorder(const std::string& sourceName, const std::string& targetName,
                        char edgeMode, float fixedHeight, float borderWidth) {
  ReliefState = 0;
  TQuietCopy<int16_t> copy;
  TReliefHeader h{};
  if (!copy.OpenSource(sourceName) || !copy.ReadHeader(h)) return copy.Finish();
  CheckReliefHeaderQuiet(h);
  if (ReliefState == kStateAbort) ReliefState = 0;  // the repair's column warning: judged below
  // A width of 10 with cells of 0.4 gives 25 columns; a width under half a cell still gives one.
  const int32_t c = std::max(1, RoundToInt(borderWidth / h.CellX));
  const int32_t n = std::max(1, RoundToInt(borderWidth / h.CellY));
  if (h.Rows == 0 || h.Columns == 0) ReliefState = kStateUnreadable;
  // The sums are made in 64 bits because a wide border on tiny cells could overflow 32. 32000
  // columns with 400 more on each side make 32800 and are refused.
  if (int64_t(h.Columns) + 2 * int64_t(c) > kMostBorderColumns ||
      int64_t(h.Rows) + 2 * int64_t(n) > kMostRows)
    ReliefState = kStateTooLarge;
  if (ReliefState != 0) return copy.Finish();
  // The height becomes a count of height steps, 2.5 at a step of 0.01 being 250. Holding it to the
  // header's range keeps the copied minimum and maximum true for the border cells.
  const int16_t d = int16_t(std::clamp(RoundToInt(fixedHeight / h.HeightStep),
                                       int32_t(h.MinHeight), int32_t(h.MaxHeight)));
  TReliefHeader t = h;
  // Moving the origin out by the border keeps the source cells at their old place.
  t.OriginX = float(double(h.OriginX) - c * double(h.CellX));
  t.OriginY = float(double(h.OriginY) - n * double(h.CellY));
  t.Rows = uint16_t(h.Rows + 2 * n);
  t.Columns = uint16_t(h.Columns + 2 * c);
  // Write counts in cells, here two bytes each, so the header size is divided by 2.
  if (copy.CreateTarget(targetName) && copy.Write(&t, sizeof t / 2))
    WriteBorder<int16_t>(copy, h, c, n, edgeMode == 'J', d);
  copy.Finish();
}

// Follows the same steps as ExtendReliefBorder, but a record is a four-byte float, so the header
// counts as a quarter of its bytes and the fixed height goes into the cells without division by
// the height step.
void ExtendFloatReliefBorder(const std::string& sourceName, const std::string& targetName,
                             float borderWidth, float fixedHeight, char edgeMode) {
  ReliefState = 0;
  TQuietCopy<float> copy;
  TReliefHeader h{};
  if (!copy.OpenSource(sourceName) || !copy.ReadHeader(h)) return copy.Finish();
  CheckReliefHeaderQuiet(h);
  if (ReliefState == kStateAbort) ReliefState = 0;
  const int32_t r = std::max(1, RoundToInt(borderWidth / h.CellX));
  if (h.Rows == 0 || h.Columns == 0) ReliefState = kStateUnreadable;
  if (int64_t(h.Columns) + 2 * int64_t(r) > kMostBorderColumns ||
      int64_t(h.Rows) + 2 * int64_t(r) > kMostRows)
    ReliefState = kStateTooLarge;
  if (ReliefState != 0) return copy.Finish();
  TReliefHeader t = h;
  const double shift = r * double(h.CellX);
  t.OriginX = float(h.OriginX - shift);
  t.OriginY = float(h.OriginY - shift);
  t.Rows = uint16_t(h.Rows + 2 * r);
  t.Columns = uint16_t(h.Columns + 2 * r);
  if (copy.CreateTarget(targetName) && copy.Write(&t, sizeof t / 4))
    WriteBorder<float>(copy, h, r, r, edgeMode == 'J', fixedHeight);
  copy.Finish();
}

// --- Floor -------------------------------------------------------------------------------

// "Max.:" before the largest value of the floor height.
constexpr int16_t kTextMaximum = 10089;

// The floor is overwritten before the cancel test, so a caller may use it only when the result is
// true.
bool AskFloorHeight(uint8_t inPercent, float& floor) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const float range = float((double(h.MaxHeight) - h.MinHeight) * h.HeightStep);
  float value = 0;
  uint8_t exit = 0;
  if (inPercent != 0) {
    RunSidePanelSpinner(GetText(1736, -39), GetText(kTextMaximum, -39) + " 100%", GetText(3952, -39), exit, 0, 100, 5,
                        value, 5);
    floor = value / 100.0f * range;
  } else {
    std::string shown;
    RealToText(0, 3, shown, range);
    RunSidePanelSpinner(GetText(1736, -39), GetText(kTextMaximum, -39) + " " + shown + "mm", GetText(3952, -39), exit,
                        0, range, 0.1f, value, 5);
    floor = value;
  }
  if (exit == kExitCancel) return false;
  // The asked value counts from the lowest point. With min 100, max 1100 and step 0.01 the range
  // is 10 mm; 25 % gives 2.5, and adding 1.0 gives a floor of 3.5 mm.
  floor += float(h.MinHeight) * h.HeightStep;
  return true;
}

bool RaiseToFloor(const std::string& reliefName, float floor) {
  // Row by row (the raster loader skips reliefs of up to 256 bytes, which
  // would take no floor at all) into a temporary file that takes the name
  // only when whole: a write failing part-way leaves the relief as it was.
  TReliefRowFile in;
  TReliefHeader h{};
  if (in.Open(reliefName) && in.ReadHeader(h)) CheckReliefHeaderQuiet(h);
  // The header starts zeroed, so a relief that could not be opened ends here as well.
  if (h.Rows < 1 || h.Columns < 1) {
    ShowError(kTextRead);
    return false;
  }
  // A floor of 3.5 at step 0.01 is count 350. A floor above the highest cell is held to the
  // maximum and flattens the relief at that height, so the header's maximum can stay as it is.
  const int16_t a = int16_t(std::clamp(RoundToInt(floor / h.HeightStep), int32_t(h.MinHeight),
                                       int32_t(h.MaxHeight)));
  const int32_t columns = h.Columns, rows = h.Rows;
  TReliefHeader raised = h;
  raised.MinHeight = a;
  raised.MinZ = float(a) * h.HeightStep;
  raised.ZOffset = -(float(h.MaxHeight) * h.HeightStep);
  // Whole rows only: 4000 columns give 131 rows at a time.
  const int32_t blockRows = std::max(1, kFloorBlockCells / columns);
  std::vector<int16_t> block(size_t(std::min(blockRows, rows)) * size_t(columns));
  // Tells a failed read from a failed write once the callback has returned false for either, so
  // that the fitting error text is shown.
  bool readFailed = false;
  const bool placed = platform::WriteThroughTemporary(reliefName, [&](const std::string& temporary) {
    TReliefRowFile out;
    if (!out.Create(temporary) || !out.WriteHeader(raised)) return false;
    for (int32_t r = 0; r < rows; r += blockRows) {
      const int32_t n = std::min(blockRows, rows - r);
      if (!in.ReadRows(r, n, columns, block.data())) {
        readFailed = true;
        return false;
      }
      const size_t cells = size_t(n) * size_t(columns);
      for (size_t i = 0; i < cells; ++i) block[i] = std::max(block[i], a);
      if (!out.WriteRows(r, n, columns, block.data())) return false;
    }
    // Closed before the check so that the completeness test sees the finished file.
    out.Close();
    return ReliefFileComplete(temporary);
  });
  in.Close();
  if (!placed) ShowError(readFailed ? kTextRead : kTextWrite);
  return placed;
}

void ReliefFloorCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, 3951);
  menu.Y = int16_t(MouseY - 80);
  menu.Items[1] = GetText(3953, -40) + " mm";
  menu.Items[2] = GetText(3953, -40) + " %";
  RunMenu(menu);
  WaitMouseRelease();
  float floor = 0;
  // Item 1 asks in mm, item 2 in percent; with any other result the relief is left alone.
  if ((menu.Selected == 1 || menu.Selected == 2) &&
      AskFloorHeight(menu.Selected == 2 ? 1 : 0, floor)) {
    if (RaiseToFloor(CurrentReliefName(), floor)) DrawCurrentRelief();
  }
  DrawIdleStatusLine();
}

// --- Rebase ------------------------------------------------------------------------------

void RebaseReliefHeights(const std::string& sourceName, const std::string& targetName,
                         int32_t base, uint8_t emptyBelow, int32_t top) {
  ReliefState = 0;
  TQuietCopy<int16_t> copy;
  TReliefHeader h{};
  // The target is created before the header is read; if the header then fails, Finish removes the
  // target again.
  if (!copy.OpenSource(sourceName) || !copy.CreateTarget(targetName) || !copy.ReadHeader(h))
    return copy.Finish();
  CheckReliefHeaderQuiet(h);
  if (ReliefState == kStateAbort) ReliefState = 0;
  int64_t span = int64_t(top) - base;
  // Base -20000 and top 30000 span 50000, which is too much for 16 bits. Halved, the span is
  // 25000, the base -10000 and the step twice as large; cell 30000 becomes 15000 + 10000 = 25000,
  // the same height above the base as before.
  const bool halve = span > 32767;
  if (halve) {
    span /= 2;
    base /= 2;
    h.HeightStep *= 2;
  }
  // What 16 bits can hold; a top below the base leaves one level.
  span = std::clamp<int64_t>(span, 0, 32767);
  const int32_t low = emptyBelow != 0 ? -1 : 0;
  h.MinHeight = int16_t(low);
  h.MaxHeight = int16_t(span);
  if (!copy.Write(&h, sizeof h / 2)) return copy.Finish();
  const int32_t columns = h.Columns, rows = h.Rows;
  std::vector<int16_t> row(size_t(std::max(columns, 1)));
  const int32_t s = int32_t(span);
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows; ++r) {
    if (!copy.Read(row.data(), uint32_t(columns))) break;
    RebaseCells(row.data(), row.size(), halve, base, s, emptyBelow != 0);
    if (!copy.Write(row.data(), uint32_t(columns))) break;
    if (CheckEscAbort()) {
      // This state makes Finish skip the last write and delete the partly written target.
      ReliefState = kStateAbort;
      break;
    }
    AdvanceProgressBar(r);
  }
  copy.Finish();
}

}  // namespace zarn
