/*
 * Turns the selected contours into toolpath blocks for cut-outs, pockets, paths on the line,
 * drilled or helical holes and countersinks. A menu hands the classified selection to a command,
 * which asks for values and tool, puts the selection back into its layer and builds the passes in
 * a path file. That file is appended to the target layer as one block, whose header is opened
 * before and completed after. Meanwhile the selection file is working input that offsets may
 * replace. The open block is one shared record, so blocks cannot overlap. A cancelled dialog or
 * refused tool ends a command before the drawing changes.
 */
#include "toolpaths/contour_machining.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "construct/parameter_dialog.h"
#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "drawing/toolpath_files.h"
#include "ui/number_fields.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/offset_preparation.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "geometry/tool_radius_correction.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "toolpaths/depth_passes.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/hole_cycles.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/path_end.h"
#include "toolpaths/settings_fields.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr float kCornerAngle = 0.34906584f;  // 20 degrees
constexpr uint16_t kTextNotApplicable = 1289;
constexpr uint16_t kTextHoleTooSmall = 1425;
constexpr uint16_t kTextCounterboreTooSmall = 1558;
constexpr uint16_t kTextOffsetFailed = 58;
constexpr int16_t kPictureHeight = 63;

}  // namespace

TSelectionClass ClassifySelection() {
  TSelectionClass c;
  int32_t object = 0;
  c.ShapeFlags = FindContourObject(kSelectionFile, 0, object);
  c.Shape = SelectionShape(kSelectionFile);
  // The flags must equal one value exactly: a selection with both closed and open contours has
  // both bits set, matches neither and is not single.
  c.Single = (c.Shape == 1 && (c.ShapeFlags == kShapeClosed || c.ShapeFlags == kShapeOpen)) ||
             (c.Shape == 2 && (c.ShapeFlags == kShapePoint || c.ShapeFlags == kShapeOpen));
  return c;
}

// --- Helpers -------------------------------------------------------------------------------

bool IsClosedContourFile(const std::string& file) {
  // Even a triangle needs four records, one move and three draws. The count is then compared with
  // the list actually loaded, so a partly read file does not pass as closed.
  const int32_t n = RecordCountQuiet(file);
  if (n < 4 || n > 32765) return false;
  const std::vector<TElementRec> r = LoadRecordList(file);
  if (r.size() != size_t(n)) return false;
  return r.front().Op == kOpMove && r.back().Op == kOpDraw &&
         std::fabs(r.back().X - r.front().X) < 0.001f &&
         std::fabs(r.back().Y - r.front().Y) < 0.001f;
}

bool GetSingleDrillTarget(const std::string& file, TElementRec& target) {
  target = TElementRec{0, 0, 0, 0};
  const std::vector<TElementRec> r = LoadRecordList(file);
  // Two records at one place stand for a point and give op kOpDraw with Z 0. Any other shape gives
  // op kOpDraw3D with a radius in Z, and the commands tell the two apart by that op.
  if (r.size() == 2 && r[0].Op == kOpMove && r[1].Op == kOpDraw &&
      std::fabs(r[0].X - r[1].X) < 0.001f && std::fabs(r[0].Y - r[1].Y) < 0.001f) {
    target = TElementRec{kOpDraw, r[0].X, r[0].Y, 0};
    return true;
  }
  TBoxRec box{};
  InitBox(box);
  bool any = false;
  for (const TElementRec& e : r) {
    if (e.Op == kOpDraw || e.Op == kOpMove || e.Op == kOpDraw3D || e.Op == kOpMove3D) {
      WidenBox(box, e.X, e.Y);
      any = true;
    }
  }
  if (!any) {
    ShowError(kTextNotApplicable);
    return false;
  }
  // The radius is the mean of the two half extents: a circle 10 by 10 gives 5, and so does a shape
  // 12 by 8.
  const float w = box.Max.X - box.Min.X, h = box.Max.Y - box.Min.Y;
  target =
      TElementRec{kOpDraw3D, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2, (w + h) / 4};
  return true;
}

namespace {

bool StartsContour(uint8_t op) { return op == kOpMove || op == 13 || op == kOpMove3D; }

}  // namespace

// Gives the middle of the bounding box of the contour at the position, then moves the position to
// the next start record, or to -1 at the end of the list. The target keeps op 0 when no point was
// met.
void NextContourCentre(const std::string& file, int32_t& position, TElementRec& target) {
  const std::vector<TElementRec> r = LoadRecordList(file);
  target = TElementRec{0, 0, 0, 0};
  TBoxRec box{};
  InitBox(box);
  bool any = false;
  int32_t i = std::max(position, 0);
  bool started = false;
  for (; i < int32_t(r.size()); ++i) {
    const TElementRec& e = r[size_t(i)];
    // A start record ends the contour only after a point was seen. The one at the position itself
    // must not, or the call would make no progress and the caller's loop would not end.
    if (StartsContour(e.Op) && started) break;
    if (e.Op == kOpDraw || e.Op == kOpMove || e.Op == kOpDraw3D || e.Op == 13 ||
        e.Op == kOpMove3D) {
      started = true;
      WidenBox(box, e.X, e.Y);
      any = true;
    }
  }
  position = i < int32_t(r.size()) ? i : -1;
  if (any)
    target = TElementRec{kOpDraw, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2, 0};
}

