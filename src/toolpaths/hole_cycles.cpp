/*
 * Writes the tool paths for drilled, milled, helical and countersunk holes by appending element
 * records to a path file. The three entry functions at the end subtract the tool radius from the
 * hole radius, so the routines below them work with radii of the tool centre. A hole with no room
 * for the tool to move sideways is pecked by PeckDrill; a wider one is milled from generated
 * circles by MillCircularHole, or by a helix. CountersinkCore chains rings, cone and bore, each
 * starting at the depth where the one before ended.
 */
#include "toolpaths/hole_cycles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/depth_passes.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/toolpath_values.h"
#include "ui/element_display.h"

namespace zarn {

namespace {

// The cycles' records behind the path file, all or nothing; a short write
// leaves the file error pending, so that no part of a path is machined.
void AppendPath(const std::string& fileName, const std::vector<TElementRec>& records) {
  if (!AppendRecordList(fileName, records)) PendingErrorCode = kErrBlock;
}

constexpr uint16_t kHoleTooNarrowText = 1425;
constexpr uint16_t kTooManyPecksText = 27;
constexpr float kFullTurn = 6.2821853f;  // 2 pi less 0.001

void DrawIn(int16_t colour, const TElementRec& r) {
  // A negative colour means that the path is written but not shown.
  if (colour < 0) return;
  SetColorMode(platform::kRop2CopyPen, colour);
  DrawElementRecord(r);
}

}  // namespace

std::vector<TElementRec> WriteCircleRecords(float x, float y, float radius, int16_t colour) {
  std::vector<TElementRec> out;
  out.push_back({kOpMove, x + radius, y, 0.0f});
  DrawIn(colour, out.back());
  double turned = 0.0;
  for (;;) {
    turned += double(kCycleAngleStep);
    const TElementRec r{kOpDraw, float(x + radius * std::cos(turned)),
                        float(y + radius * std::sin(turned)), 0.0f};
    out.push_back(r);
    DrawIn(colour, r);
    // The angle is a running sum that rounding can leave just under a full turn; the 0.001 taken
    // off the limit stops the circle there instead of adding another step. The last point is
    // computed, not copied from the first.
    if (turned > double(kFullTurn)) break;
  }
  return out;
}

void PeckDrill(const std::string& fileName, int16_t toolIndex, uint8_t recordType, float x,
               float y, float startDepth, float finalDepth, float infeed, float retract,
               float feedPercent) {
  // Pecks from startDepth to finalDepth, depths counted positive downwards. Start 0, final 5,
  // infeed 2 and retract 1 cut to 2, go back to 1, return to 1.8, cut to 4, go back to 3, return
  // to 3.8 and cut to 5. Record types 2 and 3 finish at depth 0; the others stay at the bottom.
  TToolRec tool{};
  GetToolRec(tool, toolIndex);
  const float plunge = tool.PlungeFeed;
  float feed = plunge;
  const float firstFeed = plunge * feedPercent / 100.0f;
  const float fastFeed = 2.0f * plunge;
  const uint8_t moveOp = recordType == 3 ? uint8_t(kOpMove3D) : uint8_t(kOpDraw3D);
  std::vector<TElementRec> out;
  // Depths are held at 0 or below the surface: a retract of 3 from depth 2 stops at 0.
  auto put = [&](uint8_t op, float z) { out.push_back({op, x, y, z < 0.0f ? 0.0f : z}); };
  auto changeFeed = [&](float f) {
    // feed holds the last value in force, so the pair of feed records is written only on a change.
    if (f == feed) return;
    feed = f;
    out.push_back({150 + 5, 0.0f, 0.0f, f});
    out.push_back({150 + 6, f, tool.PlungeDepth, tool.ClearanceHeight});
  };
  // An infeed that cannot advance would peck forever.
  if (!(infeed > 0.0001f)) infeed = std::max(finalDepth - startDepth, 0.0001f);
  put(kOpMove, 0.0f);
  float z = startDepth;
  bool first = true;
  // A rest of 0.0002 or less is not worth another peck and would otherwise come from rounding. A
  // start at or past the final depth gives no cut at all.
  while (z + 0.0002f < finalDepth) {
    // The limit ends the pecking with a warning; what was collected so far is still appended, so
    // the hole then stops above the final depth.
    if (out.size() > kPeckRecordsMax) {
      ShowWarning(GetText(kTooManyPecksText, -39));
      break;
    }
    if (first) {
      if (recordType == 2) put(kOpDraw3D, 0.0f);
      z = std::min(z + infeed, finalDepth);
      changeFeed(firstFeed);
      put(kOpDraw3D, z);
      first = false;
      continue;
    }
    // Type 2 retracts with drawn records, which follow the feed, so it doubles the feed here and
    // goes back to the plunge feed before the next cut.
    if (recordType == 2) changeFeed(fastFeed);
    put(moveOp, z - retract);
    put(moveOp, z - 0.2f);
    z = std::min(z + infeed, finalDepth);
    changeFeed(plunge);
    put(kOpDraw3D, z);
  }
  if (recordType == 2 || recordType == 3) {
    if (recordType == 2) changeFeed(fastFeed);
    put(moveOp, 0.0f);
  }
  AppendPath(fileName, out);
}

void MillCircularHole(const std::string& fileName, char passMode, int16_t colour, float x,
                      float y, float roughRadius, float finishRadius, float startDepth,
                      float roughDepth, float fullDepth, float infeed, float rampAngle,
                      float retract, int16_t toolIndex, float feedPercent, uint8_t recordType) {
  // There is no room for a roughing circle, so the centre is pecked to the rough depth and one
  // finishing circle follows at full depth.
  if (roughRadius <= 0.01f) {
    PeckDrill(fileName, toolIndex, recordType, x, y, startDepth, roughDepth, infeed, retract,
              feedPercent);
    std::vector<TElementRec> circle = WriteCircleRecords(x, y, finishRadius, colour);
    std::vector<TElementRec> out;
    for (TElementRec r : circle) {
      // The circle's opening move becomes a cut too, so the tool goes from the pecked centre
      // straight out to the circle. Repeated points are dropped; a finish radius of 0 leaves a
      // single record.
      r.Op = kOpDraw3D;
      r.Z = fullDepth;
      if (!out.empty() && out.back().X == r.X && out.back().Y == r.Y && out.back().Z == r.Z)
        continue;
      out.push_back(r);
    }
    AppendPath(fileName, out);
    return;
  }
  const std::vector<TElementRec> rough = WriteCircleRecords(x, y, roughRadius, colour);
  const std::vector<TElementRec> finish = WriteCircleRecords(x, y, finishRadius, colour);
  EnsureFileExists(fileName);
  int16_t h = 0;
  OpenElementFile(fileName, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  TDepthPassParams p;
  p.StartDepth = startDepth;
  p.FinalDepth = roughDepth;
  p.FullDepth = fullDepth;
  p.Infeed = infeed;
  p.RampAngle = rampAngle;
  // Negative for a hole, since the rough circle is the smaller one: rough 4 and finish 5 give -1.
  p.Allowance = roughRadius - finishRadius;
  p.PassMode = passMode;
  p.StayDown = true;
  p.Direction = true;
  WriteDepthPasses(rough.data(), int32_t(rough.size()), finish.data(), int32_t(finish.size()), h,
                   p);
  CloseFile(h);
}

void CountersinkCore(const std::string& fileName, int16_t colour, int16_t toolIndex, float x,
                     float y, float t, float c, float a, float b, float fullDepth,
                     float toolRadius, float allowance, float infeed, float rampAngle,
                     float retract, float feedPercent) {
  if (t > 0.0f) {
    if (!(infeed > 0.0001f)) infeed = t;
    float level = 0.0f;
    bool firstLevel = true;
    while (t - 0.0001f > level) {
      const float before = level;
      // Clears the counterbore level by level; t = 5 with infeed 2 gives 2, 4 and 5. If the infeed
      // is too small to change the float at all, the level jumps to t, as the loop would never end
      // otherwise.
      level = level + infeed > level ? std::min(level + infeed, t) : t;
      if (WriteRingPath(fileName, colour, true, x, y, b, c, kCycleAngleStep, toolRadius, level,
                        level, rampAngle, (level - before) / 2.0f, firstLevel ? 0 : 1) != 0) {
        return;
      }
      firstLevel = false;
    }
  } else {
    AppendPath(fileName, {{kOpMove, x, y, 0.0f}});
  }
  float k = 0.0f;
  // The limits are 0.1 and 89.9 degrees, measured from the hole axis; beyond them there is no cone
  // and the tangent would be useless. c = 6, b = 3 and 45 degrees give a cone depth k of 3.
  if (a > 0.0017453f && a < 1.5690510f) {
    k = (c - b) / std::tan(a);
    if (k > 0.0f) {
      const float sa = std::sin(a), ca = std::cos(a);
      // Each turn advances 0.2 along the cone's flank, split into radius and depth by sine and
      // cosine, and the first turn starts 0.1 down the slope. At 45 degrees both parts are about
      // 0.141 per turn.
      if (WriteHelixPath(fileName, 'J', colour, x, y, c - 0.1f * sa, b, 0.0f, kCycleAngleStep,
                         0.2f * sa, 0.2f * ca, t + 0.1f * ca, t + k) != 0) {
        return;
      }
    } else {
      k = 0.0f;
    }
  }
  // Cuts what remains of the bore below the cone. Only a b of exactly 0 is pecked here; a small
  // positive one goes through MillCircularHole, which has its own limit for the rough radius.
  if (t + k < fullDepth) {
    if (b != 0.0f) {
      const float rough = std::max(b - toolRadius * allowance / 100.0f, 0.0f);
      MillCircularHole(fileName, 'L', colour, x, y, rough, b, t + k, fullDepth, fullDepth, infeed,
                       rampAngle, retract, toolIndex, feedPercent, 1);
    } else {
      PeckDrill(fileName, toolIndex, 1, x, y, t + k, fullDepth, infeed, retract, feedPercent);
    }
  }
}

void WriteDrillHole(const TElementRec& point, TToolRec& tool, int16_t colour, float holeRadius,
                    float toolRadius) {
  const float g = holeRadius - toolRadius;
  if (g < 0.0f) {
    ShowError(kHoleTooNarrowText);
    return;
  }
  // tool is the caller's record, so the replaced pass depth stays there after the call. Below 0.1
  // the whole depth is taken in one pass.
  if (tool.PassDepth < 0.1f) tool.PassDepth = tool.PlungeDepth;
  if (g < 0.01f) {
    PeckDrill(kCycleFile, 1, 1, point.X, point.Y, 0.0f, tool.PlungeDepth, tool.PassDepth, tool.BrZ,
              100.0f);
    return;
  }
  const float allowance = tool.Sof;
  // The allowance is a percentage of the tool radius at the wall and of the plunge depth at the
  // floor. Hole radius 10, tool radius 3 and 10 percent give g = 7, a rough radius of 6.7 and
  // roughing to 90 percent of the depth.
  const float h = std::max(g - toolRadius * allowance / 100.0f, 0.0f);
  MillCircularHole(kCycleFile, allowance == 0.0f ? 'K' : 'L', colour, point.X, point.Y, h, g, 0.0f,
                   (1.0f - allowance / 100.0f) * tool.PlungeDepth, tool.PlungeDepth,
                   tool.PassDepth, ReadToolpathValues().RampAngle, tool.BrZ, 1, 100.0f, 1);
}

void WriteSpiralDrillHole(const TElementRec& point, TToolRec& tool, int16_t colour,
                          float holeRadius, float depthPerTurn, float circleSetting,
                          float toolRadius) {
  const float g = holeRadius - toolRadius;
  if (g < 0.0f) {
    ShowError(kHoleTooNarrowText);
    return;
  }
  // The radius stays constant and the negative step turns clockwise. With setting 2 a full circle
  // is added at the bottom, which levels the floor left sloping by the helix.
  WriteHelixPath(kCycleFile, circleSetting == 2.0f ? 'J' : 'N', colour, point.X, point.Y, g, g,
                 0.0f, -kCycleAngleStep, 0.0f, depthPerTurn, 0.0f, tool.PlungeDepth);
  // The path ends with a cut to the centre at full depth. When g is too small for a helix,
  // WriteHelixPath writes nothing and this plunge alone makes the hole.
  const TElementRec plunge{kOpDraw3D, point.X, point.Y, tool.PlungeDepth};
  AppendPath(kCycleFile, {plunge});
  DrawIn(colour, plunge);
}

void WriteCountersink(const TElementRec& point, TToolRec& tool, int16_t colour,
                      float counterboreDepth, float counterboreRadius, float coneAngle,
                      float boreRadius, float toolRadius) {
  const float b = boreRadius - toolRadius;
  if (b < 0.0f) {
    ShowError(kHoleTooNarrowText);
    return;
  }
  const float c = counterboreRadius - toolRadius;
  if (tool.PassDepth < 0.1f) tool.PassDepth = tool.PlungeDepth;
  // The radii handed on are those of the tool centre, and the cone angle changes from degrees to
  // radians here.
  CountersinkCore(kCycleFile, colour, 1, point.X, point.Y, counterboreDepth, c,
                  float(coneAngle * std::numbers::pi / 180.0), b, tool.PlungeDepth, toolRadius,
                  tool.Sof, tool.PassDepth, ReadToolpathValues().RampAngle, tool.BrZ, 100.0f);
}

}  // namespace zarn
