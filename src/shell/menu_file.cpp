#include "shell/menu_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "shell/input_loop.h"
#include "shell/menu_tables.h"
#include "shell/startup.h"

namespace zarn {

namespace {

std::string TrimmedColumns(const std::array<char, kMenuRecordChars>& chars, size_t count) {
  std::string s(chars.data(), count);
  const size_t last = s.find_last_not_of(' ');
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// Reads `count` bytes from byte `position` of the menu file into `out`;
// returns how many arrived. A file that is not open reads nothing, so that a
// missing menu file is reported once (when it is opened) and not on every
// look-up.
uint32_t ReadMenuBytes(int64_t position, char* out, uint32_t count) {
  if (!MenuFileVar.IsOpen() || position < 0 || count == 0) return 0;
  const int64_t recordSize = std::max<uint32_t>(MenuFileVar.recordSize, 1);
  const int64_t skip = position % recordSize;
  const uint32_t records = uint32_t((skip + count + recordSize - 1) / recordSize);
  std::vector<char> buffer(size_t(records) * size_t(recordSize));
  unchecked::Seek(MenuFileVar, position / recordSize);
  uint32_t got = 0;
  BlockRdL(MenuFileVar, buffer.data(), records, got);
  const int64_t arrived = int64_t(got) * recordSize - skip;
  const uint32_t bytes = uint32_t(std::clamp<int64_t>(arrived, 0, count));
  std::memcpy(out, buffer.data() + skip, bytes);
  return bytes;
}

// A record from 42 bytes of the file; fewer than 40 count as blanks.
TMenuPageRec RecordFromBytes(const char* bytes, uint32_t available) {
  TMenuPageRec r;
  if (available >= uint32_t(kMenuRecordChars))
    std::memcpy(r.chars.data(), bytes, size_t(kMenuRecordChars));
  return r;
}

}  // namespace

std::string TMenuPageRec::Text() const { return TrimmedColumns(chars, 19); }

std::string TMenuPageRec::BarText() const { return TrimmedColumns(chars, 16); }

char TMenuPageRec::Hotkey() const {
  const unsigned char c = static_cast<unsigned char>(chars[35]);
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}

int16_t TMenuPageRec::Code() const {
  size_t i = 36;
  const size_t end = 40;
  while (i < end && chars[i] == ' ') ++i;
  bool negative = false;
  if (i < end && chars[i] == '-') {
    negative = true;
    ++i;
  }
  int32_t value = 0;
  size_t digits = 0;
  while (i < end && chars[i] >= '0' && chars[i] <= '9') {
    value = value * 10 + (chars[i] - '0');
    ++digits;
    ++i;
  }
  while (i < end && chars[i] == ' ') ++i;
  if (i != end || digits == 0) return 0;  // not a number
  return int16_t(negative ? -value : value);
}

TMenuPageRec ReadMenuRecord(int32_t page, int32_t index) {
  if (page < 0 || index < 0 || index >= kMenuPageRecords) return TMenuPageRec{};
  char bytes[kMenuRecordChars];
  const int64_t position = int64_t(page) * kMenuPageBytes + int64_t(index) * kMenuRecordSize;
  const uint32_t got = ReadMenuBytes(position, bytes, uint32_t(kMenuRecordChars));
  return RecordFromBytes(bytes, got);
}

std::array<TMenuPageRec, kMenuPageRecords> ReadMenuPage(int32_t page) {
  std::array<TMenuPageRec, kMenuPageRecords> records{};
  if (page < 0) return records;
  std::vector<char> bytes(static_cast<size_t>(kMenuPageBytes));
  const uint32_t got =
      ReadMenuBytes(int64_t(page) * kMenuPageBytes, bytes.data(), uint32_t(kMenuPageBytes));
  for (int32_t i = 0; i < kMenuPageRecords; ++i) {
    const uint32_t start = uint32_t(i * kMenuRecordSize);
    const uint32_t available = got > start ? got - start : 0;
    records[size_t(i)] = RecordFromBytes(bytes.data() + start, available);
  }
  return records;
}

std::string CommandName(int16_t code) {
  if (!MenuFileVar.IsOpen()) return {};
  // The file is read a page at a time; the records are compared in order.
  for (int32_t page = 0;; ++page) {
    std::vector<char> bytes(static_cast<size_t>(kMenuPageBytes));
    const uint32_t got =
        ReadMenuBytes(int64_t(page) * kMenuPageBytes, bytes.data(), uint32_t(kMenuPageBytes));
    if (got == 0) return {};
    for (int32_t i = 0; i < kMenuPageRecords; ++i) {
      const uint32_t start = uint32_t(i * kMenuRecordSize);
      if (start >= got) return {};
      const TMenuPageRec r = RecordFromBytes(bytes.data() + start, got - start);
      if (r.Code() == code) return r.Text();
    }
    if (got < uint32_t(kMenuPageBytes)) return {};
  }
}

void InitMenuRec(TMenuRec& menu) {
  menu.X = 0;
  menu.Y = 0;
  menu.Selected = -1;
  menu.Title.clear();
  for (int i = 0; i <= kMenuItemCount; ++i) {
    menu.Items[size_t(i)].clear();
    menu.Icons[size_t(i)].clear();
    menu.Colours[size_t(i)] = 129;
  }
  menu.ArrowKeysClose = 0;
  menu.Options = 0;
  menu.Style = 20;
  menu.Picture.clear();
  menu.PictureWidth = 0;
  menu.PictureHeight = 0;
  menu.InfoLines = nullptr;
}

void TrimMenuItems(TMenuRec& menu) {
  int last = 1;
  for (int i = kMenuItemCount; i >= 1; --i) {
    if (!menu.Items[size_t(i)].empty()) {
      last = i;
      break;
    }
  }
  for (int i = 1; i < last; ++i)
    if (menu.Items[size_t(i)].empty()) menu.Items[size_t(i)] = std::string(1, kMenuSeparator);
}

void PopupMenuPage(int16_t x, int16_t page) {
  const std::array<TMenuPageRec, kMenuPageRecords> records = ReadMenuPage(page);
  TMenuRec menu;
  InitMenuRec(menu);
  menu.X = x;
  menu.Y = 16;
  std::array<int16_t, kMenuItemCount + 1> codes{};
  // A run of blank records is one gap: a page that keeps an entry past the
  // command bar's 25 records (the relief module's OK) pads the records
  // between with blanks, which would otherwise become a column of separators.
  int i = 0;
  for (const TMenuPageRec& r : records) {
    const std::string text = r.Text();
    if (text.empty() && i > 0 && menu.Items[size_t(i)].empty()) continue;
    ++i;
    menu.Items[size_t(i)] = text;
    codes[size_t(i)] = r.Code();
    if (!text.empty()) menu.Icons[size_t(i)] = MenuPicture(r.Code());
    menu.Colours[size_t(i)] = 129;
  }
  TrimMenuItems(menu);
  RunMenuEx(menu, 17, 1, 0, 4);
  if (menu.Selected >= 1 && menu.Selected <= kMenuItemCount &&
      menu.Items[size_t(menu.Selected)] != std::string(1, kMenuSeparator)) {
    CommandCode = codes[size_t(menu.Selected)];
    ReadyFlag = 1;
  } else {
    CommandCode = 0;
  }
}

}  // namespace zarn
