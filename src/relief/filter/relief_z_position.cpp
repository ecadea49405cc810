// The current relief's place in Z and its volume (see relief_z_position.h).
#include "relief/filter/relief_z_position.h"

#include <cmath>
#include <vector>

#include "foundation/settings_file.h"
#include "foundation/element_file_utils.h"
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
constexpr int16_t kTextLine1 = 2332, kTextLine2 = 777, kTextTitle = 2333;
// Text 2336 carries other words in this program: the point item has its own.
constexpr int16_t kTopText = 2334, kBottomText = 2335, kPointText = 8310;
constexpr int16_t kMoveLabel = 2911, kMoveTitle = 2912;
constexpr int16_t kVolumeText = 2348, kAreaText = 2349;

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
  lines[0] = GetText(kTextLine1, 20);
  lines[1] = GetText(kTextLine2, 20) + ".";
  menu.InfoLines = &lines;
  menu.Items[1] = GetText(kTopText, 20);
  menu.Icons[1] = "GrenzeOben";
  menu.Items[2] = GetText(kBottomText, 20);
  menu.Icons[2] = "GrenzeUnten";
  menu.Items[3] = GetText(kPointText, 20);
  menu.Icons[3] = "VerschiebeZ";
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      EnableZWarning();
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
  if (kind == 1) h.ZOffset = -float(h.MinHeight) * h.HeightStep;
  if (kind == 2) h.ZOffset = -float(h.MaxHeight) * h.HeightStep;
  WriteReliefHeaderKeepingBackup(h);
}

void MovePointToZ() {
  int32_t count = 0, colour = 0;
  if (PickReliefPoint(count, colour, 1, ZWarning)) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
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
    if (f[kFieldRecordCount - 1].Decimals != kExitCancel && f[0].Value != z) {
      h.ZOffset += f[0].Value - z;
      WriteReliefHeaderKeepingBackup(h);
    }
  }
  ResetStatusLine();
}

void ComputeReliefVolume(const std::string& name, float& volume, float& area) {
  volume = area = 0;
  TFileVar f;
  if (!FileExists(name) || !OpenByteFile(f, name, 0)) return;
  TReliefHeader h{};
  if (!ReadExactly(f, &h, sizeof h)) {
    Close(f);
    return;
  }
  CheckReliefHeader(h);
  const int32_t min = h.MinHeight, columns = h.Columns;
  const double step = h.HeightStep, cx = h.CellX, cy = h.CellY;
  std::vector<int16_t> prev(columns), row(columns);
  int64_t sum = 0;
  double surface = 0;
  OpenProgressBar(h.Rows);
  for (int32_t r = 0; r < h.Rows; ++r) {
    AdvanceProgressBarTimed(r);
    if (!ReadExactly(f, row.data(), uint32_t(columns) * 2)) break;
    for (int16_t c : row) sum += int64_t(c) - min;
    if (r > 0) {
      for (int32_t j = 0; j + 1 < columns; ++j) {
        const double a = prev[j], b = prev[j + 1], c = row[j], d = row[j + 1];
        const bool ra = a > min, rb = b > min, rc = c > min, rd = d > min;
        const int raised = ra + rb + rc + rd;
        if (raised < 3) continue;
        if (raised == 4) {
          surface += (Len((b - a) * step, cx) * Len((a - c) * step, cy) +
                      Len((d - c) * step, cx) * Len((d - b) * step, cy)) /
                     2;
        } else if (!ra) {
          surface += Len((d - c) * step, cx) * Len((d - b) * step, cy) / 2;
        } else if (!rb) {
          surface += Len((d - c) * step, cx) * Len((c - a) * step, cy) / 2;
        } else {
          const double l = rc ? Len((a - c) * step, cy) : Len((d - b) * step, cy);
          surface += Len((b - a) * step, cx) * l / 2;
        }
      }
    }
    prev.swap(row);
  }
  ClearProgressBar();
  Close(f);
  volume = float(double(sum) * step * cx * cy);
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
  ComputeReliefVolume(CurrentReliefName(), volume, area);
  ShowWarning(ReliefVolumeText(volume, area));
}

}  // namespace zarn
