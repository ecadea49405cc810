// The sign matrix: a row or table template repeated over a material sheet
// as far as it fits between the sheet margins, in one of three fill orders,
// with a border per sign (frame, corner marks, corner points) or a grid of
// cut lines shared by neighbouring signs, written into a border layer. The
// border writer also serves the serial signs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "signs/layout/layout_engine.h"

namespace zarn {

struct TMatrixFit {
  int32_t Columns = 0;
  int32_t Rows = 0;
};

TMatrixFit FitSignMatrix(const TSignLayoutRec& s);
// Lowers the number of signs to what fits, with a warning; true when lowered.
bool LimitSignCount(TSignLayoutRec& s);
// The lower-left corners of the signs in the fill order, at most the number
// of signs.
std::vector<TFramePoint> SignMatrixPlaces(const TSignLayoutRec& s);
void SelectTemplateSource();

// Kinds 1..3 into the layer file (empty name: only drawn) and on the screen.
void WriteBorderRecords(int16_t kind, const std::string& layerFile, int16_t colour,
                        const TBoxRec& box);
// The cut lines through the corners of the signs' border boxes.
void DrawCutLines(const std::string& layerFile, const TSignLayoutRec& s, int16_t colour,
                  const std::vector<TFramePoint>& corners);
// The border box of a matrix sign at its lower-left corner.
TBoxRec MatrixBorderBox(const TSignLayoutRec& s, TFramePoint place);

// Writes the lines of every sign and the borders; true when a matrix was
// written. The number of lines written goes to `lines` when given.
bool BuildSignMatrix(int16_t templateKind, const TLayoutColumnRec* columns,
                     const TLayoutRowRec* rows, const TSignLayoutRec& s, int32_t* lines = nullptr);
void DrawSignMatrixPreview(const TSignLayoutRec& s);
// The name of a border kind: its text's first 8 characters, right-aligned.
std::string BorderKindName(int16_t kind);
// Picture menus of the border kinds (0..4 for the matrix, 0..3 for the
// serial signs); Escape keeps the kind.
void ChooseMatrixBorder(int16_t& kind);
void ChooseSerialBorder(int16_t& kind);
bool SignMatrixMenu();

}  // namespace zarn
