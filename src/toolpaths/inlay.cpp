/*
 * Turns the selected contours into toolpaths: contour rings with an optional shoulder for a second
 * tool, or the clearing of the area beside them. Both commands ask for values in a dialog, make
 * oriented copies of the selection, offset the prepared copy into rings and append the result to
 * the target layers. The steps pass data on in fixed VekAR work files, so a file has to be used
 * before the next step rewrites it. They also share Run, which must be set before a ring is built,
 * and PendingErrorCode, where a value above zero makes steps skip work until one resets it.
 */
#include "toolpaths/inlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/drawing_device.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/ring_pockets.h"
#include "geometry/tool_radius_correction.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "signs/sign_render.h"
#include "toolpaths/contour_order.h"
#include "toolpaths/milling_fields.h"
#include "toolpaths/region_hatching.h"
#include "toolpaths/settings_fields.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

inline constexpr const char* kRingFile = "VekAR3.TMP";
inline constexpr const char* kRingsFile = "VekAR4.TMP";
// InlayOffset rewrites this file on each attempt, so it must not be the source of an offset. The
// sorted selection and the clearing may use it only because they are finished with it before the
// next offset starts.
inline constexpr const char* kReduced = "VekAR9.TMP";
inline constexpr const char* kFirstOffset = "VekAR10.TMP";
// Holds the finished ring after RingOffsets. The shoulder command reads it again straight after
// AppendRingPath, so no other offset may come between the two.
inline constexpr const char* kSecondOffset = "VekAR11.TMP";
inline constexpr const char* kCollected = "VekAR12.TMP";
// The source contours oriented, and then prepared for the engine: the
// selection itself is never rewritten, nor the intermediate, which may hold
// the user's parked selection.
inline constexpr const char* kOrientedFile = kContourScratchFile;
inline constexpr const char* kPrepared = kPreparedContoursFile;

// InlayOffset sets this code itself when the reduced contours have three records or fewer.
// ClearShoulderBand takes it as a band with no room and shows no error.
constexpr int32_t kNothingToOffset = 100;
// The one code that makes InlayOffset try again with looser values; any other result ends its
// loop.
constexpr int32_t kRetriesFailed = 103;
constexpr int32_t kNoRadius = 51;

// The values of the command that runs.
TInlayValues Run;

std::string LayerPath(int16_t n) {
  std::string name;
  LayerFileName(n, name);
  return name;
}

// Takes the stored correction settings but replaces both corner angles with the one entered for
// this command, in degrees. Callers set Side themselves before they offset.
TCorrectionSettingsRec Correction() {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  c.CornerAngle = Run.CornerAngle;
  c.CentreCornerAngle = Run.CornerAngle;
  return c;
}

// Reserves at least one record, so Records points to real storage even for an empty ring, where
// Count is 0.
TElementArray ArrayOf(const std::vector<TElementRec>& r) {
  TElementArray a;
  a.Count = a.Capacity = int32_t(r.size());
  a.Records = std::make_unique<TElementRec[]>(std::max<size_t>(r.size(), 1));
  std::copy(r.begin(), r.end(), a.Records.get());
  return a;
}

// New path records behind the target, all or nothing: a short copy shows
// text 8 and leaves the file error pending, which stops the engine.
void AppendDrawn(const std::string& source, const std::string& target, int16_t colour) {
  (void)CopyComplete(source, target, kCopyDraw, colour);
}

// A scratch copy of the engine; one that comes up short stops it like any
// failed write, so nothing is computed from a part of it; true when whole.
bool CopyScratch(const std::string& source, const std::string& target, bool append) {
  if (CopyFileBytesQuiet(source, target, append)) return true;
  // An error that is already pending is kept, so the first cause is the one reported.
  if (PendingErrorCode <= 0) PendingErrorCode = kErrBlock;
  return false;
}

// Codes of zero or less count as no error here. The status line is cleared in either case.
void ShowPendingEngineError() {
  if (PendingErrorCode > 0) ShowEngineError();
  ClearStatusLine();
}

}  // namespace

// The numbers are byte offsets into the section, packed without alignment: the 16-bit Tool2 sits
// at 47 and the float ShoulderWidth at 51. They must match WriteInlayValues exactly. Both dialogs
// read this one record, so a side, layer or allowance entered in one appears in the other.
TInlayValues ReadInlayValues() {
  TSectionImage s(32);
  TInlayValues v;
  v.Tool1 = s.Get<int16_t>(0);
  v.Allowance = s.F(2);
  v.Side = s.Get<int16_t>(8);
  v.Direction = s.Get<int16_t>(10);
  v.Method = s.Get<int16_t>(12);
  v.HatchAngle = s.F(14);
  v.Overlap = s.F(18);
  v.CornerAngle = s.F(22);
  v.Layer1 = s.Get<int16_t>(26);
  v.Delete = s.Get<uint8_t>(28);
  v.SaveWithTool = s.Get<uint8_t>(46);
  v.Tool2 = s.Get<int16_t>(47);
  v.Layer2 = s.Get<int16_t>(49);
  v.ShoulderWidth = s.F(51);
  v.ShoulderDepth = s.F(55);
  v.Kind = s.Get<uint8_t>(59);
  v.Finishing = s.F(60);
  return v;
}

