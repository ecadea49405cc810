/*
 * Turns a relief into contours in two stages: cells compared with a level give a 1-bit raster, and
 * the raster is traced into vectors. The slices to memory and to a scan file share the header
 * check, the level rule and the row loop, and differ in where each packed row goes. Traces from
 * memory and from the scan share the finishing passes. The commands on top pick a point, offer its
 * level for change, slice the current relief and append the outlines to the free contours; for
 * slopes, a slope map first takes the relief's place.
 */
#include "relief/texture/relief_slicing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/record_lists.h"
#include "machining/contour_crossings.h"
#include "machining/vector_optimisation.h"
#include "platform/files.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_trace.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/level_chooser.h"
#include "relief/texture/relief_pickers.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

// Rows read in one go: about a megabyte, so a large relief streams at the
// speed of the disk.
constexpr size_t kSliceChunkBytes = size_t(1) << 20;

// Reads and repairs the header; false when it cannot be read.
bool OpenSliceSource(const std::string& reliefName, TFileVar& in, TReliefHeader& h) {
  // On success the file stays open, positioned at the first row, and the caller must close it; on
  // failure nothing is left open.
  if (!OpenByteFile(in, reliefName, 0)) return false;
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return false;
  }
  CheckReliefHeaderNoWarning(h);
  return true;
}

// Feeds the rows of the slice (without the two empty border rows) to the
// sink; unread rows of a short file, and rows after a confirmed Esc, are
// not fed. True when every row was fed.
bool SliceRows(TFileVar& in, const TReliefHeader& h, int32_t level, int32_t rowBytes,
               const std::function<void(const uint8_t*)>& sink) {
  const size_t columns = h.Columns;
  const size_t rowCells = std::max<size_t>(columns, 1);
  // At least one row per chunk, however wide the relief; 1000 columns give 1048576 / 2000 = 524
  // rows. rowCells is held to 1 or more so that a relief without columns does not divide by zero.
  const size_t chunkRows = std::max<size_t>(1, kSliceChunkBytes / (rowCells * 2));
  std::vector<int16_t> cells(chunkRows * rowCells);
  std::vector<uint8_t> bits(static_cast<size_t>(rowBytes));
  int32_t done = 0;
  while (done < h.Rows) {
    const size_t n = std::min<size_t>(chunkRows, size_t(h.Rows - done));
    uint32_t got = 0;
    BlockRdL(in, cells.data(), uint32_t(n * columns * 2), got);
    // Without columns there are no bytes to count, so the rows pass as whole and empty. Otherwise
    // a row cut off by the end of the file is dropped, and the test behind the loop reports the
    // shortage.
    const size_t whole = columns == 0 ? n : got / (columns * 2);
    for (size_t r = 0; r < whole; ++r) {
      std::fill(bits.begin(), bits.end(), uint8_t(0));
      const int16_t* row = cells.data() + r * columns;
      // Eight cells a byte without branches: pixel p is cell p - 1.
      const size_t fullBytes = (columns + 1) / 8;
      for (size_t b = 0; b < fullBytes; ++b) {
        const int16_t* c = row + b * 8;  // the cell of pixel 8 b + 1
        // Bit 7 of the first byte is pixel 0, which has no cell: it stays clear, and row[-1] is
        // never read. In byte 1 the same bit is pixel 8, taken from cell 7.
        uint32_t v = b == 0 ? 0u : uint32_t(row[b * 8 - 1] >= level) << 7;
        for (int k = 1; k < 8; ++k) v |= uint32_t(c[k - 1] >= level) << (7 - k);
        bits[b] = uint8_t(v);
      }
      // The pixels behind the last full byte. With 10 columns, pixels 0 to 10 give 11 / 8 = 1 full
      // byte, and this loop sets pixels 8 to 10. The test for p > 0 matters below 7 columns, where
      // the loop starts at the border pixel.
      for (size_t p = fullBytes * 8; p <= columns; ++p)
        if (p > 0 && row[p - 1] >= level)
          bits[p >> 3] = uint8_t(bits[p >> 3] | (0x80 >> (p & 7)));
      sink(bits.data());
      ++done;
      // Esc is looked at every 64 rows; when it is confirmed on the very last row, the slice still
      // counts as complete.
      if ((done & 63) == 0 && CheckEscAbort()) return done == h.Rows;
    }
    if (whole < n) return false;
  }
  return true;
}

