/*
 * Finds the text line under a click, moves text lines with the mouse or by typed values, and
 * places a line beside a contour. ClickInSignEditor writes the current line to the file, looks for
 * a hit there and then switches to that line, moves it, or creates a new one through
 * PositionCommand. PlaceTextAtContour picks a contour, sets temporary help lines around it and
 * derives the alignment from the lines the point lies on. The commands share CurrentTextLine,
 * SignHeader and BlockBox, so a line must be written before it is searched for and loaded again
 * after a change.
 */
#include "signs/editor/line_picking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "construct/help_lines.h"
#include "drawing/contour_picking.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/software_cursor.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "signs/editor/line_properties.h"
#include "signs/editor/pending_sign_editor.h"
#include "signs/editor/text_blocks.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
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
  // The centre is found from the start point by going back along the radius, so no centre has to
  // be stored and the arc follows when its corner moves.
  const double cx = from.X - double(radius) * std::cos(start);
  const double cy = from.Y - double(radius) * std::sin(start);
  const double upper = std::max(4.0, double(ArcStepMax));
  // l is the number of steps per radian and grows with the size on screen. If ArcStepMax allows
  // it, radius 100 at scale 4 gives 10, so a sweep of 1.57 has t = 15.7: 15 inner points 0.1
  // apart, then the end.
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

float SignTextDistance(const TDrawingHeaderRec& header) { return header.Reserved169; }
void SetSignTextDistance(TDrawingHeaderRec& header, float distance) {
  header.Reserved169 = distance;
}

// The outline is closed by repeating the first corner, because PointInPolygon looks only at
// neighbouring pairs. An arc frame uses corners 0 and 2 as the starts of its two arcs, and
// AppendArc supplies the points after them.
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

// Counts the edges that a ray from the point towards larger x crosses; an odd number means inside.
// In a square from 0 to 10 the point (5, 5) crosses only the right side, while (-1, 5) crosses
// two. An empty polygon gives false.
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
    // Both ends on the same side means no crossing. This also skips level edges, so the division
    // below has no zero divisor.
    if ((a.Y > y) == (b.Y > y)) continue;
    const double cross = a.X + (double(y) - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
    if (cross > x) inside = !inside;
  }
  return inside;
}

// Returns the line number counted from 1, or 0 for none. Lines are tested in file order, so where
// frames overlap the lowest number wins. A negative layer searches all layers. Changes still held
// only in CurrentTextLine are not seen, as the lines come from the file.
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

// Gives -1 for the right button, 0 for no hit, otherwise the line. It does not wait for the
// release, which lets ClickInSignEditor tell whether the button is still held on the current line.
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
    // The marker is drawn in XOR, so drawing it again at the old place removes it. It moves only
    // when the snapped point changes, and `marked` covers the first pass, when there is nothing to
    // remove.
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
  // Exactly two typed numbers replace the mouse point and are not snapped. With another count the
  // last shown point stands.
  if (count == 2) {
    point.X = typed[0].X;
    point.Y = typed[0].Y;
  }
  point.Op = MouseButtonState == kButtonRight ? kPointCancelled : kPointGiven;
  ClearStatusLine();
}

// Once a point is given, the selection file serves as working space: it is emptied and
// SelectionActive ends as 0, so an earlier selection is lost. Without Ctrl just the current layer
// is searched, with Ctrl the layer of the nearest contour. The box is filled only on success.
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
    const int16_t best = NearestContourLayer(point);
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

// Adds a horizontal and a vertical code. For a box from (0, 0) to (100, 50) and distance 5, the
// point (-5, 25) lies on the left line and at middle height: 18 + 128 = 146. The starting values
// 12 and 64 hold for the right and upper lines and also for a point on no line.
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

// --- The click and the position command ---------------------------------------------------------

namespace {

std::string Fixed3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  return b;
}

// The read-out at the right end of the status line, relative to the start.
void ShowPositionReadOut(uint8_t mode, const TProfilePointRec& s, const TProfilePointRec& m) {
  std::string text;
  if (mode == 1) {
    text = "dX=" + Fixed3(m.X - s.X);
  } else if (mode == 2) {
    text = "dY=" + Fixed3(m.Y - s.Y);
  } else if (mode == 3) {
    text = "dX=" + Fixed3(m.X - s.X) + " dY=" + Fixed3(m.Y - s.Y);
  } else {
    text = "X=" + Fixed3(m.X) + " Y=" + Fixed3(m.Y);
  }
  ShowStatusInfo("", text);
}

// Takes a difference, not a position. Only the corners of the frame move; radii and angles can
// stay, since FrameOutlinePolygon works out each arc's centre from a corner.
void ShiftShownFrame(float dx, float dy) {
  for (TFramePoint& p : CurrentTextFrame.Corners) {
    p.X += dx;
    p.Y += dy;
  }
  BlockBox.Min.X += dx;
  BlockBox.Min.Y += dy;
  BlockBox.Max.X += dx;
  BlockBox.Max.Y += dy;
}

