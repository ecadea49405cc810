// The four probing dialogs that find a work piece's centre from probed edge
// points: a rectangle from its four sides, a rectangle from two X sides and
// one Y side with a known offset, a circle from three outside points, and a
// bore from three directions probed from one point inside it.
#pragma once

#include <cstdint>

#include "machine/machine_record.h"

namespace zarn {

enum class ProbeShape : uint8_t { kRectangle, kRectangleOffset, kCircle, kInnerCircle };

// What one open dialog has measured. Kept apart from the window so that the
// centre computation can be followed step by step.
struct TProbeMeasureRec {
  ProbeShape Shape = ProbeShape::kRectangle;
  uint8_t Flags = 0;          // bit n - 1: side or point n measured
  float EdgeX[4] = {0, 0, 0, 0};
  float EdgeY[4] = {0, 0, 0, 0};
  float CentreX, CentreY, Radius;
  bool Collinear = false;     // the last three circle points lay on one line
  TProbeMeasureRec();
};

// The number of sides or points of a shape (4 or 3).
int ProbeSideCount(ProbeShape shape);
// The start point (X, Y, Z) of side or point n (1-based) in the record.
void GetProbeStart(const TMachineRec& machine, ProbeShape shape, int side, float (&xyz)[3]);
void SetProbeStart(TMachineRec& machine, ProbeShape shape, int side, const float (&xyz)[3]);
// The probing angle of side or point n in the drawing's frame.
float ProbeSideAngle(const TMachineRec& machine, ProbeShape shape, int side);

// Stores the outcome of one probe of side or point n and computes the
// centre again. A probe that did not touch (or a cancelled teach) leaves
// the side not measured and computes nothing from it.
void StoreProbeResult(TProbeMeasureRec& m, const TMachineRec& machine, int side, bool touched,
                      float x, float y);

// The dialogs: centre X and/or Y of what was measured, kProbeNoValue for
// what was not. The probing set-up typed or taught stays in the record.
void ProbeRectangleDialog(TMachineRec& machine, float& resultX, float& resultY);
void ProbeRectangleOffsetDialog(TMachineRec& machine, float& resultX, float& resultY);
void ProbeCircleDialog(TMachineRec& machine, float& resultX, float& resultY);
void ProbeInnerCircleDialog(TMachineRec& machine, float& resultX, float& resultY);

}  // namespace zarn
