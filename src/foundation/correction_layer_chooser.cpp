/*
 * Runs a modal window over a working copy of the correction settings. ChooseCorrectionLayers reads
 * the section, builds a button for each toolpath file, opens the window and polls the mouse until
 * OK, Cancel or a right click. Toggles and option edits change only the copy in State, and OK
 * alone writes it back. Drawing and hit testing share State, so the layer buttons must be filled
 * before the window opens and draws them.
 */
#include "foundation/correction_layer_chooser.h"

#include <algorithm>
#include <array>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kCorrectionSettingsSection = 7;
// The section is read and written as the raw bytes of the record, so changing the record's layout
// changes what is stored.
constexpr uint16_t kCorrectionSettingsSize = sizeof(TCorrectionSettingsRec);
constexpr uint32_t kInspectRecords = 500;
constexpr int16_t kSurface = 260;
constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 15;
constexpr int16_t kWindowWidth = 448;
constexpr int16_t kWindowBottom = 159;
constexpr int16_t kButtonWidth = 104;
constexpr int16_t kButtonHeight = 20;
constexpr int kOkRect = 12;
constexpr int kCancelRect = 13;
constexpr int kOption1Rect = 14;
constexpr int kOption2Rect = 15;
constexpr int kRectCount = 16;

// Exit codes of the letter field.
constexpr uint8_t kExitAccept = 2;
constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kExitUp = 4;
constexpr uint8_t kExitDown = 5;
constexpr uint8_t kExitPageDown = 6;
constexpr uint8_t kExitPageUp = 7;
constexpr uint8_t kExitF1 = 8;
constexpr uint8_t kExitMenu = 9;

struct TChooserState {
  TCorrectionSettingsRec Settings{};  // the working copy of section 7
  TWindowRec Window;
  std::array<TCorrectionLayerButton, kCorrectionLayerCount> Layers;
  // Entries 0 to 11 repeat the positions held in Layers, so that RectAt can search a single array.
  std::array<TButtonRec, kRectCount> Rects;
  int16_t TextColumn = 0;    // c0
  int16_t AnswerColumn = 0;  // c0 + 40
};

TChooserState State;

// Saturates instead of wrapping: 40000 becomes 32767.
int16_t I16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

void SetRect(TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  b.State = 1;
  b.X1 = I16(x1);
  b.Y1 = I16(y1);
  b.X2 = I16(x2);
  b.Y2 = I16(y2);
}

// Returns a reference into the working copy, so an assignment to the result edits the settings.
// Any number other than 1 means option 2.
uint8_t& OptionByte(int option) {
  return option == 1 ? State.Settings.ChooserOption1 : State.Settings.ChooserOption2;
}

void ShowOption(int option) {
  std::string text;
  // The byte is inverted: 0 shows the yes text, anything else the no text. The row is 6 plus the
  // option, so 7 and 8, next to the labels.
  YesNoText(OptionByte(option) == 0 ? 'J' : 'N', text);
  WriteTextCell(State.AnswerColumn, I16(6 + option), text, false, kBlack, kWhite);
}

// The option's menu at the pointer; item k sets the byte to k - 1.
void ChooseOption(int option, int16_t title, int16_t item1, int16_t width1, int16_t item2) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = CursorX;
  menu.Y = CursorY;
  menu.Title = GetText(title, -16);
  menu.Items[1] = GetText(item1, width1);
  menu.Items[2] = GetText(item2, -16);
  menu.Selected = 1;
  RunMenu(menu);
  // Any other value of Selected leaves the byte as it was.
  if (menu.Selected == 1 || menu.Selected == 2) OptionByte(option) = uint8_t(menu.Selected - 1);
  ShowOption(option);
}

// The rectangle (0 to 15) under the pointer, -1 for none.
int RectAt(int16_t x, int16_t y) {
  // Where rectangles overlap, the lowest index wins.
  for (int r = 0; r < kRectCount; ++r)
    if (ButtonContains(State.Rects[size_t(r)], x, y)) return r;
  return -1;
}

// Waiting for the release makes one click toggle once, since the main loop would otherwise see the
// button still held. The XOR touches bit 0 alone, so kind 4 becomes 5 and then 4 again. The stored
// switch has the opposite sense of that bit: 1 means on.
void ToggleLayer(int i) {
  DrawCorrectionLayerButton(i, true);
  WaitMouseRelease();
  TCorrectionLayerButton& b = State.Layers[size_t(i)];
  b.Kind ^= kLayerKindOff;
  State.Settings.LayerSwitches[i] = (b.Kind & kLayerKindOff) == 0 ? 1 : 0;
  DrawCorrectionLayerButton(i, false);
}

