// Stipplora and dither engraving paths (see raster_engraving.h).
#include "raster/engrave/raster_engraving.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "raster/engrave/gradation_curve.h"
#include "raster/engrave/raster_dialogs.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/view_content.h"
#include "ui/work_file_cleanup.h"
#include "ui/world_view.h"

namespace zarn {

// Turns the current relief into a file of tool path records. BuildRasterEngravingPath takes the
// cell geometry from RasterGridOf, writes the header records and reads the relief row by row.
// TEngraver adds the rows up per column until a band one pitch high is full, then cuts the band
// into cells and writes moves or holes according to their darkness. Bands must come in order,
// because the direction of travel turns from one to the next. Records pass through TPathBuffer,
// which needs a final Flush. RasterEngraveCommand puts the dialog in front, and the seed source
// can be replaced to make the dither scatter repeatable.
std::function<uint32_t()> DitherSeedSource = [] {
  return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
};

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kWriteErrorText = 8;
constexpr uint16_t kTextBadValues = 58;
constexpr size_t kBufferRecords = 5000;
constexpr int16_t kPreviewColour = 13;
constexpr double kPi = 3.14159265358979323846;

// Hole positions in units of the hole pitch, X first.
using TOrder = std::vector<std::array<float, 2>>;
// A cell with n holes takes the first n entries, so the sequence decides how a pattern fills up as
// the picture darkens. Each list must hold every position of its matrix exactly once, or a full
// cell would have gaps and double holes.
const TOrder kOrder9 = {{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
// Four holes a side have no middle one, hence the half steps that keep the matrix centred on the
// cell.
const TOrder kOrder16 = {{-0.5f, 0.5f}, {1.5f, -1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f},
                         {-1.5f, 1.5f}, {0.5f, -0.5f}, {-1.5f, -0.5f}, {1.5f, 0.5f},
                         {-0.5f, -1.5f}, {-0.5f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                         {-1.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, -0.5f}, {0.5f, -1.5f}};
const TOrder kOrder25 = {{-1, 1},  {1, 0},  {0, -2},  {-2, -1}, {1, 2},  {2, -2}, {-1, 0},
                         {-2, 2},  {2, 1},  {1, -1},  {-2, -2}, {-2, 1}, {0, 2},  {2, 0},
                         {0, -1},  {-1, -2}, {0, 1},  {2, 2},   {2, -1}, {-1, -1}, {0, 0},
                         {1, 1},   {1, -2}, {-2, 0}, {-1, 2}};

// Records gathered and appended to the path file in blocks.
class TPathBuffer {
 public:
  // Nothing is written on destruction, so the owner has to call Flush at the end and ask Whole
  // after that.
  explicit TPathBuffer(std::string name) : name_(std::move(name)) { records_.reserve(kBufferRecords); }
  void Put(uint8_t op, float x, float y, float z) {
    if (records_.size() >= kBufferRecords) Flush();
    records_.push_back({op, x, y, z});
  }
  void PutRecord(const TElementRec& r) {
    if (records_.size() >= kBufferRecords) Flush();
    records_.push_back(r);
  }
  // Nothing goes behind a block the disk could not take.
  void Flush() {
    if (!records_.empty() && whole_) whole_ = AppendRecordList(name_, records_);
    // Emptied after a failed write too, so later calls of Put go on without the buffer growing.
    records_.clear();
  }
  bool Whole() const { return whole_; }

 private:
  std::string name_;
  std::vector<TElementRec> records_;
  bool whole_ = true;
};

TElementRec RawZRecord(uint8_t op, float x, float y, int32_t z) {
  TElementRec r{op, x, y, 0};
  // Z carries the integer's bit pattern. A plain assignment would convert the number to a float
  // and store other bytes.
  std::memcpy(&r.Z, &z, sizeof z);
  return r;
}

// A short string from byte 1 of a record (the op stays).
TElementRec TextRecord(uint8_t op, const std::string& text) {
  // Layout: op, length byte, then up to 11 characters; longer text is cut. The copy below relies
  // on TElementRec being no larger than these 13 bytes.
  std::array<uint8_t, 13> bytes{};
  bytes[0] = op;
  const size_t n = std::min<size_t>(text.size(), 11);
  bytes[1] = uint8_t(n);
  std::memcpy(bytes.data() + 2, text.data(), n);
  TElementRec r{};
  std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

void DrawRasterDotPreview(float x, float y, int32_t n) {
  // Tested in world coordinates, before the position is turned into 16-bit screen numbers.
  if (x < ViewLeft || x > ViewRight || y < ViewBottom || y > ViewTop) return;
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, x, y);
  SetColorMode(platform::kRop2CopyPen, kPreviewColour);
  // A dot too small for a square still shows, as a short stroke.
  if (n <= 0) {
    DrawLine(sx, sy, sx + 1, sy);
    return;
  }
  DrawRectOutline(sx - n, sy - n, sx + n, sy + n);
}

// AddRow is called for the relief rows of a band, then WriteBand once with the Y of the band's
// middle. The settings and the buffer are held by reference and must outlive the object.
class TEngraver {
 public:
  TEngraver(const TRasterSettings& s, const TRasterGrid& g, const TReliefHeader& h,
            TPathBuffer& out)
      : s_(s), g_(g), h_(h), out_(out), sums_(h.Columns, 0) {
    BuildGradationTable(gradation_, s.GetFloat(raster_field::kGradation));
    // Only the dither methods draw random numbers.
    if (g.Method >= 8) random_.seed(DitherSeedSource());
    clearance_ = s.GetFloat(raster_field::kClearance);
    scatter_ = s.GetFloat(raster_field::kDitherScatter);
    brightness_ = s.GetFloat(raster_field::kDitherBrightness);
    invert_ = s.GetByte(raster_field::kInvert) != 0;
    threshold_ = s.GetInt16(raster_field::kMatrixThreshold);
  }

  void AddRow(const int16_t* row) {
    const bool matrix = g_.Method >= 5 && g_.Method <= 7;
    const int32_t cap = int32_t(h_.MaxHeight) - threshold_;
    for (size_t i = 0; i < sums_.size(); ++i) {
      int32_t v = row[i];
      // For the matrix methods, nearly white counts as white, so a light background gets no stray
      // holes. With MaxHeight 1000 and a threshold of 50, a height of 960 becomes 1000 while 950
      // stays.
      if (matrix && v > cap) v = h_.MaxHeight;
      sums_[i] += v;
    }
    ++rowsInBand_;
  }

  void WriteBand(float y) {
    if (g_.Method == 7) {
      SampleDensityRow(y);
    } else {
      SampleRasterRow(y);
    }
    // The sums must start at zero for the next band, and the row count with them, as the mean is
    // taken over both.
    std::fill(sums_.begin(), sums_.end(), 0);
    rowsInBand_ = 0;
  }

 private:
  float Darkness(int64_t sum, int32_t columns) const {
    // The mean height over the cell's columns and the band's rows; the lower limit of 1 prevents a
    // division by zero.
    const double a = double(sum) / std::max<int64_t>(1, int64_t(columns) * rowsInBand_);
    const int32_t range = int32_t(h_.MaxHeight) - h_.MinHeight;
    // The darker the cell, the larger the result, up to HalfCell. With heights from 0 to 1000, a
    // mean of 250 and a half cell of 0.4 it is 0.3. The range must not be 0, which the caller
    // ensures by leaving out flat reliefs.
    return float(g_.HalfCell * (1.0 - a / range));
  }

  void SampleRasterRow(float y) {
    if (rowsInBand_ == 0) return;
    samples_.clear();
    double cellEnd = g_.Pitch;
    int64_t sum = 0;
    int32_t count = 0;
    // The hole counts that WriteSample uses for methods 5 and 6, so a cell that rounds to no hole
    // gets no preview dot.
    const int32_t previewFactor = g_.Method == 5 ? 3 : (g_.Method == 6 ? 6 : 16);
    for (int32_t i = 0; i < int32_t(sums_.size());) {
      // A column on the boundary still belongs to the cell on its left. With CellX 0.5 and pitch
      // 2, columns 0 to 4 form the first cell and 5 to 8 the second. A cell is closed only by a
      // column beyond its end, so the remainder at the right edge gives no sample.
      if (double(i) * h_.CellX > cellEnd) {
        const float v = Darkness(sum, count);
        const float x = float(samples_.size()) * g_.Pitch + g_.HalfCell;
        if (v < 0.01f) {
          // A negative value marks a blank cell, at which Emit interrupts the path.
          samples_.push_back(-1.0f);
        } else if (g_.Method <= 4) {
          // Methods 1 to 4 store a depth: a half width of 0.3 with a cotangent of 2 goes 0.6 deep.
          // The other methods store the half width itself. The preview uses the half width in both
          // cases.
          samples_.push_back(v * g_.Cotangent);
          DrawRasterDotPreview(x, y, int32_t(std::nearbyint(v * ScaleY)));
        } else {
          samples_.push_back(v);
          if (std::nearbyint(v / g_.HalfCell * previewFactor) > 0)
            DrawRasterDotPreview(x, y, int32_t(std::nearbyint(v * ScaleY)));
        }
        sum = 0;
        count = 0;
        cellEnd += g_.Pitch;
        continue;  // the same column against the next cell
      }
      sum += sums_[size_t(i)];
      ++count;
      ++i;
    }
    if (samples_.size() < 2) return;
    // Each row starts with the first mirror image and with a fresh move to its first cell that
    // isn't blank.
    mirror_ = 0;
    penUp_ = true;
    const size_t n = samples_.size();
    for (size_t k = 0; k < n; ++k) {
      // Every other row is walked from its far end, so the tool goes on near where it stopped. X
      // comes from the cell index j and is the same in both directions.
      const size_t j = forward_ ? k : n - 1 - k;
      Emit(samples_[j], float(j) * g_.Pitch + g_.HalfCell, y);
    }
    forward_ = !forward_;
  }

  void Emit(float value, float x, float y) {
    if (value < 0) {
      penUp_ = true;
      return;
    }
    // Half a cell in the direction of travel, negative on the way back.
    const float h = forward_ ? g_.HalfCell : -g_.HalfCell;
    if (penUp_) {
      // Method 4 cuts across the whole cell, so it starts at the edge where the tool enters;
      // WriteSample ends it at the opposite edge, x + h.
      out_.Put(11, g_.Method == 4 ? x - h : x, y, 0);
      penUp_ = false;
    }
    WriteSample(value, x, y, h);
  }

  void Dot(float x, float y) {
    // Both records stay at Z 0; the hole depth is given once for the whole path, in record 156 of
    // PutHeader.
    out_.Put(11, x, y, 0);
    out_.Put(10, x, y, 0);
  }

  // For methods 1 to 4 v is a depth, for the others the half width that Darkness gave.
  void WriteSample(float v, float x, float y, float h) {
    const float d2 = g_.SubX, d3 = g_.SubY;
    switch (g_.Method) {
      case 1:
        out_.Put(11, x, y, 0);
        out_.Put(12, x, y, v);
        break;
      case 2: {
        const float e = v * g_.Cotangent;
        const float first = forward_ ? x - e : x + e;
        const float last = forward_ ? x + e : x - e;
        // Depths count as positive downwards, so the negative clearance lies above the surface:
        // the tool comes down to v at the cell's middle and rises again before the next cell.
        out_.Put(12, first, y, -clearance_);
        out_.Put(12, x, y, v);
        out_.Put(12, last, y, -clearance_);
        break;
      }
      case 3: out_.Put(12, x, y, v); break;
      case 4:
        out_.Put(12, x, y, v);
        out_.Put(12, x + h, y, v);
        break;
      case 5:
      case 6: {
        // Rounds the darkness to a number of holes: in method 6 half of HalfCell gives 0.5 * 6 =
        // 3.
        const int32_t n = int32_t(std::nearbyint(v / g_.HalfCell * (g_.Method == 5 ? 3 : 6)));
        std::vector<std::array<float, 2>> holes = MatrixHoles(n, x, y, d2, d3);
        if (!forward_) {
          // The way back takes the holes in reverse order and moves them right by one SubX, half a
          // cell in method 5 and a quarter in method 6, which staggers them against the rows of
          // the way out.
          std::reverse(holes.begin(), holes.end());
          for (auto& p : holes) p[0] += d2;
        }
        for (const auto& p : holes) Dot(p[0], p[1]);
        break;
      }
      case 8:
      case 9:
      case 10: {
        const TOrder& order = g_.Method == 8 ? kOrder9 : (g_.Method == 9 ? kOrder16 : kOrder25);
        // A level of 0.5 on the 16-hole matrix gives 8 holes. The number can fall below 0 or above
        // the list's length; PlaceDither copes with both.
        const int32_t n = int32_t(std::nearbyint(DitherLevel(v) * float(order.size())));
        PlaceDither(order, n, x, y);
        break;
      }
      default: break;
    }
  }

  // Each count has its own arrangement here, unlike the dither orders, where a larger count
  // extends a smaller one. Counts above the largest pattern get that pattern.
  std::vector<std::array<float, 2>> MatrixHoles(int32_t n, float x, float y, float d2,
                                                float d3) const {
    if (n <= 0) return {};
    if (g_.Method == 5) {
      if (n == 1) return {{x, y}};
      if (n == 2) return {{x, y}, {x + d2, y - d3}};
      return {{x, y}, {x, y - 2 * d3}, {x + d2, y - d3}};
    }
    switch (std::min(n, 6)) {
      case 1: return {{x, y}};
      case 2: return {{x - d2, y + d3}, {x + d2, y - d3}};
      case 3: return {{x - d2, y + d3}, {x - d2, y - d3}, {x + 2 * d2, y}};
      case 4: return {{x - d2, y + d3}, {x + d2, y + d3}, {x - d2, y - d3}, {x + d2, y - d3}};
      case 5:
        return {{x - d2, y + d3}, {x + d2, y + d3}, {x, y}, {x - d2, y - d3}, {x + d2, y - d3}};
      default:
        return {{x - d2, y + d3}, {x + d2, y + d3}, {x, y},
                {x - d2, y - d3}, {x + d2, y - d3}, {x + 2 * d2, y}};
    }
  }

  float DitherLevel(float v) const {
    // Scales the darkness to a table index: 0 gives 0, HalfCell gives 9999. The clamp keeps
    // rounding from reaching outside that range.
    const double k = std::clamp(std::nearbyint(double(v) / g_.HalfCell * 9999.0), 0.0, 9999.0);
    float t = gradation_.Heights[size_t(k)];
    // Inversion comes before the brightness, so a positive brightness reduces the holes in
    // inverted pictures too. A level of 0.6 with brightness 0.1 ends at 0.5.
    if (invert_) t = 1.0f - t;
    return t - brightness_;
  }

  void PlaceDither(const TOrder& order, int32_t n, float x, float y) {
    static constexpr std::array<std::array<float, 2>, 4> kSigns = {
        {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
    // Successive cells take the four mirror images of the pattern in turn, so equal grey values
    // don't repeat the same figure side by side.
    const auto [sx, sy] = kSigns[size_t(mirror_)];
    mirror_ = (mirror_ + 1) % 4;
    n = std::min<int32_t>(n, int32_t(order.size()));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < n; ++i) {
      // Two separate statements fix which number goes to X. Within one argument list the order
      // would be unspecified, and a fixed seed might not give fixed holes.
      const float r1 = unit(random_);
      const float r2 = unit(random_);
      const auto& p = order[size_t(i)];
      // The scatter moves a hole by up to scatter_ hole spacings either way: with 0.5 and a draw
      // of 0.75 the shift is 2 * 0.5 * 0.75 - 0.5 = 0.25 spacings.
      Dot(x + (p[0] * sx + 2 * scatter_ * r1 - scatter_) * g_.SubX,
          y + (p[1] * sy + 2 * scatter_ * r2 - scatter_) * g_.SubY);
    }
  }

  void SampleDensityRow(float y) {
    if (rowsInBand_ > 0) {
      const int64_t white = int64_t(h_.MaxHeight) * rowsInBand_;
      int64_t acc = 0;
      const int32_t columns = int32_t(sums_.size());
      int32_t i = forward_ ? 0 : columns - 1;
      const int32_t end = forward_ ? columns : 0;
      const int32_t stepDir = forward_ ? 1 : -1;
      while (i != end) {
        // A dot is due once more darkness has gathered than two fully black columns hold. With
        // MaxHeight 100 and 4 rows, white is 400: black columns add 400 each, so the third passes
        // 800, while columns of half height need five. The excess is dropped, and the same column
        // is then taken up with an empty sum.
        if (acc > 2 * white) {
          Dot(float(i) * h_.CellX, y);
          DrawRasterDotPreview(float(i) * h_.CellX, y, 1);
          acc = 0;
          continue;
        }
        acc += white - sums_[size_t(i)];
        i += stepDir;
      }
    }
    forward_ = !forward_;
  }

  const TRasterSettings& s_;
  const TRasterGrid g_;
  const TReliefHeader h_;
  TPathBuffer& out_;
  std::vector<int64_t> sums_;
  int32_t rowsInBand_ = 0;
  std::vector<float> samples_;
  bool forward_ = true;
  bool penUp_ = true;
  int32_t mirror_ = 0;
  TProfileTableRec gradation_;
  std::mt19937 random_;
  float clearance_ = 0, scatter_ = 0, brightness_ = 0;
  bool invert_ = false;
  int16_t threshold_ = 0;
};

void PutHeader(TPathBuffer& out, const TReliefHeader& h, const TRasterGrid& g,
               const TRasterSettings& s) {
  out.Put(1, 0, 0, 0);
  // The picture's extent and the greatest depth, that of a completely dark cell.
  out.Put(5, float(h.Columns) * h.CellX, float(h.Rows) * h.CellY, g.HalfCell * g.Cotangent);
  out.Put(6, 1.0f, 0, 0);
  out.Put(7, 1.0f, 0, 0);
  out.Put(150, 2.0f, s.GetFloat(raster_field::kTipWidth), s.GetFloat(raster_field::kFlankAngle));
  out.PutRecord(RawZRecord(151, 0, 0, 8388608));
  out.PutRecord(TextRecord(152, "Stipplora2"));
  char pitch[32];
  // Padded to eight characters, so 0.8 becomes three blanks and 0.800; the cut below keeps longer
  // numbers to eight as well.
  std::snprintf(pitch, sizeof pitch, "%8.3f", double(g.Pitch));
  out.PutRecord(TextRecord(153, std::string(pitch).substr(0, 8)));
  out.Put(154, 0, 0, 0);
  out.Put(155, 0, 0, 5.0f);
  out.Put(156, 5.0f, s.GetFloat(raster_field::kHoleDepth), s.GetFloat(raster_field::kClearance));
  out.Put(157, 30000.0f, 0, 1.0f);
}

}  // namespace

TRasterGrid RasterGridOf(const TRasterSettings& s) {
  TRasterGrid g;
  g.Method = s.GetInt16(raster_field::kMethod);
  if (g.Method < 1 || g.Method > 10) g.Method = 1;
  const double a = double(s.GetFloat(raster_field::kFlankAngle)) * kPi / 180.0;
  // Infinite at an angle of 0, so callers check the angle before using the grid.
  g.Cotangent = float(std::cos(a) / std::sin(a));
  const float tip = s.GetFloat(raster_field::kTipWidth);
  const float density = 1.0f + s.GetFloat(raster_field::kDitherDensity);
  // The base spacing for holes: the widening of the cone at hole depth plus the tip width. Depth
  // 0.5, 45 degrees and tip 0.1 give 0.6.
  const float r = s.GetFloat(raster_field::kHoleDepth) / g.Cotangent + tip;
  switch (g.Method) {
    case 5: g.HalfCell = 1.55f * r; break;
    case 6: g.HalfCell = 2.4f * r; break;
    case 7: g.HalfCell = 0.9f * r; break;
    case 8: g.HalfCell = 1.5f * r * density; break;
    case 9: g.HalfCell = 2.0f * r * density; break;
    case 10: g.HalfCell = 2.5f * r * density; break;
    default:
      // Rounding to a whole factor: 6.25 with a tip of 0.1 counts as 6 and gives a half cell of
      // about 0.245.
      g.HalfCell = float(std::sqrt(std::nearbyint(double(s.GetFloat(raster_field::kCellFactor)))) *
                         tip);
      // The extra depth is a percentage on the cotangent, so it deepens the cuts without widening
      // the cells: 10 makes them 1.1 times as deep.
      g.Cotangent *= 1.0f + s.GetFloat(raster_field::kExtraDepth) / 100.0f;
      break;
  }
  g.Pitch = 2.0f * g.HalfCell;
  switch (g.Method) {
    case 5: g.SubX = g.Pitch / 2; g.SubY = g.Pitch / 3; break;
    case 6: g.SubX = g.Pitch / 4; g.SubY = g.Pitch / 3; break;
    case 8:
    case 9:
    // The spacing that fits 3, 4 or 5 holes across the pitch of methods 8, 9 and 10. The density
    // setting stretches cell and spacing alike, so a positive value sets the holes further apart.
    case 10: g.SubX = g.SubY = r * density; break;
    default: g.SubX = g.SubY = g.Pitch; break;
  }
  return g;
}

bool BuildRasterEngravingPath(const std::string& pathFile, const TRasterSettings& s) {
  // Clearing comes before creating, because the path may itself be a layer file, as in
  // RasterEngraveCommand. A build refused further down leaves an empty path file.
  ClearToolpathLayerFiles();
  CreateEmptyFile(pathFile);
  const float angle = s.GetFloat(raster_field::kFlankAngle);
  // Written as a negated range so that a value that is not a number is refused too.
  if (!(angle > 0.0f && angle < 90.0f)) {
    ShowError(kTextBadValues);
    return false;
  }
  const TRasterGrid g = RasterGridOf(s);
  // A pitch this small would never end a cell.
  if (!(g.HalfCell >= 0.0005f) || !std::isfinite(g.HalfCell)) {
    ShowError(kTextBadValues);
    return false;
  }
  TFileVar relief;
  TReliefHeader h{};
  if (!OpenByteFile(relief, CurrentReliefName(), 0)) return false;
  if (!ReadExactly(relief, &h, sizeof h)) {
    Close(relief);
    return false;
  }
  if (h.Columns > kMaxEngraveColumns) {
    Close(relief);
    ShowError(uint16_t(kTextTooManyColumns));
    return false;
  }
  TPathBuffer out(pathFile);
  PutHeader(out, h, g, s);
  // A flat relief has no range to divide by in Darkness; its path consists of the header records
  // only, and the call still succeeds.
  const bool flat = h.MaxHeight == h.MinHeight;
  if (!flat && h.CellX > 0 && h.CellY > 0) {
    TEngraver engraver(s, g, h, out);
    std::vector<int16_t> row(h.Columns);
    double lowerBound = g.Pitch;
    const double height = double(h.Rows) * h.CellY;
    int32_t o = 0;
    OpenProgressBar(h.Rows);
    for (;;) {
      // Tested before a row is read, so a row beyond the boundary goes to the next band. If rows
      // are taller than the pitch, several bands may close in succession. As with the columns,
      // rows after the last closed band give no path.
      if (double(o) * h.CellY > lowerBound) {
        // Row 0 lies at the top, so Y falls from band to band: at a height of 10 and a pitch of
        // 0.8 the first band is at 9.6, the second at 8.8.
        engraver.WriteBand(float(height - (lowerBound - g.HalfCell)));
        lowerBound += g.Pitch;
        continue;
      }
      if (o >= h.Rows || !ReadExactly(relief, row.data(), uint32_t(row.size()) * 2)) break;
      AdvanceProgressBar(o);
      engraver.AddRow(row.data());
      ++o;
      // Stopping keeps the bands written so far; the result depends only on whether the file took
      // all blocks.
      if (CheckEscAbort()) break;
    }
  }
  // The last, partly filled block is still in memory, and Whole can't judge it until it has been
  // written.
  out.Flush();
  Close(relief);
  if (!out.Whole()) ShowError(kWriteErrorText);
  return out.Whole();
}

bool RasterEngraveCommand(uint8_t kind) {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return false;
  }
  SetViewAndRedraw(CurrentReliefName(), StoredView, 7);
  TRasterSettings s = ReadRasterSettings();
  uint8_t exitState = 2;
  if (kind == 0) {
    StipploraDialog(s, exitState);
  } else {
    DitherDialog(s, exitState);
  }
  // Cancelling leaves both the stored settings and the existing layer files untouched. After OK
  // the settings are stored before the build, so they are kept even if the build is refused.
  if (exitState == 3) return false;
  WriteRasterSettings(s);
  std::string layer;
  ToolpathLayerFileName(0, layer);
  return BuildRasterEngravingPath(layer, s);
}

}  // namespace zarn
