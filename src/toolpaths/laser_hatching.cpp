#include "toolpaths/laser_hatching.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/tool_radius_correction.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "signs/sign_render.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/milling_fields.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr float kFixedCornerLimit = 0.6283185f;
// The source contours oriented, and then prepared for the offset: the
// selection itself is never rewritten, nor the intermediate, which may hold
// the user's parked selection.
inline constexpr const char* kOrientedFile = kContourScratchFile;
inline constexpr const char* kPrepared = kPreparedContoursFile;
constexpr int kMaxDirections = 6;

enum LaserField : int {
  kSet = 1, kLayer, kContourOffset, kSide, kDeleteSource, kSpacing, kOutline, kDirections,
  kLaserFieldCount = kDirections
};

void SetLaserParameterSet(TContourMillParamRec& rec, int16_t n) {
  std::memcpy(reinterpret_cast<uint8_t*>(&rec) + kLaserParameterSetOffset, &n, sizeof n);
}

void SetLaserLineSpacing(TContourMillParamRec& rec, float v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&rec) + kLaserLineSpacingOffset, &v, sizeof v);
}

std::vector<std::string> DirectionsEntries() {
  return {"        0\xF8", "    0\xF8/90\xF8", "0\xF8/60\xF8/120", "0\xF8/45\xF8/90\xF8",
          "0\xF8/36\xF8/72\xF8", "0\xF8/30\xF8/60\xF8"};
}

}  // namespace

LaserHatchStep LaserDirectionHatch = HatchContours;

int16_t LaserParameterSet(const TContourMillParamRec& rec) {
  int16_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&rec) + kLaserParameterSetOffset, sizeof n);
  return n;
}

float LaserLineSpacing(const TContourMillParamRec& rec) {
  float v = 0.0f;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + kLaserLineSpacingOffset, sizeof v);
  return v;
}

float LaserDirectionAngle(int k, int n) {
  return n > 0 ? float(double(k) * std::numbers::pi / double(n)) : 0.0f;
}

std::string LaserToolName(int n) { return "Laser " + std::to_string(n) + " " + GetText(9808, -39); }

void LaserSettingsDialog(THatchSettingsRec& hatch, TContourMillParamRec& milling, TToolRec& tool,
                         uint8_t& exitCode) {
  ReadSection(kContourMillSection, &milling, sizeof milling);
  ReadSection(kHatchSection, &hatch, sizeof hatch);
  const float spacing = LaserLineSpacing(milling);
  MakeLaserTool(tool, std::clamp<int16_t>(int16_t(milling.TargetLayer), 0, HighestLayer),
                2.0f * (std::isfinite(spacing) ? spacing : 0.0f));

  TFieldDescArray fields;
  auto F = [&fields](int i) -> TFieldDescRec& { return fields[size_t(i - 1)]; };
  NumberField(F(kSet), 3273, float(LaserParameterSet(milling)), 1.0f, 16.0f, 0, 10);
  F(kSet).Decimals = 1;
  SetPicture(F(kSet), kPicLaserSet, 180, 100);
  TargetLayerField(F(kLayer), std::clamp<int16_t>(int16_t(milling.TargetLayer), 0, HighestLayer));
  F(kLayer).Width = 10;
  NumberField(F(kContourOffset), 3274, milling.Allowance, 0.0f, 0.1f, 3, 10);
  SetPicture(F(kContourOffset), kPicAllowance, 159, 142);
  ListField(F(kSide), 1480, milling.FrameMode,
            {PadLeft(GetText(1549, 8), 10), PadLeft(GetText(1550, 8), 10)}, 10);
  SetPicture(F(kSide), kPicSide, 200, 92);
  YesNoField(F(kDeleteSource), 2092, milling.DeleteSource == 'J', 5);
  SetPicture(F(kDeleteSource), kPicSourceContours, 158, 142);
  NumberField(F(kSpacing), 3272, spacing, 0.01f, 0.5f, 3, 10);
  SetPicture(F(kSpacing), kPicLineSpacing, 185, 144);
  YesNoField(F(kOutline), 2091, hatch.ContoursFlag == 'J', 5);
  SetPicture(F(kOutline), kPicSourceContours, 158, 142);
  ListField(F(kDirections), 2394, hatch.Directions, DirectionsEntries(), 10);
  SetPicture(F(kDirections), kPicDirections, 200, 114);

  while (true) {
    RunFieldDialog(MillingTitle(2393), fields, kLaserFieldCount, 5, exitCode);
    if (exitCode == kExitCancel) return;
    // Not hatched with a number of directions outside the list.
    if (!ListShowsError(F(kSide)) && !ListShowsError(F(kDirections))) break;
  }
  // The kind-I field ignores its decimals; they only mark it as an integer.
  SetLaserParameterSet(milling, int16_t(std::lround(F(kSet).Value)));
  milling.TargetLayer = int16_t(std::lround(F(kLayer).Value));
  milling.Allowance = F(kContourOffset).Value;
  milling.FrameMode = ListValue(F(kSide));
  milling.DeleteSource = YesNoChar(F(kDeleteSource));
  SetLaserLineSpacing(milling, F(kSpacing).Value);
  hatch.ContoursFlag = YesNoChar(F(kOutline));
  hatch.Directions = uint8_t(ListValue(F(kDirections)));
  milling.SaveWithTool = 'J';
  THatchParamRec& h = hatch.Hatch;
  h.Step = F(kSpacing).Value;
  h.BoxFromContours = milling.FrameMode == 2 ? 1 : 0;
  h.Linked = 0;
  h.OneDirection = 0;
  tool.Station = uint16_t(LaserParameterSet(milling));
  // The header is written before the directions are hatched: it carries
  // the name with the number of directions already.
  SetToolName(tool, LaserToolName(hatch.Directions));
  WriteSection(kContourMillSection, &milling, sizeof milling);
  WriteSection(kHatchSection, &hatch, sizeof hatch);
}

