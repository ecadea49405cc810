/*
 * Lays milling blocks over a probed surface: a job is copied and sorted into milling blocks and
 * probe contours, the surface is measured, and the blocks are rewritten with their depths added to
 * the height below the path. RunContourProbing scans first, because ProbeAndProjectBlocks needs
 * the record and point ranges ScanProbeJob finds. A block with a matching contour takes its
 * heights from a distance profile, the others from a probed grid. Both ways run through
 * BlockProjector and append to one result file, and report failures through PendingErrorCode and
 * MachineErrorWord.
 */
#include "machine/probe_projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/spline_smoothing.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_positions.h"
#include "machine/serial_link.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kEmpty = -32768;
constexpr int32_t kProbeTagBase = 9000;
constexpr int16_t kSharedContour = 999;
constexpr uint32_t kChunk = 500;

// --- Records of a file through the checked wrappers -------------------------------------

int64_t RecordCount(const std::string& name) {
  TFileVar f;
  Assign(f, name);
  Reset(f, sizeof(TElementRec), 0);
  if (CheckIOResult() != 0) return -1;
  const int64_t n = FileSize64(f);
  Close(f);
  return n;
}

// Records first..last (inclusive, limited to the file).
std::vector<TElementRec> ReadRecordRange(const std::string& name, int64_t first, int64_t last) {
  std::vector<TElementRec> out;
  TFileVar f;
  Assign(f, name);
  Reset(f, sizeof(TElementRec), 0);
  if (CheckIOResult() != 0) return out;
  const int64_t size = FileSize64(f);
  last = std::min(last, size - 1);
  if (first >= 0 && first <= last) {
    out.resize(size_t(last - first + 1));
    Seek64(f, first);
    uint32_t got = 0;
    BlockRdL(f, out.data(), uint32_t(out.size()), got);
    out.resize(got);
  }
  Close(f);
  return out;
}

// The file must exist already, because Reset opens it without creating it; hence the CreateEmpty
// calls before the first append. An empty list succeeds without touching the file.
bool AppendRecords(const std::string& name, const std::vector<TElementRec>& records) {
  if (records.empty()) return true;
  TFileVar f;
  Assign(f, name);
  Reset(f, sizeof(TElementRec), 2);
  if (CheckIOResult() != 0) return false;
  Seek64(f, FileSize64(f));
  uint32_t written = 0;
  BlockWrL(f, records.data(), uint32_t(records.size()), written);
  Close(f);
  return written == records.size();
}

bool CreateEmpty(const std::string& name) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, sizeof(TElementRec));
  if (CheckIOResult() != 0) return false;
  Close(f);
  return true;
}

// Rounds a tag stored as a float Z, and the clamp keeps the cast within int16_t. A value that is
// not finite becomes 0, which counts as a milling tag.
int16_t TagOf(float z) {
  if (!std::isfinite(z)) return 0;
  return int16_t(std::clamp<double>(std::nearbyint(double(z)), -32768.0, 32767.0));
}

bool IsDraw(uint8_t op) { return op == 10 || op == 12; }

// --- The settings of a run ---------------------------------------------------------------

struct RunSettings {
  TScanParamRec params{};
  float margin = 0;  // the margin width w
  TBoxRec box{};     // the work area widened by w / 2
};

RunSettings ReadRunSettings() {
  RunSettings s;
  ReadScanParams(s.params);
  uint8_t section5[25] = {};
  ReadSection(5, section5, sizeof section5);
  float a = 0, b = 0;
  // The floats start at the unaligned byte offsets 17 and 21, so they are copied out bytewise.
  // Values of 2 and 4 give a margin of 3, and the box then grows by 1.5 on each side.
  std::memcpy(&a, section5 + 17, 4);
  std::memcpy(&b, section5 + 21, 4);
  s.margin = (a + b) / 2.0f;
  if (!std::isfinite(s.margin)) s.margin = 0;
  s.box = WorkArea;
  s.box.Min.X -= s.margin / 2;
  s.box.Min.Y -= s.margin / 2;
  s.box.Max.X += s.margin / 2;
  s.box.Max.Y += s.margin / 2;
  return s;
}

// --- The projection of one block -------------------------------------------------------------

