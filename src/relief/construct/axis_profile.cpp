/*
 * Fills the picked contours with a surface whose height at a cell is a profile curve read at the
 * cell's distance from an axis segment. AxisKind bundles properties, menu and computation into
 * callbacks for the construction and recompute frames, and all of them share the one TAxisState.
 * The axis is held twice, as the line to draw and as the start and end values to store, and both
 * must be kept equal. Because the line is drawn in XOR, the given flag also tells whether it is on
 * the screen, and a change must first draw the old line off.
 */
#include "relief/construct/axis_profile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_span_scan.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -987;
constexpr int16_t kTitleText = 698;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kAxisText = 7801;
constexpr int16_t kAxisFromContourText = 7802;
constexpr int16_t kPointText = 32;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kInvalidText = 58;
constexpr int16_t kAbortText = 29;
constexpr int16_t kBaseRow = 6;
constexpr int16_t kAxisColour = 12;
constexpr float kLeastHeight = 0.0005f;
enum : int32_t { kItemProfile = 1, kItemBase, kItemAxis, kItemFromContour };

struct TAxisState {
  TContourCylinderProps p;
  TRidgeLine axis;
  bool given = false;    // the label "+"
  bool missing = false;  // the profile of a new object could not be read
};

// The callbacks made in AxisKind keep a reference to this object after AxisKind has returned, so
// it has to live as long as the program.
TAxisState& State() {
  static TAxisState s;
  return s;
}

// Needed after the properties were loaded; ValuesFromAxis is the way back after the user has set a
// new line.
void AxisFromValues(TAxisState& s) {
  s.axis.P1 = {kPointGiven, s.p.StartX, s.p.StartY};
  s.axis.P2 = {kPointGiven, s.p.EndX, s.p.EndY};
}

void ValuesFromAxis(TAxisState& s) {
  s.p.StartX = s.axis.P1.X;
  s.p.StartY = s.axis.P1.Y;
  s.p.EndX = s.axis.P2.X;
  s.p.EndY = s.axis.P2.Y;
}

// The segment of the free contours nearest to a click.
void AxisFromFreeContour(TAxisState& s) {
  TProfilePointRec click{};
  InputPoint(GetText(kPointText, -39), click);
  ClearStatusLine();
  if (click.Op != kPointGiven) return;
  int32_t index = 0;
  float distance = 0;
  // The index names the end record of the segment, counted from 0: for 5 the code below reads
  // records 4 and 5. A value of 0 or less means that no segment was found.
  NearestSegmentDistance(kIntermediateFile, click, index, distance);
  if (index <= 0) return;
  TFileVar f;
  Assign(f, kIntermediateFile);
  // FileMode is global. It is 0 for this read-only open and goes back to 2 straight after Reset,
  // even when the open failed, so that later files can be written.
  FileMode = 0;
  Reset(f, uint32_t(kElementRecSize), 0);
  FileMode = 2;
  if (!f.IsOpen()) return;
  TElementRec two[2]{};
  uint32_t got = 0;
  Seek(f, index - 1);
  BlockRdL(f, two, 2, got);
  Close(f);
  if (got != 2) return;
  // Must come before the points change: the second XOR drawing erases the old line only with the
  // same end points.
  if (s.given) DrawLineInXor(s.axis, kAxisColour);
  s.axis.P1 = {kPointGiven, two[0].X, two[0].Y};
  s.axis.P2 = {kPointGiven, two[1].X, two[1].Y};
  DrawLineInXor(s.axis, kAxisColour);
  s.given = true;
  ValuesFromAxis(s);
}

// Needs the profile in the preview work file and the contours in the selection. The spans handed
// to the lambda are the cells of a row from cl to cr, both included.
void AxisKernel(TReliefRaster& raster, const TRidgeLine& axis, float base, bool show) {
  std::vector<TElementRec> records;
  TBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(kProfilePreviewFile, *table, 1.0f, 1.0f);
  const TReliefHeader& h = raster.Header;
  ScanContourSpans(raster, records, count, box, show, TScanLines::kTenth,
                   [&](int16_t* cells, float y, float, float, int32_t cl, int32_t cr) {
                     for (int32_t i = cl; i <= cr; ++i) {
                       // The column becomes a world X: column 20 with a cell of 0.1 and an origin
                       // of 5 lies at 7.
                       const double x = double(i) * h.CellX + h.OriginX;
                       const float d = float(LineDistance(axis, x, y));
                       const float height = ProfileNearestHeight(*table, d);
                       // Where the profile gives no height the cell stays as it was, without even
                       // the base. The negated test also skips a NaN.
                       if (!(height > kLeastHeight)) continue;
                       const int16_t v = HeightToCount(double(height) + base, h.HeightStep);
                       // Cells are raised and not lowered. A base of 2 and a profile height of 1.5
                       // offer the count for 3.5, and a higher count already there stays.
                       if (v > cells[i]) cells[i] = v;
                     }
                   });
}

