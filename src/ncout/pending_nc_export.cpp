/*
 * Gives callers of the NC export something to link against: the entries ignore their arguments and
 * show a note, and DinIsoExport also reports failure through its result.
 */
#include "ncout/pending_nc_export.h"

#include "shell/pending_commands.h"

namespace zarn {

void ExportDinIsoInteractive(const std::string&) {
  ShowNotAvailableNote();
}
void ExportDinIso(const std::string&, int16_t) {
  ShowNotAvailableNote();
}
void ExportDinIsoLast(const std::string&) {
  ShowNotAvailableNote();
}
void ExportDinIsoAuto(const std::string&) {
  ShowNotAvailableNote();
}
bool DinIsoExport(const std::string&, const std::string&, const std::string&, int32_t, bool) {
  ShowNotAvailableNote();
  return false;
}

}  // namespace zarn