int64_t CountBits(const uint8_t* p, size_t n) {
  int64_t c = 0;
  for (size_t i = 0; i < n; ++i) c += std::popcount(unsigned(p[i]));
  return c;
}

}  // namespace

// For example, with step 0.01, min 0, max 500 and fromZero 0, a depth of 1 gives 500 - 100 = 400.
// A depth of 6 gives -100, which is raised to 2.
int32_t SliceLevel(const TReliefHeader& h, uint8_t fromZero, float depth) {
  const double raw = fromZero != 0
                         ? (-double(depth) - double(h.ZOffset)) / double(h.HeightStep)
                         : double(depth) / double(h.HeightStep);
  // The clamp keeps huge quotients within what the later conversion to int32_t can hold.
  const double r = std::nearbyint(std::clamp(raw, -1.0e6, 1.0e6));
  double level = fromZero != 0 ? r : double(h.MaxHeight) - r;
  if (level <= double(h.MinHeight) + 1) level = double(h.MinHeight) + 2;
  // This limit comes last, so it wins on a nearly flat relief: min 0 and max 1 give 2 from the
  // line above, then 1 here, and the highest cells are still set.
  if (level > double(h.MaxHeight)) level = h.MaxHeight;
  return int32_t(level);
}

int16_t SliceReliefToImage(const std::string& reliefName, uint8_t fromZero, float depth,
                           TScanImage& image, int64_t& setPixels) {
  image = TScanImage{};
  setPixels = 0;
  TFileVar in;
  TReliefHeader h{};
  if (!std::isfinite(depth) || !OpenSliceSource(reliefName, in, h)) return -1;
  const int32_t level = SliceLevel(h, fromZero, depth);
  // Two border pixels are added before rounding up to whole bytes: 10 columns need 12 pixels, so 2
  // bytes and an image width of 16.
  const int32_t rowBytes = (int32_t(h.Columns) + 2 + 7) / 8;
  image.Resize(rowBytes * 8, int32_t(h.Rows) + 2);
  // Relief rows go to image rows 1 to Rows; row 0 and the last row are the border and are not
  // written here.
  int32_t k = 1;
  const bool whole = SliceRows(in, h, level, rowBytes, [&](const uint8_t* bits) {
    std::copy(bits, bits + rowBytes, image.Row(k++));
    setPixels += CountBits(bits, size_t(rowBytes));
  });
  Close(in);
  // A relief shorter than its header (or a slice stopped with Escape) gives
  // no image: its missing rows are no empty rows.
  if (!whole) {
    image = TScanImage{};
    setPixels = 0;
    return -1;
  }
  return 1;
}

int16_t SliceReliefToScan(const std::string& reliefName, const std::string& scanFileName,
                          uint8_t fromZero, float depth) {
  TFileVar in;
  TReliefHeader h{};
  if (!std::isfinite(depth) || !OpenSliceSource(reliefName, in, h)) return -1;
  const int32_t level = SliceLevel(h, fromZero, depth);
  const int32_t rowBytes = (int32_t(h.Columns) + 2 + 7) / 8;
  // A scan of fewer rows than its geometry gives is no scan: a short
  // relief, an Esc or a failed write leaves an older file as it was.
  auto write = [&](const std::string& temporary) {
    TFileVar out;
    if (!CreateByteFile(out, temporary)) return false;
    // The rows go out in chunks of about a megabyte.
    std::vector<uint8_t> buffer;
    buffer.reserve(kSliceChunkBytes + size_t(rowBytes));
    // The buffer starts out holding the empty top border row; the bottom one is appended after the
    // slice, which makes Rows + 2 in all.
    buffer.assign(size_t(rowBytes), 0);
    bool ok = true;
    // After a failed write ok stays false, and later calls just empty the buffer, so it does not
    // grow while the slice runs on.
    auto flush = [&] {
      ok = ok && WriteExactly(out, buffer.data(), uint32_t(buffer.size()));
      buffer.clear();
    };
    const bool whole = SliceRows(in, h, level, rowBytes, [&](const uint8_t* bits) {
      buffer.insert(buffer.end(), bits, bits + rowBytes);
      if (buffer.size() >= kSliceChunkBytes) flush();
    });
    buffer.insert(buffer.end(), size_t(rowBytes), uint8_t(0));
    flush();
    Close(out);
    return whole && ok;
  };
  const bool written = platform::WriteThroughTemporary(scanFileName, write);
  Close(in);
  if (!written) return -1;
  ScanWidth = rowBytes * 8;
  ScanHeight = int32_t(h.Rows) + 2;
  return 1;
}

