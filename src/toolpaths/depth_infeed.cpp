/*
 * Turns a drawn profile into a toolpath that reaches its depth in steps. DepthInfeedPath asks for
 * the settings, renders the sign into the selection file, lets PrepareInfeedProfile check and
 * shift it, and passes the result to WriteInfeedPath, which appends the path to a target file. The
 * box travels with the profile, and Min.Op = 0 in it means that the profile was refused. File
 * errors gather in PendingErrorCode and are reported at the end of the command.
 */
#include "toolpaths/depth_infeed.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "ncout/nc_export.h"
#include "platform/canvas.h"
#include "signs/sign_render.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/milling_fields.h"
#include "ui/line_editor.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr float kNoBox = 100000.0f;

// Marks a box as refused: callers test only Min.Op for 0, so the huge limits must not be used as
// real extents.
void EmptyBox(TBoxRec& box) {
  box.Min = {0, -kNoBox, -kNoBox};
  box.Max = {0, kNoBox, kNoBox};
}

std::string Lines(std::initializer_list<int16_t> texts) {
  std::string s;
  for (int16_t t : texts) {
    if (!s.empty()) s += "\r\n";
    s += GetText(t, -39);
  }
  return s;
}

// The tool's header at the end of the target; false when it cannot be
// opened.
struct Block {
  // BeginBlock fills both fields and EndBlock needs them to patch the same header, so one Block
  // must serve both calls.
  TElementFileHeader header{};
  int32_t start = 0;
};

// Closes the target again after writing the header, so that the steps in between can append to it
// by name.
bool BeginBlock(const std::string& target, const TToolRec& tool, Block& b) {
  if (!FileExists(target)) CreateEmptyFile(target);
  int16_t h = 0;
  OpenElementFile(target, 1, h, 2);
  if (h == 0) return false;
  SeekElementFileEnd(h);
  int32_t end = 0;
  // A negative layer is raised to 0 first, since -1 would become 65535 in the unsigned conversion.
  WriteElementFileHeader(uint16_t(std::max<int16_t>(CurrentLayer, 0)), h, tool,
                         KindBits(kKindHatching), b.header, b.start, end);
  CloseFile(h);
  return true;
}

void EndBlock(const std::string& target, const TBoxRec& box, Block& b) {
  int16_t h = 0;
  OpenElementFile(target, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  // The block ends at the current file size, so whatever was appended since BeginBlock belongs to
  // it.
  const int32_t end = FileSize(ElementFiles[h]);
  PatchElementFileHeader(h, box, b.header, b.start, end);
  CloseFile(h);
}

// A failed write does not stop the caller; it only leaves kErrBlock pending for the report at the
// end of the command.
void Append(const std::string& target, const std::vector<TElementRec>& r) {
  if (r.empty()) return;
  TElementArray a;
  a.Count = a.Capacity = int32_t(r.size());
  a.Records = std::make_unique<TElementRec[]>(r.size());
  std::copy(r.begin(), r.end(), a.Records.get());
  uint32_t written = 0;
  if (!AppendElementArrayQuiet(target, a, written)) PendingErrorCode = kErrBlock;
}

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

// The profile closed into the region above it, up to the surface line and a
// quarter infeed beyond its ends.
std::vector<TElementRec> CloseAboveProfile(std::vector<TElementRec> p, const TBoxRec& box,
                                           float infeed) {
  if (p.empty()) return p;
  const TElementRec f = p.front(), l = p.back();
  const float top = box.Max.Y;
  // The lid lies 0.001 above the higher of the profile top and zero, so a profile lying wholly
  // below zero is still filled from the surface down.
  const float surface = std::max(top, 0.0f) + 0.001f;
  const float q = infeed / 4.0f;
  const float left = box.Min.X, right = box.Max.X;
  // The appended records run on from the profile's last point, so the side where it starts decides
  // which way each end is extended. With X from 0 to 10, a start at 0 and infeed 1, x1 is 10.25
  // and x2 is -0.25; drawn the other way, x1 is -0.25 and x2 is 10.25.
  const bool startsLeft = std::fabs(f.X - left) < std::fabs(f.X - right);
  const float x1 = startsLeft ? l.X + q : l.X - q;
  const float x2 = startsLeft ? left - q : right + q;
  // The closing keeps drawing: every appended record takes the last
  // record's op, so the region is one closed contour.
  const uint8_t op = l.Op == kOpMove ? kOpDraw : l.Op;
  p.push_back({op, x1, l.Y, 0.0f});
  p.push_back({op, x1, surface, 0.0f});
  p.push_back({op, x2, surface, 0.0f});
  p.push_back({op, x2, f.Y, 0.0f});
  p.push_back({op, f.X, f.Y, 0.0f});
  return p;
}

}  // namespace

