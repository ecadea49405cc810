/*
 * Takes one contour of the current layer into the selection file, gives its records to an edit,
 * and puts either the new records or the old contour back. PickSegmentForEdit opens such an edit;
 * ReplacePickedContour or PutPickedContourBack must close it, since a cut contour is held by the
 * selection meanwhile. The remaining functions follow the cursor with a rubber band, draw lines
 * and read typed values.
 */
#include "drawing/picked_contour.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/software_cursor.h"
#include "ui/element_display.h"
#include "geometry/basic_geometry.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

std::string CurrentLayerPath() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

std::string WorkFilePath(const char* name) { return WorkFolder + name; }

// A missing file gives an empty list, just as an empty one does, and trailing bytes too few for a
// whole record are ignored.
TRecordList ReadRecordFile(const std::string& name) {
  TRecordList records;
  if (!FileExists(name)) return records;
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  records.reserve(bytes.size() / kElementRecSize);
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    records.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return records;
}

bool WriteRecordFile(const std::string& name, const TRecordList& records) {
  TElementArray array;
  AllocElementArrayN(array, int32_t(records.size()));
  // A capacity below the count means the allocation failed; leaving here keeps the copy from
  // running past the array.
  if (array.Capacity < int32_t(records.size())) return false;
  std::copy(records.begin(), records.end(), array.Records.get());
  array.Count = int32_t(records.size());
  uint32_t written = 0;
  SaveElementArray(name, array, written);
  return written == records.size();
}

// Needs both a given point and the left button, so ending the input any other way counts as a
// refusal even if the point was filled in.
bool ClickedPoint(const std::string& prompt, TProfilePointRec& point) {
  point = TProfilePointRec{};
  InputPoint(prompt, point);
  return point.Op == kPointGiven && MouseButtonState == kButtonLeft;
}

TRecordList PickContourRecords(const TProfilePointRec& point, uint8_t flags) {
  uint8_t found = 0;
  PickContour(CurrentLayerPath(), point, flags, found);
  if (found == 0) {
    // The selection is emptied as well, so that it agrees with the empty list returned.
    EmptyPickedContour();
    return {};
  }
  return ReadRecordFile(SelectionFilePath());
}

// The search works on a copy and reports a miss through its Op; 0 is then returned, so callers can
// test the index alone.
int32_t NearestSegmentEnd(const TProfilePointRec& point) {
  TProfilePointRec p = point;
  int32_t k = 0;
  FileBoxFromArray(SelectionFilePath(), p, k, kNearestSegment);
  return p.Op == 0 ? 0 : k;
}

// The order matters: the old selection is settled before the pick reuses its file, and the undo
// copy is saved after the click, so a cancelled click saves none, but before the cut changes the
// layer. An empty result means there is nothing to put back; k can still be 0 with records
// present.
TRecordList PickSegmentForEdit(uint8_t deselectFlags, const std::string& prompt,
                               TProfilePointRec& click, int32_t& k) {
  k = 0;
  if (!DeselectAndCheck(deselectFlags)) return {};
  if (!ClickedPoint(prompt, click)) return {};
  SaveUndo(kUndoCurrentLayer);
  const TRecordList c = PickContourRecords(click, kPickSegmentRule | kPickCut);
  if (!c.empty()) k = NearestSegmentEnd(click);
  return c;
}

// Drawing the band twice in XOR removes it, so the calls must stay paired. For one cursor move
// they run draw, erase, draw, erase. On return v holds the last position followed, and the result
// is the button that ended the loop.
uint8_t FollowWithBand(PointXY a, PointXY b, PointXY& v, std::string& text, bool toB) {
  auto band = [&] {
    if (toB)
      DrawXorPolyline({a, v, b}, kEditMarkColour);
    else
      DrawXorPolyline({a, v}, kEditMarkColour);
  };
  band();
  do {
    SnapInputStep(text);
    const PointXY at(MouseWorld);
    if (!SamePoint(at, v)) {
      // Erases the band at the old v, so it must come before v changes.
      band();
      v = at;
      band();
    }
  } while (MouseButtonState == kButtonNone);
  band();
  return MouseButtonState;
}

void EmptyPickedContour() { DropSelection(); }

void PutPickedContourBack() {
  // Through the give-back, whose mark lets a start cut a torn append off;
  // a contour that cannot go back stays selected rather than being lost.
  SelectionActive = 1;
  ReturnSelectionTo(CurrentLayerPath());
}

bool ReplacePickedContour(const TRecordList& records) {
  const std::string rebuilt = WorkFilePath(kRebuiltContourFile);
  TBytesStamp stamp;
  // The new contour is written out whole and stamped before the layer is touched; a failure up to
  // here costs only the scratch file, and the old contour goes back.
  if (!WriteRecordFile(rebuilt, records) || !StampLeadingBytes(rebuilt, -1, stamp)) {
    CreateEmptyFile(rebuilt);
    PutPickedContourBack();
    return false;
  }
  // The old contour erased first: the new one, which may share points with
  // it, is drawn by the append.
  HideCursor();
  DrawElementFile(SelectionFilePath(), platform::kRop2CopyPen, BackgroundColour, 0);
  ResetWriteMode();
  const std::string layer = CurrentLayerPath();
  const bool replaced = ReplaceSelectionBy(layer, stamp, [&] {
    return CopyComplete(rebuilt, layer, kCopyDraw, CurrentLayerColour());
  });
  // Emptied only now, because the append above reads from it; this happens whether or not the
  // replacement succeeded.
  CreateEmptyFile(rebuilt);
  if (!replaced) {
    PutPickedContourBack();
    return false;
  }
  return true;
}

void DrawXorPolyline(const std::vector<PointXY>& points, int16_t colour) {
  if (points.size() < 2 || DrawingState != 2) return;
  HideCursor();
  SetColorMode(platform::kRop2XorPen, colour);
  MoveToWorld(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
  // Without this reset, later drawing would go on in XOR mode.
  ResetWriteMode();
}

// Drawn with the copy pen, so unlike the XOR band a second call does not remove it.
void DrawSegment(PointXY a, PointXY b, int16_t colour) {
  if (DrawingState != 2) return;
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, colour);
  MoveToWorld(a.X, a.Y);
  LineToWorld(b.X, b.Y);
  ResetWriteMode();
}

// Returns how many values were read and keeps only the first of the parsed slots; empty text gives
// 0 and cleared values.
uint8_t TypedValues(const std::string& text, TProfilePointRec& values) {
  values = TProfilePointRec{};
  if (text.empty()) return 0;
  TPointTriple slots{};
  uint8_t count = 0;
  ParsePointText(text, slots, 0, count);
  values = slots[0];
  return count;
}

// Exactly two values are accepted: one or three typed numbers return false and leave the caller's
// point unchanged.
bool TypedPoint(const std::string& text, PointXY& point) {
  TProfilePointRec values{};
  if (TypedValues(text, values) != 2) return false;
  point = PointXY(values.X, values.Y);
  return true;
}

}  // namespace zarn
