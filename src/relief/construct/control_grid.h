// The control grid of the surface over a grid ("SURFAS"): a rectangle of
// points with heights above the picked contour, rows of a move-to and one
// op-12 record per point, kept in VekAR2.TMP while the command runs. It is
// made flat, from the current relief's heights or at random, shown as a
// small 3D wire frame and edited point by point: moved, stepped with the
// wheel beside a section through its row, or typed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/element_records.h"
#include "ui/own_windows.h"

namespace zarn {

// The work file of the grid while the command runs.
inline constexpr const char* kGridFile = "VekAR2.TMP";
// The most grid records read.
inline constexpr size_t kMostGridRecords = 5000;

// The creation values of one grid (not stored).
struct TGridCreation {
  float SpacingX = 0, SpacingY = 0;  // the wanted distance of the points (mm)
  float ColumnsLimit = 4, RowsLimit = 4;
  uint8_t Source = 1;  // 0 flat, 1 the current relief's heights, 2 random
  float Amplitude = 1;
};

// Where a grid over a box lies: its points per row and rows, its corner
// (min X - margin X, min Y - margin Y) and its steps.
struct TGridLayout {
  int16_t Columns = 3, Rows = 3;
  double Width = 0, Height = 0;  // W and H: the box enlarged by a tenth, W at least H
  double Left = 0, Bottom = 0;
  double StepX = 0, StepY = 0;
};

// The defaults of a creation over a box: both spacings a quarter of W.
TGridCreation DefaultGridCreation(const TBoxRec& box);
// The layout of the grid over the box for the creation values.
TGridLayout LayOutControlGrid(const TBoxRec& box, const TGridCreation& creation);

// The parts of the creation a test replaces: the dialog (it edits the
// values; a cancel leaves them) and the seed of the random heights (the
// clock's by default).
struct TControlGridRoutines {
  std::function<void(TGridCreation& creation)> Dialog;
  std::function<uint32_t()> Seed;
};
TControlGridRoutines& ControlGridRoutines();
void ResetControlGridRoutines();

// Asks the creation values and writes the grid over the box into
// VekAR2.TMP; gives its points per row and its rows. Source 1 samples the
// relief, resampled coarser first when the spacing asks for it; the user's
// relief is back in place on every way out.
void CreateControlGrid(const TBoxRec& box, int16_t& columns, int16_t& rows);

// The editing state of one run of the command.
struct TGridEdit {
  std::vector<TElementRec> Records;  // the grid as read from VekAR2.TMP
  bool Changed = false;              // a point was written
  float WheelStep = 0.1f;
  float Turn = 0, Tilt = 0;          // the preview's view angles (degrees)
  uint8_t Interpolation = 1;         // how the section draws a row
  TWindowRec Preview;                // the 3D preview window, Background 0 closed
};

// The grid of VekAR2.TMP into the state (at most 5000 records).
void LoadGridRecords(TGridEdit& edit);
// All grid points as markers 2 in colour 13.
void DrawGridMarkers(const TGridEdit& edit);

// The preview window with the view angles of the settings, and its wire
// frame: every row in column order, then every column in row order.
void OpenGridPreview(TGridEdit& edit);
void CloseGridPreview(TGridEdit& edit);
void DrawGridPreview(const TGridEdit& edit);
// Where a grid point lands in the preview's projection, before the fit to
// the window: (X, Y) turned about the centre of the box by the turn angle,
// then (X', Y' cos(tilt) + Z sin(tilt)).
TProfilePointRec ProjectGridPoint(const TElementRec& point, double centreX, double centreY,
                                  float turn, float tilt);

// The index of the op-12 record nearest to the point within the pick radius
// (the point becomes that record), or -1.
int32_t PickGridPoint(const TGridEdit& edit, TElementRec& point);
// One point written to VekAR2.TMP and to the records in memory; the first
// point of a row takes its row's move-to along. Sets the changed flag.
void WriteGridPoint(TGridEdit& edit, int32_t index, const TElementRec& point);

// The editors of the command's menu.
void ChangeGridViewAngles(TGridEdit& edit);
void MoveGridPoints(TGridEdit& edit);
void StepGridHeights(TGridEdit& edit);
void TypeGridHeights(TGridEdit& edit);

}  // namespace zarn
