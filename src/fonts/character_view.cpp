/*
 * Turns the element records of one glyph into strokes on the screen or into a bounding box, and
 * lets the user pick a character from a panel. DrawCharacterFile and RecordExtents feed their
 * records one by one to a GlyphWalker, which keeps the pen, the control points and the open spline
 * run and reports through callbacks, so drawing and measuring read the curves alike. Records must
 * arrive in file order, because a stroke starts where the one before left the pen, and Finish
 * follows the last one. SplineRun holds a span back until later points settle its tangents. The
 * chooser bypasses the walker: it renders the glyph into a scratch file and draws the moves and
 * lines it reads back.
 */
#include "fonts/character_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "fonts/zei_font.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/curve_builder.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = kStatusBlack;
constexpr int16_t kWhite = kStatusWhite;
constexpr int16_t kTextFont = 350;
constexpr int16_t kPanelOutline = 8;
constexpr int16_t kArcArrowColour = 10;
constexpr int16_t kCurveArrowColour = 9;
constexpr int16_t kSplineColour = 14;
// The marker colour of the colour scheme (light red, as the construction marks).
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kStartMarker = 11;
constexpr float kArcStepLimit = 56.0f;
constexpr float kSkipDistance = 0.002f;

// The points of an arc record from the pen: intermediate points at steps of
// 1 / rate radians when there are more than two steps, else one point at
// the middle angle; then the end point.
template <typename Emit>
void ArcSamples(PointXY pen, const TElementRec& arc, float rate, Emit emit) {
  const double r = arc.X, start = arc.Y, sweep = arc.Z;
  // The pen lies on the circle at the start angle, so the centre is found by stepping back from it
  // by the radius.
  const double cx = pen.X - r * std::cos(start), cy = pen.Y - r * std::sin(start);
  const int32_t n = rate > 0.0f ? int32_t(std::fabs(sweep * rate)) : 0;
  auto at = [&](double a) { emit(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))); };
  // With a sweep of 1.5708 and a rate of 10, n is 15: fourteen points 0.1 radians apart, then the
  // end point. The loop stops before n so that the last inner point does not crowd the end.
  if (n > 2) {
    const double step = (sweep < 0 ? -1.0 : 1.0) / rate;
    for (int32_t j = 1; j < n; ++j) at(start + j * step);
  } else {
    at(start + sweep / 2.0);
  }
  at(start + sweep);
}

// The Bezier from the pen over the two control points to the end point as
// `pieces` points.
template <typename Emit>
void BezierSamples(PointXY p0, PointXY c1, PointXY c2, PointXY end, Emit emit) {
  std::vector<TElementRec> points(static_cast<size_t>(kCurvePointsMax));
  uint16_t count = 0;
  AppendCubicBezier(p0, c1, c2, end, std::max<int32_t>(CurveQuality, 1), points, count);
  for (uint16_t i = 0; i < count; ++i) emit(points[i].X, points[i].Y);
}

// At least one piece, because with zero pieces EmitSpan would give no point and the span would
// vanish.
int32_t SplinePieces() { return std::max<int32_t>(CurveQuality, 1); }

// Walks the records of a glyph as the drawing and the extents read them:
// the pen, the Bezier control points, the spline runs and the curve
// builder. `line` gets every point reached by a drawing record with the
// record's op and the number of points it made.
class GlyphWalker {
 public:
  // move, draw and curveDone may be left empty, but point is called without a check and must be
  // set.
  struct Callbacks {
    std::function<void(float, float)> move;
    // A point on a stroke: the op that drew it, the point.
    std::function<void(uint8_t, float, float)> point;
    // The end of a curve record (op 13, 16, 26) or of a spline span: the
    // op, how many points it gave.
    std::function<void(uint8_t, int32_t)> curveDone;
    std::function<void(const TElementRec&)> draw;  // op 10 as it stands
  };
  // An arcRate of 0 means that the rate is asked from ArcRate for each arc's radius; any other
  // value holds for all arcs.
  GlyphWalker(float arcRate, Callbacks cb) : arcRate_(arcRate), cb_(std::move(cb)) {
    builder_ = std::make_unique<TCurveBuilder>();
  }

