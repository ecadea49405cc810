// The relief tool correction (command 1756) tried as a new user would, by
// the real program on a script: a raised "T" as the current relief, the
// relief module entered from the Modules menu, the correction chosen from
// the Milling menu with the shipped ball tool 7 (radius 1.5 mm) and, from
// the kind menu (F2), the exact tool shape. The letter comes out widened
// and rounded by the ball; the snapshot shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kRows = 40, kColumns = 60;

// 60 x 40 cells of 0.25 mm, step 0.01: a "T" of 200 counts (2 mm), its bar
// in stored rows 6..11 and columns 10..49, its stem in columns 26..33 down
// to row 33.
std::string LetterRelief() {
  TReliefHeader h{};
  FillReliefHeader(h, kRows, kColumns, 0, 200, 0.25f, 0.25f, 0.01f, 0, 0, 0, "Letter");
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const bool bar = r >= 6 && r < 12 && c >= 10 && c < 50;
      const bool stem = r >= 6 && r < 34 && c >= 26 && c < 34;
      const int16_t v = bar || stem ? 200 : 0;
      b.append(reinterpret_cast<const char*>(&v), 2);
    }
  return b;
}

TEST(ToolCorrectionRun, TheBallWidensAndRoundsARaisedLetter) {
  testing::ScriptedRun run("tool-correction");
  std::ofstream(run.home / "RELAR0.TMR", std::ios::binary) << LetterRelief();
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  script += Click("215 10", 10) + Click("242 130", 60);  // Modules, Relief
  script += Click("152 10", 20) + Click("206 28", 40);   // Milling, Tool correction
  script += "text \"7\"\nkey Enter\n" + Idle(20);         // the ball nose tool
  script += "key F2\n" + Idle(20) + run.Shot("kinds.bmp");
  script += Click("520 54", 20);                          // exact tool shape
  script += Click("411 175", 200);                        // OK
  script += Click("563 39", 60) + run.Shot("letter.bmp"); // show everything
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadAll(run.base / "stdout.txt").find("script step"), std::string::npos);

  const std::string relief = ReadAll(run.home / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + kRows * kColumns * 2);
  EXPECT_EQ(uint8_t(relief[0]), 255);  // a tool-shape result
  auto cell = [&](int r, int c) {
    int16_t v;
    std::memcpy(&v, relief.data() + 128 + 2 * (r * kColumns + c), 2);
    return v;
  };
  // Beside a 2 mm wall the ball's tip stands 2 - (1.5 - sqrt(1.5^2 - x^2))
  // mm high at x mm from it: 1.979, 1.914, 1.799, 1.618, 1.329, 0.5 for x
  // = 0.25 ... 1.5 (one to six cells), and nothing farther out.
  const int16_t want[7] = {0, 50, 133, 162, 180, 191, 198};
  for (int d = 1; d <= 6; ++d) {
    EXPECT_EQ(cell(6 - d, 30), want[7 - d]) << "above the bar, " << d;
    EXPECT_EQ(cell(8, 10 - d), want[7 - d]) << "left of the bar, " << d;
  }
  EXPECT_EQ(cell(8, 3), 0);
  EXPECT_EQ(cell(8, 10), 200);

  platform::Surface kinds, letter;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "kinds.bmp").string(), kinds),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "letter.bmp").string(), letter),
            platform::BmpError::None);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
