/*
 * Runs the 640-pixel-wide dialog that shows and edits tool records: five table rows on top, the
 * fields of the current tool below, its picture at the right. RunToolList loops over the same
 * steps: refresh what changed, edit one field, look at the mouse, then act on the exit code, so
 * that keys and buttons end in the same switch. The state record (table pointer, current and top
 * number, last number, clipboard) is shared by the moving, pasting and drawing functions. Edits go
 * straight into the table handed in; the callers at the end decide whether it is stored in the
 * settings, in a file or in one record.
 */
#include "machining/tool_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "drawing/machining_records.h"
#include "machining/header_tools.h"
#include "machining/tool_files.h"
#include "machining/tool_picture.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/window_title.h"

namespace zarn {

// EditToolsHook takes no arguments, so the tool number and list mode travel through these two. The
// number is also the result: the dialog writes the chosen tool back into it.
int16_t ToolsHookTool = 0;
uint8_t ToolsHookMode = 0;

namespace {

constexpr int16_t kToolSection = 15;
// Columns count text cells 8 pixels wide and rows cells 16 pixels high: column 40 starts at x 320,
// row 3 at y 48.
constexpr int16_t kValueColumn = 40;
constexpr int16_t kExtraColumn = 52;
constexpr int16_t kFirstTableRow = 3;
constexpr int16_t kNumberRow = 9;
constexpr int16_t kBeepTone = 1000;
constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;

int16_t I16(int v) { return int16_t(v); }

// The width is a minimum, not a limit: 1234.5 with width 6 and 2 decimals gives the seven
// characters "1234.50" and pushes the rest of a table row to the right.
std::string Fixed(double v, int width, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, v);
  return text;
}

// Text row of a field.
int16_t FieldRow(int field) {
  // Row 9 holds the tool number and row 15 stays free for the groove line, hence the jump from
  // field 13 on row 14 to field 14 on row 16.
  if (field <= 13) return I16(field + 1);   // 9..13 on rows 10..14
  if (field <= 20) return I16(field + 2);   // 14..20 on rows 16..22
  return I16(24 + (field - 21));            // the extra rows (mode 1: see below)
}

// Value and flag of an infeed share a row: fields 21 and 22 are on row 24, 23 and 24 on row 25,
// and 29 and 30 on row 28.
int16_t InfeedRow(int field) { return I16(24 + (field - 21) / 2); }

}  // namespace

// Window height in text rows. It must go along with ToolListLastField: each mode keeps one free
// row below its last field, for example row 28 for field 30 in a window of 30 rows.
int16_t ToolListRows(uint8_t mode) {
  switch (mode) {
    case kListInfeeds: return 30;
    case kListPasses: return 28;
    case kListPlunge: return 27;
    default: return 24;
  }
}

// Highest field number of a mode. Fields 9 to 20 are common to all modes; infeeds add five pairs
// (21 to 30), passes three fields and plunge two.
int16_t ToolListLastField(uint8_t mode) {
  switch (mode) {
    case kListInfeeds: return 30;
    case kListPasses: return 23;
    case kListPlunge: return 22;
    default: return 20;
  }
}

// --- Moving ---------------------------------------------------------------------------------

bool PreviousTool(TToolListState& s) {
  // The first tool is a stop, without wrapping round. The false result tells the dialog to keep
  // its title and field as they are.
  if (s.Current <= 0) {
    BeepByKind(kBeepTone);
    return false;
  }
  --s.Current;
  if (s.Current < s.Top) s.Top = s.Current;
  return true;
}

bool NextTool(TToolListState& s) {
  if (s.Current >= s.Last) {
    BeepByKind(kBeepTone);
    return false;
  }
  ++s.Current;
  // The view scrolls only as far as needed to keep the current tool in its five rows: with Top 0,
  // a step from tool 4 to 5 gives Top 1.
  if (s.Current > s.Top + 4) s.Top = I16(s.Current - 4);
  return true;
}

// Goes to the start of the block of five, or one block back when already there: 13 becomes 10, 10
// becomes 5, 3 becomes 0. It beeps only when tool 0 was current already.
void PageUpTools(TToolListState& s) {
  if (s.Current < 5) {
    if (s.Current == 0) BeepByKind(kBeepTone);
    s.Current = 0;
  } else if (s.Current % 5 == 0) {
    s.Current = I16(s.Current - 5);
  } else {
    s.Current = I16(s.Current / 5 * 5);
  }
  s.Top = s.Current;
}

// Goes to the start of the next block of five: 13 becomes 15. The test keeps that start within the
// table: with Last 199, tool 194 still goes to 195, while 195 and above beep and go to 199.
void PageDownTools(TToolListState& s) {
  if (s.Current < s.Last - 4) {
    s.Current = I16((s.Current / 5 + 1) * 5);
  } else {
    BeepByKind(kBeepTone);
    s.Current = s.Last;
  }
  // Keeps five rows filled at the end of the table: with Last 199, tool 199 gives Top 195. The
  // lower bound of 0 is for tables with fewer than five tools.
  s.Top = I16(std::max(0, std::min<int>(s.Current, s.Last - 4)));
}

// --- Copy and paste -------------------------------------------------------------------------

