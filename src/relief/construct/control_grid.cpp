/*
 * Builds a rectangular grid of height points over a box and lets the user change the points one at
 * a time. CreateControlGrid asks the creation values, lays the grid out, samples or draws lots for
 * the heights and saves the records in kGridFile; LoadGridRecords must then fill a TGridEdit
 * before anything is drawn or edited. Each editor loops over AskGridPoint, changes the picked
 * record, passes it to WriteGridPoint and redraws the preview. WriteGridPoint keeps the records in
 * memory and the file in step, and the drawing routines read the records in memory. The dialog and
 * the random seed are reached through ControlGridRoutines, so they can be replaced.
 */
#include "relief/construct/control_grid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "construct/view_rotation_panel.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "platform/canvas.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "ui/field_dialogs.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_direction_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Texts.
constexpr int16_t kDialogTitle = 262;
constexpr int16_t kSpacingXText = 1022, kColumnsText = 1023, kSpacingYText = 1024;
constexpr int16_t kRowsText = 1025, kSourceText = 1026, kFlatText = 101;
constexpr int16_t kHeightText = 8700;
constexpr int16_t kMovePrompt = 2135, kPlacePrompt = 727, kTypedPrompt = 2134;
constexpr int16_t kWheelPrompt = 2136;

constexpr int16_t kPointColour = 13, kPickedColour = 12;
constexpr int16_t kHighlightColour = 14;
constexpr int16_t kPanelColour = 260;  // the light grey of panels
// Room for 4001 records, handed to SmoothPointsAkima by DrawSection, which then cuts the buffer to
// the count that comes back.
constexpr size_t kSmoothedRecords = 1 + 80 * 50;
constexpr int32_t kSectionHeight = 50;  // the band of the status line and the ruler

double Sq(double v) { return v * v; }

// Six field records are filled from c, shown, and read back in the same order. The source is 0 to
// 2 in c but 1 to 3 in the dialog, because the choice list's entries are used from index 1.
void RunCreationDialog(TGridCreation& c) {
  TFieldDescArray f;
  auto number = [&f](size_t i, int16_t text, int width, float value, float lo, float hi,
                     uint8_t decimals) {
    f[i].Label = GetText(text, -width);
    f[i].Kind = 'S';
    f[i].Width = 8;
    f[i].Decimals = decimals;
    f[i].Min = lo;
    f[i].Max = hi;
    f[i].Value = value;
  };
  number(0, kSpacingXText, 29, c.SpacingX, 0.001f, 1000, 3);
  number(1, kColumnsText, 39, c.ColumnsLimit, 3, 50, 0);
  number(2, kSpacingYText, 39, c.SpacingY, 0.001f, 1000, 3);
  number(3, kRowsText, 39, c.RowsLimit, 3, 50, 0);
  f[4].Label = GetText(kSourceText, -39);
  f[4].Kind = 'A';
  f[4].Width = 8;
  f[4].Min = 1;
  f[4].Max = 3;
  f[4].Value = float(c.Source + 1);
  NewChoiceList(f[4].List);
  f[4].List->Width = 8;
  f[4].List->Entries[1] = "   " + GetText(kFlatText, -5);
  f[4].List->Entries[2] = "  " + GetText(10043, -6);  // the relief's heights
  f[4].List->Entries[3] = "  " + GetText(10028, -6);
  f[4].List->Selected = int16_t(c.Source + 1);
  number(5, kHeightText, 16, c.Amplitude, 0.001f, 1000, 3);
  f[5].Label += " (" + GetText(10028, -39) + ")";
  RunFieldDialogPlain(GetText(kDialogTitle, -39), f, 6);
  // A Decimals of 3 in the array's last record after the dialog means the input is not taken, and
  // c keeps the values it came in with. The test must stand before the first assignment.
  if (f[kFieldRecordCount - 1].Decimals == 3) return;
  c.SpacingX = f[0].Value;
  c.ColumnsLimit = f[1].Value;
  c.SpacingY = f[2].Value;
  c.RowsLimit = f[3].Value;
  // Back from the list's number to the stored source: a field value of 2 gives 1, the relief's
  // heights. The clamp keeps the result within 0 to 2 whatever the field holds.
  c.Source = uint8_t(std::clamp(int(std::lround(f[4].Value)) - 1, 0, 2));
  c.Amplitude = f[5].Value;
}

