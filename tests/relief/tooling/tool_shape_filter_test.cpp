// The tool-shape offset: hand-worked offsets of a spike by a V-tool and a
// bull-nose tool in every kernel mode, the converted and float cores, empty
// cells, the split passes of a ball, the result codes and their messages,
// Escape, damaged sources, and the threaded passes against a plain loop.
#include "relief/tooling/tool_shape_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

struct TFile {
  TReliefHeader h{};
  std::vector<int16_t> cells;
  std::vector<float> heights;
  int16_t At(int r, int c) const { return cells[size_t(r) * h.Columns + size_t(c)]; }
};

class ToolShapeFilterTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{28, "The file cannot be read!"},
                                                    {29, "Abort the current operation?"},
                                                    {58, testing::kInvalidDataWording},
                                                    {4105, "The relief is too large!"}},
                                                   4200));
    OpenTextFile();
  }
  void TearDown() override {
    ToolShapeThreads = 0;
    platform::UseHeadlessBackend(800, 600);
    ReliefFixture::TearDown();
  }

  // n x n cells of `cell` mm, step 0.01, all counts 0 but the spike in the
  // centre.
  void WriteSpike(const std::string& name, int n, float cell, int16_t spike) {
    std::vector<std::vector<int16_t>> rows(size_t(n), std::vector<int16_t>(size_t(n), 0));
    rows[size_t(n / 2)][size_t(n / 2)] = spike;
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(n), n, 0, spike, cell, cell, 0.01f, 0, 0, 0, "Spike");
    WriteRelief(name, h, rows);
  }
  TFile Read(const std::string& name, bool floats = false) const {
    TFile f;
    const std::string bytes = ReadFile(name);
    std::memcpy(&f.h, bytes.data(), sizeof f.h);
    const size_t n = size_t(f.h.Rows) * f.h.Columns;
    if (floats) {
      f.heights.resize(n);
      std::memcpy(f.heights.data(), bytes.data() + 128, n * 4);
    } else {
      f.cells.resize(n);
      std::memcpy(f.cells.data(), bytes.data() + 128, n * 2);
    }
    return f;
  }
  // Seeded noise from -400 to 900 counts with every ninth cell or so
  // empty, cells 0.2 x 0.3 mm, step 0.01.
  void WriteNoise(const std::string& name, int rows, int columns, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> height(-400, 900);
    std::vector<std::vector<int16_t>> cells(static_cast<size_t>(rows),
                                            std::vector<int16_t>(static_cast<size_t>(columns)));
    for (auto& r : cells)
      for (auto& v : r) v = random() % 9 == 0 ? kEmptyReliefCell : int16_t(height(random));
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows), columns, -400, 900, 0.2f, 0.3f, 0.01f, 0, 0, 0, "Noise");
    WriteRelief(name, h, cells);
  }
  static std::string NameOf(const TReliefHeader& h) {
    return std::string(reinterpret_cast<const char*>(h.Name + 1), h.Name[0]);
  }
  // Every cell against a table of offsets (a <= b) from the centre; cells
  // not in the table are expected 0 unless keep says otherwise.
  template <typename Keep>
  static void ExpectSpikeOffsets(const TFile& f, int16_t spike,
                                 const std::map<std::pair<int, int>, int16_t>& table, Keep keep) {
    const int c = f.h.Columns / 2;
    for (int r = 0; r < f.h.Rows; ++r)
      for (int k = 0; k < f.h.Columns; ++k) {
        const int a = std::min(std::abs(r - c), std::abs(k - c));
        const int b = std::max(std::abs(r - c), std::abs(k - c));
        int16_t expected = 0;
        if (a == 0 && b == 0)
          expected = spike;
        else if (auto it = table.find({a, b}); it != table.end() && keep(r - c, k - c))
          expected = it->second;
        EXPECT_EQ(f.At(r, k), expected) << "offset " << r - c << ", " << k - c;
      }
  }
};

const std::map<std::pair<int, int>, int16_t> kVToolOffsets = {
    {{0, 1}, 250}, {{0, 2}, 200}, {{0, 3}, 150}, {{0, 4}, 100}, {{1, 1}, 229}, {{1, 2}, 188},
    {{1, 3}, 142}, {{1, 4}, 94},  {{2, 2}, 159}, {{2, 3}, 120}, {{3, 3}, 88}};

