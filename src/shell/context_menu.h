// The selection context menu that a right click in the drawing area opens:
// the selection and clipboard commands in one picture menu, each greyed when
// it cannot apply, and the grouping and ungrouping of the selected contours.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The menu item colours: greyed, and the clipboard items enabled or greyed.
constexpr uint8_t kMenuGreyed = 3;
constexpr uint8_t kMenuClipEnabled = 33;
constexpr uint8_t kMenuClipGreyed = 35;

// Code 45: runs the menu and the chosen item; true only for item 3 (select
// at the pointer), after which the dispatcher also picks the sign text there.
bool SelectionContextMenu();
// Builds and runs the menu at the pointer; the chosen item, 0 for none.
// Greyed items cannot be chosen (they give 0).
int16_t SelectionMenu(uint8_t kind);
// 2 when the file holds no records; 1 when a draw record is a pen-up link
// (Z at or below -10000: contours grouped); else 0.
uint8_t SelectionGroupState(const std::string& file);

void DeselectAllCommand();    // code 410
void SelectInLayerCommand();  // code 412
void PathInfoCommand();       // code 413

}  // namespace zarn