// Writes a block's records into the result with every depth raised by the
// surface height under it. The two surfaces differ in their height, the
// way a segment is cut and the machining kind they give op 155.
class BlockProjector {
 public:
  using Height = std::function<float(float x, float y)>;
  using Parts = std::function<int32_t(float dx, float dy)>;
  BlockProjector(Height height, Parts parts, float kind)
      : height_(std::move(height)), parts_(std::move(parts)), kind_(kind) {}

  // False when Esc was confirmed.
  bool Project(const std::vector<TElementRec>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
      Take(records[i]);
      if ((i + 1) % 20 == 0 && CheckEscAbort()) {
        PendingErrorCode = 1;
        return false;
      }
    }
    return true;
  }
  const std::vector<TElementRec>& Output() const { return out_; }

 private:
  void Write(uint8_t op, float x, float y, float z) { out_.push_back(MakeElementRec(op, x, y, z)); }

  // An op 10 draws at the depth taken from the Y of the latest op 156, while an op 12 brings its
  // own Z. An op 11 is just remembered: Draw writes it once a drawing record follows, so of
  // several moves in a row the last one counts and a trailing move is dropped.
  void Take(TElementRec r) {
    switch (r.Op) {
      case 10:
        r.Z = depth_;
        Draw(r, true);
        return;
      case 12:
        Draw(r, false);
        return;
      case 11:
        afterMove_ = true;
        prev_ = r;
        return;
      case 155:
        r.X = kind_;
        out_.push_back(r);
        return;
      case 156:
        depth_ = r.Y;
        out_.push_back(r);
        return;
      default:
        out_.push_back(r);
        return;
    }
  }

  void Draw(TElementRec r, bool wasOp10) {
    const bool samePoint = r.X == prev_.X && r.Y == prev_.Y;
    // Writes the pending move at Z 0, then the descent. An op 10 keeps one depth along its whole
    // length, so its start gets that depth at once: surface height 2 and depth -0.5 give 1.5.
    // Setting prev_.Z too makes dz 0, or the segment would slope into the depth. An op 12 to
    // another point starts at the bare surface height.
    if (afterMove_) {
      Write(11, prev_.X, prev_.Y, 0);
      float h = height_(prev_.X, prev_.Y);
      if (wasOp10 || samePoint) {
        h += r.Z;
        prev_.Z = r.Z;
      }
      Write(12, prev_.X, prev_.Y, h);
      lastHeight_ = h;
      afterMove_ = false;
    }
    // Without travel in X or Y there is nothing to split, and a depth already reached by the
    // descent above is not written twice.
    if (samePoint) {
      if (r.Z != prev_.Z) Write(12, r.X, r.Y, height_(r.X, r.Y) + r.Z);
      prev_ = r;
      return;
    }
    const float dx = r.X - prev_.X, dy = r.Y - prev_.Y, dz = r.Z - prev_.Z;
    const int32_t n = std::max<int32_t>(1, parts_(dx, dy));
    std::optional<TElementRec> held;
    for (int32_t k = 1; k <= n; ++k) {
      const float f = float(k) / float(n);
      const float px = prev_.X + dx * f, py = prev_.Y + dy * f, pz = prev_.Z + dz * f;
      const float h = height_(px, py) + pz;
      // Points on a level stretch are held and replaced by the next one; the latest is written
      // when the height changes, so the slope begins at the right place. After a start at 0, the
      // heights 0, 0, 5, 5 write points 2, 3 and 4. The end point is written in any case, because
      // the next segment starts there.
      if (k == n || h != lastHeight_) {
        if (held) out_.push_back(*held);
        held.reset();
        Write(12, px, py, h);
        lastHeight_ = h;
      } else {
        held = MakeElementRec(12, px, py, h);
      }
    }
    prev_ = r;
  }

  Height height_;
  Parts parts_;
  float kind_;
  TElementRec prev_ = MakeElementRec(11, 0, 0, 0);
  bool afterMove_ = true;
  float depth_ = 0;
  float lastHeight_ = 0;
  std::vector<TElementRec> out_;
};

// Cuts by the larger of |dX| and |dY| against a length.
int32_t PartsByLarger(float dx, float dy, float cell) {
  // A length of 10 with a cell of 4 gives trunc(2.5) + 1 = 3 parts, none longer than a cell in X
  // or Y. The cap of a million keeps the cast in range, and a cell that is zero, negative or not a
  // number gives 1.
  const float larger = std::max(std::fabs(dx), std::fabs(dy));
  if (!(cell > 0) || larger <= cell) return 1;
  return int32_t(std::min(std::trunc(double(larger / cell)) + 1.0, 1e6));
}

