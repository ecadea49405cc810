/*
 * Sweeps a profile along a spiral into a relief raster, and lets the user create or edit the
 * object that describes it. The command collects the values in a menu loop; on accept a new object
 * is computed at once, while an edited one only has its centre and properties written back.
 * Recomputing follows the same path from the stored properties, without drawing. The profile file
 * is copied, read as points and resampled to a table, which is then swept along the records of the
 * spiral. The raster is merged or, for an inactive object, kept as a copy. A pending error code
 * stops the sweep.
 */
#include "relief/texture/spiral_rings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/pattern_texture_frame.h"
#include "relief/texture/spiral_path.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/weave_strand.h"
#include "relief/texture/weave_textures.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTooManyText = 1097;
constexpr int16_t kTitleText = 3368;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kOutlineColour = 13;
constexpr int16_t kFreeContourColour = 11;
constexpr uint8_t kReliefViewType = 7;
constexpr uint8_t kInactiveBit = 128;
// Items 1 to 5 are the menu's own entries and the combine modes follow them, so one more entry of
// its own moves this number too.
constexpr int32_t kFirstCombineItem = 6;
constexpr int32_t kMaxProfilePoints = 2000;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Each choice of the ring entry goes one step through N, J, E, K and back to N; a letter outside
// the cycle also leads to N.
char NextRing(char ring) {
  switch (ring) {
    case 'N': return 'J';
    case 'J': return 'E';
    case 'E': return 'K';
    default: return 'N';
  }
}

std::string RingText(char ring) {
  switch (ring) {
    case 'E': return GetText(3472, -10);
    case 'J': return GetText(3473, -10);
    case 'K': return GetText(3474, -10);
    default: return GetText(101, -5);
  }
}

void BuildMenu(TMenuRec& menu, const TSpiralRingProps& p, bool isNew, int32_t& accept) {
  // The caller places the menu once, before its loop, so each rebuild has to carry the position
  // across InitMenu.
  const int16_t x = menu.X, y = menu.Y;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = GetText(kTitleText, -39);
  menu.Items[1] = GetText(kProfileEntryText, -20);
  menu.Icons[1] = "OEFFNEN";
  menu.Items[2] = GetText(1134, -29);
  menu.Icons[2] = "PPosEingabe";
  menu.Items[3] = GetText(1410, -20);
  menu.Icons[3] = "AbrSpirale";
  menu.Items[4] = GetText(2950, -8) + ":" + RingText(p.Figure);
  menu.Icons[4] = "AbrKreise";
  SetBaseEntry(menu, 5, ":", p.LowerLimit);
  // accept receives the item number from which a choice counts as acceptance; the menu loop
  // compares against it before it looks at the other items.
  accept = ReliefCombineModeMenu(menu, kFirstCombineItem, p.Mode, "AbrSpirale", true,
                                 isNew ? 1 : 0);
}

void ShowCentre(const TSpiralRingProps& p) {
  DrawPointMarker({kOpDraw, p.Centre.X, p.Centre.Y}, kMarkerColour, 0, p.Centre.Z);
}

// The menu; true on accept.
bool RunSpiralMenu(TSpiralRingProps& p, bool isNew, TWindowRec& panel) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  for (;;) {
    int32_t accept = 0;
    BuildMenu(menu, p, isNew, accept);
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) return false;
    // Acceptance without a profile is refused with a warning and the menu opens again, so a true
    // result means that a profile name is set.
    if (choice >= accept) {
      if (!p.Profile.empty()) return true;
      ShowWarning(GetText(kNoProfileText, -39));
      continue;
    }
    // A choice that belongs to the combine modes is finished here with p.Mode changed; the
    // remaining ones are the entries 1 to 5.
    if (ApplyCombineModeChoice(kFirstCombineItem, true, choice, p.Mode)) continue;
    switch (choice) {
      case 1:
        ConstructionFrameRoutines().ChooseProfile(p.Profile, panel);
        if (!p.Profile.empty()) PreviewProfileCurve(p.Profile, panel);
        break;
      case 2:
        // The old marker is taken away while its background is still the one stored; the new one
        // is drawn wherever the edit leaves the centre.
        RestoreMarkerBackground(0);
        EditPointXYZ(p.Centre, 0, -2);
        ShowCentre(p);
        break;
      case 3: SpiralParameterDialog(p); break;
      case 4: p.Figure = NextRing(p.Figure); break;
      case 5: AskBaseHeight(p.LowerLimit, choice); break;
      default: break;
    }
  }
}

}  // namespace

