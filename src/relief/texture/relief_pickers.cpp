/*
 * Reads cells of a relief file on demand, turns cursor positions into cells and cells into world
 * positions, and shows the result in two read-out lines. ReliefPickLoop ties this together: each
 * round CellUnderCursor finds the cell, ReadCellReadout fetches its heights and slopes, and
 * ShowCellReadout formats them and draws them through WriteReadout. The lines and their place are
 * shared by the whole module from the first write until EndReadouts, so a tool that writes
 * read-outs has to end them.
 */
#include "relief/texture/relief_pickers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Lower end of the palette range in ReadoutColours, and also the pen of the XOR line and the
// starting value of the picked height and colour.
constexpr int32_t kFirstHeightColour = 32;
constexpr int16_t kReadoutColumn = 1;
constexpr int16_t kReadoutRow = 2;
constexpr int16_t kRawRow = 1;
constexpr int16_t kPickMarkColour = 12;
constexpr int16_t kPickMarkType = 6;
constexpr uint8_t kPickKeyExit = kExitF2;
constexpr const char* kDegree = "\xF8";

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) { return int32_t(std::nearbyint(v)); }

std::string Real(uint8_t width, uint8_t decimals, double value) {
  std::string s;
  RealToText(width, decimals, s, float(value));
  return s;
}

std::string Whole(int32_t value) {
  std::string s;
  LongToText(value, 6, s);
  return s;
}

// Positive when the height falls from the first cell to the second. Heights 10 and 0 with step
// 0.1, two cells of 0.5 apart, fall 1 mm over 1 mm, which gives 45 degrees. A distance of no cells
// gives 0 instead of a division by zero.
double SlopeDegrees(int16_t from, int16_t to, float step, int32_t cells, float cell) {
  if (cells <= 0) return 0;
  return std::atan((double(from) - to) * step / (double(cells) * cell)) * 180.0 /
         std::numbers::pi;
}

// The cell's world position.
void CellPosition(const TReliefHeader& h, int32_t column, int32_t row, float& x, float& y) {
  x = h.OriginX + float(column) * h.CellX;
  // Rows count down from the top while Y grows upwards: of 100 rows, row 0 lies 99 cells above the
  // origin and row 99 lies on it.
  y = h.OriginY + float(int32_t(h.Rows) - row - 1) * h.CellY;
}

}  // namespace

// --- The relief file, cell by cell ----------------------------------------------------

bool TReliefCellFile::Open(const std::string& name, bool writable) {
  Close();
  if (name.empty()) return false;
  Assign(file_, name);
  const uint8_t mode = FileMode;
  // FileMode is global, so it is put back right after the Reset; otherwise later opens elsewhere
  // would inherit this mode.
  FileMode = writable ? 2 : 0;
  // The record size is 2 bytes, so positions and counts in this class are in 16-bit units, and the
  // header's size is halved to match.
  unchecked::Reset(file_, 2);
  FileMode = mode;
  // Success is judged by IsOpen, and the error code is cleared so that later file code does not
  // take it for its own.
  LastIOResult = 0;
  if (!file_.IsOpen()) return false;
  if (unchecked::BlockRead(file_, &header_, kReliefHeaderBytes / 2) != kReliefHeaderBytes / 2) {
    Close();
    LastIOResult = 0;
    return false;
  }
  CheckReliefHeader(header_);
  return true;
}

void TReliefCellFile::Close() {
  if (file_.IsOpen()) unchecked::Close(file_);
  LastIOResult = 0;
}

int16_t TReliefCellFile::Cell(int32_t column, int32_t row) {
  if (!file_.IsOpen()) return 0;
  uint16_t unit = 0;
  // Widened to 64 bits before multiplying: 60000 rows of 40000 columns make 2.4 thousand million
  // cells, too many for int32_t. Column and row are not checked here, so the caller keeps them
  // inside the raster.
  const int64_t at = kReliefHeaderBytes / 2 + int64_t(row) * header_.Columns + column;
  if (unchecked::BlockReadAt(file_, at, &unit, 1) != 1) {
    // The 0 returned here looks like a real height of 0; a caller that must tell them apart uses
    // ReadCells.
    LastIOResult = 0;
    return 0;
  }
  return int16_t(unit);
}