void LaserContourOffset(const TContourMillParamRec& milling, const TToolRec& tool, TBoxRec& box) {
  const float d = milling.Allowance;
  if (!(d >= 0.001f)) {
    // A short copy leaves its file error pending, which stops the hatching.
    (void)CopyFileBytes(kOrientedFile, kLaserContoursFile, false);
    return;
  }
  PendingErrorCode = 0;
  const float tol = OffsetTolerance(WorkArea, d);
  ReduceContourPoints(kOrientedFile, kPrepared, 12, 0.0001f, -1.0f, tol, tool.TipRadius);
  if (milling.Side == milling.FrameMode) ReverseContours(kPrepared, 12);
  const uint8_t side = milling.Side == 2 ? 1 : 0;
  if (PendingErrorCode <= 0) {
    PendingErrorCode = 0;
    PrepareContourOffset(kPrepared, side, tol,
                         float(double(milling.CornerAngle) * std::numbers::pi / 180.0),
                         kFixedCornerLimit);
    if (PendingErrorCode < 0) PendingErrorCode = 0;
  }
  if (PendingErrorCode == 0) {
    InitBox(box);
    GetFileBox(kPrepared, false, box);
  }
  ClearStatusLine();
  CreateEmptyFile(kLaserContoursFile);
  if (PendingErrorCode == 0) {
    OffsetContoursRetry("", kLaserOffsetFile, side, tol, d,
                        LayerColour(std::clamp<int16_t>(int16_t(milling.TargetLayer), 0, HighestLayer)), 1);
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    // A short copy leaves its file error pending, which stops the hatching.
    if (PendingErrorCode == 0) (void)CopyFileBytes(kLaserOffsetFile, kLaserContoursFile, false);
  }
}

void LaserHatchDirections(const std::string& file, TLaserJob& job) {
  THatchParamRec& h = job.Hatch.Hatch;
  const int n = job.Hatch.Directions;
  SetToolName(job.Tool, LaserToolName(n));
  h.GroupFlag = 0;
  h.Offset = h.Step / 4.0f;
  if (h.BoxFromContours == 0) {
    UnionBox(job.ContourBox, WorkArea, job.ContourBox);
    h.MinX = job.ContourBox.Min.X - h.Offset;
    h.MaxX = job.ContourBox.Max.X + h.Offset;
    h.MaxY = job.ContourBox.Max.Y + h.Offset;
    h.MinY = job.ContourBox.Min.Y - h.Offset;
  }
  h.Angle = 0.0f;
  WriteSection(kHatchSection, &job.Hatch, sizeof job.Hatch);
  const THatchParamRec kept = h;

  // Into the target layer, whichever layer is current.
  const int16_t target = std::clamp<int16_t>(int16_t(job.Milling.TargetLayer), 0, HighestLayer);
  std::string layerFile;
  LayerFileName(target, layerFile);
  const int16_t colour = LayerColour(target);
  for (int k = 0; k < n && n <= kMaxDirections; ++k) {
    h.Angle = LaserDirectionAngle(k, n);
    // No direction is hatched from a part of the contours.
    if (!CopyComplete(file, kElementHatchPoints, kCopyOverwrite | kCopyDropHeaders, 0)) break;
    uint8_t code = 0;
    if (LaserDirectionHatch) LaserDirectionHatch(kElementHatchPoints, kElementHatchLines, colour, h, code);
    h = kept;
    if (code == kHatchDone) {
      PointFileToElementFile(kElementHatchLines, layerFile, true);
      TBox3DRec lines{};
      GetAnyFileBox3D(kElementHatchLines, lines);
      TBoxRec b;
      InitBox(b);
      b.Min.X = lines.Min.X;
      b.Min.Y = lines.Min.Y;
      b.Max.X = lines.Max.X;
      b.Max.Y = lines.Max.Y;
      UnionBox(job.PathBox, b, job.PathBox);
    } else if (code == kHatchAborted) {
      break;
    } else {
      // A failing direction is reported; the others are still hatched.
      PendingErrorCode = 20 + code;
      ShowEngineError();
      PendingErrorCode = 0;
    }
  }
  EraseFileIfPresent(kElementHatchPoints);
  EraseFileIfPresent(kElementHatchLines);
}

