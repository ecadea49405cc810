// Scale geometry (see scale_geometry.h).
#include "signs/scale/scale_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "fonts/text_layout.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/software_cursor.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "signs/editor/line_submode.h"
#include "ui/world_view.h"

namespace zarn {

// Works out the ticks and number positions of a scale, draws them and, when asked, appends them to
// the current layer file. GenerateScale picks a generator by ScaleKind and Mapping, and each
// generator turns its positions into calls of PlaceScaleTick, which draws the shape and notes a
// text line in ScaleImage for a numbered tick. DrawScaleTexts reads those lines, so it has to run
// after a generator. During a writing run the ticks share the open file in TickHandle.
TScaleParamsRec ScaleParams{};
uint8_t ScaleKind = 1;
std::unique_ptr<TScaleTextImage> ScaleImage;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr uint8_t kBottomCentre = 90, kTopCentre = 218, kMiddleLeft = 140, kMiddleRight = 146;

// The layer file the ticks of one generation are appended to (0: none).
int16_t TickHandle = 0;

// Opens a layer file at its end for appending; creates it when missing.
int16_t OpenLayerForAppend() {
  std::string name;
  CurrentLayerFileName(name);
  int16_t handle = 0;
  if (FileExists(name)) {
    // A handle of 0 stands for no open file, and the callers then skip closing and tick writing.
    OpenElementFile(name, 1, handle, 2);
    if (handle != 0) SeekElementFileEnd(handle);
  } else {
    OpenElementFile(name, 2, handle, 0);
  }
  return handle;
}

// The element buffer for a run; freed again only when this run made it.
class RecordBufferScope {
 public:
  // made_ is set before the allocation, as it asks whether a buffer already existed. A nested
  // scope therefore leaves its caller's buffer alone.
  RecordBufferScope() : made_(ElementBuffer == nullptr) { AllocRecordBuffer(1, 1); }
  ~RecordBufferScope() {
    if (made_) AllocRecordBuffer(1, 0);
  }

 private:
  bool made_;
};

// Start of every generator: the text count emptied, the layer opened.
bool BeginGeneration(bool write) {
  HideCursor();
  // Only the count is reset. The lines keep their text, so a redraw gives the same texts new
  // positions in tick order.
  if (ScaleImage) ScaleImage->Header.LineCount = 0;
  TickHandle = write ? OpenLayerForAppend() : 0;
  return true;
}

void EndGeneration() {
  if (TickHandle != 0) CloseFile(TickHandle);
  // Reset so that AppendRecords writes nothing outside a generation.
  TickHandle = 0;
}

// The pending positions of the five levels, in 32-bit floats.
struct LevelWalk {
  // Indexed by level number from 1; slot 0 stays unused.
  float p[kScaleLevels + 1] = {};
  bool finished[kScaleLevels + 1] = {};
  float limit = 0;

