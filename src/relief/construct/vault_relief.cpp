/*
 * Raises a vault over the area inside a contour: a cell's height comes from a profile table, read
 * at the cell's share of the way from the contour to the crown lines and multiplied by the crown's
 * factor there. RaiseVault loads both line sets and the profile, then has VaultHeightAt evaluated
 * along the contour's spans. The interactive command describes itself through Kind() to the shared
 * construction frame and keeps its state in one static run record. The contour travels in the
 * selection file and the crown in VekAR3.TMP, so both must be filled before RaiseVault runs.
 */
#include "relief/construct/vault_relief.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/z_course.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/relief_properties.h"
#include "platform/audio.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -982;
constexpr int16_t kTitleText = 3106;
constexpr int16_t kHeightText = 1954;
constexpr int16_t kWidthText = 703;
constexpr int16_t kDistanceText = 1030;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kStepText = 1974;
constexpr int16_t kCrownText = 2133;
constexpr int16_t kSelectCrownText = 699;
constexpr int16_t kValueRow = 6;
constexpr const char* kCrownFile = "VekAR3.TMP";
constexpr const char* kSavedContour = "VekAR2.TMP";
// Same file name as kSavedContour. A contour kept there has to be renamed back before a profile is
// written, or the profile would replace it.
constexpr const char* kProfileFile = "VekAR2.TMP";
// A squared distance: its root is just under 9999, the reach of NearestCrossing measured from P.
constexpr double kFarSq = 99980000.0;
// Stands for "no line found" when the two spans of kVaultBetter are compared.
constexpr double kNone = 10000.0;
constexpr int16_t kFreeColour = 11;
constexpr int16_t kOutlineColour = 13;
constexpr uint16_t kWriteErrorText = 8;

// Numbering starts at 1 because the values index the menu's Items and Icons directly; the last one
// is also what Entries returns, so a new item belongs before it or has to be returned instead.
enum : int32_t {
  kItemHeight = 1, kItemWidth, kItemKind, kItemDistance, kItemBase, kItemStep, kItemCrown
};

double Sq(double v) { return v * v; }

struct TPoint {
  double X, Y;
};

// Record i ends an edge that starts at record i - 1, hence the test for i > 0, which callers rely
// on before they read i - 1.
bool IsEdgeEnd(const std::vector<TElementRec>& r, size_t i) {
  return i > 0 && (r[i].Op == kOpDraw || r[i].Op == kOpDraw3D);
}

// Whether X is visible from P: no contour edge crosses P-X farther than a
// thousandth of |PX| from P and nearer to P than X.
bool Visible(const std::vector<TElementRec>& contour, TPoint p, TPoint x) {
  const double ux = x.X - p.X, uy = x.Y - p.Y;
  const double len = std::hypot(ux, uy);
  if (len == 0) return true;
  for (size_t i = 1; i < contour.size(); ++i) {
    if (!IsEdgeEnd(contour, i)) continue;
    const TElementRec &a = contour[i - 1], &b = contour[i];
    const double ex = double(b.X) - a.X, ey = double(b.Y) - a.Y;
    const double den = ux * ey - uy * ex;
    // Parallel edges have no single crossing and would divide by zero; an edge lying along P-X
    // therefore never hides X.
    if (den == 0) continue;
    const double wx = a.X - p.X, wy = a.Y - p.Y;
    // Solves P + lambda * (X - P) = A + s * (B - A) by cross products; s within 0 to 1 means that
    // the crossing lies on the edge itself.
    const double lambda = (wx * ey - wy * ex) / den, s = (wx * uy - wy * ux) / den;
    if (s < 0 || s > 1) continue;
    const double d = lambda * len;
    // The slack at both ends keeps the edge that X lies on, or one that P touches, from counting
    // as an obstacle. With |PX| = 10, crossings between 0.01 and 9.999999 from P block the view.
    if (d > len / 1000.0 && d < len - 1e-6) return false;
  }
  return true;
}

