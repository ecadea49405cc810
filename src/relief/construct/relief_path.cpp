/*
 * Sweeps a profile curve along the contours in the selection file and writes the result into a
 * relief raster. The command and the recompute share one construction kind whose callbacks read
 * and change a single static property record, while ReliefAlongPath does the same work from plain
 * arguments. Each route converts the profile into kProfilePreviewFile before it calls
 * RaisePathRelief, which reads the profile from there, so that order must be kept. RaisePathRelief
 * then chooses the sweep by the side, the number of records and whether the path is a single
 * point.
 */
#include "relief/construct/relief_path.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_band.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -992;
constexpr int16_t kTitleText = 7103;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kEndsText = 1959;
constexpr int16_t kRoundEndsText = 7100;
constexpr int16_t kFlatEndsText = 446;
constexpr int16_t kSideText = 3482;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kLeftSideText = 7101;
constexpr int16_t kRightSideText = 7102;
constexpr int16_t kCentredText = 3481;
constexpr int16_t kBaseRow = 6;
constexpr int32_t kNameLength = 255;

// Item numbers of the kind's own entries.
enum : int32_t { kItemProfile = 1, kItemEnds, kItemSide, kItemBase };

// A file of one byte or less counts as missing, the same limit as in ReliefAlongPath.
bool ProfileUsable(const std::string& name) {
  return !name.empty() && GetFileSizeQuiet(name) > 1;
}

// The values of the object being made or edited.
TLineProfileProps& Values() {
  // The callbacks built below hold references to this record, so it has to outlive every
  // TConstructionKind returned; hence the static.
  static TLineProfileProps p;
  return p;
}

// The kind table must contain a row for kKindCode, because the result is dereferenced directly.
TReliefKindRow& Row() { return *FindReliefKind(kKindCode); }

TConstructionKind CommandKind() {
  TLineProfileProps& p = Values();
  TConstructionKind k;
  k.Row = &Row();
  k.Title = GetText(kTitleText, -25);
  k.Shape = kAnyShape;
  k.Op12Mode = 1;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  // A new object (n of 0 or less) and a failed read both start from the defaults, so nothing left
  // from the previous object shows through.
  k.Read = [&p](int32_t n) {
    if (n <= 0 || !ReadLineProfileProperties(n, p)) p = TLineProfileProps{};
  };
  // The labels are built from the current values, so a choice shows only once the entries are
  // built again. The return value is the highest item number used here, 4.
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemEnds] = GetText(kEndsText, -20) + ": " +
                            GetText(p.EndShape == 1 ? kRoundEndsText : kFlatEndsText, -20);
    menu.Icons[kItemEnds] = p.EndShape == 1 ? "RELENDRUND" : "RELENDGLATT";
    menu.Items[kItemSide] = GetText(kSideText, -20) + ": " + PathSideText(p.Value5);
    menu.Icons[kItemSide] = "RelStrecke";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + ": " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    return int32_t(kItemBase);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile:
        ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel);
        break;
      case kItemEnds: p.EndShape = p.EndShape == 1 ? 0 : 1; break;
      // Steps 0, 1, 2 and back to 0; a value outside that range also goes to 0, so a stored 7
      // becomes centred.
      case kItemSide: p.Value5 = int16_t(p.Value5 >= 0 && p.Value5 < 2 ? p.Value5 + 1 : 0); break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kBaseRow, 0);
        break;
      default: break;
    }
  };
  // Only an empty name is refused here; whether the file exists is tested in the kernel, after the
  // name has been resolved.
  k.Accept = [&p](TConstructionRun&) {
    if (!p.Profile.empty()) return true;
    ShowWarning(GetText(kNoProfileText, -39));
    return false;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // A standard profile chosen by name becomes its generated file first.
    std::string name = p.Profile;
    // Resolving works on the copy, so the properties written later keep the name as chosen and not
    // that of the generated file.
    ResolvePathProfileName(name);
    if (!ProfileUsable(name)) {
      FileNotFoundMessage(p.Profile);
      return;
    }
    ConvertProfileFile(name, kProfilePreviewFile);
    int32_t row = 0;
    // The hang argument is 0, so the profile stands on the base value p.LowerLimit. The row index
    // is needed only for the call and is dropped afterwards.
    RaisePathRelief(raster, row, p.Value5, p.EndShape, 0, run.Show ? 1 : 0, p.LowerLimit);
  };
  k.Write = [&p] { WriteLineProfileProperties(kSelectionFile, p); };
  return k;
}

