/*
 * Runs the tool correction of the current relief: a dialog picks a tool, a correction kind and a
 * J/N answer, then the relief is recomputed for that tool's shape from its backup. The dialog
 * keeps its state in one TCorrectionDialog, which the parameterless paint routine reaches through
 * Shown, so that pointer must be set before the window opens and cleared before the state is
 * freed. Starting values come from the relief pass section and go back there only when the dialog
 * is accepted with a usable tool. The command touches the relief only after that, and renames the
 * backup back if the filter reports an error.
 */
#include "relief/milling/tool_correction_command.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "raster/patterns/relief_milling_steps.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr int16_t kTitleText = 681, kToolText = 682, kKindText = 683, kAnswerText = 673;
constexpr int16_t kAnswerQuestion = 690;
constexpr uint8_t kReliefView = 7;
constexpr float kTitleVersion = 8011;
constexpr int16_t kLastTool = 199;
constexpr int16_t kKindMenuColumn = 56;
constexpr uint16_t kNeededToolValues = 30;  // radius, both feeds, changer station
constexpr uint8_t kDialogCursorMode = 4;
constexpr int16_t kBlack = 274, kWhite = 15;  // colour numbers

// The window: nine text rows at the left, the value rows 12 to 14.
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160, kBottom = 303;
constexpr int16_t kFirstValueRow = 12;
constexpr int16_t kValueColumn = 20;
constexpr int16_t kValueWidth = 8;

struct TCorrectionDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, ToolArea, ValueRows[3];
  int32_t Tool = 0;
  int16_t Kind = kExactToolCorrection;
  char Answer = 'J';
  // The number DrawTool last handled; the dialog loop redraws the picture when Tool differs from
  // it. -1 matches no tool, because Tool starts at 0 or above.
  int32_t ShownTool = -1;
  TToolRec ToolRec{};
  // The section as read, kept whole so that bytes the dialog does not edit are written back
  // unchanged.
  uint8_t Section[kReliefPassBytes]{};
};

// The dialog being shown, for its paint routine.
TCorrectionDialog* Shown = nullptr;

// Rows count from 1: r = 1 gives text row 12, r = 3 gives 14. Times 16 pixels, that is y 192 to
// 224, inside the window.
int16_t ValueRow(int r) { return int16_t(kFirstValueRow + r - 1); }

// The tool is a 16-bit number in bytes 0 and 1, the kind one signed byte. A negative tool becomes
// 0, and an answer other than 'N' becomes 'J'.
void ReadPassValues(TCorrectionDialog& d) {
  ReadSection(kReliefPassSection, d.Section, kReliefPassBytes);
  int16_t tool;
  std::memcpy(&tool, d.Section, sizeof tool);
  d.Tool = tool < 0 ? 0 : tool;
  d.Kind = int8_t(d.Section[kPassKindByte]);
  d.Answer = char(d.Section[kPassAnswerByte]) == 'N' ? 'N' : 'J';
}

std::string ValueText(const TCorrectionDialog& d, int r) {
  std::string t;
  if (r == 1)
    LongToText(d.Tool, kValueWidth, t);
  else if (r == 2)
    LongToText(d.Kind, kValueWidth, t);
  else
    YesNoText(d.Answer, t);
  return t;
}

// Marks the row numbered current; 0 matches none, which is how the paint routine calls it.
void DrawValues(const TCorrectionDialog& d, int current) {
  for (int r = 1; r <= 3; ++r) {
    const TButtonRec& b = d.ValueRows[r - 1];
    DrawInsetField(int16_t(b.X1), int16_t(b.Y1), int16_t(b.X2), int16_t(b.Y2), 1);
    WriteTextCell(kValueColumn, ValueRow(r), ValueText(d, r), r == current, kBlack, kWhite);
  }
}

void DrawTool(TCorrectionDialog& d) {
  const TButtonRec& a = d.ToolArea;
  // Noted before the range check, so that a number without a tool gives one empty field instead of
  // a redraw on each pass of the loop.
  d.ShownTool = d.Tool;
  if (d.Tool < 0 || d.Tool > kLastTool) {
    DrawInsetField(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), int16_t(a.Y2), 1);
    return;
  }
  GetToolRec(d.ToolRec, int16_t(d.Tool));
  DrawToolPicture(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), 0, d.ToolRec, int16_t(a.Y2));
}

