#include "ui/pending_file_previews.h"

namespace zarn {

bool BrowseLibrary(const std::string&, const std::string&, std::string& chosen) {
  chosen.clear();
  return false;
}

}  // namespace zarn
