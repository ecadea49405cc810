// The new relief: the cell proposal, the header it writes, the centred
// mode, the fit question, the range kept in section 58, and the layer
// switch.
#include "relief/texture/new_relief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/held_aside.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/text_file.h"
#include "../construct/object_lifecycle_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::PutRecords;

class NewReliefTest : public testing::ObjectLifecycleFixture {
 protected:
  void SetUp() override {
    ObjectLifecycleFixture::SetUp();
    WorkArea = TBoxRec{{1, 0, 0}, {5, 400, 250}};
    NewReliefRoutines().RunForm = [this](const std::string&, TFieldDescArray& f, uint16_t count) {
      ++forms;
      fieldCount = count;
      shownZ.push_back(f[2].Value);
      shownRange.push_back(f[5].Value);
      shownCell.push_back(f[6].Value);
      if (next) next();
      if (cell > 0) f[6].Value = f[7].Value = cell;
      f[5].Value = range;
      f[2].Value = zValue;
      f[kFieldRecordCount - 1].Decimals = cancel ? 3 : 2;
    };
    NewReliefRoutines().AskFit = [this](const std::string&, const std::string& text) {
      fitText = text;
      return answer;
    };
  }
  float SectionRange() {
    uint8_t s[kReliefViewSectionSize];
    ReadSection(kReliefViewSection, s, kReliefViewSectionSize);
    float r = 0;
    std::memcpy(&r, s + kLastRangeByte, sizeof r);
    return r;
  }
  void Dialog(uint8_t centred) {
    int16_t a = 0, b = 0;
    float r = range;
    NewReliefDialog(r, 1, centred, zValue, 0, 0, 0, a, b);
  }

  float range = 6.0f, zValue = 0.0f, cell = 0.0f;
  bool cancel = false;
  int16_t answer = 0;
  int forms = 0;
  uint16_t fieldCount = 0;
  // What each run of the form showed in the Z and range fields, and what
  // changes before the next run.
  std::vector<float> shownZ, shownRange;
  std::function<void()> next;
  std::string fitText;
  std::vector<float> shownCell;
};

TEST_F(NewReliefTest, ProposalDividesEachSideAndTakesTheLarger) {
  EXPECT_FLOAT_EQ(ProposedCellSize(WorkArea, 0), 0.5f);    // 400 / 900 below 250 / 500
  EXPECT_FLOAT_EQ(ProposedCellSize(WorkArea, 1), 0.125f);  // a quarter
  const TBoxRec square{{1, 0, 0}, {5, 100, 100}};
  EXPECT_FLOAT_EQ(ProposedCellSize(square, 0), 0.2f);
  const TBoxRec wide{{1, 0, 0}, {5, 900, 500}};
  EXPECT_FLOAT_EQ(ProposedCellSize(wide, 0), 1.0f);
}

TEST_F(NewReliefTest, AcceptedProposalWritesAnEmptyReliefAndKeepsTheRange) {
  WriteRelief("RO000004.TMR", Flat(0), Cells(1));
  WriteRelief("ROSICH.TMR", Flat(0), Cells(1));
  NewReliefCommand();
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(fieldCount, 9);  // with the layer field
  const TReliefHeader h = HeaderOf(CurrentReliefName());
  EXPECT_EQ(h.Columns, 801);
  EXPECT_EQ(h.Rows, 501);
  EXPECT_FLOAT_EQ(h.CellX, 0.5f);
  EXPECT_FLOAT_EQ(h.CellY, 0.5f);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0004f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 15000);
  EXPECT_FLOAT_EQ(h.MinZ, 0.0f);
  EXPECT_FLOAT_EQ(h.MaxZ, 6.0f);
  EXPECT_FLOAT_EQ(h.OriginX, 0.0f);
  EXPECT_FLOAT_EQ(h.OriginY, 0.0f);
  EXPECT_FLOAT_EQ(h.ZOffset, 0.0f);
  EXPECT_EQ(ReliefHeaderName(h), "DEFREL");
  const std::string bytes = ReadFile(CurrentReliefName());
  ASSERT_EQ(bytes.size(), 128u + 801u * 501u * 2u);
  EXPECT_EQ(bytes.find_first_not_of('\0', 128), std::string::npos);
  EXPECT_FALSE(FileExists("RO000004.TMR"));
  EXPECT_FALSE(FileExists("ROSICH.TMR"));
  EXPECT_FLOAT_EQ(SectionRange(), 6.0f);
  EXPECT_TRUE(fitText.empty());
}

