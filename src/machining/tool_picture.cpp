/*
 * Turns a tool record into a side view and offers ready-made tools to choose from.
 * ToolPictureProfile computes the outline in mm with the tip at the origin, and DrawToolPicture
 * scales it into a box, flips it so that the tip is at the bottom, and lays the work piece, axis
 * and value lines around it. The chooser fills twenty records with TypicalTool, draws each one
 * through the same path and hands back the record that was clicked. A separate group of functions
 * maps machining kinds and depth markers to bitmap names and draws those.
 */
#include "machining/tool_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/dialog_frames.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Lengths and angles beyond this (in mm or degrees) are damage, not a tool.
constexpr float kLargestPictureValue = 100000.0f;

int16_t I16(int v) { return int16_t(v); }

// Value written with width 6 and 3 decimals, right-aligned to x1 + 80.
void DrawValueLine(int16_t x1, int y, const char* label, double value) {
  OutTextArial(x1 + 6, y, label);
  char text[32];
  // The buffer size bounds the text: a value that needs more than 31 characters is cut, not
  // written past the end.
  std::snprintf(text, sizeof text, "%6.3f", value);
  const std::string s = text;
  // The start is found by measuring the finished text, so the decimals of all value lines stand
  // under each other even in a proportional font.
  OutTextArial(x1 + 80 - TextWidthArial(s), y, s);
}

}  // namespace

// Works on its own copy of the record, because the tip radius is limited below. An early return
// leaves Empty true and no points, so a caller must test Empty before dividing by R or H, which
// are then 0.
TToolProfile ToolPictureProfile(TToolRec t) {
  TToolProfile p;
  // A damaged record (a value that is no number, or one no cutter has) has
  // no picture: nothing below may compute or round with such a value.
  for (float v : {float(t.PlungeDepth), float(t.TipRadius), float(t.FlankAngle),
                  float(t.BallRadius), float(t.ShaftRadius)})
    if (!(std::fabs(v) <= kLargestPictureValue)) return p;
  // Taken before the tip radius is limited, so "Res:" shows the width of the record as it was
  // passed in.
  p.Effective = ToolWidthAtDepth(t);
  if (!(t.ShaftRadius > 0) || !std::isfinite(p.Effective)) return p;
  p.Empty = false;
  if (t.ShaftRadius < t.TipRadius) t.TipRadius = t.ShaftRadius;
  const double tip = t.TipRadius, ball = t.BallRadius;
  // A tool with neither flank angle nor ball has no slope that leads out to the shaft, so it is
  // drawn as wide as its effective width. The lower limit of 0.01 then keeps R from being 0, since
  // the caller divides by it.
  double R = (t.FlankAngle > 0 || ball > 0) ? double(t.ShaftRadius) : p.Effective;
  R = std::max(R, 0.01);
  p.R = R;
  auto& pts = p.Points;
  pts.push_back({0, 0});
  if (tip > 0) pts.push_back({tip, 0});
  if (ball > 0) {
    // The arc runs from the bottom of the ball up to where the flank touches it, 90 degrees less
    // the flank angle. If the ball would pass the shaft radius first, it ends there: ball 3, tip 0
    // and R 2 give m = 0.67 and an arc of 0.73 rad instead of 1.57.
    const double m = (R - tip) / ball;
    double a = (90.0 - t.FlankAngle) * kDegree;
    if (m < 1) a = std::min(a, std::asin(std::max(m, 0.0)));
    const TProfilePoint last = pts.back();
    const double cx = last.X, cy = last.Y + ball;
    auto at = [&](double angle) {
      pts.push_back({cx + ball * std::cos(angle), cy + ball * std::sin(angle)});
    };
    if (a > 0.2) {
      // Intermediate points lie 0.1 rad apart and stop one step short, so that the exact end point
      // added afterwards never falls behind the last of them. For a = 1.134 there are 11 steps:
      // ten points up to 1.0 rad, then the end at 1.134.
      const int steps = int(std::nearbyint(10 * a));
      for (int k = 1; k <= steps - 1; ++k) at(1.5 * kPi + 0.1 * k);
      at(1.5 * kPi + a);
    } else {
      at(1.5 * kPi + a / 2);
      at(1.5 * kPi + a);
    }
  }
  const double L = std::max(5 * R, double(t.PlungeDepth));
  const TProfilePoint last = pts.back();
  // The sine is kept above 0, so a flank angle of 0 does not divide by zero. For a straight cutter
  // R - last.X is 0 as well, w becomes 0 and the wall goes straight up.
  const double s = std::max(std::sin(t.FlankAngle * kDegree), 0.0001);
  const double w = std::cos(t.FlankAngle * kDegree) * (R - last.X) / s;
  // A flank higher than L is cut off there, or a slim cone would shrink the whole picture. With
  // tip 0, no ball, 10 degrees and R 2, w is 11.3 and L is 10, so the cut is at X = 1.76. With tip
  // 0.1 and 20 degrees w is only 5.2, and the full radius is reached.
  if (last.Y + w > L) {
    pts.push_back({last.X + (R - last.X) * L / (last.Y + w), L});
    p.H = L;
  } else {
    pts.push_back({R, last.Y + w});
    p.H = std::max(2 * R + last.Y + w, L);
  }
  // The shaft runs far out of the picture; DrawToolPicture clamps it to the top margin.
  pts.push_back({R, 1000});
  // The index starts at the size before any point is added, so only the right half is mirrored.
  // Going backwards continues the outline from the shaft down to the tip, which closes the
  // polygon.
  for (size_t i = pts.size(); i-- > 0;) pts.push_back({-pts[i].X, pts[i].Y});
  return p;
}

