#include "exchange/machines/sor_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "exchange/exchange_settings.h"
#include "exchange/machines/sor_reader.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/element_file_io.h"
#include "support/export_files.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/text_cells.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

using Lines = std::vector<std::string>;

class SorExchangeTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedHighest_ = HighestLayer;
    savedLayer_ = CurrentLayer;
    // Arcs are written as they stand, not fitted first.
    testing::SetExportArcTolerance(0);
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    CurrentLayer = savedLayer_;
    SilentProgramFolder::TearDown();
  }
  Lines Export(const Records& records, bool frame, int16_t factor, bool depth = false) {
    PutRecords("job.TMP", records);
    EXPECT_TRUE(WriteSorProgram("job.TMP", Path("out.SOR"), frame, factor, depth));
    return testing::CrLfLines(ReadFile("out.SOR"));
  }
  int16_t savedHighest_ = 0, savedLayer_ = 0;
};

constexpr float kHalfTurn = 3.14159265f;

TEST_F(SorExchangeTest, FlatFormWritesMovesDrawsPointsArcsAndTools) {
  const Records rectangle{Move(2, 3), Draw(22, 3), Draw(22, 8), Draw(2, 8), Draw(2, 3)};
  EXPECT_EQ(Export(rectangle, false, 0),
            (Lines{"PR MAIN", "M 2 3", "D 22 3", "D 22 8", "D 2 8", "D 2 3", "END"}));
  EXPECT_EQ(Export(rectangle, true, 0),
            (Lines{"PR MAIN", "RE", "M 2 3", "D 22 3", "D 22 8", "D 2 8", "D 2 3", "RA", "END"}));

  struct Case {
    const char* what;
    Records records;
    int16_t factor;
    Lines body;
  };
  const Case cases[] = {
      {"a zero-length draw between moves is a point", {Move(1, 1), Draw(1, 1), Move(5, 5)}, 0, {"PIK 1 1"}},
      {"a zero-length draw before a draw is a move",
       {Move(1, 1), Draw(1, 1), Draw(4, 1)}, 0, {"M 1 1", "D 4 1"}},
      {"the first of two moves writes nothing", {Move(1, 1), Move(4, 4), Draw(6, 4)}, 0, {"M 4 4", "D 6 4"}},
      {"a draw to the same point is skipped",
       {Move(0, 0), Draw(3, 0), Draw(3.001f, 0), Draw(3, 2)}, 0, {"M 0 0", "D 3 0", "D 3 2"}},
      {"coordinates go to thousandths, short", {Move(0.12345f, -0.25f), Draw(12.5f, 7)}, 0,
       {"M 0.123 -0.25", "D 12.5 7"}},
      {"layer switches give the layer plus one, once each",
       {{kOpLayer, 0, 0, 0}, Move(0, 0), Draw(1, 0), {kOpLayer, 2, 0, 0}, {kOpLayer, 2, 0, 0}},
       1, {"WZ 1", "M 0 0", "D 1 0", "WZ 3"}},
      {"factor 0 writes no tool changes", {{kOpLayer, 2, 0, 0}, Move(0, 0), Draw(1, 0)}, 0,
       {"M 0 0", "D 1 0"}},
      {"an arc of 0.0004 radians is dropped", {Move(0, 0), {13, 5, 0, 0.0004f}}, 0, {}},
      {"a start angle of 360 degrees is written as 0", {Move(0, 0), {13, 5, 2 * kHalfTurn, kHalfTurn / 2}}, 0,
       {"M 0 0", "OB 0 90 5"}},
  };
  for (const Case& c : cases) {
    Lines want{"PR MAIN"};
    want.insert(want.end(), c.body.begin(), c.body.end());
    want.push_back("END");
    EXPECT_EQ(Export(c.records, false, c.factor), want) << c.what;
  }
}

TEST_F(SorExchangeTest, DepthFormLiftsPlungesAndReadsBack) {
  // Tool 2 with plunge depth 0.5 and clearance 0; factor -1 turns depths down.
  const Records job{{156, 1, 0.5f, 0}, {157, 0, 0, 2}, Move(1, 1), Draw3D(5, 1, 1.5f), Draw3D(5, 4, 1.5f)};
  PutRecords("job.TMP", job);
  EXPECT_TRUE(HasDepthRecords("job.TMP"));
  EXPECT_EQ(Export(job, false, -1, true),
            (Lines{"PR MAIN", "WZ 2", "M 1 1", "D3A 5 1 -1.5", "D 5 4", "D3A 5 4 0", "END"}));
  // The reader turns the written depth back into Z 1.5.
  std::string unknown;
  int16_t code = -1;
  ReadSorProgram(Path("out.SOR"), Path("back.TMP"), unknown, code, 255);
  EXPECT_EQ(code, 0);
  const Records back = GetRecords("back.TMP");
  ASSERT_GE(back.size(), 3u);
  EXPECT_EQ(int(back[2].Op), int(kOpDraw3D));
  EXPECT_EQ(testing::V(back[2].Z), 1.5f);
  // With factor 0 a machining file takes the flat form.
  EXPECT_EQ(Export(job, false, 0, true), (Lines{"PR MAIN", "M 1 1", "D 5 1", "D 5 4", "END"}));
  // Depth content: draws above 0 other than 1.0, or tool records.
  PutRecords("flat.TMP", {Move(0, 0), Draw(1, 0, 1.0f), Draw(2, 0, 0)});
  EXPECT_FALSE(HasDepthRecords("flat.TMP"));
}

