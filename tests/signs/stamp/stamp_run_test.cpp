// A new user's run of the stamp module: "ZARN" typed in the sign editor in
// a block face (closed outlines, as a stamp needs), 15 high; the module from
// the Modules menu, and "Stamp by strategy" with a two-row table (V-Cutter
// 60 for the flanks, then End Mill 2mm). The toolpath layers hold the paths
// around the four letters and their two counters, the background clearing
// of layer 10 stays off the raised letters, and the side panel shows the
// module's header picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_format.h"
#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

using Outline = std::vector<std::pair<double, double>>;

// A block face in cap units (cap height 10, foot on Y = 0): every letter a
// closed outline, A and R with a counter.
void WriteBlockFont(const fs::path& file) {
  const struct {
    char ch;
    double advance;
    std::vector<Outline> outlines;
  } glyphs[] = {
      {'Z', 10, {{{0, 0}, {8, 0}, {8, 2}, {3, 2}, {8, 8}, {8, 10}, {0, 10}, {0, 8}, {5, 8},
                  {0, 2}, {0, 0}}}},
      {'A', 11, {{{0, 0}, {2, 0}, {2.6, 1.5}, {7.4, 1.5}, {8, 0}, {10, 0}, {6, 10}, {4, 10},
                  {0, 0}},
                 {{3.4, 3.5}, {6.6, 3.5}, {5, 7.5}, {3.4, 3.5}}}},
      {'R', 10, {{{0, 0}, {2, 0}, {2, 4}, {4, 4}, {7, 0}, {9.4, 0}, {6.2, 4.2}, {8, 5}, {8, 9},
                  {7, 10}, {0, 10}, {0, 0}},
                 {{2, 6}, {6, 6}, {6, 8}, {2, 8}, {2, 6}}}},
      {'N', 10, {{{0, 0}, {2, 0}, {2, 6.5}, {6, 0}, {8, 0}, {8, 10}, {6, 10}, {6, 3.5}, {2, 10},
                  {0, 10}, {0, 0}}}},
  };
  TFontFileHeaderRec header = DefaultFontHeader();
  SetHeaderString(header.FontName, sizeof header.FontName, "Block");
  std::string data;
  for (int32_t c = kFirstFontChar; c <= 256; ++c) {
    SetCharOffset(header, c, int32_t(data.size()));
    for (const auto& g : glyphs) {
      if (g.ch != c) continue;
      SetCharWidthStored(header, c, int16_t(g.advance * 100));
      for (const Outline& o : g.outlines)
        for (size_t i = 0; i < o.size(); ++i)
          AppendCompactRecord(data, i == 0 ? kGlyphMove : kGlyphDraw, o[i].first, o[i].second);
    }
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(data.data(), std::streamsize(data.size()));
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<TElementRec> Records(const fs::path& p) {
  const std::string bytes = ReadAll(p);
  std::vector<TElementRec> out(bytes.size() / sizeof(TElementRec));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TElementRec));
  return out;
}

// The paths of a toolpath layer: each move with the draws behind it.
std::vector<Outline> Paths(const std::vector<TElementRec>& r) {
  std::vector<Outline> out;
  for (const TElementRec& e : r) {
    if (e.Op == kOpMove) out.emplace_back();
    if ((e.Op == kOpMove || e.Op == kOpDraw || e.Op == kOpDraw3D) && !out.empty())
      out.back().emplace_back(double(e.X), double(e.Y));
  }
  return out;
}

// How many of the paths a ray to the left of the point crosses an odd
// number of times: odd means inside the raised material.
int Enclosing(const std::vector<Outline>& paths, double x, double y, const Outline* skip = nullptr) {
  int n = 0;
  for (const Outline& p : paths) {
    if (&p == skip) continue;
    bool odd = false;
    for (size_t i = 1; i < p.size(); ++i) {
      const auto [ax, ay] = p[i - 1];
      const auto [bx, by] = p[i];
      if ((ay > y) != (by > y) && ax + (y - ay) * (bx - ax) / (by - ay) < x) odd = !odd;
    }
    n += odd ? 1 : 0;
  }
  return n;
}

