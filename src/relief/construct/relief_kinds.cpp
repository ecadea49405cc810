/*
 * Holds one row per kind of relief object and passes start, re-edit and recompute on to the
 * routines registered for it. The fixed columns come from kSources, while the routines are added
 * at run time through SetReliefKindRoutines. Callers find a row by kind code, object number,
 * command or texture entry and hand it to the checks and starters. The table is shared and
 * changeable, and a kind without a suitable routine makes the starters return false.
 */
#include "relief/construct/relief_kinds.h"

#include "machining/property_store.h"

namespace zarn {

namespace {

using Check = TOutlineTransformCheck;

// One source row, filled by position: several neighbours have the same type, so swapped values
// would compile unnoticed. Rows must follow each other by code without gaps, because
// FindReliefKind computes the index from the code.
struct TKindSource {
  int16_t code;
  const char* picture;
  // Zero means that the kind has none; the lookups refuse to search for it.
  int16_t command, variant, texture;
  uint8_t reEdit;
  Check transform;
  // Read only when the check is kShape; elsewhere it stays 0.
  uint8_t transformShape;
};

constexpr Check kShape = Check::kShape, kAny = Check::kAny, kRefused = Check::kRefused,
                kNotEmpty = Check::kNotEmpty;

// code, picture, command, second command, texture entry, re-edit shape,
// transform check and its shape.
constexpr std::array<TKindSource, kReliefKindCount> kSources{{
    {-995, "PSchraege", 1721, 1777, 0, 1, kShape, 1},
    {-994, "PStuetzpkt", 1722, 0, 0, 1, kShape, 1},
    {-993, "RelRand", 1723, 0, 0, 1, kShape, 1},
    {-992, "RelStrecke", 1724, 0, 0, kAnyShape, kAny, 0},
    {-991, "RelLinAusgl", 1725, 0, 0, 1, kRefused, 0},
    {-990, "ReliefImport", 1769, 0, 0, 1, kRefused, 0},
    {-989, "PEllipse", 1727, 0, 0, 2, kShape, 2},
    {-988, "VerlBezStrecke", 1728, 0, 0, 1, kShape, 1},
    {-987, "RelKontZyl", 1729, 0, 0, 1, kRefused, 0},
    {-986, "RelLinienVerl", 1717, 0, 0, 4, kShape, 4},
    {-985, "RelSpiegSchn", 1735, 0, 0, 1, kShape, 1},
    {-984, "RelGitter", 0, 0, 1, 1, kShape, 1},
    {-983, "Eingabe", 1743, 0, 0, kAnyShape, kAny, 0},
    {-982, "SelSurfScheitK", 1770, 0, 0, 1, kShape, 1},
    {-981, "RelMauerWerk", 0, 0, 2, 1, kShape, 1},
    {-980, "SurfSpline", 1726, 0, 0, 1, kShape, 1},
    {-979, "RelSand", 0, 0, 5, 1, kShape, 1},
    {-978, "ZeBohrung", 0, 0, 9, 2, kShape, 2},
    {-977, "FuellenJA", 1800, 0, 0, kAnyShape, kAny, 0},
    {-976, "BAHNGLAE", 1773, 0, 0, kAnyShape, kShape, 1},
    {-975, "RelKont", 1803, 0, 0, 1, kShape, 1},
    {-974, "RelLayerEinf", 1804, 0, 0, kAnyShape, kRefused, 0},
    {-973, "Effekt3D", 1805, 0, 0, kAnyShape, kNotEmpty, 0},
    {-972, "PPolyRad", 1807, 0, 0, kAnyShape, kShape, 4},
    {-971, "RichtFlaech", 1808, 0, 0, 1, kRefused, 0},
    {-970, "RelPolyAusgl", 1809, 0, 0, 1, kRefused, 0},
    {-969, "RelKordel", 0, 0, 7, kAnyShape, kAny, 0},
    {-968, "_BallFlaeche1", 1811, 0, 0, kAnyShape, kShape, 1},
    {-967, "_RELLIN3D", 1812, 0, 0, kAnyShape, kAny, 0},
    {-966, "_RELKETTE", 0, 0, 8, kAnyShape, kAny, 0},
    {-965, "_RELMUSTERFL", 0, 0, 3, kAnyShape, kShape, 1},
    {-964, "_RELWEAVE", 1817, 0, 0, kAnyShape, kAny, 0},
    {-963, "AbrSpirale", 0, 0, 10, kAnyShape, kShape, 2},
    {-962, "_RELHAMMER", 1814, 0, 4, kAnyShape, kShape, 1},
    {-961, "_RWEAVES1", 1818, 0, 0, kAnyShape, kAny, 0},
    {-960, "_RMUSTERLINE", 0, 0, 6, kAnyShape, kAny, 0},
    {-959, "_LEITKURVE", 1820, 0, 0, kAnyShape, kAny, 0},
    {-958, "_SCULPING", 1821, 0, 0, kAnyShape, kAny, 0},
}};

// Routines are left empty here, so a kind can be found before it can be started.
std::array<TReliefKindRow, kReliefKindCount> BuildTable() {
  std::array<TReliefKindRow, kReliefKindCount> table;
  for (size_t i = 0; i < kReliefKindCount; ++i) {
    const TKindSource& s = kSources[i];
    TReliefKindRow& r = table[i];
    r.Code = s.code;
    // The keywords are the property store's, byte for byte.
    r.Keyword = PropertyKeyword(s.code);
    r.Picture = s.picture;
    r.CommandCode = s.command;
    r.VariantCode = s.variant;
    r.TextureEntry = s.texture;
    r.ReEditShape = s.reEdit;
    r.Transform = s.transform;
    r.TransformShape = s.transformShape;
  }
  return table;
}

}  // namespace

// Built at the first call, which avoids depending on the order of static initialisation. The array
// never moves, so row pointers stay valid while the program runs.
std::array<TReliefKindRow, kReliefKindCount>& ReliefKindTable() {
  static std::array<TReliefKindRow, kReliefKindCount> table = BuildTable();
  return table;
}

TReliefKindRow* FindReliefKind(int32_t code) {
  if (code < kFirstReliefKind || code > kLastReliefKind) return nullptr;
  // Code -990 lies 5 after the first code, -995, and so gives index 5, the row of ReliefImport.
  return &ReliefKindTable()[size_t(code - kFirstReliefKind)];
}

TReliefKindRow* ReliefKindOfObject(int32_t n) { return FindReliefKind(ReliefObjectKind(n)); }

// A kind answers to either of its two commands: 1721 and 1777 both give -995. Without the test for
// 0 the search would stop at -994, the first row lacking a second command.
TReliefKindRow* ReliefKindOfCommand(int32_t commandCode) {
  if (commandCode == 0) return nullptr;
  for (TReliefKindRow& r : ReliefKindTable())
    if (r.CommandCode == commandCode || r.VariantCode == commandCode) return &r;
  return nullptr;
}

TReliefKindRow* ReliefKindOfTextureEntry(int32_t entry) {
  // Most rows hold 0 here, and the very first would match.
  if (entry == 0) return nullptr;
  for (TReliefKindRow& r : ReliefKindTable())
    if (r.TextureEntry == entry) return &r;
  return nullptr;
}

// Replaces the whole set: a routine left empty in the new one is gone even if it was registered
// before. False for a code outside the table.
bool SetReliefKindRoutines(int32_t code, TReliefKindRoutines routines) {
  TReliefKindRow* row = FindReliefKind(code);
  if (row == nullptr) return false;
  row->Routines = std::move(routines);
  return true;
}

void ClearReliefKindRoutines() {
  for (TReliefKindRow& r : ReliefKindTable()) r.Routines = {};
}

// Kind -989, for example, is re-edited only with shape set 2, while kAnyShape accepts whatever is
// selected.
bool ReEditShapeFits(const TReliefKindRow& row, uint8_t shapeSet) {
  return row.ReEditShape == kAnyShape || shapeSet == row.ReEditShape;
}

// Needs no selection, so it can decide whether to offer the transform at all; TransformShapeFits
// then judges the selected shapes.
bool TransformOffered(const TReliefKindRow& row) { return row.Transform != Check::kRefused; }

bool TransformShapeFits(const TReliefKindRow& row, uint8_t shapeSet) {
  switch (row.Transform) {
    case Check::kShape: return shapeSet == row.TransformShape;
    case Check::kNotEmpty: return shapeSet != 0;
    case Check::kAny: return true;
    case Check::kRefused: return false;
  }
  // Reached only by a value outside the four checks, which counts as refused.
  return false;
}

bool StartNewReliefObject(const TReliefKindRow& row, uint8_t variant) {
  if (!row.Routines.Command) return false;
  // The first argument, 1, asks for a new object; ReEditReliefObject passes 0 to the same routine.
  row.Routines.Command(1, variant);
  return true;
}

bool ReEditReliefObject(const TReliefKindRow& row) {
  // A separate re-edit routine takes precedence. Kinds without one reuse their command with 0 for
  // an existing object and variant 1.
  if (row.Routines.ReEdit) {
    row.Routines.ReEdit();
    return true;
  }
  if (!row.Routines.Command) return false;
  row.Routines.Command(0, 1);
  return true;
}

bool RecomputeReliefObjectByKind(int32_t n) {
  const TReliefKindRow* row = ReliefKindOfObject(n);
  // An object of unknown kind and a kind without this routine both end here, and the caller learns
  // that nothing was recomputed.
  if (row == nullptr || !row->Routines.Recompute) return false;
  row->Routines.Recompute(n);
  return true;
}

}  // namespace zarn
