/*
 * Wraps a toolpath in its block, with the tool's data in front and a closing record behind. The
 * block is first laid out in the caller's TElementFileHeader, and its first twelve records go to
 * the file before the path. Once the path is written, the same structure is completed with the box
 * and the count, and only the records that changed are written over the old ones. The caller
 * therefore has to keep the structure, start and end from the first call to the second.
 */
#include "machining/toolpath_header.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"

namespace zarn {

namespace {

bool ValidHandle(int16_t handle) { return handle >= 1 && handle <= kElementHandles; }

// A ten-character piece of the tool name as a short string in the 12 data
// bytes of a record: length byte 11, the characters padded with blanks, and
// a zero where an eleventh character would stand.
TElementRec NamePieceRecord(uint8_t op, const TToolRec& tool, size_t first) {
  uint8_t bytes[12];
  bytes[0] = 11;
  // The stored length byte is capped at the size of the character array, so a damaged record
  // cannot lead the reads below past its end.
  const size_t length = std::min<size_t>(tool.Name[0], sizeof(tool.Name) - 1);
  for (size_t i = 0; i < 10; ++i) {
    const size_t at = first + i;  // 0-based position in the name
    // For a name of 13 characters, first = 10 gives its last three characters and seven blanks.
    bytes[1 + i] = at < length ? tool.Name[1 + at] : uint8_t(' ');
  }
  bytes[11] = 0;
  TElementRec r{};
  r.Op = op;
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, bytes, sizeof(bytes));
  return r;
}

}  // namespace

void BuildElementFileHeader(uint16_t pathNumber, const TToolRec& tool, TElementFileHeader& header,
                            uint32_t kind) {
  TElementRec* r = header.Records;
  r[0] = MakeElementRec(kOpBoxMin, 0.0f, 0.0f, 0.0f);
  SetElementRecRawZ(r[0], 1);
  r[1] = MakeElementRec(kOpBoxMax, 0.0f, 0.0f, 0.0f);
  r[2] = MakeElementRec(kOpHeader6, 1.0f, 0.0f, 0.0f);
  r[3] = MakeElementRec(kOpHeader7, 1.0f, 0.0f, 0.0f);
  SetElementRecRawZ(r[3], int32_t(pathNumber));
  r[4] = MakeElementRec(150, tool.ShaftRadius, tool.TipRadius, tool.FlankAngle);
  r[5] = MakeElementRec(151, tool.BallRadius, 0.0f, 0.0f);
  SetElementRecRawZ(r[5], int32_t(DosColourToRGB(tool.Colour)));
  // Two pieces carry the first 20 characters of the name; what follows them is not stored in the
  // block.
  r[6] = NamePieceRecord(152, tool, 0);
  r[7] = NamePieceRecord(153, tool, 10);
  r[8] = MakeElementRec(154, 0.0f, 0.0f, 0.0f);
  r[9] = MakeElementRec(155, 0.0f, 0.0f, tool.PlungeFeed);
  r[10] = MakeElementRec(156, tool.FeedXY, tool.PlungeDepth, tool.ClearanceHeight);
  r[11] = MakeElementRec(157, tool.SpindleSpeed, tool.ToolLife, float(tool.Station));
  r[12] = MakeElementRec(kOpBlockEnd, 0.0f, 0.0f, 0.0f);
  // The kind is the caller's bit pattern; a float assignment could change it.
  std::memcpy(reinterpret_cast<uint8_t*>(&header.Records[9]) + offsetof(TElementRec, X), &kind,
              sizeof kind);
}

void WriteElementFileHeader(uint16_t pathNumber, int16_t handle, const TToolRec& tool,
                            uint32_t kind, TElementFileHeader& header, int32_t& start,
                            int32_t& end) {
  BuildElementFileHeader(pathNumber, tool, header, kind);
  start = end = 0;
  if (!ValidHandle(handle)) return;
  TFileVar& f = ElementFiles[handle];
  start = end = FilePos(f);
  uint16_t written = 0;
  BlockWrite(f, header.Records, kHeaderRecords, written);
}

void PatchElementFileHeader(int16_t handle, const TBoxRec& box, TElementFileHeader& header,
                            int32_t start, int32_t end) {
  TElementRec* r = header.Records;
  r[0].X = box.Min.X;
  r[0].Y = box.Min.Y;
  // The closing record is counted too: with start 100, 12 header records and 50 path records, end
  // is 162 and the count 63.
  SetElementRecRawZ(r[0], end - start + 1);
  r[1].X = box.Max.X;
  r[1].Y = box.Max.Y;
  r[1].Z = box.Min.X;
  r[3].Y = box.Min.Y;
  if (!ValidHandle(handle)) return;
  TFileVar& f = ElementFiles[handle];
  uint16_t written = 0;
  Seek(f, start);
  BlockWrite(f, r, 4, written);
  Seek(f, end);
  BlockWrite(f, &r[12], 1, written);
}

void NamePieceOfRecord(const TElementRec& record, uint8_t (&text)[10], uint8_t& length) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(&record) + 1;
  // NamePieceRecord stores the length 11, so its pieces come back as ten characters, padding
  // blanks included, with no zero behind them.
  length = data[0] < 10 ? data[0] : 10;
  std::memset(text, 0, sizeof text);
  std::memcpy(text, data + 1, length);
}

}  // namespace zarn
