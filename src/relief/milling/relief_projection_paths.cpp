// Projection onto the relief (see relief_projection_paths.h).
#include "relief/milling/relief_projection_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "construct/view_3d.h"
#include "construct/view_rotation_panel.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/toolpath_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/record_streams.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/path_layers.h"
#include "toolpaths/layer_collection.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Lays paths onto the surface of a relief: long moves are split into short steps, and each step
// gets the depth interpolated from the four cells around it. ProjectFileOntoRelief reads the
// relief from its file through a cache of two rows and keeps the Z of 3D draws, while
// ProjectPathOntoReliefRaster uses a raster in memory and flat draws only. Both find the cells
// with LocateReliefPoint. ProjectOntoRelief runs the menu and owns the settings bytes, which
// ProjectDrawingOntoRelief passes to the dialog, the projection and finally the settings file.
constexpr uint32_t kBlock = 1000;
// Counted in records, not bytes: the path is written out whenever this many have gathered.
constexpr size_t kRasterBuffer = 200000;
constexpr uint8_t kOpPathKind = 155;
constexpr uint8_t kOpToolData = 156;
constexpr uint8_t kOpDraw27 = 27;
constexpr float kProjectionKind = 33.0f;
constexpr int16_t kLayerFiles = 16;
constexpr int16_t kPathColour = 12;

constexpr uint16_t kTextNoData = 42;
constexpr int16_t kTextEmptyDrawing = 1661;
// "Projection onto the relief" (text 2046 is the Z warning's title).
constexpr int16_t kTextMenuTitle = 253;
constexpr int16_t kTextOpen = 3887;
constexpr int16_t kTextProject = 477;
constexpr int16_t kTextDone = 3888;
constexpr int16_t kTextNormalView = 1671;
constexpr int16_t kTextZoomView = 1672;
constexpr int16_t kTextHelp = 1154;
constexpr int16_t kHelpEntry = 8795;
// The projection dialog's own rows (the tool values use the texts of the
// projection values dialog).
constexpr int16_t kTextClearance = 242, kTextDepth = 243, kTextBallRadius = 244;
constexpr int16_t kTextValuesTitle = 253;
constexpr int16_t kTextSource = 8550, kTextSourceDrawing = 8551, kTextSourceLayers = 8552;
constexpr int16_t kTextStepX = 8553, kTextStepY = 8554;

TBox3DRec CurrentFrame() {
  TElementRec box[2]{};
  CurrentReliefFrame(box, true);
  return TBox3DRec{box[0], box[1]};
}

// The depth at a point from two row pointers (R - 1 above, R below).
double Bilinear(const TReliefHeader& h, const TReliefCellPoint& p, const int16_t* upper,
                const int16_t* lower) {
  // Interpolates along both rows by Fx, then between them by Fy, where Fy 0 is the lower row. With
  // 10 and 20 below, 30 and 40 above, Fx 0.5 and Fy 0.25 the rows give 15 and 35, and the count is
  // 20. Column + 1 must exist, which LocateReliefPoint ensures for the header's width.
  const double a = lower[p.Column], b = lower[p.Column + 1];
  const double u = upper[p.Column], w = upper[p.Column + 1];
  const double h0 = a + p.Fx * (b - a);
  const double h1 = u + p.Fx * (w - u);
  return ReliefCountToDepth(h, h0 + (h1 - h0) * p.Fy);
}

std::string LayerPath(bool pathLayer, int16_t n) {
  std::string name;
  if (pathLayer)
    PathLayerFilePath(n, name);
  else
    ToolpathLayerFileName(n, name);
  return name;
}

}  // namespace

// An offset that does not fit into the bytes reads as 0. The bytes are copied because the offset
// need not be aligned for a float.
float SettingsFloat(const TReliefSettingsBytes& s, size_t at) {
  float v = 0;
  if (at + 4 <= s.size()) std::memcpy(&v, &s[at], 4);
  return v;
}

// A value that would not fit is dropped; the byte vector is not grown here.
void SetSettingsFloat(TReliefSettingsBytes& s, size_t at, float value) {
  if (at + 4 <= s.size()) std::memcpy(&s[at], &value, 4);
}