void WriteInlayValues(const TInlayValues& v) {
  // The image is loaded first and then changed in place, so bytes that no field here covers, such
  // as 29 to 45, go back as they were read.
  TSectionImage s(32);
  s.Set<int16_t>(0, v.Tool1);
  s.SetF(2, v.Allowance);
  s.Set<int16_t>(8, v.Side);
  s.Set<int16_t>(10, v.Direction);
  s.Set<int16_t>(12, v.Method);
  s.SetF(14, v.HatchAngle);
  s.SetF(18, v.Overlap);
  s.SetF(22, v.CornerAngle);
  s.Set<int16_t>(26, v.Layer1);
  s.Set<uint8_t>(28, v.Delete);
  s.Set<uint8_t>(46, v.SaveWithTool);
  s.Set<int16_t>(47, v.Tool2);
  s.Set<int16_t>(49, v.Layer2);
  s.SetF(51, v.ShoulderWidth);
  s.SetF(55, v.ShoulderDepth);
  s.Set<uint8_t>(59, v.Kind);
  s.SetF(60, v.Finishing);
  s.Write();
}

// --- Offsets and rings -----------------------------------------------------------------------

void InlayOffset(const std::string& source, const std::string& target,
                 TCorrectionSettingsRec& c, float d) {
  // The point tolerance t, the offset tolerance w and the corner angle all loosen from one attempt
  // to the next. A start at 60 degrees goes to 45 and then 44, while t goes 0.001, 0.002, 0.004.
  // The caller's settings stay unchanged, since corner is a local copy.
  float t = 0.001f;
  float w = OffsetTolerance(WorkArea, d);
  float corner = c.CornerAngle;
  for (int attempt = 1;; ++attempt) {
    ReduceContourPoints(source, kReduced, 0, 0.001f, -float(c.PointReduction), w, t);
    // Checked before the engine runs, because so few records leave no contour to offset. The
    // target is not touched in this case, so callers empty it beforehand.
    if (CountElementRecordsQuiet(kReduced) <= 3) {
      PendingErrorCode = kNothingToOffset;
      return;
    }
    PendingErrorCode = 0;
    PrepareContourOffset(kReduced, c.Side, w, float(corner * std::numbers::pi / 180.0),
                         float(std::numbers::pi));
    if (PendingErrorCode > 0) return;
    PendingErrorCode = 0;
    // The last argument is 1 on the third attempt only. After that attempt the function returns
    // whatever the result is, and a failure stays in PendingErrorCode for the caller.
    OffsetContoursRetry("", target, c.Side, w, d, 0, attempt == 3 ? 1 : 0);
    if (PendingErrorCode != kRetriesFailed || attempt >= 3) return;
    PendingErrorCode = 0;
    // The second attempt widens the tolerance by a tenth; the third sets it just above the offset
    // distance, so 3.003 for a distance of 3.
    w = attempt == 1 ? w * 1.1f : 1.001f * d;
    corner = corner > 45.0f ? 45.0f : corner - 1.0f;
    t = t < 0.01f ? t * 2.0f : t * 1.1f;
  }
}

namespace {

// The two offsets of a ring path around the prepared contours into
// VekAR11.TMP; false when it holds fewer than two records.
bool RingOffsets(float b, float c) {
  // With practically no tool width there is nothing to offset: the prepared contours themselves
  // become the ring, and c is ignored.
  if (std::fabs(b) <= 0.01f) {
    return CopyScratch(kPrepared, kSecondOffset, false) &&
           CountElementRecordsQuiet(kSecondOffset) >= 2;
  }
  TCorrectionSettingsRec s = Correction();
  // The direction picks which side code means which side of the contour, because
  // PrepareInlayContours may have reversed the contours to suit it. The two steps below use s0 and
  // its opposite.
  const uint8_t s0 = Run.Direction == 2 ? 1 : 0;
  CreateEmptyFileQuiet(kFirstOffset);
  CreateEmptyFileQuiet(kSecondOffset);
  PendingErrorCode = 0;
  // The ring is made in two steps: by c, whose sign picks the side, and then by 2b towards the
  // positive side. On a straight stretch the ring ends c + 2b from the contour. With b = 3 and c =
  // -2.9 the first step goes 2.9 one way, the second 6 back, and the ring lies 3.1 away.
  if (c < 0) {
    s.Side = s0;
    InlayOffset(kPrepared, kFirstOffset, s, -c);
  } else if (c > 0) {
    s.Side = uint8_t(1 - s0);
    InlayOffset(kPrepared, kFirstOffset, s, c);
  } else {
    CopyScratch(kPrepared, kFirstOffset, false);
  }
  // When the first step failed or left nothing, the second is skipped; the result file was emptied
  // above and so counts as no ring.
  if (PendingErrorCode <= 0 && CountElementRecordsQuiet(kFirstOffset) >= 2) {
    PendingErrorCode = 0;
    s.Side = uint8_t(1 - s0);
    InlayOffset(kFirstOffset, kSecondOffset, s, 2.0f * b);
  }
  // The result is settled before the error is shown, so the answer does not depend on what the
  // display does with the code.
  const bool ok = PendingErrorCode <= 0 && CountElementRecordsQuiet(kSecondOffset) >= 2;
  ShowPendingEngineError();
  return ok;
}

}  // namespace

// A ring that fails leaves the target as it was. The ring also remains in VekAR11.TMP for a caller
// that needs it again.
void AppendRingPath(const std::string& target, int16_t colour, float b, float c) {
  if (RingOffsets(b, c)) AppendDrawn(kSecondOffset, target, colour);
}

void BuildRingPath(float b, float c) {
  // Emptied first, so a ring that fails leaves an empty file and not the ring of the previous
  // call.
  CreateEmptyFileQuiet(kRingFile);
  if (RingOffsets(b, c)) CopyScratch(kSecondOffset, kRingFile, false);
}

