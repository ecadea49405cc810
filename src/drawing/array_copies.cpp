/*
 * Repeats the selected elements in the current layer along a line, as a grid or around a centre,
 * and writes the selection to a file with a chosen point moved to the origin. The copying commands
 * load the selection, ask for the parameters, save undo, note the layer's length in bytes, and
 * append one moved copy after another, drawing each as they go. They finish in EndCopies, which
 * needs that length to take back a run that failed. SelectionActive decides whether there is a
 * selection to load, and the saving command clears it while it works.
 */
#include "drawing/array_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "construct/help_lines.h"
#include "drawing/drag_transform.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/selection_transform.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr uint16_t kTextRefused = 27;
constexpr uint16_t kTextNoDisk = 59;
constexpr uint16_t kTextShortWrite = 8;
constexpr uint16_t kTextNoSelection = 82;
constexpr uint16_t kTextNoData = 42;

// The records of the selection; empty when there is none.
void LoadSelection(TElementArray& a) {
  // The array is left as it came in, so callers pass a fresh one and test for Count <= 0.
  if (SelectionActive == 0) return;
  LoadElementArray(SelectionFilePath(), a);
}

// Appends one copy of the array moved by the offset (ops 10, 11 and 12;
// other records unchanged) to the open layer, drawn in the colour; false
// when it could not be written whole.
[[nodiscard]] bool AppendShiftedCopy(const TElementArray& source, const std::string& layer,
                                     float dx, float dy, int16_t colour) {
  TElementArray copy;
  AllocElementArrayN(copy, source.Count);
  // An array that did not get its full size is refused here, because the loop below fills it by
  // the source's count.
  if (copy.Count != source.Count) return false;
  SetColorMode(kCopy, colour);
  for (int32_t i = 0; i < source.Count; ++i) {
    // Works on a copy of the record: the source stays as loaded, so each offset counts from the
    // original place and rounding does not add up from copy to copy.
    TElementRec r = source.Records[i];
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) r.X += dx, r.Y += dy;
    copy.Records[i] = r;
    DrawElementRecord(r);
  }
  FlushPolylineBuffer();
  uint32_t written = 0;
  return AppendElementArray(layer, copy, written);
}

// The copies replace the selection (one of them stands where it stood), so
// they go in all or nothing: a copy that cannot be written whole takes the
// others back and the selection stays selected (text 8 shown).
void EndCopies(bool whole, const std::string& layer, int64_t before) {
  // A run stopped with Esc also arrives here as whole: the copies finished by then stay and the
  // selection is dropped. Only a failed write cuts the layer back to its old length, and the
  // redraw then removes the copies already drawn from the screen.
  if (whole) {
    DropSelection();
  } else {
    TruncateBytes(layer, before);
    ShowError(kTextShortWrite);
    RequestRedraw(kViewDrawing);
  }
  UpdateCurrentLayerCount();
  PendingErrorCode = 0;
}

}  // namespace

// A row ignores the second count, so a row of one is refused like a 1 x 1 grid. Both steps being
// zero is refused too, as all copies would coincide.
bool ArrayParametersAccepted(uint8_t kind, float xStep, float yStep, int32_t first,
                             int32_t second) {
  if (kind == kArrayRow) second = 1;
  if (xStep == 0 && yStep == 0) return false;
  if (first <= 1 && second <= 1) return false;
  // The limit is tested on count times step, not on the last offset: 100 copies at a step of 100
  // give 10000 and are refused, 99 give 9900 and pass. A step that is not a number fails the
  // comparison as well.
  return std::fabs(double(xStep) * first) < 10000 && std::fabs(double(yStep) * second) < 10000;
}

