/*
 * Builds the table of toolpath blocks from a layer file and carries out block edits on that file.
 * A single pass over the records fills the entries with start and end record, tool and path
 * length, and can draw the paths on the way. The other functions use the record numbers found
 * there to draw, copy, replace or reorder blocks, so a table fits only the file state it was read
 * from. Rewrites go to a second file first, which takes the original's place after its record or
 * block count has been checked.
 */
#include "machining/job_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/header_tools.h"
#include "machining/record_streams.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kJobBlock = 5000;
constexpr const char* kOrderFile = "VekAR2.TMP";
constexpr const char* kBlockFile = "VekAR1.TMP";
// The new order lost or gained blocks (the job list's own wording).
constexpr int16_t kTextOrderLostBlocks = 4962;

// A header value as a byte: 0 < value <= 255, else 0.
uint8_t ByteOrZero(float v) {
  // Written as a negated range so that a NaN also ends in 0 and the conversion below stays within
  // a byte.
  if (!(v > 0 && v <= 255)) return 0;
  return uint8_t(std::nearbyint(v));
}

// The pixel square of one station bit.
void StationBit(int32_t x, int32_t y, bool set, int16_t colour) {
  SetColor(colour);
  DrawRectOutline(x - 2, y - 2, x + 2, y + 2);
  SetColor(set ? 12 : 15);
  DrawFilledRect(x - 1, y - 1, x + 1, y + 1);
}

}  // namespace

void DrawJobStartMark(float x, float y, uint16_t station, int16_t colour) {
  // Up to 1000 a plain marker is drawn in the colour already set, so callers set it beforehand.
  if (station <= 1000) {
    DrawMarker(13, x, y);
    return;
  }
  int32_t sx = 0, sy = 0;
  WorldToScreen32(sx, sy, x, y);
  if (sx < ScreenLeft || sx > ScreenRight || sy < ScreenTop || sy > ScreenBottom) return;
  const int16_t keep = GetColor();
  SetColor(colour);
  DrawLine(sx - 10, sy, sx, sy);
  DrawLine(sx, sy - 4, sx, sy);
  // Station 1005 leaves 5, binary 101, so the first and third squares are filled as set.
  const uint32_t bits = uint32_t(station - 1000);
  // Bits 0-4 downwards from the point, 5-8 leftwards from the fifth square.
  for (int bit = 0; bit < 9; ++bit) {
    const int32_t px = bit < 5 ? sx : sx - 4 * (bit - 4);
    const int32_t py = bit < 5 ? sy + 4 * (bit + 1) : sy + 20;
    // The squares run only down and then left, so once one is off the screen there is no need to
    // look at the next.
    if (px < ScreenLeft || py > ScreenBottom) break;
    StationBit(px, py, (bits >> bit) & 1u, colour);
  }
  // The squares change the drawing colour, and the path lines drawn next rely on the old one.
  SetColor(keep);
}

