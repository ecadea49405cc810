// Limits and borders of the current relief (see relief_limits.h).
#include "relief/filter/relief_limits.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/construct/free_contours_copy.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/level_chooser.h"
#include "relief/texture/relief_border_floor.h"
#include "relief/texture/relief_crop.h"
#include "relief/texture/relief_pickers.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kMenuTitle = 959, kMenuLine1 = 2186, kMenuLine2 = 2187;
constexpr int16_t kExtractText = 1211, kBorderText = 1212, kUpperText = 1213, kLowerText = 1214;
constexpr int16_t kBorderTitle = 1750, kWidthText = 1751, kSwitchText = 1752, kLevelText = 1753;
constexpr uint8_t kLevelChosen = 2, kLevelCancelled = 3;
constexpr int16_t kBlack = 274, kWhite = 15, kGrey = 7;
constexpr uint8_t kDialogCursorMode = 4;
constexpr int16_t kIntermediateColour = 11;
constexpr uint8_t kCopyDrawn = 4;

// The border window: 11 rows from Y 160, the fields in its rows 7 to 9.
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160, kBottom = 328;
// Works out to text row 17 (160 / 16 + 7). Rows are 16 pixels high, so the three fields start at Y
// 272, 288 and 304, inside the window that ends at 328.
constexpr int16_t kFirstFieldRow = kTop / 16 + 7;
constexpr int16_t kValueColumn = 31;
constexpr int16_t kValueWidth = 8;

// Levels shown to the user carry the header's Z offset only while the Z warning is on. A level
// turned back into a count must take off the same amount, so both directions have to go through
// this one test.
float ZOffsetIfShown(const TReliefHeader& h) { return ZWarning != 0 ? h.ZOffset : 0.0f; }

void LogLimitAction(const char* what) {
  AppendLogLine(uint16_t(CommandCode), GetTimeText() + " " + what);
}

void RedrawRelief() { SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView); }

// Working copy of the border settings together with the window and its click areas. The caller's
// values are written back only after the window has closed. Mode holds nothing but 'J' or 'N'.
struct TBorderDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, Fields[3];
  float Width = 0, Level = 0, Lower = 0, Upper = 0;
  char Mode = 'N';
};

// The paint routine takes no argument, so it finds its dialog through this pointer. It is set
// before the window opens and is null whenever no border dialog is up, which makes a paint call do
// nothing.
TBorderDialog* Shown = nullptr;

// Fields are numbered from 1 here and in the edit loop, so field 1 lies in row 17 and field 3 in
// row 19; only the Fields array is indexed from 0.
int16_t FieldRow(int f) { return int16_t(kFirstFieldRow + f - 1); }

std::string FieldText(const TBorderDialog& d, int f) {
  std::string t;
  if (f == 1) {
    RealToText(kValueWidth, 3, t, d.Width);
  } else if (f == 2) {
    YesNoText(d.Mode, t);
  } else {
    RealToText(kValueWidth, 3, t, d.Level);
  }
  return t;
}

// Redraws the three fields with the one being edited highlighted; current 0 highlights none, as in
// the first painting of the window.
void DrawFields(const TBorderDialog& d, int current) {
  for (int f = 1; f <= 3; ++f) {
    const TButtonRec& b = d.Fields[f - 1];
    DrawInsetField(int16_t(b.X1), int16_t(b.Y1), int16_t(b.X2), int16_t(b.Y2), 1);
    // The level is greyed while the edge is repeated: it is not used then.
    const int16_t ink = f == 3 && d.Mode == 'J' ? kGrey : kBlack;
    WriteTextCell(kValueColumn, FieldRow(f), FieldText(d, f), f == current, ink, kWhite);
  }
}

