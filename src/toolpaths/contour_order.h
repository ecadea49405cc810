// The order in which the tool visits the contours of a layer: an automatic
// order for the shortest rapid travel (five candidate orders measured
// against the file's own), the order by nesting, manual moves of a picked
// contour, the whole order reversed, and the menu of command 645 with the
// running numbers drawn at the contour starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/contour_index.h"

namespace zarn {

// Reorders the contours of the file for the shortest rapid travel; the
// pending error code is 0 on success, else the index status (the file then
// keeps its order), 1104 after the error box for a point whose X or Y is
// not finite (the order kept too) or 1 after a confirmed Esc.
void ContourAutoOrder(const std::string& fileName);
// Reorders the closed contours by nesting, open contours kept: mode 0 inner
// before outer (the open ones first), mode 1 level by level from the
// outside, each level one chain with pen-up links.
void ContourTreeSort(const std::string& fileName, uint8_t mode);
// Writes the contours in reverse order; more than 65,536 contours set the
// pending error code 101 and leave the file as it is. False only when the
// new order could not be written (the file keeps its old content).
bool ReverseContourOrder(const std::string& fileName);
// Asks for a point and swaps the contour there with the one before it
// (direction 0) or after it (direction 1).
void StepPickedContour(const std::string& fileName, uint8_t direction);
// Asks for a point and moves the nearest contour of the current layer to
// the front (direction 1) or the end (0) of the layer file.
void MovePickedContour(uint8_t direction);
// Draws the running number of every contour at its start point.
void DrawContourNumbers(const std::string& fileName);
// Reorders the path of toolpath layer 10 with the file of toolpath layer n
// as the obstacles of the linking.
void ReorderToolpathLayer(int16_t layer, int16_t colour, float linkDistance);
// Command 645.
void ToolpathOrderMenu();

// --- The choices, for tests and the benchmark -----------------------------------------

// The five candidate orders of ContourAutoOrder over index entries (grid
// sweep, bottom to top, left to right, from the upper-left corner, nearest
// neighbour), each a permutation of the entry numbers. CandidateOrder sorts
// and searches a grid; CandidateOrderByScan chooses each step by scanning
// every contour left, as the order is defined. Both give the same order.
std::vector<int32_t> CandidateOrder(int candidate, const std::vector<TContourEntryRec>& entries,
                                    const TBoxRec& extents);
std::vector<int32_t> CandidateOrderByScan(int candidate,
                                          const std::vector<TContourEntryRec>& entries,
                                          const TBoxRec& extents);
// The rapid travel of an order: the sum of the distances from each
// contour's end to the next one's start, each worked in double and added
// to a single-precision sum.
float OrderTravel(const std::vector<TContourEntryRec>& entries, const std::vector<int32_t>& order);
// The parent of every closed contour: the number of the contour that most
// closely encloses it, -1 for none (ties to the lower number). The first
// visits only the contours whose height range holds the line; the second
// tests every pair. Both give the same parents.
std::vector<int32_t> ContourParents(const std::vector<TElementRec>& records,
                                    const std::vector<TContourEntryRec>& entries);
std::vector<int32_t> ContourParentsByScan(const std::vector<TElementRec>& records,
                                          const std::vector<TContourEntryRec>& entries);

}  // namespace zarn
