// The DIN/ISO export: a toolpath file becomes an NC program in one of the
// controller dialects. The entries choose the dialect and the file (from
// the dialogs or from the settings); DinIsoExport runs one export: header
// pass, program start, record loop, program end.
//
// The program grows under a temporary name beside the target and replaces
// it only when it is complete; a failed write shows text 8 and leaves no
// partial program under the target name.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Export with the dialect chosen in the settings dialog.
void ExportDinIsoInteractive(const std::string& pathFileName);
// Export in a given dialect; a negative one runs the interactive export.
void ExportDinIso(const std::string& pathFileName, int16_t dialect);
// Export in the dialect of the last export (interactive when none).
void ExportDinIsoLast(const std::string& pathFileName);
// Export without questions to the file and dialect stored in the settings;
// without a stored name a warning (text 1675) and no file.
void ExportDinIsoAuto(const std::string& pathFileName);

// One export. True when the complete program was written (also when the
// user cut it short with Escape: it then still ends properly, and the user
// is told it was cut short). A path record with a coordinate that is not
// finite or beyond 10^6 mm stops the export before anything is written,
// with a message naming the record; no file is left under the target name.
bool DinIsoExport(const std::string& pathFileName, const std::string& ncFileName,
                  const std::string& programName, int32_t dialect, bool automatic);

// The message of that stop for the record number (from 1).
std::string UnwritableRecordText(int32_t record);

// The dialect of the last export and its name (empty for a negative one).
void ReadLastDialect(int16_t& dialect, std::string& name);
// The dialect of the last export and, when it is not negative, the NC file
// name the file dialog stored last.
void ReadAutoExportTarget(int16_t& dialect, std::string& fileName);

}  // namespace zarn
