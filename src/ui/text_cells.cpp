#include "ui/text_cells.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/drawing_device.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int kGlyphRows = 7;
// The row of the underscore line, counted from the text's top.
constexpr int32_t kUnderscoreRow = 8;
constexpr int16_t kAttentionSoundEvent = 99;
constexpr uint8_t kSoundModeSimpleBeep = 1;
constexpr uint8_t kSoundModeWarningBeep = 2;
constexpr uint8_t kSoundModeOff = 3;

using GlyphRows = std::array<uint8_t, kGlyphRows>;

struct SymbolGlyphRec {
  uint8_t code;
  GlyphRows rows;
};

// Rows 0..6 from the text's top, bit 7 the leftmost pixel.
constexpr SymbolGlyphRec kSymbols[] = {
    {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},   // underline bar
    {4, {0x1C, 0x2C, 0xCC, 0xCC, 0xCC, 0xD0, 0xE0}},   // pencil
    {8, {0x58, 0x64, 0x44, 0x44, 0x44, 0x00, 0x7C}},   // n over a bar
    {15, {0x1E, 0x12, 0x18, 0x10, 0x30, 0x50, 0xF0}},  // note
    {19, {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6}},  // two vertical bars
    {21, {0x10, 0x30, 0x7F, 0xFF, 0x7F, 0x30, 0x10}},  // long arrow left
    {24, {0x10, 0x38, 0x7C, 0x10, 0x10, 0x10, 0x10}},  // arrow up
    {25, {0x10, 0x10, 0x10, 0x10, 0x7C, 0x38, 0x10}},  // arrow down
    {26, {0x08, 0x0C, 0xFE, 0x0C, 0x08, 0x00, 0x00}},  // arrow right
    {27, {0x20, 0x60, 0xFE, 0x60, 0x20, 0x00, 0x00}},  // arrow left
    {29, {0x28, 0x6C, 0xFE, 0x6C, 0x28, 0x00, 0x00}},  // arrow left and right
    {30, {0x10, 0x38, 0x7C, 0xFE, 0x00, 0x00, 0x00}},  // triangle up
    {31, {0x00, 0x00, 0x00, 0xFE, 0x7C, 0x38, 0x10}},  // triangle down
};

void DrawGlyph(int32_t x, int32_t y, const uint8_t* rows) {
  for (int32_t r = 0; r < kGlyphRows; ++r) {
    for (int32_t bit = 0; bit < kCellWidth; ++bit) {
      if ((rows[r] >> (7 - bit)) & 1) PutGreyPixel(x + bit, y + r, kSymbolGrey);
    }
  }
}

int32_t CellLeft(int16_t column) { return kCellWidth * int32_t(column); }
int32_t BoxTop(int16_t row) { return kCellHeight * int32_t(row) + kCellBoxTop; }
int32_t BoxBottom(int16_t row) { return kCellHeight * int32_t(row) + kCellBoxBottom; }
int32_t TextTop(int16_t row) { return kCellHeight * int32_t(row) + kCellTextTop; }

// A solid box in a colour number. The pen is left out so that a dashed or
// wide pen of an earlier drawing cannot show at the border.
void FillBoxInColourNumber(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  SetFillStyle(1, colour);
  platform::Canvas& canvas = CurrentCanvas();
  const platform::PenStyle keep = canvas.pen.style;
  canvas.pen.style = platform::PenStyle::Null;
  DrawFilledRect(x1, y1, x2, y2);
  canvas.pen.style = keep;
}

}  // namespace

const uint8_t* SymbolGlyph(uint8_t code) {
  for (const SymbolGlyphRec& g : kSymbols) {
    if (g.code == code) return g.rows.data();
  }
  return nullptr;
}

