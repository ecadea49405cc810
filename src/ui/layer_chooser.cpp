/*
 * Runs a modal panel of layer cells on a private copy of the caller's flags and name. OpenPanel
 * fills the one Panel record, computes the button rectangles and registers DrawLayerPanel as paint
 * routine, which reads everything from that record. RunLayerPanel then polls the mouse.
 * ScanButtons finds the button under the pointer, and CellAction or ModeButtonAction turns the hit
 * into chosen, cancel or a flipped flag, depending on the mode. The choice of a layer travels
 * through the global CurrentLayer, while flags and name are copied back just before the record is
 * destroyed.
 */
#include "ui/layer_chooser.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kLayerRowHeight = 20;
// Equals 35 text columns of 8 pixels. LayerPanelCell places the second column with that 35, so the
// two must change together.
constexpr int16_t kLayerCellWidth = 280;
constexpr int16_t kToolTableSection = 15;
constexpr int kToolCount = 200;
constexpr int16_t kBlack = 274;
constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kWhite = 15;
constexpr int16_t kLightGreyText = 7;
constexpr int16_t kRed = 12;
constexpr uint8_t kKeyF1 = 59;
constexpr int16_t kNameEditKind = 1;  // upper case


// State of the open panel. Flags and Name are working copies, so the caller's data does not change
// while the panel is open. The buttons hold absolute screen coordinates, and a button with State 0
// is skipped by the hit tests.
struct TLayerPanelRec {
  TWindowRec Window;
  std::vector<uint8_t> ToolTable;
  uint8_t Flags[kLayerTableSize] = {};
  int16_t Mode = 0;
  int16_t ExtraRows = 0;
  TLayerPanelGeometry Geometry;
  int16_t HeaderX = 0, HeaderY = 0;
  std::string Name;
  TSignTextCount SignTexts[kLayerTableSize];
  TButtonRec NameField, StripButton, EscButton, ModeButton;
  TButtonRec Cells[kLayerTableSize];
  TButtonRec EditButtons[kLayerTableSize];
};

// One panel at a time; its paint routine finds the state here.
std::unique_ptr<TLayerPanelRec> Panel;

int16_t I16(int32_t v) { return int16_t(v); }

// Bounds every loop over cells and flags by the table size, whatever HighestLayer holds. A
// negative HighestLayer still gives layer 0, so the panel has at least one cell.
int16_t LastLayer() { return std::clamp<int16_t>(HighestLayer, 0, kLayerTableSize - 1); }

// Mode 10 belongs neither here nor to TogglingMode; CellAction and ScanButtons treat it
// separately.
bool ChoosingMode(int16_t mode) { return mode == 0 || mode == 1 || mode == 3 || mode == 4 || mode == 5; }
bool TogglingMode(int16_t mode) {
  return mode == 2 || mode == 6 || mode == 7 || mode == 8 || mode == 9 || mode == 11 || mode == 12;
}
// The field is drawn into the space that the extra rows add below the cells, so with fewer than
// three of them it is left out even in mode 7.
bool HasNameField(const TLayerPanelRec& p) { return p.Mode == 7 && p.ExtraRows >= 3; }

int16_t HeaderTextNumber(int16_t mode) {
  static constexpr int16_t kHeaders[13] = {189, 189, 188, 644, 190, 191, 194,
                                           740, 741, 524, 188, 2354, 188};
  return mode >= 0 && mode <= 12 ? kHeaders[mode] : 189;
}

std::string HeaderText(int16_t mode) {
  const int16_t n = HeaderTextNumber(mode);
  std::string text = GetText(n, n == 2354 ? 20 : 29);
  TrimRight(text);
  return text;
}


// The table is raw bytes, so the record is copied out instead of being read through a cast
// pointer. An index or table size that does not cover the whole record gives an empty name.
std::string ToolName(const TLayerPanelRec& p, int16_t a) {
  if (a < 0 || a >= kToolCount) return std::string();
  const size_t at = sizeof(TToolRec) * size_t(a);
  if (at + sizeof(TToolRec) > p.ToolTable.size()) return std::string();
  TToolRec tool;
  std::memcpy(&tool, p.ToolTable.data() + at, sizeof tool);
  // Name is a length-prefixed string: byte 0 is the length and the text starts at byte 1. The
  // limit keeps a damaged length byte from reading past the field.
  const size_t length = std::min<size_t>(tool.Name[0], sizeof tool.Name - 1);
  return std::string(reinterpret_cast<const char*>(tool.Name + 1), length);
}