void DrawToolPicture(int16_t x1, int16_t y1, int16_t x2, uint8_t kind, const TToolRec& tool,
                     int16_t y2) {
  TToolRec t = tool;
  DrawInsetField(x1, y1, x2, y2, 0);
  const int mid = (x1 + x2) / 2;
  const int bottom = y2 - 10, top = y1 + 10, right = x2 - 10;
  const TToolProfile p = ToolPictureProfile(t);
  if (p.Empty) return;
  if (t.PlungeDepth < 0) t.PlungeDepth = 0;
  if (t.ShaftRadius < t.TipRadius) t.TipRadius = t.ShaftRadius;
  // One scale for both directions keeps the angles true. In a chooser box there are 33 pixels from
  // axis to margin and 74 in height, so a tool with R 2 and H 10 gets min(16.5, 7.4) = 7.4 pixels
  // per mm.
  const double k = std::min((right - mid) / p.R, (bottom - top) / p.H);

  // The work piece, cut to the plunge depth.
  const int surface = std::max(bottom - int(std::nearbyint(t.PlungeDepth * k)), top);
  SetFillStyle(1, 7);
  SetColor(274);
  DrawFilledRect(x1 + 2, surface, x2 - 2, y2 - 2);
  DrawRectOutline(x1 + 2, surface, x2 - 2, y2 - 2);

  if (kind == 2 && t.PassDepth > 0 && t.PassDepth < t.PlungeDepth &&
      std::nearbyint(t.PassDepth * k) > 0) {
    SetColor(9);
    for (int n = 1;; ++n) {
      const double depth = double(t.PlungeDepth) - n * double(t.PassDepth);
      const int y = bottom - int(std::nearbyint(depth * k));
      if (y >= bottom) break;
      if (y >= y1) DrawLine(x1 + 2, y, x2 - 2, y);
    }
  }

  std::vector<int32_t> xy;
  xy.reserve(p.Points.size() * 2);
  for (const TProfilePoint& q : p.Points) {
    double y = q.Y;
    // Limits the height before it is rounded to an integer, since the shaft point at 1000 mm can
    // be far outside the range of screen coordinates at a large scale.
    if (std::fabs(y * k) > 30000) y = (y > 0 ? 30000 : -30000) / k;
    xy.push_back(mid + int32_t(std::nearbyint(q.X * k)));
    xy.push_back(std::max(bottom - int32_t(std::nearbyint(y * k)), top));
  }
  SetFillStyle(1, 11);
  SetColor(1);
  DrawPolygon(int32_t(xy.size() / 2), xy.data());

  SetColor(12);
  SetLineStyle(4, 0xF18F, 1);
  DrawLine(mid, y2, mid, y1);
  // The line style belongs to the device, so the solid one is set again or later frames and lines
  // would be dashed too.
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(274);

  // The name and the value lines.
  SetColor(0);
  SetTransparentText(true);
  std::string name = ToolName(t);
  CutToLength(name, x2 - (x1 + 6));
  OutTextArial(x1 + 6, y1 + 4, name);
  int y = y1 + 4;
  // Steps down before drawing, so the first value comes 16 pixels below the name. The extra step
  // for kind 2 leaves an empty row before the pass values.
  auto line = [&](const char* label, double value) {
    y += 16;
    DrawValueLine(x1, y, label, value);
  };
  line("FrS:", t.TipRadius);
  line("FWi:", t.FlankAngle);
  line("FrK:", t.BallRadius);
  line("FEt:", t.PlungeDepth);
  if (kind == 3) return;
  if (kind == 4) line("VXY:", t.FeedXY);
  line("Off:", t.ClearanceHeight);
  line("Res:", p.Effective);
  if (kind == 2) {
    y += 16;
    line("STi:", t.PassDepth);
    line("BrZ:", t.BrZ);
    line("Sof:", t.Sof);
  }
}

