/*
 * Repeats a job by appending shifted duplicates of each layer's records to that layer's file.
 * JobCopies checks for content, asks for counts and steps, tests the disk space and saves the undo
 * state before it changes a layer, then runs CopyLayer per layer and CopyTextLines last. Layers
 * receive the offsets without (0, 0), as their own elements are already in the file, whereas the
 * text line file is rebuilt from nothing and needs (0, 0) as well. The selection file serves as
 * scratch space, so a selection has to be given back before and the file dropped afterwards.
 */
#include "drawing/job_copies.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drawing/array_copies.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/layer_panel.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int32_t kHeaderRecords = 12;
constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextNoDisk = 59;
constexpr uint16_t kTextShortWrite = 8;
constexpr uint16_t kTextTooManyLines = 1920;
// Bytes that must stay free on the disk after the copies, 400 KiB.
constexpr int64_t kDiskReserve = 409600;

// Ops whose X and Y are positions and follow the offset. In other records these fields are copied
// as they stand.
bool Moves(uint8_t op) {
  return op == kOpBoxMin || op == kOpBoxMax || op == kOpDraw || op == kOpMove ||
         op == kOpDraw3D || op == kOpMove3D;
}

void LayerFile(uint8_t family, int16_t n, std::string& name) {
  if (family == kJobToolpaths) ToolpathLayerFileName(n, name);
  else if (family == kJobPaths) PathLayerFilePath(n, name);
  else LayerFileName(n, name);
}

// Appends the copies of one layer; false when the user stopped them or a
// copy could not be written whole (failed set; the layer keeps the copies
// before it, and text 8 is shown).
bool CopyLayer(const std::string& name, uint8_t family, int16_t colour,
               const std::vector<std::pair<float, float>>& offsets, bool& failed) {
  TElementArray all;
  LoadElementArray(name, all);
  // Toolpath and path layers start with header records that must not be repeated in the middle of
  // the file. A file of 112 records has 100 to copy, and three offsets bring it to 412; a file
  // with nothing behind the header is left alone.
  const int32_t skip = family == kJobDrawing ? 0 : std::min(kHeaderRecords, all.Count);
  if (all.Count - skip <= 0) return true;
  // The scratch copy of the layer (without a toolpath header).
  TElementArray source;
  AllocElementArrayN(source, all.Count - skip);
  // Every copy is made from this snapshot, not from the file, which grows with each append.
  for (int32_t i = 0; i < source.Count; ++i) source.Records[i] = all.Records[i + skip];
  uint32_t written = 0;
  SaveElementArray(SelectionFilePath(), source, written);
  for (const auto& [dx, dy] : offsets) {
    TElementArray copy;
    AllocElementArrayN(copy, source.Count);
    SetColorMode(platform::kRop2CopyPen, colour);
    for (int32_t i = 0; i < source.Count; ++i) {
      TElementRec r = source.Records[i];
      if (Moves(r.Op)) {
        r.X += dx, r.Y += dy;
        // Box corners are shifted like points but are not part of the picture.
        if (r.Op != kOpBoxMin && r.Op != kOpBoxMax) DrawElementRecord(r);
      }
      copy.Records[i] = r;
    }
    FlushPolylineBuffer();
    if (copy.Count != source.Count || !AppendElementArray(name, copy, written)) {
      ShowError(kTextShortWrite);
      // Sets a failed write apart from Esc, as both return false: only a failure ends the caller's
      // loop over the layers.
      failed = true;
      return false;
    }
    if (CheckEscAbort()) return false;
  }
  return true;
}

