// Stones along contours: the walk that sets stones at a spacing along one
// contour, the stone list they are collected in, the overlap rule that
// thins stones lying closer than the stone diameter, and the output of the
// kept stones as stone points into a layer file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "signs/rhinestone/rhinestone_params.h"

namespace zarn {

// One entry of the stone list; a weight of -1 marks a stone the overlap
// rule deleted.
struct TStoneRec {
  float X;
  float Y;
  float Weight;
};

inline constexpr int32_t kStoneListMax = 200000;
inline constexpr int32_t kContourStonesMax = 200000;
inline constexpr int16_t kTextTooManyStones = 1097;
inline constexpr int16_t kTextSpacingShrunk = 3954;

// What the walk along one contour ran into.
struct TStoneWalk {
  bool TooMany = false;  // stopped after kContourStonesMax points
  bool Shrunk = false;   // the growing spacing fell to 1 % of the distance
};

// Sets op-10 points along the contour's points (their Z becomes the running
// length) into out. Mode 0 steps by the distance; modes 1 to 3 fit a whole
// number of gaps into the length (nearest; cut; cut plus one unless within
// 0.05 of a whole number). A growth factor off 1 by more than 0.001 adds
// growth - 1 to the spacing after each stone and counts as mode 0.
TStoneWalk PlaceStonesAlongContour(std::vector<TElementRec>& points, float growth, float distance,
                                   int16_t mode, std::vector<TElementRec>& out);

// The stone list: at most kStoneListMax stones; Full once a stone was
// refused.
struct TStoneList {
  std::vector<TStoneRec> Stones;
  bool Full = false;
  // False (and Full set) when the list has no room left.
  bool Add(float x, float y);
};

// Adds the emitted points as stones of weight 1; the last one is left out
// when it lies within 0.01 of the first (a closed contour).
void CollectStones(const std::vector<TElementRec>& emitted, TStoneList& list);

// Stones along every contour of the records (a move starts a contour, draw
// records extend it, other records are skipped), each contour walked on its
// own. Warning 1097 once when a walk or the list overflows (the list then
// takes no more), warning 3954 once per contour whose spacing shrank.
void PlaceStonesAlongContours(const std::vector<TElementRec>& records, float distance,
                              int16_t mode, float growth, TStoneList& list);

// The overlap rule: a stone is deleted when any later stone in the list
// lies closer than the diameter, whether or not that later stone is deleted
// itself. Built on a grid of cells of the diameter's size.
void RemoveOverlappingStones(std::vector<TStoneRec>& stones, float diameter);
// The same rule by comparing every pair; the reference of the grid form.
void RemoveOverlappingStonesPairwise(std::vector<TStoneRec>& stones, float diameter);

// Appends an op-11 and an op-10 record (Z 0) for every stone of positive
// weight to the layer file; nothing when none is kept. All or nothing:
// false (text 8 shown, the layer as it was) when they could not be written.
bool AppendStonesToLayer(const std::vector<TStoneRec>& stones, const std::string& layerFile);

// Stones along the contours of the file at the record's distance, spacing
// mode and growth, thinned by its diameter, appended to the layer file;
// false as AppendStonesToLayer.
bool LayStonesAlongFile(const TRhinestoneParamRec& p, const std::string& contourFile,
                        const std::string& layerFile);

}  // namespace zarn
