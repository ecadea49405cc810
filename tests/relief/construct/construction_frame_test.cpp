// The common frame of the relief construction commands and of the recompute
// routines, run with a small kind of the test's own: closed contours only,
// its kernel fills them with one count, its values are that count and the
// combine mode.
#include "relief/construct/construction_frame.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"
#include "construction_test_support.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::Square;

constexpr const char* kKeyword = "PROBE1";
constexpr int16_t kDefaultCount = 50;

// Free contours: A far up, B and C side by side below it. Cell centres lie
// on whole millimetres and no edge near one, so B holds the cells of
// columns and rows 2..5 and C those of columns 10..13, rows 2..4.
const Records kA = Square(1.6f, 11.6f, 4.4f, 14.4f);
const Records kB = Square(1.6f, 1.6f, 5.4f, 5.4f);
const Records kC = Square(9.6f, 1.6f, 13.4f, 4.4f);
const Records kLine = {Move(1.5f, 8.0f), Draw(13.5f, 8.0f)};

Records Joined(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Op, want[i].Op) << i;
    EXPECT_EQ(+got[i].X, +want[i].X) << i;
    EXPECT_EQ(+got[i].Y, +want[i].Y) << i;
    EXPECT_EQ(+got[i].Z, +want[i].Z) << i;
  }
}

bool InB(int x, int y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5; }
bool InC(int x, int y) { return x >= 10 && x <= 13 && y >= 2 && y <= 4; }

class ConstructionFrameTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Write error"},
                                                    {29, "Abort the current operation?"},
                                                    {82, "Click or frame the contours."},
                                                    {787, "OK"},
                                                    {1289, "The selection does not fit."},
                                                    {1950, "Calculate"},
                                                    {3178, "There is no relief yet!"},
                                                    {9661, "Active"},
                                                    {9662, "Inactive"}},
                                                   9700));
    OpenTextFile();
    area_ = DrawingArea();
    grid_ = GridActive;
    GridActive = 0;
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 21, 21}});
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 0, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 0)));
    testing::PutRecords(kIntermediateFile, Joined({kA, kB, kC}));
    testing::PutRecords(kSelectionFile, {});
    // An older object's outline already in the relief layer.
    testing::PutRecords(ReliefDrawingLayerFile, {Move(15, 15, -1003), Draw(16, 16)});
    WriteFile(kPropertyStoreName, "#000003\r\nPROBE1 20 4\r\n#000007\r\nPROBE1 30 4\r\n");
    SelectionActive = 0;
    row_.Code = -975;
    row_.Keyword = kKeyword;
    row_.Picture = "RelKont";
    kind_.Row = &row_;
    kind_.Title = "Probe";
    kind_.Shape = 1;
    kind_.Op12Mode = 0;
    kind_.Join = TPenUpJoin::kAfterRaster;
    kind_.Mode = &mode_;
    kind_.Read = [this](int32_t n) {
      count_ = kDefaultCount;
      mode_ = 0;
      std::string values;
      if (n > 0 && FindKindValues(n, kKeyword, values)) {
        count_ = int16_t(TakeFloat(values));
        mode_ = TakeByte(values);
      }
    };
    kind_.Entries = [](TMenuRec& menu, const TConstructionRun&) {
      menu.Items[1] = "Count";
      menu.Icons[1] = "RelKont";
      return 1;
    };
    kind_.Kernel = [this](TReliefRaster& raster, TConstructionRun& run) {
      kernelRuns_++;
      if (kernelHook_) kernelHook_();
      std::vector<TElementRec> records;
      TPointBoxRec box{};
      int32_t count = 0;
      LoadSelectionWithBox(records, box, count);
      int32_t row = 0;
      ScanFillContour(raster, row, records, count, box, count_, true, run.Show);
    };
    kind_.Write = [this] {
      TagContoursWithProperty(kSelectionFile, kKeyword,
                              std::to_string(count_) + " " + std::to_string(mode_), true);
    };
  }
  void TearDown() override {
    testing::SettleInput();
    platform::UseHeadlessBackend(800, 600);
    ResetConstructionFrameRoutines();
    SetDrawingArea(area_);
    GridActive = grid_;
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    SelectionActive = 0;
    ReliefFixture::TearDown();
  }

  // The menu answered by the texts of the entries to choose, one a round;
  // "" closes it without a choice. Each round's menu is kept.
  void AnswerMenu(std::vector<std::string> choices) {
    testing::AnswerConstructionMenu(menus_, std::move(choices));
  }
  // A window drag from one world corner to the other picks what it frames.
  static std::deque<platform::Message> Frame(float x1, float y1, float x2, float y2) {
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen(ax, ay, x1, y1);
    WorldToScreen(bx, by, x2, y2);
    return {testing::MoveTo(ax, ay), testing::LeftDown(ax, ay), testing::MoveWithLeft(bx, by),
            testing::LeftUp(bx, by)};
  }
  void RunNew(std::deque<platform::Message> steps) {
    testing::UseScriptedInput(std::move(steps));
    RunConstructionCommand(kind_, 1);
    testing::SettleInput();
  }
  std::vector<std::vector<int16_t>> Cells() const { return RowsOf(CurrentReliefName(), 20); }
  // The user's files of a new object's run, to compare byte for byte.
  struct UserFiles {
    std::string relief, layer, free, store;
    bool operator==(const UserFiles&) const = default;
  };
  UserFiles ReadUserFiles() const {
    return {ReadFile(CurrentReliefName()), ReadFile(ReliefDrawingLayerFile),
            ReadFile(kIntermediateFile), ReadFile(kPropertyStoreName)};
  }
  // Nothing of object 8 is left, nor any file of the run.
  void ExpectNothingOfTheNewObject() const {
    EXPECT_TRUE(testing::GetRecords(kSelectionFile).empty());
    for (const char* name : {"RO000008.TMR", "ROSICH.TMR", "VekArZw.BAK", "RELJOUR.TMP"})
      EXPECT_FALSE(Exists(name)) << name;
  }
  // The outline of object n as it stands in the selection on re-edit.
  static Records Tagged(Records r, int32_t n) {
    r[0].Z = float(-(1000 + n));
    return r;
  }

  TReliefKindRow row_;
  TConstructionKind kind_;
  uint8_t mode_ = 0;
  int16_t count_ = kDefaultCount;
  int kernelRuns_ = 0;
  std::function<void()> kernelHook_;
  std::vector<TMenuRec> menus_;
  TScreenAreaRec area_{};
  uint8_t grid_ = 0;
  int16_t layer_ = 0;
  std::string layerFile_;
};

