// Property records of the relief construction kinds, planes to apex-curve
// surfaces.
//
// Each kind has a reader and a writer. The reader takes the kind's values
// from the property line of object n in their fixed order; when the record
// or its keyword is missing, every value gets the kind's default, except the
// values the caller sets beforehand (marked "caller's" below), which stay.
// The writer builds the values text and tags every contour of the file with
// it, the first object receiving the relief just built.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// A relief combine mode read as a whole number rounded from a real: kept
// when it lies from 0 to max, else the fallback.
uint8_t TakeBoundedByte(std::string& values, uint8_t max, uint8_t fallback);
// The values text of object n when its property line has the keyword;
// false when the record or the keyword is missing.
bool FindKindValues(int32_t n, const std::string& keyword, std::string& values);

// The word some kinds write for a profile left empty.
inline constexpr const char* kEmptyProfileWord = "leer";

// The scanning calls as the kind readers use them.
float TakeFloat(std::string& values);
std::string TakeTextValue(std::string& values);
char TakeLetter(std::string& values, char fallback);  // fallback: no text left
TElementRec TakePoint(std::string& values, bool withZ);  // op 10, Z 0 without
// TagContoursWithProperty with the kind's keyword, the relief stored.
void TagWithKind(const std::string& file, int16_t kind, const std::string& values);

// The values text of object n under the kind's keyword; without one every
// value of p gets the kind's default.
template <typename Props>
bool ReadKindValues(int32_t n, int16_t kind, Props& p, std::string& values);

// Builds a values text: one blank between values.
class ValuesTextBuilder {
 public:
  ValuesTextBuilder& Real(double v);
  ValuesTextBuilder& Int(int32_t v);
  ValuesTextBuilder& Text(const std::string& v);
  ValuesTextBuilder& Letter(char c);
  const std::string& Str() const { return text_; }

 private:
  void Add(const std::string& s);
  std::string text_;
};

struct TInclinedPlaneProps {
  TElementRec P1{}, P2{}, P3{}, P4{};  // op 10; P4 all 0: three-point plane
  uint8_t Mode = 4;
  char Coordinates = 'a';  // caller's: a absolute, r relative
  bool ThreePoint() const { return P4.X == 0 && P4.Y == 0 && P4.Z == 0; }
};
struct TMirrorSurfaceProps {
  std::string Profile;
  uint8_t Mode = 4, Smoothing = 2;
  float LowerLimit = 0;
  uint8_t Value5 = 0, Method = 1;
  float ZFactor = 1, XFactor = 1;
  uint8_t ContourOption = 0;
};
struct TEdgeSurfaceProps {
  std::string Profile;
  float Height = 0;
  uint8_t ProfileUse = 1, Mode = 4, ContourOption = 0;
};
struct TLineProfileProps {
  std::string Profile;
  uint8_t EndShape = 1, Mode = 4;
  float LowerLimit = 0;
  int16_t Value5 = 0;
};
struct TLineBlendProps {
  uint8_t Mode = 4;
  float StartX = 0, StartY = 0, EndX = 0, EndY = 0;  // caller's
  float Level = 1;
  uint8_t Shape = 0, Smoothing = 1;
};
struct TReliefInsertProps {
  std::string File;
  float X = 0, Y = 0, Z = 0;  // caller's
  float FactorX = 1, FactorY = 1, FactorZ = 1;
  float Angle = 0;  // degrees
  uint8_t Mode = 4, Mirror = 0;
};
struct TEllipseDomeProps {
  float Value1 = 0, Value2 = 0, Value3 = 0;
  uint8_t Mode = 4;
};
struct TGradientProps {
  float ReferenceHeight = 0, ContourHeight = 0;
  uint8_t Mode = 4;
};
struct TContourCylinderProps {
  std::string Profile;
  float LowerLimit = 0, StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  uint8_t Mode = 4;
};
struct TLineGradientProps {
  std::string Profile0, Profile1;
  float LowerLimit = 0;
  uint8_t Mode = 4;
};
struct TVaultSurfaceProps {
  float Height = 1, Value2 = 0.1f, Value3 = 0, Value4 = 0, ScaleX = 1, ScaleY = 1, LowerLimit = 0;
  uint8_t Shape = 2, Value9 = 0, Mode = 4;
};
struct TEngravingLineProps {
  std::string Profile;
  uint8_t EndShape = 1, Mode = 4;
  float LowerLimit = 0;
  uint8_t Value5 = 3;
};
struct TApexCurveSurfaceProps {
  float Height = 1, Value2 = 0, Value3 = 0, LowerLimit = 0;
  uint8_t Shape = 2, Value6 = 2, Mode = 4;
  std::string File;
  uint8_t Smoothing = 1;
};

