/*
 * Keeps guide lines in a stored settings record, lets the user place, move and remove them, and
 * pulls points and boxes onto them or onto element points of a file. Commands read the record,
 * change a local copy and write it back, so a copy held across another command is stale. Snapping
 * reports through the point's op, which must be cleared before the lower-level snap calls.
 * HelpLineSnapActive mirrors the stored Show and Snap flags, so that plain point snapping can skip
 * reading the record when it is off. Interactive dragging draws with an XOR pen, where every
 * drawing needs a matching second one.
 */
#include "construct/help_lines.h"

#include <cmath>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kDragColour = 12;
constexpr int16_t kPlacedColour = 1;
constexpr uint16_t kNoRedrawBit = 0x100;
constexpr uint8_t kHelpLineCursorMode = 132;

// Without a positive scale the pixel count itself is returned, which avoids a division by zero. At
// a scale of 2 the 10-pixel reach becomes 5 mm.
float PixelsToMm(float pixels) { return ScaleX > 0.0f ? pixels / ScaleX : pixels; }

THelpLinesRec ReadHelpLines() {
  THelpLinesRec lines{};
  ReadSection(1, &lines, sizeof lines);
  return lines;
}

void WriteHelpLines(const THelpLinesRec& lines) { WriteSection(1, &lines, sizeof lines); }

float Distance(const TProfilePointRec& a, const TProfilePointRec& b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The file a selector names, empty for none.
std::string SnapFileName(int16_t layer) {
  std::string name;
  if (layer == kSnapSelection) {
    name = kSelectionFileName;
  } else if (layer == kSnapCurrentLayer) {
    CurrentLayerFileName(name);
  } else if (layer >= 0 && layer <= 50) {
    LayerFileName(layer, name);
  }
  return name;
}

// Removes entry i of a list of 55, the later ones (up to entry 50) moving up.
void RemoveEntry(float (&list)[kHelpLineSlots], int i) {
  // The list must stay free of gaps because the searches stop at the first empty slot. Removing
  // entry 1 from 5, 8, 12 gives 5, 12, empty.
  for (int k = i; k < kHelpLinesUsed - 1; ++k) list[k] = list[k + 1];
  list[kHelpLinesUsed - 1] = kNoHelpLine;
}

}  // namespace

// --- Snapping ----------------------------------------------------------------------------

void NearestHelpLines(const THelpLinesRec& lines, TProfilePointRec& point, float& dx, float& dy,
                      float limit) {
  // The limit is both the starting best and the "nothing found" result, so callers can test for a
  // catch with a strict comparison against the same limit.
  dx = dy = limit;
  int bestX = -1, bestY = -1;
  const float px = point.X, py = point.Y;
  for (int i = 0; i < kHelpLineSlots && lines.X[i] > kNoHelpLine; ++i) {
    const float d = std::fabs(lines.X[i] - px);
    if (d < dx) {
      dx = d;
      bestX = i;
    }
  }
  for (int i = 0; i < kHelpLineSlots && lines.Y[i] > kNoHelpLine; ++i) {
    const float d = std::fabs(lines.Y[i] - py);
    if (d < dy) {
      dy = d;
      bestY = i;
    }
  }
  // The axes are handled separately, so a point near one line of each kind lands on their
  // crossing: with a limit of 5, (98, 203) and lines X = 100 and Y = 200 give (100, 200). With no
  // line in reach the op keeps its old value.
  if (bestX >= 0) {
    point.X = lines.X[bestX];
    point.Op = kOpDraw;
  }
  if (bestY >= 0) {
    point.Y = lines.Y[bestY];
    point.Op = kOpDraw;
  }
}

void SnapToHelpLines(TProfilePointRec& point) {
  // The point and its op stay untouched when snapping is off, so a caller that tests the op has to
  // clear it beforehand.
  if (HelpLineSnapActive == 0) return;
  const THelpLinesRec lines = ReadHelpLines();
  float dx, dy;
  NearestHelpLines(lines, point, dx, dy, PixelsToMm(kHelpLineReachPixels));
}

