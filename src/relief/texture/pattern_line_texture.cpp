/*
 * Places copies of a pattern element along the contours of the selection and stamps them into a
 * relief raster. PatternLinePlacements cuts the outline into contours, ContourPlacements walks
 * each one for positions and directions, and Sizes then fills in the sizes. PatternLineRaster
 * hands the finished list to StampReliefCopies or StampShapes. LineKind ties this to the
 * construction frame through callbacks sharing one TLineState: Read fills it, the menu edits it,
 * Kernel computes from it and Write stores it. Errors travel through the global PendingErrorCode.
 */
#include "relief/texture/pattern_line_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/pattern_texture_frame.h"
#include "relief/texture/shape_library.h"
#include "relief/texture/texture_kind_support.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr int32_t kLineLast = 57;
constexpr int32_t kProfilePointsMax = 2000;
constexpr double kWalkTolerance = 0.002;
constexpr int16_t kTooManyText = 1097;

// Tells which curve family a kind uses. The result -1 covers kinds 1 to 5 and the relief kind, so
// a test for >= 0 means "needs a profile file".
int32_t LineProfileKind(int32_t kind) {
  if (kind >= 6 && kind <= 23) return 0;
  if (kind >= 24 && kind <= 57) return 1;
  return -1;
}

const TPatternSeries kLineSeries{"FUP", kLineLast, false, LineProfileKind};

// Works from index first on, so each contour starts its progression afresh in the shared list. The
// flag dropped says that the closing placement of a closed contour was removed.
void Sizes(std::vector<TLinePlacement>& list, size_t first, bool dropped, int16_t progression,
           double t) {
  const int32_t n = int32_t(list.size() - first);
  if (n <= 0) return;
  if (progression == 0) {
    for (size_t i = first; i < list.size(); ++i) list[i].Size = float(t);
    return;
  }
  if (progression == 1) {
    for (int32_t i = 0; i < n; ++i) list[first + size_t(i)].Size = float(1 + i * (t - 1));
    return;
  }
  // Steps up to index r grow, steps after f shrink, and a step between them holds the size. With t
  // = 2, five placements on an open contour get 1 2 3 2 1 and four get 1 2 2 1. With the closing
  // one dropped, four get 1 2 3 2 and five get 1 2 3 3 2, so the loop runs back into the first 1.
  const int32_t h = n / 2;
  int32_t r = 0, f = 0;
  if (!dropped) {
    r = h - 1 - (n % 2 == 0 ? 1 : 0);
    f = h - 1;
  } else {
    r = h - 1;
    f = n % 2 == 1 ? h : h - 1;
  }
  double size = 1;
  list[first].Size = 1;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (i <= r)
      size += t - 1;
    else if (i > f)
      size -= t - 1;
    list[first + size_t(i) + 1].Size = float(size);
  }
}

// The cross-section of the shape kinds from the profile curve.
std::vector<TProfilePointRec> CrossSection(const std::string& file) {
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  if (file.empty()) return points;
  // No section from a torn copy; the copy showed its write error.
  if (!CopyElementFile(file, kProfilePreviewFile, kCopyOverwrite, 0)) return points;
  ReadProfilePoints(kProfilePreviewFile, points, count);
  // The count read is held to 0 to 2000 before it sets the length, so the caller can take size()
  // as the point count.
  points.resize(size_t(std::clamp(count, 0, kProfilePointsMax)));
  return points;
}

