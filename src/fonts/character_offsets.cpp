/*
 * Lets the user trim the space before and after one character of a text line, with a live preview
 * between its two neighbours, and then writes the change into the font itself.
 * EditCharacterOffsets saves the screen below the preview, runs a menu whose first two items edit
 * the start and end offsets with a spinner, and applies them only on the third item. The preview
 * and the final change use the same arithmetic, so what is shown matches what is stored. Both
 * offsets start at 0 on each call and count relative to the font's present widths.
 */
#include "fonts/character_offsets.h"

#include <algorithm>
#include <cmath>

#include "fonts/character_commands.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "fonts/font_overview.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kPreviewWidth = 350;
constexpr int16_t kPreviewHeight = 180;
constexpr float kPreviewLeft = 0.0f, kPreviewRight = 45.0f;
constexpr float kPreviewBottom = -3.75f, kPreviewTop = 13.0f;
constexpr int16_t kPreviewColour = 8;
constexpr int16_t kMarkColour = 13;
constexpr const char* kPreviewFile = "VekAR2.TMP";
constexpr int16_t kTextStartItem = 2126, kTextEndItem = 2127, kTextApply = 739;
constexpr int16_t kTextStartOffset = 9842, kTextEndOffset = 9843;

}  // namespace

// The position counts from 1 and is clamped into the text, and an X serves where a neighbour is
// lacking. In "AB", position 1 gives X, A, B, and position 5 is taken as 2 and gives A, B, X.
bool OffsetCharacters(const TTextLineRec& line, int32_t position, TOffsetCharacters& chars) {
  const std::string text = TextLineText(line);
  if (text.empty()) return false;
  const int32_t n = int32_t(text.size());
  const int32_t a = std::clamp(position, 1, n);
  chars.Previous = a > 1 ? uint8_t(text[size_t(a - 2)]) : uint8_t('X');
  chars.Current = uint8_t(text[size_t(a - 1)]);
  chars.Next = a < n ? uint8_t(text[size_t(a)]) : uint8_t('X');
  return true;
}

TOffsetPreviewPlaces OffsetPreviewPlaces(const TTextLineRec& line, const TOffsetCharacters& chars,
                                         float s, float e) {
  LoadFontFile(TextLineFont(line));
  TOffsetPreviewPlaces p{};
  // With advances of 8 and 6, spacing 1, s = 0.5 and e = 0.2, the first mark lies at 9, the
  // character starts at 8.5, the second mark lies at 14.7 and the next character at 15.7. The
  // marks are therefore 5.7 apart, the width that ApplyCharacterOffsets would store.
  p.Mark1 = CharAdvance(chars.Previous) + line.CharSpacing;
  p.Current = p.Mark1 - s;
  p.Mark2 = CharAdvance(chars.Current) + p.Mark1 - s + e;
  p.Next = p.Mark2 + line.CharSpacing;
  return p;
}

// OffsetPreviewPlaces adds up plain advances without scaling, slant or arc, so the copy gets one
// fixed size and a straight baseline, whatever the real line looks like. Font and character
// spacing are kept.
TTextLineRec OffsetPreviewLine(const TTextLineRec& line) {
  TTextLineRec p = line;
  p.Y = 0.0f;
  p.Height = 10.0f;
  p.FrameType = 'V';
  p.WidthFactor = 1.0f;
  p.Alignment = 76;
  p.ArcRadius = 0.0f;
  p.Angle = 0.0f;
  p.ArcSide = 'P';
  return p;
}

namespace {

// One character as a text line at x, appended to the open preview file.
void RenderPreviewCharacter(TTextLineRec line, uint8_t c, float x, int16_t handle) {
  // The line is a copy by value, so moving it and replacing its text leaves the caller's preview
  // line alone.
  line.X = x;
  SetTextLineText(line, std::string(1, char(c)));
  TTextFrameRec frame{};
  TextLineFrame(SignHeader, line, frame, false, platform::kRop2CopyPen, kPreviewColour);
  TextLineToElements(SignHeader, line, frame, handle);
}

}  // namespace

void DrawOffsetPreview(const TTextLineRec& preview, const TOffsetCharacters& chars, float s,
                       float e) {
  const TScreenAreaRec area = DrawingArea();
  const int16_t x1 = area.Left, y1 = area.Top;
  const int16_t x2 = int16_t(x1 + kPreviewWidth - 1), y2 = int16_t(y1 + kPreviewHeight - 1);
  const TOffsetPreviewPlaces at = OffsetPreviewPlaces(preview, chars, s, e);

  HideCursor();
  // Kept because the drawing below replaces the world view with the preview's own; it has to be
  // restored before the function ends.
  TViewStateRec kept;
  SaveViewState(kept);
  // The smaller of the two scales lets the whole range fit: 350 / 45 is about 7.8 and 180 / 16.75
  // about 10.7, so the width decides.
  const float scale = std::min(float(kPreviewWidth) / (kPreviewRight - kPreviewLeft),
                               float(kPreviewHeight) / (kPreviewTop - kPreviewBottom));
  UseOwnView(x1, y1, x2, y2, kPreviewLeft, kPreviewBottom, scale);
  FillBarRGB(x1, y1, x2, y2, 0xFFFFFF);
  // Rendered inside the preview's own view, where the layout draws as it goes.
  const std::string file = WorkFolder + kPreviewFile;
  SetColorMode(platform::kRop2CopyPen, kPreviewColour);
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 2, h, 0);
  // The characters are rendered only if the file was opened, while the second AllocRecordBuffer
  // call below is made in either case to match the first.
  if (h != 0) {
    RenderPreviewCharacter(preview, chars.Previous, 0.0f, h);
    RenderPreviewCharacter(preview, chars.Current, at.Current, h);
    RenderPreviewCharacter(preview, chars.Next, at.Next, h);
    CloseFile(h);
  }
  AllocRecordBuffer(1, 0);
  DrawElementFile(file, platform::kRop2CopyPen, kPreviewColour, 0);
  SetColorMode(platform::kRop2CopyPen, kMarkColour);
  for (float x : {at.Mark1, at.Mark2}) {
    MoveToWorld(x, kPreviewBottom);
    LineToWorld(x, kPreviewTop);
  }
  ResetWriteMode();
  SetColor(kPreviewColour);
  DrawRectOutline(x1, y1, x2, y2);
  RestoreViewState(kept);
}

