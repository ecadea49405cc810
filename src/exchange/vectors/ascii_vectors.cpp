/*
 * Turns element records into lines of text and back, with one table of two-letter codes serving
 * both directions. Writing walks the source, or a temporary copy with fitted arcs, and sends a
 * line for each op that has a code. Reading gathers records in memory, puts them in a scratch
 * file, expands the curves into a second one and copies that to the target. A tool name takes
 * several records but one W3 line, so both directions handle it apart from the table.
 */
#include "exchange/vectors/ascii_vectors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "drawing/import_postprocess.h"
#include "drawing/selection.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/record_lists.h"
#include "ui/element_display.h"
#include "ui/file_selection.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextBadLine = 28;
constexpr size_t kOutBuffer = 3000;
constexpr size_t kLineLength = 80;
constexpr const char* kFittedFile = "VekAR2.TMP";
// Same name as kFittedFile: an import and an export with arc fitting overwrite each other's
// scratch data, so neither may count on it later.
constexpr const char* kReadFile = "VekAR2.TMP";
constexpr const char* kExpandedFile = "VekAR3.TMP";

struct CodeOp {
  const char* Code;
  uint8_t Op;
};
// Ops 152 to 154 are absent because one W3 line stands for them. A record whose op has no code is
// left out of the text without an error.
constexpr CodeOp kCodes[] = {
    {"F0", 0},   {"R0", 1},   {"R1", 5},   {"PE", 10},  {"PA", 11},  {"P3", 12},  {"KR", 13},
    {"B1", 14},  {"B2", 15},  {"BE", 16},  {"ST", 17},  {"SP", 18},  {"BT", 128}, {"W1", 150},
    {"W2", 151}, {"W6", 155}, {"W7", 156}, {"W8", 157},
};

const char* CodeOfOp(uint8_t op) {
  // 129 shares its code with 156; reading W7 yields 156.
  if (op == 129) return "W7";
  for (const CodeOp& c : kCodes)
    if (c.Op == op) return c.Code;
  return nullptr;
}

// The short string a tool-name record holds in its 12 bytes of X, Y, Z
// (a length byte, then the characters).
std::string NamePiece(const TElementRec& r) {
  uint8_t bytes[12];
  std::memcpy(bytes, &r.X, 12);
  // The length byte written by NameRecord counts the closing zero too, so at most ten characters
  // are taken and the text is cut at the first zero. "Drill" is stored with length 6 and comes
  // back as five characters.
  const size_t n = std::min<size_t>(std::min<size_t>(bytes[0], 11), 10);
  std::string s(reinterpret_cast<const char*>(bytes + 1), n);
  const size_t zero = s.find('\0');
  return zero == std::string::npos ? s : s.substr(0, zero);
}

TElementRec NameRecord(uint8_t op, const std::string& piece) {
  uint8_t bytes[12] = {};
  // Ten characters and the zero make 11, which with the length byte fill the 12 bytes of X, Y and
  // Z exactly; a longer piece would run past them.
  const std::string s = piece.substr(0, 10) + '\0';
  bytes[0] = uint8_t(s.size());
  std::memcpy(bytes + 1, s.data(), s.size());
  TElementRec r{op, 0, 0, 0};
  std::memcpy(&r.X, bytes, 12);
  return r;
}

bool NumericChar(char c) { return std::isdigit(uint8_t(c)) || c == '+' || c == '-' || c == '.'; }

// The next number of the line from pos; false when there is none or it
// cannot be read.
bool NextValue(const std::string& line, size_t& pos, double& value) {
  while (pos < line.size() && !NumericChar(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && NumericChar(line[pos])) ++pos;
  if (pos == start) return false;
  const std::string text = line.substr(start, pos - start);
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole run must be one number: "1-2" is taken as a single run, strtod stops after the 1,
  // and the value counts as malformed. The bound keeps the later conversion to float in range.
  return end == text.c_str() + text.size() && std::isfinite(value) && std::fabs(value) <= 3.4e38;
}

// A line up to LF, at most 80 characters, CR characters dropped; false at
// the end of the file with nothing read.
bool NextTextLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) return any;
    any = true;
    if (c == '\n') return true;
    if (c == '\r') continue;
    line += char(c);
    // The rest of a longer line comes back as the next line: 85 characters give one of 80 and one
    // of 5. After exactly 80, the LF yields an empty line, which the reader skips.
    if (line.size() >= kLineLength) return true;
  }
}

}  // namespace