bool IsNearHelpLine() {
  const THelpLinesRec lines = ReadHelpLines();
  // The stored flags are tested here, not HelpLineSnapActive. The search then works on a copy, so
  // asking the question does not move MouseWorld.
  if (lines.Show == 0 || lines.Snap == 0) return false;
  TProfilePointRec copy = MouseWorld;
  const float limit = PixelsToMm(kHelpLineReachPixels);
  float dx, dy;
  NearestHelpLines(lines, copy, dx, dy, limit);
  return dx < limit || dy < limit;
}

void NearestElementPoint(const std::string& fileName, TProfilePointRec& point, float r) {
  TElementArray records;
  LoadElementArrayQuiet(fileName, records);
  // Kept in double so that the corner of the square stays outside exactly.
  double best = 2.0 * double(r) * double(r);
  int32_t found = -1;
  const double px = point.X, py = point.Y;
  for (int32_t i = 0; i < records.Count; ++i) {
    const TElementRec& rec = records.Records[size_t(i)];
    // Records with another op are passed over, so their X and Y never attract the point.
    if (rec.Op != kOpDraw && rec.Op != kOpMove && rec.Op != kOpDraw3D) continue;
    const double dx = double(rec.X) - px, dy = double(rec.Y) - py;
    // First the square, then the squared distance. With r = 5 the starting best is 50: an offset
    // of (5, 5) passes this test but gives 50, which is not below the best, while (5, 4) gives 41
    // and is taken.
    if (std::fabs(dx) > r || std::fabs(dy) > r) continue;
    const double d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found >= 0) {
    point.X = records.Records[size_t(found)].X;
    point.Y = records.Records[size_t(found)].Y;
    point.Op = kOpDraw;
  }
}

void SnapToLayerPoint(TProfilePointRec& point, int16_t layer) {
  // A radius of 0 ends the call before a file is looked up or loaded.
  if (ToolBoxHalfSize == 0) return;
  const std::string name = SnapFileName(layer);
  if (name.empty()) return;
  NearestElementPoint(name, point, PixelsToMm(float(ToolBoxHalfSize)));
}

uint8_t SnapPointToLayer(TProfilePointRec& point, int16_t layer) {
  // The op is cleared first because both snap calls leave it alone when they find nothing, and an
  // old value would then count as a catch. Both candidates start from the same unsnapped point, so
  // their distances can be compared.
  point.Op = 0;
  TProfilePointRec a = point, b = point;
  SnapToHelpLines(a);
  SnapToLayerPoint(b, layer);
  const bool snappedA = a.Op == kOpDraw, snappedB = b.Op == kOpDraw;
  if (snappedA && snappedB) {
    // The full distance counts, not the one per axis. Help lines that shift the point by 3 and 4
    // put it 5 away and lose to an element point at 4.5.
    point = Distance(a, point) < Distance(b, point) ? a : b;
  } else if (snappedA) {
    point = a;
  } else if (snappedB) {
    point = b;
  } else {
    return 0;
  }
  return point.Op;
}

uint8_t SnapPoint(TProfilePointRec& point, int16_t layer) {
  // The selector -1 also reads the selection here, whereas SnapPointToLayer takes it as the
  // current layer.
  return SnapPointToLayer(point, layer < 0 ? kSnapSelection : layer);
}

void SnapMousePoint(TProfilePointRec& point) {
  point = MouseWorld;
  SnapPointToLayer(point, SnapLayerSelector);
}

void SnapMouseToLayerPoint(TProfilePointRec& point) {
  point = MouseWorld;
  point.Op = 0;
  SnapToLayerPoint(point, SnapLayerSelector < 0 ? kSnapCurrentLayer : SnapLayerSelector);
}

uint8_t SnapInputStep(std::string& text) {
  StatusInputStep(text);
  return SnapPointToLayer(MouseWorld, SnapLayerSelector);
}