// The target is rewritten on each call, even with nothing in it, and count tells the caller
// whether the piece is usable. Records that neither start nor continue a contour are left out.
void ExtractNextContour(const std::string& source, const std::string& target, int32_t& position,
                        int32_t& count) {
  const std::vector<TElementRec> r = LoadRecordList(source);
  std::vector<TElementRec> out;
  int32_t i = std::max(position, 0);
  for (; i < int32_t(r.size()); ++i) {
    const TElementRec& e = r[size_t(i)];
    if (StartsContour(e.Op)) {
      if (!out.empty()) break;
      out.push_back(e);
    } else if (e.Op == kOpDraw || e.Op == kOpDraw3D) {
      out.push_back(e);
    }
  }
  position = i < int32_t(r.size()) ? i : -1;
  count = int32_t(out.size());
  SaveRecordList(target, out);
}

bool FirstContourCounterClockwise(const std::string& file) {
  std::vector<TElementRec> r = LoadRecordList(file);
  // At most the first 5000 records decide the direction; fewer than two count as not
  // counter-clockwise.
  if (r.size() > 5000) r.resize(5000);
  if (r.size() < 2) return false;
  return ContourIsClockwise(r.data(), int32_t(r.size()));  // true: counter-clockwise
}

// Leaves the offset contour in kMachiningOffsetFile. The sign of d picks the side and its size is
// the distance. Failures are reported to the user here, so a caller only has to stop.
bool OffsetSelectionFile(const std::string& file, float d) {
  if (!IsClosedContourFile(file)) {
    ShowError(kTextNotApplicable);
    return false;
  }
  TBoxRec box{};
  InitBox(box);
  for (const TElementRec& e : LoadRecordList(file))
    if (e.Op == kOpMove || e.Op == kOpDraw) WidenBox(box, e.X, e.Y);
  const float distance = std::fabs(d);
  // The value passed on is at least the distance plus 0.03: with a distance of 3 and a computed
  // 2.5 it becomes 3.03.
  float t = OffsetTolerance(box, distance);
  if (distance + 0.03f > t) t = distance + 0.03f;
  PendingErrorCode = -2;
  CreateEmptyFileQuiet(kMachiningOffsetFile);
  const uint8_t side = d >= 0 ? 1 : 0;
  PrepareContourOffset(file, side, t, kCornerAngle, float(std::numbers::pi));
  if (PendingErrorCode <= 0)
    OffsetContoursRetry("", kMachiningOffsetFile, side, t, distance, -1, 0);
  // Fewer than four records cannot form a closed contour, so an offset that shrank to nothing
  // fails with code 100.
  if (PendingErrorCode <= 0 && RecordCountQuiet(kMachiningOffsetFile) < 4) PendingErrorCode = 100;
  if (PendingErrorCode > 0) {
    std::string code;
    LongToText(PendingErrorCode, 4, code);
    ShowErrorText(GetText(kTextOffsetFailed, -39) + code);
    return false;
  }
  PendingErrorCode = 0;
  // The engine leaves its level ratio in Z; the offset is a plain contour.
  std::vector<TElementRec> result = LoadRecordList(kMachiningOffsetFile);
  for (TElementRec& e : result)
    if (e.Op == kOpMove || e.Op == kOpDraw) e.Z = 0;
  SaveRecordList(kMachiningOffsetFile, result);
  return true;
}

// --- The toolpath block in the target layer ------------------------------------------------

namespace {

// The one toolpath block under construction. OpenLayerToolpath fills it; closing needs the header
// and its start, dropping needs the record count from before it.
struct OpenBlock {
  TElementFileHeader header{};
  int32_t start = 0;
  int32_t before = 0;  // the layer's records before the header
  bool open = false;
  // The layer held from the header until the block stands whole or is gone.
  std::unique_ptr<TBlockLayersHold> held;
};
OpenBlock Block;

std::string LayerPath(int16_t layer) {
  std::string name;
  LayerFileName(layer, name);
  return name;
}

}  // namespace

void OpenLayerToolpath(int16_t layer, const TToolRec& tool) {
  const std::string name = LayerPath(layer);
  Block.open = false;
  Block.held = std::make_unique<TBlockLayersHold>();
  Block.held->Add(layer);
  if (!FileExistsQuiet(name)) CreateEmptyFileQuiet(name);
  // Counted before the header is written, so that DropLayerToolpath can cut off the header
  // together with whatever followed it.
  Block.before = RecordCountQuiet(name);
  int16_t h = 0;
  OpenElementFile(name, 1, h, 2);
  if (h == 0) {
    Block.held.reset();
    return;
  }
  SeekElementFileEnd(h);
  int32_t end = 0;
  WriteElementFileHeader(uint16_t(layer), h, tool, KindBits(kKindDrilling), Block.header,
                         Block.start, end);
  CloseFile(h);
  Block.open = true;
}

