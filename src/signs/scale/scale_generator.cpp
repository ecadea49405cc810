// The scale generator's mode (see scale_generator.h).
#include "signs/scale/scale_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <vector>

#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "shell/dispatcher.h"
#include "shell/input_loop.h"
#include "shell/module_view.h"
#include "shell/side_menu.h"
#include "signs/scale/scale_files.h"
#include "signs/scale/scale_geometry.h"
#include "signs/scale/scale_texts.h"
#include "signs/sign_settings.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// Runs the interactive mode that edits a scale's parameters over a live preview and, on request,
// writes the scale to the current layer. ScaleGenerator loads the settings, then loops: it
// relabels the side menu, waits for input and hands the code to ScaleGeneratorCommand, until 9900,
// 9901 or 9997 ends it. The edit routines share ScaleParams and ScaleKind. Nothing keeps the
// pixels of the preview, so an edit runs in the order Erase, change, Show, or else repaints the
// whole drawing.
int16_t ScaleGeneratorPage = kStraightScalePage;

namespace {

constexpr double kPi = 3.14159265358979323846;

TDispatchRoutines& R() { return DispatchRoutines(); }

// WorkFolder is joined as it stands, so it has to end with its own separator.
std::string ScratchName() { return WorkFolder + "VekAR2.TMP"; }

// Pads to eight characters with three decimals, so 12.5 becomes two spaces and 12.500. An
// extremely large value is cut by snprintf at 31 characters.
std::string Number3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.3f", double(v));
  return b;
}

// Recomputes the scale from the present ScaleParams and paints it in the background colour. It
// therefore has to run before a parameter changes; afterwards it would paint over the new shape
// and leave the old ticks on screen.
void Erase() {
  DrawScale(BackgroundColour);
}

void Show() { DrawScale(kScalePreviewColour); }

// Takes the button's label up to and including its first colon, at most nine characters, so that a
// value behind the colon stays out of the spinner's caption. An index outside the menu gives an
// empty caption.
std::string Caption(int16_t button) {
  if (button < 0 || button >= kSideEntries) return "";
  std::string c = SideMenu[size_t(button)].label;
  if (size_t colon = c.find(':'); colon != std::string::npos) c.resize(colon + 1);
  if (c.size() > 9) c.resize(9);
  return c;
}

// A letter none of the listed becomes the first-named default.
void KeepLetter(char& letter, const char* allowed) {
  // strchr also finds the terminating zero of the list, so a zero letter needs its own test.
  if (!std::strchr(allowed, letter) || letter == 0) letter = allowed[0];
}

// Empty for a mapping other than 0 and 1; RelabelScaleMenu then leaves the button's value
// untouched.
std::string MappingLabel() {
  if (ScaleParams.Mapping == 0) return "linear";
  if (ScaleParams.Mapping == 1) return "ASin(x)";
  return "";
}

// The level counts from 0 here, unlike in EditScaleLevel. An interval of 0 means the level is off
// and shows as an empty value.
void LevelLabel(int16_t button, int level) {
  const float v = ScaleParams.Levels[level].Interval;
  SetSideButtonValue(button, v > 0 ? Number3(v) : std::string());
}

const char* TickIcon(char c) { return c == 'U' ? "StrichUnten" : c == 'Z' ? "StrichZentr" : "StrichOben"; }
const char* RingIcon(char c) { return c == 'I' ? "StrichInnen" : c == 'Z' ? "StrichKZentr" : "StrichAussen"; }
const char* OrientationIcon(char c) {
  switch (c) {
    case 'V': return "TextVer";
    case 'K': return "TextKrs";
    case 'Z': return "TextZentr";
    case 'S': return "TextStrahlenf";
    default: return "TextHor";
  }
}

// A float field of the packed record by its offset.
float FieldAt(const TScaleParamsRec& s, size_t offset) {
  float v;
  // Copied bytewise because a field of a packed record may be unaligned. The offset must be that
  // of a float field.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + offset, sizeof v);
  return v;
}
void SetFieldAt(TScaleParamsRec& s, size_t offset, float v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&s) + offset, &v, sizeof v);
}

