/*
 * Computes the cells of raster rows on several threads while progress and abort stay with the
 * calling thread. CollectContourSpans records where the scan fill would draw, ComputeSpanLines
 * groups those lines by raster row and feeds the groups to workers, and ComputeRows does the same
 * for plain row numbers. Both run in batches: the pool takes indices from one atomic counter and
 * is joined before the progress bar moves and Esc is asked, so these steps never overlap with pool
 * threads.
 */
#include "relief/construct/distance_field_rows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "foundation/silent_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

int32_t DistanceFieldThreads = 0;

namespace {

constexpr int32_t kMostThreads = 8;
constexpr size_t kLinesPerBatch = 64;

// An explicit setting is not held to 8, only to the number of groups. The clamp also covers
// hardware_concurrency returning 0. With 16 cores and 3 groups, 16 becomes 8 and then 3.
int32_t ThreadCount(size_t groups) {
  int32_t n = DistanceFieldThreads;
  if (n <= 0) n = std::min<int32_t>(kMostThreads, int32_t(std::thread::hardware_concurrency()));
  return std::clamp<int32_t>(n, 1, int32_t(std::max<size_t>(groups, 1)));
}

}  // namespace

void RaiseCellTo(int16_t& cell, double height, float step) {
  const double v = std::nearbyint(height / double(step));
  // The clamp comes before the cast because converting an out-of-range double to int16_t is
  // undefined. An infinite or NaN quotient, as from a step of 0, becomes -32766 and so cannot
  // raise a cell already at or above that.
  const int16_t n = std::isfinite(v) ? int16_t(std::clamp(v, -32766.0, 32767.0)) : int16_t(-32766);
  if (n > cell) cell = n;
}

std::vector<TSpanLine> CollectContourSpans(TReliefRaster& raster,
                                           std::span<const TElementRec> records, int32_t count,
                                           TPointBoxRec box, bool show) {
  std::vector<TSpanLine> lines;
  int32_t row = 0;
  ScanFillContourSpans(raster, row, records, count, box, true, show,
                       [&](int16_t*, int32_t first, int32_t last, float y) {
                         // Only the last line is compared, so the spans of one scan line must
                         // arrive one after another.
                         if (lines.empty() || lines.back().Y != y || lines.back().Row != row)
                           lines.push_back(TSpanLine{row, y, {}});
                         lines.back().Spans.emplace_back(first, last);
                       });
  return lines;
}

bool ComputeSpanLines(TReliefRaster& raster, const std::vector<TSpanLine>& lines,
                      const std::function<TSpanCells()>& makeWorker) {
  if (lines.empty() || raster.Rows.empty()) return true;
  // Groups of lines on one raster row stay on one thread.
  std::vector<size_t> starts;
  // Rows 5, 5, 4 give starts 0 and 2, and the closing entry 3 ends the second group. Only
  // neighbours are compared, so a row that came back later would form a second group and could be
  // written by two threads at once.
  for (size_t i = 0; i < lines.size(); ++i)
    if (i == 0 || lines[i].Row != lines[i - 1].Row) starts.push_back(i);
  starts.push_back(lines.size());
  const size_t groups = starts.size() - 1;
  const int32_t threads = ThreadCount(groups);
  double progressStart = 0, progressFactor = 0;
  ProgressPercentStart(progressStart, progressFactor, double(groups), 0.0);
  auto runGroup = [&](const TSpanCells& worker, size_t g) {
    for (size_t i = starts[g]; i < starts[g + 1]; ++i) {
      const TSpanLine& line = lines[i];
      if (line.Row < 0 || line.Row >= int32_t(raster.Rows.size())) continue;
      int16_t* cells = raster.Rows[size_t(line.Row)].get();
      for (const auto& [first, last] : line.Spans) worker(line.Y, cells, first, last);
    }
  };
  std::vector<TSpanCells> workers;
  // The factory runs on the calling thread before the pool exists. The vector must not grow
  // afterwards, since the threads hold references into it.
  for (int32_t t = 0; t < threads; ++t) workers.push_back(makeWorker());
  for (size_t start = 0; start < groups; start += kLinesPerBatch * size_t(threads)) {
    const size_t end = std::min(groups, start + kLinesPerBatch * size_t(threads));
    if (threads <= 1) {
      for (size_t g = start; g < end; ++g) runGroup(workers[0], g);
    } else {
      std::atomic<size_t> next{start};
      auto work = [&](const TSpanCells& worker) {
        // The counter may run past end, which is harmless because each batch starts a new one.
        for (size_t g = next++; g < end; g = next++) runGroup(worker, g);
      };
      std::vector<std::thread> pool;
      for (int32_t t = 1; t < threads; ++t) pool.emplace_back(work, std::cref(workers[size_t(t)]));
      work(workers[0]);
      for (auto& t : pool) t.join();
    }
    ProgressPercentStep(progressFactor, progressStart, double(end));
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      ClearProgressBar();
      return false;
    }
  }
  ClearProgressBar();
  return true;
}

bool ComputeRows(int32_t rows, bool single, const std::function<void(int32_t)>& rowFn) {
  if (rows <= 0) return true;
  const int32_t threads = single ? 1 : ThreadCount(size_t(rows));
  double progressStart = 0, progressFactor = 0;
  ProgressPercentStart(progressStart, progressFactor, double(rows), 0.0);
  // 16 rows per thread, so 4 threads take 64 rows between two Esc checks.
  const int32_t batch = int32_t(kLinesPerBatch) / 4 * threads;
  bool ok = true;
  for (int32_t start = 0; start < rows && ok; start += batch) {
    const int32_t end = std::min(rows, start + batch);
    if (threads <= 1) {
      for (int32_t r = start; r < end; ++r) rowFn(r);
    } else {
      std::atomic<int32_t> next{start};
      auto work = [&] {
        // Unlike the span workers, a single rowFn serves all threads, so it must bear simultaneous
        // calls for different rows.
        for (int32_t r = next++; r < end; r = next++) rowFn(r);
      };
      std::vector<std::thread> pool;
      for (int32_t t = 1; t < threads; ++t) pool.emplace_back(work);
      work();
      for (auto& t : pool) t.join();
    }
    ProgressPercentStep(progressFactor, progressStart, double(end));
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      ok = false;
    }
  }
  ClearProgressBar();
  return ok;
}

}  // namespace zarn
