// Every routine that writes a toolpath block header into a file, or begins
// a milling block, belongs to a unit that holds the file it writes
// (TBlockLayersHold, the one mechanism): a kill between the header and the
// block's end then leaves the layer as it was. The few units that write
// headers elsewhere are named with what they write, so that a new writer
// into a layer cannot slip in unheld.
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

// Units that write block headers into no layer of the user's, and why.
const std::map<std::string, std::string> kUnheldWriters = {
    {"src/machining/toolpath_header.cpp", "the routines themselves"},
    {"src/toolpaths/milling_fields.cpp", "BeginMillingBlock takes the hold it is handed"},
    {"src/toolpaths/machining_file.cpp", "the machining file, written afresh for each output"},
    {"src/signs/rhinestone/stone_conversion.cpp", "writes beside the layer and renames"},
    {"src/exchange/ncimport/nci_exchange.cpp", "builds the blocks in memory"},
    {"src/toolpaths/depth_infeed.cpp", "its own scratch path, handed to the NC writer"},
    {"src/toolpaths/stamp_layers.cpp", "the stamp module's layers laid out afresh, headers only"},
};

bool CallsAt(const std::string& code, const std::string& name, size_t at) {
  if (at > 0 && IsWordChar(code[at - 1])) return false;
  size_t i = at + name.size();
  while (i < code.size() && (code[i] == ' ' || code[i] == '\n')) ++i;
  return i < code.size() && code[i] == '(';
}

bool CallsABlockWriter(const std::string& code) {
  for (const char* name : kBlockWriters)
    for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1))
      if (CallsAt(code, name, at)) return true;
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
  EXPECT_TRUE(CallsABlockWriter("void F() { PatchElementFileHeader (h, box, hd, 0, 1); }"));
  EXPECT_FALSE(CallsABlockWriter("void PatchElementFileHeaders(); int BeginMillingBlockCount;"));
  EXPECT_TRUE(NamesAHold("  TBlockLayersHold held;"));
  EXPECT_FALSE(NamesAHold("  TBlockLayersHolder held;"));

  std::vector<std::string> unheld, listedButNoWriter;
  std::map<std::string, bool> listed;
  for (const auto& [path, why] : kUnheldWriters) listed[path] = false;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.size() < 4 || f.path.compare(f.path.size() - 4, 4, ".cpp") != 0) continue;
    if (!CallsABlockWriter(f.text)) continue;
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
