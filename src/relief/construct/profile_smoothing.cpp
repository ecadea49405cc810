/*
 * Smooths relief heights by a weighted mean over a round window, with weights taken from a
 * standard profile by distance. FixedRadiusSmoothing uses one radius for all cells, while
 * VariableRadiusSmoothing reads each cell's share of the radius from a mask raster.
 * ProfileSmoothingKernel picks the way: lines sweep a mask along the selection, the other kinds go
 * through SmoothArea, for bands after the selection file was replaced by offset contours. The
 * steps hand data on through the selection file, the current relief and PendingErrorCode, so their
 * order matters. The dialogue and the recompute share the static record of Values.
 */
#include "relief/construct/profile_smoothing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/record_lists.h"
#include "geometry/tool_radius_correction.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -976;
constexpr int16_t kTitleText = 2725;
constexpr int16_t kFactorText = 7902;
constexpr int16_t kRadiusText = 3113;
constexpr int16_t kSoftEdgeText = 3432;
constexpr int16_t kSpinnerRow = 6;
constexpr float kMaskStep = 0.001f;
// The lowest count that is a height; -32767, which FillRaster writes into new cells, lies just
// below it and means empty.
constexpr int16_t kSetCell = -32766;
constexpr int16_t kBandPen = 12;
constexpr uint8_t kShowGrey = 13;
constexpr int32_t kWeightIndexMax = kProfileSamples - 1;
constexpr const char* kSavedSelection = "VekAR8.TMP";
constexpr const char* kSideZero = "VekAR4.TMP";
constexpr const char* kSideOne = "VekAR3.TMP";
constexpr const char* kWeightPreview = "VekAR2.TMP";

enum : int32_t { kItemFactor = 1, kItemKind, kItemRadius, kItemSoftEdge, kItemBand };

bool Set(int16_t v) { return v >= kSetCell; }

// Rounds and limits to the 16-bit range, so 40000.4 becomes 32767 instead of wrapping round. A
// value that is not finite becomes an empty cell.
int16_t CountOf(double v) {
  if (!std::isfinite(v)) return -32767;
  return int16_t(std::clamp(std::nearbyint(v), -32767.0, 32767.0));
}

// Takes row 0 to lie at OriginY with rows going up, as in the working rasters; a relief loaded in
// its stored order runs the other way.
void ShowCell(const TReliefRaster& raster, int32_t row, int32_t column) {
  const TReliefHeader& h = raster.Header;
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, float(h.OriginX + column * double(h.CellX)),
                float(h.OriginY + row * double(h.CellY)));
  PutGreyPixel(sx, sy, kShowGrey);
}

// The standard weight table of a kind at height and length factor 1: the
// unit shape of height 1 (first size 1, second 0).
std::unique_ptr<TProfileTableRec> WeightTable(int32_t kind) {
  auto t = std::make_unique<TProfileTableRec>();
  BuildStandardProfileTable(kind, *t, 1.0f, 0.0f, 1.0f, 1.0f);
  return t;
}

}  // namespace

// One quarter of the symmetric window: entry i * n + j is the weight at i rows and j columns from
// the centre. n is the radius in cells, so radius 2 with cells of 0.5 gives n = 4 and 16 weights.
std::vector<float> SmoothingKernelMatrix(int32_t profileKind, float radius, float cellX,
                                         int32_t& n) {
  const double r = std::nearbyint(double(radius) / double(cellX));
  // At least 1, which leaves the centre cell alone in the window, and at most 1000, which bounds
  // the n * n matrix.
  n = std::isfinite(r) ? int32_t(std::clamp(r, 1.0, 1000.0)) : 1;
  auto table = WeightTable(profileKind);
  // The table was built for size 1, so its length and step are scaled to the radius here.
  const double length = double(table->Length) * radius, step = double(table->Step) * radius;
  std::vector<float> w(size_t(n) * size_t(n), 0.0f);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      // Measured inwards from the rim: the centre reads the table at its full length, the rim at
      // its start.
      const double e = length - std::sqrt(double(i) * i + double(j) * j) * cellX;
      // Beyond the rim the weight stays 0. The negated test also skips an e that is not a number.
      if (!(e >= 0)) continue;
      const int32_t k = step > 0 ? int32_t(std::min(e / step, double(kWeightIndexMax))) : 0;
      w[size_t(i) * size_t(n) + size_t(j)] = table->Heights[size_t(k)];
    }
  return w;
}

