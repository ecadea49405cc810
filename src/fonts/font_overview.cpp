/*
 * Draws a whole stroke font at once, either as rows of glyphs in the world view or as a window of
 * cells to pick from. The overview loads the font, lets FontOverviewLayout compute the places,
 * fits the view to the resulting box and renders glyph by glyph. The picker computes its cells
 * once and uses the same records for drawing and for hit tests, then polls the mouse and keyboard
 * until an answer is found. Both depend on the current font and on global view and drawing state,
 * so the font must be loaded before anything is measured, and the picker puts back the settings it
 * changed.
 */
#include "fonts/font_overview.h"

#include <algorithm>
#include <cstdio>

#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr float kOverviewRowHeight = 16.0f;
constexpr float kOverviewRowWidth = 24.0f;
constexpr const char* kOverviewFile = "VekAR2.TMP";
constexpr int16_t kOverviewTextColour = 1;

constexpr int16_t kPickerTitle = 2128;
constexpr int16_t kPickerOutlineColour = 8;
constexpr int16_t kPickerGlyphColour = 1;
constexpr int16_t kPickerTooSmall1 = 3722, kPickerTooSmall2 = 3723;
constexpr int16_t kPickerLabelWidth = 72;
constexpr uint8_t kPickerSteps = 5;  // arc resolution and curve segments while open
constexpr uint8_t kKeyEscape = 27;
constexpr int16_t kBlack = 274;
constexpr int16_t kSurfaceFill = 260;

}  // namespace

// --- Overview --------------------------------------------------------------------------

std::vector<TOverviewPlace> FontOverviewLayout(int32_t& rows) {
  // Each glyph takes its advance plus a gap of 1. The row count is the smallest n for which n rows
  // of 24 n units hold that total. Example: 100 glyphs of advance 9 give 1001; n = 6 offers 864, n
  // = 7 offers 1176, so there are 7 rows of width 168.
  float total = 1.0f;
  for (int32_t c = 32; c <= 255; ++c)
    if (CharDefined(c)) total += CharAdvance(c) + 1.0f;
  rows = 1;
  while (float(rows) * float(rows) * kOverviewRowWidth < total) ++rows;
  const float right = kOverviewRowWidth * float(rows);
  std::vector<TOverviewPlace> places;
  // The first baseline lies a third of a row above the bottom of the top row: for 7 rows at 6.333
  // * 16, about 101.3.
  float x = 0.0f, y = (float(rows) - 0.667f) * kOverviewRowHeight;
  for (int32_t c = 32; c <= 255; ++c) {
    if (!CharDefined(c)) continue;
    const float w = CharAdvance(c);
    if (x + w > right) {
      y -= kOverviewRowHeight;
      x = 0.0f;
      // Space left over at the row ends is not part of the estimate, so the rows can run out
      // early; the remaining glyphs then get no place.
      if (y < 0.0f) break;
    }
    places.push_back({uint16_t(c), x, y});
    x += w + 1.0f;
  }
  return places;
}

void ShowFontOverview(TFontEditState& state) {
  if (state.FontPath.empty() || state.FontState != 1) {
    ShowError(kTextNoFont);
    return;
  }
  // CharDefined and CharAdvance, used by the layout, answer for the current font, so the load has
  // to come first.
  LoadFontFile(state.FontPath);
  int32_t rows = 1;
  const std::vector<TOverviewPlace> places = FontOverviewLayout(rows);
  TBoxRec box{};
  box.Min = {kOpBoxMin, 0.0f, 0.0f};
  box.Max = {kOpBoxMax, kOverviewRowWidth * float(rows), kOverviewRowHeight * float(rows)};
  HideCursor();
  ViewStored = 0;
  FitViewToBox(box);

  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(WorkFolder + kOverviewFile, 2, h, 0);
  // One placement record serves the whole loop; only the character and the origin change from
  // glyph to glyph.
  TGlyphPlacementRec p{};
  p.Handle = h;
  p.Scale = 1.0f;
  p.WidthFactor = 1.0f;
  p.Draw = 1;
  for (const TOverviewPlace& place : places) {
    p.Character = place.Code;
    p.OriginX = place.X;
    p.OriginY = place.Y;
    RenderGlyph(p);
    // The label has a colour of its own, so the drawing colour is kept and put back before the
    // next glyph. The label is anchored 12 units above the glyph's origin, inside the 16-unit row.
    const int16_t keptColour = GetColor();
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, place.X, place.Y + 12.0f);
    SetColor(kOverviewTextColour);
    OutTextXY(sx + 1, sy, std::string(1, char(place.Code)));
    SetColor(keptColour);
  }
  if (h != 0) CloseFile(h);
  AllocRecordBuffer(1, 0);
}

