/*
 * Covers the inside of the selected contours with a repeated pattern and merges it into the
 * current relief. The command and the recompute both run through one set of callbacks over a
 * TFillState, whose properties are turned into plain parameters for each computation.
 * PatternFillRaster measures the outline, builds an unturned grid over a box large enough for the
 * turned pattern, turns it, raises it cell by cell through a sweep, shape builders or relief
 * stamps, and finally blanks what lies outside the outline. The steps share the pending error
 * code, the selection file, the profile preview file and the random generator, so their order
 * matters.
 */
#include "relief/texture/pattern_fill_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/pattern_texture_frame.h"
#include "relief/texture/shape_library.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/texture_random.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

// Given to the closing ScanFillContour in PatternFillRaster as the value for cells outside the
// outline.
constexpr int16_t kEmptyCell = -32767;
constexpr int32_t kFillLast = 66;
constexpr int32_t kProfilePointsMax = 2000;
// More pattern records or points than this stop the computation.
constexpr size_t kPatternRecordsMax = 4000000;
constexpr int16_t kTooManyText = 1097;

// These kinds become one record list for a single sweep; kinds from 9 up place a separate shape at
// each grid point instead.
bool IsLineKind(int32_t k) { return k >= 1 && k <= 8; }

// Kinds 44 to 48 fall through to -1: their builder takes no cross-section, so Read does not
// resolve a stored profile name for them.
int32_t FillProfileKind(int32_t kind) {
  if (kind >= 1 && kind <= 43) return 1;
  if (kind >= 49 && kind <= 66) return 0;
  return -1;
}

const TPatternSeries kFillSeries{"Fu", kFillLast, true, FillProfileKind};

// The steps and jitters of the pattern (random variation when the seed is
// not 0; the generator is seeded by the caller).
struct TVariation {
  // The factors change meaning with the seed. Without one they are growth ratios: step 10 and
  // factor 1.5 give 15, then 22.5. With one they set the spread around the plain spacing, and the
  // previous step is ignored: spacing 10, factor 3 and a draw of 0.75 give (0.25 * -2 + 1) * 10 =
  // 5, while a draw of 0.25 gives 15. Factor 1 means no variation either way.
  bool Random;
  double Xf, Yf, Xs, Ys;
  double NextX(double step) const {
    return Random ? ((TextureRandom() - 0.5) * (1 - Xf) + 1) * Xs : step * Xf;
  }
  double NextY(double step) const {
    return Random ? ((TextureRandom() - 0.5) * (1 - Yf) + 1) * Ys : step * Yf;
  }
  // Shifts a position around itself, where NextX and NextY return a step around the spacing. With
  // spacing 10, factor 3 and a draw of 0.75 the position moves by -5.
  double JitterX(double x) const { return Random ? x + (TextureRandom() - 0.5) * (1 - Xf) * Xs : x; }
  double JitterY(double y) const { return Random ? y + (TextureRandom() - 0.5) * (1 - Yf) * Ys : y; }
};

TVariation VariationOf(const TPatternFillParams& p) {
  return TVariation{p.Seed != 0, p.FactorX, p.FactorY, p.SpacingX, p.SpacingY};
}

// Nested loops ask this again after the limit is passed, so the warning appears only while no
// error is pending. The error code set here is what makes the raster functions give up before
// using a cut-off grid.
bool Full(size_t count) {
  if (count <= kPatternRecordsMax) return false;
  if (PendingErrorCode == 0) ShowWarning(GetText(kTooManyText, -39));
  PendingErrorCode = 1;
  return true;
}

void Add(std::vector<TElementRec>& out, uint8_t op, double x, double y, double z = 0) {
  out.push_back(TElementRec{op, float(x), float(y), float(z)});
}

