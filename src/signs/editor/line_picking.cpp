#include "signs/editor/line_picking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kXor = platform::kRop2XorPen;
constexpr int16_t kMarkColour = 12;
constexpr float kOnLine = 0.001f;

// The file name as given, or inside the work folder when it names no folder.
std::string WorkPath(const std::string& name) {
  return name.find('/') == std::string::npos ? WorkFolder + name : name;
}

// Appends the points of a frame arc after its start point: the inner
// points at 1/l radians and the end, or only the midpoint and the end when
// the sweep holds 2 steps or fewer.
void AppendArc(std::vector<TFramePoint>& out, float radius, float start, float sweep,
               TFramePoint from, float scale) {
  const double cx = from.X - double(radius) * std::cos(start);
  const double cy = from.Y - double(radius) * std::sin(start);
  const double upper = std::max(4.0, double(ArcStepMax));
  const double l = std::clamp(std::fabs(double(radius)) * double(scale) / 40.0, 4.0, upper);
  auto at = [&](double a) {
    out.push_back(TFramePoint{float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))});
  };
  const double t = std::fabs(double(sweep) * l);
  if (t > 2.0) {
    const double step = (sweep < 0 ? -1.0 : 1.0) / l;
    const int64_t inner = int64_t(std::nearbyint(t)) - 1;
    for (int64_t i = 1; i <= inner; ++i) at(start + double(i) * step);
  } else {
    at(start + sweep / 2.0);
  }
  at(double(start) + sweep);
}

bool LeftButtonGiven(const TProfilePointRec& point) { return point.Op == kPointGiven; }

}  // namespace

float& SignTextDistance(TDrawingHeaderRec& header) { return header.Reserved169; }

std::vector<TFramePoint> FrameOutlinePolygon(const TTextFrameRec& frame, float scale) {
  std::vector<TFramePoint> out;
  const TFramePoint* k = frame.Corners;
  if (frame.ArcFlag) {
    out.push_back(k[0]);
    AppendArc(out, frame.Radius1, frame.Start1, frame.Sweep1, k[0], scale);
    out.push_back(k[2]);
    AppendArc(out, frame.Radius2, frame.Start2, frame.Sweep2, k[2], scale);
    out.push_back(k[0]);
    return out;
  }
  for (int i : {0, 1, 2, 3, 0}) out.push_back(k[i]);
  return out;
}