uint8_t SnapInputStepAxis(const TProfilePointRec& reference, std::string& text) {
  StatusInputStep(text);
  if (!IsShiftUp()) {
    // The axis with the larger offset stays free. From a reference at (0, 0) the mouse at (30, 12)
    // becomes (30, 0); equal offsets keep the reference X. Snapping comes after the lock and has
    // the last word on the position.
    if (std::fabs(MouseWorld.X - reference.X) > std::fabs(MouseWorld.Y - reference.Y)) {
      MouseWorld.Y = reference.Y;
    } else {
      MouseWorld.X = reference.X;
    }
  }
  return SnapPointToLayer(MouseWorld, SnapLayerSelector);
}

void SnapMouseToHelpLines() {
  if (ToolBoxHalfSize == 0) SnapToHelpLines(MouseWorld);
}

void SnapBoxToHelpLines(TBoxRec& box) {
  const THelpLinesRec lines = ReadHelpLines();
  if (lines.Show == 0 || lines.Snap == 0) return;
  const float limit = PixelsToMm(kHelpLineReachPixels);
  // References in the order ties are decided: upper-right, centre, lower-left.
  TProfilePointRec refs[3] = {
      MakeProfilePointRec(0, box.Max.X, box.Max.Y),
      MakeProfilePointRec(0, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2),
      MakeProfilePointRec(0, box.Min.X, box.Min.Y)};
  // One best distance and shift is kept per axis, so X may follow the centre while Y follows a
  // corner.
  float shiftX = 0, shiftY = 0, bestX = limit, bestY = limit;
  bool haveX = false, haveY = false;
  for (TProfilePointRec& ref : refs) {
    TProfilePointRec snapped = ref;
    float dx, dy;
    NearestHelpLines(lines, snapped, dx, dy, limit);
    // The strict comparison lets the earlier reference win a tie. For a box from X 0 to 40 with
    // lines at 43 and 21 and a limit of 5, the right edge offers 3, the centre offers 1, and the
    // box moves by 1.
    if (dx < bestX) {
      bestX = dx;
      shiftX = snapped.X - ref.X;
      haveX = true;
    }
    if (dy < bestY) {
      bestY = dy;
      shiftY = snapped.Y - ref.Y;
      haveY = true;
    }
  }
  if (haveX) {
    box.Min.X += shiftX;
    box.Max.X += shiftX;
  }
  if (haveY) {
    box.Min.Y += shiftY;
    box.Max.Y += shiftY;
  }
}

// --- The record ----------------------------------------------------------------------------

void ClearHelpLines(THelpLinesRec& lines) {
  // All 55 slots are emptied, not just the 50 the commands fill, because NearestHelpLines reads to
  // the end of the array. The lines are also hidden and stop snapping.
  for (float& x : lines.X) x = kNoHelpLine;
  for (float& y : lines.Y) y = kNoHelpLine;
  lines.Show = lines.Snap = 0;
}

bool AddHelpLine(bool vertical, float position, THelpLinesRec& lines) {
  float* list = vertical ? lines.X : lines.Y;
  for (int i = 0; i < kHelpLinesUsed; ++i) {
    // The first slot not above kNoHelpLine is free, which keeps the list dense. Positions are not
    // compared with those present, so a duplicate takes a slot of its own.
    if (!(list[i] > kNoHelpLine)) {
      list[i] = position;
      return true;
    }
  }
  return false;
}

