/*
 * Edits the work area rectangle and its margins in a modal dialog and carries out the actions that
 * relate the drawing to it. WorkAreaDialog changes the globals WorkArea and WorkMargins while the
 * user types, so it keeps copies and puts them back on cancel. On another ending it takes the undo
 * step, and OK and both centring actions go on only if ApplyWorkArea accepts the box. Paint is a
 * callback without arguments and finds the dialog through Open. The origin functions translate
 * between a box, a one-byte code and a button of the three by three grid.
 */
#include "construct/work_area_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "construct/layer_rotation.h"
#include "construct/layer_transforms.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/drawing_frame.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr float kOnOrigin = 0.001f;
constexpr float kLeastBox = 0.01f;
constexpr float kLeastApplied = 0.001f;
constexpr float kCoordinateMax = 9999.999f;
constexpr float kMarginMax = 49.99f;
constexpr int16_t kLabelColour = 274;
constexpr int16_t kValueColour = 261;
constexpr int16_t kGreyText = 7;
constexpr int16_t kHighlight = 12;
constexpr int kFirstRow = 7;
constexpr int kButtonCount = 30;
constexpr int kFreeButton = 28;
constexpr int kScopeButton = 29;
constexpr uint16_t kTextTooSmall = 1610;
constexpr uint8_t kFrameFlag = 0x40;

// The box before the dialog changed it (restored by a failed apply).
TBoxRec StartBox{};

// A button's index is also its meaning: 0 title band, 1 cancel, 2 OK, 3 to 6 the actions, 7 to 18
// the text row of the same number, 19 to 27 the origin grid, 28 free corners and 29 the layer
// scope. origin holds one of the numbers 19 to 28.
struct TWorkAreaDialog {
  TWindowRec window;
  std::array<TButtonRec, kButtonCount> buttons{};
  int origin = kFreeButton;
  int16_t valueColumn = 0, labelColumn = 0;
  char mark = 'N', centre = 'N', margin = 'N', frame = 'N';
  // The low two bits choose the rows: 0 shows them all, 1 leaves out the frame row, 2 or 3 also
  // leave out the margins. The value 4 switches the actions off, 8 adds the origin grid and the
  // scope button, and 0x80 skips the view change after OK.
  uint8_t options = 0;
  int lastRow = 18;
  float width = 0, height = 0;
};
TWorkAreaDialog* Open = nullptr;

bool Yes(char c) { return IsYesLetter(c); }

void SetFlag(uint8_t& flags, uint8_t bit, char answer) {
  flags = uint8_t(Yes(answer) ? flags | bit : flags & ~bit);
}

// Padded to 8 characters so that a short value wipes out what a longer one left in the cell.
std::string ValueText(float v) {
  std::string t;
  RealToText(8, 3, t, v);
  t.resize(8, ' ');
  return t;
}

std::string Answer(char c) {
  std::string t;
  YesNoText(c, t);
  t.resize(8, ' ');
  return t;
}

bool MarginsShown(const TWorkAreaDialog& d) { return (d.options & 3) < 2; }

void WriteRow(const TWorkAreaDialog& d, int row, int16_t label, const std::string& value,
              bool grey = false) {
  WriteTextCell(d.labelColumn, int16_t(row), GetText(label, 29), false,
                grey ? kGreyText : kLabelColour, 260);
  WriteTextCell(d.valueColumn, int16_t(row), value, false, grey ? kGreyText : kLabelColour,
                kValueColour);
}

