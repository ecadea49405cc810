/*
 * Keeps the text store of object properties and the links between its records and the contours of
 * a drawing. A record is a "#" header line with the object number and one property line; a contour
 * names its object through the Z of its move-to record. Plain reads load the store afresh, while
 * changes go through PropertyStoreEdit, which works in memory until Commit. The contour functions
 * share the global record buffer and free it before returning. A merge in ExtractObjectProperties
 * fills ObjectNumberList, which RenumberObjectTags needs afterwards.
 */
#include "machining/property_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "drawing/drawing_file.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"

namespace zarn {

// Both counters describe the latest load of the store and are not running totals; NoteSkippedLines
// sets them anew.
int32_t PropertyLinesSkipped = 0;
int32_t PropertyHeadersOutOfRange = 0;
// Null while no transfer list exists; the functions that use it then do nothing or hand numbers
// back unchanged.
TObjectNumberList* ObjectNumberList = nullptr;

namespace {

// Each keyword in the table is six bytes long, and ReliefObjectKind relies on this when it
// compares the start of a line.
struct KeywordRow {
  const char* keyword;
  int16_t kind;
};
// Windows ANSI bytes: C4h is Ä, DCh is Ü.
constexpr std::array<KeywordRow, 42> kKeywords{{
    {"BOHRUN", -999}, {"SPIRBO", -998}, {"SENKUN", -997}, {"TASCHE", -996},
    {"SCHR\xC4G", -995}, {"SPIEGF", -994}, {"RANDFL", -993}, {"STRECK", -992},
    {"LINIEA", -991}, {"RELIEF", -990}, {"ELLIPS", -989}, {"VERLAU", -988},
    {"KOZYLI", -987}, {"LINVER", -986}, {"SURFA2", -985}, {"GITTER", -984},
    {"LINGRA", -983}, {"SURFA3", -982}, {"RMAUER", -981}, {"SURFAS", -980},
    {"SAND__", -979}, {"ORNPKT", -978}, {"STREKA", -977}, {"RSSKAL", -976},
    {"KONTUR", -975}, {"EINF\xDCG", -974}, {"FLAE3D", -973}, {"POLYRA", -972},
    {"SURFAR", -971}, {"POLYLA", -970}, {"KORDEL", -969}, {"BALLFL", -968},
    {"LINE3D", -967}, {"RKETTE", -966}, {"MUSTFL", -965}, {"RWEAVE", -964},
    {"RSCHNE", -963}, {"HAMMER", -962}, {"RWEAS1", -961}, {"MUSTLI", -960},
    {"LEITKU", -959}, {"SCULPT", -958},
}};

// An existing file under any spelling of its name, else the name itself.
std::string ExistingName(const std::string& name) {
  std::string found = platform::FindFileCaseInsensitive(name);
  return found.empty() ? name : found;
}

// An existing empty file gives true with no bytes; a missing one gives false and leaves the
// caller's text alone.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
  const std::string path = platform::FindFileCaseInsensitive(name);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces the file whole through a temporary file that is flushed, read
// back and renamed over the target.
bool ReplaceFile(const std::string& name, const std::string& bytes) {
  const bool ok = WriteFileSafely(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!ok) PendingErrorCode = kErrRewriteText;
  return ok;
}

// Lines as the text reader gives them: LF, CR LF or a lone CR end a line,
// each cut to 255 characters.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  // Tells an unfinished last line from a text that ends with a line end: "a", CR LF, "b" gives two
  // lines, while "a", CR LF gives one.
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // The LF of a CR LF pair is stepped over, or it would add an empty line after each line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      if (line.size() < kMaxPropertyLine) line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The last line gets its CR LF too, so a store with other line ends takes on this form at the next
// commit.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

bool InRange(int32_t n) { return n >= 1 && n <= kMaxObjectNumber; }

// Counts and logs what a reader passes over; the lines stay in the file.
void NoteSkippedLines(const std::vector<std::string>& lines) {
  int32_t skipped = 0, outOfRange = 0;
  // One line after a header counts as its property line, and further lines up to the next header
  // count as skipped. "#000001", "RELIEF 1", "x" therefore gives one skipped line.
  bool expectHeader = true, sawHeader = false;
  for (const std::string& line : lines) {
    int32_t n;
    if (ParsePropertyHeader(line, n)) {
      sawHeader = true;
      expectHeader = false;
      if (!InRange(n)) ++outOfRange;
    } else if (!expectHeader && sawHeader) {
      expectHeader = true;  // the property line
    } else {
      ++skipped;
    }
  }
  PropertyLinesSkipped = skipped;
  PropertyHeadersOutOfRange = outOfRange;
  if (skipped > 0 || outOfRange > 0)
    AppendLogLine(0, std::string(kPropertyStoreName) + ": " + std::to_string(skipped) +
                         " lines skipped, " + std::to_string(outOfRange) +
                         " object numbers out of range");
}

// The store's lines through the checked text reset (a missing store is
// reported there); false when it cannot be read.
bool LoadStoreReported(std::vector<std::string>& lines) {
  lines.clear();
  TFileVar f;
  Assign(f, kPropertyStoreName);
  // The file is opened here just for the check and its report; the bytes are then read separately,
  // so it is closed again first.
  if (!ResetTX(f)) return false;
  Close(f);
  std::string bytes;
  if (!ReadWholeFile(kPropertyStoreName, bytes)) return false;
  lines = SplitLines(bytes);
  NoteSkippedLines(lines);
  return true;
}

// The property line of the first header of n in the lines.
bool FindRecordLine(const std::vector<std::string>& lines, int32_t n, std::string& line) {
  int32_t h;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!ParsePropertyHeader(lines[i], h) || h != n) continue;
    // True means that the header exists, even if another header or the end of the text follows at
    // once. The caller's line is then left as it was, so it should be empty beforehand.
    if (i + 1 < lines.size() && !ParsePropertyHeader(lines[i + 1], h)) line = lines[i + 1];
    return true;
  }
  return false;
}

