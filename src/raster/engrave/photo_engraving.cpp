// Photo engraving: Tonavera, the dithered picture and Sandrivolett (see
// photo_engraving.h).
#include "raster/engrave/photo_engraving.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "geometry/record_lists.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "ncout/nc_export.h"
#include "raster/engrave/quick_raster_milling.h"
#include "raster/engrave/raster_dialogs.h"
#include "raster/engrave/raster_module.h"
#include "raster/engrave/raster_settings.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/texture/relief_slicing.h"
#include "shell/path_layers.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/hatch_wrappers.h"
#include "toolpaths/layer_collection.h"
#include "toolpaths/milling_fields.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/work_file_cleanup.h"
#include "ui/world_view.h"
#include "exchange/output/machining_output.h"
#include "shell/screen_layout.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kWriteErrorText = 8;
constexpr uint16_t kTextNoRelief = 3178;
constexpr int16_t kTextBadTool = 3948;
constexpr int16_t kTextWrongDepth = 9869, kTextDitherTitle = 9870, kTextVertical = 9871,
                  kTextHorizontal = 9872;
// Dot records are gathered up to this number before they are appended to the layer file.
constexpr size_t kBufferRecords = 5000;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kPathsView = 4;
constexpr int16_t kSandrivolettDialect = 58;
constexpr int16_t kOutputSection = 14;
constexpr float kNoValue = -9999.999f;
constexpr double kPi = 3.14159265358979323846;
const char* const kBandFile = "VekZ2R0.Z2R";
const char* const kHatchFile = "VekZ2R1.Z2R";

std::string Layer0() {
  std::string name;
  ToolpathLayerFileName(0, name);
  return name;
}

std::string CollectFile() { return WorkFolder + kSelectionFileName; }


}  // namespace

// --- Settings ------------------------------------------------------------------------------

void ReadTonaveraSettings(TTonaveraRec& params, TToolRec& tool) {
  // The parameters fill the first 20 bytes and the tool follows directly; WriteTonaveraSettings
  // must keep the same layout.
  std::array<uint8_t, 160> bytes{};
  ReadSection(kTonaveraSection, bytes.data(), uint16_t(bytes.size()));
  std::memcpy(&params, bytes.data(), sizeof params);
  std::memcpy(&tool, bytes.data() + sizeof params, sizeof tool);
}

void WriteTonaveraSettings(const TTonaveraRec& params, const TToolRec& tool) {
  // Zeroed first, so the bytes behind the tool are written as zeros and not as stack contents.
  std::array<uint8_t, 160> bytes{};
  std::memcpy(bytes.data(), &params, sizeof params);
  std::memcpy(bytes.data() + sizeof params, &tool, sizeof tool);
  WriteSection(kTonaveraSection, bytes.data(), uint16_t(bytes.size()));
}

// --- Tonavera ------------------------------------------------------------------------------

std::string TonaveraSliceName(int32_t slice) {
  char name[32];
  // The clamp holds the number to two digits; slices above 99 would share one name, which the
  // limit of 32 slices rules out.
  std::snprintf(name, sizeof name, "FotoSch%02d.TMP", int(std::clamp(slice, 0, 99)));
  return WorkFolder + name;
}

// Each level lies in the middle of its step: from 0 to 3 with three slices the step is 1 and the
// levels are 2.5, 1.5 and 0.5.
std::vector<float> TonaveraSliceLevels(float zLow, float zHigh, int32_t n) {
  std::vector<float> levels;
  if (n < 1) return levels;
  const double step = (double(zHigh) - zLow) / n;
  // Written as a negation so that a NaN range is refused together with an empty or reversed one.
  if (!(step > 0)) return levels;
  // At most N slices, whatever the rounding of the steps.
  double level = zHigh - step / 2;
  for (int32_t c = 1; c <= std::min<int32_t>(n, kMaxTonaveraSlices) && level >= zLow; ++c) {
    levels.push_back(float(level));
    level -= step;
  }
  return levels;
}

// The spacing shrinks as i grows, so the last slice is hatched most densely. With both densities
// 0, a tip radius of 0.1 and n = 4, slice 1 gets 0.8, slice 2 gets 0.4 and slice 4 gets 0.2. A
// larger densityA narrows the lines, a larger densityB widens them. i must be at least 1 and
// densityA must not be -25, or the formula divides by zero.
float TonaveraSpacing(int32_t i, int32_t n, float densityA, float densityB, float tipRadius) {
  return float(25.0 / (double(densityA) + 25.0) * double(n) / i * tipRadius *
               (double(densityB) / 20.0 + 2.0));
}