void StampShapes(TReliefRaster& raster, const TPatternLineParams& p, uint8_t show,
                 const std::vector<TLinePlacement>& list) {
  const std::vector<TProfilePointRec> section =
      p.Kind >= 6 ? CrossSection(p.File) : std::vector<TProfilePointRec>{};
  const TProfilePointRec* cs = section.empty() ? nullptr : section.data();
  const int32_t n = int32_t(section.size());
  int32_t row = 0;
  for (const TLinePlacement& q : list) {
    const float r = p.Rotate == 'J' ? q.Angle : 0.0f;
    const float size = q.Size * p.FactorX;
    // The library shape takes its Y factor as a ratio to X because size already contains FactorX:
    // factors 2 and 3 give size 2 and ratio 1.5. FactorX must therefore not be zero. The other
    // branches subtract 5 and 23 so that each series counts from 1: kinds 6 and 24 both become 1.
    if (p.Kind <= 5)
      BuildLibraryProfileShape(p.Kind, show, q.X, q.Y, size, r, 1, p.FactorY / p.FactorX,
                               p.LowerLimit, raster, row);
    else if (p.Kind <= 23)
      BuildOutlineShape(p.Kind - 5, cs, n, q.X, q.Y, size, r, 1, 1, p.LowerLimit, show, raster,
                        row);
    else
      BuildStrokedShape(p.Kind - 23, cs, n, q.X, q.Y, size, r, 1, 1, p.LowerLimit, show, raster,
                        row);
    if (PendingErrorCode != 0) return;
  }
}

void StampReliefCopies(TReliefRaster& raster, const TPatternLineParams& p, uint8_t show,
                       const std::vector<TLinePlacement>& list) {
  std::string work = p.File;
  MakeWorkingRelief(work);
  if (work.empty()) {
    PendingErrorCode = 1;
    return;
  }
  TReliefBox E{};
  ReliefFileBox(work, E);
  const double midX = (double(E[0].X) + E[1].X) / 2, midY = (double(E[0].Y) + E[1].Y) / 2;
  if (show != 0) OpenProgressBar(int32_t(list.size()));
  int32_t row = 0;
  int32_t done = 0;
  for (const TLinePlacement& q : list) {
    const float r = p.Rotate == 'J' ? q.Angle : 0.0f;
    const TElementRec scale{kOpDraw, q.Size * p.FactorX, q.Size * p.FactorY,
                            q.Size * p.FactorZ};
    // Puts the middle of the scaled relief on the placement: a box from 0 to 40 with scale 1.5 at
    // X 100 starts at 100 - 20 * 1.5 = 70. The start point is then turned about the placement by
    // the copy's own angle.
    float ox = float(q.X - midX * scale.X), oy = float(q.Y - midY * scale.Y);
    RotateAboutPoint(ox, oy, PointXY{q.X, q.Y}, r);
    StampReliefFile(raster, row, TElementRec{kOpDraw, ox, oy, 0}, show, E, work, scale, r);
    if (show != 0) AdvanceProgressBarTimed(++done);
    // Leaves the loop instead of returning, so that the progress bar is still cleared after an
    // error.
    if (PendingErrorCode != 0) break;
  }
  if (show != 0) ClearProgressBar();
}

// --- The command ------------------------------------------------------------------------

struct TLineState {
  TPatternLineProps P;
  TPatternElement Element;
  TPatternPreview Preview;
  uint8_t Mode = 1;
  std::string File;
  bool Recompute = false;
};

// Brings a stored record into range before use. The spinners and fields in Choose repeat these
// limits, so change both together. A Source of 0 or 58 becomes 1, while -1 stays.
void HoldLine(TPatternLineProps& p) {
  p.Spacing = HeldTo(p.Spacing, 0.01f, 1000);
  p.Balance = int16_t(std::clamp<int32_t>(p.Balance, 0, 3));
  p.Value5 = HeldTo(p.Value5, 0.1f, 10);
  p.Value6 = HeldTo(p.Value6, 0.1f, 10);
  p.Value7 = HeldTo(p.Value7, 0.1f, 10);
  p.SizeSequence = int16_t(std::clamp<int32_t>(p.SizeSequence, 0, 2));
  p.Value9 = HeldTo(p.Value9, 0.1f, 10);
  p.Value10 = p.Value10 == 'J' ? 'J' : 'N';
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
  if (p.Source != kReliefElementKind && (p.Source < 1 || p.Source > kLineLast)) p.Source = 1;
}

