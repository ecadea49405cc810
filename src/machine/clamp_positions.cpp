/*
 * Edits the clamp positions of the machine record, by keyboard and mouse in a dialog and by
 * jogging or probing. The dialog changes the caller's record directly and keeps a copy of it, so
 * that cancelling can undo the whole session. F2 opens the probe menu, whose measurements go into
 * the chosen position and are then redrawn in the dialog's cells. Exit code 3 links the layers: a
 * machine error while jogging sets it, the menu passes it on, and the dialog closes and restores
 * the copy.
 */
#include "machine/clamp_positions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "machine/manual_tool_change.h"
#include "machine/probe_core.h"
#include "machine/probe_dialogs.h"
#include "machine/serial_link.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kBlack = 274, kWhite = 261;
constexpr int kClampCount = 20;
constexpr int16_t kNameWidth = 39;
// Z-level probing found no surface within its travel.
constexpr int16_t kTextNoSurface = 5931;

std::string Value8(float v) {
  std::string t;
  RealToText(8, 3, t, v);
  return t;
}

// X, Y and Z go into the three rows below firstRow, the same rows the dialog gives to fields 8 to
// 10.
void ShowXYZ(const TMachineRec& m, int position, int16_t firstRow, int16_t valueColumn) {
  const TClampPosRec* c = MachineClamp(m, position);
  if (!c) return;
  HideCursor();
  const float v[3] = {c->X, c->Y, c->Z};
  for (int i = 0; i < 3; ++i)
    WriteTextCellPlain(valueColumn, I16(firstRow + 1 + i), Value8(v[i]), kBlack, kWhite);
}

// The start points a probing dialog uses: X = Y = 0 in any of them asks
// whether all should start from the position.
void OfferStartPoints(TMachineRec& m, ProbeShape shape, const TClampPosRec& clamp) {
  // The inner circle needs a single start point; the other shapes have one for each side.
  const int n = shape == ProbeShape::kInnerCircle ? 1 : ProbeSideCount(shape);
  bool unset = false;
  for (int side = 1; side <= n; ++side) {
    float s[3];
    GetProbeStart(m, shape, side, s);
    unset = unset || (s[0] == 0 && s[1] == 0);
  }
  if (!unset) return;
  const bool yes = AskYesNo(GetText(3074, -39) + "\r\n" + GetText(3075, -39) + "\r\n" +
                            GetText(3076, -39));
  if (!yes) return;
  for (int side = 1; side <= n; ++side) {
    float s[3];
    // The start is read again so that its third value survives; X and Y are replaced on every
    // side, including sides that were already set.
    GetProbeStart(m, shape, side, s);
    s[0] = clamp.X;
    s[1] = clamp.Y;
    SetProbeStart(m, shape, side, s);
  }
}

// Both results start as kProbeNoValue, so an axis the dialog did not measure keeps its old
// coordinate, and a cancelled dialog that returns neither changes nothing. Z is not touched by
// these shapes. The start points are offered first, before the dialog opens.
void ProbeClampWith(TMachineRec& m, ProbeShape shape, int position, int16_t firstRow,
                    int16_t valueColumn) {
  TClampPosRec* c = MachineClamp(m, position);
  if (!c) return;
  OfferStartPoints(m, shape, *c);
  float x = kProbeNoValue, y = kProbeNoValue;
  switch (shape) {
    case ProbeShape::kRectangle: ProbeRectangleDialog(m, x, y); break;
    case ProbeShape::kRectangleOffset: ProbeRectangleOffsetDialog(m, x, y); break;
    case ProbeShape::kCircle: ProbeCircleDialog(m, x, y); break;
    case ProbeShape::kInnerCircle: ProbeInnerCircleDialog(m, x, y); break;
  }
  if (ProbeMeasured(x)) c->X = x;
  if (ProbeMeasured(y)) c->Y = y;
  ShowXYZ(m, position, firstRow, valueColumn);
}

// --- The dialog ----------------------------------------------------------------------------------

constexpr int16_t kWidth = 360;
constexpr int16_t kRows = 17;
// Field numbers follow the rows: field 7 is the clamp number in FirstRow_, 8 to 10 are X, Y and Z,
// 11 and 12 the two centre flags, and 13 the name in FirstRow_ + 6. FieldRow and the mouse test
// depend on this unbroken order.
constexpr int16_t kFieldNumber = 7, kFieldName = 13;

