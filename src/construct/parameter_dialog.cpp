/*
 * Runs the machining parameter dialog with its operation picture and tool view, and two field
 * dialogs over settings section 35. The main dialog keeps its state in a ParameterDialog and
 * loops: EditRow edits the current row and yields an exit code, HandleMouse may replace that code,
 * and NextParameterRow turns it into the next row. Tool and layer are edited as copies and handed
 * back at the end, while group values are changed directly in the caller's variables. The section
 * 35 dialogs instead load a block of bytes, edit it as field records and write it back unless
 * cancelled.
 */
#include "construct/parameter_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

// Coordinate arithmetic is done in int; this narrows the result back to the 16-bit screen type
// without a range check.
int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kWidth = 528;
constexpr int16_t kToolColumn = 128;  // the tool picture's column at the right
constexpr int16_t kFieldsTop = 112;   // the first field row below the top
constexpr int16_t kValueCells = 8;
constexpr uint8_t kToolListMode = 2;  // the tool table with the pass values
constexpr int16_t kTitleColour = 261;
constexpr int16_t kLabelColour = 274;

// The state of one dialog run. Rows are numbered 1 tool, 2 layer, 3 a gap, 4 and up the groups,
// and count limits which groups may be reached. The button rectangles are in screen coordinates,
// so they hold only for the current window position.
struct ParameterDialog {
  TWindowRec window;
  TButtonRec ok, cancel;
  TButtonRec titleBand, toolPicture, toolButton;
  int16_t row = 1;
  int16_t firstRow = 1;
  int16_t clickX = 0;
  bool fixedTool = false;
  std::string title, picture;
  int16_t pictureWidth = 0, pictureHeight = 0;
  int16_t tool = 0, layer = 0;
  const TParameterGroups* groups = nullptr;
  uint8_t count = 0;

  int16_t Left() const { return window.X1; }
  int16_t Top() const { return window.Y1; }
  int16_t LabelColumn() const { return I16(window.X1 / 8 + 1); }
  int16_t ValueColumn() const { return I16(window.X1 / 8 + 40); }
  // Text cells are 8 by 16 pixels and their origin is the screen, not the window. With Y1 = 160
  // the base is 10: the tool is in text row 17, the layer in 18 and the first group (row 4) in 20.
  // Text row 19 stays free for the groove line drawn at Y1 + 153.
  int16_t TextRow(int16_t r) const {
    const int16_t base = I16(window.Y1 / 16);
    if (r <= 2) return I16(base + 6 + r);
    return I16(base + 9 + (r - 3));  // group g = row g + 3 at base + 9 + g
  }
  // Valid only for rows 4 to 3 + count; a smaller r would wrap to a huge index.
  const TParameterGroup& Group(int16_t r) const { return (*groups)[size_t(r - 4)]; }
};

std::string NumberText(float value) {
  std::string s;
  RealToText(kValueCells, 3, s, value);
  return s;
}

std::string IntText(int16_t value) {
  std::string s;
  IntToText(value, kValueCells, s);
  return s;
}

// Must run again whenever the window has moved, or clicks would be tested against the old place;
// DrawParameterDialog therefore calls it first.
void LayoutButtons(ParameterDialog& d) {
  const TWindowRec& w = d.window;
  d.titleBand = ActiveButton(w.X1, w.Y1, w.X2, w.Y1 + 22);
  d.toolPicture = ActiveButton(w.X2 - kToolColumn, w.Y1 + 4, w.X2 - 4, w.Y2 - 4);
  const int16_t x = I16(d.ValueColumn() * 8);
  const int16_t y = I16(d.TextRow(1) * 16);
  d.toolButton = ActiveButton(x - 4, y, x + kValueCells * 8 + 4, y + 17);
}

