/*
 * Tests the way of a program line from its text to the finished file, and also the scan of the
 * path file and the Escape check. A line gets its number and line end, goes into a buffer that
 * stays below 5000 bytes, and reaches a .part file when the buffer is full or the output is
 * closed. Only a complete close without write errors puts that file in the target's place, so an
 * old program survives a failed run. Block counter, byte counts and failure flag live in the
 * writer state from call to call, and the tests check them along with the text.
 */
#include "ncout/nc_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ncout/nc_test_state.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::FileSizeLimit;
using testing::MakeNcState;
using testing::NcBufferText;

// In dialect 0, mode 0 writes no numbers, mode 1 numbers each line, mode 3 does so in tens, and
// modes 2 and 4 number only a line for which a flag was set.
std::unique_ptr<TNcWriterState> WithNumbering(int32_t dialect, int16_t mode) {
  return MakeNcState(dialect, [&](TExternalSetupRec& s) { s.BlockNumbering = mode; });
}

// Three lines; the one-shot flags of modes 2 and 4 are set before the first
// and the third.
std::string ThreeLines(TNcWriterState& nc) {
  // Writing A uses the flag up, so B has no number in modes 2 and 4. Setting it again gives C the
  // next one, N2 and not N3.
  nc.NcNumberNextBlock = nc.NcNumberNextBlock2 = true;
  NcLineWrite(nc, "A");
  NcLineWrite(nc, "B");
  nc.NcNumberNextBlock = nc.NcNumberNextBlock2 = true;
  NcLineWrite(nc, "C");
  return NcBufferText(nc);
}

TEST(NcLineWrite, PrefixesAndLineEndsPerDialectAndMode) {
  // The last field is the counter for the next line: three numbered lines from 1 leave 4, and
  // dialect 22, which starts at 0, ends at 3. Mode 3 still counts in ones, as the factor of ten
  // comes in only when the number is written. Dialect 48 shows no numbers, yet its counter moves
  // in modes 2 to 4.
  struct Case {
    int32_t dialect;
    int16_t mode;
    const char* text;
    int32_t counterAfter;
  } cases[] = {
      {0, 0, "A\r\nB\r\nC\r\n", 1},
      {0, 1, "N1 A\r\nN2 B\r\nN3 C\r\n", 4},
      {0, 2, "N1 A\r\nB\r\nN2 C\r\n", 3},
      {0, 3, "N10 A\r\nN20 B\r\nN30 C\r\n", 4},
      {0, 4, "N1 A\r\nB\r\nN2 C\r\n", 3},
      {1, 1, "N1 A *\r\nN2 B *\r\nN3 C *\r\n", 4},
      {1, 2, "N1 A *\r\nB *\r\nN2 C *\r\n", 3},
      {1, 3, "N10 A *\r\nN20 B *\r\nN30 C *\r\n", 4},
      {1, 4, "N1 A *\r\nB *\r\nN2 C *\r\n", 3},
      {9, 1, "N000001 A\r\nN000002 B\r\nN000003 C\r\n", 4},
      {9, 2, "N1 A\r\nB\r\nN2 C\r\n", 3},
      {9, 3, "N10 A\r\nN20 B\r\nN30 C\r\n", 4},
      {9, 4, "N1 A\r\nB\r\nN2 C\r\n", 3},
      {22, 1, "0 A\r\n1 B\r\n2 C\r\n", 3},
      {22, 2, "0 A\r\nB\r\n1 C\r\n", 2},
      {22, 3, "0 A\r\n10 B\r\n20 C\r\n", 3},
      {22, 4, "0 A\r\nB\r\n1 C\r\n", 2},
      {48, 1, "A\r\nB\r\nC\r\n", 1},
      {48, 2, "A\r\nB\r\nC\r\n", 3},
      {48, 3, "A\r\nB\r\nC\r\n", 4},
      {48, 4, "A\r\nB\r\nC\r\n", 3},
      {74, 1, ":10 A\r\n:20 B\r\n:30 C\r\n", 4},
      {74, 2, ":10 A\r\nB\r\n:20 C\r\n", 3},
      {74, 3, ":10 A\r\n:20 B\r\n:30 C\r\n", 4},
      {74, 4, ":10 A\r\nB\r\n:20 C\r\n", 3},
      {87, 1, "N0001 A\r\nN0002 B\r\nN0003 C\r\n", 4},
      {87, 2, "N0001 A\r\nB\r\nN0002 C\r\n", 3},
      {87, 3, "N0010 A\r\nN0020 B\r\nN0030 C\r\n", 4},
      {87, 4, "N0001 A\r\nB\r\nN0002 C\r\n", 3},
      {24, 1, "N1 A;\r\nN2 B;\r\nN3 C;\r\n", 4},
      {119, 0, "A;\r\nB;\r\nC;\r\n", 1},
  };
  for (const Case& c : cases) {
    auto nc = WithNumbering(c.dialect, c.mode);
    EXPECT_EQ(ThreeLines(*nc), c.text) << "dialect " << c.dialect << ", mode " << c.mode;
    EXPECT_EQ(nc->NcBlockNumber, c.counterAfter) << "dialect " << c.dialect << ", mode " << c.mode;
  }
}

