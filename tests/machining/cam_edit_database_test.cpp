/*
 * Stores the settings of CAM edits in a database file, ties them to blocks of a path file and
 * reads them back as raw bytes and as report text. The source contours are first copied under a
 * free numbered name; the stored entry then yields its byte position, and the link writes that
 * position into the block's header. A search of the path file recovers the position for reading or
 * reporting. Because the link lives in the path file, it outlasts a cleared database, and readers
 * must cope with positions that no longer lead to an entry.
 */
#include "machining/cam_edit_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;
using testing::GetRecords;
using testing::PutRecords;
using testing::Records;

class CamEditDatabaseTest : public testing::ToolTableFolder {
 protected:
  // The report shows the words of the shipped texts.
  void SetUp() override {
    ToolTableFolder::SetUp();
    testing::OpenShippedTexts();
  }
  // A path file of two blocks: headers at records 0 and 14.
  void WritePathFile() {
    TToolRec tool = testing::MakeTool({"T", 1, 0.1f, 0, 0, 2, 0.5f});
    TElementFileHeader h;
    BuildElementFileHeader(0, tool, h, KindBits(kKindContour));
    // Twelve header records, one drawn point and header record 12 make 14 records, which puts the
    // second header at index 14.
    Records r(h.Records, h.Records + 12);
    r.push_back(testing::Draw(1, 1));
    r.push_back(h.Records[12]);
    r.insert(r.end(), h.Records, h.Records + 12);
    r.push_back(h.Records[12]);
    PutRecords("PLayer1.TMP", r);
  }
  // In order: mirror depth, layer depth, division, plunge angle, path by path, total depth and
  // number of layers, where 1.5 / 0.25 = 6.
  TDepthLayerEditRec layers_{0.5f, 0.25f, 2, 20.0f, 'N', 1.5f, 6};
  std::string Report(int32_t position) {
    // The box count is not needed here; the wrapper runs the report, and its text is then taken
    // from the last box.
    CountMessageBoxes([&] { ShowEditEntryReport(position); });
    return LastMessageBox().text;
  }
};

TEST_F(CamEditDatabaseTest, StoreLinkFindAndReadRoundTrip) {
  EnsureEditDatabase();
  ASSERT_TRUE(Exists(kEditDatabaseName));
  WriteFile("Layer0.TMP", "source contours");
  std::string copy;
  NextSourceCopyName(copy);
  EXPECT_EQ(copy, "CAMEdQDat001.TMP");
  CopyFileWhole("Layer0.TMP", copy);
  EXPECT_EQ(ReadFile(copy), "source contours");
  // Asking for a name reserves nothing: 002 comes up only because the copy to 001 now exists.
  NextSourceCopyName(copy);
  EXPECT_EQ(copy, "CAMEdQDat002.TMP");
  CopyFileWhole("Layer0.TMP", copy);

  int32_t first = -1, second = -1;
  StoreEditEntry(first, kEditKindDepthLayers, "CAMEdQDat001.TMP", true, sizeof layers_, &layers_);
  uint8_t section32[kContourMillingEditBytes] = {};
  section32[0] = 12;  // tool 12
  section32[6] = 2;   // 2D+3D
  section32[8] = 1;   // raised
  section32[10] = 2;  // conventional
  StoreEditEntry(second, kEditKindContourMilling, "CAMEdQDat002.TMP", true,
                 kContourMillingEditBytes, section32);
  EXPECT_EQ(first, 0);
  // Positions are byte offsets. An entry is a 49-byte head plus its data, 23 bytes for the depth
  // layers and 71 for contour milling, so the second starts at 72 and the file ends at 192.
  EXPECT_EQ(second, 49 + 23);
  EXPECT_EQ(ReadFile(kEditDatabaseName).size(), size_t(49 + 23 + 49 + 71));

  WritePathFile();
  // Linked in reverse order to show that each link changes only the block whose header index is
  // given.
  LinkEditEntry("PLayer1.TMP", 14, second);
  LinkEditEntry("PLayer1.TMP", 0, first);
  const Records r = GetRecords("PLayer1.TMP");
  // The link is the Y of record 5 of a header, holding the position plus 100: 0 becomes 100 at
  // index 5, and 72 becomes 172 at index 14 + 5 = 19.
  EXPECT_FLOAT_EQ(float(r[5].Y), 100.0f);
  EXPECT_FLOAT_EQ(float(r[19].Y), 172.0f);
  int32_t position = 0;
  FindEditEntry("PLayer1.TMP", 0, position);
  EXPECT_EQ(position, first);
  // The search runs forward from the given record. Index 6 is past the first link, so the second
  // block's is found; from 20 on there is none, which gives -1.
  FindEditEntry("PLayer1.TMP", 6, position);
  EXPECT_EQ(position, second);
  FindEditEntry("PLayer1.TMP", 20, position);
  EXPECT_EQ(position, -1);

  int32_t kind = 0, length = 0;
  std::string name;
  uint8_t data[100] = {};
  ReadEditEntry(second, kind, name, length, data, sizeof data, 40);
  EXPECT_EQ(kind, kEditKindContourMilling);
  EXPECT_EQ(name, "CAMEdQDat002.TMP");
  EXPECT_EQ(length, kContourMillingEditBytes);
  EXPECT_EQ(std::memcmp(data, section32, sizeof section32), 0);

  EXPECT_EQ(Report(first),
            "*** Depth layers ***\r\nTotal depth\t= 1.5\r\nLayer depth\t= 0.25\r\n"
            "Number of layers\t= 6\r\nPlunge angle\t= 20\r\nDivision\t= Full layers and rest\r\n"
            "Path by path\t= No\r\nMirror depth\t= 0.5");
  EXPECT_EQ(Report(second),
            "*** Contour milling ***\r\nTool\t= 12\r\nCorrection side\t= raised\r\n"
            "Correction method\t= 2D+3D\r\nMilling direction\t= Convent.");
}

