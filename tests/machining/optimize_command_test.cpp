#include "machining/optimize_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/vector_optimisation.h"
#include "platform/canvas.h"
#include "support/command_state.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/text_cells.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int32_t kW = 800, kH = 600;

TElementRec Move(float x, float y) { return MakeElementRec(kOpMove, x, y, 0); }
TElementRec Draw(float x, float y) { return MakeElementRec(kOpDraw, x, y, 0); }

std::string Bytes(const std::vector<TElementRec>& records) {
  std::string bytes(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kElementRecSize);
  return bytes;
}

std::vector<TElementRec> Parse(const std::string& bytes) {
  std::vector<TElementRec> records;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    records.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return records;
}

// A 10 mm square whose bottom edge carries nine collinear points, and a
// 0.1 mm square beside it: 14 + 5 records.
std::string PreparedLayer() {
  std::vector<TElementRec> r{Move(0, 0)};
  for (int x = 1; x <= 10; ++x) r.push_back(Draw(float(x), 0));
  for (const TElementRec& e : {Draw(10, 10), Draw(0, 10), Draw(0, 0), Move(20, 20),
                               Draw(20.1f, 20), Draw(20.1f, 20.1f), Draw(20, 20.1f), Draw(20, 20)})
    r.push_back(e);
  return Bytes(r);
}

struct Section23 {
  float Resolution, Shortest, MinimumPoints, MinimumSize;
  uint8_t Close;
};

Section23 ReadSection23() {
  uint8_t bytes[28] = {};
  ReadSection(23, bytes, sizeof bytes);
  Section23 s{};
  std::memcpy(&s.Resolution, bytes, 4);
  std::memcpy(&s.Shortest, bytes + 4, 4);
  std::memcpy(&s.MinimumPoints, bytes + 8, 4);
  std::memcpy(&s.MinimumSize, bytes + 12, 4);
  s.Close = bytes[16];
  return s;
}

void WriteSection23(const Section23& s) {
  uint8_t bytes[28] = {};
  std::memcpy(bytes, &s.Resolution, 4);
  std::memcpy(bytes + 4, &s.Shortest, 4);
  std::memcpy(bytes + 8, &s.MinimumPoints, 4);
  std::memcpy(bytes + 12, &s.MinimumSize, 4);
  bytes[16] = s.Close;
  WriteSection(23, bytes, sizeof bytes);
}

class OptimizeCommandTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    WriteFile(kTextFileName, testing::MakeTextFile({{634, "Optimise contours"},
                                                    {636, "Minimum size (mm)"},
                                                    {637, "Minimum points"},
                                                    {638, "Close contours"},
                                                    {639, "Resolution (dpi)"}},
                                                   700));
    OpenTextFile();
    testing::ResetCommandState();
    WriteSection23({200.0f, 0.1f, 3.0f, 0.5f, 1});
    CurrentLayerFileName(layer_);
    layerBare_ = layer_.substr(WorkFolder.size());
    WriteFile(layerBare_, PreparedLayer());
    platform::UseHeadlessBackend(kW, kH);
  }
  void TearDown() override {
    platform::UseHeadlessBackend(kW, kH);
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }
  // Answers the dialog: the typed text per field, Enter after each.
  static void AnswerDialog(const std::vector<std::string>& fields) {
    std::deque<platform::Message> steps{
        platform::Message{MainWindow, platform::kMsgMouseMove, 0, 5, 5}};
    for (const std::string& f : fields) testing::AppendTyped(steps, f + "\r");
    testing::UseFieldFeed(std::move(steps));
  }
  std::string layer_, layerBare_;
};

TEST_F(OptimizeCommandTest, AcceptedDialogStoresItsValuesAndOptimisesTheLayer) {
  // Minimum size and points kept, close flag kept, resolution typed anew.
  AnswerDialog({"", "", "", "1000"});
  OptimizeCommand();
  const Section23 s = ReadSection23();
  EXPECT_EQ(s.Resolution, 1000.0f);
  EXPECT_EQ(s.MinimumPoints, 3.0f);
  EXPECT_EQ(s.MinimumSize, 0.5f);
  EXPECT_EQ(s.Close, 1);
  EXPECT_EQ(s.Shortest, 0.1f);  // the field of another command stays
  // The collinear points are gone and the tiny square is dropped (by the
  // pass over the reversed contours, where it fails the size test).
  const auto r = Parse(ReadFile(layerBare_));
  ASSERT_EQ(r.size(), 5u);
  const float xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].Op, i == 0 ? kOpMove : kOpDraw);
    EXPECT_FLOAT_EQ(r[i].X, xs[i]);
    EXPECT_FLOAT_EQ(r[i].Y, ys[i]);
  }
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

TEST_F(OptimizeCommandTest, EscInTheDialogLeavesLayerAndSettingsAlone) {
  std::deque<platform::Message> steps{
      platform::Message{MainWindow, platform::kMsgMouseMove, 0, 5, 5}};
  testing::AppendTyped(steps, "0.9\x1b");
  testing::UseFieldFeed(std::move(steps));
  OptimizeCommand();
  EXPECT_EQ(ReadFile(layerBare_), PreparedLayer());
  EXPECT_EQ(ReadSection23().MinimumSize, 0.5f);
  EXPECT_EQ(ReadSection23().Resolution, 200.0f);
}

// The counts in status row 2 are what the same texts written there look
// like: read 19, written 10, two contours kept (the tiny square runs
// downwards at its leftmost crossing, so one pass keeps it), ratio 0.53.
TEST_F(OptimizeCommandTest, ShownOptimisationWritesItsCountsToTheStatusLine) {
  testing::OpenShippedTexts();
  const platform::Surface before = platform::Framebuffer();
  const float dot = 25.4f / 1000.0f;
  OptimizeVectorFile(layer_, 3, 1, 0.0001f, 0.5f, 1.05f * dot * dot, 1.05f * dot, 1.05f * dot, 12);
  EXPECT_EQ(Parse(ReadFile(layerBare_)).size(), 10u);
  auto band = [] {
    const platform::Surface& f = platform::Framebuffer();
    std::vector<platform::Pixel> p;
    for (int32_t y = 32; y < 48; ++y)
      for (int32_t x = 8; x < 8 * 47; ++x) p.push_back(f.At(x, y));
    return p;
  };
  const auto shown = band();
  EXPECT_NE(shown, [&] {
    std::vector<platform::Pixel> p;
    for (int32_t y = 32; y < 48; ++y)
      for (int32_t x = 8; x < 8 * 47; ++x) p.push_back(before.At(x, y));
    return p;
  }());
  auto count = [](uint8_t width, uint8_t decimals, float v) {
    std::string t;
    RealToText(width, decimals, t, v);
    return t;
  };
  // Drawn once on the screen as it was: a glyph that reaches beyond its
  // cell's box would blend twice if drawn over the shown one.
  platform::Framebuffer() = before;
  WriteTextCellPlain(1, 2, "Read:       Out:        Cont:       Rate:", 8, 261);
  WriteTextCellPlain(6, 2, count(5, 0, 19), CurrentLayerColour(), 261);
  WriteTextCellPlain(18, 2, count(5, 0, 10), 12, 261);
  WriteTextCellPlain(30, 2, count(5, 0, 2), 12, 261);
  WriteTextCellPlain(42, 2, count(5, 2, 10.0f / 19.0f), 10, 261);
  EXPECT_EQ(shown, band());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