  void Record(const TElementRec& r) {
    const PointXY pt(r.X, r.Y);
    // Only ops 17 and 18 continue a spline run. Any other record ends it first, so that the pen is
    // settled before that record uses it.
    if (r.Op != 17 && r.Op != 18 && run_.IsOpen()) EndRun();
    switch (r.Op) {
      case kOpMove:
        pen_ = pt;
        if (cb_.move) cb_.move(r.X, r.Y);
        break;
      case kOpDraw:
        if (cb_.draw) cb_.draw(r);
        pen_ = pt;
        break;
      case 13: {
        int32_t n = 0;
        // An arc record holds radius, start angle and sweep but no end point, so the pen moves on
        // to the last point sampled.
        PointXY last = pen_;
        ArcSamples(pen_, r, arcRate_ == 0.0f ? ArcRate(r.X) : arcRate_, [&](float x, float y) {
          cb_.point(13, x, y);
          last = {x, y};
          ++n;
        });
        pen_ = last;
        if (cb_.curveDone) cb_.curveDone(13, n);
        break;
      }
      // Control points draw nothing and leave the pen alone. They stay set until the next op 14 or
      // 15 replaces them, so both must come before their op 16.
      case 14: control1_ = pt; break;
      case 15: control2_ = pt; break;
      case 16: {
        int32_t n = 0;
        BezierSamples(pen_, control1_, control2_, pt, [&](float x, float y) {
          cb_.point(16, x, y);
          ++n;
        });
        pen_ = pt;
        if (cb_.curveDone) cb_.curveDone(16, n);
        break;
      }
      case 17:
        // The same op opens and closes a run, and only the state of the run tells which is meant.
        // The opening handle is not on the curve, so the pen stays where it is.
        if (run_.IsOpen()) {
          run_.Close(pt, SplinePieces(), SplineEmit());
          pen_ = run_.Last();
        } else {
          run_.Start(pen_, pt);
        }
        break;
      case 18:
        // A point without an opening handle starts a run by itself and serves as its own handle,
        // so the curve leaves the pen straight towards it.
        if (!run_.IsOpen()) run_.Start(pen_, pt);
        run_.Add(pt, SplinePieces(), SplineEmit());
        pen_ = run_.Last();
        break;
      // Op 25 only collects control points in the builder; the curve appears when op 26 supplies
      // its end point.
      case 25: CurveAddControlPoint(*builder_, TElementRec{kOpDraw, r.X, r.Y, 0.0f}); break;
      case 26: {
        CurveEmitSegment(*builder_, TElementRec{kOpDraw, pen_.X, pen_.Y, 0.0f},
                         TElementRec{kOpDraw, r.X, r.Y, 0.0f});
        // The count is capped so that the loop never reads past kCurveResultMax results.
        const uint16_t n = std::min<uint16_t>(builder_->ResultCount, kCurveResultMax);
        for (uint16_t i = 0; i < n; ++i) cb_.point(26, builder_->Result[i].X, builder_->Result[i].Y);
        pen_ = pt;
        if (cb_.curveDone) cb_.curveDone(26, n);
        break;
      }
      default: break;
    }
  }

  void Finish() {
    if (run_.IsOpen()) EndRun();
  }

  // Steps per radian of the drawing: radius times pixels per unit / 10.
  std::function<float(float)> ArcRate = [](float radius) {
    // A step covers about 10 pixels of arc at any zoom: radius 5 at 20 pixels per unit gives 10
    // steps per radian. Above a radius of 560 pixels the limit of 56 takes over and the steps grow
    // longer.
    return std::min(std::fabs(radius) * ScaleX / 10.0f, kArcStepLimit);
  };