// The crossing of the line through A and P with the edges of the list that
// lies nearest to P (either side), within the far limit; with the edge's
// interpolated Z. False when none.
bool NearestCrossing(const std::vector<TElementRec>& list, TPoint a, TPoint p, TPoint& hit,
                     double& z, const std::vector<TElementRec>* visibleIn) {
  const double ux = p.X - a.X, uy = p.Y - a.Y;
  double best = kFarSq;
  bool found = false;
  for (size_t i = 1; i < list.size(); ++i) {
    if (!IsEdgeEnd(list, i)) continue;
    const TElementRec &u = list[i - 1], &v = list[i];
    const double ex = double(v.X) - u.X, ey = double(v.Y) - u.Y;
    const double den = ux * ey - uy * ex;
    if (den == 0) continue;
    const double wx = u.X - a.X, wy = u.Y - a.Y;
    const double lambda = (wx * ey - wy * ex) / den, s = (wx * uy - wy * ux) / den;
    if (s < 0 || s > 1) continue;
    const TPoint h{a.X + lambda * ux, a.Y + lambda * uy};
    const double d = Sq(h.X - p.X) + Sq(h.Y - p.Y);
    // Tested before visibility, because Visible walks the whole contour again and is needed just
    // for a candidate that would win.
    if (!(d < best)) continue;
    if (visibleIn && !Visible(*visibleIn, p, h)) continue;
    best = d;
    hit = h;
    z = u.Z + s * (double(v.Z) - u.Z);
    found = true;
  }
  return found;
}

// The nearest visible point of the contour.
bool NearestContourPoint(const std::vector<TElementRec>& contour, TPoint p, TPoint& x) {
  double best = 1e300;
  bool found = false;
  auto consider = [&](TPoint c) {
    const double d = Sq(c.X - p.X) + Sq(c.Y - p.Y);
    if (d < best && Visible(contour, p, c)) {
      best = d;
      x = c;
      found = true;
    }
  };
  for (size_t i = 0; i < contour.size(); ++i) {
    const TElementRec& b = contour[i];
    if (b.Op == kOpMove) {
      consider({b.X, b.Y});
      continue;
    }
    if (!IsEdgeEnd(contour, i)) continue;
    const TElementRec& a = contour[i - 1];
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l2 = dx * dx + dy * dy;
    // Position of the perpendicular foot along the edge. An edge without length gets -1, so its
    // end point is taken without a division by zero.
    const double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : -1;
    // Outside the edge just the end B is offered; the start was already offered as the end of the
    // edge before or as the move. For A (0,0), B (10,0) and P (12,3), t is 1.2 and B is the
    // candidate.
    if (t >= 0 && t <= 1)
      consider({a.X + t * dx, a.Y + t * dy});
    else
      consider({b.X, b.Y});
  }
  return found;
}

}  // namespace

// Turns the Z of crown records into height factors: plain draws count 1, and a move takes the Z of
// the record after it unless that is a plain draw or missing. A move with Z 0 before a 3D draw
// with Z 0.8 becomes 0.8, so the first stretch starts at its end's factor and not at 0.
std::vector<TElementRec> CrownFactors(const std::vector<TElementRec>& records) {
  std::vector<TElementRec> out = records;
  for (size_t i = 0; i < out.size(); ++i) {
    TElementRec& r = out[i];
    if (r.Op == kOpDraw) {
      r.Z = 1.0f;
    } else if (r.Op == kOpMove) {
      const bool next = i + 1 < records.size();
      r.Z = next && records[i + 1].Op != kOpDraw ? records[i + 1].Z : 1.0f;
    }
  }
  return out;
}

