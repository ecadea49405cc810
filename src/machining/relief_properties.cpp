/*
 * Converts between stored relief property lines and typed records, one record type per
 * construction kind. A reader finds the line by its keyword and then takes the values one after
 * another off the front of a single string, so the order of its statements is the storage format.
 * The values function of the same kind writes the same sequence, and the writer tags the contours
 * of a file with it. Reader and values function must therefore change together, value by value.
 * Readers spell their keywords here while writers ask PropertyKeyword, so both spellings have to
 * agree.
 */
#include "machining/relief_properties.h"

#include <algorithm>
#include <cmath>

#include "machining/property_store.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

// The hex escape ends at G because G is no hex digit. A letter from A to F in that place would be
// swallowed into the escape.
constexpr const char* kInclinedPlane = "SCHR\xC4G";  // Windows ANSI Ä

// Each call takes its value off v, so every value needs a statement of its own. Two such calls as
// arguments of one function would run in unspecified order.
float Real(std::string& v) { return TakeFloat(v); }
std::string Text(std::string& v) { return TakeTextValue(v); }
// Z and X factors of mirror surfaces: a stored 0 is 1, else 0.01 to 100.
float Factor(float f) { return f == 0 ? 1.0f : std::clamp(f, 0.01f, 100.0f); }
TElementRec Point(std::string& v, bool withZ) { return TakePoint(v, withZ); }
void Tag(const std::string& file, int16_t kind, const std::string& values) {
  TagWithKind(file, kind, values);
}

}  // namespace

float TakeFloat(std::string& values) { return float(TakeReal(values)); }

std::string TakeTextValue(std::string& values) {
  std::string t;
  TakeText(values, t);
  return t;
}

// Only the first character counts, so a text "rel" gives 'r'. An empty text also yields the
// fallback, which covers the empty text that ValuesTextBuilder::Letter writes for a NUL letter.
char TakeLetter(std::string& values, char fallback) {
  const std::string t = TakeTextValue(values);
  return t.empty() ? fallback : t[0];
}

// The numbers must be taken in the order X, Y, Z. Without withZ only two are taken, and a third
// one would stay in values and be read as the next field.
TElementRec TakePoint(std::string& values, bool withZ) {
  TElementRec r{};
  r.Op = kOpDraw;
  r.X = TakeFloat(values);
  r.Y = TakeFloat(values);
  r.Z = withZ ? TakeFloat(values) : 0.0f;
  return r;
}

void TagWithKind(const std::string& file, int16_t kind, const std::string& values) {
  TagContoursWithProperty(file, PropertyKeyword(kind), values, true);
}

// Rounds first and tests afterwards. With max 254, 3.7 gives 4 and 254.6 rounds to 255 and gives
// the fallback, while -0.4 rounds to zero and is kept as 0. The test is done on the double, so
// large or negative numbers never reach the cast, and a NaN fails both comparisons and gives the
// fallback too.
uint8_t TakeBoundedByte(std::string& values, uint8_t max, uint8_t fallback) {
  const double v = std::nearbyint(TakeReal(values));
  return v >= 0 && v <= max ? uint8_t(v) : fallback;
}

// The keyword has to stand at the very start of the line. Only as many characters as the keyword
// has are compared, so no keyword may be the beginning of another one. A line shorter than the
// keyword simply compares unequal. On false, values is empty and holds nothing from an earlier
// call.
bool FindKindValues(int32_t n, const std::string& keyword, std::string& values) {
  TPropertyBuffer buffer;
  ReadPropertyRecord(n, buffer);
  values.clear();
  if (buffer.Line.compare(0, keyword.size(), keyword) != 0) return false;
  FindPropertyValues(buffer, keyword, values);
  return true;
}

// The blank goes in front of a value, and only when something is already there, so the first value
// starts the line directly. An empty s would leave a stray blank, so callers must pass text that
// is not empty.
void ValuesTextBuilder::Add(const std::string& s) {
  if (!text_.empty()) text_ += ' ';
  text_ += s;
}
ValuesTextBuilder& ValuesTextBuilder::Real(double v) {
  Add(ValueText(v));
  return *this;
}
ValuesTextBuilder& ValuesTextBuilder::Int(int32_t v) {
  std::string s;
  LongToText(v, 0, s);
  Add(s);
  return *this;
}
// Names are quoted because a blank separates the values and a file name may itself contain blanks.
ValuesTextBuilder& ValuesTextBuilder::Text(const std::string& v) {
  Add(QuoteText(v));
  return *this;
}
ValuesTextBuilder& ValuesTextBuilder::Letter(char c) {
  // No letter (a line that ended early) is kept as an empty text, which
  // reads back as none; a bare NUL byte would damage the line.
  Add(c == '\0' ? QuoteText("") : std::string(1, c));
  return *this;
}

