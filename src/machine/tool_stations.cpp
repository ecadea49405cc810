/*
 * Runs two modal pages on one small framework: a window with rows of labels and value fields, a
 * wait for a click or key, and a loop that turns a click into a row to edit or an arrow to scroll
 * by. A click that ends a field outside its panel is handed back to the loop, so one press both
 * leaves the field and acts on what it hit. Edits go straight into the caller's machine record,
 * which is written once the window is closed. Rows of a panel count from 1, and text cells are 8
 * by 16 pixels.
 */
#include "machine/tool_stations.h"

#include <algorithm>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/jog_window.h"
#include "machine/probe_core.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kBlack = 274, kWhite = 261;
constexpr int16_t kWidth = 360;
constexpr uint8_t kF1Key = 59;
// Caption and labels of the station page.
constexpr int16_t kTextStationsCaption = 5942, kTextAutoChanger = 5943, kTextStationStep = 5944;

// Width 8 matches the eight cells of a value field: 9999.999 just fills it.
std::string Value8(float v) {
  std::string t;
  RealToText(8, 3, t, v);
  return t;
}

// What ended a wait or a field: a left click (at X, Y), the right button,
// F1, or a key exit.
struct TPageInput {
  // InputAfterField can set more than one flag, so its readers test Left first; WaitPageInput sets
  // exactly one.
  bool Left = false, Right = false, F1 = false;
  int16_t X = 0, Y = 0;
};

// The click that ended a field editor, taken where it was pressed.
TPageInput InputAfterField(uint8_t exit) {
  TPageInput in;
  int16_t x = 0, y = 0;
  const uint8_t button = ButtonsAfterField(x, y);
  in.Left = (button & kButtonLeft) != 0;
  in.Right = (button & kButtonRight) != 0;
  in.F1 = exit == kExitF1;
  in.X = x;
  in.Y = y;
  // Without this wait the next field or page wait could take the same press a second time.
  if (in.Left || in.Right) WaitMouseRelease();
  return in;
}

// Polls mouse and keyboard until something counts as input. It starts by waiting for the buttons
// to be released, so a press still held from an earlier action does not trigger at once.
TPageInput WaitPageInput() {
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    TPageInput in;
    in.X = MouseX;
    in.Y = MouseY;
    // The order decides when several apply: left button, right button, F1, then key 27 (Esc),
    // which is reported as a right click and so leaves the page the same way.
    if (MouseButtonState & kButtonLeft) in.Left = true;
    else if (MouseButtonState & kButtonRight) in.Right = true;
    else if (InputKey == kF1Key) in.F1 = true;
    else if (InputKey == 27) in.Right = true;
    if (in.Left || in.Right || in.F1) {
      WaitMouseRelease();
      return in;
    }
  }
}

// A page window with labelled rows and inset value fields.
struct TPage {
  TWindowRec W;
  int16_t LabelColumn = 0, ValueColumn = 0;

