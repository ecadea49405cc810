/*
 * Converts the stored values text of a relief surface object into a struct and back. A reader
 * gives the object number and a kind constant to ReadKindValues, and when that succeeds it takes
 * the fields one after another from the front of the text it received. The matching Values
 * function appends the same fields in the same order, and the Write function hands that text to
 * TagWithKind under the same kind constant. Fields are known by their place alone, so a reader and
 * its Values function have to be changed together.
 */
#include "machining/surface_properties.h"

#include "machining/property_store.h"
#include "machining/relief_properties.h"

namespace zarn {

// The Take calls share v and each one uses up its value, so exchanging two of them shifts the
// fields behind. When ReadKindValues returns false nothing is taken, and p is left as that call
// left it.
bool ReadSplineSurfaceProperties(int32_t n, TSplineSurfaceProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindSplineSurface, p, v)) return false;
  p.LowerLimit = TakeFloat(v);
  p.Value2 = TakeSmallInt(v);
  p.Value3 = TakeSmallInt(v);
  p.Interpolation = TakeByte(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadFillProperties(int32_t n, TFillProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindFill, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.Value2 = TakeByte(v);
  // The mode must be taken although FillValues writes a fixed 1 for it, because LowerLimit and
  // Filled come behind it in the line.
  p.Mode = TakeByte(v);
  p.LowerLimit = TakeFloat(v);
  p.Filled = TakeByte(v);
  return true;
}

bool ReadStepProfileProperties(int32_t n, TStepProfileProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindStepProfile, p, v)) return false;
  // A fresh struct supplies the fallbacks, which keeps the initialisers in the header as the one
  // place for these defaults. A line that ends after Shape gives Value3 0.5, Value4 0, Mode 0,
  // Value6 0 and Direction 1.
  const TStepProfileProps d;
  p.Level = float(TakeNumber(v, d.Level));
  p.Shape = TakeByteOr(v, d.Shape);
  p.Value3 = float(TakeNumber(v, d.Value3));
  p.Value4 = TakeByteOr(v, d.Value4);
  p.Mode = TakeByteOr(v, d.Mode);
  p.Value6 = float(TakeNumber(v, d.Value6));
  p.Direction = TakeByteOr(v, d.Direction);
  return true;
}

bool ReadContourReliefProperties(int32_t n, TContourReliefProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindContourRelief, p, v)) return false;
  p.Profile = TakeTextValue(v);
  // TakeByte is given no fallback, so a line that ends after the profile gives Corners 0, not the
  // 1 that the struct starts with.
  p.Corners = TakeByte(v);
  p.Value3 = TakeByte(v);
  p.Mode = TakeByte(v);
  p.LowerLimit = TakeFloat(v);
  return true;
}

bool ReadLayerInsertProperties(int32_t n, int16_t currentReliefLayer, TLayerInsertProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindLayerInsert, p, v)) {
    // Layer 5 gives 4 and layer 1 gives 0, but layer 0 gives 1 and not -1. The assignment follows
    // ReadKindValues so that it replaces whatever that call left in Layer. The result is still
    // false, so callers may use Layer but must not take false to mean that p is unchanged.
    p.Layer = currentReliefLayer == 0 ? 1 : int16_t(currentReliefLayer - 1);
    return false;
  }
  p.Layer = TakeSmallInt(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadEffect3DProperties(int32_t n, TEffect3DProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindEffect3D, p, v)) return false;
  p.Scale = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  // The mode comes third here, ahead of the depth and the angles, while in several other kinds it
  // closes the line.
  p.Mode = TakeByte(v);
  // Depth, turn and tilt are reals: a turn of -25 reads back as -25.
  p.Depth = TakeFloat(v);
  p.Turn = TakeFloat(v);
  p.Tilt = TakeFloat(v);
  p.Form = TakeByte(v);
  p.Position = TakeByte(v);
  return true;
}

bool ReadPolygonRadiusProperties(int32_t n, TPolygonRadiusProps& p) {
  std::string v;
  // Three values follow for this kind, with the profile text first and the mode last, as
  // PolygonRadiusValues writes them.
  if (!ReadKindValues(n, kKindPolygonRadius, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadDirectionalSurfaceProperties(int32_t n, TDirectionalSurfaceProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindDirectionalSurface, p, v)) return false;
  p.Angle = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.Profile = TakeTextValue(v);
  p.ScalingProfile = TakeTextValue(v);
  // Callers see an empty text for no scaling profile and need not know the stored word.
  // DirectionalSurfaceValues puts the word back, and a profile really named like that word would
  // be read as none.
  if (p.ScalingProfile == kNoScalingProfile) p.ScalingProfile.clear();
  p.Mode = TakeByte(v);
  p.Value6 = TakeByte(v);
  p.Direction = TakeByte(v);
  return true;
}

bool ReadPolylineBlendProperties(int32_t n, TPolylineBlendProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindPolylineBlend, p, v)) return false;
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  p.Shape = TakeByte(v);
  p.Smoothing = TakeByte(v);
  // A stored 0 and a line that ends before this value both arrive as 0, and both become 1; a
  // stored 3 stays 3. A missing record returns earlier and does not pass through this line.
  if (p.Smoothing == 0) p.Smoothing = 1;
  p.Value5 = TakeByte(v);
  p.Value6 = TakeByte(v);
  return true;
}

