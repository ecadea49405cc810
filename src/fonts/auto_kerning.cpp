/*
 * Computes kerning values by measuring the empty cells between two glyphs in a raster grid. For
 * each first character its glyph is drawn with a thick pen left of the junction and its row gaps
 * are taken once; the second characters are then drawn thin to the right, one after another, and
 * measured against those gaps. KerningPairValue turns both gap lists into the stored number.
 * Header and classes are written after the loops, also when Esc ended them early, so the font must
 * be loaded before the run.
 */
#include "fonts/auto_kerning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "fonts/raster_grid.h"
#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kTextFactor = 9827;

constexpr float kWindowLeft = -3.0f, kWindowBottom = -3.75f, kWindowRight = 24.0f,
                kWindowTop = 12.0f;
constexpr float kCell = 0.1f;
constexpr float kJunctionX = 10.0f;
constexpr int32_t kBandHeight = kKerningScanRows - 1;  // 157
constexpr float kMaxLookBack = 5.0f;

// A glyph rendered at the origin, shifted only when it is drawn.
std::vector<TElementRec> RenderAtOrigin(int32_t ch, const std::string& work) {
  // The shared record buffer is allocated only if no caller holds one, and only that allocation is
  // released again.
  const bool ownsBuffer = ElementBuffer == nullptr;
  if (ownsBuffer) AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(work, 2, h, 0);
  if (h != 0) {
    TGlyphPlacementRec p{};
    p.Handle = h;
    p.Character = uint16_t(ch);
    p.Scale = 1.0f;
    p.WidthFactor = 1.0f;
    RenderGlyph(p);
    CloseFile(h);
  }
  if (ownsBuffer) AllocRecordBuffer(1, 0);
  return LoadRecordList(work);
}

std::vector<TElementRec> Shifted(const std::vector<TElementRec>& glyph, float dx) {
  std::vector<TElementRec> out(glyph);
  for (TElementRec& r : out) r.X += dx;
  return out;
}

// Draws records thin and clipped, as the thin rasterizing of a file does.
void RasterizeThin(TRasterGridRec& grid, const std::vector<TElementRec>& records) {
  for (const TElementRec& e : records) {
    // Points that are not finite are left out, since they have no cell in the grid.
    if (!std::isfinite(e.X) || !std::isfinite(e.Y)) continue;
    if (e.Op == 10 || e.Op == 12) RasterLineTo(grid, e.X, e.Y);
    if (e.Op == 11) RasterPenUp(grid, e.X, e.Y);
  }
}

int32_t GridColumn(float x) {
  // Columns are tenths of a unit from the window's left edge: X = 10 gives (10 + 3) * 10 = 130,
  // one right of the junction column 129.
  return int32_t(std::nearbyint((double(x) - double(kWindowLeft)) * 10.0));
}

// From the junction leftwards to the first ink, the limit counting as ink.
int32_t LeftGap(const TRasterGridRec& grid, int32_t row, int32_t limit) {
  int32_t c = kKerningJunction;
  while (c > limit) {
    // At the last column of a byte an empty byte is skipped whole, but only if the jump does not
    // pass the limit. From 129 the scan tests 129 and 128 singly, then can jump from 127 to 119.
    if (c % 8 == 7 && c - 8 >= limit && RasterRowByte(grid, row, c / 8) == 0) {
      c -= 8;
      continue;
    }
    if (RasterCellSet(grid, c, row)) break;
    --c;
  }
  return kKerningJunction - c;
}

int32_t RightGap(const TRasterGridRec& grid, int32_t row, int32_t limit) {
  int32_t c = kKerningJunction;
  while (c < limit) {
    // Mirror of the leftward scan: jumps start at the first column of a byte, so 129 to 135 are
    // tested singly and 136 is the first possible jump. A row without ink returns the distance to
    // the limit.
    if (c % 8 == 0 && c + 8 <= limit && RasterRowByte(grid, row, c / 8) == 0) {
      c += 8;
      continue;
    }
    if (RasterCellSet(grid, c, row)) break;
    ++c;
  }
  return c - kKerningJunction;
}