// The text lines of the layers chosen, copied at every offset (from (0, 0)),
// the serial numbers counted on from copy to copy.
void CopyTextLines(const std::vector<std::pair<float, float>>& allOffsets, bool allLayers) {
  const std::string source = WorkFolder + kTextLineFileName;
  if (!FileExists(source)) return;
  const std::vector<uint8_t> bytes = ReadFileBytes(source);
  if (bytes.size() < size_t(kSignHeaderSize)) return;
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + kSignHeaderSize);
  // Lines that hold text, with a cleared extension when it was cut short.
  std::vector<std::vector<uint8_t>> lines;
  // The step is a whole slot, but a line record alone is enough to be accepted, so a last slot
  // without its full extension is still read.
  for (size_t at = kSignHeaderSize; at + size_t(kTextLineSize) <= bytes.size();
       at += size_t(kTextSlotSize)) {
    std::vector<uint8_t> slot(size_t(kTextSlotSize), 0);
    const size_t n = std::min(size_t(kTextSlotSize), bytes.size() - at);
    std::memcpy(slot.data(), bytes.data() + at, n);
    TTextLineRec line;
    std::memcpy(&line, slot.data(), sizeof line);
    // The first byte is the length, limited to 100 whatever the file says.
    std::string text(reinterpret_cast<const char*>(line.Text + 1),
                     std::min<size_t>(line.Text[0], 100));
    if (!TextLineHasText(text)) continue;
    lines.push_back(std::move(slot));
  }
  // ZS03.TMP holds the source lines, so that the counter can write them back.
  const std::string scratch = WorkFolder + "ZS03.TMP";
  std::vector<uint8_t> three = header;
  for (const auto& l : lines) three.insert(three.end(), l.begin(), l.end());
  ReplaceFileBytes(scratch, three);
  std::vector<uint8_t> out = header;
  int32_t written = 0;
  bool tooMany = false;
  TFileVar f;
  Assign(f, scratch);
  Reset(f, 1, 2);
  for (const auto& [dx, dy] : allOffsets) {
    for (size_t n = 0; n < lines.size(); ++n) {
      TTextLineRec line;
      std::memcpy(&line, lines[n].data(), sizeof line);
      if (!allLayers && line.Layer != CurrentLayer) continue;
      // The copy is taken before the counter runs, so the first pass keeps the present serial
      // number and each later pass gets the one counted on. Counting first would already change
      // the originals.
      TTextLineRec moved = line;
      moved.X += dx, moved.Y += dy;
      std::vector<uint8_t> slot(size_t(kTextSlotSize), 0);
      std::memcpy(slot.data(), &moved, sizeof moved);
      // written goes on counting past the limit while out stops growing, which is how the excess
      // is noticed below.
      if (written < kMaxTextLines) out.insert(out.end(), slot.begin(), slot.end());
      ++written;
      // The lines are numbered from 1, in the order in which they were put into the scratch file.
      // The changed line goes back into lines, where the next offset picks it up.
      ApplySignCounter(f, line, int16_t(n + 1));
      std::memcpy(lines[n].data(), &line, sizeof line);
    }
    if (written > kMaxTextLines) {
      tooMany = true;
      break;
    }
    // Looked at only after a complete offset, so the lines at (0, 0) are in the output even when
    // the user stops at once.
    if (CheckEscAbort()) break;
  }
  Close(f);
  // Lines of other layers were passed over above. They are added once, unshifted, or rebuilding
  // the file would lose them.
  if (!allLayers) {
    for (const auto& l : lines) {
      TTextLineRec line;
      std::memcpy(&line, l.data(), sizeof line);
      if (line.Layer == CurrentLayer) continue;
      if (written < kMaxTextLines) out.insert(out.end(), l.begin(), l.end());
      ++written;
    }
  }
  TDrawingHeaderRec h;
  std::memcpy(&h, header.data(), std::min(sizeof h, header.size()));
  // out still begins with the old header, so the number of lines has to be brought up to date,
  // limited to what was really written.
  h.LineCount = int16_t(std::min<int32_t>(written, kMaxTextLines));
  std::memcpy(out.data(), &h, std::min(sizeof h, header.size()));
  ReplaceFileBytes(WorkFolder + kTextLineScratchName, out);
  ReplaceFileBytes(source, out);
  // Loaded again because the file's header now holds a new line count.
  LoadSignHeader();
  if (tooMany || written > kMaxTextLines) ShowError(kTextTooManyLines);
}

}  // namespace

std::vector<std::pair<float, float>> JobCopyOffsets(uint8_t kind, int32_t first, int32_t second,
                                                    float xStep, float yStep) {
  std::vector<std::pair<float, float>> all = ArrayOffsets(kind, first, second, xStep, yStep);
  // Tiles of 2 by 3 therefore leave five offsets, and a single copy leaves none, so that nothing
  // is appended.
  if (!all.empty()) all.erase(all.begin());  // the layer's own elements
  return all;
}

