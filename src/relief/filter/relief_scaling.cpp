// The size of the current relief (see relief_scaling.h).
#include "relief/filter/relief_scaling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/filter/relief_transforms.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42, kTextWriteError = 8, kTextReadError = 28;
constexpr int16_t kMenuTitle = 1346, kMenuLine1 = 2184, kMenuLine2 = 2185;
constexpr int16_t kProportionalText = 1063;
constexpr int16_t kSizeLabels = 1742, kPercentLabels = 1745;
constexpr int16_t kSizeTitle = 1748, kPercentTitle = 1749;
constexpr int16_t kLevelsTitle = 1344, kLevelsLabel = 1345;
constexpr int16_t kBlack = 274, kWhite = 15;
constexpr uint8_t kDialogCursorMode = 4;

// Row 0 of the window is the proportional choice and rows 1 to 3 are X, Y and Z. `Fields` is
// indexed by row, but `Values` by row minus one.
struct TScaleWindow {
  TWindowRec Window;
  TButtonRec Cancel, Ok, Fields[4];
  float Values[3] = {0, 0, 0};
  float Min = 0, Max = 0;
  char Proportional = 'J';
  std::string Title;
  const int16_t* Labels = nullptr;
  int16_t FirstLabel = 0;
};

// Lets the paint routine, which has no parameters, find the open dialog; null when none is open.
TScaleWindow* Shown = nullptr;

// Columns are counted in steps of 8 pixels and rows in steps of 16, both from the window's present
// position, so they follow a moved window.
int16_t ValueColumn(const TScaleWindow& d) { return int16_t(d.Window.X2 / 8 - 9); }
int16_t FieldRow(const TScaleWindow& d, int f) { return int16_t(d.Window.Y1 / 16 + 2 + f); }

std::string FieldText(const TScaleWindow& d, int f) {
  std::string t;
  if (f == 0)
    YesNoText(d.Proportional, t);
  else
    RealToText(8, 3, t, d.Values[f - 1]);
  return t;
}

// The click areas are fixed pixels, unlike the rows computed on demand, so this must run again
// after each move of the window.
void LayOutFields(TScaleWindow& d) {
  const TWindowRec& w = d.Window;
  for (int f = 0; f < 4; ++f) {
    const int32_t y = FieldRow(d, f) * 16;
    d.Fields[f] = ActiveButton(w.X1 + 4, y, w.X2 - 4, y + 15);
  }
}

void DrawValues(const TScaleWindow& d, int current) {
  for (int f = 0; f < 4; ++f)
    WriteTextCell(ValueColumn(d), FieldRow(d, f), FieldText(d, f), f == current, kBlack, kWhite);
}

void PaintScaleWindow() {
  if (Shown == nullptr) return;
  TScaleWindow& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, d.Title);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  SetColor(kBlack);
  SetTransparentText(true);
  OutTextArial(w.X1 + 8, FieldRow(d, 0) * 16, GetText(kProportionalText, -20));
  for (int f = 1; f <= 3; ++f)
    OutTextArial(w.X1 + 8, FieldRow(d, f) * 16, GetText(int16_t(d.FirstLabel + f - 1), -29));
  // No row matches -1, so a repaint shows no field as current; the dialog loop marks the current
  // one on its next pass.
  DrawValues(d, -1);
}

bool IsProportional(char c) { return c == 'J' || c == 'Y'; }

// Edits one row. With proportional scaling on, a changed value carries the other two along by the
// same ratio: X from 200 to 300 is 1.5, so Y 100 becomes 150 and Z 50 becomes 75.
uint8_t EditScaleField(TScaleWindow& d, int f) {
  uint8_t exit = kExitNone;
  const int16_t column = ValueColumn(d), row = FieldRow(d, f);
  if (f == 0) {
    std::string yes, no;
    YesNoText('J', yes);
    YesNoText('N', no);
    EditLetterChoice(d.Proportional, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                     column, row, exit);
    return exit;
  }
  float& v = d.Values[f - 1];
  const float old = v;
  // `v` is edited in place, which is why the old value is saved first. An old value of 0 has no
  // ratio and leaves the other two alone.
  EditRealField(v, column, row, d.Max, d.Min, 3, exit);
  if (v != old && IsProportional(d.Proportional) && old != 0) {
    const double ratio = double(v) / old;
    for (int i = 0; i < 3; ++i)
      if (i != f - 1) d.Values[i] = float(d.Values[i] * ratio);
  }
  return exit;
}