namespace {

// The toolpath header at the end of the file, when asked.
struct Header {
  bool written = false;
  TElementFileHeader h{};
  int32_t start = 0;
};

// Appends a header that is still open at its end, and remembers its start so that PatchInlayHeader
// can complete it once the path records follow. The header is reset first: if none is wanted, the
// tool number is negative or the file does not open, written stays false and the patch does
// nothing.
void WriteInlayHeader(const std::string& file, int16_t layer, const TToolRec& tool, int16_t number,
                      Header& header) {
  header = Header{};
  if (Run.SaveWithTool != 'J' || number < 0) return;
  if (!FileExistsQuiet(file)) CreateEmptyFileQuiet(file);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  int32_t end = 0;
  WriteElementFileHeader(uint16_t(layer), h, tool, KindBits(kKindContour), header.h, header.start,
                         end);
  CloseFile(h);
  header.written = true;
}

void PatchInlayHeader(const std::string& file, const TBoxRec& box, Header& header) {
  if (!header.written) return;
  int16_t h = 0;
  OpenElementFile(file, 1, h, 2);
  if (h == 0) return;
  SeekElementFileEnd(h);
  // The file size serves as the end of the block, so this has to run after the last record of the
  // block is written and before anything else is appended.
  PatchElementFileHeader(h, box, header.h, header.start, FileSize(ElementFiles[h]));
  CloseFile(h);
}

// Steps 1 to 6 of the preparation; false when nothing is to be computed.
// The source contours stay the selection, as the user made it, all along:
// the sort, the orientation and the prepared contours are copies, so a
// close or the next start finds the selection whole and marked.
bool PrepareInlayContours(bool clearing, const TToolRec& tool1, const TToolRec* tool2) {
  HideCursor();
  SaveUndo(6);
  std::string source = kSelectionFile;
  if (clearing) {
    // The sort works in place, so it gets a copy of the selection. If the copy fails, text 8 is
    // shown and the code is cleared, because the user has been told already.
    if (!CopyScratch(kSelectionFile, kReduced, false)) {
      ShowError(8);
      PendingErrorCode = 0;
      return false;
    }
    ContourTreeSort(kReduced, 0);
    source = kReduced;
  }
  CreateEmptyFileQuiet(kOrientedFile);
  if (!AppendOrientedContours(source, kOrientedFile, false, true, 0)) {
    ShowError(8);
    PendingErrorCode = 0;
    return false;
  }
  auto warn = [](const TToolRec& t) {
    if (t.BallRadius >= 0.001f) ShowWarning(GetText(1105, -39));
    if (t.FlankAngle >= 0.001f) ShowWarning(GetText(1505, -39) + "\r\n" + GetText(1263, -39));
  };
  warn(tool1);
  if (tool2 != nullptr) warn(*tool2);
  ReduceContourPoints(kOrientedFile, kPrepared, 12, tool1.TipRadius, -1.0f, 1.0f,
                      clearing ? 0.00002f : 0.0001f);
  // Reverses the contours for direction 1 with side 2, and for the other direction with the other
  // side. RingOffsets and ClearInsideRing derive their side codes from the direction alone and
  // rely on this having been done.
  if ((Run.Direction == 1) == (Run.Side == 2)) ReverseContours(kPrepared, 12);
  // A negative allowance may not use up the tip radius: a radius of 3 with an allowance of -3
  // leaves 0 and stops the command before any path is written.
  if (tool1.TipRadius + Run.Allowance <= 0.001f) {
    PendingErrorCode = kNoRadius;
    return false;
  }
  return true;
}

// The band between the rings of VekAR4.TMP cleared into layer L's file.
void ClearShoulderBand(int16_t layer, float x, float tipRadius) {
  if (x <= 0.01f) return;
  const int16_t colour = LayerColour(layer);
  CreateEmptyFileQuiet(kFirstOffset);
  if (!AppendOrientedContours(kRingsFile, kFirstOffset, false, false, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  ReduceContourPoints(kFirstOffset, kRingsFile, colour, tipRadius, -1.0f, x, 0.002f);
  if ((Run.Direction == 1) == (Run.Side == 2)) ReverseContours(kRingsFile, -1);
  TCorrectionSettingsRec s = Correction();
  // Gives code 0 when side and direction are both 1 or both 2, and 1 when they differ. Unlike in
  // RingOffsets the side counts here, because the rings were oriented afresh above.
  s.Side = Run.Side == 1 ? (Run.Direction == 2 ? 1 : 0) : (Run.Direction != 2 ? 1 : 0);
  CreateEmptyFileQuiet(kSecondOffset);
  PendingErrorCode = 0;
  InlayOffset(kRingsFile, kSecondOffset, s, x);
  if (PendingErrorCode <= 0 && CountElementRecordsQuiet(kSecondOffset) >= 2) {
    PendingErrorCode = 0;
    // The outline goes to VekAR10.TMP before the hatching, since HatchRegionLinked replaces the
    // contents of VekAR11.TMP with its lines.
    if (!CopyComplete(kSecondOffset, kFirstOffset, kCopyOverwrite | kCopyDraw, colour)) return;
    // The band's outer offset, before the lines join it, keeps the links
    // from crossing the rings.
    const TElementArray boundary = ArrayOf(LoadWorkRecords<TElementRec>(kFirstOffset));
    std::string frame;
    FrameFileName(frame);
    HatchRegionLinked(kSecondOffset, frame, 1, x, 0.0f, WorkArea, colour);
    if (PendingErrorCode <= 0) {
      PendingErrorCode = 0;
      // The lines are added behind the outline, so both are ordered together. The first pass
      // writes to VekAR11.TMP, which the second reads on its way to the layer.
      CopyScratch(kSecondOffset, kFirstOffset, true);
      CreateEmptyFileQuiet(kSecondOffset);
      OrderIndexedContours(kFirstOffset, kSecondOffset, boundary, 2.0f * x, colour, 0, 1);
      OrderIndexedContours(kSecondOffset, LayerPath(layer), boundary, 2.0f * x, colour, 0, 0);
    }
  }
  if (PendingErrorCode > 0 && PendingErrorCode != kNothingToOffset) ShowEngineError();
  ClearStatusLine();
}

}  // namespace

void InlayShoulderCommand() {
  if (!EnsureSelectionClean()) return;
  if (!AskRemoveMachiningData(kSelectionFile, 12, 7)) return;
  TInlayValues v;
  TToolRec tool1{}, tool2{};
  if (!InlayShoulderDialog(v, tool1, tool2)) return;
  Run = v;
  PendingErrorCode = 0;
  // The current layer stays the source's: a close inside the command gives
  // the selection back there.
  if (PrepareInlayContours(false, tool1, &tool2)) {
    const float w1 = ToolWidthAtDepth(tool1);
    const float w2 = ToolWidthAtDepth(tool2);
    const float a = v.Allowance, s = v.ShoulderWidth, d = v.ShoulderDepth, p = v.Finishing;
    // Lives to the end of this block only, so it is released before the source contours are given
    // back below.
    const TBlockLayersHold held({v.Layer1, v.Layer2});
    CreateEmptyFileQuiet(kCollected);
    Header h1;
    WriteInlayHeader(kCollected, v.Layer1, tool1, v.Tool1, h1);
    // RingOffsets adds twice w1 to this value. For a kind other than 2, with w1 = 2, a = 0.1 and s
    // = 3, h is 1.1 and the ring lies 5.1 from the contour: tool, shoulder and allowance together.
    // For kind 2 the shoulder width is left out and the ring lies at 2.1.
    const float h = v.Kind == 2 ? a - w1 : s - w1 + a;
    const int16_t colour1 = LayerColour(v.Layer1);
    // The roughing ring goes in first, further out by the given percentage of w1: 50 percent of 2
    // adds 1. A percentage of 0.99 or less gives no such ring.
    if (p > 0.99f) AppendRingPath(kCollected, colour1, w1, w1 * p / 100.0f + h);
    AppendRingPath(kCollected, colour1, w1, h);
    // Keeps the final ring of the first tool for the band. It must follow the ring at h directly;
    // after the roughing ring it would pick up the wrong one.
    CopyScratch(kSecondOffset, kRingsFile, false);
    PatchInlayHeader(kCollected, WorkArea, h1);
    if (s > 0 && d > 0) {
      // Set before the header is written, so that the header of the second tool carries the
      // shoulder depth and not the depth from the tool table.
      tool2.PlungeDepth = d;
      const std::string layer2 = LayerPath(v.Layer2);
      Header h2;
      WriteInlayHeader(layer2, v.Layer2, tool2, v.Tool2, h2);
      const float hh = v.Kind == 2 ? s - w1 + a : a - w2;
      AppendRingPath(layer2, LayerColour(v.Layer2), w2, hh);
      // Appended, not overwritten: ClearShoulderBand needs the rings of both tools in one file.
      CopyScratch(kSecondOffset, kRingsFile, true);
      ClearShoulderBand(v.Layer2, (w1 + w2) / 2.0f, tool1.TipRadius);
      PatchInlayHeader(layer2, WorkArea, h2);
      UpdateLayerCount(v.Layer2);
    }
    // The first tool's path waits in VekAR12.TMP until the shoulder is done. If both layers are
    // the same, the shoulder therefore stands before the contour in the layer's file.
    AppendDrawn(kCollected, LayerPath(v.Layer1), colour1);
    UpdateLayerCount(v.Layer1);
  }
  // The source contours back to their layer; what cannot come back whole
  // stays selected (text 8 shown), and its error is not cleared.
  if (Deselect()) PendingErrorCode = 0;
  RequestRedraw(2);
}

namespace {

// The inside of the ring in VekAR3.TMP cleared by the method; the lines of
// methods 1 and 3 are left in VekAR10.TMP, those of method 2 go straight
// onto the target.
void ClearInsideRing(float v, float r, const TBoxRec& contours, const std::string& target,
                     int16_t colour) {
  // A ring that failed leaves its code pending, and then no clearing is attempted. VekAR10.TMP is
  // not emptied in that case.
  if (PendingErrorCode != 0) return;
  std::string frame;
  FrameFileName(frame);
  const uint8_t inside = Run.Side == 2 ? 1 : 0;
  // The line spacing is the tool diameter less the overlap: 2r at 0 percent, r at 50 and 0.2r at
  // 90, the most the dialog accepts.
  const float q = (2.0f - Run.Overlap / 50.0f) * r;
  const float angle = float(Run.HatchAngle * std::numbers::pi / 180.0);
  switch (Run.Method) {
    case 1:
      CopyScratch(kRingFile, kReduced, false);
      HatchRegionLinked(kReduced, frame, inside, q, angle, WorkArea, colour);
      CopyScratch(kReduced, kFirstOffset, false);
      break;
    case 2:
      CreateEmptyFileQuiet(kFirstOffset);
      // This method writes to the target itself, so the command must not order any lines for it;
      // VekAR10.TMP is left empty.
      CopyScratch(kRingFile, kReduced, false);
      HatchRegionOneWay(kReduced, target, frame, inside, q, angle, WorkArea, colour);
      break;
    case 3: {
      // Half the line spacing of the other methods, as a distance from the ring: with r = 3 and 50
      // percent overlap h is 1.5 and q would be 3.
      const float h = (1.0f - Run.Overlap / 100.0f) * r;
      const float m = OffsetTolerance(WorkArea, h);
      CreateEmptyFileQuiet(kFirstOffset);
      TCorrectionSettingsRec c = Correction();
      // The same side as the second step of RingOffsets, so the first pocket ring moves on in the
      // direction in which the ring was made.
      c.Side = uint8_t(Run.Direction == 2 ? 0 : 1);
      PrepareContourOffset(kRingFile, c.Side, m, float(Run.CornerAngle * std::numbers::pi / 180.0),
                           0.6283185f);
      // A code below zero from the preparation does not count as a failure; a positive one skips
      // both the offset and the pocket.
      if (PendingErrorCode < 0) PendingErrorCode = 0;
      if (PendingErrorCode == 0) OffsetPreparedRetry(kFirstOffset, c.Side, colour, m, h, 1);
      TBoxRec box = contours;
      // v is the distance of the ring from the contours, so the grown box also takes in the ring
      // and the tolerance. The work area is then added.
      GrowBox(box, v + m);
      UnionBoxQuiet(box, WorkArea, box);
      if (PendingErrorCode <= 0) {
        PendingErrorCode = 0;
        ContourParallelPocket(kFirstOffset, frame, inside, m, h, h, m, c, box, colour);
        // Rings that run out are the normal end of a pocket, not an error.
        if (PendingErrorCode == kRingsNothingLeft) PendingErrorCode = 0;
      }
      break;
    }
    default: CreateEmptyFileQuiet(kFirstOffset); break;
  }
}

}  // namespace

void InlayClearingCommand() {
  PendingErrorCode = 0;
  const bool hadSelection = SelectionActive != 0;
  // Without a selection the sign texts are rendered into one. hadSelection remembers this, because
  // the end of the command drops a rendered copy but deals with the user's own contours as the
  // dialog asked.
  if (!hadSelection) {
    RenderSignToSelection();
    if (PendingErrorCode != 0) {
      PendingErrorCode = 0;
      RequestRedraw(2);
      return;
    }
  }
  TInlayValues v;
  TToolRec tool{};
  if (!AskRemoveMachiningData(kSelectionFile, 12, 7) || !InlayClearingDialog(v, tool)) {
    // One that cannot go back whole stays selected (text 8 shown).
    if (hadSelection && !Deselect()) RequestRedraw(kViewDrawing);
    RequestRedraw(2);
    return;
  }
  Run = v;
  // The current layer stays the source's: a close inside the command gives
  // the selection back there.
  const bool prepared = PrepareInlayContours(true, tool, nullptr);
  TMillingBlock block;
  if (prepared) {
    TBoxRec contours;
    InitBox(contours);
    GetFileBox(kPrepared, false, contours);
    const float w = ToolWidthAtDepth(tool);
    const float r = tool.TipRadius;
    const std::string target = LayerPath(v.Layer1);
    const int16_t colour = LayerColour(v.Layer1);
    TBlockLayersHold held;
    BeginMillingBlock(held, v.Layer1, tool, kKindContour, v.SaveWithTool == 'J' && v.Tool1 >= 0, block);
    const float h = v.Allowance - w;
    const float q = (2.0f - v.Overlap / 50.0f) * r;
    TCorrectionSettingsRec c{};
    ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
    std::vector<TElementRec> boundary;
    // boundary is captured by reference, so each call keeps its links within the ring loaded last:
    // the roughing ring for the lines, then the finishing ring when there is one. It reads
    // VekAR10.TMP, which must be filled beforehand.
    auto link = [&](const std::string& to, uint8_t forward) {
      const TElementArray b = ArrayOf(boundary);
      OrderIndexedContours(kFirstOffset, to, b, q, colour, c.AlwaysLinkRings, forward);
    };
    // A percentage of the tool width. With w = 3, 20 percent and an allowance of 0.1, extra is
    // 0.6: the first ring lies 3.7 from the contours and the finishing ring 3.1.
    const float extra = v.Finishing > 0.99f ? w * v.Finishing / 100.0f : 0.0f;
    BuildRingPath(w, h + extra);
    // Loaded before the clearing and written out again after it, so the ring joins the path as it
    // was built, whatever the clearing did with its file.
    boundary = LoadWorkRecords<TElementRec>(kRingFile);
    ClearInsideRing(w + v.Allowance + extra, r, contours, target, colour);
    CreateEmptyFileQuiet(kCollected);
    // Methods 1 and 3 leave their lines in VekAR10.TMP. Method 2 gives an empty file here, its
    // lines being in the target already.
    if (v.Method >= 1 && v.Method <= 3) link(kCollected, 0);
    SaveWorkRecords("VekAR2.TMP", boundary);
    CopyScratch("VekAR2.TMP", kCollected, true);
    if (extra > 0.0f) {
      BuildRingPath(w, h);
      boundary = LoadWorkRecords<TElementRec>(kRingFile);
      CopyScratch(kRingFile, kCollected, true);
    }
    // Lines and rings are ordered once more as a whole. The copy is needed because link reads from
    // VekAR10.TMP and not from the collected file.
    CopyScratch(kCollected, kFirstOffset, false);
    link(target, 1);
    PendingErrorCode = 0;
    EndMillingBlock(contours, block);
  }
  // The copy of the sign texts rendered without a selection is used up;
  // the texts stay in their layer.
  if (!hadSelection) DropSelection();
  if (prepared) {
    DisposeSourceContours(v.Delete, hadSelection, block);
  } else if (hadSelection && !Deselect()) {
    // A refusal keeps the source contours either way: what cannot go back
    // whole stays selected (text 8 shown).
    RequestRedraw(kViewDrawing);
  }
  ClearStatusLine();
  PendingErrorCode = 0;
  RequestRedraw(2);
}

void InlayMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 0);
  std::string title = GetText(2099, -39);
  if (title.size() > 20) title.resize(20);
  menu.Title = title;
  menu.Items[1] = GetText(2953, -40);
  menu.Icons[1] = "_IntarsieSchult";
  menu.Items[2] = GetText(2952, -40);
  menu.Icons[2] = "_IntarsieAbr";
  // Preselects the first entry. A result other than 1 or 2 starts nothing.
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected == 1) InlayShoulderCommand();
  if (menu.Selected == 2) InlayClearingCommand();
}

