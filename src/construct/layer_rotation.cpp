/*
 * Turns layers or the selection by a typed angle or a picked line, and moves layers behind a live
 * preview. The commands that change data first collect their input, with boxes, markers and
 * outlines drawn in XOR, and then work through the element files with the helpers of
 * layer_transforms. Record copies in memory serve the preview alone. An XOR figure vanishes only
 * when it is drawn again with the same values, so the loops erase before they alter coordinates
 * and draw afterwards. Angles are in radians, except in the dialog and the log.
 */
#include "construct/layer_rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "construct/layer_transforms.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/field_dialogs.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kRadians = float(kPi / 180.0);
// In degrees, compared with the typed value before its conversion; kLeastAngle below is compared
// with radians.
constexpr float kLeastTypedAngle = 0.001f;
constexpr float kLeastAngle = 0.00001f;
constexpr float kLeastSide = 0.01f;
constexpr float kTurnStep = 0.5235988f;  // 30 degrees
constexpr int16_t kMarkColour = 12;
// Limits only what the preview shows; the final change works on the whole files.
constexpr int32_t kPreviewRecords = 20000;
constexpr uint16_t kDottedPattern = 0x3333;
constexpr uint16_t kTextNewPlace = 8323, kTextNewPosition = 8324;
constexpr uint8_t kKeyF3 = 61;
constexpr uint8_t kKeyF4 = 62;

std::string CurrentFile() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

// The box as a closed path of five points. A turned box no longer has sides parallel to the axes,
// so Min and Max could not describe it.
std::vector<TProfilePointRec> BoxPoints(const TBoxRec& b) {
  return {MakeProfilePointRec(kOpMove, b.Min.X, b.Min.Y), MakeProfilePointRec(kOpDraw, b.Max.X, b.Min.Y),
          MakeProfilePointRec(kOpDraw, b.Max.X, b.Max.Y), MakeProfilePointRec(kOpDraw, b.Min.X, b.Max.Y),
          MakeProfilePointRec(kOpDraw, b.Min.X, b.Min.Y)};
}

// Calls come in pairs with the same box and centre: the first draws, the second erases.
void BoxAndMarkXor(const TBoxRec& b, const TProfilePointRec& centre) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  DrawBox(b);
  DrawMarker(2, centre.X, centre.Y);
  ResetWriteMode();
}

TProfilePointRec CentreOf(const TBoxRec& b) {
  return MakeProfilePointRec(0, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2);
}

// Draws or erases, depending on whether the same coordinates are already on the screen. Records
// with other ops are passed over and leave the pen where it is.
void DrawPreview(const std::vector<TProfilePointRec>& box, const std::vector<TElementRec>& records) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kMarkColour);
  SetLineStyle(4, kDottedPattern, 1);
  MoveToWorld(box[0].X, box[0].Y);
  for (size_t i = 1; i < box.size(); ++i) LineToWorld(box[i].X, box[i].Y);
  // Back to a solid line, so that only the box is dotted.
  SetLineStyle(0, 0xFFFF, 1);
  for (const TElementRec& r : records) {
    if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      LineToWorld(r.X, r.Y);
    } else if (r.Op == kOpMove || r.Op == 13 || r.Op == kOpMove3D) {
      MoveToWorld(r.X, r.Y);
    }
  }
  ResetWriteMode();
}

void Shift(std::vector<TElementRec>& records, std::vector<TProfilePointRec>& box, float dx, float dy) {
  for (TProfilePointRec& p : box) {
    p.X = p.X + dx;
    p.Y = p.Y + dy;
  }
  for (TElementRec& r : records) {
    // A range test on the op codes, so it depends on their numeric order. Records outside the
    // range keep their coordinates, as in TurnPreview.
    if (r.Op < kOpDraw || r.Op > kOpDraw3D) continue;
    r.X = r.X + dx;
    r.Y = r.Y + dy;
  }
}

}  // namespace

// --- Angles ----------------------------------------------------------------------------------

float LineAngle(const TProfilePointRec& p1, const TProfilePointRec& p2, bool vertical) {
  TProfilePointRec a = p1, b = p2;
  if (!vertical) {
    if (a.X > b.X) std::swap(a, b);
    if (std::fabs(a.X - b.X) <= kLeastAngle) return 0;
    return float(std::atan((double(a.Y) - b.Y) / (double(a.X) - b.X)));
  }
  if (a.Y > b.Y) std::swap(a, b);
  if (std::fabs(a.Y - b.Y) <= kLeastAngle) return 0;
  return float(std::atan((double(a.X) - b.X) / (double(a.Y) - b.Y)));
}

// The two forms need opposite signs: the line from (0,0) to (10,10) is turned by -45 degrees to
// lie flat and by +45 degrees to stand upright.
float LineRotation(uint8_t form, const TProfilePointRec& p1, const TProfilePointRec& p2) {
  return form == 3 ? LineAngle(p1, p2, true) : -LineAngle(p1, p2, false);
}

