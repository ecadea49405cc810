/*
 * Runs the modal dialog in which the user edits a stamp machining strategy. EditStampStrategy
 * reads the stored block, RunStrategyDialog works on a copy held in a StrategyDialog, and the
 * block is written back only after acceptance. Each pass of the main loop runs the handler of the
 * current field, moves to the next field by the exit code, takes a mouse click and then checks for
 * acceptance or a redraw. The exit code travels both ways: it tells a handler how its field was
 * reached and tells the loop how it was left. Cell positions and click areas follow from the
 * window corner, so a moved window needs a full redraw.
 */
#include "machining/strategy_dialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "machining/tool_files.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_lists.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

// Arithmetic on int16_t is done in int; this makes the narrowing back explicit.
int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr int16_t kGrey = 7;
constexpr int16_t kSurfaceFill = 260;
constexpr uint32_t kHintRGB = platform::MakeRgb(255, 255, 215);

// Buttons: 0 title band, 1 OK, 2 cancel, 3..32 the tool rows, 33..38 the
// parameter rows (method, angle, width, width reference, direction, tip
// offset), 39..41 the command buttons.
constexpr int kButtons = 42;
// Each tool row owns three successive buttons (number, role, name), so row 1 has 3 to 5 and row 10
// has 30 to 32.
constexpr int kFirstRowButton = 3;
constexpr int kFirstParameterButton = 33;
constexpr int kFirstCommandButton = 39;
// Indexed by screen position, which differs from the field numbering: the second parameter row is
// the angle, field 37.
constexpr int16_t kParameterFields[6] = {31, 37, 32, 33, 34, 40};
constexpr int16_t kCommandFields[3] = {36, 38, 39};
constexpr int16_t kPictureField = 35;
// The keyboard order of the fields.
constexpr int16_t kOrder[36] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                25, 26, 27, 28, 29, 30, 31, 37, 32, 33, 34, 40};

const char* const kRowIcons[kStrategyRows] = {"WerkzeugF0", "WerkzeugF0", "WerkzeugF1",
                                             "WerkzeugF2", "WerkzeugF2", "WerkzeugF3",
                                             "WerkzeugF4", "WerkzeugF5", "WerkzeugF5",
                                             "WerkzeugF6"};
const char* const kParameterIcons[6] = {"AbraeumVerf",  "AbraeumWinkel", "AbrauemBreit",
                                        "SpiegelGrund", "AKorRichtung",  "_SPITZENOFFSET"};

struct StrategyDialog {
  TWindowRec window;
  std::array<TButtonRec, kButtons> buttons{};
  TButtonRec picture;
  TStrategyBlock block{};
  // A local copy of the tool table. Whatever may change the table has to be followed by
  // ReadToolCopy, or names, pictures and limits come from old data.
  std::unique_ptr<TToolCopy> tools = std::make_unique<TToolCopy>();
  bool simple = false;
  int16_t field = 1;
  int16_t lastRow = 1;       // the row whose picture is shown and that F2 edits
  // A row without a tool has -1, so the stale mark must be another value or an empty row would
  // count as already shown.
  int16_t shownTool = -2;    // the tool of the picture; -2 stale
  // Set when a handler returned exit 1, which keeps the field where it is; RunFieldChoice then
  // does not open its list at once.
  bool stayedOnAccept = false;
  int16_t returnField = 1;   // where a command button goes back to

  // Cells are 8 pixels wide and 16 high. The division drops a remainder, so text cells and pixel
  // drawings line up only while X1 is a multiple of 8 and Y1 a multiple of 16.
  int16_t Column(int c) const { return I16(window.X1 / 8 + c); }
  int16_t Row(int r) const { return I16((window.Y1 - 48) / 16 + r); }
  int16_t ToolRow(int row) const { return Row(5 + row); }          // rows 1..10 on 6..15
  int16_t ParameterRow(int k) const { return Row(17 + k); }       // k 0..5 on 17..22
  int16_t Tool(int row) const { return block.Rows[row - 1].Tool; }
  uint8_t Role(int row) const { return block.Rows[row - 1].Role; }
};

// Cuts before padding, so the count of blanks cannot go below zero. The fixed length lets a short
// text cover a longer one drawn earlier.
std::string PadTo(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  s.append(n - s.size(), ' ');
  return s;
}

// An unknown role gives blanks of the full cell width, not an empty string, so the old text is
// covered.
std::string RoleText(uint8_t role) {
  switch (role) {
    case '2': return GetText(1540, 8);
    case '3': return GetText(1541, 8);
    case 'A': return GetText(1543, 8);
    case 'E': return GetText(1542, 8);
    default: return std::string(8, ' ');
  }
}

std::string MethodText(uint8_t method) {
  switch (method) {
    case 'A': return GetText(1544, 18);
    case 'B': return GetText(1723, 18);
    case 'C': return GetText(1546, 18);
    case 'D': return GetText(1548, 18);
    case 'K': return GetText(1547, 18);
    case 'Y': return GetText(1477, 18);
    case 'Z': return GetText(1545, 18);
    default: return std::string(18, ' ');
  }
}

