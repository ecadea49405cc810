// Typing and line editing in the sign editor (see sign_typing.h).
#include "signs/editor/sign_typing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "drawing/undo.h"
#include "fonts/character_offsets.h"
#include "fonts/font_overview.h"
#include "fonts/sign_text_list.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/clock.h"
#include "shell/dispatcher.h"
#include "signs/editor/line_picking.h"
#include "signs/editor/line_properties.h"
#include "signs/editor/line_submode.h"
#include "signs/editor/sign_fitting.h"
#include "signs/editor/text_blocks.h"
#include "signs/editor/sign_editor.h"
#include "ui/element_drawing.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/number_fields.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The shell routines go through the dispatcher's table, so a test can record them.
TDispatchRoutines& R() { return DispatchRoutines(); }

constexpr size_t kMaxText = 100;
constexpr int16_t kLineBeep = 1000;
constexpr uint16_t kHelpTyping = 1344;
constexpr uint8_t kSettingsTextLine = 38;

// Scan codes of the extended keys the line editor knows.
constexpr uint8_t kScanAltE = 18;
constexpr uint8_t kScanF2 = 60;
constexpr uint8_t kScanF5 = 63;
constexpr uint8_t kScanF9 = 67;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanDel = 83;
constexpr uint8_t kScanCtrlHome = 254;
constexpr uint8_t kScanCtrlEnd = 255;

// The cursor of the typing loop, kept between the passes of the editor.
int16_t TypingCursor = 1;

std::string SignFile() { return WorkFolder + kTextLineFileName; }

// The text has to fit in the status line at 8 pixels a character: a width of 640 allows 79, and
// from 808 on the limit of 100 applies.
int16_t MaxLength() {
  return int16_t(std::clamp<int32_t>(StatusLineWidth / 8 - 1, 1, int32_t(kMaxText)));
}

std::string Fixed3(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return text;
}

void ShowPositionReadout() {
  ShowStatusInfoText("X=" + Fixed3(CurrentTextLine.X) + " Y=" + Fixed3(CurrentTextLine.Y));
}

void ShowBuffer(const TLineEditBuffer& b) {
  ClearStatusLine();
  ShowPositionReadout();
  WriteTextCell(1, kStatusEditRow, b.Text, false, kStatusBlack, kStatusWhite);
}

void ShowCursors(const TLineEditBuffer& b) {
  ShowCaret(b.Cursor);
  DrawEditCursor(int16_t(1 + b.Cursor), kStatusEditRow, b.Cursor, MaxLength());
}

// The cursor counts from 1 and stands before the character it names: inserting X into "ABC" at
// cursor 2 gives "AXBC" and cursor 3. A full line swallows the character.
void Insert(TLineEditBuffer& b, uint8_t c) {
  if (int32_t(b.Text.size()) >= MaxLength()) return;
  b.Text.insert(b.Text.begin() + (b.Cursor - 1), char(c));
  ++b.Cursor;
}

// A character picked from the line's font; codes below 32 (cancelled) insert nothing.
void PickCharacter(TLineEditBuffer& b) {
  uint8_t c = 0;
  ChooseCharacterFromGrid(TextLineFont(CurrentTextLine), c);
  if (c >= 32) Insert(b, c);
}

// Only checks that the file has a further line; whether that line belongs to the same block is
// decided in JoinNextLine.
bool BlockLineBelow() { return BlockMode != 0 && CurrentTextLineNumber < SignHeader.LineCount; }

// Keys that move or edit within the line are handled here. The others only set the exit code,
// which ends EditLineText and lets TypeIntoLine do the work. The cursor may stand one place behind
// the last character.
void ExtendedKey(TLineEditBuffer& b, uint8_t scan, uint8_t& exit) {
  const int16_t length = int16_t(b.Text.size());
  switch (scan) {
    case kScanHome: b.Cursor = 1; return;
    case kScanEnd: b.Cursor = int16_t(length + 1); return;
    case kScanLeft:
      if (b.Cursor > 1) --b.Cursor;
      return;
    case kScanRight:
      if (b.Cursor <= length) ++b.Cursor;
      return;
    case kScanDel:
      if (b.Cursor <= length) {
        b.Text.erase(size_t(b.Cursor - 1), 1);
      } else if (BlockLineBelow()) {
        exit = kSignExitJoinNext;
      }
      return;
    case kScanUp: exit = kSignExitUp; return;
    case kScanDown: exit = kSignExitDown; return;
    case kScanPageUp: exit = kSignExitPageUp; return;
    case kScanPageDown: exit = kSignExitPageDown; return;
    case kScanF2: LineMenu(b, exit); return;
    case kScanF5: PickCharacter(b); return;
    case kScanF9: exit = kSignExitHelp; return;
    case kScanCtrlHome: exit = kSignExitFirstLine; return;
    case kScanCtrlEnd: exit = kSignExitLastLine; return;
    case kScanAltE: exit = kSignExitAltE; return;
    default: break;
  }
  // The remaining scan codes may stand for an Alt symbol; 0 means there is none.
  const uint8_t c = AltSymbolCharacter(scan);
  if (c != 0) Insert(b, c);
}

