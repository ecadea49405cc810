/*
 * Runs a modal panel in which mouse presses turn and tilt a small preview box, step through a
 * position mode and, when the caller passes a projection above 0, choose one of four projections.
 * RunViewAnglePanel computes one layout at the start, and both the drawing and the hit test read
 * it, so a button is found where it was painted. A left press goes through ViewPanelButtonAt to
 * ApplyViewPanelButton; if that reports an angle step, LimitViewAngles must run before the angles
 * are compared and redrawn. The caller's variables change while the panel is open, and exitState
 * tells how it ended.
 */
#include "ui/view_direction_panel.h"

#include <cmath>
#include <numbers>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr char kDegreeSign = char(248);  // in the DOS code page

// Pauses after an arrow: long enough to see the new view when it changed.
constexpr uint32_t kChangedPauseMs = 300;
// At a limit nothing is redrawn, but the pause still keeps the arrow drawn pressed for a moment.
constexpr uint32_t kUnchangedPauseMs = 100;

// Pictures of the buttons 1..9 (the centre one has a caption instead).
constexpr const char* kArrowIcons[10] = {"",          "DrehenLiOb",  "DrehenOben", "DrehenReOb",
                                         "DrehenLinks", "",          "DrehenRechts",
                                         "DrehenLiUn", "DrehenUnten", "DrehenReUn"};
// Indexed by projection - 1, since projections count from 1.
constexpr const char* kProjectionPictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt",
                                                "ProjFlaech"};
constexpr int32_t kProjectionPictureWidth = 72;
constexpr int32_t kProjectionPictureHeight = 48;

// The preview box: 100 x 80 x 28 units, five faces of four corners each.
struct TPreviewFace {
  // Corners are {x, y, z} and follow the outline of the face, because DrawPolygon joins them in
  // this order; swapping two would cross the sides.
  int32_t Corner[4][3];
  int16_t Colour;
};
constexpr TPreviewFace kFaceBottom{{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}, 9};
constexpr TPreviewFace kFaceTop{{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}, 7};
constexpr TPreviewFace kFaceBack{{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}, 3};
constexpr TPreviewFace kFaceRight{{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}, 8};
constexpr TPreviewFace kFaceLeft{{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}, 8};

// State 1 is what ViewPanelButtonAt looks for, so a button that was never placed cannot be hit
// through leftover coordinates.
void Place(TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  b.State = 1;
  b.X1 = int16_t(x1);
  b.Y1 = int16_t(y1);
  b.X2 = int16_t(x2);
  b.Y2 = int16_t(y2);
}

// The points are relative to the preview's view port, which must be set before the call.
void DrawFace(const TPreviewFace& face, float turn, float tilt) {
  int32_t points[8];
  for (int i = 0; i < 4; ++i) {
    ProjectPreviewPoint(face.Corner[i][0], face.Corner[i][1], face.Corner[i][2], turn, tilt,
                        points[2 * i], points[2 * i + 1]);
  }
  SetFillStyle(1, face.Colour);
  SetColor(face.Colour);
  DrawPolygon(4, points);
}

// k is the projection number 1..4. The picture goes on after the button, 3 pixels inside its
// corner, so that the button's face does not cover it.
void DrawProjectionButton(const TViewPanelLayout& layout, int k, bool pressed) {
  const TButtonRec& b = layout.Buttons[size_t(kViewButtonFirstProjection + k - 1)];
  DrawButton(" ", b, kSurfaceFill, kBlack, pressed);
  DrawBitmapResource(b.X1 + 3, b.Y1 + 3, kProjectionPictureWidth, kProjectionPictureHeight,
                     kProjectionPictures[k - 1], platform::kRop3SrcCopy);
}

// Buttons 1..11 as they look when drawn with the panel or pressed.
void DrawGridButton(TViewPanelLayout& layout, int n, uint8_t positionMode, bool pressed) {
  TButtonRec& b = layout.Buttons[size_t(n)];
  if (n == kViewButtonCentre) {
    // The colour carries the position mode, so this button has to be drawn again after the mode
    // changes.
    DrawButton(GetText(kTextPositionModeButton, -39), b, kSurfaceFill, PositionModeColour(positionMode), pressed);
  } else if (n == kViewButtonOk) {
    DrawIconButton("OK", "OK", b, kSurfaceFill, kBlack, pressed);
  } else if (n == kViewButtonEsc) {
    DrawIconButton("Esc", "Abbruch", b, kSurfaceFill, kBlack, pressed);
  } else {
    // The icon table ends at 9, so projection buttons must not get here; the main loop checks the
    // number before calling.
    DrawIconButton(" ", kArrowIcons[n], b, kSurfaceFill, kBlack, pressed);
  }
}

