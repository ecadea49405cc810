/*
 * Leads the user from a picture to cut stone layers, one layer for each grey level. The picture
 * becomes the current relief, is resampled to one cell per stone, and its heights sort the stones
 * into consecutive layers from FirstStoneLayer on; these turn into circles or drilling cycles, and
 * corner holes close the work. TStonePictureState carries the size, distance, level count and
 * Step, which decides what a menu entry may do. The steps also share the current relief file,
 * HighestLayer, WorkArea and the stored rhinestone parameters, so their order counts. The user's
 * own relief is set aside beforehand and brought back afterwards.
 */
#include "signs/rhinestone/stone_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <optional>
#include <vector>

#include "drawing/element_utils.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "relief/exchange/picture_relief.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/view/relief_pictures.h"
#include "signs/rhinestone/stone_conversion.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/text_file_editing.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kUserReliefCopy = "RELAR2.BAK";
constexpr uint8_t kCancelled = 3;
constexpr int32_t kLevelBufferRecords = 1000;
constexpr uint16_t kWriteErrorText = 8;

std::string Text(int16_t n) { return GetText(n, -39); }

std::string Fixed(double v, int width, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", width, decimals, v);
  return b;
}

std::string Whole(int64_t v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%*lld", width, static_cast<long long>(v));
  return b;
}

std::string LayerName(int16_t n) {
  std::string name;
  LayerFileName(n, name);
  return name;
}

void RefreshStoneLayerCounts(int16_t n, int16_t f) {
  for (int16_t k = 0; k < n; ++k) UpdateLayerCount(int16_t(f + k));
}

void ClearStoneLayers(int16_t n, int16_t f) {
  for (int16_t k = 0; k < n; ++k) CreateEmptyFile(LayerName(int16_t(f + k)));
  RefreshStoneLayerCounts(n, f);
}

int32_t ReliefCellCount() {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  return int32_t(h.Rows) * int32_t(h.Columns);
}

}  // namespace

// Worked out from HighestLayer on each call: 31 gives 15. The steps find their layers through it,
// so a change of HighestLayer between two of them would point to other layers.
int16_t FirstStoneLayer() { return int16_t(HighestLayer / 2); }

// Makes room for n layers and tells whether they are free. For n = 10 a HighestLayer below 19 is
// raised to 20, which puts the stones on layers 10 to 19; at 19 they take 9 to 18. Records in that
// span refuse the request, but a raised HighestLayer stays raised.
bool ReserveStoneLayers(int16_t n) {
  if (HighestLayer < 2 * n - 1) {
    ShowWarning(Text(4029) + "\r\n" + Text(1514));
    HighestLayer = int16_t(2 * n);
    RequestRedraw(2);
  }
  const int16_t f = FirstStoneLayer();
  int64_t records = 0;
  for (int16_t k = 0; k < n; ++k) records += RecordCountQuiet(LayerName(int16_t(f + k)));
  if (records == 0) return true;
  ShowWarning(Text(4028));
  return false;
}

// Spreads the height range over n levels by rounding to the nearest. With range 100 and n = 5,
// height 30 gives 1.2 and so level 1. The lowest and highest level cover about half as much height
// as those between: 0 to 12 goes to level 0, 13 to 37 to level 1.
int16_t StoneLevelOf(int32_t height, int32_t minHeight, int32_t range, int16_t n) {
  // A flat relief has no range to divide by; its stones land in the first level.
  if (range <= 0 || n < 2) return 0;
  const double k = std::nearbyint(double(height - minHeight) / range * (n - 1));
  // Keeps heights outside the header's range within the existing levels, because the result
  // indexes the level buffers.
  return int16_t(std::clamp(k, 0.0, double(n - 1)));
}

