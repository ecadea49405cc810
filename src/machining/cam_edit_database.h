// The CAM-edit database: commands whose toolpaths can be edited again save
// a copy of their source contours and the parameters they used as an entry
// of CAMEdDB.TMP and link the toolpath block to it through op 151 Y of its
// header (entry position + 100; 0 no entry, -1.0 a depth-layer path).
//
// An entry, addressed by the byte position of its first byte:
//   0  int32  data length L
//   4  int32  kind: 100 depth layers, 101 contour milling with correction
//   8  41     name of the source copy: length byte and 40 characters
//   49 L      the parameters of the kind
// Source copies are CAMEdQDat001.TMP ... CAMEdQDat999.TMP.
//
// Order of use by a command that creates an entry:
//   NextSourceCopyName(copy); CopyFileWhole(source, copy);
//   StoreEditEntry(position, kind, copy, true, length, data);
//   LinkEditEntry(pathFile, blockStart, position);
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_primitives.h"

namespace zarn {

inline constexpr const char* kEditDatabaseName = "CAMEdDB.TMP";
inline constexpr const char* kSourceCopyStem = "CAMEdQDat";
inline constexpr int32_t kEditEntryHeadBytes = 49;
inline constexpr int32_t kEditKindDepthLayers = 100;
inline constexpr int32_t kEditKindContourMilling = 101;
// The offset between an entry's position and the link value in op 151 Y.
inline constexpr int32_t kEditLinkOffset = 100;

#pragma pack(push, 1)
// The parameters of kind 100 (the depth-layer fields of settings section 0
// and what the command measured).
struct TDepthLayerEditRec {
  float MirrorDepth;
  float LayerDepth;
  int16_t Division;      // 1 equal layers, 2 full layers and a remainder
  float PlungeAngle;     // degrees
  uint8_t Orientation;   // 'N' layer by layer, any other path by path
  float MillingDepth;    // the deepest depth of the source
  int32_t LayerCount;
};
#pragma pack(pop)
static_assert(sizeof(TDepthLayerEditRec) == 23);

// Parameters of kind 101: the 71-byte image of settings section 32.
inline constexpr int32_t kContourMillingEditBytes = 71;

// Deletes every *.TMP file of the working folder whose name contains
// "CAMEdQDat" and empties CAMEdDB.TMP (creating it when missing).
void ClearEditDatabase();
// Creates an empty CAMEdDB.TMP when there is none.
void EnsureEditDatabase();
// The first of CAMEdQDat001.TMP ... CAMEdQDat999.TMP that does not exist;
// with all in use the name is not changed.
void NextSourceCopyName(std::string& name);
// Copies all bytes of the source into a newly written target.
void CopyFileWhole(const std::string& source, const std::string& target);

// Writes an entry at the position, or with `append` at the end of the file
// (position then receives where it went). The name is cut to 40 characters.
void StoreEditEntry(int32_t& position, int32_t kind, const std::string& copyName, bool append,
                    int32_t length, const void* data);
// Sets op 151 Y of the first op-151 record from record `start` on to
// position + 100; nothing for a negative position or without such a record.
void LinkEditEntry(const std::string& elementFile, int32_t start, int32_t position);
// The entry position the first op-151 record from `start` on links to
// (its Y rounded, minus 100); -1 when its Y is 0 or there is none.
void FindEditEntry(const std::string& elementFile, int32_t start, int32_t& position);
// Reads the entry at the position. A negative position, a short head, a
// length that does not fit `capacity` or the file, or a source copy that is
// missing or empty give kind 0, an empty name and length 0.
void ReadEditEntry(int32_t position, int32_t& kind, std::string& copyName, int32_t& length,
                   uint8_t* data, int32_t capacity, int32_t maxNameLength);
// The parameters of an entry in a box; "Keine Daten!" when it has none.
void ShowEditEntryReport(int32_t position);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kCamDatabaseFileRoutines[] = {
    {"", "CopyFileWhole", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
