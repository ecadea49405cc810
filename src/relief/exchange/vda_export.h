// The relief as a VDA-FS 2.0 file of bicubic SURF patches: the raster cut
// into blocks, each fitted by one patch whose inner control heights are
// lowered until it keeps within the tolerance (a block that does not fit is
// split), each patch written in the power basis.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "relief/exchange/facet_export.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The 4 x 4 control points of a patch: [row k][column i].
using TPatch = std::array<std::array<TElementRec, 4>, 4>;

// Shows error text 42 when the relief file holds no data; else loads it and
// writes the patches. The sender lines are empty: the short header.
void ExportReliefPatches(const std::string& reliefName, const std::string& outName,
                         int32_t divisions, bool withSender, uint8_t kind, float tolerance);
// The run; false when the file could not be written whole.
bool WriteReliefPatches(const TReliefRaster& raster, const std::string& outName,
                        int32_t divisions, const std::function<void(int32_t)>& callback,
                        const std::string& date, const std::string& title,
                        const std::array<std::string, 5>& sender, uint8_t kind,
                        float tolerance);

// The writer of one file: 80-column lines with their numbers.
class TVdaWriter {
 public:
  explicit TVdaWriter(TFacetExport& out) : out_(out) {}
  // The text padded to 71 columns, a blank, the line number in 7 digits
  // and "0", CR LF; the text is emptied.
  void WriteVdaLine(std::string& text);
  void WriteVdaFsHeader(const std::string& date, const std::string& title,
                        const std::array<std::string, 5>& sender, const std::string& name);
  void WriteVdaFsEnd();
  // One SURF statement of the 16 control points in millimetres.
  void WriteVdaSurf(const TPatch& p);
  int32_t Lines() const { return line_ - 1; }

 private:
  TFacetExport& out_;
  int32_t line_ = 1;
  int32_t name_ = 1;
};

// A real as 16 characters: sign or blank, one digit, seven decimals, E,
// the exponent's sign and four digits (0.375 is " 3.7500000E-0001").
std::string VdaNumber(double value);

// The fitting of one block (grid lines c0..c1, r0..r1 of the raster).
struct TPatchFit {
  const TReliefRaster& Raster;
  double Tolerance = 0;  // mm
  std::vector<float> Grid = std::vector<float>(201 * 201);  // E[j][i] at j * 201 + i

  void InitPatchFromRaster(TPatch& p, int32_t c0, int32_t r0, int32_t c1, int32_t r1) const;
  void EvaluatePatch(const TPatch& p, int32_t w, int32_t n);
  bool FitPatch(TPatch& p, int32_t c0, int32_t r0, int32_t c1, int32_t r1);
  float E(int32_t j, int32_t i) const { return Grid[size_t(j) * 201 + size_t(i)]; }
};

}  // namespace zarn