// Reads the relief row by row and sorts the stones into a buffer for their level, which is
// appended to that level's layer when full. Since it appends, the layers have to be empty before,
// as ReserveStoneLayers checks.
void GreyLevelsToStoneLayers(int16_t n, int16_t f) {
  if (n < 1) return;
  TFileVar in;
  if (!OpenByteFile(in, CurrentReliefName(), 0)) return;
  TReliefHeader h{};
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return;
  }
  CheckReliefHeader(h);
  const int32_t rows = h.Rows, columns = h.Columns;
  const int32_t low = h.MinHeight, range = int32_t(h.MaxHeight) - low;
  std::vector<std::vector<TElementRec>> buffers(static_cast<size_t>(n));
  // A block the disk cannot take ends the conversion, with the write error.
  bool whole = true;
  auto flush = [&](int16_t k) {
    whole = AppendRecordList(LayerName(int16_t(f + k)), buffers[size_t(k)]);
    buffers[size_t(k)].clear();
  };
  std::vector<int16_t> row(size_t(std::max(columns, 1)));
  // A row needs two columns, because the last one gives no stone. A file that ends early stops the
  // loop, and the stones from the rows read so far are still written.
  for (int32_t d = 0; whole && columns >= 2 && d < rows; ++d) {
    if (!ReadExactly(in, row.data(), uint32_t(columns) * 2)) break;
    // The first row of the file is the top one, and stones sit in the middle of their cell: with 3
    // rows of height 2 they lie at y = 5, 3 and 1.
    const float y = float(double(rows) * h.CellY - h.CellY / 2.0 - double(d) * h.CellY);
    for (int32_t i = 0; i + 1 < columns; ++i) {
      const int16_t k = StoneLevelOf(row[size_t(i)], low, range, n);
      // Records come in pairs, so 1000 of them are 500 whole stones and no pair is split between
      // two blocks.
      if (int32_t(buffers[size_t(k)].size()) >= kLevelBufferRecords) flush(k);
      if (!whole) break;
      const float x = float(double(i) * h.CellX + h.CellX / 2.0);
      buffers[size_t(k)].push_back(TElementRec{kOpMove, x, y, 0.0f});
      buffers[size_t(k)].push_back(TElementRec{kOpDraw, x, y, 0.0f});
    }
  }
  Close(in);
  for (int16_t k = 0; whole && k < n; ++k)
    if (!buffers[size_t(k)].empty()) flush(k);
  if (!whole) ShowError(kWriteErrorText);
}

void WriteStoneCountList(int16_t levels, int16_t f, const std::string& name) {
  std::string out;
  int64_t total = 0;
  for (int16_t k = 0; k < levels; ++k) {
    // Two records make a stone, so 1200 records count as 600. This holds while the layers contain
    // points, and ListStoneCounts turns away step 6 and later, when they are circles or cycles.
    const int64_t stones = RecordCountQuiet(LayerName(int16_t(f + k))) / 2;
    total += stones;
    out += GetText(1511, 10) + Whole(f + k, 2) + "  " + Text(4057) + " =" + Whole(stones, 6) +
           "\r\n";
  }
  out += Text(4063) + "  =" + Whole(total, 6) + "\r\n";
  std::ofstream(name, std::ios::binary | std::ios::trunc) << out;
}

// Stones of neighbouring cells stand one distance apart, so 0.1 stays free between them: distance
// 3 allows 2.9. The lower bound keeps the limit from falling under the 0.1 minimum of the fields,
// as std::clamp requires.
float LevelDiameterMax(float distance) { return std::max(distance - 0.1f, 0.1f); }

// --- Steps ----------------------------------------------------------------------------------