  // Moves the level to its next position and closes it once that lies beyond the limit. A tiny
  // interval added to a large float may leave it unchanged, which would otherwise loop forever.
  void Advance(int n) {
    const float before = p[n];
    p[n] += ScaleParams.Levels[n - 1].Interval;
    // An interval too small to move the position ends the level.
    finished[n] = p[n] <= 0 || p[n] > limit || p[n] == before;
  }
};

// The linear division of both kinds: calls place(level, position, numbered)
// for every tick after the first.
template <class Place>
void WalkLevels(float limit, Place place) {
  LevelWalk w;
  w.limit = limit;
  for (int n = 1; n <= kScaleLevels; ++n) {
    // Starts one interval in, because the caller places the tick at position 0 itself.
    w.p[n] = ScaleParams.Levels[n - 1].Interval;
    w.finished[n] = w.p[n] <= 0 || w.p[n] > limit;
  }
  auto anyOpen = [&] {
    for (int n = 1; n <= kScaleLevels; ++n)
      if (!w.finished[n]) return true;
    return false;
  };
  while (anyOpen()) {
    float cur = limit;
    int best = 0;
    // Finds the smallest pending position. Counting down with a less-or-equal test lets the
    // lowest-numbered level win a tie, so its shape is the one drawn.
    for (int n = kScaleLevels; n >= 1; --n)
      if (!w.finished[n] && w.p[n] <= cur) {
        cur = w.p[n];
        best = n;
      }
    if (best == 0) break;
    bool numbered = false;
    // The tick gets a number if any level that falls on this position asks for one, not just the
    // level whose shape is drawn.
    for (int n = 1; n <= kScaleLevels; ++n)
      if (!w.finished[n] && w.p[n] - kScaleTickTolerance <= cur &&
          ScaleFlagIsYes(ScaleParams.Levels[n - 1].NumberFlag)) {
        numbered = true;
        break;
      }
    // Levels within the tolerance of the position are moved on, so a shared position gets one
    // tick. With intervals 10, 5 and 1, position 5 belongs to level 2 while level 3 moves on to 6.
    // A lower-numbered level found slightly further on takes over as best, and the former best
    // advances instead.
    for (int n = kScaleLevels; n >= 1; --n) {
      if (w.finished[n] || n == best || w.p[n] - kScaleTickTolerance > cur) continue;
      if (n > best) {
        w.Advance(n);
      } else {
        w.Advance(best);
        best = n;
      }
    }
    // The position is passed on before the level advances past it.
    place(best, w.p[best], numbered);
    w.Advance(best);
  }
}

// Levels from level 1 on whose interval is positive.
int ConsecutiveLevels() {
  // A gap ends the count: intervals 10, 5, 0, 1, 0 give 2.
  int l = 0;
  while (l < kScaleLevels && ScaleParams.Levels[l].Interval > 0) ++l;
  return l;
}

void DrawRecords(const std::vector<TElementRec>& records, int16_t colour) {
  SetColorMode(kCopy, colour);
  for (const TElementRec& r : records) {
    // Op 11 begins a new polyline and other records continue it.
    if (r.Op == 11)
      MoveToWorld(r.X, r.Y);
    else
      LineToWorldOrDot(r.X, r.Y);
  }
}

void AppendRecords(const std::vector<TElementRec>& records) {
  if (TickHandle == 0 || records.empty() || ElementBuffer == nullptr) return;
  // At most 5000 records are written per tick, which also keeps the count within 16 bits.
  const size_t n = std::min<size_t>(records.size(), 5000);
  std::memcpy(ElementBuffer, records.data(), n * sizeof(TElementRec));
  uint16_t written = 0;
  WriteElementRecords(TickHandle, uint16_t(n), written);
}

// The text geometry of a numbered tick by the orientation letter.
void SetNumberGeometry(TTextLineRec& line, float angle, bool circular) {
  const TScaleParamsRec& s = ScaleParams;
  const bool normal = s.TextDirection == 'N';
  const float d = float(angle * 180.0 / kPi);
  // Takes off one full turn at most. 300 degrees plus 270 gives 570 and becomes 210; negative
  // angles stay as they are.
  auto wrap = [](float a) { return a > 360.0f ? a - 360.0f : a; };
  switch (s.TextOrientation) {
    case 'H':
      line.Alignment = kBottomCentre;
      line.Angle = normal ? 0.0f : 180.0f;
      line.ArcRadius = 0;
      line.ArcSide = 'P';
      break;
    case 'V':
      line.Alignment = kBottomCentre;
      line.Angle = normal ? 90.0f : -90.0f;
      line.ArcRadius = 0;
      line.ArcSide = 'P';
      break;
    case 'K':
      line.Alignment = kBottomCentre;
      line.Angle = d;
      // On a ring the text is bent along a circle that lies the text offset away from the scale's
      // radius.
      line.ArcRadius = circular ? s.Radius + s.TextOffset : 0.0f;
      line.ArcSide = circular ? 'N' : 'P';
      break;
    case 'Z':
    case 'T':
      line.Alignment = normal ? kBottomCentre : kTopCentre;
      line.Angle = wrap(normal ? d : d + 180.0f);
      line.ArcRadius = 0;
      line.ArcSide = 'P';
      break;
    case 'S':
      line.Alignment = normal ? kMiddleLeft : kMiddleRight;
      line.Angle = wrap(normal ? d + 90.0f : d + 270.0f);
      line.ArcRadius = 0;
      break;
    default:
      break;
  }
}

}  // namespace

bool ScaleFlagIsYes(char flag) {
  return flag == 'J' || flag == 'j' || flag == 'Y' || flag == 'y';
}