void CopyToolField(const TToolRec& src, TToolRec& dst, uint8_t selector, uint8_t mode) {
  // Selectors are the dialog's field numbers, and 0 stands for the whole record. Numbers without a
  // case copy nothing.
  switch (selector) {
    case 0: {
      // The colour belongs to the place in the table, not to the tool copied into it, so it is
      // saved across the assignment.
      const uint16_t colour = dst.Colour;
      dst = src;
      dst.Colour = colour;
      break;
    }
    case 9: std::memcpy(dst.Name, src.Name, sizeof dst.Name); break;
    case 10: dst.ShaftRadius = src.ShaftRadius; break;
    case 11: dst.TipRadius = src.TipRadius; break;
    case 12: dst.FlankAngle = src.FlankAngle; break;
    case 13: dst.BallRadius = src.BallRadius; break;
    case 14: dst.PlungeDepth = src.PlungeDepth; break;
    case 15: dst.ClearanceHeight = src.ClearanceHeight; break;
    case 16: dst.FeedXY = src.FeedXY; break;
    case 17: dst.PlungeFeed = src.PlungeFeed; break;
    case 18: dst.SpindleSpeed = src.SpindleSpeed; break;
    case 19: dst.ToolLife = src.ToolLife; break;
    case 20: dst.Station = src.Station; break;
    case 21: dst.PassDepth = src.PassDepth; break;
    // Fields 22 and 23 depend on the mode: 22 is BrZ for passes and PlungeAngle for plunge. In the
    // remaining modes they copy nothing, so the mode must be the one the selector was picked in.
    case 22:
      if (mode == kListPasses) dst.BrZ = src.BrZ;
      if (mode == kListPlunge) dst.PlungeAngle = src.PlungeAngle;
      break;
    case 23:
      if (mode == kListPasses) dst.Sof = src.Sof;
      break;
    default: break;
  }
}

// The source is the current tool, not the clipboard. It is left out as a target, so a record is
// not copied onto itself.
void PasteFieldToAll(TToolListState& s, uint8_t selector) {
  for (int16_t i = 0; i <= s.Last; ++i) {
    if (i != s.Current) CopyToolField(s.Table[s.Current], s.Table[i], selector, s.Mode);
  }
}

// Both limits matter: marks above Last have no tool in this table, and a table may not be read
// past the end of the mark array.
void PasteFieldToNumbers(TToolListState& s, uint8_t selector, const TNumberSetFlags& marked) {
  for (int16_t i = 0; i <= s.Last && i < kNumberSetSize; ++i) {
    if (i != s.Current && marked[size_t(i)] != 0) {
      CopyToolField(s.Table[s.Current], s.Table[i], selector, s.Mode);
    }
  }
}

void PasteFieldToRange(TToolListState& s, uint8_t selector) {
  std::string text;
  uint8_t exit = 0;
  RunFilteredInput(GetText(3639, 29) + " #", "(" + GetText(816, 20) + ": 1,3,7-11 15)", text,
                   kFieldText, "0123456789,- ", 5, 30, exit);
  TNumberSetFlags marked{};
  // Cancel and a list that cannot be read both end here, before a tool has been touched.
  if (exit == kExitCancel || !ParseNumberList(text, marked)) {
    ShowWarning(GetText(3640, 39) + "!");
    return;
  }
  PasteFieldToNumbers(s, selector, marked);
}

// Title of the field menu. Text number 0 means there is no text for the selector and leaves the
// field name empty.
std::string CopyFieldCaption(uint8_t selector, uint8_t mode, int16_t toolNumber) {
  int16_t text = 0;
  switch (selector) {
    case 0: text = 3635; break;
    case 9: text = 542; break;
    case 10: text = 2901; break;
    case 11: text = 2902; break;
    case 12: text = 2904; break;
    case 13: text = 2903; break;
    case 14: text = 2906; break;
    case 15: text = 2905; break;
    case 16: text = 2907; break;
    case 17: text = 2908; break;
    case 18: text = 2909; break;
    case 19: text = 2910; break;
    case 20: text = 1608; break;
    case 21: text = 3630; break;
    case 22: text = mode == kListPlunge ? 2854 : 3631; break;
    case 23: text = 3632; break;
    default: break;
  }
  std::string field = text == 0 ? std::string() : GetText(text, text == 1608 ? 39 : 29);
  TrimRight(field);
  const std::string number = " #" + std::to_string(toolNumber);
  // The whole tool needs only its own text and the number; a single field is put together as copy
  // word, field name, of word and number.
  if (selector == 0) return field + number;
  std::string copy = GetText(3633, 16), of = GetText(3634, 16);
  TrimRight(copy);
  TrimRight(of);
  return copy + " " + field + " " + of + number;
}

// Builds one table line of fixed-width parts. The six blanks after the three-digit number leave
// room for the colour swatch that DrawRows paints there, and the widths must fit the x positions
// in DrawColumnHeads.
std::string ToolListRowText(int16_t number, const TToolRec& t) {
  char head[8];
  std::snprintf(head, sizeof head, "%3d", int(number));
  std::string name = ToolName(t);
  name = PadRight(name.substr(0, 15), 15);
  const double tip = t.TipRadius;
  std::string tipText;
  // The tip radius has five characters: 2.5 shows as " 2.50", 25.5 as " 25.5", and values above
  // 99.9 show as " 99.9". Only the display is limited, not the record.
  if (tip <= 9.99) tipText = Fixed(tip, 5, 2);
  else if (tip <= 99.9) tipText = Fixed(tip, 5, 1);
  else tipText = Fixed(99.9, 5, 1);
  // Speed is shown in thousands without decimals, so 24000 appears as 24.
  return std::string(head) + "      " + name + tipText + Fixed(t.FlankAngle, 6, 2) +
         Fixed(t.BallRadius, 5, 2) + Fixed(t.PlungeDepth, 6, 2) + Fixed(t.ClearanceHeight, 6, 2) +
         Fixed(t.FeedXY, 6, 2) + Fixed(t.PlungeFeed, 6, 2) + Fixed(t.SpindleSpeed / 1000.0, 5, 0) +
         Fixed(t.ToolLife, 5, 0) + Fixed(t.Station, 4, 0);
}

// Decides whether the picture must be drawn again. Exact comparison is enough because one side is
// a plain copy of the record taken at the last drawing. Changes of name, feeds or colour do not
// count.
bool ToolGeometryChanged(const TToolRec& a, const TToolRec& b) {
  return a.ShaftRadius != b.ShaftRadius || a.TipRadius != b.TipRadius ||
         a.FlankAngle != b.FlankAngle || a.BallRadius != b.BallRadius ||
         a.PlungeDepth != b.PlungeDepth || a.PassDepth != b.PassDepth;
}

// --- The dialog -----------------------------------------------------------------------------