// Fills the whole table with defaults first, then counts a block only when its end record arrives;
// a path without one is left out of count and total.
int32_t ReadJobTable(const std::string& file, TJobTable& table, int16_t& count, bool draw) {
  for (int16_t i = 0; i < kJobTableSize; ++i) {
    TJobEntryRec& e = table[size_t(i)];
    e = TJobEntryRec{};
    InitToolRec(e.Tool, uint16_t(LayerColour(i)));
  }
  count = 0;
  int32_t total = 0;
  TRecordSource in(file, kJobBlock);
  int32_t position = 0;
  TElementRec previous{};
  bool hasPrevious = false;
  int16_t colour = GetColor();
  for (;;) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (const TElementRec& r : block) {
      // Fetched before the block end raises count, so the end record still belongs to the block it
      // closes.
      TJobEntryRec& e = table[size_t(count)];
      switch (r.Op) {
        case kOpBoxMin:
          e.Start = position;
          break;
        case kOpBlockEnd:
          e.End = position;
          ++total;
          // From kMaxJobBlocks on, count stands still and later blocks share the entry behind the
          // listed ones, while total goes on counting.
          if (count < kMaxJobBlocks) ++count;
          break;
        case kOpDraw:
        case kOpDraw3D:
          if (hasPrevious) {
            if (r.Op == kOpDraw) {
              e.Tool.PathUsed += std::hypot(r.X - previous.X, r.Y - previous.Y);
              // The first flat line after a move adds the plunge once: from (0,0) to (3,4) with a
              // plunge depth of 2 gives 5 + 2 = 7.
              if (previous.Op == kOpMove) e.Tool.PathUsed += e.Tool.PlungeDepth;
            } else {
              e.Tool.PathUsed += PointDistance3D(previous, r);
            }
          }
          if (draw) LineToWorld(r.X, r.Y);
          break;
        case kOpMove:
        case kOpMove3D:
          if (draw) {
            DrawJobStartMark(r.X, r.Y, e.Tool.Station, colour);
            MoveToWorld(r.X, r.Y);
          }
          break;
        case kOpLayer:
          // The range test comes before the narrowing cast; a layer above HighestLayer takes that
          // layer's colour.
          if (draw && r.X >= 0 && r.X <= 50) {
            colour = LayerColour(int16_t(std::min(float(r.X), float(HighestLayer))));
            SetColor(colour);
          }
          break;
        default:
          if (r.Op >= kOpToolFirst && r.Op <= kOpToolLast) {
            ReadToolFromHeader(r, e.Tool);
            // Overrides both values from the header with ones limited to a byte, so out-of-range
            // numbers become 0.
            if (r.Op == 155) {
              e.Tool.MachiningKind = ByteOrZero(r.X);
              e.Tool.DepthPassMarker = ByteOrZero(r.Y);
            }
            if (r.Op == 151 && draw) {
              colour = ToolRecordColour(r);
              SetColor(colour);
            }
          }
          break;
      }
      if (r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == kOpMove || r.Op == kOpMove3D) {
        previous = r;
        hasPrevious = true;
      }
      // Counts every record across the read chunks, which makes it the record number in the file.
      ++position;
    }
  }
  return total;
}

// Colour -1 means the block's own tool colour. Drawing ends at the first block-end record and does
// not use entry.End, so an entry with zero positions can draw a file that holds one block.
void DrawJobBlock(const std::string& file, const TJobEntryRec& entry, int16_t colour) {
  if (colour == -1) colour = int16_t(entry.Tool.Colour);
  const int16_t keep = GetColor();
  SetColor(colour);
  TFileVar f;
  Assign(f, file);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  Seek(f, std::max(int32_t(entry.Start), 0));
  std::vector<TElementRec> block(kJobBlock);
  bool done = false;
  while (!done) {
    uint16_t got = 0;
    BlockRead(f, block.data(), kJobBlock, got);
    if (got == 0) break;
    for (uint16_t i = 0; i < got && !done; ++i) {
      const TElementRec& r = block[i];
      if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        LineToWorld(r.X, r.Y);
      } else if (r.Op == kOpMove || r.Op == kOpMove3D) {
        DrawJobStartMark(r.X, r.Y, entry.Tool.Station, colour);
        MoveToWorld(r.X, r.Y);
      } else if (r.Op == kOpBlockEnd) {
        done = true;
      }
    }
  }
  Close(f);
  SetColor(keep);
}

// Copies up to and including the block-end record, so that copies can be joined into a valid file.
// False means that no record was copied.
bool CopyJobBlock(const std::string& file, const std::string& target, const TJobEntryRec& entry) {
  TFileVar f;
  Assign(f, file);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return false;
  Seek(f, std::max(int32_t(entry.Start), 0));
  TRecordSink out(target, false, kJobBlock, false);
  std::vector<TElementRec> block(kJobBlock);
  bool done = false, any = false;
  while (!done) {
    uint16_t got = 0;
    BlockRead(f, block.data(), kJobBlock, got);
    if (got == 0) break;
    for (uint16_t i = 0; i < got && !done; ++i) {
      out.Put(block[i]);
      any = true;
      done = block[i].Op == kOpBlockEnd;
    }
  }
  Close(f);
  return any;
}

