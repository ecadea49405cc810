#include "relief/construct/free_contours_copy.h"

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "relief/model/files/restore_copies.h"

namespace zarn {

TFreeContoursCopy::TFreeContoursCopy() { MakeBakName(kIntermediateFile, copy_); }

bool TFreeContoursCopy::Keep() {
  EnsureFileExists(kIntermediateFile);
  return KeepRestoreCopy(kIntermediateFile, copy_);
}

void TFreeContoursCopy::PutBack() { RenameWorkFile(copy_, kIntermediateFile); }

void TFreeContoursCopy::Drop() { DeleteFileQuiet(copy_); }

bool TFreeContoursCopy::GiveBack(const std::string& source, const std::string& target,
                                 uint8_t flags, int16_t colour) {
  if (CopyComplete(source, target, flags, colour)) {
    Drop();
    return true;
  }
  PutBack();
  return false;
}

}  // namespace zarn
