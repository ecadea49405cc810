// The DXF reader: the two-dimensional content of a DXF text file (lines,
// circles, arcs, points, solids and traces, polylines with bulges in their old
// and compact forms, block insertions and single-line texts) into an element
// file, a text-line file and a line-type table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn {

#pragma pack(push, 1)
// One entry of the LTYPE table as the reader leaves it for the import.
struct TLineTypeFileRec {
  uint8_t Index;        // order in the LTYPE table, from 0
  uint8_t ItemCount;    // group 73
  float PatternLength;  // group 40 times $LTSCALE
  float Dashes[12];     // groups 49 times $LTSCALE; + dash, - gap, 0 dot
};
#pragma pack(pop)
static_assert(sizeof(TLineTypeFileRec) == 54);

// Results of ReadDxfFile.
enum DxfResult : uint8_t {
  kDxfDone = 0,
  kDxfCannotRead = 1,
  kDxfCannotCreate = 2,
  kDxfStopped = 3,
  kDxfWriteFailed = 4,
  kDxfBadGroupCode = 5,
};

// Warning bits of ReadDxfFile.
enum DxfWarning : uint8_t {
  kDxfUnknownBlock = 1,
  kDxfUnknownLayer = 2,
  kDxfUnknownStyle = 4,
  kDxf3DEntities = 8,
  kDxfUnknownLineType = 16,
  kDxfSelfInsert = 32,       // a block inserting itself was left out
  kDxfExpansionCut = 64,     // an insertion that would pass the caps was left out
  kDxfNoEndOfFile = 128,     // the file ended before its EOF line (cut short)
};

// Entities that the reader does not take, by their DXF name, in the order
// first met, with how many of each; "paper space" counts the entities left
// out for lying in paper space.
using DxfSkippedKinds = std::vector<std::pair<std::string, int32_t>>;

// Caps on the entities of one block definition and on the records that one
// insertion and all insertions together may write, a circle or arc counted
// as the points it expands to. What an insertion would write is counted
// before anything is copied.
constexpr int32_t kDxfMaxBlockEntities = 1000000;
constexpr int64_t kDxfMaxExpandedEntities = 4000000;

// Reads the DXF file into the element file, the text-line file (160-byte
// records) and the line-type file. result: DxfResult; warnings: DxfWarning
// bits. With result 3 the element and text files are deleted.
void ReadDxfFile(const std::string& dxfName, const std::string& elementFile,
                 const std::string& textFile, uint8_t& warnings, uint8_t& result,
                 const std::string& lineTypeFile, DxfSkippedKinds* skipped = nullptr);

// The version number of the "$ACADVER" value within the first 51 lines of the
// text (AC1012 gives 1012), 0 when there is none.
int32_t DxfVersionOfText(std::string_view text);

// The version warning before a file is read: versions from 1010 on show a
// warning box (R13 and R14 named); reading always goes on. Returns the
// version found (0 for none).
int32_t CheckDxfVersion(const std::string& dxfName);

// The text of the version warning for a version from 1010 on.
std::string DxfVersionWarningText(int32_t version, const std::string& versionText);

}  // namespace zarn
