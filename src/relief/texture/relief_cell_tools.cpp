/*
 * Mouse-driven tools that read or change single cells of the current relief directly in its file.
 * The editing tools first check that the relief is complete, then take a backup, and only then
 * open it for writing; each changed cell is painted at once instead of redrawing the view. The
 * polling loops remember the last cell or row handled, so that a resting mouse does not repeat the
 * work. The new values and positions come from CellEditValue, RampCells, BrushWindowAt and
 * WindowBrushValue, which touch neither file nor screen.
 */
#include "relief/texture/relief_cell_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/files/restore_copies.h"
#include "relief/texture/relief_pickers.h"
#include "drawing/drawing_layers.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint8_t kArrowCursorMode = 4;
constexpr uint8_t kReliefView = 7;
constexpr int16_t kReadoutColumn = 1, kReadoutRow = 2;
constexpr int16_t kProfileColour = 12;
constexpr const char* kProfileFile = "VekArZw.TMP";


// Keeps a computed height within 16 bits before it is stored: 40000 becomes 32767, and -32768 is
// never produced.
int16_t HeldCount(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32767, 32767)); }

// Shows the error itself, so callers simply return.
bool CurrentReliefMissing() {
  if (ReliefFileHasData(CurrentReliefName())) return false;
  ShowError(kTextNoData);
  return true;
}

// Half sizes in pixels of a cell's box on the screen.
struct TCellBox {
  int32_t HalfX, HalfY;
};
// A cell 0.5 wide at a scale of 8 has a half size of 2 pixels.
TCellBox CellBoxOf(const TReliefHeader& h) {
  return {RoundToInt(h.CellX * ScaleX / 2.0), RoundToInt(h.CellY * ScaleY / 2.0)};
}

void PaintCell(const TReliefHeader& h, const TCellBox& box, int32_t column, int32_t row,
               int32_t colour) {
  FillReliefCell(h, column, row, box.HalfY, box.HalfX, box.HalfY, box.HalfX, int16_t(colour));
}

void ShowShort(const TReliefHeader& h, int32_t column, int32_t row, int32_t height) {
  ShowShortReadout(h, column, row, height, kReadoutColumn, kReadoutRow,
                   CellColourIndex(h, height), ZWarning);
}

// The tools write cells in place: a relief shorter than its header would
// be lengthened by the cells written past its end, so it is refused with
// the read error (the damaged file's own text) before anything (its backup
// too) is written.
bool EditableRelief() {
  if (ReliefFileComplete(CurrentReliefName())) return true;
  ShowCurrentReliefUnreadable();
  return false;
}

// The backup every editing tool takes first; false when the copy failed
// (the backup before then stays, never a part of the relief).
bool CopyToBackup() { return KeepRestoreCopy(CurrentReliefName(), ReliefBackupName()); }

}  // namespace

// --- Row profile -----------------------------------------------------------------------

bool ExportRowProfile(TReliefCellFile& file, int32_t row) {
  const TReliefHeader& h = file.Header();
  const int32_t columns = h.Columns;
  if (row < 0 || row >= h.Rows || columns <= 0) return false;
  std::vector<int16_t> cells(size_t(columns), 0);
  if (!file.ReadCells(row, 0, columns, cells.data())) return false;
  // The buffer is shared: it is allocated here only when there is none, and only then released at
  // the end, so a buffer set up elsewhere survives the export.
  const bool ownBuffer = ElementBuffer == nullptr;
  if (ownBuffer) AllocRecordBuffer(1, 1);
  int16_t handle = 0;
  OpenElementFile(kProfileFile, FileExists(kProfileFile) ? 1 : 2, handle, 2);
  bool written = handle != 0;
  if (written) {
    // New records go behind those an existing file already holds, so successive profiles collect
    // in it.
    SeekElementFileEnd(handle);
    uint16_t n = 0;
    for (int32_t c = 0; c < columns && written; ++c) {
      TElementRec& r = ElementBuffer[n++];
      // One move followed by draws makes the row a single connected line.
      r.Op = c == 0 ? kOpMove : kOpDraw;
      // The column runs along X and the height is laid off along Y from the relief's origin. With
      // origin X 10 and cell width 0.5, column 4 lands at X 12; a cell of 200 at step 0.01 lies 2
      // above origin Y.
      r.X = h.OriginX + float(c) * h.CellX;
      r.Y = float(double(h.OriginY) + double(cells[size_t(c)]) * h.HeightStep);
      r.Z = 0;
      // Writing at kElementBlock records and starting again at 0 keeps the index inside the block;
      // the last cell writes whatever remains. A short write ends the loop through its condition.
      if (n == kElementBlock || c == columns - 1) {
        uint16_t count = 0;
        WriteElementRecords(handle, n, count);
        written = count == n;
        n = 0;
      }
    }
    CloseFile(handle);
  }
  if (ownBuffer) AllocRecordBuffer(1, 0);
  RequestRedraw(kReliefView);
  return written;
}