bool ProfileExists(const std::string& name) {
  return !name.empty() && GetFileSizeQuiet(name) > 0;
}

TConstructionKind AxisKind() {
  TAxisState& s = State();
  TContourCylinderProps& p = s.p;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -19);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  k.Read = [&s](int32_t n) {
    // A new object, or one whose properties cannot be read, starts from the default values.
    if (n <= 0 || !ReadContourCylinderProperties(n, s.p)) s.p = TContourCylinderProps{};
    AxisFromValues(s);
    s.given = n > 0;
    // A stored axis is shown from the start.
    if (s.given) DrawLineInXor(s.axis, kAxisColour);
  };
  k.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + " " + ConstructionValueText(s.p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    menu.Items[kItemAxis] = GetText(kAxisText, -19) + " " + (s.given ? "+" : "-");
    menu.Icons[kItemAxis] = "Linie";
    menu.Items[kItemFromContour] = GetText(kAxisFromContourText, -19);
    menu.Icons[kItemFromContour] = "MarkPos";
    return int32_t(kItemFromContour);
  };
  k.Choose = [&s](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile: ConstructionFrameRoutines().ChooseProfile(s.p.Profile, run.Panel); break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), s.p.LowerLimit, kBaseRow, 0);
        break;
      case kItemAxis: {
        // The input works on a copy, so leaving it without a line keeps the old axis both in the
        // state and on the screen.
        TRidgeLine line = s.axis;
        if (!InputLineOnScreen(line, false)) break;
        if (s.given) DrawLineInXor(s.axis, kAxisColour);
        s.axis = line;
        DrawLineInXor(s.axis, kAxisColour);
        s.given = true;
        ValuesFromAxis(s);
        break;
      }
      case kItemFromContour: AxisFromFreeContour(s); break;
      default: break;
    }
  };
  k.Accept = [&s](TConstructionRun& run) {
    if (s.p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    if (s.p.StartX == s.p.EndX && s.p.StartY == s.p.EndY) {
      // Two equal points make no axis: cancel, or back to the menu.
      const std::string q = GetText(kInvalidText, -39) + "\r\n " + GetText(kAxisText, -19) +
                            "\r\n" + GetText(kAbortText, -39) + "?";
      run.Cancelled = AskYesNo(q);
      return false;
    }
    // The line goes before the relief is computed. Clearing the flag keeps AxisProfileCommand from
    // drawing it a second time, which would bring it back.
    if (s.given) DrawLineInXor(s.axis, kAxisColour);
    s.given = false;
    return true;
  };
  k.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    if (!ProfileExists(s.p.Profile)) {
      // No raster for the new object; it is stored all the same.
      s.missing = true;
      // Reports the failure to the frame; the missing flag lets Write and AxisProfileCommand tell
      // this error from others and clear it.
      PendingErrorCode = 1;
      return;
    }
    // AxisKernel loads its table from the preview work file, so the conversion has to come first.
    ConvertProfileFile(s.p.Profile, kProfilePreviewFile);
    AxisKernel(raster, s.axis, s.p.LowerLimit, run.Show);
  };
  k.MissingInput = [&s]() -> std::string {
    if (ProfileExists(s.p.Profile)) return "";
    // An empty result means that nothing is missing, so a profile without a name is reported as a
    // single space.
    return s.p.Profile.empty() ? std::string(" ") : s.p.Profile;
  };
  k.Write = [&s] {
    if (s.missing) PendingErrorCode = 0;
    s.missing = false;
    WriteContourCylinderProperties(kSelectionFile, s.p);
  };
  return k;
}

}  // namespace

// Makes no conversion of its own: the profile must already lie in the preview work file. The
// finishing call also runs when creating the raster failed.
void ComputeAxisProfile(const TRidgeLine& axis, uint8_t mode, uint8_t show, float base) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) AxisKernel(raster, axis, base, show != 0);
  ReliefRasterFinish(raster, keep, mode);
}

void AxisProfileCommand(uint8_t newObject) {
  TAxisState& s = State();
  s.missing = false;
  s.given = false;
  RunConstructionCommand(AxisKind(), newObject);
  // Accept has already cleared the flag; it is still set when the command ended another way, and
  // the line is then drawn off here.
  if (s.given) DrawLineInXor(s.axis, kAxisColour);
  s.given = false;
  if (s.missing) PendingErrorCode = 0;
  s.missing = false;
}

void RecomputeAxisProfile(int32_t n) {
  State().given = false;
  // Takes over the command's callbacks except Read, which would put the axis on the screen. With
  // the flag left false, Accept does not draw either.
  TConstructionKind k = AxisKind();
  // A recompute draws nothing.
  k.Read = [](int32_t m) {
    TAxisState& s = State();
    if (!ReadContourCylinderProperties(m, s.p)) s.p = TContourCylinderProps{};
    AxisFromValues(s);
  };
  RunRecomputeFrame(k, n);
}

}  // namespace zarn