// Run is the only entry: it opens the window, then alternates between editing one field, testing
// the mouse and acting on the key that ended the field. ClampIndex must stay within 1 to 20
// throughout, because Clamp dereferences the looked-up position without a check. The machine and
// job records are held by reference and must outlive the dialog.
class ClampDialog {
 public:
  ClampDialog(TMachineRec& machine, TMachineJobRec& job) : M_(machine), J_(job) {}

  void Run() {
    // The copy is taken before the index is corrected, so cancelling also brings back an index
    // that was out of range.
    std::memcpy(&Saved_, &M_, sizeof M_);
    if (M_.ClampIndex < 1 || M_.ClampIndex > kClampCount) M_.ClampIndex = 1;
    Open();
    uint8_t exit = 0;
    bool outside = false;
    while (exit != 3 && exit != 8 && !outside) {
      exit = 0;
      WorkField(exit);
      outside = TestMouse(exit);
      // Checked again before ActOnExit so that a finished dialog does not still move the field or
      // open the probe menu.
      if (exit == 3 || exit == 8 || outside) break;
      ActOnExit(exit);
    }
    HideCursor();
    CloseWindow(W_);
    WaitMouseRelease();
    // Restoring covers the whole record, including changes made by jogging and probing from this
    // dialog. An accepted dialog and a click outside both write it.
    if (exit == 3) std::memcpy(&M_, &Saved_, sizeof M_);
    else WriteMachineRec(M_);
  }

 private:
  TClampPosRec& Clamp() { return *MachineClamp(M_, M_.ClampIndex); }
  int16_t FieldRow(int16_t f) const { return I16(FirstRow_ + (f - kFieldNumber)); }

  void Open() {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    // The left edge is rounded down to a multiple of 8 because text columns are 8 pixels wide.
    // With cx = 400, 220 becomes 216, which puts the labels in column 29 and the values in column
    // 58.
    W_.X1 = I16(std::max(0, (cx - kWidth / 2) / 8 * 8));
    W_.X2 = I16(W_.X1 + kWidth - 1);
    W_.Y1 = I16(std::max(0, cy - 160));
    W_.Y2 = I16(W_.Y1 + kRows * 16 - 1);
    W_.Rows = kRows;
    HideCursor();
    OpenWindow(W_);
    DrawDialogFrame(W_, GetText(952, -39), true, Cancel_, Ok_);
    SetFillStyle(1, kWhite);
    DrawFilledRect(W_.X1 + 8, W_.Y1 + 32, W_.X1 + 107, W_.Y1 + 111);
    DrawBitmapResource(W_.X1 + 8, W_.Y1 + 32, 100, 80, "_Spannmittel", platform::kRop3SrcCopy);
    DrawBitmapResource(W_.X2 - 145, W_.Y1 + 47, 120, 50, "_VornekLogo", platform::kRop3SrcCopy);
    LabelColumn_ = I16(W_.X1 / 8 + 2);
    ValueColumn_ = I16(W_.X1 / 8 + 31);
    // The top edge need not be a multiple of 16; the division rounds down to a whole text row.
    // With Y1 = 140 the first field is in row 15.
    FirstRow_ = I16(W_.Y1 / 16 + 7);
    static const int16_t kLabels[6] = {992, 947, 948, 949, 950, 951};
    for (int16_t i = 0; i < 6; ++i) {
      std::string label = GetText(kLabels[i], -28);
      label.resize(28, ' ');
      WriteTextCellPlain(LabelColumn_, I16(FirstRow_ + i), label, kBlack, kWhite);
      DrawInsetCellField(ValueColumn_, I16(FirstRow_ + i), 8);
    }
    // The name has no label of its own and takes the full width, starting in the label column.
    DrawInsetCellField(LabelColumn_, I16(FirstRow_ + 6), kNameWidth);
    std::string hint = GetText(3036, -39);
    hint.resize(kNameWidth, ' ');
    WriteTextCellPlain(LabelColumn_, I16(FirstRow_ + 7), hint, kBlack, kWhite);
    // The frame and the scroll bar are drawn with the button records that TestMouse later checks,
    // so both calls must come before the first mouse test.
    DrawScrollBar(I16(W_.X2 - 6), I16(W_.Y1 + 30), I16(W_.Y2 - 6), 18, LineUp_, PageUp_,
                  PageDown_, LineDown_);
    Show();
    ShowArrowCursor();
    WaitMouseRelease();
  }

