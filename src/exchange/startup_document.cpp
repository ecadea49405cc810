/*
 * Loads a drawing named on the command line and writes element files as .Z2R point files. The load
 * checks the extension and the file before it asks about unsaved work, and refreshes layer counts
 * and view only after a successful load.
 */
#include "exchange/startup_document.h"

#include "drawing/drawing_commands.h"
#include "drawing/toolpath_files.h"
#include "exchange/exchange_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "platform/files.h"
#include "ui/file_selection.h"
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
  // A true answer from ConfirmSaveBeforeOpen stops the load, so the question comes last, when the
  // file is known to exist.
  if (!FileExists(path) || ConfirmSaveBeforeOpen()) return;
  if (!LoadDrawing(path)) return;
  UpdateAllLayerCounts();
  ZoomToExtents("", 2);
}

bool WriteZ2RFile(const std::string& fileName, const std::string& target) {
  const int16_t colour = CurrentLayerColour();
  return platform::WriteThroughTemporary(target, [&](const std::string& temporary) {
    // The copy takes its record size from the extension, so it goes to a
    // .Z2R name first and then onto the temporary one.
    const std::string points = temporary + ".Z2R";
    const bool whole = CopyElementFile(fileName, points, kCopyOverwrite | kCopyDraw, colour) &&
                       platform::RenameReplacing(points, temporary) == 0;
    // A failed copy or rename may leave the extra .Z2R file, which the temporary-file helper does
    // not know by name.
    if (!whole) DeleteFileIfExists(points);
    return whole;
  });
}

void ExportZ2R(const std::string& fileName) {
  const std::string chosen = ChooseExchangeFile(kZ2RFolderSection, "", kFileModeSave, kFileKindZ2R);
  if (chosen.empty()) return;
  // Changes the source file itself, so it waits until a target has been chosen.
  if (AskStripLayerSwitches()) StripLayerSwitches(fileName);
  WriteZ2RFile(fileName, chosen);
}

}  // namespace zarn
