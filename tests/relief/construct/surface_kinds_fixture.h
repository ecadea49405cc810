// A program folder for the dome, guide-curve, directional and mirrored
// surfaces: a flat relief of 100 x 60 cells of 0.5 mm at (0, 0), height step
// 0.01, every cell 0; the texts these kinds show; an empty selection,
// relief layer file and property store. The view shows the relief.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/raster/relief_raster.h"
#include "support/element_file_io.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn::testing {

class SurfaceKindsFixture : public ReliefFixture {
 protected:
  static constexpr size_t kColumns = 100, kRows = 60;
  static constexpr float kCell = 0.5f;

  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Write error"},
                                           {787, "OK"},
                                           {1289, "The selection does not fit."},
                                           {1505, "Attention!"},
                                           {1950, "Calculate"},
                                           {1969, "Base height"},
                                           {1980, "centre"},
                                           {1981, "Height H"},
                                           {1982, "Radius X"},
                                           {1983, "Radius Y"},
                                           {1984, "The height must stay below both radii!"},
                                           {2129, "The contours turn different ways."},
                                           {3178, "There is no relief yet!"}},
                                          8000));
    OpenTextFile();
    area_ = DrawingArea();
    layerFile_ = ReliefDrawingLayerFile;
    // Earlier suites of the same process may leave another layer file.
    ReliefDrawingLayerFile = "Layer2.TMP";
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, 0, 0}, {5, 50, 30}});
    TReliefHeader h{};
    FillReliefHeader(h, kRows, kColumns, 0, 0, kCell, kCell, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(kRows, std::vector<int16_t>(kColumns, 0)));
    PutRecords(kSelectionFile, {});
    PutRecords(kIntermediateFile, {});
    PutRecords(ReliefDrawingLayerFile, {});
    WriteFile(kPropertyStoreName, "");
    SelectionActive = 0;
  }
  void TearDown() override {
    ResetConstructionFrameRoutines();
    SetDrawingArea(area_);
    ReliefDrawingLayerFile = layerFile_;
    SelectionActive = 0;
    ReliefFixture::TearDown();
  }

  // The count of the current relief's cell at world (x, y).
  int16_t CellAt(float x, float y) const {
    const auto rows = RowsOf(CurrentReliefName(), kColumns);
    const size_t c = size_t(std::lround(x / kCell));
    const size_t r = kRows - 1 - size_t(std::lround(y / kCell));
    return rows.at(r).at(c);
  }

  // An empty construction raster over the current relief.
  static void EmptyRaster(TReliefRaster& raster) {
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
  }
  static int16_t RasterCell(const TReliefRaster& raster, float x, float y) {
    return raster.Rows.at(size_t(std::lround(y / kCell)))[size_t(std::lround(x / kCell))];
  }

  TScreenAreaRec area_{};
  std::string layerFile_;
};

}  // namespace zarn::testing
