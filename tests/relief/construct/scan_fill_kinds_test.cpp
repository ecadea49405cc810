// The scan-filled construction kinds: inclined plane ("SCHRÄG"), profile
// line ("LINIEA"), edge plateau ("RANDFL"), contour bead ("STREKA"), axis
// profile ("KOZYLI") and line blend ("LINVER"). Reliefs of 40 x 40 cells of
// 0.5 mm at origin (0, 0), height step 0.01, Z offset 0 unless said; every
// row is scanned a tenth of a cell above it (a fifth for the line blend).
// Expected counts are worked by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "machining/surface_properties.h"
#include "relief/construct/axis_profile.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_bead.h"
#include "relief/construct/edge_plateau.h"
#include "relief/construct/line_blend.h"
#include "relief/construct/profile_line.h"
#include "relief/construct/relief_plane.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/texture/relief_pickers.h"
#include "support/element_file_io.h"
#include "construction_test_support.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::Square;

// Gives each test a flat relief, an empty property store, no free contours and a small text file.
// A test puts its contour into kSelectionFile, runs a compute function or a whole command, and
// reads cells back through At. The relief file and the drawing layer are global state, so SetUp
// saves the layer and TearDown restores it.
class ScanFillKindsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // The text file is closed before it is rewritten and opened again afterwards, so the commands
    // look up the short list below. Tests that check the shipped wording switch with
    // OpenShippedTexts.
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Abort the current operation?"},
                                                    {302, "Unusable points!"},
                                                    {787, "OK"},
                                                    {1289, "The selection does not fit."},
                                                    {1704, "The file"},
                                                    {1809, "is missing."},
                                                    {1949, "Plane"},
                                                    {1950, "Calculate"},
                                                    {1951, "Choose profile curve..."},
                                                    {1969, "Base height"},
                                                    {2220, "Profile along contours"},
                                                    {2221, "Fill"},
                                                    {2693, "Choose a profile curve first!"},
                                                    {700, "Profile blend"},
                                                    {7800, "Coordinates"}},
                                                   7900));
    OpenTextFile();
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    // UpdateReliefDrawingLayerFile has to follow each change of the layer number, because the
    // layer's file name is kept in a variable of its own. That is why both values are saved above.
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    Relief(40, 40, 0, 0, 0.01f, 0);
    // The project folder must exist before WriteProfile puts a curve into it.
    std::filesystem::create_directories(ProjectFolder());
    WriteFile(kPropertyStoreName, "");
    testing::PutRecords(kIntermediateFile, {});
  }
  void TearDown() override {
    testing::SettleInput();
    // Tests replace the pick and profile routines with lambdas. Resetting them here keeps one
    // test's canned pick from answering the next test's command.
    ResetConstructionFrameRoutines();
    ResetReliefPickers();
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    // The error code is global, and several tests expect it to be 0, so a leftover value would
    // make a later test fail.
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  // A relief of equal cells; it becomes the current one.
  void Relief(uint16_t rows, uint16_t columns, float originX, float originY, float step,
              int16_t count, float zOffset = 0) {
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, count, count, 0.5f, 0.5f, step, originX, originY, zOffset,
                     "Flat");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(rows, std::vector<int16_t>(columns, count)));
    // At needs the size and origin of the relief last written, so a test that wants another relief
    // must go through this method and not write the file itself.
    rows_ = rows;
    columns_ = columns;
    originX_ = originX;
    originY_ = originY;
    // Taken after writing, as the reference for Unchanged and as the bytes a test can write back
    // to start again from the flat relief.
    before_ = ReadFile(CurrentReliefName());
  }
  // Each point is a distance and a height in mm: {{0, 1}, {1, 0}} is 1 mm high on the line and
  // falls to 0 at 1 mm. Returns the full path, the form in which the compute functions take it.
  std::string WriteProfile(const std::string& name, std::vector<std::pair<float, float>> points) {
    testing::WriteProfilePoints(ProjectFolder() + name, points);
    return ProjectFolder() + name;
  }
  // The relief's cell at a world point (the file stores its top row first).
  int16_t At(float x, float y) const {
    // On the 40-row relief at origin 0, Y 5 is row 10 from the bottom and so row 40 - 1 - 10 = 29
    // of the file; X 5 is column 10. The 0.5 must match the cell size in Relief. Nothing checks
    // the range, so the point must lie on the relief.
    return RowsOf(CurrentReliefName(), columns_)[size_t(rows_ - 1 - std::lround((y - originY_) / 0.5f))]
                                               [size_t(std::lround((x - originX_) / 0.5f))];
  }
  // Compares the whole file, header included, so even a rewritten header with equal cells counts
  // as a change.
  bool Unchanged() const { return ReadFile(CurrentReliefName()) == before_; }
  void AnswerMenu(std::vector<std::string> choices) {
    testing::AnswerConstructionMenu(menus_, std::move(choices));
  }
  // Without p4 the fourth point stays a default record, which is what the three-point form
  // expects.
  static TInclinedPlaneProps Points(TElementRec p1, TElementRec p2, TElementRec p3,
                                    TElementRec p4 = {}) {
    TInclinedPlaneProps p;
    p.P1 = p1, p.P2 = p2, p.P3 = p3, p.P4 = p4;
    return p;
  }
  static TElementRec P(float x, float y, float z = 0) { return {kOpDraw, x, y, z}; }
  // Reads the six digits after the first '#', so "#000008" gives 8. Only the first object in the
  // store is seen; 0 means that there is none.
  int32_t StoredObject() const {
    const std::string store = ReadFile(kPropertyStoreName);
    const size_t hash = store.find('#');
    return hash == std::string::npos ? 0 : std::stoi(store.substr(hash + 1, 6));
  }

  uint16_t rows_ = 40, columns_ = 40;
  float originX_ = 0, originY_ = 0;
  std::string before_;
  std::vector<TMenuRec> menus_;
  int16_t layer_ = 0;
  std::string layerFile_;
};