std::string ReferenceText(uint8_t reference) {
  return reference == 'G' ? GetText(1538, 8) : reference == 'S' ? GetText(1539, 8)
                                                                 : std::string(8, ' ');
}

// Every letter other than 'E' shows as the second direction.
std::string DirectionText(uint8_t direction) {
  return direction == 'E' ? GetText(1549, 8) : GetText(1550, 8);
}

std::string NumberText(float v) {
  std::string s;
  RealToText(8, 3, s, v);
  return s;
}

// A negative number means no tool and shows as three blanks, the width of the cell.
std::string ToolNumberText(int16_t tool) {
  if (tool < 0) return "   ";
  std::string s;
  IntToText(tool, 3, s);
  return s;
}

// --- Drawing -----------------------------------------------------------------------------

void LayoutButtons(StrategyDialog& d) {
  // Slots 1 and 2 are left alone here; they are handed to the OK and cancel drawing calls in
  // DrawStrategyDialog.
  const TWindowRec& w = d.window;
  const int16_t x = w.X1, y = w.Y1;
  d.buttons[0] = ActiveButton(x, y, w.X2 - 50, y + 22);
  for (int row = 1; row <= kStrategyRows; ++row) {
    const int16_t top = I16(d.ToolRow(row) * 16);
    const int b = kFirstRowButton + 3 * (row - 1);
    // The areas reach two pixels beyond the cells on both sides: with X1 = 0 the number cell
    // covers columns 6 to 8 and its button runs from x 46 to 74.
    d.buttons[size_t(b)] = ActiveButton(d.Column(6) * 8 - 2, top, d.Column(9) * 8 + 2, top + 17);
    d.buttons[size_t(b + 1)] =
        ActiveButton(d.Column(11) * 8 - 2, top, d.Column(19) * 8 + 2, top + 17);
    d.buttons[size_t(b + 2)] = ActiveButton(d.Column(21) * 8, top, x + 336, top + 17);
  }
  for (int k = 0; k < 6; ++k) {
    const int16_t top = I16(d.ParameterRow(k) * 16);
    // The same widths as in DrawParameterValue: 18 cells for the method, 8 for the others.
    const int width = k == 0 ? 18 : 8;
    d.buttons[size_t(kFirstParameterButton + k)] =
        ActiveButton(d.Column(6) * 8 - 2, top, d.Column(6 + width) * 8 + 2, top + 17);
  }
  // These heights hold for a window at Y1 = 48, hence the subtraction below: there the first
  // button runs from y 266 to 298.
  const int16_t tops[3] = {266, 304, 342};
  for (int k = 0; k < 3; ++k) {
    d.buttons[size_t(kFirstCommandButton + k)] =
        ActiveButton(x + 208, y + tops[k] - 48, x + 312, y + tops[k] - 48 + 32);
  }
  d.picture = ActiveButton(x + 344, y + 50, x + 496, y + 209);
}

void DrawShownPicture(StrategyDialog& d, int16_t tool) {
  const TButtonRec& p = d.picture;
  // Recorded for an empty picture too, so ShowRowPicture does not redraw the blank panel for each
  // further row without a tool.
  d.shownTool = tool;
  if (tool < 0 || tool >= kToolCount) {
    FillBarRGB(p.X1, p.Y1, p.X2, p.Y2, kHintRGB);
    DrawSunkenFrame(p.X1, p.Y1, p.X2, p.Y2);
    return;
  }
  DrawToolPicture(p.X1, p.Y1, p.X2, 0, (*d.tools)[size_t(tool)], p.Y2);
}

// The picture of a row's tool, unless that tool is shown already.
void ShowRowPicture(StrategyDialog& d, int row) {
  if (d.Tool(row) != d.shownTool) DrawShownPicture(d, d.Tool(row));
}

void DrawToolCell(StrategyDialog& d, int row, bool highlighted) {
  WriteTextCell(d.Column(6), d.ToolRow(row), ToolNumberText(d.Tool(row)), highlighted, kBlack,
                kWhite);
  ResetWriteMode();
}

void DrawToolRow(StrategyDialog& d, int row) {
  const int16_t r = d.ToolRow(row);
  DrawInsetCellField(d.Column(6), r, 3);
  DrawToolCell(d, row, false);
  DrawInsetCellField(d.Column(11), r, 8);
  // The role of an empty row is only greyed; the block keeps the letter, and it turns black again
  // once the row gets a tool.
  const bool hasTool = d.Tool(row) >= 0;
  WriteTextCellPlain(d.Column(11), r, RoleText(d.Role(row)), hasTool ? kBlack : kGrey, kWhite);
  // The name is written transparently, so the old one must be wiped first, also when the row has
  // just lost its tool.
  ClearTextCells(d.Column(21), r, 21, SurfaceColour());
  if (hasTool) {
    SetTransparentText(true);
    WriteTextCellTransparent(d.Column(21), r, PadTo(ToolName((*d.tools)[size_t(d.Tool(row))]), 21),
                             false, kBlack, kBlack);
  }
}