// For n = 4 the shares of slices 1 to 4 are 135, 90, 45 and 0 degrees. Angle -2 uses them as they
// are; -1 mirrors the odd slices, which gives 45, 90, 135 and 0. Other values are one fixed angle
// for all slices.
float TonaveraAngle(int32_t i, int32_t n, int16_t angle) {
  const double share = (1.0 - double(i) / n) * 180.0;
  if (angle == -2) return float(share);
  if (angle == -1) return float(i % 2 == 1 ? 180.0 - share : share);
  return float(angle);
}

// An angle of 30 with d = 3 gives 30, 90 and 150. A count outside 1 to 6 gives an empty list, and
// the caller then hatches nothing for that slice.
std::vector<float> TonaveraDirections(float angle, int32_t d) {
  std::vector<float> directions;
  if (d < 1 || d > 6) return directions;
  for (int32_t k = 0; k < d; ++k) directions.push_back(angle + float(k) * 180.0f / float(d));
  return directions;
}

namespace {

// The record p is changed after the dialog was accepted, so a cancelled edit leaves it whole.
// Values are tied to the field index, not to the text numbers, which are out of sequence for
// fields 3 and 4.
bool EditTonaveraParameters(TTonaveraRec& p) {
  TFieldDescArray f;
  auto number = [&f](size_t i, int16_t text, float value, float min, float max, bool whole) {
    f[i].Label = GetText(text, -39);
    f[i].Kind = 'R';
    f[i].Width = 8;
    f[i].Decimals = whole ? 0 : 3;
    f[i].Value = value;
    f[i].Min = min;
    f[i].Max = max;
  };
  number(0, 3281, p.Slices, 1, kMaxTonaveraSlices, true);
  number(1, 3282, p.DensityA, -20, 100, false);
  number(2, 3283, p.DensityB, -20, 100, false);
  number(3, 3285, p.Angle, -2, 180, true);
  number(4, 3284, p.LineOffset, 0, 100, false);
  number(5, 3286, p.Directions, 1, 6, true);
  // Fields 6 and 7 are yes/no fields: 'J' in the record is 1 in the dialog, anything else is 0.
  for (size_t i : {size_t(6), size_t(7)}) {
    f[i].Label = GetText(i == 6 ? 3287 : 3288, -39);
    f[i].Kind = 'B';
    f[i].Width = 5;
    f[i].Value = (i == 6 ? p.HatchOption : p.WithOutlines) == 'J' ? 1.0f : 0.0f;
  }
  RunFieldDialogPlain(GetText(3280, -39), f, 8);
  if (f[kFieldRecordCount - 1].Decimals == 3) return false;
  // The dialog holds floats, so whole numbers are rounded and then limited before the narrowing to
  // 16 bits.
  p.Slices = int16_t(std::clamp<double>(std::nearbyint(f[0].Value), 1, kMaxTonaveraSlices));
  p.DensityA = f[1].Value;
  p.DensityB = f[2].Value;
  p.Angle = int16_t(std::clamp<double>(std::nearbyint(f[3].Value), -2, 180));
  p.LineOffset = f[4].Value;
  p.Directions = int16_t(std::clamp<double>(std::nearbyint(f[5].Value), 1, 6));
  p.HatchOption = f[6].Value == 1.0f ? 'J' : 'N';
  p.WithOutlines = f[7].Value == 1.0f ? 'J' : 'N';
  return true;
}

bool EditTonaveraTool(TToolRec& tool) {
  // The list works on a table of 200 tools, so the one tool being edited is put into slot 0 of a
  // temporary table, and that slot alone is copied back on success.
  std::vector<TToolRec> table(200);
  for (size_t i = 0; i < table.size(); ++i) InitToolRec(table[i], uint16_t(i % 15 + 1));
  table[0] = tool;
  int16_t current = 0;
  const bool ok = ShowToolList(GetText(1509, -39), table.data(), current, 0, 199);
  ClearKeyQueue();
  if (ok) tool = table[0];
  return ok;
}

// A set slice becomes closed contours in the slice file; false when the
// level left no pixel or no contour.
bool SliceReliefLevel(int16_t colour, const TReliefHeader& h, const TElementRec (&frame)[2],
                      const std::string& sliceName, float level) {
  // Cleared per slice, so that a code found after the call belongs to this slice.
  PendingErrorCode = 0;
  // The slice raster is traced with the scan's own settings; the scan itself
  // (Scan0.TMP and settings section 8) is never touched.
  TScanImage slice;
  int64_t set = 0;
  // A failed or empty slice writes no file; HatchSliceBand takes the absent file as the sign that
  // there is no band.
  if (SliceReliefToImage(CurrentReliefName(), 0, level, slice, set) < 0 || set == 0) return false;
  const TScanImage image = ThickenImage(slice);
  // Pixel 1 is column 0 and the raster's last row lies two rows under the
  // relief's bottom row: the corner of the empty border.
  const TTraceScale scale{frame[0].Y - 2.0 * h.CellY, frame[0].X - double(h.CellX), h.CellY,
                          h.CellX};
  bool stopped = false;
  const std::vector<TElementRec> contours =
      TraceImageEdges(image, ScanContourKind, ScanSmoothing, scale, stopped);
  // A closed triangle already needs a move and three draws, so fewer than four records enclose no
  // area.
  if (stopped || contours.size() < 4) return false;
  // The contours are also drawn on the screen as they are found: op 11 moves the pen, every other
  // record draws a line.
  SetColorMode(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : contours) {
    if (r.Op == 11) {
      MoveToWorld(r.X, r.Y);
    } else {
      LineToWorld(r.X, r.Y);
    }
  }
  SaveRecordList(sliceName, contours);
  return true;
}

// Hatches what lies between slice i and slice i + 1. The levels descend, so the next slice lies
// inside this one, and its contours in the same band file bound the hatch from within. The last
// slice, or one whose successor has no file, is hatched over its whole area.
void HatchSliceBand(int32_t i, int32_t n, THatchParamRec& params, int16_t colour) {
  const std::string slice = TonaveraSliceName(i);
  if (!FileExists(slice)) return;  // a level without contours: no band
  ElementFileToPointFile(slice, kBandFile, false);
  if (i < n && FileExists(TonaveraSliceName(i + 1)))
    ElementFileToPointFile(TonaveraSliceName(i + 1), kBandFile, true);
  uint8_t code = 0;
  HatchContours(kBandFile, kHatchFile, colour, params, code);
  if (code != kHatchDone) {
    // A hatch failure is passed on through PendingErrorCode, shifted by 20; HatchAllSlices tests
    // it after each direction and ends the whole run.
    PendingErrorCode = code + 20;
    return;
  }
  PointFileToElementFile(kHatchFile, Layer0(), true);
}

void HatchAllSlices(const TTonaveraRec& p, int32_t n, const std::vector<float>& spacing,
                    const std::vector<float>& angles) {
  OpenProgressBar(n);
  for (int32_t i = 1; i <= n; ++i) {
    AdvanceProgressBar(i);
    THatchParamRec params{};
    // The spacing and angle vectors are indexed from 1 like the slices, so they need n + 1
    // entries.
    params.Step = spacing[size_t(i)];
    // The offset is a percentage of this slice's own spacing: 25 percent of 0.4 is 0.1.
    params.Offset = spacing[size_t(i)] * p.LineOffset / 100.0f;
    params.BoxFromContours = 1;
    params.Linked = p.HatchOption == 'J' ? 1 : 0;
    params.OneDirection = 0;
    for (float direction : TonaveraDirections(angles[size_t(i)], p.Directions)) {
      THatchParamRec each = params;
      // Settings and directions are in degrees, but the hatch parameters take radians: 90 becomes
      // about 1.571.
      each.Angle = float(std::fmod(double(direction), 360.0) * kPi / 180.0);
      HatchSliceBand(i, n, each, int16_t(i % 15 + 1));
      if (PendingErrorCode != 0) return;
    }
    // The outlines go behind the hatch lines of their own slice, once per slice and not once per
    // direction.
    if (p.WithOutlines == 'J' && FileExists(TonaveraSliceName(i)) &&
        !AppendRecordList(Layer0(), LoadRecordList(TonaveraSliceName(i)))) {
      PendingErrorCode = kWorkFileWriteFailed;
      return;
    }
  }
}

}  // namespace

