/*
 * Shows a window in which the user picks one of the dialect names from the NC settings, and leaves
 * the result in two globals. TDialectChooserState holds the list, its order and the scroll
 * position and does no drawing; RunDialectChooser polls the mouse, passes clicks on to it and
 * redraws the window from it. Drawing and hit tests share the rectangles from Layout. A click on a
 * row sets the name alone and the index follows on OK, so the index tells whether a choice was
 * confirmed, with -1 for none.
 */
#include "ncout/dialect_chooser.h"

#include <algorithm>
#include <cctype>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ncout/nc_settings.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

std::string ChosenDialectName;
int32_t ChosenDialectIndex = -1;

namespace {

// Byte comparison without regard to case (ASCII letters).
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

TDialectChooserState::TDialectChooserState() {
  // The globals outlive the window, so a choice from an earlier call has to be cleared first.
  ClearChoice();
  Fill(false);
}

void TDialectChooserState::ClearChoice() {
  ChosenDialectName.clear();
  ChosenDialectIndex = -1;
  label_.clear();
}

void TDialectChooserState::Fill(bool sorted) {
  TExternalSetupRec setup{};
  ReadNcSetup(setup);
  list_.clear();
  for (int d = 0; d < kChooserDialects; ++d) list_.push_back(DialectName(setup, d));
  // The stable sort leaves names that differ only in case in their number order.
  if (sorted) std::stable_sort(list_.begin(), list_.end(), LessIgnoringCase);
  sorted_ = sorted;
  position_ = 0;
}

void TDialectChooserState::NumberOrder() {
  ClearChoice();
  Fill(false);
}

void TDialectChooserState::NameOrder() {
  ClearChoice();
  Fill(true);
}

std::string TDialectChooserState::RowText(int row) const {
  const int i = position_ + row;
  // At position 5, row 2 shows entry 7; rows beyond the end of the list give an empty text.
  if (row < 0 || row >= kChooserRows || i >= int(list_.size())) return {};
  return list_[size_t(i)];
}

void TDialectChooserState::ClickRow(int row) {
  if (row < 0 || row >= kChooserRows) return;
  // A click on an empty row stores an empty name, which counts as no choice.
  ChosenDialectName = RowText(row).substr(0, kDialectNameLength);
  label_ = " " + ChosenDialectName;
}

void TDialectChooserState::Scroll(int position) {
  position_ = std::clamp(position, 0, kChooserLastPosition);
  // Only the label goes; the chosen name stays, so its row is marked again once it scrolls back
  // into view.
  label_.clear();
}

void TDialectChooserState::Ok() {
  if (ChosenDialectName.empty()) return;
  TExternalSetupRec setup{};
  ReadNcSetup(setup);
  // A row's place says nothing about the dialect number once the list is sorted, so the number is
  // looked up by name; of equal names the first counts.
  for (int d = 0; d < kChooserDialects; ++d)
    if (DialectName(setup, d) == ChosenDialectName) {
      ChosenDialectIndex = d;
      return;
    }
}

void TDialectChooserState::Esc() { ClearChoice(); }

// --- The window ------------------------------------------------------------------------

namespace {

constexpr int16_t kFormWidth = 390, kFormHeight = 446, kCaptionHeight = 24;
constexpr int16_t kFormLeft = 30, kFormTop = 30;
constexpr uint32_t kPanelRGB = 15462129, kLabelRGB = 0x00E8E8E8, kWhiteRGB = 0x00FFFFFF;
constexpr uint32_t kBlackRGB = 0, kPickRGB = 0x00F0C8A0, kTrackRGB = 0x00D8D8D8;
constexpr int16_t kBlack = 274, kSurfaceFill = 260;
constexpr uint32_t kGreyRGB = 0x00909090;
constexpr int16_t kRowHeight = 20, kScrollWidth = 17;

struct TChooserLayout {
  TWindowRec Window;
  int16_t X = 0, Y = 0;  // the client area's corner
  TButtonRec Rows[kChooserRows];
  TButtonRec Track, LineUp, LineDown, Number, Name, Ok, Esc;
};

TButtonRec Box(int x1, int y1, int x2, int y2) {
  TButtonRec b;
  b.State = 1;
  b.X1 = int16_t(x1);
  b.Y1 = int16_t(y1);
  b.X2 = int16_t(x2);
  b.Y2 = int16_t(y2);
  return b;
}

TChooserLayout Layout() {
  TChooserLayout l;
  l.Window.X1 = kFormLeft;
  l.Window.Y1 = kFormTop;
  l.Window.X2 = kFormLeft + kFormWidth;
  l.Window.Y2 = kFormTop + kCaptionHeight + kFormHeight;
  l.Window.Rows = int16_t((kCaptionHeight + kFormHeight) / 16 + 2);
  l.X = kFormLeft;
  l.Y = kFormTop + kCaptionHeight;
  const int panelX = l.X + 5, panelY = l.Y + 25;
  for (int r = 0; r < kChooserRows; ++r)
    l.Rows[r] = Box(panelX + 5, panelY + 5 + r * kRowHeight, panelX + 205,
                    panelY + 5 + (r + 1) * kRowHeight - 1);
  const int barX = panelX + 210;
  l.LineUp = Box(barX, panelY, barX + kScrollWidth, panelY + kScrollWidth);
  l.LineDown = Box(barX, panelY + 370 - kScrollWidth, barX + kScrollWidth, panelY + 370);
  // The track fills the space between the arrows without touching them: it runs from Y 97 to 431,
  // while the upper arrow ends at 96 and the lower one starts at 432.
  l.Track = Box(barX, panelY + kScrollWidth + 1, barX + kScrollWidth, panelY + 370 - kScrollWidth - 1);
  const int bx = l.X + 255;
  l.Number = Box(bx, panelY, bx + 120, panelY + 40);
  l.Name = Box(bx, panelY + 50, bx + 120, panelY + 90);
  l.Ok = Box(bx, panelY + 280, bx + 120, panelY + 320);
  l.Esc = Box(bx, panelY + 330, bx + 120, panelY + 370);
  return l;
}

void Text(int x, int y, const std::string& s, uint32_t rgb) {
  SetColorRGB(rgb);
  SetTransparentText(true);
  OutTextArial(x, y, s);
  ResetWriteMode();
}

void DrawArrow(const TButtonRec& b, bool up) {
  DrawButton("", b, kSurfaceFill, kBlack, false);
  const int cx = (b.X1 + b.X2) / 2, cy = (b.Y1 + b.Y2) / 2;
  // Four lines, each wider by a pixel on both sides, form the triangle from its tip; the down
  // arrow stacks them upwards.
  for (int i = 0; i < 4; ++i) {
    const int y = up ? cy - 2 + i : cy + 2 - i;
    FillBarRGB(cx - i, y, cx + i, y, kBlackRGB);
  }
}

// An order button, its caption grey while it is disabled.
void DrawOrderButton(const TButtonRec& b, const std::string& caption, bool enabled) {
  DrawButton("", b, kSurfaceFill, kBlack, false);
  const int width = TextWidthArial(caption);
  Text((b.X1 + b.X2 - width) / 2, (b.Y1 + b.Y2) / 2 - 8, caption, enabled ? kBlackRGB : kGreyRGB);
}

void DrawChooser(const TChooserLayout& l, const TDialectChooserState& s) {
  const TWindowRec& w = l.Window;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, "DIN/ISO - Filter", 2);
  SetColorRGB(kBlackRGB);
  SetTransparentText(true);
  OutTextTahomaBold(l.X + 10, l.Y + 5, GetText(9798, -20));
  ResetWriteMode();
  FillBarRGB(l.X + 5, l.Y + 25, l.X + 215, l.Y + 395, kPanelRGB);
  for (int r = 0; r < kChooserRows; ++r) {
    const TButtonRec& b = l.Rows[r];
    const std::string text = s.RowText(r);
    // The comparison goes by name, so the mark follows the entry as the list scrolls. Without the
    // test for an empty choice, blank rows would be marked.
    const bool picked = !ChosenDialectName.empty() && text.substr(0, kDialectNameLength) == ChosenDialectName;
    FillBarRGB(b.X1, b.Y1, b.X2, b.Y2, picked ? kPickRGB : kWhiteRGB);
    Text(b.X1 + 4, b.Y1 + 2, text, kBlackRGB);
  }
  // The scroll bar: arrows, track and a thumb at the position.
  FillBarRGB(l.Track.X1, l.Track.Y1, l.Track.X2, l.Track.Y2, kTrackRGB);
  DrawArrow(l.LineUp, true);
  DrawArrow(l.LineDown, false);
  const int span = l.Track.Y2 - l.Track.Y1 - 24;
  // Multiplying first keeps the integer division from losing the fraction. The thumb is 24 high,
  // so 310 of the track's 334 pixels are left for its travel, and at the last position it ends at
  // the bottom of the track.
  const int thumbY = l.Track.Y1 + span * s.Position() / kChooserLastPosition;
  DrawButton("", Box(l.Track.X1, thumbY, l.Track.X2, thumbY + 24), kSurfaceFill, kBlack, false);
  // The picked name under the list.
  FillBarRGB(l.X + 5, l.Y + 405, l.X + 231, l.Y + 430, kLabelRGB);
  Text(l.X + 8, l.Y + 409, s.PickedLabel(), kBlackRGB);
  DrawOrderButton(l.Number, "#", s.Sorted());
  DrawOrderButton(l.Name, "abc...", !s.Sorted());
  DrawButton("OK", l.Ok, kSurfaceFill, kBlack, false);
  DrawButton("Esc", l.Esc, kSurfaceFill, kBlack, false);
}

bool Hit(const TButtonRec& b) { return ButtonContains(b, CursorX, CursorY); }

}  // namespace

