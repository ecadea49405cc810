/*
 * Finds the file extension for a controller dialect and asks the user for the NC file to write.
 * NcFileName runs the save dialog, shortens the answer, applies the naming rule of the dialect and
 * only then stores folder and file name in the settings. A cancelled or refused name leaves the
 * settings as they were and the result empty.
 */
#include "ncout/nc_file_name.h"

#include <algorithm>
#include <array>

#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/file_selection.h"

namespace zarn {

namespace {

// The extension of every dialect 0 to 119 ("" none; dialect 0 is taken
// from the setup).
constexpr std::array<const char*, 120> kExtensions = {
    "",     ".DNC", ".PGM", ".NC",  ".TXT", ".PRG", ".NC",  ".ISO", ".ISO", ".NCP",  // 0-9
    ".ISO", ".TXT", "",     ".NC",  ".TXT", ".TXT", ".ISO", ".ISO", ".TXT", ".ISO",  // 10-19
    ".DIN", ".CNC", ".HNC", ".TXT", ".TXT", ".CNC", ".T",   ".TXT", ".EIA", ".CNC",  // 20-29
    ".TXT", ".SBL", ".EIA", ".TXT", ".DID", ".DID", ".MPF", ".DIN", ".TXT", ".DIN",  // 30-39
    ".ROD", ".NC",  ".TXT", ".NC",  ".TXT", ".CNC", ".TXT", ".H",   ".KNC", ".TXT",  // 40-49
    ".ISO", ".MPF", ".DAT", ".TXT", ".H",   ".DIN", ".NC",  ".PRG", ".NC",  ".DIN",  // 50-59
    ".EIA", ".ISO", "",     ".HS1", ".SPF", ".PRG", ".DIN", ".NC",  ".H",   ".H",    // 60-69
    ".NC",  ".NC",  ".MPF", ".H",   ".MPF", ".MPF", ".TXT", ".ISO", ".PGM", ".GIO",  // 70-79
    ".CNC", ".CNC", ".S4G", ".MPF", ".MIN", ".TXT", ".TAP", ".TXT", ".DIN", ".EIA",  // 80-89
    ".TAP", ".DIN", ".NC",  ".H",   ".CNC", ".NC",  ".TXT", ".TXT", ".TAP", ".H",    // 90-99
    ".NC",  ".DIN", "",     "",     ".NC",  ".H",   ".NCP", ".NC",  ".DIN", ".DIN",  // 100-109
    ".NC",  ".TAP", ".NC",  ".CNC", ".H",   ".DIN", ".TXT", ".DIN", ".DIN", "",      // 110-119
};

// The name of a path without its folder and extension.
std::string NamePart(const std::string& path) {
  std::string folder, name, ext;
  SplitFilePath(path, folder, name, ext);
  return name;
}

bool AllDigits(const std::string& s) {
  // An empty string passes as well, so a caller that needs at least one digit has to test for that
  // itself.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string NcExtension(int16_t dialect, const TExternalSetupRec& setup) {
  // The setup holds this extension without its dot, which is added here.
  if (dialect == 0) return "." + StoredShortString(setup.Dialect0Extension);
  // The range test guards the table access; numbers such as -1 or 120 give an empty extension.
  if (dialect < 0 || dialect >= int16_t(kExtensions.size())) return {};
  return kExtensions[size_t(dialect)];
}

std::string NcExtension(int16_t dialect) {
  TExternalSetupRec setup{};
  ReadNcSetup(setup);
  return NcExtension(dialect, setup);
}

bool CheckDigitsName(const std::string& name) {
  // Folder and extension do not count: for "1234.TXT" only "1234" is tested.
  const std::string part = NamePart(name);
  if (!part.empty() && AllDigits(part)) return true;
  ShowWarning(GetText(382, -39) + "\r\n12345678  !");
  return false;
}

bool CheckONumberName(const std::string& name) {
  const std::string part = NamePart(name);
  // The length includes the letter, so "O1234" fits with five characters and "O12345" does not.
  // The letter "O" alone passes too, since no digits are left to test. The size test has to come
  // first, as it protects the access to the first character.
  const bool fits = part.size() >= 1 && part.size() <= 5 && (part[0] == 'O' || part[0] == 'o') &&
                    AllDigits(part.substr(1));
  if (!fits)
    ShowWarning(GetText(1505, -29) + "\r\n" + GetText(382, -39) + "\r\n\"O1234\"");
  return true;
}

void NcFileName(std::string& name, int32_t maxLength, uint8_t dialect) {
  // Emptied at once, so every early return reports that there is no file.
  name.clear();
  uint8_t folderField[256] = {};
  ReadSection(kExportFolderSection, folderField, sizeof folderField);
  const std::string folder = StoredShortString(folderField);
  std::string chosen;
  SelectFileName(folder, NcExtension(dialect), 10, kFileModeSave, chosen);
  // Shortening comes before the checks, so they judge the name that will really be used. A
  // negative maxLength means no limit.
  if (maxLength >= 0 && chosen.size() > size_t(maxLength)) chosen.resize(size_t(maxLength));
  bool accepted = !chosen.empty();
  if (accepted && (dialect == 14 || dialect == 32)) accepted = CheckDigitsName(chosen);
  if (accepted && dialect == 62) accepted = CheckONumberName(chosen);
  if (!accepted) return;
  name = chosen;
  std::string chosenFolder;
  GetPathPart(name, 'D', chosenFolder);
  StoreShortString(folderField, chosenFolder);
  WriteSection(kExportFolderSection, folderField, sizeof folderField);
  TExternalSetupRec setup{};
  // The whole setup is read afresh and written back with one field changed, which keeps the other
  // settings.
  ReadNcSetup(setup);
  StoreShortString(setup.AutoExportDataFile, name);
  WriteNcSetup(setup);
}

}  // namespace zarn