// Numbers outside the allowed range are passed over, so one damaged header cannot push the next
// free number up.
int32_t HighestNumber(const std::vector<std::string>& lines) {
  int32_t high = 0, n;
  for (const std::string& l : lines)
    if (ParsePropertyHeader(l, n) && InRange(n) && n > high) high = n;
  return high;
}

}  // namespace

std::string PropertyKeyword(int16_t kind) {
  for (const KeywordRow& r : kKeywords)
    if (r.kind == kind) return r.keyword;
  return {};
}

// --- Property buffer and record access ----------------------------------------------

void ClearPropertyLines(TPropertyBuffer& buffer) { buffer.Line.clear(); }

void SetPropertyLine(TPropertyBuffer& buffer, const std::string& keyword, const std::string& values) {
  // A buffer holds one property. A line with another keyword stays and the new values are dropped;
  // a line with the same keyword is replaced.
  if (!buffer.Line.empty() && buffer.Line.compare(0, keyword.size(), keyword) != 0) return;
  buffer.Line = keyword + " " + values;
  if (buffer.Line.size() > kMaxPropertyLine) buffer.Line.resize(kMaxPropertyLine);
}

void FindPropertyValues(const TPropertyBuffer& buffer, const std::string& keyword,
                        std::string& values) {
  values.clear();
  if (buffer.Line.size() >= keyword.size() && buffer.Line.compare(0, keyword.size(), keyword) == 0)
    values = buffer.Line.substr(keyword.size());
}

std::string FormatObjectNumber(int32_t n) {
  char buf[16];
  // Number 42 becomes "000042". The header reader looks at six characters, so longer numbers would
  // not survive a round trip.
  std::snprintf(buf, sizeof buf, "%06d", int(n));
  return buf;
}

std::string PropertyHeaderLine(int32_t n) { return "#" + FormatObjectNumber(n); }

bool ParsePropertyHeader(const std::string& line, int32_t& n) {
  if (line.empty() || line[0] != '#') return false;
  // Only the six characters behind the "#" count: "#000042" gives 42 and "#-5" gives -5, while
  // "#12 x" is no header because of the blank. Six digits cannot overflow the 32-bit number. On
  // false, n keeps its old value.
  const std::string digits = line.substr(1, 6);
  size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  if (i == digits.size()) return false;
  int32_t v = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    v = v * 10 + (digits[i] - '0');
  }
  n = negative ? -v : v;
  return true;
}

void ReadPropertyRecord(int32_t n, TPropertyBuffer& buffer) {
  // Cleared first, so an unreadable store, an unknown number and a record without a property line
  // all give an empty line.
  ClearPropertyLines(buffer);
  std::vector<std::string> lines;
  if (LoadStoreReported(lines)) FindRecordLine(lines, n, buffer.Line);
}

