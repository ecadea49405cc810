/*
 * Measures on the drawing by mouse: MeasurePoints between two picked points or from one point to
 * the edges of the work area, MeasureTape as a live line from a movable origin to the pointer. The
 * point marks, the cross and the tape line are drawn in XOR mode, so drawing one again with the
 * same coordinates and colour takes it off the screen. Each has to be redrawn before its points
 * change and once more at the end.
 */
#include "drawing/measuring.h"

#include <algorithm>

#include "drawing/contour_picking.h"
#include "drawing/selection.h"
#include "drawing/wide_lines.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/layer_panel.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;

void XorMark(const TElementRec& p) {
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MarkElementPoint(p, 4);
  SetWriteMode(platform::kRop2CopyPen);
}

std::string Four(float v) {
  std::string t;
  RealToText(0, 4, t, v);
  return t;
}

}  // namespace

// On true the mark is left on the screen, and the caller must call XorMark with the unchanged
// point to remove it; on false nothing was marked and point is as it was.
bool PickSnappedPoint(const std::string& prompt, TElementRec& point, uint8_t flags) {
  TProfilePointRec p{};
  InputPoint(prompt, p);
  if (p.Op == 0 || p.Op == 255) return false;
  point = TElementRec{p.Op, p.X, p.Y, 0};
  NearestRecordAllLayers(point, flags);
  XorMark(point);
  return true;
}

void WorkAreaReadout(const TElementRec& p, const TBoxRec& a, std::string& line1,
                     std::string& line2) {
  line1 = "X =" + Four(p.X) + "  Y =" + Four(p.Y) + "  Z =" + Four(p.Z);
  std::string first = GetText(2873, 3);
  first.erase(0, first.find_first_not_of(' '));
  // The distances run left, bottom, right, top: in an area from (0,0) to (300,200) the point
  // (100,50) gives 100, 50, 200 and 150. A point outside the area gives a negative distance.
  line2 = first + "=" + Four(p.X - a.Min.X) + " " + GetText(2874, 3) + "=" + Four(p.Y - a.Min.Y) +
          " " + GetText(2875, 3) + "=" + Four(a.Max.X - p.X) + " " + GetText(2876, 3) + "=" +
          Four(a.Max.Y - p.Y);
}

void MeasurePoints(uint8_t mode) {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
  if (!AnyLayerHasData(0)) {
    ShowError(kTextNoData);
    return;
  }
  std::string name;
  for (int16_t i = 0; i <= HighestLayer; ++i) {
    LayerFileName(i, name);
    if (LayerRecordCounts[i] > 0 && LayerVisible[i] != 0) ShowPathDirections(name, false);
  }
  // Mode 9 shows the split: bits 3 and 4 hold 1, which adds kNearestVisibleLayers, and the low
  // three bits hold 1, which goes into the flags and also picks the work-area branch below.
  const uint8_t flags = uint8_t(((mode >> 3) & 3) == 1 ? kNearestVisibleLayers : 0) | (mode & 7);
  if ((mode & 3) == 0) {
    TElementRec p{}, q{};
    if (PickSnappedPoint(GetTextRaw(11), p, flags)) {
      if (PickSnappedPoint(GetText(12, -39), q, flags)) {
        std::string text;
        SegmentReadoutText(p, q, text);
        WriteStatusLine(2, text, kStatusWhite, kStatusBlack);
        WaitKeyOrClick();
        XorMark(q);
      }
      XorMark(p);
    }
  } else {
    SetColorMode(platform::kRop2CopyPen, 12);
    DrawBox(WorkArea);
    TElementRec p{};
    if (PickSnappedPoint(GetTextRaw(32), p, flags)) {
      const TBoxRec& a = WorkArea;
      auto cross = [&] {
        SetColorMode(platform::kRop2XorPen, RubberBandColour);
        MoveToWorld(a.Min.X, p.Y);
        LineToWorld(a.Max.X, p.Y);
        MoveToWorld(p.X, a.Min.Y);
        LineToWorld(p.X, a.Max.Y);
        SetWriteMode(platform::kRop2CopyPen);
      };
      cross();
      std::string line1, line2;
      WorkAreaReadout(p, a, line1, line2);
      if (TextWidth(line2) < StatusLineWidth - 2) {
        WriteStatusLine(-1, line1, kStatusWhite, kStatusBlack);
        WriteStatusLine(2, line2, kStatusWhite, kStatusBlack);
      } else {
        SetColor(274);
        OutTextArialSized(4, 24, line1, 6, 12);
        OutTextArialSized(4, 40, line2, 6, 12);
      }
      WaitKeyOrClick();
      cross();
      XorMark(p);
      RequestRedraw(2);
    }
  }
  ClearStatusLine();
}

void MeasureTape() {
  uint8_t section[153];
  // The whole section is read here and written back at the end, so that only the origin's two
  // floats at 117 and 121 change in it.
  ReadSection(0, section, sizeof section);
  TElementRec r{10, LoadFloatLE(section + 117), LoadFloatLE(section + 121), 0};
  auto mark = [&] {
    SetColorMode(platform::kRop2XorPen, RubberBandColour);
    DrawMarker(2, r.X, r.Y);
    SetWriteMode(platform::kRop2CopyPen);
  };
  TElementRec c{10, MouseWorld.X, MouseWorld.Y, 0};
  auto line = [&] {
    SetColorMode(platform::kRop2XorPen, RubberBandColour);
    MoveToWorld(r.X, r.Y);
    LineToWorld(c.X, c.Y);
    SetWriteMode(platform::kRop2CopyPen);
  };
  size_t previous = 0;
  auto readout = [&] {
    std::string text;
    SegmentReadoutText(r, c, text);
    // Blanks cover the tail of a longer text before it: 27 characters after 30 get 3 blanks, and
    // previous stays 30.
    if (text.size() < previous) text.append(previous - text.size(), ' ');
    previous = text.size();
    WriteStatusLine(2, text, kStatusWhite, kStatusBlack);
  };
  mark();
  line();
  readout();
  std::string layer;
  CurrentLayerFileName(layer);
  for (;;) {
    PollInput();
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState == kButtonLeft) {
      line();
      TProfilePointRec p = MouseWorld;
      // With Shift held the click takes the pointer position as it is; otherwise a point is sought
      // in the current layer, and Op 0 falls back to the pointer.
      if (IsShiftUp()) {
        int32_t index = 0;
        FileBoxFromArray(layer, p, index, 0);
        if (p.Op == 0) p = MouseWorld;
      }
      // mark reads r when it is called, so the old origin must be erased before r moves.
      mark();
      r = TElementRec{10, p.X, p.Y, 0};
      c = r;
      mark();
      line();
      readout();
      WaitMouseRelease();
      continue;
    }
    if (MouseWorld.X != c.X || MouseWorld.Y != c.Y) {
      line();
      c = TElementRec{10, MouseWorld.X, MouseWorld.Y, 0};
      line();
      readout();
    }
  }
  line();
  mark();
  StoreFloatLE(section + 117, r.X);
  StoreFloatLE(section + 121, r.Y);
  WriteSection(0, section, sizeof section);
  WaitMouseRelease();
  RefreshStatusLine();
}

}  // namespace zarn