// k is the position on the screen, 0 to 5, not the field number.
void DrawParameterValue(StrategyDialog& d, int k) {
  const TStrategyBlock& b = d.block;
  const int16_t r = d.ParameterRow(k);
  std::string text;
  int16_t ink = kBlack;
  switch (k) {
    case 0: text = MethodText(b.Method); break;
    case 1:
      text = NumberText(b.ClearingAngle);
      // Grey is a display cue only: the field can still be entered and its value stays in the
      // block. The same goes for the width below.
      if (b.Method == 'A' || b.Method == 'C' || b.Method == 'D' || b.Method == 'K') ink = kGrey;
      break;
    case 2:
      text = NumberText(b.ClearingWidth);
      if (b.Method != 'B') ink = kGrey;
      break;
    case 3: text = ReferenceText(b.WidthReference); break;
    case 4: text = DirectionText(b.Direction); break;
    case 5: text = NumberText(b.TipOffset); break;
    default: break;
  }
  DrawInsetCellField(d.Column(6), r, int16_t(k == 0 ? 18 : 8));
  WriteTextCellPlain(d.Column(6), r, text, ink, kWhite);
}

void DrawParameterValues(StrategyDialog& d) {
  for (int k = 0; k < 6; ++k) DrawParameterValue(d, k);
}

void DrawCommandButton(StrategyDialog& d, int k, bool pressed) {
  const struct {
    int16_t text;
    const char* icon;
  } commands[3] = {{1456, "Parameter"}, {1867, "Werkzeug"}, {687, "Stempel"}};
  DrawIconButton(GetText(commands[k].text, -10), commands[k].icon,
                 d.buttons[size_t(kFirstCommandButton + k)], kSurfaceFill, kBlack, pressed);
}

// A topic stands for a run of successive texts, one per line: topic 2 writes texts 1525 to 1528 at
// 340, 356, 372 and 388 pixels below the window top. A topic without an entry, such as 0, leaves
// the box empty.
void ShowStrategyHint(StrategyDialog& d, int topic) {
  const TWindowRec& w = d.window;
  const int16_t x1 = I16(w.X1 + 8), y1 = I16(w.Y1 + 336), x2 = I16(w.X2 - 8), y2 = I16(w.Y2 - 8);
  FillBarRGB(x1, y1, x2, y2, kHintRGB);
  DrawSunkenFrame(x1, y1, x2, y2);
  int16_t first = 0, count = 0;
  switch (topic) {
    case 1: first = 1523; count = 2; break;
    case 2: first = 1525; count = 4; break;
    case 4: first = 1529; count = 3; break;
    case 5: first = 3119; count = 2; break;
    case 6: first = 1534; count = 2; break;
    case 7: first = 1536; count = 2; break;
    case 8: first = 3121; count = 2; break;
    case 9: first = 3123; count = 3; break;
    default: break;
  }
  SetColor(kBlack);
  SetTransparentText(true);
  for (int16_t i = 0; i < count; ++i)
    OutTextArial(w.X1 + 12, w.Y1 + 340 + 16 * i, GetText(I16(first + i), -39));
}

void DrawStrategyDialog(StrategyDialog& d) {
  const TWindowRec& w = d.window;
  // Must come first: the command buttons and the picture are drawn into the rectangles computed
  // here, and clicks are tested against them.
  LayoutButtons(d);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(507, -39), 11);
  DrawCancelButton(I16(w.X2 - 26), I16(w.Y1 + 4), d.buttons[2]);
  DrawOkButton(I16(w.X2 - 48), I16(w.Y1 + 4), d.buttons[1]);
  const int16_t headY = I16(w.Y1 + 32);
  DrawBitmapResource(w.X1 + 48, headY, 16, 16, "Werkzeug", platform::kRop3SrcCopy);
  DrawBitmapResource(w.X1 + 88, headY, 64, 16, "AKorrVerfa", platform::kRop3SrcCopy);
  DrawBitmapResource(w.X1 + 168, headY, 16, 16, "TexEdit", platform::kRop3SrcCopy);
  for (int row = 1; row <= kStrategyRows; ++row) {
    const int16_t top = I16(d.ToolRow(row) * 16);
    DrawBitmapResource(w.X1 + 8, top, 16, 16, kRowIcons[row - 1], platform::kRop3SrcCopy);
    SetColor(kBlack);
    SetTransparentText(true);
    std::string number;
    IntToText(I16(row), 2, number);
    OutTextArial(w.X1 + 24, top + 2, number);
    DrawToolRow(d, row);
  }
  for (int k = 0; k < 6; ++k) {
    DrawBitmapResource(w.X1 + 8, d.ParameterRow(k) * 16, 32, 16, kParameterIcons[k],
                       platform::kRop3SrcCopy);
  }
  DrawParameterValues(d);
  for (int k = 0; k < 3; ++k) DrawCommandButton(d, k, false);
  // Uses the last visited row, so a redraw after a move or a view interrupt brings back the
  // picture of that row.
  DrawShownPicture(d, d.Tool(d.lastRow));
  ShowStrategyHint(d, 0);
}

