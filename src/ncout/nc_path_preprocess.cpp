/*
 * Reads a path file and writes a changed copy of it, in one of two independent ways. The turning
 * streams the file in blocks, changes the points in place and draws them, after fitting the view
 * to the turned extents. The framing loads the whole path, because a contour's centre has to be
 * written ahead of its records, and collects its output in the buffer of a TPathFrameWriter. That
 * buffer must be flushed before the file is closed.
 */
#include "ncout/nc_path_preprocess.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/ram_file.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTurnedPathColour = 274;
constexpr uint16_t kHeaderRecords = 13;

bool IsMove(uint8_t op) { return op == 11 || op == 27; }
bool IsDraw(uint8_t op) { return op == 10 || op == 12; }
bool IsPoint(uint8_t op) { return IsMove(op) || IsDraw(op); }

// Starts inverted so that the first point sets all four sides; while no point was added, minX
// stays above maxX and Empty is true.
struct Extents {
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  void Add(float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  bool Empty() const { return minX > maxX; }
};

// The extents of the path's points, read through the whole file (when its
// header holds no extents).
Extents PointExtents(TFileVar& in) {
  Extents e;
  std::vector<TElementRec> block(kPathBlockRecords);
  uint16_t n = 0;
  // Ends at the first short block. The file position is then at the end, so the caller has to seek
  // back.
  do {
    BlockRead(in, block.data(), uint16_t(kPathBlockRecords), n);
    for (uint16_t i = 0; i < n; ++i)
      if (IsPoint(block[i].Op)) e.Add(block[i].X, block[i].Y);
  } while (n == kPathBlockRecords);
  return e;
}

}  // namespace

void RotatePathForOutput(const std::string& pathFileName, const std::string& workFileName) {
  TFileVar in, out;
  Assign(in, pathFileName);
  Reset(in, kElementRecSize, 0);
  Assign(out, workFileName);
  Rewrite(out, kElementRecSize);
  if (!in.IsOpen() || !out.IsOpen()) return;

  std::vector<TElementRec> block(kPathBlockRecords + 1);
  uint16_t n = 0;
  BlockRead(in, block.data(), kHeaderRecords, n);
  bool haveMin = false, haveMax = false;
  Extents e;
  // The first op 1 gives the lower corner and the first op 5 the upper one; repeated ones are
  // ignored.
  for (uint16_t i = 0; i < n; ++i) {
    if (block[i].Op == 1 && !haveMin) {
      haveMin = true;
      e.minX = block[i].X;
      e.minY = block[i].Y;
    }
    if (block[i].Op == 5 && !haveMax) {
      haveMax = true;
      e.maxX = block[i].X;
      e.maxY = block[i].Y;
    }
  }
  // The records just read have to be copied as well, so the main loop starts again at 0.
  Seek(in, 0);
  // One corner alone is not used: the scan replaces both.
  if (!haveMin || !haveMax) {
    e = PointExtents(in);
    Seek(in, 0);
  }
  if (!e.Empty()) {
    TBoxRec box{};
    // The turned X range is the negated Y range with its ends swapped: X 0 to 100 and Y 10 to 50
    // become X -50 to -10 and Y 0 to 100.
    box.Min.X = -e.maxY;
    box.Max.X = -e.minY;
    box.Min.Y = e.minX;
    box.Max.Y = e.maxX;
    FitViewToBox(box);
  }
  SetColorMode(platform::kRop2CopyPen, kTurnedPathColour);

  do {
    BlockRead(in, block.data(), uint16_t(kPathBlockRecords), n);
    for (uint16_t i = 0; i < n; ++i) {
      TElementRec& r = block[i];
      if (IsPoint(r.Op)) {
        // X is kept because the next line overwrites it: (30, 10) becomes (-10, 30).
        const float x = r.X;
        r.X = -r.Y;
        r.Y = x;
        if (IsDraw(r.Op))
          LineToWorld(r.X, r.Y);
        else
          MoveToWorld(r.X, r.Y);
      } else if (r.Op == 151) {
        SetColor(ToolRecordColour(r));
      }
    }
    uint16_t written = 0;
    if (n > 0) BlockWrite(out, block.data(), n, written);
  } while (n == kPathBlockRecords);
  Close(in);
  Close(out);
}

void PathRecordFlush(TPathFrameWriter& w) {
  uint16_t written = 0;
  if (!w.buffer.empty())
    BlockWrite(w.out, w.buffer.data(), uint16_t(w.buffer.size()), written);
  w.buffer.clear();
}

void PathRecordAppend(TPathFrameWriter& w, const TElementRec& record) {
  // Flushing before the append keeps the buffer at 5000 records or fewer, so its size fits the
  // 16-bit count of BlockWrite.
  if (w.buffer.size() >= kPathBlockRecords) PathRecordFlush(w);
  w.buffer.push_back(record);
}

void WriteContourFrame(TPathFrameWriter& w, int32_t first, int32_t last) {
  // A single record is no contour. A move followed directly by another move therefore does not
  // appear in the work file.
  if (first >= last) return;
  Extents e;
  for (int32_t i = first; i <= last; ++i)
    if (IsPoint(w.records[i].Op)) e.Add(w.records[i].X, w.records[i].Y);
  const float cx = (e.minX + e.maxX) / 2;
  const float cy = (e.minY + e.maxY) / 2;
  // With Y from 10 to 30 and a factor of 2, the rotary record holds 40 and 20.
  PathRecordAppend(w, TElementRec{kOpFrameRotary, cy * w.rotaryFactor, cy, 0});
  PathRecordAppend(w, TElementRec{kOpFrameCentre, cx, cy, 0});
  for (int32_t i = first; i <= last; ++i) PathRecordAppend(w, w.records[i]);
  PathRecordAppend(w, TElementRec{kOpFrameEnd, 0, 0, 0});
}

void WrapContoursWithExtents(const std::string& pathFileName, const std::string& workFileName,
                             float rotaryFactor) {
  TElementArray path;
  LoadElementArray(pathFileName, path);
  TPathFrameWriter w;
  // Borrowed from path, which must stay loaded until the last contour is written.
  w.records = path.Records.get();
  w.rotaryFactor = rotaryFactor;
  w.buffer.reserve(kPathBlockRecords);
  Assign(w.out, workFileName);
  Rewrite(w.out, kElementRecSize);
  if (!w.out.IsOpen()) return;

  int32_t start = -1;
  for (int32_t i = 0; i < path.Count; ++i) {
    const uint8_t op = path.Records[i].Op;
    // Draw records only lengthen the open contour; another record closes it at i - 1 and opens the
    // next. For move, draw, draw, move, the second move frames records 0 to 2.
    if (IsDraw(op)) continue;
    if (start >= 0) WriteContourFrame(w, start, i - 1);
    if (!IsMove(op)) PathRecordAppend(w, path.Records[i]);
    start = i;
  }
  // No further record closes the last contour, so it is written here.
  if (start >= 0 && start < path.Count - 1) WriteContourFrame(w, start, path.Count - 1);
  PathRecordFlush(w);
  Close(w.out);
  FreeElementArray(path);
}

}  // namespace zarn
