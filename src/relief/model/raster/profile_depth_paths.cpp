/*
 * Gives flat paths a depth taken from a height profile, by their distance to nearby contour
 * points. ContourHatchFile makes the lines to walk, Densify fills the point blocks and LoadProfile
 * the height table; WalkPaths then sends each segment through SelectBand, Walk and Depth, and Emit
 * draws and buffers the result for the target. These steps share one TDepthPathContext, so points
 * and profile must be complete before the walk. The layered form adds weighted points of further
 * layers in between and lets the lowest height win. A stop by Esc travels through the global
 * PendingErrorCode, which later steps test.
 */
#include "relief/model/raster/profile_depth_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "relief/model/profiles/polyline_editor.h"
#include "relief/model/profiles/profile_course.h"
#include "relief/model/profiles/profile_curves.h"
#include "toolpaths/hatch_engine.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kOutputBuffer = 1000;
constexpr int32_t kPathBlock = 5000;
constexpr int16_t kHatchColour = 13;
constexpr int16_t kWeightMarkColour = 12;
constexpr float kNoHeight = -9999.0f;
// Samples of one segment at most (a segment of 10 m at a step of 1 micron).
constexpr double kMostSamples = 1e7;

}  // namespace

// One run of either form: the point set and its snapshot, the candidates of
// the band, the profile table, the held point and the output buffer.
struct TDepthPathContext {
  TPointBlocks Blocks;
  // A full BlockFill with BlockIndex -1 stands for "no block yet": the first AddPoint then
  // allocates block 0.
  int32_t BlockIndex = -1, BlockFill = kPointBlockSize, Total = 0;
  // Points below this index are the ones AddWeightedContourPoints measures from; those it adds lie
  // behind it and so do not influence each other.
  int32_t SnapshotTotal = 0;
  std::vector<TXYZPointRec> Candidates;
  // The Y range that Candidates covers. SelectBand compares only this range, so it must be reset
  // once points were added after a selection.
  float BandLow = -10000, BandHigh = -10000;
  std::array<float, kProfileSamples> Heights{};
  float Length = 0, EndHeight = 0, TableStep = 1;
  float Step = 1;      // s
  float WalkStep = 1;  // 1.01 s plain, s layered
  bool Weighted = false;
  // The depth last written since the last move; samples are compared with it and not with their
  // neighbour, so a slow drift cannot slip through unwritten.
  float Current = kNoHeight;
  bool Holding = false;
  TElementRec Held{};
  std::vector<TElementRec> Out;
  int16_t OutHandle = 0;
  TFileVar Target;
  int16_t Colour = 0;

  TXYZPointRec& At(int32_t i) {
    return Blocks[size_t(i / kPointBlockSize)][size_t(i % kPointBlockSize)];
  }

  float HeightAt(double index) const {
    // The index is cut down, not rounded, and kept inside the table: distance 0.37 at a TableStep
    // of 0.1 reads entry 3.
    const int32_t j = std::clamp(int32_t(index), 0, kProfileSamples - 1);
    return Heights[size_t(j)];
  }

  void Flush() {
    if (Out.empty() || !Target.IsOpen()) {
      Out.clear();
      return;
    }
    uint32_t written = 0;
    BlockWrL(Target, Out.data(), uint32_t(Out.size()), written);
    Out.clear();
  }

  void Emit(uint8_t op, float x, float y, float z) {
    Out.push_back(TElementRec{op, x, y, z});
    SetColor(Colour);
    if (op == kOpMove)
      MoveToWorld(x, y);
    else
      LineToWorld(x, y);
    if (int32_t(Out.size()) >= kOutputBuffer) Flush();
  }