 private:
  SplineRun::Emit SplineEmit() {
    return [this](float x, float y) { cb_.point(18, x, y); };
  }
  void EndRun() {
    // A run cut short by another record or by the end of the file: what was
    // drawn stays, the rest has no defined curve.
    run_.Abandon();
    pen_ = run_.Last();
  }

  float arcRate_;
  Callbacks cb_;
  PointXY pen_{0.0f, 0.0f};
  PointXY control1_, control2_;
  SplineRun run_;
  std::unique_ptr<TCurveBuilder> builder_;
};

}  // namespace

// --- Spline runs ---------------------------------------------------------------------

void SplineRun::Start(PointXY pen, PointXY handle) {
  points_.clear();
  // The handle is mirrored through the pen into a phantom point, so that the first chord points
  // towards the handle. With the pen at (10, 0) and the handle at (12, 1) the phantom is (8, -1)
  // and the chord (2, 1).
  points_.push_back({2.0f * pen.X - handle.X, 2.0f * pen.Y - handle.Y});
  points_.push_back(pen);
  // Span 0, from the phantom to the pen, is never drawn; the first real span starts at index 1,
  // the pen.
  emitted_ = 1;
  open_ = true;
}

PointXY SplineRun::Direction(size_t from) const {
  const PointXY a = points_[from];
  // Beyond the last point the closing handle stands in. It is only valid once Close has stored it,
  // and Add emits no span that reaches this far.
  const PointXY b = from + 1 < points_.size() ? points_[from + 1] : handle_;
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double l = std::hypot(dx, dy);
  // Points that coincide have no direction; the zero vector avoids a division by zero, and the
  // negated test catches NaN as well.
  if (!(l > 0.0)) return {0.0f, 0.0f};
  return {float(dx / l), float(dy / l)};
}

// The chords are numbered by their start point; the chord behind the last
// point runs to the closing handle.
PointXY SplineRun::Tangent(size_t i, bool closed) const {
  const size_t last = points_.size() - 1;
  // At the pen the tangent is the direction of the opening handle, not a mean, since there are no
  // two chords before it.
  if (i <= 1) return Direction(0);
  if (closed && i == last) return Direction(last);
  const PointXY m1 = Direction(i - 2), m2 = Direction(i - 1), m3 = Direction(i),
                m4 = Direction(i + 1);
  return {AkimaTangent(m1.X, m2.X, m3.X, m4.X), AkimaTangent(m1.Y, m2.Y, m3.Y, m4.Y)};
}

void SplineRun::EmitSpan(size_t k, bool closed, int32_t pieces, const Emit& emit) const {
  const PointXY p0 = points_[k], p1 = points_[k + 1];
  const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y;
  const double l = std::hypot(dx, dy);
  // A span of no length gives no points, as the coefficients below divide by l.
  if (!(l > 0.0)) return;
  const PointXY t0 = Tangent(k, closed), t1 = Tangent(k + 1, closed);
  // The cubic in s runs from p0 with slope t0 at s = 0 to p1 with slope t1 at s = l. For p0 (0,
  // 0), p1 (4, 0) and both tangents (1, 0), c2 and c3 are 0 and four pieces give x = 1, 2, 3, 4.
  const double c2x = (3.0 * dx / l - 2.0 * t0.X - t1.X) / l;
  const double c2y = (3.0 * dy / l - 2.0 * t0.Y - t1.Y) / l;
  const double c3x = (t0.X + t1.X - 2.0 * dx / l) / (l * l);
  const double c3y = (t0.Y + t1.Y - 2.0 * dy / l) / (l * l);
  // Counting starts at 1 because p0 is already the pen or the end of the previous span.
  for (int32_t j = 1; j <= pieces; ++j) {
    const double s = l * j / pieces;
    emit(float(p0.X + t0.X * s + c2x * s * s + c3x * s * s * s),
         float(p0.Y + t0.Y * s + c2y * s * s + c3y * s * s * s));
  }
}