TEST_F(SorExchangeTest, ToolNumbersPickTheLayersOfTheImport) {
  struct Case {
    int16_t highest;
    float tool;
    int16_t layer;
  };
  for (const Case c : {Case{15, 3, 3}, Case{15, 16, 1}, Case{0, 3, 0}}) {
    HighestLayer = c.highest;
    const std::string current = Path("current.TMP");
    std::string target;
    LayerFileName(c.layer, target);
    PutRecords(current, {});
    PutRecords(target, {});
    PutRecords("result.TMP", {Move(0, 0), Draw(1, 0), {kOpLayer, c.tool, 0, 0}, Move(2, 2), Draw(3, 3)});
    int16_t code = 0;
    AppendSorResult("result.TMP", current, code);
    EXPECT_EQ(code, 0);
    // Before the first tool change the current layer, after it the tool's layer.
    EXPECT_EQ(GetRecords(current).size(), 2u) << c.highest << " " << c.tool;
    const Records moved = GetRecords(target);
    ASSERT_EQ(moved.size(), 2u) << c.highest << " " << c.tool;
    EXPECT_EQ(testing::V(moved[1].X), 3.0f);
  }
}

TEST_F(SorExchangeTest, CancellingTheOptionsKeepsTheSettings) {
  std::vector<uint8_t> before(kRecentSettingsSize);
  ReadSection(kRecentSettingsSection, before.data(), kRecentSettingsSize);
  const int16_t stored = 1;
  std::memcpy(before.data() + 4, &stored, sizeof stored);
  WriteSection(kRecentSettingsSection, before.data(), kRecentSettingsSize);
  bool frame = false;
  int16_t factor = 7;
  ClearKeyQueue();
  PushKey(27);
  EXPECT_FALSE(AskSorExportOptions(false, frame, factor));
  std::vector<uint8_t> after(kRecentSettingsSize);
  ReadSection(kRecentSettingsSection, after.data(), kRecentSettingsSize);
  EXPECT_EQ(after, before);
  EXPECT_EQ(factor, 7);
  // Accepted as shown: the frame question says yes, the factor is the stored one.
  ClearKeyQueue();
  PushKey(13);
  PushKey(13);
  EXPECT_TRUE(AskSorExportOptions(false, frame, factor));
  EXPECT_TRUE(frame);
  EXPECT_EQ(factor, 1);
  ClearKeyQueue();
}

TEST_F(SorExchangeTest, ImportAppendsOnlyAProgramThatRanThrough) {
  CurrentLayer = 2;
  HighestLayer = 15;
  SelectionActive = 0;  // no selection whose file the view would look for
  // The drawing's layer files, as the program keeps them.
  for (int16_t n = 0; n <= HighestLayer; ++n) {
    std::string name;
    LayerFileName(n, name);
    PutRecords(name, {});
  }
  std::string layer;
  CurrentLayerFileName(layer);
  PutRecords(layer, {Move(9, 9)});
  WriteFile("good.sor", "PR MAIN\nM 0 0\nD 5 0\nN10 G1\nEND\n");
  WriteFile("nested.sor", "PR MAIN\nPR OTHER\nD 5 0\nEND\n");
  WriteFile("deep.sor", "PR MAIN\nM 0 0\nCALL S 1 1 0 0 0 0\nEND\nPR S\nD 1 0\nCALL S 1 1 0 0 0 0\nEND\n");
  // Values past the range of a record's coordinates: a 40-digit number, and
  // a call run 20 times whose scale grows by 10000 each run (1e40 at the
  // eleventh).
  WriteFile("huge.sor", "PR MAIN\nM 0 0\nD 1" + std::string(39, '0') + " 0\nEND\n");
  WriteFile("growing.sor", "PR MAIN\nM 0 0\nCALL S 1 10000 0 0 0 20\nEND\nPR S\nD 1 0\nEND\n");
  // The shipped texts: the boxes show the words the user reads.
  testing::OpenShippedTexts();
  SilentMode = 0;
  // The reader looks for Esc after every line, so each box is answered as
  // it comes up rather than from keys queued beforehand.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  auto boxes = [&](const char* name) {
    const uint32_t before = LastMessageBox().shownCount;
    ImportSorFile(Path(name));
    return LastMessageBox().shownCount - before;
  };
  // A failure is shown once and appends nothing: a nested program, calls
  // too deep (the drawn part stays out too), a file that cannot be read,
  // coordinates out of range.
  EXPECT_EQ(boxes("nested.sor"), 1u);
  EXPECT_EQ(LastMessageBox().text, "Loop error in the SOR program");
  EXPECT_EQ(boxes("deep.sor"), 1u);
  EXPECT_EQ(LastMessageBox().text, "SOR subprogram calls nest too deeply!");
  EXPECT_EQ(boxes("missing.sor"), 1u);
  EXPECT_EQ(LastMessageBox().text, "The file cannot be found or read!");
  for (const char* name : {"huge.sor", "growing.sor"}) {
    EXPECT_EQ(boxes(name), 1u) << name;
    EXPECT_EQ(LastMessageBox().text, "SOR program with values out of range!") << name;
  }
  EXPECT_EQ(GetRecords(layer).size(), 1u);
  // Unknown keywords are no failure: no box, the geometry is appended.
  EXPECT_EQ(boxes("good.sor"), 0u);
  testing::UseInput(std::make_unique<testing::QuietBackend>());
  SilentMode = 1;
  CloseTextFile();
  const Records after = GetRecords(layer);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(testing::V(after[2].X), 5.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