  // Algorithm 3: the candidates of the band around [a, b].
  void SelectBand(float a, float b) {
    if (a > b) std::swap(a, b);
    const float lo = a - Length, hi = b + Length;
    // The band is kept while it still covers what is asked. With Length 2 and Step 0.1, a line at
    // Y 5 selects 2.7 to 7.3; a line at 5.1 needs 3.1 to 7.1 and reuses it, one at 5.4 needs 7.4
    // and selects anew.
    if (lo >= BandLow && hi <= BandHigh) return;
    BandLow = lo - 3 * Step;
    BandHigh = hi + 3 * Step;
    Candidates.clear();
    for (int32_t i = 0; i < Total; ++i) {
      const TXYZPointRec& p = At(i);
      // Only Y is tested. A point farther off than Length in Y cannot reach a sample, for weights
      // up to 1, so leaving it out changes no depth.
      if (p.Y >= BandLow && p.Y <= BandHigh) Candidates.push_back(p);
    }
  }

  // Algorithm 5: the depth at a sample, then the output rule.
  void Depth(float x, float y) {
    float z = EndHeight;
    bool same = false;
    if (!Weighted) {
      // Starting at Length squared caps the distance: with no candidate in reach, d equals Length
      // and the sample gets EndHeight.
      double d2 = double(Length) * Length;
      for (const TXYZPointRec& p : Candidates) {
        const double dx = double(p.X) - x, dy = double(p.Y) - y;
        d2 = std::min(d2, dx * dx + dy * dy);
      }
      const double d = std::sqrt(d2);
      z = d >= Length ? EndHeight : HeightAt(d / TableStep);
      same = std::fabs(z - Current) <= 0.0005f;
    } else {
      for (const TXYZPointRec& p : Candidates) {
        const double w = p.Z;
        const double dx = double(p.X) - x, dy = double(p.Y) - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // A point reaches only as far as Length times its weight. The test for a positive weight
        // must come before the division by w below.
        if (!(Length * w > d) || !(w > 0)) continue;
        // The profile shrinks with the weight in width and height and hangs from EndHeight. With w
        // 0.5, EndHeight 2 and d 1, the table is read at distance 2; a height of 1.2 there gives
        // 0.6 + 1 = 1.6.
        const float h = float(HeightAt(d / w / TableStep) * w + (1 - w) * EndHeight);
        z = std::min(z, h);
      }
      same = z == Current;
    }
    // A sample at unchanged depth only replaces the held one, so a level segment of 100 samples
    // after a move ends as a single record.
    if (same) {
      Held = TElementRec{kOpDraw3D, x, y, z};
      Holding = true;
      return;
    }
    // The end of the level stretch goes out before the new depth; without it the path would slope
    // from the start of that stretch to this sample.
    WriteHeld();
    Current = z;
    Emit(kOpDraw3D, x, y, z);
  }

  void WriteHeld() {
    if (!Holding) return;
    // Written with the depth of the stretch, not the held Z, which may differ by up to 0.0005 in
    // the plain form.
    Emit(kOpDraw3D, Held.X, Held.Y, Current);
    Holding = false;
  }

  // Algorithm 4: the samples of the segment P-Q at the walk step.
  template <typename Sample>
  void Walk(const TElementRec& p, const TElementRec& q, float step, Sample sample) {
    const float dx = std::fabs(q.X - p.X), dy = std::fabs(q.Y - p.Y);
    if (dx == 0 && dy == 0) return;
    // A damaged path file may hold values that are no coordinates at all.
    const double steps = double(std::max(dx, dy)) / step;
    // Tested before the cast, since a double outside the range of int32_t has no defined
    // conversion. Such a segment gives no samples.
    if (!std::isfinite(steps) || steps > kMostSamples) return;
    const int32_t n = int32_t(steps);
    // One part more than the whole steps keeps the spacing on the longer axis within the step and
    // ends on Q. A length of 1 at step 0.3 gives n 3 and four samples 0.25 apart; P itself is left
    // out, being the end of what went before.
    const float ix = (q.X - p.X) / float(n + 1), iy = (q.Y - p.Y) / float(n + 1);
    for (int32_t k = 1; k <= n + 1; ++k) sample(p.X + float(k) * ix, p.Y + float(k) * iy);
  }

