// The session log "MENUREC.TXT": the start block written at each start, the
// settings lines and one line per chosen command. The line format and the
// plain append are the checked-file layer's (AppendLogLine).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The most lines the log keeps from earlier runs.
constexpr uint32_t kSessionLogKeptLines = 1000;

// Keeps the last 1000 lines of the log and appends the start block.
void WriteSessionLog();
// Lines 9800 and 9801: grid, arc steps, tool circle and catch settings.
void LogDisplaySettings();
// Line 9802: graphics option flags.
void LogOptionFlags();
// The line of the current command code (nothing for 0 and 7926).
void LogCommand();
// The text the log gives the command code: a fixed text for some codes,
// else the menu file's item text of the code, else empty.
std::string CommandLogText(int32_t code);
// AppendLogLine with the date and time in front of the text.
void AppendLogLineDated(uint16_t number, const std::string& text);
// "Comp: <computer>;  User: <user>;  Mail: <mail program>;"
std::string ComputerLogText();

}  // namespace zarn
