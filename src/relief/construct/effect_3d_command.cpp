/*
 * Plugs the 3D effect into the shared construction frame as a set of callbacks around one static
 * Run: Read fills it, the menu entries show it, the choices edit it, the kernel computes from it
 * and Write stores it. Depth and angles are edited in a spinner panel with a wireframe preview,
 * drawn from the contours for forms 0 and 1 and from a cut of the current relief for form 2. A
 * preview erases its predecessor by redrawing the drawing beneath it, so each dialog keeps the
 * last screen rectangle between calls. The recompute uses the same callbacks without the menu
 * entries.
 */
#include "relief/construct/effect_3d_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/texts.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/effect_3d.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/spinner_panel.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kEffect3DCode = -973;
constexpr uint8_t kNormalColour = 17, kNotApplicable = 19;
constexpr int16_t kPreviewColour = 12;
constexpr uint8_t kReliefView = 7;
constexpr const char* kSelection = "VekAR1.TMP";
// Scratch file of the form 2 preview: the part of the relief inside the contours is written here
// and loaded back as a raster.
constexpr const char* kCutFile = "RELAR2.BAK";

// The values of the run in progress and whether the selection is closed.
struct TEffect3DRun {
  TEffect3DProps p;
  // Only the menu looks at this: while it is false, the form entry is marked as not applicable and
  // choosing it does nothing.
  bool closed = true;
};
TEffect3DRun Run;

std::string Compact(float v) {
  std::string s;
  RealToText(0, 3, s, v);
  return s;
}

std::string FormName(int16_t form) {
  return GetText(form == 0 ? 3396 : form == 1 ? 1734 : 697, -39);
}

// A screen rectangle of the drawing area; empty when x1 > x2.
struct TScreenBox {
  // The default corners are already the empty box, so a fresh TScreenBox also means that no
  // wireframe has been drawn yet.
  int32_t x1 = 1, y1 = 1, x2 = 0, y2 = 0;
  bool Empty() const { return x1 > x2 || y1 > y2; }
};

// The screen box of the world box grown by `grow` pixels and limited to the
// drawing area; empty when it lies wholly outside.
TScreenBox ScreenBoxOf(double wx1, double wy1, double wx2, double wy2, int32_t grow) {
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  WorldToScreen32(ax, ay, float(wx1), float(wy1));
  WorldToScreen32(bx, by, float(wx2), float(wy2));
  // The two world corners can swap their order on the screen, so each axis is sorted before the
  // margin is added.
  TScreenBox s{std::min(ax, bx) - grow, std::min(ay, by) - grow, std::max(ax, bx) + grow,
               std::max(ay, by) + grow};
  if (s.x2 < ScreenLeft || s.x1 > ScreenRight || s.y2 < ScreenTop || s.y1 > ScreenBottom)
    return TScreenBox{};
  s.x1 = std::max<int32_t>(s.x1, ScreenLeft);
  s.y1 = std::max<int32_t>(s.y1, ScreenTop);
  s.x2 = std::min<int32_t>(s.x2, ScreenRight);
  s.y2 = std::min<int32_t>(s.y2, ScreenBottom);
  return s;
}

// Redraws the drawing within the union of the new and the old rectangle,
// so that the old wireframe disappears, and remembers the new one.
void RedrawUnder(const TScreenBox& now, TScreenBox& before) {
  // With the old box 10,10 to 50,50 and the new one 30,20 to 80,60, the area redrawn is 10,10 to
  // 80,60. The union must be taken before the old box is overwritten.
  TScreenBox u = now;
  if (!before.Empty()) {
    u.x1 = std::min(u.x1, before.x1);
    u.y1 = std::min(u.y1, before.y1);
    u.x2 = std::max(u.x2, before.x2);
    u.y2 = std::max(u.y2, before.y2);
  }
  before = now;
  IntersectClip(u.x1, u.y1, u.x2, u.y2);
  RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  // The clip is set again so that the wireframe drawn next stays inside the same rectangle,
  // whatever clip the redraw left behind. The callers lift it with SetFullViewPort when they have
  // finished drawing.
  IntersectClip(u.x1, u.y1, u.x2, u.y2);
}

// A move-to or a model point starts a new line and the other records continue it, so the five
// records of a quadrilateral give four edges. Depth is simply dropped: the turned X and Y are the
// picture.
void DrawWire(const std::vector<TElementRec>& model) {
  SetColorMode(platform::kRop2CopyPen, kPreviewColour);
  for (const TElementRec& r : model) {
    if (r.Op == kModelSeparator) continue;
    if (r.Op == 11 || r.Op == kModelPoint)
      MoveToWorld(r.X, r.Y);
    else
      LineToWorld(r.X, r.Y);
  }
}

