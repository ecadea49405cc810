// The relief construction kinds: one row per kind of relief object, with
// what every dispatcher needs to know of it.
//
// A relief object is identified by its number n; its kind is the keyword
// of its property line (machining/property_store: ReliefObjectKind gives
// the op code -995 .. -958, the negative kind number). The codes -999 to
// -996 belong to drilling and pocket objects of the same store: they are no
// relief kinds, and FindReliefKind has no row for them.
//
// The routines of a row are installed by the units that build the kind
// (InstallReliefKindRoutines, relief/module/relief_kind_routines, which
// reaches the kinds of both relief layers). A row without routines is
// passed over by every dispatcher, as an unknown keyword is.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

// The shapes an outline must have: a value of the shape set of
// FindContourObject (1 closed, 2 single point, 4 open) compared exactly, or
// any set at all.
inline constexpr uint8_t kAnyShape = 0;

// What the outline transform asks of an object's outline.
enum class TOutlineTransformCheck : uint8_t {
  kShape,     // exactly the row's TransformShape
  kNotEmpty,  // any non-zero shape set
  kAny,       // whatever the set
  kRefused,   // the transform is not offered for the kind
};

// The command routine: newObject 1 for a new object, 0 to re-edit the
// object whose outline is in the selection. Only "SCHRÄG" reads variant (1
// from command 1721 and from re-edit, 0 from command 1777); the others get
// 1 and ignore it.
using TKindCommand = std::function<void(uint8_t newObject, uint8_t variant)>;
// The separate re-edit routine of "RELIEF", "ELLIPS" and "LINGRA".
using TKindReEdit = std::function<void()>;
// The recompute routine: the object's outline is in the selection file;
// sets the pending error code on failure or Esc.
using TKindRecompute = std::function<void(int32_t objectNumber)>;

struct TReliefKindRoutines {
  TKindCommand Command;
  TKindReEdit ReEdit;  // empty: the command with newObject 0
  TKindRecompute Recompute;
};

struct TReliefKindRow {
  int16_t Code = 0;           // the op code, -995 .. -958
  std::string Keyword;        // the six bytes stored in EIGENSCH.TMP
  const char* Picture = "";   // the 16 x 16 picture of menus and lists
  int16_t CommandCode = 0;    // the module command of a new object; 0: none
  int16_t VariantCode = 0;    // a second module command ("SCHRÄG": 1777)
  int16_t TextureEntry = 0;   // the texture menu entry of a new object; 0: none
  uint8_t ReEditShape = kAnyShape;
  TOutlineTransformCheck Transform = TOutlineTransformCheck::kAny;
  uint8_t TransformShape = 0;  // for kShape
  TReliefKindRoutines Routines;

  bool Built() const { return bool(Routines.Command) || bool(Routines.Recompute); }
};

inline constexpr int16_t kFirstReliefKind = -995;
inline constexpr int16_t kLastReliefKind = -958;
inline constexpr size_t kReliefKindCount = 38;

// The whole table, row i for code -995 + i.
std::array<TReliefKindRow, kReliefKindCount>& ReliefKindTable();
// The row of an op code; nullptr outside -995 .. -958.
TReliefKindRow* FindReliefKind(int32_t code);
// The row of object n's property line; nullptr for no relief kind.
TReliefKindRow* ReliefKindOfObject(int32_t n);
// The row whose new objects the module command starts; nullptr for none.
TReliefKindRow* ReliefKindOfCommand(int32_t commandCode);
// The row of an entry of the texture menu; nullptr for none.
TReliefKindRow* ReliefKindOfTextureEntry(int32_t entry);
// Installs a kind's routines (the issue that builds a kind does it once, in
// InstallReliefKindRoutines); false for a code without a row.
bool SetReliefKindRoutines(int32_t code, TReliefKindRoutines routines);
// Empties every row's routines (the tests that install their own use it).
void ClearReliefKindRoutines();

// Whether a shape set fits the row's re-edit, and its outline transform.
bool ReEditShapeFits(const TReliefKindRow& row, uint8_t shapeSet);
bool TransformOffered(const TReliefKindRow& row);
bool TransformShapeFits(const TReliefKindRow& row, uint8_t shapeSet);

// --- Dispatch, passing over what has no routine -------------------------------------

// The command for a new object; false when the row has none.
bool StartNewReliefObject(const TReliefKindRow& row, uint8_t variant = 1);
// The re-edit: the separate routine where the kind has one, else the
// command with 0 (variant 1); false when the row has none.
bool ReEditReliefObject(const TReliefKindRow& row);
// Object n's recompute routine by the kind of its property line; false
// (nothing done) for drilling and pocket records, unknown keywords and rows
// without a recompute routine.
bool RecomputeReliefObjectByKind(int32_t n);

}  // namespace zarn
