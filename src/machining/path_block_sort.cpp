/*
 * Rewrites a path file with its tool blocks in a new order. SortPathBlocks opens the file,
 * collects the tools and their record numbers into a TSortState, warns of conflicting tools, and
 * lets WriteSortedBlocks copy block after block into the .BAK file. PickNextBlock chooses the next
 * block by key, and CopyPathBlock moves its records unchanged. Any short read or write clears the
 * complete flag, and then the copy is deleted instead of replacing the path file.
 */
#include "machining/path_block_sort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machining/header_tools.h"
#include "machining/toolpath_header.h"
#include "ui/element_drawing.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr uint8_t kWritten = 255;  // WidthLimited marks a block already written

// State of one sort run. The entries tools[i] and records[i] describe the same block, in file
// order, and are valid for i below count.
struct TSortState {
  TToolArray tools;
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t input = 0;
  int16_t key = 0;
  int32_t warnedStation = -1;
  bool complete = true;  // every piece read and written in full
};

// The value a tool is sorted by (keys 1, 2 and 4 to 13).
float KeyValue(const TToolRec& t, int16_t key) {
  switch (key) {
    case kSortStationUp:
    case kSortStationDown: return float(t.Station);
    case kSortShaftRadius: return t.ShaftRadius;
    case kSortTipRadius: return t.TipRadius;
    case kSortBallRadius: return t.BallRadius;
    case kSortFlankAngle: return t.FlankAngle;
    case kSortClearance: return t.ClearanceHeight;
    case kSortDepth: return t.PlungeDepth;
    case kSortFeedXY: return t.FeedXY;
    case kSortPlungeFeed: return t.PlungeFeed;
    case kSortSpindleSpeed: return t.SpindleSpeed;
    case kSortToolLife: return t.ToolLife;
    // The name and reverse keys are handled elsewhere and do not need a number from here.
    default: return 0.0f;
  }
}

// Byte order of the short strings: a <= b.
bool NameNotAfter(const TToolRec& a, const TToolRec& b) {
  // Name[0] is the length byte; the cap of 40 bounds the comparison. When the shared part is equal
  // the shorter name comes first, so "Ball" precedes "Ball 3".
  const size_t la = std::min<size_t>(a.Name[0], 40), lb = std::min<size_t>(b.Name[0], 40);
  const int c = std::memcmp(a.Name + 1, b.Name + 1, std::min(la, lb));
  return c < 0 || (c == 0 && la <= lb);
}

// Whether candidate b goes before (or, being later in the file, level with)
// the current choice a.
bool TakesPlace(const TToolRec& b, const TToolRec& a, int16_t key) {
  if (key == kSortName) return NameNotAfter(b, a);
  // Equality counts as a win for the later block. Stations 3, 5, 5 sorted downwards therefore come
  // out as the second 5, the first 5, then 3.
  if (key == kSortStationDown) return KeyValue(b, key) >= KeyValue(a, key);
  return KeyValue(b, key) <= KeyValue(a, key);
}

// Compares the tools pair by pair. Two blocks of one station agree when tip radius, flank angle
// and ball radius are all equal. A warning does not stop the sort.
void WarnConflictingTools(TSortState& s) {
  for (uint16_t i = 0; i < s.count; ++i) {
    for (uint16_t j = uint16_t(i + 1); j < s.count; ++j) {
      const TToolRec& a = s.tools[i];
      const TToolRec& b = s.tools[j];
      if (a.Station != b.Station) continue;
      if (a.TipRadius == b.TipRadius && a.FlankAngle == b.FlankAngle &&
          a.BallRadius == b.BallRadius)
        continue;
      if (int32_t(a.Station) == s.warnedStation) continue;
      s.warnedStation = a.Station;
      ShowWarning(GetText(1505, 29) + "\r\n" + GetText(1608, 39) + " " + std::to_string(a.Station) +
                  "\r\n" + GetText(1496, 39) + "\r\n" + GetText(1497, 39));
    }
  }
}

// The unwritten block with the smallest key (key 2: the largest); the later
// of equal blocks. -1 when every block is written.
int32_t PickNextBlock(TSortState& s) {
  int32_t chosen = -1;
  for (uint16_t i = 0; i < s.count; ++i) {
    if (s.tools[i].WidthLimited == kWritten) continue;
    if (chosen < 0 || TakesPlace(s.tools[i], s.tools[size_t(chosen)], s.key)) chosen = i;
  }
  // The mark is set just in the tool table in memory. CopyPathBlock takes the records from the
  // file, so the mark does not reach the output.
  if (chosen >= 0) s.tools[size_t(chosen)].WidthLimited = kWritten;
  return chosen;
}

