/*
 * Scales, spreads or stretches all lines of the text-line file so that they fill the plate inside
 * its margins. The command first writes the current line to the file, since everything after it
 * works on the file, and then opens the dialog. The dialog changes a settings record through the
 * toggles, stores it on OK and hands it to the fit. The fit reads the file into memory, measures
 * the lines as one block, derives the scale factors and places the lines from the top down. The
 * file is replaced only at the end, so a failed check leaves it untouched, and the command then
 * reloads the header and the current line.
 */
#include "signs/editor/sign_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "shell/side_menu.h"
#include "signs/editor/text_blocks.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kDialogHeight = 126;
constexpr int16_t kToggleSize = 33;
// The toggles take rows 34 to 67 of the 126-row window and the explanation texts are drawn in rows
// 78 to 118, so these values have to be changed together.
constexpr int16_t kToggleTop = 34;
constexpr int16_t kIconSize = 25;

// One slot of the file in memory. In the file the frame follows the line at offset kTextLineSize,
// so the two parts are copied separately.
struct TSlot {
  TTextLineRec Line;
  TTextFrameRec Frame;
};

// Text[0] is the length of the text; a length above 100 is treated like no text.
bool HasText(const TTextLineRec& l) { return l.Text[0] != 0 && l.Text[0] <= 100; }

// The usable area of the plate: left and bottom edge, width and height.
struct TUsableArea {
  float Left, Bottom, Width, Height;
};

// The margins are distances from the edges of the work area: a width of 200 with 10 on either side
// gives a usable width of 180.
TUsableArea UsableArea() {
  const TBoxRec m = ComputeMargins();
  const float left = WorkArea.Min.X + m.Min.X;
  const float bottom = WorkArea.Min.Y + m.Min.Y;
  return {left, bottom, WorkArea.Max.X - m.Max.X - left, WorkArea.Max.Y - m.Max.Y - bottom};
}

// Places the lines from the top of a block of the given height, centred
// in the usable area, and aligns them by the letter.
void PlaceLines(std::vector<TSlot>& slots, const TFitSettingsRec& fit, const TUsableArea& area,
                float blockHeight, bool keepY) {
  // Y is a line's lower edge, so the first line lies its own height below the top. With Bottom 10,
  // Height 80 and a block of 40 the top is 70, and a first line of height 15 gets Y 55.
  const float top = area.Bottom + area.Height / 2.0f + blockHeight / 2.0f;
  for (size_t i = 0; i < slots.size(); ++i) {
    TTextLineRec& l = slots[i].Line;
    if (!keepY) {
      if (i == 0) {
        l.Y = top - l.Height;
      } else {
        float x = 0, y = 0;
        // Uses the final position of the line before, so the lines have to be placed in order. The
        // x it returns is not used; X follows from the letter below.
        NextLinePosition(slots[i - 1].Line, l, x, y);
        l.Y = y;
      }
    }
    switch (fit.Horizontal) {
      case 'l': l.Alignment = 76, l.X = area.Left; break;
      case 'z': l.Alignment = 90, l.X = area.Left + area.Width / 2.0f; break;
      case 'r': l.Alignment = 82, l.X = area.Left + area.Width; break;
      // Without a known letter the alignments stay and the lines take over the X of the first one;
      // when Y is kept, X is left alone too.
      default: if (!keepY && i > 0) l.X = slots[i - 1].Line.X; break;
    }
  }
}

bool Fail(uint16_t text) {
  ShowError(text);
  return false;
}

}  // namespace

void ToggleFitMode(TFitSettingsRec& fit, int button) {
  switch (button) {
    case 0:
      fit.HeightMode = fit.HeightMode == 'A' ? 'V' : fit.HeightMode == 'V' ? 'E' : 'A';
      // Both height modes exclude the other two toggles, so choosing V or E clears them.
      if (fit.HeightMode != 'A') fit.SpacingMode = fit.WidthMode = 'A';
      break;
    case 1:
      // Switching spacing on clears the height mode but not the width mode, so spacing and width
      // can be on together; the fit handles that pair in its spacing branch.
      if (fit.SpacingMode == 'E') {
        fit.SpacingMode = 'A';
      } else {
        fit.SpacingMode = 'E';
        fit.HeightMode = 'A';
      }
      break;
    case 2:
      if (fit.WidthMode == 'E') {
        fit.WidthMode = 'A';
      } else {
        fit.WidthMode = 'E';
        fit.HeightMode = 'A';
      }
      break;
    default: break;
  }
}

