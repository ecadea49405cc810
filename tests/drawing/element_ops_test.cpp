#include "drawing/element_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec Rec(uint8_t op, float x, float y, float z = 0.0f) { return TElementRec{op, x, y, z}; }

TEST(ElementOpsTest, BrowserTagsOfEveryKindOfOp) {
  struct Case {
    uint8_t op;
    const char* tag;
  } cases[] = {
      {0, "Fe"},   {1, "R0"},   {5, "R1"},   {6, "O2"},   {7, "O3"},  {9, "OE"},
      {10, "PE"},  {11, "PA"},  {12, "P3"},  {14, "B1"},  {15, "B2"}, {16, "BE"},
      {27, "A3"},  {128, "Bl"}, {131, "W5"}, {150, "T1"}, {151, "T2"}, {152, "T3"},
      {157, "T8"}, {255, "PP"},
      // Ops without a label go by their number, at least two wide.
      {2, " 2"},   {13, "13"},  {17, "17"},  {28, "28"},  {129, "129"}, {158, "158"},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementOpTag(c.op), c.tag) << int(c.op);
  EXPECT_EQ(ElementOpLabel(13), "");
  EXPECT_EQ(ElementOpLabel(158), "");
}

TEST(ElementOpsTest, PenUpLinksForTheRepairAndForTheDisplay) {
  struct Case {
    TElementRec r;
    bool link;     // the repair turns it into a move-to
    bool asMove;   // the display draws it as a move
  } cases[] = {
      {Rec(10, 1, 2, -10000.0f), true, true},
      {Rec(10, 1, 2, -10001.0f), true, true},
      // Only the repair's rule covers -10002; the display draws a line.
      {Rec(10, 1, 2, -10002.0f), true, false},
      // Rounds to -10000 on the display, but is above the repair's limit.
      {Rec(10, 1, 2, -9999.6f), false, true},
      {Rec(10, 1, 2, -9999.0f), false, false},
      {Rec(11, 1, 2, -10000.0f), false, false},
      {Rec(12, 1, 2, -10000.0f), false, false},
      {Rec(10, 1, 2, std::numeric_limits<float>::quiet_NaN()), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPenUpLinkDraw(c.r), c.link) << int(c.r.Op) << " " << c.r.Z;
    EXPECT_EQ(DrawsAsPenUpMove(c.r), c.asMove) << int(c.r.Op) << " " << c.r.Z;
  }
}

TEST(ElementOpsTest, ConstructionMarksCarryTheBrowserTexts) {
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -901)), "  ReP");
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -902)), "  ReE");
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -909)), "  PaP");
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -915)), "  AkP");
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -916)), "  AkS");
  EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, -917)), "  AkE");
  for (float z : {-900.0f, -918.0f, 0.0f, -10000.0f}) {
    EXPECT_FALSE(IsConstructionMark(Rec(10, 0, 0, z))) << z;
    EXPECT_EQ(ConstructionMarkText(Rec(10, 0, 0, z)), "") << z;
  }
  // The marks live on op 10 only.
  EXPECT_FALSE(IsConstructionMark(Rec(11, 0, 0, -905)));
}

