/*
 * Reads and writes the stored values of the relief texture kinds, such as lattice, weave and
 * hammer. Each reader asks ReadKindValues for the text of one object and empties it from front to
 * back into the struct. The Values functions rebuild that text, and the writers pass it to
 * TagWithKind with the kind constant that the reader uses. No state is kept here between calls.
 * The order of the Take calls and the order of the builder calls are the only description of the
 * format, so they must agree.
 */
#include "machining/texture_properties.h"

#include "machining/property_store.h"
#include "machining/relief_properties.h"

namespace zarn {

namespace {

// The profile as the lattice and brick writers store it: never empty.
std::string StoredProfile(const std::string& profile) {
  // Only an empty text is replaced. Cord, weave, spiral ring and zone weave do not call this and
  // pass their Profile to the builder unchanged.
  return profile.empty() ? kEmptyProfileWord : profile;
}

}  // namespace

bool ReadLatticeProperties(int32_t n, TLatticeProps& p) {
  std::string v;
  // On false the reader stops before the first Take call, so p holds whatever ReadKindValues left
  // in it and none of the fields are half filled.
  if (!ReadKindValues(n, kKindLattice, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.Value2 = TakeFloat(v);
  p.Angle = TakeFloat(v);
  p.Value4 = TakeFloat(v);
  p.Value5 = TakeFloat(v);
  p.Flag = TakeByte(v);
  // LowerLimit is seventh, behind the flag, and not near the end of the reals as in the brick
  // reader; the two layouts look alike but cannot share code.
  p.LowerLimit = TakeFloat(v);
  p.EndShape = TakeByte(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadBrickProperties(int32_t n, TBrickProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindBrick, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.Value2 = TakeFloat(v);
  p.Value3 = TakeFloat(v);
  // Angle comes fourth for bricks but third for a lattice.
  p.Angle = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.EndShape = TakeByte(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadSandProperties(int32_t n, TSandProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindSand, p, v)) return false;
  // LowerLimit opens the line for this kind, ahead of both scatter values.
  p.LowerLimit = TakeFloat(v);
  p.ScatterHeight = TakeFloat(v);
  p.ScatterDensity = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadShapePointProperties(int32_t n, TShapePointProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindShapePoint, p, v)) return false;
  p.Size = TakeFloat(v);
  p.Shape = TakeByte(v);
  p.Mode = TakeByte(v);
  // The file name comes behind the mode and before the last real, so a line that ends early can
  // have a mode but no file.
  p.File = TakeTextValue(v);
  p.LowerLimit = TakeFloat(v);
  return true;
}

bool ReadCordProperties(int32_t n, TCordProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindCord, p, v)) return false;
  // The profile is taken as stored; CordValues writes no special word for an empty one.
  p.Profile = TakeTextValue(v);
  p.Value2 = TakeFloat(v);
  p.Value3 = TakeFloat(v);
  p.Value4 = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadChainProperties(int32_t n, TChainProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindChain, p, v)) return false;
  p.Value1 = TakeFloat(v);
  p.Value2 = TakeFloat(v);
  p.Value3 = TakeFloat(v);
  p.Value4 = TakeFloat(v);
  p.LinkKind = TakeSmallInt(v);
  p.Balance = TakeSmallInt(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  // The chain type follows the mode, which in several other kinds is the last value. A line that
  // ends after the mode gives ChainType 0, not the 3 of the struct.
  p.ChainType = TakeSmallInt(v);
  return true;
}

bool ReadPatternFillProperties(int32_t n, TPatternFillProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindPatternFill, p, v)) return false;
  // Seventeen values follow, with the file name eleventh. ValueN names give the place in the line,
  // which helps when checking this list against PatternFillValues: Value15 must be the fifteenth
  // value in both.
  p.Source = TakeSmallInt(v);
  p.SpacingX = TakeFloat(v);
  p.SpacingY = TakeFloat(v);
  p.Value4 = TakeFloat(v);
  p.Value5 = TakeFloat(v);
  p.Value6 = TakeSmallInt(v);
  p.Rotation = TakeFloat(v);
  p.Value8 = TakeFloat(v);
  p.Value9 = TakeFloat(v);
  p.Value10 = TakeFloat(v);
  p.File = TakeTextValue(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeSmallInt(v);
  p.ContourOption = TakeSmallInt(v);
  p.Value15 = TakeFloat(v);
  p.Value16 = TakeFloat(v);
  p.Value17 = TakeSmallInt(v);
  return true;
}

bool ReadWeaveProperties(int32_t n, TWeaveProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindWeave, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.CrossForm = TakeSmallInt(v);
  p.Value3 = TakeSmallInt(v);
  p.Value4 = TakeSmallInt(v);
  // One call takes two places of the line, X and Y, and replaces the whole element record. That is
  // why the next field is Value7, although it is only the sixth one taken.
  p.Position = TakePoint(v, false);
  p.Value7 = TakeFloat(v);
  p.Value8 = TakeFloat(v);
  p.Value9 = TakeFloat(v);
  p.RunOutLength = TakeFloat(v);
  p.Value11 = TakeSmallInt(v);
  p.RunOutEnd = TakeSmallInt(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadSpiralRingProperties(int32_t n, TSpiralRingProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindSpiralRing, p, v)) return false;
  p.Profile = TakeTextValue(v);
  // The centre fills the second and third places, so the field taken next is Value4.
  p.Centre = TakePoint(v, false);
  p.Value4 = TakeFloat(v);
  p.Value5 = TakeFloat(v);
  p.Value6 = TakeFloat(v);
  p.Angle = TakeFloat(v);
  p.Value8 = TakeFloat(v);
  p.Value9 = TakeFloat(v);
  p.Value10 = TakeFloat(v);
  // The argument is '\0' and not the 'N' that the struct starts with, so a line without the letter
  // does not give the same Figure as a missing record.
  p.Figure = TakeLetter(v, '\0');
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadHammerProperties(int32_t n, THammerProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindHammer, p, v)) return false;
  p.Level = TakeFloat(v);
  p.Value2 = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  // Radius, variation and spacing come as pairs with X before Y. The random number lies between
  // the variations and the spacings and is a small integer.
  p.RadiusX = TakeFloat(v);
  p.RadiusY = TakeFloat(v);
  p.VariationX = TakeFloat(v);
  p.VariationY = TakeFloat(v);
  p.RandomNumber = TakeSmallInt(v);
  p.SpacingX = TakeFloat(v);
  p.SpacingY = TakeFloat(v);
  // Mode is followed by two more values here, so it must not be moved to the end to match other
  // kinds.
  p.Mode = TakeSmallInt(v);
  p.Shape = TakeSmallInt(v);
  p.ContourOption = TakeSmallInt(v);
  return true;
}

