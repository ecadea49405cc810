/*
 * Converts world millimetres to pixels of the drawing area and draws clipped lines, markers and
 * labels there. FitViewToBox sets the scales and the visible window, which the other routines
 * read, so it has to run again whenever the drawing area changes. Lines go through the pen: a move
 * only stores a position, and LineToWorld clips the segment and sends the device what is visible.
 * Markers and labels instead convert one point with WorldToScreen, whose clamp keeps far points
 * within 16 bits. Scales and window edges must change together, since clipping uses all four edges
 * but the conversion only the left and bottom ones.
 */
#include "ui/world_view.h"

#include <cmath>

#include "ui/drawing_frame.h"
#include "ui/element_display.h"

namespace zarn {

float ScaleY = 1.0f;
float ViewLeft = 0.0f, ViewBottom = 0.0f, ViewRight = 1.0f, ViewTop = 1.0f;
TBoxRec StoredView{};
uint8_t ViewStored = 1;
uint8_t PixelMargin = 8;
float PixelAspect = 1.0f;

float PenX = 0.0f, PenY = 0.0f;
uint8_t MovePending = 1;
uint8_t LastOp = 0;

uint8_t ShowRulers = 0;
TScreenAreaRec LayerListArea{};

TPixelOffsetRec ToolCircle[kToolCirclePoints]{};

namespace {

// The limit lies inside the 16-bit range, so WorldToScreen can narrow the clamped values without
// wrapping.
constexpr float kClampLimit = 32000.0f;

// R(v) with the clamp of WorldToScreen; NaN counts as below the range.
inline int32_t ClampPixel(float v) {
  if (!(v >= -kClampLimit)) return -32000;
  if (v > kClampLimit) return 32000;
  return static_cast<int32_t>(v);
}

// Pen and marker pixels without the clamp: the clipping keeps their points
// inside the window. The guard only keeps a value that is not a number, or
// one past the 32-bit range, from becoming undefined.
inline int32_t SafePixel(float v) {
  if (!(v >= -2.0e9f)) return -2000000000;
  if (v > 2.0e9f) return 2000000000;
  return static_cast<int32_t>(v);
}

// The offset from the left edge is rounded before ScreenLeft is added, so moving the area never
// changes the rounding. With scale 2, ViewLeft 0 and ScreenLeft 100, x = 1.25 gives 2.5, rounds to
// 2 and lands on 102.
inline float PixelXUnclamped(float x) {
  return std::nearbyint((x - ViewLeft) * ScaleX) + float(ScreenLeft);
}
// Subtracting from ScreenBottom turns the axis over: at scale 2 a point 10 mm above ViewBottom
// lies 20 rows above the bottom row.
inline float PixelYUnclamped(float y) {
  return float(ScreenBottom) - std::nearbyint((y - ViewBottom) * ScaleY);
}

inline int32_t PenPixelX(float x) { return SafePixel(PixelXUnclamped(x)); }
inline int32_t PenPixelY(float y) { return SafePixel(PixelYUnclamped(y)); }

// A clipped segment needs at most one cut per end and axis; rounding can add
// a cut or two near a corner. A segment that still is not settled after this
// many cuts is treated as invisible, so the loop always ends.
constexpr int kMaxClipCuts = 16;

// Saturates instead of wrapping: negative values and NaN give 0, large ones 65535.
inline uint16_t RoundToUInt16(float v) {
  v = std::nearbyint(v);
  if (!(v >= 0.0f)) return 0;
  if (v > 65535.0f) return 65535;
  return static_cast<uint16_t>(v);
}

void SetFallbackView(float right, float top) {
  ScaleX = 1.0f;
  ScaleY = 1.0f;
  ViewLeft = 0.0f;
  ViewBottom = 0.0f;
  ViewRight = right;
  ViewTop = top;
}

bool BoxIsFinite(const TBoxRec& box) {
  return std::isfinite(box.Min.X) && std::isfinite(box.Min.Y) && std::isfinite(box.Max.X) &&
         std::isfinite(box.Max.Y);
}

// The figures of the markers, at pixel (x, y).
void DrawCrossFigure(int32_t x, int32_t y) {
  DrawLine(x - 10, y, x + 10, y);
  DrawLine(x, y - 10, x, y + 10);
  // Six rows that shrink from the right fill a small triangle below and to the right of the
  // centre.
  for (int32_t k = 0; k <= 5; ++k) DrawLine(x + 1, y + 1 + k, x + 6 - k, y + 1 + k);
}

void DrawDiagonalCross(int32_t x, int32_t y) {
  DrawLine(x - 3, y - 3, x + 4, y + 4);
  DrawLine(x - 3, y + 3, x + 4, y - 4);
}

void DrawCirclePlus(int32_t x, int32_t y) {
  static constexpr int8_t kRing[][2] = {{3, 0},  {3, -1}, {1, -3}, {-1, -3}, {-3, -1},
                                        {-3, 1}, {-1, 3}, {1, 3},  {3, 1},   {3, 0}};
  MoveToXY(x - 3, y);
  // The first step, from (x - 3, y) to (x + 3, y), is the horizontal bar of the plus; the
  // remaining points run round the ring and close it at the same place.
  for (const auto& p : kRing) LineToXY(x + p[0], y + p[1]);
  MoveToXY(x, y - 3);
  LineToXY(x, y + 3);
}

void DrawOuterRing(int32_t x, int32_t y) {
  static constexpr int8_t kRing[][2] = {{5, -2}, {2, -5}, {-2, -5}, {-5, -2}, {-5, 2},
                                        {-2, 5}, {2, 5},  {5, 2},   {5, 0}};
  MoveToXY(x + 5, y);
  for (const auto& p : kRing) LineToXY(x + p[0], y + p[1]);
}

void DrawMarkerFigure(int16_t type, int32_t x, int32_t y) {
  switch (type) {
    case 0: DrawRectOutline(x - 2, y - 2, x + 2, y + 2); break;
    case 1:
      DrawRectOutline(x - 2, y - 2, x + 2, y + 2);
      DrawRectOutline(x - 3, y - 3, x + 3, y + 3);
      break;
    case 2:
      DrawLine(x - 2, y, x + 3, y);
      DrawLine(x, y - 2, x, y + 3);
      break;
    case 3: DrawCrossFigure(x, y); break;
    case 4:
      MoveToXY(x, y - 3);
      LineToXY(x + 3, y + 2);
      LineToXY(x - 3, y + 2);
      LineToXY(x, y - 3);
      break;
    case 5: PutGreyPixel(x, y, 9); break;
    case 6: DrawDiagonalCross(x, y); break;
    case 7: DrawCirclePlus(x, y); break;
    case 8:
      DrawLine(x - 3, y, x + 4, y);
      DrawLine(x, y - 3, x, y + 4);
      DrawDiagonalCross(x, y);
      break;
    case 9:
      for (int32_t dy = -3; dy <= 3; ++dy) DrawLine(x - 3, y + dy, x + 3, y + dy);
      break;
    case 10:
      DrawCirclePlus(x, y);
      DrawOuterRing(x, y);
      break;
    case 11: PutGreyPixel(x, y, static_cast<uint8_t>(GetColor() & 0xFF)); break;
    case 12:
      for (int32_t dy = -4; dy <= 4; ++dy) DrawLine(x - 4, y + dy, x + 4, y + dy);
      break;
    case 13: DrawRectOutline(x - 3, y - 3, x + 3, y + 3); break;
    case 14: DrawRectOutline(x - 1, y - 1, x + 1, y + 1); break;
    // Each row holds a vertical offset and a half width, which together fill a disc: {3, 1} draws
    // from x - 1 to x + 1 three rows below the centre.
    case 15: {
      static constexpr int8_t kRows[7][2] = {{3, 1},  {2, 2},  {1, 3}, {0, 3},
                                             {-1, 3}, {-2, 2}, {-3, 1}};
      for (const auto& r : kRows) {
        MoveToXY(x - r[1], y + r[0]);
        LineToXY(x + r[1], y + r[0]);
      }
      break;
    }
    default: break;
  }
}

}  // namespace

// --- Screen areas -------------------------------------------------------------

TScreenAreaRec DrawingArea() {
  return TScreenAreaRec{ShowRulers, ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
}

// Only the rectangle and the ruler flag change here. The scales and the window still belong to the
// old rectangle until FitViewToBox runs.
void SetDrawingArea(const TScreenAreaRec& area) {
  ShowRulers = area.Shown;
  ScreenLeft = area.Left;
  ScreenTop = area.Top;
  ScreenRight = area.Right;
  ScreenBottom = area.Bottom;
}

// --- Transform --------------------------------------------------------------------

void FitViewToBox(const TBoxRec& box) {
  const int32_t w = int32_t(ScreenRight) - ScreenLeft;
  const int32_t h = int32_t(ScreenBottom) - ScreenTop;
  // This also protects the divisions below: w is never zero, and with a margin of 8 a height of 10
  // still leaves 2 pixels for a positive scale.
  if (w < 10 || h < 10) {
    SetFallbackView(1.0f, 1.0f);
  } else {
    // c is the height the box would need if its width set the scale, so the larger of c and d
    // decides. In an area of 800 by 400 pixels a box of 100 by 20 mm gives c = 50 and d = 20; with
    // margin 8 the scale is 392 / 50 = 7.84, and the 100 mm take 784 pixels.
    const float c = (box.Max.X - box.Min.X) * float(h) / float(w);
    const float d = box.Max.Y - box.Min.Y;
    const float m = c > d ? c : d;
    // A box that is not finite has no size to fit; it takes the same way
    // out as an empty one instead of filling the transform with NaN.
    if (!(m > 0.001f) || !std::isfinite(m) || !BoxIsFinite(box)) {
      SetFallbackView(40.0f, 30.0f);
    } else {
      ScaleY = float(h - PixelMargin) / m;
      ScaleX = ScaleY / PixelAspect;
      const float half = float(PixelMargin / 2);
      ViewLeft = box.Min.X - half / ScaleX;
      ViewBottom = box.Min.Y - half / ScaleY;
      ViewRight = ViewLeft + float(w) / ScaleX;
      ViewTop = ViewBottom + float(h) / ScaleY;
      StoredView = box;
    }
  }
  // The old pen position was set under the previous window, so the next visible line must begin
  // with a device move.
  PenX = 0.0f;
  PenY = 0.0f;
  MovePending = 1;
  // The radius needs the new ScaleX, and BuildToolCircle needs the new radius, so this order must
  // stay.
  ToolRadiusPx = RoundToUInt16(ToolRadius * ScaleX);
  BuildToolCircle();
  ClearDrawingArea();
}

void WorldToScreen32(int32_t& sx, int32_t& sy, float x, float y) {
  sx = ClampPixel(PixelXUnclamped(x));
  sy = ClampPixel(PixelYUnclamped(y));
}

void WorldToScreen(int16_t& sx, int16_t& sy, float x, float y) {
  int32_t x32, y32;
  WorldToScreen32(x32, y32, x, y);
  sx = static_cast<int16_t>(x32);
  sy = static_cast<int16_t>(y32);
}

void BuildToolCircle() {
  const float r = float(ToolRadiusPx);
  // Entry 0 is set exactly and the others follow in steps of 9 degrees up to 351, so the start is
  // not repeated at the end. For a radius of 10 pixels entry 10 is (0, 10).
  ToolCircle[0] = TPixelOffsetRec{int32_t(ToolRadiusPx), 0};
  float angle = 0.0f;
  for (int i = 1; i < kToolCirclePoints; ++i) {
    angle += 0.15707964f;  // a twentieth of a half turn, summed in single precision
    ToolCircle[i] = TPixelOffsetRec{int32_t(std::nearbyint(std::cos(angle) * r)),
                                    int32_t(std::nearbyint(std::sin(angle) * r))};
  }
}

// --- Pen --------------------------------------------------------------------------

uint8_t ViewOutcode(float x, float y) {
  // A point left of and above the window gets 1 + 8 = 9. NaN fails each comparison and counts as
  // inside, which is why the pen pixels go through SafePixel.
  uint8_t code = 0;
  if (x < ViewLeft)
    code = 1;
  else if (x > ViewRight)
    code = 2;
  if (y < ViewBottom)
    code |= 4;
  else if (y > ViewTop)
    code |= 8;
  return code;
}

// Moves an outside end onto a window edge, one edge per pass, until both codes are zero. The
// direction from a to b is kept. The ends may already have been cut when the result is false, so
// they are of no use then.
bool ClipSegmentToView(float& ax, float& ay, float& bx, float& by) {
  uint8_t ca = ViewOutcode(ax, ay);
  uint8_t cb = ViewOutcode(bx, by);
  for (int cuts = 0; (ca | cb) != 0; ++cuts) {
    // A shared bit means that both ends lie beyond the same edge, so no part of the segment can be
    // visible.
    if ((ca & cb) != 0 || cuts == kMaxClipCuts) return false;
    const uint8_t c = ca != 0 ? ca : cb;
    float nx, ny;
    if (c & 3) {
      const float e = (c & 1) ? ViewLeft : ViewRight;
      nx = e;
      // The other end does not share this bit, or the loop would have returned, so the two x
      // values differ and the divisor is not zero. With ViewRight = 100 the segment (50, 0) to
      // (150, 20) gives ny = 0 + 20 * 50 / 100 = 10, and b becomes (100, 10).
      ny = ay + (by - ay) * (e - ax) / (bx - ax);
    } else {
      const float e = (c & 4) ? ViewBottom : ViewTop;
      ny = e;
      nx = ax + (bx - ax) * (e - ay) / (by - ay);
    }
    if (c == ca) {
      ax = nx;
      ay = ny;
      ca = ViewOutcode(ax, ay);
    } else {
      bx = nx;
      by = ny;
      cb = ViewOutcode(bx, by);
    }
  }
  return true;
}

void MoveToWorld(float x, float y) {
  PenX = x;
  PenY = y;
  MovePending = 1;
  LastOp = 11;
}

void LineToWorld(float x, float y) {
  float ax = PenX, ay = PenY, bx = x, by = y;
  // The pen takes the unclipped end before any cutting, so the next segment starts from the true
  // point and not from the window edge.
  PenX = x;
  PenY = y;
  // From outside, the visible part begins at a cut point where the device pen does not stand, so a
  // device move has to come first.
  if (ViewOutcode(ax, ay) != 0) MovePending = 1;
  if (ClipSegmentToView(ax, ay, bx, by)) {
    if (MovePending) {
      MoveToXY(PenPixelX(ax), PenPixelY(ay));
      MovePending = 0;
    }
    LineToXY(PenPixelX(bx), PenPixelY(by));
  }
  LastOp = 10;
}

void LineToWorldOrDot(float x, float y) {
  if (LastOp == 11 && x == PenX && y == PenY) {
    if (PointSymbolMode > 0) DrawMarker(PenUpRun > 0 ? 10 : 7, x, y);
    // Drawing the symbol has moved the device pen, and this call makes the next line start with a
    // move. LastOp is then set to 10, so a further repeat of the same point draws no second
    // symbol.
    MoveToWorld(x, y);
    LastOp = 10;
  } else {
    LineToWorld(x, y);
  }
}

void DrawBox(const TBoxRec& box) {
  MoveToWorld(box.Min.X, box.Min.Y);
  LineToWorld(box.Max.X, box.Min.Y);
  LineToWorld(box.Max.X, box.Max.Y);
  LineToWorld(box.Min.X, box.Max.Y);
  LineToWorld(box.Min.X, box.Min.Y);
}

// --- Markers and labels --------------------------------------------------------------

void DrawMarker(int16_t type, float x, float y) {
  if (type < 0 || type > 15) return;
  int16_t sx, sy;
  WorldToScreen(sx, sy, x, y);
  if (sx < ScreenLeft || sx > ScreenRight || sy < ScreenTop || sy > ScreenBottom) return;
  DrawMarkerFigure(type, sx, sy);
}

void MarkPointSquare(int16_t n, float x, float y) {
  int16_t sx, sy;
  WorldToScreen(sx, sy, x, y);
  DrawRectOutline(sx - n, sy - n, sx + n, sy + n);
  // The inner outline makes the frame two pixels thick; n = 0 has no room for it.
  if (n >= 1) DrawRectOutline(sx - n + 1, sy - n + 1, sx + n - 1, sy + n - 1);
}

void MarkElementPoint(const TElementRec& record, int16_t n) {
  MarkPointSquare(n, record.X, record.Y);
}

void MarkElementPoint(const TProfilePointRec& record, int16_t n) {
  MarkPointSquare(n, record.X, record.Y);
}

void DrawNodeMark(const TElementRec& record) {
  const float x = record.X, y = record.Y;
  // Written as a negated test so that NaN coordinates are skipped as well.
  if (!(ViewLeft < x && x < ViewRight && ViewBottom < y && y < ViewTop)) return;
  if (record.Op == kOpMove || record.Op == kOpMove3D) {
    SetColor(2);
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    DrawRectOutline(sx - 3, sy - 3, sx + 3, sy + 3);
  } else {
    SetColor(4);
    DrawMarker(4, x, y);
  }
}

void DrawDirectionArrow(const TElementRec& from, const TElementRec& to) {
  const float h = (ViewTop - ViewBottom) / 180.0f;
  const float dx = to.X - from.X;
  const float dy = to.Y - from.Y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d == 0.0f || !std::isfinite(d)) return;
  // The head is 2h long and h wide to each side. In a view 180 mm high h is 1, so an arrow from
  // (0, 0) to (10, 0) runs from (8, 1) through the tip (10, 0) to (8, -1).
  const float px = to.X - dx * 2.0f * h / d;
  const float py = to.Y - dy * 2.0f * h / d;
  const float ox = h * dy / d;
  const float oy = -h * dx / d;
  MoveToWorld(px - ox, py - oy);
  LineToWorld(to.X, to.Y);
  LineToWorld(px + ox, py + oy);
  // Leaves the pen at the end point, so a following line continues from there and not from the
  // arrow head.
  MoveToWorld(to.X, to.Y);
}

void DrawWorldLabel(const std::string& text, int16_t colour, int16_t mode, float x, float y) {
  int16_t px, py;
  WorldToScreen(px, py, x, y);
  int32_t sx = px;
  int32_t sy = py - (mode == 1 ? 2 : 14);
  // A point at or past the right or bottom edge gets no label. The left and top edges are tested
  // only after placing, because a label may still reach into the area from there.
  if (sx >= ScreenRight || sy >= ScreenBottom) return;
  const int32_t w = TextWidthArial(text);
  // A label without room on the right flips to the left of the point, and the next line lifts one
  // that would cross the bottom edge. With room, the text starts 10 rows above the point, or 2
  // below it in mode 1.
  sx = sx + w > ScreenRight ? sx - w - 4 : sx + 4;
  sy = sy + 10 > ScreenBottom ? sy - 12 : sy + 4;
  if (sx + w <= ScreenLeft || sy + 9 <= ScreenTop) return;
  SetFillStyle(1, 261);
  // The background comes before the text, which it would otherwise cover.
  DrawFilledRect(sx - 1, sy - 1, sx + w, sy + 9);
  SetColor(colour);
  OutTextArial(sx, sy, text);
}

void DrawWorldLabelBelow(const std::string& text, int16_t colour, float x, float y) {
  DrawWorldLabel(text, colour, 1, x, y);
}

void DrawCrossCursor(int16_t sx, int16_t sy, int16_t colour) {
  SetColor(colour);
  ResetWriteMode();
  DrawCrossFigure(sx, sy);
}

}  // namespace zarn