void Key(TLineEditBuffer& b, uint8_t key, uint8_t& exit) {
  switch (key) {
    case 13: exit = kSignExitEnter; return;
    case 27: exit = kSignExitEscape; return;
    case 8:
      if (b.Cursor > 1) {
        // The cursor steps back first, so the character before it goes: in "ABC" at cursor 3 the B
        // is removed and the cursor ends at 2.
        --b.Cursor;
        b.Text.erase(size_t(b.Cursor - 1), 1);
      } else if (CurrentTextLineNumber > 1) {
        exit = kSignExitJoinPrevious;
      }
      return;
    // The cursor position travels in the exit code, as the distance above kSignExitKerning. The
    // sum is capped at 255 because the code is one byte.
    case 2: exit = uint8_t(std::min(255, kSignExitKerning + int32_t(b.Cursor))); return;
    // A zero announces an extended key whose scan code is the next key in the queue; if none is
    // waiting, scan code 0 is passed on.
    case 0: ExtendedKey(b, KeyPressed() ? ReadKey() : 0, exit); return;
    default: break;
  }
  if (key >= 32) Insert(b, key);
}

// The buffer became the line's text: the drawing, the file and the frame follow.
void TakeBuffer(const TLineEditBuffer& b) {
  // Most passes change no text, and the return saves the redraw and the file write.
  if (b.Text == TextLineText(CurrentTextLine)) return;
  EraseCaret();
  EraseBlockFrame();
  ErasePositionMarker();
  const int16_t n = CurrentTextLineNumber;
  // The old text has to be painted over while the record still holds it; after the new text is
  // set, its shape could no longer be erased.
  DrawTextLines(n, n, BackgroundColour);
  SetTextLineText(CurrentTextLine, b.Text);
  WriteCurrentLine(n, CurrentTextLine);
  DrawTextLines(n, n, LayerColour(CurrentTextLine.Layer));
  ShowPositionMarker();
  DrawBlockFrame(n);
}

// The length byte is capped at 100, so a cursor derived from it stays within the text.
int16_t TextLength(const TTextLineRec& line) { return int16_t(std::min<size_t>(line.Text[0], kMaxText)); }

// Line k of the slots (1-based) placed under the line before.
void PlaceUnder(const TTextLineRec& prev, TTextLineRec& line) {
  float x = line.X, y = line.Y;
  NextLinePosition(prev, line, x, y);
  line.X = x;
  line.Y = y;
}

void SideAndFrame() {
  ShowLineProperties();
  DrawBlockFrame(CurrentTextLineNumber);
}

void EditAllTexts() {
  SaveUndo(kUndoTextLines);
  EraseBlockFrame();
  EditSignTextList(0);
  R().RequestRedraw(kViewDrawing);
  LoadCurrentLine();
  SideAndFrame();
}

}  // namespace

// Returns false only when the file is shorter than the header. The list can be shorter than the
// header's count, so callers have to check numbers against its size.
bool ReadTextSlots(TDrawingHeaderRec& header, std::vector<TTextSlot>& slots) {
  slots.clear();
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() < size_t(kSignHeaderSize)) return false;
  std::memcpy(&header, bytes.data(), sizeof header);
  const int32_t count = std::clamp<int32_t>(int32_t(header.LineCount), 0, kMaxTextLines);
  for (int32_t k = 1; k <= count; ++k) {
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(k - 1);
    if (at + kTextLineSize > bytes.size()) break;
    TTextSlot s{};
    std::memcpy(&s.Line, bytes.data() + at, kTextLineSize);
    // A last slot that holds the whole line but not the whole frame is still taken, with a zeroed
    // frame.
    if (at + kTextSlotSize <= bytes.size())
      std::memcpy(&s.Frame, bytes.data() + at + kTextLineSize, sizeof s.Frame);
    slots.push_back(s);
  }
  return true;
}

