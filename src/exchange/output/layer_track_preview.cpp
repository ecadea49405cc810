// The milling-track preview of the layers.
#include "exchange/output/layer_track_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/machining_records.h"
#include "drawing/filled_display.h"
#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "drawing/wide_lines.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "geometry/basic_geometry.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/parallel_contour.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "geometry/tool_radius_correction.h"
#include "machining/header_tools.h"
#include "machining/machining_cycles.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/depth_passes.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/hole_cycles.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTrackOptionByte = 104;
// A contour with more records than this gets tag 0 in TrackContour, so it is drawn as a plain
// centred track, never as a side offset or a cycle.
constexpr size_t kContourBufferMax = 5000;
constexpr size_t kDrawingBlock = 1000;
constexpr size_t kToolpathBlock = 5000;
constexpr float kClosedGap = 0.001f;
constexpr float kLeastOffset = 0.01f;
constexpr float kLeastTrackRadius = 0.0011f;
constexpr int16_t kMarkColour = 12;
constexpr int32_t kHatchBrush = 8;
constexpr float kCornerAngle = 0.34906584f;  // 20 degrees
constexpr float kPi = 3.14159265f;

TTrackRoutines& Table() {
  static TTrackRoutines table;
  return table;
}
bool TableFilled = false;

// PendingErrorCode is shared with the offset engine, where -1 means running. Only positive values
// count as errors, so the mark set by EngineOffset does not stop its own steps.
bool ErrorPending() { return PendingErrorCode > 0; }

// A positive contour area in the Y-up world means counter-clockwise travel;
// the geometry routine answers true for that.
bool TravelsClockwise(const std::vector<TElementRec>& c) {
  return !ContourIsClockwise(c.data(), int32_t(c.size()));
}

// An empty box the first widening replaces.
void ResetContour(TTrackRun& run) {
  run.Contour.clear();
  InitBox(run.Box);
}

// Records and box must grow together, because TrackContour decides from the box alone whether the
// contour is drawn.
void AppendToContour(TTrackRun& run, const TElementRec& r) {
  run.Contour.push_back(r);
  WidenBox(run.Box, r.X, r.Y);
}

// The comparisons are strict, so a box that just touches the edge of the view still counts as
// visible.
bool BoxOutsideView(const TBoxRec& box) {
  return box.Max.X < ViewLeft || box.Min.X > ViewRight || box.Max.Y < ViewBottom ||
         box.Min.Y > ViewTop;
}

// The engine's offset of VekAR2.TMP at |d| to the side, with the working
// tolerance t, into the target.
void EngineOffset(const std::string& target, bool side, float t, float d) {
  PendingErrorCode = -1;
  CreateEmptyFile(target);
  ReduceContourPoints(kTrackContourFile, kTrackThinnedFile, 0, 0.0001f, -1.0f, t, 0.0002f);
  // Fewer than three records enclose no area. Code 100 skips both engine steps and leads to the
  // error display; OffsetForTrack then reports failure because the error is still pending.
  if (RecordCountQuiet(kTrackThinnedFile) < 3) PendingErrorCode = 100;
  if (!ErrorPending()) PrepareContourOffset(kTrackThinnedFile, side ? 1 : 0, t, kCornerAngle, kPi);
  if (!ErrorPending())
    OffsetContours(kTrackContourFile, target, side ? 1 : 0, t, d, 0.0f, 1, -1, 1);
  if (ErrorPending())
    TrackRoutines().ShowEngineError();
  else
    PendingErrorCode = 0;  // the engine's "running" mark is no error to report
}

// The streaming spline of the op-17/op-18 definition records of a contour.
struct TSplineState {
  // 0 means no curve is open, 2 that S and A are set, 3 that B is held, 4 that C is in and the
  // window is primed, 5 that D has been used at least once. A curve with three through points runs
  // 0, 2, 3, 4, 5 and back to 0.
  int state = 0;
  TAkimaWindow2D window;
};

