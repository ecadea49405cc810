#include "machine/drivers/mimaki_driver.h"

#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

constexpr size_t kMimakiTextMax = 40;

// One command text and its carriage return; a failed link sets the machine
// error word. Once the link state is not 0 nothing more goes out (and no
// busy wait starts again for a link already given up).
void SendMimakiText(const std::string& text) {
  if (LinkState == kLinkReady) SendString(text.substr(0, kMimakiTextMax), 13);
  if (LinkState != kLinkReady) SetLinkErrorWord();
}

void MimakiOpen(TMachineRec& rec, const TToolRec*) {
  LinkState = kLinkReady;
  OpenDriverPort(rec);
  if (LinkState <= 0) SendString("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;", 13);
  if (LinkState != kLinkReady) SetLinkErrorWord();
}

void MimakiMove(TMachineRec& rec, uint8_t, float x, float y, float z) {
  SendMimakiText("ZM" + RoundedText(double(x) / rec.AxisFactor[0]) + "," +
                 RoundedText(double(y) / rec.AxisFactor[1]) + "," +
                 RoundedText(double(z) / rec.AxisFactor[2]) + ";");
}

void MimakiWorkOn(TMachineRec&) { SendMimakiText("!MC1;"); }
void MimakiWorkOff(TMachineRec&) { SendMimakiText("!MC0;"); }
void MimakiSpeedXY(TMachineRec&, float v) { SendMimakiText("VS" + RoundedText(v) + ";"); }
void MimakiSpeedZ(TMachineRec&, float v) { SendMimakiText("!VZ" + FixedText(v, 2) + ";"); }
// The plotter keeps the state of the last "!MC" command: nothing is sent.
void MimakiClose(TMachineRec&, bool) { CloseComPort(); }

}  // namespace

TMachineDriverOps MimakiDriverOps() {
  TMachineDriverOps ops;
  ops.Open = MimakiOpen;
  ops.Move = MimakiMove;
  ops.WorkOn = MimakiWorkOn;
  ops.SpindleOn = MimakiWorkOn;
  ops.WorkOff = MimakiWorkOff;
  ops.SpindleOff = MimakiWorkOff;
  ops.SetSpeedXY = MimakiSpeedXY;
  ops.SetSpeedZ = MimakiSpeedZ;
  ops.Close = MimakiClose;
  return ops;
}

}  // namespace zarn
