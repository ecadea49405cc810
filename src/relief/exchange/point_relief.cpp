#include "relief/exchange/point_relief.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_imports.h"
#include "relief/texture/new_relief.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr float kLeastCell = 0.0005f;
constexpr uint8_t kReliefViewType = 7;
constexpr uint8_t kNewReliefWithGaps = 2;
constexpr double kEmptyValue = -32767.0;
constexpr int16_t kTextRasterising = 2029;
constexpr int16_t kTextPleaseWait = 1950;
constexpr size_t kStepListLength = 100;
constexpr double kStepTolerance = 0.001;
// Records drawn between two looks at the Esc key.
constexpr int32_t kPreviewEscEvery = 2000;
const double kTilt = 60.0 * 3.14159265358979323846 / 180.0;

struct TStepEntry {
  float Distance;
  int32_t Count;
};

void AddDistance(std::vector<TStepEntry>& list, double d) {
  if (!(d > 0)) return;
  for (TStepEntry& e : list) {
    if (std::fabs(double(e.Distance) - d) <= kStepTolerance) {
      ++e.Count;
      return;
    }
  }
  // Once the list is full new distances are ignored: the grid's own step
  // has long been seen by then.
  if (list.size() < kStepListLength) list.push_back({float(d), 1});
}

float MostFrequent(const std::vector<TStepEntry>& list) {
  float best = 0;
  int32_t count = 0;
  for (const TStepEntry& e : list) {
    if (e.Count > count) {
      count = e.Count;
      best = e.Distance;
    }
  }
  return best;
}

// By value: the packed records' fields cannot be bound by reference.
float Lower(float a, float b) { return b < a ? b : a; }
float Higher(float a, float b) { return b > a ? b : a; }

double RoundToGrid(float v) { return std::nearbyint(double(v) * 1000.0) / 1000.0; }

// The preview's screen position of a point: Y tilted back by 60 degrees.
float TiltedY(float y, float z) {
  return float(double(y) * std::cos(kTilt) + double(z) * std::sin(kTilt));
}

}  // namespace

std::string FileNameWithExtension(const std::string& path) {
  std::string name, extension;
  GetPathPart(path, 'N', name);
  GetPathPart(path, 'E', extension);
  return name + extension;
}

void ScanElementFileBox3D(const std::string& file, TBox3DRec& box) {
  box = TBox3DRec{};
  box.Min.X = box.Min.Y = 100000.0f;
  box.Max.X = box.Max.Y = -100000.0f;
  box.Min.Z = 9999.0f;
  box.Max.Z = -9999.0f;
  bool zFromTool = false;
  TElementArray a;
  LoadElementArray(file, a);
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    const float x = r.X, y = r.Y, z = r.Z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    if (r.Op == 10 || r.Op == 11 || r.Op == 12 || r.Op == 27) {
      box.Min.X = Lower(box.Min.X, x);
      box.Max.X = Higher(box.Max.X, x);
      box.Min.Y = Lower(box.Min.Y, y);
      box.Max.Y = Higher(box.Max.Y, y);
    }
    if (r.Op == 12) {
      box.Min.Z = Lower(box.Min.Z, z);
      box.Max.Z = Higher(box.Max.Z, z);
    }
    if (r.Op == 156 && y > box.Max.Z) {
      box.Max.Z = y;
      zFromTool = true;
    }
  }
  FreeElementArray(a);
  // No draw with a height: the range is flat, at the tool depth when one
  // was given, else at 0 (an inverted range would make a negative size).
  if (box.Min.Z > box.Max.Z) {
    if (zFromTool) {
      box.Min.Z = box.Max.Z;
    } else {
      box.Min.Z = box.Max.Z = 0.0f;
    }
  }
}

void EstimateGridSteps(const std::string& file, float& stepX, float& stepY) {
  stepX = stepY = 0;
  TElementArray a;
  LoadElementArray(file, a);
  if (a.Count < 1) return;
  std::vector<TStepEntry> xs, ys;
  double px = RoundToGrid(a.Records[0].X), py = RoundToGrid(a.Records[0].Y);
  for (int32_t i = 1; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op != 10 && r.Op != 11 && r.Op != 12) continue;
    const double x = RoundToGrid(r.X), y = RoundToGrid(r.Y);
    AddDistance(xs, std::fabs(x - px));
    AddDistance(ys, std::fabs(y - py));
    px = x;
    py = y;
  }
  FreeElementArray(a);
  stepX = MostFrequent(xs);
  stepY = MostFrequent(ys);
}

