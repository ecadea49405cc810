/*
 * Projects the current relief onto the drawing area as a grey image, under two angles kept in
 * settings section 5. ShowProjectionView loops over the rotation panel and writes the angles to
 * the section; DrawProjection reads them back from there, so that write has to come first. It
 * fills one Projection with the header, angles, centre and row range, fits the view, opens the
 * relief and hands the object to the drawer of the mode. The drawers read the file row by row,
 * turn cells into pixels with Projection::Pixel and paint into its image, which is shown once at
 * the end.
 */
#include "relief/view/projection_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "construct/view_rotation_panel.h"
#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/view/height_line_view.h"
#include "relief/view/relief_view_dialogs.h"
#include "ui/info_panel.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

// Works in polar form: distance and direction from the centre, the angle added, then back. The
// centre itself stays put because its distance is 0. centreY comes before centreX in the
// parameters, the reverse of x and y. (1, 0) turned by pi / 2 about (0, 0) gives (0, 1).
void RotateAboutCentre(double& x, double& y, double angle, double centreY, double centreX) {
  const double dx = x - centreX, dy = y - centreY;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double a = (dx == 0.0 ? (dy >= 0.0 ? M_PI / 2 : -M_PI / 2) : std::atan2(dy, dx)) + angle;
  x = centreX + d * std::cos(a);
  y = centreY + d * std::sin(a);
}

// Both orders keep c + step at or below columns - 1, so the caller may use that column as the
// other edge of the strip. With 10 columns and step 3 the result is 6, 3, 0 for a positive turn
// and 0, 3, 6 otherwise; with step >= columns it is empty. The step must be at least 1 or the
// loops do not end.
std::vector<int32_t> StripColumnOrder(int32_t columns, int32_t step, double turn) {
  std::vector<int32_t> order;
  if (turn > 0.0) {
    for (int32_t c = columns - step - 1; c >= 0; c -= step) order.push_back(c);
  } else {
    for (int32_t c = 0; c + step < columns; c += step) order.push_back(c);
  }
  return order;
}

float UsableTilt(float degrees) {
  // Plus infinity passes the comparison and becomes 89.99; NaN and minus infinity fail it and
  // become 0.
  if (!std::isfinite(degrees)) return degrees > 0 ? 89.99f : 0.0f;
  return degrees >= 90.0f ? 89.99f : degrees;
}

namespace {

float FloatAt(const uint8_t* s, size_t at) {
  float v;
  std::memcpy(&v, s + at, 4);
  return v;
}

struct TPixelPoint {
  double x = 0, y = 0;  // image column and row
  double h = 0;         // cell value
};

// The relief, the angles and the image: everything the modes share.
class Projection {
 public:
  TReliefHeader h{};
  double cosT = 1, sinT = 0, turn = 0;
  double centreX = 0, centreY = 0;
  // Range of relief rows to draw, set by DrawProjection: everything for a fitted view, the rows
  // that can reach the window otherwise.
  int32_t first = 0, last = 0;
  TGreyImage image;
  std::unique_ptr<THeightColourTable> table = std::make_unique<THeightColourTable>();
  TFileVar file;

