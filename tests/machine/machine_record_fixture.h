// A program folder whose settings image holds only the default machine
// record (section 22), read into rec_, with no driver state and no machine
// error left from another test.
#pragma once

#include <cstring>

#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machine/machine_record.h"
#include "machine/serial_link.h"
#include "support/temp_program_folder.h"

namespace zarn::testing {

class MachineRecordFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    WriteDefaultSection(kMachineSection);
    ReadMachineRec(rec_);
    MachineErrorWord = 0;
    DriverStateBlock.reset();
  }
  void TearDown() override {
    CloseComPort();
    DriverStateBlock.reset();
    MachineErrorWord = 0;
    TempProgramFolder::TearDown();
  }
  TMachineRec rec_{};
};

}  // namespace zarn::testing
