// Pointing at cells of the current relief: the picking loop with its live
// read-out, and the height pickers of the relief construction dialogs (a
// height at a world point, a height picked with the mouse, and the height
// field that can be filled by picking).
//
// The relief is read straight from the current relief file, cell by cell;
// nothing is loaded into memory. Cell (column c, row r, rows counted from
// the top) lies at X = origin X + c x cell X, Y = origin Y + (rows - 1 - r)
// x cell Y; its raw height h stands for h x step mm above the Z offset.
//
// None of these routines shows a message: a missing or short relief file
// makes the pickers return false or leave their outputs as they were.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// A relief file opened for reading (and, for the cell editing tools,
// writing) single cells and rows.
class TReliefCellFile {
 public:
  // Opens the file and reads and repairs its header (CheckReliefHeader);
  // false, and nothing open, when the file is missing or shorter than its
  // header.
  bool Open(const std::string& name, bool writable = false);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const TReliefHeader& Header() const { return header_; }
  // The raw height of a cell; 0 where the file is short.
  int16_t Cell(int32_t column, int32_t row);
  // Writes one cell of a file opened writable; false when nothing was written.
  bool SetCell(int32_t column, int32_t row, int16_t value);
  // `count` cells of a row from `column` on; false on a short read or write.
  bool ReadCells(int32_t row, int32_t column, int32_t count, int16_t* cells);
  bool WriteCells(int32_t row, int32_t column, int32_t count, const int16_t* cells);

 private:
  TFileVar file_;
  TReliefHeader header_{};
};

// One cell with its neighbours and slopes, as the read-out shows it.
struct TCellReadout {
  int32_t Column = 0, Row = 0;
  int16_t Height = 0;
  int16_t Left = 0, Right = 0, Upper = 0, Lower = 0;  // the neighbours the slopes use
  float X = 0, Y = 0;  // the cell's world position
  double A = 0, B = 0;  // slopes in degrees: A > 0 falling towards +X, B > 0 towards +Y
};
// Reads the cell and its neighbours (clamped at the edges; a relief one
// column or one row wide has slope 0 across it).
TCellReadout ReadCellReadout(TReliefCellFile& file, int32_t column, int32_t row);

// The cell under the cursor after one input poll; column = row = -1 when
// the cursor lies outside the drawing area (edges included), else the
// nearest cell clamped to the raster.
void CellUnderCursor(int32_t rows, int32_t columns, int32_t& column, float originX,
                     float originY, float cellX, float cellY, int32_t& row);

// Follows the cursor over the current relief with the full read-out until a
// mouse button goes down; with the rubber band an XOR line runs from (x, y)
// to the cursor; with mark on click a left click leaves a pick mark with the
// height. True for the left button over the drawing area: then x, y are the
// cell's world position and column, row, height, colour the cell, its raw
// height and its palette index. A pick outside the drawing area is a
// cancelled one (false).
bool ReliefPickLoop(const std::string& prompt, float& x, float& y, uint8_t rubberBand,
                    uint8_t markOnClick, uint8_t absolute, int32_t& column, int32_t& row,
                    int32_t& height, int32_t& colour);
// ReliefPickLoop without prompt and rubber band: the raw height and colour.
bool PickReliefPoint(int32_t& height, int32_t& colour, uint8_t markOnClick, uint8_t absolute);
// A picked height in mm: h x step, plus the Z offset when absolute is set;
// z unchanged when the pick was cancelled.
void PickHeight(uint8_t markOnClick, uint8_t absolute, float& z);
// The absolute height (h x step + Z offset) of the cell nearest to the
// world point, clamped to the raster; z unchanged without a readable relief.
void HeightAtPoint(float& z, float x, float y);
// The height field of the construction dialogs: a spinner (step 0.1, -9999
// to 9999) at the text row; the pick key (F2) picks the value instead.
void InputHeightOrPick(const std::string& caption, float& value, int16_t row, uint8_t absolute);

// The two read-out lines of a cell: the position, the shown height (absolute
// with the Z-warning setting, else above the relief's least height) and the
// slopes; and the raw data line.
std::string CellReadoutText(const TReliefHeader& header, const TCellReadout& cell);
std::string CellRawText(const TCellReadout& cell);
// The read-out colours of a palette index: background and text colour.
void ReadoutColours(int32_t colour, int16_t& background, int16_t& text);

// The two read-out lines: line 1 above line 2, in the status band's rows 1
// and 2 while it is wide enough for the longest read-out, else in the top
// two text rows of the drawing area, so that they cover neither a top
// button nor a prompt. A line is made of pieces, one per text column (a
// column counted from the line's start): a new text at a column replaces
// the piece there, and the line is drawn again from what it covered, so
// that no tail of a longer text stays. The rows' first write keeps what
// they cover; EndReadouts puts it back.
void WriteReadout(int16_t line, int16_t column, const std::string& text, int16_t ink,
                  int16_t box);
// Clears the read-out lines: what they covered is drawn again. A tool that
// shows read-outs calls it when it ends.
void EndReadouts();
// The longest read-out: the raw data line.
inline constexpr int32_t kReadoutCells = 73;

// Writes both lines (line 2 in the read-out colours, line 1 black on white).
void ShowCellReadout(const TReliefHeader& header, const TCellReadout& cell, int32_t colour);
// The short read-out "RX= RY= RZ=" at a column of a read-out line; Z =
// h x step, plus the Z offset when absolute is set.
std::string ShortReadoutText(const TReliefHeader& header, int32_t column, int32_t row,
                             int32_t height, uint8_t absolute);
void ShowShortReadout(const TReliefHeader& header, int32_t column, int32_t row, int32_t height,
                      int16_t textColumn, int16_t textRow, int32_t colour, uint8_t absolute);
// The palette index of a raw height in the relief's colour range.
int32_t CellColourIndex(const TReliefHeader& header, int32_t height);

}  // namespace zarn
