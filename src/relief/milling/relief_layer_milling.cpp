// Layered relief milling (see relief_layer_milling.h).
#include "relief/milling/relief_layer_milling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "drawing/clip_window.h"
#include "drawing/element_utils.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/record_lists.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "machining/depth_passes.h"
#include "machining/vector_optimisation.h"
#include "platform/files.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "relief/model/files/relief_commands.h"
#include "relief/texture/relief_slicing.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "toolpaths/hatch_engine.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The outer box is the extent grown by this margin and the inner box the extent shrunk by it. A
// contour that ClampContoursToBox laid on the extent's edge is therefore 0.02 outside the inner
// box that the slices are clipped with.
constexpr float kBoxMargin = 0.02f;
constexpr int16_t kLayerText = 851;
constexpr int16_t kStatusColour = 274, kStatusBackground = 261;
constexpr size_t kClampBlock = 5000;
// Rings per pass of the contour-parallel clearing.
constexpr int16_t kRingsPerPass = 3;
// Corner rounding by the middle-point steps of the rounding engine.
constexpr int16_t kRoundingMode = 5;

// Carries each layer's traced contours into OffsetSlice, HatchSlice or ClipSlice and their depth
// path back out under the same name, so MillSliceLayer rounds one file whatever the mode.
const char* const kSliceFile = "VekAR2.TMP";
const char* const kIslands = "VekAR1.TMP";
const char* const kWorkB = "VekAR3.TMP";
const char* const kWorkC = "VekAR4.TMP";
const char* const kScratch = "VekAR8.TMP";
const char* const kRings = "VekAR10.TMP";
const char* const kRegion = "VekAR11.TMP";
const char* const kBoundaryScratch = "VekAR12.TMP";
const char* const kBandFile = "VekZ2R0.Z2R";
const char* const kHatchFile = "VekZ2R1.Z2R";

// The values of one running MillReliefInLayers.
struct TLayerRun {
  // Box and header are references into the arguments of MillReliefInLayers, so a TLayerRun must
  // not outlive that call.
  const TElementRec (&box)[2];
  const TReliefHeader& header;
  bool withOutline;
  char mode;
  float spacing, angle;
  int16_t colour;
  TBoxRec outer, inner;
  float rampLength;
};

void Clip(const std::string& from, const std::string& to, const TBoxRec& box) {
  ClipToWindow(from, to, false, box.Min.X, box.Min.Y, box.Max.X, box.Max.Y, 0, 0);
}

// A copy or append that did not arrive whole ends the slice with the
// pending code set, which stops the levels: 1 after a copy, which showed
// its write error, the work-file code (shown as the write error) after an
// append.
bool SliceCopy(const std::string& from, const std::string& to) {
  if (CopyElementFile(from, to, kCopyOverwrite, -1)) return true;
  PendingErrorCode = 1;
  return false;
}

// Fills the slice with parallel lines. The contours in kSliceFile must stay intact until the
// outline clip and the ordering have read them; only then does WriteDepthPath replace them with
// the finished path.
void HatchSlice(const TLayerRun& run, float level) {
  if (!SliceCopy(kSliceFile, kBandFile)) return;
  THatchParamRec params{};
  params.MinX = run.outer.Min.X;
  params.MaxX = run.outer.Max.X;
  params.MinY = run.outer.Min.Y;
  params.MaxY = run.outer.Max.Y;
  params.Step = run.spacing;
  params.Offset = run.spacing / 4;
  // The angle is brought within one turn before it becomes radians, keeping its sign: 450 degrees
  // gives 90, which is about 1.571.
  params.Angle = float(std::fmod(double(run.angle), 360.0) * kPi / 180.0);
  params.BoxFromContours = 0;
  params.Linked = 1;
  params.OneDirection = 0;
  uint8_t code = kHatchDone;
  HatchContours(kBandFile, kHatchFile, run.colour, params, code);
  if (code != kHatchDone) {
    // The shift keeps the pending code above 0 for whatever hatch code came back, which is what
    // MillSliceLayer and the layer loop test; hatch code 3 is stored as 23.
    PendingErrorCode = int16_t(code + 20);
    return;
  }
  if (!SliceCopy(kHatchFile, kWorkC)) return;
  Clip(kWorkC, kWorkB, run.inner);
  if (run.withOutline) {
    Clip(kSliceFile, kWorkC, run.inner);
    if (!AppendRecordList(kWorkB, LoadRecordList(kWorkC))) {
      PendingErrorCode = kWorkFileWriteFailed;
      return;
    }
  }
  if (RecordCountQuiet(kWorkB) > 3) {
    CreateEmptyFile(kWorkC);
    OrderContoursNearest(kWorkB, kWorkC, kSliceFile, 2 * run.spacing, run.colour, 0, 1);
    WriteDepthPath(kWorkC, kSliceFile, true, level, run.colour);
  } else {
    // With three records or fewer there is nothing to order, and the raw contours still in the
    // slice file would otherwise be rounded and appended as if they were the path.
    CreateEmptyFile(kSliceFile);
  }
}