// Points along one side: the length over the spacing, rounded, then held between 3 and the limit.
// A length of 110 with a spacing of 27.5 gives 4. A spacing of 0 or less gives 3 before the limit.
// The limit is applied last and so wins over the 3; the dialog's range of 3 to 50 keeps the two
// from clashing.
int16_t PointCount(double length, float spacing, float limit) {
  int32_t n = spacing > 0 ? int32_t(std::lround(length / spacing)) : 3;
  n = std::max(n, 3);
  return int16_t(std::min<int32_t>(n, std::lround(limit)));
}

// The relief as the user left it comes back from its backup, however the
// creation ends.
struct TBackupReturn {
  bool Active = false;
  // The destructor does the work, so every return from the creating function passes through it.
  // Without a backup file nothing is renamed.
  ~TBackupReturn() {
    if (Active && FileExistsQuiet(ReliefBackupName()))
      RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  }
};

// --- The preview's projection and fit --------------------------------------------------

struct TPreviewFit {
  // CentreX and CentreY are the turning centre in grid coordinates. MinX and MinY are projected
  // coordinates that land on the pixel Left, Bottom, and Scale is pixels per projected unit.
  double CentreX = 0, CentreY = 0;
  double MinX = 0, MinY = 0, Scale = 1;
  int32_t Left = 0, Bottom = 0;
};

// Takes the box of the grid points, projects its corners with the current angles and fits the
// result into the preview window. A grid without op-12 records returns the default fit.
TPreviewFit FitPreview(const TGridEdit& e) {
  TPreviewFit fit;
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30, z1 = 0, z2 = 0;
  bool any = false;
  for (const TElementRec& r : e.Records) {
    if (r.Op != kOpDraw3D) continue;
    x1 = std::min<double>(x1, r.X), x2 = std::max<double>(x2, r.X);
    y1 = std::min<double>(y1, r.Y), y2 = std::max<double>(y2, r.Y);
    // The height range starts from the first point, not from 0, else a grid lying wholly at 50
    // would be fitted as if it reached down to 0.
    if (!any) z1 = z2 = r.Z;
    z1 = std::min<double>(z1, r.Z), z2 = std::max<double>(z2, r.Z);
    any = true;
  }
  if (!any) return fit;
  fit.CentreX = (x1 + x2) / 2;
  fit.CentreY = (y1 + y2) / 2;
  // The projected extent of the box's eight corners.
  double px1 = 1e30, py1 = 1e30, px2 = -1e30, py2 = -1e30;
  for (double x : {x1, x2})
    for (double y : {y1, y2})
      for (double z : {z1, z2}) {
        // The projection is linear, so its extremes over the box lie at corners; eight projections
        // bound every grid point, whatever the angles.
        const TProfilePointRec p = ProjectGridPoint(
            TElementRec{kOpDraw3D, float(x), float(y), float(z)}, fit.CentreX, fit.CentreY,
            e.Turn, e.Tilt);
        px1 = std::min<double>(px1, p.X), px2 = std::max<double>(px2, p.X);
        py1 = std::min<double>(py1, p.Y), py2 = std::max<double>(py2, p.Y);
      }
  const TWindowRec& w = e.Preview;
  // Ten pixels stay free on each side. The floor of 1 keeps the scale positive in a very small
  // window.
  const double width = std::max(1, w.X2 - w.X1 - 20), height = std::max(1, w.Y2 - w.Y1 - 20);
  // An extent of 0, as a flat grid seen from the side gives in height, would otherwise be divided
  // by.
  const double ex = std::max(px2 - px1, 1e-6), ey = std::max(py2 - py1, 1e-6);
  // The shorter side widened to the window's aspect: one scale for both.
  fit.Scale = std::min(width / ex, height / ey);
  // The spare room is split evenly, which centres the picture. In the preview's inner 179 by 139
  // pixels an extent of 100 by 20 gets the scale 1.79; the height then covers about 77.7 units, so
  // MinY lies about 28.8 below the lowest projected point.
  fit.MinX = px1 - (width / fit.Scale - ex) / 2;
  fit.MinY = py1 - (height / fit.Scale - ey) / 2;
  fit.Left = w.X1 + 10;
  fit.Bottom = w.Y2 - 10;
  return fit;
}