void RowProfileCommand() {
  if (CurrentReliefMissing()) return;
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName())) return;
  const TReliefHeader h = file.Header();
  const TVisibleRaster v = VisibleRasterRange(h);
  // Besides an empty view this turns away a relief without height range, which would make the
  // scale below divide by zero.
  if (v.lastColumn <= v.firstColumn || v.lastRow <= v.firstRow || h.MinHeight >= h.MaxHeight ||
      v.width <= 0)
    return;
  TColumnTable table{};
  ColumnTableByView(v.width, v.count, table, h.CellX);
  // The band from the top of the screen to the drawing area, over the
  // relief's visible part.
  TWindowRec band;
  band.X1 = int16_t(v.screenX);
  band.X2 = int16_t(std::min<int32_t>(v.screenX + v.width, ScreenRight));
  band.Y1 = 0;
  band.Y2 = int16_t(std::max<int32_t>(ScreenTop - 1, 1));
  band.Rows = RowsForHeight(int16_t(band.Y2 + 1));
  OpenWindow(band);
  const int32_t baseline = ScreenTop - 1;
  // Pixels per height count. With ScreenTop 103 and a range of 1000 the scale is 0.1 and the
  // baseline 102: a cell 500 above the minimum is drawn at 52, the maximum at 2, just inside the
  // band.
  const double scale = double(ScreenTop - 3) / (double(h.MaxHeight) - h.MinHeight);
  // Without this the click that started the command could end the loop at once.
  WaitMouseRelease();
  std::vector<int16_t> cells(size_t(std::max(v.count, 1)), 0);
  int32_t shownRow = -1;
  uint8_t buttons = kButtonNone;
  do {
    int32_t column = -1, row = -1;
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    buttons = GetMouseButtons();
    // In a do-while loop, continue goes on to the condition, so a button press still ends the loop
    // when the row is unchanged or the cursor is off the relief.
    if (column < 0 || row == shownRow) continue;
    shownRow = row;
    // Within the row, whatever the view's rounding gave.
    const int32_t count = std::min<int32_t>(v.count, h.Columns - v.firstColumn);
    // shownRow is already set, so a row that cannot be read is not tried again until the cursor
    // has been on another one.
    if (!file.ReadCells(row, v.firstColumn, count, cells.data())) continue;
    DrawPanelBox(band.X1, band.Y1, band.X2, band.Y2);
    DrawSunkenFrame(band.X1, band.Y1, band.X2, band.Y2);
    SetColorMode(platform::kRop2CopyPen, kProfileColour);
    auto y = [&](int32_t i) {
      // The table gives for each pixel the cell counted from the first visible column; it is held
      // to the cells just read.
      const int32_t k = std::clamp(table[size_t(i)], 0, std::max(count - 1, 0));
      return baseline - RoundToInt((double(cells[size_t(k)]) - h.MinHeight) * scale);
    };
    MoveToXY(v.screenX, y(0));
    for (int32_t i = 1; i <= v.width && i < int32_t(table.size()); ++i)
      LineToXY(v.screenX + i, y(i));
  } while (buttons == kButtonNone);
  bool exported = false;
  // The middle button offers to export the row shown last; any other button just closes the band.
  if (buttons == kButtonMiddle && shownRow >= 0) {
    TMenuRec menu;
    InitMenuAtPointer(menu, 1059);
    menu.Items[1] = GetText(2714, -40);
    menu.Icons[1] = "RelHoehenLin";
    RunMenu(menu);
    if (menu.Selected == 1) exported = ExportRowProfile(file, shownRow);
  }
  CloseWindow(band);
  file.Close();
  if (exported) RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
}