bool WriteTextSlots(TDrawingHeaderRec header, const std::vector<TTextSlot>& slots) {
  // The count is always taken from the list and not from the caller's header; slots beyond
  // kMaxTextLines are not written.
  header.LineCount = int16_t(std::min<size_t>(slots.size(), size_t(kMaxTextLines)));
  std::vector<uint8_t> bytes(size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(header.LineCount));
  std::memcpy(bytes.data(), &header, sizeof header);
  for (int32_t k = 0; k < header.LineCount; ++k) {
    uint8_t* at = bytes.data() + kSignHeaderSize + size_t(kTextSlotSize) * size_t(k);
    std::memcpy(at, &slots[size_t(k)].Line, kTextLineSize);
    std::memcpy(at + kTextLineSize, &slots[size_t(k)].Frame, sizeof(TTextFrameRec));
  }
  if (!ReplaceFileBytes(SignFile(), bytes)) return false;
  // The shared header changes only after the file was replaced, so a failed write leaves the two
  // in step.
  SignHeader = header;
  return true;
}

// Runs until something sets an exit code. The text goes into the drawing and the file after each
// action, so the line is already stored when the caller acts on the code.
void EditLineText(TLineEditBuffer& b, uint8_t& exit) {
  exit = kSignExitNone;
  b.Cursor = std::clamp<int16_t>(int16_t(b.Cursor), 1, int16_t(b.Text.size() + 1));
  ShowBuffer(b);
  ShowCursors(b);
  WaitMouseRelease();
  while (exit == kSignExitNone) {
    const uint8_t buttons = PollMouseButtons();
    bool acted = false;
    if (WheelDelta != 0) {
      WheelZoomStep();
      HidePreviewMarks();
      DrawBlockFrame(CurrentTextLineNumber);
      ShowPositionMarker();
      ShowCaret(b.Cursor);
      // Cleared after the zoom, so that an interrupt raised by it does not end the typing in the
      // test at the end of the pass.
      ViewInterrupt = 0;
    }
    // The button values are compared as a whole: 4 or 6 leaves, 1 opens the menu and 2 counts as
    // Enter.
    if (buttons == 4 || buttons == 6) {
      exit = kSignExitEscape;
      acted = true;
    } else if (buttons == 1) {
      LineMenu(b, exit);
      acted = true;
    } else if (buttons == 2) {
      exit = kSignExitEnter;
      acted = true;
    } else if (KeyPressed()) {
      Key(b, ReadKey(), exit);
      acted = true;
    } else {
      // With nothing to do the loop gives up the processor for a moment instead of polling at full
      // speed.
      platform::SleepMs(1);
    }
    if (acted) {
      ShowBuffer(b);
      TakeBuffer(b);
      // A menu command may have replaced the text by a shorter one, so the cursor is brought back
      // into range before it is shown.
      b.Cursor = std::clamp<int16_t>(int16_t(b.Cursor), 1, int16_t(b.Text.size() + 1));
      ShowCursors(b);
    }
    // Overrides an exit code set in the same pass.
    if (ViewInterrupt == 1) exit = kSignExitEscape;
  }
  EraseCaret();
}

