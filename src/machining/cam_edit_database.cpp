/*
 * Keeps the parameters of editable toolpaths in one byte-addressed file and ties each toolpath to
 * its entry through a number in a record of the element file. Storing goes from the source copy to
 * the entry to the link, because the link needs the position the entry received; reading goes the
 * other way, from link to position to entry. Failures are not reported to the caller: the writing
 * routines simply return, while the reading ones give position -1 or kind 0. The report builds on
 * the reading routine and accepts only the two known kinds.
 */
#include "machining/cam_edit_database.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/element_records.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

constexpr int32_t kNameField = 41;
constexpr uint8_t kToolColourOp = 151;

// Scans the element file from record `start` for the first op-151 record:
// its record number, or -1. The file stays open at the caller.
int32_t FindLinkRecord(TFileVar& f, int32_t start, TElementRec& record) {
  // The file has to be open with kElementRecSize as its record size, since positions here count
  // records, not bytes.
  std::vector<TElementRec> block(kElementBlock);
  Seek(f, start < 0 ? 0 : start);
  int32_t at = start < 0 ? 0 : start;
  uint16_t n = 0;
  do {
    BlockRead(f, block.data(), kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      if (block[i].Op == kToolColourOp) {
        record = block[i];
        return at + i;
      }
    }
    // `at` is the record number of the block's first element. A full block may have more behind
    // it; a short or empty one is the end of the file.
    at += n;
  } while (n == kElementBlock);
  return -1;
}

// Fills the buffer as far as the file reaches and reports the count in `got`, which callers
// compare with what they need. With 120 bytes in the file, position 100 and a 49-byte buffer, 20
// bytes are requested. Callers rule out negative positions.
void ReadDatabaseBytes(int32_t position, std::vector<uint8_t>& bytes, int32_t& got) {
  got = 0;
  if (!FileExists(kEditDatabaseName)) return;
  TFileVar f;
  Assign(f, kEditDatabaseName);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return;
  const int32_t size = FileSize(f);
  if (position <= size) {
    Seek(f, position);
    const int32_t want = std::min<int32_t>(int32_t(bytes.size()), size - position);
    uint32_t read = 0;
    BlockRdL(f, bytes.data(), uint32_t(want), read);
    got = int32_t(read);
  }
  Close(f);
}

std::string Fixed3(float v, uint8_t decimals = 3) {
  std::string text;
  RealToText(0, decimals, text, v);
  return text;
}

}  // namespace

void ClearEditDatabase() {
  TSearchRec search;
  // Names are collected first and deleted after the search is closed, so the folder does not
  // change under a running search.
  std::vector<std::string> copies;
  for (int32_t r = SearchFirst("*.TMP", kAttrArchive | kAttrReadOnly, search); r == 0;
       r = SearchNext(search))
    if (search.name.find(kSourceCopyStem) != std::string::npos) copies.push_back(search.name);
  SearchClose(search);
  for (const std::string& name : copies) DeleteFileIfExists(name);
  TFileVar f;
  Assign(f, kEditDatabaseName);
  Rewrite(f, 1);
  Close(f);
}

void EnsureEditDatabase() {
  if (!FileExists(kEditDatabaseName)) CreateEmptyFile(kEditDatabaseName);
}

// Only picks a name and does not reserve it: until a file of that name exists, a second call gives
// the same one.
void NextSourceCopyName(std::string& name) {
  for (int n = 1; n <= 999; ++n) {
    char candidate[32];
    std::snprintf(candidate, sizeof candidate, "%s%03d.TMP", kSourceCopyStem, n);
    if (!FileExists(candidate)) {
      name = candidate;
      return;
    }
  }
}