int32_t PartsByLength(float dx, float dy, float w) {
  const float length = std::hypot(dx, dy);
  if (!(w > 0) || length <= w) return 1;
  return int32_t(std::min(std::trunc(double(length / w)) + 1.0, 1e6));
}

// --- Grid probing ------------------------------------------------------------------------------

// The width of the probe relief over a distance v: whole steps, one more.
float GridExtent(float v, float s) {
  // For v = 14 and s = 4 the quotient 3.5 gives (3 + 2) * 4 = 20; for v = 12 it gives (3 + 1) * 4
  // = 16. The spare step puts a grid line beyond the path's far edge, which GridHeight needs for
  // interpolating there.
  const double t = std::trunc(double(v / s));
  return float(t < double(v / s) ? (t + 2) * s : (t + 1) * s);
}

struct ProbeGrid {
  TReliefRaster raster;
  int32_t columns = 0, rows = 0;
  const TReliefHeader& h() const { return raster.Header; }
  int16_t& Cell(int32_t r, int32_t c) { return raster.Rows[size_t(r)][size_t(c)]; }
};

// The cells beside a path point: the two columns (rows) around it, or the
// one whose grid line it lies on.
void CellSpan(float v, float origin, float cell, int32_t count, int32_t& a, int32_t& b) {
  int32_t c0 = int32_t(std::clamp<double>(std::trunc(double((v - origin) / cell)), 0.0,
                                          double(std::max(count - 2, 0))));
  int32_t c1 = std::min(c0 + 1, count - 1);
  if (std::fabs(v - (origin + float(c0) * cell)) <= 0.05f) c1 = c0;
  else if (std::fabs(v - (origin + float(c1) * cell)) <= 0.05f) c0 = c1;
  a = c0;
  b = c1;
}

void MarkPoint(ProbeGrid& g, float x, float y) {
  const TReliefHeader& h = g.h();
  int32_t c0, c1, r0, r1;
  CellSpan(x, h.OriginX, h.CellX, g.columns, c0, c1);
  CellSpan(y, h.OriginY, h.CellY, g.rows, r0, r1);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      g.Cell(r, c) = 1;
      SetColor(10);
      MarkPointSquare(2, h.OriginX + float(c) * h.CellX, h.OriginY + float(r) * h.CellY);
    }
}

// False when Esc stopped the marking.
bool MarkPath(ProbeGrid& g, const std::vector<TElementRec>& records) {
  float px = 0, py = 0;
  bool afterMove = false;
  SetColor(14);
  for (const TElementRec& r : records) {
    if (r.Op == 11) {
      px = r.X;
      py = r.Y;
      afterMove = true;
      MoveToWorld(px, py);
    } else if (IsDraw(r.Op)) {
      if (afterMove) MarkPoint(g, px, py);
      afterMove = false;
      const float dx = r.X - px, dy = r.Y - py;
      const float length = std::hypot(dx, dy);
      const int32_t n = length <= g.h().CellX
                            ? 1
                            : int32_t(std::min(std::trunc(double(length / g.h().CellX)) + 1.0, 1e6));
      for (int32_t k = 1; k <= n; ++k)
        MarkPoint(g, px + dx * float(k) / float(n), py + dy * float(k) / float(n));
      SetColor(14);
      MoveToWorld(px, py);
      LineToWorld(r.X, r.Y);
      px = r.X;
      py = r.Y;
    }
    if (CheckEscAbort()) return false;
  }
  return true;
}

// The marked nodes row by row from the bottom, in a serpentine; false
// (pending error code 1) past the list's capacity.
bool ListMarkedNodes(ProbeGrid& g, TProbePointList& list) {
  list.Count = 0;
  bool forward = true;
  for (int32_t r = 0; r < g.rows; ++r) {
    bool any = false;
    for (int32_t i = 0; i < g.columns; ++i) {
      const int32_t c = forward ? i : g.columns - 1 - i;
      if (g.Cell(r, c) != 1) continue;
      if (list.Count >= kProbePointCapacity) {
        PendingErrorCode = 1;
        return false;
      }
      list.X[list.Count] = float(c) * g.h().CellX + g.h().OriginX;
      list.Y[list.Count] = float(r) * g.h().CellY + g.h().OriginY;
      list.Z[list.Count] = 0;
      ++list.Count;
      any = true;
    }
    // Rows without a marked node do not turn the direction, otherwise the next probed row would
    // begin at the far end.
    if (any) forward = !forward;
  }
  return true;
}

