/*
 * Turns a DOS-style name into a path that exists here and carries out renames, safe rewrites,
 * comparisons and stamps on the file found. Names pass through ToHostPath and then Resolve, which
 * walks the components from the left and asks MatchInFolder for the real spelling of each one.
 * WriteThroughTemporary builds on RenameReplacing, which calls BeforeFileChange before it renames.
 * Nothing is cached: each call looks at the disk again, so a path found holds only until a folder
 * changes.
 */
#include "platform/files.h"
#include "platform/file_stops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace zarn::platform {
namespace {

// Bytes above 127 stay as they are, whatever the locale, so two names that differ in the case of
// an accented letter do not match.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as an
  // existing name.
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case: the exact
// name first, else the smallest matching name in byte order.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  if (name == "." || name == "..") return name;
  const std::string dir = folder.empty() ? "." : folder;
  if (Exists(folder.empty() ? name : folder + "/" + name)) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    const std::string candidate = e->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (!EqualsIgnoringCase(candidate, name)) continue;
    // readdir returns entries in no fixed order; taking the smallest makes the choice repeatable.
    // For "readme", "README" wins over "Readme" because 'E' sorts before 'e'.
    if (best.empty() || candidate < best) best = candidate;
  }
  ::closedir(d);
  return best;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty parts are dropped: "/a//b/" gives "a" and "b". Resolve puts the leading and trailing
    // slash back itself.
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Walks the components; with `createLast` the final component is kept as
// given when no match exists. Empty when a component cannot be found.
std::string Resolve(const std::string& hostPath, bool createLast) {
  if (hostPath.empty()) return {};
  if (Exists(hostPath)) return hostPath;
  const bool absolute = hostPath[0] == '/';
  const bool trailingSlash = hostPath.back() == '/';
  const std::vector<std::string> parts = SplitComponents(hostPath);
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string folder = result;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string match = MatchInFolder(folder, parts[i]);
    if (match.empty()) {
      // Only the final component may be missing. With a folder "data" on disk, creating
      // "Data/New.txt" gives "data/New.txt"; if no such folder exists the answer is empty, and
      // ResolvePathForCreate falls back to the path as given.
      if (!(last && createLast)) return {};
      match = parts[i];
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += match;
  }
  if (trailingSlash && !result.empty() && result.back() != '/') result += '/';
  return result.empty() ? hostPath : result;
}

}  // namespace

std::string ToHostPath(std::string_view dosPath) {
  const size_t nul = dosPath.find('\0');
  if (nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);
  std::string out(dosPath);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string FindFileCaseInsensitive(const std::string& path) {
  return Resolve(ToHostPath(path), false);
}

std::string ResolvePathForCreate(const std::string& path) {
  const std::string host = ToHostPath(path);
  const std::string found = Resolve(host, true);
  return found.empty() ? host : found;
}

int16_t DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case EINVAL:
      return 12;
    case ENODEV:
    case ENXIO:
      return 15;
    case EXDEV:
      return 17;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return 101;
    // An errno not listed above is reported like a refused access, so a failure never comes out as
    // 0.
    default:
      return 5;
  }
}

int RenameReplacing(const std::string& from, const std::string& to) {
  const std::string source = FindFileCaseInsensitive(from);
  if (source.empty()) return ENOENT;
  const std::string hostTo = ToHostPath(to);
  const std::string target = ResolvePathForCreate(hostTo);
  // The exact new name, with its folder part as it exists.
  std::string exactTarget = target;
  // With "dir/foo.txt" on disk and "DIR/Foo.txt" asked for, target is "dir/foo.txt" and
  // exactTarget becomes "dir/Foo.txt": the folder keeps its spelling on disk, the file takes the
  // caller's.
  const size_t slashT = target.rfind('/');
  const size_t slashH = hostTo.rfind('/');
  const std::string wantedName = slashH == std::string::npos ? hostTo : hostTo.substr(slashH + 1);
  if (!wantedName.empty())
    exactTarget = (slashT == std::string::npos ? std::string() : target.substr(0, slashT + 1)) +
                  wantedName;
  struct stat srcSt, oldSt;
  // The old file's identity has to be read before the rename. When only the case of a name
  // changes, target is the source itself, and the comparison after the move recognises it by
  // device and inode, so the moved file is not erased.
  const bool hadOther = exactTarget != target && ::stat(target.c_str(), &oldSt) == 0;
  BeforeFileChange("rename", exactTarget.c_str());
  if (::rename(source.c_str(), exactTarget.c_str()) != 0) return errno;
  // A case variant of the target (not the moved file itself) goes only now.
  if (hadOther && ::stat(exactTarget.c_str(), &srcSt) == 0 &&
      (srcSt.st_ino != oldSt.st_ino || srcSt.st_dev != oldSt.st_dev))
    ::unlink(target.c_str());
  return 0;
}

bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write) {
  const std::string where = ResolvePathForCreate(ToHostPath(target));
  // The process number keeps two running programs from sharing a temporary file, and staying in
  // the target's folder lets rename work, since it cannot cross file systems.
  const std::string temporary = where + ".~" + std::to_string(::getpid());
  bool ok = write(temporary);
  if (ok) {
    // The bytes are on the disk before the name points at them.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  // The caller's target is passed, not the resolved path, so that the new file takes the spelling
  // asked for even where an older one was spelled differently.
  if (ok) ok = RenameReplacing(temporary, target) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool MatchDosWildcard(std::string_view pattern, std::string_view name) {
  // Iterative match with one back-tracking point for the last '*'.
  auto match = [](std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == '?' || FoldAscii(p[pi]) == FoldAscii(n[ni]))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == '*') {
        // A '*' first stands for no characters; its place and the current place in the name are
        // kept for a later retry.
        star = pi++;
        mark = ni;
      } else if (star != std::string_view::npos) {
        // On a mismatch the last '*' takes one more character and the rest of the pattern starts
        // again. "a*bc" against "abxbc" fails at 'x', lets the '*' take "b" and then "bx", and
        // matches the final "bc".
        pi = star + 1;
        ni = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (match(pattern, name)) return true;
  // "readme.*" fails against "readme" for want of a dot, so it is tried again as "readme". A name
  // that has a dot gets no second try.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

bool SameFileOnDisk(const std::string& a, const std::string& b) {
  const std::string pa = FindFileCaseInsensitive(a);
  const std::string pb = FindFileCaseInsensitive(b);
  // A missing file equals nothing, not even itself under the same name.
  if (pa.empty() || pb.empty()) return false;
  struct stat sa, sb;
  if (::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0) return false;
  // stat follows links, so a symbolic or hard link counts as the same file as the one it leads to.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool GetFileStamp(const std::string& path, TFileStamp& stamp) {
  return StampFileBytes(path, 0, -1, stamp);
}

// The stamp is written only on success; after a false answer it still holds what the caller had in
// it.
bool StampFileBytes(const std::string& path, int64_t from, int64_t size, TFileStamp& stamp) {
  if (from < 0) return false;
  const std::string found = FindFileCaseInsensitive(path);
  if (found.empty()) return false;
  const int fd = ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Large reads straight into one buffer: the digest, one byte after the
  // other, is all the work there is.
  constexpr size_t kBlock = size_t(1) << 20;
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  uint64_t digest = kEmptyStampDigest;
  int64_t taken = 0;
  bool failed = false;
  while (size < 0 || taken < size) {
    const size_t want = size < 0 ? kBlock : size_t(std::min<int64_t>(int64_t(kBlock), size - taken));
    // A read may return less than asked for; the next one goes on at from + taken, and the digest
    // carries over, so block boundaries do not affect the result.
    const ssize_t got = ::pread(fd, block.get(), want, off_t(from + taken));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    digest = CarryStampDigest(digest, block.get(), size_t(got));
    taken += got;
  }
  ::close(fd);
  // Reaching the end early is a failure only when a size was given: 100 bytes asked of a 60-byte
  // file give false, while -1 gives a stamp of Size 60.
  if (failed || (size >= 0 && taken < size)) return false;
  stamp.Size = taken;
  stamp.Digest = digest;
  return true;
}

bool GetFileIdentity(const std::string& path, TFileIdentity& identity) {
  // The exact name first: asked before every file change, mostly of a file
  // that has it.
  struct stat st;
  // The case-insensitive search may read whole folders, so it runs only when the exact name cannot
  // be examined.
  if (::stat(ToHostPath(path).c_str(), &st) != 0) {
    const std::string found = FindFileCaseInsensitive(path);
    if (found.empty() || ::stat(found.c_str(), &st) != 0) return false;
  }
  identity.Device = uint64_t(st.st_dev);
  identity.Inode = uint64_t(st.st_ino);
  identity.Size = int64_t(st.st_size);
  identity.ChangedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
  return true;
}

}  // namespace zarn::platform