// --- Readers ------------------------------------------------------------------------

bool ReadInclinedPlaneProperties(int32_t n, TInclinedPlaneProps& p) {
  std::string v;
  // Saved before the lookup because the reset below would put the default 'a' over the caller's
  // choice. It also serves as the fallback when the line has no letter.
  const char coordinates = p.Coordinates;
  if (!FindKindValues(n, kInclinedPlane, v)) {
    p = TInclinedPlaneProps{};  // all four points 0, their op bytes too
    p.Coordinates = coordinates;
    return false;
  }
  p.P1 = Point(v, true);
  p.P2 = Point(v, true);
  p.P3 = Point(v, true);
  p.Mode = TakeByte(v);
  p.Coordinates = TakeLetter(v, coordinates);
  // The comparison is exact, so any other letter, an uppercase 'R' included, ends up as absolute.
  if (p.Coordinates != 'a' && p.Coordinates != 'r') p.Coordinates = 'a';
  // The fourth point follows the letter, not the other three points. If all its coordinates are 0,
  // ThreePoint() reports a three-point plane.
  p.P4 = Point(v, true);
  return true;
}

bool ReadMirrorSurfaceProperties(int32_t n, TMirrorSurfaceProps& p) {
  std::string v;
  if (!FindKindValues(n, "SPIEGF", v)) {
    p = {};
    return false;
  }
  p.Profile = Text(v);
  p.Mode = TakeByte(v);
  p.Smoothing = TakeByte(v);
  p.LowerLimit = Real(v);
  p.Value5 = TakeByte(v);
  p.Method = TakeByte(v);
  // The factors are corrected on reading: 0 becomes 1, 250 becomes 100 and -2 becomes 0.01.
  // Writing the record back therefore stores the corrected factor, not the one that was in the
  // line.
  p.ZFactor = Factor(Real(v));
  p.XFactor = Factor(Real(v));
  p.ContourOption = TakeByte(v);
  return true;
}

bool ReadEdgeSurfaceProperties(int32_t n, TEdgeSurfaceProps& p) {
  std::string v;
  if (!FindKindValues(n, "RANDFL", v)) {
    p = {};
    return false;
  }
  p.Profile = Text(v);
  // The stored form of an empty name.
  if (p.Profile == ".PLI") p.Profile.clear();
  p.Height = Real(v);
  // With the limit 254 a stored 255 is refused just as 300 is, and both give 4. The kinds that
  // pass 255 as limit keep that value.
  p.ProfileUse = TakeBoundedByte(v, 254, 4);
  p.Mode = TakeBoundedByte(v, 254, 4);
  p.ContourOption = TakeByte(v);
  return true;
}

bool ReadLineProfileProperties(int32_t n, TLineProfileProps& p) {
  std::string v;
  if (!FindKindValues(n, "STRECK", v)) {
    p = {};
    return false;
  }
  p.Profile = Text(v);
  p.EndShape = TakeBoundedByte(v, 254, 4);
  p.Mode = TakeBoundedByte(v, 254, 4);
  p.LowerLimit = Real(v);
  p.Value5 = TakeSmallInt(v);  // older lines end before it: 0
  return true;
}

bool ReadLineBlendProperties(int32_t n, TLineBlendProps& p) {
  std::string v;
  if (!FindKindValues(n, "LINIEA", v)) {
    // The end points belong to the caller, so they are carried over into a fresh record. Assigning
    // a default record directly would move both points to 0.
    TLineBlendProps d;
    d.StartX = p.StartX, d.StartY = p.StartY, d.EndX = p.EndX, d.EndY = p.EndY;
    p = d;
    return false;
  }
  p.Mode = TakeByte(v);
  p.StartX = Real(v);
  p.StartY = Real(v);
  p.EndX = Real(v);
  p.EndY = Real(v);
  p.Level = Real(v);
  p.Shape = TakeByte(v);
  p.Smoothing = TakeByte(v);
  // Smoothing is at least 1 after either path: a stored 0 is raised here, and a missing line gets
  // 1 from the record's default.
  if (p.Smoothing == 0) p.Smoothing = 1;
  return true;
}

