#include "relief/texture/new_relief.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/layer_chooser.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTitleText = 1460;
constexpr int16_t kFirstLabelText = 1461;  // origin X .. cell Y: 1461 .. 1468
constexpr int16_t kRangeText = 1466;
constexpr int16_t kLayerText = 2265;
constexpr int16_t kCountAText = 2413, kCountBText = 2414;
constexpr int16_t kFitText1 = 1930, kFitText2 = 1931, kFitText3 = 1932;
constexpr int16_t kAdjustButtonText = 1933, kKeepButtonText = 1934, kCancelButtonText = 609;
constexpr const char* kPicture = "ReliefNeuBild";
constexpr int16_t kPictureWidth = 64, kPictureHeight = 80;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kExitPick = 9;
constexpr int16_t kDisplaySection = 3;
constexpr uint16_t kDisplaySectionSize = 122;
constexpr size_t kReliefLayerByte = 88;
constexpr float kLimit = 9999.999f;
// The limits of a relief the module takes: the Z offset, the height range,
// the origin and the size.
constexpr uint16_t kZLimitText = 8947, kRangeLimitText = 8948, kSizeLimitText = 8949;
// The cells a relief raster may hold, which every relief command needs.
constexpr uint16_t kCellLimitText = 8950;

double Round(double v) { return std::nearbyint(v); }

// A side divided into whole cells of about the size; a side without cells
// keeps the size.
float FitCell(float side, float cell) {
  const double n = Round(double(side) / cell);
  if (!(n >= 1.0) || !std::isfinite(n)) return cell;
  return float(side / n);
}

TNewReliefRoutines DefaultRoutines() {
  TNewReliefRoutines r;
  r.RunForm = [](const std::string& title, TFieldDescArray& fields, uint16_t count) {
    RunFieldDialogPicture(title, fields, count, kPicture, kPictureWidth, kPictureHeight);
  };
  r.AskFit = [](const std::string& title, const std::string& text) {
    int16_t answer = 0;
    ButtonMessageBox(title, text, GetText(kAdjustButtonText, -16), "OK",
                     GetText(kKeepButtonText, -16), "OK", GetText(kCancelButtonText, -16),
                     "Abbruch", 1, 2, answer);
    return answer;
  };
  r.ChooseLayer = [](int16_t& layer) { return ChooseLayerNumber(layer); };
  return r;
}

void NumberField(TFieldDescRec& f, int16_t label, float value, float min, float max) {
  f.Label = GetText(label, -39);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  f.Value = value;
}

void WholeField(TFieldDescRec& f, int16_t label, float value, float min, float max) {
  NumberField(f, label, value, min, max);
  f.Kind = 'I';
  f.Decimals = 0;
}

uint8_t ExitCode(const TFieldDescArray& fields) { return fields[kFieldRecordCount - 1].Decimals; }

float AreaWidth() { return WorkArea.Max.X - WorkArea.Min.X; }
float AreaHeight() { return WorkArea.Max.Y - WorkArea.Min.Y; }

// Counts that a relief file can hold; outside them nothing is written.
bool RelieSizeFits(double rows, double columns) {
  return rows >= 1.0 && rows <= 65535.0 && columns >= 1.0 && columns <= 65534.0;
}

int32_t TruncCount(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

// Trunc(side / cell) + 1. A side made of whole cells (the fit answer that
// keeps the cells) comes back a hair short in float arithmetic; the tolerance
// keeps its last column and row. A count past the 32-bit range (a tiny cell)
// stays at its end, where the size check refuses it.
int32_t CellCount(float side, float cell) {
  const double v = double(side) / double(cell);
  return TruncCount(std::trunc(v + 1e-6 * std::fabs(v)) + 1.0);
}

TReliefHeader NewReliefHeader(int32_t rows, int32_t columns, int32_t fill, int32_t max,
                              float cellX, float cellY, float step, float originX, float originY,
                              float zOffset) {
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), columns, int16_t(std::clamp(fill, -32767, 32767)),
                   int16_t(std::clamp(max, -32767, 32767)), cellX, cellY, step, originX, originY,
                   zOffset, "DEFREL");
  return h;
}

