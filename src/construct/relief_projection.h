// Services for projecting drawings and toolpaths onto the relief: the
// source of a projection ("H" the current layer's sign texts or a drawing in
// VekAR2.TMP, "W" the toolpath layers), its values and tool check, 3D paths
// with plunges and retracts made from 2D paths, the toolpath header of the
// result; and the Z warning, which tells the user that 2D data or a relief
// lies above Z = 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Fields of settings section 5 used here.
inline constexpr size_t kProjStartDepthByte = 4;     // float
inline constexpr size_t kProjValue17Byte = 17;       // float
inline constexpr size_t kProjValue21Byte = 21;       // float
inline constexpr size_t kProjModeByte = 25;          // 'H' or 'W'
inline constexpr size_t kProjMake3DByte = 2773;      // 1: make 3D paths first
inline constexpr size_t kProjHeightByte = 2774;      // float; minus it is the retract Z
inline constexpr size_t kProjMade3DByte = 2778;
inline constexpr size_t kProjClear1Byte = 2845;
inline constexpr size_t kProjClear2Byte = 2846;
inline constexpr size_t kProjClearFloatByte = 2850;
// The Z warning's byte in the display settings (section 3).
inline constexpr size_t kZWarningByte = 81;

inline constexpr const char* kProjectionSourceFile = "VekAR2.TMP";
inline constexpr const char* kDepthPathWorkFile = "VekAR3.TMP";

// The section as bytes (2862 of them).
using TReliefSettingsBytes = std::vector<uint8_t>;
TReliefSettingsBytes ReadReliefSettings();

void PrepareReliefProjection(TReliefSettingsBytes& section5);
void ShowProjectionSource(char letter);
void ResetProjectionDefaults();
bool ProjectionSourceExists(bool pathLayers, char letter);
void DrawProjectionSource(char letter);
void ShowZMax(float z);
// values: clearance height, plunge depth, ball radius, then the yes/no value.
void CheckProjectionTool(bool ask, std::array<float, 4>& values, int16_t& count,
                         uint8_t& exitCode, bool withYesNo);
void ProjectionValuesDialog(std::array<float, 4>& values, int16_t count, bool withYesNo,
                            uint8_t& exitCode);
void MakeDepthPaths(const TReliefSettingsBytes& section5, bool pathLayers);
void MakeDepthPath(const std::string& fileName, float retractZ, float startDepth);
void WriteProjectionHeader(int16_t toolNumber, bool newFile, const std::string& fileName,
                           float ballRadius, float clearanceHeight, float plungeDepth,
                           uint32_t kind);
// Stores the flag in the display settings and in ZWarning.
void SetZWarning(uint8_t on);
void ZWarningDialog();
// False (after the warning) when the warning is on and the box reaches above 0.
bool WarnIfZValues(const TBox3DRec& box);

}  // namespace zarn