// Appends as many records as the step reports in window.Count. The buffer is sized from
// kAkimaMaxSubdivisions, so window.Subdivisions must not exceed it; TrackContours clamps it when a
// curve opens.
void SplineStep(TTrackRun& run, TSplineState& s, uint8_t stage, bool final, float z) {
  TElementRec out[2 * kAkimaMaxSubdivisions];
  SplineSmoothStep(s.window, out, stage, z, final);
  for (uint16_t i = 0; i < s.window.Count; ++i) AppendToContour(run, out[i]);
}

// Shifts the points one place towards S to free D for the next one; the order matters, as each
// point is read before it is overwritten. It is called only in state 5, since in state 4 D has not
// been filled yet.
void MoveWindowDown(TAkimaWindow2D& w) {
  w.S = w.A;
  w.A = w.B;
  w.B = w.C;
  w.C = w.D;
}

}  // namespace

// Fills the table on first use only, so replaced entries last until ResetTrackRoutines is called.
TTrackRoutines& TrackRoutines() {
  if (!TableFilled) ResetTrackRoutines();
  return Table();
}

void ResetTrackRoutines() {
  TTrackRoutines& t = Table();
  t.DrawFileWide = [](const std::string& f, int16_t c, bool s, float r) { DrawFileWide(f, c, s, r); };
  t.DrawToolTrack = [](const std::string& f, bool tip, int16_t c, const TToolRec& tool) {
    DrawToolTrack(f, tip, c, tool);
  };
  t.DrawElementFile = [](const std::string& f, int32_t m, int16_t c, uint8_t o) {
    DrawElementFile(f, m, c, o);
  };
  t.FillContoursPreview = [](const std::string& f, int16_t c) { FillContoursPreview(f, c); };
  t.MarkFailedContour = [](const std::string& f) { MarkFailedContour(f); };
  t.CheckEscAbort = [] { return CheckEscAbort(); };
  t.ShowEngineError = [] { ShowEngineError(); };
  TableFilled = true;
}

// --- Drawing steps -----------------------------------------------------------------------

void FillContoursPreview(const std::string& file, int16_t colour) {
  // Gathers the closed contours in a RAM file and scan-fills them. The step passed on is 1 /
  // ScaleY, one pixel in world size: a ScaleY of 4 gives 0.25. The check for a positive ScaleY
  // keeps that division valid.
  if (RecordCountQuiet(file) == 0) return;
  RamFile ram;
  RamFileInit(ram);
  bool abort = false;
  CollectClosedContours(abort, file, ram, colour, colour);
  double sum = 0;
  if (!abort && ram.Count > 0 && ScaleY > 0)
    ScanFillRamFile(abort, ram, colour, sum, false, 1.0f / ScaleY);
  RamFileClear(ram);
}

// Draws both diagonals of the contour's bounding box, so a failed offset shows as a cross at its
// place. An empty file would leave the box unset and is skipped.
void MarkFailedContour(const std::string& file) {
  const std::vector<TElementRec> records = LoadRecordList(file);
  if (records.empty()) return;
  TBoxRec box;
  InitBox(box);
  for (const TElementRec& r : records) WidenBox(box, r.X, r.Y);
  SetColorMode(platform::kRop2CopyPen, kMarkColour);
  MoveToWorld(box.Min.X, box.Min.Y);
  LineToWorld(box.Max.X, box.Max.Y);
  MoveToWorld(box.Min.X, box.Max.Y);
  LineToWorld(box.Max.X, box.Min.Y);
}

// also called DrawToolTrack: the tool-width drawing of a path file.
void DrawToolTrack(const std::string& file, bool tipOnly, int16_t colour, const TToolRec& tool) {
  DrawFileToolWidth(file, tipOnly ? 2 : 0, colour, tool);
}

