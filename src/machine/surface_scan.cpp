/*
 * Probes a rectangular field point by point into a scan file and turns that file into the current
 * relief; a list of points can be probed in a similar way. The menu loop fills one parameter
 * record, the scan puts it at the head of the file with the heights behind it, and the conversion
 * works from the file alone. Each measured travel decides the height from which the next point is
 * probed. Machine faults arrive in the global MachineErrorWord, which both probing loops test
 * after each point.
 */
#include "machine/surface_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_positions.h"
#include "machine/serial_link.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kTypeMcg = 2;
constexpr int16_t kTooManyColumnsText = 5970;

std::string Compact(float v) {
  std::string s;
  RealToText(0, 3, s, v);
  return s;
}

std::string Wide(float v) {
  std::string s;
  RealToText(8, 3, s, v);
  return s;
}

TFieldDescRec& RealField(TFieldDescArray& f, int i, const std::string& label, float value,
                         float min, float max) {
  TFieldDescRec& r = f[size_t(i)];
  r.Label = label;
  r.Kind = 'R';
  r.Width = 8;
  r.Decimals = 3;
  r.Value = value;
  r.Min = min;
  r.Max = max;
  return r;
}

// The dialog took new values: not cancelled, and something changed.
bool DialogChanged(const TFieldDescArray& f) {
  const TFieldDescRec& result = f[kFieldRecordCount - 1];
  return result.Decimals != 3 && result.Width == 1;
}

void KeepTravelOrder(TScanParamRec& p) {
  // Equal limits count as out of order too: with a minimum of 2 and a maximum of 2 or less, the
  // maximum becomes 2.01.
  if (!(p.MaxTravel > p.MinTravel)) p.MaxTravel = p.MinTravel + 0.01f;
}

// The scan file under construction: its head, then the heights.
class ScanFile {
 public:
  // Opens the file in 4-byte records, so the 60-byte head takes records 0 to 14 and the first
  // height is record 15. The height range in this first head is still provisional.
  bool Create(const TScanParamRec& p) {
    Assign(f_, kScanFileName);
    Rewrite(f_, 4);
    open_ = CheckIOResult() == 0;
    if (open_) WriteHead(p);
    return open_;
  }
  void Append(float h) {
    if (!open_) return;
    uint16_t n = 0;
    BlockWrite(f_, &h, 1, n);
  }
  // Goes back to record 0 and writes the head again, because Z1 and Z2 can widen while the points
  // are probed. After this the file counts as closed, and Append and Finish do nothing.
  void Finish(const TScanParamRec& p) {
    if (!open_) return;
    Seek(f_, 0);
    WriteHead(p);
    Close(f_);
    open_ = false;
  }

 private:
  void WriteHead(const TScanParamRec& p) {
    uint16_t n = 0;
    BlockWrite(f_, &p, sizeof p / 4, n);
  }
  TFileVar f_;
  bool open_ = false;
};

// One grid point: the probe from height z, the height relative to z0 into
// the file and the record's range, and the next probing height.
void ProbeGridPoint(TMachineRec& machine, TScanParamRec& p, ScanFile& file, float x, float y,
                    float& z, float z0) {
  float px = x, py = y, pz = z;
  const float m = ProbeAt(machine, px, py, pz);
  // The probe started at z, so the height is the travel plus z, taken relative to z0: with z0 = 5,
  // z = 7 and a travel of 1.5 it is 3.5. It must be worked out before z is adapted for the next
  // point.
  const float h = m + z - z0;
  SetColor(12);
  DrawMarker(6, x, y);
  WriteTextCell(1, 2, GetText(9779, -39) + " px=" + Wide(x) + "  py=" + Wide(y) + "  pz=" + Wide(h), false, 0,
                15);
  z = AdaptProbeHeight(z, m, p.MinTravel, p.MaxTravel);
  file.Append(h);
  if (h < p.Z1) p.Z1 = h;
  if (h > p.Z2) p.Z2 = h;
}

bool ScanStopped() { return CheckEscAbort() || MachineErrorWord != 0; }

// A grid size kept in a float, rounded; 0 when it is not a size of
// 1..limit.
int32_t GridSize(float v, int32_t limit) {
  if (!std::isfinite(v)) return 0;
  // Rounds and compares as a double, so that a huge value is refused before the cast could
  // overflow.
  const double n = std::nearbyint(double(v));
  return n >= 1 && n <= double(limit) ? int32_t(n) : 0;
}

}  // namespace

void ReadScanParams(TScanParamRec& p) { ReadSection(kScanParamSection, &p, sizeof p); }
void WriteScanParams(const TScanParamRec& p) { WriteSection(kScanParamSection, &p, sizeof p); }