  void Show() { ShowClampPosition(M_, M_.ClampIndex, FirstRow_, ValueColumn_); }

  void WorkField(uint8_t& exit) {
    const int16_t row = FieldRow(Field_);
    // This reference belongs to the clamp chosen on entry. Editing the number field may choose
    // another one, so that case must not use c afterwards; Show looks the position up afresh.
    TClampPosRec& c = Clamp();
    switch (Field_) {
      case kFieldNumber: {
        int32_t n = M_.ClampIndex;
        EditLongField(n, kClampCount, 1, ValueColumn_, row, exit);
        // The value is limited again before it is narrowed to a byte, since Clamp relies on a
        // valid index.
        M_.ClampIndex = uint8_t(std::clamp<int32_t>(n, 1, kClampCount));
        break;
      }
      case 8:
      case 9:
      case 10: {
        // The record is packed: its floats are edited through a copy.
        float v = Field_ == 8 ? c.X : Field_ == 9 ? c.Y : c.Z;
        EditRealField(v, ValueColumn_, row, 9999.999f, 0, 3, exit);
        if (Field_ == 8) c.X = v;
        else if (Field_ == 9) c.Y = v;
        else c.Z = v;
        break;
      }
      case 11:
      case 12: {
        // A single char has no alignment demand, so unlike the floats the flag can be edited in
        // place.
        char& flag = Field_ == 11 ? c.CentreX : c.CentreY;
        EditLetterChoice(flag, 'J', GetText(kYesTextNumber, -5), 'N', GetText(kNoTextNumber, -5),
                         0, "", 0, "", 0, "", 0, "", ValueColumn_, row, exit);
        // Any other letter, including one already in the record, is turned into N once the field
        // has been visited.
        if (flag != 'J') flag = 'N';
        break;
      }
      case kFieldName: {
        std::string name = ClampName(c);
        EditField(LabelColumn_, row, 37, kFieldText, name, kFieldWhite, kFieldBlack, exit);
        SetClampName(c, name);
        break;
      }
      default: break;
    }
    Show();
  }

  // True for a left click outside the window (taken as accepted).
  bool TestMouse(uint8_t& exit) {
    int16_t x = 0, y = 0;
    const uint8_t button = ButtonsAfterField(x, y);
    // The right button asks the cancel question wherever the pointer is. False is returned because
    // exit carries the answer.
    if (button & kButtonRight) {
      WaitMouseRelease();
      Cancel(exit);
      return false;
    }
    // Without a click, exit keeps the key that ended the field and ActOnExit handles it.
    if (!(button & kButtonLeft)) return false;
    WaitMouseRelease();
    if (x < W_.X1 || x > W_.X2 || y < W_.Y1 || y > W_.Y2) return true;
    if (ButtonContains(Ok_, x, y)) {
      exit = 8;
    } else if (ButtonContains(Cancel_, x, y)) {
      Cancel(exit);
    } else if (ButtonContains(LineUp_, x, y)) {
      Step(-1, exit);
    } else if (ButtonContains(PageUp_, x, y)) {
      Step(-5, exit);
    } else if (ButtonContains(PageDown_, x, y)) {
      Step(5, exit);
    } else if (ButtonContains(LineDown_, x, y)) {
      Step(1, exit);
    } else {
      for (int16_t f = kFieldNumber; f <= kFieldName; ++f) {
        const int16_t r = FieldRow(f);
        // Each field answers to a band of 16 pixels starting 2 below its text row: row 15 covers y
        // from 242 to 257, so neighbouring fields do not overlap. The right limit leaves out the
        // strip with the scroll bar.
        if (y >= r * 16 + 2 && y <= r * 16 + 17 && x >= W_.X1 + 8 && x <= W_.X2 - 30) {
          Field_ = f;
          // Clears the key that ended the previous field, which would otherwise move on from the
          // field just clicked.
          exit = 0;
        }
      }
    }
    return false;
  }

  void Cancel(uint8_t& exit) {
    bool yes = false;
    AskYesNoText(29, yes);
    // Answering no gives 0, so the dialog goes on with the same field and all edits intact.
    exit = yes ? 3 : 0;
  }

