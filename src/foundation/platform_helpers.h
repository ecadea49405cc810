// Small services the whole system calls by name: time and date with their
// fixed text forms, tick and seconds counters, free disk space and memory,
// existence tests, folders, a safe directory search, path splitting,
// starting outside programs, user and host names, look-ups in the program's
// small settings store, and the product-line name.
//
// Outside programs are always started from an argument vector (program,
// then each argument as one element), never through a shell; documents and
// web pages are handed to xdg-open as one argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn {

// "Zarn" for product line 0 or 1, "Plexa" for 12, "Meldrovane-3D" for 13,
// empty for any other.
std::string GetProductName();

// --- Time and date ----------------------------------------------------------

void GetTime(uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& hundredths);
void GetHundredths(uint16_t& hundredths);
// "hh:mm:ss h " (eleven characters).
std::string GetTimeText();
std::string FormatTimeText(uint16_t hours, uint16_t minutes, uint16_t seconds);
// Weekday 1 is Sunday.
void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday);
// "dd.mm.yy  " (ten characters).
std::string GetDateText();
std::string FormatDateText(uint16_t day, uint16_t month, uint16_t year);
// A count of seconds in which every month has 31 days; only for telling
// whether time has passed, never a date.
uint32_t GetSecondsStamp();
uint32_t SecondsStampOf(uint16_t year, uint16_t month, uint16_t day, uint16_t hours,
                        uint16_t minutes, uint16_t seconds);
// Milliseconds of the tick counter.
uint32_t GetTicks();

// --- Disk, memory and files -------------------------------------------------

// Drive 0 is the current folder's file system; there are no drive letters
// here, so drives 1 to 26 all stand for the file system of the program
// folder. -1 for any other drive number or when the query fails.
int64_t DiskFreeBytes(int32_t drive);
// Letter codes 64 and above give drive letter - 64 (at most 26), others 0.
int64_t DiskFreeOnDrive(uint8_t letter);
// The drive number DiskFreeOnDrive asks for a letter.
int32_t DriveNumberOfLetter(uint8_t letter);
// Available physical memory in bytes, at most 2^31 - 1.
uint32_t GetFreeMemory();
uint32_t QueryFreeMemory();
bool IsFilePresent(const std::string& name);
bool DirExists(const std::string& name);
// Creates every missing folder of the path; failures are not reported.
void ForceFolder(const std::string& path);
// A failure only sets LastIOResult.
void MakeFolder(const std::string& path);
void ChangeDir(const std::string& path);

// DOS file attributes of the search.
enum FileAttr : int32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolumeId = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
};

// A search record. `time` is the DOS packed date and time of the match; -1
// marks a search that never started, on which SearchNext returns -1 and
// SearchClose does nothing.
struct TSearchRec {
  int32_t time = -1;
  int64_t size = 0;
  int32_t attr = 0;
  std::string name;
  // The matches still to be handed out, taken when the search starts.
  struct Entry {
    std::string name;
    int32_t time = 0;
    int64_t size = 0;
    int32_t attr = 0;
  };
  std::vector<Entry> pending;
  size_t next = 0;
};

// 0 when a match was found; otherwise 2 (no match), 3 (no such folder) or
// 18 (no more matches). Entries with the hidden, system or directory
// attribute are found only when the mask includes it. The pattern holds DOS
// wildcards in its last component, matched ignoring case.
int32_t SearchFirst(const std::string& pattern, int32_t attrMask, TSearchRec& rec);
int32_t SearchNext(TSearchRec& rec);
void SearchClose(TSearchRec& rec);

// --- Paths ------------------------------------------------------------------

// The full path; an empty name gives the current folder with a trailing "/".
std::string ExpandPath(const std::string& name);
// 'D' the folder with its trailing "/", 'E' the extension with its dot, 'N'
// NameWithoutExt; other letters leave `out` unchanged. Backslashes count as
// separators and come back as slashes.
void GetPathPart(const std::string& path, char letter, std::string& out);
std::string GetDirPart(const std::string& path);
void SplitPath(const std::string& path, std::string& folder, int32_t folderCapacity,
               std::string& name, int32_t nameCapacity, std::string& extension,
               int32_t extensionCapacity);
// The file name; cut before its last dot when that is not its first character.
std::string NameWithoutExt(const std::string& path);
// 1-based position of the last `c` from the end down to position 2; 1 when
// not found there; 0 for an empty text.
int32_t LastCharPos(char c, const std::string& s);
void GetProgramFilePath(std::string& out, int32_t capacity);
// There is no Windows folder here: the system's shared data folder stands in.
std::string GetWindowsFolder();
// The system's folder for programs, with a trailing "/".
std::string GetProgramFilesFolder();

// --- Outside programs and system names --------------------------------------

// Releases the mouse, starts the program without waiting, pumps once, makes
// ProgramFolder current again and, with waitFlag above 0, waits until the
// window has been repainted and no mouse button is held for six polls of 20 ms.
void LaunchProgram(const std::vector<std::string>& argv, int16_t waitFlag);
// Starts the program and returns at once; false when it could not be started.
bool RunCommandNoWait(const std::vector<std::string>& argv);
// Starts the program and waits for it. The result is its exit code (128 +
// the signal number when a signal ended it), -1 when it could not be
// started. `hidden` has no meaning here: nothing opens a window for it.
int32_t RunAndWait(const std::vector<std::string>& argv, bool hidden);
// Hands a document or web address to the desktop's opener (xdg-open).
bool OpenDocument(const std::string& pathOrUrl);
std::string GetWindowsUserName();
// At most 15 characters.
std::string GetComputerNameStr();

// The settings store "settings-store.txt" in ProgramFolder answers what the
// registry holds on other systems: lines "key=value", "#" lines are notes.
std::optional<std::string> ReadStoreValue(const std::string& key);
// Sets or adds the key; the store is replaced in one step. False on failure.
bool WriteStoreValue(const std::string& key, const std::string& value);
// Key of the outside machine-control program's path.
inline constexpr const char* kStoreControlProgram = "control-program";
// Key of the mail programs, names separated by ";".
inline constexpr const char* kStoreMailClients = "mail-clients";
std::string GetControlProgramPath();
// Clears the list and fills it with the stored mail programs; false only
// when the store exists but cannot be read.
bool ListMailClients(std::vector<std::string>& list);
// The first mail program, "-" when there is none.
std::string GetDefaultMailClient();

// --- Arithmetic and strings -------------------------------------------------

int64_t MultiplyWide(int32_t a, int32_t b);
// The substring from `start` (1-based) of `count` characters.
std::string CopyLongStr(const std::string& s, int32_t start, int32_t count);

}  // namespace zarn
