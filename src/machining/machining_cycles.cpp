/*
 * Gives the selected contours their machining property and reads such a property back. A property
 * is a text record that begins with a keyword, followed by its numbers, and a contour refers to it
 * by the object number held in the Z of its records. The menu inspects the selection file, colours
 * its items by what is present and starts the chosen action. Cut-outs and pockets are first put
 * into one orientation, while drilling first shrinks each contour to its centre point; only then
 * is the marker or property written. The file walks share the global ElementBuffer, allocated
 * before and released after each walk.
 */
#include "machining/machining_cycles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "construct/parameter_dialog.h"
#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

// The values after the keyword when the record's line begins with it.
bool TakeKeyword(const TPropertyBuffer& buffer, const char* keyword, std::string& values) {
  values.clear();
  // The keyword must stand at the very start of the line; the same word further along does not
  // count.
  if (buffer.Line.rfind(keyword, 0) != 0) return false;
  FindPropertyValues(buffer, keyword, values);
  return true;
}

}  // namespace

// The numbers come back in stored order, so their meaning depends on the kind: the hole radius is
// the first value of BOHRUN and SPIRBO but the fourth of SENKUN. The order must stay in step with
// the text that EditDrillProperties builds.
void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth) {
  kind = kKindNone;
  first = second = third = fourth = 0;
  const int32_t n = ObjectNumberFromZ(z);
  // Only positive numbers name a property record. Zero and the negative markers leave with
  // kKindNone and all values 0.
  if (n <= 0) return;
  TPropertyBuffer buffer;
  ReadPropertyRecord(n, buffer);
  std::string values;
  if (TakeKeyword(buffer, "TASCHE", values)) {
    kind = kKindPocket;
    return;
  }
  if (TakeKeyword(buffer, "BOHRUN", values)) {
    kind = kKindDrill;
    first = TakeReal(values);
    return;
  }
  if (TakeKeyword(buffer, "SPIRBO", values)) {
    kind = kKindSpiralDrill;
    first = TakeReal(values);
    second = TakeReal(values);
    third = TakeReal(values);
    return;
  }
  if (TakeKeyword(buffer, "SENKUN", values)) {
    kind = kKindCountersink;
    first = TakeReal(values);
    second = TakeReal(values);
    third = TakeReal(values);
    fourth = TakeReal(values);
  }
}


// --- Centre points and point objects ---------------------------------------------------

namespace {

constexpr int16_t kDrillSection = 35;
constexpr uint16_t kDrillSectionSize = 85;
constexpr const char* kOrientedFile = "VekAR3.TMP";

// The extents of one contour being gathered.
struct ContourExtents {
  bool open = false;   // a move-to was seen
  bool points = false; // and at least one point
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  // The move-to point itself opens the box, so it counts towards the extents like the points that
  // follow.
  void Start(const TElementRec& r) {
    open = true;
    points = false;
    x1 = x2 = r.X;
    y1 = y2 = r.Y;
  }
  void Add(const TElementRec& r) {
    // Copies: the packed record's fields may not be bound to references.
    const float x = r.X, y = r.Y;
    points = true;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  // The centre point pair of a finished contour, when it has one.
  bool Finish(std::vector<TElementRec>& out) {
    // A move-to without points, or an extent that is not finite, yields nothing, so such a contour
    // vanishes from the output. Example: a move to (0, 0) with draws to (10, 0) and (10, 4) gives
    // the centre (5, 2).
    const bool valid = open && points && std::isfinite(x1) && std::isfinite(x2) &&
                       std::isfinite(y1) && std::isfinite(y2) && x1 <= x2 && y1 <= y2;
    // Cleared in every case, so a second call without a new Start adds nothing.
    open = false;
    if (!valid) return false;
    // The sum is formed in double, so two large float coordinates cannot overflow before they are
    // halved.
    const float cx = float((double(x1) + x2) / 2), cy = float((double(y1) + y2) / 2);
    out.push_back(TElementRec{kOpMove, cx, cy, 0});
    out.push_back(TElementRec{kOpDraw, cx, cy, 0});
    return true;
  }
};

}  // namespace

// Rewrites the file in place with separate read and write positions. The new records carry Z 0, so
// any object number is lost here and a property must be attached afterwards.
void ContoursToCentrePoints(const std::string& file) {
  DrawElementFile(file, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 2);
  if (h == 0) {
    AllocRecordBuffer(1, 0);
    return;
  }
  ContourExtents contour;
  std::vector<TElementRec> out;
  int32_t readAt = 0, writeAt = 0;
  // Writes what is pending; the output never overtakes the input read so
  // far (each contour gives two records for at least two it took).
  auto flush = [&] {
    size_t done = 0;
    while (done < out.size()) {
      // A chunk is limited to what ElementBuffer holds, since the records pass through it on their
      // way to the file.
      const uint16_t chunk = uint16_t(std::min<size_t>(out.size() - done, kElementBlock));
      std::copy_n(out.begin() + ptrdiff_t(done), chunk, ElementBuffer);
      SeekElementFile(h, writeAt);
      uint16_t written = 0;
      WriteElementRecords(h, chunk, written);
      writeAt += written;
      done += chunk;
    }
    out.clear();
  };
  uint16_t n = 0;
  do {
    // The seek is needed in each round because flush has left the file at the write position.
    SeekElementFile(h, readAt);
    ReadElementRecords(h, kElementBlock, n);
    readAt += n;
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec& r = ElementBuffer[i];
      if (r.Op == kOpMove) {
        // A new move-to is what ends the contour before it. Records other than moves and draws are
        // passed over and do not end it.
        contour.Finish(out);
        contour.Start(r);
      } else if (r.Op == kOpDraw && contour.open) {
        contour.Add(r);
      }
    }
    // Must wait until the whole block has been examined: flush copies its output into the same
    // ElementBuffer that the loop above reads from.
    flush();
  } while (n == kElementBlock);
  // The last contour has no move-to after it, so it is closed here.
  contour.Finish(out);
  flush();
  // Cuts off what remains of the longer old content. A file with one square of a move and four
  // draws shrinks from five records to two.
  SeekElementFile(h, writeAt);
  Truncate(ElementFiles[h]);
  CloseFile(h);
  AllocRecordBuffer(1, 0);
}

