// The extract command (see relief_extract.h).
#include "relief/filter/relief_extract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "platform/canvas.h"
#include "relief/filter/relief_limits.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_crop.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextNoData = 42;
// The shape, its two kinds, the four edges, width, height and the limits
// menu's title have texts of their own: the numbers the other menus give
// them carry other words in this program's text file.
constexpr int16_t kGeneralText = 8300, kRectangleText = 8301, kEllipseText = 8302;
constexpr int16_t kSaveText = 1108, kLimitsTitle = 8309, kExportText = 193;
constexpr int16_t kX0Text = 8303, kWidthText = 8307, kHeightText = 8308;
constexpr int16_t kMenuTitle = 3336, kUnitText = 3337, kExtractText = 3338;
constexpr int16_t kMmEdgesText = 3332, kMmCentresText = 3333;
constexpr int16_t kBoxColour = 14;
constexpr int kEllipsePoints = 2000;

void RedrawRelief() {
  ReliefFileRoutines().SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
}

std::string UnitName(int16_t unit) {
  if (unit == 0) return GetText(kMmEdgesText, -10);
  if (unit == 1) return GetText(kMmCentresText, -10);
  return "Pix.";
}

// Three decimals without leading blanks.
std::string Decimals3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  return b;
}

std::string ValueText(const TExtractBox& e, float v) {
  std::string t;
  if (e.Unit == 2)
    LongToText(int32_t(std::lround(v)), 0, t);
  else
    t = Decimals3(v);
  return t;
}

// The edges have the values 0 to 3 and their texts follow one another from 8303, so kExtractY1
// gives 8306. Width and height are -2 and -1 and must be caught first, or they would land on the
// texts of the two shapes.
int16_t LabelText(int which) {
  if (which == kExtractWidth) return kWidthText;
  if (which == kExtractHeight) return kHeightText;
  return int16_t(kX0Text + which);
}

// XOR outline of the box or of its inscribed ellipse.
void DrawExtractBox(const TExtractBox& e) {
  // Drawing in XOR a second time at the same place removes the outline. Callers therefore draw
  // once before they change the box or the shape and once after; without that pair a stale outline
  // stays on the screen. The copy pen is set again at the end, so that later drawing is not
  // inverted.
  HideCursor();
  SetColorMode(platform::kRop2XorPen, kBoxColour);
  if (e.Shape == kExtractEllipse) {
    std::vector<TElementRec> points(kEllipsePoints);
    uint16_t n = 0;
    AppendBoxEllipse(e.Box, points, n);
    for (uint16_t i = 0; i < n; ++i) {
      if (i == 0)
        MoveToWorld(points[i].X, points[i].Y);
      else
        LineToWorld(points[i].X, points[i].Y);
    }
  } else {
    DrawBox(e.Box);
  }
  SetColorMode(platform::kRop2CopyPen, kBoxColour);
}

// A sign of 1 moves each edge half a cell outwards and -1 moves it back: with 0.5 mm cells a box
// from 10 to 20 becomes 9.75 to 20.25.
void WidenByHalfCell(TExtractBox& e, float sign) {
  const float hx = sign * e.Header.CellX / 2, hy = sign * e.Header.CellY / 2;
  e.Box.Min.X -= hx;
  e.Box.Min.Y -= hy;
  e.Box.Max.X += hx;
  e.Box.Max.Y += hy;
}

// A stored unit outside 0 to 2 falls back to 0. The shape needs no such test, since a value other
// than 1 is handled as the rectangle.
void ReadExtractSettings(TExtractBox& e) {
  int16_t words[2] = {0, 0};
  ReadSection(kExtractSection, words, sizeof words);
  e.Shape = words[0];
  e.Unit = words[1] >= 0 && words[1] <= 2 ? words[1] : 0;
}

void WriteExtractSettings(const TExtractBox& e) {
  const int16_t words[2] = {e.Shape, e.Unit};
  WriteSection(kExtractSection, words, sizeof words);
}