  // Turns in the plane first and tilts after, so the height moves a point only along py. The
  // angles and the centre must be set before. At a tilt of 60 degrees y = 10 and z = 4 give 10 x
  // 0.5 + 4 x 0.866 = 8.46.
  void Turned(double x, double y, double z, double& px, double& py) const {
    RotateAboutCentre(x, y, turn, centreY, centreX);
    px = x;
    py = y * cosT + z * sinT;
  }
  // Row 0 gets the largest y, Rows x CellY, so without a turn the file starts at the edge farthest
  // from the viewer. Image rows count downwards, hence the subtraction from rowCount. Columns and
  // rows come out as whole numbers, which Fill relies on.
  TPixelPoint Pixel(int32_t column, int32_t row, int16_t cell) const {
    double px, py;
    Turned(double(column) * h.CellX, double(int32_t(h.Rows) - row) * h.CellY,
           double(cell) * h.HeightStep, px, py);
    return {double(RoundToInt((px - ViewLeft) * ScaleX)),
            double(image.rowCount - RoundToInt((py - ViewBottom) * ScaleY)), double(cell)};
  }
  // Seeks for each row, so callers may skip rows. cells must already hold Columns entries. A false
  // result, for a row outside the relief or a failed read, ends the caller's drawing loop.
  bool ReadRow(int32_t r, std::vector<int16_t>& cells) {
    if (r < 0 || r >= h.Rows) return false;
    Seek64(file, int64_t(sizeof h) + int64_t(r) * h.Columns * 2);
    return ReadExactly(file, cells.data(), uint32_t(h.Columns) * 2);
  }
  // Entry 0 belongs to the lowest height: with MinHeight -200 a cell of 50 takes entry 250.
  uint8_t Colour(double cell) const {
    return (*table)[size_t(uint16_t(RoundToInt(cell) - h.MinHeight))];
  }
  // Takes one step per pixel along the longer axis, so the line has no gaps. From (0, 0) to (4, 2)
  // n is 4 and y grows by 0.5 a step; equal ends give n = 0 and a single pixel.
  void Line(const TPixelPoint& a, const TPixelPoint& b, uint8_t level) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const int32_t n = int32_t(std::max(std::fabs(dx), std::fabs(dy)));
    for (int32_t k = 0; k <= n; ++k) {
      const double t = n == 0 ? 0.0 : double(k) / n;
      SetGreyPixel(RoundToInt(a.x + dx * t), RoundToInt(a.y + dy * t), level, image);
    }
  }
  // The scan fill of a polygon of three or four corners: per pixel row the
  // first two edge crossings (0 < t < 1), flat or interpolated height.
  void Fill(const TPixelPoint* p, int count, bool coloured) {
    double lo = p[0].y, hi = p[0].y;
    for (int k = 1; k < count; ++k) {
      lo = std::min(lo, p[k].y);
      hi = std::max(hi, p[k].y);
    }
    const int32_t from = RoundToInt(lo), to = RoundToInt(hi);
    for (int32_t i = from; i <= to; ++i) {
      if (i < 0 || i >= image.rowCount) continue;
      // Corners lie on whole rows, where t would be exactly 0 or 1 and the crossing would be lost.
      // Sampling 0.001 beside the row avoids that: inwards from the first row, and back towards it
      // on the later ones, so y stays within the polygon.
      const double y = i == from ? i + 0.001 : i - 0.001;
      double xs[2], hs[2];
      int found = 0;
      for (int k = 0; k < count && found < 2; ++k) {
        const TPixelPoint& a = p[k];
        const TPixelPoint& b = p[(k + 1) % count];
        // A horizontal edge would divide by zero; the edges next to it supply the ends of the row.
        if (a.y == b.y) continue;
        const double t = (y - a.y) / (b.y - a.y);
        if (!(t > 0.0 && t < 1.0)) continue;
        xs[found] = a.x + t * (b.x - a.x);
        hs[found] = a.h + t * (b.h - a.h);
        ++found;
      }
      // A polygon squeezed onto one pixel row has only horizontal edges, so it ends here
      // unpainted.
      if (found < 2) continue;
      if (xs[0] > xs[1]) {
        std::swap(xs[0], xs[1]);
        std::swap(hs[0], hs[1]);
      }
      const int32_t x0 = RoundToInt(xs[0] - 0.4);
      if (!coloured) {
        // Crossings at 0 and 9.999 fill pixels 0 to 9. Crossings at 0 and 0.001 give x1 = -1, and
        // then the single pixel x0 is set so that thin tips do not vanish.
        const int32_t x1 = RoundToInt(xs[1] + 0.4) - 1;
        if (x1 < x0) SetGreyPixel(x0, i, 255, image);
        for (int32_t x = x0; x <= x1; ++x) SetGreyPixel(x, i, 255, image);
        continue;
      }
      // Coloured spans reach one pixel further right than white ones, so neighbouring triangles
      // overlap at a common edge. Heights run evenly between the ends: from 10 to 20 over len 5,
      // pixel e = 2 gets 10 + 4 = 14.
      const int32_t x1 = RoundToInt(xs[1] + 0.4);
      const int32_t hl = RoundToInt(hs[0]), hr = RoundToInt(hs[1]);
      const int32_t len = x1 - x0;
      if (len <= 0) {
        SetGreyPixel(x0, i, Colour(hl), image);
        continue;
      }
      for (int32_t e = 0; e <= len; ++e)
        SetGreyPixel(x0 + e, i, Colour(hl + RoundToInt(double(e) * (hr - hl) / len)), image);
    }
  }
};

// The factor shrinks as the tilt grows, which widens the row step where rows crowd together on the
// screen. cosT = 0.52 rounds to 5 and gives 0.8; results of 0 or 1 take the default.
double RowStepFactor(double cosT) {
  switch (RoundToInt(cosT * 10.0)) {
    case 2: case 3: return 0.7;
    case 4: case 5: return 0.8;
    case 6: case 7: return 0.9;
    case 8: case 9: return 0.95;
    case 10: return 1.0;
    default: return 0.6;
  }
}

