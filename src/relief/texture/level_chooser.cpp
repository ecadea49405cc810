/*
 * Asks for a height level, and in one variant also a width, in a small window at the right screen
 * edge while the view previews the choice. Both choosers open the same window, build value
 * spinners over local copies and poll the input until OK or cancel ends the loop. A click goes
 * through the shared click handler to the spinner it hits, and the index that comes back decides
 * whether the preview is drawn again. The caller's variables are written only on OK. The level cut
 * preview reads the current relief file row by row and alters only the picture, not the file.
 */
#include "relief/texture/level_chooser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_pickers.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

// Black and white by their fixed numbers: the palette's own entries change
// with the relief colours.
constexpr int16_t kBoxColour = 261;
constexpr int16_t kBlackColour = 274;
// The same number as the box colour, so the background of the text cell merges with the filled
// box.
constexpr int16_t kWhiteColour = 261;

std::string Real83(float v) {
  std::string s;
  RealToText(8, 3, s, v);
  return s;
}

// Corners are inclusive and the three areas meet without gap or overlap: with Left 100 and Width
// 168, minus covers 100..127, the box 128..239 and plus 240..267.
TButtonRec MinusArea(const TValueSpinner& s) {
  return ActiveButton(s.Left, s.Top, s.Left + kSpinnerButtonWidth - 1, s.Top + kSpinnerHeight - 1);
}
TButtonRec PlusArea(const TValueSpinner& s) {
  const int32_t right = s.Left + s.Width - 1;
  return ActiveButton(right - kSpinnerButtonWidth + 1, s.Top, right, s.Top + kSpinnerHeight - 1);
}
TButtonRec BoxArea(const TValueSpinner& s) {
  return ActiveButton(s.Left + kSpinnerButtonWidth, s.Top, s.Left + s.Width - kSpinnerButtonWidth - 1,
                      s.Top + kSpinnerHeight - 1);
}

// The text cell of the value box: one column further when its right edge
// is not on a multiple of 8.
void BoxCell(const TValueSpinner& s, int16_t& column, int16_t& row) {
  const TButtonRec box = BoxArea(s);
  // A box over 128..239 gives column 17, one over 129..240 gives 16 + 1 + 1 = 18.
  column = int16_t(box.X1 / 8 + 1 + ((box.X2 + 1) % 8 != 0 ? 1 : 0));
  row = int16_t((box.Y2 + 1) / 16 - 1);
}

void DrawSpinnerValue(const TValueSpinner& s) {
  const TButtonRec box = BoxArea(s);
  SetColor(kBoxColour);
  SetFillStyle(1, kBoxColour);
  // The whole box is filled first, so nothing of a longer old value or of the editor stays beside
  // the new text.
  DrawFilledRect(box.X1, box.Y1, box.X2, box.Y2);
  int16_t column = 0, row = 0;
  BoxCell(s, column, row);
  WriteTextCell(column, row, Real83(s.Value), false, kBlackColour, kWhiteColour);
}

}  // namespace

// Only sets the fields and draws nothing. The value is not held to the limits here: one outside
// them is shown as it is until the first step or edit.
void CreateValueSpinner(TValueSpinner& s, const std::string& caption, int32_t left, int32_t top,
                        float min, float max, float step, float value) {
  s.Caption = caption;
  s.Left = left;
  s.Top = top;
  s.Width = 168;
  s.Min = min;
  s.Max = max;
  s.Step = step;
  s.Value = value;
}

void DrawValueSpinner(const TValueSpinner& s) {
  SetColor(kBlackColour);
  OutTextXY(s.Left, s.Top - 7 - 16, s.Caption);
  TButtonRec minus = MinusArea(s), plus = PlusArea(s);
  DrawIconButton("", "StepMinus", minus, 260, kBlackColour, false);
  DrawIconButton("", "StepPlus", plus, 260, kBlackColour, false);
  DrawSpinnerValue(s);
}

bool ValueSpinnerHit(const TValueSpinner& s, int32_t x, int32_t y) {
  return ButtonContains(ActiveButton(s.Left, s.Top, s.Left + s.Width - 1, s.Top + kSpinnerHeight - 1),
                        x, y);
}

// The limits may come in either order, since std::clamp needs the lower one first. The last step
// is cut short: 9.9 plus 0.2 with a maximum of 10 gives 10.
float StepSpinnerValue(const TValueSpinner& s, int direction) {
  return std::clamp(s.Value + float(direction) * s.Step, std::min(s.Min, s.Max),
                    std::max(s.Min, s.Max));
}

