#include "machining/toolpath_header.h"

#include <cstddef>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "shell/path_layers.h"

namespace zarn {

namespace {

bool ValidHandle(int16_t handle) { return handle >= 1 && handle <= kElementHandles; }

}  // namespace

void BuildElementFileHeader(uint16_t pathNumber, const TToolRec& tool, TElementFileHeader& header,
                            uint32_t kind) {
  WriteVectorHeader(int32_t(pathNumber), tool, header, 0.0f);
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
  length = data[0] < 10 ? data[0] : 10;
  std::memset(text, 0, sizeof text);
  std::memcpy(text, data + 1, length);
}

}  // namespace zarn
