// Setting up the hand-off of a finished job to an outside machine-control
// program: which program is the target, where each program is installed,
// where the data file goes, the isel feed and the fixed machine positions,
// all in settings section 14. Also the two questions the machining output
// asks before a hand-off, and the argument vector that starts a target's
// program (the start itself is the machining output's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ncout/nc_settings.h"

namespace zarn {

// Values of AutoExportTarget.
enum TAutoExportTarget : int16_t {
  kTargetAutoExport = 0,
  kTargetEditask = 1,
  kTargetGPilote = 2,
  kTargetRemote = 3,
  kTargetWinPcNcDin = 4,
  kTargetWinPcNcHpgl = 5,
  kTargetKinetic = 6,
  kTargetMach3 = 7,
  kTargetLaserDxf = 8,
  kTargetLaserHpgl = 9,
};
inline constexpr int kTargetCount = 10;

// The label of a target in the full menu ("" outside 0 to 9).
std::string TargetLabel(int16_t target);

// The full target menu (command 3190) and the short one (command 3191).
void ExternalProgramMenu();
void AutoExportMenu();

// True when AutoExportTarget is 4 to 8.
bool IsAutoExportSet();
// False when the outside program is ready; true, after a warning, when the
// WinPC-NC program or the data file is missing.
bool CheckControlProgram();

// The seven position values in a field dialog.
void MachinePositionsDialog();

// The set-up menus of the targets.
void SetupEditaskExport();
void SetupGPiloteExport();
void SetupRemoteExport();
void SetupWinPcNcExport();
void SetupKineticExport();
void SetupMach3Export();
void SetupLaserDxfExport();
void SetupLaserHpglExport();

// Fills in the WinPC-NC program (asking whether to look up the installed
// one) and its data file in the working copy.
void FindWinPcNcProgram(TExternalSetupRec& setup);

// Whether a stored program path names an existing file that may be started:
// an absolute path to a regular file.
bool UsableProgramPath(const std::string& path);

// The program and its arguments that hand the data file to the target's
// program, one element each (never a command line for a shell). False,
// with an empty vector, for targets that start nothing and when the stored
// program is not usable.
bool HandOffCommand(const TExternalSetupRec& setup, int16_t target, std::vector<std::string>& argv);

}  // namespace zarn
