#include "ui/element_display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "foundation/work_poll.h"
#include "ui/screen_palette.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t PenUpRun = 0;

namespace {

constexpr uint8_t kEscapeKey = 27;
constexpr uint16_t kDottedPattern = 0x3333;
constexpr int32_t kDeviceUserStyle = 4;
constexpr int32_t kDeviceSolidStyle = 0;
constexpr uint8_t kPatternHatched = 8;
// The frame file keeps at most this many records in one run.
constexpr int32_t kFrameRunMax = 5000;
// Fast-route pixels are kept within this range: far enough that the device
// clips every line exactly, near enough for any 32-bit arithmetic.
constexpr double kFarPixel = 1073741824.0;

// The pen-up run: the records of the open run. The storage is kept when the
// run is dropped, so that a drawing with many short runs does not allocate
// for each of them.
struct RunState {
  std::vector<TElementRec> records;
  bool open = false;
  int32_t count = 0;
};
RunState g_run;

// The run limit as the code uses it: the settings' value held to a range in
// which the buffers stay small and a full buffer always makes progress.
int32_t RunLimit() { return std::clamp<int32_t>(PolylineRunLimit, 2, 32767); }

void OpenRun() {
  g_run.open = true;
  g_run.count = 0;
  const size_t want = size_t(std::max(RunLimit() + 1, kFrameRunMax + 1));
  if (g_run.records.size() < want) g_run.records.resize(want);
}

void AppendToRun(const TElementRec& r) {
  if (size_t(g_run.count) >= g_run.records.size())
    g_run.records.resize(g_run.records.size() * 2 + 16);
  g_run.records[size_t(g_run.count)] = r;
  ++g_run.count;
}

// A buffer of the display that is shared between drawings. A drawing that
// starts while another is still running (a repaint during the Escape
// question) gets a buffer of its own instead of overwriting the running one.
template <typename T>
class SharedBuffer {
 public:
  explicit SharedBuffer(size_t size) {
    static std::vector<T> shared;
    static bool busy = false;
    if (!busy) {
      busy = true;
      busyFlag_ = &busy;
      if (shared.size() < size) shared.resize(size);
      data_ = shared.data();
    } else {
      own_.resize(size);
      data_ = own_.data();
    }
  }
  ~SharedBuffer() {
    if (busyFlag_ != nullptr) *busyFlag_ = false;
  }
  SharedBuffer(const SharedBuffer&) = delete;
  SharedBuffer& operator=(const SharedBuffer&) = delete;
  T* data() { return data_; }

 private:
  std::vector<T> own_;
  T* data_ = nullptr;
  bool* busyFlag_ = nullptr;
};

inline bool FinitePoint(const TElementRec& r) { return std::isfinite(r.X) && std::isfinite(r.Y); }

// The points of a curve record drawn from the pen at (x, y): op 13 an arc
// (X radius, Y start angle, Z sweep), op 20 with Z -1 a full ellipse whose
// start point the pen is on (X, Y the radii). Steps about four pixels long.
// Other records, and values that are not finite, give none.
const std::vector<TElementRec>& CurvePoints(const TElementRec& r, float x, float y) {
  static std::vector<TElementRec> points;
  points.clear();
  if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) return points;
  double rx = 0, ry = 0, start = 0, sweep = 0;
  if (r.Op == 13) {
    rx = ry = std::fabs(double(r.X));
    start = r.Y;
    sweep = r.Z;
  } else if (r.Op == 20 && r.Z == -1.0f) {
    rx = std::fabs(double(r.X));
    ry = std::fabs(double(r.Y));
    sweep = 2 * 3.14159265358979323846;
  } else {
    return points;
  }
  sweep = std::clamp(sweep, -2 * 3.14159265358979323846, 2 * 3.14159265358979323846);
  const double cx = x - rx * std::cos(start), cy = y - ry * std::sin(start);
  const double pixels = std::fabs(sweep) * std::max(rx, ry) * std::max(double(ScaleX), 0.0);
  const int steps = int(std::clamp(std::ceil(pixels / 4), 8.0, 720.0));
  for (int i = 1; i <= steps; ++i) {
    const double a = start + sweep * i / steps;
    points.push_back(TElementRec{kOpDraw, float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a)), 0});
  }
  return points;
}