// Value entry through a spinner beside its button; the preview follows
// every step.
void EditScaleValue(size_t offset, int16_t button, float min, float max, float step) {
  // The whole record is kept, so a cancel undoes all the steps the preview has already followed.
  const TScaleParamsRec kept = ScaleParams;
  TSpinnerRec s;
  s.Value = FieldAt(ScaleParams, offset);
  s.Min = min;
  s.Max = max;
  s.Step = step;
  s.Decimals = 3;
  OpenSpinnerWindow(int16_t(ScreenLastColumn / 8), int16_t(button + 1), 1, s, true,
                    Caption(button));
  WaitMouseRelease();
  ClearKeyQueue();
  do {
    SpinnerStep(s, true);
    const float v = std::clamp(s.Value, min, max);
    // Repaints only on a real change. The old value must still be in the record when Erase runs,
    // hence the new one is stored between the two calls.
    if (s.Result == 0 && v != FieldAt(ScaleParams, offset)) {
      Erase();
      SetFieldAt(ScaleParams, offset, v);
      Show();
    }
  } while (s.Result == 0);
  CloseWindow(s.Window);
  // The last previewed state is removed before the record is restored or given its final value.
  Erase();
  if (s.Result == kExitCancel) {
    ScaleParams = kept;
  } else {
    SetFieldAt(ScaleParams, offset, std::clamp(s.Value, min, max));
  }
  Show();
}

// One menu entry: the number of its text, its icon and the letter stored in the record when it is
// chosen.
struct OptionItem {
  int16_t text;
  const char* icon;
  char letter;
};

// The letter refers to a field of ScaleParams itself, so it may only be assigned after Erase.
// Leaving the menu without a choice, or choosing the present letter, changes nothing and repaints
// nothing.
void ChooseScaleOption(int16_t title, char& letter, std::initializer_list<OptionItem> items) {
  TMenuRec menu;
  InitMenuAtPointer(menu, title);
  int i = 0;
  for (const OptionItem& item : items) {
    // Menu entries count from 1, the list from 0. Choosing entry 2 of the tick menu reads list
    // element 1, the letter Z.
    ++i;
    menu.Items[size_t(i)] = GetText(item.text, 20);
    menu.Icons[size_t(i)] = item.icon;
  }
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > i) return;
  const char chosen = (items.begin() + (menu.Selected - 1))->letter;
  if (chosen == letter) return;
  Erase();
  letter = chosen;
  Show();
}

// Collects the new mapping and step count in a copy, so the preview can still be erased with the
// old parameters. Entry 1 gives mapping 0 and entry 2 gives mapping 1.
void ChooseScaleMapping() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 2060);
  menu.Items[1] = GetText(9913, -39);
  menu.Icons[1] = "StrichOben";
  menu.Items[2] = "Wx = ASin(x/as)";
  menu.Icons[2] = "StrichSonder";
  RunMenu(menu);
  if (menu.Selected != 1 && menu.Selected != 2) return;
  const TScaleParamsRec old = ScaleParams;
  TScaleParamsRec next = old;
  next.Mapping = int16_t(menu.Selected - 1);
  if (next.Mapping == 1) {
    // A stored count below 1 is raised first, as the spinner's range starts at 1 and the arcsine
    // generators draw nothing for 0.
    int32_t steps = std::max<int32_t>(1, int32_t(next.ArcsineSteps));
    uint8_t exit = 0;
    AskIntSpinner(GetText(2061, 20), 2, steps, 1, 9999, 1, exit);
    // Cancelling the spinner keeps the former step count, but the chosen mapping still takes
    // effect.
    if (exit != kExitCancel) next.ArcsineSteps = int16_t(std::clamp<int32_t>(steps, 1, 9999));
  }
  if (next.Mapping == old.Mapping && next.ArcsineSteps == old.ArcsineSteps) return;
  Erase();
  ScaleParams = next;
  Show();
}

