/*
 * Runs the interactive commands that change a glyph's advance width, left edge, code or existence,
 * and the dialog that rewrites a font's stored name. A glyph is read from the current font into
 * the character file, shown, possibly changed there and put back with ReplaceGlyph, so the font
 * loaded last by LoadFontFile is the one being worked on. The width and left-edge commands share
 * one pointer loop with a guide line, while the transfer, delete and copy commands step from one
 * defined character to the next. FontEditState carries the font path and the character code
 * between the steps.
 */
#include "fonts/character_commands.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fonts/character_view.h"
#include "fonts/font_catalogue.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextWidthPrompt = 421;
constexpr int16_t kTextLeftEdgePrompt = 422;
constexpr int16_t kTextStoreWidth = 5191;
constexpr int16_t kTextStoreLeftEdge = 5192;
constexpr int16_t kTextSourcePrompt = 407;
constexpr int16_t kTextTargetPrompt = 408;
constexpr int16_t kTextTargetTaken = 409;
constexpr int16_t kTextOverwrite = 122;
constexpr int16_t kTextDeleteQuestion = 310;
constexpr int16_t kTextSourceFont = 411;
constexpr int16_t kTextTargetFont = 412;
constexpr int16_t kTextNameTitle = 428;
constexpr int16_t kTextNamePath = 429;
constexpr int16_t kTextNameKerning = 431;
constexpr int16_t kTextNameLabel = 432;
constexpr int16_t kGuideColour = 13;
constexpr int16_t kCharacterColour = 12;
constexpr float kGuideBottom = -3.0f, kGuideTop = 12.0f;

// The vertical guide line in XOR: drawing it twice removes it.
struct GuideLine {
  // The position in x means something only while this is true. Code that clears the drawing area
  // must hide the line first, or the next Hide would draw it back onto the cleared area.
  bool shown = false;
  float x = 0.0f;
  void Draw() const {
    SetColorMode(platform::kRop2XorPen, kGuideColour);
    MoveToWorld(x, kGuideBottom);
    LineToWorld(x, kGuideTop);
    ResetWriteMode();
  }
  void Hide() {
    if (shown) Draw();
    shown = false;
  }
  void Show(float at) {
    // An unchanged X returns here, because erasing and redrawing the line for nothing would make
    // it flicker.
    if (shown && at == x) return;
    Hide();
    x = at;
    Draw();
    shown = true;
  }
};

std::string Fixed(float v, uint8_t width, uint8_t decimals) {
  std::string text;
  RealToText(width, decimals, text, v);
  return text;
}

// The number typed in the status line when it is exactly one.
bool SingleTypedNumber(const std::string& text, float& value) {
  if (text.empty()) return false;
  TPointTriple points{};
  uint8_t count = 0;
  ParsePointText(text, points, 0, count);
  // With no number or several, value stays as it was, so a caller can pass the guide position in
  // and keep it unless exactly one number was typed.
  if (count != 1) return false;
  value = points[0].X;
  return true;
}

// Chooses a character of the edited font and loads it into the character
// file and the view; false when cancelled.
bool ChooseAndLoad(uint16_t& code) {
  LoadFontFile(FontEditState.FontPath);
  code = FontEditState.CharCode;
  ChooseCharacter(1, FontEditState, code);
  // A code below 32 means the choice was cancelled; returning here leaves the character file as it
  // was.
  if (code < 32) return false;
  FontEditState.CharCode = code;
  ReadGlyphToElementFile(EditorFile(kCharacterFile), code);
  ShowEditorView();
  // The input that chose the character must be used up before the caller goes on, since
  // RunGuideLoop ends on the first pressed button it sees.
  ClearKeyQueue();
  WaitMouseRelease();
  return true;
}

