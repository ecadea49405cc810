// Languages and menu sets. The program reads its texts from "ZARN.TX0", its
// menus from "ZARN.TXT" and its help from "Z4HELP.TXT"; other languages and
// other arrangements of the menus ship as variant files beside them
// ("ZARN_<c>.TX0", "ZARN7_<c>.TXT", "Z4HELP<c>.TXT" for a two-character
// code c). Choosing one copies the variant over the working file (through a
// temporary file and a rename, so a failed copy leaves the old file whole),
// opens it again and redraws the screen; the choice is kept in the settings.
// A variant of 10 bytes or less counts as missing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_primitives.h"

namespace zarn {

inline constexpr int kLanguageCount = 13;
inline constexpr int kMenuSetCount = 8;

struct TLanguageVariant {
  const char* Code;
  int16_t Text;        // language text of the menu item
  const char* Suffix;  // after the text
  const char* Icon;
  int16_t Index;       // the language index stored
};
extern const std::array<TLanguageVariant, kLanguageCount> kLanguageVariants;

struct TMenuSetEntry {
  bool Present = false;
  std::string Code;  // "DE", or "-" / "_" and the set's letter
  std::string Text;
  std::string Icon;
};
using TMenuSetTable = std::array<TMenuSetEntry, kMenuSetCount>;

// Copies the file byte for byte over the target (through a temporary file
// beside it and a rename). A failure sets the pending error code and is
// logged; the target then stays as it was.
bool CopyLanguageFile(const std::string& source, const std::string& target);
// A variant file is present when it is larger than 10 bytes.
bool VariantPresent(const std::string& name);
bool HasLanguageFiles(const std::string& code);
void InstallLanguage(const std::string& code);
void StoreLanguageIndex(int16_t index);
void StoreMenuSet(int16_t index);
bool MenuSetPresent(const std::string& code);
void ScanMenuSets(TMenuSetTable& table);
void InstallMenuSet(const std::string& code);
// The languages the menu offers, as indices into kLanguageVariants; empty
// when none of DE, D1, EN, IT, FR, NL, TY, RU, PL and 00 is present.
std::vector<int> OfferedLanguages();
// What choosing a language of the table does.
void ApplyLanguage(int variant);
// What choosing menu set i does.
void ApplyMenuSet(const TMenuSetTable& table, int set);
void ChooseLanguage();
void ChooseMenuSet();

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kLanguageFileRoutines[] = {
    {"", "CopyLanguageFile", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
