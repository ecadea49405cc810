/*
 * Turns the slots of a binary text-line file into a plain list in the work folder and back, splits
 * delimited text files, and runs the small dialogs and menus that set spacing, alignment and other
 * attributes of a line. Export and import work on a byte image of the whole file and share the
 * name from ListFile, the length limit of 100 and the "nnn:" prefix, so a change to one side has
 * to be matched on the other. Text is in the DOS code page inside the slots and in ANSI in the
 * list. The dialogs change the caller's value through a reference and write no file themselves.
 */
#include "fonts/text_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Entry i of one table pairs with entry i of the other, for example 129 with 252. Both need the
// same length, because MapBytes takes its loop bound from kDos for either direction. No value
// occurs in both tables, so converting a text twice in the same direction changes nothing more.
constexpr uint8_t kDos[] = {129, 132, 142, 148, 153, 154, 225, 227, 241, 248, 253};
constexpr uint8_t kAnsi[] = {252, 228, 196, 246, 214, 220, 223, 182, 177, 176, 178};

// Replaces bytes one for one, so the length stays the same; a byte missing from the source table
// passes through unchanged.
void MapBytes(std::string& text, const uint8_t* from, const uint8_t* to) {
  for (char& c : text)
    for (size_t i = 0; i < sizeof kDos; ++i)
      if (uint8_t(c) == from[i]) {
        c = char(to[i]);
        break;
      }
}

// Plain concatenation, so WorkFolder has to end with its path separator.
std::string ListFile() { return WorkFolder + kTextListName; }

}  // namespace

// The lines of a text file (CR LF or LF); empty when it is missing.
std::vector<std::string> ReadLines(const std::string& name) {
  std::vector<std::string> lines;
  const std::vector<uint8_t> bytes = ReadFileBytes(name);
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(char(b));
    }
  }
  // Only a last line without a line feed is left over here; a file that ends in a line feed gets
  // no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  TFileVar f;
  Assign(f, name);
  RewriteT(f);
  if (!f.IsOpen()) return;
  for (const std::string& line : lines) unchecked::WriteLn(f, line);
  Close(f);
}

namespace {

constexpr int16_t kTextBadKind = 9849, kTextFrame = 9859, kTextDistorted = 9860, kTextWidthItem = 703;

// Accepts exactly the prefix that a numbered export writes, such as "012:". The casts matter
// because isdigit is undefined for negative char values.
bool HasNumber(const std::string& text) {
  return text.size() >= 4 && std::isdigit(uint8_t(text[0])) && std::isdigit(uint8_t(text[1])) &&
         std::isdigit(uint8_t(text[2])) && text[3] == ':';
}

// A picture menu 32 pixels above the mouse.
TMenuRec MenuAtMouse(const std::string& title) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = title.substr(0, 49);
  return menu;
}

}  // namespace

void DosToAnsiText(std::string& text) { MapBytes(text, kDos, kAnsi); }
void AnsiToDosText(std::string& text) { MapBytes(text, kAnsi, kDos); }

// Writes one list line per slot, so list line n belongs to text line n. The count is zeroed first,
// so every early return reports 0.
void ExportTextList(const std::string& signFile, bool numbered, int32_t& count) {
  count = 0;
  std::vector<std::string> lines;
  CreateEmptyFile(ListFile());
  if (!FileExists(signFile)) return;
  const std::vector<uint8_t> bytes = ReadFileBytes(signFile);
  if (bytes.size() < size_t(kSignHeaderSize) + 1) return;
  TDrawingHeaderRec header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const int16_t n = header.LineCount;
  for (int32_t i = 1; i <= n && i <= kMaxTextLines; ++i) {
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(i - 1);
    // LineCount may promise more slots than the file holds. Slot 3 starts at 379 + 2 * 219 = 817
    // and is read only if the file has at least 1036 bytes.
    if (at + kTextSlotSize > bytes.size()) break;
    TTextLineRec line;
    std::memcpy(&line, bytes.data() + at, sizeof line);
    std::string text = line.Text[0] > 100 ? std::string() : TextLineText(line);
    // A blank stands in for an empty text because ImportTextList skips empty list lines, which
    // would move all later texts up by one slot.
    if (text.empty()) text = " ";
    DosToAnsiText(text);
    if (numbered) {
      char number[8];
      std::snprintf(number, sizeof number, "%03d:", i % 1000);
      text = number + text;
    }
    lines.push_back(text);
  }
  WriteLines(ListFile(), lines);
  count = int32_t(lines.size());
}