// 0 when the module's entry check and the raster take a relief of the
// header, else the text naming the limit it passes: a relief the entry
// check or every raster command would refuse is never made.
uint16_t LimitText(const TReliefHeader& h) {
  if (!ReliefCellsAllowed(h.Rows, h.Columns)) return kCellLimitText;
  if (ReliefHeaderPlausible(h)) return 0;
  if (!(std::fabs(h.ZOffset) <= 1000.0f)) return kZLimitText;
  TElementRec frame[2]{};
  ReliefFrame(h, frame, false);
  if (!(frame[1].Z - frame[0].Z <= 1000.0f)) return kRangeLimitText;
  return kSizeLimitText;
}

}  // namespace

TNewReliefRoutines& NewReliefRoutines() {
  static TNewReliefRoutines routines = DefaultRoutines();
  return routines;
}

void ResetNewReliefRoutines() { NewReliefRoutines() = DefaultRoutines(); }

float ProposedCellSize(const TBoxRec& area, int16_t proposalKind) {
  const float width = area.Max.X - area.Min.X, height = area.Max.Y - area.Min.Y;
  const float cellX = FitCell(width, width / 900.0f);
  const float cellY = FitCell(height, height / 500.0f);
  float cell = std::max(cellX, cellY);
  if (proposalKind == 1) cell /= 4.0f;
  return cell;
}

bool FillNewRelief(const TReliefHeader& header, int16_t value) {
  // A relief no object rebuilds (a photo, an import) would otherwise be gone
  // for good: it becomes the backup first, for Undo relief.
  if (ReplaceCurrentRelief([&] { return WriteFilledRelief(CurrentReliefName(), header, value); }))
    return true;
  PendingErrorCode = 1;
  return false;
}

void MakeNewRelief(int32_t rows, int32_t columns, int32_t fill, int32_t max, float cellX,
                   float cellY, float step, float originX, float originY, float zOffset) {
  if (!RelieSizeFits(rows, columns)) {
    ShowError(58);
    PendingErrorCode = 1;
    return;
  }
  const TReliefHeader h =
      NewReliefHeader(rows, columns, fill, max, cellX, cellY, step, originX, originY, zOffset);
  if (const uint16_t limit = LimitText(h)) {
    ShowError(limit);
    PendingErrorCode = 1;
    return;
  }
  // The object files belong to the old relief: they go aside with it only
  // once the new one is in place.
  if (FillNewRelief(h, int16_t(std::clamp(fill, -32767, 32767)))) HoldObjectRastersAside();
}

void SetCurrentLayer(int16_t layer, uint8_t redraw) {
  // The relief layer may still differ from the current layer (it is kept in
  // the settings apart from it): then the same number makes them one again.
  if (layer == CurrentLayer && layer == ReliefDrawingLayer) return;
  if (CurrentLayer >= 0 && CurrentLayer < kLayerTableSize) {
    std::string old;
    LayerFileName(CurrentLayer, old);
    LayerRecordCounts[CurrentLayer] = FileExists(old) ? CountElementRecords(old) : 0;
  }
  CurrentLayer = layer;
  ReliefDrawingLayer = layer;
  uint8_t section[kDisplaySectionSize];
  ReadSection(kDisplaySection, section, kDisplaySectionSize);
  std::memcpy(section + kReliefLayerByte, &layer, sizeof layer);
  WriteSection(kDisplaySection, section, kDisplaySectionSize);
  CurrentColourNumber = LayerColour(layer);
  UpdateReliefDrawingLayerFile();
  MirrorReliefOutlineFlag();
  if (redraw != 0) RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
}

void NewReliefOverWorkArea(float zValue, float range, float cellX, float cellY) {
  const float step = HeightStepForRange(2.0f * range);
  MakeNewRelief(CellCount(AreaHeight(), cellY), CellCount(AreaWidth(), cellX), 0,
                TruncCount(double(range) / step), cellX, cellY, step, WorkArea.Min.X,
                WorkArea.Min.Y, zValue);
}

void NewReliefDialog(float& range, uint8_t variant, uint8_t centred, float zValue,
                     int16_t proposalKind, float cellX, float cellY, int16_t& countA,
                     int16_t& countB) {
  const TBoxRec area = WorkArea;
  NewReliefDialogOver(area, range, variant, centred, zValue, proposalKind, cellX, cellY, countA,
                      countB);
}

