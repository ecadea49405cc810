// Least forms of the DIN/ISO writer's entries, used by the machining
// output and the hand-off until the writer is in this version: each says
// "not available in this version" and writes no program.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

void ExportDinIsoInteractive(const std::string& pathFileName);
void ExportDinIso(const std::string& pathFileName, int16_t dialect);
void ExportDinIsoLast(const std::string& pathFileName);
void ExportDinIsoAuto(const std::string& pathFileName);
// False: no program written.
bool DinIsoExport(const std::string& pathFileName, const std::string& ncFileName,
                  const std::string& programName, int32_t dialect, bool automatic);

}  // namespace zarn