  // Centres the window, then rounds its corner down to whole text cells so that rows and columns
  // line up with the frame. With centre 320, 240 and 14 rows: X1 = 140 / 8 * 8 = 136, X2 = 495, Y1
  // = 128, Y2 = 128 + 224 - 9 = 343. LabelColumn is then 19 and ValueColumn 47. Has to run before
  // every other method, since all of them use W or the columns.
  void Open(int16_t rows, const std::string& caption) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    W.X1 = I16(std::max(0, (cx - kWidth / 2) / 8 * 8));
    W.X2 = I16(W.X1 + kWidth - 1);
    W.Y1 = I16(std::max(0, (cy - rows * 8) / 16 * 16));
    W.Y2 = I16(W.Y1 + rows * 16 - 9);
    W.Rows = rows;
    HideCursor();
    OpenWindow(W);
    DrawWindowPanel(W.X1, W.Y1, W.X2, W.Y2, caption, 3);
    DrawInsetField(I16(W.X1 + 4), I16(W.Y1 + 27), I16(W.X2 - 4), I16(W.Y2 - 4), 0);
    LabelColumn = I16(W.X1 / 8 + 2);
    ValueColumn = I16(W.X1 / 8 + 30);
  }
  void Close() {
    HideCursor();
    CloseWindow(W);
  }
  // Cuts or pads to 26 cells, which overwrites a longer former label and ends two cells before
  // ValueColumn (28 cells after LabelColumn). The row is a text row of the screen, not of the
  // panel.
  void Label(int16_t row, const std::string& text) const {
    std::string shown = text.substr(0, 26);
    shown.resize(26, ' ');
    WriteTextCellPlain(LabelColumn, row, shown, kBlack, kWhite);
  }
  // Redraws the field frame first, then exactly 8 cells, so that no characters of a longer earlier
  // value remain.
  void Value(int16_t row, const std::string& text) const {
    HideCursor();
    DrawInsetCellField(ValueColumn, row, 8);
    std::string shown = text;
    shown.resize(8, ' ');
    WriteTextCellPlain(ValueColumn, row, shown, kBlack, kWhite);
  }
  // The panel of rows first..last.
  void Panel(int16_t first, int16_t last) const {
    DrawSunkenFrame(I16(W.X1 + 8), I16(first * 16), I16(W.X2 - 32), I16(last * 16 + 19));
  }
  bool Inside(int16_t x, int16_t y) const { return x >= W.X1 && x <= W.X2 && y >= W.Y1 && y <= W.Y2; }
  // The row 1..count of a panel starting at text row `first`, 0 outside it.
  int16_t RowAt(int16_t first, int16_t count, int16_t x, int16_t y) const {
    // The strip right of X2 - 32 holds the scroll bar. Clicks there give 0, which is how they get
    // past the row tests to the arrow tests in Run.
    if (x < W.X1 + 8 || x > W.X2 - 32) return 0;
    // With first = 10, y = 175 gives 175 / 16 = 10 and so row 1; y = 192 gives row 3.
    const int16_t r = I16(y / 16 - first + 1);
    return r >= 1 && r <= count ? r : 0;
  }
};

// --- Tool-change positions -----------------------------------------------------------------------

class StationPage {
 public:
  StationPage(TMachineRec& machine, TMachineJobRec& job) : M_(machine), J_(job) {}

  void Run() {
    P_.Open(14, GetText(kTextStationsCaption, -39));
    // Screen text rows are derived from the opened window, so Open comes first. With Y1 = 128 the
    // options take rows 10 to 12 and the station panel rows 14 to 19.
    OptionsRow_ = I16(P_.W.Y1 / 16 + 2);
    SlotRow_ = I16(OptionsRow_ + 4);
    P_.Panel(OptionsRow_, I16(OptionsRow_ + 2));
    P_.Panel(SlotRow_, I16(SlotRow_ + 5));
    P_.Label(OptionsRow_, GetText(kTextAutoChanger, -39));
    P_.Label(I16(OptionsRow_ + 1), GetText(1066, -39));
    P_.Label(I16(OptionsRow_ + 2), GetText(kTextStationStep, -39));
    for (int16_t i = 0; i < 6; ++i) P_.Label(I16(SlotRow_ + i), GetText(I16(1067 + i), -39));
    // The bar covers six rows and 3 pixels, the same height as the sunken frame that Panel draws
    // around the station rows.
    DrawScrollBar(I16(P_.W.X2 - 8), I16(SlotRow_ * 16), I16(SlotRow_ * 16 + 6 * 16 + 3), 18,
                  Up_, PageUp_, PageDown_, Down_);
    ShowOptions();
    ShowSlot();
    ShowArrowCursor();
    TPageInput in = WaitPageInput();
    for (;;) {
      // A left click outside the window leaves the page just like the right button or F1.
      if (in.Right || in.F1 || (in.Left && !P_.Inside(in.X, in.Y))) break;
      // Set when an edit was ended by a click that still has to be acted on; `in` then already
      // holds that click.
      bool pending = false;
      if (const int16_t r = P_.RowAt(OptionsRow_, 3, in.X, in.Y)) {
        pending = EditOptions(r, in);
      } else if (const int16_t s = P_.RowAt(SlotRow_, 6, in.X, in.Y)) {
        pending = EditSlot(s, in);
      } else {
        // The page arrows move by 5 stations, the single arrows by 1; a click on neither leaves
        // the station as it is.
        const int delta = ButtonContains(Up_, in.X, in.Y)         ? -1
                          : ButtonContains(PageUp_, in.X, in.Y)   ? -5
                          : ButtonContains(PageDown_, in.X, in.Y) ? 5
                          : ButtonContains(Down_, in.X, in.Y)     ? 1
                                                                   : 0;
        if (delta != 0) {
          Station_ = StepStationNumber(Station_, delta);
          ShowSlot();
        }
      }
      // Waiting here despite a pending click would lose it, and the user would have to click
      // twice.
      if (!pending) in = WaitPageInput();
    }
    P_.Close();
    WriteMachineRec(M_);
  }