// Half-waves along u from u0 while the end of a pair has not passed the
// end (along: true for rows); each half-wave bulges by the amplitude.
void AddWaves(std::vector<TElementRec>& out, const TVariation& v, bool row, double fixed,
              double u0, double end, double amplitude) {
  // The step is carried from pair to pair but renewed only in the middle of one, so the second
  // half-wave of a pair and the first of the next have equal length. Unseeded, with spacing 10 and
  // factor 2, a row from 0 has its zero points at 0, 10, 30, 50 and 90.
  double step = row ? v.Xs : v.Ys;
  const double sign = row ? 1 : -1;  // rows run to +X, columns down
  // Maps distance along the wave and deflection across it to X and Y, so rows and columns share
  // the code below.
  auto point = [&](double u, double w) {
    return row ? PointXY{float(u), float(fixed + w)} : PointXY{float(fixed + w), float(u)};
  };
  TElementRec buffer[16];
  for (;;) {
    const double u1 = u0 + sign * step;
    step = row ? v.NextX(step) : v.NextY(step);
    const double u2 = u1 + sign * step;
    uint16_t n = 0;
    QuadBezierPoints(point(u0, 0), point((u0 + u1) / 2, amplitude), point(u1, 0), 10, buffer, n);
    for (uint16_t i = 0; i < n; ++i) Add(out, kOpDraw, buffer[i].X, buffer[i].Y);
    QuadBezierPoints(point(u1, 0), point((u1 + u2) / 2, -amplitude), point(u2, 0), 10, buffer,
                     n);
    for (uint16_t i = 0; i < n; ++i) Add(out, kOpDraw, buffer[i].X, buffer[i].Y);
    u0 = u2;
    // Tested after a whole pair, so at least one pair is drawn and the last one may run past the
    // end; the outline scan in PatternFillRaster blanks the surplus.
    if (Full(out.size()) || (row ? u2 > end : u2 < end)) break;
  }
}

PointXY BoxCentre(const TBoxRec& box) {
  return PointXY{float((double(box.Min.X) + box.Max.X) / 2),
                 float((double(box.Min.Y) + box.Max.Y) / 2)};
}

// The element file copied to SPVERL.TMP and read back as the cross-section.
std::vector<TProfilePointRec> CopyCrossSection(const std::string& file) {
  // The copy matters as much as the returned points: LineGridRaster loads its profile table from
  // that preview file, so this has to run before it.
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  if (file.empty()) return points;
  // No section from a torn copy; the copy showed its write error.
  if (!CopyElementFile(file, kProfilePreviewFile, kCopyOverwrite, 0)) return points;
  ReadProfilePoints(kProfilePreviewFile, points, count);
  // Makes the vector's size the true point count, at most 2000, because ShapeGridRaster passes
  // size() on as the count.
  points.resize(size_t(std::clamp(count, 0, kProfilePointsMax)));
  return points;
}

void LineGridRaster(TReliefRaster& raster, const TPatternFillParams& p, uint8_t show,
                    const TBoxRec& box) {
  TProfileTableRec table;
  LoadProfileTable(kProfilePreviewFile, table, 1.0f, 1.0f);
  std::vector<TElementRec> pattern;
  // The first table height becomes the Z of the raised strands of kinds 7 and 8; the other line
  // kinds ignore it.
  BuildFillLineGrid(p, box, table.Heights[0], pattern);
  // The box was enlarged symmetrically, so its centre is still that of the outline's box and the
  // turned lines fall back over the outline.
  if (p.Angle != 0)
    TurnRecordsAbout(pattern.data(), int32_t(pattern.size()), BoxCentre(box), p.Angle);
  if (PendingErrorCode != 0 || pattern.empty()) return;
  int32_t row = 0;
  SweepProfileFile(pattern, int32_t(pattern.size()), box, show, 0, show, p.LowerLimit, 1, row,
                   raster);
}