// Readers: true when the record held the kind's line.
bool ReadInclinedPlaneProperties(int32_t n, TInclinedPlaneProps& p);
bool ReadMirrorSurfaceProperties(int32_t n, TMirrorSurfaceProps& p);
bool ReadEdgeSurfaceProperties(int32_t n, TEdgeSurfaceProps& p);
bool ReadLineProfileProperties(int32_t n, TLineProfileProps& p);
bool ReadLineBlendProperties(int32_t n, TLineBlendProps& p);
bool ReadReliefInsertProperties(int32_t n, TReliefInsertProps& p);
bool ReadEllipseDomeProperties(int32_t n, TEllipseDomeProps& p);
bool ReadGradientProperties(int32_t n, TGradientProps& p);
bool ReadContourCylinderProperties(int32_t n, TContourCylinderProps& p);
bool ReadLineGradientProperties(int32_t n, TLineGradientProps& p);
bool ReadVaultSurfaceProperties(int32_t n, TVaultSurfaceProps& p);
bool ReadEngravingLineProperties(int32_t n, TEngravingLineProps& p);
bool ReadApexCurveSurfaceProperties(int32_t n, TApexCurveSurfaceProps& p);

// The values texts the writers tag with (exposed for the tests and for
// WriteReliefPropertyLine).
std::string InclinedPlaneValues(const TInclinedPlaneProps& p);
std::string MirrorSurfaceValues(const TMirrorSurfaceProps& p);
std::string EdgeSurfaceValues(const TEdgeSurfaceProps& p);
std::string LineProfileValues(const TLineProfileProps& p);
std::string LineBlendValues(const TLineBlendProps& p);
std::string ReliefInsertValues(const TReliefInsertProps& p);
std::string EllipseDomeValues(const TEllipseDomeProps& p);
std::string GradientValues(const TGradientProps& p);
std::string ContourCylinderValues(const TContourCylinderProps& p);
std::string LineGradientValues(const TLineGradientProps& p);
std::string VaultSurfaceValues(const TVaultSurfaceProps& p);
std::string EngravingLineValues(const TEngravingLineProps& p);
std::string ApexCurveSurfaceValues(const TApexCurveSurfaceProps& p);

void WriteInclinedPlaneProperties(const std::string& file, const TInclinedPlaneProps& p);
void WriteMirrorSurfaceProperties(const std::string& file, const TMirrorSurfaceProps& p);
void WriteEdgeSurfaceProperties(const std::string& file, const TEdgeSurfaceProps& p);
void WriteLineProfileProperties(const std::string& file, const TLineProfileProps& p);
void WriteLineBlendProperties(const std::string& file, const TLineBlendProps& p);
void WriteReliefInsertProperties(const std::string& file, const TReliefInsertProps& p);
void WriteEllipseDomeProperties(const std::string& file, const TEllipseDomeProps& p);
void WriteGradientProperties(const std::string& file, const TGradientProps& p);
void WriteContourCylinderProperties(const std::string& file, const TContourCylinderProps& p);
void WriteLineGradientProperties(const std::string& file, const TLineGradientProps& p);
void WriteVaultSurfaceProperties(const std::string& file, const TVaultSurfaceProps& p);
void WriteEngravingLineProperties(const std::string& file, const TEngravingLineProps& p);
void WriteApexCurveSurfaceProperties(const std::string& file, const TApexCurveSurfaceProps& p);

// The angle of a relief insert as stored (degrees) in radians.
float ReliefInsertAngleRadians(const TReliefInsertProps& p);
// An ellipse dome may be confirmed only when |value 1| stays at least
// 0.0001 below values 2 and 3 (otherwise error text 1984).
bool EllipseDomeAcceptable(const TEllipseDomeProps& p);

std::string PropertyKeyword(int16_t kind);

template <typename Props>
bool ReadKindValues(int32_t n, int16_t kind, Props& p, std::string& values) {
  if (FindKindValues(n, PropertyKeyword(kind), values)) return true;
  p = Props{};
  return false;
}

}  // namespace zarn
