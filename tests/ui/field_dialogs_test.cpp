/*
 * Runs field dialogs from start to finish on scripted input: a test fills a TFieldDescArray,
 * queues keys or clicks, calls the dialog and then checks the exit code and what was written back
 * into the array. Input has to be queued before the call, because the dialog returns only once it
 * has ended. The array's last record carries the report: exit code in Decimals, 1 or 0 for changed
 * in Width, and the current field's number in Min. Placement and formatting are checked by direct
 * calls. A derived fixture repeats the scheme for dialogs laid out in columns.
 */
#include "ui/field_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/choice_fields.h"
#include "support/paced_input.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;
using zarn::testing::AppendTyped;
using zarn::testing::KeyDown;
using zarn::testing::MouseAt;

Message Char(uint8_t c) { return Message{MainWindow, kMsgChar, c, 1, 0}; }
// Function key n, with the scan code counted up from F1 = 59; F(4) gives kVkF1 + 3 and 62. The
// scan code formula holds for F1 to F10 only, since F11 does not follow on.
Message F(int n) { return KeyDown(kVkF1 + uint32_t(n - 1), uint32_t(58 + n)); }

// Puts the globals that the dialogs share into a known state before each test, so that no test
// depends on what an earlier one left behind.
class FieldDialogsTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    std::string texts;
    for (int n = 0; n < 120; ++n) {
      // Only the yes and no records get words; the formatting test expects exactly these. Each
      // record is padded to kTextWidth, so all have the same length and a text's number fixes its
      // place in the file.
      std::string rec = n == kYesTextNumber ? "Ja" : n == kNoTextNumber ? "Nein" : "";
      rec.resize(kTextWidth, ' ');
      texts += rec + "\r\n";
    }
    WriteFile(kTextFileName, texts);
    OpenTextFile();
    // The feed starts without steps, so a test that never calls Feed gives its dialog no input at
    // all.
    feed_ = zarn::testing::UseFieldFeed({});
    PumpMessages();
    ResetUiColours();
    InitOwnWindows();
    ViewType = 254;
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SoftwareCursorShown = 0;
    CursorMode = kCursorArrow;
    SidePanelX = 600;
    TooltipIndex = -1;
    HelpHook = nullptr;
    ToolTableEditorHook = nullptr;
    ClearKeyQueue();
  }
  void TearDown() override {
    // A rescue means that the script ran dry while a dialog was still waiting. Every test
    // therefore also checks that its steps were enough to end the dialog.
    EXPECT_EQ(feed_->rescues, 0) << "the dialog still waited after the last input";
    // The hook set by the tool field test captures that test's locals by reference, and they are
    // gone by now.
    ToolTableEditorHook = nullptr;
    CloseTextFile();
    UseHeadlessBackend(800, 600);
    TempProgramFolder::TearDown();
  }

  // A pointer move first (the waits for released buttons may take it), then
  // the steps.
  void Feed(std::deque<Message> steps) {
    steps.push_front(MouseAt(kMsgMouseMove, 0, 5, 5));
    feed_ = zarn::testing::UseFieldFeed(std::move(steps));
  }
  static void Typed(std::deque<Message>& steps, const std::string& text) {
    AppendTyped(steps, text);
  }

  // Fields are numbered from 1, as in the dialog's own report, while the array counts from 0:
  // field 1 is fields[0].
  static TFieldDescRec& Field(TFieldDescArray& fields, int i) { return fields[size_t(i - 1)]; }
  // Record 20 of the array, which leaves numbers 1 to 19 for fields.
  static TFieldDescRec& Result(TFieldDescArray& fields) { return fields[19]; }

  // Fills in a number field of the given kind; a test that needs another Width or Decimals sets it
  // afterwards.
  static void Number(TFieldDescRec& f, char kind, float value, float min, float max) {
    f.Label = "Zahl";
    f.Kind = kind;
    f.Width = 8;
    f.Decimals = 3;
    f.Min = min;
    f.Max = max;
    f.Value = value;
  }

  // Replaced on each Feed; nothing here deletes it.
  zarn::testing::FieldFeed* feed_ = nullptr;
};

