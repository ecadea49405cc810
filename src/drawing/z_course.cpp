/*
 * Gives a single contour a depth that varies linearly with the XY distance travelled along it. The
 * command loads the records, refuses them without a measurable single contour, marks both ends on
 * screen and asks for two depths, which it keeps in the settings. The rewrite then loads the file
 * again, measures it, spreads the depths over its points and replaces the file through a work
 * copy.
 */
#include "drawing/z_course.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "ui/field_dialogs.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

double Step(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Measures in XY only, so existing depths do not count. A draw with no point before it adds
// nothing and only becomes the start of the next step.
double ContourLength(const std::vector<TElementRec>& records) {
  double length = 0;
  bool moved = false;
  const TElementRec* previous = nullptr;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      // A second contour: the course runs along one line only.
      if (moved) return 0;
      moved = true;
      previous = &r;
    } else if (IsDrawOp(r.Op)) {
      if (previous != nullptr) length += Step(*previous, r);
      previous = &r;
    }
  }
  return length;
}

}  // namespace

double SingleContourLength(const std::string& fileName) {
  return ContourLength(LoadRecordList(fileName));
}

bool ApplyZCourse(const std::string& fileName, float z0, float z1) {
  std::vector<TElementRec> records = LoadRecordList(fileName);
  const double length = ContourLength(records);
  if (length <= 0) return false;
  // The start point gets a depth of its own.
  if (records.size() < 2 || records[1].Op != kOpDraw3D) {
    // A copy of the start point has zero distance to it, so the loop below gives it exactly z0.
    TElementRec start = records[0];
    start.Op = kOpDraw3D;
    records.insert(records.begin() + 1, start);
  }
  // Depth change per unit of length: from 1 to 3 over 10 units k is 0.2, so a point 4 units along
  // gets 1.8.
  const double k = (double(z1) - z0) / length;
  double z = z0;
  TElementRec previous = records[0];
  for (size_t i = 1; i < records.size(); ++i) {
    TElementRec& r = records[i];
    if (!IsDrawOp(r.Op)) continue;
    z += k * Step(previous, r);
    r.Z = float(z);
    r.Op = kOpDraw3D;
    previous = r;
  }
  std::string bak;
  MakeBakName(fileName, bak);
  SaveRecordList(bak, records);
  // The original is replaced only once the copy's record count matches.
  if (RecordCountQuiet(bak) != int32_t(records.size())) {
    DeleteFileIfExists(bak);
    return false;
  }
  RenameWorkFile(bak, fileName);
  return true;
}

bool EditZCourse(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  if (ContourLength(records) <= 0) {
    ShowWarning(GetText(kTextOneLineOnly, -39));
    return false;
  }
  HideCursor();
  TElementRec first = records.front(), last = records.back();
  first.Op = kOpMove;
  if (last.Op == kOpMove) last.Op = kOpDraw;
  DrawNodeMark(first);
  DrawNodeMark(last);
  uint8_t section[kZCourseSectionSize] = {};
  // The whole section is read and written back, which keeps its other bytes.
  ReadSection(kZCourseSection, section, sizeof section);
  float z0 = 0, z1 = 0;
  std::memcpy(&z0, section + kZCourseStartByte, 4);
  std::memcpy(&z1, section + kZCourseEndByte, 4);
  TFieldDescArray fields;
  const uint16_t labels[2] = {2131, 2132};
  const float values[2] = {z0, z1};
  for (int i = 0; i < 2; ++i) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = GetText(int16_t(labels[i]), -39);
    f.Kind = 'R';
    f.Width = 8;
    f.Decimals = 3;
    f.Min = 0;
    f.Max = 9999;
    f.Value = std::isfinite(values[i]) ? std::fmin(std::fmax(values[i], 0.0f), 9999.0f) : 0;
  }
  RunFieldDialogPicture(GetText(2130, 20), fields, 2, "Edit3DLinVerlauf", 63, 192);
  // The last field record carries the dialog's exit code; 3 leaves settings and file unchanged.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  z0 = fields[0].Value, z1 = fields[1].Value;
  std::memcpy(section + kZCourseStartByte, &z0, 4);
  std::memcpy(section + kZCourseEndByte, &z1, 4);
  WriteSection(kZCourseSection, section, sizeof section);
  return ApplyZCourse(fileName, z0, z1);
}

}  // namespace zarn
