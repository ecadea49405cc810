// Spreadsheet rows for signs: a tab-separated sheet becomes the numbered
// row list, and one row or as many rows as fit fill the sign's lines. The
// sheets are real exports: Python's csv module (Windows-1252) and
// LibreOffice Calc (UTF-8).
#include "signs/layout/spreadsheet_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "drawing/undo.h"
#include "fonts/text_lists.h"
#include "signs/layout/serial_signs.h"
#include "signs/scale_fixture.h"
#include "signs/sign_settings.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SignLine;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZARN_FIXTURES) + "/spreadsheet/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpreadsheetRows : public testing::ScaleFolder {
 protected:
  void SetUp() override {
    ScaleFolder::SetUp();
    // An earlier test's input may still hold a button down, which would keep
    // the message boxes waiting: quiet input, every button let go.
    testing::UseInput(std::make_unique<testing::QuietBackend>());
    testing::SettleInput();
  }
  void TearDown() override {
    FreeUndoStores();
    ScaleFolder::TearDown();
  }
  // The sheet loaded as the user's load does, without the dialogs.
  bool Load(const std::string& raw) {
    if (!PrepareRowList(SerialDataLines(raw))) return false;
    FinishRowList();
    return true;
  }
  void SignOfLines(int n) {
    std::vector<TTextLineRec> lines;
    for (int i = 0; i < n; ++i) lines.push_back(SignLine("old", 10, 90 - 12.0f * float(i)));
    WriteSign(lines);
  }
  std::string LineText(int n) const { return TextLineText(StoredLine(n)); }
  static int32_t Rows() { return ReadSignSettings().SpreadsheetRows; }
};

TEST_F(SpreadsheetRows, RowNumberPrefixes) {
  for (auto [n, prefix] : {std::pair{1, "0001: "}, {42, "0042: "}, {9999, "9999: "},
                           {12345, "12345: "}})
    EXPECT_EQ(RowNumberPrefix(n), prefix);
}

TEST_F(SpreadsheetRows, SheetFromPythonBecomesNumberedRowsInTheProgramsCodePage) {
  ASSERT_TRUE(Load(Fixture("rooms_cp1252.txt")));
  EXPECT_EQ(Rows(), 6);
  EXPECT_EQ(testing::V(ReadSignSettings().SpreadsheetLastRow), 0);
  // "Müller", "Schäfer", "Weiß", "Öztürk" in code page 850.
  EXPECT_EQ(ReadFile(kRowListName),
            "0001: Room\tName\tPhone\r\n"
            "0002: 101\tM\x81ller\t4711\r\n"
            "0003: 102\tSch\x84" "fer\t4712\r\n"
            "0004: 103\tWei\xE1\t4713\r\n"
            "0005: 104\t\x99zt\x81rk\t4714\r\n"
            "0006: 105\tBauer\t4715\r\n");
  EXPECT_EQ(ProposedRow(), 1);
}

TEST_F(SpreadsheetRows, SheetFromLibreOfficeIsReadAsUtf8) {
  ASSERT_TRUE(Load(Fixture("staff_libreoffice.txt")));
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(ReadSpreadsheetRow(2), "J\x81rgen Gro\xE1\tK\x94ln");
}

TEST_F(SpreadsheetRows, SourceWithoutTabsWarnsAndLeavesNoRows) {
  ASSERT_TRUE(Load("a\tb\nc\n"));
  ASSERT_EQ(Rows(), 2);
  bool loaded = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { loaded = Load("one\ntwo\n"); });
  EXPECT_FALSE(loaded);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No tabs");
  EXPECT_EQ(Rows(), 0);
}

TEST_F(SpreadsheetRows, RowsPerSignFillTheLinesAndTheNextProposalFollows) {
  ASSERT_TRUE(Load(Fixture("rooms_cp1252.txt")));
  SignOfLines(7);
  int32_t k = 0;
  const uint32_t boxes = testing::CountMessageBoxes([&] { EXPECT_TRUE(RowsPerSign(k)); });
  EXPECT_EQ(k, 2);  // 7 lines, 3 fields a row
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Rows do not fit");

  TakeRows(2, k);
  const char* expected[] = {"101", "M\x81ller", "4711", "102", "Sch\x84" "fer", "4712", " "};
  EXPECT_EQ(testing::V(StoredHeader().LineCount), 7);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(LineText(n), expected[n - 1]) << n;
  EXPECT_EQ(ProposedRow(), 4);
}

TEST_F(SpreadsheetRows, NextRowFillsFromItsFieldsAndAMissingRowChangesNothing) {
  ASSERT_TRUE(Load("a\tb\nc\td\ne\n"));
  EXPECT_EQ(ReadFile(kRowListName), "0001: a\tb\r\n0002: c\td\r\n0003: e\r\n");
  SignOfLines(3);
  TakeRow(2);
  EXPECT_EQ(LineText(1), "c");
  EXPECT_EQ(LineText(2), "d");
  EXPECT_EQ(LineText(3), " ");
  EXPECT_EQ(ProposedRow(), 3);
  TakeRow(3);
  EXPECT_EQ(ProposedRow(), 3);  // after the last row the last again

  const std::string before = testing::StoredSignBytes();
  EXPECT_FALSE(ImportRow(9));
  EXPECT_EQ(testing::StoredSignBytes(), before);
}

TEST_F(SpreadsheetRows, RowsFromTenThousandOnAreFound) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10005; ++i) lines.push_back("r" + std::to_string(i) + "\tx");
  ASSERT_TRUE(PrepareRowList(lines));
  FinishRowList();
  EXPECT_EQ(Rows(), 10005);
  EXPECT_EQ(ReadSpreadsheetRow(10003), "r10003\tx");
  EXPECT_EQ(ReadSpreadsheetRow(999), "r999\tx");
  EXPECT_EQ(ReadSpreadsheetRow(10006), "");
}

TEST_F(SpreadsheetRows, EmptyReferenceRowWarnsAndImportsNothing) {
  ASSERT_TRUE(Load("a\tb\n\nc\td\n"));  // the reference row is row 2
  SignOfLines(4);
  int32_t k = 5;
  bool ok = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { ok = RowsPerSign(k); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No field");
  EXPECT_EQ(k, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
