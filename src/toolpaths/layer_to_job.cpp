/*
 * Turns one drawing layer into toolpath records in an element file that is already open. Run reads
 * the layer and gathers a contour in buffer_; the next move, a pass-through record or the end of
 * the file hands it to Convert, which picks the treatment from the Z of the contour's opening
 * move. Results go out through Flush unchanged or through scratch files and AppendFile, which also
 * draw them. PendingErrorCode steers it all: a positive value stops the layer, while a contour
 * that merely fails to offset is marked and skipped.
 */
#include "toolpaths/layer_to_job.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "drawing/toolpath_files.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/tool_radius_correction.h"
#include "machining/machining_cycles.h"
#include "platform/canvas.h"
#include "toolpaths/depth_passes.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/hole_cycles.h"
#include "toolpaths/toolpath_values.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"
#include "ui/number_fields.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Holds the source contour first and later receives the finished passes under the same name, so a
// failed contour can be marked from it only before the passes are written.
constexpr const char* kContourFile = "VekAR2.TMP";
constexpr const char* kReducedFile = "VekAR9.TMP";
constexpr const char* kOffsetFile = "VekAR10.TMP";
constexpr const char* kFinishFile = "VekAR11.TMP";
constexpr uint16_t kReadBlock = 5000;
constexpr float kCornerAngle = 0.349066f;  // 20 degrees
constexpr uint16_t kOffsetFailedText = 58;
constexpr uint16_t kNoCycleText = 1394;
// Cycle kinds of machining-property objects.
constexpr int16_t kCycleDrilling = -999;
constexpr int16_t kCycleSpiralDrilling = -998;
constexpr int16_t kCycleCountersink = -997;
constexpr int16_t kCyclePocket = -996;

class LayerConverter {
 public:
  // r_ is the distance the path keeps from a contour: zero for station 0, which leaves side-tagged
  // contours uncorrected, otherwise the width at depth or the tip radius, depending on the
  // options. layer must be a valid index into tools.
  LayerConverter(int16_t layer, int16_t handle, TBoxRec& box, uint8_t options, TToolRec* tools)
      : layer_(layer), handle_(handle), box_(box), tool_(tools[layer]) {
    values_ = ReadToolpathValues();
    colour_ = LayerColour(layer);
    tip_ = tool_.TipRadius;
    if (tool_.Station == 0)
      r_ = 0.0f;
    else if (options & kOptionWidthAtDepth)
      r_ = ToolWidthAtDepth(tool_);
    else
      r_ = tool_.TipRadius;
  }

  void Run();

 private:
  void Add(const TElementRec& rec);
  void Flush();
  void Convert();
  void MillTaggedContour(uint8_t mode, float d);
  void WriteContourCycle(const std::vector<TElementRec>& contour);
  void MillPocket();
  bool OffsetBufferedContour(bool append, float d);
  void InfeedWarning();
  void AppendFile(const std::string& name);
  void WriteRecords(const std::vector<TElementRec>& recs);
  // Compares the last buffered point with the opening move, so it must be asked before the buffer
  // is cleared.
  bool Closed() const {
    return !buffer_.empty() && SamePoint(buffer_.back(), start_);
  }

  int16_t layer_;
  int16_t handle_;
  TBoxRec& box_;
  // A reference into the caller's table: a pass depth replaced here stays replaced after the
  // conversion.
  TToolRec& tool_;
  TToolpathValues values_;
  int16_t colour_ = 0;
  float r_ = 0.0f, tip_ = 0.0f;
  // tolerance_ and side_ are set by OffsetBufferedContour and used again for the finishing
  // contour, which must follow without another offset in between.
  float tolerance_ = 0.0f;
  uint8_t side_ = 0;
  bool warned_ = false;
  // The contour being gathered: growable, so a long contour keeps its tag.
  std::vector<TElementRec> buffer_;
  // The Z of this move is no height but the tag that selects the treatment in Convert.
  TElementRec start_{kOpMove, 0.0f, 0.0f, 0.0f};
  // The last move or draw as read, before its op or Z is changed; while it is a move, the contour
  // has no draw yet.
  TElementRec last_{kOpMove, 0.0f, 0.0f, 0.0f};
};

void LayerConverter::WriteRecords(const std::vector<TElementRec>& recs) {
  if (recs.empty()) return;
  uint32_t written = 0;
  BlockWrL(ElementFiles[handle_], recs.data(), uint32_t(recs.size()), written);
}

