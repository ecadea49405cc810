/*
 * Lets the operator position the machine by hand and hands the chosen coordinates back to the
 * caller. RunPositionInput opens the link, handles the work and park moves, and runs JogWindow
 * between them; InputPointPosition uses JogWindow alone to edit a point. Inside the window, jogs
 * change the current position and send it to the machine, while the result is a separate set of
 * values that changes only when the operator takes an axis. Loop feeds clicks and keys into the
 * same button numbers, so both end in Action. Failures are not returned but left in the shared
 * machine error word, and a cancel is signalled through the pending error code.
 */
#include "machine/jog_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "machine/serial_link.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kWindowWidth = 352;
constexpr int16_t kRowHeight = 16;
// The second pad starts half the window width to the right: 2 x 176 = 352. A pad is three cells
// wide, 3 x 54 = 162, which is also the width of a wide button.
constexpr int16_t kPadOffset = 176;
constexpr int16_t kCellWidth = 54, kCellHeight = 48;
constexpr int16_t kWideButton = 162, kNarrowButton = 108;
// Indexes for JogStepSize, not lengths; ChangeStep keeps them within 0 to 13.
constexpr uint8_t kStartStep = 7, kLastStep = 13;
constexpr uint32_t kFirstRepeatMs = 800, kRepeatMs = 50;
constexpr int16_t kColourActive = 12, kColourPanel = 260, kColourBlack = 274, kColourWhite = 15;
constexpr int kButtons = 27;
constexpr int32_t kTextTop = 2;
// The values stand where the labels' "0000.000" stands.
constexpr int16_t kValueColumn = 7;

TJogWindowRecord JogRecord;

// Loop runs as long as the result is kRunning; the other two values end it and tell Close whether
// to write the values back.
enum Result : uint8_t { kRunning = 0, kAccepted = 2, kCancelled = 3 };

// Screen rectangle with both edges included. A default one has X1 = -1, which makes it hidden: it
// is not drawn and cannot be hit. Button 27 relies on this when there is no extra function.
struct TJogButton {
  int16_t X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
  std::string Caption;
  bool Hidden() const { return X1 < 0; }
  bool Contains(int16_t x, int16_t y) const {
    return !Hidden() && x >= X1 && x <= X2 && y >= Y1 && y <= Y2;
  }
};

// Eight columns with three decimals, as wide as the "0000.000" of the row labels, so a new value
// covers the old one.
std::string Value8(float v) {
  std::string t;
  RealToText(8, 3, t, v);
  return t;
}

// State and behaviour of one open window. Buttons are known by number throughout: 1 to 12 belong
// to the X/Y pad, 13 to 20 to the Z/A pad, 21 is Esc, 22 OK, 23 to 26 take X, Y, Z and A, and 27
// is the extra function. Drawing, clicks and keys all depend on this numbering, so a renumbering
// has to reach each of them.
struct TJogWindow {
  TMachineRec& M;
  uint8_t Mode;
  uint8_t Flags;
  // Cur is where the window has put the machine, Taken is what OK returns, and Caller keeps the
  // starting values so that Accept can tell whether anything was changed.
  float Cur[4];
  float Taken[4];
  float Caller[4];
  uint8_t Step[2] = {kStartStep, kStartStep};
  uint8_t ActivePad = 0;  // 0 XY, 1 Z/A
  uint8_t Follow = 0;
  int16_t FollowFailures = 0;
  uint8_t Result = kRunning;
  uint32_t LastIdleSend = 0;
  TWindowRec W{};
  std::array<TJogButton, kButtons + 1> B{};  // 1-based

  TJogWindow(TMachineRec& m, uint8_t mode, uint8_t flags, const float (&v)[4])
      : M(m), Mode(mode), Flags(flags) {
    for (int i = 0; i < 4; ++i) Cur[i] = Taken[i] = Caller[i] = v[i];
  }

  // Either axis is enough to enable the whole Z/A pad; the take buttons check their own axis again
  // in Action.
  bool ZaEnabled() const { return (Flags & (kJogZ | kJogA)) != 0; }
  // Rows count from 1: the prompt is row 1, the values of X, Y, Z and A are rows 2 to 5, and the
  // step buttons start at row 7.
  int16_t RowY(int row) const { return int16_t(W.TextY + (row - 1) * kRowHeight); }