// --- Dialogs ---------------------------------------------------------------------------------

bool InlayClearingDialog(TInlayValues& v, TToolRec& tool) {
  v = ReadInlayValues();
  TFieldDescArray f;
  ToolNumberField(f[0], 2155, v.Tool1);
  TargetLayerField(f[1], v.Layer1);
  NumberField(f[2], 1478, v.Allowance, -99.999f, 99.999f, 3);
  SetPicture(f[2], kPicAllowance, 159, 142);
  NumberField(f[3], 2951, v.Finishing, -99.999f, 99.999f, 3);
  SetPicture(f[3], "CAM_Schlichtoffset_103x95.GIF", 103, 95);
  ListField(f[4], 1480, v.Side, {GetText(572, -8), GetText(571, -8)}, 8);
  SetPicture(f[4], kPicSide, 200, 92);
  ListField(f[5], 1481, v.Direction, DirectionEntries(), 8);
  SetPicture(f[5], kPicDirection, 200, 93);
  NumberField(f[6], 1482, v.CornerAngle, 5.0f, 180.0f, 3);
  SetPicture(f[6], kPicCornerAngle, 200, 141);
  YesNoField(f[7], 2092, v.Delete == 'J');
  SetPicture(f[7], kPicSourceContours, 158, 142);
  YesNoField(f[8], 2314, v.SaveWithTool == 'J');
  SetPicture(f[8], kPicSaveWithTool, 200, 107);
  ListField(f[9], 2896, v.Method, ClearingEntries(), 8);
  SetPicture(f[9], "CAM_Abr\x84umverf1.GIF", 200, 142);
  NumberField(f[10], 2898, v.Overlap, 0.0f, 90.0f, 3);
  SetPicture(f[10], kPicOverlap, 200, 141);
  NumberField(f[11], 141, v.HatchAngle, -180.0f, 180.0f, 3);
  SetPicture(f[11], kPicHatchAngle, 200, 142);
  uint8_t exit = kExitCancel;
  RunFieldDialog(GetText(2952, -39) + "  " + GetText(757, -39), f, 12, 5, exit);
  if (exit == kExitCancel) return false;
  v.Tool1 = int16_t(std::lround(f[0].Value));
  v.Layer1 = int16_t(std::lround(f[1].Value));
  v.Allowance = f[2].Value;
  v.Finishing = f[3].Value;
  // A list field in error keeps the value read at the start, so no invalid choice reaches the
  // settings.
  if (!ListShowsError(f[4])) v.Side = ListValue(f[4]);
  if (!ListShowsError(f[5])) v.Direction = ListValue(f[5]);
  v.CornerAngle = f[6].Value;
  v.Delete = YesNoChar(f[7]);
  v.SaveWithTool = YesNoChar(f[8]);
  if (!ListShowsError(f[9])) v.Method = ListValue(f[9]);
  v.Overlap = f[10].Value;
  v.HatchAngle = f[11].Value;
  // Stored before the tool is checked, so the entries are still there next time if the tool is
  // refused.
  WriteInlayValues(v);
  // Only the table lookup is limited to 0 to 199. v.Tool1 itself stays as entered, and a negative
  // one suppresses the toolpath header.
  GetToolRec(tool, std::clamp<int16_t>(v.Tool1, 0, 199));
  return CheckToolValues(tool, 31);
}

