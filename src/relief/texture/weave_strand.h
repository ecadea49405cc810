// The strand paths of the weave textures: the selected lines turned into a
// block of element records whose Z is the strand's height offset.
//
// Ops of a strand path: 12 a drawn strand point (Z the offset, positive
// raised), 27 a pen-up move to the next contour (Z the offset there), 11 a
// contour restart at the same point (its Z is no offset).
//
// The kernels report failures only in the relief state word: 2 fewer than
// two records, 3 more than one contour where one is needed (or no room for
// a zone), 1105 nothing to weave, 1 stopped with Esc or the record limit
// reached (the path then ends there).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The most records a strand path or a spiral path grows to: 20,000,000
// (tests lower it to reach it with a small path).
extern int32_t StrandRecordLimit;

// Crossing modes, forms and run-out ends of the weave kernel.
inline constexpr int32_t kCrossNone = -1, kCrossMiddle = 0, kCrossNearest = 1, kCrossAll = 2,
                         kCrossAdaptive = 3;
inline constexpr int32_t kStepRamp = 0, kCubicRamp = 5, kLinearRamp = 129;

struct TWeaveKernelParams {
  int32_t CrossingMode = kCrossAll;
  int32_t CrossingKind = kCubicRamp;
  int32_t CrossingForm = 1;
  TElementRec Position{kOpDraw, 0, 0, 0};
  float H0 = 0;               // the strand's own height
  float H = 0;                // raised height
  float W = 20, I = 1, R = 15;
  int32_t RunOutKind = kCubicRamp;
  int32_t RunOutEnds = 3;     // 0 none, 1 starts, 2 ends, 3 both
  int32_t Segments = 40;
};

// Writes each record's path position into its Z (the first gets 0);
// several is true when a record after the first has op 11.
void AccumulatePathLength(std::vector<TElementRec>& records, int32_t n, double& total,
                          bool& several);

// One crossing entry of the kernel: kind 1 over, 2 under; its path position.
struct TWeaveCrossing {
  uint8_t Kind;
  float Position;
};
// Every crossing of drawn segments i < j - 1 (input with path positions in
// Z), in the order of the all-pairs search: i ascending, then j ascending;
// two entries per crossing. alternate flips the first passage's kind after
// each crossing. False when stopped with Esc (list emptied).
bool FindLineCrossings(const std::vector<TElementRec>& input, int32_t n, bool firstOver,
                       bool alternate, std::vector<TWeaveCrossing>& list);
// The same by comparing every pair (the reference the faster search keeps).
bool FindLineCrossingsAllPairs(const std::vector<TElementRec>& input, int32_t n, bool firstOver,
                               bool alternate, std::vector<TWeaveCrossing>& list);

// The weave strand: the input's Z is overwritten with path positions.
void BuildWeaveStrandPath(std::vector<TElementRec>& input, int32_t n,
                          std::vector<TElementRec>& output, int32_t& outCount,
                          const TWeaveKernelParams& p);

// The three-zone strand of one line: zone heights (factor - 1) x h0, the
// middle zone L long centred at total x position M, S-shaped transitions.
struct TZoneParams {
  float H0 = 0;
  float L = 5;
  float TransitionA = 0.5f, HeightA = 1;
  float PositionM = 0.5f, HeightM = 2;
  float TransitionE = 0.5f, HeightE = 1;
  int32_t Segments = 20;
};
void BuildZoneStrandPath(std::vector<TElementRec>& input, int32_t n,
                         std::vector<TElementRec>& output, int32_t& outCount,
                         const TZoneParams& p);

}  // namespace zarn