// Modes 2 and 3: every row step a polyline in level 0, or a pixel per cell
// in its height colour.
void DrawRows(Projection& p, bool points, double f) {
  const int32_t rows = p.h.Rows, columns = p.h.Columns;
  // At one pixel per cell and f = 1 every third row is drawn; f = 0.6 makes it every fifth. The
  // lower limit of 1 keeps the loop advancing when cells are large on the screen.
  const int32_t step =
      std::max(1, RoundToInt(6.0 / (2.0 * f * p.h.CellY * ScaleY)));
  std::vector<int16_t> cells(static_cast<size_t>(columns));
  OpenProgressBar(rows);
  for (int32_t r = 0; r < rows; r += step) {
    if (!p.ReadRow(r, cells)) break;
    AdvanceProgressBar(r);
    if (r > p.first && r <= p.last) {
      TPixelPoint before = p.Pixel(0, r, cells[0]);
      if (points) SetGreyPixel(RoundToInt(before.x), RoundToInt(before.y), p.Colour(cells[0]), p.image);
      for (int32_t c = 1; c < columns; ++c) {
        const TPixelPoint here = p.Pixel(c, r, cells[size_t(c)]);
        if (points)
          SetGreyPixel(RoundToInt(here.x), RoundToInt(here.y), p.Colour(cells[size_t(c)]), p.image);
        else
          p.Line(before, here, 0);
        before = here;
      }
    }
    if (r % 4 == 0 && CheckEscAbort()) break;
  }
}

// Mode 1: quads between row steps, filled white and outlined black; nearer
// strips overwrite farther ones.
void DrawStrips(Projection& p, double f) {
  const int32_t rows = p.h.Rows, columns = p.h.Columns;
  // Cells are grouped until a quad is about 6 pixels wide: at 2 pixels per cell cstep is 3.
  const int32_t cstep = std::max(1, RoundToInt(6.0 / (p.h.CellX * ScaleX)));
  const int32_t rstep = std::max(1, RoundToInt(6.0 / (f * p.h.CellY * ScaleY)));
  std::vector<int16_t> prev(static_cast<size_t>(columns)), cells(static_cast<size_t>(columns));
  int32_t prevRow = -1;
  for (int32_t r = 0; r < rows; r += rstep) {
    if (!p.ReadRow(r, cells)) break;
    if (prevRow >= 0 && r > p.first && r <= p.last) {
      // The corners go round the quad, so joining each to the next gives its outline. Filling
      // comes first, as the white would otherwise wipe out the lines; it also hides what earlier
      // strips left behind this one.
      auto quad = [&](int32_t c) {
        const int32_t d = c + cstep;
        const TPixelPoint q[4] = {p.Pixel(c, r, cells[size_t(c)]), p.Pixel(d, r, cells[size_t(d)]),
                                  p.Pixel(d, prevRow, prev[size_t(d)]),
                                  p.Pixel(c, prevRow, prev[size_t(c)])};
        p.Fill(q, 4, false);
        for (int k = 0; k < 4; ++k) p.Line(q[k], q[(k + 1) % 4], 0);
      };
      for (int32_t c : StripColumnOrder(columns, cstep, p.turn)) quad(c);
    }
    // The row just read becomes the far edge of the next strip. This also happens outside the
    // window, so the first strip drawn inside it has a row to join to.
    prev.swap(cells);
    prevRow = r;
    if (CheckEscAbort()) break;
  }
}