// --- Field handlers ---------------------------------------------------------------------

void WarnIncompleteTool(StrategyDialog& d, int row) {
  const int16_t tool = d.Tool(row);
  if (tool >= 0 && !ToolComplete((*d.tools)[size_t(tool)])) ShowStrategyHint(d, 1);
}

// The tool table on a row's tool; a confirmed table gives the row its
// current tool.
void PickToolFromTable(StrategyDialog& d, int row) {
  // A row without a tool holds -1, which is no table entry, so the table then opens on tool 0.
  int16_t n = std::max<int16_t>(d.Tool(row), 0);
  const bool confirmed = EditToolTable(n, kToolCount - 1, kListPlain);
  // Read again even without confirmation, because entries may have been edited before the table
  // was closed.
  ReadToolCopy(*d.tools);
  if (confirmed) d.block.Rows[row - 1].Tool = n;
  // The number may be the same while the tool's data has changed, so the picture is forced to be
  // redrawn.
  d.shownTool = -2;
}

// Takes the text only if all of it between the outer blanks is one number: " 12" gives 12, while
// "1 2", "12x" and "+5" fail. On failure n keeps its value. The tool range is checked by the
// caller.
bool ParseToolNumber(const std::string& text, int16_t& n) {
  size_t a = text.find_first_not_of(' ');
  size_t b = text.find_last_not_of(' ');
  if (a == std::string::npos) return false;
  int v = 0;
  const char* first = text.data() + a;
  const char* last = text.data() + b + 1;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  if (v < -32768 || v > 32767) return false;
  n = int16_t(v);
  return true;
}

void EditStrategyToolNumber(StrategyDialog& d, int row, uint8_t& exit) {
  // The test for row 1 must come first, since the last one would otherwise read the row before the
  // first.
  const bool editable = row == 1 || d.Tool(row) >= 0 || d.Tool(row - 1) >= 0;
  if (!editable) {
    // Rows fill from the top: pass over in the direction of travel.
    exit = exit == kExitUp || exit == kExitPageUp ? exit : kExitDown;
    return;
  }
  // From here on F2, the picture field and a full redraw refer to this row.
  d.lastRow = I16(row);
  ShowStrategyHint(d, 1);
  ShowRowPicture(d, row);
  exit = kExitNone;
  int16_t n = d.Tool(row);
  // Each pass edits the cell once. Arrow keys and rejected input reset exit to kExitNone and so
  // stay in the loop; every other way out ends it after the row has been stored and drawn.
  while (exit == kExitNone) {
    n = std::clamp<int16_t>(n, -1, kToolCount - 1);
    std::string text = ToolNumberText(n);
    EditField(d.Column(6), d.ToolRow(row), 3, kFieldNumberArrows, text, kBlack, kWhite, exit);
    // A blank cell leaves n as it was. A row is emptied by typing -1 or with Del.
    if (text.find_first_not_of(' ') != std::string::npos) {
      int16_t typed = 0;
      const bool ok = ParseToolNumber(text, typed);
      if (!ok || (exit != kExitCancel && (typed < -1 || typed >= kToolCount))) {
        SignalAttention();
        exit = kExitNone;
        continue;
      }
      if (exit != kExitCancel) n = typed;
    }
    if (exit == kExitF2) {
      // Stored first so that the table opens on the number just typed; the row is read back
      // afterwards because the table may have replaced it. Exit stays kExitF2, for which
      // NextStrategyField keeps the field, so the editor starts again on the same cell.
      d.block.Rows[row - 1].Tool = n;
      PickToolFromTable(d, row);
      n = d.Tool(row);
    } else if (exit == kExitLeft) {
      // Stops at -1, no tool, instead of wrapping round; the right arrow stops at the last tool in
      // the same way.
      n = std::max<int16_t>(-1, I16(n - 1));
      exit = kExitNone;
    } else if (exit == kExitRight) {
      n = std::min<int16_t>(kToolCount - 1, I16(n + 1));
      exit = kExitNone;
    } else if (exit == kExitDel) {
      n = -1;
      // Moves on to the row above, as rows fill from the top: Del in row 4 (field 10) leads to
      // field 7.
      exit = kExitPageUp;
    }
    // Must precede the drawing calls, which read the tool from the block and not from n.
    d.block.Rows[row - 1].Tool = n;
    DrawToolCell(d, row, false);
    ShowRowPicture(d, row);
    // Repeated after each accepted change, as the step is clamped with the tools at hand.
    ClampClearingStep(d.block, *d.tools);
    DrawToolRow(d, row);
    WarnIncompleteTool(d, row);
  }
  d.block.Rows[row - 1].Tool = n;
}