namespace {

// Everything one run of the dialog needs. Button numbers are fixed: 0 OK, 1 cancel, 2 to 6 the
// table rows, 7 and 8 one tool back or on, 9 to 23 the field of the same number, 24 and 25 paging,
// 26 the type chooser, 27 to 29 help, load and save.
struct ToolListDialog {
  TToolListState s;
  std::string title;
  bool fileButtons = false;
  int16_t field = 9;
  // Tool whose rows and values are on the screen; -1 makes the next RefreshToolList draw them in
  // any case.
  int16_t shownCurrent = -1;
  // Copy of the tool as last drawn in the picture, compared in RefreshToolList.
  TToolRec drawn{};
  TWindowRec window;
  std::array<TButtonRec, 30> buttons{};
  uint8_t exit = 0;

  TToolRec& Tool() { return s.Table[s.Current]; }
  // Plunge mode asks for picture kind 0; the other modes pass their own number on.
  uint8_t PictureKind() const { return s.Mode == kListPlunge ? 0 : s.Mode; }
  int16_t LastField() const { return ToolListLastField(s.Mode); }
  // Field rows that a click may pick (21-23 only in modes 2 and 3).
  bool Pickable(int f) const {
    if (f >= 9 && f <= 20) return true;
    return f >= 21 && f <= LastField() && (s.Mode == kListPasses || s.Mode == kListPlunge);
  }
};

// Gives text number and icon name of a field. Text 0 means no label, as for the infeed flags with
// their even numbers, which stand behind the labelled value.
void FieldLabel(int field, uint8_t mode, int16_t& text, const char*& icon) {
  static constexpr const char* kIcons[] = {"WerkzNam", "WERKZSNR", "WerkzFrS", "WerkzFWi",
                                           "WerkzFrK", "WerkzFEt", "WerkzOff", "WerkzVXY",
                                           "WerkzEVZ", "WerkzSpd", "WerkzStZ", "WerkzWSt"};
  text = 0;
  icon = "";
  if (field >= 9 && field <= 20) {
    // Text numbers run in step with the fields: field 9 has text 542, field 20 text 553.
    text = I16(542 + field - 9);
    icon = kIcons[field - 9];
  } else if (mode == kListInfeeds && field >= 21 && field % 2 == 1) {
    // Only the odd fields get here: field 21 has text 800, field 29 text 804.
    text = I16(800 + (field - 21) / 2);
    icon = "WerkzSMX";
  } else if (mode == kListPasses) {
    const int16_t texts[] = {1286, 1287, 1288};
    const char* icons[] = {"WerkzSMX", "WerkzSbh", "WerkzSof"};
    if (field >= 21 && field <= 23) {
      text = texts[field - 21];
      icon = icons[field - 21];
    }
  } else if (mode == kListPlunge) {
    if (field == 21) { text = 1286; icon = "WerkzSMX"; }
    if (field == 22) { text = 3529; icon = "SpanEintWi"; }
  }
}

// Row and column of a field's value.
void FieldCell(int field, uint8_t mode, int16_t& row, int16_t& column) {
  column = kValueColumn;
  row = FieldRow(field);
  // Odd fields are the infeed values in column 40, even ones their flags in column 52: field 24
  // lands on row 25, column 52.
  if (mode == kListInfeeds && field >= 21) {
    row = InfeedRow(field);
    if (field % 2 == 0) column = kExtraColumn;
  }
}

std::string FieldValueText(const TToolRec& t, int field, uint8_t mode) {
  std::string text;
  switch (field) {
    // Values are padded to a fixed width so that a short one covers what a longer one left on the
    // screen.
    case 9: return PadRight(ToolName(t).substr(0, 20), 20);
    case 10: return Fixed(t.ShaftRadius, 8, 3);
    case 11: return Fixed(t.TipRadius, 8, 3);
    case 12: return Fixed(t.FlankAngle, 8, 3);
    case 13: return Fixed(t.BallRadius, 8, 3);
    case 14: return Fixed(t.PlungeDepth, 8, 3);
    case 15: return Fixed(t.ClearanceHeight, 8, 3);
    case 16: return Fixed(t.FeedXY, 8, 3);
    case 17: return Fixed(t.PlungeFeed, 8, 3);
    case 18: return Fixed(std::nearbyint(t.SpindleSpeed), 8, 0);
    case 19: return Fixed(std::nearbyint(t.ToolLife), 8, 0);
    case 20: return Fixed(t.Station, 8, 0);
    default: break;
  }
  if (mode == kListInfeeds && field >= 21) {
    // Two fields per infeed: fields 25 and 26 both give index 2, the first for Infeed[2], the
    // second for bit 2 of InfeedFlags.
    const int n = (field - 21) / 2;
    if (field % 2 == 1) return Fixed(t.Infeed[n], 8, 3);
    return PadRight(GetText((t.InfeedFlags >> n) & 1 ? 799 : 798, 8), 8);
  }
  if (field == 21) return Fixed(t.PassDepth, 8, 3);
  if (field == 22) return Fixed(mode == kListPasses ? t.BrZ : t.PlungeAngle, 8, 3);
  if (field == 23) return Fixed(t.Sof, 8, 3);
  return text;
}

// A framed box in a tool's colour number.
void DrawSwatch(int x1, int y1, int x2, int y2, uint16_t colour) {
  SetFillStyle(1, int16_t(colour));
  SetColor(kBlack);
  DrawFilledRect(x1, y1, x2, y2);
  DrawRectOutline(x1, y1, x2, y2);
}

void DrawField(ToolListDialog& d, int field, bool highlighted) {
  int16_t row = 0, column = 0;
  FieldCell(field, d.s.Mode, row, column);
  WriteTextCell(column, row, FieldValueText(d.Tool(), field, d.s.Mode), highlighted, kBlack,
                kWhite);
}

void DrawDetails(ToolListDialog& d) {
  const TToolRec& t = d.Tool();
  WriteTextCell(kValueColumn, kNumberRow, Fixed(d.s.Current, 8, 0), false, kBlack, 260);
  DrawSwatch(kValueColumn * 8 + 72, kNumberRow * 16 + 2, kValueColumn * 8 + 104,
             kNumberRow * 16 + 14, t.Colour);
  for (int f = 9; f <= d.LastField(); ++f) DrawField(d, f, false);
  if (d.s.Mode == kListInfeeds || t.PathUsed > 0) {
    WriteTextCell(kExtraColumn, FieldRow(19), Fixed(std::nearbyint(t.PathUsed), 8, 0), false,
                  kBlack, 260);
  }
}

void DrawRows(ToolListDialog& d) {
  for (int i = 0; i < 5; ++i) {
    const int16_t n = I16(d.s.Top + i);
    const int16_t row = I16(kFirstTableRow + i);
    // Tables with fewer than five tools leave rows over; these are cleared instead of reading past
    // Last.
    if (n > d.s.Last) {
      ClearTextCells(1, row, 78, ColourOfNumber(260));
      continue;
    }
    WriteTextCell(1, row, ToolListRowText(n, d.s.Table[n]), n == d.s.Current, kBlack, kWhite);
    // The swatch comes after the text, because the line written before covers the same place with
    // blanks.
    DrawSwatch(40, row * 16 + 3, 72, row * 16 + 14, d.s.Table[n].Colour);
  }
}

void DrawPicture(ToolListDialog& d) {
  DrawToolPicture(487, 144, 635, d.PictureKind(), d.Tool(), 378);
  // Without this copy RefreshToolList would find a difference on every pass and keep redrawing the
  // picture.
  d.drawn = d.Tool();
}

void DrawKindPictures(ToolListDialog& d) {
  MachiningKindPicture(d.Tool().MachiningKind, 464, 320);
  DrawDepthMarkerPicture(d.Tool().DepthPassMarker, 440, 320);
}

// Draws the title bar and then its buttons, which lie on the bar and have to be drawn again each
// time. With warn set, a doubtful tool gets a red bar with the warning in place of the title.
void DrawTitle(ToolListDialog& d, bool warn) {
  std::string caption = d.title;
  const TToolRec& t = d.Tool();
  // A flank angle below 0.01 counts as a cylinder. It is too deep when the plunge depth exceeds
  // the tip diameter: radius 1.5 and depth 4 warn, since 3 is less than 4.
  const bool cylinderTooDeep = t.FlankAngle < 0.01f && 2 * t.TipRadius < t.PlungeDepth;
  if (warn && cylinderTooDeep) {
    std::string a = GetText(1505, 39), b = GetText(2887, 39), c = GetText(2888, 39);
    TrimRight(a);
    TrimRight(b);
    TrimRight(c);
    DrawRedTitleBar(d.window.X1 + 2, d.window.Y1 + 2, d.window.X2 - 2, d.window.Y1 + 24,
                    a + " " + b + " " + c);
    SignalAttention();
  } else {
    DrawTitleBar(d.window.X1 + 2, d.window.Y1 + 2, d.window.X2 - 2, d.window.Y1 + 24, caption);
  }
  TButtonRec& cancel = d.buttons[1];
  TButtonRec& ok = d.buttons[0];
  DrawCancelButton(I16(d.window.X2 - 26), I16(d.window.Y1 + 4), cancel);
  DrawOkButton(I16(d.window.X2 - 48), I16(d.window.Y1 + 4), ok);
  // Help, load and save are offered only on request of the caller. Setting State makes them
  // clickable, as the mouse search skips buttons with State 0.
  if (d.fileButtons) {
    d.buttons[29].State = d.buttons[28].State = d.buttons[27].State = 1;
    DrawTitleIcon(d.buttons[29], I16(d.window.X2 - 70), I16(d.window.Y1 + 4), kSaveAsIconName);
    DrawTitleIcon(d.buttons[28], I16(d.window.X2 - 92), I16(d.window.Y1 + 4), kOpenIconName);
    DrawTitleIcon(d.buttons[27], I16(d.window.X2 - 114), I16(d.window.Y1 + 4), kHelpIconName);
  }
}

// The column heads: the icon where the program has it, else a short name.
void DrawColumnHeads() {
  // The x positions follow ToolListRowText: its line starts in column 1, and number and blanks
  // take nine cells, so the name begins in column 10, which is x 80.
  static constexpr struct {
    int16_t x;
    const char* icon;
    const char* label;
  } kHeads[] = {{16, "Werkzeug", "Nr"},  {40, "WerkzFar", ""},     {80, "WerkzNam", "Name"},
                {208, "WerkzFrS", "FrS"}, {256, "WerkzFWi", "FWi"}, {296, "WerkzFrK", "FrK"},
                {344, "WerkzFEt", "FEt"}, {392, "WerkzOff", "Off"}, {440, "WerkzVXY", "VXY"},
                {488, "WerkzEVZ", "EVZ"}, {528, "WerkzSpd", "Spd"}, {568, "WerkzStZ", "StZ"},
                {600, "WerkzWSt", "WSt"}};
  SetColor(kBlack);
  SetTransparentText(true);
  for (const auto& h : kHeads) {
    if (FindNamedBitmap(true, h.icon) != nullptr || FindNamedBitmap(false, h.icon) != nullptr) {
      DrawBitmapResource(h.x, 32, 16, 16, h.icon, platform::kRop3SrcCopy);
    } else {
      OutTextArial(h.x, 32, h.label);
    }
  }
}

void PlaceButton(TButtonRec& b, int x1, int y1, int x2, int y2) { b = ActiveButton(x1, y1, x2, y2); }

// Draws frame, heads, buttons, labels and picture, but no table rows or field values. A call must
// be followed by RefreshToolList, which fills these in.
void DrawToolListDialog(ToolListDialog& d) {
  const int16_t rows = ToolListRows(d.s.Mode);
  DrawWindowPanel(d.window.X1, d.window.Y1, d.window.X2, I16(rows * 16 - 1), d.title, 1);
  DrawTitle(d, false);
  DrawColumnHeads();
  for (int i = 0; i < 5; ++i) {
    const int row = kFirstTableRow + i;
    PlaceButton(d.buttons[size_t(2 + i)], 8, row * 16, 631, row * 16 + 15);
  }
  // The move buttons and the chooser on the row between table and fields.
  const int y = 8 * 16 + 1;
  PlaceButton(d.buttons[24], 16, y, 56, y + 14);
  PlaceButton(d.buttons[7], 64, y, 104, y + 14);
  PlaceButton(d.buttons[8], 112, y, 152, y + 14);
  PlaceButton(d.buttons[25], 160, y, 200, y + 14);
  PlaceButton(d.buttons[26], 487, y, 560, y + 14);
  DrawIconButton("--", "DPfeilAuf", d.buttons[24], 7, kBlack, false);
  DrawIconButton("-", "PfeilAuf", d.buttons[7], 7, kBlack, false);
  DrawIconButton("+", "PfeilAb", d.buttons[8], 7, kBlack, false);
  DrawIconButton("++", "DPfeilAb", d.buttons[25], 7, kBlack, false);
  DrawIconButton(GetText(10085, -39), "_WZTYPAUSW", d.buttons[26], 7, kBlack, false);
  // Field labels.
  std::string label = GetText(541, 29);
  TrimRight(label);
  WriteTextCellTransparent(4, kNumberRow, label, false, kBlack, kBlack);
  for (int f = 9; f <= d.LastField(); ++f) {
    int16_t text = 0, row = 0, column = 0;
    const char* icon = "";
    FieldLabel(f, d.s.Mode, text, icon);
    FieldCell(f, d.s.Mode, row, column);
    // Only fields up to 23 have a button. Field numbers from 24 on would overwrite the paging,
    // chooser and file buttons, which use the same indexes.
    if (f <= 23 && (f <= 20 || d.Pickable(f) || d.s.Mode == kListInfeeds)) {
      PlaceButton(d.buttons[size_t(f)], 8, row * 16, 470, row * 16 + 15);
      // In infeed mode the places of fields 21 to 23 are set but switched off, so a click does not
      // pick them; they are reached by the keys.
      if (f > 20 && !d.Pickable(f)) d.buttons[size_t(f)].State = 0;
    }
    if (text == 0) continue;
    label = GetText(text, 29);
    TrimRight(label);
    WriteTextCellTransparent(4, row, label, false, kBlack, kBlack);
  }
  DrawGrooveLine(8, I16(15 * 16 + 8), 470);
  d.shownCurrent = -1;
  DrawPicture(d);
}

// Rows and values are drawn only when forced or when another tool became current. After an edit
// within the same tool EditCurrentField redraws just its field, and the picture follows only if
// the geometry changed.
void RefreshToolList(ToolListDialog& d, bool force) {
  if (force || d.shownCurrent != d.s.Current) {
    DrawRows(d);
    DrawDetails(d);
    d.shownCurrent = d.s.Current;
  }
  if (ToolGeometryChanged(d.Tool(), d.drawn)) DrawPicture(d);
}

// Edits one infeed flag by key: C sets the bit, S clears it, and the loop goes on until Enter,
// Esc, a mouse button or a function key gives an exit code.
void EditInfeedFlag(ToolListDialog& d, int field, uint8_t& exit) {
  // Field 22 is bit 0, field 24 bit 1, field 30 bit 4.
  const int bit = (field - 22) / 2;
  TToolRec& t = d.Tool();
  exit = 0;
  // A button still held from the click before would otherwise be taken as accept or cancel at
  // once.
  WaitMouseRelease();
  while (exit == 0) {
    DrawField(d, field, true);
    int16_t x = 0, y = 0;
    const uint8_t button = PollMouse(x, y);
    if (button == kButtonLeft) exit = kExitAccept;
    else if (button == kButtonRight) exit = kExitCancel;
    else if (KeyPressed()) {
      const uint8_t key = ReadKey();
      if (key == 13) exit = kExitAccept;
      else if (key == 27) exit = kExitCancel;
      else if (key == 0) ReadFunctionKey(exit);
      else if (key == 'C' || key == 'c') t.InfeedFlags = uint8_t(t.InfeedFlags | (1u << bit));
      else if (key == 'S' || key == 's') t.InfeedFlags = uint8_t(t.InfeedFlags & ~(1u << bit));
    }
  }
  DrawField(d, field, false);
}

// The record is packed: its fields are edited through a copy.
void EditReal(TToolRec& t, size_t offset, int16_t row, float max, float min, uint8_t& exit) {
  // The offset must be that of a float member. The bytes are copied because a reference to a
  // member of a packed record may be misaligned. Note the order of the limits: max comes before
  // min.
  float v = 0;
  std::memcpy(&v, reinterpret_cast<uint8_t*>(&t) + offset, sizeof v);
  EditRealField3(v, kValueColumn, row, max, min, exit);
  std::memcpy(reinterpret_cast<uint8_t*>(&t) + offset, &v, sizeof v);
}

// For values kept as float but edited as whole numbers from 0 to max. The rounded value is written
// back even if nothing was typed, so 11999.6 becomes 12000.
void EditWhole(TToolRec& t, size_t offset, int16_t row, int32_t max, uint8_t& exit) {
  float v = 0;
  std::memcpy(&v, reinterpret_cast<uint8_t*>(&t) + offset, sizeof v);
  int32_t n = int32_t(std::nearbyint(v));
  EditLongField(n, max, 0, kValueColumn, row, exit);
  v = float(n);
  std::memcpy(reinterpret_cast<uint8_t*>(&t) + offset, &v, sizeof v);
}

void EditCurrentField(ToolListDialog& d, uint8_t& exit) {
  TToolRec& t = d.Tool();
  const int f = d.field;
  int16_t row = 0, column = 0;
  FieldCell(f, d.s.Mode, row, column);
  switch (f) {
    case 9: {
      // The editor holds 20 characters: a longer name stays whole unless
      // its shown part was changed.
      const std::string name = ToolName(t);
      std::string text = name.substr(0, 20);
      const std::string before = text;
      EditField(kValueColumn, row, 20, kFieldText, text, kWhite, kBlack, exit);
      if (text != before) SetToolName(t, text);
      break;
    }
    case 10: EditReal(t, offsetof(TToolRec, ShaftRadius), row, 99.999f, 0.1f, exit); break;
    // The tip may not be wider than the shaft: with a shaft radius of 3 the editor takes 0 to 3.
    // The limit is read when the field is entered, so the shaft comes first.
    case 11: EditReal(t, offsetof(TToolRec, TipRadius), row, t.ShaftRadius, 0, exit); break;
    case 12: EditReal(t, offsetof(TToolRec, FlankAngle), row, 89.999f, 0, exit); break;
    case 13: EditReal(t, offsetof(TToolRec, BallRadius), row, 99.999f, 0, exit); break;
    case 14: EditReal(t, offsetof(TToolRec, PlungeDepth), row, 999.999f, 0, exit); break;
    case 15: EditReal(t, offsetof(TToolRec, ClearanceHeight), row, 999.999f, 0, exit); break;
    case 16: EditReal(t, offsetof(TToolRec, FeedXY), row, 99.999f, 0, exit); break;
    case 17: EditReal(t, offsetof(TToolRec, PlungeFeed), row, 99.999f, 0, exit); break;
    case 18: EditWhole(t, offsetof(TToolRec, SpindleSpeed), row, 99999, exit); break;
    case 19: EditWhole(t, offsetof(TToolRec, ToolLife), row, 99999, exit); break;
    case 20: {
      int32_t n = t.Station;
      EditLongField(n, 9999, 0, kValueColumn, row, exit);
      t.Station = uint16_t(n);
      break;
    }
    default:
      if (d.s.Mode == kListInfeeds) {
        if (f % 2 == 0) {
          EditInfeedFlag(d, f, exit);
        } else {
          const int n = (f - 21) / 2;
          // Each infeed starts at the one before it, the first at 0.01: if Infeed[0] is 2.5,
          // Infeed[1] is edited with 2.5 as its minimum.
          const float min = n == 0 ? 0.01f : t.Infeed[n - 1];
          float v = t.Infeed[n];
          EditRealField3(v, kValueColumn, row, 999.999f, min, exit);
          // Rounded to the three decimals the field shows, so 1.23456 is kept as 1.235.
          t.Infeed[n] = float(std::nearbyint(double(v) * 1000.0) / 1000.0);
        }
      } else if (f == 21) {
        EditReal(t, offsetof(TToolRec, PassDepth), row, 999.999f, 0, exit);
      } else if (f == 22 && d.s.Mode == kListPasses) {
        EditReal(t, offsetof(TToolRec, BrZ), row, 999.999f, 0, exit);
      } else if (f == 22) {
        EditReal(t, offsetof(TToolRec, PlungeAngle), row, 90, 0, exit);
      } else if (f == 23) {
        EditReal(t, offsetof(TToolRec, Sof), row, 99, 0, exit);
      }
      break;
  }
  DrawField(d, f, false);
}

// The move has already happened when this runs, so the title judges the new tool. This is the one
// place that asks for the depth warning.
void MoveAndTitle(ToolListDialog& d, bool moved) {
  if (moved) DrawTitle(d, true);
}

// The field menu for a selector: copy, paste, paste to all, paste to numbers.
void ToolFieldMenu(ToolListDialog& d, uint8_t selector, int16_t mouseX, int16_t mouseY) {
  // A right click may just have changed the current tool, so rows and values are brought up to
  // date before the menu opens over them.
  RefreshToolList(d, true);
  TMenuRec menu;
  InitMenu(menu);
  menu.X = mouseX;
  menu.Y = I16(std::max(0, mouseY - 48));
  menu.Title = CopyFieldCaption(selector, d.s.Mode, d.s.Current);
  std::string t;
  menu.Items[1] = GetText(3636, 29);
  menu.Icons[1] = "Kopieren_W";
  menu.Items[2] = GetText(3637, 29);
  menu.Icons[2] = "Einfuegen";
  // Version 0 marks an empty clipboard. The paste item then gets another colour, and choosing it
  // does nothing.
  menu.Colours[2] = d.s.Clip.Version == 0 ? 19 : 17;
  menu.Items[3] = GetText(3638, 29);
  menu.Icons[3] = "Werkzeug";
  t = GetText(3639, 29);
  TrimRight(t);
  menu.Items[4] = t + " #";
  menu.Icons[4] = "WerkzWSt";
  for (int i = 1; i <= 4; ++i) TrimRight(menu.Items[size_t(i)]);
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      // The whole record is kept together with the selector. A later paste takes the part chosen
      // when copying, whatever field the menu is opened on then; the two items below use the
      // current tool and the field clicked now.
      d.s.Clip = d.Tool();
      d.s.ClipSelector = selector;
      break;
    case 2:
      if (d.s.Clip.Version != 0) CopyToolField(d.s.Clip, d.Tool(), d.s.ClipSelector, d.s.Mode);
      break;
    case 3: PasteFieldToAll(d.s, selector); break;
    case 4: PasteFieldToRange(d.s, selector); break;
    default: break;
  }
  if (menu.Selected >= 2 && menu.Selected <= 4) {
    RefreshToolList(d, true);
    DrawPicture(d);
  }
  d.exit = 0;
}

