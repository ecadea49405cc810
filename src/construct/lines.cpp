/*
 * Turns pointer and keyboard input into element records at the end of the current layer. A command
 * runs a point input with or without a rubber line, gives up unless s.ButtonState says accepted,
 * and then writes through CommitPoint, AppendPoint or the raw appends. The construction state ties
 * the commands together: s.LastPoint is where the next line starts, so it moves on only after a
 * record is written, while s.ContourStart and s.ContourStartIndex follow the move that opens a
 * contour. Lines by typed values first have their end computed by LinePointByValues. Freehand
 * lines instead come back through a temporary file and are copied in record by record.
 */
#include "construct/lines.h"

#include <cmath>
#include <numbers>

#include "construct/construction.h"
#include "construct/input_aids.h"
#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/freehand.h"
#include "platform/canvas.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep15 = 0.2617994;  // 15° in radians
constexpr uint16_t kTextPositionInfo = 371;
constexpr uint16_t kText3DPrompt = 1636;
constexpr uint16_t kTextLineMenuTitle = 1721;
constexpr int16_t kDrillMarker = 7;
constexpr size_t kFreehandBlock = 1000;
inline constexpr const char* kFreehandFile = "VekAR1.TMP";

std::string Prompt32Cut() { return GetText(int16_t(kTextPointPrompt), 39); }

// Zero counts as positive, so the result is never 0 and cannot wipe out the offset it is
// multiplied with.
double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

// A kind's prompt.
std::string KindPrompt(uint8_t kind) {
  switch (kind) {
    case 1: return GetTextRaw(20);
    case 2: return GetTextRaw(21);
    case 3: return GetTextRaw(23);
    // Kinds 4 to 7 have consecutive texts from 1717 on; kind 6, for instance, takes 1719.
    default: return GetText(int16_t(1717 + (kind - 4)), 39);
  }
}

// Everything is measured from s.LastPoint: with the pointer 3 to the right and 4 above it, R reads
// 5 and the angle about 53.13.
void ShowLineReadout(const TConstructionState& s, const TProfilePointRec& at) {
  const float dx = at.X - s.LastPoint.X, dy = at.Y - s.LastPoint.Y;
  ShowStatusInfoText("dx=" + ReadoutNumber(dx) + " dy=" + ReadoutNumber(dy) +
                     " R=" + ReadoutNumber(std::hypot(dx, dy)) +
                     " " + GetText(10016, -10) + "=" + ReadoutNumber(ReadoutAngle(dx, dy)));
}

// Appends a move and makes it the contour start.
void AppendMove(TConstructionState& s, const TProfilePointRec& p) {
  const TProfilePointRec move = MakeProfilePointRec(kOpMove, p.X, p.Y);
  // Read before the append, so that the index stands for the move itself and not for the record
  // after it.
  s.ContourStartIndex = s.RecordCount;
  AppendPoint(s, move);
  s.ContourStart = move;
  s.LastPoint = move;
}

// Step 4 of the polyline point: the accepted point written with its op.
void WritePolylinePoint(TConstructionState& s, const TProfilePointRec& point, uint8_t op) {
  if (op == kOpDraw) {
    CommitPoint(s, point, kOpDraw);
    s.LastPoint = MakeProfilePointRec(kOpDraw, point.X, point.Y);
  } else {
    AppendMove(s, point);
  }
}

}  // namespace

// The result runs from -90 to 270, not from 0 to 360: (1,-1) gives -45 and (-1,-1) gives 225.
// Straight down therefore reads -90 or 270 depending on the sign of dx. Below 0.001 in dx the
// slope is taken as 90°, which also keeps the division away from zero; a zero vector reads 90.
float ReadoutAngle(float dx, float dy) {
  const double adx = std::fabs(dx), ady = std::fabs(dy);
  const double a = adx < 0.001 ? 90.0 : std::atan(ady / adx) * 180.0 / kPi;
  if (dy >= 0) return float(dx >= 0 ? a : 180.0 - a);
  return float(dx >= 0 ? -a : a + 180.0);
}

