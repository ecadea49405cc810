// Least forms (see pending_object_lifecycle.h).
#include "relief/construct/pending_object_lifecycle.h"

#include <cmath>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "shell/pending_commands.h"

namespace zarn {

std::function<void()> ReliefRecomputeHook;
int32_t ReliefObjectListPosition = 0;

void NewReliefCommand() { ShowNotAvailableNote(); }
void ShowReliefHeightAtPoint() { ShowNotAvailableNote(); }
void RecomputeReliefObjects(uint8_t) { ShowNotAvailableNote(); }
void RecomputeLayerObjects() { RecomputeReliefObjects(0); }
void ReEditPickedObject() { ShowNotAvailableNote(); }
void DeleteReliefObjects() { ShowNotAvailableNote(); }
void ObjectOrderCommand() { ShowNotAvailableNote(); }
void ReliefObjectListCommand() { ShowNotAvailableNote(); }
void ReliefTextureMenu() { ShowNotAvailableNote(); }
void TransformObjectOutline() { ShowNotAvailableNote(); }
void CopyOutlinesToFreeContours() { ShowNotAvailableNote(); }
void ReliefDisplayOptionsMenu() { ShowNotAvailableNote(); }
void ReplaceOutlineCommand() { ShowNotAvailableNote(); }
void LayerInsertCommand(uint8_t) { ShowNotAvailableNote(); }

void NewReliefDialog(float& range, uint8_t, uint8_t centred, float zValue, int16_t proposalKind,
                     float cellX, float cellY, int16_t&, int16_t&) {
  PendingErrorCode = 0;
  const double width = double(WorkArea.Max.X) - WorkArea.Min.X;
  const double height = double(WorkArea.Max.Y) - WorkArea.Min.Y;
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    PendingErrorCode = 1;
    return;
  }
  double cx = width / 900.0, cy = height / 500.0;
  cx = width / std::max(1.0, std::nearbyint(width / cx));
  cy = height / std::max(1.0, std::nearbyint(height / cy));
  cx = cy = std::max(cx, cy);
  if (proposalKind == 1) cx = cy = cx / 4.0;
  if (proposalKind == 2) {
    cx = cellX;
    cy = cellY;
  }
  const double rows = std::trunc(height / cy) + 1.0, columns = std::trunc(width / cx) + 1.0;
  if (!(cx > 0 && cy > 0) || !(rows <= 65535.0 && columns <= 65534.0)) {
    PendingErrorCode = 1;
    return;
  }
  const float r = std::isfinite(range) && range > 0.0f ? range : 1.0f;
  const float step = HeightStepForRange(centred != 0 ? r : 2.0f * r);
  const int32_t max = int32_t(std::min(32767.0, std::trunc(double(centred != 0 ? r / 2 : r) / step)));
  const int16_t fill = centred != 0 ? int16_t(-max - 1) : int16_t(0);
  const float zOffset = centred != 0 ? zValue + r / 2.0f : zValue;
  DeleteReliefTempFiles();
  int16_t handle = 0;
  OpenElementFile(CurrentReliefName(), 12, handle, 2);
  if (handle == 0) {
    PendingErrorCode = 1;
    return;
  }
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), fill, int16_t(max), float(cx), float(cy),
                   step, WorkArea.Min.X, WorkArea.Min.Y, zOffset, "DEFREL");
  uint16_t count = 0;
  BlockWrite(ElementFiles[handle], &h, 64, count);
  WriteFilledRows(h, handle, fill);
  CloseFile(handle);
}

}  // namespace zarn
