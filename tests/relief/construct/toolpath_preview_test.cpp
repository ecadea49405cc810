// Tool path and facet preview reliefs: the tool's cross-section, the walk
// of a path (plunges, a path without a tool), the preview stopped by
// Escape, and the file dialog's facet preview into its own target.
#include "relief/construct/toolpath_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/held_aside.h"
#include "foundation/record_defaults.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "support/dialog_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TToolRec Tool(float tip, float flank, float ball, float shaft) {
  TToolRec t{};
  InitToolRec(t, 1);
  t.TipRadius = tip;
  t.FlankAngle = flank;
  t.BallRadius = ball;
  t.ShaftRadius = shaft;
  return t;
}

TEST(ToolProfileTest, BallVeeAndShaftShapes) {
  // Ball 2 within a shaft of 2: a quarter arc from the axis at height 2
  // to the shaft at height 0, every point on the circle.
  std::vector<TProfilePointRec> p = BuildToolProfile(Tool(0, 0, 2, 2));
  ASSERT_GE(p.size(), 3u);
  EXPECT_FLOAT_EQ(p.front().X, 0.0f);
  EXPECT_NEAR(p.front().Y, 2.0f, 1e-5);
  EXPECT_NEAR(p.back().X, 2.0f, 1e-5);
  EXPECT_NEAR(p.back().Y, 0.0f, 1e-5);
  for (const TProfilePointRec& q : p) EXPECT_NEAR(std::hypot(q.X, q.Y), 2.0, 1e-4);
  // A wider shaft: the profile still ends with the ball at X 2.
  p = BuildToolProfile(Tool(0, 0, 2, 5));
  EXPECT_NEAR(p.back().X, 2.0f, 1e-5);
  EXPECT_NEAR(p.back().Y, 0.0f, 1e-5);
  // A V-tool of 45 degrees and shaft 3: (0, 3), (3, 0).
  p = BuildToolProfile(Tool(0, 45, 0, 3));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].Y, 3.0f, 1e-5);
  EXPECT_NEAR(p[1].X, 3.0f, 1e-5);
  EXPECT_NEAR(p[1].Y, 0.0f, 1e-5);
  // No shaft, or nothing but a shaft: no profile.
  EXPECT_TRUE(BuildToolProfile(Tool(0, 0, 2, 0)).empty());
  EXPECT_TRUE(BuildToolProfile(Tool(0, 0, 0, 3)).empty());
}

class ToolPathWalkTest : public testing::DialogFolder {
 protected:
  ToolPathWalkTest()
      : DialogFolder({{8, "Error writing the file!"},
                      {29, "Abort the current operation?"},
                      {508, "The tool has no changer station."}},
                     600) {}
  // 100 x 100 cells of 0.1 mm, step 0.001, empty.
  static void MakeRaster(TReliefRaster& raster) {
    FillReliefHeader(raster.Header, 100, 100, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "T");
    ASSERT_TRUE(AllocRasterRows(raster));
    FillRaster(raster, kEmptyReliefCell);
  }
  static int16_t Cell(const TReliefRaster& r, float x, float y) {
    return r.Rows[size_t(std::lround(y / 0.1f))][size_t(std::lround(x / 0.1f))];
  }
  // A ball of radius 1 cutting 0.5 deep, station 1.
  static std::vector<TElementRec> BallHeader() {
    return {{150, 1, 0, 0}, {151, 1, 0, 0}, {156, 100, 0.5f, 5}, {157, 10000, 0, 1}};
  }
  void WritePath(const std::string& name, const std::vector<TElementRec>& records) {
    WriteFile(name, std::string(reinterpret_cast<const char*>(records.data()),
                                records.size() * sizeof(TElementRec)));
  }
  // The user's relief as the current relief: 4 x 5 cells of 9, "Mine".
  std::string WriteUsersRelief() {
    TReliefHeader h{};
    FillReliefHeader(h, 4, 5, 0, 9, 1, 1, 0.01f, 3, 4, 1.5f, "Mine");
    std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < 20; ++i) relief += std::string("\x09\x00", 2);
    WriteFile("RELAR0.TMR", relief);
    return relief;
  }
  // The preview of p.tmp over the box 10 x 10 mm, Z -2 to 0, on a drawing
  // area of 500 x 400 pixels (cells of 0.025 mm, some 400 x 400 of them);
  // the abort flag.
  static bool PreviewTenMillimetreBox(const std::string& path) {
    const TElementRec box[2] = {{kOpBoxMin, 0, 0, -2}, {kOpBoxMax, 10, 10, 0}};
    TToolRec tool{};
    bool abort = false;
    OnTheDrawingArea([&] { ToolPathPreview(2, box, tool, abort, 0, 2.0f, path); });
    return abort;
  }
  // Runs f on a drawing area of 500 x 400 pixels, which sizes the preview's
  // cells.
  template <class F>
  static void OnTheDrawingArea(F f) {
    const int16_t area[4] = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
    ScreenLeft = 0;
    ScreenTop = 0;
    ScreenRight = 500;
    ScreenBottom = 400;
    f();
    ScreenLeft = area[0];
    ScreenTop = area[1];
    ScreenRight = area[2];
    ScreenBottom = area[3];
  }
};