namespace {

// The picture as the current relief, its grey preview, its frame's size.
void PictureReliefSize(TStonePictureState& s, const std::string& picture,
                       const std::string& preview) {
  // The wizard works on the picture alone (the user's relief waits in its
  // copy): a picture that did not come in leaves no relief to work on.
  if (!PictureToRelief(picture)) CreateEmptyFile(CurrentReliefName());
  ReliefToBmp(CurrentReliefName(), preview);
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  s.SizeX = frame[1].X - frame[0].X;
  s.SizeY = frame[1].Y - frame[0].Y;
}

void RealField(TFieldDescRec& f, const std::string& label, float value, float min, float max) {
  f = TFieldDescRec{};
  f.Label = label.substr(0, kFieldLabelLength);
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = min;
  f.Max = max;
  // std::clamp would let NaN through, so a stored value that is not finite starts at the minimum.
  f.Value = std::isfinite(value) ? std::clamp(value, min, max) : min;
}

// The fields are edited in place. Exit code 3 counts as cancelled and any other as confirmed.
bool Run(const std::string& title, TFieldDescArray& f, uint16_t count) {
  uint8_t exit = 0;
  RunFieldDialog(title, f, count, 0, exit);
  return exit != kCancelled;
}

// The stones of the level layers as filled twelve-sided marks in the
// height colours of levels 1 to n.
void ShowStoneLayers(const TStonePictureState& s) {
  const int16_t f = FirstStoneLayer();
  // In pixels: distance 4 with ScaleX 10 gives 18, which leaves a tenth of the distance between
  // neighbouring marks. Above 100 it is capped.
  const int32_t radius =
      std::min<int32_t>(int32_t(std::nearbyint(s.Distance * 0.45 * ScaleX)), 100);
  const float scale = PaletteScale(float(s.Levels + 2), 0.0f);
  SetWriteMode(platform::kRop2CopyPen);
  for (int16_t k = 0; k < s.Levels; ++k) {
    const int16_t colour =
        int16_t(std::clamp(int(std::nearbyint((k + 1) * scale)) + HeightBaseIndex, 0, 255));
    SetColor(colour);
    SetFillStyle(1, colour);
    for (const TElementRec& r : LoadRecordList(LayerName(int16_t(f + k)))) {
      if (r.Op != kOpMove) continue;
      int16_t sx = 0, sy = 0;
      WorldToScreen(sx, sy, r.X, r.Y);
      if (radius == 0) {
        DrawMarker(1, r.X, r.Y);
        continue;
      }
      int32_t points[24];
      for (int v = 0; v < 12; ++v) {
        // Corners every 30 degrees; the sine is subtracted because screen rows count downwards.
        const double a = v * std::numbers::pi / 6;
        points[2 * v] = sx + int32_t(std::trunc(radius * std::cos(a)));
        points[2 * v + 1] = sy - int32_t(std::trunc(radius * std::sin(a)));
      }
      DrawPolygon(12, points);
    }
  }
}

// The work area becomes the relief's frame, its top one cell higher.
void StoneFrameToGlobals() {
  TElementRec frame[2]{};
  CurrentReliefFrame(frame, false);
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName(), h);
  WorkArea.Min.X = frame[0].X;
  WorkArea.Min.Y = frame[0].Y;
  WorkArea.Max.X = frame[1].X;
  WorkArea.Max.Y = frame[1].Y + h.CellY;
}

}  // namespace

void EditPictureSize(TStonePictureState& s) {
  TFieldDescArray f;
  f[0].Label = Text(1063);
  f[0].Kind = 'B';
  f[0].Width = 8;
  f[0].Value = 1.0f;
  RealField(f[1], Text(1742), s.SizeX, 0.1f, 10000);
  RealField(f[2], Text(1743), s.SizeY, 0.1f, 10000);
  if (!Run(Text(1748), f, 3)) return;
  const float x = f[1].Value, y = f[2].Value;
  // Keeping the proportions: the size that was changed sets the other.
  if (f[0].Value > 0.5f && s.SizeX > 0 && s.SizeY > 0) {
    // Width is looked at first, so it wins when both were changed. The other size is scaled before
    // the old one is overwritten: 200 by 100 with a new width of 300 becomes 300 by 150.
    if (std::fabs(x - s.SizeX) > 1e-4f)
      s.SizeY *= x / s.SizeX, s.SizeX = x;
    else if (std::fabs(y - s.SizeY) > 1e-4f)
      s.SizeX *= y / s.SizeY, s.SizeY = y;
  } else {
    s.SizeX = x;
    s.SizeY = y;
  }
  s.Step = std::max<int16_t>(int16_t(s.Step), 1);
}

