/*
 * Maps settings section 35 to plain structs and back by byte offset. The short form is filled from
 * the full record, so the offsets stand in one reader and one writer, which must agree.
 */
#include "toolpaths/toolpath_values.h"

#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "toolpaths/settings_fields.h"

namespace zarn {

TToolpathValues ReadToolpathValues() {
  const TMachiningValues m = ReadMachiningValues();
  TToolpathValues v;
  v.EndFeedPercent = m.EndFeedPercent;
  v.EndLength = m.EndLength;
  v.RampAngle = m.RampAngle;
  v.TabCount = uint16_t(m.TabCount);
  v.FirstTabAngle = m.FirstTabAngle;
  v.TabWidth = m.TabWidth;
  v.TabThickness = m.TabThickness;
  return v;
}

// The layout is packed, hence odd offsets such as 39 and 47. A field beyond the end of the section
// reads as 0, not as the default in the struct.
TMachiningValues ReadMachiningValues() {
  const TSectionImage s(kToolpathValuesSection);
  TMachiningValues v;
  v.CounterboreDepth = s.F(0);
  v.CounterboreDiameter = s.F(4);
  v.ConeAngle = s.F(8);
  v.HoleDiameter = s.F(12);
  v.Pitch = s.F(16);
  v.Tool = s.Get<uint16_t>(20);
  v.TargetLayer = s.Get<uint16_t>(22);
  v.EndFeedPercent = s.F(24);
  v.EndLength = s.F(28);
  v.RampAngle = s.F(32);
  v.Direction = s.Get<uint8_t>(36);
  v.DrillFeedPercent = s.F(39);
  v.PeckType = s.Get<uint16_t>(43);
  v.TabCount = s.Get<int16_t>(45);
  v.FirstTabAngle = s.F(47);
  v.TabWidth = s.F(51);
  v.TabThickness = s.F(55);
  return v;
}

// The image is read afresh and writes back changed bytes alone, so bytes 59 and up, where whirl
// milling keeps its own values, survive.
void WriteMachiningValues(const TMachiningValues& v) {
  TSectionImage s(kToolpathValuesSection);
  s.SetF(0, v.CounterboreDepth);
  s.SetF(4, v.CounterboreDiameter);
  s.SetF(8, v.ConeAngle);
  s.SetF(12, v.HoleDiameter);
  s.SetF(16, v.Pitch);
  s.Set<uint16_t>(20, v.Tool);
  s.Set<uint16_t>(22, v.TargetLayer);
  s.SetF(24, v.EndFeedPercent);
  s.SetF(28, v.EndLength);
  s.SetF(32, v.RampAngle);
  s.Set<uint8_t>(36, v.Direction);
  s.SetF(39, v.DrillFeedPercent);
  s.Set<uint16_t>(43, v.PeckType);
  s.Set<int16_t>(45, v.TabCount);
  s.SetF(47, v.FirstTabAngle);
  s.SetF(51, v.TabWidth);
  s.SetF(55, v.TabThickness);
  s.Write();
}

}  // namespace zarn
