/*
 * Turns the raw bytes of a program into lines, lines into number texts, and number texts into
 * checked values, and carries finished records to and from disk. NcTextReader pulls the file
 * through one block buffer: Peek refills it, Next steps over a byte, and ReadLine builds on both,
 * so Open has to come first. ScanNumberText returns where it stopped, which lets a caller walk a
 * line word by word and pass each text to ReadNcReal or ReadNcInt. The remaining functions keep no
 * state between calls.
 */
#include "exchange/ncimport/nc_text_input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "exchange/exchange_files.h"
#include "foundation/short_strings.h"
#include "geometry/arc_points.h"
#include "ui/file_selection.h"

namespace zarn {

bool NcTextReader::Open(const std::string& name) {
  in_.open(name, std::ios::binary);
  if (!in_) return false;
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  // A failed tellg gives -1, which becomes size 0 here; reading itself does not depend on the
  // size.
  size_ = end > 0 ? int64_t(end) : 0;
  in_.seekg(0, std::ios::beg);
  at_ = filled_ = 0;
  return true;
}

int NcTextReader::Peek() {
  // The block is refilled only once every byte in it has been taken, so an unread byte is never
  // overwritten.
  if (at_ >= filled_) {
    if (!in_) return -1;
    in_.read(buffer_.data(), std::streamsize(buffer_.size()));
    filled_ = size_t(in_.gcount());
    at_ = 0;
    if (filled_ == 0) return -1;
  }
  // Without the unsigned cast a byte of 0xFF could come out as -1 and pass for the end of the
  // file.
  return uint8_t(buffer_[at_]);
}

int NcTextReader::Next() {
  const int c = Peek();
  if (c >= 0) ++at_;
  return c;
}

bool NcTextReader::ReadLine(std::string& line, int64_t& consumed) {
  line.clear();
  consumed = 0;
  int c = Next();
  // Only a missing first byte means the end: an empty line still returns true, and so does a last
  // line without a line end.
  if (c < 0) return false;
  for (; c >= 0; c = Next()) {
    ++consumed;
    if (c == '\n') break;
    if (c == '\r') {
      // Peek may load the next block here, so a CR LF pair split across two blocks still counts as
      // one line end.
      if (Peek() == '\n') {
        Next();
        ++consumed;
      }
      break;
    }
    if (line.size() < kNcLineLength) line.push_back(char(c));
  }
  return true;
}

// With "0123456789+-.," as numeric, "X-1,5Y2" scanned from 1 gives "-1.5" and end 5, the index of
// Y.
std::string ScanNumberText(const std::string& s, size_t from, const std::string& numeric,
                           size_t& end, const std::string& stop, bool exponentAfterDigit) {
  auto isNumeric = [&](char c) { return numeric.find(c) != std::string::npos; };
  size_t i = from;
  // Numeric is tested before stop, so a character in both sets starts a number.
  while (i < s.size() && !isNumeric(s[i])) {
    if (stop.find(s[i]) != std::string::npos) {
      end = i;
      return {};
    }
    ++i;
  }
  const size_t start = i;
  while (i < s.size()) {
    const char c = s[i];
    if (isNumeric(c)) {
      ++i;
      continue;
    }
    // The i > start test keeps a leading letter out and guarantees that s[i - 1] belongs to this
    // number.
    if (exponentAfterDigit && (c == 'e' || c == 'E') && i > start &&
        std::isdigit(uint8_t(s[i - 1]))) {
      ++i;
      continue;
    }
    break;
  }
  end = i;
  std::string text = s.substr(start, i - start);
  for (char& c : text) {
    if (c == ',') c = '.';
    if (c == 'e') c = 'E';
  }
  return text;
}

bool ReadNcReal(const std::string& text, double& value) {
  value = 0;
  if (text.empty()) return false;
  int32_t errorPos = 0;
  // The value passes through single precision, so the double handed back carries no more digits
  // than a float.
  const float v = ParseReal(text, errorPos);
  if (errorPos != 0 || !std::isfinite(v) || std::fabs(double(v)) > kNcLargestValue) return false;
  value = double(v);
  return true;
}

bool ReadNcInt(const std::string& text, int32_t& value) {
  value = 0;
  if (text.empty()) return false;
  int32_t errorPos = 0;
  const int32_t v = ParseInt(text, errorPos);
  if (errorPos != 0) return false;
  value = v;
  return true;
}

std::vector<TElementRec> ReadRecordsOfFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division rounds down, so an incomplete record at the end of the file is ignored.
  std::vector<TElementRec> r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

bool WriteRecordsToUserFile(const std::string& name, const std::vector<TElementRec>& records,
                            bool append) {
  // The process id keeps two running programs from sharing a temporary file, and the same folder
  // lets the rename stay within one file system.
  const std::string temp = name + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (append) {
      std::ifstream in(name, std::ios::binary);
      // Appending to a file that does not exist simply writes the new records.
      if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // A torn last record of the old file is not carried on.
        std::streamoff whole = size > 0 ? size / std::streamoff(sizeof(TElementRec)) *
                                              std::streamoff(sizeof(TElementRec))
                                        : 0;
        std::vector<char> block(1 << 20);
        while (whole > 0 && in) {
          const std::streamoff n = std::min<std::streamoff>(whole, std::streamoff(block.size()));
          in.read(block.data(), n);
          out.write(block.data(), in.gcount());
          whole -= in.gcount();
          if (in.gcount() == 0) break;
        }
      }
    }
    out.write(reinterpret_cast<const char*>(records.data()),
              std::streamsize(records.size() * sizeof(TElementRec)));
    out.flush();
    // The flush comes first because a full disk may show up only when buffered bytes are written
    // out.
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  // The stream has left its scope and is closed by now, so the complete file takes over the name.
  if (std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void NcArcAngles(double sx, double sy, double ex, double ey, double cx, double cy, double r,
                 bool ccw, double& startAngle, double& sweep) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  // PointAngleOnCircle takes the radius between the two centre coordinates.
  startAngle = PointAngleOnCircle(float(sx), float(sy), float(cx), float(r), float(cy));
  const double end = PointAngleOnCircle(float(ex), float(ey), float(cx), float(r), float(cy));
  // Counter-clockwise from pi/2 to 3 pi/2 gives 3 pi, which the loop below brings down to pi;
  // clockwise gives -pi at once. Equal angles give exactly one turn, which the strict comparisons
  // leave alone.
  sweep = ccw ? end - startAngle + kTwoPi : end - startAngle - kTwoPi;
  while (sweep > kTwoPi) sweep -= kTwoPi;
  while (sweep < -kTwoPi) sweep += kTwoPi;
}

std::string NameAndExtension(const std::string& path) {
  // Either kind of slash ends the folder part; a path ending in one gives an empty name.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ChooseNcImportFile(const std::string& extension) {
  return ChooseExchangeFile(kLastImportFolderSection, extension, kFileModeOpen);
}

}  // namespace zarn