void LayerConverter::AppendFile(const std::string& name) {
  const std::vector<TElementRec> recs = LoadRecordList(name);
  WriteRecords(recs);
  SetColorMode(platform::kRop2CopyPen, colour_);
  for (const TElementRec& r : recs) {
    DrawElementRecord(r);
    // Offset paths can lie outside the source contour, so the box is widened with them as well.
    if (r.Op >= kOpDraw && r.Op <= kOpDraw3D) WidenBox(box_, r.X, r.Y);
  }
}

void LayerConverter::Add(const TElementRec& rec) {
  // A move on top of a lone first record replaces it, so a contour never begins with two moves.
  if (buffer_.size() == 1 && rec.Op == kOpMove)
    buffer_[0] = rec;
  else
    buffer_.push_back(rec);
  if (rec.Op >= kOpDraw && rec.Op <= kOpDraw3D) WidenBox(box_, rec.X, rec.Y);
}

void LayerConverter::Flush() {
  SetColorMode(platform::kRop2CopyPen, colour_);
  for (const TElementRec& r : buffer_) DrawElementRecord(r);
  WriteRecords(buffer_);
  buffer_.clear();
}

void LayerConverter::InfeedWarning() {
  // Without a usable pass depth the full plunge depth is cut in one pass. As the tool keeps this
  // value, later contours normally pass the caller's test without a warning.
  tool_.PassDepth = tool_.PlungeDepth;
  // The status line's first line (text at pixel 8, 37), not a text cell of
  // the drawing area.
  ClearStatusLine();
  WriteStatusLine(1,
                  GetText(1505, -39) + " " + GetText(1782, -39) + " #" + std::to_string(layer_) +
                      " " + GetText(2032, -39),
                  kStatusWhite, 12);
  if (!warned_) {
    Beep();
    warned_ = true;
  }
}

bool LayerConverter::OffsetBufferedContour(bool append, float d) {
  SaveRecordList(kContourFile, buffer_);
  buffer_.clear();
  // The sign of d selects the side and its size the distance: -3 means side 0 at 3 mm. The
  // tolerance is then at least 3.03.
  side_ = d >= 0.0f ? 1 : 0;
  d = std::fabs(d);
  tolerance_ = std::max(OffsetTolerance(WorkArea, d), d + 0.03f);
  // A negative code means that nothing has failed so far; if it is still negative at the end it
  // becomes 0.
  PendingErrorCode = -1;
  CreateEmptyFileQuiet(kOffsetFile);
  ReduceContourPoints(kContourFile, kReducedFile, 0, 0.0001f, -1.0f, tolerance_, 0.01f);
  // Fewer than three records cannot enclose an area, so the offset steps are skipped and the
  // contour is reported as failed.
  if (CountElementRecordsQuiet(kReducedFile) < 3) PendingErrorCode = 100;
  if (PendingErrorCode <= 0) {
    PrepareContourOffset(kReducedFile, side_, tolerance_, kCornerAngle, float(std::numbers::pi));
    if (PendingErrorCode <= 0)
      OffsetContoursRetry("", kOffsetFile, side_, tolerance_, d, colour_, 0);
  }
  const int32_t count = CountElementRecordsQuiet(kOffsetFile);
  if (append && count > 1 && PendingErrorCode <= 1) AppendFile(kOffsetFile);
  // Codes above 1 are shown and cleared, so the following contours are still converted. Code 1,
  // the user's abort, stays pending without a message and stops the layer.
  if (PendingErrorCode > 1) {
    std::string code;
    LongToText(PendingErrorCode, 4, code);
    ShowErrorText(GetText(kOffsetFailedText, -39) + code);
    PendingErrorCode = 0;
    return false;
  }
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  // An offset that leaves at most one record also returns false, with code 0; the callers then
  // mark the contour.
  return PendingErrorCode == 0 && count > 1;
}

// The contour drawn in red and crossed out: it is left out of the path.
void MarkFailedContour(const std::string& name) {
  SetColorMode(platform::kRop2CopyPen, 12);
  for (const TElementRec& r : LoadRecordList(name)) DrawElementSimple(r);
  TBoxRec b{};
  InitBox(b);
  GetFileBox(name, false, b);
  MoveToWorld(b.Min.X, b.Min.Y);
  LineToWorld(b.Max.X, b.Max.Y);
  MoveToWorld(b.Min.X, b.Max.Y);
  LineToWorld(b.Max.X, b.Min.Y);
}