namespace {

constexpr int16_t kShoulderTop = 48;
constexpr int16_t kShoulderFirstRow = 10;  // text row of row 1, below the picture
constexpr int16_t kShoulderValueColumn = 26;

// Draws and edits the thirteen rows of the shoulder dialog. It refers to the caller's values and
// tools, so each edit acts on them at once, even if the dialog is cancelled later. Value, the
// labels in ShowRow and the switch of the dialog loop share the row numbers and must be changed
// together.
struct ShoulderDialog {
  TInlayValues& v;
  TToolRec& tool1;
  TToolRec& tool2;
  TWindowRec window{};
  TButtonRec cancel{}, ok{}, box1{}, box2{};

  int16_t Row(int r) const { return int16_t(kShoulderFirstRow + r - 1); }
  bool ShoulderOn() const { return v.ShoulderWidth != 0 && v.ShoulderDepth != 0; }

  std::string Value(int r) const {
    std::string t;
    switch (r) {
      case 1: return PadLeft(std::to_string(v.Tool1), 8);
      case 2: return PadLeft(std::to_string(v.Layer1), 8);
      case 3: RealToText(8, 3, t, v.Allowance); return t;
      case 4: return PadLeft(std::to_string(v.Tool2), 8);
      case 5: return PadLeft(std::to_string(v.Layer2), 8);
      case 6: RealToText(8, 3, t, v.ShoulderWidth); return t;
      case 7: RealToText(8, 3, t, v.ShoulderDepth); return t;
      case 8: return PadRight(GetText(v.Side == 2 ? 571 : 572, -8), 8);
      case 9: return PadRight(GetText(v.Direction == 2 ? 1473 : 1472, -8), 8);
      case 10: RealToText(8, 3, t, v.CornerAngle); return t;
      case 11: RealToText(8, 3, t, v.Finishing); return t;
      case 12: return PadRight(GetText(v.Kind == 2 ? 2689 : 2690, -8), 8);
      default: YesNoText(char(v.SaveWithTool), t); return PadRight(t, 8);
    }
  }
  void ShowRow(int r) {
    static constexpr int16_t kLabels[13] = {2681, 2682, 1478, 2683, 2684, 2685, 2686,
                                            2687, 1481, 1482, 2688, 2949, 2314};
    const bool grey = r >= 4 && r <= 7 && !ShoulderOn();
    // The bars take the colours of the tool headings in ShowTools, 9 for the first tool and 10 for
    // the second, so a row can be matched to its tool. The second tool's rows turn grey while
    // width or depth is 0.
    int16_t bar = r <= 2 ? 9 : (r >= 4 && r <= 7 ? (grey ? 7 : 10) : 260);
    WriteTextCellPlain(1, Row(r), " ", 0, bar);
    WriteTextCellPlain(2, Row(r), PadRight(GetText(kLabels[r - 1], -23), 23), grey ? 7 : 0, 260);
    DrawInsetCellField(kShoulderValueColumn, Row(r), 8);
    int16_t back = 15, fore = grey ? 7 : 0;
    if (r == 2 || r == 5) {
      const int16_t layer = r == 2 ? v.Layer1 : v.Layer2;
      back = LayerColour(layer);
      fore = ContrastTextColour(layer);
    }
    WriteTextCellPlain(kShoulderValueColumn, Row(r), Value(r), fore, back);
  }
  // Must run after a tool number changes: the limits of allowance, shoulder width and depth are
  // taken from tool1 and tool2, which the dialog passes to no other loading call until it closes.
  void ShowTools() {
    ShowToolInBox(v.Tool1, box1, tool1);
    ShowToolInBox(v.Tool2, box2, tool2);
    WriteTextCellPlain(int16_t(box1.X1 / 8 + 1), int16_t(box1.Y1 / 16 - 1),
                       GetText(2689, -12), 9, 260);
    WriteTextCellPlain(int16_t(box2.X1 / 8 + 1), int16_t(box2.Y1 / 16 - 1),
                       GetText(2690, -12), 10, 260);
  }
  void EditTool(int16_t& tool, int r, uint8_t& exit) {
    EditIntField(tool, 199, 0, 8, kShoulderValueColumn, Row(r), exit);
    if (exit == kExitPageDown) tool = int16_t(std::max(0, tool - 1));
    if (exit == kExitPageUp) tool = int16_t(std::min(199, tool + 1));
    if (exit == kExitF2) EditToolTable(tool, 199, 0);
  }
  void EditLayer(int16_t& layer, int r, uint8_t& exit) {
    EditIntField(layer, HighestLayer, 0, 8, kShoulderValueColumn, Row(r), exit);
    if (exit == kExitPageDown) layer = int16_t(std::max(0, layer - 1));
    if (exit == kExitPageUp) layer = int16_t(std::min<int>(HighestLayer, layer + 1));
    if (exit == kExitF2) ChooseLayerNumber(layer);
  }
  void EditChoice(int16_t& value, int16_t text1, int16_t text2, int r, uint8_t& exit) {
    // A value other than 2 is shown as the first choice. Kind is a single byte, so its row passes
    // a 16-bit copy and stores it back.
    char ch = value == 2 ? '2' : '1';
    EditLetterChoice(ch, '1', GetText(text1, -8), '2', GetText(text2, -8), '\0', "", '\0', "",
                     '\0', "", '\0', "", kShoulderValueColumn, Row(r), exit);
    if (ch == '1' || ch == '2') value = int16_t(ch - '0');
  }
};

}  // namespace

