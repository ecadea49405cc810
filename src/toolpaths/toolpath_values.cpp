#include "toolpaths/toolpath_values.h"

#include "foundation/element_records.h"
#include "foundation/settings_file.h"

namespace zarn {

TToolpathValues ReadToolpathValues() {
  uint8_t s[kToolpathValuesSize] = {};
  ReadSection(kToolpathValuesSection, s, kToolpathValuesSize);
  TToolpathValues v;
  v.EndFeedPercent = LoadFloatLE(s + 24);
  v.EndLength = LoadFloatLE(s + 28);
  v.RampAngle = LoadFloatLE(s + 32);
  v.TabCount = uint16_t(s[45] | s[46] << 8);
  v.FirstTabAngle = LoadFloatLE(s + 47);
  v.TabWidth = LoadFloatLE(s + 51);
  v.TabThickness = LoadFloatLE(s + 55);
  return v;
}

}  // namespace zarn
