/*
 * Raises the cells between contours to a profile height looked up by their distance from the
 * contour. A field object holds the contour as segments or as a dense point list and answers
 * distance queries, either with the true minimum or with a mean of inverse powers; it must be
 * prepared before it is asked. The fill collects the spans, computes them line by line and reports
 * whether the raster may be finished by scaling, gap filling and smoothing. The menu command, the
 * recompute and the direct kernel share this path, and a static flag tells a refused point list
 * from other stops.
 */
#include "relief/construct/contour_distance_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -994;
constexpr int16_t kSettingsSection = 63;
constexpr int16_t kTooManyText = 1097;
constexpr int16_t kTitleText = 1371;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kLevelText = 1969;
constexpr int16_t kStepText = 1974;
constexpr int16_t kPassesText = 7904;
constexpr int16_t kMethodText = 1030;
constexpr int16_t kFactorText = 712;
constexpr int16_t kFrameText = 2752;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kMirrorText = 7900;
constexpr int16_t kMeanText = 7901;
constexpr int16_t kBallText = 2713;
constexpr int16_t kSpinnerRow = 6;
// Compared with the index of the last block, so indexes 0 to 999 pass and a list reaching index
// 1000 is refused.
constexpr int32_t kPointBlocksAllowed = 1000;

enum : int32_t {
  kItemProfile = 1, kItemLevel, kItemStep, kItemPasses, kItemMethod, kItemZ, kItemX, kItemFrame
};

#pragma pack(push, 1)
// Stored as raw bytes, hence the packing: three floats and five single bytes make 17. The order of
// the fields is the stored layout and must stay.
struct TSection63 {
  float Level, ZFactor, XFactor;
  uint8_t Mode, ColumnStep, Method, Passes, Frame;
};
#pragma pack(pop)
static_assert(sizeof(TSection63) == 17);

// The low two bits choose the kind of distance: 2 the ball, 3 the mean, 0 and 1 the nearest
// distance.
int32_t Family(int32_t method) { return method & 3; }

// Set when the point list was refused with text 1097: the command and the
// recompute clear the pending code once the merge was skipped, so the
// object is stored without a raster and nothing more is reported.
bool TooManyShown = false;

// Clears the pending code only if the refusal set it; an abort for another reason stays pending.
void ClearShownTooMany() {
  if (TooManyShown) PendingErrorCode = 0;
  TooManyShown = false;
}
// The number of the ball method sits above the low four bits: code 82 has family 82 & 3 = 2 and
// number 82 >> 4 = 5.
int32_t BallN(int32_t method) { return (method >> 4) & 0x7FF; }

double Sq(double v) { return v * v; }

}  // namespace

// --- The field ----------------------------------------------------------------------

bool TContourDistanceField::Prepare(std::span<const TElementRec> records, int32_t count,
                                    int32_t method, float cellX) {
  method_ = method;
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  records_.assign(records.begin(), records.begin() + count);
  // With one kind of draw left, the distance loops need to test for a single operation.
  for (TElementRec& r : records_)
    if (r.Op == kOpDraw3D) r.Op = kOpDraw;
  points_.clear();
  const int32_t family = Family(method);
  // The ball needs dense points, the mean works on the vertices alone, and the nearest distance
  // changes to points when the list is too long for testing each segment at each cell.
  usePoints_ = family == 2 || (family != 3 && count > kSegmentDistanceRecords);
  if (!usePoints_) return true;
  int32_t blockIndex = -1, blockFill = kPointBlockSize, total = 0;
  TPointBlocks blocks;
  DensifyElementRecords(records_, count, blockIndex, blockFill, blocks, total, cellX, 1.0f);
  // The blocks hold the list in its order; it is copied out for the search.
  const bool tooMany = ReliefState == 4 || blockIndex >= kPointBlocksAllowed;
  if (ReliefState == 1 || tooMany) {
    // State 4 tells the caller that the list was too long; state 1 is passed on as it is. The
    // blocks are freed in both cases.
    if (tooMany) ReliefState = 4;
    FreePointBlocks(blockIndex, blocks);
    return false;
  }
  points_.reserve(size_t(total));
  for (int32_t b = 0; b <= blockIndex; ++b) {
    // Blocks before the last are full, and the last holds blockFill points. With a last index of 2
    // that makes two full blocks plus blockFill.
    const int32_t n = b < blockIndex ? kPointBlockSize : blockFill;
    for (int32_t i = 0; i < n; ++i) points_.emplace_back(blocks[size_t(b)][size_t(i)].X,
                                                         blocks[size_t(b)][size_t(i)].Y);
  }
  FreePointBlocks(blockIndex, blocks);
  return true;
}

