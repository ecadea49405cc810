/*
 * Labels the objects of the sorted object file in the drawing view. DrawObjectNumberOverlay clears
 * the pending flag, redraws if the settings ask for it, then has ReadObjectList scan the file and
 * passes the entries to LabelObject in file order. The text comes from ObjectLabelText and its
 * place from ObjectLabelAnchor. The overlay passes kind 0, so it shows numbers; names appear for
 * callers that pass kind 1.
 */
#include "machining/object_overlay.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

uint8_t ObjectOverlayPending = 0;
TObjectOverlaySettings ObjectOverlaySettings;

namespace {

constexpr int32_t kHeadRecords = 7;

// The name in the 36 bytes behind the ops of head records 4-6.
std::string ObjectName(const TElementRec (&head)[kHeadRecords]) {
  // The three records must carry these ops in exactly this order; otherwise the object has no
  // name.
  if (head[3].Op != '_' || head[4].Op != '^' || head[5].Op != ']') return "";
  char bytes[36];
  for (int k = 0; k < 3; ++k) {
    uint8_t raw[kElementRecSize];
    EncodeElementRec(head[3 + k], raw);
    // Byte 0 of the encoded record is left out, so three records give 3 x 12 = 36 bytes of text.
    std::memcpy(bytes + 12 * k, raw + 1, 12);
  }
  // A name that fills all 36 bytes has no zero behind it, so the length limit has to be tested
  // before the byte.
  size_t n = 0;
  while (n < sizeof bytes && bytes[n] != 0) ++n;
  return std::string(bytes, n);
}

}  // namespace

void ReadObjectList(const std::string& file, std::vector<TOverlayObjectRec>& list) {
  list.clear();
  TFileVar f;
  Assign(f, file);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  const int32_t size = FileSize(f);
  int32_t position = 0;
  // The limit leaves room for a whole head: with 20 records the last position tried is 13. A file
  // of fewer than 7 records gives a negative limit and an empty list.
  while (int32_t(list.size()) < kMaxOverlayObjects && position <= size - kHeadRecords) {
    TElementRec head[kHeadRecords];
    Seek(f, position);
    uint16_t got = 0;
    BlockRead(f, head, kHeadRecords, got);
    if (got < kHeadRecords) break;
    if (head[0].Op != 'a') {
      position += 8;
      continue;
    }
    // A negative content count from a damaged file counts as none.
    const int32_t content = std::max(std::bit_cast<int32_t>(float(head[2].X)), 0);
    TOverlayObjectRec o;
    o.Position = position;
    // The sum is made in 64 bits because a huge content count plus 7 would overflow. The result is
    // at least 7, so the scan moves forward with each object; a count of 13 gives a length of 20.
    o.Length = int32_t(std::min<int64_t>(int64_t(content) + kHeadRecords, int64_t(size)));
    o.BoxMin = head[0];
    o.BoxMax = head[1];
    o.Head3 = head[2];
    o.Name = ObjectName(head);
    o.Reference = head[6];
    list.push_back(o);
    position += o.Length;
  }
  Close(f);
}

std::string ObjectLabelText(int32_t index, uint8_t kind, const TOverlayObjectRec& object) {
  if (kind == 1) return object.Name;
  std::string text = std::to_string(index + 1);
  // Index 11 gives "12" and is padded to "012"; index 999 gives "1000" and stays as it is.
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

void ObjectLabelAnchor(const TOverlayObjectRec& o, float& x, float& y) {
  const float lx = o.BoxMin.X, ly = o.BoxMin.Y, hx = o.BoxMax.X, hy = o.BoxMax.Y;
  const float px[5] = {lx, hx, hx, lx, lx};
  const float py[5] = {ly, ly, hy, hy, ly};
  const PointXY centre((lx + hx) / 2, (ly + hy) / 2);
  x = 10000;
  y = 10000;
  for (int i = 0; i < 5; ++i) {
    float qx = px[i], qy = py[i];
    RotatePointAbout(qx, qy, centre, o.Head3.Z);
    // The smallest x and y may come from different corners. A box from (0,0) to (4,2) turned a
    // quarter about (2,1) spans (1,-1) to (3,3), so the anchor is (1,-1).
    x = std::min(x, qx);
    y = std::min(y, qy);
  }
}

void LabelObject(int32_t index, const TOverlayObjectRec& o, uint8_t kind) {
  float x = 0, y = 0;
  ObjectLabelAnchor(o, x, y);
  const std::string text = ObjectLabelText(index, kind, o);
  SetColorMode(platform::kRop2CopyPen, 10);
  // The corner marker uses the box as stored, without its rotation, while the label follows the
  // rotated box. The centre is the same for both.
  switch (ObjectOverlaySettings.MarkerMode) {
    case 1: DrawMarker(3, o.BoxMin.X, o.BoxMin.Y); break;
    case 2: DrawMarker(3, (o.BoxMin.X + o.BoxMax.X) / 2, (o.BoxMin.Y + o.BoxMax.Y) / 2); break;
    case 3: DrawMarker(3, o.Reference.X, o.Reference.Y); break;
    default: break;
  }
  DrawWorldLabel(text, 13, 0, x, y);
}

void DrawObjectNumberOverlay() {
  ObjectOverlayPending = 0;
  if (ObjectOverlaySettings.RedrawMode == 1) RedrawDrawing(kObjectSortFileName, kViewFileOnGrid);
  if (ObjectOverlaySettings.RedrawMode == 2)
    RedrawDrawing(kObjectSortFileName, kViewToolPreviewOnGrid);
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  for (size_t i = 0; i < list.size(); ++i) LabelObject(int32_t(i), list[i], 0);
}

}  // namespace zarn