TEST_F(NewReliefTest, ZValueAndCentredMode) {
  zValue = 2.5f;
  Dialog(0);
  EXPECT_FLOAT_EQ(HeaderOf(CurrentReliefName()).ZOffset, 2.5f);

  zValue = 1.0f;
  Dialog(1);
  const TReliefHeader h = HeaderOf(CurrentReliefName());
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0002f);
  EXPECT_EQ(h.MaxHeight, 15000);
  EXPECT_EQ(h.MinHeight, -15001);
  EXPECT_FLOAT_EQ(h.ZOffset, 4.0f);
  const std::vector<std::vector<int16_t>> rows = RowsOf(CurrentReliefName(), h.Columns);
  EXPECT_EQ(rows.front().front(), -15001);
  EXPECT_EQ(rows.back().back(), -15001);
}

TEST_F(NewReliefTest, CellsThatDoNotFitAskAndButtonTwoFitsTheRectangle) {
  cell = 0.7f;
  answer = 2;
  Dialog(0);
  const std::string tail = " X=571 * Y=357";
  const size_t second = fitText.find("\r\n") + 2;
  const std::string line = fitText.substr(second, fitText.find("\r\n", second) - second);
  ASSERT_GE(line.size(), tail.size()) << fitText;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  EXPECT_NEAR(WorkArea.Max.X, 399.7f, 1e-3);
  EXPECT_NEAR(WorkArea.Max.Y, 249.9f, 1e-3);
  EXPECT_FLOAT_EQ(WorkArea.Min.X, 0.0f);
  const TReliefHeader h = HeaderOf(CurrentReliefName());
  EXPECT_FLOAT_EQ(h.CellX, 0.7f);
  EXPECT_EQ(h.Columns, 572);  // Trunc(399.7 / 0.7) + 1
  EXPECT_EQ(h.Rows, 358);
}

TEST_F(NewReliefTest, CancelLeavesEverythingWithPendingCodeOne) {
  const std::string before = ReadFile(CurrentReliefName());
  WriteRelief("RO000004.TMR", Flat(0), Cells(1));
  for (int way = 0; way < 2; ++way) {
    cancel = way == 0;
    cell = 0.7f;
    answer = 3;
    PendingErrorCode = 0;
    NewReliefCommand();
    EXPECT_EQ(PendingErrorCode, 1) << way;
    EXPECT_EQ(ReadFile(CurrentReliefName()), before) << way;
    EXPECT_TRUE(FileExists("RO000004.TMR")) << way;
    EXPECT_FLOAT_EQ(WorkArea.Max.X, 400.0f) << way;
    EXPECT_EQ(CurrentLayer, 2) << way;
  }
  PendingErrorCode = 0;
}

TEST_F(NewReliefTest, AReliefTheModuleWouldNotTakeIsRefusedAndTheFormOpensAgain) {
  testing::OpenShippedTexts();
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  const std::string before = ReadFile(CurrentReliefName());
  const struct {
    float z, range;
    uint8_t centred;
    const char* message;
  } cases[] = {
      {1500.0f, 6.0f, 0, "Z value: at most 1000 mm either way!"},
      {-1000.5f, 6.0f, 0, "Z value: at most 1000 mm either way!"},
      {998.0f, 6.0f, 1, "Z value: at most 1000 mm either way!"},  // offset 998 + 6 / 2
      {0.0f, 1500.0f, 0, "Height range: at most 1000 mm!"},
      {0.0f, 1200.0f, 1, "Height range: at most 1000 mm!"},  // offset 600
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + std::to_string(c.z) + " " + std::to_string(c.range));
    forms = 0;
    shownZ.clear();
    shownRange.clear();
    zValue = c.z;
    range = c.range;
    // The second form is cancelled: nothing is made.
    next = [this] {
      if (forms == 2) cancel = true;
    };
    cancel = false;
    PendingErrorCode = 0;
    EXPECT_EQ(testing::CountMessageBoxes([&] { Dialog(c.centred); }), 1u);
    EXPECT_EQ(LastMessageBox().text, c.message);
    EXPECT_EQ(forms, 2);
    // The form opened again with the values as entered.
    ASSERT_EQ(shownZ.size(), 2u);
    EXPECT_FLOAT_EQ(shownZ[1], c.z);
    EXPECT_FLOAT_EQ(shownRange[1], c.range);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  }
  // Values within the limits on the second form make the relief.
  forms = 0;
  cancel = false;
  range = 6.0f;
  zValue = 1500.0f;
  next = [this] {
    if (forms == 2) zValue = 1000.0f;
  };
  PendingErrorCode = 0;
  EXPECT_EQ(testing::CountMessageBoxes([&] { Dialog(0); }), 1u);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FLOAT_EQ(HeaderOf(CurrentReliefName()).ZOffset, 1000.0f);
  next = nullptr;
  PendingErrorCode = 0;
}