double ReliefCountToDepth(const TReliefHeader& h, double count) {
  // The two modes differ in their zero. With ZOffset 2, step 0.01 and count 300 this branch gives
  // -2 - 3 = -5; a negative offset counts as 0. The other branch measures down from the top:
  // MaxHeight 1000 and count 300 give 7.
  if (ZWarning != 0) {
    const double base = h.ZOffset >= 0 ? -double(h.ZOffset) : 0.0;
    return base - count * h.HeightStep;
  }
  return (double(h.MaxHeight) - count) * h.HeightStep;
}

bool LocateReliefPoint(const TReliefHeader& h, double x, double y, TReliefCellPoint& at) {
  // Written as "not above 0" so that a cell size that is no number is refused as well.
  if (!(h.CellX > 0) || !(h.CellY > 0) || !std::isfinite(x) || !std::isfinite(y)) return false;
  const double u = (x - h.OriginX) / h.CellX, v = (y - h.OriginY) / h.CellY;
  // Left of or below the raster: truncation toward zero would take the
  // first cell and extrapolate; a point outside has no depth.
  if (!(u >= 0) || !(v >= 0) || u > 70000 || v > 70000) return false;
  // The limits tested above keep both values well inside the range of int32_t.
  const int32_t c = int32_t(u), r = int32_t(v);
  const int32_t rows = h.Rows, columns = h.Columns;
  // Rows are stored from the top while y grows upward. With 100 rows and v = 2.25, r is 2, the
  // lower row is 97, Fy is 0.25 and the upper neighbour is row 96.
  const int32_t row = rows - 1 - r;
  // The last column and row 0 are refused because the interpolation also needs column + 1 and row
  // - 1. With 50 columns the last usable one is 48.
  if (c < 0 || c >= columns - 1 || row < 1 || row > rows - 1) return false;
  at = TReliefCellPoint{c, row, u - c, v - r};
  return true;
}

// A point outside the raster gives 0, which a caller cannot tell from a real depth of 0.
double ReliefHeightAtRaster(const TReliefRaster& raster, double x, double y) {
  const TReliefHeader& h = raster.Header;
  TReliefCellPoint p{};
  if (raster.Rows.empty() || !LocateReliefPoint(h, x, y, p)) return 0;
  // The position was checked against the header; this checks it against the rows and columns
  // really held in memory.
  if (p.Row >= int32_t(raster.Rows.size()) || p.Column + 1 >= raster.CellColumns) return 0;
  return Bilinear(h, p, raster.Rows[size_t(p.Row - 1)].get(), raster.Rows[size_t(p.Row)].get());
}

bool TReliefRowCache::Open(const std::string& reliefName) {
  Close();
  if (!OpenByteFile(File, reliefName, 0)) return false;
  // A relief without columns is refused here, as the row buffers would have no cell to interpolate
  // from.
  if (!ReadExactly(File, &Header, sizeof Header) || Header.Columns == 0) {
    Close();
    return false;
  }
  Upper.assign(Header.Columns, 0);
  Lower.assign(Header.Columns, 0);
  // -1 says that neither buffer holds a row, so the first query reads both.
  CachedRow = -1;
  return true;
}

void TReliefRowCache::Close() {
  // The namespace is needed: a plain Close would mean this member function.
  if (File.IsOpen()) zarn::Close(File);
  CachedRow = -1;
}