  void Step(int delta, uint8_t& exit) {
    bool signal = false;
    M_.ClampIndex = uint8_t(StepClampNumber(M_.ClampIndex, delta, signal));
    if (signal) Beep();
    Show();
    exit = 0;
  }

  // Moving between fields stops at the first and last one without wrapping round. An exit value
  // left over here does no harm to the next round, as Run clears it first.
  void ActOnExit(uint8_t& exit) {
    switch (exit) {
      case kExitAccept:
      case kExitDown:
        if (Field_ < kFieldName) ++Field_;
        break;
      case kExitUp:
        if (Field_ > kFieldNumber) --Field_;
        break;
      // The page keys move by one clamp, while the page buttons of the scroll bar move by five.
      case kExitPageDown: Step(1, exit); break;
      case kExitPageUp: Step(-1, exit); break;
      case kExitF2: {
        uint8_t probeExit = 0;
        RunProbeMenu(M_, J_, M_.ClampIndex, probeExit, FirstRow_, ValueColumn_);
        // Only 3 is passed on; any other result becomes 0, so that leaving the menu does not close
        // the dialog.
        exit = probeExit == 3 ? 3 : 0;
        Show();
        break;
      }
      default: break;
    }
  }

  TMachineRec& M_;
  TMachineJobRec& J_;
  // Filled and restored by memcpy, so TMachineRec must stay trivially copyable; a member that owns
  // memory would break both directions.
  TMachineRec Saved_{};
  TWindowRec W_;
  TButtonRec Ok_, Cancel_, LineUp_, PageUp_, PageDown_, LineDown_;
  int16_t LabelColumn_ = 0, ValueColumn_ = 0, FirstRow_ = 0;
  int16_t Field_ = kFieldNumber;
};

}  // namespace

void EditClampPositions(TMachineRec& machine, TMachineJobRec& job) {
  ClampDialog(machine, job).Run();
}

// Keeps the number within 1 to 20 and signals when a step meets an end. A step of five also
// signals when it lands exactly on the end: 6 - 5 gives 1 with a signal and 15 + 5 gives 20 with
// one, while 7 - 5 gives 2 and 2 - 1 gives 1 without.
int StepClampNumber(int number, int delta, bool& signal) {
  signal = false;
  const int n = number + delta;
  if (n < 1 || (delta == -5 && number < 7)) {
    signal = true;
    return 1;
  }
  if (n > kClampCount || (delta == 5 && number > 14)) {
    signal = true;
    return kClampCount;
  }
  return n;
}

void ShowClampPosition(const TMachineRec& machine, int position, int16_t firstRow,
                       int16_t valueColumn) {
  const TClampPosRec* c = MachineClamp(machine, position);
  if (!c) return;
  HideCursor();
  std::string number;
  IntToText(int16_t(position), 2, number);
  // The texts are padded to the full field width so that they overwrite whatever a longer earlier
  // value left in the cells.
  number.resize(8, ' ');
  WriteTextCellPlain(valueColumn, firstRow, number, kBlack, kWhite);
  ShowXYZ(machine, position, firstRow, valueColumn);
  std::string flag;
  YesNoText(c->CentreX, flag);
  flag.resize(8, ' ');
  WriteTextCellPlain(valueColumn, I16(firstRow + 4), flag, kBlack, kWhite);
  YesNoText(c->CentreY, flag);
  flag.resize(8, ' ');
  WriteTextCellPlain(valueColumn, I16(firstRow + 5), flag, kBlack, kWhite);
  std::string name = ClampName(*c);
  name.resize(kNameWidth, ' ');
  // The offset of 29 is the distance between the dialog's label and value columns; changing one of
  // them in Open means changing it here.
  WriteTextCellPlain(I16(valueColumn - 29), I16(firstRow + 6), name, kBlack, kWhite);
}