// The prism preview: the walls at the depth, turned and tilted with the
// flip, without face, levelling or scale.
std::vector<TElementRec> PrismPreview(const std::vector<TElementRec>& kept, float D, float A,
                                      float B) {
  // The centre is taken from the model before it is turned, and the turning works in place on a
  // model built anew for each call, so angles never add up from one preview to the next.
  std::vector<TElementRec> model = BuildEffect3DWalls(kept, D, false);
  TElementRec box[2], centre;
  Effect3DBox(model, box, centre);
  RotateModel(model, int32_t(model.size()), centre, A, B, true);
  return model;
}

void DrawPrismPreview(const std::vector<TElementRec>& model, TScreenBox& before) {
  if (model.empty()) return;
  float x1 = model[0].X, y1 = model[0].Y, x2 = x1, y2 = y1;
  for (const TElementRec& r : model) {
    const float x = r.X, y = r.Y;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  const TScreenBox now = ScreenBoxOf(x1, y1, x2, y2, 2);
  // A wireframe wholly outside the drawing area leaves both the screen and the remembered box
  // alone, so the old wireframe is still erased by the next one that is visible.
  if (now.Empty()) return;
  RedrawUnder(now, before);
  DrawWire(model);
  SetFullViewPort();
}

// The spinner-field loop shared by both dialogs: the preview is redrawn
// whenever a field changes; OK takes D, A and B.
template <typename Preview>
void RunFieldsWithPreview(std::array<TSpinnerItemRec, 3>& items, Preview preview) {
  // The panel window is closed after each change and opened again after the next preview, so the
  // preview never has to draw around it. The items keep their values between passes because they
  // belong to the caller.
  TWindowRec window;
  const int16_t lastColumn = int16_t(ScreenLastColumn / 8);
  SetUpSpinnerPanel(int16_t(lastColumn - 24), int16_t(lastColumn - 1), 4, GetText(3392, -39),
                    window, items);
  uint8_t result = kPanelValueChanged;
  do {
    preview(items[0].Value, items[1].Value, items[2].Value);
    ViewInterrupt = 0;
    DrawSpinnerPanelWindow(items, window, GetText(3392, -39));
    RunSpinnerPanel(items, result);
    CloseWindow(window);
  } while (result == kPanelValueChanged);
  if (result == kPanelAccepted) {
    Run.p.Depth = items[0].Value;
    Run.p.Turn = items[1].Value;
    Run.p.Tilt = items[2].Value;
  }
  // Run.p changes only on OK, so this last preview shows the accepted values after OK and brings
  // back the earlier ones after a cancel.
  preview(Run.p.Depth, Run.p.Turn, Run.p.Tilt);
}

// The order depth, turn, tilt is fixed: RunFieldsWithPreview reads the items back by index. Stored
// values are limited for display only, so a depth of -5 left by form 2 opens as 0.01 in the prism
// dialog and is replaced in Run.p only on OK.
std::array<TSpinnerItemRec, 3> DialogItems(float dMin, float dMax, float dStep, float aStep) {
  std::array<TSpinnerItemRec, 3> items;
  const float values[3] = {Run.p.Depth, Run.p.Turn, Run.p.Tilt};
  const float mins[3] = {dMin, -180, -180}, maxs[3] = {dMax, 180, 180};
  const float steps[3] = {dStep, aStep, aStep};
  for (size_t i = 0; i < 3; ++i) {
    items[i].Value = std::clamp(values[i], mins[i], maxs[i]);
    items[i].Min = mins[i];
    items[i].Max = maxs[i];
    items[i].Step = steps[i];
    items[i].Caption = GetText(int16_t(3393 + i), -20);
    items[i].Decimals = 3;
  }
  return items;
}

void PrismDialog() {
  const std::vector<TElementRec> records = LoadEffect3DSelection();
  // One segment takes two records, so with fewer there is nothing to extrude and no dialog opens.
  if (records.size() < 2) return;
  const std::vector<TElementRec> kept = KeepContourRecords(records, int32_t(records.size()));
  auto items = DialogItems(0.01f, 1000, 0.5f, 5);
  TScreenBox before;
  RunFieldsWithPreview(items, [&](float D, float A, float B) {
    DrawPrismPreview(PrismPreview(kept, D, A, B), before);
  });
}

// Here the depth value is a factor on the heights, not a length: 0 flattens the surface and a
// negative value turns it upside down, hence the range of -1000 to 1000. The cut and its
// quadrilaterals are made once, and each preview only scales and turns copies of them.
void ReliefTurnDialog() {
  std::vector<TElementRec> records = LoadEffect3DSelection();
  const int32_t count = int32_t(records.size());
  TReliefStampServices& services = ReliefStampServices();
  // A closed triangle already takes four records, a move-to and three draws. The cutting service
  // is a replaceable hook and may be unset, in which case there is no dialog.
  if (count < 4 || !services.CutByContours) return;
  TPointBoxRec box{};
  ElementBufferBox(records, count, box);
  services.CutByContours(CurrentReliefName(), kCutFile, records, 1, box, count);
  TReliefRaster cut;
  LoadRasterFile(kCutFile, cut);
  if (!cut.HasRows()) return;
  if (services.Resample) services.Resample(cut, 0.2f);
  TElementRec frame[2];
  ReliefFrame(cut.Header, frame, true);
  TElementRec centre{};
  centre.X = (frame[0].X + frame[1].X) / 2;
  centre.Y = (frame[0].Y + frame[1].Y) / 2;
  centre.Z = (frame[0].Z + frame[1].Z) / 2;
  const std::vector<TElementRec> quads = ReliefQuadrilaterals(cut);
  // The quadrilaterals and the frame hold all that the preview needs, so the raster can go before
  // the dialog starts.
  FreeRaster(cut);
  auto items = DialogItems(-1000, 1000, 0.1f, 2);
  TScreenBox before;
  RunFieldsWithPreview(items, [&](float D, float A, float B) {
    std::vector<TElementRec> corners;
    // The bits of k pick the low or high end of X, Y and Z; k = 5 gives high X, low Y and high Z.
    // Turning these eight corners gives the area to redraw before a single quadrilateral has been
    // turned.
    for (int k = 0; k < 8; ++k) {
      TElementRec c{};
      c.Op = kModelPoint;
      c.X = (k & 1) ? frame[1].X : frame[0].X;
      c.Y = (k & 2) ? frame[1].Y : frame[0].Y;
      c.Z = ((k & 4) ? frame[1].Z : frame[0].Z) * D;
      corners.push_back(c);
    }
    RotateModel(corners, 8, centre, A, B, false);
    float x1 = corners[0].X, y1 = corners[0].Y, x2 = x1, y2 = y1;
    for (const TElementRec& c : corners) {
      const float x = c.X, y = c.Y;
      x1 = std::min(x1, x);
      x2 = std::max(x2, x);
      y1 = std::min(y1, y);
      y2 = std::max(y2, y);
    }
    const TScreenBox now = ScreenBoxOf(x1, y1, x2, y2, 8);
    if (now.Empty()) return;
    RedrawUnder(now, before);
    std::vector<TElementRec> quad(5);
    for (size_t q = 0; q + 5 <= quads.size(); q += 5) {
      // Scaling and turning work in place, so they get a scratch copy; done on quads itself, every
      // preview would start from the result of the one before.
      std::copy_n(quads.begin() + std::ptrdiff_t(q), 5, quad.begin());
      for (TElementRec& r : quad) r.Z *= D;
      RotateModel(quad, 5, centre, A, B, false);
      DrawWire(quad);
    }
    SetFullViewPort();
  });
}

// The loaded records are copied into a TElementArray because that is what the closure test takes.
// Pen-up links are already move-tos by then and do not count as lines of a contour.
bool SelectionClosed() {
  TElementArray array;
  const std::vector<TElementRec> records = LoadEffect3DSelection();
  array.Count = array.Capacity = int32_t(records.size());
  array.Records = std::make_unique<TElementRec[]>(records.size());
  std::copy(records.begin(), records.end(), array.Records.get());
  return ContoursClosed(array);
}

// The slot numbers are the item numbers that Choose switches on, and the return value is the last
// slot used. An entry coloured as not applicable must also be ignored by Choose.
int32_t Entries(TMenuRec& menu, const TConstructionRun&) {
  const TEffect3DProps& p = Run.p;
  menu.Items[1] = GetText(3399, -39) + ":" + FormName(p.Form);
  menu.Icons[1] = "_EFF3DFORM";
  menu.Colours[1] = Run.closed ? kNormalColour : kNotApplicable;
  menu.Items[2] = GetText(3392, -39);
  menu.Icons[2] = "_EFF3DEING";
  menu.Colours[2] = kNormalColour;
  menu.Items[3] = GetText(3400, -39) + ":" + GetText(p.Position == 0 ? 3397 : 3398, -39);
  menu.Icons[3] = "_EFF3DLAGE";
  menu.Colours[3] = kNormalColour;
  menu.Items[4] = GetText(712, -39) + "Z:" + Compact(p.Scale);
  menu.Icons[4] = "_EFF3DSKAL";
  menu.Colours[4] = p.Form == 2 ? kNotApplicable : kNormalColour;
  menu.Items[5] = GetText(1969, -39) + ":" + Compact(p.LowerLimit);
  menu.Icons[5] = "GrenzeUnten";
  menu.Colours[5] = kNormalColour;
  return 5;
}

void Choose(int32_t item, TConstructionRun&) {
  TEffect3DProps& p = Run.p;
  switch (item) {
    case 1:
      // Steps through 0, 1, 2 and back to 0; a stored form above 2 also returns to 0.
      if (Run.closed) p.Form = int16_t(p.Form >= 2 ? 0 : p.Form + 1);
      break;
    case 2:
      if (p.Form == 2)
        ReliefTurnDialog();
      else
        PrismDialog();
      break;
    case 3: p.Position = int16_t(1 - p.Position); break;
    case 4:
      if (p.Form != 2) {
        uint8_t exit = 0;
        AskRealSpinner(GetText(712, -39) + "Z", 6, p.Scale, 0.01f, 10, 0.1f, exit);
      }
      break;
    case 5: ReliefPickers().InputHeightOrPick(GetText(1969, -39), p.LowerLimit, 6, 1); break;
    default: break;
  }
}

TConstructionKind Effect3DKind() {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kEffect3DCode);
  kind.Title = GetText(2366, -39);
  kind.Shape = kNotEmptyShape;
  kind.Op12Mode = 1;
  kind.Join = TPenUpJoin::kAfterRaster;
  // Points into the static Run, so it stays valid after this function returns, and also when Read
  // replaces the whole of Run.p.
  kind.Mode = &Run.p.Mode;
  kind.Read = [](int32_t n) {
    if (n > 0) {
      // Reset first, so that a value the read does not supply cannot carry over from the object
      // handled before.
      Run.p = TEffect3DProps{};
      ReadEffect3DProperties(n, Run.p);
      Run.closed = true;
      return;
    }
    Run.p = NewEffect3DValues();
  };
  kind.Entries = [](TMenuRec& menu, const TConstructionRun& run) {
    // With a negative object number the closure test is skipped and Run.closed stays as it is.
    if (run.ObjectNumber >= 0) {
      // Open contours give walls only.
      Run.closed = SelectionClosed();
      if (!Run.closed) Run.p.Form = 0;
    }
    return Entries(menu, run);
  };
  kind.Choose = Choose;
  kind.Kernel = [](TReliefRaster& raster, TConstructionRun& run) {
    const TEffect3DProps& p = Run.p;
    // The kernel takes the tilt before the turn and the depth last, while the previews take depth,
    // turn, tilt. All are floats, so a swapped pair would still compile.
    FillEffect3D(raster, p.Form, uint8_t(p.Position), run.Show ? 1 : 0, p.LowerLimit, p.Scale,
                 p.Tilt, p.Turn, p.Depth);
  };
  kind.Write = [] { WriteEffect3DProperties(kSelection, Run.p); };
  return kind;
}

}  // namespace

// Read returns to these values for every number of 0 or less, so a new object does not inherit the
// settings of the previous run.
TEffect3DProps NewEffect3DValues() {
  TEffect3DProps p;
  p.Scale = 0.2f;
  p.LowerLimit = 0;
  p.Mode = 0;
  p.Depth = 1;
  p.Turn = 10;
  p.Tilt = 35;
  p.Form = 0;
  p.Position = 0;
  return p;
}

void Effect3DCommand(uint8_t newObject) { RunConstructionCommand(Effect3DKind(), newObject); }

void RecomputeEffect3D(int32_t n) {
  TConstructionKind kind = Effect3DKind();
  // The recompute does not test closure: a stored form is computed as it is.
  kind.Entries = nullptr;
  RunRecomputeFrame(kind, n);
}

}  // namespace zarn