bool ReadBallSurfaceProperties(int32_t n, TBallSurfaceProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindBallSurface, p, v)) return false;
  p.Height = TakeFloat(v);
  p.Shape = TakeByte(v);
  p.Value3 = TakeByte(v);
  // Six reals follow one another from here to RadiusY. Two of them exchanged would still compile
  // and scan, so check any change against BallSurfaceValues.
  p.Value4 = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.Value6 = TakeFloat(v);
  p.Value7 = TakeFloat(v);
  p.RadiusX = TakeFloat(v);
  p.RadiusY = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadLine3DProperties(int32_t n, TLine3DProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindLine3D, p, v)) return false;
  // The text is kept as TakeTextValue returns it; the word for an empty profile is put in by
  // Line3DValues.
  p.Profile = TakeTextValue(v);
  p.StartHeight = TakeFloat(v);
  p.EndHeight = TakeFloat(v);
  p.EndShape = TakeByte(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadGuideCurveSurfaceProperties(int32_t n, TGuideCurveSurfaceProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindGuideCurveSurface, p, v)) return false;
  p.Resolution = TakeSmallInt(v);
  p.TargetHeight = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.VariableHeight = TakeSmallInt(v);
  p.Mode = TakeByte(v);
  // The profile closes the line, so a line without it still fills the five numbers before it.
  p.ZProfile = TakeTextValue(v);
  return true;
}

bool ReadSculptProperties(int32_t n, TSculptProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindSculpt, p, v)) return false;
  p.Source = TakeSmallInt(v);
  p.File = TakeTextValue(v);
  p.Value3 = TakeFloat(v);
  p.Method = TakeSmallInt(v);
  p.Value5 = TakeFloat(v);
  p.Value6 = TakeFloat(v);
  p.Height = TakeFloat(v);
  p.Value8 = TakeFloat(v);
  p.Angle = TakeFloat(v);
  p.Value10 = TakeSmallInt(v);
  p.Gradient = TakeSmallInt(v);
  p.X = TakeFloat(v);
  p.Y = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  // Mode is an int16_t in this kind and is taken as a small integer, where the other readers here
  // take their mode as a byte.
  p.Mode = TakeSmallInt(v);
  return true;
}

// --- Values texts and writers ------------------------------------------------------

std::string SplineSurfaceValues(const TSplineSurfaceProps& p) {
  // Whole numbers go through Real like the fractions do. Only the Take call in the reader decides
  // which type a value gets back.
  return ValuesTextBuilder().Real(p.LowerLimit).Real(p.Value2).Real(p.Value3)
      .Real(p.Interpolation).Real(p.Mode).Str();
}

// The Mode of p is not used: a struct with the default 4 is written with 1 and reads back as 1.
// The constant also holds the third place, so that LowerLimit stays fourth.
std::string FillValues(const TFillProps& p) {
  // A fill is always combined as OR, whatever its record held before.
  return ValuesTextBuilder().Text(p.Profile).Real(p.Value2).Real(1).Real(p.LowerLimit)
      .Real(p.Filled).Str();
}

std::string StepProfileValues(const TStepProfileProps& p) {
  // All seven values are written even where they equal the defaults, so the fallbacks of the
  // reader matter only for shorter lines.
  return ValuesTextBuilder().Real(p.Level).Real(p.Shape).Real(p.Value3).Real(p.Value4)
      .Real(p.Mode).Real(p.Value6).Real(p.Direction).Str();
}

std::string ContourReliefValues(const TContourReliefProps& p) {
  return ValuesTextBuilder().Text(p.Profile).Real(p.Corners).Real(p.Value3).Real(p.Mode)
      .Real(p.LowerLimit).Str();
}

std::string LayerInsertValues(const TLayerInsertProps& p) {
  // Layer goes out as it is in p; the rule about the current relief layer belongs to the reader
  // alone.
  return ValuesTextBuilder().Real(p.Layer).Real(p.Mode).Str();
}

std::string Effect3DValues(const TEffect3DProps& p) {
  return ValuesTextBuilder().Real(p.Scale).Real(p.LowerLimit).Real(p.Mode).Real(p.Depth)
      .Real(p.Turn).Real(p.Tilt).Real(p.Form).Real(p.Position).Str();
}

std::string PolygonRadiusValues(const TPolygonRadiusProps& p) {
  return ValuesTextBuilder().Text(p.Profile).Real(p.LowerLimit).Real(p.Mode).Str();
}