  // --- Sending -----------------------------------------------------------------------------
  void SendAt(float x, float y, float z) {
    // After a failure no further moves go out, though the window keeps running and can still be
    // left with OK or Esc. The error word is reported by the caller once the link is closed.
    if (MachineErrorWord != 0) return;
    MachineMove(M, 1, x, y, z);
    if (M.Type == 9) MachineSpindleOff(M);
  }
  // Only X, Y and Z are sent; A is counted and shown in the window but is not part of the move.
  void SendPosition() { SendAt(Cur[0], Cur[1], Cur[2]); }

  // --- Drawing -----------------------------------------------------------------------------
  void DrawButton(int n, bool pressed) {
    const TJogButton& b = B[size_t(n)];
    if (b.Hidden()) return;
    HideCursor();
    if (pressed) DrawSunkenFrame(b.X1, b.Y1, b.X2, b.Y2);
    else DrawFramedPanel(b.X1, b.Y1, b.X2, b.Y2);
    // Buttons 2 and 14 are the step displays: a bar showing the pad's step against the largest
    // one. They carry neither caption nor arrow, so they are finished here.
    if (n == 2 || n == 14) {
      const uint8_t pad = n == 2 ? 0 : 1;
      DrawValueBar(b.X1, b.Y1, b.X2, b.Y2, JogStepSize(Step[pad]), JogStepSize(kLastStep));
      SetTextJustify(0, kTextTop);
      return;
    }
    // The Z/A pad and button 25 are grey when neither Z nor A is enabled; apart from that, 25
    // needs Z and 26 needs A. With only kJogA set, the pad and button 26 are drawn normally and 25
    // is grey.
    const bool disabled = ((n == 25 || (n >= 13 && n <= 20)) && !(Flags & kJogZ) && !(Flags & kJogA) && n != 26) ||
                          (n == 25 && !(Flags & kJogZ)) || (n == 26 && !(Flags & kJogA));
    SetColor(disabled ? 8 : kColourBlack);
    if (!b.Caption.empty()) {
      SetTextJustify(1, kTextTop);
      OutTextXY((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2 - 4, b.Caption);
      SetTextJustify(0, kTextTop);
    } else {
      DrawArrow(n, b, disabled);
    }
  }

  // The arrow of a jog button: a shaft and a head pointing its way.
  void DrawArrow(int n, const TJogButton& b, bool disabled) {
    // Directions are in screen terms, with y growing downwards, so dy = -1 points up. They show
    // where the arrow points, not the sign of the axis move, which Action decides.
    int dx = 0, dy = 0;
    switch (n) {
      case 4: dx = -1, dy = -1; break;
      case 5: case 16: dy = -1; break;
      case 6: dx = 1, dy = -1; break;
      case 7: case 17: dx = -1; break;
      case 9: case 19: dx = 1; break;
      case 10: dx = -1, dy = 1; break;
      case 11: case 20: dy = 1; break;
      case 12: dx = 1, dy = 1; break;
      default: return;
    }
    const int cx = (b.X1 + b.X2) / 2, cy = (b.Y1 + b.Y2) / 2;
    const int tipX = cx + dx * 14, tipY = cy + dy * 14;
    SetColor(disabled ? 8 : kColourBlack);
    DrawLine(cx - dx * 12, cy - dy * 12, tipX, tipY);
    // Head: two strokes back from the tip, turned 45 degrees each way.
    const int hx1 = -dx - dy, hy1 = -dy + dx, hx2 = -dx + dy, hy2 = -dy - dx;
    // For the right arrow (1, 0) the strokes run along (-1, 1) and (-1, -1), five pixels in each
    // direction. For a diagonal such as (1, 1) they become (-2, 0) and (0, -2), ten pixels along
    // the axes.
    const auto scale = [](int a) { return a * 5; };
    DrawLine(tipX, tipY, tipX + scale(hx1), tipY + scale(hy1));
    DrawLine(tipX, tipY, tipX + scale(hx2), tipY + scale(hy2));
  }

  // Draws both frames each time, the inactive one in the panel colour, so that the highlight left
  // by the previously active pad is painted over.
  void DrawPadFrames() {
    for (uint8_t pad = 0; pad < 2; ++pad) {
      // From the step row's "<-" to its "+>" and down to the lowest arrow.
      const TJogButton& first = B[pad == 0 ? 1 : 13];
      const TJogButton& right = B[pad == 0 ? 3 : 15];
      const TJogButton& bottom = B[pad == 0 ? 12 : 20];
      SetColor(pad == ActivePad ? kColourActive : kColourPanel);
      DrawRectOutline(first.X1 - 2, first.Y1 - 2, right.X2 + 2, bottom.Y2 + 2);
    }
  }

  // Takes the row number, not the axis: row 2 shows Cur[0] and row 5 shows Cur[3]. It only draws;
  // ShowPair is the one that also moves the machine.
  void ShowRow(int row) {
    HideCursor();
    const int16_t x = int16_t(W.TextX + kValueColumn * 8);
    SetFillStyle(1, kColourWhite);
    DrawFilledRect(x - 2, RowY(row) - 2, x + 8 * 8 + 2, RowY(row) + kRowHeight - 3);
    SetTextJustify(0, kTextTop);
    SetColor(kColourBlack);
    OutTextXY(x, RowY(row), Value8(Cur[row - 2]));
  }
  // Sends the complete position after the redraw, so a jog in either pad ends with the machine
  // being told what the display shows.
  void ShowPair(uint8_t pad) {
    ShowRow(pad == 0 ? 2 : 4);
    ShowRow(pad == 0 ? 3 : 5);
    SendPosition();
  }

  // Needs the window's text origin and the final Mode, so it runs after OpenWindow and after Open
  // has dropped the functions the machine lacks.
  void Layout() {
    const int16_t padLeft[2] = {int16_t(W.X1 + 6), int16_t(W.X1 + 6 + kPadOffset)};
    const int16_t stepY = RowY(7);
    const int16_t fieldY = int16_t(stepY + 28);
    for (uint8_t pad = 0; pad < 2; ++pad) {
      const int base = pad == 0 ? 1 : 13;
      const int16_t x = padLeft[pad];
      B[size_t(base)] = {x, stepY, int16_t(x + 39), int16_t(stepY + 23), "<-"};
      B[size_t(base + 1)] = {int16_t(x + 44), stepY, int16_t(x + 117), int16_t(stepY + 23), ""};
      B[size_t(base + 2)] = {int16_t(x + 122), stepY, int16_t(x + kWideButton - 1), int16_t(stepY + 23), "+>"};
    }
    // The 3 x 3 fields: the XY pad uses all nine, the Z/A pad its cross.
    const int xyCells[9] = {4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A 0 marks a cell without a button, leaving the four corners of the Z/A pad empty.
    const int zaCells[9] = {0, 16, 0, 17, 18, 19, 0, 20, 0};
    for (int cell = 0; cell < 9; ++cell) {
      const int16_t cx = int16_t((cell % 3) * kCellWidth), cy = int16_t(fieldY + (cell / 3) * kCellHeight);
      auto place = [&](int n, int16_t left) {
        B[size_t(n)] = {int16_t(left + cx), cy, int16_t(left + cx + kCellWidth - 1), int16_t(cy + kCellHeight - 1), ""};
      };
      place(xyCells[cell], padLeft[0]);
      if (zaCells[cell] != 0) place(zaCells[cell], padLeft[1]);
    }
    B[8].Caption = "X/Y";
    B[18].Caption = "A/Z";
    const int16_t bottomY = int16_t(fieldY + 3 * kCellHeight + 6);
    // With an extra function the bottom row holds three narrow buttons, otherwise two wide ones,
    // each aligned with its pad.
    const bool extra = (Mode & 3) != 0;
    if (extra) {
      B[27] = {padLeft[0], bottomY, int16_t(padLeft[0] + kNarrowButton - 1), int16_t(bottomY + 23),
               GetText(Mode & 1 ? 1519 : 1520, 10)};
      B[21] = {int16_t(padLeft[0] + kNarrowButton + 2), bottomY, int16_t(padLeft[0] + 2 * kNarrowButton + 1),
               int16_t(bottomY + 23), "Esc"};
      B[22] = {int16_t(padLeft[0] + 2 * kNarrowButton + 4), bottomY, int16_t(padLeft[0] + 3 * kNarrowButton + 3),
               int16_t(bottomY + 23), "OK"};
    } else {
      B[27] = TJogButton{};
      B[21] = {padLeft[0], bottomY, int16_t(padLeft[0] + kWideButton - 1), int16_t(bottomY + 23), "Esc"};
      B[22] = {padLeft[1], bottomY, int16_t(padLeft[1] + kWideButton - 1), int16_t(bottomY + 23), "OK"};
    }
    // Each name is exactly four characters long; Take keeps those four and replaces the rest of
    // the caption.
    static const char* const kTakeNames[4] = {"X = ", "Y = ", "Z = ", "A = "};
    for (int i = 0; i < 4; ++i)
      B[size_t(23 + i)] = {padLeft[1], RowY(2 + i), int16_t(padLeft[1] + kWideButton - 1),
                           int16_t(RowY(2 + i) + kRowHeight - 1), kTakeNames[i] + Value8(Taken[i])};
  }

  void Open(const std::string& title, const std::string& prompt) {
    // An extra function the machine does not offer is removed from Mode, so its button is not laid
    // out. Mode 1 on a type 5 machine, for instance, becomes 0. Measuring also needs a
    // ToolLengthMode of 1.
    if ((Mode & 3) == 1 && !MachineCanDo(M, 1)) Mode &= uint8_t(~3);
    if ((Mode & 3) == 2 && !MachineCanDo(M, 2)) Mode &= uint8_t(~3);
    if ((Mode & 3) == 2 && M.ToolLengthMode != 1) Mode &= uint8_t(~2);
    W.X2 = ScreenLastColumn;
    W.X1 = int16_t(ScreenLastColumn + 1 - kWindowWidth);
    W.Y1 = ScreenLastRow + 1 <= 550 ? 4 : 68;
    W.Rows = 22;
    W.Y2 = int16_t(W.Y1 + 22 * kRowHeight - 5 - 1);
    OpenWindow(W);
    DrawWindowFrame(W, title);
    Layout();
    SetTextJustify(0, kTextTop);
    SetColor(kColourBlack);
    OutTextXY(W.TextX, RowY(1), prompt);
    static const char* const kLabels[4] = {"X =    0000.000", "Y =    0000.000", "Z =    0000.000",
                                           "A =    0000.000"};
    for (int i = 0; i < 4; ++i) OutTextXY(W.TextX, RowY(2 + i), kLabels[i]);
    for (int n = 1; n <= kButtons; ++n) DrawButton(n, false);
    DrawPadFrames();
    // Reaches the X/Y position at Z 0 first; only the following ShowPair sends the real Z. With
    // kJogNoLift the machine goes to the full position directly.
    if (!(Mode & kJogNoLift)) SendAt(Cur[0], Cur[1], 0);
    ShowPair(0);
    ShowPair(1);
    CursorMode = kCursorArrow;
    // Without this wait, the click that opened the window could land on one of its buttons.
    WaitMouseRelease();
  }

  // --- Actions -----------------------------------------------------------------------------
  void Jog(int dx, int dy, int dz, int da) {
    // The step comes from the pad the axis belongs to, so X/Y and Z/A can be jogged with different
    // step sizes.
    const uint8_t pad = (dx != 0 || dy != 0) ? 0 : 1;
    const float step = JogStepSize(Step[pad]);
    // A lower-case axis letter reverses that axis, so the arrow still points the way the operator
    // sees the machine move.
    const int dirs[4] = {M.AxisLetters[0] == 'x' ? -dx : dx, M.AxisLetters[1] == 'y' ? -dy : dy,
                         M.AxisLetters[2] == 'z' ? -dz : dz, M.AxisLetters[3] == 'a' ? -da : da};
    const float travel[4] = {M.TravelX, M.TravelY, M.TravelZ, M.TravelA};
    for (int i = 0; i < 4; ++i) {
      // Each axis stops at 0 and at its travel: from 299.5 with a step of 1 and a travel of 300 it
      // goes to 300, and a further press changes nothing. A diagonal jog may therefore continue
      // along one axis when the other is at its end.
      if (dirs[i] < 0 && Cur[i] > 0) Cur[i] = std::max(0.0f, Cur[i] - step);
      if (dirs[i] > 0 && Cur[i] < travel[i]) Cur[i] = std::min(travel[i], Cur[i] + step);
    }
    ShowPair(pad);
  }

  void ChangeStep(uint8_t pad, int d) {
    // Clamped as an int before the conversion, because -1 would turn into 255 in a uint8_t.
    Step[pad] = uint8_t(std::clamp(int(Step[pad]) + d, 0, int(kLastStep)));
    DrawButton(pad == 0 ? 2 : 14, false);
  }

  // Copies one axis of the current position into the result; jogging alone leaves the result as it
  // was.
  void Take(int i) {
    Taken[i] = Cur[i];
    TJogButton& b = B[size_t(23 + i)];
    b.Caption = b.Caption.substr(0, 4) + Value8(Taken[i]);
    DrawButton(23 + i, false);
  }

  // Does nothing unless following is on, so Accept and Cancel can call it without checking.
  void EndFollow() {
    if (!Follow) return;
    Follow = 0;
    MachineHandModeOff(M);
    DrawButton(27, false);
    CursorMode = kCursorArrow;
  }

  void Accept() {
    bool same = true;
    // Exact comparison works here because both arrays start as copies of the same values. If all
    // are still equal, the operator may have jogged without taking anything, so OK asks first; a
    // no keeps the window open.
    for (int i = 0; i < 4; ++i) same = same && Taken[i] == Caller[i];
    if (same) {
      bool yes = false;
      AskYesNoTwoLines(GetText(15, -39), GetText(855, -39), yes);
      if (!yes) return;
    }
    Result = kAccepted;
    EndFollow();
  }

  void Cancel() {
    bool yes = false;
    AskYesNoText(29, yes);
    if (!yes) return;
    Result = kCancelled;
    EndFollow();
  }

  void Extra() {
    // Button 27 switches following on and off in mode 1.
    if ((Mode & 3) == 1) {
      if (Follow) {
        EndFollow();
        return;
      }
      Follow = 1;
      CursorMode = 255;
      MachineHandModeOn(M);
      // The hand mode could not be started, so only the window's own state is undone and the hand
      // mode is not switched off.
      if (MachineErrorWord != 0) {
        Follow = 0;
        DrawButton(27, false);
        CursorMode = kCursorArrow;
        ShowError(58);
      }
    } else if ((Mode & 3) == 2) {
      const float z = MachineMeasureZ(M);
      // A negative result means no value was measured. A valid one is shown without sending a
      // move, and it still has to be taken to become part of the result.
      if (z >= 0 && z != Cur[2]) {
        Cur[2] = z;
        ShowRow(4);
      }
    }
  }

  void Action(int n) {
    switch (n) {
      case 1: ChangeStep(0, -1); break;
      case 3: ChangeStep(0, 1); break;
      // The upper row of the X/Y pad raises Y, whereas the upper arrow of the Z/A pad (16) lowers
      // the Z value and the lower one (20) raises it.
      case 4: Jog(-1, 1, 0, 0); break;
      case 5: Jog(0, 1, 0, 0); break;
      case 6: Jog(1, 1, 0, 0); break;
      case 7: Jog(-1, 0, 0, 0); break;
      case 9: Jog(1, 0, 0, 0); break;
      case 10: Jog(-1, -1, 0, 0); break;
      case 11: Jog(0, -1, 0, 0); break;
      case 12: Jog(1, -1, 0, 0); break;
      case 13: ChangeStep(1, -1); break;
      case 15: ChangeStep(1, 1); break;
      case 16: Jog(0, 0, -1, 0); break;
      case 17: Jog(0, 0, 0, -1); break;
      case 19: Jog(0, 0, 0, 1); break;
      case 20: Jog(0, 0, 1, 0); break;
      case 21: Cancel(); break;
      case 22: Accept(); break;
      case 23: Take(0); break;
      case 24: Take(1); break;
      // Checked again because Click and Key let 25 and 26 through as soon as either Z or A is
      // enabled.
      case 25: if (Flags & kJogZ) Take(2); break;
      case 26: if (Flags & kJogA) Take(3); break;
      case 27: Extra(); break;
      default: break;
    }
  }

  bool Repeats(int n) const { return (n >= 1 && n <= 20) || (n >= 23 && n <= 26); }

  void SetActivePad(uint8_t pad) {
    if (pad == 1 && !ZaEnabled()) return;
    if (pad == ActivePad) return;
    ActivePad = pad;
    DrawPadFrames();
  }

  // A click on button n, repeated while the left button stays down: the
  // first repeat after 0.80 s, then every 0.05 s, on the program's clock.
  void Click(int n) {
    // While following, the hand control determines the position, so both pads are locked; taking
    // values, OK, Esc and button 27 still work.
    if (Follow && n <= 20) return;
    if (n >= 1 && n <= 12) SetActivePad(0);
    if (n >= 13 && n <= 20) {
      if (!ZaEnabled()) return;
      SetActivePad(1);
    }
    if ((n == 25 || n == 26) && !ZaEnabled()) return;
    if (!Repeats(n)) {
      DrawButton(n, true);
      Action(n);
      // After OK or Esc the window is about to close, so the button is not drawn released. Button
      // 27 waits for the release, so that one press does not toggle it repeatedly.
      if (Result == kRunning) DrawButton(n, false);
      if (n != 21 && n != 22) WaitMouseRelease();
      return;
    }
    RepeatWhileLeftHeld(
        [&] {
          DrawButton(n, true);
          Action(n);
          DrawButton(n, false);
        },
        kFirstRepeatMs, kRepeatMs);
  }

  // The digits lie as on a numeric keypad, and G, H, I, K, M, O, P and Q are the codes of the
  // cursor block: H up, P down, K left, M right. On the Z/A pad the corner keys give 0, meaning no
  // button.
  int KeyButton(uint8_t key) const {
    const bool xy = ActivePad == 0;
    switch (key) {
      case '-': return xy ? 1 : 13;
      case '+': return xy ? 3 : 15;
      case '7': case 'G': return xy ? 4 : 0;
      case '8': case 'H': return xy ? 5 : 16;
      case '9': case 'I': return xy ? 6 : 0;
      case '4': case 'K': return xy ? 7 : 17;
      case '6': case 'M': return xy ? 9 : 19;
      case '1': case 'O': return xy ? 10 : 0;
      case '2': case 'P': return xy ? 11 : 20;
      case '3': case 'Q': return xy ? 12 : 0;
      case 'E': return 22;
      case 'X': return 23;
      case 'Y': return 24;
      case 'Z': return 25;
      case 'A': return 26;
      default: return 0;
    }
  }

  void Key(uint8_t key) {
    // Only a pass of the loop without a key or a button hit gets here, so the position is resent
    // only when the operator is idle.
    if (key == 0 || key == kNoKey) {
      IdleResend();
      return;
    }
    // Tab switches between the pads; L and R pick one directly.
    if (key == 9) {
      SetActivePad(ActivePad == 0 ? 1 : 0);
      return;
    }
    if (key == 'L') {
      SetActivePad(0);
      return;
    }
    if (key == 'R') {
      SetActivePad(1);
      return;
    }
    const int n = KeyButton(key);
    if (n == 0) return;
    if (Follow && n <= 20) return;
    if ((n == 25 || n == 26) && !ZaEnabled()) return;
    Action(n);
  }

  void IdleResend() {
    if (M.Type != 0) return;
    const uint32_t now = GetTicks();
    // The unsigned difference stays correct when the tick counter wraps round to 0. A negative
    // resend time counts as 0.
    if (now - LastIdleSend > uint32_t(std::max<int16_t>(int16_t(M.MimakiResendMs), 0))) {
      LastIdleSend = now;
      SendPosition();
    }
  }

  void FollowStep() {
    float x = 0, y = 0;
    // A result of 0 means there is no new position. The driver is handed the failure counter,
    // which is examined below.
    if (MachineReadHandPosition(M, x, y, &FollowFailures) != 0) {
      // The inner max keeps the upper limit from falling below the lower one, which std::clamp
      // does not allow.
      x = std::clamp(x, 0.0f, std::max(0.0f, float(M.TravelX)));
      y = std::clamp(y, 0.0f, std::max(0.0f, float(M.TravelY)));
      if (x != Cur[0] || y != Cur[1]) {
        Cur[0] = x;
        Cur[1] = y;
        // Drawn without ShowPair on purpose of direction: the position comes from the machine
        // here, so it is not sent back as a move.
        ShowRow(2);
        ShowRow(3);
      }
    }
    // The third counted failure ends following with a message; the counter starts from 0 for the
    // next attempt.
    if (FollowFailures > 2) {
      WriteTextCellPlain(1, 2, GetText(42, -39), kColourActive, 261);
      EndFollow();
      FollowFailures = 0;
    }
  }

  void Loop() {
    LastIdleSend = GetTicks();
    while (Result == kRunning) {
      // Remembered before the poll, because TrackMouse may move the pointer for a cursor key and
      // may change the pending error code for Escape.
      const int16_t oldX = MouseX, oldY = MouseY;
      const int32_t pending = PendingErrorCode;
      TrackMouse();
      uint8_t buttons = MouseButtonState;
      // The poll turns Enter, J, O and Y into a left click and Escape and N
      // into a right one; here they are keys of the window's own table.
      if (ExtendedKey == 0 && InputKey != kNoKey) {
        switch (InputKey) {
          case 13: case 'J': case 'O': case 'Y':
            // The simulated click is removed, or Y would press whatever button lies under the
            // pointer instead of taking the Y value.
            buttons = uint8_t(buttons & ~kButtonLeft);
            MouseButtonState = buttons;
            break;
          case 27: case 'N':
            buttons = uint8_t(buttons & ~kButtonRight);
            MouseButtonState = buttons;
            // Escape and N must not leave behind an error code raised by the poll; only Close
            // reports a cancel.
            PendingErrorCode = pending;
            break;
          default: break;
        }
      }
      int hit = 0;
      if (buttons & kButtonLeft)
        for (int n = 1; n <= kButtons && hit == 0; ++n)
          if (B[size_t(n)].Contains(MouseX, MouseY)) hit = n;
      if (hit != 0) {
        Click(hit);
      } else {
        const uint8_t key = InputKey;
        const bool cursorKey = std::string("GHIKMOPQ").find(char(key)) != std::string::npos;
        // Cursor keys jog the machine here, so the pointer goes back to where it was before the
        // poll.
        if (cursorKey && (MouseX != oldX || MouseY != oldY)) SetMousePos(oldX, oldY);
        Key(key);
      }
      if (Result == kRunning && (buttons & kButtonRight)) Cancel();
      if (Result == kRunning && Follow) FollowStep();
      // Pauses only when there was no input, which spares the processor without slowing down held
      // keys or buttons.
      if (Result == kRunning && InputKey == kNoKey && !(buttons & (kButtonLeft | kButtonRight))) Delay(10);
    }
  }

  void Close(float& x, float& y, float& z, float& a) {
    // Leaves at Z 0 above the current position, not the taken one, because the machine stands at
    // Cur.
    if (!(Mode & kJogNoLift)) SendAt(Cur[0], Cur[1], 0);
    if (Result == kAccepted) {
      x = Taken[0], y = Taken[1], z = Taken[2], a = Taken[3];
    } else {
      // The caller's variables stay untouched on a cancel, so this code is the only sign of it.
      PendingErrorCode = 1;
    }
    CursorMode = kCursorArrow;
    HideCursor();
    CloseWindow(W);
  }
};

}  // namespace

void JogWindow(const std::string& title, const std::string& prompt, float& x, float& y, float& z,
               float& a, TMachineRec& machine, uint8_t mode, uint8_t flags) {
  // The window sets its own cursor modes, so the caller's is restored at the very end.
  const uint8_t savedCursor = CursorMode;
  TJogWindow w(machine, mode, flags, {x, y, z, a});
  w.Open(title, prompt);
  JogRecord.title = title;
  JogRecord.prompt = prompt;
  JogRecord.open = true;
  ++JogRecord.openedCount;
  w.Loop();
  w.Close(x, y, z, a);
  JogRecord.open = false;
  CursorMode = savedCursor;
}

const TJogWindowRecord& LastJogWindow() { return JogRecord; }

void InputPointPosition(TMachineRec& machine, TElementRec& point) {
  // The window edits copies: the packed record's fields are never bound to
  // references.
  float a = 0, x = point.X, y = point.Y, z = point.Z;
  JogWindow(GetText(9759, -39), GetText(9760, -39) + " XYZ", x, y, z, a, machine,
            machine.ReadProbePoints == 'J' ? 1 : 0, 15);
  // Written back even after a cancel, which is harmless because the copies then still hold the
  // point's own values.
  point.X = x;
  point.Y = y;
  point.Z = z;
}

void RunPositionInput(const std::string& title, const std::string& prompt, uint8_t flags,
                      uint8_t mode, float& x, float& y, float& z, float& a, float /*length*/,
                      TMachineRec& machine, const TToolRec* openArgument, uint8_t work) {
  TMachineRec& m = machine;
  // These types have no machine to jog: type 1 has no driver and type 3 writes a program file.
  if (m.Type == 1 || m.Type == 3) {
    ShowWarning(GetText(9758, -39));
    return;
  }
  // Type 10 works without Z and A here, so the window greys them and they are not written back.
  if (m.Type == 10) flags &= uint8_t(~(kJogZ | kJogA));
  if (!(flags & kJogEnabled)) return;
  if ((flags & kJogCheckStation) && m.StationInSpindle != m.ToolInUse) {
    ShowWarning(GetText(1517, -39) + "\r\n" + GetText(1518, -39));
    return;
  }
  std::string shownPrompt = prompt;
  if (shownPrompt.empty()) {
    shownPrompt = GetText(9760, -39) + " ";
    static const char* const kAxes[4] = {"X", "Y", "Z", "A"};
    // The axis flags are bits 0 to 3 in the order of the names, so X, Y and Z (1 + 2 + 4 = 7) give
    // "XYZ".
    for (int i = 0; i < 4; ++i)
      if (flags & (1 << i)) shownPrompt += kAxes[i];
  }
  float v[4] = {x, y, z, a};

  const char aux1 = m.Aux1, aux2 = m.Aux2, pause = m.PauseAtOpen;
  // The driver sees these three settings as off during the opening only; they are restored
  // straight afterwards so that the machine record keeps the user's choice.
  m.Aux1 = m.Aux2 = m.PauseAtOpen = 'N';
  MachineOpen(m, openArgument);
  m.Aux1 = aux1, m.Aux2 = aux2, m.PauseAtOpen = pause;

  if (m.Type == 5) {
    TElementRec p{0, x, y, z};
    MachineQueryPosition(p, m);
    x = p.X, y = p.Y, z = p.Z;
    auto line = [](const char* name, float value) {
      std::string t;
      RealToText(10, 3, t, value);
      return std::string(name) + t;
    };
    const std::string text = GetText(2715, 29) + "\r\n" + line("X= ", x) + "\r\n" + line("Y= ", y) +
                             "\r\n" + line("Z= ", z) + "\r\n" + GetText(44, -39);
    // A yes accepts the position the machine reported and skips the window. Otherwise the window
    // starts from the reported X and Y but keeps the caller's Z.
    if (AskYesNo(text)) {
      MachineClose(m, false);
      ReportMachineError();
      return;
    }
    v[0] = x, v[1] = y;
  }

  if (work) {
    // Parks at Z 0 before work is switched off, and again before it is switched on after the
    // window.
    if (flags & kJogParkAroundWork) MachineMove(m, 1, m.ParkX, m.ParkY, 0);
    MachineWorkOff(m);
  }
  // A link that failed on the way in is closed and its failure shown.
  if (MachineErrorWord != 0) {
    MachineClose(m, false);
    ReportMachineError();
    return;
  }
  // The window works on copies, so that only the enabled axes reach the caller afterwards; after a
  // cancel the copies still hold their starting values.
  JogWindow(title, shownPrompt, v[0], v[1], v[2], v[3], m, mode, flags);
  float* targets[4] = {&x, &y, &z, &a};
  for (int i = 0; i < 4; ++i)
    if (flags & (1 << i)) *targets[i] = v[i];
  m.LastX = x;
  m.LastY = y;
  if (!(flags & kJogNoParkQuestion)) {
    bool yes = false;
    AskYesNoText(1209, yes);
    if (yes) {
      // Two moves: across to the park position at Z 0 first, and only there to the park height.
      MachineMove(m, 1, m.ParkX, m.ParkY, 0);
      MachineMove(m, 1, m.ParkX, m.ParkY, m.ParkZ);
      m.LastX = m.ParkX;
      m.LastY = m.ParkY;
    }
  }
  if (work) {
    if (flags & kJogParkAroundWork) MachineMove(m, 1, m.ParkX, m.ParkY, 0);
    MachineWorkOn(m);
  }
  MachineClose(m, false);
  ReportMachineError();
}

}  // namespace zarn