// The guide-line loop of both commands: `candidate` gives the X for the
// pointer and the typed text; the loop ends on a button, whose state it
// returns, with the shown value in `value`.
template <typename Candidate>
uint8_t RunGuideLoop(GuideLine& guide, std::string& text, float& value, Candidate candidate) {
  text.clear();
  bool first = true;
  for (;;) {
    StatusInputStep(text);
    const float x = candidate(text);
    // The flag makes the line and the number appear in the first round even when the candidate
    // equals the value passed in, such as 0. After that only a changed X redraws them.
    if (first || x != value) {
      value = x;
      guide.Show(x);
      WriteTextCellPlain(51, 2, Fixed(x, 8, 3), kStatusBlack, kStatusWhite);
      first = false;
    }
    // The button is tested after the update, so value already matches the last guide position when
    // the loop returns.
    if (MouseButtonState != kButtonNone) return MouseButtonState;
  }
}

// The confirmation of a value: the guide line at it, the font path and the
// value in the status line, and the question.
bool ConfirmValue(GuideLine& guide, float value, int16_t question) {
  // The guide moves to the value being asked about, which can differ from the pointer's X when a
  // number was typed. It stays visible during the question, so the caller has to hide it
  // afterwards.
  guide.Show(value);
  WriteStatusLine(0, FontEditState.FontPath + "  " + Fixed(value, 1, 3), kStatusWhite,
                  kStatusBlack);
  bool yes = false;
  AskYesNoText(question, yes);
  return yes;
}

// Stores a glyph without records under the code and leaves its advance width alone. The character
// file is emptied on the way, so a caller has to load a glyph into it before using it again.
void WriteEmptyGlyph(int32_t code) {
  CreateEmptyFile(EditorFile(kCharacterFile));
  ReplaceGlyph(EditorFile(kCharacterFile), code);
}

void Prompt(int16_t column, int16_t row, int16_t text) {
  WriteTextCellPlain(column, row, GetText(text, 39), kStatusBlack, kStatusWhite);
}

void ClearCell() {
  ClearDrawingArea();
  DrawCharacterCell();
}

void DrawLoaded() {
  DrawCharacterFile(EditorFile(kCharacterFile), platform::kRop2CopyPen, kCharacterColour, true);
}

// A code without a glyph is accepted at once; the question comes only where an existing drawing
// would be lost.
bool ConfirmOverwrite(int32_t code) {
  if (!CharDefined(code)) return true;
  bool yes = false;
  AskYesNoTwoLines(GetText(kTextTargetTaken, 39), GetText(kTextOverwrite, 19), yes);
  return yes;
}

void SetEditorViewBox() {
  TBoxRec box{};
  box.Min = {kOpBoxMin, kCellLeft, kCellBottom};
  box.Max = {kOpBoxMax, kCellRight, kCellTop};
  ViewStored = 0;
  FitViewToBox(box);
}

}  // namespace

// --- Small pieces ---------------------------------------------------------------------------

float ProposedWidth(float mouseX) {
  // Working in tenths gives the steps: a pointer at 3.26 becomes 32.6, rounds to 33 and yields
  // 3.3. A pointer at -0.4 yields 0.
  const float w = float(std::nearbyint(double(mouseX) * 10.0) / 10.0);
  return w < 0.0f ? 0.0f : w;
}

std::vector<float> CollectSnapValues(const std::vector<TElementRec>& records) {
  std::vector<float> values;
  for (const TElementRec& r : records) {
    if (values.size() >= kMaxSnapValues) break;
    switch (r.Op) {
      case 10:
      case 11:
      case 16:
      case 18: values.push_back(float(r.X)); break;
      case 13: {
        // An arc record holds its radius in X, the start angle in Y and the sweep in Z, but no
        // position, so its end is derived from the X collected last. From 5 with radius 2, start
        // angle 0 and sweep pi, the centre lies at 3 and the end at 1.
        const double previous = values.empty() ? 0.0 : values.back();
        values.push_back(float(previous - std::cos(double(r.Y)) * r.X +
                               std::cos(double(r.Y) + r.Z) * r.X));
        break;
      }
      default: break;
    }
  }
  return values;
}

