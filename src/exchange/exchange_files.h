// The file choice of the imports and exports: it starts in the folder kept
// in a settings section (11 the last export, 50 the last import) and keeps
// the chosen file's folder there.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

constexpr int16_t kLastExportFolderSection = 11;
constexpr int16_t kLastImportFolderSection = 50;

// The chosen path, empty when the user chose none (the section is then
// left as it was). mode: that of SelectFileName (0 open, 1 save).
// kind: the file kind of SelectFileName (10 the extension's own filter).
std::string ChooseExchangeFile(int16_t section, const std::string& ext, uint8_t mode,
                               uint8_t kind = 10);

}  // namespace zarn
