/*
 * Re-edits an engraved line held in the selection file, which is the state its tools share: each
 * one loads the record list, changes it by record number and saves it again. A menu loop runs the
 * tools through a table of replaceable routines and gathers in one flag whether the outline
 * changed. Property edits stay in a local record until the menu ends. Only then, and only if it
 * was not cancelled, are the settings, the outline and the object's properties written, in that
 * order; after a cancel the selection is simply dropped.
 */
#include "relief/construct/engraved_line_editor.h"

#include <algorithm>
#include <cmath>

#include "construct/help_lines.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "platform/canvas.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/engraved_line.h"
#include "relief/construct/line_3d.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kTitleText = 10006;
constexpr int16_t kProfileText = 1951, kEndsText = 1959, kBaseText = 1969, kMoveText = 8683;
constexpr int16_t kWheelText = 2137, kNumberText = 2138, kTableText = 2139, kAcceptText = 787;
constexpr int16_t kMovePrompt = 8684, kWheelPrompt = 2136, kNumberPrompt = 8682;
constexpr int16_t kDepthCaption = 8680;
constexpr int16_t kOutlineColour = 13, kPickColour = 12;
// A draw record at or below this depth is a link with the pen up. The test is strict, so a depth
// of exactly -10000 is no line point.
constexpr float kPenUpZ = -10000.0f;
constexpr int32_t kNameLength = 255;
constexpr uint8_t kKeyF1 = 59;
// Entries 8 to 14 of the edit menu are the combine modes. The loop in EngravedLineEditCommand runs
// up to 14, so a new entry placed before them moves both numbers.
constexpr int32_t kFirstModeEntry = 8;

// Decides what may be picked, moved or listed in the table. EditTable relies on it giving the same
// answer in both its passes. A 3D draw record counts whatever its depth.
bool IsLinePoint(const TElementRec& r) {
  return (r.Op == kOpDraw && r.Z > kPenUpZ) || r.Op == kOpDraw3D;
}

// Draws the point's marker and its two neighbouring segments in XOR, so a second call with the
// same arguments takes the figure off the screen again. Calls therefore have to come in pairs with
// unchanged coordinates. The copy pen is set back for whatever draws next.
void XorFigure(const TElementRec& p, const TElementRec& prev, const TElementRec& next) {
  SetColorMode(platform::kRop2XorPen, CurrentColourNumber);
  DrawMarker(7, p.X, p.Y);
  int16_t x[3], y[3];
  WorldToScreen(x[0], y[0], prev.X, prev.Y);
  WorldToScreen(x[1], y[1], p.X, p.Y);
  WorldToScreen(x[2], y[2], next.X, next.Y);
  const int32_t line[6] = {x[0], y[0], x[1], y[1], x[2], y[2]};
  DrawPolyline(3, line);
  SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
}

TProfilePointRec DragByMouse(const TElementRec& point, const TElementRec& prev,
                             const TElementRec& next) {
  TElementRec at = point;
  XorFigure(at, prev, next);
  while (MouseButtons() != kButtonNone) PollInput();
  // The button that picked the point has been released by now, so the next press is a new one and
  // ends the drag.
  for (;;) {
    PollInput();
    TProfilePointRec m = MouseWorld;
    SnapToHelpLines(m);
    // The old figure is erased before the place changes, since XOR needs the old coordinates.
    // Movements up to 0.001 are ignored, which spares a redraw on every poll while the mouse
    // rests.
    if (std::hypot(double(m.X) - at.X, double(m.Y) - at.Y) > 0.001) {
      XorFigure(at, prev, next);
      at.X = m.X;
      at.Y = m.Y;
      XorFigure(at, prev, next);
    }
    if (MouseButtons() != kButtonNone || InputKey == 13 || InputKey == 27) break;
  }
  XorFigure(at, prev, next);
  DrawMarker(2, at.X, at.Y);
  ClearStatusLine();
  TProfilePointRec r{kPointGiven, at.X, at.Y};
  return r;
}