void GridCount(float a, float b, float s, int32_t& count, float& start) {
  start = std::min(a, b);
  count = 0;
  if (!(s > 0.0f) || !std::isfinite(a) || !std::isfinite(b)) return;
  // Corners 10 and 0 with step 3 give 3.33, rounded up to 4 positions at 0, 3, 6 and 9. An exact
  // multiple gets no extra one: 0 to 9 gives 3 positions without the far corner. Equal corners
  // give none.
  const double v = (double(std::max(a, b)) - double(start)) / double(s);
  double c = std::nearbyint(v);
  if (c < v) c += 1.0;
  count = int32_t(std::min(c, 2147483647.0));
}

// With limits 2 and 5 and z = 7, a travel of 1.5 gives 6.5 and a travel of 6 gives 8. A surface of
// the same height would then be met after exactly 2 or 5. Travels on or between the limits leave z
// alone.
float AdaptProbeHeight(float z, float m, float minTravel, float maxTravel) {
  if (m < minTravel) return z - (minTravel - m);
  if (m > maxTravel) return z + (m - maxTravel);
  return z;
}

void DigitizeSurfaceCommand() {
  TMachineRec machine{};
  ReadMachineRec(machine);
  machine.Type = kTypeMcg;
  ScanDialog(machine);
}

// Choices 2 and 3 take the corners from the machine; choice 4 scans and then leaves the menu
// whatever the result. Leaving writes the parameters back, including what the scan put into them,
// but after a failed opening of the link they are not written.
void ScanDialog(TMachineRec& machine) {
  TScanParamRec p{};
  ReadScanParams(p);
  MachineErrorWord = 0;
  OpenLinkIfMcg(machine, nullptr);
  if (MachineErrorWord != 0) {
    // The link is not open; the failure is still the operator's to see.
    CloseLinkFinal(machine);
    return;
  }
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.Title = GetText(9774, -20);
    for (int16_t i = 1; i <= 4; ++i) menu.Items[size_t(i)] = GetText(int16_t(9774 + i), -20);
    menu.Selected = 1;
    RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice <= 0) break;
    if (choice == 1) EditScanLimits(p);
    if (choice == 2 || choice == 3) {
      // The corner the machine's axis directions make the lower left (or
      // upper right) one.
      const bool lower = choice == 2;
      // An axis letter 'x' swaps the X corners: choice 2 then fills X2 and choice 3 fills X1, and
      // with another letter it is the reverse. Y follows its own letter in the same way, while Z1
      // always belongs to choice 2.
      float* fx = (machine.AxisLetters[0] == 'x') == lower ? &p.X2 : &p.X1;
      float* fy = (machine.AxisLetters[1] == 'y') == lower ? &p.Y2 : &p.Y1;
      TElementRec point{11, *fx, *fy, lower ? p.Z1 : p.Z2};
      // Cleared before the input so that an older code cannot discard the point, and again
      // afterwards so that a refused point leaves no code behind.
      PendingErrorCode = 0;
      InputPointPosition(machine, point);
      if (PendingErrorCode == 0) {
        *fx = point.X;
        *fy = point.Y;
        (lower ? p.Z1 : p.Z2) = point.Z;
      }
      PendingErrorCode = 0;
    }
    if (choice == 4) {
      if (ScanRectangle(machine, p) && ConvertScanToRelief()) {
        TBoxRec box{};
        box.Min.X = std::min(p.X1, p.X2);
        box.Min.Y = std::min(p.Y1, p.Y2);
        box.Max.X = std::max(p.X1, p.X2);
        box.Max.Y = std::max(p.Y1, p.Y2);
        SetViewAndRedraw("", box, 7);
      }
      break;
    }
  }
  CloseLinkFinal(machine);
  WriteScanParams(p);
}

bool EditScanLimits(TScanParamRec& p) {
  // The field's value, its range and its label (texts 9782 to 9789).
  float* const values[8] = {&p.X1, &p.Y1, &p.X2, &p.Y2, &p.StepX, &p.StepY, &p.MinTravel, &p.MaxTravel};
  static constexpr float kRanges[8][2] = {{-10000, 10000}, {-10000, 10000}, {-10000, 10000},
                                          {-10000, 10000}, {0.01f, 99.999f}, {0.01f, 99.999f},
                                          {0.1f, 99.999f}, {0.1f, 99.999f}};
  TFieldDescArray f;
  for (int i = 0; i < 8; ++i)
    RealField(f, i, GetText(int16_t(9782 + i), -39), *values[i], kRanges[i][0], kRanges[i][1]);
  RunFieldDialogPlain(GetText(9781, -39), f, 8);
  if (!DialogChanged(f)) return false;
  for (int i = 0; i < 8; ++i) *values[i] = f[size_t(i)].Value;
  KeepTravelOrder(p);
  return true;
}