TEST_F(ToolShapeFilterTest, AVToolRaisesAConeAroundASpikeInEveryKernelMode) {
  testing::OpenShippedTexts();  // the relief name in the words shown
  WriteSpike("spike.TMR", 11, 0.5f, 300);
  const std::string source = ReadFile("spike.TMR");
  // R' = 2.2 (the reach for 3 mm is 3, cut to the shaft): a 9 x 9 kernel.
  ToolShapeFilter(Path("spike.TMR"), Path("v2.TMR"), 2, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 0);
  const TFile full = Read("v2.TMR");
  ExpectSpikeOffsets(full, 300, kVToolOffsets, [](int, int) { return true; });
  EXPECT_EQ(full.h.Format, 255);
  EXPECT_EQ(full.h.Flag, 0);
  EXPECT_EQ(full.h.Rows, 11);
  EXPECT_EQ(full.h.MinHeight, 0);
  EXPECT_EQ(full.h.MaxHeight, 300);
  EXPECT_FLOAT_EQ(full.h.MinZ, 0.0f);
  EXPECT_FLOAT_EQ(full.h.MaxZ, 3.0f);
  EXPECT_EQ(NameOf(full.h), "Tool: Tip=0.00mm Ball=0.00mm Flank=45.00\xB0 Shank=2.20mm");
  EXPECT_EQ(ReadFile("spike.TMR"), source);

  ToolShapeFilter(Path("spike.TMR"), Path("v0.TMR"), 0, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 0);
  ExpectSpikeOffsets(Read("v0.TMR"), 300, kVToolOffsets,
                     [](int dr, int dc) { return dr == 0 || dc == 0; });
  ToolShapeFilter(Path("spike.TMR"), Path("v1.TMR"), 1, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 0);
  ExpectSpikeOffsets(Read("v1.TMR"), 300, kVToolOffsets, [](int dr, int dc) {
    return dr == 0 || dc == 0 || std::abs(dr) == std::abs(dc);
  });
  ToolShapeFilter(Path("spike.TMR"), Path("v3.TMR"), 3, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 0);
  EXPECT_EQ(Read("v3.TMR").cells, full.cells);
}

TEST_F(ToolShapeFilterTest, ABullNoseToolRoundsTheConeWithItsBall) {
  WriteSpike("spike.TMR", 9, 0.3f, 200);
  ToolShapeFilter(Path("spike.TMR"), Path("b.TMR"), 2, 0.5f, 0, 0.5f, 1.0f);
  EXPECT_EQ(TakeReliefResult(), 0);
  ExpectSpikeOffsets(Read("b.TMR"), 200,
                     {{{0, 1}, 200}, {{0, 2}, 199}, {{0, 3}, 180}, {{1, 1}, 200},
                      {{1, 2}, 197}, {{1, 3}, 172}, {{2, 2}, 186}},
                     [](int, int) { return true; });
}

TEST_F(ToolShapeFilterTest, FloatReliefsAreConvertedOrWorkedInFloatCells) {
  std::vector<float> cells(81, 0.0f);
  cells[40] = 1.0f;
  TReliefHeader h = HeaderFloat(9, 9, 0.0f, 1.0f);
  h.CellX = h.CellY = 0.5f;
  WriteFloatRelief("float.TMR", h, cells);
  // A flat cylinder of radius 1: 13 cells within two cells of the centre in
  // the full mode, the whole 5 x 5 square in the separable mode.
  for (const auto& [mode, raised] : {std::pair{2, 13}, std::pair{3, 25}}) {
    ToolShapeFilter(Path("float.TMR"), Path("c.TMR"), uint8_t(mode), 1.0f, 0, 0, 1.0f);
    ASSERT_EQ(TakeReliefResult(), 0) << mode;
    const TFile f = Read("c.TMR");
    EXPECT_EQ(f.h.Format, 255);
    EXPECT_EQ(f.h.Flag, 0);
    EXPECT_FLOAT_EQ(f.h.HeightStep, 1.0f / 32766.0f);
    EXPECT_FLOAT_EQ(f.h.ZOffset, 0.5f);
    int high = 0;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) {
        const int dy = r - 4, dx = c - 4;
        const bool in = mode == 2 ? dy * dy + dx * dx <= 4 : std::abs(dy) <= 2 && std::abs(dx) <= 2;
        EXPECT_EQ(f.At(r, c), in ? 16383 : -16383) << mode << ": " << dy << ", " << dx;
        high += f.At(r, c) == 16383;
      }
    EXPECT_EQ(high, raised);
  }
  // Bit 7: the same tool on the float cells themselves, result a float file.
  ToolShapeFilter(Path("float.TMR"), Path("f.TMR"), 128 + 2, 1.0f, 0, 0, 1.0f);
  ASSERT_EQ(TakeReliefResult(), 0);
  const TFile f = Read("f.TMR", true);
  EXPECT_EQ(f.h.Format, 255);
  EXPECT_EQ(f.h.Flag, kFloatReliefFlag);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      EXPECT_EQ(f.heights[size_t(r * 9 + c)], (r - 4) * (r - 4) + (c - 4) * (c - 4) <= 4 ? 1.0f : 0.0f);
}