void DrawWindowContent() {
  TWindowRec& w = State.Window;
  TButtonRec ok, cancel;
  // The panel routine decides where OK and Cancel lie, so their rectangles are known only after
  // this call.
  DrawOkCancelPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(920, -39), ok, cancel);
  State.Rects[kOkRect] = ok;
  State.Rects[kCancelRect] = cancel;
  DrawInsetField(I16(w.X1 + 16), I16(w.Y1 + 111), I16(w.X2 - 16), I16(w.Y2 - 6), 0);
  for (int i = 0; i < kCorrectionLayerCount; ++i) DrawCorrectionLayerButton(i, false);
  SetColor(kBlack);
  SetTextJustify(0, 2);
  OutTextArial(State.TextColumn * 8 - 4, 36, GetText(188, -29));
  WriteTextCell(State.TextColumn, 7, GetText(671, -39), false, kBlack, kWhite);
  WriteTextCell(State.TextColumn, 8, GetText(1284, -39), false, kBlack, kWhite);
  ShowCorrectionOption1();
  ShowCorrectionOption2();
}

void OpenChooserWindow() {
  TWindowRec& w = State.Window;
  w = TWindowRec{};
  w.X1 = I16(ScreenLastColumn - kWindowWidth);
  w.Y1 = 0;
  w.X2 = ScreenLastColumn;
  w.Y2 = kWindowBottom;
  w.Rows = 10;
  // c0 = ceil(X1 / 8) + 3.
  const int32_t x1 = w.X1;
  // With a last column of 1023, X1 is 575, (575 + 7) / 8 gives 72 and the text column is 75. The
  // negative branch relies on division truncating towards zero, which already rounds up there: -9
  // gives -1.
  State.TextColumn = I16((x1 >= 0 ? (x1 + 7) / 8 : -((-x1) / 8)) + 3);
  State.AnswerColumn = I16(State.TextColumn + 40);
  OpenWindow(w);
  for (int i = 0; i < kCorrectionLayerCount; ++i) {
    TCorrectionLayerButton& b = State.Layers[size_t(i)];
    // Buttons fill columns of three from the top down: layer 4 lands in column 1, row 1, at X1 +
    // 120 and Y 68. Four columns of 104 leave a margin of 16 on both sides of the 448 wide window.
    b.X1 = I16(w.X1 + 16 + kButtonWidth * (i / 3));
    b.X2 = I16(b.X1 + kButtonWidth);
    b.Y1 = I16(48 + kButtonHeight * (i % 3));
    b.Y2 = I16(b.Y1 + kButtonHeight);
    SetRect(State.Rects[size_t(i)], b.X1, b.Y1, b.X2, b.Y2);
  }
  SetRect(State.Rects[kOption1Rect], w.X1, w.Y1 + 112, w.X2, w.Y1 + 128);
  SetRect(State.Rects[kOption2Rect], w.X1, w.Y1 + 128, w.X2, w.Y1 + 144);
  DrawWindowContent();
}

}  // namespace

// A file that cannot be opened leaves count at 0 and so ends as no data. A 3D record beyond the
// first 500 is not noticed.
void InspectToolpathLayer(const std::string& fileName, int i, TCorrectionLayerButton& button) {
  std::array<TElementRec, kInspectRecords> records{};
  uint32_t count = 0;
  TFileVar f;
  Assign(f, fileName);
  Reset(f, kElementRecSize, 0);
  if (f.IsOpen()) {
    BlockRdL(f, records.data(), kInspectRecords, count);
    Close(f);
  }
  // Keeps the loop below inside the array whatever count the read reports.
  count = std::min<uint32_t>(count, kInspectRecords);
  button.Colour = kSurface;
  button.Kind = kLayerKindNoData;
  // Record 5 gives the colour and the search starts at record 12, so 13 records are the fewest
  // that leave one to look at.
  if (count >= 13) {
    button.Colour = ToolRecordColour(records[5]);
    button.Kind = kLayerKind2D;
    for (uint32_t r = 12; r < count; ++r) {
      if (records[r].Op == kOpDraw3D) {
        button.Kind = kLayerKind3D;
        break;
      }
    }
  }
  if (i == 10) {
    button.Label = GetText(1439, -10);
  } else if (i == 11) {
    button.Label = GetText(1440, -10);
  } else {
    // Ten characters of prefix, a space and one digit make exactly the 12 that a label may hold.
    const char* prefix = button.Kind == kLayerKind2D   ? "2D       #"
                         : button.Kind == kLayerKind3D ? "3D       #"
                                                       : "-        #";
    button.Label = std::string(prefix) + " " + std::to_string(std::clamp(i, 0, 9));
  }
}