// --- Cell editor -----------------------------------------------------------------------

int32_t CellEditValue(int16_t mode, int32_t v, int32_t r, int32_t max) {
  // Here v is the cell and r the picked reference. Modes 1 and 2 only raise or only lower to r, 3
  // and 4 add or subtract it, 5 and 6 move a fifth of the way towards max or 0. With max 1100,
  // mode 5 takes 100 to 300 and then to 460. The division truncates, so with less than 5 left to
  // go the cell no longer moves.
  switch (mode) {
    case 0: return r;
    case 1: return v < r ? r : v;
    case 2: return v > r ? r : v;
    case 3: return std::min(v + r, max);
    case 4: return std::max(v - r, 0);
    case 5: return v + (max - v) / 5;
    case 6: return v - v / 5;
    default: return v;
  }
}

void CellEditTool(int16_t mode) {
  int32_t reference = 0, referenceColour = 0;
  if (!PickReliefPoint(reference, referenceColour, 1, ZWarning)) return;
  Beep();
  WaitMouseRelease();
  TReliefCellFile file;
  if (!EditableRelief() || !file.Open(CurrentReliefName(), true)) return;
  const TReliefHeader h = file.Header();
  const TCellBox box = CellBoxOf(h);
  int32_t lastColumn = -1, lastRow = -1;
  uint8_t lastButtons = 0xFF;
  while (true) {
    int32_t column = -1, row = -1;
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    const uint8_t buttons = GetMouseButtons();
    if (buttons == kButtonRight) break;
    // Holding the button on one cell changes it once only; otherwise the adding modes would pile
    // up with every poll. A release and a new press on the same cell apply the mode again.
    if (column < 0 || (column == lastColumn && row == lastRow && buttons == lastButtons)) continue;
    lastColumn = column;
    lastRow = row;
    lastButtons = buttons;
    const int16_t v = file.Cell(column, row);
    if (buttons != kButtonLeft) {
      ShowShort(h, column, row, v);
      continue;
    }
    const int16_t value = HeldCount(CellEditValue(mode, v, reference, h.MaxHeight));
    // An unchanged cell is not written, though it is still shown and painted.
    if (value != v) file.SetCell(column, row, value);
    ShowShort(h, column, row, value);
    PaintCell(h, box, column, row, CellColourIndex(h, value));
    Beep();
  }
  EndReadouts();
  file.Close();
  WaitMouseRelease();
}

void CellEditCommand() {
  if (CurrentReliefMissing()) return;
  HideCursor();
  CursorMode = kArrowCursorMode;
  // One backup covers the whole menu session, so it holds the relief as it was before the first
  // edit, not before the last.
  if (!EditableRelief() || !CopyToBackup()) return;
  while (true) {
    const int item = RunMenuAtPointer(
        1321, {{1322, ""}, {1323, ""}, {1324, ""}, {1325, ""}, {1326, ""}, {1327, ""},
               {1328, ""}, {1329, ""}});
    if (item <= 0) break;
    if (item == 1) {
      int32_t height = 0, colour = 0;
      PickReliefPoint(height, colour, 1, ZWarning);
      WaitMouseRelease();
    } else {
      // Menu items 2 to 8 map to modes 0 to 6 of CellEditValue; item 1 only reads heights.
      CellEditTool(int16_t(item - 2));
    }
  }
}

// --- Ramp line -------------------------------------------------------------------------

std::vector<TRampCell> RampCells(int32_t c1, int32_t r1, int32_t h1, int32_t c2, int32_t r2,
                                 int32_t h2) {
  const int32_t dc = c2 - c1, dr = r2 - r1;
  // The longer axis sets the number of steps, so the line has no gaps. n keeps its sign, and k
  // runs with the same sign, so t grows from 0 towards 1 in either direction.
  const int32_t n = std::abs(dc) >= std::abs(dr) ? dc : dr;
  // With no cell between the two points, the second one itself is returned with its own height.
  if (std::abs(n) < 2) return {{c2, r2, h2}};
  std::vector<TRampCell> cells;
  const int32_t sign = n > 0 ? 1 : -1;
  // Both end cells are left out. From (0,0) at 100 to (4,4) at 500 the result is (1,1) at 200,
  // (2,2) at 300 and (3,3) at 400.
  for (int32_t k = sign; k != n; k += sign) {
    const double t = double(k) / n;
    cells.push_back({RoundToInt(c1 + t * dc), RoundToInt(r1 + t * dr), RoundToInt(h1 + t * (double(h2) - h1))});
  }
  return cells;
}

