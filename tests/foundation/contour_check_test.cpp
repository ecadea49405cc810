/*
 * Runs contour chaining, the crossing test, point reduction and the commands built on them over
 * small element files in a temporary folder. The engine cases write records, call one function
 * with a file name and tolerances, and parse the file again, as the engines rewrite it in place.
 * The command cases put the records into the current layer's file, queue key and mouse messages
 * for the dialogs, and then check the layer, the stored settings and the number of undo levels.
 * The fixture has to install the engines and hooks and open a text file before a command runs, and
 * it resets the state that cases share.
 */
#include "foundation/contour_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "fonts/text_line_file.h"
#include "signs/sign_render.h"
#include "geometry/contour_chaining.h"
#include "machining/contour_crossings.h"
#include "machining/contour_engines.h"
#include "machining/vector_optimisation.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/command_state.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/choice_fields.h"
#include "ui/own_windows.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int32_t kW = 800, kH = 600;

TElementRec Move(float x, float y) { return MakeElementRec(kOpMove, x, y, 0); }
TElementRec Draw(float x, float y, float z = 0) { return MakeElementRec(kOpDraw, x, y, z); }

// Packs the records back to back in their file form, without a header, so a file's size is the
// record count times kElementRecSize.
std::string Bytes(const std::vector<TElementRec>& records) {
  std::string bytes(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kElementRecSize);
  return bytes;
}

// A record with aligned fields, so the checks can bind to them.
struct Rec {
  uint8_t Op;
  float X, Y, Z;
};

std::vector<Rec> Parse(const std::string& bytes) {
  std::vector<Rec> records;
  // A cut record at the end is dropped silently, so the counts checked below are counts of
  // complete records.
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize) {
    const TElementRec r = DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    records.push_back({r.Op, r.X, r.Y, r.Z});
  }
  return records;
}

int16_t StoredMarkCount() {
  // The section begins with the 16-bit number of marks. The initial -1 matches no count that a
  // case expects.
  int16_t count = -1;
  ReadSection(kCrossingMarkSection, &count, sizeof count);
  return count;
}

class ContourCheckTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    InstallContourEngines();
    InstallSignRenderHooks();
    const std::map<int, std::string> texts = {{kYesTextNumber, "Yes"},
                                              {kNoTextNumber, "No"},
                                              {42, "No data: layer or selection is empty!"},
                                              {199, "Join tolerance (mm)"},
                                              {285, "Join contours"},
                                              {672, "The contour is not closed!"},
                                              {1060, "Path direction"},
                                              {1549, "Keep"},
                                              {1550, "Reverse"}};
    std::string file;
    for (int n = 0; n < 1700; ++n) {
      auto it = texts.find(n);
      std::string rec = it == texts.end() ? "" : it->second;
      // Each text is padded to the same width, and unused numbers get blank lines, so that a text
      // can be found by its number alone.
      rec.resize(kTextWidth, ' ');
      file += rec + "\r\n";
    }
    WriteFile(kTextFileName, file);
    OpenTextFile();
    testing::ResetCommandState();
    platform::UseHeadlessBackend(kW, kH);
  }
  void TearDown() override {
    // Replaces the scripted input a case may have installed, so that its leftover messages cannot
    // reach the next case.
    platform::UseHeadlessBackend(kW, kH);
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    // The crossing cases switch this on to keep report boxes away. Left on, it could hide the
    // boxes that other cases count.
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
  // The name includes the work folder. ReadFile and WriteFile take names relative to it, so the
  // cases cut the first WorkFolder.size() characters off.
  std::string LayerFile() const {
    std::string name;
    CurrentLayerFileName(name);
    return name;
  }
  static void Input(std::deque<platform::Message> steps) {
    testing::UseScriptedInput(std::move(steps));
  }
  static platform::Message Key(char c) {
    // The cast keeps characters above 127 from turning into negative message values.
    return platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0};
  }
};

// --- Chaining -------------------------------------------------------------------------------