void ShapeGridRaster(TReliefRaster& raster, const TPatternFillParams& p, uint8_t show,
                     const TBoxRec& box, const std::vector<TProfilePointRec>& section) {
  std::vector<PointXY> points;
  // The error check that follows keeps a grid cut off at the record limit from being drawn in
  // part.
  BuildFillShapePoints(p, box, points);
  if (PendingErrorCode != 0) return;
  const PointXY centre = BoxCentre(box);
  const TProfilePointRec* cs = section.empty() ? nullptr : section.data();
  const int32_t n = int32_t(section.size());
  int32_t row = 0;
  for (PointXY q : points) {
    // Only the grid position turns; the angle is not handed to the shape builders.
    if (p.Angle != 0) RotatePointAbout(q.X, q.Y, centre, p.Angle);
    // Each range of kinds is renumbered from 1 for its builder: 10 to 43 become 1 to 34, 44 to 48
    // become 1 to 5, and 49 to 66 become 1 to 18, so kind 46 is library profile shape 3. Kind 9
    // uses the same number as kind 10 but passes 0 where the others pass SizeX. SizeY counts only
    // for 44 to 48, as a ratio: sizes 2 and 3 give 1.5. SizeX is held to at least 0.1 by
    // PatternFillRaster, which keeps that division valid.
    const int32_t k = p.Kind;
    if (k == 9)
      BuildStrokedShape(1, cs, n, q.X, q.Y, 0, 0, 1, 1, p.LowerLimit, show, raster, row);
    else if (k <= 43)
      BuildStrokedShape(k - 9, cs, n, q.X, q.Y, p.SizeX, 0, 1, 1, p.LowerLimit, show, raster,
                        row);
    else if (k <= 48)
      BuildLibraryProfileShape(k - 43, show, q.X, q.Y, p.SizeX, 0, 1, p.SizeY / p.SizeX,
                               p.LowerLimit, raster, row);
    else
      BuildOutlineShape(k - 48, cs, n, q.X, q.Y, p.SizeX, 0, 1, 1, p.LowerLimit, show, raster,
                        row);
    if (PendingErrorCode != 0) return;
  }
}

void ReliefGridRaster(TReliefRaster& raster, const TPatternFillParams& p, uint8_t show,
                      const TBoxRec& box) {
  // MakeWorkingRelief may change the name, so it works on a copy; an empty name afterwards is
  // treated as failure and stops the command.
  std::string work = p.File;
  MakeWorkingRelief(work);
  if (work.empty()) {
    PendingErrorCode = 1;
    return;
  }
  TReliefBox E{};
  ReliefFileBox(work, E);
  SeedTextureRandom(p.Seed);
  std::vector<PointXY> points;
  BuildFillReliefPoints(p, box, points);
  if (PendingErrorCode != 0) return;
  const TReliefHeader& h = raster.Header;
  // The area runs from the first to the last grid node, hence one less than the count: 101 columns
  // of 0.5 from origin 0 end at 50.
  const double areaX0 = h.OriginX, areaY0 = h.OriginY;
  const double areaX1 = h.OriginX + double(h.Columns - 1) * h.CellX;
  const double areaY1 = h.OriginY + double(h.Rows - 1) * h.CellY;
  const PointXY centre = BoxCentre(box);
  // The grid always turns by the angle; the copies themselves turn with it only when TurnElements
  // is set.
  const float turn = p.TurnElements != 0 ? p.Angle : 0.0f;
  const TElementRec scale{kOpDraw, p.SizeX, p.SizeY, p.SizeZ};
  double start = 0, factor = 0;
  // Rows are built from the top down, so progress runs from the first point's Y to the lower edge
  // of the box. The test for an empty list keeps front() from being called on it.
  ProgressPercentStart(start, factor, box.Min.Y, points.empty() ? 0 : points.front().Y);
  int32_t row = 0;
  for (PointXY q : points) {
    // Reported before the turn, because only the unturned Y falls steadily from row to row.
    ProgressPercentStep(factor, start, q.Y);
    if (p.Angle != 0) RotatePointAbout(q.X, q.Y, centre, p.Angle);
    // The element's box, scaled about its centre and turned, centred on q.
    const double w = (double(E[1].X) - E[0].X) * p.SizeX / 2;
    const double hh = (double(E[1].Y) - E[0].Y) * p.SizeY / 2;
    // Half extents of the upright box around a turned rectangle: half sides 10 and 5 stay so at 0
    // degrees and become 5 and 10 at 90. Copies whose box lies wholly outside the relief are
    // skipped, which saves stamping them; one that overlaps in part is still stamped.
    const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
    const double rx = w * c + hh * s, ry = w * s + hh * c;
    if (q.X + rx < areaX0 || q.X - rx > areaX1 || q.Y + ry < areaY0 || q.Y - ry > areaY1)
      continue;
    const TElementRec at{kOpDraw, q.X, q.Y, 0};
    StampReliefFileCentred(raster, row, at, show, E, work, scale, turn);
    if (PendingErrorCode != 0) return;
  }
}