// Holds the whole file in memory and closes the source before the target is opened. A source that
// cannot be opened leaves the target untouched; an empty one gives an empty target, which
// ReadEditEntry takes as no data.
void CopyFileWhole(const std::string& source, const std::string& target) {
  TFileVar in;
  Assign(in, source);
  Reset(in, 1, 0);
  if (!in.IsOpen()) return;
  std::vector<uint8_t> bytes(size_t(std::max<int32_t>(FileSize(in), 0)));
  uint32_t got = 0;
  if (!bytes.empty()) BlockRdL(in, bytes.data(), uint32_t(bytes.size()), got);
  Close(in);
  TFileVar out;
  Assign(out, target);
  Rewrite(out, 1);
  if (!out.IsOpen()) return;
  uint32_t written = 0;
  if (got > 0) BlockWrL(out, bytes.data(), got, written);
  Close(out);
}

void StoreEditEntry(int32_t& position, int32_t kind, const std::string& copyName, bool append,
                    int32_t length, const void* data) {
  EnsureEditDatabase();
  TFileVar f;
  Assign(f, kEditDatabaseName);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  // The end of the file before writing is the first byte of the new entry, and the value
  // LinkEditEntry needs next.
  if (append) position = FileSize(f);
  // Without data only the head is written, and its length field says 0 to match.
  if (length < 0 || data == nullptr) length = 0;
  // Zero-filled, so the unused part of the name field has defined bytes. A 16-character name sets
  // byte 8 to 16 and fills bytes 9 to 24, leaving 25 to 48 zero. With the 23 bytes of a
  // depth-layer record the entry is 72 bytes long.
  std::vector<uint8_t> entry(size_t(kEditEntryHeadBytes) + size_t(length), 0);
  StoreUInt32LE(entry.data(), uint32_t(length));
  StoreUInt32LE(entry.data() + 4, uint32_t(kind));
  const size_t nameLength = std::min<size_t>(copyName.size(), kNameField - 1);
  entry[8] = uint8_t(nameLength);
  std::memcpy(entry.data() + 9, copyName.data(), nameLength);
  if (length > 0) std::memcpy(entry.data() + kEditEntryHeadBytes, data, size_t(length));
  Seek(f, position < 0 ? 0 : position);
  uint32_t written = 0;
  BlockWrL(f, entry.data(), uint32_t(entry.size()), written);
  Close(f);
}

void LinkEditEntry(const std::string& elementFile, int32_t start, int32_t position) {
  if (position < 0) return;
  TFileVar f;
  Assign(f, elementFile);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return;
  TElementRec record{};
  const int32_t at = FindLinkRecord(f, start, record);
  if (at >= 0) {
    // The offset keeps the first entry apart from "no entry": position 0 is stored as 100, not 0.
    record.Y = float(position + kEditLinkOffset);
    Seek(f, at);
    uint16_t written = 0;
    BlockWrite(f, &record, 1, written);
  }
  Close(f);
}

void FindEditEntry(const std::string& elementFile, int32_t start, int32_t& position) {
  position = -1;
  TFileVar f;
  Assign(f, elementFile);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  TElementRec record{};
  const int32_t at = FindLinkRecord(f, start, record);
  Close(f);
  const float y = record.Y;
  // The limit keeps the rounded value, also after subtracting the offset, within int32. A Y of
  // -1.0 passes and gives position -101, which ReadEditEntry treats like any negative position.
  if (at < 0 || y == 0.0f || !std::isfinite(y) || std::fabs(y) > 2.0e9f) return;
  position = int32_t(std::nearbyint(y)) - kEditLinkOffset;
}