std::string DirectionalSurfaceValues(const TDirectionalSurfaceProps& p) {
  // This reverses the mapping in ReadDirectionalSurfaceProperties. It works on a local copy, so
  // the struct of the caller keeps its empty text.
  const std::string scaling = p.ScalingProfile.empty() ? kNoScalingProfile : p.ScalingProfile;
  return ValuesTextBuilder().Real(p.Angle).Real(p.LowerLimit).Text(p.Profile).Text(scaling)
      .Real(p.Mode).Real(p.Value6).Real(p.Direction).Str();
}

std::string PolylineBlendValues(const TPolylineBlendProps& p) {
  // Smoothing is not adjusted here: a struct holding 0 is stored with 0 and comes back from the
  // reader as 1.
  return ValuesTextBuilder().Real(p.LowerLimit).Real(p.Mode).Real(p.Shape).Real(p.Smoothing)
      .Real(p.Value5).Real(p.Value6).Str();
}

std::string BallSurfaceValues(const TBallSurfaceProps& p) {
  return ValuesTextBuilder().Real(p.Height).Real(p.Shape).Real(p.Value3).Real(p.Value4)
      .Real(p.LowerLimit).Real(p.Value6).Real(p.Value7).Real(p.RadiusX).Real(p.RadiusY)
      .Real(p.Mode).Str();
}

std::string Line3DValues(const TLine3DProps& p) {
  // Of the kinds in this file only the 3D line replaces an empty Profile; fill, contour relief,
  // polygon radius and directional surface pass theirs on as it is.
  const std::string profile = p.Profile.empty() ? kEmptyProfileWord : p.Profile;
  return ValuesTextBuilder().Text(profile).Real(p.StartHeight).Real(p.EndHeight)
      .Real(p.EndShape).Real(p.Mode).Str();
}

std::string GuideCurveSurfaceValues(const TGuideCurveSurfaceProps& p) {
  return ValuesTextBuilder().Real(p.Resolution).Real(p.TargetHeight).Real(p.LowerLimit)
      .Real(p.VariableHeight).Real(p.Mode).Text(p.ZProfile).Str();
}

std::string SculptValues(const TSculptProps& p) {
  // Fifteen values in the order of ReadSculptProperties, with the file name second. A new value is
  // best added at the end, since one put in between would move the places of all values behind it
  // in lines already stored.
  return ValuesTextBuilder().Real(p.Source).Text(p.File).Real(p.Value3).Real(p.Method)
      .Real(p.Value5).Real(p.Value6).Real(p.Height).Real(p.Value8).Real(p.Angle)
      .Real(p.Value10).Real(p.Gradient).Real(p.X).Real(p.Y).Real(p.LowerLimit).Real(p.Mode)
      .Str();
}

void WriteSplineSurfaceProperties(const std::string& f, const TSplineSurfaceProps& p) {
  // The kind constant and the Values function must belong to the same kind. If they are mixed, the
  // record is filed under a kind whose reader scans it in another order.
  TagWithKind(f, kKindSplineSurface, SplineSurfaceValues(p));
}
void WriteFillProperties(const std::string& f, const TFillProps& p) {
  TagWithKind(f, kKindFill, FillValues(p));
}
void WriteStepProfileProperties(const std::string& f, const TStepProfileProps& p) {
  TagWithKind(f, kKindStepProfile, StepProfileValues(p));
}
void WriteContourReliefProperties(const std::string& f, const TContourReliefProps& p) {
  TagWithKind(f, kKindContourRelief, ContourReliefValues(p));
}
void WriteLayerInsertProperties(const std::string& f, const TLayerInsertProps& p) {
  TagWithKind(f, kKindLayerInsert, LayerInsertValues(p));
}
void WriteEffect3DProperties(const std::string& f, const TEffect3DProps& p) {
  TagWithKind(f, kKindEffect3D, Effect3DValues(p));
}
void WritePolygonRadiusProperties(const std::string& f, const TPolygonRadiusProps& p) {
  TagWithKind(f, kKindPolygonRadius, PolygonRadiusValues(p));
}
void WriteDirectionalSurfaceProperties(const std::string& f, const TDirectionalSurfaceProps& p) {
  TagWithKind(f, kKindDirectionalSurface, DirectionalSurfaceValues(p));
}
void WritePolylineBlendProperties(const std::string& f, const TPolylineBlendProps& p) {
  TagWithKind(f, kKindPolylineBlend, PolylineBlendValues(p));
}
void WriteBallSurfaceProperties(const std::string& f, const TBallSurfaceProps& p) {
  TagWithKind(f, kKindBallSurface, BallSurfaceValues(p));
}
void WriteLine3DProperties(const std::string& f, const TLine3DProps& p) {
  TagWithKind(f, kKindLine3D, Line3DValues(p));
}
void WriteGuideCurveSurfaceProperties(const std::string& f, const TGuideCurveSurfaceProps& p) {
  TagWithKind(f, kKindGuideCurveSurface, GuideCurveSurfaceValues(p));
}
void WriteSculptProperties(const std::string& f, const TSculptProps& p) {
  TagWithKind(f, kKindSculpt, SculptValues(p));
}

}  // namespace zarn
