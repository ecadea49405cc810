// Checked file access and the session log.
//
// Every file operation of the system goes through the thin wrappers below.
// They never throw: a failure leaves counts and sizes at 0, sets the pending
// error code to a file-error code (1001 to 1011), shows the I/O result number
// on the screen and appends a line to the session log "MENUREC.TXT". The
// caller decides whether to go on; the main loop reports the pending code.
//
// The primitives in namespace `unchecked` are the raw operations underneath:
// they only set LastIOResult, which the next checked call (or CheckIOResult)
// picks up. The silent file layer is built on them too.
//
// Names are DOS names: backslashes become slashes, an existing file is found
// by a case-insensitive match of each path component, and a new file is
// created with exactly the name given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_primitives.h"

namespace zarn {

// The system-wide pending error code: 0 none, 1 user abort, engine codes,
// 1001 to 1011 from the wrappers below.
extern int32_t PendingErrorCode;
// Access mode for opening an existing untyped file: 0 read only, 1 write
// only, 2 read and write. 2 whenever no open is in progress.
extern uint8_t FileMode;
// The error number of the last failed primitive (0 none), in DOS numbering.
extern int16_t LastIOResult;

// DOS I/O result numbers that the primitives set.
enum IOResultCode : int16_t {
  kIoFileNotFound = 2,
  kIoPathNotFound = 3,
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoInvalidHandle = 6,
  kIoInvalidAccessMode = 12,
  kIoInvalidDrive = 15,
  kIoNotSameDevice = 17,
  kIoReadPastEnd = 100,
  kIoDiskWriteError = 101,  // also disk full
  kIoFileNotAssigned = 102,
  kIoFileNotOpen = 103,
  kIoNotOpenForInput = 104,
  kIoNotOpenForOutput = 105,
  kIoInvalidNumericFormat = 106,
  kIoNegativeSeek = 131,
};

// The file-error codes the wrappers leave in PendingErrorCode.
enum FileErrorCode : int32_t {
  kErrReset = 1001,
  kErrRewriteText = 1002,
  kErrResetText = 1003,
  kErrCloseOrAssign = 1004,
  kErrErase = 1005,
  kErrRename = 1006,
  kErrReadLine = 1007,
  kErrRewrite = 1008,
  kErrSetAttr = 1009,
  kErrPosition = 1010,  // FilePos, FileSize, Seek, Truncate
  kErrBlock = 1011,
};

enum class FileOpenMode : uint8_t { Closed, Input, Output, InOut };

// A Pascal file variable: the assigned name, the open descriptor, the record
// size and, for text files, a read-ahead buffer. The destructor closes it.
struct TFileVar {
  TFileVar() = default;
  ~TFileVar();
  TFileVar(const TFileVar&) = delete;
  TFileVar& operator=(const TFileVar&) = delete;
  TFileVar(TFileVar&& other) noexcept;
  TFileVar& operator=(TFileVar&& other) noexcept;

  bool IsOpen() const { return fd >= 0; }
  bool IsAssigned() const { return !name.empty(); }

