// The text-line sub-mode: marking by click and box, property changes of the
// marked lines (scale factor, line spacing, fonts by height), mirroring,
// emptying, moving, aligning, centring on a contour, conversion into layer
// files, and the sub-mode's run over a file without lines.
#include "signs/editor/line_submode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "foundation/error_report.h"
#include "shell/input_loop.h"
#include "signs/editor/line_picking.h"
#include "signs/sign_lines_fixture.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

// Drives the text-line sub-mode's commands against a sign file written for each test, then reads
// the file back to see what changed. Input is scripted: a test queues messages, the command polls
// them, and the result shows up in three places that must agree: the file's line records, their
// stored frames and the table in memory. LoadLineTable has to follow WriteSign, since marking and
// the commands work on the loaded table. Line numbers count from 1, while LineTable counts from 0.
class LineSubMode : public SignLinesFixture {
 protected:
  // LineTable and MarkedLines are globals that outlive a fixture, so they are emptied here;
  // otherwise the next test would start with this one's marks.
  void TearDown() override {
    LineTable.clear();
    MarkedLines.clear();
    SignLinesFixture::TearDown();
  }
  // Four lines down the plate: heights 10, 8, 6 and 5.
  void WriteFour() {
    WriteSign({Line(10, 80, 10), Line(10, 60, 8), Line(10, 40, 6), Line(10, 20, 5)});
  }
  // The raw bytes of line k, counted from 1. The first slot begins at byte 379 and each takes 219,
  // so slot 3 begins at 379 + 2 * 219 = 817.
  std::string Slot(int k) const { return SignBytes().substr(379 + 219 * (k - 1), 219); }
  static void ExpectCorners(const TTextFrameRec& got, const TTextFrameRec& want) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got.Corners[i].X, want.Corners[i].X, 1e-4f) << "corner " << i;
      EXPECT_NEAR(got.Corners[i].Y, want.Corners[i].Y, 1e-4f) << "corner " << i;
    }
  }
  // As the input loop hands a click over: once the button is down.
  static void PressThenClickMark() {
    while (MouseButtonState == kButtonNone) PollInput();
    // The loop before this has no limit, so the script must contain a button press. ClickMark
    // starts with the button down and takes the remaining moves and the release from the script
    // itself.
    ClickMark();
  }
  // Queues the text before the command is called, so that the command finds its input already
  // waiting once it polls.
  void Typed(const std::string& text) {
    std::deque<platform::Message> steps;
    Type(steps, text);
    Drive(steps);
  }
};

TEST_F(LineSubMode, TheScaleFactorDoublesTheMarkedHeightsAndTheirFramesOnly) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  MarkLine(3);
  // Marking a line a second time neither adds it again nor unmarks it, as the list {1, 3} below
  // shows.
  MarkLine(3);
  MarkLine(7);  // beyond the file: not marked
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({1, 3}));
  // Whole slots are kept, not single fields, so any stray write into an unmarked line shows up
  // below.
  const std::string line2 = Slot(2), line4 = Slot(4);
  Typed("2");
  ChangeMarkedLines(1323);
  EXPECT_FLOAT_EQ(V(FileLine(1).Height), 20.0f);
  EXPECT_FLOAT_EQ(V(FileLine(3).Height), 12.0f);
  // The stored frame must be laid out anew with the height: it is compared with the frame of a
  // fresh line that has the doubled height from the start.
  ExpectCorners(FileFrame(1), FrameOf(Line(10, 80, 20)));
  ExpectCorners(FileFrame(3), FrameOf(Line(10, 40, 12)));
  EXPECT_EQ(Slot(2), line2);
  EXPECT_EQ(Slot(4), line4);
  // Everything else of the marked lines stays.
  EXPECT_FLOAT_EQ(V(FileLine(3).X), 10.0f);
  EXPECT_FLOAT_EQ(V(FileLine(3).Y), 40.0f);
  EXPECT_EQ(TextLineFont(FileLine(3)), kSignFont);
  EXPECT_EQ(V(FileHeader().LineCount), 4);
}