void LineMenu(TLineEditBuffer& b, uint8_t& exit) {
  struct Item {
    uint16_t text;
    const char* icon;
  };
  static constexpr Item kItems[] = {
      {2128, "ZEICHENAUSWAHL2"}, {2145, "Kerning"},       {2009, "ZuErsteZeile"},
      {2010, "ZuLetzteZeile"},   {2430, "Parameter"},     {3910, "Parameter"},
      {3207, "_CLRLEERZEILEN"},  {3208, "_CLRAKTZEILE"},  {2935, "UnDo"},
      {2934, "ReDo"},
  };
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 16);
  menu.Title = GetText(2429, -39);
  // Menu entries count from 1, so entry i of the table becomes item i + 1. The case numbers below
  // follow the order of the table and shift when an entry is inserted.
  for (size_t i = 0; i < std::size(kItems); ++i) {
    menu.Items[i + 1] = GetText(kItems[i].text, -39);
    menu.Icons[i + 1] = kItems[i].icon;
  }
  menu.Selected = 1;
  EraseCaret();
  RunMenu(menu);
  WaitMouseRelease();
  switch (menu.Selected) {
    case 1: PickCharacter(b); break;
    case 2: exit = uint8_t(std::min(255, kSignExitKerning + int32_t(b.Cursor))); break;
    case 3: exit = kSignExitFirstLine; break;
    case 4: exit = kSignExitLastLine; break;
    case 5: StoreDefaultTextLine(); break;
    case 6: ResetCurrentLine(b); break;
    case 7:
      // The buffer has to be refilled after the current line is reloaded; otherwise TakeBuffer
      // would see a difference and write the old text into the new line.
      CompactTextLines();
      LoadCurrentLine();
      b.Text = TextLineText(CurrentTextLine);
      R().RequestRedraw(kViewDrawing);
      break;
    case 8: DeleteCurrentLine(b); break;
    case 9:
    case 10:
      // Entry 9 passes 0 and entry 10 passes 1. Nothing is reloaded when the call reports false.
      if (R().UndoRedo(menu.Selected == 9 ? 0 : 1)) {
        LoadCurrentLine();
        b.Text = TextLineText(CurrentTextLine);
        R().RequestRedraw(kViewDrawing);
        HidePreviewMarks();
        SideAndFrame();
      }
      break;
    default: break;
  }
}

void ShowLineOrCreate() {
  LoadSignHeader();
  if (CurrentTextLineNumber < 1) CurrentTextLineNumber = 1;
  if (CurrentTextLineNumber <= SignHeader.LineCount) {
    PrepareCurrentTextLine(CurrentTextLineNumber);
    return;
  }
  CurrentTextLineNumber = int16_t(std::min<int32_t>(SignHeader.LineCount + 1, kMaxTextLines));
  // The new line starts as a copy of the current one and so inherits its font, height and layer.
  // The copy is needed because the position is computed from the old record while the new one is
  // being changed.
  const TTextLineRec previous = CurrentTextLine;
  PlaceUnder(previous, CurrentTextLine);
  SetTextLineText(CurrentTextLine, "");
  ClearTextLineExtra(CurrentTextFrame);
  WriteTextLineRecord(CurrentTextLineNumber, CurrentTextLine, CurrentTextFrame);
  WriteDrawingHeader(SignHeader, CurrentTextLineNumber);
}

void NextLine() {
  ++CurrentTextLineNumber;
  ShowLineOrCreate();
  SideAndFrame();
}

// Cuts line n at the cursor: the left part stays, the right part becomes line n + 1, and the rest
// of the block moves down beneath it. The new line becomes the current one, with the cursor at its
// start.
void SplitLineAtCursor(int16_t n, TLineEditBuffer& b) {
  SaveUndo(kUndoTextLines);
  int16_t first = n, last = n;
  FindTextBlock(n, BlockMode, first, last);
  last = std::max(last, n);
  DrawTextLines(first, last, BackgroundColour);
  TDrawingHeaderRec header;
  std::vector<TTextSlot> slots;
  if (!ReadTextSlots(header, slots) || n > int16_t(slots.size())) return;
  if (int32_t(slots.size()) >= kMaxTextLines) return;
  // Turns the cursor into a character count: with "ABCD" and cursor 3 the cut is 2, so "AB" stays
  // and "CD" moves down.
  const size_t cut =
      size_t(std::clamp<int16_t>(int16_t(b.Cursor), 1, int16_t(b.Text.size() + 1)) - 1);
  TTextSlot a{CurrentTextLine, CurrentTextFrame};
  SetTextLineText(a.Line, b.Text.substr(0, cut));
  TTextSlot rest{CurrentTextLine, {}};
  SetTextLineText(rest.Line, b.Text.substr(cut));
  PlaceUnder(a.Line, rest.Line);
  std::vector<TTextSlot> out(slots.begin(), slots.begin() + (n - 1));
  out.push_back(a);
  out.push_back(rest);
  // Points into the growing list, so it has to be set again after every push_back, which may move
  // the elements.
  const TTextLineRec* prev = &out.back().Line;
  for (int16_t j = int16_t(n + 1); j <= last && j <= int16_t(slots.size()); ++j) {
    TTextSlot s = slots[size_t(j - 1)];
    PlaceUnder(*prev, s.Line);
    out.push_back(s);
    prev = &out.back().Line;
  }
  // Lines behind the block keep their positions and only move up one number.
  for (size_t j = size_t(last); j < slots.size(); ++j) out.push_back(slots[j]);
  if (!WriteTextSlots(header, out)) return;
  CurrentTextLineNumber = int16_t(n + 1);
  PrepareCurrentTextLine(CurrentTextLineNumber);
  b.Text = TextLineText(CurrentTextLine);
  b.Cursor = 1;
  TypingCursor = 1;
  // The block is one line longer now, hence last + 1.
  DrawTextLines(first, int16_t(last + 1), LayerColour(CurrentTextLine.Layer));
  DrawBlockFrame(CurrentTextLineNumber);
  ShowLineProperties();
}

