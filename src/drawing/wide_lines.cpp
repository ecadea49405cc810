/*
 * Draws the records of element files as strokes with real width, as tool-width previews and as
 * lines coloured by depth, and holds the step widget and level dialog that set the depth limits.
 * The wide drawing runs record by record: a move stores the pen position in WidePrevX and
 * WidePrevY, and a draw sets the target and radii in a context that DrawWideSegment clips,
 * converts to pixels and fills. Positions and clip limits are in world units, while the radii are
 * already in pixels. The depth views first scan for the deepest point, then may ask for two
 * levels, and only then clear the drawing area and draw.
 */
#include "drawing/wide_lines.h"

#include <algorithm>
#include <cmath>

#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

// World position where the next wide segment starts. It is shared by the drawing loops and is not
// reset between calls, so a run of records has to begin with a move.
float WidePrevX = 0, WidePrevY = 0;
uint8_t ToolPreviewDotMode = 0;

namespace {

// The raster mode in which a stroke replaces what lies under it.
constexpr int32_t kCopy = platform::kRop2CopyPen;

// World to pixel, relative to the context's origin. With OriginX equal to ScreenLeft the two
// cancel out, which suits a viewport that has its own zero point at the drawing's corner.
float ScreenXOf(const TWideLineContext& c, float x) {
  return (x - ViewLeft) * ScaleX + float(ScreenLeft) - float(c.OriginX);
}
// The world's Y runs upwards and the screen's downwards, hence the subtraction. With ScreenHeight
// 700, ViewBottom 0, ScaleY 2 and OriginY 50, y = 100 lands on row 700 - 200 - 50 = 450.
float ScreenYOf(const TWideLineContext& c, float y) {
  return float(c.ScreenHeight) - (y - ViewBottom) * ScaleY - float(c.OriginY);
}

void FilledCircle(float x, float y, float r) {
  // A circle of less than half a pixel is left out; the line or polygon itself stands for such a
  // thin stroke.
  if (r < 0.5f) return;
  const int32_t cx = int32_t(std::lround(x)), cy = int32_t(std::lround(y));
  const int32_t ir = int32_t(std::lround(r));
  DrawEllipse(cx - ir, cy - ir, cx + ir, cy + ir);
}

// One bit for each side of the clip box on which the point lies outside. A point exactly on a
// limit counts as inside, and the clipping in DrawWideSegment relies on that.
uint8_t Outcode(const TWideLineContext& c, float x, float y) {
  uint8_t code = 0;
  if (y < c.ClipMinY) code |= 1;
  else if (y > c.ClipMaxY) code |= 2;
  if (x < c.ClipMinX) code |= 4;
  else if (x > c.ClipMaxX) code |= 8;
  return code;
}

}  // namespace

void InitWideLineContext(TWideLineContext& c, int16_t screenHeight) {
  // 100 pixels expressed in world units, e.g. 25 units at ScaleX 4. The wider box keeps strokes
  // whose centre line runs just outside the view but whose edge still reaches into it. A ScaleX of
  // zero or less must not become a divisor.
  const float margin = ScaleX > 0 ? 100.0f / ScaleX : 100.0f;
  c.ClipMinX = ViewLeft - margin;
  c.ClipMaxX = ViewRight + margin;
  c.ClipMinY = ViewBottom - margin;
  c.ClipMaxY = ViewTop + margin;
  c.ScreenHeight = screenHeight;
}