// Takes the stone distance and the number of levels, then brings the relief to a grid with one
// cell per stone. The header gets the chosen size before the raster is loaded, because the
// resampling factor comes from its cell size.
void EditPictureStoneParams(TStonePictureState& s, const std::string& picture,
                            const std::string& preview) {
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  TFieldDescArray f;
  RealField(f[0], Text(3956), p.Distance, 0.1f, 1000);
  f[1].Label = Text(4071);
  f[1].Kind = 'I';
  f[1].Width = 8;
  f[1].Min = 2;
  f[1].Max = kStoneLevelsMax;
  f[1].Value = float(std::clamp<int16_t>(int16_t(p.Levels), 2, kStoneLevelsMax));
  if (!Run(Text(4054), f, 2)) return;
  p.Distance = f[0].Value;
  p.Levels = int16_t(std::clamp<long>(std::lround(f[1].Value), 2, kStoneLevelsMax));
  WriteRhinestoneParams(p);
  s.Distance = p.Distance;
  s.Levels = p.Levels;
  // From step 2 on the relief has been resampled already, so it is made afresh from the picture to
  // regain its detail.
  if (s.Step > 1) PictureReliefSize(s, picture, preview);
  ScaleReliefHeader('M', s.SizeX, s.SizeY, 1.0f);
  // One cell per stone distance.
  TReliefRaster raster;
  LoadRasterFile(CurrentReliefName(), raster);
  if (raster.HasRows()) {
    // A cell of 0.5 and a distance of 2 give 0.25, one cell where four lay side by side before.
    ResampleRaster(raster, std::fabs(raster.Header.CellX / s.Distance));
    // A relief the disk cannot hold ends the step: the stones would come
    // from the relief before.
    if (!SaveRasterFile(raster, CurrentReliefName(), false)) {
      FreeRaster(raster);
      ShowError(kWriteErrorText);
      return;
    }
  }
  FreeRaster(raster);
  // Resampling can change the extreme heights, and GreyLevelsToStoneLayers divides by the range in
  // the header.
  UpdateReliefMinMax(CurrentReliefName());
  ReliefToBmp(CurrentReliefName(), preview);
  s.Step = 2;
}

// Lays the stones, again if need be. From step 3 on the level layers are cleared first, since
// ReserveStoneLayers refuses layers that hold records.
void CreateStoneLayers(TStonePictureState& s) {
  if (s.Step < 2 || s.Levels < 1) {
    ShowWarning(Text(4064));
    return;
  }
  if (s.Step > 2) ClearStoneLayers(s.Levels, FirstStoneLayer());
  if (ReserveStoneLayers(s.Levels)) {
    // FirstStoneLayer is asked again after the reservation, which may have raised HighestLayer.
    GreyLevelsToStoneLayers(s.Levels, FirstStoneLayer());
    RefreshStoneLayerCounts(s.Levels, FirstStoneLayer());
    StoneFrameToGlobals();
  }
  FitViewToBox(WorkArea);
  RequestRedraw(2);
  ShowStoneLayers(s);
  s.Step = 3;
}

void ListStoneCounts(const TStonePictureState& s) {
  if (s.Step < 3 || s.Step > 5) {
    ShowWarning(Text(s.Step < 3 ? 4066 : 4065));
    return;
  }
  WriteStoneCountList(s.Levels, FirstStoneLayer(), kStoneCountList);
  EditTextFile(kStoneCountList, 40, int16_t(s.Levels + 7));
  DeleteFileIfExists(kStoneCountList);
}

void EditLevelDiameters(TStonePictureState& s) {
  if (s.Step < 2) {
    ShowWarning(Text(4067));
    return;
  }
  // Bounds the indices into the dialog fields and the stored level diameters.
  if (s.Levels < 1 || s.Levels > kStoneLevelsMax) return;
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  const float most = LevelDiameterMax(s.Distance);
  TFieldDescArray f;
  for (int16_t k = 0; k < s.Levels; ++k)
    RealField(f[size_t(k)], Text(4030) + " " + Whole(k, 2) + ":", p.LevelDiameters[k], 0.1f,
              most);
  if (Run(Text(4031), f, uint16_t(s.Levels))) {
    for (int16_t k = 0; k < s.Levels; ++k)
      p.LevelDiameters[k] = std::clamp(f[size_t(k)].Value, 0.1f, most);
    WriteRhinestoneParams(p);
  }
  // Reached after a cancelled dialog as well: the stored diameters then stand.
  s.Step = std::max<int16_t>(int16_t(s.Step), 5);
}

namespace {

// Both conversions are open during steps 3 to 5. At 6 or 7 the layers hold circles or cycles,
// which are no longer stones to convert.
bool LevelStepAllowed(const TStonePictureState& s) {
  if (s.Step >= 3 && s.Step <= 5) return true;
  ShowWarning(Text(s.Step < 3 ? 4069 : 4068));
  return false;
}

}  // namespace

// Gives each level layer circles of its own stored diameter. A layer that StonesToCirclesInLayer
// refuses keeps its content, and the loop goes on with the next.
void LevelStonesToCircles(TStonePictureState& s) {
  if (!LevelStepAllowed(s)) return;
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  const int16_t f = FirstStoneLayer();
  OpenProgressBar(ReliefCellCount());
  for (int16_t k = 0; k < s.Levels; ++k) {
    StonesToCirclesInLayer(LayerName(int16_t(f + k)), p.LevelDiameters[k]);
    AdvanceProgressBar(k + 1);
  }
  ClearProgressBar();
  RefreshStoneLayerCounts(s.Levels, f);
  RequestRedraw(2);
  s.Step = 6;
}