void CreatePropertyFile() {
  // An existing store is left alone, whatever the spelling of its name.
  if (platform::FindFileCaseInsensitive(kPropertyStoreName).empty())
    ReplaceFile(kPropertyStoreName, std::string());
}

int32_t NextPropertyNumber() {
  // The store is created first, since the load below would report a missing one.
  CreatePropertyFile();
  std::vector<std::string> lines;
  if (!LoadStoreReported(lines)) return 1;
  // One above the highest number in range; gaps left by deleted records are not filled, so 1, 2
  // and 41 give 42.
  return HighestNumber(lines) + 1;
}

PropertyStoreEdit::PropertyStoreEdit() {
  // A missing store is no error here: the edit starts with no lines, and existed_ keeps Commit
  // from writing a backup. The text as loaded is kept for that backup.
  existed_ = ReadWholeFile(kPropertyStoreName, original_);
  lines_ = SplitLines(original_);
  NoteSkippedLines(lines_);
  IndexHeaders();
}

// The copy through the old state: each line is kept; at the header of n the
// buffer's line follows (no header at all when deleting) and the old
// record's lines up to the next header are dropped.
void PropertyStoreEdit::Copy(int32_t n, const TPropertyBuffer* buffer) {
  // Set before the search, so deleting a number without a record also makes the next Commit write
  // the store.
  changed_ = true;
  if (headers_.find(n) == headers_.end()) {
    // A new record goes to the end: nothing before it moves.
    if (!buffer) return;
    // The size before the append is the place the header is about to take. As no other line moves,
    // the index stays valid without a rebuild.
    headers_.emplace(n, lines_.size());
    lines_.push_back(PropertyHeaderLine(n));
    if (!buffer->Line.empty()) lines_.push_back(buffer->Line);
    return;
  }
  std::vector<std::string> out;
  out.reserve(lines_.size() + 2);
  bool skipping = false;
  for (std::string& line : lines_) {
    int32_t h;
    const bool header = ParsePropertyHeader(line, h);
    // Drops everything behind a header of n up to the next header, including stray lines that
    // belong to no property.
    if (skipping && !header) continue;
    skipping = false;
    if (header && h == n) {
      skipping = true;
      if (!buffer) continue;
      // The old header line is kept as it was written; just the line behind it is replaced.
      out.push_back(std::move(line));
      if (!buffer->Line.empty()) out.push_back(buffer->Line);
      continue;
    }
    out.push_back(std::move(line));
  }
  lines_ = std::move(out);
  // Lines after the record may have moved, so the positions in the index have to be built again.
  IndexHeaders();
}

// Where a number has several headers, emplace keeps the first position, in line with
// FindRecordLine.
void PropertyStoreEdit::IndexHeaders() {
  headers_.clear();
  int32_t h;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (ParsePropertyHeader(lines_[i], h)) headers_.emplace(h, i);
}

void PropertyStoreEdit::Write(int32_t n, const TPropertyBuffer& buffer) { Copy(n, &buffer); }
void PropertyStoreEdit::Delete(int32_t n) { Copy(n, nullptr); }

bool PropertyStoreEdit::Has(int32_t n, bool nonEmpty) const {
  const auto it = headers_.find(n);
  if (it == headers_.end()) return false;
  int32_t h;
  const size_t i = it->second + 1;
  // With nonEmpty set, a header counts only if a line that is not itself a header follows it.
  return !nonEmpty || (i < lines_.size() && !ParsePropertyHeader(lines_[i], h));
}

// Works on the lines in memory, so records added in this edit but not yet committed count as used.
int32_t PropertyStoreEdit::NextNumber() const {
  int32_t high = 0;
  for (const auto& [n, i] : headers_)
    if (InRange(n) && n > high) high = n;
  return high + 1;
}

bool PropertyStoreEdit::Commit() {
  if (!changed_) return true;
  // The backup gets the text as it was loaded and must succeed before the store is touched. After
  // a failure changed_ stays set, so a later Commit tries again.
  if (existed_ && !ReplaceFile(kPropertyBackupName, original_)) return false;
  if (!ReplaceFile(kPropertyStoreName, JoinLines(lines_))) return false;
  // The text just written becomes the base, so a second Commit backs up the result of this one.
  original_ = JoinLines(lines_);
  existed_ = true;
  changed_ = false;
  return true;
}

// Each call loads and rewrites the whole store. Many changes in a row are better made through one
// PropertyStoreEdit with a single Commit.
void WritePropertyRecord(int32_t n, const TPropertyBuffer& buffer) {
  PropertyStoreEdit edit;
  edit.Write(n, buffer);
  edit.Commit();
}