// Checks the profile and reports through the box, where Min.Op = 0 means refused. With modeTwo the
// heights stay as drawn and a top above zero is refused; otherwise the file is rewritten so that
// its top lies at zero.
void PrepareInfeedProfile(const std::string& fileName, TBoxRec& box, bool modeTwo) {
  if (HasDepthPoints(fileName) && !AskYesNo(Lines({3920, 5}))) {
    EmptyBox(box);
    return;
  }
  ScanFileBox(fileName, box);
  if (box.Min.Op == 0) {
    EmptyBox(box);
    return;
  }
  const float top = box.Max.Y;
  if (modeTwo) {
    if (top > 0.0f) {
      ShowWarning(Lines({3921, 3922, 3923}));
      EmptyBox(box);
    }
    return;
  }
  if (top == 0.0f) return;
  std::vector<TElementRec> r = LoadWorkRecords<TElementRec>(fileName);
  if (r.empty()) {
    EmptyBox(box);
    return;
  }
  int moves = 0;
  for (TElementRec& e : r) {
    // Other records pass through unchanged, as only draws and moves are shifted.
    if (!IsPointOp(e.Op)) continue;
    if (e.Op == kOpMove) ++moves;
    // With the top at 5, a point at 5 goes to 0 and one at 2 goes to -3.
    e.Y = e.Y - top;
    if (e.Op == kOpDraw3D) {
      e.Op = kOpDraw;
      e.Z = 0.0f;
    }
  }
  // The box is shifted along with the records instead of being scanned again; WriteInfeedPath
  // divides by its Min.Y.
  box.Min.Y = box.Min.Y - top;
  box.Max.Y = 0.0f;
  // The shifted profile is kept even when it is refused below.
  SaveWorkRecords(fileName, r);
  // One move record is accepted; a second one means the profile is in separate pieces.
  if (moves > 1) {
    ShowWarning(Lines({58, 3924}));
    EmptyBox(box);
  }
}