void TurnTo15Degrees(const TProfilePointRec& last, TProfilePointRec& point) {
  const double dx = double(point.X) - last.X, dy = double(point.Y) - last.Y;
  // Within 0.01 of an axis the point is put exactly on it, which also keeps dy / dx away from a
  // zero divisor.
  if (std::fabs(dx) <= 0.01) {
    point.X = last.X;
    return;
  }
  if (std::fabs(dy) <= 0.01) {
    point.Y = last.Y;
    return;
  }
  // The arc tangent gives only the slope of the line, not its sense; that comes back through the
  // signed dx or dy below. With dx=10 and dy=3 the slope of 16.7° rounds to one step, 15°.
  const double theta = std::nearbyint(std::atan(dy / dx) / kStep15) * kStep15;
  const double t = std::tan(theta);
  // The larger component stays under the pointer and the smaller one is recomputed: dx=10, dy=3
  // becomes dy=2.68.
  if (std::fabs(dx) > std::fabs(dy)) {
    point.Y = float(last.Y + dx * t);
  } else if (std::fabs(t) > 1e-9 && std::isfinite(t)) {
    // The slope here is 45° or steeper, so t is not near zero. At the 90° step t is huge and X
    // falls practically on last.X.
    point.X = float(last.X + dy / t);
  }
}

// Works in double from L and writes point only on success, so a refused input leaves the caller's
// point as it was. Angles are in degrees, counted from the X axis towards positive Y.
bool LinePointByValues(uint8_t kind, const TProfilePointRec& last, float v1, float v2,
                       const TProfilePointRec& mouse, TProfilePointRec& point) {
  double x = last.X, y = last.Y;
  switch (kind) {
    case 1:
      x += v1;
      y += v2;
      break;
    case 2:
    case 3: {
      double wi = v2;
      // Rounds the typed angle to the nearest multiple of 15: 50° becomes 45°.
      if (kind == 3) wi = std::nearbyint(wi / 15.0) * 15.0;
      wi *= kPi / 180.0;
      x += v1 * std::cos(wi);
      y += v1 * std::sin(wi);
      break;
    }
    case 4:
    case 5: {
      // Pythagoras gives the missing side: length 5 with offset 3 leaves 16, so the other offset
      // is 4. A length equal to the offset leaves 0 and is refused too.
      const double rest = double(v1) * v1 - double(v2) * v2;
      if (rest <= 0) return false;
      // Level with L (or straight above it) the line goes up (or right).
      if (kind == 4) {
        x += v2;
        y += Sign(double(mouse.Y) - last.Y) * std::sqrt(rest);
      } else {
        x += Sign(double(mouse.X) - last.X) * std::sqrt(rest);
        y += v2;
      }
      break;
    }
    case 6:
    case 7: {
      // Folds the angle into 0 up to 2π, because the quadrant tests below expect that range; -30°
      // becomes 330°.
      double a = std::fmod(double(v1) * kPi / 180.0, 2 * kPi);
      if (a < 0) a += 2 * kPi;
      // The quadrant alone decides the direction, and the sign of the typed offset is dropped.
      // With 150° and dX 10, sx is -1 and sy is 1, so the point moves by -10 and +5.77.
      const double sx = (a > kPi / 2 && a < 1.5 * kPi) ? -1.0 : 1.0;
      const double sy = (a > kPi && a < 2 * kPi) ? -1.0 : 1.0;
      const double t = a == 0 ? 0.0 : std::tan(a);
      if (kind == 6) {
        // A vertical direction has no X offset to follow.
        if (std::fabs(std::cos(a)) < 1e-9) return false;
        x += sx * std::fabs(v2);
        y += sy * std::fabs(double(v2) * t);
      } else {
        // A horizontal direction has no Y offset to follow.
        if (std::fabs(std::sin(a)) < 1e-9) return false;
        x += sx * std::fabs(double(v2) / t);
        y += sy * std::fabs(v2);
      }
      break;
    }
    default:
      return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  point = MakeProfilePointRec(kOpDraw, float(x), float(y));
  return true;
}

// --- Points ----------------------------------------------------------------------------------

void PlaceMovePoint(TConstructionState& s) {
  TProfilePointRec point{};
  RubberBandPoint(s, GetText(int16_t(kTextPointPrompt), -39), point);
  // Without an accepted point nothing is written and s.LastPoint keeps its value.
  if (s.ButtonState != kInputAccepted) return;
  CommitPoint(s, point, kOpMove);
  s.LastPoint = MakeProfilePointRec(kOpMove, point.X, point.Y);
}

void PlaceDrillPoint(TConstructionState& s) {
  TProfilePointRec point{};
  GetConstructionPoint(s, GetTextRaw(kTextPointPrompt), point);
  if (s.ButtonState != kInputAccepted) return;
  // The drill point is no contour to close: written without the catch.
  s.ContourStartIndex = s.RecordCount;
  // A drill point is a move and a draw at the same coordinates, in this order. Its line has no
  // length, hence the marker drawn below.
  AppendRecordRaw(s, MakeProfilePointRec(kOpMove, point.X, point.Y));
  AppendRecordRaw(s, MakeProfilePointRec(kOpDraw, point.X, point.Y));
  s.ContourStart = MakeProfilePointRec(kOpMove, point.X, point.Y);
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, s.LayerColour);
  DrawMarker(kDrillMarker, point.X, point.Y);
  ResetWriteMode();
  s.LastPoint = MakeProfilePointRec(kOpDraw, point.X, point.Y);
}