// d is the signed tool distance and mode is passed on as a flag, 0 for outside cuts. Without a
// distance the passes follow the contour itself, open or closed, with no finishing and no tabs.
void LayerConverter::MillTaggedContour(uint8_t mode, float d) {
  if (tool_.PassDepth < 0.01f) InfeedWarning();
  const float depth = tool_.PlungeDepth;
  const float allowance = tool_.Sof;
  if (std::fabs(d) <= 0.01f) {
    const bool closed = Closed();
    SaveRecordList(kContourFile, buffer_);
    buffer_.clear();
    CreateEmptyFileQuiet(kOffsetFile);
    WriteInfeedPasses(kContourFile, "", kOffsetFile, 0.0f, depth, depth, tool_.PassDepth,
                      values_.RampAngle, 0.0f, 'E', closed, mode != 0, 0, 0.0f, 0.0f, 0.0f);
    AppendFile(kOffsetFile);
    return;
  }
  // Sof is a percentage left for finishing: with d = -3 and 10 percent the passes run at -3.3, and
  // with a depth of 5 they go down to 4.5 before the finishing contour at 3 takes the rest.
  const float D = d * (allowance / 100.0f + 1.0f);
  if (OffsetBufferedContour(false, D)) {
    char passMode = 'E';
    CreateEmptyFileQuiet(kFinishFile);
    if (allowance > 0.0f) {
      // The finishing contour lies on the same side as the passes, at the
      // tool radius itself.
      if (PendingErrorCode <= 0)
        OffsetContoursRetry("", kFinishFile, side_, tolerance_, std::fabs(d), colour_, 0);
      if (PendingErrorCode < 0) PendingErrorCode = 0;
      passMode = 'L';
    }
    CreateEmptyFileQuiet(kContourFile);
    // The tab width grows by twice the distance because the cutter removes its radius at both
    // ends: a 4 mm tab with radius 3 needs 10 mm of path.
    WriteInfeedPasses(kOffsetFile, kFinishFile, kContourFile, 0.0f,
                      (1.0f - allowance / 100.0f) * depth, depth, tool_.PassDepth,
                      values_.RampAngle, allowance > 0.0f ? D - r_ : D + r_, passMode, true,
                      mode != 0, values_.TabCount, values_.FirstTabAngle,
                      2.0f * std::fabs(d) + values_.TabWidth, values_.TabThickness);
    AppendFile(kContourFile);
  } else if (PendingErrorCode != 1) {
    MarkFailedContour(kContourFile);
  }
}

void LayerConverter::MillPocket() {
  if (r_ <= 0.01f) return;
  if (tool_.PassDepth < 0.1f) tool_.PassDepth = tool_.PlungeDepth;
  // A negative distance falls inside only for a clockwise contour, so the direction is settled
  // before the offset.
  if (!ContourIsClockwise(buffer_.data(), int32_t(buffer_.size())))
    ReverseContourArray(buffer_.data(), int32_t(buffer_.size()), -1);
  const float depth = tool_.PlungeDepth;
  const float allowance = tool_.Sof;
  const float D = -r_ * (allowance / 100.0f + 1.0f);
  if (!OffsetBufferedContour(false, D)) {
    if (PendingErrorCode != 1) MarkFailedContour(kContourFile);
    return;
  }
  char passMode = 'E';
  CreateEmptyFileQuiet(kFinishFile);
  if (allowance > 0.0f) {
    if (PendingErrorCode <= 0)
      OffsetContoursRetry("", kFinishFile, side_, tolerance_, r_, colour_, 0);
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    passMode = 'L';
  }
  CreateEmptyFileQuiet(kContourFile);
  RotateContourStart(kOffsetFile);
  // Asked before the hatching, so that only the outlines are compared and not the clearing lines.
  const bool same = ContoursSameDirection(kOffsetFile);
  // The hatch is given 1.4 times the tip radius, 2.8 for a tip of 2, which stays below the tip's
  // full width of 4.
  const uint8_t code = HatchElementFile(kOffsetFile, colour_, 1.4f * tip_);
  if (code != 0) {
    // A pocket without its clearing would be cut as outlines only.
    PendingErrorCode = 20 + code;
    return;
  }
  WriteInfeedPasses(kOffsetFile, kFinishFile, kContourFile, 0.0f,
                    (1.0f - allowance / 100.0f) * depth, depth, tool_.PassDepth,
                    values_.RampAngle, allowance > 0.0f ? D - r_ : D + r_, passMode, same, true,
                    0, 0.0f, 0.0f, 0.0f);
  AppendFile(kContourFile);
}