// --- Inclined plane -------------------------------------------------------------------

TEST_F(ScanFillKindsTest, ThreePointPlaneFillsEachRowAtItsScanLine) {
  testing::PutRecords(kSelectionFile, Square(1, 1, 9, 9));
  // P1 and P2 are both at height 1 and P3 is 2 mm higher at 10 mm in Y, hence the slope of 0.2.
  // The row at Y 5 is scanned at 5.05, giving 2.01 mm or 201 counts; the row at Y 2 gives 1.41 mm
  // or 141.
  TInclinedPlaneProps p = Points(P(0, 0, 1), P(10, 0, 1), P(0, 10, 3));
  ComputePlaneThreePoints(p, 4, 'a', 0);
  // z = 1 + 0.2 y at Y 5.05 and 2.05.
  EXPECT_EQ(At(5, 5), 201);
  EXPECT_EQ(At(5, 2), 141);
  // X 0.5 lies left of the square and Y 9.5 above it: the plane has a height there too, but only
  // cells inside the contour may take it.
  EXPECT_EQ(At(0.5f, 5), 0);
  EXPECT_EQ(At(5, 9.5f), 0);
  EXPECT_TRUE(Exists("ROSICH.TMR"));
}

TEST_F(ScanFillKindsTest, FourPointSurfaceInterpolatesBetweenItsSideEdges) {
  // Top and bottom edges horizontal: at Y 5.05 the left edge has Z 3.0125,
  // the right one 1.0125.
  testing::PutRecords(kSelectionFile, Square(1, 1, 9, 9));
  TInclinedPlaneProps p = Points(P(1, 9, 4), P(9, 9, 2), P(1, 1, 2), P(9, 1, 0));
  // Y 5.05 is 4.05 / 8 of the way up, so the left edge has 2 + 2 * 0.50625 = 3.0125. X 5 is
  // halfway across, giving 2.0125 mm or 201 counts; X 3 is a quarter across, giving 2.5125 mm or
  // 251.
  ComputePlaneFourPoints(p, 4, 'a', 0);
  EXPECT_EQ(At(5, 5), 201);
  EXPECT_EQ(At(3, 5), 251);
  EXPECT_EQ(At(0.5f, 5), 0);
}

