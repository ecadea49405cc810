/*
 * Gives hatch lines a depth that depends on how far each point lies from a contour. The hatch is
 * read from a given file or made first through a hook, then each line is sampled, the distance to
 * the stored contour is looked up in the depth profile, and the points are written as 3D draws.
 * Samples of equal depth are merged, so a level stretch needs only its two ends. PendingErrorCode
 * is cleared at the start and afterwards holds an Esc, a hatching error or a failed write.
 */
#include "geometry/depth_hatching.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"

namespace zarn {

// Both hooks may be unset and are tested before use. Without the first the profile keeps its
// default values, and without the second no hatch lines can be made.
ProfileHeightsLoader LoadProfileHeightsHook;
ContourHatcher HatchContoursHook;

namespace {

constexpr int32_t kMinContourRecords = 4;
constexpr int16_t kHatchDrawColour = 13;
constexpr size_t kContourBlock = 5000;
constexpr size_t kOutputBlock = 500;
constexpr size_t kEscEvery = 1000;
constexpr float kNoDepth = -9999.0f;

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// The contour points in the order of the file: a move is kept only with the
// draw that follows it, a draw only where it leaves the previous record.
// False when Esc was confirmed.
bool ReadContourStore(const std::string& name, std::vector<TElementRec>& store) {
  const std::vector<TElementRec> records = LoadRecordList(name);
  bool pendingMove = false;
  TElementRec move{};
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && i % kContourBlock == 0 && CheckEscAbort()) return false;
    const TElementRec& r = records[i];
    if (r.Op == kOpMove) {
      pendingMove = true;
      move = r;
    } else if (IsDrawOp(r.Op)) {
      if (pendingMove) {
        store.push_back(move);
        store.push_back(r);
        // The comparison is with the previous record of the file, whatever its op, and not with
        // the last one stored.
        pendingMove = false;
      } else if (i > 0 && (r.X != records[i - 1].X || r.Y != records[i - 1].Y)) {
        store.push_back(r);
      }
    }
  }
  return true;
}

// Distance from (x, y) to the nearest stored point or segment, at most the
// profile length.
float ContourDistance(const std::vector<TElementRec>& store, float limit, float x, float y) {
  // Starting from the squared limit caps the result, so an empty store gives the limit itself.
  // Squares are compared throughout and the root is taken once at the end.
  float best = limit * limit;
  for (size_t i = 0; i < store.size(); ++i) {
    const float dx = store[i].X - x, dy = store[i].Y - y;
    // The points are tested as well as the segments, because beside an outer corner the
    // perpendicular foot can miss both neighbouring segments.
    best = std::min(best, dx * dx + dy * dy);
    if (i == 0 || store[i].Op == kOpMove) continue;
    bool inside = false;
    const float d = PerpendicularDistanceSq(PointXY{store[i - 1].X, store[i - 1].Y},
                                            PointXY{store[i].X, store[i].Y}, x, y, inside);
    // For the segment (0, 0)-(10, 0) and the point (4, 3) the ends give 25 and 45 and the
    // perpendicular 9, so the distance is 3.
    if (inside) best = std::min(best, d);
  }
  return std::sqrt(best);
}

// Output through a buffer of 500 records, drawn as it goes.
class DepthWriter {
 public:
  // There is no flush on destruction, so the user must call Flush after the last record.
  explicit DepthWriter(const std::string& target) : target_(target) { buffer_.reserve(kOutputBlock); }
  void Write(uint8_t op, float x, float y, float z) {
    const TElementRec r{op, x, y, z};
    buffer_.push_back(r);
    DrawElementSimple(r);
    if (buffer_.size() == kOutputBlock) Flush();
  }
  void Flush() {
    // A short write stops the engine like any failed write of its output.
    if (!buffer_.empty() && !AppendRecordList(target_, buffer_))
      PendingErrorCode = kWorkFileWriteFailed;
    buffer_.clear();
  }

 private:
  std::string target_;
  std::vector<TElementRec> buffer_;
};

bool IsPointFileName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".Z2R" || ext == ".PLI";
}

std::vector<TElementRec> LoadHatchRecords(const std::string& name) {
  if (!IsPointFileName(name)) return LoadRecordList(name);
  std::vector<TElementRec> out;
  // These records get Z 0 throughout, so the sampling below uses the flat step for them.
  for (const TProfilePointRec& p : LoadWorkRecords<TProfilePointRec>(name))
    out.push_back(TElementRec{p.Op, p.X, p.Y, 0.0f});
  return out;
}

}  // namespace

float TDepthProfile::DepthAt(float d) const {
  // Covers a profile that was not loaded as well, and keeps the division below from a zero step.
  if (d >= Length || Step <= 0.0f) return EndHeight;
  // The profile is a staircase without interpolation: with a step of 0.5, a distance of 1.7 gives
  // 3.4 and reads height 3. Neighbouring samples therefore often have exactly equal depths.
  const int64_t j = int64_t(d / Step);
  return Heights[size_t(std::clamp<int64_t>(j, 0, kDepthProfileHeights - 1))];
}

