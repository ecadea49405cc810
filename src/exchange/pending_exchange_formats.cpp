#include "exchange/pending_exchange_formats.h"

#include "shell/pending_commands.h"

namespace zarn {

void ImportBaublysDig(const std::string&) {
  ShowNotAvailableNote();
}

void ImportSorProgram() {
  ShowNotAvailableNote();
}

void ImportBaublysVn3(const std::string&) {
  ShowNotAvailableNote();
}

void ImportLogFile() {
  ShowNotAvailableNote();
}

void ExportLg1Layers(const std::string&) {
  ShowNotAvailableNote();
}

void ExportZ2R(const std::string&) {
  ShowNotAvailableNote();
}

void ExportDatronMcr(const std::string&) {
  ShowNotAvailableNote();
}

void ExportSorProgram(const std::string&) {
  ShowNotAvailableNote();
}

void ExportBaublysDig(const std::string&) {
  ShowNotAvailableNote();
}

void ExportBaublysVn3(const std::string&, uint8_t) {
  ShowNotAvailableNote();
}

void ExportBaublys3(const std::string&) {
  ShowNotAvailableNote();
}

void ExportLogFile(const std::string&) {
  ShowNotAvailableNote();
}

void ExportLdpProject(const std::string&) {
  ShowNotAvailableNote();
}

void RunMachineWindow(const std::string&) {
  ShowNotAvailableNote();
}

}  // namespace zarn