void SetButton(TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t state) {
  b.State = state;
  b.X1 = I16(x1);
  b.Y1 = I16(y1);
  b.X2 = I16(x2);
  b.Y2 = I16(y2);
}

void DrawLayerCell(int16_t a, bool pressed) {
  TLayerPanelRec& p = *Panel;
  TButtonRec& cell = p.Cells[a];
  std::string number;
  IntToText(a, 2, number);
  int32_t count = LayerRecordCounts[a];
  const int16_t m = p.Mode;
  // The selected records are counted from their own file and added to the current layer's count.
  // With 40 records in the layer and 5 selected, these modes show 45.
  if (a == CurrentLayer && SelectionActive != 0 && (m == 0 || m == 1 || m == 4 || m == 6))
    count += CountElementRecords(SelectionFilePath());
  std::string countText;
  LongToText(count, 0, countText);
  std::string text;
  if (m == 0 || m == 1 || m == 2 || m == 5 || m == 7 || m == 8 || m == 12) {
    std::string lines;
    IntToText(p.SignTexts[a].Lines, 0, lines);
    text = countText + " / " + lines;
  } else {
    text = "  " + countText;
  }
  // The text is brought to 12 characters: "12 / 3" gets six spaces in front, while "123456 /
  // 12345" with its 14 characters falls back to the count alone. The spaces are part of the
  // measured width, so they also hold the tool name away from the number.
  if (text.size() > 12) text = countText;
  if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');

  // Mode 6 shows every layer in its colour, so a mark there needs the red cross drawn below. In
  // the other modes the colour itself is the mark, and an unflagged cell is white with grey text.
  const bool coloured = p.Flags[a] == 1 || m == 6;
  const int16_t fill = coloured ? LayerColour(a) : kWhite;
  const int16_t ink = coloured ? ContrastTextColour(a) : kLightGreyText;
  DrawIconButton("", "", cell, fill, ink, pressed);
  if (m == 6 && p.Flags[a] == 1) {
    SetColor(kRed);
    DrawLine(cell.X1 + 4, cell.Y1 + 4, cell.X2 - 4, cell.Y2 - 4);
    DrawLine(cell.X1 + 4, cell.Y2 - 4, cell.X2 - 4, cell.Y1 + 4);
  }
  SetColor(ink);
  SetTextJustify(0, 2);
  const int32_t y = (cell.Y1 + cell.Y2) / 2 - 4;
  const int32_t countLeft = cell.X2 - 8 - TextWidthArial(text);
  OutTextArial(countLeft, y, text);
  // The tool name is cut from its end until it ends 8 pixels before the count.
  std::string label = number + " " + ToolName(p, a);
  while (!label.empty() && cell.X1 + 4 + TextWidthArial(label) > countLeft - 8) label.pop_back();
  OutTextArial(cell.X1 + 4, y, label);
}

void DrawEditButton(int16_t a, bool pressed) {
  TButtonRec& b = Panel->EditButtons[a];
  DrawIconButton("", "", b, kSurfaceFill, kBlack, pressed);
  DrawBitmapResource(b.X1 + 3, b.Y1 + 2, 16, 16, "Eingabe", platform::kRop3SrcCopy);
}

