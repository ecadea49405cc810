#include "drawing/contour_tool_files.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "foundation/texts.h"

namespace zarn {

std::string NumberedWorkFile(int n) { return WorkFolder + "VekAR" + std::to_string(n) + ".TMP"; }

bool WriteWorkRecords(const std::string& name, const TRecordList& records) {
  if (WriteRecordFile(name, records)) return true;
  ShowError(kTextShortWrite);
  return false;
}

bool AppendRecordFile(const std::string& name, const TRecordList& records) {
  EnsureFileExists(name);
  if (records.empty()) return true;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) {
    ShowError(kTextShortWrite);
    return false;
  }
  const int32_t size = FileSize(f);
  Seek(f, size);
  uint32_t written = 0;
  BlockWrL(f, records.data(), uint32_t(records.size()), written);
  if (written < records.size()) {
    Seek(f, size);
    Truncate(f);
  }
  Close(f);
  if (written < records.size()) {
    ShowError(kTextShortWrite);
    return false;
  }
  return true;
}

bool RemoveRecordRange(const std::string& name, int32_t from, int32_t to) {
  if (to <= from) return true;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return false;
  const int32_t size = FileSize(f);
  to = std::min(to, size);
  TRecordList tail(size_t(std::max(0, size - to)));
  uint32_t got = 0, written = 0;
  if (!tail.empty()) {
    Seek(f, to);
    BlockRdL(f, tail.data(), uint32_t(tail.size()), got);
    Seek(f, from);
    BlockWrL(f, tail.data(), got, written);
  }
  const bool ok = got == tail.size() && written == got;
  if (ok) {
    Seek(f, from + int32_t(written));
    Truncate(f);
  }
  Close(f);
  if (!ok) ShowError(kTextShortWrite);
  return ok;
}

bool ReplaceRecordFile(const std::string& name, const TRecordList& records) {
  const std::string scratch = name + ".new";
  if (!WriteWorkRecords(scratch, records)) {
    DeleteFileIfExists(scratch);
    return false;
  }
  RenameWorkFile(scratch, name);
  return true;
}

bool AppendToCurrentLayer(const TRecordList& records) {
  std::string layer;
  CurrentLayerFileName(layer);
  if (!AppendRecordFile(layer, records)) return false;
  DrawRecordList(records, CurrentLayerColour());
  return true;
}

void DrawRecordList(const TRecordList& records, int16_t colour) {
  if (DrawingState != 2) return;
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) DrawElementSimple(r);
}

float RecordDistance(const TElementRec& a, const TElementRec& b) {
  const float dx = a.X - b.X, dy = a.Y - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace zarn