bool PointInPolygon(const std::vector<TFramePoint>& polygon, float x, float y) {
  // A vertex at the ray's height would count twice or not at all.
  for (int tries = 0; tries < 10; ++tries) {
    const bool onVertex = std::any_of(polygon.begin(), polygon.end(), [&](const TFramePoint& p) {
      return std::fabs(p.Y - y) < 1e-5f;
    });
    if (!onVertex) break;
    y += 2e-5f;
  }
  bool inside = false;
  for (size_t i = 1; i < polygon.size(); ++i) {
    const TFramePoint a = polygon[i - 1];
    const TFramePoint b = polygon[i];
    if ((a.Y > y) == (b.Y > y)) continue;
    const double cross = a.X + (double(y) - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
    if (cross > x) inside = !inside;
  }
  return inside;
}

int16_t FindTextLineAt(const std::string& fileName, int16_t layer, const TProfilePointRec& point) {
  const std::vector<uint8_t> bytes = ReadFileBytes(WorkPath(fileName));
  if (bytes.size() < size_t(kSignHeaderSize)) return 0;
  TDrawingHeaderRec header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const int16_t stored = header.LineCount;
  const int16_t count = std::clamp<int16_t>(stored, 0, kMaxTextLines);
  for (int16_t n = 1; n <= count; ++n) {
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
    if (at + size_t(kTextLineSize) > bytes.size()) break;
    TTextLineRec line;
    std::memcpy(&line, bytes.data() + at, sizeof line);
    SanitizeTextLine(line);
    if (layer >= 0 && line.Layer != layer) continue;
    TTextFrameRec frame{};
    TextLineFrame(header, line, frame, false, platform::kRop2CopyPen, 0);
    if (PointInPolygon(FrameOutlinePolygon(frame, ScaleX), point.X, point.Y)) return n;
  }
  return 0;
}

void WaitAndFindTextLine(const std::string& fileName, int16_t& lineNumber,
                         TProfilePointRec& point) {
  do {
    PollInput();
  } while (MouseButtonState == kButtonNone);
  if (MouseButtonState == kButtonRight) {
    lineNumber = -1;
    return;
  }
  point = MouseWorld;
  point.Op = 0;
  lineNumber = FindTextLineAt(fileName, -1, point);
}

void InputSnappedPoint(TProfilePointRec& point) {
  ShowInputPrompt(GetText(kTextPlacePoint, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  std::string text;
  TProfilePointRec shown{0, 0.0f, 0.0f};
  bool marked = false;
  SetColorMode(kXor, kMarkColour);
  do {
    StatusInputStep(text);
    TProfilePointRec snapped = MouseWorld;
    SnapToHelpLines(snapped);
    if (!marked || snapped.X != shown.X || snapped.Y != shown.Y) {
      SetColorMode(kXor, kMarkColour);
      if (marked) DrawMarker(12, shown.X, shown.Y);
      shown = snapped;
      DrawMarker(12, shown.X, shown.Y);
      marked = true;
    }
  } while (MouseButtonState == kButtonNone);
  SetColorMode(kXor, kMarkColour);
  if (marked) DrawMarker(12, shown.X, shown.Y);
  ResetWriteMode();

  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  point = shown;
  if (count == 2) {
    point.X = typed[0].X;
    point.Y = typed[0].Y;
  }
  point.Op = MouseButtonState == kButtonRight ? kPointCancelled : kPointGiven;
  ClearStatusLine();
}

bool PickContourBox(TBoxRec& box) {
  TProfilePointRec point{0, 0.0f, 0.0f};
  InputPoint(GetTextRaw(kTextPickObject), point);
  if (!LeftButtonGiven(point)) return false;
  const std::string selection = SelectionFilePath();
  CreateEmptyFile(selection);
  SelectionActive = 0;
  if (IsCtrlUp()) {
    std::string layerFile;
    CurrentLayerFileName(layerFile);
    PickContour(layerFile, point, kPickSegmentRule, SelectionActive);
  } else {
    // The nearest contour over all layers; the current layer stays.
    int16_t best = -1;
    float bestDistance = kNoPickDistance;
    for (int16_t n = 0; n <= HighestLayer && n < kLayerTableSize; ++n) {
      std::string name;
      LayerFileName(n, name);
      int32_t index = 0;
      float distance = kNoPickDistance;
      NearestSegmentDistance(name, point, index, distance);
      if (index > 0 && distance < bestDistance) {
        bestDistance = distance;
        best = n;
      }
    }
    if (best >= 0) {
      std::string name;
      LayerFileName(best, name);
      PickContour(name, point, kPickSegmentRule, SelectionActive);
    }
  }
  if (SelectionActive != 0 && CountElementRecords(selection) > 0) {
    GetFileBox(selection, true, box);
    SelectionActive = 0;
    return true;
  }
  SelectionActive = 0;
  ShowError(kTextNoContourThere);
  return false;
}

uint8_t AlignmentAtContourLines(const TBoxRec& box, float distance, float x, float y) {
  const float midX = (box.Min.X + box.Max.X) / 2.0f;
  const float midY = (box.Min.Y + box.Max.Y) / 2.0f;
  auto on = [](float v, float line) { return std::fabs(v - line) <= kOnLine; };
  uint8_t horizontal = 12;
  if (on(x, box.Min.X - distance)) {
    horizontal = 18;
  } else if (on(x, midX)) {
    horizontal = 26;
  }
  uint8_t vertical = 64;
  if (on(y, midY)) {
    vertical = 128;
  } else if (on(y, box.Min.Y - distance)) {
    vertical = 192;
  }
  return uint8_t(horizontal + vertical);
}

}  // namespace zarn