void FitExplanationTexts(const TFitSettingsRec& fit, int16_t& first, int16_t& second) {
  const bool spacing = fit.SpacingMode == 'E', width = fit.WidthMode == 'E';
  // The order matters: the height mode comes first, and the pair of spacing and width has to be
  // tested before either of them alone.
  if (fit.HeightMode == 'E') first = 2072, second = 2073;
  else if (fit.HeightMode == 'V') first = 2411, second = 2073;
  else if (spacing && width) first = 2074, second = 2075;
  else if (spacing) first = 2076, second = 2077;
  else if (width) first = 2078, second = 2079;
  else first = 2070, second = 2071;
}

bool FitTextsToPlate(const TFitSettingsRec& fit) {
  const std::string name = WorkFolder + kTextLineFileName;
  std::vector<uint8_t> bytes = ReadFileBytes(name);
  if (bytes.size() < size_t(kSignHeaderSize)) return Fail(42);
  TDrawingHeaderRec header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // Only the slots the file really holds, whatever the header says.
  const int32_t present = int32_t((bytes.size() - kSignHeaderSize) / kTextSlotSize);
  // A header count of 12 in a file with 5 whole slots gives 5, and a negative count gives 0. A
  // slot cut off at the end of the file is dropped by the division above.
  const int32_t count =
      std::clamp<int32_t>(int32_t(header.LineCount), 0, std::min<int32_t>(present, kMaxTextLines));
  std::vector<TSlot> slots(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t* at = bytes.data() + kSignHeaderSize + size_t(kTextSlotSize) * size_t(k);
    std::memcpy(&slots[size_t(k)].Line, at, sizeof(TTextLineRec));
    std::memcpy(&slots[size_t(k)].Frame, at + kTextLineSize, sizeof(TTextFrameRec));
    SanitizeTextLine(slots[size_t(k)].Line);
  }
  if (slots.empty()) return Fail(42);

  // Everything below works on the copies; the file is written only once
  // the fit has succeeded.
  if (fit.SpacingMode == 'E')
    for (TSlot& s : slots) s.Line.Height = slots[0].Line.Height;
  if (fit.SpacingPreset != 0.0f)
    for (TSlot& s : slots) s.Line.LineSpacing = fit.SpacingPreset;

  float widest = 0.0f, blockHeight = 0.0f, sum = 0.0f, lastTextHeight = 0.0f;
  bool anyText = false;
  for (size_t i = 0; i < slots.size(); ++i) {
    const TTextLineRec& l = slots[i].Line;
    const bool text = HasText(l);
    if (text && (l.ArcRadius != 0.0f || l.Angle != 0.0f)) return Fail(333);
    // Measuring uses a copy with neutral values, so that the factors can be applied directly
    // later: height 10 for mode E and width factor 1 for the stretch. The stored line keeps its
    // own values.
    TTextLineRec m = l;
    if (fit.HeightMode == 'E') m.Height = 10.0f;
    if (fit.WidthMode == 'E') m.WidthFactor = 1.0f;
    if (fit.SpacingMode == 'E') m.LineSpacing = 15.0f;
    if (m.FrameType == 'T') m.FrameType = 'V';
    if (fit.SpacingPreset != 0.0f) m.LineSpacing = fit.SpacingPreset;
    if (text) {
      float h = 0, w = 0;
      MeasureTextLine(header, m, h, w);
      widest = std::max(widest, std::fabs(w));
      lastTextHeight = l.Height;
      anyText = true;
    }
    const float h = m.Height;
    // The first line counts with its height alone. For the others a positive spacing is in tenths
    // of the height: height 20 with spacing 15 adds 30.
    if (i == 0) {
      blockHeight = h;
    } else if (m.LineSpacing >= 0.0f) {
      blockHeight += h * m.LineSpacing / 10.0f;
    } else {
      // A negative spacing is an absolute distance and is scaled to the measuring height. In mode
      // E a line with text of height 20 and spacing -12 is measured at height 10, so the scale is
      // 0.5 and it adds 10 + 6 = 16.
      const float scale = lastTextHeight > 0.0f ? h / lastTextHeight : 1.0f;
      blockHeight += h - m.LineSpacing * scale;
    }
    sum += h;
  }
  // Has to come before the divisions below, since without any text the widest width would still be
  // 0.
  if (!anyText) return Fail(42);

  const TUsableArea area = UsableArea();
  const float p = area.Width / widest;
  const float v = area.Height / blockHeight;
  // The smaller factor wins, so the block fits both ways: width 180 over 90 gives 2, height 60
  // over 40 gives 1.5, and 1.5 is used.
  const float g = std::min(p, v);
  const bool spacing = fit.SpacingMode == 'E', width = fit.WidthMode == 'E';

  if (fit.HeightMode == 'E') {
    for (TSlot& s : slots) s.Line.Height = 10.0f * g;
    PlaceLines(slots, fit, area, blockHeight * g, false);
  } else if (fit.HeightMode == 'V') {
    // Each height is multiplied, so the proportions stay: with 1.5 the heights 20 and 10 become 30
    // and 15.
    for (TSlot& s : slots) s.Line.Height *= g;
    PlaceLines(slots, fit, area, blockHeight * g, false);
  } else if (spacing) {
    if (area.Height <= sum) return Fail(334);
    float block = blockHeight;
    if (slots.size() > 1) {
      // Shares the free height among the gaps. Two lines of height 20 in an area of 80 leave a gap
      // of 40, which gives spacing 30; the second line then takes 60 and the block fills exactly
      // 80. A single line has no gap and is just centred.
      const float gap = (area.Height - sum) / float(slots.size() - 1);
      for (TSlot& s : slots) s.Line.LineSpacing = gap / s.Line.Height * 10.0f + 10.0f;
      block = area.Height;
    }
    if (width)
      for (TSlot& s : slots) s.Line.WidthFactor = p;
    PlaceLines(slots, fit, area, block, false);
  } else if (width) {
    // The widths were measured at factor 1, so p is the new width factor itself. The lines keep
    // their Y.
    for (TSlot& s : slots) s.Line.WidthFactor = p;
    PlaceLines(slots, fit, area, blockHeight, true);
  } else {
    if (blockHeight > area.Height) return Fail(334);
    PlaceLines(slots, fit, area, blockHeight, false);
  }

  for (size_t i = 0; i < slots.size(); ++i) {
    TSlot& s = slots[i];
    // The frame belongs to the old position and size. It is cleared for each line and worked out
    // again only for lines with text.
    ClearTextLineExtra(s.Frame);
    if (HasText(s.Line)) {
      TTextLineRec l = s.Line;
      TextLineFrame(header, l, s.Frame, false, 0, 0);
    }
    // Only the slots are overwritten; the header and any bytes behind the last slot go back as
    // they were read.
    uint8_t* at = bytes.data() + kSignHeaderSize + size_t(kTextSlotSize) * i;
    std::memcpy(at, &s.Line, sizeof(TTextLineRec));
    std::memcpy(at + kTextLineSize, &s.Frame, sizeof(TTextFrameRec));
  }
  return ReplaceFileBytes(name, bytes);
}

