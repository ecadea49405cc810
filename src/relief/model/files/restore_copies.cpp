#include "relief/model/files/restore_copies.h"

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "platform/files.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;

}  // namespace

bool KeepRestoreCopy(const std::string& original, const std::string& copy) {
  const std::string from = platform::FindFileCaseInsensitive(platform::ToHostPath(original));
  const std::string to = platform::ResolvePathForCreate(platform::ToHostPath(copy));
  // The copy goes through a temporary name, so a failed copy leaves nothing
  // that could later be taken for a whole one.
  if (!from.empty() && CopyFileAtomically(from, to)) return true;
  ShowError(kTextWriteError);
  return false;
}

}  // namespace zarn
