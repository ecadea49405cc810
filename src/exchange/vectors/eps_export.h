// Encapsulated PostScript in the dialect that drawing programs read back:
// one path per contour of "m", "L" and "c" lines in points, a painting
// operator per path, a fixed header and trailer.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Paint kinds (settings section 0, byte 147) and curve choices (byte 148).
constexpr uint8_t kEpsStroke = 1;
constexpr uint8_t kEpsFillAndStroke = 2;
constexpr uint8_t kEpsLinesOnly = 1;
constexpr uint8_t kEpsBezierArcs = 2;

// Export entry: the options dialog, the target (".EPS", last export
// folder), the curve pass and the file.
void ExportEps(const std::string& source);
// The options dialog; false when it was cancelled.
bool EpsExportDialog();
// With Bezier arcs chosen and an arc tolerance above 0, fits arcs to the
// source and turns them into curve records in VekAR2.TMP, whose name is
// returned; otherwise the source's name.
std::string EpsCurvePass(const std::string& source);
// The value in millimetres as points, held to -32768 .. 32767, with 3
// decimals: 10 gives "28.346".
std::string FormatEpsNumber(double mm);
// Writes the file (nothing when the source holds no records); false, with
// error text 8, when the target could not be written.
bool WriteEpsFile(const std::string& source, const std::string& target, uint8_t paintKind);

}  // namespace zarn