// CachedRow names the row in Lower, and Upper holds the one above it. Neighbouring points mostly
// fall between the same two rows and then need no reading at all.
double ReliefHeightAtFile(TReliefRowCache& cache, double x, double y) {
  const TReliefHeader& h = cache.Header;
  TReliefCellPoint p{};
  if (!cache.File.IsOpen() || !LocateReliefPoint(h, x, y, p)) return 0;
  const uint32_t bytes = uint32_t(h.Columns) * 2;
  auto read = [&](int32_t row, std::vector<int16_t>& into) {
    Seek64(cache.File, kReliefHeaderBytes + int64_t(row) * bytes);
    return ReadExactly(cache.File, into.data(), bytes);
  };
  if (p.Row != cache.CachedRow) {
    bool ok;
    // One row further down, the old lower row becomes the upper one. With rows 96 and 97 held and
    // 98 wanted, the swap leaves 97 in Upper and only 98 is read. The next branch does the same
    // upward; a larger jump reads both rows.
    if (cache.CachedRow >= 0 && p.Row == cache.CachedRow + 1) {
      std::swap(cache.Upper, cache.Lower);
      ok = read(p.Row, cache.Lower);
    } else if (cache.CachedRow >= 0 && p.Row == cache.CachedRow - 1) {
      std::swap(cache.Upper, cache.Lower);
      ok = read(p.Row - 1, cache.Upper);
    } else {
      ok = read(p.Row - 1, cache.Upper) && read(p.Row, cache.Lower);
    }
    // After a failed read the buffers may mix old and new rows, so the cache is marked empty and
    // the next query reads both again.
    cache.CachedRow = ok ? p.Row : -1;
    if (!ok) return 0;
  }
  return Bilinear(h, p, cache.Upper.data(), cache.Lower.data());
}

// The mark is 10 characters long and the number follows in the next 30: "STL #ZKORR 1.25" gives
// 1.25. On false the value keeps what the caller put in.
bool ReliefZCorrection(const std::string& name, float& value) {
  static constexpr char kMark[] = "STL #ZKORR";
  if (name.compare(0, sizeof kMark - 1, kMark) != 0) return false;
  std::string text = name.size() > 10 ? name.substr(10, 30) : std::string();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The number must fill the whole trimmed text, so "1.25mm" is refused, as are infinities and
  // values that are no numbers.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  value = float(v);
  return true;
}