void JobCopiesMenu(uint8_t familyFlags) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(579, -40);
  menu.Items[1] = GetText(1722, -40);
  menu.Icons[1] = "REIHE";
  menu.Items[2] = GetText(574, -40);
  menu.Icons[2] = "SCHMulti";
  RunMenu(menu);
  // With any other result the menu closes without effect.
  if (menu.Selected == 1) JobCopies(kArrayRow, familyFlags);
  else if (menu.Selected == 2) JobCopies(kArrayTiles, familyFlags);
}

void JobCopies(uint8_t kind, uint8_t familyFlags) {
  const uint8_t family = familyFlags & 3;
  const bool withText = (familyFlags & kJobTextLines) != 0;
  // The selection file is the copies' scratch file: a selection goes back
  // first, and one that cannot stays selected and the command does not run.
  if (!Deselect()) return;
  // Only drawing layers can be limited to the current one; toolpath and path layers are handled as
  // a whole family.
  const bool currentOnly = family == kJobDrawing && AllLayersMode != 1;
  std::string current;
  CurrentLayerFileName(current);
  bool something = currentOnly ? CountElementRecords(current) > 0 : AnyLayerHasContent(family);
  // Text lines alone are enough for the command to run, even if the layers are empty.
  if (withText && (AllLayersMode == 1 ? HasTextLines() : CountTextLines(CurrentLayer) > 0))
    something = true;
  if (!something) {
    ShowError(kTextNoData);
    return;
  }
  TBoxRec box{};
  if (currentOnly) ScanFileBox(current, box);
  else LayersBoundingBox(family, box);
  UnionBox(box, WorkArea, box);
  // The size of the box is the suggested step, which sets the copies edge to edge.
  float xStep = box.Max.X - box.Min.X, yStep = box.Max.Y - box.Min.Y;
  int32_t first = 1, second = 1;
  // 3 means cancelled and is also the starting value, so a dialog that sets nothing changes
  // nothing.
  uint8_t exit = 3;
  AskArrayParameters(kind, xStep, yStep, exit, second, first);
  if (exit == 3) return;
  const int64_t records = currentOnly ? CountElementRecords(current) : SumLayerRecords(family);
  const int64_t free = DiskFreeBytes(0);
  // A negative free size skips the test. The product is formed in 64 bits, as 100000 by 100000
  // copies would overflow 32.
  if (free >= 0 && !CopiesFitOnDisk(records, int64_t(first) * second, free - kDiskReserve)) {
    ShowError(kTextNoDisk);
    return;
  }
  // Saved only now, when nothing can call the command off any more, and before the first file
  // changes. Text lines are included only if they are copied too.
  if (family == kJobDrawing) {
    const bool all = AllLayersMode == 1;
    SaveUndo(all ? (withText ? kUndoAllLayers | kUndoTextLines : kUndoAllLayers)
                 : (withText ? kUndoCurrentLayer | kUndoTextLines : kUndoCurrentLayer));
  }
  const auto offsets = JobCopyOffsets(kind, first, second, xStep, yStep);
  const int16_t firstLayer = currentOnly ? CurrentLayer : 0;
  const int16_t lastLayer = currentOnly ? CurrentLayer : family == kJobDrawing ? HighestLayer : 15;
  bool lastStopped = false, failed = false;
  for (int16_t i = firstLayer; i <= lastLayer && !failed; ++i) {
    std::string name;
    LayerFile(family, i, name);
    // Layers without a file or without records are passed over and leave lastStopped as it was.
    if (!FileExists(name) || CountElementRecords(name) <= 0) continue;
    lastStopped = !CopyLayer(name, family, LayerColour(i), offsets, failed);
  }
  // The scratch copy is no selection.
  DropSelection();
  if (withText && !lastStopped) {
    // Taken from ArrayOffsets directly, because the text lines need the place (0, 0) that
    // JobCopyOffsets removes.
    auto all = ArrayOffsets(kind, first, second, xStep, yStep);
    CopyTextLines(all, AllLayersMode == 1);
  }
  if (family == kJobDrawing) UpdateAllLayerCounts();
  // Errors left pending by the file work end here and do not reach the next command.
  PendingErrorCode = 0;
  RequestRedraw(2);
}

}  // namespace zarn
