/*
 * Turns a few curve values into red, green and blue tables and sets the palette entries from 32 up
 * through them. A curve record passes through BuildToneTableOf into ApplyToneCurve, which writes
 * the live palette; the set of curves is kept in a settings section. ToneCurveMenu edits a local
 * copy of that set, closes its list around each action and hands a row to EditToneCurve for new
 * values. Previews change the palette at once, so leaving without OK puts the saved ramp back, and
 * only OK stores the set.
 */
#include "ui/tone_curves.h"

#include <algorithm>
#include <cmath>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/spinner_panel.h"

namespace zarn {

namespace {

// Entries 0 to 31 are never written by the ramp code here.
constexpr int kFirstRampEntry = 32;
// Stored controls run from -127 to 127 and ToneCurve gets 0 to 254. A stored 0 becomes 127, which
// is nearly a straight line: input 128 gives 127.25.
constexpr float kControlOffset = 127.0f;
constexpr float kLeast = -127.0f;
constexpr float kMost = 127.0f;

constexpr int16_t kBlack = 274;
constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kRowNumberColour = 12;
constexpr int16_t kListCaptionText = 3367;
constexpr int16_t kEditorCaptionText = 2195;
constexpr int16_t kFirstValueText = 3362;  // .. 3366: red, green, blue, start, master
constexpr int16_t kListWidth = 200;
constexpr int16_t kRowHeight = 24;
constexpr int kValueCount = 5;

int16_t I16(int32_t v) { return int16_t(v); }

// An unset redraw is skipped, so callers may pass none.
void CallRedraw(const PaletteRedraw& redraw, uint8_t mode) {
  if (redraw) redraw("", mode);
}

// The buttons of one row of the list window.
struct TToneRowRec {
  TButtonRec Preview, Invert, Edit;
};

// Window is placed once by PlaceToneList, while OpenToneList fills the button rectangles anew each
// time; hit tests are valid only after both.
struct TToneListRec {
  TWindowRec Window;
  TButtonRec Cancel, Ok;
  TToneRowRec Rows[kToneCurveCount];
};

void DrawPictureButton(const TButtonRec& b, const char* picture) {
  DrawButton("", b, kSurfaceFill, kBlack, false);
  DrawBitmapResource(b.X1 + 5, b.Y1 + 5, 16, 16, picture, platform::kRop3SrcCopy);
}

// The ramp of the palette as vertical lines from entry L at the left to 32
// at the right, drawn while the row's curve is set.
void DrawPreviewBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int last = std::min<int>(LastPaletteIndex, 255);
  // Equal edges would make the division below divide by zero, and a palette without ramp entries
  // has nothing to show.
  if (x2 <= x1 || last < kFirstRampEntry) return;
  SetWriteMode(platform::kRop2CopyPen);
  for (int x = x1; x <= x2; ++x) {
    // With 255 as the last entry the left edge shows 255, a quarter of the way in 167 + 32 = 199,
    // and the right edge 32.
    const int entry =
        int(std::nearbyint(double(x2 - x) * (last - kFirstRampEntry) / double(x2 - x1))) +
        kFirstRampEntry;
    SetColor(int16_t(entry));
    DrawLine(x, y1, x, y2 + 1);
  }
}

// At the right screen edge around the pointer, moved up so that it ends at
// the drawing area's bottom at the latest. The place is kept while the list
// runs, however often it is closed for an action and drawn again.
void PlaceToneList(TToneListRec& list) {
  TWindowRec& w = list.Window;
  const int16_t sw = ScreenLastColumn;
  w.X1 = I16(sw - kListWidth);
  w.X2 = sw;
  w.Y1 = I16(MouseY - 64);
  w.Y2 = I16(MouseY + 160);
  // The window is 224 pixels high. With the pointer at 700 and ScreenBottom 767 it would end at
  // 860, so it moves up by 93 and covers 543 to 767.
  if (w.Y2 > ScreenBottom) {
    const int16_t up = I16(w.Y2 - ScreenBottom);
    w.Y1 = I16(w.Y1 - up);
    w.Y2 = I16(w.Y2 - up);
  }
  w.Rows = I16((w.Y2 - w.Y1) / 16 + 1);
}

void OpenToneList(TToneListRec& list, const TToneCurveSet& curves) {
  TWindowRec& w = list.Window;
  HideCursor();
  OpenWindow(w);
  DrawGradientPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kListCaptionText, 20));
  DrawCancelButton(I16(w.X2 - 28), I16(w.Y1 + 4), list.Cancel);
  DrawOkButton(I16(w.X2 - 52), I16(w.Y1 + 4), list.Ok);
  for (int k = 0; k < kToneCurveCount; ++k) {
    const int16_t y = I16(w.Y1 + kRowHeight * (k + 1) + 4);
    const int16_t y2 = I16(y + kRowHeight);
    TToneRowRec& row = list.Rows[k];
    row.Preview = TButtonRec{1, I16(w.X1 + 4), y, I16(w.X2 - 52), y2};
    row.Invert = TButtonRec{1, I16(w.X2 - 52), y, I16(w.X2 - 28), y2};
    row.Edit = TButtonRec{1, I16(w.X2 - 28), y, I16(w.X2 - 4), y2};
    DrawButton("", row.Preview, kSurfaceFill, kBlack, false);
    const TToneCurveRec& curve = curves[size_t(k)];
    // Has to come before the bar, which is drawn from the palette as it is now. After the loop the
    // palette holds the last row's curve, so the menu must set a proper ramp when it ends.
    ApplyToneCurve(curve.Invert, curve);
    DrawPreviewBar(I16(row.Preview.X1 + 2), I16(y + 2), I16(row.Preview.X2 - 2), I16(y2 - 2));
    std::string number;
    LongToText(k + 1, 1, number);
    SetColor(kRowNumberColour);
    OutTextArial(w.X1 + 8, y + 8, number);
    DrawPictureButton(row.Invert, "_GRAFINVERS");
    DrawPictureButton(row.Edit, "Eingabe");
  }
}

