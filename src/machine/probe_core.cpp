/*
 * Carries out single probing steps for the edge and circle dialogs and draws the frame those
 * dialogs share. A step is either a driver search along an angle turned to the machine's axis
 * letters or a position the operator jogs to; both report success apart from the coordinates, so a
 * failed step is not mistaken for an edge. OpenProbeDialog must run first, because it fills in the
 * columns, rows and button boxes the other drawing functions read. Unmeasured values travel along
 * as kProbeNoValue until AcceptProbeResult decides what is handed back.
 */
#include "machine/probe_core.h"

#include <algorithm>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/machine_job.h"
#include "machine/run_status.h"
#include "machine/serial_link.h"
#include "ui/dialog_frames.h"
#include "ui/number_fields.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kDialogWidth = 384;
constexpr int16_t kDialogRows = 20;
constexpr int16_t kBlack = 274, kWhite = 261, kGrey = 272, kHighlight = 512, kPanel = 260;
// Edit values, probe, accept.
constexpr int16_t kButtonTexts[3] = {5934, 5941, 787};

}  // namespace

bool CanProbeAutomatically(const TMachineRec& machine) {
  if (machine.Type == 2 && machine.AutoProbing == 'J') return true;
  ShowWarning(GetText(3046, -39) + "\r\n" + GetText(3047, -39) + "\r\n" + GetText(3048, -39));
  return false;
}

