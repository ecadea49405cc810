#include "shell/pending_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ui/number_fields.h"
#include "ui/window_title.h"

namespace zarn {


// --- Later subsystems -------------------------------------------------------

void OpenCommandLineFile(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  std::string extension;
  GetPathPart(arguments[0], 'E', extension);
  for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (extension != ".SLD" && extension != ".LG1" && extension != ".Z2R") return;
  if (!IsFilePresent(arguments[0])) return;
  AppendLogLineStamped("Aufruf mit " + arguments[0]);
}

void ResetRamFileTable() {}

}  // namespace zarn