 private:
  // Dereferences the result of MachineStation directly, so Station_ has to stay within 1..99.
  // StepStationNumber and the clamp in EditSlot keep it there.
  TStationRec& Station() { return *MachineStation(M_, Station_); }

  void ShowOptions() {
    std::string t;
    YesNoText(M_.ToolChanger, t);
    P_.Value(OptionsRow_, t);
    P_.Value(I16(OptionsRow_ + 1), Value8(M_.ToolChangeSafeZ));
    IntToText(M_.StationStep, 8, t);
    P_.Value(I16(OptionsRow_ + 2), t);
  }
  void ShowSlot() {
    std::string t;
    IntToText(int16_t(Station_), 8, t);
    P_.Value(SlotRow_, t);
    const TStationRec& s = Station();
    // Same order as the rows below the station number, and as the array in EditSlot.
    const float v[5] = {s.X, s.Y, s.Z, s.ApproachX, s.ApproachY};
    for (int16_t i = 0; i < 5; ++i) P_.Value(I16(SlotRow_ + 1 + i), Value8(v[i]));
  }

  // Rows of one panel, edited until the panel is left. True when a click
  // outside the panel ended it and waits in `in` for the page.
  template <typename Edit, typename Show>
  bool EditRows(int16_t firstRow, int16_t count, int16_t row, TPageInput& in, Edit edit,
                Show show) {
    // Each pass edits one row and then picks the next one from the click or key that ended the
    // field. Show runs before that choice, so the stored and limited values are on screen before
    // the next field opens.
    for (;;) {
      uint8_t exit = 0;
      edit(row, exit);
      show();
      const TPageInput after = InputAfterField(exit);
      if (after.Left) {
        // A click on another row of the same panel goes straight to that field without returning
        // to the page.
        if (const int16_t r = P_.RowAt(firstRow, count, after.X, after.Y)) {
          row = r;
          continue;
        }
        in = after;
        return true;
      }
      // Leaves the panel only, not the page: false makes Run wait for new input.
      if (after.Right || exit == kExitCancel || exit == kExitF1) return false;
      // Moves stop at the first and last row instead of wrapping: Enter on row 3 of 3 edits row 3
      // again. Other exits, such as F2, also keep the row.
      if (exit == kExitAccept || exit == kExitDown || exit == kExitPageDown)
        row = I16(std::min<int>(row + 1, count));
      else if (exit == kExitUp || exit == kExitPageUp)
        row = I16(std::max(row - 1, 1));
    }
  }

  bool EditOptions(int16_t row, TPageInput& in) {
    return EditRows(
        OptionsRow_, 3, row, in,
        [this](int16_t r, uint8_t& exit) {
          const int16_t textRow = I16(OptionsRow_ + r - 1);
          if (r == 1) {
            char& c = M_.ToolChanger;
            const std::string yes = GetText(kYesTextNumber, -5), no = GetText(kNoTextNumber, -5);
            EditLetterChoice(c, 'J', yes, 'N', no, 'Y', yes, 0, "", 0, "", 0, "", P_.ValueColumn,
                             textRow, exit);
            // Both J and Y are accepted as yes, but only J or N is stored.
            c = c == 'J' || c == 'Y' ? 'J' : 'N';
          } else if (r == 2) {
            float z = M_.ToolChangeSafeZ;  // the record is packed: edited through a copy
            EditRealField(z, P_.ValueColumn, textRow, 9999.999f, 0, 3, exit);
            M_.ToolChangeSafeZ = z;
          } else {
            int32_t v = M_.StationStep;
            EditLongField(v, 1000, 0, P_.ValueColumn, textRow, exit);
            // Limited while still 32 bits wide, before the cast to the 16-bit field.
            M_.StationStep = int16_t(std::clamp<int32_t>(v, 0, 1000));
          }
        },
        [this] { ShowOptions(); });
  }