// Returns the height above the base, and 0 where there is no crown or no usable line to the
// contour. d1 is the distance from the contour point X to P and d2 the full span from the contour
// to the crown, so d1 / d2 runs from 0 at the outline towards 1 at the crown.
double VaultHeightAt(const TVaultLines& lines, const TProfileTableRec& profile,
                     uint8_t distanceMode, double px, double py) {
  const std::vector<TElementRec>& crown = lines.Crown;
  const std::vector<TElementRec>& contour = lines.Contour;
  if (crown.empty()) return 0;
  const TPoint p{px, py};
  // C, the nearest crown point, and its factor.
  TPoint c{crown[0].X, crown[0].Y};
  double f = crown[0].Z;
  double best = Sq(c.X - px) + Sq(c.Y - py);
  for (size_t i = 1; i < crown.size(); ++i) {
    const TElementRec& b = crown[i];
    TPoint cand{b.X, b.Y};
    double factor = b.Z;
    if (b.Op != kOpMove) {
      const TElementRec& a = crown[i - 1];
      const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / l2 : -1;
      if (t >= 0 && t <= 1) {
        cand = {a.X + t * dx, a.Y + t * dy};
        // The factor runs linearly along the crown segment: halfway between 0.5 and 1 it is 0.75.
        factor = a.Z + t * (double(b.Z) - a.Z);
      }
    }
    const double d = Sq(cand.X - px) + Sq(cand.Y - py);
    if (d < best) {
      best = d;
      c = cand;
      f = factor;
    }
  }
  double d1 = 0, d2 = 0;
  TPoint x{};
  double unused = 0;
  switch (distanceMode) {
    case kVaultAlongCrown:
      // The line from the nearest crown point C through P fixes the contour point, which must also
      // be visible from P.
      if (!NearestCrossing(contour, c, p, x, unused, &contour)) return 0;
      d1 = std::hypot(x.X - px, x.Y - py);
      d2 = std::hypot(c.X - x.X, c.Y - x.Y);
      break;
    // Tries two lines through P, one from the nearest crown point and one from the nearest visible
    // contour point, and keeps the one with the shorter span. The second meets the crown at
    // another point, so it brings its own factor f2.
    case kVaultBetter: {
      TPoint x1{}, x2{}, c2{};
      double f2 = f;
      const double e1 = NearestCrossing(contour, c, p, x1, unused, &contour)
                            ? std::hypot(c.X - x1.X, c.Y - x1.Y) : kNone;
      double e2 = kNone;
      if (NearestContourPoint(contour, p, x2) && NearestCrossing(crown, x2, p, c2, f2, nullptr))
        e2 = std::hypot(c2.X - x2.X, c2.Y - x2.Y);
      if (e1 >= e2) {
        // Here e1 is at least e2, so this means that neither line gave a span below kNone.
        if (e2 >= kNone) return 0;
        x = x2;
        d2 = e2;
        f = f2;
      } else {
        x = x1;
        d2 = e1;
      }
      d1 = std::hypot(x.X - px, x.Y - py);
      break;
    }
    default:
      if (!NearestContourPoint(contour, p, x)) return 0;
      d1 = std::hypot(x.X - px, x.Y - py);
      // The span is the sum of both distances and may bend at P, so d1 / d2 cannot pass 1 and
      // reaches it when P lies on the crown.
      d2 = d1 + std::hypot(px - c.X, py - c.Y);
      break;
  }
  // Guards the division below when contour and crown point fall together.
  if (d2 <= 0) return 0;
  const double t = d1 / d2;
  if (t >= 1) return double(profile.EndHeight) * f;
  // A table of length 0 takes its first height.
  int32_t k = 0;
  // The share is scaled to the profile's length and cut down to a table index. With d1 = 2, d2 =
  // 8, Length 8 and Step 0.5, the index is 0.25 * 8 / 0.5 = 4. The clamp keeps a long profile
  // inside the table.
  if (profile.Step > 0)
    k = std::clamp<int32_t>(int32_t(t * profile.Length / profile.Step), 0, kProfileSamples - 1);
  return double(profile.Heights[size_t(k)]) * f;
}

