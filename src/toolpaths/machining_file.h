// The machining file: the one element file that the machining output hands
// to the NC writer, the machine drivers, the plotter or the printer. The
// drawing layers are walked in the order of a layer order list; in
// machining mode a layer that already holds toolpaths is copied, a drawing
// layer becomes a toolpath block behind the header of the layer's tool (its
// contours converted, its text lines rendered into the same block).
// Without machining mode every layer is copied as it stands, optionally
// after a layer mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr size_t kLayerOrderSize = 51;
inline constexpr uint8_t kLayerOrderEnd = 255;
// The pending code of a machining file without records.
inline constexpr int32_t kMachiningFileEmpty = 100;
// The pending code of a job refused for a torn toolpath block.
inline constexpr int32_t kMachiningFileTorn = 101;

// The state of one run.
struct TMachiningRun {
  std::vector<int16_t> UsedStations;  // tools whose changer stations were met, at most 51
  bool Abort = false;
  TElementFileHeader Header{};  // the current block's header records and its op-9 record
  int32_t BlockStart = 0;
  int32_t BlockEnd = 0;
  bool BlockOpen = false;
  TBoxRec LayerBox{};
  int16_t Handle = 0;
  uint8_t Options = 0;  // settings section 0, byte 104
  std::vector<TToolRec> Tools;  // the run's copy of the tool table
  TFileVar TextFile;
  bool HaveTextFile = false;
};

// Writes the machining file from the layers in the order list (255 ends
// it). The pending code tells the outcome: 0 done, 1 aborted (Esc or a
// tool question), 100 no record written, 101 refused, or the code an
// engine set. A listed layer holding a torn toolpath block (a writer
// stopped before its end) is refused whole, the user told which: the
// machining file is left empty, no job goes out with the block cut short.
void BuildMachiningFile(const std::string& textLineFile, const std::string& machiningFile,
                        const uint8_t (&order)[kLayerOrderSize], bool machining, bool layerMarks);

// Copies one layer file into the machining file: moves before draws are
// drawn, pen-up draws (Z at or below -10000) become moves, pauses (op 255)
// are dropped and a block's header records are remembered.
void CopyToolpathLayer(int16_t layer, TMachiningRun& run);
// The tool questions: a station shared by tools of different shape, and a
// layer tool without a changer station.
void CheckToolStation(int16_t tool, TMachiningRun& run);
void AskLayerTool(int16_t layer, TMachiningRun& run);
// Renders text line k of the open text-line file into the machining file.
void WriteTextLineToJob(int16_t line, int16_t layer, TMachiningRun& run);
// An op-128 record with X = the layer's number: the graphic outputs take
// their layer names, pens and parameter sets from it, so a layer keeps them
// whichever layers are left out of the order list.
void WriteLayerMark(int16_t layer, TMachiningRun& run);
// Warns when the layer box reaches beyond the work area.
void WarnOutsideWorkArea(TMachiningRun& run);

}  // namespace zarn