TFitDialogLayout FitDialogLayout(int16_t top) {
  TFitDialogLayout layout;
  const int16_t left = SidePanelX, right = int16_t(ScreenLastColumn);
  const int16_t y = int16_t(top + kToggleTop);
  // Left, centre and right. For a panel from column 800 to 1000 the toggles start at 808, 884 and
  // 959.
  const int16_t xs[3] = {int16_t(left + 8), int16_t((left + right) / 2 - kToggleSize / 2),
                         int16_t(right - 8 - kToggleSize)};
  for (int i = 0; i < 3; ++i)
    layout.Toggles[i] = ActiveButton(xs[i], y, xs[i] + kToggleSize, y + kToggleSize);
  return layout;
}

bool FitTextsDialog(int16_t top, uint8_t alignment) {
  HideCursor();
  CursorMode = 4;
  TWindowRec window;
  window.X1 = SidePanelX;
  window.X2 = int16_t(ScreenLastColumn);
  window.Y1 = top;
  window.Y2 = int16_t(top + kDialogHeight);
  window.Rows = int16_t(kDialogHeight / 16 + 2);
  OpenWindow(window);
  TFitDialogLayout layout = FitDialogLayout(top);
  layout.Ok.State = layout.Cancel.State = 1;
  DrawOkCancelPanel(window.X1, window.Y1, window.X2, window.Y2, GetText(1510, -39), layout.Ok,
                    layout.Cancel);
  TFitSettingsRec fit{};
  ReadSection(kFitSettingsSection, &fit, sizeof fit);

  // Runs once at the start and again after each toggle. It reads the settings by reference, and
  // the bar is filled first so that the old explanation does not show through.
  auto draw = [&] {
    const char* heightIcon = fit.HeightMode == 'V' ? "TextAnpVergr" : "TextAnpassHoehe";
    const char* icons[3] = {heightIcon, "TextAnpassAbst", "TextAnpassVerz"};
    const bool pressed[3] = {fit.HeightMode != 'A', fit.SpacingMode == 'E', fit.WidthMode == 'E'};
    for (int i = 0; i < 3; ++i) {
      const TButtonRec& b = layout.Toggles[i];
      DrawButton("", b, 260, 0, pressed[i]);
      DrawBitmapResource(b.X1 + (kToggleSize - kIconSize) / 2, b.Y1 + (kToggleSize - kIconSize) / 2,
                         kIconSize, kIconSize, icons[i], platform::kRop3SrcCopy);
    }
    int16_t first = 0, second = 0;
    FitExplanationTexts(fit, first, second);
    FillBarRGB(window.X1 + 6, top + 78, window.X2 - 6, top + 118, PanelColour);
    SetColor(0);
    SetTransparentText(true);
    OutTextTahoma(window.X1 + 10, top + 80, GetText(first, 20));
    OutTextTahoma(window.X1 + 10, top + 100, GetText(second, 20));
    ResetWriteMode();
  };
  draw();

  bool ok = false;
  while (true) {
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      if (key == 13) {
        ok = true;
        break;
      }
      if (key == 27) break;
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons & 4) break;  // the right button cancels
    if (!(buttons & 2)) continue;
    // One press counts once; without the wait a held button would switch the toggle on every pass.
    // The position tested is the one from the press.
    WaitMouseRelease();
    if (ButtonContains(layout.Ok, x, y)) {
      ok = true;
      break;
    }
    if (ButtonContains(layout.Cancel, x, y)) break;
    for (int i = 0; i < 3; ++i)
      if (ButtonContains(layout.Toggles[i], x, y)) {
        ToggleFitMode(fit, i);
        draw();
      }
  }
  CloseWindow(window);
  if (!ok) return false;

  if (!TextFileHasLines()) return Fail(42);
  // The undo step is taken only once OK was chosen and there are lines, so a cancel leaves no step
  // behind.
  SaveUndo(8);
  fit.SpacingPreset = 0.0f;
  fit.Vertical = 'M';
  // Replaces the lower six bits and keeps the upper two, so mode V centres the lines: 76 becomes
  // 64 + 26 = 90.
  if (fit.HeightMode == 'V') alignment = uint8_t((alignment & 0xC0) | 26);
  // The lower six bits name the side: 76, 82 and 90 give 12, 18 and 26. Any other value leaves the
  // stored letter in force.
  switch (alignment & 63) {
    case 12: fit.Horizontal = 'l'; break;
    case 18: fit.Horizontal = 'r'; break;
    case 26: fit.Horizontal = 'z'; break;
    default: break;
  }
  // Stored before the fit, so the chosen modes are remembered even when the fit fails.
  WriteSection(kFitSettingsSection, &fit, sizeof fit);
  return FitTextsToPlate(fit);
}

void FitTextsCommand() {
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  CompactTextLines();
  if (!TextFileHasLines()) return;
  // Read again after the empty lines were dropped, since the slot under this number may hold
  // another line by then; its alignment goes to the dialog.
  LoadTextLine(CurrentTextLineNumber, CurrentTextLine);
  if (!FitTextsDialog(int16_t(SideTop() + 304), CurrentTextLine.Alignment)) return;
  LoadSignHeader();
  RedrawCurrentView();
  HidePreviewMarks();
  LoadTextLine(CurrentTextLineNumber, CurrentTextLine);
  DrawBlockFrame(CurrentTextLineNumber);
  ShowPositionMarker();
}

}  // namespace zarn