// Draws from the shared previous position to the context's target, with the radius going linearly
// from StartRadius to EndRadius. The caller sets the target and both radii before each call.
void DrawWideSegment(TWideLineContext& c) {
  float ax = WidePrevX, ay = WidePrevY, bx = c.TargetX, by = c.TargetY;
  float ra = c.StartRadius, rb = c.EndRadius;
  // Stored before the clipping, so that a segment that is not visible still moves the pen and the
  // next one starts at the right point.
  WidePrevX = c.TargetX;
  WidePrevY = c.TargetY;
  uint8_t ca = Outcode(c, ax, ay), cb = Outcode(c, bx, by);
  bool startClipped = false;
  // Cohen-Sutherland; the radius follows the position.
  for (int guard = 0; guard < 16 && (ca | cb) != 0; ++guard) {
    // Both ends lie beyond the same side. Past this test the end being clipped has a side bit that
    // the other end lacks, so the divisor for t below cannot be zero.
    if ((ca & cb) != 0) return;  // nothing visible
    const bool first = ca != 0;
    const uint8_t code = first ? ca : cb;
    float x = 0, y = 0, t = 0;
    if (code & 1) t = (c.ClipMinY - ay) / (by - ay);
    else if (code & 2) t = (c.ClipMaxY - ay) / (by - ay);
    else if (code & 4) t = (c.ClipMinX - ax) / (bx - ax);
    else t = (c.ClipMaxX - ax) / (bx - ax);
    x = ax + (bx - ax) * t;
    y = ay + (by - ay) * t;
    // The width at the cut, interpolated like the position: from radius 2 to radius 6, a cut a
    // quarter of the way along gives 3.
    const float r = ra + (rb - ra) * t;
    // The clipped coordinate is set to the limit itself. The rounded interpolation could otherwise
    // stay just outside, and the same side would be clipped again.
    if (code & 1) y = c.ClipMinY;
    else if (code & 2) y = c.ClipMaxY;
    else if (code & 4) x = c.ClipMinX;
    else x = c.ClipMaxX;
    if (first) {
      ax = x, ay = y, ra = r;
      ca = Outcode(c, ax, ay);
      startClipped = true;
    } else {
      bx = x, by = y, rb = r;
      cb = Outcode(c, bx, by);
    }
  }
  // Reached with a bit still set only when the sixteen rounds were used up; the segment is then
  // dropped.
  if ((ca | cb) != 0) return;
  const float sx = ScreenXOf(c, ax), sy = ScreenYOf(c, ay);
  const float ex = ScreenXOf(c, bx), ey = ScreenYOf(c, by);
  if (startClipped) {
    c.PenX = sx, c.PenY = sy;
    // A new start at the clip edge has no end circle of an earlier segment under it, so it gets
    // its own round cap.
    FilledCircle(sx, sy, ra);
  }
  c.PenX = sx, c.PenY = sy;
  // Zero width at both ends leaves no area to fill, so a plain line is drawn.
  if (ra == 0 && rb == 0) {
    const int32_t x0 = int32_t(std::lround(sx)), y0 = int32_t(std::lround(sy));
    const int32_t x1 = int32_t(std::lround(ex)), y1 = int32_t(std::lround(ey));
    DrawLine(x0, y0, x1, y1);
  } else {
    const float dx = ex - sx, dy = ey - sy;
    const float steps = std::max(std::fabs(dx), std::fabs(dy));
    // A visible taper is built from circles, one per pixel step along the longer axis. From radius
    // 2 to 12 over dx = 100 and dy = 40 there are 101 circles, the middle one with radius 7. The
    // test on steps keeps n at 1 or more, since it is the divisor of t.
    if (std::fabs(ra - rb) >= 1.0f && steps >= 1.0f) {
      const int n = int(steps);
      for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        FilledCircle(sx + dx * t, sy + dy * t, ra + (rb - ra) * t);
      }
    } else {
      const float len = std::sqrt(dx * dx + dy * dy);
      if (len > 0) {
        // The unit normal of the segment. The four corners lie one radius to either side of each
        // end; a segment of zero length has no normal and leaves just the end circle.
        const float nx = -dy / len, ny = dx / len;
        const int32_t pts[8] = {
            int32_t(std::lround(sx + nx * ra)), int32_t(std::lround(sy + ny * ra)),
            int32_t(std::lround(ex + nx * rb)), int32_t(std::lround(ey + ny * rb)),
            int32_t(std::lround(ex - nx * rb)), int32_t(std::lround(ey - ny * rb)),
            int32_t(std::lround(sx - nx * ra)), int32_t(std::lround(sy - ny * ra))};
        DrawPolygon(4, pts);
      }
    }
  }
  // The round end also fills the wedge between this segment and the next when the direction
  // changes.
  if (ra != 0 || rb != 0) FilledCircle(ex, ey, rb);
  c.PenX = ex, c.PenY = ey;
}

