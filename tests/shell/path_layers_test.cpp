/*
 * Checks the temporary files of the path layers: their names, their deletion by number, and the
 * header records that describe a tool. The header tests build a tool record with ToolNamed, let
 * WriteVectorHeader turn it into records in memory, and then read fields back or compare the
 * records with the bytes of a newly created file. Failures show in the globals ReliefState and
 * PendingErrorCode and in the log, so the tests look there as well as at the files.
 */
#include "shell/path_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "foundation/silent_files.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PathLayersTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // A failed file creation leaves a value above 0 in this global, which would otherwise carry
    // over into a later test that expects 0.
    ReliefState = 0;
  }
  void TearDown() override {
    ReliefState = 0;
    TempProgramFolder::TearDown();
  }
};

// Builds a tool whose name is stored as a length byte followed by at most 40 characters; a longer
// name is cut. The record is zeroed before InitToolRec so that bytes nobody sets are 0 instead of
// leftover stack contents.
TToolRec ToolNamed(const std::string& name) {
  TToolRec tool;
  std::memset(&tool, 0, sizeof tool);
  InitToolRec(tool, 3);
  const size_t n = std::min<size_t>(name.size(), 40);
  tool.Name[0] = uint8_t(n);
  std::memcpy(tool.Name + 1, name.data(), n);
  return tool;
}

// The ten name characters of a name record, after checking its short-string
// frame (length byte 11, a zero where an eleventh character would stand).
std::string NamePiece(const TElementRec& r) {
  // The short string starts one byte into the record, so bytes[0] is its length and bytes[1] to
  // bytes[10] are the ten characters.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r) + 1;
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[11], 0);
  return std::string(reinterpret_cast<const char*>(bytes + 1), 10);
}

TEST_F(PathLayersTest, FileNamesAreBareAndUnpadded) {
  EXPECT_EQ(PathLayerFileName(0), "PLayer0.TMP");
  EXPECT_EQ(PathLayerFileName(7), "PLayer7.TMP");
  EXPECT_EQ(PathLayerFileName(11), "PLayer11.TMP");
}

