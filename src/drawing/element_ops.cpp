/*
 * Gives the packed element records their meaning: the op decides how the value bytes are read, and
 * special Z values turn points into links, marks or tags. The functions share no state and work
 * only on the records passed in. Construction marks, object tags and displayed pen-up moves round
 * Z first, while the move markers are compared exactly. FindContours cuts a run into spans that
 * ContourIsClosed can then test, and ArcEndOfOp13 builds on the centre from ArcCentreOfOp13.
 */
#include "drawing/element_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace zarn {

namespace {

// Rounds as the display does; values far outside the int range are never
// one of the markers, so they fall to a value that matches none.
int64_t RoundedZ(float z) {
  // NaN fails every comparison and a huge float may not fit the integer, so both are caught before
  // the conversion.
  if (!std::isfinite(z) || std::fabs(z) > 1.0e9f) return INT64_MIN;
  return int64_t(std::nearbyint(z));
}

// The browser texts of the construction marks, from -901 down to -917.
constexpr const char* kConstructionMarkTexts[] = {
    "  ReP", "  ReE", "  ViP", "  ViE", "  KrP", "  KrE", "  ElP", "  ElE", "  PaP",
    "  PaE", "  BeP", "  BeE", "  ApP", "  ApE", "  AkP", "  AkS", "  AkE",
};
// -901 - (-917) + 1 gives 17 marks; a text added or dropped without moving the limits stops the
// build.
static_assert(std::size(kConstructionMarkTexts) ==
              size_t(kConstructionMarkLast - kConstructionMarkFirst + 1));

}  // namespace

// --- Z conventions -------------------------------------------------------------

bool IsPenUpLinkDraw(const TElementRec& r) { return r.Op == kOpDraw && r.Z <= kPenUpLinkZ; }

// Differs from IsPenUpLinkDraw at both ends: Z = -9999.6 rounds to -10000 and counts here but not
// there, while -20000 is a link there but no move here.
bool DrawsAsPenUpMove(const TElementRec& r) {
  if (r.Op != kOpDraw) return false;
  const int64_t z = RoundedZ(r.Z);
  return z == -10000 || z == -10001;
}

bool IsConstructionMark(const TElementRec& r) {
  if (r.Op != kOpDraw) return false;
  const int64_t z = RoundedZ(r.Z);
  return z >= kConstructionMarkFirst && z <= kConstructionMarkLast;
}

std::string ConstructionMarkText(const TElementRec& r) {
  if (!IsConstructionMark(r)) return {};
  // The table runs downwards from -901, so Z = -903 gives index -901 + 903 = 2, "  ViP".
  return kConstructionMarkTexts[kConstructionMarkLast - RoundedZ(r.Z)];
}

int32_t ObjectTagOf(const TElementRec& r) {
  if (r.Op != kOpMove || !(r.Z < -1000.0f)) return 0;
  const int64_t z = RoundedZ(r.Z);
  // Minus infinity passes the test above, and negating INT64_MIN below would overflow.
  if (z == INT64_MIN) return 0;
  // Z = -1007 gives object 7; Z = -1000.4 rounds to -1000, gives 0 and so counts as untagged.
  const int64_t n = -z - 1000;
  return n > 0 && n <= INT32_MAX ? int32_t(n) : 0;
}

// Tags above 99000 pass the value limit of 100000, so RepairElementRec would reset their Z to 0
// and the object number would be lost.
float ObjectTagZ(int32_t n) { return -(1000.0f + float(n)); }

bool IsSilentMoveMarker(const TElementRec& r) {
  if (r.Op != kOpMove) return false;
  return r.Z == -3.0f || r.Z == -5.0f || r.Z == -10.0f || r.Z == -11.0f;
}

// Takes in the object tags and the orientation mark -4, whereas -5 is silent. NaN is in neither
// group.
bool IsAskedMoveMarker(const TElementRec& r) {
  return r.Op == kOpMove && r.Z < 0.0f && !IsSilentMoveMarker(r);
}

// --- Labels ---------------------------------------------------------------------

std::string ElementOpLabel(uint8_t op) {
  switch (op) {
    case kOpEmpty: return "Fe";
    case kOpBoxMin: return "R0";
    case kOpBoxMax: return "R1";
    case kOpHeader6: return "O2";
    case kOpHeader7: return "O3";
    case kOpBlockEnd: return "OE";
    case kOpDraw: return "PE";
    case kOpMove: return "PA";
    case kOpDraw3D: return "P3";
    case kOpBezierControl1: return "B1";
    case kOpBezierControl2: return "B2";
    case kOpBezierEnd: return "BE";
    case kOpMove3D: return "A3";
    case kOpLayer: return "Bl";
    case kOpAngles: return "W5";
    case kOpPause: return "PP";
    default: break;
  }
  // Ops 150 to 157 become T1 to T8, so 152 is "T3"; op 158 lies outside and is shown by its
  // number.
  if (op >= kOpToolRadii && op <= kOpToolSpindle) return "T" + std::to_string(op - kOpToolRadii + 1);
  return {};
}

std::string ElementOpTag(uint8_t op) {
  std::string tag = ElementOpLabel(op);
  if (!tag.empty()) return tag;
  tag = std::to_string(op);
  // Pads on the left, so op 2 becomes " 2" and lines up with the two-character tags.
  if (tag.size() < 2) tag.insert(0, 2 - tag.size(), ' ');
  return tag;
}

