/*
 * Shows layer, path or selection files as a 3D picture. Show3DView takes the content and options
 * from its flags, lets a panel set the angles and calls DrawView3D, which measures the files, sets
 * up the projection and passes each layer file to one of three drawers: lines, standing walls, or
 * a flat picture coloured by height when both angles are zero. They all share View3D, so flags,
 * content, layer range and extents must be set before a drawer runs. Escape sets Abort there,
 * which stops the current file and the layers after it.
 */
#include "construct/view_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "construct/view_rotation_panel.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "relief/model/raster/facet_raster.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/view_direction_panel.h"
#include "ui/world_view.h"

namespace zarn {

// Show3DView resets the flags, the abort mark and the level at each call; the angles and the
// display mode are loaded from the settings.
TView3DState View3D;

namespace {

constexpr const char* kSelectionFile = "VekAR1.TMP";
constexpr int16_t kTextNoData = 42;
constexpr int16_t kLevelText = 9720;
// The parameter dialog: title, then the captions of turn, tilt, display mode and level.
constexpr int16_t kTextViewParameterTitle = 5152;
constexpr int16_t kTextViewTurn = 5153;
constexpr int16_t kTextViewTilt = 5154;
constexpr int16_t kTextViewDisplayMode = 5155;
constexpr int16_t kTextViewLevel = 5156;
constexpr int16_t kLevelColour = 11;
constexpr int16_t kDirectionColour = 3;
// Angles are kept in degrees in the state and the settings; the rotation calls for the walls take
// radians.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
constexpr uint8_t kOpToolDirection = 131;
constexpr uint8_t kOpToolColour = 151;
constexpr uint8_t kOpDepth = 156;
constexpr uint8_t kOpBlockStart = 157;

// An empty name counts as no records, which lets ViewLayerFileName answer "nothing here" with an
// empty string.
int32_t RecordsOf(const std::string& name) {
  return name.empty() ? 0 : int32_t(GetFileSize(name) / int64_t(kElementRecSize));
}

// Reads a file block by block; f gets every block and answers false to stop.
template <typename F>
void ForEachBlock(const std::string& name, F f) {
  TFileVar file;
  Assign(file, name);
  Reset(file, kElementRecSize, 0);
  if (!file.IsOpen()) return;
  std::vector<TElementRec> block(kElementBlock);
  uint16_t got = 0;
  do {
    BlockRead(file, block.data(), kElementBlock, got);
    // A short block ends the loop, so f may also be called with a count of 0, as for a file that
    // fills its blocks exactly. Stopping early still reaches the Close below.
    if (!f(block.data(), got)) break;
  } while (got == kElementBlock);
  Close(file);
}

// The layer range and whether one of its files holds a record.
bool FindViewContent(TView3DState& v) {
  const uint16_t f = v.Flags;
  uint8_t content = uint8_t(f & kView3DContentMask);
  if (content != 2 && content != 4 && content != 6 && content != 8) content = 0;
  v.Content = content;
  // A selection that cannot go back whole is not shown as missing from its
  // layer: the view does not open (text 8 shown).
  if (f >= 4 && f <= 7 && !Deselect()) return false;
  // The range is set before the files are looked at, so it holds for the later drawing even when
  // no record is found.
  v.First = 0;
  v.Last = 15;
  if (content == 4) v.Last = HighestLayer;
  if (content == 6 || content == 8) v.First = v.Last = CurrentLayer;
  for (int16_t n = v.First; n <= v.Last; ++n) {
    if (RecordsOf(ViewLayerFileName(n, content)) >= 1) return true;
  }
  return false;
}

void SetupViewProjection(TView3DState& v, float tilt, float turn) {
  TBox3DRec box{};
  if (v.Content == 6 || v.Content == 8) {
    const std::string name = ViewLayerFileName(v.First, v.Content);
    GetFileBox3D(name, true, box);
    if (v.Content == 6) {
      // The top is raised to the plunge depth because DrawLayerFile3D puts plane draw records at
      // that depth, whatever Z they carry.
      TToolRec tool{};
      GetToolRec(tool, CurrentLayer);
      box.Max.Z = std::max(float(box.Max.Z), float(tool.PlungeDepth));
    }
  } else {
    bool any = false;
    for (int16_t n = v.First; n <= v.Last; ++n) {
      const std::string name = ViewLayerFileName(n, v.Content);
      if (RecordsOf(name) <= 1) continue;
      TBox3DRec b{};
      GetFileBox3D(name, true, b);
      // The first box is copied, not united with the zeroed one: layers with Z 5..8 and 6..9 give
      // 5..9, where a union from zero would give 0..9.
      if (any) {
        UnionBox3D(box, b, box);
      } else {
        box = b;
        any = true;
      }
    }
  }
  // Kept for the wall form too, as the level question, the height colours and the wall box read
  // it.
  v.Extents = box;
  // A kept zoom is not fitted, and only the fit clears the area.
  if ((v.Flags & kView3DKeepZoom) && !(v.Flags & kView3DOutput)) ClearDrawingArea();
  // The walls do without this projection: DrawLayerFileWalls fits the view through its rotated
  // box, and DrawView3D leaves out EndProjection to match.
  if (!(v.Flags & kView3DWalls)) {
    BeginProjection(box, v.Projection, (v.Flags & kView3DOutput) != 0,
                    !(v.Flags & kView3DKeepZoom), 'J', tilt, turn);
  }
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

void DrawRange(TView3DState& v, void (*draw)(const std::string&, int16_t)) {
  for (int16_t n = v.First; n <= v.Last && !v.Abort; ++n) {
    const std::string name = ViewLayerFileName(n, v.Content);
    if (RecordsOf(name) >= 1) draw(name, n);
  }
}

// Uses fixed angles in place of the loaded ones and stores nothing, so the user's settings stay.
// Mode 4 has no case of its own in DrawLayerFile3D and so hides the rapids.
void ViewOverview(TView3DState& v) {
  View3DShown = 2;
  v.Turn = 30;
  v.Tilt = 60;
  v.DisplayMode = 4;
  SetupViewProjection(v, 60, 30);
  DrawRange(v, DrawLayerFile3D);
  EndProjection(v.Projection);
}

void LoadSettings(TView3DState& v) {
  const TViewSettings s = ReadViewSettings();
  v.Turn = s.Turn;
  v.Tilt = s.Tilt;
  v.DisplayMode = s.DisplayMode;
}

void StoreSettings(const TView3DState& v) {
  // The record is read first so that the values the view does not change, such as the level and
  // the placement, survive the write.
  TViewSettings s = ReadViewSettings();
  s.Turn = v.Turn;
  s.Tilt = v.Tilt;
  s.DisplayMode = v.DisplayMode;
  WriteViewSettings(s);
}

std::string Compact(float value) {
  std::string text;
  RealToText(0, 3, text, value);
  return text;
}

// Builds the upright quadrilateral between Z = 0 and one edge. From (0, 0, 3) to (10, 0, 5) the
// corners are (0, 0, 0), (0, 0, 3), (10, 0, 5) and (10, 0, 0), each rotated and then put on the
// screen. Without a previous point there is no edge yet.
void DrawWall(const TElementRec* previous, const TElementRec& current, uint8_t mode) {
  if (previous == nullptr) return;
  const TElementRec origin{0, 0, 0, 0};
  const float turn = View3D.Turn * kDegrees, tilt = View3D.Tilt * kDegrees;
  const float px[4] = {previous->X, previous->X, current.X, current.X};
  const float py[4] = {previous->Y, previous->Y, current.Y, current.Y};
  const float pz[4] = {0, previous->Z, current.Z, 0};
  int32_t points[10];
  for (int i = 0; i < 4; ++i) {
    float x = px[i], y = py[i], z = pz[i];
    RotatePointTwoPlanes(x, y, z, turn, tilt, origin);
    WorldToScreen32(points[2 * i], points[2 * i + 1], x, y);
  }
  // The first corner is repeated for the polyline, which needs five points to close; the polygon
  // takes four.
  points[8] = points[0];
  points[9] = points[1];
  if (mode == 1) {
    DrawPolyline(5, points);
  } else {
    DrawPolygon(4, points);
  }
}

}  // namespace

std::string ViewLayerFileName(int16_t n, uint8_t content) {
  std::string name;
  switch (content) {
    case 2: PathLayerFilePath(n, name); break;
    case 4: LayerFileName(n, name); break;
    case 6:
      // Content 6 exists for the current layer only; for another layer the name stays empty and
      // counts as no records.
      if (n == CurrentLayer) CurrentLayerFileName(name);
      break;
    case 8: name = kSelectionFile; break;
    default: ToolpathLayerFileName(n, name); break;
  }
  return name;
}

// Gives the palette steps per unit of height: a palette of 256 over Z -10..0 gives 224 / 10 =
// 22.4. A part without height is divided by 1 instead of 0.
float FlatHeightScale(float zMin, float zMax) {
  const int32_t n = PaletteSize;
  const float steps = float(n < 33 ? n : n - 32);
  const float range = zMax - zMin;
  return steps / (range > 0 ? range : 1.0f);
}

void ZoomWindow(uint8_t& exitCode) {
  TBoxRec box{};
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  // A window without width or height counts as a cancelled one and leaves the view as it was.
  if (ok == 1 && box.Max.X > box.Min.X && box.Max.Y > box.Min.Y) {
    FitViewToBox(box);
    exitCode = 2;
  } else {
    exitCode = 3;
  }
}

// Settles the Z level for display mode 0 and draws it as a grid. The question comes once per
// Show3DView call; redraws take the remembered answer. It needs the extents and the projection
// from SetupViewProjection.
void ZLevelDialog() {
  TView3DState& v = View3D;
  if (v.Flags & kView3DWalls) return;
  float level = kNoZLevel;
  const float zMin = v.Extents.Min.Z, zMax = v.Extents.Max.Z;
  if (v.DisplayMode != 0) {
    level = kNoZLevel;
  } else if (v.LevelAsked) {
    level = v.Level;
  } else {
    const TViewSettings stored = ReadViewSettings();
    // A stored level outside this part's heights is no use as a proposal, so the top is offered
    // instead.
    float value = stored.ZLevel >= zMin && stored.ZLevel <= zMax ? stored.ZLevel : zMax;
    float unused = 0;
    uint8_t exitCode = 0;
    const std::string word = GetText(kLevelText, -10);
    AskFourValues(word + " (" + Compact(zMin) + " .. " + Compact(zMax) + ")mm",
                  word + " Z [mm]:", value, "", unused, "", unused, "", unused, 1, exitCode);
    // Set on cancel as well, so that a refused question does not return at the next redraw.
    v.LevelAsked = true;
    if (exitCode == 3) {
      level = kNoZLevel;
    } else {
      // With extents -5..0 an entry of -8 becomes -5, while an entry of 2 means no level at all.
      level = value < zMin ? zMin : value;
      if (value > zMax) level = kNoZLevel;
      TViewSettings s = ReadViewSettings();
      s.ZLevel = level;
      WriteViewSettings(s);
    }
    v.Level = level;
  }
  v.Projection.Centre.Z = level;
  if (level >= kNoZLevel) return;
  v.Projection.ColourBelow = kLevelColour;
  const TBox3DRec& e = v.Extents;
  // Eleven lines each way at tenths of the extents: X from 0 to 50 gives lines at 0, 5 and so on
  // to 50. The projection calls take their coordinates in the order Z, Y, X.
  for (int i = 0; i <= 10; ++i) {
    const float x = e.Min.X + float(i) * (e.Max.X - e.Min.X) / 10;
    MoveTo3D(v.Projection, level, e.Min.Y, x);
    LineTo3D(v.Projection, level, e.Max.Y, x);
    const float y = e.Min.Y + float(i) * (e.Max.Y - e.Min.Y) / 10;
    MoveTo3D(v.Projection, level, y, e.Min.X);
    LineTo3D(v.Projection, level, y, e.Max.X);
  }
}

void DrawView3D(float tilt, float turn) {
  TView3DState& v = View3D;
  View3DShown = 2;
  v.Tilt = tilt;
  v.Turn = turn;
  // Cleared for each picture, so the first wall file fits and clears the view again.
  v.WallBoxDrawn = false;
  SetupViewProjection(v, tilt, turn);
  const bool walls = (v.Flags & kView3DWalls) != 0;
  // Only exactly zero turn and tilt give the flat picture; a view from the slightest angle is
  // projected.
  if (turn != 0 || tilt != 0) {
    ZLevelDialog();
    DrawRange(v, walls ? DrawLayerFileWalls : DrawLayerFile3D);
    if (!walls) EndProjection(v.Projection);
    return;
  }
  // One base and one scale serve all layers, so the same colour means the same height in each of
  // them.
  v.HeightBase = v.Extents.Min.Z;
  v.HeightScale = FlatHeightScale(v.Extents.Min.Z, v.Extents.Max.Z);
  DrawPaletteLegend();
  for (int16_t n = v.First; n <= v.Last && !v.Abort; ++n) {
    const std::string name = ViewLayerFileName(n, v.Content);
    if (RecordsOf(name) >= 2) DrawLayerFileHeightColours(name, v.Extents.Max.Z);
  }
}

// Draws a stroke along the tool axis that ends at the point. Ending there matters: the pen is back
// on the contour, and the next line goes on from it.
void DrawToolDirection(const TElementRec& direction, float x, float y, float z) {
  TProjectionState& p = View3D.Projection;
  const float c = std::sin(direction.Y);
  const float e = std::sin(direction.X);
  // The stroke is 20 pixels expressed in drawing units, so it keeps its size under zoom: with
  // ScaleX = 4 it is 5 units.
  const float h = 20.0f / (ScaleX > 0 ? ScaleX : 1.0f);
  const int16_t keep = p.ColourBelow;
  p.ColourBelow = kDirectionColour;
  // The roots are the cosines of the two angles; the floor at 0 keeps a rounding error from
  // reaching the square root as a negative number.
  MoveTo3D(p, z - h * std::sqrt(std::max(0.0f, 1 - e * e)) * std::sqrt(std::max(0.0f, 1 - c * c)),
           y + h * e, x + h * c);
  LineTo3D(p, z, y, x);
  p.ColourBelow = keep;
}

// Follows the records with a pen. Depth, last operation and previous point live outside the block
// callback, so a contour that crosses a block border goes on unbroken.
void DrawLayerFile3D(const std::string& fileName, int16_t layer) {
  TView3DState& v = View3D;
  TProjectionState& p = v.Projection;
  p.ColourBelow = LayerColour(layer);
  switch (v.DisplayMode) {
    case 1: p.ShowRapids = 1; p.ColourRapid = 7; break;
    case 2: p.ShowRapids = 1; p.ColourRapid = 3; break;
    case 3: p.ShowRapids = 1; p.ColourRapid = 12; break;
    default: p.ShowRapids = 0; break;
  }
  TToolRec tool{};
  GetToolRec(tool, layer);
  float depth = tool.PlungeDepth;
  bool first = true;
  bool directions = false;
  TElementRec direction{};
  uint8_t lastOp = 0;
  float lx = 0, ly = 0, lz = 0;  // the previous point
  TElementRec tail{};
  bool tailIsDraw = false;

  ForEachBlock(fileName, [&](const TElementRec* recs, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      const TElementRec& r = recs[i];
      bool drawn = false;
      float x = r.X, y = r.Y, z = r.Z;
      switch (r.Op) {
        case kOpDraw:
          // A positive depth from the tool or a depth record replaces the record's own Z;
          // otherwise that Z is used.
          if (depth > 0) z = depth;
          // After a move the pen is still at the height of the move, so it first goes down at the
          // previous point, as a visible line only when rapids are shown.
          if (lastOp == kOpMove || lastOp == kOpMove3D) {
            if (p.ShowRapids) {
              LineTo3D(p, z, ly, lx);
            } else {
              MoveTo3D(p, z, ly, lx);
            }
          }
          LineTo3D(p, z, y, x);
          drawn = true;
          break;
        case kOpMove:
          z = 0;
          if (first) {
            MoveTo3D(p, 0, y, x);
            first = false;
          } else {
            // Lifts before crossing: after a draw that ended at (10, 0) with depth 3, a move to
            // (20, 0) goes to (10, 0, 0) and then to (20, 0, 0).
            if (IsDraw(lastOp)) RapidTo3D(p, 0, ly, lx);
            RapidTo3D(p, 0, y, x);
          }
          drawn = true;
          break;
        case kOpDraw3D:
          // With rapids hidden, a purely vertical draw is a plunge or a lift and only moves the
          // pen.
          if (!p.ShowRapids && x == lx && y == ly) {
            MoveTo3D(p, z, y, x);
          } else {
            LineTo3D(p, z, y, x);
          }
          drawn = true;
          break;
        case kOpMove3D:
          if (first) {
            MoveTo3D(p, z, y, x);
            first = false;
          } else {
            RapidTo3D(p, z, y, x);
          }
          drawn = true;
          break;
        case kOpToolDirection:
          if (v.DisplayMode == 2) {
            // From the first direction record on, each drawn point gets a stroke with the latest
            // direction, and the rapids of the rest of the file are hidden.
            direction = r;
            p.ShowRapids = 0;
            directions = true;
          }
          break;
        case kOpToolColour: p.ColourBelow = ToolRecordColour(r); break;
        case kOpDepth: depth = r.Y; break;
        // The next move then only places the pen, so no rapid joins two blocks.
        case kOpBlockStart: first = true; break;
        default: break;
      }
      if (drawn) {
        lx = x;
        ly = y;
        lz = z;
        lastOp = r.Op;
        if (directions) DrawToolDirection(direction, x, y, z);
        tail = TElementRec{r.Op, x, y, z};
        tailIsDraw = IsDraw(r.Op);
      } else {
        tailIsDraw = false;
      }
    }
    if (CheckEscAbort()) v.Abort = true;
    // Sets the pen on the last drawn point again after the Escape check, so the next block's first
    // line starts there.
    if (tailIsDraw) MoveTo3D(p, tail.Z, tail.Y, tail.X);
    return !v.Abort;
  });
  (void)lz;
}

// Draws one wall for each draw record from the point before it; moves give only a starting point.
void DrawLayerFileWalls(const std::string& fileName, int16_t layer) {
  TView3DState& v = View3D;
  if (!v.WallBoxDrawn) {
    // The box fits the view, which clears it: only before the first file.
    DrawRotatedBox(v.Extents, v.Tilt * kDegrees, v.Turn * kDegrees);
    v.WallBoxDrawn = true;
  }
  ResetWriteMode();
  SetFillStyle(1, 7);
  switch (v.DisplayMode) {
    case 1: SetColor(274); break;
    case 2: SetColor(3); break;
    case 3: SetColor(12); break;
    default: SetColor(7); break;
  }
  TToolRec tool{};
  GetToolRec(tool, layer);
  TElementRec previous{};
  bool havePrevious = false;
  bool previousIsMove = false;
  ForEachBlock(fileName, [&](const TElementRec* recs, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      TElementRec r = recs[i];
      if (r.Op == kOpDraw) {
        r.Z = tool.PlungeDepth;
        // A move carries its own Z, so the start is brought to the plunge depth; otherwise the top
        // of the first wall would slope.
        if (previousIsMove) previous.Z = tool.PlungeDepth;
        DrawWall(havePrevious ? &previous : nullptr, r, v.DisplayMode);
        previous = r;
        havePrevious = true;
        previousIsMove = false;
      } else if (r.Op == kOpDraw3D) {
        DrawWall(havePrevious ? &previous : nullptr, r, v.DisplayMode);
        previous = r;
        havePrevious = true;
        previousIsMove = false;
      } else if (r.Op == kOpMove) {
        previous = r;
        havePrevious = true;
        previousIsMove = true;
      } else if (r.Op >= kOpToolFirst && r.Op <= kOpToolLast) {
        // A tool record changes the plunge depth for the plane draws that follow it.
        ReadToolFromHeader(r, tool);
      }
    }
    if (CheckEscAbort()) v.Abort = true;
    return !v.Abort;
  });
}