void DeletePropertyRecord(int32_t n) {
  PropertyStoreEdit edit;
  edit.Delete(n);
  edit.Commit();
}

void WriteReliefPropertyLine(int32_t n, const std::string& values) {
  // The buffer starts empty, so the RELIEF line replaces whatever property the object had.
  TPropertyBuffer buffer;
  SetPropertyLine(buffer, "RELIEF", values);
  WritePropertyRecord(n, buffer);
}

int16_t ReliefObjectKind(int32_t n) {
  TPropertyBuffer buffer;
  ReadPropertyRecord(n, buffer);
  if (buffer.Line.size() < 6) return kKindNone;
  for (const KeywordRow& r : kKeywords)
    if (buffer.Line.compare(0, 6, r.keyword) == 0) return r.kind;
  return kKindNone;
}

// --- Values text ------------------------------------------------------------------------

bool IsNumberChar(char c) {
  // The comma belongs to a number run although ParseReal does not accept it: "1,5" is taken as one
  // piece and gives the fallback, not 1 and then 5.
  return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.';
}

namespace {

// A decimal real with the point as separator, the whole run or nothing.
bool ParseReal(const std::string& run, double& value) {
  size_t i = 0;
  // The form is checked by hand because strtod would accept the front part of a run such as "1-2".
  // ".5" and "5." pass; "-" and "1.2.3" do not.
  if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < run.size(); ++i) {
    if (run[i] >= '0' && run[i] <= '9') ++digits;
    else if (run[i] == '.' && !point) point = true;
    else return false;
  }
  if (digits == 0) return false;
  value = std::strtod(run.c_str(), nullptr);
  // A run of digits too long for a double becomes infinite and is refused here.
  return std::isfinite(value);
}

}  // namespace

double TakeNumber(std::string& values, double fallback) {
  size_t start = 0;
  while (start < values.size() && !IsNumberChar(values[start])) ++start;
  // Without any number character the text stays untouched, so later calls also return their
  // fallback.
  if (start == values.size()) return fallback;
  size_t end = start;
  while (end < values.size() && IsNumberChar(values[end])) ++end;
  double v = fallback;
  if (!ParseReal(values.substr(start, end - start), v)) v = fallback;
  // The run is removed even if it was no valid number, which keeps the following values in their
  // places. " 12.5 7" gives 12.5 and leaves " 7".
  values.erase(0, end);
  return v;
}

double TakeReal(std::string& values) { return TakeNumber(values, 0); }

uint8_t TakeByte(std::string& values) {
  const double v = std::nearbyint(TakeReal(values));
  // The range is tested before the cast, as converting a value that does not fit is undefined. 256
  // gives 0.
  return v >= 0 && v <= 255 ? uint8_t(v) : 0;
}

uint8_t TakeByteOr(std::string& values, uint8_t fallback) {
  const double v = std::nearbyint(TakeNumber(values, fallback));
  // Here a value out of range gives the fallback, just as a missing or malformed one does.
  return v >= 0 && v <= 255 ? uint8_t(v) : fallback;
}

int16_t TakeSmallInt(std::string& values) {
  const double v = std::nearbyint(TakeReal(values));
  // The limit is strict on both sides: 32766 passes, while 32767 and -32767 give 0.
  return std::fabs(v) < 32767 ? int16_t(v) : 0;
}

void TakeText(std::string& values, std::string& text) {
  size_t i = 0;
  while (i < values.size() && values[i] == ' ') ++i;
  text.clear();
  if (i == values.size()) return;
  size_t rest;
  // An empty quoted text is consumed like any other, or the text values
  // after it would all read it again.
  bool quoted = false;
  if (values[i] == '"') {
    quoted = true;
    const size_t close = values.find('"', i + 1);
    // A quoted text may contain blanks and ends at the next quote, or at the end of the values if
    // none follows. From "a b" in quotes followed by 7 the text is a b.
    text = values.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    rest = close == std::string::npos ? values.size() : close + 1;
  } else {
    const size_t blank = values.find(' ', i);
    text = values.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
    // The blank that ends an unquoted text is removed with it, whereas the one behind a closing
    // quote stays.
    rest = blank == std::string::npos ? values.size() : blank + 1;
  }
  if (!text.empty() || quoted) values.erase(0, rest);
}

// The text must not contain a quote itself, because TakeText ends at the next one.
std::string QuoteText(const std::string& text) { return "\"" + text + "\""; }

