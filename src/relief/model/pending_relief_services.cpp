#include "relief/model/pending_relief_services.h"

#include <cmath>

namespace zarn {

bool MergeReliefObject(int32_t, uint8_t) { return false; }

void RotatePointTwoPlanes(float& x, float& y, float& z, float tilt, float turn, float centreX,
                          float centreY, float centreZ) {
  if (tilt == 0 && turn == 0) return;
  double dx = double(x) - centreX, dy = double(y) - centreY, dz = double(z) - centreZ;
  const double c1 = std::cos(turn), s1 = std::sin(turn);
  const double rx = dx * c1 - dy * s1, ry = dx * s1 + dy * c1;
  const double c2 = std::cos(tilt), s2 = std::sin(tilt);
  const double ty = ry * c2 - dz * s2, tz = ry * s2 + dz * c2;
  x = float(rx + centreX);
  y = float(ty + centreY);
  z = float(tz + centreZ);
}

void ShowCurrentReliefInfo(uint8_t) {}
void CloseReliefInfo() {}

void ProfileCurveChooser(std::string&, int16_t, uint8_t& exitCode, uint8_t) { exitCode = 4; }

bool SaveReliefCommand() { return false; }

}  // namespace zarn
