/*
 * Answers each call with a fixed result and keeps no state: the information window calls do
 * nothing, and the chooser sets its exit code and leaves the name alone.
 */
#include "relief/model/pending_relief_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "geometry/engine_files.h"
#include "relief/model/pending_relief_files.h"
#include "relief/model/relief_views.h"

namespace zarn {

void ShowCurrentReliefInfo(uint8_t) {}
void CloseReliefInfo() {}

void ProfileCurveChooser(std::string&, int16_t, uint8_t& exitCode, uint8_t) { exitCode = 4; }

bool SaveReliefCommand() { return false; }

}  // namespace zarn