TEST(NcLineWrite, NumberingWrapsAtTheDialectsLimit) {
  // After the limit the counter goes back to 1, even in dialect 22, whose first line is numbered
  // 0. The limit belongs to the dialect: 8999 for 67, 9999 for 87 and 65535 for 1.
  struct Case {
    int32_t dialect;
    int16_t mode;
    int32_t counter;
    const char* text;
  } cases[] = {
      {0, 1, 99999, "N99999 A\r\nN1 B\r\n"},
      {1, 1, 65535, "N65535 A *\r\nN1 B *\r\n"},
      {9, 1, 999999, "N999999 A\r\nN000001 B\r\n"},
      {22, 1, 99999, "99999 A\r\n1 B\r\n"},
      {67, 1, 8999, "N8999 A\r\nN1 B\r\n"},
      {87, 1, 9999, "N9999 A\r\nN0001 B\r\n"},
      // The limit is on the counter, not on the tenfold number written.
      {87, 3, 9999, "N99990 A\r\nN0010 B\r\n"},
      {74, 3, 99999, ":999990 A\r\n:10 B\r\n"},
      {83, 3, 999999999, "N9999999990 A\r\nN10 B\r\n"},
  };
  for (const Case& c : cases) {
    auto nc = WithNumbering(c.dialect, c.mode);
    // Starting at the limit itself shows that this number is still used and that only the line
    // after it wraps.
    nc->NcBlockNumber = c.counter;
    NcLineWrite(*nc, "A");
    NcLineWrite(*nc, "B");
    EXPECT_EQ(NcBufferText(*nc), c.text) << "dialect " << c.dialect << ", mode " << c.mode;
  }
}

TEST(NcLineWrite, BlanksEmptyTextsAndLineBreaks) {
  auto nc = WithNumbering(0, 1);
  // An empty text and a single blank are not lines: they write nothing, and the counter stays at
  // 1.
  NcLineWrite(*nc, "");
  NcLineWrite(*nc, " ");
  EXPECT_EQ(NcBufferText(*nc), "");
  EXPECT_EQ(nc->NcBlockNumber, 1);
  // One leading blank is dropped and the number brings a blank of its own, so two blanks stand
  // between N1 and X1.
  NcLineWrite(*nc, "  X1");
  // A word that holds two lines is numbered once, in front.
  NcLineWrite(*nc, "M38\r\nG98 P300 D3");
  EXPECT_EQ(NcBufferText(*nc), "N1  X1\r\nN2 M38\r\nG98 P300 D3\r\n");
  EXPECT_EQ(nc->NcBlockNumber, 3);

  auto mode2 = WithNumbering(0, 2);
  NcLineWrite(*mode2, " ");  // no number used up: the flag stays for the next line
  NcLineWrite(*mode2, "G0 X1");
  EXPECT_EQ(NcBufferText(*mode2), "N1 G0 X1\r\n");
}