// The tool number also picks a layer colour as the field's background. The fixed-tool form shows a
// raised button instead of an inset field, since a click there opens the tool table and the number
// itself cannot be typed.
void DrawToolField(ParameterDialog& d) {
  const int16_t colour = LayerColour(d.tool);
  const int16_t column = d.ValueColumn(), row = d.TextRow(1);
  if (d.fixedTool) {
    const TButtonRec& b = d.toolButton;
    SetFillStyle(1, colour);
    DrawFilledRect(b.X1, b.Y1, b.X2, b.Y2);
    DrawRaisedFrame(b.X1, b.Y1, b.X2, b.Y2);
  } else {
    DrawInsetCellField(column, row, kValueCells);
  }
  WriteTextCellPlain(column, row, IntText(d.tool), ToolNumberTextColour(colour), colour);
}

void DrawLayerField(ParameterDialog& d) {
  if (d.fixedTool) return;
  const int16_t colour = LayerColour(d.layer);
  DrawInsetCellField(d.ValueColumn(), d.TextRow(2), kValueCells);
  WriteTextCellPlain(d.ValueColumn(), d.TextRow(2), IntText(d.layer), ToolNumberTextColour(colour),
                     colour);
}

void DrawGroupField(ParameterDialog& d, int16_t r) {
  DrawInsetCellField(d.ValueColumn(), d.TextRow(r), kValueCells);
  WriteTextCellPlain(d.ValueColumn(), d.TextRow(r), NumberText(*d.Group(r).Value), kLabelColour, 15);
}

void DrawLabel(ParameterDialog& d, int16_t r, const std::string& text) {
  SetTransparentText(true);
  WriteTextCellTransparent(d.LabelColumn(), d.TextRow(r), text, false, kLabelColour, kLabelColour);
}

void DrawToolColumn(ParameterDialog& d) {
  DrawDialogToolPicture(d.window, I16(d.window.X2 - kToolColumn), d.tool);
}

void DrawParameterDialog(ParameterDialog& d) {
  const TWindowRec& w = d.window;
  LayoutButtons(d);
  DrawGradientPanel(w.X1, w.Y1, w.X2, w.Y2, "");
  DrawTitleGradient(I16(w.X1 + 4), I16(w.Y1 + 4), I16(w.X2 - 172), I16(w.Y1 + 25));
  SetColor(kTitleColour);
  SetTransparentText(true);
  OutTextArial(w.X1 + 8, w.Y1 + 11, d.title);
  DrawCancelButton(I16(w.X2 - 150), I16(w.Y1 + 4), d.cancel);
  DrawOkButton(I16(w.X2 - 172), I16(w.Y1 + 4), d.ok);

  if (!d.picture.empty() && d.pictureWidth > 0 && d.pictureHeight > 0) {
    // Centres the picture in the part left of the tool column, 528 - 128 = 400 pixels wide: a
    // picture 200 wide starts at X1 + 100. Its frame ends at Y1 + 39 + height, so a height above
    // 66 would cross the groove line at Y1 + 105.
    const int16_t x = I16(w.X1 + (w.X2 - kToolColumn - w.X1 - d.pictureWidth) / 2);
    const int16_t y = I16(w.Y1 + 35);
    DrawCaptionPanel(I16(x - 4), I16(y - 4), I16(x + d.pictureWidth + 4),
                     I16(y + d.pictureHeight + 4), "");
    DrawBitmapResource(x, y, d.pictureWidth, d.pictureHeight, d.picture, platform::kRop3SrcCopy);
  }
  DrawGrooveLine(I16(w.X1 + 6), I16(w.Y1 + 105), I16(w.X1 + 384));
  DrawGrooveLine(I16(w.X1 + 7), I16(w.Y1 + 153), I16(w.X1 + 384));

  DrawLabel(d, 1, d.fixedTool ? GetText(540, -39) : GetText(682, -39));
  DrawToolField(d);
  if (!d.fixedTool) {
    DrawLabel(d, 2, GetText(2183, -39));
    DrawLayerField(d);
  }
  for (int16_t r = 4; r < 4 + d.count; ++r) {
    DrawLabel(d, r, d.Group(r).Title);
    DrawGroupField(d, r);
  }
  DrawToolColumn(d);
}

