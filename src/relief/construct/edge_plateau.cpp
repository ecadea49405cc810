/*
 * Fills the selected contours to one height and, with the edge on, sweeps a prepared profile along
 * them. PlateauKind packs the menu, the reading and writing of properties and the raster work into
 * callbacks, which the shared construction frame receives for both the command and the recompute.
 * The callbacks work on one static set of values. The profile file has to be prepared before the
 * kernel runs: the kernel callback does so itself, while ComputeEdgePlateau leaves it to its
 * caller.
 */
#include "relief/construct/edge_plateau.h"

#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -993;
constexpr int16_t kTitleText = 1955;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kHeightText = 1954;
constexpr int16_t kEdgeOnText = 1956;
constexpr int16_t kEdgeOffText = 1957;
constexpr int16_t kAroundText = 2752;
constexpr int16_t kHeightRow = 6;
constexpr size_t kShortestEdgeName = 5;
constexpr uint8_t kOnColours = 1, kOffColours = 2;
enum : int32_t { kItemProfile = 1, kItemHeight, kItemEdge, kItemAround };

// The static outlives PlateauKind, whose callbacks and pointers keep referring to it after the
// function has returned.
TEdgeSurfaceProps& Values() {
  static TEdgeSurfaceProps p;
  return p;
}

void PlateauKernel(TReliefRaster& raster, uint8_t edge, uint8_t around, bool show, float h) {
  std::vector<TElementRec> records;
  TBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  // The frame has to join the list before the fill: as the outermost contour it turns the picked
  // contours into holes when crossings are paired.
  if (around != 0) AppendFrameContour(records, box, raster, count, count);
  // A closed triangle already takes four records, a start and three draws.
  if (count < 4) return;
  int32_t row = 0;
  ScanFillContour(raster, row, records, count, box, HeightToCount(h, raster.Header.HeightStep),
                  true, show);
  // An abort or error left pending by the fill skips the sweep.
  if (edge != 0 && PendingErrorCode == 0)
    SweepProfileFile(records, count, box, 1, 0, show ? 1 : 0, 0.0f, 1, row, raster);
}

TConstructionKind PlateauKind() {
  TEdgeSurfaceProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -30);
  k.Shape = 1;
  k.Op12Mode = 0;
  // The number here is 5, one past the last of the four own entries, combined with the two option
  // flags.
  k.CombineOptions = (kItemAround + 1) | kCombineInvert | kCombineScale;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  k.Read = [&p](int32_t n) {
    if (n > 0) {
      ReadEdgeSurfaceProperties(n, p);
      return;
    }
    // The values are shared between runs, so without this reset a new object would begin with the
    // settings of the previous one.
    p = TEdgeSurfaceProps{};
    p.Height = 1.0f;
    p.ProfileUse = 0;
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemHeight] = GetText(kHeightText, -25) + ":" + ConstructionValueText(p.Height);
    menu.Icons[kItemHeight] = "RelFlHoehe";
    menu.Items[kItemEdge] = GetText(p.ProfileUse == 1 ? kEdgeOnText : kEdgeOffText, -30);
    menu.Icons[kItemEdge] = "RelRand";
    menu.Colours[kItemEdge] = p.ProfileUse == 1 ? kOnColours : kOffColours;
    std::string word;
    YesNoWord(p.ContourOption != 0 ? 1 : 0, word);
    menu.Items[kItemAround] = GetText(kAroundText, -25) + ":" + word;
    menu.Icons[kItemAround] = "_UmKontur";
    return int32_t(kItemAround);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile: ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel); break;
      case kItemHeight:
        ReliefPickers().InputHeightOrPick(GetText(kHeightText, -25), p.Height, kHeightRow, 0);
        break;
      // Any value other than 1 switches to 1, so the first choice always turns the edge on unless
      // it is exactly on.
      case kItemEdge: p.ProfileUse = p.ProfileUse == 1 ? 0 : 1; break;
      case kItemAround: p.ContourOption = p.ContourOption != 0 ? 0 : 1; break;
      default: break;
    }
  };
  k.Accept = [&p](TConstructionRun&) {
    // Without a profile the plateau has no edge.
    if (p.Profile.empty()) p.ProfileUse = 0;
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // This also runs with the edge off, when it empties the profile file, so no profile of an
    // earlier run stays behind.
    PrepareEdgeProfile(p.ProfileUse, p.Profile);
    // The commands draw no spans.
    PlateauKernel(raster, p.ProfileUse, p.ContourOption, false, p.Height);
    (void)run;
  };
  k.Write = [&p] { WriteEdgeSurfaceProperties(kSelectionFile, p); };
  return k;
}

}  // namespace

// The length test keeps a name too short to be a usable file name from reaching the conversion; a
// name of 4 characters gives the empty file, one of 5 is converted.
void PrepareEdgeProfile(uint8_t edge, const std::string& profileName) {
  if (edge != 0 && profileName.size() >= kShortestEdgeName)
    ConvertProfileFile(profileName, kProfilePreviewFile);
  else
    CreateEmptyFile(kProfilePreviewFile);
}

// The finish runs even when the creation or the kernel left an error pending, and it needs the
// keep value that the creation filled in.
void ComputeEdgePlateau(uint8_t edge, uint8_t mode, uint8_t around, uint8_t show, float h) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) PlateauKernel(raster, edge, around, show != 0, h);
  ReliefRasterFinish(raster, keep, mode);
}

void EdgePlateauCommand(uint8_t newObject) { RunConstructionCommand(PlateauKind(), newObject); }

void RecomputeEdgePlateau(int32_t n) { RunRecomputeFrame(PlateauKind(), n); }

}  // namespace zarn
