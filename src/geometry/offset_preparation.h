// Second stage of the offset engine: the thinned, closed contours of a file
// become tables of double-precision segments with classified corners (convex
// corners rounded by tiny arcs), a copy of each table offset by the largest
// distance D, a grid of the areas the segments sweep up to D, and for every
// segment the boundary of the region in which it is the nearest segment. The
// third stage cuts those boundaries at any distance up to D.
//
// One engine run at a time: the state below is shared by the stages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

#pragma pack(push, 1)

// One corner point and the segment that starts there. Held in memory only;
// its fields take 48 bytes.
struct TOffsetEntryRec {
  uint8_t CornerKind;     // 0 joined by intersection, 1 concave sharper than the limit, 2 concave
  uint8_t Steep;          // 1 when |DY| >= |DX|
  int32_t SegmentNumber;  // global segment number (candidate tables only)
  double X;
  double Y;
  double DX;  // to the next point of the ring
  double DY;
  float Slope;      // DY/DX, or DX/DY when steep; 0 for a zero divisor
  float Direction;  // angle of (DX, DY) in [0, 2 pi)
  int16_t Spare;
};
static_assert(sizeof(TOffsetEntryRec) == 48);

// The record of the boundary work file "VekAR6.TMP" and of the prepared points.
struct TEngineVertexRec {
  uint8_t Op;
  double X;
  double Y;
  double T;
};
static_assert(sizeof(TEngineVertexRec) == 25);

#pragma pack(pop)

// Engine codes of the second stage.
constexpr int32_t kOffsetAbort = 1;
constexpr int32_t kOffsetContourTooLong = 2;
constexpr int32_t kOffsetTooManyContours = 3;
constexpr int32_t kOffsetTooManyCandidates = 6;
constexpr int32_t kOffsetCandidateTableFull = 7;
constexpr int32_t kOffsetChainTooLong = 8;
constexpr int32_t kOffsetCellFull = 9;
constexpr int32_t kOffsetBoundaryTooLong = 10;
constexpr int32_t kOffsetNoNeighbour = 13;
constexpr int32_t kOffsetNoData = 100;

// Table limits.
constexpr int32_t kContourEntriesMax = 32765;
constexpr int32_t kContoursMax = 20000;
constexpr int32_t kCandidateTableMax = 32764;
constexpr int32_t kCandidateListMax = 32767;
constexpr int32_t kChainPointsMax = 7998;

// Work files of the engine.
inline constexpr const char* kOffsetBoundaryFile = "VekAR6.TMP";
inline constexpr const char* kOffsetIndexFile = "VekAR5.TMP";

using TOffsetTable = std::vector<TOffsetEntryRec>;

// The state one engine run keeps between its stages.
struct TOffsetEngine {
  float Distance = 0.0f;  // D
  uint8_t SideFlag = 0;   // side xor 1: 1 puts the offset left of the travel
  double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
  float CellSize = 0.0f;
  int16_t Columns = 0, Rows = 0;
  int32_t TotalSegments = 0;
  // Per contour: the number of its first segment (one more slot holds the
  // total), the prepared table and its copy offset by D.
  std::vector<int32_t> FirstSegment;
  std::vector<TOffsetTable> Contours;
  std::vector<TOffsetTable> Offsets;
  // The prepared contours' points (each contour from its move, a closing
  // move at the end), which only the offset stage reads: kept here rather
  // than in a work file, so that a run writes less on a busy disk.
  std::vector<TEngineVertexRec> Points;
  // The region boundaries and their index as "VekAR6.TMP" and "VekAR5.TMP"
  // hold them: the third stage cuts these copies, so the files are only
  // written, once, for the commands that read them.
  std::vector<TEngineVertexRec> Bounds;
  std::vector<int32_t> Index;
};
extern TOffsetEngine OffsetEngine;

// Prepares the contours of the source (closed, each beginning with a move-to)
// for offsets to the side (0 left, 1 right of the travel) up to the distance
// D: keeps the points in OffsetEngine.Points, the region boundaries in
// OffsetEngine.Bounds and Index, and writes the latter once to "VekAR6.TMP"
// and "VekAR5.TMP" (both empty when a later step fails).
// Convex corners turning by at least the corner angle are rounded; concave
// corners sharper than the angle limit are kind 1 (angles in radians).
// Reports through the pending error code.
void PrepareContourOffset(const std::string& source, uint8_t side, float distance,
                          float cornerAngle, float angleLimit);

// --- Steps, for the other units of the engine and for tests -------------------------

// DX, DY, steep, slope and direction of entry i toward entry (i + 1) mod n.
void ComputeDerived(TOffsetTable& ring, size_t i);
void ComputeDerived(TOffsetEntryRec& e, double nextX, double nextY);
// Moves the closed ring (last entry = first) by the distance away from the
// offset side.
void ShiftContour(TOffsetTable& ring, uint8_t sideFlag, double distance);
// Moves the corners that turn by more than about 40 degrees by a small,
// growing amount, so that no two corners are exact mirror images.
void JitterCorners(TOffsetTable& ring);
// Classifies the corners of the ring (no closing entry) and rounds the convex
// ones turning by at least the step angle; code 2 when the table would
// overflow.
void ShapeCorners(TOffsetTable& ring, uint8_t sideFlag, float stepAngle, float angleLimit);
// Thins the ring again with the tolerance.
void RethinContourTable(TOffsetTable& ring, float tolerance);
// The ring moved by the distance to the offset side, kind-0 corners joined
// by intersection; widens the engine bounds.
TOffsetTable OffsetContourTable(const TOffsetTable& ring, uint8_t sideFlag, double distance);

// Sizes the grid of swept areas and enters every segment (code 9 when a cell
// is full, 1 on a confirmed Esc).
void BuildSegmentGrid();
// The ascending segment numbers stored in the cells that the swept area of
// the segment (its entry and its offset copy) passes through; code 6 when
// more than 32767.
void CollectSegmentCandidates(const TOffsetEntryRec& segment, const TOffsetEntryRec& offset,
                              std::vector<int32_t>& candidates);
// Frees the grid.
void FreeSegmentGrid();

// The region boundary of every segment into OffsetEngine.Bounds and the index
// into OffsetEngine.Index, both also written to "VekAR6.TMP" and "VekAR5.TMP".
void TraceSegmentRegions();

}  // namespace zarn
