/*
 * Switches the program's language or menu arrangement by copying variant files over the working
 * files. ChooseLanguage and ChooseMenuSet build a menu from the variants found on disk and map the
 * selected line back to a table index. The matching Apply routine then installs the files,
 * repaints, and stores the choice in the settings. MenuFileVar is shared state: both install
 * routines close it before copying and open it again before the repaint, so the repaint meets the
 * new menus.
 */
#include "shell/language_files.h"

#include <cstring>
#include <filesystem>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "shell/menu_file.h"
#include "shell/startup.h"
#include "ui/help_viewer.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/window_title.h"

namespace zarn {

// For the first twelve rows the position equals the stored Index; the last row, "00", sits at
// position 12 but stores 0 like "DE". Index values go into the settings, so changing one changes
// what an already stored choice means.
const std::array<TLanguageVariant, kLanguageCount> kLanguageVariants = {{
    {"DE", 2819, "", "NatDeutsch", 0},
    {"D1", 2819, " 1", "NatDeutsch", 1},
    {"EN", 2820, "", "NatEnglisch", 2},
    {"E1", 2820, " 1", "NatEnglisch", 3},
    {"IT", 2823, "", "NatItalien", 4},
    {"FR", 2821, "", "NatFrankr", 5},
    {"NL", 2822, "", "NatNetherland", 6},
    {"TY", 9953, "", "NatTurkey", 7},
    {"RU", 9954, "", "_NatRussland", 8},
    {"PL", 9955, "", "_NatPoland", 9},
    {"Pt", 9956, "", "_NATPORTUGAL", 10},
    {"ES", 4072, "", "_NATSPANIEN", 11},
    {"00", 9957, "", "NEUGRAF", 0},
}};

namespace {

constexpr uintmax_t kSmallestVariant = 10;
constexpr int kLanguageIndexOffset = 151;  // settings section 0
constexpr int kMenuSetOffset = 108;        // settings section 3
// The letter of set i stands at i - 1, because set 0 uses the code "DE" and has no letter;
// kSetIcons is indexed by i itself.
constexpr const char kSetLetters[] = "SEMF23R";
constexpr const char* kSetIcons[kMenuSetCount] = {"NatDeutsch", "_NeuSchild", "_NeuSchild",
                                                   "SchErzeug",  "AUTOSATZ",   "SCHRAUSS",
                                                   "Stempel",    "Relief"};

// Languages and menu sets share this name pattern: "EN" gives ZARN7_EN.TXT, and the set code "_S"
// gives ZARN7__S.TXT with two underscores.
std::string MenuVariant(const std::string& code) { return "ZARN7_" + code + ".TXT"; }
std::string TextVariant(const std::string& code) { return "ZARN_" + code + ".TX0"; }
std::string HelpVariant(const std::string& code) { return "Z4HELP" + code + ".TXT"; }

void ReopenMenuFile() {
  if (!MenuFileVar.IsAssigned()) Assign(MenuFileVar, ProgramFolder + kMenuFileName);
  Reset(MenuFileVar, 1, 0);
}

void CloseMenuFile() {
  if (MenuFileVar.IsOpen()) Close(MenuFileVar);
}

// The working file of the program folder for a name, or where to create it.
std::string WorkingPath(const std::string& name) {
  const std::string path = ProgramFolder + name;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(path));
  // An existing file keeps its own spelling, so the copy replaces it instead of adding a second
  // file that differs in case.
  return found.empty() ? platform::ResolvePathForCreate(platform::ToHostPath(path)) : found;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

bool CopyLanguageFile(const std::string& source, const std::string& target) {
  const std::string from = platform::FindFileCaseInsensitive(platform::ToHostPath(source));
  if (!from.empty() && CopyFileAtomically(from, WorkingPath(target))) return true;
  PendingErrorCode = kErrRewrite;
  AppendLogLine(0, "Kopieren " + source + " -> " + target + " fehlgeschlagen");
  return false;
}

bool VariantPresent(const std::string& name) {
  const std::string found =
      platform::FindFileCaseInsensitive(platform::ToHostPath(ProgramFolder + name));
  std::error_code ec;
  // On failure file_size returns the largest uintmax_t, which would pass the size test; ec must
  // therefore be checked as well, after the call.
  return !found.empty() && std::filesystem::file_size(found, ec) > kSmallestVariant && !ec;
}

// One of the three files is enough. InstallLanguage copies those that exist and leaves the other
// working files as they were.
bool HasLanguageFiles(const std::string& code) {
  return VariantPresent(MenuVariant(code)) || VariantPresent(TextVariant(code)) ||
         VariantPresent(HelpVariant(code));
}

void InstallLanguage(const std::string& code) {
  CloseMenuFile();
  if (VariantPresent(MenuVariant(code))) CopyLanguageFile(MenuVariant(code), kMenuFileName);
  ReopenMenuFile();
  // Unlike the menu file, the text file is closed and reopened just when there is a variant to
  // copy.
  if (VariantPresent(TextVariant(code))) {
    CloseTextFile();
    CopyLanguageFile(TextVariant(code), "ZARN.TX0");
    OpenTextFile();
  }
  if (VariantPresent(HelpVariant(code))) CopyLanguageFile(HelpVariant(code), kHelpFileName);
  if (RepaintHook) RepaintHook();
  ViewInterrupt = 0;
  WaitMouseRelease();
}

void StoreLanguageIndex(int16_t index) {
  uint8_t general[kLanguageIndexOffset + 2] = {};
  // The section is read first so that the bytes before the index are written back as read; the
  // index takes bytes 151 and 152. The offset is odd, hence memcpy rather than an int16_t access.
  ReadSection(0, general, sizeof general);
  std::memcpy(general + kLanguageIndexOffset, &index, 2);
  WriteSection(0, general, sizeof general);
  LanguageIndex = index;
}

void StoreMenuSet(int16_t index) {
  uint8_t display[kMenuSetOffset + 2] = {};
  ReadSection(3, display, sizeof display);
  std::memcpy(display + kMenuSetOffset, &index, 2);
  WriteSection(3, display, sizeof display);
  UpdateWindowTitle(8011);
}

bool MenuSetPresent(const std::string& code) { return VariantPresent(MenuVariant(code)); }

void ScanMenuSets(TMenuSetTable& table) {
  for (int i = 0; i < kMenuSetCount; ++i) {
    TMenuSetEntry& e = table[size_t(i)];
    // Clears whatever an earlier scan left in the entry.
    e = TMenuSetEntry{};
    e.Text = Trimmed(GetText(int16_t(3531 + i), 29));
    e.Icon = kSetIcons[i];
    if (i == 0) {
      e.Code = "DE";
      e.Present = MenuSetPresent(e.Code);
      continue;
    }
    const char letter = kSetLetters[i - 1];
    const std::string dash = std::string("-") + letter, under = std::string("_") + letter;
    const bool hasDash = MenuSetPresent(dash), hasUnder = MenuSetPresent(under);
    // The dash file wins when both exist.
    e.Code = hasDash ? dash : under;
    // Sets 1, 2, 3 and 5 (letters S, E, M and 2) count with either file; sets 4, 6 and 7 (F, 3 and
    // R) need the underscore file.
    const bool eitherCounts = i == 1 || i == 2 || i == 3 || i == 5;
    e.Present = eitherCounts ? (hasDash || hasUnder) : hasUnder;
  }
}

void InstallMenuSet(const std::string& code) {
  CloseMenuFile();
  if (MenuSetPresent(code)) CopyLanguageFile(MenuVariant(code), kMenuFileName);
  ReopenMenuFile();
  // The request must stand while the hook runs, since 201 makes the re-layout reload the menus; it
  // is cleared afterwards.
  ViewInterrupt = 201;
  if (RepaintHook) RepaintHook();
  ViewInterrupt = 0;
  WaitMouseRelease();
}

std::vector<int> OfferedLanguages() {
  std::vector<int> offered;
  bool opens = false;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (!HasLanguageFiles(kLanguageVariants[size_t(i)].Code)) continue;
    offered.push_back(i);
    const std::string code = kLanguageVariants[size_t(i)].Code;
    if (code != "E1" && code != "Pt" && code != "ES") opens = true;
  }
  // E1, Pt and ES do not open the menu by themselves: with ES alone the list holds index 11, is
  // emptied here, and ChooseLanguage returns without a menu.
  if (!opens) offered.clear();
  return offered;
}

void ApplyLanguage(int variant) {
  const TLanguageVariant& v = kLanguageVariants[size_t(variant)];
  if (std::string(v.Code) == "00") {
    // German goes in first as a base, so a file that has no "00" variant ends up German rather
    // than in the previous language.
    InstallLanguage("DE");
    InstallLanguage("00");
    StoreMenuSet(0);
    StoreLanguageIndex(0);
    return;
  }
  InstallLanguage(v.Code);
  // A language brings its own menu file, which replaces an installed menu set, so the stored set
  // returns to 0.
  StoreMenuSet(0);
  StoreLanguageIndex(v.Index);
}

// The set should be one marked Present: without its file nothing is copied, yet its index would
// still be stored.
void ApplyMenuSet(const TMenuSetTable& table, int set) {
  InstallMenuSet(table[size_t(set)].Code);
  StoreMenuSet(int16_t(set));
}

void ChooseLanguage() {
  const std::vector<int> offered = OfferedLanguages();
  if (offered.empty()) return;
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  TMenuInfoLines info{};
  info[0] = GetText(2188, -39);
  info[1] = GetText(3185, -39);
  info[2] = GetText(3186, -39);
  menu.InfoLines = &info;
  menu.Items[1] = GetText(1716, -39);
  int item = 2;
  for (int i : offered) {
    const TLanguageVariant& v = kLanguageVariants[size_t(i)];
    menu.Items[size_t(item)] =
        Trimmed(GetText(v.Text, 20)) + v.Suffix;
    menu.Icons[size_t(item)] = v.Icon;
    ++item;
  }
  RunMenu(menu);
  // Languages start at item 2, and item is now one past the last. With three offered they are
  // items 2 to 4, and selecting 4 applies offered[2].
  if (menu.Selected >= 2 && menu.Selected < item) ApplyLanguage(offered[size_t(menu.Selected - 2)]);
}

void ChooseMenuSet() {
  TMenuSetTable table;
  ScanMenuSets(table);
  bool any = false;
  // Starts at 1 because the plain "DE" set alone leaves nothing to choose between.
  for (int i = 1; i < kMenuSetCount; ++i) any = any || table[size_t(i)].Present;
  if (!any) {
    ShowWarning(GetText(3542, -39));
    return;
  }
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 48);
  menu.Style = 2;
  TMenuInfoLines info{};
  info[0] = GetText(3539, -29);
  info[1] = GetText(3540, -29);
  info[2] = GetText(3541, -29);
  menu.InfoLines = &info;
  menu.Items[1] = GetText(3530, -39);
  std::vector<int> sets;
  int item = 2;
  for (int i = 0; i < kMenuSetCount; ++i) {
    if (!table[size_t(i)].Present) continue;
    menu.Items[size_t(item)] = table[size_t(i)].Text;
    menu.Icons[size_t(item)] = table[size_t(i)].Icon;
    sets.push_back(i);
    ++item;
  }
  menu.Items[size_t(item)] = GetText(1154, -39);
  menu.Icons[size_t(item)] = "HILFE_W";
  RunMenu(menu);
  if (menu.Selected >= 2 && menu.Selected < item) {
    ApplyMenuSet(table, sets[size_t(menu.Selected - 2)]);
  } else if (menu.Selected == item) {
    ShowHelp(7913);
  }
}

}  // namespace zarn