TEST_F(ToolPathWalkTest, AMoveThenADrawPlungesAtTheMoveAtTheCutDepth) {
  std::vector<TElementRec> path = BallHeader();
  path.push_back({kOpMove, 2, 5, 5});
  path.push_back({kOpDraw, 8, 5, 0});
  WritePath("p.tmp", path);
  TReliefRaster raster;
  MakeRaster(raster);
  TToolRec tool{};
  bool abort = true;
  int32_t row = 0;
  ToolPathToRelief(raster, tool, Path("p.tmp"), abort, 0, 0, TBoxRec{}, row);
  EXPECT_FALSE(abort);
  // On the path, also at the move-to: the full 0.5 mm (the ball's axis).
  EXPECT_EQ(Cell(raster, 2, 5), 500);
  EXPECT_EQ(Cell(raster, 5, 5), 500);
  // Before the move-to, 0.5 mm off: the ball's side, 0.5 - (1 - 0.866).
  // Beside the path the profile is read between its samples, and the chord
  // between two samples lies a little inside the ball's circle.
  EXPECT_NEAR(Cell(raster, 1.5f, 5), 366, 2);
  EXPECT_NEAR(Cell(raster, 5, 5.5f), 366, 5);
  // Beyond the ball's reach at this depth nothing is written.
  EXPECT_EQ(Cell(raster, 5, 6), kEmptyReliefCell);
  EXPECT_EQ(Cell(raster, 0.5f, 5), kEmptyReliefCell);
}

TEST_F(ToolPathWalkTest, ACutBeforeAnyUsableToolIsRefusedWithText508) {
  WritePath("p.tmp", {{kOpMove, 2, 5, 5}, {kOpDraw, 8, 5, 0}, {kOpDraw, 8, 8, 0}});
  TReliefRaster raster;
  MakeRaster(raster);
  TToolRec tool = Tool(0, 0, 1, 1);  // no changer station: not usable
  bool abort = false;
  int32_t row = 0;
  EXPECT_EQ(testing::CountMessageBoxes([&] {
              ToolPathToRelief(raster, tool, Path("p.tmp"), abort, 0, 0, TBoxRec{}, row);
            }),
            1u);
  EXPECT_TRUE(abort);
  EXPECT_EQ(LastMessageBox().text, "The tool has no changer station.");
  for (size_t r = 0; r < 100; ++r)
    for (size_t c = 0; c < 100; ++c) ASSERT_EQ(raster.Rows[r][c], kEmptyReliefCell);
}

TEST_F(ToolPathWalkTest, EscapeInThePreviewGivesTheUsersReliefBackUnchanged) {
  const std::string relief = WriteUsersRelief();
  // A path reaching below Z 0, with far more cuts than one look for Escape.
  std::vector<TElementRec> path = BallHeader();
  path.push_back({kOpMove, 1, 1, -2});
  for (int i = 0; i < 3000; ++i) path.push_back({kOpDraw3D, float(1 + i % 2), 1, -2});
  WritePath("p.tmp", path);
  testing::UseInput(
      std::make_unique<testing::AnswerEachBox>('J', testing::KeyStrokeOf("Esc")));
  EXPECT_TRUE(PreviewTenMillimetreBox(Path("p.tmp")));
  EXPECT_EQ(LastMessageBox().text, "Abort the current operation?");
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
}

TEST_F(ToolPathWalkTest, APreviewTheDiskCannotHoldGivesTheUsersReliefBack) {
  const std::string relief = WriteUsersRelief();
  std::vector<TElementRec> path = BallHeader();
  path.push_back({kOpMove, 1, 1, -2});
  path.push_back({kOpDraw3D, 2, 1, -2});
  WritePath("p.tmp", path);
  // The preview relief (over 320 000 bytes) where a file may hold 100 000.
  bool abort = false;
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(100000);
    boxes = testing::CountMessageBoxes([&] { abort = PreviewTenMillimetreBox(Path("p.tmp")); });
  }
  EXPECT_TRUE(abort);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(testing::FilesBeginning(Path(""), "RELAR0"), (std::vector<std::string>{"RELAR0.TMR"}));
  PendingErrorCode = 0;
}