void DrawToolNumberPicture(uint16_t number, const TButtonRec& box, TToolRec& tool) {
  if (number & 0x8000) {
    DrawPanelBox(box.X1, box.Y1, box.X2, box.Y2);
    InitToolRec(tool, 0);
    return;
  }
  GetToolRec(tool, int16_t(number));
  DrawToolPicture(box.X1, box.Y1, box.X2, 0, tool, box.Y2);
}

void ShowToolInBox(int16_t number, const TButtonRec& box, TToolRec& tool) {
  if (number < 0) {
    DrawPanelBox(box.X1, box.Y1, box.X2, box.Y2);
    // Leaves all fields zero, unlike the bit 15 case of DrawToolNumberPicture, which calls
    // InitToolRec. Negative numbers must therefore be caught here and not passed on.
    tool = TToolRec{};
    return;
  }
  DrawToolNumberPicture(uint16_t(number), box, tool);
}

// The strings are the names DrawBitmapResource looks up, so they must match the resources letter
// by letter. Several kinds share one picture.
void MachiningKindPictureName(uint8_t kind, std::string& name) {
  switch (kind) {
    case 10: name = "Stempel"; break;
    case 15: name = "SpiegelFl"; break;
    case 20:
    case 23: name = "Projektionen"; break;
    case 21:
    case 22: name = "PSchraege"; break;
    case 24: name = "PPolyRad"; break;
    case 25: name = "PSattel"; break;
    case 26: name = "PEllipse"; break;
    case 28: name = "PLiegKegel"; break;
    case 29:
    case 30: name = "PPolylinie"; break;
    case 31:
    case 33: name = "PStuetzpkt"; break;
    case 32: name = "PPolyring"; break;
    case 40: name = "Relief"; break;
    case 50: name = "FrKorr2D"; break;
    case 60: name = "SCHRAUSS"; break;
    case 70: name = "Bohrung"; break;
    case 80: name = "IMPORT"; break;
    default: name = "leer"; break;
  }
}

void DepthMarkerPicture(uint8_t marker, std::string& name) {
  name = marker == 1 ? "SpanTiefen" : "leer";
}

void MachiningKindPicture(uint8_t kind, int16_t x, int16_t y) {
  std::string name;
  MachiningKindPictureName(kind, name);
  DrawBitmapResource(x, y, 16, 16, name, platform::kRop3SrcCopy);
}

void DrawDepthMarkerPicture(uint8_t marker, int16_t x, int16_t y) {
  std::string name;
  DepthMarkerPicture(marker, name);
  DrawBitmapResource(x, y, 16, 16, name, platform::kRop3SrcCopy);
}

