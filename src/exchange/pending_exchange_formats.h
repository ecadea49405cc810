// Least forms of the format and device entries that the import/export
// dispatcher reaches and whose own units are not in this version yet. Each
// says "not available in this version" on the status line and changes
// nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Imports.
void ImportBaublysDig(const std::string& fileName);        // Baublys DIG
void ImportSorProgram();                                   // Kuhlmann SOR
void ImportBaublysVn3(const std::string& fileName);        // Baublys VN3
void ImportLogFile();                                      // engraving-machine LOG

// Exports and devices.
void ExportLg1Layers(const std::string& fileName);
void ExportZ2R(const std::string& fileName);
void ExportDatronMcr(const std::string& fileName);
void ExportSorProgram(const std::string& fileName);
void ExportBaublysDig(const std::string& fileName);
void ExportBaublysVn3(const std::string& fileName, uint8_t variant);
void ExportBaublys3(const std::string& fileName);
void ExportLogFile(const std::string& fileName);
void ExportLdpProject(const std::string& fileName);
void RunMachineWindow(const std::string& fileName);

}  // namespace zarn