// Works in squared distances and leaves the root to the caller. The d2 passed in is an upper bound
// and comes back unchanged when no segment is nearer.
double TContourDistanceField::SegmentDistanceSq(double x, double y, double d2) const {
  for (size_t i = 1; i < records_.size(); ++i) {
    const TElementRec& p = records_[i];
    if (p.Op != kOpDraw) continue;
    const TElementRec& q = records_[i - 1];
    const double dx = double(p.X) - q.X, dy = double(p.Y) - q.Y;
    const double l2 = dx * dx + dy * dy;
    double s;
    // A segment of zero length gets -1 and so falls to the end point test, without a division by
    // zero. Outside the segment only its end p is tested, since in a closed contour the start q is
    // the end of another segment.
    const double t = l2 > 0 ? ((x - q.X) * dx + (y - q.Y) * dy) / l2 : -1;
    if (t >= 0 && t <= 1)
      s = Sq(q.X + t * dx - x) + Sq(q.Y + t * dy - y);
    else
      s = Sq(p.X - x) + Sq(p.Y - y);
    d2 = std::min(d2, s);
  }
  return d2;
}

// The fourth root of the harmonic mean of the fourth powers of the distances to the vertices, so
// near ones dominate. Distances 1 and 2 give a sum of 1.0625, a quotient of 1.882 and a result of
// about 1.17.
double TContourDistanceField::MeanDistance(double x, double y) const {
  double sum = 0;
  int32_t k = 0;
  for (const TElementRec& p : records_) {
    if (p.Op != kOpDraw) continue;
    const double s = Sq(p.X - x) + Sq(p.Y - y);
    // A point on a vertex lies at distance 0.
    if (s == 0) return 0;
    sum += 1.0 / (s * s);
    ++k;
  }
  if (k == 0 || !(sum > 0)) return 0;
  return std::sqrt(std::sqrt(double(k) / sum));
}

// Averages inverse powers of the distance over the dense points and takes a root of the inverted
// mean. Power and root do not cancel for most numbers, which changes how steeply the result grows:
// a single point at distance 4 gives 4 for number 3, 2 for number 7 and 8 for number 1.
double TContourDistanceField::BallDistance(double x, double y) const {
  const int32_t n = BallN(method_);
  double sum = 0;
  int64_t k = 0;
  for (const auto& [px, py] : points_) {
    const double s = Sq(px - x) + Sq(py - y);
    // A point at distance 0 would divide by zero, so it is left out of both the sum and the count.
    if (!(s > 0)) continue;
    double term;
    switch (n) {
      case 1: case 6: term = 1.0 / (s * s * s); break;
      case 2: case 5: term = Sq(Sq(2.0 / s)); break;
      case 3: term = 1.0 / s; break;
      case 4: case 8: term = 1.0 / Sq(s * s); break;
      default: term = 1.0 / (s * s); break;
    }
    sum += term;
    ++k;
  }
  // No point at a distance above 0: the cell lies on the contour.
  if (k == 0 || !(sum > 0)) return 0;
  const double q = double(k) / sum;
  double a;
  switch (n) {
    case 3: a = q; break;
    case 4: case 5: case 6: case 7: a = std::sqrt(std::sqrt(q)); break;
    case 8: a = std::sqrt(std::sqrt(std::sqrt(q))); break;
    default: a = std::sqrt(q); break;
  }
  return std::sqrt(a);
}

// For a single query: the window is built for this call and dropped. Loops over many cells should
// keep a window and use the other overload.
double TContourDistanceField::Distance(double x, double y, double length) const {
  TWindow window;
  return Distance(x, y, length, window, 0.0f);
}

