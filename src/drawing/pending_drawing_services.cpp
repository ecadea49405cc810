#include "drawing/pending_drawing_services.h"

namespace zarn {

void RemoveDuplicateContours(const std::string&) {}

}  // namespace zarn
