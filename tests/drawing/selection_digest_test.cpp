// The stamps of the selection's bytes: their values (FNV-1a, which marks
// on disk hold) whatever the length and the block the reads are cut in; a
// stamp taken once is not taken again while its file stands unchanged, and
// never outlives a change; so a command of the session reads the selection
// to digest it at most once.
#include "drawing/selection_mark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "platform/files.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

class SelectionDigestTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    HighestLayer = 2;
    CurrentLayer = 0;
    SelectionActive = 0;
  }
  void TearDown() override {
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    SilentProgramFolder::TearDown();
  }

  TBytesStamp Stamp(const std::string& name, int64_t from, int64_t size) const {
    TBytesStamp stamp;
    EXPECT_TRUE(StampBytesAt(Path(name), from, size, stamp)) << name;
    return stamp;
  }
};

// Digests worked out apart from the program (FNV-1a, 64 bits); the long
// file holds byte i % 251 at i, 3,000,000 bytes, read in blocks of a
// megabyte.
TEST_F(SelectionDigestTest, StampsHoldTheirValuesForEveryLengthAndStart) {
  WriteFile("FOOBAR.TMP", "foobar");
  std::string bytes(3000000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  WriteFile("LONG.TMP", bytes);
  WriteFile("EMPTY.TMP", "");
  struct Case {
    const char* name;
    int64_t from, size;
    TBytesStamp want;
  };
  const Case cases[] = {
      {"EMPTY.TMP", 0, -1, {0, 0xcbf29ce484222325ull}},
      {"FOOBAR.TMP", 0, -1, {6, 0x85944171f73967e8ull}},
      {"FOOBAR.TMP", 0, 3, {3, 0xdcb27518fed9d577ull}},
      {"FOOBAR.TMP", 3, 3, {3, 0x003934191339461aull}},
      {"FOOBAR.TMP", 3, -1, {3, 0x003934191339461aull}},
      {"LONG.TMP", 0, -1, {3000000, 0x6b042a7baaee6545ull}},
      {"LONG.TMP", 0, 2100000, {2100000, 0xac7c90c4b4deaac8ull}},
      {"LONG.TMP", 1048570, 1001021, {1001021, 0x5c2a28ab49fe3702ull}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from));
    // Twice: read, then as known.
    EXPECT_EQ(Stamp(c.name, c.from, c.size), c.want);
    EXPECT_EQ(Stamp(c.name, c.from, c.size), c.want);
  }
  TBytesStamp stamp;
  EXPECT_FALSE(StampBytesAt(Path("FOOBAR.TMP"), 0, 7, stamp));
  EXPECT_FALSE(StampBytesAt(Path("FOOBAR.TMP"), 4, 3, stamp));
  EXPECT_FALSE(StampBytesAt(Path("MISSING.TMP"), 0, -1, stamp));
  EXPECT_FALSE(StampBytesAt(Path("FOOBAR.TMP"), -1, 2, stamp));
}

// A known stamp stands for its file only while the file holds those bytes:
// a change through the file layer, a change behind its back of the same
// length, a file renamed over it, each gives the new bytes' stamp.
TEST_F(SelectionDigestTest, AKnownStampNeverOutlivesAChangeOfItsFile) {
  const std::string file = Path("A.TMP");
  WriteFile("A.TMP", "foobar");
  TBytesStamp stamp;
  ASSERT_TRUE(StampLeadingBytes(file, -1, stamp));
  const uint64_t read = FileDigestsMade();
  ASSERT_TRUE(StampLeadingBytes(file, -1, stamp));
  EXPECT_EQ(FileDigestsMade(), read) << "an unchanged file is read again";

  // The first byte rewritten in place through the file layer.
  {
    TFileVar f;
    Assign(f, file);
    Reset(f, 1, 2);
    ASSERT_TRUE(f.IsOpen());
    Seek(f, 0);
    const char a = 'a';
    uint16_t written = 0;
    BlockWrite(f, &a, 1, written);
    ASSERT_EQ(written, 1);
    Close(f);
  }
  ASSERT_TRUE(StampLeadingBytes(file, -1, stamp));
  EXPECT_EQ(stamp, (TBytesStamp{6, 0x00632d87e6ced0d3ull}));  // "aoobar"

  // Written again by another program, the same length.
  WriteFile("A.TMP", "foobar");
  ASSERT_TRUE(StampLeadingBytes(file, -1, stamp));
  EXPECT_EQ(stamp, (TBytesStamp{6, 0x85944171f73967e8ull}));

  // Another file, stamped, renamed over it: its stamp goes with it, unread.
  WriteFile("B.TMP", "a");
  ASSERT_TRUE(StampLeadingBytes(Path("B.TMP"), -1, stamp));
  RenameWorkFile(Path("B.TMP"), file);
  const uint64_t renamed = FileDigestsMade();
  ASSERT_TRUE(StampLeadingBytes(file, -1, stamp));
  EXPECT_EQ(stamp, (TBytesStamp{1, 0xaf63dc4c8601ec8cull}));
  EXPECT_EQ(FileDigestsMade(), renamed);
}