std::string ValueText(double value) {
  std::string s;
  // The value passes through float, so digits beyond single precision are lost in the text.
  RealToText(0, 3, s, float(value));
  return s;
}

std::string FixedValueText(double value) {
  std::string s;
  RealToText(8, 3, s, float(value));
  return s;
}

// --- Tags, markers, shapes --------------------------------------------------------------

int32_t ObjectNumberFromZ(float z) {
  const double a = -(double(z) + 1000.0);
  // Z -1005 gives object 5. Z -1000 and Z -33000 lie on the open limits and give -1, as do the
  // contour markers -1, -2 and -4. A Z such as -1000.3 rounds to 0, which is why several callers
  // test for n <= 0.
  if (a > 0 && a < 32000) return int32_t(std::nearbyint(a));
  return -1;
}

void SetObjectTag(TElementRec& record, int32_t n) {
  // The reverse of ObjectNumberFromZ: object 5 gets Z -1005. Without a positive number the record
  // keeps its Z.
  if (n > 0) record.Z = -float(1000 + n);
}

constexpr int32_t kEscCheckEvery = 32;

void TagContoursWithProperty(const std::string& file, const std::string& keyword,
                             const std::string& values, bool storeRelief) {
  // One edit serves all contours, so the store is loaded once and written once at the end.
  PropertyStoreEdit store;
  TPropertyBuffer buffer;
  SetPropertyLine(buffer, keyword, values);
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 2);
  // The store is not committed when the element file does not open, as nothing was tagged.
  if (h == 0) {
    AllocRecordBuffer(1, 0);
    return;
  }
  const int32_t total = int32_t(FileSize(ElementFiles[h]));
  int32_t position = 0, moves = 0, next = 0;
  bool aborted = false;
  uint16_t n = 0;
  // A full block means that more may follow. When the record count is a multiple of the block
  // size, the last round reads nothing and ends the loop.
  do {
    SeekElementFile(h, position);
    ReadElementRecords(h, kElementBlock, n);
    for (uint16_t i = 0; i < n && !aborted; ++i) {
      TElementRec& r = ElementBuffer[i];
      if (r.Op != kOpMove) continue;
      // The bar opens at the tenth contour, so files with nine or fewer show none.
      if (++moves == 10) OpenProgressBar(total);
      if (moves >= 10) AdvanceProgressBar(position + i);
      int32_t object = ObjectNumberFromZ(r.Z);
      if (object == -1) {
        // The store is searched for a free number just once, then the number counts up. With 7 as
        // the highest, the first two untagged contours get 8 and 9.
        next = next == 0 ? store.NextNumber() : next + 1;
        object = next;
        SetObjectTag(r, object);
      }
      store.Write(object, buffer);
      if (storeRelief) StoreObjectRelief(object);
      // Every check pumps the window's messages, which costs about as much
      // as tagging dozens of contours; a look every 32 objects still answers
      // Esc at once.
      if (moves % kEscCheckEvery == 0) aborted = CheckEscAbort();
    }
    // Reading has moved the file on, so it must go back to the start of the block to write it in
    // place. This also happens after Esc, so tags already set are not lost.
    SeekElementFile(h, position);
    uint16_t written = 0;
    WriteElementRecords(h, n, written);
    position += n;
  } while (n == kElementBlock && !aborted);
  CloseFile(h);
  AllocRecordBuffer(1, 0);
  // Also runs after Esc, so that contours tagged up to then find their records in the store.
  store.Commit();
}

namespace {

// Gathers the shapes met in a file. A contour is judged when the next one starts or the file ends,
// and its result is added to flags; number holds the object or marker of the latest contour that
// supplied one.
struct ContourScan {
  uint8_t flags = 0;
  int32_t number = 0;
  bool haveFirst = false, firstIsMove = false;
  TElementRec first{};
  int64_t firstIndex = 0;
  bool haveLast = false;
  TElementRec last{};
  int64_t lastIndex = 0;

