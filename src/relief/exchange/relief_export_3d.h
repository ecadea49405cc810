// The relief export command of the 3D surface formats: the file name, the
// tolerance (kept in settings section 55) and the facet or patch export of
// the current relief with the rising count of faces on the screen.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Kinds 0 STL, 1 DXF 3DFACE, 2 VDA-FS, 10 STL connected, 11 STL closed.
void ExportRelief3DCommand(uint8_t kind);
// ".STL" for 0, 10 and 11, ".DXF" for 1, ".VDA" for 2; folder section 11.
// Empty: cancelled (or a kind without a file form).
std::string ChooseReliefExportFile(uint8_t kind);
// The tolerance of section 55 (bytes 4-7) in a spinner 0.001..100; false
// when cancelled. A value below the spinner's floor is raised to it.
bool AskExportTolerance(float& tolerance);
// The stored tolerance (0.001 when none or not a usable number).
float StoredExportTolerance();
// Error text 42 without relief data; else the facet export of the kind.
void ExportReliefFacets(const std::string& reliefName, const std::string& outName,
                        int32_t divisions, uint8_t kind, float tolerance);
// The cell sizes of the current relief.
void GetReliefCellSizes(float& cellX, float& cellY);

}  // namespace zarn