TEST_F(LineSubMode, ACancelledSpinnerChangesNothing) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(2);
  const std::string before = SignBytes();
  std::deque<platform::Message> steps;
  Pause(steps);
  steps.push_back(Char('5'));
  // Character 27 is Esc. The 5 typed before it is a value already entered, which the cancelling
  // must throw away.
  steps.push_back(Char(27));
  Drive(steps);
  ChangeMarkedLines(1322);
  EXPECT_EQ(SignBytes(), before);
}

TEST_F(LineSubMode, TheLineSpacingPlacesEachMarkedLineUnderTheOneMarkedBefore) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  MarkLine(3);
  TLineChangeRec c;
  c.Template = FileLine(1);
  c.Template.LineSpacing = 15.0f;
  c.Flags[13] = 1;
  ApplyLineChanges(c);
  // Line 3 (height 6) under line 1 (height 10): 6 + 0.3 * 4 = 7.2, times 1.5.
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 80.0f);
  EXPECT_NEAR(V(FileLine(3).Y), 80.0f - 7.2f * 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(V(FileLine(3).LineSpacing), 15.0f);
  EXPECT_NEAR(LineTable[2].Y, 80.0f - 7.2f * 1.5f, 1e-4f);
}

TEST_F(LineSubMode, EachChangeFlagTakesOverItsOwnFieldOnly) {
  // The template differs from the marked line in every field a flag names.
  TTextLineRec t = Line(10, 40, 6);
  SetTextLineFont(t, "OTHER.ZZE");
  t.CaseMode = 'G';
  t.Height = 9;
  t.FrameType = 'B';
  t.WidthFactor = 0.5f;
  t.FrameWidth = 30;
  t.SlantAngle = 12;
  t.CharSpacing = 4;
  t.Alignment = 154;
  t.ArcRadius = 80;
  t.Angle = 30;
  t.ArcSide = 'N';
  t.LineSpacing = -3;
  t.Layer = 7;
  // One case: the flags to set, and the bytes of the record that must then equal the template's.
  struct Row {
    std::vector<int> flags;
    size_t offset, size;
  };
  // The frame width is tried together with flag 4. That brings in frame type B, under which the
  // layout writes the width factor and leaves the width alone, so the template's 30 survives to be
  // compared.
  const Row rows[] = {
      {{1}, offsetof(TTextLineRec, FontFile), 13},   {{2}, offsetof(TTextLineRec, CaseMode), 1},
      {{3}, offsetof(TTextLineRec, Height), 4},      {{4}, offsetof(TTextLineRec, FrameType), 1},
      {{5}, offsetof(TTextLineRec, WidthFactor), 4}, {{4, 6}, offsetof(TTextLineRec, FrameWidth), 4},
      {{7}, offsetof(TTextLineRec, SlantAngle), 4},  {{8}, offsetof(TTextLineRec, CharSpacing), 4},
      {{9}, offsetof(TTextLineRec, Alignment), 1},   {{10}, offsetof(TTextLineRec, ArcRadius), 4},
      {{11}, offsetof(TTextLineRec, Angle), 4},      {{12}, offsetof(TTextLineRec, ArcSide), 1},
      {{13}, offsetof(TTextLineRec, LineSpacing), 4}, {{14}, offsetof(TTextLineRec, Layer), 2}};
  // The layout itself writes the width (frame type V) or the width factor (B).
  auto layoutOutput = [](size_t i) {
    // True for bytes the layout may rewrite whichever flag is set; these are left out when stray
    // changes are counted.
    return (i >= offsetof(TTextLineRec, WidthFactor) && i < offsetof(TTextLineRec, WidthFactor) + 4) ||
           (i >= offsetof(TTextLineRec, FrameWidth) && i < offsetof(TTextLineRec, FrameWidth) + 4) ||
           i == offsetof(TTextLineRec, FrameType);
  };
  for (const Row& row : rows) {
    // The file is written anew for each row, so that a change made by one flag cannot pass for the
    // work of the next.
    WriteSign({Line(10, 80, 10), Line(10, 60, 8)});
    ASSERT_TRUE(LoadLineTable());
    MarkLine(2);
    const TTextLineRec before = FileLine(2);
    TLineChangeRec c;
    c.Template = t;
    for (int f : row.flags) c.Flags[size_t(f)] = 1;
    ApplyLineChanges(c);
    const TTextLineRec after = FileLine(2);
    const auto* a = reinterpret_cast<const uint8_t*>(&after);
    const auto* b = reinterpret_cast<const uint8_t*>(&before);
    const auto* w = reinterpret_cast<const uint8_t*>(&t);
    EXPECT_EQ(0, std::memcmp(a + row.offset, w + row.offset, row.size)) << "flag " << row.flags.back();
    // The reverse check: outside the flagged field and the layout's own output, no byte may differ
    // from the record as it was before the change.
    int differing = 0;
    for (size_t i = 0; i < sizeof after; ++i)
      if (a[i] != b[i] && (i < row.offset || i >= row.offset + row.size) && !layoutOutput(i))
        ++differing;
    EXPECT_EQ(differing, 0) << "flag " << row.flags.back();
  }
}