void NewReliefDialogOver(const TBoxRec& area, float& range, uint8_t variant, uint8_t centred,
                         float zValue, int16_t proposalKind, float cellX, float cellY,
                         int16_t& countA, int16_t& countB) {
  float proposal = ProposedCellSize(area, proposalKind);
  float proposalX = proposal, proposalY = proposal;
  if (proposalKind == 2) {
    proposalX = cellX;
    proposalY = cellY;
  }
  TFieldDescArray f;
  NumberField(f[0], kFirstLabelText, area.Min.X, -kLimit, kLimit);
  NumberField(f[1], kFirstLabelText + 1, area.Min.Y, -kLimit, kLimit);
  NumberField(f[2], kFirstLabelText + 2, zValue, -kLimit, kLimit);
  NumberField(f[3], kFirstLabelText + 3, area.Max.X - area.Min.X, 1, kLimit);
  NumberField(f[4], kFirstLabelText + 4, area.Max.Y - area.Min.Y, 1, kLimit);
  NumberField(f[5], kRangeText, range, 0.1f, kLimit);
  NumberField(f[6], kFirstLabelText + 6, proposalX, 0.001f, kLimit);
  NumberField(f[7], kFirstLabelText + 7, proposalY, 0.001f, kLimit);
  uint16_t count = 8;
  if (variant == 1) {
    WholeField(f[8], kLayerText, CurrentLayer, 0, HighestLayer);
    count = 9;
  } else if (variant == 2) {
    WholeField(f[8], kCountAText, countA, 0, 1000);
    WholeField(f[9], kCountBText, countB, 0, 1000);
    count = 10;
  }
  const std::string title = GetText(kTitleText, -39);
  // A relief the module would not take is refused with its limit, and the
  // form opens again with the values as entered.
  for (;;) {
    NewReliefRoutines().RunForm(title, f, count);
    if (ExitCode(f) == kExitCancelled) {
      PendingErrorCode = 1;
      return;
    }
    const float x0 = f[0].Value, y0 = f[1].Value, z = f[2].Value;
    float width = f[3].Value, height = f[4].Value;
    range = f[5].Value;
    float cx = f[6].Value, cy = f[7].Value;
    if (variant == 2) {
      countA = int16_t(Round(f[8].Value));
      countB = int16_t(Round(f[9].Value));
    }
    const float step = HeightStepForRange(centred != 0 ? range : 2.0f * range);
    const float ax = FitCell(width, cx), ay = FitCell(height, cy);
    bool adjust = cx == proposalX && cy == proposalY;
    if (!adjust) {
      const double columns = std::trunc(double(width) / cx) + 1.0;
      const double rows = std::trunc(double(height) / cy) + 1.0;
      auto same = [](double a, double b) { return Round(a * 1000.0) == Round(b * 1000.0); };
      adjust = same(columns * cx, columns * double(ax)) && same(rows * cy, rows * double(ay));
    }
    if (adjust) {
      cx = ax;
      cy = ay;
    } else {
      const std::string text =
          GetText(kFitText1, -39) + "\r\n" + GetText(kFitText2, -39) + " X=" +
          std::to_string(int64_t(Round(double(width) / cx))) + " * Y=" +
          std::to_string(int64_t(Round(double(height) / cy))) + "\r\n" + GetText(kFitText3, -39);
      const int16_t answer = NewReliefRoutines().AskFit(title, text);
      if (answer == 1) {
        cx = ax;
        cy = ay;
      } else if (answer == 2) {
        width = float(Round(double(width) / cx) * cx);
        height = float(Round(double(height) / cy) * cy);
      } else {
        PendingErrorCode = 1;
        return;
      }
    }
    const int32_t rows = CellCount(height, cy);
    const int32_t columns = CellCount(width, cx);
    if (!RelieSizeFits(rows, columns)) {
      ShowError(58);
      PendingErrorCode = 1;
      return;
    }
    const int32_t max = centred != 0 ? TruncCount(double(range) / 2.0 / step)
                                     : TruncCount(double(range) / step);
    const int32_t fill = centred != 0 ? -max - 1 : 0;
    const float zOffset = centred != 0 ? z + range / 2.0f : z;
    if (const uint16_t limit =
            LimitText(NewReliefHeader(rows, columns, fill, max, cx, cy, step, x0, y0, zOffset))) {
      ShowError(limit);
      continue;
    }
    if (variant == 1) SetCurrentLayer(int16_t(Round(f[8].Value)), 0);
    MakeNewRelief(rows, columns, fill, max, cx, cy, step, x0, y0, zOffset);
    if (PendingErrorCode != 0) return;
    WorkArea.Min.X = x0;
    WorkArea.Min.Y = y0;
    WorkArea.Max.X = x0 + width;
    WorkArea.Max.Y = y0 + height;
    SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kReliefView);
    return;
  }
}