void RampLineCommand() {
  if (CurrentReliefMissing()) return;
  CursorMode = kArrowCursorMode;
  const std::string prompt = GetText(1330, -39);
  float x = 0, y = 0;
  int32_t c1 = 0, r1 = 0, h1 = 0, c2 = 0, r2 = 0, h2 = 0, colour = 0;
  const bool first = ReliefPickLoop("1. " + prompt, x, y, 0, 1, ZWarning, c1, r1, h1, colour);
  if (!first) {
    ClearStatusLine();
    return;
  }
  Beep();
  WaitMouseRelease();
  const bool second = ReliefPickLoop("2. " + prompt, x, y, 1, 1, ZWarning, c2, r2, h2, colour);
  WaitMouseRelease();
  if (!second) {
    ClearStatusLine();
    return;
  }
  Beep();
  // Both points are picked before the backup and before the file is opened for writing, so giving
  // up at either one changes nothing.
  if (!EditableRelief() || !CopyToBackup()) return;
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName(), true)) return;
  const TReliefHeader h = file.Header();
  const TCellBox box = CellBoxOf(h);
  // One row in a buffer: written back when the ramp moves to another row.
  std::vector<int16_t> row(h.Columns, 0);
  // -1 means that no row is held yet, so nothing is written back before the first read.
  int32_t buffered = -1;
  for (const TRampCell& cell : RampCells(c1, r1, h1, c2, r2, h2)) {
    if (cell.Row != buffered) {
      if (buffered >= 0) file.WriteCells(buffered, 0, h.Columns, row.data());
      buffered = cell.Row;
      // The whole row is read because the whole row is written back; the cells beside the ramp
      // must keep their heights.
      file.ReadCells(buffered, 0, h.Columns, row.data());
    }
    row[size_t(cell.Column)] = HeldCount(cell.Height);
    PaintCell(h, box, cell.Column, cell.Row, CellColourIndex(h, cell.Height));
  }
  // The loop writes a row only on moving to the next, so the last one is still waiting here.
  if (buffered >= 0) file.WriteCells(buffered, 0, h.Columns, row.data());
  Beep();
  file.Close();
  ClearStatusLine();
}

// --- Window brush ------------------------------------------------------------------------

TBrushWindow BrushWindowAt(int32_t column, int32_t row, int16_t size, int32_t columns,
                           int32_t rows) {
  TBrushWindow w;
  w.Width = std::min<int32_t>(size, columns);
  w.Height = std::min<int32_t>(size, rows);
  // The window starts one cell before the cursor and is pushed back inside at the borders. With
  // size 3 and 100 columns, column 10 gives 9 to 11, column 99 gives 97 to 99 and column 0 gives 0
  // to 2.
  w.Column = std::clamp(column - 1, 0, std::max(columns - w.Width, 0));
  w.Row = std::clamp(row - 1, 0, std::max(rows - w.Height, 0));
  return w;
}

int32_t WindowBrushValue(int16_t mode, const std::vector<int16_t>& cells) {
  if (cells.empty()) return 0;
  switch (mode) {
    case 2: return *std::max_element(cells.begin(), cells.end());
    case 3: return *std::min_element(cells.begin(), cells.end());
    default: {
      int64_t sum = 0;
      for (int16_t c : cells) sum += c;
      // The mean is truncated towards zero: 1, 2, 2, 2 gives 7 / 4 = 1.
      return int32_t(sum / int64_t(cells.size()));
    }
  }
}

void WindowBrushMenu(int16_t& mode, int16_t& size) {
  while (true) {
    TMenuRec menu;
    InitMenuAtPointer(menu, 1331);
    menu.Items[1] = GetText(1332, -40);
    menu.Icons[1] = "4PktMitte";
    menu.Items[2] = GetText(1333, -40);
    menu.Icons[2] = "4PktMax";
    menu.Items[3] = GetText(1334, -40);
    menu.Icons[3] = "4PktMin";
    menu.Items[4] = GetText(2465, -40) + " " + std::to_string(size);
    menu.Icons[4] = "MinMaxLen";
    RunMenu(menu);
    if (menu.Selected >= 1 && menu.Selected <= 3) {
      mode = menu.Selected;
      return;
    }
    // Leaving without a choice keeps the mode, but a size already changed with item 4 stays
    // changed.
    if (menu.Selected != 4) return;
    // The size goes 2, 3, 4 and back to 2, and the menu opens again with the new number.
    size = int16_t(size >= 4 ? 2 : size + 1);
  }
}