TEST_F(LineSubMode, FontsFollowTheHeightThresholds) {
  const std::string font = ReadFile(kSignFont);
  // All three are copies of the sign font under other names, so a line's font can be told by its
  // name alone while the file behind it stays readable.
  for (const char* name : {"FONTA.ZZE", "FONTB.ZZE", "FONTC.ZZE"}) WriteFile(name, font);
  WriteSign({Line(10, 80, 5), Line(10, 60, 7), Line(10, 40, 12), Line(10, 20, 7)});
  ASSERT_TRUE(LoadLineTable());
  MarkAllLines();
  // Unmarking by hand takes two steps: the number goes from the list, and the mark byte in the
  // table entry is cleared below.
  MarkedLines.pop_back();  // line 4 stays as it is
  LineTable[3].Frame.Reserved[0] = 0;
  TFontByHeightRec r;
  r.Threshold1 = 5.0f;
  r.Threshold2 = 10.0f;
  r.Fonts[0] = "FONTA.ZZE";
  r.Fonts[1] = "FONTB.ZZE";
  r.Fonts[2] = "FONTC.ZZE";
  WriteFontByHeight(r);
  const TFontByHeightRec back = ReadFontByHeight();
  EXPECT_FLOAT_EQ(back.Threshold1, 5.0f);
  EXPECT_FLOAT_EQ(back.Threshold2, 10.0f);
  EXPECT_EQ(back.Fonts[2], "FONTC.ZZE");
  AssignFontsByHeight(back);
  // Height 5 equals the first threshold and still gets the first font, so that limit is inclusive.
  // Height 7 lies between 5 and 10, and 12 lies above both.
  EXPECT_EQ(TextLineFont(FileLine(1)), "FONTA.ZZE");
  EXPECT_EQ(TextLineFont(FileLine(2)), "FONTB.ZZE");
  EXPECT_EQ(TextLineFont(FileLine(3)), "FONTC.ZZE");
  EXPECT_EQ(TextLineFont(FileLine(4)), kSignFont);
}

