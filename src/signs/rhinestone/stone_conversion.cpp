/*
 * Turns a layer of stone points into cutting data, either a circle about each stone or a drilling
 * cycle at it. Both ways load the whole layer first, refuse it when it holds anything besides
 * stones, and replace the layer file in one go at the end. The circles are built in memory from
 * one template, while the drilling block grows in a scratch file: header, cycles, then the header
 * patched with box and end position.
 */
#include "signs/rhinestone/stone_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/stone_points.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/hole_cycles.h"
#include "toolpaths/settings_fields.h"
#include "ui/element_drawing.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;
// The layer is rebuilt here and renamed over it once complete.
constexpr const char* kStoneScratch = "VekARS1.TMP";

}  // namespace

std::vector<TElementRec> StoneCircleTemplate(float diameter) {
  const float r = diameter / 2;
  std::vector<TElementRec> out{TElementRec{kOpMove, r, 0.0f, 0.0f}};
  std::array<TElementRec, 1000> buffer{};
  uint16_t count = 0;
  ArcPoints(r, 0.0f, 0.0f, r, r, 0.0f, float(2 * std::numbers::pi), buffer, count);
  out.insert(out.end(), buffer.begin(), buffer.begin() + count);
  return out;
}

bool StonesToCirclesInLayer(const std::string& layerFile, float diameter) {
  const std::vector<TElementRec> in = LoadRecordList(layerFile);
  if (!RecordsAreOnlyStones(in)) return false;
  const std::vector<TElementRec> circle = StoneCircleTemplate(diameter);
  std::vector<TElementRec> out;
  for (const TElementRec& r : in) {
    // A stone is stored as a move and a draw, so taking the moves gives one circle per stone. With
    // diameter 4 a stone at (10, 5) yields a contour that starts at (12, 5).
    if (r.Op != kOpMove) continue;
    for (TElementRec c : circle) {
      c.X += r.X;
      c.Y += r.Y;
      out.push_back(c);
    }
  }
  return ReplaceRecordList(layerFile, out);
}

bool StonesToCircles(const TRhinestoneParamRec& p) {
  std::string layer;
  LayerFileName(p.TargetLayer, layer);
  return StonesToCirclesInLayer(layer, p.HoleDiameter);
}

TStoneDrill PrepareStoneDrill(int16_t toolIndex) {
  TStoneDrill d;
  d.ToolIndex = std::clamp<int16_t>(toolIndex, 0, 199);
  GetToolRec(d.Tool, d.ToolIndex);
  // Raised before the radius is worked out, because ToolWidthAtDepth reads the depth from this
  // same record.
  if (d.Tool.PlungeDepth < 0.001f) d.Tool.PlungeDepth = 0.001f;
  d.Radius = ToolWidthAtDepth(d.Tool);
  return d;
}

bool DrillCycleAtStone(const std::string& file, int16_t colour, float x, float y, float c,
                       const TStoneDrill& drill) {
  const TToolRec& t = drill.Tool;
  const TMachiningValues v = ReadMachiningValues();
  TDrillJob job;
  job.ToolNumber = drill.ToolIndex;
  job.Colour = colour;
  job.R = c;
  // Sof acts as a percentage, here of the tool radius and below of the depth. With c = 2, a tool
  // radius of 1 and Sof = 10 this is 1.9, and a plunge depth of 3 gives a rough depth of 2.7. A
  // narrow hole stops at 0 instead of going negative.
  job.Finish = std::max(c - drill.Radius * t.Sof / 100.0f, 0.0f);
  job.ToolRadius = drill.Radius;
  job.Depth = t.PlungeDepth;
  job.RoughDepth = t.PlungeDepth * (1.0f - t.Sof / 100.0f);
  job.Infeed = t.PassDepth;
  job.Retract = t.BrZ;
  job.RampAngle = v.RampAngle;
  job.FeedPercent = v.DrillFeedPercent;
  job.Clearance = t.ClearanceHeight;
  job.FeedXY = t.FeedXY;
  WriteDrillingAt(kCycleFile, TElementRec{kOpMove, x, y, 0.0f}, job, 0.001f);
  return CopyComplete(kCycleFile, file, kCopyDraw, colour);
}

bool StonesToDrillCyclesInLayer(const std::string& layerFile, int16_t colour, float diameter,
                                const TStoneDrill& drill) {
  const std::vector<TElementRec> in = LoadRecordList(layerFile);
  if (!RecordsAreOnlyStones(in)) return false;
  // What the hole leaves beside the tool: diameter 4 with a tool radius of 1.5 gives 0.5.
  // Shortfalls up to 0.001 pass without a warning.
  float c = diameter / 2 - drill.Radius;
  if (c < -0.001f) {
    ShowWarning(GetText(kTextHoleNarrow, -39));
    c = 0.0f;
  }
  CreateEmptyFile(kStoneScratch);
  int16_t h = 0;
  OpenElementFile(kStoneScratch, 1, h, 2);
  if (h == 0) return false;
  TElementFileHeader header{};
  int32_t start = 0, end = 0;
  // header, start and end are kept for PatchElementFileHeader further down. The file is closed in
  // between because DrillCycleAtStone appends to it by name.
  WriteElementFileHeader(0, h, drill.Tool, KindBits(kKindDrilling), header, start, end);
  CloseFile(h);
  // The stones go only for every one of their cycles.
  for (const TElementRec& r : in) {
    if (r.Op == kOpMove && !DrillCycleAtStone(kStoneScratch, colour, r.X, r.Y, c, drill)) {
      DeleteFileQuiet(kStoneScratch);
      return false;
    }
  }
  TBoxRec box{};
  ScanFileBox(kStoneScratch, box);
  OpenElementFile(kStoneScratch, 1, h, 2);
  if (h == 0) return false;
  SeekElementFileEnd(h);
  // Taken before the closing patch, which adds the end record; that is why the finished file must
  // count end + 1 records.
  end = FileSize(ElementFiles[h]);
  PatchElementFileHeader(h, box, header, start, end);
  CloseFile(h);
  // Its end record too must have arrived before the stones go.
  if (RecordCountQuiet(kStoneScratch) != end + 1) {
    ShowError(kWriteErrorText);
    DeleteFileQuiet(kStoneScratch);
    return false;
  }
  RenameWorkFile(kStoneScratch, layerFile);
  return true;
}

bool StonesToDrillCycles(const TRhinestoneParamRec& p) {
  std::string layer;
  LayerFileName(p.TargetLayer, layer);
  return StonesToDrillCyclesInLayer(layer, LayerColour(p.TargetLayer), p.HoleDiameter,
                                    PrepareStoneDrill(p.Tool));
}

}  // namespace zarn