// Returns exitCode 2 for accepted values and 3 otherwise. Cancelling leaves the steps as they were
// passed in, while refused values have already been written to them. Note that second stands
// before first in the parameter list.
void AskArrayParameters(uint8_t kind, float& xStep, float& yStep, uint8_t& exitCode,
                        int32_t& second, int32_t& first) {
  first = second = 1;
  exitCode = 3;
  TFieldDescArray f;
  int n = 0;
  // Each call fills the next record and advances n, so the order of the calls below fixes the
  // indexes from which the values are read back.
  auto count = [&](int16_t label) {
    TFieldDescRec& r = f[size_t(n++)];
    r.Label = GetText(label, -39);
    r.Kind = 'I';
    r.Value = 1, r.Min = 1, r.Max = 999, r.Width = 3;
  };
  auto step = [&](int16_t label, float value) {
    TFieldDescRec& r = f[size_t(n++)];
    r.Label = GetText(label, -39);
    r.Kind = 'S';
    r.Value = value, r.Min = -9999, r.Max = 9999, r.Width = 8, r.Decimals = 3;
  };
  if (kind == kArrayRow) {
    count(580);
  } else {
    count(575);
    count(576);
  }
  step(577, xStep);
  step(578, yStep);
  RunFieldDialogPicture(GetText(kind == kArrayRow ? 579 : 574, -40), f, uint16_t(n),
                        kind == kArrayRow ? "ReiheBild" : "KachelBild", 64, 80);
  // The dialog hands back its exit code in the Decimals member of the last record of the array,
  // not in one of the fields.
  const uint8_t exit = f[kFieldRecordCount - 1].Decimals;
  WaitMouseRelease();
  if (exit == 3) return;
  // Records 1 .. n are the fields 0 .. n - 1.
  first = int32_t(std::lround(f[0].Value));
  if (kind == kArrayRow) {
    xStep = f[1].Value, yStep = f[2].Value;
  } else {
    second = int32_t(std::lround(f[1].Value));
    xStep = f[2].Value, yStep = f[3].Value;
  }
  // A zero count ends like a cancel, without an error text.
  if (first == 0 || second == 0) return;
  if (!ArrayParametersAccepted(kind, xStep, yStep, first, second)) {
    ShowError(kTextRefused);
    return;
  }
  exitCode = 2;
}

// The first offset is always (0, 0), so one copy lands where the selection stood; that is why the
// selection itself can be dropped afterwards. The counts include this copy.
std::vector<std::pair<float, float>> ArrayOffsets(uint8_t kind, int32_t first, int32_t second,
                                                  float xStep, float yStep) {
  std::vector<std::pair<float, float>> out;
  if (kind == kArrayRow) {
    for (int32_t i = 0; i < first; ++i) out.emplace_back(float(i) * xStep, float(i) * yStep);
    return out;
  }
  for (int32_t r = 0; r < second; ++r)
    for (int32_t k = 0; k < first; ++k) {
      // Odd rows run backwards, so each row begins in the column where the one before ended. With
      // first 3, second 2 and steps 10 and 5 the order is (0,0), (10,0), (20,0), (20,5), (10,5),
      // (0,5).
      const int32_t c = r % 2 == 0 ? k : first - 1 - k;
      out.emplace_back(float(c) * xStep, float(r) * yStep);
    }
  return out;
}

// A negative free size counts as no limit. The product is formed in 64 bits, and an exact fit is
// refused.
bool CopiesFitOnDisk(int64_t records, int64_t copies, int64_t freeBytes) {
  return freeBytes < 0 || int64_t(kElementRecSize) * records * copies < freeBytes;
}

void ArrayMenu() {
  switch (RunMenuAtPointer(579, {{1722, "REIHE"}, {1125, "ReihePolar"}, {574, "SCHMulti"}})) {
    case 1: ArrayCopy(kArrayRow); break;
    case 2: PolarArray(); break;
    case 3: ArrayCopy(kArrayTiles); break;
    default: break;
  }
}

