#include "shell/menu_tables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/command_names.h"

namespace zarn {

TTabMenuRec* TabMenuTable = nullptr;
void (*BuildTabMenuHook)() = nullptr;

namespace {

// The blocks behind the two pointers; they live until ReleaseMenuTables or
// the end of the program.
std::unique_ptr<TTabMenuRec[]> tabMenuBlock;
std::unique_ptr<TCommandNameRec[]> commandNameBlock;

std::string FromShortString(const uint8_t* s, size_t capacity) {
  const size_t n = std::min<size_t>(s[0], capacity);
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

void ToShortString(uint8_t* s, size_t capacity, const std::string& value) {
  const size_t n = std::min(value.size(), capacity);
  std::memset(s, 0, capacity + 1);
  s[0] = uint8_t(n);
  std::memcpy(s + 1, value.data(), n);
}

}  // namespace

std::string TTabMenuRec::Text() const { return FromShortString(text, 21); }
void TTabMenuRec::SetText(const std::string& s) { ToShortString(text, 21, s); }
std::string TTabMenuRec::Picture() const { return FromShortString(picture, 20); }
void TTabMenuRec::SetPicture(const std::string& s) { ToShortString(picture, 20, s); }

void EnsureMenuTables() {
  if (CommandNameTable != nullptr) return;
  tabMenuBlock = std::make_unique<TTabMenuRec[]>(kTabMenuEntries);  // zero-filled
  commandNameBlock = std::make_unique<TCommandNameRec[]>(kCommandNameEntries);
  TabMenuTable = tabMenuBlock.get();
  CommandNameTable = commandNameBlock.get();
  BuildCommandNameTable(CommandNameTable);
  if (BuildTabMenuHook != nullptr) BuildTabMenuHook();
}

std::string CommandKeyword(int16_t code) {
  EnsureMenuTables();
  return GetCommandKeyword(code);
}

void ReleaseMenuTables() {
  TabMenuTable = nullptr;
  CommandNameTable = nullptr;
  tabMenuBlock.reset();
  commandNameBlock.reset();
}

}  // namespace zarn