void WriteHeaderAndClasses() {
  const std::string font = GetCurrentFontFile();
  if (font.empty()) return;
  TFileVar f;
  Assign(f, font);
  Reset(f, 1, 2);
  if (f.IsOpen()) {
    uint16_t written = 0;
    BlockWrite(f, &CurrentFontHeader, uint16_t(kFontHeaderSize), written);
    Close(f);
  }
  SaveKerningClassTable();
}

}  // namespace

int32_t KerningPairValue(const int32_t* leftGaps, const int32_t* rightGaps, int32_t rows,
                         double leftArea, double rightArea, double cellsPerUnit, float factor) {
  // The first row is read before the loop, so at least one row must exist.
  if (rows <= 0) return 0;
  double sum = 0;
  int32_t smallest = leftGaps[0] + rightGaps[0];
  for (int32_t r = 0; r < rows; ++r) {
    sum += leftGaps[r] + rightGaps[r];
    smallest = std::min(smallest, leftGaps[r] + rightGaps[r]);
  }
  const double area = leftArea + rightArea;
  // q is the empty share of the measured area, and the narrowest row is weighted with it. Example:
  // gaps {4, 6} and {2, 8}, areas 20 and 20, 10 cells per unit, factor 0.2. The sum 20 gives q =
  // 0.5, the smallest row 6 gives k = 3, and (0.5 * 0.2 - 0.3) * 10 = -2.
  const double q = area > 0 ? sum / area : 0.0;
  const double k = std::nearbyint(double(smallest) / cellsPerUnit * q * 10.0);
  return int32_t(std::nearbyint(((1.0 - q) * double(factor) - k / 10.0) * 10.0));
}

uint8_t KerningFactorByte(float factor) {
  const double v = std::nearbyint(double(factor) * 100.0);
  if (!std::isfinite(v)) return 0;
  // The clamp keeps the integer conversion defined for huge factors. 0.2 is stored as 20, while
  // 2.56 gives 256 and wraps to 0.
  return uint8_t(int64_t(std::clamp(v, -1.0e9, 1.0e9)) & 0xFF);
}