TEST_F(FieldDialogsTest, ALoneEndingYesNoFieldAnsweredYesEndsTheDialogWithAccept) {
  TFieldDescArray fields;
  Field(fields, 1) = TFieldDescRec{};
  Field(fields, 1).Label = "Weiter";
  Field(fields, 1).Kind = 'D';
  Field(fields, 1).Width = 5;
  Field(fields, 1).Value = 0.0f;
  std::deque<Message> steps;
  Typed(steps, "j\r");
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Frage", fields, 1, 5, exitCode);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(Field(fields, 1).Value, 1.0f);
  EXPECT_EQ(Result(fields).Decimals, kExitAccept);
  // Changed, because the answer took the value from 0 to 1.
  EXPECT_EQ(Result(fields).Width, 1);
  // Enter moved on before the yes ended the dialog.
  EXPECT_EQ(Result(fields).Min, 2.0f);
}

TEST_F(FieldDialogsTest, NoAndEnterOnTheLastYesNoFieldAlsoEndsWithAccept) {
  for (char kind : {'B', 'C', 'c', 'D'}) {
    SCOPED_TRACE(std::string(1, kind));
    TFieldDescArray fields;
    Field(fields, 1).Label = "Schalter";
    Field(fields, 1).Kind = kind;
    Field(fields, 1).Width = 5;
    Field(fields, 1).Value = 0.0f;
    std::deque<Message> steps;
    Typed(steps, "n\r");
    Feed(steps);
    uint8_t exitCode = 0;
    RunFieldDialog("Frage", fields, 1, 5, exitCode);
    EXPECT_EQ(exitCode, kExitAccept);
    EXPECT_EQ(Field(fields, 1).Value, 0.0f);
    // Passing the last field leaves the count one beyond it.
    EXPECT_EQ(Result(fields).Min, 2.0f);
    // Answering no to a value that is already 0 does not count as a change.
    EXPECT_EQ(Result(fields).Width, 0);
  }
}

TEST_F(FieldDialogsTest, F2InANumberFieldEndsWithNineAndMarksThatField) {
  TFieldDescArray fields;
  Number(Field(fields, 1), 'S', 1.5f, 0.0f, 10.0f);
  Number(Field(fields, 2), 'S', 2.5f, 0.0f, 10.0f);
  // Presets every record, the unused ones too, so that the zeros expected below must have been
  // written by the dialog. Decimals is thus both input and output: a caller who reuses the array
  // has to set it again.
  for (TFieldDescRec& f : fields) f.Decimals = 3;
  std::deque<Message> steps;
  Typed(steps, "\r");
  steps.push_back(F(2));
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Werte", fields, 2, 5, exitCode);
  EXPECT_EQ(exitCode, kExitF2);
  EXPECT_EQ(Field(fields, 2).Decimals, kExitF2);
  EXPECT_EQ(Field(fields, 1).Decimals, 0);
  EXPECT_EQ(Result(fields).Decimals, kExitF2);
  // F2 ends the dialog on the spot, so the number is that of field 2 itself and not one beyond it,
  // as after Enter on the last field.
  EXPECT_EQ(Result(fields).Min, 2.0f);
  for (int i = 3; i <= 19; ++i) EXPECT_EQ(Field(fields, i).Decimals, 0) << i;
  EXPECT_EQ(Field(fields, 2).Value, 2.5f);
}

TEST_F(FieldDialogsTest, RefreshedFieldsFollowEditsAndOwnPicturesGetTheirBox) {
  TFieldDescArray fields;
  Number(Field(fields, 1), 'S', 1.0f, 0.0f, 100.0f);
  Field(fields, 2).Label = "Doppelt";
  Field(fields, 2).Kind = 'F';
  Field(fields, 2).Width = 8;
  // A disabled field is passed over, so the single Enter on field 1 already ends the dialog.
  Field(fields, 2).Disabled = [] { return true; };
  // Reads field 1 through the captured array, so the text follows the edit: 7 typed there gives
  // "14" here. The array must outlive the dialog call.
  Field(fields, 2).Refresh = [&fields](TFieldDescRec& f) {
    f.Text = std::to_string(int(fields[0].Value * 2));
  };
  int boxes = 0, w = 0, h = 0;
  Field(fields, 1).PictureWidth = 40;
  Field(fields, 1).PictureHeight = 24;
  Field(fields, 1).DrawPicture = [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ++boxes;
    // The corners are inclusive, hence the + 1: a box from 10 to 49 is 40 wide.
    w = x2 - x1 + 1;
    h = y2 - y1 + 1;
  };
  std::deque<Message> steps;
  Typed(steps, "7\r");
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Werte", fields, 2, 5, exitCode);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(Field(fields, 2).Text, "14");
  EXPECT_GE(boxes, 1);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 24);
}