// Stores probed Z values with the sign turned: with ZOffset 0 and HeightStep 0.01 a Z of -2
// becomes 200, which GridHeight turns back into -2. Listed nodes hold the mark 1 until their own
// value arrives, so copies never land on them. Empty cells around them are filled from the side
// neighbours first and the diagonals in a second pass, so a diagonal copy cannot take a cell that
// a side neighbour would fill.
void HeightsIntoGrid(ProbeGrid& g, const TProbePointList& list) {
  TReliefHeader& h = g.raster.Header;
  int32_t low = 32767, high = -32768;
  auto at = [&](int i, int32_t& r, int32_t& c, int16_t& v) {
    c = int32_t(std::clamp<double>(std::nearbyint(double((list.X[i] - h.OriginX) / h.CellX)), 0, g.columns - 1));
    r = int32_t(std::clamp<double>(std::nearbyint(double((list.Y[i] - h.OriginY) / h.CellY)), 0, g.rows - 1));
    double q = std::nearbyint(double((-list.Z[i] - h.ZOffset) / h.HeightStep));
    if (!std::isfinite(q)) q = 0;
    v = int16_t(std::clamp(q, -32768.0, 32767.0));
  };
  auto fillIfEmpty = [&](int32_t r, int32_t c, int16_t v) {
    if (r >= 0 && r < g.rows && c >= 0 && c < g.columns && g.Cell(r, c) == kEmpty) g.Cell(r, c) = v;
  };
  for (int i = 0; i < list.Count; ++i) {
    int32_t r, c;
    int16_t v;
    at(i, r, c, v);
    low = std::min<int32_t>(low, v);
    high = std::max<int32_t>(high, v);
    g.Cell(r, c) = v;
    fillIfEmpty(r - 1, c, v);
    fillIfEmpty(r + 1, c, v);
    fillIfEmpty(r, c - 1, v);
    fillIfEmpty(r, c + 1, v);
  }
  for (int i = 0; i < list.Count; ++i) {
    int32_t r, c;
    int16_t v;
    at(i, r, c, v);
    fillIfEmpty(r - 1, c - 1, v);
    fillIfEmpty(r - 1, c + 1, v);
    fillIfEmpty(r + 1, c - 1, v);
    fillIfEmpty(r + 1, c + 1, v);
  }
  // Zero stays inside the range because the caller sets the cells still empty to 0 afterwards.
  h.MinHeight = int16_t(std::min(low, 0));
  h.MaxHeight = int16_t(std::max(high, 0));
}

// Interpolates between the four nodes of a cell: a quarter of the way from a column holding 100 to
// one holding 200 gives 125, and with HeightStep 0.01 the result is -1.25. The last column and row
// have no further neighbour, so points on or past them get height 0.
float GridHeight(ProbeGrid& g, float x, float y) {
  const TReliefHeader& h = g.h();
  const double fx = double((x - h.OriginX) / h.CellX), fy = double((y - h.OriginY) / h.CellY);
  if (!std::isfinite(fx) || !std::isfinite(fy)) return 0;
  const double c = std::trunc(fx), r = std::trunc(fy);
  if (c < 0 || c > g.columns - 2 || r < 0 || r > g.rows - 2) return 0;
  const int32_t ci = int32_t(c), ri = int32_t(r);
  const double tx = fx - c, ty = fy - r;
  const double v = (1 - tx) * (1 - ty) * g.Cell(ri, ci) + tx * (1 - ty) * g.Cell(ri, ci + 1) +
                   (1 - tx) * ty * g.Cell(ri + 1, ci) + tx * ty * g.Cell(ri + 1, ci + 1);
  return float(-(v * h.HeightStep));
}

// --- Contour probing -----------------------------------------------------------------------------

float Distance(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }

struct ProfilePoint {
  float d, h;
};