// In modes without a confirming action the button shows the current layer's number in its colour,
// and in the choosing modes pressing it keeps that layer.
void DrawModeButton(bool pressed) {
  TLayerPanelRec& p = *Panel;
  switch (p.Mode) {
    case 2: case 9: case 11: case 12:
      DrawIconButton(GetText(192, 8), "OK", p.ModeButton, kSurfaceFill, kBlack, pressed);
      break;
    case 6:
      DrawIconButton(GetText(134, 13), "Loeschen", p.ModeButton, kSurfaceFill, kBlack, pressed);
      break;
    case 7:
      DrawIconButton(GetText(193, 8), "ExportFr", p.ModeButton, kSurfaceFill, kBlack, pressed);
      break;
    case 8:
      DrawIconButton(GetText(193, 8), "ExpGrafi", p.ModeButton, kSurfaceFill, kBlack, pressed);
      break;
    default: {
      std::string number;
      IntToText(CurrentLayer, 2, number);
      DrawButton(number, p.ModeButton, LayerColour(CurrentLayer), ContrastTextColour(CurrentLayer),
                 pressed);
    }
  }
}

void DrawNameText() {
  TLayerPanelRec& p = *Panel;
  // Text cells are 8 by 16 pixels, hence the divisions. OpenPanel puts the field's top on a
  // multiple of 16 so that the row division is exact.
  WriteTextCellPlain(I16(p.HeaderX / 8 + 2), I16(p.NameField.Y1 / 16), p.Name, kBlack, kWhite);
}

void DrawNameField() {
  TLayerPanelRec& p = *Panel;
  const TButtonRec& f = p.NameField;
  DrawGrooveFrame(f.X1, I16(f.Y1 - 12), f.X2, I16(f.Y2 + 6));
  SetFillStyle(1, kWhite);
  DrawFilledRect(f.X1 + 4, f.Y1, f.X2 - 4, f.Y2);
  DrawSunkenFrame(I16(f.X1 + 4), f.Y1, I16(f.X2 - 4), f.Y2);
  std::string label = GetText(2086, 29);
  TrimRight(label);
  const int32_t w = TextWidthArial(label);
  // Paints over the part of the groove frame's top line, at Y1 - 12, that would otherwise run
  // through the label.
  FillBarRGB(f.X2 - 12 - w, f.Y1 - 18, f.X2 - 8, f.Y1 - 2, platform::MakeRgb(220, 220, 220));
  SetColor(kBlack);
  SetTextJustify(0, 2);
  OutTextArial(f.X2 - 10 - w, f.Y1 - 16, label);
  DrawNameText();
}

// Serves both as the first drawing and as the window's paint routine. The latter gets no
// arguments, which is why the state is reached through Panel and a missing panel is tolerated.
void DrawLayerPanel() {
  if (!Panel) return;
  TLayerPanelRec& p = *Panel;
  const TLayerPanelGeometry& g = p.Geometry;
  DrawWindowPanel(g.X1, g.Y1, g.X2, g.Y2, "", 2);
  SetColor(kBlack);
  SetTextJustify(0, 2);
  OutTextXY(p.HeaderX + 16, p.HeaderY, HeaderText(p.Mode));
  for (int16_t a = 0; a <= LastLayer(); ++a) {
    DrawLayerCell(a, false);
    if (p.EditButtons[a].State != 0) DrawEditButton(a, false);
  }
  DrawIconButton("Esc", "Abbruch", p.EscButton, kSurfaceFill, kBlack, false);
  DrawModeButton(false);
  if (HasNameField(p)) DrawNameField();
}

