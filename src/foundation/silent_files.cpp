/*
 * Calls the unchecked file primitives, takes the result they leave in LastIOResult and turns a
 * non-zero one into a code in ReliefState. Success leaves that state as it was, so a chain of
 * operations can be run and tested once at the end; a later failure overwrites the earlier code.
 * RenameFileQuiet also reads the state, so a positive code left from an earlier chain must be
 * cleared first or the move is skipped. The path and number helpers further down hand back their
 * results directly.
 */
#include "foundation/silent_files.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/files.h"

namespace zarn {

int16_t ReliefState = 0;

namespace {

// Reads and clears the I/O result; a failure sets the relief state.
bool QuietFailed(int16_t code) {
  // The result is taken and zeroed together, so one failure is not counted again against the next
  // operation.
  const int16_t io = LastIOResult;
  LastIOResult = 0;
  if (io == 0) return false;
  ReliefState = code;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t ClampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void CloseFileQuiet(TFileVar& f) {
  LastIOResult = 0;
  unchecked::Close(f);
  QuietFailed(kErrCloseOrAssign);
}

void ResetFileQuiet(TFileVar& f, uint32_t recordSize, uint8_t fileMode) {
  LastIOResult = 0;
  // FileMode is shared by later opens, so 2 is put back right after the call, whether it worked or
  // not.
  FileMode = fileMode;
  unchecked::Reset(f, recordSize);
  FileMode = 2;
  QuietFailed(kErrReset);
}

bool ResetTextQuiet(TFileVar& f) {
  FileMode = 0;
  unchecked::ResetText(f);
  FileMode = 2;
  return !QuietFailed(kErrReset);
}

void RewriteFileQuiet(TFileVar& f, uint32_t recordSize) {
  LastIOResult = 0;
  unchecked::Rewrite(f, recordSize);
  QuietFailed(kErrRewrite);
}

void BlockReadQuiet(TFileVar& f, void* buffer, uint32_t count, uint32_t& countRead) {
  countRead = 0;
  const uint32_t n = unchecked::BlockRead(f, buffer, count);
  // The count never exceeds the request, so it can bound a walk through the buffer; after an error
  // it stays 0 even if the primitive reported some records.
  if (!QuietFailed(kErrBlock)) countRead = std::min(n, count);
}

void BlockWriteQuiet(TFileVar& f, const void* buffer, uint32_t count, uint32_t& countWritten) {
  countWritten = 0;
  const uint32_t n = unchecked::BlockWrite(f, buffer, count);
  if (!QuietFailed(kErrBlock)) countWritten = std::min(n, count);
}

uint64_t BlockReadPiecesQuiet(TFileVar& f, void* const* parts, uint32_t partCount,
                              uint32_t recordsEach) {
  const uint64_t n = unchecked::BlockReadPieces(f, parts, partCount, recordsEach);
  return QuietFailed(kErrBlock) ? 0 : n;
}

uint64_t BlockWritePiecesQuiet(TFileVar& f, const void* const* parts, uint32_t partCount,
                               uint32_t recordsEach) {
  const uint64_t n = unchecked::BlockWritePieces(f, parts, partCount, recordsEach);
  return QuietFailed(kErrBlock) ? 0 : n;
}

void ReadLineQuiet(TFileVar& f, std::string& s, int32_t maxLength) {
  s.clear();
  // The loop counts stored characters. With a limit of 3, "ABCDE" and its LF give "ABC", and the
  // next call starts on the following line; with a limit of 255 a longer line is left half read
  // and the next call continues it.
  const size_t limit = size_t(std::clamp(maxLength, 0, 255));
  // The end test reports a file that is not open, which also ends the loop.
  while (s.size() < 255) {
    const bool atEnd = unchecked::Eof(f);
    QuietFailed(kErrReadLine);
    if (atEnd) return;
    char c = 0;
    const bool got = unchecked::ReadChar(f, c);
    if (QuietFailed(kErrReadLine) || !got) continue;
    if (c == '\n') return;
    if (c == '\r') continue;
    if (s.size() < limit) s += c;
  }
}

void DeleteFileQuiet(const std::string& name) {
  // A missing file is no error: the relief state stays as it is.
  if (!FileExistsQuiet(name)) return;
  TFileVar f;
  f.name = name;
  unchecked::Erase(f);
  QuietFailed(kErrReset);
}

void RenameFileQuiet(const std::string& oldName, const std::string& newName) {
  // A positive state blocks the move; then the target is left alone too.
  if (ReliefState > 0) return;
  // An empty name counts as a failed rename and never reaches the platform call.
  if (oldName.empty() || newName.empty() ||
      platform::RenameReplacing(oldName, newName) != 0)
    ReliefState = kErrRename;
}

bool FileExistsQuiet(const std::string& name) { return IsFilePresent(name); }

bool FileExistsPath(const std::string& name) { return IsFilePresent(name); }

int32_t FindFirstQuiet(const std::string& path, int32_t attrMask, TSearchRec& rec) {
  // The value -1 marks a record without a running search; while it stands, FindNextQuiet reports
  // no match and FindCloseQuiet does nothing.
  rec.time = -1;
  return SearchFirst(path, attrMask, rec);
}

int32_t FindNextQuiet(TSearchRec& rec) { return rec.time == -1 ? -1 : SearchNext(rec); }

void FindCloseQuiet(TSearchRec& rec) {
  if (rec.time != -1) SearchClose(rec);
}

int32_t GetFileSizeQuiet(const std::string& name) {
  LastIOResult = 0;
  if (name.empty()) return 0;
  TSearchRec rec;
  // An empty file gives 0 as well, so the size cannot tell whether the file exists.
  if (FindFirstQuiet(name, kAttrAnyFile, rec) != 0) return 0;
  const int32_t size = ClampToInt32(rec.size);
  FindCloseQuiet(rec);
  return size;
}

void ExpandPathQuiet(const std::string& name, std::string& path) { path = ExpandPath(name); }

void NameWithoutExtQuiet(const std::string& path, std::string& name) {
  std::string file;
  GetPathPart(path, 'D', file);
  // The folder's length is counted off the host path, so both must agree up to that point:
  // "/work/part.v2.txt" loses 6 characters, then everything from the first dot, leaving "part".
  name = platform::ToHostPath(path).substr(file.size());
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
}

void FileNamePart(const std::string& path, char letter, std::string& part) {
  // The output is emptied before the path is read, so the two must not be the same string.
  part.clear();
  if (letter == 'D' || letter == 'E')
    GetPathPart(path, letter, part);
  else if (letter == 'N')
    NameWithoutExtQuiet(path, part);
}

void SplitPathQuiet(const std::string& path, std::string& folder, int32_t folderMax,
                    int32_t extensionMax, std::string& extension, int32_t nameMax,
                    std::string& name) {
  // A negative maximum counts as 0. The extension's dot is counted too: 4 turns ".html" into
  // ".htm".
  auto cut = [](std::string& s, int32_t max) {
    if (max < 0) max = 0;
    if (s.size() > size_t(max)) s.resize(size_t(max));
  };
  FileNamePart(path, 'D', folder);
  cut(folder, folderMax);
  FileNamePart(path, 'E', extension);
  cut(extension, extensionMax);
  FileNamePart(path, 'N', name);
  cut(name, nameMax);
}

void MakeBakNameQuiet(const std::string& path, std::string& bakPath) {
  std::string folder, name;
  FileNamePart(path, 'D', folder);
  NameWithoutExtQuiet(path, name);
  // The output is written last, so it may be the same string as the path.
  bakPath = folder + name + ".BAK";
}

double StrToFloatQuiet(const std::string& s, int32_t& errorPos) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // Error positions still count from the start of s, blanks included: two blanks followed by
  // "1.5x" give 6.
  const size_t start = i;
  // `at` is at most the text's length: one past the end when it stops early.
  auto fail = [&](size_t at) {
    errorPos = int32_t(at + 1);
    return 0.0;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, while "." alone fails at
  // position 2.
  if (digits == 0) return fail(i);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return fail(i);
  }
  if (i < s.size()) return fail(i);
  // from_chars takes no "+" and no bare leading "." after a sign on every
  // library, so the text is put in its plain form first.
  std::string text = s.substr(start);
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.erase(0, 1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A well-formed number outside the double range ends here: "1e999" gives position 5, its last
  // character.
  if (ec != std::errc() || end != text.data() + text.size()) {
    errorPos = int32_t(s.size());
    return 0.0;
  }
  errorPos = 0;
  return negative ? -value : value;
}

int32_t DiskFreeClamped(int32_t drive) {
  const int64_t bytes = DiskFreeBytes(drive);
  // Only the upper end is limited; a result of -1 would pass through unchanged.
  return bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
}

// Limited before the cast, so 3000000000 gives 2147483647 and not a negative number.
int32_t AvailablePhysicalMemory() { return int32_t(std::min<uint32_t>(GetFreeMemory(), INT32_MAX)); }

}  // namespace zarn
