/*
 * Brings the files in a target folder up to date with a shipped set, then puts the user's language
 * and menu variants back in place. A stamp computed from names, sizes and contents of the shipped
 * files is compared with the one stored in the target, and only a difference starts a file-by-file
 * pass that skips user files and equal files. The new stamp is stored last, after a pass without
 * failures. The language step reads LanguageIndex and the settings image, so the settings must be
 * loaded before it runs.
 */
#include "foundation/shipped_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "platform/files.h"

namespace zarn {

bool ShippedDataRefreshed = false;

namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 1 << 16;
// A variant file this small or smaller counts as missing.
constexpr uintmax_t kSmallestVariant = 10;

// FNV-1a, 64 bits: enough to tell two sets of shipped data apart.
struct Hash {
  uint64_t value = 14695981039346656037ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      value ^= p[i];
      value *= 1099511628211ull;
    }
  }
  // Hashing the terminating zero keeps neighbouring strings apart: "ab" then "c" gives other bytes
  // than "a" then "bc".
  void Add(const std::string& s) { Add(s.data(), s.size() + 1); }  // with its end mark
};

// The regular files below a folder, as paths relative to it, in byte order.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  const fs::path root(folder);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path().lexically_relative(root).string());
  }
  // Directory iteration has no fixed order; unsorted, the same files could give a different stamp
  // on each run.
  std::sort(out.begin(), out.end());
  return out;
}

bool HashFile(const std::string& path, Hash& hash) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buf(kChunk);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    // A read interrupted by a signal is repeated, not taken for a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    hash.Add(buf.data(), size_t(got));
  }
  ::close(fd);
  return ok;
}

// Whether two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
  std::error_code ec;
  // A missing file makes file_size return the largest value and set ec, so a target that does not
  // exist yet counts as different and gets copied.
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::vector<char> ba(kChunk), bb(kChunk);
  for (;;) {
    fa.read(ba.data(), std::streamsize(ba.size()));
    fb.read(bb.data(), std::streamsize(bb.size()));
    const std::streamsize na = fa.gcount(), nb = fb.gcount();
    if (na != nb || !std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    // A short block is the last one. A file of exactly 65536 bytes takes a second round that reads
    // 0 bytes and ends here.
    if (na < std::streamsize(ba.size())) return true;
  }
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values, which bytes above 127
  // can be.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A missing or empty stamp file gives an empty string, which matches no computed stamp.
std::string ReadStamp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The existing file in the program folder for a name, or where to create it.
std::string ProgramFile(const std::string& name) {
  const std::string path = ProgramFolder + name;
  const std::string found = platform::FindFileCaseInsensitive(path);
  return found.empty() ? platform::ResolvePathForCreate(path) : found;
}

// Copies the variant over the working file when it is there and not too small.
void CopyVariant(const std::string& variant, const std::string& working) {
  const std::string from = platform::FindFileCaseInsensitive(ProgramFolder + variant);
  std::error_code ec;
  // On error file_size returns the largest value and passes the size test, so ec is tested after
  // it. A file of 10 bytes is skipped, one of 11 is copied.
  if (from.empty() || fs::file_size(from, ec) <= kSmallestVariant || ec) return;
  CopyFileAtomically(from, ProgramFile(working));
}

}  // namespace

std::string ShippedDataStamp(const std::string& shippedFolder) {
  const std::vector<std::string> files = FilesBelow(shippedFolder);
  if (files.empty()) return {};
  Hash hash;
  for (const std::string& name : files) {
    const std::string path = (fs::path(shippedFolder) / name).string();
    std::error_code ec;
    hash.Add(name);
    hash.Add(std::to_string(fs::file_size(path, ec)));
    // Bytes read before a failure stay in the hash; the marker is added after them.
    if (!HashFile(path, hash)) hash.Add(std::string("unreadable"));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash.value),
                files.size());
  return text;
}