// Draws a whole file with one constant radius, given in world units and turned into pixels through
// ScaleX. With onScreen the drawing's viewport is set and the origin moved to match it; without it
// the height comes from ScreenLastRow and the viewport is left alone.
void DrawFileWide(const std::string& name, int16_t colour, bool onScreen, float radiusMm) {
  TElementArray a;
  LoadElementArray(name, a);
  if (a.Count <= 0) return;
  if (onScreen) SetDrawingViewPort();
  SetFillStyle(1, colour);
  SetColorMode(kCopy, colour);
  TWideLineContext c;
  InitWideLineContext(c, onScreen ? ScreenBottom : ScreenLastRow);
  if (onScreen) c.OriginX = ScreenLeft, c.OriginY = ScreenTop;
  c.StartRadius = c.EndRadius = radiusMm * ScaleX;
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[i];
    if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      c.TargetX = r.X, c.TargetY = r.Y;
      DrawWideSegment(c);
    } else if (r.Op == kOpMove) {
      WidePrevX = r.X, WidePrevY = r.Y;
    }
    // Esc is polled once in 5000 records. The break still passes the line that restores the full
    // viewport.
    if (i % 5000 == 4999 && CheckEscAbortView()) break;
  }
  if (onScreen) SetFullViewPort();
}

// --- Tool-width preview ---------------------------------------------------------------

TToolRec DefaultPreviewTool() {
  TToolRec t{};
  t.PlungeDepth = 0;
  t.ClearanceHeight = 0.5f;
  t.TipRadius = 0.1f;
  t.FlankAngle = 0;
  t.BallRadius = 0;
  t.ShaftRadius = 2.0f;
  return t;
}

void DrawToolPreview(const std::string& name, uint8_t flags, int16_t colour) {
  if (name.empty() || !FileExists(name)) return;
  PendingErrorCode = 0;
  TToolRec tool = DefaultPreviewTool();
  // The default tool stays in use unless this flag asks for the current layer's.
  if (flags & kPreviewCurrentLayerTool) GetToolRec(tool, CurrentLayer);
  DrawFileToolWidth(name, flags, colour, tool);
}

namespace {

// Works on a copy with the wanted depth put in as plunge depth, so the caller's tool keeps its
// own. A depth above the surface, below 0, counts as 0.
float CuttingRadius(TToolRec& tool, float depth) {
  TToolRec t = tool;
  t.PlungeDepth = std::max(depth, 0.0f);
  return ToolWidthAtDepth(t);
}

void DotAt(float x, float y, int16_t colour) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, x, y);
  // WorldToScreen gives positions on the whole screen, while the caller has the drawing's viewport
  // set, so the corner is taken off.
  sx = int16_t(sx - ScreenLeft), sy = int16_t(sy - ScreenTop);
  const int16_t keep = GetColor();
  const int32_t rop = CurrentCanvas().rop2;
  SetFillStyle(1, colour);
  // Setting the fill style switches to copy mode, so the write mode is put back after each of the
  // two fill changes. The pen colour can serve to restore the fill because DrawArrayToolWidth
  // gives both the same number.
  SetWriteMode(rop);
  DrawFilledRect(sx - 1, sy - 1, sx + 1, sy + 1);
  SetFillStyle(1, keep);
  SetWriteMode(rop);
}

}  // namespace