void ToolListRightClick(ToolListDialog& d, int16_t x, int16_t y, int selectorOrButton) {
  // With a single tool there is no other one to copy to, so no menu is offered.
  if (d.s.Last < 1) return;
  int b = selectorOrButton;
  // The mouse passes -1 and the button is searched by position; F2 passes the field number, which
  // equals its button number.
  if (b < 0) {
    for (int i = 2; i <= 23; ++i) {
      if (d.buttons[size_t(i)].State != 0 && ButtonContains(d.buttons[size_t(i)], x, y)) {
        b = i;
        break;
      }
    }
  }
  uint8_t selector = 0;
  if (b >= 2 && b <= 6) {
    const int16_t n = I16(d.s.Top + b - 2);
    if (n > d.s.Last) return;
    // A click on a table row makes that tool current first, so the menu refers to the row that was
    // clicked.
    d.s.Current = n;
    selector = 0;
  } else if (d.Pickable(b)) {
    selector = uint8_t(b);
  } else {
    return;
  }
  ToolFieldMenu(d, selector, x, y);
}

void ToolListLoadFile(ToolListDialog& d) {
  LoadToolFile();
  // The dialog works on its own copy of the table, so it is read again from the settings. Edits
  // not stored by then are replaced by what the section holds.
  ReadSection(kToolSection, d.s.Table, uint16_t(sizeof(TToolRec) * kToolCount));
  DrawToolListDialog(d);
  RefreshToolList(d, true);
}