double TContourDistanceField::Distance(double x, double y, double length, TWindow& window,
                                       float cellY) const {
  switch (Family(method_)) {
    case 2: return BallDistance(x, y);
    case 3: return MeanDistance(x, y);
    default: break;
  }
  // The search starts just beyond the profile. With a length of 5 the bound is 36, so a cell with
  // nothing near gets distance 6, where the profile's end height applies anyway.
  const double start = Sq(length + 1);
  if (!usePoints_) return std::sqrt(SegmentDistanceSq(x, y, start));
  // The window keeps the points close enough in Y to matter and is rebuilt when the line leaves
  // it. Three cells of margin let neighbouring lines share it: at y = 10, length 5 and cell height
  // 0.1 it spans 4.7 to 15.3 and serves lines up to about 10.3.
  if (!(y - length >= window.Low && y + length <= window.High)) {
    window.Low = y - length - 3.0 * cellY;
    window.High = y + length + 3.0 * cellY;
    window.Points.clear();
    for (const auto& p : points_)
      if (p.second >= window.Low && p.second <= window.High) window.Points.push_back(p);
    // The binary search and the early ends of both loops depend on this order by X.
    std::sort(window.Points.begin(), window.Points.end());
  }
  // The window's points by X: from the nearest X outward while the X
  // distance alone can still lower the minimum.
  const auto& pts = window.Points;
  double d2 = start;
  // The very low Y makes the search stop at the first point whose X is not below x, whatever that
  // point's own Y is.
  const auto at = std::lower_bound(pts.begin(), pts.end(), std::pair<float, float>(float(x), -1e30f));
  for (auto it = at; it != pts.end(); ++it) {
    const double dx2 = Sq(it->first - x);
    // Points further on are at least as far away in X, so none of them can lower the minimum.
    if (dx2 >= d2) break;
    d2 = std::min(d2, dx2 + Sq(it->second - y));
  }
  // The same search to the left, beginning with the point before the starting place.
  for (auto it = at; it != pts.begin();) {
    --it;
    const double dx2 = Sq(it->first - x);
    if (dx2 >= d2) break;
    d2 = std::min(d2, dx2 + Sq(it->second - y));
  }
  return std::sqrt(d2);
}

namespace {

float HeightAtDistance(const TProfileTableRec& profile, double d) {
  // At or beyond the length the end height holds. The negated comparisons also send a NaN distance
  // or step this way, before the division.
  if (!(d < double(profile.Length)) || !(profile.Step > 0)) return profile.EndHeight;
  // Takes the sample at or before the distance without interpolation: 3.2 at a step of 0.5 gives
  // index 6.
  const int32_t k = std::clamp<int32_t>(int32_t(d / double(profile.Step)), 0, kProfileSamples - 1);
  return profile.Heights[size_t(k)];
}

}  // namespace

float ContourDistanceHeight(const TContourDistanceField& field, const TProfileTableRec& profile,
                            double x, double y) {
  return HeightAtDistance(profile, field.Distance(x, y, double(profile.Length)));
}

// --- The fill -----------------------------------------------------------------------

bool FillContourDistance(TReliefRaster& raster, std::vector<TElementRec> records, int32_t count,
                         TPointBoxRec box, const TProfileTableRec& profile,
                         const TContourDistanceFill& fill) {
  // A false result means that the raster must not be processed further.
  if (raster.Rows.empty()) return false;
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  if (count < 2) return false;
  OpsTwelveToTen(records, count);
  const TReliefHeader& h = raster.Header;
  TContourDistanceField field;
  // The field copies the records before the frame contour is added. The frame therefore limits the
  // area that is filled but does not count as a contour in the distances.
  if (!field.Prepare(records, count, fill.Method, h.CellX)) {
    if (ReliefState == 4) {
      ShowWarning(GetText(kTooManyText, -39));
      TooManyShown = true;
    }
    // Either way nothing of this raster may be merged.
    PendingErrorCode = 1;
    return false;
  }
  int32_t scanCount = count;
  if (fill.Frame) {
    // Makes room for the frame's records; scanCount then covers them, while count stays at the
    // contour's own records.
    records.resize(size_t(count) + 5);
    AppendFrameContour(records, box, raster, scanCount, count);
  }
  const std::vector<TSpanLine> lines =
      CollectContourSpans(raster, records, scanCount, box, fill.Show);
  if (PendingErrorCode != 0) return false;
  const double length = profile.Length, originX = h.OriginX, cellX = h.CellX;
  const float step = h.HeightStep, cellY = h.CellY;
  const int32_t columnStep = std::max(fill.ColumnStep, 1);
  const bool ok = ComputeSpanLines(raster, lines, [&]() -> TSpanCells {
    // Each call of the outer function makes a window of its own, shared with the cell function it
    // returns. Cell functions thus have only the prepared field in common, and the queries do not
    // change it.
    auto window = std::make_shared<TContourDistanceField::TWindow>();
    return [&, window](float y, int16_t* cells, int32_t first, int32_t last) {
      for (int32_t i = first; i <= last; ++i) {
        // Columns left out here stay as they are until the gap filling that follows the fill.
        if (!ComputedColumn(i, first, last, columnStep)) continue;
        const double x = double(i) * cellX + originX;
        const double d = field.Distance(x, double(y), length, *window, cellY);
        RaiseCellTo(cells[i], double(HeightAtDistance(profile, d)) + double(fill.Level), step);
      }
    };
  });
  return ok;
}