bool ReadZoneWeaveProperties(int32_t n, TZoneWeaveProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindZoneWeave, p, v)) return false;
  p.Profile = TakeTextValue(v);
  p.Value2 = TakeFloat(v);
  // Three pairs follow in the order A, M, E, each with its transition before its height.
  p.TransitionA = TakeFloat(v);
  p.HeightA = TakeFloat(v);
  p.TransitionM = TakeFloat(v);
  p.HeightM = TakeFloat(v);
  p.TransitionE = TakeFloat(v);
  p.HeightE = TakeFloat(v);
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeByte(v);
  return true;
}

bool ReadPatternLineProperties(int32_t n, TPatternLineProps& p) {
  std::string v;
  if (!ReadKindValues(n, kKindPatternLine, p, v)) return false;
  p.Source = TakeSmallInt(v);
  p.File = TakeTextValue(v);
  p.Spacing = TakeFloat(v);
  p.Balance = TakeSmallInt(v);
  p.Value5 = TakeFloat(v);
  p.Value6 = TakeFloat(v);
  p.Value7 = TakeFloat(v);
  p.SizeSequence = TakeSmallInt(v);
  p.Value9 = TakeFloat(v);
  // This is a letter in spite of its name and has to be taken with TakeLetter; PatternLineValues
  // writes it with Letter.
  p.Value10 = TakeLetter(v, '\0');
  p.LowerLimit = TakeFloat(v);
  p.Mode = TakeSmallInt(v);
  return true;
}