void DrawRows(TWorkAreaDialog& d) {
  const TBoxRec& b = WorkArea;
  if (d.origin == kFreeButton) {
    WriteRow(d, 7, 90, ValueText(b.Min.X));
    WriteRow(d, 8, 91, ValueText(b.Min.Y));
    WriteRow(d, 9, 92, ValueText(b.Max.X));
    WriteRow(d, 10, 93, ValueText(b.Max.Y));
  } else {
    WriteRow(d, 7, 2740, ValueText(d.width));
    WriteRow(d, 8, 2741, ValueText(d.height));
    // Rows 9 and 10 have no use when a width and height are typed; blanks remove the corner values
    // that may still stand there.
    const std::string blank(29, ' ');
    WriteTextCell(d.labelColumn, 9, blank, false, kLabelColour, 260);
    WriteTextCell(d.labelColumn, 10, blank, false, kLabelColour, 260);
    WriteTextCell(d.valueColumn, 9, std::string(8, ' '), false, kLabelColour, 260);
    WriteTextCell(d.valueColumn, 10, std::string(8, ' '), false, kLabelColour, 260);
  }
  WriteRow(d, 11, 2087, Answer(d.mark));
  WriteRow(d, 12, 2088, Answer(d.centre));
  if (MarginsShown(d)) {
    const bool off = !Yes(d.margin);
    WriteRow(d, 13, 2089, Answer(d.margin));
    WriteRow(d, 14, 94, ValueText(WorkMargins.Min.X), off);
    WriteRow(d, 15, 95, ValueText(WorkMargins.Min.Y), off);
    WriteRow(d, 16, 96, ValueText(WorkMargins.Max.X), off);
    WriteRow(d, 17, 97, ValueText(WorkMargins.Max.Y), off);
    if ((d.options & 3) == 0) WriteRow(d, 18, 1624, Answer(d.frame));
  }
}

void DrawOriginGrid(TWorkAreaDialog& d) {
  for (int i = 19; i <= kFreeButton; ++i) {
    const TButtonRec& b = d.buttons[size_t(i)];
    HideCursor();
    SetFillStyle(1, i == d.origin ? kHighlight : 15);
    DrawFilledRect(b.X1, b.Y1, b.X2, b.Y2);
    SetColorMode(platform::kRop2CopyPen, 0);
    DrawRectOutline(b.X1, b.Y1, b.X2, b.Y2);
    ResetWriteMode();
  }
}

void DrawScopeButton(TWorkAreaDialog& d) {
  DrawIconOnlyButton(AllLayersMode == 1 ? "LayerNummer" : "AktLayerNr", d.buttons[kScopeButton],
                     260, false);
}

void Paint() {
  if (Open == nullptr) return;
  TWorkAreaDialog& d = *Open;
  const TWindowRec& w = d.window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(89, -30));
  DrawIconOnlyButton("Abbruch", d.buttons[1], 260, false);
  DrawIconOnlyButton("OK", d.buttons[2], 260, false);
  const bool actionsOff = (d.options & 4) != 0;
  for (int i = 3; i <= 6; ++i)
    DrawButton(GetText(int16_t(771 + i), -20), d.buttons[size_t(i)], 260,
               actionsOff ? kGreyText : kLabelColour, false);
  if ((d.options & 8) != 0) {
    DrawScopeButton(d);
    DrawOriginGrid(d);
  } else {
    DrawBitmapResource(w.X2 - 151, w.Y1 + 45, 142, 80, "LayoutGrenzen", platform::kRop3SrcCopy);
  }
  DrawInsetField(int16_t(w.X1 + 4), int16_t(w.Y1 + 47), int16_t(w.X1 + 320), int16_t(w.Y2 - 8), 1);
  WriteTextCell(d.labelColumn, int16_t(kFirstRow - 1), GetText(1056, -30) + " " + GetText(757, -30),
                false, kLabelColour, 260);
  DrawRows(d);
}