TEST_F(CamEditDatabaseTest, AfterTheCleanUpTheLinkStaysButTheReportHasNoData) {
  WriteFile("Layer0.TMP", "source");
  std::string copy;
  NextSourceCopyName(copy);
  CopyFileWhole("Layer0.TMP", copy);
  int32_t position = -1;
  StoreEditEntry(position, kEditKindDepthLayers, copy, true, sizeof layers_, &layers_);
  WritePathFile();
  LinkEditEntry("PLayer1.TMP", 0, position);
  // Contains the work-file prefix but neither starts with it nor ends in .TMP, so the clean-up
  // must leave it.
  WriteFile("keepCAMEdQDat.TXT", "not a work file");

  ClearEditDatabase();
  EXPECT_FALSE(Exists(copy));
  EXPECT_TRUE(Exists("keepCAMEdQDat.TXT"));
  EXPECT_EQ(ReadFile(kEditDatabaseName), "");
  int32_t found = -2;
  FindEditEntry("PLayer1.TMP", 0, found);
  EXPECT_EQ(found, position);
  // Starting values other than the expected ones show that a failed read resets kind, name and
  // length.
  int32_t kind = 7, length = 7;
  std::string name = "x";
  uint8_t data[64];
  ReadEditEntry(found, kind, name, length, data, sizeof data, 40);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Report(found), "No data!");
  EXPECT_EQ(Report(-1), "No data!");
}

TEST_F(CamEditDatabaseTest, DamagedEntriesReadAsNoData) {
  WriteFile("CAMEdQDat001.TMP", "copy");
  int32_t position = -1;
  // A stored length larger than the caller's buffer, and one past the file.
  StoreEditEntry(position, kEditKindContourMilling, "CAMEdQDat001.TMP", true, 71,
                 std::vector<uint8_t>(71, 1).data());
  std::string db = ReadFile(kEditDatabaseName);
  int32_t kind = 0, length = 0;
  std::string name;
  uint8_t small[16] = {};
  // The 71 stored bytes do not fit the 16-byte buffer, so the entry is refused as a whole instead
  // of being cut.
  ReadEditEntry(position, kind, name, length, small, sizeof small, 40);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(length, 0);
  db[0] = '\x7F';  // length 127 with only 71 data bytes behind
  WriteFile(kEditDatabaseName, db);
  uint8_t big[256] = {};
  // 127 bytes would fit this buffer, so here it is the end of the file that rules the entry out.
  ReadEditEntry(position, kind, name, length, big, sizeof big, 40);
  EXPECT_EQ(kind, 0);
  WriteFile(kEditDatabaseName, db.substr(0, 30));  // a short head
  ReadEditEntry(position, kind, name, length, big, sizeof big, 40);
  EXPECT_EQ(kind, 0);

  // Depth-layer paths carry -1.0: no entry.
  Records r = {MakeElementRec(151, 0, -1.0f, 0)};
  PutRecords("P.TMP", r);
  int32_t found = 0;
  FindEditEntry("P.TMP", 0, found);
  // The search takes off the offset of 100 without checking the sign: -1 - 100 = -101. Callers
  // must therefore treat any negative position as no entry, not just -1.
  EXPECT_EQ(found, -101);
  EXPECT_EQ(Report(found), "No data!");
}

TEST_F(CamEditDatabaseTest, SourceCopyNamesTakeTheLowestFreeNumber) {
  for (const char* n : {"CAMEdQDat001.TMP", "CAMEdQDat002.TMP", "CAMEdQDat004.TMP"}) WriteFile(n, "x");
  std::string name;
  NextSourceCopyName(name);
  EXPECT_EQ(name, "CAMEdQDat003.TMP");
  // Takes up all 999 numbers, including the gap at 003.
  for (int i = 1; i <= 999; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "CAMEdQDat%03d.TMP", i);
    WriteFile(n, "x");
  }
  name = "kept";
  NextSourceCopyName(name);
  // With no number free the name is left as it was, so the caller gets no other sign of the
  // failure.
  EXPECT_EQ(name, "kept");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
