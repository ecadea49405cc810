#include "ncout/nc_writer_state.h"

#include <cmath>

#include "ncout/nc_dialects.h"

namespace zarn {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Cylinder output: the wrapped axis is written in degrees, so many per mm
// of circumference.
void SetUpRotaryAxis(TNcWriterState& nc) {
  // A copy: the packed set-up record is never bound to a reference.
  float d = nc.NcSetup.RotaryDiameter;
  nc.NcDegPerMm = 1.0f;
  nc.NcCylinderMode = nc.NcCylinderMode2 = false;
  if (!HasRotaryAxis(d)) return;
  switch (nc.NcDialect) {
    case 9:
    case 106:
      nc.NcDegPerMm = float(kDegreesPerRadian / d * 2.0 * nc.NcSetup.RotaryScale);
      nc.NcCylinderMode = nc.NcCylinderMode2 = true;
      break;
    case 102:
      // Lathe-type output: the rotation goes into the C word, the diameter
      // into X; no wrapping of the path.
      nc.NcDegPerMm = float(-kDegreesPerRadian / d * 2.0);
      d = std::fabs(d);
      nc.NcSetup.RotaryDiameter = d;
      break;
    case 103:
      d = std::fabs(d);
      nc.NcSetup.RotaryDiameter = d;
      break;
    default:
      nc.NcDegPerMm = float(kDegreesPerRadian / d * 2.0);
      nc.NcCylinderMode = nc.NcCylinderMode2 = true;
      break;
  }
  // Dialect 74 writes the circumference itself; only the start and end
  // lines know about the cylinder.
  if (nc.NcDialect == 74) nc.NcCylinderMode = false;
}

}  // namespace

const TDialectParamRec* RunningDialectParams(const TNcWriterState& nc) {
  return DialectParams(nc.NcSetup, nc.NcDialect);
}

const TDialectParamRec* LastDialectParams(const TNcWriterState& nc) {
  return DialectParams(nc.NcSetup, nc.NcSetup.CurrentDialect);
}

void InitNcWriterState(TNcWriterState& nc, const std::string& pathFileName,
                       const std::string& outputFileName, const std::string& programName,
                       int32_t dialect, bool automatic) {
  // The output file and the tool list are the export's; everything else
  // starts over.
  if (nc.NcOutFile.IsOpen()) Close(nc.NcOutFile);
  nc = TNcWriterState();

  nc.NcDialect = dialect;
  nc.NcAutoExport = automatic;
  nc.NcPathFileName = pathFileName;
  nc.NcOriginalPathName = pathFileName;
  nc.NcOutputFileName = outputFileName;
  nc.NcProgramName = programName;
  ReadNcSetup(nc.NcSetup);

  SetUpRotaryAxis(nc);
  const TNcDialectTraits& traits = DialectTraits(dialect);
  nc.NcTraits = &traits;
  nc.NcGridFactor = traits.gridFactor;
  nc.NcGridStep = 1.0 / nc.NcGridFactor;
  nc.NcBlockNumberMax = traits.blockLimit;
  nc.NcBlockNumber = traits.firstBlock;
  if (traits.numberingOverride == 0) nc.NcSetup.BlockNumbering = 0;
  if (traits.numberingOverride == 1 && nc.NcSetup.BlockNumbering == 0)
    nc.NcSetup.BlockNumbering = 1;
  if (dialect == 5) nc.NcKuhlmannZOffset = nc.NcSetup.Dialect5Value;

  if (const TDialectParamRec* own = RunningDialectParams(nc)) {
    nc.NcAxisBFactor = own->DirectionSignA;
    nc.NcRotaryAxisLetter = own->RotaryAxisLetter;
    nc.NcWrapAxis = WrappedAxisOf(*own);
  }
  // As the settings dialog left it: the side comes from the dialect last
  // chosen there.
  if (const TDialectParamRec* last = LastDialectParams(nc)) nc.NcCompSide = last->Compensation;

  nc.NcLatheCylinder = dialect == 32 && nc.NcCylinderMode;
  nc.NcTurretMode = uint8_t(nc.NcSetup.LatheTurretWord);
  if (nc.NcTurretMode & (16 | 32))
    nc.NcTurretMode = uint8_t((nc.NcTurretMode & ~(16 | 32)) | (nc.NcLatheCylinder ? 32 : 16));

  for (TElementRec* r : {&nc.NcLastPos, &nc.NcPendingMove, &nc.NcFirstMove})
    *r = TElementRec{0, kNcPositionNotSet, kNcPositionNotSet, 0};
  nc.NcClearance = nc.NcSetup.ClearanceZ;
}

}  // namespace zarn