void RotationAngleDialog(float& angle, uint8_t& exit) {
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(1000, -39);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = -360;
  f.Max = 360;
  // A start value outside the field's range is brought to the nearest limit.
  f.Value = std::clamp(angle, -360.0f, 360.0f);
  RunFieldDialogPicture(GetText(114, -39), fields, 1, "DreheBild", 47, 64);
  // The dialog's exit code is read from the Decimals of slot 19, not from the field itself. On 3
  // the caller's angle stays untouched.
  exit = fields[19].Decimals;
  if (exit != 3) angle = fields[0].Value;
}

// --- Rotation --------------------------------------------------------------------------------

void RotateInteractive(uint8_t flags) {
  // Flags 0x15, for example, give form 1, centre 1 and scope 1: a typed angle about the box centre
  // for all layers.
  const uint8_t form = flags & 3, centreKind = (flags >> 2) & 3, scope = (flags >> 4) & 3;
  if (!AskRemoveMachiningData(CurrentFile(), CurrentLayerColour(), kAskDepthPoints)) return;
  if (scope != 2 && HasTextLines() && !AskConvertTexts()) return;
  TBoxRec box;
  if (scope == 1) {
    AllLayersExtents(false, box);
  } else {
    CurrentLayerExtents(false, box);
  }
  TProfilePointRec centre = centreKind == 1   ? CentreOf(box)
                            : centreKind == 2 ? CentreOf(WorkArea)
                                              : MakeProfilePointRec(0, box.Min.X, box.Min.Y);
  float angle = 0;
  TProfilePointRec a{}, b{};
  if (form == 1) {
    BoxAndMarkXor(box, centre);
    uint8_t exit = 0;
    RotationAngleDialog(angle, exit);
    // Erased before the exit is examined, so that a cancelled dialog leaves no marks either.
    BoxAndMarkXor(box, centre);
    if (exit == 3 || std::fabs(angle) < kLeastTypedAngle) return;
    std::string text;
    RealToText(0, 3, text, angle);
    AppendLogLine(LayerLogNumber, LayerLogText + " . " + GetText(1000, -39) + " " + text);
    // Only now, since the log entry above shows degrees.
    angle *= kRadians;
  } else {
    uint8_t exit = 0;
    PickTwoPoints(a, b, scope, exit);
    if (exit != 2) return;
    angle = LineRotation(form, a, b);
    // The first picked point stays fixed while the line swings about it.
    if (centreKind == 0) centre = a;
  }
  // PickTwoPoints leaves both markers on the screen when it succeeds. This removes them when
  // nothing is turned; otherwise the redraw at the end takes care of them.
  auto eraseMarks = [&] {
    if (form == 1) return;
    HideCursor();
    SetColorMode(platform::kRop2XorPen, kMarkColour);
    DrawMarker(2, a.X, a.Y);
    DrawMarker(2, b.X, b.Y);
    ResetWriteMode();
  };
  if (std::fabs(angle) <= kLeastAngle) {
    eraseMarks();
    return;
  }
  // The undo step is saved before the first file is touched, and its scope has to match the files
  // changed below.
  if (scope == 2) {
    SaveUndo(kUndoSelection);
    // Not turned (text 8 shown): the selection stands as it was.
    (void)RotateElementFile(kSelectionFileName, centre, angle);
  } else {
    SaveUndo(scope == 1 ? uint16_t(kUndoAllLayers | kUndoTextLines)
                        : uint16_t(kUndoCurrentLayer | kUndoTextLines));
    // The layers that could not be turned (text 8 shown) stand as they were.
    (void)ChangeEachFile(ScopeLayerFiles(scope == 1), [&](const std::string& name) {
      return RotateElementFile(name, centre, angle);
    });
  }
  RequestRedraw(2);
  ClearStatusLine();
}

// --- Interactive move ------------------------------------------------------------------------

void TurnPreview(std::vector<TElementRec>& records, std::vector<TProfilePointRec>& box,
                 const TProfilePointRec& centre, float angle) {
  const PointXY c(centre.X, centre.Y);
  for (TProfilePointRec& p : box) {
    float x = p.X, y = p.Y;
    RotatePointAbout(x, y, c, angle);
    p.X = x;
    p.Y = y;
  }
  for (TElementRec& r : records) {
    if (r.Op < kOpDraw || r.Op > kOpDraw3D) continue;
    float x = r.X, y = r.Y;
    RotatePointAbout(x, y, c, angle);
    r.X = x;
    r.Y = y;
  }
}

