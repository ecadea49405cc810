// The DXF export: an element file as a minimal DXF text (one ENTITIES
// section), either as LINE and ARC entities or as one POLYLINE per contour.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Forms of the export (settings section 21, byte 282).
constexpr uint8_t kDxfFormLines = 1;      // "LINE/CIR"
constexpr uint8_t kDxfFormPolylines = 2;  // "POLYLINE"

// Asks for the target and the options, then writes.
void ExportDxf(const std::string& source);
// The options dialog over bytes 281 (decimals) and 282 (form) of settings
// section 21; false when cancelled (nothing changes then).
bool DxfExportDialog();
// Writes with the remembered options, no dialog.
void ExportDxfRemembered(const std::string& source, const std::string& target);
// Writes the file; a failed write shows error text 8 and returns false.
bool WriteDxfFile(const std::string& source, const std::string& target, uint8_t decimals, uint8_t form);

// The value with the decimals, as the export writes its numbers.
std::string FormatDxfNumber(double value, int decimals);

}  // namespace zarn
