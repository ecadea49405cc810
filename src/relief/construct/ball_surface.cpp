/*
 * Raises a vault, the cap of an ellipsoid, inside picked contours and shapes its rim with an edge
 * profile. FitVault derives centre, radii and rim width of a new object from the contours,
 * RaiseBall computes the cells, and Kind ties both to the construction frame and its menu. The
 * callbacks share the one record from Values. Marker, outline and panel appear together when the
 * menu is first filled. The outline is XOR and the marker saves the screen beneath it, so the
 * marker is drawn first and restored last.
 */
#include "relief/construct/ball_surface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/surface_properties.h"
#include "platform/canvas.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "foundation/main_window.h"
#include "ui/line_editor.h"
#include "ui/pointer_input.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -968;
constexpr int16_t kSettingsSection = 62;
constexpr int16_t kTitleText = 3108;
constexpr int16_t kHeightText = 1954;
constexpr int16_t kWidthText = 3109;
constexpr int16_t kLimitText = 1969;
constexpr int16_t kCentreText = 1980;
constexpr int16_t kRadiusText = 3107;
constexpr int16_t kValueRow = 6;
constexpr int16_t kOutlineColour = 85;
constexpr int16_t kMarkerColour = 12;
constexpr float kRadiusMin = 0.01f;
constexpr float kRadiusMax = 10000.0f;
constexpr const char* kProfileFile = "VekAR2.TMP";

enum : int32_t {
  kItemHeight = 1, kItemKind, kItemWidth, kItemLimit, kItemCentre, kItemRadiusX, kItemRadiusY
};

#pragma pack(push, 1)
// The settings section as stored, 12 bytes of floats and 3 single bytes without padding; the order
// of the fields is the stored order.
struct TSection62 {
  float Height, Width, LowerLimit;
  uint8_t Kind, Reserved, Mode;
};
#pragma pack(pop)
static_assert(sizeof(TSection62) == 15);

double Sq(double v) { return v * v; }

// The distance from the centre along the ray through (ax, ay) to the
// quarter-ellipse polygon (semi-axes 1 and k0); 0 when no edge is met.
double PolygonDistance(double k0, double ax, double ay) {
  const double len = std::hypot(ax, ay);
  if (len == 0) return 0;
  const double ux = ax / len, uy = ay / len;
  auto point = [k0](int32_t i, double& x, double& y) {
    // Corners lie 3 degrees apart, so the 30 edges reach from 0 to 90 degrees. The caller has to
    // fold its point into this quarter with absolute values.
    const double t = i * 3.0 * std::numbers::pi / 180.0;
    x = std::cos(t);
    y = k0 * std::sin(t);
  };
  for (int32_t i = 0; i < 30; ++i) {
    double x0, y0, x1, y1;
    point(i, x0, y0);
    point(i + 1, x1, y1);
    const double ex = x1 - x0, ey = y1 - y0;
    // The ray runs parallel to this edge and has no single crossing with it.
    const double den = ux * ey - uy * ex;
    if (den == 0) continue;
    // r is the distance along the ray and s the position on the edge, 0 at its start and 1 at its
    // end. With k0 = 1 and the ray along X the first edge gives r = 1 and s = 0, its starting
    // corner.
    const double r = (x0 * ey - y0 * ex) / den;
    const double s = (x0 * uy - y0 * ux) / den;
    if (r >= 0 && s >= 0 && s <= 1) return r;
  }
  return 0;
}

}  // namespace

// A table of steps whose upper bounds belong to the step: 5 gives 0.5, slightly more gives 0.8,
// and beyond 50 it stays at 3.
float DefaultBallWidth(float m) {
  if (m <= 1) return 0.2f;
  if (m <= 2) return 0.3f;
  if (m <= 5) return 0.5f;
  if (m <= 10) return 0.8f;
  if (m <= 20) return 1.3f;
  if (m <= 50) return 2.0f;
  return 3.0f;
}