// Builds the outline in local coordinates, with Y running from 0 at the scale line to l. The first
// point gets op 11 and the rest 10, so each shape is a single polyline.
bool BuildTickShape(uint8_t shape, float w, float l, std::vector<TElementRec>& records) {
  records.clear();
  auto put = [&](float x, float y) {
    records.push_back(TElementRec{uint8_t(records.empty() ? 11 : 10), x, y, 0.0f});
  };
  switch (shape) {
    case 0:
      // An empty shape is still a success, so PlaceScaleTick goes on to note the number of an
      // invisible tick.
      return true;
    case 1:
      put(0, 0);
      put(0, l);
      return true;
    case 2:
      put(-w / 2, 0);
      put(w / 2, 0);
      put(w / 2, l);
      put(-w / 2, l);
      put(-w / 2, 0);
      return true;
    case 3: {
      put(w / 2, l / 2);
      std::vector<TElementRec> arc(5001);
      uint16_t count = 0;
      AppendArcPoints(w / 2, l / 2, 0.0f, w / 2, l / 2, 0.0f, float(2 * kPi), arc, count);
      for (uint16_t i = 0; i < count; ++i) put(arc[i].X, arc[i].Y);
      put(w / 2, l / 2);
      return true;
    }
    case 4:
      put(-w / 2, 0);
      put(w / 2, 0);
      put(0, l);
      put(-w / 2, 0);
      return true;
    case 5:
      put(0, 0);
      put(w / 2, l);
      put(-w / 2, l);
      put(0, 0);
      return true;
    default:
      // An unknown shape makes PlaceScaleTick drop the tick together with its number.
      return false;
  }
}

// The base is the tick's place before rotation. Shape and text position are set up there and then
// turned together about the scale's origin by the angle in radians.
void PlaceScaleTick(int level, char position, bool circular, bool numbered, bool write,
                    int16_t colour, float angle, float baseX, float baseY) {
  if (level < 1 || level > kScaleLevels) return;
  const TScaleLevelRec& lv = ScaleParams.Levels[level - 1];
  std::vector<TElementRec> records;
  if (!BuildTickShape(lv.Shape, lv.TickWidth, lv.TickLength, records)) return;
  const PointXY origin{ScaleParams.OriginX, ScaleParams.OriginY};
  for (TElementRec& r : records) {
    switch (position) {
      case 'I':
      case 'U':
        r.X = baseX + r.X;
        r.Y = baseY - r.Y;
        break;
      case 'Z':
        r.X = baseX + r.X;
        r.Y = baseY + r.Y - lv.TickLength / 2;
        break;
      default:
        r.X = baseX + r.X;
        r.Y = baseY + r.Y;
        break;
    }
    if (angle != 0.0f) {
      // Copies are needed because the rotation changes its arguments in place and the record's
      // packed fields cannot be bound to float references.
      float x = r.X, y = r.Y;
      RotatePointAbout(x, y, origin, angle);
      r.X = x;
      r.Y = y;
    }
  }
  DrawRecords(records, colour);

  // Beyond kMaxScaleTexts the ticks are still drawn but get no number line.
  if (ScaleImage && numbered && ScaleImage->Header.LineCount < kMaxScaleTexts) {
    TTextLineRec& line = ScaleImage->Lines[ScaleImage->Header.LineCount];
    float x = baseX, y = baseY + ScaleParams.TextOffset;
    if (angle != 0.0f) RotatePointAbout(x, y, origin, angle);
    line.X = x;
    line.Y = y;
    // The field carries the tick's angle in radians, which FitScaleTextToTick reads back later.
    line.LineSpacing = angle;
    // A line without text takes the current layer and shows a square as placeholder; a line with
    // text keeps the layer it has.
    if (line.Text[0] == 0) {
      line.Layer = CurrentLayer;
      MarkPointSquare(1, x, y);
    }
    SetNumberGeometry(line, angle, circular);
    ++ScaleImage->Header.LineCount;
  }
  if (write) AppendRecords(records);
}

void GenerateStraightScale(bool write, int16_t colour) {
  if (ScaleParams.Mapping == 1) return GenerateStraightArcsineScale(write, colour);
  RecordBufferScope buffer;
  BeginGeneration(write);
  const TScaleParamsRec& s = ScaleParams;
  // Without an interval for level 1 there is no scale, whatever the other levels hold.
  if (s.Levels[0].Interval > 0) {
    const float a = float(s.Angle * kPi / 180.0);
    // The tick at position 0 takes level 1's shape and flag, since WalkLevels begins one interval
    // further on.
    PlaceScaleTick(1, s.TickPosition, false, ScaleFlagIsYes(s.Levels[0].NumberFlag), write,
                   colour, a, s.OriginX, s.OriginY);
    WalkLevels(s.Length, [&](int level, float p, bool numbered) {
      PlaceScaleTick(level, s.TickPosition, false, numbered, write, colour, a, s.OriginX + p,
                     s.OriginY);
    });
  }
  EndGeneration();
}

