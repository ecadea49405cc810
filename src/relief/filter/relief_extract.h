// The extract command (code 1767): a box dragged over the current relief,
// adjusted in a menu that shows its width, height and corners in mm at the
// cell edges, mm at the cell centres or cells, then cut out as a rectangle
// or an ellipse: either in place (the previous relief stays in the backup)
// or offered for saving, optionally limited in height, with the previous
// relief brought back.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

inline constexpr int16_t kExtractSection = 72;
inline constexpr int16_t kExtractEllipse = 1;
// ExtractDialog's results.
inline constexpr uint8_t kExtractSave = 1, kExtractInPlace = 2, kExtractCancel = 3;
// EditExtractValue's values.
inline constexpr int kExtractX0 = 0, kExtractY0 = 1, kExtractX1 = 2, kExtractY1 = 3;
inline constexpr int kExtractWidth = -2, kExtractHeight = -1;

// The dialog's state: the box (mm), the relief's header, the shape (1 the
// inscribed ellipse, else the rectangle) and the unit mode (0 mm at the cell
// edges, 1 mm at the cell centres, 2 cells).
struct TExtractBox {
  TBoxRec Box{};
  TReliefHeader Header{};
  int16_t Shape = 0;
  int16_t Unit = 0;
};

// Code 1767.
void ExtractWithLimitsCommand();
// The menu on the box; 1 save, 2 extract, 3 cancel.
uint8_t ExtractDialog(TExtractBox& e);
// The spinner of one value, the box redrawn as it changes.
void EditExtractValue(TExtractBox& e, int which);
// The value shown for `which` in the unit mode.
float ExtractValue(const TExtractBox& e, int which);
// Its spinner's bounds and step.
void ExtractValueBounds(const TExtractBox& e, int which, float& min, float& max, float& step);
// A value given in the unit mode written into the box; width and height
// keep the box's centre.
void SetExtractValue(TExtractBox& e, int which, float value);
// The relief's extent in the unit mode, as status line 1 shows it.
std::string ReliefExtentText(const TExtractBox& e);
void ShowReliefExtentInUnits(const TExtractBox& e);
void ExtractAndSave(const TExtractBox& e);
void ExtractInPlace(const TExtractBox& e);
// The ellipse inscribed in the box as the only contents of VekAR1.TMP;
// false when nothing was written.
bool WriteEllipseSelection(const TBoxRec& box);
// Upper or lower limit of the extract (0), save (2), cancel (3).
uint8_t LimitsSubmenu();

}  // namespace zarn