TEST_F(ScanFillKindsTest, UnusablePointsAndTooFewRecordsWarnOnceAndChangeNothing) {
  testing::OpenShippedTexts();  // the warnings in the words shown
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  struct Case {
    Records contour;
    TInclinedPlaneProps points;
    std::string warning;
  };
  // The first two cases have all three points on the line y = x, once with P1 between the others
  // and once at the end, so no plane is defined. The third has good points but a contour of three
  // records.
  for (const Case& c :
       {Case{Square(1, 1, 9, 9), Points(P(0, 0), P(5, 5), P(-5, -5)),
             "The points give no usable plane!"},
        Case{Square(1, 1, 9, 9), Points(P(0, 0), P(10, 10), P(20, 20)),
             "The points give no usable plane!"},
        Case{{Move(1, 1), Draw(9, 1), Draw(1, 1)}, Points(P(0, 0), P(10, 0), P(0, 10)),
             "Too few vectors in the work file!"}}) {
    SCOPED_TRACE(c.warning);
    testing::PutRecords(kSelectionFile, c.contour);
    TInclinedPlaneProps p = c.points;
    // The counter runs on over all boxes, so only the difference shows that this call raised
    // exactly one.
    const uint32_t before = LastMessageBox().shownCount;
    ComputePlaneThreePoints(p, 4, 'a', 0);
    EXPECT_EQ(LastMessageBox().shownCount, before + 1);
    EXPECT_EQ(LastMessageBox().text, c.warning);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_TRUE(Unchanged());
    EXPECT_FALSE(Exists("ROSICH.TMR"));
  }
}

TEST_F(ScanFillKindsTest, RelativePointsLieFromTheSelectionBoxCorner) {
  // Box corner (4, 3): the points lie at (4, 3), (14, 3), (4, 13), so
  // z = 1 + 0.2 (y - 3), 2.41 at Y 10.05.
  testing::PutRecords(kSelectionFile, Square(4, 3, 16, 15));
  TInclinedPlaneProps p = Points(P(0, 0, 1), P(10, 0, 1), P(0, 10, 3));
  ComputePlaneThreePoints(p, 4, 'r', 0);
  EXPECT_EQ(At(10, 10), 241);
  // The box corner must not be added into the caller's points. If it were, a second calculation
  // with the same properties would shift the plane again.
  EXPECT_EQ(float(p.P1.X), 0.0f);
  EXPECT_EQ(float(p.P3.Y), 10.0f);
}

TEST_F(ScanFillKindsTest, UnknownHeightIsTakenFromTheReliefAndKept) {
  // Count 250, step 0.01, Z offset 1: 3.5 mm.
  Relief(40, 40, 0, 0, 0.01f, 250, 1.0f);
  // The height is read through a picker routine, which has to be installed before the calculation;
  // TearDown removes it.
  ReliefPickers().HeightAtPoint = HeightAtPoint;
  testing::PutRecords(kSelectionFile, Square(1, 1, 9, 9));
  // A Z of -10000 marks the height as unknown. The calculation writes the height it finds back
  // into p, so the caller keeps it, unlike the shifted coordinates of relative points.
  TInclinedPlaneProps p = Points(P(0, 0, -10000), P(10, 0, 3.5f), P(0, 10, 3.5f));
  ComputePlaneThreePoints(p, 0, 'a', 0);
  EXPECT_FLOAT_EQ(float(p.P1.Z), 3.5f);
}

