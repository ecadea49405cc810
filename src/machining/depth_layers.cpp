/*
 * Splits the contours of a file into depth passes and puts the result in the drawing.
 * DepthLayerCommand picks source and tool, asks for the values, saves the undo state and lets
 * ApplyDepthLayersWhole build the result in a separate file, which is taken over only on success.
 * The records stream through TLayerRun, which gathers contours in a group file and has the pass
 * writers add each finished group to the result. Headers on the way set the tool, and with it the
 * depth of plain draws. The settings travel as a raw block with values at fixed offsets.
 */
#include "machining/depth_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/cam_edit_database.h"
#include "machining/depth_passes.h"
#include "machining/header_tools.h"
#include "machining/record_streams.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"

namespace zarn {

namespace {

// Byte positions in the settings block. Some are odd, so values go through memcpy and not through
// a cast pointer.
constexpr size_t kMirrorAt = 57, kLayerDepthAt = 61, kDivisionAt = 65, kAngleAt = 67,
                 kOrientationAt = 93;
constexpr uint16_t kLayerBlock = 1000;

template <typename T>
T Load(const uint8_t* s, size_t at) {
  T v;
  std::memcpy(&v, s + at, sizeof v);
  return v;
}
template <typename T>
void Store(uint8_t* s, size_t at, T v) {
  std::memcpy(s + at, &v, sizeof v);
}

// The engine's state while the source streams through.
class TLayerRun {
 public:
  TLayerRun(const TDepthLayerValues& v, TToolRec& tool, bool& abort)
      : v_(v), tool_(tool), abort_(abort) {
    // Below 5 degrees the passes run as a spiral, contour by contour, so 'J' is forced. v_ is a
    // copy: the edit entry stored later keeps the orientation that was chosen.
    if (v_.PlungeAngle < 5) v_.Orientation = 'J';
    result_ = std::make_unique<TRecordSink>(kDepthLayersResultFile, false, kLayerBlock, false);
    group_ = std::make_unique<TRecordSink>(kDepthLayerGroupFile, false, kLayerBlock, false);
  }

  // False once aborted.
  bool Take(TElementRec r) {
    switch (r.Op) {
      case kOpDraw:
        group_->Put(r);
        // A plain draw takes its depth from the tool, a 3D draw from its own Z. The deepest counts
        // for the whole group: Z 3 and 7 give 7.
        groupDepth_ = std::max(groupDepth_, float(tool_.PlungeDepth));
        nonEmpty_ = true;
        return true;
      case kOpDraw3D:
        group_->Put(r);
        groupDepth_ = std::max(groupDepth_, float(r.Z));
        nonEmpty_ = true;
        return true;
      case kOpMove:
        // With 'J' a move closes the contour before it, so contours are split one by one;
        // otherwise the group goes on over several. Moves alone do not set nonEmpty_, so nothing
        // is processed before the first draw.
        if (nonEmpty_ && v_.Orientation == 'J' && !Process(false)) return false;
        group_->Put(r);
        return true;
      case 150:
      case 151:
      case 155:
      case 156:
      case 157:
        // Updates the caller's tool too, since tool_ is a reference; the plain draws that follow
        // take its plunge depth.
        ReadToolFromHeader(r, tool_);
        if (r.Op == 151) r.Y = -1.0f;
        if (r.Op == 155) r.Y = 1.0f;
        result_->Put(r);
        return true;
      default:
        if (nonEmpty_ && !Process(false)) return false;
        result_->Put(r);
        return true;
    }
  }

  void Finish() {
    if (nonEmpty_) {
      // Process(true) leaves both sinks closed; without a group they still have to be closed here.
      Process(true);
    } else {
      result_->Finish();
      group_->Finish();
    }
  }

  float LargestDepth() const { return largest_; }

