/*
 * Checks the exchange of reliefs with RLF, BFF and ISO files. Input files are put together in
 * memory from a header record and raw cells, and exported files are read back and compared with
 * values worked out by hand. An import puts its result into RELAR0.TMR and the former relief into
 * RELAR0.BAK, while a refused import must leave both untouched. The commands take their file from
 * `chosenFile`, which has to be set before each call.
 */
#include "relief/model/files/relief_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Takes the bytes as they lie in memory, in the machine's own byte order, so it suits plain
// records without pointers.
template <typename T>
std::string Raw(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
std::string Cells16(const std::vector<int16_t>& cells) {
  return std::string(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
}
std::string Floats(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

class ReliefExchangeTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
  }
  // 2 rows x 5 columns (8 stored), cell 0.1, min -500, max 1500, 100 units
  // per mm; `rows` rows in the header.
  std::string LangFile(uint16_t rows) const {
    // `rows` changes the header alone, and the body holds two rows whatever it says. LangFile(3)
    // is therefore a file that lacks its third row. Each row of 5 cells is filled up with three
    // zeros to the 8 that are stored.
    TRlfHeader r{};
    r.Rows = rows;
    r.Columns = 5;
    r.CellSize = 0.1f;
    r.MinValue = -500;
    r.MaxValue = 1500;
    r.UnitsPerMm = 100.0f;
    return Raw(r) + Cells16({-500, 0, 500, 1000, 1500, 0, 0, 0}) +
           Cells16({-400, -400, -400, -400, -400, 0, 0, 0});
  }
  // A depth grid of cells 0.5 x 0.25 with the values row after row.
  static std::string Bff(uint16_t columns, uint16_t rows, const std::vector<float>& values) {
    // The counts are given apart from the values, so a test can promise more cells than it
    // supplies.
    TBffHeader b{};
    b.CellX = 0.5f;
    b.CellY = 0.25f;
    b.Columns = columns;
    b.Rows = rows;
    return Raw(b) + Floats(values);
  }
};

TEST_F(ReliefExchangeTest, LangFilesImportWithTheirLowestCountAtZero) {
  WriteRelief("RELAR0.TMR", Header16(1, 1, 0, 5, 0.01f), {{5}});
  const std::string old = ReadFile("RELAR0.TMR");
  WriteFile("L.RLF", LangFile(2));
  chosenFile = Path("L.RLF");
  ImportRlfCommand();
  EXPECT_EQ(ReadFile("RELAR0.BAK"), old);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Format, 2);
  EXPECT_EQ(h.Rows, 2);
  EXPECT_EQ(h.Columns, 5);
  // All counts are raised by 500, so that the lowest, -500, becomes 0 and the highest, 1500,
  // becomes 2000. ZOffset stays 0, so the shift is not recorded there.
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 2000);
  EXPECT_EQ(+h.HeightStep, 1.0f / 100.0f);
  EXPECT_EQ(+h.CellX, 0.1f);
  EXPECT_EQ(+h.CellY, 0.1f);
  EXPECT_EQ(+h.OriginX, 0.0f);
  EXPECT_EQ(+h.OriginY, 0.0f);
  EXPECT_EQ(+h.ZOffset, 0.0f);
  EXPECT_EQ(ReliefHeaderName(h), "LANG Relief L");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 5), (std::vector<std::vector<int16_t>>{
                                         {0, 500, 1000, 1500, 2000}, {100, 100, 100, 100, 100}}));
  // Two rows of 5 cells make 20 bytes: the three filler cells of each stored row are not taken
  // over.
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 128u + 20u);

  // Three rows promised, two held: refused, the relief stays.
  const std::string current = ReadFile("RELAR0.TMR"), backup = ReadFile("RELAR0.BAK");
  WriteFile("S.RLF", LangFile(3));
  chosenFile = Path("S.RLF");
  const uint32_t boxes = testing::CountMessageBoxes([] { ImportRlfCommand(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "The file cannot be read!");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), current);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), backup);
}