// Walks the records while keeping the current tool, its radius in pixels and the radius at the
// last point. In width mode 0 the width follows the depth; in the other modes it is the tip
// radius. The tool is a copy, but the array is the caller's and its ops can be changed here.
void DrawArrayToolWidth(TElementArray& array, uint8_t flags, int32_t writeMode, TToolRec tool,
                        int16_t colour) {
  if (array.Count < 2) return;
  const bool dots = ToolPreviewDotMode != 0;
  int16_t pen = (flags & 0x08) ? 12 : int16_t(std::abs(colour));
  // The fill style sets copy mode, so the write mode comes after it.
  SetFillStyle(1, pen);
  SetColorMode(writeMode, pen);
  SetLineStyle(0, 0xFFFF, 1);
  const uint8_t widthMode = flags & 3;
  float radius = (widthMode != 0 ? tool.TipRadius : CuttingRadius(tool, tool.PlungeDepth)) * ScaleX;
  // Depth from which an op-12 draw-to counts as full depth in width mode 1.
  float threshold = 0;
  // Radius in pixels at the last point, 0 after a move. It is the start width of the next op-12
  // segment and also tells whether the tool was already cutting.
  float previous = 0;
  TWideLineContext c;
  InitWideLineContext(c, ScreenBottom);
  c.OriginX = ScreenLeft, c.OriginY = ScreenTop;
  SetDrawingViewPort();
  auto setColour = [&](int16_t colourNumber) {
    pen = colourNumber;
    SetFillStyle(1, pen);
    SetColorMode(writeMode, pen);
  };
  for (int32_t i = 0; i < array.Count; ++i) {
    TElementRec& r = array.Records[i];
    // In width mode 1 an op-12 draw-to at full depth that continues a cut is drawn like a plain
    // draw-to; other op-12 records just move the position. The new op is written into the array
    // itself.
    if (r.Op == kOpDraw3D && widthMode == 1 && r.Z >= threshold && previous > 0.5f)
      r.Op = kOpDraw;
    switch (r.Op) {
      case kOpDraw:
        if (dots) {
          DotAt(r.X, r.Y, pen);
          WidePrevX = r.X, WidePrevY = r.Y;
        } else {
          c.TargetX = r.X, c.TargetY = r.Y;
          c.StartRadius = c.EndRadius = radius;
          DrawWideSegment(c);
        }
        previous = radius;
        break;
      case kOpMove:
        WidePrevX = r.X, WidePrevY = r.Y;
        previous = 0;
        break;
      case kOpDraw3D:
        // A point above the surface is still drawn when the tool was cutting before, so that the
        // stroke tapers out on the way up. After a move previous is 0, so a first point at depth 3
        // gives a stroke that grows from nothing to the radius at that depth.
        if (widthMode == 0 && (r.Z >= 0 || previous > 0.5f)) {
          const float rz = CuttingRadius(tool, r.Z) * ScaleX;
          if (dots) {
            if (rz < 0.5f) DotAt(r.X, r.Y, 15);
            else DotAt(r.X, r.Y, pen);
            WidePrevX = r.X, WidePrevY = r.Y;
          } else {
            c.TargetX = r.X, c.TargetY = r.Y;
            c.StartRadius = previous;
            c.EndRadius = rz;
            DrawWideSegment(c);
          }
          previous = rz;
        } else {
          WidePrevX = r.X, WidePrevY = r.Y;
          previous = 0;
        }
        break;
      case kOpLayer:
        if (r.X >= 0 && r.X <= 50) {
          const int16_t lc = LayerColour(int16_t(r.X));
          // A positive colour follows the layer and tool records. With zero or a negative one,
          // layer records still change the pen, but tool records do not.
          if (colour > 0) colour = lc;
          setColour(lc);
        }
        break;
      case 150:
        // With flag 0x20 the tool passed in is kept and the tool records in the file are ignored.
        // The new shape alone does not change the radius of plain draw-tos; that is computed again
        // at op 156, which therefore has to follow ops 150 and 151.
        if (!(flags & 0x20)) {
          tool.ShaftRadius = r.X, tool.TipRadius = r.Y, tool.FlankAngle = r.Z;
        }
        break;
      case 151:
        if (!(flags & 0x20)) {
          tool.BallRadius = r.X;
          if (colour > 0) {
            colour = ToolRecordColour(r);
            setColour(colour);
          }
        }
        break;
      case 156:
        if (!(flags & 0x20)) {
          tool.PlungeDepth = r.Y;
          // The small margin absorbs rounding: at a plunge depth of 3 the threshold is 2.999, so a
          // point stored as 3 passes.
          threshold = std::max(r.Y - 0.001f, 0.0f);
          radius = CuttingRadius(tool, tool.PlungeDepth) * ScaleX;
          if (widthMode != 0) radius = tool.TipRadius * ScaleX;
        }
        break;
      default:
        break;
    }
    if ((i & 127) == 127 && CheckEscAbortView()) break;
  }
  SetFullViewPort();
}

void DrawFileToolWidth(const std::string& name, uint8_t flags, int16_t colour,
                       const TToolRec& tool) {
  TElementArray a;
  LoadElementArray(name, a);
  // Ops changed while drawing stay in this local array, which is freed without being written back.
  DrawArrayToolWidth(a, flags, kCopy, tool, colour);
  FreeElementArray(a);
}

// --- Step widget and level dialog --------------------------------------------------------

