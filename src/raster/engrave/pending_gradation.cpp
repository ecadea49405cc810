/*
 * Does nothing: the three casts merely silence unused-parameter warnings.
 */
#include "raster/engrave/pending_gradation.h"

namespace zarn {

void ApplyGradationToFile(const std::string& file, float gradation, float fullDepth) {
  (void)file;
  (void)gradation;
  (void)fullDepth;
}

}  // namespace zarn
