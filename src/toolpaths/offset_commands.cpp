#include "toolpaths/offset_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/contour_tool_files.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "geometry/record_lists.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr float kSmallestDistance = 0.001f;
constexpr float kCancelledDistance = 0.0001f;
constexpr float kPointTolerance = 0.0001f;
constexpr float kNearRatio = 0.05f;
constexpr float kCentreAngleLimit = 0.6283f;
constexpr int16_t kPreviewPen = 13;
inline constexpr const char* kPathFile = "VekAR2.TMP";
inline constexpr const char* kOrientedFile = "VekAR3.TMP";
// The rings in their milling order, before they take the selection's place.
inline constexpr const char* kOrderedRingsFile = "VekAR4.TMP";

TCorrectionSettingsRec ReadSettings() {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  return c;
}

double Radians(float degrees) { return double(degrees) * std::numbers::pi / 180.0; }

std::string LayerPath() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

void Draw(const std::vector<TElementRec>& records, int16_t colour) {
  ReliefSetColor(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove)
      ReliefMoveTo(r.X, r.Y);
    else if (r.Op == kOpDraw || r.Op == kOpDraw3D)
      ReliefLineTo(r.X, r.Y);
  }
}

// Appends the records to the current layer, drawn in its colour. A short
// write shows error 8 and gives the layer its old records back: false then,
// and the caller keeps the selection.
bool AppendToLayer(const std::vector<TElementRec>& records) {
  const std::string layer = LayerPath();
  std::vector<TElementRec> all = LoadWorkRecords<TElementRec>(layer);
  const size_t before = all.size();
  all.insert(all.end(), records.begin(), records.end());
  const bool done =
      SaveWorkRecords(layer, all) && GetFileSizeQuiet(layer) == int32_t(all.size() * kElementRecSize);
  if (done) {
    Draw(records, CurrentLayerColour());
  } else {
    // Cutting the file back to its old length needs no room on the disk.
    all.resize(before);
    SaveWorkRecords(layer, all);
    ShowError(8);
  }
  UpdateCurrentLayerCount();
  return done;
}

// The result in place of the selection, which is dropped, in one recorded
// step (ReplaceSelectionInCurrentLayer): an end at any instant leaves the
// selection to go back or the whole result in the layer, never both and
// never a torn piece. False (text 8 shown) leaves the layer and the
// selection as they were.
bool ReplaceSelectionByRecords(const std::vector<TElementRec>& result) {
  const bool replaced = ReplaceSelectionInCurrentLayer(result);
  UpdateCurrentLayerCount();
  return replaced;
}

// The result of a correction, behind the source when it is kept.
std::vector<TElementRec> CorrectionRecords(bool keepSource) {
  std::vector<TElementRec> records;
  if (keepSource) records = LoadWorkRecords<TElementRec>(kSelectionFile);
  const std::vector<TElementRec> result = LoadWorkRecords<TElementRec>(kPocketBoundaryFile);
  records.insert(records.end(), result.begin(), result.end());
  return records;
}

// The correction into the layer in one write: a full disk then leaves the
// layer as it was.
bool AppendCorrection(bool keepSource) { return AppendToLayer(CorrectionRecords(keepSource)); }

// The correction in place of the selection (ReplaceSelectionByRecords),
// also when the source is kept: it is then part of the correction's bytes.
bool ReplaceSelectionByCorrection(bool keepSource) {
  return ReplaceSelectionByRecords(CorrectionRecords(keepSource));
}

void ShowPending() {
  if (PendingErrorCode > 0) ShowEngineError();
}

bool SelectionPresent() { return FileExistsQuiet(kSelectionFile); }

// Stage 1 of the selection into VekAR9.TMP; true when it holds records.
bool ReduceSelection(const TCorrectionSettingsRec& c, float scale) {
  ReduceContourPoints(kSelectionFile, kRingReducedFile, 7, kPointTolerance,
                      -float(c.PointReduction), scale, 0.0f);
  ClearStatusLine();
  return CountElementRecordsQuiet(kRingReducedFile) > 0;
}

void Prepare(uint8_t side, float maxDistance, const TCorrectionSettingsRec& c, float angleLimit) {
  ReliefSetColor(platform::kRop2CopyPen, kPreviewPen);
  PrepareContourOffset(kRingReducedFile, side, maxDistance, float(Radians(c.CornerAngle)),
                       angleLimit);
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  ClearStatusLine();
}