  bool AddPoint(float x, float y, float w) {
    if (BlockFill >= kPointBlockSize) {
      // When the last block allowed is full, ReliefState 4 reports it and the point is not added;
      // the caller has to stop.
      if (BlockIndex + 1 > kPointBlocksMax - 1) {
        ReliefState = 4;
        return false;
      }
      ++BlockIndex;
      if (Blocks.size() < size_t(kPointBlocksMax)) Blocks.resize(size_t(kPointBlocksMax));
      Blocks[size_t(BlockIndex)] = std::make_unique<TXYZPointRec[]>(size_t(kPointBlockSize));
      BlockFill = 0;
    }
    Blocks[size_t(BlockIndex)][size_t(BlockFill++)] = TXYZPointRec{x, y, w};
    ++Total;
    return true;
  }

  void Densify(const std::string& name, float z) {
    DensifyElementFile(name, BlockIndex, BlockFill, Blocks, Total, Step, z);
  }

  void LoadProfile() {
    LoadProfileHeights(kDepthProfileFile, Heights, Length, EndHeight, TableStep);
    // TableStep is a divisor in the depth calculation; the negated test catches NaN as well as
    // zero and negative values.
    if (!(TableStep > 0)) TableStep = 1;
  }

  void Free() {
    FreePointBlocks(BlockIndex, Blocks);
    Candidates.clear();
  }

  // Algorithm 1, step 4: the paths of the file into the open target.
  void WalkPaths(const std::string& pathFile, int32_t escRhythm) {
    const uint8_t kind = FileKindByExtension(pathFile);
    const uint32_t size = RecordSizeOfMode(kind);
    if (size != kElementRecSize && size != kProfilePointRecSize) return;
    TFileVar in;
    Assign(in, pathFile);
    FileMode = 0;
    Reset(in, size, 0);
    // FileMode is global, so it returns to 2 before the early exit below can leave it at read
    // only.
    FileMode = 2;
    if (!in.IsOpen()) return;
    OpenProgressBar(FileSize(in));
    std::vector<char> block(size_t(kPathBlock) * size);
    TElementRec previous{};
    int32_t done = 0;
    bool stop = false;
    while (!stop) {
      uint32_t got = 0;
      BlockRdL(in, block.data(), kPathBlock, got);
      for (uint32_t i = 0; i < got && !stop; ++i) {
        TElementRec r{};
        if (size == kElementRecSize) {
          std::memcpy(&r, block.data() + size_t(i) * size, sizeof r);
        } else {
          TProfilePointRec p{};
          std::memcpy(&p, block.data() + size_t(i) * size, sizeof p);
          r = TElementRec{p.Op, p.X, p.Y, 0};
        }
        AdvanceProgressBar(++done);
        if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
          SelectBand(previous.Y, r.Y);
          Walk(previous, r, WalkStep, [this](float x, float y) { Depth(x, y); });
          // The held sample is written at each segment's end, so that corners between level
          // segments stay in the path.
          WriteHeld();
        } else if (r.Op == kOpMove) {
          SelectBand(r.Y, r.Y);
          Emit(kOpMove, r.X, r.Y, 0);
          // Forgetting the old depth makes the sample at the start of the new path go out even
          // when it is as deep as the end of the last one.
          Current = kNoHeight;
          Holding = false;
          Depth(r.X, r.Y);
          WriteHeld();
        }
        previous = r;
        if (done % escRhythm == 0 && CheckEscAbortView()) {
          PendingErrorCode = 1;
          stop = true;
        }
      }
      if (got < uint32_t(kPathBlock)) break;
    }
    Close(in);
  }

  bool OpenTarget(const std::string& targetFile) {
    Assign(Target, targetFile);
    if (FileExistsQuiet(targetFile)) {
      Reset(Target, kElementRecSize, 2);
      // Paths are added behind the records already in the target.
      if (Target.IsOpen()) Seek(Target, FileSize(Target));
    } else {
      Rewrite(Target, kElementRecSize);
    }
    return Target.IsOpen();
  }

  void CloseTarget() {
    Flush();
    if (Target.IsOpen()) Close(Target);
  }
};

