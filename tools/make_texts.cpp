// Builds the language text file ZARN.TX0 from its readable source.
//
//   zarn_make_texts [--min-records N] SOURCE.txt... TARGET.TX0
//
// The source holds one text a line: the text number, one blank or tab, and
// the text in UTF-8 (syntax in the header of data/texts/english.txt). The
// target holds fixed records of 42 bytes: 40 characters in the DOS code page
// 850, padded with blanks, then CR LF; text n is the record at byte 42 * n.
// Numbers without a text get a blank record, and the file has at least
// --min-records records (default 4200) so that every number the program asks
// for lies inside it.
//
// Any fault in the source (a malformed line, a duplicate number, a text that
// is too long or holds a character code page 850 lacks, bad UTF-8) is reported
// with its line and the program fails without touching the target.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "source_text.h"

namespace {

using zarn::tools::CodePointName;
using zarn::tools::DecodeUtf8;
using zarn::tools::ToCp850;
using zarn::tools::WriteAtomically;

constexpr size_t kTextWidth = 40;
constexpr size_t kRecordSize = 42;
constexpr long kDefaultMinRecords = 4200;
// Text numbers are signed 16-bit in the program.
constexpr long kHighestNumber = 32767;

struct Texts {
  std::map<long, std::string> byNumber;  // code page 850 bytes
  std::map<long, std::string> lineOf;  // "source:line" of the first sighting
};

// Parses one source into t; every fault is collected so that one run reports
// them all. Several sources make one file, so a number may appear once in all.
void ParseSource(std::istream& in, const std::string& sourceName, Texts& t,
                 std::vector<std::string>& faults) {
  std::string line;
  size_t lineNo = 0;
  auto fault = [&](const std::string& what) {
    faults.push_back(sourceName + ":" + std::to_string(lineNo) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (first != 0) {
      fault("a text line must start with its number in the first column");
      continue;
    }
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0) {
      fault("expected a text number or a comment");
      continue;
    }
    if (digits > 5) {
      fault("text number too large (at most " + std::to_string(kHighestNumber) + ")");
      continue;
    }
    const long number = std::strtol(line.substr(0, digits).c_str(), nullptr, 10);
    if (number > kHighestNumber) {
      fault("text number too large (at most " + std::to_string(kHighestNumber) + ")");
      continue;
    }
    std::string text;
    if (digits < line.size()) {
      if (line[digits] != ' ' && line[digits] != '\t') {
        fault("the text number must be followed by a blank or a tab");
        continue;
      }
      text = line.substr(digits + 1);
    }
    std::vector<char32_t> codePoints;
    std::string why;
    if (!DecodeUtf8(text, codePoints, why)) {
      fault(why);
      continue;
    }
    std::string encoded;
    bool ok = true;
    for (char32_t c : codePoints) {
      uint8_t b = 0;
      if (!ToCp850(c, b)) {
        fault("text " + std::to_string(number) + ": character " + CodePointName(c) +
              " has no place in code page 850");
        ok = false;
        break;
      }
      encoded.push_back(char(b));
    }
    if (!ok) continue;
    if (encoded.size() > kTextWidth) {
      fault("text " + std::to_string(number) + " is " + std::to_string(encoded.size()) +
            " characters long (at most " + std::to_string(kTextWidth) + ")");
      continue;
    }
    auto seen = t.lineOf.find(number);
    if (seen != t.lineOf.end()) {
      fault("text " + std::to_string(number) + " is given twice (first at " + seen->second +
            ")");
      continue;
    }
    t.lineOf[number] = sourceName + ":" + std::to_string(lineNo);
    t.byNumber[number] = encoded;
  }
}

std::string BuildFile(const Texts& t, long minRecords) {
  long records = minRecords;
  if (!t.byNumber.empty()) records = std::max(records, t.byNumber.rbegin()->first + 1);
  std::string out;
  out.reserve(size_t(records) * kRecordSize);
  for (long n = 0; n < records; ++n) {
    auto it = t.byNumber.find(n);
    std::string rec = it == t.byNumber.end() ? std::string() : it->second;
    rec.resize(kTextWidth, ' ');
    out += rec;
    out += "\r\n";
  }
  return out;
}

// Writes beside the target and renames it into place, so a failed run never
// leaves a half-written file under the target's name.
int Usage() {
  std::fprintf(stderr, "usage: zarn_make_texts [--min-records N] SOURCE.txt... TARGET.TX0\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long minRecords = kDefaultMinRecords;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--min-records") {
      if (i + 1 >= argc) return Usage();
      char* end = nullptr;
      errno = 0;
      minRecords = std::strtol(argv[++i], &end, 10);
      if (errno != 0 || end == nullptr || *end != '\0' || minRecords < 0 ||
          minRecords > kHighestNumber + 1) {
        std::fprintf(stderr, "zarn_make_texts: --min-records takes 0 to %ld\n",
                     kHighestNumber + 1);
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() < 2) return Usage();
  const std::string target = files.back();
  files.pop_back();

  Texts texts;
  std::vector<std::string> faults;
  for (const std::string& source : files) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "zarn_make_texts: cannot read %s\n", source.c_str());
      return 1;
    }
    ParseSource(in, source, texts, faults);
  }
  if (!faults.empty()) {
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    std::fprintf(stderr, "zarn_make_texts: %zu error(s), %s not written\n", faults.size(),
                 target.c_str());
    return 1;
  }
  std::string why;
  if (!WriteAtomically(target, BuildFile(texts, minRecords), why)) {
    std::fprintf(stderr, "zarn_make_texts: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
