// The tool-path copy of a font: every glyph of the editor's font is cleared
// with a pocketing strategy for a tool radius, or replaced by its offset
// contour, and the path becomes the glyph of the same character in a copy
// of the font, so that text set in it is milled without further work.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/font_editor.h"

namespace zarn {

struct TPathFontSettingsRec {
  std::string Target;
  float ToolRadius = 0.1f;    // 0.01 .. 10
  float SecondRadius = 0.0f;  // 0 .. 10
  uint8_t Corner = 0;         // 0 sharp, 1 round
  char Strategy = 'E';        // 'C', 'D', 'E'
  uint8_t ShowPath = 0;
  int16_t Pause = 0;          // 0 none, 1 a second, 2 a key
  uint8_t Result = 0;         // 2 OK, 3 cancelled; per glyph 2 done, 1 nothing, 3 stop, 0 failed
};

inline constexpr int16_t kPathFontSection = 36;

// The copy's name: the first letter of the source's name becomes "K", or
// "Z" when it is "K" already; "KeinName.ZZE" for an empty name.
std::string PathFontTargetName(const std::string& source);
// Settings section 36 into and out of the record.
void ReadPathFontSettings(TPathFontSettingsRec& s);
void WritePathFontSettings(const TPathFontSettingsRec& s);
// The tool radius of a cutter: tip radius + depth x tan(flank angle); false
// when the tool gives none (no depth, or neither tip nor angle).
bool ToolRadiusOfCutter(float tip, float depth, float flankDegrees, float& radius);
void PathFontDialog(TPathFontSettingsRec& s);
void ConvertGlyphToPath(const std::string& glyphFile, const std::string& resultFile,
                        TPathFontSettingsRec& s);
void ConvertToPathFont(TFontEditState& state);

}  // namespace zarn