// The value panel beside a point while the wheel changes its depth.
bool WheelByMouse(TElementRec& point, float step) {
  int16_t sx, sy;
  WorldToScreen(sx, sy, point.X, point.Y);
  TWindowRec box;
  box.X1 = int16_t(sx + 3);
  // The panel sits 20 pixels above the point, or 4 below it when it would come too near the top:
  // with ScreenTop 0, a point at 30 would give 10, which is less than 16, so the panel starts at
  // 34.
  box.Y1 = int16_t(sy - 20 < ScreenTop + 16 ? sy + 4 : sy - 20);
  box.X2 = int16_t(box.X1 + 65);
  box.Y2 = int16_t(box.Y1 + 15);
  box.Rows = 1;
  // The result compares the final depth with this one, so turning the wheel up and back to the
  // same value counts as unchanged and nothing is written.
  const float before = point.Z;
  auto draw = [&] {
    SetColorMode(platform::kRop2CopyPen, 14);
    SetFillStyle(1, 14);
    DrawFilledRect(box.X1, box.Y1, box.X2, box.Y2);
    DrawSunkenFrame(box.X1, box.Y1, box.X2, box.Y2);
    std::string text;
    RealToText(8, 3, text, point.Z);
    SetColor(274);
    OutTextXY(box.X1 + 4, box.Y1 + 1, text);
  };
  OpenWindow(box);
  draw();
  while (MouseButtons() != kButtonNone) TrackMouse();
  for (;;) {
    TrackMouse();
    // The record is packed: its depth is stepped through a float of its own.
    float z = point.Z;
    if (ApplySpinnerStep(z, step)) {
      point.Z = z;
      draw();
    }
    if (MouseButtons() != kButtonNone || InputKey == kKeyF1) break;
  }
  CloseWindow(box);
  return point.Z != before;
}

// Edits the depth in a spinner dialog near the point. A point outside the screen is refused, as
// the dialog is placed by its screen position.
bool NumberBySpinner(TElementRec& point, float step) {
  int16_t sx, sy;
  WorldToScreen(sx, sy, point.X, point.Y);
  if (sx < 0 || sy < 0 || sx > ScreenRight || sy > ScreenBottom) return false;
  // Pixels become text cells of 8 by 16, with the row about 80 pixels above the point. A point at
  // (100, 200) gives column 13 and row 120 / 16 = 7.
  const int16_t column = int16_t(sx / 8 + 1);
  const int16_t row = int16_t(std::clamp<int>(sy - 80, 0, ScreenBottom - 32) / 16);
  float z = point.Z;
  uint8_t exit = 0;
  RunSpinnerDialog(GetText(kDepthCaption, -30), column, row, 0, z, -9999, 9999, step, 3, exit);
  // Exit 9 takes the depth from the height picker, if one is installed, and exit 2 accepts the
  // spinner's value. With any other exit, or 9 without a picker, the point keeps its depth.
  if (exit == 9 && ReliefPickers().PickHeight) ReliefPickers().PickHeight(1, 0, z);
  else if (exit != 2) return false;
  const bool changed = z != point.Z;
  point.Z = z;
  return changed;
}

TEngravedEditRoutines DefaultRoutines() {
  TEngravedEditRoutines r;
  r.RunMenu = [](TMenuRec& menu) { RunWideMenu(menu); };
  r.PickPoint = [](const std::string& prompt) {
    TProfilePointRec p{};
    while (MouseButtons() != kButtonNone) PollInput();
    // The wait before this keeps the click that chose the menu entry from being taken as the
    // point.
    InputPointOrKey(prompt, p);
    return p;
  };
  r.DragPoint = DragByMouse;
  r.WheelDepth = WheelByMouse;
  r.NumberDepth = NumberBySpinner;
  r.Table = [](std::vector<TElementRec>& points, const std::string& title) {
    return PointTableEditor(int16_t(std::max(0, ScreenLeft / 8 - 53)), 47, 4,
                            int32_t(points.size()), points, title, 9);
  };
  return r;
}

// Clamps the index to the list, so a neighbour asked for beyond an end is the end record itself.
// The list must not be empty.
TElementRec RecordAt(const std::vector<TElementRec>& records, int32_t i) {
  return records[size_t(std::clamp<int32_t>(i, 0, int32_t(records.size()) - 1))];
}

// A pick of a line point; false ends the tool.
bool PickLinePoint(const std::string& prompt, TElementRec& point, int32_t& index,
                   TProfilePointRec& click) {
  click = EngravedEditRoutines().PickPoint(prompt);
  if (click.Op == kPointCancelled) return false;
  // The click position goes in as the place to search from, and NearestLinePoint replaces the
  // whole record by the one found. The click itself is kept apart, because MoveLinePoint measures
  // the movement from it.
  point = TElementRec{};
  point.X = click.X;
  point.Y = click.Y;
  NearestLinePoint(point, index);
  return index > 0;
}