// The dialog window on the values given; the relief information beside it
// when keepView is 0.
void RunScaleWindow(char mode, uint8_t keepView, float& x, float& y, float& z,
                    uint8_t& exitCode) {
  HideCursor();
  if (keepView == 0) ShowCurrentReliefInfo(0);
  CursorMode = kDialogCursorMode;
  // The dialog edits its own copy of the three values, so a cancelled dialog leaves the caller's
  // as they were.
  auto d = std::make_unique<TScaleWindow>();
  d->Values[0] = x;
  d->Values[1] = y;
  d->Values[2] = z;
  d->Title = GetText(mode == 'M' ? kSizeTitle : kPercentTitle, -20);
  d->FirstLabel = mode == 'M' ? kSizeLabels : kPercentLabels;
  // Sizes may go down to 0.1, percentages to 1. ScaleDialog and ScalePercentDialog clamp their
  // starting values to the same bounds, so a change here has to be made there too.
  d->Min = mode == 'M' ? 0.1f : 1.0f;
  d->Max = 10000.0f;
  TWindowRec& w = d->Window;
  // With the relief information shown, the window has a fixed place; otherwise it is centred in
  // the view and kept from starting at a negative coordinate.
  if (keepView == 0) {
    w.X1 = 0;
    w.X2 = 440;
    w.Y1 = 160;
    w.Y2 = 265;
  } else {
    const int16_t cx = int16_t((ScreenLeft + ScreenRight) / 2);
    const int16_t cy = int16_t((ScreenTop + ScreenBottom) / 2);
    w.X1 = int16_t(std::max(0, cx - 136));
    w.X2 = int16_t(w.X1 + 280);
    w.Y1 = int16_t(std::max(0, cy - 64));
    w.Y2 = int16_t(w.Y1 + 105);
  }
  w.Rows = 7;
  LayOutFields(*d);
  Shown = d.get();
  OpenWindowWithPaint(PaintScaleWindow, w);
  PaintScaleWindow();
  ShowArrowCursor();
  int field = 0;
  exitCode = 0;
  // Each pass edits one field and then asks why the editor returned: left button, right button,
  // view interrupt, and only then the key. A pass that ended by mouse or interrupt therefore
  // ignores the key result.
  while (exitCode != kScaleCancelled && exitCode != kScaleAccepted) {
    DrawValues(*d, field);
    const uint8_t exit = EditScaleField(*d, field);
    if (MouseButtonState == kButtonLeft) {
      // The position is saved before the wait for the button's release, during which the mouse may
      // move on; the row is chosen by where the click began.
      const int16_t mx = MouseX, my = MouseY;
      if (ButtonContains(d->Cancel, mx, my)) {
        exitCode = kScaleCancelled;
      } else if (ButtonContains(d->Ok, mx, my)) {
        exitCode = kScaleAccepted;
      } else if (my >= w.Y1 && my < w.Y1 + 16 && mx >= w.X1 && mx <= w.X2) {
        DragWindow(w);
        // After a drag the row areas are set anew, and the repaint draws the buttons at the new
        // place, so later clicks hit what is shown.
        LayOutFields(*d);
        PaintScaleWindow();
      } else {
        WaitMouseRelease();
        for (int f = 0; f < 4; ++f)
          if (ButtonContains(d->Fields[f], mx, my)) field = f;
      }
      continue;
    }
    if (MouseButtonState == kButtonRight) {
      exitCode = kScaleCancelled;
      continue;
    }
    if (ViewInterrupt != 0) {
      // Must be cleared here; left set, it would send each following pass into this branch before
      // a key is looked at.
      ViewInterrupt = 0;
      PaintScaleWindow();
      continue;
    }
    switch (exit) {
      // Enter only moves to the next row and stays on the last one. The dialog is accepted with F1
      // or the OK button.
      case kExitAccept:
      case kExitDown: field = std::min(field + 1, 3); break;
      case kExitUp: field = std::max(field - 1, 0); break;
      case kExitCancel: exitCode = kScaleCancelled; break;
      case kExitF1: exitCode = kScaleAccepted; break;
      default: break;
    }
  }
  CloseWindowWithPaint(w);
  Shown = nullptr;
  if (keepView == 0) CloseReliefInfo();
  if (exitCode == kScaleAccepted) {
    x = d->Values[0];
    y = d->Values[1];
    z = d->Values[2];
  }
}

void RedrawRelief() {
  ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
}

}  // namespace