// The fit must come from the same records and angles as e now holds, since the centre and the
// minimum depend on both. Y is subtracted from Bottom because screen rows count downwards.
void ScreenOf(const TPreviewFit& fit, const TGridEdit& e, const TElementRec& r, int32_t& sx,
              int32_t& sy) {
  const TProfilePointRec p = ProjectGridPoint(r, fit.CentreX, fit.CentreY, e.Turn, e.Tilt);
  sx = fit.Left + int32_t(std::lround((p.X - fit.MinX) * fit.Scale));
  sy = fit.Bottom - int32_t(std::lround((p.Y - fit.MinY) * fit.Scale));
}

// Rows of the grid as index lists of their op-12 records.
std::vector<std::vector<size_t>> GridRows(const std::vector<TElementRec>& records) {
  std::vector<std::vector<size_t>> rows;
  for (size_t i = 0; i < records.size(); ++i) {
    // Each move-to opens a row. The second condition gives records that come before any move-to a
    // row too, so back() is not called on an empty list.
    if (records[i].Op == kOpMove || rows.empty()) rows.emplace_back();
    if (records[i].Op == kOpDraw3D) rows.back().push_back(i);
  }
  return rows;
}

// --- Picking and placing -----------------------------------------------------------------

bool AskGridPoint(const TGridEdit& e, int16_t prompt, int32_t& index, TElementRec& p) {
  // Returns false just for a cancelled input. A click that hits no point returns true with index
  // -1, which the editors answer by asking again; on a hit p becomes the whole record, its height
  // included.
  TProfilePointRec click{};
  InputPointOrKey(GetText(prompt, -40), click);
  if (click.Op == kPointCancelled) return false;
  p = TElementRec{kOpDraw3D, click.X, click.Y, 0};
  index = PickGridPoint(e, p);
  return true;
}

