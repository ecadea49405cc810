// The laser engraver output (export 3115): a machining file placed at the
// laser's origin, checked against the working field of the model, optionally
// fitted with arcs, and written in the laser's command set, every layer or
// tool selecting one of sixteen stored parameter sets.
#pragma once

#include <cstdint>
#include <string>

#include "machine/plot/plotter_settings.h"

namespace zarn {

struct TLaserModel {
  const char* Name;
  double Step;        // mm per laser unit
  double SpeedLimit;
  float FieldWidth;   // working field, mm
  float FieldHeight;
};
// The model's data; nullptr for a model that does not exist.
const TLaserModel* LaserModelData(int16_t model);
std::string LaserModelName(int16_t model);

void LaserMenu(const std::string& machiningFile);
void OutputLaserLastModel(const std::string& machiningFile);
void OutputLaserJob(const std::string& machiningFile, const std::string& outputFile, int16_t model);

// Moves the job to the laser origin (X from the work area's left edge, Y
// down from its top edge plus the fixture offset) into "VekAR3.TMP" and
// checks it against the working field: false (and pending code 1, warning
// shown) at the first point outside.
bool PlaceLaserJob(const std::string& jobFile, int16_t model, const TPlotterSettingsRec& s);

void EditLaserParameters();
void EditLaserParameterSet(TPlotterSettingsRec& s, int16_t n);
void EditLaserPort();
void EditLaserFixtureOffset();

inline constexpr const char* kPlacedLaserFile = "VekAR3.TMP";

}  // namespace zarn
