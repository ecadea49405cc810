#include "relief/exchange/scanner_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The "**" line ends the keys and the numbers follow it, so a test varies the keys and the data
// separately.
std::string ScanFile(const std::string& keys, const std::string& data) {
  return "Date=01.02.2020\r\nFileType=ASCIIFile\r\nScanX=3\r\n" + keys + "**\r\n" + data;
}

class ScannerFilesTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    ResetReliefFileRoutines();
    // Put in after the reset, which could otherwise undo it. The extension arrives with its dot,
    // so an import logs ".DAT/0" and an export ".DAT/1".
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string& ext,
                                                 uint8_t, uint8_t mode, std::string& name) {
      asked.push_back(ext + "/" + std::to_string(mode));
      name = chosen;
    };
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  // Takes the code and clears it, so that one damaged file's error is not still pending when the
  // next case runs.
  int32_t Import(const std::string& text) {
    WriteFile("scan.DAT", text);
    ImportScanDataFile(Path("scan.DAT"), Path("out.TMR"));
    const int32_t code = PendingErrorCode;
    PendingErrorCode = 0;
    return code;
  }
  std::string chosen;
  std::vector<std::string> asked;
};

TEST_F(ScannerFilesTest, DistancesBecomeCountsOfTheFullRange) {
  // 4 mm over 32767: the step for 4 mm is 0.0002, so 32767 is 20000 counts.
  ASSERT_EQ(Import(ScanFile("ScanXStep=0.25\r\nScanYStep=0.5\r\nFullRange=4000\r\n"
                            "NumberDataLines=1\r\nNumberDataInLine=3\r\n",
                            "0 / 50\r\n\r\nno number here\r\n16384\n32767 / 50\r\n")),
            0);
  const TReliefHeader h = HeaderOf("out.TMR");
  EXPECT_EQ(h.Rows, 1);
  EXPECT_EQ(h.Columns, 3);
  EXPECT_EQ(h.MinHeight, 0);
  // FullRange counts in thousandths of a millimetre: 4000 is 4 mm, and 4 / 0.0002 = 20000.
  EXPECT_EQ(h.MaxHeight, 20000);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0002f);
  EXPECT_FLOAT_EQ(h.MaxZ, 4.0f);
  EXPECT_FLOAT_EQ(h.CellX, 0.25f);
  EXPECT_FLOAT_EQ(h.CellY, 0.5f);
  // 16384 / 32767 x 20000 = 10000.3, stored as 10000. The empty line and the one without a number
  // take up no cell, and what follows the slash is ignored.
  EXPECT_EQ(RowsOf("out.TMR", 3), (std::vector<std::vector<int16_t>>{{0, 10000, 20000}}));

  // The command mirrors in Z: the nearest point is the highest cell.
  // The old relief's object files go with it.
  chosen = Path("scan.DAT");
  WriteFile("RO1.TMR", "object one");
  ImportScanDataCommand();
  EXPECT_EQ(asked, (std::vector<std::string>{".DAT/0"}));
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (std::vector<std::vector<int16_t>>{{20000, 10000, 0}}));
  EXPECT_FALSE(std::filesystem::exists(Path("RO1.TMR")));
}

TEST_F(ScannerFilesTest, DamagedFilesGiveTheirCodes) {
  // Asks for 2 x 2 values. It has no step keys, and the short-data case still gets as far as code
  // 1: a step may be absent, but not empty or, like 1E39, beyond the range of a float.
  const std::string good = "FullRange=4000\r\nNumberDataLines=2\r\nNumberDataInLine=2\r\n";
  struct Case {
    std::string text;
    int32_t code;
  };
  // Code 3 goes with keys that are missing or unusable, 1 with data that ends early (three numbers
  // for four cells), 2 with text that has no scan keys at all.
  const std::vector<Case> cases = {
      {ScanFile("FullRange=0.005\r\nNumberDataLines=1\r\nNumberDataInLine=1\r\n", "1\r\n"), 3},
      {ScanFile("FullRange=1000000\r\nNumberDataLines=1\r\nNumberDataInLine=1\r\n", "1\r\n"), 3},
      {ScanFile("FullRange=4000\r\nNumberDataLines=1\r\nNumberDataInLine=40000\r\n", "1\r\n"), 3},
      // 20000 x 30000 cells of 2 bytes pass 1 GiB.
      {ScanFile("FullRange=4000\r\nNumberDataLines=20000\r\nNumberDataInLine=30000\r\n", ""), 3},
      {ScanFile("FullRange=nan\r\nNumberDataLines=1\r\nNumberDataInLine=1\r\n", "1\r\n"), 3},
      {ScanFile("ScanXStep=1E39\r\n" + good, "1\r\n2\r\n3\r\n4\r\n"), 3},
      {ScanFile("ScanXStep=\r\n" + good, "1\r\n2\r\n3\r\n4\r\n"), 3},
      {ScanFile("NumberDataLines=1\r\nNumberDataInLine=1\r\n", "1\r\n"), 3},  // no full range
      {ScanFile(good, "1\r\n2\r\n3\r\n"), 1},
      {"X", 2},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Import(cases[i].text), cases[i].code) << i;
  // Called directly, because Import would first write the file that has to be missing.
  ImportScanDataFile(Path("missing.DAT"), Path("out.TMR"));
  EXPECT_EQ(PendingErrorCode, 1001);
  PendingErrorCode = 0;
}