void ToolListSaveFile(ToolListDialog& d) {
  // SaveToolFile gets no table from here, so the edits are put into the settings section first.
  // They stay there even if the dialog is cancelled afterwards.
  WriteSection(kToolSection, d.s.Table, uint16_t(sizeof(TToolRec) * kToolCount));
  SaveToolFile();
  DrawToolListDialog(d);
  RefreshToolList(d, true);
}

// Handles one mouse press per pass of the main loop. It either does the work itself and sets the
// exit code to 0, or sets the code of the matching key and leaves the work to RunToolList.
void ToolListMouse(ToolListDialog& d) {
  int16_t x = 0, y = 0;
  const uint8_t button = PollMouse(x, y);
  if (button == kButtonRight || button == kButtonMiddle) {
    if (ViewInterrupt == 0) {
      ToolListRightClick(d, x, y, -1);
      DrawToolListDialog(d);
      RefreshToolList(d, true);
    }
    return;
  }
  if (button != kButtonLeft) return;
  int hit = -1;
  for (int i = 0; i < 30; ++i) {
    const TButtonRec& b = d.buttons[size_t(i)];
    if (b.State != 0 && ButtonContains(b, x, y)) {
      hit = i;
      break;
    }
  }
  if (hit < 0) return;
  switch (hit) {
    case 0: d.exit = kExitF1; break;
    case 1: d.exit = kExitCancel; break;
    // The single-step buttons act as the page keys, so the move and its title warning are done in
    // one place.
    case 7: d.exit = kExitPageUp; break;
    case 8: d.exit = kExitPageDown; break;
    case 24: PageUpTools(d.s); d.exit = 0; break;
    case 25: PageDownTools(d.s); d.exit = 0; break;
    case 26: {
      // The chooser gets the whole record, so the colour of this table place is kept and put back.
      const uint16_t colour = d.Tool().Colour;
      RunToolTypeChooser(154, 8, d.Tool());
      d.Tool().Colour = colour;
      RefreshToolList(d, true);
      d.exit = 0;
      break;
    }
    case 27: {
      // The help of the tool table is the help of its command.
      const int16_t saved = CommandCode;
      CommandCode = 944;
      if (HelpHook) HelpHook();
      CommandCode = saved;
      d.exit = 0;
      break;
    }
    case 28: ToolListLoadFile(d); d.exit = 0; break;
    case 29: ToolListSaveFile(d); d.exit = 0; break;
    default:
      if (hit >= 2 && hit <= 6) {
        const int16_t n = I16(d.s.Top + hit - 2);
        // A click on a cleared row below the last tool leaves the current tool as it is.
        if (n <= d.s.Last) d.s.Current = n;
      } else if (d.Pickable(hit)) {
        d.field = I16(hit);
      }
      d.exit = 0;
      break;
  }
  // Without this wait the held button would be handled again on the next pass and, for example,
  // move on several tools.
  WaitMouseRelease();
}

}  // namespace

