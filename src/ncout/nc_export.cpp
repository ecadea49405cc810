/*
 * Exports a toolpath file as a controller program, from the choice of dialect to the closed output
 * file. The entry points differ in where dialect and file name come from: a dialog, the caller,
 * the last settings or the stored automatic target. They meet in DinIsoExport, which fills one
 * TNcWriterState and passes it through scan, program start, records and program end. The scan
 * comes first because its findings decide whether a program is written and with which clearance.
 */
#include "ncout/nc_export.h"

#include <cctype>
#include <memory>

#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ncout/nc_file_name.h"
#include "ncout/nc_output.h"
#include "ncout/nc_path_preprocess.h"
#include "ncout/nc_program_end.h"
#include "ncout/nc_program_start.h"
#include "ncout/nc_record_loop.h"
#include "ncout/nc_settings.h"
#include "ncout/nc_settings_dialog.h"
#include "ncout/nc_writer_state.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTextStatusPrefix = 193;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextAutoExport = 1675;
constexpr int16_t kTextCompensation1 = 1247;
constexpr int16_t kTextCompensation2 = 1248;
constexpr int16_t kTextAxisVariables = 2432;
constexpr int16_t kTextLatheTitle = 542;
constexpr int16_t kTextLatheHolder = 3021;
constexpr int16_t kTextLatheOption = 3022;
constexpr int16_t kTextCutShort = 3215;
constexpr int16_t kTextBadRecord = 4975;  // and the two lines after it
constexpr uint8_t kExitCancel = 3;
constexpr int32_t kMaxName = 255;
constexpr uint32_t kToolLifeWaitMs = 2000;
constexpr uint32_t kRotatedPathWaitMs = 1000;
constexpr uint8_t kViewWithDrawing = 20;

std::string StatusPrefix() { return GetText(kTextStatusPrefix, -8); }

std::string NamePart(const std::string& path) {
  std::string name;
  GetPathPart(path, 'N', name);
  return name;
}

// The same file name in the working folder, case ignored (the work files
// are found case-insensitively).
bool SameFileName(const std::string& a, const std::string& b) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept. The cast to uint8_t is needed because toupper is undefined for negative char values.
  auto bare = [](const std::string& path) {
    std::string s = path.substr(path.find_last_of("/\\") + 1);
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
  };
  return bare(a) == bare(b);
}

// The lathe tool dialog of dialect 32: the tool holder and one option,
// stored as the turret word of the settings.
void AskLatheTurretMode(TNcWriterState& nc) {
  const uint8_t stored = uint8_t(nc.NcSetup.LatheTurretWord);
  TFieldDescArray fields;
  TFieldDescRec& holder = fields[0];
  holder.Label = GetText(kTextLatheHolder, -39);
  holder.Kind = 'A';
  holder.Width = 10;
  // The low two bits hold the choice less one: 16, 17 and 2, the words built after the dialog,
  // read back as choices 1, 2 and 3.
  holder.Value = float((stored & 3) + 1);
  holder.Min = 1;
  holder.Max = 3;
  NewChoiceList(holder.List);
  holder.List->Width = 10;
  holder.List->Entries[1] = "Integr.4";
  holder.List->Entries[2] = "Integr.6";
  holder.List->Entries[3] = GetText(9800, -10);
  TFieldDescRec& option = fields[1];
  option.Label = GetText(kTextLatheOption, -39);
  option.Kind = 'B';
  option.Width = 5;
  option.Value = (stored & (4 | 8)) ? 1.0f : 0.0f;
  option.Max = 1;
  RunFieldDialogPlain(GetText(kTextLatheTitle, -39), fields, 2);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  uint8_t mode = 16;
  const int choice = int(fields[0].Value + 0.5f);
  if (choice == 2) mode = 17;
  if (choice == 3) mode = 2;
  // Choice 2 with the option gives 17 + 4 = 21; read again, 21 & 3 is 1 and bit 4 is set, so the
  // dialog shows the same answers.
  if (fields[1].Value == 1.0f) mode = uint8_t(mode + 4);
  nc.NcTurretMode = mode;
  nc.NcSetup.LatheTurretWord = mode;
  // Read afresh so that just the turret word changes in the stored settings; writing nc.NcSetup
  // back would also save whatever else differs in it for this run.
  TExternalSetupRec stored14;
  ReadNcSetup(stored14);
  stored14.LatheTurretWord = mode;
  WriteNcSetup(stored14);
}

}  // namespace

