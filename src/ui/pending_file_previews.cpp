/*
 * Draws the note of a ".PRO" file; other extensions leave the box untouched.
 */
#include "ui/pending_file_previews.h"

#include "ui/file_previews.h"

namespace zarn {

void DrawPreviewByExtension(const TButtonRec& box, const std::string& path,
                            const std::string& ext) {
  if (ext == ".PRO") DrawProjectNote(path, box);
}

}  // namespace zarn
