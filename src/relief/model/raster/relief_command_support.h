// Small services that the relief construction, texture and editing
// commands share: the undo copy, percent progress over a value range,
// picking contours from the intermediate file and storing a relief
// object's outline there, joining and splitting element files at a marker
// record, the side panels with a profile-curve preview, the names of files
// that relief objects refer to in the project folder, the height-range
// warning and measuring a distance on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "ui/own_windows.h"

namespace zarn {

// The intermediate file (kIntermediateFile) holds the relief objects'
// contours: the contours of object n start with a move-to whose Z is
// -(1000 + n).
// Z of the draw-to that marks where a second file was appended.
inline constexpr float kSplitMarkerZ = -10001.0f;
inline constexpr const char* kProfilePreviewFile = "SPVERL.TMP";

// --- Undo, backup and progress -----------------------------------------------------

// An undo snapshot of the relief layer and the properties (flags 80), or
// also of the free contours (112).
void ReliefUndoCopy(bool withIntermediate);
// The current relief renamed to RELAR0.BAK (checked rename).
void RenameReliefToBak();
// factor = 100 / (end - start value), 100 when they lie within 0.001; the
// progress bar opened for 100 steps. BeginRangeProgress opens the relief
// progress bar instead.
void ProgressPercentStart(double& start, double& factor, double end, double startValue);
void BeginRangeProgress(double& start, double& factor, double end, double startValue);
// The bar to round((value - start) x factor), at most 100; returns that
// percentage.
int32_t ProgressPercentStep(double factor, double start, double value);
int32_t StepRangeProgress(double factor, double start, double value);

// --- Selection and intermediate file -----------------------------------------------

// The selection emptied, status text 82 with a short signal, and the pick
// in the intermediate file (kind 1, 2 or 3: pick flags 24, 20 or 16).
void PickFromIntermediate(int32_t kind);
// The selection becomes object key's outline in the file (the intermediate
// file, or the relief objects' layer file ReliefDrawingLayerFile): the
// object's old contours are replaced, later objects stay behind it. Key 0
// appends.
void StoreSelectionInIntermediate(const std::string& file, float key);
void ClearSelectionHeaderZ();
// The source appended to the target behind a marker record, then the pen
// links of the selection turned into one chain.
void AppendMarkedFile(const std::string& target, const std::string& source);
// Everything from the first marker record on moves to the second file, its
// pen links and the marker turned back into move-tos with Z 0.
void SplitAtMarker(const std::string& file, const std::string& secondFile);

// --- Panels and previews -----------------------------------------------------------

void OpenSidePanel(int16_t row, TWindowRec& window);
void OpenPreviewPanel(TWindowRec& window);
void PreviewProfileCurve(const std::string& profileFile, const TWindowRec& window);
void LoadStandardProfile(std::string& name, int32_t maxLength, const TWindowRec& window);
void WriteStandardProfileTemp(int32_t kind, float h, float w);

// --- Names of stored files ---------------------------------------------------------

// The folder PROJECT in the working folder, with a closing slash.
std::string ProjectFolder();
void ProjectFileResolve(std::string& name, int32_t length);
void ResolveReliefObjectName(std::string& name, int32_t length);
void ProfileNameInProject(std::string& name, int32_t length);
void ReliefNameInProject(std::string& name, int32_t length);
void FileNotFoundMessage(const std::string& name);
void YesNoWord(int32_t answer, std::string& text);

// --- Checks and measuring ----------------------------------------------------------

// One warning box (texts 2607 to 2609) when the current relief's counts
// pass +-32667.
void CheckReliefRange();
// Two points on the screen; their distance after a left click, else 0.
double MeasureDistance();

}  // namespace zarn