void ReliefScaleMenu(uint8_t keepView) {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, kMenuTitle);
  menu.Title = GetText(kMenuTitle, -20);
  menu.Picture = "ReliefSkalieren";
  menu.PictureWidth = 50;
  menu.PictureHeight = 40;
  TMenuInfoLines lines{};
  lines[0] = GetText(kMenuLine1, -39);
  lines[1] = GetText(kMenuLine2, -39);
  // The menu holds a pointer to this local array, so the array has to outlive RunMenu.
  menu.InfoLines = &lines;
  const struct {
    int16_t Text;
    const char* Icon;
  } items[6] = {{1216, "SkalierProz"}, {1754, "VerzerrenXYZ"}, {1218, "Reduzieren"},
                {2146, "Reduzieren"},  {1219, "Stufen"},       {1975, "AuflVerdopp"}};
  for (int i = 0; i < 6; ++i) {
    menu.Items[size_t(i + 1)] = GetText(items[i].Text, -20);
    menu.Icons[size_t(i + 1)] = items[i].Icon;
  }
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: ScaleReliefCommand('S', keepView); break;
    case 2: ScaleReliefCommand('M', keepView); break;
    case 3: AskReductionPercent(); break;
    case 4: AskReductionCellSize(); break;
    case 5: HeightStepsCommand(); break;
    case 6: DoubleReliefResolution(CurrentReliefName()); break;
    default: break;
  }
}

void ScaleReliefCommand(char mode, uint8_t keepView) {
  if ((mode != 'M' && mode != 'S') || !ReliefFileHasData(CurrentReliefName())) return;
  float x = 0, y = 0, z = 0;
  uint8_t exitCode = 0;
  ScaleDialog(mode, keepView, x, y, z, exitCode);
  // Only an accepted dialog gets here, since the dialog loop ends with one of two codes. The
  // header is written before the redraw, which is given only the file's name.
  if (exitCode != kScaleCancelled) {
    ScaleReliefHeader(mode, x, y, z);
    RedrawRelief();
  }
  WaitMouseRelease();
}

void ScaleDialog(char mode, uint8_t keepView, float& x, float& y, float& z, uint8_t& exitCode) {
  if (mode == 'M') {
    TElementRec frame[2]{};
    // The Z part of the frame follows the Z-warning setting, as in CurrentZeroPointCode.
    CurrentReliefFrame(frame, ZWarning != 0);
    // Clamped to the dialog's bounds so that it opens on a value its field accepts; a relief with
    // no extent in Z starts at 0.1.
    x = std::clamp(frame[1].X - frame[0].X, 0.1f, 10000.0f);
    y = std::clamp(frame[1].Y - frame[0].Y, 0.1f, 10000.0f);
    z = std::clamp(frame[1].Z - frame[0].Z, 0.1f, 10000.0f);
  } else {
    x = y = z = 100.0f;
  }
  RunScaleWindow(mode, keepView, x, y, z, exitCode);
}

// For callers that use the percentages themselves: it starts from their values, shows no relief
// information and writes no header.
void ScalePercentDialog(float& x, float& y, float& z, uint8_t& exitCode) {
  x = std::clamp(x, 1.0f, 10000.0f);
  y = std::clamp(y, 1.0f, 10000.0f);
  z = std::clamp(z, 1.0f, 10000.0f);
  RunScaleWindow('S', 1, x, y, z, exitCode);
}

void ScaleReliefHeader(char mode, float x, float y, float z) {
  const std::string name = CurrentReliefName();
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  CheckReliefHeader(h);
  // A float relief has its heights rewritten: one shorter than its header
  // is refused before anything is written.
  if (h.Flag == kFloatReliefFlag && !ReliefFileComplete(name)) {
    ShowError(kTextReadError);
    return;
  }
  // Scales the sizes in `h`, and for a float relief the heights in the file as well. That is why
  // the file's length is checked above, before this call.
  if (ScaleHeaderSizes(name, h, mode, x, y, z) == 0) {
    // The float heights could not be rewritten: the relief stays as it was.
    ShowError(kTextWriteError);
    return;
  }
  // The step may have changed, so the range in units is worked out again from the counts: count
  // 100 at step 0.5 is 50. A float relief keeps the range as the scaling call left it.
  if (h.Flag != kFloatReliefFlag) {
    h.MinZ = float(h.MinHeight) * h.HeightStep;
    h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  }
  WriteReliefFileHeader(name, h);
}