TEST_F(LineSubMode, AClickReplacesTheMarkingShiftAddsAndABoxMarksWhatLiesInside) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  // A click near line 2's position (within 20 pixels) replaces the marking.
  std::deque<platform::Message> steps;
  ClickAt(steps, 11, 61);
  Drive(steps);
  PressThenClickMark();
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({2}));
  EXPECT_FALSE(LineMarked(1));

  // With Shift held it adds line 4.
  SettleInput();
  const auto [px, py] = Pixel(10, 20);
  // Shift is carried in the key state of the button messages themselves; no key message is sent
  // for it.
  Drive({MoveTo(px, py), Mouse(platform::kMsgLeftDown, px, py, platform::kKeyStateLeft | platform::kKeyStateShift),
         Mouse(platform::kMsgLeftUp, px, py, platform::kKeyStateShift)});
  PressThenClickMark();
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({2, 4}));

  // A box around the positions of lines 1 and 2 (edges included).
  SettleInput();
  // The box spans x 5 to 15 and y 55 to 85, which takes in (10, 80) and (10, 60) but not (10, 40).
  // Without Shift it also replaces the marks on 2 and 4.
  const auto [ax, ay] = Pixel(5, 85);
  const auto [bx, by] = Pixel(15, 55);
  Drive({MoveTo(ax, ay), LeftDown(ax, ay), MoveWithLeft((ax + bx) / 2, (ay + by) / 2),
         MoveWithLeft(bx, by), LeftUp(bx, by)});
  PressThenClickMark();
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({1, 2}));

  // The box ends where the button came up, also beyond the last move the
  // pointer reported while it was held.
  SettleInput();
  Drive({MoveTo(ax, ay), LeftDown(ax, ay), MoveWithLeft((ax + bx) / 2, (ay + by) / 2),
         LeftUp(bx, by)});
  PressThenClickMark();
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({1, 2}));

  // A drag of 6 pixels or less is a click: the nearest line only.
  SettleInput();
  const auto [cx, cy] = Pixel(10, 40);
  // Exactly 6 pixels each way, the largest drag that still counts as a click.
  Drive({MoveTo(cx, cy), LeftDown(cx, cy), MoveWithLeft(cx + 6, cy + 6), LeftUp(cx + 6, cy + 6)});
  PressThenClickMark();
  EXPECT_EQ(MarkedLines, std::vector<int16_t>({3}));
}

TEST_F(LineSubMode, MirroringTwiceRestoresTheLines) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(2);
  MirrorMarkedLines();
  // Mirroring shows as a negative width factor, so a second pass turns the sign back.
  EXPECT_FLOAT_EQ(V(FileLine(2).WidthFactor), -1.0f);
  MirrorMarkedLines();
  const TTextLineRec again = FileLine(2), original = Line(10, 60, 8);
  // Only the first 57 bytes of the record are compared with a newly built line.
  EXPECT_EQ(0, std::memcmp(&again, &original, 57));
}

TEST_F(LineSubMode, EmptiedLinesAreDroppedWhenTheSubModeEnds) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(2);
  MarkLine(3);
  EmptyMarkedLines();
  EXPECT_TRUE(MarkedLines.empty());
  EXPECT_FALSE(LineValid(2));
  EXPECT_EQ(FileLine(2).Text[0], 0);
  // Emptying only clears the text; the slot stays and the count remains 4, so the numbers of the
  // other lines do not shift while the sub-mode runs.
  EXPECT_EQ(V(FileHeader().LineCount), 4);
}

TEST_F(LineSubMode, MovingFollowsTypedCoordinatesAndTheRightButtonPutsBack) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  MarkLine(2);
  // The pointer rests near line 2, which becomes the reference point.
  std::deque<platform::Message> rest;
  MoveAt(rest, 11, 59);
  Drive(rest);
  // These polls let the pointer's resting place be taken up before the command looks for its
  // reference point.
  for (int i = 0; i < 20; ++i) PollInput();
  std::deque<platform::Message> steps;
  MoveAt(steps, 11, 59);
  Type(steps, "50 30");
  Drive(steps);
  MoveMarkedLines(0);
  EXPECT_FLOAT_EQ(V(FileLine(2).X), 50.0f);
  EXPECT_FLOAT_EQ(V(FileLine(2).Y), 30.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 50.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 50.0f);
  ExpectCorners(FileFrame(1), FrameOf(Line(50, 50, 10)));
  EXPECT_FLOAT_EQ(V(FileLine(3).Y), 40.0f);

  SettleInput();
  const std::string before = SignBytes();
  // The pointer moves before the right button is pressed, so there is a shift under way to be
  // undone, in the file as well as in the table.
  Drive({MoveTo(300, 300), MoveTo(320, 310), RightDown(320, 310), RightUp(320, 310)});
  MoveMarkedLines(1);
  EXPECT_EQ(SignBytes(), before);
  EXPECT_FLOAT_EQ(LineTable[0].X, 50.0f);
}