void CutRectangle(const TExtractBox& e) {
  // The cell range is worked out while the relief still has its current name; after the move there
  // is no current relief to measure the box against. The pass then reads the backup and writes the
  // current relief.
  const TReliefCellRange cells = CurrentReliefCellRange(e.Box);
  MoveReliefToBackup();
  // A rename that failed leaves the relief in place, not to be cut over.
  if (FileExists(CurrentReliefName())) return;
  // The cut keeps its place: its origin moves to its first cell.
  if (KeepReliefPassResult(RunReliefPass(ReliefBackupName(), CurrentReliefName(), cells, 1, 0)))
    RedrawRelief();
}

}  // namespace

// Unit 2 counts cells from the relief's origin: with origin 0, 0.5 mm cells and a box from 10 to
// 20, x0 is 20, x1 is 40 and the width 20, where unit 0 gives 10, 20 and 10 mm. Nothing is rounded
// here, so a dragged box can give parts of a cell; ValueText rounds them for the menu. The inner
// defaults are the height.
float ExtractValue(const TExtractBox& e, int which) {
  const TBoxRec& b = e.Box;
  const float cx = e.Header.CellX, cy = e.Header.CellY;
  const float ox = e.Header.OriginX, oy = e.Header.OriginY;
  switch (e.Unit) {
    case 0:
      switch (which) {
        case kExtractX0: return b.Min.X;
        case kExtractY0: return b.Min.Y;
        case kExtractX1: return b.Max.X;
        case kExtractY1: return b.Max.Y;
        case kExtractWidth: return b.Max.X - b.Min.X;
        default: return b.Max.Y - b.Min.Y;
      }
    case 1:
      switch (which) {
        case kExtractX0: return b.Min.X - cx / 2;
        case kExtractY0: return b.Min.Y - cy / 2;
        case kExtractX1: return b.Max.X + cx / 2;
        case kExtractY1: return b.Max.Y + cy / 2;
        case kExtractWidth: return b.Max.X - b.Min.X + cx;
        default: return b.Max.Y - b.Min.Y + cy;
      }
    default:
      switch (which) {
        case kExtractX0: return (b.Min.X - ox) / cx;
        case kExtractY0: return (b.Min.Y - oy) / cy;
        case kExtractX1: return (b.Max.X - ox) / cx;
        case kExtractY1: return (b.Max.Y - oy) / cy;
        case kExtractWidth: return (b.Max.X - b.Min.X) / cx;
        default: return (b.Max.Y - b.Min.Y) / cy;
      }
  }
}

// The bounds of an edge depend on where the opposite edge stands now, so that at least one cell
// stays between them. In unit 0 with origin 0, 0.5 mm cells, 200 columns and a box from 10 to 20,
// x0 may run from 0 to 19.5 and x1 from 10.5 to 100, both in steps of 0.5.
void ExtractValueBounds(const TExtractBox& e, int which, float& min, float& max, float& step) {
  const float cx = e.Header.CellX, cy = e.Header.CellY;
  const float ox = e.Header.OriginX, oy = e.Header.OriginY;
  const float c = e.Header.Columns, r = e.Header.Rows;
  const bool inX = which == kExtractX0 || which == kExtractX1 || which == kExtractWidth;
  const float cell = inX ? cx : cy, origin = inX ? ox : oy, count = inX ? c : r;
  const int low = inX ? kExtractX0 : kExtractY0, high = inX ? kExtractX1 : kExtractY1;
  const int u = e.Unit;
  if (which == kExtractX0 || which == kExtractY0) {
    const float v1 = ExtractValue(e, high);
    min = u == 0 ? origin : u == 1 ? origin - cell / 2 : 0;
    max = u == 0 ? v1 - cell : u == 1 ? v1 - 2 * cell : v1 - 1;
    step = u == 2 ? 1 : cell;
  } else if (which == kExtractX1 || which == kExtractY1) {
    const float v0 = ExtractValue(e, low);
    min = u == 0 ? v0 + cell : u == 1 ? v0 + 2 * cell : v0 + 1;
    max = u == 0 ? origin + count * cell : u == 1 ? origin + count * cell + cell / 2 : count - 1;
    step = u == 2 ? 1 : cell;
  } else {
    min = u == 0 ? cell : u == 1 ? 2 * cell : 1;
    max = u == 0 ? count * cell : u == 1 ? (count + 1) * cell : count;
    // In mm the step is two cells, because SetExtractValue shares a change of size between both
    // edges: with 0.5 mm cells a step of 1 mm moves each edge by one whole cell.
    step = u == 0 ? 2 * cell : u == 1 ? 2 * cell : 1;
  }
}

