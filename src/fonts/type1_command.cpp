// The editor's command of the Type 1 import: the file choice, the window
// with the names involved, the conversion and its report.
#include <algorithm>
#include <cstring>

#include "fonts/font_catalogue.h"
#include "fonts/font_file.h"
#include "fonts/font_wide_ops.h"
#include "fonts/type1_import.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/file_selection.h"
#include "ui/own_windows.h"


namespace zarn {

namespace {

constexpr int16_t kType1FolderSection = 50;
constexpr int16_t kType1FileKind = 12;
constexpr int16_t kTextMissingFile = 49;
constexpr int16_t kTextBadData = 58;
constexpr int16_t kTextRefused = 5600;
constexpr int16_t kTextNoRoom = 5619;

// A path of more than 28 characters is cut to its last 29, so the file name at its end stays
// visible in the window.
std::string LastPath(const std::string& path) {
  return path.size() > 28 ? path.substr(path.size() - 29) : path;
}

// The section holds a length byte followed by the text, so the first byte gives the count and the
// folder starts at the second.
std::string Type1Folder() {
  uint8_t s[256] = {};
  ReadSection(kType1FolderSection, s, sizeof s);
  return std::string(reinterpret_cast<const char*>(s) + 1, s[0]);
}

void StoreType1Folder(const std::string& path) {
  uint8_t s[256] = {};
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The length must fit its single byte: a folder longer than 255 characters is cut, which also
  // keeps the copy inside the 256 bytes.
  s[0] = uint8_t(std::min<size_t>(folder.size(), 255));
  std::memcpy(s + 1, folder.data(), s[0]);
  WriteSection(kType1FolderSection, s, sizeof s);
}

}  // namespace

// Empty when nothing was left out; otherwise one line per list that has entries, its count in
// front, with a line break between the two.
std::string Type1LeftOutReport(const TType1Font& font) {
  std::string text;
  if (!font.NoRoom.empty())
    text = std::to_string(font.NoRoom.size()) + " " + GetText(kTextNoRoom, -39);
  if (!font.Refused.empty()) {
    if (!text.empty()) text += "\r\n";
    text += std::to_string(font.Refused.size()) + " " + GetText(kTextRefused, -39);
  }
  return text;
}

void ImportType1Font(TFontEditState& state) {
  std::string chosen;
  SelectFileName(Type1Folder(), ".PFB", kType1FileKind, 0, chosen);
  if (chosen.empty()) return;
  StoreType1Folder(chosen);
  const std::string folder = ProgramFolder;
  std::string mainFile, specialFile;
  Type1TargetNames(chosen, folder, mainFile, specialFile);
  std::string base = chosen;
  const size_t slash = base.find_last_of("/\\");
  // A dot counts as the start of the extension only behind the last slash: "C:\A.B\FONT" stays
  // whole, "C:\A.B\FONT.PFB" loses four characters. The converter adds the extensions itself.
  if (const size_t dot = base.rfind('.');
      dot != std::string::npos && (slash == std::string::npos || dot > slash))
    base.resize(dot);
  const std::string mapping = folder + kType1MappingFile;

  TWindowRec window;
  window.Rows = 7;
  OpenTopLeftWindow(window, 480, "");
  OutTextXY(window.TextX, window.TextY, GetText(402, -39));
  const std::string values[4] = {base, mainFile, specialFile, mapping};
  for (int i = 0; i < 4; ++i)
    OutTextXY(window.TextX, window.TextY + 16 * (i + 1),
              GetText(int16_t(403 + i), 21) + LastPath(values[i]));

  // This value stands when the mapping file does not exist; the conversion is then not started and
  // the question below names the mapping file.
  int16_t result = kType1NoMapping;
  TType1Font font;
  if (FileExists(mapping)) result = ConvertType1Font(base, mainFile, specialFile, mapping, &font);
  bool answer = false;
  if (result == kType1NoMapping) {
    AskYesNoTwoLines(GetText(kTextMissingFile, -39), kType1MappingFile, answer);
  } else if (result < 0) {
    const std::string code = result == kType1NoFontFile ? "-1 " : std::to_string(result);
    AskYesNoTwoLines(GetText(kTextBadData, -39), code, answer);
  } else if (!font.Refused.empty() || !font.NoRoom.empty()) {
    ShowWarning(Type1LeftOutReport(font));
  }
  CloseWindow(window);
  // Glyphs left out do not count as a failure, since the result is then still 0. With another
  // result neither target file may stay behind, and the editor state is left as it was.
  if (result != 0) {
    DeleteFileIfExists(mainFile);
    DeleteFileIfExists(specialFile);
    return;
  }
  state.FontPath = mainFile;
  state.FontState = 1;
  LoadFontFile(mainFile);
  RecomputeWidths(1, state);
  FontCatalogueMenu();
  SetCurrentFontFile("");
  LoadFontFile(mainFile);
  ShowEditorView();
}

}  // namespace zarn
