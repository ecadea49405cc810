// SOR contour programs in and out: the import runs a program through the
// SOR reader and appends what it draws to the layers (its tool changes pick
// the layers), the export writes a layer or machining file as a program in
// a 2D form (moves, draws, arcs, tool changes from layer switches) or a 3D
// form (depth moves from the depths and tools of a machining file).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Import command 3022: asks for the file, then ImportSorFile.
void ImportSorProgram();
// Runs the program into VekAR2.TMP and, when it ran through, appends the
// result to the current layer; shows the reader's failure or the unknown
// keywords; refreshes the layer counts and the view.
void ImportSorFile(const std::string& sorFileName);
// Appends the moves and draws of the source to the layer files: the records
// up to the first tool switch to layerFileName, after it to the layer of
// the tool number (ReduceLayerNumber). code becomes 5 when a write fails.
void AppendSorResult(const std::string& sourceFileName, const std::string& layerFileName,
                     int16_t& code);

// Export command 3118: asks for the target and the options, then
// WriteSorProgram.
void ExportSorProgram(const std::string& elementFileName);
// The options dialog: with depth content only the depth factor (-1, 0, 1),
// otherwise first the RE/RA frame question. The factor starts from and goes
// back to settings section 21 (byte 4); false, and nothing stored, when the
// dialog was cancelled.
bool AskSorExportOptions(bool depthMode, bool& frameOption, int16_t& depthFactor);
// True as soon as a draw (op 10 or 12) lies above 0 other than at 1.0, or a
// tool record (ops 150 to 157) is met.
bool HasDepthRecords(const std::string& elementFileName);
// Writes the program; depthMode true gives the 3D form (unless the factor
// is 0). False when the export was stopped or a write failed (the target
// is then left as it was).
bool WriteSorProgram(const std::string& elementFileName, const std::string& sorFileName,
                     bool frameOption, int16_t depthFactor, bool depthMode);

}  // namespace zarn