// Draws the tip's width over the wider track, but only where it can be seen. With ScaleY 10, r 2
// and a tip radius of 1.5 the difference is 5 pixels and the tip 15, so it is drawn; a tip radius
// of 0.1 rounds to 1 pixel and is skipped. The contour file must still hold the path.
void DrawTipTrack(const TToolRec& tool, float r, int16_t layerColour) {
  if (ErrorPending()) return;
  if (std::nearbyint(double(ScaleY) * (r - tool.TipRadius)) == 0) return;
  if (std::nearbyint(double(tool.TipRadius) * ScaleY) <= 1) return;
  TrackRoutines().DrawFileWide(kTrackContourFile, layerColour == 14 ? 13 : 14, true,
                               tool.TipRadius);
}

// --- The run -------------------------------------------------------------------------------

void StartTrackRun(TTrackRun& run) {
  run.Tools.assign(size_t(kToolCount), TToolRec{});
  for (int16_t n = 0; n < kToolCount; ++n) GetToolRec(run.Tools[size_t(n)], n);
  run.Radius.assign(size_t(kToolCount), 0.0f);
  run.RadiusKnown.assign(size_t(kToolCount), 0);
  // Section 0 is read only as far as the option byte, so the buffer ends right behind it.
  uint8_t general[kTrackOptionByte + 1];
  ReadSection(0, general, sizeof general);
  run.Options = general[kTrackOptionByte];
  ResetContour(run);
}

// The layer number doubles as the tool number. The radius is worked out once per layer, and
// RadiusKnown is kept apart because 0 is a valid result: a tool with station 0 has no track.
float LayerOffsetRadius(TTrackRun& run, int16_t layer) {
  if (layer < 0 || size_t(layer) >= run.Tools.size()) return 0.0f;
  const size_t n = size_t(layer);
  if (!run.RadiusKnown[n]) {
    TToolRec tool = run.Tools[n];
    float r = 0.0f;
    if (tool.Station != 0) r = (run.Options & kTrackWidthAtDepth) ? ToolWidthAtDepth(tool) : tool.TipRadius;
    run.Radius[n] = r;
    run.RadiusKnown[n] = 1;
  }
  return run.Radius[n];
}

void ComputeLayerToolpaths() {
  HideCursor();
  PendingErrorCode = 0;
  TTrackRun run;
  StartTrackRun(run);
  // A file with tool records brings its own tools and is drawn as a tool path; other files are
  // drawn with the tool of their layer.
  auto track = [&](int16_t layer, const std::string& file, int16_t colour) {
    if (HasToolRecords(file))
      TrackLayerToolpath(run, layer, file, colour);
    else
      TrackLayerDrawing(run, layer, file, colour);
  };
  // The selection takes its tool from the current layer, so nothing is drawn when that layer is
  // hidden.
  if (SelectionActive && RecordCountQuiet(kSelectionFileName) > 0) {
    // Only the selection; the text lines stay out of it.
    if (LayerVisible[CurrentLayer]) track(CurrentLayer, kSelectionFileName, kMarkColour);
    return;
  }
  // The second bound keeps the index inside LayerVisible, whatever HighestLayer holds.
  for (int16_t layer = 0; layer <= HighestLayer && layer < kLayerTableSize; ++layer) {
    if (ErrorPending()) break;
    if (!LayerVisible[layer]) continue;
    std::string file;
    LayerFileName(layer, file);
    if (RecordCountQuiet(file) == 0) continue;
    track(layer, file, LayerColour(layer));
  }
  TrackTextLines(run);
}

// The radius picks the case: above 0.0011 the contours get tracks, a smaller positive one gives at
// most a fill, and 0 leaves just the lines. The elements are drawn last so that they lie on top of
// the wide tracks.
void TrackLayerDrawing(TTrackRun& run, int16_t layer, const std::string& file, int16_t colour) {
  const float r = LayerOffsetRadius(run, layer);
  // The clamp only keeps the index valid: a layer outside the tool table has radius 0, so its tool
  // is not used below.
  TToolRec tool = run.Tools[size_t(std::clamp<int16_t>(layer, 0, kToolCount - 1))];
  if (r > kLeastTrackRadius)
    TrackContours(run, file, tool, colour, r);
  else if (r > 0 && (run.Options & kTrackFillArea))
    TrackRoutines().FillContoursPreview(file, colour);
  if (!ErrorPending())
    TrackRoutines().DrawElementFile(file, platform::kRop2CopyPen, colour, kMarkDrawStarts);
}