// One static set serves all callers, and the returned reference lets a caller replace either
// dialog until ResetTonaveraDialogs puts both back.
TTonaveraDialogs& TonaveraDialogs() {
  static TTonaveraDialogs dialogs{EditTonaveraParameters, EditTonaveraTool};
  return dialogs;
}

void ResetTonaveraDialogs() { TonaveraDialogs() = TTonaveraDialogs{EditTonaveraParameters, EditTonaveraTool}; }

// Runs in three stages: the settings are confirmed, the mirrored relief is cut into slice files,
// and the bands between neighbouring slices are hatched into layer 0. The slice files connect the
// last two stages and are deleted at the end.
bool Tonavera() {
  if (!ReliefPresent()) return false;
  TTonaveraRec p{};
  TToolRec tool{};
  ReadTonaveraSettings(p, tool);
  if (!TonaveraDialogs().EditParameters(p)) {
    PendingErrorCode = 1;
    return false;
  }
  if (!TonaveraDialogs().EditTool(tool)) {
    PendingErrorCode = 1;
    return false;
  }
  // Settings are stored and old toolpaths deleted after both dialogs were confirmed; cancelling
  // either one changes neither.
  WriteTonaveraSettings(p, tool);
  DeleteToolpathLayerFiles();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  TElementRec frame[2]{};
  // The frame is taken before mirroring; it serves the levels, the contour positions and later the
  // box in the layer's header.
  ReliefFrame(h, frame, false);
  const int32_t n = std::clamp<int32_t>(int32_t(p.Slices), 1, kMaxTonaveraSlices);
  const std::vector<float> levels = TonaveraSliceLevels(frame[0].Z, frame[1].Z, n);
  if (levels.empty() || h.MaxHeight <= h.MinHeight) {
    // A flat relief has no tones to slice.
    ShowError(kTextNoRelief);
    return false;
  }
  // From here to RestoreReliefBackup the current relief file holds the mirrored heights. An early
  // return in between would leave the user's relief mirrored.
  SaveReliefBackup();
  MirrorReliefFile(ReliefBackupName(), CurrentReliefName(), 3);
  UpdateReliefMinMax(CurrentReliefName());
  // A height h became max + min - h; the slicer measures its depths from
  // the mirrored relief's highest cell, which the rescan may have lowered.
  TReliefHeader mirrored{};
  ReadCurrentReliefHeader(mirrored);
  // If the header says 0 to 100 but the lowest cell is 10, the mirrored highest cell is 90 and not
  // 100. The shift is then 10 height steps, taken off every level.
  const float shift =
      float(int32_t(h.MaxHeight) + h.MinHeight - mirrored.MaxHeight) * h.HeightStep;
  OpenProgressBar(n);
  PendingErrorCode = 0;
  int32_t c = 1;
  for (float level : levels) {
    AdvanceProgressBar(c);
    // The slice holds the cells at or below the level: in the mirrored
    // relief those at most (level - shift) below its highest cell.
    SliceReliefLevel(int16_t(c % 15 + 1), h, frame, TonaveraSliceName(c), level - shift);
    // The return value of the slicing is not used, since an empty level is no error; a pending
    // code alone ends the loop.
    if (PendingErrorCode != 0) break;
    ++c;
  }
  RestoreReliefBackup();
  const bool stopped = PendingErrorCode != 0;
  if (!stopped) {
    // The layer's block stands whole or the layer as it was.
    TBlockLayersHold held;
    held.AddFile(Layer0());
    TElementFileHeader header{};
    BuildElementFileHeader(1, tool, header, KindBits(kKindRelief));
    // The header has to be in the file first, because bands and outlines are appended behind it.
    SaveRecordList(Layer0(), std::vector<TElementRec>(header.Records, header.Records + kHeaderRecords));
    std::vector<float> spacing(size_t(n) + 1), angles(size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
      spacing[size_t(i)] = TonaveraSpacing(i, n, p.DensityA, p.DensityB, tool.TipRadius);
      angles[size_t(i)] = TonaveraAngle(i, n, p.Angle);
    }
    HatchAllSlices(p, n, spacing, angles);
    DeleteFileIfExists(kBandFile);
    DeleteFileIfExists(kHatchFile);
    int16_t handle = 0;
    // The header was written before the length of the layer was known, so the file is reopened to
    // enter the frame and the final size.
    OpenElementFile(Layer0(), 1, handle, 2);
    if (handle != 0) {
      TBoxRec box{{1, frame[0].X, frame[0].Y}, {5, frame[1].X, frame[1].Y}};
      PatchElementFileHeader(handle, box, header, 0, int32_t(ElementFileSize64(handle)));
      CloseFile(handle);
    }
  }
  // Runs after a stopped slicing as well and goes through all n names, since some levels may have
  // left no file.
  for (int32_t i = 1; i <= n; ++i) DeleteFileIfExists(TonaveraSliceName(i));
  SetViewAndRedraw("", StoredView, kPathsView);
  ShowEngineError();
  ResetStatusLine();
  // A layer with no more than one record behind its header does not count as hatched.
  return !stopped && RecordCountQuiet(Layer0()) > kHeaderRecords + 1;
}

