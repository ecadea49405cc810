// Every routine that writes a toolpath block header into a file, or begins
// a milling block, belongs to a unit that holds the file it writes
// (TBlockLayersHold, the one mechanism): a kill between the header and the
// block's end then leaves the layer as it was. So does every unit of the
// rooms that make toolpaths which appends records to a file, with a header
// or without (a clearing pattern's path, a block patched in place): its
// output stands whole after a kill or not at all. The few units that write
// elsewhere are named with what they write, so that a new writer into a
// layer cannot slip in unheld.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::source::IsWordChar;
using testing::source::ProgramSources;
using testing::source::SourceFile;

// The calls that open or close a toolpath block in a file.
const char* const kBlockWriters[] = {"WriteElementFileHeader", "PatchElementFileHeader",
                                     "BeginMillingBlock"};

// The rooms whose appends are toolpath output, and the calls that append
// records there: the file writes, and the path writers that append to the
// file they are handed.
const char* const kToolpathRooms[] = {"src/toolpaths/", "src/relief/milling/"};
const char* const kAppends[] = {"AppendRecordList", "AppendRecordListShown", "BlockWrite",
                                "BlockWrL",         "BlockWriteAt",          "BlockWritePieces",
                                "WriteElementRecords", "WriteExactly",       "WriteHelixPath",
                                "WriteRingPath",    "WriteRadialStrokes",    "PeckDrill",
                                "MillCircularHole", "CountersinkCore",       "WriteDrillingAt"};

// Units that write blocks or append records into no layer of the user's,
// or only under a hold another unit takes, and why.
const std::map<std::string, std::string> kUnheldWriters = {
    {"src/machining/toolpath_header.cpp", "the routines themselves"},
    {"src/toolpaths/milling_fields.cpp", "BeginMillingBlock takes the hold it is handed"},
    {"src/toolpaths/machining_file.cpp", "the machining file, written afresh for each output"},
    {"src/signs/rhinestone/stone_conversion.cpp", "writes beside the layer and renames"},
    {"src/exchange/ncimport/nci_exchange.cpp", "builds the blocks in memory"},
    {"src/toolpaths/depth_infeed.cpp", "its own scratch path, handed to the NC writer"},
    {"src/toolpaths/stamp_layers.cpp", "the stamp module's layers laid out afresh, headers only"},
    {"src/toolpaths/depth_passes.cpp", "the passes into the scratch path its callers name"},
    {"src/toolpaths/drill_patterns.cpp",
     "its block through OpenLayerToolpath, which holds the layer; the selection given back"},
    {"src/toolpaths/helix_paths.cpp", "the file it is handed: the units that hand it one are seen"},
    {"src/toolpaths/hole_cycles.cpp", "its cycle scratch and the file it is handed, likewise"},
    {"src/toolpaths/layer_to_job.cpp", "the machining file machining_file.cpp hands it"},
    {"src/toolpaths/whirl_paths.cpp", "the target whirl_milling.cpp holds"},
    {"src/relief/milling/relief_layer_milling.cpp", "its slices' work files"},
    {"src/relief/milling/relief_projection_paths.cpp",
     "the path layers, collected into a layer under CopyPathsToLayer's hold"},
};

bool CallsAt(const std::string& code, const std::string& name, size_t at) {
  if (at > 0 && IsWordChar(code[at - 1])) return false;
  size_t i = at + name.size();
  while (i < code.size() && (code[i] == ' ' || code[i] == '\n')) ++i;
  return i < code.size() && code[i] == '(';
}

bool CallsAnyOf(const std::string& code, const auto& names) {
  for (const char* name : names)
    for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
      if (CallsAt(code, name, at)) return true;
  return false;
}

// Whether the unit at `path` writes a block anywhere or appends records in
// a room that makes toolpaths.
bool WritesToolpathRecords(const std::string& path, const std::string& code) {
  if (CallsAnyOf(code, kBlockWriters)) return true;
  for (const char* room : kToolpathRooms)
    if (path.starts_with(room)) return CallsAnyOf(code, kAppends);
  return false;
}

bool NamesAHold(const std::string& code) {
  for (const std::string name : {"TBlockLayersHold", "TTakenBlockHold"})
    for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
      if ((at == 0 || !IsWordChar(code[at - 1])) &&
          (at + name.size() >= code.size() || !IsWordChar(code[at + name.size()])))
        return true;
  return false;
}

TEST(BlockWriterScanTest, EveryUnitThatWritesABlockIntoALayerHoldsIt) {
  // The scan itself: a call found, a name in a comment or a longer word not.
  EXPECT_TRUE(WritesToolpathRecords("src/a/b.cpp",
                                    "void F() { PatchElementFileHeader (h, box, hd, 0, 1); }"));
  EXPECT_FALSE(WritesToolpathRecords(
      "src/a/b.cpp", "void PatchElementFileHeaders(); int BeginMillingBlockCount;"));
  // An append counts in a toolpath room only: a headerless path, a patch in
  // place.
  const std::string append = "void F() { (void)AppendRecordListShown(layer, chain); }";
  EXPECT_TRUE(WritesToolpathRecords("src/toolpaths/new_pattern.cpp", append));
  EXPECT_TRUE(WritesToolpathRecords("src/relief/milling/new_paths.cpp",
                                    "BlockWriteAt(target, start, head, 4, n);"));
  EXPECT_FALSE(WritesToolpathRecords("src/drawing/new_command.cpp", append));
  EXPECT_TRUE(NamesAHold("  TBlockLayersHold held;"));
  EXPECT_FALSE(NamesAHold("  TBlockLayersHolder held;"));

  std::vector<std::string> unheld, listedButNoWriter;
  std::map<std::string, bool> listed;
  for (const auto& [path, why] : kUnheldWriters) listed[path] = false;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.size() < 4 || f.path.compare(f.path.size() - 4, 4, ".cpp") != 0) continue;
    if (!WritesToolpathRecords(f.path, f.text)) continue;
    if (listed.count(f.path) != 0) {
      listed[f.path] = true;
      continue;
    }
    if (!NamesAHold(f.text)) unheld.push_back(f.path);
  }
  for (const auto& [path, found] : listed)
    if (!found) listedButNoWriter.push_back(path);
  EXPECT_EQ(unheld, std::vector<std::string>{});
  // A unit that stopped writing headers leaves the list.
  EXPECT_EQ(listedButNoWriter, std::vector<std::string>{});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
