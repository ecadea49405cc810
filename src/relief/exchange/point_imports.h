// The point and line imports of the relief module: each chooses its file,
// runs the reader that turns it into an element file of move and draw
// records, picks the gridding parameters and hands the element file to
// PointFileToRelief. A cancelled file choice or dialog ends a command
// silently; a reader that produced nothing ends it without a relief change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/field_dialogs.h"

namespace zarn {

// The field dialogs of the imports, replaceable by tests.
struct TPointImportRoutines {
  std::function<void(const std::string& title, TFieldDescArray& fields, uint16_t count)>
      RunFieldDialog;
};
TPointImportRoutines& PointImportRoutines();
void ResetPointImportRoutines();

// Relief commands 3303, 3304 and 3307.
void ImportLg1LinesCommand();
void ImportDinIsoLinesCommand();
void ImportMirrorSurfaceCommand();
// The import menu's items.
void ImportAsciiPointsCommand();
void ImportMach3Command();
void ImportAcsysCommand();
void ImportGaussKruegerCommand();
void ImportDxfSupportPointsCommand();
void ImportWinPcNcCommand();
void ImportNcGrafCommand();
void ImportKuhlmannCommand();

// The readers behind the commands, on a chosen file.
void ImportDinIsoLines(const std::string& name);
void ImportDxfSupportPoints(const std::string& name);
void ImportMesPoints(const std::string& name);
void ImportKuhlmannAscii(const std::string& name);
void ImportKuhlmannIbl(const std::string& name);
void ImportKuhlmannMf(const std::string& name);

// The ASCII import's cell write rule (1 or 2) and line break rule (1 to 5),
// kept in settings section 55; false when cancelled.
bool AsciiImportDialog(int16_t& writeRule, int16_t& lineRule);
// The coordinate factor and the line direction (1 or 2); false when
// cancelled.
bool GaussKruegerDialog(float& factor, int16_t& direction);
// Both gap limits for lines of one direction over the drawing area:
// 2 x (pixels across div lines) + 1.
int16_t GaussKruegerGapLimit(int16_t direction, int32_t lines);

// Joins the DXF support points (the first point drawn after each move)
// into polylines: a point closer than 2 x sqrt(stepX^2 + stepY^2) to the
// one before continues it; draws become op 12 with Z negated.
void ChainSupportPoints(const std::string& inputName, const std::string& outputName,
                        float stepX, float stepY);

}  // namespace zarn