bool ReadReliefInsertProperties(int32_t n, TReliefInsertProps& p) {
  std::string v;
  if (!FindKindValues(n, "RELIEF", v)) {
    TReliefInsertProps d;
    // The position is the caller's and survives a missing line; the file name, factors, angle,
    // mode and mirror value go back to their defaults.
    d.X = p.X, d.Y = p.Y, d.Z = p.Z;
    p = d;
    return false;
  }
  p.File = Text(v);
  p.X = Real(v);
  p.Y = Real(v);
  p.Z = Real(v);
  p.FactorX = Real(v);
  p.FactorY = Real(v);
  p.FactorZ = Real(v);
  p.Angle = Real(v);
  p.Mode = TakeBoundedByte(v, 254, 4);
  p.Mirror = TakeByte(v);
  // Values 0 to 7 are kept and anything above becomes 0. A stored 9 is thus dropped, not reduced
  // to its low bits.
  if (p.Mirror > 7) p.Mirror = 0;
  return true;
}

bool ReadEllipseDomeProperties(int32_t n, TEllipseDomeProps& p) {
  std::string v;
  if (!FindKindValues(n, "ELLIPS", v)) {
    p = {};
    return false;
  }
  p.Value1 = Real(v);
  p.Value2 = Real(v);
  p.Value3 = Real(v);
  p.Mode = TakeBoundedByte(v, 254, 4);
  return true;
}

bool ReadGradientProperties(int32_t n, TGradientProps& p) {
  std::string v;
  if (!FindKindValues(n, "VERLAU", v)) {
    p = {};
    return false;
  }
  p.ReferenceHeight = Real(v);
  p.ContourHeight = Real(v);
  p.Mode = TakeBoundedByte(v, 254, 4);
  return true;
}

bool ReadContourCylinderProperties(int32_t n, TContourCylinderProps& p) {
  std::string v;
  if (!FindKindValues(n, "KOZYLI", v)) {
    p = {};
    return false;
  }
  p.Profile = Text(v);
  p.LowerLimit = Real(v);
  p.StartX = Real(v);
  p.StartY = Real(v);
  p.EndX = Real(v);
  p.EndY = Real(v);
  // The limit is 255 here, so every byte value is kept and only numbers outside the byte range,
  // such as 256 or -1, give 4.
  p.Mode = TakeBoundedByte(v, 255, 4);
  return true;
}

bool ReadLineGradientProperties(int32_t n, TLineGradientProps& p) {
  std::string v;
  if (!FindKindValues(n, "LINVER", v)) {
    p = {};
    return false;
  }
  p.Profile0 = Text(v);
  p.Profile1 = Text(v);
  p.LowerLimit = Real(v);
  p.Mode = TakeBoundedByte(v, 255, 4);
  return true;
}

bool ReadVaultSurfaceProperties(int32_t n, TVaultSurfaceProps& p) {
  std::string v;
  if (!FindKindValues(n, "SURFA2", v)) {
    p = {};
    return false;
  }
  p.Height = Real(v);
  p.Value2 = Real(v);
  p.Value3 = Real(v);
  p.Value4 = Real(v);
  p.ScaleX = Real(v);
  p.ScaleY = Real(v);
  p.LowerLimit = Real(v);
  // The fallback for a bad number differs from the default for a missing line: a stored -1 gives
  // shape 0, while an object without this line gets shape 2 from the record.
  p.Shape = TakeBoundedByte(v, 255, 0);
  p.Value9 = TakeBoundedByte(v, 255, 0);
  p.Mode = TakeBoundedByte(v, 255, 4);
  return true;
}

// The value order is that of the line profile, but the bytes are taken without TakeBoundedByte,
// and a missing line leaves Value5 at 3 instead of 0.
bool ReadEngravingLineProperties(int32_t n, TEngravingLineProps& p) {
  std::string v;
  if (!FindKindValues(n, "LINGRA", v)) {
    p = {};
    return false;
  }
  p.Profile = Text(v);
  p.EndShape = TakeByte(v);
  p.Mode = TakeByte(v);
  p.LowerLimit = Real(v);
  p.Value5 = TakeByte(v);
  return true;
}