void ArrayCopy(uint8_t kind) {
  TElementArray sel;
  LoadSelection(sel);
  if (sel.Count <= 0) return;
  TBoxRec box{};
  ArrayBox(sel, box);
  // Suggests the size of the selection's box as the steps, so that neighbouring copies touch: a
  // box 40 wide and 20 high gives 40 and 20.
  float xStep = box.Max.X - box.Min.X, yStep = box.Max.Y - box.Min.Y;
  int32_t first = 1, second = 1;
  uint8_t exit = 3;
  AskArrayParameters(kind, xStep, yStep, exit, second, first);
  if (exit == 3) return;
  // Tested before undo is saved or the layer touched, so a refusal changes nothing. The cast keeps
  // the product of the two counts from being formed in 32 bits.
  if (!CopiesFitOnDisk(sel.Count, int64_t(first) * second, DiskFreeBytes(0))) {
    ShowError(kTextNoDisk);
    return;
  }
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  std::string layer;
  CurrentLayerFileName(layer);
  const int16_t colour = CurrentLayerColour();
  // Must be read before the first append, since EndCopies cuts the file back to this length.
  const int64_t before = GetFileSize(layer);
  bool whole = true;
  for (const auto& [dx, dy] : ArrayOffsets(kind, first, second, xStep, yStep)) {
    whole = AppendShiftedCopy(sel, layer, dx, dy, colour);
    // Esc is looked at only after a complete copy, so it never leaves part of one in the layer.
    if (!whole || CheckEscAbort()) break;
  }
  EndCopies(whole, layer, before);
}

// --- Polar copies ---------------------------------------------------------------------

void PolarFromCentre(TPolarParams& p) {
  // Derives offset, radius and start angle from the reference point and the centre. The arc
  // tangent covers only -90 to 90 degrees, so the left half gets 180 added and the lower right
  // 360: offset (-1, 1) gives -45 + 180 = 135. A point exactly to the right gets 360, not 0; one
  // straight below, or on the centre itself, gets -90.
  p.Dx = p.RefX - p.CentreX;
  p.Dy = p.RefY - p.CentreY;
  p.Radius = float(std::hypot(double(p.Dx), double(p.Dy)));
  double a = 0;
  if (p.Dx == 0) {
    a = p.Dy > 0 ? 90 : -90;
  } else {
    a = std::atan(double(p.Dy) / p.Dx) * 180 / kPi;
    if (p.Dx < 0) a += 180;
    else if (p.Dy <= 0) a += 360;
  }
  p.StartAngle = float(a);
}

// The radius follows the centre only until one has been typed; from then on radius, offset and
// reference point keep their values. The start angle is not recalculated in either case.
void PolarSetCentre(TPolarParams& p, float x, float y) {
  if (x == p.CentreX && y == p.CentreY) return;
  p.CentreX = x, p.CentreY = y;
  if (p.RadiusTyped) return;
  p.Dx = p.RefX - x, p.Dy = p.RefY - y;
  p.Radius = float(std::hypot(double(p.Dx), double(p.Dy)));
}

void PolarSetRadius(TPolarParams& p, float radius) {
  // Compared in thousandths, the precision of the field. Passing through it with 12.34567 shown as
  // 12.346 therefore does not count as typing a radius.
  if (std::lround(double(radius) * 1000) == std::lround(double(p.Radius) * 1000)) return;
  p.RadiusTyped = true;
  // Stretches the offset in its own direction: (3, 4) with radius 5 changed to 10 becomes (6, 8),
  // and the reference point moves along. A zero radius has no direction to stretch, so the offset
  // stays and the division is avoided.
  if (p.Radius > 0) {
    const float f = radius / p.Radius;
    p.Dx *= f, p.Dy *= f;
  }
  p.Radius = radius;
  p.RefX = p.CentreX + p.Dx, p.RefY = p.CentreY + p.Dy;
}

void PolarSetCount(TPolarParams& p, int16_t count) {
  count = std::clamp<int16_t>(count, 1, 1000);
  if (count == p.Count) return;
  p.Count = count;
  // The total is divided by the count, not by the gaps between copies: 360 over 6 gives 60 and the
  // last copy stands at 300, so a full circle does not put a copy on the first one.
  p.StepAngle = count < 2 ? 0 : p.TotalAngle / float(count);
}

