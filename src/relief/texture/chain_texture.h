// The chain texture ("RKETTE"): interlocking links laid along every picked
// contour, alternately flat (an oval ring, optionally with a stud bar) and
// upright (a bar whose top rises toward its middle), each of a wire whose
// cross-section is a standard profile. The link size can be fitted so that
// a whole, even number of links fills each contour.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

struct TChainParams {
  float Radius = 3;      // R, to the wire's centre line
  float Straight = 2;    // L, the straight part of a link
  float Wire = 0.5f;     // s, the wire profile's value
  float Stud = 0.5f;     // m, the stud bar's share of s; 0 none
  int16_t Upright = 2;   // side view of an upright link: 1 level, 2 ramps, 3 round
  int16_t Fitting = 1;   // 0 none, 1 round, 2 down, 3 up to an even link count
};

// The pitch of one contour and the link radius and straight length fitted
// to it; a contour too short for any link gets a pitch of 0.
struct TChainFit {
  double Pitch = 0, Radius = 0, Straight = 0;
};
TChainFit FitChainPitch(const TElementRec* contour, int32_t count, const TChainParams& p);

// The records of the three sweep passes: flat links, stud bars, upright links.
struct TChainLinks {
  std::vector<TElementRec> Flat, Studs, Upright;
};
// The links of one contour (ops 10 and 12 draw, the first record starts it),
// the first flat and the next upright in turn; each drawn at once.
void PlaceChainLinks(const TElementRec* contour, int32_t count, double linkLength,
                     const TChainParams& p, TChainLinks& links);

void ChainCommand(uint8_t isNew);
void RecomputeChain(int32_t n);
// Builds and merges the chain over the contours of VekAR1.TMP; refuses
// (pending error code 1) fewer than 2 records, R < 0.1, s < 0.05, s > R / 3.
void ComputeChain(int16_t upright, int16_t fitting, uint8_t mode, float radius, float straight,
                  float wire, float stud, float base, int16_t wireKind, uint8_t show);
// The same into a caller's raster, without the merge.
void ChainRaster(TReliefRaster& raster, const TChainParams& p, float base, int16_t wireKind,
                 uint8_t show);

}  // namespace zarn