// Each angle comes from the cell one row up: along X against its right neighbour in that same row,
// along Y against the cell of the current row. Two rows in memory are therefore enough for a
// relief of any length.
void SlopeRaster(const std::string& sourceName, const std::string& targetName, int16_t mode) {
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(sourceName, in, h, targetName, out)) return;
  CheckReliefHeaderNoWarning(h);
  // Holds the header's place; it is written again at the end, once the least and greatest angles
  // are known.
  WriteExactly(out, &h, sizeof h);
  const size_t columns = h.Columns;
  std::vector<int16_t> previous(columns), current(columns), slopes(columns);
  const double step = h.HeightStep;
  // A difference of 100 counts at step 0.01 over a cell of 1 is a slope of 45 degrees and gives
  // 4500.
  auto angle = [&](int32_t d, double cell) {
    const double deg = std::atan(double(d) * step / cell) * 180.0 / std::numbers::pi;
    return std::min(9000.0, std::nearbyint(deg * 100.0));
  };
  int32_t least = 32767, greatest = -32768;
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!ReadExactly(in, current.data(), uint32_t(columns * 2))) break;
    // The first row has none above it and is compared with itself, so its Y angles are 0.
    if (r == 0) previous = current;
    for (size_t i = 0; i + 1 < columns; ++i) {
      const double sx = angle(std::abs(int32_t(previous[i]) - previous[i + 1]), h.CellX);
      const double sy = angle(std::abs(int32_t(current[i]) - previous[i]), h.CellY);
      const double s = mode == 0 ? sx : mode == 1 ? sy : std::max(sx, sy);
      slopes[i] = int16_t(s);
    }
    if (columns > 0) slopes[columns - 1] = 0;
    for (int16_t v : slopes) {
      least = std::min<int32_t>(least, v);
      greatest = std::max<int32_t>(greatest, v);
    }
    WriteExactly(out, slopes.data(), uint32_t(columns * 2));
    // The row just read becomes the upper one, and the older buffer is overwritten by the next
    // read.
    previous.swap(current);
  }
  // When no cell was written, the start values 32767 and -32768 are still crossed; both become 0.
  if (greatest < least) least = greatest = 0;
  h.MinHeight = int16_t(least);
  h.MaxHeight = int16_t(greatest);
  h.HeightStep = 0.01f;
  h.MinZ = float(least) * 0.01f;
  h.MaxZ = float(greatest) * 0.01f;
  Seek(out, 0);
  WriteExactly(out, &h, sizeof h);
  Close(out);
  Close(in);
}