// Cells become mm by the reverse of ExtractValue's unit 2 formula, so cell 20 of 0.5 mm at origin
// 0 is 10 mm. The value is taken unchecked; keeping it within the bounds is up to the caller.
void SetExtractValue(TExtractBox& e, int which, float value) {
  TBoxRec& b = e.Box;
  const float cx = e.Header.CellX, cy = e.Header.CellY;
  const float ox = e.Header.OriginX, oy = e.Header.OriginY;
  const bool cells = e.Unit == 2;
  switch (which) {
    case kExtractX0: b.Min.X = cells ? value * cx + ox : value; break;
    case kExtractY0: b.Min.Y = cells ? value * cy + oy : value; break;
    case kExtractX1: b.Max.X = cells ? value * cx + ox : value; break;
    case kExtractY1: b.Max.Y = cells ? value * cy + oy : value; break;
    case kExtractWidth: {
      // Half the change goes to each side: a box from 10 to 20 given a width of 14 gets d = 2 and
      // becomes 8 to 22. A smaller width makes d negative and draws both edges in.
      const float d = ((cells ? value * cx : value) - (b.Max.X - b.Min.X)) / 2;
      b.Min.X -= d;
      b.Max.X += d;
      break;
    }
    default: {
      const float d = ((cells ? value * cy : value) - (b.Max.Y - b.Min.Y)) / 2;
      b.Min.Y -= d;
      b.Max.Y += d;
      break;
    }
  }
}

std::string ReliefExtentText(const TExtractBox& e) {
  const TReliefHeader& h = e.Header;
  float v[4] = {h.OriginX, h.OriginY, h.OriginX + h.Columns * h.CellX,
                h.OriginY + h.Rows * h.CellY};
  if (e.Unit == 1) {
    v[0] -= h.CellX / 2;
    v[1] -= h.CellY / 2;
    v[2] += h.CellX / 2;
    v[3] += h.CellY / 2;
  } else if (e.Unit == 2) {
    v[0] = v[1] = 0;
    v[2] = h.Columns;
    v[3] = h.Rows;
  }
  std::string s = GetText(kGeneralText, -10) + " " + "  ";
  for (int i = 0; i < 4; ++i) {
    std::string t;
    if (e.Unit == 2)
      LongToText(int32_t(v[i]), 0, t);
    else
      t = Decimals3(v[i]);
    if (i > 0) s += "  ";
    s += GetText(int16_t(kX0Text + i), -10) + ": " + t + (e.Unit == 2 ? " Pix." : " mm");
  }
  return s;
}

void ShowReliefExtentInUnits(const TExtractBox& e) {
  WriteStatusLine(1, ReliefExtentText(e), 261, 274);
}