// The highlight colour stands for a point being let go: the large marker is redrawn in that colour
// and the ordinary small one put back over it. With another colour just the large marker is drawn.
// The pen ends in copy mode with the current colour.
void PickedMarker(const TElementRec& p, int16_t colour) {
  SetColorMode(platform::kRop2CopyPen, colour);
  DrawMarker(7, p.X, p.Y);
  if (colour == kHighlightColour) {
    SetColorMode(platform::kRop2CopyPen, kPointColour);
    DrawMarker(2, p.X, p.Y);
  }
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

// The XOR marker follows the tracked position while the status line takes
// input; a typed pair places the point exactly.
void PlacePoint(TElementRec& p) {
  ShowInputPrompt(GetText(kPlacePrompt, -19));
  PickedMarker(p, kHighlightColour);
  // The status line's input draws in copy mode: the XOR pen is set again for
  // every marker, else the erasing draw would leave a trail.
  const int16_t colour = CurrentColourNumber;
  auto xorMarker = [colour](float mx, float my) {
    SetColorMode(platform::kRop2XorPen, colour);
    DrawMarker(7, mx, my);
    SetColorMode(platform::kRop2CopyPen, colour);
  };
  float x = p.X, y = p.Y;
  // From here on one XOR marker stands at x, y. Each move draws it again at the old place, which
  // erases it, before it is drawn at the new one, so x and y may change just between those two
  // calls.
  xorMarker(x, y);
  std::string text;
  // The click that picked the point has to be over and its button state cleared, otherwise the
  // loop below would end in its first round.
  WaitMouseRelease();
  MouseButtonState = kButtonNone;
  do {
    StatusInputStep(text);
    // In a do loop continue jumps to the condition, so a click without any movement still ends the
    // tracking.
    if (MouseWorld.X == x && MouseWorld.Y == y) continue;
    xorMarker(x, y);
    x = MouseWorld.X;
    y = MouseWorld.Y;
    xorMarker(x, y);
  } while (MouseButtonState == kButtonNone);
  // The click that placed the point must not pick the next one.
  WaitMouseRelease();
  xorMarker(x, y);
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  // Two typed numbers take precedence over the tracked position; a single number is ignored. The
  // height of p is left as it was.
  if (count >= 2) x = typed[0].X, y = typed[0].Y;
  p.X = x;
  p.Y = y;
  PickedMarker(p, kPickedColour);
  ClearStatusLine();
}

// --- The section of a row above the drawing area ------------------------------------------

struct TSection {
  // Smallest is the height drawn at the row Bottom, and Scale is pixels per unit of height.
  TWindowRec Window;
  double Smallest = 0, Scale = 1;
  int32_t Bottom = 0;
};

// Draws the row that contains the record index. The height range is taken over the whole grid, not
// over this row, so sections of different rows have the same scale.
void DrawSection(const TGridEdit& e, TSection& s, int32_t index) {
  double lo = 0, hi = 0;
  bool any = false;
  for (const TElementRec& r : e.Records) {
    if (r.Op != kOpDraw3D) continue;
    if (!any) lo = hi = r.Z;
    lo = std::min<double>(lo, r.Z), hi = std::max<double>(hi, r.Z);
    any = true;
  }
  const TWindowRec& w = s.Window;
  // The row stays inside the sunken frame; a flat grid runs through the
  // middle of the band rather than along its bottom edge, under the frame.
  const int32_t top = w.Y1 + 3, bottom = w.Y2 - 3;
  s.Bottom = hi - lo > 0 ? bottom : (top + bottom) / 2;
  s.Smallest = lo;
  // With a band from 30 to 79 the usable rows are 33 to 76. Heights from 0 to 2 then give a scale
  // of 21.5, and a height of 1 is drawn 22 pixels above the bottom, at row 54. A flat grid gets 1
  // to avoid dividing by 0.
  s.Scale = hi - lo > 0 ? (bottom - top) / (hi - lo) : 1;
  SetColorMode(platform::kRop2CopyPen, kHighlightColour);
  SetFillStyle(1, kHighlightColour);
  DrawFilledRect(w.X1, w.Y1, w.X2, w.Y2);
  DrawSunkenFrame(w.X1, w.Y1, w.X2, w.Y2);
  std::vector<TElementRec> row;
  for (const std::vector<size_t>& r : GridRows(e.Records))
    if (std::find(r.begin(), r.end(), size_t(index)) != r.end())
      for (size_t i : r) row.push_back(e.Records[i]);
  // Smoothing needs at least three points here; a shorter row, or another interpolation, is joined
  // by straight lines.
  if (e.Interpolation == 1 && row.size() >= 3) {
    std::vector<TElementRec> smooth(kSmoothedRecords);
    int32_t n = 0;
    SmoothPointsAkima(row.data(), uint16_t(row.size()), 5, smooth.data(), n);
    smooth.resize(size_t(std::max(n, 0)));
    row = smooth;
  }
  // The viewport clips curves that overshoot the band. Drawing coordinates count from its corner,
  // which is why the corner is subtracted below, and the full viewport must be set again
  // afterwards.
  SetViewPort(w.X1 + 1, w.Y1 + 1, w.X2 - 1, w.Y2 - 1);
  SetColorMode(platform::kRop2CopyPen, kPickedColour);
  for (size_t i = 0; i < row.size(); ++i) {
    int16_t sx = 0, sy = 0;
    // The column comes from the ordinary world view, so each section point stands straight above
    // or below its grid point in the drawing.
    WorldToScreen(sx, sy, row[i].X, row[i].Y);
    const int32_t y = s.Bottom - int32_t(std::lround((row[i].Z - s.Smallest) * s.Scale));
    // Coordinates inside the clipped band.
    if (i == 0)
      MoveToXY(sx - (w.X1 + 1), y - (w.Y1 + 1));
    else
      LineToXY(sx - (w.X1 + 1), y - (w.Y1 + 1));
  }
  SetFullViewPort();
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

// The section's band: above the drawing area below the menu bar, over the
// screen columns of the visible relief.
void SectionWindow(TWindowRec& w) {
  w.X1 = ScreenLeft;
  w.X2 = ScreenRight;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const TVisibleRaster v = VisibleRasterRange(h);
  if (v.width > 0) {
    // The visible relief is held within the screen, and the right edge is not allowed left of X1,
    // so the band cannot get a negative width.
    w.X1 = int16_t(std::clamp<int32_t>(v.screenX, ScreenLeft, ScreenRight));
    w.X2 = int16_t(std::clamp<int32_t>(v.screenX + v.width - 1, w.X1, ScreenRight));
  }
  w.Y1 = int16_t(std::max(ScreenTop - kSectionHeight, 0));
  w.Y2 = int16_t(ScreenTop - 1);
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));  // the band saved under it
}