// Repeats pick and drag until a pick is cancelled or finds no line point; a cancelled drag only
// leads to the next pick.
void MovePoints(bool& changed) {
  TEngravedEditRoutines& r = EngravedEditRoutines();
  for (;;) {
    TElementRec point;
    int32_t index = 0;
    TProfilePointRec click;
    if (!PickLinePoint(GetText(kMovePrompt, 19), point, index, click)) return;
    // Loaded anew on every turn, because MoveLinePoint may have rewritten the file since the last
    // one.
    const std::vector<TElementRec> records = LoadRecordList(kSelection);
    const TElementRec prev = RecordAt(records, index - 1);
    // The last record has no successor, so the point stands in as its own neighbour.
    const TElementRec next = index + 1 < int32_t(records.size()) ? records[size_t(index + 1)] : point;
    const TProfilePointRec to = r.DragPoint(point, prev, next);
    if (to.Op == kPointCancelled) continue;
    if (MoveLinePoint(point, index, click.X, click.Y, to.X, to.Y)) changed = true;
  }
}

// Runs the wheel or the number tool on one point after another. The point is shown in the pick
// colour while it is edited and goes back to the current colour afterwards, changed or not.
void DepthByTool(bool wheel, float step, bool& changed) {
  TEngravedEditRoutines& r = EngravedEditRoutines();
  for (;;) {
    TElementRec point;
    int32_t index = 0;
    TProfilePointRec click;
    ClearSpinnerStep();
    const std::string prompt = wheel ? GetText(kWheelPrompt, -39)
                                     : GetText(kNumberPrompt, -39);
    if (!PickLinePoint(prompt, point, index, click)) return;
    SetColorMode(platform::kRop2CopyPen, kPickColour);
    DrawMarker(2, point.X, point.Y);
    // The routine changes the record in place, and only its true result brings that record into
    // the file. Since the pick filled in the complete record, writing it back leaves the fields
    // other than the depth as they were.
    if (wheel ? r.WheelDepth(point, step) : r.NumberDepth(point, step)) {
      WriteLinePoint(point, index);
      changed = true;
    }
    SetColorMode(platform::kRop2CopyPen, CurrentColourNumber);
    DrawMarker(2, point.X, point.Y);
  }
}

void EditTable(bool& changed) {
  std::vector<TElementRec> records = LoadRecordList(kSelection);
  std::vector<TElementRec> points;
  for (const TElementRec& rec : records)
    if (IsLinePoint(rec)) points.push_back(rec);
  if (points.empty()) return;
  if (!EngravedEditRoutines().Table(points, GetText(kTableText, -39))) return;
  // The rows of the table are matched to the records by counting line points in file order. With
  // the records move-to, point, pen-up link, point, row 0 goes to record 1 and row 1 to record 3.
  // This holds only as long as the table neither adds, removes nor sorts rows.
  size_t k = 0;
  for (TElementRec& rec : records) {
    if (!IsLinePoint(rec)) continue;
    rec.X = points[k].X;
    rec.Y = points[k].Y;
    rec.Z = points[k].Z;
    ++k;
  }
  SaveRecordList(kSelection, records);
  changed = true;
}

}  // namespace

// The table is built on first use and lives on. A reset assigns into the same object, so
// references taken earlier, as the tools do, stay valid.
TEngravedEditRoutines& EngravedEditRoutines() {
  static TEngravedEditRoutines r = DefaultRoutines();
  return r;
}

void ResetEngravedEditRoutines() { EngravedEditRoutines() = DefaultRoutines(); }

void NearestLinePoint(TElementRec& point, int32_t& index) {
  const std::vector<TElementRec> records = LoadRecordList(kSelection);
  // Index 0 doubles as "none found", which works because the outline begins with its move-to, so a
  // line point has a number of 1 or more.
  index = 0;
  double best = 10000;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!IsLinePoint(records[i])) continue;
    const double d = std::hypot(double(records[i].X) - point.X, double(records[i].Y) - point.Y);
    // The strict comparison keeps the first of equal distances; the second condition only lets in
    // a first candidate at exactly 10000.
    if (d < best || (index == 0 && d == best)) {
      best = d;
      index = int32_t(i);
    }
  }
  if (index > 0) point = records[size_t(index)];
}

