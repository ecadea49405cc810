/*
 * Takes layout templates through their files and back, and checks how serial signs are filled and
 * numbered from a data file. The layout tests put rows or columns into the settings section and
 * the shared LayoutState, write a file, change that state, read the file again and compare
 * settings, text lines and template. The serial tests try the counter, the data reader and the
 * character conversion on plain strings first, then run GenerateSerialSigns and look at the text
 * line file it leaves. Damaged files and a panel without a template must leave everything as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "signs/editor/layout_panel.h"
#include "signs/layout/layout_engine.h"
#include "signs/layout/layout_file.h"
#include "signs/layout/layout_lines.h"
#include "signs/layout/serial_signs.h"
#include "support/message_boxes.h"
#include "support/sign_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A file that cannot be opened gives an empty vector, not an error, so comparing two missing files
// would pass.
std::vector<uint8_t> Bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// reader under test opens the file.
void Put(const std::string& name, const std::vector<uint8_t>& b) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Comparing the raw record covers every setting, also those that a test never names.
std::vector<uint8_t> Section68() {
  std::vector<uint8_t> b(sizeof(TSignLayoutRec));
  ReadSection(kLayoutSection, b.data(), uint16_t(b.size()));
  return b;
}

class LayoutFileTest : public testing::SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    // LayoutState is shared by the tests, so rows or columns left by an earlier one must go before
    // this one starts.
    FreeLayoutState();
    WriteSign({testing::SignLine("AB")});
  }
  void TearDown() override {
    FreeLayoutState();
    SignFolder::TearDown();
  }
  // A row template of n rows in the settings and the layout state.
  void MakeRows(int32_t n) {
    TSignLayoutRec s;
    ReadLayoutSettings(s);
    s.RowCount = n;
    s.Percent = 60;
    WriteLayoutSettings(s);
    // The settings are stored before the rows are built, and the storage has to exist before
    // Rows.get() is handed on.
    EnsureLayoutRows();
    InitLayoutRows(s, LayoutState->Rows.get());
    // One row is changed after the init, so the template holds something that the row count and
    // percent alone do not give.
    SetRowWeight(s, LayoutState->Rows.get(), 2, 3);
  }
  // Percent is not set here. It keeps the value from the section, which KindKAndMReadBack relies
  // on when it puts 45 back.
  void MakeColumns(int32_t c) {
    TSignLayoutRec s;
    ReadLayoutSettings(s);
    s.ColumnCount = c;
    s.TableRows = 2;
    s.HeaderHeight = 5;
    WriteLayoutSettings(s);
    EnsureLayoutColumns();
    InitLayoutColumns(s, 0.8f, LayoutState->Columns.get());
    TableHeightFromPercent(s, LayoutState->TableRowHeight, LayoutState->TableRowGap);
  }
  const std::string file_ = "LAYOUT.SLA";
};

TEST_F(LayoutFileTest, KindSHoldsTheRowTemplateAndReadsBack) {
  MakeRows(6);
  // MakeRows keeps its record to itself, so the lambda fetches the stored settings again.
  WriteRowLayoutLines(LayoutState->Rows.get(), [] {
    TSignLayoutRec s;
    ReadLayoutSettings(s);
    return s;
  }());
  const std::vector<uint8_t> lines = Bytes(kTextLineFileName);
  const std::vector<uint8_t> settings = Section68();
  ASSERT_TRUE(WriteLayoutFile('S', file_));
  const std::vector<uint8_t> b = Bytes(file_);
  ASSERT_EQ(b.size(), 167u);  // 9 + 74 + 6 x 14
  EXPECT_EQ(std::string(b.begin(), b.begin() + 9), std::string("\x08VORNEK_S"));

  // Another template in between; reading restores settings, rows and lines.
  MakeRows(2);
  // Writing the lines of the two-row template makes the text line file differ too; otherwise the
  // last comparison would pass without the reader writing any lines.
  WriteRowLayoutLines(LayoutState->Rows.get(), [] {
    TSignLayoutRec s;
    ReadLayoutSettings(s);
    return s;
  }());
  int32_t made = 0;
  ASSERT_TRUE(ReadSignLayoutFileAt(file_, made));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Section68(), settings);
  EXPECT_EQ(Bytes(kTextLineFileName), lines);
}

TEST_F(LayoutFileTest, KindKAndMReadBack) {
  MakeColumns(5);
  const std::vector<uint8_t> settings = Section68();
  const float h = LayoutState->TableRowHeight, gap = LayoutState->TableRowGap;
  ASSERT_TRUE(WriteLayoutFile('K', file_));
  EXPECT_EQ(Bytes(file_).size(), 161u);  // 9 + 97 + 5 x 11
  // The percent is not in the file and stays as it is.
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  s.ColumnCount = 1;
  s.Percent = 30;
  WriteLayoutSettings(s);
  // A wrong height in memory shows that the reader takes the value from the file.
  LayoutState->TableRowHeight = 1;
  int32_t made = 0;
  ASSERT_TRUE(ReadSignLayoutFileAt(file_, made));
  EXPECT_EQ(made, 2);
  ReadLayoutSettings(s);
  EXPECT_FLOAT_EQ(s.Percent, 30);
  // The file left the 30 alone, so the record differs from the first one only in the percent. With
  // the earlier 45 put back, all bytes must agree.
  s.Percent = 45;
  std::vector<uint8_t> now(sizeof s);
  std::memcpy(now.data(), &s, sizeof s);
  EXPECT_EQ(now, settings);
  EXPECT_FLOAT_EQ(LayoutState->TableRowHeight, h);
  EXPECT_FLOAT_EQ(LayoutState->TableRowGap, gap);
  // 5 columns x 2 rows and the header.
  EXPECT_EQ(+StoredHeader().LineCount, 11);

  // A matrix over a 4-row template: no lines written, flags 4 + 128 + 1.
  MakeRows(4);
  LayoutState->MatrixKind = 0;
  ASSERT_TRUE(WriteLayoutFile('M', file_));
  EXPECT_EQ(Bytes(file_).size(), 181u);
  const std::vector<uint8_t> sign = Bytes(kTextLineFileName);
  ASSERT_TRUE(ReadSignLayoutFileAt(file_, made));
  EXPECT_EQ(made, 133);
  EXPECT_EQ(Bytes(kTextLineFileName), sign);
}

TEST_F(LayoutFileTest, DamagedFilesChangeNothing) {
  MakeRows(6);
  ASSERT_TRUE(WriteLayoutFile('S', file_));
  const std::vector<uint8_t> good = Bytes(file_);
  // Three rows in memory against six in the file: a reader that copied anything before refusing
  // would be noticed.
  MakeRows(3);
  const std::vector<uint8_t> settings = Section68();
  const std::vector<uint8_t> sign = Bytes(kTextLineFileName);
  // The copy takes in all kLayoutRowEntries entries, so a write behind the three rows in use is
  // found as well.
  const std::vector<TLayoutRowRec> rows(LayoutState->Rows.get(),
                                        LayoutState->Rows.get() + kLayoutRowEntries);
  std::vector<uint8_t> rowCount4001 = good;
  const int32_t n = 4001;
  // Offsets count from behind the 9-byte mark; the row count is the four bytes at 24.
  std::memcpy(rowCount4001.data() + 9 + 24, &n, 4);
  std::vector<uint8_t> badPercent = good;
  // NaN makes every ordered comparison false, so a check that only asks for too small or too large
  // would let it pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(badPercent.data() + 9 + 28, &nan, 4);
  std::vector<uint8_t> longFont = good;
  longFont[9 + 33] = 41;
  // The first case is the good file less its last byte, the others keep the full length and carry
  // one bad value each.
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(good.begin(), good.end() - 1), rowCount4001, badPercent, longFont};
  for (size_t i = 0; i < damaged.size(); ++i) {
    Put(file_, damaged[i]);
    int32_t made = 0;
    EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(ReadSignLayoutFileAt(file_, made)); }),
              1u)
        << i;
    EXPECT_EQ(made, 0) << i;
    EXPECT_EQ(Section68(), settings) << i;
    EXPECT_EQ(Bytes(kTextLineFileName), sign) << i;
    EXPECT_EQ(std::memcmp(LayoutState->Rows.get(), rows.data(),
                          sizeof(TLayoutRowRec) * kLayoutRowEntries),
              0)
        << i;
  }
  // Any other start is passed over without a word.
  Put(file_, std::vector<uint8_t>(good.size(), 'x'));
  int32_t made = 0;
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(ReadSignLayoutFileAt(file_, made)); }),
            0u);
}

// --- Serial signs ------------------------------------------------------------

constexpr char kCounter = char(179);

TEST(SerialSignCounter, NumbersCountOnFromTheStoredLine) {
  struct Case {
    std::string field;
    std::vector<std::string> printed;
  } cases[] = {
      {"0099", {"0099", "0100", "0101"}},
      {"+3", {"3", "4", "5"}},
      {"007", {"007", "008", "009"}},
      {"-5", {"-5", "-4", "-3"}},
  };
  for (const Case& c : cases) {
    std::string line = std::string("Nr. ") + kCounter + c.field;
    TSerialRunState run;
    for (int sign = 0; sign < 3; ++sign) {
      // The line is changed in place and keeps its marker, so each sign counts on from the text of
      // the one before. The flag is false for the first sign, which prints the number as stored:
      // 0099, then 0100 and 0101 in the same width, while +3 loses its sign.
      SubstituteCounter(line, run, 1, sign > 0, kCounter);
      std::string printed = line;
      printed.erase(std::remove(printed.begin(), printed.end(), kCounter), printed.end());
      EXPECT_EQ(printed, "Nr. " + c.printed[size_t(sign)]) << c.field << " " << sign;
    }
  }
  // A marker without a number counts on from the line before it.
  TSerialRunState run;
  // The second line has no digits behind its marker, so it takes 12 + 1 from the run state and
  // keeps its x.
  std::string first = std::string(1, kCounter) + "12", second = std::string(1, kCounter) + "x";
  SubstituteCounter(first, run, 1, false, kCounter);
  SubstituteCounter(second, run, 1, false, kCounter);
  EXPECT_EQ(second, std::string(1, kCounter) + "13x");
}

TEST(SerialSignData, LinesOfASignAndDataLines) {
  // ".p" ends the first sign after two of four lines; ".x" is passed over and takes no place, so
  // the second sign still gets four.
  SerialDataReader data({"A", "B", ".p", "C", ".x", "D", "E", "F"});
  EXPECT_EQ(data.SignLines(4), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(data.SignLines(4), (std::vector<std::string>{"C", "D", "E", "F"}));
  EXPECT_TRUE(data.AtEnd());

  SerialDataReader inserted({"..skip", "x", ".", "y"});
  std::string text = "~-~-~-~";
  // The markers take x, nothing, y and nothing in turn, while "..skip" uses up no marker. The
  // three dashes stay.
  InsertDataLines(text, inserted, '~');
  EXPECT_EQ(text, "x--y-");  // "." gives nothing, the end of the file too
}

TEST(SerialSignData, UmlautsInEitherEncodingBecomeTheDosByte) {
  // The literals are split before "che" because c is a hex digit and would be read as part of the
  // escape.
  for (const std::string& raw : {std::string("K\xC3\xBC" "che\r\n"), std::string("K\xFC" "che\n")}) {
    const std::vector<std::string> lines = SerialDataLines(raw);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("K\x81" "che"));
  }
  // Not UTF-8 as a whole: every byte is a Windows byte.
  EXPECT_EQ(SerialDataLines("\xC3\xBC \xFC")[0], "\xC3\xBC \x81");
}

class SerialSignTest : public testing::SignFolder {
 protected:
  TSerialSignRec Record() {
    TSerialSignRec r;
    ReadSection(kSerialSection, &r, sizeof r);
    r.SignWidth = 50;
    r.SignHeight = 40;
    r.SpacingX = r.SpacingY = 0;
    r.BorderKind = 0;
    r.Template.Height = 4;
    r.Template.LineSpacing = 15;
    SetTextLineFont(r.Template, testing::kSignFont);
    return r;
  }
  // The texts of the stored lines, read in one pass.
  std::vector<std::string> Texts() {
    const std::vector<uint8_t> b = Bytes(kTextLineFileName);
    TDrawingHeaderRec h;
    std::memcpy(&h, b.data(), sizeof h);
    std::vector<std::string> t;
    for (int n = 0; n < h.LineCount; ++n) {
      TTextLineRec l;
      // Records start behind the 379-byte header and are 219 bytes each; copying them out avoids
      // reading a record at an unaligned address.
      std::memcpy(&l, b.data() + 379 + 219 * size_t(n), sizeof l);
      t.push_back(TextLineText(l));
    }
    return t;
  }
};

TEST_F(SerialSignTest, SignsFromDataAndNumberedSigns) {
  WriteFile(kSerialDataName, "A\r\n.p\r\nB\r\nC\r\nD\r\n");
  TSerialSignRec r = Record();
  r.LinesPerSign = 3;
  r.SignCount = 4;
  TSerialRunState run = GenerateSerialSigns(r, 1);
  // Four signs are asked for, but A alone and then B, C, D use up the data, so the run ends after
  // two.
  EXPECT_EQ(run.SignsMade, 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "C", "D"}));

  WriteFile(kSerialDataName, std::string("Nr. ") + kCounter + "0099\r\n");
  r.LinesPerSign = 1;
  r.SignCount = 3;
  // Mode 2 uses the single data line again for each of the three signs and counts it on.
  run = GenerateSerialSigns(r, 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Nr. 0099", "Nr. 0100", "Nr. 0101"}));
}

TEST_F(SerialSignTest, ANumberedRunStopsAt4000Lines) {
  WorkArea = TBoxRec{{1, 0, 0}, {5, 1000, 1000}};  // 20 x 25 places of 50 x 40
  std::string data;
  for (int k = 0; k < 20; ++k) data += "L" + std::to_string(k) + "-" + kCounter + "1\r\n";
  WriteFile(kSerialDataName, data);
  TSerialSignRec r = Record();
  r.Template.Height = 1;
  r.LinesPerSign = 20;
  // 300 signs fit the 500 places, but their 6000 lines do not fit the file, so the line limit ends
  // the run and not the area.
  r.SignCount = 300;
  TSerialRunState run;
  EXPECT_EQ(testing::CountMessageBoxes([&] { run = GenerateSerialSigns(r, 2); }), 1u);
  EXPECT_TRUE(run.Stopped);
  EXPECT_EQ(+StoredHeader().LineCount, 4000);
  EXPECT_EQ(Bytes(kTextLineFileName).size(), size_t(379 + 4000 * 219));
  const std::vector<std::string> texts = Texts();
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 4000u);
  EXPECT_EQ(texts.back(), "L19-200");
}


// Before a template was made the matrix, editor, text and text-list items
// of the panel open nothing and change nothing.
TEST_F(LayoutFileTest, PanelItemsWaitForATemplate) {
  InitLayoutState();
  const std::vector<uint8_t> sign = Bytes(kTextLineFileName);
  const std::vector<uint8_t> settings = Section68();
  for (int16_t item = 4; item <= 8; ++item) {
    // A fresh value for each item, so that nothing one item sets could open the next.
    int32_t made = 0;
    EXPECT_EQ(testing::CountMessageBoxes([&] { LayoutPanelItem(item, made); }), 0u) << item;
    EXPECT_EQ(made, 0) << item;
  }
  // Item 7 also waits while only a matrix is made, item 8 without one.
  int32_t made = kMadeRows | kMadeMatrix;
  LayoutPanelItem(7, made);
  made = kMadeRows;
  LayoutPanelItem(8, made);
  // Compared once at the end, which covers the loop and both single calls.
  EXPECT_EQ(Bytes(kTextLineFileName), sign);
  EXPECT_EQ(Section68(), settings);
  EXPECT_FALSE(FileExists(WorkFolder + kTextListName));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