// Paints the whole window from the dialog behind Shown. It also hands the Cancel and Ok records to
// the button routines; nothing else here fills them, so a painting has to come before the edit
// loop tests clicks against them.
void PaintBorderDialog() {
  if (Shown == nullptr) return;
  TBorderDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kBorderTitle, -20));
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  DrawBitmapResource((w.X1 + w.X2) / 2 - 96, w.Y1 + 35, 192, 63, "RelRandBild",
                     platform::kRop3SrcCopy);
  DrawGrooveLine(int16_t(w.X1 + 4), int16_t(w.Y1 + 105), int16_t(w.X2 - 4));
  SetColor(kBlack);
  SetTransparentText(true);
  const int16_t labels[3] = {kWidthText, kSwitchText, kLevelText};
  for (int f = 1; f <= 3; ++f)
    OutTextArial(w.X1 + 8, FieldRow(f) * 16, GetText(labels[f - 1], -29));
  DrawFields(d, 0);
}

// Edits one field in place in the dialog record and returns the key code that ended the edit,
// which the loop in BorderDialog turns into a move or an exit. The level is held between the
// lowest and highest level of the relief, the width between 0 and 10000.
uint8_t EditBorderField(TBorderDialog& d, int f) {
  uint8_t exit = kExitNone;
  const int16_t r = FieldRow(f);
  if (f == 1) {
    EditRealField(d.Width, kValueColumn, r, 10000.0f, 0.0f, 3, exit);
  } else if (f == 2) {
    std::string yes, no;
    YesNoText('J', yes);
    YesNoText('N', no);
    EditLetterChoice(d.Mode, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                     kValueColumn, r, exit);
    // Whatever else the letter choice leaves behind counts as 'N', so the greying, the skipping of
    // field 3 and the border routine have just two cases to tell apart.
    if (d.Mode != 'J') d.Mode = 'N';
  } else {
    EditRealField(d.Level, kValueColumn, r, d.Upper, d.Lower, 3, exit);
  }
  return exit;
}

}  // namespace

float ReliefCountLevel(const TReliefHeader& header, int32_t count) {
  return float(count) * header.HeightStep + ZOffsetIfShown(header);
}

void ReliefLimitsMenu(uint8_t fieldDialog) {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(kMenuTitle, -10);
  menu.Picture = "ReliefGrenzen";
  menu.PictureWidth = 40;
  menu.PictureHeight = 40;
  TMenuInfoLines lines{};
  lines[0] = GetText(kMenuLine1, -39);
  lines[1] = GetText(kMenuLine2, -39);
  menu.InfoLines = &lines;
  const struct {
    int16_t Text;
    const char* Icon;
  } items[4] = {{kExtractText, "Auszug"},
                {kBorderText, "RandAdd"},
                {kUpperText, "GrenzeOben"},
                {kLowerText, "GrenzeUnten"}};
  // Menu entries count from 1, so array element i becomes item i + 1; the case numbers below rely
  // on this order.
  for (int i = 0; i < 4; ++i) {
    menu.Items[size_t(i + 1)] = GetText(items[i].Text, -20);
    menu.Icons[size_t(i + 1)] = items[i].Icon;
  }
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      ExtractReliefPartCommand();
      LogLimitAction("Auszug XY");
      break;
    case 2:
      if (fieldDialog != 0)
        AddBorderCommandFields();
      else
        AddBorderCommand();
      LogLimitAction("Rand addieren");
      break;
    case 3:
      LimitCommand(kThroughBackupBit);
      LogLimitAction("Grenze Oben");
      break;
    case 4:
      LimitCommand(kThroughBackupBit | kLowerLimitBit);
      LogLimitAction("Grenze Unten");
      break;
    default: break;
  }
}

// A cancelled drag returns before the range is written, so the caller must look at ok before it
// uses cells.
void PickReliefRectangle(TReliefCellRange& cells, bool& ok) {
  TBoxRec box{};
  uint8_t given = 0;
  InputWindowRect(box, given);
  ok = given != 0;
  if (!ok) return;
  DrawBox(box);
  cells = CurrentReliefCellRange(box);
}

