// Copies of the whole job: every layer of a layer family (drawing layers,
// toolpath layers or path layers) and on request the text lines of the
// sign, in a row or in tiles. The copies are appended to the layer files
// themselves; the layers' own elements stay where they are as the first
// copy. The job menu and the stamp module lay out several identical jobs on
// one sheet with it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zarn {

// Family flags: bits 0-1 the family (0 drawing, 1 toolpath, 2 path layers),
// bit 2 the text lines too.
constexpr uint8_t kJobDrawing = 0;
constexpr uint8_t kJobToolpaths = 1;
constexpr uint8_t kJobPaths = 2;
constexpr uint8_t kJobTextLines = 4;

// The offsets appended to each layer, in order: a row from 1, tiles row by
// row in the serpentine order without the layer's own place (0, 0).
std::vector<std::pair<float, float>> JobCopyOffsets(uint8_t kind, int32_t first, int32_t second,
                                                    float xStep, float yStep);

void JobCopiesMenu(uint8_t familyFlags);
void JobCopies(uint8_t kind, uint8_t familyFlags);

}  // namespace zarn
