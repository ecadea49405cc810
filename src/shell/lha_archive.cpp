/*
 * Packs the regular files of one folder into an LHA archive and unpacks LHA archives into a
 * folder. Packing collects and sorts the names, turns each file into a header followed by its
 * bytes, gathers everything in memory and writes the archive in one step at the end. Unpacking
 * goes entry by entry through libarchive and stops at the first entry it refuses or cannot write.
 * Both directions use the same name check, so a name stored here also passes it on the way back.
 * Results are ArchiverResult codes, and no state is kept between calls.
 */
#include "shell/lha_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "drawing/drawing_file.h"

namespace zarn {

namespace {

// Low byte first, as LHA headers want it: 0x1234 goes out as 0x34, 0x12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Overwrites two bytes that are already there; at + 1 must lie inside the vector.
void SetU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes the bytes of one entry into a new file below the folder; the path
// components have been checked, so only folders we made lie on the way.
int32_t WriteEntryFile(const std::string& path, archive* a) {
  // O_TRUNC lets a later entry of the same name replace the earlier one. O_NOFOLLOW makes the open
  // fail when the last path component is a symbolic link, instead of writing through it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (fd < 0) return kArchiverCannotWrite;
  int32_t result = kArchiverOk;
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  la_int64_t written = 0;
  for (;;) {
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    // Blocks come in order for LHA; a gap would mean a damaged entry.
    if (r != ARCHIVE_OK || offset != written) {
      result = kArchiverDamaged;
      break;
    }
    // write may take fewer bytes than asked, so the rest of the block is offered again until all
    // of it is out.
    const uint8_t* p = static_cast<const uint8_t*>(block);
    size_t done = 0;
    while (done < size) {
      const ssize_t w = ::write(fd, p + done, size - done);
      if (w <= 0) {
        result = kArchiverCannotWrite;
        break;
      }
      done += size_t(w);
    }
    if (result != kArchiverOk) break;
    written += la_int64_t(size);
  }
  // A late write error can show up only at close, so it counts too, but it does not hide an
  // earlier result.
  if (::close(fd) != 0 && result == kArchiverOk) result = kArchiverCannotWrite;
  return result;
}

}  // namespace

// Works bit by bit without a table. The single byte 0x01 from a start of 0 gives 0xC0C1. Passing
// the previous result as crc continues over a further piece of data, and empty data returns crc
// unchanged.
uint16_t LhaCrc16(const uint8_t* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// The header takes 26 bytes up to the first extended size, 5 for the common header and 3 plus the
// name's length for the name: "a.txt" gives 39 bytes. The data size must fit in 32 bits and the
// name must keep the header below 64 KB; PackFolder checks both before it calls.
std::vector<uint8_t> LhaStoredEntry(const std::string& name, const std::vector<uint8_t>& data,
                                    uint32_t unixTime) {
  std::vector<uint8_t> h;
  PutU16(h, 0);  // the header's size, set below
  const char method[] = "-lh0-";
  h.insert(h.end(), method, method + 5);
  // Packed size, then original size; they are equal because the data is stored uncompressed.
  PutU32(h, uint32_t(data.size()));
  PutU32(h, uint32_t(data.size()));
  PutU32(h, unixTime);
  h.push_back(0x20);  // file attribute: archive
  h.push_back(2);     // header level
  PutU16(h, LhaCrc16(data.data(), data.size()));
  h.push_back('U');
  // Extended headers: each is its type, its data and the size of the next.
  PutU16(h, 5);
  // The CRC field sits just after the type byte pushed next. Its place is remembered because the
  // value can be computed only once the header is complete.
  const size_t crcAt = h.size() + 1;
  h.push_back(0x00);  // common header: the CRC-16 of the whole header
  PutU16(h, 0);
  // Counts the type byte, the name and the two bytes of the next size: 8 for "a.txt".
  PutU16(h, uint16_t(3 + name.size()));
  h.push_back(0x01);  // the file name
  h.insert(h.end(), name.begin(), name.end());
  PutU16(h, 0);
  // A first byte of 0 marks the end of the archive, so a header size with a
  // low byte of 0 gets one byte more.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  // The size goes in before the CRC, since the CRC covers it, and the CRC's own field must still
  // be 0 while it is computed. A name of 222 characters makes 256 bytes, low byte 0, so the padded
  // header is 257 bytes long.
  SetU16(h, 0, uint16_t(h.size()));
  SetU16(h, crcAt, LhaCrc16(h.data(), h.size()));
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// Subfolders, symbolic links and names that fail the check are skipped silently, but one chosen
// file that cannot be read ends the packing before anything is written.
int32_t PackFolder(const std::string& folder, const std::string& archive) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path archivePath = fs::absolute(archive, ec);
  std::vector<std::string> names;
  // A failed query on one entry does not end the listing, because increment sets ec anew; after
  // the loop ec tells only whether the listing itself failed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(st)) continue;
    if (fs::equivalent(it->path(), archivePath, ec)) continue;
    const std::string name = it->path().filename().string();
    // Names that no reader could take back are not stored.
    if (name.size() > 250 || !SafeEntryName(name)) continue;
    names.push_back(name);
  }
  if (ec) return kArchiverCannotRead;
  // Directory order is arbitrary; sorting gives the entries a fixed order.
  std::sort(names.begin(), names.end());
  std::vector<uint8_t> out;
  for (const std::string& name : names) {
    const std::string path = (fs::path(folder) / name).string();
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data) || data.size() > 0xFFFFFFFFu) return kArchiverCannotRead;
    struct stat st {};
    // A file whose time cannot be read is still packed, with time 0.
    const uint32_t mtime = ::stat(path.c_str(), &st) == 0 ? uint32_t(st.st_mtime) : 0;
    const std::vector<uint8_t> entry = LhaStoredEntry(name, data, mtime);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  out.push_back(0);
  return WriteFileSafely(archive, out) ? kArchiverOk : kArchiverCannotWrite;
}