TEST(NcLineWrite, LongLinesAreCutTo255WithTheLineEnd) {
  auto nc = WithNumbering(0, 1);
  // The number counts towards the limit: N1 and its blank take 3 characters, which leaves 252 for
  // the 300 X.
  NcLineWrite(*nc, std::string(300, 'X'));
  const std::string text = NcBufferText(*nc);
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 4), "N1 X");
}

TEST(NcLineWrite, PartsGoOutAsTheirJoinedText) {
  auto nc = WithNumbering(0, 1);
  // Only the joined text's first blank goes, in whichever part it stands.
  const std::string_view first[] = {"", " G1", " X1"};
  // Joined, these parts begin with the blank before G1, and that one goes. The blank before X1
  // stays, although it also begins a part.
  NcLineWriteParts(*nc, first, 3);
  const std::string_view blank[] = {"", " ", ""};
  NcLineWriteParts(*nc, blank, 3);  // nothing, and no number used up
  const std::string_view second[] = {"G0", "", " Y2"};
  NcLineWriteParts(*nc, second, 3);
  EXPECT_EQ(NcBufferText(*nc), "N1 G1 X1\r\nN2 G0 Y2\r\n");

  // Cut as one text: the number, 150 + 102 characters, no room for the line end.
  auto cut = WithNumbering(0, 1);
  const std::string a(150, 'A'), b(150, 'B');
  const std::string_view halves[] = {a, b};
  NcLineWriteParts(*cut, halves, 2);
  EXPECT_EQ(NcBufferText(*cut), "N1 " + a + std::string(102, 'B'));
}

TEST(BlockNumber4Digits, PadsAndCounts) {
  auto nc = MakeNcState(0);
  nc->NcBlockNumber = 7;
  EXPECT_EQ(BlockNumber4Digits(*nc), "0007");
  // The call both returns the number and moves the counter on. Four digits are a minimum width, so
  // 12345 below is written in full.
  EXPECT_EQ(nc->NcBlockNumber, 8);
  nc->NcBlockNumber = 12345;
  EXPECT_EQ(BlockNumber4Digits(*nc), "12345");
}

class NcOutputFile : public testing::TempProgramFolder {
 protected:
  // A file that cannot be opened reads as empty text, so tests that need a file to be absent ask
  // Exists instead.
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(Path(name)); }
  std::unique_ptr<TNcWriterState> Open(const std::string& name = "PART.NC") {
    // Mode 1 puts N1 and so on in front of lines written with NcLineWrite, while text passed to
    // NcOutputAppend goes out as it is.
    auto nc = WithNumbering(0, 1);
    nc->NcOutputFileName = Path(name);
    EXPECT_TRUE(NcOutputOpen(*nc));
    return nc;
  }
};