// Shows z beside the point x, y. A box still open, told by its Background, is closed first, so one
// record serves for repeated calls; a new box must come in zeroed.
void ShowValueBox(TWindowRec& box, int16_t x, int16_t y, float z) {
  if (box.Background != 0) CloseWindow(box);
  box.X1 = int16_t(x + 3), box.X2 = int16_t(x + 68);
  // The box flips to the left when it would reach past the screen. At x = 100 it covers 103 to
  // 168, but with ScreenRight at 150 it covers 31 to 96. The height test below flips it under the
  // point in the same way.
  if (x + 64 > ScreenRight) box.X1 = int16_t(x - 69), box.X2 = int16_t(x - 4);
  box.Y1 = int16_t(y - 20), box.Y2 = int16_t(y - 5);
  if (y - 16 < ScreenTop) box.Y1 = int16_t(y + 4), box.Y2 = int16_t(y + 19);
  box.Rows = RowsForHeight(int16_t(box.Y2 - box.Y1 + 2));  // the band saved under it
  OpenWindow(box);
  SetColorMode(platform::kRop2CopyPen, 15);
  SetFillStyle(1, 15);
  DrawFilledRect(box.X1, box.Y1, box.X2, box.Y2);
  std::string text;
  RealToText(8, 3, text, z);
  SetColor(0);
  OutTextArial(box.X1 + 8, box.Y1 + 4, text);
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------

TControlGridRoutines& ControlGridRoutines() {
  // Built at the first call and kept for the whole run, so a replaced routine stays in force until
  // ResetControlGridRoutines is called.
  static TControlGridRoutines r = [] {
    TControlGridRoutines d;
    d.Dialog = RunCreationDialog;
    d.Seed = [] {
      return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    };
    return d;
  }();
  return r;
}

void ResetControlGridRoutines() {
  ControlGridRoutines().Dialog = RunCreationDialog;
  ControlGridRoutines().Seed = [] {
    return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  };
}

TGridCreation DefaultGridCreation(const TBoxRec& box) {
  TGridCreation c;
  // This layout is needed just for its Width, which does not depend on the spacings still at 0. A
  // box of 100 by 60 has Width 110, so both spacings become 27.5, which lays out 4 columns and 3
  // rows.
  const TGridLayout l = LayOutControlGrid(box, c);
  c.SpacingX = c.SpacingY = float(l.Width / 4);
  return c;
}

TGridLayout LayOutControlGrid(const TBoxRec& box, const TGridCreation& c) {
  TGridLayout l;
  const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
  l.Width = 1.1 * w;
  l.Height = 1.1 * h;
  // Width is raised to the height while Left below still follows the box's own width, so the added
  // width lies on the right. A box of 40 by 100 gives a grid of 110 by 110 that starts 2 left of
  // the box.
  if (l.Height > l.Width) l.Width = l.Height;
  l.Left = box.Min.X - 0.05 * w;
  l.Bottom = box.Min.Y - 0.05 * h;
  l.Columns = PointCount(l.Width, c.SpacingX, c.ColumnsLimit);
  l.Rows = PointCount(l.Height, c.SpacingY, c.RowsLimit);
  // The counts include both ends, so n points leave n - 1 steps: a width of 110 with 4 columns
  // gives steps of about 36.67. Counts of 2 or more are needed here.
  l.StepX = l.Width / (l.Columns - 1);
  l.StepY = l.Height / (l.Rows - 1);
  return l;
}

void CreateControlGrid(const TBoxRec& box, int16_t& columns, int16_t& rows) {
  TGridCreation c = DefaultGridCreation(box);
  if (ControlGridRoutines().Dialog) ControlGridRoutines().Dialog(c);
  const TGridLayout l = LayOutControlGrid(box, c);
  columns = l.Columns;
  rows = l.Rows;
  // Declared ahead of the sampling, so its destructor runs after the heights have been read and
  // the grid has been saved.
  TBackupReturn backup;
  std::mt19937 random;
  if (c.Source == 1) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    // The product, not the quotient, as the command has always sampled.
    const float f = std::max({c.SpacingX * h.CellX, c.SpacingY * h.CellY, 0.05f});
    // Just a factor below 1 makes the relief coarser; the floor of 0.05 bounds the reduction. At 1
    // or more the relief is sampled as it is and no backup comes into play.
    if (f < 1 && ReliefLayerHooks().ReduceCurrentRelief) {
      // Set before the call, so that a backup is put back even if the reduction is left by an
      // exception.
      backup.Active = true;
      ReliefLayerHooks().ReduceCurrentRelief(f);
    }
  } else if (c.Source == 2) {
    // Without a seed routine the seed is 0, and the same random numbers come out on each run.
    random.seed(ControlGridRoutines().Seed ? ControlGridRoutines().Seed() : 0);
  }
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<TElementRec> grid;
  // A row takes one move-to and one record per point. At the dialog's largest grid, 50 by 50, that
  // is 2550 records, below kMostGridRecords.
  grid.reserve(size_t(rows) * size_t(columns + 1));
  SetColorMode(platform::kRop2CopyPen, kPointColour);
  for (int32_t r = 0; r < rows; ++r) {
    const float y = float(l.Bottom + r * l.StepY);
    for (int32_t k = 0; k < columns; ++k) {
      const float x = float(l.Left + k * l.StepX);
      float z = 0;
      if (c.Source == 1) {
        if (ReliefPickers().HeightAtPoint) ReliefPickers().HeightAtPoint(z, x, y);
      } else if (c.Source == 2) {
        z = float(unit(random) * c.Amplitude);
      }
      // The move-to shares the place of the row's first point. GridRows needs it to tell the rows
      // apart, and WriteGridPoint keeps the two together when that point is moved.
      if (k == 0) grid.push_back(TElementRec{kOpMove, x, y, 0});
      grid.push_back(TElementRec{kOpDraw3D, x, y, z});
      DrawMarker(2, x, y);
    }
  }
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
  SaveRecordList(kGridFile, grid);
}