// Scales the positive cells so that the highest reaches the target, since the ball distances are
// not true lengths. With a highest cell of 400 and a target of 1000, a cell of 100 becomes 250.
// Cells at 0 or below stay, and without a positive cell nothing changes.
void ScaleBallRaster(TReliefRaster& raster, int32_t target) {
  const int32_t columns = std::min<int32_t>(raster.Header.Columns, raster.CellColumns);
  int32_t highest = 0;
  for (const auto& row : raster.Rows)
    for (int32_t c = 0; c < columns; ++c) highest = std::max<int32_t>(highest, row[size_t(c)]);
  if (highest <= 0) return;
  for (const auto& row : raster.Rows)
    for (int32_t c = 0; c < columns; ++c) {
      int16_t& v = row[size_t(c)];
      if (v > 0)
        v = int16_t(std::clamp(std::nearbyint(double(v) * target / highest), -32766.0, 32767.0));
    }
}

namespace {

// Steps 2 to 9 of the kernel into a raster the caller made and merges.
void RaiseContourDistance(TReliefRaster& raster, int32_t columnStep, int32_t passes, bool show,
                          float xFactor, float zFactor, float level, bool frame,
                          int32_t method) {
  auto profile = std::make_unique<TProfileTableRec>();
  // The profile comes from the preview file, which must hold the wanted curve before the call. The
  // menu's kernel converts the chosen profile into it; ContourDistanceKernel uses what is there.
  LoadProfileTable(kProfilePreviewFile, *profile, 1.0f, 1.0f);
  for (float& v : profile->Heights) v *= zFactor;
  profile->EndHeight *= zFactor;
  // Length and step are stretched together, so the same samples are spread over a new width: with
  // a factor of 2, sample 6 moves from distance 3 to 6 when the step was 0.5.
  profile->Length *= xFactor;
  profile->Step *= xFactor;
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  TContourDistanceFill fill;
  fill.Method = method;
  fill.ColumnStep = std::clamp(columnStep, 1, 5);
  fill.Level = level;
  fill.Frame = frame;
  fill.Show = show;
  if (!FillContourDistance(raster, std::move(records), count, box, *profile, fill)) return;
  const float step = raster.Header.HeightStep;
  if (Family(method) == 2)
    ScaleBallRaster(raster, int32_t(std::clamp(
                                std::nearbyint((double(level) + profile->EndHeight) / step),
                                -32766.0, 32767.0)));
  if (fill.ColumnStep > 1) {
    // The skipped columns must be filled before the smoothing, which would otherwise work on cells
    // that were not computed.
    FillRowGaps(raster, fill.ColumnStep);
    FillColumnGaps(raster, fill.ColumnStep);
  }
  for (int32_t i = 0; i < passes; ++i) SmoothRaster(raster, passes);
}

// Static, because the callbacks made in Kind keep references to it after that function has
// returned.
TMirrorSurfaceProps& Values() {
  static TMirrorSurfaceProps p;
  return p;
}

void ReadSection63(TMirrorSurfaceProps& p) {
  // Zeroed first, so that whatever the read does not fill fails the tests below and keeps its
  // default or stays 0.
  TSection63 s{};
  ReadSection(kSettingsSection, &s, sizeof s);
  p = TMirrorSurfaceProps{};
  if (std::isfinite(s.Level)) p.LowerLimit = s.Level;
  // A factor of 0 keeps the default, while others are brought into range: 250 becomes 100.
  if (std::isfinite(s.ZFactor) && s.ZFactor != 0) p.ZFactor = std::clamp(s.ZFactor, 0.01f, 100.0f);
  if (std::isfinite(s.XFactor) && s.XFactor != 0) p.XFactor = std::clamp(s.XFactor, 0.01f, 100.0f);
  p.Mode = s.Mode;
  // A step outside 1 to 5 keeps the default, whereas the number of passes below is cut to 5.
  if (s.ColumnStep >= 1 && s.ColumnStep <= 5) p.Smoothing = s.ColumnStep;
  if (s.Method != 0) p.Method = s.Method;
  p.Value5 = std::min<uint8_t>(s.Passes, 5);
  p.ContourOption = s.Frame != 0 ? 1 : 0;
}

void WriteSection63(const TMirrorSurfaceProps& p) {
  // The values are given by position and must follow the order of the fields in TSection63.
  const TSection63 s{p.LowerLimit, p.ZFactor, p.XFactor, p.Mode, p.Smoothing, p.Method,
                     p.Value5, p.ContourOption};
  WriteSection(kSettingsSection, &s, sizeof s);
}

// The method menu; closed without a choice the code stays.
void ChooseMethod(uint8_t& method) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  menu.Title = GetText(kMethodText, -20);
  std::array<int32_t, 11> codes{};
  for (int32_t item = 1; item <= 10; ++item) {
    // Item 1 is the nearest distance, items 2 to 9 are the ball numbers 1 to 8, and item 10 is the
    // mean.
    const int32_t code = item == 1 ? kMirrorMethod : item == 10 ? kMeanMethod : BallMethod(item - 1);
    codes[size_t(item)] = code;
    menu.Items[size_t(item)] = ContourDistanceMethodText(code);
    menu.Icons[size_t(item)] = ContourDistanceMethodPicture(code);
    // Alternates two colours between groups: ball numbers 4 to 6 sit on items 5 to 7 and are set
    // off from 1 to 3 and from 7 and 8, the same grouping as their pictures.
    const bool first = item == 1 || (item >= 5 && item <= 7) || item == 10;
    menu.Colours[size_t(item)] = first ? 1 : 2;
  }
  menu.Selected = 1;
  ConstructionFrameRoutines().RunMenu(menu);
  // A selection outside the items leaves the method untouched.
  if (menu.Selected >= 1 && menu.Selected <= 10) method = uint8_t(codes[size_t(menu.Selected)]);
}