// A button with state 0 never reacts. The pointer position is the shared one, so TrackMouse has to
// run first.
bool Hit(const TButtonRec& b) { return b.State != 0 && ButtonContains(b, MouseX, MouseY); }

}  // namespace

// --- Curves and tables -------------------------------------------------------------------

float ToneCurve(float control, float x, float start) {
  // A quadratic Bezier curve: the weights u * u, 2 * t * u and t * t belong to the start, the
  // control and the end value 255. As x is divided by 256, t stays below 1 for a byte, and input
  // 255 with control 127 and start 0 gives about 254.
  const float t = x / 256.0f;
  const float u = 1.0f - t;
  float y = 2.0f * control * t * u + 255.0f * t * t;
  // A positive start lifts the dark end and fades out: 40 adds 40 at input 0 but only 10 at 128. A
  // negative one lowers the whole curve by the same amount, and what falls below 0 becomes black.
  y += start > 0.0f ? start * u * u : start;
  // A value that is not a number (damaged settings) counts as black.
  if (!(y >= 0.0f)) return 0.0f;
  return std::min(y, 255.0f);
}

// Each input goes through the master curve first and its result through the three colour curves.
// The start value acts in both passes: with start 40 and all controls at 127, input 0 becomes 40
// and then 68. The controls are expected with the offset already added.
void BuildToneTable(TToneTable& table, float red, float green, float blue, float start,
                    float master) {
  for (int i = 0; i < 256; ++i) {
    const float o = ToneCurve(master, float(i), start);
    TToneTriple& e = table[size_t(i)];
    e.red = uint8_t(std::nearbyint(ToneCurve(red, o, start)));
    e.green = uint8_t(std::nearbyint(ToneCurve(green, o, start)));
    e.blue = uint8_t(std::nearbyint(ToneCurve(blue, o, start)));
  }
}

// Start gets no offset, because its sign selects between the two cases in ToneCurve.
void BuildToneTableOf(TToneTable& table, const TToneCurveRec& curve) {
  BuildToneTable(table, curve.Red + kControlOffset, curve.Green + kControlOffset,
                 curve.Blue + kControlOffset, curve.Start, curve.Master + kControlOffset);
}

