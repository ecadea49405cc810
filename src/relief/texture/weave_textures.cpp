/*
 * Raises a relief along the selected lines as strands that rise where lines cross, or whose height
 * changes over three zones. For both weaves the profile is copied to one working file, its table
 * gives the strand's own height, a kernel turns the selection into a path with height offsets, and
 * the profile is swept along that path into a raster. Menu commands and recomputes hand the
 * construction frame a set of callbacks working on one state object, while the Compute functions
 * run the same builders without a menu. The copy must come before the build, because the builders
 * read only the working file.
 */
#include "relief/texture/weave_textures.h"

#include <algorithm>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/weave_strand.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr int16_t kTooManyText = 1097;
constexpr uint8_t kItemColour = 17, kGreyedColour = 19;
constexpr int16_t kMarkerColour = 12;
// Texts whose numbers the menus share with other commands of other
// wording; the weave's own wording stands under numbers of its own.
constexpr int16_t kNearestModeText = 8351;
constexpr int16_t kStartsText = 8352;
constexpr int16_t kRunOutLengthText = 8353;
constexpr int16_t kLinearText = 8354;
// A run-out profile of kind 0 comes only from a stored object; the item
// names it with the literal the stored files know.
constexpr int16_t kNoRunOutWord = 1045;  // "none"

// --- Shared by both weaves ------------------------------------------------------------------

// The profile file checked (missing or shorter than 2 bytes: the message)
// and copied to SPVERL.TMP; false also when the copy did not arrive whole
// (its write error shown).
bool CopyStrandProfile(const std::string& name) {
  // The empty name is tested first, so the file size is only asked for a real name; both cases
  // give the same message.
  if (name.empty() || GetFileSizeQuiet(name) < 2) {
    FileNotFoundMessage(name);
    return false;
  }
  // The builders take no file name: LoadStrandProfile reads whatever this copy left, so a failed
  // copy has to stop the build.
  return CopyElementFile(name, kProfilePreviewFile, kCopyOverwrite, 0);
}

// The strand profile of SPVERL.TMP; false for a length or step of 0.
bool LoadStrandProfile(TProfileTableRec& table) {
  LoadProfileTable(kProfilePreviewFile, table, 1.0f, 1.0f);
  return table.Length != 0 && table.Step != 0;
}

// Shared last step of both builders. The box is the one taken from the selection at load, not one
// measured from the finished path.
void SweepStrand(std::vector<TElementRec>& path, int32_t count, const TPointBoxRec& box,
                 const TProfileTableRec& table, float base, uint8_t show, TReliefRaster& raster) {
  // Reaching the limit only warns: the path ended there, and the part that exists is still swept.
  if (count >= StrandRecordLimit) ShowWarning(GetText(kTooManyText, -39));
  // A sweep needs at least two points. This also catches a kernel that gave up and left no path,
  // so nothing is raised then.
  if (count < 2) return;
  int32_t row = 0;
  SweepProfileAlongVectors(path, count, box, raster, row, table, 0, 1, base, show, 0, 1,
                           ProfileRises(table) ? 1 : 0);
}

// Runs a builder outside the menu frame. The finish call is made even when creating the raster set
// an error; only the build is skipped.
void FinishInRaster(uint8_t mode, const std::function<void(TReliefRaster&)>& build) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) build(raster);
  ReliefRasterFinish(raster, keep, mode);
}

// The colon is added here, so the text table holds the bare wording and the same number can also
// serve as a caption or value.
std::string Label(int16_t text) { return GetText(text, -20) + ":"; }

// Fills the three parallel menu arrays for one item; they must stay in step. Greying changes only
// the colour, while text and picture stay.
void SetEntry(TMenuRec& menu, int32_t item, const std::string& label, const char* picture,
              bool greyed = false) {
  menu.Items[size_t(item)] = label;
  menu.Icons[size_t(item)] = picture;
  menu.Colours[size_t(item)] = greyed ? kGreyedColour : kItemColour;
}

// --- The weave --------------------------------------------------------------------------------