// Mode 4: row i joined to row i + 1 in triangles coloured by height; runs
// of equal height pairs become one long quad.
void DrawTriangles(Projection& p) {
  const int32_t columns = p.h.Columns;
  std::vector<int16_t> upper(static_cast<size_t>(columns)), lower(static_cast<size_t>(columns));
  // Only the first row is read as upper; later ones are read as lower and swapped over, so each
  // row is read once.
  if (p.first + 1 >= p.h.Rows || !p.ReadRow(p.first, upper)) return;
  for (int32_t i = p.first; i <= p.last && i + 1 < p.h.Rows; ++i) {
    if (!p.ReadRow(i + 1, lower)) break;
    auto pairAt = [&](int32_t c) { return std::make_pair(lower[size_t(c)], upper[size_t(c)]); };
    TPixelPoint a0 = p.Pixel(0, i + 1, lower[0]);
    TPixelPoint b0 = p.Pixel(0, i, upper[0]);
    auto kept = pairAt(0);
    for (int32_t c = 1; c < columns; ++c) {
      // Moves c to the last column with the same pair, since equal heights along a row lie on a
      // straight line. For pairs A A A B the first quad spans columns 0 to 2 and the next 2 to 3.
      if (pairAt(c) == kept)
        while (c + 1 < columns && pairAt(c + 1) == kept) ++c;
      const TPixelPoint a1 = p.Pixel(c, i + 1, lower[size_t(c)]);
      const TPixelPoint b1 = p.Pixel(c, i, upper[size_t(c)]);
      // Both triangles share the diagonal from a1 to b0 and together cover the quad.
      const TPixelPoint t1[3] = {a0, a1, b0};
      const TPixelPoint t2[3] = {a1, b0, b1};
      p.Fill(t1, 3, true);
      p.Fill(t2, 3, true);
      a0 = a1;
      b0 = b1;
      kept = pairAt(c);
    }
    upper.swap(lower);
    if (CheckEscAbort()) break;
  }
}

// The eight corners of the frame (relative to the origin) at the lowest
// and highest heights, projected; their box.
void ProjectedBox(const Projection& p, double& x1, double& y1, double& x2, double& y2) {
  TElementRec frame[2];
  ReliefFrame(p.h, frame, false);
  x1 = y1 = 1e30;
  x2 = y2 = -1e30;
  // The bits of k pick the corner: 1 the X side, 2 the Y side, 4 the highest instead of the lowest
  // height. k = 5 is the second X, the first Y and the top.
  for (int k = 0; k < 8; ++k) {
    double px, py;
    p.Turned(double((k & 1) ? frame[1].X : frame[0].X) - p.h.OriginX,
             double((k & 2) ? frame[1].Y : frame[0].Y) - p.h.OriginY,
             double(p.h.MinHeight) * p.h.HeightStep +
                 ((k & 4) ? double(p.h.MaxHeight - p.h.MinHeight) * p.h.HeightStep : 0.0),
             px, py);
    x1 = std::min(x1, px);
    x2 = std::max(x2, px);
    y1 = std::min(y1, py);
    y2 = std::max(y2, py);
  }
}

}  // namespace

