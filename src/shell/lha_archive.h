// The LHA archiver of the project archives: it packs every file of a folder
// into one LHA archive and unpacks such an archive into a folder.
//
// Packing is our own writer: level-2 headers, the data stored as it is
// ("-lh0-") with its CRC-16, so that any standard LHA reader lists and
// extracts it. Unpacking reads through libarchive, which also takes the
// compressed methods other archivers write. An archive comes from outside
// and is checked entry by entry: absolute names, drive letters, ".."
// components, links and device entries are refused, so nothing is written
// outside the target folder. An unpack that fails leaves what it has
// written so far; callers unpack into a fresh folder and swap it in only on
// success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// Results of the archiver (0 is success).
enum ArchiverResult : int32_t {
  kArchiverOk = 0,
  kArchiverBadCommand = 32792,   // neither "A" nor "X", or arguments missing
  kArchiverCannotRead = 32800,   // a source file or the archive cannot be read
  kArchiverCannotWrite = 32801,  // the archive or an unpacked file cannot be written
  kArchiverDamaged = 32802,      // the archive is not a readable LHA archive
  kArchiverUnsafeEntry = 32803,  // an entry would land outside the folder, or is a link or device
};

// The CRC-16 of LHA (polynomial 0xA001, reflected, starting from crc).
uint16_t LhaCrc16(const uint8_t* data, size_t size, uint16_t crc = 0);

// One stored entry in the archive format: the level-2 header followed by
// the data. `name` is the entry's name as stored (no folder).
std::vector<uint8_t> LhaStoredEntry(const std::string& name, const std::vector<uint8_t>& data,
                                    uint32_t unixTime);

// Packs every regular file directly in `folder` (sorted by name; the archive
// itself left out) into `archive`, which is written whole or not at all.
int32_t PackFolder(const std::string& folder, const std::string& archive);

// Whether an entry name is a plain relative path: not empty, no leading '/'
// or '\', no drive letter, no "." or ".." component, no control bytes.
bool SafeEntryName(const std::string& name);

// Unpacks the archive into the folder (created when missing).
int32_t UnpackArchive(const std::string& archive, const std::string& folder);

// The archiver as a command with its arguments: {"A", archive, folder} or
// {"X", archive, folder}.
int32_t RunArchiverArgs(const std::vector<std::string>& args);

}  // namespace zarn
