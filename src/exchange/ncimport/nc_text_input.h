// What the NC program readers share: reading a text file line by line with
// the 255-character line of the readers (longer lines are cut, the rest of
// the line dropped), the number words of a line, and writing the records
// they build into a user's element file through a temporary file renamed
// when complete.
//
// Every byte of a program comes from outside: the reader stops at the end
// of the file whatever state a line is in, and every number it hands on is
// finite and of a size that a drawing can hold.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr size_t kNcLineLength = 255;
// Numbers beyond this size (in the file's units) are not taken: they would
// overflow a drawing's single-precision coordinates once scaled.
inline constexpr double kNcLargestValue = 1.0e9;

class NcTextReader {
 public:
  // False when the file cannot be opened.
  bool Open(const std::string& name);
  // The next line without its end (CR, LF or CR LF), cut to kNcLineLength
  // characters; false at the end of the file. `consumed` is the number of
  // bytes of the file the line took, its end included.
  bool ReadLine(std::string& line, int64_t& consumed);
  bool ReadLine(std::string& line) {
    int64_t n = 0;
    return ReadLine(line, n);
  }
  int64_t Size() const { return size_; }

 private:
  int Next();
  int Peek();
  std::ifstream in_;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  size_t at_ = 0;
  size_t filled_ = 0;
  int64_t size_ = 0;
};

// The number text that starts at the first character of `numeric` at or
// after `from` and runs over the numeric characters that follow; `end` is
// the index behind it. The search for the start stops at a character of
// `stop` (and gives an empty text there). With exponentAfterDigit, an "e"
// or "E" right after a digit belongs to the number, and so does a sign
// right after that letter.
std::string ScanNumberText(const std::string& s, size_t from, const std::string& numeric,
                           size_t& end, const std::string& stop = "",
                           bool exponentAfterDigit = false);

// ParseReal of the text (commas read as points): false when it cannot be
// read or is larger than kNcLargestValue; value is then 0.
bool ReadNcReal(const std::string& text, double& value);
// ParseInt of the text, the same way.
bool ReadNcInt(const std::string& text, int32_t& value);

// Records into a user's element file: appended to what it holds (append)
// or replacing it, through a temporary file beside it renamed when
// complete. False, with the file as it was, when it cannot be written.
bool WriteRecordsToUserFile(const std::string& name, const std::vector<TElementRec>& records,
                            bool append);
// The whole records of an element file; empty when it is missing.
std::vector<TElementRec> ReadRecordsOfFile(const std::string& name);

// The arc of the NC readers from S to E about the centre C (radius r):
// the start angle of S and the sweep to E, positive counter-clockwise (ccw)
// and negative clockwise, held to -2 pi .. 2 pi; E = S gives a full turn.
void NcArcAngles(double sx, double sy, double ex, double ey, double cx, double cy, double r,
                 bool ccw, double& startAngle, double& sweep);

// The file name with its extension, without its folder.
std::string NameAndExtension(const std::string& path);

// The file choice of the NC imports: the last import folder, the extension,
// open mode; empty when none was chosen.
std::string ChooseNcImportFile(const std::string& extension);

}  // namespace zarn