// Takes line a out of the file and moves the rest of the block up beneath line a - 1. It works
// from the file, so a caller that has joined texts has to write the joined line first.
void RemoveBlockLine(int16_t a, int16_t first, int16_t last) {
  TDrawingHeaderRec header;
  std::vector<TTextSlot> slots;
  if (a < 2 || !ReadTextSlots(header, slots) || a > int16_t(slots.size())) return;
  last = std::clamp<int16_t>(last, a, int16_t(slots.size()));
  std::vector<TTextSlot> out(slots.begin(), slots.begin() + (a - 1));
  const TTextLineRec* prev = &out.back().Line;
  for (int16_t j = int16_t(a + 1); j <= last; ++j) {
    TTextSlot s = slots[size_t(j - 1)];
    PlaceUnder(*prev, s.Line);
    out.push_back(s);
    prev = &out.back().Line;
  }
  for (size_t j = size_t(last); j < slots.size(); ++j) out.push_back(slots[j]);
  if (!WriteTextSlots(header, out)) return;
  DrawTextLines(first, int16_t(last - 1), LayerColour(CurrentTextLine.Layer));
  DrawBlockFrame(int16_t(a - 1));
  ShowLineProperties();
}

void JoinNextLine(int16_t n) {
  if (n <= 1) return;
  int16_t first = n, last = n;
  FindTextBlock(n, BlockMode, first, last);
  // The last line of a block has nothing to join, so the lines behind the block stay untouched.
  if (n >= last) return;
  SaveUndo(kUndoTextLines);
  DrawTextLines(first, last, BackgroundColour);
  TTextLineRec next;
  LoadTextLine(int16_t(n + 1), next);
  std::string text = TextLineText(CurrentTextLine) + TextLineText(next);
  if (text.size() > kMaxText) text.resize(kMaxText);
  SetTextLineText(CurrentTextLine, text);
  // Written before the removal, since RemoveBlockLine reads the slots from the file again.
  WriteCurrentLine(n, CurrentTextLine);
  RemoveBlockLine(int16_t(n + 1), first, last);
}

void JoinPreviousLine(TLineEditBuffer& b) {
  const int16_t n = CurrentTextLineNumber;
  if (n <= 1) return;
  int16_t first = n, last = n;
  FindTextBlock(n, BlockMode, first, last);
  const bool hasText = CurrentTextLine.Text[0] != 0;
  // A line with text joins only within its block. An empty line may also be removed outside a
  // block or at the start of one.
  if (hasText && (BlockMode == 0 || n == first)) return;
  const uint8_t keep = BlockMode;
  // Here the line is empty and heads its block, so it is removed by itself: the block mode is
  // switched off and the range narrowed to this line. The mode is restored at the end.
  if (n == first) {
    BlockMode = 0;
    first = last = n;
  }
  SaveUndo(kUndoTextLines);
  // The text has to be taken before the previous line replaces the current one.
  const std::string moved = TextLineText(CurrentTextLine);
  CurrentTextLineNumber = int16_t(n - 1);
  PrepareCurrentTextLine(CurrentTextLineNumber);
  DrawTextLines(first, last, BackgroundColour);
  // The cursor lands on the seam: "AB" joined with "CD" gives "ABCD" with the cursor at 3, before
  // the C.
  b.Cursor = int16_t(TextLength(CurrentTextLine) + 1);
  TypingCursor = b.Cursor;
  std::string text = TextLineText(CurrentTextLine) + moved;
  if (text.size() > kMaxText) text.resize(kMaxText);
  SetTextLineText(CurrentTextLine, text);
  b.Text = text;
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  RemoveBlockLine(n, first, last);
  BlockMode = keep;
}

