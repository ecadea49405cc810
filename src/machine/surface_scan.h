// Surface digitizing with the probe of a LANG MCG machine: a rectangular
// field probed on a grid into the scan file and turned into the current
// relief, and the per-point probing along a list of drawing points that the
// probe-and-project run shares with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/machine_record.h"

namespace zarn {

// The digitizing and probing parameters: settings section 16, and the head
// of the scan file.
struct TScanParamRec {
  float X1, Y1, Z1;      // first corner (field left, bottom); Z1 the lowest height during a scan
  float X2, Y2, Z2;      // second corner (field right, top); Z2 the highest height
  float StepX, StepY;    // probing resolution, mm
  float MinTravel;       // minimum probing travel in Z
  float MaxTravel;       // maximum probing travel in Z
  float Columns, Rows;   // grid size, set by the scan
  float RefX, RefY;      // reference point of the contour probing and projection
  float ProbeLength;
};
static_assert(sizeof(TScanParamRec) == 60);
static_assert(offsetof(TScanParamRec, StepX) == 24 && offsetof(TScanParamRec, Columns) == 40);
static_assert(offsetof(TScanParamRec, RefX) == 48 && offsetof(TScanParamRec, ProbeLength) == 56);

constexpr int16_t kScanParamSection = 16;
inline constexpr const char* kScanFileName = "VekAR2.TMP";
// One grid row of the conversion holds at most this many cells.
constexpr int32_t kMaxScanColumns = 65535;

// The points of a probing run; points 0..Count-1 are used, Z is the result.
constexpr int32_t kProbePointCapacity = 10000;
struct TProbePointList {
  int16_t Count = 0;
  float X[kProbePointCapacity] = {};
  float Y[kProbePointCapacity] = {};
  float Z[kProbePointCapacity] = {};
};

void ReadScanParams(TScanParamRec& p);
void WriteScanParams(const TScanParamRec& p);

// Grid positions along one axis between corners a and b with step s: the
// smaller corner, and the distance in steps rounded up. A step that is not
// above 0 gives no positions.
void GridCount(float a, float b, float s, int32_t& count, float& start);
// The probing height for the next point after a measured travel m: lowered
// by what is missing below the minimum travel, raised by what passes the
// maximum.
float AdaptProbeHeight(float z, float m, float minTravel, float maxTravel);

// The entry from the machine window: the scan dialog on a LANG MCG copy of
// the machine record of section 22.
void DigitizeSurfaceCommand();
void ScanDialog(TMachineRec& machine);
// "Tast-Grenzen": true when the record took new values.
bool EditScanLimits(TScanParamRec& p);
// The six projection parameters of section 16, edited and written back.
void EditProjectionProbeParams();
// The scan of the field into the scan file; true when it ran to its end.
bool ScanRectangle(TMachineRec& machine, TScanParamRec& p);
// The scan file into the current relief; false (nothing written) when the
// scan file is missing or its head does not describe a grid, and when the
// relief cannot be written whole (error text 8, the relief before kept).
// The relief before becomes the one-step backup (Undo relief).
bool ConvertScanToRelief();
// Probes every point of the list at its drawing position (the link must be
// open) and stores the heights in Z; widens Z1..Z2 of the parameters.
void ProbePointList(TMachineRec& machine, TScanParamRec& p, TProbePointList& list);

}  // namespace zarn
