/*
 * Raises a solid of revolution over a straight axis: the profile file gives the radius along the
 * axis, and across it the surface is a half circle standing on the lower limit. The axis is read
 * from the selection file, so that file must hold its two records before the raster work starts.
 * RadiusTable loads the profile, RaiseBody scans the rectangle around the axis, and RadiusAt
 * supplies the radius for a cell's foot on the axis. The interactive command reaches RaiseBody
 * through the callbacks built by Kind, and the recompute of a stored object through
 * ComputeRadiusProfileBody; both work on the one set of values held by Values.
 */
#include "relief/construct/radius_profile_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"
#include "ui/relief_bridge.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -972;
constexpr int16_t kSettingsSection = 53;
constexpr int16_t kTitleText = 2395;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kLimitText = 1969;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kInvalidText = 58;
constexpr int16_t kLimitRow = 6;
constexpr int32_t kTries = 6;
constexpr int16_t kFreeContourColour = 11;

// The numbering starts at 1, and Entries returns the highest item, so a new entry must go last or
// change that return value.
enum : int32_t { kItemProfile = 1, kItemLimit };

#pragma pack(push, 1)
// Byte layout of the settings section: 4 + 256 + 1 = 261 bytes. Without the packing, the float's
// alignment would pad it to 264 and the assertion below would fail.
struct TSection53 {
  float LowerLimit;
  uint8_t Name[256];  // length byte and 255 characters
  uint8_t Mode;
};
#pragma pack(pop)
static_assert(sizeof(TSection53) == 261);

// The axis: exactly two records whose points are distinct.
bool LoadAxis(TElementRec& s, TElementRec& e) {
  const std::vector<TElementRec> r = LoadRecordList(kSelectionFile);
  if (r.size() != 2) return false;
  s = r[0];
  e = r[1];
  // Only X and Y are compared, so two points that differ in Z alone are refused. The projection in
  // RaiseBody divides by the squared XY length and relies on this.
  return !SamePoint(PointXY(s.X, s.Y), PointXY(e.X, e.Y));
}

// Combines by the greater value: a cell is only ever raised, and one where the radius is 0 or its
// distance reaches the radius keeps its content, so the lower limit is not spread around the body.
void RaiseBody(TReliefRaster& raster, const std::string& profileFile, bool display,
               float lowerLimit) {
  TElementRec s{}, e{};
  if (!LoadAxis(s, e)) {
    ShowWarning(GetText(kInvalidText, -39) + "\r\n" + GetText(kTitleText, -39));
    FreeRaster(raster);
    return;
  }
  float rmax = 0;
  const std::vector<TProfilePointRec> table = RadiusTable(profileFile, rmax);
  if (raster.Rows.empty()) return;
  float nx = 0, ny = 0;
  NormalVector(s.X, s.Y, e.X, e.Y, rmax, nx, ny);
  // The corners run round the rectangle, because the scan takes neighbouring entries as its edges.
  // Its half width comes from rmax, the largest radius, so narrower stretches are sorted out cell
  // by cell.
  const TQuadCorners corners{{{e.X - nx, e.Y - ny}, {s.X - nx, s.Y - ny}, {s.X + nx, s.Y + ny},
                              {e.X + nx, e.Y + ny}}};
  const TReliefHeader& h = raster.Header;
  // The smaller of the two counts bounds the cell index, so a span cannot run past either width.
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const double ax = double(e.X) - s.X, ay = double(e.Y) - s.Y, len2 = ax * ax + ay * ay;
  const double axisLength = std::sqrt(len2);
  int32_t rowIndex = 0;
  ScanProfileQuad(raster, corners, h.CellY / 20.0f, kTries, [&](float xa, float xb, float y) {
    int32_t c1 = RoundCellIndex((double(std::min(xa, xb)) - h.OriginX) / h.CellX);
    int32_t c2 = RoundCellIndex((double(std::max(xa, xb)) - h.OriginX) / h.CellX);
    // A span wholly beside the raster is dropped before clamping; otherwise the clamp would pull
    // it onto the border column.
    if (c1 >= columns || c2 < 0) return;
    c1 = std::max(c1, 0);
    c2 = std::min(c2, columns - 1);
    // The row has to be selected for this y before CurrentRasterRow is read on the next line.
    RasterRowAt(raster, rowIndex, y);
    int16_t* cells = CurrentRasterRow;
    for (int32_t c = c1; c <= c2; ++c) {
      const double x = c * double(h.CellX) + h.OriginX;
      // Position of the cell's foot on the axis, as a fraction of its length. For an axis from
      // (0,0) to (10,0) and a cell at (4,3), t is 40 / 100 = 0.4, the foot is (4,0), d is 3 and
      // along is 4.
      const double t = ((x - s.X) * ax + (double(y) - s.Y) * ay) / len2;
      double d, along;
      if (t >= 0 && t <= 1) {
        const double fx = s.X + t * ax, fy = s.Y + t * ay;
        d = std::hypot(x - fx, double(y) - fy);
        along = std::hypot(fx - s.X, fy - s.Y);
      } else {
        d = std::hypot(x - e.X, double(y) - e.Y);
        along = axisLength;
      }
      const double r = RadiusAt(table, along);
      // Height of the circle at distance d: with r = 5 and d = 3 it is 4. A lower limit of 1 then
      // makes 5 mm, which at a height step of 0.01 is a count of 500.
      double height = std::fabs(d) < r ? std::sqrt(r * r - d * d) : 0.0;
      height = std::min(height, double(rmax));
      if (height > 0) {
        const int16_t v = HeightToCount(height + lowerLimit, h.HeightStep);
        if (v > cells[c]) cells[c] = v;
      }
    }
    if (display) DrawRasterSpanScreen(raster, c1, c2, WorldToScreenY(y));
  });
}