// Reads from raster and writes to out, so each mean sees only unsmoothed heights; the two are
// exchanged at the end. Empty cells stay empty and give nothing to their neighbours.
void FixedRadiusSmoothing(TReliefRaster& raster, int32_t profileKind, bool show,
                          float heightFactor, float radius) {
  if (raster.Rows.empty()) return;
  const TReliefHeader& h = raster.Header;
  int32_t n = 1;
  const std::vector<float> matrix = SmoothingKernelMatrix(profileKind, radius, h.CellX, n);
  // A full row of 2n - 1 weights per row distance, so the inner loop runs
  // straight along the cells.
  const int32_t width = 2 * n - 1;
  std::vector<float> weights(size_t(n) * size_t(width));
  // Mirrors the quarter along the columns: for n = 3 a row holds the matrix entries 2, 1, 0, 1, 2,
  // with the centre at index n - 1.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = -(n - 1); j <= n - 1; ++j)
      weights[size_t(i) * size_t(width) + size_t(j + n - 1)] =
          matrix[size_t(i) * size_t(n) + size_t(std::abs(j))];
  TReliefRaster out;
  out.Header = raster.Header;
  if (!AllocRasterRows(out)) {
    PendingErrorCode = 1;
    return;
  }
  FillRaster(out, -32767);
  const int32_t rows = int32_t(raster.Rows.size());
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const float factor = heightFactor;
  const bool ok = ComputeRows(rows, show, [&](int32_t row) {
    const int16_t* in = raster.Rows[size_t(row)].get();
    int16_t* o = out.Rows[size_t(row)].get();
    // The window is cut off at the raster's edge. As the sum is divided by the weights really
    // used, cells at the edge are not pulled down.
    const int32_t r0 = std::max(0, row - n + 1), r1 = std::min(rows - 1, row + n - 1);
    for (int32_t c = 0; c < columns; ++c) {
      if (!Set(in[c])) continue;
      if (show) ShowCell(raster, row, c);
      const int32_t c0 = std::max(0, c - n + 1), c1 = std::min(columns - 1, c + n - 1);
      double sum = 0, total = 0;
      for (int32_t r = r0; r <= r1; ++r) {
        const int16_t* src = raster.Rows[size_t(r)].get();
        // Cell k takes the weight at k - c + n - 1 of its row distance's
        // row: the offset is signed, the index never below 0.
        const float* w = weights.data() + size_t(std::abs(r - row)) * size_t(width);
        // For n = 3 and c = 0 the offset is 2, so the cell itself reads w[2], the centre weight.
        const int32_t offset = n - 1 - c;
        for (int32_t k = c0; k <= c1; ++k) {
          const int16_t v = src[k];
          // An empty neighbour weighs 0; otherwise its -32767 would drag the mean down.
          const float wk = Set(v) ? w[k + offset] : 0.0f;
          sum += double(wk) * v;
          total += wk;
        }
      }
      // A window whose weights add up to 0 keeps the cell's own height.
      o[c] = total != 0 ? CountOf(sum / total * factor) : in[c];
    }
  });
  // When the rows did not all run, the raster keeps its unsmoothed heights.
  if (!ok) return;
  // Rows, cell block and column count change hands together, so that they go on describing the
  // same storage.
  std::swap(raster.Rows, out.Rows);
  std::swap(raster.CellBlock, out.CellBlock);
  std::swap(raster.CellColumns, out.CellColumns);
}

