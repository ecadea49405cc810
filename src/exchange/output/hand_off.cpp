/*
 * Writes a path file in the form the configured target expects and starts that target's program
 * where one is to be started. HandOffToOutsideProgram reads the NC settings, settles the output
 * file and the program, checks both, and only then branches by target number. Exports, program
 * starts, the redraw, the delay and the warning go through a routine table that fills itself on
 * first use, while settings and file checks are called directly. For the DIN/ISO targets the
 * dialect is saved in the settings before the export is called.
 */
#include "exchange/output/hand_off.h"

#include <sys/stat.h>
#include <unistd.h>

#include "exchange/dispatch/import_export.h"
#include "exchange/exchange_settings.h"
#include "exchange/device/hpgl_output.h"
#include "exchange/dxf_export.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ncout/nc_settings.h"
#include "ncout/nc_export.h"
#include "platform/files.h"
#include "shell/screen_layout.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kTextExport = 193;
constexpr int16_t kTextNotSetUp = 3117;
constexpr uint32_t kAutoExportPauseMs = 600;

THandOffRoutines& Table() {
  static THandOffRoutines table;
  return table;
}
// Set by ResetHandOffRoutines, so an entry replaced through HandOffRoutines stays replaced until
// the next reset.
bool TableFilled = false;

void OutputHpglFileDefault(const std::string& source, const std::string& target, int16_t dialect) {
  OutputHpglJob(source, target, dialect);
}
void ExportDxfFileDefault(const std::string& source, const std::string& target) {
  ExportDxfRemembered(source, target);
}

std::string NamePart(const std::string& path) {
  std::string name;
  GetPathPart(path, 'N', name);
  return name;
}

// Targets 4 and 5 share one stored path, as do 8 and 9. The entries of 6 and 7 are never started,
// yet an empty one still stops the hand-off with the warning.
std::string StoredProgram(const TExternalSetupRec& s, int16_t target) {
  switch (target) {
    case 1: return StoredShortString(s.EditaskProgram);
    case 2: return StoredShortString(s.GPiloteProgram);
    case 3: return StoredShortString(s.RemoteProgram);
    case 4:
    case 5: return StoredShortString(s.WinPcNcProgram);
    case 6: return StoredShortString(s.KineticDataFile);
    case 7: return StoredShortString(s.OutputFileName);
    case 8:
    case 9: return StoredShortString(s.LaserProgram);
    default: return "";
  }
}

std::string HostPath(const std::string& path) {
  return platform::ToHostPath(path);
}

}  // namespace

THandOffRoutines& HandOffRoutines() {
  if (!TableFilled) ResetHandOffRoutines();
  return Table();
}

void ResetHandOffRoutines() {
  THandOffRoutines& r = Table();
  r.DinIsoExport = DinIsoExport;
  r.OutputHpglFile = OutputHpglFileDefault;
  r.ExportDxfFile = ExportDxfFileDefault;
  r.StartProgram = RunCommandNoWait;
  r.DispatchImportExport = DispatchImportExport;
  r.RedrawView = RedrawView;
  r.Delay = Delay;
  // The cast fixes the signature, since std::function cannot pick from a set of overloads by
  // itself.
  r.ShowWarning = static_cast<void (*)(const std::string&)>(&ShowWarning);
  TableFilled = true;
}

std::string HandOffProgram(int16_t target) {
  if (const auto stored = ReadStoreValue("handoff.program." + std::to_string(target));
      stored && !stored->empty())
    return *stored;
  TExternalSetupRec s;
  ReadNcSetup(s);
  return StoredProgram(s, target);
}

bool IsExecutableFile(const std::string& path) {
  if (path.empty()) return false;
  const std::string host = HostPath(path);
  struct stat st {};
  // stat follows links, so a link to an executable file passes. S_ISREG is needed because
  // directories usually carry the execute bit too.
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

void HandOffToOutsideProgram(const std::string& fileName) {
  THandOffRoutines& r = HandOffRoutines();
  WriteStatusLine(1, GetText(kTextExport, -8), 261, 12);
  TExternalSetupRec s;
  ReadNcSetup(s);
  const int16_t target = s.AutoExportTarget;
  // A target outside 0 to 9 ends here silently, after the status line has been written.
  if (target < 0 || target > 9) return;
  if (target == 0) {
    // Target 0 has no program: the dispatcher exports under the remembered command code, which is
    // put into CommandCode before the call. This branch skips the redraw at the end.
    CommandCode = RememberedExportCode();
    r.DispatchImportExport(fileName, true);
    r.Delay(kAutoExportPauseMs);
    return;
  }
  std::string ncFile = StoredShortString(s.AutoExportDataFile);
  if (target == 1 && ncFile.empty()) {
    const auto stored = ReadStoreValue("handoff.ncfile");
    ncFile = stored && !stored->empty() ? *stored : WorkFolder + "isel.ncp";
    // The default goes into s only; it reaches the stored settings when dinIso writes s back, and
    // is dropped if the check below fails.
    StoreShortString(s.AutoExportDataFile, ncFile);
  }
  const std::string program = HandOffProgram(target);
  // Targets 6 and 7 only write the file: their program is never started,
  // so it need not exist.
  const bool startsProgram = target != 6 && target != 7;
  if (program.empty() || ncFile.empty() || (startsProgram && !IsExecutableFile(program))) {
    r.ShowWarning(GetText(kTextNotSetUp, -39));
    return;
  }
  const std::string exe = HostPath(program);
  auto dinIso = [&](int16_t dialect) {
    s.CurrentDialect = dialect;
    WriteNcSetup(s);
    r.DinIsoExport(fileName, ncFile, NamePart(ncFile), dialect, true);
  };
  // WinPC-NC is started first unless it is already running (its
  // "winpcnc.fil" stands in its folder).
  auto startWinPcNc = [&] {
    std::string folder;
    GetPathPart(program, 'D', folder);
    if (!FileExists(folder + "winpcnc.fil")) r.StartProgram({exe});
  };
  switch (target) {
    case 1: {
      std::string name, ext;
      GetPathPart(ncFile, 'N', name);
      GetPathPart(ncFile, 'E', ext);
      // The program gets the bare file name without its folder, for example isel.ncp, unlike
      // targets 2 and 3, which get the full host path.
      dinIso(9);
      r.StartProgram({exe, name + ext});
      break;
    }
    case 2:
      dinIso(50);
      r.StartProgram({exe, HostPath(ncFile)});
      break;
    case 3:
      dinIso(9);
      r.StartProgram({exe, HostPath(ncFile), "/RESTORE"});
      break;
    case 4:
      // The program start has to fall between saving the dialect and the export, so the steps of
      // dinIso are spelled out here.
      s.CurrentDialect = 58;
      WriteNcSetup(s);
      startWinPcNc();
      r.DinIsoExport(fileName, ncFile, NamePart(ncFile), 58, true);
      break;
    case 5:
      startWinPcNc();
      r.OutputHpglFile(fileName, ncFile, -1);
      break;
    case 6: dinIso(115); break;
    case 7: dinIso(86); break;
    case 8:
      r.ExportDxfFile(fileName, ncFile);
      r.StartProgram({exe});
      break;
    case 9:
      r.OutputHpglFile(fileName, ncFile, -1);
      r.StartProgram({exe});
      break;
    default: break;
  }
  r.RedrawView();
}

}  // namespace zarn