void RaiseVault(TReliefRaster& raster, uint8_t profileKind, uint8_t distanceMode,
                float profileHeight, float profileWidth, float base, uint8_t step, bool show) {
  if (raster.Rows.empty()) return;
  // Has to come before the load below, which reads the table from the work file.
  WriteStandardProfileTemp(profileKind, profileHeight, profileWidth);
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileTable(kProfileFile, *profile, 1.0f, 1.0f);
  TVaultLines lines;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(lines.Contour, box, count);
  lines.Contour.resize(size_t(std::max(count, 0)));
  OpsTwelveToTen(lines.Contour, count);
  {
    // A crown longer than kFillRecordsMax is cut off at that count, before the factors are
    // derived.
    std::vector<TElementRec> crown = LoadRecordList(kCrownFile);
    if (crown.size() > size_t(kFillRecordsMax)) crown.resize(size_t(kFillRecordsMax));
    lines.Crown = CrownFactors(crown);
  }
  const std::vector<TSpanLine> spans = CollectContourSpans(raster, lines.Contour, count, box, show);
  if (PendingErrorCode != 0) return;
  const TReliefHeader& h = raster.Header;
  // A step of 0 counts as 1, which computes without gaps.
  const int32_t k = std::max<int32_t>(step, 1);
  const bool ok = ComputeSpanLines(raster, spans, [&]() -> TSpanCells {
    return [&](float y, int16_t* cells, int32_t first, int32_t last) {
      for (int32_t i = first; i <= last; ++i) {
        if (!ComputedColumn(i, first, last, k)) continue;
        // The column index becomes a drawing coordinate: with CellX 0.5 and OriginX 20, column 10
        // lies at X = 25. Where VaultHeightAt gives 0, the cell is still handed the bare base
        // height.
        const double v = VaultHeightAt(lines, *profile, distanceMode, i * double(h.CellX) + h.OriginX, y);
        RaiseCellTo(cells[i], v + base, h.HeightStep);
      }
    };
  });
  // With a step above 1 some columns were skipped above and are filled in here; after a failed
  // computation the gaps stay as they are.
  if (ok && k > 1) FillRowGaps(raster, k);
}

void ComputeVault(uint8_t mode, uint8_t profileKind, uint8_t distanceMode, float profileHeight,
                  float profileWidth, float base, uint8_t step, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    RaiseVault(raster, profileKind, distanceMode, profileHeight, profileWidth, base, step,
               show != 0);
  // Runs after an error too, since it closes what ReliefRasterCreate began and takes over its keep
  // value.
  ReliefRasterFinish(raster, keep, mode);
}

namespace {

TVaultRoutines DefaultRoutines() {
  TVaultRoutines r;
  r.SelectCrownLines = [] { SelectInteractive(kIntermediateFile, 8); };
  r.EditCrownHeights = [] { return EditZCourse(kCrownFile); };
  return r;
}

// State that outlasts a single menu call. Edited notes changed crown heights, Written that the
// object was stored, ReEdit that an existing object is worked on; VaultCommand sets all three
// afresh before the frame runs.
struct TVaultRun {
  TApexCurveSurfaceProps Props;
  bool Edited = false;
  bool Written = false;
  bool ReEdit = false;
  TWindowRec Panel;
  bool PanelOpen = false;
};

TVaultRun& Run() {
  static TVaultRun r;
  return r;
}

std::vector<TElementRec> ReadAll(const std::string& name) { return LoadRecordList(name); }

// Called whenever the menu entries are built, so the curve follows the current values; the panel
// is opened on the first call and reused until VaultCommand closes it.
void Preview(const TApexCurveSurfaceProps& p) {
  TVaultRun& run = Run();
  if (!run.PanelOpen) {
    OpenPreviewPanel(run.Panel);
    run.PanelOpen = true;
  }
  WriteStandardProfileTemp(p.Shape, p.Height, p.Value2);
  PreviewProfileCurve(kProfileFile, run.Panel);
}

int16_t KindText(uint8_t kind) {
  switch (kind) {
    case 1: return 2570;
    case 2: return 3105;
    case 4: return 2571;
    default: return 2572;
  }
}

const char* KindPicture(uint8_t kind) {
  switch (kind) {
    case 1: return "RelLLin";
    case 2: return "_RELLRADIUS";
    case 4: return "RelLParab";
    default: return "RelLCUBIC";
  }
}

// Cycles 1, 2, 4, 5 and back to 1. Any other value, such as 3, is shown like 5 by the two
// functions above and also goes on to 1.
uint8_t NextKind(uint8_t kind) {
  switch (kind) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 5;
    default: return 1;
  }
}

// Ends a new object's run before its menu: the records of the file are
// shown among the free contours again (the free contours file itself comes
// back whole at the end of the command) and the selection is left empty.
void EndWithoutObject(const char* shown) {
  DrawElementFile(shown, 0, kFreeColour, 0);
  // Comes after the drawing because `shown` may be the selection file itself.
  SaveRecordList(kSelectionFile, {});
}