// On entry the mask holds shares of the radius, on return smoothed heights in the source's counts,
// written over the shares cell by cell. Both rasters must have their rows in the same order, since
// one row index serves both.
void VariableRadiusSmoothing(const TReliefRaster& source, TReliefRaster& mask,
                             int32_t profileKind, bool show, float heightFactor, float radius) {
  if (source.Rows.empty() || mask.Rows.empty()) return;
  const TReliefHeader& h = source.Header;
  // The cap at 100 cells limits the window, and with it the work per cell.
  radius = std::min(radius, 100.0f * h.CellX);
  // Turns a mask count into a length: with height step 0.001 and radius 5, u is 0.005 and count
  // 400 means a radius of 2.
  const double u = double(mask.Header.HeightStep) * radius;
  auto table = WeightTable(profileKind + 128);
  const int32_t rows = int32_t(std::min(source.Rows.size(), mask.Rows.size()));
  const int32_t columns =
      std::min({int32_t(h.Columns), source.CellColumns, mask.CellColumns});
  const bool square = h.CellX == h.CellY;
  // Each cell reads the mask only for its own radius and for which cells
  // count: one thread keeps that order exact.
  ComputeRows(rows, true, [&](int32_t row) {
    int16_t* m = mask.Rows[size_t(row)].get();
    for (int32_t c = 0; c < columns; ++c) {
      if (!Set(m[c])) continue;
      if (show) ShowCell(mask, row, c);
      const double b = m[c] * u;
      // The radius in rows, at least 1; at 1 the window shrinks to the cell itself.
      const double q = std::max(b / h.CellY, 1.0);
      const int32_t e = int32_t(std::nearbyint(q));
      // Table entries per row of distance. For q = 4 this is 1775, so a neighbour two rows away in
      // the same column reads entry 3550. Here the index grows from the centre outwards, unlike in
      // SmoothingKernelMatrix.
      const double fr = 7100.0 / q;
      double qc = q, fc = fr;
      int32_t ec = e;
      // Cells that are not square need a radius and a scale of their own along the columns, so
      // that the window stays round in world units.
      if (!square) {
        qc = std::max(b / h.CellX, 1.0);
        ec = int32_t(std::nearbyint(qc));
        fc = 7100.0 / qc;
      }
      double sum = 0, total = 0;
      for (int32_t r = std::max(0, row - e + 1); r <= std::min(rows - 1, row + e - 1); ++r) {
        const int16_t* s = source.Rows[size_t(r)].get();
        const int16_t* mr = mask.Rows[size_t(r)].get();
        const double dr = std::abs(r - row) * fr;
        for (int32_t k = std::max(0, c - ec + 1); k <= std::min(columns - 1, c + ec - 1); ++k) {
          // The mask decides which neighbours count, so heights outside the masked area do not
          // flow in.
          if (!Set(mr[k])) continue;
          const double dc = std::abs(k - c) * fc;
          // The corners of the square window lie further out than the radius, so the index is held
          // at the table's last entry.
          const int32_t index = int32_t(
              std::min(std::nearbyint(std::sqrt(dr * dr + dc * dc)), double(kWeightIndexMax)));
          const double w = table->Heights[size_t(index)];
          sum += w * s[k];
          total += w;
        }
      }
      // A window whose weights add up to 0 keeps the cell's own height.
      m[c] = total != 0 ? CountOf(sum / total * heightFactor) : source.Rows[size_t(row)][size_t(c)];
    }
  });
}