TEST_F(NcOutputFile, ProgramReplacesTheTargetWhenComplete) {
  WriteFile("PART.NC", "old program");
  auto nc = Open();
  NcLineWrite(*nc, "G90");
  NcLineWrite(*nc, "M30");
  EXPECT_EQ(Read("PART.NC"), "old program");  // nothing shows before the end
  // The close with true writes what is still in the buffer before the .part file takes the
  // target's place.
  EXPECT_TRUE(NcOutputClose(*nc, true));
  EXPECT_EQ(Read("PART.NC"), "N1 G90\r\nN2 M30\r\n");
  EXPECT_FALSE(Exists("PART.NC.part"));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(NcOutputFile, BufferFlushesOnlyWhenItWouldReach5000Bytes) {
  auto nc = Open();
  // 250 + 18 * 255 + 150 = 4990. Nine more bytes make 4999, which still fits. The next one would
  // make 5000, so the 4999 are flushed first and the e starts the new buffer.
  NcOutputAppend(*nc, std::string(250, 'a'));
  for (int i = 0; i < 18; ++i) NcOutputAppend(*nc, std::string(255, 'b'));
  NcOutputAppend(*nc, std::string(150, 'c'));
  ASSERT_EQ(nc->NcOutCount, 4990);
  NcOutputAppend(*nc, std::string(9, 'd'));
  EXPECT_EQ(nc->NcOutCount, 4999);
  EXPECT_EQ(Read("PART.NC.part").size(), 0u);
  NcOutputAppend(*nc, "e");
  EXPECT_EQ(nc->NcOutCount, 1);
  EXPECT_EQ(Read("PART.NC.part").size(), 4999u);

  auto other = Open("OTHER.NC");
  // Setting the count directly saves filling the buffer, as only sizes are checked for this file.
  // 4990 + 10 would be exactly 5000, so the old bytes go out first and the ten new ones stay
  // behind.
  other->NcOutCount = 4990;
  NcOutputAppend(*other, std::string(10, 'f'));
  EXPECT_EQ(other->NcOutCount, 10);
  EXPECT_EQ(Read("OTHER.NC.part").size(), 4990u);
  // NcBytesWritten also counts what is still waiting in the buffer: 4999 bytes flushed and 1 not
  // yet.
  EXPECT_EQ(nc->NcBytesWritten, 5000);
  EXPECT_TRUE(NcOutputClose(*nc, true));
  EXPECT_EQ(Read("PART.NC").size(), 5000u);
  EXPECT_EQ(Read("PART.NC").back(), 'e');
}

TEST_F(NcOutputFile, FullDiskIsAFailureAndKeepsTheOldProgram) {
  WriteFile("PART.NC", "old program");
  auto nc = Open();
  {
    // The limit ends with this block. The close below therefore fails because of the remembered
    // write failure and not because of the limit.
    FileSizeLimit limit(3000);
    // A line takes at least 75 bytes with number and line end, so 100 of them pass 5000 and force
    // a flush, which then meets the limit of 3000. Without a flush no failure could show up in the
    // loop.
    for (int i = 0; i < 100 && !nc->NcWriteFailed; ++i) NcLineWrite(*nc, std::string(70, 'X'));
  }
  EXPECT_TRUE(nc->NcWriteFailed);
  EXPECT_FALSE(NcOutputClose(*nc, true));
  EXPECT_EQ(Read("PART.NC"), "old program");
  EXPECT_FALSE(Exists("PART.NC.part"));
}

TEST_F(NcOutputFile, ShortWriteAtTheEndIsAFailureToo) {
  auto nc = Open();
  // With number and line end these are 205 bytes. They stay in the buffer, so the first real write
  // happens in the close, where only 100 bytes are allowed.
  NcLineWrite(*nc, std::string(200, 'X'));
  {
    FileSizeLimit limit(100);
    EXPECT_FALSE(NcOutputClose(*nc, true));
  }
  EXPECT_TRUE(nc->NcWriteFailed);
  EXPECT_FALSE(Exists("PART.NC"));
  EXPECT_FALSE(Exists("PART.NC.part"));
}

TEST_F(NcOutputFile, AnUnfinishedProgramIsDropped) {
  auto nc = Open();
  NcLineWrite(*nc, "G90");
  // The argument false means that the program was not finished. The result is then false too,
  // although no write has failed.
  EXPECT_FALSE(NcOutputClose(*nc, false));
  EXPECT_FALSE(Exists("PART.NC"));
  EXPECT_FALSE(Exists("PART.NC.part"));
}

TEST_F(NcOutputFile, UncreatableProgramSetsTheFileError) {
  auto nc = WithNumbering(0, 1);
  // The folder does not exist, so the open fails. The close that follows must cope with a state
  // that has no open file.
  nc->NcOutputFileName = Path("NOFOLDER/PART.NC");
  EXPECT_FALSE(NcOutputOpen(*nc));
  EXPECT_EQ(PendingErrorCode, kErrRewrite);
  EXPECT_FALSE(NcOutputClose(*nc, true));
}

// --- The pre-scan -------------------------------------------------------------

class ScanPathFileTest : public testing::TempProgramFolder {
 protected:
  void WritePath(const std::vector<TElementRec>& records) {
    // The buffer is sized with sizeof(TElementRec) but filled in steps of 13 bytes, so the two
    // must agree for the file to hold the records without gaps.
    std::string bytes(records.size() * sizeof(TElementRec), '\0');
    for (size_t i = 0; i < records.size(); ++i)
      EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * 13);
    WriteFile("PATH.TMP", bytes);
  }
  static TElementRec Name(uint8_t op, const std::string& text) {
    // A text record is the op, a length byte and 11 bytes of text, with zeros behind a shorter
    // one. The length byte gives the full length even when only 11 characters are copied.
    uint8_t data[13] = {op, uint8_t(text.size())};
    std::memcpy(data + 2, text.data(), std::min<size_t>(text.size(), 11));
    return DecodeElementRec(data);
  }
  std::unique_ptr<TNcWriterState> Scan() {
    auto nc = MakeNcState(0);
    nc->NcPathFileName = Path("PATH.TMP");
    ScanPathFile(*nc);
    return nc;
  }
};