void CloseLayerToolpath(int16_t layer) {
  if (!Block.open) return;
  Block.open = false;
  const std::string name = LayerPath(layer);
  const std::vector<TElementRec> all = LoadRecordList(name);
  TBoxRec box{};
  InitBox(box);
  // The scan starts behind the header's records, which are no part of the path. The resulting box
  // is put into the header by the patch below.
  for (size_t i = size_t(Block.start) + kHeaderRecords; i < all.size(); ++i) {
    const TElementRec& e = all[i];
    if ((e.Op >= kOpDraw && e.Op <= kOpDraw3D) || e.Op == kOpMove3D) WidenBox(box, e.X, e.Y);
  }
  int16_t h = 0;
  OpenElementFile(name, 1, h, 2);
  if (h == 0) {
    // A block that cannot be closed is no block.
    DropLayerToolpath(layer);
    return;
  }
  const int32_t end = int32_t(all.size());
  PatchElementFileHeader(h, box, Block.header, Block.start, end);
  CloseFile(h);
  Block.held.reset();
  LayerRecordCounts[layer] = end + 1;
}

// Only codes from kErrReset to kErrBlock count as a failed write; they are cleared and reported.
// Another pending code stays untouched.
bool PathWriteFailed() {
  if (PendingErrorCode < kErrReset || PendingErrorCode > kErrBlock) return false;
  PendingErrorCode = 0;
  ShowError(8);
  return true;
}

// Serves after a bare header as well as after half a path: the layer is cut to its length before
// the block, and only then is the hold released.
void DropLayerToolpath(int16_t layer) {
  Block.open = false;
  CutRecordListTo(LayerPath(layer), Block.before);
  Block.held.reset();
  UpdateLayerCount(layer);
}

// --- Tool and dialog -----------------------------------------------------------------------

bool CheckMachiningTool(TToolRec& tool) {
  // The negated comparison also catches a NaN depth. The corrected depth goes into the caller's
  // record and the command continues, whereas a tool with station 0 is refused below.
  if (!(tool.PlungeDepth >= 0.001f)) {
    tool.PlungeDepth = 0.001f;
    ShowWarning(GetText(1505, -39) + "\r\n" + GetText(978, -39));
  }
  if (tool.Station == 0) {
    ShowWarning(GetText(508, -39) + "\r\n" + GetText(837, -39));
    return false;
  }
  return true;
}

namespace {

// One run of a machining command: the values, the tool and what follows
// from them.
struct Run {
  TMachiningValues v;
  TToolRec tool{};
  float r = 0, p = 0, depth = 0, infeed = 0;
  int16_t target = 0;
  int16_t targetColour = 0;
  // Depth of the roughing when p percent is left for finishing: a depth of 10 with p 5 gives 9.5.
  float RoughDepth() const { return depth * (1 - p / 100); }
};

// One dialog value with its text number and limits. The commands point value into their Run, so an
// entry stored through it is already in run.v when AskRun saves the values.
struct Group {
  int16_t text;
  float* value;
  float max, min;
};

// The dialog, section 35 and the tool; false when cancelled.
bool AskRun(Run& run, int16_t title, const char* picture, int16_t layout,
            std::initializer_list<Group> groups) {
  TParameterGroups g{};
  uint8_t count = 0;
  for (const Group& x : groups) {
    g[count] = TParameterGroup{GetText(x.text, -39), x.value, x.max, x.min};
    ++count;
  }
  // Limited before the cast, since a stored number above 32767 would become negative as int16_t.
  int16_t tool = int16_t(std::min<uint16_t>(run.v.Tool, 199));
  int16_t layer = int16_t(run.v.TargetLayer);
  uint8_t exit = kParameterCancelled;
  ParameterDialogWithPicture(GetText(title, -39), picture, layout, kPictureHeight, tool, layer, g,
                             count, exit);
  if (exit == kParameterCancelled) return false;
  run.v.Tool = uint16_t(std::clamp<int16_t>(tool, 0, 199));
  run.v.TargetLayer = uint16_t(std::max<int16_t>(layer, 0));
  // The values are kept even when the tool check below cancels.
  WriteMachiningValues(run.v);
  GetToolRec(run.tool, int16_t(run.v.Tool));
  if (!CheckMachiningTool(run.tool)) return false;
  run.r = run.tool.TipRadius;
  run.p = run.tool.Sof;
  run.depth = run.tool.PlungeDepth;
  // A pass depth under 0.01 stands for a single pass over the full depth.
  run.infeed = run.tool.PassDepth < 0.01f ? run.depth : run.tool.PassDepth;
  run.target = int16_t(run.v.TargetLayer);
  run.targetColour = LayerColour(run.target);
  return true;
}

std::string CurrentLayerPath() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

// The source's records appended to the target, all or nothing, drawn when
// they arrived; false (the user told) when the target could not take them.
[[nodiscard]] bool AppendDrawn(const std::string& source, const std::string& target,
                               int16_t colour) {
  const std::vector<TElementRec> r = LoadRecordList(source);
  if (!AppendRecordListShown(target, r)) return false;
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& e : r) DrawElementRecord(e);
  return true;
}