// --- The editing state --------------------------------------------------------------------

void LoadGridRecords(TGridEdit& e) {
  e.Records = LoadRecordList(kGridFile);
  // Records past the limit are dropped from memory; WriteGridPoint keeps them in the file.
  if (e.Records.size() > kMostGridRecords) e.Records.resize(kMostGridRecords);
}

void DrawGridMarkers(const TGridEdit& e) {
  SetColorMode(platform::kRop2CopyPen, kPointColour);
  for (const TElementRec& r : e.Records)
    if (r.Op == kOpDraw3D) DrawMarker(2, r.X, r.Y);
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

TProfilePointRec ProjectGridPoint(const TElementRec& p, double cx, double cy, float turn,
                                  float tilt) {
  const double a = turn * M_PI / 180, t = tilt * M_PI / 180;
  const double dx = p.X - cx, dy = p.Y - cy;
  const double x = cx + dx * std::cos(a) - dy * std::sin(a);
  const double y = cy + dx * std::sin(a) + dy * std::cos(a);
  TProfilePointRec out{};
  out.X = float(x);
  // A tilt of 0 gives the plan view, a tilt of 90 shows the height alone. The centre's Y is scaled
  // along with the rest, which shifts all points alike and is taken up by FitPreview's minimum.
  out.Y = float(y * std::cos(t) + p.Z * std::sin(t));
  return out;
}

void OpenGridPreview(TGridEdit& e) {
  const TViewSettings s = ReadViewSettings();
  e.Turn = s.Turn;
  e.Tilt = s.Tilt;
  TWindowRec& w = e.Preview;
  // A preview that is already open is closed first, as its record is about to be given new
  // corners.
  if (w.Background != 0) CloseWindow(w);
  w.X1 = int16_t(ScreenLeft + 4);
  w.X2 = int16_t(w.X1 + 199);
  w.Y1 = int16_t(ScreenTop + 31);
  w.Y2 = int16_t(ScreenTop + 190);
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));  // the band saved under it
  OpenWindow(w);
  DrawGridPreview(e);
}

void CloseGridPreview(TGridEdit& e) {
  if (e.Preview.Background != 0) CloseWindow(e.Preview);
}