// --- Points ----------------------------------------------------------------------------------

void GetDotTool(TToolRec& tool, int16_t index) {
  // The built-in point tool has an index outside the tool table and is filled in here; other
  // indexes are limited to the table, so 250 would read tool 199.
  if (index != kPointToolIndex) {
    GetToolRec(tool, int16_t(std::clamp<int16_t>(index, 0, 199)));
    return;
  }
  // Clears the fields that are not set below, so the caller's old contents do not leak into the
  // tool.
  std::memset(&tool, 0, sizeof tool);
  tool.Version = kToolRecVersion;
  tool.PlungeDepth = 0.1f;
  tool.ClearanceHeight = 0.1f;
  tool.TipRadius = 0.001f;
  tool.FlankAngle = 30.0f;
  tool.ShaftRadius = 2.0f;
  tool.FeedXY = 5.0f;
  tool.PlungeFeed = 5.0f;
  tool.SpindleSpeed = 20000.0f;
  tool.Station = 1;
  tool.Colour = 7;
}

bool CheckDotTool(const TToolRec& tool) {
  if (!CheckToolValues(tool, 30)) return false;
  // A flank angle of exactly 5 degrees passes. The built-in point tool, with 30, meets this limit.
  if (tool.FlankAngle < 5.0f) {
    ShowWarning(GetText(kTextBadTool, -39));
    return false;
  }
  return true;
}