// --- The command ------------------------------------------------------------------------

struct TFillState {
  // Holds one run of the command or recompute. The callbacks of FillKind refer to it, so it must
  // outlive the TConstructionKind made from it.
  TPatternFillProps P;
  TPatternElement Element;
  TPatternPreview Preview;
  // Kept apart from P.Mode because the frame gets a pointer to it; Read copies it out of the
  // properties and Write puts it back.
  uint8_t Mode = 1;
  std::string File;  // the element file of the computation
};

// Run on every Read, for stored and default properties alike, so the menu starts from values in
// range. Value4 and Value5 are the growth factors; their lower limit of 1 keeps steps from
// shrinking when there is no seed.
void HoldFill(TPatternFillProps& p) {
  p.SpacingX = HeldTo(p.SpacingX, 0.1f, 100);
  p.SpacingY = HeldTo(p.SpacingY, 0.1f, 100);
  p.Value4 = HeldTo(p.Value4, 1, 10);
  p.Value5 = HeldTo(p.Value5, 1, 10);
  p.Value6 = int16_t(std::clamp<int32_t>(p.Value6, 0, 100));
  p.Rotation = HeldTo(p.Rotation, -360, 360);
  p.Value8 = HeldTo(p.Value8, 0.1f, 10);
  p.Value9 = HeldTo(p.Value9, 0.1f, 10);
  p.Value10 = HeldTo(p.Value10, 0.1f, 10);
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
  p.ContourOption = p.ContourOption != 0 ? 1 : 0;
  p.Value15 = HeldTo(p.Value15, -10000, 10000);
  p.Value16 = HeldTo(p.Value16, -10000, 10000);
  p.Value17 = p.Value17 != 0 ? 1 : 0;
}

// The one place where the numbered property values get their meaning: 4 and 5 are the factors, 6
// the seed, 8 to 10 the sizes, 15 and 16 the offsets, 17 the turning of the elements. Rotation is
// stored in degrees and passed on in radians, so 90 becomes about 1.571.
TPatternFillParams ParamsOf(const TFillState& s) {
  const TPatternFillProps& p = s.P;
  TPatternFillParams q;
  q.File = s.File;
  q.Kind = s.Element.Kind;
  q.Seed = p.Value6;
  q.Mode = s.Mode;
  q.LowerLimit = p.LowerLimit;
  q.Around = uint8_t(p.ContourOption);
  q.SizeX = p.Value8;
  q.SizeY = p.Value9;
  q.SizeZ = p.Value10;
  q.TurnElements = uint8_t(p.Value17);
  q.Angle = float(double(p.Rotation) * std::numbers::pi / 180);
  q.FactorX = p.Value4;
  q.FactorY = p.Value5;
  q.SpacingX = p.SpacingX;
  q.SpacingY = p.SpacingY;
  q.OffsetX = p.Value15;
  q.OffsetY = p.Value16;
  return q;
}

