// The first real job from an empty program folder, run by the real program
// with a script: the sign editor from the Text menu, "Hallo" typed onto the
// plate, the editor left, the 30 degree V-cutter chosen in the tool list and
// the machining written as a DIN/ISO program through the export menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using testing::Click;
using testing::Idle;

bool Dark(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = s.At(x, y);
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 160;
}
bool White(const platform::Surface& s, int32_t x, int32_t y) { return (s.At(x, y) & 0xFFFFFF) == 0xFFFFFF; }
// Any pixel of the row between x1 and x2 that is not white.
bool MarkedBetween(const platform::Surface& s, int32_t x1, int32_t x2, int32_t y) {
  for (int32_t x = x1; x <= x2; ++x)
    if (!White(s, x, y)) return true;
  return false;
}

TEST(SignJobRun, HalloOnThePlateBecomesAnNcProgram) {
  const testing::ScriptedRun run("signjob");
  const fs::path& base = run.base;
  const fs::path& home = run.home;
  auto shot = [&](const char* name) { return run.Shot(name); };

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, "Text": the sign editor; "Hallo" typed, the caret moved
      // back two characters for the picture, then to the end again.
      Click("139 10", 5) + Click("172 28", 30) + "text \"Hallo\"\n" + Idle(20) + "key Left\n" +
      Idle(5) + "key Left\n" + Idle(10) + shot("editor.bmp") + "key End\n" + Idle(5) +
      // Escape ends the typing, "Back" (B) the editor.
      "key Esc\n" + Idle(10) + "key B\n" + Idle(30) + shot("plate.bmp") +
      // Toolpath menu, "Tools": tool 0, the V-cutter 30, and OK.
      Click("264 10", 5) + Click("290 28", 30) + Click("100 57", 20) + shot("tools.bmp") +
      Click("602 15", 30) +
      // Output menu, "Machining output": the layer panel's Export, DIN/ISO,
      // OK for the dialect "DIN / ISO", the name JOB.
      Click("310 10", 5) + Click("368 96", 60) + Click("590 25", 40) + Click("720 104", 40) +
      Click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) +
      "key Esc\n" + Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The sign: one line "Hallo", the plate in its header.
  const std::string sign = ReadAll(home / "ZS01.TMP");
  ASSERT_GE(sign.size(), 379u + 219u);
  TDrawingHeaderRec header;
  std::memcpy(&header, sign.data(), sizeof header);
  EXPECT_EQ(+header.LineCount, 1);
  TTextLineRec line;
  std::memcpy(&line, sign.data() + 379, sizeof line);
  EXPECT_EQ(TextLineText(line), "Hallo");
  const TBoxRec plate = header.WorkArea;

  // The program: the V-cutter, engraving moves, every point on the plate.
  const std::string nc = ReadAll(home / "JOB.TXT");
  EXPECT_NE(nc.find("V-Cutter 30"), std::string::npos);
  std::istringstream in(nc);
  int plunges = 0, cuts = 0;
  float x = 0, y = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("G0", 0) != 0 && l.rfind("G1", 0) != 0) continue;
    for (size_t at = 0; (at = l.find_first_of("XYZ", at)) != std::string::npos; ++at) {
      const float v = std::strtof(l.c_str() + at + 1, nullptr);
      if (l[at] == 'X') x = v;
      if (l[at] == 'Y') y = v;
      if (l[at] == 'Z' && l.rfind("G1", 0) == 0 && v < 0) ++plunges;
    }
    if (l.rfind("G1", 0) == 0 && (l.find('X') != std::string::npos || l.find('Y') != std::string::npos))
      ++cuts;
    EXPECT_TRUE(x >= plate.Min.X && x <= plate.Max.X && y >= plate.Min.Y && y <= plate.Max.Y) << l;
  }
  // H, a, l, l, o: more than a stroke each.
  EXPECT_GE(plunges, 5);
  EXPECT_GE(cuts, 20);
  EXPECT_NE(nc.find("M30"), std::string::npos);
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{}) << nc;

  platform::Surface editor, onPlate, tools;
  ASSERT_EQ(platform::ReadBmpFile((base / "editor.bmp").string(), editor), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "plate.bmp").string(), onPlate), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "tools.bmp").string(), tools), platform::BmpError::None);
  // The H's left stroke on the plate, in the editor and after it.
  bool stroke = false, strokeAfter = false;
  for (int32_t sx = 186; sx <= 194; ++sx) {
    stroke = stroke || Dark(editor, sx, 140);
    strokeAfter = strokeAfter || Dark(onPlate, sx, 140);
  }
  EXPECT_TRUE(stroke);
  EXPECT_TRUE(strokeAfter);
  // The caret after "Hal" while typing; gone once the editor is left.
  EXPECT_TRUE(MarkedBetween(editor, 326, 334, 140));
  EXPECT_FALSE(MarkedBetween(onPlate, 326, 334, 140));
  // The tool list with row 0 chosen.
  EXPECT_TRUE(Dark(tools, 150, 57));
  EXPECT_FALSE(Dark(tools, 150, 73));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