// --- Values texts and writers ------------------------------------------------------

std::string LatticeValues(const TLatticeProps& p) {
  // StoredProfile guards the first place, so an empty Profile goes out as kEmptyProfileWord. The
  // struct itself is not changed.
  return ValuesTextBuilder().Text(StoredProfile(p.Profile)).Real(p.Value2).Real(p.Angle)
      .Real(p.Value4).Real(p.Value5).Real(p.Flag).Real(p.LowerLimit).Real(p.EndShape)
      .Real(p.Mode).Str();
}

std::string BrickValues(const TBrickProps& p) {
  // Uses the same replacement for an empty profile as the lattice, but has seven values where the
  // lattice has nine.
  return ValuesTextBuilder().Text(StoredProfile(p.Profile)).Real(p.Value2).Real(p.Value3)
      .Real(p.Angle).Real(p.LowerLimit).Real(p.EndShape).Real(p.Mode).Str();
}

std::string SandValues(const TSandProps& p) {
  return ValuesTextBuilder().Real(p.LowerLimit).Real(p.ScatterHeight).Real(p.ScatterDensity)
      .Real(p.Mode).Str();
}

std::string ShapePointValues(const TShapePointProps& p) {
  // File is passed on even when it is empty, since shape points have no replacement word in this
  // code.
  return ValuesTextBuilder().Real(p.Size).Real(p.Shape).Real(p.Mode).Text(p.File)
      .Real(p.LowerLimit).Str();
}

std::string CordValues(const TCordProps& p) {
  // Value3 may be negative, and its default is -25; it goes through Real like the other numbers.
  return ValuesTextBuilder().Text(p.Profile).Real(p.Value2).Real(p.Value3).Real(p.Value4)
      .Real(p.LowerLimit).Real(p.Mode).Str();
}

std::string ChainValues(const TChainProps& p) {
  // Balance and LinkKind are written ahead of LowerLimit, and ChainType closes the line, as the
  // reader expects.
  return ValuesTextBuilder().Real(p.Value1).Real(p.Value2).Real(p.Value3).Real(p.Value4)
      .Real(p.LinkKind).Real(p.Balance).Real(p.LowerLimit).Real(p.Mode).Real(p.ChainType).Str();
}

std::string PatternFillValues(const TPatternFillProps& p) {
  // The order matters more than the grouping on these lines: the breaks between them carry no
  // meaning in the stored text.
  return ValuesTextBuilder().Real(p.Source).Real(p.SpacingX).Real(p.SpacingY).Real(p.Value4)
      .Real(p.Value5).Real(p.Value6).Real(p.Rotation).Real(p.Value8).Real(p.Value9)
      .Real(p.Value10).Text(p.File).Real(p.LowerLimit).Real(p.Mode).Real(p.ContourOption)
      .Real(p.Value15).Real(p.Value16).Real(p.Value17).Str();
}

std::string WeaveValues(const TWeaveProps& p) {
  // Of Position only X and Y are stored. Its other members are lost in a round trip and come back
  // as TakePoint sets them.
  return ValuesTextBuilder().Text(p.Profile).Real(p.CrossForm).Real(p.Value3).Real(p.Value4)
      .Real(p.Position.X).Real(p.Position.Y).Real(p.Value7).Real(p.Value8).Real(p.Value9)
      .Real(p.RunOutLength).Real(p.Value11).Real(p.RunOutEnd).Real(p.LowerLimit).Real(p.Mode)
      .Str();
}