// With n = 2 the third distinct value brings the warning and ends the scan. It is advice only: the
// caller carries on, and ComputeDotPaths splits the tones at its threshold.
void CheckColourDepth(const TReliefRaster& raster, int32_t n) {
  std::set<int16_t> values;
  for (const auto& row : raster.Rows) {
    for (int32_t j = 0; j < raster.Header.Columns; ++j) {
      values.insert(row[size_t(j)]);
      if (int32_t(values.size()) > n) {
        ShowWarning(GetText(kTextWrongDepth, -39));
        return;
      }
    }
  }
}

bool ComputeDotPaths(TReliefRaster& raster, uint8_t kind) {
  // Tool, direction and inversion come from the stored settings, not from arguments, so RunDotMenu
  // must have written them before.
  const TRasterSettings s = ReadRasterSettings();
  TToolRec tool{};
  GetDotTool(tool, s.GetInt16(raster_field::kToolIndex));
  if (!CheckDotTool(tool)) return false;
  TReliefHeader& h = raster.Header;
  const int32_t rows = raster.RowCount();
  // The smaller of the two column counts limits every access to a row below.
  const int32_t columns = std::min<int32_t>(int32_t(h.Columns), raster.CellColumns);
  if (s.GetByte(raster_field::kInvert) != 0) {
    // Heights are mirrored in place, so the caller's raster is changed too. With heights from 0 to
    // 200 a 50 becomes 150. From a range of 32768 on, the height is negated instead.
    const int32_t range = int32_t(h.MaxHeight) - h.MinHeight;
    const int32_t sum = int32_t(h.MaxHeight) + h.MinHeight;
    for (auto& row : raster.Rows)
      for (int32_t j = 0; j < columns; ++j)
        row[size_t(j)] = int16_t(range >= 32768 ? -row[size_t(j)] : sum - row[size_t(j)]);
  }
  const std::string layer = Layer0();
  NewElementFileWithHeader(tool, 1, layer);
  // Half way between lowest and highest, from header values that the inversion leaves alone: 0 and
  // 200 give 100. A cell equal to the threshold gets no point.
  const int32_t threshold = (int32_t(h.MinHeight) + h.MaxHeight) / 2;
  std::vector<TElementRec> buffer;
  buffer.reserve(kBufferRecords);
  // Nothing goes behind a block the disk could not take.
  bool whole = true;
  auto put = [&](uint8_t op, float x, float y, float z) {
    // A full buffer is emptied even after a failed append, so memory stays bounded while the rest
    // of the raster is walked.
    if (buffer.size() >= kBufferRecords) {
      if (whole) whole = AppendRecordList(layer, buffer);
      buffer.clear();
    }
    buffer.push_back({op, x, y, z});
  };
  bool first = true;
  // Starts at the origin so that the closing record has a valid position even when no cell is
  // dark.
  float lastX = h.OriginX, lastY = h.OriginY;
  auto cell = [&](int32_t i, int32_t j) {
    if (raster.Rows[size_t(i)][size_t(j)] <= threshold) return;
    const float x = h.OriginX + float(j) * h.CellX;
    // Row 0 is the top of the picture while Y grows upwards: of ten rows, row 0 lies nine cells
    // above the origin.
    const float y = h.OriginY + float(rows - 1 - i) * h.CellY;
    if (kind == 0) {
      put(11, x, y, 0.0f);
      put(10, x, y, 0.1f);
    } else {
      // Op 28 opens the path at the first point alone. After that each point is a pair of op-12
      // draws at one position, first to -0.1 and then to 0.1, so the path runs on from point to
      // point without a new start.
      if (first) put(28, x, y, -0.1f);
      put(12, x, y, -0.1f);
      put(12, x, y, 0.1f);
    }
    first = false;
    lastX = x;
    lastY = y;
  };
  // Every second line is walked backwards to avoid a long return: with three rows, column 0 takes
  // rows 0, 1, 2 and column 1 takes rows 2, 1, 0.
  if (s.GetInt16(raster_field::kDotDirection) == 1) {
    for (int32_t j = 0; j < columns; ++j)
      for (int32_t k = 0; k < rows; ++k) cell(j % 2 == 0 ? k : rows - 1 - k, j);
  } else {
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t k = 0; k < columns; ++k) cell(i, i % 2 == 0 ? k : columns - 1 - k);
  }
  // The closing record goes through the buffer as well, so the final append must come after it.
  put(28, lastX, lastY, 0.0f);
  if (whole) whole = AppendRecordList(layer, buffer);
  if (!whole) ShowError(kWriteErrorText);
  return whole;
}

