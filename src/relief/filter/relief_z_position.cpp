// The current relief's place in Z and its volume (see relief_z_position.h).
#include "relief/filter/relief_z_position.h"

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/texture/relief_pickers.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr int16_t kTextLine1 = 2332, kTextLine2 = 8326, kTextTitle = 2333;
// Text 2336 carries other words in this program: the point item has its own.
constexpr int16_t kTopText = 2334, kBottomText = 2335, kPointText = 8310;
constexpr int16_t kMoveLabel = 2911, kMoveTitle = 2912;
constexpr int16_t kVolumeText = 2348, kAreaText = 2349;

// Length of a cell edge that rises by dh over the spacing s: 3 over 4 gives 5.
double Len(double dh, double s) { return std::sqrt(dh * dh + s * s); }

}  // namespace

void ReliefZPositionMenu() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextTitle);
  menu.Title = GetText(kTextTitle, 20);
  TMenuInfoLines lines{};
  lines[0] = GetText(kTextLine1, -39);
  lines[1] = GetText(kTextLine2, -39);
  // The menu holds a pointer to this local array, so the array must live until RunMenu has
  // returned.
  menu.InfoLines = &lines;
  menu.Items[1] = GetText(kTopText, 20);
  menu.Icons[1] = "GrenzeOben";
  menu.Items[2] = GetText(kBottomText, 20);
  menu.Icons[2] = "GrenzeUnten";
  menu.Items[3] = GetText(kPointText, 20);
  menu.Icons[3] = "VerschiebeZ";
  menu.Selected = 1;
  RunMenu(menu);
  // RunMenu leaves the choice in Selected, which held the preselected item before. Any value
  // outside 1 to 3 changes nothing.
  switch (menu.Selected) {
    case 1:
      EnableZWarning();
      // The numbers cross over: menu item 1 is the top, which is kind 2, and item 2 the bottom,
      // which is kind 1.
      SetReliefZOffset(2);
      break;
    case 2:
      EnableZWarning();
      SetReliefZOffset(1);
      break;
    case 3:
      EnableZWarning();
      MovePointToZ();
      break;
    default: break;
  }
}

void SetReliefZOffset(uint8_t kind) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // A cell's Z is its count times the step plus the offset, so the negated product brings the
  // chosen cell to 0. A highest count of 1500 with a step of 0.01 gives an offset of -15. The old
  // offset plays no part, so repeating the command changes nothing further.
  if (kind == 1) h.ZOffset = -float(h.MinHeight) * h.HeightStep;
  if (kind == 2) h.ZOffset = -float(h.MaxHeight) * h.HeightStep;
  WriteReliefHeaderKeepingBackup(h);
}

void MovePointToZ() {
  int32_t count = 0, colour = 0;
  if (PickReliefPoint(count, colour, 1, ZWarning)) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    // The present offset is included, so the dialog offers the Z the point has now.
    const float z = float(count) * h.HeightStep + h.ZOffset;
    std::string shown;
    RealToText(8, 3, shown, z);
    TFieldDescArray f;
    f[0].Label = GetText(kMoveLabel, 29);
    f[0].Kind = 'S';
    f[0].Width = 8;
    f[0].Decimals = 3;
    f[0].Min = -9999;
    f[0].Max = 9999;
    f[0].Value = z;
    ReliefFileRoutines().RunFieldDialogPlain(GetText(kMoveTitle, -39) + shown, f, 1);
    // The dialog returns its exit code in the Decimals of the last field record. An unchanged
    // value also skips the write, and with it the backup.
    if (f[kFieldRecordCount - 1].Decimals != kExitCancel && f[0].Value != z) {
      // Typing 4 for a point at 2.5 adds 1.5 to the offset, which lifts the whole relief by that
      // much; the cells themselves stay untouched.
      h.ZOffset += f[0].Value - z;
      WriteReliefHeaderKeepingBackup(h);
    }
  }
  ResetStatusLine();
}

namespace {

// The rows of a relief file as levels: counts of a 16-bit relief, heights
// in mm of a float one; an empty cell (or a float that is not a number)
// is NaN, so that it adds nothing and is never raised.
class TLevelRows {
 public:
  // Keeps a reference to the caller's file and reads from its current position, so the file must
  // stay open and stand at a row's start. Just the buffer of the matching cell kind gets a size.
  TLevelRows(TFileVar& f, bool floats, int32_t columns)
      : f_(f), floats_(floats), counts_(floats ? 0 : size_t(columns)),
        heights_(floats ? size_t(columns) : 0) {}
  // Takes the next row from the file and fills out, which must hold at least as many elements as
  // there are columns. False means the row was not complete.
  bool Read(std::vector<double>& out) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    if (floats_) {
      if (!ReadExactly(f_, heights_.data(), uint32_t(heights_.size() * 4))) return false;
      for (size_t c = 0; c < heights_.size(); ++c) {
        const float v = heights_[c];
        out[c] = std::isfinite(v) && v > kEmptyFloatCell ? double(v) : kNone;
      }
      return true;
    }
    if (!ReadExactly(f_, counts_.data(), uint32_t(counts_.size() * 2))) return false;
    for (size_t c = 0; c < counts_.size(); ++c)
      out[c] = counts_[c] >= kLowestSetCell ? double(counts_[c]) : kNone;
    return true;
  }

