/*
 * Shows the current text line's values on the side buttons and changes them one property at a
 * time. A change is made on a copy of CurrentTextLine, which then goes to ApplyLineProperty with
 * its property kind. The choices of font, case, alignment, direction and line spacing compare the
 * answer with the old value and take an undo snapshot when it differs. Numeric kinds share one
 * spinner loop, driven by tables keyed by kind for range, step size and the field behind the
 * number. There the snapshot comes before the first change, because steps apply at once and Cancel
 * has to bring back the start.
 */
#include "signs/editor/line_properties.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/undo.h"
#include "fonts/font_catalogue.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "shell/side_menu.h"
#include "signs/editor/text_blocks.h"
#include "ui/buttons.h"
#include "ui/element_drawing.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int16_t kGreyedColour = 8;
constexpr float kBig = 9999.999f;

std::string Number(float v) {
  std::string text;
  RealToText(8, 3, text, v);
  return text;
}

// The label part of a side button (up to ":"), at most `width` characters.
std::string ButtonLabel(int16_t i, size_t width) {
  // An index outside the side menu gives an empty caption instead of reading past SideMenu; a
  // label without a colon is kept whole up to the width.
  if (i < 0 || i >= kSideEntries) return {};
  std::string label = SideMenu[size_t(i)].label;
  label = label.substr(0, label.find(':'));
  if (label.size() > width) label.resize(width);
  return label;
}

// The codes form a grid: 76, 82 or 90 for the column plus 0, 64 or 128 for the row, so 210 is 82 +
// 128. Another code gives nullptr, on which ShowLineProperties blanks the button.
const char* AlignmentIcon(uint8_t code) {
  switch (code) {
    case 76: return "TextModUL";
    case 82: return "TextModUR";
    case 90: return "TextModUM";
    case 140: return "TextModML";
    case 146: return "TextModMR";
    case 154: return "TextModMM";
    case 204: return "TextModOL";
    case 210: return "TextModOR";
    case 218: return "TextModOM";
    default: return nullptr;
  }
}

// The frame type a spinner kind sets before it runs (0: none).
char FrameTypeOfKind(int16_t kind) {
  // The arc angle shares 'B' with the box width because both edit FrameWidth, one in degrees and
  // one in mm.
  switch (kind) {
    case kPropWidthFactor: return 'V';
    case kPropBoxWidth:
    case kPropArcAngle: return 'B';
    case kPropFittedWidth:
    case kPropFittedBox: return 'T';
    default: return 0;
  }
}

// Slant steps leave the read-out as PropertySpinner drew it before its loop.
bool ShowsArcReadout(int16_t kind) { return kind != kPropSlant; }

void DrawCurrentLine() {
  DrawTextLines(CurrentTextLineNumber, CurrentTextLineNumber, LayerColour(CurrentTextLine.Layer));
}

// Takes an undo snapshot and applies the changed copy.
void ApplyChoice(const TTextLineRec& copy, int16_t kind) {
  // The snapshot has to come first, or it would already hold the changed line.
  SaveUndo(8);
  ApplyLineProperty(CurrentTextLineNumber, copy, kind);
}

TMenuRec MenuAtMouse(const std::string& title) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = MouseY;
  menu.Title = title;
  menu.Selected = 1;
  return menu;
}

}  // namespace

