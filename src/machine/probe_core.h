// Probing a work piece on the machine table: the probing set-up kept in the
// machine record, one probing move along an angle (automatic on the LANG MCG
// only), a position taught by jogging, and the common probing dialog the
// edge and circle dialogs are built on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine_record.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

// A result at or below this value is "not measured": shown as a greyed
// 0.000 and never handed on.
inline constexpr float kProbeNoValue = -9999.999f;
inline bool ProbeMeasured(float v) { return v > kProbeNoValue; }

// The dialog's fields and buttons, by number.
inline constexpr int16_t kProbeFieldOk = 1;
inline constexpr int16_t kProbeFieldCancel = 2;
inline constexpr int16_t kProbeFieldStartX = 3;
inline constexpr int16_t kProbeFieldAngle = 6;
inline constexpr int16_t kProbeFieldTravel = 7;
inline constexpr int16_t kProbeFieldExtra = 8;  // probe diameter or Y offset
inline constexpr int16_t kProbeButtonEdit = 11;
inline constexpr int16_t kProbeButtonProbe = 12;
inline constexpr int16_t kProbeButtonAccept = 13;
inline constexpr int16_t kProbeFirstMarker = 14;
// The exit code of an accepted dialog.
inline constexpr uint8_t kProbeAccepted = 8;

// True on a LANG MCG (type 2) with automatic probing 'J'. Otherwise shows
// texts 3046-3048 and gives false: the caller teaches the point by jogging.
bool CanProbeAutomatically(const TMachineRec& machine);

// The probing angle (drawing frame, degrees) turned to the machine's axis
// letters and brought into -180..180. `valid` is false when either letter
// is not one of X, Y, x, y.
float TurnProbeAngle(const TMachineRec& machine, float angle, bool& valid);

// One probing move in the XY plane from the start point along the angle,
// on a LANG MCG only. X and Y are set to the start point first. An invalid
// axis letter asks text 3049 / 15; No makes no move. True only when the
// probe touched: X and Y then hold the contact point. Lift byte: 0 lifts to
// Z 0 before and after the move, 1 only after, 2 only before, 3 neither.
bool ProbeInDirection(uint8_t lift, TMachineRec& machine, float& x, float& y, float travel,
                      float angle, float startX, float startY, float startZ);

// A position taught in the position window (X, Y and Z, no park question).
// The caller presets X, Y, Z. True when a position was taken; false when
// the window was cancelled or could not open (the values are then as they
// were). The pending error code is left clear.
bool TeachProbePosition(const std::string& title, TMachineRec& machine, float& x, float& y,
                        float& z);

// The mouse buttons that ended a field editor and where they went down; a
// release that came in meanwhile does not lose the click. Shared by the
// probing, clamping and station dialogs.
uint8_t ButtonsAfterField(int16_t& x, int16_t& y);

// Asks whether to abort (text 29): yes sets exit 3, no sets 0.
void AskAbortProbing(uint8_t& exit);

// The name of side or point text n as the dialogs show it: a blank, the
// text cut to 15 characters in double quotes.
std::string ProbeSideName(int16_t textNumber);

// The window and buttons of one open probing dialog.
struct TProbeDialogRec {
  TWindowRec Window;
  TButtonRec Ok, Cancel;
  std::array<TButtonRec, 3> Buttons{};  // edit values, probe, accept
  int16_t PictureX = 0, PictureY = 0;
  int16_t LabelColumn = 0, ValueColumn = 0, FirstRow = 0;
};

// Opens and frames the dialog window (picture, labels and values are the
// caller's).
void OpenProbeDialog(const std::string& title, TProbeDialogRec& dialog);
// Row 0..7: the value as 8.3 in the row's inset field; a value not measured
// is a greyed 0.000.
void WriteProbeValue(const TProbeDialogRec& dialog, int16_t row, bool highlighted, float value);
// Clears the band of `count` text cells from (column, row) to white.
void ClearProbeRow(int16_t column, int16_t row, int16_t count);
// The hint row: the text padded or cut to 39 characters.
void WriteProbeHint(const TProbeDialogRec& dialog, const std::string& text);
// Draws button 0..2 (edit values, probe, accept) released or pressed.
void DrawProbeButton(TProbeDialogRec& dialog, int index, bool pressed);

// Accepting: hands back what was measured of the centre (texts 3039, 3037,
// 3038) with exit 8, or warns (3040 / 3041) with exit 3 when nothing was.
// Results not handed back stay as they were.
void AcceptProbeResult(TProbeDialogRec& dialog, float& resultX, float& resultY, uint8_t& exit,
                       float centreY, float centreX);

}  // namespace zarn