void DrawCorrectionLayerButton(int i, bool pressed) {
  if (i < 0 || i >= kCorrectionLayerCount) return;
  const TCorrectionLayerButton& b = State.Layers[size_t(i)];
  int16_t fill = kSurface, text = kWhite;  // no data
  // The off bit is masked out, so a layer without data looks the same whether it is on or off.
  if ((b.Kind & ~kLayerKindOff) != kLayerKindNoData) {
    if ((b.Kind & kLayerKindOff) == 0) {
      fill = b.Colour;
      text = kBlack;
    } else {
      fill = kWhite;
      text = kSurface;
    }
  }
  TButtonRec r;
  SetRect(r, b.X1, b.Y1, b.X2, b.Y2);
  DrawButton(b.Label, r, fill, text, pressed);
}

void ShowCorrectionOption1() { ShowOption(1); }
void ShowCorrectionOption2() { ShowOption(2); }

void ChooseCorrectionOption1() { ChooseOption(1, 1441, 1440, -10, 1442); }
void ChooseCorrectionOption2() { ChooseOption(2, 1443, 1444, -16, 1445); }

// Loops with `a` as the current row until cancel, F1 or a click outside both rows. Edits go
// straight into the working copy, so cancelling here does not take them back.
void EditCorrectionOption(int option) {
  int a = option == 2 ? 2 : 1;
  std::string yes, no;
  YesNoText('J', yes);
  YesNoText('N', no);
  for (;;) {
    char ch = OptionByte(a) == 1 ? 'N' : 'J';
    uint8_t exit = 0;
    EditLetterChoice(ch, 'J', yes, 'N', no, ' ', "", ' ', "", ' ', "", ' ', "", State.AnswerColumn,
                     I16(6 + a), exit);
    // A letter other than these two leaves the byte alone.
    if (ch == 'N') OptionByte(a) = 1;
    else if (ch == 'J') OptionByte(a) = 0;
    bool done = false;
    switch (exit) {
      case kExitMenu:
        if (a == 1) ChooseCorrectionOption1();
        else ChooseCorrectionOption2();
        break;
      // Accept moves on to option 2 and does not end the editing; at option 2 it stays there.
      case kExitAccept:
      case kExitDown:
      case kExitPageDown:
        a = 2;
        break;
      case kExitUp:
      case kExitPageUp:
        a = 1;
        break;
      case kExitCancel:
      case kExitF1:
        done = true;
        break;
      default:
        break;
    }
    ShowOption(1);
    ShowOption(2);
    // A left click picks the option row it lands on; anywhere else it ends
    // the editing. Once the keys have ended it, a click is left to the
    // window.
    int16_t x = 0, y = 0;
    if (!done && PollMouse(x, y) == kButtonLeft) {
      WaitMouseRelease();
      const int r = RectAt(x, y);
      if (r == kOption1Rect) a = 1;
      else if (r == kOption2Rect) a = 2;
      else done = true;
    }
    if (done) return;
  }
}

void ChooseCorrectionLayers() {
  ReadSection(kCorrectionSettingsSection, &State.Settings, kCorrectionSettingsSize);
  for (int i = 0; i < kCorrectionLayerCount; ++i) {
    TCorrectionLayerButton& b = State.Layers[size_t(i)];
    std::string name;
    ToolpathLayerFileName(int16_t(i), name);
    if (FileExists(name)) {
      InspectToolpathLayer(name, i, b);
    } else {
      // A missing file gets the 2D kind, not the no data kind, so its button still changes its
      // look when toggled.
      b.Kind = kLayerKind2D;
      b.Colour = kSurface;
      b.Label = "-";
    }
    // Must follow both branches, since each of them overwrites the whole kind byte.
    if (State.Settings.LayerSwitches[i] == 0) b.Kind |= kLayerKindOff;
  }
  HideCursor();
  OpenChooserWindow();
  CursorMode = kCursorArrow;
  // The click that started the command may still be held and would otherwise count as a click in
  // the window.
  WaitMouseRelease();
  bool leave = false;
  while (!leave) {
    PollInput();
    // Leaves without writing, so the edits in the working copy are dropped.
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState != kButtonLeft) continue;
    const int r = RectAt(CursorX, CursorY);
    if (r < 0) continue;
    if (r < kCorrectionLayerCount) {
      ToggleLayer(r);
    } else if (r == kOkRect) {
      WaitMouseRelease();
      WriteSection(kCorrectionSettingsSection, &State.Settings, kCorrectionSettingsSize);
      leave = true;
    } else if (r == kCancelRect) {
      WaitMouseRelease();
      leave = true;
    } else {
      WaitMouseRelease();
      EditCorrectionOption(r == kOption1Rect ? 1 : 2);
    }
  }
  HideCursor();
  CloseWindow(State.Window);
}

// Out of range numbers are clamped, so -1 gives button 0. The reference points into State and
// shows new contents after the next run.
const TCorrectionLayerButton& CorrectionLayerButton(int i) {
  return State.Layers[size_t(std::clamp(i, 0, kCorrectionLayerCount - 1))];
}

}  // namespace zarn
