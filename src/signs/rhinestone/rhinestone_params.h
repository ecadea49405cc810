// The rhinestone settings (settings section 79), shared by the layout
// commands, the stone conversions and the picture wizard, and the stone
// point: a move record followed by a draw record at the same place, Z 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

inline constexpr int16_t kRhinestoneSection = 79;
inline constexpr int kStoneLevelsMax = 16;

#pragma pack(push, 1)
struct TRhinestoneParamRec {
  int16_t Tool;             // drilling cycles and corner holes, 0..199
  char Flag;                // not read by these commands
  char KeepSource;          // 'N': the area command hands the source back
  int16_t TargetLayer;
  float OffsetAngle;        // degrees, to the area command's offset preparation
  int16_t GuideKind;        // 2 hatch lines, 3 rings
  float EdgeDistance;
  float Angle;              // hatch angle of the area, raster angle
  char AlongOutline;        // 'J': stones along the outline as well
  int16_t PatternKind;      // 1 spiral, 2 rings, 3 rays
  float CentreX;
  float CentreY;
  float RowDistance;        // raster rows; pattern pitch
  uint8_t CentreFromBox;
  float Distance;           // stone distance
  float Diameter;           // stone diameter: least distance of kept stones
  int16_t SpacingMode;      // 0..3
  int16_t SizeMode;
  float Weight;
  int16_t Seed;             // 0 regular raster, 1..100 random
  float Growth;             // along lines; the raster's column factor
  float RowFactor;
  float HoleDiameter;       // circles and drilling cycles
  int16_t Levels;           // grey levels of the picture wizard
  float LevelDiameters[17];
  float CornerDiameter;
  int16_t CornerKind;       // 1 circles, 2 drilling cycles
  float CornerDistanceX;
  float CornerDistanceY;
};
#pragma pack(pop)
static_assert(sizeof(TRhinestoneParamRec) == 150);
static_assert(offsetof(TRhinestoneParamRec, Distance) == 36);
static_assert(offsetof(TRhinestoneParamRec, Levels) == 66);
static_assert(offsetof(TRhinestoneParamRec, CornerDiameter) == 136);

void ReadRhinestoneParams(TRhinestoneParamRec& p);
void WriteRhinestoneParams(const TRhinestoneParamRec& p);

// What every placement dialog does after it was confirmed: size mode 0,
// weight 1.0, the diameter at most the distance less 0.01; then the section
// is written.
void FinishPlacementParams(TRhinestoneParamRec& p);

}  // namespace zarn