// One tool drills the holes of all levels. Half the smallest level diameter is therefore shown
// before the tool is chosen: 3, 2.4 and 2.8 give 1.200. When EditToolTable returns false the
// layers and the step stay as they are.
void LevelStonesToDrillCycles(TStonePictureState& s) {
  if (!LevelStepAllowed(s)) return;
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  float smallest = p.LevelDiameters[0];
  for (int16_t k = 1; k < s.Levels; ++k) smallest = std::min(smallest, p.LevelDiameters[k]);
  ShowWarning(Text(4032) + Fixed(smallest / 2, 8, 3) + "\r\n" + Text(4033));
  int16_t tool = std::clamp<int16_t>(int16_t(p.Tool), 0, 199);
  if (!EditToolTable(tool, 199, 0)) return;
  if (tool != p.Tool) {
    p.Tool = tool;
    WriteRhinestoneParams(p);
  }
  const TStoneDrill drill = PrepareStoneDrill(p.Tool);
  const int16_t f = FirstStoneLayer();
  for (int16_t k = 0; k < s.Levels; ++k) {
    const int16_t layer = int16_t(f + k);
    StonesToDrillCyclesInLayer(LayerName(layer), LayerColour(layer), p.LevelDiameters[k],
                               drill);
    UpdateLayerCount(layer);
    // Esc is looked at between layers, so it does not leave one half converted; those already done
    // keep their cycles. Step 2 closes both conversions.
    if (CheckEscAbort()) {
      s.Step = 2;
      return;
    }
  }
  RequestRedraw(2);
  s.Step = 7;
}

// p is changed and stored after the dialog is confirmed; on a cancel it stays as it came in.
bool EditCornerHoleParams(TRhinestoneParamRec& p) {
  TFieldDescArray f;
  f[0].Label = Text(2155);
  f[0].Kind = 'W';
  f[0].Width = 8;
  f[0].Min = 0;
  f[0].Max = 199;
  f[0].Value = float(std::clamp<int16_t>(int16_t(p.Tool), 0, 199));
  f[0].ToolLink = 1;
  RealField(f[1], Text(4034), p.CornerDiameter, 0.1f, 99);
  RealField(f[2], Text(4035) + " X [mm]:", p.CornerDistanceX, 0.1f, 999);
  RealField(f[3], Text(4035) + " Y [mm]:", p.CornerDistanceY, 0.1f, 999);
  f[4].Label = Text(4036);
  f[4].Kind = 'A';
  f[4].Width = 13;
  f[4].Min = 1;
  f[4].Max = 2;
  f[4].Value = float(std::clamp<int16_t>(int16_t(p.CornerKind), 1, 2));
  NewChoiceList(f[4].List);
  f[4].List->Width = 13;
  f[4].List->Entries[1] = GetText(3975, -13);
  f[4].List->Entries[2] = GetText(4038, -13);
  if (!Run(Text(4037), f, 5)) return false;
  p.Tool = int16_t(std::clamp<long>(std::lround(f[0].Value), 0, 199));
  p.CornerDiameter = f[1].Value;
  p.CornerDistanceX = f[2].Value;
  p.CornerDistanceY = f[3].Value;
  p.CornerKind = int16_t(std::lround(f[4].Value));
  WriteRhinestoneParams(p);
  return true;
}

