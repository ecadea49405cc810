/*
 * Starts the user's converter program on a chosen surface file and passes on to the STL import
 * when the program ends with status 0. The program's path is kept in one settings section as a
 * length byte followed by the text. The menu and the import each read it again from there, so a
 * newly chosen program counts from the next call on. An empty path means that no converter is set.
 */
#include "relief/exchange/converter_import.h"

#include <array>
#include <cstring>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/exchange/facet_export.h"
#include "relief/exchange/stl_relief.h"
#include "relief/model/files/relief_commands.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr int16_t kConverterSection = 49;
constexpr uint16_t kSectionBytes = 256;
constexpr int16_t kConverterText = 2375;
constexpr int16_t kFirstInfoText = 2376;
constexpr int16_t kAloneText = 383;
constexpr int16_t kNoConverterText = 1706;
constexpr int16_t kNotRunText = 7700;
constexpr int16_t kStatusText = 7701;
constexpr uint8_t kColourReady = 17;
constexpr uint8_t kColourMissing = 19;
constexpr uint8_t kColourPath = 33;
constexpr uint8_t kAllFilesKind = 10;

// The existing file a stored or chosen name leads to (the file dialog
// upper-cases extensions), else the name as it is.
std::string HostPath(const std::string& name) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  return found.empty() ? platform::ToHostPath(name) : found;
}

}  // namespace

std::string ConverterProgramPath() { return ReadFolderSection(kConverterSection); }

void ChooseConverterProgram() {
  std::string name;
  ReliefFileRoutines().SelectFileName("", ".*", kAllFilesKind, 0, name);
  if (name.empty()) return;
  std::array<uint8_t, kSectionBytes> section{};
  // The length has to fit the single byte in section[0] and the text the 255 bytes behind it, so a
  // longer name is cut. The rest of the section stays zero.
  const size_t n = std::min<size_t>(name.size(), kSectionBytes - 1);
  section[0] = uint8_t(n);
  std::memcpy(section.data() + 1, name.data(), n);
  WriteSection(kConverterSection, section.data(), kSectionBytes);
}

void RunConverterImport(const std::string& extension) {
  const std::string converter = ConverterProgramPath();
  if (converter.empty()) return;
  const std::string name = ChooseExchangeFile(kImportFolderSection, extension.c_str(), 0);
  if (!name.empty()) {
    // One argument, the file, whatever characters its name holds: no
    // command line is built and no shell reads it.
    const int32_t status = RunAndWait({HostPath(converter), HostPath(name)}, false);
    if (status != 0) {
      ShowWarning(GetText(kNotRunText, -40) + "\r\n" + converter + "\r\n" +
                  GetText(kStatusText, -40) + " " + std::to_string(status));
    } else {
      // Imported or not, nothing more follows here.
      (void)ImportStlRelief("");
    }
  }
  // Reached after a cancelled file choice, a failed run and an import alike; only a missing
  // converter returns before it.
  CreateEmptyFile(MillingReliefName());
}

void ConverterImportMenu() {
  const std::string converter = ConverterProgramPath();
  // The colour only marks the state. RunConverterImport and case 3 test for an empty path
  // themselves.
  const uint8_t colour = converter.empty() ? kColourMissing : kColourReady;
  const std::string word = GetText(kConverterText, -40);
  TMenuRec menu;
  InitMenuAtPointer(menu, 0);
  menu.Title = "Mastercam " + word.substr(0, 8);
  menu.Items[1] = word + " IGES";
  menu.Items[2] = word + " VDA";
  menu.Items[3] = word + " " + GetText(kAloneText, -40);
  menu.Items[4] = converter.empty() ? GetText(kNoConverterText, -40) : converter;
  menu.Icons[1] = menu.Icons[2] = "IMPORT";
  menu.Icons[3] = menu.Icons[4] = "MasterCamIcon";
  menu.Colours[1] = menu.Colours[2] = menu.Colours[3] = colour;
  menu.Colours[4] = kColourPath;
  // The menu holds a pointer to these lines, so they must live until RunMenu has returned.
  TMenuInfoLines info;
  // Five consecutive texts are taken, 2376 to 2380.
  for (int k = 0; k < 5; ++k) info[size_t(k)] = GetText(int16_t(kFirstInfoText + k), -39);
  menu.InfoLines = &info;
  menu.Picture = "MasterCamBild";
  menu.PictureWidth = 247;
  menu.PictureHeight = 44;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      RunConverterImport(".IGS");
      break;
    case 2:
      RunConverterImport(".VDA");
      break;
    case 3:
      if (!converter.empty()) LaunchProgram({HostPath(converter)}, 1);
      break;
    case 4:
      ChooseConverterProgram();
      break;
    default:
      break;
  }
  // Runs after each choice, including a menu left without one.
  ReliefFileRoutines().UpdateWindowTitle();
}

}  // namespace zarn