void GenerateCircularScale(bool write, int16_t colour) {
  if (ScaleParams.Mapping == 1) return GenerateCircularArcsineScale(write, colour);
  RecordBufferScope buffer;
  BeginGeneration(write);
  // Not const, because the end angle may be changed in ScaleParams itself, which then shows in the
  // menu and is saved.
  TScaleParamsRec& s = ScaleParams;
  if (s.Levels[0].Interval > 0) {
    // Brings a positive end angle below the start so that the sweep is positive. Start 0 and end
    // 90 become 0 and -270, a sweep of 270.
    if (s.EndAngle > 0 && s.EndAngle > s.StartAngle) s.EndAngle -= 360.0f;
    const float sweep = s.StartAngle - s.EndAngle;
    // The base point lies straight above the centre, which is 90 degrees, so 90 is taken off each
    // angle. A start angle of 90 gives no rotation.
    const float bx = s.OriginX, by = s.OriginY + s.Radius;
    PlaceScaleTick(1, s.RingPosition, true, ScaleFlagIsYes(s.Levels[0].NumberFlag), write,
                   colour, float((s.StartAngle - 90.0) * kPi / 180.0), bx, by);
    WalkLevels(sweep, [&](int level, float p, bool numbered) {
      // Positions are subtracted, so the scale runs from the start angle down to the end angle.
      PlaceScaleTick(level, s.RingPosition, true, numbered, write, colour,
                     float((s.StartAngle - p - 90.0) * kPi / 180.0), bx, by);
    });
    // Each pass toggles the centre marker with the XOR pen, so the pass that erases the preview
    // removes it and the next one brings it back.
    SetColorMode(platform::kRop2XorPen, kScalePreviewColour);
    DrawMarker(3, s.OriginX, s.OriginY);
  }
  EndGeneration();
}

void GenerateStraightArcsineScale(bool write, int16_t colour) {
  RecordBufferScope buffer;
  BeginGeneration(write);
  const TScaleParamsRec& s = ScaleParams;
  const int n = s.ArcsineSteps;
  const int l = ConsecutiveLevels();
  // Guards both the modulo by l and the division by n below.
  if (l > 0 && n > 0) {
    const float a = float(s.Angle * kPi / 180.0);
    for (int k = -n; k <= n; ++k) {
      // Levels take turns by step number; their intervals only decide how many take part. With two
      // levels, even steps get level 1 and odd steps level 2.
      const int level = std::abs(k) % l + 1;
      // The arcsine runs from 0 to half of pi, so x reaches half the length. With length 100 and
      // 10 steps, k = 5 gives 16.667, placed at -16.667, and k = -5 lands at +16.667.
      float x = float(std::asin(double(std::abs(k)) / n) / kPi * s.Length);
      if (k > 0) x = -x;
      PlaceScaleTick(level, s.TickPosition, false,
                     ScaleFlagIsYes(s.Levels[level - 1].NumberFlag), write, colour, a,
                     s.OriginX + x, s.OriginY);
    }
  }
  EndGeneration();
}

void GenerateCircularArcsineScale(bool write, int16_t colour) {
  RecordBufferScope buffer;
  BeginGeneration(write);
  const TScaleParamsRec& s = ScaleParams;
  const int n = s.ArcsineSteps;
  const int l = ConsecutiveLevels();
  if (l > 0 && n > 0) {
    const double start = (s.StartAngle - 90.0) * kPi / 180.0;
    for (int k = -n; k <= n; ++k) {
      const int level = std::abs(k) % l + 1;
      // Here the arcsine is itself the rotation in radians about the start angle. With 10 steps, k
      // = -5 adds 30 degrees, and the outermost ticks lie 90 degrees to either side; the end angle
      // plays no part.
      double x = std::asin(double(std::abs(k)) / n);
      if (k > 0) x = -x;
      PlaceScaleTick(level, s.RingPosition, true,
                     ScaleFlagIsYes(s.Levels[level - 1].NumberFlag), write, colour,
                     float(start + x), s.OriginX, s.OriginY + s.Radius);
    }
    SetColorMode(platform::kRop2XorPen, kScalePreviewColour);
    DrawMarker(3, s.OriginX, s.OriginY);
  }
  EndGeneration();
}

void GenerateScale(bool write, int16_t colour) {
  if (ScaleKind == 2)
    GenerateCircularScale(write, colour);
  else
    GenerateStraightScale(write, colour);
}

