/*
 * Lays a height ramp into the picked lines and sweeps a profile along them into the relief. The
 * callbacks of one construction kind share the static properties and the selection file
 * VekAR1.TMP. On a command run the pen-up links become move-tos first, accepting the menu then
 * writes the ramped heights into the selection, and the sweep takes its heights from that path.
 * The order matters because the ramp finds its chains by their move-tos. A recompute uses the same
 * kind without the selection check, and a static flag tells the callbacks whether the object is
 * new.
 */
#include "relief/construct/line_3d.h"

#include <array>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_path.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kKindCode = -967;
constexpr int16_t kTitleText = 3110;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kEndsText = 1959;
// The relief along a path's words for its ends, which mean the same here.
constexpr int16_t kRoundEndsText = 7100;
constexpr int16_t kFlatEndsText = 7104;
constexpr int16_t kStartText = 2131;
constexpr int16_t kEndText = 2132;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kSpinnerRow = 6;
// A plain draw at or below this Z is a pen-up link, not a line.
constexpr float kPenUpZ = -10000.0f;
// The most records read for the ramp.
constexpr size_t kMostRampRecords = 200000;

// Settings section 28: the start and end heights of the 3D line.
constexpr int16_t kSection = 28;
constexpr uint16_t kSectionSize = 287;
// The two floats fill the last eight bytes of the 287: 279 to 282 and 283 to 286.
constexpr size_t kZ0Byte = 279, kZ1Byte = 283;

enum : int32_t { kItemProfile = 1, kItemEnds, kItemZ0, kItemZ1 };

// Static, so the pointers and captured references that CommandKind hands out stay valid after it
// has returned.
TLine3DProps& Values() {
  static TLine3DProps p;
  return p;
}

// Whether the running command makes a new object.
uint8_t& RunIsNew() {
  static uint8_t isNew = 1;
  return isNew;
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

bool ProfileUsable(const std::string& name) {
  return !name.empty() && GetFileSizeQuiet(name) > 1;
}

void ReadStartHeights(float& z0, float& z1) {
  std::array<uint8_t, kSectionSize> s{};
  ReadSection(kSection, s.data(), kSectionSize);
  std::memcpy(&z0, &s[kZ0Byte], 4);
  std::memcpy(&z1, &s[kZ1Byte], 4);
  // A section that never held them (or holds garbage) starts at 1.
  if (!std::isfinite(z0) || z0 == 0) z0 = 1;
  if (!std::isfinite(z1) || z1 == 0) z1 = 1;
}

// Reads the section first, so that the 279 bytes before the heights go back unchanged.
void WriteStartHeights(float z0, float z1) {
  std::array<uint8_t, kSectionSize> s{};
  ReadSection(kSection, s.data(), kSectionSize);
  std::memcpy(&s[kZ0Byte], &z0, 4);
  std::memcpy(&s[kZ1Byte], &z1, 4);
  WriteSection(kSection, s.data(), kSectionSize);
}

TConstructionKind CommandKind() {
  TLine3DProps& p = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -25);
  k.Shape = kAnyShape;
  k.Op12Mode = 1;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  k.ResolveProfile = ResolvePathProfileName;
  // A stored object brings its own properties, or the defaults if they cannot be read. Without an
  // object number, only a new object takes mode 5 and the last used heights.
  k.Read = [&p](int32_t n) {
    if (n > 0) {
      if (!ReadLine3DProperties(n, p)) p = TLine3DProps{};
      return;
    }
    if (RunIsNew() == 0) {
      p = TLine3DProps{};
      return;
    }
    p = TLine3DProps{};
    p.Mode = 5;  // a new 3D line engraves
    ReadStartHeights(p.StartHeight, p.EndHeight);
  };
  // Runs after the shape check and before the menu, on new and re-edit runs.
  k.SelectionFits = [] {
    MarkChainEnds();
    return true;
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemEnds] = GetText(kEndsText, -20) + " " +
                            GetText(p.EndShape == 1 ? kRoundEndsText : kFlatEndsText, -20);
    menu.Icons[kItemEnds] = p.EndShape == 1 ? "RELENDRUND" : "RELENDGLATT";
    menu.Items[kItemZ0] = GetText(kStartText, -20) + " " + ConstructionValueText(p.StartHeight);
    menu.Icons[kItemZ0] = "_Lin3DPosZ0";
    menu.Items[kItemZ1] = GetText(kEndText, -20) + " " + ConstructionValueText(p.EndHeight);
    menu.Icons[kItemZ1] = "_Lin3DPosZ1";
    return int32_t(kItemZ1);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    uint8_t exit = 0;
    switch (item) {
      case kItemProfile: ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel); break;
      case kItemEnds: p.EndShape = p.EndShape == 1 ? 0 : 1; break;
      case kItemZ0:
        AskRealSpinner(GetText(kStartText, -20), kSpinnerRow, p.StartHeight, 0.001f, 100, 0.1f,
                       exit);
        break;
      case kItemZ1:
        AskRealSpinner(GetText(kEndText, -20), kSpinnerRow, p.EndHeight, 0.001f, 100, 0.1f, exit);
        break;
      default: break;
    }
  };
  // Without a profile name the run is refused before the settings or the selection are touched.
  // Otherwise the ramp is saved into the selection here, since the kernel is not given the
  // heights.
  k.Accept = [&p](TConstructionRun&) {
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    WriteStartHeights(p.StartHeight, p.EndHeight);
    std::vector<TElementRec> records = LoadRecordList(kSelection);
    if (records.size() > kMostRampRecords) records.resize(kMostRampRecords);
    RampChainHeights(records, p.StartHeight, p.EndHeight);
    SaveRecordList(kSelection, records);
    return true;
  };
  k.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    // Without its profile file nothing is computed; the object is stored.
    if (!ProfileUsable(p.Profile)) return;
    ConvertProfileFile(p.Profile, kProfilePreviewFile);
    int32_t row = 0;
    RaisePathRelief(raster, row, 0, p.EndShape, 1, run.Show ? 1 : 0, 0.0f);
  };
  k.Write = [&p] {
    if (RunIsNew() == 0) {
      // The re-edit joins the chains again and writes the new heights back.
      ConvertPenUpMarks(kSelection, 1);
      // Reads the selection file again, so it has to follow the conversion above.
      WriteBackObjectRecords();
    }
    WriteLine3DProperties(kSelection, p);
  };
  return k;
}