TEST(ElementOpsTest, ObjectTagsAndMoveMarkers) {
  EXPECT_EQ(ObjectTagOf(Rec(11, 0, 0, -1005.0f)), 5);
  EXPECT_EQ(ObjectTagOf(Rec(11, 0, 0, ObjectTagZ(777))), 777);
  EXPECT_EQ(ObjectTagZ(1), -1001.0f);
  EXPECT_EQ(ObjectTagOf(Rec(11, 0, 0, -1000.0f)), 0);  // not below -1000
  EXPECT_EQ(ObjectTagOf(Rec(10, 0, 0, -1005.0f)), 0);  // only moves are tagged
  EXPECT_EQ(ObjectTagOf(Rec(11, 0, 0, -std::numeric_limits<float>::infinity())), 0);

  for (float z : {-3.0f, -5.0f, -10.0f, -11.0f}) {
    EXPECT_TRUE(IsSilentMoveMarker(Rec(11, 0, 0, z))) << z;
    EXPECT_FALSE(IsAskedMoveMarker(Rec(11, 0, 0, z))) << z;
  }
  for (float z : {-4.0f, -1.0f, -1005.0f}) {
    EXPECT_FALSE(IsSilentMoveMarker(Rec(11, 0, 0, z))) << z;
    EXPECT_TRUE(IsAskedMoveMarker(Rec(11, 0, 0, z))) << z;
  }
  EXPECT_FALSE(IsAskedMoveMarker(Rec(11, 0, 0, 0.0f)));
  EXPECT_FALSE(IsSilentMoveMarker(Rec(10, 0, 0, -3.0f)));
  EXPECT_EQ(kMoveMarkCcw, -4.0f);
  EXPECT_EQ(kMoveMarkCw, -5.0f);
}

TEST(ElementOpsTest, IntegersInTheZBytes) {
  // A record count read as a float is a tiny denormal: 0.000 in the browser.
  TElementRec count = Rec(1, 0, 0);
  SetElementRecRawZ(count, 42);
  EXPECT_TRUE(ZHoldsInteger(count));
  EXPECT_FALSE(ZHoldsInteger(Rec(1, 0, 0, 0.0f)));   // no bits set
  EXPECT_FALSE(ZHoldsInteger(Rec(1, 0, 0, -3.5f)));  // a stored min Z
  TElementRec layer = Rec(7, 1, 0);
  SetElementRecRawZ(layer, 3);
  EXPECT_TRUE(ZHoldsInteger(layer));
  EXPECT_FALSE(ZHoldsInteger(Rec(10, 0, 0, 1e-40f)));

  TElementRec pause = Rec(255, 0, 0);
  SetElementRecRawZ(pause, 200);
  EXPECT_EQ(PauseKindText(pause), " HaltS");
  SetElementRecRawZ(pause, 0x1234);
  EXPECT_EQ(PauseKindText(pause), "52");  // the low byte
  SetElementRecRawZ(pause, 456);           // low byte 200, but not 200 itself
  EXPECT_EQ(PauseKindText(pause), "200");
}

TEST(ElementOpsTest, ToolNamePiecesAndColours) {
  TElementRec r = Rec(152, 0, 0);
  SetToolNamePiece(r, "V-Cutter 60");
  EXPECT_EQ(r.Op, 152);
  uint8_t bytes[13];
  EncodeElementRec(r, bytes);
  EXPECT_EQ(bytes[1], 11);
  EXPECT_EQ(std::memcmp(bytes + 2, "V-Cutter 60", 11), 0);
  EXPECT_EQ(ToolNamePiece(r), "V-Cutter 60");

  SetToolNamePiece(r, "a name longer than eleven");
  EXPECT_EQ(ToolNamePiece(r), "a name long");
  SetToolNamePiece(r, "ab");
  EncodeElementRec(r, bytes);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(ToolNamePiece(r), "ab");

  // A damaged length byte never reads past the record.
  bytes[1] = 200;
  EXPECT_EQ(ToolNamePiece(DecodeElementRec(bytes)).size(), 11u);

  TElementRec colour = Rec(151, 1.5f, 0);
  SetToolColourRGB(colour, 0x00FF8000);
  EXPECT_EQ(ToolColourRGB(colour), 0x00FF8000u);
  EXPECT_EQ(+colour.X, 1.5f);
}

TEST(ElementOpsTest, NineAndThirteenByteRecords) {
  const TProfilePointRec p = ElementToPointRec(Rec(11, 1.25f, -2.5f, 7.0f));
  EXPECT_EQ(p.Op, 11);
  EXPECT_EQ(+p.X, 1.25f);
  EXPECT_EQ(+p.Y, -2.5f);
  const TElementRec back = PointToElementRec(p);
  EXPECT_EQ(back.Op, 11);
  EXPECT_EQ(+back.X, 1.25f);
  EXPECT_EQ(+back.Y, -2.5f);
  EXPECT_EQ(+back.Z, 0.0f);
}

