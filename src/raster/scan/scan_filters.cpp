/*
 * Filters and edits the 1-bit scan picture. The image functions work on a TScanImage in memory and
 * touch neither the stored scan nor the screen; the commands wrap them and mostly go through
 * FilterScan, which loads the scan, runs one function and stores the result. Doubling goes its own
 * way, because the scan size, the view and the saved geometry have to follow the picture.
 * Repainting with ShowWholeScan is left to the outer commands, so several passes in a row cost one
 * repaint at the end.
 */
#include "raster/scan/scan_filters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "raster/scan/scan_view.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextFilterQuestion = 41;
constexpr int16_t kTextConfirmClick = 56;
constexpr int16_t kTextPassCount = 290;
constexpr int16_t kTextPass = 291;
constexpr int16_t kTextSmooth = 2513;
constexpr int16_t kTextDouble = 2514;
constexpr int16_t kTextDoubleSmooth = 2515;
constexpr int kMaxPolygonCorners = 1000;

// A 3 x 3 window filter: rows 0 and h - 1 stay clear, columns 0 and w - 1
// come from `edge`.
template <typename Pixel, typename Edge>
TScanImage WindowFilter(const TScanImage& in, Pixel pixel, Edge edge) {
  // The result goes into a separate image, so each decision reads the unfiltered input and the
  // order of the loops has no influence. Only set pixels are written, which relies on Resize
  // delivering a clear image.
  TScanImage out;
  out.Resize(in.width, in.height);
  for (int32_t r = 1; r + 1 < in.height; ++r) {
    for (int32_t c = 1; c + 1 < in.width; ++c)
      if (pixel(c, r)) out.Set(c, r, true);
    if (in.width > 0 && edge(0, r)) out.Set(0, r, true);
    // The width test keeps a picture one pixel wide from having its only column handled twice.
    if (in.width > 1 && edge(in.width - 1, r)) out.Set(in.width - 1, r, true);
  }
  return out;
}

bool AllNine(const TScanImage& in, int32_t c, int32_t r) {
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc)
      if (!in.Get(c + dc, r + dr)) return false;
  return true;
}

bool AnyNine(const TScanImage& in, int32_t c, int32_t r) {
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc)
      if (in.Get(c + dc, r + dr)) return true;
  return false;
}

// Loads the scan, runs the filter and stores the result; false when there
// was nothing to filter.
template <typename Filter>
bool FilterScan(Filter filter) {
  TScanImage image;
  if (!LoadScanImage(image)) return false;
  filter(image);
  // A failed store gives false as well; the commands below ignore the result and repaint either
  // way.
  return StoreScanImage(image);
}

bool AskFilterQuestion() {
  bool yes = false;
  AskYesNoText(kTextFilterQuestion, yes);
  return yes;
}

// More than three rows leaves at least two between the first and last row, which WindowFilter
// clears.
bool TallEnough() { return ScanRasterPresent() && ScanHeight > 3; }

}  // namespace

