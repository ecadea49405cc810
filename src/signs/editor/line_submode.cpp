/*
 * Lets the user mark the text lines of a sign file and change, move, align, centre, mirror, empty
 * or convert the marked ones. LoadLineTable reads the file into LineTable, where line n sits at
 * index n - 1, and marking a line sets a byte in its entry and appends its number to MarkedLines.
 * An editing command saves an undo step, reads the file into a SignImage, walks MarkedLines, puts
 * the altered records back and saves, keeping the table in step. TextLineSubMode runs the input
 * loop, hands command codes to RunLineSubModeCommand, and on leaving has the file compacted if
 * counted lines are empty.
 */
#include "signs/editor/line_submode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "construct/help_lines.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "exchange/output/layer_track_preview.h"
#include "fonts/font_catalogue.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "platform/canvas.h"
#include "shell/input_loop.h"
#include "shell/command_note.h"
#include "shell/settings_panel.h"
#include "shell/side_menu.h"
#include "signs/editor/line_picking.h"
#include "signs/editor/text_blocks.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/layer_chooser.h"
#include "ui/layer_panel.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// LoadLineTable gives this its full fixed size, however few lines the file has. TextLineSubMode
// empties it on leaving, and from then on InTable is false for any number.
std::vector<TLineTableEntry> LineTable;
// Line numbers in the order they were marked, without duplicates. The order matters: the first one
// supplies the starting values in ChangeMarkedLines, and new line spacing is laid out from one
// number to the next. It must agree with the marked byte of the entries, so change both together.
std::vector<int16_t> MarkedLines;

namespace {

constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr int32_t kXor = platform::kRop2XorPen;
constexpr int16_t kMarkedColour = 13;
constexpr int16_t kMarkerColour = 3;
constexpr int16_t kRubberColour = 12;
constexpr int16_t kLineMarker = 9;
// Pick radius on the screen. NearestValidLine divides it by ScaleX, so with ScaleX 4 a line is
// found up to 5 drawing units away.
constexpr float kNearPixels = 20.0f;
// A drag must pass this on at least one axis to count as a box: 6 pixels is still a click, 7 is a
// box.
constexpr int16_t kBoxPixels = 6;

// The text-line file as bytes: whole lines are read and written in memory
// and the file is replaced once a command is done.
struct SignImage {
  // The header, then one slot of kTextSlotSize bytes for each line: the line record at the slot's
  // start and its frame record kTextLineSize bytes further on.
  std::vector<uint8_t> bytes;