  void CloseOff() {
    // Pieces that do not begin with a move-to, or that have no point behind it, add nothing.
    if (!haveFirst || !firstIsMove || !haveLast) return;
    // A move-to followed by one record at exactly the same place is a point. A longer path that
    // returns to its start goes on to the distance test below.
    if (lastIndex == firstIndex + 1 && last.X == first.X && last.Y == first.Y) {
      flags |= kShapePoint;
      const int32_t object = ObjectNumberFromZ(first.Z);
      if (object > 0) number = object;
      return;
    }
    if (lastIndex <= firstIndex) return;
    const double dx = double(last.X) - first.X, dy = double(last.Y) - first.Y;
    // Ends less than 0.001 apart count as closed; the end points (0,0) and (0.0006,0.0006) are
    // about 0.00085 apart and pass.
    flags |= std::sqrt(dx * dx + dy * dy) < 0.001 ? kShapeClosed : kShapeOpen;
    // Once different shapes have been met, later contours no longer change the number.
    if (flags != kShapeClosed && flags != kShapeOpen) return;
    const double rounded = std::nearbyint(first.Z);
    // These are the Z values that ApplyContourMarker writes for its markers other than 3; they are
    // reported as negative numbers, apart from the positive object numbers.
    if (rounded == -4 || rounded == -2 || rounded == -1) {
      number = int32_t(rounded);
    } else {
      const int32_t object = ObjectNumberFromZ(first.Z);
      if (object > 0) number = object;
    }
  }
  void Point(const TElementRec& r, int64_t index) {
    last = r;
    lastIndex = index;
    haveLast = true;
  }
  void Start(const TElementRec& r, int64_t index, bool isMove) {
    // The finished contour has to be judged before its first and last records are overwritten.
    CloseOff();
    first = r;
    firstIndex = index;
    haveFirst = true;
    firstIsMove = isMove;
    haveLast = false;
  }
};

}  // namespace

uint8_t FindContourObject(const std::string& file, uint8_t mode, int32_t& number) {
  ContourScan scan;
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 0);
  if (h != 0) {
    int64_t index = 0;
    uint16_t n = 0;
    do {
      ReadElementRecords(h, kElementBlock, n);
      for (uint16_t i = 0; i < n; ++i) {
        const TElementRec& r = ElementBuffer[i];
        ++index;
        // The order of these tests matters. A draw record with Z at or below -10000 starts a new
        // piece instead of extending the contour, and CloseOff later ignores that piece. Op 12
        // clears the shapes found so far in mode 0 and counts as a point in mode 1.
        if (r.Op == kOpDraw && r.Z > -10000) scan.Point(r, index);
        else if (r.Op == kOpDraw) scan.Start(r, index, false);
        else if (r.Op == kOpMove) scan.Start(r, index, true);
        else if (r.Op == 12 && mode == 0) scan.flags = 0;
        else if (r.Op == 12 && mode == 1) scan.Point(r, index);
      }
    } while (n == kElementBlock && scan.flags != 3);
    CloseFile(h);
  }
  AllocRecordBuffer(1, 0);
  // No further start follows the last contour, so it is judged here, before the results are read.
  scan.CloseOff();
  number = scan.number;
  return scan.flags;
}

uint8_t IsSingleContourFile(const std::string& file) {
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 0);
  uint16_t n = 0;
  uint8_t result = 0;
  if (h != 0) {
    ReadElementRecords(h, kElementBlock, n);
    CloseFile(h);
    // Judged by the first block alone: more than three records give 1, exactly two give 2, and
    // anything else 0.
    result = n > 3 ? 1 : n == 2 ? 2 : 0;
    int moves = 0;
    for (uint16_t i = 0; i < n; ++i)
      if (ElementBuffer[i].Op == kOpMove) ++moves;
    // More than one move-to overrules the count; a block without any keeps its result.
    if (moves > 1) result = 0;
  }
  AllocRecordBuffer(1, 0);
  return result;
}

uint8_t SelectionShape(const std::string& file) {
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 0);
  uint8_t result = 0;
  if (h != 0) {
    uint16_t n = 0;
    ReadElementRecords(h, kElementBlock, n);
    CloseFile(h);
    int moves = 0;
    for (uint16_t i = 0; i < n; ++i)
      if (ElementBuffer[i].Op == kOpMove) ++moves;
    // Exactly one move-to is required here. Four to 32765 records give 1, two give 2, and three
    // give 0.
    if (moves == 1) result = n >= 4 && n <= 32765 ? 1 : n == 2 ? 2 : 0;
  }
  AllocRecordBuffer(1, 0);
  return result;
}