void StepWidgetCreate(TStepWidget& w, bool outline, int16_t x, bool showCaption, float min,
                      float max, float step, float value, const std::string& caption,
                      int16_t width, int16_t y) {
  w.Outline = outline;
  w.Min = min, w.Max = max, w.Step = step;
  // The upper bound is raised to min when max is smaller, because std::clamp needs bounds in
  // order. With min 2 and max 1 the value becomes 2.
  w.Value = std::clamp(value, min, std::max(min, max));
  w.Caption = showCaption ? caption : std::string();
  // The minus button, value box and plus button stand side by side: with x = 100 and width 144
  // they span 100 to 128, 129 to 215 and 216 to 244.
  w.Minus = TButtonRec{1, x, int16_t(y + 3), int16_t(x + 28), int16_t(y + 28)};
  w.Plus = TButtonRec{1, int16_t(x + width - 28), int16_t(y + 3), int16_t(x + width),
                      int16_t(y + 28)};
  w.Box = TButtonRec{1, int16_t(x + 29), int16_t(y + 3), int16_t(x + width - 29), int16_t(y + 28)};
  DrawStepValue(w);
}

// The value one step down (-1) or up (+1), stopped at the limits: 0.95 plus a step of 0.1 gives 1
// when Max is 1. The widget itself is not changed.
float StepWidgetValue(const TStepWidget& w, int direction) {
  return std::clamp(w.Value + float(direction) * w.Step, w.Min, std::max(w.Min, w.Max));
}

void DrawStepValue(const TStepWidget& w) {
  SetFillStyle(1, 15);
  SetColor(274);
  DrawFilledRect(w.Box.X1, w.Box.Y1, w.Box.X2, w.Box.Y2);
  DrawTitleIcon(const_cast<TButtonRec&>(w.Minus), w.Minus.X1, w.Minus.Y1, "StepMinus");
  DrawTitleIcon(const_cast<TButtonRec&>(w.Plus), w.Plus.X1, w.Plus.Y1, "StepPlus");
  std::string text;
  RealToText(8, 3, text, w.Value);
  SetColor(274);
  SetTransparentText(true);
  OutTextArial(w.Box.X1 + 4, w.Box.Y1 + 5, w.Caption.empty() ? text : w.Caption + " " + text);
}

// Handles a click on one of the three parts and redraws the value. The result is false when the
// click was elsewhere, which lets LevelDialog offer it to its second widget.
bool StepWidgetClick(TStepWidget& w) {
  if (MouseInButton(w.Minus)) {
    w.Value = StepWidgetValue(w, -1);
  } else if (MouseInButton(w.Plus)) {
    w.Value = StepWidgetValue(w, 1);
  } else if (MouseInButton(w.Box)) {
    float v = w.Value;
    uint8_t exit = 0;
    // The field editor takes its position in text cells of 8 by 16 pixels counted from 1, hence
    // the conversion.
    EditRealField3(v, int16_t(w.Box.X1 / 8 + 1), int16_t(w.Box.Y1 / 16 + 1), w.Max, w.Min, exit);
    if (exit != 3) w.Value = std::clamp(v, w.Min, std::max(w.Min, w.Max));
  } else {
    return false;
  }
  DrawStepValue(w);
  return true;
}

// Runs until OK (exit code 2), or Cancel or the right button (3). The levels are written back on
// OK alone. Each is held between min and max, but nothing orders the two against each other.
void LevelDialog(float& level1, float& level2, int16_t colourMin, uint8_t& exitCode,
                 int16_t colourMax, float min, float max) {
  TWindowRec win;
  win.X2 = ScreenLastColumn;
  win.X1 = int16_t(win.X2 - 152);
  win.Y1 = 80;
  win.Y2 = 254;
  win.Rows = RowsForHeight(int16_t(win.Y2 - win.Y1 + 2));
  OpenWindow(win);
  DrawWindowPanel(win.X1, win.Y1, win.X2, win.Y2, GetText(1736, 20), 3);
  TButtonRec cancel, ok;
  DrawCancelButton(int16_t(win.X2 - 26), int16_t(win.Y1 + 4), cancel);
  DrawOkButton(int16_t(win.X2 - 48), int16_t(win.Y1 + 4), ok);
  std::string a, b;
  RealToText(8, 3, a, min);
  RealToText(8, 3, b, max);
  SetTransparentText(false);
  SetBackgroundColour(colourMin);
  SetColor(274);
  OutTextArial(win.X1 + 8, 7 * 16, GetText(9891, -39) + "=" + a);
  SetBackgroundColour(colourMax);
  OutTextArial(win.X1 + 8, 8 * 16, GetText(9892, -39) + "=" + b);
  SetTransparentText(true);
  TStepWidget w1, w2;
  StepWidgetCreate(w1, true, int16_t(win.X1 + 4), true, min, max, 0.1f, level1,
                   GetText(9960, -39), 144, int16_t(win.Y1 + 90));
  StepWidgetCreate(w2, true, int16_t(win.X1 + 4), true, min, max, 0.1f, level2,
                   GetText(9961, -39), 144, int16_t(win.Y1 + 125));
  // Waits out the press that is still held down, which would otherwise count as the first click in
  // the dialog.
  WaitMouseRelease();
  exitCode = 0;
  while (exitCode == 0) {
    PollInput();
    if (MouseButtonState == kButtonRight) {
      exitCode = 3;
    } else if (MouseButtonState == kButtonLeft) {
      if (ButtonClicked(ok)) {
        level1 = w1.Value;
        level2 = w2.Value;
        exitCode = 2;
      } else if (ButtonClicked(cancel)) {
        exitCode = 3;
      } else if (!StepWidgetClick(w1)) {
        StepWidgetClick(w2);
      }
      // One press is one step; without the wait the loop would step on for as long as the button
      // is held.
      WaitMouseRelease();
    }
  }
  CloseWindow(win);
  WaitMouseRelease();
}