// A draw whose rounded Z is -10001 or -10000 links two contours with the pen up.
inline bool IsPenUpLink(float z) {
  if (!(z > -10002.0f && z < -9999.0f)) return false;
  const float r = std::nearbyint(z);
  return r == float(kPenUpLinkZ1) || r == float(kPenUpLinkZ2);
}

inline int32_t FarPixel(double v) {
  v = std::nearbyint(v);
  if (!(v >= -kFarPixel)) return -int32_t(kFarPixel);
  if (v > kFarPixel) return int32_t(kFarPixel);
  return int32_t(v);
}

// The overlay points are held to the 16-bit range before they are rounded.
inline int32_t OverlayPixel(double v) {
  if (!(v >= -32768.0)) v = -32768.0;
  if (v > 32767.0) v = 32767.0;
  return int32_t(std::nearbyint(v));
}

bool EscapeConfirmed() {
  if (!KeyPressedDuringWork()) return false;
  if (ReadKey() != kEscapeKey) return false;
  SignalAttention();
  return AskExitDrawing();
}

// Layer record: the colour of the layer in X (0 to 50, lowered to the
// highest layer). Anything else leaves the colour as it is.
void ApplyLayerRecord(TElementRec& r, int16_t& colour) {
  if (!(r.X >= 0.0f && r.X <= 50.0f)) return;
  if (r.X > float(HighestLayer)) r.X = float(HighestLayer);
  colour = LayerColour(int16_t(std::nearbyint(r.X)));
  SetColor(colour);
}

void ApplyToolRecord(const TElementRec& r, int16_t& colour) {
  colour = ToolRecordColour(r);
  SetColor(colour);
}

// Each edge of the work area, in pixels from the drawing area's left and
// top edges, lies strictly within the fast-path limit.
bool WorkAreaFits(int32_t h) {
  const double limit = double(FastPathPixelLimit);
  auto within = [limit](double v) { return v > -limit && v < limit; };
  const double sx = ScaleX, sy = ScaleY;
  return within((double(WorkArea.Min.X) - ViewLeft) * sx) &&
         within((double(WorkArea.Max.X) - ViewLeft) * sx) &&
         within(h - (double(WorkArea.Min.Y) - ViewBottom) * sy) &&
         within(h - (double(WorkArea.Max.Y) - ViewBottom) * sy);
}

// --- The plain route ------------------------------------------------------------

struct PlainState {
  uint8_t flags = 0;
  int16_t colour = 0;
  bool firstTravel = true;
  int32_t runLimit = 0;
};

// Moves and pen-up links.
void PlainTravel(PlainState& s, const TElementRec& r) {
  if ((s.flags & kShowTravelMoves) == 0) {
    DrawElementRecord(r);
    return;
  }
  if (s.firstTravel) {
    s.firstTravel = false;
    MoveToWorld(r.X, r.Y);
    return;
  }
  SetColor(7);
  LineToWorld(r.X, r.Y);
  SetColor(s.colour);
  LastOp = 11;
}

void PlainBlock(PlainState& s, TElementRec* block, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    TElementRec& r = block[i];
    switch (r.Op) {
      case kOpDraw:
        if (!FinitePoint(r)) break;
        if (IsPenUpLink(r.Z)) {
          PlainTravel(s, r);
          break;
        }
        if (s.flags & kMarkDrawStarts) DrawMarker(11, PenX, PenY);
        LineToWorldOrDot(r.X, r.Y);
        if (g_run.open) {
          // A full run is drawn and the next one starts at its last point,
          // as the fast route does, so a long pen-up run stays dashed.
          if (g_run.count >= s.runLimit) {
            DrawPolylineBuffer(g_run.records.data(), g_run.count);
            g_run.records[0] = g_run.records[size_t(g_run.count - 1)];
            g_run.count = 1;
          }
          AppendToRun(r);
        }
        break;
      case kOpMove:
      case kOpMove3D:
        if (FinitePoint(r)) PlainTravel(s, r);
        break;
      case kOpDraw3D:
        if (!FinitePoint(r)) break;
        if (LastOp == 11 && r.X == PenX && r.Y == PenY)
          DrawMarker(PointSymbolMode >= 2 ? 7 : 11, r.X, r.Y);
        LastOp = 12;
        LineToWorld(r.X, r.Y);
        break;
      case 13:
      case 20:
        for (const TElementRec& p : CurvePoints(r, PenX, PenY)) LineToWorld(p.X, p.Y);
        break;
      case kOpLayer:
        if ((s.flags & kIgnoreLayerColours) == 0) ApplyLayerRecord(r, s.colour);
        break;
      case 151:
        if ((s.flags & kIgnoreToolColours) == 0) ApplyToolRecord(r, s.colour);
        break;
      default:
        break;
    }
  }
}