// One press makes one step, however long the button is held. A step against a limit leaves the
// value equal and returns false, so the caller draws no new preview.
bool ClickValueSpinner(TValueSpinner& s, int32_t x, int32_t y) {
  const float before = s.Value;
  TButtonRec minus = MinusArea(s), plus = PlusArea(s);
  if (ButtonContains(minus, x, y) || ButtonContains(plus, x, y)) {
    const bool up = ButtonContains(plus, x, y);
    TButtonRec& b = up ? plus : minus;
    DrawIconButton("", up ? "StepPlus" : "StepMinus", b, 260, kBlackColour, true);
    s.Value = StepSpinnerValue(s, up ? 1 : -1);
    DrawSpinnerValue(s);
    WaitMouseRelease();
    DrawIconButton("", up ? "StepPlus" : "StepMinus", b, 260, kBlackColour, false);
  } else if (ButtonContains(BoxArea(s), x, y)) {
    int16_t column = 0, row = 0;
    BoxCell(s, column, row);
    float v = s.Value;
    uint8_t exit = 0;
    EditRealField3(v, column, row, s.Max, s.Min, exit);
    if (exit != kExitCancel) s.Value = std::clamp(v, std::min(s.Min, s.Max), std::max(s.Min, s.Max));
    DrawSpinnerValue(s);
  }
  return s.Value != before;
}

// Turns millimetres into height steps above the relief's minimum, then scales them into the
// palette from entry 32 on. With step 0.01, minimum -100 and no Z offset, 0.5 mm is 50 + 100 = 150
// steps before scaling.
int16_t LevelPanelColour(const TReliefHeader& h, float x) {
  const float z = ZWarning != 0 ? h.ZOffset : 0.0f;
  const double count = (double(x) - z) / double(h.HeightStep) - h.MinHeight;
  const double scale = PaletteScale(float(h.MaxHeight), float(h.MinHeight));
  const double index = 32.0 + std::nearbyint(std::clamp(count * scale, -1.0e6, 1.0e6));
  return int16_t(std::clamp(index, 32.0, double(LastPaletteIndex)));
}

namespace {

struct TChooserWindow {
  TWindowRec Window;
  TButtonRec Ok, Cancel;
};

void OpenChooser(TChooserWindow& c, int16_t captionText, const TReliefHeader& h, float low,
                 float high) {
  TWindowRec& w = c.Window;
  w.X2 = ScreenLastColumn;
  w.X1 = int16_t(w.X2 - 175);
  w.Y1 = 80;
  w.Y2 = 255;
  w.Rows = 11;
  HideCursor();
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(captionText, -39));
  DrawCancelButton(int16_t(w.X2 - 3 - 23), int16_t(w.Y1 + 4), c.Cancel);
  DrawOkButton(int16_t(w.X2 - 3 - 23 - 22), int16_t(w.Y1 + 4), c.Ok);
  const int16_t column = int16_t(w.X1 / 8 + 1);
  int16_t bg = 0, fg = 0;
  // Each limit is written on the colour its height has in the relief, so the two lines also serve
  // as a legend.
  ReadoutColours(LevelPanelColour(h, high), bg, fg);
  WriteTextCell(column, 7, GetText(9703, -5) + "=" + Real83(high), false, fg, bg);
  ReadoutColours(LevelPanelColour(h, low), bg, fg);
  WriteTextCell(column, 8, GetText(9702, -5) + "=" + Real83(low), false, fg, bg);
  ShowArrowCursor();
}

// One click of the chooser's loop: 2 OK, 3 cancel, 1 the spinner changed,
// 0 nothing.
template <typename Spinners>
int ChooserClick(TChooserWindow& c, Spinners& spinners, int& changed) {
  changed = -1;
  const uint8_t buttons = MouseButtonState;
  if (buttons == kButtonRight) return 3;
  if (buttons != kButtonLeft) return 0;
  // The position is taken once, because the pointer may move while a spinner waits for the
  // release.
  const int32_t x = MouseX, y = MouseY;
  int result = 0;
  if (ButtonContains(c.Cancel, x, y)) {
    result = 3;
  } else if (ButtonContains(c.Ok, x, y)) {
    result = 2;
  } else {
    for (size_t i = 0; i < spinners.size(); ++i)
      if (ValueSpinnerHit(*spinners[i], x, y)) {
        if (ClickValueSpinner(*spinners[i], x, y)) changed = int(i);
        // A hit on the row counts even if the value stayed the same; only the changed index tells
        // that a preview is due.
        result = 1;
      }
  }
  // Without this wait the next poll could take the same press for another click.
  WaitMouseRelease();
  return result;
}

}  // namespace

void LevelChooser(float& level, int16_t previewKind, const TReliefHeader& h, uint8_t& exitCode,
                  float low, float high) {
  TChooserWindow c;
  OpenChooser(c, 1736, h, low, high);
  TValueSpinner s;
  // Fifty steps span the range: 0 to 10 mm gives 0.2 per click. The absolute value keeps plus
  // stepping upwards if the limits come reversed.
  CreateValueSpinner(s, GetText(1736, -39), c.Window.X1 + 4, c.Window.Y1 + 136, low, high,
                     std::fabs(high - low) / 50, level);
  DrawValueSpinner(s);
  auto preview = [&] {
    if (previewKind < 0)
      DrawReliefThreshold(s.Value);
    else
      DrawLevelCut(uint8_t(previewKind % 2 == 0 ? 1 : 0), s.Value);
  };
  preview();
  // The press that led here must end first, or it could count as a click in the new window.
  WaitMouseRelease();
  exitCode = 0;
  std::vector<TValueSpinner*> spinners{&s};
  while (exitCode == 0) {
    PollInput();
    int changed = -1;
    const int r = ChooserClick(c, spinners, changed);
    if (r == 2 || r == 3) exitCode = uint8_t(r);
    if (changed >= 0) preview();
  }
  if (exitCode == 2) level = s.Value;
  CloseWindow(c.Window);
}