TEST_F(ContourCheckTest, FourLinesRoundASquareBecomeOneClosedContour) {
  WriteFile("sq.TMP", Bytes({Move(0, 0), Draw(10, 0), Move(10, 0), Draw(10, 10), Move(10, 10),
                             Draw(0, 10), Move(0, 10), Draw(0, 0)}));
  ChainContours("sq.TMP", kChainNoWarning, 0, 0.001f);
  const auto r = Parse(ReadFile("sq.TMP"));
  // Eight records shrink to five: the three moves that repeat the end of the line before are
  // dropped, leaving one move and four draws.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(r[i].Op, kOpDraw) << i;
  EXPECT_EQ(r[4].X, r[0].X);
  EXPECT_EQ(r[4].Y, r[0].Y);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ContourCheckTest, LinesDrawnOutwardFromACornerAreJoinedBackwards) {
  WriteFile("v.TMP", Bytes({Move(0, 0), Draw(10, 0), Move(0, 0), Draw(0, 10)}));
  ChainContours("v.TMP", kChainNoWarning, 0, 0.001f);
  const auto r = Parse(ReadFile("v.TMP"));
  // Both lines start at (0, 0), so one has to be turned round. The path becomes (10, 0), (0, 0),
  // (0, 10).
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[0].X, 10.0f);
  EXPECT_EQ(r[1].X, 0.0f);
  EXPECT_EQ(r[1].Y, 0.0f);
  EXPECT_EQ(r[2].Y, 10.0f);
}

TEST_F(ContourCheckTest, BridgingKeepsTheJoiningMoveAsADraw) {
  // A gap of 0.003: with bridging the joined piece's move-to becomes a
  // draw-to; without it the chain runs on from the piece's second point.
  const std::vector<TElementRec> pieces = {Move(0, 0), Draw(10, 0), Move(10.003f, 0),
                                           Draw(10.003f, 10), Draw(20, 10)};
  for (const bool bridge : {false, true}) {
    WriteFile("b.TMP", Bytes(pieces));
    ChainContours("b.TMP", uint16_t(kChainNoWarning | (bridge ? kChainBridgeGaps : 0)), 0, 0.01f);
    const auto r = Parse(ReadFile("b.TMP"));
    // All five records survive when the gap is bridged. Without bridging the point (10.003, 0) is
    // lost, and the chain goes from (10, 0) directly to (10.003, 10).
    ASSERT_EQ(r.size(), bridge ? 5u : 4u) << bridge;
    EXPECT_EQ(r[0].Op, kOpMove);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Op, kOpDraw) << i;
    const bool joinPointKept = std::any_of(r.begin(), r.end(), [](const Rec& e) {
      return e.X == 10.003f && e.Y == 0.0f;
    });
    EXPECT_EQ(joinPointKept, bridge);
  }
}

TEST_F(ContourCheckTest, ToleranceZeroGrowsUntilTheGapCloses) {
  // Two halves of a square with gaps of 0.1: only the growing tolerance
  // (0.01, 0.04, 0.16) joins them.
  WriteFile("g.TMP", Bytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Move(9.9f, 10), Draw(0, 10),
                            Draw(0, 0.1f)}));
  ChainContours("g.TMP", kChainNoWarning, 0, 0.0f);
  const auto r = Parse(ReadFile("g.TMP"));
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_NE(r[i].Op, kOpMove) << i;
  // The input ended at (0, 0.1). The comparison is exact, so closing must have brought the end
  // onto the start and not merely near it.
  EXPECT_EQ(r.back().X, r[0].X);
  EXPECT_EQ(r.back().Y, r[0].Y);
}

TEST_F(ContourCheckTest, OpenEndsAreCountedInAWarning) {
  WriteFile("o.TMP", Bytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(20, 10)}));
  // The warning box waits for a key, so the Enter must be queued before the call.
  Input({Key('\r')});
  const uint32_t boxes = LastMessageBox().shownCount;
  ChainContours("o.TMP", 0, 0, 0.001f);
  // The counter runs on across boxes and cases, so the difference is what counts.
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  // The warning starts with the number of open contours on a line of its own, followed by text
  // 672.
  EXPECT_EQ(LastMessageBox().text.substr(0, 3), "1\r\n");
  EXPECT_NE(LastMessageBox().text.find("not closed"), std::string::npos);
  EXPECT_EQ(Parse(ReadFile("o.TMP")).size(), 4u);
}

TEST_F(ContourCheckTest, TooFewRecordsAreAnEngineErrorThatIsCleared) {
  WriteFile("t.TMP", Bytes({Move(0, 0), Draw(1, 0)}));
  // The error has to leave the file as it was, so its bytes are kept for comparison.
  const std::string before = ReadFile("t.TMP");
  Input({Key('\r'), Key('\r')});
  ChainContours("t.TMP", kChainNoWarning, 0, 0.001f);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("t.TMP"), before);
}

// --- Crossing test ------------------------------------------------------------------------