// The lambdas capture the state by reference and the mode by pointer, so the caller keeps the
// state alive while the returned kind is in use.
TConstructionKind FillKind(TFillState& s) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindPatternFill);
  kind.Title = GetText(3446, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.CombineOptions = 394;
  kind.Mode = &s.Mode;
  // A number above 0 reads that stored property record; otherwise the defaults apply with source
  // 1, and no file name is resolved.
  kind.Read = [&s](int32_t n) {
    s.P = TPatternFillProps{};
    if (n > 0)
      ReadPatternFillProperties(n, s.P);
    else
      s.P.Source = 1;
    HoldFill(s.P);
    s.Mode = uint8_t(s.P.Mode);
    s.Element = TPatternElement{};
    s.Element.Kind = s.P.Source;
    // A relief source of -1 is raised to 1 here, so this field always holds a valid numbered kind.
    s.Element.LastNumbered = std::clamp<int32_t>(s.P.Source, 1, kFillLast);
    std::string name = s.P.File;
    if (n > 0 && s.P.Source == kReliefElementKind) {
      ResolveReliefObjectName(name, kTextureProfileNameLength);
      s.Element.ReliefFile = name;
    } else if (n > 0 && FillProfileKind(s.P.Source) >= 0 && !name.empty()) {
      ProjectFileResolve(name, kTextureProfileNameLength);
      s.Element.Profile = name;
    }
    // Gives Kernel a file straight after reading; Accept sets it again, since the menu may have
    // changed the element by then.
    s.File = PatternElementFile(s.Element, kFillSeries);
  };
  // The entry numbers filled here must match the item numbers tested in Choose. The return value
  // is the number of the last entry.
  kind.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    if (!s.Preview.Open) s.Preview.Show(s.Element, kFillSeries);
    const TPatternFillProps& p = s.P;
    SetPatternElementEntries(menu, s.Element, kFillSeries);
    SetValueEntry(menu, 4, 3407, ":", p.SpacingX, "_FORMABSTX");
    SetValueEntry(menu, 5, 3408, ":", p.SpacingY, "_FORMABSTY");
    menu.Items[6] = GetText(3447, -39);
    menu.Icons[6] = "_FORMDABSTX";
    SetValueEntry(menu, 7, 1000, ":", p.Rotation, "DreheWagger");
    SetBaseEntry(menu, 8, ":", p.LowerLimit);
    std::string word;
    YesNoWord(p.ContourOption, word);
    menu.Items[9] = GetText(2752, -39) + ":" + word;
    menu.Icons[9] = "_UmKontur";
    return 9;
  };
  kind.Choose = [&s](int32_t item, TConstructionRun&) {
    TPatternFillProps& p = s.P;
    uint8_t exit = 0;
    if (item <= 3) {
      ChoosePatternElementEntry(item, s.Element, kFillSeries, s.Preview);
    } else if (item == 4) {
      AskRealSpinner(GetText(3407, -39), 4, p.SpacingX, 0.1f, 100, 0.5f, exit);
    } else if (item == 5) {
      AskRealSpinner(GetText(3408, -39), 5, p.SpacingY, 0.1f, 100, 0.5f, exit);
    } else if (item == 6) {
      // The form edits floats, so the integer seed goes through a local copy and is rounded back
      // after the form closes.
      float seed = p.Value6;
      RunPatternFields(3447, "_FORMDABSTX",
                       {{3450, &p.Value15, -10000, 10000, 'R', 3},
                        {3451, &p.Value16, -10000, 10000, 'R', 3},
                        {3452, &p.Value4, 1, 10, 'R', 3},
                        {3453, &p.Value5, 1, 10, 'R', 3},
                        {3454, &seed, 0, 100, 'I', 0},
                        {3455, &p.Value8, 0.1f, 10, 'R', 3},
                        {3456, &p.Value9, 0.1f, 10, 'R', 3},
                        {3457, &p.Value10, 0.1f, 10, 'R', 3}});
      p.Value6 = int16_t(std::nearbyint(seed));
    } else if (item == 7) {
      // Relief copies can turn with the grid or stay upright, so they get a form with a second
      // field; other kinds need only the angle.
      if (s.Element.Kind == kReliefElementKind) {
        float turn = p.Value17;
        RunPatternFields(3449, "DreheWagger",
                         {{2746, &p.Rotation, -360, 360, 'R', 3}, {3448, &turn, 0, 1, 'C', 0}});
        p.Value17 = turn >= 0.5f ? 1 : 0;
      } else {
        AskRealSpinner(GetText(1000, -39), 7, p.Rotation, -180, 360, 1, exit);
      }
    } else if (item == 8) {
      AskBaseHeight(p.LowerLimit, item);
    } else if (item == 9) {
      p.ContourOption = p.ContourOption != 0 ? 0 : 1;
    }
  };
  // Without a usable element it returns false before anything changes, so the preview stays open
  // and File keeps its value.
  kind.Accept = [&s](TConstructionRun&) {
    if (!PatternElementPresent(s.Element, kFillSeries)) return false;
    s.File = PatternElementFile(s.Element, kFillSeries);
    s.Preview.Close();
    return true;
  };
  kind.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    PatternFillRaster(raster, ParamsOf(s), run.Show ? 1 : 0);
  };
  // The name is converted for the project inside P.File only, so s.File stays usable for
  // computing. The kind and the mode are also brought back from their working copies here.
  kind.Write = [&s] {
    s.P.Source = int16_t(s.Element.Kind);
    s.P.Mode = s.Mode;
    s.P.File = s.File;
    if (!s.P.File.empty()) {
      if (s.Element.Kind == kReliefElementKind)
        ReliefNameInProject(s.P.File, kTextureProfileNameLength);
      else
        ProfileNameInProject(s.P.File, kTextureProfileNameLength);
    }
    WritePatternFillProperties(kSelectionFile, s.P);
  };
  return kind;
}

}  // namespace