void PaintDialog() {
  if (Shown == nullptr) return;
  TCorrectionDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTitleText, -39));
  // Cancel and Ok get their areas from these draw calls, not from Place, so the dialog must be
  // painted once before TakeClick can test them.
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  SetColor(kBlack);
  SetTransparentText(true);
  const int16_t labels[] = {kToolText, kKindText, kAnswerText};
  for (int r = 1; r <= 3; ++r)
    OutTextArial(w.X1 + 8, ValueRow(r) * 16, GetText(labels[r - 1], -39));
  DrawValues(d, 0);
  DrawTool(d);
}

// Text cells are 8 by 16 pixels. The first value row covers x 158 to 225 and y 191 to 208,
// slightly more than its eight characters.
void Place(TCorrectionDialog& d) {
  const TWindowRec& w = d.Window;
  for (int r = 1; r <= 3; ++r) {
    const int32_t y = ValueRow(r) * 16;
    d.ValueRows[r - 1] = ActiveButton(kValueColumn * 8 - 2, y - 1,
                                      (kValueColumn + kValueWidth) * 8 + 1, y + 16);
  }
  d.ToolArea = ActiveButton(w.X1 + 256, w.Y1 + 28, w.X2 - 8, w.Y2 - 6);
}

void ChooseTool(TCorrectionDialog& d) {
  int16_t n = int16_t(std::clamp<int32_t>(d.Tool, 0, kLastTool));
  EditToolTable(n, kLastTool, kListPlain);
  d.Tool = n;
  // Drawn even when the number stayed the same, since the loop compares numbers only.
  DrawTool(d);
}

// Edits the current row; the exit code of its field.
uint8_t EditRow(TCorrectionDialog& d, int row) {
  uint8_t exit = kExitNone;
  const int16_t r = ValueRow(row);
  if (row == 1) {
    EditLongField(d.Tool, kLastTool, 0, kValueColumn, r, exit);
    // Paging steps through the tools and stops at 0 and kLastTool; the loop then sees the changed
    // number and draws the new picture.
    if (exit == kExitPageDown) d.Tool = std::max<int32_t>(d.Tool - 1, 0);
    if (exit == kExitPageUp) d.Tool = std::min<int32_t>(d.Tool + 1, kLastTool);
    if (exit == kExitF2) ChooseTool(d);
  } else if (row == 2) {
    // The stored byte can hold other values, so the kind is brought into range before it is
    // edited.
    int32_t kind = std::clamp<int32_t>(d.Kind, kExactToolCorrection, kTipToolCorrection);
    EditLongField(kind, kTipToolCorrection, kExactToolCorrection, kValueColumn, r, exit);
    d.Kind = int16_t(kind);
    if (exit == kExitF2) ChooseToolCorrectionKind(kKindMenuColumn, d.Kind);
  } else {
    std::string yes, no;
    YesNoText('J', yes);
    YesNoText('N', no);
    EditLetterChoice(d.Answer, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                     kValueColumn, r, exit);
    if (exit == kExitF2) {
      // The menu works on a copy, so a result other than J or N leaves the answer as it was.
      char a = d.Answer;
      AskYesNoMenu(kRight, int16_t(r * 16), GetText(kAnswerQuestion, -39), a);
      if (a == 'J' || a == 'N') d.Answer = a;
    }
  }
  // Only "N" reduces the relief first; whatever else stands shows and acts
  // as "J".
  if (d.Answer != 'N') d.Answer = 'J';
  return exit;
}

// A left click: the exit code it gives (0: the dialog goes on), and the row
// it makes current.
uint8_t TakeClick(TCorrectionDialog& d, int& row) {
  // The position is taken before the wait below, so moving the mouse until the release does not
  // change what was clicked.
  const int16_t x = MouseX, y = MouseY;
  if (ButtonContains(d.Cancel, x, y)) return kCorrectionCancelled;
  if (ButtonContains(d.Ok, x, y)) return kCorrectionAccepted;
  WaitMouseRelease();
  if (ButtonContains(d.ToolArea, x, y)) {
    ChooseTool(d);
    return 0;
  }
  // A click on a value only makes its row current; the next pass of the loop edits it.
  for (int r = 1; r <= 3; ++r)
    if (ButtonContains(d.ValueRows[r - 1], x, y)) row = r;
  return 0;
}

}  // namespace