// --- Depth bands ---------------------------------------------------------------------------

int16_t DepthBandColour(float depth, int16_t low, int16_t middle, int16_t deep, float level2,
                        float level1) {
  // A depth equal to a level belongs to the deeper band: with levels 2 and 5, 1.9 is low, 2 is
  // middle and 5 is deep. Mind the parameter order, level2 before level1.
  if (depth < level1) return low;
  if (depth < level2) return middle;
  return deep;
}

// Colours each segment by its depth, splitting it where it crosses a level. Plain draw-tos have
// the plunge depth of the last op 156, op-12 draw-tos their own Z.
void DrawDepthBands(const std::string& name, int16_t low, int16_t middle, int16_t deep,
                    float level2, float level1) {
  TElementArray a;
  LoadElementArray(name, a);
  float plunge = 0;
  float px = 0, py = 0, pz = 0;
  SetWriteMode(kCopy);
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[i];
    if (r.Op == 156) plunge = r.Y;
    if (r.Op == kOpMove) {
      // A move puts the pen at depth 0, so the first draw after it is coloured as a slope from the
      // surface down to its depth.
      px = r.X, py = r.Y, pz = 0;
      continue;
    }
    if (r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    const float z = r.Op == kOpDraw ? plunge : r.Z;
    // Shallow end first, cut at the two levels.
    float ax = px, ay = py, az = pz, bx = r.X, by = r.Y, bz = z;
    if (az > bz) std::swap(ax, bx), std::swap(ay, by), std::swap(az, bz);
    float cuts[4] = {0, 1, 1, 1};
    int n = 1;
    for (float level : {level1, level2}) {
      // The strict comparisons cut only where the level lies between the two depths, which also
      // rules out a level segment and a division by zero. From depth 0 to 4 with levels 1 and 3
      // the cuts are 0, 0.25, 0.75 and 1.
      if (az < level && bz > level) cuts[n++] = (level - az) / (bz - az);
    }
    cuts[n] = 1;
    // The levels may come in either order, while the pieces below need rising cuts.
    std::sort(cuts + 1, cuts + n);
    for (int k = 0; k < n; ++k) {
      const float t0 = cuts[k], t1 = cuts[k + 1];
      // Equal levels give two equal cuts with an empty piece between them, which is skipped.
      if (t1 <= t0 && !(k == 0 && n == 1)) continue;
      // The depth at the middle of a piece picks its band, because the ends can lie exactly on a
      // level. The pieces of the example above have 0.5, 2 and 3.5: low, middle and deep.
      const float mz = az + (bz - az) * (t0 + t1) / 2;
      SetColor(DepthBandColour(mz, low, middle, deep, level2, level1));
      MoveToWorld(ax + (bx - ax) * t0, ay + (by - ay) * t0);
      LineToWorld(ax + (bx - ax) * t1, ay + (by - ay) * t1);
    }
    px = r.X, py = r.Y, pz = z;
    if (i % 5000 == 4999 && CheckEscAbortView()) break;
  }
}