// The inversion comes from the argument and values.Invert is not looked at, so callers pass the
// flag they want.
void ApplyToneCurve(uint8_t invert, const TToneCurveRec& values) {
  const int last = std::min<int>(LastPaletteIndex, 255);
  if (last < kFirstRampEntry) return;
  TToneTable table;
  BuildToneTableOf(table, values);
  // A ramp of one entry stands at its top, as the other ramps do.
  const double s = last > kFirstRampEntry ? 255.0 / (last - kFirstRampEntry) : 0.0;
  TColourTriple buffer[256];
  for (int a = kFirstRampEntry; a <= last; ++a) {
    // Stretches the ramp over the whole table: with 255 as the last entry, entry 143 is 111 steps
    // up and reads table place 127.
    int h = last > kFirstRampEntry ? int(std::nearbyint((a - kFirstRampEntry) * s)) : 255;
    h = std::clamp(h, 0, 255);
    // Turns the place in the table, not the resulting colour, so the ramp runs backwards through
    // the same colours.
    if (invert == 1) h = 255 - h;
    const TToneTriple& t = table[size_t(h)];
    buffer[a] = TColourTriple{t.red, t.green, t.blue};
  }
  // The buffer is indexed by palette entry and its first 32 places are never filled, so the call
  // must start at 32; with 255 as the last entry it covers 224 entries.
  SetPaletteColours(buffer, kFirstRampEntry, last - kFirstRampEntry + 1);
}

// The set is read and written as raw bytes, so the order and sizes of the record's fields are the
// stored format. Changing them makes existing settings unreadable.
void ReadToneCurves(TToneCurveSet& curves) {
  ReadSection(kToneCurveSection, curves.data(), uint16_t(sizeof curves));
}

void WriteToneCurves(const TToneCurveSet& curves) {
  WriteSection(kToneCurveSection, curves.data(), uint16_t(sizeof curves));
}

void ApplyStoredToneCurve(int16_t n) {
  if (n < 0 || n >= kToneCurveCount) return;
  TToneCurveSet curves;
  ReadToneCurves(curves);
  ApplyToneCurve(curves[size_t(n)].Invert, curves[size_t(n)]);
}

// --- The list window and the editor ---------------------------------------------------------

bool ToneCurveMenu(const PaletteRedraw& redraw) {
  // A working copy: the stored set stays untouched until the list is confirmed.
  TToneCurveSet curves;
  ReadToneCurves(curves);
  // The ramp as it was before the list showed its previews: a cancelled list
  // puts it back.
  platform::PaletteEntry before[256];
  GetPaletteColours(0, 256, before);
  // The last row acted on. It stays -1 when the list is confirmed straight away, and then no new
  // palette code is stored.
  int chosen = -1;
  bool confirmed = false;
  TToneListRec list;
  PlaceToneList(list);
  bool open = false;
  for (;;) {
    if (!open) {
      OpenToneList(list, curves);
      open = true;
    }
    TrackMouse();
    // Leaves the loop with the list still open, unlike the buttons, which close it first; hence
    // the check after the loop.
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState != kButtonLeft) continue;
    int action = -1, row = -1;  // 0 cancel, 1 OK, 2 preview, 3 invert, 4 edit
    if (Hit(list.Cancel)) {
      action = 0;
    } else if (Hit(list.Ok)) {
      action = 1;
    } else {
      // Stops at the first hit, so row is that button's row. Without a hit it ends on the last
      // row, but then action is still -1 and the click is ignored.
      for (int k = 0; k < kToneCurveCount && action < 0; ++k) {
        const TToneRowRec& r = list.Rows[k];
        action = Hit(r.Preview) ? 2 : Hit(r.Invert) ? 3 : Hit(r.Edit) ? 4 : -1;
        row = k;
      }
    }
    if (action < 0) continue;
    CloseWindow(list.Window);
    open = false;
    if (action <= 1) {
      confirmed = action == 1;
      break;
    }
    TToneCurveRec& curve = curves[size_t(row)];
    // Inverting only flips the flag; the branch for preview below then applies and redraws it.
    if (action == 3) curve.Invert ^= 1;
    if (action == 4) {
      // The editor opens on the release: its arrows lie where the edit
      // buttons were, and a held button would step a value at once.
      WaitMouseRelease();
      // The result is not needed: a refused edit leaves the curve as it was, and the row counts as
      // chosen either way.
      EditToneCurve(curve, redraw, ViewType);
    } else {
      ApplyToneCurve(curve.Invert, curve);
      CallRedraw(redraw, ViewType);
    }
    chosen = row;
    // The list opens again at the same place, so a button still held would hit the same spot once
    // more.
    WaitMouseRelease();
  }
  if (open) CloseWindow(list.Window);
  WaitMouseRelease();
  if (!confirmed) {
    const int last = std::min<int>(LastPaletteIndex, 255);
    if (last >= kFirstRampEntry) {
      TColourTriple ramp[256];
      for (int a = 0; a < 256; ++a) ramp[a] = TColourTriple{before[a].red, before[a].green, before[a].blue};
      SetPaletteColours(ramp, kFirstRampEntry, last - kFirstRampEntry + 1);
    }
    // What the previews drew is drawn again in the colours it had.
    if (chosen >= 0) CallRedraw(redraw, ViewType);
    return false;
  }
  // Written before the palette is applied, since ApplyStoredToneCurve reads the curves from the
  // settings and would find the old ones.
  WriteToneCurves(curves);
  if (chosen >= 0 && chosen < kToneCurveCount) StorePaletteCode(I16(kPaletteToneCurve0 + chosen));
  // Needed even when no row was chosen, because drawing the list left the last row's curve in the
  // palette.
  ApplyStoredPalette();
  return true;
}