// Gathers draws into run.Contour and passes the contour on at the next move-to or at the end of
// the file, with curves already broken into short draws. The tool goes by reference, so a pass
// depth changed by TrackPocket stays in force for later contours of the layer.
void TrackContours(TTrackRun& run, const std::string& file, TToolRec& tool, int16_t colour,
                   float r) {
  ResetContour(run);
  TSplineState spline;
  const std::vector<TElementRec> records = LoadRecordList(file);
  for (size_t at = 0; at < records.size() && !ErrorPending(); ++at) {
    if (at % kDrawingBlock == 0 && TrackRoutines().CheckEscAbort()) {
      // The positive code also stops the caller from drawing the elements and the remaining
      // layers.
      PendingErrorCode = 1;
      break;
    }
    const TElementRec& r0 = records[at];
    switch (r0.Op) {
      case kOpDraw:
      case kOpDraw3D:
        AppendToContour(run, r0);
        break;
      case kOpMove:
        if (run.Contour.size() > 1) {
          TrackContour(run, tool, colour, r);
          if (ErrorPending()) return;
        }
        if (run.Contour.size() == 1) ResetContour(run);  // a lone move-to is replaced
        AppendToContour(run, r0);
        break;
      case 17:
        // A curve starts at the last contour point, so without one the record is ignored.
        if (run.Contour.empty()) break;
        // The same op opens and closes a curve: in state 0 it sets the start of the window, in any
        // other state it supplies the point beyond the end.
        if (spline.state == 0) {
          const TElementRec& last = run.Contour.back();
          spline.window = TAkimaWindow2D{};
          spline.window.Subdivisions = std::clamp<uint16_t>(CurveQuality, 1, kAkimaMaxSubdivisions);
          // S is the definition point mirrored through the start: with a start of (10, 0) and a
          // record at (12, 1) it becomes (8, -1).
          spline.window.S = TElementRec{kOpDraw, 2 * last.X - r0.X, 2 * last.Y - r0.Y, last.Z};
          spline.window.A = last;
          spline.state = 2;
        } else {
          const float z = run.Contour.back().Z;
          if (spline.state >= 4) {
            // The last interpolated records end on the last through point.
            if (spline.state == 5) MoveWindowDown(spline.window);
            spline.window.D = r0;
            SplineStep(run, spline, kAkimaStageNext, true, z);
          } else if (spline.state == 3) {
            // One through point makes no curve: a straight draw to it.
            AppendToContour(run, TElementRec{kOpDraw, spline.window.B.X, spline.window.B.Y, z});
          }
          spline.state = 0;
        }
        break;
      case 18: {
        if (spline.state < 2) break;
        // The whole curve keeps the height of the last contour record; the Z of the through points
        // is not used.
        const float z = run.Contour.back().Z;
        if (spline.state == 2) {
          spline.window.B = r0;
          spline.state = 3;
        } else if (spline.state == 3) {
          // B enters the contour as a draw of its own before the window is primed, so the records
          // of the spline step follow it.
          TElementRec b = spline.window.B;
          b.Op = kOpDraw;
          b.Z = z;
          AppendToContour(run, b);
          spline.window.C = r0;
          spline.state = 4;
          SplineStep(run, spline, kAkimaStagePrime, false, z);
        } else {
          if (spline.state == 5) MoveWindowDown(spline.window);
          spline.window.D = r0;
          spline.state = 5;
          SplineStep(run, spline, kAkimaStageNext, false, z);
        }
        break;
      }
      default:
        break;
    }
  }
  // The last contour has no move-to behind it and would be lost without this call.
  if (!ErrorPending() && run.Contour.size() > 1) TrackContour(run, tool, colour, r);
  ResetContour(run);
}