namespace {

void ClearDrawingArea() {
  SetFillStyle(1, BackgroundColour);
  DrawFilledRect(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom);
}

// The deepest Z of the file, as depths count positive downwards. The record buffer has to be
// allocated for the scan and is released after it.
float MaxDepth(const std::string& name) {
  TBox3DRec box{};
  AllocRecordBuffer(1, 1);
  ComputeFileBox3DScan(name, box);
  AllocRecordBuffer(1, 0);
  return box.Max.Z;
}

}  // namespace

void DepthBandsView(uint8_t mode) {
  std::string name;
  ToolpathLayerFileName(CurrentLayer, name);
  if (!FileExists(name)) return;
  TBox3DRec box{};
  AllocRecordBuffer(1, 1);
  ComputeFileBox3DScan(name, box);
  AllocRecordBuffer(1, 0);
  // Two equal levels just above the deepest point leave the middle band empty. With a maximum of 5
  // both are 4.999, so depth 5 gets the deep colour and 4.9 the low one.
  float l1 = box.Max.Z - 0.001f, l2 = l1;
  if (mode == 1) {
    l1 = box.Max.Z / 2, l2 = box.Max.Z;
    uint8_t exit = 0;
    // The dialog gets the same two colours as the low and deep bands drawn below. Cancelling
    // returns before the area is cleared, so the picture stays as it was.
    LevelDialog(l1, l2, 12, exit, 9, box.Min.Z, box.Max.Z);
    if (exit == 3) return;
  }
  ClearDrawingArea();
  DrawDepthBands(name, 12, 10, 9, l2, l1);
}

// The same view for several layers at once. Bytes 54 to 69 of the settings section switch layers 0
// to 15 on, and byte 53 reverses the drawing order, which decides the layer that ends up on top.
void LayerDepthBandsView(uint8_t mode) {
  uint8_t section[107];
  ReadSection(7, section, sizeof section);
  const bool descending = section[53] != 0;
  std::string names[16];
  // The limits start out crossed over, so maxZ is still below minZ when no switched-on layer has a
  // file.
  float minZ = 1e30f, maxZ = -1e30f;
  for (int i = 0; i <= 15; ++i) {
    if (section[54 + i] == 0) continue;
    ToolpathLayerFileName(int16_t(i), names[i]);
    if (!FileExists(names[i])) {
      names[i].clear();
      continue;
    }
    TBox3DRec box{};
    AllocRecordBuffer(1, 1);
    ComputeFileBox3DScan(names[i], box);
    AllocRecordBuffer(1, 0);
    minZ = std::min(minZ, float(box.Min.Z));
    maxZ = std::max(maxZ, float(box.Max.Z));
  }
  float l1 = 0, l2 = 0;
  if (mode == 1) {
    if (maxZ < minZ) return;
    l1 = maxZ / 2, l2 = maxZ;
    uint8_t exit = 0;
    LevelDialog(l1, l2, 9, exit, 7, minZ, maxZ);
    if (exit == 3) return;
  }
  ClearDrawingArea();
  DrawElementFile(WorkFolder + "VekARH0.TMP", kCopy, 8, 0);
  for (int k = 0; k <= 15; ++k) {
    const int i = descending ? 15 - k : k;
    if (names[i].empty()) continue;
    // In mode 0 each layer is measured against its own deepest point; in mode 1 the levels from
    // the dialog hold for all layers.
    if (mode == 0) l1 = l2 = MaxDepth(names[i]) - 0.001f;
    DrawDepthBands(names[i], 9, 10, 7, l2, l1);
  }
}

// --- Readouts -------------------------------------------------------------------------------

double ReadoutAngle(double dx, double dy) {
  if (dx == 0) return dy < 0 ? -90.0 : 90.0;
  double a = std::atan(dy / dx) * 180.0 / 3.14159265358979323846;
  if (dx < 0) a += 180.0;
  return a;
}

void SegmentReadoutText(const TElementRec& start, const TElementRec& end, std::string& text) {
  const double dx = double(end.X) - double(start.X);
  const double dy = double(end.Y) - double(start.Y);
  std::string a, b, r, w;
  RealToText(0, 4, a, float(dx));
  RealToText(0, 4, b, float(dy));
  RealToText(0, 4, r, float(std::sqrt(dx * dx + dy * dy)));
  RealToText(0, 4, w, float(ReadoutAngle(dx, dy)));
  text = "dx=" + a + " dy=" + b + " R=" + r + " Wi=" + w;
}

}  // namespace zarn