void CopyReliefInsideContours(TReliefRaster& raster, bool show, bool frame) {
  if (raster.Rows.empty()) return;
  TReliefRaster relief;
  LoadRasterFile(CurrentReliefName(), relief);
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // A closed contour takes at least four records, a start and three segment ends; with fewer there
  // is nothing to copy.
  if (count <= 3 || relief.Rows.empty()) return;
  if (frame) AppendFrameContour(records, box, raster, count, count);
  const TReliefHeader& h = relief.Header;
  const int32_t rows = int32_t(relief.Rows.size());
  // The two rasters may differ in width; the narrower one bounds the copy below.
  const int32_t columns = std::min(relief.CellColumns, raster.CellColumns);
  int32_t row = 0;
  // Stored row r lies at origin Y + (rows - 1 - r) x cell Y.
  ScanFillContourSpans(raster, row, records, count, box, true, show,
                       [&](int16_t* cells, int32_t first, int32_t last, float y) {
                         // The scan gives a world Y, the relief lies in its stored order: with 100
                         // rows, a line two cells above the origin reads stored row 97. The clamp
                         // catches rounding at the edges.
                         const int32_t r = std::clamp(
                             rows - 1 - RoundCellIndex((double(y) - h.OriginY) / h.CellY), 0,
                             rows - 1);
                         const int16_t* src = relief.Rows[size_t(r)].get();
                         for (int32_t c = first; c <= std::min(last, columns - 1); ++c)
                           cells[c] = src[c];
                       });
}

std::string SmoothingBandName(uint8_t bandKind) {
  int16_t text = 10005;  // area
  switch (bandKind) {
    case kSmoothLines: text = 10000; break;
    case kSmoothOffsetRight: text = 10001; break;
    case kSmoothContourBand: text = 10002; break;
    case kSmoothBandRight: text = 10003; break;
    case kSmoothBandLeft: text = 10004; break;
    default: break;
  }
  return GetText(text, -29);
}

// The menu steps through lines, area and contour band only. The one-sided kinds can come from
// stored values, and the next choice leaves them for lines.
uint8_t NextSmoothingBand(uint8_t bandKind) {
  switch (bandKind) {
    case kSmoothLines: return kSmoothArea;
    case kSmoothArea: return kSmoothContourBand;
    default: return kSmoothLines;
  }
}