// Appends four holes outside the work area to the level layers. It waits for step 6 because a
// layer with such holes in it is not pure stones any more, and the conversions would refuse it.
void AddCornerHoles(TStonePictureState& s) {
  if (s.Step < 6) {
    ShowWarning(Text(4070));
    return;
  }
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  if (!EditCornerHoleParams(p)) {
    // Cancelling here ends the wizard, as its loop runs below step 8.
    s.Step = 8;
    return;
  }
  const float dx = p.CornerDistanceX, dy = p.CornerDistanceY;
  // A work area from (0, 0) to (200, 100) with distances 10 and 5 puts the holes at (-10, -5),
  // (-10, 105), (210, 105) and (210, -5).
  const float corners[4][2] = {{WorkArea.Min.X - dx, WorkArea.Min.Y - dy},
                               {WorkArea.Min.X - dx, WorkArea.Max.Y + dy},
                               {WorkArea.Max.X + dx, WorkArea.Max.Y + dy},
                               {WorkArea.Max.X + dx, WorkArea.Min.Y - dy}};
  const int16_t f = FirstStoneLayer();
  if (p.CornerKind == 2) {
    const TStoneDrill drill = PrepareStoneDrill(p.Tool);
    const float c = p.CornerDiameter / 2 - drill.Radius;
    // Here a hole narrower than the tool stops the step instead of being drilled plain, and Step
    // stays as it is, so the menu comes back.
    if (c < -0.001f) {
      ShowWarning(Text(kTextHoleNarrow));
      return;
    }
    // The four holes as stones of their own, drilled into a block that
    // goes behind each level layer.
    std::vector<TElementRec> holes;
    for (const auto& q : corners) {
      holes.push_back(TElementRec{kOpMove, q[0], q[1], 0.0f});
      holes.push_back(TElementRec{kOpDraw, q[0], q[1], 0.0f});
    }
    for (int16_t k = 0; k < s.Levels; ++k) {
      const int16_t layer = int16_t(f + k);
      // Written anew for each level: the conversion has replaced the stones in this file by cycles
      // in the colour of one layer.
      SaveRecordList("VekARS2.TMP", holes);
      StonesToDrillCyclesInLayer("VekARS2.TMP", LayerColour(layer), p.CornerDiameter, drill);
      const bool appended = AppendRecordList(LayerName(layer), LoadRecordList("VekARS2.TMP"));
      UpdateLayerCount(layer);
      if (!appended) {
        ShowError(kWriteErrorText);
        break;
      }
    }
    DeleteFileIfExists("VekARS2.TMP");
  } else {
    const std::vector<TElementRec> circle = StoneCircleTemplate(p.CornerDiameter);
    std::vector<TElementRec> holes;
    for (const auto& q : corners)
      for (TElementRec r : circle) {
        r.X += q[0];
        r.Y += q[1];
        holes.push_back(r);
      }
    // The circles were built without a layer colour, so one list serves every level.
    for (int16_t k = 0; k < s.Levels; ++k) {
      const bool appended = AppendRecordList(LayerName(int16_t(f + k)), holes);
      UpdateLayerCount(int16_t(f + k));
      if (!appended) {
        ShowError(kWriteErrorText);
        break;
      }
    }
  }
  TBoxRec box{};
  // The first level layer has just received the four holes, so its box reaches around the corners
  // and becomes the new work area.
  ScanFileBox(LayerName(f), box);
  WorkArea = box;
  ShowNormalView(WorkArea, 2);
  s.Step = 8;
}

// --- The step menu --------------------------------------------------------------------------