// A count of 250 in the Z bits reads as about 3.5e-43 and is recognised, while all-zero bits stay
// a float.
bool ZHoldsInteger(const TElementRec& r) {
  if (r.Op == kOpHeader7 || r.Op == kOpPause) return true;
  if (r.Op != kOpBoxMin) return false;
  // A count stored as an integer reads as a tiny denormal float, which the
  // browser's three decimals show as 0.000.
  return ElementRecRawZ(r) != 0 && std::fabs(r.Z) < 0.0005f;
}

std::string PauseKindText(const TElementRec& r) {
  const int32_t kind = ElementRecRawZ(r);
  // Compares the whole integer, not the low byte: 456 also has the low byte 200 but gives "200".
  if (kind == 200) return " HaltS";
  return std::to_string(kind & 0xFF);
}

// --- Text and colour records -----------------------------------------------------

std::string ToolNamePiece(const TElementRec& r) {
  uint8_t bytes[13];
  EncodeElementRec(r, bytes);
  // The length byte comes from the file; the cap keeps the read within bytes 2 to 12 of the array.
  const size_t length = std::min<size_t>(bytes[1], 11);
  return std::string(reinterpret_cast<const char*>(bytes + 2), length);
}

void SetToolNamePiece(TElementRec& r, const std::string& piece) {
  uint8_t bytes[13] = {};
  const size_t length = std::min<size_t>(piece.size(), 11);
  // Decoding replaces the whole record, so the op has to be put into the bytes first to survive.
  bytes[0] = r.Op;
  bytes[1] = uint8_t(length);
  std::memcpy(bytes + 2, piece.data(), length);
  r = DecodeElementRec(bytes);
}

uint32_t ToolColourRGB(const TElementRec& r) { return uint32_t(ElementRecRawZ(r)); }

void SetToolColourRGB(TElementRec& r, uint32_t rgb) { SetElementRecRawZ(r, int32_t(rgb)); }

// --- 9- and 13-byte records --------------------------------------------------------

TProfilePointRec ElementToPointRec(const TElementRec& r) { return {r.Op, r.X, r.Y}; }

TElementRec PointToElementRec(const TProfilePointRec& p) { return {p.Op, p.X, p.Y, 0.0f}; }

// --- Contours -------------------------------------------------------------------

std::vector<TContourSpan> FindContours(const TElementRec* records, int32_t count) {
  // Ops 11, 10, 10, 0, 10, 11 give the spans 0..2 and 5..5: the draw after op 0 has no move before
  // it and is skipped, and a lone move is still a contour of one record.
  std::vector<TContourSpan> spans;
  if (records == nullptr) return spans;
  int32_t i = 0;
  while (i < count) {
    if (records[i].Op != kOpMove) {
      ++i;
      continue;
    }
    TContourSpan span;
    span.First = i;
    // Steps over the move itself, so a second move directly after it starts a span of its own.
    ++i;
    while (i < count && IsContourPointOp(records[i].Op)) ++i;
    span.Last = i - 1;
    spans.push_back(span);
  }
  return spans;
}

bool SameXY(float x1, float y1, float x2, float y2) {
  // Widening before the subtraction avoids float rounding. Offsets of 0.0006 in both axes are
  // 0.00085 apart and match; 0.0008 in both are 0.00113 apart and do not.
  const long double dx = (long double)x1 - x2;
  const long double dy = (long double)y1 - y2;
  // NaN compares false, so a damaged point is never the same point.
  return std::sqrt(dx * dx + dy * dy) < (long double)kCoincidenceTolerance;
}

bool ContourIsClosed(const TElementRec* records, const TContourSpan& span) {
  // A move and one draw back to its start enclose nothing, so two records never count as closed. Z
  // plays no part in the test.
  if (records == nullptr || span.Count() < 3) return false;
  const TElementRec& a = records[span.First];
  const TElementRec& b = records[span.Last];
  return SameXY(a.X, a.Y, b.X, b.Y);
}

bool HasHeaderPair(const TElementRec* records, int32_t count) {
  return records != nullptr && count >= 2 && records[0].Op == kOpBoxMin &&
         records[1].Op == kOpBoxMax;
}

// --- Curve-definition records -----------------------------------------------------

void ArcCentreOfOp13(float currentX, float currentY, const TElementRec& arc, long double& centreX,
                     long double& centreY) {
  // X holds the radius and Y the start angle in radians. Current point (10, 0), radius 10 and
  // start 0 put the centre at (0, 0).
  const long double radius = arc.X;
  const long double start = arc.Y;
  centreX = (long double)currentX - radius * std::cos(start);
  centreY = (long double)currentY - radius * std::sin(start);
}

void ArcEndOfOp13(float currentX, float currentY, const TElementRec& arc, long double& endX,
                  long double& endY) {
  long double cx = 0, cy = 0;
  ArcCentreOfOp13(currentX, currentY, arc, cx, cy);
  const long double radius = arc.X;
  // Z is the sweep, added with its sign. With the centre (0, 0), radius 10, start 0 and sweep pi/2
  // the arc ends at (0, 10).
  const long double end = (long double)arc.Y + (long double)arc.Z;
  endX = cx + radius * std::cos(end);
  endY = cy + radius * std::sin(end);
}

// NaN fails both comparisons, so a damaged radius is unusable too.
bool EllipseRadiiUsable(const TElementRec& radii) { return radii.X > 0.0f && radii.Y > 0.0f; }

}  // namespace zarn