void DrawGridPreview(const TGridEdit& e) {
  const TWindowRec& w = e.Preview;
  // The editors call this after each change without asking whether the preview is open.
  if (w.Background == 0) return;
  // A raised panel round the white field, so the preview reads as a window
  // of its own over the relief.
  SetColorMode(platform::kRop2CopyPen, kPanelColour);
  SetFillStyle(1, kPanelColour);
  DrawFilledRect(w.X1, w.Y1, w.X2, w.Y2);
  DrawRaisedFrame(w.X1, w.Y1, w.X2, w.Y2);
  SetColorMode(platform::kRop2CopyPen, 15);
  SetFillStyle(1, 15);
  DrawFilledRect(w.X1 + 4, w.Y1 + 4, w.X2 - 4, w.Y2 - 4);
  DrawSunkenFrame(w.X1 + 4, w.Y1 + 4, w.X2 - 4, w.Y2 - 4);
  const TPreviewFit fit = FitPreview(e);
  SetColorMode(platform::kRop2CopyPen, 0);
  const std::vector<std::vector<size_t>> rows = GridRows(e.Records);
  auto line = [&](const std::vector<size_t>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      int32_t sx = 0, sy = 0;
      ScreenOf(fit, e, e.Records[points[i]], sx, sy);
      if (i == 0)
        MoveToXY(sx, sy);
      else
        LineToXY(sx, sy);
    }
  };
  for (const std::vector<size_t>& r : rows) line(r);
  size_t most = 0;
  for (const std::vector<size_t>& r : rows) most = std::max(most, r.size());
  // Columns are gathered by position within the row, up to the longest row. A row too short for
  // column c is passed over, and the line joins its neighbours directly.
  for (size_t c = 0; c < most; ++c) {
    std::vector<size_t> column;
    for (const std::vector<size_t>& r : rows)
      if (c < r.size()) column.push_back(r[c]);
    line(column);
  }
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

int32_t PickGridPoint(const TGridEdit& e, TElementRec& point) {
  const double scale = ScaleX > 0 ? ScaleX : 1;
  // The radius is at least 10 pixels, turned into world units: at a ScaleX of 4 that is 2.5.
  // Squared distances are compared, which saves the root.
  const double reach = std::max<double>(ToolBoxHalfSize, 10) / scale;
  int32_t found = -1;
  double best = reach * reach;
  for (size_t i = 0; i < e.Records.size(); ++i) {
    const TElementRec& r = e.Records[i];
    if (r.Op != kOpDraw3D) continue;
    const double d = Sq(double(r.X) - point.X) + Sq(double(r.Y) - point.Y);
    // A point exactly on the radius counts, and of two points equally near the later record wins.
    if (d <= best) {
      best = d;
      found = int32_t(i);
    }
  }
  if (found >= 0) point = e.Records[size_t(found)];
  return found;
}

void WriteGridPoint(TGridEdit& e, int32_t index, const TElementRec& p) {
  // An index of -1 from a missed pick, or one past the records, changes neither the memory nor the
  // file.
  if (index < 0 || size_t(index) >= e.Records.size()) return;
  e.Records[size_t(index)] = p;
  if (index > 0 && e.Records[size_t(index) - 1].Op == kOpMove) {
    e.Records[size_t(index) - 1].X = p.X;
    e.Records[size_t(index) - 1].Y = p.Y;
  }
  // The records read past the limit stay as they were in the file.
  std::vector<TElementRec> file = LoadRecordList(kGridFile);
  // The file must hold at least as many records as are copied into it, else the copy would run
  // past its end.
  if (file.size() < e.Records.size()) file.resize(e.Records.size());
  std::copy(e.Records.begin(), e.Records.end(), file.begin());
  SaveRecordList(kGridFile, file);
  e.Changed = true;
}

// --- The editors ------------------------------------------------------------------------

void ChangeGridViewAngles(TGridEdit& e) {
  TViewSettings s = ReadViewSettings();
  float turn = s.Turn, tilt = s.Tilt;
  int16_t projection = 0;
  uint8_t mode = s.DisplayMode, exit = 0;
  RunViewAnglePanel(turn, tilt, projection, mode, exit);
  // On this exit the settings and the preview stay as they are. Otherwise just the two angles are
  // taken over; projection and mode are passed because the panel expects them, and their changes
  // are dropped.
  if (exit == 3) return;
  s.Turn = turn;
  s.Tilt = tilt;
  WriteViewSettings(s);
  e.Turn = turn;
  e.Tilt = tilt;
  DrawGridPreview(e);
}

