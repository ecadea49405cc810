/*
 * Answers DOS-style and Windows-style requests with POSIX calls. Time functions take one reading
 * of the installed clock through Now and format or pack it. A directory search collects its
 * matches in SearchFirst, and the record then hands them out one by one. Outside programs start
 * through Spawn, which first reaps finished children from a shared list. The settings store is
 * read whole for each look-up and written back whole for each change. Folder functions report
 * failure through the global LastIOResult or by their result.
 */
#include "foundation/platform_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "platform/clock.h"
#include "platform/files.h"

extern char** environ;

namespace zarn {
namespace {

constexpr const char* kStoreName = "settings-store.txt";
// A store above 1 MiB counts as failed, which blocks writing as well as reading.
constexpr size_t kStoreMaxBytes = 1 << 20;
// Polls without a repaint after which LaunchProgram stops waiting for one:
// a compositing desktop may never ask the window to repaint.
constexpr int kRepaintPollLimit = 250;

// The fields follow struct tm, with years from 1900 and months from 0; readers add the offsets
// back.
struct LocalNow {
  struct tm tm {};
  uint16_t milliseconds = 0;
};

// The date and time come from the installed clock, so that tests can fix them.
LocalNow Now() {
  const platform::LocalDateTime t = platform::CurrentClock().Now();
  LocalNow now;
  now.tm.tm_year = t.year - 1900;
  now.tm.tm_mon = t.month - 1;
  now.tm.tm_mday = t.day;
  now.tm.tm_hour = t.hour;
  now.tm.tm_min = t.minute;
  now.tm.tm_sec = t.second;
  // The weekday of the calendar date.
  struct tm day = now.tm;
  // timegm takes the fields as UTC, so no time zone or daylight shift can move the date. Only the
  // weekday and day of the year are taken from the result.
  const time_t at = ::timegm(&day);
  struct tm norm {};
  ::gmtime_r(&at, &norm);
  now.tm.tm_wday = norm.tm_wday;
  now.tm.tm_yday = norm.tm_yday;
  now.milliseconds = uint16_t(t.millisecond);
  return now;
}

std::string TwoDigits(unsigned v) {
  char buf[8];
  // The remainder keeps the text at two characters: 7 gives "07" and 123 gives "23".
  std::snprintf(buf, sizeof buf, "%02u", v % 100);
  return buf;
}

int64_t FreeBytesAt(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

// The cap keeps the value positive for a caller that holds it in a signed 32-bit number: 8 GiB
// gives 2147483647.
uint32_t ClampMemory(uint64_t bytes) { return uint32_t(std::min<uint64_t>(bytes, INT32_MAX)); }

// DOS packed date and time; dates outside 1980 to 2107 are clamped.
int32_t DosDateTime(time_t t) {
  struct tm tm {};
  ::localtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  if (year < 1980) return (1 << 21) | (1 << 16);
  if (year > 2107) return int32_t((uint32_t(127) << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
  // Seconds are halved to fit five bits, so odd ones round down. 15 March 2024, 10:30:20 packs 44,
  // 3, 15, 10, 30 and 10 into 1483690954. From 2044 on the top bit is set and the result is
  // negative, but a month of at most 12 never fills its four bits, so it cannot become the -1 that
  // marks a search not started.
  return int32_t((uint32_t(year - 1980) << 25) | (uint32_t(tm.tm_mon + 1) << 21) |
                 (uint32_t(tm.tm_mday) << 16) | (uint32_t(tm.tm_hour) << 11) |
                 (uint32_t(tm.tm_min) << 5) | uint32_t(tm.tm_sec / 2));
}

// The caller must make sure that an entry is left, since the index is used unchecked and then
// advanced.
void Deliver(TSearchRec& rec) {
  const TSearchRec::Entry& e = rec.pending[rec.next++];
  rec.name = e.name;
  rec.time = e.time;
  rec.size = e.size;
  rec.attr = e.attr;
}

// Separators of a DOS or host path.
bool IsDelimiter(char c) { return c == '/' || c == '\\' || c == ':'; }

// Index of the first character after the last separator, 0 when there is none: "a/b.txt" gives 2,
// and so does "C:b.txt".
size_t NameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsDelimiter(path[i - 1])) return i;
  return 0;
}

std::string FileNameOf(const std::string& path) { return path.substr(NameStart(path)); }

// Children started without waiting; reaped whenever another program starts.
std::vector<pid_t>& PendingChildren() {
  static std::vector<pid_t> children;
  return children;
}

void ReapChildren() {
  auto& children = PendingChildren();
  children.erase(std::remove_if(children.begin(), children.end(),
                                [](pid_t pid) {
                                  int status = 0;
                                  // waitpid gives 0 only while the child still runs. Its pid
                                  // (ended, now reaped) and -1 (no longer ours to wait for) both
                                  // drop the entry.
                                  return ::waitpid(pid, &status, WNOHANG) != 0;
                                }),
                 children.end());
}

pid_t Spawn(const std::vector<std::string>& argv) {
  ReapChildren();
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to the caller's strings, which outlive the call; the null pointer added
  // after them ends the list as posix_spawnp requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// Missing is kept apart from Failed so that a write may create a new store but does not replace
// one it could not read.
enum class StoreState { Ok, Missing, Failed };

std::string StorePath() { return platform::ResolvePathForCreate(ProgramFolder + kStoreName); }

StoreState LoadStore(std::vector<std::string>& lines) {
  lines.clear();
  const std::string path = StorePath();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? StoreState::Missing : StoreState::Failed;
  if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kStoreMaxBytes) return StoreState::Failed;
  std::ifstream in(path, std::ios::binary);
  if (!in) return StoreState::Failed;
  std::string line;
  while (std::getline(in, line)) {
    // Lines that end in CR LF would otherwise keep the CR at the end of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Reaching the end of the file also ends the loop, so only bad() tells a read error from a
  // normal end.
  return in.bad() ? StoreState::Failed : StoreState::Ok;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The value of `key` in a store line, if the line holds that key.
std::optional<std::string> ValueOfLine(const std::string& line, const std::string& key) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  // The first "=" splits the line, so a value may hold more of them: "a = b=c" gives "b=c" for the
  // key "a".
  const size_t eq = line.find('=');
  if (eq == std::string::npos || Trim(line.substr(0, eq)) != key) return std::nullopt;
  return Trim(line.substr(eq + 1));
}

}  // namespace

std::string GetProductName() {
  switch (ProductLine) {
    case 0:
    case 1:
      return "Zarn";
    case 12:
      return "Plexa";
    case 13:
      return "Meldrovane-3D";
    default:
      return {};
  }
}

// --- Time and date ------------------------------------------------------------

void GetTime(uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& hundredths) {
  // One reading serves all fields; separate readings could straddle a change of minute or hour.
  const LocalNow now = Now();
  hours = uint16_t(now.tm.tm_hour);
  minutes = uint16_t(now.tm.tm_min);
  seconds = uint16_t(now.tm.tm_sec);
  hundredths = uint16_t(now.milliseconds / 10);
}

void GetHundredths(uint16_t& hundredths) { hundredths = uint16_t(Now().milliseconds / 10); }

std::string FormatTimeText(uint16_t hours, uint16_t minutes, uint16_t seconds) {
  return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds) + " h ";
}

std::string GetTimeText() {
  const LocalNow now = Now();
  return FormatTimeText(uint16_t(now.tm.tm_hour), uint16_t(now.tm.tm_min), uint16_t(now.tm.tm_sec));
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday) {
  const LocalNow now = Now();
  year = uint16_t(now.tm.tm_year + 1900);
  month = uint16_t(now.tm.tm_mon + 1);
  day = uint16_t(now.tm.tm_mday);
  // tm_wday counts from 0 for Sunday, hence the 1 added.
  weekday = uint16_t(now.tm.tm_wday + 1);
}

std::string FormatDateText(uint16_t day, uint16_t month, uint16_t year) {
  return TwoDigits(day) + "." + TwoDigits(month) + "." + TwoDigits(year % 100) + "  ";
}

std::string GetDateText() {
  const LocalNow now = Now();
  return FormatDateText(uint16_t(now.tm.tm_mday), uint16_t(now.tm.tm_mon + 1),
                        uint16_t(now.tm.tm_year + 1900));
}

uint32_t SecondsStampOf(uint16_t year, uint16_t month, uint16_t day, uint16_t hours,
                        uint16_t minutes, uint16_t seconds) {
  // Moving the base year keeps the product within 32 bits, as 59 is the largest count for the
  // years 1990 to 2049. The stamp therefore starts over at 2050 and at 2100, and only stamps from
  // the same span can be compared.
  uint16_t y;
  if (year >= 2050 && year < 2100)
    y = uint16_t(year - 2050);
  else if (year >= 2100 && year <= 2150)
    y = uint16_t(year - 2100);
  else
    y = uint16_t(year - 1990);
  // 2678400 is 31 days of 86400 seconds and 32140800 is twelve such months. Midnight on 1 January
  // 2024 gives 34 * 32140800 + 2678400 + 86400 = 1095552000.
  return uint32_t(y) * 32140800u + uint32_t(month) * 2678400u + uint32_t(day) * 86400u +
         uint32_t(hours) * 3600u + uint32_t(minutes) * 60u + uint32_t(seconds);
}

uint32_t GetSecondsStamp() {
  const LocalNow now = Now();
  return SecondsStampOf(uint16_t(now.tm.tm_year + 1900), uint16_t(now.tm.tm_mon + 1),
                        uint16_t(now.tm.tm_mday), uint16_t(now.tm.tm_hour),
                        uint16_t(now.tm.tm_min), uint16_t(now.tm.tm_sec));
}

uint32_t GetTicks() { return platform::TickCount(); }

// --- Disk, memory and files -----------------------------------------------------

int64_t DiskFreeBytes(int32_t drive) {
  if (drive == 0) return FreeBytesAt(".");
  if (drive < 0 || drive > 26) return -1;
  return FreeBytesAt(ProgramFolder.empty() ? "." : ProgramFolder);
}

// 'A' (65) gives 1 and 'C' gives 3. Lower-case letters start at 97 - 64 = 33 and so all end at 26.
int32_t DriveNumberOfLetter(uint8_t letter) { return letter >= 64 ? std::min(letter - 64, 26) : 0; }

int64_t DiskFreeOnDrive(uint8_t letter) { return DiskFreeBytes(DriveNumberOfLetter(letter)); }

uint32_t GetFreeMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (in >> key >> value) {
    // Drops the rest of the line, the unit, so that the next read starts at a key.
    std::getline(in, unit);
    // The kernel states these values in units of 1024 bytes.
    if (key == "MemAvailable:") return ClampMemory(value * 1024);
  }
  // Reached when the line was not found; free memory leaves out reclaimable caches, so this figure
  // tends to be lower.
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  return ClampMemory(uint64_t(info.freeram) * info.mem_unit);
}

uint32_t QueryFreeMemory() { return GetFreeMemory(); }

bool IsFilePresent(const std::string& name) {
  // A name with wildcards is a pattern and never counts as a file, even if the host has a file of
  // that name.
  if (name.find_first_of("*?") != std::string::npos) return false;
  const std::string path = platform::FindFileCaseInsensitive(name);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirExists(const std::string& name) {
  const std::string path = platform::FindFileCaseInsensitive(name);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceFolder(const std::string& path) {
  const std::string host = platform::ToHostPath(path);
  // Runs one past the last character so that the full path is made too: "a/b/c" makes "a", "a/b"
  // and "a/b/c". Each prefix is resolved only after its parents exist, so the spelling on disk is
  // found.
  for (size_t pos = 0; pos <= host.size(); ++pos) {
    if (pos != host.size() && host[pos] != '/') continue;
    const std::string prefix = host.substr(0, pos);
    if (prefix.empty() || prefix == "." || prefix == "..") continue;
    const std::string resolved = platform::ResolvePathForCreate(prefix);
    ::mkdir(resolved.c_str(), 0777);
  }
}

// Success does not touch LastIOResult, so a caller that tests it must clear it beforehand.
void MakeFolder(const std::string& path) {
  const std::string host = platform::ToHostPath(path);
  if (host.empty()) {
    LastIOResult = kIoPathNotFound;
    return;
  }
  if (::mkdir(platform::ResolvePathForCreate(host).c_str(), 0777) != 0)
    LastIOResult = errno == ENOENT ? int16_t(kIoPathNotFound) : platform::DosErrorFromErrno(errno);
}

void ChangeDir(const std::string& path) {
  const std::string resolved = platform::FindFileCaseInsensitive(path);
  if (resolved.empty()) {
    LastIOResult = kIoPathNotFound;
    return;
  }
  // Like MakeFolder, this sets LastIOResult on failure only; an earlier code survives a successful
  // change.
  if (::chdir(resolved.c_str()) != 0)
    LastIOResult = errno == ENOENT ? int16_t(kIoPathNotFound) : platform::DosErrorFromErrno(errno);
}

int32_t SearchFirst(const std::string& pattern, int32_t attrMask, TSearchRec& rec) {
  // The time stays -1 until the first match is delivered, so a search that fails here leaves the
  // record marked as not started.
  rec.time = -1;
  rec.pending.clear();
  rec.next = 0;
  const std::string host = platform::ToHostPath(pattern);
  const size_t slash = host.rfind('/');
  const std::string folderPart = slash == std::string::npos ? "" : host.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? host : host.substr(slash + 1);
  std::string folder = folderPart.empty() ? "." : platform::FindFileCaseInsensitive(folderPart);
  if (folder.empty()) return 3;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 3;
  if (folder.back() != '/') folder += '/';
  const bool atRoot = folder == "/";
  // Hidden, system and directory entries need their bit in the mask.
  const int32_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const bool dotEntry = name == "." || name == "..";
    // A DOS root folder has no "." and ".." entries; elsewhere they are listed when the mask asks
    // for directories.
    if (dotEntry && atRoot) continue;
    if (namePattern.empty() || !platform::MatchDosWildcard(namePattern, name)) continue;
    struct stat st {};
    // stat follows links, so a link takes the attributes of its target and a dangling one is
    // skipped.
    if (::stat((folder + name).c_str(), &st) != 0) continue;
    int32_t attr = 0;
    if (S_ISDIR(st.st_mode))
      attr |= kAttrDirectory;
    else if (S_ISREG(st.st_mode))
      attr |= kAttrArchive;
    else
      attr |= kAttrSystem;
    if (!dotEntry && name[0] == '.') attr |= kAttrHidden;
    if ((st.st_mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
    // Drops an entry that has a special bit the mask lacks. A hidden folder (0x12) under mask 0x10
    // leaves 0x02 and is skipped; read-only and archive never exclude anything.
    if ((attr & special & ~attrMask) != 0) continue;
    rec.pending.push_back({name, DosDateTime(st.st_mtime), int64_t(st.st_size), attr});
  }
  ::closedir(d);
  if (rec.pending.empty()) return 2;
  // readdir promises no order, so sorting by name makes the sequence repeatable.
  std::sort(rec.pending.begin(), rec.pending.end(),
            [](const TSearchRec::Entry& a, const TSearchRec::Entry& b) { return a.name < b.name; });
  Deliver(rec);
  return 0;
}

int32_t SearchNext(TSearchRec& rec) {
  if (rec.time == -1) return -1;
  // After SearchClose the list is empty but the time is still set, so a further call ends here
  // with 18, not -1.
  if (rec.next >= rec.pending.size()) return 18;
  Deliver(rec);
  return 0;
}

void SearchClose(TSearchRec& rec) {
  if (rec.time == -1) return;
  rec.pending.clear();
  rec.pending.shrink_to_fit();
  rec.next = 0;
}

// --- Paths ------------------------------------------------------------------------

std::string ExpandPath(const std::string& name) {
  char buf[PATH_MAX];
  std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
  if (cwd.back() != '/') cwd += '/';
  const std::string host = platform::ToHostPath(name);
  if (host.empty()) return cwd;
  const std::string full = host[0] == '/' ? host : cwd + host;
  // Lexical clean-up of "." and "..", as a full-path query does.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root has nothing to remove and is ignored, so the path cannot climb above
      // "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // The trailing slash marks a folder. It is kept from the input and added for the root and for a
  // bare "." or "..": in "/work", "." gives "/work/" and "a/../b.txt" gives "/work/b.txt".
  if (out.empty() || full.back() == '/' || host == "." || host == "..") out += '/';
  return out;
}

void GetPathPart(const std::string& path, char letter, std::string& out) {
  const std::string host = platform::ToHostPath(path);
  const size_t nameStart = NameStart(host);
  switch (letter) {
    case 'D':
      out = host.substr(0, nameStart);
      break;
    case 'E': {
      const size_t dot = host.rfind('.');
      // A dot before the name belongs to a folder, so "v1.2/part" has no extension. A name such as
      // ".cfg" comes back whole here and also for 'N'.
      out = (dot == std::string::npos || dot < nameStart) ? std::string() : host.substr(dot);
      break;
    }
    case 'N':
      out = NameWithoutExt(host);
      break;
    default:
      break;
  }
}

std::string GetDirPart(const std::string& path) {
  std::string out;
  GetPathPart(path, 'D', out);
  return out;
}

void SplitPath(const std::string& path, std::string& folder, int32_t folderCapacity,
               std::string& name, int32_t nameCapacity, std::string& extension,
               int32_t extensionCapacity) {
  // Cuts a part to its capacity in bytes; a negative capacity gives an empty text.
  auto cut = [](std::string s, int32_t capacity) {
    if (capacity < 0) capacity = 0;
    if (s.size() > size_t(capacity)) s.resize(size_t(capacity));
    return s;
  };
  std::string part;
  GetPathPart(path, 'D', part);
  folder = cut(part, folderCapacity);
  GetPathPart(path, 'N', part);
  name = cut(part, nameCapacity);
  part.clear();
  GetPathPart(path, 'E', part);
  extension = cut(part, extensionCapacity);
}

std::string NameWithoutExt(const std::string& path) {
  std::string name = FileNameOf(platform::ToHostPath(path));
  const int32_t dot = LastCharPos('.', name);
  // The position is 1-based, so "part.dxf" has its dot at 5 and keeps 4 characters. A result of 1
  // means no dot or a leading one, and the name stays whole.
  if (dot >= 2) name.resize(size_t(dot - 1));
  return name;
}

int32_t LastCharPos(char c, const std::string& s) {
  if (s.empty()) return 0;
  for (size_t i = s.size(); i >= 2; --i)
    if (s[i - 1] == c) return int32_t(i);
  return 1;
}

void GetProgramFilePath(std::string& out, int32_t capacity) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating zero, so the text is built from the returned length.
  out = n > 0 ? std::string(buf, size_t(n)) : std::string();
  if (capacity < 0) capacity = 0;
  if (out.size() > size_t(capacity)) out.resize(size_t(capacity));
}

std::string GetWindowsFolder() { return "/usr/share"; }

std::string GetProgramFilesFolder() { return DirExists("/usr/bin") ? "/usr/bin/" : std::string(); }

// --- Outside programs and system names ------------------------------------------------

bool RunCommandNoWait(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid <= 0) return false;
  // Nobody waits for this child, so its pid is kept for ReapChildren; otherwise it would remain as
  // a zombie after it ends.
  PendingChildren().push_back(pid);
  return true;
}

int32_t RunAndWait(const std::vector<std::string>& argv, bool /*hidden*/) {
  const pid_t pid = Spawn(argv);
  if (pid <= 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so only other errors end it.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by signal 9 gives 137, which a child that exits with 137 by itself gives too.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool OpenDocument(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  // True means only that the opener started; whether it could show the document is not known here.
  return RunCommandNoWait({"xdg-open", pathOrUrl});
}

void LaunchProgram(const std::vector<std::string>& argv, int16_t waitFlag) {
  ReleaseMouse();
  const bool started = RunCommandNoWait(argv);
  PollMouseButtons();
  ViewInterrupt = 0;
  // The folder changes only after the start, so the new program inherits the folder that was
  // current before.
  if (!ProgramFolder.empty() && ::chdir(platform::ToHostPath(ProgramFolder).c_str()) != 0) {
    // The folder is gone; the current folder stays as it is.
  }
  if (waitFlag > 0 && started && MainWindow != 0) {
    // A paint of the main window since here is the repaint the wait is for.
    const uint32_t paintsBefore = MainWindowPaintCount;
    // Counts polls in a row that pass both tests. One held button sets it back to 0, so the
    // shortest wait is six polls, about 120 ms.
    int quiet = 0;
    for (int polls = 0; quiet < 6; ++polls) {
      Delay(20);
      const uint8_t buttons = PollMouseButtons();
      // A repaint once seen stays seen, as the paint count keeps its difference. After 250 polls,
      // about 5 seconds, the repaint is taken as given, but the buttons must still be free.
      const bool repainted = MainWindowPaintCount != paintsBefore || ViewInterrupt == 1 ||
                             polls >= kRepaintPollLimit;
      quiet = (buttons == 0 && repainted) ? quiet + 1 : 0;
    }
  }
  ViewInterrupt = 0;
  CaptureMouse();
}

std::string GetWindowsUserName() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  // The name points into buf, so it is copied into a string before the buffer goes away. The
  // environment is asked only if the account has no entry.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_name)
    return std::string(found->pw_name).substr(0, 255);
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var)) return std::string(v).substr(0, 255);
  return {};
}

std::string GetComputerNameStr() {
  char buf[256] = {};
  // The last byte stays 0, so the text is terminated even if the host name fills the buffer.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf).substr(0, 15);
}

std::optional<std::string> ReadStoreValue(const std::string& key) {
  std::vector<std::string> lines;
  if (LoadStore(lines) != StoreState::Ok) return std::nullopt;
  // The first line with the key wins; WriteStoreValue replaces that same line, so both agree when
  // a key occurs twice.
  for (const std::string& line : lines)
    if (auto v = ValueOfLine(line, key)) return v;
  return std::nullopt;
}

bool WriteStoreValue(const std::string& key, const std::string& value) {
  const std::string cleanKey = Trim(key);
  // Such characters would break the line format: "=" in the key would move the split, a line break
  // would start another entry, and a leading "#" would turn the entry into a note.
  if (cleanKey.empty() || cleanKey[0] == '#' ||
      cleanKey.find_first_of("=\r\n") != std::string::npos ||
      value.find_first_of("\r\n") != std::string::npos)
    return false;
  std::vector<std::string> lines;
  // A missing store passes with no lines, so the first write creates the file.
  if (LoadStore(lines) == StoreState::Failed) return false;
  bool replaced = false;
  for (std::string& line : lines) {
    if (ValueOfLine(line, cleanKey)) {
      line = cleanKey + "=" + value;
      replaced = true;
      break;
    }
  }
  if (!replaced) lines.push_back(cleanKey + "=" + value);
  std::string content;
  // Notes and entries with other keys are written back in their old order, each ended by a plain
  // line feed.
  for (const std::string& line : lines) content += line + '\n';
  return WriteFileAtomically(StorePath(), content);
}

std::string GetControlProgramPath() {
  return ReadStoreValue(kStoreControlProgram).value_or(std::string()).substr(0, 255);
}

bool ListMailClients(std::vector<std::string>& list) {
  list.clear();
  std::vector<std::string> lines;
  const StoreState state = LoadStore(lines);
  if (state == StoreState::Failed) return false;
  for (const std::string& line : lines) {
    const auto value = ValueOfLine(line, kStoreMailClients);
    if (!value) continue;
    // Empty names are dropped: "A; B;;" gives "A" and "B".
    std::stringstream names(*value);
    std::string name;
    while (std::getline(names, name, ';')) {
      name = Trim(name);
      if (!name.empty()) list.push_back(name);
    }
    // Only the first line with the key counts, as in ReadStoreValue.
    break;
  }
  return true;
}

std::string GetDefaultMailClient() {
  std::vector<std::string> list;
  if (!ListMailClients(list) || list.empty()) return "-";
  return list.front().substr(0, 255);
}

// --- Arithmetic and strings ---------------------------------------------------------------

int64_t MultiplyWide(int32_t a, int32_t b) { return int64_t(a) * int64_t(b); }

std::string CopyLongStr(const std::string& s, int32_t start, int32_t count) {
  if (count <= 0) return {};
  // A start below 1 counts as 1 without shortening the count, and a count past the end is cut:
  // "ABCDE" from 4 for 9 gives "DE".
  if (start < 1) start = 1;
  if (size_t(start) > s.size()) return {};
  return s.substr(size_t(start - 1), size_t(count));
}

}  // namespace zarn