// An index outside the list is ignored without a message and the file stays as it is.
void WriteLinePoint(const TElementRec& record, int32_t index) {
  std::vector<TElementRec> records = LoadRecordList(kSelection);
  if (index < 0 || size_t(index) >= records.size()) return;
  records[size_t(index)] = record;
  SaveRecordList(kSelection, records);
}

bool MoveLinePoint(TElementRec point, int32_t index, float clickX, float clickY, float x,
                   float y) {
  // The drop is compared with the click, not with the point's own place. Clicking a little beside
  // a point and releasing there must not shift it: a click at (10, 10) dropped at (10.0005, 10)
  // writes nothing.
  if (std::fabs(x - clickX) <= 0.001f && std::fabs(y - clickY) <= 0.001f) return false;
  point.X = x;
  point.Y = y;
  std::vector<TElementRec> records = LoadRecordList(kSelection);
  if (index < 0 || size_t(index) >= records.size()) return false;
  records[size_t(index)] = point;
  // The line keeps starting at its first point.
  if (index == 1) {
    records[0].X = x;
    records[0].Y = y;
  }
  SaveRecordList(kSelection, records);
  return true;
}

void WriteBackOutline(bool changed) {
  if (!changed) return;
  WriteBackObjectRecords();
  DrawElementFile(kSelection, 0, kOutlineColour, 0);
}

// Stepping past the third field goes on to X of the next row, and stepping back from X goes to Z
// of the row before. At the first and last cell the cursor stays put, and row and page steps stop
// at the ends: with 9 visible rows, a page down from row 0 reaches row 10, or the last row if
// there are fewer.
void PointTableStep(int32_t code, int32_t count, int32_t visibleRows, int32_t& entry,
                    int32_t& field) {
  const int32_t last = std::max(0, count - 1);
  switch (code) {
    case 2:
    case 121:
      if (field < 2) ++field;
      else if (entry < last) {
        field = 0;
        ++entry;
      }
      break;
    case 122:
      if (field > 0) --field;
      else if (entry > 0) {
        field = 2;
        --entry;
      }
      break;
    case 5: entry = std::min(entry + 1, last); break;
    case 4: entry = std::max(entry - 1, 0); break;
    case 6: entry = std::min(entry + visibleRows + 1, last); break;
    case 7: entry = std::max(entry - visibleRows - 1, 0); break;
    default: break;
  }
}