// --- The fast route -------------------------------------------------------------

// Whole runs as device polylines, relative to the drawing area and clipped
// by its viewport.
class FastRoute {
 public:
  FastRoute(uint8_t flags, int16_t colour, int32_t h)
      : flags_(flags),
        colour_(colour),
        h_(h),
        limit_(RunLimit()),
        buffer_(size_t(2 * (limit_ + 1))),
        points_(buffer_.data()) {}

  void Start() {
    MoveToWorld(0.0f, 0.0f);
    Restart(PixelX(0.0f), PixelY(0.0f));
  }

  void Block(TElementRec* block, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
      TElementRec& r = block[i];
      switch (r.Op) {
        case kOpDraw:
          if (!FinitePoint(r)) break;
          if (IsPenUpLink(r.Z)) {
            DrawPending();
            Restart(PixelX(r.X), PixelY(r.Y));
            SetPen(r, 11);
            break;
          }
          if (AtPenAfterMove(r))
            DrawMarker(PointSymbolMode == 0 ? 11 : (PenUpRun ? 10 : 7), r.X, r.Y);
          Append(r);
          break;
        case kOpMove:
        case kOpMove3D:
          if (!FinitePoint(r)) break;
          DrawPending();
          Restart(PixelX(r.X), PixelY(r.Y));
          SetPen(r, 11);
          PenUpRun = (r.Op == kOpMove && r.Z < 0.0f) ? 1 : 0;
          break;
        case kOpDraw3D:
          if (!FinitePoint(r)) break;
          if (AtPenAfterMove(r)) DrawMarker(PointSymbolMode < 2 ? 11 : 7, r.X, r.Y);
          Append(r);
          break;
        case 13:
        case 20:
          for (const TElementRec& p : CurvePoints(r, PenX, PenY)) Append(p);
          break;
        case kOpLayer:
          DrawPendingAndKeepLast();
          if ((flags_ & kIgnoreLayerColours) == 0) ApplyLayerRecord(r, colour_);
          break;
        case 151:
          DrawPendingAndKeepLast();
          if ((flags_ & kIgnoreToolColours) == 0) ApplyToolRecord(r, colour_);
          break;
        default:
          break;
      }
    }
  }

  void Finish() {
    DrawPending();
    count_ = 0;
    // The device's position moved under the world pen.
    MovePending = 1;
  }

 private:
  int32_t PixelX(float x) const { return FarPixel((double(x) - ViewLeft) * double(ScaleX)); }
  int32_t PixelY(float y) const {
    return FarPixel(double(h_) - (double(y) - ViewBottom) * double(ScaleY));
  }

  bool AtPenAfterMove(const TElementRec& r) const {
    return LastOp == 11 && r.X == PenX && r.Y == PenY;
  }

  // A draw step leaves the pen at its point, so that only a step of zero
  // length right after a move counts as a plunge.
  void Append(const TElementRec& r) {
    points_[size_t(2 * count_)] = PixelX(r.X);
    points_[size_t(2 * count_ + 1)] = PixelY(r.Y);
    ++count_;
    SetPen(r, 10);
    if (count_ >= limit_) DrawPendingAndKeepLast();
  }

  static void SetPen(const TElementRec& r, uint8_t op) {
    PenX = r.X;
    PenY = r.Y;
    LastOp = op;
  }

  void Restart(int32_t px, int32_t py) {
    points_[0] = px;
    points_[1] = py;
    count_ = 1;
  }

  void DrawPending() {
    if (count_ <= 1) return;
    SetDrawingViewPort();
    DrawPolyline(count_, points_);
    if (PenUpRun && CurrentColourNumber != BackgroundColour) {
      const int16_t keep = CurrentColourNumber;
      SetColor(BackgroundColour);
      SetLineStyle(kDeviceUserStyle, kDottedPattern, 1);
      DrawPolyline(count_, points_);
      SetLineStyle(kDeviceSolidStyle, 0xFFFF, 1);
      SetColor(keep);
    }
    SetFullViewPort();
  }

  void DrawPendingAndKeepLast() {
    if (count_ == 0) return;
    DrawPending();
    Restart(points_[size_t(2 * (count_ - 1))], points_[size_t(2 * (count_ - 1) + 1)]);
  }

  uint8_t flags_;
  int16_t colour_;
  int32_t h_;
  int32_t limit_;
  // Screen points of the pending polyline: x, y pairs.
  SharedBuffer<int32_t> buffer_;
  int32_t* points_;
  int32_t count_ = 0;
};