std::string AngleText(float angle) {
  std::string text;
  RealToText(6, 1, text, angle);
  return text + kDegreeSign;
}

}  // namespace

TViewPanelLayout LayOutViewPanel(bool projectionRow) {
  TViewPanelLayout l;
  const int32_t w = ScreenLastColumn;
  const int32_t h = ScreenLastRow;
  // Division truncates towards zero, as the panel's column must.
  const int32_t x1 = ((w + 1) / 2 - 169) / 8 * 8;
  // With ScreenLastColumn 1023, x1 is (512 - 169) / 8 * 8 = 336 and x2 is 674.
  const int32_t x2 = x1 + 338;
  const int32_t o = (h + 1) / 2 - 125;
  // The projection row extends the window upwards only. Grid, preview and angles hang from o, so
  // they keep their places with or without it.
  const int32_t y1 = projectionRow ? o - kProjectionRowHeight : o;
  const int32_t y2 = o + 202;
  l.ProjectionRow = projectionRow;
  l.Origin = int16_t(o);
  l.Window.X1 = int16_t(x1);
  l.Window.X2 = int16_t(x2);
  l.Window.Y1 = int16_t(y1);
  l.Window.Y2 = int16_t(y2);
  l.Window.Rows = RowsForHeight(int16_t(y2 - y1 + 2));

  if (projectionRow) {
    // Four buttons and five gaps of 6 fill the width: (338 - 30) / 4 = 77, which leaves room for
    // the 72 pixel pictures.
    const int32_t q = (x2 - x1 - 30) / 4;
    for (int k = 1; k <= 4; ++k) {
      const int32_t x = x1 + 6 + (k - 1) * (q + 6);
      Place(l.Buttons[size_t(kViewButtonFirstProjection + k - 1)], x, y1 + 6, x + q, y1 + 6 + 54);
    }
  }
  const int32_t g = x2 - 123;
  l.GridX = int16_t(g);
  for (int n = 1; n <= 9; ++n) {
    // Numbers run row by row from the top left: n = 6 gives column 2 and row 1, so x = g + 80 and
    // y = o + 80.
    const int32_t x = g + 40 * ((n - 1) % 3);
    const int32_t y = o + 40 + 40 * ((n - 1) / 3);
    Place(l.Buttons[size_t(n)], x, y, x + 40, y + 40);
  }
  Place(l.Buttons[kViewButtonOk], g, o + 160, g + 60, o + 200);
  Place(l.Buttons[kViewButtonEsc], g + 60, o + 160, g + 120, o + 200);
  return l;
}

// Returns 0 for a miss. The search runs upwards and the first match wins, which decides for a
// point that two adjoining buttons both contain.
int ViewPanelButtonAt(const TViewPanelLayout& layout, int32_t x, int32_t y) {
  const int last = layout.ProjectionRow ? kViewButtonCount : kViewButtonEsc;
  for (int n = 1; n <= last; ++n) {
    const TButtonRec& b = layout.Buttons[size_t(n)];
    if (b.State == 1 && ButtonContains(b, x, y)) return n;
  }
  return 0;
}

// Rounding to whole degrees comes first, so the results can be compared exactly with the angles
// shown. Tilt cannot go below 0, while turn has the same limit on both sides.
void LimitViewAngles(float& turn, float& tilt) {
  turn = std::round(turn);
  tilt = std::round(tilt);
  if (turn < -kTurnLimit) turn = -kTurnLimit;
  if (turn > kTurnLimit) turn = kTurnLimit;
  if (tilt < 0.0f) tilt = 0.0f;
  if (tilt > kTiltLimit) tilt = kTiltLimit;
}