void PolarSetTotal(TPolarParams& p, float total) {
  if (total == p.TotalAngle) return;
  p.TotalAngle = total;
  p.StepAngle = p.Count < 2 ? 0 : total / float(p.Count);
}

// Here the count stays and the total follows. The product is not limited: 90 degrees with 6 copies
// gives 540, which ReadPolarSection clamps to 360 when the dialog is next opened.
void PolarSetStep(TPolarParams& p, float step) {
  if (step == p.StepAngle) return;
  p.StepAngle = step;
  p.TotalAngle = step * float(p.Count);
}

// Places copy k on the circle at the start angle plus k steps, turning it first if Rotate is 'J'.
// Records that are neither draw nor move records are copied unchanged.
void AppendPolarCopies(const TPolarParams& p) {
  TElementArray sel;
  LoadSelection(sel);
  if (sel.Count <= 0) return;
  TBoxRec box{};
  ArrayBox(sel, box);
  const double bx = (double(box.Min.X) + box.Max.X) / 2, by = (double(box.Min.Y) + box.Max.Y) / 2;
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  // Paints the selection over in the background colour, because even the first copy may stand
  // elsewhere once the centre, radius or start angle has been edited.
  DrawElementFile(SelectionFilePath(), kCopy, BackgroundColour,
                  kIgnoreLayerColours | kIgnoreToolColours);
  std::string layer;
  CurrentLayerFileName(layer);
  const int16_t colour = CurrentLayerColour();
  const int64_t before = GetFileSize(layer);
  bool whole = true;
  const double step = double(p.StepAngle) * kPi / 180, start = double(p.StartAngle) * kPi / 180;
  for (int k = 0; k < p.Count; ++k) {
    const double theta = start + k * step;
    // The shift that brings the middle of the selection's box to the point on the circle. With
    // centre (0, 0), radius 10, angle 0 and the middle at (2, 3) it is (8, -3).
    const double tx = p.CentreX + p.Radius * std::cos(theta) - bx;
    const double ty = p.CentreY + p.Radius * std::sin(theta) - by;
    // The turn counts from the first copy and not from the start angle, so copy 0 keeps the
    // orientation of the selection.
    const double turn = p.Rotate == 'J' ? k * step : 0.0;
    const double c = std::cos(turn), s = std::sin(turn);
    TElementArray copy;
    AllocElementArrayN(copy, sel.Count);
    SetColorMode(kCopy, colour);
    for (int32_t i = 0; i < sel.Count; ++i) {
      TElementRec r = sel.Records[i];
      if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
        double x = r.X, y = r.Y;
        if (turn != 0) {
          // Turns about the reference point before the shift is added. Both distances are taken
          // first, since x is overwritten before y is calculated.
          const double dx = x - p.RefX, dy = y - p.RefY;
          x = p.RefX + dx * c - dy * s, y = p.RefY + dx * s + dy * c;
        }
        r.X = float(x + tx), r.Y = float(y + ty);
      }
      copy.Records[i] = r;
      DrawElementRecord(r);
    }
    FlushPolylineBuffer();
    uint32_t written = 0;
    whole = copy.Count == sel.Count && AppendElementArray(layer, copy, written);
    if (!whole || CheckEscAbort()) break;
  }
  EndCopies(whole, layer, before);
}