  // False when the file is too short to hold a header. Whatever was read stays in bytes, and the
  // readers below check the size for themselves.
  bool Load() {
    bytes = ReadFileBytes(WorkFolder + kTextLineFileName);
    return bytes.size() >= size_t(kSignHeaderSize);
  }
  TDrawingHeaderRec Header() const {
    TDrawingHeaderRec h{};
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  // Slots count from 1, so slot 3 starts two slot sizes behind the header. A number below 1 would
  // wrap round in size_t, which is why the callers test n first.
  static size_t At(int16_t n) {
    return size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
  }
  // Asks only for the line part, so a last slot whose frame is cut off still counts as a line.
  // Frame needs the whole slot and otherwise returns an empty record.
  bool Holds(int16_t n) const { return n >= 1 && At(n) + size_t(kTextLineSize) <= bytes.size(); }
  // Returns a copy, so a change reaches the file only through Put and then Save. A line the file
  // does not hold comes back with default values instead of failing.
  TTextLineRec Line(int16_t n) const {
    TTextLineRec line;
    if (!Holds(n)) {
      DefaultTextLine(line);
      return line;
    }
    std::memcpy(&line, bytes.data() + At(n), sizeof line);
    SanitizeTextLine(line);
    return line;
  }
  TTextFrameRec Frame(int16_t n) const {
    TTextFrameRec frame{};
    if (n >= 1 && At(n) + size_t(kTextSlotSize) <= bytes.size())
      std::memcpy(&frame, bytes.data() + At(n) + kTextLineSize, sizeof frame);
    return frame;
  }
  // Grows the image with zero bytes when the slot lies past the end. The line count in the header
  // is not touched.
  void Put(int16_t n, const TTextLineRec& line, const TTextFrameRec& frame) {
    if (n < 1 || n > kMaxTextLines) return;
    if (bytes.size() < At(n) + size_t(kTextSlotSize)) bytes.resize(At(n) + size_t(kTextSlotSize), 0);
    std::memcpy(bytes.data() + At(n), &line, sizeof line);
    std::memcpy(bytes.data() + At(n) + kTextLineSize, &frame, sizeof frame);
  }
  void Save() const { ReplaceFileBytes(WorkFolder + kTextLineFileName, bytes); }
};

// The lines the file held when the table was loaded; only these are marked.
int16_t TableLines = 0;

// No range check. Numbers from MarkedLines are fit for it because MarkLine tests InTable before it
// adds one.
TLineTableEntry& Entry(int16_t n) { return LineTable[size_t(n - 1)]; }
bool InTable(int16_t n) { return n >= 1 && size_t(n) <= LineTable.size(); }

// The two states live in spare bytes of the frame record, so they are written along when an
// entry's frame goes into the file. LoadLineTable sets both afresh for each line it loads, so
// stored values do not matter.
void SetMarked(int16_t n, bool marked) { Entry(n).Frame.Reserved[0] = marked ? 1 : 0; }
void SetValid(int16_t n, bool valid) { Entry(n).Frame.Reserved[1] = valid ? 1 : 0; }

// A frame into the entry, keeping its marked and valid bytes.
void PutEntryFrame(int16_t n, const TTextFrameRec& frame) {
  TLineTableEntry& e = Entry(n);
  // Taken out first, because the assignment below replaces the whole record including these two
  // bytes.
  const uint8_t marked = e.Frame.Reserved[0], valid = e.Frame.Reserved[1];
  e.Frame = frame;
  e.Frame.Reserved[0] = marked;
  e.Frame.Reserved[1] = valid;
}

// Draws from the table entry, not from the file, so the entry must still hold the position that is
// meant. It ends by resetting the write mode; a caller that goes on drawing has to set its mode
// again.
void DrawLineMark(int16_t n, int32_t rop, int16_t colour, bool withFrame) {
  SetColorMode(rop, colour);
  if (withFrame) DrawFrameOutline(Entry(n).Frame);
  SetColorMode(rop, colour);
  DrawMarker(kLineMarker, Entry(n).X, Entry(n).Y);
  ResetWriteMode();
}

// Paints the mark over in the background colour. Call it before the entry changes, or the old
// place stays on the screen. It also covers whatever lay beneath, so the editing commands that use
// it finish with a full redraw.
void EraseLineMark(int16_t n) { DrawLineMark(n, kCopy, BackgroundColour, true); }

// The frame of the line computed into the entry and its position taken over.
void FrameIntoEntry(const TDrawingHeaderRec& header, int16_t n, TTextLineRec& line) {
  TTextFrameRec frame{};
  TextLineFrame(header, line, frame, false, kCopy, 0);
  PutEntryFrame(n, frame);
  // Copied after the frame call, which gets the line by reference, so that the entry matches the
  // line as that call leaves it.
  Entry(n).X = line.X;
  Entry(n).Y = line.Y;
}

void ShiftFrame(TTextFrameRec& frame, float dx, float dy) {
  for (TFramePoint& p : frame.Corners) {
    p.X += dx;
    p.Y += dy;
  }
}

// The valid line whose position is nearest to the point within 20 pixels; 0 none.
int16_t NearestValidLine(float x, float y) {
  // Pixels become drawing units here. Without a positive scale the 20 is taken as drawing units,
  // which avoids a division by zero.
  const float limit = ScaleX > 0.0f ? kNearPixels / ScaleX : kNearPixels;
  int16_t best = 0;
  float bestDistance = limit;
  for (int16_t n = 1; InTable(n); ++n) {
    if (!LineValid(n)) continue;
    const float d = std::hypot(Entry(n).X - x, Entry(n).Y - y);
    if (d <= bestDistance) {
      if (best != 0 && d == bestDistance) continue;
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

bool NeedMarked(int16_t code) {
  if (!MarkedLines.empty()) return true;
  // Emptying and mirroring get a warning box; the other commands that need marks report an error.
  if (code == 1356 || code == 1357) {
    ShowWarning(GetText(kTextMarkLinesFirst, -39));
  } else {
    ShowError(kTextMarkLinesFirst);
  }
  return false;
}

void RedrawWithMarks() {
  RedrawDrawing(WorkFolder + kTextLineFileName, ViewType);
  RedrawMarks();
}

// The label part of a side button's text (up to ":", at most 8 characters).
std::string SideLabel(int16_t i) {
  if (i < 0 || i >= kSideEntries) return "";
  std::string label = SideMenu[size_t(i)].label;
  // The colon cut comes before the length cut: "Slant: 5" gives "Slant", and "Character width: 2"
  // gives "Characte".
  if (size_t colon = label.find(':'); colon != std::string::npos) label.resize(colon);
  if (label.size() > 8) label.resize(8);
  return label;
}

// A spinner on a template field; true when accepted.
bool SpinTemplate(int16_t label, float& field, float min, float max, float step) {
  float value = field;
  uint8_t exit = 0;
  AskRealSpinner(SideLabel(label), int16_t(label + 2), value, min, max, step, exit);
  // Exit code 3 means cancelled. The spinner worked on a copy, so the field still has its old
  // value.
  if (exit == 3) return false;
  field = value;
  return true;
}

std::string FontWithExtension(std::string name) {
  // The test is case sensitive and replaces any other ending: "ROMAN" and "ROMAN.TTF" both become
  // "ROMAN.ZZE".
  if (name.find(".ZZE") == std::string::npos) {
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    name += ".ZZE";
  }
  return name;
}

// A chosen font as the short file name a line can hold; empty when it
// cannot be shortened to 12 characters.
std::string LineFontName(std::string name) {
  // The folder is dropped only when the whole name is too long: "fonts/ROMAN.ZZE" has 15
  // characters and becomes "ROMAN.ZZE". After a font choice the callers take an empty result as
  // "keep the old font".
  if (name.size() > 12) {
    if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
      name = name.substr(slash + 1);
    if (name.size() > 12) return "";
  }
  return name;
}

uint8_t AskDirectionLetter(uint8_t current) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = MouseY;
  menu.Title = GetText(1303, -39);
  menu.Items[1] = GetText(356, -39);
  menu.Items[2] = GetText(357, -39);
  menu.Icons[1] = "TestGK";
  menu.Icons[2] = "TestGKNeg";
  // Any letter other than 'N' is shown as the first choice. Leaving the menu without a choice
  // returns the letter unchanged, so the caller sees no difference and sets no flag.
  menu.Selected = current == 'N' ? 2 : 1;
  RunMenu(menu);
  if (menu.Selected == 1) return 'P';
  if (menu.Selected == 2) return 'N';
  return current;
}

// Renders the lines into an element file; its box.
bool RenderLinesBox(const std::vector<int16_t>& lines, TBoxRec& box) {
  // The box is measured on the elements generated from the text and not on the text frames. The
  // lines in the sign file are only read.
  const std::string target = WorkFolder + "VekAR2.TMP";
  SignImage image;
  image.Load();
  const TDrawingHeaderRec header = image.Header();
  AllocRecordBuffer(1, 1);
  int16_t out = 0;
  OpenElementFile(target, 2, out, 0);
  if (out != 0) {
    for (int16_t n : lines) {
      TTextLineRec line = image.Line(n);
      if (TextLineEmpty(line)) continue;
      TTextFrameRec frame{};
      TextLineFrame(header, line, frame, false, kCopy, 0);
      TextLineToElements(header, line, frame, out);
    }
    CloseFile(out);
  }
  AllocRecordBuffer(1, 0);
  // Without any element there is nothing to measure. The box is left as it was, and the caller
  // then moves nothing.
  if (CountElementRecords(target) < 1) return false;
  GetFileBox(target, true, box);
  return true;
}

}  // namespace

bool LineMarked(int16_t n) { return InTable(n) && Entry(n).Frame.Reserved[0] != 0; }
bool LineValid(int16_t n) { return InTable(n) && Entry(n).Frame.Reserved[1] != 0; }

// A factor of 1 is neutral. The search starts at index 1 because index 0 stands for "no flag": the
// scale factor's row in kChangeSpinners carries 0 there and never sets it.
bool TLineChangeRec::Any() const {
  return ScaleFactor != 1.0f || std::any_of(Flags.begin() + 1, Flags.end(), [](uint8_t f) {
           return f != 0;
         });
}

// --- Drawing and marking -------------------------------------------------------------------

void DrawFrameOutline(const TTextFrameRec& frame) { DrawTextFrameOutline(frame); }

// Rebuilds the table from the file and drops all marks. The result tells whether the header counts
// at least one line, even if those lines are all empty.
bool LoadLineTable() {
  LineTable.assign(kLineTableEntries, TLineTableEntry{});
  MarkedLines.clear();
  TableLines = 0;
  SignImage image;
  if (!image.Load()) return false;
  const TDrawingHeaderRec header = image.Header();
  // Kept because TextLineSubMode needs the line count again when it leaves.
  SignHeader = header;
  const int16_t count = std::clamp<int16_t>(int16_t(header.LineCount), 0, kMaxTextLines);
  TableLines = 0;
  for (int16_t n = 1; n <= count; ++n) {
    // The header may count more lines than the file has. With a count of 10 and only 7 slots, the
    // loop stops and TableLines stays 7.
    if (!image.Holds(n)) break;
    TableLines = n;
    TTextLineRec line = image.Line(n);
    // Has to come before SetValid and SetMarked, since it overwrites the bytes they write. For a
    // line with text the stored frame is then replaced by a newly computed one.
    Entry(n).Frame = image.Frame(n);
    // An empty line keeps its entry, so that table numbers and file slots stay the same. Being
    // invalid, it is passed over by clicks, boxes and MarkAllLines.
    if (TextLineEmpty(line)) {
      SetValid(n, false);
      SetMarked(n, false);
      Entry(n).X = Entry(n).Y = 0.0f;
      continue;
    }
    FrameIntoEntry(header, n, line);
    SetValid(n, true);
    SetMarked(n, false);
    SetColorMode(kXor, BackgroundColour);
    DrawFrameOutline(Entry(n).Frame);
    DrawLineMark(n, kCopy, kMarkerColour, false);
  }
  return count >= 1;
}

// Marked lines come last, so that their colour lies on top where marks overlap.
void RedrawMarks() {
  for (int16_t n = 1; InTable(n); ++n)
    if (LineValid(n) && !LineMarked(n)) DrawLineMark(n, kCopy, kMarkerColour, false);
  for (int16_t n : MarkedLines) DrawLineMark(n, kCopy, kMarkedColour, true);
}

// Refuses a line that is already marked: ShiftMarkedEntries moves a line once for each listing, so
// a duplicate would travel twice as far. Whether the line has text is not tested here; clicks,
// boxes and MarkAllLines do that before they call.
void MarkLine(int16_t n) {
  if (!InTable(n) || n > TableLines || LineMarked(n)) return;
  SetMarked(n, true);
  MarkedLines.push_back(n);
  DrawLineMark(n, kCopy, kMarkedColour, true);
}

void MarkAllLines() {
  for (int16_t n = 1; InTable(n); ++n)
    if (LineValid(n) && !LineMarked(n)) MarkLine(n);
}

// Erasing takes the marker away with the frame, so valid lines get their plain marker back. The
// list is cleared after the loop because the loop runs over it.
void UnmarkAllLines() {
  for (int16_t n : MarkedLines) {
    EraseLineMark(n);
    SetMarked(n, false);
    if (LineValid(n)) DrawLineMark(n, kCopy, kMarkerColour, false);
  }
  MarkedLines.clear();
}

void ClickMark() {
  // The input loop hands the click over while the button is held; when the
  // button came up on the way, the click counts where the pointer is.
  if (MouseButtonState == kButtonNone && MouseButtons() == kButtonNone) {
    if (IsShiftUp()) UnmarkAllLines();
    if (int16_t n = NearestValidLine(MouseWorld.X, MouseWorld.Y); n != 0) MarkLine(n);
    return;
  }
  if (MouseButtonState != kButtonLeft) return;
  // Without Shift a click or box replaces the marking; with Shift it adds to it.
  if (IsShiftUp()) UnmarkAllLines();
  const int16_t px = MouseX, py = MouseY;
  const TProfilePointRec start = MouseWorld;
  int16_t qx = px, qy = py;
  TProfilePointRec end = start;
  bool shown = false;
  // Drawn in XOR, so a second call with the same corners removes the rectangle. Each call that
  // shows it needs one that hides it before qx or qy change; shown keeps track of that.
  auto rubber = [&] {
    SetColorMode(kXor, kRubberColour);
    DrawRectOutline(px, py, qx, qy);
    ResetWriteMode();
  };
  // The pointer of each poll and its world point belong together, and the
  // poll that sees the release still moves the corner there.
  for (;;) {
    PollInput();
    const bool held = MouseButtonState == kButtonLeft;
    // The test on shown makes the first pass draw the rectangle even if the pointer has not moved
    // yet.
    if (MouseX != qx || MouseY != qy || !shown) {
      if (shown) rubber();
      qx = MouseX;
      qy = MouseY;
      end = MouseWorld;
      rubber();
      shown = true;
    }
    if (!held) break;
  }
  if (shown) rubber();
  // Compared in pixels, so a shaky click remains a click at any zoom.
  if (std::abs(qx - px) > kBoxPixels || std::abs(qy - py) > kBoxPixels) {
    const float sx = start.X, sy = start.Y, ex = end.X, ey = end.Y;
    // Sorting the corners allows a drag in any direction.
    const float x1 = std::min(sx, ex), x2 = std::max(sx, ex);
    const float y1 = std::min(sy, ey), y2 = std::max(sy, ey);
    for (int16_t n = 1; InTable(n); ++n) {
      const TLineTableEntry& e = Entry(n);
      // A line's position decides, not its frame: a text that reaches into the box but has its
      // position outside is not marked. Positions on the edge count as inside.
      if (LineValid(n) && e.X >= x1 && e.X <= x2 && e.Y >= y1 && e.Y <= y2) MarkLine(n);
    }
    return;
  }
  // After a drag too small for a box, the point where the button went down is used, not the one
  // where it came up.
  if (int16_t n = NearestValidLine(start.X, start.Y); n != 0) MarkLine(n);
}

// --- Emptying and mirroring -----------------------------------------------------------------

void EmptyMarkedLines() {
  SaveUndo(8);
  SignImage image;
  image.Load();
  // Emptied lines stay in the file as slots without text, so the other line numbers remain valid
  // while the sub-mode runs. TextLineSubMode has them compacted on leaving.
  for (int16_t n : MarkedLines) {
    EraseLineMark(n);
    TTextLineRec line = image.Line(n);
    SetTextLineText(line, "");
    TTextFrameRec frame{};
    image.Put(n, line, frame);
    // A blank entry is neither marked nor valid. It also loses its position, so EraseLineMark has
    // to run first.
    Entry(n) = TLineTableEntry{};
  }
  image.Save();
  // Must precede the redraw, which would otherwise draw the blank entries as marked lines.
  MarkedLines.clear();
  RedrawWithMarks();
}

void MirrorMarkedLines() {
  SaveUndo(8);
  SignImage image;
  image.Load();
  for (int16_t n : MarkedLines) {
    EraseLineMark(n);
    TTextLineRec line = image.Line(n);
    // Mirroring is a change of sign, so doing it twice restores the line. Both widths change sign,
    // since kChangeSpinners pairs FrameType 'V' with the factor and 'B' with the frame width.
    line.WidthFactor = -line.WidthFactor;
    line.FrameWidth = -line.FrameWidth;
    image.Put(n, line, Entry(n).Frame);
  }
  image.Save();
  RedrawWithMarks();
}

// --- Property changes ----------------------------------------------------------------------

namespace {

// This and the following functions choose the spinner step once, from the value it starts with: a
// height of 10 moves by 0.1, one of 10.5 by 0.5.
float HeightStep(float v) { return std::fabs(v) > 10 ? 0.5f : 0.1f; }
float FactorStep(float) { return 0.05f; }
float WidthFactorStep(float v) { return std::fabs(v) > 2 ? 0.1f : 0.05f; }
float BoxWidthStep(float v) {
  const float a = std::fabs(v);
  // The limits belong to the finer step: 150 gives 5, 100 gives 1 and 10 gives 0.2.
  return a > 100 ? 5.0f : a > 10 ? 1.0f : 0.2f;
}
float WholeStep(float) { return 1.0f; }
float CharSpacingStep(float v) { return std::fabs(v) > 5 ? 0.1f : 0.05f; }
float RadiusStep(float v) { return std::fabs(v) > 50 ? 1.0f : 0.5f; }

// The spinners of the property commands: the template field (by its
// offset; the scale factor has none), the side button whose label is the
// caption, the range, the step by the value, the flags set and the frame
// type that goes with them.
struct TChangeSpinner {
  int16_t code;
  int16_t label;
  int32_t offset;  // -1: the scale factor
  float min, max;
  float (*step)(float);
  // Indices into TLineChangeRec::Flags; ApplyLineChanges reads the same numbers, so the two must
  // be changed together. A frameFlag of 0 means the frame type is left alone.
  uint8_t flag, frameFlag;
  char frameType;
};
// Fields named here must be floats, because SpinTemplateField copies them as raw bytes at the
// offset. Setting a width factor also switches the frame type to 'V', and setting a frame width
// switches it to 'B'.
constexpr TChangeSpinner kChangeSpinners[] = {
    {1322, 12, int32_t(offsetof(TTextLineRec, Height)), 0.1f, 9999.999f, HeightStep, 3, 0, 0},
    {1323, 13, -1, 0.001f, 1000.0f, FactorStep, 0, 0, 0},
    {1324, 14, int32_t(offsetof(TTextLineRec, WidthFactor)), -100.0f, 100.0f, WidthFactorStep, 5,
     4, 'V'},
    {1325, 15, int32_t(offsetof(TTextLineRec, FrameWidth)), -9999.999f, 9999.999f, BoxWidthStep, 6,
     4, 'B'},
    {1326, 16, int32_t(offsetof(TTextLineRec, SlantAngle)), -50.0f, 50.0f, WholeStep, 7, 0, 0},
    {1327, 17, int32_t(offsetof(TTextLineRec, CharSpacing)), -100.0f, 100.0f, CharSpacingStep, 8,
     0, 0},
    {1329, 19, int32_t(offsetof(TTextLineRec, ArcRadius)), -9999.999f, 9999.999f, RadiusStep, 10,
     0, 0},
    {1330, 20, int32_t(offsetof(TTextLineRec, Angle)), -359.999f, 359.999f, WholeStep, 11, 0, 0},
};

// The spinner of the code on the change record; nothing for other codes.
void SpinTemplateField(int16_t code, TLineChangeRec& c) {
  for (const TChangeSpinner& row : kChangeSpinners) {
    if (row.code != code) continue;
    uint8_t* field = reinterpret_cast<uint8_t*>(&c.Template) + row.offset;
    // The scale factor has no field to start from, so its spinner begins at the neutral 1.
    float value = 1.0f;
    if (row.offset >= 0) std::memcpy(&value, field, sizeof value);
    if (!SpinTemplate(row.label, value, row.min, row.max, row.step(value))) return;
    if (row.offset < 0) {
      // No flag is needed, since Any looks at the factor itself.
      c.ScaleFactor = value;
      return;
    }
    std::memcpy(field, &value, sizeof value);
    c.Flags[row.flag] = 1;
    if (row.frameFlag != 0) {
      c.Template.FrameType = row.frameType;
      c.Flags[row.frameFlag] = 1;
    }
    return;
  }
}

}  // namespace

// Each command alters one value in a template copied from the first marked line and raises its
// flag. The other marked lines then take over just the flagged values and keep the rest of their
// own.
void ChangeMarkedLines(int16_t code) {
  if (MarkedLines.empty()) return;
  SaveUndo(8);
  SignImage image;
  image.Load();
  TLineChangeRec c;
  c.Template = image.Line(MarkedLines.front());
  TTextLineRec& t = c.Template;
  auto& flag = c.Flags;
  switch (code) {
    case 1092:
      CadParameterMenu();
      break;
    case 1320: {
      std::string font = FontWithExtension(TextLineFont(t));
      ChooseFont(font, "");
      font = LineFontName(font);
      if (!font.empty()) {
        SetTextLineFont(t, font);
        flag[1] = 1;
      }
      break;
    }
    case 1321: {
      uint8_t letter = uint8_t(t.CaseMode);
      // The flag goes up only for a different letter, so confirming the old one changes no line.
      if (ChooseAttribute(2, GetText(1302, -39), letter) && letter != uint8_t(t.CaseMode)) {
        t.CaseMode = char(letter);
        flag[2] = 1;
      }
      break;
    }
    case 1328: {
      uint8_t alignment = t.Alignment;
      ChooseTextAlignment(GetText(245, -39), alignment);
      if (alignment != t.Alignment) {
        t.Alignment = alignment;
        flag[9] = 1;
      }
      break;
    }
    case 1331: {
      const uint8_t letter = AskDirectionLetter(uint8_t(t.ArcSide));
      if (letter != uint8_t(t.ArcSide)) {
        t.ArcSide = char(letter);
        flag[12] = 1;
      }
      break;
    }
    case 1332: {
      float spacing = t.LineSpacing;
      LineSpacingDialog(spacing, t.Height);
      t.LineSpacing = spacing;
      flag[13] = 1;
      break;
    }
    case 1398:
    case 1399:
      ClearStatusLine();
      WaitMouseRelease();
      break;
    case 7926: {
      int16_t layer = t.Layer;
      if (ChooseLayerNumber(layer) && layer != t.Layer) {
        t.Layer = layer;
        flag[14] = 1;
      }
      break;
    }
    default:
      SpinTemplateField(code, c);
      break;
  }
  // ApplyLineChanges reads the file again for itself; the image loaded here only served to fill
  // the template and is not saved.
  if (c.Any()) ApplyLineChanges(c);
}

// Works through the marked lines in marking order, with file record and table entry changed
// together. The file is replaced once, after the last line.
void ApplyLineChanges(const TLineChangeRec& change) {
  SignImage image;
  if (!image.Load()) return;
  const TDrawingHeaderRec header = image.Header();
  const TTextLineRec& t = change.Template;
  const auto& f = change.Flags;
  TTextLineRec previous{};
  bool first = true;
  for (int16_t n : MarkedLines) {
    SetColorMode(kCopy, BackgroundColour);
    // Removes the old marker while the entry still has the old position; the frame calculation
    // below may move it.
    DrawMarker(kLineMarker, Entry(n).X, Entry(n).Y);
    TTextLineRec line = image.Line(n);
    if (f[1]) std::memcpy(line.FontFile, t.FontFile, sizeof line.FontFile);
    if (f[2]) line.CaseMode = t.CaseMode;
    if (f[3]) line.Height = t.Height;
    if (f[4]) line.FrameType = t.FrameType;
    if (f[5]) line.WidthFactor = t.WidthFactor;
    if (f[6]) line.FrameWidth = t.FrameWidth;
    if (f[7]) line.SlantAngle = t.SlantAngle;
    if (f[8]) line.CharSpacing = t.CharSpacing;
    if (f[9]) line.Alignment = t.Alignment;
    if (f[10]) line.ArcRadius = t.ArcRadius;
    if (f[11]) line.Angle = t.Angle;
    if (f[12]) line.ArcSide = t.ArcSide;
    if (f[13]) line.LineSpacing = t.LineSpacing;
    // The factor is relative, unlike flag 3, which gives all the lines one height: with 1.5,
    // heights of 10 and 20 become 15 and 30.
    line.Height = line.Height * change.ScaleFactor;
    // The first marked line stays where it is. Each later one is placed from the line before it,
    // which by then has its new position and height, so the spacing adds up down the column.
    if (f[13] && !first) {
      float x = line.X, y = line.Y;
      NextLinePosition(previous, line, x, y);
      line.X = x;
      line.Y = y;
    }
    if (f[14]) line.Layer = t.Layer;
    // Done after all the values are in and before the frame is computed, so that frame and file
    // both rest on the corrected line.
    SanitizeTextLine(line);
    FrameIntoEntry(header, n, line);
    SetColorMode(kXor, kMarkedColour);
    DrawFrameOutline(Entry(n).Frame);
    DrawLineMark(n, kCopy, kMarkedColour, false);
    image.Put(n, line, Entry(n).Frame);
    previous = line;
    first = false;
  }
  image.Save();
}

// --- Moving and aligning -------------------------------------------------------------------

namespace {

// Writes the positions of the marked lines from the table.
void WriteMarkedPositions(float dx, float dy) {
  SignImage image;
  if (!image.Load()) return;
  // The shift is added to the position in the file, while the frame comes from the table. The
  // entries must therefore already have been shifted by the same dx and dy.
  for (int16_t n : MarkedLines) {
    TTextLineRec line = image.Line(n);
    line.X += dx;
    line.Y += dy;
    image.Put(n, line, Entry(n).Frame);
  }
  image.Save();
}

// Changes only the table; the file follows when WriteMarkedPositions is called. The shift counts
// from where the entries are now.
void ShiftMarkedEntries(float dx, float dy) {
  for (int16_t n : MarkedLines) {
    Entry(n).X += dx;
    Entry(n).Y += dy;
    ShiftFrame(Entry(n).Frame, dx, dy);
  }
}

// Calling this twice with unchanged entries removes the outlines again, so it has to be called
// both before and after a shift.
void DrawMarkedXor() {
  SetColorMode(kXor, kMarkedColour);
  for (int16_t n : MarkedLines) {
    SetColorMode(kXor, kMarkedColour);
    DrawFrameOutline(Entry(n).Frame);
  }
  ResetWriteMode();
}

}  // namespace

// Kind 1 moves along X only and kind 2 along Y only. Kind 0 follows the longer axis, or moves
// freely while Shift is held.
void MoveMarkedLines(int16_t kind) {
  if (MarkedLines.empty()) return;
  SaveUndo(8);
  CursorMode = kCursorCrosshair;
  PollInput();
  int16_t reference = MarkedLines.front();
  float best = -1.0f;
  for (int16_t n : MarkedLines) {
    // The marked line nearest to the pointer becomes the reference whose position follows the
    // pointer. The -1 in best means that none has been compared yet.
    const float d = std::hypot(Entry(n).X - MouseWorld.X, Entry(n).Y - MouseWorld.Y);
    if (best < 0.0f || d < best) {
      best = d;
      reference = n;
    }
  }
  // Copied, because the entry itself moves during the drag while the shift is always counted from
  // the starting position.
  const float rx = Entry(reference).X, ry = Entry(reference).Y;
  ShowInputPrompt(GetText(32, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  float dx = 0.0f, dy = 0.0f;  // the shift shown
  DrawMarkedXor();
  do {
    StatusInputStep(text);
    TProfilePointRec p = MouseWorld;
    SnapToHelpLines(p);
    float nx = kind == 2 ? 0.0f : p.X - rx;
    float ny = kind == 1 ? 0.0f : p.Y - ry;
    if (kind == 0 && !IsShiftUp()) {
      // A pull of 8 across and 3 up becomes 8 across and 0 up. When both are equal, the vertical
      // part stays.
      if (std::fabs(nx) > std::fabs(ny)) {
        ny = 0.0f;
      } else {
        nx = 0.0f;
      }
    }
    if (nx != dx || ny != dy) {
      DrawMarkedXor();
      // Only the difference is applied: if 5 is shown and 8 is wanted, the entries move by 3. dx
      // and dy then hold the whole shift again.
      ShiftMarkedEntries(nx - dx, ny - dy);
      dx = nx;
      dy = ny;
      DrawMarkedXor();
    }
  } while (MouseButtonState == kButtonNone);
  DrawMarkedXor();
  if (MouseButtonState == kButtonLeft) {
    TPointTriple typed{};
    uint8_t count = 0;
    ParsePointText(text, typed, 0, count);
    // Two typed coordinates are the new place of the reference line and replace the pointer. With
    // the reference at 10, 20 and 50, 20 typed, the whole shift is 40, 0; the part already shown
    // is taken off before the entries move.
    if (count == 2) {
      ShiftMarkedEntries(typed[0].X - rx - dx, typed[0].Y - ry - dy);
      dx = typed[0].X - rx;
      dy = typed[0].Y - ry;
    }
    WriteMarkedPositions(dx, dy);
  } else {
    // Any other button cancels. The file has not been written yet, so shifting the entries back
    // restores everything.
    ShiftMarkedEntries(-dx, -dy);
  }
  RedrawWithMarks();
  CursorMode = kCursorArrow;
  ClearStatusLine();
}

// Kind 1 gives the marked lines a common X and kind 2 a common Y. A button other than the left one
// leaves them as they are.
void AlignMarkedLines(int16_t kind) {
  if (MarkedLines.empty()) return;
  SaveUndo(8);
  CursorMode = kCursorCrosshair;
  ShowInputPrompt(GetText(kind == 1 ? 74 : 75, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  do {
    StatusInputStep(text);
  } while (MouseButtonState == kButtonNone);
  if (MouseButtonState == kButtonLeft) {
    float value = kind == 1 ? MouseWorld.X : MouseWorld.Y;
    TPointTriple typed{};
    uint8_t count = 0;
    ParsePointText(text, typed, 0, count);
    // One typed number replaces the pointer's coordinate. It arrives in X for both kinds, since it
    // is the first and only value.
    if (count == 1) value = typed[0].X;
    SignImage image;
    if (image.Load()) {
      for (int16_t n : MarkedLines) {
        TTextLineRec line = image.Line(n);
        const float dx = kind == 1 ? value - line.X : 0.0f;
        const float dy = kind == 2 ? value - line.Y : 0.0f;
        line.X += dx;
        line.Y += dy;
        Entry(n).X = line.X;
        Entry(n).Y = line.Y;
        // The line keeps its shape, so moving the corners is enough and the frame need not be
        // computed again.
        ShiftFrame(Entry(n).Frame, dx, dy);
        image.Put(n, line, Entry(n).Frame);
      }
      image.Save();
    }
    RedrawWithMarks();
  }
  CursorMode = kCursorArrow;
  ClearStatusLine();
}

// --- Centring on a contour --------------------------------------------------------------------

void CentreMarkedLinesOnContour() {
  // The line clicked when nothing was marked beforehand. It is marked just for this command and
  // released at the end; if it is not 0, the direction is chosen from the offsets where they are
  // clear enough.
  int16_t pickedForCommand = 0;
  if (MarkedLines.empty()) {
    TProfilePointRec p{0, 0.0f, 0.0f};
    InputPoint(GetText(kTextClickALine, -39), p);
    if (p.Op == kPointGiven) pickedForCommand = NearestValidLine(p.X, p.Y);
    if (pickedForCommand != 0) MarkLine(pickedForCommand);
  }
  if (MarkedLines.empty()) return;
  SaveUndo(8);
  TBoxRec contour{};
  if (PickContourBox(contour)) {
    const float cx = (contour.Min.X + contour.Max.X) / 2, cy = (contour.Min.Y + contour.Max.Y) / 2;
    SetColorMode(kCopy, kRubberColour);
    DrawMarker(2, cx, cy);
    TBoxRec texts{};
    if (RenderLinesBox(MarkedLines, texts)) {
      float dx = cx - (texts.Min.X + texts.Max.X) / 2;
      float dy = cy - (texts.Min.Y + texts.Max.Y) / 2;
      bool ask = pickedForCommand == 0;
      if (!ask) {
        // The larger offset is dropped and the smaller one carried out if they differ by a factor
        // of 1.5 or more. An offset of 30, 10 becomes 0, 10; with 12, 10 neither test holds and
        // the menu asks.
        if (std::fabs(dx) >= 1.5f * std::fabs(dy)) {
          dx = 0.0f;
        } else if (std::fabs(dy) >= 1.5f * std::fabs(dx)) {
          dy = 0.0f;
        } else {
          ask = true;
        }
      }
      if (ask) {
        TMenuRec menu;
        InitMenu(menu);
        menu.X = MouseX;
        menu.Y = MouseY;
        menu.Title = GetText(kTextMoveAlong, -39);
        menu.Items[1] = "X + Y";
        menu.Items[2] = "X";
        menu.Items[3] = "Y";
        menu.Icons[1] = "TeModMiZe";
        menu.Icons[2] = "TeModZe";
        menu.Icons[3] = "TeModMi";
        menu.Selected = 1;
        RunMenu(menu);
        if (menu.Selected == 2) {
          dy = 0.0f;
        } else if (menu.Selected == 3) {
          dx = 0.0f;
        } else if (menu.Selected != 1) {
          // Leaving the menu without a choice clears both shifts, so nothing is written.
          dx = dy = 0.0f;
        }
      }
      if (dx != 0.0f || dy != 0.0f) {
        SignImage image;
        image.Load();
        const TDrawingHeaderRec header = image.Header();
        const bool single = MarkedLines.size() == 1;
        for (int16_t n : MarkedLines) {
          TTextLineRec line = image.Line(n);
          if (TextLineEmpty(line)) continue;
          EraseLineMark(n);
          if (single) {
            // One line is centred by its alignment, so it stays centred
            // whatever its width.
            if (dx != 0.0f) {
              line.X = cx;
              // Keeps the top two bits and replaces the lower six: 0x45 becomes 0x5A.
              line.Alignment = uint8_t((line.Alignment & 0xC0) | 26);
            }
            if (dy != 0.0f) {
              line.Y = cy;
              // The reverse: the lower six bits stay and the top two are replaced, so 0x5A becomes
              // 0x9A. The two changes do not disturb each other when both directions are centred.
              line.Alignment = uint8_t((line.Alignment & 0x3F) | 128);
            }
          } else {
            // Several lines are moved as a group by one shift, so their arrangement and alignment
            // stay as they were.
            line.X += dx;
            line.Y += dy;
          }
          // Computed afresh and not just shifted, because a changed alignment places the text
          // differently about its position.
          FrameIntoEntry(header, n, line);
          image.Put(n, line, Entry(n).Frame);
          DrawLineMark(n, kCopy, kMarkedColour, true);
        }
        image.Save();
        SelectionActive = 0;
      }
    }
  }
  if (pickedForCommand != 0) {
    // The byte in the entry and the list are cleared together. UnmarkAllLines would not do here,
    // as it also draws.
    SetMarked(pickedForCommand, false);
    MarkedLines.erase(std::remove(MarkedLines.begin(), MarkedLines.end(), pickedForCommand),
                      MarkedLines.end());
  }
  RedrawWithMarks();
}

// --- Converting into drawing elements ---------------------------------------------------------

void ConvertMarkedLines() {
  // The stars in the menu show the current settings, and the menu returns after each pick. Only
  // item 5 goes on to convert; leaving the menu ends the command with nothing changed.
  bool deleteLines = false;
  int16_t target = CurrentLayer;
  bool ownLayers = false;
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = MouseY;
    menu.Title = GetText(2035, -39);
    menu.Items[1] = std::string(deleteLines ? "  " : "* ") + GetText(2036, -39);
    menu.Items[2] = std::string(deleteLines ? "* " : "  ") + GetText(2037, -39);
    menu.Items[3] = std::string(ownLayers ? "* " : "  ") + GetText(2038, -39);
    menu.Items[4] = std::string(ownLayers ? "  " : "* ") + GetText(2039, -39) + " " +
                    std::to_string(target);
    menu.Items[5] = GetText(2040, -39);
    menu.Icons[1] = "TextZeile";
    menu.Icons[2] = "LOESCHEN";
    menu.Icons[3] = "TextLayer";
    menu.Icons[4] = "ZielLayer";
    menu.Icons[5] = "OK";
    menu.Selected = 5;
    RunMenu(menu);
    if (menu.Selected <= 0) return;
    if (menu.Selected == 1) deleteLines = false;
    if (menu.Selected == 2) deleteLines = true;
    if (menu.Selected == 3) ownLayers = true;
    if (menu.Selected == 4) {
      int16_t layer = target;
      if (ChooseLayerNumber(layer)) target = layer;
      ownLayers = false;
    }
    if (menu.Selected != 5) continue;
    SignImage image;
    image.Load();
    bool onTarget = false;
    // A question is asked before elements go onto the layer a marked line itself has, which is so
    // for each line when own layers are chosen. Answering no leads back to the menu with the
    // settings kept.
    for (int16_t n : MarkedLines) onTarget = onTarget || image.Line(n).Layer == target;
    if (ownLayers || onTarget) {
      const std::string question =
          GetText(1505, -39) + "\r\n" + GetText(2306, -39) + "\r\n" + GetText(2307, -39);
      if (!AskYesNo(question)) continue;
    }
    break;
  }

  ConvertLinesToLayers(ownLayers, target, deleteLines);
}

void ConvertLinesToLayers(bool ownLayers, int16_t target, bool deleteLines) {
  // Changed for the whole conversion and put back at the end. An early return added in between
  // would have to restore it too.
  const uint8_t keepQuick = TextFrameDisplay;
  TextFrameDisplay = 1;
  SaveUndo(12);
  SignImage image;
  image.Load();
  const TDrawingHeaderRec header = image.Header();
  AllocRecordBuffer(1, 1);
  for (int16_t n : MarkedLines) {
    TTextLineRec line = image.Line(n);
    if (TextLineEmpty(line)) continue;
    const int16_t layer = ownLayers ? line.Layer : target;
    std::string name;
    LayerFileName(layer, name);
    int16_t handle = 0;
    // An existing layer file is opened and positioned at its end, so new elements are appended to
    // what it holds. Otherwise the file is created.
    if (FileExists(name)) {
      OpenElementFile(name, 1, handle, 2);
      if (handle != 0) SeekElementFileEnd(handle);
    } else {
      OpenElementFile(name, 2, handle, 0);
    }
    TTextFrameRec frame{};
    TextLineFrame(header, line, frame, false, kCopy, 0);
    SetColorMode(kCopy, deleteLines ? BackgroundColour : kMarkedColour);
    DrawFrameOutline(frame);
    DrawLineMark(n, kCopy, kMarkedColour, false);
    SetColorMode(kCopy, LayerColour(layer));
    if (handle != 0) {
      TextLineToElements(header, line, frame, handle);
      CloseFile(handle);
    }
    if (deleteLines) {
      SetTextLineText(line, "");
      image.Put(n, line, TTextFrameRec{});
      Entry(n) = TLineTableEntry{};
    }
  }
  AllocRecordBuffer(1, 0);
  // The sign file is written only when lines are deleted. The marks must go as well, because the
  // entries they point to are blank by then.
  if (deleteLines) {
    image.Save();
    MarkedLines.clear();
  }
  TextFrameDisplay = keepQuick;
  // The layer files have grown, so their counts are brought up to date before the redraw.
  UpdateAllLayerCounts();
  RedrawWithMarks();
}

// --- Font by height -----------------------------------------------------------------------------

namespace {

// The last font string starts at byte 164 and takes 13 bytes, a length byte and 12 characters,
// which ends the block at 177.
constexpr uint16_t kFontByHeightBytes = 177;

std::string ShortString(const uint8_t* at, size_t capacity) {
  // The stored length is capped, so a bad length byte cannot lead the read beyond the string's
  // field.
  const size_t n = std::min<size_t>(at[0], capacity);
  return std::string(reinterpret_cast<const char*>(at + 1), n);
}

void PutShortString(uint8_t* at, size_t capacity, const std::string& s) {
  const size_t n = std::min(s.size(), capacity);
  // Clears the whole field first, so that no characters of a longer former name remain behind the
  // new one.
  std::memset(at, 0, capacity + 1);
  at[0] = uint8_t(n);
  std::memcpy(at + 1, s.data(), n);
}

}  // namespace

TFontByHeightRec ReadFontByHeight() {
  uint8_t b[kFontByHeightBytes] = {};
  ReadSection(4, b, sizeof b);
  TFontByHeightRec r;
  // Copied bytewise, since offsets such as 147 are not aligned for a float.
  std::memcpy(&r.Threshold1, b + 130, 4);
  std::memcpy(&r.Threshold2, b + 147, 4);
  r.Fonts[0] = ShortString(b + 134, 12);
  r.Fonts[1] = ShortString(b + 151, 12);
  r.Fonts[2] = ShortString(b + 164, 12);
  return r;
}

void WriteFontByHeight(const TFontByHeightRec& values) {
  uint8_t b[kFontByHeightBytes] = {};
  // The section is read first because bytes 0 to 129 are not part of these values and have to go
  // back unchanged.
  ReadSection(4, b, sizeof b);
  std::memcpy(b + 130, &values.Threshold1, 4);
  std::memcpy(b + 147, &values.Threshold2, 4);
  PutShortString(b + 134, 12, values.Fonts[0]);
  PutShortString(b + 151, 12, values.Fonts[1]);
  PutShortString(b + 164, 12, values.Fonts[2]);
  WriteSection(4, b, sizeof b);
}

void AssignFontsByHeight(const TFontByHeightRec& values) {
  SignImage image;
  if (!image.Load()) return;
  const TDrawingHeaderRec header = image.Header();
  for (int16_t n : MarkedLines) {
    TTextLineRec line = image.Line(n);
    const float h = line.Height;
    // Each threshold belongs to the range below it. With 5 and 20, a height of 5 takes the first
    // font, 5.1 and 20 the second, and 20.1 the third.
    const std::string& font = h <= values.Threshold1   ? values.Fonts[0]
                              : h <= values.Threshold2 ? values.Fonts[1]
                                                       : values.Fonts[2];
    SetTextLineFont(line, font);
    FrameIntoEntry(header, n, line);
    SetColorMode(kXor, kMarkedColour);
    DrawFrameOutline(Entry(n).Frame);
    image.Put(n, line, Entry(n).Frame);
  }
  ResetWriteMode();
  image.Save();
}

void FontByHeight() {
  TFontByHeightRec values = ReadFontByHeight();
  bool accepted = false;
  for (;;) {
    // Built anew on each pass from values, so whatever was typed or chosen before is shown again.
    // Fields 1 and 2 are the thresholds, 3 to 5 the fonts.
    TFieldDescArray fields;
    const std::string row = GetText(678, -39);
    auto number = [&](int i, float v) {
      fields[size_t(i)].Label = row + " " + std::to_string(i);
      fields[size_t(i)].Kind = 'R';
      fields[size_t(i)].Value = v;
      fields[size_t(i)].Min = 0.1f;
      fields[size_t(i)].Max = 9999.999f;
      fields[size_t(i)].Width = 9;
      fields[size_t(i)].Decimals = 3;
    };
    number(1, values.Threshold1);
    number(2, values.Threshold2);
    for (int i = 0; i < 3; ++i) {
      TFieldDescRec& f = fields[size_t(3 + i)];
      f.Label = "Font " + std::to_string(i + 1) + " (F2)";
      f.Kind = 'T';
      std::string shown = values.Fonts[i];
      // Shown without its ending; FontWithExtension puts it back when the field is read.
      if (size_t dot = shown.find('.'); dot != std::string::npos) shown.resize(dot);
      f.Text = shown.substr(0, 8);
      f.Width = 12;
    }
    uint8_t exit = 0;
    RunFieldDialog(GetText(kTextFontByHeightTitle, -39), fields, 5, 6, exit);
    values.Threshold1 = fields[1].Value;
    values.Threshold2 = fields[2].Value;
    for (int i = 0; i < 3; ++i) {
      std::string typed = fields[size_t(3 + i)].Text;
      while (!typed.empty() && typed.back() == ' ') typed.pop_back();
      // A field left blank keeps the font it had.
      if (!typed.empty()) values.Fonts[i] = LineFontName(FontWithExtension(typed));
    }
    // The Min of the last field record is read as the number of the field the dialog ended on,
    // with 0 for none.
    const int16_t current = fields[kFieldRecordCount - 1].Min > 0
                                ? int16_t(fields[kFieldRecordCount - 1].Min)
                                : 0;
    // Exit code 9 on a font field opens the font chooser, with field 3 standing for Fonts[0].
    // Afterwards the dialog comes up again with the new name.
    if (exit == 9 && current >= 3 && current <= 5) {
      std::string font = FontWithExtension(values.Fonts[current - 3]);
      ChooseFont(font, "");
      if (!LineFontName(font).empty()) values.Fonts[current - 3] = LineFontName(font);
      continue;
    }
    if (exit == 3) break;
    // The thresholds must rise strictly and stay below the field maximum, so 20 and 20 is refused,
    // as is 9999.999 for the second. Yes returns to the dialog, no gives up.
    if (!(values.Threshold1 < values.Threshold2) || !(values.Threshold2 < 9999.999f)) {
      const std::string question = GetText(679, -39) + "\r\n" + GetText(680, -39);
      if (AskYesNo(question)) continue;
      break;
    }
    accepted = true;
    break;
  }
  // The values are kept also when the dialog is cancelled.
  WriteFontByHeight(values);
  if (!accepted) return;
  SaveUndo(8);
  AssignFontsByHeight(values);
  RedrawWithMarks();
}

// --- The sub-mode -------------------------------------------------------------------------------

void RunLineSubModeCommand(int16_t code) {
  // Codes without a case are ignored, apart from the range tested under default.
  switch (code) {
    case 40: {
      std::string name;
      CurrentLayerFileName(name);
      ShowPathDirections(name, false);
      break;
    }
    case 41:
      ClickMark();
      break;
    case 45: {
      TMenuRec menu;
      InitMenu(menu);
      menu.X = MouseX;
      menu.Y = MouseY;
      menu.Title = GetText(1555, -39);
      menu.Items[1] = GetText(1556, -39);
      menu.Items[2] = GetText(1557, -39);
      menu.Icons[1] = "EntMarkAlle";
      menu.Icons[2] = "SUCHALLE";
      RunMenu(menu);
      if (menu.Selected == 1) UnmarkAllLines();
      if (menu.Selected == 2) MarkAllLines();
      break;
    }
    case 632:
    case 636:
      if (UndoRedo(code == 632 ? 0 : 1)) {
        // Redraw first, because loading the table draws the markers on top. Loading is needed
        // since undo changes the file under the table; it also drops the marks.
        RedrawDrawing(WorkFolder + kTextLineFileName, ViewType);
        LoadLineTable();
      }
      break;
    case 944:
      EditTools(CurrentLayer, 2);
      break;
    case 1092:
      CadParameterMenu();
      break;
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
      if (code == 1102) RequestRedraw(ViewType);
      if (code == 1105) ShowNormalView(WorkArea, ViewType);
      if (code == 1106) ZoomOutCommand(ViewType);
      if (code == 1107) ZoomInCommand(ViewType);
      if (code == 1111) ZoomAllCommand(ViewType);
      // The view commands above repaint the drawing, so the marks have to be put back on top.
      RedrawMarks();
      break;
    case 1306:
      ComputeLayerToolpaths();
      break;
    case 1353:
      MarkAllLines();
      break;
    case 1354:
      UnmarkAllLines();
      break;
    case 1355:
      CentreMarkedLinesOnContour();
      break;
    case 1356:
      if (NeedMarked(code)) EmptyMarkedLines();
      break;
    case 1357:
      if (NeedMarked(code)) MirrorMarkedLines();
      break;
    case 1358:
    case 1359:
    case 1360:
      // The codes 1358, 1359 and 1360 become kinds 0, 1 and 2.
      if (NeedMarked(code)) MoveMarkedLines(int16_t(code - 1358));
      break;
    case 1367:
      if (NeedMarked(code)) ConvertMarkedLines();
      break;
    case 1368:
    case 1369:
      // The kinds here start at 1, so 1368 becomes 1 and 1369 becomes 2.
      if (NeedMarked(code)) AlignMarkedLines(int16_t(code - 1367));
      break;
    case 1370:
      if (NeedMarked(code)) FontByHeight();
      break;
    case 1698:
      HelpLineMenu(0);
      break;
    case 7926: {
      ChooseActiveLayer(true);
      TLineChangeRec c;
      c.Template.Layer = CurrentLayer;
      // Only the layer flag is raised, so the other fields of this otherwise default template
      // never reach a line.
      c.Flags[14] = 1;
      if (!MarkedLines.empty()) {
        SaveUndo(8);
        ApplyLineChanges(c);
      }
      RedrawWithMarks();
      break;
    }
    default:
      // Without marked lines these codes do nothing and give no message, unlike those that go
      // through NeedMarked.
      if (code >= 1320 && code <= 1332 && !MarkedLines.empty()) {
        ChangeMarkedLines(code);
        RedrawWithMarks();
      }
      break;
  }
}

void TextLineSubMode(int16_t firstLine) {
  ModuleMode = kLineSubModeMode;
  ViewType = 3;
  TopButtonFlags = 0;
  MenuDisplayFlags = 2;
  const bool any = LoadLineTable();
  if (any) {
    if (firstLine > 0) MarkLine(firstLine);
    do {
      // The command code present on entry is run before the first wait for input.
      RunLineSubModeCommand(CommandCode);
      QueueSelectLayer();
      ReportPendingError();
      WaitMouseRelease();
      MainInputLoop();
      if (ReadyFlag == 0) {
        // A repaint ended the wait: the marks are drawn again, no command runs.
        CommandCode = 0;
        RedrawMarks();
      }
    } while (CommandCode != 9900 && CommandCode != 9998);
  }
  const int16_t counted = std::clamp<int16_t>(int16_t(SignHeader.LineCount), 0, kMaxTextLines);
  bool anyInvalid = false;
  // Must run while the table is still filled. It looks for counted lines without text, whether
  // emptied here or found empty in the file.
  for (int16_t n = 1; n <= counted && InTable(n); ++n) anyInvalid = anyInvalid || !LineValid(n);
  if (any && anyInvalid) {
    CompactTextLines();
    // Compacting changes the file's contents, so the header in memory is read again. The table's
    // numbers are out of date from here on, and it is cleared below.
    LoadSignHeader();
  }
  if (!any) ShowError(kTextNoTextLines);
  LineTable.clear();
  LineTable.shrink_to_fit();
  MarkedLines.clear();
  // The code that ended the loop decides the view to return to: 9900 goes to view type 1 with the
  // top buttons drawn, anything else to view type 2.
  if (CommandCode == 9900) {
    ViewType = 1;
    DrawTopButtonBar();
  } else {
    ViewType = 2;
    MenuDisplayFlags = 2;
  }
  ModuleMode = 5;
}

}  // namespace zarn
