// The scan-filled spans of the distance-field constructions, collected line
// by line and then computed on several threads.
//
// Every cell of these kinds is a pure function of its position (distances
// to contours, points, crown lines or an axis), so the rows can be computed
// in any order: each worker takes whole raster rows, and the cells of a row
// are computed in the order of its spans, so the result is the same byte
// for byte on one thread or on many.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

// One scan line: the raster row it fell on, its Y and its spans (first and
// last column, clipped to the raster).
struct TSpanLine {
  int32_t Row = 0;
  float Y = 0;
  std::vector<std::pair<int32_t, int32_t>> Spans;
};

// The number of threads the span rows run on; 0 takes the machine's cores
// (at most 8). Tests set 1 to compare.
extern int32_t DistanceFieldThreads;

// The scan fill of the contours (ScanFillContourSpans: lines from the top
// of the box down one row apart, crossings paired from the highest X, the
// spans clipped), with each span drawn on the screen when show is set. A
// confirmed Esc between lines sets the pending error code to 1.
std::vector<TSpanLine> CollectContourSpans(TReliefRaster& raster,
                                           std::span<const TElementRec> records, int32_t count,
                                           TPointBoxRec box, bool show);

// A span worker: the line's Y, the cells of its row and the span's columns.
using TSpanCells = std::function<void(float y, int16_t* cells, int32_t first, int32_t last)>;

// Runs the spans of every line through a worker of its own per thread (made
// by the factory), rows kept whole on one thread. The progress bar runs
// over the lines; Esc is asked between batches on this thread, and a
// confirmed Esc sets the pending error code to 1 and returns false.
bool ComputeSpanLines(TReliefRaster& raster, const std::vector<TSpanLine>& lines,
                      const std::function<TSpanCells()>& makeWorker);

// Whether column i of the span first..last is computed with a column step:
// every column for a step of 1 or less, else the multiples of the step and
// the two first and two last columns.
inline bool ComputedColumn(int32_t i, int32_t first, int32_t last, int32_t step) {
  return step <= 1 || i % step == 0 || i <= first + 1 || i >= last - 1;
}

// A height in mm raised into a cell: Round(height / step), held inside the
// 16-bit range, kept where it is greater than the cell's value.
void RaiseCellTo(int16_t& cell, double height, float step);

}  // namespace zarn

namespace zarn {

// Runs rowFn for every row 0..rows - 1 on several threads (one thread when
// single is set), the progress bar over the rows; Esc is asked between
// batches on this thread: a confirmed Esc sets the pending error code to 1
// and returns false.
bool ComputeRows(int32_t rows, bool single, const std::function<void(int32_t)>& rowFn);

}  // namespace zarn