int32_t NextCrossingKind(int32_t kind) {
  // The cycle is step, linear, cubic and back to step, in stored values 0, 129, 5, 0. An unknown
  // value also goes to step.
  switch (kind) {
    case kStepRamp: return kLinearRamp;
    case kLinearRamp: return kCubicRamp;
    default: return kStepRamp;
  }
}
// Switches between linear and cubic only. A stored 0 becomes 129 on the first choice, and further
// choices never bring 0 back.
int32_t NextRunOutKind(int32_t kind) { return kind == kLinearRamp ? kCubicRamp : kLinearRamp; }

const char* RampPicture(int32_t kind) {
  switch (kind) {
    case kCubicRamp: return "RelLCUBIC";
    case kLinearRamp: return "RelLLin";
    default: return "RelSprung";
  }
}

// Kind 0 reads differently by use: for a crossing it is a real step, for a run-out it means there
// is no profile.
std::string RampText(int32_t kind, bool runOut) {
  switch (kind) {
    case kCubicRamp: return GetText(3418, -20);
    case kLinearRamp: return GetText(kLinearText, -29);
    default: return runOut ? GetText(kNoRunOutWord, -5) : GetText(101, -5);
  }
}

// The default branch covers kCrossNone and shares its wording with the run-out setting 0.
std::string CrossingModeText(int32_t mode) {
  switch (mode) {
    case kCrossMiddle: return GetText(3415, -20);
    case kCrossNearest: return GetText(kNearestModeText, -19);
    case kCrossAll: return GetText(3416, -20);
    case kCrossAdaptive: return GetText(3417, -20);
    default: return GetText(3414, -20);
  }
}

std::string RunOutEndsText(int32_t ends) {
  switch (ends) {
    case 1: return GetText(kStartsText, -29);
    case 2: return GetText(601, -29);
    case 3: return GetText(3423, -20);
    default: return GetText(3414, -20);
  }
}

// Settings plus the marker flag for one command run. The flag must match the screen, since it
// decides whether the background is restored.
struct TWeaveState {
  TWeaveProps P;
  bool MarkerShown = false;
};

