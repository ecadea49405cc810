// Builds the menu file ZARN.TXT from its readable pages.
//
//   zarn_make_menus SOURCE.menu... TARGET.TXT
//
// The sources hold menu pages, one record a line (syntax in the header of
// data/menus/0-bar.menu). The target holds fixed records of 42 bytes: 40
// characters in the DOS code page 850 and CR LF. Page p is the 26 records at
// byte 1092 * p; in a record (columns from 1) the item text fills columns
// 1-19, the row flag column 29, the hotkey column 36 and the command code,
// right-aligned, columns 37-40. Every record carries a number in its code
// field, so pages and records a source leaves out become blank records with
// code 0. The file runs from page 0 to the highest page given.
//
// Any fault in a source (a malformed line, a page or text too long, a page
// given twice, a character code page 850 lacks, bad UTF-8) is reported with
// its file and line, and the program fails without touching the target.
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

using zarn::tools::Utf8ToCp850;
using zarn::tools::WriteAtomically;

constexpr size_t kRecordChars = 40;
constexpr size_t kRecordSize = 42;
constexpr size_t kPageRecords = 26;
constexpr size_t kTextColumns = 19;
// The command bar reads only columns 1-16 of page 0's first 25 records.
constexpr size_t kBarTextColumns = 16;
constexpr size_t kBarRecords = 25;
constexpr long kHighestPage = 99;  // code 9900 + page names a page
constexpr long kHighestCode = 9999;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> SplitFields(const std::string& s) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t bar = s.find('|', start);
    fields.push_back(Trim(s.substr(start, bar == std::string::npos ? std::string::npos
                                                                    : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// A whole decimal number of at most `maxDigits` digits; false otherwise.
bool ParseNumber(const std::string& s, size_t maxDigits, long& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  value = std::strtol(s.c_str(), nullptr, 10);
  return true;
}

struct Record {
  std::string text;  // code page 850
  char rowFlag = ' ';
  char hotkey = ' ';
  long code = 0;
};

struct Page {
  std::vector<Record> records;
  std::string where;  // "source:line" of its heading
};

using Pages = std::map<long, Page>;

// Parses one source into `pages`; every fault is collected so that one run
// reports them all.
void ParseSource(std::istream& in, const std::string& sourceName, Pages& pages,
                 std::vector<std::string>& faults) {
  std::string line;
  size_t lineNo = 0;
  Page* current = nullptr;
  long currentNumber = -1;
  bool sawPage = false;  // a heading, even a faulty one, was seen
  auto fault = [&](const std::string& what) {
    faults.push_back(sourceName + ":" + std::to_string(lineNo) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;

    if (trimmed.compare(0, 4, "page") == 0 &&
        (trimmed.size() == 4 || trimmed[4] == ' ' || trimmed[4] == '\t')) {
      std::string rest = Trim(trimmed.substr(4));
      const size_t end = rest.find_first_of(" \t");
      const std::string number = rest.substr(0, end);
      long value = 0;
      current = nullptr;
      sawPage = true;
      if (!ParseNumber(number, 2, value) || value > kHighestPage) {
        fault("expected a page number from 0 to " + std::to_string(kHighestPage) +
              " after \"page\"");
        continue;
      }
      auto seen = pages.find(value);
      if (seen != pages.end()) {
        fault("page " + std::to_string(value) + " is given twice (first at " +
              seen->second.where + ")");
        continue;
      }
      current = &pages[value];
      current->where = sourceName + ":" + std::to_string(lineNo);
      currentNumber = value;
      continue;
    }

    if (current == nullptr) {
      if (!sawPage) fault("a record before the first \"page\" line");
      // After a faulty heading its records are skipped quietly.
      continue;
    }
    if (current->records.size() >= kPageRecords) {
      fault("page " + std::to_string(currentNumber) + " has more than " +
            std::to_string(kPageRecords) + " records");
      current->records.push_back(Record{});  // counted once, reported once per line
      continue;
    }

    Record r;
    if (trimmed == "-") {
      current->records.push_back(r);
      continue;
    }
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() < 3 || fields.size() > 4) {
      fault("expected TEXT | HOTKEY | CODE [| ROW FLAG], or \"-\" for a blank record");
      continue;
    }
    std::string why;
    if (!Utf8ToCp850(fields[0], r.text, why)) {
      fault(why);
      continue;
    }
    const size_t limit = currentNumber == 0 && current->records.size() < kBarRecords
                             ? kBarTextColumns
                             : kTextColumns;
    if (r.text.size() > limit) {
      fault("the text is " + std::to_string(r.text.size()) + " characters long (at most " +
            std::to_string(limit) + (limit == kBarTextColumns ? " on the command bar)" : ")"));
      continue;
    }
    std::string key;
    if (!Utf8ToCp850(fields[1], key, why)) {
      fault("hotkey: " + why);
      continue;
    }
    if (key.size() > 1) {
      fault("the hotkey must be one character");
      continue;
    }
    if (key.size() == 1) r.hotkey = key[0];
    if (!ParseNumber(fields[2], 4, r.code) || r.code > kHighestCode) {
      fault("the command code must be a number from 0 to " + std::to_string(kHighestCode));
      continue;
    }
    if (fields.size() == 4) {
      if (fields[3].size() != 1 || uint8_t(fields[3][0]) < 0x20 ||
          uint8_t(fields[3][0]) >= 0x7F) {
        fault("the row flag must be one character (0 skips, 2 or 3 starts a row)");
        continue;
      }
      r.rowFlag = fields[3][0];
    }
    current->records.push_back(r);
  }
  if (in.bad()) faults.push_back(sourceName + ": read error");
}

std::string BuildRecord(const Record& r) {
  std::string rec(kRecordChars, ' ');
  rec.replace(0, r.text.size(), r.text);
  rec[28] = r.rowFlag;
  rec[35] = r.hotkey;
  char code[8];
  std::snprintf(code, sizeof code, "%4ld", r.code);
  rec.replace(36, 4, code, 4);
  return rec + "\r\n";
}

std::string BuildFile(const Pages& pages) {
  std::string out;
  if (pages.empty()) return out;
  const long last = pages.rbegin()->first;
  out.reserve(size_t(last + 1) * kPageRecords * kRecordSize);
  for (long p = 0; p <= last; ++p) {
    auto it = pages.find(p);
    for (size_t i = 0; i < kPageRecords; ++i) {
      const bool given = it != pages.end() && i < it->second.records.size();
      out += BuildRecord(given ? it->second.records[i] : Record{});
    }
  }
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: zarn_make_menus SOURCE.menu... TARGET.TXT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg[0] == '-') return Usage();
    files.push_back(arg);
  }
  if (files.size() < 2) return Usage();
  const std::string target = files.back();
  files.pop_back();

  Pages pages;
  std::vector<std::string> faults;
  for (const std::string& source : files) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "zarn_make_menus: cannot read %s\n", source.c_str());
      return 1;
    }
    ParseSource(in, source, pages, faults);
  }
  if (faults.empty() && pages.empty()) faults.push_back("no menu page in the sources");
  if (!faults.empty()) {
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    std::fprintf(stderr, "zarn_make_menus: %zu error(s), %s not written\n", faults.size(),
                 target.c_str());
    return 1;
  }
  std::string why;
  if (!WriteAtomically(target, BuildFile(pages), why)) {
    std::fprintf(stderr, "zarn_make_menus: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