std::string SpiralRingValues(const TSpiralRingProps& p) {
  // The centre is written as two separate reals, which TakePoint joins again. Figure must go
  // through Letter, because Real would store the character as a number.
  return ValuesTextBuilder().Text(p.Profile).Real(p.Centre.X).Real(p.Centre.Y).Real(p.Value4)
      .Real(p.Value5).Real(p.Value6).Real(p.Angle).Real(p.Value8).Real(p.Value9).Real(p.Value10)
      .Letter(p.Figure).Real(p.LowerLimit).Real(p.Mode).Str();
}

std::string HammerValues(const THammerProps& p) {
  // Thirteen numbers and no text, so a value left out here would not stand out; it would only
  // shift the later ones by one place.
  return ValuesTextBuilder().Real(p.Level).Real(p.Value2).Real(p.LowerLimit).Real(p.RadiusX)
      .Real(p.RadiusY).Real(p.VariationX).Real(p.VariationY).Real(p.RandomNumber)
      .Real(p.SpacingX).Real(p.SpacingY).Real(p.Mode).Real(p.Shape).Real(p.ContourOption).Str();
}

std::string ZoneWeaveValues(const TZoneWeaveProps& p) {
  // Keeps the transition before the height in each pair, as in the reader. All of them are floats,
  // so the compiler would not notice an exchange.
  return ValuesTextBuilder().Text(p.Profile).Real(p.Value2).Real(p.TransitionA).Real(p.HeightA)
      .Real(p.TransitionM).Real(p.HeightM).Real(p.TransitionE).Real(p.HeightE)
      .Real(p.LowerLimit).Real(p.Mode).Str();
}

std::string PatternLineValues(const TPatternLineProps& p) {
  // File is second and the letter tenth; these are the only two values not written as numbers.
  return ValuesTextBuilder().Real(p.Source).Text(p.File).Real(p.Spacing).Real(p.Balance)
      .Real(p.Value5).Real(p.Value6).Real(p.Value7).Real(p.SizeSequence).Real(p.Value9)
      .Letter(p.Value10).Real(p.LowerLimit).Real(p.Mode).Str();
}

void WriteLatticeProperties(const std::string& f, const TLatticeProps& p) {
  // The text is complete before TagWithKind is called, so the stored record depends only on p as
  // it was on entry. A new kind needs its own constant, reader, Values function and writer, with
  // the constant the same in reader and writer.
  TagWithKind(f, kKindLattice, LatticeValues(p));
}
void WriteBrickProperties(const std::string& f, const TBrickProps& p) {
  TagWithKind(f, kKindBrick, BrickValues(p));
}
void WriteSandProperties(const std::string& f, const TSandProps& p) {
  TagWithKind(f, kKindSand, SandValues(p));
}
void WriteShapePointProperties(const std::string& f, const TShapePointProps& p) {
  TagWithKind(f, kKindShapePoint, ShapePointValues(p));
}
void WriteCordProperties(const std::string& f, const TCordProps& p) {
  TagWithKind(f, kKindCord, CordValues(p));
}
void WriteChainProperties(const std::string& f, const TChainProps& p) {
  TagWithKind(f, kKindChain, ChainValues(p));
}
void WritePatternFillProperties(const std::string& f, const TPatternFillProps& p) {
  TagWithKind(f, kKindPatternFill, PatternFillValues(p));
}
void WriteWeaveProperties(const std::string& f, const TWeaveProps& p) {
  TagWithKind(f, kKindWeave, WeaveValues(p));
}
void WriteSpiralRingProperties(const std::string& f, const TSpiralRingProps& p) {
  TagWithKind(f, kKindSpiralRing, SpiralRingValues(p));
}
void WriteHammerProperties(const std::string& f, const THammerProps& p) {
  TagWithKind(f, kKindHammer, HammerValues(p));
}
void WriteZoneWeaveProperties(const std::string& f, const TZoneWeaveProps& p) {
  TagWithKind(f, kKindZoneWeave, ZoneWeaveValues(p));
}
void WritePatternLineProperties(const std::string& f, const TPatternLineProps& p) {
  TagWithKind(f, kKindPatternLine, PatternLineValues(p));
}

}  // namespace zarn