// The crown lines of a new object: chosen among the free contours and
// chained into one crown polyline in VekAR3.TMP; the contour waits in
// VekAR2.TMP meanwhile. Without crown lines, or when they cannot be
// written whole (shown as a write error), the selection is left empty,
// which ends the command.
void PickCrownLines() {
  // The contour comes back by rename; without a whole copy of it the
  // command ends as when no crown line is picked.
  if (!KeepRestoreCopy(kSelectionFile, kSavedContour)) {
    EndWithoutObject(kSelectionFile);
    return;
  }
  DropSelection();
  WriteStatusLine(1, GetText(kSelectCrownText, -39), 0, 0);
  platform::Beep(1000);
  VaultRoutines().SelectCrownLines();
  RefreshStatusLine();
  const std::vector<TElementRec> picked = ReadAll(kSelectionFile);
  if (picked.empty()) {
    EndWithoutObject(kSavedContour);
    return;
  }
  std::vector<TElementRec> crown{picked[0]};
  // A lone point, or a start not followed by a 3D draw, gets a draw of no length at factor 1.
  // Picked Move (0,0), Draw (5,0) becomes Move (0,0), Draw3D (0,0,1), Draw3D (5,0,1).
  if (picked.size() < 2 || picked[1].Op != kOpDraw3D)
    crown.push_back(TElementRec{kOpDraw3D, picked[0].X, picked[0].Y, 1.0f});
  for (size_t i = 1; i < picked.size(); ++i) {
    TElementRec r = picked[i];
    // Moves between separately picked lines become draws as well, which joins the lines into one
    // chain; 3D draws keep their own Z as factor.
    if (r.Op != kOpDraw3D) r = TElementRec{kOpDraw3D, r.X, r.Y, 1.0f};
    crown.push_back(r);
  }
  // The earlier error code is put back after a failed write, so this failure is reported once here
  // and does not stay pending for later steps.
  const int32_t pending = PendingErrorCode;
  if (!ReplaceRecordList(kCrownFile, crown)) {
    PendingErrorCode = pending;
    ShowError(kWriteErrorText);
    DrawElementFile(kSelectionFile, 0, kFreeColour, 0);
    EndWithoutObject(kSavedContour);
    return;
  }
  // The crown is in its own file by now, so the contour can take the selection's place. This must
  // precede the menu, whose preview writes its profile under the saved contour's name.
  RenameWorkFile(kSavedContour, kSelectionFile);
}