void MoveLayersInteractive(bool allLayers) {
  TBoxRec box;
  if (allLayers) {
    AllLayersExtents(true, box);
  } else {
    CurrentLayerExtents(true, box);
  }
  if (box.Max.X - box.Min.X <= kLeastSide || box.Max.Y - box.Min.Y <= kLeastSide) return;
  const std::vector<std::string> files = ScopeLayerFiles(allLayers);
  std::vector<TElementRec> records;
  for (const std::string& name : files) {
    if (int32_t(records.size()) >= kPreviewRecords) break;
    TElementArray a;
    LoadElementArray(name, a);
    // The last file may be taken in part: with 15000 records collected and 8000 in the next file,
    // 5000 are added.
    const int32_t take = std::min(a.Count, kPreviewRecords - int32_t(records.size()));
    records.insert(records.end(), a.Records.get(), a.Records.get() + take);
  }
  std::vector<TProfilePointRec> outline = BoxPoints(box);
  TProfilePointRec centre = CentreOf(box);
  ShowInputPrompt(GetText(int16_t(kTextNewPlace), -39));
  WaitMouseRelease();
  ClearKeyQueue();
  const TProfilePointRec start = MouseWorld;
  TProfilePointRec last = start;
  float turned = 0;
  std::string text;
  DrawPreview(outline, records);
  MouseButtonState = kButtonNone;
  while (MouseButtonState == kButtonNone) {
    // Cleared on each pass, so that one key press turns the preview by one step only.
    InputKey = kNoKey;
    StatusInputStep(text);
    const float step = InputKey == kKeyF3 ? kTurnStep : InputKey == kKeyF4 ? -kTurnStep : 0.0f;
    const bool moved = MouseWorld.X != last.X || MouseWorld.Y != last.Y;
    if (!moved && step == 0) continue;
    DrawPreview(outline, records);
    if (step != 0) {
      // The turn uses the centre from before this mouse movement; the shift then carries records,
      // outline and centre along together.
      TurnPreview(records, outline, centre, step);
      turned += step;
    }
    const float dx = MouseWorld.X - last.X, dy = MouseWorld.Y - last.Y;
    Shift(records, outline, dx, dy);
    centre.X = centre.X + dx;
    centre.Y = centre.Y + dy;
    last = MouseWorld;
    DrawPreview(outline, records);
  }
  // Takes the preview off the screen, whichever button ended the loop.
  DrawPreview(outline, records);
  // Kept before the wait, so that the decision below rests on the click that ended the loop.
  const uint8_t button = MouseButtonState;
  WaitMouseRelease();
  ClearStatusLine();
  if (button != kButtonLeft) return;
  TProfilePointRec end = last;
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  // Two typed numbers replace the clicked end point. With the start at (10,10), typing 50 and 30
  // gives a shift of (40,20).
  if (count == 2) end = MakeProfilePointRec(0, typed[0].X, typed[0].Y);
  const float dx = end.X - start.X, dy = end.Y - start.Y;
  // Whole turns of the steps cancel out exactly.
  const float angle = std::fabs(turned) < kLeastAngle ? 0.0f : turned;
  // The files are shifted first and turned second, so the turn needs the box centre at its new
  // place. That matches the preview, whose centre travelled with the mouse.
  const TProfilePointRec moved = MakeProfilePointRec(0, CentreOf(box).X + dx, CentreOf(box).Y + dy);
  // Asked only for a turn; a plain shift can be passed on to the text lines below.
  if (angle != 0 && HasTextLines() && !AskConvertTexts()) return;
  const bool whole = ChangeEachFile(files, [&](const std::string& name) {
    return TransformElementFile(name, MakeProfilePointRec(0, 0, 0), MakeProfilePointRec(0, dx, dy), 1) &&
           (angle == 0 || RotateElementFile(name, moved, angle));
  });
  // The text lines follow only when every file was changed, so that they do not move away from
  // layers left behind.
  if (whole)
    TransformTextLines(allLayers ? int16_t(-1) : CurrentLayer, TFramePoint{dx, dy}, TFramePoint{0, 0}, 1);
  RequestRedraw(2);
}

// Changes no data: the caller gets a displacement and applies it. The point is filled in for exit
// 3 too, so the exit has to be checked first.
void DragBoxOffset(const TBoxRec& box, int16_t colour, TProfilePointRec& point, uint8_t& exit) {
  ShowInputPrompt(GetTextRaw(kTextNewPosition));
  WaitMouseRelease();
  ClearKeyQueue();
  const TProfilePointRec start = MouseWorld;
  TBoxRec moving = box;
  auto draw = [&] {
    HideCursor();
    SetColorMode(platform::kRop2XorPen, colour);
    DrawBox(moving);
    ResetWriteMode();
  };
  draw();
  std::string text;
  TProfilePointRec last = start;
  MouseButtonState = kButtonNone;
  while (MouseButtonState == kButtonNone) {
    StatusInputStep(text);
    if (MouseWorld.X == last.X && MouseWorld.Y == last.Y) continue;
    // Erases at the old place, which must happen before the corners are changed.
    draw();
    const float dx = MouseWorld.X - last.X, dy = MouseWorld.Y - last.Y;
    moving.Min.X = moving.Min.X + dx;
    moving.Min.Y = moving.Min.Y + dy;
    moving.Max.X = moving.Max.X + dx;
    moving.Max.Y = moving.Max.Y + dy;
    last = MouseWorld;
    draw();
  }
  draw();
  exit = MouseButtonState == kButtonLeft ? 2 : 3;
  WaitMouseRelease();
  ClearStatusLine();
  TProfilePointRec end = last;
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  // Typed coordinates count only together with the left button.
  if (exit == 2 && count == 2) end = MakeProfilePointRec(0, typed[0].X, typed[0].Y);
  point = MakeProfilePointRec(0, end.X - start.X, end.Y - start.Y);
}

}  // namespace zarn