// Select all of a layer of more than two copy blocks, a transform of the
// selection and what the dispatcher does after it, the give-back: each
// reads the selection's bytes to digest them at most once.
TEST_F(SelectionDigestTest, SelectAllATransformAndTheGiveBackDigestTheSelectionAtMostOnceEach) {
  testing::Records polygon{Move(75, 55)};
  for (int i = 1; i < 12000; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / 12000;
    polygon.push_back(Draw(float(55 + 20 * std::cos(a)), float(55 + 20 * std::sin(a))));
  }
  polygon.push_back(Draw(75, 55));
  std::string layer0;
  LayerFileName(0, layer0);
  testing::PutRecords(layer0, polygon);
  for (int16_t n = 1; n <= HighestLayer; ++n) {
    std::string name;
    LayerFileName(n, name);
    testing::PutRecords(name, {});
  }
  testing::PutRecords(SelectionFilePath(), {});

  uint64_t before = FileDigestsMade();
  SelectAll();
  EXPECT_LE(FileDigestsMade() - before, 1u) << "select all";
  ASSERT_EQ(testing::GetRecords(SelectionFilePath()).size(), polygon.size());

  before = FileDigestsMade();
  ASSERT_TRUE(RotateElementFile(SelectionFilePath(), TProfilePointRec{1, 55, 55}, 0.5f));
  KeepSelectionMarkCurrent();
  EXPECT_LE(FileDigestsMade() - before, 1u) << "a transform";
  // The mark holds the turned bytes: read again from the disk, they match.
  TSelectionMark mark;
  ASSERT_TRUE(ReadSelectionMark(mark));
  platform::TFileStamp file;
  ASSERT_TRUE(platform::GetFileStamp(SelectionFilePath(), file));
  const TBytesStamp onDisk{file.Size, file.Digest};
  EXPECT_TRUE(mark.Selection == onDisk || mark.Rewritten == onDisk);

  before = FileDigestsMade();
  EXPECT_TRUE(Deselect());
  EXPECT_LE(FileDigestsMade() - before, 1u) << "the give-back";
  EXPECT_EQ(testing::GetRecords(layer0).size(), polygon.size());
  EXPECT_EQ(testing::GetRecords(SelectionFilePath()).size(), 0u);
}

// Stamps the writing routines take of the bytes they hold, never reading
// them back, are the stamps of the file: the mark each step leaves holds
// the selection's bytes as a read of the disk finds them. Select all into
// an empty selection; select all of another layer into the marked one (the
// stamp carried on from the selection's own); the selection replaced by
// records in memory.
TEST_F(SelectionDigestTest, StampsTakenWhileWritingAreThoseOfTheFileOnDisk) {
  const testing::Records square = {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)};
  const testing::Records line = {Move(20, 20), Draw(30, 25)};
  std::string layer0, layer1, layer2;
  LayerFileName(0, layer0);
  LayerFileName(1, layer1);
  LayerFileName(2, layer2);
  testing::PutRecords(layer0, square);
  testing::PutRecords(layer1, line);
  testing::PutRecords(layer2, {});
  testing::PutRecords(SelectionFilePath(), {});
  auto expectMarkOfTheDisk = [](const char* step, size_t records) {
    SCOPED_TRACE(step);
    KeepSelectionMarkCurrent();
    platform::TFileStamp file;
    ASSERT_TRUE(platform::GetFileStamp(SelectionFilePath(), file));
    EXPECT_EQ(file.Size, int64_t(records * kElementRecSize));
    TSelectionMark mark;
    ASSERT_TRUE(ReadSelectionMark(mark));
    EXPECT_EQ(mark.Selection, (TBytesStamp{file.Size, file.Digest}));
    EXPECT_EQ(mark.Rewritten, TBytesStamp{});
  };

  SelectAll();
  expectMarkOfTheDisk("select all", square.size());

  CurrentLayer = 1;
  SelectAll();
  expectMarkOfTheDisk("select all of a second layer", square.size() + line.size());

  testing::Records moved = square;
  moved.insert(moved.end(), line.begin(), line.end());
  for (TElementRec& r : moved) r.X += 5;
  ASSERT_TRUE(ReplaceElementRecords(SelectionFilePath(), moved.data(), moved.size()));
  expectMarkOfTheDisk("the selection replaced", moved.size());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
