/*
 * Turns a relief into milling paths in one of three path layers. Each layer step writes the
 * relief, offset by the tool's shape, to a work file, starts the layer's element file with a
 * header for the tool, appends the passes and deletes the work files. ReliefState links the
 * stages: it is cleared first, tested after the offset, and left for the caller to read.
 * DepthFromZeroFlag has to be set before the passes run, because the pattern code reads it when it
 * turns heights into depths. The remaining functions check the contour file and derive the
 * wizard's frame, depths and angles from shared settings.
 */
#include "raster/patterns/relief_milling_steps.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/machining_records.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/relief_reduction.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "toolpaths/milling_plan.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kPenUpQuestion = 2240, kOpenContoursText = 1395;
constexpr int16_t kRadiusText = 1032, kFeedText = 1033, kStationText = 1034;
// Smoothing of the offset relief before the block patterns: the 5 x 5
// kernel.
constexpr int16_t kSmoothingMethod = 5;

// The wizard's settings fields.
constexpr size_t kAngleByte = 82;       // section 5
constexpr size_t kRampAngleByte = 71;   // section 0
constexpr size_t kZOffsetByte = 85;     // section 0
constexpr size_t kLinePatternByte = 93; // section 0

// Reads just as much of the section as the value needs: offset 82 asks for 86 bytes. The buffer
// starts at zero, so bytes the read leaves alone count as 0. The copy through memcpy is needed
// because offsets such as 71 or 85 are not aligned for a float.
float SectionFloat(int16_t section, size_t offset) {
  std::vector<uint8_t> bytes(offset + sizeof(float));
  ReadSection(section, bytes.data(), uint16_t(bytes.size()));
  float v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// The relief state is the caller's to read; deleting must not touch it.
void DeleteWorkFiles() {
  const int16_t state = ReliefState;
  DeleteFileQuiet(MillingWorkReliefName());
  DeleteFileQuiet(MillingWorkCopyName());
  ReliefState = state;
}

// Leaves TopAllowance at its default of 0; the layer-0 step sets it afterwards. Many neighbouring
// arguments are floats, so swapping two of them still compiles.
TReliefPatternParams PatternParams(const TToolRec& tool, char letter, char direction,
                                   float stepOverPercent, float zOffset, float rampAngle,
                                   int32_t passCount, float spiralAngleStep, float cornerRadius,
                                   float hatchAngle, const TCorrectionSettingsRec& correction,
                                   float tolerance) {
  TReliefPatternParams p;
  p.Direction = direction;
  p.Letter = letter;
  p.TipRadius = tool.TipRadius;
  p.BallRadius = tool.BallRadius;
  p.StepOverPercent = stepOverPercent;
  p.ZOffset = zOffset;
  p.RampAngle = rampAngle;
  p.PassCount = passCount;
  p.SpiralAngleStep = spiralAngleStep;
  p.CornerRadius = cornerRadius;
  p.HatchAngle = hatchAngle;
  p.Correction = correction;
  p.Tolerance = tolerance;
  return p;
}

}  // namespace

bool PrepareMillingRelief(const std::string& relief, const TToolRec& tool, float stepOverPercent,
                          uint8_t reduce, int32_t toolShapeMode) {
  // A state left by an earlier command would otherwise be taken for a failure of this one.
  ClearReliefState();
  float size = -1.0f;
  // With radii 2 and 1 and a step-over of 40 percent the share is 1.2 and the size 0.3. Without
  // reduction the size stays -1, and the call below still runs because the following stages read
  // the copy, not the source.
  if (reduce != 0) size = PercentOfSum(tool.BallRadius, tool.TipRadius, stepOverPercent) / 4.0f;
  ReduceReliefForTool(relief, MillingWorkCopyName(), size);
  // A reduction stopped by Escape or a short source left no copy.
  if (ReliefState != 0) return false;
  // The cell sizes come from the copy, since a reduction changes them and the tool has to be
  // widened by the cells that the filter will meet.
  TReliefHeader h{};
  ReadReliefHeader(MillingWorkCopyName(), h);
  if (ReliefState != 0) return false;
  // Local copies take the widening. The tool record keeps its true radii, from which the pattern
  // spacing is worked out later.
  float shaft = tool.ShaftRadius, tip = tool.TipRadius;
  GrowByToolSize(shaft, tip, uint8_t(toolShapeMode), h.CellY, h.CellX);
  ToolShapeFilter(MillingWorkCopyName(), MillingWorkReliefName(), uint8_t(toolShapeMode), tip,
                  tool.FlankAngle, tool.BallRadius, shaft);
  return ReliefState == 0;
}