TEST_F(ScanFillKindsTest, ReliefOneRowHighOrOneColumnWideTakesNoDivisionByZero) {
  // One row at Y 5: scanned at 5.05 as on the full relief.
  Relief(1, 40, 0, 5, 0.01f, 0);
  testing::PutRecords(kSelectionFile, Square(1, 1, 9, 9));
  TInclinedPlaneProps p = Points(P(0, 0, 1), P(10, 0, 1), P(0, 10, 3));
  ComputePlaneThreePoints(p, 4, 'a', 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(At(5, 5), 201);
  EXPECT_EQ(At(0.5f, 5), 0);
  // One column: every span rounds to one column and sets nothing.
  Relief(40, 1, 5, 0, 0.01f, 0);
  ComputePlaneThreePoints(p, 4, 'a', 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(At(5, 5), 0);
}

TEST_F(ScanFillKindsTest, PlaneObjectWithoutFourthPointRecomputesInThreePointForm) {
  TInclinedPlaneProps p = Points(P(0, 0, 1), P(10, 0, 1), P(0, 10, 3));
  // The store is a single-byte file, so the umlaut is written as the byte C4. The escape ends
  // there because G is not a hex digit; a following letter from A to F would be swallowed into it.
  WriteFile(kPropertyStoreName, "#000008\r\nSCHR\xC4G " + InclinedPlaneValues(p) + "\r\n");
  Records square = Square(1, 1, 9, 9);
  square[0].Z = -1008;
  testing::PutRecords(kSelectionFile, square);
  RecomputeReliefPlane(8);
  EXPECT_EQ(At(5, 5), 201);
  // A recomputed object leaves a file named by its six-digit number, while the direct calculations
  // above, with 0 as last argument, leave ROSICH.TMR.
  EXPECT_TRUE(Exists("RO000008.TMR"));
}

TEST_F(ScanFillKindsTest, PlaneLineReadsItsLetterAsAbsoluteUnlessRelative) {
  TInclinedPlaneProps p = Points(P(2, 3, 1), P(10, 0, 1), P(0, 10, 3));
  for (char letter : {'r', 'a', 'x'}) {
    p.Coordinates = letter;
    WriteFile(kPropertyStoreName, "#000008\r\nSCHR\xC4G " + InclinedPlaneValues(p) + "\r\n");
    TInclinedPlaneProps back;
    ASSERT_TRUE(ReadInclinedPlaneProperties(8, back));
    EXPECT_EQ(back.Coordinates, letter == 'r' ? 'r' : 'a');
    // The reader hands the points back as stored, for 'r' too; the box corner is only applied when
    // the plane is calculated.
    EXPECT_EQ(float(back.P1.X), 2.0f);
  }
}

TEST_F(ScanFillKindsTest, NewPlaneWithTooFewRecordsIsStoredAfterItsWarning) {
  testing::OpenShippedTexts();  // the menu and the warning in the words shown
  // Stands in for the user's pick: the command finds the selection file filled as if contours had
  // been chosen. Three records are enough to open the menu but too few to calculate.
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, {Move(1, 1), Draw(9, 1), Draw(1, 1)});
  };
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  AnswerMenu({"Calculate"});
  const uint32_t before = LastMessageBox().shownCount;
  ReliefPlaneCommand(1, 1);
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(menus_[0].Title, "Inclined plane 3Pt.");
  EXPECT_EQ(menus_[0].Items[1], "P1= 1.00/   1.00");
  EXPECT_EQ(menus_[0].Items[7], "P4= ");
  EXPECT_EQ(menus_[0].Colours[7], 19);
  EXPECT_EQ(menus_[0].Items[9], "Coordinates a");
  EXPECT_EQ(menus_[0].Items[19], "Calculate");
  EXPECT_EQ(menus_[0].Icons[19], "PSchraege3P");
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  EXPECT_EQ(LastMessageBox().text, "Too few vectors in the work file!");
  // The object is stored although its calculation was refused. The assertion stops the test on 0,
  // since there would be no object to read back.
  const int32_t n = StoredObject();
  ASSERT_GT(n, 0);
  TInclinedPlaneProps back;
  EXPECT_TRUE(ReadInclinedPlaneProperties(n, back));
  EXPECT_TRUE(back.ThreePoint());
  EXPECT_TRUE(Unchanged());
}

// --- Profile line ---------------------------------------------------------------------

TEST_F(ScanFillKindsTest, ProfileLineHeightFollowsTheDistanceRatio) {
  // Contour along Y 0, ridge point (5, 4): the cell at (5, 1) lies 1 from
  // the contour and 3 from the ridge (w = 0.25).
  const Records contour{Move(0, 0), Draw(20, 0)};
  TProfileLineShape s{contour, 2, {}, kRidgeLinear, 4.0f};
  // Both ends are equal, so the ridge shrinks to a point and the distance to it is easy to work
  // out.
  s.Ridge.P1 = {kPointGiven, 5, 4};
  s.Ridge.P2 = s.Ridge.P1;
  struct Case {
    int16_t profile;
    float atQuarter;
  };
  // With w = dc / (dc + dl) = 1 / 4 and height 4, the linear value is 4 * 0.25 = 1, the parabolic
  // one 4 * (1 - 0.75^2) = 1.75 and the cubic one 4 * (3 * 0.25^2 - 2 * 0.25^3) = 0.625. On the
  // ridge w is 1 and on the contour 0, where all three profiles agree.
  for (const Case& c : {Case{kRidgeLinear, 1.0f}, {kRidgeParabolic, 1.75f}, {kRidgeCubic, 0.625f}}) {
    SCOPED_TRACE(c.profile);
    s.Profile = c.profile;
    EXPECT_NEAR(ProfileLineHeight(s, 5, 1), c.atQuarter, 1e-5);
    EXPECT_NEAR(ProfileLineHeight(s, 5, 4), 4.0f, 1e-6);
    EXPECT_NEAR(ProfileLineHeight(s, 5, 0), 0.0f, 1e-6);
  }
  // A ridge never given is the point (0, 0): at (3, 4) dl = 5, dc = 4.
  s.Ridge = TRidgeLine{};
  s.Profile = kRidgeLinear;
  EXPECT_NEAR(ProfileLineHeight(s, 3, 4), 4.0f * 4.0f / 9.0f, 1e-5);
}

