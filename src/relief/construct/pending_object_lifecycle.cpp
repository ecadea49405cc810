// Least forms (see pending_object_lifecycle.h).
#include "relief/construct/pending_object_lifecycle.h"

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

}  // namespace zarn