namespace {

const char* BandPicture(uint8_t bandKind) {
  switch (bandKind) {
    case kSmoothLines: return "RelLLin";
    case kSmoothArea: case kSmoothContourBand: return "RichtFlaech";
    default: return "";
  }
}

// The offsets of the band kinds above 1 replace the selection. False when
// the band could not be written whole (the copy showed its write error).
bool PrepareSmoothingBand(uint8_t bandKind, float radius) {
  TCorrectionSettingsRec settings{};
  ReadSection(kCorrectionSection, &settings, kCorrectionSectionSize);
  auto offset = [&](uint8_t side, const char* target) {
    // Only the side is changed; the other settings stay as read from the section.
    settings.Side = side;
    CorrectToolRadius(kSelectionFile, target, kBandPen, radius, radius, settings);
  };
  bool whole = true;
  switch (bandKind) {
    case kSmoothOffsetRight: case kSmoothBandRight:
      // The offset goes to a work file first, because the selection is its input and cannot be its
      // target as well.
      offset(0, kSideZero);
      whole = CopyElementFile(kSideZero, kSelectionFile, kCopyOverwrite, 0);
      break;
    case kSmoothBandLeft:
      offset(1, kSideZero);
      whole = CopyElementFile(kSideZero, kSelectionFile, kCopyOverwrite, 0);
      break;
    case kSmoothContourBand:
      // Both sides are computed before the first copy, which overwrites the outline they are
      // derived from. The second copy runs only if the first succeeded.
      offset(0, kSideZero);
      offset(1, kSideOne);
      whole = CopyElementFile(kSideZero, kSelectionFile, kCopyOverwrite, 0) &&
              CopyElementFile(kSideOne, kSelectionFile, 0, 0);
      break;
    default: break;
  }
  // An engine code of the offset is no failure of the smoothing.
  if (PendingErrorCode > 1) PendingErrorCode = 0;
  return whole;
}

// A mask raster whose count 1000 stands for 1.
bool CreateMask(TReliefRaster& mask, int32_t& keep) {
  ReliefRasterCreate(mask, keep);
  // Holds until SmoothFromMask puts the relief's own step back; in between the cells are shares of
  // the radius, not heights.
  mask.Header.HeightStep = kMaskStep;
  return PendingErrorCode == 0;
}

// Also called when the mask could not be made: the smoothing is then skipped, but the raster is
// still handed to ReliefRasterFinish.
void SmoothFromMask(TReliefRaster& mask, int32_t profileKind, uint8_t mode,
                    bool show, float heightFactor, float radius) {
  if (PendingErrorCode == 0) {
    TReliefRaster source;
    // Loaded with reversed rows so that a row index means the same line in source and mask.
    LoadRasterFileReversed(CurrentReliefName(), source);
    VariableRadiusSmoothing(source, mask, profileKind, show, heightFactor, radius);
  }
  // The smoothed heights are relief heights again.
  TReliefHeader relief{};
  ReadReliefHeader(CurrentReliefName(), relief);
  mask.Header.HeightStep = relief.HeightStep;
  // No object raster: the smoothing is computed anew every time.
  ReliefRasterFinish(mask, -1, mode);
}

void SmoothAlongLines(int32_t profileKind, uint8_t mode, bool show, float softEdge,
                      float heightFactor, float radius) {
  TReliefRaster mask;
  int32_t keep = 0;
  if (CreateMask(mask, keep)) {
    std::vector<TElementRec> points;
    int32_t count = 0;
    // Up to 0.01 the soft edge counts as none; the same limit is used in SmoothArea.
    if (softEdge <= 0.01f) {
      BuildStandardProfile(128, points, count, 1.0f, 0.0f);
    } else {
      // The soft edge as a share of the radius, at most 1: edge 2 with radius 5 gives 0.4, edge 8
      // gives 1.
      BuildStandardProfile(129, points, count, 1.0f, std::min(softEdge, radius) / radius);
    }
    // Only X is stretched to the radius. The heights stay as built for height 1, because the mask
    // reads them as shares.
    for (TElementRec& p : points) p.X *= radius;
    points.resize(size_t(std::max(count, 0)));
    // The sweep takes no profile argument, so the list has to be saved before it is called.
    SaveRecordList(kProfilePreviewFile, points);
    TBoxRec box{};
    GetFileBox(kSelectionFile, true, box);
    int32_t row = 0;
    SweepProfileFileStream(kSelectionFile, 1, show ? 1 : 0, box, mask, row, 0, 0.0f);
  }
  SmoothFromMask(mask, profileKind, mode, show, heightFactor, radius);
}

void SmoothArea(int32_t profileKind, uint8_t mode, bool frame, bool show, float softEdge,
                float heightFactor, float radius) {
  // Without a soft edge no mask is needed: the relief inside the contours is copied into the
  // raster and smoothed with one radius. Cells outside stay empty and so do not count in the
  // means.
  if (softEdge <= 0.01f) {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    if (PendingErrorCode == 0) CopyReliefInsideContours(raster, show, frame);
    if (PendingErrorCode == 0) FixedRadiusSmoothing(raster, profileKind, show, heightFactor, radius);
    ReliefRasterFinish(raster, -1, mode);
    return;
  }
  // With a soft edge the mask takes the ramp by distance from the contours, so the radius varies
  // across the edge.
  auto ramp = std::make_unique<TProfileTableRec>();
  BuildStandardProfileTable(1, *ramp, 1.0f, 0.0f, softEdge, 1.0f);
  TReliefRaster mask;
  int32_t keep = 0;
  if (CreateMask(mask, keep)) {
    std::vector<TElementRec> records;
    TPointBoxRec box{};
    int32_t count = 0;
    LoadSelectionWithBox(records, box, count);
    TContourDistanceFill fill;
    // Only every third column is computed; the step must match the 3 passed to the gap filling
    // below.
    fill.ColumnStep = 3;
    fill.Frame = frame;
    fill.Show = show;
    // The records are moved into the call and must not be used after it. Gaps are closed only when
    // the fill succeeded.
    if (FillContourDistance(mask, std::move(records), count, box, *ramp, fill)) {
      FillRowGaps(mask, 3);
      FillColumnGaps(mask, 3);
    }
  }
  SmoothFromMask(mask, profileKind, mode, show, heightFactor, radius);
}

}  // namespace