// Reads the whole record first because the dialog covers only part of it; the write at the end
// would otherwise lose the corners and the grid size. StepX and both travels are the same fields
// the grid scan uses, so changes here reach it too.
void EditProjectionProbeParams() {
  TScanParamRec p{};
  ReadScanParams(p);
  TFieldDescArray f;
  RealField(f, 0, GetText(3080, -39), p.RefX, -9999, 9999);
  RealField(f, 1, GetText(3081, -39), p.RefY, -9999, 9999);
  RealField(f, 2, GetText(3082, -39), p.StepX, 0.01f, 99.999f);
  RealField(f, 3, GetText(3083, -39), p.MinTravel, 0.1f, 99.999f);
  RealField(f, 4, GetText(3084, -39), p.MaxTravel, 0.1f, 99.999f);
  RealField(f, 5, GetText(3085, -39), p.ProbeLength, 0.1f, 99.999f);
  // The dialog keeps room for its picture only when there is one.
  if (FileExists("_Taster2_B.BMP")) RunFieldDialogPicture(GetText(3086, -39), f, 6, "_Taster2_B.BMP", 160, 120);
  else RunFieldDialogPlain(GetText(3086, -39), f, 6);
  if (DialogChanged(f)) {
    p.RefX = f[0].Value;
    p.RefY = f[1].Value;
    p.StepX = f[2].Value;
    p.MinTravel = f[3].Value;
    p.MaxTravel = f[4].Value;
    p.ProbeLength = f[5].Value;
    KeepTravelOrder(p);
  }
  WriteScanParams(p);
}

bool ScanRectangle(TMachineRec& machine, TScanParamRec& p) {
  ClearStatusLine();
  WriteStatusLine(0, GetText(9780, -39) + " x0=" + Compact(p.X1) + "  y0=" + Compact(p.Y1) + "  x1=" +
                         Compact(p.X2) + "  y1=" + Compact(p.Y2),
                  15, 0);
  int32_t columns = 0, rows = 0;
  float startX = 0, startY = 0;
  GridCount(p.X1, p.X2, p.StepX, columns, startX);
  GridCount(p.Y1, p.Y2, p.StepY, rows, startY);
  const float stepX = p.StepX, stepY = p.StepY;
  if (columns <= 0 || rows <= 0) {
    p.Columns = float(std::max(columns, 0));
    p.Rows = float(std::max(rows, 0));
    return false;
  }
  // The relief takes a grid row as one row of cells of bounded length, and
  // the file counts rows in 16 bits.
  if (columns > kMaxScanColumns || rows > kMaxScanColumns) {
    ShowWarning(GetText(kTooManyColumnsText, -39));
    return false;
  }
  // Set before the file is created, since its head carries them; sizes up to 65535 are exact in a
  // float.
  p.Columns = float(columns);
  p.Rows = float(rows);

  TBoxRec box{};
  box.Min.X = startX;
  box.Min.Y = startY;
  box.Max.X = std::max(p.X1, p.X2);
  box.Max.Y = std::max(p.Y1, p.Y2);
  FitViewToBox(box);
  SetColor(12);
  DrawBox(box);

  const float z0 = std::min(p.Z1, p.Z2);
  float z = z0;
  ScanFile file;
  if (!file.Create(p)) return false;
  MoveMachineTo(machine, startX, startY, 0);

  bool stopped = MachineErrorWord != 0;
  float x = startX, y = startY;
  int32_t r = rows;
  // With 3 columns, step 2 and start 0 the forward row probes 0, 2 and 4 and leaves x at 6, so the
  // backward row steps before it probes: 4, 2 and 0. That leaves x right for the next forward row.
  // A stop noticed after the very last point still makes the scan count as stopped.
  while (!stopped) {
    for (int32_t i = 0; i < columns && !stopped; ++i) {
      ProbeGridPoint(machine, p, file, x, y, z, z0);
      x += stepX;
      stopped = ScanStopped();
    }
    if (stopped) break;
    --r;
    y += stepY;
    if (r == 0) break;
    for (int32_t i = 0; i < columns && !stopped; ++i) {
      x -= stepX;
      ProbeGridPoint(machine, p, file, x, y, z, z0);
      stopped = ScanStopped();
    }
    if (stopped) break;
    --r;
    y += stepY;
    if (r == 0) break;
  }
  // Runs for a stopped scan too, so that the file is closed with the range reached so far before
  // the machine parks.
  file.Finish(p);
  MoveToParkVia(machine, x, y);
  return !stopped;
}