void DrawTextWithSymbols(int32_t x, int32_t y, const std::string& text) {
  // Cells are laid out from the text's top left, whatever alignment the
  // last caller left (the run status window leaves bottom alignment, which
  // put the waiting message above its own box).
  platform::Canvas& canvas = CurrentCanvas();
  const platform::AlignH keepH = canvas.alignH;
  const platform::AlignV keepV = canvas.alignV;
  canvas.alignH = platform::AlignH::Left;
  canvas.alignV = platform::AlignV::Top;
  for (size_t p = 0; p < text.size(); ++p) {
    const int32_t left = x + kCellWidth * int32_t(p);
    const uint8_t code = uint8_t(text[p]);
    if (code == '_') {
      // The line leaves out its end pixel: it ends on the cell's last column.
      DrawLine(left + 1, y + kUnderscoreRow, left + kCellWidth, y + kUnderscoreRow);
      MovePending = 1;
    } else if (code >= 32) {
      OutCharXY(left, y, char(code));
    } else if (const uint8_t* rows = SymbolGlyph(code)) {
      DrawGlyph(left, y, rows);
    }
  }
  canvas.alignH = keepH;
  canvas.alignV = keepV;
}

void WriteTextCell(int16_t column, int16_t row, const std::string& text, bool highlighted,
                   int16_t colour1, int16_t colour2) {
  if (text.empty()) return;
  int16_t box = colour2, ink = colour1;
  if (highlighted) std::swap(box, ink);
  const int32_t x1 = CellLeft(column);
  const int32_t x2 = x1 + kCellWidth * int32_t(text.size()) - 1;
  if (box == kPanelFillColourNumber) {
    FillBarRGB(x1, BoxTop(row), x2, BoxBottom(row), PanelColour);
  } else {
    FillBoxInColourNumber(x1, BoxTop(row), x2, BoxBottom(row), box);
  }
  SetColor(ink);
  DrawTextWithSymbols(x1, TextTop(row), text);
  MovePending = 1;
}

void WriteTextCellPlain(int16_t column, int16_t row, const std::string& text, int16_t colour1,
                        int16_t colour2) {
  WriteTextCell(column, row, text, false, colour1, colour2);
  ResetWriteMode();
}

void WriteTextCellTransparent(int16_t column, int16_t row, const std::string& text,
                              bool highlighted, int16_t colour1, int16_t colour2) {
  SetColor(highlighted ? colour2 : colour1);
  DrawTextWithSymbols(CellLeft(column), TextTop(row), text);
  ResetWriteMode();
}

void ClearTextCells(int16_t column, int16_t row, int16_t count, uint32_t rgb) {
  if (count <= 0) return;
  const int32_t x1 = CellLeft(column);
  FillBarRGB(x1, BoxTop(row), x1 + kCellWidth * int32_t(count) - 1, BoxBottom(row), rgb);
}

void WriteTextCellRGB(int16_t column, int16_t row, const std::string& text, bool highlighted,
                      uint32_t rgb1, uint32_t rgb2) {
  SetColorRGB(highlighted ? rgb2 : rgb1);
  DrawTextWithSymbols(CellLeft(column), TextTop(row), text);
}

void WriteTextCellRGBBox(int16_t column, int16_t row, const std::string& text, bool highlighted,
                         uint32_t rgb1, uint32_t rgb2) {
  // Short strings stay far below the cell count's range; longer ones are cut.
  const int16_t count = int16_t(std::min<size_t>(text.size(), 32767));
  ClearTextCells(column, row, count, highlighted ? rgb1 : rgb2);
  WriteTextCellRGB(column, row, text, highlighted, rgb1, rgb2);
}

void TrimRight(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

void Beep() {
  if (SoundMode == kSoundModeSimpleBeep) {
    BeepByKind(1);
  } else if (SoundMode == kSoundModeWarningBeep) {
    BeepByKind(4);
  }
}

void SignalAttention() {
  if (SoundMode == kSoundModeOff) return;
  if (!PlaySoundEvent(kAttentionSoundEvent)) Beep();
}

}  // namespace zarn