  bool EditSlot(int16_t row, TPageInput& in) {
    return EditRows(
        SlotRow_, 6, row, in,
        [this](int16_t r, uint8_t& exit) {
          const int16_t textRow = I16(SlotRow_ + r - 1);
          if (r == 1) {
            int32_t n = Station_;
            EditLongField(n, 99, 1, P_.ValueColumn, textRow, exit);
            Station_ = std::clamp<int32_t>(n, 1, 99);
            // Shows the coordinates of the newly chosen station at once; the return skips the
            // coordinate code, so F2 on the number row teaches nothing.
            ShowSlot();
            return;
          }
          TStationRec& s = Station();
          // Rows 2..6 map to v[0]..v[4] through r - 2: row 2 is X, row 6 is ApproachY.
          float v[5] = {s.X, s.Y, s.Z, s.ApproachX, s.ApproachY};
          EditRealField(v[r - 2], P_.ValueColumn, textRow, 9999.999f, 0, 3, exit);
          s.X = v[0], s.Y = v[1], s.Z = v[2], s.ApproachX = v[3], s.ApproachY = v[4];
          // The typed values are stored before this call, so the position input starts from them.
          if (exit == kExitF2) Teach(r);
        },
        [this] { ShowSlot(); });
  }

  // Takes the position from the jog window: rows 2 to 4 set X, Y and Z of the station together,
  // rows 5 and 6 set the approach X and Y together. The caller's ShowSlot then displays the
  // result.
  void Teach(int16_t row) {
    TStationRec& s = Station();
    float a = 0;
    const uint8_t mode = M_.ReadProbePoints == 'J' ? kJogFollowMode : 0;
    // The record is packed: the position goes through copies.
    if (row <= 4) {
      float x = s.X, y = s.Y, z = s.Z;
      RunPositionInput(GetText(1608, -39), "", kJogX | kJogY | kJogZ | kJogEnabled, mode, x, y, z,
                       a, 0, M_, J_.Tools.data(), 1);
      s.X = x, s.Y = y, s.Z = z;
    } else {
      // The station's Z is only passed along here: kJogZ is not among the axes, and z is not
      // written back.
      float x = s.ApproachX, y = s.ApproachY, z = s.Z;
      RunPositionInput(GetText(1609, -39), "", kJogX | kJogY | kJogEnabled, mode, x, y, z, a, 0,
                       M_, J_.Tools.data(), 1);
      s.ApproachX = x, s.ApproachY = y;
    }
  }

  TMachineRec& M_;
  TMachineJobRec& J_;
  TPage P_;
  TButtonRec Up_, PageUp_, PageDown_, Down_;
  int16_t OptionsRow_ = 0, SlotRow_ = 0;
  // Kept within 1..99; the page opens on station 1.
  int Station_ = 1;
};

// --- Tool lengths ------------------------------------------------------------------------------------

class LengthPage {
 public:
  explicit LengthPage(TMachineRec& machine) : M_(machine) {}