void LayerConverter::WriteContourCycle(const std::vector<TElementRec>& contour) {
  int16_t kind = 0;
  double d[4] = {};
  ReadCycleProperties(start_.Z, kind, d[0], d[1], d[2], d[3]);
  const float v[4] = {float(d[0]), float(d[1]), float(d[2]), float(d[3])};
  // Emptied first because the file is appended after the switch even when no cycle was written; a
  // hole object whose contour is not exactly two records then adds nothing.
  CreateEmptyFileQuiet(kCycleFile);
  const size_t n = contour.size();
  switch (kind) {
    case kCycleDrilling:
      if (n == 2) WriteDrillHole(start_, tool_, colour_, v[0], r_);
      break;
    case kCycleSpiralDrilling:
      if (n == 2) WriteSpiralDrillHole(start_, tool_, colour_, v[0], v[1], v[2], r_);
      break;
    case kCycleCountersink:
      if (n == 2) WriteCountersink(start_, tool_, colour_, v[0], v[1], v[2], v[3], r_);
      break;
    case kCyclePocket:
      if (n > 3) {
        // The contour may come from a copy after the buffer was flushed, so it is put back where
        // MillPocket expects it. MillPocket can also return early, hence the clearing afterwards.
        buffer_ = contour;
        MillPocket();
      }
      buffer_.clear();
      return;
    default:
      buffer_.clear();
      ShowError(kNoCycleText);
      return;
  }
  AppendFile(kCycleFile);
}

void LayerConverter::Convert() {
  const float tag = start_.Z;
  const bool object = tag < -999.0f;
  // Untagged contours are copied as they are. The on-line case comes before the closed test,
  // because it needs neither a radius nor a closed contour.
  if (tag != kTagCutInside && tag != kTagCutOutside && tag != kTagOnLine && !object) {
    Flush();
  } else if (tag == kTagOnLine) {
    MillTaggedContour(1, 0.0f);
  } else if (r_ <= 0.01f || !Closed()) {
    // Flush empties the buffer, so the contour is copied for the object cycle. Side-tagged
    // contours that are open or have no radius end here uncorrected.
    const std::vector<TElementRec> contour = buffer_;
    Flush();
    if (object) WriteContourCycle(contour);
  } else if (tag == kTagCutInside) {
    // Both sides use the same negative distance; the direction alone decides. Clockwise puts the
    // path inside, and the outside case below turns the contour the other way.
    if (!ContourIsClockwise(buffer_.data(), int32_t(buffer_.size())))
      ReverseContourArray(buffer_.data(), int32_t(buffer_.size()), -1);
    MillTaggedContour(1, -r_);
  } else if (tag == kTagCutOutside) {
    if (ContourIsClockwise(buffer_.data(), int32_t(buffer_.size())))
      ReverseContourArray(buffer_.data(), int32_t(buffer_.size()), -1);
    MillTaggedContour(0, -r_);
  } else {
    WriteContourCycle(buffer_);
  }
  buffer_.clear();
}

void LayerConverter::Run() {
  // The box starts as the work area and is only ever widened, so it cannot come out smaller.
  box_ = WorkArea;
  std::string name;
  LayerFileName(layer_, name);
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  SetColorMode(platform::kRop2CopyPen, colour_);
  std::vector<TElementRec> block(kReadBlock);
  uint32_t got = 0;
  do {
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
    got = 0;
    BlockRdL(f, block.data(), kReadBlock, got);
    for (uint32_t i = 0; i < got && PendingErrorCode <= 0; ++i) {
      TElementRec rec = block[i];
      switch (rec.Op) {
        case kOpDraw3D:
          // A move is buffered only when a draw follows it, so moves without a draw leave no
          // records.
          if (last_.Op == kOpMove) Add(last_);
          Add(rec);
          last_ = rec;
          break;
        case kOpDraw:
          if (last_.Op == kOpMove) Add(last_);
          // Saved before the op is changed: a draw turned into a move below must not look like a
          // contour start to the next record.
          last_ = rec;
          // A draw with a Z of -10000 or less is a lift within the contour, so it becomes a move
          // but does not end the contour.
          if (rec.Z <= -10000.0f) rec.Op = kOpMove;
          rec.Z = 0.0f;
          Add(rec);
          break;
        case kOpMove:
          if (buffer_.size() > 1) Convert();
          start_ = rec;
          last_ = rec;
          break;
        case 132:
        case 133:
        case 156:
          // The finished contour has to go out first, so that this record keeps its place in the
          // order of the file.
          if (buffer_.size() > 1) Convert();
          Add(rec);
          Flush();
          break;
        default:
          break;
      }
    }
  } while (got == kReadBlock && PendingErrorCode <= 0);
  // No move follows the last contour, so it is converted here, unless an error or abort has
  // stopped the layer.
  if (buffer_.size() > 1 && PendingErrorCode <= 0) Convert();
  Close(f);
  if (warned_) Delay(500);
}

}  // namespace

void ConvertLayerToJob(int16_t layer, int16_t handle, TBoxRec& layerBox, uint8_t options,
                       TToolRec* tools) {
  LayerConverter converter(layer, handle, layerBox, options, tools);
  converter.Run();
}

}  // namespace zarn