// Type 2 clears the region above the profile with hatch lines, type 3 repeats the profile at
// growing depth, and any other type copies it once. The undo state is saved before the target is
// touched.
void WriteInfeedPath(const std::string& profile, const TBoxRec& box, int16_t type, float infeed,
                     const std::string& target, const TToolRec& tool) {
  const std::vector<TElementRec> p = LoadWorkRecords<TElementRec>(profile);
  SaveUndo(6);
  Block b;
  switch (type) {
    case 2: {
      const std::vector<TElementRec> region = CloseAboveProfile(p, box, infeed);
      std::vector<TProfilePointRec> points;
      for (const TElementRec& e : region) points.push_back({e.Op, e.X, e.Y});
      // The hatch input holds only op, X and Y, so Z is dropped here.
      SaveWorkRecords(kInfeedRegionFile, points);
      THatchParamRec h{};
      h.BoxFromContours = 1;
      h.Step = infeed;
      h.Offset = infeed / 4.0f;
      h.Angle = 0.0f;
      h.Linked = 1;
      h.OneDirection = 1;
      uint8_t code = 0;
      // The hatching runs before BeginBlock, so an abort or error returns without having added a
      // header to the target. An abort ends silently, while codes above it show a message.
      HatchContours(kInfeedRegionFile, kInfeedLinesFile, 13, h, code);
      if (code != kHatchDone) {
        if (code > kHatchAborted) ShowErrorText(GetText(57, -39));
        return;
      }
      if (!BeginBlock(target, tool, b)) return;
      PointFileToElementFile(kInfeedLinesFile, target, true);
      // The profile itself follows the hatch lines as the last pass along the contour.
      Append(target, p);
      EndBlock(target, box, b);
      return;
    }
    case 3: {
      if (!BeginBlock(target, tool, b)) return;
      // The infeed as a share of the full depth. Infeed 3 on a profile 10 deep gives 0.3, so the
      // passes reach 3, 6, 9 and finally 10, while a point 5 deep goes to 1.5, 3, 4.5 and 5. The
      // steps are therefore equal to the infeed only at the deepest point.
      const float f = std::fabs(infeed / box.Min.Y);
      ReliefSetColor(platform::kRop2CopyPen, 12);
      auto pass = [&](float factor) {
        // Each pass scales a fresh copy of the profile, so the factors do not multiply up from
        // pass to pass.
        std::vector<TElementRec> r = p;
        for (TElementRec& e : r) {
          if (!IsPointOp(e.Op)) continue;
          e.Y = e.Y * factor;
          if (e.Op == kOpMove)
            ReliefMoveTo(e.X, e.Y);
          else
            ReliefLineTo(e.X, e.Y);
        }
        Append(target, r);
      };
      // A profile with no depth makes the share infinite, and a share of zero would never reach 1
      // and loop forever; both skip to the single full pass.
      if (std::isfinite(f) && f > 0.0f)
        for (int k = 1; float(k) * f < 1.0f; ++k) pass(float(k) * f);
      // The full depth is left out of the loop and cut here exactly once, whether or not the
      // infeed divides it evenly.
      pass(1.0f);
      EndBlock(target, box, b);
      return;
    }
    default:
      if (!BeginBlock(target, tool, b)) return;
      // All or nothing; a short copy leaves its file error pending for the
      // report at the command's end, and the block closed empty.
      (void)CopyComplete(profile, target, 0, 0);
      EndBlock(target, box, b);
      return;
  }
}

void DepthInfeedPath() {
  TInfeedSettingsRec s{};
  ReadSection(kInfeedSection, &s, sizeof s);
  TFieldDescArray f;
  ToolNumberField(f[0], 2155, s.Tool);
  f[0].Width = 8;
  ListField(f[1], 3917, s.Mode, {GetText(337, -8), GetText(336, -8)}, 8);
  ListField(f[2], 2896, s.Type, {GetText(531, -8), GetText(529, -8), GetText(3927, -8)}, 8);
  NumberField(f[3], 3918, s.Infeed, 0.01f, 999.0f, 3);
  uint8_t exit = kExitCancel;
  RunFieldDialog(GetText(3919, -39) + "  " + GetText(757, -39), f, 4, 5, exit);
  if (exit == kExitCancel) return;
  s.Tool = int16_t(std::lround(f[0].Value));
  // A list that shows an error keeps the value read from the settings.
  if (!ListShowsError(f[1])) s.Mode = ListValue(f[1]);
  if (!ListShowsError(f[2])) s.Type = ListValue(f[2]);
  s.Infeed = f[3].Value;
  WriteSection(kInfeedSection, &s, sizeof s);
  TToolRec tool{};
  const int16_t number = s.Tool;
  // Only the table lookup is clamped to 0 to 199; the stored setting keeps the number entered.
  GetToolRec(tool, std::clamp<int16_t>(number, 0, 199));
  if (!CheckToolValues(tool, 31)) return;

  // Cleared first so that the test after rendering sees only errors raised by it.
  PendingErrorCode = 0;
  RenderSignToSelection();
  if (PendingErrorCode != 0) {
    PendingErrorCode = 0;
    RequestRedraw(2);
    return;
  }
  TBoxRec box;
  PrepareInfeedProfile(kSelectionFile, box, s.Mode == 2);
  if (box.Min.Op == 0) return;
  // Blocks are appended to the target, so it is created empty for each run.
  CreateEmptyFileQuiet(kInfeedPathFile);
  WriteInfeedPath(kSelectionFile, box, s.Type, s.Infeed, kInfeedPathFile, tool);
  if (AskYesNo(Lines({3925, 3926}))) ExportDinIso(kInfeedPathFile, kInfeedDialect);
  // A file error met on the way is reported before the code is cleared.
  if (PendingErrorCode > 0) ShowEngineError();
  ClearStatusLine();
  PendingErrorCode = 0;
  RequestRedraw(2);
}

}  // namespace zarn
