// Lines of a text file read in large blocks through the quiet file layer:
// a failure only sets the relief state word. A line ends at LF; CR is
// dropped; a line keeps at most 255 characters, the rest of a longer line
// is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"

namespace zarn {

class QuietLineReader {
 public:
  // Opens the file read-only; false (state set) when it cannot be opened.
  bool Open(const std::string& name);
  // The next line; false at the end of the file.
  bool Next(std::string& line);
  void Close();
  ~QuietLineReader() { Close(); }

 private:
  bool Fill();

  TFileVar file_;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;
  bool done_ = false;
};

}  // namespace zarn
