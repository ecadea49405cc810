#include "toolpaths/helix_paths.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using LD = long double;
constexpr LD kTwoPi = 2 * std::numbers::pi_v<long double>;
constexpr size_t kBufferRecords = 1000;

// The buffered, repeat-suppressing writer the path writers share.
class PathWriter {
 public:
  PathWriter(const std::string& name, int16_t colour) : colour_(colour) {
    EnsureFileExists(name);
    Assign(file_, name);
    Reset(file_, kElementRecSize, 2);
    if (!file_.IsOpen()) {
      failed_ = true;
      return;
    }
    Seek(file_, FileSize(file_));
    if (colour_ >= 0) ReliefSetColor(platform::kRop2CopyPen, colour_);
  }
  ~PathWriter() { Close(); }

  bool Failed() const { return failed_; }

  void Write(const TElementRec& r) {
    if (failed_) return;
    if (haveLast_ && (r.Op == last_.Op || r.Op == kOpDraw) && std::fabs(r.X - last_.X) < 0.001f &&
        std::fabs(r.Y - last_.Y) < 0.001f && std::fabs(r.Z - last_.Z) < 0.001f) {
      return;
    }
    buffer_.push_back(r);
    last_ = r;
    haveLast_ = true;
    if (colour_ >= 0) DrawElementRecord(r);
    if (buffer_.size() == kBufferRecords) Flush();
  }

  void Close() {
    if (closed_ || !file_.IsOpen()) return;
    Flush();
    zarn::Close(file_);
    closed_ = true;
  }

 private:
  void Flush() {
    if (buffer_.empty() || failed_) return;
    uint32_t written = 0;
    BlockWrL(file_, buffer_.data(), uint32_t(buffer_.size()), written);
    if (written < buffer_.size()) failed_ = true;
    buffer_.clear();
  }

  TFileVar file_;
  int16_t colour_;
  std::vector<TElementRec> buffer_;
  TElementRec last_{};
  bool haveLast_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace

int32_t WriteHelixPath(const std::string& fileName, char circleMode, int16_t colour, float centreX,
                       float centreY, float startRadius, float endRadius, float startAngle,
                       float angleStep, float radiusPerTurn, float depthPerTurn, float startDepth,
                       float endDepth) {
  LD dr = std::fabs(LD(radiusPerTurn)), dz = std::fabs(LD(depthPerTurn));
  LD r0 = std::max<LD>(startRadius, 0), r1 = std::max<LD>(endRadius, 0);
  const LD step = angleStep;
  if (((dz <= 0 || r0 <= 0.009L) && r0 == r1) || std::fabs(step) <= 0.0015708L ||
      (dr <= 0.009L && dz <= 0.009L)) {
    return 1;
  }
  PathWriter out(fileName, colour);
  if (out.Failed()) return 1;
  const uint8_t op = dz > 0 ? kOpDraw3D : kOpDraw;
  const LD cx = centreX, cy = centreY;
  LD angle = startAngle;
  auto point = [&](uint8_t o, LD radius, LD z) {
    return TElementRec{o, float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)),
                       float(z)};
  };
  out.Write(startDepth == 0 ? point(kOpMove, r0, 0) : point(kOpDraw3D, r0, startDepth));
  const bool shrinking = r1 < r0;
  if (shrinking) dr = -dr;
  const LD rStep = std::fabs(step) * dr / kTwoPi;
  const LD zStep = std::fabs(step) * dz / kTwoPi;
  const bool circleAtStart = circleMode == 'K' || (circleMode == 'E' && !shrinking) ||
                             (circleMode == 'J' && shrinking);
  const bool circleAtEnd = circleMode == 'K' || (circleMode == 'E' && shrinking) ||
                           (circleMode == 'J' && !shrinking);
  LD depth = startDepth;
  auto fullCircle = [&](LD radius) {
    if (radius < 0.1L) return;
    LD turned = 0;
    while (!out.Failed()) {
      turned += std::fabs(step);
      if (turned > kTwoPi + 1e-5L) break;  // float steps may sum a hair past a turn
      angle = std::fmod(angle + step, kTwoPi);
      if (angle < 0) angle += kTwoPi;
      out.Write(point(op, radius, depth));
    }
  };
  LD radius = r0;
  if (circleAtStart) fullCircle(radius);
  radius = r0 + rStep;
  auto radiusInRange = [&] { return shrinking ? radius >= r1 : radius <= r1; };
  while (!out.Failed() && depth <= endDepth && radiusInRange()) {
    angle = std::fmod(angle + step, kTwoPi);
    if (angle < 0) angle += kTwoPi;
    out.Write(point(op, radius, depth));
    radius += rStep;
    depth += zStep;
  }
  // The closing circle runs where the path ended, not one step beyond it
  // (which would cut below the end depth).
  depth -= zStep;
  radius -= rStep;
  if (circleAtEnd) fullCircle(radius);
  out.Close();
  return out.Failed() ? 1 : 0;
}

}  // namespace zarn