// An empty replacement name deletes the block. The entry must come from the file's present state;
// otherwise the wrong records are cut out.
bool ReplaceJobBlock(const std::string& file, const std::string& replacement,
                     const TJobEntryRec& entry) {
  TElementArray source, insert;
  LoadElementArrayQuiet(file, source);
  const int32_t size = CountElementRecordsQuiet(file);
  // A file that was not loaded completely would be written back short, so loaded and counted
  // records must agree.
  if (source.Count != size || entry.Start < 0 || entry.End < entry.Start || entry.End >= size)
    return false;
  int32_t insertCount = 0;
  if (!replacement.empty()) {
    LoadElementArrayQuiet(replacement, insert);
    if (insert.Count != CountElementRecordsQuiet(replacement)) return false;
    insertCount = insert.Count;
  }
  TElementArray out;
  // Start and End both belong to the block: from 100 records, replacing 20 to 39 with 30 new ones
  // leaves 100 - 20 + 30 = 110.
  out.Count = out.Capacity = size - (entry.End - entry.Start + 1) + insertCount;
  out.Records = std::make_unique<TElementRec[]>(size_t(std::max(out.Count, 1)));
  TElementRec* p = out.Records.get();
  p = std::copy(source.Records.get(), source.Records.get() + entry.Start, p);
  if (insertCount > 0) p = std::copy(insert.Records.get(), insert.Records.get() + insertCount, p);
  std::copy(source.Records.get() + entry.End + 1, source.Records.get() + size, p);
  std::string bak;
  MakeBakName(file, bak);
  uint32_t written = 0;
  SaveElementArrayQuiet(bak, out, written);
  // Until the rename the original file is untouched, so a short write costs only the second file.
  if (written != uint32_t(out.Count)) {
    EraseFileIfPresent(bak);
    return false;
  }
  RenameWorkFile(bak, file);
  return true;
}

void MoveJobEntry(TJobTable& table, int16_t count, int16_t from, int16_t to) {
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  // A copy, because the shift overwrites this place. Moving A in A B C D from 0 to 2 gives B C A
  // D; moving D from 3 to 1 gives A D B C, copied from the back as the ranges overlap.
  const TJobEntryRec moving = table[size_t(from)];
  if (from < to)
    std::copy(table.begin() + from + 1, table.begin() + to + 1, table.begin() + from);
  else
    std::copy_backward(table.begin() + to, table.begin() + from, table.begin() + from + 1);
  table[size_t(to)] = moving;
}

// Expects the entries in the new order but with positions in the old file, which is read until the
// rename.
bool ApplyJobOrder(const std::string& file, TJobTable& table, int16_t count) {
  CreateEmptyFileQuiet(kOrderFile);
  for (int16_t i = 0; i < count; ++i) {
    // A block that cannot be copied is passed over here and shows up as a missing one in the count
    // below.
    if (!CopyJobBlock(file, kBlockFile, table[size_t(i)])) continue;
    DrawJobBlock(kBlockFile, TJobEntryRec{table[size_t(i)].Tool, 0, 0, 0}, 12);
    // A reordered file short of a block must not take the file's place.
    if (!CopyFileBytesQuiet(kBlockFile, kOrderFile, true)) {
      ShowError(8);
      return false;
    }
  }
  auto fresh = std::make_unique<TJobTable>();
  int16_t newCount = 0;
  ReadJobTable(kOrderFile, *fresh, newCount, false);
  if (newCount != count) {
    ShowWarning(GetText(kTextOrderLostBlocks, -39));
    return false;
  }
  RenameWorkFile(kOrderFile, file);
  CreateEmptyFileQuiet(kOrderFile);
  // The old positions no longer apply after the rename; the caller gets the ones read from the new
  // file.
  table = *fresh;
  return true;
}

}  // namespace zarn