bool TReliefCellFile::SetCell(int32_t column, int32_t row, int16_t value) {
  // The order changes here: WriteCells takes the row first.
  return WriteCells(row, column, 1, &value);
}

bool TReliefCellFile::ReadCells(int32_t row, int32_t column, int32_t count, int16_t* cells) {
  // A count of 0 succeeds even with no file open; a negative count, or a closed file with cells to
  // read, fails.
  if (!file_.IsOpen() || count <= 0) return count == 0;
  // Nothing compares column + count with the row's length, so a run that is too long goes on into
  // the next row.
  const int64_t at = kReliefHeaderBytes / 2 + int64_t(row) * header_.Columns + column;
  const bool whole = unchecked::BlockReadAt(file_, at, cells, uint32_t(count)) == uint32_t(count);
  LastIOResult = 0;
  return whole;
}

bool TReliefCellFile::WriteCells(int32_t row, int32_t column, int32_t count,
                                 const int16_t* cells) {
  if (!file_.IsOpen() || count <= 0) return count == 0;
  // Touches cells alone: the header's least and greatest heights stay as they are, and a caller
  // that writes beyond them has to update them itself.
  const int64_t at = kReliefHeaderBytes / 2 + int64_t(row) * header_.Columns + column;
  const bool whole =
      unchecked::BlockWriteAt(file_, at, cells, uint32_t(count)) == uint32_t(count);
  LastIOResult = 0;
  return whole;
}

TCellReadout ReadCellReadout(TReliefCellFile& file, int32_t column, int32_t row) {
  const TReliefHeader& h = file.Header();
  const int32_t lastColumn = std::max<int32_t>(h.Columns - 1, 0);
  const int32_t lastRow = std::max<int32_t>(h.Rows - 1, 0);
  TCellReadout c;
  c.Column = column;
  c.Row = row;
  c.Height = file.Cell(column, row);
  CellPosition(h, column, row, c.X, c.Y);
  // At an edge the missing neighbour is the cell itself, so the slope spans one cell instead of
  // two; in a relief one column wide it spans none and becomes 0.
  const int32_t left = std::max(column - 1, 0), right = std::min(column + 1, lastColumn);
  const int32_t upper = std::max(row - 1, 0), lower = std::min(row + 1, lastRow);
  c.Left = file.Cell(left, row);
  c.Right = file.Cell(right, row);
  c.Upper = file.Cell(column, upper);
  c.Lower = file.Cell(column, lower);
  c.A = SlopeDegrees(c.Left, c.Right, h.HeightStep, right - left, h.CellX);
  // Lower comes first because Y grows towards the upper row, which makes B positive when the
  // height falls towards +Y.
  c.B = SlopeDegrees(c.Lower, c.Upper, h.HeightStep, lower - upper, h.CellY);
  return c;
}

// --- Read-outs ----------------------------------------------------------------------------

int32_t CellColourIndex(const TReliefHeader& header, int32_t height) {
  return HeightColorIndex(float(height), float(header.MinHeight),
                          PaletteScale(float(header.MaxHeight), float(header.MinHeight)));
}

void ReadoutColours(int32_t colour, int16_t& background, int16_t& text) {
  const int32_t n = LastPaletteIndex;
  background = int16_t(colour);
  // Text takes the opposite end of the range from its background. If the last index is 255 the
  // limit is 32 + 111 = 143: colours above it get text colour 32, the others 255.
  text = int16_t(colour > kFirstHeightColour + (n - kFirstHeightColour) / 2 ? kFirstHeightColour
                                                                            : n);
}

std::string CellReadoutText(const TReliefHeader& header, const TCellReadout& cell) {
  // With height 150, least height 100, step 0.01 and Z offset 2, the first form gives 3.5 and the
  // second 0.5.
  const double z = ZWarning != 0
                       ? double(cell.Height) * header.HeightStep + header.ZOffset
                       : (double(cell.Height) - header.MinHeight) * header.HeightStep;
  return "X=" + Real(8, 3, cell.X) + "mm" + "  Y=" + Real(8, 3, cell.Y) + "mm" + "  Z=" +
         Real(8, 4, z) + "mm" + "  A=" + Real(8, 2, cell.A) + kDegree + "  B=" +
         Real(8, 2, cell.B) + kDegree;
}