// Clears the slice with contour-parallel rings. The copy and the clip have to read the slice file
// before the rename takes it away; the name exists again once WriteDepthPath writes the ordered
// rings to it.
void OffsetSlice(const TLayerRun& run, float level) {
  if (!SliceCopy(kSliceFile, kRegion)) return;
  Clip(kSliceFile, kRings, run.inner);
  RenameWorkFile(kSliceFile, kIslands);
  TCorrectionSettingsRec settings{};
  ReadSection(7, &settings, sizeof settings);
  std::string frame;
  FrameFileName(frame);
  AddBoundaryContour(kRegion, kBoundaryScratch, frame, run.outer, 0, run.colour);
  CreateEmptyFile(kScratch);
  OffsetRingsInward(kRings, kRingsPerPass, run.colour, run.spacing, settings);
  CreateEmptyFile(kWorkB);
  OrderContoursNearest(kRings, kWorkB, kIslands, 2 * run.spacing, run.colour, 0, 0);
  WriteDepthPath(kWorkB, kSliceFile, true, level, run.colour);
}

// Follows the clipped contours as they were traced, without the nearest ordering that the other
// two modes apply.
void ClipSlice(const TLayerRun& run, float level) {
  Clip(kSliceFile, kWorkB, run.inner);
  WriteDepthPath(kWorkB, kSliceFile, true, level, run.colour);
}

// One layer; empty tells that its slice held nothing to mill.
void MillSliceLayer(const TLayerRun& run, const std::string& pathFile, const TMillingLayer& layer,
                    bool& empty) {
  empty = true;
  TScanImage image;
  int64_t set = 0;
  // A slice that fails, holds no set cell or is at most three rows high returns without setting a
  // pending code here, so the loop goes on with the next layer.
  if (SliceReliefToImage(MillingReliefName(), ZWarning, layer.Slice, image, set) < 0 ||
      set == 0 || image.height <= 3)
    return;
  image = ThickenImage(image);
  const TReliefHeader& h = run.header;
  // The raster's empty border: pixel 0 and the last row lie one cell left
  // of and two cells under the relief's first cell.
  TraceImageContours(h, 0, image, kSliceFile, run.box[0].Y - 2 * h.CellY,
                     run.box[0].X - h.CellX);
  if (PendingErrorCode > 0) return;
  // The thickened raster can carry contour points past the relief's edge. They are pulled back
  // onto the extent before the inner box clips them.
  ClampContoursToBox(kSliceFile, run.box);
  // Mode 'S' keeps the points as traced. The clearing modes work from contours thinned with a
  // quarter of a cell, for example 0.05 for cells of 0.2.
  if (run.mode != 'S') OptimizeVectorFileFine(kSliceFile, h.CellX / 4);
  if (RecordCountQuiet(kSliceFile) < 4) return;
  empty = false;
  // Each branch leaves its result in kSliceFile, which RoundCorners reads next. An unknown mode
  // returns before anything is appended to the path file.
  switch (run.mode) {
    case 'J': OffsetSlice(run, layer.Level); break;
    case 'N': HatchSlice(run, layer.Level); break;
    case 'S': ClipSlice(run, layer.Level); break;
    default: return;
  }
  if (PendingErrorCode > 0) return;
  CreateEmptyFile(kWorkB);
  RoundCorners(kSliceFile, kWorkB, kRoundingMode, run.spacing / 2);
  if (PendingErrorCode > 0) return;
  // The only step that touches pathFile, so a failure earlier in a layer leaves the layers
  // appended before it as they were.
  AppendRampedPass(kWorkB, pathFile, run.rampLength, layer.Level, layer.Top);
}

}  // namespace

// With Z from 2 to 6, three layers and an allowance of 0.5, the start is taken as 0 and the step
// is 2. The levels become 2, 4 and 6 and the slices 2.5, 4.5 and 6, the last one held at Z2.
std::vector<TMillingLayer> MillingLayers(const TElementRec (&box)[2], int32_t layers,
                                         float allowance) {
  std::vector<TMillingLayer> list;
  const float z1 = std::min(0.0f, float(box[0].Z));
  const float z2 = box[1].Z;
  layers = std::min(layers, kMostMillingLayers);
  if (layers <= 0) return list;
  const float step = (z2 - z1) / float(layers);
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(step > 0)) return list;
  for (int32_t i = 1; i <= layers; ++i) {
    TMillingLayer l;
    l.Top = z1 + float(i - 1) * step;
    // Rounding in i * step could carry the last level slightly past Z2, so it is capped there.
    l.Level = std::min(z1 + float(i) * step, z2);
    l.Slice = std::min(l.Level + allowance, z2);
    list.push_back(l);
    if (l.Level >= z2) break;
  }
  return list;
}