float NearestSnapValue(const std::vector<float>& values, float x) {
  float best = x;
  float distance = INFINITY;
  for (float v : values) {
    const float d = std::fabs(v - x);
    if (d < distance) {
      distance = d;
      best = v;
    }
  }
  return best;
}

// The result 256 lies outside the range 32 to 255 that the command loops run over, and so ends
// them.
int32_t NextDefinedCharacter(int32_t code) {
  for (int32_t c = code + 1; c <= 255; ++c)
    if (CharDefined(c)) return c;
  return 256;
}

void ShiftCharacterX(float dx) {
  const std::string file = EditorFile(kCharacterFile);
  std::vector<TElementRec> records = LoadRecordList(file);
  for (TElementRec& r : records) {
    switch (r.Op) {
      // Arc records (op 13) are left out because their X is a radius; an arc moves along with the
      // point it starts from.
      case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26:
        r.X -= dx;
        break;
      default: break;
    }
  }
  ReplaceRecordList(file, records);
}

bool RewriteFontName(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the file is replaced, since an open handle can make Windows refuse the
  // replacement.
  in.close();
  // Without this check the copy below would read past the end of a short file.
  if (bytes.size() < size_t(kFontHeaderSize)) return false;
  TFontFileHeaderRec header;
  std::memcpy(&header, bytes.data(), kFontHeaderSize);
  // Only the name field changes, cut to 32 characters; the glyph data behind the header goes back
  // byte for byte.
  SetHeaderString(header.FontName, sizeof header.FontName, name.substr(0, 32));
  std::memcpy(bytes.data(), &header, kFontHeaderSize);
  return WriteFileAtomically(path, bytes);
}

// --- Width and left edge ----------------------------------------------------------------------

void SetAdvanceWidth() {
  if (!RequireEditorFont()) return;
  uint16_t code = 0;
  if (!ChooseAndLoad(code)) return;
  ShowInputPrompt(GetText(kTextWidthPrompt, 39) + "  " + Fixed(CharAdvance(code), 0, 3));
  GuideLine guide;
  std::string text;
  float w = 0.0f;
  const uint8_t button =
      RunGuideLoop(guide, text, w, [](const std::string&) { return ProposedWidth(MouseWorld.X); });
  guide.Hide();
  if (button == kButtonLeft) {
    // A single typed number wins over the guide position, otherwise w keeps the value shown last.
    // The typed width is not rounded to tenths.
    SingleTypedNumber(text, w);
    if (ConfirmValue(guide, w, kTextStoreWidth)) SetCharAdvance(code, w);
    guide.Hide();
  }
  ClearStatusLine();
}

void SetLeftEdgeCommand() {
  if (!RequireEditorFont()) return;
  uint16_t code = 0;
  if (!ChooseAndLoad(code)) return;
  ShowInputPrompt(GetText(kTextLeftEdgePrompt, 39));
  // Collected once before the loop, as the glyph does not change while the guide moves.
  std::vector<float> snaps = CollectSnapValues(LoadRecordList(EditorFile(kCharacterFile)));
  bool snapping = false;
  GuideLine guide;
  std::string text;
  float x = 0.0f;
  const uint8_t button = RunGuideLoop(guide, text, x, [&](std::string& typed) {
    // "F" switches snapping on, "A" off; either letter clears the input.
    for (char c : typed) {
      if (c == 'F' || c == 'f' || c == 'A' || c == 'a') {
        snapping = c == 'F' || c == 'f';
        typed.clear();
        EditCursor = 1;
        ClearStatusEdit();
        break;
      }
    }
    // Unlike the width command, the pointer's X is taken unrounded when snapping is off.
    return snapping ? NearestSnapValue(snaps, MouseWorld.X) : MouseWorld.X;
  });
  snaps.clear();
  snaps.shrink_to_fit();
  guide.Hide();
  if (button == kButtonLeft) {
    SingleTypedNumber(text, x);
    if (ConfirmValue(guide, x, kTextStoreLeftEdge)) {
      // The guide must go before ClearCell wipes the area; hidden later, it would be drawn onto
      // the fresh cell instead of erased. The Hide further down then does nothing.
      guide.Hide();
      ShiftCharacterX(x);
      ClearCell();
      DrawLoaded();
      ReplaceGlyph(EditorFile(kCharacterFile), code);
      // The advance shrinks by as much as the points moved left, which keeps the space to the
      // right of the glyph: with x = 1.5 an advance of 8 becomes 6.5.
      SetCharAdvance(code, CharAdvance(code) - x);
    }
    guide.Hide();
  }
  ClearStatusLine();
}