bool FindNearestHelpLine(const TProfilePointRec& point, float& position, bool& vertical,
                         int& index) {
  const THelpLinesRec lines = ReadHelpLines();
  // The reach is not tied to pixels here: a line counts at any distance below 10000 mm. The index
  // returned is a slot of the stored list and holds only until that list changes.
  float bestX = 10000.0f, bestY = 10000.0f;
  int ix = -1, iy = -1;
  for (int i = 0; i < kHelpLinesUsed && lines.X[i] > kNoHelpLine; ++i) {
    const float d = std::fabs(lines.X[i] - point.X);
    if (d < bestX) {
      bestX = d;
      ix = i;
    }
  }
  for (int i = 0; i < kHelpLinesUsed && lines.Y[i] > kNoHelpLine; ++i) {
    const float d = std::fabs(lines.Y[i] - point.Y);
    if (d < bestY) {
      bestY = d;
      iy = i;
    }
  }
  if (ix < 0 && iy < 0) return false;
  if (ix >= 0 && (iy < 0 || bestX < bestY)) {
    vertical = true;
    index = ix;
    position = lines.X[ix];
  } else {
    vertical = false;
    index = iy;
    position = lines.Y[iy];
  }
  return true;
}

// --- Commands ------------------------------------------------------------------------------

bool DragHelpLine(float& position, bool deletable, bool vertical) {
  const float old = position;
  ShowInputPrompt(GetText(int16_t(vertical ? kTextVerticalLinePrompt : kTextHorizontalLinePrompt),
                          -39));
  if (deletable) {
    std::string shown;
    RealToText(8, 3, shown, position);
    ShowStatusInfoText(shown);
  }
  ClearKeyQueue();
  std::string text;
  float shownAt = vertical ? MouseWorld.X : MouseWorld.Y;
  HideCursor();
  // A second XOR drawing at the same place removes the line, so shownAt must hold exactly the
  // position that is on the screen.
  DrawHelpLine(vertical, platform::kRop2XorPen, kDragColour, shownAt);
  bool endedByS = false;
  do {
    StatusInputStep(text);
    const float now = vertical ? MouseWorld.X : MouseWorld.Y;
    if (now != shownAt) {
      HideCursor();
      DrawHelpLine(vertical, platform::kRop2XorPen, kDragColour, shownAt);
      shownAt = now;
      DrawHelpLine(vertical, platform::kRop2XorPen, kDragColour, shownAt);
    }
    // A typed S ends the drag without a mouse button. It deletes a deletable line and merely
    // finishes the input for a new one.
    if (!text.empty() && (text.back() == 'S' || text.back() == 's')) {
      endedByS = true;
      break;
    }
  } while (MouseButtonState == kButtonNone);
  HideCursor();
  DrawHelpLine(vertical, platform::kRop2XorPen, kDragColour, shownAt);
  ResetWriteMode();
  ClearStatusLine();

  if (!endedByS && MouseButtonState == kButtonRight) {
    position = old;
    return false;
  }
  // The S is taken off before parsing, so that "120S" still yields the number 120 when a new line
  // is placed.
  if (endedByS) text.pop_back();
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  if (count == 1) {
    position = typed[0].X;
  } else {
    // Without a single typed number the mouse decides, snapped to element points only, so the
    // existing help lines do not attract the dragged one.
    TProfilePointRec snapped;
    SnapMouseToLayerPoint(snapped);
    position = vertical ? snapped.X : snapped.Y;
  }
  if (deletable && endedByS) position = kNoHelpLine;
  return true;
}

void NewHelpLine(bool vertical) {
  THelpLinesRec lines = ReadHelpLines();
  if (lines.Show == 0) {
    ShowWarning(GetText(int16_t(kTextHelpLinesHidden), -40));
    return;
  }
  float position = 0;
  if (!DragHelpLine(position, false, vertical)) return;
  // The record is read again after the drag, so the line is added to what is stored now and not to
  // the copy taken before the input loop. When the list is full nothing is written.
  lines = ReadHelpLines();
  if (AddHelpLine(vertical, position, lines)) {
    HideCursor();
    DrawHelpLine(vertical, platform::kRop2CopyPen, kPlacedColour, position);
    ResetWriteMode();
    WriteHelpLines(lines);
  } else {
    ShowErrorText(GetText(int16_t(kTextHelpLinesFull), -40));
  }
}

