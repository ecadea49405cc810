// Import of a PostScript Type 1 font (.PFB with its .afm metrics beside
// it) into one or two stroke fonts: the characters the mapping file
// ZUORD.ASC places go to the main font, all other glyphs to a font of
// special characters. The outlines stay cubic.
//
// Every byte of the font and metrics files is outside input: counts,
// lengths and nesting are checked against the data and the buffers, and a
// glyph or the whole font is refused with a clear code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_editor.h"

namespace zarn {

inline constexpr int32_t kType1Slots = 512;
inline constexpr int32_t kType1FirstSpareSlot = 256;
inline constexpr const char* kType1MappingFile = "ZUORD.ASC";

// Result codes of the conversion.
enum Type1Result : int16_t {
  kType1Done = 0,
  kType1NoMapping = 1,
  kType1NoFontFile = -1,
  kType1NoMemory = -10,
  kType1NoEexec = -21,
  kType1BadPrivate = -22,
  kType1NoCharMetrics = -25,
};

// Outline words: 10 x y line, 11 x y move, 16 x1 y1 x2 y2 x3 y3 cubic.
inline constexpr int16_t kType1Line = 10, kType1Move = 11, kType1Curve = 16;

struct TType1Slot {
  std::string Name;  // at most 15 characters; empty: free
  int32_t Start = 0;   // in outline words
  int32_t Length = 0;  // in outline words
  int16_t AdvanceWidth = 0;
  int16_t Box[4] = {0, 0, 0, 0};  // llx, lly, urx, ury
};

struct TType1Font {
  std::vector<TType1Slot> Slots = std::vector<TType1Slot>(kType1Slots);
  std::vector<int16_t> Outlines;  // the outline words of every slot
  std::string FullName;
  int16_t CapHeight = 1000;
  bool Mapping = false;
  int16_t Result = 0;
  // Glyphs left out, for the report, each name once: refused as damaged or
  // beyond the buffers, or finding no free slot.
  std::vector<std::string> Refused;
  std::vector<std::string> NoRoom;
};

// The file names from a chosen .PFB: folder + first 8 characters of the
// name + ".ZZE", and the first 7 padded with "_" + "S.ZZE".
void Type1TargetNames(const std::string& pfbPath, const std::string& folder, std::string& main,
                      std::string& special);

// Mapping and metrics texts (either may be absent: nullptr).
void ReadType1Metrics(TType1Font& font, const std::string* mapping, const std::string* metrics);
// The font file's bytes into the outline words.
void ReadType1Outlines(TType1Font& font, const std::string& pfb);
// The glyph data and header of one font file: slots firstSlot + 32 ..
// firstSlot + 255 as the characters 32 to 255.
std::string Type1FontFileBytes(const TType1Font& font, const std::string& fontName,
                               int32_t firstSlot);
// Writes one font file through a temporary file; false when it failed.
bool WriteType1FontFile(const TType1Font& font, const std::string& fontName,
                        const std::string& file, int32_t firstSlot);
// The main font and, when named, the special-character font.
bool WriteType1FontFiles(const TType1Font& font, const std::string& mainFile,
                         const std::string& specialFile);
// The whole conversion from the base path (folder + name, no extension).
int16_t ConvertType1Font(const std::string& basePath, const std::string& mainFile,
                         const std::string& specialFile, const std::string& mappingFile,
                         TType1Font* keep = nullptr);
// The report of the glyphs left out: a line with the count of those that
// found no free slot, a line with the count of the damaged or too large
// ones; empty when none was left out.
std::string Type1LeftOutReport(const TType1Font& font);
// The editor's command.
void ImportType1Font(TFontEditState& state);

}  // namespace zarn
