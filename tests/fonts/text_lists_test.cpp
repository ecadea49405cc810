// Text lists: export with and without numbers, import that keeps the
// layout of existing lines and continues below the last, the code-page
// conversion both ways, and the splitting of separated data.
#include "fonts/text_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/text_line_file.h"
#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/texts.h"
#include "foundation/settings_file.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// These tests drive the text list functions through real files in a temporary program folder. A
// test builds a sign file from records in memory, runs an export or import on it, and reads the
// list or the sign back as raw bytes. The reading helpers open the file anew at each call, so they
// show what was stored and not what a function kept in memory. The later tests cover code pages,
// field splitting, line spacing and attribute choice, and need no sign file.
class TextListTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 200.0f, 100.0f}};
    WorkMargins = TBoxRec{};
  }

  static TTextLineRec Line(const std::string& text, float y) {
    TTextLineRec line;
    DefaultTextLine(line);
    SetTextLineText(line, text);
    line.Y = y;
    line.Height = 4;
    line.LineSpacing = 15;
    return line;
  }

  // Each record is followed by 59 zero bytes. FileLine steps by 219, so the two helpers agree only
  // while the record itself takes 160 bytes.
  void WriteSign(const std::vector<TTextLineRec>& lines) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.LineCount = int16_t(lines.size());
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    for (const TTextLineRec& l : lines)
      file += std::string(reinterpret_cast<const char*>(&l), sizeof l) + std::string(59, '\0');
    WriteFile(kTextLineFileName, file);
  }

  TTextLineRec FileLine(int k) const {
    TTextLineRec l;
    const std::string b = ReadFile(kTextLineFileName);
    std::memcpy(&l, b.data() + 379 + 219 * (k - 1), sizeof l);
    return l;
  }
  int16_t FileCount() const {
    TDrawingHeaderRec h;
    std::memcpy(&h, ReadFile(kTextLineFileName).data(), sizeof h);
    return h.LineCount;
  }
  std::string Sign() const { return Path(kTextLineFileName); }
};

TEST_F(TextListTest, ExportWritesNumberedCrLfLinesInTheWindowsCodePage) {
  // The literal is split after the escape because "b" is a hex digit and would otherwise be read
  // as part of it.
  WriteSign({Line("A", 50), Line("", 40), Line("\x81" "ber", 30)});
  int32_t count = 0;
  ExportTextList(Sign(), true, count);
  EXPECT_EQ(count, 3);
  // An empty line is exported as one space. The import passes over empty list lines, so without
  // the space the later texts would move up.
  EXPECT_EQ(ReadFile(kTextListName), "001:A\r\n002: \r\n003:\xFC" "ber\r\n");
  ExportTextList(Sign(), false, count);
  EXPECT_EQ(ReadFile(kTextListName), "A\r\n \r\n\xFC" "ber\r\n");

  ExportTextList(Path("NONE.TMP"), true, count);
  // A sign that does not exist still rewrites the list, so the lines of the export before it are
  // gone.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadFile(kTextListName), "");
}

TEST_F(TextListTest, ImportStripsNumbersConvertsAndContinuesBelowTheLastLine) {
  WriteSign({Line("old1", 50), Line("old2", 40)});
  WriteFile(kTextListName, std::string("001:\xFC" "ber\r\n12:x\r\nabc:y\r\n") +
                               std::string(120, 'L') + "\r\n005:E\r\n");
  ImportTextList(Sign(), false, true, 0, 4);
  ASSERT_EQ(FileCount(), 5);
  EXPECT_EQ(TextLineText(FileLine(1)), "\x81" "ber");
  EXPECT_EQ(TextLineText(FileLine(2)), "12:x");
  EXPECT_EQ(TextLineText(FileLine(3)), "abc:y");
  EXPECT_EQ(TextLineText(FileLine(4)), std::string(100, 'L'));
  EXPECT_EQ(TextLineText(FileLine(5)), "E");
  // The first two keep their places; the rest follow line 2 by its spacing.
  EXPECT_EQ(+FileLine(1).Y, 50.0f);
  EXPECT_EQ(+FileLine(2).Y, 40.0f);
  // 40 - 6 = 34, then 28 and 22. The unary plus yields a plain value, so the macro binds no
  // reference to a record field.
  EXPECT_EQ(+FileLine(3).Y, 34.0f);
  EXPECT_EQ(+FileLine(4).Y, 28.0f);
  EXPECT_EQ(+FileLine(5).Y, 22.0f);

  // Export and import with numbers give the texts back.
  int32_t count = 0;
  // The whole file is compared, so header, count and layout must survive the round trip as well as
  // the texts.
  const std::string before = ReadFile(kTextLineFileName);
  ExportTextList(Sign(), true, count);
  ImportTextList(Sign(), true, true, 0, 4);
  EXPECT_EQ(ReadFile(kTextLineFileName), before);
}