// The stored section supplies the starting kind, answer and tool in place of the caller's. The
// results are filled in after a cancel too, so the caller must test exitCode first.
void ToolCorrectionDialog(int16_t& kind, char& answer, TReliefHeader& header, TToolRec& tool,
                          uint8_t& exitCode) {
  ReadCurrentReliefHeader(header);
  ShowCurrentReliefInfo(0);
  HideCursor();
  CursorMode = kDialogCursorMode;
  auto d = std::make_unique<TCorrectionDialog>();
  d->Kind = kind;
  d->Answer = answer;
  d->ToolRec = tool;
  // The stored values are read once: a repaint must not undo an edit.
  ReadPassValues(*d);
  TWindowRec& w = d->Window;
  w.X1 = kLeft;
  w.X2 = kRight;
  w.Y1 = kTop;
  w.Y2 = kBottom;
  w.Rows = 9;
  Place(*d);
  Shown = d.get();
  OpenWindowWithPaint(PaintDialog, w);
  PaintDialog();
  ShowArrowCursor();

  int row = 1;
  exitCode = 0;
  while (exitCode != kCorrectionCancelled && exitCode != kCorrectionAccepted) {
    if (d->Tool != d->ShownTool) DrawTool(*d);
    DrawValues(*d, row);
    const uint8_t exit = EditRow(*d, row);
    // Tested before the field's exit code, so that a click is handled as a click and whatever
    // ended the field is ignored.
    if (MouseButtonState == kButtonLeft) {
      exitCode = TakeClick(*d, row);
      continue;
    }
    if (ViewInterrupt != 0) {
      // A close request of the main window ends nothing here.
      ViewInterrupt = 0;
      exitCode = 0;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      // Enter only moves down and stays on the third row; F1 or the Ok button accepts.
      case kExitDown: row = std::min(row + 1, 3); break;
      case kExitUp: row = std::max(row - 1, 1); break;
      case kExitCancel: exitCode = kCorrectionCancelled; break;
      case kExitF1: exitCode = kCorrectionAccepted; break;
      default: break;
    }
  }

  kind = d->Kind;
  answer = d->Answer;
  // Read again because a number typed just before Ok ends the loop before DrawTool runs, leaving
  // the previous tool in ToolRec.
  GetToolRec(d->ToolRec, int16_t(std::clamp<int32_t>(d->Tool, 0, kLastTool)));
  tool = d->ToolRec;
  // A tool that fails this check turns acceptance into a cancel: nothing is stored and the command
  // leaves the relief alone.
  if (exitCode != kCorrectionCancelled && !CheckToolValues(tool, kNeededToolValues))
    exitCode = kCorrectionCancelled;
  if (exitCode != kCorrectionCancelled) {
    const int16_t number = int16_t(d->Tool);
    std::memcpy(d->Section, &number, sizeof number);
    // Byte 2 is shared: the milling-plan wizard writes 2 (exact shape) into
    // it whenever it opens, so its choice replaces this one.
    d->Section[kPassKindByte] = uint8_t(int8_t(d->Kind));
    d->Section[kPassAnswerByte] = uint8_t(d->Answer);
    WriteSection(kReliefPassSection, d->Section, kReliefPassBytes);
  }
  CloseWindowWithPaint(w);
  Shown = nullptr;
  CloseReliefInfo();
}

void ReliefToolCorrectionCommand() {
  if (!ReliefPresent()) return;
  int16_t kind = kExactToolCorrection;
  char answer = 'J';
  TReliefHeader header{};
  TToolRec tool{};
  uint8_t exitCode = 0;
  ToolCorrectionDialog(kind, answer, header, tool, exitCode);
  if (exitCode == kCorrectionCancelled) return;
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  DrawIdleStatusLine();
  StartWorkTimer();
  // The filter reads the backup and writes the current relief, so it does not overwrite its own
  // source.
  SaveReliefBackup();
  ToolShapeReliefWithAllowance(ReliefBackupName(), CurrentReliefName(), tool.TipRadius,
                               tool.FlankAngle, tool.BallRadius, tool.ShaftRadius, kind,
                               answer == 'N' ? 1 : 0);
  const int32_t result = TakeReliefResult();
  // Any result but 0 discards what the filter wrote, which frees the name for the backup to be
  // renamed back. The redraw below then shows the former relief.
  if (result != 0) {
    ShowReliefResultMessage(result);
    DeleteFileIfExists(CurrentReliefName());
    RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  }
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  ShowWorkTime();
  UpdateWindowTitle(kTitleVersion);
}

}  // namespace zarn