void TypicalTool(int index, TToolRec& t) {
  struct Row {
    int16_t text;
    float depth, tip, angle, ball, shaft;
    float pass;  // PassDepth; 0 for tools without pass values
  };
  static constexpr Row kRows[20] = {
      {2890, 2.0f, 1.0f, 0, 0, 3.0f, 1.0f},      {2890, 3.0f, 1.5f, 0, 0, 3.0f, 1.5f},
      {2890, 4.0f, 2.0f, 0, 0, 3.0f, 2.0f},      {2891, 3.0f, 0.05f, 59.0f, 0, 1.5f, 3.0f},
      {2891, 3.0f, 0.05f, 59.0f, 0, 2.0f, 3.0f}, {2892, 0.2f, 0.1f, 20.0f, 0, 2.0f, 0},
      {2892, 0.2f, 0.15f, 20.0f, 0, 2.0f, 0}, {2892, 0.2f, 0.2f, 20.0f, 0, 2.0f, 0},
      {2892, 0.2f, 0.1f, 25.0f, 0, 2.0f, 0}, {2892, 0.2f, 0.15f, 25.0f, 0, 2.0f, 0},
      {2893, 1.0f, 0.05f, 30.0f, 0, 2.0f, 0}, {2893, 1.0f, 0.1f, 30.0f, 0, 2.0f, 0},
      {2893, 1.0f, 0.2f, 30.0f, 0, 2.0f, 0}, {2893, 1.0f, 0.4f, 30.0f, 0, 2.0f, 0},
      {2893, 1.0f, 0.8f, 30.0f, 0, 2.0f, 0}, {2894, 0, 0, 25.0f, 0.2f, 2.0f, 0},
      {2894, 0, 0, 20.0f, 0.5f, 2.0f, 0},    {2894, 0, 0, 10.0f, 1.0f, 2.0f, 0},
      {2894, 0, 0, 0, 2.0f, 2.0f, 0},        {2894, 0, 0, 0, 3.0f, 3.0f, 0},
  };
  // An index outside the table takes the nearest row: -1 gives the first tool, 25 the last.
  const Row& r = kRows[std::clamp(index, 0, 19)];
  // Must come before the assignments, as it fills the whole record; tools with pass 0 keep its
  // pass values.
  InitToolRec(t, 0);
  t.FeedXY = 1.0f;
  t.PlungeFeed = 0.8f;
  t.SpindleSpeed = 40000.0f;
  t.Station = 1;
  std::string name = GetText(r.text, 15);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  SetToolName(t, name);
  t.PlungeDepth = r.depth;
  t.TipRadius = r.tip;
  t.FlankAngle = r.angle;
  t.BallRadius = r.ball;
  t.ShaftRadius = r.shaft;
  if (r.pass > 0) {
    t.PassDepth = r.pass;
    t.BrZ = 1.0f;
    t.Sof = 10.0f;
  }
}

void RunToolTypeChooser(int16_t x, int16_t y, TToolRec& tool) {
  HideCursor();
  TWindowRec w;
  w.X1 = I16(x + 1);
  w.Y1 = I16(y + 1);
  w.X2 = I16(x + 477);
  w.Y2 = I16(y + 449);
  w.Rows = RowsForHeight(I16(w.Y2 - w.Y1 + 1));
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(2889, 39));
  TButtonRec cancel;
  DrawCancelButton(I16(w.X2 - 26), I16(w.Y1 + 4), cancel);
  TButtonRec buttons[20];
  TToolRec tools[20];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      const int n = i * 5 + j;
      TButtonRec& b = buttons[n];
      // Boxes are 88 by 96 with gaps of 4 and 8 pixels. The first starts at (8, 32) in the window,
      // the last ends at (464, 440).
      const int x1 = w.X1 + 92 * (j + 1) - 84, y1 = w.Y1 + 104 * (i + 1) - 72;
      b = ActiveButton(x1, y1, x1 + 88, y1 + 96);
      // The records are kept, so a click returns exactly the tool that was drawn.
      TypicalTool(n, tools[n]);
      DrawPanelBox(b.X1, b.Y1, b.X2, b.Y2);
      DrawSunkenFrame(b.X1, b.Y1, b.X2, b.Y2);
      DrawToolPicture(I16(b.X1 + 1), I16(b.Y1 + 1), I16(b.X2 - 1), 3, tools[n], I16(b.Y2 - 1));
    }
  }
  // Waits until the click that opened the chooser is released; otherwise it could count at once as
  // a choice. The wait after closing does the same for the caller.
  WaitMouseRelease();
  SetArrowCursor();
  for (bool done = false; !done;) {
    int16_t mx = 0, my = 0;
    const uint8_t button = PollMouse(mx, my);
    if (button == kButtonRight) break;
    if (button != kButtonLeft) continue;
    if (ButtonContains(cancel, mx, my)) break;
    for (int n = 0; n < 20; ++n) {
      if (ButtonContains(buttons[n], mx, my)) {
        tool = tools[n];
        done = true;
        break;
      }
    }
  }
  CloseWindow(w);
  WaitMouseRelease();
}

}  // namespace zarn
