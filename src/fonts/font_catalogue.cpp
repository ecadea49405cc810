/*
 * Builds, stores and reads back the list of stroke fonts in WorkFolder. A rebuild collects the
 * font files, shortens long names on disk, reads each font's name from its header, sorts, and
 * writes one file whose two tables share an index. Reading accepts only a count that fits the
 * bytes present, and otherwise returns an empty list. File and font names are held in parallel
 * vectors, so a step that reorders one must reorder the other alike.
 */
#include "fonts/font_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

// Each field is one length byte plus the characters, so 25 holds a file name of 24 and 33 a font
// name of 32. Changing either makes existing catalogue files unreadable.
constexpr size_t kFileField = 25;
constexpr size_t kNameField = 33;

std::string InFolder(const std::string& name) { return WorkFolder + name; }

bool IsFontFileName(const std::string& name) {
  return name.find(".ZZE") != std::string::npos || name.find(".zze") != std::string::npos;
}

std::vector<std::string> CollectFontFiles() {
  std::vector<std::string> files;
  TSearchRec search;
  for (int32_t r = SearchFirst(InFolder("*.*"), kAttrArchive | kAttrReadOnly, search);
       r == 0 && files.size() < kMaxCatalogueFonts; r = SearchNext(search))
    if (IsFontFileName(search.name)) files.push_back(search.name);
  SearchClose(search);
  return files;
}

// The shortened name of a file whose name part is longer than 12
// characters; empty when every candidate is taken.
std::string ShortName(const std::string& file) {
  const std::string stem = file.substr(0, file.rfind('.'));
  // HELVETICABOLD01.ZZE first tries HELVETICABOL.ZZE, then HELVETICAB01.ZZE up to
  // HELVETICAB99.ZZE, so the stem never exceeds 12 characters.
  std::string candidate = stem.substr(0, 12) + ".ZZE";
  if (!FileExists(InFolder(candidate))) return candidate;
  for (int i = 1; i <= 99; ++i) {
    char number[3];
    std::snprintf(number, sizeof number, "%02d", i);
    candidate = stem.substr(0, 10) + number + ".ZZE";
    if (!FileExists(InFolder(candidate))) return candidate;
  }
  return std::string();
}

// Renames the over-long names on disk. A file that would have to replace
// another font to get a short name is left alone and out of the list.
void ShortenFontFileNames(std::vector<std::string>& files) {
  std::vector<std::string> kept;
  for (const std::string& file : files) {
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot <= 12) {
      kept.push_back(file);
      continue;
    }
    const std::string shorter = ShortName(file);
    if (shorter.empty()) {
      ShowWarning(file + "\r\n" + GetText(1234, -39));
      AppendLogLine(0, "Font nicht umbenannt: " + file);
      continue;
    }
    // Renaming at once, inside the loop, lets the next ShortName call see this name as taken, so
    // two files sharing their first 12 characters get different names.
    ReNameFile(InFolder(file), InFolder(shorter));
    // After a reported error the list keeps the old name.
    kept.push_back(PendingErrorCode > 0 ? file : shorter);
  }
  files = kept;
}

// Writes exactly `field` bytes, which lets the reader find entries by multiplication. ROMAN.ZZE in
// a field of 25 becomes the byte 9, nine characters and 15 zeros; longer text is cut.
void PutShortString(std::vector<uint8_t>& out, const std::string& s, size_t field) {
  const size_t n = std::min(s.size(), field - 1);
  out.push_back(uint8_t(n));
  out.insert(out.end(), s.begin(), s.begin() + long(n));
  out.insert(out.end(), field - 1 - n, 0);
}

std::string GetShortString(const uint8_t* p, size_t field) {
  // The stored length is capped at the field, so a damaged length byte cannot make the string run
  // into the next entry.
  const size_t n = std::min<size_t>(p[0], field - 1);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Sorts both lists by the key of each entry; equal keys keep their order.
void SortTogether(TFontCatalogue& c, const std::vector<std::string>& keys) {
  // Sorts indexes instead of the entries, so one order can be applied to both vectors.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  TFontCatalogue sorted;
  for (size_t i : order) {
    sorted.Files.push_back(c.Files[i]);
    sorted.Names.push_back(c.Names[i]);
  }
  c = sorted;
}

}  // namespace

std::string ReadFontName(const std::string& file) {
  const std::string path = file.find('/') == std::string::npos ? InFolder(file) : file;
  if (!FileExists(path)) return std::string();
  TFileVar f;
  Assign(f, path);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return std::string();
  uint8_t field[kNameField] = {};
  uint32_t got = 0;
  // The name field ends at byte 15 + 33 = 48; a shorter file yields an empty name.
  if (FileSize(f) >= int32_t(15 + kNameField)) {
    Seek(f, 15);
    BlockRdL(f, field, kNameField, got);
  }
  Close(f);
  return got == kNameField ? GetShortString(field, kNameField) : std::string();
}

