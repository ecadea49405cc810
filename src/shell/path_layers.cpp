#include "shell/path_layers.h"

#include <algorithm>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"

namespace zarn {

namespace {

// The machining kind of raster and relief paths.
constexpr float kRasterPathKind = 40.0f;

// A ten-character piece of the tool name as a short string in the 12 data
// bytes of a record: length byte 11, the characters padded with blanks, and
// a zero where an eleventh character would stand.
TElementRec NamePieceRecord(uint8_t op, const TToolRec& tool, size_t first) {
  uint8_t bytes[12];
  bytes[0] = 11;
  const size_t length = std::min<size_t>(tool.Name[0], sizeof(tool.Name) - 1);
  for (size_t i = 0; i < 10; ++i) {
    const size_t at = first + i;  // 0-based position in the name
    bytes[1 + i] = at < length ? tool.Name[1 + at] : uint8_t(' ');
  }
  bytes[11] = 0;
  TElementRec r{};
  r.Op = op;
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, bytes, sizeof(bytes));
  return r;
}

}  // namespace

std::string PathLayerFileName(int32_t n) { return "PLayer" + std::to_string(n) + ".TMP"; }

void DeletePathLayerFiles(int32_t from) {
  for (int32_t n = std::max<int32_t>(from, 0); n <= kHighestPathLayer; ++n)
    EraseFileIfPresent(PathLayerFileName(n));
}

void WriteVectorHeader(int32_t number, const TToolRec& tool, TElementFileHeader& out, float kind) {
  TElementRec* r = out.Records;
  r[0] = MakeElementRec(kOpBoxMin, 0.0f, 0.0f, 0.0f);
  SetElementRecRawZ(r[0], 1);
  r[1] = MakeElementRec(kOpBoxMax, 0.0f, 0.0f, 0.0f);
  r[2] = MakeElementRec(kOpHeader6, 1.0f, 0.0f, 0.0f);
  r[3] = MakeElementRec(kOpHeader7, 1.0f, 0.0f, 0.0f);
  SetElementRecRawZ(r[3], number);
  r[4] = MakeElementRec(150, tool.ShaftRadius, tool.TipRadius, tool.FlankAngle);
  r[5] = MakeElementRec(151, tool.BallRadius, 0.0f, 0.0f);
  SetElementRecRawZ(r[5], int32_t(DosColourToRGB(tool.Colour)));
  r[6] = NamePieceRecord(152, tool, 0);
  r[7] = NamePieceRecord(153, tool, 10);
  r[8] = MakeElementRec(154, 0.0f, 0.0f, 0.0f);
  r[9] = MakeElementRec(155, kind, 0.0f, tool.PlungeFeed);
  r[10] = MakeElementRec(156, tool.FeedXY, tool.PlungeDepth, tool.ClearanceHeight);
  r[11] = MakeElementRec(157, tool.SpindleSpeed, tool.ToolLife, float(tool.Station));
  r[12] = MakeElementRec(kOpBlockEnd, 0.0f, 0.0f, 0.0f);
}

void NewElementFileWithHeader(const TToolRec& tool, int32_t number, const std::string& fileName) {
  TElementFileHeader header;
  WriteVectorHeader(number, tool, header, kRasterPathKind);
  TFileVar f;
  f.name = fileName;
  RewriteFileQuiet(f, kElementRecSize);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  // The closing op 9 follows once the module has appended its path.
  BlockWriteQuiet(f, header.Records, 12, written);
  CloseFileQuiet(f);
}

}  // namespace zarn
