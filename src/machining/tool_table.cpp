#include "machining/tool_table.h"

#include <cstring>
#include <vector>

#include "foundation/record_defaults.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "ui/element_drawing.h"

namespace zarn {

void ResetToolTable() {
  const std::vector<uint8_t> defaults = DefaultSectionImage(15);
  std::vector<uint8_t> table(kSectionSizes[15]);
  ReadSection(15, table.data(), uint16_t(table.size()));
  for (int16_t i = 0; i < kLayerTools; ++i) {
    const size_t at = size_t(i) * sizeof(TToolRec);
    if (at + sizeof(TToolRec) > table.size() || at + sizeof(TToolRec) > defaults.size()) break;
    TToolRec tool;
    std::memcpy(&tool, defaults.data() + at, sizeof tool);
    tool.Colour = uint16_t(LayerColour(i));
    std::memcpy(table.data() + at, &tool, sizeof tool);
  }
  WriteSection(15, table.data(), uint16_t(table.size()));
}

void GetToolRec(TToolRec& tool, int16_t n) {
  tool = TToolRec{};
  InitToolRec(tool, 0);
  if (n < 0 || n >= kToolCount) return;
  std::vector<uint8_t> table(kSectionSizes[15]);
  ReadSection(15, table.data(), uint16_t(table.size()));
  const size_t at = size_t(n) * sizeof(TToolRec);
  if (at + sizeof(TToolRec) <= table.size()) std::memcpy(&tool, table.data() + at, sizeof tool);
}

void SetToolRec(const TToolRec& tool, int16_t n) {
  if (n < 0 || n >= kToolCount) return;
  std::vector<uint8_t> table(kSectionSizes[15]);
  ReadSection(15, table.data(), uint16_t(table.size()));
  const size_t at = size_t(n) * sizeof(TToolRec);
  if (at + sizeof(TToolRec) > table.size()) return;
  std::memcpy(table.data() + at, &tool, sizeof tool);
  WriteSection(15, table.data(), uint16_t(table.size()));
}

}  // namespace zarn