void PolylinePoint(TConstructionState& s) {
  const bool empty = s.RecordCount == 0;
  uint8_t op = empty ? kOpMove : kOpDraw;
  // After the first point the prompt names the keys in words short enough
  // to stand whole in the narrow status band of a small window.
  const std::string prompt =
      empty ? Prompt32Cut() + ", <L> = " + GetText(10040, -39) + ":"
            : GetText(kTextPolylineNextPoint, -40) + ", <A> = " + GetText(10042, -39) + ":";
  // With no record yet there is no point to measure from, so the mouse position takes its place.
  if (empty) s.LastPoint = MouseWorld;
  XorPreview rubber([&s](const TProfilePointRec& at) { DrawRubberLine(s, at); });
  TPointInputOptions o;
  if (!empty) o.preview = &rubber;
  bool toStart = false;
  uint8_t chosenOp = op;
  // Runs during the input and looks at the first typed character. A accepts the point as a move, E
  // accepts it with the default op, and S accepts the contour start, but only when there is
  // something to draw from. The letter is erased each time so that it does not stay in front of
  // typed coordinates.
  o.afterStep = [&] {
    if (s.TypedText.empty()) return;
    const char c = s.TypedText[0];
    if (c == 'A' || c == 'a') {
      s.TypedText.erase(0, 1);
      chosenOp = kOpMove;
      s.ButtonState = kInputAccepted;
    } else if (c == 'E' || c == 'e') {
      s.TypedText.erase(0, 1);
      chosenOp = op;
      s.ButtonState = kInputAccepted;
    } else if (c == 'S' || c == 's') {
      s.TypedText.erase(0, 1);
      if (op == kOpDraw) {
        toStart = true;
        chosenOp = kOpDraw;
        // Swings the rubber line to the contour start, so the closing line is seen before the
        // point is accepted.
        if (o.preview) rubber.Follow(s.ContourStart);
        s.ButtonState = kInputAccepted;
      }
    }
  };
  TProfilePointRec point{};
  RunPointInput(s, prompt, o, point);
  rubber.Hide();
  ClearStatusLine();
  if (s.ButtonState != kInputAccepted) return;
  // Two typed coordinates take precedence over the contour start.
  if (toStart && s.ParseResult != 2) point = s.ContourStart;
  WritePolylinePoint(s, point, chosenOp);
}

void PositionPoint(TConstructionState& s) {
  // Each pass takes one point: the left button draws to it, the right button starts a new contour
  // there. The record count is read afresh, since the first point changes both the prompt and the
  // op.
  for (;;) {
    const bool empty = s.RecordCount == 0;
    const std::string prompt = Prompt32Cut() +
                               (empty ? " <L>,<R> = " + GetText(10040, -39) + ", "
                                      : " <L> = " + GetText(10041, -39) + ", <R> = " +
                                            GetText(10042, -39) + ", ") +
                               GetText(int16_t(kTextPositionInfo), 17) + ":";
    XorPreview rubber([&s](const TProfilePointRec& at) { DrawRubberLine(s, at); });
    TPointInputOptions o;
    if (!empty) o.preview = &rubber;
    TProfilePointRec point{};
    RunPointInput(s, prompt, o, point);
    rubber.Hide();
    ClearStatusLine();
    uint8_t op;
    if (s.ButtonState == kInputAccepted) {
      op = empty ? kOpMove : kOpDraw;
    } else if (MouseButtonState == kButtonRight && s.EndKey != 27 && s.EndKey != 'N') {
      op = kOpMove;
      s.ButtonState = kInputAccepted;
    } else {
      return;
    }
    // A button still held down would otherwise be taken for the next point.
    WaitMouseRelease();
    WritePolylinePoint(s, point, op);
    s.TypedText.clear();
  }
}