// Works in two passes: the box of the points gives centre and proportions, then the ellipse is
// enlarged until it covers the drawn points. Contours without a box, or a height not above 0,
// return the untouched default fit.
TVaultFit FitVault(const std::vector<TElementRec>& records, float h) {
  TVaultFit f;
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const TElementRec& r : records) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    if (!any) {
      minX = maxX = r.X;
      minY = maxY = r.Y;
      any = true;
    }
    minX = std::min<double>(minX, r.X);
    maxX = std::max<double>(maxX, r.X);
    minY = std::min<double>(minY, r.Y);
    maxY = std::max<double>(maxY, r.Y);
  }
  // The proportion below divides by the width, and the radii later divide by the height and the
  // half-axis, so none of them may be 0.
  if (!any || maxX <= minX || maxY <= minY || !(h > 0)) return f;
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  const double k0 = (maxY - minY) / (maxX - minX);
  // The factor applied to the unit ellipse. For a 10 by 10 square a corner is 7.071 from the
  // centre while the polygon reaches 1 in that direction, so the factor becomes 7.071. It starts
  // at 1 and can grow but not shrink.
  double s = 1;
  for (const TElementRec& r : records) {
    if (r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    const double ax = std::fabs(r.X - cx), ay = std::fabs(r.Y - cy);
    const double reach = PolygonDistance(k0, ax, ay);
    const double len = std::hypot(ax, ay);
    if (reach > 0 && len > reach) s = std::max(s, len / reach);
  }
  const double a = s, b = s * k0;
  // The radius of a circle from half its chord and its height: b = 4 and h = 2 give (16 + 4) / 4 =
  // 5. The X radius follows in the proportion of the half-axes.
  const double ry = (b * b + double(h) * h) / (2.0 * h), rx = ry * a / b;
  f.CentreX = float(cx);
  f.CentreY = float(cy);
  f.Scale = float(s);
  f.AxisX = float(a);
  f.AxisY = float(b);
  f.Width = DefaultBallWidth(float(std::min(rx, ry)));
  // A radius stays slightly above the height, so the vault is at most about half an ellipsoid and
  // its base plane does not pass the centre.
  f.RadiusX = std::max(float(rx), h + 0.001f);
  f.RadiusY = std::max(float(ry), h + 0.001f);
  return f;
}

// Changes the radii so that the base of the vault keeps its size at a new height. Radii 10 in X
// and 5 in Y with height 2 have base half-axes 8 and 4; at height 4 the radii become 8 and 4, with
// the same base.
void KeepFootprint(float oldHeight, float newHeight, float& radiusX, float& radiusY) {
  const double c = std::sqrt(std::max(0.0, Sq(radiusY) - Sq(radiusY - std::fabs(oldHeight))));
  if (!(c > 0) || !(newHeight > 0)) return;
  // Has to be taken before radiusY is overwritten, since it depends on the old proportion.
  const double cx = c * radiusX / radiusY;
  radiusY = float((Sq(newHeight) + c * c) / (2.0 * newHeight));
  radiusX = float(radiusY * cx / c);
}