float TurnProbeAngle(const TMachineRec& machine, float angle, bool& valid) {
  valid = true;
  float a = angle;
  // The two letters act in sequence, the second on what the first left. With 'X' and 'Y' neither
  // turns anything, so 270 degrees is only folded to -90 by the loops at the end.
  switch (machine.AxisLetters[0]) {
    case 'X': break;
    case 'Y': a -= 90; break;
    case 'x': a = -180 - a; break;
    case 'y': a += 90; break;
    default: valid = false; break;
  }
  switch (machine.AxisLetters[1]) {
    case 'X': a += 90; break;
    case 'Y': break;
    case 'x': a -= 90; break;
    case 'y': a = -a; break;
    default: valid = false; break;
  }
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

bool ProbeInDirection(uint8_t lift, TMachineRec& machine, float& x, float& y, float travel,
                      float angle, float startX, float startY, float startZ) {
  x = startX;
  y = startY;
  if (machine.Type != 2) return false;
  bool valid = true;
  const float turned = TurnProbeAngle(machine, angle, valid);
  // Answering yes goes on with the angle as far as the recognised letters have turned it.
  if (!valid) {
    bool yes = false;
    AskYesNoTwoLines(GetText(3049, -39), GetText(5935, -39), yes);
    if (!yes) return false;
  }
  // The driver call takes a Z result as well; it stays local, because callers get only X and Y.
  float z = startZ;
  const bool touched =
      McgProbeSearch(0, lift, machine, startX, startY, startZ, turned, travel, x, y, z);
  if (!touched) {
    // The search hands back the start point; that is no edge.
    x = startX;
    y = startY;
    if (MachineErrorWord != 0) ReportMachineError();
  }
  return touched;
}

bool TeachProbePosition(const std::string& title, TMachineRec& machine, float& x, float& y,
                        float& z) {
  TMachineJobRec job;
  float a = 0;
  // The window works on copies, so a cancelled one cannot disturb the caller's values.
  float tx = x, ty = y, tz = z;
  // The counter must be read before the window runs: only a change in it proves that the window
  // opened. The error code is cleared for the same reason, since a 1 left from earlier would make
  // a good position look cancelled.
  const uint32_t opened = LastJogWindow().openedCount;
  PendingErrorCode = 0;
  RunPositionInput(title, "", kJogX | kJogY | kJogZ | kJogEnabled | kJogNoParkQuestion,
                   machine.ReadProbePoints == 'J' ? kJogFollowMode : 0, tx, ty, tz, a, 0, machine,
                   job.Tools.data(), 0);
  // A window that never opened (wrong type, link failure) took nothing.
  const bool taken = PendingErrorCode != 1 && LastJogWindow().openedCount != opened;
  PendingErrorCode = 0;
  if (taken) {
    x = tx;
    y = ty;
    z = tz;
  }
  return taken;
}

uint8_t ButtonsAfterField(int16_t& x, int16_t& y) {
  x = MouseX;
  y = MouseY;
  const uint8_t button = MouseButtonState;
  return button != 0 ? button : PollMouse(x, y);
}

void AskAbortProbing(uint8_t& exit) {
  bool yes = false;
  AskYesNoText(29, yes);
  exit = yes ? 3 : 0;
}

std::string ProbeSideName(int16_t textNumber) {
  return " \"" + GetText(textNumber, -15) + "\"";
}

void OpenProbeDialog(const std::string& title, TProbeDialogRec& dialog) {
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  TWindowRec& w = dialog.Window;
  // The left edge is rounded down to a multiple of 8, because the text columns below are pixels
  // divided by 8. With a centre of 500 the edge moves from 308 to 304 and the labels start in
  // column 40.
  w.X1 = I16(std::max(0, (cx - kDialogWidth / 2) / 8 * 8));
  w.X2 = I16(w.X1 + kDialogWidth - 1);
  w.Y1 = I16(std::max(0, cy - 12 * 16));
  w.Y2 = I16(w.Y1 + kDialogRows * 16 - 1);
  w.Rows = kDialogRows;
  HideCursor();
  OpenWindow(w);
  DrawDialogFrame(w, title, true, dialog.Cancel, dialog.Ok);
  dialog.PictureX = I16(w.X1 + 16);
  dialog.PictureY = I16(w.Y1 + 40);
  dialog.LabelColumn = I16(w.X1 / 8 + 2);
  dialog.ValueColumn = I16((w.X1 + kDialogWidth - 80) / 8);
  dialog.FirstRow = I16(w.Y1 / 16 + 8);
  for (int i = 0; i < 3; ++i) {
    // The buttons are 28 pixels high at a pitch of 32, which leaves 4 pixels between them. The
    // first starts out pressed, since the dialog opens in value editing.
    const int16_t top = I16(w.Y1 + 36 + 32 * i);
    dialog.Buttons[size_t(i)] = ActiveButton(w.X2 - 132, top, w.X2 - 132 + 119, top + 27);
    DrawProbeButton(dialog, i, i == 0);
  }
}

void WriteProbeValue(const TProbeDialogRec& dialog, int16_t row, bool highlighted, float value) {
  HideCursor();
  const int16_t r = I16(dialog.FirstRow + row);
  DrawInsetCellField(dialog.ValueColumn, r, 8);
  std::string text;
  RealToText(8, 3, text, ProbeMeasured(value) ? value : 0.0f);
  const int16_t colour = !ProbeMeasured(value) ? kGrey : highlighted ? kHighlight : kBlack;
  WriteTextCellPlain(dialog.ValueColumn, r, text, colour, kWhite);
}

void ClearProbeRow(int16_t column, int16_t row, int16_t count) {
  // The text cell's box is lower than the tallest letters: a changing text
  // clears its whole band first.
  SetFillStyle(1, kWhite);
  DrawFilledRect(column * 8, row * 16 + 1, (column + count) * 8 - 1, row * 16 + 16);
}

void WriteProbeHint(const TProbeDialogRec& dialog, const std::string& text) {
  HideCursor();
  std::string shown = text.substr(0, std::min<size_t>(text.size(), 39));
  shown.resize(39, ' ');
  ClearProbeRow(dialog.LabelColumn, I16(dialog.FirstRow + 9), 39);
  WriteTextCellPlain(dialog.LabelColumn, I16(dialog.FirstRow + 9), shown, kBlack, kWhite);
}

void DrawProbeButton(TProbeDialogRec& dialog, int index, bool pressed) {
  HideCursor();
  DrawButton(GetText(kButtonTexts[index], -15), dialog.Buttons[size_t(index)], kPanel, kBlack,
             pressed);
}

// The centre is passed Y first, while the results come X first. All are floats, so a swapped call
// would compile without a warning.
void AcceptProbeResult(TProbeDialogRec& dialog, float& resultX, float& resultY, uint8_t& exit,
                       float centreY, float centreX) {
  DrawProbeButton(dialog, 0, false);
  DrawProbeButton(dialog, 2, true);
  const bool hasX = ProbeMeasured(centreX), hasY = ProbeMeasured(centreY);
  if (hasX && hasY) {
    ShowWarning(GetText(3039, -39));
    resultX = centreX;
    resultY = centreY;
  } else if (hasX) {
    ShowWarning(GetText(3037, -39));
    resultX = centreX;
  } else if (hasY) {
    ShowWarning(GetText(3038, -39));
    resultY = centreY;
  } else {
    ShowWarning(GetText(3040, -39) + "\r\n" + GetText(3041, -39));
    // This is the same code as an abort, so a dialog that accepts with nothing measured closes as
    // if it had been cancelled.
    exit = 3;
    DrawProbeButton(dialog, 2, false);
    return;
  }
  exit = kProbeAccepted;
}

}  // namespace zarn