// A step of 1 at 45 degrees gives a ramp 1 long; the same step at 30 degrees gives about 1.73.
float LayerRampLength(float step, float rampAngle) {
  const float t = SafeTan(float(double(rampAngle) * kPi / 180.0));
  if (t == 0) return 0;
  const float length = step / t;
  return std::isfinite(length) ? length : 0.0f;
}

// Layer 2 of 10 at 1.5 appends " 2/10", the level padded to nine characters and "mm".
std::string LayerStatusText(int32_t layer, int32_t layers, float level) {
  char text[64];
  std::snprintf(text, sizeof text, " %d/%d%9.3fmm", int(layer), int(layers), double(level));
  return GetText(kLayerText, 15) + text;
}

// Reads the section only up to the end of the angle, 71 bytes, and copies the value out because
// byte 67 is not aligned for a float. Bytes left at zero give the angle 0, which LayerRampLength
// turns into a straight plunge.
float GetRampAngle() {
  uint8_t bytes[kRampAngleByte + sizeof(float)]{};
  ReadSection(0, bytes, uint16_t(sizeof bytes));
  float angle;
  std::memcpy(&angle, bytes + kRampAngleByte, sizeof angle);
  return angle;
}

void MillReliefInLayers(const std::string& pathFile, bool withOutline, char mode, float spacing,
                        float angle, float allowance, int32_t layers, const TElementRec (&box)[2],
                        const TReliefHeader& header, int16_t colour) {
  const std::vector<TMillingLayer> list = MillingLayers(box, layers, allowance);
  if (list.empty()) return;
  // The same cap MillingLayers applies, so a request for 5000 layers is shown as 1/1000 and not
  // 1/5000.
  const int32_t count = std::min(layers, kMostMillingLayers);
  // The layers share one step, so the first one's height is enough to work out a single ramp
  // length for the whole run.
  const float step = list[0].Level - list[0].Top;
  // Both boxes lie evenly around the extent: the slice's contours are
  // traced from the raster's true corner, so neither box needs the shift of
  // one and a half rows that a corner two rows off would call for.
  TLayerRun run{box,
                header,
                withOutline,
                mode,
                spacing,
                angle,
                colour,
                {{1, box[0].X - kBoxMargin, box[0].Y - kBoxMargin},
                 {5, box[1].X + kBoxMargin, box[1].Y + kBoxMargin}},
                {{1, box[0].X + kBoxMargin, box[0].Y + kBoxMargin},
                 {5, box[1].X - kBoxMargin, box[1].Y - kBoxMargin}},
                LayerRampLength(step, GetRampAngle())};
  ClearStatusLine();
  for (size_t i = 0; i < list.size(); ++i) {
    WriteTextCellPlain(1, 2, LayerStatusText(int32_t(i + 1), count, list[i].Level),
                       kStatusColour, kStatusBackground);
    // Escape is looked for between layers: an abort confirmed here ends the
    // loop with the layers milled so far.
    if (i > 0 && CheckEscAbort()) break;
    bool empty = false;
    MillSliceLayer(run, pathFile, list[i], empty);
    if (PendingErrorCode > 0) break;
  }
  // Reported once after the loop, whether it ran out, was aborted or stopped on a pending code.
  ShowEngineError();
  DeleteFileIfExists(kBandFile);
  DeleteFileIfExists(kHatchFile);
  CreateEmptyFile(kSliceFile);
}

void ClampContoursToBox(const std::string& fileName, const TElementRec (&box)[2]) {
  // Opened for reading and writing without truncation, because the records are changed in place; a
  // file that cannot be opened is passed over silently.
  std::fstream file(platform::FindFileCaseInsensitive(platform::ToHostPath(fileName)),
                    std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return;
  const float x1 = box[0].X, x2 = box[1].X, y1 = box[0].Y, y2 = box[1].Y;
  std::vector<TElementRec> block(kClampBlock);
  std::streamoff at = 0;
  for (;;) {
    file.seekg(at);
    file.read(reinterpret_cast<char*>(block.data()),
              std::streamsize(block.size() * sizeof(TElementRec)));
    // Counts whole records only; a torn record at the end of the file is neither changed nor
    // written back.
    const size_t n = size_t(file.gcount()) / sizeof(TElementRec);
    // A short read sets the stream's end and fail flags, and the write below would fail while they
    // stand.
    file.clear();
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k) {
      TElementRec& r = block[k];
      if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
      // Below the lower bound gives the lower bound, above the upper the
      // upper, in this order (a box turned inside out ends at the upper).
      float x = r.X, y = r.Y;
      if (x < x1) x = x1;
      if (x > x2) x = x2;
      if (y < y1) y = y1;
      if (y > y2) y = y2;
      r.X = x;
      r.Y = y;
    }
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(block.data()),
               std::streamsize(n * sizeof(TElementRec)));
    at += std::streamoff(n * sizeof(TElementRec));
    // A short block is the last one: 12000 records go as 5000, 5000 and 2000. An exact multiple of
    // 5000 takes one more round and ends on the empty read.
    if (n < kClampBlock) break;
  }
}

}  // namespace zarn
