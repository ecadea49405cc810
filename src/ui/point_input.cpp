#include "ui/point_input.h"

#include <cstdlib>

#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int kValueSlots = 6;
// The pause before the rubber box first shows, so the first corner's click
// has been drawn by the cursor code.
constexpr uint32_t kRubberBandPauseMs = 20;

void SetSlot(TPointTriple& points, int slot, float value) {
  TProfilePointRec& p = points[size_t((slot - 1) / 2)];
  if (slot % 2 == 1) {
    p.X = value;
  } else {
    p.Y = value;
  }
}

// The rubber box in XOR: drawing it again removes it.
void DrawRubberBox(const TBoxRec& box) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  DrawBox(box);
  SetWriteMode(platform::kRop2CopyPen);
}

// Moves corner 2 of the shown rubber box to the mouse world point.
void FollowMouse(TBoxRec& box) {
  if (box.Max.X == MouseWorld.X && box.Max.Y == MouseWorld.Y) return;
  DrawRubberBox(box);
  box.Max.X = MouseWorld.X;
  box.Max.Y = MouseWorld.Y;
  DrawRubberBox(box);
}

// The typed point when the text holds exactly X and Y, else the mouse point.
void TypedOrMousePoint(const std::string& text, TProfilePointRec& point) {
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 2, count);
  if (count == 2) {
    point.X = typed[0].X;
    point.Y = typed[0].Y;
  } else {
    point.X = MouseWorld.X;
    point.Y = MouseWorld.Y;
  }
}

}  // namespace

bool IsCoordinateChar(char c) {
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '.': case ',': case '-': case '+': case '*': case 'x': case '/': case ':': case 'W':
    case 'w':
      return true;
    default:
      return false;
  }
}

void ParsePointText(const std::string& text, TPointTriple& points, uint8_t expected,
                    uint8_t& count) {
  points = TPointTriple{};
  count = 0;
  uint8_t filled = 0;
  // One value that does not evaluate spoils the whole entry: a point built
  // from the other values would be a point the user never typed.
  bool failed = false;
  size_t i = 0;
  const size_t n = text.size();
  for (int slot = 1; slot <= kValueSlots; ++slot) {
    while (i < n && !IsCoordinateChar(text[i])) ++i;
    std::string value;
    for (; i < n && IsCoordinateChar(text[i]); ++i) value += text[i] == ',' ? '.' : text[i];
    if (value.empty()) break;
    int16_t errorPos = 0;
    const float v = EvalNumberInput(value, errorPos);
    if (errorPos != 0) failed = true;
    SetSlot(points, slot, errorPos != 0 ? 0.0f : v);
    filled = uint8_t(slot);
  }
  count = failed ? 0 : filled;
  points[0].Op = count;

  const bool wrongCount = count > 0 && expected > 0 && count != expected;
  if (!wrongCount && !(failed && expected > 0)) return;
  bool help = false;
  AskYesNoTwoLines(GetText(failed ? kTextValueNotEvaluated : kTextWrongValueCount, -39),
                   GetText(kTextShowCoordinateHelp, -39), help);
  if (help) {
    const int16_t saved = CommandCode;
    CommandCode = kCoordinateHelpCommand;
    if (HelpHook) HelpHook();
    CommandCode = saved;
  }
}

void InputPoint(const std::string& prompt, TProfilePointRec& point) {
  const bool watchPanels = point.Op == kPointWatchPanels;
  if (!watchPanels) point.Op = 0;
  // 1 at the start, so a pointer already resting on the panels must leave
  // them before coming back ends the input.
  int16_t panelState = 1;
  ShowInputPrompt(prompt);
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  do {
    StatusInputStep(text);
    if (watchPanels) UpdateSidePanelState(panelState);
  } while (MouseButtonState == kButtonNone && panelState != 2);

  TypedOrMousePoint(text, point);
  point.Op = MouseButtonState == kButtonRight ? kPointCancelled : kPointGiven;
  ClearStatusLine();
  if (panelState == 2) point.Op = kPointWatchPanels;
}

