// Least forms (see pending_relief_transforms.h).
#include "relief/filter/pending_relief_transforms.h"

#include "foundation/settings_file.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/pending_commands.h"

namespace zarn {

void ReliefMirrorMenu() { ShowNotAvailableNote(); }
void ReliefFilterMenu() { ShowNotAvailableNote(); }

void EnableZWarning() { ZWarning = 1; }

void ReverseReliefRows(const std::string& sourceName, const std::string& targetName) {
  TReliefRaster raster;
  // The rows come out of the loader already reversed, so they are saved in the order they stand.
  // Without rows nothing is saved and an existing target keeps its content.
  LoadRasterFileReversed(sourceName, raster);
  if (raster.HasRows()) SaveRasterFile(raster, targetName, false);
  FreeRaster(raster);
}

}  // namespace zarn