void Layout(TWorkAreaDialog& d) {
  TWindowRec& w = d.window;
  w.X1 = 0;
  w.X2 = 496;
  w.Y1 = 48;
  w.Y2 = 313;  // room for the frame-file row (text row 18) inside the field
  w.Rows = 17;
  w.CellAligned = 1;
  const int16_t r = w.X2, t = w.Y1;
  // The title band ends left of the three buttons in it.
  d.buttons[0] = TButtonRec{1, w.X1, t, int16_t(r - 72), int16_t(t + 30)};
  d.buttons[1] = TButtonRec{1, int16_t(r - 26), int16_t(t + 4), int16_t(r - 4), int16_t(t + 26)};
  d.buttons[2] = TButtonRec{1, int16_t(r - 48), int16_t(t + 4), int16_t(r - 26), int16_t(t + 26)};
  for (int i = 3; i <= 6; ++i)
    // Below the origin grid, the last one still inside the window.
    d.buttons[size_t(i)] = TButtonRec{1, int16_t(r - 168), int16_t(t + 133 + 32 * (i - 3)),
                                      int16_t(r - 8), int16_t(t + 155 + 32 * (i - 3))};
  d.labelColumn = int16_t(w.X1 / 8 + 1);
  d.valueColumn = int16_t(w.X1 / 8 + 31);
  for (int row = kFirstRow; row <= 18; ++row)
    d.buttons[size_t(row)] = TButtonRec{1, int16_t(w.X1 + 4), int16_t(16 * row),
                                        int16_t(w.X1 + 320), int16_t(16 * row + 15)};
  const bool grid = (d.options & 8) != 0;
  const int16_t columns[3] = {int16_t(r - 125), int16_t(r - 69), int16_t(r - 13)};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const int16_t x = columns[col], y = int16_t(t + 51 + 30 * row);
      d.buttons[size_t(19 + 3 * row + col)] =
          TButtonRec{uint8_t(grid ? 1 : 0), int16_t(x - 10), y, x, int16_t(y + 10)};
    }
  d.buttons[kFreeButton] =
      TButtonRec{uint8_t(grid ? 1 : 0), int16_t(r - 147), int16_t(t + 96), int16_t(r - 137), int16_t(t + 106)};
  d.buttons[kScopeButton] =
      TButtonRec{uint8_t(grid ? 1 : 0), int16_t(r - 70), int16_t(t + 4), int16_t(r - 48), int16_t(t + 26)};
}

// The button under the mouse: rows and buttons 0..18, with the grid also
// 19..29 (3 pixels of tolerance); -1 when none.
int HitButton(const TWorkAreaDialog& d, int lastRow) {
  // Exact hits on 0 to 18 are tried first. With the tolerance the scope button reaches to x = 451
  // while OK begins at 448, so in the other order a click on OK could switch the scope.
  for (int i = 0; i <= 18; ++i) {
    if (i > 6 && i > lastRow) break;
    const TButtonRec& b = d.buttons[size_t(i)];
    if (b.State == 1 && ButtonContains(b, MouseX, MouseY)) return i;
  }
  if ((d.options & 8) == 0) return -1;
  for (int i = 19; i <= kScopeButton; ++i) {
    const TButtonRec& b = d.buttons[size_t(i)];
    if (MouseX >= b.X1 - 3 && MouseX <= b.X2 + 3 && MouseY >= b.Y1 - 3 && MouseY <= b.Y2 + 3) return i;
  }
  return -1;
}

// Tells whether a row can be edited now, for clicks as well as for the keys. Row 7 passes with
// every origin and option, which gives the upward search a place to stop.
bool RowActive(const TWorkAreaDialog& d, int row) {
  if (row > d.lastRow) return false;
  if (d.origin != kFreeButton && (row == 9 || row == 10)) return false;
  if (row >= 14 && row <= 17 && !Yes(d.margin)) return false;
  return true;
}

void WriteBoxToSection() {
  uint8_t section[122];
  ReadSection(3, section, sizeof section);
  // The raw bytes of the record are the stored form, so a change to TBoxRec changes what is read
  // back from existing settings, and the record must fit in the 108 bytes after offset 14.
  std::memcpy(section + 14, &WorkArea, sizeof WorkArea);
  WriteSection(3, section, sizeof section);
}

void ViewWorkArea() { SetViewAndRedraw("", WorkArea, 2); }

// False when a layer could not be moved (text 8 shown): it and the layers
// after it stand as they were, and so do the text lines.
[[nodiscard]] bool ShiftScope(bool all, float dx, float dy) {
  if (!ChangeEachFile(ScopeLayerFiles(all), [&](const std::string& name) {
        return TransformElementFile(name, MakeProfilePointRec(0, 0, 0), MakeProfilePointRec(0, dx, dy), 1);
      }))
    return false;
  TransformTextLines(all ? int16_t(-1) : CurrentLayer, TFramePoint{dx, dy}, TFramePoint{0, 0}, 1);
  return true;
}