// Lets the text list edit one block by putting that block alone into the file and joining the
// result with the saved lines afterwards. The complete file is first copied to ZS01.BAK.
void EditBlockTexts(int16_t n) {
  SaveUndo(kUndoTextLines);
  TDrawingHeaderRec kept;
  std::vector<TTextSlot> backup;
  if (!ReadTextSlots(kept, backup) || backup.empty()) return;
  const std::vector<uint8_t> original = ReadFileBytes(SignFile());
  ReplaceFileBytes(WorkFolder + "ZS01.BAK", original);
  int16_t first = n, last = n;
  FindTextBlock(n, BlockMode, first, last);
  first = std::clamp<int16_t>(first, 1, int16_t(backup.size()));
  last = std::clamp<int16_t>(last, first, int16_t(backup.size()));
  // The file holds the block alone while its texts are edited.
  std::vector<TTextSlot> block(backup.begin() + (first - 1), backup.begin() + last);
  if (!WriteTextSlots(kept, block)) return;
  EditSignTextList(0);
  TDrawingHeaderRec edited;
  std::vector<TTextSlot> editedLines;
  ReadTextSlots(edited, editedLines);
  std::vector<TTextSlot> out(backup.begin(), backup.begin() + (first - 1));
  for (size_t i = 0; i < editedLines.size(); ++i) {
    TTextSlot s = editedLines[i];
    // The first edited line keeps its position and the others are laid out beneath it, so added or
    // removed lines leave no gap in the block.
    if (i > 0) PlaceUnder(out.back().Line, s.Line);
    out.push_back(s);
  }
  // The number of the last edited line: with 10 lines and block 4 to 6 edited into 5 lines this is
  // 8, and the file ends up with 12.
  const int16_t lastEdited = int16_t(out.size());
  for (size_t j = size_t(last); j < backup.size(); ++j) out.push_back(backup[j]);
  WriteTextSlots(kept, out);
  CurrentTextLineNumber = std::max<int16_t>(lastEdited, 1);
  R().RequestRedraw(kViewDrawing);
  LoadCurrentLine();
  SideAndFrame();
}

void DeleteCurrentLine(TLineEditBuffer& b) {
  TDrawingHeaderRec header;
  std::vector<TTextSlot> slots;
  if (!ReadTextSlots(header, slots) || slots.empty()) return;
  const int16_t n = CurrentTextLineNumber;
  SaveUndo(kUndoTextLines);
  EraseCaret();
  DrawTextLines(n, n, BackgroundColour);
  if (n >= 1 && n <= int16_t(slots.size())) slots.erase(slots.begin() + (n - 1));
  WriteTextSlots(header, slots);
  CurrentTextLineNumber = 1;
  LoadSignHeader();
  R().RequestRedraw(kViewDrawing);
  HidePreviewMarks();
  ShowLineOrCreate();
  SideAndFrame();
  ShowPositionMarker();
  b.Text = TextLineText(CurrentTextLine);
}

void ResetCurrentLine(TLineEditBuffer& b) {
  TTextLineRec builtIn;
  // The record is filled as 160 raw bytes, so its size and layout have to match what
  // InitFontRecord writes.
  InitFontRecord(std::span<uint8_t, 160>(reinterpret_cast<uint8_t*>(&builtIn), 160));
  LoadSignHeader();
  // Without a line in the sign, only the stored default for new lines is reset.
  if (SignHeader.LineCount <= 0) {
    WriteSection(kSettingsTextLine, &builtIn, sizeof builtIn);
    return;
  }
  SaveUndo(kUndoTextLines);
  EraseCaret();
  const int16_t layer = CurrentTextLine.Layer;
  CurrentTextLine = builtIn;
  CurrentTextLine.Layer = layer;
  // Centres X on the work area and puts the line's top at the upper margin, which is taken as a
  // percentage: a work area from 0 to 200 with margin 10 and height 20 gives Y = 180 - 20 = 160.
  CurrentTextLine.X = (WorkArea.Min.X + WorkArea.Max.X) / 2;
  CurrentTextLine.Y = WorkArea.Min.Y +
                      (100.0f - WorkMargins.Max.Y) / 100.0f * (WorkArea.Max.Y - WorkArea.Min.Y) -
                      CurrentTextLine.Height;
  WriteCurrentLineAndHeader();
  RunSignEditorCommand(1102);
  b.Text = TextLineText(CurrentTextLine);
  // The only line of a sign also sets the default for new lines, stored without its text.
  if (SignHeader.LineCount == 1) {
    TTextLineRec line = CurrentTextLine;
    SetTextLineText(line, "");
    WriteSection(kSettingsTextLine, &line, sizeof line);
  }
}