bool ApplyViewPanelButton(int button, float& turn, float& tilt, int16_t& projection,
                          uint8_t& positionMode, uint8_t& exitState) {
  // Turn and tilt steps of the arrows 1..9 (the centre has none).
  static constexpr int kTurnStep[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  // Button 3, for example, adds one step to both angles, and button 8 only lowers the tilt. The
  // results are not limited here.
  static constexpr int kTiltStep[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  if (button >= 1 && button <= 9 && button != kViewButtonCentre) {
    turn += kViewAngleStep * float(kTurnStep[button]);
    tilt += kViewAngleStep * float(kTiltStep[button]);
    return true;
  }
  switch (button) {
    case kViewButtonCentre:
      // Cycles 0, 1, 2, 3, 0; a larger value passed in also goes back to 0.
      positionMode = positionMode >= 3 ? 0 : uint8_t(positionMode + 1);
      break;
    case kViewButtonOk:
      exitState = kViewPanelOk;
      break;
    case kViewButtonEsc:
      exitState = kViewPanelCancel;
      break;
    default:
      if (button >= kViewButtonFirstProjection && button <= kViewButtonCount) {
        projection = int16_t(button - kViewButtonFirstProjection + 1);
      }
      break;
  }
  // False means the angles were not touched, so the caller skips limiting, redrawing and the
  // pause.
  return false;
}

int16_t PositionModeColour(uint8_t positionMode) {
  switch (positionMode) {
    case 0: return kSurfaceFill;
    case 1: return kBlack;
    case 2: return 3;
    default: return 12;
  }
}

// Turns the point about the middle of the base (50, 40), then tilts it and drops the depth. For
// (0, 0, 28) with turn 0 and tilt 30, px = 0 + 52 = 52 and py = round(-28 * 0.866 - 28 * 0.5) +
// 100 = 62.
void ProjectPreviewPoint(int32_t x, int32_t y, int32_t z, float turn, float tilt, int32_t& px,
                         int32_t& py) {
  constexpr double kToRadians = std::numbers::pi / 180.0;
  const double dx = x - 50;
  const double dy = y - 40;
  const double radius = std::hypot(dx, dy);
  // Subtracting the turn moves points anticlockwise on the screen, where y grows downwards: at
  // turn 90, (100, 40) goes to (50, -10).
  const double angle = std::atan2(dy, dx) - double(turn) * kToRadians;
  const double tx = std::round(50.0 + radius * std::cos(angle));
  const double ty = std::round(40.0 + radius * std::sin(angle));
  const double t = double(tilt) * kToRadians;
  px = int32_t(tx) + 52;
  py = int32_t(std::lround((ty - 28.0) * std::cos(t) - double(z) * std::sin(t))) + 100;
}

// The view port spans 208 by 194 pixels, left of the button grid. It starts at Origin rather than
// at the window's top, so it stays below the projection row.
void DrawViewPreview(const TViewPanelLayout& layout, float turn, float tilt) {
  const int32_t x1 = layout.Window.X1 + 4;
  const int32_t y1 = layout.Origin + 4;
  const int32_t x2 = layout.GridX - 3;
  const int32_t y2 = layout.Window.Y2 - 4;
  SetViewPort(x1, y1, x2, y2);
  ResetWriteMode();
  SetFillStyle(1, kWhite);
  SetColor(kWhite);
  DrawFilledRect(0, 0, x2 - x1, y2 - y1);
  // From this side only the top face shows of the two horizontal ones; the
  // limits keep the tilt below 90, where the bottom face would show.
  DrawFace(tilt < 90.0f ? kFaceTop : kFaceBottom, turn, tilt);
  // Later faces paint over earlier ones, so the order matters. The y = 80 side projects lowest on
  // the screen and is the near one at turn 0.
  DrawFace(kFaceBack, turn, tilt);
  // A positive turn swings the x = 0 side towards the viewer, a negative one the x = 100 side. At
  // turn 0 the side shrinks to a vertical line.
  DrawFace(turn >= 0.0f ? kFaceLeft : kFaceRight, turn, tilt);
  // The other drawing routines here use screen coordinates and need the full view port back.
  SetFullViewPort();
}

void DrawViewAngles(const TViewPanelLayout& layout, float turn, float tilt) {
  const int32_t g = layout.GridX;
  const int32_t o = layout.Origin;
  // The bar must come first, as the pictures and figures are drawn into the area it clears.
  FillBarRGB(g + 4, o + 8, g + 96, o + 35, SurfaceColour());
  DrawBitmapResource(g + 4, o + 5, 32, 16, "_DrehenWiXY", platform::kRop3SrcCopy);
  SetColor(kBlack);
  OutTextArial(g + 40, o + 8, AngleText(turn));
  DrawBitmapResource(g + 4, o + 24, 32, 16, "_DrehenWiYZ", platform::kRop3SrcCopy);
  SetColor(kBlack);
  OutTextArial(g + 40, o + 28, AngleText(tilt));
}

// Cancelling does not restore turn, tilt, projection or positionMode; a caller that wants the old
// values must keep copies. Whether the projection row appears is settled once, by projection on
// entry.
void RunViewAnglePanel(float& turn, float& tilt, int16_t& projection, uint8_t& positionMode,
                       uint8_t& exitState) {
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;

  TViewPanelLayout layout = LayOutViewPanel(projection > 0);
  OpenWindow(layout.Window);
  const TWindowRec& w = layout.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  if (layout.ProjectionRow) {
    DrawGrooveLine(int16_t(w.X1 + 4), int16_t(layout.Origin + 2), int16_t(w.X2 - 4));
    for (int k = 1; k <= 4; ++k) DrawProjectionButton(layout, k, k == projection);
  }
  for (int n = 1; n <= kViewButtonEsc; ++n) DrawGridButton(layout, n, positionMode, false);
  DrawViewAngles(layout, turn, tilt);
  DrawViewPreview(layout, turn, tilt);

  float shownTurn = turn;
  float shownTilt = tilt;
  exitState = kViewPanelRunning;
  // Every turn starts with no button held: the wait comes after each press
  // (and once before the first), so a press is never taken twice and a
  // press that arrives right after a release is not lost.
  WaitMouseRelease();
  do {
    TrackMouse();
    // In a do-while loop, continue jumps to the condition at the end, so a right press leaves the
    // loop there.
    if (MouseButtonState == kButtonNone || MouseButtonState == kButtonRight) continue;
    const int hit =
        MouseButtonState == kButtonLeft ? ViewPanelButtonAt(layout, CursorX, CursorY) : 0;
    if (hit == 0) {
      WaitMouseRelease();
      continue;
    }
    HideCursor();
    // Drawn before the press is applied, so the centre button still shows the old position mode
    // while pressed.
    if (hit <= kViewButtonEsc) DrawGridButton(layout, hit, positionMode, true);
    const int16_t oldProjection = projection;
    if (ApplyViewPanelButton(hit, turn, tilt, projection, positionMode, exitState)) {
      LimitViewAngles(turn, tilt);
      // At a limit the step is cut back to the value already shown, so the preview is not drawn
      // again.
      if (turn != shownTurn || tilt != shownTilt) {
        shownTurn = turn;
        shownTilt = tilt;
        DrawViewAngles(layout, turn, tilt);
        DrawViewPreview(layout, turn, tilt);
        Delay(kChangedPauseMs);
      } else {
        Delay(kUnchangedPauseMs);
      }
    }
    if (hit >= kViewButtonFirstProjection) {
      // An incoming projection above 4 has no button to release, and indexing with it would run
      // past the pictures.
      if (oldProjection >= 1 && oldProjection <= 4) {
        DrawProjectionButton(layout, oldProjection, false);
      }
      DrawProjectionButton(layout, projection, true);
    }
    if (hit == kViewButtonCentre || hit >= kViewButtonFirstProjection) {
      DrawGridButton(layout, kViewButtonCentre, positionMode, false);
    } else if (hit == kViewButtonOk) {
      DrawButton("OK", layout.Buttons[kViewButtonOk], kSurfaceFill, kBlack, false);
    } else if (hit == kViewButtonEsc) {
      DrawButton("Esc", layout.Buttons[kViewButtonEsc], kSurfaceFill, kBlack, false);
    } else {
      DrawGridButton(layout, hit, positionMode, false);
    }
    WaitMouseRelease();
  } while (MouseButtonState != kButtonRight && exitState == kViewPanelRunning);
  // Still running here means the right button ended the loop, which counts as cancel.
  if (exitState == kViewPanelRunning) exitState = kViewPanelCancel;

  HideCursor();
  CloseWindow(layout.Window);
  HideCursor();
  CursorMode = keepMode;
}

}  // namespace zarn
