// The first lines of an NC program: file headers some controllers need,
// comment lines with the dialect, the rotary diameter and the job's tools,
// the user's own comment lines, and lines copied from include files kept
// beside the program. The program start of each dialect chooses which it
// writes and with which comment delimiters.
#pragma once

#include <array>
#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// Settings section of the four comment lines (string[50] each).
constexpr int16_t kNcHeaderLinesSection = 56;
constexpr size_t kNcHeaderLineLength = 50;
using NcHeaderLines = std::array<std::string, 4>;

// Copies the file's lines into the program as NC lines (empty lines are
// skipped, one leading blank dropped); nothing when there is no such file.
void IncludeFile(TNcWriterState& nc, const std::string& fileName);
// "\"" + the dialect's name without trailing blanks + "\"" + two blanks.
std::string QuotedDialectName(const TNcWriterState& nc);
// One comment line per tool of the path (prefix + tool text + suffix),
// numbered NC lines or plain lines; dialect 37 adds its tool variables.
void ToolListComments(TNcWriterState& nc, const std::string& prefix, const std::string& suffix,
                      bool numbered);
// The rotary diameter as a plain comment line, with a rotary axis or in
// dialect 74 only.
void RotaryDiameterComment(TNcWriterState& nc, const std::string& prefix,
                           const std::string& suffix);
// Asks for the four comment lines and writes the non-empty ones as plain lines.
void UserHeaderLines(TNcWriterState& nc);
// The dialog of the four lines: reads the stored lines into `lines` and
// leaves the edited ones there (also after Cancel); only OK stores them.
// True for OK.
bool EditHeaderLines(const std::string& caption, NcHeaderLines& lines);
NcHeaderLines ReadHeaderLines();
void WriteHeaderLines(const NcHeaderLines& lines);
// The two file-header lines of the Siemens controllers (%_N_PART1_MPF ...).
void SiemensFileHeader(TNcWriterState& nc);
// The text in capitals (the code-page umlauts too) as an NC line.
void UpperCaseLine(TNcWriterState& nc, const std::string& text);
// Capitals of a to z and of the code-page letters ä, ö and ü.
std::string NcUpperCase(std::string text);

}  // namespace zarn
