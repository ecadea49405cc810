#include "relief/construct/free_contours_copy.h"

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/silent_files.h"
#include "relief/model/files/restore_copies.h"

namespace zarn {

namespace {

// The kept copy comes back over the free contours; the selection held
// contours taken from them. Records marked as the user's go home instead:
// in the session at once, at a start by the start's own give-back.
bool PutBackFreeContours(const THeldFiles& held, bool atStart) {
  if (FileExists(held.Aside)) RenameWorkFile(held.Aside, held.Home);
  if (FileExists(held.Aside)) return false;
  if (!atStart)
    DropSelectionPutBack();
  else if (SelectionHomeLayer() < 0)
    DropSelection();
  return true;
}

[[maybe_unused]] const bool kFreeContoursPutBack =
    (SetPutBackRoutine(TPutBack::FreeContoursCopy, PutBackFreeContours), true);

}  // namespace

TFreeContoursCopy::TFreeContoursCopy() { MakeBakName(kIntermediateFile, copy_); }

TFreeContoursCopy::~TFreeContoursCopy() { Release(); }

bool TFreeContoursCopy::Keep() {
  EnsureFileExists(kIntermediateFile);
  if (!KeepRestoreCopy(kIntermediateFile, copy_)) return false;
  Release();
  // The taken contours are in the copy as well: the selection goes, or the
  // session's end would hand them to the layer file beside the free ones.
  HoldAside(THeldFiles{TPutBack::FreeContoursCopy, copy_, kIntermediateFile, SelectionFilePath(), 0});
  held_ = true;
  return true;
}

void TFreeContoursCopy::Release() {
  if (held_) ReleaseHeldAside(kIntermediateFile);
  held_ = false;
}

void TFreeContoursCopy::Restore() {
  RenameWorkFile(copy_, kIntermediateFile);
  Release();
}

void TFreeContoursCopy::PutBack() {
  Restore();
  // What the command took from the free contours stands there again.
  DropSelectionPutBack();
}

void TFreeContoursCopy::Drop() {
  DeleteFileQuiet(copy_);
  Release();
}

bool TFreeContoursCopy::GiveBack(const std::string& source, const std::string& target,
                                 uint8_t flags, int16_t colour) {
  if (CopyComplete(source, target, flags, colour)) {
    Drop();
    return true;
  }
  // The caller still reads the selection (the objects made from it).
  Restore();
  return false;
}

TOutlineCopyHold::~TOutlineCopyHold() {
  if (held_) ReleaseHeldAside(SelectionFilePath());
}

void TOutlineCopyHold::Take() {
  if (held_) return;
  HoldAside(THeldFiles{TPutBack::DropSelection, {}, SelectionFilePath(), {}, 0});
  held_ = true;
}

}  // namespace zarn
