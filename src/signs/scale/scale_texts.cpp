// Scale number texts (see scale_texts.h).
#include "signs/scale/scale_texts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fonts/font_catalogue.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "foundation/short_strings.h"
#include "platform/canvas.h"
#include "shell/dispatcher.h"
#include "shell/input_loop.h"
#include "shell/side_menu.h"
#include "signs/editor/line_submode.h"
#include "signs/scale/scale_generator.h"
#include "signs/scale/scale_geometry.h"
#include "signs/sign_settings.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

// Zero-based index into ScaleImage->Lines. StepLine keeps it inside 0 .. LineCount() - 1, and
// ScaleTextMode sets it back to 0 on entry.
int16_t ScaleTextLine = 0;

namespace {

constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr int32_t kLimit = 99999999;

TDispatchRoutines& R() { return DispatchRoutines(); }

// Counts zero lines while there is no image and clamps the header's count to 0 .. 400, so loops
// over LineCount() stay inside Lines.
int16_t LineCount() {
  return ScaleImage ? std::clamp<int16_t>(int16_t(ScaleImage->Header.LineCount), 0, kMaxScaleTexts) : 0;
}

// Checks neither the image nor the index. Callers must know that LineCount() is above 0, which
// ScaleTextCommand and ScaleTextMode test first.
TTextLineRec& Current() { return ScaleImage->Lines[ScaleTextLine]; }

bool HasText(const TTextLineRec& l) { return l.Text[0] != 0; }

// Draws one line fitted to its tick (frame only when it is too small).
void DrawNumberLine(int16_t i, int16_t frameColour, int16_t textColour, bool withFrame) {
  // A copy is fitted, because FitScaleTextToTick moves the anchor. The stored line keeps its own
  // position, so drawing it again, in the background colour too, starts from the same place.
  TTextLineRec line = ScaleImage->Lines[i];
  TTextFrameRec frame{};
  TextLineFrame(ScaleImage->Header, line, frame, false, kCopy, frameColour);
  FitScaleTextToTick(line, frame, ScaleParams.TextOrientation, ScaleParams.TextOffset);
  if (withFrame) {
    SetColorMode(kCopy, frameColour);
    DrawFrameOutline(frame);
  }
  // Below a scaled height of 5 the outline stands in for the characters: height 3 at ScaleX 2
  // gives 6 and draws text, height 2 gives 4 and draws the outline.
  if (line.Height * ScaleX >= 5.0f) {
    SetColorMode(kCopy, textColour);
    TextLineToElements(ScaleImage->Header, line, frame, 0);
  } else {
    SetColorMode(platform::kRop2XorPen, textColour);
    DrawFrameOutline(frame);
  }
}

std::string Number3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.3f", double(v));
  return b;
}

// Buttons 4 to 8 are the same ones that EditScaleTextNumber names in its SpinField, so the two
// must change together. The first button counts from one: index 0 of 25 lines shows as 1/25.
void RelabelTextMenu() {
  char b[16];
  std::snprintf(b, sizeof b, "%3d/%3d", ScaleTextLine + 1, LineCount());
  SetSideButtonValue(0, b);
  const TTextLineRec& l = Current();
  SetSideButtonValue(3, TextLineFont(l));
  SetSideButtonValue(4, Number3(l.Height));
  SetSideButtonValue(5, Number3(l.WidthFactor));
  SetSideButtonValue(6, Number3(l.FrameWidth));
  SetSideButtonValue(7, Number3(l.SlantAngle));
  SetSideButtonValue(8, Number3(l.CharSpacing));
  SetSideButtonValue(9, GetText(l.CaseMode == 'G' ? 354 : 355, 8));
  std::string text = TextLineText(l);
  WriteStatusLine(0, text.substr(0, 100), -1, -1);
}

// A change to the current line reaches every line without text too.
template <class Set>
void SetForCurrentAndEmpty(Set set) {
  // With the texts "10", "" and "20" and the first line current, the first two lines take the
  // change and the third keeps its settings.
  for (int16_t i = 0; i < LineCount(); ++i)
    if (i == ScaleTextLine || !HasText(ScaleImage->Lines[i])) set(ScaleImage->Lines[i]);
}