void Place3DPoint(TConstructionState& s) {
  XorPreview rubber([&s](const TProfilePointRec& at) { DrawRubberLine(s, at); });
  TPointInputOptions o;
  o.preview = &rubber;
  o.expected = 0;
  TProfilePointRec point{};
  RunPointInput(s, GetText(int16_t(kText3DPrompt), 39), o, point);
  rubber.Hide();
  ClearStatusLine();
  if (s.ButtonState != kInputAccepted) return;
  TElementRec p = MakeElementRec(kOpDraw, point.X, point.Y, 0);
  // Two typed values give a flat point with depth 0. Three give a 3D point whose depth arrives as
  // X of the second parsed pair: 10, 20 and 5 come as (10,20) and 5. A point from the mouse goes
  // through EditPoint3D instead.
  if (s.ParseResult == 2) {
    p = MakeElementRec(kOpDraw, s.ParsedPoint[0].X, s.ParsedPoint[0].Y, 0);
  } else if (s.ParseResult == 3) {
    p = MakeElementRec(kOpDraw3D, s.ParsedPoint[0].X, s.ParsedPoint[0].Y, s.ParsedPoint[1].X);
  } else {
    EditPoint3D(p);
  }
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, kMarkColour);
  DrawMarker(2, p.X, p.Y);
  ResetWriteMode();
  // The op is compared as well, so a draw onto the place of a preceding move is still written.
  if (p.Op != s.LastPoint.Op || p.X != s.LastPoint.X || p.Y != s.LastPoint.Y) {
    AppendPointZ(s, p.Op, p.X, p.Y, p.Z);
    const TProfilePointRec to = MakeProfilePointRec(p.Op, p.X, p.Y);
    DrawWorldLine(s.LastPoint, to, s.LayerColour);
    s.LastPoint = to;
  }
}

// --- Polylines and lines ----------------------------------------------------------------------

void ContinuousPolyline(TConstructionState& s) {
  const std::string prompt = GetTextRaw(kTextPointPrompt).substr(0, 40);
  TProfilePointRec point{};
  GetConstructionPoint(s, prompt, point);
  if (s.ButtonState != kInputAccepted || MouseButtonState == kButtonRight) return;
  // A first point with exactly the coordinates of s.LastPoint continues that contour; any other
  // opens a new one. An op of 0 counts as having no last point.
  if (point.X != s.LastPoint.X || point.Y != s.LastPoint.Y || s.LastPoint.Op == 0) {
    AppendMove(s, point);
  } else {
    AppendPoint(s, MakeProfilePointRec(kOpDraw, point.X, point.Y));
    s.LastPoint = MakeProfilePointRec(kOpDraw, point.X, point.Y);
  }
  for (;;) {
    s.TypedText.clear();
    RubberBandPoint(s, prompt, point);
    if (s.ButtonState != kInputAccepted) break;
    CommitPoint(s, point, kOpDraw);
    s.LastPoint = MakeProfilePointRec(kOpDraw, point.X, point.Y);
  }
}

void SingleLine(TConstructionState& s) {
  TProfilePointRec first{};
  GetConstructionPoint(s, GetTextRaw(kTextFirstPoint), first);
  if (s.ButtonState != kInputAccepted) return;
  // Starting exactly at s.LastPoint needs no move, so the line joins the existing contour. A move
  // written here stays even if the second point is cancelled.
  if (first.X != s.LastPoint.X || first.Y != s.LastPoint.Y || s.RecordCount == 0)
    AppendMove(s, first);
  s.TypedText.clear();
  TProfilePointRec second{};
  RubberBandPoint(s, GetTextRaw(kTextSecondPoint), second);
  if (s.ButtonState != kInputAccepted) return;
  if (second.X == s.LastPoint.X && second.Y == s.LastPoint.Y) return;
  const TProfilePointRec to = MakeProfilePointRec(kOpDraw, second.X, second.Y);
  AppendPoint(s, to);
  // Drawn before s.LastPoint is replaced, as it is still the start of this line.
  DrawWorldLine(s.LastPoint, to, s.LayerColour);
  s.LastPoint = to;
}

