// File-level helpers around toolpath element files: recognising one by its
// block header, the LANG ".LG1" export (moves and depths converted, block
// counts filled in, copied to the target), dropping layer switches, the
// sign counter in a text line's serial-number field, and the buffered path
// output of the toolpath drivers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "platform/file_primitives.h"

namespace zarn {

// True when the file holds the block header (ops 1, 5, 6, 7, 150, 151, 152)
// starting at one of its records 0 to 4 (1 to 5 behind a leading op 132).
// Only the first 12 records are looked at.
bool IsToolpathFile(const std::string& fileName);

// The record where a torn toolpath block begins: a block header (as above)
// followed by another header or the end of the records before any block
// end (op 9), which is where a block ends (see KeepToolBlockFrom). -1 when
// every block is closed; records outside any header are no block.
int32_t TornToolpathBlock(const std::vector<TElementRec>& records);

// Settings section 71: 3D moves flag, rapid offset, ask flag.
bool LG1OptionsWanted();
// The options dialog; false when cancelled.
bool LG1OptionsDialog();
// Export code 3106.
void ExportLG1(const std::string& elementFile);
void ConvertForLG1(const std::string& fileName, uint8_t moves3D, float rapidOffset);
// Extents from the work area, block counts into each op 1, depths cleared.
void FinishToolpathBlocks(const std::string& fileName, uint8_t clearDepth);
// Copies the element file to the target (replacing it whole); false when
// the copy failed, the target then as before.
bool CopyToTargetDisk(const std::string& target, const std::string& source);
// The remembered yes/no question before the layer switches go.
bool AskStripLayerSwitches();
void StripLayerSwitches(const std::string& fileName);

// The sign counter into the serial-number field (character 8 and the run of
// digits and signs after it) of the line, written back as line n of the
// open text-line file.
void ApplySignCounter(TFileVar& file, TTextLineRec& line, int16_t n);
// The text of a line after the counter went in (no file involved).
std::string TextWithSignCounter(const std::string& text, int32_t counter);

// Widens the box by the point (packed fields read by value).
void WidenBox(TBoxRec& box, float x, float y);

// The path output of one toolpath driver run.
struct TPathOutputState {
  int16_t Handle = 0;
  std::vector<TElementRec> Buffer;
  int32_t Total = 0;
  TBoxRec Box{};
  int16_t Layer = 0;
};
void AddPathRecord(const TElementRec& record, TPathOutputState& state);
void FlushPathBuffer(TPathOutputState& state);
void CopyFileToPath(const std::string& fileName, TPathOutputState& state);
void SavePathBufferScratch(TPathOutputState& state);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kToolpathFileRoutines[] = {
    {"", "CopyToTargetDisk", platform::TFileDeed::Copy, 1},
};

}  // namespace zarn
