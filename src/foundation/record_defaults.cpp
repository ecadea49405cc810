/*
 * Fills the two shared packed records with their defaults and maps small colour numbers to RGB
 * values. Both initialisers zero the record before setting fields, so bytes without a value of
 * their own are stored as 0; the tool record's Reserved3 is carried across that step.
 */
#include "foundation/record_defaults.h"

#include <cstring>

namespace zarn {

void InitToolRec(TToolRec& tool, uint16_t colour) {
  // Writers keep the reserved bytes 134..137 of a record they read, so the
  // defaults must not clear them either.
  uint8_t kept[sizeof tool.Reserved3];
  std::memcpy(kept, tool.Reserved3, sizeof kept);
  // Zeroing also sets the length byte of Name to 0, which makes the name empty.
  std::memset(&tool, 0, sizeof tool);
  std::memcpy(tool.Reserved3, kept, sizeof kept);

  tool.Version = kToolRecVersion;
  tool.ClearanceHeight = 1.0f;
  tool.ShaftRadius = 2.0f;
  tool.FeedXY = 2.0f;
  tool.PlungeFeed = 1.0f;
  tool.Colour = colour;
}

void InitCorrectionSettings(TCorrectionSettingsRec& s) {
  std::memset(&s, 0, sizeof s);
  s.CornerAngle = 25.0f;
  s.CentreCornerAngle = 25.0f;
  s.HatchOverlap = 30.0f;
  s.RingOverlap = 10.0f;
  s.Value16 = 1.0f;
  s.Side = 0;
  s.PointReduction = 1;
  s.CrossingCheck = 1;
  s.GroupingMode = 2;
  s.OrderLevels = 2;
  s.MergeOrder = 1;
  s.AlwaysLinkRings = 1;
  s.TravelSort = 0;
  s.KeepClearingApart = 0;
  s.CornerRounding = 1;
  s.FlankToolValue = 0.2f;
  s.Value34 = 0.0f;
  // Bits 0-1 select engine 3; bit 2 stays clear.
  s.FlankMethod = 3;
  s.FlankWidth = 1.0f;
  constexpr uint8_t kBytes46[6] = {1, 20, 1, 30, 1, 50};
  std::memcpy(s.Bytes46, kBytes46, sizeof kBytes46);
  s.ChooserOption1 = 0;
  s.ChooserOption2 = 0;
  std::memset(s.LayerSwitches, 1, sizeof s.LayerSwitches);
  s.Value70 = 0.5f;
  s.Value74 = 1;
  s.CutterTool = 0;
  s.CutterHeight = 10.0f;
  s.CutterAngle = 10.0f;
  s.CutterPassDepth = 2.5f;
  // Agrees with the depths above: 10.0 in steps of 2.5 takes 4 passes.
  s.CutterPasses = 4;
  s.CutterTipWidth = 1.0f;
  s.CutterTipOffset = 0.0f;
  s.CutterPlungeAngle = 90.0f;
  s.CutterClearing = 'Z';
  s.CutterClearScope = 2;
  s.CutterPassRule = 1;
  s.CutterArtwork = 'V';
}

uint32_t DosColourToRGB(int32_t colour) {
  // Entry n - 1 for n = 1..14.
  static constexpr uint32_t kColours[14] = {
      0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
  };
  if (colour < 1 || colour > 31) return 0;
  // Colour 15 gives index 0 again, and 31 gives 30 % 14 = 2. The range check above keeps the index
  // from going negative.
  return kColours[(colour - 1) % 14];
}

}  // namespace zarn