// Edits the caller's points directly. After a false result they may already hold changed values,
// so the caller has to throw them away, as EditTable does by returning before it saves.
bool PointTableEditor(int16_t column, int16_t width, int16_t row, int32_t count,
                      std::vector<TElementRec>& points, const std::string& title,
                      int16_t visibleRows) {
  if (count <= 0 || size_t(count) > points.size()) return false;
  HideCursor();
  TWindowRec w;
  w.X1 = int16_t(column * 8);
  // A width of 47 columns gives 47 * 8 + 32 = 408 pixels, and 17 more for the scroll bar when
  // there are more points than visible rows.
  w.X2 = int16_t(w.X1 + width * 8 + 32 + (count > visibleRows ? 17 : 0));
  w.Y1 = int16_t(row * 16);
  w.Y2 = int16_t(w.Y1 + (visibleRows + 5) * 16 - 1);
  w.Rows = int16_t(visibleRows + 5);
  OpenWindow(w);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, title, 1);
  SetFillStyle(1, 15);
  DrawFilledRect(w.X1 + 8, w.Y1 + 32, w.X2 - 8, w.Y2 - 8);
  DrawSunkenFrame(int16_t(w.X1 + 8), int16_t(w.Y1 + 32), int16_t(w.X2 - 8), int16_t(w.Y2 - 8));
  TButtonRec cancel, ok, lineUp, pageUp, pageDown, lineDown;
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), ok);
  const bool scrolls = count > visibleRows;
  if (scrolls) {
    SetFillStyle(1, 260);
    DrawFilledRect(w.X2 - 26, w.Y1 + 32, w.X2 - 9, w.Y2 - 8);
    DrawScrollBar(int16_t(w.X2 - 9), int16_t(w.Y1 + 32), int16_t(w.Y2 - 8), 17, lineUp, pageUp,
                  pageDown, lineDown);
  }
  const int32_t c0 = w.X1 / 8 + 1, r0 = w.Y1 / 16 + 2;
  const int32_t fieldColumns[3] = {c0 + 8, c0 + 22, c0 + 36};
  int32_t top = 0, entry = 0, field = 0;
  auto drawRows = [&] {
    SetColor(274);
    for (int32_t k = 0; k < visibleRows && top + k < count; ++k) {
      const TElementRec& p = points[size_t(top + k)];
      char label[16];
      std::snprintf(label, sizeof label, "#%04d:", int(top + k));
      const int32_t y = (r0 + k) * 16;
      SetFillStyle(1, 261);
      DrawFilledRect((c0 + 1) * 8, y, (c0 + 50) * 8, y + 15);
      OutTextXY((c0 + 1) * 8, y, label);
      const float values[3] = {p.X, p.Y, p.Z};
      const char* names[3] = {"X = ", "Y = ", "Z = "};
      for (int f = 0; f < 3; ++f) {
        std::string v;
        RealToText(9, 3, v, values[f]);
        OutTextXY(fieldColumns[f] * 8, y, names[f] + v);
      }
    }
  };
  drawRows();
  bool result = false;
  for (;;) {
    TElementRec& p = points[size_t(entry)];
    float* value = field == 0 ? &p.X : field == 1 ? &p.Y : &p.Z;
    float edited = *value;
    uint8_t exit = 0;
    // The input field lies 4 columns to the right of the cell's start, behind the "X = " label.
    // Its row is counted from the top of the view, so the current entry must be visible here.
    EditRealField(edited, int16_t(fieldColumns[field] + 4), int16_t(r0 + entry - top), 9999.999f,
                  -9999.999f, 3, exit);
    // The value is stored before the mouse click is looked at, so clicking OK or another cell
    // keeps what was just typed.
    if (exit != 3) *value = edited;
    if (MouseButtonState == kButtonLeft) {
      if (ButtonContains(cancel, MouseX, MouseY)) exit = 3;
      else if (ButtonContains(ok, MouseX, MouseY)) exit = 8;
      else if (scrolls && ButtonContains(lineUp, MouseX, MouseY)) exit = 4;
      else if (scrolls && ButtonContains(pageUp, MouseX, MouseY)) exit = 7;
      else if (scrolls && ButtonContains(pageDown, MouseX, MouseY)) exit = 6;
      else if (scrolls && ButtonContains(lineDown, MouseX, MouseY)) exit = 5;
      else {
        for (int32_t k = 0; k < visibleRows && top + k < count; ++k)
          for (int f = 0; f < 3; ++f) {
            // A cell is 112 pixels wide, the same 14 columns that separate the fields, so the
            // clickable areas join without gaps.
            const int32_t x = fieldColumns[f] * 8, y = (r0 + k) * 16;
            if (MouseX >= x && MouseX < x + 112 && MouseY >= y && MouseY < y + 16) {
              entry = top + k;
              field = f;
            }
          }
      }
    }
    if (exit == 3 || exit == 8) {
      result = exit == 8;
      break;
    }
    PointTableStep(exit, count, visibleRows, entry, field);
    const int32_t oldTop = top;
    // Scrolls just far enough to show the current entry. With 9 visible rows and top 0, entry 9
    // moves top to 1. The rows are redrawn only when the view has moved.
    if (entry < top) top = entry;
    if (entry >= top + visibleRows) top = entry - visibleRows + 1;
    if (top != oldTop) drawRows();
  }
  CloseWindow(w);
  return result;
}