// The lower bound of Value6 matters most: it divides the radius range in the turn count, so it
// must stay above 0. A value that is not a number becomes the lower bound of its range, which for
// the angle is -360.
void HoldSpiral(TSpiralRingProps& p) {
  p.Value4 = HeldTo(p.Value4, 0, 10000);
  p.Value5 = HeldTo(p.Value5, 0, 10000);
  p.Value6 = HeldTo(p.Value6, 0.1f, 100);
  p.Angle = HeldTo(p.Angle, -360, 360);
  p.Value8 = HeldTo(p.Value8, 0.1f, 30);
  p.Value9 = HeldTo(p.Value9, 0, 100);
  p.Value10 = HeldTo(p.Value10, 0, 100);
  if (p.Figure != 'E' && p.Figure != 'J' && p.Figure != 'K') p.Figure = 'N';
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

// The ranges repeat those of HoldSpiral and have to change together with them, or a value accepted
// here would be altered at the next recompute.
void SpiralParameterDialog(TSpiralRingProps& p) {
  RunPatternFields(215, "AbrSpirale",
                   {{208, &p.Value4, 0, 10000, 'R', 3},
                    {209, &p.Value5, 0, 10000, 'R', 3},
                    {210, &p.Value6, 0.1f, 100, 'R', 3},
                    {211, &p.Angle, -360, 360, 'R', 3},
                    {2372, &p.Value8, 0.1f, 30, 'R', 3},
                    {3470, &p.Value9, 0, 100, 'R', 3},
                    {3471, &p.Value10, 0, 100, 'R', 3}});
}

void ResolveSpiralProfileName(std::string& name) { ResolveTextureProfileName(name); }

float WriteSpiralCentre(const TElementRec& centre) {
  // The old list has to be read before the save replaces it, since the tag sits in the Z of its
  // first record.
  const std::vector<TElementRec> old = LoadRecordList(kSelectionFile);
  const float tag = old.empty() ? 0.0f : old[0].Z;
  SaveRecordList(kSelectionFile, {TElementRec{kOpMove, centre.X, centre.Y, tag},
                                  TElementRec{kOpDraw, centre.X, centre.Y, 0}});
  return tag;
}

// Both ranges are taken without sign, so the step carries no direction. Radii 10 and 50 with
// Value6 at 5 make 8 turns; heights 0 and 4 then give a step of 0.5. Equal radii make 0 turns, so
// the caller has to rule them out first.
float SpiralHeightStep(const TSpiralRingProps& p) {
  const double turns = std::fabs(double(p.Value4) - p.Value5) / p.Value6;
  return float(std::fabs(double(p.Value10) - p.Value9) / turns);
}

void BuildSpiralRingsRelief(const std::vector<TProfilePointRec>& points, int32_t count,
                            const TSpiralRingProps& p, uint8_t show) {
  // Equal radii make no turn to climb over: no path.
  if (p.Value4 == p.Value5 || !(p.Value6 > 0)) return;
  const float step = SpiralHeightStep(p);
  const double a0 = Radians(p.Angle);
  // The start lies at distance Value4 from the centre in the direction of Angle: centre (0, 0),
  // radius 10 and 90 degrees give (0, 10).
  MoveToWorld(float(p.Centre.X + p.Value4 * std::cos(a0)),
              float(p.Centre.Y + p.Value4 * std::sin(a0)));
  std::vector<TElementRec> path;
  int32_t n = 0;
  // Cleared before the call because SpiralPath reports a path cut off at the limit through this
  // state.
  ReliefState = 0;
  if (SpiralPath(path, n, p.Figure, p.Centre.X, p.Centre.Y, p.Value4, p.Value5, float(a0),
                 float(Radians(p.Value8)), p.Value6, step, p.Value9, p.Value10) != 0)
    return;
  // After the warning the path is still swept as far as it reaches.
  if (n >= StrandRecordLimit) ShowWarning(GetText(kTooManyText, -39));
  TProfileTableRec table;
  ResampleProfile(points, count, table, 1.0f, 1.0f);
  TPointBoxRec box{};
  ElementBufferBox(path, n, box);
  // The returns for a missing path lie above, while there is no raster to release; from here on
  // the code runs through to ReliefRasterFinish or FreeRaster.
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  // A single record makes no segment to sweep along.
  if (PendingErrorCode == 0 && n >= 2) {
    int32_t row = 0;
    SweepProfileAlongVectors(path, n, box, raster, row, table, 0, 1, p.LowerLimit, show, 0, 1,
                             ProfileRises(table) ? 1 : 0);
  }
  if ((p.Mode & kInactiveBit) == 0) {
    ReliefRasterFinish(raster, keep, p.Mode);
    return;
  }
  // An inactive object keeps its raster without merging it.
  if (PendingErrorCode == 0) SaveObjectCopy(raster);
  FreeRaster(raster);
}

void ComputeSpiralRings(const TSpiralRingProps& p, uint8_t show) {
  // A file of less than two bytes is treated like a missing one.
  if (p.Profile.empty() || GetFileSizeQuiet(p.Profile) < 2) {
    FileNotFoundMessage(p.Profile);
    return;
  }
  // No rings from a torn profile; the copy showed its write error.
  if (!CopyElementFile(p.Profile, kProfilePreviewFile, kCopyOverwrite, 0)) return;
  std::vector<TProfilePointRec> points;
  int32_t count = 0;
  ReadProfilePoints(kProfilePreviewFile, points, count);
  // Only the first 2000 points are used; the rest of a longer profile is dropped.
  count = std::min(count, kMaxProfilePoints);
  BuildSpiralRingsRelief(points, count, p, show);
}

void SpiralRingsCommand(uint8_t isNew) {
  TSpiralRingProps p;
  // A starting value for a new object: the middle of the work area at height 0.
  p.Centre = TElementRec{kOpDraw, (WorkArea.Min.X + WorkArea.Max.X) / 2,
                         (WorkArea.Min.Y + WorkArea.Max.Y) / 2, 0};
  if (isNew != 0) {
    if (!ReliefPresent()) return;
    // A new spiral picks nothing: contours the selection held go back to
    // the free contours first, so that the centre point never takes their
    // place. They stay selected when that fails (its write error shown).
    if (GetFileSizeQuiet(kSelectionFile) > 0) {
      if (!CopyComplete(kSelectionFile, kIntermediateFile, kCopyDraw, kFreeContourColour)) return;
      SaveRecordList(kSelectionFile, {});
    }
  } else {
    int32_t n = 0;
    if (FindContourObject(kSelectionFile, 0, n) != 2) return;
    // With n at 0 no properties are read and the defaults stand.
    if (n > 0) ReadSpiralRingProperties(n, p);
  }
  HoldSpiral(p);
  TWindowRec panel;
  OpenPreviewPanel(panel);
  if (!p.Profile.empty()) PreviewProfileCurve(p.Profile, panel);
  ShowCentre(p);
  const bool accepted = RunSpiralMenu(p, isNew != 0, panel);
  RestoreMarkerBackground(0);
  FreePointMarkers();
  CloseWindow(panel);
  if (accepted) {
    // A raster left from an earlier run never becomes this object's.
    DeleteFileQuiet(ObjectCopyName());
    if (isNew != 0) {
      // An error left pending by earlier work would keep the sweep from running.
      PendingErrorCode = 0;
      ComputeSpiralRings(p, 1);
      RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
    }
    // The centre goes first because it replaces the whole selection file, to which the properties
    // are then written. The profile name is changed to its project form only after the sweep has
    // read the file under the name chosen in the menu.
    const float previous = WriteSpiralCentre(p.Centre);
    ProfileNameInProject(p.Profile, kTextureProfileNameLength);
    WriteSpiralRingProperties(kSelectionFile, p);
    StoreSelectionInIntermediate(ReliefDrawingLayerFile, previous);
  }
  if (isNew != 0)
    CheckReliefRange();
  else
    DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
  DropSelection();
}

void RecomputeSpiralRingsObject(int32_t n) {
  TSpiralRingProps p;
  ReadSpiralRingProperties(n, p);
  HoldSpiral(p);
  // An object that MergeReliefObject can serve needs no new sweep.
  if ((p.Mode & kInactiveBit) != 0 || MergeReliefObject(n, p.Mode)) return;
  ResolveSpiralProfileName(p.Profile);
  // Removed before the sweep, so that a sweep that ends early cannot leave an older raster to be
  // stored for this object.
  DeleteFileQuiet(ObjectCopyName());
  ComputeSpiralRings(p, 0);
  StoreObjectRelief(n);
}

}  // namespace zarn
