/*
 * Both exports ignore the file name and only show a not-available note.
 */
#include "exchange/pending_exchange_formats.h"

#include "shell/pending_commands.h"

namespace zarn {

void ExportLg1Layers(const std::string&) {
  ShowNotAvailableNote();
}

void ExportZ2R(const std::string&) {
  ShowNotAvailableNote();
}

}  // namespace zarn