TEST_F(LineSubMode, AligningGivesEveryMarkedLineTheTypedCoordinate) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  MarkLine(4);
  Typed("33");
  // Argument 1 aligns in x and argument 2, further down, in y; the other coordinate stays.
  AlignMarkedLines(1);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 33.0f);
  EXPECT_FLOAT_EQ(V(FileLine(4).X), 33.0f);
  EXPECT_FLOAT_EQ(V(FileLine(4).Y), 20.0f);
  EXPECT_FLOAT_EQ(V(FileLine(2).X), 10.0f);
  Typed("7");
  AlignMarkedLines(2);
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 7.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 33.0f);
}

TEST_F(LineSubMode, ALinePickedForCentringBesideAContourMovesOnlyToItsMiddleLine) {
  WriteSign({Line(10, 20, 5)});
  // A square from (70, 40) to (90, 60), whose middle line is y 50. The text at x 10 lies beside
  // it, so only y is expected to change.
  WriteLayer({Mv(70, 40), Dr(90, 40), Dr(90, 60), Dr(70, 60), Dr(70, 40)});
  ASSERT_TRUE(LoadLineTable());
  std::deque<platform::Message> steps;
  Pause(steps);
  ClickAt(steps, 10, 20);   // the line, marked for this command only
  Pause(steps);
  ClickAt(steps, 90, 50);   // the contour
  Drive(steps);
  CentreMarkedLinesOnContour();
  const TTextLineRec l = FileLine(1);
  EXPECT_FLOAT_EQ(V(l.Y), 50.0f);
  EXPECT_FLOAT_EQ(V(l.X), 10.0f);
  EXPECT_EQ(l.Alignment, 140);  // middle, still left
  // The line was picked within the command, so its mark must not outlast it.
  EXPECT_TRUE(MarkedLines.empty());
  EXPECT_FALSE(LineMarked(1));
}

TEST_F(LineSubMode, ConvertingIntoOwnLayersAppendsOrCreatesAndMayDeleteTheLines) {
  WriteSign({Line(10, 80, 10, "A", 0), Line(10, 60, 10, "A", 3), Line(10, 40, 10, "A", 3)});
  WriteLayer({Mv(1, 1), Dr(2, 2)});  // layer 0 holds two records already
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  MarkLine(2);
  ConvertLinesToLayers(true, 0, false);
  // "A" is one move and one draw.
  EXPECT_EQ(Layer().size(), 4u);
  std::string layer3;
  LayerFileName(3, layer3);
  EXPECT_EQ(ReadFile(layer3.substr(layer3.rfind('/') + 1)).size(), 2u * kElementRecSize);
  // The first text byte is the length: 1 for "A", 0 once the line is emptied. Here the lines were
  // to be kept.
  EXPECT_EQ(FileLine(1).Text[0], 1);

  ConvertLinesToLayers(false, 5, true);
  std::string layer5;
  LayerFileName(5, layer5);
  // Both marked lines go into the one given layer 5, two records each, whatever layer they carry
  // themselves.
  EXPECT_EQ(ReadFile(layer5.substr(layer5.rfind('/') + 1)).size(), 4u * kElementRecSize);
  EXPECT_EQ(FileLine(1).Text[0], 0);
  EXPECT_EQ(FileLine(2).Text[0], 0);
  EXPECT_EQ(FileLine(3).Text[0], 1);
  EXPECT_TRUE(MarkedLines.empty());
}

TEST_F(LineSubMode, CommandsThatNeedMarkedLinesSayTheyDoAndDoNothing) {
  WriteFour();
  ASSERT_TRUE(LoadLineTable());
  const std::string before = SignBytes();
  for (int16_t code : {1356, 1358, 1368, 1370}) {
    const uint32_t shown = CountMessageBoxes([&] { RunLineSubModeCommand(code); });
    EXPECT_EQ(shown, 1u) << code;
    EXPECT_EQ(LastMessageBox().text, "Mark lines first") << code;
  }
  EXPECT_EQ(SignBytes(), before);
}