// Everything the paint routine reads must be filled in before OpenWindowWithPaint registers it,
// including the sign-text counts.
void OpenPanel(int16_t mode, const uint8_t (&flags)[kLayerTableSize], int16_t extraRows,
               const std::string& name) {
  Panel = std::make_unique<TLayerPanelRec>();
  TLayerPanelRec& p = *Panel;
  HideCursor();
  CursorMode = kCursorArrow;
  p.Mode = mode;
  std::memcpy(p.Flags, flags, sizeof p.Flags);
  p.ExtraRows = std::max<int16_t>(extraRows, 0);
  p.Name = name;
  // The table starts out zeroed, so a record that the read leaves untouched has name length 0 and
  // shows no tool name.
  p.ToolTable.assign(sizeof(TToolRec) * kToolCount, 0);
  // The size is passed as 16 bits, so 200 records fit as long as TToolRec has at most 327 bytes
  // (65400 in total).
  ReadSection(kToolTableSection, p.ToolTable.data(), uint16_t(p.ToolTable.size()));

  const TLayerPanelGeometry g = LayerPanelGeometry(mode, p.ExtraRows);
  p.Geometry = g;
  p.HeaderX = g.X1;
  p.HeaderY = I16(g.Y1 + 14);
  p.Window.X1 = g.X1;
  p.Window.Y1 = g.Y1;
  p.Window.X2 = g.X2;
  p.Window.Y2 = g.Y2;
  p.Window.Rows = g.Rows;

  for (int16_t a = 0; a <= LastLayer(); ++a) {
    p.Cells[a] = LayerPanelCell(g, a);
    p.EditButtons[a] = LayerPanelEditButton(g, a);
  }
  SetButton(p.EscButton, g.X2 - 144, g.Y1 + 8, g.X2 - 16, g.Y1 + 44, 1);
  SetButton(p.ModeButton, g.X2 - 272, g.Y1 + 8, g.X2 - 144, g.Y1 + 44, 1);
  // Rounds down to a text row: with Y2 = 283 the top is 243 / 16 * 16 = 240, which is text row 15.
  const int32_t nameTop = (g.Y2 - 40) / 16 * 16;
  SetButton(p.NameField, p.HeaderX + 16, nameTop, g.X2 - 16, nameTop + 20,
            HasNameField(p) ? 1 : 0);
  // The cells end 48 pixels plus their rows below Y1, so the strip begins 4 pixels under the right
  // column and does not overlap it.
  const int32_t stripTop = g.Y1 + g.RowsPerColumn * kLayerRowHeight + 52;
  SetButton(p.StripButton, p.HeaderX + 320, stripTop, p.HeaderX + 576, stripTop + kLayerRowHeight, 1);

  CountSignTexts(p.SignTexts);
  OpenWindowWithPaint(DrawLayerPanel, p.Window);
  DrawLayerPanel();
}

// A click on the mode button, or on the strip below the cells.
void ModeButtonAction(bool& chosen, bool& cancel) {
  // In a choosing mode the button means "keep the current layer" and so ends as a cancel; in a
  // toggling mode it confirms the flags. Mode 10 matches neither test.
  const int16_t m = Panel->Mode;
  if (ChoosingMode(m)) cancel = true;
  else if (TogglingMode(m)) chosen = true;
}

void CellAction(int16_t a, bool& chosen, bool& cancel) {
  TLayerPanelRec& p = *Panel;
  const int16_t m = p.Mode;
  if (ChoosingMode(m)) {
    // Clicking the current layer changes nothing and counts as a cancel. Mode 4 picks a number for
    // a field, where the number already shown is a valid answer.
    if (m != 4 && a == CurrentLayer) {
      cancel = true;
    } else {
      CurrentLayer = a;
      chosen = true;
    }
  } else if (m == 10) {
    CurrentLayer = a;
    chosen = true;
  } else if (TogglingMode(m)) {
    // Any value other than 1 counts as off, both here and when the cell is drawn, so it turns into
    // 1. The panel stays open for further toggles.
    p.Flags[a] = p.Flags[a] == 1 ? 0 : 1;
    DrawLayerCell(a, false);
  }
}

// The press of one button: drawn pressed until the release.
template <typename Draw>
void PressButton(Draw draw) {
  draw(true);
  WaitMouseRelease();
  draw(false);
}