// Works on a copy of the settings; leaving the menu without OK discards every change made in it.
bool RunDotMenu(uint8_t kind) {
  TRasterSettings s = ReadRasterSettings();
  // The tool does not carry over from the last run: the dithered picture starts with table tool 0,
  // Sandrivolett with the built-in point tool.
  s.SetInt16(raster_field::kToolIndex, kind == 0 ? 0 : kPointToolIndex);
  const int16_t helpCode = kind == 0 ? 1793 : 1792;
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(std::max(0, SidePanelX - 300));
    menu.Y = int16_t(DrawingAreaTop + 160);
    menu.Title = kind == 0 ? GetText(kTextDitherTitle, -20) : std::string("Sandrivolett");
    int first = 1;
    if (kind == 0) {
      char index[8];
      std::snprintf(index, sizeof index, "%3d", int(s.GetInt16(raster_field::kToolIndex)));
      menu.Items[1] = GetText(501, 10) + ":  " + index;
      menu.Icons[1] = "Werkzeug";
      first = 2;
    }
    const bool vertical = s.GetInt16(raster_field::kDotDirection) == 1;
    menu.Items[size_t(first)] =
        GetText(687, 16) + ":  " + GetText(vertical ? kTextVertical : kTextHorizontal, -20);
    menu.Icons[size_t(first)] = vertical ? "_PUNKTEVERTIK" : "_PUNKTEHORIZ";
    menu.Items[size_t(first + 1)] = GetText(3929, 16) + ":  " + FlagToYesNoText(s.GetByte(raster_field::kInvert));
    menu.Icons[size_t(first + 1)] = "_GRAFINVERS";
    menu.Items[size_t(first + 2)] = GetText(1154, -29);
    menu.Icons[size_t(first + 2)] = "HILFE_W";
    menu.Colours[size_t(first + 2)] = 2;
    menu.Items[size_t(first + 3)] = GetText(2040, 20);
    menu.Icons[size_t(first + 3)] = "OK";
    menu.Colours[size_t(first + 3)] = 33;
    menu.Selected = 1;
    RasterDialogRoutines().RunMenu(menu);
    // Sandrivolett has no tool line, so its entries sit one place higher. Its entry 1 becomes 1 -
    // 1 + 2 = 2, the direction, and the tool case cannot be reached from that menu.
    const int item = menu.Selected - first + 2;  // as numbered in the dither menu
    if (menu.Selected < 1 || menu.Selected > first + 3) return false;
    switch (item) {
      case 1: {
        int16_t index = s.GetInt16(raster_field::kToolIndex);
        if (EditToolTable(index, 199, 0) && index >= 0 && index <= 199) {
          TToolRec tool{};
          GetToolRec(tool, index);
          // A tool that fails the check is not taken over; the menu returns with the previous
          // index.
          if (CheckDotTool(tool)) s.SetInt16(raster_field::kToolIndex, index);
        }
        break;
      }
      case 2: s.SetInt16(raster_field::kDotDirection, vertical ? 0 : 1); break;
      case 3: s.SetByte(raster_field::kInvert, s.GetByte(raster_field::kInvert) ? 0 : 1); break;
      case 4:
        CommandCode = helpCode;
        RasterDialogRoutines().ShowHelpEntry(helpCode);
        break;
      case 5: WriteRasterSettings(s); return true;
      default: break;
    }
  }
}