std::vector<int32_t> g_overlayPoints;

}  // namespace

// --- Whole files ------------------------------------------------------------------

void DrawElementFile(const std::string& name, int32_t mode, int16_t colour, uint8_t flags) {
  DropRunBuffer();
  if (name.empty() || name == WorkFolder) return;
  SetColorMode(mode, colour);
  SetFillStyle(kPatternHatched, colour);
  const int32_t h = ScreenBottom - ScreenTop;
  const bool fast = (flags & kNoFastRouteFlags) == 0 && WorkAreaFits(h);

  TFileVar file;
  Assign(file, name);
  Reset(file, uint32_t(kElementRecSize), 0);
  if (!file.IsOpen()) return;

  SharedBuffer<TElementRec> block(kElementBufferRecords);
  bool stopped = false;
  uint16_t n = 0;
  if (fast) {
    FastRoute route(flags, colour, h);
    route.Start();
    do {
      BlockRead(file, block.data(), kElementBlock, n);
      route.Block(block.data(), n);
      if (ViewInterrupt == 1 && EscapeConfirmed()) stopped = true;
    } while (n == kElementBlock && !stopped);
    route.Finish();
  } else {
    PlainState s;
    s.flags = flags;
    s.colour = colour;
    s.runLimit = RunLimit();
    MoveToWorld(0.0f, 0.0f);
    do {
      BlockRead(file, block.data(), kElementBlock, n);
      PlainBlock(s, block.data(), n);
      if (EscapeConfirmed()) stopped = true;
    } while (n == kElementBlock && !stopped);
  }
  Close(file);
  FlushPolylineBuffer();
  if (stopped && PendingErrorCode < 1) PendingErrorCode = 1;
}

// --- Record by record ---------------------------------------------------------------

void DrawElementRecord(const TElementRec& r) {
  if (!FinitePoint(r)) return;
  switch (r.Op) {
    case kOpDraw:
      if (!IsPenUpLink(r.Z)) {
        LineToWorldOrDot(r.X, r.Y);
        if (g_run.open) {
          if (g_run.count >= RunLimit()) {
            FlushPolylineBuffer();
            OpenRun();
          }
          AppendToRun(r);
        }
      } else {
        if (g_run.open && g_run.count > 1) {
          DrawPolylineBuffer(g_run.records.data(), g_run.count);
          g_run.count = 0;
          AppendToRun(r);
          PenUpRun = 1;
        }
        MoveToWorld(r.X, r.Y);
      }
      break;
    case kOpMove:
    case 28:
      FlushPolylineBuffer();
      MoveToWorld(r.X, r.Y);
      if (r.Z < 0.0f) {
        OpenRun();
        AppendToRun(r);
        PenUpRun = 1;
      } else {
        g_run.count = 0;
        PenUpRun = 0;
      }
      break;
    case kOpDraw3D:
      if (LastOp == 11) DrawMarker(11, r.X, r.Y);
      LastOp = 12;
      LineToWorld(r.X, r.Y);
      break;
    case 13:
    case 20:
      FlushPolylineBuffer();
      for (const TElementRec& p : CurvePoints(r, PenX, PenY)) LineToWorld(p.X, p.Y);
      g_run.count = 0;
      PenUpRun = 0;
      break;
    case kOpMove3D:
      FlushPolylineBuffer();
      MoveToWorld(r.X, r.Y);
      g_run.count = 0;
      PenUpRun = 0;
      break;
    default:
      break;
  }
}

void DrawElementSimple(const TElementRec& r) {
  if (!FinitePoint(r)) return;
  switch (r.Op) {
    case kOpDraw:
    case kOpDraw3D:
      LineToWorld(r.X, r.Y);
      break;
    case kOpMove:
    case kOpMove3D:
      MoveToWorld(r.X, r.Y);
      DropRunBuffer();
      break;
    case 13:
    case 20:
      for (const TElementRec& p : CurvePoints(r, PenX, PenY)) LineToWorld(p.X, p.Y);
      break;
    default:
      break;
  }
}