// Runs a choice list at a field's cell: open unless the user has just
// confirmed this field; the chosen entry's index.
int RunFieldChoice(StrategyDialog& d, int16_t column, int16_t row, int16_t width,
                   std::initializer_list<std::string> entries, int selected, uint8_t& exit) {
  TChoiceListRec list;
  list.Column = column;
  list.Row = row;
  list.Width = width;
  // Entries and Selected count from 1, so callers subtract 1 before they index their own letter
  // arrays.
  int i = 1;
  for (const std::string& e : entries) list.Entries[size_t(i++)] = PadTo(e, size_t(width));
  list.Selected = I16(std::clamp(selected, 1, int(entries.size())));
  RunChoiceList(list, !d.stayedOnAccept);
  exit = list.ExitCode;
  return list.Selected;
}

void ChooseToolRole(StrategyDialog& d, int row, uint8_t& exit) {
  // There is no role to choose without a tool. Up and PgUp keep their direction, anything else
  // becomes Down, so that the main loop passes over the field.
  if (d.Tool(row) < 0) {
    exit = exit == kExitUp || exit == kExitPageUp ? exit : kExitDown;
    return;
  }
  d.lastRow = I16(row);
  ShowStrategyHint(d, 2);
  ShowRowPicture(d, row);
  const uint8_t role = d.Role(row);
  uint8_t chosen = role;
  if (d.simple) {
    const int s = RunFieldChoice(d, d.Column(11), d.ToolRow(row), 8,
                                 {RoleText('2'), RoleText('E')}, role == 'E' ? 2 : 1, exit);
    // The selection is taken whatever the exit code, so leaving the list with a key also stores
    // the entry it stands on.
    chosen = s == 2 ? 'E' : '2';
  } else {
    const uint8_t roles[4] = {'2', '3', 'A', 'E'};
    // A role outside the four starts on the first entry and is thereby replaced by '2' unless
    // another entry is selected.
    int current = 1;
    for (int k = 0; k < 4; ++k)
      if (roles[k] == role) current = k + 1;
    const int s = RunFieldChoice(d, d.Column(11), d.ToolRow(row), 8,
                                 {RoleText('2'), RoleText('3'), RoleText('A'), RoleText('E')},
                                 current, exit);
    chosen = roles[std::clamp(s, 1, 4) - 1];
  }
  d.block.Rows[row - 1].Role = chosen;
  DrawToolRow(d, row);
}

void ChooseClearingMethod(StrategyDialog& d, uint8_t& exit) {
  ShowStrategyHint(d, 4);
  // Must keep the order of the texts passed to RunFieldChoice, since the result is used as an
  // index into this array.
  const uint8_t methods[6] = {'Z', 'Y', 'C', 'D', 'B', 'K'};
  int current = 1;
  for (int k = 0; k < 6; ++k)
    if (methods[k] == d.block.Method) current = k + 1;
  const int s = RunFieldChoice(d, d.Column(6), d.ParameterRow(0), 18,
                               {MethodText('Z'), MethodText('Y'), MethodText('C'), MethodText('D'),
                                MethodText('B'), MethodText('K')},
                               current, exit);
  // 'A' is shown but not offered: it stays until another method is chosen.
  if (exit == kChoicePicked || d.block.Method != 'A') d.block.Method = methods[std::clamp(s, 1, 6) - 1];
  // Done before the redraw, with the new method already in the block.
  ClampClearingStep(d.block, *d.tools);
  // All six are drawn because the method also decides whether angle and width appear grey.
  DrawParameterValues(d);
}

// A parameter of two letters, chosen from their texts.
void ChooseLetter(StrategyDialog& d, int k, int hint, uint8_t& letter, char first, char second,
                  std::string (*text)(uint8_t), uint8_t& exit) {
  ShowStrategyHint(d, hint);
  const int s = RunFieldChoice(d, d.Column(6), d.ParameterRow(k), 8,
                               {text(uint8_t(first)), text(uint8_t(second))},
                               letter == second ? 2 : 1, exit);
  // A letter that is neither of the two becomes the first one, as the list then starts on entry 1.
  letter = uint8_t(s == 2 ? second : first);
  DrawParameterValue(d, k);
}

void ChooseReferenceLevel(StrategyDialog& d, uint8_t& exit) {
  // The letter is a single byte, so it can be passed by reference even out of the packed block,
  // unlike the floats in EditBlockNumber.
  ChooseLetter(d, 3, 6, d.block.WidthReference, 'S', 'G', ReferenceText, exit);
}

void ChooseCorrectionDirection(StrategyDialog& d, uint8_t& exit) {
  ChooseLetter(d, 4, 7, d.block.Direction, 'E', 'V', DirectionText, exit);
}