// The callbacks and the Mode and ProfileName pointers refer into s, so s must outlive the returned
// kind. Read replaces s.P by assignment, which keeps those pointers valid.
TConstructionKind WeaveKind(TWeaveState& s) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindWeave);
  kind.Title = GetText(3424, -39);
  kind.Shape = kAnyShape;
  kind.Op12Mode = 1;
  kind.Join = TPenUpJoin::kAfterRaster;
  kind.Mode = &s.P.Mode;
  kind.ProfileName = &s.P.Profile;
  kind.ResolveProfile = ResolveTextureProfileName;
  kind.Read = [&s](int32_t n) {
    // Defaults are set first, so nothing from earlier settings survives; the hold then brings
    // stored values into the ranges the menu and kernel expect.
    s.P = TWeaveProps{};
    if (n > 0) ReadWeaveProperties(n, s.P);
    HoldWeave(s.P);
    s.MarkerShown = false;
  };
  kind.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    const TWeaveProps& p = s.P;
    // The position marker stands while the crossing lies nearest to it.
    if (p.CrossForm == kCrossNearest) {
      // The flag keeps the marker from being drawn a second time when the entries are built again
      // while it stands.
      if (!s.MarkerShown)
        s.MarkerShown = DrawPointMarker({kOpDraw, p.Position.X, p.Position.Y}, kMarkerColour, 0,
                                        p.Position.Z);
    } else if (s.MarkerShown) {
      RestoreMarkerBackground(0);
      s.MarkerShown = false;
    }
    // Without crossings items 3 to 7 have no effect and are greyed; the run-out items depend on
    // RunOutEnd instead.
    const bool none = p.CrossForm == kCrossNone;
    SetEntry(menu, 1, GetText(kProfileEntryText, -20), "OEFFNEN");
    SetEntry(menu, 2, Label(3416) + CrossingModeText(p.CrossForm), "_RELKREUZFORM");
    SetEntry(menu, 3, Label(3425) + RampText(p.Value3, false), RampPicture(p.Value3), none);
    // The four forms use consecutive text numbers, so form 2 shows text 3421. The clamp keeps the
    // number inside 3419 to 3422.
    SetEntry(menu, 4, Label(3426) + GetText(int16_t(3419 + std::clamp<int>(p.Value4, 0, 3)), -20),
             "_RELKREUZFORM", none);
    SetEntry(menu, 5, Label(3427) + MenuValueText(p.Value7), "_RELQUERHOEHE", none);
    SetEntry(menu, 6, Label(3428) + MenuValueText(p.Value8), "_RELQUERBREITE",
             none || p.CrossForm == kCrossAdaptive);
    SetEntry(menu, 7, Label(3413) + MenuValueText(p.Value9), "_RELQUERINNEN", none);
    SetEntry(menu, 8, GetText(3429, -20), "PPosEingabe", p.CrossForm != kCrossNearest);
    SetEntry(menu, 9, Label(3430) + RunOutEndsText(p.RunOutEnd), "_RELAUSLAUFEND");
    SetEntry(menu, 10, Label(3431) + RampText(p.Value11, true), RampPicture(p.Value11),
             p.RunOutEnd == 0);
    SetEntry(menu, 11, Label(kRunOutLengthText) + MenuValueText(p.RunOutLength), "_RELAUSLAUFLEN",
             p.RunOutEnd == 0);
    SetEntry(menu, 12, Label(kBaseText) + MenuValueText(p.LowerLimit), "GrenzeUnten");
    // The highest item filled above; a new entry needs this number, the Choose case and the item
    // number to agree.
    return 12;
  };
  kind.Choose = [&s](int32_t item, TConstructionRun& run) {
    TWeaveProps& p = s.P;
    uint8_t exit = 0;
    switch (item) {
      case 1:
        ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel);
        if (!p.Profile.empty()) PreviewProfileCurve(p.Profile, run.Panel);
        break;
      // Steps through -1, 0, 1, 2, 3 and back to -1, so the stored value is the kernel's
      // CrossingMode unchanged.
      case 2: p.CrossForm = int16_t(p.CrossForm >= 3 ? -1 : p.CrossForm + 1); break;
      case 3: p.Value3 = int16_t(NextCrossingKind(p.Value3)); break;
      case 4: p.Value4 = int16_t((p.Value4 + 1) % 4); break;
      // The spinner limits here and below repeat those in HoldWeave; change both together, or a
      // value accepted here would be altered when the object is read again.
      case 5: AskRealSpinner(GetText(3427, -39), 6, p.Value7, 1.01f, 3, 0.1f, exit); break;
      case 6: AskRealSpinner(GetText(3428, -39), 6, p.Value8, 0.1f, 1000, 0.5f, exit); break;
      case 7: AskRealSpinner(GetText(3413, -39), 6, p.Value9, 0.05f, 500, 0.5f, exit); break;
      case 8:
        if (p.CrossForm == kCrossNearest) {
          // The marker is taken down at its old place before the position is edited; the next
          // building of the entries draws it at the new one.
          if (s.MarkerShown) RestoreMarkerBackground(0);
          s.MarkerShown = false;
          EditPointXYZ(p.Position, 0, -2);
        }
        break;
      case 9: p.RunOutEnd = int16_t((p.RunOutEnd + 1) % 4); break;
      case 10: p.Value11 = int16_t(NextRunOutKind(p.Value11)); break;
      case 11:
        AskRealSpinner(GetText(kRunOutLengthText, -39), 6, p.RunOutLength, 0.05f, 500, 0.5f, exit);
        break;
      case 12: AskBaseHeight(p.LowerLimit, item); break;
      default: break;
    }
  };
  kind.Accept = [&s](TConstructionRun&) {
    if (s.P.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    // With neither crossings nor run-outs the strand would have nothing to change its height, so
    // this is refused before any raster work.
    if (s.P.CrossForm == kCrossNone && s.P.RunOutEnd == 0) {
      ShowWarning(GetText(kNothingToWeaveText, -39));
      return false;
    }
    // The marker is removed before the build starts. Clearing the flag keeps WeaveTextureCommand
    // from restoring the background again afterwards.
    if (s.MarkerShown) RestoreMarkerBackground(0);
    FreePointMarkers();
    s.MarkerShown = false;
    return true;
  };
  kind.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    if (CopyStrandProfile(s.P.Profile)) BuildWeaveRelief(raster, s.P, run.Show ? 1 : 0);
  };
  kind.Write = [&s] { WriteWeaveProperties(kSelectionFile, s.P); };
  return kind;
}