namespace {

struct PolarSection {
  int16_t Count;
  float Total;
  char Rotate;
};

// Layout of the 7 bytes: count in 0-1, total angle in 2-5, rotate flag in 6. Each value is brought
// into range, so a buffer of zeros gives one copy, a total of 0 and 'N'.
void ReadPolarSection(TPolarParams& p) {
  uint8_t b[7] = {};
  ReadSection(31, b, sizeof b);
  int16_t count = 0;
  std::memcpy(&count, b, 2);
  p.Count = std::clamp<int16_t>(count, 1, 1000);
  p.TotalAngle = std::clamp(LoadFloatLE(b + 2), -360.0f, 360.0f);
  // The clamp has already turned infinities into 360 or -360; what still gets here is a value that
  // is not a number, which passes through the clamp.
  if (!std::isfinite(p.TotalAngle)) p.TotalAngle = 360;
  p.Rotate = b[6] == 'J' ? 'J' : 'N';
}

void WritePolarSection(const TPolarParams& p) {
  uint8_t b[7] = {};
  std::memcpy(b, &p.Count, 2);
  StoreFloatLE(b + 2, p.TotalAngle);
  b[6] = uint8_t(p.Rotate);
  WriteSection(31, b, sizeof b);
}

// The dialog: true when the copies are to be made.
bool PolarDialog(TPolarParams& p) {
  // The stored count is read first and is at least 1, which the division two lines below relies
  // on.
  ReadPolarSection(p);
  PolarFromCentre(p);
  p.StepAngle = p.TotalAngle / float(p.Count);
  TWindowRec w;
  w.X2 = ScreenLastColumn;
  w.X1 = int16_t(w.X2 - 336);
  w.Y1 = 49;
  w.Y2 = 271;
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));
  OpenWindow(w);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1125, -30), 3);
  TButtonRec ok{1, int16_t(w.X1 + 8), int16_t(w.Y2 - 38), int16_t(w.X1 + 160), int16_t(w.Y2 - 6)};
  TButtonRec cancel{1, int16_t(w.X1 + 176), int16_t(w.Y2 - 38), int16_t(w.X2 - 8),
                    int16_t(w.Y2 - 6)};
  auto face = [](const TButtonRec& b, const std::string& text) {
    SetFillStyle(1, 7);
    SetColor(7);
    DrawFilledRect(b.X1, b.Y1, b.X2, b.Y2);
    DrawRaisedFrame(b.X1, b.Y1, b.X2, b.Y2);
    SetColor(274);
    SetTransparentText(true);
    OutTextArial(b.X1 + 30, b.Y1 + 8, text);
  };
  face(ok, "OK");
  face(cancel, "Esc");
  DrawBitmapResource(ok.X1 + 6, ok.Y1 + 8, 16, 16, "OK", 0x00CC0020);
  DrawBitmapResource(cancel.X1 + 6, cancel.Y1 + 8, 16, 16, "Abbruch", 0x00CC0020);
  // Text cells are 8 pixels wide and 16 high, so columns are pixels divided by 8. The eight value
  // rows start at cell row 5, pixel 80.
  const int16_t labelColumn = int16_t(w.X1 / 8 + 1);
  const int16_t valueColumn = int16_t(labelColumn + 30);
  const TButtonRec area{1, int16_t(labelColumn * 8), int16_t(5 * 16),
                        int16_t(valueColumn * 8 + 72), int16_t(13 * 16)};
  DrawSunkenFrame(int16_t(area.X1 - 2), int16_t(area.Y1 + 2), int16_t(area.X2 + 2),
                  int16_t(area.Y2 + 2));
  // Repaints all eight rows after any change, because one edited value can alter others. Row 3 is
  // written as a whole number and row 7 as yes or no.
  auto show = [&] {
    const float values[7] = {p.CentreX, p.CentreY, p.Radius, float(p.Count),
                             p.StartAngle, p.TotalAngle, p.StepAngle};
    for (int row = 0; row < 8; ++row) {
      WriteTextCell(labelColumn, int16_t(5 + row), GetText(int16_t(1126 + row), -29), false,
                    274, 261);
      std::string text;
      if (row == 3) IntToText(p.Count, 8, text);
      else if (row < 7) RealToText(8, 3, text, values[row]);
      else YesNoText(p.Rotate, text);
      WriteTextCell(valueColumn, int16_t(5 + row), text, false, 274, 261);
    }
    ResetWriteMode();
  };
  show();
  // The row being edited, 0 to 7. The result stays 0 while the dialog runs and ends as 2 for
  // making the copies or 3 for cancelling.
  int row = 0;
  uint8_t result = 0;
  while (result == 0) {
    uint8_t exit = 0;
    const int16_t cellRow = int16_t(5 + row);
    switch (row) {
      case 0:
      case 1: {
        // Edited in local variables, because the setters compare the new value with the one in p
        // and would see no change if the field wrote there directly.
        float x = p.CentreX, y = p.CentreY;
        EditRealFieldWidth(row == 0 ? x : y, valueColumn, cellRow, 9999.999f, -9999.999f, 8, 3,
                           exit);
        PolarSetCentre(p, x, y);
        break;
      }
      case 2: {
        float r = p.Radius;
        EditRealFieldWidth(r, valueColumn, cellRow, 9999.999f, 0, 8, 3, exit);
        PolarSetRadius(p, r);
        break;
      }
      case 3: {
        int16_t n = p.Count;
        EditIntField(n, 1000, 1, 8, valueColumn, cellRow, exit);
        PolarSetCount(p, n);
        break;
      }
      // Edited in place: no other value in the dialog is derived from the start angle.
      case 4: EditRealFieldWidth(p.StartAngle, valueColumn, cellRow, 360, -360, 8, 3, exit); break;
      case 5: {
        float t = p.TotalAngle;
        EditRealFieldWidth(t, valueColumn, cellRow, 360, -360, 8, 3, exit);
        PolarSetTotal(p, t);
        break;
      }
      case 6: {
        float s = p.StepAngle;
        EditRealFieldWidth(s, valueColumn, cellRow, 360, -360, 8, 3, exit);
        PolarSetStep(p, s);
        break;
      }
      default: {
        // The rotate flag: a click or Space toggles, J and N choose.
        WaitMouseRelease();
        for (;;) {
          TrackMouse();
          // A mouse button leaves with exit still 0; the click is dealt with below, as for the
          // other fields.
          if (MouseButtonState != kButtonNone) break;
          if (!KeyPressed()) continue;
          const uint8_t key = ReadKey();
          if (key == 'J' || key == 'j' || key == 'Y' || key == 'y') p.Rotate = 'J';
          else if (key == 'N' || key == 'n') p.Rotate = 'N';
          else if (key == ' ') p.Rotate = p.Rotate == 'J' ? 'N' : 'J';
          else if (key == 13) { exit = kExitAccept; break; }
          else if (key == 27) { exit = kExitCancel; break; }
          show();
        }
        break;
      }
    }
    show();
    // The mouse is tested before the exit code, so a click decides what happens next whatever the
    // field returned.
    if (MouseButtonState == kButtonRight) {
      result = 3;
    } else if (MouseButtonState == kButtonLeft) {
      if (ButtonContains(ok, MouseX, MouseY)) result = 2;
      else if (ButtonContains(cancel, MouseX, MouseY)) result = 3;
      else if (ButtonContains(area, MouseX, MouseY)) {
        const int clicked = MouseY / 16 - 5;
        // The flag toggles only if its row was already the current one; the first click just moves
        // there.
        if (row == 7 && clicked == 7) p.Rotate = p.Rotate == 'J' ? 'N' : 'J';
        // A point on the lower edge gives 208 / 16 - 5 = 8, which the clamp holds to row 7.
        row = std::clamp(clicked, 0, 7);
        show();
        WaitMouseRelease();
      } else {
        result = 2;  // a click beside the dialog ends it without cancelling
      }
    } else {
      switch (exit) {
        case kExitCancel: result = 3; break;
        case kExitF1: result = 2; break;
        case kExitUp:
        case kExitPageUp: row = std::max(0, row - 1); break;
        case kExitDown:
        case kExitPageDown: row = std::min(7, row + 1); break;
        default:
          // Enter and the remaining exits step to the next row, and on the last row they accept
          // the dialog.
          if (row == 7) result = 2;
          else ++row;
          break;
      }
    }
  }
  WaitMouseRelease();
  CloseWindow(w);
  // Written after a cancel too, so the count, total and flag last entered come back next time.
  // Centre, radius and start angle are not stored, as they belong to the particular selection.
  WritePolarSection(p);
  return result == 2;
}

}  // namespace