TEST_F(ConstructionFrameTest, NewObjectIsComputedStoredAndItsOutlineJoinsTheLayer) {
  AnswerMenu({"ADD (+)", "Calculate"});
  RunNew(Frame(1, 1, 14, 6));

  ExpectRecords(testing::GetRecords(kIntermediateFile), kA);
  EXPECT_EQ(ReadFile(kPropertyStoreName),
            "#000003\r\nPROBE1 20 4\r\n#000007\r\nPROBE1 30 4\r\n#000008\r\nPROBE1 50 4\r\n");
  // B and C as one outline of object 8 behind the older outline.
  Records c = kC;
  c[0] = Draw(c[0].X, c[0].Y, -10000);
  ExpectRecords(testing::GetRecords(ReliefDrawingLayerFile),
            Joined({{Move(15, 15, -1003), Draw(16, 16)}, Tagged(kB, 8), c}));
  EXPECT_TRUE(testing::GetRecords(kSelectionFile).empty());
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ASSERT_TRUE(Exists("RO000008.TMR"));
  // The object's raster, bottom row first; the relief, top row first.
  const std::vector<std::vector<int16_t>> kept = RowsOf("RO000008.TMR", 20);
  const std::vector<std::vector<int16_t>> cells = Cells();
  ASSERT_EQ(kept.size(), 20u);
  ASSERT_EQ(cells.size(), 20u);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = InB(x, y) || InC(x, y);
      EXPECT_EQ(kept[size_t(y)][size_t(x)], inside ? 50 : -32767) << x << " " << y;
      EXPECT_EQ(cells[size_t(19 - y)][size_t(x)], inside ? 50 : 0) << x << " " << y;
    }
  // The menu offered the kind's entry, the six basic modes, the toggle and
  // the accept entry with the kind's picture.
  ASSERT_EQ(menus_.size(), 2u);
  const TMenuRec& m = menus_[0];
  EXPECT_EQ(m.Title, "Probe");
  const std::vector<std::string> items(m.Items.begin() + 1, m.Items.begin() + 10);
  EXPECT_EQ(items, (std::vector<std::string>{"Count", "ADD (+)", "SUB (-)", "COPY", "AND (min)",
                                             "OR (max)", "-OR (min)", "Active", "Calculate"}));
  EXPECT_EQ(m.Icons[9], "RelKont");
  EXPECT_EQ(m.Items[10], "");
}

