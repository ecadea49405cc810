// A layer rendered with its texts: the contour first with its pen-up link
// as a move, then the outlines of that layer's text lines only.
#include "signs/sign_render.h"

#include <gtest/gtest.h>

#include "foundation/element_file_utils.h"
#include "support/element_file_io.h"
#include "support/sign_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class SignRender : public SignFolder {};

TEST_F(SignRender, TheLayerThenItsOwnTexts) {
  std::string layer2;
  LayerFileName(2, layer2);
  PutRecords(layer2, {Move(0, 0), Draw(10, 0), Draw(20, 5, -10000), Draw(30, 5)});
  // "A" (a slanted stroke) on layer 2, "B" (an upright one) on layer 3.
  TTextLineRec a = SignLine("A", 50, 20), b = SignLine("B", 50, 40);
  a.Layer = 2;
  b.Layer = 3;
  WriteSign({b, a});

  RenderSignToFile(Path("T"), 2);
  const Records out = GetRecords(Path("T"));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[1].Op, kOpDraw);
  EXPECT_EQ(out[2].Op, kOpMove);  // the link
  EXPECT_FLOAT_EQ(out[2].Z, 0);
  EXPECT_FLOAT_EQ(out[2].X, 20);
  EXPECT_EQ(out[3].Op, kOpDraw);
  // Then the stroke of "A" from its foot to 6 mm right, 10 mm up.
  EXPECT_EQ(out[4].Op, kOpMove);
  EXPECT_NEAR(out[4].X, 50, 1e-3);
  EXPECT_NEAR(out[4].Y, 20, 1e-3);
  EXPECT_NEAR(out[5].X, 56, 1e-3);
  EXPECT_NEAR(out[5].Y, 30, 1e-3);
  EXPECT_EQ(TextLineText(CurrentTextLine), "A");  // the working line is the last rendered

  // A layer with neither contours nor texts: an empty target.
  RenderSignToFile(Path("T"), 7);
  EXPECT_TRUE(Exists("T"));
  EXPECT_EQ(ReadFile("T"), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
