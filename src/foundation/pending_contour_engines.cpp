/*
 * Loads element records and text lines whole into memory through the checked file wrappers and
 * works on those copies. Counting walks fixed-size slots behind a header, while rendering rewrites
 * pen-up links, saves the records to the target and then draws from that saved file, so the save
 * has to come first.
 */
#include "foundation/pending_contour_engines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/orientation.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

using Records = std::vector<TElementRec>;

constexpr uint32_t kBlockRecords = 5000;
constexpr int32_t kCopy = platform::kRop2CopyPen;

// The whole element file through the checked wrappers; empty when it cannot
// be read.
Records LoadRecords(const std::string& name) {
  Records records;
  TFileVar f;
  Assign(f, name);
  // Reset runs between saving and restoring the global FileMode, so loading leaves the setting as
  // the caller had it.
  const uint8_t keep = FileMode;
  Reset(f, kElementRecSize, 0);
  FileMode = keep;
  if (!f.IsOpen()) return records;
  for (;;) {
    const size_t at = records.size();
    // Grows by a full block, then shrinks to what was read: 12000 records take passes of 5000,
    // 5000 and 2000, and the short pass ends the loop.
    records.resize(at + kBlockRecords);
    uint32_t got = 0;
    BlockRdL(f, records.data() + at, kBlockRecords, got);
    records.resize(at + std::min(got, kBlockRecords));
    if (got < kBlockRecords) break;
  }
  Close(f);
  return records;
}

// Writes the records as a new file; false on a short write.
bool SaveRecords(const std::string& name, const Records& records) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  if (!records.empty()) BlockWrL(f, records.data(), uint32_t(records.size()), written);
  Close(f);
  // An empty set skips the write and still succeeds, because 0 equals 0.
  return written == records.size();
}

// --- Text lines ---------------------------------------------------------------------------

constexpr size_t kSignHeaderSize = 379;
constexpr size_t kSignLineCountOffset = 35;
constexpr size_t kSignSlotSize = 219;
constexpr size_t kSignTextOffset = 57;
constexpr size_t kSignLayerOffset = 158;
constexpr int16_t kSignMaxLines = 4000;

std::vector<uint8_t> LoadBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!FileExists(name)) return bytes;
  TFileVar f;
  Assign(f, name);
  const uint8_t keep = FileMode;
  Reset(f, 1, 0);
  FileMode = keep;
  if (!f.IsOpen()) return bytes;
  const int32_t size = FileSize(f);
  bytes.resize(size_t(std::max(size, 0)));
  uint32_t got = 0;
  if (!bytes.empty()) BlockRdL(f, bytes.data(), uint32_t(bytes.size()), got);
  bytes.resize(std::min<size_t>(got, bytes.size()));
  Close(f);
  return bytes;
}

}  // namespace

int16_t CountTextLines(int16_t layer) {
  const std::vector<uint8_t> bytes = LoadBytes(WorkFolder + kTextLineFileName);
  if (bytes.size() <= kSignHeaderSize) return 0;
  int16_t count = 0;
  std::memcpy(&count, bytes.data() + kSignLineCountOffset, sizeof count);
  // A negative stored count becomes 0 and a huge one 4000, which bounds the loop below.
  count = std::clamp<int16_t>(count, 0, kSignMaxLines);
  int16_t found = 0;
  for (int16_t k = 0; k < count; ++k) {
    const size_t slot = kSignHeaderSize + kSignSlotSize * size_t(k);
    // The layer word is the last field read, so this test covers the length byte too. Slot 0 needs
    // 379 + 158 + 2 = 539 bytes.
    if (slot + kSignLayerOffset + 2 > bytes.size()) break;
    int16_t lineLayer = 0;
    std::memcpy(&lineLayer, bytes.data() + slot + kSignLayerOffset, sizeof lineLayer);
    const uint8_t length = bytes[slot + kSignTextOffset];
    // The length byte at 57 and 100 characters after it end at offset 157, just before the layer
    // word at 158; a longer length cannot be a text.
    if (length == 0 || length > 100) continue;
    if (layer < 0 || lineLayer == layer) ++found;
  }
  return found;
}

void RenderSignToFile(const std::string& target, int16_t layer) {
  PendingErrorCode = 0;
  std::string layerFile;
  LayerFileName(layer, layerFile);
  Records records;
  if (FileExists(layerFile)) records = LoadRecords(layerFile);
  for (TElementRec& r : records) {
    if (r.Op == kOpDraw && r.Z <= -10000.0f) {
      r.Op = kOpMove;
      r.Z = 0.0f;
    }
  }
  SaveRecords(target, records);
  // An absent or empty layer file still leaves a new, empty target, but there is nothing to draw.
  if (!records.empty()) DrawElementFile(target, kCopy, LayerColour(layer), 0);
}

}  // namespace zarn