void ProjectFileOntoRelief(TReliefSettingsBytes& s, const std::string& input,
                           const std::string& output, float defaultDepth, uint8_t& abort) {
  abort = 0;
  TReliefRowCache relief;
  if (!relief.Open(CurrentReliefName())) return;
  TRecordSource source(input, uint16_t(kBlock));
  if (!source.IsOpen()) return;
  // Created after both inputs are open, so a missing relief or source leaves the output as the
  // caller prepared it.
  TRecordSink sink(output, true, uint16_t(kBlock), false);
  const double stepX = SettingsFloat(s, kProjStepXByte);
  const double stepY = SettingsFloat(s, kProjStepYByte);
  float highest = 0;
  float depth = defaultDepth;
  float correction = 0;
  if (ZWarning != 0 && ReliefZCorrection(ReliefHeaderName(relief.Header), correction))
    sink.Put(TElementRec{kOpZCorrection, 0, 0, correction});

  SetColor(kPathColour);
  bool contourStart = true;
  bool havePrevious = false;
  TElementRec previous{};
  double previousZ = 0;   // the record Z at the previous point
  double lastDepth = 0;   // the depth last written in the contour
  auto write = [&](uint8_t op, double x, double y, double d) {
    sink.Put(TElementRec{op, float(x), float(y), float(d)});
    // Kept in float precision, the precision of the stored record, so the comparison with later
    // samples matches what is in the file.
    lastDepth = float(d);
    // Starts from 0, so a path with nothing but negative depths reports 0.
    highest = std::max(highest, float(d));
    LineToWorld(float(x), float(y));
  };
  for (;;) {
    const std::vector<TElementRec>& block = source.Next();
    for (const TElementRec& rec : block) {
      switch (rec.Op) {
        case kOpMove:
          // A move is just remembered and written when a draw follows. Moves without a draw behind
          // them leave nothing in the output.
          contourStart = true;
          // A damaged move still ends the contour; the next point starts one.
          havePrevious = std::isfinite(rec.X) && std::isfinite(rec.Y) && std::isfinite(rec.Z);
          if (havePrevious) previous = rec;
          continue;
        case kOpDraw:
        case kOpDraw3D:
        case kOpDraw27: {
          // Points that are no numbers are left out (a flat draw's Z is
          // replaced by the depth).
          if (!std::isfinite(rec.X) || !std::isfinite(rec.Y) ||
              (rec.Op != kOpDraw && !std::isfinite(rec.Z)))
            continue;
          TElementRec r = rec;
          // A flat draw has no depth of its own; it takes the one from the last tool data record,
          // or the caller's default before the first.
          if (r.Op == kOpDraw) {
            r.Op = kOpDraw3D;
            r.Z = depth;
          }
          // Without a usable move the contour begins at this point itself, which makes its first
          // piece zero long.
          if (!havePrevious) {
            previous = r;
            havePrevious = true;
          }
          if (contourStart) {
            // The move keeps its own Z, and the draw below goes to the relief at the same X and Y,
            // so the tool plunges straight down before it travels.
            sink.Put(TElementRec{kOpMove, previous.X, previous.Y, previous.Z});
            MoveToWorld(previous.X, previous.Y);
            const bool onMove = r.X == previous.X && r.Y == previous.Y;
            // Flat draws, and 3D draws on the move's own point, start with their full Z. Another
            // 3D draw starts at 0 and ramps: with Z 2 at its end, the midpoint adds 1 to the
            // relief.
            previousZ = rec.Op == kOpDraw || onMove ? r.Z : 0.0;
            write(r.Op, previous.X, previous.Y,
                  ReliefHeightAtFile(relief, previous.X, previous.Y) + previousZ);
            contourStart = false;
          }
          const double dx = double(r.X) - previous.X, dy = double(r.Y) - previous.Y;
          const double ax = std::fabs(dx), ay = std::fabs(dy);
          // The longer axis alone decides, and the count is cut off, so pieces can exceed the
          // step: 10 in X with a step of 3 gives 3 pieces of 3.33. A step of 0 leaves the line
          // whole.
          double n = 1;
          if (ax > ay && ax > stepX && stepX > 0)
            n = std::trunc(ax / stepX);
          else if (ay >= ax && ay > stepY && stepY > 0)
            n = std::trunc(ay / stepY);
          // At least one piece, so a draw of no length still writes its point; the upper limit
          // keeps a tiny step from producing an endless loop.
          const int64_t count = int64_t(std::clamp(n, 1.0, 1e7));
          bool held = false;
          TElementRec heldSample{};
          for (int64_t i = 1; i <= count; ++i) {
            const double t = double(i) / double(count);
            const double x = previous.X + t * dx, y = previous.Y + t * dy;
            // The path's own Z is interpolated along the line and added to the relief depth at the
            // sample.
            const double d = ReliefHeightAtFile(relief, x, y) + previousZ + t * (r.Z - previousZ);
            // Samples at the depth last written are held back, and each new one replaces the held
            // one. With 2 written and samples 2, 2, 2, 3, the third 2 is written before the 3;
            // without it the level stretch would turn into a slope. The end point is written
            // whatever its depth.
            if (i == count || float(d) != float(lastDepth)) {
              if (held) write(heldSample.Op, heldSample.X, heldSample.Y, heldSample.Z);
              held = false;
              write(r.Op, x, y, d);
            } else {
              heldSample = TElementRec{r.Op, float(x), float(y), float(d)};
              held = true;
            }
          }
          previous = r;
          previousZ = r.Z;
          continue;
        }
        case kOpPathKind: {
          TElementRec r = rec;
          // Whatever kind the source path had, the result is marked as a projection; the other
          // fields stay.
          r.X = kProjectionKind;
          sink.Put(r);
          continue;
        }
        case kOpToolData:
          // From here on, flat draws use this depth in place of the default.
          depth = rec.Y;
          sink.Put(rec);
          continue;
        default: sink.Put(rec); continue;
      }
    }
    // Asked once per block, so the current block is finished before Esc takes effect.
    if (CheckEscAbort()) {
      abort = 1;
      break;
    }
    // A block that is not full means the end of the source.
    if (block.size() < kBlock) break;
  }
  // The stored maximum is only raised here, so calls for several layers collect one common value;
  // the caller sets it to 0 before the first.
  if (highest > SettingsFloat(s, kProjZMaxByte)) SetSettingsFloat(s, kProjZMaxByte, highest);
  ShowZMax(SettingsFloat(s, kProjZMaxByte));
}