TConstructionKind RecomputeKind() {
  TConstructionKind k = CommandKind();
  TLine3DProps& p = Values();
  k.ProfileName = nullptr;
  k.SelectionFits = nullptr;
  k.MissingInput = [&p]() -> std::string {
    // Resolving may leave the name empty; the stored one is kept so that the report can still name
    // the profile.
    const std::string stored = p.Profile;
    ResolvePathProfileName(p.Profile);
    if (ProfileUsable(p.Profile)) return "";
    return p.Profile.empty() ? stored : p.Profile;
  };
  return k;
}

}  // namespace

void MarkChainEnds() {
  std::vector<TElementRec> records = LoadRecordList(kSelection);
  bool changed = false;
  for (TElementRec& r : records) {
    // A draw at Z 0 becomes a 3D draw, one at Z -10000 a move-to at Z 0. Records that are already
    // 3D draws stay as they are, so a second pass changes nothing.
    if (r.Op == kOpDraw && r.Z > kPenUpZ) {
      r.Op = kOpDraw3D;
      changed = true;
    } else if (r.Op == kOpDraw) {
      r.Op = kOpMove;
      r.Z = 0;
      changed = true;
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const bool draw = IsDraw(records[i].Op);
    const bool nextDraw = i + 1 < records.size() && IsDraw(records[i + 1].Op);
    // A chain starts at a move-to followed by a draw and ends at a draw followed by none, which
    // includes the last record. A move-to without draws gets no mark.
    if ((records[i].Op == kOpMove && nextDraw) || (draw && !nextDraw)) DrawNodeMark(records[i]);
  }
  if (changed) SaveRecordList(kSelection, records);
}

void RampChainHeights(std::vector<TElementRec>& records, float z0, float z1) {
  std::vector<TElementRec> out;
  // The worst case is a chain of two records growing to three, so half as much again is enough.
  out.reserve(records.size() + records.size() / 2);
  size_t i = 0;
  while (i < records.size()) {
    // Records before the first move-to belong to no chain and are dropped.
    if (records[i].Op != kOpMove) {
      ++i;
      continue;
    }
    std::vector<TElementRec> chain{records[i]};
    for (++i; i < records.size() && records[i].Op != kOpMove; ++i)
      if (IsDraw(records[i].Op)) chain.push_back(records[i]);
    if (chain.size() < 2) continue;
    double length = 0;
    // Measured in X and Y only, so heights from an earlier ramp do not change the result. The
    // start point inserted below adds no length, so the sum stays right.
    for (size_t j = 1; j < chain.size(); ++j)
      length += std::hypot(double(chain[j].X) - chain[j - 1].X, double(chain[j].Y) - chain[j - 1].Y);
    if (length == 0) continue;
    // The chain must start with a draw at its first point, else its first
    // height would be the move-to's. A re-edited outline already has it.
    if (chain[1].X != chain[0].X || chain[1].Y != chain[0].Y) {
      TElementRec start = chain[0];
      start.Op = kOpDraw3D;
      chain.insert(chain.begin() + 1, start);
    }
    double z = z0;
    const double rise = (double(z1) - z0) / length;
    // With z0 1, z1 5 and draws at X 0, 10 and 40, the length is 40 and the rise 0.1 per unit,
    // which gives heights 1, 2 and 5. Starting at 1 leaves the move-to's Z alone:
    // WriteBackObjectRecords takes the object's tag from the first record's Z.
    for (size_t j = 1; j < chain.size(); ++j) {
      z += std::hypot(double(chain[j].X) - chain[j - 1].X, double(chain[j].Y) - chain[j - 1].Y) *
           rise;
      chain[j].Z = float(z);
      chain[j].Op = kOpDraw3D;
    }
    out.insert(out.end(), chain.begin(), chain.end());
  }
  records = std::move(out);
}

// Both height arguments go unread, so the selection must have been through RampChainHeights before
// this call.
void ComputeLine3D(const std::string& profile, uint8_t ends, uint8_t mode, uint8_t show, float,
                   float) {
  // The heights are already in the path: the profile hangs from them.
  ReliefAlongPath(profile, 0, ends, 1, show, 0.0f, mode);
}

void WriteBackObjectRecords() {
  const std::vector<TElementRec> outline = LoadRecordList(kSelection);
  if (outline.empty()) return;
  StoreSelectionInIntermediate(ReliefDrawingLayerFile, outline[0].Z);
}

void Line3DCommand(uint8_t isNew) {
  RunIsNew() = isNew;
  RunConstructionCommand(CommandKind(), isNew);
  // Back to 1, the value the flag also has before any run.
  RunIsNew() = 1;
}

void RecomputeLine3D(int32_t n) {
  RunIsNew() = 0;
  RunRecomputeFrame(RecomputeKind(), n);
  RunIsNew() = 1;
}

}  // namespace zarn
