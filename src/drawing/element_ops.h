// The op codes of the element records and the special values that X, Y and
// Z carry, read as the drawing commands read them.
//
// Every vector file is a flat run of 13-byte TElementRec records (see
// foundation/element_records.h for the layout); there is no other drawing
// model in memory. This unit names every op, gives the two-character tags
// under which the vector-data browser lists records, tells the Z markers on
// the point ops apart (pen-up links, construction marks, object tags,
// orientation marks), finds the contours of a record run and spells out the
// geometry of the curve-definition records that imports bring in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// --- Op codes ------------------------------------------------------------------
// (0, 1, 5, 6, 7, 9, 10, 11, 12, 18, 27, 128, 150-157 and 255 are named in
// element_records.h; the names below complete the table.)

constexpr uint8_t kOpArc = 13;               // arc from the current point: radius, start angle, sweep
constexpr uint8_t kOpBezierControl1 = 14;    // cubic Bezier, first control point
constexpr uint8_t kOpBezierControl2 = 15;    // cubic Bezier, second control point
constexpr uint8_t kOpBezierEnd = 16;         // cubic Bezier end point, Z the depth
constexpr uint8_t kOpSplineGuide = 17;       // opens and closes a spline run
constexpr uint8_t kOpSplineThrough = 18;     // through-point of a spline run
constexpr uint8_t kOpArcCentre = 19;         // centre for the next draw-to (toolpath files)
constexpr uint8_t kOpEllipseRadii = 20;      // ellipse radii X, Y
constexpr uint8_t kOpEllipseArc = 21;        // elliptic arc: start angle, sweep
constexpr uint8_t kOpCurveOther = 22;        // carried unchanged by the curve expansion
constexpr uint8_t kOpBSplineControl = 25;    // B-spline control point
constexpr uint8_t kOpBSplineEnd = 26;        // B-spline end point, Z the depth
constexpr uint8_t kOpMove3DToolpath = 28;    // move-to variant of toolpath files
constexpr uint8_t kOpToolpathPoint = 129;    // point record of toolpath files
constexpr uint8_t kOpNcSectionEnd = 130;     // closes a section opened by op 134
constexpr uint8_t kOpAngles = 131;           // three angles in radians
constexpr uint8_t kOpNcRetract = 132;        // retract and rapid: angle in degrees, X, Y
constexpr uint8_t kOpNcParameter = 133;      // NC output parameter: 0..3, 0..100, value
constexpr uint8_t kOpNcSectionStart = 134;   // rapid move that opens a section
constexpr uint8_t kOpToolRadii = 150;        // shaft radius, tip radius, flank angle
constexpr uint8_t kOpToolColour = 151;       // ball radius; Z an RGB value
constexpr uint8_t kOpToolName1 = 152;        // tool name, first 11 characters
constexpr uint8_t kOpToolName2 = 153;        // tool name, second 11 characters
constexpr uint8_t kOpToolEmpty = 154;        // carries no values
constexpr uint8_t kOpMachiningKind = 155;    // X the machining kind
constexpr uint8_t kOpToolFeed = 156;         // feed, plunge depth, clearance height
constexpr uint8_t kOpToolSpindle = 157;      // spindle speed, -, changer station
constexpr uint8_t kOpToolExtra = 158;        // further tool record

// --- Z conventions -------------------------------------------------------------

// Op 10 with Z at or below this is a pen-up link; the chain conversion
// writes exactly this value, the display also draws -10001 as a move.
constexpr float kPenUpLinkZ = -10000.0f;
constexpr float kPenUpLinkZAlt = -10001.0f;
// Op 10 marks of construction objects: Z from -917 to -901.
constexpr int32_t kConstructionMarkFirst = -917;
constexpr int32_t kConstructionMarkLast = -901;
// Op 11 orientation marks written by the oriented append.
constexpr float kMoveMarkCcw = -4.0f;
constexpr float kMoveMarkCw = -5.0f;
// Values stay within +-100000; beyond counts as damage.
constexpr float kElementValueLimit = 100000.0f;
// Two points closer than this in XY are the same point.
constexpr double kCoincidenceTolerance = 0.001;