 private:
  bool Process(bool last) {
    // Both files are finished first because the pass writers get them by name: they read the group
    // and add to the result.
    result_->Finish();
    group_->Finish();
    bool keep = false;
    if (groupDepth_ > 0) {
      largest_ = std::max(largest_, groupDepth_);
      int32_t n = LayerCount(groupDepth_, v_.LayerDepth);
      if (v_.Division == 2) n = 0;
      if (v_.PlungeAngle >= 5)
        WriteDepthPasses(kDepthLayerGroupFile, kDepthLayersResultFile, n, abort_,
                         v_.Orientation == 'N', tool_, v_.PlungeAngle, v_.LayerDepth,
                         v_.MirrorDepth, groupDepth_, 0, 'L');
      else
        WriteSpiralPasses(kDepthLayerGroupFile, kDepthLayersResultFile, n, abort_, v_.LayerDepth,
                          v_.MirrorDepth, groupDepth_, 0);
    } else if (v_.MirrorDepth > 0) {
      ShiftDepths(kDepthLayerGroupFile, kDepthLayersResultFile, v_.MirrorDepth);
    } else if (last) {
      // A last group without any depth keeps its contours as they are.
      ShiftDepths(kDepthLayerGroupFile, kDepthLayersResultFile, 0);
    } else {
      // Without depth the contours join the next group.
      keep = true;
    }
    groupDepth_ = 0;
    if (last || abort_) return !abort_;
    // The result opens for appending, or the passes written so far would be lost. The group starts
    // empty unless its contours were kept: a contour without depth followed by one of depth 5 ends
    // up in one group of depth 5.
    result_ = std::make_unique<TRecordSink>(kDepthLayersResultFile, true, kLayerBlock, false);
    group_ = std::make_unique<TRecordSink>(kDepthLayerGroupFile, keep, kLayerBlock, false);
    nonEmpty_ = keep;
    return true;
  }

  TDepthLayerValues v_;
  TToolRec& tool_;
  bool& abort_;
  std::unique_ptr<TRecordSink> result_, group_;
  float groupDepth_ = 0, largest_ = 0;
  bool nonEmpty_ = false;
};

void StoreDepthLayerEntry(const std::string& source, const TDepthLayerValues& v, float largest) {
  std::string copy;
  // The entry refers to a copy of the source, because the command later puts the result in the
  // source's place.
  NextSourceCopyName(copy);
  CopyFileWhole(source, copy);
  TDepthLayerEditRec data{};
  data.MirrorDepth = v.MirrorDepth;
  data.LayerDepth = v.LayerDepth;
  data.Division = v.Division;
  data.PlungeAngle = v.PlungeAngle;
  data.Orientation = v.Orientation;
  data.MillingDepth = largest;
  data.LayerCount = LayerCount(largest, v.LayerDepth);
  int32_t position = 0;
  StoreEditEntry(position, kEditKindDepthLayers, copy, true, int32_t(sizeof data), &data);
  LinkEditEntry(kDepthLayersResultFile, 0, position);
}

std::string Decimals3(float value) {
  std::string text;
  RealToText(0, 3, text, value);
  return text;
}

}  // namespace

TDepthLayerValues GetDepthLayerValues(const uint8_t (&s)[kDepthLayerSettingsSize]) {
  TDepthLayerValues v;
  v.MirrorDepth = Load<float>(s, kMirrorAt);
  v.LayerDepth = Load<float>(s, kLayerDepthAt);
  v.Division = Load<int16_t>(s, kDivisionAt);
  v.PlungeAngle = Load<float>(s, kAngleAt);
  v.Orientation = s[kOrientationAt];
  return v;
}

// Touches only these five values and leaves the other bytes. EditDepthLayerSettings writes the
// whole block back to section 0, so it must have been read from there first.
void SetDepthLayerValues(uint8_t (&s)[kDepthLayerSettingsSize], const TDepthLayerValues& v) {
  Store(s, kMirrorAt, v.MirrorDepth);
  Store(s, kLayerDepthAt, v.LayerDepth);
  Store(s, kDivisionAt, v.Division);
  Store(s, kAngleAt, v.PlungeAngle);
  s[kOrientationAt] = v.Orientation;
}

void ApplyDepthLayers(const std::string& source, TToolRec& tool,
                      const uint8_t (&settings)[kDepthLayerSettingsSize], bool& abort) {
  abort = false;
  const TDepthLayerValues v = GetDepthLayerValues(settings);
  TRecordSource in(source, kLayerBlock);
  if (!in.IsOpen()) {
    abort = true;
    return;
  }
  TLayerRun run(v, tool, abort);
  bool going = true;
  while (going) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (const TElementRec& r : block) {
      if (!run.Take(r)) {
        going = false;
        break;
      }
    }
  }
  if (abort) return;
  run.Finish();
  if (abort) return;
  // Works on the finished file by name, so it has to come after Finish.
  CompleteBlockHeaders(kDepthLayersResultFile);
  StoreDepthLayerEntry(source, v, run.LargestDepth());
}

