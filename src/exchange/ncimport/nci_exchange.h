// The NCI toolpath text (version 8): its import into element records, flat
// (2D) or with depths and tool blocks (3D), and the export of a toolpath
// element file as an NCI program. Records come as a code line and a line
// of numbers; Z is up-positive in NCI and a depth in element records.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr uint8_t kNci3D = 1;
inline constexpr uint8_t kNci2D = 2;

// What one import found.
struct TNciResult {
  bool Opened = false;
  int32_t ReadErrors = 0;     // records whose numbers could not be read
  int32_t UnknownCodes = 0;
  int32_t ToolWarnings = 0;   // tool and version warnings
  int32_t Blocks = 0;         // tool blocks begun (3D)
};

// The file choice (".NCI"), then AppendNciResult.
void ImportNciFile(const std::string& target, uint8_t mode);
// ReadNciProgram into VekAR2.TMP, appended to the target.
TNciResult AppendNciResult(const std::string& nciFile, const std::string& target, uint8_t mode);
TNciResult ReadNciProgram(const std::string& nciFile, const std::string& output, uint8_t mode);

// Export code 3125: nothing for an empty file; the file choice (".NCI",
// save), then WriteNciProgram.
void ExportNci(const std::string& toolpathFile);
// The export dialog, then the program; false when cancelled or not written.
bool WriteNciProgram(const std::string& toolpathFile, const std::string& nciFile);

// A value as the export writes it: three decimals, trailing zeros removed,
// the point kept ("0.", "10.", "1.5", "-0.001").
std::string NciDecimal(double v);

}  // namespace zarn
