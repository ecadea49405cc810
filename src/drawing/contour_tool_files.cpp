/*
 * Reads, writes and cuts whole runs of records with the transferred count checked, and draws what
 * reached the layer. A short write is reported through ShowError where it happens and passed up as
 * false, so callers only decide what to do next. A contour tool ends in ReplacePickedContours:
 * either its result takes the place of the selection, or HandPickedContoursBack returns the picked
 * contours by way of the selection file. Drawing in the layer follows a successful write.
 */
#include "drawing/contour_tool_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/view_content.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

// Compares raw bytes, so two records match only when they are bit for bit the same; equal
// coordinates alone are not enough.
bool SameRecord(const TElementRec& a, const TElementRec& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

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
  // The old length is the way back: when 3 of 5 records reach a file of 10, it is cut to 10 again
  // and no half-written contour stays behind.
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
  // The tail is read whole before anything is written because its old and new places can overlap.
  // With 10 records, from 3 and to 6, records 6 to 9 move to 3 and the file is cut to 7.
  TRecordList tail(size_t(std::max(0, size - to)));
  uint32_t got = 0, written = 0;
  if (!tail.empty()) {
    Seek(f, to);
    BlockRdL(f, tail.data(), uint32_t(tail.size()), got);
    Seek(f, from);
    BlockWrL(f, tail.data(), got, written);
  }
  const bool ok = got == tail.size() && written == got;
  // The cut waits for a complete read and write. A range that reaches the end has an empty tail,
  // so the cut alone does the work.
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

bool ReplaceSelectionInCurrentLayer(const TRecordList& result) {
  const std::string layer = CurrentLayerPath();
  // The bytes the append writes: the records as they stand in memory.
  const TBytesStamp stamp = StampOfBytes(result.data(), result.size() * kElementRecSize);
  if (!ReplaceSelectionBy(layer, stamp, [&] { return AppendRecordFile(layer, result); }))
    return false;
  DrawRecordList(result, CurrentLayerColour());
  return true;
}

bool ReplacePickedContours(const TRecordList& result, const TRecordList& picked) {
  if (ReplaceSelectionInCurrentLayer(result)) return true;
  HandPickedContoursBack(picked);
  return false;
}

bool HandPickedContoursBack(const TRecordList& picked) {
  const std::string selection = SelectionFilePath();
  const TRecordList held = ReadRecordFile(selection);
  // The tools pick into the selection file first: it holds the first of the
  // picked contours, and only the others are still to join them there.
  const bool first = held.size() <= picked.size() &&
                     std::equal(held.begin(), held.end(), picked.begin(), SameRecord);
  // With 5 records held that equal the first 5 of 12 picked, only the other 7 are appended. An
  // empty selection file counts as a match and takes all 12; any other content is replaced by the
  // picked list.
  const TRecordList rest = first ? TRecordList(picked.begin() + int64_t(held.size()), picked.end())
                                 : picked;
  SelectionActive = 1;
  bool placed =
      first ? AppendRecordFile(selection, rest) : ReplaceRecordFile(selection, picked);
  // What the selection file cannot take goes to the layer on its own.
  if (!placed && first) placed = AppendToCurrentLayer(rest);
  if (placed && GiveSelectionBack(CurrentLayerPath(), kCopyDraw)) return true;
  // What did not reach the layer stays selected, as the user's.
  MarkSelectionUserRecords();
  RequestRedraw(kViewDrawing);
  return false;
}

// Callers also pass the background colour to rub contours out. Nothing is drawn unless
// DrawingState is 2.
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