// Undo snapshot, the selection back in its layer (kept as the source), an
// empty path file. False when the layer cannot take the selection back: it
// then stays selected and no path is made.
[[nodiscard]] bool BeginPath() {
  // The snapshot has to come before the append, which already changes the layer.
  SaveUndo(6);
  if (!AppendDrawn(kSelectionFile, CurrentLayerPath(), CurrentLayerColour())) return false;
  // The layer has the selection back; VekAR1.TMP is now only the command's
  // source, which the offset overwrites. A session ended while the path is
  // built (the window closed) must not return it to the layer a second time.
  SelectionActive = 0;
  UpdateCurrentLayerCount();
  CreateEmptyFileQuiet(kMachiningPathFile);
  return true;
}

// The path into the target layer as one block, or no block when it cannot
// be written whole (the user told); the selection discarded.
void FinishPath(const Run& run, bool write) {
  if (write && PathWriteFailed()) write = false;
  // An empty path opens no block, so no header without a path gets into the layer.
  if (write && RecordCountQuiet(kMachiningPathFile) > 0) {
    OpenLayerToolpath(run.target, run.tool);
    if (AppendDrawn(kMachiningPathFile, LayerPath(run.target), run.targetColour))
      CloseLayerToolpath(run.target);
    else
      DropLayerToolpath(run.target);
  }
  // Also runs when no path is written: BeginPath has already returned the contours to their layer,
  // so the selection must not stay.
  if (!DiscardSelection()) RequestRedraw(kViewDrawing);
  UpdateCurrentLayerCount();
}

// Stored values outside 1 to 3 are moved to the nearer end, so 0 becomes 1.
uint8_t PeckType(const TMachiningValues& v) {
  return uint8_t(std::clamp<uint16_t>(v.PeckType, 1, 3));
}

// The clearance height as the raw Z of a feed record: the NC writer reads
// that Z as the clearance value.
int32_t ClearanceBits(float clearance) { return std::bit_cast<int32_t>(clearance); }

// Makes the contours run the way the command and the milling direction ask
// and offsets them by the tool radius; d receives the signed distance.
// False when the offset could not be made.
bool OrientAndOffset(const Run& run, bool outside, float& d) {
  const bool ccw = FirstContourCounterClockwise(kSelectionFile);
  const bool direction2 = run.v.Direction == 2;
  // Without a radius the contour is neither turned nor offset, and the tool centre runs on the
  // contour itself.
  if (run.r <= 0) {
    d = run.r;
    return true;
  }
  // Outside work runs counter-clockwise with direction 2 and clockwise otherwise; inside work runs
  // the other way round.
  bool reverse;
  if (outside)
    reverse = direction2 ? !ccw : ccw;
  else
    reverse = direction2 ? ccw : !ccw;
  if (reverse) ReverseContours(kSelectionFile, -1);
  // The sign follows the milling direction alone. A counter-clockwise contour has its outside on
  // the right, a clockwise one its inside, so after the turn above one sign fits both kinds of
  // work. Skipping the turn would put the tool on the wrong side of the line.
  d = direction2 ? run.r : -run.r;
  if (!OffsetSelectionFile(kSelectionFile, d)) return false;
  // VekAR1.TMP is only the command's source here; a torn offset there
  // makes no path.
  return CopyComplete(kMachiningOffsetFile, kSelectionFile,
                      uint8_t(kCopyOverwrite | (outside ? 0 : kCopyDraw)), 12);
}

}  // namespace

// --- Cut-outs, pocket, on the line -------------------------------------------------------

namespace {

// Cuts along the tool centre path outside or inside the contour. With a finishing share the
// roughing follows a second offset farther from the wall, while the selection file keeps the
// finishing contour; otherwise one contour takes all passes.
void CutOut(bool outside) {
  Run run;
  run.v = ReadMachiningValues();
  if (!AskRun(run, outside ? 1407 : 1406, outside ? "_UmfraesungBild" : "AusbruchBild", 192, {}))
    return;
  if (!BeginPath()) return;
  float d = 0;
  if (!OrientAndOffset(run, outside, d)) {
    FinishPath(run, false);
    return;
  }
  const TMachiningValues& v = run.v;
  const uint16_t tabs = uint16_t(std::clamp<int16_t>(v.TabCount, 0, 4));
  // The tool also cuts one radius into each end of a tab, so the gap on the centre path must be
  // wider: a tab of 5 with an offset of 3 needs 11.
  const float tabWidth = v.TabWidth + 2 * std::fabs(d);
  const bool direction = !outside;
  if (run.p > 0 && d != 0) {
    // The share has the sign of d, so the second offset moves farther in the same direction: a
    // radius of 3 with 10 percent leaves 0.3 at the wall.
    const float a = d * run.p / 100;
    if (!OffsetSelectionFile(kSelectionFile, a)) {
      FinishPath(run, false);
      return;
    }
    CreateEmptyFileQuiet(kMachiningPathFile);  // the offset used it for its pieces
    WriteInfeedPasses(kMachiningOffsetFile, kSelectionFile, kMachiningPathFile, 0, run.RoughDepth(),
                      run.depth, run.infeed, v.RampAngle, std::fabs(a), outside ? 'l' : 'L', true,
                      direction, tabs, v.FirstTabAngle + 90, tabWidth, v.TabThickness);
  } else {
    CreateEmptyFileQuiet(kMachiningPathFile);
    WriteInfeedPasses(kSelectionFile, "", kMachiningPathFile, 0, run.depth, run.depth, run.infeed,
                      v.RampAngle, 0, 'E', true, direction, tabs, v.FirstTabAngle + 90, tabWidth,
                      v.TabThickness);
  }
  ReduceFeedAtPathEnd(kMachiningPathFile, ClearanceBits(run.tool.ClearanceHeight), run.depth,
                      run.tool.FeedXY, outside ? 0.0f : std::fabs(d));
  FinishPath(run, true);
}

}  // namespace