std::string UnwritableRecordText(int32_t record) {
  return GetText(kTextBadRecord, -40) + " " + std::to_string(record) + ":\r\n" +
         GetText(kTextBadRecord + 1, -40) + "\r\n" + GetText(kTextBadRecord + 2, -40);
}

namespace {

// Leaves the scratch files empty, but never a file the caller handed in.
void EmptyScratchFiles(const std::string& pathFileName) {
  // Names are compared without their folders, so a path of the same name in another folder also
  // keeps the scratch file from being emptied.
  for (const char* scratch : {kNcArcScratchFile, kNcPathScratchFile})
    if (!SameFileName(scratch, pathFileName)) CreateEmptyFile(scratch);
}

void ExportWithDialect(const std::string& pathFileName, int16_t dialect) {
  std::string name;
  NcFileName(name, kMaxName, uint8_t(dialect));
  // An empty name ends the export here without a message.
  if (name.empty()) return;
  DinIsoExport(pathFileName, name, NamePart(name), dialect, false);
}

}  // namespace

void ReadLastDialect(int16_t& dialect, std::string& name) {
  TExternalSetupRec setup;
  ReadNcSetup(setup);
  dialect = setup.CurrentDialect;
  name = dialect < 0 ? std::string() : DialectName(setup, dialect);
}

void ReadAutoExportTarget(int16_t& dialect, std::string& fileName) {
  TExternalSetupRec setup;
  ReadNcSetup(setup);
  dialect = setup.CurrentDialect;
  // A negative dialect hides a stored file name, so ExportDinIsoAuto needs to test just for an
  // empty name.
  fileName = dialect < 0 ? std::string() : StoredShortString(setup.AutoExportDataFile);
}

void ExportDinIsoInteractive(const std::string& pathFileName) {
  if (CountElementRecords(pathFileName) <= 0) return;
  WriteStatusLine(1, StatusPrefix() + " DIN/ISO", kStatusWhite, kStatusBlack);
  const int16_t dialect = PostProcessorSettings();
  if (dialect < 0) return;
  ExportWithDialect(pathFileName, dialect);
}

void ExportDinIso(const std::string& pathFileName, int16_t dialect) {
  if (dialect < 0) return ExportDinIsoInteractive(pathFileName);
  TExternalSetupRec setup;
  ReadNcSetup(setup);
  WriteStatusLine(1, StatusPrefix() + " DIN/ISO " + DialectName(setup, dialect), kStatusWhite,
                  kStatusBlack);
  ExportWithDialect(pathFileName, dialect);
}

void ExportDinIsoLast(const std::string& pathFileName) {
  int16_t dialect = -1;
  std::string name;
  ReadLastDialect(dialect, name);
  if (dialect < 0) return ExportDinIsoInteractive(pathFileName);
  ExportDinIso(pathFileName, dialect);
}

void ExportDinIsoAuto(const std::string& pathFileName) {
  int16_t dialect = -1;
  std::string name;
  ReadAutoExportTarget(dialect, name);
  if (name.empty()) {
    ShowWarning(GetText(kTextAutoExport, -40));
    return;
  }
  ClearStatusLine();
  WriteStatusLine(1, GetText(kTextAutoExport, -40) + " " + name, kStatusWhite, kStatusBlack);
  // The stored name is used directly, without NcFileName; true marks the run as automatic, which
  // skips the lathe turret dialog.
  DinIsoExport(pathFileName, name, NamePart(name), dialect, true);
}