void RunAutoKerning(TFontEditState&, float factor) {
  if (GetCurrentFontFile().empty() || !KerningClasses) return;
  CurrentFontHeader.KerningFactor = KerningFactorByte(factor);
  TRasterGridRec grid;
  grid.XMin = kWindowLeft;
  grid.YMin = kWindowBottom;
  grid.XMax = kWindowRight;
  grid.YMax = kWindowTop;
  grid.CellWidth = grid.CellHeight = kCell;
  grid.FitMode = 1;
  InitRasterGrid(grid);
  if (grid.Status != 0) {
    FreeRasterGrid(grid);
    return;
  }
  EnableClassKerning();
  OpenProgressBar(223);

  const std::string firstWork = EditorFile(kCharacterScratch);
  const std::string secondWork = EditorFile(kRenderScratch);
  // Every glyph is rendered once; the pairs only shift it.
  std::array<std::vector<TElementRec>, 256> glyphs;
  // A separate flag is needed because a glyph without records is a valid result and would
  // otherwise be rendered again for each pair.
  std::array<bool, 256> rendered{};
  auto glyph = [&](int32_t ch) -> const std::vector<TElementRec>& {
    if (!rendered[size_t(ch)]) {
      glyphs[size_t(ch)] = RenderAtOrigin(ch, secondWork);
      rendered[size_t(ch)] = true;
    }
    return glyphs[size_t(ch)];
  };

  // The factor sets the pen of the first glyph: 0.2 gives a width of 0.422, so a larger factor
  // thickens the ink and shrinks the left gaps.
  const float pen = factor * 2.0f * 1.055f;
  const int32_t lastColumn = grid.Columns - 1;
  std::array<int32_t, kKerningScanRows> leftGaps{}, rightGaps{};
  int32_t previousFirst = -1;
  float h1 = 0;
  double leftArea = 0;
  bool stop = false;
  for (int32_t c1 = 33; c1 <= 255 && !stop; ++c1) {
    if (!CharDefined(c1)) continue;
    for (int32_t c2 = 33; c2 <= 255 && !stop; ++c2) {
      if (KerningTableIndex(true, uint8_t(c1), uint8_t(c2)) < 0 || !CharDefined(c2)) continue;
      const float w1 = float(std::nearbyint(double(CharAdvance(c1)) * 10.0) / 10.0);
      if (w1 > 0) {
        AdvanceProgressBar(c1 - 32);
        if (c1 != previousFirst) {
          previousFirst = c1;
          RasterClearRect(grid, 0, 0, grid.Rows - 1, lastColumn);
          // The advance of the first glyph ends one pen width before the junction: with w1 = 6 and
          // pen 0.422 it is shifted by 3.578. The list goes through a file because the thick
          // rasterizing reads one.
          SaveRecordList(firstWork, Shifted(glyph(c1), kJunctionX - pen - w1));
          RasterizeElementFile(grid, firstWork, false, pen);
          // The look-back is half the advance plus the factor, at most 5 units. For w1 = 6 and
          // factor 0.2 that is 3.2, so the limit is column 98 and the area 157 * 31 = 4867 cells.
          h1 = std::min(w1 / 2.0f + factor, kMaxLookBack);
          const int32_t leftLimit = std::max(0, GridColumn(kJunctionX - h1));
          for (int32_t r = 0; r < kKerningScanRows; ++r) leftGaps[size_t(r)] = LeftGap(grid, r, leftLimit);
          leftArea = double(kBandHeight) * (kKerningJunction - leftLimit);
        }
        float h2 = CharAdvance(c2) / 2.0f + factor;
        if (h2 > 0) {
          // Only the part from the junction rightwards is cleared. Ink that the second glyph puts
          // further left does no harm, as the left gaps were taken before.
          RasterClearRect(grid, kKerningJunction, 0, grid.Rows - 1, lastColumn);
          const std::vector<TElementRec> second = Shifted(glyph(c2), kJunctionX);
          // The pen starts lifted, so the first stroke is not joined to the point where the
          // previous glyph ended.
          grid.PenUp = 1;
          RasterizeThin(grid, second);
          // The right half never reaches further than the left one did for this first character.
          h2 = std::min(h2, h1);
          const int32_t rightLimit = std::min(lastColumn, GridColumn(kJunctionX + h2));
          for (int32_t r = 0; r < kKerningScanRows; ++r)
            rightGaps[size_t(r)] = RightGap(grid, r, rightLimit);
          const double rightArea = double(kBandHeight) * (rightLimit - kKerningJunction);
          SetKerning(uint8_t(c1), uint8_t(c2),
                     KerningPairValue(leftGaps.data(), rightGaps.data(), kKerningScanRows, leftArea,
                                      rightArea, grid.CellsPerUnitX, factor));
        }
      }
      if (CheckEscAbort()) stop = true;
    }
  }
  WriteHeaderAndClasses();
  ClearProgressBar();
  FreeRasterGrid(grid);
}

void ImportKerningStep(TFontEditState& state) {
  if (state.FontPath.empty() || state.FontState != 1) return;
  LoadFontFile(state.FontPath);
  RunAutoKerning(state, 0.2f);
}

void AutoKerningCommand(TFontEditState& state) {
  if (state.FontPath.empty() || state.FontState != 1) {
    ShowError(uint16_t(kTextNoFont));
    return;
  }
  // Loading first makes the factor stored in the file the dialog's starting value; a byte of 20 is
  // offered as 0.2.
  LoadFontFile(state.FontPath);
  // The header keeps the factor in one byte: 0 to 2.55 come back unchanged.
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(kTextFactor, -8);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = 0.0f;
  f.Max = 2.55f;
  f.Value = float(CurrentFontHeader.KerningFactor) / 100.0f;
  RunFieldDialogEx(GetText(kTextKerningTitle, -39), fields, 1, "", 0, 0, 1);
  // The outcome of the dialog is read from the last descriptor; a 3 there ends the command before
  // anything is computed or written.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return;
  RunAutoKerning(state, fields[0].Value);
  ShowEditorView();
}

}  // namespace zarn