// The Z of the first record acts as a tag: -1 or -2 on a closed contour asks for an offset to one
// side, a value below -999 for a cycle, and others give a track centred on the contour. The
// contour file carries the path to the drawing routines, and both it and run.Contour are empty on
// return.
void TrackContour(TTrackRun& run, TToolRec& tool, int16_t colour, float r) {
  TTrackRoutines& t = TrackRoutines();
  const bool fill = (run.Options & kTrackFillArea) != 0;
  const float tag = run.Contour.size() > kContourBufferMax ? 0.0f : run.Contour.front().Z;
  SaveRecordList(kTrackContourFile, run.Contour);
  if (!BoxOutsideView(run.Box)) {
    const TElementRec& first = run.Contour.front();
    const TElementRec& last = run.Contour.back();
    const bool closed = std::hypot(double(last.X) - first.X, double(last.Y) - first.Y) < kClosedGap;
    if ((tag == -1.0f || tag == -2.0f) && closed) {
      const bool clockwise = TravelsClockwise(run.Contour);
      if (tag == -1.0f) {
        SetFillStyle(kHatchBrush, colour);
        DrawPolylineBuffer(run.Contour.data(), int32_t(run.Contour.size()));
      }
      bool done = false;
      if (r > kLeastOffset) {
        // A positive offset lies to the right of travel, so a clockwise contour gets -r with tag
        // -1 (outside) and r with tag -2 (inside). Counter-clockwise travel flips both signs,
        // which keeps the track on the same side of the shape whichever way it was drawn.
        const float d = (tag == -1.0f) == clockwise ? -r : r;
        done = OffsetForTrack((run.Options & kTrackFullEngine) != 0, d);
      }
      if (done) {
        if (fill) t.FillContoursPreview(kTrackOffsetFile, colour);
        t.DrawFileWide(kTrackOffsetFile, colour, true, r);
      } else {
        // A radius of 0.01 or less never tries the offset and ends here as well.
        t.MarkFailedContour(kTrackContourFile);
      }
    } else {
      // TrackCycle replaces the contents of the contour file with the cycle's path, so the fill
      // and the wide drawing below show that path instead of the contour.
      if (tag < -999.0f) TrackCycle(run, tool, colour, r);
      if (fill) t.FillContoursPreview(kTrackContourFile, colour);
      t.DrawFileWide(kTrackContourFile, colour, true, r);
    }
  }
  CreateEmptyFile(kTrackContourFile);
  ResetContour(run);
}

// The two routines take the side differently: the simple one wants the opposite sign, hence -d,
// and the engine a flag with the bare distance. A result of fewer than two records counts as
// failure.
bool OffsetForTrack(bool engine, float d) {
  if (!engine) {
    OffsetElementFile(kTrackContourFile, kTrackOffsetFile, 0, -d);
  } else {
    const float t = OffsetTolerance(WorkArea, std::fabs(d));
    EngineOffset(kTrackOffsetFile, d >= 0, t, std::fabs(d));
  }
  return RecordCountQuiet(kTrackOffsetFile) >= 2 && !ErrorPending();
}

// The hole kinds need exactly two records and the pocket more than three. With another count or an
// unknown kind the emptied cycle file stays empty, so no track appears.
void TrackCycle(TTrackRun& run, TToolRec& tool, int16_t colour, float r) {
  int16_t kind = 0;
  double first = 0, second = 0, third = 0, fourth = 0;
  ReadCycleProperties(run.Contour.front().Z, kind, first, second, third, fourth);
  CreateEmptyFile(kCycleFile);
  const TElementRec& at = run.Contour.front();
  const size_t n = run.Contour.size();
  switch (kind) {
    case -999:
      if (n == 2) WriteDrillHole(at, tool, colour, float(first), r);
      break;
    case -998:
      if (n == 2)
        WriteSpiralDrillHole(at, tool, colour, float(first), float(second), float(third), r);
      break;
    case -997:
      if (n == 2)
        WriteCountersink(at, tool, colour, float(first), float(second), float(third),
                         float(fourth), r);
      break;
    case -996:
      if (n > 3) TrackPocket(run, tool, colour, r);
      break;
    default:
      break;
  }
}

