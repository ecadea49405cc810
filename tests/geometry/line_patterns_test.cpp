// The line-pattern engine: dashes and gaps along the contours, the pattern
// restarting at every move-to and stretched to whole repeats when fitted.
#include "geometry/line_patterns.h"

#include <gtest/gtest.h>

#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

TLinePatternRec Pattern(std::initializer_list<float> dashes) {
  TLinePatternRec p{};
  p.Count = uint8_t(dashes.size());
  int i = 0;
  for (float d : dashes) {
    p.Dashes[i++] = d;
    p.Total += d < 0 ? -d : d;
  }
  return p;
}

// The drawn dashes as (from, to) along X.
std::vector<std::pair<float, float>> Dashes(const Records& r) {
  std::vector<std::pair<float, float>> out;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].Op == kOpDraw) out.emplace_back(float(r[i - 1].X), float(r[i].X));
  }
  return out;
}

Records Cut(const Records& in, const TLinePatternRec& p, uint8_t fit, int32_t capacity = 1000) {
  std::vector<TElementRec> out;
  int32_t count = capacity;
  ApplyLinePattern(in.data(), int32_t(in.size()), out, count, p, fit);
  EXPECT_EQ(count, int32_t(out.size()));
  return out;
}

TEST(ApplyLinePattern, TenMillimetreLineWithAndWithoutFitting) {
  const Records line{Move(0, 0), Draw(10, 0)};
  const auto plain = Dashes(Cut(line, Pattern({2, -1}), 0));
  const std::vector<std::pair<float, float>> want{{0, 2}, {3, 5}, {6, 8}, {9, 10}};
  ASSERT_EQ(plain.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(plain[i].first, want[i].first, 1e-5);
    EXPECT_NEAR(plain[i].second, want[i].second, 1e-5);
  }
  const auto fitted = Dashes(Cut(line, Pattern({2, -1}), 1));
  ASSERT_EQ(fitted.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(fitted[i].second - fitted[i].first, 2.2222, 1e-3);
    EXPECT_NEAR(fitted[i].first, i * 3.3333, 1e-3);  // gaps of 1.111
  }
}

TEST(ApplyLinePattern, ShortContoursOneDashAndRestarts) {
  // Shorter than 1.5 repeats: not stretched.
  const auto shortLine = Dashes(Cut({Move(0, 0), Draw(4, 0)}, Pattern({2, -1}), 1));
  ASSERT_EQ(shortLine.size(), 2u);
  EXPECT_NEAR(shortLine[0].second, 2, 1e-5);
  // One dash: the lines as they are.
  const Records poly{Move(0, 0), Draw(3, 0), Draw(3, 4)};
  const Records same = Cut(poly, Pattern({2}), 1);
  ASSERT_EQ(same.size(), poly.size());
  EXPECT_EQ(+same[2].Y, 4.0f);
  // A pattern without length (only dots) leaves the lines too, not a loop.
  EXPECT_EQ(Cut(poly, Pattern({0, 0}), 0).size(), poly.size());
  // Every contour starts with dash 1.
  const Records two{Move(0, 0), Draw(2.5f, 0), Move(0, 5), Draw(2.5f, 5)};
  const Records out = Cut(two, Pattern({2, -1}), 0);
  const auto d = Dashes(out);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[1].first, 0, 1e-6);
  EXPECT_NEAR(d[1].second, 2, 1e-5);
}

TEST(ApplyLinePattern, DotsAtWholeSpacingsAndTheCapacityHolds) {
  TLinePatternRec dots{};
  dots.Count = 2;
  dots.Total = 5;
  dots.Dashes[1] = -5;
  const Records out = Cut({Move(0, 0), Draw(12, 0)}, dots, 1);
  // Fitted to two spacings of 6: dots at 0, 6 and 12.
  std::vector<float> at;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i].Op == kOpDraw && out[i - 1].X == out[i].X) at.push_back(+out[i].X);
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0, 1e-5);
  EXPECT_NEAR(at[1], 6, 1e-4);
  EXPECT_NEAR(at[2], 12, 1e-4);
  // Writing stops once the capacity is passed.
  const Records capped = Cut({Move(0, 0), Draw(1000, 0)}, Pattern({1, -1}), 0, 10);
  EXPECT_LE(capped.size(), 11u);
}

TEST(SymbolRecords, TriangleRectangleAndEllipseAroundTheOrigin) {
  EXPECT_EQ(SymbolRecords(1, 2, 2).size(), 4u);
  const auto rect = SymbolRecords(2, 4, 2);
  ASSERT_EQ(rect.size(), 5u);
  EXPECT_EQ(+rect[2].X, 2.0f);
  EXPECT_EQ(+rect[2].Y, 1.0f);
  const auto ellipse = SymbolRecords(3, 4, 2);
  ASSERT_GT(ellipse.size(), 8u);
  EXPECT_NEAR(+ellipse.back().X, 2, 1e-4);
  EXPECT_NEAR(+ellipse.back().Y, 0, 1e-4);
  EXPECT_TRUE(SymbolRecords(4, 1, 1).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