bool ApplyDepthLayersWhole(const std::string& source, TToolRec& tool,
                           const uint8_t (&settings)[kDepthLayerSettingsSize]) {
  bool abort = false;
  // The code is cleared so that an error seen below comes from this run. When the run ends without
  // one, the older code is put back.
  const int32_t pending = PendingErrorCode;
  PendingErrorCode = 0;
  ApplyDepthLayers(source, tool, settings, abort);
  if (abort) return false;
  // The result is written through the checked wrappers: a short write
  // leaves their code.
  if (PendingErrorCode >= kErrReset && PendingErrorCode <= kErrBlock) {
    PendingErrorCode = 0;
    ShowError(8);
    return false;
  }
  if (PendingErrorCode == 0) PendingErrorCode = pending;
  return true;
}

bool EditDepthLayerSettings(uint8_t (&settings)[kDepthLayerSettingsSize], float deepest,
                            const TToolRec& tool, bool showTool) {
  TDepthLayerValues v = GetDepthLayerValues(settings);
  TWindowRec window;
  if (showTool) {
    window.Rows = 14;
    OpenTopLeftWindow(window, 240, GetText(1782, -39));
    DrawToolPicture(int16_t(window.X1 + 8), int16_t(window.Y1 + 30), int16_t(window.X2 - 8), 0,
                    tool, int16_t(window.Y2 - 8));
  }
  bool accepted = false;
  // Each round builds the fields anew from v, so a refused mirror depth comes back as 0 with the
  // other entries kept.
  for (;;) {
    TFieldDescArray fields;
    auto number = [&](size_t i, int16_t text, char kind, float value, float min, float max) {
      TFieldDescRec& f = fields[i];
      f.Label = GetText(text, -39);
      f.Kind = kind;
      f.Width = 8;
      f.Decimals = 3;
      f.Value = value;
      f.Min = min;
      f.Max = max;
    };
    number(0, 1879, 'R', v.MirrorDepth, 0, 9999);
    number(1, 1880, 'S', v.LayerDepth, 0.001f, 9999);
    number(2, 1881, 'S', v.PlungeAngle, 0, 90);
    TFieldDescRec& check = fields[3];
    check.Label = GetText(1075, -39);
    check.Kind = 'B';
    check.Width = 5;
    check.Value = v.Orientation == 'J' ? 1.0f : 0.0f;
    check.Max = 1;
    TFieldDescRec& division = fields[4];
    division.Label = GetText(2596, -39);
    division.Kind = 'A';
    division.Width = 8;
    // The list has entries 1 and 2; a stored value outside them goes to the nearer one, such as 0
    // to 1.
    division.Value = float(std::clamp<int16_t>(v.Division, 1, 2));
    division.Min = 1;
    division.Max = 2;
    NewChoiceList(division.List);
    division.List->Width = 20;
    division.List->Entries[1] = GetText(2597, 20);
    division.List->Entries[2] = GetText(2598, 20);
    RunFieldDialogEx(GetText(742, -39), fields, 5, "SchichtEdit", 0, 0, 1);
    // The last field record carries the dialog's exit code in Decimals; 3 is cancel.
    if (fields[kFieldRecordCount - 1].Decimals == 3) break;
    v.MirrorDepth = fields[0].Value;
    // A layer is at most the full depth: 8 with a deepest of 5 becomes 5.
    v.LayerDepth = std::min(fields[1].Value, deepest);
    v.PlungeAngle = fields[2].Value;
    v.Orientation = fields[3].Value == 1.0f ? 'J' : 'N';
    v.Division = int16_t(std::nearbyint(fields[4].Value));
    SetDepthLayerValues(settings, v);
    WriteSection(0, settings, kDepthLayerSettingsSize);
    // The mirror depth adds to the milling depth, so the sum is shown for confirmation: 2 and a
    // deepest of 5 give 7 mm.
    if (v.MirrorDepth > 0 &&
        !AskYesNo(GetText(4013, -39) + "\r\n" + GetText(4014, -39) + "\r\n" + GetText(4015, -39) +
                  " " + Decimals3(v.MirrorDepth + deepest) + " mm\r\n" + GetText(4016, -39))) {
      v.MirrorDepth = 0;
      continue;
    }
    accepted = true;
    break;
  }
  if (showTool) CloseWindow(window);
  return accepted;
}

