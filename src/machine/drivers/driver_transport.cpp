/*
 * Carries finished command lines byte by byte to the serial link or to the end of an export file,
 * and formats the numbers put into them. The senders refuse to work while MachineErrorWord is set,
 * so after a failure later lines are dropped until something clears that word. LinkState is looked
 * at before each byte, and a bad state is turned into MachineErrorWord. StartExport has to run
 * before the first exported line, because a line whose file cannot be opened is dropped.
 */
#include "machine/drivers/driver_transport.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/text_file_editing.h"

namespace zarn {

const char* const kVavExportFile = "MKontr_vav.DAT";
const char* const kGravoExportFile = "MKontr_Gravo.DAT";
const char* const kRolandExportFile = "MKontr_Roland.DAT";

TMachineDriverOps IselDriverOps() { return TMachineDriverOps{}; }

// The low byte is the error kind 3, the high byte the link state: state 2 gives 3 + 512 = 515.
void SetLinkErrorWord() { MachineErrorWord = uint16_t(3 + 256 * (LinkState & 127)); }

// The order matters: the error word is built from LinkState, which is then made ready again. The
// failure lives on in MachineErrorWord alone, and that keeps the senders shut.
void TakeLinkError() {
  SetLinkErrorWord();
  LinkState = kLinkReady;
}

void AppendExportLine(const std::string& file, const std::string& line) {
  std::string bytes = line.substr(0, kExportLineMax);
  bytes += "\r\n";
  TFileVar f;
  Assign(f, file);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  Seek(f, FileSize(f));
  uint16_t written = 0;
  BlockWrite(f, bytes.data(), uint16_t(bytes.size()), written);
  Close(f);
}

void SendCommandLine(const std::string& line, bool exportMode, const std::string& exportFile) {
  if (MachineErrorWord != 0 || line.empty()) return;
  if (exportMode) {
    AppendExportLine(exportFile, line);
    return;
  }
  PurgeComInput();
  for (const char c : line) {
    if (LinkState != kLinkReady) {
      SetLinkErrorWord();
      return;
    }
    SendByte(uint8_t(c));
  }
}

namespace {

void SendLineTakingErrors(const std::string& bytes) {
  for (const char c : bytes) {
    if (LinkState != kLinkReady) {
      TakeLinkError();
      return;
    }
    SendByte(uint8_t(c));
  }
}

}  // namespace

void SendKuhlmannLine(const std::string& line) {
  if (MachineErrorWord != 0 || line.empty()) return;
  SendLineTakingErrors(line);
}

void SendPcNcLine(const std::string& line) {
  if (MachineErrorWord != 0 || line.empty()) return;
  SendLineTakingErrors(line + "\r");
}

void OpenDriverPort(const TMachineRec& rec) {
  OpenComPort(rec.ComPort, rec.Baud, rec.Parity, rec.StopBits, rec.DataBits, rec.Handshake,
              rec.ByteDelay);
}

void StartExport(const std::string& file) {
  WriteStatusLine(1, GetText(9730, -39), 261, 274);
  CreateEmptyFile(file);
}

void EndExportAsking(const std::string& file) {
  ClearStatusLine();
  SignalAttention();
  Delay(500);
  if (AskYesNo(GetText(9731, -39) + "\r\n\"" + file + "\"?")) EditTextFileIfExists(file);
}

// --- Number texts --------------------------------------------------------------

int32_t RoundToInt32(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::nearbyint(value);
  // Clamped before the cast, as converting a double outside the int32_t range is undefined.
  if (value > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value < double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

std::string RoundedText(double value) { return std::to_string(RoundToInt32(value)); }

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A value that rounds to zero is written without its sign.
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string TrimmedText(double value, int decimals) {
  std::string text = FixedText(value, decimals);
  // Only a text with a point is trimmed: 12.500 becomes 12.5 and 3.000 becomes 3, while with zero
  // decimals 100 must not shrink to 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace zarn
