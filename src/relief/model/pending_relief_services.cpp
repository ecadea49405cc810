#include "relief/model/pending_relief_services.h"

namespace zarn {

void ProfileCurveChooser(std::string&, int16_t, uint8_t& exitCode, uint8_t) { exitCode = 4; }

}  // namespace zarn