void MoveHelpLine() {
  if (MouseButtonState & kButtonRight) return;
  float position;
  bool vertical;
  int index;
  if (!FindNearestHelpLine(MouseWorld, position, vertical, index)) return;
  HideCursor();
  // The line is painted over in the background colour while it is being dragged. A cancelled drag
  // therefore has to draw it again at its old position.
  DrawHelpLine(vertical, platform::kRop2CopyPen, BackgroundColour, position);
  // The drag loop ends on a pressed button, so the click that picked the line must be released
  // first.
  WaitMouseRelease();
  float moved = position;
  if (!DragHelpLine(moved, true, vertical)) {
    HideCursor();
    DrawHelpLine(vertical, platform::kRop2CopyPen, kPlacedColour, position);
    ResetWriteMode();
    return;
  }
  THelpLinesRec lines = ReadHelpLines();
  float(&list)[kHelpLineSlots] = vertical ? lines.X : lines.Y;
  // One test covers deletion and a line dropped outside the view, since kNoHelpLine fails it as
  // well. In a view from X 0 to 500, a vertical line dropped at 520 is removed.
  const bool inView = moved > kNoHelpLine &&
                      (vertical ? (moved >= ViewLeft && moved <= ViewRight)
                                : (moved >= ViewBottom && moved <= ViewTop));
  if (inView) {
    list[index] = moved;
    HideCursor();
    DrawHelpLine(vertical, platform::kRop2CopyPen, kPlacedColour, moved);
    ResetWriteMode();
  } else {
    RemoveEntry(list, index);
  }
  WriteHelpLines(lines);
}

namespace {

void AddLinesAt(std::initializer_list<std::pair<bool, float>> wanted) {
  THelpLinesRec lines = ReadHelpLines();
  // The batch shares one read and one write. X and Y lists fill separately, so a full X list
  // reports an error while the horizontal lines are still added.
  for (const auto& [vertical, position] : wanted) {
    if (AddHelpLine(vertical, position, lines)) {
      HideCursor();
      DrawHelpLine(vertical, platform::kRop2CopyPen, kPlacedColour, position);
      ResetWriteMode();
    } else {
      ShowErrorText(GetText(int16_t(kTextHelpLinesFull), -40));
    }
  }
  WriteHelpLines(lines);
}

}  // namespace

void AddFrameHelpLines() {
  // Copies: the work area is a packed record.
  const float left = WorkArea.Min.X, right = WorkArea.Max.X;
  const float bottom = WorkArea.Min.Y, top = WorkArea.Max.Y;
  AddLinesAt({{true, left}, {true, right}, {false, bottom}, {false, top}});
}

void AddCrossHelpLines() {
  const float left = WorkArea.Min.X, right = WorkArea.Max.X;
  const float bottom = WorkArea.Min.Y, top = WorkArea.Max.Y;
  // A work area of 420 by 297 starting at 0 gives a vertical line at 210 and a horizontal one at
  // 148.5.
  AddLinesAt({{true, (left + right) / 2}, {false, (bottom + top) / 2}});
}