bool HatchContourFile(const std::string& contourFile, float lineStep) {
  if (RecordCountQuiet(contourFile) < kMinContourRecords) return false;
  if (!HatchContoursHook) return false;
  CopyElementsToPoints(contourFile, kDepthHatchPointsFile, false);
  const uint8_t code =
      HatchContoursHook(kDepthHatchPointsFile, kDepthHatchLinesFile, kHatchDrawColour, lineStep,
                        0.1f * lineStep);
  // Codes of the hatcher are moved up by 20, so 3 is reported as 23, apart from the 1 that stands
  // for Esc.
  if (code != 0) PendingErrorCode = 20 + int32_t(code);
  return code == 0;
}

void HatchWithDepthProfile(const std::string& contourFile, const std::string& hatchFile,
                           const std::string& target, float samplingLength, float lineStep) {
  ClearStatusLine();
  PendingErrorCode = 0;
  std::string lines = hatchFile;
  if (lines.empty()) {
    // A file too small to hatch leaves no lines, not those of an earlier run.
    if (!HatchContourFile(contourFile, lineStep)) return;
    lines = kDepthHatchLinesFile;
  }
  std::vector<TElementRec> store;
  if (!ReadContourStore(contourFile, store)) {
    PendingErrorCode = 1;
    return;
  }
  TDepthProfile profile;
  if (LoadProfileHeightsHook)
    LoadProfileHeightsHook(kDepthProfileFile, profile.Heights, profile.Length, profile.EndHeight,
                           profile.Step);
  const std::vector<TElementRec> hatch = LoadHatchRecords(lines);
  auto depthAt = [&](float x, float y) {
    return profile.DepthAt(ContourDistance(store, profile.Length, x, y));
  };

  DepthWriter out(target);
  // The colour must be set before the loop, since the writer draws each record at once.
  ReliefSetColor(platform::kRop2CopyPen, LayerColour(CurrentLayer));
  OpenProgressBar(int32_t(hatch.size()));
  // The extra 1 percent keeps a line of an exact multiple from getting one piece too many. With
  // sampling length 0.5 and line step 1, a reach of 2 gives 2 / 0.505 = 3.96, so k is 3 and the
  // line has four pieces of 0.5.
  const float flat = 1.01f * samplingLength * lineStep;
  const float steep = 1.01f * samplingLength / 2.0f;
  TElementRec prev{};
  bool havePrev = false;
  for (size_t i = 0; i < hatch.size(); ++i) {
    if ((i + 1) % kEscEvery == 0) {
      AdvanceProgressBar(int32_t(kEscEvery));
      if (CheckEscAbort()) {
        PendingErrorCode = 1;
        // Leaving the loop still flushes, so the lines finished before Esc stay in the target.
        break;
      }
    }
    const TElementRec& r = hatch[i];
    if (r.Op == kOpMove) {
      // The move is made at height 0, and a draw at the same place then goes to the depth there.
      out.Write(kOpMove, r.X, r.Y, 0.0f);
      out.Write(kOpDraw3D, r.X, r.Y, depthAt(r.X, r.Y));
    } else if (IsDrawOp(r.Op) && havePrev) {
      const float dx = r.X - prev.X, dy = r.Y - prev.Y;
      const float reach = std::max(std::fabs(dx), std::fabs(dy));
      if (reach > 0.0f) {
        const float b = r.Z != prev.Z ? steep : flat;
        const int64_t k = b > 0.0f ? int64_t(reach / b) : 0;
        // This value differs from the profile depths in use, so the first sample of a segment is
        // written.
        float last = kNoDepth;
        bool held = false;
        float hx = 0, hy = 0;
        for (int64_t j = 1; j <= k + 1; ++j) {
          const float t = float(double(j) / double(k + 1));
          const float x = prev.X + t * dx, y = prev.Y + t * dy;
          const float d = depthAt(x, y);
          // Writes a sample when the depth changes, preceded by the last held one of the old
          // depth, so that the step does not become a long slope. Depths -1, -1, -1, -2, -2 write
          // samples 1, 3, 4 and 5.
          if (d != last) {
            if (held) out.Write(kOpDraw3D, hx, hy, last);
            held = false;
            out.Write(kOpDraw3D, x, y, d);
            last = d;
          } else {
            held = true;
            hx = x;
            hy = y;
          }
        }
        if (held) out.Write(kOpDraw3D, hx, hy, last);
      }
    }
    // Other ops leave the previous point alone, so a line continues across them.
    if (r.Op == kOpMove || IsDrawOp(r.Op)) {
      prev = r;
      havePrev = true;
    }
  }
  out.Flush();
  ClearProgressBar();
}

}  // namespace zarn