// The height depends on the distance from (RefX, RefY), so points on a circle around it share one
// value. Between profile distances 10 and 20 with Y values -2 and -4, d = 15 gives 3. Outside the
// box, past the last profile point or with fewer than two points the result is 0.
float ProfileHeight(const std::vector<TElementRec>& profile, const RunSettings& s, float x, float y) {
  if (x < s.box.Min.X || x > s.box.Max.X || y < s.box.Min.Y || y > s.box.Max.Y) return 0;
  const float d = Distance(s.params.RefX, s.params.RefY, x, y);
  size_t i = 1;
  while (i < profile.size() && profile[i].X < d) ++i;
  if (i >= profile.size()) return 0;
  const float ax = profile[i - 1].X, ay = profile[i - 1].Y, bx = profile[i].X, by = profile[i].Y;
  // The floor on t covers a d nearer than the first point. Since length is never below t,
  // coincident points cause no division by zero and the interpolation does not run past the second
  // point.
  const float t = std::max(d - ax, 0.0001f);
  const float length = std::max(bx - ax, t);
  return -(ay + (by - ay) * t / length);
}

std::unique_ptr<TProbePointList> NewList() { return std::make_unique<TProbePointList>(); }

}  // namespace

// --- The run ------------------------------------------------------------------------------------

bool ScanProbeJob(const std::string& jobPath, std::string& copyName, TProbeJobScan& scan) {
  scan = TProbeJobScan{};
  MakeBakName(jobPath, copyName);
  // A job that already has the copy's name would be emptied by the copy.
  if (copyName == jobPath) return false;
  const int64_t size = RecordCount(jobPath);
  if (size < 0 || !CreateEmpty(copyName)) return false;
  // These variables live outside the chunk loop because a block may cross a chunk border. A block
  // is counted when its op 9 arrives, so an unclosed one does not count.
  int32_t tag = 0, blockStart = 0;
  bool millingOpen = false, probeOpen = false;
  for (int64_t at = 0; at < size; at += kElementBlock) {
    std::vector<TElementRec> chunk = ReadRecordRange(jobPath, at, at + kElementBlock - 1);
    if (chunk.empty()) break;
    for (size_t i = 0; i < chunk.size(); ++i) {
      TElementRec& r = chunk[i];
      const int32_t index = int32_t(at + int64_t(i));
      if (r.Op == 1) blockStart = index;
      if (r.Op == 157) {
        tag = TagOf(r.Z);
        millingOpen = probeOpen = false;
        if (tag >= kProbeTagBase) {
          if (scan.ProbeCount < kProbeBlockCapacity) {
            // Blocks carries two unrelated lists: one entry holds the fields of the n-th probe
            // contour and of the n-th milling block, which need not belong together. Tag 9003
            // gives ProbeNumber 3, and 9999 gives the shared contour 999.
            TProbeBlockRec& e = scan.Blocks[size_t(scan.ProbeCount)];
            e.ProbeNumber = int16_t(tag - kProbeTagBase);
            e.FirstPoint = e.EndPoint = int16_t(scan.Points.size());
            probeOpen = true;
          }
        } else {
          // Tag 312 becomes Z 12 in the copy and ObjectNumber 3 in the block entry, which is later
          // matched with ProbeNumber 3.
          r.Z = float(tag % 100);
          if (scan.MillingCount < kProbeBlockCapacity) {
            TProbeBlockRec& e = scan.Blocks[size_t(scan.MillingCount)];
            e.ObjectNumber = int16_t(tag / 100);
            e.StartRecord = blockStart;
            millingOpen = true;
          }
        }
      } else if (tag >= kProbeTagBase) {
        if ((IsDraw(r.Op) || r.Op == 11) && scan.Points.size() < size_t(kProbeContourPointCapacity))
          scan.Points.push_back(r);
        if (r.Op == 9 && probeOpen) {
          // EndPoint is one past the last point, whereas EndRecord below is the index of the op 9
          // itself and is read as part of the block.
          scan.Blocks[size_t(scan.ProbeCount)].EndPoint = int16_t(scan.Points.size());
          ++scan.ProbeCount;
          probeOpen = false;
        }
      } else if (r.Op == 9 && millingOpen) {
        scan.Blocks[size_t(scan.MillingCount)].EndRecord = index;
        ++scan.MillingCount;
        millingOpen = false;
      }
    }
    if (!AppendRecords(copyName, chunk)) return false;
  }
  return true;
}