// The centre line from the region boundaries: the parts nearer than 5 % of
// the distance to the contour are left out, stopped x before they reach it.
std::vector<TElementRec> CentreLineFromRegions(float x) {
  const std::vector<TEngineVertexRec> in = LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile);
  std::vector<TElementRec> out;
  auto write = [&](uint8_t op, double px, double py) {
    const TElementRec r{op, float(px), float(py), 0.0f};
    if (!out.empty() && out.back().Op == r.Op && out.back().X == r.X && out.back().Y == r.Y)
      return;
    out.push_back(r);
  };
  TEngineVertexRec p{};
  bool pNear = false, pending = false;
  for (const TEngineVertexRec& v : in) {
    if (v.Op == kOpMove) {
      p = v;
      pNear = v.T < kNearRatio;
      pending = true;
      continue;
    }
    if (v.Op != kOpDraw && v.Op != kOpDraw3D) continue;
    if (v.X == p.X && v.Y == p.Y) continue;
    const bool near = v.T < kNearRatio;
    const double len = std::hypot(v.X - p.X, v.Y - p.Y);
    if (!pNear && !near) {
      if (pending) write(kOpMove, p.X, p.Y);
      pending = false;
      write(kOpDraw, v.X, v.Y);
    } else if (near && !pNear) {
      if (len > double(x) + 0.01) {
        if (pending) write(kOpMove, p.X, p.Y);
        pending = false;
        const double f = (len - x) / len;
        write(kOpDraw, p.X + (v.X - p.X) * f, p.Y + (v.Y - p.Y) * f);
      }
    } else if (pNear && !near) {
      if (len > double(x) + 0.01) {
        write(pending ? kOpMove : kOpDraw, v.X, v.Y);
        pending = false;
      }
    }
    p = v;
    pNear = near;
  }
  return out;
}

}  // namespace

void AskOffsetDistance(float& distance) {
  uint8_t exit = 0;
  AskRealSpinner(GetText(1446, -39), 6, distance, 0.0f, 1000.0f, 0.1f, exit);
  if (exit != 2) distance = kCancelledDistance;
}

namespace {

// The correction of the selection, appended to the layer (the caller then
// settles the selection) or, inPlace, in place of the selection as one
// recorded step.
bool Correct(uint8_t flags, float d, bool inPlace) {
  HideCursor();
  TCorrectionSettingsRec c = ReadSettings();
  c.Side = 1;
  const int16_t colour = CurrentLayerColour();
  PendingErrorCode = 0;
  if (flags & kCorrectionRingsFlag) {
    TBoxRec box;
    ScanFileBoxQuiet(kSelectionFile, box);
    GrowBox(box, d);
    UnionBoxQuiet(box, WorkArea, box);
    // No rings from a part of the selection.
    if (!CopyFileBytesQuiet(kSelectionFile, kPocketBoundaryFile, false)) {
      ShowError(8);
      return false;
    }
    Draw(LoadWorkRecords<TElementRec>(kPocketBoundaryFile), colour);
    std::string frame;
    FrameFileName(frame);
    CorrectionRings(kSelectionFile, kPocketBoundaryFile, frame, c, OffsetTolerance(WorkArea, d), d,
                    d, 2, box, colour);
    const bool ok = PendingErrorCode <= 0 || PendingErrorCode == kRingsNothingLeft;
    if (ok) {
      // In place, the same order goes into a work file first: the layer
      // then takes the rings whole or not at all.
      if (inPlace) CreateEmptyFileQuiet(kOrderedRingsFile);
      OrderContoursNearest(kPocketBoundaryFile, inPlace ? kOrderedRingsFile : LayerPath(),
                           kSelectionFile, d, colour, c.AlwaysLinkRings, 0);
      if (!inPlace) UpdateCurrentLayerCount();
    }
    if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
    ShowPending();
    if (!ok || !inPlace) return ok;
    const std::vector<TElementRec> rings = LoadWorkRecords<TElementRec>(kOrderedRingsFile);
    // Nothing ordered (the index could not be built): the selection stays.
    if (rings.empty()) return false;
    return ReplaceSelectionByRecords(rings);
  }
  CreateEmptyFileQuiet(kPocketBoundaryFile);
  CorrectToolRadius(kSelectionFile, kPocketBoundaryFile, 8, d, 0.0f, c);
  if (PendingErrorCode > 0) {
    ShowPending();
    return false;
  }
  PendingErrorCode = 0;
  const bool keepSource = (flags & kCorrectionKeepSource) != 0;
  return inPlace ? ReplaceSelectionByCorrection(keepSource) : AppendCorrection(keepSource);
}

}  // namespace