void RunDialectChooser() {
  TDialectChooserState state;
  TChooserLayout l = Layout();
  HideCursor();
  CursorMode = kCursorArrow;
  OpenWindow(l.Window);
  DrawChooser(l, state);
  // The button press that opened the chooser may still be held and would otherwise count as a
  // first click in it.
  WaitMouseRelease();
  bool done = false, cancelled = false;
  while (!done) {
    TrackMouse();
    if (WheelDelta != 0) {
      state.Scroll(state.Position() - (WheelDelta > 0 ? 3 : -3));
      // A wheel step left in place would scroll again on the next round.
      WheelDelta = 0;
      DrawChooser(l, state);
      continue;
    }
    if (MouseButtonState == kButtonRight) {
      WaitMouseRelease();
      cancelled = done = true;
      break;
    }
    if (MouseButtonState != kButtonLeft) continue;
    if (Hit(l.Ok)) {
      DrawButton("OK", l.Ok, kSurfaceFill, kBlack, true);
      WaitMouseRelease();
      // Without a picked row the index stays -1, and the window closes all the same.
      state.Ok();
      done = true;
    } else if (Hit(l.Esc)) {
      DrawButton("Esc", l.Esc, kSurfaceFill, kBlack, true);
      WaitMouseRelease();
      cancelled = done = true;
    } else if (Hit(l.Number) && state.Sorted()) {
      WaitMouseRelease();
      state.NumberOrder();
    } else if (Hit(l.Name) && !state.Sorted()) {
      WaitMouseRelease();
      state.NameOrder();
    } else if (Hit(l.LineUp)) {
      WaitMouseRelease();
      state.Scroll(state.Position() - 1);
    } else if (Hit(l.LineDown)) {
      WaitMouseRelease();
      state.Scroll(state.Position() + 1);
    } else if (Hit(l.Track)) {
      const int span = std::max(1, l.Track.Y2 - l.Track.Y1 - 24);
      WaitMouseRelease();
      // This reverses the thumb formula: 12 is half the thumb, so its middle goes to the cursor. A
      // point 167 below the top of the track gives half the last position; Scroll limits results
      // beyond either end.
      state.Scroll((CursorY - l.Track.Y1 - 12) * kChooserLastPosition / span);
    } else {
      for (int r = 0; r < kChooserRows; ++r)
        if (Hit(l.Rows[r])) {
          state.ClickRow(r);
          break;
        }
      WaitMouseRelease();
    }
    if (!done) DrawChooser(l, state);
  }
  CloseWindow(l.Window);
  // Cancelling also clears a name that was already clicked, so it is not taken for a choice.
  if (cancelled) state.Esc();
}

}  // namespace zarn