// Fills kHatchLineFile with the clearing lines of the contours. Problems are left in
// PendingErrorCode, a hatch code raised by 20 (3 becomes 23); fewer than 4 contour records are no
// error and give an empty line file.
void ContourHatchFile(const std::string& contourFile, float step) {
  if (CountElementRecords(contourFile) < 4) {
    // No clearing lines: an older line file must not be walked again.
    CreateEmptyFile(kHatchLineFile);
    return;
  }
  // No clearing lines from a torn copy; the copy showed its write error.
  if (!CopyElementFile(contourFile, kHatchContourCopy, kCopyOverwrite, 0)) {
    CreateEmptyFile(kHatchLineFile);
    PendingErrorCode = 1;
    return;
  }
  THatchParamRec params{};
  params.Step = step;
  params.Offset = 0.1f * step;
  params.Angle = 0;
  params.BoxFromContours = 1;
  params.Linked = 1;
  params.OneDirection = 0;
  uint8_t code = 0;
  HatchContours(kHatchContourCopy, kHatchLineFile, kHatchColour, params, code);
  if (code != 0) PendingErrorCode = int16_t(code + 20);
}

// An empty `pathFile` means that clearing lines are made from the contour first. When hatching
// fails or ReliefState is above 0 after Densify, the target is not opened.
void ProfileDepthPaths(const std::string& contourFile, const std::string& pathFile,
                       const std::string& targetFile, float step) {
  ClearStatusLine();
  PendingErrorCode = 0;
  auto c = std::make_unique<TDepthPathContext>();
  c->Step = step;
  c->WalkStep = 1.01f * step;
  c->Colour = CurrentLayerColour();
  std::string paths = pathFile;
  if (paths.empty()) {
    ContourHatchFile(contourFile, step);
    paths = kHatchLineFile;
  }
  if (PendingErrorCode == 0) {
    c->Densify(contourFile, 1);
    if (ReliefState <= 0) {
      c->LoadProfile();
      c->BandLow = c->BandHigh = -10000;
      if (c->OpenTarget(targetFile)) {
        c->WalkPaths(paths, 1);
        c->CloseTarget();
      }
    }
  }
  c->Free();
}

