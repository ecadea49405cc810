#include "relief/model/pending_relief_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "geometry/engine_files.h"
#include "relief/model/pending_relief_files.h"

namespace zarn {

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

void ProfileCurveChooser(std::string&, int16_t, uint8_t& exitCode, uint8_t) { exitCode = 4; }

namespace {

constexpr size_t kProfileMaxRecords = 2000;

bool IsProfileHeaderOp(uint8_t op) { return op >= 135 && op <= 139; }

std::string UpperExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return {};
  return name.substr(dot);
}

// The points of the profile file as (op, X, Y).
std::vector<TProfilePointRec> ReadProfilePoints(const std::string& name) {
  std::vector<TProfilePointRec> points;
  const std::string ext = UpperExtension(name);
  if (ext == ".LG1" || ext == ".TMP") {
    std::vector<TElementRec> records = LoadWorkRecords<TElementRec>(name);
    if (records.size() > kProfileMaxRecords) records.resize(kProfileMaxRecords);
    for (const TElementRec& r : records)
      if (!IsProfileHeaderOp(r.Op)) points.push_back(TProfilePointRec{r.Op, r.X, r.Y});
  } else if (ext == ".PLI" || ext == ".Z2R") {
    points = LoadWorkRecords<TProfilePointRec>(name);
    if (points.size() > kProfileMaxRecords) points.resize(kProfileMaxRecords);
    size_t front = 0;
    while (front < points.size() && IsProfileHeaderOp(points[front].Op)) ++front;
    points.erase(points.begin(), points.begin() + std::ptrdiff_t(front));
  }
  return points;
}

}  // namespace

void LoadProfileHeights(const std::string& name, TProfileHeights& heights, float& length,
                        float& endHeight, float& step) {
  const std::vector<TProfilePointRec> p = ReadProfilePoints(name);
  heights.fill(0.0f);
  if (p.empty()) {
    length = 0.0f;
    step = 1.0f;
    endHeight = 0.001f;
    return;
  }
  const size_t count = p.size();
  length = p.back().X;
  const float lastY = p.back().Y;
  endHeight = std::max(lastY, 0.001f);
  step = length / float(kProfileHeightCount - 1);
  size_t i = 1;
  for (int32_t j = 1; j < kProfileHeightCount; ++j) {
    const float x = float(j) * step;
    while (i < count && x > p[i].X) ++i;
    if (i == count) {
      heights[size_t(j)] = endHeight;
    } else {
      const double dx = double(p[i].X) - p[i - 1].X;
      // Points of equal X (a vertical step) take the later height.
      heights[size_t(j)] =
          dx == 0 ? p[i].Y : float(p[i].Y - (double(p[i].X) - x) * (double(p[i].Y) - p[i - 1].Y) / dx);
    }
  }
  heights[0] = heights[1];
}

}  // namespace zarn