void RunContourProbing(std::string& jobPath, int maxLength, TMachineRec& machine, float& lowest) {
  lowest = 0;
  TBoxRec area = WorkArea;
  FitViewToBox(area);
  DrawElementFile(jobPath, 0, 7, 0);
  std::string copy;
  auto scan = std::make_unique<TProbeJobScan>();
  const bool scanned = ScanProbeJob(jobPath, copy, *scan);
  std::string result = copy;
  if (scanned && scan->MillingCount > 0) {
    ProbeAndProjectBlocks(copy, *scan, machine, lowest);
    result = kProjectedJobName;
  } else {
    ShowErrorText(GetText(9766, -39));
    PendingErrorCode = 1;
    MachineErrorWord = 1;
  }
  // A name longer than maxLength is not handed back and jobPath stays as it was. Without a
  // projected job the copy's name is returned.
  if (int(result.size()) <= maxLength) jobPath = result;
}

void ProbeAndProjectBlocks(const std::string& source, TProbeJobScan& scan, TMachineRec& machine,
                           float& lowest) {
  CreateEmpty(kProjectedJobName);
  MachineErrorWord = 0;
  const bool mcg = IsMcgMachine(machine);
  if (mcg) {
    OpenLinkIfMcg(machine, nullptr);
    if (MachineErrorWord == 0) McgPause(machine, false);
    if (MachineErrorWord != 0) {
      // The link was opened: close it and let the operator see why.
      const int32_t failure = MachineErrorWord;
      CloseLinkFinal(machine);
      MachineErrorWord = failure;
      return;
    }
    ShowWarning(GetText(9767, -39) + "\r\n" + GetText(823, -39));
  }
  int32_t noted = 0;
  for (int k = 0; k < scan.MillingCount; ++k) {
    const TProbeBlockRec& block = scan.Blocks[size_t(k)];
    int contour = -1;
    for (int j = 0; j < scan.ProbeCount; ++j) {
      // An exact number ends the search, while the shared contour is merely remembered, so it
      // serves blocks without a contour of their own wherever it stands in the job.
      if (scan.Blocks[size_t(j)].ProbeNumber == block.ObjectNumber) {
        contour = j;
        break;
      }
      if (scan.Blocks[size_t(j)].ProbeNumber == kSharedContour) contour = j;
    }
    PendingErrorCode = 0;
    if (contour < 0) {
      ProbeGridAndProject(source, kProjectedJobName, block.StartRecord, block.EndRecord, -1, machine);
    } else {
      const TProbeBlockRec& c = scan.Blocks[size_t(contour)];
      ProjectAlongProbeContour(source, kProjectedJobName, block.StartRecord, block.EndRecord, scan,
                               c.FirstPoint, c.EndPoint, machine, lowest);
    }
    // Kept across CloseLinkFinal, so that the caller sees the word the last block left, whatever
    // closing does to it.
    if (mcg) noted = MachineErrorWord;
  }
  if (mcg) {
    CloseLinkFinal(machine);
    MachineErrorWord = noted;
  }
}