TEST_F(ScanFillKindsTest, ColumnStepComputesEveryStepthColumnAndTheSpanEnds) {
  std::vector<int32_t> computed;
  for (int32_t i = 3; i <= 14; ++i)
    if (ProfileLineColumnComputed(i, 3, 14, 4)) computed.push_back(i);
  // Multiples of 4 are counted from column 0 and not from the start of the span, giving 4, 8 and
  // 12. Column 3 is the start; at the far end the last two columns, 13 and 14, are both computed.
  EXPECT_EQ(computed, (std::vector<int32_t>{3, 4, 8, 12, 13, 14}));
  for (int32_t i = 3; i <= 14; ++i) EXPECT_TRUE(ProfileLineColumnComputed(i, 3, 14, 1));
  // The skipped cells are filled on straight lines: row at Y 5.05 of a
  // square (1, 1)-(19, 9), columns 4 and 8 computed.
  testing::PutRecords(kSelectionFile, Square(1, 1, 19, 9));
  TRidgeLine ridge;
  ridge.P1 = {kPointGiven, 2, 5};
  ridge.P2 = {kPointGiven, 18, 5};
  ComputeProfileLine(4, 0, ridge, 4, kRidgeLinear, 4.0f);
  // Columns 4 and 8 lie at X 2 and X 4. The three cells between them must lie on the straight line
  // joining them, within one count for rounding.
  const int16_t c4 = At(2, 5), c8 = At(4, 5);
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(At(2 + 0.5f * float(k), 5), c4 + (c8 - c4) * k / 4.0, 1.0) << k;
  // The row is scanned 0.05 mm off the ridge and 3.95 mm from the contour, so the height is 4 *
  // 3.95 / 4 = 3.95 mm, well above 300 counts.
  EXPECT_GT(At(10, 5), 300);
  EXPECT_EQ(At(10, 9.5f), 0);
}

// --- Edge plateau ---------------------------------------------------------------------

TEST_F(ScanFillKindsTest, PlateauSetsTheInsideOrTheBandAroundTheContours) {
  Relief(40, 40, 0, 0, 0.005f, 0);
  testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  // With the step of 0.005 the height of 1.5 mm is 300 counts. The third argument chooses the
  // side: 0 fills the inside, 1 the outside.
  ComputeEdgePlateau(0, 4, 0, 0, 1.5f);
  EXPECT_EQ(At(10, 10), 300);
  EXPECT_EQ(At(1, 1), 0);
  // Starts again from a flat relief, as otherwise the inside filled by the first call would still
  // be there.
  Relief(40, 40, 0, 0, 0.005f, 0);
  ComputeEdgePlateau(0, 4, 1, 0, 1.5f);
  EXPECT_EQ(At(10, 10), 0);
  EXPECT_EQ(At(1, 1), 300);
  EXPECT_EQ(At(19, 19), 300);
}

TEST_F(ScanFillKindsTest, ShortProfileNameGivesAPlateauWithoutEdge) {
  testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  ComputeEdgePlateau(0, 4, 0, 0, 2.0f);
  const std::string plain = ReadFile(CurrentReliefName());
  const std::string ridge = WriteProfile("RIDGE.PLI", {{0, 3}, {1, 0}});
  // "A.B" and the empty name count as no profile and must give exactly the plain plateau. The
  // usable name comes last because the checks after the loop read the relief it leaves.
  for (const std::string& name : {std::string("A.B"), std::string(), ridge}) {
    SCOPED_TRACE(name);
    WriteFile(CurrentReliefName(), before_);
    // Must run before ComputeEdgePlateau, which takes no profile name: the edge curve reaches it
    // through the preview file, and an unusable name leaves that file without content.
    PrepareEdgeProfile(1, name);
    EXPECT_EQ(GetFileSizeQuiet(kProfilePreviewFile) > 0, name == ridge);
    ComputeEdgePlateau(1, 4, 0, 0, 2.0f);
    EXPECT_EQ(ReadFile(CurrentReliefName()) == plain, name != ridge);
  }
  // The falling edge builds a bead above the plateau's rim, not inside.
  EXPECT_GT(At(10, 4), 200);
  EXPECT_EQ(At(10, 10), 200);
  const TEdgeSurfaceProps stored{".PLI", 1.0f, 1, 4, 0};
  WriteFile(kPropertyStoreName, "#000008\r\nRANDFL " + EdgeSurfaceValues(stored) + "\r\n");
  TEdgeSurfaceProps back;
  // Filled beforehand so that the check proves the reader clears the name. A stored name that is
  // only the extension means no profile.
  back.Profile = "X";
  ASSERT_TRUE(ReadEdgeSurfaceProperties(8, back));
  EXPECT_EQ(back.Profile, "");
}