std::string CellRawText(const TCellReadout& cell) {
  // With each number six characters wide the line is 73 characters long, the figure in
  // kReadoutCells; a longer label here means raising that constant too.
  return "px=" + Whole(cell.Column) + " py=" + Whole(cell.Row) + " pzl=" + Whole(cell.Left) +
         " pz=" + Whole(cell.Height) + " pzr=" + Whole(cell.Right) + " pzo=" +
         Whole(cell.Upper) + " pzu=" + Whole(cell.Lower);
}

namespace {

struct TReadoutPiece {
  int16_t Column;
  std::string Text;
  int16_t Ink, Box;
};
struct TReadoutLine {
  // Not zero while the line is on the screen, which is how WriteReadout tells a first write from a
  // redraw.
  BitmapHandle Under = 0;  // what the line covers
  int32_t X = 0, Y = 0;
  std::vector<TReadoutPiece> Pieces;
};
// Where the lines stand while they are shown: the text cell of line 1's
// first column and the right end of the room.
struct TReadoutPlace {
  bool Set = false;
  int16_t Column = 1, Row = 1;
  int32_t Right = 0;
};
// Both lines use one place, fixed at the first write, so they cannot end up in different areas.
TReadoutPlace Place;
TReadoutLine Lines[2];

TReadoutPlace ReadoutPlace() {
  const int32_t bandRight = StatusLineWidth - 2;
  // Needs 1 + 73 = 74 text cells, which is 592 pixels if a cell is 8 pixels wide.
  if (kCellWidth * (kReadoutColumn + kReadoutCells) <= bandRight)
    return {true, kReadoutColumn, kRawRow, bandRight};
  // The first whole text cell inside the drawing area.
  const int16_t column = int16_t((ScreenLeft + kCellWidth) / kCellWidth);
  // Rounds up, so that the saved strip, which begins one pixel above the text box, does not start
  // above the drawing area.
  const int16_t row = int16_t((ScreenTop + 1 - kCellBoxTop + kCellHeight - 1) / kCellHeight);
  return {true, column, row, ScreenRight};
}

}  // namespace

void WriteReadout(int16_t line, int16_t column, const std::string& text, int16_t ink,
                  int16_t box) {
  if (line < 1 || line > 2 || column < 1) return;
  if (!Place.Set) Place = ReadoutPlace();
  TReadoutLine& l = Lines[line - 1];
  const int16_t row = int16_t(Place.Row + line - 1);
  // Hidden before the screen is copied, so that the cursor does not get into the saved strip.
  HideCursor();
  if (l.Under == 0) {
    // The letters reach a pixel above their box and below it; the two
    // lines' strips stay apart.
    l.X = kCellWidth * Place.Column;
    l.Y = kCellHeight * row + kCellBoxTop - 1;
    l.Under = CopyScreenToBitmap(l.X, l.Y, Place.Right, l.Y + kCellHeight - 2);
  } else {
    DrawBitmapAt(l.X, l.Y, l.Under);
  }
  // Pieces stay sorted by column. With pieces at 1 and 40, a text for 20 goes in between, while
  // another text for 40 replaces the old one.
  auto at = std::find_if(l.Pieces.begin(), l.Pieces.end(),
                         [&](const TReadoutPiece& p) { return p.Column >= column; });
  if (at != l.Pieces.end() && at->Column == column) {
    *at = {column, text, ink, box};
  } else {
    l.Pieces.insert(at, {column, text, ink, box});
  }
  // Drawn from left to right, so where an earlier text runs too far the next piece covers its
  // tail.
  for (const TReadoutPiece& p : l.Pieces) {
    const int16_t c = int16_t(Place.Column + p.Column - 1);
    // Counts the whole cells left up to the right end: with Right 639, cells of 8 pixels and c =
    // 70, (640 - 560) / 8 = 10 letters fit. A piece without room is skipped, as a negative count
    // would turn into a huge size_t.
    const int32_t room = (Place.Right + 1 - kCellWidth * c) / kCellWidth;
    if (room > 0)
      WriteTextCell(c, row, p.Text.substr(0, size_t(room)), false, p.Ink, p.Box);
  }
  ResetWriteMode();
}