// The rectangle is picked before any file is touched, so a cancelled pick leaves both the relief
// and its backup alone. After that the relief is moved away and the pass reads the backup while it
// writes the current name, so source and target are never the same file.
void ExtractReliefPartCommand() {
  TReliefCellRange cells;
  bool ok = false;
  PickReliefRectangle(cells, ok);
  if (!ok) return;
  DeleteReliefTempFiles();
  MoveReliefToBackup();
  // A rename that failed leaves the relief in place, not to be cut over.
  if (FileExists(CurrentReliefName())) return;
  if (KeepReliefPassResult(RunReliefPass(ReliefBackupName(), CurrentReliefName(), cells, 1, 0)))
    RedrawRelief();
}

// Mode bit 0 picks which end of the height range is replaced by the chosen level; the other end
// stays at the header's own minimum or maximum. Return value true means that the cut was started,
// since a failure inside CutReliefAtLevels is not passed on.
bool LimitCommand(uint8_t mode) {
  int32_t h = 0, colour = 0;
  if (!PickReliefPoint(h, colour, 1, ZWarning)) return false;
  TReliefHeader header{};
  ReadCurrentReliefHeader(header);
  const float zoff = ZOffsetIfShown(header);
  const float step = header.HeightStep;
  // The proposal lies one count above the picked cell: count 120 with a step of 0.01 and no offset
  // proposes 1.21.
  float level = float(h + 1) * step + zoff;
  uint8_t exitCode = 0;
  LevelChooser(level, int16_t(mode & kLowerLimitBit), header, exitCode,
               zoff + float(header.MinHeight) * step, zoff + float(header.MaxHeight) * step);
  bool applied = false;
  // Written as !(step > 0) so that a zero, negative or NaN step also ends here; the level is
  // divided by the step below.
  if (exitCode == kLevelCancelled || !(step > 0)) {
    DrawCurrentRelief();
  } else {
    // Takes the offset off again before dividing, then rounds to the nearest count, because the
    // float quotient may fall just short of a whole number. A level of 1.21 with a step of 0.01
    // gives count 121 where plain truncation could give 120.
    const int32_t at = int32_t(std::nearbyint((level - zoff) / step));
    if ((mode & kLowerLimitBit) == 0)
      CutReliefAtLevels(header.MinHeight, at, mode);
    else
      CutReliefAtLevels(at, header.MaxHeight, mode);
    applied = true;
  }
  ClearStatusLine();
  return applied;
}

// Rewrites the relief by one of two routes. Through the backup, the relief is moved first and has
// to be restored when the rebase fails. Through the scratch file, the current relief stays in
// place until the rebase has succeeded and is only then replaced, so a failure needs no restoring.
// Both routes end in a redraw.
void CutReliefAtLevels(int32_t low, int32_t high, uint8_t mode) {
  HideCursor();
  if ((mode & kThroughBackupBit) != 0) {
    MoveReliefToBackup();
    RebaseReliefHeights(ReliefBackupName(), CurrentReliefName(), low, 0, high);
    // A failed rebase deletes its target: the relief comes back.
    if (ReliefState != 0) RestoreReliefBackup();
  } else {
    const std::string scratch = WorkFolder + "RELAR2.TMR";
    RebaseReliefHeights(CurrentReliefName(), scratch, low, 1, high);
    if (ReliefState == 0) RenameWorkFile(scratch, CurrentReliefName());
  }
  RedrawRelief();
}

// Opens the chooser at the highest level, with the relief's own range as limits. The returned
// level and exit code are ignored, so whatever is entered has no effect on the file.
void ShowReliefLevels() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  float level = ReliefCountLevel(h, h.MaxHeight);
  uint8_t exitCode = 0;
  LevelChooser(level, -1, h, exitCode, ReliefCountLevel(h, h.MinHeight), level);
  DrawCurrentRelief();
}

