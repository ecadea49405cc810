#include <gtest/gtest.h>

#include <string>

#include "ncout/nc_feed_moves.h"
#include "ncout/nc_test_state.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::FragmentState;
using testing::MakeNcState;
using testing::NcBufferText;

TEST(StartPositionLines, ClearanceLineBeforeAfterOrNone) {
  struct Case {
    int kind;
    const char* text;
  } cases[] = {
      {0, "G0 X5 Y-6.5\r\n"},
      {1, "G0 Z10\r\nG0 X5 Y-6.5\r\n"},
      {2, "G0 X5 Y-6.5\r\nG0 Z10\r\n"},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(0, [](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.ClearanceZ = 10;
      s.ParkPosX = 5;
      s.ParkPosY = -6.5f;
    });
    StartPositionLines(*nc, c.kind);
    EXPECT_EQ(NcBufferText(*nc), c.text) << c.kind;
    EXPECT_EQ(+nc->NcLastPos.X, kNcPositionNotSet);
  }
}

TEST(StartPositionLines, UnsetParkPositionGoesToTheFirstMove) {
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.ParkPosX = -9999;
    s.ParkPosY = 0;
  });
  nc->NcFirstMove = TElementRec{11, 1.23456f, 2, 0};
  StartPositionLine(*nc);
  EXPECT_EQ(NcBufferText(*nc), "G0 X1.235 Y2\r\n");
  EXPECT_EQ(+nc->NcLastPos.X, 1.235f);
  EXPECT_EQ(+nc->NcLastPos.Y, 2.0f);
}

TEST(FirstToolLine, TakesTheFirstToolAndDuesTheCoolant) {
  auto nc = FragmentState(0);
  nc->NcFirstToolNumber = 3;
  nc->NcFirstSpindle = 8000;
  nc->NcToolCallWritten = false;
  FirstToolLine(*nc, " ", " M3");
  EXPECT_EQ(NcBufferText(*nc), "T3 S8000 M3\r\n");
  EXPECT_EQ(nc->NcToolCallNumber, 3);
  EXPECT_EQ(nc->NcSpindleOut, 8000.0f);
  EXPECT_TRUE(nc->NcToolCallWritten);
}

TEST(FeedMoveToPoint, WordsPerDialect) {
  const TElementRec none{};
  // Plain move words, with the coolant due after a tool change.
  auto d0 = FragmentState(0);
  d0->NcSpindleOut = 12000;
  FeedMoveToPoint(*d0, TElementRec{10, 10, 20, 1}, none, 1.5f);
  EXPECT_EQ(NcBufferText(*d0), "G1 X10 Y20 Z-1 F1500 M8\r\n");

  // Dialect 100 stays in its plane: a new depth writes no depth word.
  auto d100 = FragmentState(100);
  d100->NcSpindleOut = 12000;
  d100->NcToolCallWritten = false;
  d100->NcLastPos = TElementRec{10, 0, 0, 2};
  FeedMoveToPoint(*d100, TElementRec{10, 5, 6, 3}, none, 1.5f);
  EXPECT_EQ(NcBufferText(*d100), "G1 X5 Z6 F25\r\n");
  EXPECT_EQ(+d100->NcLastPos.Z, 2.0f);

  // The lathe with its C axis: a move along Y alone writes only the H word.
  auto d32 = FragmentState(32);
  d32->NcSpindleOut = 12000;
  d32->NcToolCallWritten = false;
  d32->NcLatheCylinder = true;
  d32->NcDegPerMm = 2;
  d32->NcLastPos = TElementRec{10, 1, 2, 3};
  FeedMoveToPoint(*d32, TElementRec{10, 1, 5, 3}, none, 1.5f);
  FeedMoveToPoint(*d32, TElementRec{10, 2, 5, 4}, none, 1.5f);
  EXPECT_EQ(NcBufferText(*d32), "G1 H-6. F1500\r\nG1 W1. U-1.\r\n");
  EXPECT_EQ(+d32->NcLastPos.Y, 5.0f);
}

// In a program folder of its own: the tool life's texts read the text file,
// and a read of it that fails is logged in the program folder.
using ToolLife = testing::TempProgramFolder;

TEST_F(ToolLife, PathLengthAndSisterTool) {
  testing::EnsureHeadlessWindow(800, 600);
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.ReplacementToolStep = 10; });
  nc->NcLastPos = TElementRec{10, 0, 0, 2};
  AddPathLength(*nc, TElementRec{10, 3, 4, 9});  // depth changes do not count
  EXPECT_EQ(nc->NcPathLength, 5.0);
  nc->NcToolNumber = 5;
  CheckToolLife(*nc);  // life path 1e9: not reached
  EXPECT_FALSE(nc->NcToolLifeSwitched);

  nc->NcToolLifeLimit = 5.0;
  nc->NcLastPos = TElementRec{10, 7, 8, 1.5f};
  CheckToolLife(*nc);
  EXPECT_TRUE(nc->NcToolLifeSwitched);
  EXPECT_EQ(nc->NcToolNumber, 15);
  EXPECT_EQ(+nc->NcPendingMove.X, 7.0f);
  EXPECT_EQ(+nc->NcPendingMove.Y, 8.0f);
  EXPECT_EQ(nc->NcPlungeDepth, 1.5f);
  CheckToolLife(*nc);  // already due: no second step
  EXPECT_EQ(nc->NcToolNumber, 15);

  auto off = MakeNcState(0, [](TExternalSetupRec& s) { s.ReplacementToolStep = 0; });
  off->NcToolLifeLimit = 1;
  off->NcPathLength = 100;
  off->NcToolNumber = 5;
  CheckToolLife(*off);
  EXPECT_FALSE(off->NcToolLifeSwitched);
  EXPECT_EQ(off->NcToolNumber, 5);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
