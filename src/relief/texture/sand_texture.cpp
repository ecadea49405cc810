#include "relief/texture/sand_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/texture_random.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The grey of the dot that marks a grain on the screen.
constexpr uint8_t kGrainDotGrey = 7;

// Round (halves to even) held to the counts of a cell, without the call
// that nearbyint costs in the loop over every cell: adding and taking away
// 1.5 x 2^52 leaves the value rounded in the default rounding mode.
int16_t RoundedCount(double v) {
  constexpr double kShift = 6755399441055744.0;
  v = std::clamp(v, -32766.0, 32767.0);
  return int16_t((v + kShift) - kShift);
}

int32_t RoundedDensity(float density) { return int32_t(std::nearbyint(density)); }

TConstructionKind SandKind(TSandProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindSand);
  kind.Title = GetText(2125, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.Mode = &p.Mode;
  kind.Read = [&p](int32_t n) {
    p = TSandProps{};
    if (n > 0) ReadSandProperties(n, p);
    p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
    p.ScatterHeight = HeldTo(p.ScatterHeight, -9999, 9999);
    p.ScatterDensity = HeldTo(p.ScatterDensity, 1, 20);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    SetValueEntry(menu, 1, 1016, " ", p.ScatterHeight, "StreuHoehe");
    SetValueEntry(menu, 2, 2140, " ", p.ScatterDensity, "StreuDichte");
    SetBaseEntry(menu, 3, " ", p.LowerLimit);
    return 3;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun&) {
    if (item == 1) {
      ReliefPickers().InputHeightOrPick(GetText(1016, -6), p.ScatterHeight, int16_t(item), 0);
    } else if (item == 2) {
      uint8_t exit = 0;
      AskRealSpinner(GetText(2140, -6), int16_t(item), p.ScatterDensity, 1, 20, 1, exit);
    } else if (item == 3) {
      AskBaseHeight(p.LowerLimit, item);
    }
  };
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun&) {
    // The grains are marked on the screen also while recomputing.
    SandRaster(raster, RoundedDensity(p.ScatterDensity), 1, p.LowerLimit, p.ScatterHeight);
  };
  kind.Write = [&p] { WriteSandProperties(kSelectionFile, p); };
  return kind;
}

}  // namespace

void SandRaster(TReliefRaster& raster, int32_t density, uint8_t show, float base,
                float grainHeight) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2 || raster.Rows.empty()) return;
  double top = 0, bottom = 0, start = 0, factor = 0;
  ScanLineRange(top, bottom, raster, box);
  ProgressPercentStart(start, factor, bottom, top);
  SeedTextureRandom(0);
  const double step = raster.Header.HeightStep, grain = grainHeight;
  int32_t row = 0;
  const TReliefHeader& header = raster.Header;
  ScanFillContourSpans(raster, row, records, count, box, true, false,
                       [&](int16_t* cells, int32_t first, int32_t last, float y) {
                         for (int32_t c = first; c <= last; ++c) {
                           if (density >= 2 && TextureRandomBelow(density) != 0) continue;
                           const double h = TextureRandom() * grain + base;
                           cells[c] = RoundedCount(h / step);
                           if (show == 0) continue;
                           int32_t sx = 0, sy = 0;
                           WorldToScreen32(sx, sy, header.OriginX + c * header.CellX, y);
                           PutGreyPixel(sx, sy, kGrainDotGrey);
                         }
                         ProgressPercentStep(factor, start, y);
                       });
  ClearProgressBar();
}

void ComputeSand(int32_t density, uint8_t mode, uint8_t show, float base, float grainHeight) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) SandRaster(raster, density, show, base, grainHeight);
  ReliefRasterFinish(raster, keep, mode);
}

void SandCommand(uint8_t isNew) {
  TSandProps p;
  RunConstructionCommand(SandKind(p), isNew);
}

void RecomputeSand(int32_t n) {
  TSandProps p;
  RunRecomputeFrame(SandKind(p), n);
}

}  // namespace zarn
