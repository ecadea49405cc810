/*
 * Gives the program file access in two layers. The primitives in `unchecked` do the system calls
 * and leave a failure code in LastIOResult; the wrappers outside it call a primitive, take that
 * code, set PendingErrorCode and write a log line. A TFileVar carries the descriptor, its mode and
 * the read-ahead of text input, so anything that moves the descriptor must also drop that
 * read-ahead. Success does not clear PendingErrorCode, so a caller who wants to judge a sequence
 * sets it to 0 first. The session log at the end appends through its own descriptor, which lets
 * the error path use it without calling itself.
 */
#include "foundation/checked_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/file_stops.h"

namespace zarn {

// Set by a failing wrapper and kept through later successes, so it tells that something failed
// since it was last cleared.
int32_t PendingErrorCode = 0;
// Read by unchecked::Reset: 0 opens for reading, 1 for writing, 2 for both. The wrappers that
// change it put 2 back.
uint8_t FileMode = 2;
// Holds a failure until CheckIOResult takes it. A successful primitive does not clear it, so an
// unchecked failure is reported by the next wrapper that checks.
int16_t LastIOResult = 0;

namespace {

constexpr size_t kTextBufferSize = 4096;
constexpr const char* kLogName = "MENUREC.TXT";
constexpr const char* kAbortMark = ": AbbruchEsc";

void SetIo(int16_t code) { LastIOResult = code; }
void SetIoErrno(int err) { LastIOResult = platform::DosErrorFromErrno(err); }

// Every wrapper: check the I/O result, and on failure set the code and log.
bool Failed(int32_t code, const std::string& logText) {
  // The check also clears the code, so a failure is reported once and does not reach the next
  // operation.
  if (CheckIOResult() == 0) return false;
  PendingErrorCode = code;
  AppendLogLine(0, logText);
  return true;
}

// The same for the transfers that run once per row of a large file: the
// log text is only put together when there is something to log.
template <typename MakeText>
bool FailedLazily(int32_t code, MakeText&& makeText) {
  // Only looks at the code without clearing it, so that Failed can still find and take it.
  if (LastIOResult == 0) return false;
  return Failed(code, makeText());
}

// Log texts stand behind one double quote and a blank.
std::string Arrow(const std::string& what) { return "\" " + what; }

// Drops read-ahead but keeps the buffer's memory. Without this after a seek or an open, text input
// would go on with bytes from the old position.
void ResetBuffer(TFileVar& f) {
  f.bufferPos = 0;
  f.bufferEnd = 0;
  f.atEnd = false;
}

// Does not close the descriptor; the caller must have done so, or it is lost. The name stays, so
// the variable can be opened again.
void Forget(TFileVar& f) {
  f.fd = -1;
  f.mode = FileOpenMode::Closed;
  f.text = false;
  f.buffer.clear();
  f.buffer.shrink_to_fit();
  ResetBuffer(f);
}

// 3 when the folder of the path does not exist, else 2.
int16_t MissingFileCode(const std::string& name) {
  const std::string host = platform::ToHostPath(name);
  const size_t slash = host.rfind('/');
  // A bare name, or one directly below the root, has no folder that could be missing.
  if (slash == std::string::npos || slash == 0) return kIoFileNotFound;
  return platform::FindFileCaseInsensitive(host.substr(0, slash)).empty() ? kIoPathNotFound
                                                                           : kIoFileNotFound;
}

// Opens a regular file without blocking on special files; -1 with errno set.
int OpenRegular(const std::string& path, int flags, mode_t perms = 0666) {
  // O_NONBLOCK keeps the open of a pipe from waiting for its other end, and O_CLOEXEC keeps the
  // descriptor from programs started later.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, perms);
  if (fd < 0) return -1;
  struct stat st;
  // The check is made on the opened descriptor, so it holds for the very object that will be used,
  // even if the name changes meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    // errno is set after the close, because the close could overwrite it.
    errno = err;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Opens an existing file under its DOS name.
bool OpenExisting(TFileVar& f, int flags) {
  if (!f.IsAssigned()) {
    SetIo(kIoFileNotAssigned);
    return false;
  }
  // Closing first keeps the old descriptor from being lost when f.fd is overwritten below.
  if (f.IsOpen()) unchecked::Close(f);
  const std::string path = platform::FindFileCaseInsensitive(f.name);
  if (path.empty()) {
    SetIo(MissingFileCode(f.name));
    return false;
  }
  const int fd = OpenRegular(path, flags);
  if (fd < 0) {
    SetIoErrno(errno);
    return false;
  }
  // Only the descriptor is set here; the calling primitive fills in record size, text flag and
  // mode.
  f.fd = fd;
  return true;
}

bool CreateFile(TFileVar& f, int flags) {
  if (!f.IsAssigned()) {
    SetIo(kIoFileNotAssigned);
    return false;
  }
  if (f.IsOpen()) unchecked::Close(f);
  const std::string path = platform::ResolvePathForCreate(f.name);
  // Called before the open, because O_TRUNC empties an existing file at that moment.
  platform::BeforeFileChange("create", path.c_str());
  const int fd = OpenRegular(path, flags | O_CREAT | O_TRUNC);
  if (fd < 0) {
    // When creating, ENOENT points to a missing folder, so it is reported as a path error and not
    // as a missing file.
    SetIo(errno == ENOENT ? int16_t(kIoPathNotFound) : platform::DosErrorFromErrno(errno));
    return false;
  }
  f.fd = fd;
  return true;
}

// Reads up to n bytes, retrying short reads; -1 on an error before any byte.
// From the file position, or from byte `at` (which the file position does
// not follow) when it is not negative.
int64_t ReadFully(int fd, uint8_t* out, uint64_t n, int& err, int64_t at = -1) {
  uint64_t done = 0;
  err = 0;
  while (done < n) {
    // A request is split into chunks of at most 1 GiB, and the loop carries on from whatever was
    // really moved.
    const size_t chunk = size_t(std::min<uint64_t>(n - done, 1u << 30));
    const ssize_t got = at < 0 ? ::read(fd, out + done, chunk)
                               : ::pread(fd, out + done, chunk, off_t(at + int64_t(done)));
    if (got < 0) {
      // A signal interrupted the call before any byte came, so the same chunk is asked for again.
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // End of file: the count is short and err stays 0, which is how callers tell it from a
    // failure.
    if (got == 0) break;
    done += uint64_t(got);
  }
  // Failures come back in err alone; the result is what arrived before them.
  return int64_t(done);
}

// The counterpart of ReadFully, with the same meaning of `at`, err and the result.
int64_t WriteFully(int fd, const uint8_t* data, uint64_t n, int& err, int64_t at = -1) {
  uint64_t done = 0;
  err = 0;
  while (done < n) {
    const size_t chunk = size_t(std::min<uint64_t>(n - done, 1u << 30));
    const ssize_t put = at < 0 ? ::write(fd, data + done, chunk)
                               : ::pwrite(fd, data + done, chunk, off_t(at + int64_t(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // A write that moves nothing is treated as a full disk; repeating it could go on forever.
    if (put == 0) {
      err = ENOSPC;
      break;
    }
    done += uint64_t(put);
  }
  return int64_t(done);
}

// Gathered and scattered transfers of `parts` pieces of `bytesEach` bytes at
// the file position, in as few calls as the system allows; the bytes moved.
template <typename Piece, typename Call>
int64_t TransferPieces(int fd, Piece* const* parts, uint32_t partCount, uint64_t bytesEach,
                       int& err, bool writing, Call call) {
  // The early return for a zero size also protects the division by bytesEach below.
  err = 0;
  if (partCount == 0 || bytesEach == 0) return 0;
  // One call moves at most IOV_MAX pieces and well under 2 GiB.
  const uint32_t perCall = uint32_t(std::clamp<uint64_t>(
      std::min<uint64_t>(IOV_MAX, (uint64_t(1) << 30) / bytesEach), 1, IOV_MAX));
  std::vector<iovec> pieces;
  int64_t done = 0;
  uint32_t next = 0;
  uint64_t partDone = 0;  // bytes of parts[next] already moved
  while (next < partCount) {
    pieces.clear();
    for (uint32_t i = next; i < partCount && pieces.size() < perCall; ++i) {
      // Only the first piece of a call can be partly done from the call before; the others start
      // at their first byte.
      const uint64_t skip = i == next ? partDone : 0;
      pieces.push_back(iovec{const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(parts[i])) + skip,
                             size_t(bytesEach - skip)});
    }
    const ssize_t moved = call(fd, pieces.data(), int(pieces.size()));
    if (moved < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // For reading, nothing moved means the end of the file and is no error; for writing it counts
    // as a full disk.
    if (moved == 0) {
      if (writing) err = ENOSPC;
      break;
    }
    done += moved;
    // A call may stop inside a piece. With pieces of 100 bytes and 250 moved, `next` advances by 2
    // and partDone becomes 50, so the next call starts 50 bytes into the third piece.
    uint64_t left = uint64_t(moved) + partDone;
    while (next < partCount && left >= bytesEach) {
      left -= bytesEach;
      ++next;
    }
    partDone = left;
  }
  return done;
}

// Text input: makes at least one byte available; false at the end or on error.
bool FillText(TFileVar& f) {
  // Refilling waits until the buffer is used up, because a read overwrites it from the start.
  if (f.bufferPos < f.bufferEnd) return true;
  // Once the end was seen, no further read is tried until ResetBuffer clears the flag.
  if (f.atEnd) return false;
  if (f.buffer.size() < kTextBufferSize) f.buffer.resize(kTextBufferSize);
  for (;;) {
    const ssize_t got = ::read(f.fd, f.buffer.data(), f.buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // An error also gives false, as the end does; only the code in LastIOResult tells them
      // apart.
      SetIoErrno(errno);
      return false;
    }
    f.bufferPos = 0;
    f.bufferEnd = size_t(got);
    if (got == 0) f.atEnd = true;
    return got > 0;
  }
}

// A closed file and a file open in another way get different codes. Text readers pass through here
// before touching the buffer.
bool CheckTextInput(TFileVar& f) {
  if (!f.IsOpen()) {
    SetIo(kIoFileNotOpen);
    return false;
  }
  if (!f.text || f.mode != FileOpenMode::Input) {
    SetIo(kIoNotOpenForInput);
    return false;
  }
  return true;
}

// Looks at the next byte without consuming it; the caller steps bufferPos once it accepts the
// byte.
bool PeekChar(TFileVar& f, char& c) {
  if (!CheckTextInput(f) || !FillText(f)) return false;
  c = char(f.buffer[f.bufferPos]);
  return true;
}

// Reads one line up to its end (LF, CR LF or a lone CR), handing each byte to
// `take`; the line end is consumed.
template <typename Take>
void ReadTextLine(TFileVar& f, Take take) {
  char c;
  // A last line without a line end simply stops here, and its bytes have already been handed over.
  while (PeekChar(f, c)) {
    ++f.bufferPos;
    if (c == '\n') return;
    if (c == '\r') {
      // The look-ahead refills the buffer if needed, so a CR LF split over two buffers still
      // counts as one line end. After a CR at the end of the file the peek fails without setting a
      // code.
      if (PeekChar(f, c) && c == '\n') ++f.bufferPos;
      return;
    }
    take(c);
  }
}

// Tests only that the file is open. Position and size also work on text files; the block transfers
// refuse those themselves.
bool CheckUntyped(TFileVar& f) {
  if (!f.IsOpen()) {
    SetIo(kIoFileNotOpen);
    return false;
  }
  return true;
}

int64_t BytePosition(TFileVar& f) {
  const off_t pos = ::lseek(f.fd, 0, SEEK_CUR);
  if (pos < 0) {
    SetIoErrno(errno);
    return -1;
  }
  // The descriptor runs ahead of the reader: with 4096 bytes fetched and 100 used, 3996 are
  // pending and the position is 4096 - 3996 = 100.
  if (f.text && f.mode == FileOpenMode::Input) return int64_t(pos) - int64_t(f.bufferEnd - f.bufferPos);
  return int64_t(pos);
}

// For the 32-bit interfaces: larger values stop at INT32_MAX instead of wrapping to negative ones.
int32_t ClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// "#" and n written four wide, blanks in the first three places turned to
// zeros (as a number formatted to width 4 would show them).
std::string FormatLogNumber(int32_t n) {
  // 7 is padded to three blanks and a 7 and becomes "#0007"; 12345 needs no padding and becomes
  // "#12345". The result also serves as the search key for a log line.
  std::string digits = std::to_string(n);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  for (size_t i = 0; i < 3 && i < digits.size(); ++i)
    if (digits[i] == ' ') digits[i] = '0';
  return "#" + digits;
}

// The character-by-character readers: `end` finishes the line, `skip` is dropped.
void ReadLineUntil(TFileVar& f, std::string& s, int32_t maxLength, char end, char skip) {
  s.clear();
  // Whatever the caller asks for, a line keeps between 0 and 255 characters.
  const size_t limit = size_t(std::clamp(maxLength, 0, 255));
  for (;;) {
    const bool atEnd = unchecked::Eof(f);
    // The end test may itself read from the file and fail, so its code is checked before the
    // answer is used.
    if (Failed(kErrReadLine, Arrow("-> ReadLnU()")) || atEnd) return;
    char c = 0;
    const bool got = unchecked::ReadChar(f, c);
    if (Failed(kErrReadLine, Arrow("-> ReadLnU()")) || !got) return;
    // ReadChar has already consumed the end character, so the next call begins behind it.
    if (c == end) return;
    if (c == skip) continue;
    // Characters past the limit are read and dropped, so the next call starts on the next line and
    // not in the rest of this one.
    if (s.size() < limit) s += c;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The file variable.

TFileVar::~TFileVar() {
  // Closes silently: neither the I/O result nor the log learns of a failure here.
  if (fd >= 0) ::close(fd);
}

// Built on the assignment, which closes a descriptor of 0 or above, so fd must start out negative.
TFileVar::TFileVar(TFileVar&& other) noexcept { *this = std::move(other); }

TFileVar& TFileVar::operator=(TFileVar&& other) noexcept {
  if (this == &other) return *this;
  // The descriptor held so far is closed first; it would be lost once the other's is taken over.
  if (fd >= 0) ::close(fd);
  name = std::move(other.name);
  fd = other.fd;
  recordSize = other.recordSize;
  text = other.text;
  mode = other.mode;
  buffer = std::move(other.buffer);
  bufferPos = other.bufferPos;
  bufferEnd = other.bufferEnd;
  atEnd = other.atEnd;
  // Without this both destructors would close the same descriptor number, which might by then
  // belong to another file.
  other.fd = -1;
  other.mode = FileOpenMode::Closed;
  other.name.clear();
  return *this;
}

// ---------------------------------------------------------------------------
// Primitives.

namespace unchecked {

void Reset(TFileVar& f, uint32_t recordSize) {
  int flags;
  switch (FileMode) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      SetIo(kIoInvalidAccessMode);
      return;
  }
  // The record size is a divisor in the position, size and transfer functions, so 0 is refused
  // before anything is opened.
  if (recordSize == 0) {
    SetIo(kIoInvalidAccessMode);
    return;
  }
  if (!OpenExisting(f, flags)) return;
  f.recordSize = recordSize;
  f.text = false;
  // The mode must match the open flags: the block transfers decide from it, not from the
  // descriptor, whether reading or writing is allowed.
  f.mode = FileMode == 0 ? FileOpenMode::Input
                         : (FileMode == 1 ? FileOpenMode::Output : FileOpenMode::InOut);
  ResetBuffer(f);
}

void Rewrite(TFileVar& f, uint32_t recordSize) {
  if (recordSize == 0) {
    SetIo(kIoInvalidAccessMode);
    return;
  }
  // Opened for both directions, so what was written can be read back after a Seek without opening
  // again.
  if (!CreateFile(f, O_RDWR)) return;
  f.recordSize = recordSize;
  f.text = false;
  f.mode = FileOpenMode::InOut;
  ResetBuffer(f);
}

void ResetText(TFileVar& f) {
  if (!OpenExisting(f, O_RDONLY)) return;
  // With a record size of 1, positions and sizes of a text file count bytes.
  f.recordSize = 1;
  f.text = true;
  f.mode = FileOpenMode::Input;
  ResetBuffer(f);
}

void RewriteText(TFileVar& f) {
  if (!CreateFile(f, O_WRONLY)) return;
  f.recordSize = 1;
  f.text = true;
  f.mode = FileOpenMode::Output;
  ResetBuffer(f);
}

void AppendText(TFileVar& f) {
  // The file must already exist; O_APPEND places every write at its current end.
  if (!OpenExisting(f, O_WRONLY | O_APPEND)) return;
  f.recordSize = 1;
  f.text = true;
  f.mode = FileOpenMode::Output;
  ResetBuffer(f);
}

void Close(TFileVar& f) {
  if (!f.IsOpen()) {
    SetIo(kIoFileNotOpen);
    return;
  }
  const int rc = ::close(f.fd);
  // errno is saved before Forget, whose work on the buffer could change it.
  const int err = errno;
  Forget(f);
  // An interrupted close is not reported, and it is not repeated either: the number could already
  // belong to a newly opened file.
  if (rc != 0 && err != EINTR) SetIoErrno(err);
}

void Erase(TFileVar& f) {
  if (!f.IsAssigned()) {
    SetIo(kIoFileNotAssigned);
    return;
  }
  const std::string path = platform::FindFileCaseInsensitive(f.name);
  if (path.empty()) {
    SetIo(MissingFileCode(f.name));
    return;
  }
  struct stat st;
  // lstat looks at a link itself, so a link to a folder can be erased while a real folder is
  // refused.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetIo(kIoAccessDenied);
    return;
  }
  platform::BeforeFileChange("erase", path.c_str());
  if (::unlink(path.c_str()) != 0) SetIoErrno(errno);
}

void Rename(TFileVar& f, const std::string& newName) {
  if (!f.IsAssigned()) {
    SetIo(kIoFileNotAssigned);
    return;
  }
  const std::string source = platform::FindFileCaseInsensitive(f.name);
  if (source.empty()) {
    SetIo(MissingFileCode(f.name));
    return;
  }
  if (newName.empty()) {
    SetIo(kIoFileNotFound);
    return;
  }
  // A rename never replaces another file; only a change of spelling of the
  // same file passes.
  const std::string existing = platform::FindFileCaseInsensitive(newName);
  if (!existing.empty()) {
    struct stat a, b;
    // Equal inode and device mean one and the same file. Renaming a.txt to A.TXT finds a.txt
    // itself under the new name and may go on.
    if (::stat(source.c_str(), &a) != 0 || ::stat(existing.c_str(), &b) != 0 ||
        a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
      SetIo(kIoAccessDenied);
      return;
    }
  }
  const int err = platform::RenameReplacing(source, newName);
  if (err != 0) {
    SetIo(err == ENOENT ? int16_t(kIoPathNotFound) : platform::DosErrorFromErrno(err));
    return;
  }
  // The variable follows the file, so its next open uses the new name. After a failure the old
  // name stays.
  f.name = newName;
}

uint32_t BlockRead(TFileVar& f, void* buffer, uint32_t count) {
  return BlockReadAt(f, -1, buffer, count);
}

uint32_t BlockWrite(TFileVar& f, const void* buffer, uint32_t count) {
  return BlockWriteAt(f, -1, buffer, count);
}

// A negative record: at the file position (only from the two above).
uint32_t BlockReadAt(TFileVar& f, int64_t record, void* buffer, uint32_t count) {
  if (!CheckUntyped(f)) return 0;
  // Only write-only files are refused here; a file opened for both directions passes this test and
  // the one for writing.
  if (f.text || f.mode == FileOpenMode::Output) {
    SetIo(f.text ? kIoInvalidHandle : kIoAccessDenied);
    return 0;
  }
  if (count == 0) return 0;
  int err = 0;
  const int64_t bytes =
      ReadFully(f.fd, static_cast<uint8_t*>(buffer), uint64_t(count) * f.recordSize, err,
                record < 0 ? -1 : record * f.recordSize);
  if (err != 0) SetIoErrno(err);
  // Only whole records count: 10 bytes read with a record size of 4 give 2.
  return uint32_t(uint64_t(bytes) / f.recordSize);
}

uint32_t BlockWriteAt(TFileVar& f, int64_t record, const void* buffer, uint32_t count) {
  if (!CheckUntyped(f)) return 0;
  if (f.text || f.mode == FileOpenMode::Input) {
    SetIo(f.text ? kIoInvalidHandle : kIoAccessDenied);
    return 0;
  }
  if (count == 0) return 0;
  // The change is announced with its byte position before the first byte goes out. Without a
  // record number that position is the current one.
  platform::BeforeFileChange("write", f.name.c_str(),
                             record < 0 ? BytePosition(f) : record * int64_t(f.recordSize));
  int err = 0;
  const int64_t bytes =
      WriteFully(f.fd, static_cast<const uint8_t*>(buffer), uint64_t(count) * f.recordSize, err,
                 record < 0 ? -1 : record * f.recordSize);
  if (err != 0) SetIoErrno(err);
  return uint32_t(uint64_t(bytes) / f.recordSize);
}

uint64_t BlockReadPieces(TFileVar& f, void* const* parts, uint32_t partCount,
                         uint32_t recordsEach) {
  // Fills the parts one after another from the current position. The result counts records over
  // all parts together, so a short file shows as less than partCount * recordsEach.
  if (!CheckUntyped(f)) return 0;
  if (f.text || f.mode == FileOpenMode::Output) {
    SetIo(f.text ? kIoInvalidHandle : kIoAccessDenied);
    return 0;
  }
  int err = 0;
  const int64_t bytes = TransferPieces(f.fd, parts, partCount,
                                       uint64_t(recordsEach) * f.recordSize, err, false,
                                       [](int fd, const iovec* v, int n) { return ::readv(fd, v, n); });
  if (err != 0) SetIoErrno(err);
  return uint64_t(bytes) / f.recordSize;
}

uint64_t BlockWritePieces(TFileVar& f, const void* const* parts, uint32_t partCount,
                          uint32_t recordsEach) {
  if (!CheckUntyped(f)) return 0;
  if (f.text || f.mode == FileOpenMode::Input) {
    SetIo(f.text ? kIoInvalidHandle : kIoAccessDenied);
    return 0;
  }
  // One announcement covers the whole gathered write, however many system calls it takes.
  platform::BeforeFileChange("write", f.name.c_str(), BytePosition(f));
  int err = 0;
  const int64_t bytes = TransferPieces(f.fd, parts, partCount,
                                       uint64_t(recordsEach) * f.recordSize, err, true,
                                       [](int fd, const iovec* v, int n) { return ::writev(fd, v, n); });
  if (err != 0) SetIoErrno(err);
  return uint64_t(bytes) / f.recordSize;
}

void Seek(TFileVar& f, int64_t record) {
  if (!CheckUntyped(f)) return;
  if (record < 0) {
    SetIo(kIoNegativeSeek);
    return;
  }
  // Tested by division, because the product itself could overflow 64 bits: with a record size of
  // 4, anything above INT64_MAX / 4 is refused.
  if (record > INT64_MAX / int64_t(f.recordSize)) {
    SetIo(kIoInvalidAccessMode);
    return;
  }
  if (::lseek(f.fd, off_t(record * int64_t(f.recordSize)), SEEK_SET) < 0) {
    SetIoErrno(errno);
    return;
  }
  // The buffered bytes belong to the old position and must not be served from the new one.
  ResetBuffer(f);
}

int64_t FilePos(TFileVar& f) {
  if (!CheckUntyped(f)) return 0;
  const int64_t pos = BytePosition(f);
  // Rounded down to a whole record: byte 10 with a record size of 4 is record 2.
  return pos < 0 ? 0 : pos / int64_t(f.recordSize);
}

int64_t FileSize(TFileVar& f) {
  if (!CheckUntyped(f)) return 0;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) {
    SetIoErrno(errno);
    return 0;
  }
  // An incomplete record at the end is not counted. Asking for the size does not move the
  // position.
  return int64_t(st.st_size) / int64_t(f.recordSize);
}

void Truncate(TFileVar& f) {
  if (!CheckUntyped(f)) return;
  if (f.mode == FileOpenMode::Input) {
    SetIo(kIoAccessDenied);
    return;
  }
  // The file is cut at the current position, so the caller seeks there first.
  const int64_t pos = BytePosition(f);
  if (pos < 0) return;
  platform::BeforeFileChange("truncate", f.name.c_str(), pos);
  if (::ftruncate(f.fd, off_t(pos)) != 0) SetIoErrno(errno);
}

bool Eof(TFileVar& f) {
  // Closed or unreadable files count as being at their end, so a loop that reads until Eof stops
  // there.
  if (!CheckUntyped(f)) return true;
  if (f.text) {
    if (f.mode != FileOpenMode::Input) return true;
    // For text this may fetch the next buffer, so it can set an I/O code of its own.
    return !FillText(f);
  }
  struct stat st;
  const int64_t pos = BytePosition(f);
  if (pos < 0 || ::fstat(f.fd, &st) != 0) return true;
  return pos >= int64_t(st.st_size);
}

bool ReadChar(TFileVar& f, char& c) {
  if (!PeekChar(f, c)) return false;
  ++f.bufferPos;
  return true;
}

void Write(TFileVar& f, std::string_view s) {
  if (!f.IsOpen()) {
    SetIo(kIoFileNotOpen);
    return;
  }
  if (!f.text || f.mode != FileOpenMode::Output) {
    SetIo(kIoNotOpenForOutput);
    return;
  }
  platform::BeforeFileChange("write", f.name.c_str());
  int err = 0;
  // Text output has no buffer: each call goes straight to the descriptor, and nothing is left to
  // flush at the close.
  WriteFully(f.fd, reinterpret_cast<const uint8_t*>(s.data()), s.size(), err);
  if (err != 0) SetIoErrno(err);
}

void WriteLn(TFileVar& f, std::string_view s) {
  // Text and line end are joined first, so that they go out in a single Write.
  std::string line(s);
  line += "\r\n";
  Write(f, line);
}

void SetFAttr(const std::string& name, uint16_t attributes) {
  const std::string path = platform::FindFileCaseInsensitive(name);
  if (path.empty()) {
    SetIo(MissingFileCode(name));
    return;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    SetIoErrno(errno);
    return;
  }
  // Bit 0 makes the file read-only by clearing all three write bits, 0664 to 0444. Clearing the
  // attribute gives back only the owner's, 0444 to 0644. Other attribute bits have no effect.
  mode_t perms = st.st_mode & 07777;
  if (attributes & 1)
    perms &= mode_t(~0222);
  else
    perms |= S_IWUSR;
  if (::chmod(path.c_str(), perms) != 0) SetIoErrno(errno);
}

}  // namespace unchecked

// ---------------------------------------------------------------------------
// Checked wrappers.

int16_t CheckIOResult() {
  const int16_t result = LastIOResult;
  // Taken and cleared in one step: a second call returns 0 unless something failed in between.
  LastIOResult = 0;
  if (result == 0) return 0;
  if (DrawingState == 2) {
    SetWriteMode(platform::kRop2CopyPen);
    SetColor(12);
    OutTextXY(8, 20, "IOResult:" + std::to_string(result));
    SetWriteMode(platform::kRop2CopyPen);
  }
  // The log gets two lines for a failing wrapper: this one with the number, then the wrapper's own
  // text from Failed.
  AppendLogLine(0, "IOResult " + std::to_string(result));
  return result;
}

std::string QuotedFileName(const TFileVar& f) {
  std::string name = f.name.substr(0, f.name.find('\0'));
  // At 184 characters plus quotes, the name fits behind the wrapper's text without reaching the
  // 253-character cut of a log line, so the closing quote is kept.
  if (name.size() > 184) name.resize(184);
  return "\"" + name + "\"";
}

void Assign(TFileVar& f, const std::string& name) {
  // An empty name is reported and the variable stays as it was, including a file it may have open.
  if (name.empty()) {
    PendingErrorCode = kErrReadLine;
    AppendLogLine(0, "Assign(\"leer\")");
    return;
  }
  // Giving an open variable a new name closes its file without reporting a failure of that close.
  if (f.IsOpen()) {
    ::close(f.fd);
    Forget(f);
  }
  f.name = name.substr(0, name.find('\0'));
  // Nothing above sets an I/O code, so what is reported here is a failure left by an earlier
  // unchecked call.
  Failed(kErrCloseOrAssign, Arrow("-> Assign() " + name));
}

void Close(TFileVar& f) {
  // Closing a file that is not open counts as a failure and is logged like any other.
  unchecked::Close(f);
  Failed(kErrCloseOrAssign, Arrow("-> Close()"));
}

void Reset(TFileVar& f, uint32_t recordSize, uint8_t fileMode) {
  // The mode reaches the primitive through the global. It goes back to 2 right after, so later
  // direct calls of unchecked::Reset open for both directions.
  FileMode = fileMode;
  unchecked::Reset(f, recordSize);
  FileMode = 2;
  Failed(kErrReset, Arrow("-> Reset() " + QuotedFileName(f)));
}

void Rewrite(TFileVar& f, uint32_t recordSize) {
  unchecked::Rewrite(f, recordSize);
  Failed(kErrRewrite, Arrow("-> Rewrite()"));
}

bool ResetTX(TFileVar& f) {
  FileMode = 0;
  unchecked::ResetText(f);
  FileMode = 2;
  // The open result is returned directly, so a caller need not look at PendingErrorCode.
  return !Failed(kErrResetText, Arrow("-> ResetTX()"));
}

void RewriteT(TFileVar& f) {
  unchecked::RewriteText(f);
  Failed(kErrRewriteText, Arrow("-> RewriteT()"));
}

void Erase(TFileVar& f) {
  unchecked::Erase(f);
  Failed(kErrErase, Arrow("-> Erase()"));
}

void ReName(TFileVar& f, const std::string& newName) {
  unchecked::Rename(f, newName);
  Failed(kErrRename, Arrow("-> ReName(" + newName + ")"));
}

void ReNameFile(const std::string& oldName, const std::string& newName) {
  // One rename(2) replaces an existing target, so the target is never lost
  // when the move cannot be done. Like the move call it stands for, it leaves
  // the I/O result alone; an older unchecked failure is reported after it.
  const std::string text = Arrow("-> ReNameFile(" + oldName + "," + newName + ")");
  // RenameReplacing returns its error instead of leaving it in LastIOResult, so the failure is
  // recorded here by hand.
  if (oldName.empty() || newName.empty() || platform::RenameReplacing(oldName, newName) != 0) {
    PendingErrorCode = kErrRename;
    AppendLogLine(0, text);
  }
  Failed(kErrRename, text);
}

void ReadLn(TFileVar& f, std::string& s, int32_t maxLength) {
  s.clear();
  const size_t limit = size_t(std::clamp(maxLength, 0, 255));
  if (CheckTextInput(f))
    ReadTextLine(f, [&](char c) {
      // The whole line is consumed even when only its beginning is kept. With maxLength 3, "ABCDE"
      // gives "ABC" and the next call starts on the following line.
      if (s.size() < limit) s += c;
    });
  // A failure discards a half-read line, so the caller gets either the line or an empty string.
  if (Failed(kErrReadLine, Arrow("-> ReadLn()"))) s.clear();
}

void ReadLnL(TFileVar& f, std::string& s) {
  s.clear();
  // Like ReadLn but without a length limit, so the string grows with the line.
  if (CheckTextInput(f)) ReadTextLine(f, [&](char c) { s += c; });
  if (Failed(kErrReadLine, Arrow("-> ReadLnL()"))) s.clear();
}

void ReadLnU(TFileVar& f, std::u16string& s) {
  s.clear();
  // Each byte becomes one 16-bit character of the same value, without decoding. The step through
  // uint8_t keeps E4 at 00E4; a signed char would extend it to FFE4.
  if (CheckTextInput(f)) ReadTextLine(f, [&](char c) { s += char16_t(uint8_t(c)); });
  if (Failed(kErrReadLine, Arrow("-> ReadLnU()"))) s.clear();
}

void ReadLineLF(TFileVar& f, std::string& s, int32_t maxLength) {
  // LF ends the line and CR is dropped wherever it stands, so CR LF files read without a stray
  // character.
  ReadLineUntil(f, s, maxLength, '\n', '\r');
}

void ReadLineCR(TFileVar& f, std::string& s, int32_t maxLength) {
  // The reverse: CR ends the line, and the LF of a CR LF pair is dropped at the start of the next
  // call.
  ReadLineUntil(f, s, maxLength, '\r', '\n');
}

void ReadLineByKind(TFileVar& f, int32_t kind, std::string& s, int32_t maxLength) {
  // Kinds other than 1 and 2 go to ReadLn, which accepts all three line ends.
  if (kind == 1)
    ReadLineCR(f, s, maxLength);
  else if (kind == 2)
    ReadLineLF(f, s, maxLength);
  else
    ReadLn(f, s, maxLength);
}

int32_t FilePos(TFileVar& f) {
  const int64_t pos = unchecked::FilePos(f);
  // Both a failure and the start of the file give 0; PendingErrorCode tells them apart. Beyond
  // INT32_MAX the answer stays at 2147483647.
  return Failed(kErrPosition, Arrow("-> FilePos()")) ? 0 : ClampToInt32(pos);
}

int32_t FileSize(TFileVar& f) {
  const int64_t size = unchecked::FileSize(f);
  return Failed(kErrPosition, Arrow("-> FileSize()")) ? 0 : ClampToInt32(size);
}

void Seek(TFileVar& f, int32_t record) {
  unchecked::Seek(f, record);
  Failed(kErrPosition, Arrow("-> Seek()"));
}

int64_t FileSize64(TFileVar& f) {
  // The unclamped counterpart of FileSize for files whose record count passes the 32-bit range.
  const int64_t size = unchecked::FileSize(f);
  return Failed(kErrPosition, Arrow("-> FileSize()")) ? 0 : std::max<int64_t>(size, 0);
}

void Seek64(TFileVar& f, int64_t record) {
  unchecked::Seek(f, record);
  FailedLazily(kErrPosition, [] { return Arrow("-> Seek()"); });
}

void Truncate(TFileVar& f) {
  unchecked::Truncate(f);
  Failed(kErrPosition, Arrow("-> Truncate()"));
}

void SetFAttr(const std::string& name, uint16_t attributes) {
  unchecked::SetFAttr(name, attributes);
  Failed(kErrSetAttr, Arrow("-> SetFAttr()"));
}

uint16_t BlockRead(TFileVar& f, void* buffer, uint16_t count, uint16_t& countRead) {
  const uint32_t n = unchecked::BlockRead(f, buffer, count);
  // After an error the count is 0 even if some records arrived. A short count without an error
  // means the end of the file, which is not logged, so callers must compare it with what they
  // asked for.
  countRead = FailedLazily(kErrBlock, [] { return Arrow("-> BlockRead()"); })
                  ? 0
                  : uint16_t(std::min<uint32_t>(n, count));
  return countRead;
}

uint32_t BlockRdL(TFileVar& f, void* buffer, uint32_t count, uint32_t& countRead) {
  const uint32_t n = unchecked::BlockRead(f, buffer, count);
  // The file name is put into the text only on failure, which spares the string work in long row
  // loops.
  countRead = FailedLazily(kErrBlock, [&] { return Arrow("-> BlockRdL() " + QuotedFileName(f)); })
                  ? 0
                  : std::min(n, count);
  return countRead;
}

uint16_t BlockWrite(TFileVar& f, const void* buffer, uint16_t count, uint16_t& countWritten) {
  const uint32_t n = unchecked::BlockWrite(f, buffer, count);
  // 0 means that the write failed, not that the file is unchanged: part of the data may already
  // have been written.
  countWritten = FailedLazily(kErrBlock, [] { return Arrow("-> BlockWrite()"); })
                     ? 0
                     : uint16_t(std::min<uint32_t>(n, count));
  return countWritten;
}

uint32_t BlockWrL(TFileVar& f, const void* buffer, uint32_t count, uint32_t& countWritten) {
  const uint32_t n = unchecked::BlockWrite(f, buffer, count);
  countWritten =
      FailedLazily(kErrBlock, [] { return Arrow("-> BlockWrL()"); }) ? 0 : std::min(n, count);
  return countWritten;
}

uint64_t BlockReadPieces(TFileVar& f, void* const* parts, uint32_t partCount,
                         uint32_t recordsEach) {
  const uint64_t n = unchecked::BlockReadPieces(f, parts, partCount, recordsEach);
  // As with the single transfers, a failure makes the total 0, whatever had been moved.
  return FailedLazily(kErrBlock, [&] { return Arrow("-> BlockRdL() " + QuotedFileName(f)); })
             ? 0
             : n;
}

uint64_t BlockWritePieces(TFileVar& f, const void* const* parts, uint32_t partCount,
                          uint32_t recordsEach) {
  const uint64_t n = unchecked::BlockWritePieces(f, parts, partCount, recordsEach);
  return FailedLazily(kErrBlock, [] { return Arrow("-> BlockWrite()"); }) ? 0 : n;
}

uint16_t BlockReadAt(TFileVar& f, int64_t record, void* buffer, uint16_t count,
                     uint16_t& countRead) {
  // A negative record has to be stopped here, because the primitive would take it as the current
  // position and read there.
  if (record < 0) SetIo(kIoNegativeSeek);
  const uint32_t n = record < 0 ? 0 : unchecked::BlockReadAt(f, record, buffer, count);
  countRead = FailedLazily(kErrBlock, [] { return Arrow("-> BlockRead()"); })
                  ? 0
                  : uint16_t(std::min<uint32_t>(n, count));
  return countRead;
}

uint16_t BlockWriteAt(TFileVar& f, int64_t record, const void* buffer, uint16_t count,
                      uint16_t& countWritten) {
  // Same guard as for reading; without it a wrong record number would write over whatever lies at
  // the current position.
  if (record < 0) SetIo(kIoNegativeSeek);
  const uint32_t n = record < 0 ? 0 : unchecked::BlockWriteAt(f, record, buffer, count);
  countWritten = FailedLazily(kErrBlock, [] { return Arrow("-> BlockWrite()"); })
                     ? 0
                     : uint16_t(std::min<uint32_t>(n, count));
  return countWritten;
}

// Unlike the other wrappers this one does not check: a failure gives true, and its code waits for
// the next wrapper to report it.
bool Eof(TFileVar& f) { return unchecked::Eof(f); }

// ---------------------------------------------------------------------------
// The session log.

std::string LogLineKey(int32_t number) { return FormatLogNumber(number); }

// The name is appended as it is, so ProgramFolder has to end with a separator.
std::string SessionLogPath() { return platform::ResolvePathForCreate(ProgramFolder + kLogName); }

void AppendLogLine(uint16_t number, const std::string& text) {
  // The line always ends in CR LF: a long text is cut, not the line end.
  std::string line = FormatLogNumber(number) + " : " + text;
  // 253 characters and the two of the line end make 255 at most.
  if (line.size() > 253) line.resize(253);
  line += "\r\n";
  // Logging works on its own descriptor and leaves the caller's pending code
  // and I/O result as they were, whether or not the line could be written.
  const int fd = OpenRegular(SessionLogPath(), O_WRONLY | O_APPEND | O_CREAT);
  // A log that cannot be opened is passed over in silence. Reporting through Failed would lead
  // back into this function.
  if (fd < 0) return;
  int err = 0;
  WriteFully(fd, reinterpret_cast<const uint8_t*>(line.data()), line.size(), err);
  ::close(fd);
}

void AppendLogLineStamped(const std::string& text) {
  AppendLogLine(0, text + " " + GetDateText() + GetTimeText());
}

void MarkLogLineAborted(int32_t commandNumber) {
  const std::string key = FormatLogNumber(commandNumber).substr(0, 5);
  // Cleared so that the tests below see only failures of this function. An earlier pending code is
  // lost by this.
  PendingErrorCode = 0;
  TFileVar f;
  Assign(f, SessionLogPath());
  Reset(f, 1, 2);
  if (PendingErrorCode != 0) return;
  const int32_t size = FileSize(f);
  // Only the last 80 bytes are searched, so the line must be near the end; a shorter log is read
  // from its beginning.
  const int32_t start = std::max(size - 80, 0);
  Seek(f, start);
  std::string tail(size_t(size - start), '\0');
  uint32_t got = 0;
  BlockRdL(f, tail.data(), uint32_t(tail.size()), got);
  tail.resize(got);
  // The search finds the first match in the tail and compares text only, not whether the key
  // stands at a line start.
  const size_t at = tail.find(key);
  if (PendingErrorCode != 0 || at == std::string::npos) {
    Close(f);
    return;
  }
  // From here the tail runs from the key to the end of the file, so the mark goes behind the last
  // line in it.
  tail.erase(0, at);
  if (tail.find(kAbortMark) == std::string::npos) {
    // The line end is dropped and put back behind the mark; the line may grow
    // past 80 characters rather than lose its end or part of the mark.
    if (!tail.empty() && tail.back() == '\n') tail.pop_back();
    if (!tail.empty() && tail.back() == '\r') tail.pop_back();
    tail += std::string(" ") + kAbortMark + "\r\n";
    // Written back over its own place: with size 500 the tail starts at 420, and a key found at 30
    // is rewritten from byte 450. The text only grows, so nothing old is left behind it.
    Seek(f, start + int32_t(at));
    uint32_t written = 0;
    BlockWrL(f, tail.data(), uint32_t(tail.size()), written);
  }
  Close(f);
}

bool TrimSessionLog(uint32_t maxLines) {
  // The log is read in chunks, twice: once to count its lines, once to copy
  // what is kept into the replacement. However long it has grown, only one
  // chunk is held at a time.
  constexpr size_t kChunk = 1 << 16;
  const std::string path = SessionLogPath();
  // O_CREAT means a missing log is created empty, counts 0 lines and leads to true.
  const int fd = OpenRegular(path, O_RDWR | O_CREAT);
  if (fd < 0) return false;
  std::vector<uint8_t> chunk(kChunk);
  int err = 0;
  // Line starts; a last line without its end counts as a line.
  uint64_t lines = 0;
  bool lineOpen = false;
  for (;;) {
    const int64_t got = ReadFully(fd, chunk.data(), kChunk, err);
    if (err != 0) break;
    for (int64_t i = 0; i < got; ++i) {
      // A line is counted at its first byte, not at its end, so "a", LF, "b" makes 2. lineOpen
      // lives outside the loops, so a line that crosses a chunk border is counted once.
      if (!lineOpen) ++lines;
      lineOpen = chunk[size_t(i)] != '\n';
    }
    if (got < int64_t(kChunk)) break;
  }
  // Nothing to cut: the log stays untouched, and the result is false only if reading failed.
  if (err != 0 || lines <= maxLines) {
    ::close(fd);
    return err == 0;
  }
  // The first kept byte follows the end of line number `skip`.
  uint64_t skip = lines - maxLines;
  // The temporary file lies in the log's own folder, so the rename at the end stays within one
  // file system. The process number keeps two running programs apart.
  const std::string temp = path + ".trim" + std::to_string(::getpid());
  platform::BeforeFileChange("create", temp.c_str());
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Counting left the descriptor at the end of the file, so it must go back to the start for the
  // copy.
  if (out < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    if (out >= 0) ::close(out);
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  for (;;) {
    const int64_t got = ReadFully(fd, chunk.data(), kChunk, err);
    if (err != 0) break;
    int64_t from = 0;
    // With 1200 lines and maxLines 1000, 200 line ends are passed over. The count carries on from
    // chunk to chunk.
    while (skip > 0 && from < got) {
      const void* end = std::memchr(chunk.data() + from, '\n', size_t(got - from));
      // The rest of this chunk belongs to a line being dropped, so its end is looked for in the
      // next one.
      if (end == nullptr) {
        from = got;
        break;
      }
      from = static_cast<const uint8_t*>(end) - chunk.data() + 1;
      --skip;
    }
    // Copying starts right behind the last dropped line end; later chunks are copied whole, since
    // skip stays 0.
    if (skip == 0 && from < got) {
      WriteFully(out, chunk.data() + from, uint64_t(got - from), err);
      if (err != 0) break;
    }
    if (got < int64_t(kChunk)) break;
  }
  ::close(fd);
  // The new content is forced to the disk before it takes the log's name, so a crash should not
  // leave an empty log in place of the old one.
  if (err == 0 && ::fsync(out) != 0) err = errno;
  // A close can still report a failed write. The first error is kept if there already was one.
  if (::close(out) != 0 && err == 0) err = errno;
  if (err == 0) platform::BeforeFileChange("rename", path.c_str());
  // After any failure the temporary file is removed, and the old log stays in place with all its
  // lines.
  if (err != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zarn