std::string MillingWorkReliefName() { return WorkFolder + "SRELAR1.TMR"; }
std::string MillingWorkCopyName() { return WorkFolder + "SRELAR1.BAK"; }

bool PatternLetterMilled(char letter) {
  static constexpr const char kMilled[] = "ABCDEFHIKLMNOPRTVWYZarsz";
  // strchr also finds the terminating zero of the list, so a zero letter is turned away first.
  // Case matters: 's' is in the list and 'S' is not.
  return letter != '\0' && std::strchr(kMilled, letter) != nullptr;
}

void MillReliefLayer2(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t reduce,
                      uint8_t depthFromZero, int32_t toolShapeMode, char letter, char direction,
                      int32_t infeedPercent, float zOffset, float rampAngle, int32_t passCount,
                      float spiralAngleStep, float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance) {
  // When the preparation fails, the layer file is not touched and an earlier one stays in place.
  if (PrepareMillingRelief(relief, tool, stepOverPercent, reduce, toolShapeMode)) {
    DepthFromZeroFlag = depthFromZero;
    const std::string layer = PathLayerFileName(2);
    // Created before the letter is tested, so a letter outside the list leaves a layer that holds
    // the header and no passes.
    NewElementFileWithHeader(tool, 2, layer);
    if (PatternLetterMilled(letter)) {
      // The border pass and the pattern append to the same layer file, so the order of the calls
      // is the order of milling.
      MillReliefBorderPass(MillingWorkReliefName(), layer, infeedPercent, tolerance, rampAngle,
                           zOffset, stepOverPercent, tool.BallRadius, tool.TipRadius, letter,
                           direction);
      MillReliefPattern(MillingWorkReliefName(), layer, contourFile,
                        PatternParams(tool, letter, direction, stepOverPercent, zOffset,
                                      rampAngle, passCount, spiralAngleStep, cornerRadius,
                                      hatchAngle, correction, tolerance));
    }
  }
  // Runs after a failed preparation too, because PrepareMillingRelief leaves its files behind.
  DeleteWorkFiles();
}

void MillReliefLayer1(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t reduce,
                      uint8_t depthFromZero, int32_t toolShapeMode, char letter, char direction,
                      float zOffset, float rampAngle, int32_t passCount, float spiralAngleStep,
                      float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance) {
  // The same sequence as for layer 2 without the border pass, which is why no infeed percentage is
  // taken.
  if (PrepareMillingRelief(relief, tool, stepOverPercent, reduce, toolShapeMode)) {
    DepthFromZeroFlag = depthFromZero;
    const std::string layer = PathLayerFileName(1);
    NewElementFileWithHeader(tool, 1, layer);
    if (PatternLetterMilled(letter))
      MillReliefPattern(MillingWorkReliefName(), layer, contourFile,
                        PatternParams(tool, letter, direction, stepOverPercent, zOffset,
                                      rampAngle, passCount, spiralAngleStep, cornerRadius,
                                      hatchAngle, correction, tolerance));
  }
  DeleteWorkFiles();
}

void MillReliefLayer0(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t smoothing,
                      uint8_t topAllowance, uint8_t depthFromZero, int32_t toolShapeMode,
                      uint8_t border, char letter, char direction, int32_t infeedPercent,
                      float zOffset, float rampAngle, int32_t passCount, float spiralAngleStep,
                      float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance) {
  ClearReliefState();
  // The filter reads the caller's relief directly and with the tool's true radii: no copy is made
  // and nothing is widened by the cells.
  ToolShapeFilter(relief, MillingWorkReliefName(), uint8_t(toolShapeMode), tool.TipRadius,
                  tool.FlankAngle, tool.BallRadius, tool.ShaftRadius);
  if (ReliefState == 0) {
    DepthFromZeroFlag = depthFromZero;
    // Smooths the offset relief in place, before the border or the pattern samples it.
    if (smoothing != 0)
      FilterReliefFile(MillingWorkReliefName(), MillingWorkReliefName(), kSmoothingMethod);
    const std::string layer = PathLayerFileName(0);
    NewElementFileWithHeader(tool, 0, layer);
    // PatternLetterMilled is not asked here: the block entry also handles letters outside its
    // list, such as 'G' and 'Q', and the border pass tests the letter itself.
    if (border != 0)
      MillReliefBorderPass(MillingWorkReliefName(), layer, infeedPercent, tolerance, rampAngle,
                           zOffset, stepOverPercent, tool.BallRadius, tool.TipRadius, letter,
                           direction);
    // The pattern gets a Z offset of 0; the caller's value reaches the border pass alone.
    TReliefPatternParams p =
        PatternParams(tool, letter, direction, stepOverPercent, 0.0f, rampAngle, passCount,
                      spiralAngleStep, cornerRadius, hatchAngle, correction, tolerance);
    p.TopAllowance = topAllowance;
    MillReliefPatternBlocks(MillingWorkReliefName(), layer, contourFile, p);
  }
  DeleteWorkFiles();
}

