/*
 * Keeps a relief header usable and derives names, boxes and steps from it, all in memory, without
 * opening a relief file. Both repairs start with the same placement and step rules and then part:
 * the loud one mends the counts, the quiet one min Z and max Z. Extent and frame work out their
 * own low and high Z and share one box builder. The float mode switch picks the file names, and
 * the relief state word is shared with the quiet file layer.
 */
#include "relief/model/files/relief_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"

namespace zarn {

bool FloatReliefMode = false;

namespace {

constexpr int16_t kReliefText = 697;
constexpr int16_t kInvalidDataText = 58;

// Rules 1 and 2, shared by both repairs.
void RepairPlacementAndSteps(TReliefHeader& h) {
  // Written so that a value that is not a number also counts as far away.
  if (!(std::fabs(h.OriginX) <= 10000.0f) || !(std::fabs(h.OriginY) <= 10000.0f) ||
      !(std::fabs(h.ZOffset) <= 5000.0f)) {
    // One bad value clears all three: origin X 20000 beside a good origin Y of 5 still leaves 0, 0
    // and 0.
    h.OriginX = h.OriginY = h.ZOffset = 0.0f;
  }
  if (h.CellX == 0.0f) h.CellX = 1.0f;
  if (h.CellY == 0.0f) h.CellY = 1.0f;
  if (h.HeightStep == 0.0f) h.HeightStep = 1.0f;
}

// The upper end of an axis at least `minimum` above the lower one.
float Widened(float low, float high, float minimum) {
  return high - low < minimum ? low + minimum : high;
}

void BoxFromCorners(const TReliefHeader& h, TElementRec (&box)[2], float lowZ, float highZ,
                    float minimumXY) {
  box[0].X = h.OriginX;
  box[0].Y = h.OriginY;
  box[0].Z = lowZ;
  // The far corner is the last cell's position, columns - 1 steps from the origin. A header
  // without columns or rows stays at the origin instead of stepping one cell back.
  const int32_t columns = h.Columns > 0 ? h.Columns - 1 : 0;
  const int32_t rows = h.Rows > 0 ? h.Rows - 1 : 0;
  box[1].X = float(double(h.OriginX) + double(columns) * h.CellX);
  box[1].Y = float(double(h.OriginY) + double(rows) * h.CellY);
  box[1].Z = highZ;
  const float x = Widened(box[0].X, box[1].X, minimumXY);
  const float y = Widened(box[0].Y, box[1].Y, minimumXY);
  const float z = Widened(box[0].Z, box[1].Z, 0.005f);
  // Must be decided before the widened corners are stored below, since it compares them with the
  // unwidened ones. One column at X 10 with a minimum of 0.5 ends at 10.5 and gives op 0.
  box[0].Op = x == box[1].X && y == box[1].Y && z == box[1].Z ? 10 : 0;
  box[1].X = x;
  box[1].Y = y;
  box[1].Z = z;
}

}  // namespace

std::string CurrentReliefName() {
  return WorkFolder + (FloatReliefMode ? "SRELAR0.TMR" : "RELAR0.TMR");
}

std::string ReliefBackupName() {
  return WorkFolder + (FloatReliefMode ? "SRELAR0.BAK" : "RELAR0.BAK");
}

uint16_t GetReliefState() { return uint16_t(ReliefState); }
void ClearReliefState() { ReliefState = 0; }

bool CheckReliefHeaderNoWarning(TReliefHeader& h) {
  RepairPlacementAndSteps(h);
  // Equal counts pass, so a flat relief keeps its range; only an inverted one is replaced.
  if (h.MaxHeight < h.MinHeight) {
    h.MinHeight = -32767;
    h.MaxHeight = 32767;
    h.Flag = kUntrustedRangeFlag;
    return true;
  }
  return false;
}

void CheckReliefHeader(TReliefHeader& h) {
  if (CheckReliefHeaderNoWarning(h))
    ShowWarning(GetText(kReliefText, -19) + " - " + GetText(kInvalidDataText, -39));
}

void CheckReliefHeaderQuiet(TReliefHeader& h) {
  RepairPlacementAndSteps(h);
  // Negated so that a range that is not a number counts as empty. Unlike the loud repair, this one
  // also replaces a flat range, where min Z equals max Z.
  if (!(h.MaxZ - h.MinZ > 0.0f)) {
    h.MinZ = -1000.0f;
    h.MaxZ = 1000.0f;
    // For float cells the flag is their kind: a flat float relief that lost
    // it would be read as counts.
    if (h.Flag != kFloatReliefFlag) h.Flag = kUntrustedRangeFlag;
  }
  // The word is set here but not cleared for a narrower relief; it stands until ClearReliefState
  // or another writer changes it.
  if (h.Columns > 32768) ReliefState = 1;
}

void ReliefExtent(const TReliefHeader& h, TElementRec (&box)[2]) {
  float lowZ, highZ;
  if (h.Flag == kFloatReliefFlag) {
    lowZ = h.MinZ;
    highZ = h.MaxZ;
  } else {
    lowZ = float(double(h.MinHeight) * h.HeightStep + h.ZOffset);
    highZ = float(double(h.MaxHeight) * h.HeightStep + h.ZOffset);
  }
  BoxFromCorners(h, box, lowZ, highZ, 0.5f);
}

void ReliefFrame(const TReliefHeader& h, TElementRec (&box)[2], bool withZOffset) {
  const double offset = withZOffset ? h.ZOffset : 0.0;
  BoxFromCorners(h, box, float(double(h.MinHeight) * h.HeightStep + offset),
                 float(double(h.MaxHeight) * h.HeightStep + offset), 0.1f);
}

void FillReliefHeader(TReliefHeader& header, uint16_t rows, int32_t columns, int16_t minHeight,
                      int16_t maxHeight, float cellX, float cellY, float heightStep,
                      float originX, float originY, float zOffset, const std::string& name) {
  if (columns > 65534) {
    // Done before columns is cut, because the width is taken from the old number: 131068 columns
    // of 0.05 become 65534 of 0.1.
    cellX = float(double(cellX) / 65534.0 * double(columns));
    columns = 65534;
  }
  header.Format = 2;
  header.Flag = 0;
  header.Rows = rows;
  header.Columns = uint16_t(std::max(columns, 0));
  header.MinHeight = minHeight;
  header.MaxHeight = maxHeight;
  header.CellX = cellX;
  header.CellY = cellY;
  header.HeightStep = heightStep;
  header.OriginX = originX;
  header.OriginY = originY;
  header.ZOffset = zOffset;
  header.MinZ = float(double(minHeight) * heightStep);
  header.MaxZ = float(double(maxHeight) * heightStep);
  std::memset(header.Reserved, 0, sizeof header.Reserved);
  header.Tag[0] = 0;
  std::memset(header.Name, 0, sizeof header.Name);
  const size_t n = std::min<size_t>(name.size(), 63);
  // The length byte and 63 characters fill the 64 bytes exactly; the rest was zeroed above.
  header.Name[0] = uint8_t(n);
  std::memcpy(header.Name + 1, name.data(), n);
}

float HeightStepForRange(float r) {
  static constexpr float kTable[][2] = {
      {3, 0.0001f},  {6, 0.0002f},  {9, 0.0003f},  {12, 0.0004f}, {15, 0.0005f},
      {18, 0.0006f}, {21, 0.0007f}, {24, 0.0008f}, {27, 0.0009f}, {30, 0.001f},
      {45, 0.0015f}, {60, 0.002f},  {90, 0.003f},  {120, 0.004f}, {150, 0.005f},
      {180, 0.006f}, {210, 0.007f}, {240, 0.008f}, {270, 0.009f}, {300, 0.01f},
      {450, 0.015f}, {600, 0.02f},  {900, 0.03f},  {1500, 0.05f}, {3000, 0.1f}};
  // Not a number fails every comparison below and would otherwise come back as the step itself.
  if (std::isnan(r)) return kTable[0][1];
  // The limits rise, so the first fit is the finest step allowed. A range of 50 mm stops at the
  // limit 60 and gets 0.002, which makes 25000 counts.
  for (const auto& row : kTable)
    if (r <= row[0]) return row[1];
  return r / 30000.0f;
}

std::string ReliefHeaderName(const TReliefHeader& header) {
  // The length is held to 63 so that a larger length byte in a damaged header does not read past
  // the name.
  return std::string(reinterpret_cast<const char*>(header.Name) + 1,
                     std::min<size_t>(header.Name[0], 63));
}

}  // namespace zarn