namespace {

constexpr const char* kTraceWork = "VekAR2.TMP";
constexpr const char* kCornerWork = "VekAR1.TMP";

// Rounding, arcs and thinning behind the tracer; `trace` writes the traced
// contours into the file it is given.
void TraceAndFinish(const TReliefHeader& h, int16_t kind, const std::string& target,
                    const std::function<void(const std::string&)>& trace) {
  const float cx = h.CellX, cy = h.CellY;
  // Kind 2 goes straight into the target and is only thinned. The other kinds pass through both
  // work files: traced into the first, rounded into the second, fitted with arcs into the target.
  if (kind == 2) {
    trace(target);
    OptimizeVectorFileFine(target, cx / 8);
    return;
  }
  trace(kTraceWork);
  // The values follow the cell size. For square cells of 0.5, kind 0 rounds with 1, fits arcs with
  // 0.125 and thins with 0.0625; kind 1 uses 0.5, 0.5 and 0.125.
  const float t = kind == 0 ? cx + cy : (cx + cy) / 2;
  RoundCorners(kTraceWork, kCornerWork, -1, t);
  FitArcs(kCornerWork, target, 71, float(2 * std::numbers::pi), kind == 0 ? t / 8 : t, 9999);
  OptimizeVectorFileFine(target, kind == 0 ? cx / 8 : cx / 4);
  if (kind == 1) RemoveContourLoops(target);
}

}  // namespace

void TraceScanContours(const TReliefHeader& h, int16_t kind, const std::string& target,
                       float cornerY, float cornerX) {
  // The file handed to this callback is the target for kind 2 and a work file otherwise, so the
  // trace must write to `file`, not to `target`.
  TraceAndFinish(h, kind, target, [&](const std::string& file) {
    switch (kind) {
      case 0: TraceScanEdges(0, 0, 0, file, cornerY, cornerX, h.CellY, h.CellX); break;
      case 1: TraceScanCorners(0, 0, 0, file, cornerY, cornerX, h.CellY, h.CellX); break;
      default:
        TraceScanSmooth(0, 0, 0, file, 100000, 0.52f, 0.75f, 40, h.CellX / 2, 6, cornerY,
                        cornerX, h.CellY, h.CellX);
        break;
    }
  });
}

void TraceImageContours(const TReliefHeader& h, int16_t kind, const TScanImage& image,
                        const std::string& target, float cornerY, float cornerX) {
  TraceAndFinish(h, kind, target, [&](const std::string& file) {
    const TTraceScale scale{cornerY, cornerX, h.CellY, h.CellX};
    bool stopped = false;
    std::vector<TElementRec> records;
    switch (kind) {
      // The kind bytes the relief tools trace with: contour kind and
      // smoothing 2.
      case 0: records = TraceImageEdges(image, 2, 2, scale, stopped); break;
      case 1: records = TraceImageCorners(image, scale, stopped); break;
      default:
        records = TraceImageSmooth(image, 100000, 0.52f, 0.75f, 40, h.CellX / 2, 6, scale,
                                   stopped);
        break;
    }
    SaveRecordList(file, records);
  });
}

bool ReliefLevelToContours(const std::string& reliefName, const TReliefHeader& h, float level,
                           int32_t thicken, int16_t kind, const std::string& target) {
  TScanImage image;
  int64_t set = 0;
  // The slice takes a depth and negates it again, so an absolute height goes in with its sign
  // turned. Level 2.5 with Z offset 0.5 and step 0.01 becomes count 200.
  if (SliceReliefToImage(reliefName, 1, -level, image, set) < 0) return false;
  for (int32_t i = 0; i < thicken; ++i) image = ThickenImage(image);
  TraceImageContours(h, kind, image, target, h.OriginY - 2 * h.CellY, h.OriginX - h.CellX);
  return true;
}

std::vector<TElementRec> TraceReliefLevel(const std::string& reliefName, float level) {
  TScanImage image;
  int64_t set = 0;
  // An image without set pixels has nothing to trace and gives the same empty list as a failed
  // slice.
  if (SliceReliefToImage(reliefName, 1, -level, image, set) < 0 || set == 0) return {};
  TReliefHeader h{};
  ReadReliefFileHeader(reliefName, h);
  const TTraceScale scale{h.OriginY - 2 * h.CellY, h.OriginX - h.CellX, h.CellY, h.CellX};
  bool stopped = false;
  return TraceImageSmooth(image, 100000, 0.52f, 0.75f, 40, h.CellX / 2, 6, scale, stopped);
}

void SliceToContours(const std::string& reliefName, const std::string& contourFile,
                     const TReliefHeader& header, float level) {
  if (!ReliefLevelToContours(reliefName, header, level, 0, 0, contourFile))
    CreateEmptyFile(contourFile);
}

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr const char* kSlopeKeep = "RELAR2.TMR";

