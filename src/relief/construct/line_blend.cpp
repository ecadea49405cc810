/*
 * Raises a band along a two-point line, blending the cross-section from one profile to another.
 * The menu callbacks fill one static state, accepting it saves the values to the settings section,
 * and the kernel reads the line again from the selection file and scans the band cell by cell. The
 * direct call, the command and the recompute all end in the same kernel. A missing profile file is
 * remembered in the state, because the error code it raises has to be cleared again before the
 * object is stored.
 */
#include "relief/construct/line_blend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/relief_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_span_scan.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -986;
constexpr int16_t kTitleText = 700;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kBaseRow = 6;
constexpr size_t kShortNameLength = 20;
constexpr float kSamePoint = 0.001f;
enum : int32_t { kItemProfile0 = 1, kItemProfile1, kItemBase };

struct TBlendState {
  TLineGradientProps p;
  bool missing = false;  // a profile of the new object could not be read
};

TBlendState& State() {
  static TBlendState s;
  return s;
}

// The two records of the selection; false unless there are exactly two
// whose points differ (at most three are read).
bool ReadLinePoints(TElementRec& a, TElementRec& b) {
  TFileVar f;
  Assign(f, kSelectionFile);
  // Mode 0 opens the file for reading only; the global is set back to 2 at once, before the early
  // return.
  FileMode = 0;
  Reset(f, uint32_t(kElementRecSize), 0);
  FileMode = 2;
  if (!f.IsOpen()) return false;
  TElementRec r[3]{};
  uint32_t got = 0;
  // Asking for a third record is what tells a selection of two from a longer one.
  BlockRdL(f, r, 3, got);
  Close(f);
  if (got != 2) return false;
  a = r[0];
  b = r[1];
  return std::fabs(a.X - b.X) > kSamePoint || std::fabs(a.Y - b.Y) > kSamePoint;
}

std::string ShortName(const std::string& path) {
  if (path.empty()) return "-";
  std::string name;
  GetPathPart(path, 'N', name);
  return name.substr(0, kShortNameLength);
}

// Settings section 52: base, two short strings, the mode.
void ReadBlendSettings(TLineGradientProps& p) {
  std::array<uint8_t, kLineBlendSectionSize> b{};
  ReadSection(kLineBlendSection, b.data(), uint16_t(b.size()));
  std::memcpy(&p.LowerLimit, b.data(), 4);
  if (!std::isfinite(p.LowerLimit)) p.LowerLimit = 0;
  // Each name is a length byte followed by room for 255 characters: bytes 4 to 259 and 260 to 515,
  // with the mode in 516. A length byte cannot exceed 255, so the copy stays inside the section.
  p.Profile0.assign(reinterpret_cast<const char*>(b.data() + 5), b[4]);
  p.Profile1.assign(reinterpret_cast<const char*>(b.data() + 261), b[260]);
  p.Mode = b[516];
}

void WriteBlendSettings(const TLineGradientProps& p) {
  std::array<uint8_t, kLineBlendSectionSize> b{};
  std::memcpy(b.data(), &p.LowerLimit, 4);
  // A longer name is cut, since its length has to fit in one byte.
  const size_t n0 = std::min<size_t>(p.Profile0.size(), 255);
  const size_t n1 = std::min<size_t>(p.Profile1.size(), 255);
  b[4] = uint8_t(n0);
  std::memcpy(b.data() + 5, p.Profile0.data(), n0);
  b[260] = uint8_t(n1);
  std::memcpy(b.data() + 261, p.Profile1.data(), n1);
  b[516] = p.Mode;
  WriteSection(kLineBlendSection, b.data(), uint16_t(b.size()));
}

bool ProfileExists(const std::string& name) {
  return !name.empty() && GetFileSizeQuiet(name) > 0;
}