// Maps the general property names to their use here: Value5 to Value7 are the X, Y and Z factors
// and Value9 the size step. Kind comes from Element, because P.Source is not updated until Write.
TPatternLineParams ParamsOf(const TLineState& s) {
  const TPatternLineProps& p = s.P;
  TPatternLineParams q;
  q.Kind = s.Element.Kind;
  q.File = s.File;
  q.SpacingMode = p.Balance;
  q.Mode = s.Mode;
  q.LowerLimit = p.LowerLimit;
  q.Rotate = p.Value10;
  q.SizeStep = p.Value9;
  q.Progression = p.SizeSequence;
  q.FactorX = p.Value5;
  q.FactorY = p.Value6;
  q.FactorZ = p.Value7;
  q.Spacing = p.Spacing;
  return q;
}

const char* ProgressionText(int16_t progression) {
  switch (progression) {
    case 1: return "1 < 2 < 3";
    case 2: return "1 < 2 > 3";
    default: return "1 - 1 - 1";
  }
}

int16_t SpacingModeText(int16_t mode) {
  static constexpr int16_t kTexts[4] = {3318, 2000, 3319, 3320};
  return kTexts[std::clamp<int>(mode, 0, 3)];
}

// The callbacks capture s by reference, so the state must outlive the returned kind and the run
// that uses it.
TConstructionKind LineKind(TLineState& s) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindPatternLine);
  kind.Title = GetText(3465, -39);
  kind.Shape = kAnyShape;
  kind.CombineOptions = 395;
  kind.Mode = &s.Mode;
  kind.Read = [&s](int32_t n) {
    s.P = TPatternLineProps{};
    if (n > 0) ReadPatternLineProperties(n, s.P);
    HoldLine(s.P);
    s.Mode = uint8_t(s.P.Mode);
    s.Element = TPatternElement{};
    s.Element.Kind = s.P.Source;
    std::string name = s.P.File;
    // The recompute resolves every stored name, so that a missing file is
    // reported even when the cached raster serves.
    if (n > 0 && !name.empty() && (s.Recompute || LineProfileKind(s.P.Source) >= 0))
      ProjectFileResolve(name, kTextureProfileNameLength);
    if (s.P.Source == kReliefElementKind)
      s.Element.ReliefFile = name;
    else if (LineProfileKind(s.P.Source) >= 0)
      s.Element.Profile = name;
    // Set here as well as in Accept, because Kernel takes the name from s.File and not from the
    // element.
    s.File = PatternElementFile(s.Element, kLineSeries);
  };
  kind.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    if (!s.Preview.Open) s.Preview.Show(s.Element, kLineSeries);
    const TPatternLineProps& p = s.P;
    SetPatternElementEntries(menu, s.Element, kLineSeries);
    SetValueEntry(menu, 4, 3466, ":", p.Spacing, "MassX");
    menu.Items[5] = GetText(3326, -39) + ":" + GetText(SpacingModeText(p.Balance), -39);
    menu.Icons[5] = "_RELKETTEAUSGL";
    menu.Items[6] = GetText(3467, -39) + ":" + GetText(p.Value10 == 'J' ? 100 : 101, -39);
    menu.Icons[6] = "DREHEN";
    menu.Items[7] = GetText(712, -39);
    menu.Icons[7] = "MassX";
    menu.Items[8] = GetText(3468, -39) + ":" + ProgressionText(p.SizeSequence);
    menu.Icons[8] = "MassX";
    SetValueEntry(menu, 9, 3469, ":", p.Value9, "MassX");
    SetBaseEntry(menu, 10, ":", p.LowerLimit);
    return 10;
  };
  kind.Choose = [&s](int32_t item, TConstructionRun&) {
    TPatternLineProps& p = s.P;
    uint8_t exit = 0;
    switch (item) {
      case 1: case 2: case 3:
        ChoosePatternElementEntry(item, s.Element, kLineSeries, s.Preview);
        break;
      case 4: AskRealSpinner(GetText(1038, -39), 4, p.Spacing, 0.01f, 1000, 1, exit); break;
      case 5: p.Balance = int16_t((p.Balance + 1) % 4); break;
      case 6: p.Value10 = p.Value10 == 'J' ? 'N' : 'J'; break;
      case 7:
        RunPatternFields(3447, "MassX",
                         {{3455, &p.Value5, 0.1f, 10, 'R', 3},
                          {3456, &p.Value6, 0.1f, 10, 'R', 3},
                          {3457, &p.Value7, 0.1f, 10, 'R', 3}});
        break;
      case 8: p.SizeSequence = int16_t((p.SizeSequence + 1) % 3); break;
      case 9: AskRealSpinner(GetText(958, -39), 9, p.Value9, 0.1f, 10, 0.05f, exit); break;
      case 10: AskBaseHeight(p.LowerLimit, item); break;
      default: break;
    }
  };
  // Refuses while the element's file is missing and leaves the preview open, so that another one
  // can be chosen.
  kind.Accept = [&s](TConstructionRun&) {
    if (!PatternElementPresent(s.Element, kLineSeries)) return false;
    s.File = PatternElementFile(s.Element, kLineSeries);
    s.Preview.Close();
    return true;
  };
  kind.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    PatternLineRaster(raster, ParamsOf(s), run.Show ? 1 : 0);
  };
  kind.Write = [&s] {
    s.P.Source = int16_t(s.Element.Kind);
    s.P.Mode = s.Mode;
    s.P.File = s.File;
    if (!s.P.File.empty() && LineProfileKind(s.Element.Kind) >= 0)
      ProfileNameInProject(s.P.File, kTextureProfileNameLength);
    WritePatternLineProperties(kSelectionFile, s.P);
  };
  return kind;
}

}  // namespace