// The caller must have set HeightBase and HeightScale. Plane records take the passed depth until a
// depth record in the file replaces it.
void DrawLayerFileHeightColours(const std::string& fileName, float depth) {
  TView3DState& v = View3D;
  THeightSegment s;
  s.Base = v.HeightBase;
  s.Scale = v.HeightScale;
  bool havePrevious = false;
  ForEachBlock(fileName, [&](const TElementRec* recs, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      TElementRec r = recs[i];
      if (r.Op == kOpDraw) {
        // Plane draws become 3D draws here, so the tests below need to know only one kind of edge.
        r.Op = kOpDraw3D;
        r.Z = depth;
      } else if (r.Op == kOpMove) {
        r.Z = depth;
      } else if (r.Op == kOpDepth) {
        depth = r.Y;
        continue;
      }
      if (r.Op != kOpDraw3D && r.Op != kOpMove) continue;
      s.Current = r;
      // A move starts the next segment, so each contour's first edge shows.
      if (r.Op == kOpDraw3D && havePrevious) DrawHeightColourSegment(s);
      s.Previous = r;
      havePrevious = true;
    }
    if (CheckEscAbort()) v.Abort = true;
    return !v.Abort;
  });
}

// Runs one view command. True comes back only when the panel loop is cancelled, which tells the
// caller to restore the normal picture.
bool Show3DView(uint16_t flags) {
  TView3DState& v = View3D;
  v.Flags = flags;
  v.Abort = false;
  v.LevelAsked = false;
  v.Level = kNoZLevel;
  // Runs before the overview branch as well, because it sets the content and layer range which
  // that branch draws; an overview without records raises no message.
  const bool content = FindViewContent(v);
  if (flags & kView3DOverview) {
    LoadSettings(v);
    ViewOverview(v);
    return false;
  }
  if (!content) {
    ShowError(kTextNoData);
    CommandCode = 0;
    return false;
  }
  if (flags & kView3DPanelLoop) {
    LoadSettings(v);
    if (ReadViewSettings().Placement != 1) DrawView3D(v.Tilt, v.Turn);
    // A kept zoom holds for the first picture only; later ones are fitted until the user zooms in
    // the panel.
    v.Flags &= uint16_t(~kView3DKeepZoom);
    WaitMouseRelease();
    uint8_t state = 0;
    do {
      state = 0;
      int16_t kind = v.Content == 2 ? -1 : 0;
      ViewRotationPanel(v.Turn, v.Tilt, kind, state, v.DisplayMode);
      if (state == kRotExitRedraw || state == kRotExitDocked) StoreSettings(v);
      if (state == kRotExitZoom) {
        // The picture is drawn first so that there is something to pick the window on. The flag
        // set afterwards keeps the redraw below from fitting the view again, and it lasts until an
        // OK or docked exit clears it.
        DrawView3D(v.Tilt, v.Turn);
        uint8_t zoomExit = 0;
        ZoomWindow(zoomExit);
        v.Flags |= kView3DKeepZoom;
      }
      if (state != kRotExitCancel) {
        if (state == kRotExitOk || state == kRotExitDocked) {
          v.Flags &= uint16_t(~kView3DKeepZoom);
        }
        // An Escape during the previous picture would otherwise stop this one before its first
        // layer.
        v.Abort = false;
        DrawView3D(v.Tilt, v.Turn);
      }
      // For content 2 a zoom also ends the loop, as if OK had been chosen.
      if (v.Content == 2 && state == kRotExitZoom) state = kRotExitOk;
    } while (state != kRotExitOk && state != kRotExitOkDocked && state != kRotExitCancel);
    return state == kRotExitCancel;
  }
  LoadSettings(v);
  uint8_t state = 0;
  // When a 3D view is already on the screen and its zoom is kept, the panel is skipped and the
  // zoom window is asked for at once.
  if (!(View3DShown == 2 && (flags & kView3DKeepZoom))) {
    int16_t kind = 0;
    RunViewAnglePanel(v.Turn, v.Tilt, kind, v.DisplayMode, state);
  }
  if (state == kViewPanelCancel) return false;
  StoreSettings(v);
  if (flags & kView3DKeepZoom) {
    uint8_t zoomExit = 0;
    ZoomWindow(zoomExit);
  }
  DrawView3D(v.Tilt, v.Turn);
  return false;
}