void NewReliefQuickDialog(float& range, uint8_t quarter, float zValue) {
  TFieldDescArray f;
  NumberField(f[0], kAdjustButtonText, ProposedCellSize(WorkArea, quarter != 0 ? 1 : 0), 0.001f,
              kLimit);
  f[0].Label = GetText(kAdjustButtonText, -39) + " [mm]:";
  NumberField(f[1], kRangeText, range, 0.1f, kLimit);
  WholeField(f[2], kLayerText, CurrentLayer, 0, HighestLayer);
  const std::string title = GetText(kTitleText, -39);
  const float width = AreaWidth(), height = AreaHeight();
  float cx = 0.0f, cy = 0.0f, step = 0.0f;
  int32_t rows = 0, columns = 0;
  for (;;) {
    NewReliefRoutines().RunForm(title, f, 3);
    const uint8_t exit = ExitCode(f);
    if (exit == kExitCancelled) {
      PendingErrorCode = 1;
      return;
    }
    if (exit == kExitPick && int32_t(f[kFieldRecordCount - 1].Min) == 3) {
      int16_t layer = CurrentLayer;
      if (NewReliefRoutines().ChooseLayer(layer)) {
        SetCurrentLayer(layer, 0);
        f[2].Value = layer;
      }
      continue;
    }
    const float cell = f[0].Value;
    range = f[1].Value;
    step = HeightStepForRange(2.0f * range);
    cx = FitCell(width, cell);
    cy = FitCell(height, cell);
    rows = TruncCount(Round(double(height) / cy) + 1.0);
    columns = TruncCount(Round(double(width) / cx) + 1.0);
    if (!RelieSizeFits(rows, columns)) {
      ShowError(58);
      PendingErrorCode = 1;
      return;
    }
    // A range past the limit opens the form again; a Z value past it (the
    // caller's, with no field here) ends with the message of the relief
    // that is not made.
    const uint16_t limit =
        LimitText(NewReliefHeader(rows, columns, 0, TruncCount(double(range) / step), cx, cy, step,
                                  WorkArea.Min.X, WorkArea.Min.Y, zValue));
    if (limit == 0 || limit == kZLimitText) break;
    ShowError(limit);
  }
  SetCurrentLayer(int16_t(Round(f[2].Value)), 0);
  MakeNewRelief(rows, columns, 0, TruncCount(double(range) / step), cx, cy, step, WorkArea.Min.X,
                WorkArea.Min.Y, zValue);
  if (PendingErrorCode != 0) return;
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kReliefView);
}

void NewReliefCommand() {
  PendingErrorCode = 0;
  uint8_t section[kReliefViewSectionSize];
  ReadSection(kReliefViewSection, section, kReliefViewSectionSize);
  float range = 0.0f;
  std::memcpy(&range, section + kLastRangeByte, sizeof range);
  if (!std::isfinite(range) || range < 0.1f || range > kLimit) range = 10.0f;
  if (section[kQuickDialogByte] != 0) {
    NewReliefQuickDialog(range, 0, 0.0f);
  } else {
    int16_t a = 0, b = 0;
    NewReliefDialog(range, 1, 0, 0.0f, 0, 0.0f, 0.0f, a, b);
  }
  // The range is kept whatever the outcome, as the dialog left it.
  ReadSection(kReliefViewSection, section, kReliefViewSectionSize);
  std::memcpy(section + kLastRangeByte, &range, sizeof range);
  WriteSection(kReliefViewSection, section, kReliefViewSectionSize);
}

}  // namespace zarn
