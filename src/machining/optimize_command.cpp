/*
 * Thins out the points of the command's work file, which is either the selection or the current
 * layer. OptimizeCommand settles the machining data, saves the undo state and converts the pen-up
 * marks before AskOptimiseValues shows the dialog. The resolution entered there gives the distance
 * and area limits for OptimizeVectorFile, which runs once or twice before repeated contours are
 * removed. Once the dialog is confirmed, the ways out go through finish.
 */
#include "machining/optimize_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/filled_display.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/vector_optimisation.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kOptimiseSection = 23;
constexpr uint16_t kOptimiseSectionSize = 28;
constexpr uint8_t kMachiningDataFlags = 7;
constexpr uint8_t kExitCancel = 3;
constexpr int16_t kShownColour = 12;
constexpr int16_t kReverseColour = 13;

// The four values of the dialog, as section 23 holds them.
struct OptimiseValues {
  float Resolution = 0.0f;
  float MinimumPoints = 0.0f;
  float MinimumSize = 0.0f;
  uint8_t Close = 0;
};

void SetField(TFieldDescRec& f, uint16_t label, char kind, uint8_t width, uint8_t decimals,
              float minimum, float maximum, float value) {
  f.Label = GetText(label, -39);
  f.Kind = kind;
  f.Width = width;
  f.Decimals = decimals;
  f.Min = minimum;
  f.Max = maximum;
  f.Value = value;
}

// False on Esc; OK writes the values back to the section.
bool AskOptimiseValues(OptimiseValues& v) {
  // The section is read and written back whole, so the bytes the dialog does not handle (4 to 7
  // and 17 to 27) keep what was read.
  uint8_t section[kOptimiseSectionSize] = {};
  ReadSection(kOptimiseSection, section, kOptimiseSectionSize);
  std::memcpy(&v.Resolution, section + 0, 4);
  std::memcpy(&v.MinimumPoints, section + 8, 4);
  std::memcpy(&v.MinimumSize, section + 12, 4);
  TFieldDescArray fields;
  // The order of the fields differs from that of the section: size, points, close, resolution. The
  // indexes used after the dialog must match it.
  SetField(fields[0], 636, 'S', 8, 4, 0.0005f, 1.0f, v.MinimumSize);
  SetField(fields[1], 637, 'S', 8, 3, 1.0f, 100.0f, v.MinimumPoints);
  SetField(fields[2], 638, 'B', 5, 0, 0.0f, 1.0f, section[16] != 0 ? 1.0f : 0.0f);
  SetField(fields[3], 639, 'S', 8, 0, 100.0f, 500000.0f, v.Resolution);
  RunFieldDialogPlain(GetText(634, -39), fields, 4);
  // The dialog reports how it was left in the last record of the array, not in one of the four
  // fields. Returning here leaves the stored section unchanged.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  v.MinimumSize = fields[0].Value;
  v.MinimumPoints = fields[1].Value;
  v.Close = fields[2].Value != 0.0f ? 1 : 0;
  // The lower limit also keeps the caller's division by the resolution away from zero.
  v.Resolution = std::clamp(fields[3].Value, 100.0f, 500000.0f);
  std::memcpy(section + 0, &v.Resolution, 4);
  std::memcpy(section + 8, &v.MinimumPoints, 4);
  std::memcpy(section + 12, &v.MinimumSize, 4);
  section[16] = v.Close;
  WriteSection(kOptimiseSection, section, kOptimiseSectionSize);
  return true;
}

}  // namespace

void OptimizeCommand() {
  std::string work;
  WorkFileForCommand(work);
  if (work.empty()) return;
  const bool selection = work == SelectionFilePath();
  if (!AskRemoveMachiningData(work, CurrentLayerColour(), kMachiningDataFlags)) return;
  // The undo state is saved before the conversion and the optimising passes, so that undo goes
  // back to the file as it was before them.
  SaveUndo(selection ? kUndoSelection : kUndoCurrentLayer);
  ConvertPenUpMarks(work, 0);
  OptimiseValues v;
  if (!AskOptimiseValues(v)) return;
  ClearStatusLine();
  // The points of a plotter of this resolution: anything within one dot
  // (and a little) adds nothing.
  const float dot = 25.4f / v.Resolution;
  // At 1016 dots per inch a dot is 25.4 / 1016 = 0.025 mm, which gives a gap of 0.02625 and an
  // area of 0.00065625.
  const float gap = 1.05f * dot;
  const float area = 1.05f * dot * dot;
  const auto points = int16_t(std::lround(v.MinimumPoints));
  // Shared ending for completed and aborted runs; the layer count is refreshed just when the layer
  // itself was the work file.
  auto finish = [&]() {
    ClearStatusLine();
    if (!selection) UpdateCurrentLayerCount();
  };
  // Above this resolution a single pass with a finer tolerance and half the gap has to do;
  // contours are neither reversed nor checked for repeats.
  if (v.Resolution > 50000.0f) {
    OptimizeVectorFile(work, points, v.Close, 0.000001f, v.MinimumSize, area, gap, gap / 2.0f,
                       kShownColour);
    finish();
    return;
  }
  // The extra reversed pass is left out for a selection and for files where bit 0 of the record
  // check is set.
  if (!selection && (Has3DOrToolRecords(work) & 1) == 0) {
    // Optimised the other way round first, so that small contours of
    // either orientation meet the size test.
    ReverseContours(work, kReverseColour);
    if (CheckEscAbort()) return finish();
    OptimizeVectorFile(work, points, v.Close, 0.0001f, v.MinimumSize, area, gap, gap,
                       kShownColour);
    if (CheckEscAbort()) return finish();
    // The second reversal gives the contours their first direction back before the final pass.
    ReverseContours(work, CurrentLayerColour());
    if (CheckEscAbort()) return finish();
  }
  OptimizeVectorFile(work, points, v.Close, 0.0001f, v.MinimumSize, area, gap, gap, kShownColour);
  if (CheckEscAbort()) return finish();
  RemoveDuplicateContours(work);
  finish();
}

}  // namespace zarn