// Fills the slots first..last, counted from 0, with the list lines in order. An existing slot
// keeps its own format and frame and gets only a new text; a slot behind them inherits from the
// line before it. With replace the file ends after the last slot written, otherwise later lines
// stay.
void ImportTextList(const std::string& signFile, bool replace, bool stripNumbers, int16_t first,
                    int16_t last) {
  if (!FileExists(ListFile())) return;
  const std::vector<std::string> list = ReadLines(ListFile());
  std::vector<uint8_t> bytes = ReadFileBytes(signFile);
  TDrawingHeaderRec header;
  // A missing file or one shorter than the header is started afresh from the default header, with
  // no slots.
  if (bytes.size() < size_t(kSignHeaderSize)) {
    header = DefaultSignHeader();
    bytes.assign(sizeof header, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
  } else {
    std::memcpy(&header, bytes.data(), sizeof header);
  }
  const int16_t existing = std::clamp<int16_t>(int16_t(header.LineCount), 0, kMaxTextLines);
  first = std::clamp<int16_t>(first, 0, kMaxTextLines - 1);
  // The lower bound is first, so a last below it still covers one slot.
  last = std::clamp<int16_t>(last, first, kMaxTextLines - 1);

  TTextLineRec templ;
  DefaultTextLine(templ);
  TTextFrameRec frame{};
  size_t next = 0;
  int16_t count = existing;
  int32_t lastWritten = -1;
  for (int16_t b = first; b <= last;) {
    const bool exhausted = next >= list.size();
    // When the list runs out, replace stops at once. Without it the loop goes on and blanks the
    // remaining existing slots up to last.
    if (exhausted && (replace || b >= existing)) break;
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(b);
    if (b < existing && at + kTextLineSize <= bytes.size()) {
      std::memcpy(&templ, bytes.data() + at, sizeof templ);
      SanitizeTextLine(templ);
      // Cleared before the copy so that a slot cut off inside its frame part does not take over
      // the frame of the previous line.
      std::memset(&frame, 0, sizeof frame);
      if (at + kTextSlotSize <= bytes.size())
        std::memcpy(&frame, bytes.data() + at + kTextLineSize, sizeof frame);
    }
    std::string text = exhausted ? std::string(" ") : list[next++];
    if (stripNumbers && HasNumber(text)) text.erase(0, 4);
    AnsiToDosText(text);
    // The index stays but next has moved on, so the loop still ends: an exhausted list supplies a
    // blank, which is not empty.
    if (text.empty()) continue;  // the next list line for the same index
    if (text.size() > 100) text.resize(100);
    SetTextLineText(templ, text);
    if (bytes.size() < at + kTextSlotSize) bytes.resize(at + kTextSlotSize, 0);
    std::memcpy(bytes.data() + at, &templ, sizeof templ);
    std::memcpy(bytes.data() + at + kTextLineSize, &frame, sizeof frame);
    lastWritten = b;
    // Places the next line in case it has no slot to load from. Height 50 with spacing 12 lowers Y
    // by 60; a spacing of -10 is a fixed gap and lowers it by 50 + 10, also 60.
    if (templ.LineSpacing >= 0)
      templ.Y -= templ.Height * templ.LineSpacing / 10.0f;
    else
      templ.Y = templ.LineSpacing + (templ.Y - templ.Height);
    ++b;
  }
  // Nothing was written, so the file keeps its old content.
  if (lastWritten < 0) return;
  const int16_t slots = int16_t(lastWritten + 1);
  if (replace) {
    bytes.resize(size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(slots));
    count = slots;
  } else if (slots > count) {
    count = slots;
  }
  header.LineCount = count;
  std::memcpy(bytes.data(), &header, sizeof header);
  ReplaceFileBytes(signFile, bytes);
  // TextLineOffset checks indexes against the LineCount in SignHeader, so a stale count there
  // would make it report newly added lines.
  if (signFile == WorkFolder + kTextLineFileName) SignHeader = header;
}

// Empty fields between separators count, a trailing separator adds none: "a;;b;" gives "a", "" and
// "b". Each field is cut to 255 characters, and text after kMaxFields fields is dropped.
void SplitFields(const std::string& text, char separator, TFieldArray& fields, int32_t& count) {
  count = 0;
  for (std::string& f : fields) f.clear();
  size_t start = 0;
  while (count < kMaxFields) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      if (start < text.size()) fields[size_t(count++)] = text.substr(start, 255);
      break;
    }
    fields[size_t(count++)] = text.substr(start, std::min<size_t>(end - start, 255));
    start = end + 1;
  }
}