void ProbeGridAndProject(const std::string& source, const std::string& result, int32_t start,
                         int32_t end, int16_t mode, TMachineRec& machine) {
  PendingErrorCode = 0;
  const std::vector<TElementRec> records = ReadRecordRange(source, start, end);
  TScanParamRec params{};
  ReadScanParams(params);
  const float s = params.StepX;
  // StepX is the cell size and a divisor below, so a zero, negative or non-finite value ends the
  // block with nothing appended.
  if (!(s > 0) || !std::isfinite(s)) {
    PendingErrorCode = 1;
    return;
  }
  float x1 = 100000, y1 = 100000, x2 = -100000, y2 = -100000, z1 = 0, z2 = 0;
  // By value: the fields of the packed records are not aligned.
  auto lo = [](float a, float b) { return a < b ? a : b; };
  auto hi = [](float a, float b) { return a > b ? a : b; };
  for (const TElementRec& r : records) {
    if (IsDraw(r.Op) || r.Op == 11 || r.Op == 17 || r.Op == 18) {
      x1 = lo(x1, r.X), x2 = hi(x2, r.X);
      y1 = lo(y1, r.Y), y2 = hi(y2, r.Y);
    }
    if (r.Op == 12) z1 = lo(z1, r.Z), z2 = hi(z2, r.Z);
    if (r.Op == 156) z1 = lo(z1, r.Y), z2 = hi(z2, r.Y);
  }
  if (x1 > x2) x1 = x2 = 0;
  if (y1 > y2) y1 = y2 = 0;

  ProbeGrid g;
  // The grid starts one cell before the path. For X from 0 to 10 and s = 4 the origin is -4,
  // GridExtent turns 14 into 20, and the 6 columns lie at -4 to 16.
  const float ox = x1 - s, oy = y1 - s;
  const double columns = std::trunc(double(GridExtent(x2 - ox, s) / s)) + 1;
  const double rows = std::trunc(double(GridExtent(y2 - oy, s) / s)) + 1;
  if (!(columns >= 2 && columns <= 65534 && rows >= 2 && rows <= 65535)) {
    PendingErrorCode = 1;
    return;
  }
  g.columns = int32_t(columns);
  g.rows = int32_t(rows);
  const float range = std::max(z2 - z1, 100.0f);
  const float step = HeightStepForRange(range);
  FillReliefHeader(g.raster.Header, uint16_t(g.rows), g.columns, kEmpty,
                   int16_t(std::min(std::trunc(double(range / step)), 32767.0)), s, s, step, ox, oy, 0,
                   "TastRel");
  if (!AllocRasterRows(g.raster)) {
    PendingErrorCode = 1;
    return;
  }
  FillRaster(g.raster, kEmpty);
  g.raster.Header.MaxHeight = 1;

  auto list = NewList();
  if (MarkPath(g, records) && ListMarkedNodes(g, *list) && list->Count > 0) {
    bool probed = true;
    // In another mode or on another machine nothing is probed and the listed Z values stay 0, so
    // the path is projected on a flat surface at height 0.
    if (mode == -1 && IsMcgMachine(machine)) {
      ProbePointList(machine, params, *list);
      if (MachineErrorWord != 0) probed = false;
      else SetLastPositionXY(machine, list->X[list->Count - 1], list->Y[list->Count - 1]);
    }
    if (probed) HeightsIntoGrid(g, *list);
  }
  // The empty mark must go before GridHeight reads the raster, or interpolation would take -32768
  // for a real height.
  for (int32_t r = 0; r < g.rows; ++r)
    for (int32_t c = 0; c < g.columns; ++c)
      if (g.Cell(r, c) == kEmpty) g.Cell(r, c) = 0;
  if (PendingErrorCode == 0) {
    BlockProjector p([&g](float x, float y) { return GridHeight(g, x, y); },
                     [s](float dx, float dy) { return PartsByLarger(dx, dy, s); }, 33);
    p.Project(records);
    // The output is collected in memory first, so a block stopped by Esc adds nothing to the
    // result file.
    if (PendingErrorCode == 0) AppendRecords(result, p.Output());
  }
  // A probe relief that cannot be written whole leaves the relief as it was.
  if (!SaveRasterFile(g.raster, CurrentReliefName(), true)) ShowError(8);
  FreeRaster(g.raster);
}