void EditHelpLines(uint8_t viewType, bool redraw) {
  auto redrawView = [&] {
    if (redraw) RedrawDrawing("", viewType);
  };
  int16_t mx = MouseX, my = MouseY;
  for (;;) {
    // The record is read on each pass because the commands write copies of their own, and the menu
    // texts must show the present state.
    THelpLinesRec lines = ReadHelpLines();
    const bool shown = lines.Show != 0;
    TMenuRec menu;
    InitMenu(menu);
    menu.X = mx;
    menu.Y = int16_t(my - 32);
    menu.Title = GetText(int16_t(kTextHelpLineMenuTitle), -40);
    const struct {
      uint16_t text;
      const char* icon;
    } items[6] = {{1139, "HiNeuHoriz"}, {1140, "HiNeuVert"},  {103, "HiLinRahmen"},
                  {2481, "HiLinKreuz"}, {1141, "HiVersch"},   {1142, "HiLoeschAlle"}};
    for (int i = 0; i < 6; ++i) {
      menu.Items[size_t(i + 1)] = GetText(int16_t(items[i].text), -40);
      menu.Icons[size_t(i + 1)] = items[i].icon;
      // The colour only marks the entry while lines are hidden; choosing it is still possible and
      // is answered by the warning below.
      menu.Colours[size_t(i + 1)] = shown ? 1 : 3;
    }
    menu.Items[7] = GetText(shown ? 1144 : 1143, -40);
    menu.Icons[7] = shown ? "HiZeigen" : "HiNZeigen";
    menu.Items[8] = GetText(lines.Snap != 0 ? 1146 : 1145, -40);
    menu.Icons[8] = lines.Snap != 0 ? "HiFangen" : "HiNFangen";
    menu.Colours[8] = shown ? 1 : 3;
    menu.Selected = 1;
    RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice < 1) break;
    if (choice <= 6 && !shown) {
      ShowWarning(GetText(int16_t(kTextHelpLinesHidden), -40));
    } else {
      switch (choice) {
        case 1: NewHelpLine(false); break;
        case 2: NewHelpLine(true); break;
        case 3: AddFrameHelpLines(); break;
        case 4: AddCrossHelpLines(); break;
        case 5:
          WaitForClick();
          WaitMouseRelease();
          MoveHelpLine();
          break;
        case 6:
          ClearHelpLines(lines);
          WriteHelpLines(lines);
          redrawView();
          break;
        case 7:
          lines.Show = shown ? 0 : 1;
          // Showing the lines also turns snapping on. Hiding them leaves the stored Snap value,
          // but HelpLineSnapActive needs both flags.
          if (lines.Show != 0) lines.Snap = 1;
          WriteHelpLines(lines);
          redrawView();
          break;
        case 8:
          lines.Snap = lines.Snap != 0 ? 0 : 1;
          // Snapping to hidden lines is avoided by showing them too. Only then does the picture
          // change, so only then is the view redrawn.
          if (lines.Snap != 0 && lines.Show == 0) {
            lines.Show = 1;
            WriteHelpLines(lines);
            redrawView();
          } else {
            WriteHelpLines(lines);
          }
          break;
        default: break;
      }
    }
    lines = ReadHelpLines();
    HelpLineSnapActive = lines.Show != 0 && lines.Snap != 0 ? 1 : 0;
    // After the first three choices the menu reopens at the mouse; after the others it stays where
    // it was.
    if (choice <= 3) {
      mx = MouseX;
      my = MouseY;
    }
  }
  // Leaving the loop skips the update at its end, so the flag is set once more, also when the menu
  // was closed at once.
  const THelpLinesRec lines = ReadHelpLines();
  HelpLineSnapActive = lines.Show != 0 && lines.Snap != 0 ? 1 : 0;
}

void HelpLineCommand(uint16_t action, uint8_t viewType) {
  const bool redraw = (action & kNoRedrawBit) == 0;
  THelpLinesRec lines = ReadHelpLines();
  // Each action, even just opening the menu, first makes hidden lines visible and snapping. Action
  // 0x102 starts a new vertical line and skips this redraw.
  if (lines.Show == 0) {
    lines.Show = lines.Snap = 1;
    WriteHelpLines(lines);
    HelpLineSnapActive = 1;
    if (redraw) RedrawDrawing("", viewType);
  }
  HideCursor();
  const uint8_t savedMode = CursorMode;
  CursorMode = kHelpLineCursorMode;
  switch (action & 0xFF) {
    case 0: EditHelpLines(viewType, redraw); break;
    // The button that chose the command must be up before the drag loop starts, or the held button
    // would end it after one step.
    case 1: WaitMouseRelease(); NewHelpLine(false); CommandCode = 0; break;
    case 2: WaitMouseRelease(); NewHelpLine(true); CommandCode = 0; break;
    case 3: WaitMouseRelease(); MoveHelpLine(); CommandCode = 0; break;
    default: break;
  }
  CursorMode = savedMode;
}

void HelpLineMenu(uint16_t action) { HelpLineCommand(action, 2); }

}  // namespace zarn
