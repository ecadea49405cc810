/*
 * Finds the folder the program runs in, fills it from the shipped data and makes it the current
 * folder. SetUpProgramFolder drives this: it takes the target from ChooseProgramFolder and the
 * source from ShippedDataFolder, lets CopyMissingFiles seed the target, then calls
 * RefreshShippedData. ProgramFolder and WorkFolder are set last, so a failed setup leaves both at
 * "./". The two atomic writers share one scheme: fill a temporary file beside the target, then
 * rename it over the target.
 */
#include "foundation/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/shipped_data.h"
#include "platform/files.h"
#include "platform/file_stops.h"

namespace zarn {

std::string ProgramFolder = "./";
std::string WorkFolder = "./";

namespace {

namespace fs = std::filesystem;

// An unset variable and one set to nothing both come back empty, so callers need only one test.
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  // The entry's strings live in buf, so pw_dir must be copied into the returned string before buf
  // goes out of scope.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

// Stops at one character so that the root stays "/"; "/data//" becomes "/data".
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool CopyFileAtomically(const std::string& fromName, const std::string& toName) {
  const fs::path from(fromName), to(toName);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Being in the target's own folder keeps the rename within one file system; the process id keeps
  // two running programs from sharing a temporary file.
  const fs::path temp = to.string() + ".part" + std::to_string(::getpid());
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero bytes read is the end of the file; a negative count is a read error and fails the
      // copy.
      ok = got == 0;
      break;
    }
    // One write may take fewer bytes than asked, so the rest is offered again from where it
    // stopped.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buf.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  ::close(in);
  // Closing can still report a failed write, so it is checked before the rename replaces the old
  // file.
  if (::close(out) != 0) ok = false;
  if (ok) platform::BeforeFileChange("rename", to.c_str());
  if (ok && ::rename(temp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  const std::string temp = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    // Pushes the buffered bytes out so that a write error shows in the stream's state before the
    // rename.
    out.flush();
    if (!out) {
      out.close();
      ::unlink(temp.c_str());
      return false;
    }
  }
  platform::BeforeFileChange("rename", path.c_str());
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::string ChooseProgramFolder() {
  const std::string zarnHome = EnvValue("ZARN_HOME");
  if (!zarnHome.empty()) return WithoutTrailingSlash(zarnHome);
  const std::string xdg = EnvValue("XDG_DATA_HOME");
  // Only an absolute XDG folder counts, as the desktop conventions ask.
  if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/zarn";
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return WithoutTrailingSlash(home) + "/.local/share/zarn";
}

std::string ShippedDataFolder() {
  const std::string data = EnvValue("ZARN_DATA");
  if (!data.empty()) return WithoutTrailingSlash(data);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // A program at /opt/app/run gives /opt/app/share/zarn.
  return (exe.parent_path() / "share" / "zarn").string();
}

int CopyMissingFiles(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (!fs::is_directory(to, ec)) return -1;
  if (from.empty() || !fs::is_directory(from, ec)) return 0;
  int copied = 0;
  const fs::path source(from);
  for (auto it = fs::recursive_directory_iterator(source, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The path below the source, such as "a/b.txt", is kept below the target.
    const fs::path relative = it->path().lexically_relative(source);
    const fs::path target = fs::path(to) / relative;
    // A file already there under any spelling is the user's: leave it.
    if (!platform::FindFileCaseInsensitive(target.string()).empty()) continue;
    const std::string folder = platform::ResolvePathForCreate(target.parent_path().string());
    fs::create_directories(folder, ec);
    ec.clear();
    // A file that fails to copy is just not counted; the walk goes on to the next.
    if (CopyFileAtomically(it->path().string(), (fs::path(folder) / target.filename()).string()))
      ++copied;
  }
  return copied;
}

bool SetUpProgramFolder() {
  const std::string folder = ChooseProgramFolder();
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return false;
  const std::string shipped = ShippedDataFolder();
  CopyMissingFiles(shipped, folder);
  RefreshShippedData(shipped, folder);
  if (::chdir(folder.c_str()) != 0) return false;
  // The root already ends in the separator; adding one would give "//".
  ProgramFolder = WorkFolder = folder == "/" ? folder : folder + "/";
  return true;
}

}  // namespace zarn