// Decides whether a set pixel goes, from its eight neighbours and some pixels one step further
// out. The outer ones keep a stroke two pixels thick from vanishing, since a pass judges both its
// rows from the same input: the upper row (north 000, both sides set, south 111) goes, while the
// lower row (north 111, south 000) goes only when nn is set, that is, when the stroke is at least
// three thick.
bool ThinRuleDeletes(const TThinNeighbours& k) {
  const int north = (k.nw << 2) | (k.n << 1) | int(k.ne);
  const int south = (k.sw << 2) | (k.s << 1) | int(k.se);
  // False when nothing lies beside or below the pixel. Most cases then delete it, which takes the
  // tip off a line coming from above; case 101 does not, since there the pixel joins its two upper
  // neighbours.
  const bool h = k.w || k.e || k.sw || k.s || k.se;
  const bool eOnly = k.e && !k.w, wOnly = k.w && !k.e, both = k.w && k.e;
  const bool nnAll = k.nnw && k.nn && k.nne, nnAny = k.nnw || k.nn || k.nne;
  auto southIn = [&](std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), south) != values.end();
  };
  switch (north) {
    case 0b000:
      // With no side neighbours an isolated pixel (south 000) goes too, but south 101 stays,
      // because the pixel joins two diagonal strokes.
      return (!k.w && !k.e && south != 0b101) || (eOnly && !southIn({0b100, 0b101})) ||
             (wOnly && !southIn({0b001, 0b011, 0b101})) || (both && south == 0b111);
    case 0b001:
      return !h || (eOnly && !southIn({0b100, 0b101})) || (both && !k.ww && k.s && !k.sw) ||
             (both && south == 0b111);
    case 0b010:
      return !h || (eOnly && southIn({0b000, 0b001, 0b011, 0b111})) || (wOnly && south == 0) ||
             (!nnAny && wOnly && south == 0b110) || (both && !k.ww && !k.s && !k.sw) ||
             (nnAny && k.ww && both && south == 0b100);
    case 0b011:
      return !h || (eOnly && southIn({0b000, 0b001, 0b011, 0b111})) ||
             (k.nn && !k.nww && k.w && !k.ww && !k.e && !k.sww && !k.sw && !k.s && !k.se) ||
             (both && !k.ww && southIn({0b000, 0b001}));
    case 0b100:
      return !h || (wOnly && !k.s && !k.se) || (k.ww && wOnly && southIn({0b010, 0b110, 0b111})) ||
             (k.ww && both && south == 0b111);
    case 0b101:
      return k.ww && k.w && k.e && k.s;
    // The right column of a vertical stroke has north 110 and south 110 and goes only when ww is
    // set, so a stroke two pixels wide loses its left column (case 011) and keeps this one.
    case 0b110:
      return !h || (eOnly && !southIn({0b100, 0b101})) || (wOnly && south == 0) ||
             (k.ww && wOnly && southIn({0b100, 0b110})) ||
             (k.nn && k.ww && k.w && !k.e && !k.ee && south == 0b111) ||
             ((k.nn || k.nne) && both && south == 0);
    default:  // 0b111
      return !h || (eOnly && southIn({0b000, 0b001, 0b011, 0b111})) ||
             (nnAll && wOnly && south == 0) || (k.ww && wOnly && south == 0b100) ||
             (nnAll && k.ww && k.w && !k.e && !k.ee && k.sw && k.s) ||
             (k.nn && both && south == 0) || (k.nn && both && k.ee && south == 0b001) ||
             (nnAll && k.ww && both && south == 0b100);
  }
}

// A solid 3 x 3 block shrinks to its centre pixel; anything thinner than three pixels across or
// down disappears.
TScanImage ErodeImage(const TScanImage& in) {
  return WindowFilter(
      in, [&](int32_t c, int32_t r) { return AllNine(in, c, r); },
      [](int32_t, int32_t) { return false; });
}

TScanImage ThickenImage(const TScanImage& in) {
  return WindowFilter(
      in, [&](int32_t c, int32_t r) { return AnyNine(in, c, r); },
      [](int32_t, int32_t) { return false; });
}

// Only the four direct neighbours count, so a pixel whose sole gap is diagonal is dropped as
// interior. The first and last columns are copied unchanged.
TScanImage OutlineImage(const TScanImage& in) {
  auto keep = [&](int32_t c, int32_t r) {
    if (!in.Get(c, r)) return false;
    return !(in.Get(c, r - 1) && in.Get(c, r + 1) && in.Get(c - 1, r) && in.Get(c + 1, r));
  };
  return WindowFilter(in, keep, [&](int32_t c, int32_t r) { return in.Get(c, r); });
}

// From row 1 or column 1 the window reaches row -1 or column -1, so Get has to accept positions
// outside the picture.
TScanImage ThinImagePass(const TScanImage& in) {
  auto keep = [&](int32_t c, int32_t r) {
    if (!in.Get(c, r)) return false;
    TThinNeighbours k{};
    k.nnw = in.Get(c - 1, r - 2), k.nn = in.Get(c, r - 2), k.nne = in.Get(c + 1, r - 2);
    k.nww = in.Get(c - 2, r - 1), k.nw = in.Get(c - 1, r - 1), k.n = in.Get(c, r - 1);
    k.ne = in.Get(c + 1, r - 1);
    k.ww = in.Get(c - 2, r), k.w = in.Get(c - 1, r), k.e = in.Get(c + 1, r);
    k.ee = in.Get(c + 2, r);
    k.sww = in.Get(c - 2, r + 1), k.sw = in.Get(c - 1, r + 1), k.s = in.Get(c, r + 1);
    k.se = in.Get(c + 1, r + 1);
    return !ThinRuleDeletes(k);
  };
  return WindowFilter(in, keep, [](int32_t, int32_t) { return false; });
}