namespace {

// The edge profile of the kind at width w (X scaled).
void WriteEdgeProfile(uint8_t kind, float width, bool scaled) {
  WriteStandardProfileTemp(kind, 1.0f, 0.0f);
  // RaiseBall takes the unscaled profile and applies the width itself; the preview draws the file
  // directly and needs the width in its X values. Heights are not scaled in either case.
  if (!scaled) return;
  std::vector<TElementRec> r = LoadRecordList(kProfileFile);
  if (r.size() <= 1) return;
  for (TElementRec& e : r)
    if (e.Op == kOpDraw || e.Op == kOpMove || e.Op == kOpDraw3D) e.X *= width;
  SaveRecordList(kProfileFile, r);
}

// Radii and centre are passed with Y before X, as in ComputeBallSurface and DrawVaultOutline;
// exchanged arguments would compile without complaint.
void RaiseBall(TReliefRaster& raster, uint8_t kind, bool display, float ry, float rx, float cy,
               float cx, float lowerLimit, float width, float h) {
  if (h < 0.001f || rx < 0.001f || ry < 0.001f || raster.Rows.empty()) return;
  // The unit edge profile, its length and step times the width.
  WriteEdgeProfile(kind, width, false);
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileTable(kProfileFile, *profile, 1.0f, 1.0f);
  const double lp = double(profile->Length) * width, sp = double(profile->Step) * width;
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // The loops below run over the vector's size, so it is cut to the number of records in use.
  records.resize(size_t(std::max(count, 0)));
  OpsTwelveToTen(records, count);
  const std::vector<TSpanLine> lines = CollectContourSpans(raster, records, count, box, display);
  if (PendingErrorCode != 0) return;
  const TReliefHeader& hd = raster.Header;
  // The square of a distance beyond the rim. A cell with no nearer edge keeps it, fails the test d
  // < lp and takes the end height of the profile.
  const double start = Sq(lp + 1);
  // The function handed out for the rows reads the records and the profile without changing them
  // and writes into the row it is given; keep it that way when adding to it.
  const bool ok = ComputeSpanLines(raster, lines, [&]() -> TSpanCells {
    return [&](float yf, int16_t* cells, int32_t first, int32_t last) {
      const double y = yf, dy2 = Sq(y - cy);
      for (int32_t i = first; i <= last; ++i) {
        // Cells left out here are filled in by FillRowGaps at the end, so the 2 must be the same
        // in both calls.
        if (!ComputedColumn(i, first, last, 2)) continue;
        const double x = i * double(hd.CellX) + hd.OriginX;
        double d2 = start;
        for (size_t k = 1; k < records.size(); ++k) {
          const TElementRec& p = records[k];
          // An edge runs from the record before to a drawn one. A move makes no edge, so separate
          // contours are not joined by a false one.
          if (p.Op != kOpDraw) continue;
          const TElementRec& q = records[k - 1];
          const double dx = double(p.X) - q.X, dy = double(p.Y) - q.Y, l2 = dx * dx + dy * dy;
          // t is the foot of the perpendicular as a share of the edge. For the edge from (0,0) to
          // (10,0) and a cell at (3,4) it is 0.3 and the squared distance is 16. Outside 0 to 1,
          // or for an edge without length, the distance to the end point counts; in a closed
          // contour the start point is the end of another edge.
          const double t = l2 > 0 ? ((x - q.X) * dx + (y - q.Y) * dy) / l2 : -1;
          const double s = t >= 0 && t <= 1 ? Sq(q.X + t * dx - x) + Sq(q.Y + t * dy - y)
                                            : Sq(p.X - x) + Sq(p.Y - y);
          d2 = std::min(d2, s);
        }
        const double d = std::sqrt(d2);
        double edge = profile->EndHeight;
        if (d < lp && sp > 0)
          edge = profile->Heights[size_t(std::clamp<int32_t>(int32_t(d / sp), 0, kProfileSamples - 1))];
        // X is compressed by ry / rx, which turns the elliptical base into a circle, so one radius
        // is enough for the height.
        const double u = (x - cx) * ry / rx, s = u * u + dy2;
        double v = 0;
        // The height over the base plane: with ry = 5 and h = 2 the centre gives 5 - 3 = 2, and a
        // point 4 away gives 3 - 3 = 0. Farther out the value is held at 0.
        if (s < Sq(ry)) v = std::max(0.0, std::sqrt(Sq(ry) - s) - (double(ry) - h));
        // The rim profile scales the vault but not the lower limit. Cells inside the contours and
        // beyond the base are handed the lower limit alone.
        RaiseCellTo(cells[i], edge * v + lowerLimit, hd.HeightStep);
      }
    };
  });
  if (ok) FillRowGaps(raster, 2);
}

// Static because the callbacks from Kind refer to it after Kind has returned.
TBallSurfaceProps& Values() {
  static TBallSurfaceProps p;
  return p;
}

TWindowRec Panel;
// Stands for the marker and the outline as well as the panel, because Entries shows all three
// together and TakePreviewAway removes them together.
bool PanelOpen = false;

void PreviewEdge(const TBallSurfaceProps& p) {
  if (!PanelOpen) {
    OpenPreviewPanel(Panel);
    PanelOpen = true;
  }
  Values().RadiusX = std::max(p.RadiusX, p.Height + 0.001f);
  Values().RadiusY = std::max(p.RadiusY, p.Height + 0.001f);
  WriteEdgeProfile(p.Shape, p.Value4, true);
  PreviewProfileCurve(kProfileFile, Panel);
}

// Drawing twice with the same values erases the outline, so height, radii and centre may change
// only while it is off. Value6 is the centre's X and Value7 its Y.
void Outline(const TBallSurfaceProps& p) {
  DrawVaultOutline(p.Height, p.RadiusY, p.RadiusX, p.Value7, p.Value6);
}

// The numbered marker 0 at the centre, showing h. It is drawn before the
// outline and taken away after it, so the XOR outline never lies in the
// screen it saves.
void DrawCentreMarker(const TBallSurfaceProps& p) {
  DrawPointMarker(TProfilePointRec{kOpMove, p.Value6, p.Value7}, kMarkerColour, 0, p.Height);
}

// A new centre or height: the outline and the marker go and come back.
void RedrawCentre(const TBallSurfaceProps& p, const std::function<void()>& change) {
  Outline(p);
  RestoreMarkerBackground(0);
  change();
  DrawCentreMarker(p);
  Outline(p);
}

// The menu's company: the profile panel closed, the outline drawn off and
// the marker's screen put back; once only.
void TakePreviewAway(const TBallSurfaceProps& p) {
  if (!PanelOpen) return;
  CloseWindow(Panel);
  Outline(p);
  RestoreMarkerBackground(0);
  PanelOpen = false;
}

// Kinds 4 and 7 share one text, as they share one picture in KindPicture; any value not listed
// falls to the last case.
int16_t KindText(uint8_t kind) {
  switch (kind) {
    case 0: return 101;
    case 1: return 2570;
    case 2: return 3105;
    case 4: case 7: return 2571;
    default: return 2572;
  }
}

const char* KindPicture(uint8_t kind) {
  switch (kind) {
    case 0: return "RelSprung";
    case 1: return "RelLLin";
    case 2: return "_RELLRADIUS";
    case 4: case 7: return "RelLParab";
    default: return "RelLCUBIC";
  }
}

// The menu entry steps through 2, 7, 5, 0, 1 and back to 2. A stored 4 continues like 7, and an
// unlisted value goes to 2.
uint8_t NextKind(uint8_t kind) {
  switch (kind) {
    case 2: return 7;
    case 7: case 4: return 5;
    case 5: return 0;
    case 0: return 1;
    default: return 2;
  }
}


TConstructionKind Kind() {
  TBallSurfaceProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Mode = &p.Mode;
  k.Read = [&p](int32_t n) {
    if (n > 0) {
      if (!ReadBallSurfaceProperties(n, p)) p = TBallSurfaceProps{};
      return;
    }
    // These values stand until ReadSection overwrites them.
    TSection62 s{1.0f, 1.0f, 0.0f, 2, 1, 4};
    ReadSection(kSettingsSection, &s, sizeof s);
    p = TBallSurfaceProps{};
    // A height that is 0 or not finite is refused, and the record's own default stays.
    if (std::isfinite(s.Height) && s.Height != 0) p.Height = s.Height;
    if (std::isfinite(s.LowerLimit)) p.LowerLimit = s.LowerLimit;
    p.Shape = s.Kind;
    p.Value3 = s.Reserved;
    p.Mode = s.Mode;
    // Centre, radii and rim width of a new object come from the picked contours. The height must
    // already be set, because the fit computes the radii from it.
    const TVaultFit f = FitVault(LoadRecordList(kSelectionFile), p.Height);
    p.Value6 = f.CentreX;
    p.Value7 = f.CentreY;
    p.RadiusX = f.RadiusX;
    p.RadiusY = f.RadiusY;
    p.Value4 = f.Width;
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    // Happens on the first filling of the menu; later fillings find the three already shown and
    // must not draw the XOR outline again.
    if (!PanelOpen) {
      PreviewEdge(p);
      DrawCentreMarker(p);
      Outline(p);
    }
    auto set = [&menu](int32_t item, std::string text, const char* icon) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = icon;
    };
    set(kItemHeight, GetText(kHeightText, -20) + " " + ConstructionValueText(p.Height), "RelSpiegRad");
    set(kItemKind, GetText(KindText(p.Shape), -29), KindPicture(p.Shape));
    set(kItemWidth, GetText(kWidthText, -20) + " " + ConstructionValueText(p.Value4), "_RelSpiegelBr");
    set(kItemLimit, GetText(kLimitText, -20) + " " + ConstructionValueText(p.LowerLimit), "GrenzeUnten");
    set(kItemCentre, GetText(kCentreText, -20), "PPosEingabe");
    set(kItemRadiusX, GetText(kRadiusText, -20) + " X " + ConstructionValueText(p.RadiusX), "_ElRadiusX");
    set(kItemRadiusY, GetText(kRadiusText, -20) + " Y " + ConstructionValueText(p.RadiusY), "_ElRadiusY");
    return int32_t(kItemRadiusY);
  };
  k.Choose = [&p](int32_t item, TConstructionRun&) {
    switch (item) {
      case kItemHeight: {
        float h = p.Height;
        ReliefPickers().InputHeightOrPick(GetText(kHeightText, -20), h, kValueRow, 0);
        h = std::clamp(h, 0.01f, 1000.0f);
        // Radii and height change together between erasing and redrawing, so the outline on the
        // screen matches the record before and after.
        RedrawCentre(p, [&p, h] {
          KeepFootprint(p.Height, h, p.RadiusX, p.RadiusY);
          p.Height = h;
        });
        break;
      }
      case kItemKind: p.Shape = NextKind(p.Shape); PreviewEdge(p); break;
      case kItemWidth: {
        uint8_t exit = 0;
        AskRealSpinner(GetText(kWidthText, -20), kValueRow, p.Value4, 0.01f, 1000.0f, 0.5f, exit);
        PreviewEdge(p);
        break;
      }
      case kItemLimit:
        ReliefPickers().InputHeightOrPick(GetText(kLimitText, -20), p.LowerLimit, kValueRow, 0);
        break;
      case kItemCentre: {
        // The point is edited in a copy, so the old centre is still there when RedrawCentre erases
        // the outline.
        TElementRec c{kOpDraw, p.Value6, p.Value7, p.Height};
        EditPointXYZ(c, 0, -1);
        RedrawCentre(p, [&p, &c] {
          p.Value6 = c.X;
          p.Value7 = c.Y;
        });
        break;
      }
      case kItemRadiusX: case kItemRadiusY:
        // The spinner receives a reference to the radius inside the record, and the callback draws
        // from the same record, so a change shows in the next outline.
        RunBallRadiusSpinner(GetText(kRadiusText, -20) + (item == kItemRadiusX ? " X" : " Y"),
                             item == kItemRadiusX ? p.RadiusX : p.RadiusY, [&p] { Outline(p); });
        break;
      default: break;
    }
  };
  // The preview, the outline and the marker go before the relief is
  // computed and redrawn: drawn off afterwards, the XOR outline would stay
  // on the new relief and the marker's saved screen would put a patch of
  // the old one back.
  k.Accept = [&p](TConstructionRun&) {
    TakePreviewAway(p);
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    RaiseBall(raster, p.Shape, run.Show, p.RadiusY, p.RadiusX, p.Value7, p.Value6, p.LowerLimit,
              p.Value4, p.Height);
  };
  k.Write = [&p] {
    // The values last used become the starting values of the next new object.
    const TSection62 s{p.Height, p.Value4, p.LowerLimit, p.Shape, p.Value3, p.Mode};
    WriteSection(kSettingsSection, &s, sizeof s);
    WriteBallSurfaceProperties(kSelectionFile, p);
  };
  return k;
}

}  // namespace