TEST(ElementOpsTest, ContoursAndTheirClosure) {
  const std::vector<TElementRec> recs = {
      Rec(1, 0, 0), Rec(5, 10, 10),                           // header pair
      Rec(11, 0, 0), Rec(10, 0, 0),                           // two records on one spot
      Rec(128, 3, 0),                                         // layer switch between contours
      Rec(11, 0, 0), Rec(10, 5, 0), Rec(12, 0, 0.0005f, -1),  // A, B, back to A
      Rec(11, 1, 1), Rec(10, 2, 2), Rec(10, 1.01f, 1),        // not back within 0.001
  };
  EXPECT_TRUE(HasHeaderPair(recs.data(), int32_t(recs.size())));
  EXPECT_FALSE(HasHeaderPair(recs.data() + 2, int32_t(recs.size() - 2)));
  EXPECT_FALSE(HasHeaderPair(recs.data(), 1));

  const std::vector<TContourSpan> spans = FindContours(recs.data(), int32_t(recs.size()));
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].First, 2);
  EXPECT_EQ(spans[0].Last, 3);
  EXPECT_EQ(spans[1].First, 5);
  EXPECT_EQ(spans[1].Last, 7);
  EXPECT_EQ(spans[2].First, 8);
  EXPECT_EQ(spans[2].Last, 10);
  EXPECT_FALSE(ContourIsClosed(recs.data(), spans[0]));  // only two records
  EXPECT_TRUE(ContourIsClosed(recs.data(), spans[1]));
  EXPECT_FALSE(ContourIsClosed(recs.data(), spans[2]));

  EXPECT_TRUE(FindContours(nullptr, 5).empty());
  EXPECT_TRUE(FindContours(recs.data(), 0).empty());
}

TEST(ElementOpsTest, SameXYUsesTheCoincidenceTolerance) {
  EXPECT_TRUE(SameXY(1, 1, 1.0009f, 1));
  EXPECT_FALSE(SameXY(1, 1, 1.0011f, 1));
  EXPECT_TRUE(SameXY(0, 0, 0.0007f, 0.0007f));   // 0.00099 apart
  EXPECT_FALSE(SameXY(0, 0, 0.0008f, 0.0008f));  // 0.00113 apart
  EXPECT_FALSE(SameXY(0, 0, std::numeric_limits<float>::quiet_NaN(), 0));
}

TEST(ElementOpsTest, ArcAndEllipseRecords) {
  // Radius 10, start angle 0 (the current point lies east of the centre),
  // sweep +90 degrees: the start angle and the sweep differ on purpose.
  const float quarter = float(std::numbers::pi / 2);
  long double cx = 0, cy = 0, ex = 0, ey = 0;
  ArcCentreOfOp13(20.0f, 5.0f, Rec(13, 10.0f, 0.0f, quarter), cx, cy);
  EXPECT_NEAR(double(cx), 10.0, 1e-9);
  EXPECT_NEAR(double(cy), 5.0, 1e-9);
  ArcEndOfOp13(20.0f, 5.0f, Rec(13, 10.0f, 0.0f, quarter), ex, ey);
  EXPECT_NEAR(double(ex), 10.0, 1e-6);
  EXPECT_NEAR(double(ey), 15.0, 1e-6);
  // Start angle 90 degrees, clockwise sweep of 90 degrees.
  ArcEndOfOp13(0.0f, 10.0f, Rec(13, 10.0f, quarter, -quarter), ex, ey);
  EXPECT_NEAR(double(ex), 10.0, 1e-6);
  EXPECT_NEAR(double(ey), 0.0, 1e-6);

  EXPECT_TRUE(EllipseRadiiUsable(Rec(20, 3, 2)));
  EXPECT_FALSE(EllipseRadiiUsable(Rec(20, 0, 2)));
  EXPECT_FALSE(EllipseRadiiUsable(Rec(20, 3, -1)));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