// The caller's curve changes only when the panel is accepted. Until then the values live in the
// spinner items, whose order 0 to 4 matches the caption texts and the reading back below.
bool EditToneCurve(TToneCurveRec& curve, const PaletteRedraw& redraw, uint8_t mode) {
  const float values[kValueCount] = {curve.Red, curve.Green, curve.Blue, curve.Start,
                                     curve.Master};
  std::array<TSpinnerItemRec, kValueCount> items;
  for (int i = 0; i < kValueCount; ++i) {
    TSpinnerItemRec& item = items[size_t(i)];
    item.Value = values[i];
    item.Min = kLeast;
    item.Max = kMost;
    item.Step = 1.0f;
    item.Decimals = 0;
    item.Caption = GetText(I16(kFirstValueText + i), -int16_t(kSpinnerCaptionLength - 1)) + ":";
  }
  const int16_t c = I16((SidePanelX + 1) / 8);
  const std::string caption = GetText(kEditorCaptionText, 20);
  TWindowRec window;
  SetUpSpinnerPanel(I16(c - 7), c, 7, caption, window, items);
  uint8_t result = kPanelValueChanged;
  // Each changed value ends RunSpinnerPanel. The window is closed, the curve applied and the
  // picture redrawn without the panel on it, then the panel is drawn again.
  do {
    TToneCurveRec shown = curve;
    shown.Red = items[0].Value;
    shown.Green = items[1].Value;
    shown.Blue = items[2].Value;
    shown.Start = items[3].Value;
    shown.Master = items[4].Value;
    // The new values are shown with the inversion the row already has.
    ApplyToneCurve(curve.Invert, shown);
    CallRedraw(redraw, mode);
    ViewInterrupt = 0;
    DrawSpinnerPanelWindow(items, window, caption);
    DrawPaletteBar(I16(window.X1 + 18), I16(window.Y1 + 28), 240, 32);
    RunSpinnerPanel(items, result);
    CloseWindow(window);
  } while (result == kPanelValueChanged);
  // The palette still holds the last values tried here; ToneCurveMenu sets it again when it
  // reopens its list.
  if (result != kPanelAccepted) return false;
  curve.Red = items[0].Value;
  curve.Green = items[1].Value;
  curve.Blue = items[2].Value;
  curve.Start = items[3].Value;
  curve.Master = items[4].Value;
  // These bytes go to the settings with the rest of the record, so they are given a defined value.
  std::fill(std::begin(curve.Reserved), std::end(curve.Reserved), uint8_t(0));
  curve.Invert = 0;
  return true;
}

}  // namespace zarn