// Stops at both ends without wrapping. The old frame is removed before the index changes, because
// HighlightScaleTextLine draws whichever line ScaleTextLine names.
void StepLine(int delta) {
  const int16_t next = int16_t(ScaleTextLine + delta);
  if (next < 0 || next >= LineCount()) return;
  HighlightScaleTextLine(BackgroundColour, kScalePreviewColour);
  ScaleTextLine = next;
  HighlightScaleTextLine(12, kScalePreviewColour);
}

struct SpinField {
  int16_t button;
  float min, max;
  size_t offset;  // of the float in the packed line
};

// Copies the bytes instead of forming a float reference, since a float in a packed record may lie
// at an unaligned address.
float LineField(const TTextLineRec& l, size_t offset) {
  float v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&l) + offset, sizeof v);
  return v;
}
void SetLineField(TTextLineRec& l, size_t offset, float v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&l) + offset, &v, sizeof v);
}

// The size of the value sets the step, whatever its sign, and the limits are exclusive: for code
// 1325, -150 gives 5, 50 gives 1 and exactly 10 gives 0.2.
float StepFor(int16_t code, float v) {
  const float a = std::fabs(v);
  switch (code) {
    case 1322: return a > 10 ? 0.5f : 0.1f;
    case 1324: return a > 2 ? 0.1f : 0.05f;
    case 1325: return a > 100 ? 5.0f : a > 10 ? 1.0f : 0.2f;
    case 1326: return 0.5f;
    default: return a > 5 ? 0.1f : 0.05f;
  }
}

// The current line's frame alone, fitted to its tick.
void DrawCurrentFrame(int16_t colour) {
  TTextLineRec line = Current();
  TTextFrameRec frame{};
  TextLineFrame(ScaleImage->Header, line, frame, false, kCopy, colour);
  FitScaleTextToTick(line, frame, ScaleParams.TextOrientation, ScaleParams.TextOffset);
  SetColorMode(kCopy, colour);
  DrawFrameOutline(frame);
}

// Tries values out on the current line alone, puts the old line back to erase it, and then stores
// the result through SetForCurrentAndEmpty. A cancelled spinner skips that last step, so the old
// value stays.
void EditScaleTextNumber(int16_t code) {
  SpinField f{};
  switch (code) {
    case 1322: f = {4, 0.1f, 9999.99f, offsetof(TTextLineRec, Height)}; break;
    case 1324: f = {5, -100, 100, offsetof(TTextLineRec, WidthFactor)}; break;
    case 1325: f = {6, -9999.999f, 9999.999f, offsetof(TTextLineRec, FrameWidth)}; break;
    case 1326: f = {7, -50, 50, offsetof(TTextLineRec, SlantAngle)}; break;
    default: f = {8, -100, 100, offsetof(TTextLineRec, CharSpacing)}; break;
  }
  // The frame type is set before kept is copied, so putting kept back below does not undo it.
  if (code == 1324) Current().FrameType = 'V';
  if (code == 1325) Current().FrameType = 'B';
  const TTextLineRec kept = Current();
  TTextLineRec work = kept;
  std::string caption = SideMenu[size_t(f.button)].label;
  // Keeps the label up to its first colon and at most 9 characters, so "Height: 12" becomes
  // "Height:".
  if (size_t colon = caption.find(':'); colon != std::string::npos) caption.resize(colon + 1);
  if (caption.size() > 9) caption.resize(9);
  TSpinnerRec s;
  s.Value = LineField(kept, f.offset);
  s.Min = f.min;
  s.Max = f.max;
  s.Decimals = 2;
  OpenSpinnerWindow(int16_t(ScreenLastColumn / 8), int16_t(f.button + 2), 1, s, true, caption);
  s.Step = StepFor(code, s.Value);
  WaitMouseRelease();
  ClearKeyQueue();
  // Only the frame follows the steps; the text is drawn again at the end.
  float shown = LineField(work, f.offset);
  do {
    SpinnerStep(s, true);
    const float v = std::clamp(s.Value, f.min, f.max);
    // No preview while a number is being typed: s.Text is evaluated once, after the spinner ends.
    // An unchanged value is not drawn again.
    if (s.Result == 0 && s.Text.empty() && v != shown) {
      shown = v;
      // The old frame has to be erased before work is stored, because DrawCurrentFrame takes its
      // size from Current().
      DrawCurrentFrame(BackgroundColour);
      SetLineField(work, f.offset, v);
      Current() = work;
      DrawCurrentFrame(12);
    }
  } while (s.Result == 0);
  CloseWindow(s.Window);
  // The order matters: the preview frame is erased while Current() still holds the previewed
  // value, then kept returns so that the text is erased with the settings it was drawn with.
  DrawCurrentFrame(BackgroundColour);
  Current() = kept;
  HighlightScaleTextLine(BackgroundColour, BackgroundColour);
  if (s.Result != kExitCancel) {
    float value = std::isfinite(s.Value) ? std::clamp(s.Value, f.min, f.max) : shown;
    // Typed text wins over the stepped value if it evaluates without error, and is clamped as
    // well: 12000 typed as a height becomes 9999.99. Otherwise the stepped value stands.
    if (!s.Text.empty()) {
      int16_t error = 0;
      const float typed = EvalNumberInput(s.Text, error);
      if (error == 0 && std::isfinite(typed)) value = std::clamp(typed, f.min, f.max);
    }
    SetForCurrentAndEmpty([&](TTextLineRec& l) { SetLineField(l, f.offset, value); });
  }
  HighlightScaleTextLine(12, kScalePreviewColour);
}