// After two points the list holds 4 entries with the phantom and the pen, and 1 + 3 < 4 fails. The
// third point makes it 5, and the span from the pen to the first point goes out. Drawing thus lags
// two points behind until Close.
void SplineRun::Add(PointXY point, int32_t pieces, const Emit& emit) {
  if (!open_) return;
  points_.push_back(point);
  // Span k needs the tangent at k + 1, which needs the point k + 3.
  while (emitted_ + 3 < points_.size()) EmitSpan(emitted_++, false, pieces, emit);
}

void SplineRun::Close(PointXY handle, int32_t pieces, const Emit& emit) {
  if (!open_) return;
  // This must be stored before the loop, since the last spans take their end tangents from the
  // chord to it.
  handle_ = handle;
  while (emitted_ + 1 < points_.size()) EmitSpan(emitted_++, true, pieces, emit);
  // The points are kept, because the walker still asks Last for the pen after closing.
  open_ = false;
}

// --- The chooser -------------------------------------------------------------------------

void ChooserCell(int32_t code, int16_t& column, int16_t& row) {
  // Rows of 75 cells start at codes 32, 107 and 182, with columns counted from 1: code 65 goes to
  // column 34 of row 1, and 255 to column 74 of row 3.
  if (code < 107) {
    column = int16_t(code - 31);
    row = 1;
  } else if (code < 182) {
    column = int16_t(code - 106);
    row = 2;
  } else {
    column = int16_t(code - 181);
    row = 3;
  }
}

int32_t ChooserKeyStep(int32_t code, uint8_t key, bool extended) {
  if (!extended) return key >= 32 ? int32_t(key) : code;
  switch (key) {
    case 71: return 32;                                 // Home
    case 79: return 255;                                // End
    case 75: return code > 32 ? code - 1 : code;        // Left
    case 77: return code < 255 ? code + 1 : code;       // Right
    case 72:                                            // Up
    // Up and Down move by one row of 75 and keep the column. Where that would leave the range they
    // go to its end: 100 goes up to 32, and 181 goes down to 255 instead of 256.
    case 73: return code >= 107 ? code - 75 : 32;       // PgUp
    case 80:                                            // Down
    case 81: return code < 180 ? code + 75 : 255;       // PgDn
    default: return code;
  }
}

std::string CharacterLabel(int32_t code) {
  std::string digits = std::to_string(code);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  // Both forms are 12 characters long, so a new label covers the old one: 65 gives "065  'A'" and
  // four blanks.
  if (code == 32) return digits + "  'SPACE'";
  return digits + "  '" + std::string(1, char(code)) + "'    ";
}

namespace {

// Runs the panel for a single choice. It keeps a reference to the edit state, which must outlive
// it, and one string of 224 characters that supplies both the rows and the highlighted cell.
class CharacterChooser {
 public:
  CharacterChooser(uint8_t mode, const TFontEditState& state) : mode_(mode), state_(state) {}

