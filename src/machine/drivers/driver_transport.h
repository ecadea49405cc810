// What the text-line drivers share (vav cnc750, Kuhlmann, PC - NC,
// Gravograph, Roland): the way a command line reaches the machine or the
// export file, the export files themselves, opening the port with the link
// fields of the machine record, turning a failed link into the machine
// error word, and the number texts of their command languages.
//
// The isel CPM type has a driver that does nothing at all; its entry in the
// dispatcher's table is the empty one.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_dispatch.h"
#include "machine/machine_record.h"

namespace zarn {

// The export files, written under their bare names into the current folder.
extern const char* const kVavExportFile;     // "MKontr_vav.DAT"
extern const char* const kGravoExportFile;   // "MKontr_Gravo.DAT"
extern const char* const kRolandExportFile;  // "MKontr_Roland.DAT"

// Longest line text of an export file; CR LF follows it.
constexpr size_t kExportLineMax = 253;

// The isel CPM driver: every operation does nothing.
TMachineDriverOps IselDriverOps();

// The machine error word of a failed link: 3 + 256 * (link state AND 127).
void SetLinkErrorWord();
// SetLinkErrorWord, then the link state back to 0.
void TakeLinkError();

// Appends the line and CR LF to the export file (opened and closed again for
// every line). A longer line is cut to kExportLineMax characters and keeps
// its CR LF. A failing file call leaves the pending error code.
void AppendExportLine(const std::string& file, const std::string& line);
// The sender of the vav cnc750, Gravograph and Roland drivers: nothing while
// the machine error word is set or for an empty line; in export mode the line
// goes to the export file; otherwise the input is purged and the line goes
// out byte by byte as it is. A failed link drops the rest of the line and
// sets the machine error word.
void SendCommandLine(const std::string& line, bool exportMode, const std::string& exportFile);
// The senders of the Kuhlmann driver (the line as it is) and the PC - NC
// driver (CR added): no purge; a failed link drops the rest of the line
// through TakeLinkError.
void SendKuhlmannLine(const std::string& line);
void SendPcNcLine(const std::string& line);

// OpenComPort with the seven link fields of the record.
void OpenDriverPort(const TMachineRec& rec);
// Export mode begins: the status line says so and the file is created empty.
void StartExport(const std::string& file);
// Export mode ends for the Gravograph and Roland drivers: the status line is
// cleared, a signal, half a second, then the question whether to open the
// file in the text editor.
void EndExportAsking(const std::string& file);

// --- Number texts --------------------------------------------------------------

// Round halves to even; NaN gives 0, the value is held to the 32-bit range.
int32_t RoundToInt32(double value);
// The rounded value as a plain decimal ("0" for a negative zero).
std::string RoundedText(double value);
// Fixed-point with `decimals` digits, never "-0...".
std::string FixedText(double value, int decimals);
// Fixed-point with `decimals` digits, trailing zeros and a bare point dropped.
std::string TrimmedText(double value, int decimals);

}  // namespace zarn