// The recompute resolves the stored name only when the cached raster could
// not be merged, so the kind leaves the name to MissingInput.
TConstructionKind RecomputeKind() {
  TConstructionKind k = CommandKind();
  TLineProfileProps& p = Values();
  k.ProfileName = nullptr;
  // Returns an empty string once the profile is usable, otherwise the name to report. Unlike the
  // kernel it resolves p.Profile in place, so the stored name is saved first and serves as the
  // answer if resolving leaves the name empty.
  k.MissingInput = [&p]() -> std::string {
    const std::string stored = p.Profile;
    ResolvePathProfileName(p.Profile);
    if (ProfileUsable(p.Profile)) return "";
    return p.Profile.empty() ? stored : p.Profile;
  };
  return k;
}

}  // namespace

// Values other than 1 and 2 read as centred, which matches the way RaisePathRelief treats them.
std::string PathSideText(int16_t side) {
  switch (side) {
    case 1: return GetText(kLeftSideText, -20);
    case 2: return GetText(kRightSideText, -20);
    default: return GetText(kCentredText, -20);
  }
}

void ResolvePathProfileName(std::string& name) {
  std::string upper = name;
  // The upper-case copy serves only the suffix test, so name keeps its own spelling. The unsigned
  // char parameter matters because toupper is undefined for negative values, which accented
  // letters can have.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  // The length test must come first: with fewer than 4 characters, size() - 4 would wrap round and
  // compare would throw. "rand.pli" goes to the project lookup, "pli" to the standard profiles.
  if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, ".PLI") != 0)
    ResolveStandardProfile(name, kNameLength, CurveQuality);
  else
    ProjectFileResolve(name, kNameLength);
}

void RaisePathRelief(TReliefRaster& raster, int32_t& rowIndex, int16_t side, uint8_t endMode,
                     uint8_t hang, uint8_t show, float base) {
  const uint8_t roundEnds = endMode == 1 ? 1 : 0;
  if (side != 1 && side != 2) {
    const int32_t n = CountElementRecords(kSelectionFile);
    if (n <= 1) return;
    // Long selections are swept straight from the file; only those up to kSweepBlockRecords
    // records are loaded whole.
    if (n > kSweepBlockRecords) {
      TBoxRec box{};
      GetFileBox(kSelectionFile, true, box);
      SweepProfileFileStream(kSelectionFile, roundEnds, show, box, raster, rowIndex, hang, base);
      return;
    }
    std::vector<TElementRec> records;
    TPointBoxRec box{};
    int32_t count = 0;
    LoadSelectionWithBox(records, box, count);
    // Exactly two records at the same place have no direction to sweep along, so they are handled
    // apart from the normal sweep.
    if (count == 2 && SamePoint(PointXY{records[0].X, records[0].Y},
                                PointXY{records[1].X, records[1].Y})) {
      // A path that is a single point: one disc of the profile's reach.
      auto profile = std::make_unique<TProfileTableRec>();
      LoadProfileHeights(kProfilePreviewFile, profile->Heights, profile->Length,
                         profile->EndHeight, profile->Step);
      // A profile without length or step cannot be swept; the raster stays as it was.
      if (profile->Length == 0 || profile->Step == 0) return;
      // The profile's maximum is needed only for hanging; otherwise top stays 0.
      float top = 0;
      if (hang) ProfileMaxHeight(*profile, top);
      SweepProfileDisc(records[1], hang, show, raster, *profile, base, top,
                       ProfileRises(*profile) ? 1 : 0);
      return;
    }
    SweepProfileFile(records, count, box, 1, hang, show, base, roundEnds, rowIndex, raster);
    return;
  }
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileHeights(kProfilePreviewFile, profile->Heights, profile->Length, profile->EndHeight,
                     profile->Step);
  if (profile->Length == 0 || profile->Step == 0) return;
  // Side 2 is passed as 1 and side 1 as 0. Neither hang nor rowIndex is used for the bands.
  SweepProfileBand(records, count, side == 2 ? 1 : 0, show, base, roundEnds, *profile, raster);
}

void ReliefAlongPath(const std::string& profileFile, int16_t side, uint8_t endMode, uint8_t hang,
                     uint8_t show, float base, uint8_t mode) {
  // The name is taken as it stands, without ResolvePathProfileName, so the caller must pass a
  // readable file.
  if (GetFileSizeQuiet(profileFile) <= 1) {
    FileNotFoundMessage(profileFile);
    return;
  }
  ConvertProfileFile(profileFile, kProfilePreviewFile);
  TReliefRaster raster;
  int32_t row = 0;
  ReliefRasterCreate(raster, row);
  // A failed create skips the raising, but the finish still runs, so each create is paired with a
  // finish.
  if (PendingErrorCode == 0) RaisePathRelief(raster, row, side, endMode, hang, show, base);
  ReliefRasterFinish(raster, row, mode);
}

void ReliefPathTool(uint8_t newObject) { RunConstructionCommand(CommandKind(), newObject); }

void ReliefPathRecompute(int32_t n) { RunRecomputeFrame(RecomputeKind(), n); }

}  // namespace zarn