void DrawVaultOutline(float h, float ry, float rx, float cy, float cx) {
  if (!(rx > 0) || !(ry > 0) || h == 0) return;
  // Half the size of the base in Y, from the radius and the height: 5 and 2 give 4. The sign of
  // the height does not matter here.
  const double l = std::sqrt(std::max(0.0, Sq(ry) - Sq(ry - std::fabs(h))));
  const double o = l * rx / ry;
  SetColorMode(platform::kRop2XorPen, kOutlineColour);
  // m is the number of chords per radian and grows with the size on the screen. With l * ScaleY =
  // 50 it is 10, giving 62 steps up to an angle of 6.2; the line after the loop closes the rest.
  // The limits 1 and 28 keep small outlines round enough and large ones quick.
  const double m = std::clamp(l * ScaleY / 5.0, 1.0, 28.0);
  const int32_t steps = std::max<int32_t>(int32_t(std::nearbyint(2 * std::numbers::pi * m)) - 1, 3);
  MoveToWorld(float(cx + o), float(cy));
  for (int32_t i = 1; i <= steps; ++i) {
    const double t = i / m;
    LineToWorld(float(cx + o * std::cos(t)), float(cy + l * std::sin(t)));
  }
  LineToWorld(float(cx + o), float(cy));
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, cx, cy);
  SetLineStyle(4, 0xF18F, 1);
  // The cross lines leave 20 pixels free on each side of the centre and run to the edges of the
  // drawing area.
  DrawLine(sx + 20, sy, ScreenRight, sy);
  DrawLine(sx - 20, sy, ScreenLeft, sy);
  DrawLine(sx, sy + 20, sx, ScreenBottom);
  DrawLine(sx, sy - 20, sx, ScreenTop);
  SetLineStyle(0, 0, 1);
  ResetWriteMode();
}