// The level chooser, slice, thickening and trace of both uses; level and
// width start at the given values.
void ChooseAndTrace(int16_t kind, const TReliefHeader& h, float level, float width, float low,
                    float high, bool makeAbsolute) {
  uint8_t exitCode = 0;
  WidthLevelChooser(level, width, h, exitCode, low, high);
  if (exitCode == 3) return;
  // The slice wants an absolute height; a level offered without the Z offset gets it here, after
  // the user's choice.
  if (makeAbsolute) level += h.ZOffset;
  const int32_t thicken =
      int32_t(std::clamp(std::nearbyint(double(width) / double(h.CellX)), 0.0, 1000.0));
  // Traced and thinned in a file of its own, the outline joins the free
  // contours behind them: the file holds the user's parked selection too.
  const std::string traced = WorkFolder + kContourScratchFile;
  if (!ReliefLevelToContours(CurrentReliefName(), h, level, thicken, kind, traced)) return;
  const bool joined = AppendRecordList(WorkFolder + kIntermediateFile, LoadRecordList(traced));
  DeleteFileIfExists(traced);
  if (!joined) {
    ShowError(8);
    return;
  }
  DropSelection();
}

}  // namespace

void LevelContours(int16_t kind) {
  int32_t height = 0, colour = 0;
  if (PickReliefPoint(height, colour, 1, ZWarning)) {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    const float z = ZWarning != 0 ? h.ZOffset : 0.0f;
    // One count above the picked height, since cells at the level itself are set: a pick of 250
    // gives level 251, and cells of height 250 stay outside.
    const float level = float(height + 1) * h.HeightStep + z;
    TElementRec frame[2];
    CurrentReliefFrame(frame, ZWarning != 0);
    // With ZWarning set, the level and the limits already hold the Z offset; otherwise the chooser
    // shows heights without it and must add it afterwards.
    ChooseAndTrace(kind, h, level, 0, frame[0].Z, frame[1].Z, ZWarning == 0);
  }
  DrawCurrentRelief();
  ClearStatusLine();
}

void SlopeContours(int16_t kind) {
  // The slope picture stands in the relief's place while the point is
  // picked; the relief is held aside until it comes back.
  if (!ParkCurrentRelief(kSlopeKeep, RenameWorkFile)) return;
  const uint8_t savedWarning = ZWarning;
  ZWarning = 1;
  SlopeRaster(kSlopeKeep, CurrentReliefName(), 2);
  DrawCurrentRelief();
  int32_t value = 0, colour = 0;
  if (PickReliefPoint(value, colour, 1, 1)) {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    // The slope map keeps the source's Z offset in its header and the slice subtracts it, so it is
    // added to the angle here.
    const float level = float(value + 1) * 0.01f + h.ZOffset;
    const float low = float(h.MinHeight) * h.HeightStep + h.ZOffset;
    const float high = float(h.MaxHeight) * h.HeightStep + h.ZOffset;
    ChooseAndTrace(kind, h, level, h.CellX, low, high, false);
  }
  ZWarning = savedWarning;
  ClearStatusLine();
  // Reached with or without a picked point, and only after the trace, which reads the slope map
  // under the current relief's name. The redraw must follow, or the slope picture would stay on
  // the screen.
  ReturnParkedRelief(kSlopeKeep);
  DrawCurrentRelief();
}

void ReliefContoursCommand() {
  if (!CurrentReliefHasData()) {
    ShowError(42);
    return;
  }
  // The contours are traced from a slice of the relief: a damaged one
  // gives none.
  if (CurrentReliefDamaged()) {
    ShowCurrentReliefUnreadable();
    return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, 1471);
  menu.Items[1] = GetText(336, -39).substr(0, 8);
  menu.Items[2] = GetText(337, -39).substr(0, 8);
  RunMenu(menu);
  // Any other selection starts nothing.
  if (menu.Selected == 1) LevelContours(0);
  if (menu.Selected == 2) SlopeContours(0);
}

}  // namespace zarn