bool InlayShoulderDialog(TInlayValues& v, TToolRec& tool1, TToolRec& tool2) {
  HideCursor();
  v = ReadInlayValues();
  // The value comes from the settings and may be neither kind; the dialog then starts with 1.
  if (v.Kind != 1 && v.Kind != 2) v.Kind = 1;
  ShoulderDialog d{v, tool1, tool2};
  d.window.X1 = 0;
  d.window.X2 = 576;
  d.window.Y1 = kShoulderTop;
  d.window.Y2 = 377;
  d.window.Rows = 21;
  OpenWindow(d.window);
  DrawDialogFrame(d.window, GetText(2099, -39) + "  " + GetText(757, -39), false, d.cancel, d.ok);
  DrawBitmapResource(8, 78, 200, 74, "_INLAY2WZ", platform::kRop3SrcCopy);
  d.box1 = {1, 328, int16_t(kShoulderTop + 66), 446, int16_t(d.window.Y2 - 20)};
  d.box2 = {1, 450, int16_t(kShoulderTop + 66), int16_t(d.window.X2 - 4), int16_t(d.window.Y2 - 20)};
  for (int r = 1; r <= 13; ++r) d.ShowRow(r);
  d.ShowTools();
  SetArrowCursor();
  int r = 1;
  uint8_t exit = kExitNone;
  while (true) {
    exit = kExitNone;
    const int16_t row = d.Row(r);
    switch (r) {
      case 1: d.EditTool(v.Tool1, r, exit); d.ShowTools(); break;
      case 2: d.EditLayer(v.Layer1, r, exit); break;
      case 3: EditRealField3(v.Allowance, kShoulderValueColumn, row, 99.999f, -tool1.TipRadius, exit); break;
      case 4: {
        d.EditTool(v.Tool2, r, exit);
        d.ShowTools();
        // The shoulder must stay narrower than the second tool's diameter: a radius of 3 allows
        // 5.999. A smaller tool cuts the entered width down with a beep, and row 6 is redrawn to
        // show it.
        const float most = 2.0f * tool2.TipRadius - 0.001f;
        if (v.ShoulderWidth > most) {
          v.ShoulderWidth = std::max(0.0f, most);
          Beep();
        }
        d.ShowRow(6);
        break;
      }
      case 5: d.EditLayer(v.Layer2, r, exit); break;
      case 6:
        EditRealField3(v.ShoulderWidth, kShoulderValueColumn, row,
                       std::max(0.0f, 2.0f * tool2.TipRadius - 0.001f), 0.0f, exit);
        break;
      case 7:
        EditRealField3(v.ShoulderDepth, kShoulderValueColumn, row, tool1.PlungeDepth, 0.0f, exit);
        break;
      case 8: d.EditChoice(v.Side, 572, 571, r, exit); break;
      case 9: d.EditChoice(v.Direction, 1472, 1473, r, exit); break;
      // Limits are given as highest, then lowest. The angle is the same stored value as in the
      // clearing dialog, which accepts up to 180.
      case 10: EditRealField3(v.CornerAngle, kShoulderValueColumn, row, 30.0f, 5.0f, exit); break;
      case 11: EditRealField3(v.Finishing, kShoulderValueColumn, row, 100.0f, 0.0f, exit); break;
      case 12: {
        int16_t kind = v.Kind;
        d.EditChoice(kind, 2690, 2689, r, exit);
        v.Kind = uint8_t(kind);
        break;
      }
      default: {
        char ch = char(v.SaveWithTool);
        std::string yes, no;
        YesNoText('J', yes);
        YesNoText('N', no);
        EditLetterChoice(ch, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                         kShoulderValueColumn, row, exit);
        ExitKeyToYesNo(ch, exit, kShoulderValueColumn, row);
        if (ch == 'J' || ch == 'N') v.SaveWithTool = uint8_t(ch);
        break;
      }
    }
    // Redrawn after each edit, because a width or depth going to or from 0 changes the grey state
    // of all four rows.
    for (int k = 4; k <= 7; ++k) d.ShowRow(k);
    d.ShowRow(r);
    int16_t x = 0, y = 0;
    const uint8_t button = PollMouse(x, y);
    if (button == kButtonRight) exit = kExitCancel;
    if (button == kButtonLeft) {
      if (ButtonContains(d.cancel, x, y)) exit = kExitCancel;
      else if (ButtonContains(d.ok, x, y)) exit = kExitF1;
      else if (ButtonContains(d.box1, x, y)) { EditToolTable(v.Tool1, 199, 0); d.ShowTools(); r = 1; continue; }
      else if (ButtonContains(d.box2, x, y)) { EditToolTable(v.Tool2, 199, 0); d.ShowTools(); r = 4; continue; }
      else if (x >= 8 && x < kShoulderValueColumn * 8 + 64 && y >= d.Row(1) * 16 && y < d.Row(14) * 16) {
        // Text rows are 16 pixels high and the first lies at 160: a click at y = 200 gives 12 - 10
        // + 1, so row 3. The jump back to the loop's start skips the key handling, so the chosen
        // row is not moved on.
        r = (y / 16) - kShoulderFirstRow + 1;
        continue;
      }
    }
    if (exit == kExitCancel || exit == kExitF1) break;
    // Enter and the arrows stop at the first and last row and do not wrap; other keys stay on the
    // row.
    if (exit == kExitAccept || exit == kExitDown) r = std::min(r + 1, 13);
    if (exit == kExitUp) r = std::max(r - 1, 1);
  }
  CloseWindow(d.window);
  if (exit == kExitCancel) return false;
  WriteInlayValues(v);
  GetToolRec(tool1, std::clamp<int16_t>(v.Tool1, 0, 199));
  GetToolRec(tool2, std::clamp<int16_t>(v.Tool2, 0, 199));
  if (!CheckToolValues(tool1, 31)) return false;
  // Checked again here because the first tool may have been changed after the depth was entered.
  // The depth must be less than its plunge depth: with 5, a shoulder of 4.9 passes and one of 5 is
  // refused. A shoulder with no width or depth is not checked.
  if (v.ShoulderWidth > 0 && v.ShoulderDepth > 0 && !(v.ShoulderDepth < tool1.PlungeDepth)) {
    ShowWarning(GetText(58, -39) + "\r\n" + GetText(2691, -39) + " " + GetText(2692, -39));
    return false;
  }
  return true;
}

}  // namespace zarn
