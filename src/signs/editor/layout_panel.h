// The automatic sign layout panel (command 1319): the picture menu that
// leads from the plate to a row or table template, to a matrix of signs on a
// material sheet, to the texts and to the layout files, offering each step
// only once the one before it was made.
#pragma once

#include <cstdint>

namespace zarn {

// Runs the panel until it is cancelled.
void AutoSignLayout();
// The matrix menu; when it generated the matrix the frames are drawn, the
// texts edited and bit 2 of the made flags set.
void MatrixFromTemplate(int32_t& madeFlags);
// One choice of the panel (items 1 to 11), for the panel and its tests.
void LayoutPanelItem(int16_t item, int32_t& madeFlags);

}  // namespace zarn