void ApplyCharacterOffsets(const TTextLineRec& line, uint8_t character, float s, float e) {
  const std::string font = TextLineFont(line);
  LoadFontFile(font);
  // Without a loaded font or a glyph for the character nothing is written.
  if (CurrentFontFile.empty() || !CharDefined(character)) return;
  // The old width is taken before the glyph is replaced, as the new one is computed from it.
  const float width = CharAdvance(character);
  ReadGlyphToElementFile(EditorFile(kCharacterFile), character);
  ShiftCharacterX(s);
  ReplaceGlyph(EditorFile(kCharacterFile), character);
  // The points moved left by s, so the width loses s and gains e: 6 with s = 0.5 and e = 0.2
  // becomes 5.7. It is never stored below 0.
  SetCharAdvance(character, std::max(0.0f, width - s + e));
  // The font is dropped and loaded again, so later drawing starts from freshly loaded data.
  FreeFontData();
  LoadFontFile(font);
}

float TypedOffset(const std::string& text, float old) {
  int16_t errorPos = 0;
  const float v = EvalNumberInput(text, errorPos);
  // Text that cannot be evaluated, or gives no finite number, leaves the old offset in force.
  if (errorPos != 0 || !std::isfinite(v)) return old;
  return std::clamp(v, -kOffsetLimit, kOffsetLimit);
}

namespace {

// Edits one offset with the status-line spinner; the preview follows every
// change. A left click keeps the new value, any other button the old one.
void SpinOffset(const std::string& label, float& offset, bool start, const TTextLineRec& preview,
                const TOffsetCharacters& chars, float& s, float& e) {
  TSpinnerRec spinner;
  spinner.Value = offset;
  spinner.Min = -kOffsetLimit;
  spinner.Max = kOffsetLimit;
  spinner.Step = kOffsetStep;
  spinner.Decimals = 2;
  // Kept for the cancelling buttons, as offset refers to the caller's s or e.
  const float old = offset;
  ShowStatusSpinner(label, spinner);
  WaitMouseRelease();
  float shown = spinner.Value;
  do {
    RunStatusSpinner(spinner);
    if (spinner.Value != shown) {
      shown = spinner.Value;
      // The value being spun replaces its own offset in the preview only; s and e themselves
      // change after the loop.
      DrawOffsetPreview(preview, chars, start ? shown : s, start ? e : shown);
    }
  } while (MouseButtonState == kButtonNone ||
           (spinner.Text.empty() && CursorY <= spinner.StatusPlus.Y2));
  ClearStatusLine();
  if (MouseButtonState == kButtonLeft) {
    // Typed text wins over the spun value, which remains the fallback when the text is no valid
    // number.
    offset = spinner.Text.empty() ? std::clamp(spinner.Value, -kOffsetLimit, kOffsetLimit)
                                  : TypedOffset(spinner.Text, spinner.Value);
  } else {
    offset = old;
  }
  WaitMouseRelease();
}

}  // namespace

void EditCharacterOffsets(const TTextLineRec& line, int32_t position) {
  TOffsetCharacters chars;
  if (!OffsetCharacters(line, position, chars)) return;
  const TTextLineRec preview = OffsetPreviewLine(line);
  const TScreenAreaRec area = DrawingArea();
  uint32_t saved = 0;
  HideCursor();
  // The area under the preview is saved before the first drawing and put back at the end, whether
  // the offsets were applied or not.
  SaveScreenRect(area.Left, int16_t(area.Left + kPreviewWidth), area.Top, saved,
                 RowsForHeight(kPreviewHeight));
  float s = 0.0f, e = 0.0f;
  DrawOffsetPreview(preview, chars, s, e);
  for (;;) {
    // The menu is built anew in each round, so its first two items show the offsets as they stand
    // now.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(area.Left + 356);
    menu.Y = 31;
    std::string sv, ev;
    RealToText(6, 2, sv, s);
    RealToText(6, 2, ev, e);
    menu.Items[1] = GetText(kTextStartItem, -20) + " " + sv;
    menu.Items[2] = GetText(kTextEndItem, -20) + " " + ev;
    menu.Items[3] = GetText(kTextApply, -20);
    menu.Items[4] = "Esc";
    menu.Selected = 1;
    RunMenu(menu);
      if (menu.Selected == 1 || menu.Selected == 2) {
      const bool start = menu.Selected == 1;
      SpinOffset(GetText(start ? kTextStartOffset : kTextEndOffset, -39), start ? s : e, start, preview,
                 chars, s, e);
      // Drawn again after the spinner, because a cancelled or typed value can differ from the last
      // one previewed.
      DrawOffsetPreview(preview, chars, s, e);
      continue;
    }
    // This is the only path that changes the font; Esc or any other choice leaves the loop without
    // writing.
    if (menu.Selected == 3) ApplyCharacterOffsets(line, chars.Current, s, e);
    break;
  }
  HideCursor();
  RestoreScreenRect(area.Left, area.Top, saved);
}

}  // namespace zarn