TEST_F(FieldDialogsTest, CancelAfterEditsPutsEveryTextAndValueBack) {
  TFieldDescArray fields;
  Number(Field(fields, 1), 'S', 5.0f, 0.0f, 100.0f);
  Field(fields, 2).Label = "Name";
  Field(fields, 2).Kind = 'T';
  Field(fields, 2).Width = 10;
  Field(fields, 2).Text = "abc";
  Field(fields, 3).Label = "Schalter";
  Field(fields, 3).Kind = 'B';
  Field(fields, 3).Width = 5;
  Field(fields, 3).Value = 0.0f;
  std::deque<Message> steps;
  // Two edits are already completed with Enter and the third is still open when Escape arrives, so
  // the restore has to cover both states.
  Typed(steps, "12\rXY\rj");
  steps.push_back(Char(27));
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Werte", fields, 3, 5, exitCode);
  EXPECT_EQ(exitCode, kExitCancel);
  EXPECT_EQ(Field(fields, 1).Value, 5.0f);
  EXPECT_EQ(Field(fields, 2).Text, "abc");
  EXPECT_EQ(Field(fields, 3).Value, 0.0f);
  // After a cancel nothing counts as changed, although the user did type.
  EXPECT_EQ(Result(fields).Width, 0);
  EXPECT_EQ(Result(fields).Decimals, kExitCancel);
  EXPECT_EQ(Result(fields).Min, 3.0f);
}

TEST_F(FieldDialogsTest, EditsThatAreAcceptedAreKeptAndReportedAsChanged) {
  TFieldDescArray fields;
  Number(Field(fields, 1), 'S', 5.0f, 0.0f, 100.0f);
  Field(fields, 2).Label = "Name";
  Field(fields, 2).Kind = 'T';
  Field(fields, 2).Width = 10;
  Field(fields, 2).Text = "abc";
  std::deque<Message> steps;
  // Typing into a number field replaces its content, while in a text field it is appended, so
  // "abc" becomes "abcXY". The sum is worked out from left to right without precedence: (2 + 3) *
  // 4 = 20, not 14.
  Typed(steps, "2+3*4\rXY\r");
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Werte", fields, 2, 5, exitCode);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(Field(fields, 1).Value, 20.0f);
  EXPECT_EQ(Field(fields, 2).Text, "abcXY");
  EXPECT_EQ(Result(fields).Width, 1);
}

TEST_F(FieldDialogsTest, AValueIsAcceptedOnlyWithinItsRange) {
  struct Case {
    std::string first;  // typed first: rejected, so the field is edited again
    float min, max;
  } cases[] = {
      {"50", 1.0f, 10.0f},
      {"0.5", 1.0f, 10.0f},
      {"0/0", 0.0f, 10.0f},  // not a number: never within the range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    TFieldDescArray fields;
    Number(Field(fields, 1), 'I', 3.0f, c.min, c.max);
    std::deque<Message> steps;
    // Had the first entry been accepted, its Enter would have ended this one-field dialog with
    // that value. The final 7 shows that the field stayed open and that the new digit replaced the
    // rejected text.
    Typed(steps, c.first + "\r7\r");
    Feed(steps);
    uint8_t exitCode = 0;
    RunFieldDialog("Bereich", fields, 1, 5, exitCode);
    EXPECT_EQ(exitCode, kExitAccept);
    EXPECT_EQ(Field(fields, 1).Value, 7.0f);
  }
}

TEST_F(FieldDialogsTest, TheLimitsThemselvesAreInRange) {
  for (const char* typed : {"1", "10"}) {
    SCOPED_TRACE(typed);
    TFieldDescArray fields;
    Number(Field(fields, 1), 'I', 3.0f, 1.0f, 10.0f);
    std::deque<Message> steps;
    Typed(steps, std::string(typed) + "\r");
    Feed(steps);
    uint8_t exitCode = 0;
    RunFieldDialog("Bereich", fields, 1, 5, exitCode);
    EXPECT_EQ(exitCode, kExitAccept);
    EXPECT_EQ(Field(fields, 1).Value, float(std::atoi(typed)));
  }
}

