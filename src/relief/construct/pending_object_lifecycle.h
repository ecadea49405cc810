// The relief object lifecycle in the least form the relief module needs
// until its own units arrive: the new relief, the object commands, the
// recompute of all objects and the relief layer insert each show the "not
// available" note; the texture menu lists the texture kinds that are
// built and starts the chosen one for a new object. The recompute hook and
// the remembered position of the object list are the globals those units
// will own. Delete this file when they are built.
#pragma once

#include <cstdint>
#include <functional>

namespace zarn {

// Set by the relief module on entry to RecomputeLayerObjects; relief
// construction code calls it to recompute every object after a change.
extern std::function<void()> ReliefRecomputeHook;
// The index the object list opens on; 0 when the relief module starts.
extern int32_t ReliefObjectListPosition;

// Code 1715
void NewReliefCommand();
// Code 1714
void ShowReliefHeightAtPoint();
// Code 1731 (1 starts from an empty relief)
void RecomputeReliefObjects(uint8_t fromEmpty);
// The recompute hook's routine: RecomputeReliefObjects(0)
void RecomputeLayerObjects();
// Code 1730
void ReEditPickedObject();
// Code 1732
void DeleteReliefObjects();
// Code 1733
void ObjectOrderCommand();
// Code 1734
void ReliefObjectListCommand();
// Code 1736
void ReliefTextureMenu();
// Code 1737
void TransformObjectOutline();
// Code 1772
void CopyOutlinesToFreeContours();
// Code 1774
void ReliefDisplayOptionsMenu();
// Code 1775
void ReplaceOutlineCommand();
// Code 1804
void LayerInsertCommand(uint8_t isNew);

}  // namespace zarn