void EngravedLineEditCommand() {
  TEngravedLineSettings s;
  ReadEngravedLineSettings(s);
  int32_t n = 0;
  FindContourObject(kSelection, 1, n);
  TEngravingLineProps p;
  // The tool settings serve as defaults. They are replaced by the object's own properties if an
  // object is found and these can be read.
  p.Profile = s.Profile;
  p.EndShape = s.EndShape;
  p.Mode = s.Mode;
  p.Value5 = s.InputKind;
  if (n >= 1 && ReadEngravingLineProperties(n, p)) {
    s.Profile = p.Profile;
    s.EndShape = p.EndShape;
    s.InputKind = p.Value5;
    s.Mode = p.Mode;
  }
  // For a line entered as a spline, only move-to and draw records stay, so the tools work on the
  // control points and not on the curve between them. The curve is built again when the edit is
  // accepted.
  if (p.Value5 == 3) {
    std::vector<TElementRec> records = LoadRecordList(kSelection);
    std::erase_if(records, [](const TElementRec& r) { return r.Op != kOpDraw && r.Op != kOpMove; });
    SaveRecordList(kSelection, records);
  }
  SetColorMode(platform::kRop2CopyPen, kOutlineColour);
  for (const TElementRec& r : LoadRecordList(kSelection)) DrawMarker(2, r.X, r.Y);
  bool changed = false;
  // A step of zero or less would leave the depth tools without effect or reversed, so 0.1 is used
  // instead.
  const float step = s.ZStep > 0 ? s.ZStep : 0.1f;
  TMenuRec menu;
  InitMenu(menu);
  TWindowRec panel;
  OpenPreviewPanel(panel);
  auto showProfile = [&] { ShowEngravedProfile(p.Profile, panel); };
  showProfile();
  int32_t entry = 1;
  do {
    // The menu is filled anew on every turn, so that the icons, the base value and the combine
    // mode show what the last choice changed.
    PlaceConstructionMenu(menu);
    menu.Title = GetText(kTitleText, -20);
    menu.Items[1] = GetText(kProfileText, -30);
    menu.Icons[1] = "OEFFNEN";
    menu.Items[2] = GetText(kEndsText, -30);
    menu.Icons[2] = p.EndShape == 1 ? "RELENDRUND" : "RELENDGLATT";
    menu.Items[3] = GetText(kBaseText, -20) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[3] = "GrenzeUnten";
    menu.Items[4] = GetText(kMoveText, 12);
    menu.Icons[4] = "POSVERSC";
    menu.Items[5] = GetText(kWheelText, -30);
    menu.Icons[5] = "ScrollZ";
    menu.Items[6] = GetText(kNumberText, -30);
    menu.Icons[6] = "ZEIGEPOS3DZ";
    menu.Items[7] = GetText(kTableText, -30);
    menu.Icons[7] = "TEXTEDIT";
    ReliefCombineModeMenu(menu, kFirstModeEntry, p.Mode, "Eingabe", true, 0);
    menu.Selected = int16_t(entry);
    EngravedEditRoutines().RunMenu(menu);
    entry = menu.Selected;
    switch (entry) {
      case 1:
        EngravedLineRoutines().ChooseProfile(p.Profile);
        showProfile();
        break;
      case 2: p.EndShape = p.EndShape == 1 ? 0 : 1; break;
      case 3:
        if (ReliefPickers().InputHeightOrPick)
          ReliefPickers().InputHeightOrPick(GetText(kBaseText, -30), p.LowerLimit, 6, 0);
        break;
      case 4: MovePoints(changed); break;
      case 5: DepthByTool(true, step, changed); break;
      case 6: DepthByTool(false, step, changed); break;
      case 7:
        EditTable(changed);
        showProfile();
        break;
      default: ApplyCombineModeChoice(kFirstModeEntry, true, entry, p.Mode); break;
    }
  } while (entry >= 1 && entry <= 14);
  CloseWindow(panel);
  // Entry 0 is the cancel. Any other entry outside 1 to 14 ends the menu and accepts the changes.
  if (entry != 0) {
    s.Profile = p.Profile;
    s.EndShape = p.EndShape;
    s.InputKind = p.Value5;
    // The settings take the mode without its highest bit, while the object's properties keep the
    // full value.
    s.Mode = uint8_t(p.Mode & 0x7F);
    WriteEngravedLineSettings(s);
    // The selection now holds control points only, so the curve has to be restored before the
    // outline is written back. It counts as changed even if no point was touched.
    if (p.Value5 == 3) {
      SplineFromControlPoints();
      changed = true;
    }
    WriteBackOutline(changed);
    // The settings were written with the name as chosen; the object gets the name as it stands
    // after this call.
    ProfileNameInProject(p.Profile, kNameLength);
    WriteEngravingLineProperties(kSelection, p);
  }
  DrawElementFile(kSelection, 0, kOutlineColour, 0);
  // Comes last, because the writing and drawing above still read the selection file.
  DropSelection();
}

}  // namespace zarn