void CutOutInsideCommand(const TSelectionClass&) { CutOut(false); }
void CutOutOutsideCommand(const TSelectionClass&) { CutOut(true); }

// Offsets the contour inwards by the tool radius, hatches the area and cuts contour and clearing
// in passes, without tabs.
void PocketCommand(const TSelectionClass&) {
  Run run;
  run.v = ReadMachiningValues();
  if (!AskRun(run, 1408, "TascheBild", 192, {})) return;
  if (!BeginPath()) return;
  float d = 0;
  if (!OrientAndOffset(run, false, d)) {
    FinishPath(run, false);
    return;
  }
  // Asked while the file still holds contours alone, because without a finishing share this same
  // file is handed to the hatch below.
  const bool same = ContoursSameDirection(kSelectionFile);
  // A spacing of 1.4 radii makes neighbouring lines overlap: a tool of radius 3 cuts 6 wide, the
  // lines are 4.2 apart and share 1.8.
  const float step = 1.4f * run.r;
  const int16_t colour = CurrentLayerColour();
  const TMachiningValues& v = run.v;
  // These defaults cut the selection file to full depth in one go. With a finishing share the
  // hatched contour is the smaller offset one, cut to RoughDepth, and the selection file follows
  // as the finishing contour.
  std::string input = kSelectionFile, finishing;
  float allowance = 0, finalDepth = run.depth;
  char mode = 'E';
  if (run.p > 0 && d != 0) {
    const float a = run.p * d / 100;
    if (!OffsetSelectionFile(kSelectionFile, a)) {
      FinishPath(run, false);
      return;
    }
    input = kMachiningOffsetFile;
    finishing = kSelectionFile;
    allowance = std::fabs(a);
    finalDepth = run.RoughDepth();
    mode = 'L';
  }
  const uint8_t code = HatchElementFile(input, colour, step);
  if (code != 0) {
    // A pocket without its clearing would be cut as outlines only.
    PendingErrorCode = 20 + code;
    ShowEngineError();
    FinishPath(run, false);
    return;
  }
  CreateEmptyFileQuiet(kMachiningPathFile);  // the offset used it for its pieces
  WriteInfeedPasses(input, finishing, kMachiningPathFile, 0, finalDepth, run.depth, run.infeed,
                    v.RampAngle, allowance, mode, same, true, 0, 0, 0, 0);
  FinishPath(run, true);
}

// The tool centre follows the contours themselves, with no radius offset and no finishing contour.
void OnTheLineCommand(const TSelectionClass& c) {
  Run run;
  run.v = ReadMachiningValues();
  if (!AskRun(run, 1958, "StreckeBild", 192, {})) return;
  if (!BeginPath()) return;
  const std::vector<TElementRec> all = LoadRecordList(kSelectionFile);
  const bool closed = all.size() >= 2 && std::fabs(all.front().X - all.back().X) < 0.001f &&
                      std::fabs(all.front().Y - all.back().Y) < 0.001f;
  // Each call adds to the path file, which is why several contours can be run through it one after
  // another.
  auto passes = [&](const std::string& input) {
    WriteInfeedPasses(input, "", kMachiningPathFile, 0, run.depth, run.depth, run.infeed,
                      run.v.RampAngle, 0, 'K', closed, true, 0, 0, 0, 0);
  };
  if (c.Single) {
    passes(kSelectionFile);
  } else {
    int32_t position = 0;
    while (position >= 0) {
      int32_t count = 0;
      ExtractNextContour(kSelectionFile, kMachiningPieceFile, position, count);
      // A lone record describes no movement and is skipped. The position has moved on regardless,
      // so the loop still reaches -1.
      if (count > 1) passes(kMachiningPieceFile);
    }
  }
  FinishPath(run, true);
}

// --- Drilling ------------------------------------------------------------------------------