void ComputeBallSurface(uint8_t kind, uint8_t, uint8_t mode, uint8_t display, float radiusY,
                        float radiusX, float centreY, float centreX, float lowerLimit,
                        float width, float h) {
  // Tested before a raster is created, so values too small leave the relief as it is.
  if (h < 0.001f || radiusX < 0.001f || radiusY < 0.001f) return;
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    RaiseBall(raster, kind, display != 0, radiusY, radiusX, centreY, centreX, lowerLimit, width,
              h);
  ReliefRasterFinish(raster, keep, mode);
}

// Expects the outline to be on the screen and leaves it there. The outline calls therefore come in
// pairs around each change of the radius.
void RunBallRadiusSpinner(const std::string& caption, float& radius,
                          const std::function<void()>& outline) {
  TSpinnerRec s;
  // The spinner opens with the held value, but the radius itself stays as it was until a change or
  // a typed value.
  s.Value = std::clamp(radius, kRadiusMin, kRadiusMax);
  s.Min = kRadiusMin;
  s.Max = kRadiusMax;
  s.Step = 1.0f;
  s.Decimals = 3;
  TMenuRec place;
  PlaceConstructionMenu(place);
  // "|": the window without OK and Cancel; Enter, a click beside it or the
  // right button end it.
  OpenSpinnerCaptioned(int16_t(place.X / 8), kValueRow, "|" + caption, s);
  // The click that chose the menu entry must not end the spinner.
  WaitMouseRelease();
  ClearKeyQueue();
  float shown = s.Value;
  while (s.Result == 0) {
    SpinnerStep(s, true);
    if (s.Value == shown) continue;
    shown = s.Value;
    outline();
    radius = std::clamp(s.Value, kRadiusMin, kRadiusMax);
    outline();
  }
  CloseWindow(s.Window);
  // Erases with the last radius shown, because a typed value may still replace it below; the final
  // call draws the result.
  outline();
  // Cancel keeps the value the spinner reports; a typed expression that
  // evaluates is taken, held to the spinner's range.
  if (s.Result != kExitCancel && !s.Text.empty()) {
    int16_t error = 0;
    const float typed = EvalNumberInput(s.Text, error);
    if (error == 0 && std::isfinite(typed)) radius = std::clamp(typed, kRadiusMin, kRadiusMax);
  }
  outline();
}

void BallSurfaceCommand(uint8_t newObject) {
  RunConstructionCommand(Kind(), newObject);
  // Cleans up when the command ended without Accept; after Accept it finds the panel closed and
  // does nothing.
  TakePreviewAway(Values());
}

// Read puts nothing on the screen, since panel, marker and outline first appear when the menu is
// filled.
void RecomputeBallSurface(int32_t n) { RunRecomputeFrame(Kind(), n); }

}  // namespace zarn
