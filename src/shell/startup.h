// The start of the program and the end of the session: the start-up
// sequence with its folder, write, installation and data checks, the yes/no
// question before the end, and the end-of-session routine that removes the
// relief scratch files, writes the settings back and closes everything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"

namespace zarn {

// The menu file "ZARN.TXT" in the program folder, opened read only with
// record size 1 for the whole run (the language text file is TextFileVar).
extern TFileVar MenuFileVar;
extern const char* const kMenuFileName;  // "ZARN.TXT"

// Set by a lower layer that met damaged work data; at the end of the
// session it replaces the normal save by the data-error menu.
extern uint8_t DataErrorFlag;
// 1 normally, 2 while the relief menus or a module run.
extern uint8_t DrawingMode;
// Set while the relief module runs (it parks the selection in VekArZw.TMP).
extern uint8_t ReliefModuleActive;
// Whether a toolpath layer (WLayer<n>.TMP) or a path layer (PLayer<n>.TMP)
// holds records; refreshed at start and after the work data are cleared.
extern uint8_t ToolpathLayersPresent;
extern uint8_t PathLayersPresent;

// The command line's arguments after the program name (the document to open).
extern std::vector<std::string> CommandLineArguments;

// Bits of the start-up warning.
enum StartUpWarningBits : uint8_t {
  kWarnInSystemFolder = 1,  // the program lies inside the system's program folder
  kWarnWriteTestFailed = 2,
  kWarnSettingsError = 4,  // loading the settings left a pending error code
};
// The bits collected while StartUpInit runs.
extern uint8_t StartUpWarnings;

// The process entry's work: seeds the random generator, sets up the
// working folder, assigns the menu file, runs StartUpInit, opens the
// document of the command line and runs the main loop; then ends the
// session. Never returns.
[[noreturn]] void RunProgram(int argc, char** argv);

// Makes the program folder ready (seeded with the shipped files) and the
// current folder; ProgramFolder and WorkFolder name it. False when it cannot
// be created or entered.
bool SetWorkingFolder();

// The start-up sequence. A failed write test ends the program inside it.
void StartUpInit();
// At the start, before any work file is touched: the holds a killed session
// left recorded are put back (PutBackRecordedHolds), the object rasters a
// command that ended had left aside go, and the user is told once
// (also that a parked selection came back whole and may stand twice, and
// with text 8 that a put-back stays for a later start).
void PutBackLeftHolds();

// True when the program file lies in the system's folder for installed
// programs. Both paths are cut to their first folder and compared
// upper-cased; a reported 32-bit program folder (" (X86)") also matches the
// folder without that suffix.
bool ProgramInSystemFolder(const std::string& programPath, const std::string& systemFolder);
// Whether a folder lies in one of the system's own folders (/usr, /opt,
// /etc, /var, /bin, /lib, ...), where a user's files do not belong.
bool FolderIsSystemFolder(const std::string& folder);
// Whether the program folder, where the program keeps and writes its files,
// is a system folder. Where the program file itself lies does not matter
// here: installed programs live in /usr and write to the user's folder.
bool CheckProgramFolderLocation();

// Writes, reads back and compares a small file in the current folder, and
// deletes it. False on any failure.
bool WriteTest();

// The text of the start-up warning for the bits (empty for 0).
std::string StartUpWarningText(uint8_t bits);
void ShowStartUpWarnings(uint8_t bits);

// Waits up to about two seconds for a key or a mouse button.
void WaitForStartKey();

// Counts damaged records of the drawing layers and the text-line header and
// reports them.
void CheckDrawingData();

// Creates the subfolder PROJECT of the working folder when missing.
void EnsureProjectFolder();

// Makes the program's own work files in the folder writable again (only the
// files the program itself writes: work files, settings, the log).
void ResetWorkFileAttributes(const std::string& folder);

// The installation report: one line per installation file. Missing files
// give a warning, the report in "FehlerDatei.TXT" and the report opened in
// the text editor. Returns the number of files missing.
std::vector<std::string> InstallationReport(int& missing);
void CheckInstallation();

// Asks whether to end the program (text 10): command code 9999 on yes, 0 on
// no.
void ConfirmExit();

// The end of the session; ends the process with exit code 0.
[[noreturn]] void EndSession();

// What the end of the session offers when the work data are damaged:
// truncate the work files or reset the settings file.
void DataErrorMenu();
void ClearTemporaryFiles();
void ResetSettingsFile();

// Runs before a paint of the drawing area: hides the cursor and closes the
// small windows that would be painted over.
void BeforePaintHook();
// The hook of the point-marker check: the current relief's cell sizes, 0
// when there is no relief with cells (the empty RELAR0.TMR made at start
// would otherwise read as 1 mm cells after the header repair).
void CurrentReliefCellSizes(float& cellX, float& cellY);

}  // namespace zarn