// The extents the work-area actions refer to.
TBoxRec DrawingExtents(bool all) {
  TBoxRec box;
  if (all) {
    AllLayersExtents(true, box);
  } else {
    CurrentLayerExtents(true, box);
    // A box with Min above Max holds nothing. The work area takes its place, so that centring then
    // gives a shift of 0 and fitting keeps the box.
    if (box.Min.X > box.Max.X) box = WorkArea;
  }
  return box;
}

}  // namespace

// --- Codes -----------------------------------------------------------------------------------

uint8_t WorkAreaOriginCode(const TBoxRec& b) {
  // Each axis is classed by which of its low edge, middle or high edge lies within 0.001 of 0, and
  // an axis with none of them makes the code 0. The letter gives x and the added 0, 64 or 128
  // gives y. A box from 0 to 100 in x and -50 to 50 in y yields 'L' + 64 = 76 + 64 = 140.
  auto cls = [](float lo, float hi) {
    if (std::fabs(lo) < kOnOrigin) return 1;
    if (std::fabs((lo + hi) / 2) < kOnOrigin) return 2;
    if (std::fabs(hi) < kOnOrigin) return 3;
    return 0;
  };
  const int x = cls(b.Min.X, b.Max.X), y = cls(b.Min.Y, b.Max.Y);
  if (x == 0 || y == 0) return 0;
  const uint8_t letter = x == 1 ? 'L' : x == 2 ? 'Z' : 'R';
  return uint8_t(letter + (y == 1 ? 0 : y == 2 ? 64 : 128));
}

int WorkAreaOriginButton(uint8_t code) {
  if (code == 0) return kFreeButton;
  // The low six bits name the column (12 left, 26 centre, 18 right).
  const int low = code & 63;
  const int col = low == ('L' & 63) ? 0 : low == ('Z' & 63) ? 1 : 2;
  // For code 140, 140 & 63 = 12 is the left column and 140 >> 6 = 2 the middle row, so the button
  // is 19 + 3 + 0 = 22. The shift works because the three letters lie between 64 and 127 and so
  // add 1 to the y part.
  const int yclass = code >> 6;  // 1 bottom, 2 middle, 3 top
  const int row = yclass == 3 ? 0 : yclass == 2 ? 1 : 2;
  return 19 + 3 * row + col;
}

TBoxRec BoxForOriginButton(int button, float w, float h) {
  // Button 22 with w = 100 and h = 100 gives x from 0 to 100 and y from -50 to 50, a box that
  // codes back to 22. The clamp would turn the free button, 28, into 27, so callers must leave it
  // out.
  const int i = std::clamp(button, 19, 27) - 19;
  const int row = i / 3, col = i % 3;
  const float x0 = col == 0 ? 0 : col == 1 ? -w / 2 : -w;
  const float y0 = row == 0 ? -h : row == 1 ? -h / 2 : 0;
  // Starting from a copy keeps the record's other fields, among them Min.Op, which carries the
  // frame choice.
  TBoxRec b = WorkArea;
  b.Min.X = x0;
  b.Min.Y = y0;
  b.Max.X = x0 + w;
  b.Max.Y = y0 + h;
  return b;
}

// --- Actions ---------------------------------------------------------------------------------

bool ApplyWorkArea() {
  TBoxRec& b = WorkArea;
  // The packed record's fields are swapped by value, never through references.
  if (b.Min.X > b.Max.X) {
    const float x = b.Min.X;
    b.Min.X = b.Max.X;
    b.Max.X = x;
  }
  if (b.Min.Y > b.Max.Y) {
    const float y = b.Min.Y;
    b.Min.Y = b.Max.Y;
    b.Max.Y = y;
  }
  // The tests are negated so that a NaN size fails as well. StartBox is set by WorkAreaDialog, so
  // the fallback is the box from before the latest dialog.
  if (!(b.Max.X - b.Min.X >= kLeastApplied) || !(b.Max.Y - b.Min.Y >= kLeastApplied)) {
    WorkArea = StartBox;
    ShowErrorText(GetText(89, -39) + " " + GetText(58, -39));
    return false;
  }
  uint8_t section[122];
  ReadSection(3, section, sizeof section);
  // Bits 0x30 come from memory, the frame bit 0x40 from the present choice and the rest from the
  // stored byte. With BackgroundFlags 0x10, a stored 0x65 and the frame on, the result is 0x10 |
  // 0x05 | 0x40 = 0x55.
  uint8_t flags = uint8_t((BackgroundFlags & 0x30) | (section[10] & ~0x30 & ~kFrameFlag));
  if (WorkArea.Min.Op == 1) flags |= kFrameFlag;
  section[10] = flags;
  WriteSection(3, section, sizeof section);
  BackgroundFlags = flags;
  SaveWorkArea();
  return true;
}