void WriteDrillingAt(const std::string& file, const TElementRec& t, const TDrillJob& j,
                     float peckLimit) {
  // The file is started anew here, so a caller with several holes must collect them elsewhere.
  CreateEmptyFileQuiet(file);
  // R is the radius of the circle the tool centre runs on. A hole of 6 with a tool radius of 3
  // gives 0 and is pecked at its centre; a hole of 8 gives 1 and is milled.
  if (j.R <= peckLimit) {
    PeckDrill(file, j.ToolNumber, j.PeckType, t.X, t.Y, 0, j.Depth, j.Infeed, j.Retract,
              j.FeedPercent);
    return;
  }
  MillCircularHole(file, 'L', j.Colour, t.X, t.Y, j.Finish, j.R, 0, j.RoughDepth, j.Depth, j.Infeed,
                   j.RampAngle, j.Retract, j.ToolNumber, j.FeedPercent, j.PeckType);
  ReduceFeedAtPathEnd(file, ClearanceBits(j.Clearance), j.Depth, j.FeedXY, j.ToolRadius);
}

namespace {

// The drilling targets of the selection; empty after error 1289.
std::vector<TElementRec> DrillTargets(const TSelectionClass& c) {
  std::vector<TElementRec> out;
  if (c.Single) {
    TElementRec t{};
    if (GetSingleDrillTarget(kSelectionFile, t)) out.push_back(t);
    return out;
  }
  int32_t position = 0;
  while (position >= 0) {
    TElementRec t{};
    NextContourCentre(kSelectionFile, position, t);
    // Op 0 means that only records without a point remained; kept, it would become a hole at 0, 0.
    if (t.Op != 0) out.push_back(t);
  }
  return out;
}

TDrillJob DrillJobOf(const Run& run, float holeRadius) {
  TDrillJob j;
  j.ToolNumber = int16_t(run.v.Tool);
  j.Colour = run.targetColour;
  j.ToolRadius = run.r;
  // Negative when the tool is wider than the hole. DrillingCommand corrects that and only then
  // sets Finish, which is derived from R.
  j.R = holeRadius - run.r;
  j.Depth = run.depth;
  j.RoughDepth = run.RoughDepth();
  j.Infeed = run.infeed;
  j.Retract = run.tool.BrZ;
  j.RampAngle = run.v.RampAngle;
  j.FeedPercent = run.v.DrillFeedPercent;
  j.Clearance = run.tool.ClearanceHeight;
  j.FeedXY = run.tool.FeedXY;
  j.PeckType = PeckType(run.v);
  return j;
}

// Writes each target through `one` into the path: a single one straight,
// several one by one through the piece file.
template <typename F>
bool WriteTargets(const std::vector<TElementRec>& targets, int16_t colour, F one) {
  for (const TElementRec& t : targets) {
    // Several targets need the piece file because the writers start their file anew: written
    // straight into the path, each hole would erase the one before.
    if (targets.size() == 1) return one(kMachiningPathFile, t);
    // The first failure ends the run, and the command then has FinishPath write no block at all.
    if (!one(kMachiningPieceFile, t)) return false;
    if (!AppendDrawn(kMachiningPieceFile, kMachiningPathFile, colour)) return false;
  }
  return true;
}

}  // namespace

void DrillingCommand(const TSelectionClass& c) {
  Run run;
  run.v = ReadMachiningValues();
  // Read before the dialog, so that a selection without a target ends here and a single circle can
  // preset the diameter.
  const std::vector<TElementRec> targets = DrillTargets(c);
  if (targets.empty()) return;
  // A circle with radius 5 in Z proposes a diameter of 10. A point or several targets keep the
  // stored diameter.
  if (c.Single && targets[0].Op == kOpDraw3D) run.v.HoleDiameter = 2 * targets[0].Z;
  if (!AskRun(run, 1397, "BohrungBild", 192, {{1424, &run.v.HoleDiameter, 999.999f, 0}})) return;
  TDrillJob job = DrillJobOf(run, run.v.HoleDiameter / 2);
  if (job.R < -0.001f) {
    // A hole narrower than the tool is drilled as a plain hole.
    ShowWarning(GetText(kTextHoleTooSmall, -39));
    job.R = 0;
  }
  // Stays short of R by p percent of the tool radius, but not below 0: R 4 with a tool radius of 3
  // and p 10 gives 3.7.
  job.Finish = std::max(job.R - run.r * run.p / 100, 0.0f);
  if (!BeginPath()) return;
  const bool ok =
      WriteTargets(targets, run.targetColour, [&](const std::string& file, const TElementRec& t) {
        WriteDrillingAt(file, t, job, 0.01f);
        return true;
      });
  FinishPath(run, ok);
}