TEST_F(TextListTest, ImportWithReplaceCutsBehindTheLastText) {
  WriteSign({Line("a", 50), Line("b", 40), Line("c", 30)});
  WriteFile(kTextListName, "X\r\n\r\nY\r\n");  // the empty line is passed over
  ImportTextList(Sign(), true, false, 0, 9);
  EXPECT_EQ(FileCount(), 2);
  // The file itself must shrink to two records; a lower count in the header alone would not do.
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), 379u + 2 * 219);
  EXPECT_EQ(TextLineText(FileLine(2)), "Y");

  // A missing list leaves the sign alone.
  const std::string sign = ReadFile(kTextLineFileName);
  std::remove(Path(kTextListName).c_str());
  ImportTextList(Sign(), true, false, 0, 9);
  EXPECT_EQ(ReadFile(kTextLineFileName), sign);
}

TEST_F(TextListTest, CodePagesConvertBothWays) {
  // Eleven characters change their code. The "a" and the byte 82 hex have the same value on both
  // sides, so they must pass unchanged.
  const std::string dos = "\x81\x84\x8E\x94\x99\x9A\xE1\xE3\xF1\xF8\xFD" "a\x82";
  const std::string ansi = "\xFC\xE4\xC4\xF6\xD6\xDC\xDF\xB6\xB1\xB0\xB2" "a\x82";
  std::string text = dos;
  DosToAnsiText(text);
  EXPECT_EQ(text, ansi);
  AnsiToDosText(text);
  EXPECT_EQ(text, dos);
}

TEST_F(TextListTest, FieldsSplitAtTheSeparatorUpTo41) {
  TFieldArray fields;
  int32_t count = 0;
  SplitFields("a;b;;c", ';', fields, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(fields[2], "");
  EXPECT_EQ(fields[3], "c");
  SplitFields("a;b;", ';', fields, count);
  // A separator at the very end opens no further field, while the empty one between two separators
  // above does count.
  EXPECT_EQ(count, 2);
  SplitFields(std::string(50, ';'), ';', fields, count);
  EXPECT_EQ(count, 41);

  WriteFile("DATA.TXT", "1;2\r\n3\r\n");
  // Each field gets its own line, and the mark "--" closes every input line, the last one
  // included.
  SplitTextFile(Path("DATA.TXT"), Path("OUT.TXT"), ';', "--");
  EXPECT_EQ(ReadFile("OUT.TXT"), "1\r\n2\r\n--\r\n3\r\n--\r\n");
}

TEST_F(TextListTest, LineSpacingRowsConvertBothWays) {
  float rows[3];
  LineSpacingRows(15, 10, rows);
  EXPECT_FLOAT_EQ(rows[0], 150);
  EXPECT_FLOAT_EQ(rows[1], 15);
  EXPECT_FLOAT_EQ(rows[2], 5);
  // A gap is stored as a negative number. A gap of -2 cannot be, so it becomes the distance 10 - 2
  // = 8, which is 8 tenths of the height 10.
  EXPECT_FLOAT_EQ(LineSpacingFromRow(2, 3, 10, 15), -3);
  EXPECT_FLOAT_EQ(LineSpacingFromRow(2, -2, 10, 15), 8);
  EXPECT_FLOAT_EQ(LineSpacingFromRow(1, 20, 10, 15), 20);
  EXPECT_FLOAT_EQ(LineSpacingFromRow(0, 120, 10, 15), 12);
  LineSpacingRows(-3, 10, rows);  // a gap of 3 mm
  EXPECT_FLOAT_EQ(rows[2], 3);
  EXPECT_FLOAT_EQ(LineSpacingFromRow(1, 5, 0, 15), 15);  // no height: unchanged
}

TEST_F(TextListTest, AttributesHaveNamesAndKindZeroIsRefused) {
  std::string name;
  AttributeName('G', name);
  EXPECT_EQ(name, GetText(354, 8));
  AttributeName(154, name);
  EXPECT_EQ(name, GetText(648, 8));
  AttributeName(77, name);
  EXPECT_EQ(name, "");
  uint8_t value = 'P';
  ClearKeyQueue();
  // The key is queued before the call, so that the error box finds its answer waiting.
  PushKey(13);
  testing::OpenShippedTexts();
  EXPECT_FALSE(ChooseAttribute(0, "x", value));
  EXPECT_EQ(LastMessageBox().text, "Error: unknown attribute kind 0");
  CloseTextFile();
  EXPECT_EQ(value, 'P');
  // Escape in the alignment grid gives the alignment back.
  uint8_t alignment = 90;
  ClearKeyQueue();
  PushKey(27);
  ChooseTextAlignment("Align", alignment);
  EXPECT_EQ(alignment, 90);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