// Stays in the field while the up, down and page keys move between lines; another exit key ends
// it. At the first or last line StepLine does nothing, and the same text opens again.
void EditTextsInStatusLine() {
  for (;;) {
    std::string text = TextLineText(Current());
    const std::string before = text;
    uint8_t exit = 0;
    EditField(1, 2, 100, kFieldText, text, kFieldWhite, kFieldBlack, exit);
    if (text != before) {
      // The old text is erased before it is replaced, as its characters are needed to draw over
      // it. The change is stored before StepLine can move to another line.
      HighlightScaleTextLine(BackgroundColour, BackgroundColour);
      SetTextLineText(Current(), text.substr(0, 100));
      HighlightScaleTextLine(12, kScalePreviewColour);
    }
    if (exit == kExitUp || exit == kExitPageUp) {
      StepLine(-1);
    } else if (exit == kExitDown || exit == kExitPageDown) {
      StepLine(1);
    } else {
      break;
    }
    RelabelTextMenu();
  }
}

}  // namespace

bool ScaleNumberTexts(int32_t start, int32_t step, int32_t n, std::vector<std::string>& texts) {
  texts.clear();
  for (int32_t i = 0; i < n; ++i) {
    // Both factors are widened before multiplying. Start 2147483640 with step 5 gives ...640,
    // ...645 and then ...650, which is above the 32-bit maximum of 2147483647, so three lines fail
    // and two succeed.
    const int64_t v = int64_t(start) + int64_t(i) * int64_t(step);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      texts.clear();
      return false;
    }
    texts.push_back(std::to_string(v));
  }
  return true;
}

// All texts are made before anything is changed, so a number out of range leaves the settings,
// ScaleParams and the lines as they were.
bool ApplyScaleNumbers(int32_t start, int32_t step) {
  std::vector<std::string> texts;
  if (!ScaleImage || !ScaleNumberTexts(start, step, LineCount(), texts)) {
    ShowWarning(GetText(kTextNumbersOutOfRange, -39));
    return false;
  }
  TSignSettingsRec settings = ReadSignSettings();
  // The numbering goes into the settings as well as ScaleParams, because ScaleTextMode reloads
  // ScaleParams from the settings when it ends.
  settings.Scale.NumberStart = start;
  settings.Scale.NumberStep = step;
  WriteSignSettings(settings);
  ScaleParams.NumberStart = start;
  ScaleParams.NumberStep = step;
  for (int16_t i = 0; i < LineCount(); ++i) {
    DrawNumberLine(i, BackgroundColour, BackgroundColour, false);
    SetTextLineText(ScaleImage->Lines[i], texts[size_t(i)]);
    DrawNumberLine(i, kScalePreviewColour, kScalePreviewColour, false);
  }
  return true;
}