void ProfileSmoothingKernel(int32_t profileKind, uint8_t mode, uint8_t frame, uint8_t show,
                            uint8_t bandKind, float softEdge, float heightFactor, float radius) {
  // Lines return before the band handling, so they leave the selection file as it is.
  if (bandKind == kSmoothLines) {
    SmoothAlongLines(profileKind, mode, show != 0, softEdge, heightFactor, radius);
    return;
  }
  // Relies on the order of the kinds: those numbered above kSmoothArea replace the selection.
  const bool band = bandKind > kSmoothArea;
  // The band replaces the outline in the selection file: the outline waits
  // in a whole copy and comes back by rename, or nothing is smoothed.
  if (band) {
    // Without a full copy the outline could not be brought back, so the selection is not touched.
    if (!KeepRestoreCopy(kSelectionFile, kSavedSelection)) return;
    // Nothing smoothed from a torn band (merged nothing, as when stopped).
    if (!PrepareSmoothingBand(bandKind, radius)) {
      RenameWorkFile(kSavedSelection, kSelectionFile);
      PendingErrorCode = 1;
      return;
    }
  }
  SmoothArea(profileKind, mode, frame != 0, show != 0, softEdge, heightFactor, radius);
  // Runs whatever SmoothArea left in PendingErrorCode, so the outline returns after a failure too.
  if (band) RenameWorkFile(kSavedSelection, kSelectionFile);
}

namespace {

TStepProfileProps& Values() {
  static TStepProfileProps p;
  return p;
}

int16_t KindText(uint8_t kind) {
  switch (kind) {
    case 0: return 101;
    case 1: return 2570;
    case 2: return 3105;
    case 4: case 7: return 2571;
    case 5: case 8: return 2572;
    default: return 2572;
  }
}

const char* KindPicture(uint8_t kind) {
  switch (kind) {
    case 0: return "RelSprung";
    case 1: return "RelLLin";
    case 2: return "_RELLRADIUS";
    case 4: case 7: return "RelLParab";
    default: return "RelLCUBIC";
  }
}

// Steps through 0, 1, 2, 4, 5 and back to 0. Kinds 7 and 8 are accepted from stored values but not
// offered: 7 goes on to 5 like 4, and 8 goes to 0.
uint8_t NextKind(uint8_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 4: case 7: return 5;
    default: return 0;
  }
}

TWindowRec WeightPanel;
// Lets the panel open once per command, although the menu entries are built again after each
// choice.
bool WeightPanelOpen = false;

void PreviewWeights(uint8_t kind) {
  if (!WeightPanelOpen) {
    OpenPreviewPanel(WeightPanel);
    WeightPanelOpen = true;
  }
  WriteStandardProfileTemp(kind, 1.0f, 0.0f);
  PreviewProfileCurve(kWeightPreview, WeightPanel);
}

void CloseWeightPanel() {
  if (WeightPanelOpen) CloseWindow(WeightPanel);
  WeightPanelOpen = false;
}

void AskValue(int16_t text, float& value, float min, float max) {
  uint8_t exit = 0;
  AskRealSpinner(GetText(text, -20), kSpinnerRow, value, min, max, 0.1f, exit);
}