namespace {

std::string Mark(const TStonePictureState& s, int16_t threshold) {
  return s.Step >= threshold ? ": 1" : ": ?";
}

void FillWizardMenu(TMenuRec& menu, const TStonePictureState& s, const std::string& preview,
                    TMenuInfoLines& info) {
  InitMenu(menu);
  menu.X = ScreenLastColumn;
  menu.Y = int16_t(ScreenTop + 48);
  menu.Title = Text(4054);
  menu.Picture = preview;
  menu.PictureWidth = 242;
  menu.PictureHeight = 282;
  info = {};
  int16_t first = 0;
  // Each case names the first of three consecutive texts; a step without a case shows blanks.
  switch (s.Step) {
    case 0: first = 4039; break;
    case 1: first = 4042; break;
    case 2: first = 4045; break;
    case 3: first = 4048; break;
    case 6:
    case 7: first = 4051; break;
    default: break;
  }
  for (int i = 0; i < 3; ++i) info[size_t(i)] = first ? Text(int16_t(first + i)) : " ";
  // The menu keeps a pointer, so info must live as long as the menu; the wizard holds it outside
  // its loop.
  menu.InfoLines = &info;
  const int32_t cells = ReliefCellCount();
  struct Item {
    std::string text;
    const char* icon;
    uint8_t colour;
  };
  const bool levelsKnown = s.Levels >= 1 && s.Step >= 2;
  const bool cellsKnown = cells >= 2 && s.Step >= 2;
  const Item items[15] = {
      {Text(4055) + Mark(s, 1), "RECHTEMD", 129},
      {Text(4056) + Mark(s, 2), "_FORMABSTX", 129},
      {Text(4057) + Mark(s, 3), "_RS_Raster", 49},
      {Text(4058), "_RANDOMNR", uint8_t(s.Step >= 3 && s.Step <= 5 && cells > 1 ? 17 : 19)},
      {Text(4059) + Mark(s, 5), "ZeBohrung", 33},
      {Text(3981) + Mark(s, 6), "_RS_KREISE", 33},
      {Text(3982) + Mark(s, 6), "_RS_Bohrzyklen", 33},
      {Text(4060) + Mark(s, 8), "BohrungEcke", 33},
      {Text(1154), "HILFE_W", 1},
      {std::string("---------------------------"), "", 1},
      {Text(3486) + " X:" + Fixed(s.SizeX, 8, 3) + " ", "Parameter", 24},
      {Text(3486) + " Y:" + Fixed(s.SizeY, 8, 3) + " ", "Parameter", 24},
      {Text(4061) + Fixed(s.Distance, 8, 3) + " ", "Parameter", 24},
      {Text(4062) + (s.Levels == 0 ? std::string("  ?") : Whole(s.Levels, 3)) + " ",
       levelsKnown ? "Parameter" : "HilfeText", uint8_t(levelsKnown ? 24 : 20)},
      {Text(4063) + ":" + (s.Step < 2 ? std::string("       ?") : Whole(cells, 8)) + " ",
       cellsKnown ? "Parameter" : "HilfeText", uint8_t(cellsKnown ? 24 : 20)},
  };
  // Menu entries count from 1, and the switch in RhinestonePictureWizard relies on this order.
  // Entries 10 to 15 are a divider and values, with no action behind them.
  for (int i = 0; i < 15; ++i) {
    menu.Items[size_t(i + 1)] = items[i].text;
    menu.Icons[size_t(i + 1)] = items[i].icon;
    menu.Colours[size_t(i + 1)] = items[i].colour;
  }
}

}  // namespace

void RhinestonePictureWizard(const std::string& picture, const std::string& preview) {
  TStonePictureState s;
  PictureReliefSize(s, picture, preview);
  TMenuInfoLines info;
  while (s.Step < 8) {
    TMenuRec menu;
    FillWizardMenu(menu, s, preview, info);
    RunMenuEx(menu, 23, 0, 2, 0);
    switch (menu.Selected) {
      case 1: EditPictureSize(s); break;
      case 2: EditPictureStoneParams(s, picture, preview); break;
      case 3: CreateStoneLayers(s); break;
      case 4: ListStoneCounts(s); break;
      case 5: EditLevelDiameters(s); break;
      case 6: LevelStonesToCircles(s); break;
      case 7: LevelStonesToDrillCycles(s); break;
      case 8: AddCornerHoles(s); break;
      case 9: ShowHelpEntry(804); break;
      default: break;
    }
    if (menu.Selected <= 0) break;
  }
}

void RhinestoneFromPicture() {
  // The number of levels is chosen later, so room is asked for the maximum; a smaller number then
  // fits from the same first layer on.
  if (!ReserveStoneLayers(kStoneLevelsMax)) return;
  std::string picture;
  if (!ChoosePictureFile(picture, 255) || picture.empty()) return;
  // The wizard builds a relief of its own in the current relief's place;
  // the user's relief waits in a checked copy. A copy that fails (shown as
  // a write error) ends the command before the wizard writes anything, and
  // the copy comes back by rename, which needs no room on a full disk.
  const bool hadRelief = FileExists(CurrentReliefName());
  if (hadRelief && !HoldReliefCopy(kUserReliefCopy)) return;
  SaveUndo(6);
  const std::string preview = "_BildDat1.BMP";
  {
    // With no relief before, a close in between drops the wizard's relief.
    std::optional<TScopedHold> emptyPlace;
    if (!hadRelief) emptyPlace.emplace(std::string(), CurrentReliefName());
    RhinestonePictureWizard(picture, preview);
  }
  DeleteFileIfExists(preview);
  // Either the user's relief returns in place of the wizard's, or, where there was none, the
  // wizard's is removed so that none remains.
  if (hadRelief)
    EndReliefCopy(kUserReliefCopy, true);
  else
    DeleteFileIfExists(CurrentReliefName());
}

}  // namespace zarn