// NumberScaleTexts reads the start and step back from fields 0 and 1, so this order is fixed. The
// Refresh routines hold a reference to the array, which must outlive the dialog.
void NumberingFields(TFieldDescArray& fields, int32_t start, int32_t step, int16_t lines) {
  auto integer = [](TFieldDescRec& f, const std::string& label, float v) {
    f.Label = label;
    f.Kind = 'I';
    f.Width = 8;
    f.Min = -float(kLimit);
    f.Max = float(kLimit);
    f.Value = v;
  };
  integer(fields[0], GetText(2006, 20), float(start));
  integer(fields[1], GetText(2007, 20), float(step));
  integer(fields[2], GetText(2008, 20), float(lines));
  fields[2].Disabled = [] { return true; };
  // The first and last numbers follow the start and step as they are typed;
  // 64 bits, so that a last number beyond the 32-bit range shows as it is.
  auto shown = [&fields, lines](TFieldDescRec& f, const std::string& label, bool last) {
    f.Label = label;
    f.Kind = 'F';
    f.Width = 12;
    f.Disabled = [] { return true; };
    f.Refresh = [&fields, lines, last](TFieldDescRec& self) {
      const int64_t s = std::lround(fields[0].Value), d = std::lround(fields[1].Value);
      // Start 10, step 5 and 4 lines give 10 + 5 * 3 = 25. With no lines the factor is held at 0
      // and the last number equals the start.
      const int64_t v = last ? s + d * std::max<int64_t>(lines - 1, 0) : s;
      self.Text = std::to_string(v);
      self.Text.insert(0, self.Text.size() < self.Width ? self.Width - self.Text.size() : 0, ' ');
    };
  };
  shown(fields[3], GetText(kTextFirstNumber, 20), false);
  shown(fields[4], GetText(kTextLastNumber, 20), true);
}

void NumberScaleTexts() {
  const TSignSettingsRec settings = ReadSignSettings();
  TFieldDescArray fields;
  NumberingFields(fields, settings.Scale.NumberStart, settings.Scale.NumberStep, LineCount());
  uint8_t exit = 0;
  RunFieldDialog(GetText(2005, -29), fields, 5, 0, exit);
  if (exit == kExitCancel) return;
  // The highlight comes off before the lines are renumbered and goes back on afterwards, also when
  // ApplyScaleNumbers refuses the numbers.
  HighlightScaleTextLine(BackgroundColour, kScalePreviewColour);
  ApplyScaleNumbers(int32_t(std::lround(fields[0].Value)), int32_t(std::lround(fields[1].Value)));
  HighlightScaleTextLine(12, kScalePreviewColour);
}

void CopyScaleTextSettings(int16_t from) {
  if (!ScaleImage || from < 0 || from >= LineCount()) return;
  const TTextLineRec& s = ScaleImage->Lines[from];
  for (int16_t i = 0; i < LineCount(); ++i) {
    if (i == from) continue;
    TTextLineRec& l = ScaleImage->Lines[i];
    // Copied field by field, because the text and the anchor belong to each line and must stay.
    // Nothing is drawn here; the caller erases the numbers beforehand and draws them afterwards.
    std::copy(std::begin(s.FontFile), std::end(s.FontFile), std::begin(l.FontFile));
    l.CaseMode = s.CaseMode;
    l.Height = s.Height;
    l.FrameType = s.FrameType;
    l.WidthFactor = s.WidthFactor;
    l.FrameWidth = s.FrameWidth;
    l.SlantAngle = s.SlantAngle;
    l.CharSpacing = s.CharSpacing;
    l.Alignment = s.Alignment;
    l.ArcSide = s.ArcSide;
    l.Layer = s.Layer;
  }
}

// Once emptied, the lines count as having no text, so the next change made through
// SetForCurrentAndEmpty reaches all of them.
void ClearScaleTexts() {
  if (!ScaleImage) return;
  for (int16_t i = 0; i < LineCount(); ++i) SetTextLineText(ScaleImage->Lines[i], "");
}

// Callers use three colour pairs: 12 with the preview colour marks the line, background with the
// preview colour removes the frame but leaves the number, and background twice erases both. An
// index out of range draws nothing.
void HighlightScaleTextLine(int16_t frameColour, int16_t textColour) {
  if (!ScaleImage || ScaleTextLine < 0 || ScaleTextLine >= LineCount()) return;
  AllocRecordBuffer(1, 1);
  DrawNumberLine(ScaleTextLine, frameColour, textColour, true);
}

