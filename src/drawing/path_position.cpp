/*
 * Turns toolpath records and one picked point into a marked position and a line of text.
 * ShowPathPosition joins its sources into a scratch file and hands over only that file's name;
 * PositionReadout loads it again, so it serves equally for another element file.
 * PathPositionBetween does the arithmetic and the wording and draws nothing.
 */
#include "drawing/path_position.h"

#include <cmath>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/point_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

// The picked point's distances to the two ends set the division, not the foot of a perpendicular.
// With A at (0,0), B at (4,0) and the pick at (0,3), the distances are 3 and 5, t is 3/8 and X
// becomes 1.5.
void PathPositionBetween(const TElementRec& a, const TElementRec& b, float pickX, float pickY,
                         TElementRec& position, std::string& text) {
  const double da = std::hypot(double(pickX) - a.X, double(pickY) - a.Y);
  const double db = std::hypot(double(pickX) - b.X, double(pickY) - b.Y);
  // Both distances are zero only when A, B and the pick coincide; t = 0 then gives A instead of
  // dividing by zero.
  const double t = da + db > 0 ? da / (da + db) : 0.0;
  position = TElementRec{b.Op, float(a.X + (b.X - a.X) * t), float(a.Y + (b.Y - a.Y) * t),
                         float(a.Z + (b.Z - a.Z) * t)};
  std::string x, y, z;
  RealToText(0, 3, x, position.X);
  RealToText(0, 3, y, position.Y);
  if (a.Op == kOpDraw && b.Op == kOpDraw) {
    text = GetText(10423, -12) + ": X=" + x + " Y=" + y;
  } else {
    RealToText(0, 3, z, position.Z);
    text = GetText(10424, -12) + ": X=" + x + " Y=" + y + " Z=" + z;
  }
}

void ShowPathPosition(bool selectionOnly) {
  HideCursor();
  const std::string target = WorkFolder + kPathPositionFileName;
  std::vector<std::string> sources;
  if (selectionOnly) {
    sources.push_back(SelectionFilePath());
  } else {
    uint8_t section[107];
    ReadSection(7, section, sizeof section);
    std::string name;
    for (int16_t i = 0; i <= 15; ++i) {
      // Bytes 54 to 69 of the section hold one flag for each of the 16 layers; zero leaves the
      // layer out.
      if (section[54 + i] == 0) continue;
      ToolpathLayerFileName(i, name);
      if (FileExists(name)) sources.push_back(name);
    }
  }
  TElementArray all;
  std::vector<TElementRec> records;
  SetWriteMode(platform::kRop2CopyPen);
  SetFillStyle(1, 12);
  for (const std::string& name : sources) {
    TElementArray a;
    LoadElementArray(name, a);
    for (int32_t i = 0; i < a.Count; ++i) {
      const TElementRec& r = a.Records[i];
      // Kept before the view test, so points outside the view are not lit but still take part in
      // the search.
      records.push_back(r);
      if ((r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) && ViewOutcode(r.X, r.Y) == 0) {
        int32_t sx = 0, sy = 0;
        WorldToScreen32(sx, sy, r.X, r.Y);
        DrawFilledRect(sx, sy, sx, sy);
      }
    }
  }
  all.Count = all.Capacity = int32_t(records.size());
  all.Records.reset(new TElementRec[records.size() + 1]);
  for (size_t i = 0; i < records.size(); ++i) all.Records[i] = records[i];
  uint32_t written = 0;
  SaveElementArray(target, all, written);
  PositionReadout(target);
}

void PositionReadout(const std::string& name) {
  TElementArray a;
  LoadElementArray(name, a);
  if (a.Count <= 0) return;
  TProfilePointRec pick{};
  InputPoint(GetText(631, -39), pick);
  if (pick.Op == 0 || pick.Op == 255) return;
  // The search overwrites its point, so it gets a copy; the original pick is needed below for the
  // distances.
  TProfilePointRec found = pick;
  int32_t index = 0;
  NearestInElementArray(a.Records.get(), a.Count, found, kNearestSegment, index);
  // The index names the segment's end record and its start is the one before, so index 0 has no
  // segment.
  if (found.Op == 0 || index < 1 || index >= a.Count) return;
  const TElementRec& ra = a.Records[index - 1];
  const TElementRec& rb = a.Records[index];
  SetWriteMode(platform::kRop2CopyPen);
  SetColor(2);
  DrawMarker(1, ra.X, ra.Y);
  SetColor(13);
  DrawMarker(4, rb.X, rb.Y);
  TElementRec position{};
  std::string text;
  PathPositionBetween(ra, rb, pick.X, pick.Y, position, text);
  SetColor(12);
  DrawMarker(2, position.X, position.Y);
  WriteStatusLine(2, text, kStatusWhite, kStatusBlack);
}

}  // namespace zarn
