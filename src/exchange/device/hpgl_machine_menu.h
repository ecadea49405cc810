// The user side of the HP-GL machine output: the machine menu (export 3109),
// the repeat of the last machine, the settings check per machine, the option
// dialogs of five machines and the Roland printer export (export 3119).
#pragma once

#include <cstdint>
#include <string>

#include "machine/plot/plotter_settings.h"
#include "ui/picture_menus.h"

namespace zarn {

// The machine menu: the eighteen machines, the two settings pages, the
// help, and the plain HP-GL plot file (export 3103) as its last row.
inline constexpr int16_t kPlotFileItem = 22;
void BuildHpglMachineMenu(TMenuRec& menu, const TMenuInfoLines& info);
// Carries out a row of the menu; true when the menu is done.
bool HpglMachineMenuChoice(int16_t item, const std::string& machiningFile);
void HpglMachineMenu(const std::string& machiningFile);
void OutputHpglLastMachine(const std::string& machiningFile);
void RunHpglMachine(int16_t dialect, const std::string& machiningFile);
// Warns (texts 3641, 3642) and opens the matching page when the separator,
// step or port do not suit the machine.
void CheckHpglSettings(int16_t dialect);
bool PortSettingsDiffer(const TPlotterSettingsRec& s, int32_t baud, char parity, uint8_t dataBits,
                        uint8_t handshake);
// True when the separator and step suit the machine.
bool HpglStepAndSeparatorSuit(int16_t dialect, const TPlotterSettingsRec& s);

// The option dialogs; each edits the run's copy and writes settings section
// 2 unless cancelled. False when cancelled.
bool EditPortatecOptions(TPlotterSettingsRec& s);
bool EditMultiCamOptions(TPlotterSettingsRec& s);
bool EditZuendMLineOptions(TPlotterSettingsRec& s);
bool EditZuend2DOptions(TPlotterSettingsRec& s);
bool EditVavOptions(TPlotterSettingsRec& s);

void RolandPrinterMenu(const std::string& machiningFile);
void EditRolandExportParameters();
void SelectRolandPrinterOutput();

// An output mode 'D' (printer queue) becomes 'J' (file).
void ResetPlotterPrinterMode();

}  // namespace zarn