// Works in place, so a pixel sees the already smoothed row above and left neighbour, and the order
// of the loops is part of the result. A lone 2 x 2 block loses its top-left pixel; the top-right
// one then has a clear left neighbour and stays, as does the bottom-left, and the bottom-right
// goes. With a separate output image all four would go. Column 0 and the last row are read but not
// changed.
void SmoothImagePass(TScanImage& img) {
  for (int32_t r = 0; r + 1 < img.height; ++r) {
    for (int32_t c = 1; c < img.width; ++c) {
      const bool nw = img.Get(c - 1, r - 1), n = img.Get(c, r - 1), ne = img.Get(c + 1, r - 1);
      const bool w = img.Get(c - 1, r), p = img.Get(c, r), e = img.Get(c + 1, r);
      const bool sw = img.Get(c - 1, r + 1), s = img.Get(c, r + 1), se = img.Get(c + 1, r + 1);
      const int above = (nw << 2) | (n << 1) | int(ne);
      const int here = (w << 2) | (p << 1) | int(e);
      const int below = (sw << 2) | (s << 1) | int(se);
      int result = -1;  // -1 unchanged, 0 clear, 1 set
      // The first and last branches clear the end pixel of a run where a step sticks out; the
      // three between fill the inner corner of a step.
      if (above == 0b000) {
        if ((here == 0b011 && !sw && s) || (here == 0b110 && s && !se)) result = 0;
      } else if (above == 0b001) {
        if (!w && e && below == 0b111) result = 1;
      } else if (above == 0b100) {
        if (here == 0b100 && below == 0b111) result = 1;
      } else if (above == 0b111) {
        if ((here == 0b001 && below == 0b001) || (here == 0b100 && below == 0b100)) result = 1;
      } else {
        if ((!nw && n && here == 0b011 && below == 0) || (n && !ne && here == 0b110 && below == 0))
          result = 0;
      }
      if (result >= 0) img.Set(c, r, result == 1);
    }
  }
}

TScanImage DoubleImage(const TScanImage& in) {
  TScanImage out;
  out.Resize(in.width * 2, in.height * 2);
  for (int32_t r = 0; r < in.height; ++r) {
    const uint8_t* src = in.Row(r);
    uint8_t* a = out.Row(2 * r);
    // Writes 2 * in.rowBytes bytes, so the output row has to be at least that long.
    for (int32_t i = 0; i < in.rowBytes; ++i) {
      uint16_t wide = 0;
      // Bit 7 is the leftmost pixel, so the high half is stored first: 0xA0 becomes 0xCC, 0x00.
      for (int b = 7; b >= 0; --b) wide = uint16_t((wide << 2) | (((src[i] >> b) & 1) ? 3 : 0));
      a[2 * i] = uint8_t(wide >> 8);
      a[2 * i + 1] = uint8_t(wide & 0xFF);
    }
    std::copy(a, a + out.rowBytes, out.Row(2 * r + 1));
  }
  return out;
}

// Expects a closed outline, its last corner equal to its first; only then do the crossings come in
// pairs. Mode 0 clears, 1 sets, and other values invert. The returned spans are clipped to the
// picture and include both ends.
std::vector<std::pair<int32_t, int32_t>> FillScanRowSpans(TScanImage& image, int32_t y,
                                                          const std::vector<TScanCorner>& corners,
                                                          uint8_t mode) {
  std::vector<int32_t> crossings;
  // Corner rows are whole numbers, so the shifted line never runs through a corner and counts each
  // crossed edge once. For a square from 0 to 10 both ways, row 5 is cut at columns 0 and 10 and
  // filled between them; row 10 has no crossings and stays as it was.
  const double line = double(y) + 0.2;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const TScanCorner& a = corners[i];
    const TScanCorner& b = corners[i + 1];
    // A level edge cannot cross the line, and would divide by zero below.
    if (a.row == b.row) continue;
    const double t = (line - a.row) / double(b.row - a.row);
    if (t > 0.0 && t < 1.0)
      crossings.push_back(int32_t(std::nearbyint(a.col + t * double(b.col - a.col))));
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<std::pair<int32_t, int32_t>> spans;
  if (y < 0 || y >= image.height) return spans;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const int32_t x1 = std::max(crossings[i], 0);
    const int32_t x2 = std::min(crossings[i + 1], image.width - 1);
    for (int32_t c = x1; c <= x2; ++c) {
      if (mode == 0) image.Set(c, y, false);
      else if (mode == 1) image.Set(c, y, true);
      else image.Set(c, y, !image.Get(c, y));
    }
    if (x1 <= x2) spans.emplace_back(x1, x2);
  }
  return spans;
}