void BlendKernel(TReliefRaster& raster, const std::string& profile0,
                 const std::string& profile1, float base, bool show) {
  auto t0 = std::make_unique<TProfileTableRec>();
  auto t1 = std::make_unique<TProfileTableRec>();
  LoadProfileTable(profile0, *t0, 1.0f, 1.0f);
  LoadProfileTable(profile1, *t1, 1.0f, 1.0f);
  TElementRec p1{}, p2{};
  if (!ReadLinePoints(p1, p2)) return;
  const double dx = double(p2.X) - p1.X, dy = double(p2.Y) - p1.Y;
  const double len = std::hypot(dx, dy);
  // A line of no length has no band.
  if (!(len > 0)) return;
  const double l0 = t0->Length, l1 = t1->Length, w0 = l0, dw = l1 - l0;
  const double n0x = -dy / len * l0, n0y = dx / len * l0;
  const double n1x = -dy / len * l1, n1y = dx / len * l1;
  // The corners lie square to the line, one profile length to either side, and the fifth record
  // closes the contour. For a line from (0, 0) to (100, 0) with lengths 10 and 20 they are (0,
  // 10), (100, 20), (100, -20) and (0, -10).
  std::vector<TElementRec> band{
      {kOpMove, float(p1.X + n0x), float(p1.Y + n0y), 0},
      {kOpDraw, float(p2.X + n1x), float(p2.Y + n1y), 0},
      {kOpDraw, float(p2.X - n1x), float(p2.Y - n1y), 0},
      {kOpDraw, float(p1.X - n0x), float(p1.Y - n0y), 0},
      {kOpDraw, float(p1.X + n0x), float(p1.Y + n0y), 0}};
  TBoxRec box{};
  box.Min = {kOpBoxMin, band[0].X, band[0].Y};
  box.Max = {kOpBoxMax, band[0].X, band[0].Y};
  for (const TElementRec& r : band) {
    // The unary plus passes plain values; std::min takes references, which could not bind to the
    // fields of a packed record.
    box.Min.X = std::min(+box.Min.X, +r.X);
    box.Min.Y = std::min(+box.Min.Y, +r.Y);
    box.Max.X = std::max(+box.Max.X, +r.X);
    box.Max.Y = std::max(+box.Max.Y, +r.Y);
  }
  const TReliefHeader& h = raster.Header;
  // Takes the table entry at or below the distance, without interpolation, and holds the index
  // inside the table. A table without a step yields its end height.
  auto sample = [](const TProfileTableRec& t, double c, double length) {
    if (!(t.Step > 0)) return double(t.EndHeight);
    const double k = std::trunc(c * length / t.Step);
    return double(t.Heights[size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)))]);
  };
  ScanContourSpans(
      raster, band, int32_t(band.size()), box, show, TScanLines::kFifth,
      [&](int16_t* cells, float y, float, float, int32_t cl, int32_t cr) {
        for (int32_t i = cl; i <= cr; ++i) {
          const double x = double(i) * h.CellX + h.OriginX;
          // The fraction of the line at which the cell's foot point lies; cells beyond either end
          // are left alone.
          const double e = ((x - p1.X) * dx + (y - p1.Y) * dy) / (len * len);
          if (e < 0 || e > 1) continue;
          const double a = std::hypot(x - (p1.X + e * dx), y - (p1.Y + e * dy));
          const double b = e * len;
          const double width = w0 + b * dw / len;
          // Distance from the line as a share of the local half width. Where the width is 0 the
          // share is set to 1, which avoids the division and selects the end heights.
          const double c = width > 0 ? a / width : 1;
          double h0, h1;
          if (c >= 1) {
            h0 = t0->EndHeight;
            h1 = t1->EndHeight;
          } else {
            // Both profiles are read at the same share of their own length. With lengths 10 and
            // 20, a cell 7.5 off the middle of a line of 100 has width 15 and share 0.5, so they
            // are read at 5 and 10. Heights 2 and 4 there blend to 3, plus the base.
            h0 = sample(*t0, c, l0);
            h1 = sample(*t1, c, l1);
          }
          const double v = h0 + b * (h1 - h0) / len + base;
          const int16_t count = HeightToCount(v, h.HeightStep);
          // Only ever raises a cell, so a lower value never replaces a higher one.
          if (count > cells[i]) cells[i] = count;
        }
      });
}

