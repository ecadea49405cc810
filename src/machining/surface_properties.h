// Property records of the relief construction kinds, spline surfaces to
// sculpting: readers and writers in the form of those of planes to
// apex-curve surfaces (relief_properties.h).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The word a directional surface stores for no scaling profile.
inline constexpr const char* kNoScalingProfile = "*";

// The fields are declared in the order of the stored line, here and in the structs below. The
// number in a ValueN name is the place in that line counted from 1, so Value2 and Value3 are the
// second and third values.
struct TSplineSurfaceProps {
  float LowerLimit = 0;
  int16_t Value2 = 1, Value3 = 1;
  uint8_t Interpolation = 1, Mode = 4;
};
struct TFillProps {
  std::string Profile;
  uint8_t Value2 = 1, Mode = 4;  // written always as 1 (OR)
  float LowerLimit = 0;
  uint8_t Filled = 0;
};
// Every value keeps its own default also when the line ends early.
struct TStepProfileProps {
  // ReadStepProfileProperties uses these initialisers as fallbacks, so changing one also changes
  // what existing short lines mean.
  float Level = 1;
  uint8_t Shape = 5;
  float Value3 = 0.5f;
  uint8_t Value4 = 0, Mode = 0;
  float Value6 = 0;
  uint8_t Direction = 1;
};
struct TContourReliefProps {
  std::string Profile;
  // These are the values without a record. A line that ends after Profile gives 0 for all three
  // instead of 1, 1 and 4.
  uint8_t Corners = 1, Value3 = 1, Mode = 4;
  float LowerLimit = 0;
};
struct TLayerInsertProps {
  // The reader replaces this 1 when there is no record: with a current relief layer of 5 it gives
  // 4, and with 0 it gives 1 again.
  int16_t Layer = 1;
  uint8_t Mode = 4;
};
// The 3D effect: Z scale, lower limit, combine mode, depth (or height
// factor), turn and tilt in degrees, form and position; the defaults are
// those of a line that is missing.
struct TEffect3DProps {
  float Scale = 0.1f, LowerLimit = -0.5f;
  uint8_t Mode = 0;
  // A line that ends after the mode gives 0 for all three, not 6, 10 and 35, because the reader
  // passes no fallbacks.
  float Depth = 6, Turn = 10, Tilt = 35;
  int16_t Form = 0, Position = 0;
};
// Mode starts at 0, which is also what a line without a mode gives, so the two cases agree in this
// kind.
struct TPolygonRadiusProps {
  std::string Profile;
  float LowerLimit = 0;
  uint8_t Mode = 0;
};
struct TDirectionalSurfaceProps {
  float Angle = 0, LowerLimit = 0;
  // An empty ScalingProfile means that there is none. The word for it occurs only in the stored
  // text, and the reader and DirectionalSurfaceValues convert it.
  std::string Profile, ScalingProfile;
  uint8_t Mode = 4, Value6 = 0, Direction = 0;
};
struct TPolylineBlendProps {
  float LowerLimit = 0;
  uint8_t Mode = 4;
  int16_t Shape = 0;
  // The 2 applies only where no line was read. After a successful read Smoothing is at least 1,
  // since the reader raises 0 to 1; a struct filled by hand may still hold 0.
  uint8_t Smoothing = 2, Value5 = 0, Value6 = 1;
};
struct TBallSurfaceProps {
  float Height = 1;
  uint8_t Shape = 2, Value3 = 1;
  // Places four to nine of the line, all reals. LowerLimit is fifth here, while a spline surface
  // stores it first.
  float Value4 = 1, LowerLimit = 0, Value6 = 0, Value7 = 0, RadiusX = 0, RadiusY = 0;
  uint8_t Mode = 4;
};
struct TLine3DProps {
  // May be empty in the struct; Line3DValues then writes kEmptyProfileWord in its place.
  std::string Profile;
  float StartHeight = 1, EndHeight = 1;
  uint8_t EndShape = 1, Mode = 4;
};
struct TGuideCurveSurfaceProps {
  int16_t Resolution = 0;
  float TargetHeight = 0, LowerLimit = 0;
  int16_t VariableHeight = 1;
  // This kind starts with mode 1, not with the 4 of most surfaces above, so a default must not be
  // copied from one struct to another.
  uint8_t Mode = 1;
  std::string ZProfile;
};
struct TSculptProps {
  int16_t Source = 0;
  std::string File;
  float Value3 = 1;
  int16_t Method = 0;
  float Value5 = 5, Value6 = 3, Height = 1, Value8 = 0, Angle = 0;
  int16_t Value10 = 1, Gradient = 1;
  float X = 0, Y = 0, LowerLimit = 0;
  // Wider than the uint8_t modes of the other structs, and read with TakeSmallInt to match.
  int16_t Mode = 1;
};