void AskFactor(const std::string& axis, float& value) {
  uint8_t exit = 0;
  AskRealSpinner(GetText(kFactorText, -20) + axis, kSpinnerRow, value, -9999.0f, 9999.0f, 0.1f,
                 exit);
}

TConstructionKind Kind() {
  TMirrorSurfaceProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 1;
  k.Op12Mode = 1;
  k.CombineOptions = kCombineScale | kCombineAndClear;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  // A stored object supplies its own values; a new or unreadable one starts from the saved
  // settings.
  k.Read = [&p](int32_t n) {
    if (n > 0 && ReadMirrorSurfaceProperties(n, p)) return;
    ReadSection63(p);
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    auto set = [&menu](int32_t item, std::string text, const char* icon) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = icon;
    };
    std::string yesNo;
    YesNoWord(p.ContourOption != 0 ? 1 : 0, yesNo);
    set(kItemProfile, GetText(kProfileText, -30), "OEFFNEN");
    set(kItemLevel, GetText(kLevelText, -20) + ":" + ConstructionValueText(p.LowerLimit),
        "GrenzeUnten");
    set(kItemStep, GetText(kStepText, -20) + ":" + std::to_string(p.Smoothing), "LinieFreihand");
    set(kItemPasses, GetText(kPassesText, -20) + ":" + std::to_string(p.Value5), "BAHNGLAE");
    set(kItemMethod, GetText(kMethodText, -16) + ":" + ContourDistanceMethodText(p.Method),
        "PStuetzpkt");
    set(kItemZ, GetText(kFactorText, -20) + " Z:" + ConstructionValueText(p.ZFactor), "RelLLevel");
    set(kItemX, GetText(kFactorText, -20) + " X:" + ConstructionValueText(p.XFactor), "VerzerrX");
    set(kItemFrame, GetText(kFrameText, -20) + ":" + yesNo, "_UmKontur");
    // The number of the last item tells the frame how many entries were added.
    return int32_t(kItemFrame);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile: ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel); break;
      case kItemLevel:
        ReliefPickers().InputHeightOrPick(GetText(kLevelText, -20), p.LowerLimit, kSpinnerRow, 0);
        break;
      // Each choice counts up and wraps around, here from 5 to 1; the passes below wrap to 0,
      // which means no smoothing.
      case kItemStep: p.Smoothing = p.Smoothing >= 5 ? 1 : uint8_t(p.Smoothing + 1); break;
      case kItemPasses: p.Value5 = p.Value5 >= 5 ? 0 : uint8_t(p.Value5 + 1); break;
      case kItemMethod: ChooseMethod(p.Method); break;
      case kItemZ: AskFactor(" Z", p.ZFactor); break;
      case kItemX: AskFactor(" X", p.XFactor); break;
      case kItemFrame: p.ContourOption = p.ContourOption != 0 ? 0 : 1; break;
      default: break;
    }
  };
  k.Accept = [&p](TConstructionRun&) {
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // A profile file that is missing leaves the raster empty.
    if (p.Profile.empty() || GetFileSizeQuiet(p.Profile) <= 1) return;
    // RaiseContourDistance reads the preview file, so the conversion has to come first.
    ConvertProfileFile(p.Profile, kProfilePreviewFile);
    RaiseContourDistance(raster, p.Smoothing, p.Value5, run.Show, p.XFactor, p.ZFactor,
                         p.LowerLimit, p.ContourOption != 0, p.Method);
  };
  k.Write = [&p] {
    // The values are kept twice: in the settings as the start for the next new object, and with
    // the selection for this one.
    WriteSection63(p);
    WriteMirrorSurfaceProperties(kSelectionFile, p);
  };
  return k;
}

}  // namespace

