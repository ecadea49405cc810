#include "relief/model/files/kept_relief.h"

#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/platform_helpers.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"

namespace zarn {

namespace {

// The names (without folder) of the working folder's files of a pattern
// whose name holds "RO", taken before any of them is touched.
std::vector<std::string> ObjectFiles(const char* pattern) {
  std::vector<std::string> names;
  TSearchRec rec;
  for (int32_t rc = SearchFirst(WorkFolder + pattern, kAttrAnyFile, rec); rc == 0;
       rc = SearchNext(rec))
    if ((rec.attr & (kAttrDirectory | kAttrVolumeId)) == 0 &&
        rec.name.find("RO") != std::string::npos)
      names.push_back(rec.name);
  SearchClose(rec);
  return names;
}

// The raster an aside file came from.
std::string RasterOfAside(const std::string& aside) {
  return aside.substr(0, aside.size() - 4) + ".TMR";
}

}  // namespace

std::string ObjectRasterAsideName(const std::string& raster) {
  return raster.substr(0, raster.size() - 4) + ".TMK";
}

bool ReliefKeptByCommand() { return IsHeldAside(ReliefBackupName(), CurrentReliefName()); }

void DropReleasedObjectRasters() {
  for (const std::string& name : ObjectFiles("*.TMK")) {
    const std::string aside = WorkFolder + name;
    if (!IsHeldAside(aside, RasterOfAside(aside))) DeleteFileIfExists(aside);
  }
}

void HoldObjectRastersAside() {
  DropReleasedObjectRasters();
  const bool kept = ReliefKeptByCommand();
  for (const std::string& name : ObjectFiles("*.TMR")) {
    const std::string raster = WorkFolder + name;
    if (!kept) {
      DeleteFileIfExists(raster);
      continue;
    }
    const std::string aside = ObjectRasterAsideName(raster);
    HoldBeforeMoving(THeldFiles{TPutBack::Rename, aside, raster, {}, 0});
    RenameWorkFile(raster, aside);
    // A raster that would not move goes as it always did; its hold with it.
    if (FileExists(raster)) {
      ReleaseHeldAside(aside, raster);
      DeleteFileIfExists(raster);
    }
  }
}

void PutBackKeptRelief() {
  if (!ReliefKeptByCommand()) return;
  // The rasters first: the relief's hold, taken before theirs, ends with
  // every hold taken after it.
  for (const std::string& name : ObjectFiles("*.TMK")) {
    const std::string aside = WorkFolder + name, raster = RasterOfAside(aside);
    if (!IsHeldAside(aside, raster)) continue;
    RenameWorkFile(aside, raster);
    ReleaseHeldAside(raster);
  }
  ReturnParkedRelief(ReliefBackupName());
}

}  // namespace zarn