void ProjectPathOntoReliefRaster(const std::string& input, const std::string& output,
                                 const std::string& reliefName, TReliefRaster& raster,
                                 float zLift, float toolSize, int32_t& abortCode,
                                 float& highestDepth) {
  abortCode = 0;
  highestDepth = 0;
  // A raster the caller has loaded is used and left in memory; one loaded here is freed on both
  // ways out.
  const bool loadedHere = raster.Rows.empty();
  if (loadedHere) LoadRasterFile(reliefName, raster);
  // The sign of zLift carries a second meaning: a negative value projects without drawing and
  // without lift, 0 draws without lift, and a positive value draws and is subtracted from each
  // depth.
  const bool draw = zLift >= 0;
  const double lift = zLift > 0 ? zLift : 0.0;
  const TReliefHeader& h = raster.Header;
  double step = std::min<double>(h.CellX, h.CellY);
  // A large tool allows coarser steps: with cells of 0.1, a tool size of 2 gives 0.25, while 0.4
  // gives 0.05 and the cell size stays.
  if (toolSize / 8.0 > step) step = toolSize / 8.0;
  // A header without usable cell sizes would otherwise lead to a division by zero below.
  if (!(step > 0) || !std::isfinite(step)) step = 0.01;

  TFileVar out;
  if (!CreateByteFile(out, output)) {
    if (loadedHere) FreeRaster(raster);
    return;
  }
  std::vector<TElementRec> buffer;
  buffer.reserve(kRasterBuffer);
  bool failed = false;
  auto flush = [&] {
    // After one failed write the later buffers are discarded, so no records follow behind a gap.
    if (!buffer.empty() && !failed)
      failed = !WriteExactly(out, buffer.data(), uint32_t(buffer.size() * sizeof(TElementRec)));
    buffer.clear();
  };
  bool haveLast = false;
  TElementRec last{};
  if (draw) SetColor(kPathColour);
  auto put = [&](uint8_t op, double x, double y) {
    const TElementRec r{op, float(x), float(y),
                        float(ReliefHeightAtRaster(raster, x, y) - lift)};
    // Repeated points are dropped. Z need not be compared since it follows from X and Y; a draw on
    // the point of its move differs in Op and stays.
    if (haveLast && last.Op == r.Op && last.X == r.X && last.Y == r.Y) return;
    last = r;
    haveLast = true;
    buffer.push_back(r);
    if (buffer.size() >= kRasterBuffer) flush();
    highestDepth = std::max(highestDepth, float(r.Z));
    if (draw) {
      if (op == kOpMove)
        MoveToWorld(r.X, r.Y);
      else
        LineToWorld(r.X, r.Y);
    }
  };

  TRecordSource source(input, uint16_t(kBlock));
  bool start = true;
  TElementRec previous{};
  while (source.IsOpen()) {
    const std::vector<TElementRec>& block = source.Next();
    for (const TElementRec& rec : block) {
      if (rec.Op == kOpMove) {
        start = true;
        previous = rec;
        continue;
      }
      // Only flat draws are projected here. Other records are left out and do not change the
      // previous point.
      if (rec.Op != kOpDraw || !std::isfinite(rec.X) || !std::isfinite(rec.Y)) continue;
      if (start) {
        // Both records get the relief depth, so the contour starts on the surface with a move and
        // a draw at the same place.
        put(kOpMove, previous.X, previous.Y);
        put(kOpDraw3D, previous.X, previous.Y);
        start = false;
      }
      const double dx = double(rec.X) - previous.X, dy = double(rec.Y) - previous.Y;
      // Adding 1 keeps each piece within the step, unless the limit of 1e7 applies: a length of 1
      // with step 0.25 gives 5 pieces of 0.2.
      const double n =
          std::min(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1, 1e7);
      if (n >= 2)
        for (int64_t i = 1; i < int64_t(n); ++i)
          put(kOpDraw3D, previous.X + dx * double(i) / n, previous.Y + dy * double(i) / n);
      // The end point uses the record's own coordinates, so rounding in the split does not shift
      // it.
      put(kOpDraw3D, rec.X, rec.Y);
      previous = rec;
    }
    if (CheckEscAbort()) {
      // The loop ends here, but the records gathered so far are still flushed and the file is
      // closed.
      abortCode = 4;
      break;
    }
    if (block.size() < kBlock) break;
  }
  flush();
  zarn::Close(out);
  if (loadedHere) FreeRaster(raster);
}

// A file with a single record counts as empty; there must be more than one.
bool CheckProjectionSource() {
  return GetFileSize(WorkFolder + kProjectionSourceFile) > int64_t(sizeof(TElementRec));
}