// Takes the corners by value, because they are clamped and the outline closed here. An empty
// picture is turned away first, as std::clamp needs a lower bound no greater than the upper one.
void FillScanPolygon(TScanImage& image, std::vector<TScanCorner> corners, uint8_t mode) {
  if (corners.size() < 3 || image.width < 1 || image.height < 1) return;
  for (TScanCorner& c : corners) {
    c.col = std::clamp(c.col, 0, image.width - 1);
    c.row = std::clamp(c.row, 0, image.height - 1);
  }
  if (corners.front().col != corners.back().col || corners.front().row != corners.back().row)
    corners.push_back(corners.front());
  int32_t lo = corners[0].row, hi = corners[0].row;
  for (const TScanCorner& c : corners) {
    lo = std::min(lo, c.row);
    hi = std::max(hi, c.row);
  }
  for (int32_t y = lo; y <= hi; ++y) FillScanRowSpans(image, y, corners, mode);
}

void ThickenScanRaster() {
  FilterScan([](TScanImage& img) { img = ThickenImage(img); });
}

void ThinScanRasterPass() {
  FilterScan([](TScanImage& img) { img = ThinImagePass(img); });
}

void ScanSmoothPass() {
  if (!ScanRasterPresent()) return;
  FilterScan([](TScanImage& img) { SmoothImagePass(img); });
}

void DoubleScanResolution() {
  if (!ScanRasterPresent()) return;
  TScanImage image;
  if (!LoadScanImage(image)) return;
  // The size is doubled only after the store has succeeded, so a failure returns before the
  // geometry is changed here.
  if (!StoreScanImage(DoubleImage(image))) return;
  ScanWidth *= 2;
  ScanHeight *= 2;
  PreparePreviewArea();
  ChooseScanPreviewFactor(ScanHeight, ScanWidth / 8, PreviewAreaRows, PreviewAreaBytes, ScanZoom,
                          ScanReduce);
  const float pixel = ScanPixelSize();
  if (pixel > 0.0f) {
    // Screen pixels per world unit: with a zoom of 2 and a scan pixel of 0.5, reducing gives 1 /
    // (2 * 0.5) = 1 and enlarging 2 / 0.5 = 4.
    const float scale = ScanReduce ? 1.0f / (float(ScanZoom) * pixel) : float(ScanZoom) / pixel;
    ScaleX = ScaleY = scale;
    ViewRight = float(ScreenRight - ScreenLeft) / scale;
    ViewTop = float(ScreenBottom - ScreenTop) / scale;
  }
  ViewLeft = 0.0f;
  ViewBottom = 0.0f;
  ShowScanZoomFactor(ScanZoom, ScanReduce);
  SaveScanGeometry();
}

void ErodeScanRaster() {
  if (!TallEnough() || !AskFilterQuestion()) return;
  FilterScan([](TScanImage& img) { img = ErodeImage(img); });
  ShowWholeScan();
}

void ThinScanRasterCommand() {
  if (!ScanRasterPresent() || !AskFilterQuestion()) return;
  ThinScanRasterPass();
  ShowWholeScan();
}

void OutlineScanRaster() {
  if (!TallEnough() || !AskFilterQuestion()) return;
  FilterScan([](TScanImage& img) { img = OutlineImage(img); });
  ShowWholeScan();
}

void ThickenScanRasterCommand() {
  if (!TallEnough() || !AskFilterQuestion()) return;
  ThickenScanRaster();
  ShowWholeScan();
}