  uint16_t Run(uint16_t preset) {
    HideCursor();
    SaveScreenRect(0, kChooserRight, 0, saved_, 5);
    FillBarRGB(0, 0, kChooserRight, kChooserBottom, 0xFFFFFF);
    SetColorMode(platform::kRop2CopyPen, kPanelOutline);
    DrawRectOutline(0, 0, kChooserRight, kChooserBottom);
    DrawCaptionPanel(kChooserPreviewLeft, 0, kChooserRight, kChooserBottom, "");
    BuildString();
    std::string title = GetText(kTextFont, -39) + ": " + state_.FontPath;
    if (mode_ == 1) {
      // The texts are cut so that they end before column 51, where Show writes the label and the
      // width.
      WriteTextCellPlain(1, 0, title.substr(0, 25), kBlack, kWhite);
      WriteTextCellPlain(27, 0, "'" + HeaderString(CurrentFontHeader.FontName, 33).substr(0, 20) + "'",
                         kBlack, kWhite);
    } else {
      WriteTextCellPlain(1, 0, title.substr(0, 49), kBlack, kWhite);
    }
    for (int16_t row = 1; row <= 3; ++row)
      WriteTextCellPlain(1, row, chars_.substr(size_t(row - 1) * 75, 75), kBlack, kWhite);
    // A preset of 0, as a cancelled choice leaves it, starts at the blank.
    int32_t code = std::clamp<int32_t>(preset, 32, 255);
    Show(-1, code);
    // The button press that opened the panel must not count as an answer in the loop.
    WaitMouseRelease();
    uint16_t result = 0;
    for (;;) {
      if (ViewInterrupt == 1) break;  // the view was changed under the panel
      if (KeyPressed()) {
        const uint8_t key = ReadKey();
        if (key == 13) {
          result = uint16_t(code);
          break;
        }
        if (key == 27) break;
        // A key of 0 announces an extended key, whose scan code is read as a second key.
        const bool extended = key == 0;
        const uint8_t k = extended ? (KeyPressed() ? ReadKey() : kNoKey) : key;
        const int32_t next = ChooserKeyStep(code, k, extended);
        if (next != code) {
          Show(code, next);
          code = next;
        }
        continue;
      }
      int16_t x = 0, y = 0;
      const uint8_t buttons = PollMouse(x, y);
      if (buttons != kButtonNone) {
        // Left and middle accept the highlighted character wherever the pointer is; another button
        // leaves the result at 0, which means cancelled.
        if (buttons == kButtonLeft || buttons == kButtonMiddle) result = uint16_t(code);
        WaitMouseRelease();
        break;
      }
      Delay(1);
    }
    // Every way out of the loop comes through here, so the saved band is put back after a cancel
    // too.
    RestoreScreenRect(0, 0, saved_);
    return result;
  }

 private:
  void BuildString() {
    // The index is the code minus 32. Characters that cannot be offered stay blank but keep their
    // place, as the rows and Cell rely on fixed positions.
    chars_.assign(224, ' ');
    for (int32_t c = 32; c <= 255; ++c) {
      const bool selectable =
          mode_ == 1 ? CharDefined(c) : ZeiCharPresent(c - 32);
      if (selectable) chars_[size_t(c - 32)] = char(c);
    }
  }

  void Cell(int32_t code, bool highlighted) {
    // Lets Show pass -1 when there is no previous cell to reset.
    if (code < 32 || code > 255) return;
    int16_t column = 0, row = 0;
    ChooserCell(code, column, row);
    WriteTextCell(column, row, std::string(1, chars_[size_t(code - 32)]), highlighted, kBlack,
                  kWhite);
  }

  void Show(int32_t previous, int32_t code) {
    Cell(previous, false);
    Cell(code, true);
    ResetWriteMode();
    std::string label = CharacterLabel(code);
    ClearTextCells(51, 0, 14, 0xFFFFFF);
    WriteTextCellPlain(51, 0, "#" + label, kBlack, kWhite);
    std::string width;
    RealToText(6, 2, width, CharAdvance(code));
    WriteTextCellPlain(66, 0, ">" + width, kBlack, kWhite);
    Preview(code);
  }