bool WriteAsciiVectors(const std::string& source, const std::string& target) {
  std::string from = source;
  const float tolerance = ExportArcTolerance();
  if (tolerance > 0) {
    NormaliseAndFitArcs(source, kFittedFile, kFitFormArcs, float(2 * kPi), tolerance, 10000);
    from = kFittedFile;
  }
  std::ifstream in(from, std::ios::binary);
  // Counted in the file that is walked, since fitting can change the number of records and the bar
  // must end where done ends.
  OpenProgressBar(CountElementRecords(from));
  const bool ok = WriteTextFileSafely(target, kOutBuffer, [&](TextLineOut& out) {
    std::string kept;
    int32_t done = 0;
    WalkElementBlocks(in, [&](const TElementRec* block, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        const TElementRec& r = block[i];
        // The first half of the name waits here until op 153 brings the second and the line can be
        // written.
        if (r.Op == 152) {
          kept = NamePiece(r);
          continue;
        }
        if (r.Op == 153) {
          out.Line("W3 " + kept + NamePiece(r));
          continue;
        }
        const char* code = CodeOfOp(r.Op);
        if (!code) continue;
        // Op 151 carries a colour in place of Z. It goes out as a whole number, and the reader
        // refuses a W2 line whose third value has a fraction.
        const std::string third = r.Op == 151 ? std::to_string(ToolRecordColour(r)) : FormatShortNumber(r.Z);
        out.Line(std::string(code) + " " + FormatShortNumber(r.X) + " " + FormatShortNumber(r.Y) + " " + third);
      }
      done += int32_t(n);
      AdvanceProgressBar(done);
      return !out.Failed();
    });
    return !out.Failed();
  });
  if (!ok) ShowError(kTextWriteError);
  return ok;
}

void ExportAsciiVectors(const std::string& source) {
  if (CountElementRecords(source) < 2) return;
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".TXT", kFileModeSave);
  if (chosen.empty()) return;
  WriteAsciiVectors(source, chosen);
}

void ReadAsciiVectors(const std::string& text, const std::string& target) {
  HideCursor();
  std::vector<TElementRec> records;
  bool error = false;
  std::ifstream in(text, std::ios::binary);
  std::string line;
  while (!error && in && NextTextLine(in, line)) {
    // Everything below 'A' is passed over, so "12 PA 1 2 3" is read as PA. With fewer than three
    // characters left the line is ignored, not treated as an error.
    size_t pos = 0;
    while (pos < line.size() && uint8_t(line[pos]) < uint8_t('A')) ++pos;
    if (line.size() - pos < 3) continue;
    const std::string code = line.substr(pos, 2);
    pos += 2;
    if (code == "W3") {
      // One separator after W3 is dropped, then each record takes up to ten characters and the
      // rest is lost: "Spiral cutter 6mm" is split into "Spiral cut" and "ter 6mm".
      std::string name = line.substr(std::min(line.size(), pos + 1), 40);
      records.push_back(NameRecord(152, name.substr(0, std::min<size_t>(10, name.size()))));
      records.push_back(NameRecord(153, name.size() > 10 ? name.substr(10, 10) : std::string()));
      records.push_back(TElementRec{154, 0, 0, 0});
      continue;
    }
    const CodeOp* found = nullptr;
    for (const CodeOp& c : kCodes)
      if (code == c.Code) found = &c;
    if (!found) continue;
    double v[3];
    // All three values must be readable, even for F0, whose record is dropped afterwards.
    for (double& value : v)
      if (!NextValue(line, pos, value)) error = true;
    if (error) break;
    if (found->Op == 151 && v[2] != std::trunc(v[2])) {
      error = true;
      break;
    }
    if (found->Op != 0) records.push_back(TElementRec{found->Op, float(v[0]), float(v[1]), float(v[2])});
  }
  // Runs with error set as well, which is how the lines before a bad one still reach the target.
  if (!ReplaceRecordList(kReadFile, records)) error = true;
  if (error) ShowError(kTextBadLine);
  ExpandCurveRecords(kReadFile, kExpandedFile, CurrentLayerColour(), 0);
  // All or nothing: an import the layer cannot take whole (text 8 shown)
  // leaves no part of it behind.
  const bool whole = CopyComplete(kExpandedFile, target, kCopyDropHeaders, CurrentLayerColour());
  UpdateAllLayerCounts();
  if (whole) ZoomToExtents("", kViewDrawing);
}

void ImportAsciiVectors(const std::string& target) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".TXT", kFileModeOpen);
  if (chosen.empty()) return;
  ReadAsciiVectors(chosen, target);
}

}  // namespace zarn
