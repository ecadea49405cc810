/*
 * Paints what lies around and behind the drawing: background, rulers, layer list, dot grid and the
 * work area with its margins. Every position goes through WorldToScreen32, so the shared view
 * limits and scales must be set before painting. RulerStep serves both the rulers and the work
 * area's dotted grid, which keeps grid lines and major ticks on the same values. Later steps paint
 * over earlier ones, so fills come before lines. SaveWorkArea stores the work area and its margins
 * in a section of the settings.
 */
#include "ui/drawing_frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/layer_panel.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

uint32_t BackgroundRGB = platform::MakeRgb(225, 225, 255);
uint32_t RulerBackgroundRGB = platform::MakeRgb(245, 245, 245);
uint32_t LayerListBackgroundRGB = platform::MakeRgb(220, 220, 255);
uint8_t ShowDottedGrid = 0;
// Only the values 0 and 3 let DrawWorkAreaFrame draw the frame file.
int16_t ModuleMode = 0;

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kRulerWidth = 14;
constexpr int32_t kMajorTick = 8;
constexpr int32_t kHalfTick = 4;
constexpr int32_t kLabelCharWidth = 6;
constexpr int32_t kLabelHeight = 12;
// Size of the column array in DrawGridDots. Dots lie more than 4 pixels apart, so 900 columns
// cover at least 3600 pixels; columns beyond that get no dots.
constexpr int kMaxGridColumns = 900;

// Ruler ticks lie at least 38 pixels apart, grid lines and dots at least 4,
// so no real view needs more steps than this; the bound only keeps a damaged
// scale or window from looping on.
constexpr int kMaxSteps = 20000;

// The pixel of a world X or Y, as WorldToScreen32 computes it.
inline int32_t PixelOfX(float x) {
  // Only sx is wanted; ViewBottom merely fills the place of the Y argument.
  int32_t sx, sy;
  WorldToScreen32(sx, sy, x, ViewBottom);
  return sx;
}
inline int32_t PixelOfY(float y) {
  int32_t sx, sy;
  WorldToScreen32(sx, sy, ViewLeft, y);
  return sy;
}

// The label's characters in the ruler font, each placed by the caller.
void OutRulerText(int32_t x, int32_t y, const std::string& s) {
  OutTextArialSized(x, y, s, kLabelCharWidth, kLabelHeight);
}

// R(v / step) * step, the grid positions of the dot grid.
inline float GridPosition(float v, float step) { return step * std::nearbyint(v / step); }

}  // namespace

// --- Frame ----------------------------------------------------------------------------

void ClearDrawingArea() {
  HideCursor();
  FillBarRGB(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom, BackgroundRGB);
  SetColor(8);
  DrawLine(ScreenRight, ScreenTop, ScreenRight, ScreenBottom);
  DrawScreenPanels();
}

void DrawScreenPanels() {
  // The rulers are drawn to the left of ScreenLeft, so at 0 there is no room for them.
  if (ShowRulers != 0 && ScreenLeft > 0) {
    DrawHorizontalRuler();
    DrawVerticalRuler();
  }
  if (LayerListArea.Shown != 0) {
    FillBarRGB(LayerListArea.Left, LayerListArea.Top, LayerListArea.Right, LayerListArea.Bottom,
               LayerListBackgroundRGB);
    DrawLayerList();
  }
}

// Takes the length of 96 pixels in millimetres, strips powers of ten and then a factor of 5 or 2
// while the rest stays above 1, and divides the length by that rest. Scale 1: 96 becomes 9.6, then
// 1.92, so the step is 96 / 1.92 = 50. Scale 4: 24 becomes 2.4, then 1.2, so the step is 20, which
// is 80 pixels.
TRulerStep RulerStep(float scale) {
  float a = 96.0f / scale;
  if (a > 10000.0f) a = 120.0f / scale;
  // A scale of 0, a negative or an infinite one has no millimetre length of
  // 96 pixels; one millimetre keeps the ruler loops finite.
  if (!(a > 0.0f) || !std::isfinite(a)) return TRulerStep{1.0f, 0};
  const float b = a;
  if (b > 1.0f) {
    while (a / 10.0f > 1.0f) a /= 10.0f;
    if (a / 5.0f > 1.0f)
      a /= 5.0f;
    else if (a / 2.0f > 1.0f)
      a /= 2.0f;
    return TRulerStep{b / a, 0};
  }
  // Lengths of 1 mm or less go the other way, multiplying while the result stays below 1, and each
  // power of ten adds a decimal. Scale 200: 0.48 becomes 0.96, so the step is 0.5 with one
  // decimal. Scale 2000: 0.048 becomes 0.48, then 0.96, so the step is 0.05 with two decimals.
  int16_t decimals = 1;
  while (a * 10.0f < 1.0f) {
    ++decimals;
    a *= 10.0f;
  }
  if (a * 5.0f < 1.0f)
    a *= 5.0f;
  else if (a * 2.0f < 1.0f)
    a *= 2.0f;
  return TRulerStep{b / a, decimals};
}