void DrawTiltedFilePreview(const std::string& file, const TBox3DRec& box, bool& abort) {
  abort = false;
  TBoxRec view{};
  view.Min = {1, box.Min.X, TiltedY(box.Min.Y, box.Min.Z)};
  view.Max = {5, box.Max.X, TiltedY(box.Max.Y, box.Max.Z)};
  // The records are packed: their fields are swapped through copies, never
  // through references to them.
  if (view.Min.Y > view.Max.Y) {
    const float low = view.Max.Y, high = view.Min.Y;
    view.Min.Y = low;
    view.Max.Y = high;
  }
  FitViewToBox(view);
  TElementArray a;
  LoadElementArray(file, a);
  SetColor(15);
  for (int32_t i = 0; i < a.Count && !abort; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) continue;
    if (r.Op == 11 || r.Op == 27) MoveToWorld(r.X, TiltedY(r.Y, 0));
    if (r.Op == 10) LineToWorld(r.X, TiltedY(r.Y, 0));
    if (r.Op == 12) LineToWorld(r.X, TiltedY(r.Y, r.Z));
    if (i % kPreviewEscEvery == 0 && CheckEscAbort()) abort = true;
  }
  FreeElementArray(a);
}

void PointFileToRelief(const std::string& file, const std::string& title, int16_t& gapRows,
                       int16_t& gapColumns, uint8_t writeRule, float cellY, float cellX) {
  // 1. Cell sizes: unknown ones are raised to the least, near-equal ones
  // take the smaller.
  const bool unknown = cellX < kLeastCell || cellY < kLeastCell || !std::isfinite(cellX) ||
                       !std::isfinite(cellY);
  if (!(cellX >= kLeastCell)) cellX = kLeastCell;
  if (!(cellY >= kLeastCell)) cellY = kLeastCell;
  const float smaller = std::min(cellX, cellY), larger = std::max(cellX, cellY);
  if (larger < 1.1f * smaller) cellX = cellY = smaller;
  const int16_t sizeKind = unknown ? 1 : 2;
  // 2. and 3. Extents and the look at the data.
  TBox3DRec box{};
  ScanElementFileBox3D(file, box);
  bool cancelled = false;
  DrawTiltedFilePreview(file, box, cancelled);
  const TBoxRec savedArea = WorkArea;
  // The backup is made by this call only when the import goes on: a
  // cancelled preview must not bring back an older command's backup.
  bool backedUp = false;
  if (!cancelled) {
    SaveReliefBackup();
    backedUp = true;
    WorkArea.Min.X = box.Min.X;
    WorkArea.Min.Y = box.Min.Y;
    WorkArea.Max.X = box.Max.X;
    WorkArea.Max.Y = box.Max.Y;
    float range = (box.Max.Z - box.Min.Z) * 1.1f;
    PendingErrorCode = 0;
    NewReliefDialog(range, kNewReliefWithGaps, 0, box.Min.Z, sizeKind, cellX, cellY, gapRows,
                    gapColumns);
    if (PendingErrorCode == 1) {
      cancelled = true;
    } else {
      DrawIdleStatusLine();
      WriteTextCellPlain(1, 2, GetText(kTextRasterising, -29) + " " + GetText(kTextPleaseWait, -20),
                         0, 15);
      ElementFileToRelief(file, box, CurrentReliefName(), title, kEmptyValue, gapRows,
                          gapColumns, writeRule);
      // The rasteriser leaves its bar standing; the relief is drawn next.
      ClearProgressBar();
      if (GetReliefState() != 0) cancelled = true;
    }
  }
  if (cancelled) {
    if (backedUp) RestoreReliefBackup();
    WorkArea = savedArea;
  }
  ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefViewType);
}

}  // namespace zarn