// The tool table on the dialog's tool; in the fixed-tool form the number
// cannot change (the tool belongs to the current layer).
void OpenToolTable(ParameterDialog& d) {
  // The table works on a copy, so that a different choice can be refused in the fixed-tool form
  // without touching d.tool.
  int16_t n = d.tool;
  EditToolTable(n, kToolCount - 1, kToolListMode);
  if (d.fixedTool) {
    if (n != d.tool) ShowWarning(GetText(3387, -39) + "!");
  } else {
    d.tool = n;
  }
  // Redrawn even when the number is unchanged, because the tool's own data may have been edited in
  // the table.
  DrawToolField(d);
  DrawToolColumn(d);
}

// Waits for a click or a key where nothing can be edited.
void WaitForInput(uint8_t& exit) {
  // Without this wait the press that led here would end the loop below at once. A repaint request
  // also ends it, so that the main loop can rebuild the dialog.
  WaitMouseRelease();
  do TrackMouse();
  while (MouseButtonState == 0 && InputKey == 0 && ViewInterrupt == 0);
  exit = InputKey == 27 ? kExitCancel : kExitNone;
}

void EditToolRow(ParameterDialog& d, uint8_t& exit) {
  if (d.fixedTool) {
    // Reached by a click only: on the raised tool button it opens the table.
    const bool onButton = d.clickX >= d.toolButton.X1 && d.clickX <= d.toolButton.X2;
    // The click position is used once. Without groups the row stays 1 after the table closes, and
    // an old position would open the table again.
    d.clickX = -1;
    if (!onButton) return WaitForInput(exit);
    OpenToolTable(d);
    // Moves on as if by key: with groups present, NextParameterRow goes from row 1 straight to row
    // 4.
    exit = kExitDown;
    return;
  }
  const int16_t before = d.tool;
  EditIntField(d.tool, kToolCount - 1, 0, kValueCells, d.ValueColumn(), d.TextRow(1), exit);
  // Page keys step the number by one and stop at the ends instead of wrapping. Their codes do not
  // move the row, so the main loop comes back to the same field with the new number.
  if (exit == kExitPageDown) d.tool = std::max<int16_t>(0, I16(d.tool - 1));
  if (exit == kExitPageUp) d.tool = std::min<int16_t>(kToolCount - 1, I16(d.tool + 1));
  if (exit == kExitF2) OpenToolTable(d);
  DrawToolField(d);
  if (d.tool != before) DrawToolColumn(d);
}

void EditLayerRow(ParameterDialog& d, uint8_t& exit) {
  EditIntField(d.layer, HighestLayer, 0, kValueCells, d.ValueColumn(), d.TextRow(2), exit);
  if (exit == kExitPageDown) d.layer = std::max<int16_t>(0, I16(d.layer - 1));
  if (exit == kExitPageUp) d.layer = std::min<int16_t>(HighestLayer, I16(d.layer + 1));
  if (exit == kExitF2) ChooseLayerNumber(d.layer);
  DrawLayerField(d);
}

void EditRow(ParameterDialog& d, uint8_t& exit) {
  exit = kExitNone;
  if (d.row == 1) {
    EditToolRow(d, exit);
  } else if (d.row == 2) {
    EditLayerRow(d, exit);
  } else if (d.row >= 4 && d.row < 4 + d.count) {
    const TParameterGroup& g = d.Group(d.row);
    // Writes straight into the caller's variable, so a later cancel does not bring the old value
    // back. The upper limit is passed before the lower one.
    EditRealField(*g.Value, d.ValueColumn(), d.TextRow(d.row), g.Max, g.Min, 3, exit);
    DrawGroupField(d, d.row);
  } else {
    WaitForInput(exit);  // the fixed-tool form without groups
  }
}