  // The glyph in the preview box: world window from (-3, -4), at least 19
  // font units over the box height.
  void Preview(int32_t code) {
    const int32_t x1 = kChooserPreviewLeft + 2, y1 = 2, x2 = kChooserRight - 2,
                  y2 = kChooserBottom - 2;
    FillBarRGB(x1, y1 + 16, x2, y2, 0xFFFFFF);
    if (mode_ != 1 || !CharDefined(code)) return;
    const float boxW = float(kChooserRight - kChooserPreviewLeft), boxH = float(kChooserBottom);
    // With the present panel size the second term is about 13.1, so 19 units apply and k is about
    // 3.47 pixels per unit.
    const float units = std::max(19.0f, 18.0f * (boxH - 4.0f) / (boxW - 4.0f));
    const float k = boxH / units;
    const std::string scratch = EditorFile(kCharacterScratch);
    AllocRecordBuffer(1, 1);
    int16_t h = 0;
    OpenElementFile(scratch, 2, h, 0);
    if (h != 0) {
      TGlyphPlacementRec p{};
      p.Handle = h;
      p.Character = uint16_t(code);
      p.Scale = 1.0f;
      p.WidthFactor = 1.0f;
      RenderGlyph(p);
      // The scratch file has to be closed before its records are read back below.
      CloseFile(h);
    }
    AllocRecordBuffer(1, 0);
    IntersectClip(x1, y1 + 16, x2, y2);
    SetColorMode(platform::kRop2CopyPen, kBlack);
    for (const TElementRec& r : LoadRecordList(scratch)) {
      // World y grows upwards and screen y downwards, hence the subtraction. The glyph origin (0,
      // 0) lands at pixel (628, 50).
      const int32_t x = x1 + int32_t(std::lround((r.X + 3.0f) * k));
      const int32_t y = y2 - int32_t(std::lround((r.Y + 4.0f) * k));
      if (r.Op == kOpMove) MoveToXY(x, y);
      if (r.Op == kOpDraw) LineToXY(x, y);
    }
    SetFullViewPort();
  }

  uint8_t mode_;
  const TFontEditState& state_;
  std::string chars_;
  uint32_t saved_ = 0;
};

}  // namespace

void ChooseCharacter(uint8_t mode, const TFontEditState& state, uint16_t& code) {
  CharacterChooser chooser(mode, state);
  // The code is read as the preset and then overwritten, with 0 after a cancel; a caller that
  // needs the old character must keep a copy.
  code = chooser.Run(code);
}

// --- Drawing ----------------------------------------------------------------------------

namespace {

// An arrowhead at e for the segment from p, in the given colour.
void ArrowHead(PointXY p, PointXY e, int16_t colour, int32_t rop, int16_t lineColour) {
  const double dx = double(e.X) - p.X, dy = double(e.Y) - p.Y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return;
  // The size follows the view height, so arrows look the same at any zoom. At a height of 180, s
  // is 1, and a segment from (0, 0) to (10, 0) gets its barbs at (8, 1) and (8, -1).
  const double s = (double(ViewTop) - ViewBottom) / 180.0;
  const double ux = dx / d, uy = dy / d;
  const double bx = e.X - 2.0 * s * ux, by = e.Y - 2.0 * s * uy;
  SetColorMode(rop, colour);
  MoveToWorld(float(bx - s * uy), float(by + s * ux));
  LineToWorld(e.X, e.Y);
  LineToWorld(float(bx + s * uy), float(by - s * ux));
  // Puts the drawing position back on the tip, as the barbs moved it.
  MoveToWorld(e.X, e.Y);
  SetColorMode(rop, lineColour);
}

}  // namespace