TEST_F(FieldDialogsTest, F4OpensTheToolTableEditorForTheToolField) {
  TFieldDescArray fields;
  Number(Field(fields, 1), 'W', 4.0f, 0.0f, 199.0f);
  Field(fields, 1).Width = 3;
  Field(fields, 1).ToolLink = 0x31;
  int16_t seenTool = -1;
  uint8_t seenMode = 0;
  // The tool number is passed by reference: the editor receives the field's 4, and the 12 it
  // leaves there becomes the field's value, which the following Enter keeps.
  ToolTableEditorHook = [&](int16_t& tool, uint8_t mode) {
    seenTool = tool;
    seenMode = mode;
    tool = 12;
  };
  std::deque<Message> steps{F(4)};
  Typed(steps, "\r");
  Feed(steps);
  uint8_t exitCode = 0;
  RunFieldDialog("Werkzeug", fields, 1, 5, exitCode);
  EXPECT_EQ(seenTool, 4);
  EXPECT_EQ(seenMode, 3);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(Field(fields, 1).Value, 12.0f);
}

TEST_F(FieldDialogsTest, PlacementCodesPutTheWindowOnTheGrid) {
  // 800 x 600: the centre cell is (392, 288); the drawing area starts off the grid.
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 580, 560});
  // Expected corners lie on cells of 8 x 16 pixels, so the area's start at (35, 65) rounds down to
  // (32, 64). On the far sides the window ends at 592 + 200 = 792 and 432 + 152 = 584, one cell
  // short of 800 x 600. Codes 0 and 12 give the same place as the centre code 5.
  struct Case {
    int16_t placement, x1, y1;
  } cases[] = {
      {0, 288, 208}, {1, 32, 64},   {2, 288, 64},  {3, 592, 64},  {4, 32, 208},
      {5, 288, 208}, {6, 592, 208}, {7, 32, 432},  {8, 288, 432}, {9, 592, 432},
      {12, 288, 208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    const TDialogPlacement p = PlaceFieldDialog(c.placement, 200, 10);
    EXPECT_EQ(p.X1, c.x1);
    EXPECT_EQ(p.Y1, c.y1);
    EXPECT_EQ(p.X2, c.x1 + 200);
    // Ten rows of 16 pixels less half a row: 160 - 8 = 152.
    EXPECT_EQ(p.Y2, c.y1 + 152);
  }
}

TEST_F(FieldDialogsTest, FormattedValuesFollowTheKind) {
  TFieldDescRec f;
  f.Kind = 'L';
  f.Width = 3;
  f.Value = 5.0f;
  // The mark takes the first place and the number is set to the right in what remains of the
  // width.
  EXPECT_EQ(FormatFieldValue(f), "# 5");
  f.Kind = 'I';
  f.Value = 42.4f;
  EXPECT_EQ(FormatFieldValue(f), " 42");
  f.Kind = 'S';
  f.Width = 8;
  f.Decimals = 2;
  f.Value = 1.5f;
  EXPECT_EQ(FormatFieldValue(f), "    1.50");
  f.Kind = 'T';
  f.Width = 5;
  f.Text = "ab";
  EXPECT_EQ(FormatFieldValue(f), "ab   ");
  f.Kind = 'C';
  f.Value = 0.5f;  // only 1.0 is yes
  EXPECT_EQ(FormatFieldValue(f), "Nein ");
  f.Value = 1.0f;
  EXPECT_EQ(FormatFieldValue(f), "Ja   ");
  f.Kind = 'Q';
  // An unknown kind gives an empty string, not blanks, even though Width is still 5.
  EXPECT_EQ(FormatFieldValue(f), "");
}

// No input is queued here: the dialog has to return without waiting, or the rescue check in
// TearDown fails.
TEST_F(FieldDialogsTest, NoFieldsGiveCancelAtOnce) {
  TFieldDescArray fields;
  uint8_t exitCode = 0;
  RunFieldDialog("Leer", fields, 0, 5, exitCode);
  EXPECT_EQ(exitCode, kExitCancel);
}