void ShowLineProperties() {
  const TTextLineRec& l = CurrentTextLine;
  // Has to run before buttons 0 and 11 are filled, since both depend on BlockMode.
  if (l.ArcRadius != 0.0f) BlockMode = 0;
  SetSideButtonValue(0, GetText(BlockMode ? 1061 : 1062, 12));
  SetSideButtonValue(1, std::to_string(CurrentTextLineNumber));
  std::string font = TextLineFont(l);
  if (font.size() > 12) font.resize(12);
  SetSideButtonValue(3, font);
  SetSideButtonPicture(4, l.CaseMode == 'G' ? "TextGrossBu" : "TextGrKlBu", 16, 14);
  SetSideButtonValue(5, Number(l.Height));
  // Grey marks the value that the frame type does not take as given: the factor for 'B', the width
  // for 'V'. With 'T' both stay in normal colour.
  if (l.FrameType == 'B')
    SetSideButtonColourValue(6, Number(l.WidthFactor), kGreyedColour);
  else
    SetSideButtonValue(6, Number(l.WidthFactor));
  if (l.FrameType == 'V')
    SetSideButtonColourValue(7, Number(l.FrameWidth), kGreyedColour);
  else
    SetSideButtonValue(7, Number(l.FrameWidth));
  SetSideButtonValue(8, Number(l.SlantAngle));
  SetSideButtonValue(9, Number(l.CharSpacing));
  if (const char* icon = AlignmentIcon(l.Alignment))
    SetSideButtonPicture(10, icon, 16, 14);
  else
    SetSideButtonValue(10, "");
  SetSideButtonValue(11, BlockMode ? std::string() : Number(l.ArcRadius));
  SetSideButtonValue(12, Number(l.Angle));
  const bool positive = l.ArcSide == 'P';
  const char* direction = l.ArcRadius != 0.0f ? (positive ? "TextKrPos" : "TextKrNeg")
                                              : (positive ? "TextRichtPos" : "TextRichtNeg");
  SetSideButtonPicture(13, direction, 16, 14);
  std::string spacing;
  // A positive spacing is shown as a percentage at ten times the stored number, so 12.5 reads as
  // 125 percent; zero or a negative one is shown as stored.
  if (l.LineSpacing > 0.0f) {
    spacing = Number(l.LineSpacing * 10.0f) + "%";
  } else {
    spacing = Number(l.LineSpacing);
  }
  SetSideButtonValue(14, spacing);
  DrawLayerButton(l.Layer, false);
}

// The triples are minimum, maximum and side button index. An unknown kind leaves the setup
// untouched and returns false, which ends PropertySpinner before it changes anything.
bool SpinnerSetup(int16_t kind, const TTextLineRec& line, TSpinnerSetup& s) {
  switch (kind) {
    case kPropWidthFactor: s = {-100, 100, 6}; return true;
    case kPropBoxWidth: s = {-kBig, kBig, 7}; return true;
    case kPropCharSpacing: s = {0, 100, 9}; return true;
    case kPropArcRadius: s = {-kBig, kBig, 11}; return true;
    case kPropHeight: s = {0.005f, 9999.99f, 5}; return true;
    case kPropSlant: s = {-50, 50, 8}; return true;
    case kPropAngle: s = {-359.999f, 359.999f, 12}; return true;
    case kPropFittedWidth: {
      // The factor at which the text just fills the box.
      TTextLineRec m = line;
      m.FrameType = 'V';
      // Measuring at factor 100 with a free width gives the natural width w, and the limit is
      // scaled from it: a box 50 wide and a text measuring 200 give 100 * 50 / 200 = 25.
      m.WidthFactor = 100;
      float h = 0, w = 0;
      MeasureTextLine(SignHeader, m, h, w);
      const float max = std::fabs(100.0f * line.FrameWidth / w);
      s = {-max, max, 6};
      return true;
    }
    case kPropFittedBox: s = {-kBig, kBig, 7}; return true;
    case kPropArcAngle: s = {-360, 360, 7}; return true;
    default: return false;
  }
}

// Steps grow with the size of the value, whatever its sign. The limits are exclusive: a height of
// 10 still moves by 0.1, one of 10.5 by 0.5. Slant and angle take the default of 1.
float SpinnerStepFor(int16_t kind, float value) {
  const float v = std::fabs(value);
  switch (kind) {
    case kPropWidthFactor:
    case kPropFittedWidth: return v > 2 ? 0.1f : 0.05f;
    case kPropBoxWidth:
    case kPropFittedBox:
    case kPropArcAngle: return v > 100 ? 5.0f : v > 10 ? 1.0f : 0.2f;
    case kPropCharSpacing: return v > 5 ? 0.1f : 0.05f;
    case kPropArcRadius: return v > 50 ? 1.0f : 0.5f;
    case kPropHeight: return v > 10 ? 0.5f : v > 0.5f ? 0.1f : v > 0.05f ? 0.01f : 0.005f;
    default: return 1.0f;
  }
}