void MoveGridPoints(TGridEdit& e) {
  int32_t index = -1;
  TElementRec p{};
  while (AskGridPoint(e, kMovePrompt, index, p)) {
    if (index < 0) continue;
    const TElementRec before = p;
    PlacePoint(p);
    // A point put down where it was is not written, so Changed stays unset and the preview is not
    // redrawn.
    if (Coincident2D(PointXY{p.X, p.Y}, PointXY{before.X, before.Y})) continue;
    WriteGridPoint(e, index, p);
    DrawGridPreview(e);
  }
}

void TypeGridHeights(TGridEdit& e) {
  int32_t index = -1;
  TElementRec p{};
  while (AskGridPoint(e, kTypedPrompt, index, p)) {
    if (index < 0) continue;
    PickedMarker(p, kPickedColour);
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, p.X, p.Y);
    float z = p.Z;
    // Both coordinates below -32766 mark a point that has no usable screen position. The dialog is
    // then skipped, z stays equal to p.Z and nothing is written.
    if (!(sx < -32766 && sy < -32766)) {
      // Dialog positions count in cells of 8 by 16 pixels: a point at 100, 240 gives column 13 and
      // row 10. The row is taken 80 pixels higher and kept away from the screen's bottom.
      const int16_t column = int16_t(std::max<int32_t>(sx, 0) / 8 + 1);
      const int16_t row =
          int16_t(std::min<int32_t>(std::max(sy - 80, 0), ScreenBottom - 32) / 16);
      uint8_t exit = 0;
      RunSpinnerDialog(GetText(kHeightText, -16), column, row, 0, z, -9999, 9999, 0.1f, 3, exit);
      // Exit 9 asks for the height to be picked instead of typed; the picker overwrites z.
      if (exit == 9 && ReliefPickers().PickHeight) ReliefPickers().PickHeight(1, 0, z);
    }
    PickedMarker(p, kHighlightColour);
    if (z == p.Z) continue;
    p.Z = z;
    WriteGridPoint(e, index, p);
    DrawGridPreview(e);
  }
}

void StepGridHeights(TGridEdit& e) {
  ClearSpinnerStep();
  int32_t index = -1;
  TElementRec p{};
  while (AskGridPoint(e, kWheelPrompt, index, p)) {
    if (index < 0) continue;
    PickedMarker(p, kPickedColour);
    const float start = p.Z;
    TSection s;
    SectionWindow(s.Window);
    OpenWindow(s.Window);
    DrawSection(e, s, index);
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, p.X, p.Y);
    TWindowRec box{};
    ShowValueBox(box, sx, sy, p.Z);
    // The click that picked the point must not end the stepping at once.
    WaitMouseRelease();
    MouseButtonState = kButtonNone;
    ClearSpinnerStep();
    InputKey = kNoKey;
    do {
      // The record is packed: its height is stepped through a float of its own.
      float z = p.Z;
      if (ApplySpinnerStep(z, e.WheelStep)) {
        // WriteGridPoint has to come before the preview and the section are redrawn, because both
        // read the height from e.Records and not from p. Each step is thus stored at once, and
        // leaving the loop needs no confirmation.
        p.Z = z;
        ShowValueBox(box, sx, sy, p.Z);
        WriteGridPoint(e, index, p);
        DrawGridPreview(e);
        DrawSection(e, s, index);
      }
      TrackMouse();
    } while (MouseButtonState == kButtonNone && InputKey != 59);
    // The click that ended the stepping must not pick the next point.
    WaitMouseRelease();
    if (p.Z != start) WriteGridPoint(e, index, p);
    // The windows are closed in the reverse order of opening. The value box can reach a few pixels
    // into the section's band, and each window keeps the screen that was under it when it opened.
    if (box.Background != 0) CloseWindow(box);
    CloseWindow(s.Window);
    PickedMarker(p, kHighlightColour);
  }
}

}  // namespace zarn