TEST_F(PathLayersTest, DeleteRemovesOnlyTheLayersFromTheFirstToEleven) {
  // Layer 12 is written too, one past the last number the deletion reaches. Starting at 5, files 5
  // to 11 go, while 0 to 4 and 12 stay.
  for (int n = 0; n <= 12; ++n) WriteFile(PathLayerFileName(n), "x");
  DeletePathLayerFiles(5);
  for (int n = 0; n <= 12; ++n) EXPECT_EQ(Exists(PathLayerFileName(n)), n < 5 || n == 12) << n;
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(PathLayersTest, DeleteFromTwelveDeletesNothingAndMissingFilesAreNoError) {
  for (int n = 0; n <= 12; ++n) WriteFile(PathLayerFileName(n), "x");
  DeletePathLayerFiles(12);
  for (int n = 0; n <= 12; ++n) EXPECT_TRUE(Exists(PathLayerFileName(n))) << n;
  // Empties the folder so that the next call, starting at 0, meets only names without a file.
  for (int n = 0; n <= 12; ++n) std::remove(Path(PathLayerFileName(n)).c_str());
  DeletePathLayerFiles(0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(PathLayersTest, HeaderRecordsCarryTheToolValues) {
  TToolRec tool = ToolNamed("V60");
  tool.ShaftRadius = 3.0f;
  tool.TipRadius = 0.1f;
  tool.FlankAngle = 30.0f;
  tool.BallRadius = 0.5f;
  tool.PlungeFeed = 12.0f;
  tool.FeedXY = 40.0f;
  tool.PlungeDepth = 1.5f;
  tool.ClearanceHeight = 5.0f;
  tool.SpindleSpeed = 18000.0f;
  tool.ToolLife = 900.0f;
  tool.Station = 7;
  tool.Colour = 4;
  TElementFileHeader h;
  WriteVectorHeader(123, tool, h, 12.5f);
  const uint8_t ops[13] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157, 9};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(h.Records[i].Op, ops[i]) << i;
  EXPECT_EQ(ElementRecRawZ(h.Records[0]), 1);
  EXPECT_EQ(float(h.Records[0].X), 0.0f);
  EXPECT_EQ(float(h.Records[2].X), 1.0f);
  EXPECT_EQ(float(h.Records[3].X), 1.0f);
  // The first argument of WriteVectorHeader arrives in Z as an integer, so it is read raw and not
  // as a float.
  EXPECT_EQ(ElementRecRawZ(h.Records[3]), 123);
  EXPECT_EQ(float(h.Records[4].X), 3.0f);
  EXPECT_EQ(float(h.Records[4].Y), 0.1f);
  EXPECT_EQ(float(h.Records[4].Z), 30.0f);
  EXPECT_EQ(float(h.Records[5].X), 0.5f);
  EXPECT_EQ(uint32_t(ElementRecRawZ(h.Records[5])), DosColourToRGB(4));
  // This value comes from the last argument of WriteVectorHeader, not from the tool.
  EXPECT_EQ(float(h.Records[9].X), 12.5f);
  EXPECT_EQ(float(h.Records[9].Z), 12.0f);
  EXPECT_EQ(float(h.Records[10].X), 40.0f);
  EXPECT_EQ(float(h.Records[10].Y), 1.5f);
  EXPECT_EQ(float(h.Records[10].Z), 5.0f);
  EXPECT_EQ(float(h.Records[11].X), 18000.0f);
  EXPECT_EQ(float(h.Records[11].Y), 900.0f);
  EXPECT_EQ(float(h.Records[11].Z), 7.0f);
  for (int i : {8, 12}) {
    EXPECT_EQ(float(h.Records[i].X), 0.0f);
    EXPECT_EQ(float(h.Records[i].Y), 0.0f);
    EXPECT_EQ(float(h.Records[i].Z), 0.0f);
  }
}

TEST_F(PathLayersTest, ToolNameIsSplitIntoTwoPaddedPieces) {
  const struct {
    std::string name, first, second;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJ", "KLMNOPQRST"},  // 21-25 dropped
      {"Ball", "Ball      ", "          "},
      {"", "          ", "          "},
      {"ABCDEFGHIJ", "ABCDEFGHIJ", "          "},
  };
  for (const auto& c : cases) {
    TElementFileHeader h;
    WriteVectorHeader(0, ToolNamed(c.name), h, 40.0f);
    EXPECT_EQ(NamePiece(h.Records[6]), c.first) << c.name;
    EXPECT_EQ(NamePiece(h.Records[7]), c.second) << c.name;
  }
}

TEST_F(PathLayersTest, AnOverlongNameLengthByteReadsNoFurtherThanTheName) {
  TToolRec tool = ToolNamed("Cutter");
  tool.Name[0] = 255;  // hostile: longer than the 40 characters the record holds
  TElementFileHeader h;
  WriteVectorHeader(0, tool, h, 40.0f);
  // Only the six characters of the name are compared; what fills the other four places is left
  // open.
  EXPECT_EQ(NamePiece(h.Records[6]).substr(0, 6), "Cutter");
}

TEST_F(PathLayersTest, NewFileHoldsTwelveRecordsWithRasterKind) {
  const TToolRec tool = ToolNamed("Engraver");
  NewElementFileWithHeader(tool, 9, "PLayer2.TMP");
  const std::string bytes = ReadFile("PLayer2.TMP");
  // The header in memory has 13 records, but the file holds just the first twelve, without the
  // last one with op 9.
  ASSERT_EQ(bytes.size(), 12 * kElementRecSize);
  TElementFileHeader expected;
  WriteVectorHeader(9, tool, expected, 40.0f);
  EXPECT_EQ(std::memcmp(bytes.data(), expected.Records, bytes.size()), 0);
  EXPECT_EQ(ReliefState, 0);
}

TEST_F(PathLayersTest, AFileThatCannotBeCreatedOnlySetsTheReliefState) {
  // The folder in this path does not exist, so the creation fails. The caller learns of it through
  // ReliefState alone: no error is left pending and nothing is logged.
  NewElementFileWithHeader(ToolNamed("T"), 1, "missing-folder/PLayer0.TMP");
  EXPECT_GT(ReliefState, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(Log(), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