// Tests the buttons in their order at the pointer; true at the first hit.
bool ScanButtons(bool& chosen, bool& cancel) {
  TLayerPanelRec& p = *Panel;
  // The position is taken once, before any wait for the release, so all tests in this scan refer
  // to the same point.
  const int16_t x = CursorX, y = CursorY;
  auto hits = [&](const TButtonRec& b) { return b.State != 0 && ButtonContains(b, x, y); };
  bool hit = false;
  if (hits(p.NameField)) {
    hit = true;
    WaitMouseRelease();
    uint8_t exit = 0;
    // Editing works on a copy, and exit code 3 discards it. The field is then cleared inside its
    // frame and redrawn from p.Name, which brings back the old text after a cancel.
    std::string text = p.Name;
    EditField(I16(p.HeaderX / 8 + 2), I16(p.NameField.Y1 / 16), 67, kNameEditKind, text, kWhite,
              kBlack, exit);
    // A cancel in the name field leaves the panel open with the old name.
    if (exit != 3) p.Name = text;
    SetFillStyle(1, kWhite);
    DrawFilledRect(p.NameField.X1 + 5, p.NameField.Y1 + 1, p.NameField.X2 - 5, p.NameField.Y2 - 1);
    DrawNameText();
  } else if (hits(p.StripButton)) {
    hit = true;
    WaitMouseRelease();
    if (p.Mode != 10) ModeButtonAction(chosen, cancel);
  } else if (hits(p.EscButton)) {
    hit = true;
    PressButton([&](bool pressed) {
      DrawIconButton("Esc", "Abbruch", p.EscButton, kSurfaceFill, kBlack, pressed);
    });
    cancel = true;
  } else if (hits(p.ModeButton)) {
    hit = true;
    PressButton([](bool pressed) { DrawModeButton(pressed); });
    if (p.Mode != 10) ModeButtonAction(chosen, cancel);
  } else {
    for (int16_t a = 0; a <= LastLayer(); ++a) {
      if (!hits(p.Cells[a])) continue;
      hit = true;
      PressButton([a](bool pressed) { DrawLayerCell(a, pressed); });
      CellAction(a, chosen, cancel);
      break;
    }
  }
  // A repaint of the screen during the press is no reason to give up.
  if (hit && ViewInterrupt != 0) {
    // Only the cancel is withdrawn; a choice made by the same press stands.
    ViewInterrupt = 0;
    cancel = false;
  }
  return hit;
}

bool PointerInWindow(const TLayerPanelRec& p) {
  return p.Geometry.X1 <= CursorX && CursorX <= p.Geometry.X2 && p.Geometry.Y1 <= CursorY &&
         CursorY <= p.Geometry.Y2;
}

}  // namespace

TLayerPanelGeometry LayerPanelGeometry(int16_t mode, int16_t extraRows) {
  TLayerPanelGeometry g;
  g.ColumnGap = mode == 1 ? 4 : 0;
  g.EditWidth = mode == 1 ? 3 : 0;
  // Rounds up so that the first column takes the odd layer: highest layer 15 gives 8 rows for 16
  // cells, and highest layer 14 also gives 8, filled 8 and 7.
  g.RowsPerColumn = I16((LastLayer() + 2) / 2);
  const int32_t rows = g.RowsPerColumn + std::max<int16_t>(extraRows, 0);
  const int32_t pixels = rows * kLayerRowHeight;
  // A remainder of one pixel row needs no extra band row.
  g.Rows = I16(pixels / 16 + (pixels % 16 > 1 ? 1 : 0) + 4);
  // 592 is two cells of 280 with a 16-pixel margin on both sides. Mode 1 adds 56: 32 for the gap,
  // which holds the left edit button, and 24 for the right one.
  const int32_t w = mode == 1 ? 648 : 592;
  // 48 pixels above the cells and 15 below them.
  const int32_t h = pixels + 63;
  int32_t x1, y1;
  if (mode == 2) {
    x1 = (ScreenLastColumn + 1) / 2 - w / 2;
    y1 = (ScreenLastRow + 1) / 2 - h / 2;
  } else {
    // Right-aligned at the top: with last column 1279 a 592-pixel panel spans 687 to 1279.
    x1 = ScreenLastColumn - w;
    y1 = 0;
  }
  g.X1 = I16(x1);
  g.Y1 = I16(y1);
  g.X2 = I16(x1 + w);
  g.Y2 = I16(y1 + h);
  return g;
}

void LayerPanelCellPlace(const TLayerPanelGeometry& g, int16_t layer, int16_t& column,
                         int16_t& row) {
  // A default-constructed geometry has 0 rows per column, which would divide by zero. Layers run
  // down the first column and then the second: with 8 rows, layer 10 is in column 1, row 2.
  const int16_t perColumn = std::max<int16_t>(g.RowsPerColumn, 1);
  column = I16(layer / perColumn);
  row = I16(layer % perColumn);
}