// Runs the dialog on the caller's table and gives true when it was left with OK or F1. Edits are
// made in place and not undone on cancel, so a caller that wants to drop them must pass a copy.
bool RunToolList(const std::string& title, TToolRec* table, int16_t& current, int16_t fileButtons,
                 uint8_t mode, int16_t last) {
  auto d = std::make_unique<ToolListDialog>();
  HideCursor();
  // Clamped before it is remembered, so that the number given back on cancel is a valid one too.
  current = I16(std::clamp<int>(current, 0, kToolCount - 1));
  const int16_t start = current;
  // The start-on-depth flag is a bit added to the list mode. It must be taken out before the mode
  // is stored, or the comparisons with the modes would fail.
  d->field = (mode & kListStartOnDepth) ? 14 : 9;
  mode = uint8_t(mode & ~kListStartOnDepth);
  d->s.Table = table;
  d->s.Last = I16(std::clamp<int>(last, 0, kToolCount - 1));
  d->s.Current = std::min(current, d->s.Last);
  d->s.Mode = mode;
  // 195 is the last start that fills five rows in a table of 200 tools.
  d->s.Top = std::min<int16_t>(d->s.Current, 195);
  d->fileButtons = fileButtons != 0;
  std::string shownTitle = title;
  TrimRight(shownTitle);
  d->title = shownTitle + "  (" + std::to_string(d->s.Last) + ")";
  d->window.X1 = 0;
  d->window.Y1 = 0;
  d->window.X2 = 639;
  d->window.Y2 = I16(ToolListRows(d->s.Mode) * 16 - 1);
  d->window.Rows = ToolListRows(d->s.Mode);
  OpenWindow(d->window);
  DrawToolListDialog(*d);
  ShowArrowCursor();
  d->exit = 0;
  while (d->exit != kExitCancel && d->exit != kExitF1) {
    RefreshToolList(*d, false);
    DrawKindPictures(*d);
    uint8_t exit = 0;
    EditCurrentField(*d, exit);
    // The editor's exit code is stored first, so that a click can replace it; without a click it
    // stays in force.
    d->exit = exit;
    ToolListMouse(*d);
    const int16_t lastField = d->LastField();
    switch (d->exit) {
      case kExitAccept:
      case kExitDown:
        if (d->field < lastField) {
          // On the last field Enter checks the tool before moving on, while the down key moves
          // without this check.
          ++d->field;
        } else if (d->exit == kExitAccept && MissingToolValues(d->Tool(), kNeedAll) >= 3) {
          // Enter leaves a tool only with its radius, depth, feeds and station.
          SignalAttention();
        } else {
          const bool moved = NextTool(d->s);
          MoveAndTitle(*d, moved);
          // The next tool starts at its first field. At the end of the table nothing moved and the
          // field stays where it is.
          if (moved) d->field = 9;
        }
        break;
      case kExitUp:
        if (d->field > 9) {
          --d->field;
        } else {
          const bool moved = PreviousTool(d->s);
          MoveAndTitle(*d, moved);
          // Going up enters the previous tool from below, at its last field, so that up and down
          // walk the same path.
          if (moved) d->field = lastField;
        }
        break;
      case kExitPageDown: MoveAndTitle(*d, NextTool(d->s)); break;
      case kExitPageUp: MoveAndTitle(*d, PreviousTool(d->s)); break;
      case kExitF2: {
        const int16_t x = I16(kValueColumn * 8), y = I16(FieldRow(d->field) * 16);
        ToolListRightClick(*d, x, y, d->field);
        DrawToolListDialog(*d);
        RefreshToolList(*d, true);
        d->exit = 0;
        break;
      }
      default: break;
    }
    // A set ViewInterrupt asks for a complete redraw; it is reset first and then served once.
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      DrawToolListDialog(*d);
      RefreshToolList(*d, true);
    }
  }
  CloseWindow(d->window);
  // Cancel gives back the tool number the dialog started with, in spite of any moves.
  current = d->exit == kExitCancel ? start : d->s.Current;
  return d->exit == kExitF1;
}