TConstructionKind BlendKind() {
  TBlendState& s = State();
  TLineGradientProps& p = s.p;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -19);
  k.Shape = 4;
  k.Op12Mode = 1;
  k.Join = TPenUpJoin::kNever;
  k.SelectionFits = [] {
    TElementRec a{}, b{};
    if (!ReadLinePoints(a, b)) return false;
    DrawNodeMark(a);
    DrawNodeMark(b);
    return true;
  };
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile0;
  k.Read = [&p](int32_t n) {
    if (n > 0) {
      ReadLineGradientProperties(n, p);
      // Only Profile0 is handed to the frame through ProfileName, so the second name is resolved
      // here and shortened in Write.
      ResolveStoredProfileName(p.Profile1);
      return;
    }
    p = TLineGradientProps{};
    ReadBlendSettings(p);
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile0] = GetText(kProfileText, -30) + " 0 " + ShortName(p.Profile0);
    menu.Icons[kItemProfile0] = "OEFFNEN";
    menu.Items[kItemProfile1] = GetText(kProfileText, -30) + " 1 " + ShortName(p.Profile1);
    menu.Icons[kItemProfile1] = "OEFFNEN";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    return int32_t(kItemBase);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile0:
        ConstructionFrameRoutines().ChooseProfile(p.Profile0, run.Panel);
        break;
      case kItemProfile1:
        ConstructionFrameRoutines().ChooseProfile(p.Profile1, run.Panel);
        break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kBaseRow, 0);
        break;
      default: break;
    }
  };
  k.Accept = [&p](TConstructionRun&) {
    // Checks only that both names are set; whether the files exist is left to the kernel.
    if (p.Profile0.empty() || p.Profile1.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    WriteBlendSettings(p);
    return true;
  };
  k.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    if (!ProfileExists(s.p.Profile0) || !ProfileExists(s.p.Profile1)) {
      // Nothing is computed for the new object; it is stored all the same.
      s.missing = true;
      PendingErrorCode = 1;
      return;
    }
    BlendKernel(raster, s.p.Profile0, s.p.Profile1, s.p.LowerLimit, run.Show);
  };
  k.MissingInput = [&p]() -> std::string {
    if (ProfileExists(p.Profile0) && ProfileExists(p.Profile1)) return "";
    const std::string& gone = ProfileExists(p.Profile0) ? p.Profile1 : p.Profile0;
    // An empty result means that nothing is missing, so a profile without a name is reported as a
    // blank. If both are gone, the first is named.
    return gone.empty() ? std::string(" ") : gone;
  };
  k.Write = [&s] {
    // Clears only the error the kernel set for a missing profile; any other pending error stays.
    if (s.missing) PendingErrorCode = 0;
    s.missing = false;
    ProfileNameInProject(s.p.Profile1, 255);
    WriteLineGradientProperties(kSelectionFile, s.p);
  };
  return k;
}

}  // namespace

void ComputeLineBlend(const std::string& profile0, const std::string& profile1, uint8_t mode,
                      uint8_t show, float base) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  // The kernel takes its line from the selection file, which must hold the two records by now.
  // Finish is called even when the raster could not be created.
  if (PendingErrorCode == 0) BlendKernel(raster, profile0, profile1, base, show != 0);
  ReliefRasterFinish(raster, keep, mode);
}

void LineBlendCommand(uint8_t newObject) {
  State().missing = false;
  RunConstructionCommand(BlendKind(), newObject);
  // Still set only if Write did not run after the kernel found a profile missing; the error must
  // not outlast the command.
  if (State().missing) PendingErrorCode = 0;
  State().missing = false;
}

void RecomputeLineBlend(int32_t n) { RunRecomputeFrame(BlendKind(), n); }

}  // namespace zarn