void ToolShapeReliefWithAllowance(const std::string& source, const std::string& target,
                                  float tip, float flank, float ball, float shaft,
                                  int32_t toolShapeMode, uint8_t allowance) {
  ClearReliefState();
  if (allowance != 0) {
    // Radii 2 and 1 give 0.75 here. The reduced relief goes into the work file and the filtered
    // one into the target.
    ReduceReliefForTool(source, MillingWorkReliefName(), PercentOfSum(ball, tip, 25.0f));
    if (ReliefState == 0) {
      TReliefHeader h{};
      ReadReliefHeader(MillingWorkReliefName(), h);
      if (ReliefState == 0) {
        GrowByToolSize(shaft, tip, uint8_t(toolShapeMode), h.CellY, h.CellX);
        ToolShapeFilter(MillingWorkReliefName(), target, uint8_t(toolShapeMode), tip, flank,
                        ball, shaft);
      }
    }
  } else {
    ToolShapeFilter(source, target, uint8_t(toolShapeMode), tip, flank, ball, shaft);
  }
  // Both work files go here, so the target has to be a name other than these two or the result
  // would be deleted with them.
  DeleteWorkFiles();
}

int32_t CheckContourFile() {
  const std::string name = WorkFolder + "VekArZw.TMP";
  if (GetFileSizeQuiet(name) < 4) return 0;
  // The result of the call with 0 decides whether the question is put; the call with 2 is made
  // only after a yes. The closed test comes afterwards and so judges the file as it then stands.
  if (FixPenUpDraws(name, 0) && AskYesNo(GetText(kPenUpQuestion, -39) + "?"))
    FixPenUpDraws(name, 2);
  if (!FileContoursClosed(name)) ShowWarning(GetText(kOpenContoursText, -39));
  return 1;
}

void WarnMissingToolValues(const std::string& name, uint16_t flags) {
  std::string text = name + "\r\n";
  // The first match wins: with both the radius and the station flagged, only the radius is named.
  // With no known flag the warning shows the name alone.
  if (flags & kNeedRadius)
    text += GetText(kRadiusText, -39);
  else if (flags & (kNeedFeedXY | kNeedPlungeFeed))
    text += GetText(kFeedText, -39);
  else if (flags & kNeedStation)
    text += GetText(kStationText, -39);
  ShowWarning(text);
}

std::string WizardReliefName() { return CurrentReliefName(); }

void WizardReliefFrame(TElementRec (&frame)[2]) {
  // In float mode the extent is read from the file; otherwise it comes from the current relief's
  // frame, which is told about the Z switch.
  if (FloatReliefMode)
    ReliefFileExtent(WizardReliefName(), frame);
  else
    CurrentReliefFrame(frame, ZWarning != 0);
}

// With the switch set, heights from -5 to -1 become depths 1 to 5; with it clear they become 0 to
// 4, counted from the top.
void WizardDepthRange(TElementRec (&frame)[2]) {
  if (ZWarning != 0) {
    const float low = frame[0].Z, high = frame[1].Z;
    frame[0].Z = -high;
    frame[1].Z = -low;
    return;
  }
  // The upper value has to be worked out first, as it needs the lower one before that is set to 0.
  frame[1].Z = frame[1].Z - frame[0].Z;
  frame[0].Z = 0.0f;
}

// The section holds degrees: a stored 90 is returned as about 1.571.
float GetWizardAngle() { return float(double(SectionFloat(5, kAngleByte)) * kPi / 180.0); }
float GetWizardRampAngle() { return SectionFloat(0, kRampAngleByte); }
float GetWizardZOffset() {
  const float v = SectionFloat(0, kZOffsetByte);
  return v < 0.0f ? 0.0f : v;
}
float GetLinePatternValue() { return SectionFloat(0, kLinePatternByte); }

}  // namespace zarn