TEST_F(ReliefExchangeTest, LangExportPadsRowsToEightCells) {
  TReliefHeader h{};
  FillReliefHeader(h, 3, 10, 0, 30, 0.5f, 0.5f, 0.02f, 0, 0, 0, "x");
  // A length byte followed by four letters, the same form as the first five bytes of the exported
  // file below.
  h.Tag[0] = 4;
  std::memcpy(h.Tag + 1, "RLF1", 4);
  // Rows from the top: 3, 2, 1 (the bottom row holds 1).
  WriteRelief("RELAR0.TMR", h,
              {std::vector<int16_t>(10, 3), std::vector<int16_t>(10, 2),
               std::vector<int16_t>(10, 1)});
  chosenFile = Path("OUT.RLF");
  ExportRlfCommand();
  const std::string bytes = ReadFile("OUT.RLF");
  // 10 columns are padded to 16 cells, so the size is 128 + 3 rows x 16 cells x 2 bytes = 224.
  ASSERT_EQ(bytes.size(), 224u);
  TRlfHeader r{};
  std::memcpy(&r, bytes.data(), sizeof r);
  EXPECT_EQ(bytes.substr(0, 5), "\x04RLF1");
  EXPECT_EQ(+r.Rows, 3);
  EXPECT_EQ(+r.Columns, 10);
  EXPECT_EQ(+r.ColumnBlocks, 2);
  EXPECT_EQ(+r.CellBlocks, 1);
  EXPECT_EQ(+r.Height, 1.5f);
  EXPECT_EQ(+r.Width, 5.0f);
  EXPECT_EQ(+r.CellSize, 0.5f);
  EXPECT_EQ(+r.MinValue, 0);
  EXPECT_EQ(+r.MaxValue, 30);
  // The reciprocal of the height step: 1 / 0.02 = 50 units per mm.
  EXPECT_FLOAT_EQ(+r.UnitsPerMm, 50.0f);
  EXPECT_EQ(bytes.substr(37, 91), std::string(91, '\0'));
  // Rows keep their order, top row first. Each takes 32 bytes: ten cells with the row's value,
  // then six zeros.
  for (int row = 0; row < 3; ++row) {
    std::vector<int16_t> expected(16, 0);
    std::fill_n(expected.begin(), 10, int16_t(3 - row));
    EXPECT_EQ(bytes.substr(128 + 32 * size_t(row), 32), Cells16(expected)) << row;
  }
  // Different cell sizes: text 632, the same file with cell X.
  h.CellY = 0.4f;
  WriteRelief("RELAR0.TMR", h,
              {std::vector<int16_t>(10, 3), std::vector<int16_t>(10, 2),
               std::vector<int16_t>(10, 1)});
  chosenFile = Path("OUT2.RLF");
  const uint32_t boxes = testing::CountMessageBoxes([] { ExportRlfCommand(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Cell sizes differ!");
  EXPECT_EQ(ReadFile("OUT2.RLF"), bytes);
}

// Depths run from 0.5 to 4.5, a range of 4 mm, which takes 20000 counts of 0.0002 mm. A height is
// the deepest value minus the depth: 0.5 gives 4 / 0.0002 = 20000, 2.0 gives 2.5 / 0.0002 = 12500,
// and 4.5 gives 0.
TEST_F(ReliefExchangeTest, BffDepthsBecomeHeightsBelowTheDeepestValue) {
  WriteFile("G.BFF", Bff(3, 2, {0.5f, 1.0f, 2.0f, 4.5f, 0.5f, 1.5f}));
  chosenFile = Path("G.BFF");
  ImportBffCommand();
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(+h.HeightStep, 0.0002f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 20000);
  EXPECT_EQ(+h.CellX, 0.5f);
  EXPECT_EQ(+h.CellY, 0.25f);
  EXPECT_EQ(ReliefHeaderName(h), "From G.BFF");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3),
            (std::vector<std::vector<int16_t>>{{20000, 17500, 12500}, {0, 20000, 15000}}));

  // One value per stored row: the first row stays the top.
  WriteFile("D.BFF", Bff(1, 3, {1.0f, 2.0f, 3.0f}));
  // A range of 2 mm gets the finer step of 0.0001 mm, so depths 1, 2 and 3 again spread from 20000
  // down to 0.
  ReadBffFile(Path("D.BFF"), "D");
  EXPECT_EQ(RowsOf("RELAR0.TMR", 1), (std::vector<std::vector<int16_t>>{{20000}, {10000}, {0}}));

  // All values equal: nothing changes. Short or not finite: text 28.
  const std::string current = ReadFile("RELAR0.TMR"), backup = ReadFile("RELAR0.BAK");
  WriteFile("F.BFF", Bff(2, 1, {2.0f, 2.0f}));
  ReadBffFile(Path("F.BFF"), "F");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), current);
  // Four kinds of damage: three values where six are promised, a value that is not a number, a
  // header with zero columns, and a file shorter than its header.
  for (const std::string& damaged : std::vector<std::string>
       {Bff(3, 2, {1.0f, 2.0f, 3.0f}), Bff(2, 1, {1.0f, std::nanf("")}),
        Bff(0, 1, {1.0f, 2.0f}), std::string("short")}) {
    WriteFile("X.BFF", damaged);
    const uint32_t boxes =
        testing::CountMessageBoxes([&] { ReadBffFile(Path("X.BFF"), "X"); });
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(ReadFile("RELAR0.TMR"), current);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), backup);
  }
}