// Variant 0 writes its helix directly into the file. Variants 1 and 2 fill an array that is then
// appended, and variant 1 adds a record at the hole centre with the full depth. Variant 2 uses the
// thread dialog.
void HelicalDrillingCommand(const TSelectionClass& c, uint8_t variant) {
  Run run;
  run.v = ReadMachiningValues();
  const std::vector<TElementRec> targets = DrillTargets(c);
  if (targets.empty()) return;
  static constexpr int16_t kTitles[3] = {1399, 1426, 4075};
  const bool thread = variant == 2;
  if (!AskRun(run, kTitles[std::min<uint8_t>(variant, 2)],
              thread ? "_GEWINDEVORRUECK" : "SpBohrBild", thread ? 220 : 192,
              {{1424, &run.v.HoleDiameter, 999.999f, 0}, {1427, &run.v.Pitch, 999.999f, 0.01f}}))
    return;
  // Radius of the helix the tool centre follows: a hole of 20 with a tool radius of 4 gives 6.
  const float R = run.v.HoleDiameter / 2 - run.r;
  // Every helix writer refuses a radius the tool leaves no room for: said
  // here, before anything is changed, instead of an empty path.
  if (!(R > kSmallestHelixRadius)) {
    ShowError(kTextHoleTooSmall);
    return;
  }
  if (!BeginPath()) return;
  constexpr float kStep = 0.034906585f;  // 2 degrees
  const bool ok =
      WriteTargets(targets, run.targetColour, [&](const std::string& file, const TElementRec& t) {
        CreateEmptyFileQuiet(file);
        if (variant == 0)
          return WriteHelixPath(file, 'J', CurrentLayerColour(), t.X, t.Y, R, R, 0, kStep, 0,
                                run.v.Pitch, 0, run.depth) == 0;
        TElementArray a;
        AllocElementArrayN(a, 10000);
        a.Count = 0;
        const bool done = variant == 1
                              ? HelixIntoArray(a, t.X, t.Y, R, 0, kStep, run.v.Pitch, run.depth)
                              : HelixDownAndUp(a, t.X, t.Y, R, 0, kStep, run.v.Pitch, run.depth);
        // An unfinished helix is not appended; the false result stops WriteTargets, so the target
        // layer gets no block.
        if (!done) return false;
        std::vector<TElementRec> r(a.Records.get(), a.Records.get() + a.Count);
        if (variant == 1) {
          const TElementRec centre{kOpDraw3D, t.X, t.Y, run.depth};
          SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
          DrawElementSimple(centre);
          r.push_back(centre);
        }
        return AppendRecordListShown(file, r);
      });
  FinishPath(run, ok);
}

void CountersinkCommand(const TSelectionClass& c) {
  Run run;
  run.v = ReadMachiningValues();
  const std::vector<TElementRec> targets = DrillTargets(c);
  if (targets.empty()) return;
  const bool circle = c.Single && targets[0].Op == kOpDraw3D;
  while (true) {
    // Set again on each round, so after a refused entry the dialog proposes the circle's own
    // diameter once more.
    if (circle) run.v.CounterboreDiameter = 2 * targets[0].Z;
    TMachiningValues& v = run.v;
    if (!AskRun(run, 1403, "SenkungBild", 192,
                {{1428, &v.CounterboreDepth, 999.999f, 0},
                 {1429, &v.CounterboreDiameter, 999.999f, 0.1f},
                 {1430, &v.ConeAngle, 180, 0},
                 {1424, &v.HoleDiameter, 999.999f, 0.1f}}))
      return;
    // Equal diameters are accepted; only a counterbore smaller than the hole brings the dialog
    // back.
    if (!(v.CounterboreDiameter < v.HoleDiameter)) break;
    ShowError(kTextCounterboreTooSmall);
  }
  const float C = run.v.CounterboreDiameter / 2, H = run.v.HoleDiameter / 2;
  // Tested before BeginPath, so a refusal leaves the layer and the selection as they were.
  if (run.r > H) {
    ShowError(kTextHoleTooSmall);
    return;
  }
  if (!BeginPath()) return;
  // Half the cone angle in radians: 90 degrees become 45, about 0.785.
  const float halfCone = float(run.v.ConeAngle / 2 * std::numbers::pi / 180);
  const bool ok =
      WriteTargets(targets, run.targetColour, [&](const std::string& file, const TElementRec& t) {
        CreateEmptyFileQuiet(file);
        // Both radii are reduced to the tool centre: a counterbore of 12 and a hole of 6 with a
        // tool radius of 2 give 4 and 1.
        CountersinkCore(file, run.targetColour, int16_t(run.v.Tool), t.X, t.Y,
                        run.v.CounterboreDepth, C - run.r, halfCone, H - run.r, run.depth, run.r,
                        run.p, run.infeed, run.v.RampAngle, run.tool.BrZ,
                        run.v.DrillFeedPercent);
        return true;
      });
  FinishPath(run, ok);
}

// --- Menus and the command -------------------------------------------------------------------

namespace {

// Kept outside PlaceMenu because the menu holds only a pointer to these lines, which must still
// exist while it runs.
TMenuInfoLines MenuLines;

void PlaceMenu(TMenuRec& menu) {
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Picture = "FraesEigenschaft";
  menu.PictureWidth = 60;
  menu.PictureHeight = 60;
  MenuLines = {};
  MenuLines[0] = GetText(2203, -39);
  MenuLines[1] = GetText(2204, -39);
  menu.InfoLines = &MenuLines;
  menu.Selected = 1;
}

std::string Cut(int16_t text, size_t width) {
  std::string s = GetText(text, -39);
  // Without the test, resize would pad a shorter text with null characters.
  if (s.size() > width) s.resize(width);
  return s;
}

}  // namespace