std::string FormatRulerNumber(float value, int16_t decimals) {
  char buffer[64];
  // With at most 20 decimals even the largest float, 39 digits before the point, fits the buffer.
  const int d = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
  std::snprintf(buffer, sizeof buffer, "%10.*f", d, double(value));
  std::string s = buffer;
  // Zeros are cut only behind a decimal point: 2.50 becomes 2.5 and 3.0 becomes 3, while 100
  // without decimals keeps its zeros.
  if (decimals > 0 && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

void DrawHorizontalRuler() {
  const int32_t left = ScreenLeft, top = ScreenTop, right = ScreenRight;
  FillBarRGB(left - kRulerWidth, top - kRulerWidth, right, top, RulerBackgroundRGB);
  SetColor(kWhite);
  DrawLine(left - kRulerWidth, top - kRulerWidth, right, top - kRulerWidth);
  SetColor(kBlack);
  DrawLine(left - kRulerWidth, top, right, top);

  const TRulerStep rs = RulerStep(ScaleX);
  // Truncation goes towards zero. With step 50 a view from 70 starts at 50, which the test against
  // the left edge then skips; a view from -70 starts at -50, already inside.
  const float first = std::trunc(ViewLeft / rs.step);
  for (int i = 0; i < kMaxSteps; ++i) {
    // Each position is a whole multiple of the step, so 0 is met exactly.
    const float v = rs.step * (first + float(i));
    // Written as a negation so that a NaN position also ends the loop.
    if (!(v <= ViewRight)) break;
    const int32_t sx = PixelOfX(v);
    if (sx > left) {
      // The tick at zero and its label get their own colour; black is set again after them.
      if (v == 0.0f) SetColor(1);
      DrawLine(sx, top, sx, top - kMajorTick);
      // Labels carry no sign, so both sides of zero read alike.
      const std::string label = FormatRulerNumber(std::fabs(v), rs.decimals);
      // The label is left out if it would pass the right end, reckoning 8 pixels a character: 120
      // needs 28 pixels to the right of its tick.
      if (right >= sx + 8 * int32_t(label.size()) + 4) OutRulerText(sx + 4, top - 10, label);
      SetColor(kBlack);
    }
    const float half = v + rs.step / 2.0f;
    if (half <= ViewRight) {
      const int32_t hx = PixelOfX(half);
      if (hx > left) DrawLine(hx, top, hx, top - kHalfTick);
    }
  }
}

void DrawVerticalRuler() {
  const int32_t left = ScreenLeft, top = ScreenTop, bottom = ScreenBottom;
  FillBarRGB(left - kRulerWidth, top - 13, left, bottom, RulerBackgroundRGB);
  SetColor(kWhite);
  DrawLine(left - kRulerWidth, top - 13, left - kRulerWidth, bottom);
  SetColor(kBlack);
  DrawLine(left, top - 13, left, bottom);

  const TRulerStep rs = RulerStep(ScaleY);
  const float first = std::trunc(ViewBottom / rs.step);
  for (int i = 0; i < kMaxSteps; ++i) {
    const float v = rs.step * (first + float(i));
    if (!(v <= ViewTop)) break;
    const int32_t sy = PixelOfY(v);
    // Pixel Y falls as v rises, so ticks below the view are the ones to skip here.
    if (sy < bottom) {
      if (v == 0.0f) SetColor(1);
      DrawLine(left, sy, left - kMajorTick, sy);
      const std::string label = FormatRulerNumber(std::fabs(v), rs.decimals);
      if (top < sy - 8 * int32_t(label.size()) - 2) {
        // Upright characters stacked upwards, the last one lowest.
        int32_t y = sy - 10;
        // Runs from the last character to the first, moving up 9 pixels after each and 4 after a
        // point. For 12.5 the 5 stands at sy - 10, the point at sy - 19, the 2 at sy - 23 and the
        // 1 at sy - 32.
        for (size_t k = label.size(); k-- > 0;) {
          OutRulerText(left - 10, y, std::string(1, label[k]));
          y -= label[k] == '.' ? 4 : 9;
        }
      }
      SetColor(kBlack);
    }
    const float half = v + rs.step / 2.0f;
    if (half <= ViewTop) {
      const int32_t hy = PixelOfY(half);
      if (hy < bottom) DrawLine(left, hy, left - kHalfTick, hy);
    }
  }
}

void DrawGridDots() {
  const float gx = GridX, gy = GridY;
  // The grid is shown only if its cells exceed 4 pixels in both directions: 5 mm at scale 0.5 are
  // 2.5 pixels and switch it off. GridActive records the outcome on each call.
  if (!(gx > 0.00011f && gy > 0.00011f && gx * ScaleX > 4.0f && gy * ScaleY > 4.0f)) {
    GridActive = 0;
    return;
  }
  GridActive = 1;
  // The pixel columns are worked out once and reused for every row of dots.
  int32_t columns[kMaxGridColumns];
  int n = 0;
  // Rounding may start left of the view: ViewLeft 12 with a grid of 5 gives 10. Such a column is
  // not stored.
  float x = GridPosition(ViewLeft, gx);
  for (int i = 0; i < kMaxSteps && n < kMaxGridColumns; ++i) {
    const int32_t sx = PixelOfX(x);
    if (sx >= ScreenRight) break;
    if (sx > ScreenLeft) columns[n++] = sx;
    // Each position is rounded to a multiple of the grid again, so errors of repeated addition do
    // not build up across the view.
    const float next = GridPosition(x + gx, gx);
    if (!(next > x)) break;  // the step is lost in the position's precision
    x = next;
  }
  float y = GridPosition(ViewBottom, gy);
  for (int i = 0; i < kMaxSteps; ++i) {
    const int32_t sy = PixelOfY(y);
    // Rows run from the bottom upwards, so reaching the top edge ends the loop.
    if (sy <= ScreenTop) break;
    if (sy <= ScreenBottom)
      for (int k = 0; k < n; ++k) PutGreyPixel(columns[k], sy, 8);
    const float next = GridPosition(y + gy, gy);
    if (!(next > y)) break;
    y = next;
  }
}

// --- Work area --------------------------------------------------------------------------

void FillWorkArea() {
  int32_t x1, y1, x2, y2;
  // Min.X goes with Max.Y because the top left pixel corner is the highest world Y.
  WorldToScreen32(x1, y1, WorkArea.Min.X, WorkArea.Max.Y);
  WorldToScreen32(x2, y2, WorkArea.Max.X, WorkArea.Min.Y);
  if (x1 >= ScreenRight || x2 <= ScreenLeft || y2 <= ScreenTop || y1 >= ScreenBottom) return;
  // The clipped rectangle stays one pixel inside the view, so the lines on the view's edges are
  // not painted over.
  if (x1 <= ScreenLeft) x1 = ScreenLeft + 1;
  if (y1 <= ScreenTop) y1 = ScreenTop + 1;
  if (x2 >= ScreenRight) x2 = ScreenRight - 1;
  if (y2 >= ScreenBottom) y2 = ScreenBottom - 1;
  // Colour 257 is replaced by white; any other value is used as it is.
  SetFillStyle(1, BackgroundColour == 257 ? kWhite : BackgroundColour);
  DrawFilledRect(x1, y1, x2, y2);
  DrawWorkAreaGrid(x1, y1, x2, y2);
}

void DrawWorkAreaGrid(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (ShowDottedGrid == 0) return;
  SetColor(7);
  // The pattern 0x3333 sets two pixels of every four.
  SetLineStyle(4, 0x3333, 1);
  // Lines past the view's edge would fall outside the rectangle, so the
  // loops end there even when the work area reaches further.
  const TRulerStep sxStep = RulerStep(ScaleX);
  const float xEnd = WorkArea.Max.X < ViewRight ? WorkArea.Max.X : ViewRight;
  const float firstX = std::trunc(ViewLeft / sxStep.step);
  for (int i = 0; i < kMaxSteps; ++i) {
    const float x = sxStep.step * (firstX + float(i));
    if (!(x <= xEnd)) break;
    const int32_t px = PixelOfX(x);
    // Lines on or outside the rectangle's own edges are left out; this also drops those before the
    // start of the work area.
    if (px > x1 && px < x2) DrawLine(px, y1, px, y2);
  }
  const TRulerStep syStep = RulerStep(ScaleY);
  const float yEnd = WorkArea.Max.Y < ViewTop ? WorkArea.Max.Y : ViewTop;
  const float firstY = std::trunc(ViewBottom / syStep.step);
  for (int i = 0; i < kMaxSteps; ++i) {
    const float y = syStep.step * (firstY + float(i));
    if (!(y <= yEnd)) break;
    const int32_t py = PixelOfY(y);
    if (py > y1 && py < y2) DrawLine(x1, py, x2, py);
  }
  // Back to the solid line, or the pattern would carry over into whatever is drawn next.
  SetLineStyle(0, 0xFFFF, 1);
}

// Returns the four margins in millimetres as distances from the matching edges, not as
// coordinates; DrawWorkAreaFrame adds or subtracts them.
TBoxRec ComputeMargins() {
  TBoxRec m{};
  const float left = WorkMargins.Min.X, bottom = WorkMargins.Min.Y;
  const float right = WorkMargins.Max.X, top = WorkMargins.Max.Y;
  if (left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f) return m;
  const float w = WorkArea.Max.X - WorkArea.Min.X;
  const float h = WorkArea.Max.Y - WorkArea.Min.Y;
  // Above 0 a percentage of the width or height, else the negated millimetres.
  auto toMm = [](float margin, float size) {
    // In a work area 210 mm wide, 10 means 21 mm and -15 means 15 mm.
    return margin > 0.0f ? margin * size / 100.0f : -margin;
  };
  m.Min.X = toMm(left, w);
  m.Max.X = toMm(right, w);
  m.Min.Y = toMm(bottom, h);
  m.Max.Y = toMm(top, h);
  // Margins wider than the work area shrink in proportion to leave 1 mm.
  const float sumX = m.Min.X + m.Max.X;
  if (sumX > w && sumX > 0.0f) {
    // For w = 100 and margins of 80 and 40, f = 99 / 120 = 0.825 gives 66 and 33, which leaves 1
    // mm.
    const float f = (w - 1.0f) / sumX;
    m.Min.X *= f;
    m.Max.X *= f;
  }
  const float sumY = m.Min.Y + m.Max.Y;
  if (sumY > h && sumY > 0.0f) {
    const float f = (h - 1.0f) / sumY;
    m.Min.Y *= f;
    m.Max.Y *= f;
  }
  return m;
}

void DrawWorkAreaFrame(bool full) {
  SetColor(4);
  ResetWriteMode();
  DrawBox(WorkArea);
  if (full) {
    // The switches travel in the Op byte of the margins' Min point: 1 draws the margin box, 2 the
    // centre lines, 4 a marker at the world origin. Any value above 7 counts as 7 and turns on all
    // three.
    uint8_t flags = WorkMargins.Min.Op;
    if (flags > 7) flags = 7;
    const TBoxRec m = ComputeMargins();
    TBoxRec inner{};
    inner.Min.X = WorkArea.Min.X + m.Min.X;
    inner.Min.Y = WorkArea.Min.Y + m.Min.Y;
    inner.Max.X = WorkArea.Max.X - m.Max.X;
    inner.Max.Y = WorkArea.Max.Y - m.Max.Y;
    if (flags & 0x01) {
      SetLineStyle(4, 0x7070, 1);
      DrawBox(inner);
    }
    if (flags & 0x02) {
      SetLineStyle(4, 0xF18F, 1);
      const float midY = (WorkArea.Min.Y + WorkArea.Max.Y) / 2.0f;
      const float midX = (WorkArea.Min.X + WorkArea.Max.X) / 2.0f;
      MoveToWorld(WorkArea.Min.X, midY);
      LineToWorld(WorkArea.Max.X, midY);
      MoveToWorld(midX, WorkArea.Min.Y);
      LineToWorld(midX, WorkArea.Max.Y);
    }
    // Ends the dash patterns before the marker and the frame file are drawn.
    SetLineStyle(0, 0xFFFF, 1);
    if (flags & 0x04) {
      SetColor(14);
      DrawMarker(3, 0.0f, 0.0f);
    }
  }
  // Does not depend on full, so the frame file also appears when only the outline is asked for.
  if ((ScreenOptions & 0x40) != 0 && (ModuleMode == 0 || ModuleMode == 3)) DrawFrameFile();
}

void DrawWorkArea(bool full) {
  // The fill covers the whole visible work area and would hide a frame drawn before it.
  if (full) FillWorkArea();
  DrawWorkAreaFrame(full);
}

void SaveWorkArea() {
  uint8_t section[122];
  // The section is read whole first, so the bytes around the two boxes are written back unchanged.
  // WorkArea has 18 bytes, from offset 14 up to the margins at 32; a longer box would be
  // overwritten by them.
  ReadSection(3, section, sizeof section);
  std::memcpy(section + 14, &WorkArea, sizeof WorkArea);
  std::memcpy(section + 32, &WorkMargins, sizeof WorkMargins);
  WriteSection(3, section, sizeof section);
  UpdateWindowTitle(8011.0f);
}

}  // namespace zarn