TEST_F(ReliefExchangeTest, BffImportThatFailsKeepsTheReliefItsBackupAndItsObjects) {
  // 100 x 100 values 0 and 1 mm: a relief of 20 128 bytes, which a file
  // limit of 10 000 bytes cannot take.
  std::vector<float> grid(100 * 100);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = float(i % 2);
  struct Case {
    const char* what;
    std::string file;
    rlim_t limit;  // 0: none
    bool escape;
    const char* message;
  };
  // In the second case both values are finite, but their distance of 6e38 is above the largest
  // float, about 3.4e38, and becomes infinite. The grid cases use the same good file, so the disk
  // limit or the Esc key alone makes them fail.
  const Case cases[] = {
      {"values run short", Bff(3, 2, {1.0f, 2.0f, 3.0f}), 0, false, "The file cannot be read!"},
      {"values further apart than a float holds", Bff(2, 1, {-3e38f, 3e38f}), 0, false,
       "The file cannot be read!"},
      {"full disk", Bff(100, 100, grid), 10000, false, "Error writing the file!"},
      {"Escape in the first rows", Bff(100, 100, grid), 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same relief, backup and object file, whatever the case before it
    // did.
    WritePlate("RELAR0.TMR");
    WriteFile("RELAR0.BAK", "backup");
    WriteFile("RO000004.TMR", "object 4");
    const std::string relief = ReadFile("RELAR0.TMR");
    WriteFile("X.BFF", c.file);
    chosenFile = Path("X.BFF");
    // Every box answered as it shows (the import looks for Esc after each
    // row); the Escape case types Esc first and confirms the abort.
    testing::UseInput(c.escape
                          ? std::make_unique<testing::AnswerEachBox>('J', testing::KeyStrokeOf("Esc"))
                          : std::make_unique<testing::AnswerEachBox>('\r'));
    const uint32_t before = LastMessageBox().shownCount;
    {
      // Held by pointer because some cases run without a limit. It ends with the block, before the
      // checks.
      std::unique_ptr<testing::FileSizeLimit> limit;
      if (c.limit != 0) limit = std::make_unique<testing::FileSizeLimit>(c.limit);
      ImportBffCommand();
    }
    // Exactly one box in each case. For Escape it is the question whether to abort, whose text is
    // not compared.
    EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
    if (c.message != nullptr) {
      EXPECT_EQ(LastMessageBox().text, c.message);
    }
    EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), "backup");
    EXPECT_EQ(ReadFile("RO000004.TMR"), "object 4");
    EXPECT_EQ(testing::FilesBeginning(Path(""), "RELAR0"),
              (std::vector<std::string>{"RELAR0.BAK", "RELAR0.TMR"}));
    EXPECT_FALSE(Exists("RELNEU.TMP"));
    // Clears an error code that a failed case may have left, so it cannot reach the next one.
    PendingErrorCode = 0;
  }
}

// In a run of equal heights just the first and the last point are written, since a straight line
// joins them. The row 0, 0, 0, 4, 4 gives X0, X2, X3 and X4, and the flat row gives X0 and X4. The
// top row comes first, at Y = 1 x 2 mm. Heights are counts times 0.5, so 4 becomes Z2.
TEST_F(ReliefExchangeTest, IsoPointsKeepTheEndsOfEqualHeights) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 5, 0, 4, 1.0f, 2.0f, 0.5f, 0, 0, 0, "Iso");
  WriteRelief("RELAR0.TMR", h, {{0, 0, 0, 4, 4}, {2, 2, 2, 2, 2}});
  chosenFile = Path("P.ISO");
  ExportIsoCommand();
  const std::string text = ReadFile("P.ISO");
  const size_t points = text.find("G0 X0 Y2 Z0\r\n");
  // Stops here if the text is missing, because substr with npos as its start would throw.
  ASSERT_NE(points, std::string::npos) << text;
  EXPECT_EQ(text.substr(points),
            "G0 X0 Y2 Z0\r\nG1 X0 Y2 Z0\r\nX2 Y2 Z0\r\nX3 Y2 Z2\r\nX4 Y2 Z2\r\n"
            "G0 X0 Y0 Z0\r\nG1 X0 Y0 Z1\r\nX4 Y0 Z1\r\n");
  EXPECT_EQ(text.substr(0, 1), "(");
  EXPECT_NE(text.find("\r\n(Iso)\r\n"), std::string::npos);
  // A row 1, 1, 2, 2 keeps column 1 until column 2 comes.
  FillReliefHeader(h, 1, 4, 0, 4, 1.0f, 1.0f, 1.0f, 0, 0, 0, "");
  WriteRelief("RELAR0.TMR", h, {{1, 1, 2, 2}});
  // Calls the writer directly with both names, so no dialog takes part.
  WriteIsoPointFile(CurrentReliefName(), Path("Q.ISO"));
  const std::string q = ReadFile("Q.ISO");
  EXPECT_EQ(q.substr(q.find("G0 ")),
            "G0 X0 Y0 Z0\r\nG1 X0 Y0 Z1\r\nX1 Y0 Z1\r\nX2 Y0 Z2\r\nX3 Y0 Z2\r\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