// --- Contour bead ---------------------------------------------------------------------

TEST_F(ScanFillKindsTest, BeadLiesOnTheReliefAndTheFillFollowsItCellByCell) {
  // Flat at count 40 (0.4 mm); profile 1 mm falling to 0 at 1 mm; base 0.25.
  Relief(40, 40, 0, 0, 0.01f, 40);
  const std::string profile = WriteProfile("BEAD.PLI", {{0, 1}, {1, 0}});
  testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  // On the contour the cell gets 40 + 25 for the base + 100 for the profile = 165 counts. The fill
  // inside lies 100 above the relief, at 140, without the base. (1, 1) and (18, 10) are more than
  // 1 mm outside the contour and keep their 40.
  ComputeContourBead(profile, 1, 0, 1, 0.25f);
  EXPECT_EQ(At(10, 4), 165);
  EXPECT_EQ(At(4, 10), 165);
  EXPECT_EQ(At(10, 10), 140);
  EXPECT_EQ(At(1, 1), 40);
  EXPECT_EQ(At(18, 10), 40);
}

TEST_F(ScanFillKindsTest, BeadWithoutItsProfileShowsTheMissingFileAndMergesNothing) {
  testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // This file exists but holds no usable curve; it must be reported with the same message as a
  // file that is not there.
  WriteFile(ProjectFolder() + "ONE.PLI", "x");
  for (const std::string& name : {ProjectFolder() + "GONE.PLI", ProjectFolder() + "ONE.PLI"}) {
    const uint32_t before = LastMessageBox().shownCount;
    ComputeContourBead(name, 1, 0, 1, 0.0f);
    EXPECT_EQ(LastMessageBox().shownCount, before + 1);
    EXPECT_NE(LastMessageBox().text.find("is missing."), std::string::npos);
    EXPECT_TRUE(Unchanged());
    EXPECT_FALSE(Exists("ROSICH.TMR"));
  }
}

// --- Axis profile ---------------------------------------------------------------------

TEST_F(ScanFillKindsTest, AxisProfileMeasuresToTheSegmentAndItsEnds) {
  const std::string profile = WriteProfile("AXIS.PLI", {{0, 4}, {4, 0}});
  // ComputeAxisProfile is given no profile name, so the curve has to be converted into the preview
  // file first.
  ConvertProfileFile(profile, kProfilePreviewFile);
  testing::PutRecords(kSelectionFile, Square(0, 0, 14, 10));
  TRidgeLine axis;
  // The axis lies at Y 5.05, exactly on the scan line of the row at Y 5, so distances come out
  // whole. The height is 4 minus the distance: 400 counts on the axis, 300 one row-millimetre
  // above it and also 300 at X 13, 1 mm past the end point. At Y 9.5 the distance is 4.5, beyond
  // the curve.
  axis.P1 = {kPointGiven, 2, 5.05f};
  axis.P2 = {kPointGiven, 12, 5.05f};
  ComputeAxisProfile(axis, 4, 0, 0.0f);
  EXPECT_EQ(At(7, 5), 400);
  EXPECT_EQ(At(7, 6), 300);
  EXPECT_EQ(At(13, 5), 300);
  EXPECT_EQ(At(7, 9.5f), 0);
  EXPECT_EQ(At(16, 5), 0);
}