// Runs after every EditRow. With no button pressed, or a left press that hits nothing, exit keeps
// the code the editor returned, so key moves pass through unchanged.
void HandleMouse(ParameterDialog& d, uint8_t& exit) {
  // A click that ended the field editor is taken where it was pressed,
  // even when its release has come in meanwhile.
  int16_t x = MouseX, y = MouseY;
  uint8_t button = MouseButtonState;
  if (button == 0) button = PollMouse(x, y);
  if (button == kButtonRight) {
    exit = kExitCancel;
    return;
  }
  if (button != kButtonLeft) return;
  // The order of the tests matters: the title band spans the full window width and lies under both
  // buttons, so testing it first would turn their clicks into window drags. It also takes the top
  // of the tool picture's column.
  if (ButtonContains(d.ok, x, y)) {
    exit = kParameterAccepted;
  } else if (ButtonContains(d.cancel, x, y)) {
    exit = kParameterCancelled;
  } else if (ButtonContains(d.titleBand, x, y)) {
    DragWindow(d.window);
    DrawParameterDialog(d);
    exit = kExitNone;
  } else if (ButtonContains(d.toolPicture, x, y)) {
    WaitMouseRelease();
    OpenToolTable(d);
    exit = kExitNone;
  } else if (x >= d.window.X1 && x < d.window.X2 - kToolColumn && y > d.window.Y1 + kFieldsTop &&
             y < d.window.Y2) {
    // The accept of the field just left moves on to the clicked row.
    d.row = ClickedParameterRow(y, d.window.Y1, d.count);
    d.clickX = x;
    exit = kExitAccept;
  }
  WaitMouseRelease();
}

}  // namespace

// With two groups the forward path is 0, 1, 2, 4, 5 and then stays at 5; in the fixed-tool form it
// goes from 1 to 4. Row 0 is no real row: it comes from ClickedParameterRow, so that a step
// forward lands on row 1.
int16_t NextParameterRow(int16_t row, uint8_t exit, uint8_t count, int16_t firstRow) {
  const bool fixedTool = firstRow > 1;
  auto passedOver = [&](int16_t r) { return r == 3 || (fixedTool && r == 2); };
  if (exit == kExitAccept || exit == kExitDown) {
    // The step from 0 to 1 is allowed in both forms, as a click on the fixed tool's button arrives
    // that way.
    if (count == 0) return row == 0 || (row == 1 && !fixedTool) ? int16_t(row + 1) : row;
    if (row >= count + 3) return row;
    int16_t next = I16(row + 1);
    while (passedOver(next)) ++next;
    return next;
  }
  if (exit == kExitUp) {
    int16_t previous = I16(row - 1);
    while (previous > 0 && passedOver(previous)) --previous;
    // Going up from row 1 gives 0, and in the fixed-tool form row 4 falls back to 1; the maximum
    // returns both to the first editable row.
    return std::max(previous, firstRow);
  }
  return row;
}

// Gives the row before the one clicked, since the caller then steps forward. A click 50 pixels
// below the fields' top gives 50 / 16 = 3, and NextParameterRow makes it 4, the first group. The
// upper limit count + 2 leads to the last group, count + 3.
int16_t ClickedParameterRow(int16_t y, int16_t top, uint8_t count) {
  const int32_t index = (int32_t(y) - top - kFieldsTop) / 16;
  return I16(std::clamp<int32_t>(index, 0, count + 2));
}

void DrawDialogToolPicture(const TWindowRec& window, int16_t x, int16_t tool) {
  TToolRec t;
  // The clamp is needed because the fixed-tool form passes the current layer's number without
  // limiting it to the tool table.
  GetToolRec(t, std::clamp<int16_t>(tool, 0, kToolCount - 1));
  DrawToolPicture(x, I16(window.Y1 + 4), I16(window.X2 - 4), 2, t, I16(window.Y2 - 4));
}