void DrawScale(int16_t colour) {
  // Refills the number lines first, as the text pass below takes its positions from them.
  GenerateScale(false, colour);
  DrawScaleTexts(colour, ScaleParams.TextOrientation, false, ScaleParams.TextOffset);
}

// Solves p + t(q - p) = a + u(b - a) by determinants. From (0,0) to (0,-10) against (-1,-2) to
// (1,-2), det is 20, t is 0.2 and u is 0.5, so they cross at (0,-2).
bool IntersectSegments(TFramePoint p, TFramePoint q, TFramePoint a, TFramePoint b,
                       TFramePoint& crossing) {
  const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y;
  const double ex = double(a.X) - b.X, ey = double(a.Y) - b.Y;
  const double det = dy * ex - dx * ey;
  // Parallel segments count as not crossing, even when they overlap.
  if (det == 0) return false;
  const double t = ((double(a.Y) - p.Y) * ex - (double(a.X) - p.X) * ey) / det;
  const double u = ((double(a.X) - p.X) * dy - (double(a.Y) - p.Y) * dx) / det;
  // The start of each segment is excluded and its end included, so a corner shared by two frame
  // edges belongs to just one of them.
  if (!(t > 0 && t <= 1 && u > 0 && u <= 1)) return false;
  crossing = TFramePoint{float(p.X + t * dx), float(p.Y + t * dy)};
  return true;
}

// Shifts text that does not turn with its tick, so that its frame rather than its anchor meets the
// tick. For a frame from -5 to 5 by 0 to 4 anchored at (0,0) and an angle of half pi, the ray from
// the centre hits about (-5,2). The shift is then (-5,-2), and the frame's right edge touches the
// anchor.
void FitScaleTextToTick(TTextLineRec& line, TTextFrameRec& frame, char orientation,
                        float textOffset) {
  // The other orientations already follow the tick's angle and need no shift.
  if (orientation != 'H' && orientation != 'V') return;
  const double a = line.LineSpacing;
  const TFramePoint* c = frame.Corners;
  const TFramePoint centre{(c[0].X + c[2].X) / 2, (c[0].Y + c[2].Y) / 2};
  const TFramePoint far{float(centre.X - 10000 * std::sin(a)),
                        float(centre.Y - 10000 * std::cos(a))};
  TFramePoint hit{};
  bool found = false;
  for (int e = 0; e < 4 && !found; ++e) found = IntersectSegments(centre, far, c[e], c[(e + 1) % 4], hit);
  if (!found) return;
  float dx = hit.X - line.X, dy = line.Y - hit.Y;
  if (textOffset >= 0) {
    if (orientation == 'V') dx -= c[2].X - c[0].X;
  } else {
    if (orientation == 'H') dy += c[2].Y - c[0].Y;
    dx = -dx;
    dy = -dy;
  }
  line.X += dx;
  line.Y += dy;
  // The frame moves along with the line, since DrawScaleTexts uses both afterwards.
  for (TFramePoint& corner : frame.Corners) {
    corner.X += dx;
    corner.Y += dy;
  }
}

void DrawScaleTexts(int16_t colour, char orientation, bool write, float textOffset) {
  if (!ScaleImage) return;
  const int16_t n = std::clamp<int16_t>(int16_t(ScaleImage->Header.LineCount), 0, kMaxScaleTexts);
  RecordBufferScope buffer;
  // The generator has already closed its own handle, so the texts are appended behind the ticks.
  const int16_t handle = write ? OpenLayerForAppend() : 0;
  for (int16_t i = 0; i < n; ++i) {
    // A copy, so the shift made below does not add up in the stored line from one redraw to the
    // next.
    TTextLineRec line = ScaleImage->Lines[i];
    TTextFrameRec frame{};
    TextLineFrame(ScaleImage->Header, line, frame, false, kCopy, colour);
    FitScaleTextToTick(line, frame, orientation, textOffset);
    SetColorMode(kCopy, colour);
    // In the preview, small text is replaced by its frame: height 3 at ScaleX 1.5 gives 4.5, below
    // the limit of 5. Writing bypasses the test, so the layer does not depend on the zoom.
    if (write || line.Height * ScaleX >= 5.0f) {
      TextLineToElements(ScaleImage->Header, line, frame, handle);
    } else {
      DrawFrameOutline(frame);
    }
  }
  if (handle != 0) CloseFile(handle);
}

}  // namespace zarn