// Runs the window until it is cancelled or accepted. Width, level and mode are written back in
// both cases, so a caller must check exitCode before it uses them.
void BorderDialog(float& width, float& level, char& mode, uint8_t& exitCode, float lower,
                  float upper) {
  HideCursor();
  ShowCurrentReliefInfo(0);
  CursorMode = kDialogCursorMode;
  auto d = std::make_unique<TBorderDialog>();
  d->Width = width;
  d->Level = level;
  d->Mode = mode == 'J' ? 'J' : 'N';
  d->Lower = lower;
  d->Upper = upper;
  TWindowRec& w = d->Window;
  w.X1 = kLeft;
  w.X2 = kRight;
  w.Y1 = kTop;
  w.Y2 = kBottom;
  w.Rows = 11;
  // Each click area reaches slightly beyond its text cells. For field 1 this is X 246 to 313 and Y
  // 271 to 288, around 8 columns of 8 pixels starting at column 31.
  for (int f = 1; f <= 3; ++f) {
    const int32_t y = FieldRow(f) * 16;
    d->Fields[f - 1] =
        ActiveButton(kValueColumn * 8 - 2, y - 1, (kValueColumn + kValueWidth) * 8 + 1, y + 16);
  }
  Shown = d.get();
  OpenWindowWithPaint(PaintBorderDialog, w);
  PaintBorderDialog();
  ShowArrowCursor();
  int field = 1;
  exitCode = 0;
  while (exitCode != kBorderCancelled && exitCode != kBorderAccepted) {
    // The level cannot be entered while the edge is repeated.
    if (field == 3 && d->Mode == 'J') field = 2;
    DrawFields(*d, field);
    const uint8_t exit = EditBorderField(*d, field);
    // A pressed button is handled before the key code, and the continue keeps that code from also
    // moving the field. A click outside every field and button leaves the field as it is.
    if (MouseButtonState == kButtonLeft) {
      const int16_t x = MouseX, y = MouseY;
      if (ButtonContains(d->Cancel, x, y)) {
        exitCode = kBorderCancelled;
      } else if (ButtonContains(d->Ok, x, y)) {
        exitCode = kBorderAccepted;
      } else {
        // Waits for the release so that the next pass does not see the same press again and end
        // the new field at once.
        WaitMouseRelease();
        for (int f = 1; f <= 3; ++f)
          if (ButtonContains(d->Fields[f - 1], x, y)) field = f;
      }
      continue;
    }
    // An edit ended by a view interrupt is no answer from the user: the flag is cleared and the
    // same field is entered again, with what was typed kept in the dialog record.
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      case kExitDown: field = std::min(field + 1, 3); break;
      case kExitUp: field = std::max(field - 1, 1); break;
      case kExitCancel: exitCode = kBorderCancelled; break;
      case kExitF1: exitCode = kBorderAccepted; break;
      default: break;
    }
  }
  CloseWindowWithPaint(w);
  // Must be cleared before the function returns, because the dialog record is freed then and a
  // later paint call would follow a dangling pointer.
  Shown = nullptr;
  CloseReliefInfo();
  width = d->Width;
  level = d->Level;
  mode = d->Mode;
  // Turns an accepted width of zero, or a NaN, into a cancel, so callers need only the one test on
  // exitCode.
  if (!(width > 0)) exitCode = kBorderCancelled;
}

// Proposes the lowest level of the relief for the border. Level and limits include the Z offset
// while the Z warning is on; AddBorderToReliefFile takes it off again.
void AddBorderCommand() {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  float width = 0;
  char mode = 'N';
  const float lower = ReliefCountLevel(h, h.MinHeight);
  const float upper = ReliefCountLevel(h, h.MaxHeight);
  float level = lower;
  uint8_t exitCode = 0;
  BorderDialog(width, level, mode, exitCode, lower, upper);
  if (exitCode == kBorderCancelled) return;
  DeleteReliefTempFiles();
  // AddBorderToCurrentRelief does nothing while an error code is pending, so one left by an
  // earlier command has to be cleared first.
  PendingErrorCode = 0;
  AddBorderToCurrentRelief(mode, level, width);
}