struct TBodyValues {
  TPolygonRadiusProps Props;
};

// One static instance, so the references the callbacks of Kind capture stay valid after Kind
// returns. Values persist between calls and must be read afresh for another object.
TPolygonRadiusProps& Values() {
  static TPolygonRadiusProps p;
  return p;
}

void ReadSection53(TPolygonRadiusProps& p) {
  TSection53 s{};
  ReadSection(kSettingsSection, &s, sizeof s);
  p = TPolygonRadiusProps{};
  p.Mode = 4;
  // A limit that is not finite is passed over, leaving the default of the fresh properties.
  if (std::isfinite(s.LowerLimit)) p.LowerLimit = s.LowerLimit;
  p.Profile.assign(reinterpret_cast<const char*>(s.Name + 1), std::min<size_t>(s.Name[0], 255));
  p.Mode = s.Mode;
}

void WriteSection53(const TPolygonRadiusProps& p) {
  TSection53 s{};
  s.LowerLimit = p.LowerLimit;
  // A name longer than 255 characters is cut, since its length has to fit in one byte.
  const size_t n = std::min<size_t>(p.Profile.size(), 255);
  s.Name[0] = uint8_t(n);
  std::memcpy(s.Name + 1, p.Profile.data(), n);
  s.Mode = p.Mode;
  WriteSection(kSettingsSection, &s, sizeof s);
}

// One open line of two distinct points, or text 1289.
bool SelectionIsAxis() {
  int32_t number = 0;
  TElementRec s{}, e{};
  const std::vector<TElementRec> r = LoadRecordList(kSelectionFile);
  for (const TElementRec& p : r) DrawNodeMark(p);
  if (FindContourObject(kSelectionFile, 0, number) == 4 && r.size() <= 2 && LoadAxis(s, e))
    return true;
  ShowErrorText(GetText(kWrongShapeText, -39));
  return false;
}

TConstructionKind Kind() {
  TPolygonRadiusProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = 4;
  k.Op12Mode = 0;
  k.Join = TPenUpJoin::kNever;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  // A positive n reads that object's properties, falling back to defaults if this fails; otherwise
  // the values come from the settings section.
  k.Read = [&p](int32_t n) {
    if (n > 0 && ReadPolygonRadiusProperties(n, p)) return;
    if (n > 0) {
      p = TPolygonRadiusProps{};
      return;
    }
    ReadSection53(p);
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemLimit] = GetText(kLimitText, -25) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemLimit] = "GrenzeUnten";
    return int32_t(kItemLimit);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    if (item == kItemProfile) ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel);
    if (item == kItemLimit)
      ReliefPickers().InputHeightOrPick(GetText(kLimitText, -25), p.LowerLimit, kLimitRow, 0);
  };
  k.Accept = [&p](TConstructionRun&) {
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    // The section keeps the name as chosen, before it is shortened.
    WriteSection53(p);
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    if (p.Profile.empty() || GetFileSizeQuiet(p.Profile) <= 0) return;
    RaiseBody(raster, p.Profile, run.Show, p.LowerLimit);
  };
  k.Write = [&p] { WritePolygonRadiusProperties(kSelectionFile, p); };
  return k;
}

}  // namespace