// Types up to 10 other than 2 get no menu and go straight to jogging. The function writes exit
// only through JogToClampPosition, and there only on an error, so the caller must set it
// beforehand.
void RunProbeMenu(TMachineRec& machine, TMachineJobRec& job, int position, uint8_t& exit,
                  int16_t firstRow, int16_t valueColumn) {
  TMachineRec& m = machine;
  if (m.Type != 2 && m.Type <= 10) {
    JogToClampPosition(m, job, position, exit, firstRow, valueColumn);
    return;
  }
  if (m.Type > 10) m.AutoProbing = 'N';
  // Declared outside the loop because each menu holds only a pointer to these lines.
  TMenuInfoLines info;
  for (int i = 0; i < 5; ++i) info[size_t(i)] = GetText(int16_t(3026 + i), -39);
  int16_t choice = 0;
  // Item 7 is a switch, not an action: choosing it changes AutoProbing and builds the menu again,
  // so that its text and colour show the new state.
  do {
    TMenuRec menu;
    InitMenuAtPointer(menu, 3031);
    SetMenuPictureFile("_Taster1_B.BMP", 221, 60, menu);
    menu.InfoLines = &info;
    static const int16_t kTexts[6] = {3032, 3033, 3078, 3034, 3077, 3035};
    static const char* const kIcons[7] = {"_SpannmPosit", "_REckKantenM", "_RechtSpezMess",
                                          "_KrsKantenM",  "_KrsInnKante", "_ZLevelTast",
                                          "_TasterAutom"};
    for (int i = 1; i <= 6; ++i) menu.Items[size_t(i)] = GetText(kTexts[i - 1], -39);
    menu.Items[7] = GetText(m.AutoProbing == 'J' ? 3044 : 3045, -39);
    for (int i = 1; i <= 7; ++i) menu.Icons[size_t(i)] = kIcons[i - 1];
    menu.Colours[6] = m.Type == 2 ? 1 : 3;
    menu.Colours[7] = m.AutoProbing == 'J' ? 49 : 33;
    menu.Selected = 1;
    RunMenu(menu);
    choice = menu.Selected;
    // Switching on is possible for type 2 only; any other type ends up with N.
    if (choice == 7) m.AutoProbing = m.AutoProbing == 'J' || m.Type != 2 ? 'N' : 'J';
  } while (choice == 7);
  switch (choice) {
    case 1: JogToClampPosition(m, job, position, exit, firstRow, valueColumn); break;
    case 2: ProbeClampByRectangle(m, position, firstRow, valueColumn); break;
    case 3: ProbeClampByRectangleOffset(m, position, firstRow, valueColumn); break;
    case 4: ProbeClampByCircle(m, position, firstRow, valueColumn); break;
    case 5: ProbeClampByInnerCircle(m, position, firstRow, valueColumn); break;
    case 6: ProbeClampZLevel(m, position, firstRow, valueColumn); break;
    default: break;
  }
}

void JogToClampPosition(TMachineRec& machine, TMachineJobRec& job, int position, uint8_t& exit,
                        int16_t firstRow, int16_t valueColumn) {
  TMachineRec& m = machine;
  TClampPosRec* c = MachineClamp(m, position);
  if (!c) return;
  // For type 5 the flag is off just while the probe length is checked. Afterwards it is J for
  // every type, whatever it was before.
  if (m.Type == 5) m.KuhlmannStopOnClose = 'N';
  CheckProbeLength(job, m, false);
  m.KuhlmannStopOnClose = 'J';
  if (MachineErrorWord != 0) {
    // Through the probe menu this ends the dialog and undoes its changes.
    exit = 3;
    return;
  }
  // X and Y start from the last known position, but z starts at 0, so a value above 0 afterwards
  // shows that a height was taken.
  float x = m.LastX, y = m.LastY, z = 0, a = 0;
  // The window count is compared after the call to tell an input that really opened from one that
  // failed before that.
  const uint32_t opened = LastJogWindow().openedCount;
  // Code 1 is read as a cancel below, so an older code must not be left pending.
  PendingErrorCode = 0;
  RunPositionInput(GetText(1597, -39), "", kJogX | kJogY | kJogZ | kJogEnabled,
                   m.ReadProbePoints == 'J' ? kJogFollowMode : 0, x, y, z, a, 0, m,
                   job.Tools.data(), 0);
  // A cancelled or failed position input leaves the position as it was.
  const bool taken = PendingErrorCode != 1 && LastJogWindow().openedCount != opened;
  PendingErrorCode = 0;
  if (taken) {
    c->X = x;
    c->Y = y;
    if (z > 0) {
      // Up to type 7 the length of the tool in use is added: z = 20 with a length of 35 stores 55.
      // Types 8 and 9 store z as it is, and higher types leave Z alone.
      if (m.Type <= 7) c->Z = z + StationToolLength(m, m.ToolInUse);
      else if (m.Type == 8 || m.Type == 9) c->Z = z;
    }
  }
  ShowXYZ(m, position, firstRow, valueColumn);
}

