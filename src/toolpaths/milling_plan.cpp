/*
 * Edits a milling plan of up to three tool columns, each with a strategy, direction, step-over,
 * path value and number of layers. The free functions hold the rules without any window: valid
 * codes, tool order, summary values and cursor movement. PlanEditor draws the window and runs the
 * input loop on top of them, changing the caller's plan records directly. Both wizards build such
 * an editor and run it again for as long as a repaint interrupts it. After acceptance they load
 * the chosen tools; after a cancel they set PendingErrorCode to 1.
 */
#include "toolpaths/milling_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "toolpaths/settings_fields.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/spinner_panel.h"
#include "ui/spinners.h"
#include "ui/text_cells.h"

namespace zarn {

// Both hooks are optional. This one supplies the lowest and highest level and the height of one
// step; when it is unset or returns false, the summary works with zeros.
std::function<bool(int16_t&, int16_t&, float&)> PlanReliefRangeHook;
// Called with true before and with false after each run of the editor.
std::function<void(bool)> PlanReliefInfoHook;

namespace {

constexpr int16_t kActiveCell = 261;
constexpr int16_t kInactiveCell = 260;
// Field row 1, the tool, stands on text row 13; field rows 3 to 7 stand on 15 to 19. Field row 2
// has no cell.
constexpr int16_t kToolRow = 13;
constexpr int16_t kFirstLowerRow = 15;
constexpr int16_t kSummaryRow = 22;
constexpr int16_t kColumns[3] = {30, 44, 58};
constexpr int16_t kPlanCell = 12;
// One past the last field row. It has no cell and opens the parameter dialog when the cursor
// reaches it.
constexpr int16_t kParameterRow = 8;

// The test for 0 is needed because strchr also finds the terminating zero, so an unset code would
// count as a member of every set.
bool Has(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

std::string Compact3(float v) {
  std::string t;
  RealToText(0, 3, t, v);
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

}  // namespace

// The single tool has no 'b' among its roughing codes; the finishing codes are the same for both.
std::string ValidPlanCodes(bool finishing, bool singleTool) {
  if (finishing) return "AaZzDEFGQqU";
  return singleTool ? "RKLBYMNOPTC" : "RKLBbYMNOPTC";
}

// Maps a code left over from the other mode to a near one before falling back to a default.
// Finishing turns 'R' into 'A'; roughing turns 'a' into 'R', while 'E' is in neither set and
// becomes 'B'.
void RepairPlanCode(TToolPlanRec& column, bool finishing, bool singleTool) {
  char c = column.Strategy;
  if (finishing && (Has("CRTVWX", c) || (c >= 'H' && c <= 'P'))) c = 'A';
  if (!finishing && Has("ADZaz", c)) c = 'R';
  if (ValidPlanCodes(finishing, singleTool).find(c) == std::string::npos || c == 0)
    c = finishing ? 'A' : 'B';
  column.Strategy = c;
}

// Returns exactly one cell width of text, blanks for an unknown code, so that drawing it always
// covers the old name. 'H' and 'V' share the text of 'B', and 'Y' that of 'b'.
std::string StrategyName(char code, bool column3) {
  static constexpr struct {
    char code;
    int16_t text;
  } kNames[] = {{'R', 3773}, {'K', 3774}, {'L', 3775}, {'B', 3776}, {'b', 3777}, {'M', 3778},
                {'N', 3779}, {'O', 3780}, {'P', 3781}, {'T', 3782}, {'C', 3783}, {'A', 3784},
                {'a', 3785}, {'Z', 3786}, {'z', 3787}, {'D', 3788}, {'E', 3789}, {'F', 3790},
                {'G', 3791}, {'Q', 3792}, {'q', 3793}, {'U', 3794}, {'Y', 3777}, {'H', 3776},
                {'V', 3776}};
  int16_t text = 0;
  for (const auto& n : kNames)
    if (n.code == code) text = n.text;
  // In the third column the same code 'R' has a name of its own.
  if (code == 'R' && column3) text = 3772;
  return text == 0 ? std::string(kPlanCell, ' ') : PadRight(GetText(text, -kPlanCell), kPlanCell);
}

// The measure by which tools are compared and the percentages are taken.
float PlanToolSize(const TToolRec& tool) { return tool.TipRadius + tool.BallRadius; }

// Packs the used columns into bits 1, 2 and 4. Allowed are the first or the third tool alone, both
// together, or all three; a second tool without both others is refused. Sizes may not grow from
// left to right: 6, 4, 2 passes, 6, 2, 4 does not, and equal sizes are accepted.
bool CheckPlanTools(const bool used[3], const float size[3]) {
  const int e = (used[0] ? 1 : 0) + (used[1] ? 2 : 0) + (used[2] ? 4 : 0);
  switch (e) {
    case 1: return size[0] > 0;
    case 4: return size[2] > 0;
    case 5: return size[2] <= size[0];
    case 7: return size[1] <= size[0] && size[2] <= size[1];
    default: return false;
  }
}

// For levels 0 to 200 of 0.05 each in 5 layers the depth per layer is 200 * 0.05 / 5 = 2. With
// tool size 4 that is 50 percent, and a step-over of 25 percent gives 1. Both divisions are
// guarded, so a missing layer count or tool size does not divide by zero.
TPlanSummary PlanSummary(int16_t minHeight, int16_t maxHeight, float heightStep, int16_t layers,
                         float toolSize, int16_t stepOverPercent) {
  TPlanSummary s;
  if (layers > 0) s.DepthPerLayer = float(maxHeight - minHeight) * heightStep / float(layers);
  s.Percent = toolSize > 0 ? s.DepthPerLayer * 100.0f / toolSize : 0.0f;
  s.StepOverMm = float(stepOverPercent) * toolSize / 100.0f;
  return s;
}

// Moves through the rows of a column and then on to the next column. Down from row 7 goes to row 1
// of the next column, or to the parameter row after the last one. Page keys change the column and
// keep the row.
void PlanCursorMove(uint8_t exit, int16_t columns, int16_t& column, int16_t& row) {
  switch (exit) {
    case kExitAccept:
    case kExitDown:
      if (row >= 7) {
        if (column + 1 < columns) {
          ++column;
          row = 1;
        } else {
          row = int16_t(std::min<int>(row + 1, kParameterRow));
        }
      } else {
        ++row;
      }
      break;
    case kExitUp:
      if (row <= 1) {
        if (column > 0) {
          --column;
          // Going back lands on row 6 of the previous column, not on its last row.
          row = 6;
        }
      } else {
        --row;
      }
      break;
    case kExitPageDown:
      if (column + 1 < columns) ++column;
      break;
    case kExitPageUp:
      if (column > 0) --column;
      break;
    default: break;
  }
}

// Codes whose low three bits are 0 or 1 add the larger size twice, the others once. With sizes 3
// and 2, code 9 (low bits 1) adds 6 to both values and code 2 adds 3.
void GrowByToolSize(float& a, float& b, uint8_t code, float size1, float size2) {
  const float k = (code & 7) <= 1 ? 2.0f : 1.0f;
  const float add = k * std::max(size1, size2);
  a += add;
  b += add;
}

// Shows settings from sections 0 and 5 together with the columns' flags in one dialog. Flags and
// sections are changed only after it was confirmed.
void PlanParametersDialog(uint8_t& c1f27, uint8_t& c2f27, uint8_t& c3f27, uint8_t& c1f28) {
  TSectionImage s0(0), s5(5);
  TFieldDescArray f;
  auto number = [&](TFieldDescRec& d, int16_t text, float v, float lo, float hi, uint8_t dec) {
    d = TFieldDescRec{};
    d.Label = GetText(text, -30);
    d.Kind = 'S';
    d.Width = 8;
    d.Decimals = dec;
    d.Min = lo;
    d.Max = hi;
    // Stored values outside the limits are pulled to the nearest one. A NaN would pass through
    // clamp unchanged, so anything not finite starts at the lower limit.
    d.Value = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
  };
  auto yesNo = [&](TFieldDescRec& d, int16_t text, uint8_t v) {
    d = TFieldDescRec{};
    d.Label = GetText(text, -30);
    d.Kind = 'B';
    d.Width = 8;
    d.Value = v != 0 ? 1.0f : 0.0f;
  };
  number(f[0], 1881, s0.F(67), 5.0f, 90.0f, 3);
  number(f[1], 2371, s0.F(85), 0.0f, 10.0f, 3);
  number(f[2], 2372, s5.F(82), 0.0f, 30.0f, 3);
  yesNo(f[3], 2434, c2f27);
  yesNo(f[4], 2579, c3f27);
  yesNo(f[5], 2599, c1f28);
  number(f[6], 3339, s0.F(89), 0.0f, 0.1f, 4);
  RunFieldDialogPlain(GetText(2373, -39), f, 7);
  // The last record of the array carries no field: the dialog leaves its exit state there, the key
  // in Decimals and a mark in Width.
  const TFieldDescRec& end = f[kFieldRecordCount - 1];
  if (end.Decimals == kExitCancel || end.Width != 1) return;
  s0.SetF(67, f[0].Value);
  s0.SetF(85, f[1].Value);
  s5.SetF(82, f[2].Value);
  s0.SetF(89, f[6].Value);
  // The first column has no question of its own for this flag, so it is cleared on every confirmed
  // run.
  c1f27 = 0;
  c2f27 = f[3].Value == 1.0f ? 1 : 0;
  c3f27 = f[4].Value == 1.0f ? 1 : 0;
  c1f28 = f[5].Value == 1.0f ? 1 : 0;
  s5.Write();
  s0.Write();
}

// --- The editor ------------------------------------------------------------------------------

namespace {

// Window, cached tool data and input loop of the editor. The plan pointer leads to the caller's
// records, so changes take effect at once and are not undone by a cancel. For the single tool
// everything is indexed with column 0, even when column3 says that it stands for the third.
struct PlanEditor {
  TToolPlanRec* plan;  // the columns edited
  int16_t columns;     // 3, or 1 for the single tool
  bool finishing;
  bool single;
  bool column3;        // the single tool stands in column 3
  TToolPlanRec* all;   // the three columns for the parameter dialog (single: may be null)
  int16_t helpEntry;
  TWindowRec window{};
  TButtonRec cancel{}, ok{}, picture{}, parameter{}, help{};
  // Copy of all 200 tools for the size calculations; it must be loaded again after each visit to
  // the tool table.
  std::vector<TToolRec> table;
  int16_t reliefMin = 0, reliefMax = 0;
  float reliefStep = 0;
  bool repaintRequested = false;  // a repaint came while the editor ran

  int16_t Column(int16_t c) const { return kColumns[single ? 0 : c]; }
  int16_t Row(int16_t r) const { return r == 1 ? kToolRow : int16_t(kFirstLowerRow + r - 3); }
  bool IsColumn3(int16_t c) const { return single ? column3 : c == 2; }

  void LoadTable() {
    table.assign(200, TToolRec{});
    for (int16_t n = 0; n < 200; ++n) GetToolRec(table[size_t(n)], n);
  }
  // An unset or out-of-range tool number counts as size 0, which the acceptance test for a single
  // tool refuses.
  float Size(int16_t c) const {
    const int16_t t = plan[c].Tool;
    return t >= 0 && t < 200 ? PlanToolSize(table[size_t(t)]) : 0.0f;
  }
  // Tells for which strategies the direction matters. It affects the shading of the cell only; the
  // menu can be opened regardless.
  bool DirectionActive(int16_t c) const {
    const char s = plan[c].Strategy;
    return Has("CKLMNOPT", s) || (s == 'R' && !IsColumn3(c));
  }
  bool PathActive(int16_t c) const {
    if (finishing) return false;
    const char s = plan[c].Strategy;
    // 'Y' takes a path value only in direction 'A'.
    return Has("BCKLMNOPRT", s) || (s == 'Y' && plan[c].Direction == 'A');
  }

  void DrawColumn(int16_t c) {
    const int16_t x = Column(c);
    const TToolPlanRec& p = plan[c];
    // Without a tool the other cells are blanked but keep their contents, which reappear when a
    // tool is entered.
    const bool none = p.Tool < 0;
    auto cell = [&](int16_t row, const std::string& text, bool active) {
      DrawInsetCellField(x, Row(row), kPlanCell);
      WriteTextCellPlain(x, Row(row), none ? std::string(kPlanCell, ' ') : PadRight(text, kPlanCell),
                         none ? 7 : 0, active ? kActiveCell : kInactiveCell);
    };
    DrawInsetCellField(x, kToolRow, kPlanCell);
    WriteTextCellPlain(x, kToolRow, PadLeft(std::to_string(p.Tool), kPlanCell), 0, kActiveCell);
    cell(3, StrategyName(p.Strategy == 'H' || p.Strategy == 'V' ? 'B' : p.Strategy, IsColumn3(c)),
         true);
    cell(4, GetText(p.Direction == 'I' ? 3771 : 3770, -kPlanCell), DirectionActive(c));
    cell(5, PadLeft(std::to_string(p.StepOver), kPlanCell), true);
    cell(6, PadLeft(std::to_string(p.PathValue), kPlanCell), PathActive(c));
    cell(7, PadLeft(std::to_string(p.Layers), kPlanCell), true);
  }

  // Recomputed on every pass of the input loop, so it follows each edit and each change of column.
  void ShowSummary(int16_t c) {
    static constexpr int16_t kNames[3] = {688, 689, 690};
    WriteTextCellPlain(2, kSummaryRow - 1,
                       PadRight(GetText(single ? 690 : kNames[c], -30), 30), 0, kInactiveCell);
    const TPlanSummary s =
        PlanSummary(reliefMin, reliefMax, reliefStep, plan[c].Layers, Size(c), plan[c].StepOver);
    const int16_t labels[3] = {1799, 1800, 210};
    const float values[3] = {s.DepthPerLayer, s.Percent, s.StepOverMm};
    for (int i = 0; i < 3; ++i) {
      std::string v;
      RealToText(8, 3, v, values[i]);
      WriteTextCellPlain(2, int16_t(kSummaryRow + i), PadRight(GetText(labels[i], -20), 20), 0,
                         kInactiveCell);
      WriteTextCellPlain(23, int16_t(kSummaryRow + i), v, 0, 15);
    }
  }

  void ShowToolPicture(int16_t c) {
    TToolRec t{};
    ShowToolInBox(plan[c].Tool, picture, t);
  }

  void Open(const std::string& caption) {
    window.X1 = 0;
    window.X2 = single ? 496 : 720;
    window.Y1 = 160;
    window.Y2 = 447;
    window.Rows = 18;
    OpenWindow(window);
    DrawWindowPanel(window.X1, window.Y1, window.X2, window.Y2, caption, 3);
    // Left edge of the tool picture, 352 for the single tool and 576 for three columns; the
    // buttons are placed leftwards from it.
    const int16_t right = single ? int16_t(window.X2 - 144) : 576;
    cancel.State = 1;
    ok.State = 1;
    DrawCancelButton(int16_t(right - 22), 164, cancel);
    DrawOkButton(int16_t(right - 44), 164, ok);
    help.State = 1;
    DrawTitleIcon(help, int16_t(right - 66), 164, kHelpIconName);
    picture = {1, int16_t(right), 164, int16_t(window.X2 - 4), 443};
    // The single tool's narrower window has its summary values under the
    // button's place of the three columns: the button stands below them.
    const int16_t parameterTop = single ? 404 : 346;
    parameter = {1, int16_t(right - 174), parameterTop, int16_t(right - 46),
                 int16_t(parameterTop + 36)};
    DrawPanelBox(parameter.X1, parameter.Y1, parameter.X2, parameter.Y2);
    WriteTextCellTransparent(int16_t(parameter.X1 / 8 + 1), int16_t(parameter.Y1 / 16 + 1),
                             GetText(1456, -14), false, 0, 0);
    static constexpr const char* kHeads[3] = {"WerkzeugF5", "WerkzeugF2", "WerkzeugF0"};
    for (int16_t c = 0; c < columns; ++c)
      DrawBitmapResource(Column(c) * 8, 184, 32, 16, single ? "WerkzeugF0" : kHeads[c],
                         platform::kRop3SrcCopy);
    WriteTextCellPlain(1, kToolRow, PadRight(GetText(682, -27), 27), 0, kInactiveCell);
    // Texts 1843 to 1847 label rows 3 to 7 in order.
    for (int16_t r = 3; r <= 7; ++r)
      WriteTextCellPlain(1, Row(r), PadRight(GetText(int16_t(1843 + r - 3), -27), 27), 0,
                         kInactiveCell);
    WriteTextCellPlain(1, int16_t(kSummaryRow - 2),
                       PadRight(GetText(finishing ? 2223 : 2224, -30), 30), 0, kInactiveCell);
  }

  // The strategy menu of the mode at the cell; the code chosen (with its
  // spinner) into the column.
  void StrategyMenu(int16_t c) {
    struct Item {
      char code;
      int16_t text;
      const char* icon;
      char value;  // 'a' angle, 's' spiral value
    };
    // Both lists must keep 11 entries, as the loop and the range test below use that number.
    static const Item kRoughing[11] = {
        {'R', 1830, "_FrParAbr", 0},     {'K', 1831, "_FAbrKreise", 0},
        {'L', 1832, "_FAbrKrEck", 0},    {'B', 2150, "_AbraemWink", 'a'},
        {'b', 2151, "_SCHRINNEN", 'a'},  {'M', 1837, "_AbrVerbRadial", 0},
        {'N', 1838, "_ABRAEMRADIAL", 0}, {'O', 1839, "_AbrRadRecht", 0},
        {'P', 1840, "_ZeilRadRecht", 0}, {'T', 2479, "_ReSpirRund", 's'},
        {'C', 2606, "_ReSpirRund", 0}};
    static const Item kFinishing[11] = {
        {'A', 2052, "_ABRINNENMITR", 'a'}, {'a', 3719, "_ABRINNENOHNER", 'a'},
        {'Z', 2053, "_ZEILENMITR", 'a'},   {'z', 3720, "_ZEILENOHNER", 'a'},
        {'D', 2054, "_FrParAbr", 0},       {'E', 2756, "_KombiAbraeum", 'a'},
        {'F', 2757, "_KombiZeilen", 'a'},  {'G', 3766, "_ABRIMBLOCKZ", 0},
        {'Q', 3767, "_ABRIMBLOCKR", 0},    {'q', 3768, "_ABRIMBLOCKK", 0},
        {'U', 3769, "_ABRIMBLOCKK", 0}};
    const Item* items = finishing ? kFinishing : kRoughing;
    TToolPlanRec& p = plan[c];
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(Column(c) * 8);
    menu.Y = int16_t(Row(3) * 16);
    for (int i = 0; i < 11; ++i) {
      const Item& it = items[i];
      std::string text = GetText(it.text, -40);
      const char* icon = it.icon;
      if (it.code == 'R' && IsColumn3(c)) {
        text = GetText(3765, -40);
        icon = "_FRZEILABR";
      }
      // Shows the column's present value in the entry. All strategies marked 'a' share the one
      // angle of the column.
      if (it.value == 'a') text = Trim(text) + ": " + Compact3(p.Angle) + "\xF8";
      if (it.value == 's') text = Trim(text) + ": " + Compact3(p.Spiral) + "mm";
      menu.Items[size_t(i + 1)] = text;
      menu.Icons[size_t(i + 1)] = icon;
      menu.Colours[size_t(i + 1)] = 129;
    }
    menu.Selected = 1;
    RunMenuEx(menu, 22, 0, 2, 176);
    // Leaving the menu without a choice keeps the old strategy.
    if (menu.Selected < 1 || menu.Selected > 11) return;
    const Item& it = items[menu.Selected - 1];
    // Taken before the spinner opens, so the strategy is changed even if the user leaves the value
    // as it is.
    p.Strategy = it.code;
    uint8_t exit = 0;
    if (it.value == 'a') {
      float v = p.Angle;
      RunSpinnerDialog(GetText(48, -39), Column(c), Row(3), 0, v, -359.999f, 359.999f, 1.0f, 3,
                       exit);
      p.Angle = v;
    } else if (it.value == 's') {
      float v = p.Spiral;
      RunSpinnerDialog(GetText(117, -39), Column(c), Row(3), 0, v, 0.1f, 1000.0f, 1.0f, 3, exit);
      p.Spiral = v;
    }
  }

  void DirectionMenu(int16_t c) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(Column(c) * 8);
    menu.Y = int16_t(Row(4) * 16);
    menu.Items[1] = GetText(1841, -40);
    menu.Icons[1] = "_FRKORRINNEN";
    menu.Items[2] = GetText(1842, -40);
    menu.Icons[2] = "_FrKorrAussen";
    // Entry 1 stands for 'A' and entry 2 for 'I'; a menu left without a choice changes nothing.
    menu.Selected = plan[c].Direction == 'I' ? 2 : 1;
    RunMenu(menu);
    if (menu.Selected == 1) plan[c].Direction = 'A';
    if (menu.Selected == 2) plan[c].Direction = 'I';
  }

  // A number field with its explanatory picture beside it.
  void NumberWithPicture(int16_t& value, int16_t lo, int16_t hi, int16_t c, int16_t row,
                         const char* name, int16_t w, int16_t h, int16_t top, int16_t bottom,
                         uint8_t& exit) {
    TWindowRec note;
    // Beside the editor if the picture fits within 800 pixels, otherwise at 400. For a width of
    // 138 the limit is 634: the narrow window gives 500 and fits, the wide one gives 724 and does
    // not.
    OpenPictureWindow(int16_t(window.X2 + 4 > 800 - w - 28 ? 400 : window.X2 + 4), 20, name, w, h,
                      top > 0 ? GetText(top, -30) : std::string(), GetText(bottom, -30), note);
    EditIntField(value, hi, lo, 8, Column(c), Row(row), exit);
    CloseWindow(note);
  }

  // Buttons return negative numbers, cells their row from 1 to 7, the parameter button 8 and a
  // miss 0. The column is set only for a cell, so the caller passes in the current one.
  int16_t Clicked(int16_t x, int16_t y, int16_t& column) const {
    if (ButtonContains(cancel, x, y)) return -3;
    if (ButtonContains(ok, x, y)) return -8;
    if (ButtonContains(help, x, y)) return -2;
    if (ButtonContains(picture, x, y)) return -1;
    if (ButtonContains(parameter, x, y)) return kParameterRow;
    for (int16_t c = 0; c < columns; ++c)
      for (int16_t r = 1; r <= 7; ++r) {
        const int16_t cx = int16_t(Column(c) * 8), cy = int16_t(Row(r) * 16);
        if (x >= cx && x < cx + kPlanCell * 8 && y >= cy && y < cy + 16) {
          column = c;
          return r;
        }
      }
    return 0;
  }

  bool Accepted() const {
    if (single) return plan[0].Tool >= 0 && Size(0) > 0;
    const bool used[3] = {plan[0].Tool >= 0, plan[1].Tool >= 0, plan[2].Tool >= 0};
    const float size[3] = {Size(0), Size(1), Size(2)};
    return CheckPlanTools(used, size);
  }

  // One run of the editor; the exit code 3 or 8, or no exit when a repaint
  // asked for the editor to be rebuilt.
  uint8_t Run(const std::string& caption) {
    repaintRequested = false;
    Open(caption);
    for (int16_t c = 0; c < columns; ++c) {
      // Done before the first drawing, since cell shading and names depend on a code that is valid
      // for the mode.
      RepairPlanCode(plan[c], finishing, single);
      // Byte 2 of the first pass is also the relief tool correction's kind
      // (2 exact shape, 3 tip only): opening the wizard sets it back to 2.
      plan[c].Opened = 2;
    }
    LoadTable();
    if (!PlanReliefRangeHook || !PlanReliefRangeHook(reliefMin, reliefMax, reliefStep))
      reliefMin = reliefMax = 0, reliefStep = 0;
    for (int16_t c = 0; c < columns; ++c) DrawColumn(c);
    // Starts in the first column that has a tool, or in the last if none has one.
    int16_t column = 0;
    while (column + 1 < columns && plan[column].Tool < 0) ++column;
    int16_t row = 1, previous = 1;
    ShowToolPicture(column);
    SetArrowCursor();
    uint8_t exit = kExitNone;
    while (true) {
      ShowSummary(column);
      // Row 2 has no field and needs this key to pass the cursor on in the same direction.
      const uint8_t entered = exit;
      exit = kExitNone;
      TToolPlanRec& p = plan[column];
      // A column without a tool has nothing else to edit. Going down from its tool row leads over
      // row 2 to row 3, where this turns the key into an up, and row 2 passes it back to row 1.
      if (row >= 3 && row <= 7 && p.Tool < 0) {
        exit = kExitUp;
      } else {
        switch (row) {
          case 1: {
            int16_t t = p.Tool;
            EditIntField(t, 199, -1, 12, Column(column), kToolRow, exit);
            if (exit == kExitF2) {
              int16_t n = std::max<int16_t>(t, 0);
              EditToolTable(n, 199, 0);
              t = n;
            }
            if (exit == kExitDel) t = -1;
            p.Tool = t;
            // The table may have changed the tool's data as well as its number, so sizes are read
            // anew before the cell, picture and summary are shown.
            LoadTable();
            DrawColumn(column);
            ShowToolPicture(column);
            break;
          }
          case 2: exit = entered == kExitUp ? kExitUp : kExitDown; break;
          case 3:
            StrategyMenu(column);
            // The menus return no key, so the cursor is sent on to the next row.
            exit = kExitDown;
            break;
          case 4:
            DirectionMenu(column);
            exit = kExitDown;
            break;
          case 5: {
            int16_t v = p.StepOver;
            NumberWithPicture(v, 1, 2000, column, 5,
                              single ? "AKFr\x84sgrafik_o.GIF" : "AKFraesgrafik_o.GIF", 138, 276, 0,
                              1845, exit);
            p.StepOver = v;
            break;
          }
          case 6: {
            int16_t v = p.PathValue;
            NumberWithPicture(v, 0, 999, column, 6, "AKBahn1_o.GIF", 96, 360, 3764, 1846, exit);
            p.PathValue = v;
            break;
          }
          case 7: {
            int16_t v = p.Layers;
            NumberWithPicture(v, 1, 99, column, 7,
                              single ? "AKFr\x84sschichten_o.GIF" : "AKFraesschichten_o.GIF", 120,
                              373, 3763, 1847, exit);
            p.Layers = v;
            break;
          }
          default: {
            TToolPlanRec* a = all != nullptr ? all : plan;
            PlanParametersDialog(a[0].Flag27, a[1].Flag27, a[2].Flag27, a[0].Flag28);
            // The single tool's dialog works on three copies; of their Flag27 values the third is
            // the one taken back.
            if (single && all != nullptr) plan[0].Flag27 = all[2].Flag27;
            // Returns to the row the user came from, as the parameter row has nothing to stay on.
            row = previous;
            continue;
          }
        }
        DrawColumn(column);
      }
      // A repaint under the editor ends the field it interrupted: the editor
      // is then rebuilt from scratch by its caller, not cancelled.
      if (ViewInterrupt != 0) {
        repaintRequested = true;
        break;
      }
      int16_t x = 0, y = 0;
      const uint8_t button = PollMouse(x, y);
      if (button == kButtonRight) exit = kExitCancel;
      if (button == kButtonLeft) {
        // Preset with the current column, so a click on the parameter button keeps it.
        int16_t c = column;
        const int16_t hit = Clicked(x, y, c);
        if (hit == -3) exit = kExitCancel;
        if (hit == -8) exit = kExitF1;
        if (hit == -2) ShowHelp(helpEntry);
        if (hit == -1) {
          int16_t n = std::max<int16_t>(int16_t(plan[column].Tool), 0);
          EditToolTable(n, 199, 0);
          plan[column].Tool = n;
          LoadTable();
          DrawColumn(column);
          ShowToolPicture(column);
        }
        if (hit > 0) {
          // Remembered so that a click on the parameter button can lead back to this row.
          previous = row;
          column = c;
          row = hit;
          ShowToolPicture(column);
          continue;
        }
      }
      if (exit == kExitCancel) break;
      if (exit == kExitF1) {
        // A refused plan keeps the editor open with its entries, so the user can correct the
        // tools.
        if (Accepted()) break;
        ShowErrorText(GetText(685, -39));
        continue;
      }
      const int16_t before = column;
      previous = row;
      PlanCursorMove(exit, columns, column, row);
      if (single) row = std::clamp<int16_t>(row, 1, kParameterRow);
      if (column != before) ShowToolPicture(column);
    }
    CloseWindow(window);
    return exit;
  }
};

// The relief data window stands beside the editor; both are opened again
// for as long as a repaint interrupts the editor.
uint8_t RunPlanEditor(PlanEditor& editor, const std::string& caption) {
  uint8_t exit = kExitNone;
  do {
    if (PlanReliefInfoHook) PlanReliefInfoHook(true);
    // Must be cleared before each run; a mark left from the last repaint would end the new editor
    // after its first field.
    ViewInterrupt = 0;
    exit = editor.Run(caption);
    // The information window is closed in either case, so the next round opens both windows anew.
    // Edits survive this, as they are held in the plan records.
    if (PlanReliefInfoHook) PlanReliefInfoHook(false);
  } while (editor.repaintRequested);
  return exit;
}

// Columns without a tool leave their record in tools untouched, so the caller must look at the
// tool number before using one.
void CopyTools(const TToolPlanRec* plan, int16_t columns, TToolRec* tools) {
  for (int16_t c = 0; c < columns; ++c)
    if (plan[c].Tool >= 0) GetToolRec(tools[c], plan[c].Tool);
}

}  // namespace

// Plan for three columns, which are also the ones whose flags the parameter dialog edits. On
// cancel the tools are not loaded.
void MillingPlanWizard(TToolPlanRec plan[3], bool finishing, TToolRec tools[3],
                       uint8_t& exitCode) {
  HideCursor();
  PlanEditor e{plan, 3, finishing, false, false, plan, 1757};
  exitCode = RunPlanEditor(e, GetText(686, -39));
  if (exitCode == kExitCancel) {
    PendingErrorCode = 1;
    return;
  }
  CopyTools(plan, 3, tools);
}

void SingleToolPlanWizard(TToolPlanRec& plan, TToolRec& tool, uint8_t& exitCode,
                          int16_t helpEntry, int16_t titleText, bool column3, bool finishing) {
  HideCursor();
  // The parameter dialog expects the flags of three columns, so the single plan is copied into
  // three for it.
  TToolPlanRec three[3] = {plan, plan, plan};
  PlanEditor e{&plan, 1, finishing, true, column3, three, helpEntry};
  exitCode = RunPlanEditor(e, GetText(titleText, -39));
  if (exitCode == kExitCancel) {
    PendingErrorCode = 1;
    return;
  }
  CopyTools(&plan, 1, &tool);
}

}  // namespace zarn