bool CorrectSelection(uint8_t flags, float d) { return Correct(flags, d, false); }

bool ToolCorrectionCommand(uint8_t flags) {
  float d = CurrentToolWidthAtDepth();
  if (flags & kCorrectionAskDistance) AskOffsetDistance(d);
  if (!SelectionPresent() || d < kSmallestDistance) return false;
  return Correct(flags, d, true);
}

namespace {

// The offset path of the selection at d on side 1; false (nothing to
// offset, or the engine's error shown) with nothing written to the layer.
bool OffsetPathRecords(float d, std::vector<TElementRec>& out) {
  HideCursor();
  TCorrectionSettingsRec c = ReadSettings();
  c.Side = 1;
  PendingErrorCode = 0;
  const float maxDistance = OffsetTolerance(WorkArea, d);
  if (!ReduceSelection(c, maxDistance)) return false;
  Prepare(1, maxDistance, c, float(std::numbers::pi));
  if (PendingErrorCode == 0) OffsetContours("", kPathFile, 1, maxDistance, d, 0.0f, 0, kPreviewPen, 1);
  if (PendingErrorCode != 0) {
    ShowPending();
    return false;
  }
  out.clear();
  for (const TElementRec& r : LoadWorkRecords<TElementRec>(kPathFile)) {
    if (r.Op == kOpMove) {
      out.push_back({kOpMove, r.X, r.Y, 0.0f});
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      if (!out.empty() && std::fabs(out.back().X - r.X) <= kPointTolerance &&
          std::fabs(out.back().Y - r.Y) <= kPointTolerance)
        continue;
      out.push_back({kOpDraw, r.X, r.Y, 0.0f});
    }
  }
  return true;
}

}  // namespace

bool OffsetPathSelection(float d) {
  std::vector<TElementRec> out;
  return OffsetPathRecords(d, out) && AppendToLayer(out);
}

bool OffsetPathCommand(uint8_t flags) {
  float d = CurrentToolWidthAtDepth();
  if (flags & kCorrectionAskDistance) AskOffsetDistance(d);
  if (!SelectionPresent() || d < kSmallestDistance) return false;
  std::vector<TElementRec> out;
  return OffsetPathRecords(d, out) && ReplaceSelectionByRecords(out);
}

bool CentreLinePath(float x) {
  TCorrectionSettingsRec c = ReadSettings();
  PendingErrorCode = 0;
  ReduceContourPoints(kSelectionFile, kRingReducedFile, 7, kPointTolerance,
                      -float(c.PointReduction), x, 0.0f);
  ClearStatusLine();
  if (CountElementRecordsQuiet(kRingReducedFile) == 0) return false;
  Prepare(1, x, c, kCentreAngleLimit);
  if (PendingErrorCode != 0) {
    ShowPending();
    return false;
  }
  const std::vector<TElementRec> path = CentreLineFromRegions(x);
  Draw(path, kPreviewPen);
  SaveWorkRecords(kPathFile, path);
  bool keep = false;
  AskYesNoText(44, keep);
  if (!keep) {
    Draw(path, BackgroundColour);
    return false;
  }
  if (!AppendToLayer(path)) return false;
  Draw(LoadWorkRecords<TElementRec>(kSelectionFile), BackgroundColour);
  return true;
}

