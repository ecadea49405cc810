// Least forms (see pending_relief_milling.h).
#include "relief/filter/pending_relief_milling.h"

#include <algorithm>
#include <cmath>

#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/pending_commands.h"

namespace zarn {

void ReliefCorrectionMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerOutlineCommand() { ShowNotAvailableNote(); }
void ReliefLimitsMenu(uint8_t) { ShowNotAvailableNote(); }
void ExtractByContoursCommand() { ShowNotAvailableNote(); }
void AddBorderCommand() { ShowNotAvailableNote(); }
void ReliefLineClearingCommand() { ShowNotAvailableNote(); }
void ReliefParallelClearingCommand() { ShowNotAvailableNote(); }
void ShowReliefLevels() { ShowNotAvailableNote(); }
bool ExportReliefPaths() { ShowNotAvailableNote(); return false; }

void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width) {
  // Cleared first, so a state left by an earlier call is not mistaken for the outcome of this one.
  ReliefState = 0;
  TReliefRaster source;
  LoadReliefRaster(sourceName, source);
  const TReliefHeader& h = source.Header;
  if (source.Rows.empty() || h.Rows < 1 || h.Columns < 1) {
    ReliefState = 2;
    return;
  }
  // Cell counts are stored without the Z offset, so a level given with it is brought back to the
  // header's own zero before it becomes a count.
  if (ZWarning != 0) level -= h.ZOffset;
  // A width of 5 mm with cells of 0.5 mm gives 10 cells; 0.1 mm rounds to 0 and is raised to 1.
  const int32_t c = std::max(int32_t(std::nearbyint(double(width) / h.CellX)), 1);
  const int32_t n = std::max(int32_t(std::nearbyint(double(width) / h.CellY)), 1);
  const int32_t columns = h.Columns + 2 * c, rows = h.Rows + 2 * n;
  if (columns > 32768 || rows > 65535) {
    ReliefState = 4;
    FreeReliefRaster(source);
    return;
  }
  // The clamp comes before the narrowing to 16 bits: 2 mm at a step of 0.01 is 200 counts, but
  // becomes 150 when the header's maximum is 150.
  const int16_t fixed = int16_t(std::clamp<double>(std::nearbyint(double(level) / h.HeightStep),
                                                   h.MinHeight, h.MaxHeight));
  TReliefRaster target;
  target.Header = h;
  target.Header.Rows = uint16_t(rows);
  target.Header.Columns = uint16_t(columns);
  // Moving the origin out by the border keeps the source cells at their old coordinates.
  target.Header.OriginX = float(double(h.OriginX) - c * double(h.CellX));
  target.Header.OriginY = float(double(h.OriginY) - n * double(h.CellY));
  if (!AllocRasterRows(target)) {
    FreeReliefRaster(source);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    // The nearest source row: with n = 2 and 3 source rows, r = 0 to 6 reads rows 0, 0, 0, 1, 2,
    // 2, 2, so the index stays valid in the border too.
    const int32_t sr = std::clamp(r - n, 0, int32_t(h.Rows) - 1);
    const bool inside = r >= n && r < n + h.Rows;
    for (int32_t col = 0; col < columns; ++col) {
      const int32_t sc = std::clamp(col - c, 0, int32_t(h.Columns) - 1);
      const bool cell = inside && col >= c && col < c + h.Columns;
      target.Rows[size_t(r)][size_t(col)] =
          cell || mode == 'J' ? source.Rows[size_t(sr)][size_t(sc)] : fixed;
    }
  }
  SaveReliefRaster(target, targetName, false);
  FreeReliefRaster(target);
  FreeReliefRaster(source);
}

}  // namespace zarn
