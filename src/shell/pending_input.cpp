// The least forms of the input loop's routines from later subsystems (see
// pending_input.h).
#include "shell/pending_input.h"

#include <algorithm>
#include <string>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/pending_startup.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

TSelectionHandles SelectionHandles{};
TBoxRec SelectionHandleBox{};
uint8_t HandlesShown = 0;

namespace {
// Half side of a handle square in pixels.
constexpr int16_t kHandleHalf = 3;
}  // namespace

// Entry 0 doubles as the mark that the set is valid: while its State is not 0 the call returns
// with the old box and rectangles. After the selection has changed, HideSelectionHandles must
// therefore run first. Without records the entries are cleared but box keeps its old value.
void ShowSelectionHandles(TSelectionHandles& handles, TBoxRec& box) {
  if (SelectionActive == 0 || CountElementRecords(SelectionFilePath()) <= 0) {
    handles.fill(TButtonRec{});
    return;
  }
  if (handles[0].State != 0) return;
  TBox3DRec box3{};
  GetAnyFileBox3D(SelectionFilePath(), box3);
  box.Min = TProfilePointRec{1, box3.Min.X, box3.Min.Y};
  box.Max = TProfilePointRec{5, box3.Max.X, box3.Max.Y};
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  // World Y grows upwards, so the lower world corner comes out with the larger row; the handle
  // rectangles need sorted corners.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  handles[0] = TButtonRec{1, x1, y1, x2, y2};
  const int16_t xs[3] = {x1, int16_t((x1 + x2) / 2), x2};
  const int16_t ys[3] = {y1, int16_t((y1 + y2) / 2), y2};
  int n = 1;
  // Row by row from the top, without the centre: 1 to 3 above, 4 and 5 at the sides, 6 to 8 below.
  // A handle around x = 100 reaches from 97 to 103.
  for (int iy = 0; iy < 3; ++iy) {
    for (int ix = 0; ix < 3; ++ix) {
      if (ix == 1 && iy == 1) continue;
      handles[n++] = TButtonRec{1, int16_t(xs[ix] - kHandleHalf), int16_t(ys[iy] - kHandleHalf),
                                int16_t(xs[ix] + kHandleHalf), int16_t(ys[iy] + kHandleHalf)};
    }
  }
  // The tenth entry, the rotation mark, sits above the top middle.
  handles[9] = TButtonRec{1, int16_t(xs[1] - kHandleHalf), int16_t(y1 - 6 - 2 * kHandleHalf),
                          int16_t(xs[1] + kHandleHalf), int16_t(y1 - 6)};
}

void HideSelectionHandles(TSelectionHandles& handles, const TBoxRec&) {
  // Clearing the State of entry 0 is what lets the next ShowSelectionHandles measure the selection
  // file again.
  handles.fill(TButtonRec{});
}

bool HandleClick(TSelectionHandles&, TBoxRec&, bool) { return false; }

void TransformDialog(TSelectionHandles&, TBoxRec&, bool) {
  WriteStatusLine(1, GetText(4990, -39), kStatusWhite, kStatusBlack);
}

}  // namespace zarn
