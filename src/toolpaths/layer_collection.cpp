/*
 * Appends the work files of single layers to one target as closed blocks, and offers this as a
 * command that fills a drawing layer. CopyPathsToLayer settles the target layer, the user's choice
 * and the undo snapshot, then passes flags on; CollectLayerFiles turns them into a walk order and
 * calls AppendLayerBlock for each file that holds a path. The blocks share only the open target:
 * its end is where the next one starts, so a block must be closed and truncated before another
 * follows.
 */
#include "toolpaths/layer_collection.h"

#include <algorithm>
#include <vector>

#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "toolpaths/milling_fields.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/layer_chooser.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kHeaderOnly = 12;  // a file of this many records holds no path
constexpr int16_t kTextNoData = 42;
constexpr int16_t kTextTitle = 5150;
constexpr int16_t kTextLine1 = 5151;
constexpr int16_t kTextLine2 = 2082;
constexpr int16_t kTextCancel = 2083;
constexpr int16_t kTextAppend = 2084;
constexpr int16_t kTextReplace = 2085;
constexpr uint8_t kOpPathPoint = 28;
constexpr uint8_t kOpToolColour = 151;

bool IsPathPoint(uint8_t op) {
  return op == kOpDraw || op == kOpMove || op == kOpDraw3D || op == kOpPathPoint;
}

// A kind other than 1 or 2 gives an empty name, which CollectLayerFiles skips, so nothing is
// collected for it.
std::string KindLayerName(uint8_t kind, int16_t n) {
  std::string name;
  if (kind == 1) ToolpathLayerFileName(n, name);
  if (kind == 2) PathLayerFilePath(n, name);
  return name;
}

// Copies one layer file behind the target's end as one block and closes it
// with a corrected header.
void AppendLayerBlock(TFileVar& target, const std::string& name, int16_t layer) {
  TFileVar source;
  Assign(source, name);
  Reset(source, kElementRecSize, 0);
  if (!source.IsOpen()) return;
  const int32_t blockStart = FileSize(target);
  Seek(target, blockStart);
  std::vector<TElementRec> block(kElementBlock);
  // The box starts inside out, so the first path point within these limits sets both corners;
  // header records are copied but must not widen it.
  float minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
  SetColor(LayerColour(layer));
  uint16_t got = 0, written = 0;
  do {
    BlockRead(source, block.data(), kElementBlock, got);
    for (uint16_t i = 0; i < got; ++i) {
      const TElementRec& r = block[i];
      if (r.Op == kOpToolColour) SetColor(ToolRecordColour(r));
      if (!IsPathPoint(r.Op)) continue;
      if (r.Op == kOpMove) {
        MoveToWorld(r.X, r.Y);
      } else {
        LineToWorld(r.X, r.Y);
      }
      minX = std::min(minX, float(r.X));
      minY = std::min(minY, float(r.Y));
      maxX = std::max(maxX, float(r.X));
      maxY = std::max(maxY, float(r.Y));
    }
    written = 0;
    // A block that was not written in full leaves written below got and ends the loop, as does a
    // short read at the source's end.
    if (got > 0) BlockWrite(target, block.data(), got, written);
  } while (got == kElementBlock && written == got);
  Close(source);

  int32_t blockEnd = FileSize(target);
  TElementRec last{};
  uint16_t n = 0;
  if (blockEnd > blockStart) {
    BlockReadAt(target, blockEnd - 1, &last, 1, n);
    // The source's own end record is dropped here and written anew below. A block of 20 records
    // from 0 that ends with one gives blockEnd 19, count 20 and a new end at 19; without one,
    // blockEnd stays 20 and the count is 21.
    if (n == 1 && last.Op == kOpBlockEnd) --blockEnd;
  }
  TElementRec head[4]{};
  BlockReadAt(target, blockStart, head, 4, n);
  // A block of fewer than four records has no complete header to correct and keeps its contents.
  if (n == 4) {
    head[0].X = minX;
    head[0].Y = minY;
    SetElementRecRawZ(head[0], blockEnd - blockStart + 1);
    head[1].X = maxX;
    head[1].Y = maxY;
    head[1].Z = minX;
    head[3].Y = minY;
    BlockWriteAt(target, blockStart, head, 4, n);
  }
  const TElementRec end{kOpBlockEnd, 0, 0, 0};
  BlockWriteAt(target, blockEnd, &end, 1, n);
  Seek(target, blockEnd + 1);
  Truncate(target);
}

}  // namespace