void DrawCharacterFile(const std::string& fileName, int32_t rasterMode, int16_t colour,
                       bool arrows) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  if (records.empty()) return;
  SetColorMode(rasterMode, colour);
  MoveToWorld(0.0f, 0.0f);
  // This pen is where the drawing stands, apart from the walker's own. The point callback keeps
  // the start of the latest curve piece in before, which gives curveDone its arrow direction.
  PointXY pen{0.0f, 0.0f}, before{0.0f, 0.0f};
  bool afterMove = false;
  GlyphWalker::Callbacks cb;
  cb.move = [&](float x, float y) {
    MoveToWorld(x, y);
    pen = {x, y};
    afterMove = true;
  };
  cb.draw = [&](const TElementRec& r) {
    // Marks the start of a contour only once a line follows the move. This comes before the length
    // test, so a first line too short to draw still gets its marker.
    if (afterMove) {
      SetColorMode(rasterMode, kMarkerColour);
      DrawMarker(kStartMarker, pen.X, pen.Y);
      SetColorMode(rasterMode, colour);
    }
    afterMove = false;
    // The pen stays put on a skip, so tiny steps add up: of two steps of 0.0015 along X the first
    // is skipped, and the second, now 0.003 away, is drawn from the old pen.
    if (std::fabs(r.X - pen.X) < kSkipDistance && std::fabs(r.Y - pen.Y) < kSkipDistance) return;
    MoveToWorld(pen.X, pen.Y);
    LineToWorldOrDot(r.X, r.Y);
    if (arrows) ArrowHead(pen, {r.X, r.Y}, kMarkerColour, rasterMode, colour);
    pen = {r.X, r.Y};
  };
  cb.point = [&](uint8_t op, float x, float y) {
    afterMove = false;
    SetColorMode(rasterMode, op == 18 ? kSplineColour : colour);
    MoveToWorld(pen.X, pen.Y);
    LineToWorld(x, y);
    before = pen;
    pen = {x, y};
    // Spline pieces each get an arrowhead here, while arcs and other curves get a single one at
    // their end from curveDone.
    if (op == 18 && arrows) ArrowHead(before, pen, kCurveArrowColour, rasterMode, kSplineColour);
    SetColorMode(rasterMode, colour);
  };
  cb.curveDone = [&](uint8_t op, int32_t n) {
    if (!arrows) return;
    if (op == 13) ArrowHead(before, pen, kArcArrowColour, rasterMode, colour);
    if (op == 16) ArrowHead(before, pen, kCurveArrowColour, rasterMode, colour);
    // The builder may give no points, and then before and pen still belong to an earlier stroke.
    if (op == 26 && n > 1) ArrowHead(before, pen, kCurveArrowColour, rasterMode, colour);
  };
  // The rate of 0 makes the arc steps follow the zoom.
  GlyphWalker walker(0.0f, cb);
  for (const TElementRec& r : records) {
    // The pen as the records leave it (a skipped short line keeps it).
    walker.Record(r);
  }
  walker.Finish();
  ResetWriteMode();
}

// --- Extents -----------------------------------------------------------------------------

TBoxRec RecordExtents(const std::vector<TElementRec>& records) {
  // Kept apart from the packed box until the end.
  float minX = 900.0f, minY = 900.0f, maxX = -900.0f, maxY = -900.0f;
  // The box starts inside out at 900 and -900, so the first point sets both corners. This holds
  // only for coordinates within that range. Records that draw nothing, such as moves alone, leave
  // the box inside out.
  auto extend = [&](float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  };
  // A move counts only once a line or an arc starts from it. Moves to (5, 5) and (1, 1) and a line
  // to (3, 2) give the box (1, 1) to (3, 2); the first move is dropped.
  bool movePending = false;
  PointXY movePoint;
  auto takeMove = [&] {
    if (movePending) extend(movePoint.X, movePoint.Y);
    movePending = false;
  };
  GlyphWalker::Callbacks cb;
  cb.move = [&](float x, float y) {
    movePending = true;
    movePoint = {x, y};
  };
  cb.draw = [&](const TElementRec& r) {
    takeMove();
    extend(r.X, r.Y);
  };
  cb.point = [&](uint8_t op, float x, float y) {
    if (op == 13) takeMove();
    // Curve-builder points do not count; only the points of arcs, Beziers
    // and spline runs do.
    if (op != 26) extend(x, y);
  };
  const float rate = std::min<float>(std::max<int16_t>(ArcResolution, 0), kArcStepLimit);
  GlyphWalker walker(rate, cb);
  // If the resolution is 0 or less, the rate is 0 and the walker would fall back on the screen
  // scale. This keeps the extents, and the advance width taken from them, independent of the zoom.
  walker.ArcRate = [rate](float) { return rate; };
  for (const TElementRec& r : records) {
    // An infinite coordinate would stretch the box without end, and an arc's step count could not
    // be converted to an integer.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) continue;
    walker.Record(r);
  }
  walker.Finish();
  TBoxRec box{};
  box.Min = {kOpBoxMin, minX, minY};
  box.Max = {kOpBoxMax, maxX, maxY};
  return box;
}

void CharacterExtents(TBoxRec& box) { box = RecordExtents(LoadRecordList(EditorFile(kCharacterFile))); }

}  // namespace zarn