// --- The three-zone weave ------------------------------------------------------------------

struct TZoneState {
  // Segments is no stored property: the command and the recompute each set it before the kind is
  // run.
  TZoneWeaveProps P;
  int32_t Segments = 20;
};

// As in WeaveKind, the callbacks hold references into s, which must live until the frame returns.
TConstructionKind ZoneKind(TZoneState& s) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindZoneWeave);
  kind.Title = GetText(3410, -39);
  kind.Shape = kAnyShape;
  kind.Op12Mode = 1;
  kind.Join = TPenUpJoin::kNever;
  kind.Mode = &s.P.Mode;
  kind.ProfileName = &s.P.Profile;
  kind.ResolveProfile = ResolveZoneProfileName;
  kind.Read = [&s](int32_t n) {
    s.P = TZoneWeaveProps{};
    if (n > 0) ReadZoneWeaveProperties(n, s.P);
    HoldZoneWeave(s.P);
  };
  kind.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    const TZoneWeaveProps& p = s.P;
    // Items 2 to 7 reuse two texts for the three zones; only the letter tells them apart.
    auto zone = [](int16_t text, const char* letter) {
      return GetText(text, -20) + " " + letter + ":";
    };
    SetEntry(menu, 1, GetText(kProfileEntryText, -20), "OEFFNEN");
    SetEntry(menu, 2, zone(3411, "A") + MenuValueText(p.HeightA), "_RWHOEHEA");
    SetEntry(menu, 3, zone(3412, "A") + MenuValueText(p.TransitionA), "_RWUBERGA");
    SetEntry(menu, 4, zone(3411, "M") + MenuValueText(p.HeightM), "_RWHOEHEM");
    SetEntry(menu, 5, zone(3412, "M") + MenuValueText(p.TransitionM), "_RWUEBERM");
    SetEntry(menu, 6, zone(3411, "E") + MenuValueText(p.HeightE), "_RWHOEHEE");
    SetEntry(menu, 7, zone(3412, "E") + MenuValueText(p.TransitionE), "_RWUEBERE");
    SetEntry(menu, 8, Label(3413) + MenuValueText(p.Value2), "_RELQUERINNEN");
    SetEntry(menu, 9, Label(kBaseText) + MenuValueText(p.LowerLimit), "GrenzeUnten");
    return 9;
  };
  kind.Choose = [&s](int32_t item, TConstructionRun& run) {
    TZoneWeaveProps& p = s.P;
    uint8_t exit = 0;
    auto caption = [](int16_t text, const char* letter) {
      return GetText(text, -36) + " " + letter;
    };
    switch (item) {
      case 1:
        ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel);
        if (!p.Profile.empty()) PreviewProfileCurve(p.Profile, run.Panel);
        break;
      case 2: AskRealSpinner(caption(3411, "A"), 6, p.HeightA, 0, 10, 0.1f, exit); break;
      case 3: AskRealSpinner(caption(3412, "A"), 6, p.TransitionA, 0, 1, 0.1f, exit); break;
      case 4: AskRealSpinner(caption(3411, "M"), 6, p.HeightM, 0, 10, 0.1f, exit); break;
      // For zone M this 0 to 1 value is handed to the kernel as the position of the middle zone,
      // not as a transition length.
      case 5: AskRealSpinner(caption(3412, "M"), 6, p.TransitionM, 0, 1, 0.1f, exit); break;
      case 6: AskRealSpinner(caption(3411, "E"), 6, p.HeightE, 0, 10, 0.1f, exit); break;
      case 7: AskRealSpinner(caption(3412, "E"), 6, p.TransitionE, 0, 1, 0.1f, exit); break;
      case 8: AskRealSpinner(GetText(3413, -39), 6, p.Value2, 0, 1000, 0.1f, exit); break;
      case 9: AskBaseHeight(p.LowerLimit, item); break;
      default: break;
    }
  };
  kind.Accept = [&s](TConstructionRun&) {
    if (!s.P.Profile.empty()) return true;
    ShowWarning(GetText(kNoProfileText, -39));
    return false;
  };
  // Returns the profile's name when it is missing or too short, and an empty string when nothing
  // is missing.
  kind.MissingInput = [&s]() -> std::string {
    return GetFileSizeQuiet(s.P.Profile) < 2 ? s.P.Profile : std::string();
  };
  kind.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    // Nothing raised from a torn profile: merged nothing, as when stopped.
    if (!CopyElementFile(s.P.Profile, kProfilePreviewFile, kCopyOverwrite, 0)) {
      PendingErrorCode = 1;
      return;
    }
    BuildZoneWeaveRelief(raster, s.P, s.Segments, run.Show ? 1 : 0);
  };
  kind.Write = [&s] { WriteZoneWeaveProperties(kSelectionFile, s.P); };
  return kind;
}

}  // namespace