TEST_F(ScanPathFileTest, ToolsExtentsAndFirstMove) {
  // Op 157 counts a tool and ends its entry, so the second 156 belongs to the second tool. The
  // moves, ops 10, 11 and 27, make up the box in X and Y, while the header records leave it alone.
  WritePath({
      {150, 3.0f, 0.1f, 30.0f}, {151, 0.5f, 0, 0}, Name(152, "ENGRAVER-30DEG"),
      Name(153, "FINE"), {155, 0, 0, 0.4f}, {156, 1.2f, 0.3f, 5.0f}, {157, 18000, 500, 2.5f},
      {10, 5, 5, 0.2f}, {11, -2, 3, 0}, {10, 40, 20, 0.8f}, {131, 0, 0, 0},
      {156, 2.0f, 1.5f, 7.0f}, {157, 12000, 0, 3.5f}, {27, 50, -4, 0.1f}, {158, 0, 0, 9.0f},
  });
  auto nc = Scan();
  EXPECT_EQ(nc->NcToolCount, 2);
  const TToolRec& first = nc->NcToolList[0];
  // The unary plus hands EXPECT_EQ a copy of the field instead of a reference to it, which also
  // works for fields of a packed record.
  EXPECT_EQ(+first.ShaftRadius, 3.0f);
  EXPECT_EQ(+first.TipRadius, 0.1f);
  EXPECT_EQ(+first.FlankAngle, 30.0f);
  EXPECT_EQ(+first.BallRadius, 0.5f);
  EXPECT_EQ(+first.PlungeFeed, 0.4f);
  EXPECT_EQ(+first.FeedXY, 1.2f);
  EXPECT_EQ(+first.PlungeDepth, 0.3f);
  EXPECT_EQ(+first.ClearanceHeight, 5.0f);
  EXPECT_EQ(+first.SpindleSpeed, 18000.0f);
  EXPECT_EQ(+first.ToolLife, 500.0f);
  EXPECT_EQ(+first.Station, 2);  // 2.5 rounds to even
  EXPECT_EQ(+nc->NcToolList[1].Station, 4);
  // Ops 152 and 153 make one name. Of the 14 characters in the first record ten arrive,
  // ENGRAVER-3, and FINE is joined on directly.
  EXPECT_EQ(nc->NcToolName, "ENGRAVER-3FINE");
  // The first values come from the first tool and stay: station 4, speed 12000 and clearance 7 of
  // the second do not replace them.
  EXPECT_EQ(nc->NcFirstToolNumber, 2);
  EXPECT_EQ(nc->NcFirstSpindle, 18000.0f);
  EXPECT_EQ(nc->NcFirstClearance, 5.0f);
  EXPECT_EQ(nc->NcZBase, 0.3f);
  EXPECT_TRUE(nc->NcHasOp131);
  EXPECT_EQ(nc->NcOp158Z, 9.0f);
  // The first move is the first op 11 record, not the op 10 at 5, 5 that stands before it.
  EXPECT_EQ(+nc->NcFirstMove.Op, 11);
  EXPECT_EQ(+nc->NcFirstMove.X, -2.0f);
  EXPECT_EQ(+nc->NcPathBox.Min.X, -2.0f);
  EXPECT_EQ(+nc->NcPathBox.Min.Y, -4.0f);
  EXPECT_EQ(+nc->NcPathBox.Max.X, 50.0f);
  EXPECT_EQ(+nc->NcPathBox.Max.Y, 20.0f);
  EXPECT_EQ(+nc->NcPathBox.Min.Z, -1.5f);  // the second tool's plunge depth is the deepest
  EXPECT_EQ(+nc->NcPathBox.Max.Z, 0.0f);
  // Entries past the tools keep their defaults in their layer's colour.
  EXPECT_EQ(+nc->NcToolList[5].Version, kToolRecVersion);
}

