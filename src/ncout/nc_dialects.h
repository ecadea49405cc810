// What the controller dialects differ in, as data: one row per dialect,
// built from the lists of dialect numbers that share a property. The word
// and line builders look their dialect's row up and switch on its kinds;
// no builder tests dialect numbers of its own.
#pragma once

#include <cstdint>

namespace zarn {

enum class NcLineEndKind : uint8_t { CrLf, StarCrLf, SemicolonCrLf };
enum class NcBlockPrefixKind : uint8_t { Letter, Bare, Colon, None };
// The digits of block numbers.
enum class NcBlockDigitsKind : uint8_t {
  Plain,
  SixInMode1,         // six digits with leading zeros in mode 1, plain otherwise
  Four,               // always four digits with leading zeros
  NoneInMode1,        // no number at all in mode 1, the counter stays
};
enum class NcNotation : uint8_t {
  Default,            // 3 decimals, zeros and a bare point dropped
  Micrometres,        // integer micrometres, ties to even
  SignedMicrometres,  // integer micrometres with "+" for 0 and above
  ThreeKeepOne,       // 3 decimals, at least one stays
  FourKeepPoint,      // 4 decimals, all zeros dropped, the point stays
  FourKeepOne,        // 4 decimals, at least one stays
  TwoFixed,           // 2 decimals, all kept
  EightCharacters,    // as Default, then cut to 8 characters
  Inches,             // x / 25.4, 4 decimals, zeros and a bare point dropped
};
enum class NcWholeSuffix : uint8_t { None, Point, PointZero };

enum class NcXWordKind : uint8_t { Plain, Negated, Spaced, AsZ, Diameter };
enum class NcYWordKind : uint8_t { Plain, AsZ, Spaced, Negated, RotaryC, PlainC };
enum class NcDepthWordKind : uint8_t {
  NegZ, NegAsY, PositiveZ, Lathe, None, Spaced, NegAsX, NegZToolOffset, DiameterX, Spindle,
};

enum class NcToolWordKind : uint8_t {
  Plain, ZeroWhenCode2, Offset1000, GetTool, PlainG27, WithD, ToolCallZ, ToolCallW, Empty,
  DrillHeads, Lathe, Named, TT, TwoDigits, Comment, G0C, G00T, G17T, Doubled,
};
// How the tool-change code word reads for the codes 1 to 4.
enum class NcToolChangeKind : uint8_t {
  Plain,      // " M6", " M66", nothing, " M00"
  M06,        // " M06", " M66", nothing, " M00"
  M06M,       // " M06", " M66", " M", " M00"
  LM,         // " L M06", " M66", " L M", " M00"
  Silent,     // nothing
};
enum class NcSpindleKind : uint8_t {
  Plain, Percent, Limited127, Spaced, Isel, P2000, Empty, Integer, SixLines, Variable37,
  Kosy, E, S2, M3, PlusInteger, E713, Zero,
};
enum class NcFeedKind : uint8_t {
  MmPerMin, MPerMin, IntMmPerMin, Isel, MmPerSec, IntMmPerSec, Empty, Fed, Variable37,
  TenthsMmPerSec, InchesPerSec, F711,
};
enum class NcCoolantKind : uint8_t {
  M8Only, M13M03, M8M9, M7M8, M3M8, Isel, M36, M08M09, Kosy, Options57, M7M27, M7M50M8,
  M12M22, M8Dwell, M70M71, M7M9, M3M7, LM8, FourLines, None,
};

struct TNcDialectTraits {
  int32_t blockLimit = 99999;
  int32_t firstBlock = 1;
  // The stored numbering mode is replaced for the run: -1 keeps it, 0 sets
  // none, 1 turns "none" into "every line".
  int8_t numberingOverride = -1;
  NcLineEndKind lineEnd = NcLineEndKind::CrLf;
  NcBlockPrefixKind blockPrefix = NcBlockPrefixKind::Letter;
  NcBlockDigitsKind blockDigits = NcBlockDigitsKind::Plain;
  int32_t gridFactor = 1000;
  NcNotation notation = NcNotation::Default;
  NcWholeSuffix wholeSuffix = NcWholeSuffix::None;
  NcXWordKind xWord = NcXWordKind::Plain;
  NcYWordKind yWord = NcYWordKind::Plain;
  NcDepthWordKind depthWord = NcDepthWordKind::NegZ;
  bool allAxes = false;        // every axis on every move
  bool skipTinyMoves = false;  // a move below 0.001 on every axis writes nothing
  bool angleWords = false;     // the five-axis A and B words
  NcToolWordKind toolWord = NcToolWordKind::Plain;
  NcToolChangeKind toolChange = NcToolChangeKind::Plain;
  NcSpindleKind spindle = NcSpindleKind::Plain;
  NcFeedKind feed = NcFeedKind::MmPerMin;
  NcCoolantKind coolant = NcCoolantKind::None;
};

// The row of a dialect: 0 to 119 their own, 999 the internal dialect, any
// other number the row of the dialects no list names.
const TNcDialectTraits& DialectTraits(int32_t dialect);

}  // namespace zarn