float SpinnerValue(int16_t kind, const TTextLineRec& l) {
  switch (kind) {
    case kPropWidthFactor:
    case kPropFittedWidth: return l.WidthFactor;
    case kPropBoxWidth:
    case kPropFittedBox: return l.FrameWidth;
    case kPropCharSpacing: return l.CharSpacing;
    case kPropArcRadius: return l.ArcRadius;
    case kPropHeight: return l.Height;
    case kPropSlant: return l.SlantAngle;
    case kPropAngle: return l.Angle;
    case kPropArcAngle:
      // Arc length over radius is the angle in radians: a width of 100 on radius 200 is 0.5, or
      // about 28.65 degrees. The sign of the radius is ignored, and a straight line gives 0 rather
      // than a division by zero.
      return l.ArcRadius != 0.0f ? float(l.FrameWidth / std::fabs(l.ArcRadius) / kDegree) : 0.0f;
    default: return 0.0f;
  }
}

void SetSpinnerValue(int16_t kind, TTextLineRec& l, float v) {
  switch (kind) {
    case kPropWidthFactor:
    case kPropFittedWidth: l.WidthFactor = v; break;
    case kPropBoxWidth:
    case kPropFittedBox: l.FrameWidth = v; break;
    case kPropCharSpacing: l.CharSpacing = v; break;
    case kPropArcRadius: l.ArcRadius = v; break;
    case kPropHeight: l.Height = v; break;
    case kPropSlant: l.SlantAngle = v; break;
    case kPropAngle: l.Angle = v; break;
    // The inverse of SpinnerValue: 90 degrees on radius 100 store a width of about 157.08 mm. With
    // radius 0 the width would become 0, so PropertySpinner turns straight lines away beforehand.
    case kPropArcAngle: l.FrameWidth = float(std::fabs(l.ArcRadius) * v * kDegree); break;
    default: break;
  }
}

void ShowArcReadout(int16_t kind) {
  if (CurrentTextLine.ArcRadius == 0.0f) return;
  // TextLineFrame gets a copy because laying out may change the line's width factor.
  TTextLineRec l = CurrentTextLine;
  TTextFrameRec frame;
  TextLineFrame(SignHeader, l, frame, false, 0, 0);
  auto three = [](float v) {
    std::string t;
    RealToText(0, 3, t, v);
    return t;
  };
  const float start = float(frame.Start1 / kDegree);
  // Start1 and Sweep1 are radians. A sweep running backwards still reads as positive in the last
  // number: start 90 and end 45 show 45.
  const float end = float((frame.Start1 + frame.Sweep1) / kDegree);
  std::string text;
  auto value = [](int16_t label) { return GetText(label, -39) + "="; };
  if (kind == kPropArcAngle) text = value(9909) + three(l.FrameWidth) + "mm  ";
  text += value(9910) + three(start) + "\xF8  " + value(9911) + three(end) + "\xF8  " +
          value(9912) + three(std::fabs(end - start)) + "\xF8";
  ShowStatusInfo("AnzeigWi", text);
}