// --- Character picker --------------------------------------------------------------------

void UseOwnView(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float left, float bottom,
                float scale) {
  // The right and top edges follow from the pixel size divided by the scale, which must not be 0:
  // 656 pixels at scale 2 show 328 units.
  ScreenLeft = x1;
  ScreenTop = y1;
  ScreenRight = x2;
  ScreenBottom = y2;
  ScaleX = ScaleY = scale;
  ViewLeft = left;
  ViewBottom = bottom;
  ViewRight = left + float(x2 - x1) / scale;
  ViewTop = bottom + float(y2 - y1) / scale;
}

TPickerCells PickerCells(int16_t left, int16_t top, const std::vector<bool>& selectable) {
  TPickerCells cells{};
  const int16_t right = int16_t(left + kPickerWidth);
  cells.Cells[1] = ActiveButton(right - 3 - 22, top + 4, right - 3, top + 4 + 21);
  for (int32_t c = 32; c <= 255; ++c) {
    const int32_t i = c - 32;
    const int32_t x = left + 8 + (i % 32) * kPickerCellWidth;
    const int32_t y = top + 30 + (i / 32) * kPickerCellHeight;
    // Codes beyond the end of a short list count as not selectable.
    const bool on = size_t(c) < selectable.size() && selectable[size_t(c)];
    // Both corners belong to the cell, so neighbouring cells do not share a pixel.
    cells.Cells[c - 30] =
        TButtonRec{uint8_t(on ? 1 : 0), int16_t(x), int16_t(y), int16_t(x + kPickerCellWidth - 1),
                   int16_t(y + kPickerCellHeight - 1)};
  }
  return cells;
}

std::string PickerLabel(uint8_t code) {
  char digits[8];
  // The width of 3 keeps labels aligned: code 65 gives "# 65  'A'".
  std::snprintf(digits, sizeof digits, "%3d", int(code));
  return std::string("#") + digits + "  '" + char(code) + "'";
}

namespace {

TTextLineRec CellTextLine(const std::string& fontFile) {
  TTextLineRec l{};
  // At most 12 characters go into the record, the length of a name such as G1500010.ZZE.
  SetTextLineFont(l, fontFile.substr(0, 12));
  l.CaseMode = 'K';
  l.Height = 10.0f;
  l.FrameType = 'V';
  l.WidthFactor = 1.0f;
  l.FrameWidth = 0.0f;
  l.SlantAngle = 0.0f;
  l.CharSpacing = 2.5f;
  l.Alignment = 90;
  l.ArcRadius = 0.0f;
  l.Angle = 0.0f;
  l.ArcSide = 'P';
  l.LineSpacing = 15.0f;
  l.Layer = 0;
  return l;
}

// The glyph of a character in its cell, as a one-character text line.
void DrawCellGlyph(const TWindowRec& w, const TButtonRec& cell, TTextLineRec& line, uint8_t c) {
  const float cellHeight = float(kPickerCellHeight);
  line.X = (float(cell.X1) + float(kPickerCellWidth) / 2.0f) - float(w.X1);
  line.Y = float(w.Y2 - (cell.Y1 + kPickerCellHeight)) + cellHeight / 4.0f;
  line.Height = cellHeight * 10.0f / 22.0f;
  SetTextLineText(line, std::string(1, char(c)));
  TTextFrameRec frame{};
  // The frame is filled here and then handed to TextLineToElements, so the order of the two calls
  // matters.
  TextLineFrame(SignHeader, line, frame, false, platform::kRop2CopyPen, kPickerGlyphColour);
  SetColorMode(platform::kRop2CopyPen, kPickerGlyphColour);
  TextLineToElements(SignHeader, line, frame, 0);
}

void ShowCandidate(const TButtonRec& cancel, uint8_t candidate) {
  const int32_t x2 = cancel.X1 - 4, x1 = x2 - kPickerLabelWidth;
  // The strip is cleared before the new label is drawn, so no part of the former one stays;
  // candidate 0 only clears it.
  FillBarRGB(x1, cancel.Y1, x2, cancel.Y1 + 18, 0xFFFFFF);
  if (candidate == 0) return;
  SetColor(kBlack);
  SetTextJustify(0, 2);
  OutTextXY(x1 + 2, cancel.Y1 + 1, PickerLabel(candidate));
}

}  // namespace

