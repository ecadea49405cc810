/*
 * Looks below a base folder for the program's own pictures and the picture library, in that order,
 * and hands each picture read to the drawing device's store.
 */
#include "foundation/named_bitmaps.h"

#include "foundation/drawing_device.h"
#include "platform/bitmap_store.h"
#include "platform/files.h"

namespace zarn {

int LoadBitmapStore(const std::string& folder, std::vector<std::string>* refused) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  int count = 0;
  for (const bool own : {true, false}) {
    const std::string sub = platform::FindFileCaseInsensitive(
        base + (own ? kOwnPictureFolder : kLibraryPictureFolder));
    // A missing folder is skipped, so 0 is a normal result.
    if (sub.empty()) continue;
    for (platform::NamedPicture& p : platform::ReadBmpFolder(sub, refused)) {
      RegisterNamedBitmap(own, p.name, std::move(p.picture));
      ++count;
    }
  }
  return count;
}

}  // namespace zarn