std::string ContourDistanceMethodText(int32_t method) {
  switch (Family(method)) {
    case 2: return GetText(kBallText, -20) + " " + std::to_string(BallN(method));
    case 3: return GetText(kMeanText, -20);
    default: return GetText(kMirrorText, -20);
  }
}

// Ball numbers share pictures in groups, 1 to 3, 4 to 6 and from 7 on; the other methods have one
// picture.
const char* ContourDistanceMethodPicture(int32_t method) {
  if (Family(method) != 2) return "_VERFSPIEGEL";
  const int32_t n = BallN(method);
  return n <= 3 ? "_VERFBALL1" : n <= 6 ? "_VERFBALL4" : "_VERFBALL7";
}

void ContourDistanceKernel(uint8_t mode, int32_t columnStep, int32_t smoothingPasses,
                           uint8_t show, float xFactor, float zFactor, float level,
                           uint8_t frame, int32_t method) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    RaiseContourDistance(raster, columnStep, smoothingPasses, show != 0, xFactor, zFactor, level,
                         frame != 0, method);
  // Runs even after a failed creation or a refused fill; the pending code set by the fill is what
  // keeps such a raster from being merged.
  ReliefRasterFinish(raster, keep, mode);
}

// Fills a raster of the caller with a profile taken as it is, without factors, gap filling or
// smoothing. Method, column step and frame keep the defaults of the fill structure, and a negative
// row is raised to 0.
void ContourDistanceFill(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                         uint8_t show, float base) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  TContourDistanceFill fill;
  fill.Level = base;
  fill.Show = show != 0;
  FillContourDistance(raster, std::move(records), count, box, profile, fill);
  row = std::max(row, 0);
}

void ContourDistanceCommand(uint8_t newObject) {
  // Cleared before the run so that an old refusal cannot hide an error of this one.
  TooManyShown = false;
  RunConstructionCommand(Kind(), newObject);
  ClearShownTooMany();
}

void ContourDistanceRecompute(int32_t n) {
  TConstructionKind k = Kind();
  TMirrorSurfaceProps& p = Values();
  // Only the recompute names a missing profile to the frame. An unnamed one is given as a space,
  // since an empty string means that nothing is missing.
  k.MissingInput = [&p]() -> std::string {
    if (!p.Profile.empty() && GetFileSizeQuiet(p.Profile) > 1) return "";
    return p.Profile.empty() ? std::string(" ") : p.Profile;
  };
  TooManyShown = false;
  RunRecomputeFrame(k, n);
  ClearShownTooMany();
}

}  // namespace zarn