void CollectLayerFiles(const std::string& targetName, uint16_t flags) {
  TFileVar target;
  Assign(target, targetName);
  if ((flags & kCollectAppend) && FileExists(targetName)) {
    // AppendLayerBlock reads the header back and rewrites it in place, so the target must be open
    // for both directions.
    Reset(target, kElementRecSize, 2);
  } else {
    Rewrite(target, kElementRecSize);
  }
  if (!target.IsOpen()) return;

  const uint8_t kind = uint8_t(flags & kCollectKindMask);
  const int16_t highest = kind == 1 || kind == 2 ? 15 : HighestLayer;
  if (!(flags & kCollectKeepArea)) ClearDrawingArea();
  ResetWriteMode();

  std::vector<int16_t> walk;
  for (int16_t i = 0; i <= highest; ++i) {
    // With highest 15 and layer 10 last, the walk is 15 to 11, 9 to 0, then 10; upwards it is 0 to
    // 9, 11 to 15, then 10.
    const int16_t n = (flags & kCollectUpwards) ? i : int16_t(highest - i);
    if ((flags & kCollectLayer10Last) && n == 10) continue;
    walk.push_back(n);
  }
  if ((flags & kCollectLayer10Last) && highest >= 10) walk.push_back(10);

  for (int16_t n : walk) {
    const std::string name = KindLayerName(kind, n);
    if (name.empty() || GetFileSize(name) / int64_t(kElementRecSize) <= kHeaderOnly) continue;
    AppendLayerBlock(target, name, n);
  }
  Close(target);
}

void CopyPathsToLayer(uint8_t kind) {
  if (!AnyLayerHasContent(kind)) {
    ShowError(kTextNoData);
    return;
  }
  int16_t n = CurrentLayer;
  if (!ChooseLayerNumber(n)) return;
  if (n < 0 || n >= kLayerTableSize) return;
  bool append = true;
  if (LayerRecordCounts[n] >= 1) {
    int16_t answer = 0;
    ButtonMessageBox(GetText(kTextTitle, -39),
                     GetText(kTextLine1, -39) + "\r\n" + GetText(kTextLine2, -39),
                     GetText(kTextAppend, -39), "OK", GetText(kTextReplace, -39), "LOESCHEN",
                     GetText(kTextCancel, -39), "Abbruch", 0, 0, answer);
    // Leaving here changes nothing, since the snapshot and the first write come later.
    if (answer != 1 && answer != 2) return;
    append = answer == 1;
  }
  // The snapshot must precede the collecting, which rewrites the layer file when the user chose to
  // replace it.
  SaveUndoLayer(n);
  std::string layerFile;
  LayerFileName(n, layerFile);
  // The collected blocks stand whole in the layer or not at all.
  TBlockLayersHold held({n});
  uint16_t flags = append ? kCollectAppend : 0;
  if (kind == 1) {
    uint8_t correction[26] = {};
    ReadSection(7, correction, sizeof correction);
    // A zero in byte 25 of section 7 moves layer 10 to the end of the walk; this applies to
    // toolpath layers only.
    flags = uint16_t(flags | 1 | (correction[25] ? 0 : kCollectLayer10Last));
  } else {
    flags = uint16_t(flags | 2);
  }
  CollectLayerFiles(layerFile, flags);
  UpdateLayerCount(n);
}

}  // namespace zarn
