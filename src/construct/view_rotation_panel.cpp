/*
 * Lets the user turn and tilt the 3D view with a mouse-driven panel and hands the outcome back as
 * an exit code. A call to ViewRotationPanel loads the stored settings, lays out and draws the
 * panel, then polls the mouse until a button sets an exit code or the right button ends the loop.
 * While docked, a direction step ends the call so that the caller can redraw, and the panel stays
 * open in between. RotationPanel holds what must outlive such a call: the open window, the repeat
 * timing and whether the mouse button was already down.
 */
#include "construct/view_rotation_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "ui/pointer_input.h"
#include "ui/view_direction_panel.h"

namespace zarn {

std::unique_ptr<TRotationPanelRec> RotationPanel;

namespace {

constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
// The docked column: its width and its band below the drawing area's top.
constexpr int16_t kColumnWidth = 176;
constexpr int16_t kDockedTop = 160;
constexpr int16_t kDockedBottom = 412;

// Indexed by button number, so the order must follow the enum. The entries for 0, 1, 2 and 7 are
// placeholders: DrawPanelButton handles buttons 1, 2 and 7 in branches of their own before it
// reaches this table.
constexpr const char* kArrowPictures[12] = {"", "", "", "DrehenLiOb", "DrehenOben", "DrehenReOb",
                                            "DrehenLinks", "", "DrehenRechts", "DrehenLiUn",
                                            "DrehenUnten", "DrehenReUn"};
constexpr const char* kKindPictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

void Place(TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  b = ActiveButton(x1, y1, x2, y2);
}

bool IsArrow(int n) { return n >= kRotUpLeft && n <= kRotDownRight && n != kRotMode; }

// The old panel's drawing helpers work on their own layout: the read-outs
// sit above the block, the preview left of it.
TViewPanelLayout HelperLayout(const TRotationPanelLayout& l) {
  TViewPanelLayout h;
  h.Window = l.Window;
  h.GridX = l.BlockX;
  h.Origin = int16_t(l.BlockY - 40);
  return h;
}

// Draws one button by its number, testing the special ones first and leaving the direction arrows
// for the last branch. Passing pressed as false raises a button again, except for the kind button
// that matches kind, which stays down to show the current choice.
void DrawPanelButton(TRotationPanelLayout& l, int n, uint8_t mode, int16_t kind, bool pressed) {
  TButtonRec& b = l.Buttons[size_t(n)];
  if (n == kRotPlacement) {
    if (l.Docked) {
      DrawIconButton(GetText(10087, -39), "_ProjNorm1", b, kSurfaceFill, kBlack, pressed);
    } else {
      DrawIconButton(GetText(10088, -39), "ProjNormZoom", b, kSurfaceFill, kBlack, pressed);
    }
  } else if (n == kRotZoom) {
    DrawIconButton(" ", "ProjNZoom", b, kSurfaceFill, kBlack, pressed);
  } else if (n == kRotMode) {
    const int16_t fill = PositionModeColour(mode);
    DrawButton(GetText(kTextPositionModeButton, -39), b, fill, fill == kBlack ? kWhite : kBlack, pressed);
  } else if (n == kRotOk) {
    DrawIconButton("OK", "OK", b, kSurfaceFill, kBlack, pressed);
  } else if (n == kRotEsc) {
    DrawIconButton("Esc", "Abbruch", b, kSurfaceFill, kBlack, pressed);
  } else if (n >= kRotFirstKind) {
    const int k = n - kRotFirstKind + 1;
    DrawButton(" ", b, kSurfaceFill, kBlack, pressed || k == kind);
    DrawBitmapResource(b.X1 + 3, b.Y1 + 3, 72, 48, kKindPictures[k - 1],
                       platform::kRop3SrcCopy);
  } else {
    DrawIconButton(" ", kArrowPictures[n], b, kSurfaceFill, kBlack, pressed);
  }
}

void DrawPanel(TRotationPanelLayout& l, float turn, float tilt, uint8_t mode, int16_t kind) {
  HideCursor();
  const TWindowRec& w = l.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  const int last = l.KindButtons ? kRotButtonCount : kRotEsc;
  for (int n = 1; n <= last; ++n) DrawPanelButton(l, n, mode, kind, false);
  const TViewPanelLayout h = HelperLayout(l);
  DrawViewAngles(h, turn, tilt);
  if (!l.Docked) DrawViewPreview(h, turn, tilt);
}

void OpenPanel(TRotationPanelLayout& l) {
  OpenWindow(l.Window);
  RotationPanel->Window = l.Window;
  RotationPanel->Open = 1;
}

// Dropping the record also forgets the repeat timing, so the next call starts with a new record
// that counts the mouse button as released.
void ClosePanel() {
  HideCursor();
  if (RotationPanel && RotationPanel->Open) CloseWindow(RotationPanel->Window);
  RotationPanel.reset();
}

uint64_t Now() { return platform::CurrentClock().NowMs(); }

}  // namespace

TViewSettings ReadViewSettings() {
  std::vector<uint8_t> s(kViewSettingsSize);
  ReadSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  TViewSettings v;
  // The fields lie at odd byte offsets such as 87 and 115, so they are copied bytewise; reading
  // them through a float pointer would be a misaligned access.
  std::memcpy(&v.Tilt, &s[kViewTiltByte], 4);
  std::memcpy(&v.Turn, &s[kViewTurnByte], 4);
  std::memcpy(&v.Placement, &s[kViewPlacementByte], 2);
  v.DisplayMode = s[kViewDisplayModeByte];
  std::memcpy(&v.ZLevel, &s[kViewZLevelByte], 4);
  return v;
}

void WriteViewSettings(const TViewSettings& v) {
  std::vector<uint8_t> s(kViewSettingsSize);
  ReadSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  std::memcpy(&s[kViewTiltByte], &v.Tilt, 4);
  std::memcpy(&s[kViewTurnByte], &v.Turn, 4);
  std::memcpy(&s[kViewPlacementByte], &v.Placement, 2);
  s[kViewDisplayModeByte] = v.DisplayMode;
  std::memcpy(&s[kViewZLevelByte], &v.ZLevel, 4);
  WriteSection(kViewSettingsSection, s.data(), kViewSettingsSize);
}

TRotationPanelLayout LayOutRotationPanel(bool docked, bool kindButtons, const TWindowRec* kept) {
  TRotationPanelLayout l;
  l.Docked = docked;
  l.KindButtons = kindButtons && !docked;
  TWindowRec& w = l.Window;
  if (docked) {
    w.X1 = int16_t(ScreenLastColumn - kColumnWidth);
    w.X2 = ScreenLastColumn;
    w.Y1 = int16_t(ScreenTop + kDockedTop);
    w.Y2 = int16_t(ScreenTop + kDockedBottom);
    l.BlockX = int16_t((w.X1 + w.X2) / 2 - 62);
    l.BlockY = int16_t(w.Y1 + 44);
  } else {
    if (kept != nullptr) {
      w.X1 = kept->X1;
      w.X2 = kept->X2;
      w.Y1 = kept->Y1;
      w.Y2 = kept->Y2;
    } else {
      const int32_t cx = (ScreenLastColumn + 1) / 2;
      const int32_t cy = (ScreenLastRow + 1) / 2;
      // Division truncates towards zero, as the panel's column must.
      w.X1 = int16_t((cx - 169) / 8 * 8);
      w.X2 = int16_t(w.X1 + 338);
      // The extra 62 pixels for the kind buttons are added at the top: cy - 208 + 102 and cy - 146
      // + 40 both put the direction block at cy - 106.
      w.Y1 = int16_t(cy - (l.KindButtons ? 208 : 146));
      w.Y2 = int16_t(cy + 98);
    }
    l.BlockX = int16_t(w.X2 - 123);
    l.BlockY = int16_t(w.Y1 + (l.KindButtons ? 102 : 40));
  }
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));

  const int32_t x = l.BlockX, y = l.BlockY;
  Place(l.Buttons[kRotPlacement], x, y, x + 60, y + 40);
  Place(l.Buttons[kRotZoom], x + 60, y, x + 120, y + 40);
  // Buttons 3 to 11 fill a 3 by 3 block row by row. Button 8, for example, has offset 5: column 5
  // % 3 = 2 and row 5 / 3 = 1, so it sits right of the mode button.
  for (int n = kRotUpLeft; n <= kRotDownRight; ++n) {
    const int32_t bx = x + 40 * ((n - kRotUpLeft) % 3);
    const int32_t by = y + 40 + 40 * ((n - kRotUpLeft) / 3);
    Place(l.Buttons[size_t(n)], bx, by, bx + 40, by + 40);
  }
  Place(l.Buttons[kRotOk], x, y + 160, x + 60, y + 200);
  Place(l.Buttons[kRotEsc], x + 60, y + 160, x + 120, y + 200);
  if (l.KindButtons) {
    // The 30 pixels are five gaps of 6. A window 338 pixels wide gives q = 77, which holds the 72
    // pixel picture drawn 3 pixels in from the edge.
    const int32_t q = (w.X2 - w.X1 - 30) / 4;
    for (int k = 0; k < 4; ++k) {
      const int32_t bx = w.X1 + 6 + k * (q + 6);
      Place(l.Buttons[size_t(kRotFirstKind + k)], bx, w.Y1 + 6, bx + q, w.Y1 + 6 + 54);
    }
  }
  return l;
}