// The block's fields are packed: the value comes in and goes out by value,
// and `store` puts it back before the field is drawn again.
template <typename Store>
void EditBlockNumber(StrategyDialog& d, int k, int hint, float value, float min, float max,
                     uint8_t& exit, Store store) {
  ShowStrategyHint(d, hint);
  // EditRealField takes the upper limit before the lower one, the reverse of this function's own
  // parameters.
  EditRealField(value, d.Column(6), d.ParameterRow(k), max, min, 3, exit);
  // Must come before DrawParameterValue, which reads the value from the block.
  store(value);
  DrawParameterValue(d, k);
}

// --- Menus of the command buttons -------------------------------------------------------

void RefreshRowsAndPicture(StrategyDialog& d, int16_t pictureTool) {
  for (int row = 1; row <= kStrategyRows; ++row) DrawToolRow(d, row);
  DrawShownPicture(d, pictureTool);
}

void RunToolPageMenu(StrategyDialog& d) {
  // The page is itself a tool number: it also selects the picture and the entry on which the tool
  // table opens.
  int16_t page = ToolPageOf(d.Tool(1));
  // Runs before the menu is shown, so merely opening the menu applies the page; closing it does
  // not bring back the earlier rows.
  FillToolPage(d.block, *d.tools, page);
  RefreshRowsAndPicture(d, page);
  const TButtonRec& corner = d.buttons[size_t(kFirstCommandButton + 1)];
  // The menu is built anew on each pass because two of its labels carry the current page number.
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = corner.X2;
    menu.Y = I16(corner.Y2 - 80);
    menu.Title = GetText(1868, -30);
    menu.Items[1] = GetText(1690, -30);
    menu.Icons[1] = "Werkzeug";
    menu.Items[2] = "- " + std::to_string(page);
    menu.Icons[2] = "DPfeilAuf";
    menu.Items[3] = "+ " + std::to_string(page);
    menu.Icons[3] = "DPfeilAb";
    menu.Items[4] = GetText(598, -30);
    menu.Icons[4] = "OEFFNEN";
    menu.Items[5] = GetText(739, -30);
    menu.Icons[5] = "SPEICHE";
    menu.Items[6] = GetText(787, -30);
    menu.Icons[6] = "OK";
    menu.Colours[6] = 33;
    RunMenu(menu);
    switch (menu.Selected) {
      case 1: {
        // A separate copy, so that moving about in the table does not change the page.
        int16_t n = page;
        EditToolTable(n, kToolCount - 1, kListPlain);
        ReadToolCopy(*d.tools);
        FillToolPage(d.block, *d.tools, page);
        break;
      }
      case 2:
        // Pages go in steps of 10 and stop at 50 and 190: from 60 one step back gives 50, and
        // another stays there.
        page = std::max<int16_t>(50, I16(page - 10));
        FillToolPage(d.block, *d.tools, page);
        break;
      case 3:
        page = std::min<int16_t>(190, I16(page + 10));
        FillToolPage(d.block, *d.tools, page);
        break;
      case 4:
        // The drawing area is saved around the file dialog and restored before the rows are drawn;
        // the save is then released.
        SaveDrawingArea();
        LoadToolBlockFile(page);
        RestoreDrawingArea();
        FreeDrawingAreaSave();
        ReadToolCopy(*d.tools);
        FillToolPage(d.block, *d.tools, page);
        break;
      case 5: SaveToolBlockFile(page); break;
      default: return;  // closed, or OK
    }
    RefreshRowsAndPicture(d, page);
  }
}

void StrategyFileMenu(StrategyDialog& d) {
  const TButtonRec& corner = d.buttons[size_t(kFirstCommandButton + 1)];
  TMenuRec menu;
  InitMenu(menu);
  menu.X = corner.X2;
  menu.Y = I16(corner.Y2 - 48);
  menu.Title = GetText(818, -30);
  menu.Items[1] = GetText(598, -30);
  menu.Icons[1] = "OEFFNEN";
  menu.Items[2] = GetText(739, -30);
  menu.Icons[2] = "SPEICHE";
  RunMenu(menu);
  if (menu.Selected == 1) {
    // When nothing was loaded, rows, picture and values stay as drawn.
    if (LoadStrategyFile(d.block, *d.tools)) {
      RefreshRowsAndPicture(d, d.Tool(1));
      DrawParameterValues(d);
      d.field = 1;
    }
  } else if (menu.Selected == 2) {
    SaveStrategyFile(d.block, *d.tools);
  }
}

// Runs a command button's action with the button drawn pressed; the
// current field returns to the one before.
template <typename Action>
void PressCommand(StrategyDialog& d, int k, int16_t before, Action action, uint8_t& exit) {
  DrawCommandButton(d, k, true);
  // Waits until the click that pressed the button is over, so that the menu or dialog opened next
  // does not take it as its own.
  WaitMouseRelease();
  action();
  DrawCommandButton(d, k, false);
  d.field = before;
  // Tells the main loop to stay on the field just restored; any moving code would step on from it.
  exit = 1;
}