TEST_F(ToolShapeFilterTest, EmptyCellsWithinTheToolOfARealCellReceiveItsHeight) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 10, 100, 100, 1, 1, 0.01f, 0, 0, 0, "Edge");
  const int16_t e = kEmptyReliefCell;
  WriteRelief("edge.TMR", h, {{e, e, e, e, e, 100, 100, 100, 100, 100}});
  ToolShapeFilter(Path("edge.TMR"), Path("out.TMR"), 2, 2, 0, 0, 2);
  EXPECT_EQ(TakeReliefResult(), 0);
  EXPECT_EQ(Read("out.TMR").cells, (std::vector<int16_t>{e, e, e, 100, 100, 100, 100, 100, 100, 100}));
}

TEST_F(ToolShapeFilterTest, ALargeBallIsSplitIntoPassesOfASmallerBall) {
  testing::OpenShippedTexts();  // the relief name in the words shown
  EXPECT_EQ(ToolPassCount(2, 0, 0, 3.75f, 0.1f), 2);   // 2.5 rounds to even
  EXPECT_EQ(ToolPassCount(2, 0, 0, 4.5f, 0.1f), 3);
  EXPECT_EQ(ToolPassCount(2, 0.05f, 0, 4.5f, 0.1f), 1);
  EXPECT_EQ(ToolPassCount(2, 0, 30, 4.5f, 0.1f), 1);
  EXPECT_EQ(ToolPassCount(0, 0, 0, 20.0f, 0.1f), 4);   // 200 cell widths
  EXPECT_EQ(ToolPassCount(2, 0, 0, 1.0f, 0.1f), 1);

  std::vector<std::vector<int16_t>> rows(31, std::vector<int16_t>(37, 0));
  rows[10][12] = 300;
  rows[20][25] = 170;
  rows[15][2] = 240;
  TReliefHeader h{};
  FillReliefHeader(h, 31, 37, 0, 300, 0.1f, 0.1f, 0.01f, 0, 0, 0, "Spikes");
  WriteRelief("s.TMR", h, rows);
  ToolShapeFilter(Path("s.TMR"), Path("three.TMR"), 2, 0, 0, 4.5f, 4.5f);
  ASSERT_EQ(TakeReliefResult(), 0);
  ToolShapeFilter(Path("s.TMR"), Path("a.TMR"), 2, 0, 0, 1.5f, 1.5f);
  ToolShapeFilter(Path("a.TMR"), Path("b.TMR"), 2, 0, 0, 1.5f, 1.5f);
  ToolShapeFilter(Path("b.TMR"), Path("c.TMR"), 2, 0, 0, 1.5f, 1.5f);
  ASSERT_EQ(TakeReliefResult(), 0);
  const TFile three = Read("three.TMR");
  EXPECT_EQ(three.cells, Read("c.TMR").cells);
  EXPECT_EQ(NameOf(three.h), "Tool: Tip=0.00mm Ball=4.50mm Flank=0.00\xB0 Shank=4.50mm");
  // The passes really spread: 1.5 mm from the spike it is still raised.
  EXPECT_GT(three.At(10, 12 + 15), 0);
}