void CopyPathBlock(TSortState& s, TFileVar& out, int32_t i, std::vector<TElementRec>& buffer) {
  // A block reaches from its own start to the start of the next one, or to the end of the file for
  // the last. With starts 10 and 50 in a file of 120 records the blocks hold 40 and 70. The limits
  // on start and end keep the length from going negative.
  TFileVar& in = ElementFiles[s.input];
  const int32_t fileEnd = FileSize(in);
  const int32_t start = std::max<int32_t>(s.records[size_t(i)] - kToolRecordOffset, 0);
  const int32_t end = i + 1 < s.count
                          ? std::max<int32_t>(s.records[size_t(i) + 1] - kToolRecordOffset, start)
                          : fileEnd;
  Seek(in, start);
  int32_t left = end - start;
  while (left > 0) {
    const uint16_t want = uint16_t(std::min<int32_t>(left, kElementBlock));
    uint16_t got = 0, written = 0;
    BlockRead(in, buffer.data(), want, got);
    if (got > 0) BlockWrite(out, buffer.data(), got, written);
    // A short transfer ends this block and marks the whole output as incomplete, which keeps the
    // path file from being replaced.
    if (got != want || written != got) {
      s.complete = false;
      return;
    }
    left -= got;
  }
}

void WriteSortedBlocks(TSortState& s, const std::string& bakName) {
  s.warnedStation = -1;
  TFileVar out;
  Assign(out, bakName);
  Rewrite(out, kElementRecSize);
  // Without an output file nothing is copied; clearing the flag keeps the caller from renaming.
  if (!out.IsOpen()) {
    s.complete = false;
    return;
  }
  std::vector<TElementRec> buffer(kElementBlock);
  if (s.key == kSortReverse) {
    for (int32_t i = int32_t(s.count) - 1; i >= 0; --i) CopyPathBlock(s, out, i, buffer);
  } else {
    // Each call marks the block it returns, so every unmarked block is copied once and the loop
    // ends at -1.
    for (int32_t i = PickNextBlock(s); i >= 0; i = PickNextBlock(s)) CopyPathBlock(s, out, i, buffer);
  }
  Close(out);
}

}  // namespace

// The key stays 0 or less when nothing is chosen, and the file is then not touched.
void SortPathFileByTool(const std::string& fileName) {
  int16_t key = 0;
  ChooseBlockSortKey(key);
  if (key > 0) SortPathBlocks(fileName, key);
}

void ChooseBlockSortKey(int16_t& key) {
  // The rows stand in the order of BlockSortKey: row 0 is key 1 and row 13 is key 14. Moving a row
  // without its key would start the wrong sort.
  static constexpr struct {
    int16_t text;
    int16_t width;
    const char* icon;
  } kItems[14] = {{2623, 29, "_WZTYPAUSW"}, {2624, 29, "_WZTYPAUSW"}, {542, 34, "WerkzNam"},
                  {2901, 29, "WERKZSNR"},   {2902, 29, "WerkzFrS"},   {2903, 29, "WerkzFrK"},
                  {2904, 29, "WerkzFWi"},   {2905, 29, "WerkzOff"},   {2906, 29, "WerkzFEt"},
                  {2907, 29, "WerkzVXY"},   {2908, 29, "WerkzEVZ"},   {2909, 29, "WerkzSpd"},
                  {2910, 29, "WerkzStZ"},   {1502, 20, "SchiebeXY"}};
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 48);
  menu.Title = GetText(2622, -39);
  TMenuInfoLines info{};
  for (int i = 0; i < 3; ++i) info[size_t(i)] = GetText(int16_t(2619 + i), 20);
  menu.InfoLines = &info;
  for (size_t i = 0; i < 14; ++i) {
    // Menu items are filled from 1, so the number of the selected item is the key itself.
    menu.Items[i + 1] = GetText(kItems[i].text, kItems[i].width);
    menu.Icons[i + 1] = kItems[i].icon;
  }
  RunMenu(menu);
  key = menu.Selected;
}

void SortPathBlocks(const std::string& fileName, int16_t key) {
  auto s = std::make_unique<TSortState>();
  s->key = key;
  for (int16_t i = 0; i < kToolCount; ++i) InitToolRec(s->tools[size_t(i)], uint16_t(LayerColour(i)));
  OpenElementFile(fileName, 1, s->input, 0);
  // Handle 0 means the file did not open; there is nothing to close or report here.
  if (s->input == 0) return;
  CollectFileTools(s->tools, s->records, s->count, s->input);
  std::string bakName;
  MakeBakName(fileName, bakName);
  // With fewer than two blocks there is no order to change. The text depends on whether there was
  // no block or just one.
  if (s->count < 2) {
    ShowWarning(GetText(s->count == 0 ? 2625 : 2626, -39));
    CloseFile(s->input);
    return;
  }
  WarnConflictingTools(*s);
  WriteSortedBlocks(*s, bakName);
  // The input must be closed before the rename below puts the sorted copy in its place.
  CloseFile(s->input);
  // The path file is only replaced by a complete copy.
  if (s->complete)
    RenameWorkFile(bakName, fileName);
  else
    DeleteFileIfExists(bakName);
}

}  // namespace zarn