 private:
  TFileVar& f_;
  bool floats_;
  std::vector<int16_t> counts_;
  std::vector<float> heights_;
};

}  // namespace

// Goes through the file once, holding two neighbouring rows: each row adds to the volume by
// itself, and together with the one before it to the surface. A header without a usable minimum
// costs one more pass beforehand.
void ComputeReliefVolume(const std::string& name, float& volume, float& area) {
  volume = area = 0;
  TFileVar f;
  if (!FileExists(name) || !OpenByteFile(f, name, 0)) return;
  TReliefHeader h{};
  if (!ReadExactly(f, &h, sizeof h)) {
    Close(f);
    return;
  }
  const bool floats = h.Flag == kFloatReliefFlag;
  // Taken before the repair, which widens the range of a flat float relief.
  const float lowestZ = h.MinZ;
  CheckReliefHeader(h);
  // Taken after CheckReliefHeader, so that the row buffers follow the checked header.
  const int32_t columns = h.Columns;
  // Float levels are already mm; counts become mm through the height step.
  const double unit = floats ? 1.0 : double(h.HeightStep), cx = h.CellX, cy = h.CellY;
  TLevelRows rows(f, floats, columns);
  std::vector<double> prev(static_cast<size_t>(columns)), row(static_cast<size_t>(columns));
  // The base is the header's lowest cell; where the header gives the empty
  // marker (or no height) instead, the lowest cell of the file.
  double min = floats ? double(lowestZ) : double(h.MinHeight);
  if (floats ? !(std::isfinite(lowestZ) && lowestZ > kEmptyFloatCell)
             : h.MinHeight < kLowestSetCell) {
    // Starting from infinity, any real level is lower, while a NaN never compares lower. If every
    // cell is empty the infinity stays, but no cell then adds to the sum either.
    min = std::numeric_limits<double>::infinity();
    for (int32_t r = 0; r < h.Rows && rows.Read(row); ++r)
      for (double v : row)
        if (v < min) min = v;
    // The search has used up the rows, so the main pass must start again right behind the header.
    Seek64(f, int64_t(sizeof h));
  }
  double sum = 0, surface = 0;
  OpenProgressBar(h.Rows);
  for (int32_t r = 0; r < h.Rows; ++r) {
    AdvanceProgressBarTimed(r);
    // A file that ends early gives the figures for the rows read so far.
    if (!rows.Read(row)) break;
    for (double v : row)
      if (!std::isnan(v)) sum += v - min;
    if (r > 0) {
      for (int32_t j = 0; j + 1 < columns; ++j) {
        const double a = prev[j], b = prev[j + 1], c = row[j], d = row[j + 1];
        // The square has a and b in the previous row, c and d in this one. A corner is raised when
        // strictly above the base, and a NaN fails the comparison.
        const bool ra = a > min, rb = b > min, rc = c > min, rd = d > min;
        const int raised = ra + rb + rc + rd;
        if (raised < 3) continue;
        if (raised == 4) {
          // Two triangles, one with its corner at a and one at d, each half the product of its two
          // sloped edges. A level square of 0.5 by 0.5 mm gives (0.25 + 0.25) / 2 = 0.25.
          surface += (Len((b - a) * unit, cx) * Len((a - c) * unit, cy) +
                      Len((d - c) * unit, cx) * Len((d - b) * unit, cy)) /
                     2;
        } else if (!ra) {
          // One triangle is left, with its corner opposite the missing one: without a it sits at
          // d, without b at c.
          surface += Len((d - c) * unit, cx) * Len((d - b) * unit, cy) / 2;
        } else if (!rb) {
          surface += Len((d - c) * unit, cx) * Len((c - a) * unit, cy) / 2;
        } else {
          // With c raised it is d that is missing, so the triangle sits at a; otherwise c is
          // missing and it sits at b.
          const double l = rc ? Len((a - c) * unit, cy) : Len((d - b) * unit, cy);
          surface += Len((b - a) * unit, cx) * l / 2;
        }
      }
    }
    // This row becomes the previous one without copying; the next Read overwrites the other
    // buffer.
    prev.swap(row);
  }
  ClearProgressBar();
  Close(f);
  // Each cell stands for a column on a base of cx by cy. 100 cells of 200 counts each sum to
  // 20000; with a step of 0.01 and cells of 0.5 mm that is 200 * 0.25 = 50 mm³.
  volume = float(sum * unit * cx * cy);
  area = float(surface);
}

std::string ReliefVolumeText(float volume, float area) {
  std::string v, a;
  RealToText(10, 3, v, volume);
  RealToText(10, 3, a, area);
  // The superscripts are the single bytes of the display's character set.
  return GetText(kVolumeText, 39) + " = " + v + " mm\xB3\r\n" + GetText(kAreaText, 39) + " = " +
         a + " mm\xB2";
}

void ReliefVolumeCommand() {
  float volume = 0, area = 0;
  // Both figures are 0 for a file that cannot be read, and the box then shows them as such.
  ComputeReliefVolume(CurrentReliefName(), volume, area);
  ShowWarning(ReliefVolumeText(volume, area));
}

}  // namespace zarn
