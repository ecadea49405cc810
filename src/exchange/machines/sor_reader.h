// The SOR contour-program reader: runs a program of keyword lines (moves,
// draws, arcs, circles, rectangles, rounded corners, tool changes and
// subprogram calls) and writes what it draws into an element file. The SOR
// import and the file dialog's preview call it; it shows nothing itself.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Result codes of ReadSorProgram.
enum SorCode : int16_t {
  kSorOk = 0,
  kSorAborted = 1,         // Esc confirmed, or the direction sign of an "O" line missing
  kSorNestedProgram = 2,   // "PR" inside a program
  kSorTooManyPrograms = 3,
  kSorNoMain = 4,
  kSorWriteFailed = 5,
  kSorNumberMissing = 6,
  kSorNumberUnreadable = 7,
  kSorRoundingFailed = 8,
  kSorCallsTooDeep = 9,    // calls nested deeper than kSorMaxCallDepth (a program calling itself)
  kSorFileUnreadable = 10, // the SOR file cannot be opened
  kSorNotFinite = 11,      // a coordinate passes the range of the records
};

// Subprogram calls nest at most this deep.
constexpr int kSorMaxCallDepth = 64;

// The line work file in the working folder; rewritten at every run and
// deleted at its end.
constexpr const char* kSorLineWorkFile = "SORTypD.SOR";

// Runs the program in sorFile and writes the element file elementFile
// (created anew, also when the program cannot be read; empty when a
// coordinate passes the range of the records): moves (op 11),
// draws (op 10), 3D draws (op 12) and tool switches (op 128). code is 0 or
// the first failure (SorCode); unknown lists the keywords the reader did
// not know, cut to maxLength. Escape, confirmed, aborts; escapePressed
// asks for it (the relief bridge's Escape question when null), so that a
// caller whose keys belong to a dialog can ask without taking them.
void ReadSorProgram(const std::string& sorFile, const std::string& elementFile,
                    std::string& unknown, int16_t& code, int32_t maxLength,
                    bool (*escapePressed)() = nullptr);

}  // namespace zarn