bool ResampleProbeContour(const TElementRec* points, int count, float s, TProbePointList& list) {
  list.Count = 0;
  std::fill(std::begin(list.X), std::end(list.X), 0.0f);
  std::fill(std::begin(list.Y), std::end(list.Y), 0.0f);
  std::fill(std::begin(list.Z), std::end(list.Z), 0.0f);
  if (count < 1) return true;
  double length = 0;
  for (int i = 1; i < count; ++i) {
    if (IsDraw(points[i].Op)) length += Distance(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
    else if (points[i].Op == 11 && length > 0) ShowErrorText(GetText(9768, -39));
  }
  auto add = [&list](float x, float y) {
    if (list.Count >= kProbePointCapacity) {
      PendingErrorCode = 1;
      return false;
    }
    list.X[list.Count] = x;
    list.Y[list.Count] = y;
    ++list.Count;
    return true;
  };
  add(points[0].X, points[0].Y);
  const double n = s > 0 ? std::nearbyint(length / double(s)) : 0;
  // Shorter than half the spacing: the start alone stands for the contour.
  if (!(n >= 1)) return true;
  // The spacing is adjusted so that whole steps fill the contour: length 10 and s = 3 give n = 3
  // and h = 3.333.
  const double h = length / n;
  double r = 0;
  float cx = points[0].X, cy = points[0].Y;
  for (int i = 1; i < count; ++i) {
    const TElementRec& p = points[i];
    if (IsDraw(p.Op)) {
      r += Distance(points[i - 1].X, points[i - 1].Y, p.X, p.Y);
      while (r > 0.001 && r > h) {
        const double f = h / r;
        cx = float(cx + (p.X - cx) * f);
        cy = float(cy + (p.Y - cy) * f);
        if (!add(cx, cy)) return false;
        r -= h;
      }
    }
    cx = p.X;
    cy = p.Y;
  }
  // Rounding decides whether the loop has already taken the last step, leaving r near 0, or still
  // owes it, leaving r near h. Testing against h / 2 adds the end point in the second case alone,
  // so it is neither lost nor doubled.
  if (r > h / 2) {
    if (!add(points[count - 1].X, points[count - 1].Y)) return false;
  }
  return true;
}

void ProjectAlongProbeContour(const std::string& source, const std::string& result, int32_t start,
                              int32_t end, const TProbeJobScan& scan, int first, int endPoint,
                              TMachineRec& machine, float& lowest) {
  const RunSettings s = ReadRunSettings();
  TScanParamRec params = s.params;
  first = std::clamp<int>(first, 0, int(scan.Points.size()));
  endPoint = std::clamp<int>(endPoint, first, int(scan.Points.size()));
  auto list = NewList();
  if (!ResampleProbeContour(scan.Points.data() + first, endPoint - first, params.StepX, *list)) return;
  if (list->Count > 0 && IsMcgMachine(machine)) {
    ProbePointList(machine, params, *list);
    if (MachineErrorWord != 0) return;
  }
  if (list->Count > 0 && MachineErrorWord == 0)
    SetLastPositionXY(machine, list->X[list->Count - 1], list->Y[list->Count - 1]);
  float m = 0;
  for (int j = 0; j < list->Count; ++j) m = std::min(m, list->Z[j]);
  lowest = m;
  std::vector<TElementRec> profile;
  bool warned = false;
  for (int j = 0; j < list->Count; ++j) {
    const float d = Distance(params.RefX, params.RefY, list->X[j], list->Y[j]);
    // ProfileHeight searches along rising distances, so a contour that turns back towards the
    // reference point brings one warning; the run goes on.
    if (!profile.empty() && d < profile.back().X && !warned) {
      ShowWarning(GetText(9769, -39));
      warned = true;
    }
    // X holds the distance and Y the value m - Z, which is at most 0. For Z values -1 and -3, m is
    // -3 and Y becomes -2 and 0; ProfileHeight negates them, so heights count upwards from the
    // lowest touch.
    profile.push_back(MakeElementRec(10, d, m - list->Z[j], 0));
  }
  const int k = kProbePointCapacity / list->Count;
  if (k >= 2 && profile.size() >= 3) {
    std::vector<TElementRec> dense(1 + 80 * (profile.size() - 1));
    int32_t n = 0;
    SmoothPointsAkima(profile.data(), uint16_t(profile.size()), uint16_t(k), dense.data(), n);
    dense.resize(size_t(std::max(n, 0)));
    // If smoothing returns no points the measured profile stays, since an empty one would give
    // height 0 everywhere.
    if (!dense.empty()) profile = std::move(dense);
  }
  const float w = s.margin;
  BlockProjector p([&](float x, float y) { return ProfileHeight(profile, s, x, y); },
                   [w](float dx, float dy) { return PartsByLength(dx, dy, w); }, 32);
  // One projector serves all chunks, because it carries the last point, the depth and the pending
  // move across their borders. Records 0 to 1200 are read as 0-499, 500-999 and 1000-1200. Esc in
  // a later chunk also discards the output of the earlier ones.
  for (int64_t at = start; at <= end; at += kChunk) {
    const std::vector<TElementRec> chunk = ReadRecordRange(source, at, std::min<int64_t>(end, at + kChunk - 1));
    if (chunk.empty()) break;
    if (!p.Project(chunk)) return;
  }
  AppendRecords(result, p.Output());
}

}  // namespace zarn