int RotationPanelButtonAt(const TRotationPanelLayout& l, int32_t x, int32_t y) {
  const int last = l.KindButtons ? kRotButtonCount : kRotEsc;
  for (int n = 1; n <= last; ++n) {
    const TButtonRec& b = l.Buttons[size_t(n)];
    if (b.State == 1 && ButtonContains(b, x, y)) return n;
  }
  return 0;
}

void ViewRotationPanel(float& turn, float& tilt, int16_t& projectionKind, uint8_t& exitCode,
                       uint8_t& displayMode) {
  HideCursor();
  CursorMode = kCursorArrow;
  TViewSettings settings = ReadViewSettings();
  turn = settings.Turn;
  tilt = settings.Tilt;
  // Masking keeps a stored byte within the four modes the panel cycles through; 5, for example,
  // becomes 1.
  displayMode = settings.DisplayMode & 3;
  bool docked = settings.Placement != 1;
  const bool kinds = projectionKind > 0;

  if (!RotationPanel) RotationPanel = std::make_unique<TRotationPanelRec>();
  const bool wasOpen = RotationPanel->Open != 0;
  TRotationPanelLayout l =
      LayOutRotationPanel(docked, kinds, wasOpen && !docked ? &RotationPanel->Window : nullptr);
  if (wasOpen && (RotationPanel->Window.X1 != l.Window.X1 ||
                  RotationPanel->Window.Y1 != l.Window.Y1 ||
                  RotationPanel->Window.X2 != l.Window.X2)) {
    // The placement changed since the panel was left open.
    CloseWindow(RotationPanel->Window);
    RotationPanel->Open = 0;
  }
  if (!RotationPanel->Open) {
    OpenPanel(l);
  } else {
    l.Window = RotationPanel->Window;
  }
  DrawPanel(l, turn, tilt, displayMode, projectionKind);

  // settings still holds the Z level read at the start of the call, so writing the record back
  // leaves that field as it was read.
  auto store = [&] {
    settings.Turn = turn;
    settings.Tilt = tilt;
    settings.DisplayMode = displayMode;
    settings.Placement = docked ? 0 : 1;
    WriteViewSettings(settings);
  };
  auto relayout = [&] {
    HideCursor();
    CloseWindow(RotationPanel->Window);
    RotationPanel->Open = 0;
    l = LayOutRotationPanel(docked, kinds);
    OpenPanel(l);
    DrawPanel(l, turn, tilt, displayMode, projectionKind);
  };

  exitCode = 0;
  uint32_t paints = MainWindowPaintCount;
  do {
    TrackMouse();
    // A repaint of the main window may have painted over the panel, so it is drawn again. When
    // docked, the call also returns, because the view beside the panel is the caller's to redraw.
    if (MainWindowPaintCount != paints) {
      paints = MainWindowPaintCount;
      DrawPanel(l, turn, tilt, displayMode, projectionKind);
      if (docked) {
        exitCode = kRotExitDocked;
        break;
      }
    }
    if (MouseButtonState != kButtonLeft) {
      // A release arms the next press as a fresh one. The continue goes to the loop's condition,
      // which is where the right button ends the loop.
      RotationPanel->NoButtonHeld = 1;
      RotationPanel->RepeatDelayMs = std::min(RotationPanel->RepeatDelayMs, kRepeatNextMs);
      continue;
    }
    const int hit = RotationPanelButtonAt(l, CursorX, CursorY);
    // A press counts as fresh once, even when it lands beside the buttons. Dragging it onto OK
    // afterwards therefore does nothing, and a direction button held across two docked calls goes
    // on repeating instead of starting over.
    const bool fresh = RotationPanel->NoButtonHeld != 0;
    RotationPanel->NoButtonHeld = 0;
    if (hit == 0) continue;
    if (!fresh) {
      // Only the direction buttons repeat while held.
      if (!IsArrow(hit)) continue;
      // After a fresh step the delay is 500 ms. If a docked caller spends 200 ms redrawing, the
      // next call sleeps the remaining 300 and then steps again; from then on the delay is 70 ms.
      const uint64_t due = RotationPanel->LastChangeMs + RotationPanel->RepeatDelayMs;
      const uint64_t now = Now();
      if (now < due) {
        platform::SleepMs(uint32_t(due - now));
        continue;  // look again whether the button is still held
      }
    }

    HideCursor();
    if (hit != kRotMode) DrawPanelButton(l, hit, displayMode, projectionKind, true);
    if (IsArrow(hit)) {
      // Both tables are indexed by button number. A corner button changes both angles at once:
      // button 3, up left, gives turn -1 step and tilt +1 step.
      static constexpr int kTurnStep[12] = {0, 0, 0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
      static constexpr int kTiltStep[12] = {0, 0, 0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
      const float oldTurn = turn, oldTilt = tilt;
      turn += kViewAngleStep * float(kTurnStep[hit]);
      tilt += kViewAngleStep * float(kTiltStep[hit]);
      LimitViewAngles(turn, tilt);
      if (turn != oldTurn || tilt != oldTilt) {
        const TViewPanelLayout h = HelperLayout(l);
        DrawViewAngles(h, turn, tilt);
        if (!docked) DrawViewPreview(h, turn, tilt);
      }
      RotationPanel->LastChangeMs = Now();
      RotationPanel->RepeatDelayMs = fresh ? kRepeatFirstMs : kRepeatNextMs;
      if (docked) exitCode = kRotExitRedraw;
    } else {
      switch (hit) {
        case kRotPlacement:
          docked = !docked;
          relayout();
          // Docking ends the call and stores the placement at once; a switch to floating stays in
          // the loop and is stored by a later OK.
          if (docked) {
            exitCode = kRotExitDocked;
            store();
          }
          break;
        case kRotZoom:
          exitCode = kRotExitZoom;
          // The panel docks first so that it does not cover the drawing while the zoom window is
          // chosen, and the stored placement brings it back docked.
          if (!docked) {
            docked = true;
            relayout();
          }
          store();
          break;
        case kRotMode:
          displayMode = uint8_t((displayMode + 1) % 4);
          DrawPanelButton(l, kRotMode, displayMode, projectionKind, false);
          // Waiting here makes one click advance the mode by one step, and since the release is
          // used up, the next press is marked as fresh by hand.
          WaitMouseRelease();
          RotationPanel->NoButtonHeld = 1;
          if (docked) exitCode = kRotExitRedraw;
          break;
        case kRotOk:
          exitCode = docked ? kRotExitOkDocked : kRotExitOk;
          store();
          break;
        case kRotEsc:
          exitCode = kRotExitCancel;
          break;
        default:
          if (hit >= kRotFirstKind && hit <= kRotButtonCount) {
            const int16_t old = projectionKind;
            projectionKind = int16_t(hit - kRotFirstKind + 1);
            // projectionKind already holds the new kind, so drawing the old button raises it; the
            // new one is drawn pressed by the shared call after the switch.
            if (old >= 1 && old <= 4) DrawPanelButton(l, kRotFirstKind + old - 1, displayMode,
                                                      projectionKind, false);
          }
          break;
      }
    }
    if (hit != kRotMode && hit != kRotPlacement && exitCode != kRotExitZoom) {
      DrawPanelButton(l, hit, displayMode, projectionKind, false);
    }
  } while (MouseButtonState != kButtonRight && exitCode == 0);
  // Leaving the loop without a code means the right button was pressed, which counts as cancel.
  if (exitCode == 0) exitCode = kRotExitCancel;

  // A zoom without projection kinds comes back for the next call; the path
  // layers' view (kind -1) ends its loop on a zoom, so the panel goes.
  const bool stays = exitCode == kRotExitRedraw || exitCode == kRotExitDocked ||
                     (exitCode == kRotExitZoom && projectionKind == 0);
  const bool closes = exitCode == kRotExitOk || exitCode == kRotExitCancel ||
                      exitCode == kRotExitOkDocked ||
                      (exitCode == kRotExitZoom && projectionKind != 0);
  if (stays) {
    RotationPanel->LastChangeMs = Now();
  } else if (closes) {
    ClosePanel();
  }
  HideCursor();
}

}  // namespace zarn