TEST_F(ContourCheckTest, CrossingTestCases) {
  SilentMode = 1;  // the reports are boxes
  // In the figure eight the diagonals meet at (5, 5). The two squares merely touch there with
  // their corners, and that counts as one mark too. A single square returns to its own start at
  // (0, 0), which must not count.
  const struct {
    const char* what;
    std::vector<TElementRec> records;
    bool found;
    int16_t marks;
  } cases[] = {
      {"figure eight",
       {Move(0, 0), Draw(10, 10), Draw(10, 0), Draw(0, 10), Draw(0, 0)},
       true,
       1},
      {"squares sharing a corner",
       {Move(0, 5), Draw(0, 0), Draw(5, 0), Draw(5, 5), Draw(0, 5), Move(10, 5), Draw(5, 5),
        Draw(5, 10), Draw(10, 10), Draw(10, 5)},
       true,
       1},
      {"single square",
       {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)},
       false,
       0},
  };
  for (const auto& c : cases) {
    WriteFile("c.TMP", Bytes(c.records));
    EXPECT_EQ(CheckContourCrossings("c.TMP", 0, 0, 0), c.found) << c.what;
    EXPECT_EQ(StoredMarkCount(), c.marks) << c.what;
  }
  // An empty file also gives true, so the result alone does not prove that a crossing was found.
  WriteFile("e.TMP", "");
  EXPECT_TRUE(CheckContourCrossings("e.TMP", 0, 0, 0));
}

TEST_F(ContourCheckTest, OnlyTheFirstFiveHundredMarksAreStored) {
  SilentMode = 1;
  // A comb of 30 vertical strokes crossed by 20 horizontal ones: 600 crossings.
  std::vector<TElementRec> r;
  // The strokes run past the grid on each side and the offsets 0.5 and 0.25 keep them off each
  // other's ends, so each of the 30 * 20 pairs crosses properly.
  for (int i = 0; i < 30; ++i) {
    r.push_back(Move(float(i) + 0.5f, -1));
    r.push_back(Draw(float(i) + 0.5f, 21));
  }
  for (int j = 0; j < 20; ++j) {
    r.push_back(Move(-1, float(j) + 0.25f));
    r.push_back(Draw(31, float(j) + 0.25f));
  }
  WriteFile("m.TMP", Bytes(r));
  EXPECT_TRUE(CheckContourCrossings("m.TMP", 0, 0, 0));
  // The stored count is limited as well, so it never promises more marks than the section holds.
  EXPECT_EQ(StoredMarkCount(), 500);
}

// --- Point reduction ----------------------------------------------------------------------

TEST_F(ContourCheckTest, CollinearPointsAreReducedAndPointsSnapToTheGrid) {
  WriteFile("p.TMP", Bytes({MakeElementRec(kOpBoxMin, 0, 0, 0), Move(0, 0), Draw(1, 0, -2),
                            Draw(2, 0), Draw(3, 0), Draw(3, 1.23456f), Draw(0, 1.23456f),
                            Draw(0, 0)}));
  OptimizeVectorFile("p.TMP", 2, 0, 0.0001f, 0.001f, 0.000508f * 0.000508f, 0.001f, 0.0005334f, 256);
  const auto r = Parse(ReadFile("p.TMP"));
  // Eight records become five: the box record goes, and so do (1, 0) and (2, 0), which lie on the
  // line from (0, 0) to (3, 0). The depth of -2 at (1, 0) does not save that point.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[1].X, 3.0f);
  // 1.23456 is moved to 1.2346, the nearest multiple of 0.0001.
  EXPECT_NEAR(r[2].Y, 1.2346f, 1e-6);
  EXPECT_EQ(r[4].X, 0.0f);
  EXPECT_EQ(r[4].Y, 0.0f);
}