void ProbeClampByRectangle(TMachineRec& machine, int position, int16_t firstRow,
                           int16_t valueColumn) {
  ProbeClampWith(machine, ProbeShape::kRectangle, position, firstRow, valueColumn);
}
void ProbeClampByRectangleOffset(TMachineRec& machine, int position, int16_t firstRow,
                                 int16_t valueColumn) {
  ProbeClampWith(machine, ProbeShape::kRectangleOffset, position, firstRow, valueColumn);
}
void ProbeClampByCircle(TMachineRec& machine, int position, int16_t firstRow,
                        int16_t valueColumn) {
  ProbeClampWith(machine, ProbeShape::kCircle, position, firstRow, valueColumn);
}
void ProbeClampByInnerCircle(TMachineRec& machine, int position, int16_t firstRow,
                             int16_t valueColumn) {
  ProbeClampWith(machine, ProbeShape::kInnerCircle, position, firstRow, valueColumn);
}

void ProbeClampZLevel(TMachineRec& machine, int position, int16_t firstRow, int16_t valueColumn) {
  TClampPosRec* c = MachineClamp(machine, position);
  if (!c) return;
  float z = 0;
  ProbeZLevel(machine, z, c->X, c->Y);
  // ProbeZLevel returns 0 when it was cancelled or found nothing, so only a level above 0 replaces
  // the stored Z.
  if (z > 0) c->Z = z;
  ShowXYZ(machine, position, firstRow, valueColumn);
}

void ProbeZLevel(TMachineRec& machine, float& z, float startX, float startY) {
  TMachineRec& m = machine;
  // Set first so that every early return below reports no level.
  z = 0;
  if (m.Type != 2 || m.AutoProbing != 'J') {
    ShowWarning(GetText(2955, -39) + "\r\n" + GetText(3071, -39) + "\r\n" + GetText(3072, -39) +
                "\r\n" + GetText(3073, -39));
    return;
  }
  TFieldDescArray f;
  const int16_t labels[4] = {3050, 3051, 3052, 5945};
  const float values[4] = {startX, startY, 0, m.ZProbeHeight};
  for (int i = 0; i < 4; ++i) {
    TFieldDescRec& d = f[size_t(i)];
    d.Label = GetText(labels[i], -39);
    d.Kind = 'S';
    d.Width = 8;
    d.Decimals = 3;
    // The three start coordinates may be negative; the probe height in the fourth field is limited
    // to 0 to 999.
    d.Min = i < 3 ? -9999.999f : 0;
    d.Max = i < 3 ? 9999.999f : 999;
    d.Value = values[i];
  }
  RunFieldDialogPicture(GetText(3068, -39), f, 4, "_Taster1_B.BMP", 221, 60);
  // The dialog hands its exit code back in the Decimals of the last record of the array, beyond
  // the four fields used here.
  const uint8_t exit = f[kFieldRecordCount - 1].Decimals;
  if (exit == 3) {
    WaitMouseRelease();
    return;
  }
  m.ZProbeHeight = f[3].Value;
  // F2 only tests the probe inputs and ends without a search; the new height is already in the
  // record, but this path does not write it out.
  if (exit == kExitF2) {
    McgTestProbeInputs(m);
    WaitMouseRelease();
    return;
  }
  // Written before the search, so the entered height is kept even if no surface is found.
  WriteMachineRec(m);
  float x = 0, y = 0, contact = 0;
  const bool touched =
      McgProbeSearch(1, 0, m, f[0].Value, f[1].Value, f[2].Value, 0, 999, x, y, contact);
  if (touched) {
    // The probe height is added only to a contact above 0: contact 12.5 with a height of 3 gives
    // 15.5. A contact of 0 or less is returned unchanged, and ProbeClampZLevel then ignores it.
    z = contact > 0 ? contact + m.ZProbeHeight : contact;
  } else {
    // The search hands back the start Z when it found nothing: no level.
    if (MachineErrorWord != 0) ReportMachineError();
    ShowWarning(GetText(kTextNoSurface, -39));
  }
  WaitMouseRelease();
}

}  // namespace zarn