// Chooses the step so that the whole range of counts spans `height`: counts 100 to 300 and a
// height of 50 give 50 / 200 = 0.25. The cells stay untouched.
void SetReliefHeightStep(float height) {
  const std::string name = CurrentReliefName();
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // Kept in 32 bits because the range can reach 65535, twice what a 16-bit count holds.
  const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
  // A range of 0 or 1 is not divided by: the height itself becomes the step, which also avoids a
  // division by zero.
  h.HeightStep = range >= 2 ? height / float(range) : height;
  h.MinZ = float(h.MinHeight) * h.HeightStep;
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  WriteReliefFileHeader(name, h);
}

void HeightStepsCommand() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
  std::string shown;
  RealToText(0, 3, shown, float(range));
  TFieldDescArray f;
  f[0].Label = GetText(kLevelsLabel, -29);
  f[0].Kind = 'S';
  f[0].Max = 65535;
  f[0].Min = 1;
  f[0].Width = 8;
  f[0].Decimals = 0;
  // The title shows the true range, while the field starts from the clamped one, so a flat relief
  // shows 0 but offers 1.
  f[0].Value = float(std::clamp(range, 1, 65535));
  ReliefFileRoutines().RunFieldDialogPlain(GetText(kLevelsTitle, -39) + " " + shown, f, 1);
  // The dialog hands back its exit code in the Decimals field of the last record, not in the field
  // that was edited.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  QuantizeReliefCommand(int32_t(std::nearbyint(f[0].Value)));
}

void QuantizeReliefCommand(int32_t levels) {
  QuantizeRelief(levels);
  RedrawRelief();
}

void QuantizeRelief(int32_t levels) {
  levels = std::clamp(levels, 1, 65535);
  // The relief is read from its backup and written anew under its own name, so the old one stays
  // at hand until the result is judged at the end.
  MoveReliefToBackup();
  // A rename that failed leaves the relief in place, not to be written over.
  if (FileExists(CurrentReliefName())) return;
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(ReliefBackupName(), in, h, CurrentReliefName(), out)) {
    KeepReliefPassResult(false);
    return;
  }
  CheckReliefHeader(h);
  const int32_t min = h.MinHeight;
  // Taken from the old heights before MaxHeight is replaced below; the cells are scaled by this
  // old range.
  const int32_t range = int32_t(h.MaxHeight) - min;
  // A flat relief has no range to divide: it stays as it is.
  const bool flat = range <= 0;
  // The new counts run from min to min + levels - 1, capped at the 16-bit limit. With min 100 and
  // 11 levels the highest is 110. The step is not changed, so MinZ and MaxZ follow from the new
  // counts.
  if (!flat) h.MaxHeight = int16_t(std::min(32767, min + levels - 1));
  h.MinZ = float(h.MinHeight) * h.HeightStep;
  h.MaxZ = float(h.MaxHeight) * h.HeightStep;
  bool ok = WriteExactly(out, &h, sizeof h);
  std::vector<int16_t> row(h.Columns);
  const uint32_t bytes = uint32_t(row.size()) * 2;
  for (int32_t r = 0; ok && r < h.Rows; ++r) {
    if (!ReadExactly(in, row.data(), bytes)) break;
    // Cells below kLowestSetCell pass through unchanged. For counts 100 to 1100 and 11 levels, 600
    // becomes 100 + 500 / 1000 x 10 = 105. One level turns each set cell into min. A flat relief
    // is copied row by row.
    if (!flat)
      for (int16_t& c : row)
        if (c >= kLowestSetCell)
          c = int16_t(std::min<int64_t>(
              32767, min + RoundCount(double(c - min) / range * (levels - 1))));
    ok = WriteExactly(out, row.data(), bytes);
  }
  // Both files are closed before KeepReliefPassResult decides whether the result or the backup
  // stands as the relief.
  Close(in);
  Close(out);
  // A result written short never stands for the relief.
  KeepReliefPassResult(ok);
}

void DoubleReliefResolution(const std::string& fileName) {
  DeleteReliefTempFiles();
  // Either way the source ends up under the backup name, leaving `fileName` free for the result. A
  // file other than the current relief thus goes through the same backup name.
  if (fileName == CurrentReliefName())
    MoveReliefToBackup();
  else
    RenameWorkFile(fileName, ReliefBackupName());
  DoubleReliefFile(ReliefBackupName(), fileName);
  // Only the current relief is on display, so another file is doubled without a redraw.
  if (fileName == CurrentReliefName())
    ReliefFileRoutines().RedrawDrawing(fileName, kReliefView);
}

}  // namespace zarn