void SkeletonizeScanRaster() {
  if (!ScanRasterPresent()) return;
  int16_t passes = 1;
  uint8_t exit = 0;
  AskIntInStatusLine(GetText(kTextPassCount, -39), passes, 10, 1, exit);
  if (exit == 27 || passes < 1 || passes > 10) return;
  // Each pass loads the result stored by the one before, so the strokes get thinner step by step.
  for (int16_t k = 1; k <= passes; ++k) {
    WriteTextCell(1, 2, GetText(kTextPass, 0) + std::to_string(k) + "/" + std::to_string(passes),
                  false, 274, 261);
    ThinScanRasterPass();
  }
  ShowWholeScan();
}

void SmoothOrDoubleMenu() {
  if (!ScanRasterPresent()) return;
  const int choice = RunMenuAtPointer(
      kTextSmooth,
      {{kTextSmooth, "BAHNGLAE"}, {kTextDouble, "ScanVerdick"}, {kTextDoubleSmooth, "BAHNGLAE"}});
  if (choice == 1) ScanSmoothPass();
  if (choice == 2) DoubleScanResolution();
  if (choice == 3) {
    // Doubling comes first, so that the smoothing works on the steps of the enlarged pixels.
    DoubleScanResolution();
    ScanSmoothPass();
  }
  ShowWholeScan();
}

// Collects the corners twice: in world units to redraw the outline exactly, and in raster units
// for the fill. The scan changes only after a confirming left click.
void EditScanPolygon(uint8_t mode) {
  if (!ScanRasterPresent()) return;
  const float pixel = ScanPixelSize();
  if (!(pixel > 0.0f)) return;
  constexpr int16_t kXorColour = 13;
  // Drawing the same line a second time removes it, so every line drawn needs one matching call
  // with the same ends.
  auto xorLine = [](const TProfilePointRec& a, const TProfilePointRec& b) {
    HideCursor();
    SetColorMode(platform::kRop2XorPen, kXorColour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
    ResetWriteMode();
  };
  // The corners: a left click adds one, with a rubber band from the last
  // corner to the pointer; the right button (or Esc) ends.
  std::vector<TScanCorner> corners;
  std::vector<TProfilePointRec> world;
  std::string typed;
  // A button still held down would end the first wait at once and be taken as a click.
  WaitMouseRelease();
  while (corners.size() < size_t(kMaxPolygonCorners)) {
    TProfilePointRec shown = MakeProfilePointRec(0, MouseWorld.X, MouseWorld.Y);
    const bool band = !world.empty();
    if (band) xorLine(world.back(), shown);
    do {
      StatusInputStep(typed);
      if (band && (MouseWorld.X != shown.X || MouseWorld.Y != shown.Y)) {
        xorLine(world.back(), shown);
        shown = MakeProfilePointRec(0, MouseWorld.X, MouseWorld.Y);
        xorLine(world.back(), shown);
      }
    } while (MouseButtonState == kButtonNone);
    // Erases with the stored end, as the pointer may have moved since the band was drawn.
    if (band) xorLine(world.back(), shown);
    if (MouseButtonState != kButtonLeft) break;
    const TProfilePointRec p = MakeProfilePointRec(kOpDraw, MouseWorld.X, MouseWorld.Y);
    if (band) xorLine(world.back(), p);
    world.push_back(p);
    // World Y grows upwards and rows grow downwards: with a pixel of 0.5 and 100 rows, Y = 10
    // gives row 80. Y = 0 gives row 100, one past the last, which FillScanPolygon clamps.
    corners.push_back({int32_t(std::nearbyint(p.X / pixel)),
                       ScanHeight - int32_t(std::nearbyint(p.Y / pixel))});
    WaitMouseRelease();
  }
  auto eraseOutline = [&]() {
    for (size_t i = 1; i < world.size(); ++i) xorLine(world[i - 1], world[i]);
  };
  if (corners.size() < 3) {
    eraseOutline();
    ClearStatusLine();
    return;
  }
  ShowInputPrompt(GetText(kTextConfirmClick, 0));
  WaitForClick();
  const bool confirmed = MouseButtonState == kButtonLeft;
  // The outline has to go before the repaint, while the lines beneath it are still on the screen.
  eraseOutline();
  ClearStatusLine();
  if (!confirmed) return;
  FilterScan([&](TScanImage& img) { FillScanPolygon(img, corners, mode); });
  ShowWholeScan();
}

}  // namespace zarn
