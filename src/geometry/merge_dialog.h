// The operation window of the merge command: a 236-pixel wide window with
// the merge picture and five 80 x 64 picture buttons with their captions in
// three rows (cut out at the right of the first row, union and common part
// in the second, the two differences in the third), lines between the rows
// and the columns, and a cancel icon in the title bar.
#pragma once

#include <array>
#include <cstdint>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

inline constexpr int kMergeOperationCount = 5;
inline constexpr int16_t kMergeDialogWidth = 236;
inline constexpr int16_t kMergeDialogTop = 96;
inline constexpr int16_t kMergeDialogBottom = 426;
inline constexpr int16_t kMergePictureWidth = 80;
inline constexpr int16_t kMergePictureHeight = 64;

struct TMergeDialogLayout {
  TWindowRec Window;
  TButtonRec Cancel;
  // The operations 1..5 in the order of the operation table (index 0 unused).
  std::array<TButtonRec, kMergeOperationCount + 1> Buttons{};
  int16_t PictureX = 0, PictureY = 0;  // the merge picture in the first row
  int16_t ColumnX = 0;                  // the line between the columns
  int16_t RowY[2] = {0, 0};             // the lines between the rows
};

// The layout with the window's right edge at rightEdge.
TMergeDialogLayout LayOutMergeDialog(int16_t rightEdge);
// The operation whose button holds (x, y), -1 for the cancel icon, 0 for none.
int MergeDialogHit(const TMergeDialogLayout& layout, int32_t x, int32_t y);
// Shows the window at the drawing area's right edge until an operation is
// clicked (1..5, in the order of the operation table) or the cancel icon or
// the right button cancels (0).
int RunMergeDialog();

}  // namespace zarn