std::vector<TProfilePointRec> RadiusTable(const std::string& profileFile, float& rmax) {
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  ReadProfilePoints(profileFile, points, count);
  std::vector<TProfilePointRec> table;
  rmax = 0;
  for (int32_t i = 0; i < count && i < int32_t(points.size()); ++i) {
    // Records with other ops are skipped. The negated test below turns a NaN radius into 0 as well
    // as a negative one.
    TProfilePointRec p = points[size_t(i)];
    if (p.Op != kOpDraw && p.Op != kOpDraw3D) continue;
    if (!(p.Y > 0)) p.Y = 0;
    rmax = std::max(rmax, float(p.Y));
    table.push_back(p);
    if (table.size() >= size_t(kProfileFileRecords)) break;
  }
  return table;
}

// Linear between the samples around x: with (0,2) and (10,4), x = 5 gives 2 + 5 * 2 / 10 = 3.
// Samples must ascend in X, as the first one not below x ends the search. Beyond the last sample,
// or with fewer than two, the radius is 0; the profile is not stretched to the axis length.
double RadiusAt(const std::vector<TProfilePointRec>& table, double x) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (double(table[i].X) < x) continue;
    const TProfilePointRec &a = table[i - 1], &b = table[i];
    // The floor of 0.0001 also bounds the divisor, so two samples at the same X give the second
    // one's radius instead of a division by zero.
    const double g = std::max(x - a.X, 0.0001);
    return a.Y + g * (double(b.Y) - a.Y) / std::max(double(b.X) - a.X, g);
  }
  return 0;
}

void ComputeRadiusProfileBody(const std::string& profileFile, uint8_t mode, uint8_t display,
                              float lowerLimit) {
  TElementRec s{}, e{};
  // Checked before the raster is created, so a wrong selection ends here with nothing to finish.
  if (!LoadAxis(s, e)) {
    ShowWarning(GetText(kInvalidText, -39) + "\r\n" + GetText(kTitleText, -39));
    return;
  }
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) RaiseBody(raster, profileFile, display != 0, lowerLimit);
  // Runs even when a pending error skipped the body, with the keep value that the creation filled
  // in.
  ReliefRasterFinish(raster, keep, mode);
}

void RadiusProfileCommand(uint8_t newObject) {
  TConstructionFrameRoutines& routines = ConstructionFrameRoutines();
  // A copy, not a reference: the wrapper calls it, and it is put back after the command. Otherwise
  // this axis check would stay in force for later users of the shared routines.
  const auto pick = routines.PickContours;
  if (newObject != 0) {
    routines.PickContours = [pick] {
      pick();
      if (RecordCountQuiet(kSelectionFile) == 0 || SelectionIsAxis()) return;
      // Refused: the frame finds nothing to do and puts the free contours
      // back from its whole copy of them, by rename; appending the picked
      // ones could fail on a full disk.
      DrawElementFile(kSelectionFile, 0, kFreeContourColour, 0);
      SaveRecordList(kSelectionFile, {});
    };
  } else if (!SelectionIsAxis()) {
    return;
  }
  RunConstructionCommand(Kind(), newObject);
  ConstructionFrameRoutines().PickContours = pick;
}

void RecomputeRadiusProfileBody(int32_t n) {
  TPolygonRadiusProps& p = Values();
  if (!ReadPolygonRadiusProperties(n, p)) p = TPolygonRadiusProps{};
  // Bit 128 of the mode stops the recompute; a mode of 132 (128 + 4) returns here.
  if ((p.Mode & 128) != 0) return;
  // Resolved before the test for an empty name, so that the test sees the result.
  ResolveStoredProfileName(p.Profile);
  if (p.Profile.empty()) return;
  if (MergeReliefObject(n, p.Mode)) return;
  // The old copy is removed before the body is computed, and the result is stored only afterwards.
  DeleteFileQuiet(ObjectCopyName());
  ComputeRadiusProfileBody(p.Profile, p.Mode, 0, p.LowerLimit);
  StoreObjectRelief(n);
}

}  // namespace zarn
