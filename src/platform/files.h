// File names for the system's DOS-style paths on a case-sensitive file
// system: backslashes become slashes; an existing file is found by a
// case-insensitive match of each path component when its exact name is
// absent; a new file gets exactly the name given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_primitives.h"

namespace zarn::platform {

// Backslashes become slashes; the text is cut at its first NUL.
std::string ToHostPath(std::string_view dosPath);

// The existing path that `path` names: the path itself when it exists,
// otherwise the path whose components match case-insensitively (ASCII
// letters), choosing an exact component first and then the first match in
// byte order. Empty when nothing matches.
std::string FindFileCaseInsensitive(const std::string& path);

// True when both names lead to one existing file on disk (found as above).
bool SameFileOnDisk(const std::string& a, const std::string& b);

// What a file holds, in short: its size and a 64-bit digest of its bytes
// (FNV-1a). Equal stamps: the same bytes, whoever wrote them in between.
struct TFileStamp {
  int64_t Size = 0;
  uint64_t Digest = 0;
  bool operator==(const TFileStamp&) const = default;
};
// The digest of no bytes, and the digest carried on over more of them: the
// stamp of a file's bytes followed by others is the file's stamp carried on
// over those, so a routine that holds the bytes it writes stamps them
// without reading the file back.
inline constexpr uint64_t kEmptyStampDigest = 14695981039346656037ull;
inline uint64_t CarryStampDigest(uint64_t digest, const void* bytes, size_t size) {
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) digest = (digest ^ b[i]) * 1099511628211ull;
  return digest;
}
// The stamp of an existing, readable file (found as above); false otherwise.
bool GetFileStamp(const std::string& path, TFileStamp& stamp);
// The stamp of `size` bytes of the file from byte `from` on (up to its end
// with -1): false when the file is missing, unreadable or ends before them.
bool StampFileBytes(const std::string& path, int64_t from, int64_t size, TFileStamp& stamp);

// Which bytes a file holds now, without reading them: the file on its
// device, its size and the time of its last write. Any write changes it (a
// write after a look at that time gets a time of its own); a rename moves it
// with the file.
struct TFileIdentity {
  uint64_t Device = 0, Inode = 0;
  int64_t Size = 0;
  int64_t ChangedNs = 0;
  bool operator==(const TFileIdentity&) const = default;
};
bool GetFileIdentity(const std::string& path, TFileIdentity& identity);

// The path to open or create `path` under: an existing match as above, or the
// folder part resolved case-insensitively followed by the exact final name.
std::string ResolvePathForCreate(const std::string& path);

// The DOS error number for an errno value.
int16_t DosErrorFromErrno(int err);

// Moves `from` to `to` in one rename(2), replacing an existing target. When
// the target existed under another spelling, that file is removed after the
// move succeeded, so the data never exists under no name. Returns 0 or errno.
int RenameReplacing(const std::string& from, const std::string& to);

// Writes a user's file through a temporary file in the target's folder:
// `write` fills the temporary path and says whether the whole file went
// out; only then is it renamed over the target. Otherwise the temporary file
// is removed and an older file of that name stays as it was.
bool WriteThroughTemporary(const std::string& target,
                           const std::function<bool(const std::string& temporary)>& write);

// DOS wildcard match of a file name, ignoring ASCII case: '*' any run of
// characters, '?' one character; a pattern ending in ".*" also matches a
// name without an extension ("*.*" matches every name).
bool MatchDosWildcard(std::string_view pattern, std::string_view name);

// ASCII-only case-insensitive equality.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr TFileRoutine kPlatformFileRoutines[] = {
    {"platform::", "RenameReplacing", TFileDeed::Rename, 0},
};

}  // namespace zarn::platform