TEST_F(FieldDialogsTest, AskFourValuesReturnsTheOldValuesAfterCancel) {
  float a = 1.0f, b = 2.0f, c = 3.0f, d = 4.0f;
  std::deque<Message> steps;
  // The 9 is already confirmed and the 8 is still being typed when Escape comes; neither may reach
  // the caller's variables.
  Typed(steps, "9\r8");
  steps.push_back(Char(27));
  Feed(steps);
  uint8_t exitCode = 0;
  AskFourValues("Vier", "A", a, "B", b, "C", c, "D", d, 3, exitCode);
  EXPECT_EQ(exitCode, kExitCancel);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(c, 3.0f);
  EXPECT_EQ(d, 4.0f);

  std::deque<Message> accept;
  // Three Enters are enough to accept although four values are passed, so the 3 in the call limits
  // how many are asked for and d keeps its value.
  Typed(accept, "9\r\r\r");
  Feed(accept);
  AskFourValues("Vier", "A", a, "B", b, "C", c, "D", d, 3, exitCode);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(a, 9.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(d, 4.0f);
}

class FieldDialogColumnsTest : public FieldDialogsTest {
 protected:
  // Twelve numbers at 0; the keys (or clicks) move, "5" is typed where they
  // end up, F1 accepts. Returns the field that was current at the end.
  int TypeAfter(int16_t columnRows, std::deque<Message> moves, TFieldDescArray& fields) {
    for (int i = 1; i <= 12; ++i) Number(Field(fields, i), 'S', 0.0f, -10.0f, 10.0f);
    Typed(moves, "5");
    // F1 takes over the 5 still being typed and ends the dialog without moving on, so Min names
    // the very field that received it. Enter would have moved to the next field first.
    moves.push_back(F(1));
    Feed(moves);
    uint8_t exitCode = 0;
    RunFieldDialogColumns("Spalten", fields, 12, columnRows, 5, exitCode);
    EXPECT_EQ(exitCode, kExitF1);
    return int(Result(fields).Min);
  }
};

TEST_F(FieldDialogColumnsTest, NextFieldKeysGoDownTheColumnsAndPageKeysAcross) {
  const Message down = KeyDown(kVkDown, 80), up = KeyDown(kVkUp, 72);
  const Message pageDown = KeyDown(kVkNext, 81), pageUp = KeyDown(kVkPrior, 73);
  const Message enter = Char('\r');
  // With 6 rows, fields 1 to 6 form the first column and 7 to 12 the second, so a page key moves
  // by 6: from 3 to 9. With 5 rows the last column holds only 11 and 12; paging from 5 leads to 10
  // and then, as there is no 15, to 12.
  struct Case {
    const char* what;
    int16_t columnRows;
    std::deque<Message> moves;
    int field;
  } cases[] = {
      {"start", 6, {}, 1},
      {"enter leaves the first column's foot for the second's head", 6,
       {enter, enter, enter, enter, enter, enter}, 7},
      {"page down: the same row of the next column", 6, {down, down, pageDown}, 9},
      {"page down in the last column stays", 6, {pageDown, down, pageDown}, 8},
      {"page up: the same row of the previous column", 6,
       {pageDown, down, down, down, pageUp}, 4},
      {"page up in the first column stays", 6, {down, pageUp}, 2},
      {"up from the second column's head", 6, {pageDown, up}, 6},
      {"three columns, page down into the short last one", 5,
       {down, down, down, down, pageDown, pageDown}, 12},
      {"one column: page keys step by one field", 0, {pageDown, pageDown, pageUp}, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFieldDescArray fields;
    const int field = TypeAfter(c.columnRows, std::move(c.moves), fields);
    EXPECT_EQ(field, c.field);
    // Checks all twelve, so a 5 that landed in a second field would show up as well.
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(Field(fields, i).Value, i == c.field ? 5.0f : 0.0f) << i;
  }
}

TEST_F(FieldDialogColumnsTest, AClickChoosesTheFieldByColumnAndRow) {
  // Labels of 15, values of 8: two columns of 26 characters; 6 rows + 3.
  const TDialogPlacement p = PlaceFieldDialog(5, 2 * 26 * 8, 9);
  struct Case {
    int column, row, field;
  } cases[] = {{0, 3, 3}, {1, 6, 12}, {1, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::deque<Message> moves;
    // A column is 26 * 8 = 208 pixels wide, and 150 pixels in lies beyond the 15 * 8 = 120 of the
    // label, on the value. Rows start 32 below the top, and the + 8 aims at the middle of a row:
    // row 3 is hit at Y1 + 72. The field number is column * 6 + row, so column 1, row 6 is field
    // 12.
    zarn::testing::Click(moves, p.X1 + c.column * 208 + 150, p.Y1 + 32 + 16 * (c.row - 1) + 8);
    TFieldDescArray fields;
    EXPECT_EQ(TypeAfter(6, std::move(moves), fields), c.field);
    EXPECT_EQ(Field(fields, c.field).Value, 5.0f);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