// The outline of the scale around an origin, in world coordinates.
std::vector<TFramePoint> OriginOutline(float ox, float oy) {
  const TScaleParamsRec& s = ScaleParams;
  // The tick length of level 1 stands for the height of the whole scale; longer ticks of other
  // levels reach beyond the outline.
  const float h = s.Levels[0].TickLength;
  std::vector<TFramePoint> p;
  if (ScaleKind == 2) {
    // Half the side of the square around the ring. With radius 50 and tick length 4 it is 50 for
    // inner ticks, 52 for centred ones and 54 for outer ones.
    const float r = s.RingPosition == 'I' ? s.Radius
                    : s.RingPosition == 'Z' ? s.Radius + h / 2 : s.Radius + h;
    p = {{ox - r, oy - r}, {ox + r, oy - r}, {ox + r, oy + r}, {ox - r, oy + r}, {ox - r, oy - r}};
    return p;
  }
  float x0 = 0, x1 = s.Length;
  // The arcsine scale lies symmetrically about its origin, while the linear one starts there.
  if (s.Mapping == 1) {
    x0 = -s.Length / 2;
    x1 = s.Length / 2;
  }
  float y0 = 0, y1 = h;
  if (s.TickPosition == 'U') {
    y0 = -h;
    y1 = 0;
  } else if (s.TickPosition == 'Z') {
    y0 = -h / 2;
    y1 = h / 2;
  }
  const float a = float(s.Angle * kPi / 180.0);
  // The first corner is repeated at the end to close the outline. Each corner is turned about the
  // local zero point before the origin is added.
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
    const float rx = float(x * std::cos(a) - y * std::sin(a));
    const float ry = float(x * std::sin(a) + y * std::cos(a));
    p.push_back({ox + rx, oy + ry});
  }
  return p;
}

// Draws with the XOR pen, so a second call with the same points takes the outline away again.
// Callers must pass exactly the points they drew before.
void DrawOutline(const std::vector<TFramePoint>& p) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kScalePreviewColour);
  for (size_t i = 0; i < p.size(); ++i) {
    if (i == 0)
      MoveToWorld(p[i].X, p[i].Y);
    else
      LineToWorld(p[i].X, p[i].Y);
  }
  ResetWriteMode();
}

// std::clamp needs its lower bound first, so the bounds are sorted in case the work area's corners
// are stored the other way round.
TFramePoint ClampToWorkArea(float x, float y) {
  const float x0 = WorkArea.Min.X, x1 = WorkArea.Max.X, y0 = WorkArea.Min.Y, y1 = WorkArea.Max.Y;
  return {std::clamp(x, std::min(x0, x1), std::max(x0, x1)),
          std::clamp(y, std::min(y0, y1), std::max(y0, y1))};
}

void RunTextMode() {
  R().ShowMenuPageWithPicture(kScaleTextPage, kScalePicture);
  ScaleTextMode();
  R().ShowMenuPageWithPicture(ScaleGeneratorPage, kScalePicture);
  RedrawScalePreview();
  // Cleared because the loop in ScaleGenerator tests CommandCode right after this command. A
  // closing code left over from the text mode would end the generator too.
  RedrawRequest = 0;
  CommandCode = 0;
}

}  // namespace

float ScaleValueStep() {
  // Searches from the last level down. Intervals 10, 5, 1, 0, 0 give a step of 1.
  for (int n = kScaleLevels - 1; n >= 0; --n)
    if (ScaleParams.Levels[n].Interval != 0) return ScaleParams.Levels[n].Interval;
  return 1.0f;
}

