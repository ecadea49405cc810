/*
 * Builds a table of output traits for the controller dialects at compile time and hands out the
 * row for a dialect number. BuildTable starts from rows of defaults, then each For call sets one
 * or more traits on the dialects it lists. The lists are grouped by property, so the behaviour of
 * one dialect is the sum of its entries across the function. DialectTraits is the way in for other
 * code and answers an unknown number with a row of plain defaults.
 */
#include "ncout/nc_dialects.h"

#include <array>
#include <initializer_list>

#include "ncout/nc_settings.h"

namespace zarn {

namespace {

// A dialect number or a closed range of them.
struct Dialects {
  constexpr Dialects(int n) : first(n), last(n) {}  // NOLINT: lists read as plain numbers
  constexpr Dialects(int a, int b) : first(a), last(b) {}
  int first, last;
};

// Rows 0 to 119 are the dialects, row 120 the internal dialect 999.
constexpr int kRows = kDialectCount + 1;
constexpr int kInternalRow = kDialectCount;
using Table = std::array<TNcDialectTraits, kRows>;

// The outer braces make a list, not a range: {9, 106} names two dialects, while {{25, 28}, 36}
// names 25 to 28 and 36. A range written without its inner braces still compiles, but sets just
// its two ends.
template <typename Apply>
constexpr void For(Table& t, std::initializer_list<Dialects> list, Apply apply) {
  // Number 999 is redirected to its own row, other numbers index the table directly. The table is
  // a constant expression, so a number beyond its rows stops the build instead of writing outside
  // the array.
  for (const Dialects& d : list)
    for (int n = d.first; n <= d.last; ++n) apply(t[n == kInternalDialect ? kInternalRow : n]);
}

constexpr Table BuildTable() {
  // Rows start with the default member values, so a list is needed just for departures from them.
  // A later call silently overwrites an earlier one that set the same trait for the same dialect;
  // when moving a dialect to another kind, take it out of the old list.
  Table t{};
  using LE = NcLineEndKind;
  using BP = NcBlockPrefixKind;
  using BD = NcBlockDigitsKind;
  using N = NcNotation;
  using XW = NcXWordKind;
  using YW = NcYWordKind;
  using DW = NcDepthWordKind;
  using TW = NcToolWordKind;
  using TC = NcToolChangeKind;
  using SP = NcSpindleKind;
  using FE = NcFeedKind;
  using CO = NcCoolantKind;

  // Block numbers and line ends.
  For(t, {1}, [](auto& r) { r.blockLimit = 65535; });
  // The limit goes with the digits set further down: 999999 fits the six digits of these two
  // dialects, as 9999 fits the four of dialect 87.
  For(t, {9, 106}, [](auto& r) { r.blockLimit = 999999; });
  For(t, {30, 37, 40, 83}, [](auto& r) { r.blockLimit = 999999999; });
  For(t, {67}, [](auto& r) { r.blockLimit = 8999; });
  For(t, {87}, [](auto& r) { r.blockLimit = 9999; });
  // These dialects also have the Bare prefix below, but Bare does not imply a start at 0: 54, 68
  // and 99 begin with 1.
  For(t, {22, 47, 69, 70, 71, 73, 93, 105, 114}, [](auto& r) { r.firstBlock = 0; });
  For(t, {11, 12, 14}, [](auto& r) { r.numberingOverride = 1; });
  For(t, {44}, [](auto& r) { r.numberingOverride = 0; });
  For(t, {1}, [](auto& r) { r.lineEnd = LE::StarCrLf; });
  For(t, {24, 119}, [](auto& r) { r.lineEnd = LE::SemicolonCrLf; });
  For(t, {48}, [](auto& r) { r.blockPrefix = BP::None; r.blockDigits = BD::NoneInMode1; });
  For(t, {22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105, 114},
      [](auto& r) { r.blockPrefix = BP::Bare; });
  For(t, {74, 75}, [](auto& r) { r.blockPrefix = BP::Colon; });
  For(t, {9, 106}, [](auto& r) { r.blockDigits = BD::SixInMode1; });
  For(t, {87}, [](auto& r) { r.blockDigits = BD::Four; });

  // Number format and output grid.
  For(t, {25, 26, 45, 80, 81, 113}, [](auto& r) { r.gridFactor = 10000; });
  For(t, {48}, [](auto& r) { r.gridFactor = 100; });
  For(t, {9, 106}, [](auto& r) { r.notation = N::Micrometres; });
  For(t, {87}, [](auto& r) { r.notation = N::SignedMicrometres; });
  For(t, {23}, [](auto& r) { r.notation = N::ThreeKeepOne; });
  For(t, {25, 45, 81, 113}, [](auto& r) { r.notation = N::FourKeepPoint; });
  For(t, {26}, [](auto& r) { r.notation = N::FourKeepOne; });
  For(t, {31}, [](auto& r) { r.notation = N::TwoFixed; });
  For(t, {48}, [](auto& r) { r.notation = N::EightCharacters; });
  For(t, {80}, [](auto& r) { r.notation = N::Inches; });
  For(t, {4, 27, 28, 30, 32, 33, 38, 43, 60, 61, 84, 89, 90, 104, 116},
      [](auto& r) { r.wholeSuffix = NcWholeSuffix::Point; });
  For(t, {42, 118}, [](auto& r) { r.wholeSuffix = NcWholeSuffix::PointZero; });

  // Coordinate words.
  For(t, {11}, [](auto& r) { r.xWord = XW::Negated; r.yWord = YW::AsZ; r.depthWord = DW::NegAsY; });
  For(t, {44}, [](auto& r) { r.xWord = XW::Spaced; r.yWord = YW::Spaced; r.depthWord = DW::Spaced; });
  For(t, {74}, [](auto& r) { r.xWord = XW::AsZ; r.yWord = YW::Negated; r.depthWord = DW::NegAsX; });
  For(t, {102}, [](auto& r) { r.xWord = XW::AsZ; r.yWord = YW::RotaryC; r.depthWord = DW::DiameterX; });
  For(t, {103}, [](auto& r) { r.xWord = XW::Diameter; r.yWord = YW::PlainC; });
  For(t, {100}, [](auto& r) { r.yWord = YW::AsZ; });
  For(t, {80}, [](auto& r) { r.yWord = YW::Negated; });
  For(t, {25, 31, 45, 80, 81, 113}, [](auto& r) { r.depthWord = DW::PositiveZ; });
  For(t, {32}, [](auto& r) { r.depthWord = DW::Lathe; });
  For(t, {38, 93}, [](auto& r) { r.depthWord = DW::None; });
  For(t, {87}, [](auto& r) { r.depthWord = DW::NegZToolOffset; });
  For(t, {107, 111, 117}, [](auto& r) { r.depthWord = DW::Spindle; });
  For(t, {9, 12, 31, 106}, [](auto& r) { r.allAxes = true; });
  For(t, {9, 12, 106}, [](auto& r) { r.skipTinyMoves = true; });
  // The same two numbers get the Axis dialog in nc_dialect_params.cpp, where their two direction
  // signs are edited. A further dialect with angle words needs an entry there too if its signs are
  // to be offered.
  For(t, {39, 108}, [](auto& r) { r.angleWords = true; });

  // Tool words.
  For(t, {2, 78}, [](auto& r) { r.toolWord = TW::ZeroWhenCode2; });
  For(t, {6}, [](auto& r) { r.toolWord = TW::Offset1000; });
  For(t, {9, 106}, [](auto& r) { r.toolWord = TW::GetTool; });
  For(t, {12}, [](auto& r) { r.toolWord = TW::PlainG27; });
  For(t, {18}, [](auto& r) { r.toolWord = TW::WithD; });
  For(t, {22, 54, 68, 99, 105, 114}, [](auto& r) { r.toolWord = TW::ToolCallZ; });
  For(t, {47, 69, 70, 71, 73, 93}, [](auto& r) { r.toolWord = TW::ToolCallW; });
  For(t, {23, 29, 30, 31, 35, 38, 44, 82, 104, kInternalDialect},
      [](auto& r) { r.toolWord = TW::Empty; });
  For(t, {25, 113}, [](auto& r) { r.toolWord = TW::DrillHeads; });
  For(t, {32}, [](auto& r) { r.toolWord = TW::Lathe; });
  For(t, {36, 51}, [](auto& r) { r.toolWord = TW::Named; });
  For(t, {40}, [](auto& r) { r.toolWord = TW::TT; });
  For(t, {42, 74, 75, 87}, [](auto& r) { r.toolWord = TW::TwoDigits; });
  For(t, {60}, [](auto& r) { r.toolWord = TW::Comment; });
  For(t, {80}, [](auto& r) { r.toolWord = TW::G0C; });
  For(t, {81}, [](auto& r) { r.toolWord = TW::G00T; });
  For(t, {98}, [](auto& r) { r.toolWord = TW::G17T; });
  For(t, {102, 103}, [](auto& r) { r.toolWord = TW::Doubled; });
  For(t, {1, 42, 90, 118}, [](auto& r) { r.toolChange = TC::M06; });
  // Tool word and change code are chosen separately: 68 and 99 share ToolCallZ with 22, yet keep
  // the Plain change kind.
  For(t, {22, 47, 54, 69, 70, 71, 105}, [](auto& r) { r.toolChange = TC::M06M; });
  For(t, {114}, [](auto& r) { r.toolChange = TC::LM; });
  For(t, {48, 93, kInternalDialect}, [](auto& r) { r.toolChange = TC::Silent; });

  // Spindle words.
  For(t, {4}, [](auto& r) { r.spindle = SP::Percent; });
  For(t, {5}, [](auto& r) { r.spindle = SP::Limited127; });
  For(t, {6, 8, 10, 19}, [](auto& r) { r.spindle = SP::Spaced; });
  For(t, {9, 106}, [](auto& r) { r.spindle = SP::Isel; });
  For(t, {20, 39, 55, 88}, [](auto& r) { r.spindle = SP::P2000; });
  For(t, {23, 29, 30, 35, 38, 44}, [](auto& r) { r.spindle = SP::Empty; });
  // The range {40, 43} stops before 44, which the Empty list above has already claimed; a wider
  // range would override it.
  For(t, {{25, 28}, {32, 34}, 36, {40, 43}, 45, 46, {49, 52}, 60, 61, 72, 81, 84, 89, 90, 104,
          110, 112, 113, 118},
      [](auto& r) { r.spindle = SP::Integer; });
  For(t, {31}, [](auto& r) { r.spindle = SP::SixLines; });
  For(t, {37}, [](auto& r) { r.spindle = SP::Variable37; });
  For(t, {48}, [](auto& r) { r.spindle = SP::Kosy; });
  For(t, {59, 66, 91, 108, 109}, [](auto& r) { r.spindle = SP::E; });
  For(t, {74, 75}, [](auto& r) { r.spindle = SP::S2; });
  For(t, {76}, [](auto& r) { r.spindle = SP::M3; });
  For(t, {87, 98}, [](auto& r) { r.spindle = SP::PlusInteger; });
  For(t, {101}, [](auto& r) { r.spindle = SP::E713; });
  For(t, {107, 111, 117}, [](auto& r) { r.spindle = SP::Zero; });

  // Feed words.
  For(t, {3, 56}, [](auto& r) { r.feed = FE::MPerMin; });
  For(t, {4}, [](auto& r) { r.feed = FE::IntMmPerMin; });
  For(t, {9, 106}, [](auto& r) { r.feed = FE::Isel; });
  For(t, {13, kInternalDialect}, [](auto& r) { r.feed = FE::MmPerSec; });
  For(t, {25, 41, 58, 81, 100, 107, 113}, [](auto& r) { r.feed = FE::IntMmPerSec; });
  For(t, {{26, 28}, 30, {32, 34}, 36, {49, 52}, 60, 61, 72, 87, 89, 98, 104},
      [](auto& r) { r.feed = FE::IntMmPerMin; });
  For(t, {29, 35, 38, 44}, [](auto& r) { r.feed = FE::Empty; });
  For(t, {31}, [](auto& r) { r.feed = FE::Fed; });
  For(t, {37}, [](auto& r) { r.feed = FE::Variable37; });
  For(t, {48}, [](auto& r) { r.feed = FE::TenthsMmPerSec; });
  For(t, {80}, [](auto& r) { r.feed = FE::InchesPerSec; });
  For(t, {101}, [](auto& r) { r.feed = FE::F711; });

  // Coolant words.
  For(t, {0, 2, 3, 4, 5, 13, 24, 78, 108, 109, 119}, [](auto& r) { r.coolant = CO::M8Only; });
  For(t, {1, 22, 47, 54, 69, 73, 93}, [](auto& r) { r.coolant = CO::M13M03; });
  // The ranges leave out neighbours with kinds of their own. Stretching {49, 53} to 54 or {58, 68}
  // to 69 would undo the M13M03 set just above, whereas 57 is set further down and would win over
  // a wider range here.
  For(t, {6, 11, {14, 18}, 20, 26, 28, {32, 34}, 36, 37, {39, 41}, 43, {49, 53}, 56, {58, 68},
          {70, 72}, 76, 83, {85, 87}, 89, 91, 96, 97, 99, 100, 107, {110, 112}, 115, 117, 118},
      [](auto& r) { r.coolant = CO::M8M9; });
  For(t, {7, 55, 77}, [](auto& r) { r.coolant = CO::M7M8; });
  For(t, {8, 10, 19}, [](auto& r) { r.coolant = CO::M3M8; });
  For(t, {9, 106}, [](auto& r) { r.coolant = CO::Isel; });
  For(t, {12}, [](auto& r) { r.coolant = CO::M36; });
  For(t, {42, 90}, [](auto& r) { r.coolant = CO::M08M09; });
  For(t, {48}, [](auto& r) { r.coolant = CO::Kosy; });
  For(t, {57}, [](auto& r) { r.coolant = CO::Options57; });
  For(t, {74, 75}, [](auto& r) { r.coolant = CO::M7M27; });
  For(t, {88}, [](auto& r) { r.coolant = CO::M7M50M8; });
  For(t, {92}, [](auto& r) { r.coolant = CO::M12M22; });
  For(t, {98}, [](auto& r) { r.coolant = CO::M8Dwell; });
  For(t, {101}, [](auto& r) { r.coolant = CO::M70M71; });
  For(t, {102, 103}, [](auto& r) { r.coolant = CO::M7M9; });
  For(t, {105}, [](auto& r) { r.coolant = CO::M3M7; });
  For(t, {114}, [](auto& r) { r.coolant = CO::LM8; });
  For(t, {116}, [](auto& r) { r.coolant = CO::FourLines; });
  return t;
}

constexpr Table kTable = BuildTable();
// A dialect from 0 to 119 that stands in no list, such as 21, has the same values, so the traits
// do not tell it from an unknown number.
constexpr TNcDialectTraits kUnlisted{};

}  // namespace

const TNcDialectTraits& DialectTraits(int32_t dialect) {
  // Needs a test of its own, as 999 lies above kDialectCount and would otherwise get the defaults,
  // like -1 or 120. The references returned point to constant data that lasts for the whole run.
  if (dialect == kInternalDialect) return kTable[kInternalRow];
  if (dialect >= 0 && dialect < kDialectCount) return kTable[size_t(dialect)];
  return kUnlisted;
}

}  // namespace zarn