void TrackPocket(TTrackRun& run, TToolRec& tool, int16_t colour, float r) {
  if (r <= kLeastOffset) return;
  // The pocket's contour: TrackCycle emptied VekAR2.TMP for the cycle path.
  SaveRecordList(kTrackContourFile, run.Contour);
  // A pass depth under 0.1 is replaced by the full plunge depth, so the passes are never finer
  // than 0.1 unless the plunge itself is.
  if (tool.PassDepth < 0.1f) tool.PassDepth = tool.PlungeDepth;
  const bool engine = (run.Options & kTrackFullEngine) != 0;
  // The offset goes inside the pocket: to the right of a clockwise contour.
  const float s = TravelsClockwise(run.Contour) ? r : -r;
  const float p = tool.Sof;
  // The clearing contour keeps p percent more distance than the radius. With r 2, p 10 and a
  // clockwise contour, s is 2 and g 2.2, which leaves g - s = 0.2 for the finishing contour.
  const float g = (1.0f + p / 100.0f) * s;
  if (!OffsetForTrack(engine, g)) {
    // The mark is drawn from the contour file, so the file is emptied only afterwards;
    // TrackContour then has nothing left to draw.
    TrackRoutines().MarkFailedContour(kTrackContourFile);
    CreateEmptyFile(kTrackContourFile);
    return;
  }
  char mode = 'E';
  // Emptied first, so that without a finishing contour the infeed step finds no leftovers of an
  // earlier pocket.
  CreateEmptyFile(kTrackLeadFile);
  if (p > 0) {
    // The finishing contour at exactly the radius.
    EngineOffset(kTrackLeadFile, s >= 0, OffsetTolerance(WorkArea, std::fabs(g)), std::fabs(s));
    mode = 'L';
  }
  // Both offsets read this file, so it can be emptied only now, to take up the infeed passes.
  CreateEmptyFile(kTrackContourFile);
  RotateContourStart(kTrackOffsetFile);
  // The factor comes to 1.8: a radius of 2 gives 3.6, which is less than the tool's width of 4, so
  // neighbouring tracks overlap by 0.4.
  HatchElementFile(kTrackOffsetFile, colour, (2.0f - 10.0f / 50.0f) * r);
  WriteInfeedPasses(kTrackOffsetFile, kTrackLeadFile, kTrackContourFile, 0.0f, tool.PlungeDepth,
                    tool.PlungeDepth, tool.PassDepth, 20.0f, g - s, mode, false, true, 0, 0, 0,
                    0);
}