// A point object is a move-to followed by exactly one draw on the same spot, the form
// ContoursToCentrePoints writes. The result only tells whether the file holds more than one
// record; the number stays 0 when no point object has a property yet, which callers must treat as
// a normal case.
bool FindPointObject(const std::string& file, int32_t& number) {
  number = 0;
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(file, 1, h, 0);
  int64_t total = 0;
  if (h != 0) {
    // The last move-to and how many points followed it.
    TElementRec move{};
    // -1 means that no contour is open, so draws before the first move-to are not counted.
    int32_t pointsAfter = -1;
    TElementRec point{};
    auto closeOff = [&] {
      // Once a number is found it is kept, so the first point object with a property decides.
      if (number == 0 && pointsAfter == 1 && point.X == move.X && point.Y == move.Y) {
        const int32_t object = ObjectNumberFromZ(move.Z);
        if (object > 0) number = object;
      }
    };
    uint16_t n = 0;
    do {
      ReadElementRecords(h, kElementBlock, n);
      total += n;
      for (uint16_t i = 0; i < n; ++i) {
        const TElementRec& r = ElementBuffer[i];
        if (r.Op == kOpMove) {
          closeOff();
          move = r;
          pointsAfter = 0;
        } else if (r.Op == kOpDraw && pointsAfter >= 0) {
          // Only the first point is stored; for the others the count is enough to rule the contour
          // out.
          if (++pointsAfter == 1) point = r;
        } else {
          // Unlike in ContoursToCentrePoints, any other record ends the contour, and following
          // draws are ignored until the next move-to.
          closeOff();
          pointsAfter = -1;
        }
      }
    } while (n == kElementBlock);
    closeOff();
    CloseFile(h);
  }
  AllocRecordBuffer(1, 0);
  return total > 1;
}

// --- Pockets and cut-outs --------------------------------------------------------------