TEST_F(ContourCheckTest, ClosingAddsADrawBackToTheStart) {
  WriteFile("k.TMP", Bytes({Move(0, 0), Draw(5, 0), Draw(5, 5)}));
  // The third argument is 1 here and 0 in the case above. It asks for closing, so the open path of
  // three records gains a fourth at (0, 0).
  OptimizeVectorFile("k.TMP", 2, 1, 0.001f, 0.01f, 0.0f, 0.001f, 0.0005f, 256);
  const auto r = Parse(ReadFile("k.TMP"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[3].X, 0.0f);
  EXPECT_EQ(r[3].Y, 0.0f);
}

// --- Text lines and the element file of a layer ---------------------------------------------

TEST_F(ContourCheckTest, TextLinesAreCountedByLayer) {
  // The sign file has 379 bytes of header and then 219 bytes for each text line. The number of
  // lines is a 16-bit value at byte 35, an odd offset, hence the memcpy.
  std::string sign(379 + 4 * 219, '\0');
  const int16_t count = 4;
  std::memcpy(sign.data() + 35, &count, 2);
  const struct {
    int16_t layer;
    const char* text;
  } lines[] = {{2, "AB"}, {3, "C"}, {2, ""}, {2, "D"}};
  for (int k = 0; k < 4; ++k) {
    char* slot = sign.data() + 379 + 219 * k;
    // Within a line's slot, byte 57 holds the text length, the characters follow from 58, and the
    // layer is a 16-bit value at 158.
    slot[57] = char(std::strlen(lines[k].text));
    std::memcpy(slot + 58, lines[k].text, std::strlen(lines[k].text));
    std::memcpy(slot + 158, &lines[k].layer, 2);
  }
  WriteFile("ZS01.TMP", sign);
  // Three lines name layer 2, but the one with an empty text is not counted.
  EXPECT_EQ(CountTextLines(2), 2);
  EXPECT_EQ(CountTextLines(3), 1);
  EXPECT_EQ(CountTextLines(4), 0);
  // Layer -1 takes the lines of all layers, again without the empty one.
  EXPECT_EQ(CountTextLines(-1), 3);
  WriteFile("ZS01.TMP", sign.substr(0, 379 + 219 + 100));  // cut inside line 2
  // The header still says four lines, but the file ends 100 bytes into the second slot. The count
  // stops at the last line that can be read whole.
  EXPECT_EQ(CountTextLines(-1), 1);
}

TEST_F(ContourCheckTest, RenderedLayerTurnsPenUpLinksIntoMoves) {
  std::string layer2;
  LayerFileName(2, layer2);
  std::ofstream(layer2, std::ios::binary)
      << Bytes({Move(0, 0), Draw(1, 0), Draw(5, 5, -10000), Draw(6, 5)});
  // The depth of -10000 marks a link with the pen up. That draw becomes a move at depth 0, and the
  // draw after it stays a draw.
  RenderSignToFile("VekAR2.TMP", 2);
  const auto r = Parse(ReadFile("VekAR2.TMP"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].Op, kOpMove);
  EXPECT_EQ(r[2].Z, 0.0f);
  EXPECT_EQ(r[3].Op, kOpDraw);
  // This case writes nothing for layer 7. Rendering it still creates the target, empty, so a later
  // step can open the file without asking whether it exists.
  RenderSignToFile("VekAR3.TMP", 7);
  EXPECT_TRUE(Exists("VekAR3.TMP"));
  EXPECT_EQ(ReadFile("VekAR3.TMP"), "");
}

// --- The commands ----------------------------------------------------------------------

TEST_F(ContourCheckTest, ClearingTheMarksZeroesTheSection) {
  std::vector<uint8_t> marks(kCrossingMarkSectionSize, 0x5A);
  WriteSection(kCrossingMarkSection, marks.data(), kCrossingMarkSectionSize);
  ClearCrossingMarks();
  // Filled with 1 and not 0, so that a read which delivered nothing could not pass for a cleared
  // section.
  std::vector<uint8_t> after(kCrossingMarkSectionSize, 1);
  ReadSection(kCrossingMarkSection, after.data(), kCrossingMarkSectionSize);
  EXPECT_EQ(after, std::vector<uint8_t>(kCrossingMarkSectionSize, 0));
}

TEST_F(ContourCheckTest, CheckPathsOnAnEmptyLayerShowsText42AndChangesNothing) {
  CreateEmptyFile(LayerFile());
  Input({Key('\r'), Key('\r')});
  const uint32_t boxes = LastMessageBox().shownCount;
  CheckPaths();
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
  // With nothing to check, the command must not use up an undo level, or the next undo would
  // appear to do nothing.
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_EQ(ReadFile(LayerFile().substr(WorkFolder.size())), "");
}

TEST_F(ContourCheckTest, ClosingTheModeMenuLeavesNoUndoSnapshot) {
  const std::string square =
      Bytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  WriteFile(LayerFile().substr(WorkFolder.size()), square);
  // A right click away from the menu items closes the menu without a choice.
  Input({testing::RightDown(5, 500), testing::RightUp(5, 500)});
  CheckPaths();
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_EQ(ReadFile(LayerFile().substr(WorkFolder.size())), square);
}

TEST_F(ContourCheckTest, JoinCancelledInItsDialogChangesNothing) {
  const std::string pieces = Bytes({Move(0, 0), Draw(10, 0), Move(10, 0), Draw(10, 10)});
  WriteFile(LayerFile().substr(WorkFolder.size()), pieces);
  const float tolerance = 0.25f;
  WriteSection(0, &tolerance, sizeof tolerance);
  // The 7 changes the field before Escape leaves the dialog, so the case also shows that a typed
  // value is thrown away.
  Input({Key('7'), Key('\x1b'), Key('\x1b')});
  JoinContours();
  float after = 0.0f;
  ReadSection(0, &after, sizeof after);
  EXPECT_EQ(after, tolerance);
  EXPECT_EQ(ReadFile(LayerFile().substr(WorkFolder.size())), pieces);
  EXPECT_EQ(UndoLevelsInUse(), 0);
}

TEST_F(ContourCheckTest, JoinAcceptedStoresTheToleranceAndChainsTheLayer) {
  WriteFile(LayerFile().substr(WorkFolder.size()),
            Bytes({Move(0, 0), Draw(10, 0), Move(10.1f, 0), Draw(10, 10), Draw(0, 10),
                   Move(0, 10), Draw(0, 0)}));
  // The keys type 0.5 and confirm it. That tolerance covers the gap of 0.1 between (10, 0) and
  // (10.1, 0).
  platform::UseBackend(std::make_unique<testing::PacedInput>(
      std::deque<platform::Message>{Key('0'), Key('.'), Key('5'), Key('\r')}));
  JoinContours();
  float after = 0.0f;
  ReadSection(0, &after, sizeof after);
  EXPECT_EQ(after, 0.5f);
  const auto r = Parse(ReadFile(LayerFile().substr(WorkFolder.size())));
  ASSERT_FALSE(r.empty());
  int moves = 0;
  for (const Rec& e : r) moves += e.Op == kOpMove;
  // Three pieces went in, each with its own move. A single move left means that all of them were
  // joined.
  EXPECT_EQ(moves, 1);
  // The accepted join takes exactly one snapshot, so a single undo step brings the loose pieces
  // back.
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

// The mode menu opens at the pointer less 32 pixels; with the pointer at
// (200, 300) its first item ("Keep") lies around (220, 306).
std::deque<platform::Message> ChooseKeep() {
  // The press and the release are at the same point as the move, so the click stays on one item.
  return {testing::MoveTo(220, 306), testing::LeftDown(220, 306), testing::LeftUp(220, 306)};
}

TEST_F(ContourCheckTest, CheckPathsJoinsLoosePiecesOfTheLayerIntoAClosedContour) {
  WriteFile(LayerFile().substr(WorkFolder.size()),
            Bytes({Move(0, 0), Draw(10, 0), Move(10, 10), Draw(10, 0), Move(10, 10), Draw(0, 10),
                   Move(0, 10), Draw(0, 0)}));
  // The pointer decides where the menu opens, so it must be set before the command runs or the
  // clicks from ChooseKeep would miss the item.
  CursorX = 200;
  CursorY = 300;
  platform::UseBackend(std::make_unique<testing::PacedInput>(ChooseKeep()));
  CheckPaths();
  const auto r = Parse(ReadFile(LayerFile().substr(WorkFolder.size())));
  // The second piece was drawn from (10, 10) to (10, 0), against the direction of the others, and
  // had to be reversed to fit. Eight records become one move and four draws.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[4].X, r[0].X);
  EXPECT_EQ(r[4].Y, r[0].Y);
  EXPECT_EQ(UndoLevelsInUse(), 1);
  // The joined square crosses nothing, so the check that belongs to the command stores no marks.
  EXPECT_EQ(StoredMarkCount(), 0);
}

TEST_F(ContourCheckTest, CheckPathsWithSignTextsWorksInTheSelectionFile) {
  const std::string loose = Bytes({Move(0, 0), Draw(10, 0), Move(10, 0), Draw(10, 10),
                                   Move(10, 10), Draw(0, 10), Move(0, 10), Draw(0, 0)});
  WriteFile(LayerFile().substr(WorkFolder.size()), loose);
  // One header and one slot make a sign with the single text "A" on layer 0, which is enough to
  // send the command down its path for signs with text.
  std::string sign(379 + 219, '\0');
  const int16_t count = 1, layer = 0;
  std::memcpy(sign.data() + 35, &count, 2);
  sign[379 + 57] = 1;
  sign[379 + 58] = 'A';
  std::memcpy(sign.data() + 379 + 158, &layer, 2);
  WriteFile("ZS01.TMP", sign);
  CursorX = 200;
  CursorY = 300;
  // An Enter comes before the menu clicks here, which the case without texts does not need.
  std::deque<platform::Message> steps = {testing::MoveTo(200, 300), Key('\r')};
  for (const auto& m : ChooseKeep()) steps.push_back(m);
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(steps)));
  CheckPaths();
  // The layer keeps its loose pieces. The joined contour is found in VekAR1.TMP instead.
  EXPECT_EQ(ReadFile(LayerFile().substr(WorkFolder.size())), loose);
  const auto r = Parse(ReadFile("VekAR1.TMP"));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