bool ConvertScanToRelief() {
  TFileVar in;
  Assign(in, kScanFileName);
  Reset(in, 4, 0);
  if (CheckIOResult() != 0) return false;
  TScanParamRec p{};
  uint16_t n = 0;
  BlockRead(in, &p, sizeof p / 4, n);
  const int32_t columns = GridSize(p.Columns, kMaxScanColumns);
  const int32_t rows = GridSize(p.Rows, kMaxScanColumns);
  const float values[] = {p.X1, p.Y1, p.Z1, p.X2, p.Y2, p.Z2, p.StepX, p.StepY};
  const bool finite = std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
  if (n != sizeof p / 4 || columns < 1 || rows < 1 || !finite || !(p.Z2 >= p.Z1)) {
    Close(in);
    return false;
  }
  if (p.X1 > p.X2) std::swap(p.X1, p.X2);
  if (p.Y1 > p.Y2) std::swap(p.Y1, p.Y2);
  const float step = HeightStepForRange(p.Z2 - p.Z1);
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), columns, 0, HeightToCount(double((p.Z2 - p.Z1) / step), 0),
                   p.StepX, p.StepY, step, p.X1, p.Y1, p.Z1, "RelTast");
  // Reads on from where the head ended, so the head must have been read and the file must still be
  // open. A scan file that ends early and Esc both end the copying with true; only a row not
  // written in full gives false.
  const auto scanRows = [&](int16_t handle) {
    // The scan runs from the smallest Y upwards and the relief keeps its
    // top row first: scan row k is stored row rows - 1 - k. Every second
    // scan row was probed backwards and is turned round.
    std::vector<float> row(size_t(columns), 0.0f);
    for (int32_t k = 0; k < rows; ++k) {
      uint32_t got = 0;
      BlockRdL(in, row.data(), uint32_t(columns), got);
      if (got < uint32_t(columns)) break;
      for (int32_t c = 0; c < columns; ++c) {
        const float hgt = row[size_t(k % 2 == 0 ? c : columns - 1 - c)];
        // Heights count in steps from the lowest one: with Z1 = 2 and a step of 0.01, a height of
        // 3.5 lies 150 steps up.
        HeightBuffer[c] = uint16_t(HeightToCount(double((hgt - p.Z1) / step)));
      }
      uint16_t count = 0;
      WriteReliefFileRow(handle, rows - 1 - k, uint16_t(columns), count);
      if (count < uint16_t(columns)) return false;
      if (CheckEscAbort()) break;
    }
    return true;
  };
  // The user's relief becomes the one-step backup first (Undo relief), and
  // the new one is written whole through a temporary file before it
  // replaces it; a full disk leaves that relief as it was (text 8).
  const bool written = ReplaceCurrentRelief(
      [&] { return WriteFilledRelief(CurrentReliefName(), h, 0, scanRows); });
  Close(in);
  return written;
}

void ProbePointList(TMachineRec& machine, TScanParamRec& p, TProbePointList& list) {
  DrawIdleStatusLine();
  const int32_t n = std::min<int32_t>(list.Count, kProbePointCapacity);
  if (n < 1) return;
  auto show = [](float x, float y, float h) {
    WriteTextCell(1, 1, "X=" + Compact(x) + " Y=" + Compact(y) + " Z=" + Compact(h), false, 0, 15);
    SetColor(12);
    DrawMarker(6, x, y);
  };
  float x = list.X[0], y = list.Y[0], z = 0;
  MapToMachineAxes(machine, x, y, z);
  MoveMachineTo(machine, x, y, z);
  show(list.X[0], list.Y[0], 0);
  float d = 0;
  for (int32_t i = 0; i < n; ++i) {
    // d stays in drawing coordinates and only its copy mz is mapped, so the travel is added to d.
    // With a minimum travel of 1 and a first travel of 0.6 the height is 0.6 and d becomes -0.4; a
    // level neighbour then gives 1 - 0.4 = 0.6 again.
    float mx = list.X[i], my = list.Y[i], mz = d;
    MapToMachineAxes(machine, mx, my, mz);
    const float m = ProbeAt(machine, mx, my, mz);
    const float h = m + d;
    show(list.X[i], list.Y[i], h);
    d = AdaptProbeHeight(d, m, p.MinTravel, p.MaxTravel);
    list.Z[i] = h;
    if (h < p.Z1) p.Z1 = h;
    if (h > p.Z2) p.Z2 = h;
    // A fault leaves the remaining Z values as they were and skips the closing move; this point's
    // value is already stored.
    if (MachineErrorWord != 0) return;
  }
  x = list.X[n - 1], y = list.Y[n - 1], z = 0;
  MapToMachineAxes(machine, x, y, z);
  MoveMachineTo(machine, x, y, z);
}

}  // namespace zarn
