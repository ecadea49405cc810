/*
 * Pins the text that a tool change with its rapid move, and a feed move, produce for a range of
 * control dialects. As a rule WriteToolChange writes the change sequence when the wanted tool
 * differs from the one last written, and otherwise the rapid line alone. WriteFeedMove then adds
 * the speed, feed and coolant words that are still due. Both remember in the shared writer state
 * what they wrote, so the order of calls decides what appears. Tests that look at one word first
 * set the remembered speed, feed and coolant flag so that the other words are not needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ncout/nc_motion.h"
#include "ncout/nc_test_state.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;
using testing::FragmentState;

// Lines joined with CR LF, the line end of most dialects.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  // The end goes behind each line, the last one too, so the result can be compared with a whole
  // buffer or measured to find where the next output starts.
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST(WriteToolChange, ToolChangeAndFirstFeedLinePerDialect) {
  // The change field holds the lines of the tool change without line ends. The feed field is one
  // line without an end or, where a dialect needs several lines, a text that already has its ends.
  struct Case {
    int32_t dialect;
    const char* rapidWords;
    const char* feedWords;
    std::vector<std::string> change;
    std::string feed;
    std::string lineEnd = "\r\n";
  } cases[] = {
      {0, " X10 Y20", " Z-1", {"G0 Z10", "T5", "S12000 M3", "G0 X10 Y20"}, "G1 Z-1 F1500 M8"},
      {9,
       " X10000 Y20000",
       " Z-1000",
       {"FASTABS Z10000", "GETTOOL 5", "SPINDLE CW RPM12000 TIME2000", "FASTABS X10000 Y20000",
        "FASTABS Z-1000"},
       Lines({"VEL 25000", "COOLANT ON", "MOVEABS Z-1000"})},
      {22,
       " X10 Y20",
       " Z-1",
       {"L Z10 R FMAX M", "TOOL CALL 5 Z S12000", "L R F M06", "L X10 Y20 R FMAX M"},
       "L Z-1 R F1500 M13"},
      {24,
       " X10 Y20",
       " X30",
       {"G0 Z10 M5", "M9", "G49 M6 T5", "G43 H5 Z10", "M8", "S12000 M3", "G0 X10 Y20 Z-1"},
       "G1 X30 F1500",
       ";\r\n"},
      {25,
       " X10. Y20.",
       " Z.5",
       {"G00 Z-10.", "G00 T5", "G97 S12000", "G00 X10. Y20. Z-10.", "G00 X10. Y20."},
       "G01 Z.5 F25"},
      {58, " X10 Y20", " Z-1", {"G0 Z10", "T5 S12000 M6", "G0 X10 Y20 M3", "M8"}, "G1 Z-1 F25"},
      {86,
       " X10 Y20",
       " Z-1",
       {"G0 Z10", "M9", "T5 M6", "S12000 M3", "M8", "G0 X10 Y20"},
       "G1 Z-1 F1500"},
      // The first tool change of a program has no tool-return block.
      {102,
       " Z10 C20",
       " X-2",
       {"T0505", "G98", "S12000 M23 M7", "M60", "G107 C25", "G01 Z10 C20 F12000"},
       "G01 X-2 F1500"},
      {999, " X10 Y20", " Z-1", {"G0 Z10", "G0 X10 Y20"}, "G1 Z-1 F25"},
  };
  for (const Case& c : cases) {
    auto nc = FragmentState(c.dialect);
    WriteToolChange(*nc, c.rapidWords);
    const std::string change = Lines(c.change, c.lineEnd);
    EXPECT_EQ(NcBufferText(*nc), change) << "dialect " << c.dialect;
    EXPECT_EQ(nc->NcToolCallNumber, 5) << "dialect " << c.dialect;
    EXPECT_EQ(nc->NcSpindleOut, 12000.0f) << "dialect " << c.dialect;
    // The feed move runs on the state the tool change left behind. That is why its text carries
    // the first feed, F1500 for 1.5 in dialect 0, and the coolant that was put off, M8 there.
    WriteFeedMove(*nc, c.feedWords, 1.5f);
    std::string feed = c.feed;
    // A line feed in the text marks it as complete, as with the three lines of dialect 9; adding
    // an end there would give one too many.
    if (feed.find('\n') == std::string::npos) feed += c.lineEnd;
    // Skipping the length of the change text, checked above, leaves only what WriteFeedMove added.
    EXPECT_EQ(NcBufferText(*nc).substr(change.size()), feed) << "dialect " << c.dialect;
  }
}

TEST(WriteToolChange, ConversationalEngravingAndSpecialControllers) {
  // Dialects 59 and 81 go to the position in two rapid lines, so the near repeat at that point of
  // their lists is expected output and not a doubled entry.
  struct Case {
    int32_t dialect;
    const char* words;
    std::vector<std::string> lines;
  } cases[] = {
      {47,
       " X10 Y20",
       {"L Z10 R FMAX M", "TOOL DEF 5 L0 R0", "TOOL CALL 5 W S12000", "L R F M06",
        "L X10 Y20 R FMAX M03"}},
      {93, " X10 Y20", {"TOOL DEF 5 L0 R0", "TOOL CALL 5 W S12000", "L M06", "M13"}},
      {4, " X10 Y20", {"R Z10.", "M05", "G49 R", "T5 M06", "G48 R", "M03 S22 R X10 Y20"}},
      {48,
       " X10 Y20",
       {"M10 O6.0", "M10 O2.0", "G0 Z10", "M06 T5", "M25 U5", "M10 O6.1", "M10 O2.1",
        "G0 X10 Y20"}},
      {45, " X10. Y20.", {"G00 Z-10.", "G00 T5", "S12000"}},
      {81,
       " X10. Y20.",
       {"G00 Z-10.", "G00 T5", "G97 S12000", "G00 X10. Y20. Z-10.", "G00 X10. Y20."}},
      {59,
       " X10 Y20",
       {"G0 Z10", "G115", "M05", "M09", "M11", "T5 M6", "G0 E12000 M3", "G4 X2", "G0 X10 Y20",
        "G0 X10 Y20", "M8", "M10"}},
  };
  for (const Case& c : cases) {
    auto nc = FragmentState(c.dialect);
    WriteToolChange(*nc, c.words);
    EXPECT_EQ(NcBufferText(*nc), Lines(c.lines)) << "dialect " << c.dialect;
  }
}

TEST(WriteToolChange, SameToolWritesOnlyTheRapidLine) {
  struct Case {
    int32_t dialect;
    const char* words;
    std::string line;
  } cases[] = {
      {0, " X1 Y2", "G0 X1 Y2\r\n"},         {1, " X1 Y2", "G00 X1 Y2 *\r\n"},
      {4, " X1 Y2", "R X1 Y2\r\n"},          {9, " X1000", "FASTABS X1000\r\n"},
      {22, " X1", "L X1 R FMAX M\r\n"},      {44, " X 1", "PTP { X 1}\r\n"},
      {68, " X1", "L X1 F MAX\r\n"},         {70, " X1", "L X1 F5000\r\n"},
      {99, " X1", "L X1 FMAX\r\n"},          {102, " Z1", "G01 Z1 F12000\r\n"},
      {36, " X1", "G00 X1\r\n"},             {999, " X1", "G0 X1\r\n"},
  };
  for (const Case& c : cases) {
    auto nc = FragmentState(c.dialect);
    // FragmentState asks for tool 5, so setting the last written tool to 5 as well makes the call
    // a plain rapid without a change sequence.
    nc->NcToolCallNumber = 5;
    nc->NcNumberNextBlock = false;
    // Dialects 70 and 102 put a feed into the rapid line, F5000 and F12000. It does not come from
    // the remembered 2 set here.
    nc->NcLastFeedOut = 2;
    WriteToolChange(*nc, c.words);
    EXPECT_EQ(NcBufferText(*nc), c.line) << "dialect " << c.dialect;
    // An empty move writes nothing but still numbers the next line.
    const uint16_t count = nc->NcOutCount;
    // Cleared again, so that the check below shows the effect of the empty call alone.
    nc->NcNumberNextBlock = false;
    WriteToolChange(*nc, "");
    EXPECT_EQ(nc->NcOutCount, count);
    EXPECT_TRUE(nc->NcNumberNextBlock);
  }
}

TEST(WriteToolChange, SecondCallWithTheSameToolAndEmptyWords) {
  auto nc = FragmentState(0);
  // With a change due, empty words still give a bare G0 at the end of the sequence. The call also
  // remembers tool 5 as written, so the next call adds just its rapid line.
  WriteToolChange(*nc, "");
  EXPECT_EQ(NcBufferText(*nc), Lines({"G0 Z10", "T5", "S12000 M3", "G0"}));
  WriteToolChange(*nc, " X3 Y4");
  EXPECT_EQ(NcBufferText(*nc), Lines({"G0 Z10", "T5", "S12000 M3", "G0", "G0 X3 Y4"}));
}

TEST(WriteToolChange, FlagsAndOnceOnlyLines) {
  // Dialect 10: no code line at the first change, then " M6".
  auto d10 = FragmentState(10);
  WriteToolChange(*d10, " X1");
  // Asking for tool 6 while 5 is the one last written forces a second change sequence in the same
  // program.
  d10->NcToolNumber = 6;
  WriteToolChange(*d10, " X2");
  EXPECT_EQ(NcBufferText(*d10), Lines({"G0 Z10", "T5 S12000 M3", "G0 X1", "G0 Z10", "M6",
                                       "T6 S12000 M3", "G0 X2"}));

  // Dialect 102: the tool-return block at the second change only.
  auto d102 = FragmentState(102);
  WriteToolChange(*d102, " Z1");
  // Nothing has been flushed yet, so the byte count is also the position where the second change
  // will start. Seven lines of tool return stand there first, then T0707, which is the 7 in two
  // digits, twice.
  const size_t first = d102->NcOutCount;
  d102->NcToolNumber = 7;
  WriteToolChange(*d102, " Z1");
  EXPECT_EQ(NcBufferText(*d102).substr(first),
            Lines({"G01 X60 F12000", "M61", "M9", "G107 C0", "G01 X250 T00 F12000", "G01 Z150",
                   "M25", "T0707", "G98", "S12000 M23 M7", "M60", "G107 C25",
                   "G01 Z1 F12000"}));

  // Dialect 42: two-digit offset number for tools below 10.
  auto d42 = FragmentState(42);
  WriteToolChange(*d42, " X1");
  EXPECT_NE(NcBufferText(*d42).find("G43 H05 Z10.0\r\n"), std::string::npos);
  auto d42b = FragmentState(42);
  d42b->NcToolNumber = 12;
  WriteToolChange(*d42b, " X1");
  EXPECT_NE(NcBufferText(*d42b).find("G43 H12 Z10.0\r\n"), std::string::npos);

  // Dialect 73 leaves no coolant due; dialect 0 leaves it due.
  auto d73 = FragmentState(73);
  WriteToolChange(*d73, " X1");
  EXPECT_FALSE(d73->NcToolCallWritten);
  EXPECT_EQ(d73->NcLastFeedOut, 0.0f);

  // Dialect 112 starts a stopped spindle with "M23".
  auto d112 = FragmentState(112);
  // Zero is the stopped spindle. The second state below keeps the value from FragmentState, 1000
  // as the empty feed move test shows, which counts as running, so its sequence has no M23.
  d112->NcSpindleOut = 0;
  d112->NcBlockSpindle = 8000;
  WriteToolChange(*d112, " X1");
  EXPECT_EQ(NcBufferText(*d112), Lines({"G0 Z10", "M23", "T5 M6", "S8000 M3", "G0 X1"}));
  auto d112b = FragmentState(112);
  WriteToolChange(*d112b, " X1");
  EXPECT_EQ(NcBufferText(*d112b), Lines({"G0 Z10", "T5 M6", "S12000 M3", "G0 X1"}));
}

TEST(WriteToolChange, SpecialControllers) {
  // Dialect 2 stores the feed 0.85 and writes it on its closing feed line.
  auto d2 = FragmentState(2);
  // F850 is the remembered 0.85 times 1000, the same scale that turns a feed of 1.5 into F1500.
  WriteToolChange(*d2, " X10 Y20");
  EXPECT_EQ(NcBufferText(*d2),
            Lines({"G0 Z10", "T5", "S12000", "G0 X10 Y20", "G1 X10 Y20 F850"}));
  EXPECT_EQ(d2->NcLastFeedOut, 0.85f);

  // Dialect 9 already at the clearance height: no retract.
  auto d9 = FragmentState(9);
  // Heights are kept here with the sign reversed, so -10.005 stands for 10.005 against a clearance
  // of 10. The difference of 0.005 is within the tolerance, and the text begins with the tool
  // line: 9 characters and a line end make the 11 compared.
  d9->NcLastPos.Z = -10.005f;
  WriteToolChange(*d9, " X1");
  EXPECT_EQ(NcBufferText(*d9).substr(0, 11), "GETTOOL 5\r\n");

  // Dialect 25 with a drill head number: only the two rapid lines.
  auto d25 = FragmentState(25);
  // The tool change does not take the number 1005, so NcToolCallNumber stays 0 after it.
  // WriteFeedMove does that later: it writes M38 and the G98 line with D5 ahead of the move and
  // stores 1005.
  d25->NcToolNumber = 1005;
  WriteToolChange(*d25, " X10. Y20.");
  EXPECT_EQ(NcBufferText(*d25), Lines({"G00 X10. Y20. Z-10.", "G00 X10. Y20."}));
  EXPECT_EQ(d25->NcToolCallNumber, 0);
  WriteFeedMove(*d25, " Z.5", 1.5f);
  EXPECT_EQ(d25->NcToolCallNumber, 1005);
  EXPECT_NE(NcBufferText(*d25).find("M38\r\nG98 P300 D5\r\nG01 Z.5 F25\r\n"), std::string::npos);

  // Dialect 20 labels the tool line with the tool number without block numbers.
  auto d20 = FragmentState(20);
  WriteToolChange(*d20, " X1");
  EXPECT_NE(NcBufferText(*d20).find("\r\nN5 T5 M6\r\n"), std::string::npos);
  // With numbering on, the tool line has its block number in front instead of the label, so N5
  // must not stand before T5.
  auto d20n = MakeNcState(20, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  d20n->NcToolNumber = 5;
  WriteToolChange(*d20n, " X1");
  EXPECT_NE(NcBufferText(*d20n).find(" T5 M6\r\n"), std::string::npos);
  EXPECT_EQ(NcBufferText(*d20n).find("N5 T5"), std::string::npos);

  // Dialect 39 at the program end with " B0"; with empty words no final "G0".
  auto d39 = FragmentState(39);
  WriteToolChange(*d39, " B0");
  const std::string text39 = NcBufferText(*d39);
  EXPECT_NE(text39.find("G0 Z10 B0\r\nG0 B0\r\n"), std::string::npos) << text39;
  auto d108 = FragmentState(108);
  WriteToolChange(*d108, "");
  const std::string text108 = NcBufferText(*d108);
  // Fifteen characters cover "G0 Z10 B0" and "M8" with their line ends, so no bare G0 can stand
  // between or behind them.
  EXPECT_EQ(text108.substr(text108.size() - 15), "G0 Z10 B0\r\nM8\r\n") << text108;

  // Dialects 23 and 36 take the tool, so later rapids are not lost.
  auto d23 = FragmentState(23);
  WriteToolChange(*d23, " X1");
  WriteToolChange(*d23, " X2");
  EXPECT_EQ(NcBufferText(*d23), Lines({"G0 X1", "G0 X2"}));

  // Dialect 55 lifting before each rapid: three lines with the tool unchanged.
  auto d55 = MakeNcState(55, [](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.ClearanceZ = 10;
    s.LiftBeforeRapid = 1;
  });
  // The fields are op, X, Y and Z. The pending move has the same target as the words passed below.
  d55->NcPendingMove = TElementRec{11, 10, 20, 1};
  WriteToolChange(*d55, " X10 Y20");
  EXPECT_EQ(NcBufferText(*d55), Lines({"G0 Z10", "G0 X10 Y20", "G0 X10 Y20"}));
}

TEST(WriteToolChange, EveryDialectsTemplatesReadOnlyKnownNames) {
  std::vector<int32_t> dialects;
  for (int32_t d = 0; d < 120; ++d) dialects.push_back(d);
  dialects.push_back(999);
  for (int32_t d : dialects) {
    // The two passes switch cylinder mode and compensation off and on together, so that template
    // parts depending on them are read as well.
    for (int flags = 0; flags < 2; ++flags) {
      auto nc = FragmentState(d);
      nc->NcCylinderMode = nc->NcCylinderMode2 = flags == 1;
      nc->NcCompActive = flags == 1;
      // Their warnings are tested with the words; here they would wait for a key.
      nc->NcToolNameWarned = nc->NcSpeedLimitWarned = true;
      // The four calls go through a tool change, a first feed move, a rapid with the tool already
      // written, and a feed move where both speed (9000) and feed (2.5) are new. A single call
      // would leave some of these templates unread.
      WriteToolChange(*nc, " X1");
      WriteFeedMove(*nc, " X2", 1.5f);
      WriteToolChange(*nc, " X3");
      nc->NcBlockSpindle = 9000;
      WriteFeedMove(*nc, " X4", 2.5f);
      const std::string text = NcBufferText(*nc);
      // The characters {? in the output mark a template name that was not found. The whole text
      // goes into the message so that the name can be read there.
      EXPECT_EQ(text.find("{?"), std::string::npos) << "dialect " << d << ": " << text;
      // Only the robot and the wire-cutting machine never take the tool.
      if (d != 38 && d != 44) {
        EXPECT_EQ(nc->NcToolCallNumber, 5) << "dialect " << d;
      }
    }
  }
}

// --- Feed moves -----------------------------------------------------------------

TEST(WriteFeedMove, EmptyWordsChangeNothing) {
  // Dialect 31 opens its feed moves with an SCI line, so it can also show that empty words leave
  // that flag off.
  auto nc = FragmentState(31);
  nc->NcLastFeedOut = 0;
  WriteFeedMove(*nc, "", 1.5f);
  EXPECT_EQ(nc->NcOutCount, 0);
  EXPECT_EQ(nc->NcLastFeedOut, 0.0f);
  EXPECT_EQ(nc->NcSpindleOut, 1000.0f);
  EXPECT_FALSE(nc->NcSciActive);
  EXPECT_TRUE(nc->NcToolCallWritten);
}

TEST(WriteFeedMove, SpindleFeedAndCoolantPlaces) {
  // With toolCallWritten true the coolant is still due from a tool change, so dialect 0 adds M8. A
  // feed of 2.0 differs from the remembered 1.5 and gives F2000, while the rows that keep 1.5 show
  // that an unchanged feed is not written with its number again.
  struct Case {
    int32_t dialect;
    bool toolCallWritten;
    float feed;
    std::string lines;
  } cases[] = {
      // Speed 9000 asked for, 1000 written; feed last 1.5.
      {0, false, 1.5f, "G1 X1 S9000\r\n"},
      {0, true, 2.0f, "G1 X1 S9000 F2000 M8\r\n"},
      {20, false, 1.5f, "P2000=9000 M03\r\nG1 X1\r\n"},
      {21, false, 1.5f, "G1 X1 S9000 M3\r\n"},
      {22, false, 1.5f, "L X1 R F M S9000\r\n"},
      {22, true, 2.0f, "L X1 R F2000 M13 S9000\r\n"},
      {68, false, 1.5f, "L X1\r\n"},
      {101, false, 2.0f, "G1 E=P713\r\nG1 F=P711\r\nG1 X1\r\n"},
      {114, true, 1.5f, "L M3\r\nL X1 L M8 S9000\r\n"},
  };
  for (const Case& c : cases) {
    auto nc = FragmentState(c.dialect);
    nc->NcSpindleOut = 1000;
    nc->NcBlockSpindle = 9000;
    nc->NcLastFeedOut = 1.5f;
    nc->NcToolCallWritten = c.toolCallWritten;
    WriteFeedMove(*nc, " X1", c.feed);
    EXPECT_EQ(NcBufferText(*nc), c.lines) << "dialect " << c.dialect;
    // The state takes the new speed and feed even where the text has no word for them: dialect 68
    // writes only "L X1", yet 9000 counts as written afterwards.
    EXPECT_EQ(nc->NcSpindleOut, 9000.0f);
    EXPECT_EQ(nc->NcLastFeedOut, c.feed);
  }
}

TEST(WriteFeedMove, SecondMoveWithTheSameFeedHasNoFeedWord) {
  auto nc = FragmentState(0);
  // No coolant is due and the speed already stands at the wanted 12000, so the feed is the only
  // word that can differ between the two lines.
  nc->NcToolCallWritten = false;
  nc->NcSpindleOut = 12000;
  WriteFeedMove(*nc, " X1", 1.5f);
  WriteFeedMove(*nc, " X2", 1.5f);
  EXPECT_EQ(NcBufferText(*nc), Lines({"G1 X1 F1500", "G1 X2"}));
}

TEST(WriteFeedMove, Dialect12CoolantLineAndG27) {
  auto nc = FragmentState(12);
  // Speed and feed match what the first move asks for, so that move has no F word for G27 to go
  // with. G27 comes with F2000 in the second move, where the feed changes, and not again with
  // F3000.
  nc->NcSpindleOut = 12000;
  nc->NcLastFeedOut = 1.5f;
  WriteFeedMove(*nc, " X1", 1.5f);  // unchanged feed: G27 stays due
  EXPECT_TRUE(nc->NcG27Pending);
  WriteFeedMove(*nc, " X2", 2.0f);
  WriteFeedMove(*nc, " X3", 3.0f);
  // Four lines for three moves: the coolant takes a line of its own, N1 G0 M36, ahead of the first
  // one.
  EXPECT_EQ(NcBufferText(*nc), Lines({"N1 G0 M36", "N2 G1 X1", "N3 G1 X2 G27 F2000",
                                      "N4 G1 X3 F3000"}));
}

TEST(WriteFeedMove, DialectFlagsAcrossRapids) {
  // 31: "SCI" before the first feed move and again after each "HCI".
  auto d31 = FragmentState(31);
  // Tool, speed and coolant are set as already dealt with, so the expected text holds just the
  // moves, the feed and the lines that switch between rapid and feed.
  d31->NcToolCallNumber = 5;
  d31->NcSpindleOut = 12000;
  d31->NcToolCallWritten = false;
  WriteFeedMove(*d31, " X1", 1.5f);
  WriteFeedMove(*d31, " X2", 1.5f);
  WriteToolChange(*d31, " X3");
  WriteFeedMove(*d31, " X4", 1.5f);
  // FED 1500 appears once. The HCI and SCI around the rapid do not reset the remembered feed, so
  // LIN X4 needs no new feed line.
  EXPECT_EQ(NcBufferText(*d31), Lines({"SCI", "FED 1500", "LIN X1", "LIN X2", "HCI", "MOV X3",
                                       "SCI", "LIN X4"}));
  // 101: "M14" once after each rapid.
  auto d101 = FragmentState(101);
  d101->NcToolCallNumber = 5;
  d101->NcSpindleOut = 12000;
  d101->NcLastFeedOut = 1.5f;
  d101->NcToolCallWritten = false;
  // The tool is unchanged, so this is a plain rapid, but it puts M15 in front and makes M14 due
  // for the next feed move. X3 follows X2 with no rapid between them and therefore gets no M14.
  WriteToolChange(*d101, " X1");
  WriteFeedMove(*d101, " X2", 1.5f);
  WriteFeedMove(*d101, " X3", 1.5f);
  WriteToolChange(*d101, " X4");
  WriteFeedMove(*d101, " X5", 1.5f);
  EXPECT_EQ(NcBufferText(*d101), Lines({"M15", "G0 X1", "M14", "G1 X2", "G1 X3", "M15", "G0 X4",
                                        "M14", "G1 X5"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
