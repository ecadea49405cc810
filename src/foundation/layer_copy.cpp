/*
 * Copies layer files into an already open output while drawing them and measuring their extents,
 * in two separate ways. AppendLayerBlock picks the file and notes the output position,
 * CopyLayerRecords appends the records, and PatchBlockHeader then goes back to fill in what is
 * known only after the copy. CopyDrawingLayer writes no header, but edits some records in the
 * buffer before they go out. Both ways end on a short read or a short write.
 */
#include "foundation/layer_copy.h"

#include <algorithm>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "platform/canvas.h"
#include "ui/element_display.h"

namespace zarn {

namespace {

bool IsPathOp(uint8_t op) { return op == 10 || op == 11 || op == 12 || op == 28; }

// Gives 0 for a handle out of range or one whose kind is 0, the same answer as at the start of the
// file; AppendLayerBlock therefore looks for a last record only when End is above 0.
int32_t OutputPosition(int16_t handle) {
  if (handle < 1 || handle > kElementHandles || ElementFileKinds[handle] == 0) return 0;
  return FilePos(ElementFiles[handle]);
}

void DrawAndExtend(const TElementRec& record, TBoxRec& box) {
  DrawElementRecord(record);
  ExtendBoxByRecord(record, box);
}

}  // namespace

void LayerFileByKind(int16_t n, uint8_t kind, std::string& name) {
  // Only the low three bits choose, so higher flags may stay set: 10 (8 + 2) still gives the path
  // layer file.
  switch (kind & 7) {
    case 1: ToolpathLayerFileName(n, name); break;
    case 2: PathLayerFilePath(n, name); break;
    default: name.clear(); break;
  }
}

void ExtendBoxByRecord(const TElementRec& record, TBoxRec& box) {
  // Copies first: packed record fields cannot bind to references.
  float minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
  ExtendBoxByPoint(record.X, record.Y, minX, minY, maxX, maxY);
  box.Min.X = minX;
  box.Min.Y = minY;
  box.Max.X = maxX;
  box.Max.Y = maxY;
}

void ExtendBoxByPoint(float x, float y, float& minX, float& minY, float& maxX, float& maxY) {
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

void CopyLayerRecords(int16_t n, TLayerCollectState& state) {
  // Reset before the open, so the extents of the block before never reach this one, even when the
  // file cannot be opened.
  state.MinX = state.MinY = kCollectEmptyLow;
  state.MaxX = state.MaxY = kCollectEmptyHigh;
  int16_t input = 0;
  OpenElementFile(state.FileName, 1, input, 0);
  if (input == 0) return;
  SetColorMode(platform::kRop2CopyPen, LayerColour(n));
  uint16_t read = 0;
  do {
    ReadElementRecords(input, kElementBlock, read);
    if (ElementBuffer == nullptr) break;
    for (uint16_t i = 0; i < read; ++i) {
      const TElementRec record = ElementBuffer[i];
      if (IsPathOp(record.Op)) {
        DrawElementRecord(record);
        ExtendBoxByPoint(record.X, record.Y, state.MinX, state.MinY, state.MaxX, state.MaxY);
      } else if (record.Op == 151) {
        SetColor(ToolRecordColour(record));
      }
    }
    uint16_t written = 0;
    WriteElementRecords(state.Output, read, written);
    // A file of exactly one full block takes a second round, which reads and writes 0 records and
    // so ends the loop.
    if (written < read) break;
  } while (read == kElementBlock);
  CloseFile(input);
}

void PatchBlockHeader(TLayerCollectState& state) {
  const int16_t h = state.Output;
  if (h < 1 || h > kElementHandles || ElementFileKinds[h] == 0 || ElementBuffer == nullptr)
    return;
  SeekElementFile(h, state.Start);
  uint16_t count = 0;
  ReadElementRecords(h, 4, count);
  if (count == 4) {
    for (uint16_t i = 0; i < 4; ++i) {
      TElementRec& r = ElementBuffer[i];
      if (r.Op == kOpBoxMin) {
        r.X = state.MinX;
        r.Y = state.MinY;
        // The count includes the end record: Start 100 and End 149 give 50.
        SetElementRecRawZ(r, state.End - state.Start + 1);
      } else if (r.Op == kOpBoxMax) {
        r.X = state.MaxX;
        r.Y = state.MaxY;
        r.Z = state.MinX;
      } else if (r.Op == kOpHeader7) {
        r.Y = state.MinY;
      }
    }
    SeekElementFile(h, state.Start);
    WriteElementRecords(h, 4, count);
  }
  // Done even when the header was too short to patch. It leaves the output one record past End,
  // where the next AppendLayerBlock takes its Start.
  SeekElementFile(h, state.End);
  ElementBuffer[0] = MakeElementRec(kOpBlockEnd, 0, 0, 0);
  WriteElementRecords(h, 1, count);
}

void AppendLayerBlock(int16_t n, TLayerCollectState& state) {
  LayerFileByKind(n, state.Kind, state.FileName);
  if (state.FileName.empty() || !FileExists(state.FileName)) return;
  if (CountElementRecords(state.FileName) <= kBlockHeaderRecords) return;
  state.Start = OutputPosition(state.Output);
  CopyLayerRecords(n, state);
  state.End = OutputPosition(state.Output);
  if (state.End > 0 && ElementBuffer != nullptr) {
    SeekElementFile(state.Output, state.End - 1);
    uint16_t count = 0;
    ReadElementRecords(state.Output, 1, count);
    // An end record that came with the layer is overwritten, not doubled: 50 records copied to
    // position 100 put End at 150, and if record 149 is a block end, End becomes 149.
    if (count == 1 && ElementBuffer[0].Op == kOpBlockEnd) state.End -= 1;
  }
  PatchBlockHeader(state);
}

void CopyDrawingLayer(int16_t n, int16_t output, TBoxRec& box) {
  box = WorkArea;
  std::string name;
  LayerFileName(n, name);
  // A layer never written has no file; it copies nothing, like an empty one.
  if (!FileExists(name)) return;
  int16_t input = 0;
  OpenElementFile(name, 1, input, 0);
  if (input == 0) return;
  SetColorMode(platform::kRop2CopyPen, LayerColour(n));
  // A copy, not a reference: a move may be the last record of one read and its path the first of
  // the next, when the buffer has been overwritten.
  TElementRec pending = MakeElementRec(kOpEmpty, 0, 0, 0);
  // A move is only drawn once the next record shows that a path follows it.
  auto flushPendingMove = [&]() {
    if (pending.Op != kOpMove) return;
    // Changes the copy alone; the move in the buffer goes to the output with its own Z.
    pending.Z = 0;
    DrawAndExtend(pending, box);
  };
  uint16_t read = 0;
  do {
    ReadElementRecords(input, kElementBlock, read);
    if (ElementBuffer == nullptr) break;
    for (uint16_t i = 0; i < read; ++i) {
      TElementRec& r = ElementBuffer[i];
      switch (r.Op) {
        case kOpDraw:
          flushPendingMove();
          // Kept before the record is changed, so pending stays a draw even for a pen-up link and
          // the next draw does not draw that link again as a waiting move.
          pending = r;
          // The negated test also catches a Z that is not a number. The change is made in the
          // buffer, so it reaches the output.
          if (!(r.Z > -10000.0f)) {  // a pen-up link becomes a move
            r.Op = kOpMove;
            r.Z = 0;
          }
          DrawAndExtend(r, box);
          break;
        case kOpMove:
          // A second move in a row replaces the first: only the last one before a path is drawn
          // and measured, though all are copied.
          pending = r;
          break;
        case kOpDraw3D:
          flushPendingMove();
          DrawAndExtend(r, box);
          pending = r;
          break;
        case kOpMove3D:
          // Drawn at once; taking its place in pending drops a kOpMove still waiting.
          DrawAndExtend(r, box);
          pending = r;
          break;
        default: break;
      }
    }
    uint16_t written = 0;
    WriteElementRecords(output, read, written);
    if (written < read) break;
  } while (read == kElementBlock);
  CloseFile(input);
}

}  // namespace zarn