bool ReadApexCurveSurfaceProperties(int32_t n, TApexCurveSurfaceProps& p) {
  std::string v;
  if (!FindKindValues(n, "SURFA3", v)) {
    p = {};
    return false;
  }
  p.Height = Real(v);
  p.Value2 = Real(v);
  p.Value3 = Real(v);
  p.LowerLimit = Real(v);
  p.Shape = TakeByte(v);
  p.Value6 = TakeByte(v);
  p.Mode = TakeByte(v);
  // The name stands between Mode and Smoothing in the line. Moving it to the front, where other
  // kinds keep their profile, would make the numbers before it be read as text.
  p.File = Text(v);
  p.Smoothing = TakeByte(v);
  if (p.Smoothing == 0) p.Smoothing = 1;
  return true;
}

// --- Values texts and writers ------------------------------------------------------

std::string InclinedPlaneValues(const TInclinedPlaneProps& p) {
  ValuesTextBuilder b;
  // Nine coordinates come first, then mode and letter, then the fourth point, which makes fourteen
  // values in the order the reader takes them.
  for (const TElementRec* r : {&p.P1, &p.P2, &p.P3}) b.Real(r->X).Real(r->Y).Real(r->Z);
  b.Real(p.Mode).Letter(p.Coordinates);
  b.Real(p.P4.X).Real(p.P4.Y).Real(p.P4.Z);
  return b.Str();
}

std::string MirrorSurfaceValues(const TMirrorSurfaceProps& p) {
  // Str() returns a reference into the temporary builder. Returning std::string by value copies
  // the text before the builder is destroyed; a reference or view as return type would dangle.
  return ValuesTextBuilder().Text(p.Profile).Int(p.Mode).Int(p.Smoothing).Real(p.LowerLimit)
      .Int(p.Value5).Int(p.Method).Real(p.ZFactor).Real(p.XFactor).Int(p.ContourOption).Str();
}

std::string EdgeSurfaceValues(const TEdgeSurfaceProps& p) {
  // The byte fields go through Real as well. On reading, TakeBoundedByte rounds the real back to a
  // whole number, so small deviations in the text do no harm.
  return ValuesTextBuilder().Text(p.Profile).Real(p.Height).Real(p.ProfileUse).Real(p.Mode)
      .Real(p.ContourOption).Str();
}

std::string LineProfileValues(const TLineProfileProps& p) {
  return ValuesTextBuilder().Text(p.Profile).Real(p.EndShape).Real(p.Mode).Real(p.LowerLimit)
      .Real(p.Value5).Str();
}

std::string LineBlendValues(const TLineBlendProps& p) {
  return ValuesTextBuilder().Real(p.Mode).Real(p.StartX).Real(p.StartY).Real(p.EndX)
      .Real(p.EndY).Real(p.Level).Real(p.Shape).Real(p.Smoothing).Str();
}

std::string ReliefInsertValues(const TReliefInsertProps& p) {
  return ValuesTextBuilder().Text(p.File).Real(p.X).Real(p.Y).Real(p.Z).Real(p.FactorX)
      .Real(p.FactorY).Real(p.FactorZ).Real(p.Angle).Real(p.Mode).Real(p.Mirror).Str();
}

std::string EllipseDomeValues(const TEllipseDomeProps& p) {
  return ValuesTextBuilder().Real(p.Value1).Real(p.Value2).Real(p.Value3).Real(p.Mode).Str();
}

std::string GradientValues(const TGradientProps& p) {
  return ValuesTextBuilder().Real(p.ReferenceHeight).Real(p.ContourHeight).Real(p.Mode).Str();
}

std::string ContourCylinderValues(const TContourCylinderProps& p) {
  return ValuesTextBuilder().Text(p.Profile).Real(p.LowerLimit).Real(p.StartX).Real(p.StartY)
      .Real(p.EndX).Real(p.EndY).Real(p.Mode).Str();
}

std::string LineGradientValues(const TLineGradientProps& p) {
  return ValuesTextBuilder().Text(p.Profile0).Text(p.Profile1).Real(p.LowerLimit).Real(p.Mode)
      .Str();
}