namespace {

// Opens the element file for reading and writing and hands every move-to
// record to `change`, writing each block back in place.
template <typename F>
void ChangeMoveRecords(const std::string& file, F change) {
  // The buffer is requested before the open and released at the end whether or not the file
  // opened.
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 2);
  if (h != 0) {
    int32_t position = 0;
    uint16_t n = 0;
    do {
      // Position stays at the start of the block until it has been written back, since both seeks
      // use it. Records that are not move-tos go back unchanged.
      SeekElementFile(h, position);
      ReadElementRecords(h, kElementBlock, n);
      for (uint16_t i = 0; i < n; ++i)
        if (ElementBuffer[i].Op == kOpMove) change(ElementBuffer[i]);
      SeekElementFile(h, position);
      uint16_t written = 0;
      WriteElementRecords(h, n, written);
      position += n;
    } while (n == kElementBlock);
    CloseFile(h);
  }
  AllocRecordBuffer(1, 0);
}

}  // namespace

void ApplyContourMarker(const std::string& file, uint8_t marker) {
  static constexpr float kMarkerZ[5] = {0, -1.0f, -2.0f, 0.0f, -4.0f};
  // Keeps the index inside the table, whose entry 0 is not used. Marker 3 sets Z to 0. As object
  // tags live in the same Z, any marker also removes the contour's link to its object.
  if (marker < 1 || marker > 4) return;
  ChangeMoveRecords(file, [&](TElementRec& r) { r.Z = kMarkerZ[marker]; });
}

bool SelectionHasRecords() {
  const std::string selection = platform::FindFileCaseInsensitive(kSelectionFile);
  int64_t size = 0;
  if (!selection.empty()) {
    std::error_code ec;
    size = int64_t(std::filesystem::file_size(selection, ec));
    // A file whose size cannot be read counts as empty.
    if (ec) size = 0;
  }
  return SelectionActive != 0 && size >= int64_t(sizeof(TElementRec));
}