// The callbacks hold references into the static run record, so they stay valid after this function
// returns. The property fields carry other names than their use here: Value2 is the profile width,
// Value6 the distance mode, LowerLimit the base and Smoothing the step.
TConstructionKind Kind() {
  TVaultRun& run = Run();
  TApexCurveSurfaceProps& p = run.Props;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -19);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Mode = &p.Mode;
  k.Read = [&p](int32_t n) {
    if (n > 0) {
      ReadApexCurveSurfaceProperties(n, p);
      return;
    }
    p = TApexCurveSurfaceProps{};
    p.File = ".pli";
    p.Smoothing = 3;
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    Preview(p);
    auto set = [&menu](int32_t item, std::string text, const char* icon) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = icon;
    };
    set(kItemHeight, GetText(kHeightText, -20) + " " + ConstructionValueText(p.Height), "RelSpiegRad");
    set(kItemWidth, GetText(kWidthText, -20) + " " + ConstructionValueText(p.Value2), "RelSpiegFla");
    set(kItemKind, GetText(KindText(p.Shape), -29), KindPicture(p.Shape));
    set(kItemDistance, GetText(kDistanceText, -16) + " " + std::to_string(p.Value6), "SelSurfScheitK");
    set(kItemBase, GetText(kBaseText, -20) + " " + ConstructionValueText(p.LowerLimit), "GrenzeUnten");
    set(kItemStep, GetText(kStepText, -16) + " " + std::to_string(p.Smoothing), "LinieFreihand");
    set(kItemCrown, GetText(kCrownText, -25), "LiearVerl3D");
    return int32_t(kItemCrown);
  };
  k.Choose = [&run, &p](int32_t item, TConstructionRun&) {
    uint8_t exit = 0;
    switch (item) {
      case kItemHeight:
        ReliefPickers().InputHeightOrPick(GetText(kHeightText, -20), p.Height, kValueRow, 0);
        break;
      case kItemWidth:
        AskRealSpinner(GetText(kWidthText, -20), kValueRow, p.Value2, 0.0f, 100.0f, 0.1f, exit);
        break;
      case kItemKind: p.Shape = NextKind(p.Shape); break;
      // Cycles 1, 2, 3; a stored value outside that range restarts at 1.
      case kItemDistance: p.Value6 = p.Value6 >= 3 || p.Value6 < 1 ? 1 : uint8_t(p.Value6 + 1); break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -20), p.LowerLimit, kValueRow, 0);
        break;
      case kItemStep: p.Smoothing = p.Smoothing >= 5 || p.Smoothing < 1 ? 1 : uint8_t(p.Smoothing + 1); break;
      case kItemCrown:
        // The flag is set but not cleared here, so one changed edit counts even if a later one
        // changes nothing.
        if (VaultRoutines().EditCrownHeights()) run.Edited = true;
        break;
      default: break;
    }
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& r) {
    RaiseVault(raster, p.Shape, p.Value6, p.Height, p.Value2, p.LowerLimit, p.Smoothing, r.Show);
  };
  k.Split = [] { SplitAtMarker(kSelectionFile, kCrownFile); };
  k.Write = [&run, &p] {
    run.Written = true;
    // Contour and crown are stored as one marked file, the reverse of Split, before the properties
    // are written to it.
    AppendMarkedFile(kSelectionFile, kCrownFile);
    p.File = ".pli";
    WriteApexCurveSurfaceProperties(kSelectionFile, p);
    // Changed crown heights go back into the layer file with the outline.
    if (run.ReEdit && run.Edited) {
      const std::vector<TElementRec> outline = ReadAll(kSelectionFile);
      if (!outline.empty()) StoreSelectionInIntermediate(ReliefDrawingLayerFile, outline[0].Z);
    }
  };
  return k;
}

}  // namespace

TVaultRoutines& VaultRoutines() {
  static TVaultRoutines r = DefaultRoutines();
  return r;
}

void ResetVaultRoutines() { VaultRoutines() = DefaultRoutines(); }

void VaultCommand(uint8_t newObject) {
  TVaultRun& run = Run();
  run.Edited = run.Written = false;
  run.ReEdit = newObject == 0;
  // A new object takes its contour and crown lines out of the free
  // contours. The frame keeps a whole copy of them before its pick, which
  // here picks the crown lines too: unless the object is stored, the free
  // contours come back from it as they were, crown lines and all.
  SaveRecordList(kCrownFile, {});
  TConstructionFrameRoutines& routines = ConstructionFrameRoutines();
  // A copy of the installed routine: the wrapper calls it, and it is put back once the frame has
  // run, so later commands do not ask for crown lines.
  const auto pick = routines.PickContours;
  if (newObject != 0) {
    routines.PickContours = [pick] {
      pick();
      // Crown lines are asked for when at least one contour record was picked; an empty selection
      // goes on to the frame unchanged.
      if (GetFileSizeQuiet(kSelectionFile) >= int32_t(kElementRecSize)) PickCrownLines();
    };
  } else {
    // An existing object already holds its crown behind the marker, so it is separated before the
    // frame and the crown editor need it.
    SplitAtMarker(kSelectionFile, kCrownFile);
  }
  RunConstructionCommand(Kind(), newObject);
  ConstructionFrameRoutines().PickContours = pick;
  if (run.PanelOpen) CloseWindow(run.Panel);
  run.PanelOpen = false;
  // Without a stored object the crown lines are drawn again, as free contours for a new object and
  // in the outline colour for an existing one.
  if (newObject != 0 && !run.Written && GetFileSizeQuiet(kCrownFile) > 0)
    DrawElementFile(kCrownFile, 0, kFreeColour, 0);
  if (newObject == 0 && !run.Written) DrawElementFile(kCrownFile, 0, kOutlineColour, 0);
}

// Uses the same description as the command, so a change in Kind() affects recomputation too.
void RecomputeVault(int32_t n) { RunRecomputeFrame(Kind(), n); }

}  // namespace zarn
