/*
 * Owns the tab-menu table and the command-name table and finds the picture shown beside a menu
 * command. Both tables are built together by EnsureMenuTables, which CommandKeyword calls first,
 * so a keyword or picture can be asked for at any time. A picture is the command's keyword when it
 * has one, otherwise a row of the fixed list here. Other code reaches the tables through plain
 * global pointers, which are valid only between EnsureMenuTables and ReleaseMenuTables.
 */
#include "shell/menu_tables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/command_names.h"

namespace zarn {

TTabMenuRec* TabMenuTable = nullptr;
// May stay null; the tab-menu table is then left zero-filled.
void (*BuildTabMenuHook)() = nullptr;

namespace {

// The blocks behind the two pointers; they live until ReleaseMenuTables or
// the end of the program.
std::unique_ptr<TTabMenuRec[]> tabMenuBlock;
std::unique_ptr<TCommandNameRec[]> commandNameBlock;

// The length byte is capped at the capacity, so a bad length cannot read past the field. A
// zero-filled field gives an empty string.
std::string FromShortString(const uint8_t* s, size_t capacity) {
  const size_t n = std::min<size_t>(s[0], capacity);
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

// The field must hold capacity + 1 bytes. All of them are cleared first, so no rest of a longer
// earlier text remains; 25 characters put into a capacity of 21 store length 21 and the first 21.
void ToShortString(uint8_t* s, size_t capacity, const std::string& value) {
  const size_t n = std::min(value.size(), capacity);
  std::memset(s, 0, capacity + 1);
  s[0] = uint8_t(n);
  std::memcpy(s + 1, value.data(), n);
}

// Pictures for the menu commands that have no keyword in the command-name
// table. Views and zooms take the pictures of their top-bar buttons.
struct MenuOnlyRow {
  int16_t code;
  const char* picture;
};
// The rows are not sorted by code, so the lookup scans them all and the first match wins. Codes
// are listed as positive numbers.
constexpr MenuOnlyRow kMenuOnlyPictures[] = {
    {40, "_MenPathDirections"},   {123, "_MenPolylineCont"},   {945, "_MenLayerTool"},
    {1090, "_MenSystemInfo"},     {1094, "_MenGraphicsOpts"},  {1102, "GrafikNeu"},
    {1105, "GrafikNorm"},         {1106, "GrafikZoomM"},       {1107, "GrafikZoomP"},
    {1109, "_MenLayers"},         {1110, "_MenOverview"},      {1111, "GRAFIKALLES"},
    {1112, "HANDVERSCH"},         {1113, "GrafikHintG"},       {1114, "GRAFIKAUSW"},
    {1306, "_MenComputePaths"},   {1354, "EntMarkAlle"},       {2012, "_MenDeletePaths"},
    {2020, "REIHE"},              {2021, "_MenCopyTiles"},     {3189, "_MenDirectOutput"},
    {3190, "_MenExternalProg"},   {3191, "_MenAutoExport"},     {74, "_MenOffsetPath"},
    {7926, "_MenScanLayer"},      {8206, "_MenScanThin"},
    {1101, "_MenJobView"},        {3229, "_MenDigitizeSurface"},
    // The relief module's pages.
    {1115, "Parameter"},          {1766, "EXPGRAFI"},          {1780, "_MenReliefDifference"},
    {1783, "_MenCloseRectangle"}, {1786, "RandAdd"},           {1801, "_MenEllipsePoints"},
    {1802, "_MenRuledSurface"},   {1814, "_MenHammered"},      {3301, "IMPORT"},
    {3302, "EXPGRAFI"},           {3303, "IMPORT"},            {3304, "IMPORT"},
    {3305, "IMPORT"},             {3307, "IMPORT"},            {3314, "EXPGRAFI"},
    // The font editor's page.
    {8976, "_MenLeftEdge"},       {8977, "_MenCharWidth"},     {8980, "_MenMoveChars"},
    {8981, "_MenCopyChars"},      {8982, "_MenDeleteChars"},   {8983, "_MenFontToFont"},
    {8987, "_MenFontName"},       {8988, "_MenFontOverview"},  {8990, "_MenShiftAll"},
    {8994, "_MenNameFonts"},
};

}  // namespace

std::string MenuOnlyPicture(int16_t code) {
  // Widened before use so that negating -32768 cannot overflow; it becomes 32768, which no row
  // has.
  const int32_t wanted = code < 0 ? -int32_t(code) : code;
  for (const MenuOnlyRow& row : kMenuOnlyPictures)
    if (row.code == wanted) return row.picture;
  return {};
}

// The keyword comes first, so a row in the list above has no effect here for a code that has a
// keyword. Codes -74 and 74 give the same picture.
std::string MenuPicture(int16_t code) {
  const std::string keyword = CommandKeyword(code < 0 ? int16_t(-code) : code);
  return keyword.empty() ? MenuOnlyPicture(code) : keyword;
}

std::string TTabMenuRec::Text() const { return FromShortString(text, 21); }
void TTabMenuRec::SetText(const std::string& s) { ToShortString(text, 21, s); }
std::string TTabMenuRec::Picture() const { return FromShortString(picture, 20); }
void TTabMenuRec::SetPicture(const std::string& s) { ToShortString(picture, 20, s); }

// The command-name pointer alone tells whether the tables exist, since both are made and released
// together.
void EnsureMenuTables() {
  if (CommandNameTable != nullptr) return;
  tabMenuBlock = std::make_unique<TTabMenuRec[]>(kTabMenuEntries);  // zero-filled
  commandNameBlock = std::make_unique<TCommandNameRec[]>(kCommandNameEntries);
  TabMenuTable = tabMenuBlock.get();
  CommandNameTable = commandNameBlock.get();
  BuildCommandNameTable(CommandNameTable);
  // Must come last: the pointers are already set, so a hook that asks for a keyword finds the
  // tables and does not start building them again. A hook installed after this point runs only
  // when the tables are next rebuilt.
  if (BuildTabMenuHook != nullptr) BuildTabMenuHook();
}

std::string CommandKeyword(int16_t code) {
  EnsureMenuTables();
  return GetCommandKeyword(code);
}

// The shared pointers are cleared before the memory goes, but a copy of either pointer kept
// elsewhere dangles afterwards. The next EnsureMenuTables builds both tables anew; a second
// release in a row does nothing.
void ReleaseMenuTables() {
  TabMenuTable = nullptr;
  CommandNameTable = nullptr;
  tabMenuBlock.reset();
  commandNameBlock.reset();
}

}  // namespace zarn
