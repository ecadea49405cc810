// Small routines the relief milling tools share: a contour file as a path
// at one depth, a relief path layer opened with its toolpath header, the
// choice between the two tool-correction kinds, the message for a relief
// computation's result, a share of a sum, the widening by the cell size and
// the mark that a relief milling path exists.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/point_markers.h"

namespace zarn {

// Correction kinds: with the exact tool shape, with the tool tip only.
inline constexpr int16_t kExactToolCorrection = 2;
inline constexpr int16_t kTipToolCorrection = 3;

// Settings section 5 (kReliefSettingsSection, 2862 bytes): the relief path
// mark and its value.
inline constexpr uint16_t kReliefSettingsBytes = kReliefSettingsSize;
inline constexpr size_t kReliefPathMarkByte = 2723;
inline constexpr size_t kReliefPathValueByte = 13;

// The contours of contourFile as a path at the depth, appended to pathFile
// (created anew when newFile) and drawn in the colour as it is written:
// each contour starts with a move at Z 0 and a plunge at its first point;
// a move with no draw behind it gives nothing; other records are skipped.
// An unreadable contour file writes nothing.
void WriteDepthPath(const std::string& contourFile, const std::string& pathFile, bool newFile,
                    float depth, int16_t colour);
// PLayer<layer>.TMP holding only the header records of the tool (0-199).
void BeginReliefPathLayer(int32_t layer, int16_t tool);
// The picture menu of the two kinds at X = column x 8; a cancel keeps kind.
void ChooseToolCorrectionKind(int16_t column, int16_t& kind);
// The read error for result 1 (the damaged relief's own text when the
// current relief is damaged, else text 28), text 58 for results 2 and 3,
// nothing else.
void ShowReliefResultMessage(int32_t result);
// (a + b) x p / 100.
float PercentOfSum(float a, float b, float p);
// Both values grow by f x the larger cell size, f = 2 for kinds 0 and 1,
// else 1.
void GrowByCellSize(float& a, float& b, int32_t kind, float cellY, float cellX);
// Byte 2723 of section 5 := 1 and its f32 at byte 13 := value.
void MarkReliefPathDone(float value);
// Byte 2723 of section 5 := 0: no finished relief milling path.
void ClearReliefPathMark();

}  // namespace zarn