void FlushPolylineBuffer() {
  if (g_run.open && g_run.count > 1) DrawPolylineBuffer(g_run.records.data(), g_run.count);
  DropRunBuffer();
}

void DropRunBuffer() {
  g_run.open = false;
  g_run.count = 0;
}

void DrawPolylineBuffer(const TElementRec* records, int32_t count) {
  if (records == nullptr || count <= 0) return;
  SetDrawingViewPort();
  if (PenUpRun > 0 && CurrentColourNumber != BackgroundColour) {
    const double h = double(ScreenBottom - ScreenTop);
    g_overlayPoints.resize(size_t(2 * count));
    for (int32_t i = 0; i < count; ++i) {
      g_overlayPoints[size_t(2 * i)] = OverlayPixel((double(records[i].X) - ViewLeft) * ScaleX);
      g_overlayPoints[size_t(2 * i + 1)] =
          OverlayPixel(h - (double(records[i].Y) - ViewBottom) * ScaleY);
    }
    const int16_t keep = CurrentColourNumber;
    SetColor(BackgroundColour);
    SetLineStyle(kDeviceUserStyle, kDottedPattern, 1);
    DrawPolyline(count, g_overlayPoints.data());
    SetLineStyle(kDeviceSolidStyle, 0xFFFF, 1);
    SetColor(keep);
  }
  SetFullViewPort();
}

void DrawFrameFile() {
  TSearchRec found;
  const bool present = SearchFirst(kFrameFileName, kAttrArchive, found) == 0;
  SearchClose(found);
  if (!present) return;

  DropRunBuffer();
  g_run.count = 1;
  PenUpRun = 1;
  MoveToWorld(0.0f, 0.0f);
  TFileVar file;
  Assign(file, kFrameFileName);
  Reset(file, uint32_t(kElementRecSize), 0);
  if (!file.IsOpen()) {
    DropRunBuffer();
    return;
  }
  SharedBuffer<TElementRec> block(kElementBufferRecords);
  uint16_t n = 0;
  do {
    BlockRead(file, block.data(), kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec& r = block.data()[i];
      if (!FinitePoint(r)) continue;
      switch (r.Op) {
        case kOpDraw:
        case kOpDraw3D:
          LineToWorldOrDot(r.X, r.Y);
          if (g_run.open && g_run.count < kFrameRunMax) AppendToRun(r);
          break;
        case kOpMove:
        case kOpMove3D:
          FlushPolylineBuffer();
          MoveToWorld(r.X, r.Y);
          OpenRun();
          AppendToRun(r);
          break;
        default:
          break;
      }
    }
  } while (n == kElementBlock);
  Close(file);
  FlushPolylineBuffer();
}

bool RunBufferOpen() { return g_run.open; }
int32_t RunBufferCount() { return g_run.count; }

// --- Colours ------------------------------------------------------------------------

int16_t RgbToColourNumber(int32_t rgb) {
  switch (uint32_t(rgb)) {
    case 0x000000:
      return 0;
    case 0x800000:
      return 1;
    case 0x008000:
      return 2;
    case 0x808000:
      return 3;
    case 0x000080:
      return 6;
    case 0x800080:
      return 5;
    case 0xC0C0C0:
      return 7;
    case 0x808080:
      return 8;
    case 0xFF0000:
      return 9;
    case 0x00FF00:
      return 10;
    case 0xFFFF00:
      return 11;
    case 0x0000FF:
      return 12;
    case 0xFF00FF:
      return 13;
    case 0x00FFFF:
      return 14;
    default:
      return 15;
  }
}

int16_t ToolRecordColour(const TElementRec& record) {
  if (record.Op != 151) return 0;
  return RgbToColourNumber(ElementRecRawZ(record));
}

int16_t ContrastTextColour(int16_t layer) { return ToolNumberTextColour(LayerColour(layer)); }

int16_t ToolNumberTextColour(int16_t layerColour) {
  switch (layerColour) {
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
      return 274;
    default:
      return 15;
  }
}

bool AskExitDrawing() {
  return ShowMessageBox(GetProductName(), GetText(9919, -39), kMbYesNo | kMbIconWarning);
}

}  // namespace zarn
