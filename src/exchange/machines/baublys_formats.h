// Three file formats of marking machines: VN3 (binary vector records close
// to the element files, with their own ops and a header of three records),
// DIG (30-byte point entries in hundredths) and ".3" (a command stream in
// one of two dialects, written only).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Export 3126 and import 3024 (the import asks for the file, then ImportVn3).
void ExportBaublysVn3(const std::string& elementFileName, uint8_t variant);
void ImportBaublysVn3(const std::string& layerFileName);
// Export 3122 and import 3021.
void ExportBaublysDig(const std::string& elementFileName);
void ImportBaublysDig(const std::string& layerFileName);
// Export 3128: asks for the dialect (1 with depths, 2 plain) and the target.
void ExportBaublys3(const std::string& elementFileName);

// The writers and readers behind the commands. The writers replace the
// target only when it is complete; false when nothing was written.
bool WriteVn3File(const std::string& elementFileName, const std::string& vn3FileName);
bool WriteDigFile(const std::string& elementFileName, const std::string& digFileName);
bool WriteDotThreeFile(const std::string& elementFileName, const std::string& targetName,
                       uint8_t dialect);
// False (nothing appended, the damage shown) when the file cannot be read or
// is damaged: a cut-off last record, or a value that is not a finite number.
bool ImportVn3(const std::string& vn3FileName, const std::string& layerFileName);
bool ImportDig(const std::string& digFileName, const std::string& layerFileName);

// True when the file system of the target's folder has at least `bytes`
// free.
bool EnoughFreeSpaceFor(const std::string& targetName, int64_t bytes);

}  // namespace zarn