void FitWorkAreaToDrawing(bool allLayers) {
  const TBoxRec box = DrawingExtents(allLayers);
  // A drawing that is flat in either direction, such as one horizontal line, cannot give a box, so
  // the work area stays. The four coordinates are copied one by one to leave the record's Op
  // alone.
  if (box.Max.X - box.Min.X > kLeastBox && box.Max.Y - box.Min.Y > kLeastBox) {
    WorkArea.Min.X = box.Min.X;
    WorkArea.Min.Y = box.Min.Y;
    WorkArea.Max.X = box.Max.X;
    WorkArea.Max.Y = box.Max.Y;
    WriteBoxToSection();
  }
  UpdateWindowTitle(8011.0f);
  ViewWorkArea();
}

void CentreDrawingInWorkArea(bool allLayers) {
  const TBoxRec box = DrawingExtents(allLayers);
  if (box.Max.X - box.Min.X > kLeastBox && box.Max.Y - box.Min.Y > kLeastBox) {
    // The shift runs from the drawing's centre to the work area's: with the area from 0 to 200 and
    // the drawing from 10 to 50, dx = 100 - 30 = 70. The undo step is left to the caller.
    const float dx = (WorkArea.Min.X + WorkArea.Max.X) / 2 - (box.Min.X + box.Max.X) / 2;
    const float dy = (WorkArea.Min.Y + WorkArea.Max.Y) / 2 - (box.Min.Y + box.Max.Y) / 2;
    (void)ShiftScope(allLayers, dx, dy);  // a failure is shown; the view shows what stands
  }
  ViewWorkArea();
}

void CentreWorkAreaOnOrigin() {
  // Moves the drawing and the area together, so their relative position stays. An area of 200 by
  // 100 with its corner on the origin is shifted by -100 and -50 and then runs from -100 to 100
  // and from -50 to 50.
  if (!Deselect()) return;
  const bool all = AllLayersMode == 1;
  const float a = (WorkArea.Max.X - WorkArea.Min.X) / 2, b = (WorkArea.Max.Y - WorkArea.Min.Y) / 2;
  const float dx = -(WorkArea.Min.X + WorkArea.Max.X) / 2, dy = -(WorkArea.Min.Y + WorkArea.Max.Y) / 2;
  SaveUndo(all ? uint16_t(kUndoAllLayers | kUndoTextLines) : uint16_t(kUndoCurrentLayer | kUndoTextLines));
  // The box changes after the layers have moved, because a box centred without its drawing would
  // no longer match it.
  if (!ShiftScope(all, dx, dy)) {
    ViewWorkArea();
    return;
  }
  WorkArea.Min.X = -a;
  WorkArea.Min.Y = -b;
  WorkArea.Max.X = a;
  WorkArea.Max.Y = b;
  ViewWorkArea();
  WriteBoxToSection();
}

// --- The dialog ------------------------------------------------------------------------------

uint8_t WorkAreaOptionsForMode(int16_t mode) {
  // 9 is the grid without the frame row, 8 the grid with it, and 1 and 0 are the same two sets of
  // rows without the grid.
  switch (mode) {
    case 3: case 5: case 12: case 13: case 20: case 21: return 9;
    case 7: case 19: case 26: return 1;
    case 23: return 0;
    default: return 8;
  }
}

void WorkAreaCommand() { WorkAreaDialog(WorkAreaOptionsForMode(ModuleMode)); }