void WidthLevelChooser(float& level, float& width, const TReliefHeader& h, uint8_t& exitCode,
                       float low, float high) {
  TChooserWindow c;
  OpenChooser(c, 851, h, low, high);
  TValueSpinner ws, ls;
  // The width runs from 0 to ten cells, one cell per click: a cell of 0.5 mm gives 0 to 5 mm.
  CreateValueSpinner(ws, GetText(1735, -39), c.Window.X1 + 4, c.Window.Y1 + 88, 0,
                     10 * h.CellX, h.CellX, width);
  CreateValueSpinner(ls, GetText(1736, -39), c.Window.X1 + 4, c.Window.Y1 + 136, low, high,
                     std::fabs(high - low) / 50, level);
  DrawValueSpinner(ws);
  DrawValueSpinner(ls);
  DrawReliefThreshold(ls.Value);
  WaitMouseRelease();
  exitCode = 0;
  std::vector<TValueSpinner*> spinners{&ws, &ls};
  while (exitCode == 0) {
    PollInput();
    int changed = -1;
    const int r = ChooserClick(c, spinners, changed);
    if (r == 2 || r == 3) exitCode = uint8_t(r);
    // Index 1 is the level, by the order in the vector; the width has no part in the preview.
    if (changed == 1) DrawReliefThreshold(ls.Value);
  }
  if (exitCode == 2) {
    level = ls.Value;
    width = ws.Value;
  }
  CloseWindow(c.Window);
}

void DrawLevelCut(uint8_t flattenAbove, float level) {
  TFileVar in;
  TReliefHeader h{};
  if (!OpenByteFile(in, CurrentReliefName(), 0)) return;
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return;
  }
  CheckReliefHeaderNoWarning(h);
  const TVisibleRaster v = VisibleRasterRange(h);
  // Holds the columns read to those left in the row, so a read does not run into the next one.
  const int32_t count = std::min<int32_t>(v.count, int32_t(h.Columns) - v.firstColumn);
  if (v.width <= 0 || count < 1 || h.Rows == 0) {
    Close(in);
    return;
  }
  TColumnTable columns{};
  ColumnTableByView(v.width, count, columns, h.CellX);
  const float z = ZWarning != 0 ? h.ZOffset : 0.0f;
  // The level becomes a height step within the header's range: 1.25 mm at step 0.01 is 125, held
  // to 100 if that is the maximum. The inner maximum keeps the bounds in order for std::clamp.
  const int32_t cut = int32_t(std::clamp(
      std::nearbyint(std::clamp((double(level) - z) / h.HeightStep, -1.0e6, 1.0e6)),
      double(h.MinHeight), double(std::max(h.MinHeight, h.MaxHeight))));
  static THeightColourTable table;
  BuildHeightColourTable(float(h.MaxHeight), float(h.MinHeight), table);
  std::vector<int16_t> cells(static_cast<size_t>(count));
  std::vector<uint8_t> line((size_t(v.width) + 3) & ~size_t(3), 0);
  int64_t lastRead = -1;
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom; ++y) {
    // Row 0 of the file is the top one, so the row counted up from the origin is subtracted: with
    // 100 rows, a point 20 cells above the origin falls in row 79.
    const int64_t r = int64_t(h.Rows) - 1 -
                      RoundToInt((double(ScreenBottom - y) / ScaleY + ViewBottom - h.OriginY) /
                                 h.CellY);
    if (r < 0 || r >= h.Rows) continue;
    // When zoomed in, several screen lines fall on one relief row; they reuse the finished line
    // instead of reading it again.
    if (r != lastRead) {
      Seek64(in, kReliefHeaderBytes + (r * h.Columns + v.firstColumn) * 2);
      if (!ReadExactly(in, cells.data(), uint32_t(count * 2))) break;
      for (int32_t k = 0; k < v.width; ++k) {
        int32_t cell = cells[size_t(columns[size_t(k)])];
        // The cut height itself is flattened too: with cut 50 and maximum 200, flattening above
        // keeps 49 and turns 50 into 200.
        if (flattenAbove != 0 ? cell >= cut : cell <= cut)
          cell = flattenAbove != 0 ? h.MaxHeight : h.MinHeight;
        // The table starts at the minimum height, so the index is the distance from it, held
        // within the table for cells outside the header's range.
        line[size_t(k)] = table[size_t(std::clamp(cell - h.MinHeight, 0, 65535))];
      }
      lastRead = r;
    }
    TGreyImageRec image;
    image.width = uint16_t(v.width);
    image.height = 1;
    image.pixels = line.data();
    DrawGreyImage(v.screenX, y, image);
  }
  Close(in);
}

}  // namespace zarn