void RelabelScaleMenu() {
  TScaleParamsRec& s = ScaleParams;
  // The letters are repaired in ScaleParams itself, so the corrected ones are also drawn and
  // saved, not just shown.
  KeepLetter(s.TickPosition, "OUZ");
  KeepLetter(s.RingPosition, "AIZ");
  KeepLetter(s.TextOrientation, "HVKZST");
  const char* direction = s.TextDirection == 'N' ? "TextRichtPos" : "TextRichtNeg";
  if (ScaleKind == 2) {
    SetSideButtonValue(2, Number3(s.Radius));
    SetSideButtonValue(3, Number3(s.StartAngle));
    SetSideButtonValue(4, Number3(s.EndAngle));
    SetSideButtonPicture(5, RingIcon(s.RingPosition), 16, 16);
    // The circular page has one more button ahead of the levels than the straight page, so levels
    // 1 to 5 sit on buttons 6 to 10 here and on 5 to 9 there.
    for (int l = 0; l < kScaleLevels; ++l) LevelLabel(int16_t(6 + l), l);
    if (!MappingLabel().empty()) SetSideButtonValue(11, MappingLabel());
    SetSideButtonValue(12, Number3(s.TextOffset));
    SetSideButtonPicture(13, OrientationIcon(s.TextOrientation), 16, 16);
    SetSideButtonPicture(14, direction, 16, 16);
  } else {
    SetSideButtonValue(2, Number3(s.Length));
    SetSideButtonValue(3, Number3(s.Angle));
    SetSideButtonPicture(4, TickIcon(s.TickPosition), 16, 16);
    for (int l = 0; l < kScaleLevels; ++l) LevelLabel(int16_t(5 + l), l);
    if (!MappingLabel().empty()) SetSideButtonValue(10, MappingLabel());
    SetSideButtonValue(11, Number3(s.TextOffset));
    SetSideButtonPicture(12, OrientationIcon(s.TextOrientation), 16, 16);
    SetSideButtonPicture(13, direction, 16, 16);
  }
}

// No Erase is needed, since the drawing is repainted before the preview goes on top.
void RedrawScalePreview() {
  R().RedrawDrawing(ScratchName(), kViewDrawing);
  Show();
  RelabelScaleMenu();
}

void SetScaleKind(int16_t page, uint8_t kind) {
  R().ShowMenuPageWithPicture(page, kScalePicture);
  // The kind changes without an Erase because the redraw that follows replaces the picture. Show
  // must come after the switch, as GenerateScale chooses its generator by ScaleKind.
  ScaleKind = kind;
  R().RedrawDrawing(ScratchName(), kViewDrawing);
  Show();
  ScaleGeneratorPage = page;
}

void ScaleViewCommand(int32_t code) {
  switch (code) {
    case 1092:
      R().CadParameterMenu();
      break;
    case 1102:
      RedrawScalePreview();
      // Returns early because the preview is already shown. A second Show would toggle the
      // circular scale's XOR centre marker off again.
      return;
    case 1105:
    case 1111:
      SetViewAndRedraw(ScratchName(), WorkArea, kViewDrawing);
      break;
    case 1106:
      ZoomOutThreefold(ScratchName(), kViewDrawing);
      break;
    case 1107:
      ZoomToPickedWindow(ScratchName(), kViewDrawing);
      break;
    default:
      return;
  }
  Show();
}

