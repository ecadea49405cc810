/*
 * Offers the file dialog the folder held in a settings section as a 256-byte length-prefixed
 * string, and after a choice writes the folder part of the chosen path back into the same field,
 * without the file name.
 */
#include "exchange/exchange_files.h"

#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "ncout/nc_settings.h"
#include "ui/file_selection.h"

namespace zarn {

std::string ChooseExchangeFile(int16_t section, const std::string& ext, uint8_t mode,
                               uint8_t kind) {
  uint8_t folderField[256] = {};
  ReadSection(section, folderField, sizeof folderField);
  std::string chosen;
  SelectFileName(StoredShortString(folderField), ext, kind, mode, chosen);
  if (chosen.empty()) return chosen;
  std::string folder;
  GetPathPart(chosen, 'D', folder);
  StoreShortString(folderField, folder);
  WriteSection(section, folderField, sizeof folderField);
  return chosen;
}

}  // namespace zarn