// Makes properties from any source usable by the kernel and the menu. For example a CrossForm of 7
// becomes 3 and a Value7 of 0.5 becomes 1.01.
void HoldWeave(TWeaveProps& p) {
  p.CrossForm = int16_t(std::clamp<int32_t>(p.CrossForm, -1, 3));
  // The ramp kinds are separate codes, not a range, so they can't be clamped; an unknown crossing
  // kind becomes a step.
  if (p.Value3 != kStepRamp && p.Value3 != kCubicRamp && p.Value3 != kLinearRamp) p.Value3 = 0;
  p.Value4 = int16_t(std::clamp<int32_t>(p.Value4, 0, 3));
  p.Value7 = HeldTo(p.Value7, 1.01f, 3);
  p.Value8 = HeldTo(p.Value8, 0.1f, 1000);
  p.Value9 = HeldTo(p.Value9, 0.05f, 500);
  p.RunOutLength = HeldTo(p.RunOutLength, 0.05f, 500);
  // An unknown run-out kind falls back to linear instead, because 0 would mean no run-out profile
  // here.
  if (p.Value11 != kStepRamp && p.Value11 != kCubicRamp && p.Value11 != kLinearRamp)
    p.Value11 = kLinearRamp;
  p.RunOutEnd = int16_t(std::clamp<int32_t>(p.RunOutEnd, 0, 3));
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

// Limits match the zone menu's spinners. Transitions and the middle position are fractions from 0
// to 1; the heights are factors from 0 to 10.
void HoldZoneWeave(TZoneWeaveProps& p) {
  p.HeightA = HeldTo(p.HeightA, 0, 10);
  p.HeightM = HeldTo(p.HeightM, 0, 10);
  p.HeightE = HeldTo(p.HeightE, 0, 10);
  p.TransitionA = HeldTo(p.TransitionA, 0, 1);
  p.TransitionM = HeldTo(p.TransitionM, 0, 1);
  p.TransitionE = HeldTo(p.TransitionE, 0, 1);
  p.Value2 = HeldTo(p.Value2, 0, 1000);
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

void ResolveTextureProfileName(std::string& name) {
  // The length test keeps size() - 4 from wrapping round on short names. The comparison is
  // case-sensitive: only an upper-case .PLI counts as a file, and other names are resolved as
  // standard profiles.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".PLI") == 0) {
    ProjectFileResolve(name, kTextureProfileNameLength);
    return;
  }
  ResolveStandardProfile(name, kTextureProfileNameLength, CurveQuality);
}

void ResolveZoneProfileName(std::string& name) { ResolveTextureProfileName(name); }

// Expects the profile already in the working file. An unusable profile returns before the
// selection is loaded and leaves the raster as it was.
void BuildWeaveRelief(TReliefRaster& raster, const TWeaveProps& p, uint8_t show) {
  TProfileTableRec table;
  if (!LoadStrandProfile(table)) return;
  TWeaveKernelParams k;
  k.CrossingMode = p.CrossForm;
  k.CrossingKind = p.Value3;
  k.CrossingForm = p.Value4;
  k.Position = p.Position;
  // The first height in the profile table serves as the strand's own height, and the raised height
  // is scaled from it.
  k.H0 = table.Heights[0];
  // Value7 is a factor, not a height: 1.5 with an own height of 2 raises the strand to 3.
  k.H = p.Value7 * k.H0;
  k.W = p.Value8;
  k.I = p.Value9;
  k.R = p.RunOutLength;
  k.RunOutKind = p.Value11;
  k.RunOutEnds = p.RunOutEnd;
  k.Segments = 40;
  std::vector<TElementRec> records, path;
  TPointBoxRec box{};
  int32_t count = 0, pathCount = 0;
  LoadSelectionWithBox(records, box, count);
  BuildWeaveStrandPath(records, count, path, pathCount, k);
  // The kernel has overwritten the records' Z with path positions, so they are no longer the
  // selection; the sweep needs only the path and the box.
  records = {};
  SweepStrand(path, pathCount, box, table, p.LowerLimit, show, raster);
}

void ComputeWeaveTexture(const TWeaveProps& p, uint8_t show) {
  // Copying first means a bad profile ends the call before any raster is created.
  if (!CopyStrandProfile(p.Profile)) return;
  FinishInRaster(p.Mode, [&](TReliefRaster& raster) { BuildWeaveRelief(raster, p, show); });
}

void WeaveTextureCommand(uint8_t isNew) {
  TWeaveState s;
  RunConstructionCommand(WeaveKind(s), isNew);
  // Covers leaving the menu without accepting, when the marker may still stand. After an accepted
  // run the flag is already false.
  if (s.MarkerShown) RestoreMarkerBackground(0);
  FreePointMarkers();
}

void RecomputeWeaveObject(int32_t n) {
  TWeaveState s;
  RunRecomputeFrame(WeaveKind(s), n);
}

// Same sequence and same precondition as BuildWeaveRelief, with the zone kernel; segments is
// passed in because new objects and recomputes differ.
void BuildZoneWeaveRelief(TReliefRaster& raster, const TZoneWeaveProps& p, int32_t segments,
                          uint8_t show) {
  TProfileTableRec table;
  if (!LoadStrandProfile(table)) return;
  TZoneParams z;
  // Zone heights are offsets of (factor - 1) times this height: with 3 here, a factor of 2 raises
  // the zone by 3 and a factor of 1 leaves it level.
  z.H0 = table.Heights[0];
  z.L = p.Value2;
  z.TransitionA = p.TransitionA;
  z.HeightA = p.HeightA;
  z.PositionM = p.TransitionM;
  z.HeightM = p.HeightM;
  z.TransitionE = p.TransitionE;
  z.HeightE = p.HeightE;
  z.Segments = segments;
  std::vector<TElementRec> records, path;
  TPointBoxRec box{};
  int32_t count = 0, pathCount = 0;
  LoadSelectionWithBox(records, box, count);
  BuildZoneStrandPath(records, count, path, pathCount, z);
  records = {};
  SweepStrand(path, pathCount, box, table, p.LowerLimit, show, raster);
}

void ComputeZoneWeaveTexture(const TZoneWeaveProps& p, int32_t segments, uint8_t show) {
  // No strands from a torn profile; the copy showed its write error.
  if (!CopyElementFile(p.Profile, kProfilePreviewFile, kCopyOverwrite, 0)) return;
  // The lambda holds references to the arguments, which is sound because FinishInRaster calls it
  // before returning.
  FinishInRaster(p.Mode, [&](TReliefRaster& raster) {
    BuildZoneWeaveRelief(raster, p, segments, show);
  });
}

void ZoneWeaveTextureCommand(uint8_t isNew) {
  TZoneState s;
  s.Segments = 20;  // a new object; its recompute takes 40
  RunConstructionCommand(ZoneKind(s), isNew);
}

void RecomputeZoneWeaveObject(int32_t n) {
  TZoneState s;
  // Must be set before RunRecomputeFrame, since the kernel callback reads it from s during the
  // run.
  s.Segments = 40;
  RunRecomputeFrame(ZoneKind(s), n);
}

}  // namespace zarn