// --- Moving, copying and deleting -----------------------------------------------------------

namespace {

// Asks for the character to work on (preset s) and shows it; false when the
// choice was cancelled.
bool ChooseSourceCharacter(int32_t& s) {
  ClearCell();
  Prompt(2, 4, kTextSourcePrompt);
  uint16_t code = uint16_t(s);
  ChooseCharacter(1, FontEditState, code);
  // The preset in s is overwritten only by a valid choice.
  if (code < 32) return false;
  s = code;
  ReadGlyphToElementFile(EditorFile(kCharacterFile), s);
  DrawLoaded();
  return true;
}

}  // namespace

// Each round takes a source and a target and then goes on to the next defined source. Cancelling
// the source ends the command, while cancelling the target or declining the overwrite only skips
// that character.
void TransferCharacters(uint8_t mode) {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  int32_t s = 65, t = 65;
  SetEditorViewBox();
  while (s >= 32 && s <= 255) {
    if (!ChooseSourceCharacter(s)) return;
    Prompt(2, 4, kTextTargetPrompt);
    uint16_t code = uint16_t(t);
    ChooseCharacter(1, FontEditState, code);
    if (code >= 32) t = code;
    // A target equal to the source is skipped; in move mode the glyph just stored would otherwise
    // be emptied again.
    if (code >= 32 && t != s && ConfirmOverwrite(t)) {
      ReplaceGlyph(EditorFile(kCharacterFile), t);
      SetCharAdvance(t, CharAdvance(s));
      if (mode == 0) WriteEmptyGlyph(s);  // its width stays
    }
    s = NextDefinedCharacter(s);
  }
}

// Answering no keeps the glyph and goes on to the next defined character. The loop ends when the
// choice is cancelled or no defined character is left.
void DeleteCharacters() {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  int32_t s = 65;
  SetEditorViewBox();
  while (s >= 32 && s <= 255) {
    if (!ChooseSourceCharacter(s)) return;
    bool yes = false;
    AskYesNoText(kTextDeleteQuestion, yes);
    if (yes) WriteEmptyGlyph(s);
    s = NextDefinedCharacter(s);
  }
}

