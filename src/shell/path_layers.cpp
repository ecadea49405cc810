/*
 * Names and erases the numbered path-layer work files, and starts element files with a toolpath
 * header for a module to continue.
 */
#include "shell/path_layers.h"

#include <algorithm>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "machining/toolpath_header.h"

namespace zarn {

std::string PathLayerFileName(int32_t n) { return "PLayer" + std::to_string(n) + ".TMP"; }

// A negative start counts as 0, and one above the highest layer erases nothing.
void DeletePathLayerFiles(int32_t from) {
  for (int32_t n = std::max<int32_t>(from, 0); n <= kHighestPathLayer; ++n)
    EraseFileIfPresent(PathLayerFileName(n));
}

void WriteVectorHeader(int32_t number, const TToolRec& tool, TElementFileHeader& out, float kind) {
  BuildElementFileHeader(uint16_t(number), tool, out, KindBits(kind));
}

void NewElementFileWithHeader(const TToolRec& tool, int32_t number, const std::string& fileName) {
  TElementFileHeader header;
  WriteVectorHeader(number, tool, header, kKindRelief);
  TFileVar f;
  f.name = fileName;
  RewriteFileQuiet(f, kElementRecSize);
  // After a failed create there is nothing to write or close; the function returns without a
  // result, so callers have to look at ReliefState.
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  // The closing op 9 follows once the module has appended its path.
  BlockWriteQuiet(f, header.Records, 12, written);
  CloseFileQuiet(f);
}

}  // namespace zarn