void SetPocketProperty() {
  if (!SelectionHasRecords()) {
    ShowError(kNoSelectionText);
    return;
  }
  int32_t n = 0;
  // The shape flags must equal kShapeClosed exactly: a selection that mixes closed and open
  // contours has a further bit set and is refused.
  if (FindContourObject(kSelectionFile, 0, n) != kShapeClosed) {
    ShowError(kClosedContoursOnlyText);
    return;
  }
  DrawElementFile(kSelectionFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  TagContoursWithProperty(kSelectionFile, "TASCHE", "", false);
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
}

// Only whether a and b are equal matters: (1, 2) keeps the orientation AppendOrientedContours
// produces, (1, 1) reverses it. On false the selection file is as it was, so callers must not mark
// it.
bool OrientCutOutContours(uint8_t a, uint8_t b) {
  // The orientation appends, so contours left in the work file from an earlier run have to go
  // first.
  CreateEmptyFile(kOrientedFile);
  const bool appended = AppendOrientedContours(kSelectionFile, kOrientedFile, false, false, 0);
  // The orientation appends all or nothing; a walk stopped (Esc, a contour
  // too long) is no whole one either.
  const bool writeFailed = !appended || (ReliefState >= kErrReset && ReliefState <= kErrBlock) ||
                           (ReliefState == 0 && RecordCountQuiet(kOrientedFile) == 0);
  // Text 8 is for failed writes only. Another nonzero ReliefState, such as a stop with Esc,
  // returns false without a message from here.
  if (writeFailed) ShowError(8);
  if (writeFailed || ReliefState != 0) return false;
  if (a == b) ReverseContours(kOrientedFile, -1);  // in place: the file does not grow
  // The whole oriented copy takes the selection's place in one step.
  RenameWorkFile(kOrientedFile, kSelectionFile);
  DrawElementFile(kSelectionFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  return true;
}

// --- Drilling --------------------------------------------------------------------------

namespace {

// The section is kept as raw bytes, so those not used here are written back as they were read.
// Floats lie at offset 0 (First), 4 (Second), 8 (half angle), 12 (hole diameter) and 16
// (SpiralSecond); memcpy avoids any demand on alignment.
struct DrillSection {
  uint8_t bytes[kDrillSectionSize] = {};
  float Get(size_t offset) const {
    float v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
  void Set(size_t offset, float v) { std::memcpy(bytes + offset, &v, sizeof v); }
};

// Types 2 and 4 share one keyword; the third number of the record tells them apart.
const char* DrillKeyword(uint8_t type) {
  switch (type) {
    case 1: return "BOHRUN";
    case 2:
    case 4: return "SPIRBO";
    case 3: return "SENKUN";
    default: return "";
  }
}

std::string CompactValue(double v) { return ValueText(v); }

void RunDrillDialog(const std::string& title, const char* picture, const TParameterGroups& groups,
                    uint8_t count, uint8_t& exit) {
  // The complement of the layer number is always -n - 1, so layer 3 gives -4. Both values are
  // locals, which keeps CurrentLayer itself out of the dialog's hands.
  int16_t tool = int16_t(~CurrentLayer);
  int16_t layer = CurrentLayer;
  ParameterDialogWithPicture(title, picture, 192, 63, tool, layer, groups, count, exit);
}

}  // namespace

// Keeps Second larger than Radius and returns true when it had to change one. With Second 2 and
// Radius 3, Radius becomes 1.99; with both at 0.01, Radius is too small to reduce and Second
// becomes 0.02.
bool CorrectCountersink(TDrillValues& v) {
  if (v.Second > v.Radius) return false;
  if (v.Radius <= 0.01f) {
    v.Second = v.Radius + 0.01f;
  } else {
    v.Radius = v.Second - 0.01f;
  }
  return true;
}

// The user edits a diameter while the values hold a radius, hence the doubling before and halving
// after. The result is copied back after a cancel too, so the caller must look at exit.
void DrillHoleDialog(TDrillValues& v, uint8_t& exit) {
  float diameter = v.Radius * 2;
  TParameterGroups groups;
  groups[0] = {GetText(1424, -39), &diameter, 999.999f, 0};
  RunDrillDialog(GetText(1397, -24), "BohrungBild", groups, 1, exit);
  v.Radius = diameter / 2;
}

// The variant only picks the title here; EditDrillProperties stores it as the third number.
void SpiralDrillDialog(uint8_t variant, TDrillValues& v, uint8_t& exit) {
  float diameter = v.Radius * 2;
  TParameterGroups groups;
  groups[0] = {GetText(1424, -39), &diameter, 999.999f, 0};
  groups[1] = {GetText(1427, -39), &v.SpiralSecond, 999.999f, 0.01f};
  const std::string title = variant == 4 ? GetText(1432, -20) : GetText(1399, -24);
  RunDrillDialog(title, "SpBohrBild", groups, 2, exit);
  v.Radius = diameter / 2;
}

void CountersinkDialog(TDrillValues& v, uint8_t& exit) {
  float second = v.Second * 2, angle = v.HalfAngle * 2, diameter = v.Radius * 2;
  TParameterGroups groups;
  groups[0] = {GetText(1428, -39), &v.First, 999.999f, 0};
  groups[1] = {GetText(1429, -39), &second, 999.999f, 0.1f};
  groups[2] = {GetText(1430, -39), &angle, 180, 0};
  groups[3] = {GetText(1424, -39), &diameter, 999.999f, 0};
  RunDrillDialog(GetText(1403, -24), "SenkungBild", groups, 4, exit);
  v.Second = second / 2;
  v.HalfAngle = angle / 2;
  v.Radius = diameter / 2;
  // The correction comes first in the condition, so it is applied even after a cancel; only the
  // message is held back then.
  if (CorrectCountersink(v) && exit != kParameterCancelled) ShowError(kCountersinkCorrectedText);
}

// The dialog starts from the drill section, overlaid by the property of the first point object if
// it has one. After a confirmed dialog the values go both into the section, as the next defaults,
// and into a new property for all selected contours.
void EditDrillProperties(uint8_t type) {
  if (type < 1 || type > 4) return;
  if (!SelectionHasRecords()) {
    ShowError(kNoSelectionText);
    return;
  }
  int32_t number = 0;
  if (!FindPointObject(kSelectionFile, number)) {
    ShowError(kNoPointObjectText);
    return;
  }
  TPropertyBuffer buffer;
  if (number > 0) ReadPropertyRecord(number, buffer);
  DrillSection section;
  ReadSection(kDrillSection, section.bytes, kDrillSectionSize);

  TDrillValues v;
  v.Radius = section.Get(12) / 2;
  v.SpiralSecond = section.Get(16);
  v.First = section.Get(0);
  v.Second = section.Get(4);
  v.HalfAngle = section.Get(8);
  const char* keyword = DrillKeyword(type);
  std::string values;
  // A property of another kind is ignored and the section values stay. Both spiral variants use
  // SPIRBO, so a record of one also fills the dialog of the other.
  if (buffer.Line.rfind(keyword, 0) == 0) {
    FindPropertyValues(buffer, keyword, values);
    if (type == 3) {
      v.First = float(TakeReal(values));
      v.Second = float(TakeReal(values));
      v.HalfAngle = float(TakeReal(values));
    }
    // Read after the three countersink values because the radius is the last number of SENKUN,
    // while for the other kinds it is the first.
    v.Radius = float(TakeReal(values));
    if (type == 2 || type == 4) v.SpiralSecond = float(TakeReal(values));
  }
  // A half angle of 0 is replaced by 45, which the dialog shows as 90.
  if (v.HalfAngle == 0) v.HalfAngle = 45;

  uint8_t exit = 0;
  switch (type) {
    case 1: DrillHoleDialog(v, exit); break;
    case 2: SpiralDrillDialog(2, v, exit); break;
    case 3: CountersinkDialog(v, exit); break;
    case 4: SpiralDrillDialog(4, v, exit); break;
    default: break;
  }
  section.Set(12, v.Radius * 2);
  if (type == 2 || type == 4) section.Set(16, v.SpiralSecond);
  if (type == 3) {
    section.Set(0, v.First);
    section.Set(4, v.Second);
    section.Set(8, v.HalfAngle);
  }

  // The numbers must follow the order in which ReadCycleProperties takes them. For type 4 with
  // radius 5 and second value 1.5 they are 5, 1.5 and 4.
  std::string text;
  switch (type) {
    case 1: text = FixedValueText(v.Radius); break;
    case 2:
    case 4:
      text = CompactValue(v.Radius) + " " + CompactValue(v.SpiralSecond) + " " +
             CompactValue(type);
      break;
    case 3:
      text = FixedValueText(v.First) + " " + FixedValueText(v.Second) + " " +
             FixedValueText(v.HalfAngle) + " " + FixedValueText(v.Radius);
      break;
    default: break;
  }
  if (exit != kParameterCancelled) {
    WriteSection(kDrillSection, section.bytes, kDrillSectionSize);
    // Shrinking has to come before tagging, since it writes new records with Z 0 and would wipe
    // out the link to the property.
    ContoursToCentrePoints(kSelectionFile);
    TagContoursWithProperty(kSelectionFile, keyword, text, false);
  }
  std::string layer;
  CurrentLayerFileName(layer);
  // Reached after a cancel as well, so the selection goes back to the layer either way, in that
  // case unchanged.
  ReturnSelectionTo(layer);
}

// --- The menu ---------------------------------------------------------------------------

namespace {

constexpr uint8_t kMatching = 1, kOther = 2, kNotAllowed = 3;

// Not allowed takes precedence: an item that does not fit the shape never shows as matching.
uint8_t StateColour(bool allowed, bool matching) {
  if (!allowed) return kNotAllowed;
  return matching ? kMatching : kOther;
}

bool LineHas(const TPropertyBuffer& b, const char* keyword) {
  return b.Line.rfind(keyword, 0) == 0;
}

// The variant of a SPIRBO record (its third value), -1 for another record.
double SpiralVariant(const TPropertyBuffer& b) {
  if (!LineHas(b, "SPIRBO")) return -1;
  std::string values;
  FindPropertyValues(b, "SPIRBO", values);
  // The first two numbers are read only to get past them to the third.
  TakeReal(values);
  TakeReal(values);
  return TakeReal(values);
}

}  // namespace

// Entry i colours menu item i + 1, so the order must match the item table of
// MachiningPropertyMenu. A closed contour with n = -1 and no property gives 1, then eight times 2,
// then the fixed 1; with open contours only, the first three entries become 3.
std::array<uint8_t, 10> MachiningMenuColours(uint8_t flags, int32_t n,
                                             const TPropertyBuffer& buffer) {
  const bool closed = (flags & kShapeClosed) != 0;
  const bool lines = (flags & (kShapeClosed | kShapeOpen)) != 0;
  const double variant = SpiralVariant(buffer);
  return {StateColour(closed, n == -1),
          StateColour(closed, n == -2),
          StateColour(closed, LineHas(buffer, "TASCHE")),
          StateColour(lines, n == -4),
          StateColour(true, LineHas(buffer, "BOHRUN")),
          StateColour(true, variant == 4),
          StateColour(true, variant == 2),
          StateColour(true, LineHas(buffer, "SENKUN")),
          StateColour(true, n == 0),
          1};
}

void MachiningPropertyMenu() {
  if (!EnsureSelection()) return;
  int32_t n = 0;
  const uint8_t flags = FindContourObject(kSelectionFile, 0, n);
  if (flags == 0) {
    ShowError(kNoContourText);
    QueueSelectLayer();
    return;
  }
  TPropertyBuffer buffer;
  // For 0 and the negative markers there is no record to read, and the buffer stays as
  // constructed.
  if (n >= 1) ReadPropertyRecord(n, buffer);
  const std::array<uint8_t, 10> colours = MachiningMenuColours(flags, n, buffer);

  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(1405, -40);
  menu.Picture = "FraesEigenschaft";
  menu.PictureWidth = 60;
  menu.PictureHeight = 60;
  TMenuInfoLines hints;
  for (int i = 0; i < 5; ++i) hints[size_t(i)] = GetText(int16_t(2205 + i), -39);
  menu.InfoLines = &hints;
  menu.Selected = 1;
  const struct {
    int16_t text;
    const char* icon;
  } items[10] = {
      {1406, "AusbrIn"}, {1407, "AusbrAu"},    {1408, "Tasche"},     {1958, "STUETZPNKT"},
      {1397, "Bohrung"}, {1432, "Spiralbohr"}, {1399, "Spiralbohr"}, {1403, "Senkung"},
      {1409, "AusbrKein"}, {1456, "Parameter"},
  };
  // The table counts from 0 but the menu from 1, hence the offset.
  for (size_t i = 0; i < 10; ++i) {
    menu.Items[i + 1] = GetText(items[i].text, -20);
    menu.Icons[i + 1] = items[i].icon;
    menu.Colours[i + 1] = colours[i];
  }
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      // The marker is set only on a selection that was oriented in full, so a stopped or failed
      // orientation leaves no mark.
      if (OrientCutOutContours(1, 2)) SetContourMarker(kSelectionFile, kMarkerCutInside);
      break;
    case 2:
      if (OrientCutOutContours(1, 1)) SetContourMarker(kSelectionFile, kMarkerCutOutside);
      break;
    case 3:
      if (OrientCutOutContours(1, 2)) SetPocketProperty();
      break;
    case 4: SetContourMarker(kSelectionFile, kMarkerSupport); break;
    case 5: EditDrillProperties(1); break;
    // Items 6 and 7 map to types 4 and 2 in that order, as the colours do.
    case 6: EditDrillProperties(4); break;
    case 7: EditDrillProperties(2); break;
    case 8: EditDrillProperties(3); break;
    case 9: SetContourMarker(kSelectionFile, kMarkerNone); break;
    case 10: ContourParameterDialog(); break;
    default: QueueSelectLayer(); break;
  }
}

}  // namespace zarn