// Without file buttons, because loading and saving go through the settings section and not through
// the table given here.
bool ShowToolList(const std::string& title, TToolRec* table, int16_t& current, uint8_t mode,
                  int16_t last) {
  return RunToolList(title, table, current, 0, mode, last);
}

// Edits a private copy of the stored table and writes it back only on OK. The number of the chosen
// tool comes back in current.
bool EditToolTable(int16_t& current, int16_t last, uint8_t mode) {
  auto table = std::make_unique<TToolTable>();
  // The section length is 16 bits wide; the table's 28000 bytes fit, but a larger table could pass
  // 65535.
  ReadSection(kToolSection, table->data(), uint16_t(sizeof(TToolTable)));
  const bool saved = RunToolList(GetText(540, 39), table->data(), current, 1, mode, last);
  if (saved) WriteSection(kToolSection, table->data(), uint16_t(sizeof(TToolTable)));
  table.reset();
  UpdateWindowTitle(kProgramVersion);
  WaitMouseRelease();
  return saved;
}

// The number is taken by value, so the tool chosen in the dialog is not handed back.
void EditTools(int16_t current, uint8_t mode) {
  int16_t n = current;
  EditToolTable(n, kToolCount - 1, mode);
}

void EditToolsHook() { EditToolTable(ToolsHookTool, kToolCount - 1, ToolsHookMode); }