void LaserDirections() {
  PendingErrorCode = 0;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }
  const bool hadSelection = SelectionActive != 0;
  TLaserJob job;
  uint8_t exit = kExitCancel;
  if (AskRemoveMachiningData(kSelectionFile, 12, 7))
    LaserSettingsDialog(job.Hatch, job.Milling, job.Tool, exit);
  if (exit != kExitCancel) {
    PendingErrorCode = 0;
    SaveUndo(6);
    CreateEmptyFile(kOrientedFile);
    const bool appended = AppendOrientedContours(kSelectionFile, kOrientedFile, false, true, 0);
    // The orientation appends all or nothing: nothing is hatched from a
    // part of the contours. The source contours stay the selection, as the
    // user made it, all along, where a close or the next start finds them.
    const bool writeFailed = !appended || (ReliefState >= kErrReset && ReliefState <= kErrBlock) ||
                             (ReliefState == 0 && RecordCountQuiet(kOrientedFile) == 0);
    if (writeFailed || ReliefState != 0) {
      if (writeFailed) ShowError(8);
      ClearStatusLine();
      PendingErrorCode = 0;
      RequestRedraw(2);
      return;
    }
    // The copy of the sign texts rendered without a selection is used up;
    // the texts stay in their layer.
    if (!hadSelection) DropSelection();

    // The current layer stays the source's: a close inside the command
    // gives the selection back there.
    const int16_t target = std::clamp<int16_t>(int16_t(job.Milling.TargetLayer), 0, HighestLayer);
    const bool outline = job.Hatch.ContoursFlag == 'J';
    {
      TBlockLayersHold held;
      TMillingBlock block;
      BeginMillingBlock(held, target, job.Tool, kKindHatching,
                        job.Milling.SaveWithTool == 'J' && job.Milling.Tool >= 0, block);
      InitBox(job.PathBox);
      InitBox(job.ContourBox);
      LaserContourOffset(job.Milling, job.Tool, job.PathBox);
      TElementArray contours;
      if (outline) {
        LoadElementArray(kLaserContoursFile, contours);
        for (int32_t i = 0; i < contours.Count; ++i) {
          const TElementRec& r = contours.Records[size_t(i)];
          if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) continue;
          job.ContourBox.Min.X = std::min(float(job.ContourBox.Min.X), float(r.X));
          job.ContourBox.Min.Y = std::min(float(job.ContourBox.Min.Y), float(r.Y));
          job.ContourBox.Max.X = std::max(float(job.ContourBox.Max.X), float(r.X));
          job.ContourBox.Max.Y = std::max(float(job.ContourBox.Max.Y), float(r.Y));
        }
        UnionBox(job.PathBox, job.ContourBox, job.PathBox);
      }
      const int32_t pending = PendingErrorCode;
      PendingErrorCode = 0;
      LaserHatchDirections(kLaserContoursFile, job);
      if (PendingErrorCode == 0) PendingErrorCode = pending;
      if (outline) {
        std::string layerFile;
        LayerFileName(target, layerFile);
        uint32_t written = 0;
        // The outline is a copy; all or nothing, a failure shown.
        if (AppendElementArray(layerFile, contours, written))
          DrawElementFile(kLaserContoursFile, platform::kRop2CopyPen, LayerColour(target), 0);
        else
          ShowError(8);
        FreeElementArray(contours);
      }
      EndMillingBlock(job.PathBox, block);
    }
    if (job.Milling.DeleteSource == 'N') {
      // Sign texts taken without a selection are still in the layer: their
      // outlines would stand there twice. What cannot go back whole stays
      // selected (text 8 shown).
      if (hadSelection && !Deselect()) RequestRedraw(kViewDrawing);
    } else {
      // Consumed: the paths stand in their layer.
      if (hadSelection) DropSelection();
      if (!outline) DrawElementFile(kOrientedFile, platform::kRop2CopyPen, BackgroundColour, 0);
    }
    UpdateCurrentLayerCount();
    if (PendingErrorCode > 0) ShowEngineError();
  }
  ClearStatusLine();
  PendingErrorCode = 0;
  RequestRedraw(2);
}

}  // namespace zarn