TEST_F(NewReliefTest, ANewReliefTheDiskCannotHoldKeepsTheOldReliefAndItsObjects) {
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  WriteRelief("RO000004.TMR", Flat(0), Cells(1));
  const std::string before = ReadFile(CurrentReliefName());
  const std::string object = ReadFile("RO000004.TMR");
  // 801 x 501 cells (802 730 bytes) cannot be written where a file may hold
  // 100 000 bytes; the old relief of 288 bytes fits.
  PendingErrorCode = 0;
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(100000);
    boxes = testing::CountMessageBoxes([&] { Dialog(0); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_NE(PendingErrorCode, 0);  // no recompute follows
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_EQ(ReadFile("RO000004.TMR"), object);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 400.0f);
  EXPECT_EQ(testing::FilesBeginning(".", "RELAR0"), (std::vector<std::string>{"RELAR0.TMR"}));
  PendingErrorCode = 0;
}

// A new relief in place of the current one keeps the relief before it as
// the one-step backup (Undo relief), once a command: a second within the
// same command leaves that backup. One the disk cannot hold leaves the
// relief and the older backup as they were, and no copy beside them.
TEST_F(NewReliefTest, ANewReliefKeepsTheReliefBeforeItAsTheBackupOnceACommand) {
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  WriteRelief(ReliefBackupName(), Flat(50), Cells(2));
  const std::string sevens = ReadFile(CurrentReliefName());
  const std::string older = ReadFile(ReliefBackupName());
  TReliefHeader big{};
  FillReliefHeader(big, 200, 200, 0, 50, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Big");
  uint32_t boxes = 0;
  {
    // The old relief (288 bytes) fits, 200 x 200 cells (80 128 bytes) do not.
    const testing::FileSizeLimit limit(1000);
    const THoldsOfCommand command;
    boxes = testing::CountMessageBoxes([&] { EXPECT_FALSE(FillNewRelief(big, 0)); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), sevens);
  EXPECT_EQ(ReadFile(ReliefBackupName()), older);
  EXPECT_EQ(testing::FilesBeginning(".", "RELAR0"),
            (std::vector<std::string>{"RELAR0.BAK", "RELAR0.TMR"}));
  PendingErrorCode = 0;
  {
    const THoldsOfCommand command;
    EXPECT_TRUE(FillNewRelief(Flat(50), 0));
    EXPECT_TRUE(FillNewRelief(Flat(50), 3));
  }
  EXPECT_EQ(ReadFile(ReliefBackupName()), sevens);
  EXPECT_EQ(RowsOf(CurrentReliefName(), kColumns), Cells(3));
  EXPECT_EQ(HeldAsideCount(), 0u);
}

// A cell of 0.0000001 mm over 400 mm is 4 000 000 001 columns: past the
// 32-bit range, refused as too many cells, whichever way it is asked.
TEST_F(NewReliefTest, ACountPastTheLimitIsRefusedWithTheFormsMessage) {
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  WriteRelief("RO000004.TMR", Flat(0), Cells(1));
  const std::string before = ReadFile(CurrentReliefName());
  struct Case {
    const char* what;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"over the work area", [] { NewReliefOverWorkArea(0, 6, 1e-7f, 1e-7f); }},
      {"the form, cells fitted", [this] {
         cell = 1e-7f;
         answer = 1;
         Dialog(0);
       }},
      {"the quick form", [] {
         NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
           f[0].Value = 1e-7f;
           f[kFieldRecordCount - 1].Decimals = 2;
         };
         float r = 6;
         NewReliefQuickDialog(r, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    PendingErrorCode = 0;
    const uint32_t boxes = testing::CountMessageBoxes(c.ask);
    EXPECT_EQ(boxes, 1u) << c.what;
    EXPECT_EQ(LastMessageBox().text, "Invalid values or data!") << c.what;
    EXPECT_EQ(PendingErrorCode, 1) << c.what;
    EXPECT_TRUE(ReadFile(CurrentReliefName()) == before) << c.what;
    EXPECT_TRUE(FileExists("RO000004.TMR")) << c.what;
  }
  PendingErrorCode = 0;
}

// 400 x 250 mm at 0.01 mm cells are 40 001 x 25 001 cells, more than the
// 536 870 911 a relief raster holds (16 384 x 32 768 is one past it): no
// command could work on such a relief. Each way of asking refuses it with
// the limit before anything is written; a form opens again as entered.
TEST_F(NewReliefTest, AReliefPastTheRastersCellLimitIsRefusedBeforeAnythingIsWritten) {
  testing::OpenShippedTexts();
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  WriteRelief("RO000004.TMR", Flat(0), Cells(1));
  const std::string before = ReadFile(CurrentReliefName());
  const char* const kCellLimit = "Relief: at most 536870911 cells!";
  struct Case {
    const char* what;
    int forms;  // how often the form ran: again after the refusal
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"16384 x 32768 cells", 0,
       [] { MakeNewRelief(16384, 32768, 0, 100, 0.01f, 0.01f, 0.01f, 0, 0, 0); }},
      {"over the work area", 0, [] { NewReliefOverWorkArea(0, 6, 0.01f, 0.01f); }},
      {"the form", 2,
       [this] {
         cell = 0.01f;
         next = [this] {
           if (forms == 2) cancel = true;
         };
         Dialog(0);
       }},
      {"the quick form", 2,
       [this] {
         NewReliefRoutines().RunForm = [this](const std::string&, TFieldDescArray& f, uint16_t) {
           ++forms;
           shownCell.push_back(f[0].Value);
           f[0].Value = 0.01f;
           f[kFieldRecordCount - 1].Decimals = forms == 2 ? 3 : 2;
         };
         float r = 6;
         NewReliefQuickDialog(r, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingErrorCode = 0;
    forms = 0;
    cancel = false;
    shownCell.clear();
    // A relief made all the same would take gigabytes: the disk holds 1 MB.
    const testing::FileSizeLimit disk(1 << 20);
    EXPECT_EQ(testing::CountMessageBoxes(c.ask), 1u);
    EXPECT_EQ(LastMessageBox().text, kCellLimit);
    EXPECT_EQ(forms, c.forms);
    // The form opened again with the cell size as entered.
    if (c.forms == 2) EXPECT_FLOAT_EQ(shownCell.at(1), 0.01f);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_TRUE(ReadFile(CurrentReliefName()) == before);
    EXPECT_TRUE(FileExists("RO000004.TMR"));
    EXPECT_EQ(testing::FilesBeginning(".", "RELAR0"), (std::vector<std::string>{"RELAR0.TMR"}));
  }
  next = nullptr;
  PendingErrorCode = 0;
}

TEST_F(NewReliefTest, LayerSwitchKeepsTheLayerOneValue) {
  CurrentLayer = ReliefDrawingLayer = 3;
  UpdateReliefDrawingLayerFile();
  PutRecords(LayerFile(3), testing::Records(12, testing::Move(1, 1)));
  SetCurrentLayer(5, 0);
  EXPECT_EQ(LayerRecordCounts[3], 12);
  uint8_t s[122];
  ReadSection(3, s, sizeof s);
  int16_t word = 0;
  std::memcpy(&word, s + 88, 2);
  EXPECT_EQ(word, 5);
  EXPECT_EQ(CurrentLayer, 5);
  EXPECT_EQ(ReliefDrawingLayer, 5);
  EXPECT_NE(ReliefDrawingLayerFile.find("Layer5.TMP"), std::string::npos);

  LayerRecordCounts[5] = 77;
  s[0] ^= 1;
  WriteSection(3, s, sizeof s);
  SetCurrentLayer(5, 0);
  EXPECT_EQ(LayerRecordCounts[5], 77);  // the same layer does nothing
  uint8_t after[122];
  ReadSection(3, after, sizeof after);
  EXPECT_EQ(std::memcmp(after, s, sizeof s), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