// Splits at both kinds of slash and checks each component as it ends. The loop runs one step past
// the name with an invented '/', so the last component is checked as well. "a/b" and "a/" pass;
// "a/../b" and "a//b" fail.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\') {
      if (part.empty() || part == "." || part == "..") {
        // A trailing separator (a folder entry) leaves an empty last part.
        if (!(part.empty() && i + 1 >= name.size() && i > 0)) return false;
      }
      part.clear();
      continue;
    }
    if (static_cast<uint8_t>(c) < 32 || c == ':') return false;
    part.push_back(c);
  }
  return true;
}

int32_t UnpackArchive(const std::string& archivePath, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return kArchiverCannotWrite;
  std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
  if (!a) return kArchiverCannotRead;
  // LHA is the one format enabled, so a file of another archive format ends as damaged.
  archive_read_support_format_lha(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 65536) != ARCHIVE_OK)
    return fs::exists(archivePath, ec) ? kArchiverDamaged : kArchiverCannotRead;
  archive_entry* entry = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    // A warning on a header still leaves a usable entry, so it is accepted here; on the data,
    // WriteEntryFile takes a warning as damage.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return kArchiverDamaged;
    const char* raw = archive_entry_pathname(entry);
    if (raw == nullptr) return kArchiverDamaged;
    std::string name(raw);
    if (!SafeEntryName(name)) return kArchiverUnsafeEntry;
    // Done after the check, which knows both separators, so that "dir\file" becomes a folder and a
    // file rather than one odd file name.
    std::replace(name.begin(), name.end(), '\\', '/');
    // Tested apart from the file type, since a hard link may be reported as a regular file.
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr)
      return kArchiverUnsafeEntry;
    const mode_t type = archive_entry_filetype(entry);
    const fs::path target = fs::path(folder) / fs::path(name).relative_path();
    if (type == AE_IFDIR) {
      fs::create_directories(target, ec);
      if (ec) return kArchiverCannotWrite;
      continue;
    }
    if (type != AE_IFREG) return kArchiverUnsafeEntry;
    // An archive may list a file without an entry for its folder, so the parents are made here.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return kArchiverCannotWrite;
    // A folder of the same name, or an earlier entry made a folder there.
    if (fs::is_directory(fs::symlink_status(target, ec))) return kArchiverUnsafeEntry;
    const int32_t written = WriteEntryFile(target.string(), a.get());
    if (written != kArchiverOk) return written;
  }
  return kArchiverOk;
}

// The archive comes before the folder in both commands, while PackFolder takes the folder first;
// hence the swapped arguments.
int32_t RunArchiverArgs(const std::vector<std::string>& args) {
  if (args.size() != 3) return kArchiverBadCommand;
  if (args[0] == "A" || args[0] == "a") return PackFolder(args[2], args[1]);
  if (args[0] == "X" || args[0] == "x") return UnpackArchive(args[1], args[2]);
  return kArchiverBadCommand;
}

}  // namespace zarn