// Exit code 3, from the tool check or from the dialog, returns before any setting is changed.
void ProjectionDialog(uint8_t, TReliefSettingsBytes& s, int16_t, uint8_t& exitCode) {
  std::array<float, 4> tool{SettingsFloat(s, kProjClearanceByte), SettingsFloat(s, kProjDepthByte),
                            SettingsFloat(s, kProjBallRadiusByte), 0};
  int16_t count = 3;
  exitCode = 0;
  // The current layer's tool presets the values; the check refuses a tool
  // that cannot engrave (exit 3).
  CheckProjectionTool(false, tool, count, exitCode, false);
  if (exitCode == 3) return;
  TFieldDescArray fields;
  uint16_t n = 0;
  // Each call fills the next row, and the results are read back by index below, so the order of
  // the rows must match those indices.
  auto real = [&](int16_t label, float value, float low, float high) {
    TFieldDescRec& f = fields[n++];
    f.Label = GetText(label, -39);
    f.Kind = 'R';
    f.Width = 8;
    f.Decimals = 3;
    f.Min = low;
    f.Max = high;
    f.Value = value;
  };
  real(kTextClearance, tool[0], 0, 9999);
  real(kTextDepth, tool[1], 0, 9999);
  real(kTextBallRadius, tool[2], 0, 9999);
  {
    TFieldDescRec& f = fields[n++];
    f.Label = GetText(kTextSource, -39);
    f.Kind = 'A';
    f.Width = 16;
    f.Min = 1;
    f.Max = 2;
    // Any letter but "W" shows as the drawing, choice 1. The list entries start at 1 to match
    // these values.
    f.Value = char(s[kProjSourceByte]) == 'W' ? 2.0f : 1.0f;
    NewChoiceList(f.List);
    f.List->Width = 16;
    f.List->Entries[1] = GetText(kTextSourceDrawing, -16);
    f.List->Entries[2] = GetText(kTextSourceLayers, -16);
  }
  real(kTextStepX, SettingsFloat(s, kProjStepXByte), 0.001f, 100);
  real(kTextStepY, SettingsFloat(s, kProjStepYByte), 0.001f, 100);
  RunFieldDialog(GetText(kTextValuesTitle, -39), fields, n, 0, exitCode);
  if (exitCode == 3) return;
  SetSettingsFloat(s, kProjClearanceByte, std::fabs(fields[0].Value));
  SetSettingsFloat(s, kProjDepthByte, std::fabs(fields[1].Value));
  SetSettingsFloat(s, kProjBallRadiusByte, std::fabs(fields[2].Value));
  // The choice comes back as a float, so it is rounded before the comparison.
  s[kProjSourceByte] = std::lround(fields[3].Value) == 2 ? 'W' : 'H';
  SetSettingsFloat(s, kProjStepXByte, std::fabs(fields[4].Value));
  SetSettingsFloat(s, kProjStepYByte, std::fabs(fields[5].Value));
}