void LineByValues(TConstructionState& s, uint8_t kind, uint8_t op) {
  XorPreview rubber([&s](const TProfilePointRec& at) { DrawRubberLine(s, at); });
  TPointInputOptions o;
  o.preview = &rubber;
  o.expected = 0;
  if (kind == 3) {
    // For kind 3 the moving point is turned while it is tracked, and end snapping is off because
    // it could pull the point away from the 15° direction.
    o.track = [&s](TProfilePointRec& p) { TurnTo15Degrees(s.LastPoint, p); };
    o.snapEnd = false;
  }
  o.readout = [&s](const TProfilePointRec& at) { ShowLineReadout(s, at); };
  TProfilePointRec point{};
  RunPointInput(s, KindPrompt(kind), o, point);
  rubber.Hide();
  if (s.ButtonState != kInputAccepted) {
    ClearStatusLine();
    return;
  }
  // Two typed values are computed into the point, with MouseWorld choosing the side for kinds 4
  // and 5. Otherwise the pointed position is used as it stands.
  if (s.ParseResult == 2) {
    if (!LinePointByValues(kind, s.LastPoint, s.ParsedPoint[0].X, s.ParsedPoint[0].Y, MouseWorld,
                           point)) {
      ClearStatusLine();
      return;
    }
  } else {
    ShowLineReadout(s, point);
  }
  ClearStatusLine();
  CommitPoint(s, point, op);
  s.LastPoint = MakeProfilePointRec(op, point.X, point.Y);
}

void LineMenu(TConstructionState& s) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(int16_t(kTextLineMenuTitle), -40);
  const struct {
    int16_t label;
    const char* icon;
    uint8_t kind;
    // The first two entries share kind 1 and differ only here: one moves by the typed offsets, the
    // other draws.
    uint8_t op;
  } items[8] = {{10008, "GeradeXYA", 1, kOpMove},  {10009, "GERADXY", 1, kOpDraw},
                {10010, "GERADRW", 2, kOpDraw},    {10011, "GERAD15", 3, kOpDraw},
                {10012, "GeradeRXE", 4, kOpDraw},  {10013, "GeradeRYE", 5, kOpDraw},
                {10014, "GeradeWiXE", 6, kOpDraw}, {10015, "GeradeWiYE", 7, kOpDraw}};
  for (size_t i = 0; i < 8; ++i) {
    menu.Items[i + 1] = GetText(items[i].label, -16);
    menu.Icons[i + 1] = items[i].icon;
  }
  menu.Selected = 1;
  RunMenu(menu);
  // Leaving without a choice must stop here, since the selection indexes the table.
  if (menu.Selected < 1 || menu.Selected > 8) return;
  WaitMouseRelease();
  const auto& item = items[size_t(menu.Selected - 1)];
  LineByValues(s, item.kind, item.op);
}

// --- Freehand ----------------------------------------------------------------------------------

void FreehandLine(TConstructionState& s) {
  bool closed = false;
  // The target is closed while sketching, which writes to its own temporary file, and must be
  // reopened before the record count is read and records are appended.
  CloseTarget(s);
  SketchColour = s.LayerColour;
  SketchFreehand(kFreehandFile, kSketchDraw | kSketchFitArcs, closed);
  ReopenTarget(s);
  s.ContourStartIndex = s.RecordCount;
  TElementArray track;
  LoadElementArrayQuiet(kFreehandFile, track);
  // A single record makes no line, so such a track adds nothing.
  if (track.Count > 1) {
    HideCursor();
    for (int32_t from = 0; from < track.Count; from += int32_t(kFreehandBlock)) {
      // The last block is cut to the count: 2500 records run as 0 to 1000, 1000 to 2000 and 2000
      // to 2500.
      const int32_t to = std::min<int32_t>(track.Count, from + int32_t(kFreehandBlock));
      for (int32_t i = from; i < to; ++i) {
        const TElementRec r = track.Records[size_t(i)];
        const TProfilePointRec p = MakeProfilePointRec(r.Op, r.X, r.Y);
        if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
          // The depth goes into the record, while s.LastPoint keeps only the position in the
          // plane. Ops other than draw, 3D draw and move are dropped.
          AppendPointZ(s, r.Op, r.X, r.Y, r.Z);
          DrawWorldLine(s.LastPoint, p, s.LayerColour);
          s.LastPoint = p;
        } else if (r.Op == kOpMove) {
          s.ContourStartIndex = s.RecordCount;
          AppendPoint(s, p);
          s.ContourStart = p;
          s.LastPoint = p;
        }
      }
    }
  }
  if (closed) BlinkContour(s);
}

}  // namespace zarn
