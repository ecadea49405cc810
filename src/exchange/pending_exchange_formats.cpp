#include "exchange/pending_exchange_formats.h"

#include "shell/pending_commands.h"

namespace zarn {

void ImportCharacterFile(const std::string&) {
  ShowNotAvailableNote();
}

void ImportCharacterProject(const std::string&) {
  ShowNotAvailableNote();
}

void ExportCharacterFile(const std::string&) {
  ShowNotAvailableNote();
}

void ExportLg1Layers(const std::string&) {
  ShowNotAvailableNote();
}

void ExportZ2R(const std::string&) {
  ShowNotAvailableNote();
}

void ExportCharacterProject(const std::string&) {
  ShowNotAvailableNote();
}

void RunMachineWindow(const std::string&) {
  ShowNotAvailableNote();
}

}  // namespace zarn