// The results are cleared first and filled only after the last check, so every early return leaves
// kind 0. `data` needs room for `capacity` bytes.
void ReadEditEntry(int32_t position, int32_t& kind, std::string& copyName, int32_t& length,
                   uint8_t* data, int32_t capacity, int32_t maxNameLength) {
  kind = 0;
  length = 0;
  copyName.clear();
  if (position < 0) return;
  std::vector<uint8_t> head(kEditEntryHeadBytes, 0);
  int32_t got = 0;
  ReadDatabaseBytes(position, head, got);
  if (got < kEditEntryHeadBytes) return;
  const int32_t storedLength = int32_t(LoadUInt32LE(head.data()));
  const int32_t storedKind = int32_t(LoadUInt32LE(head.data() + 4));
  // The stored length byte can be as high as 255; the smallest of the three limits keeps the name
  // inside its field and within the caller's maximum.
  const size_t nameLength =
      std::min<size_t>({head[8], size_t(kNameField - 1), size_t(std::max<int32_t>(maxNameLength, 0))});
  const std::string name(reinterpret_cast<const char*>(head.data() + 9), nameLength);
  // A copy that is gone or empty means the entry has no data any more.
  if (name.empty() || !FileExists(name) || GetFileSize(name) <= 0) return;
  // Checked before the buffer is allocated and before anything is copied to `data`.
  if (storedLength < 0 || storedLength > capacity) return;
  std::vector<uint8_t> bytes(size_t(storedLength), 0);
  if (storedLength > 0) {
    ReadDatabaseBytes(position + kEditEntryHeadBytes, bytes, got);
    if (got < storedLength) return;  // the entry runs past the end of the database
    std::memcpy(data, bytes.data(), bytes.size());
  }
  kind = storedKind;
  copyName = name;
  length = storedLength;
}

void ShowEditEntryReport(int32_t position) {
  uint8_t data[256] = {};
  int32_t kind = 0, length = 0;
  std::string copyName;
  ReadEditEntry(position, kind, copyName, length, data, sizeof data, 40);
  if (position < 0 || kind == 0) {
    ShowWarning(GetText(9790, -39));
    return;
  }
  char text[kTextBufferSize] = {};
  int16_t used = 0;
  auto add = [&](const std::string& s) { AppendToTextBuffer(text, used, s); };
  // A line of the report: the label of the dialog that set the value.
  auto line = [&](int16_t label, const std::string& value) { add(GetText(label, -39) + "\t= " + value); };
  auto word = [](bool known, int16_t n) { return known ? GetText(n, -39) : std::string(); };
  if (kind == kEditKindDepthLayers) {
    // An entry too short for its kind ends the report without a box, as does an unknown kind
    // below.
    if (length < int32_t(sizeof(TDepthLayerEditRec))) return;
    TDepthLayerEditRec p;
    // Copied rather than cast, since the byte array need not be aligned for the record.
    std::memcpy(&p, data, sizeof p);
    add("*** " + GetText(2122, -39) + " ***\r\n");
    line(4015, Fixed3(p.MillingDepth) + "\r\n");
    line(1880, Fixed3(p.LayerDepth) + "\r\n");
    line(1794, Fixed3(float(p.LayerCount), 0) + "\r\n");
    line(1881, Fixed3(p.PlungeAngle) + "\r\n");
    // Text 2597 for division 1 and 2598 for division 2; any other value leaves the field blank.
    line(2596, word(p.Division == 1 || p.Division == 2, int16_t(2596 + p.Division)) + "\r\n");
    line(1075, GetText(p.Orientation == 'N' ? 101 : 100, -39) + "\r\n");
    line(1879, Fixed3(p.MirrorDepth));
  } else if (kind == kEditKindContourMilling) {
    // The last value used is the 16-bit number at byte 10, so 12 bytes are enough.
    if (length < 12) return;
    // Puts a 16-bit number together from two bytes, low byte first: 2 and 1 give 258.
    auto number = [&](int at) { return int16_t(data[at] | data[at + 1] << 8); };
    std::string tool;
    IntToText(number(0), 0, tool);
    const int16_t side = number(8), method = number(6), direction = number(10);
    add("*** " + GetText(1476, -39) + " ***\r\n");
    line(2155, tool + "\r\n");
    line(9791, word(side == 1 || side == 2, int16_t(9791 + side)) + "\r\n");
    line(1479, std::string(method == 1 ? "2D" : method == 2 ? "2D+3D" : method == 3 ? "3D" : "") + "\r\n");
    line(1481, word(direction == 1 || direction == 2, int16_t(1471 + direction)));
  } else {
    return;
  }
  ShowWarningBuffer(text);
}

}  // namespace zarn