TEST_F(ToolShapeFilterTest, ResultsAndTheirMessages) {
  const struct {
    int16_t state;
    int32_t result;
    const char* text;  // nullptr: no box
  } cases[] = {{0, 0, nullptr},
               {1011, 1, "The file cannot be read!"},
               {1105, 3, testing::kInvalidDataWording},
               {1, 4, nullptr},
               {1102, 4, nullptr},
               {1001, 4, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    ReliefState = c.state;
    const int32_t result = TakeReliefResult();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReliefState, 0);
    const uint32_t boxes = testing::CountMessageBoxes([&] { ShowReliefResultMessage(result); });
    EXPECT_EQ(boxes, c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(LastMessageBox().text, c.text);
    }
  }
  EXPECT_EQ(testing::CountMessageBoxes([] { ShowReliefResultMessage(2); }), 1u);
}

TEST_F(ToolShapeFilterTest, BadModesToolsAndSourcesWriteNothing) {
  WriteSpike("spike.TMR", 11, 0.5f, 300);
  WriteFile("dest.TMR", "old");
  ToolShapeFilter(Path("spike.TMR"), Path("dest.TMR"), 4, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 3);
  const float nan = std::nanf("");
  ToolShapeFilter(Path("spike.TMR"), Path("dest.TMR"), 2, nan, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 3);
  ToolShapeFilter(Path("spike.TMR"), Path("dest.TMR"), 2, 0, 45, 0, INFINITY);
  EXPECT_EQ(TakeReliefResult(), 3);
  EXPECT_EQ(ReadFile("dest.TMR"), "old");

  const uint32_t boxes = testing::CountMessageBoxes([&] {
    ToolShapeFilter(Path("none.TMR"), Path("dest.TMR"), 2, 0, 45, 0, 2.2f);
  });
  EXPECT_EQ(boxes, 0u);
  EXPECT_EQ(ReliefState, 1102);
  EXPECT_EQ(TakeReliefResult(), 4);
  EXPECT_EQ(ReliefState, 0);

  // A file shorter than its header promises is a failed block read; a
  // header without rows or with a cell size that is not a number is damage.
  const std::string whole = ReadFile("spike.TMR");
  WriteFile("short.TMR", whole.substr(0, whole.size() - 2));
  ToolShapeFilter(Path("short.TMR"), Path("dest.TMR"), 2, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 1);
  TReliefHeader h{};
  std::memcpy(&h, whole.data(), sizeof h);
  h.CellX = nan;
  WriteFile("nan.TMR", Bytes(&h, sizeof h) + whole.substr(128));
  ToolShapeFilter(Path("nan.TMR"), Path("dest.TMR"), 2, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 4);
  std::memcpy(&h, whole.data(), sizeof h);
  h.Rows = 0;
  WriteFile("empty.TMR", Bytes(&h, sizeof h));
  ToolShapeFilter(Path("empty.TMR"), Path("dest.TMR"), 2, 0, 45, 0, 2.2f);
  EXPECT_EQ(TakeReliefResult(), 4);
  EXPECT_EQ(ReadFile("dest.TMR"), "old");
}

TEST_F(ToolShapeFilterTest, EscapeDuringTheKernelOrAPassWritesNothing) {
  std::vector<float> cells(81, 0.0f);
  cells[40] = 1.0f;
  TReliefHeader fh = HeaderFloat(9, 9, 0.0f, 1.0f);
  fh.CellX = fh.CellY = 0.5f;
  WriteFloatRelief("float.TMR", fh, cells);
  WriteSpike("spike.TMR", 11, 0.5f, 300);
  WriteSpike("wide.TMR", 41, 0.5f, 300);
  // The float core asks after every kernel column; the 16-bit core with a
  // narrow kernel first asks after its first rows, on threads after the
  // first rows of this thread's band.
  const std::tuple<const char*, uint8_t, int32_t> runs[] = {
      {"float.TMR", 128 + 2, 0}, {"spike.TMR", 2, 0}, {"wide.TMR", 2, 4}};
  for (const auto& [source, mode, threads] : runs) {
    SCOPED_TRACE(source);
    ToolShapeThreads = threads;
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
    ClearKeyQueue();
    PushKey(27);
    ToolShapeFilter(Path(source), Path("out.TMR"), mode, 1.0f, 0, 0, 1.0f);
    platform::UseHeadlessBackend(800, 600);
    EXPECT_EQ(TakeReliefResult(), 4);
    EXPECT_FALSE(std::filesystem::exists(Path("out.TMR")));
    PendingErrorCode = 0;
  }
}