// Walks the contour once by its running length. As out may already hold other contours, the steps
// after the walk count from first. Fewer than two points add nothing.
void ContourPlacements(const std::vector<TElementRec>& pts, const TPatternLineParams& p,
                       std::vector<TLinePlacement>& out) {
  if (pts.size() < 2) return;
  std::vector<double> length(pts.size(), 0.0);
  for (size_t i = 1; i < pts.size(); ++i) {
    const double dx = double(pts[i].X) - pts[i - 1].X, dy = double(pts[i].Y) - pts[i - 1].Y;
    length[i] = length[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  const double L = length.back();
  const double spacing = std::max(double(p.Spacing), 0.01);
  double d = spacing;
  // Modes 1 to 3 stretch or shrink the interval until a whole number fills the contour. Length 92
  // at spacing 10 gives 9.2: modes 1 and 2 take 9 intervals of about 10.22, mode 3 takes 10 of
  // 9.2. Mode 3 forgives an excess up to 0.05, so length 90.4 keeps 9 intervals.
  if (p.SpacingMode >= 1 && p.SpacingMode <= 3) {
    const double q = L / spacing;
    double n = 0;
    if (p.SpacingMode == 1)
      n = std::nearbyint(q);
    else if (p.SpacingMode == 2)
      n = std::trunc(q);
    else
      n = q - std::trunc(q) <= 0.05 ? std::nearbyint(q) : std::trunc(q) + 1;
    // A contour too short for one interval gets one.
    n = std::max(n, 1.0);
    d = L / n;
    // The last position n * d may round to slightly more than L. Without this slack the segment
    // search would run off the end and lose that placement.
    length.back() += kWalkTolerance;
  }
  const size_t first = out.size();
  size_t segment = 1;
  for (int64_t j = 0;; ++j) {
    // Multiplying instead of adding d up keeps rounding errors from growing. As s does not fall,
    // segment moves forward only; a position exactly on a corner takes the direction of the
    // segment ending there.
    const double s = double(j) * d;
    if (!(s <= L + kWalkTolerance)) break;
    while (segment < pts.size() && length[segment] < s) ++segment;
    if (segment >= pts.size()) break;
    if (out.size() >= size_t(kPlacementsMax)) {
      ShowWarning(GetText(kTooManyText, -39));
      ReliefState = 1;
      break;
    }
    const TElementRec& a = pts[segment - 1];
    const TElementRec& b = pts[segment];
    const double span = length[segment] - length[segment - 1];
    // Repeated points make a segment of no length, and f = 0 avoids dividing by it.
    const double f = span > 0 ? (s - length[segment - 1]) / span : 0;
    out.push_back(TLinePlacement{float(a.X + f * (double(b.X) - a.X)),
                                 float(a.Y + f * (double(b.Y) - a.Y)),
                                 float(SegmentDirection(double(b.X) - a.X, double(b.Y) - a.Y)),
                                 0});
    // A contour of no length gets its one placement only.
    if (!(d > 0)) break;
  }
  bool dropped = false;
  if (out.size() - first >= 2) {
    const TLinePlacement& a = out[first];
    const TLinePlacement& b = out.back();
    // On a closed contour the last placement can land on the first and would stamp the same spot
    // twice. Sizes is told, because the peak shifts.
    if (std::hypot(double(a.X) - b.X, double(a.Y) - b.Y) < 0.01) {
      out.pop_back();
      dropped = true;
    }
  }
  Sizes(out, first, dropped, p.Progression, p.SizeStep);
}

// Gathers points until the next move-to closes the contour. Draw records before the first move-to
// are ignored, and a lone move-to gives no placement.
void PatternLinePlacements(const std::vector<TElementRec>& outline, int32_t count,
                           const TPatternLineParams& p, std::vector<TLinePlacement>& out) {
  std::vector<TElementRec> contour;
  auto flush = [&] {
    ContourPlacements(contour, p, out);
    contour.clear();
  };
  for (int32_t i = 0; i < count && size_t(i) < outline.size(); ++i) {
    const TElementRec& r = outline[size_t(i)];
    if (r.Op == kOpMove) {
      flush();
      contour.push_back(r);
    } else if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && !contour.empty()) {
      contour.push_back(r);
    }
    if (out.size() >= size_t(kPlacementsMax)) break;
  }
  // No move-to follows the last contour, so it is flushed here unless the list is full.
  if (out.size() < size_t(kPlacementsMax)) flush();
}

void PatternLineRaster(TReliefRaster& raster, const TPatternLineParams& p, uint8_t show) {
  std::vector<TElementRec> outline;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(outline, box, count);
  if (p.Kind != kReliefElementKind && count < 2) {
    PendingErrorCode = 1;
    return;
  }
  std::vector<TLinePlacement> list;
  PatternLinePlacements(outline, count, p, list);
  if (p.Kind == kReliefElementKind) {
    StampReliefCopies(raster, p, show, list);
    return;
  }
  // The shape library writes its outlines into the selection file, which
  // holds the texture's outline.
  const std::vector<TElementRec> selection = LoadRecordList(kSelectionFile);
  StampShapes(raster, p, show, list);
  // StampShapes returns normally after an error as well, so the selection is put back then too.
  SaveRecordList(kSelectionFile, selection);
}

void ComputePatternLineTexture(const TPatternLineParams& p, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) PatternLineRaster(raster, p, show);
  ReliefRasterFinish(raster, keep, p.Mode);
}

void PatternLineTextureCommand(uint8_t isNew) {
  TLineState s;
  RunConstructionCommand(LineKind(s), isNew);
  // Accept closes the preview on success only; this covers a command that ended without it.
  s.Preview.Close();
}

void RecomputePatternLineObject(int32_t n) {
  TLineState s;
  s.Recompute = true;
  RunRecomputeFrame(LineKind(s), n);
}

}  // namespace zarn
