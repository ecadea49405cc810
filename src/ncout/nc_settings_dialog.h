// The DIN/ISO output settings dialog: a panel at the right edge of the
// screen with the chosen dialect's name and NC file extension (a click opens
// the dialect chooser), nine value rows of settings section 14 and the
// "Parameter", OK and Cancel buttons. Every edit goes into a private copy of
// the section, which reaches the settings only on OK.
//
// The dialog's logic (rows, navigation, the rotary-diameter rule, the
// dialect choice, OK and Cancel) works on the record without a screen; the
// screen routines draw the record and feed it the user's input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ncout/nc_settings.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

inline constexpr int kPostSettingsButtons = 17;
inline constexpr int16_t kFirstSettingsRow = 8;   // the buttons of the value rows
inline constexpr int16_t kLastSettingsRow = 16;
inline constexpr int16_t kRotaryRow = 10;

// Exit states of the dialog.
inline constexpr uint8_t kPostSettingsRunning = 0;
inline constexpr uint8_t kPostSettingsOk = 2;
inline constexpr uint8_t kPostSettingsCancel = 3;

struct TPostSettingsDialogRec {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the panel
  TWindowRec Window;
  // 0 title band, 1 cancel icon, 2 OK icon, 3 "Parameter", 4 OK, 5 Cancel,
  // 6 and 7 the dialect boxes, 8 to 16 the value rows.
  TButtonRec Buttons[kPostSettingsButtons];
  uint8_t ExitState = kPostSettingsRunning;
  TExternalSetupRec Setup{};
  std::string DialectName;
  int32_t Dialect = 0;
  int32_t ContentWidth = 350;
};

// The one open dialog, null while none is open.
extern std::unique_ptr<TPostSettingsDialogRec> PostSettingsDialog;

// Reads section 14 into the record, takes the dialect and its name, and
// places the panel at the right edge of a screen `screenWidth` wide.
void InitPostSettingsRecord(TPostSettingsDialogRec& d, int16_t screenWidth);

// Whether the chosen dialect locks the rotary diameter at 0.
bool RotaryRowLocked(const TPostSettingsDialogRec& d);
// The rule of the rotary row: locked, or a magnitude below 0.001, sets the
// diameter to 0. The label colour it leaves: 0 black, 1 the highlight (a
// rotary axis is set), 2 the disabled-text colour (locked).
int ApplyRotaryRule(TPostSettingsDialogRec& d);

// The value text of a row as the dialog shows it.
std::string SettingsRowText(const TPostSettingsDialogRec& d, int16_t row);
// The text of a block-numbering mode (0 to 4).
std::string BlockNumberingText(int16_t mode);

// The row the editing moves to after a row was left with `exit`; -1 when
// the editing ends. A locked rotary row is passed over in the direction of
// travel.
int16_t NextSettingsRow(const TPostSettingsDialogRec& d, int16_t row, uint8_t exit);
// The row where editing starts after a click on `row`: a locked rotary row
// counts as accepted at once.
int16_t FirstEditedRow(const TPostSettingsDialogRec& d, int16_t row);

// A chooser result: taken when the number is 0 to 119 and the name not
// empty; true when it was.
bool TakeDialectChoice(TPostSettingsDialogRec& d, int32_t index, const std::string& name);

// OK writes the copy to section 14; Cancel leaves the settings alone.
void ConfirmPostSettings(TPostSettingsDialogRec& d);
void CancelPostSettings(TPostSettingsDialogRec& d);
// -1 after Cancel, else CurrentDialect of the copy.
int16_t PostSettingsResult(const TPostSettingsDialogRec& d);

// The dialog on the screen; the confirmed dialect or -1.
int16_t PostProcessorSettings();

}  // namespace zarn