void EndReadouts() {
  HideCursor();
  for (TReadoutLine& l : Lines) {
    if (l.Under != 0) PasteBitmapAndFree(l.X, l.Y, l.Under);
    l.Pieces.clear();
  }
  // Makes the next write work out the place afresh, so a changed screen layout is taken into
  // account.
  Place.Set = false;
}

void ShowCellReadout(const TReliefHeader& header, const TCellReadout& cell, int32_t colour) {
  int16_t background = 0, text = 0;
  ReadoutColours(colour, background, text);
  WriteReadout(kReadoutRow, kReadoutColumn, CellReadoutText(header, cell), text, background);
  WriteReadout(kRawRow, kReadoutColumn, CellRawText(cell), kFieldBlack, kFieldWhite);
}

std::string ShortReadoutText(const TReliefHeader& header, int32_t column, int32_t row,
                             int32_t height, uint8_t absolute) {
  float x = 0, y = 0;
  CellPosition(header, column, row, x, y);
  // Without the offset this is the plain height x step; unlike CellReadoutText it does not
  // subtract the relief's least height.
  const double z = double(height) * header.HeightStep + (absolute != 0 ? header.ZOffset : 0.0f);
  return "RX=" + Real(8, 3, x) + "  RY=" + Real(8, 3, y) + "  RZ=" + Real(8, 4, z);
}

void ShowShortReadout(const TReliefHeader& header, int32_t column, int32_t row, int32_t height,
                      int16_t textColumn, int16_t textRow, int32_t colour, uint8_t absolute) {
  int16_t background = 0, text = 0;
  ReadoutColours(colour, background, text);
  // The text row is the read-out line, so a value other than 1 or 2 shows nothing.
  WriteReadout(textRow, textColumn, ShortReadoutText(header, column, row, height, absolute),
               text, background);
}

// --- Picking ------------------------------------------------------------------------------

void CellUnderCursor(int32_t rows, int32_t columns, int32_t& column, float originX,
                     float originY, float cellX, float cellY, int32_t& row) {
  PollInput();
  const bool inside = CursorX >= ScreenLeft && CursorX <= ScreenRight && CursorY >= ScreenTop &&
                      CursorY <= ScreenBottom;
  if (!inside || rows <= 0 || columns <= 0) {
    column = row = -1;
    return;
  }
  // The inverse of CellPosition, rounded to the nearest cell. With 100 rows, origin 0 and cell
  // size 0.5, Y = 10 gives row 100 - 20 - 1 = 79, and CellPosition leads from row 79 back to 10.
  // Clamping gives points beside the relief its edge cells.
  column = std::clamp(Round((double(MouseWorld.X) - originX) / cellX), 0, columns - 1);
  row = std::clamp(Round(double(rows) - (double(MouseWorld.Y) - originY) / cellY - 1.0), 0,
                   rows - 1);
}

