// The state the transform and copy tests start from: the drawing-file
// fixture (default settings, 16 empty layers, the cancelling input) with a
// drawing area of known pixels showing the world box (0, 0)-(100, 100), an
// empty selection and clipboard, and helpers to put a selection in place
// and to turn world points into client pixels for clicks.
#pragma once

#include <string>

#include "drawing/drawing_file_fixture.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn::testing {

class TransformFixture : public DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    FitViewToBox(TBoxRec{{1, 0, 0}, {5, 100, 100}});
    SelectionActive = 0;
    for (const char* name : {kSelectionFileName, "VekArZwC.TMP", "VekArZw.TMP", "VekAR2.TMP"})
      WriteFile(name, "");
    AllocUndoStores();
  }
  void TearDown() override {
    FreeUndoStores();
    SelectionActive = 0;
    DrawingFileFixture::TearDown();
  }

  // The records become the active selection.
  void Select(const Records& r) {
    PutRecords(kSelectionFileName, r);
    SelectionActive = 1;
  }
  Records Selection() const { return GetRecords(kSelectionFileName); }
  Records LayerRecords(int n) const { return GetRecords("Layer" + std::to_string(n) + ".TMP"); }

  // The client pixel of a world point.
  static platform::Point Pixel(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, x, y);
    return platform::Point{sx, sy};
  }
};

}  // namespace zarn::testing
