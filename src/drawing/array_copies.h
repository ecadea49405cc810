// Copies of the selection in a row, on a grid of tiles and on a circle, and
// the selection saved to a file with a chosen reference point as origin.
// The copies replace the selection: all of them, the first at the
// selection's own place, are appended to the current layer file and the
// selection is discarded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Kinds of the arrangement.
constexpr uint8_t kArrayRow = 0;
constexpr uint8_t kArrayTiles = 1;

// The limit check of the row and tile dialog: a step that is not zero, more
// than one copy, and neither extent reaching 10000.
bool ArrayParametersAccepted(uint8_t kind, float xStep, float yStep, int32_t first,
                             int32_t second);
// The row or tile dialog; exit code 3 when cancelled or refused (text 27).
void AskArrayParameters(uint8_t kind, float& xStep, float& yStep, uint8_t& exitCode,
                        int32_t& second, int32_t& first);
// The offsets of the copies in the order they are appended: a row from 0,
// tiles row by row, even rows left to right and odd rows back.
std::vector<std::pair<float, float>> ArrayOffsets(uint8_t kind, int32_t first, int32_t second,
                                                  float xStep, float yStep);
// Whether copies of the records fit on the disk with its free bytes.
bool CopiesFitOnDisk(int64_t records, int64_t copies, int64_t freeBytes);

// Code 706: row, polar or tile copy.
void ArrayMenu();
// Codes 57 (row) and 58 (tiles).
void ArrayCopy(uint8_t kind);

// The polar arrangement while its dialog is open.
struct TPolarParams {
  float CentreX = 0, CentreY = 0;
  float RefX = 0, RefY = 0;  // the reference point, first the selection's box centre
  float Dx = 0, Dy = 0;      // reference point minus centre
  float Radius = 0;
  int16_t Count = 1;
  float StartAngle = 0, TotalAngle = 360, StepAngle = 360;  // degrees
  char Rotate = 'N';
  bool RadiusTyped = false;
};
// Distances, radius, start and step angle from the reference point and centre.
void PolarFromCentre(TPolarParams& p);
// Edits of one value with the rules of the dialog.
void PolarSetCentre(TPolarParams& p, float x, float y);
void PolarSetRadius(TPolarParams& p, float radius);
void PolarSetCount(TPolarParams& p, int16_t count);
void PolarSetTotal(TPolarParams& p, float total);
void PolarSetStep(TPolarParams& p, float step);
// The polar copies appended to the current layer; the selection is erased
// and discarded.
void AppendPolarCopies(const TPolarParams& p);
// Code 78.
void PolarArray();

// The selection shifted by minus the reference point into the file;
// without 3D points and tool records (kind 3) header and tool records are
// dropped.
void WriteSelectionWithReference(const std::string& target, float refX, float refY,
                                 uint8_t fileKind);
// Code 77.
void SaveSelectionWithReference();

}  // namespace zarn