void ScaleTextCommand(int32_t code) {
  if (!ScaleImage || LineCount() == 0) return;
  switch (code) {
    case 1320: {
      std::string font = TextLineFont(Current());
      ChooseFont(font, TextLineText(Current()));
      // No font chosen: leave before anything on the screen is erased.
      if (font.empty()) break;
      HighlightScaleTextLine(BackgroundColour, BackgroundColour);
      SetForCurrentAndEmpty([&](TTextLineRec& l) { SetTextLineFont(l, font); });
      HighlightScaleTextLine(12, kScalePreviewColour);
      break;
    }
    case 1321: {
      const int picked = RunMenuAtPointer(1302, {{354, ""}, {355, ""}});
      if (picked <= 0) break;
      const char letter = picked == 1 ? 'G' : 'K';
      HighlightScaleTextLine(BackgroundColour, BackgroundColour);
      SetForCurrentAndEmpty([&](TTextLineRec& l) { l.CaseMode = letter; });
      HighlightScaleTextLine(12, kScalePreviewColour);
      break;
    }
    case 1322:
    case 1324:
    case 1325:
    case 1326:
    case 1327:
      EditScaleTextNumber(int16_t(code));
      break;
    case 1344:
    case 1347:
      EditTextsInStatusLine();
      break;
    case 1345: StepLine(-1); break;
    case 1346: StepLine(1); break;
    case 1523:
      HighlightScaleTextLine(BackgroundColour, kScalePreviewColour);
      // Every number is erased with its old settings before they are overwritten; afterwards the
      // old sizes and fonts would be gone. Writing is off, so the layer file is not touched.
      DrawScaleTexts(BackgroundColour, ScaleParams.TextOrientation, false, ScaleParams.TextOffset);
      CopyScaleTextSettings(ScaleTextLine);
      DrawScaleTexts(kScalePreviewColour, ScaleParams.TextOrientation, false,
                     ScaleParams.TextOffset);
      HighlightScaleTextLine(12, kScalePreviewColour);
      break;
    case 1524: {
      bool yes = false;
      AskYesNoText(4, yes);
      if (!yes) break;
      HighlightScaleTextLine(BackgroundColour, kScalePreviewColour);
      DrawScaleTexts(BackgroundColour, ScaleParams.TextOrientation, false, ScaleParams.TextOffset);
      ClearScaleTexts();
      HighlightScaleTextLine(12, kScalePreviewColour);
      break;
    }
    case 1530:
      NumberScaleTexts();
      break;
    // Other codes are ignored. The closing code 9900 also passes through here before the loop in
    // ScaleTextMode ends.
    default:
      break;
  }
}

void ScaleTextMode() {
  if (LineCount() == 0) {
    ShowError(78);
    return;
  }
  TSignSettingsRec settings = ReadSignSettings();
  // Saved on entry because the end of the mode loads ScaleParams from the settings; without this,
  // parameters not yet stored would be replaced by the old record.
  settings.Scale = ScaleParams;
  WriteSignSettings(settings);
  ScaleTextLine = 0;
  HighlightScaleTextLine(12, kScalePreviewColour);
  do {
    RelabelTextMenu();
    WaitMouseRelease();
    R().MainInputLoop();
    const int32_t code = uint16_t(CommandCode);
    switch (code) {
      case 1092:
      case 1102:
      case 1105:
      case 1106:
      case 1107:
      case 1111:
        ScaleViewCommand(code);
        HighlightScaleTextLine(12, kScalePreviewColour);
        break;
      case 7926:
        R().ChooseActiveLayer(true);
        break;
      default:
        ScaleTextCommand(code);
        break;
    }
    // CommandCode is read afresh, as the command just run may have set it. With 9900 the redraw is
    // skipped, so clearing the code here cannot lose the request to leave.
    if (uint16_t(CommandCode) != 9900 && (RedrawRequest == 1 || RedrawRequest == 2)) {
      RedrawScalePreview();
      HighlightScaleTextLine(12, kScalePreviewColour);
      RedrawRequest = 0;
      CommandCode = 0;
    }
  } while (uint16_t(CommandCode) != 9900);
  HighlightScaleTextLine(BackgroundColour, kScalePreviewColour);
  const TSignSettingsRec back = ReadSignSettings();
  ScaleParams = back.Scale;
  CommandCode = 0;
  ResetStatusLine();
}

}  // namespace zarn