namespace {

// The point methods' common run on the current relief.
bool PointPicture(uint8_t kind) {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return false;
  }
  SetViewAndRedraw(CurrentReliefName(), StoredView, kReliefView);
  TReliefRaster raster;
  LoadReliefRaster(CurrentReliefName(), raster);
  bool ok = false;
  // Without rows there is nothing to ask about, so the menu is skipped and the result stays false.
  // The menu has to come before the computation, which reads the settings it stores.
  if (raster.RowCount() > 0) {
    CheckColourDepth(raster, 2);
    if (RunDotMenu(kind)) ok = ComputeDotPaths(raster, kind);
  }
  FreeReliefRaster(raster);
  return ok;
}

void SandrivolettOutput() {
  if (!AnyLayerHasContent(1)) {
    ShowError(kTextNoData);
    return;
  }
  // The collecting file is the selection file; it is emptied first so that the output holds
  // nothing but the layers gathered now.
  CreateEmptyFile(CollectFile());
  CollectLayerFiles(CollectFile(), 1 | kCollectKeepArea);
  if (AskYesNo(GetText(2214, 20) + "\r\n" + GetText(3926, 39))) {
    std::array<uint8_t, 512> section{};
    const uint16_t size = kSectionSizes[kOutputSection];
    ReadSection(kOutputSection, section.data(), size);
    // Replaces the first two floats of the section and keeps the rest as read. The change is
    // written back to the settings, so it outlasts this export.
    std::memcpy(section.data(), &kNoValue, 4);
    std::memcpy(section.data() + 4, &kNoValue, 4);
    WriteSection(kOutputSection, section.data(), size);
    OutputRoutines().ExportDinIso(CollectFile(), kSandrivolettDialect);
  }
  // Emptied again whether or not the output was wanted, so the gathered paths do not stay behind
  // as a selection.
  CreateEmptyFile(CollectFile());
  SetViewAndRedraw(CurrentReliefName(), StoredView, kReliefView);
}

}  // namespace

bool DitherPicture() {
  // Layer 0 is emptied before the relief is checked, so a failed or cancelled run does not show
  // earlier points as its result.
  CreateEmptyFile(Layer0());
  return PointPicture(0);
}

void Sandrivolett() {
  CreateEmptyFile(Layer0());
  // The result is not used here, because PointPicture tests the current relief for data itself.
  LoadPictureForQuickJob();
  if (PointPicture(1)) SandrivolettOutput();
}

void QuickSandrivolett() {
  // The job is gathered in the selection file: a selection goes back to its
  // layer first, and one the layer cannot take stays selected (text 8
  // shown) and no job is made.
  if (SelectionActive && !Deselect()) return;
  TRasterLoopState state;
  // The entry state must be handed to LeaveRasterModule, so nothing between the two calls may
  // return early.
  const TRasterEntryState entry = BeginRasterModule(false, state);
  Sandrivolett();
  LeaveRasterModule(entry);
}

}  // namespace zarn