namespace {

// The loop-free outline of the source's closed contours into the pocket
// boundary file; false with the engine's error shown.
bool OutlineIntoBoundary(const std::string& source, uint8_t outside, uint8_t roundCorners,
                         float d) {
  HideCursor();
  TCorrectionSettingsRec c = ReadSettings();
  c.Side = 1;
  c.CornerAngle = roundCorners != 0 ? 20.0f : 160.0f;
  PendingErrorCode = 0;
  CreateEmptyFileQuiet(kOrientedFile);
  if (!AppendOrientedContours(source, kOrientedFile, false, true, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    ShowPending();
    return false;
  }
  if (outside == 0) ReverseContours(kOrientedFile, -1);
  CreateEmptyFileQuiet(kPocketBoundaryFile);
  CorrectToolRadius(kOrientedFile, kPocketBoundaryFile, 8, d, 0.0f, c);
  if (PendingErrorCode > 0) {
    ShowPending();
    return false;
  }
  PendingErrorCode = 0;
  return true;
}

}  // namespace

bool CorrectOutlineCommand(uint8_t outside, uint8_t roundCorners, uint8_t keepSource, float d) {
  if (!SelectionPresent() || !(d >= kSmallestDistance)) return false;
  if (!OutlineIntoBoundary(kSelectionFile, outside, roundCorners, d)) return false;
  return ReplaceSelectionByCorrection(keepSource != 0);
}

bool OutlineRecordsOf(const std::string& source, uint8_t outside, uint8_t roundCorners, float d,
                      std::vector<TElementRec>& outline) {
  if (!FileExistsQuiet(source) || !(d >= kSmallestDistance)) return false;
  if (!OutlineIntoBoundary(source, outside, roundCorners, d)) return false;
  outline = LoadWorkRecords<TElementRec>(kPocketBoundaryFile);
  return true;
}

namespace {

// The 3D centre line of the selection, which goes back to its layer first;
// false with nothing to do, the engine's error shown, or the selection
// staying (the layer could not take it back).
bool CentreLine3DRecords(uint8_t side, float d, float angleLimit, std::vector<TElementRec>& out) {
  PendingErrorCode = 0;
  if (!SelectionPresent() || !(d >= kSmallestDistance)) return false;
  HideCursor();
  TCorrectionSettingsRec c = ReadSettings();
  ReduceContourPoints(kSelectionFile, kRingReducedFile, 7, kPointTolerance,
                      -float(c.PointReduction), d, 0.0f);
  ResetStatusLine();
  if (CountElementRecordsQuiet(kRingReducedFile) == 0) return false;
  Prepare(side, OffsetTolerance(WorkArea, d), c, angleLimit);
  if (PendingErrorCode != 0) {
    ShowPending();
    return false;
  }
  ReturnSelectionTo(LayerPath());
  if (SelectionActive) return false;  // the layer could not take it back: it stays selected
  out.clear();
  double deepest = 0.0;
  bool havePrev = false;
  float px = 0.0f, py = 0.0f;
  for (const TEngineVertexRec& v : LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile)) {
    const float x = float(v.X), y = float(v.Y), z = float(v.T);
    const bool same = havePrev && std::fabs(px - x) <= kPointTolerance &&
                      std::fabs(py - y) <= kPointTolerance;
    havePrev = true;
    px = x;
    py = y;
    if (v.Op == kOpMove) {
      out.push_back({kOpMove, x, y, z});
      out.push_back({kOpDraw3D, x, y, z});
    } else if ((v.Op == kOpDraw || v.Op == kOpDraw3D) && !same) {
      out.push_back({kOpDraw3D, x, y, z});
    } else {
      continue;
    }
    deepest = std::max(deepest, double(v.T));
  }
  if (deepest > 0.0 && deepest < 1.0)
    for (TElementRec& r : out) r.Z = float(r.Z / deepest);
  SaveWorkRecords(kOrientedFile, out);
  return true;
}

}  // namespace

void CentreLine3D(uint8_t side, float d, float angleLimit) {
  std::vector<TElementRec> out;
  if (!CentreLine3DRecords(side, d, angleLimit, out)) return;
  // The line is the caller's scratch (the path font's conversion reads and
  // discards it); a line that cannot be written whole is no selection.
  if (!ReplaceElementRecords(kSelectionFile, out.data(), out.size())) return;
  Draw(out, 12);
  SelectionActive = 1;
}

void CentreLine3DCommand(float angleLimit) {
  float d = 1.0f;
  AskOffsetDistance(d);
  std::vector<TElementRec> out;
  // In 2D the line left selected is the user's.
  if (!CentreLine3DRecords(1, d, angleLimit, out) || !SelectCommandResult(out)) return;
  Draw(out, 12);
}

}  // namespace zarn
