// Import of an installed TrueType face (one family in one of its four
// styles) as a new stroke font: quadratic outlines scaled to a cap height
// of 10 units, left-aligned, the umlauts moved to their DOS positions, then
// shown, kerned and entered in the font catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int32_t kTrueTypeRecordLimit = 30000;
inline constexpr int32_t kFontRowLimit = 10000;

// One row of the choice list.
struct TFontRowRec {
  std::string Display;   // family, a tab, the style code ("N ", "NI", "B ", "BI")
  std::string FontData;  // the family's data text from the tab before field 1
};

extern std::vector<TFontRowRec> FontRows;

// The sorted families and, at the same index, their data texts: four flags
// (regular, bold, italic, bold italic), charset, em size, cell height, each
// field ended by a tab.
void EnumerateTrueTypeFamilies(std::vector<std::string>& families, std::vector<std::string>& data);
void BuildFontRowList(const std::vector<std::string>& families,
                      const std::vector<std::string>& data);
// The first row whose display text begins with the text (in capitals), -1
// when none or when the text is empty.
int32_t FindFontRow(const std::string& text);

struct TTFParRec {
  std::string FaceName;
  std::string FontData;  // field 0: the chosen style's flags
  uint8_t Bold = 0;
  uint8_t Italic = 0;
  int32_t CharCode = 0;
  int32_t RecordCount = 0;
  std::vector<TElementRec>* Records = nullptr;
  int32_t Capacity = kTrueTypeRecordLimit;
  int32_t CurveSegments = 10;
  uint8_t KeepCurves = 1;
};

// The outline of one character: record count, 0 none, -1 overflow.
int32_t GetGlyphOutlineRecords(TTFParRec& par);
// Reads every outline and writes the new font; false (nothing written)
// when no character gave an outline (with a warning) or when the user kept
// an existing file.
bool ConvertTrueTypeFont(const std::string& face, const std::string& target,
                         const std::string& flaggedData, bool italic, bool bold);
// The four steps of the import for a chosen row.
void RunWindowsFontImport(const std::string& display, const std::string& fontData);
// The choice form of the import menu, then the import of the chosen row.
void ImportWindowsFont();
extern std::string ChosenFontDisplay;
extern std::string ChosenFontData;
// The target font name of a family and style code: the family, cut so
// that the style's letter stays within the file name's characters.
std::string TrueTypeTargetName(const std::string& family, const std::string& style);

}  // namespace zarn