void SetContourMarker(const std::string& file, uint8_t marker) {
  if (!SelectionHasRecords()) {
    ShowError(kNoSelectionText);
    return;
  }
  if (marker == kMarkerCutInside || marker == kMarkerCutOutside) {
    int32_t number = 0;
    // The result must be exactly the closed flag, so a single open contour or point among closed
    // ones is enough to refuse the marker.
    if (FindContourObject(kSelectionFile, 0, number) != kShapeClosed) {
      ShowError(kClosedContoursOnlyText);
      return;
    }
  }
  DrawElementFile(file, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  // The marker must be written before the selection returns to the layer, as the records go back
  // with it.
  ApplyContourMarker(file, marker);
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
}

// --- Relief objects --------------------------------------------------------------------

std::string ObjectReliefFileName(int32_t n) {
  char buf[16];
  // Object 12 gives the name "RO000012.TMR" in the work folder.
  std::snprintf(buf, sizeof buf, "%06d", int(n));
  return WorkFolder + "RO" + buf + ".TMR";
}

void StoreObjectRelief(int32_t n) {
  if (n <= 0) return;
  const std::string target = ObjectReliefFileName(n);
  const std::string work = platform::FindFileCaseInsensitive(kObjectReliefWorkName);
  std::error_code ec;
  if (!work.empty()) {
    // The work file is moved and not copied, so it serves one object. An existing target is
    // replaced under its present spelling, which avoids a second file that differs just in case.
    std::filesystem::rename(work, ExistingName(target), ec);
    if (ec) {
      PendingErrorCode = kErrRename;
      AppendLogLine(0, "IOFehler ReName " + std::string(kObjectReliefWorkName));
    }
  } else {
    const std::string old = platform::FindFileCaseInsensitive(target);
    // Without a new relief the object's old one is removed, so that no outdated relief stays tied
    // to its number.
    if (!old.empty()) std::filesystem::remove(old, ec);
  }
}

// --- Drawing file transfer ------------------------------------------------------------

void AllocObjectNumberList() {
  // A list left from an earlier transfer is freed first, so a repeated call starts empty.
  delete ObjectNumberList;
  ObjectNumberList = new TObjectNumberList;
}

void FreeObjectNumberList() {
  delete ObjectNumberList;
  ObjectNumberList = nullptr;
}

void CollectObjectNumber(float z) {
  if (!ObjectNumberList) return;
  const int32_t n = ObjectNumberFromZ(z);
  if (n <= 0) return;
  // The set lets each number in once, however many contours carry it.
  if (!ObjectNumberList->Listed.insert(n).second) return;
  ObjectNumberList->Old.push_back(n);
  // Old and New run in parallel. Until a merge assigns other numbers, each number maps to itself.
  ObjectNumberList->New.push_back(n);
}

int32_t MergedObjectNumber(int32_t old) {
  if (ObjectNumberList)
    for (size_t i = 0; i < ObjectNumberList->Old.size(); ++i)
      if (ObjectNumberList->Old[i] == old) return ObjectNumberList->New[i];
  return old;
}

void RenumberObjectTags(const std::string& file) {
  if (!ObjectNumberList) return;
  ChangeMoveRecords(file, [](TElementRec& r) {
    const int32_t old = ObjectNumberFromZ(r.Z);
    // To be run once per file. If a merge turned 5 into 9 and 9 into 10, a second run would move
    // the former 5 on to 10.
    if (old > 0) SetObjectTag(r, MergedObjectNumber(old));
  });
}

std::string ObjectPropertiesBlock() {
  std::string block;
  if (!ObjectNumberList) return block;
  std::string bytes;
  ReadWholeFile(kPropertyStoreName, bytes);
  const std::vector<std::string> lines = SplitLines(bytes);
  // The property line of the first header of each number, found in one pass.
  std::unordered_map<int32_t, std::string> records;
  int32_t h, next;
  for (size_t i = 0; i < lines.size(); ++i) {
    // As in FindRecordLine, the first header of a number wins and later ones are ignored.
    if (!ParsePropertyHeader(lines[i], h) || records.count(h)) continue;
    const bool line = i + 1 < lines.size() && !ParsePropertyHeader(lines[i + 1], next);
    records.emplace(h, line ? lines[i + 1] : std::string());
  }
  for (int32_t n : ObjectNumberList->Old) {
    // A listed number gets its header even if the store has no record for it; the property line is
    // then left out.
    block += PropertyHeaderLine(n) + "\r\n";
    const auto it = records.find(n);
    if (it != records.end() && !it->second.empty()) block += it->second + "\r\n";
  }
  return block;
}

void WriteObjectProperties(TFileVar& file) {
  const std::string block = ObjectPropertiesBlock();
  uint32_t written = 0;
  if (!block.empty()) BlockWrL(file, block.data(), uint32_t(block.size()), written);
}

void ExtractObjectProperties(TFileVar& file, int32_t first, int32_t last, bool merge) {
  std::string block;
  char piece[10000];
  // Both limits are byte positions and last is included. A short read goes on from where it
  // stopped, and a read of nothing ends the loop with what was collected.
  for (int32_t at = first; at <= last;) {
    const uint32_t want = uint32_t(std::min<int32_t>(last - at + 1, int32_t(sizeof piece)));
    Seek(file, at);
    uint32_t got = 0;
    BlockRdL(file, piece, want, got);
    if (got == 0) break;
    block.append(piece, got);
    at += int32_t(got);
  }
  // An empty range still gets here with an empty block, which without merge leaves an empty store.
  ExtractObjectProperties(block, merge);
}

void ExtractObjectProperties(const std::string& block, bool merge) {
  if (!merge) {
    std::string old;
    // The old store goes into the backup before the block takes its place as a whole.
    if (ReadWholeFile(kPropertyStoreName, old)) ReplaceFile(kPropertyBackupName, old);
    ReplaceFile(kPropertyStoreName, block);
    return;
  }
  ReplaceFile(kPropertyMergeName, block);
  if (!ObjectNumberList) AllocObjectNumberList();
  *ObjectNumberList = TObjectNumberList{};
  const std::vector<std::string> lines = SplitLines(block);
  PropertyStoreEdit store;
  for (size_t i = 0; i < lines.size(); ++i) {
    int32_t old;
    // The property line behind a refused header is no header either, so the next round passes over
    // it.
    if (!ParsePropertyHeader(lines[i], old) || !InRange(old)) continue;
    // If a number occurs twice in the block, its first record is used.
    if (!ObjectNumberList->Listed.insert(old).second) continue;
    TPropertyBuffer buffer;
    int32_t h;
    if (i + 1 < lines.size() && !ParsePropertyHeader(lines[i + 1], h)) buffer.Line = lines[++i];
    // A number stays unless the store already has a property line for it. With 8 as the highest
    // and 5 taken, an incoming 5 becomes 9; an incoming 9 after it then finds 9 in use and becomes
    // 10.
    const int32_t now = store.Has(old, true) ? store.NextNumber() : old;
    ObjectNumberList->Old.push_back(old);
    ObjectNumberList->New.push_back(now);
    // Written at once, so that the checks for the next record already see this number as used.
    store.Write(now, buffer);
  }
  store.Commit();
}

}  // namespace zarn