void WorkAreaDialog(uint8_t options) {
  if (!Deselect()) return;
  HideCursor();
  CursorMode = 4;
  // Copied before the option tests below clear bits in the globals, so that cancel restores those
  // too.
  const TBoxRec savedBox = WorkArea, savedMargins = WorkMargins;
  const uint8_t savedFlags = BackgroundFlags;
  StartBox = WorkArea;
  TWorkAreaDialog d;
  d.options = options;
  d.lastRow = (options & 3) == 0 ? 18 : (options & 3) == 1 ? 17 : 12;
  // Rows that are not shown cannot be edited, so their settings are switched off; the answer
  // letters are derived afterwards and follow.
  if ((options & 3) == 1) WorkArea.Min.Op = 0;
  if ((options & 3) >= 2) {
    WorkArea.Min.Op = 0;
    WorkMargins.Min.Op = uint8_t(WorkMargins.Min.Op & ~1);
  }
  d.mark = (WorkMargins.Min.Op & 4) != 0 ? 'J' : 'N';
  d.centre = (WorkMargins.Min.Op & 2) != 0 ? 'J' : 'N';
  d.margin = (WorkMargins.Min.Op & 1) != 0 ? 'J' : 'N';
  d.frame = WorkArea.Min.Op == 1 ? 'J' : 'N';
  d.width = WorkArea.Max.X - WorkArea.Min.X;
  d.height = WorkArea.Max.Y - WorkArea.Min.Y;
  if ((options & 8) != 0) d.origin = WorkAreaOriginButton(WorkAreaOriginCode(WorkArea));
  Layout(d);
  // Set before the window opens, since the paint callback returns at once without it.
  Open = &d;
  OpenWindowWithPaint(&Paint, d.window);
  Paint();

  int row = kFirstRow;
  int result = 0;  // 1 cancel, 2 OK, 3-6 an action
  while (result == 0) {
    uint8_t exit = kExitNone;
    const int16_t r = int16_t(row);
    switch (row) {
      case 7: case 8: case 9: case 10:
        if (d.origin == kFreeButton) {
          float v = row == 7 ? WorkArea.Min.X : row == 8 ? WorkArea.Min.Y : row == 9 ? WorkArea.Max.X : WorkArea.Max.Y;
          EditRealField3(v, d.valueColumn, r, kCoordinateMax, -kCoordinateMax, exit);
          if (row == 7) WorkArea.Min.X = v;
          if (row == 8) WorkArea.Min.Y = v;
          if (row == 9) WorkArea.Max.X = v;
          if (row == 10) WorkArea.Max.Y = v;
        } else {
          // Row 9 or 10 cannot occur here: RowActive refuses them with a grid origin, and choosing
          // an origin sets the row back to 7.
          float& v = row == 7 ? d.width : d.height;
          EditRealField3(v, d.valueColumn, r, kCoordinateMax, -kCoordinateMax, exit);
          WorkArea = BoxForOriginButton(d.origin, d.width, d.height);
        }
        break;
      case 11: case 12: case 13: {
        char& answer = row == 11 ? d.mark : row == 12 ? d.centre : d.margin;
        EditLetterField(answer, "JYN", d.valueColumn, r, exit);
        uint8_t flags = WorkMargins.Min.Op;
        SetFlag(flags, 4, d.mark);
        SetFlag(flags, 2, d.centre);
        SetFlag(flags, 1, d.margin);
        WorkMargins.Min.Op = flags;
        break;
      }
      case 14: case 15: case 16: case 17: {
        float v = row == 14 ? WorkMargins.Min.X : row == 15 ? WorkMargins.Min.Y : row == 16 ? WorkMargins.Max.X : WorkMargins.Max.Y;
        EditRealField3(v, d.valueColumn, r, kMarginMax, -kCoordinateMax, exit);
        if (row == 14) WorkMargins.Min.X = v;
        if (row == 15) WorkMargins.Min.Y = v;
        if (row == 16) WorkMargins.Max.X = v;
        if (row == 17) WorkMargins.Max.Y = v;
        break;
      }
      default:
        EditLetterField(d.frame, "JYN", d.valueColumn, r, exit);
        WorkArea.Min.Op = Yes(d.frame) ? 1 : 0;
        break;
    }
    DrawRows(d);
    int next = row;
    if (MouseButtonState == kButtonLeft) {
      const int hit = HitButton(d, d.lastRow);
      if (hit == 0) {
        DragWindow(d.window);
        Paint();
      } else if (hit == 1) {
        result = 1;
      } else if (hit == 2) {
        result = 2;
      } else if (hit >= 3 && hit <= 6) {
        if ((options & 4) == 0) result = hit;
      } else if (hit >= 7 && hit <= 18) {
        if (RowActive(d, hit)) next = hit;
      } else if (hit >= 19 && hit <= 27) {
        d.origin = hit;
        // The size is kept and the box moved onto the new origin: 0 to 200 in x becomes -100 to
        // 100 for the centre column.
        WorkArea = BoxForOriginButton(hit, d.width, d.height);
        DrawOriginGrid(d);
        DrawRows(d);
        next = kFirstRow;
      } else if (hit == kFreeButton) {
        d.origin = kFreeButton;
        DrawOriginGrid(d);
        DrawRows(d);
        next = kFirstRow;
      } else if (hit == kScopeButton) {
        AllLayersMode = AllLayersMode == 1 ? 0 : 1;
        DrawScopeButton(d);
        next = kFirstRow;
      }
      // Without the wait the same press could be handled again after the next field opens.
      WaitMouseRelease();
    } else if (MouseButtonState == kButtonRight) {
      result = 1;
    } else if (exit == kExitCancel) {
      result = 1;
    } else if (exit == kExitUp) {
      // With the margins off, going up from 18 passes over 17 to 14 and lands on 13. From row 7
      // the step gives 6, which the max brings back to 7.
      do {
        --next;
      } while (next > kFirstRow && !RowActive(d, next));
      next = std::max(next, kFirstRow);
    } else if (exit == kExitAccept || exit == kExitDown) {
      // On the last row nothing further is found and the row stays, so accepting a value moves
      // through the fields but does not close the dialog.
      int n = next + 1;
      while (n <= d.lastRow && !RowActive(d, n)) ++n;
      if (n <= d.lastRow) next = n;
    }
    // Taken from the box again, so that corners typed freely supply the size when an origin is
    // chosen next.
    d.width = WorkArea.Max.X - WorkArea.Min.X;
    d.height = WorkArea.Max.Y - WorkArea.Min.Y;
    row = next;
  }
  // Absolute values, because corners typed in reverse order are still allowed here; ApplyWorkArea
  // swaps them later. A box below 0.01 in either direction is treated as a cancel after the
  // warning.
  if (result != 1 && (std::fabs(WorkArea.Max.X - WorkArea.Min.X) < kLeastBox ||
                      std::fabs(WorkArea.Max.Y - WorkArea.Min.Y) < kLeastBox)) {
    ShowWarning(GetText(int16_t(kTextTooSmall), -39));
    result = 1;
  }
  CloseWindowWithPaint(d.window);
  Open = nullptr;
  if (result == 1) {
    WorkArea = savedBox;
    WorkMargins = savedMargins;
    BackgroundFlags = savedFlags;
    return;
  }
  // The undo step keeps the work area of the start.
  const TBoxRec edited = WorkArea;
  WorkArea = savedBox;
  SaveUndo(uint16_t(kUndoWorkArea | (AllLayersMode == 1 ? kUndoAllLayers : kUndoCurrentLayer) |
                    kUndoTextLines));
  WorkArea = edited;
  switch (result) {
    case 3: FitWorkAreaToDrawing(AllLayersMode == 1); break;
    case 4:
      // Applying first makes the centring work on ordered corners, and a refused box leaves the
      // drawing unmoved.
      if (ApplyWorkArea()) CentreDrawingInWorkArea(AllLayersMode == 1);
      break;
    case 5:
      if (ApplyWorkArea()) CentreWorkAreaOnOrigin();
      break;
    case 6: MoveLayersInteractive(AllLayersMode == 1); break;
    default:
      if (ApplyWorkArea() && (options & 0x80) == 0) ViewWorkArea();
      break;
  }
}

}  // namespace zarn