// Puts each field on a line of its own, with extraLine, if given, after the fields of each source
// line. The source is read completely before the target is written.
void SplitTextFile(const std::string& source, const std::string& target, char separator,
                   const std::string& extraLine) {
  if (!FileExists(source)) return;
  std::vector<std::string> out;
  for (const std::string& line : ReadLines(source)) {
    TFieldArray fields;
    int32_t count = 0;
    SplitFields(line, separator, fields, count);
    for (int32_t i = 0; i < count; ++i) out.push_back(fields[size_t(i)]);
    if (!extraLine.empty()) out.push_back(extraLine);
  }
  WriteLines(target, out);
}

// Expresses one spacing in three ways: ten times the factor, the distance from line to line, and
// the gap left between lines. With h = 50, both s = 12 and s = -10 give 120, 60 and 10.
void LineSpacingRows(float s, float h, float (&rows)[3]) {
  // A negative spacing is a gap in mm below the line.
  const float a = s >= 0 || h <= 0 ? s : (h - s) / h * 10.0f;
  rows[0] = 10.0f * a;
  rows[1] = a * h / 10.0f;
  rows[2] = (a - 10.0f) * h / 10.0f;
}

// The inverse of LineSpacingRows for the row that was edited. In the last row a positive gap is
// stored as a negative spacing, so 10 becomes -10; zero or an overlap becomes a factor, so -5 at h
// = 50 gives 9.
float LineSpacingFromRow(int row, float value, float h, float s) {
  if (row == 0) return value / 10.0f;
  if (h <= 0) return s;  // no height: millimetres say nothing about the spacing
  if (row == 1) return value * 10.0f / h;
  return value > 0 ? -value : (value + h) / h * 10.0f;
}

