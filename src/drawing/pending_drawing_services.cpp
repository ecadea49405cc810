#include "drawing/pending_drawing_services.h"

namespace zarn {

uint8_t AllLayersMode = 0;

}  // namespace zarn