  void Run() {
    P_.Open(12, GetText(1073, -39));
    FirstRow_ = I16(P_.W.Y1 / 16 + 2);
    P_.Panel(FirstRow_, I16(FirstRow_ + 7));
    DrawScrollBar(I16(P_.W.X2 - 8), I16(FirstRow_ * 16), I16(FirstRow_ * 16 + 8 * 16 + 3), 18, Up_,
                  PageUp_, PageDown_, Down_);
    Show();
    ShowArrowCursor();
    TPageInput in = WaitPageInput();
    for (;;) {
      if (in.Right || in.F1 || (in.Left && !P_.Inside(in.X, in.Y))) break;
      bool pending = false;
      if (const int16_t r = P_.RowAt(FirstRow_, 8, in.X, in.Y)) {
        // The click only chooses the starting row; the edit may go on over several rows and scroll
        // the list before it returns.
        pending = EditRows(r, in);
      } else {
        // A page arrow moves by 8, the number of rows shown.
        const int delta = ButtonContains(Up_, in.X, in.Y)         ? -1
                          : ButtonContains(PageUp_, in.X, in.Y)   ? -8
                          : ButtonContains(PageDown_, in.X, in.Y) ? 8
                          : ButtonContains(Down_, in.X, in.Y)     ? 1
                                                                   : 0;
        if (delta != 0) {
          First_ = StepToolLengthPage(First_, delta);
          Show();
        }
      }
      if (!pending) in = WaitPageInput();
    }
    P_.Close();
    WriteMachineRec(M_);
  }

 private:
  // Builds each label as 18 cells of text, a station number of at least two digits and a colon, 21
  // cells in all, so the numbers stand in one column.
  void Show() {
    for (int16_t i = 0; i < 8; ++i) {
      std::string label = GetText(943, -39) + " " + std::to_string(i + 1);
      label = label.substr(0, 18);
      label.resize(18, ' ');
      std::string number = std::to_string(First_ + i);
      if (number.size() < 2) number = " " + number;
      P_.Label(I16(FirstRow_ + i), label + number + ":");
      P_.Value(I16(FirstRow_ + i), Value8(StationToolLength(M_, First_ + i)));
    }
  }

  // Like the row loop of the station page, except that moving past the first or last row scrolls
  // the list by one station, so all 99 lengths can be reached by key.
  bool EditRows(int16_t row, TPageInput& in) {
    for (;;) {
      uint8_t exit = 0;
      // Worked out anew in each pass because First_ may have changed: First_ = 10 and row 3 give
      // station 12.
      const int station = First_ + row - 1;
      float length = StationToolLength(M_, station);
      EditRealField(length, P_.ValueColumn, I16(FirstRow_ + row - 1), 9999.999f, 0, 3, exit);
      SetStationToolLength(M_, station, length);
      Show();
      const TPageInput after = InputAfterField(exit);
      if (after.Left) {
        if (const int16_t r = P_.RowAt(FirstRow_, 8, after.X, after.Y)) {
          row = r;
          continue;
        }
        in = after;
        return true;
      }
      if (after.Right || exit == kExitCancel || exit == kExitF1) return false;
      if (exit == kExitAccept || exit == kExitDown || exit == kExitPageDown) {
        // On row 8 the row stays and the list moves up. First_ stops at 92, where row 8 is station
        // 99.
        if (row < 8) ++row;
        else if (First_ < 92) ++First_, Show();
      } else if (exit == kExitUp || exit == kExitPageUp) {
        if (row > 1) --row;
        else if (First_ > 1) --First_, Show();
      }
    }
  }

  TMachineRec& M_;
  TPage P_;
  TButtonRec Up_, PageUp_, PageDown_, Down_;
  int16_t FirstRow_ = 0;
  // Station in the first row, within 1..92, so that First_ + 7 never exceeds 99.
  int First_ = 1;
};

}  // namespace

// Overshooting steps stop at the end: 97 + 5 gives 99, and 3 - 5 gives 1.
int StepStationNumber(int station, int delta) { return std::clamp(station + delta, 1, 99); }

// 90 + 8 gives 92, which shows stations 92 to 99.
int StepToolLengthPage(int first, int delta) { return std::clamp(first + delta, 1, 92); }

void EditToolChangePositions(TMachineRec& machine, TMachineJobRec& job) {
  StationPage(machine, job).Run();
}

void EditToolLengths(TMachineRec& machine) { LengthPage(machine).Run(); }

}  // namespace zarn