void DrawProjection(bool fit, int16_t mode) {
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  Projection p;
  ReadCurrentReliefHeader(p.h);
  if (p.h.Rows == 0 || p.h.Columns == 0) return;
  // The cosine is a divisor in the window branch below, so the tilt must pass through UsableTilt
  // first.
  const double tilt = double(UsableTilt(FloatAt(s.data(), kProjectionTiltByte))) * M_PI / 180.0;
  const float turnDegrees = FloatAt(s.data(), kProjectionTurnByte);
  p.turn = std::isfinite(turnDegrees) ? double(turnDegrees) * M_PI / 180.0 : 0.0;
  p.cosT = std::cos(tilt);
  p.sinT = std::sin(tilt);
  TElementRec frame[2];
  ReliefFrame(p.h, frame, false);
  // Measured from the origin, as are the cell positions that Pixel turns about this centre.
  p.centreX = (double(frame[0].X) + frame[1].X) / 2.0 - p.h.OriginX;
  p.centreY = (double(frame[0].Y) + frame[1].Y) / 2.0 - p.h.OriginY;
  const int32_t rows = p.h.Rows;
  if (fit) {
    double x1, y1, x2, y2;
    ProjectedBox(p, x1, y1, x2, y2);
    const TScreenAreaRec a = DrawingArea();
    // The shorter side of the box is widened equally at both ends to match the area's proportions.
    // For a box of 100 x 40 and a ratio of 0.75 the height must be 75, so y1 and y2 each move by
    // 17.5.
    const double areaRatio = double(a.Bottom - a.Top) / std::max(1, a.Right - a.Left);
    const double w = x2 - x1, hgt = y2 - y1;
    if (hgt < w * areaRatio) {
      const double grow = (w * areaRatio - hgt) / 2.0;
      y1 -= grow;
      y2 += grow;
    } else if (areaRatio > 0.0) {
      const double grow = (hgt / areaRatio - w) / 2.0;
      x1 -= grow;
      x2 += grow;
    }
    FitViewToBox(TBoxRec{{1, float(x1), float(y1)}, {5, float(x2), float(y2)}});
    p.first = 0;
    p.last = rows;
  } else {
    TBoxRec box{};
    uint8_t ok = 0;
    ReliefViewDialogs().PickWindow(box, ok);
    // A cancelled pick leaves before the view is changed or the relief opened.
    if (!ok) return;
    FitViewToBox(box);
    const double zHigh = std::max(0.0, double(p.h.MaxHeight) * p.h.HeightStep);
    const double zLow = std::min(0.0, double(p.h.MinHeight) * p.h.HeightStep);
    const double boxTop = std::max(double(box.Min.Y), double(box.Max.Y));
    const double boxBottom = std::min(double(box.Min.Y), double(box.Max.Y));
    // Undoes the tilt for the window's edges. High cells appear further up, so rows below the
    // window can still reach into it and the lower limit is moved down by the height. With heights
    // 0 to 10, a tilt of 60 degrees and a window from 0 to 20, yTop is 40 and yBottom about -17.3.
    const double yTop = (boxTop - zLow) / p.cosT;
    const double yBottom = (boxBottom - zLow - (zHigh - zLow) * p.sinT) / p.cosT;
    double high = -1e30, low = 1e30;
    for (int k = 0; k < 4; ++k) {
      double x = (k & 1) ? box.Max.X : box.Min.X;
      double y = (k & 2) ? yTop : yBottom;
      // The window lies in turned coordinates; turning its corners back gives the span of y in the
      // unturned relief, where rows are counted.
      RotateAboutCentre(x, y, -p.turn, p.centreY, p.centreX);
      high = std::max(high, y);
      low = std::min(low, y);
    }
    // Rows count against y, so the highest y gives the first row.
    p.first = std::clamp(rows - RoundToInt(high / p.h.CellY), 0, rows - 1);
    p.last = std::clamp(rows - RoundToInt(low / p.h.CellY), 0, rows - 1);
  }
  if (!OpenByteFile(p.file, CurrentReliefName(), 0)) return;
  BuildHeightColourTable(float(p.h.MaxHeight), float(p.h.MinHeight), *p.table);
  NewGreyImage(p.image, kGreyBackground);
  const double f = RowStepFactor(p.cosT);
  // The drawers simply stop on Esc or a failed read, so the part painted up to then is still
  // shown.
  switch (mode) {
    case kProjectionStrips: DrawStrips(p, f); break;
    case kProjectionLines: DrawRows(p, false, f); break;
    case kProjectionPoints: DrawRows(p, true, f); break;
    case kProjectionTriangles: DrawTriangles(p); break;
    default: break;
  }
  Close(p.file);
  ShowGreyImage(p.image);
  ViewType = 2;
}

void ShowProjectionView() {
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  const int16_t one = 1;
  std::memcpy(&s[kProjectionKindByte], &one, 2);
  int16_t mode = 0;
  std::memcpy(&mode, &s[kProjectionModeByte], 2);
  WriteSection(5, s.data(), uint16_t(s.size()));
  WaitMouseRelease();
  bool drawn = false;
  uint8_t exit = 0;
  do {
    float turn = FloatAt(s.data(), kProjectionTurnByte);
    float tilt = FloatAt(s.data(), kProjectionTiltByte);
    uint8_t choice = s[kProjectionChoiceByte];
    exit = 0;
    ReliefViewDialogs().RotationPanel(turn, tilt, mode, exit, choice);
    // Cancel leaves without storing the panel's angles or drawing again.
    if (exit == kRotExitCancel) break;
    // The panel's fields go to the section for the drawing to read.
    ReadSection(5, s.data(), uint16_t(s.size()));
    // Only these fields are replaced in the section as just read, so other changes made to it
    // while the panel ran survive the write.
    std::memcpy(&s[kProjectionTurnByte], &turn, 4);
    std::memcpy(&s[kProjectionTiltByte], &tilt, 4);
    s[kProjectionChoiceByte] = choice;
    WriteSection(5, s.data(), uint16_t(s.size()));
    int16_t kind = 0;
    std::memcpy(&kind, &s[kProjectionKindByte], 2);
    // Before a zoom the whole relief is drawn if nothing has been drawn yet or the kind is 1, so
    // the user picks the window on a picture with the current angles.
    if (exit == kRotExitZoom && (kind == 1 || !drawn)) DrawProjection(true, mode);
    DrawProjection(exit != kRotExitZoom, mode);
    drawn = true;
  } while (exit != kRotExitOk && exit != kRotExitOkDocked && exit != kRotExitZoom);
}

}  // namespace zarn