// The raster module's 3D preview keeps the user's relief in the spare slot
// while the preview stands in its place and its render is shown: a session
// ended there finds the user's relief back and no preview left.
TEST_F(ToolPathWalkTest, ASessionEndedInTheRenderedPreviewFindsTheUsersReliefBack) {
  const std::string relief = WriteUsersRelief();
  std::vector<TElementRec> path = BallHeader();
  path.push_back({kOpMove, 2, 5, 0});
  path.push_back({kOpDraw, 8, 5, 0});
  WritePath("p.tmp", path);
  const TBoxRec area = WorkArea;
  WorkArea = {{kOpBoxMin, 0, 0}, {kOpBoxMax, 10, 10}};
  const TRenderReliefHook render = RenderReliefHook;
  std::string atTheEnd;
  std::vector<std::string> left;
  RenderReliefHook = [&](uint8_t, uint8_t, uint8_t, int16_t, const TElementRec&, double, double) {
    PutBackHeldAside();
    atTheEnd = ReadFile("RELAR0.TMR");
    left = testing::FilesBeginning(Path(""), "RELAR0");
  };
  OnTheDrawingArea([&] {
    testing::CountMessageBoxes([&] { ToolPathPreview3D(Path("p.tmp"), true, 2.0f); });
  });
  RenderReliefHook = render;
  WorkArea = area;
  EXPECT_TRUE(atTheEnd == relief);  // byte for byte
  EXPECT_EQ(left, (std::vector<std::string>{"RELAR0.TMR"}));
  EXPECT_EQ(HeldAsideCount(), 0u);
}

TEST_F(ToolPathWalkTest, ADegenerateBoxChangesNothing) {
  WriteFile("RELAR0.TMR", std::string(200, '\1'));
  WritePath("p.tmp", {{kOpMove, 2, 5, 0}, {kOpDraw, 2, 5.05f, 0}});
  bool abort = false;
  ToolPathFilePreview(Path("p.tmp"), 1, 2, abort);
  EXPECT_TRUE(abort);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == std::string(200, '\1'));
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));
}

TEST_F(ToolPathWalkTest, TheFacetHookSquaresTheBoxIntoItsOwnTarget) {
  // One facet over the box 20 x 10 mm, Z 0 to 4.
  const TElementRec facet[3] = {{kOpDraw3D, 0, 0, 0}, {kOpDraw3D, 20, 0, 0}, {kOpDraw3D, 10, 10, 4}};
  WriteFile("f.tmp", std::string(reinterpret_cast<const char*>(facet), sizeof facet));
  for (const char* name : {"RELAR0.TMR", "RELAR1.BAK", "VekAR2.TMP"}) WriteFile(name, name);
  const TBox3DRec box{{kOpBoxMin, 0, 0, 0}, {kOpBoxMax, 20, 10, 4}};
  FacetPreviewHook(box, Path("f.tmp"), Path("PREV.TMR"));
  EXPECT_EQ(PendingErrorCode, 0);
  const std::string out = ReadFile("PREV.TMR");
  ASSERT_EQ(out.size(), 128u + 186u * 186u * 2u);
  TReliefHeader h{};
  std::memcpy(&h, out.data(), sizeof h);
  EXPECT_EQ(h.Columns, 186);
  EXPECT_EQ(h.Rows, 186);
  // Half side 10 x 1.08 about the centre (10, 5).
  EXPECT_FLOAT_EQ(h.CellX, 21.6f / 186.0f);
  EXPECT_FLOAT_EQ(h.CellY, 21.6f / 186.0f);
  EXPECT_FLOAT_EQ(h.OriginX, 10.0f - 10.8f);
  EXPECT_FLOAT_EQ(h.OriginY, 5.0f - 10.8f);
  EXPECT_FLOAT_EQ(h.ZOffset, 2.0f);
  EXPECT_EQ(ReliefHeaderName(h), "STL");
  EXPECT_GT(h.MaxHeight, h.MinHeight);
  for (const char* name : {"RELAR0.TMR", "RELAR1.BAK", "VekAR2.TMP"})
    EXPECT_EQ(ReadFile(name), name);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