TEST_F(LineSubMode, AFileWithoutLinesEndsAtOnceWithText78) {
  // Both globals are set beforehand so that the checks below can tell that the early return leaves
  // them as they were.
  CommandCode = 9921;
  ModuleMode = 5;
  const uint32_t shown = CountMessageBoxes([] { TextLineSubMode(1); });
  EXPECT_EQ(shown, 1u);
  EXPECT_EQ(LastMessageBox().text, "No text lines");
  EXPECT_EQ(CommandCode, 9921);
  EXPECT_EQ(ModuleMode, 5);
  EXPECT_TRUE(LineTable.empty());
}

TEST_F(LineSubMode, MarkedLinesShowTheirFrameUnmarkedOnlyTheirMarker) {
  WriteFour();
  ClearDrawingArea();
  ASSERT_TRUE(LoadLineTable());
  MarkLine(1);
  const platform::Surface shot = platform::Framebuffer();
  // The top byte is masked off here and in the count, so that only the colour itself is compared.
  const uint32_t marked =
      platform::RgbToPixel(CurrentCanvas().Resolve(ColourOfNumber(13))) & 0xFFFFFF;
  // Drawing y grows upwards and pixel rows downwards, so the upper left pixel comes from x1 with
  // the larger y2.
  auto countColour = [&](float x1, float y1, float x2, float y2, uint32_t rgb) {
    const auto [ax, ay] = Pixel(x1, y2);
    const auto [bx, by] = Pixel(x2, y1);
    int n = 0;
    for (int32_t y = ay; y <= by; ++y)
      for (int32_t x = ax; x <= bx; ++x) n += (shot.At(x, y) & 0xFFFFFF) == rgb;
    return n;
  };
  const TTextFrameRec f1 = FrameOf(Line(10, 80, 10));
  // The frame of line 1 runs along its top edge in the marked colour.
  EXPECT_GT(countColour(f1.Corners[0].X + 1, f1.Corners[2].Y - 0.2f, f1.Corners[1].X - 1,
                        f1.Corners[2].Y + 0.2f, marked),
            10);
  // Line 2 has no frame in that colour.
  const TTextFrameRec f2 = FrameOf(Line(10, 60, 8));
  EXPECT_EQ(countColour(f2.Corners[0].X + 1, f2.Corners[2].Y - 0.2f, f2.Corners[1].X - 1,
                        f2.Corners[2].Y + 0.2f, marked),
            0);
}

TEST_F(LineSubMode, TheSubModeMarksByClickAndCompactsEmptiedLinesWhenItEnds) {
  WriteSign({Line(10, 80, 10), Line(10, 60, 8, ""), Line(10, 40, 6), Line(10, 20, 5)});
  std::vector<int16_t> markedAtFirst, markedAfterClick;
  const auto [px, py] = Pixel(10, 40);
  std::deque<InputStep> steps;
  steps.push_back(std::function<void()>([&] { markedAtFirst = MarkedLines; }));
  for (const platform::Message& m : testing::ClickAt(px, py)) steps.push_back(m);
  steps.push_back(std::function<void()>([&] { markedAfterClick = MarkedLines; }));
  // The leaving code, until a poll of the input loop takes it up.
  for (int i = 0; i < 6; ++i)
    steps.push_back(std::function<void()>([] {
      // Setting the code once might be missed between two polls, so it is set at six successive
      // steps.
      CommandCode = 9900;
      ReadyFlag = 1;
    }));
  platform::UseBackend(std::make_unique<PacedInput>(std::move(steps), Pacing(false)));
  CommandCode = 9921;
  TextLineSubMode(1);
  EXPECT_EQ(markedAtFirst, std::vector<int16_t>({1}));
  // While the sub-mode runs, the empty line still counts, and the line at y 40 is number 3.
  EXPECT_EQ(markedAfterClick, std::vector<int16_t>({3}));
  EXPECT_EQ(CommandCode, 9900);
  EXPECT_EQ(ModuleMode, 5);
  EXPECT_EQ(ViewType, 1);
  EXPECT_TRUE(LineTable.empty());
  EXPECT_EQ(V(FileHeader().LineCount), 3);
  EXPECT_FLOAT_EQ(V(FileLine(2).Y), 40.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
