// The font catalogue "ZARNZZE.PAR" lists the stroke fonts of the program
// folder with their font names, so that the font choice can show a list
// without opening every file: an int16 count + 1, then 25-byte file names
// and 33-byte font names (short strings), in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr const char* kFontCatalogueName = "ZARNZZE.PAR";
inline constexpr size_t kMaxCatalogueFonts = 2000;

struct TFontCatalogue {
  std::vector<std::string> Files;  // "NAME.ZZE", at most 24 characters
  std::vector<std::string> Names;  // at most 32 characters
};

// Rebuilds and writes the catalogue, sorted by file name or by font name.
// Over-long file names are shortened on disk first; a font whose short
// name is taken by every candidate is left out, with a warning. False when
// the catalogue could not be written.
bool RebuildFontCatalogue(bool byFileName);
// The catalogue file's entries; empty when it is missing or damaged.
void ReadFontCatalogue(TFontCatalogue& catalogue);
// Offers the rebuild sorted by file name or by font name.
void FontCatalogueMenu();
// The error box of text 289 when the program folder has no font file.
void CheckFontsPresent();
// The font name stored in a font file's header (offset 15).
std::string ReadFontName(const std::string& file);
// Writes the font header held in memory as a new font file.
void WriteEmptyFontFile(const std::string& name);
// Upper case with the umlauts spelt out (UE, AE, OE, SS), for sorting.
std::string FoldUmlauts(const std::string& name);
// A row of the font choice: the file name without its extension padded
// to 20 characters, ": " and the font name.
std::string FontListRow(const std::string& file, const std::string& name);
// The font choice: in the current font file, out the chosen one or an
// empty name when cancelled.
void ChooseFont(std::string& fontFile, const std::string& sample);

}  // namespace zarn