// Splits the path at moves and block ends and draws each piece at the width of the tool in force.
// The layer's own tool and colour apply until the file's tool records replace them.
void TrackLayerToolpath(TTrackRun& run, int16_t layer, const std::string& file, int16_t colour) {
  TTrackRoutines& t = TrackRoutines();
  TToolRec tool = run.Tools[size_t(std::clamp<int16_t>(layer, 0, kToolCount - 1))];
  int16_t current = colour;
  const bool tipOnly = (run.Options & kTrackWidthAtDepth) == 0;
  std::vector<TElementRec> collected;
  // Draws with the values that tool and current have at the moment of the call. The piece goes
  // through a file because DrawToolTrack takes a file name.
  auto finish = [&] {
    if (collected.empty()) return;
    SaveRecordList(kTrackOffsetFile, collected);
    t.DrawToolTrack(kTrackOffsetFile, tipOnly, current, tool);
    collected.clear();
    CreateEmptyFile(kTrackOffsetFile);
  };
  const std::vector<TElementRec> records = LoadRecordList(file);
  for (size_t at = 0; at < records.size(); ++at) {
    if (at % kToolpathBlock == 0 && t.CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
    TElementRec r = records[at];
    switch (r.Op) {
      case kOpBlockEnd:
      case kOpMove:
      case kOpMove3D:
        finish();
        if (r.Op != kOpBlockEnd) {
          // A 3D move is stored as a plain move-to and starts the next piece; a block end only
          // closes the old one.
          r.Op = kOpMove;
          collected.push_back(r);
        }
        break;
      case kOpDraw:
      case kOpDraw3D:
        collected.push_back(r);
        break;
      case kOpToolFirst:
        InitToolRec(tool, tool.Colour);
        ReadToolFromHeader(r, tool);
        break;
      default:
        if (r.Op > kOpToolFirst && r.Op <= kOpToolLast) {
          ReadToolFromHeader(r, tool);
          // The colour changes only with the second tool record, once its fields have been read
          // into the tool.
          if (r.Op == kOpToolFirst + 1) current = int16_t(tool.Colour);
        }
        break;
    }
  }
  // Draws the piece still open at the end of the file; after an abort it is dropped.
  if (!ErrorPending()) finish();
  if (!ErrorPending()) t.DrawElementFile(file, platform::kRop2CopyPen, colour, kMarkDrawStarts);
}

// Turns each visible text line into elements in the contour file and draws that file like any
// other track.
void TrackTextLines(TTrackRun& run) {
  if (ErrorPending() || !FileExists(kTextLineFileName)) return;
  const std::vector<uint8_t> bytes = ReadFileBytes(kTextLineFileName);
  if (bytes.size() < size_t(kSignHeaderSize)) return;
  TDrawingHeaderRec header;
  std::memcpy(&header, bytes.data(), sizeof header);
  CheckDrawingHeader(header);
  TTrackRoutines& t = TrackRoutines();
  for (int32_t k = 0; k < header.LineCount && !ErrorPending(); ++k) {
    const size_t at = size_t(kSignHeaderSize) + size_t(k) * size_t(kTextSlotSize);
    // Line k starts k slots behind the header. If the header counts more lines than the file
    // holds, the loop stops at the first incomplete slot.
    if (at + size_t(kTextSlotSize) > bytes.size()) break;
    TTextLineRec line;
    std::memcpy(&line, bytes.data() + at, sizeof line);
    // The record is a raw copy of file bytes, so it is sanitised before its text and layer are
    // used, and the layer is range-checked before it indexes LayerVisible.
    SanitizeTextLine(line);
    std::string text = TextLineText(line);
    const int16_t layer = line.Layer;
    if (!TextLineHasText(text) || layer < 0 || layer >= kLayerTableSize || !LayerVisible[layer])
      continue;
    const int16_t colour = LayerColour(layer);
    int16_t handle = 0;
    OpenElementFile(kTrackContourFile, 2, handle, 0);
    if (handle == 0) break;
    TTextFrameRec frame;
    ClearTextLineExtra(frame);
    TextLineFrame(header, line, frame, true, platform::kRop2CopyPen, colour);
    SetColorMode(platform::kRop2CopyPen, colour);
    TextLineToElements(header, line, frame, handle);
    // The file has to be closed before the fill and the wide drawing read it by name.
    CloseFile(handle);
    const float r = LayerOffsetRadius(run, layer);
    if (r > 0) {
      if (run.Options & kTrackFillArea) t.FillContoursPreview(kTrackContourFile, colour);
      t.DrawFileWide(kTrackContourFile, colour, true, r);
      // Comes after the wide track so that the tip's width lies on top of it.
      DrawTipTrack(run.Tools[size_t(layer)], r, colour);
    }
  }
}

}  // namespace zarn