void EditFileTools(const std::string& fileName) {
  auto tools = std::make_unique<TToolArray>();
  auto records = std::make_unique<TRecordNumbers>();
  // All records get defaults first, so those not filled from the file are still valid tool
  // records.
  for (int16_t i = 0; i < kToolCount; ++i) InitToolRec((*tools)[size_t(i)], uint16_t(LayerColour(i)));
  int16_t handle = 0;
  OpenElementFile(fileName, 1, handle, 2);
  if (handle == 0) return;
  uint16_t count = 0;
  // Tools and record numbers are filled in parallel: the number at an index tells where in the
  // file the tool at the same index belongs.
  CollectFileTools(*tools, *records, count, handle);
  if (count == 0) {
    ShowWarning(GetText(42, -39));
  } else {
    int16_t current = 0;
    // The list ends at the last tool found, and the numbers shown are positions in this
    // collection. On OK every tool is written back to its record, changed or not; on cancel the
    // file gets no writes.
    if (ShowToolList(GetText(1509, 39), tools->data(), current, 0, I16(count - 1))) {
      for (uint16_t i = 0; i < count; ++i) {
        WriteToolIntoHeaderByHandle(handle, (*records)[i], (*tools)[i]);
      }
    }
  }
  CloseFile(handle);
  ClearKeyQueue();
}

// Puts the tool in place 0 of a full table of defaults and shows only that place, so moving on
// just beeps. The caller's tool changes only on OK.
bool EditSingleTool(TToolRec& tool) {
  auto table = std::make_unique<TToolTable>();
  for (int16_t i = 0; i < kToolCount; ++i) InitToolRec((*table)[size_t(i)], 0);
  (*table)[0] = tool;
  int16_t current = 0;
  const bool ok = ShowToolList(GetText(1509, 39), table->data(), current, 0, 0);
  if (ok) tool = (*table)[0];
  ClearKeyQueue();
  return ok;
}

// Chooses the extra fields for a kind of work: 0, 1, 4, 5 and 6 show the pass fields, the rest,
// such as 2 and 3, the plain list.
uint8_t ToolListModeForWork(int16_t workMode) {
  switch (workMode) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6: return kListPasses;
    default: return kListPlain;
  }
}

void EditToolsCommand() {
  std::string layer;
  CurrentLayerFileName(layer);
  // A layer file with its own tool records has these edited; otherwise the stored table opens at
  // the current tool.
  if (HasToolRecords(layer)) {
    EditFileTools(layer);
  } else {
    EditTools(CurrentTool, ToolListModeForWork(ModuleMode));
  }
}

void LayerToolCommand() {
  // The layer number serves as the tool number to start on. It is a local copy, so moving in the
  // list does not change the current layer.
  int16_t n = CurrentLayer;
  EditToolTable(n, kToolCount - 1, kListPlain);
}

// Connects the hooks to this dialog; it has to run before anything calls them.
void InstallToolDialogHooks() {
  ToolTableEditorHook = [](int16_t& tool, uint8_t listMode) {
    // Number and mode go through the two globals, and the chosen tool is copied back into the
    // caller's variable afterwards.
    ToolsHookTool = tool;
    ToolsHookMode = listMode;
    EditToolsHook();
    tool = ToolsHookTool;
  };
  ToolPictureHook = [](int16_t tool, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The call needs a record to work with; its content is dropped once the picture is drawn.
    TToolRec t;
    DrawToolNumberPicture(uint16_t(tool), ActiveButton(x1, y1, x2, y2), t);
  };
}

}  // namespace zarn