bool OnScreen(const TProfilePointRec& p) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, p.X, p.Y);
  const TScreenAreaRec area = DrawingArea();
  return sx >= area.Left && sx <= area.Right && sy >= area.Top && sy <= area.Bottom;
}

// The position a left button gives: typed values by the mode's count, or
// the mouse point; false for a wrong count of values.
bool PositionFromInput(uint8_t mode, const std::string& text, const TProfilePointRec& s,
                       TProfilePointRec& m) {
  TPointTriple typed{};
  uint8_t count = 0;
  ParsePointText(text, typed, 0, count);
  if (count == 0) return true;
  switch (mode) {
    case 1:
      if (count != 1) return false;
      m.X = s.X + typed[0].X;
      return true;
    case 2:
      if (count != 1) return false;
      // The first typed number lands in X even though it is a distance in Y: a start of 40 and
      // 12.5 typed give 52.5.
      m.Y = s.Y + typed[0].X;
      return true;
    case 3:
      if (count != 2) return false;
      m.X = s.X + typed[0].X;
      m.Y = s.Y + typed[0].Y;
      return true;
    default:
      if (count != 2) return false;
      m.X = typed[0].X;
      m.Y = typed[0].Y;
      return true;
  }
}

}  // namespace

void PositionCommand(uint8_t mode) {
  // The low three bits are the kind: 1 moves in X, 2 in Y, 3 in both from the start point, 7 takes
  // absolute coordinates, and 0 asks by menu. The bit of value 8 adds a title and a beep to the
  // prompt of kind 7.
  uint8_t kind = uint8_t(mode & 7);
  if (kind == 0) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(ScreenLastColumn - 200);
    menu.Y = 80;
    menu.Title = GetText(kTextPositionMenuTitle, -39);
    const char* icons[] = {"ABSOLUT", "RELATIV", "SCHIEBEN", "SCHIEBEY"};
    for (int i = 0; i < 4; ++i) {
      menu.Items[size_t(i + 1)] = GetText(int16_t(664 + i), -39);
      menu.Icons[size_t(i + 1)] = icons[i];
    }
    menu.Selected = 1;
    RunMenu(menu);
    const uint8_t modes[] = {0, 7, 3, 1, 2};
    if (menu.Selected < 1 || menu.Selected > 4) return;
    kind = modes[menu.Selected];
  }
  std::string prompt;
  if (kind == 1) prompt = GetText(80, -39);
  if (kind == 2) prompt = GetText(81, -39);
  if (kind == 3) prompt = GetText(79, -39);
  if (kind == 7) {
    prompt = GetTextRaw(32);
    if (mode & 8) {
      const std::string title = GetText(2068, 20);
      prompt = title + prompt;
      WriteTextCellPlain(0, 21, " " + title, 12, 15);
      platform::Beep();
    }
  }
  ShowInputPrompt(prompt);

  SaveUndo(8);
  ErasePositionMarker();
  const int16_t current = CurrentTextLineNumber;
  int16_t first = current, last = current;
  FindTextBlock(current, BlockMode, first, last);
  // The block's first line gives the start point for the whole move. It is loaded afresh, so the
  // caller must have written its changes to the current line before.
  TTextLineRec working;
  LoadTextLine(first, working);
  WaitMouseRelease();
  ClearKeyQueue();
  const TTextFrameRec keptFrame = CurrentTextFrame;
  const TBoxRec keptBox = BlockBox;

  const TProfilePointRec s{0, working.X, working.Y};
  TProfilePointRec m = s;
  auto follow = [&] {
    TProfilePointRec p = MouseWorld;
    SnapToHelpLines(p);
    // The bit tests work for 3 and 7 too, as these have both bits. For kind 1 m.Y keeps the start
    // value, so the frame slides along X only.
    if (kind & 1) m.X = p.X;
    if (kind & 2) m.Y = p.Y;
  };
  follow();
  CursorMode = kCursorCrosshair;
  EraseBlockFrame();
  ShiftShownFrame(m.X - s.X, m.Y - s.Y);
  ShowPositionReadOut(kind, s, m);
  ShowBlockFrame();
  const TTextLineRec keptLine = CurrentTextLine;
  CurrentTextLine.X = m.X;
  CurrentTextLine.Y = m.Y;
  ShowPositionMarker();

  std::string text;
  do {
    StatusInputStep(text);
    const TProfilePointRec before = m;
    follow();
    if (m.X != before.X || m.Y != before.Y) {
      EraseBlockFrame();
      ShiftShownFrame(m.X - before.X, m.Y - before.Y);
      ShowPositionReadOut(kind, s, m);
      ShowBlockFrame();
      CurrentTextLine.X = m.X;
      CurrentTextLine.Y = m.Y;
      ShowPositionMarker();
    }
  } while (MouseButtonState == kButtonNone);
  ErasePositionMarker();
  EraseBlockFrame();
  CurrentTextLine = keptLine;

  bool moved = false;
  if (MouseButtonState == kButtonLeft) {
    if (PositionFromInput(kind, text, s, m)) {
      // A warning only; the position is used all the same.
      if (!OnScreen(m)) ShowWarning(GetText(kTextOutsideDrawingArea, -39));
      working.X = m.X;
      working.Y = m.Y;
      moved = true;
    }
  }
  if (!moved) {
    CurrentTextFrame = keptFrame;
    BlockBox = keptBox;
  }
  CursorMode = kCursorArrow;
  ApplyLineProperty(first, working, kPropPosition);
  // The property was applied from the block's first line, so the user's own line is made current
  // and loaded again with its new position.
  CurrentTextLineNumber = current;
  LoadTextLine(current, CurrentTextLine);
  ShowPositionMarker();
  ShowCaret(int16_t(CurrentTextLine.Text[0] + 1));
  PollInput();
  ClearStatusLine();
}

