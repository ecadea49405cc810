#include "exchange/startup_document.h"

#include "drawing/drawing_commands.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "ui/view_commands.h"

namespace zarn {

void OpenStartupDocument(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  std::string path = arguments[0];
  if (path.size() > 255) path.resize(255);
  std::string extension;
  GetPathPart(path, 'E', extension);
  UpperCaseUmlauts(extension);
  if (extension != ".SLD" && extension != ".LG1" && extension != ".Z2R") return;
  if (!FileExists(path) || ConfirmSaveBeforeOpen()) return;
  if (!LoadDrawing(path)) return;
  UpdateAllLayerCounts();
  ZoomToExtents("", 2);
}

}  // namespace zarn