void TurnRecordsAbout(TElementRec* records, int32_t count, PointXY centre, float angle) {
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& r = records[i];
    // Records with any other op pass through unchanged.
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D && r.Op != kOpMove3D) continue;
    const double dx = double(r.X) - centre.X, dy = double(r.Y) - centre.Y;
    const double radius = std::sqrt(dx * dx + dy * dy);
    double direction;
    // A zero dx would divide by zero, so the direction is set straight up or down. Otherwise atan
    // covers only the right half-plane and pi is added on the left: dx -1 and dy 1 give -45 + 180
    // = 135 degrees. At the centre itself the radius is 0 and the direction has no effect.
    if (dx == 0)
      direction = dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    else
      direction = std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : 0.0);
    r.X = float(centre.X + radius * std::cos(direction + angle));
    r.Y = float(centre.Y + radius * std::sin(direction + angle));
  }
}

// PatternFillRaster passes the negative angle: a grid built over the box turned back covers the
// original box once it is turned forward. A box of 100 by 50 turned by 90 degrees becomes 50 by
// 100 about the same centre. The margin is added before the turn, so it turns with the box.
void EnlargeTurnBox(TBoxRec& box, float angle, float margin) {
  box.Min.X -= margin;
  box.Min.Y -= margin;
  box.Max.X += margin;
  box.Max.Y += margin;
  if (angle == 0.0f) return;
  const PointXY centre = BoxCentre(box);
  float xs[4] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X};
  float ys[4] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y};
  for (int i = 0; i < 4; ++i) RotateAboutPoint(xs[i], ys[i], centre, angle);
  box.Min.X = *std::min_element(xs, xs + 4);
  box.Max.X = *std::max_element(xs, xs + 4);
  box.Min.Y = *std::min_element(ys, ys + 4);
  box.Max.Y = *std::max_element(ys, ys + 4);
}

void BuildFillLineGrid(const TPatternFillParams& p, const TBoxRec& box, float z0,
                       std::vector<TElementRec>& out) {
  // Rows carry plain lines for kinds 1, 3 and 8, waves for 4 and 6, and raised strands for 7;
  // columns carry plain lines for 2, 3 and 7, waves for 5 and 6, and raised strands for 8. Kinds 7
  // and 8 thus cross raised strands with plain lines in opposite directions.
  out.clear();
  const int32_t k = p.Kind;
  const TVariation v = VariationOf(p);
  const double minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
  // Rows.
  double xStep = v.Xs, yStep = v.Ys;
  // Starts half a spacing inside the top edge and runs up to one spacing past the bottom: a box
  // from 0 to 100 with spacing 10 gives rows at 95, 85 and so on to -5. Kinds 2 and 5 run the loop
  // without output, yet their jitter still draws random numbers, so skipping it would change
  // seeded patterns.
  for (double y = maxY - v.Ys / 2 + p.OffsetY; y >= minY - v.Ys && !Full(out.size());) {
    const double end = maxX + xStep;
    const double yj = v.JitterY(y);
    if (k == 1 || k == 3 || k == 8) {
      Add(out, kOpMove, minX, yj);
      Add(out, kOpDraw, end, yj);
    } else if (k == 4 || k == 6) {
      Add(out, kOpMove, minX, yj);
      xStep = v.Xs;
      AddWaves(out, v, true, yj, minX, end, v.Ys / 2);
    } else if (k == 7) {
      Add(out, kOpMove3D, minX, yj, z0);
      Add(out, kOpDraw3D, end, yj, z0);
    }
    // Moves by the old step and then enlarges it: spacing 10 and factor 1.5 give rows at 95, 85,
    // 70 and 47.5. With a seed the step stays fixed and only the jitter moves a row, so deviations
    // do not add up.
    y -= yStep;
    if (!v.Random) yStep *= v.Yf;
  }
  // Columns.
  if (k != 2 && k != 3 && k != 5 && k != 6 && k != 7 && k != 8) return;
  xStep = v.Xs;
  for (double x = minX + v.Xs / 2 + p.OffsetX; x <= maxX + v.Xs && !Full(out.size());) {
    const double xj = v.JitterX(x);
    if (k == 2 || k == 3 || k == 7) {
      Add(out, kOpMove, xj, maxY);
      Add(out, kOpDraw, xj, minY);
    } else if (k == 5 || k == 6) {
      Add(out, kOpMove, xj, maxY);
      // Columns run downwards, so the wave starts at the top edge and ends at the bottom one.
      AddWaves(out, v, false, xj, maxY, minY, v.Xs / 2);
    } else {
      Add(out, kOpMove3D, xj, maxY, z0);
      Add(out, kOpDraw3D, xj, minY, z0);
    }
    x += xStep;
    if (!v.Random) xStep *= v.Xf;
  }
}