// Adds the samples of a further layer's contour as points whose weight sets their depth relative
// to the base profile. The profile and SnapshotTotal must be set before.
void AddWeightedContourPoints(const std::string& contourFile, int32_t mode, float value,
                              TDepthPathContext& c) {
  if (std::fabs(value) < 0.01f) return;
  std::vector<TElementRec> records;
  {
    TFileVar f;
    if (!FileExistsQuiet(contourFile)) return;
    Assign(f, contourFile);
    FileMode = 0;
    Reset(f, kElementRecSize, 0);
    FileMode = 2;
    if (!f.IsOpen()) return;
    records.resize(200000);
    uint32_t got = 0;
    BlockRdL(f, records.data(), uint32_t(records.size()), got);
    Close(f);
    records.resize(got);
  }
  const int32_t snapshot = c.SnapshotTotal;
  TElementRec previous{};
  bool full = false;
  for (size_t i = 0; i < records.size() && !full; ++i) {
    const TElementRec& r = records[i];
    if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      c.Walk(previous, r, c.Step, [&](float x, float y) {
        if (full) return;
        double d2 = double(c.Length) * c.Length;
        for (int32_t k = 0; k < snapshot; ++k) {
          const TXYZPointRec& p = c.At(k);
          const double dx = double(p.X) - x, dy = double(p.Y) - y;
          d2 = std::min(d2, dx * dx + dy * dy);
        }
        const double d = std::sqrt(d2);
        const float z0 = d >= c.Length ? c.EndHeight : c.HeightAt(d / c.TableStep);
        // Mode 1 scales the base height, the other mode lowers it by a share of EndHeight, but not
        // below 0. With EndHeight 2, z0 1.5 and value 0.2 they give 1.2 and 1.1.
        const float z = mode == 1 ? z0 * (1 - value) : std::max(z0 - c.EndHeight * value, 0.0f);
        // This weight makes Depth return z at the point itself when the profile starts at 0: z 1.2
        // with EndHeight 2 gives weight 0.4, and (1 - 0.4) * 2 is 1.2 again.
        if (!c.AddPoint(x, y, 1 - z / c.EndHeight)) {
          full = true;
          return;
        }
        SetColor(kWeightMarkColour);
        MarkPointSquare(2, x, y);
      });
    }
    previous = r;
    if ((i + 1) % 8 == 0 && CheckEscAbortView()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

// Expects PendingErrorCode cleared by the caller. Layer 0 gives the clearing lines and the
// full-weight points before the same temporary name is used for the next layer.
void LayeredProfileDepthPaths(const std::string& targetFile) {
  uint8_t section[kCorrectionSectionSize]{};
  ReadSection(kCorrectionSection, section, sizeof section);
  float s = 0;
  std::memcpy(&s, section + 30, 4);
  if (!std::isfinite(s) || !(s > 0)) s = 0.01f;
  ClearDrawingArea();
  auto c = std::make_unique<TDepthPathContext>();
  c->Step = s;
  c->WalkStep = s;
  c->Weighted = true;
  c->Colour = CurrentLayerColour();
  auto render = [](int16_t layer) {
    if (RenderSignToFileHook) RenderSignToFileHook("VekAR1.TMP", layer);
  };
  render(0);
  ContourHatchFile("VekAR1.TMP", s);
  if (PendingErrorCode <= 0) {
    c->Densify("VekAR1.TMP", 1);
    c->LoadProfile();
    c->SnapshotTotal = c->Total;
    for (int layer = 1; layer <= 3 && PendingErrorCode <= 0; ++layer) {
      // Mode and percent lie in pairs, layer 1 at bytes 46 and 47, layer 3 at 50 and 51.
      const uint8_t mode = section[46 + 2 * (layer - 1)];
      const uint8_t percent = section[47 + 2 * (layer - 1)];
      if (mode == 0 || percent == 0) continue;
      if (!(mode == 1 || mode == 2 || (mode == 3 && layer == 1))) continue;
      render(int16_t(layer));
      if (PendingErrorCode <= 0) {
        if (mode == 3) {
          c->Densify("VekAR1.TMP", float(percent) / 100.0f);
          // Layers 2 and 3 then measure their distance from these points too.
          c->SnapshotTotal = c->Total;
        } else {
          AddWeightedContourPoints("VekAR1.TMP", mode, float(percent) / 100.0f, *c);
        }
      }
      // Code 100 ends only this layer; any other positive code ends the loop and keeps the target
      // from being opened.
      if (PendingErrorCode == 100) PendingErrorCode = 0;
    }
  }
  if (PendingErrorCode <= 0) {
    c->BandLow = c->BandHigh = -10000;
    if (c->OpenTarget(targetFile)) {
      c->WalkPaths(kHatchLineFile, 8);
      c->CloseTarget();
    }
  }
  c->Free();
}

void StampProfilePathsCommand() {
  if (ProfileWorkFileRecords(kStampHelpLayer) <= 0) {
    ShowError(42);
    return;
  }
  PendingErrorCode = 0;
  uint8_t exit = 0;
  float cosFlank = 1;
  ProfileCurveEditor(exit, cosFlank, 1);
  // A cancelled editor leaves before the layer file is named or opened.
  if (exit == kCourseCancelled) return;
  StartWorkTimer();
  HideCursor();
  std::string target;
  ToolpathLayerFileName(11, target);
  LayeredProfileDepthPaths(target);
  ShowWorkTime();
}

}  // namespace zarn