void AddBorderCommandFields() {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  // This dialog works without the Z offset, whatever the Z-warning setting.
  const float lower = float(h.MinHeight) * h.HeightStep;
  const float upper = float(h.MaxHeight) * h.HeightStep;
  TFieldDescArray f;
  f[0].Label = GetText(kWidthText, -29);
  f[0].Kind = 'S';
  f[0].Max = 9999.999f;
  f[0].Min = 0;
  f[0].Width = 8;
  f[0].Decimals = 3;
  f[0].Value = 0;
  f[1].Label = GetText(kSwitchText, -29);
  f[1].Kind = 'B';
  f[1].Max = 1;
  f[1].Min = 0;
  f[1].Width = 5;
  f[1].Decimals = 0;
  f[1].Value = 0;
  f[2].Label = GetText(kLevelText, -29);
  f[2].Kind = 'S';
  f[2].Max = upper;
  f[2].Min = lower;
  f[2].Width = 8;
  f[2].Decimals = 3;
  f[2].Value = lower;
  RunFieldDialogPicture(GetText(kBorderTitle, -20), f, 3, "RelRandBild", 192, 63);
  // The dialog's exit code comes back in the Decimals member of the last record of the array, not
  // in one of the three fields filled above.
  if (f[kFieldRecordCount - 1].Decimals == kBorderCancelled) return;
  // A border of no width would still be widened to one cell: refused as in
  // the own dialog.
  if (!(f[0].Value > 0)) return;
  // The switch comes back as a float, so it is split at one half: 1 becomes 'J' and 0 becomes 'N'.
  const char mode = f[1].Value >= 0.5f ? 'J' : 'N';
  DeleteReliefTempFiles();
  PendingErrorCode = 0;
  AddBorderToCurrentRelief(mode, f[2].Value, f[0].Value);
}

// The state is reset before the work, because a value left by an earlier command would look like a
// failure below and put the old relief back over a good result. The redraw runs in either case, as
// the file under the current name has changed or been restored.
void AddBorderToCurrentRelief(char mode, float level, float width) {
  if (PendingErrorCode != 0) return;
  ReliefState = 0;
  MoveReliefToBackup();
  AddBorderToReliefFile(mode, ReliefBackupName(), CurrentReliefName(), level, width);
  // The border routine reports through the relief state alone: either way
  // of failing brings the relief back.
  if (PendingErrorCode > 0 || ReliefState != 0) RestoreReliefBackup();
  RedrawRelief();
}

// The border is filled in the file's own heights, so a level given with the offset is lowered
// first: 3.0 with a source offset of 2 becomes 1.0.
void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width) {
  if (ZWarning != 0) level -= ZOffsetOfReliefFile(sourceName);
  ExtendReliefBorder(sourceName, targetName, mode, level, width);
}

float ZOffsetOfReliefFile(const std::string& name) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // An infinite or NaN offset counts as 0; subtracted from a level it would otherwise make the
  // level unusable.
  return std::isfinite(h.ZOffset) ? float(h.ZOffset) : 0.0f;
}

// Order matters here: the user's selection is dealt with first, then the free contours are copied,
// and only then does the pick move contours out of the intermediate file. They are given back
// after the cut, which works from the selection.
void ExtractByContoursCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  // The picked contours go back by an append; should that fail, from a
  // whole copy of the free contours kept before the pick.
  TFreeContoursCopy freeCopy;
  // The pick goes into the selection: a selection of the user's there is
  // kept (text 8 shown) and never taken for the picked contours.
  if (!DiscardSelection() || !freeCopy.Keep()) return;
  PickFromIntermediate(1);
  // A selection file below 13 bytes is taken as nothing picked; the kept copy is put back and the
  // relief is not touched.
  if (GetFileSize(WorkFolder + "VekAR1.TMP") < 13) {
    freeCopy.PutBack();
    return;
  }
  CutReliefBySelection(1);
  RedrawCurrentView();
  freeCopy.GiveBack(WorkFolder + "VekAR1.TMP", WorkFolder + "VekArZw.TMP", kCopyDrawn,
                    kIntermediateColour);
}

}  // namespace zarn
