// Copying layer files into one element file while drawing them and measuring
// their extents. The layer collector gathers toolpath or path layers into a
// machining file as one block per layer and rewrites each block's header
// with the block's extents and record count; the sign module copies a
// drawing layer into its own output, turning pen-up links into moves.
//
// Both read the layer in blocks of 5000 records through the shared element
// buffer; the caller allocates it (AllocRecordBuffer(1, 1)) and has opened
// the output handle for reading and writing.
#pragma once
#include <cstdint>
#include <string>
#include "foundation/element_records.h"

namespace zarn {

// A block header alone has this many records; a layer file of no more
// carries no path.
constexpr int32_t kBlockHeaderRecords = 12;

// Extents kept by the collector; the sentinel values are those stored when
// nothing was measured.
constexpr float kCollectEmptyLow = 10000.0f;
constexpr float kCollectEmptyHigh = -10000.0f;

// The collector's state for one block.
struct TLayerCollectState {
  int16_t Output = 0;    // output handle
  uint8_t Kind = 1;      // low three bits of the collector's flags: 1 toolpath, 2 path layers
  std::string FileName;  // the layer file being copied
  int32_t Start = 0;     // record position of the block's op 1 in the output
  int32_t End = 0;       // record position of the block's end record
  float MinX = kCollectEmptyLow;
  float MinY = kCollectEmptyLow;
  float MaxX = kCollectEmptyHigh;
  float MaxY = kCollectEmptyHigh;
};

// Kind 1 the toolpath layer file, 2 the path layer file, else the empty name.
void LayerFileByKind(int16_t n, uint8_t kind, std::string& name);
// Appends layer n as one toolpath block: nothing when its file is missing or
// holds no more than the block header.
void AppendLayerBlock(int16_t n, TLayerCollectState& state);
// Copies the layer's file unchanged to the output, drawing its path records
// in the layer colour (tool records switch the colour) and measuring them.
void CopyLayerRecords(int16_t n, TLayerCollectState& state);
// Writes extents and count into the block's op 1, 5 and 7 records and the
// end record at End.
void PatchBlockHeader(TLayerCollectState& state);
// The sign module's copy of drawing layer n to the output handle; box starts
// as the work area and takes in every point drawn.
void CopyDrawingLayer(int16_t n, int16_t output, TBoxRec& box);
void ExtendBoxByRecord(const TElementRec& record, TBoxRec& box);
void ExtendBoxByPoint(float x, float y, float& minX, float& minY, float& maxX, float& maxY);

}  // namespace zarn