TEST_F(ScanFillKindsTest, AxisOfTwoEqualPointsCannotBeAccepted) {
  // The pick moves the square out of the free contours.
  testing::PutRecords(kIntermediateFile, Square(4, 4, 16, 16));
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kIntermediateFile, {});
    testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  };
  const std::string profile = WriteProfile("AXIS.PLI", {{0, 4}, {4, 0}});
  ConstructionFrameRoutines().ChooseProfile = [profile](std::string& name, const TWindowRec&) {
    name = profile;
  };
  // The question answered yes: the command ends as cancelled.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  // The answers choose a profile but set no axis point, so Calculate is refused. Two menus are
  // shown in all, and nothing is stored.
  AnswerMenu({"Choose profile curve...", "Calculate"});
  AxisProfileCommand(1);
  EXPECT_EQ(menus_.size(), 2u);
  EXPECT_EQ(StoredObject(), 0);
  EXPECT_TRUE(Unchanged());
  // The five records of the square are back among the free contours: a cancelled command must
  // return what the pick took out.
  EXPECT_EQ(testing::GetRecords(kIntermediateFile).size(), 5u);
}

// --- Line blend -----------------------------------------------------------------------

TEST_F(ScanFillKindsTest, LineBlendWidensAndBlendsBetweenItsProfiles) {
  // The origin at (-10, -10) leaves room for the blend on both sides of the line and for cells
  // beyond its ends.
  Relief(40, 60, -10, -10, 0.01f, 0);
  const std::string p0 = WriteProfile("P0.PLI", {{0, 2}, {4, 0}});
  const std::string p1 = WriteProfile("P1.PLI", {{0, 4}, {2, 0}});
  testing::PutRecords(kSelectionFile, {Move(0, 0), Draw(10, 0)});
  // Halfway along, the half width is (4 + 2) / 2 = 3. At C = 1.6 / 3 the first profile gives about
  // 0.93 mm and the second about 1.87; their mean is about 1.4 mm or 140 counts.
  ComputeLineBlend(p0, p1, 4, 0, 0.0f);
  // The middle, 1.6 mm from the line: C = 1.6 / 3, v = 1.4002.
  EXPECT_EQ(At(5, 1.5f), 140);
  // Half widths 4 at P1 and 2 at P2 (3.6 and 4.6 at X 0.5; 1.6 and 2.6
  // against 2.1 at X 9.5).
  EXPECT_GT(At(0.5f, 3.5f), 0);
  EXPECT_EQ(At(0.5f, 4.5f), 0);
  EXPECT_GT(At(9.5f, 1.5f), 0);
  EXPECT_EQ(At(9.5f, 2.5f), 0);
  // Square ends.
  EXPECT_EQ(At(11, 0), 0);
  // Cells past either end stay empty, unlike the axis profile, which carries on round the end
  // points.
  EXPECT_EQ(At(-1, 0), 0);
}

TEST_F(ScanFillKindsTest, LineBlendNeedsOneTwoPointLineAndBothProfiles) {
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // One pick is a line of no length, the other has three points. Both must be refused before a
  // menu appears, so the prepared "Calculate" goes unused, and the picked records must return to
  // the free contours.
  for (const Records& picked : {Records{Move(1, 1), Draw(1, 1)},
                                Records{Move(1, 1), Draw(5, 1), Draw(9, 1)}}) {
    // The pick moves the line out of the free contours.
    testing::PutRecords(kIntermediateFile, picked);
    ConstructionFrameRoutines().PickContours = [picked] {
      testing::PutRecords(kIntermediateFile, {});
      testing::PutRecords(kSelectionFile, picked);
    };
    menus_.clear();
    AnswerMenu({"Calculate"});
    LineBlendCommand(1);
    EXPECT_TRUE(menus_.empty());
    EXPECT_EQ(LastMessageBox().text, "The selection does not fit.");
    EXPECT_EQ(testing::GetRecords(kIntermediateFile).size(), picked.size());
  }
  // One name missing: the warning, and the menu goes on.
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, {Move(1, 1), Draw(9, 1)});
  };
  // Clears the saved settings of this command, so that no profile name from an earlier run fills
  // the gap the test needs.
  std::array<uint8_t, kLineBlendSectionSize> none{};
  WriteSection(kLineBlendSection, none.data(), uint16_t(none.size()));
  menus_.clear();
  // Two answers are needed because the menu returns after the warning.
  AnswerMenu({"Calculate", ""});
  LineBlendCommand(1);
  EXPECT_EQ(menus_.size(), 2u);
  EXPECT_EQ(LastMessageBox().text, "Choose a profile curve first!");
  EXPECT_EQ(menus_[0].Title, "Profile blend");
  EXPECT_EQ(menus_[0].Items[1], "Choose profile curve... 0 -");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