TEST_F(ConstructionFrameTest, CancelAndRefusalPutThePickedContoursBack) {
  const std::string store = ReadFile(kPropertyStoreName);
  const std::string relief = ReadFile(CurrentReliefName());
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  AnswerMenu({""});
  RunNew(Frame(1, 1, 6, 6));
  // B back in its place: the free contours as they were before the pick.
  ExpectRecords(testing::GetRecords(kIntermediateFile), Joined({kA, kB, kC}));
  EXPECT_EQ(ReadFile(kPropertyStoreName), store);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  ExpectRecords(testing::GetRecords(ReliefDrawingLayerFile), layer);
  EXPECT_TRUE(testing::GetRecords(kSelectionFile).empty());
  EXPECT_EQ(kernelRuns_, 0);

  // An open line for the closed-only kind: text 1289, no menu, the line
  // back in its place.
  testing::PutRecords(kIntermediateFile, Joined({kLine, kA}));
  menus_.clear();
  const uint32_t boxes = LastMessageBox().shownCount;
  std::deque<platform::Message> steps = Frame(1, 7, 14, 9);
  steps.push_back(testing::CharKey('\r'));  // answers the box
  RunNew(steps);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "The selection does not fit.");
  EXPECT_TRUE(menus_.empty());
  ExpectRecords(testing::GetRecords(kIntermediateFile), Joined({kLine, kA}));
  EXPECT_EQ(ReadFile(kPropertyStoreName), store);

  // Without a relief nothing is picked.
  std::filesystem::remove(CurrentReliefName());
  RunNew({testing::CharKey('\r')});
  EXPECT_EQ(LastMessageBox().text, "There is no relief yet!");
  ExpectRecords(testing::GetRecords(kIntermediateFile), Joined({kLine, kA}));
}