void BuildFillShapePoints(const TPatternFillParams& p, const TBoxRec& box,
                          std::vector<PointXY>& points) {
  points.clear();
  const TVariation v = VariationOf(p);
  // These two kinds start one spacing further out on both axes: over a box from 0 to 100 with
  // spacing 10 the first point is at -5, 105 instead of 5, 95.
  const bool shifted = p.Kind == 34 || p.Kind == 37;
  double xStep = v.Xs, yStep = v.Ys;
  double y = box.Max.Y - v.Ys / 2 + p.OffsetY + (shifted ? v.Ys : 0);
  for (; y >= box.Min.Y - v.Ys; y -= yStep) {
    // Taken before the reset below, so from the second row on the permitted overshoot is the last
    // step of the previous row.
    const double end = box.Max.X + xStep;
    xStep = v.Xs;
    for (double x = box.Min.X + v.Xs / 2 + p.OffsetX - (shifted ? v.Xs : 0); x <= end;) {
      // Drawn anew for each point, so seeded shapes scatter in height within a row while the row's
      // own y is unaffected.
      const double py = v.Random ? y + ((TextureRandom() - 0.5) * (1 - v.Yf) + 1) * v.Ys : y;
      points.push_back(PointXY{float(x), float(py)});
      if (Full(points.size())) return;
      // The step is renewed before it is used, unlike in BuildFillLineGrid, so the first gap
      // already carries the factor: spacing 10 and factor 1.5 start with a gap of 15. Rows behave
      // the same way, as yStep grows before the loop header subtracts it.
      xStep = v.NextX(xStep);
      x += xStep;
    }
    if (!v.Random) yStep *= v.Yf;
  }
}

void BuildFillReliefPoints(const TPatternFillParams& p, const TBoxRec& box,
                           std::vector<PointXY>& points) {
  points.clear();
  const double xs = p.SpacingX, ys = p.SpacingY;
  const double xf = std::max(1.0f, p.FactorX), yf = std::max(1.0f, p.FactorY);
  // Offsets are limited to one spacing, and a positive one is moved back by a spacing, so the grid
  // keeps its phase but starts further out and leaves no gap at the edge. Offset 3 with spacing 10
  // becomes -7: over a box from 0 to 100 columns start at -2 and rows at 102. As oy is subtracted
  // below, a positive OffsetY moves the rows down.
  double ox = std::clamp<double>(p.OffsetX, -xs, xs), oy = std::clamp<double>(p.OffsetY, -ys, ys);
  if (ox > 0) ox -= xs;
  if (oy > 0) oy -= ys;
  double yStep = ys;
  for (double y = box.Max.Y - ys / 2 - oy; y >= box.Min.Y - yStep; y -= yStep, yStep *= yf) {
    double xStep = xs;
    for (double x = box.Min.X + xs / 2 + ox; x <= box.Max.X + xStep; x += xStep, xStep *= xf) {
      points.push_back(PointXY{float(x), float(y)});
      if (Full(points.size())) return;
    }
  }
}

