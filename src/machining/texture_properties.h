// Property records of the relief texture kinds.
//
// Each kind has a reader, which takes the values of object n in their fixed
// order (every value its default when the record or its keyword is
// missing; a line that ends early gives the remaining values the scanning
// defaults, 0 and empty texts), and a writer, which tags every contour of
// the file with the values and stores the first object's relief.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "machining/relief_properties.h"

namespace zarn {

// These initialisers describe an object without a record. They are not the fallbacks for a short
// line: one that ends after the profile gives Value2 and LowerLimit 0, not 5 and 2.
struct TLatticeProps {
  std::string Profile = "#Rad003.000";
  float Value2 = 5, Angle = 0, Value4 = 2, Value5 = 2;
  uint8_t Flag = 0;
  float LowerLimit = 2;
  uint8_t EndShape = 0, Mode = 4;
};
// Profile starts with a different name than in the lattice and LowerLimit starts at 0, so the two
// structs are not interchangeable although many fields have the same names.
struct TBrickProps {
  std::string Profile = "#Rad004.000";
  float Value2 = 5, Value3 = 2, Angle = 0, LowerLimit = 0;
  uint8_t EndShape = 0, Mode = 4;
};
struct TSandProps {
  // Declared in the order of the line, as in the other structs, with the mode behind all reals.
  float LowerLimit = 0, ScatterHeight = 0.2f, ScatterDensity = 3;
  uint8_t Mode = 4;
};
struct TShapePointProps {
  float Size = 2;
  int16_t Shape = 1;
  uint8_t Mode = 4;
  // Empty by default and stored that way; the reader takes it between Mode and LowerLimit.
  std::string File;
  float LowerLimit = 0;
};
// Value2, Value3 and Value4 are the second, third and fourth values of the line. Value3 is
// negative by default, so code using it cannot assume a positive number.
struct TCordProps {
  std::string Profile;
  float Value2 = 30, Value3 = -25, Value4 = 0, LowerLimit = 0;
  uint8_t Mode = 4;
};
struct TChainProps {
  float Value1 = 3, Value2 = 2, Value3 = 0.5f, Value4 = 0.5f;
  // Both are whole numbers in fifth and sixth place, behind four reals.
  int16_t LinkKind = 2, Balance = 1;
  float LowerLimit = 0;
  uint8_t Mode = 1;
  // Follows Mode in the stored line, so Mode is not the last value of this kind.
  int16_t ChainType = 3;
};
struct TPatternFillProps {
  int16_t Source = 0;
  float SpacingX = 10, SpacingY = 10, Value4 = 1, Value5 = 1;
  int16_t Value6 = 0;
  // The three values of 1 turn into 0 if the line ends before them, so code that divides by one of
  // them has to allow for 0.
  float Rotation = 0, Value8 = 1, Value9 = 1, Value10 = 1;
  std::string File;
  float LowerLimit = 0;
  // An int16_t here, while most texture kinds keep the mode in a uint8_t; the reader takes it as a
  // small integer accordingly.
  int16_t Mode = 1, ContourOption = 0;
  float Value15 = 0, Value16 = 0;
  int16_t Value17 = 0;
};
struct TWeaveProps {
  std::string Profile;
  int16_t CrossForm = 2, Value3 = 5, Value4 = 1;
  // Counts as two places in the line, the fifth and sixth, so the next numbered field is Value7.
  // Only X and Y are written.
  TElementRec Position{kOpDraw, 0, 0, 0};
  float Value7 = 1.7f, Value8 = 20, Value9 = 1, RunOutLength = 15;
  int16_t Value11 = 5, RunOutEnd = 3;
  float LowerLimit = 0;
  uint8_t Mode = 1;
};
struct TSpiralRingProps {
  std::string Profile;
  // Holds the second and third values of the line; the operation code given here is not stored.
  TElementRec Centre{kOpDraw, 0, 0, 0};
  float Value4 = 10, Value5 = 0, Value6 = 1, Angle = 0, Value8 = 2, Value9 = 0.1f, Value10 = 4;
  // The letter for an object without a record. The reader passes '\0' to TakeLetter, so code
  // testing Figure should expect values other than 'N'.
  char Figure = 'N';
  float LowerLimit = 0;
  uint8_t Mode = 1;
};
struct THammerProps {
  // All reals up to the variations, in line order. LowerLimit is third, ahead of the radii.
  float Level = 1, Value2 = 0, LowerLimit = 0, RadiusX = 10, RadiusY = 10, VariationX = 1,
        VariationY = 1;
  int16_t RandomNumber = 0;
  float SpacingX = 9, SpacingY = 9;
  // Mode is eleventh of thirteen values and has the default 4, unlike the 1 of the weaves.
  int16_t Mode = 4, Shape = 5, ContourOption = 0;
};
struct TZoneWeaveProps {
  std::string Profile;
  // The pairs A, M and E all start with a transition of 0.5; the height is 1 for A and E and 2 for
  // M.
  float Value2 = 5, TransitionA = 0.5f, HeightA = 1, TransitionM = 0.5f, HeightM = 2,
        TransitionE = 0.5f, HeightE = 1, LowerLimit = 0;
  uint8_t Mode = 1;
};
struct TPatternLineProps {
  int16_t Source = 1;
  std::string File;
  float Spacing = 10;
  int16_t Balance = 1;
  float Value5 = 1, Value6 = 1, Value7 = 1;
  int16_t SizeSequence = 0;
  float Value9 = 1;
  // A character, although its neighbours with numbered names are floats. It is the tenth value of
  // the line.
  char Value10 = 'N';
  float LowerLimit = 0;
  int16_t Mode = 1;
};

// A true result says only that values were found for object n. Callers that need complete data
// must check the fields themselves.
bool ReadLatticeProperties(int32_t n, TLatticeProps& p);
bool ReadBrickProperties(int32_t n, TBrickProps& p);
bool ReadSandProperties(int32_t n, TSandProps& p);
bool ReadShapePointProperties(int32_t n, TShapePointProps& p);
bool ReadCordProperties(int32_t n, TCordProps& p);
bool ReadChainProperties(int32_t n, TChainProps& p);
bool ReadPatternFillProperties(int32_t n, TPatternFillProps& p);
bool ReadWeaveProperties(int32_t n, TWeaveProps& p);
bool ReadSpiralRingProperties(int32_t n, TSpiralRingProps& p);
bool ReadHammerProperties(int32_t n, THammerProps& p);
bool ReadZoneWeaveProperties(int32_t n, TZoneWeaveProps& p);
bool ReadPatternLineProperties(int32_t n, TPatternLineProps& p);

// Each function returns the text its reader would take apart again. Lattice and brick put in a
// word for an empty profile, so their text can differ from the struct in that one value.
std::string LatticeValues(const TLatticeProps& p);
std::string BrickValues(const TBrickProps& p);
std::string SandValues(const TSandProps& p);
std::string ShapePointValues(const TShapePointProps& p);
std::string CordValues(const TCordProps& p);
std::string ChainValues(const TChainProps& p);
std::string PatternFillValues(const TPatternFillProps& p);
std::string WeaveValues(const TWeaveProps& p);
std::string SpiralRingValues(const TSpiralRingProps& p);
std::string HammerValues(const THammerProps& p);
std::string ZoneWeaveValues(const TZoneWeaveProps& p);
std::string PatternLineValues(const TPatternLineProps& p);

// Takes a file name and not an object number, unlike the readers: the values are not written for
// one chosen object.
void WriteLatticeProperties(const std::string& file, const TLatticeProps& p);
void WriteBrickProperties(const std::string& file, const TBrickProps& p);
void WriteSandProperties(const std::string& file, const TSandProps& p);
void WriteShapePointProperties(const std::string& file, const TShapePointProps& p);
void WriteCordProperties(const std::string& file, const TCordProps& p);
void WriteChainProperties(const std::string& file, const TChainProps& p);
void WritePatternFillProperties(const std::string& file, const TPatternFillProps& p);
void WriteWeaveProperties(const std::string& file, const TWeaveProps& p);
void WriteSpiralRingProperties(const std::string& file, const TSpiralRingProps& p);
void WriteHammerProperties(const std::string& file, const THammerProps& p);
void WriteZoneWeaveProperties(const std::string& file, const TZoneWeaveProps& p);
void WritePatternLineProperties(const std::string& file, const TPatternLineProps& p);

}  // namespace zarn