// The disk fills up at the end of a new object's run, just before the
// picked outline leaves the selection: accepted, its append to the layer
// file (1 040 bytes: the older outline of 80 records, and 10 records of 13
// after it) breaks off at 1 100 bytes, inside a record, beyond the relief's
// 928 bytes; cancelled, giving B back behind A and C (130 bytes) breaks
// off at 150. Either way the layer file, the free contours and the relief
// are byte for byte as before the pick and nothing of object 8 is kept: an
// accepted object's merge is taken back with it.
TEST_F(ConstructionFrameTest, AFullDiskAtTheEndOfARunKeepsLayerAndFreeContours) {
  const struct Way {
    const char* what;
    std::vector<std::string> answers;
    Records picked, rest;
    size_t olderRecords;
    rlim_t limit;
    uint32_t boxes;
    bool accepted;
  } ways[] = {
      {"accepted", {"ADD (+)", "Calculate"}, Joined({kB, kC}), kA, 80, 1100, 1, true},
      {"cancelled", {""}, kB, Joined({kA, kC}), 2, 150, 0, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    testing::PutRecords(kIntermediateFile, Joined({kA, kB, kC}));
    Records older(way.olderRecords, Draw(16, 16));
    older[0] = Move(15, 15, -1003);
    testing::PutRecords(ReliefDrawingLayerFile, older);
    const UserFiles before = ReadUserFiles();
    std::unique_ptr<testing::FileSizeLimit> disk;
    const auto fillDisk = [&disk, &way] {
      disk = std::make_unique<testing::FileSizeLimit>(way.limit);
    };
    // The disk fills up after the last write before the end of the run:
    // the store when accepted, the pick when cancelled.
    const auto write = kind_.Write;
    kind_.Write = [write, fillDisk] {
      write();
      fillDisk();
    };
    ConstructionFrameRoutines().PickContours = [fillDisk, &way] {
      testing::PutRecords(kIntermediateFile, way.rest);
      testing::PutRecords(kSelectionFile, way.picked);
      if (!way.accepted) fillDisk();
    };
    AnswerMenu(way.answers);
    const uint32_t boxes =
        testing::CountBoxesAnsweringEach([this] { RunConstructionCommand(kind_, 1); });
    disk.reset();
    kind_.Write = write;
    EXPECT_EQ(boxes, way.boxes);
    if (way.boxes > 0) {
      EXPECT_EQ(LastMessageBox().text, "Write error");
    }
    EXPECT_TRUE(ReadUserFiles() == before);
    ExpectNothingOfTheNewObject();
    PendingErrorCode = 0;
  }
}

// A merge that fails part-way (no file may pass 700 bytes: the rows of B
// and C lie at bytes 688 to 848 of the relief) or that Esc stops is taken
// back, and no object is stored for it: the relief, the layer file, the
// free contours and the property store are byte for byte as before.
TEST_F(ConstructionFrameTest, AMergeThatFailsOrIsStoppedStoresNoObject) {
  const struct Way {
    const char* what;
    rlim_t limit;  // 0: none
    bool esc;
    char answer;
    const char* box;
  } ways[] = {
      {"write error", 700, false, '\r', "Write error"},
      {"Esc", 0, true, 'J', "Abort the current operation?"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    testing::PutRecords(kIntermediateFile, Joined({kA, kB, kC}));
    const UserFiles before = ReadUserFiles();
    ConstructionFrameRoutines().PickContours = [] {
      testing::PutRecords(kIntermediateFile, kA);
      testing::PutRecords(kSelectionFile, Joined({kB, kC}));
    };
    // The kernel done, the disk fills up or Esc waits for the merge.
    std::unique_ptr<testing::FileSizeLimit> disk;
    const auto kernel = kind_.Kernel;
    kind_.Kernel = [kernel, &way, &disk](TReliefRaster& raster, TConstructionRun& run) {
      kernel(raster, run);
      if (way.limit > 0) disk = std::make_unique<testing::FileSizeLimit>(way.limit);
      if (way.esc) PushKey(27);
    };
    menus_.clear();
    AnswerMenu({"ADD (+)", "Calculate"});
    platform::UseBackend(std::make_unique<testing::AnswerEachBox>(way.answer));
    const uint32_t shown = LastMessageBox().shownCount;
    RunConstructionCommand(kind_, 1);
    const uint32_t boxes = LastMessageBox().shownCount - shown;
    disk.reset();
    kind_.Kernel = kernel;
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, way.box);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_TRUE(ReadUserFiles() == before);
    ExpectNothingOfTheNewObject();
    PendingErrorCode = 0;
  }
}

TEST_F(ConstructionFrameTest, KindWriterNumbersUntaggedContoursAndKeepsTags) {
  testing::PutRecords(kSelectionFile, Joined({kB, kC}));
  kind_.Write();
  EXPECT_EQ(ReadFile(kPropertyStoreName),
            "#000003\r\nPROBE1 20 4\r\n#000007\r\nPROBE1 30 4\r\n"
            "#000008\r\nPROBE1 50 0\r\n#000009\r\nPROBE1 50 0\r\n");
  ExpectRecords(testing::GetRecords(kSelectionFile), Joined({Tagged(kB, 8), Tagged(kC, 9)}));

  testing::PutRecords(kSelectionFile, Tagged(kB, 3));
  count_ = 70;
  kind_.Write();
  EXPECT_EQ(ReadFile(kPropertyStoreName),
            "#000003\r\nPROBE1 70 0\r\n#000007\r\nPROBE1 30 4\r\n"
            "#000008\r\nPROBE1 50 0\r\n#000009\r\nPROBE1 50 0\r\n");
}

TEST_F(ConstructionFrameTest, StaleOrAbortedRasterNeverBecomesTheObjects) {
  WriteFile("ROSICH.TMR", std::string(300, '\x11'));
  const std::string relief = ReadFile(CurrentReliefName());
  bool aborted = false;
  kernelHook_ = [&aborted] {
    PushKey(27);
    aborted = CheckEscAbort();
  };
  AnswerMenu({"Calculate"});
  std::deque<platform::Message> steps = Frame(1, 1, 6, 6);
  steps.push_back(testing::CharKey('J'));
  RunNew(steps);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(PendingErrorCode, 1);
  PendingErrorCode = 0;
  // Stored all the same, without a raster; the relief untouched.
  EXPECT_EQ(ReadFile(kPropertyStoreName),
            "#000003\r\nPROBE1 20 4\r\n#000007\r\nPROBE1 30 4\r\n#000008\r\nPROBE1 50 0\r\n");
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ExpectRecords(Records(layer.begin() + 2, layer.end()), Tagged(kB, 8));
  EXPECT_FALSE(Exists("RO000008.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
}

TEST_F(ConstructionFrameTest, ReEditChangesTheRecordAndDropsTheCachedRaster) {
  WriteFile(kPropertyStoreName, "#000008\r\nPROBE1 50 4\r\n");
  const std::string relief = ReadFile(CurrentReliefName());
  for (bool stale : {false, true}) {
    SCOPED_TRACE(stale);
    WriteFile("RO000008.TMR", std::string(300, '\x22'));
    if (stale) WriteFile("ROSICH.TMR", std::string(300, '\x11'));
    testing::PutRecords(kSelectionFile, Tagged(kB, 8));
    menus_.clear();
    AnswerMenu({"OK"});
    RunConstructionCommand(kind_, 0);
    EXPECT_EQ(ReadFile(kPropertyStoreName), "#000008\r\nPROBE1 50 4\r\n");
    EXPECT_FALSE(Exists("RO000008.TMR"));
    EXPECT_FALSE(Exists("ROSICH.TMR"));
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    EXPECT_EQ(kernelRuns_, 0);
    EXPECT_TRUE(testing::GetRecords(kSelectionFile).empty());
    ASSERT_EQ(menus_.size(), 1u);
    // The stored mode is the one marked; the accept entry reads text 787.
    EXPECT_EQ(menus_[0].Items[9], "OK");
    EXPECT_EQ(menus_[0].Icons[9], "RelKont");
    EXPECT_EQ(menus_[0].Colours[2], 0x41);  // ADD
  }
}

TEST_F(ConstructionFrameTest, InactiveObjectIsStoredShownAndSkippedByRecompute) {
  WriteFile(kPropertyStoreName, "#000008\r\nPROBE1 50 4\r\n");
  testing::PutRecords(kSelectionFile, Tagged(kB, 8));
  AnswerMenu({"Active", "OK"});
  RunConstructionCommand(kind_, 0);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000008\r\nPROBE1 50 132\r\n");
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Icons[8], "_RELACTIV");
  EXPECT_EQ(menus_[1].Items[8], "Inactive");
  EXPECT_EQ(menus_[1].Icons[8], "_RELINACTIV");

  // The recompute merges nothing, although the object's raster exists.
  const std::string relief = ReadFile(CurrentReliefName());
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  FillRaster(raster, 99);
  SaveRasterFile(raster, "RO000008.TMR", false);
  FreeRaster(raster);
  testing::PutRecords(kSelectionFile, Tagged(kB, 8));
  RunRecomputeFrame(kind_, 8);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_TRUE(Exists("RO000008.TMR"));
  EXPECT_EQ(kernelRuns_, 0);
}

TEST_F(ConstructionFrameTest, RecomputeMergesTheCachedRasterOrComputesAndKeepsIt) {
  WriteFile(kPropertyStoreName, "#000008\r\nPROBE1 30 4\r\n");
  // Without a cached raster: computed from the outline, whose pen-up link
  // becomes a move-to again, and kept as RO000008.TMR.
  Records c = kC;
  c[0] = Draw(c[0].X, c[0].Y, -10000);
  testing::PutRecords(kSelectionFile, Joined({Tagged(kB, 8), c}));
  WriteFile("ROSICH.TMR", std::string(300, '\x11'));
  RunRecomputeFrame(kind_, 8);
  EXPECT_EQ(kernelRuns_, 1);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ASSERT_TRUE(Exists("RO000008.TMR"));
  std::vector<std::vector<int16_t>> cells = Cells();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(cells[size_t(19 - y)][size_t(x)], InB(x, y) || InC(x, y) ? 30 : 0) << x << y;
  // With it: merged again by ADD, nothing computed.
  RunRecomputeFrame(kind_, 8);
  EXPECT_EQ(kernelRuns_, 1);
  cells = Cells();
  EXPECT_EQ(cells[19 - 3][3], 60);
  EXPECT_EQ(cells[19 - 3][11], 60);
  EXPECT_EQ(cells[19 - 8][8], 0);

  // A missing required input ends the routine with its message.
  std::filesystem::remove("RO000008.TMR");
  kind_.MissingInput = [] { return std::string("GONE.PLI"); };
  EXPECT_EQ(testing::CountMessageBoxes([this] { RunRecomputeFrame(kind_, 8); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("GONE.PLI"), std::string::npos);
  EXPECT_EQ(kernelRuns_, 1);
}

TEST_F(ConstructionFrameTest, StoredEmptyProfileNameCountsAsNone) {
  for (const char* stored : {"", ".PLI", ".pli"}) {
    std::string name = stored;
    ResolveStoredProfileName(name);
    EXPECT_EQ(name, "") << stored;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