void WriteEmptyFontFile(const std::string& name) {
  TFileVar f;
  Assign(f, InFolder(name));
  Rewrite(f, 1);
  if (!f.IsOpen()) return;
  uint32_t put = 0;
  // The header comes from CurrentFontHeader, so callers run ResetCurrentFont first unless the new
  // file is to carry the header of the loaded font.
  BlockWrL(f, &CurrentFontHeader, sizeof CurrentFontHeader, put);
  Close(f);
}

std::string FoldUmlauts(const std::string& name) {
  std::string out;
  for (char c : name) {
    // Each umlaut appears in both its DOS and its Windows code. The cast matters where char is
    // signed, as 252 would otherwise be negative and miss its case.
    switch (uint8_t(c)) {
      case 129: case 154: case 252: case 220: out += "UE"; break;
      case 132: case 142: case 228: case 196: out += "AE"; break;
      case 148: case 153: case 246: case 214: out += "OE"; break;
      case 225: case 223: out += "SS"; break;
      default: out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
  }
  return out;
}

bool RebuildFontCatalogue(bool byFileName) {
  WriteStatusLine(0, GetText(814, -39), kStatusWhite, kStatusBlack);
  TFontCatalogue c;
  c.Files = CollectFontFiles();
  ShortenFontFileNames(c.Files);
  // With no font left, an empty one is created, so the catalogue written below has at least one
  // entry.
  if (c.Files.empty()) {
    ResetCurrentFont();
    WriteEmptyFontFile("LEER.ZZE");
    c.Files.push_back("LEER.ZZE");
    ShowWarning(GetText(5, -39) + "\r\n" + GetText(289, -39));
  }
  if (byFileName) {
    // Sorting before the names are read keeps both vectors in step; the other branch needs the
    // names first, as they supply the sort keys.
    if (c.Files.size() > 1) std::stable_sort(c.Files.begin(), c.Files.end());
    for (const std::string& f : c.Files) c.Names.push_back(ReadFontName(f));
  } else {
    for (const std::string& f : c.Files) c.Names.push_back(ReadFontName(f));
    std::vector<std::string> keys;
    for (const std::string& n : c.Names) keys.push_back(FoldUmlauts(n));
    if (c.Files.size() > 1) SortTogether(c, keys);
  }
  std::vector<uint8_t> out;
  // The count is stored plus one, low byte first: 300 fonts give 301, written as the bytes 45 and
  // 1.
  const uint16_t stored = uint16_t(c.Files.size() + 1);
  out.push_back(uint8_t(stored));
  out.push_back(uint8_t(stored >> 8));
  for (const std::string& f : c.Files) PutShortString(out, f, kFileField);
  for (const std::string& n : c.Names) PutShortString(out, n, kNameField);
  const bool written = ReplaceFileBytes(InFolder(kFontCatalogueName), out);
  WriteStatusLine(0, "", kStatusWhite, kStatusBlack);
  return written;
}

void ReadFontCatalogue(TFontCatalogue& catalogue) {
  catalogue = TFontCatalogue{};
  const std::vector<uint8_t> bytes = ReadFileBytes(InFolder(kFontCatalogueName));
  if (bytes.size() < 2) return;
  // Going through int16_t turns large stored values negative, and the test below rejects them. A
  // stored 1 means no entries.
  const int32_t n = int32_t(int16_t(uint16_t(bytes[0] | bytes[1] << 8))) - 1;
  // The count must fit the file and the list's limit.
  if (n <= 0 || size_t(n) > kMaxCatalogueFonts ||
      2 + size_t(n) * (kFileField + kNameField) > bytes.size())
    return;
  for (int32_t i = 0; i < n; ++i) {
    // File names start at byte 2 and font names behind all of them, so with three fonts the name
    // table begins at 2 + 3 * 25 = 77.
    catalogue.Files.push_back(GetShortString(bytes.data() + 2 + kFileField * size_t(i), kFileField));
    catalogue.Names.push_back(GetShortString(
        bytes.data() + 2 + kFileField * size_t(n) + kNameField * size_t(i), kNameField));
  }
}

void FontCatalogueMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(2011, -39);
  menu.Items[1] = GetText(2012, -39);
  menu.Icons[1] = "SPEICHE";
  menu.Items[2] = GetText(2013, -39);
  menu.Icons[2] = "AKTNAVIG";
  RunMenu(menu);
  if (menu.Selected == 1) RebuildFontCatalogue(true);
  if (menu.Selected == 2) RebuildFontCatalogue(false);
}

void CheckFontsPresent() {
  if (!FileExists(InFolder("*.ZZE"))) ShowError(289);
}

std::string FontListRow(const std::string& file, const std::string& name) {
  // A catalogue name has at most 24 characters, and without its four-character extension it just
  // fits the 20 columns that align the colons.
  std::string row = file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
  row.resize(20, ' ');
  return row + ": " + name.substr(0, 32);
}

}  // namespace zarn
