#include "ui/pending_file_previews.h"

#include "ui/file_previews.h"

namespace zarn {

void DrawPreviewByExtension(const TButtonRec& box, const std::string& path,
                            const std::string& ext) {
  if (ext == ".PRO") DrawProjectNote(path, box);
}

bool BrowseLibrary(const std::string&, const std::string&, std::string& chosen) {
  chosen.clear();
  return false;
}

}  // namespace zarn