  std::string name;           // as given to Assign; empty: not assigned
  int fd = -1;                // POSIX descriptor, -1 when closed
  uint32_t recordSize = 128;  // bytes per record of an untyped file; 1 for text
  bool text = false;          // opened by the text routines
  FileOpenMode mode = FileOpenMode::Closed;
  // Text input read-ahead: bytes [bufferPos, bufferEnd) are not consumed yet.
  std::vector<uint8_t> buffer;
  size_t bufferPos = 0;
  size_t bufferEnd = 0;
  bool atEnd = false;  // text input: the last refill found no more bytes
};

// Reads and clears LastIOResult; when it was set, writes "IOResult:" and the
// number at (8, 20) in colour 12 (when the drawing device runs) and logs
// "IOResult " and the number under log number 0.
int16_t CheckIOResult();

// The file variable's name up to its first NUL, at most 184 characters,
// between double quotes.
std::string QuotedFileName(const TFileVar& f);

// The checked wrappers. On failure each sets PendingErrorCode to the code
// named and appends its log text under log number 0.
void Assign(TFileVar& f, const std::string& name);                   // 1004; empty name 1007
void Close(TFileVar& f);                                             // 1004
void Reset(TFileVar& f, uint32_t recordSize, uint8_t fileMode);      // 1001
void Rewrite(TFileVar& f, uint32_t recordSize);                      // 1008
bool ResetTX(TFileVar& f);                                           // 1003, false on error
void RewriteT(TFileVar& f);                                          // 1002
void Erase(TFileVar& f);                                             // 1005
void ReName(TFileVar& f, const std::string& newName);                // 1006
void ReNameFile(const std::string& oldName, const std::string& newName);  // 1006
// Text lines. ReadLn cuts the line to maxLength (at most 255) and skips the
// line end (LF, CR LF or a lone CR). ReadLnU widens every byte of the line to
// one UTF-16 unit without decoding, so a caller can take the low bytes of a
// file that is really UTF-16.
void ReadLn(TFileVar& f, std::string& s, int32_t maxLength);         // 1007
void ReadLnL(TFileVar& f, std::string& s);                           // 1007
void ReadLnU(TFileVar& f, std::u16string& s);                        // 1007
// Character by character: LF ends a ReadLineLF line and CR is dropped;
// ReadLineCR the other way round. Characters beyond maxLength are dropped.
void ReadLineLF(TFileVar& f, std::string& s, int32_t maxLength);     // 1007
void ReadLineCR(TFileVar& f, std::string& s, int32_t maxLength);     // 1007
// kind 1 ReadLineCR, 2 ReadLineLF, anything else ReadLn.
void ReadLineByKind(TFileVar& f, int32_t kind, std::string& s, int32_t maxLength);
int32_t FilePos(TFileVar& f);                                        // 1010, 0 on error
int32_t FileSize(TFileVar& f);                                       // 1010, 0 on error
void Seek(TFileVar& f, int32_t record);                              // 1010
// The same for files whose positions pass 2^31 - 1 records (relief files of
// up to 8 GiB in 2-byte units).
int64_t FileSize64(TFileVar& f);                                     // 1010, 0 on error
void Seek64(TFileVar& f, int64_t record);                            // 1010
void Truncate(TFileVar& f);                                          // 1010, at the position
// DOS attributes: 1 read only (clears the write bits), others have no
// counterpart here and are accepted.
void SetFAttr(const std::string& name, uint16_t attributes);        // 1009
// Block transfers count in records; the result equals the out count.
uint16_t BlockRead(TFileVar& f, void* buffer, uint16_t count, uint16_t& countRead);  // 1011
uint32_t BlockRdL(TFileVar& f, void* buffer, uint32_t count, uint32_t& countRead);   // 1011
uint16_t BlockWrite(TFileVar& f, const void* buffer, uint16_t count, uint16_t& countWritten);
uint32_t BlockWrL(TFileVar& f, const void* buffer, uint32_t count, uint32_t& countWritten);
// At a record position, leaving the file position as it is: one call where a
// Seek and a transfer take two (the row passes over large relief files).
uint16_t BlockReadAt(TFileVar& f, int64_t record, void* buffer, uint16_t count,
                     uint16_t& countRead);                                                // 1011
uint16_t BlockWriteAt(TFileVar& f, int64_t record, const void* buffer, uint16_t count,
                      uint16_t& countWritten);                                            // 1011
// Pieces of recordsEach records each, in turn from the file position (the
// rows of a raster, in few calls); the records moved in all, 0 on an error.
uint64_t BlockReadPieces(TFileVar& f, void* const* parts, uint32_t partCount,
                         uint32_t recordsEach);                                           // 1011
uint64_t BlockWritePieces(TFileVar& f, const void* const* parts, uint32_t partCount,
                          uint32_t recordsEach);                                          // 1011
// Not checked: true at the end of the file, and when it is not open (then
// LastIOResult is 103).
bool Eof(TFileVar& f);

// The session log "MENUREC.TXT" in ProgramFolder. Lines are "#", the number
// with at least four digits, " : ", the text and CR LF; a long text is cut so
// that the line ends in CR LF within 255 characters. A missing log is
// created. The caller's pending error code is never changed by logging.
void AppendLogLine(uint16_t number, const std::string& text);
// The text, a blank, the date text and the time text, under number 0.
void AppendLogLineStamped(const std::string& text);
// Appends " : AbbruchEsc" to the log line of the command, once.
void MarkLogLineAborted(int32_t commandNumber);
// Keeps the last maxLines lines of the log; the log is replaced in one step.
// Returns false when the log could not be read or replaced.
bool TrimSessionLog(uint32_t maxLines);
// "#" and the number with at least four digits ("#0007", "#12345").
std::string LogLineKey(int32_t number);
// The log's path: ProgramFolder + "MENUREC.TXT".
std::string SessionLogPath();

namespace unchecked {

// The primitives: set LastIOResult on failure, nothing else.
void Reset(TFileVar& f, uint32_t recordSize);  // opens with FileMode
void Rewrite(TFileVar& f, uint32_t recordSize);
void ResetText(TFileVar& f);    // read only, whatever FileMode says
void RewriteText(TFileVar& f);  // create or truncate, write only
void AppendText(TFileVar& f);   // open an existing text file at its end
void Close(TFileVar& f);
void Erase(TFileVar& f);
void Rename(TFileVar& f, const std::string& newName);
uint32_t BlockRead(TFileVar& f, void* buffer, uint32_t count);
uint32_t BlockWrite(TFileVar& f, const void* buffer, uint32_t count);
// A negative record: at the file position, as the two above.
uint32_t BlockReadAt(TFileVar& f, int64_t record, void* buffer, uint32_t count);
uint32_t BlockWriteAt(TFileVar& f, int64_t record, const void* buffer, uint32_t count);
// Pieces of recordsEach records each, in turn from the file position (the
// rows of a raster); the records moved in all.
uint64_t BlockReadPieces(TFileVar& f, void* const* parts, uint32_t partCount,
                         uint32_t recordsEach);
uint64_t BlockWritePieces(TFileVar& f, const void* const* parts, uint32_t partCount,
                          uint32_t recordsEach);
void Seek(TFileVar& f, int64_t record);
int64_t FilePos(TFileVar& f);
int64_t FileSize(TFileVar& f);
void Truncate(TFileVar& f);
bool Eof(TFileVar& f);
// Text input: the next byte; false at the end of the file or on an error.
bool ReadChar(TFileVar& f, char& c);
// Text output; WriteLn ends the line with CR LF.
void Write(TFileVar& f, std::string_view s);
void WriteLn(TFileVar& f, std::string_view s);
void SetFAttr(const std::string& name, uint16_t attributes);

}  // namespace unchecked

// The routines here that rename or erase a file, checked and unchecked, for
// the source check that finds every move of the current relief.
inline constexpr platform::TFileRoutine kCheckedFileRoutines[] = {
    {"", "Erase", platform::TFileDeed::Erase, 0},
    {"", "ReName", platform::TFileDeed::Rename, 0},
    {"", "ReNameFile", platform::TFileDeed::Rename, 0},
    {"unchecked::", "Erase", platform::TFileDeed::Erase, 0},
    {"unchecked::", "Rename", platform::TFileDeed::Rename, 0},
};

}  // namespace zarn