TEST_F(ScannerFilesTest, FailedImportKeepsThePreviousReliefCurrent) {
  WritePlate("RELAR0.TMR");
  WriteFile("RO1.TMR", "object one");
  const std::string plate = ReadFile("RELAR0.TMR");
  testing::OpenShippedTexts();  // the message in the words shown
  // Both files fail on their keys, with code 3 in the test above.
  for (const char* keys : {"FullRange=0.005\r\nNumberDataLines=1\r\nNumberDataInLine=1\r\n",
                           "FullRange=4000\r\nNumberDataLines=1\r\nNumberDataInLine=40000\r\n"}) {
    WriteFile("bad.DAT", ScanFile(keys, "1\r\n"));
    chosen = Path("bad.DAT");
    EXPECT_EQ(testing::CountMessageBoxes([] { ImportScanDataCommand(); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "Import failed!");
    // The command reports the error itself and clears it, where ImportScanDataFile leaves it
    // pending.
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
    // A successful import deletes this object file, so a failed one must not have got as far as
    // that.
    EXPECT_EQ(ReadFile("RO1.TMR"), "object one");
  }
}

TEST_F(ScannerFilesTest, ExportWritesTheKeysInOrderAndReadsBack) {
  // Three rows of four columns, heights 0 to 4 in steps of 0.5 mm: a 2 mm range, hence
  // FullRange=2000. ScanX is 4 x 0.25 and ScanY 3 x 0.5.
  TReliefHeader h = Header16(3, 4, 0, 4, 0.5f);
  h.CellX = 0.25f;
  h.CellY = 0.5f;
  WriteRelief("RELAR0.TMR", h, {{0, 1, 2, 4}, {1, 1, 1, 1}, {4, 0, 0, 0}});
  chosen = Path("exp.DAT");
  ExportScanDataCommand();
  EXPECT_EQ(asked, (std::vector<std::string>{".DAT/1"}));
  const std::string text = ReadFile("exp.DAT");
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // 27 key lines, then one line for each of the 3 x 4 cells.
  ASSERT_EQ(lines.size(), 27u + 12u);
  const std::vector<std::string> keys = {
      "Date=", "Time=", "FileType=ASCIIFile", "Info1=filtered", "Info2=minintensity 1",
      "Info3=0", "SavedData=10010000", "PositionData=False", "SeperationChar=/",
      "DataType=IntegerData", "ScanX=1.0000", "ScanY=1.5000", "ScanXStep=0.2500",
      "ScanYStep=0.5000", "ScanMinDistVal=0.0000", "ScanMaxDistVal=2000.0000", "SampleRate=100",
      "Average=1", "FullRange=2000", "VisibleDataRow=0", "NumberDataLines=3",
      "NumberDataInLine=4", "InvalidData=0", "Mirror=0", "Flip=1", "Rotate=0", "**"};
  // Only "Date=" and "Time=" are five characters long. Their values come from the clock, so just
  // the key is compared; the other lines must match whole.
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, keys[i].size() == 5 ? 5 : std::string::npos), keys[i]) << i;
  EXPECT_EQ(lines[0].size(), 15u);  // Date=dd.mm.yyyy
  EXPECT_EQ(lines[1].size(), 13u);  // Time=hh:mm:ss
  // Mirrored in Z (4 - h), full range 4 x 0.5 mm: k = 0.5 / 2 x 32767.
  EXPECT_EQ(lines[27], "32767 / 50");
  // Height 1 mirrors to 3, and 1.5 / 2 x 32767 = 24575.25.
  EXPECT_EQ(lines[28], "24575 / 50");
  EXPECT_EQ(lines[29], "16384 / 50");  // 16383.5, the half to even
  EXPECT_EQ(lines[30], "0 / 50");

  chosen = Path("exp.DAT");
  // Replaces RELAR0.TMR, so the sizes checked next come from the exported text and not from the
  // relief written above.
  ImportScanDataCommand();
  const TReliefHeader back = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(back.Rows, 3);
  EXPECT_EQ(back.Columns, 4);
  EXPECT_FLOAT_EQ(back.CellX, 0.25f);
  EXPECT_FLOAT_EQ(back.CellY, 0.5f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