void ParameterDialogWithPicture(const std::string& title, const std::string& picture,
                                int16_t pictureWidth, int16_t pictureHeight, int16_t& tool,
                                int16_t& layer, const TParameterGroups& groups, uint8_t count,
                                uint8_t& exit) {
  ParameterDialog d;
  d.title = title;
  d.picture = picture;
  d.pictureWidth = pictureWidth;
  d.pictureHeight = pictureHeight;
  d.groups = &groups;
  // Counting stops at the first group without a value, so groups must be filled from the front:
  // values in groups 0 and 2 only give a count of 1.
  d.count = 0;
  // Only groups with a value take part.
  while (d.count < std::min<uint8_t>(count, 4) && groups[d.count].Value != nullptr) ++d.count;
  d.fixedTool = tool < 0;
  d.tool = d.fixedTool ? CurrentLayer : I16(std::clamp<int16_t>(tool, 0, kToolCount - 1));
  d.layer = I16(std::clamp<int16_t>(layer, 0, std::max<int16_t>(HighestLayer, 0)));
  // Keys start at the first group in the fixed-tool form. With no groups row 4 matches no field,
  // and EditRow just waits for input.
  d.firstRow = d.fixedTool ? 4 : 1;
  d.row = d.firstRow;

  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  d.window.X1 = I16(cx - kWidth / 2);
  d.window.X2 = I16(cx + kWidth / 2);
  d.window.Y1 = I16(cy - 112);
  d.window.Y2 = I16(cy + 126);
  d.window.Rows = 15;
  HideCursor();
  OpenWindow(d.window);
  ViewInterrupt = 0;
  DrawParameterDialog(d);
  ShowArrowCursor();
  // Keeps the click that opened the dialog from being taken as a click inside it.
  WaitMouseRelease();
  exit = kExitNone;
  while (exit != kParameterCancelled && exit != kParameterAccepted) {
    EditRow(d, exit);
    HandleMouse(d, exit);
    if (exit == kExitAccept || exit == kExitDown || exit == kExitUp)
      d.row = NextParameterRow(d.row, exit, d.count, d.firstRow);
    if (ViewInterrupt != 0) {
      // The screen was repainted under the dialog: build it again.
      ViewInterrupt = 0;
      DrawParameterDialog(d);
    }
  }
  CloseWindow(d.window);
  // Both are handed back after a cancel too, so the caller must look at exit before using them. In
  // the fixed-tool form tool keeps its negative value, but layer still returns limited to
  // 0..HighestLayer.
  if (!d.fixedTool) tool = d.tool;
  layer = d.layer;
}

// --- The field dialogs over section 35 ------------------------------------------------

namespace {

constexpr int16_t kDrillSection = 35;
constexpr uint16_t kDrillSectionSize = 85;

// How a value lies in the section: a 4-byte float, a 16-bit integer, one byte, or a float holding
// 90 minus the value shown.
enum class Store { Float, Word, Byte, Complement90 };

// Describes one setting: min and max apply to the value as shown, offset is its byte position in
// the section, and choices lists text numbers, ended early by a 0.
struct SettingField {
  int16_t label;
  char kind;       // 'S' number, 'I' integer, 'A' choice
  float min, max;
  uint16_t offset;
  Store store;
  int16_t choices[3];
};

// The dialogs refer to these entries by position counted from 1, so reordering them changes what
// both dialogs show. Offset plus stored size must stay within kDrillSectionSize; the last entry
// ends at 55 + 4 = 59.
constexpr SettingField kMachiningFields[10] = {
    {2700, 'S', 1, 100, 24, Store::Float, {}},
    {2701, 'S', 0, 10000, 28, Store::Float, {}},
    {3276, 'S', 1, 100, 39, Store::Float, {}},
    {3913, 'A', 1, 3, 43, Store::Word, {3914, 3915, 3916}},
    {2702, 'S', 5, 90, 32, Store::Complement90, {}},
    {2988, 'A', 1, 2, 36, Store::Byte, {1472, 1473, 0}},
    {3388, 'I', 0, 4, 45, Store::Word, {}},
    {3389, 'S', -180, 360, 47, Store::Float, {}},
    {3390, 'S', 0, 100, 51, Store::Float, {}},
    {3391, 'S', 0, 10, 55, Store::Float, {}},
};

float LoadValue(const uint8_t* section, const SettingField& f) {
  const uint8_t* p = section + f.offset;
  switch (f.store) {
    case Store::Float:
    case Store::Complement90: {
      float v;
      // Copied bytewise because many offsets are odd, such as 39 or 47, and a float read in place
      // could be misaligned.
      std::memcpy(&v, p, sizeof v);
      return f.store == Store::Complement90 ? 90.0f - v : v;
    }
    case Store::Word: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return float(v);
    }
    case Store::Byte: return float(*p);
  }
  return 0;
}