bool ReliefPickLoop(const std::string& prompt, float& x, float& y, uint8_t rubberBand,
                    uint8_t markOnClick, uint8_t absolute, int32_t& column, int32_t& row,
                    int32_t& height, int32_t& colour) {
  // Both outputs keep this value until a cell has been read, also when the file cannot be opened.
  colour = height = kFirstHeightColour;
  WriteStatusLine(0, prompt, kStatusWhite, kStatusBlack);
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName())) return false;
  const TReliefHeader& h = file.Header();
  // The line's fixed end, kept apart because x and y are overwritten at the end, even by a
  // cancelled pick.
  const float startX = x, startY = y;
  float lineX = MouseWorld.X, lineY = MouseWorld.Y;
  // Each call toggles the line, so calls must pair up with lineX and lineY unchanged between
  // drawing and erasing.
  auto rubber = [&] {
    // The colour of the start, so that the same line erases itself.
    SetColorMode(platform::kRop2XorPen, int16_t(kFirstHeightColour));
    MoveToWorld(startX, startY);
    LineToWorld(lineX, lineY);
  };
  if (rubberBand != 0) rubber();
  int32_t shownColumn = -1, shownRow = -1;
  uint8_t buttons = 0;
  do {
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    buttons = GetMouseButtons();
    // Jumps to the loop's condition, so a button pressed outside the drawing area still ends the
    // loop, with column -1 and thus a false result.
    if (column < 0) continue;
    if (rubberBand != 0 && (MouseWorld.X != lineX || MouseWorld.Y != lineY)) {
      rubber();
      lineX = MouseWorld.X;
      lineY = MouseWorld.Y;
      rubber();
    }
    // A move within the same cell skips the five cell reads and the redraw.
    if (column != shownColumn || row != shownRow) {
      const TCellReadout cell = ReadCellReadout(file, column, row);
      height = cell.Height;
      colour = CellColourIndex(h, height);
      // The line stays out of what the read-outs keep of the screen.
      if (rubberBand != 0) rubber();
      ShowCellReadout(h, cell, colour);
      if (rubberBand != 0) rubber();
      shownColumn = column;
      shownRow = row;
    }
    if (buttons == kButtonLeft && markOnClick != 0 && rubberBand == 0) {
      SetColorMode(platform::kRop2CopyPen, kPickMarkColour);
      DrawMarker(kPickMarkType, MouseWorld.X, MouseWorld.Y);
      int16_t sx = 0, sy = 0;
      WorldToScreen(sx, sy, MouseWorld.X, MouseWorld.Y);
      // The same formula as in PickHeight, so the label beside the mark agrees with the height
      // handed back there.
      const double z = double(height) * h.HeightStep + (absolute != 0 ? h.ZOffset : 0.0f);
      OutTextArial(sx + 6, sy - 4, Real(0, 3, z));
    }
  } while (buttons == kButtonNone);
  // The line goes before the read-outs do: EndReadouts pastes back strips saved without it, and a
  // later XOR would draw the line anew across them.
  if (rubberBand != 0) rubber();
  EndReadouts();
  SetColorMode(platform::kRop2CopyPen, 15);
  CellPosition(h, column, row, x, y);
  file.Close();
  return buttons == kButtonLeft && column >= 0;
}

bool PickReliefPoint(int32_t& height, int32_t& colour, uint8_t markOnClick, uint8_t absolute) {
  float x = 0, y = 0;
  int32_t column = 0, row = 0;
  return ReliefPickLoop("", x, y, 0, markOnClick, absolute, column, row, height, colour);
}

void PickHeight(uint8_t markOnClick, uint8_t absolute, float& z) {
  // The loop ends at the first button it sees down, so a button still held from the click before
  // would pick at once.
  WaitMouseRelease();
  int32_t height = 0, colour = 0;
  if (!PickReliefPoint(height, colour, markOnClick, absolute)) return;
  TReliefHeader h{};
  // The pick hands back the raw height alone, so step and offset are read from the header again.
  ReadCurrentReliefHeader(h);
  z = float(double(height) * h.HeightStep + (absolute != 0 ? h.ZOffset : 0.0f));
}

void HeightAtPoint(float& z, float x, float y) {
  TReliefCellFile file;
  if (!file.Open(CurrentReliefName())) return;
  const TReliefHeader& h = file.Header();
  // An empty raster has no nearest cell, and std::clamp must not be given an upper limit of -1
  // below its lower limit of 0.
  if (h.Rows == 0 || h.Columns == 0) return;
  const int32_t column =
      std::clamp(Round((double(x) - h.OriginX) / h.CellX), 0, int32_t(h.Columns) - 1);
  const int32_t row = std::clamp(Round(double(h.Rows) - (double(y) - h.OriginY) / h.CellY - 1.0),
                                 0, int32_t(h.Rows) - 1);
  z = float(double(file.Cell(column, row)) * h.HeightStep + h.ZOffset);
}

void InputHeightOrPick(const std::string& caption, float& value, int16_t row, uint8_t absolute) {
  uint8_t exit = 0;
  AskRealSpinner(caption, row, value, -9999.0f, 9999.0f, 0.1f, exit);
  // F2 leaves the spinner for the mouse, with a mark at the picked point; if that pick is
  // cancelled, the value stays as the spinner left it.
  if (exit == kPickKeyExit) PickHeight(1, absolute, value);
}

}  // namespace zarn