// Expects the outline on the screen and leaves it there. The box follows the spinner while it
// runs, but the final box is built anew from the saved one, so the rounding of many small width
// changes does not add up. Result 3 brings the saved box back.
void EditExtractValue(TExtractBox& e, int which) {
  const TBoxRec saved = e.Box;
  TSpinnerRec s;
  ExtractValueBounds(e, which, s.Min, s.Max, s.Step);
  // A dragged box may reach past the relief, so the starting value is brought into the spinner's
  // range.
  s.Value = std::clamp(ExtractValue(e, which), s.Min, s.Max);
  s.Decimals = e.Unit == 2 ? 0 : 3;
  const std::string caption = GetText(LabelText(which), -10) + " " + UnitName(e.Unit);
  OpenSpinnerCaptioned(int16_t(ScreenRight / 8), 6, caption, s);
  float shown = s.Value;
  while (s.Result == 0) {
    SpinnerStep(s, true);
    if (s.Value != shown) {
      shown = s.Value;
      DrawExtractBox(e);
      SetExtractValue(e, which, shown);
      DrawExtractBox(e);
    }
  }
  CloseWindow(s.Window);
  DrawExtractBox(e);
  if (s.Result == 3) {
    e.Box = saved;
  } else {
    e.Box = saved;
    SetExtractValue(e, which, std::clamp(s.Value, s.Min, s.Max));
  }
  DrawExtractBox(e);
}

// The outline is on the screen whenever the menu runs, and a branch that alters the box or the
// shape takes it off and draws it again. Changes to the box stay in e after the return, also on
// cancel.
uint8_t ExtractDialog(TExtractBox& e) {
  // With a stored unit of 1 the box is still as dragged and lacks the half cell that switching
  // into this mode adds.
  if (e.Unit == 1) WidenByHalfCell(e, 1);
  ShowReliefExtentInUnits(e);
  DrawExtractBox(e);
  TMenuRec menu;
  InitMenu(menu);
  menu.X = ScreenRight;
  menu.Y = int16_t(ScreenTop + 32);
  uint8_t result = kExtractCancel;
  for (;;) {
    // The menu is filled anew on each turn because its texts show the current values; its place is
    // carried across InitMenu.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(kMenuTitle, -29);
    menu.Items[1] = GetText(kGeneralText, -10) + ": " +
                    GetText(e.Shape == kExtractEllipse ? kEllipseText : kRectangleText, -10);
    menu.Icons[1] = "_RELAUSZGRENZE";
    menu.Items[2] = GetText(kWidthText, -10) + ": " + ValueText(e, ExtractValue(e, kExtractWidth));
    menu.Icons[2] = "_RELAUSZBREITE";
    menu.Items[3] =
        GetText(kHeightText, -10) + ": " + ValueText(e, ExtractValue(e, kExtractHeight));
    menu.Icons[3] = "_RELAUSZHOEHE";
    static const char* const kCorner[4] = {"x0 ", "y0 ", "x1 ", "y1 "};
    static const char* const kIcons[4] = {"_RELAUSZX0", "_RELAUSZY0", "_RELAUSZX1",
                                          "_RELAUSZY1"};
    for (int i = 0; i < 4; ++i) {
      menu.Items[size_t(4 + i)] = std::string(kCorner[i]) + GetText(int16_t(kX0Text + i), -10) +
                                  ": " + ValueText(e, ExtractValue(e, i));
      menu.Icons[size_t(4 + i)] = kIcons[i];
    }
    menu.Items[8] = GetText(kUnitText, -10) + ": " + UnitName(e.Unit);
    menu.Icons[8] = "Parameter";
    menu.Colours[8] = 0x41;
    menu.Items[9] = GetText(kSaveText, -20);
    menu.Icons[9] = "SpeichUnter";
    menu.Colours[9] = 0x21;
    menu.Items[10] = GetText(kExtractText, -29);
    menu.Icons[10] = "Auszug";
    menu.Colours[10] = 0x21;
    menu.Selected = 1;
    RunMenu(menu);
    const int16_t item = menu.Selected;
    if (item == 1) {
      DrawExtractBox(e);
      e.Shape = e.Shape == kExtractEllipse ? 0 : kExtractEllipse;
      DrawExtractBox(e);
    } else if (item == 2 || item == 3) {
      EditExtractValue(e, item == 2 ? kExtractWidth : kExtractHeight);
    } else if (item >= 4 && item <= 7) {
      // Items 4 to 7 are x0, y0, x1 and y1, whose values are 0 to 3.
      EditExtractValue(e, item - 4);
    } else if (item == 8) {
      DrawExtractBox(e);
      // The units go round 0, 1, 2, 0. The half cell added on the way into 1 is taken off on the
      // way out, so a full turn brings the box back to its place.
      if (e.Unit == 0) {
        WidenByHalfCell(e, 1);
        e.Unit = 1;
      } else if (e.Unit == 1) {
        WidenByHalfCell(e, -1);
        e.Unit = 2;
      } else {
        e.Unit = 0;
      }
      DrawExtractBox(e);
      ShowReliefExtentInUnits(e);
    } else {
      // Whatever else the menu returns counts as cancel.
      result = item == 9 ? kExtractSave : item == 10 ? kExtractInPlace : kExtractCancel;
      break;
    }
  }
  DrawExtractBox(e);
  return result;
}

void ExtractWithLimitsCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TExtractBox e;
  uint8_t given = 0;
  InputWindowRect(e.Box, given);
  if (given == 0) return;
  DrawBox(e.Box);
  // The header has to be there before the dialog, whose values and bounds rest on its cell size,
  // origin and counts.
  ReadCurrentReliefHeader(e.Header);
  ReadExtractSettings(e);
  const uint8_t result = ExtractDialog(e);
  if (result == kExtractSave) {
    WriteExtractSettings(e);
    ExtractAndSave(e);
  } else if (result == kExtractInPlace) {
    WriteExtractSettings(e);
    ExtractInPlace(e);
  } else {
    RedrawRelief();
  }
  ResetStatusLine();
}

bool WriteEllipseSelection(const TBoxRec& box) {
  std::vector<TElementRec> points(kEllipsePoints);
  uint16_t n = 0;
  AppendBoxEllipse(box, points, n);
  TFileVar f;
  if (!CreateByteFile(f, WorkFolder + "VekAR1.TMP")) return false;
  const bool ok = n > 0 && WriteExactly(f, points.data(), uint32_t(n) * sizeof(TElementRec));
  Close(f);
  // The selection is switched on once the file has been written whole, so the callers do not cut
  // by a short or empty one.
  if (ok) SelectionActive = 1;
  return ok;
}

void ExtractInPlace(const TExtractBox& e) {
  if (e.Shape == kExtractEllipse) {
    if (!WriteEllipseSelection(e.Box)) return;
    CutReliefBySelection(0);
  } else {
    CutRectangle(e);
  }
  RedrawRelief();
}

void ExtractAndSave(const TExtractBox& e) {
  if (e.Shape == kExtractEllipse) {
    if (!WriteEllipseSelection(e.Box)) return;
    CutReliefBySelection(1);
    return;
  }
  const TReliefCellRange cells = CurrentReliefCellRange(e.Box);
  MoveReliefToBackup();
  if (RunReliefPass(ReliefBackupName(), CurrentReliefName(), cells, 1, 0)) {
    RedrawRelief();
    uint8_t r = 0;
    // LimitsSubmenu gives 0 after each limit, so the upper and the lower limit can be set in turn,
    // and the menu comes back until save or cancel.
    do {
      r = LimitsSubmenu();
    } while (r == 0);
    if (r == 2) SaveReliefCommand();
  }
  // Reached after a save, a cancel and a failed pass alike: the extract held the current name for
  // limiting and saving, and now the previous relief takes it back.
  RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  RedrawRelief();
}

uint8_t LimitsSubmenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kLimitsTitle);
  menu.Title = GetText(kLimitsTitle, -40);
  menu.Items[1] = GetText(1213, -20);
  menu.Icons[1] = "GrenzeOben";
  menu.Items[2] = GetText(1214, -20);
  menu.Icons[2] = "GrenzeUnten";
  menu.Items[3] = GetText(kExportText, -8);
  menu.Icons[3] = "EXPGRAFI";
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: LimitCommand(0); return 0;
    case 2: LimitCommand(kLowerLimitBit); return 0;
    case 3: return 2;
    default: return 3;
  }
}

}  // namespace zarn
