// Every point and line import ends here: an element file of move and draw
// records becomes the new current relief over a grid the user confirms.
// The data is measured, shown tilted for a look, the new relief is made by
// the new-relief dialog and the records are drawn into it; anything that
// fails or is cancelled puts the previous relief and work area back.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// writeRule 1: a cell keeps the higher of two heights, 2 the lower. The
// cell sizes are the data's grid spacing, 0 when unknown. Success leaves
// the new relief current; failure the previous one.
void PointFileToRelief(const std::string& file, const std::string& title, int16_t& gapRows,
                       int16_t& gapColumns, uint8_t writeRule, float cellY, float cellX);
// The most frequent distance between neighbouring points along X and
// along Y (0 when none was seen); the file is not changed.
void EstimateGridSteps(const std::string& file, float& stepX, float& stepY);
// The 3D extents of the file's moves and draws. Z min above Z max after
// the scan (no draw with a height) is a flat range.
void ScanElementFileBox3D(const std::string& file, TBox3DRec& box);
// The name and extension of a path, without its folder.
std::string FileNameWithExtension(const std::string& path);
// Draws the file tilted by 60 degrees, fitted to the box; a confirmed Esc
// sets abort.
void DrawTiltedFilePreview(const std::string& file, const TBox3DRec& box, bool& abort);

}  // namespace zarn