void BuildContourMachiningMenu(TMenuRec& menu, const TSelectionClass& c) {
  const bool cutOut = c.Single && c.ShapeFlags == kShapeClosed;
  const bool line = (c.ShapeFlags & (kShapeClosed | kShapeOpen)) != 0;
  // Drilling is offered without points too, in colour 2, since DrillTargets can take the centre of
  // a contour.
  const uint8_t drill = (c.ShapeFlags & kShapePoint) ? 1 : 2;
  struct Item {
    int16_t text;
    size_t width;
    const char* icon;
    uint8_t colour;
  };
  // The order is binding: entry i becomes menu item i + 1, and ContourMachiningMenu switches on
  // those numbers. Colour 3 marks the items that answer only with a warning there.
  const Item items[10] = {{1406, 20, "AusbrIn", uint8_t(cutOut ? 1 : 3)},
                          {1407, 20, "AusbrAu", uint8_t(cutOut ? 1 : 3)},
                          {1408, 20, "Tasche", uint8_t(cutOut ? 1 : 3)},
                          {1958, 20, "STUETZPNKT", uint8_t(line ? 1 : 3)},
                          {1397, 24, "Bohrung", drill},
                          {1432, 20, "Spiralbohr", drill},
                          {4075, 20, "Spiralbohr", drill},
                          {1399, 24, "Spiralbohr", drill},
                          {1403, 24, "Senkung", drill},
                          {1456, 20, "Parameter", 1}};
  PlaceMenu(menu);
  menu.Title = GetText(1431, -40);
  for (size_t i = 0; i < 10; ++i) {
    menu.Items[i + 1] = Cut(items[i].text, items[i].width);
    menu.Icons[i + 1] = items[i].icon;
    menu.Colours[i + 1] = items[i].colour;
  }
}

void ContourMachiningMenu(const TSelectionClass& c) {
  // These conditions must match those in BuildContourMachiningMenu, or an item shown as usable
  // would give the warning instead of running.
  const bool cutOut = c.Single && c.ShapeFlags == kShapeClosed;
  const bool line = (c.ShapeFlags & (kShapeClosed | kShapeOpen)) != 0;
  while (true) {
    TMenuRec menu;
    BuildContourMachiningMenu(menu, c);
    RunMenu(menu);
    switch (menu.Selected) {
      case 0: QueueSelectLayer(); return;
      case 1:
        cutOut ? CutOutInsideCommand(c) : ShowWarning(GetText(kTextNotApplicable, -39));
        return;
      case 2:
        cutOut ? CutOutOutsideCommand(c) : ShowWarning(GetText(kTextNotApplicable, -39));
        return;
      case 3: cutOut ? PocketCommand(c) : ShowWarning(GetText(kTextNotApplicable, -39)); return;
      case 4: line ? OnTheLineCommand(c) : ShowWarning(GetText(kTextNotApplicable, -39)); return;
      case 5: DrillingCommand(c); return;
      // Items 6 to 8 follow the order of the menu, not the variant numbers: they run variants 1, 2
      // and 0.
      case 6: HelicalDrillingCommand(c, 1); return;
      case 7: HelicalDrillingCommand(c, 2); return;
      case 8: HelicalDrillingCommand(c, 0); return;
      case 9: CountersinkCommand(c); break;
      case 10: MachiningParameterDialog(); return;
      default: return;
    }
  }
}

// A shorter menu with drilling commands only; variant 2 of the helix is not offered, so the
// numbers differ from those of the larger menu.
void DrillingMenu3D(const TSelectionClass& c) {
  const uint8_t drill = (c.ShapeFlags & kShapePoint) ? 1 : 2;
  TMenuRec menu;
  PlaceMenu(menu);
  std::string title = GetText(2660, -39);
  // Cut before the prefix is added, so the whole title has at most 22 characters.
  if (title.size() > 19) title.resize(19);
  menu.Title = "3D-" + title;
  const std::pair<int16_t, const char*> items[4] = {
      {1397, "Bohrung"}, {1432, "Spiralbohr"}, {1399, "Spiralbohr"}, {1403, "Senkung"}};
  for (size_t i = 0; i < 4; ++i) {
    menu.Items[i + 1] = Cut(items[i].first, items[i].first == 1432 ? 20 : 24);
    menu.Icons[i + 1] = items[i].second;
    menu.Colours[i + 1] = drill;
  }
  RunMenu(menu);
  switch (menu.Selected) {
    case 0: QueueSelectLayer(); break;
    case 1: DrillingCommand(c); break;
    case 2: HelicalDrillingCommand(c, 1); break;
    case 3: HelicalDrillingCommand(c, 0); break;
    case 4: CountersinkCommand(c); break;
    default: break;
  }
}

void ContourMachiningCommand(uint8_t variant) {
  if (!EnsureSelection()) return;
  // The class is taken once, before a command puts the selection back and reuses its file, and is
  // handed down from here.
  const TSelectionClass c = ClassifySelection();
  if (variant == 0)
    ContourMachiningMenu(c);
  else
    DrillingMenu3D(c);
}

}  // namespace zarn
