// The relief module's commands on whole relief objects: re-edit of a picked
// object, the pick (also across layers, with Ctrl), the outline transform
// with the selection handles, delete, the copy of outlines to the free
// contours, the display switches, the texture menu and the height read-out.
// Re-edit, transform and delete change the layer file, the property store
// and the objects' cached rasters; the next recompute brings the relief up
// to date.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/construct/free_contours_copy.h"

namespace zarn {

struct TMenuRec;

// The index the object list opens on: reset to 0 by a layer switch and
// when the relief module starts.
extern int32_t ReliefObjectListPosition;

// The interactive steps, replaceable by tests.
struct TObjectCommandRoutines {
  // The user's pick or frame in a file (SelectInteractive with the flags).
  std::function<void(const std::string& file, uint8_t flags)> Select;
  // Waits for a button press: 0 Esc, 1 a press, 2 a press with Ctrl held;
  // the world point of the press.
  std::function<int(TProfilePointRec& point)> WaitPress;
  // A three-button message box: 0 closed, else the button.
  std::function<int16_t(const std::string& title, const std::string& text,
                        const std::string& caption1, const std::string& icon1,
                        const std::string& caption2, const std::string& icon2,
                        const std::string& caption3, const std::string& icon3)>
      AskButtons;
  // A picture menu run; the choice is left in Selected.
  std::function<void(TMenuRec& menu)> RunMenu;
  // Moves, scales or turns the selection with the handles until finished.
  std::function<void()> MoveWithHandles;
};
TObjectCommandRoutines& ObjectCommandRoutines();
void ResetObjectCommandRoutines();

// Code 1730.
void ReEditPickedObject();
// The outline in the selection opened in its kind's command.
void ReEditReliefObject();
// The pick of one object's outline, copied into the selection while it
// stays in the layer file; the copy is held for the caller's time. False
// when a selection of the user's was there: it is kept (text 8 shown),
// nothing is picked, and the caller must not take it for the pick.
[[nodiscard]] bool PickReliefObject(TOutlineCopyHold& held);
void KeepFirstObjectOfSelection();
// The Ctrl-pick at the point: the nearest of the current layer and the
// layers holding relief objects in their first 500 records.
void PickObjectAcrossLayers(const TProfilePointRec& point);
// Makes the layer current with its relief computed from its objects; when
// the emptied relief cannot be written (error text 8), the layer and the
// relief stay as they were.
void SwitchReliefLayer(int16_t layer);
// Whether a layer file holds a tagged move-to within its first 500 records.
bool LayerHoldsReliefObjects(int16_t layer);
// Code 1737.
void TransformObjectOutline();
// The selection's shape against its kind's outline transform; n the object.
bool OutlineShapeFits(int32_t& n);
float FirstSelectionZ();
// Code 1732 and its steps.
void DeleteReliefObjects();
// The picked outline, taken out of the layer file whose whole copy is
// `layerCopy`, becomes free contours without its objects' tags, and the
// objects' property records go; true then, and the copy goes. When the
// append fails (its write error shown) the layer file comes back from the
// copy and the objects stay: false.
bool ReleaseSelectionToFreeContours(const std::string& layerCopy);
// The numbers of the objects whose tagged move-tos the selection holds.
std::vector<int32_t> SelectionObjects();
// Pen-up marks become move-tos and object tags go; false, with error text
// 8, when the selection could not be written (it stays as it was).
bool ClearSelectionMarks();
void DrawSelectionInColour(int16_t colour);
void RestoreLayerFromBackup(const std::string& backup);
// The three-button delete box: 0 closed, 1 keep, 2 delete the objects,
// 3 delete objects and contours.
int16_t AskDeleteObjects();
// Code 1772.
void CopyOutlinesToFreeContours();
// Code 1774.
void ReliefDisplayOptionsMenu();
// Code 1736.
void ReliefTextureMenu();
// Code 1714.
void ShowReliefHeightAtPoint();

}  // namespace zarn