// Drags an XOR outline with the pointer until a mouse button state is reported, then moves the
// origin there or to typed coordinates. The scale itself stays at its old place meanwhile and is
// redrawn once at the end.
void PlaceScaleOrigin() {
  ShowInputPrompt(GetText(32, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  TFramePoint at = ClampToWorkArea(MouseWorld.X, MouseWorld.Y);
  std::vector<TFramePoint> outline = OriginOutline(at.X, at.Y);
  DrawOutline(outline);
  std::string typed;
  do {
    StatusInputStep(typed);
    const TFramePoint now = ClampToWorkArea(MouseWorld.X, MouseWorld.Y);
    if (now.X != at.X || now.Y != at.Y) {
      // Takes the old outline away with its own points before they are replaced.
      DrawOutline(outline);
      at = now;
      outline = OriginOutline(at.X, at.Y);
      DrawOutline(outline);
    }
  } while (MouseButtonState == kButtonNone);
  // Removes the last outline on both ways out, before the right button abandons the move.
  DrawOutline(outline);
  ClearStatusLine();
  if (MouseButtonState == kButtonRight) return;
  TPointTriple points{};
  uint8_t count = 0;
  if (!typed.empty()) ParsePointText(typed, points, 0, count);
  // Typed text overrides the pointer only if it yields a count of at least two; otherwise the
  // pointer position stands. Both are kept inside the work area.
  if (count >= 2) at = ClampToWorkArea(points[0].X, points[0].Y);
  Erase();
  ScaleParams.OriginX = at.X;
  ScaleParams.OriginY = at.Y;
  Show();
}

// The level dialog's picture of a tick shape in screen pixels, centred in
// the box: the ellipse 6 by 7, the triangles 14 by 14 (screen Y runs
// downward, so the triangle on its base is drawn from the one on its tip),
// the line and the rectangle 5 by 14.
void DrawTickShapePreview(uint8_t shape, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  float w = 5, l = 14;
  if (shape == 3) {
    w = 6;
    l = 7;
  } else if (shape == 4 || shape == 5) {
    w = 14;
    shape = shape == 4 ? 5 : 4;
  }
  std::vector<TElementRec> records;
  if (!BuildTickShape(shape, w, l, records)) return;
  // Centred on the outline's own extent.
  float left = records.empty() ? 0 : records[0].X, right = left;
  for (const TElementRec& r : records) {
    const float x = r.X;  // a copy: the packed record's field is unaligned
    left = std::min(left, x);
    right = std::max(right, x);
  }
  const float cx = (x1 + x2) / 2.0f - (left + right) / 2;
  // The shape runs from 0 to l, so half its length above the middle of the box centres it. In a
  // box from 100 to 132 a length of 14 starts at 109 and ends at 123.
  const float top = (y1 + y2) / 2.0f - l / 2;
  SetColor(kLevelPreviewInk);
  // Each line joins a point to the one before it, so the empty shape 0 draws nothing.
  for (size_t i = 1; i < records.size(); ++i) {
    DrawLine(int16_t(std::lround(cx + records[i - 1].X)), int16_t(std::lround(top + records[i - 1].Y)),
             int16_t(std::lround(cx + records[i].X)), int16_t(std::lround(top + records[i].Y)));
  }
}

// The level counts from 1 to 5. The dialog works on field values only; ScaleParams changes at the
// very end, and the result is false on a cancel or when nothing differs.
bool EditScaleLevel(int level) {
  if (level < 1 || level > kScaleLevels) return false;
  TScaleLevelRec& lv = ScaleParams.Levels[level - 1];
  TFieldDescArray f;
  auto real = [](TFieldDescRec& d, int16_t text, float v, float max) {
    d.Label = GetText(text, 24);
    d.Kind = 'S';
    d.Width = 8;
    d.Min = 0;
    d.Max = max;
    d.Value = v;
  };
  real(f[0], 560, lv.Interval, 180.999f);
  f[1].Label = GetText(561, 24);
  f[1].Kind = 'I';
  f[1].Width = 8;
  f[1].Min = 0;
  f[1].Max = 5;
  f[1].Value = lv.Shape;
  f[1].Hint = GetText(kTextShapeHint, -40);
  real(f[2], 562, lv.TickLength, 99.999f);
  real(f[3], 563, lv.TickWidth, 9.999f);
  f[4].Label = GetText(588, 24);
  f[4].Kind = 'B';
  f[4].Width = 8;
  f[4].Value = ScaleFlagIsYes(lv.NumberFlag) ? 1.0f : 0.0f;
  // Every row shows the shape as its shape field holds it just now.
  for (int i = 0; i < 5; ++i) {
    f[size_t(i)].PictureWidth = kLevelPreviewSize;
    f[size_t(i)].PictureHeight = kLevelPreviewSize;
    // The fields are captured by reference, so the picture follows the shape value while it is
    // being edited. The array outlives the dialog that calls this.
    f[size_t(i)].DrawPicture = [&f](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
      DrawTickShapePreview(uint8_t(std::clamp(std::lround(f[1].Value), 0L, 5L)), x1, y1, x2, y2);
    };
  }
  uint8_t exit = 0;
  int16_t startRow = 1;
  for (;;) {
    // The engine hands the decimals back as exit codes; set them anew.
    for (int i : {0, 2, 3}) f[size_t(i)].Decimals = 3;
    RunFieldDialogFrom(GetText(559, -29) + " " + std::to_string(level), f, 5, 2, startRow, exit);
    if (exit != kExitF2) break;
    // F2 on the shape row: the shape menu, then the dialog again on that row.
    startRow = int16_t(std::lround(f[kFieldRecordCount - 1].Min));
    // On any other row F2 merely reopens the dialog at that row, with the values entered so far.
    if (startRow != 2) continue;
    const int picked = RunMenuAtPointer(
        1275, {{1276, "StrKein"}, {1277, "StrAkt"}, {kTextRectangleShape, "StrRechtE"},
               {kTextEllipseShape, "StrEllipse"}, {1280, "StrDreiELi"}, {1281, "StrDreiESt"}});
    // Menu entries count from 1 and shapes from 0, so entry 4, the ellipse, gives shape 3. Without
    // a choice the field keeps its value.
    if (picked > 0) f[1].Value = float(picked - 1);
  }
  if (exit == kExitCancel) return false;
  // Starts as a copy of the stored level, so the bytewise comparison below sees only what the
  // dialog changed.
  TScaleLevelRec next = lv;
  next.Interval = std::clamp(f[0].Value, 0.0f, 180.999f);
  // Three decimals, as the field shows: a smaller interval is no interval.
  if (next.Interval < 0.001f) next.Interval = 0;
  next.Shape = uint8_t(std::clamp(std::lround(f[1].Value), 0L, 5L));
  next.TickLength = std::clamp(f[2].Value, 0.0f, 99.999f);
  next.TickWidth = std::clamp(f[3].Value, 0.0f, 9.999f);
  next.NumberFlag = f[4].Value == 1.0f ? 'Y' : 'N';
  // A number flag stored as J is rewritten as Y and so counts as a change even if the user altered
  // nothing.
  if (std::memcmp(&next, &lv, sizeof next) == 0) return false;
  // lv refers into ScaleParams, so the old ticks have to be erased before it is overwritten.
  Erase();
  lv = next;
  Show();
  return true;
}

void WriteScaleToLayer() {
  // Taken before the first record is appended, so the undo state precedes the scale.
  SaveUndo(1);
  const int16_t colour = CurrentLayerColour();
  // This also refills the number lines in ScaleImage that DrawScaleTexts reads next, so the two
  // calls cannot be swapped.
  GenerateScale(true, colour);
  DrawScaleTexts(colour, ScaleParams.TextOrientation, true, ScaleParams.TextOffset);
  // Ends the loop in ScaleGenerator once this command returns.
  CommandCode = 9901;
  std::string name;
  CurrentLayerFileName(name);
  // Counted anew from the file, as ticks and texts have just been appended to it.
  LayerRecordCounts[CurrentLayer] = CountElementRecords(name);
}

void ScaleGeneratorCommand(int32_t code) {
  TScaleParamsRec& s = ScaleParams;
  const bool circular = ScaleKind == 2;
  switch (code) {
    case 1092:
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
      ScaleViewCommand(code);
      break;
    case 1510: PlaceScaleOrigin(); break;
    case 1511: EditScaleValue(offsetof(TScaleParamsRec, Length), 2, 1, 9999.999f, ScaleValueStep()); break;
    case 1512: EditScaleValue(offsetof(TScaleParamsRec, Angle), 3, -360, 360, 1); break;
    case 1513: EditScaleValue(offsetof(TScaleParamsRec, TextOffset), circular ? 12 : 11, -100, 100, 0.5f); break;
    // The text offset sits on a different button on each page, and the spinner is placed beside
    // that button.
    case 1514:
      ChooseScaleOption(2627, s.TickPosition,
                        {{360, "StrichOben", 'O'}, {338, "StrichZentr", 'Z'}, {362, "StrichUnten", 'U'}});
      break;
    case 1515:
      ChooseScaleOption(2628, s.TextOrientation,
                        {{591, "TextHor", 'H'},
                         {593, "TextVer", 'V'},
                         {592, "TextKrs", 'K'},
                         {338, "TextZentr", 'Z'},
                         {2630, "TextStrahlenf", 'S'}});
      break;
    case 1516: ChooseScaleMapping(); break;
    case 1517:
    case 1518:
    case 1519:
    case 1520:
    case 1521:
      // Codes 1517 to 1521 map to levels 1 to 5.
      EditScaleLevel(code - 1516);
      break;
    case 1525: ScaleFileCommand(0); break;
    case 1526: ScaleFileCommand(1); break;
    case 1527: ScaleFileCommand(2); break;
    case 1528:
      ChooseScaleOption(2629, s.TextDirection, {{356, "TestGKNeg", 'P'}, {357, "TestGK", 'N'}});
      break;
    case 1529: WriteScaleToLayer(); break;
    case 1531: EditScaleValue(offsetof(TScaleParamsRec, Radius), 2, 0, 9999.999f, 1); break;
    case 1532: EditScaleValue(offsetof(TScaleParamsRec, StartAngle), 3, -360, 360, ScaleValueStep()); break;
    case 1533: EditScaleValue(offsetof(TScaleParamsRec, EndAngle), 4, -360, 360, ScaleValueStep()); break;
    case 1534:
      ChooseScaleOption(2627, s.RingPosition,
                        {{571, "StrichInnen", 'I'}, {338, "StrichKZentr", 'Z'}, {572, "StrichAussen", 'A'}});
      break;
    case 7926: R().ChooseActiveLayer(true); break;
    case 9912: SetScaleKind(kStraightScalePage, 1); break;
    case 9913: SetScaleKind(kCircularScalePage, 2); break;
    case 9914: RunTextMode(); break;
    default: break;
  }
}

void ScaleGenerator(uint8_t kind) {
  const int16_t keptMode = ModuleMode;
  ModuleMode = kScaleModuleMode;
  TopBarSet = 2;
  ResetStatusLine();
  DrawTopButtonBar();
  // Remembers the page showing at the start, so RunTextMode can return to it.
  ScaleGeneratorPage = SideMenuPage;
  ScaleKind = kind == 2 ? 2 : 1;
  TSignSettingsRec settings = ReadSignSettings();
  ScaleParams = settings.Scale;
  // Created before the first Show, because PlaceScaleTick records number positions only while the
  // image exists.
  ScaleImage = std::make_unique<TScaleTextImage>();
  ResetScaleTextImage();
  SyncScaleWorkFile(0);
  Show();
  do {
    RelabelScaleMenu();
    R().MainInputLoop();
    if (RedrawRequest == 1 || RedrawRequest == 2) {
      RedrawScalePreview();
      RedrawRequest = 0;
      // With the code cleared, the command call below falls into its default branch and the loop
      // simply goes round again.
      CommandCode = 0;
    }
    ScaleGeneratorCommand(uint16_t(CommandCode));
    WaitMouseRelease();
    // Read after the command has run, since WriteScaleToLayer sets 9901 itself.
    const uint16_t code = uint16_t(CommandCode);
    if (code == 9900 || code == 9901 || code == 9997) break;
  } while (true);
  // Repaints the drawing without the preview.
  R().RedrawDrawing(ScratchName(), kViewDrawing);
  SyncScaleWorkFile(1);
  // Read again so that other settings changed while the mode ran are not overwritten by the copy
  // from the start; only the scale part is replaced.
  settings = ReadSignSettings();
  settings.Scale = ScaleParams;
  WriteSignSettings(settings);
  ScaleImage.reset();
  TopBarSet = 1;
  DrawTopButtonBar();
  ModuleMode = keptMode;
}

}  // namespace zarn
