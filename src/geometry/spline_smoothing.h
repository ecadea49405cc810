// Akima smoothing splines: a polyline turned into a smooth curve through
// every input point, one cubic per segment parameterised by its chord
// length, whose end tangents are Akima-weighted averages of the neighbouring
// segment directions. SmoothPointsAkima smooths a whole 3D list in one call;
// SplineSmoothStep is the streaming 2D form a reader feeds point by point.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

constexpr uint16_t kAkimaMaxSubdivisions = 80;

// Stages of a step.
constexpr uint8_t kAkimaStageClose = 0;  // with final: the last segment
constexpr uint8_t kAkimaStagePrime = 4;  // S, A, B, C placed
constexpr uint8_t kAkimaStageNext = 5;   // the next point placed in D

// The window of five points S, A, B, C, D with the directions and lengths
// of the four segments between them and the tangents at B and A.
struct TAkimaWindow3D {
  float Dir[3][4] = {};  // X components of the four directions, then Y, then Z
  float TangentB[3] = {};
  float TangentA[3] = {};
  float Length[4] = {};
  float Coef[3][4] = {};  // per coordinate: constant, linear, quadratic, cubic
  TElementRec S{}, A{}, B{}, C{}, D{};
  uint16_t Count = 0;  // records written by the last step
  uint16_t Subdivisions = 4;
};

struct TAkimaWindow2D {
  float Dir[2][4] = {};
  float TangentB[2] = {};
  float TangentA[2] = {};
  float Length[4] = {};
  float Coef[2][4] = {};
  TElementRec S{}, A{}, B{}, C{}, D{};
  uint16_t Count = 0;
  uint16_t Subdivisions = 4;
};

// (w1 m2 + w2 m3) / (w1 + w2) with w1 = |m4 - m3|, w2 = |m2 - m1|; the mean
// of m2 and m3 when both weights vanish.
float AkimaTangent(float m1, float m2, float m3, float m4);

// The point extrapolated before A (atStart) or after C of the three points.
void EndPhantomPoint(const TElementRec& a, const TElementRec& b, const TElementRec& c,
                     TElementRec& point, bool atStart);

// One step of the 3D window, writing op-12 records into the output from its
// start (at most 2 * subdivisions).
void AkimaStep3D(TAkimaWindow3D& window, TElementRec* output, uint8_t stage, bool final);

// One step of the 2D window, writing op-10 records with the given Z.
void SplineSmoothStep(TAkimaWindow2D& window, TElementRec* output, uint8_t stage, float z,
                      bool final);

// Smooths n points: the first point, then subdivisions (at most 80) records
// per segment. Fewer than three points give the first point only. The
// output must hold 1 + 80 (n - 1) records.
void SmoothPointsAkima(const TElementRec* points, uint16_t n, uint16_t subdivisions,
                       TElementRec* output, int32_t& outputCount);

}  // namespace zarn