bool DepthLayerCommand(bool fromJobList) {
  std::string source;
  TToolRec tool{};
  bool onSelection = true;
  if (fromJobList) {
    source = kSelectionFileName;
    ReadToolFromFileHeader(source, tool);
  } else {
    WorkFileForCommand(source);
    if (source.empty()) return false;
    onSelection = SelectionActive != 0 && CountElementRecordsQuiet(SelectionFilePath()) > 0 &&
                  (source == SelectionFilePath() || source == kSelectionFileName);
    if (!AskRemoveMachiningData(source, onSelection ? 12 : CurrentLayerColour(), 4)) return false;
    GetToolRec(tool, CurrentLayer);
  }

  TDepthLayerSettings settings{};
  ReadSection(0, settings, kDepthLayerSettingsSize);
  TDepthLayerValues v = GetDepthLayerValues(settings);
  // The mirror depth starts at 0 in each command, whatever section 0 holds, so it has to be
  // entered anew.
  v.MirrorDepth = 0;
  // The tool's pass depth is suggested only when it is less than the plunge depth: 2 of 6 is
  // taken, while 6 of 6 leaves the stored value.
  if (tool.PassDepth >= 0.01f && tool.PassDepth < tool.PlungeDepth) v.LayerDepth = tool.PassDepth;

  float deepest = 0;
  const int32_t headers = MaxPathDepth(source, deepest);
  if (headers > 0) {
    // Existing toolpaths bring their own depth, so the suggestion is all of it in one layer.
    v.LayerDepth = deepest;
    if (CountPassRecords(source) > 0 &&
        !AskYesNo(GetText(3933, -39) + "\r\n" + GetText(3934, -39) + "\r\n" + GetText(15, -39)))
      return false;
    if (headers >= 2 &&
        !AskYesNo(GetText(1882, -39) + "\r\n" + std::to_string(headers) + " " +
                  GetText(1883, -39) + "\r\n" + GetText(1884, -39) + "\r\n" + GetText(1885, -39) +
                  "\r\n" + GetText(15, -39)))
      return false;
  } else {
    if (!CheckToolValues(tool, kNeedAll)) return false;
    deepest = std::max(deepest, float(tool.PlungeDepth));
    if (deepest < 0.001f) {
      ShowWarning(GetText(1272, -39) + " " + Decimals3(deepest) + "\r\n" + GetText(2027, -39));
      return false;
    }
  }
  SetDepthLayerValues(settings, v);
  if (!EditDepthLayerSettings(settings, deepest, tool, headers == 0 || fromJobList)) return false;
  // Comes after the dialog, so a cancelled one leaves no undo step, and before the source or the
  // layer is replaced.
  if (!SaveUndo(onSelection ? 3 : 1)) return false;

  if (!ApplyDepthLayersWhole(source, tool, settings)) return false;

  if (fromJobList || !onSelection) {
    // The whole result takes the source's place in one step.
    RenameWorkFile(kDepthLayersResultFile, fromJobList ? kSelectionFileName : source);
    if (!fromJobList) UpdateCurrentLayerCount();
  } else {
    std::string layer;
    CurrentLayerFileName(layer);
    // The selection goes only once the result stands whole in the layer.
    if (!CopyComplete(kDepthLayersResultFile, layer, kCopyDraw, CurrentLayerColour())) return false;
    DropSelection();
    UpdateCurrentLayerCount();
  }
  return true;
}

}  // namespace zarn
