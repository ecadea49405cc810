// A flat relief with the relief layer and view set up as the relief
// module has them, and the construction frame's picks and menus answered
// by the test: the fixture of the texture commands' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/silent_files.h"
#include "platform/window.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/texture/texture_random.h"
#include "support/element_file_io.h"
#include "support/paced_input.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn::testing {

// A flat relief of 40 x 40 cells of 1 mm (origin 0, 0; step 0.01 mm) with
// the relief layer and view set up as the relief module has them.
class TextureCommandFixture : public ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    SilentMode = 1;
    area_ = DrawingArea();
    grid_ = GridActive;
    GridActive = 0;
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 41, 41}});
    Flat(40, 1.0f, 0.01f);
    PutRecords(kSelectionFile, {});
    PutRecords(ReliefDrawingLayerFile, {});
    SelectionActive = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    SettleInput();
    platform::UseHeadlessBackend(800, 600);
    ResetConstructionFrameRoutines();
    ResetTextureRandomClock();
    SetDrawingArea(area_);
    GridActive = grid_;
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    SelectionActive = 0;
    PendingErrorCode = 0;
    SilentMode = 0;
    ReliefFixture::TearDown();
  }
  // A flat relief of side x side cells.
  void Flat(int side, float cell, float step) {
    side_ = side;
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(side), uint16_t(side), 0, 0, cell, cell, step, 0.0f, 0.0f,
                     0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(size_t(side), std::vector<int16_t>(size_t(side), 0)));
  }
  // The relief, top row first.
  std::vector<std::vector<int16_t>> Cells() const {
    return RowsOf(CurrentReliefName(), size_t(side_));
  }
  static TReliefRaster NewRaster() {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    return raster;
  }
  // The picks take the intermediate file as the selection.
  static void PickAll() {
    ConstructionFrameRoutines().PickContours = [] {
      PutRecords(kSelectionFile, GetRecords(kIntermediateFile));
      PutRecords(kIntermediateFile, {});
      SelectionActive = 1;
    };
  }
  // The menus answered by item number, one a round; 0 closes without a choice.
  void AnswerMenus(std::vector<int16_t> choices) {
    ConstructionFrameRoutines().RunMenu = [this, choices](TMenuRec& menu) {
      menus_.push_back(menu);
      const size_t round = menus_.size() - 1;
      menu.Selected = round < choices.size() ? choices[round] : 0;
    };
  }

  std::vector<TMenuRec> menus_;
  int side_ = 40;
  TScreenAreaRec area_{};
  uint8_t grid_ = 0;
  int16_t layer_ = 0;
  std::string layerFile_;
};

}  // namespace zarn::testing