TEST(StampRun, TypedZarnGetsFlanksContoursAndTheBackgroundCleared) {
  const testing::ScriptedRun run("stamprun");
  WriteBlockFont(run.home / "BLOCK.ZZE");
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text, "Text": the sign editor; the font button, "Block" (first in
      // the list, above the default), the height 15, then "ZARN" typed.
      Click("139 10", 5) + Click("172 28", 30) + Click("700 127", 30) + "key Up\n" + Idle(5) +
      "key Enter\n" + Idle(30) + Click("700 161", 30) + "text \"15\"\n" + Idle(5) +
      "key Enter\n" + Idle(30) + "text \"ZARN\"\n" + Idle(20) +
      // Escape ends the typing, "Back" the editor.
      "key Esc\n" + Idle(10) + "key B\n" + Idle(30) +
      // Modules, "Stamp"; then "Stamp by strategy" of its side page.
      Click("222 10", 10) + Click("243 62", 30) + Click("693 75", 30) +
      // Row 1 tool 1 (V-Cutter 60), row 2 tool 4 (End Mill 2mm); OK.
      "key Backspace\n" + Idle(3) + "text \"1\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "key Enter\n" + Idle(5) + "text \"4\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      Click("466 63", 1500) + run.Shot("machined.bmp") + "key B\n" + Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The sign: one line "ZARN" in the block face.
  const std::string sign = ReadAll(run.home / "ZS01.TMP");
  ASSERT_GE(sign.size(), 379u + sizeof(TTextLineRec));
  TTextLineRec line;
  std::memcpy(&line, sign.data() + 379, sizeof line);
  EXPECT_EQ(TextLineText(line), "ZARN");
  EXPECT_NE(TextLineFont(line).find("BLOCK"), std::string::npos) << TextLineFont(line);

  // Each used row's layer: its tool's header, then its paths; layer 10 the
  // header of row 2's tool and the clearing; no other layer anything.
  const auto l0 = Records(run.home / "WLayer0.TMP"), l1 = Records(run.home / "WLayer1.TMP"),
             l10 = Records(run.home / "WLayer10.TMP");
  ASSERT_GT(l0.size(), 12u);
  ASSERT_GT(l1.size(), 12u);
  ASSERT_GT(l10.size(), 12u);
  for (const auto* l : {&l0, &l1, &l10}) EXPECT_EQ(uint8_t((*l)[0].Op), 1);
  for (int16_t n : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15})
    EXPECT_TRUE(Records(run.home / ("WLayer" + std::to_string(n) + ".TMP")).empty()) << n;

  // Four letters and the counters of A and R: six outlines, each with its
  // flank path and its end-mill path, the end mill's closed.
  const std::vector<Outline> flanks = Paths(l0), mill = Paths(l1);
  EXPECT_EQ(flanks.size(), 6u);
  ASSERT_EQ(mill.size(), 6u);
  int counters = 0;
  double low = 1e9, high = -1e9;
  for (const Outline& p : mill) {
    ASSERT_GE(p.size(), 4u);
    EXPECT_NEAR(p.front().first, p.back().first, 1e-3);
    EXPECT_NEAR(p.front().second, p.back().second, 1e-3);
    counters += Enclosing(mill, p.front().first, p.front().second, &p) == 1 ? 1 : 0;
    for (const auto& [x, y] : p) low = std::min(low, y), high = std::max(high, y);
  }
  EXPECT_EQ(counters, 2);
  // The line stands on Y 81 and is 15 high; the cutter's radius 1 keeps
  // its centre 1 outside the letters.
  EXPECT_NEAR(low, 80.0, 0.01);
  EXPECT_NEAR(high, 97.0, 0.01);

  // The clearing's lines (angle 0) run between the letters, never across
  // one: the middle of every line lies outside the raised material, and
  // the lines reach from the foot of the letters to their tops.
  std::set<long> rows;
  int lines = 0;
  for (const Outline& p : Paths(l10)) {
    for (size_t i = 1; i < p.size(); ++i) {
      const auto [ax, ay] = p[i - 1];
      const auto [bx, by] = p[i];
      if (std::fabs(ay - by) > 1e-4 || std::fabs(ax - bx) < 0.5) continue;
      ++lines;
      rows.insert(std::lround(ay * 100));
      EXPECT_EQ(Enclosing(mill, (ax + bx) / 2, ay) % 2, 0) << ax << " " << bx << " " << ay;
    }
  }
  EXPECT_GT(lines, 30);
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(*rows.begin(), 8100);
  EXPECT_GT(*rows.rbegin(), 9600);

  // The picture: the flank paths (the V-cutter's orange) and the end
  // mill's blue lines in the band of the letters.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "machined.bmp").string(), shot),
            platform::BmpError::None);
  int orange = 0, blue = 0;
  for (int32_t y = 60; y < 170; ++y)
    for (int32_t x = 60; x < 470; ++x) {
      const uint32_t p = shot.At(x, y);
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      orange += r > 150 && g > 60 && g < 180 && b < 80 ? 1 : 0;
      blue += b > 100 && r < 80 && g < 80 ? 1 : 0;
    }
  EXPECT_GT(orange, 500);
  EXPECT_GT(blue, 3000);
  // Below the side menu the module's header picture: the tan floor,
  // letters and stamp block of its drawing.
  int tan = 0;
  for (int32_t y = 432; y < 575; ++y)
    for (int32_t x = 626; x < 800; ++x) tan += (shot.At(x, y) & 0xFFFFFF) == 0xD8A868 ? 1 : 0;
  EXPECT_GT(tan, 2000);
  // The stamp drawing is gone once the module is left.
  EXPECT_FALSE(fs::exists(run.home / "VekARH0.TMP"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