void LineSpacingDialog(float& lineSpacing, float h) {
  constexpr int16_t kTop = 8, kColumns = 56, kField = 44;
  TWindowRec window;
  TButtonRec cancel, ok;
  OpenOkCancelWindow(window, kTop, kColumns, 6, GetText(2076, -39), cancel, ok);
  auto show = [&] {
    float rows[3];
    LineSpacingRows(lineSpacing, h, rows);
    for (int r = 0; r < 3; ++r) {
      SetColor(0);
      SetTransparentText(true);
      OutTextXY(16, 16 * (kTop + 2 + r), GetText(int16_t(2297 + r), -39));
      DrawInsetCellField(kField, int16_t(kTop + 2 + r), 8);
      std::string text;
      RealToText(8, 3, text, rows[r]);
      OutTextXY(8 * kField, 16 * (kTop + 2 + r), text);
    }
    ResetWriteMode();
  };
  int row = 0;
  uint8_t exit = kExitNone;
  show();
  while (true) {
    float rows[3];
    LineSpacingRows(lineSpacing, h, rows);
    float value = rows[row];
    // An overlap of the full height is the lowest gap allowed; it corresponds to a spacing of 0.
    const float minimum = row == 2 ? -h : 0.0f;
    EditRealField3(value, kField, int16_t(kTop + 2 + row), 9999.999f, minimum, exit);
    // Converting an untouched value would change how it is stored: -10 at h = 50 shows 120 in the
    // first row and would come back as 12, losing the fixed gap.
    if (value != rows[row]) lineSpacing = LineSpacingFromRow(row, value, h, lineSpacing);
    show();
    int16_t x = 0, y = 0;
    if (PollMouse(x, y) == 1) {
      if (x > ok.X1 && x < ok.X2 && y > ok.Y1 && y < ok.Y2) break;
      if (x > cancel.X1 && x < cancel.X2 && y > cancel.Y1 && y < cancel.Y2) break;
    }
    if (exit == kExitCancel || exit == 8) break;
    if (exit == kExitAccept || exit == kExitDown || exit == kExitPageDown) row = (row + 1) % 3;
    // Adding 2 modulo 3 steps back one row without a negative remainder, so row 0 goes to row 2.
    if (exit == kExitUp || exit == kExitPageUp) row = (row + 2) % 3;
  }
  WaitMouseRelease();
  CloseWindow(window);
}

void ChooseTextAlignment(const std::string& title, uint8_t& alignment) {
  constexpr int16_t kW = 160, kH = 106, kCell = 22;
  // Codes in a row share their upper two bits and codes in a column their lower six: 12, 26 and
  // 18. ChooseAttribute relies on this split.
  static const uint8_t kCodes[3][3] = {{204, 218, 210}, {140, 154, 146}, {76, 90, 82}};
  // A click changes the caller's value at once so the grid can show it; Escape and Cancel put this
  // copy back.
  const uint8_t start = alignment;
  const TScreenAreaRec area = DrawingArea();
  TWindowRec window;
  const int16_t right = area.Right, top = area.Top;  // packed fields, copied
  window.X2 = std::min<int16_t>(right, int16_t(ScreenLastColumn));
  window.X1 = int16_t(window.X2 - kW);
  window.Y1 = std::max<int16_t>(top, 0);
  window.Y2 = int16_t(window.Y1 + kH);
  window.Rows = int16_t(kH / 16 + 2);
  OpenWindow(window);
  TButtonRec ok, cancel;
  ok.State = cancel.State = 1;
  DrawOkCancelPanel(window.X1, window.Y1, window.X2, window.Y2, title, ok, cancel);
  const int16_t gridX = int16_t(window.X1 + (kW - 3 * kCell) / 2);
  const int16_t gridY = int16_t(window.Y1 + 30);
  auto draw = [&] {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const int32_t x = gridX + c * kCell, y = gridY + r * kCell;
        SetColorMode(platform::kRop2CopyPen, 0);
        SetFillStyle(1, kCodes[r][c] == alignment ? 0 : 15);
        DrawFilledRect(x, y, x + kCell - 2, y + kCell - 2);
        DrawRectOutline(x, y, x + kCell - 2, y + kCell - 2);
      }
    ResetWriteMode();
  };
  draw();
  while (true) {
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      if (key == 13) break;
      if (key == 27) {
        alignment = start;
        break;
      }
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons & 4) break;  // the right button closes with the choice made
    if (!(buttons & 2)) continue;
    WaitMouseRelease();
    if (x > ok.X1 && x < ok.X2 && y > ok.Y1 && y < ok.Y2) break;
    if (x > cancel.X1 && x < cancel.X2 && y > cancel.Y1 && y < cancel.Y2) {
      alignment = start;
      break;
    }
    // Division truncates towards zero, so a click up to 21 pixels left of or above the grid also
    // yields cell 0. The test against gridX and gridY below rejects it.
    const int c = (x - gridX) / kCell, r = (y - gridY) / kCell;
    if (x >= gridX && y >= gridY && c < 3 && r < 3) {
      alignment = kCodes[r][c];
      draw();
    }
  }
  CloseWindow(window);
}

