// Least forms (see pending_object_lifecycle.h).
#include "relief/construct/pending_object_lifecycle.h"

#include <vector>

#include "foundation/texts.h"
#include "relief/construct/relief_kinds.h"
#include "shell/pending_commands.h"
#include "ui/picture_menus.h"

namespace zarn {

// Empty until assigned; calling it while empty throws std::bad_function_call, so test it first.
std::function<void()> ReliefRecomputeHook;
int32_t ReliefObjectListPosition = 0;

void NewReliefCommand() { ShowNotAvailableNote(); }
void ShowReliefHeightAtPoint() { ShowNotAvailableNote(); }
void RecomputeReliefObjects(uint8_t) { ShowNotAvailableNote(); }
// Has no parameter, so that it fits the signature of the recompute hook.
void RecomputeLayerObjects() { RecomputeReliefObjects(0); }
void ReEditPickedObject() { ShowNotAvailableNote(); }
void DeleteReliefObjects() { ShowNotAvailableNote(); }
void ObjectOrderCommand() { ShowNotAvailableNote(); }
void ReliefObjectListCommand() { ShowNotAvailableNote(); }
// Kinds without a row or not yet built are left out and the numbers close up. If texture entries
// 1, 5 and 8 are built, they appear as 1, 2 and 3, and choosing 2 starts rows[1], texture entry 5.
void ReliefTextureMenu() {
  // The texture kinds that are built, in the order of their menu entries.
  struct Entry {
    int16_t TextureEntry, Text;
  };
  static constexpr Entry kEntries[] = {{1, 710}, {2, 137}, {5, 2125}, {7, 2573}, {8, 3321},
                                       {9, 2141}};
  TMenuRec menu;
  InitMenuAtPointer(menu, 7506);
  std::vector<TReliefKindRow*> rows;
  for (const Entry& e : kEntries) {
    TReliefKindRow* row = ReliefKindOfTextureEntry(e.TextureEntry);
    if (row == nullptr || !row->Built()) continue;
    rows.push_back(row);
    // The row is pushed first, so rows.size() is already the entry's number, counted from 1.
    menu.Items[rows.size()] = GetText(e.Text, -39);
    menu.Icons[rows.size()] = row->Picture;
  }
  if (rows.empty()) {
    ShowNotAvailableNote();
    return;
  }
  menu.Selected = 1;
  RunMenu(menu);
  // A selection outside the listed entries starts nothing and keeps the index within rows.
  if (menu.Selected >= 1 && size_t(menu.Selected) <= rows.size())
    StartNewReliefObject(*rows[size_t(menu.Selected) - 1]);
}
void TransformObjectOutline() { ShowNotAvailableNote(); }
void CopyOutlinesToFreeContours() { ShowNotAvailableNote(); }
void ReliefDisplayOptionsMenu() { ShowNotAvailableNote(); }
void ReplaceOutlineCommand() { ShowNotAvailableNote(); }
void LayerInsertCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