TButtonRec LayerPanelCell(const TLayerPanelGeometry& g, int16_t layer) {
  int16_t c = 0, r = 0;
  LayerPanelCellPlace(g, layer, c, r);
  TButtonRec b;
  // Without a gap the columns start 16 and 296 pixels right of X1; with the gap of 4 in mode 1
  // they start at 16 and 328.
  const int32_t x1 = g.X1 + ((g.ColumnGap + 35) * c + 2) * 8;
  const int32_t y1 = g.Y1 + kLayerRowHeight * r + 48;
  SetButton(b, x1, y1, x1 + kLayerCellWidth, y1 + kLayerRowHeight, 1);
  return b;
}

// Outside mode 1 the width and the State are both 0, so the button is neither drawn nor hit.
TButtonRec LayerPanelEditButton(const TLayerPanelGeometry& g, int16_t layer) {
  const TButtonRec cell = LayerPanelCell(g, layer);
  TButtonRec b;
  SetButton(b, cell.X2, cell.Y1, cell.X2 + 8 * g.EditWidth, cell.Y2, g.EditWidth > 0 ? 1 : 0);
  return b;
}

// Each pass handles at most one press, and the loop ends on a choice, a cancel or the right
// button. F1 confirms in every mode, even when no cell was clicked.
bool RunLayerPanel(int16_t mode, uint8_t (&flags)[kLayerTableSize], int16_t extraRows,
                   int16_t maxNameLength, std::string& name) {
  OpenPanel(mode, flags, extraRows, name);
  TLayerPanelRec& p = *Panel;
  CursorMode = kCursorArrow;
  WaitMouseRelease();
  bool chosen = false, cancel = false, switched = false;
  do {
    TrackMouse();
    WheelDelta = 0;
    if (MouseButtonState == kButtonLeft) {
      const bool hit = ScanButtons(chosen, cancel);
      // A click outside in mode 2 ends at once. Otherwise the release is awaited, so that a held
      // button is not taken as a new click in the next pass.
      if (!hit && p.Mode == 2 && !PointerInWindow(p)) cancel = true;
      else WaitMouseRelease();
      // ScanButtons does not know the edit buttons, so they are tested here when it found nothing,
      // using the pointer position after the wait above. Switching a layer leaves the panel open
      // and CurrentLayer alone.
      if (p.Mode == 1 && !chosen && !hit) {
        for (int16_t a = 0; a <= LastLayer(); ++a) {
          const TButtonRec& e = p.EditButtons[a];
          if (e.State == 0 || !ButtonContains(e, CursorX, CursorY)) continue;
          PressButton([a](bool pressed) { DrawEditButton(a, pressed); });
          p.Flags[a] = p.Flags[a] == 1 ? 0 : 1;
          DrawLayerCell(a, false);
          DrawEditButton(a, false);
          switched = true;
          break;
        }
      }
    }
    if (InputKey == kKeyF1) chosen = true;
  } while (!chosen && !cancel && MouseButtonState != kButtonRight);

  // p refers into Panel, so flags and name must be copied out and the window closed before the
  // reset destroys the record.
  HideCursor();
  std::memcpy(flags, p.Flags, sizeof p.Flags);
  // A negative limit is taken as 0 and gives an empty name.
  name = p.Name.substr(0, size_t(std::max<int16_t>(maxNameLength, 0)));
  CloseWindowWithPaint(p.Window);
  Panel.reset();
  if (mode == 1) return switched;
  return chosen && !cancel;
}

bool RunLayerPanelPlain(int16_t mode, uint8_t (&flags)[kLayerTableSize]) {
  std::string name;
  return RunLayerPanel(mode, flags, 0, 255, name);
}

bool ChooseLayerNumber(int16_t& n) {
  // The panel reads and writes the chosen number through CurrentLayer, so the real value is saved
  // here and put back on a cancel too. LayerVisible merely colours the cells, because mode 4 flips
  // no flags.
  const int16_t keep = CurrentLayer;
  CurrentLayer = std::clamp<int16_t>(n, 0, LastLayer());
  const bool chosen = RunLayerPanelPlain(kLayerPanelChooseAny, LayerVisible);
  if (chosen) n = CurrentLayer;
  CurrentLayer = keep;
  return chosen;
}

}  // namespace zarn