void InputPointOrKey(const std::string& prompt, TProfilePointRec& point) {
  ShowInputPrompt(prompt);
  ClearKeyQueue();
  InputKey = kNoKey;
  std::string text;
  auto endKey = [] { return InputKey == 59 || InputKey == 61 || InputKey == 62; };
  do {
    StatusInputStep(text);
  } while (MouseButtonState == kButtonNone && !endKey());

  if (MouseButtonState == kButtonNone) {
    point.X = MouseWorld.X;
    point.Y = MouseWorld.Y;
    point.Op = InputKey == 59 ? 8 : InputKey == 61 ? 10 : 11;
  } else {
    TypedOrMousePoint(text, point);
    point.Op = MouseButtonState == kButtonRight ? kPointCancelled : MouseButtonState;
  }
  ClearStatusLine();
}

void WaitForClick() {
  WaitMouseRelease();
  do {
    PollInput();
  } while (MouseButtonState == kButtonNone);
}

bool IsRectangleDrag(int16_t downX, int16_t downY, uint32_t downTicks) {
  for (;;) {
    PollInput();
    if (MouseButtonState == kButtonNone) return false;
    if (MouseButtonState == kButtonLeft && uint32_t(GetTicks() - downTicks) > kDragDelayMs &&
        (std::abs(MouseX - downX) > kDragPixels || std::abs(MouseY - downY) > kDragPixels))
      return true;
    Delay(1);
  }
}

void InputWindowRect(TBoxRec& box, uint8_t& ok) {
  ok = 0;
  box.Min.X = box.Min.Y = 0.0f;
  box.Max = box.Min;
  InputPoint(GetText(kTextFirstCorner, 39), box.Min);
  if (box.Min.Op != kPointGiven) return;
  // Where the button went down, to tell a drag from a click.
  const int16_t downX = MouseX;
  const int16_t downY = MouseY;
  const uint32_t downTicks = GetTicks();

  box.Max = box.Min;
  Delay(kRubberBandPauseMs);
  DrawRubberBox(box);

  if (IsRectangleDrag(downX, downY, downTicks)) {
    do {
      FollowMouse(box);
      PollInput();
    } while (MouseButtonState != kButtonNone);
    FollowMouse(box);
    ok = 1;
    DrawRubberBox(box);
  } else {
    ShowInputPrompt(GetText(kTextSecondCorner, 39));
    ClearKeyQueue();
    std::string text;
    do {
      StatusInputStep(text);
      FollowMouse(box);
    } while (MouseButtonState == kButtonNone);
    ok = MouseButtonState == kButtonLeft ? 1 : 0;
    if (ok != 0 && !text.empty()) {
      TPointTriple typed{};
      uint8_t count = 0;
      ParsePointText(text, typed, 2, count);
      if (count == 2) {
        DrawRubberBox(box);
        box.Max.X = typed[0].X;
        box.Max.Y = typed[0].Y;
        DrawRubberBox(box);
      }
    }
    ClearStatusLine();
    WaitMouseRelease();
    DrawRubberBox(box);
  }

  // The record is packed: its floats are swapped through copies.
  if (box.Min.X > box.Max.X) {
    const float x = box.Min.X;
    box.Min.X = box.Max.X;
    box.Max.X = x;
  }
  if (box.Min.Y > box.Max.Y) {
    const float y = box.Min.Y;
    box.Min.Y = box.Max.Y;
    box.Max.Y = y;
  }
  if (box.Max.X - box.Min.X < kSmallestSide || box.Max.Y - box.Min.Y < kSmallestSide) ok = 0;
  if (ok != 0) {
    box.Min.Op = kRectangleGiven;
    DrawRubberBox(box);
  } else {
    box.Min.Op = 0;
  }
}

}  // namespace zarn