// Runs in three stages: prepare the line (snapshot, frame type, working copy), loop over spinner
// steps that are applied live, then either roll back on Cancel or take over a number still
// standing as typed text.
void PropertySpinner(int16_t kind) {
  TSpinnerSetup setup{};
  if (!SpinnerSetup(kind, CurrentTextLine, setup)) return;
  // Tested before SaveUndo, so a refused call leaves no snapshot behind.
  if (kind == kPropArcAngle && CurrentTextLine.ArcRadius == 0.0f) return;
  // Taken before the frame type changes, so that Cancel brings back the old type along with the
  // old value.
  SaveUndo(8);
  const int16_t n = CurrentTextLineNumber;
  if (const char type = FrameTypeOfKind(kind)) {
    TTextLineRec framed = CurrentTextLine;
    framed.FrameType = type;
    ApplyLineProperty(n, framed, kPropFrameType);
    SpinnerSetup(kind, CurrentTextLine, setup);  // kind 18 measures the new frame
  }
  // Copied only after the frame type was applied, so later steps carry the new type instead of
  // putting the old one back.
  TTextLineRec copy = CurrentTextLine;

  std::string caption = ButtonLabel(setup.Button, 8);
  if (kind == kPropBoxWidth || kind == kPropFittedBox) caption += "[mm]";
  if (kind == kPropArcAngle) caption += "[\xF8]";
  EraseCaret();
  if (!MultiLineFlag) {
    TTextLineRec l = CurrentTextLine;
    TextLineFrame(SignHeader, l, CurrentTextFrame, false, 0, 0);
  }
  const bool onArc = CurrentTextLine.ArcRadius != 0.0f;
  if (onArc) ShowArcReadout(kind);

  TSpinnerRec s;
  s.Value = SpinnerValue(kind, copy);
  s.Min = setup.Min;
  s.Max = setup.Max;
  s.Decimals = 3;
  OpenSpinnerWindow(int16_t(ScreenLastColumn / 8), int16_t(setup.Button + 1), 1, s, true,
                    caption);
  // Keeps the click that opened the spinner, and keys pressed earlier, from counting as its first
  // input.
  WaitMouseRelease();
  ClearKeyQueue();
  do {
    // Worked out anew before each step, so the step size changes as the value crosses a limit.
    s.Step = SpinnerStepFor(kind, s.Value);
    SpinnerStep(s, true);
    // While a number is being typed, or when the value has not moved, nothing is applied. In a
    // do-while loop, continue jumps to the test of s.Result, so leaving the spinner still works
    // from here.
    if (!s.Text.empty() || s.Value == SpinnerValue(kind, copy)) continue;
    SetSpinnerValue(kind, copy, s.Value);
    ApplyLineProperty(n, copy, kind);
    if (kind == kPropFittedWidth) {
      // The layout may squeeze the factor: show what the line holds.
      TTextLineRec laidOut = CurrentTextLine;
      TTextFrameRec frame;
      TextLineFrame(SignHeader, laidOut, frame, false, 0, 0);
      s.Value = laidOut.WidthFactor;
    }
    if (onArc && ShowsArcReadout(kind)) ShowArcReadout(kind);
  } while (s.Result == 0);
  CloseWindow(s.Window);

  // The undo restores the stored sign, but the header and current line in memory still hold the
  // spun values. Both are therefore loaded again before the view is redrawn.
  if (s.Result == kExitCancel) {
    EraseAllPreviewMarks();
    UndoRedo(0);
    LoadSignHeader();
    LoadTextLine(n, CurrentTextLine);
    RedrawCurrentView();
    HidePreviewMarks();
    DrawBlockFrame(n);
    return;
  }
  // Typed text is held back during the loop and evaluated here. It is clamped to the range, so 500
  // for the character spacing becomes 100; if it cannot be evaluated, the last applied step
  // stands.
  if (!s.Text.empty()) {
    int16_t error = 0;
    const float typed = EvalNumberInput(s.Text, error);
    if (error == 0) {
      SetSpinnerValue(kind, copy, std::clamp(typed, setup.Min, setup.Max));
      ApplyLineProperty(n, copy, kind);
    }
  }
  DrawCurrentLine();
}

void ChooseLineFont() {
  std::string font = TextLineFont(CurrentTextLine);
  // Brings the name to the .ZZE form before the dialog, replacing another extension or adding a
  // missing one. The comparison below then works on like names and an unchanged choice is
  // recognised.
  if (font.find(".ZZE") == std::string::npos) font = font.substr(0, font.find('.')) + ".ZZE";
  std::string chosen = font;
  ChooseFont(chosen, TextLineText(CurrentTextLine));
  if (chosen.empty() || chosen == font) return;
  const std::string name = LineFontName(chosen);
  // An empty name means that even the bare name exceeds 12 characters; the line keeps its font and
  // no snapshot is taken.
  if (name.empty()) {
    ShowWarning(GetText(4082, -39) + "\n" + GetText(4083, -39));
    return;
  }
  TTextLineRec copy = CurrentTextLine;
  SetTextLineFont(copy, name);
  ApplyChoice(copy, kPropFont);
}