void PatternFillRaster(TReliefRaster& raster, const TPatternFillParams& given, uint8_t show) {
  // Works on its own copy, so the caller's parameters stay as given while the values are held to
  // range.
  TPatternFillParams p = given;
  const int32_t k = p.Kind;
  if (k != kReliefElementKind && (k < 1 || k > kFillLast)) return;
  // Values of a property line are held to the menu's ranges, so that no
  // step can shrink to nothing.
  p.SpacingX = HeldTo(p.SpacingX, 0.1f, 100);
  p.SpacingY = HeldTo(p.SpacingY, 0.1f, 100);
  p.FactorX = HeldTo(p.FactorX, 1, 10);
  p.FactorY = HeldTo(p.FactorY, 1, 10);
  p.SizeX = HeldTo(p.SizeX, 0.1f, 10);
  p.SizeY = HeldTo(p.SizeY, 0.1f, 10);
  p.SizeZ = HeldTo(p.SizeZ, 0.1f, 10);
  p.Seed = std::clamp(p.Seed, 0, 100);
  std::vector<TProfilePointRec> section;
  if (k >= 1) section = CopyCrossSection(p.File);
  std::vector<TElementRec> outline;
  int32_t count = 0;
  LoadSelectionBuffer(outline, count);
  // A closed triangle already takes four records, one move and three draws, so fewer cannot
  // enclose an area.
  if (count <= 3) {
    PendingErrorCode = 1;
    return;
  }
  TBoxRec box{};
  // The frame is appended to the picked contours and the count updated to include it; the box is
  // measured again afterwards so that the pattern reaches out to the frame.
  if (p.Around != 0) {
    ElementBufferBox(outline, count, box);
    int32_t all = count;
    AppendFrameContour(outline, box, raster, all, count);
    count = all;
  }
  ElementBufferBox(outline, count, box);
  // Kept before the enlargement, because the closing scan works on the outline's own extent and
  // not on the pattern's.
  const TBoxRec clip = box;
  if (p.Angle != 0) EnlargeTurnBox(box, -p.Angle, p.SpacingX + p.SpacingY);
  // The shape library writes its outlines into the selection file; the
  // selection is the texture's outline and must come through unchanged.
  const std::vector<TElementRec> selection = LoadRecordList(kSelectionFile);
  if (k == kReliefElementKind) {
    ReliefGridRaster(raster, p, show, box);
  } else {
    // Seeded right before the grid is built, so the same seed and parameters draw the same
    // sequence again on a recompute.
    SeedTextureRandom(p.Seed);
    if (IsLineKind(k))
      LineGridRaster(raster, p, show, box);
    else
      ShapeGridRaster(raster, p, show, box, section);
  }
  // Comes before the error check, so a pattern that failed halfway also puts the selection back.
  SaveRecordList(kSelectionFile, selection);
  if (PendingErrorCode != 0) return;
  int32_t row = 0;
  // Grid lines and shapes run past the outline on purpose; this pass cuts them off and therefore
  // has to come last.
  ScanFillContour(raster, row, outline, count, clip, kEmptyCell, false, show != 0);
}

// ReliefRasterFinish is called on every path, even after a failed creation or pattern, and gets
// the keep value set by ReliefRasterCreate.
void ComputePatternFillTexture(const TPatternFillParams& p, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) PatternFillRaster(raster, p, show);
  ReliefRasterFinish(raster, keep, p.Mode);
}

void PatternFillTextureCommand(uint8_t isNew) {
  TFillState s;
  RunConstructionCommand(FillKind(s), isNew);
  // Accept closes the preview only when the element is accepted; this call covers the other ways
  // out of the command.
  s.Preview.Close();
}

// Uses the same callbacks as the interactive command, so a change to Read or Kernel affects stored
// objects as well.
void RecomputePatternFillObject(int32_t n) {
  TFillState s;
  RunRecomputeFrame(FillKind(s), n);
}

}  // namespace zarn