void PolarArray() {
  TElementArray sel;
  LoadSelection(sel);
  if (sel.Count <= 0) {
    ShowError(kTextNoSelection);
    return;
  }
  WaitMouseRelease();
  TPolarParams p;
  TProfilePointRec centre{};
  if (!AskPointWithSnap(1134, -2, centre)) return;
  TBoxRec box{};
  ArrayBox(sel, box);
  p.CentreX = centre.X, p.CentreY = centre.Y;
  // The middle of the box serves as reference point; the dialog derives the first radius and start
  // angle from it, so it must be set before.
  p.RefX = (box.Min.X + box.Max.X) / 2, p.RefY = (box.Min.Y + box.Max.Y) / 2;
  if (!PolarDialog(p)) return;
  AppendPolarCopies(p);
}

// --- The selection saved with a reference point -------------------------------------------

void WriteSelectionWithReference(const std::string& target, float refX, float refY,
                                 uint8_t fileKind) {
  // The move is made on a scratch file, so the selection file keeps its coordinates. Shifting by
  // the negative reference point brings that point to the origin: with (50, 20) an element point
  // (60, 25) becomes (10, 5).
  const std::string scratch = WorkFolder + "VekAR2.TMP";
  if (!CopyElementFileRaw(SelectionFilePath(), scratch)) {
    ShowError(kTextShortWrite);
    return;
  }
  // Not moved (text 8 shown): the user's file is left as it was.
  if (!TransformElementFile(scratch, TProfilePointRec{0, 0, 0}, TProfilePointRec{0, -refX, -refY}, 1))
    return;
  // The user's file is replaced only by a whole copy: written beside it
  // under a name of the same kind (its extension), then renamed over it.
  const size_t slash = target.find_last_of('/') + 1;
  // "a/b.x" becomes "a/~b.x". Without a slash the search result plus 1 wraps to 0, and the whole
  // target counts as the name.
  const std::string beside = target.substr(0, slash) + "~" + target.substr(slash);
  if (CopyElementFile(scratch, beside,
                      uint8_t(kCopyOverwrite | (fileKind == 3 ? kCopyDropHeaders : 0)), 0))
    RenameWorkFile(beside, target);
  else
    DeleteFileIfExists(beside);  // the copy has shown why
}