void RunField(StrategyDialog& d, uint8_t& exit) {
  const int16_t f = d.field;
  // Read before the action runs, so the way back does not depend on what happens in the menus.
  const int16_t before = d.returnField;
  if (f >= 1 && f <= 30) {
    // Fields come in threes per row: field 8 gives row 10 / 3 = 3 and 8 - 6 = 2, its role.
    const int row = (f + 2) / 3;
    switch (f - 3 * (row - 1)) {
      case 1: EditStrategyToolNumber(d, row, exit); break;
      case 2: ChooseToolRole(d, row, exit); break;
      default:
        // Nothing to edit: keys pass over it, a click waits for the next one.
        if (exit != kExitAccept && exit != kExitDown && exit != kExitUp &&
            exit != kExitPageDown && exit != kExitPageUp) {
          WaitMouseRelease();
          // Also ends on a view interrupt, so that the main loop gets to redraw the window.
          do TrackMouse();
          while (MouseButtonState == 0 && InputKey == 0 && ViewInterrupt == 0);
          // 27 is Escape. Any other key or a click leaves the field unchanged and goes back to the
          // main loop.
          exit = InputKey == 27 ? kExitCancel : kExitNone;
        }
        break;
    }
    return;
  }
  TStrategyBlock& b = d.block;
  switch (f) {
    case 31: ChooseClearingMethod(d, exit); break;
    case 32:
      EditBlockNumber(d, 2, 5, b.ClearingWidth, 0, 100, exit, [&](float v) { b.ClearingWidth = v; });
      break;
    case 33: ChooseReferenceLevel(d, exit); break;
    case 34: ChooseCorrectionDirection(d, exit); break;
    case 35:
      WaitMouseRelease();
      // The picture belongs to the last visited row, so the table edits that row's tool.
      PickToolFromTable(d, d.lastRow);
      DrawToolRow(d, d.lastRow);
      DrawShownPicture(d, d.Tool(d.lastRow));
      d.field = before;
      exit = 1;
      break;
    case 36: PressCommand(d, 0, before, [] { EditCorrectionSettings(0, 0); }, exit); break;
    case 37:
      EditBlockNumber(d, 1, 8, b.ClearingAngle, -360, 360, exit,
                      [&](float v) { b.ClearingAngle = v; });
      break;
    case 38: PressCommand(d, 1, before, [&] { RunToolPageMenu(d); }, exit); break;
    case 39: PressCommand(d, 2, before, [&] { StrategyFileMenu(d); }, exit); break;
    case 40: {
      const int16_t first = d.Tool(1);
      // The lower limit follows the tool of row 1: a tip radius of 0.5 allows -0.5 to 10. Without
      // a tool there the offset cannot go below 0.
      const float min = first >= 0 ? -float((*d.tools)[size_t(first)].TipRadius) : 0.0f;
      EditBlockNumber(d, 5, 9, b.TipOffset, min, 10, exit, [&](float v) { b.TipOffset = v; });
      break;
    }
    default: exit = kExitNone; break;
  }
}

// Turns a clicked button into its field: button 3 gives field 1, button 34 field 37 and button 40
// field 38. Gives 0 for the title, OK and cancel buttons, which have no field.
int FieldOfButton(int b) {
  if (b >= kFirstRowButton && b < kFirstParameterButton) return b - kFirstRowButton + 1;
  if (b >= kFirstParameterButton && b < kFirstCommandButton)
    return kParameterFields[b - kFirstParameterButton];
  if (b >= kFirstCommandButton && b < kButtons) return kCommandFields[b - kFirstCommandButton];
  return 0;
}

void HandleStrategyMouse(StrategyDialog& d, uint8_t& exit) {
  // A click that ended the field editor is taken where it was pressed.
  int16_t x = MouseX, y = MouseY;
  uint8_t button = MouseButtonState;
  if (button == 0) button = PollMouse(x, y);
  // Without a left click the exit code passes through unchanged, so the key that ended the field
  // stays in force.
  if (button != kButtonLeft) return;
  if (ButtonContains(d.buttons[1], x, y)) {
    // OK acts like F1, so both go through the same check in the main loop.
    exit = kExitF1;
  } else if (ButtonContains(d.buttons[2], x, y)) {
    exit = kExitCancel;
  } else if (ButtonContains(d.buttons[0], x, y)) {
    DragWindow(d.window);
    // A full redraw, because the button rectangles still describe the old position.
    DrawStrategyDialog(d);
    exit = kExitNone;
  } else if (ButtonContains(d.picture, x, y)) {
    // Kept so that the picture or a command button, which are no places to stay, can hand back to
    // this field.
    d.returnField = d.field;
    d.field = kPictureField;
    exit = kExitNone;
  } else {
    for (int b = kFirstRowButton; b < kButtons; ++b) {
      if (!ButtonContains(d.buttons[size_t(b)], x, y)) continue;
      d.returnField = d.field;
      d.field = I16(FieldOfButton(b));
      exit = kExitNone;
      break;
    }
  }
  // A button still held is waited out, or the next field would see the same click again.
  if (exit != kExitNone || MouseButtonState != 0) WaitMouseRelease();
}

}  // namespace

