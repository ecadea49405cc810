/*
 * Turns world points about a box's centre, tilts them and draws the result with the ordinary 2D
 * world calls. BeginProjection fills the state that the 3D moves and lines read, so it has to run
 * before them; EndProjection writes out what is still buffered. LastZ carries the height from one
 * call to the next, and with output on the projected points also pass through the state's buffer
 * to a file. The previews and the height-colour segments need no such state.
 */
#include "construct/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "geometry/basic_geometry.h"
#include "relief/model/raster/facet_raster.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kBoxColour = 11;
constexpr int16_t kOriginColour = 14;
constexpr int16_t kPreviewBoxColour = 13;
constexpr int16_t kPreviewLabelColour = 12;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// The fixed preview: turned by 20 degrees, tilted by 60.
constexpr float kPreviewTurn = 0.34906585f;
constexpr float kPreviewCos = 0.5f;
constexpr float kPreviewSin = 0.866f;
// Past this the origin's pixel would not fit the device's coordinates.
constexpr int32_t kPixelLimit = 32766;

// The bounds start inverted, at plus and minus 1e30, so the first Add sets all four; a Box taken
// before that has Min above Max.
struct Extents {
  float MinX = 1e30f, MinY = 1e30f, MaxX = -1e30f, MaxY = -1e30f;
  void Add(float x, float y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
  }
  TBoxRec Box() const {
    TBoxRec b{};
    b.Min.X = MinX;
    b.Min.Y = MinY;
    b.Max.X = MaxX;
    b.Max.Y = MaxY;
    return b;
  }
};

// Widens the extents to the aspect of the drawing area, so that the fitted
// view keeps the projected box centred.
void WidenToDrawingArea(Extents& e) {
  const TScreenAreaRec area = DrawingArea();
  const float width = float(std::max(1, area.Right - area.Left));
  const float height = float(std::max(1, area.Bottom - area.Top));
  const float rangeX = e.MaxX - e.MinX;
  const float rangeY = e.MaxY - e.MinY;
  // d is the Y range that the X range calls for at the area's aspect, and the range that falls
  // short grows equally at both ends. In an 800 by 400 area with an X range of 100, d is 50: a Y
  // range of 20 grows by 15 at each end, while a Y range of 80 makes X grow by 30 at each end.
  const float d = rangeX * (height / width);
  if (d > rangeY) {
    e.MinY -= (d - rangeY) / 2;
    e.MaxY += (d - rangeY) / 2;
  } else {
    const float grow = ((rangeY / height) * width - rangeX) / 2;
    e.MinX -= grow;
    e.MaxX += grow;
  }
}

void LineWorld(const TProfilePointRec& a, const TProfilePointRec& b) {
  MoveToWorld(a.X, a.Y);
  LineToWorld(b.X, b.Y);
}

// Bottom rectangle, top rectangle and the four verticals of eight corners
// stored bottom, top, bottom, top...
void DrawCornerBox(const std::array<TProfilePointRec, 8>& c) {
  for (int level = 0; level < 2; ++level) {
    MoveToWorld(c[size_t(level)].X, c[size_t(level)].Y);
    for (int k = 1; k <= 4; ++k) {
      // k runs to 4 so that k % 4 comes back to the first corner and closes the rectangle; for
      // level 1 the indices are 3, 5, 7 and 1.
      const TProfilePointRec& p = c[size_t(2 * (k % 4) + level)];
      LineToWorld(p.X, p.Y);
    }
  }
  for (int k = 0; k < 4; ++k) LineWorld(c[size_t(2 * k)], c[size_t(2 * k + 1)]);
}

void MarkOrigin(float px, float py, bool guarded) {
  int32_t sx = 0, sy = 0;
  WorldToScreen32(sx, sy, px, py);
  if (guarded && (std::abs(sx) > kPixelLimit || std::abs(sy) > kPixelLimit)) return;
  DrawCrossCursor(int16_t(sx), int16_t(sy), kOriginColour);
}

void FlushOutput(TProjectionState& state) {
  if (state.Buffered > 0 && state.Output.IsOpen()) {
    uint16_t written = 0;
    BlockWrite(state.Output, state.Buffer.data(), uint16_t(state.Buffered), written);
  }
  // The count goes back to 0 even when the output is not open. The records are dropped then, but
  // the index in BufferProjectedRecord stays inside the array.
  state.Buffered = 0;
}