// An op-10 record whose Z is at or below -10000: a move written as a draw so
// that a path stays one chain. The repair turns every such record back into
// a move-to.
bool IsPenUpLinkDraw(const TElementRec& r);
// The display's narrower rule: op 10 whose Z rounds to -10000 or -10001.
bool DrawsAsPenUpMove(const TElementRec& r);
// Op 10 with a Z from -917 to -901 (after rounding): the start or end mark
// of a construction object.
bool IsConstructionMark(const TElementRec& r);
// The browser's five-character text of such a mark ("  ReP" for -901 ...
// "  AkE" for -917); empty for any other record.
std::string ConstructionMarkText(const TElementRec& r);
// Object number n of an op-11 record tagged with Z = -(1000 + n) (Z below
// -1000); 0 when the record carries no tag.
int32_t ObjectTagOf(const TElementRec& r);
// The Z that tags a contour with object n (n >= 1).
float ObjectTagZ(int32_t n);
// Op-11 move markers that the edit preparation clears without asking: Z of
// -3, -5, -10 or -11.
bool IsSilentMoveMarker(const TElementRec& r);
// Any other negative Z on op 11, which is cleared only after a question.
bool IsAskedMoveMarker(const TElementRec& r);

// --- Labels of the vector-data browser -------------------------------------------

// The two-character tag of an op ("Fe", "R0", "PE", ...); empty for ops
// without one.
std::string ElementOpLabel(uint8_t op);
// The tag, or for ops without one the number at least two characters wide.
std::string ElementOpTag(uint8_t op);
// True when Z of the record holds an integer rather than a float: always
// for ops 7 and 255; for op 1 when the float would show as 0.000 but the
// bits are a non-zero integer (a toolpath block's record count).
bool ZHoldsInteger(const TElementRec& r);
// The browser's text of a pause kind: " HaltS" for 200, else the low byte
// of the integer in Z as a number.
std::string PauseKindText(const TElementRec& r);

// --- Records with text or colour in their value bytes -----------------------------

// Ops 152 and 153 keep a length-prefixed string of at most 11 characters in
// bytes 1 to 12. A length above 11 reads as 11.
std::string ToolNamePiece(const TElementRec& r);
// Writes the piece (cut to 11 characters) with its length byte; unused
// bytes become 0. The op is left as it is.
void SetToolNamePiece(TElementRec& r, const std::string& piece);
// The RGB colour that op 151 keeps in its Z bytes.
uint32_t ToolColourRGB(const TElementRec& r);
void SetToolColourRGB(TElementRec& r, uint32_t rgb);

// --- 9- and 13-byte records -----------------------------------------------------

// The first 9 bytes of the record (Z dropped).
TProfilePointRec ElementToPointRec(const TElementRec& r);
// Op, X and Y with Z = 0.
TElementRec PointToElementRec(const TProfilePointRec& p);

// --- Contours -------------------------------------------------------------------

// Ops that carry a position: 10, 11 and 12.
inline bool IsPositionOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }
// Ops that continue a contour: 10 and 12.
inline bool IsContourPointOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// The records First..Last (inclusive) of one contour: an op 11 and the op-10
// and op-12 records that follow it. Other records end a contour and belong
// to none.
struct TContourSpan {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Count() const { return Last - First + 1; }
};

// The contours of a record run, in order.
std::vector<TContourSpan> FindContours(const TElementRec* records, int32_t count);
// XY distance of the two points below 0.001.
bool SameXY(float x1, float y1, float x2, float y2);
// Closed: at least three records counting the op 11, and the last point is
// the same point as the start.
bool ContourIsClosed(const TElementRec* records, const TContourSpan& span);
// Records 0 and 1 are an extents pair (op 1, then op 5).
bool HasHeaderPair(const TElementRec* records, int32_t count);

// --- Geometry of the curve-definition records ----------------------------------------

// The centre of an op-13 arc that starts at the current point (cx, cy):
// the current point minus radius * (cos start, sin start).
void ArcCentreOfOp13(float currentX, float currentY, const TElementRec& arc, long double& centreX,
                     long double& centreY);
// The end point of that arc: centre + radius * (cos(start + sweep),
// sin(start + sweep)).
void ArcEndOfOp13(float currentX, float currentY, const TElementRec& arc, long double& endX,
                  long double& endY);
// An op 21 draws only while both radii of the last op 20 are positive.
bool EllipseRadiiUsable(const TElementRec& radii);

}  // namespace zarn