// Looks the field up in kOrder and steps from its place there. A field not in the list, such as a
// command button, is returned unchanged, and both ends hold without wrapping: Up on 1 stays on 1,
// Down on 40 stays on 40.
int16_t NextStrategyField(int16_t field, uint8_t exit) {
  const int16_t* end = kOrder + 36;
  const int16_t* at = std::find(kOrder, end, field);
  if (at == end) return field;
  const ptrdiff_t i = at - kOrder;
  switch (exit) {
    case kExitAccept:
    case kExitDown: return i + 1 < 36 ? kOrder[i + 1] : field;
    case kExitUp: return i > 0 ? kOrder[i - 1] : field;
    case kExitPageDown:
      // From any field of a row to the tool number of the next: 8 gives 3 * 3 + 1 = 10. Fields 28
      // to 30, the last row, go one field forward instead.
      if (field <= 27) return I16(3 * ((field + 2) / 3) + 1);
      return i + 1 < 36 ? kOrder[i + 1] : field;
    case kExitPageUp:
      if (field <= 30) {
        const int row = (field + 2) / 3;
        // Goes to the tool number of the row above: field 8 in row 3 gives 4. Rows 1 and 2 both
        // lead to field 1.
        return row <= 2 ? int16_t(1) : I16(3 * (row - 2) + 1);
      }
      switch (field) {
        // From the method straight to the last row's tool number, passing over its role and name;
        // the other cases go one back in kOrder.
        case 31: return 28;
        case 32: return 37;
        case 37: return 31;
        case 40: return 34;
        default: return I16(field - 1);  // 33, 34
      }
    default: return field;
  }
}

void RunStrategyDialog(TStrategyBlock& block, TStrategyResults& results, uint8_t simple,
                       uint8_t& exit) {
  HideCursor();
  auto d = std::make_unique<StrategyDialog>();
  d->block = block;
  d->simple = simple != 0;
  // Needed before the first drawing, which takes tool names and the picture from this copy.
  ReadToolCopy(*d->tools);
  if (d->simple) {
    // Roles that simple mode does not offer are turned into '2', so each such row shows a role its
    // list contains.
    for (TStrategyRow& row : d->block.Rows)
      if (row.Role == '3' || row.Role == 'A') row.Role = '2';
  }
  d->window.X1 = 0;
  d->window.Y1 = 48;
  d->window.X2 = 504;
  d->window.Y2 = 462;
  // 414 / 16 = 25 whole rows, plus 2, gives 27.
  d->window.Rows = I16((462 - 48) / 16 + 2);
  d->window.CellAligned = 1;
  OpenWindow(d->window);
  // Drops an interrupt left from before, which would cause a second full redraw after the first
  // pass.
  ViewInterrupt = 0;
  DrawStrategyDialog(*d);
  ShowArrowCursor();
  d->field = 1;
  exit = kExitNone;
  while (exit != kExitCancel && exit != kExitF1) {
    RunField(*d, exit);
    // Exit 1 means the field is to be kept: it goes on as kExitAccept, but without the step to the
    // next field.
    if (exit == 1) {
      exit = kExitAccept;
      d->stayedOnAccept = true;
    } else {
      d->stayedOnAccept = false;
      // Comes before the mouse is handled, so that a clicked field wins over the one the key would
      // lead to.
      d->field = NextStrategyField(d->field, exit);
    }
    HandleStrategyMouse(*d, exit);
    // Accepting needs a passed check, which is also what fills the results; otherwise the dialog
    // goes on at the first field.
    if (exit == kExitF1 && !CheckStrategy(d->block, *d->tools, results)) {
      exit = kExitNone;
      d->field = 1;
      DrawParameterValues(*d);
    }
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      DrawStrategyDialog(*d);
      exit = kExitNone;
    }
  }
  block = d->block;
  CloseWindow(d->window);
}

bool EditStampStrategy(TStrategyResults& results, float& clearingAngle, float& clearingStep,
                       uint8_t simple, char& direction, char& widthReference, char& method,
                       float& tipOffset, float& clearingWidth) {
  TStrategyBlock block{};
  ReadStrategyBlock(block);
  uint8_t exit = 0;
  RunStrategyDialog(block, results, simple, exit);
  // On cancel the settings are not written and the reference parameters after results keep the
  // caller's values.
  if (exit == kExitCancel) return false;
  WriteStrategyBlock(block);
  // The dialog works in degrees and the caller gets radians: 90 becomes about 1.5708.
  clearingAngle = float(double(block.ClearingAngle) * M_PI / 180.0);
  // No field edits the step; it travels with the block and is clamped when a tool number or the
  // method is edited.
  clearingStep = block.ClearingStep;
  direction = char(block.Direction);
  widthReference = char(block.WidthReference);
  method = char(block.Method);
  tipOffset = block.TipOffset;
  clearingWidth = block.ClearingWidth;
  return true;
}

}  // namespace zarn