// The fixed preview's projection of a world point.
void PreviewPoint(float x, float y, float z, PointXY centre, float& px, float& py) {
  RotatePointAbout(x, y, centre, kPreviewTurn);
  px = x;
  py = y * kPreviewCos - z * kPreviewSin;
}

}  // namespace

// Turns the point in the XY plane, then folds Y and Z into one coordinate. With centre (0, 0), no
// turn and a tilt of 60 degrees, (10, 20, 5) gives px 10 and py 20 * 0.5 - 5 * 0.866 = 5.67, so at
// this tilt a greater Z lies lower in the picture.
void ProjectPoint(const TProjectionState& state, float x, float y, float z, float& px,
                  float& py) {
  RotatePointAbout(x, y, PointXY(state.Centre.X, state.Centre.Y), state.Turn);
  px = x;
  py = y * state.CosTilt - z * state.SinTilt;
}

void BeginProjection(const TBox3DRec& box, TProjectionState& state, bool output, bool fit,
                     char rapidLetter, float tilt, float turn) {
  state.OutputOn = output ? 1 : 0;
  if (state.OutputOn) {
    Assign(state.Output, kProjectionOutputFile);
    Rewrite(state.Output, kElementRecSize);
  }
  state.Buffered = 0;
  state.ColourRapid = 7;
  const bool light = BackgroundColour == 257 || BackgroundColour == 260 || BackgroundColour == 261;
  state.ColourBelow = light ? 8 : 7;
  state.ColourAbove = light ? 7 : 8;
  // With no level set, lines up to a height of 10000 take ColourBelow. A caller that wants a level
  // must store it in Centre.Z after this call, which overwrites it.
  state.Centre.Z = kNoZLevel;
  state.LastZ = 0;
  state.ShowRapids = rapidLetter == 'J' ? 1 : 0;

  state.Turn = turn * kDegrees;
  state.Tilt = tilt * kDegrees;
  state.CosTilt = std::cos(state.Tilt);
  state.SinTilt = std::sin(state.Tilt);
  state.Centre.X = (box.Min.X + box.Max.X) / 2;
  state.Centre.Y = (box.Min.Y + box.Max.Y) / 2;
  state.BoxDrawn = 1;

  const float cornerX[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  const float cornerY[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  Extents e;
  for (int k = 0; k < 4; ++k) {
    for (int level = 0; level < 2; ++level) {
      TProfilePointRec& p = state.Corners[size_t(2 * k + level)];
      p.Op = kOpDraw;
      float px = 0, py = 0;
      ProjectPoint(state, cornerX[k], cornerY[k], level == 0 ? box.Min.Z : box.Max.Z, px, py);
      p.X = px;
      p.Y = py;
      e.Add(px, py);
    }
  }
  if (fit) {
    WidenToDrawingArea(e);
    if (!state.OutputOn) FitViewToBox(e.Box());
  }

  ResetWriteMode();
  SetColor(kBoxColour);
  DrawCornerBox(state.Corners);
  float ox = 0, oy = 0;
  ProjectPoint(state, 0, 0, 0, ox, oy);
  MarkOrigin(ox, oy, false);
}

// The coordinates come in the order z, y, x, while ProjectPoint takes x, y, z;
// BufferProjectedRecord likewise takes y before x. All are floats, so the compiler does not notice
// a swap.
void MoveTo3D(TProjectionState& state, float z, float y, float x) {
  float px = 0, py = 0;
  ProjectPoint(state, x, y, z, px, py);
  MoveToWorld(px, py);
  BufferProjectedRecord(kOpMove, state, py, px);
  state.LastZ = z;
}

void RapidTo3D(TProjectionState& state, float z, float y, float x) {
  float px = 0, py = 0;
  ProjectPoint(state, x, y, z, px, py);
  // A shown rapid is stored as a draw record, so it is a line in the output file too and can no
  // longer be told from a cutting line there.
  if (state.ShowRapids) {
    SetColor(state.ColourRapid);
    LineToWorld(px, py);
    BufferProjectedRecord(kOpDraw, state, py, px);
  } else {
    MoveToWorld(px, py);
    BufferProjectedRecord(kOpMove, state, py, px);
  }
  state.LastZ = z;
}

void LineTo3D(TProjectionState& state, float z, float y, float x) {
  const float level = state.Centre.Z;
  // One end above the level is enough for ColourAbove: at level 0 both a line from -1 to 2 and one
  // from 2 to -1 get it. LastZ has to be read here before the next statement replaces it.
  SetColor(state.LastZ > level || z > level ? state.ColourAbove : state.ColourBelow);
  state.LastZ = z;
  float px = 0, py = 0;
  ProjectPoint(state, x, y, z, px, py);
  LineToWorld(px, py);
  BufferProjectedRecord(kOpDraw, state, py, px);
}

void BufferProjectedRecord(uint8_t op, TProjectionState& state, float y, float x) {
  // The flush comes before the store, so the index is at most 999. A full buffer waits for the
  // next record or for EndProjection.
  if (state.Buffered > kProjectionBufferRecords - 1) FlushOutput(state);
  if (!state.OutputOn) return;
  state.Buffer[size_t(state.Buffered)] = TElementRec{op, x, y, 0.0f};
  ++state.Buffered;
}

void EndProjection(TProjectionState& state) {
  if (state.OutputOn) {
    FlushOutput(state);
    if (state.Output.IsOpen()) Close(state.Output);
  }
  if (state.BoxDrawn) {
    const auto& c = state.Corners;
    ResetWriteMode();
    SetColor(kBoxColour);
    // Bottom edges 4-1, 1-2, 2-3 and the verticals at corners 1 and 2.
    MoveToWorld(c[6].X, c[6].Y);
    LineToWorld(c[0].X, c[0].Y);
    LineToWorld(c[2].X, c[2].Y);
    LineToWorld(c[4].X, c[4].Y);
    LineWorld(c[0], c[1]);
    LineWorld(c[2], c[3]);
  }
}

// Greater heights get smaller indices: with a PaletteSize of 200, base 1 and scale 10, a height of
// 3 gives 200 - 20 = 180. A height below the base gives an index above PaletteSize, which is not
// limited here; DrawHeightColourSegment caps it at 255.
int32_t HeightPaletteIndex(float z, float base, float scale) {
  const int32_t index = int32_t(PaletteSize) - int32_t(std::nearbyint((z - base) * scale));
  return std::max(index, 0);
}

void DrawHeightColourSegment(const THeightSegment& s) {
  const int32_t from = HeightPaletteIndex(s.Previous.Z, s.Base, s.Scale);
  const int32_t to = HeightPaletteIndex(s.Current.Z, s.Base, s.Scale);
  // The line is cut into one equal piece for each palette index it passes, both ends included.
  // From 180 to 183 that is four pieces in colours 180, 181, 182 and 183; equal indices give one
  // piece, for which step plays no part.
  const int32_t n = std::abs(to - from) + 1;
  const int32_t step = to > from ? 1 : -1;
  const float dx = (s.Current.X - s.Previous.X) / float(n);
  const float dy = (s.Current.Y - s.Previous.Y) / float(n);
  MoveToWorld(s.Previous.X, s.Previous.Y);
  for (int32_t i = 0; i < n; ++i) {
    SetColor(int16_t(std::min<int32_t>(from + i * step, 255)));
    // The last piece ends on the given point itself, so rounding in dx and dy leaves no gap before
    // the next segment.
    if (i == n - 1) {
      LineToWorld(s.Current.X, s.Current.Y);
    } else {
      LineToWorld(s.Previous.X + dx * float(i + 1), s.Previous.Y + dy * float(i + 1));
    }
  }
}

void QuickProjectionView(const std::string& fileName, const TBox3DRec& box, bool& escaped) {
  escaped = false;
  const PointXY centre((box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2);
  const float cornerX[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  const float cornerY[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  std::array<TProfilePointRec, 8> c{};
  Extents e;
  for (int k = 0; k < 4; ++k) {
    for (int level = 0; level < 2; ++level) {
      TProfilePointRec& p = c[size_t(2 * k + level)];
      float px = 0, py = 0;
      PreviewPoint(cornerX[k], cornerY[k], level == 0 ? box.Min.Z : box.Max.Z, centre, px, py);
      p.Op = kOpDraw;
      p.X = px;
      p.Y = py;
      e.Add(px, py);
    }
  }
  WidenToDrawingArea(e);
  FitViewToBox(e.Box());
  ResetWriteMode();
  SetColor(kPreviewBoxColour);
  DrawCornerBox(c);

  TFileVar f;
  Assign(f, fileName);
  Reset(f, kElementRecSize, 0);
  if (f.IsOpen()) {
    std::vector<TElementRec> block(kElementBlock);
    // A move is held back until a draw follows it, so of several moves in a row the last one
    // counts. Both variables live outside the read loop because the pair can be split between two
    // blocks.
    TElementRec moveRec{};
    bool afterMove = false;
    const int16_t colour = LayerColour(0);
    uint16_t got = 0;
    do {
      // A block shorter than kElementBlock ends the loop; a file that fills its last block exactly
      // takes one more read, which returns 0 records.
      BlockRead(f, block.data(), kElementBlock, got);
      SetColor(colour);
      for (uint16_t i = 0; i < got; ++i) {
        const TElementRec& r = block[i];
        if (r.Op == kOpMove) {
          moveRec = r;
          afterMove = true;
        } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
          float px = 0, py = 0;
          PreviewPoint(r.X, r.Y, r.Z, centre, px, py);
          if (afterMove) {
            afterMove = false;
            float mx = 0, my = 0;
            PreviewPoint(moveRec.X, moveRec.Y, moveRec.Z, centre, mx, my);
            // A draw to the very point of the move has no length and just sets the pen there.
            if (moveRec.X != r.X || moveRec.Y != r.Y || moveRec.Z != r.Z) {
              MoveToWorld(mx, my);
              LineToWorld(px, py);
            } else {
              MoveToWorld(px, py);
            }
          } else {
            LineToWorld(px, py);
          }
        }
      }
      // Escape is looked at once per block. Leaving the loop this way still closes the file and
      // draws the near edges and labels.
      if (CheckEscAbort()) {
        escaped = true;
        break;
      }
    } while (got == kElementBlock);
    Close(f);
  }

  ResetWriteMode();
  SetColor(kPreviewBoxColour);
  // Near edges at Zmin: (Xmin, Ymax) to (Xmin, Ymin) to (Xmax, Ymin), and
  // the vertical at (Xmin, Ymin).
  MoveToWorld(c[6].X, c[6].Y);
  LineToWorld(c[0].X, c[0].Y);
  LineToWorld(c[2].X, c[2].Y);
  LineWorld(c[0], c[1]);
  int16_t sx = 0, sy = 0;
  SetColor(kPreviewLabelColour);
  WorldToScreen(sx, sy, c[1].X, c[1].Y);
  OutTextXY(sx + 1, sy - 8, "lu");
  float rx = 0, ry = 0;
  PreviewPoint(box.Max.X, box.Max.Y, box.Min.Z, centre, rx, ry);
  WorldToScreen(sx, sy, rx, ry);
  OutTextXY(sx + 1, sy, "ro");
  float ox = 0, oy = 0;
  PreviewPoint(0, 0, 0, centre, ox, oy);
  // The view is fitted to the box, not to the origin, so a box far from the origin can put this
  // mark beyond 16-bit pixels; hence the guard.
  MarkOrigin(ox, oy, true);
}

void DrawRotatedBox(const TBox3DRec& box, float tilt, float turn) {
  const TElementRec origin{0, 0, 0, 0};
  const float cornerX[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  const float cornerY[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  std::array<TProfilePointRec, 8> c{};
  Extents e;
  for (int k = 0; k < 4; ++k) {
    for (int level = 0; level < 2; ++level) {
      float x = cornerX[k], y = cornerY[k], z = level == 0 ? box.Min.Z : box.Max.Z;
      RotatePointTwoPlanes(x, y, z, turn, tilt, origin);
      TProfilePointRec& p = c[size_t(2 * k + level)];
      p.Op = kOpDraw;
      p.X = x;
      p.Y = y;
      e.Add(x, y);
    }
  }
  FitViewToBox(e.Box());
  ResetWriteMode();
  SetColor(kBoxColour);
  DrawCornerBox(c);
  // The corners were turned about the world origin, which therefore stays at (0, 0) and needs no
  // projection of its own.
  MarkOrigin(0, 0, false);
}

}  // namespace zarn
