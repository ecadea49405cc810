// The frame of the serial driver tests: a program folder with the default
// machine record (serial port 1 at 9600 baud, 8N1, no handshake, no byte
// delay), a headless window with the texts the drivers show, and the link's
// manual clock. A test starts its simulated controller on port 1.
#pragma once

#include <string>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "support/headless_window.h"
#include "support/simulated_controller.h"
#include "support/text_file.h"
#include "ui/status_line.h"
#include "machine_record_fixture.h"

namespace zarn::testing {

class DriverTest : public MachineRecordFolder {
 protected:
  void SetUp() override {
    MachineRecordFolder::SetUp();
    EnsureHeadlessWindow();
    WriteFile(kTextFileName, MakeTextFile({{29, "Stop?"},
                                           {58, "Invalid values or data!"},
                                           {157, "The operation was refused."},
                                           {759, "Waiting for the machine"},
                                           {835, "Serial link fault no."},
                                           {839, "The machine's position is not known."},
                                           {1102, "The tool length has not been measured."},
                                           {1809, "is missing."}},
                                          2000));
    OpenTextFile();
    ClearKeyQueue();
    savedStatusWidth_ = StatusLineWidth;
    StatusLineWidth = 600;
    LinkState = 0;
    BusyMessageDelay = 2000;
    rec_.ComPort = 1;
    rec_.Baud = 9600;
    rec_.Parity = 'N';
    rec_.StopBits = 1;
    rec_.DataBits = 8;
    rec_.Handshake = 255;
    rec_.ByteDelay = 0;
    rec_.KeepPortOpen = 'N';
    rec_.Aux1 = rec_.Aux2 = 'N';
    for (int i = 0; i < 4; ++i) rec_.AxisFactor[i] = 0.01f;
  }
  void TearDown() override {
    CloseComPort();
    LinkState = 0;
    BusyMessageDelay = 2000;
    StatusLineWidth = savedStatusWidth_;
    ClearKeyQueue();
    CloseTextFile();
    MachineRecordFolder::TearDown();
  }

  LinkClock clock_;
  int16_t savedStatusWidth_ = 0;
};

}  // namespace zarn::testing