void ClickInSignEditor() {
  // Must come first, because the search reads the lines from the file.
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  int16_t hit = 0;
  TProfilePointRec point{};
  WaitAndFindTextLine(kTextLineFileName, hit, point);
  LoadSignHeader();
  const int16_t highest = SignHeader.LineCount;
  if (hit <= 0 || hit > highest + 1) {
    if (hit < 0) return;  // the right button
    EraseAllPreviewMarks();
    CurrentTextLineNumber = int16_t(highest + 1);
    ShowLineOrCreate();
    TProfilePointRec p = point;
    SnapToHelpLines(p);
    CurrentTextLine.X = p.X;
    CurrentTextLine.Y = p.Y;
    // PositionCommand loads the line again, so the new position has to be written before the call.
    WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
    DrawBlockFrame(CurrentTextLineNumber);
    const uint8_t keep = BlockMode;
    // Block mode is off for the call so that the new line is placed by itself.
    BlockMode = 0;
    PositionCommand(7);
    BlockMode = keep;
    WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
    ShowLineProperties();
  } else if (hit == CurrentTextLineNumber && (GetMouseButtons() & kButtonLeft) != 0) {
    ShowLineOrCreate();
    DrawBlockFrame(CurrentTextLineNumber);
    PositionCommand(3);
  } else {
    EraseAllPreviewMarks();
    CurrentTextLineNumber = hit;
    ShowLineOrCreate();
  }
  DrawBlockFrame(CurrentTextLineNumber);
}

// --- Placing beside a contour -------------------------------------------------------------------

void PlaceTextAtContour() {
  LoadSignHeader();
  float distance = SignTextDistance(SignHeader);
  uint8_t exit = 0;
  AskRealSpinner(GetText(kTextDistanceTitle, -39), 6, distance, 0.5f, 9999.0f, 0.5f, exit);
  if (exit == 3) return;
  SetSignTextDistance(SignHeader, distance);

  const int16_t layer = CurrentLayer;
  TBoxRec box{};
  const bool picked = PickContourBox(box);
  CurrentLayer = layer;
  if (!picked) return;

  THelpLinesRec kept{};
  ReadSection(1, &kept, sizeof kept);
  THelpLinesRec lines = kept;
  lines.Show = 1;
  lines.Snap = 1;
  const uint8_t keptSnap = HelpLineSnapActive;
  HelpLineSnapActive = 1;
  const float midX = (box.Min.X + box.Max.X) / 2, midY = (box.Min.Y + box.Max.Y) / 2;
  // With the box and distance from the example at AlignmentAtContourLines, x is -5, 50 and 105 and
  // y is 55, 25 and -5. Both functions must compute the lines alike, or a snapped point misses its
  // line.
  const float xs[] = {box.Min.X - distance, midX, box.Max.X + distance};
  const float ys[] = {box.Max.Y + distance, midY, box.Min.Y - distance};
  bool room = true;
  for (int i = 0; i < 3 && room; ++i) room = AddHelpLine(true, xs[i], lines);
  for (int i = 0; i < 3 && room; ++i) room = AddHelpLine(false, ys[i], lines);
  if (!room) {
    ShowError(kTextHelpLinesFull);
  } else {
    DrawHelpLines(lines, platform::kRop2CopyPen);
    WriteSection(1, &lines, sizeof lines);
    TProfilePointRec p{};
    InputSnappedPoint(p);
    if (p.Op == kPointGiven) {
      CurrentTextLine.X = p.X;
      CurrentTextLine.Y = p.Y;
      if (CurrentTextLine.ArcRadius == 0.0f)
        CurrentTextLine.Alignment = AlignmentAtContourLines(box, distance, p.X, p.Y);
    }
    // Reached after a cancelled point as well, so the distance entered is kept.
    WriteDrawingHeader(SignHeader, 0);
  }
  // The help lines as they were before the command.
  for (float x : lines.X) DrawHelpLine(true, platform::kRop2CopyPen, BackgroundColour, x);
  for (float y : lines.Y) DrawHelpLine(false, platform::kRop2CopyPen, BackgroundColour, y);
  // The loops above wiped the user's own help lines along with the temporary ones, so these are
  // drawn anew and the kept record goes back to the settings.
  DrawHelpLines(kept, platform::kRop2CopyPen);
  WriteSection(1, &kept, sizeof kept);
  HelpLineSnapActive = keptSnap;
  ResetWriteMode();
}

}  // namespace zarn