void FrameTypeMenu(char& frameType) {
  TMenuRec menu = MenuAtMouse(GetText(kTextFrame, -20));
  menu.Y = MouseY;
  const char types[] = {'V', 'B', 'T'};
  const int16_t items[] = {kTextDistorted, kTextWidthItem, kTextFrame};
  const char* icons[] = {"TextVerzerr", "TextBreite", "GRAFTEXT"};
  for (int i = 0; i < 3; ++i) {
    menu.Items[size_t(i + 1)] = GetText(items[i], -20);
    menu.Icons[size_t(i + 1)] = icons[i];
    if (types[i] == frameType) {
      menu.Selected = int16_t(i + 1);
      menu.Colours[size_t(i + 1)] = 0x31;  // the current type stands out
    }
  }
  RunMenu(menu);
  // Any other result leaves the frame type as it was.
  if (menu.Selected >= 1 && menu.Selected <= 3) frameType = types[menu.Selected - 1];
}

// Returns true only when value was set; a bad kind or a choice outside the menu leaves it
// untouched. Kinds 1 and 2 store a letter, kind 3 part of an alignment code.
bool ChooseAttribute(int16_t kind, const std::string& title, uint8_t& value) {
  if (kind < 1 || kind > 3) {
    ShowWarning(GetText(kTextBadKind, -39) + " " + std::to_string(kind));
    return false;
  }
  TMenuRec menu = MenuAtMouse(title);
  struct Item {
    int16_t text;
    const char* icon;
  };
  static const Item kItems[3][3] = {{{356, "TestGK"}, {357, "TestGKNeg"}, {0, ""}},
                                    {{354, "TeStGr"}, {355, "TeStGK"}, {0, ""}},
                                    {{653, ""}, {654, ""}, {655, ""}}};
  for (int i = 0; i < 3; ++i) {
    const Item& item = kItems[kind - 1][i];
    // Kinds 1 and 2 have two entries; text number 0 marks the unused third one.
    if (item.text == 0) continue;
    menu.Items[size_t(i + 1)] = GetText(item.text, -39);
    menu.Icons[size_t(i + 1)] = item.icon;
  }
  RunMenu(menu);
  const int16_t chosen = menu.Selected;
  if (chosen < 1 || chosen > (kind == 3 ? 3 : 2)) return false;
  if (kind == 1) value = chosen == 1 ? 'P' : 'N';
  if (kind == 2) value = chosen == 1 ? 'G' : 'K';
  if (kind == 3) {
    const uint8_t horizontal[] = {12, 26, 18};
    // Keeps the upper two bits, the row in the alignment grid, and replaces the column: 140 with
    // the second entry becomes 128 + 26 = 154.
    value = uint8_t((value & 0xC0) | horizontal[chosen - 1]);
  }
  return true;
}

// One table serves both the attribute letters and the alignment codes, which works because no code
// occurs twice. An unknown code gives an empty text.
void AttributeName(uint8_t code, std::string& text) {
  static const std::pair<uint8_t, int16_t> kNames[] = {
      {'G', 354}, {'K', 355}, {'N', 357}, {'P', 356}, {'T', 735}, {76, 351},  {90, 352},
      {82, 353},  {140, 647}, {154, 648}, {146, 649}, {204, 650}, {218, 651}, {210, 652}};
  text.clear();
  for (const auto& [c, number] : kNames)
    if (c == code) text = GetText(number, 8);
}

}  // namespace zarn