// Lets the user place a reference point on the selection, in as many tries as wanted, until the
// menu is left or a file chosen. The selection is active again on every way out once it has been
// switched off.
void SaveSelectionWithReference() {
  if (SelectionActive == 0 || CountElementRecords(SelectionFilePath()) <= 1) {
    ShowError(kTextNoData);
    return;
  }
  SelectionActive = 0;
  TElementArray sel;
  // Loaded directly, since LoadSelection returns nothing while SelectionActive is 0.
  LoadElementArray(SelectionFilePath(), sel);
  TBoxRec box{};
  ArrayBox(sel, box);
  bool is3D = false, tools = false;
  for (int32_t i = 0; i < sel.Count; ++i) {
    const uint8_t op = sel.Records[i].Op;
    if (op == kOpDraw3D) is3D = true;
    if (op >= kOpToolFirst && op <= kOpToolLast) tools = true;
  }
  // 3D draw records or tool records call for kind 2; a selection with neither is saved as kind 3,
  // without headers.
  const uint8_t kind = (is3D || tools) ? 2 : 3;
  // Only a box without extent in both directions is refused; a single horizontal line still
  // passes.
  if (box.Max.X - box.Min.X == 0 && box.Max.Y - box.Min.Y == 0) {
    ShowError(kTextNoData);
    SelectionActive = 1;
    return;
  }
  WriteStatusLine(1, GetText(int16_t(is3D ? (tools ? 2392 : 2390) : (tools ? 2391 : 2389)), -39),
                  kStatusWhite, 12);
  double hx[9], hy[9];
  for (int k = 0; k < 9; ++k) BoxPoint(box, k + 1, hx[k], hy[k]);
  auto drawFrame = [&](int16_t colour) {
    SetColorMode(kCopy, colour);
    SetFillStyle(1, colour);
    DrawBox(box);
    for (int k = 0; k < 9; ++k) {
      int16_t sx = 0, sy = 0;
      WorldToScreen(sx, sy, float(hx[k]), float(hy[k]));
      DrawFilledRect(sx - 3, sy - 3, sx + 3, sy + 3);
    }
  };
  drawFrame(3);
  float refX = box.Min.X, refY = box.Min.Y;
  // Drawn in XOR mode, so a second call at the same place removes the marker. Every change of refX
  // and refY must therefore stand between two calls.
  auto marker = [&] {
    SetColorMode(platform::kRop2XorPen, 14);
    DrawMarker(3, refX, refY);
    SetWriteMode(kCopy);
  };
  marker();
  for (;;) {
    const int choice =
        RunMenuAtPointer(1319, {{736, "BezugPRast"}, {737, "BezugPFrei"}, {739, "SPEICHE"}});
    if (choice <= 0) break;
    if (choice == 3) {
      marker();
      // Section 12 holds the last folder as a length byte followed by the characters, so at most
      // 255 of them can be kept.
      uint8_t folder[256] = {};
      ReadSection(12, folder, sizeof folder);
      std::string name;
      const std::string last(reinterpret_cast<const char*>(folder + 1),
                             std::min<size_t>(folder[0], sizeof folder - 1));
      SelectFileName(last, "", kind, 1, name);
      if (!name.empty()) {
        WriteSelectionWithReference(name, refX, refY, kind);
        std::string dir = name.substr(0, name.find_last_of('/') + 1);
        std::memset(folder, 0, sizeof folder);
        folder[0] = uint8_t(std::min<size_t>(dir.size(), 255));
        std::memcpy(folder + 1, dir.data(), folder[0]);
        WriteSection(12, folder, sizeof folder);
      }
      break;
    }
    // Placing the reference point.
    const bool onHandles = choice == 1;
    ShowInputPrompt(GetText(113, -39));
    WaitMouseRelease();
    ClearKeyQueue();
    std::string typed;
    float shownX = refX, shownY = refY;
    for (;;) {
      StatusInputStep(typed);
      if (MouseButtonState != kButtonNone) break;
      float x = MouseWorld.X, y = MouseWorld.Y;
      if (onHandles) {
        int best = 0;
        double bestD = 1e300;
        for (int k = 0; k < 9; ++k) {
          const double d = std::hypot(hx[k] - x, hy[k] - y);
          if (d < bestD) bestD = d, best = k;
        }
        x = float(hx[best]), y = float(hy[best]);
      }
      // Redraws only when the point has really changed; on the handles the marker thus rests until
      // another handle is nearer.
      if (x != shownX || y != shownY) {
        marker();
        refX = shownX = x, refY = shownY = y;
        marker();
      }
    }
    // Any other button keeps the point where the marker last stood, as it has followed the mouse
    // already.
    if (MouseButtonState == kButtonLeft) {
      TPointTriple values{};
      uint8_t count = 0;
      if (!typed.empty()) ParsePointText(typed, values, 0, count);
      marker();
      // Two typed values win over the mouse, even when placing on the handles; a single value is
      // ignored.
      if (count >= 2) {
        refX = values[0].X, refY = values[0].Y;
      } else if (!onHandles) {
        TProfilePointRec p{};
        SnapMouseToLayerPoint(p);  // snap layer's points
        refX = p.X, refY = p.Y;
      }
      marker();
    }
    ClearStatusLine();
  }
  // Wiping the frame and handles also removes whatever they cover, so the selection is drawn again
  // afterwards.
  drawFrame(BackgroundColour);
  DrawElementFile(SelectionFilePath(), kCopy, 12, kIgnoreLayerColours | kIgnoreToolColours);
  SelectionActive = 1;
  ClearStatusLine();
}

}  // namespace zarn