// Runs modally: it saves the global settings, draws the window, polls until a choice is made and
// restores the settings. The size check comes before any of this, so its early return has nothing
// to undo.
void ChooseCharacterFromGrid(const std::string& fontFile, uint8_t& character) {
  const TScreenAreaRec area = DrawingArea();
  TWindowRec w;
  w.X1 = int16_t(area.Left + 1);
  w.Y1 = int16_t(area.Top + 1);
  w.X2 = int16_t(w.X1 + kPickerWidth);
  w.Y2 = int16_t(w.Y1 + kPickerHeight);
  if (w.X2 > ScreenLastColumn || w.Y2 > ScreenLastRow) {
    ShowWarning(GetText(kPickerTooSmall1, -39) + "\r\n" + GetText(kPickerTooSmall2, -39));
    return;
  }
  const uint8_t keptCursor = CursorMode;
  const int16_t keptResolution = ArcResolution;
  const uint8_t keptSegments = CurveQuality;
  const TTextLineRec keptLine = CurrentTextLine;
  TViewStateRec keptView;
  SaveViewState(keptView);
  // Coarse arcs and curves are enough for glyphs about 14 pixels high.
  ArcResolution = kPickerSteps;
  CurveQuality = kPickerSteps;

  LoadFontFile(fontFile);
  std::vector<bool> selectable(256, false);
  for (int32_t c = 32; c <= 255; ++c) selectable[size_t(c)] = CharDefined(c);
  const TPickerCells cells = PickerCells(w.X1, w.Y1, selectable);

  HideCursor();
  w.Rows = RowsForHeight(int16_t(kPickerHeight + 1));
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kPickerTitle, -39));
  TButtonRec cancel = cells.Cells[1];
  DrawIconOnlyButton("Abbruch", cancel, kSurfaceFill, false);
  SetColorMode(platform::kRop2CopyPen, kPickerOutlineColour);
  FillBarRGB(cells.Cells[2].X1, cells.Cells[2].Y1, cells.Cells[225].X2, cells.Cells[225].Y2,
             0xFFFFFF);
  for (int32_t r = 2; r <= 225; ++r) {
    const TButtonRec& b = cells.Cells[r];
    SetColor(kPickerOutlineColour);
    // The outline reaches one pixel past the cell onto the first pixel of its neighbour, so
    // adjoining cells share a single line while their hit areas stay apart.
    DrawRectOutline(b.X1, b.Y1, b.X2 + 1, b.Y2 + 1);
  }
  // One world unit per pixel with the origin at the window's bottom left
  // corner: every glyph lands in its cell whatever the drawing area's scale.
  UseOwnView(w.X1, w.Y1, w.X2, w.Y2, 0.0f, 0.0f, 1.0f);
  TTextLineRec line = CellTextLine(fontFile);
  for (int32_t c = 32; c <= 255; ++c)
    if (selectable[size_t(c)]) DrawCellGlyph(w, cells.Cells[c - 30], line, uint8_t(c));
  // The private view is needed only while the glyphs are drawn; the caller's view is back before
  // the mouse loop starts.
  RestoreViewState(keptView);
  ResetWriteMode();
  ShowCandidate(cancel, 0);

  CursorMode = kCursorArrow;
  uint8_t shown = 0;
  bool done = false;
  uint8_t result = 0;
  while (!done) {
    TrackMouse();
    uint8_t candidate = 0;
    for (int32_t r = 1; r <= 225; ++r)
      if (cells.Cells[r].State != 0 && ButtonContains(cells.Cells[r], CursorX, CursorY)) {
        candidate = uint8_t(r + 30);
        break;
      }
    // Redrawing only on a change spares the label a repaint in each turn of the loop.
    if (candidate != shown) {
      ShowCandidate(cancel, candidate);
      shown = candidate;
    }
    // A left click outside the selectable cells has candidate 0 and leaves the loop running.
    if (MouseButtonState == kButtonLeft && candidate != 0) {
      result = candidate;
      done = true;
    } else if (MouseButtonState == kButtonRight) {
      result = kPickerRightButton;
      done = true;
    } else if (InputKey == kKeyEscape) {
      // Escape answers with what lies under the pointer, or 0 when that is nothing.
      result = candidate;
      done = true;
    }
  }
  HideCursor();
  CloseWindow(w);
  CurrentTextLine = keptLine;
  ArcResolution = keptResolution;
  CurveQuality = keptSegments;
  CursorMode = keptCursor;
  // Waits until the button is up, so that the click which closed the picker is over when the
  // caller goes on.
  WaitMouseRelease();
  character = result;
}

}  // namespace zarn
