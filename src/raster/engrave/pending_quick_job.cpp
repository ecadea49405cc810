// The quick jobs' picture loading (see pending_quick_job.h).
#include "raster/engrave/pending_quick_job.h"

#include <algorithm>

#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "relief/filter/pending_relief_placement.h"
#include "relief/filter/picture_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "ui/field_dialogs.h"
#include "ui/pointer_input.h"
#include "ui/view_commands.h"

namespace zarn {

namespace {
constexpr uint8_t kReliefView = 7;
constexpr float kLeastSize = 0.1f;
constexpr float kLargestSize = 10000.0f;
}  // namespace

// Field 0 is the proportion flag, fields 1 and 2 are width and height. Both references keep their
// old values unless the dialog was accepted.
void SizePictureDialog(float& width, float& height, uint8_t& exitCode) {
  TFieldDescArray f;
  f[0].Label = GetText(1063, -39);
  f[0].Kind = 'B';
  f[0].Width = 5;
  f[0].Value = 1.0f;
  const std::array<int16_t, 2> labels = {1742, 1743};
  const std::array<float, 2> before = {width, height};
  for (size_t i = 0; i < 2; ++i) {
    f[i + 1].Label = GetText(labels[i], -39);
    f[i + 1].Kind = 'R';
    f[i + 1].Width = 10;
    f[i + 1].Decimals = 3;
    f[i + 1].Min = kLeastSize;
    f[i + 1].Max = kLargestSize;
    f[i + 1].Value = before[i];
  }
  RunFieldDialogPlain(GetText(1748, -39), f, 3);
  // The last field record carries the way the dialog ended: 3 in its Decimals means cancelled.
  if (f[kFieldRecordCount - 1].Decimals == 3) {
    exitCode = 3;
    return;
  }
  exitCode = 8;
  float w = std::clamp(f[1].Value, kLeastSize, kLargestSize);
  float h = std::clamp(f[2].Value, kLeastSize, kLargestSize);
  // From 100 x 50, a typed width of 200 gives the height 50 * 200 / 100 = 100. When both sides
  // were changed the width wins and the typed height is dropped.
  if (f[0].Value == 1.0f && before[0] > 0 && before[1] > 0) {
    if (w != before[0]) {
      h = before[1] * w / before[0];
    } else if (h != before[1]) {
      w = before[0] * h / before[1];
    }
  }
  width = w;
  height = h;
}

bool LoadPictureForQuickJob() {
  std::string name;
  // The choice comes before the deletion, so cancelling here keeps the relief that is already
  // there.
  if (!ChoosePictureFile(name, 255)) return false;
  DeleteReliefTempFiles();
  PictureToRelief(name);
  ZoomToExtents(CurrentReliefName(), kReliefView);
  if (!ReliefFileHasData(CurrentReliefName())) return false;
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  float width = frame[1].X - frame[0].X, height = frame[1].Y - frame[0].Y;
  uint8_t exitCode = 0;
  SizePictureDialog(width, height, exitCode);
  WaitMouseRelease();
  // By now the picture has replaced the current relief; cancelling the size just leaves it
  // unscaled.
  if (exitCode == 3) return false;
  ScaleReliefHeader('M', width, height, 1.0f);
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
  RestoreReliefView();
  return true;
}

}  // namespace zarn
