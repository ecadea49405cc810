// The hand-off to outside machine programs: what is written, which
// argument vector starts which program, and what is refused.
#include "exchange/output/hand_off.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/platform_helpers.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "ncout/nc_settings.h"
#include "support/routine_recorder.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class HandOffRecorder : public testing::RoutineRecorder {
 public:
  HandOffRecorder() {
    THandOffRoutines& r = HandOffRoutines();
// The list macro expands this once for each routine in it and records the routine under its own
// name, so a routine added to the list is recorded without a change here.
#define ZARN_RECORD_ENTRY(name, signature) Install(r.name, #name);
    ZARN_HANDOFF_ROUTINES(ZARN_RECORD_ENTRY)
#undef ZARN_RECORD_ENTRY
  }
  // The table outlives this object. Left as it is, it would still lead to the destroyed recorder
  // in the next test.
  ~HandOffRecorder() { ResetHandOffRoutines(); }
};

class HandOff : public testing::TempProgramFolder {
 protected:
  // The two files differ in what a refusal depends on: "machine" gets the execute bit, "notes.txt"
  // does not.
  void SetUp() override {
    TempProgramFolder::SetUp();
    WriteDefaultSettings();
    WriteFile("machine", "#!/bin/sh\n");
    chmod(Path("machine").c_str(), 0755);
    WriteFile("notes.txt", "not a program");
  }
  // Reads the stored record first, so only three fields change. Dialect 3 is a marker: no export
  // expected here uses it, so finding it afterwards shows that the hand-off did not store a
  // dialect.
  void Setup(int16_t target, const std::string& ncFile) {
    TExternalSetupRec s;
    ReadNcSetup(s);
    s.AutoExportTarget = target;
    s.CurrentDialect = 3;
    StoreShortString(s.AutoExportDataFile, ncFile);
    WriteNcSetup(s);
  }
  TExternalSetupRec Stored() {
    TExternalSetupRec s;
    ReadNcSetup(s);
    return s;
  }
  std::string Run() {
    recorder.calls.clear();
    HandOffToOutsideProgram("VekAR1.TMP");
    return recorder.Joined();
  }
  HandOffRecorder recorder;
};

TEST_F(HandOff, ProgramsStartWithTheirArgumentVectorsAfterTheNcFile) {
  for (int t : {1, 2, 3, 4, 5, 8, 9})
    WriteStoreValue("handoff.program." + std::to_string(t), Path("machine"));
  // The blank and the semicolon must stay inside one argument; a shell command line would split
  // there. The job name is the file name without its last extension.
  Setup(2, Path("out/JOB NC;rm x.nc"));
  EXPECT_EQ(Run(),
            "DinIsoExport(VekAR1.TMP,JOB NC;rm x.nc,JOB NC;rm x,50,true); "
            "StartProgram(machine,JOB NC;rm x.nc); RedrawView()");
  EXPECT_EQ(int(Stored().CurrentDialect), 50);
  Setup(3, Path("JOB.NC"));
  // "/RESTORE" is recorded as "RESTORE": the recorder drops folders.
  EXPECT_EQ(Run(),
            "DinIsoExport(VekAR1.TMP,JOB.NC,JOB,9,true); StartProgram(machine,JOB.NC,RESTORE); "
            "RedrawView()");
  // Target 5: WinPC-NC started (no winpcnc.fil beside it), then the plot
  // file; no DIN/ISO file and the dialect word stays.
  Setup(5, Path("JOB.PLT"));
  EXPECT_EQ(Run(), "StartProgram(machine); OutputHpglFile(VekAR1.TMP,JOB.PLT,-1); RedrawView()");
  EXPECT_EQ(int(Stored().CurrentDialect), 3);
  // With this file present, the run for target 4 writes its program file and starts nothing.
  WriteFile("winpcnc.fil", "");
  Setup(4, Path("JOB.NC"));
  EXPECT_EQ(Run(), "DinIsoExport(VekAR1.TMP,JOB.NC,JOB,58,true); RedrawView()");
  Setup(8, Path("JOB.DXF"));
  // The DXF file is written before the program starts, the reverse of target 5.
  EXPECT_EQ(Run(), "ExportDxfFile(VekAR1.TMP,JOB.DXF); StartProgram(machine); RedrawView()");
}

TEST_F(HandOff, AnEmptyNcNameOfTheFirstTargetGetsTheDefaultAndIsStored) {
  WriteStoreValue("handoff.program.1", Path("machine"));
  Setup(1, "");
  EXPECT_EQ(Run(),
            "DinIsoExport(VekAR1.TMP," + std::string("isel.ncp") +
                ",isel,9,true); StartProgram(machine,isel.ncp); RedrawView()");
  // The recorder drops folders, so only the stored name shows that the default lies in the program
  // folder.
  EXPECT_EQ(StoredShortString(Stored().AutoExportDataFile), Path("isel.ncp"));
}

TEST_F(HandOff, ANonExecutableProgramIsRefusedButTheFileOnlyTargetsNeedNone) {
  WriteStoreValue("handoff.program.2", Path("notes.txt"));
  Setup(2, Path("JOB.NC"));
  // The warning is the only call, so the check comes before the export.
  EXPECT_EQ(Run(), "ShowWarning(" + GetText(3117, -39) + ")");
  EXPECT_EQ(int(Stored().CurrentDialect), 3) << "nothing was written";
  WriteStoreValue("handoff.program.3", Path("missing"));
  Setup(3, Path("JOB.NC"));
  EXPECT_EQ(Run(), "ShowWarning(" + GetText(3117, -39) + ")");
  // Targets 6 and 7 hand the file over even when the program is missing.
  WriteStoreValue("handoff.program.7", Path("missing"));
  Setup(7, Path("JOB.NC"));
  EXPECT_EQ(Run(), "DinIsoExport(VekAR1.TMP,JOB.NC,JOB,86,true); RedrawView()");
  // Outside 0 to 9 nothing happens.
  Setup(12, Path("JOB.NC"));
  EXPECT_EQ(Run(), "");
}

TEST_F(HandOff, TheAutomaticTargetRunsTheExportUsedLastInItsDirectForm) {
  Setup(0, "");
  std::vector<uint8_t> recent(560);
  ReadSection(21, recent.data(), 560);
  // The code is stored low byte first: 3104 is 0x0C20, so byte 291 gets 0x20 and byte 292 gets
  // 0x0C.
  recent[291] = uint8_t(3104 & 0xFF);
  recent[292] = uint8_t(3104 >> 8);
  WriteSection(21, recent.data(), 560);
  EXPECT_EQ(Run(), "DispatchImportExport(VekAR1.TMP,true); Delay(600)");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