// The closures keep a reference to shapeSet, so the caller's variable must outlive the returned
// kind.
TConstructionKind Kind(uint8_t& shapeSet) {
  TStepProfileProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = kNotEmptyShape;
  k.Op12Mode = 1;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.Read = [&p, &shapeSet](int32_t n) {
    // A new object and one whose properties cannot be read both start from the defaults.
    if (n <= 0 || !ReadStepProfileProperties(n, p)) p = TStepProfileProps{};
    // Points or open lines, no closed contours: smoothing along lines.
    if (shapeSet == 2 || shapeSet == 3 || shapeSet == 4) p.Direction = kSmoothLines;
  };
  k.Entries = [&p, &shapeSet](TMenuRec& menu, const TConstructionRun&) {
    PreviewWeights(p.Shape);
    menu.Items[kItemFactor] = GetText(kFactorText, -20) + " " + ConstructionValueText(p.Level);
    menu.Icons[kItemFactor] = "RelLLevel";
    menu.Items[kItemKind] = GetText(KindText(p.Shape), -29);
    menu.Icons[kItemKind] = KindPicture(p.Shape);
    menu.Items[kItemRadius] = GetText(kRadiusText, -20) + " " + ConstructionValueText(p.Value3);
    menu.Icons[kItemRadius] = "BAHNGLAE";
    menu.Items[kItemSoftEdge] =
        GetText(kSoftEdgeText, -20) + " " + ConstructionValueText(p.Value6);
    menu.Icons[kItemSoftEdge] = "RelLLin";
    menu.Items[kItemBand] = SmoothingBandName(p.Direction);
    menu.Icons[kItemBand] = BandPicture(p.Direction);
    (void)shapeSet;
    return int32_t(kItemBand);
  };
  k.Choose = [&p, &shapeSet](int32_t item, TConstructionRun&) {
    switch (item) {
      case kItemFactor: AskValue(kFactorText, p.Level, 0.0f, 10.0f); break;
      case kItemKind: p.Shape = NextKind(p.Shape); break;
      case kItemRadius: AskValue(kRadiusText, p.Value3, 0.01f, 100.0f); break;
      case kItemSoftEdge: AskValue(kSoftEdgeText, p.Value6, 0.0f, 100.0f); break;
      case kItemBand:
        // For the shape sets 2 and 4 the choice is fixed to lines; the others go on to the next
        // kind.
        p.Direction = shapeSet == 2 || shapeSet == 4 ? uint8_t(kSmoothLines) : NextSmoothingBand(p.Direction);
        break;
      default: break;
    }
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // The kernel makes and merges its own rasters.
    FreeRaster(raster);
    // With bit 128 in the mode nothing is computed, though the object can still be written.
    // ProfileSmoothingRecompute tests the same bit.
    if ((p.Mode & 128) == 0)
      ProfileSmoothingKernel(p.Shape, p.Mode, p.Value4, run.Show ? 1 : 0, p.Direction, p.Value6,
                             p.Level, p.Value3);
  };
  k.Write = [&p] {
    // Nothing may become this object's raster.
    DeleteFileQuiet(ObjectCopyName());
    WriteStepProfileProperties(kSelectionFile, p);
  };
  return k;
}

}  // namespace

void ProfileSmoothingCommand(uint8_t newObject) {
  uint8_t shapeSet = 0;
  TConstructionKind k = Kind(shapeSet);
  // The shape set decides the band kind before the values are read.
  const auto read = k.Read;
  k.Read = [read, &shapeSet](int32_t n) {
    int32_t number = 0;
    shapeSet = FindContourObject(kSelectionFile, 1, number);
    read(n);
  };
  RunConstructionCommand(k, newObject);
  // Closes the weight preview however the command ended.
  CloseWeightPanel();
}

void ProfileSmoothingRecompute(int32_t n) {
  // The same record the dialogue uses, so a recompute replaces the values left there.
  TStepProfileProps& p = Values();
  if (!ReadStepProfileProperties(n, p)) p = TStepProfileProps{};
  if ((p.Mode & 128) != 0) return;
  ConvertPenUpMarks(kSelectionFile, 0);
  ProfileSmoothingKernel(p.Shape, p.Mode, p.Value4, 0, p.Direction, p.Value6, p.Level, p.Value3);
  // Computed anew every time: no object raster is kept.
  DeleteFileQuiet(ObjectCopyName());
}

}  // namespace zarn