void ProjectDrawingOntoRelief(TReliefSettingsBytes& s, uint8_t) {
  // The bytes are indexed directly below, so a shorter vector is first filled up with zeros.
  if (s.size() < kViewSettingsSize) s.resize(kViewSettingsSize, 0);
  if (!WarnIfZValues(CurrentFrame())) {
    PendingErrorCode = 1;
    return;
  }
  // The letter as it was before the dialog; the dialog may change it, so the projection further
  // down reads it again.
  const char letter = char(s[kProjSourceByte]);
  if (!ReliefFileHasData(CurrentReliefName()) || !ProjectionSourceExists(false, letter)) {
    ShowError(kTextNoData);
    return;
  }
  uint8_t exitCode = 0;
  ProjectionDialog(0, s, 3, exitCode);
  if (exitCode == 3) return;
  MakeDepthPaths(s, false);
  // Reset for this run, because ProjectFileOntoRelief can only raise the value.
  SetSettingsFloat(s, kProjZMaxByte, 0);
  {
    // CheckReliefCellSizes works on a fixed array, so the front part of the settings is copied out
    // and its changes are copied back.
    std::array<uint8_t, kReliefSettingsSize> image{};
    std::copy_n(s.begin(), kReliefSettingsSize, image.begin());
    CheckReliefCellSizes(image);
    std::copy_n(image.begin(), kReliefSettingsSize, s.begin());
  }
  // Cleared in the local bytes; the stored settings follow with WriteSection at the end.
  s[kReliefPathFlagByte] = 0;
  StartWorkTimer();
  uint8_t abort = 0;
  const std::string source = WorkFolder + kProjectionSourceFile;
  if (char(s[kProjSourceByte]) == 'W') {
    for (int16_t n = 0; n < kLayerFiles && abort == 0; ++n) {
      const std::string target = LayerPath(true, n);
      // Emptied even when the source layer does not exist, so paths of an earlier run do not
      // remain in that layer.
      CreateEmptyFile(target);
      const std::string layer = LayerPath(false, n);
      if (FileExists(layer)) ProjectFileOntoRelief(s, layer, target, 1.0f, abort);
    }
  } else {
    const std::string target = LayerPath(true, 0);
    // A toolpath file brings its own header records, so its target starts empty. A plain drawing
    // has none, and they are written before the projection.
    if (IsToolpathFile(source)) {
      CreateEmptyFile(target);
    } else {
      WriteProjectionHeader(CurrentLayer, true, target, SettingsFloat(s, kProjBallRadiusByte),
                            SettingsFloat(s, kProjClearanceByte), SettingsFloat(s, kProjDepthByte),
                            uint32_t(kProjectionKind));
    }
    ProjectFileOntoRelief(s, source, target, SettingsFloat(s, kProjDepthByte), abort);
    // This source fills layer 0 alone; older paths in the layers above would otherwise stay next
    // to it.
    DeletePathLayerFiles(1);
  }
  // Reached after an abort as well, so the dialog's values are kept.
  WriteSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  ShowWorkTime();
}

void ProjectOntoRelief() {
  TReliefSettingsBytes s;
  PrepareReliefProjection(s);
  s[kProjQuietStepsByte] = 1;
  ApplyStoredPalette();
  if (!CheckProjectionSource()) {
    ShowWarning(GetText(kTextNoData, -39) + "\r\n" + GetText(kTextEmptyDrawing, -39));
    return;
  }
  // Takes the settings by reference, so after a projection it draws the source chosen in the
  // dialog.
  auto fit = [&] {
    SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kViewRelief);
    DrawProjectionSource(char(s[kProjSourceByte]));
  };
  fit();
  // The order is tied to the switch below: the first entry becomes item 1, the last item 5.
  static const struct {
    int16_t Text, Width;
    const char* Icon;
  } kItems[5] = {{kTextOpen, 29, "Oeffnen"},
                 {kTextProject, 19, "PProjektion"},
                 {kTextNormalView, 20, "ProjNormZoom"},
                 {kTextZoomView, 20, "ProjNZoom"},
                 {kTextHelp, 29, "HilfeText"}};
  for (;;) {
    // Built anew each round, so the menu opens at the current mouse position.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = int16_t(MouseY - 32);
    menu.Style = 3;
    menu.Title = GetText(kTextMenuTitle, -29);
    for (int i = 0; i < 5; ++i) {
      menu.Items[size_t(i + 1)] = GetText(kItems[i].Text, int16_t(-kItems[i].Width));
      menu.Icons[size_t(i + 1)] = kItems[i].Icon;
    }
    RunMenu(menu);
    switch (menu.Selected) {
      case 1: OpenReliefCommand(); break;
      case 2:
        ProjectDrawingOntoRelief(s, 0);
        WriteStatusLine(1, GetText(kTextDone, -39), kStatusWhite, kStatusBlack);
        CopyPathsToLayer(2);
        fit();
        break;
      case 3:
        Show3DView(2);
        // The view may have stored new settings. Without reading them again, the next projection
        // would write the old bytes over them; the byte set below is lost by the reading and has
        // to be set again.
        s = ReadReliefSettings();
        s[kProjQuietStepsByte] = 1;
        break;
      case 4: Show3DView(3); break;
      case 5: ShowHelpEntry(kHelpEntry); break;
      default: return;
    }
  }
}

}  // namespace zarn