// The readers fill p in place for object n. True means that a values line was found, not that it
// was complete: a shorter line also returns true.
bool ReadSplineSurfaceProperties(int32_t n, TSplineSurfaceProps& p);
bool ReadFillProperties(int32_t n, TFillProps& p);
bool ReadStepProfileProperties(int32_t n, TStepProfileProps& p);
bool ReadContourReliefProperties(int32_t n, TContourReliefProps& p);
// The default layer follows the current relief layer (minus 1, or 1 for 0).
bool ReadLayerInsertProperties(int32_t n, int16_t currentReliefLayer, TLayerInsertProps& p);
bool ReadEffect3DProperties(int32_t n, TEffect3DProps& p);
bool ReadPolygonRadiusProperties(int32_t n, TPolygonRadiusProps& p);
bool ReadDirectionalSurfaceProperties(int32_t n, TDirectionalSurfaceProps& p);
bool ReadPolylineBlendProperties(int32_t n, TPolylineBlendProps& p);
bool ReadBallSurfaceProperties(int32_t n, TBallSurfaceProps& p);
bool ReadLine3DProperties(int32_t n, TLine3DProps& p);
bool ReadGuideCurveSurfaceProperties(int32_t n, TGuideCurveSurfaceProps& p);
bool ReadSculptProperties(int32_t n, TSculptProps& p);

// These functions only build the text from p and touch no file, so a caller can get or compare a
// values text without writing anything.
std::string SplineSurfaceValues(const TSplineSurfaceProps& p);
std::string FillValues(const TFillProps& p);
std::string StepProfileValues(const TStepProfileProps& p);
std::string ContourReliefValues(const TContourReliefProps& p);
std::string LayerInsertValues(const TLayerInsertProps& p);
std::string Effect3DValues(const TEffect3DProps& p);
std::string PolygonRadiusValues(const TPolygonRadiusProps& p);
std::string DirectionalSurfaceValues(const TDirectionalSurfaceProps& p);
std::string PolylineBlendValues(const TPolylineBlendProps& p);
std::string BallSurfaceValues(const TBallSurfaceProps& p);
std::string Line3DValues(const TLine3DProps& p);
std::string GuideCurveSurfaceValues(const TGuideCurveSurfaceProps& p);
std::string SculptValues(const TSculptProps& p);

// The writers return nothing, so a caller learns nothing about success from the call itself. Each
// passes the text of its Values function on under its own kind.
void WriteSplineSurfaceProperties(const std::string& file, const TSplineSurfaceProps& p);
void WriteFillProperties(const std::string& file, const TFillProps& p);
void WriteStepProfileProperties(const std::string& file, const TStepProfileProps& p);
void WriteContourReliefProperties(const std::string& file, const TContourReliefProps& p);
void WriteLayerInsertProperties(const std::string& file, const TLayerInsertProps& p);
void WriteEffect3DProperties(const std::string& file, const TEffect3DProps& p);
void WritePolygonRadiusProperties(const std::string& file, const TPolygonRadiusProps& p);
void WriteDirectionalSurfaceProperties(const std::string& file, const TDirectionalSurfaceProps& p);
void WritePolylineBlendProperties(const std::string& file, const TPolylineBlendProps& p);
void WriteBallSurfaceProperties(const std::string& file, const TBallSurfaceProps& p);
void WriteLine3DProperties(const std::string& file, const TLine3DProps& p);
void WriteGuideCurveSurfaceProperties(const std::string& file, const TGuideCurveSurfaceProps& p);
void WriteSculptProperties(const std::string& file, const TSculptProps& p);

}  // namespace zarn