bool IsUserFile(const std::string& relativePath) {
  const std::string path = Upper(relativePath);
  // Only a leading folder counts: "Project/a.txt" is a user file, "data/project/a.txt" is not.
  if (path.rfind("PROJECT/", 0) == 0) return true;
  const std::string name = fs::path(path).filename().string();
  if (name == "MENUREC.TXT" || name == "FEHLERDATEI.TXT" || name == Upper(kShippedStampFile))
    return true;
  static const char* const kUserExtensions[] = {".PAR", ".TMP", ".TMR", ".BAK", ".PRO"};
  const std::string ext = fs::path(name).extension().string();
  return std::any_of(std::begin(kUserExtensions), std::end(kUserExtensions),
                     [&ext](const char* e) { return ext == e; });
}

// Returns the number of files replaced, 0 when the stamps match or nothing is shipped, and -1 when
// a copy or the stamp failed. Files replaced before a failure stay replaced.
int RefreshShippedData(const std::string& from, const std::string& to) {
  const std::string stamp = ShippedDataStamp(from);
  const std::string stampPath = (fs::path(to) / kShippedStampFile).string();
  if (stamp.empty() || ReadStamp(stampPath) == stamp) return 0;
  int replaced = 0;
  bool ok = true;
  for (const std::string& name : FilesBelow(from)) {
    // User files still count in the stamp, so a change to one starts a pass, but they are never
    // copied, even when the target lacks them.
    if (IsUserFile(name)) continue;
    const std::string source = (fs::path(from) / name).string();
    const std::string wanted = (fs::path(to) / name).string();
    // An existing file under another spelling is replaced in its own name.
    std::string target = platform::FindFileCaseInsensitive(wanted);
    if (target.empty()) {
      target = platform::ResolvePathForCreate(wanted);
      std::error_code ec;
      fs::create_directories(fs::path(target).parent_path(), ec);
    }
    if (SameContent(source, target)) continue;
    if (CopyFileAtomically(source, target)) {
      ++replaced;
    } else {
      ok = false;
    }
  }
  if (replaced > 0) ShippedDataRefreshed = true;
  // After a failed copy the old stamp stays, so the next call tries again; files already copied
  // then compare equal and are passed over.
  if (!ok || !WriteFileAtomically(stampPath, stamp + "\n")) return -1;
  return replaced;
}

void ReapplyLanguageChoice() {
  static constexpr std::array<const char*, 12> kLanguageCodes = {
      "DE", "D1", "EN", "E1", "IT", "FR", "NL", "TY", "RU", "PL", "Pt", "ES"};
  // An index outside 0 to 11 leaves the language files alone. Index 2 gives "EN", so ZARN7_EN.TXT
  // is copied over ZARN.TXT.
  if (LanguageIndex >= 0 && size_t(LanguageIndex) < kLanguageCodes.size()) {
    const std::string code = kLanguageCodes[size_t(LanguageIndex)];
    CopyVariant("ZARN7_" + code + ".TXT", "ZARN.TXT");
    CopyVariant("ZARN_" + code + ".TX0", "ZARN.TX0");
    CopyVariant("Z4HELP" + code + ".TXT", "Z4HELP.TXT");
  }
  // A menu set other than the first one replaces the menus again.
  uint8_t display[110] = {};
  ReadSection(3, display, sizeof display);
  // Low byte first: bytes 3 and 0 give set 3, letter M, and so ZARN7_-M.TXT, or ZARN7__M.TXT when
  // there is no dash file.
  const int set = display[108] | display[109] << 8;
  static constexpr char kSetLetters[] = "SEMF23R";
  if (set >= 1 && set <= 7) {
    const char letter = kSetLetters[set - 1];
    const std::string dash = std::string("ZARN7_-") + letter + ".TXT";
    const bool hasDash = !platform::FindFileCaseInsensitive(ProgramFolder + dash).empty();
    // This must follow the language copies, as both write ZARN.TXT and the last one wins.
    CopyVariant(hasDash ? dash : std::string("ZARN7__") + letter + ".TXT", "ZARN.TXT");
  }
}

}  // namespace zarn