bool DinIsoExport(const std::string& pathFileName, const std::string& ncFileName,
                  const std::string& programName, int32_t dialect, bool automatic) {
  auto state = std::make_unique<TNcWriterState>();
  TNcWriterState& nc = *state;
  // Must come first, as the branches below read NcSetup, NcCylinderMode and NcDegPerMm from the
  // state.
  InitNcWriterState(nc, pathFileName, ncFileName, programName, dialect, automatic);

  // Two dialects read a changed copy of the path; the path file stays as it was.
  if (dialect == 46) {
    RotatePathForOutput(pathFileName, kNcPathScratchFile);
    nc.NcPathFileName = kNcPathScratchFile;
  } else if (dialect == 55 && nc.NcSetup.SkipRotaryOffsetLine == 1 && nc.NcCylinderMode) {
    WrapContoursWithExtents(pathFileName, kNcPathScratchFile, nc.NcDegPerMm);
    nc.NcPathFileName = kNcPathScratchFile;
  }
  HideCursor();

  if (dialect == 12) {
    bool yes = false;
    AskYesNoTwoLines(GetText(kTextCompensation1, -40), GetText(kTextCompensation2, -40), yes);
    nc.NcDialect12Answer = yes;
  } else if (dialect == 31) {
    bool yes = false;
    nc.NcDialect31Answer = AskYesNoText(kTextAxisVariables, yes);
  }

  // Paired with the call AllocRecordBuffer(1, 0) below; a return added between the two would skip
  // that one.
  AllocRecordBuffer(1, 1);
  bool complete = false;
  // When opening fails nothing is reported here; the steps after this block still run and the
  // result is false.
  if (NcOutputOpen(nc)) {
    if (dialect == 32 && !automatic) AskLatheTurretMode(nc);

    ScanPathFile(nc);
    if (nc.NcBadRecord > 0) {
      // A coordinate no controller can take: no program at all, and the
      // record is named so that the path can be mended.
      NcOutputClose(nc, false);
      // SilentMode holds back the message, not the result: complete stays false either way.
      if (SilentMode == 0) ShowErrorText(UnwritableRecordText(nc.NcBadRecord));
    } else {
      // Raises the clearance to that of the path and never lowers it: 2 with a first clearance of
      // 5 becomes 5, while 10 stays 10. NcProgramStart follows and so finds the raised value.
      if (nc.NcSetup.ClearanceZ < nc.NcFirstClearance) nc.NcSetup.ClearanceZ = nc.NcFirstClearance;
      NcProgramStart(nc);
      nc.NcPlungeDepth = nc.NcZBase + nc.NcFirstClearance;
      nc.NcDepthOffset = nc.NcFirstClearance;
      WriteToolpathRecords(nc);

      // A failed write skips the program end and reaches NcOutputClose as false; the answer of
      // that call becomes the result of the export.
      if (!nc.NcWriteFailed) WriteProgramEnd(nc);
      complete = NcOutputClose(nc, !nc.NcWriteFailed);
      if (!complete) ShowError(kTextWriteError);
      // An aborted run can still close properly, so it counts as complete and gets a warning, not
      // an error.
      if (complete && nc.NcAborted) ShowWarning(GetText(kTextCutShort, -40));
      if (nc.NcCAxisWarning) ShowWarning(GetText(9799, -39));
    }
  }
  AllocRecordBuffer(1, 0);

  if (nc.NcToolLifeSwitched) Delay(kToolLifeWaitMs);
  if (dialect == 46) {
    // One wait is enough: after the 2000 ms for the tool-life switch this one is left out.
    if (!nc.NcToolLifeSwitched) Delay(kRotatedPathWaitMs);
    TBoxRec box;
    InitBox(box);
    SetViewAndRedraw(nc.NcOriginalPathName, box, kViewWithDrawing);
  }
  // Comes last because NcPathFileName may name a scratch file up to this point.
  EmptyScratchFiles(pathFileName);
  return complete;
}

}  // namespace zarn