// Only one font is current at a time, so each round switches from the source to the target and
// back. Meanwhile the glyph waits in the character file and its width in a local variable.
void CopyCharactersBetweenFonts(const std::string& source, const std::string& target) {
  if (FontFileName(source) == FontFileName(target)) {
    ShowError(kTextSameFont);
    return;
  }
  FontEditState.FontPath = source;
  FontEditState.FontState = 1;
  int32_t s = 65, t = 65;
  SetEditorViewBox();
  LoadFontFile(source);
  const std::string file = EditorFile(kCharacterFile);
  while (s >= 32 && s <= 255) {
    ClearCell();
    Prompt(2, 4, kTextSourcePrompt);
    uint16_t code = uint16_t(s);
    ChooseCharacter(1, FontEditState, code);
    // Leaves the loop instead of returning, so that the source font is loaded again and the
    // character file emptied at the end.
    if (code < 32) break;
    s = code;
    ReadGlyphToElementFile(file, s);
    // Read while the source is still loaded; after the switch CharAdvance would answer for the
    // target font.
    const float w = CharAdvance(s);
    DrawLoaded();
    Prompt(2, 4, kTextTargetPrompt);
    LoadFontFile(target);
    code = uint16_t(t);
    ChooseCharacter(1, FontEditState, code);
    if (code >= 32) {
      t = code;
      if (ConfirmOverwrite(t)) {
        ReplaceGlyph(file, t);
        SetCharAdvance(t, w);
        // A stored copy moves the proposed target on by one, so a run of letters needs no
        // retyping: after 65 to 65 the next proposal is 66 to 66, provided 66 is defined in the
        // source.
        if (t < 256) ++t;
      }
      CreateEmptyFile(file);
    }
    // The source has to be current again before the next character is looked up, because
    // CharDefined asks the loaded font.
    LoadFontFile(source);
    s = CharDefined(s + 1) ? s + 1 : NextDefinedCharacter(s + 1);
  }
  LoadFontFile(source);
  CreateEmptyFile(file);
}

void CopyFromFontCommand() {
  WriteTextCellPlain(1, 2, GetText(kTextSourceFont, 39), kStatusBlack, kStatusWhite);
  std::string source = FontEditState.FontPath;
  ChooseFont(source, "");
  if (source.empty()) return;
  FontEditState.FontPath = source;
  WriteTextCellPlain(1, 2, GetText(kTextTargetFont, 39), kStatusBlack, kStatusWhite);
  // The second choice starts from the source path, and leaving it unchanged is caught by the
  // same-font check in CopyCharactersBetweenFonts.
  std::string target = source;
  ChooseFont(target, "");
  if (target.empty()) return;
  CopyCharactersBetweenFonts(source, target.substr(0, 40));
}

// --- The font name -----------------------------------------------------------------------------

void FontNameDialog() {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  const uint8_t keptCursor = CursorMode;
  CursorMode = kCursorArrow;
  TWindowRec window;
  window.X1 = 0;
  window.X2 = 416;
  window.Y1 = 0;
  window.Y2 = 8 * 16;
  window.Rows = 8;
  OpenWindow(window);
  TButtonRec cancel, ok;
  cancel.State = ok.State = 1;
  DrawDialogFrame(window, GetText(kTextNameTitle, 39), true, cancel, ok);
  WriteTextCellPlain(1, 3, GetText(kTextNamePath, 26) + FontEditState.FontPath, kStatusBlack,
                     kStatusWhite);
  WriteTextCellPlain(1, 4,
                     GetText(kTextNameKerning, 26) +
                         Fixed(float(CurrentFontHeader.KerningFactor) / 100.0f, 9, 2),
                     kStatusBlack, kStatusWhite);
  WriteTextCellPlain(1, 5, GetText(kTextNameLabel, 26), kStatusBlack, kStatusWhite);
  const std::string old = HeaderString(CurrentFontHeader.FontName, sizeof CurrentFontHeader.FontName);
  std::string name = old;
  uint8_t exit = 0;
  // Exit codes other than F1 and cancel open the field again with the text typed so far.
  do {
    exit = 0;
    EditField(1, 6, 32, kFieldText, name, kStatusWhite, kStatusBlack, exit);
  } while (exit != kExitF1 && exit != kExitCancel);
  CloseWindow(window);
  CursorMode = keptCursor;
  // An unchanged name writes nothing. The header in memory is updated only after the file was
  // written, so a failed write leaves both with the old name.
  if (exit == kExitF1 && name != old) {
    if (RewriteFontName(CurrentFontFile, name)) {
      SetHeaderString(CurrentFontHeader.FontName, sizeof CurrentFontHeader.FontName,
                      name.substr(0, 32));
      FontCatalogueMenu();
    } else {
      PendingErrorCode = 1011;
    }
  }
  ShowEditorView();
}

}  // namespace zarn