// The plain definition: every cell the highest of itself and every
// neighbour the kernel reaches, less the kernel entry.
std::vector<int16_t> PlainOffset(const TFile& f, const TToolKernel& k) {
  const int rows = f.h.Rows, columns = f.h.Columns;
  std::vector<int16_t> out(f.cells.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      int32_t best = f.At(i, j);
      for (int dy = -(k.CentreRow - 1); dy <= k.CentreRow - 1; ++dy)
        for (int dx = -(k.CentreColumn - 1); dx <= k.CentreColumn - 1; ++dx) {
          if (i + dy < 0 || i + dy >= rows || j + dx < 0 || j + dx >= columns) continue;
          if (!k.Inside(dy, dx)) continue;
          best = std::max(best, int32_t(f.At(i + dy, j + dx)) - k.Count(dy, dx));
        }
      out[size_t(i) * columns + size_t(j)] = int16_t(best);
    }
  return out;
}

TEST_F(ToolShapeFilterTest, ThreadedPassesGiveThePlainLoopsCells) {
  WriteNoise("noise.TMR", 67, 53, 7);
  const TFile source = Read("noise.TMR");
  const struct {
    float tip, flank, ball, shaft;
  } tools[] = {{0, 30, 0, 2.5f}, {0.3f, 0, 0.8f, 1.5f}, {0.5f, 0, 0, 0.5f}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.shaft);
    TToolKernel k;
    ASSERT_TRUE(BuildToolKernel(source.h, false, t.tip, t.flank, t.ball, t.shaft, false, k));
    const std::vector<int16_t> expected = PlainOffset(source, k);
    for (int threads : {1, 4}) {
      ToolShapeThreads = threads;
      ToolShapeFilter(Path("noise.TMR"), Path("out.TMR"), 2, t.tip, t.flank, t.ball, t.shaft);
      ASSERT_EQ(TakeReliefResult(), 0);
      EXPECT_EQ(Read("out.TMR").cells, expected) << threads;
    }
  }
}


// The bands need not divide the rows evenly, and there may be more threads
// than bands; every kernel mode, split passes, the separable passes of a
// converted float relief and the float cells give one thread's cells for
// every thread count.
TEST_F(ToolShapeFilterTest, EveryThreadCountGivesOneThreadsCells) {
  constexpr int kRows = 141, kColumns = 19;
  WriteNoise("noise.TMR", kRows, kColumns, 11);
  std::mt19937 random(12);
  std::uniform_real_distribution<float> height(-4.0f, 9.0f);
  std::vector<float> heights(size_t(kRows) * kColumns);
  for (float& v : heights) v = height(random);
  TReliefHeader fh = HeaderFloat(kRows, kColumns, -4.0f, 9.0f);
  fh.CellX = 0.2f;
  fh.CellY = 0.3f;
  WriteFloatRelief("float.TMR", fh, heights);
  const struct {
    const char* source;
    uint8_t mode;
    float tip, flank, ball, shaft;
  } runs[] = {{"noise.TMR", 0, 0, 30, 0, 2.5f},       {"noise.TMR", 1, 0.3f, 0, 0.8f, 1.5f},
              {"noise.TMR", 2, 0, 0, 6.0f, 6.0f},     {"noise.TMR", 3, 0.5f, 0, 0, 0.5f},
              {"float.TMR", 3, 0.5f, 0, 0, 0.5f},     {"float.TMR", 128 + 2, 0, 30, 0, 2.5f}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.source) + " mode " + std::to_string(run.mode));
    ToolShapeThreads = 1;
    ToolShapeFilter(Path(run.source), Path("one.TMR"), run.mode, run.tip, run.flank, run.ball,
                    run.shaft);
    ASSERT_EQ(TakeReliefResult(), 0);
    const std::string one = ReadFile("one.TMR");
    for (int threads : {2, 3, 7, 16}) {
      ToolShapeThreads = threads;
      ToolShapeFilter(Path(run.source), Path("out.TMR"), run.mode, run.tip, run.flank, run.ball,
                      run.shaft);
      ASSERT_EQ(TakeReliefResult(), 0);
      EXPECT_TRUE(ReadFile("out.TMR") == one) << threads << " threads";
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