void StoreDefaultTextLine() {
  TTextLineRec line;
  LoadTextLine(1, line);
  line.X = 0;
  line.Y = 0;
  // The validity check runs with a one-letter text, so the real content of the line has no say in
  // it; the letter is removed again before storing.
  SetTextLineText(line, "A");
  if (TextLineInvalid(line)) return;
  SetTextLineText(line, "");
  if (line.FrameType == 'T') line.FrameType = 'V';
  WriteSection(kSettingsTextLine, &line, sizeof line);
}

// Each pass edits the current line in a fresh buffer and then carries out the exit code, which may
// change the line number, the block or the file. The next pass picks up whatever line is current
// then.
void TypeIntoLine() {
  TypingCursor = int16_t(TextLength(CurrentTextLine) + 1);
  uint8_t exit = kSignExitNone;
  bool leftHeld = false;
  do {
    TLineEditBuffer b{TextLineText(CurrentTextLine), TypingCursor};
    ShowPositionMarker();
    EditLineText(b, exit);
    TypingCursor = b.Cursor;
    // Catches a text that is still only in the buffer before the commands below work on the file.
    if (b.Text != TextLineText(CurrentTextLine)) {
      SetTextLineText(CurrentTextLine, b.Text);
      WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
    }
    // A left click also ends the line editor with the Enter code. If the button is still down, the
    // loop ends after this pass.
    leftHeld = (GetMouseButtons() & 2) != 0;
    switch (exit) {
      case kSignExitEnter:
        // With a mouse button down no line is added or split; only the Enter key gets past this
        // test.
        if (GetMouseButtons() != 0) break;
        if (BlockMode != 0) {
          SplitLineAtCursor(CurrentTextLineNumber, b);
          TypingCursor = 1;
        } else {
          NextLine();
          TypingCursor = int16_t(TextLength(CurrentTextLine) + 1);
        }
        break;
      case kSignExitEscape:
        RefreshStatusLine();
        DrawBlockFrame(CurrentTextLineNumber);
        break;
      case kSignExitUp:
      case kSignExitPageUp:
        if (CurrentTextLineNumber <= 1) {
          BeepByKind(kLineBeep);
        } else {
          --CurrentTextLineNumber;
          ShowLineOrCreate();
          SideAndFrame();
        }
        break;
      case kSignExitDown:
      case kSignExitPageDown:
        // Moving down stops at the last line with a beep; a new line comes from Enter only.
        if (CurrentTextLineNumber >= SignHeader.LineCount) {
          BeepByKind(kLineBeep);
        } else {
          ++CurrentTextLineNumber;
          ShowLineOrCreate();
          SideAndFrame();
        }
        break;
      case kSignExitJoinPrevious:
        JoinPreviousLine(b);
        TypingCursor = b.Cursor;
        break;
      case kSignExitJoinNext: JoinNextLine(CurrentTextLineNumber); break;
      case kSignExitHelp: R().ShowHelp(kHelpTyping); break;
      case kSignExitAltE:
        if (BlockMode != 0) {
          EditBlockTexts(CurrentTextLineNumber);
        } else {
          EditAllTexts();
        }
        break;
      case kSignExitFirstLine:
        CurrentTextLineNumber = 1;
        ShowLineOrCreate();
        DrawBlockFrame(CurrentTextLineNumber);
        break;
      case kSignExitLastLine:
        LoadSignHeader();
        CurrentTextLineNumber = std::max<int16_t>(int16_t(SignHeader.LineCount), 1);
        ShowLineOrCreate();
        DrawBlockFrame(CurrentTextLineNumber);
        break;
      default:
        if (exit >= kSignExitKerning) {
          const int16_t n = CurrentTextLineNumber;
          // The old shape is painted over before the offsets change it, and the difference passed
          // to the editor is the cursor position packed into the exit code.
          DrawTextLines(n, n, BackgroundColour);
          EditCharacterOffsets(CurrentTextLine, exit - kSignExitKerning);
          DrawTextLines(n, n, LayerColour(CurrentTextLine.Layer));
          DrawBlockFrame(n);
        }
        break;
    }
  } while (exit != kSignExitEscape && exit != 9 && !leftHeld);
  ShowPositionMarker();
}

}  // namespace zarn