// The inverse of LoadValue; the two must change together. A Complement90 field shown as 60 is
// stored as 30 and loads as 90 - 30 = 60. Integer stores round to the nearest whole number and are
// limited to their type's range before the cast.
void StoreValue(uint8_t* section, const SettingField& f, float value) {
  uint8_t* p = section + f.offset;
  switch (f.store) {
    case Store::Float:
    case Store::Complement90: {
      const float v = f.store == Store::Complement90 ? 90.0f - value : value;
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case Store::Word: {
      const int16_t v = int16_t(std::clamp(std::nearbyint(value), -32768.0f, 32767.0f));
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case Store::Byte: *p = uint8_t(std::clamp(std::nearbyint(value), 0.0f, 255.0f)); break;
  }
}

void BuildField(TFieldDescRec& field, const SettingField& f, const uint8_t* section) {
  field = TFieldDescRec{};
  field.Label = GetText(f.label, -39);
  field.Kind = f.kind;
  field.Width = 8;
  field.Decimals = f.kind == 'S' ? 3 : 0;
  field.Min = f.min;
  field.Max = f.max;
  field.Value = LoadValue(section, f);
  if (f.kind == 'A') {
    // A choice value is the entry's number counted from 1, so entry 0 is left unused. The clamp
    // below turns a stored 0 into 1, which keeps the value on an existing entry.
    NewChoiceList(field.List);
    field.List->Width = 8;
    for (int i = 0; i < 3 && f.choices[i] != 0; ++i)
      field.List->Entries[size_t(i + 1)] = GetText(f.choices[i], 8);
    field.Value = std::clamp(std::nearbyint(field.Value), f.min, f.max);
  }
}

void RunSettingsFields(std::initializer_list<int> numbers) {
  uint8_t section[kDrillSectionSize];
  // The whole section is read first and the same buffer written back later, so bytes that belong
  // to none of the chosen fields survive.
  ReadSection(kDrillSection, section, kDrillSectionSize);
  TFieldDescArray fields;
  int n = 0;
  for (int number : numbers) BuildField(fields[size_t(n++)], kMachiningFields[number - 1], section);
  RunFieldDialogPicture(GetText(2699, -39), fields, uint16_t(n), "", 0, 0);
  // The dialog's exit code is taken from Decimals of the last record in the array, not from a
  // field shown; on cancel nothing is written.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  // The second pass must walk the numbers in the same order as the first, as position alone links
  // a record to its setting: in the contour dialog record 1 is setting 7.
  n = 0;
  for (int number : numbers)
    StoreValue(section, kMachiningFields[number - 1], fields[size_t(n++)].Value);
  WriteSection(kDrillSection, section, kDrillSectionSize);
}

}  // namespace

void MachiningParameterDialog() { RunSettingsFields({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); }

void ContourParameterDialog() { RunSettingsFields({5, 7, 8, 9, 10}); }

}  // namespace zarn
