/*
 * Builds the import and export menus from tables of text rows, runs them through
 * ExchangeMenuRunner and turns the chosen item into a command code. The code is put into the
 * global CommandCode, from which DispatchImportExport reads it, so it must be set before each
 * dispatch. The short menus offer the recent codes and lead to the full lists, which add the
 * chosen code to the stored recent ones. An import menu ends after one choice, while the export
 * menus come back until the user picks nothing.
 */
#include "exchange/dispatch/exchange_menus.h"

#include <vector>

#include "exchange/dispatch/import_export.h"
#include "exchange/exchange_settings.h"
#include "foundation/command_names.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

std::function<void(TMenuRec&)> ExchangeMenuRunner = [](TMenuRec& menu) { RunMenu(menu); };

namespace {

constexpr int16_t kTextExport = 193;
constexpr int16_t kTextFullList = 383;
constexpr int16_t kTextImport = 2375;
constexpr int16_t kTextExportHelp = 1709;
constexpr int16_t kTextAutoExport = 2880;
constexpr int16_t kTextLoad = 9878;
constexpr int16_t kTextProject = 3299;
constexpr int16_t kTextVectors = 9880;
constexpr int16_t kTextCharacters = 9881;
constexpr int16_t kTextPrinter = 9882;
constexpr int16_t kTextLaser = 3271;
constexpr int16_t kTextBitmap = 9811;
constexpr uint8_t kExportMenuView = 20;

// Builds the fixed columns that MenuRowCode and MenuRowLabel take apart again: "HP-GL" gets 14
// blanks and then "3008". A longer label is cut at 19 characters, so it cannot push the code out
// of its place.
TMenuRowText Row(const std::string& label, int code) {
  std::string row = label.substr(0, 19);
  row.resize(19, ' ');
  return row + std::to_string(code);
}

const std::string kLogLabel = std::string(kLogFormatFirm);

// The icon of a code: the keyword the command-name table holds for it.
std::string IconOf(const std::vector<TCommandNameRec>& names, int16_t code) {
  // A recent slot without a code gets no icon and skips the table search.
  if (code == 0) return "";
  int16_t c = code;
  return LookUpCommandKeyword(names.data(), c);
}

std::vector<TCommandNameRec> BuildNames() {
  std::vector<TCommandNameRec> names(kCommandNameEntries);
  BuildCommandNameTable(names.data());
  return names;
}

// The label of the first row holding the code; empty when none does.
template <size_t N>
std::string LabelOfCode(const std::array<TMenuRowText, N>& table, int16_t code) {
  // Code 0 finds no row as long as every row carries a valid code, so an empty recent slot shows
  // as an empty item.
  for (const TMenuRowText& row : table)
    if (MenuRowCode(row) == code) return MenuRowLabel(row);
  return "";
}

std::string TrimLeft(std::string s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// InitMenu must run first, since the fields set here are laid over what it leaves. The full lists
// and RecentItems then fill in the items.
void PlaceMenu(TMenuRec& menu, const std::string& title, const std::string& picture) {
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = title;
  menu.Picture = picture;
  menu.PictureWidth = 60;
  menu.PictureHeight = 36;
}

// Items 1-3 from the recent codes, item 4 the full list.
template <size_t N>
void RecentItems(TMenuRec& menu, const std::array<TMenuRowText, N>& table,
                 const std::array<int16_t, 3>& recent, const std::vector<TCommandNameRec>& names) {
  // Menu items count from 1 and the recent codes from 0, so Selected 2 later stands for recent[1].
  for (int i = 0; i < 3; ++i) {
    menu.Items[size_t(i + 1)] = LabelOfCode(table, recent[size_t(i)]);
    menu.Icons[size_t(i + 1)] = IconOf(names, recent[size_t(i)]);
  }
  menu.Items[4] = TrimLeft(GetText(kTextFullList, -8));
  menu.Icons[4] = "ALLEFUNKT";
  for (int i = 5; i <= kMenuItemCount; ++i) {
    menu.Items[size_t(i)].clear();
    menu.Icons[size_t(i)].clear();
  }
}

// The caller must have set CommandCode; only the file name is passed on from here.
void DispatchOnCurrentLayer() {
  std::string layer;
  CurrentLayerFileName(layer);
  DispatchImportExport(layer, false);
  ResetStatusLine();
}

}  // namespace

// The row order is the menu order. Label, icon and command all come from the same row, so a row
// can move freely, but a new one also needs a higher kImportRows and a case in ImportCommand.
std::array<TMenuRowText, kImportRows> ImportMenuTable() {
  auto word = [](int16_t n) { return GetText(n, -19); };
  return {
      Row(word(kTextLoad) + "  *.ZEI", 3002),       Row(word(kTextProject) + "  *.ZEI", 3003),
      Row(word(kTextVectors) + " Z2R/LG1/SLD", 3014), Row("Illustr. *.AI(EPS)", 3006),
      Row("pdf     *.AI/*.PDF", 3007), Row("HP-GL", 3008),
      Row("Windows  *.WMF", 3018),     Row("DXF  *.DXF", 3026),
      Row("Mastercam", 3019),          Row("GerberNC  *.NCD", 3009),
      Row("EXCELLON  *.NCD", 3023),    Row("ASCII  *.TXT", 3016),
      Row("Generic  *.MCR", 3017),     Row("Kuhlmann  *.SOR", 3022),
      Row("Baublys  *.VN3", 3024),     Row("Baublys  *.DIG", 3021),
      Row(kLogLabel + "  *.LOG", 3029), Row("DIN/ISO  *.???", 3027),
      Row("APT  *.APT", 3028),         Row("vav CNC 950", 3030)};
}

// Each code here needs its case in ExportCommand, and the number of rows must agree with
// kExportRows: a row too few would leave an empty string at the end, whose code reads as 0.
std::array<TMenuRowText, kExportRows> ExportMenuTable() {
  auto word = [](int16_t n) { return GetText(n, -19); };
  return {
      Row(word(kTextCharacters) + " *.ZEI", 3101), Row(word(kTextProject) + " *.ZEI", 3127),
      Row("LG1Obj *.LG1", 3106),      Row("LDriver *.LDP", 3130),
      Row("Vornek *.Z2R", 3111),      Row("EPS *.EPS", 3102),
      Row("HP-GL 2D/3D", 3109),       Row("Roland " + word(kTextPrinter), 3119),
      Row(word(kTextLaser), 3115),   Row(word(kTextPrinter) + " " + word(10433), 3134),
      Row("DXF *.DXF", 3104),         Row("Mastercam *.NCI", 3125),
      Row("ASCII *.TXT", 3105),       Row("Generic *.MCR", 3124),
      Row("DATRON *.MCR", 3117),      Row("Kuhlmann *.SOR", 3118),
      Row("Baublys *.VN3", 3126),     Row("Baublys *.DIG", 3122),
      Row("Baublys *.3", 3128),       Row(kLogLabel + " *.LOG", 3129),
      Row("DIN/ISO", 3107),           Row(GetText(kTextAutoExport, 20), 3112),
      Row("Quarnivelle", 3200),       Row(word(kTextBitmap) + " BMP/GIF/JPG", 3133),
      Row(GetText(kTextExportHelp, 20), 3193), Row("isel-ADI *.OUT", 3108)};
}

// Reads exactly four digits at index 19 to 22; a short row or any other character there gives 0.
// The largest possible value, 9999, fits the 16-bit result.
int16_t MenuRowCode(const std::string& row) {
  if (row.size() < 23) return 0;
  int value = 0;
  for (size_t i = 19; i < 23; ++i) {
    if (row[i] < '0' || row[i] > '9') return 0;
    value = value * 10 + (row[i] - '0');
  }
  return int16_t(value);
}

std::string MenuRowLabel(const std::string& row) {
  std::string label = row.substr(0, 19);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

// A code already in the list leaves both the order and the settings untouched, unlike
// RememberExport, which moves it to the front.
void RememberImport(int16_t code) {
  TRecentFormats recent = ReadRecentFormats();
  for (int16_t c : recent.Imports)
    if (c == code) return;
  // The new array is complete before it is assigned, so the old first and second codes are still
  // intact when read. Adding 3026 to 3002, 3003, 3006 gives 3026, 3002, 3003.
  recent.Imports = {code, recent.Imports[0], recent.Imports[1]};
  WriteRecentFormats(recent);
}

// Moves the code to the front and closes the gap it leaves. With 3101, 3102, 3104 stored, choosing
// 3102 gives 3102, 3101, 3104, while the new code 3105 gives 3105, 3101, 3102.
void RememberExport(int16_t code) {
  TRecentFormats recent = ReadRecentFormats();
  size_t k = 2;  // not among them: the third is dropped
  for (size_t i = 0; i < 3; ++i)
    if (recent.Exports[i] == code) {
      k = i;
      break;
    }
  // Runs from the back so that each entry is copied before it is overwritten.
  for (size_t i = k; i > 0; --i) recent.Exports[i] = recent.Exports[i - 1];
  recent.Exports[0] = code;
  WriteRecentFormats(recent);
}

int16_t FullImportList(uint8_t dispatch) {
  const std::vector<TCommandNameRec> names = BuildNames();
  const auto table = ImportMenuTable();
  TMenuRec menu;
  PlaceMenu(menu, GetText(kTextImport, -8), "ImportBild");
  for (int i = 0; i < kImportRows; ++i) {
    menu.Items[size_t(i + 1)] = MenuRowLabel(table[size_t(i)]);
    menu.Icons[size_t(i + 1)] = IconOf(names, MenuRowCode(table[size_t(i)]));
  }
  ExchangeMenuRunner(menu);
  // Leaving the menu without a valid row returns 0 and changes neither CommandCode nor the recent
  // list.
  if (menu.Selected < 1 || menu.Selected > kImportRows) return 0;
  const int16_t code = MenuRowCode(table[size_t(menu.Selected - 1)]);
  CommandCode = code;
  // Stored before the dispatch, so the format counts as recent even if the import is then stopped.
  RememberImport(code);
  if (dispatch) DispatchOnCurrentLayer();
  return code;
}

// With dispatch 0 nothing is started and the caller has to act on the returned code.
int16_t ImportMenu(uint8_t dispatch) {
  const auto table = ImportMenuTable();
  const TRecentFormats recent = ReadRecentFormats();
  int16_t result = 0;
  {
    const std::vector<TCommandNameRec> names = BuildNames();
    TMenuRec menu;
    PlaceMenu(menu, GetText(kTextImport, -8), "ImportBild");
    RecentItems(menu, table, recent.Imports, names);
    ExchangeMenuRunner(menu);
    if (menu.Selected >= 1 && menu.Selected <= 3) {
      result = recent.Imports[size_t(menu.Selected - 1)];
      CommandCode = result;
      if (dispatch) DispatchOnCurrentLayer();
    } else if (menu.Selected == 4) {
      result = FullImportList(dispatch);
    }
  }
  // Cleared on each way out, also after FullImportList has set it; the chosen code survives only
  // in the return value.
  CommandCode = 0;
  return result;
}

void FullExportList(const std::string& fileName) {
  const std::vector<TCommandNameRec> names = BuildNames();
  const auto table = ExportMenuTable();
  // The menu record is built anew for each pass, so no selection is carried over from the last
  // one.
  for (;;) {
    TMenuRec menu;
    PlaceMenu(menu, GetText(kTextExport, -8), "ExportBild");
    for (int i = 0; i < kExportRows; ++i) {
      menu.Items[size_t(i + 1)] = MenuRowLabel(table[size_t(i)]);
      menu.Icons[size_t(i + 1)] = IconOf(names, MenuRowCode(table[size_t(i)]));
    }
    ExchangeMenuRunner(menu);
    if (menu.Selected < 1 || menu.Selected > kExportRows) break;
    const int16_t code = MenuRowCode(table[size_t(menu.Selected - 1)]);
    CommandCode = code;
    RememberExport(code);
    DispatchImportExport(fileName, false);
    ResetStatusLine();
  }
  CommandCode = 0;
}

void ExportMenu(const std::string& fileName) {
  ViewType = kExportMenuView;
  const auto table = ExportMenuTable();
  const std::vector<TCommandNameRec> names = BuildNames();
  for (;;) {
    // Read again in each pass, because RememberExport and FullExportList change the stored list.
    // The copy stays fixed while the menu is open, so the selected index matches the rows on
    // display.
    const TRecentFormats recent = ReadRecentFormats();
    TMenuRec menu;
    PlaceMenu(menu, GetText(kTextExport, -8), "ExportBild");
    // At the right edge; the menu itself moves back onto the screen.
    menu.X = ScreenLastColumn;
    // Has to follow PlaceMenu, whose InitMenu call comes before any item is filled in.
    RecentItems(menu, table, recent.Exports, names);
    ExchangeMenuRunner(menu);
    if (menu.Selected >= 1 && menu.Selected <= 3) {
      const int16_t code = recent.Exports[size_t(menu.Selected - 1)];
      CommandCode = code;
      RememberExport(code);
      DispatchImportExport(fileName, false);
      ResetStatusLine();
    } else if (menu.Selected == 4) {
      FullExportList(fileName);
    } else {
      break;
    }
  }
}

}  // namespace zarn