void Show3DViewPathLayers() {
  if (Show3DView(66)) SetViewAndRedraw("", WorkArea, 7);
}

// A value that is not finite leaves its setting alone. The rest are limited: a turn of 400 becomes
// 360, and a mode of 2.6 or 7 becomes 3. The mode is rounded and clamped before the cast because a
// negative number does not fit the unsigned type.
void ApplyThreeDViewParameters(float turn, float tilt, float displayMode, float level,
                               TViewSettings& settings) {
  constexpr float kFullTurn = 360.0f;
  if (std::isfinite(turn)) settings.Turn = std::clamp(turn, -kFullTurn, kFullTurn);
  if (std::isfinite(tilt)) settings.Tilt = std::clamp(tilt, -kTiltLimit, kTiltLimit);
  if (std::isfinite(displayMode))
    settings.DisplayMode = uint8_t(std::clamp(std::nearbyint(displayMode), 0.0f, 3.0f));
  // Stored without limits, as ZLevelDialog checks it against the extents of the part on show.
  if (std::isfinite(level)) settings.ZLevel = level;
}

void ThreeDViewParameterDialog() {
  TViewSettings s = ReadViewSettings();
  // The mode is edited as a float because the dialog takes four float fields; it is rounded back
  // when applied.
  float turn = s.Turn, tilt = s.Tilt, mode = s.DisplayMode, level = s.ZLevel;
  uint8_t exitCode = 0;
  AskFourValues(GetText(kTextViewParameterTitle, -39), GetText(kTextViewTurn, -39), turn,
                GetText(kTextViewTilt, -39), tilt, GetText(kTextViewDisplayMode, -39), mode,
                GetText(kTextViewLevel, -39), level, 4, exitCode);
  if (exitCode == kRotExitCancel) return;
  ApplyThreeDViewParameters(turn, tilt, mode, level, s);
  WriteViewSettings(s);
}

}  // namespace zarn