TEST_F(ScanPathFileTest, NoMoveToAndManyHeaders) {
  std::vector<TElementRec> records;
  // The stations run from 1 to 250 so that an entry shows which header filled it. The count stops
  // at 199 although 250 headers are read.
  for (int i = 0; i < 250; ++i) records.push_back({157, 1000, 0, float(i + 1)});
  for (int i = 0; i < 6000; ++i) records.push_back({10, float(i), 1, 0});  // past one block
  WritePath(records);
  auto nc = Scan();
  EXPECT_EQ(nc->NcToolCount, 199);
  EXPECT_EQ(+nc->NcToolList[198].Station, 199);
  EXPECT_EQ(+nc->NcToolList[199].Station, 250);  // headers 200 and later all land here
  // The path has only op 10 records, so the first move keeps its zeros. The 5999 in the box below
  // shows that the last record was still read.
  EXPECT_EQ(+nc->NcFirstMove.X, 0.0f);
  EXPECT_EQ(+nc->NcFirstMove.Y, 0.0f);
  EXPECT_EQ(+nc->NcFirstMove.Z, 0.0f);
  EXPECT_EQ(+nc->NcPathBox.Max.X, 5999.0f);
}

TEST_F(ScanPathFileTest, MissingFileGivesAnEmptyScan) {
  auto nc = Scan();
  EXPECT_EQ(nc->NcToolCount, 0);
  // The box starts inside out in X and Y, with Min at 10000 and Max at -10000, so that a first
  // point within that range replaces both. An empty scan leaves it that way.
  EXPECT_EQ(+nc->NcPathBox.Min.X, 10000.0f);
  EXPECT_EQ(+nc->NcPathBox.Max.X, -10000.0f);
  EXPECT_EQ(+nc->NcPathBox.Min.Z, 0.0f);
  EXPECT_EQ(+nc->NcFirstMove.X, 0.0f);
  EXPECT_EQ(nc->NcFirstSpindle, 1000.0f);
  EXPECT_NE(PendingErrorCode, 0);
}

// --- Escape ---------------------------------------------------------------------

// Escape, then the answer as the next key the window delivers.
bool AbortWith(TNcWriterState& nc, uint8_t firstKey, char answer) {
  testing::EnsureHeadlessWindow(800, 600);
  // The key queue gets only the first key. The answer comes as a window message when the question
  // waits for input.
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::deque<platform::Message>{
      platform::Message{MainWindow, platform::kMsgChar, uint8_t(answer), 0, 0}}));
  // A key left over from earlier would otherwise be read in place of the first key.
  ClearKeyQueue();
  PushKey(firstKey);
  const bool stop = CheckUserAbort(nc);
  // Puts the plain headless backend back, since the paced one had a single message to give.
  platform::UseHeadlessBackend(800, 600);
  return stop;
}

TEST(CheckUserAbort, EscapeAsksOtherKeysAreDropped) {
  auto nc = MakeNcState(0);
  // SilentMode is shared with other tests, so its value is kept here and restored at the end. The
  // checks between are EXPECT ones, which do not leave the test early.
  const uint8_t savedSilent = SilentMode;
  SilentMode = 1;  // the error box shows nothing
  testing::EnsureHeadlessWindow(800, 600);
  ClearKeyQueue();
  EXPECT_FALSE(CheckUserAbort(*nc));
  PushKey('x');
  EXPECT_FALSE(CheckUserAbort(*nc));
  // The x was taken out of the queue without a question, so it cannot turn up later as an answer.
  EXPECT_FALSE(KeyPressed());
  // After Escape the answer N lets the program go on and J stops it.
  EXPECT_FALSE(AbortWith(*nc, 27, 'N'));
  EXPECT_TRUE(AbortWith(*nc, 27, 'J'));
  ClearKeyQueue();
  SilentMode = savedSilent;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