std::string VaultSurfaceValues(const TVaultSurfaceProps& p) {
  return ValuesTextBuilder().Real(p.Height).Real(p.Value2).Real(p.Value3).Real(p.Value4)
      .Real(p.ScaleX).Real(p.ScaleY).Real(p.LowerLimit).Real(p.Shape).Real(p.Value9)
      .Real(p.Mode).Str();
}

std::string EngravingLineValues(const TEngravingLineProps& p) {
  return ValuesTextBuilder().Text(p.Profile).Real(p.EndShape).Real(p.Mode).Real(p.LowerLimit)
      .Real(p.Value5).Str();
}

std::string ApexCurveSurfaceValues(const TApexCurveSurfaceProps& p) {
  return ValuesTextBuilder().Real(p.Height).Real(p.Value2).Real(p.Value3).Real(p.LowerLimit)
      .Real(p.Shape).Real(p.Value6).Real(p.Mode).Text(p.File).Real(p.Smoothing).Str();
}

// The kind constant and the values function have to belong together. The kind is a plain number,
// so a mismatched pair in any of these writers would compile and store one kind's values under
// another kind's keyword.
void WriteInclinedPlaneProperties(const std::string& f, const TInclinedPlaneProps& p) {
  Tag(f, kKindInclinedPlane, InclinedPlaneValues(p));
}
void WriteMirrorSurfaceProperties(const std::string& f, const TMirrorSurfaceProps& p) {
  Tag(f, kKindMirrorSurface, MirrorSurfaceValues(p));
}
void WriteEdgeSurfaceProperties(const std::string& f, const TEdgeSurfaceProps& p) {
  Tag(f, kKindEdgeSurface, EdgeSurfaceValues(p));
}
void WriteLineProfileProperties(const std::string& f, const TLineProfileProps& p) {
  Tag(f, kKindLineProfile, LineProfileValues(p));
}
void WriteLineBlendProperties(const std::string& f, const TLineBlendProps& p) {
  Tag(f, kKindLineBlend, LineBlendValues(p));
}
void WriteReliefInsertProperties(const std::string& f, const TReliefInsertProps& p) {
  Tag(f, kKindReliefInsert, ReliefInsertValues(p));
}
void WriteEllipseDomeProperties(const std::string& f, const TEllipseDomeProps& p) {
  Tag(f, kKindEllipseDome, EllipseDomeValues(p));
}
void WriteGradientProperties(const std::string& f, const TGradientProps& p) {
  Tag(f, kKindGradient, GradientValues(p));
}
void WriteContourCylinderProperties(const std::string& f, const TContourCylinderProps& p) {
  Tag(f, kKindContourCylinder, ContourCylinderValues(p));
}
void WriteLineGradientProperties(const std::string& f, const TLineGradientProps& p) {
  Tag(f, kKindLineGradient, LineGradientValues(p));
}
void WriteVaultSurfaceProperties(const std::string& f, const TVaultSurfaceProps& p) {
  Tag(f, kKindVaultSurface, VaultSurfaceValues(p));
}
void WriteEngravingLineProperties(const std::string& f, const TEngravingLineProps& p) {
  Tag(f, kKindEngravingLine, EngravingLineValues(p));
}
void WriteApexCurveSurfaceProperties(const std::string& f, const TApexCurveSurfaceProps& p) {
  Tag(f, kKindApexCurveSurface, ApexCurveSurfaceValues(p));
}

float ReliefInsertAngleRadians(const TReliefInsertProps& p) {
  // Computed in double and narrowed once at the end: 90 degrees give about 1.5708. The angle is
  // not reduced, so 450 degrees stay more than a full turn.
  return float(double(p.Angle) * M_PI / 180.0);
}

bool EllipseDomeAcceptable(const TEllipseDomeProps& p) {
  // The sign of Value1 does not matter. With -5, values 2 and 3 of 5 are refused because 5 is
  // above 4.9999, while 6 and 5.5 pass. The margin is taken in double, where 0.0001 is not lost
  // beside large values.
  const double a = std::fabs(double(p.Value1));
  return a <= double(p.Value2) - 0.0001 && a <= double(p.Value3) - 0.0001;
}

}  // namespace zarn
