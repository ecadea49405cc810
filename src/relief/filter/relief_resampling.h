// Coarser reliefs and the height range of a relief file: the reduction of a
// raster by a factor (rows picked, columns merged by their highest cell so
// that narrow ridges survive), the same from file to file and on the
// current relief with its two dialogs, the range rescan, and the one-time Z
// warning notice.
#pragma once

#include <string>

#include "relief/model/files/relief_files.h"

namespace zarn {

struct TReliefRaster;

// Factor x, 0 < x <= 1: Round(rows x x) rows picked where Round(s x x)
// reaches the next target row, Round(columns x x) columns each the highest
// of the source columns behind the previous one up to Round(t / x). The cell
// sizes grow so that the frame stays; origin, step and Z offset stay. A
// factor outside that range leaves the raster as it is.
void ResampleRaster(TReliefRaster& raster, float factor);
// 16-bit files: load, resample, save (rows in memory order, through a
// temporary file), free. A source too small to load writes nothing; a
// write that fails keeps an older destination as it was.
enum class TResampleResult { NotLoaded, Written, WriteFailed };
TResampleResult ResampleReliefFile(const std::string& source, const std::string& destination,
                                   float factor);
// The current relief through its backup RELAR0.BAK, its range rescanned;
// a result written short gives the relief back, text 8.
void ReduceCurrentRelief(float factor);
// The reduction dialogs of the scale menu: as a percentage (reduces for
// 1..99) or as a new cell size (reduces when the cells grow by more than
// half a percent); either redraws the relief after a reduction.
void AskReductionPercent();
void AskReductionCellSize();
// The lowest and highest count of a 16-bit relief file into its header;
// a file of only a header is left untouched.
inline void RecomputeReliefFileRange(const std::string& name) { UpdateReliefMinMax(name); }
// Shows the Z warning notice (texts 2045 and 2331) and switches the warning
// on, unless it is on already.
void EnableZWarning();

}  // namespace zarn
