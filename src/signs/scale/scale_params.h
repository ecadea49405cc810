// The scale generator's parameter record and the scale text image: the
// record is kept in settings section 4 and at the head of the scale work
// file; the image holds the number texts beside the ticks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fonts/text_records.h"

namespace zarn {

inline constexpr int kScaleLevels = 5;
inline constexpr int kMaxScaleTexts = 400;

#pragma pack(push, 1)
struct TScaleLevelRec {
  float Interval;    // mm (straight) or degrees (circular); 0 switches the level off
  float TickLength;
  float TickWidth;
  uint8_t Shape;     // 0 none, 1 line, 2 rectangle, 3 ellipse, 4 and 5 triangles
  char NumberFlag;   // 'J' or 'Y' (either case): the ticks carry numbers
};

struct TScaleParamsRec {
  float OriginX;
  float OriginY;
  float Length;
  float Angle;
  char TickPosition;  // 'O', 'U', 'Z'
  float Radius;
  float StartAngle;
  float EndAngle;
  char RingPosition;  // 'A', 'I', 'Z'
  TScaleLevelRec Levels[kScaleLevels];
  float TextOffset;
  char TextDirection;    // 'N' or 'P'
  char TextOrientation;  // 'H', 'V', 'K', 'Z', 'T', 'S'
  int32_t NumberStart;
  int32_t NumberStep;
  int16_t FormatMark;
  uint8_t Kind;  // 1 straight, 2 circular
  int16_t Mapping;  // 0 linear, 1 arcsine
  int16_t ArcsineSteps;  // bytes 119 and 120: the record ends with it
};

struct TScaleTextImage {
  TDrawingHeaderRec Header;  // LineCount = the number of number texts
  TTextLineRec Lines[kMaxScaleTexts];
};
#pragma pack(pop)

static_assert(sizeof(TScaleLevelRec) == 14);
static_assert(sizeof(TScaleParamsRec) == 121);
static_assert(offsetof(TScaleParamsRec, TickPosition) == 16);
static_assert(offsetof(TScaleParamsRec, Radius) == 17);
static_assert(offsetof(TScaleParamsRec, RingPosition) == 29);
static_assert(offsetof(TScaleParamsRec, Levels) == 30);
static_assert(offsetof(TScaleParamsRec, TextOffset) == 100);
static_assert(offsetof(TScaleParamsRec, NumberStart) == 106);
static_assert(offsetof(TScaleParamsRec, FormatMark) == 114);
static_assert(offsetof(TScaleParamsRec, Kind) == 116);
static_assert(offsetof(TScaleParamsRec, Mapping) == 117);
static_assert(offsetof(TScaleParamsRec, ArcsineSteps) == 119);
static_assert(sizeof(TScaleTextImage) == 64379);

}  // namespace zarn