// A name of up to 12 characters passes unchanged, extension included. "C:\FONTS\ROMAN.ZZE" has 18
// and becomes "ROMAN". Without a folder, find_last_of gives npos, and adding 1 wraps to 0, so the
// cut starts at the first character.
std::string LineFontName(const std::string& chosen) {
  if (chosen.size() <= 12) return chosen;
  std::string bare = chosen.substr(chosen.find_last_of("/\\") + 1);
  bare = bare.substr(0, bare.find('.'));
  return bare.size() <= 12 ? bare : std::string();
}

void ChooseLineCase() {
  TTextLineRec copy = CurrentTextLine;
  uint8_t letter = uint8_t(copy.CaseMode);
  // A dismissed dialog and an unchanged letter both end here, before an undo snapshot is taken.
  // Comparing as uint8_t avoids a mismatch where char is signed.
  if (!ChooseAttribute(2, GetText(1302, -39), letter) || letter == uint8_t(copy.CaseMode)) return;
  copy.CaseMode = char(letter);
  ApplyChoice(copy, kPropCase);
}

void ChooseLineAlignment() {
  TTextLineRec copy = CurrentTextLine;
  uint8_t code = copy.Alignment;
  ChooseTextAlignment(GetText(245, -39), code);
  // The dialog returns no result, so an unchanged code stands for both cancelling and choosing the
  // same alignment again.
  if (code == copy.Alignment) return;
  copy.Alignment = code;
  ApplyChoice(copy, kPropAlignment);
}

void ChooseLineDirection() {
  TTextLineRec copy = CurrentTextLine;
  // Arc and straight lines differ in the icons alone; either way the choice is stored in ArcSide
  // as 'P' or 'N'.
  const bool onArc = copy.ArcRadius != 0.0f;
  TMenuRec menu = MenuAtMouse(GetText(1303, -39));
  menu.Items[1] = GetText(356, -39);
  menu.Icons[1] = onArc ? "TextKAPos" : "TestGK";
  menu.Items[2] = GetText(357, -39);
  menu.Icons[2] = onArc ? "TextKANeg" : "TestGKNeg";
  RunMenu(menu);
  // Any other selection means that no direction was picked.
  if (menu.Selected != 1 && menu.Selected != 2) return;
  const char side = menu.Selected == 1 ? 'P' : 'N';
  if (side == copy.ArcSide) return;
  copy.ArcSide = side;
  ApplyChoice(copy, kPropDirection);
}

void ChooseLineSpacing() {
  TTextLineRec copy = CurrentTextLine;
  float spacing = copy.LineSpacing;
  LineSpacingDialog(spacing, copy.Height);
  // Exact comparison of floats is enough here, as a spacing the dialog leaves alone keeps its very
  // value.
  if (spacing == copy.LineSpacing) return;
  copy.LineSpacing = spacing;
  ApplyChoice(copy, kPropLineSpacing);
}

// Both entries edit the same FrameWidth, in mm or as an angle on the arc. On a line without a
// radius the angle entry has no effect, because PropertySpinner returns early.
void ArcWidthMenu() {
  TMenuRec menu = MenuAtMouse(GetText(3209, -39));
  menu.Items[1] = GetText(3210, -39);
  menu.Icons[1] = "_TEXTBINMM";
  menu.Items[2] = GetText(3211, -39);
  menu.Icons[2] = "_TEXTBINGRAD";
  RunMenu(menu);
  if (menu.Selected == 1) PropertySpinner(kPropBoxWidth);
  if (menu.Selected == 2) PropertySpinner(kPropArcAngle);
}

}  // namespace zarn