void WindowBrushTool(int16_t mode, int16_t size) {
  if (!EditableRelief() || !CopyToBackup()) return;
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName(), true)) return;
  const TReliefHeader h = file.Header();
  ClearStatusLine();
  CursorMode = kArrowCursorMode;
  const TCellBox box = CellBoxOf(h);
  const int32_t pitchX = RoundToInt(h.CellX * ScaleX), pitchY = RoundToInt(h.CellY * ScaleY);
  bool outlined = false;
  TBrushWindow shown{};
  auto outline = [&](const TBrushWindow& w) {
    // The box is measured from the window's first cell, so two of its sides reach further by the
    // remaining cells: three cells at a pitch of 8 add 16 pixels.
    MarkReliefCell(h, w.Column, w.Row, box.HalfY + (w.Height - 1) * pitchY,
                   box.HalfX + (w.Width - 1) * pitchX, box.HalfY, box.HalfX);
  };
  auto erase = [&] {
    // Drawing the same outline a second time takes it away, so shown must still be the window
    // drawn last.
    if (outlined) outline(shown);
    outlined = false;
  };
  int32_t lastColumn = -1, lastRow = -1;
  uint8_t lastButtons = 0xFF;
  std::vector<int16_t> cells;
  while (true) {
    int32_t column = -1, row = -1;
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    const uint8_t buttons = GetMouseButtons();
    if (buttons == kButtonRight) break;
    if (buttons == kButtonMiddle) {
      erase();
      WindowBrushMenu(mode, size);
      WaitMouseRelease();
      // Forces the next poll through the unchanged-cell test, so that the outline comes back, with
      // a new size if one was chosen, even if the mouse has not moved.
      lastColumn = -1;
      continue;
    }
    if (column < 0 || (column == lastColumn && row == lastRow && buttons == lastButtons)) continue;
    lastColumn = column;
    lastRow = row;
    lastButtons = buttons;
    const TBrushWindow w = BrushWindowAt(column, row, size, h.Columns, h.Rows);
    // The old outline goes before any cell is painted; drawn again over fresh cells it would not
    // cancel out.
    erase();
    const bool inside = CursorX > ScreenLeft && CursorY > ScreenTop;
    if (buttons == kButtonLeft && inside) {
      cells.assign(size_t(w.Width) * size_t(w.Height), 0);
      // The window is read completely before the first write, so the value comes from the old
      // heights only.
      for (int32_t r = 0; r < w.Height; ++r)
        file.ReadCells(w.Row + r, w.Column, w.Width, cells.data() + size_t(r) * size_t(w.Width));
      const int16_t value = HeldCount(WindowBrushValue(mode, cells));
      std::fill(cells.begin(), cells.end(), value);
      const int32_t colour = CellColourIndex(h, value);
      for (int32_t r = 0; r < w.Height; ++r) {
        // All cells now hold the same value, so the first Width of them serve for every row.
        file.WriteCells(w.Row + r, w.Column, w.Width, cells.data());
        for (int32_t c = 0; c < w.Width; ++c) PaintCell(h, box, w.Column + c, w.Row + r, colour);
      }
      ShowShort(h, w.Column, w.Row, value);
      Beep();
    } else {
      ShowShort(h, w.Column, w.Row, file.Cell(w.Column, w.Row));
    }
    shown = w;
    outline(shown);
    outlined = true;
  }
  erase();
  EndReadouts();
  file.Close();
  WaitMouseRelease();
}

void BrushWindowCommand() {
  if (CurrentReliefMissing()) return;
  // Mode 0 is none of the menu's choices; if it is still there afterwards, the menu was left and
  // no tool starts.
  int16_t mode = 0, size = 2;
  WindowBrushMenu(mode, size);
  if (mode != 0) WindowBrushTool(mode, size);
}

}  // namespace zarn
