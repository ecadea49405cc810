// The relief along a path ("STRECK") and the contour offset relief
// ("KONTUR") on a relief of 40 x 40 cells of 0.5 mm (X and Y 0 to 19.5),
// height step 0.01, origin (0, 0), Z offset 0, all heights 0. Profiles are
// point files in the project folder; expected counts are worked by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_offset_relief.h"
#include "relief/construct/relief_path.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "../model/relief_fixture.h"
#include "construction_test_support.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::Square;

// Runs each relief construction on a small flat relief and reads the result back from the relief
// file. A test writes an outline into the selection file, calls a computation, command, tool or
// recompute, and compares single cells or whole files with the flat starting state. The object
// tests also go through the property store, where a line under the object's number holds its
// values, while the outline's first record carries the same number. Menus, pickers and message
// boxes are answered by installed routines and input, which must not outlive the test.
class SweepConstructionsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // The file is closed, rewritten and reopened in this order so that lookups from here on find
    // the table below.
    CloseTextFile();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{29, "Abort the current operation?"},
                                     {787, "OK"},
                                     {1704, "The file"},
                                     {1725, "Outside"},
                                     {1726, "Inside"},
                                     {1727, "Round corners"},
                                     {1728, "Sharp"},
                                     {1809, "is missing."},
                                     {1950, "Calculate"},
                                     {1951, "Choose profile curve..."},
                                     {1969, "Base height"},
                                     {2264, "Contour offset relief"},
                                     {2693, "Choose a profile curve first!"},
                                     {3178, "There is no relief yet!"},
                                     {7104, "Flat"},
                                     {1959, "Ends"},
                                     {3481, "Centred"},
                                     {3482, "Side"},
                                     {7100, "Round"},
                                     {7101, "Left"},
                                     {7102, "Right"},
                                     {7103, "Relief along a path"},
                                     {9661, "Active"}},
                                    9700));
    OpenTextFile();
    // Both globals are process-wide; their old values are kept here and put back in TearDown.
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 0, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, 0)));
    // The untouched file, byte for byte: tests compare against it to prove that nothing changed
    // and write it back to start again from zero heights.
    flatRelief_ = ReadFile(CurrentReliefName());
    std::filesystem::create_directories(ProjectFolder());
    // A ridge falling from 2 mm to 0 over 1 mm, and a flat 2 mm over 1 mm.
    ridge_ = WriteProfile("RIDGE.PLI", {{0, 2}, {1, 0}});
    flat_ = WriteProfile("FLAT.PLI", {{0, 2}, {1, 2}});
    WriteFile(kPropertyStoreName, "");
  }
  void TearDown() override {
    testing::SettleInput();
    // Some installed routines capture this fixture or fill menus_, so they must be gone before the
    // fixture is destroyed.
    ResetConstructionFrameRoutines();
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    // An error code left by one test would otherwise still be pending in the next.
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  // Returns the full path, which the computations take directly; the property store holds the bare
  // file name instead.
  std::string WriteProfile(const std::string& name, std::vector<std::pair<float, float>> points) {
    testing::WriteProfilePoints(ProjectFolder() + name, points);
    return ProjectFolder() + name;
  }
  // The relief's cell at a world point (the file stores its top row first).
  int16_t At(float x, float y) const {
    // With 40 rows the row index is 39 minus the rounded y / 0.5: At(10, 4.5) reads row 30, column
    // 20. The indices are unchecked, so x and y must stay within 0 to 19.5.
    return RowsOf(CurrentReliefName(), 40)[size_t(39 - std::lround(y / 0.5f))]
                                          [size_t(std::lround(x / 0.5f))];
  }
  // The menu answered by the texts of the entries to choose, one a round;
  // "" closes it.
  void AnswerMenu(std::vector<std::string> choices) {
    testing::AnswerConstructionMenu(menus_, std::move(choices));
  }
  // Object n's outline in the selection, as the recompute finds it.
  static Records Tagged(Records r, int32_t n) {
    // The tag sits in the Z of the first record, so object 8 gives -1008. The list must not be
    // empty.
    r[0].Z = float(-(1000 + n));
    return r;
  }

  // The first two are paths, the third is the content of a file.
  std::string ridge_, flat_, flatRelief_;
  // The menus in the order they were shown, one for each answered round, so a later entry shows
  // the effect of earlier choices.
  std::vector<TMenuRec> menus_;
  int16_t layer_ = 0;
  std::string layerFile_;
};

// --- Relief along a path ---------------------------------------------------------------

TEST_F(SweepConstructionsTest, PathOfOnePointRaisesOneDiscOfTheProfilesReach) {
  // Move and draw share one point, so the path has no length and only the profile's reach around
  // that point is left.
  testing::PutRecords(kSelectionFile, {Move(10, 10), Draw(10, 10)});
  ReliefAlongPath(ridge_, 0, 1, 0, 0, 0.0f, 4);
  // The ridge is 2 mm high at distance 0, or 200 counts at step 0.01; half a millimetre away it is
  // 1 mm, or 100 counts. The bounds leave about 20 counts for sampling.
  EXPECT_GT(At(10, 10), 180);
  for (auto [x, y] : {std::pair{10.5f, 10.0f}, {9.5f, 10.0f}, {10.0f, 10.5f}, {10.0f, 9.5f}}) {
    EXPECT_GT(At(x, y), 80) << x << " " << y;
    EXPECT_LT(At(x, y), 120) << x << " " << y;
  }
  // These points lie 1.5 mm away, or 1.41 mm for the diagonal one, beyond the profile's 1 mm.
  for (auto [x, y] : {std::pair{11.5f, 10.0f}, {8.5f, 10.0f}, {10.0f, 11.5f}, {11.0f, 11.0f}})
    EXPECT_EQ(At(x, y), 0) << x << " " << y;
  EXPECT_TRUE(Exists("ROSICH.TMR"));
}

TEST_F(SweepConstructionsTest, SideOfTheBandFollowsTheContoursDirection) {
  // The band's corners lie on rows: rows at 2.5 and 1.5 are scanned a
  // twentieth of a cell higher (d 0.525 inside, 0.475 outside).
  struct Case {
    int16_t side;
    bool ccw;
    int16_t inside, outside;
  };
  // Side 1 is left of the direction of travel and side 2 right, so reversing the square swaps
  // inside and outside. The ridge height is 2 x (1 - d): d 0.525 gives 0.95 mm or 95 counts, d
  // 0.475 gives 105.
  for (const Case& c : {Case{1, true, 95, 0}, Case{2, true, 0, 105}, Case{1, false, 0, 105},
                        Case{2, false, 95, 0}}) {
    SCOPED_TRACE(std::to_string(c.side) + (c.ccw ? " ccw" : " cw"));
    // Each case needs the flat relief back, or it would be computed on top of the previous result.
    WriteFile(CurrentReliefName(), flatRelief_);
    testing::PutRecords(kSelectionFile, Square(2, 2, 12, 12, c.ccw));
    ReliefAlongPath(ridge_, c.side, 1, 0, 0, 0.0f, 4);
    // X 7 is the middle of the bottom side, 5 mm from either corner, so only that side's distance
    // counts.
    EXPECT_EQ(At(7, 2.5f), c.inside);
    EXPECT_EQ(At(7, 1.5f), c.outside);
  }
}

TEST_F(SweepConstructionsTest, PathRecomputeWithoutItsProfileChangesNothing) {
  TLineProfileProps p;
  p.Profile = "GONE.PLI";
  // The number in the store line must match the tag of the outline below, or the recompute would
  // not find these values.
  WriteFile(kPropertyStoreName, "#000008\r\nSTRECK " + LineProfileValues(p) + "\r\n");
  testing::PutRecords(kSelectionFile, Tagged({Move(2, 5.2f), Draw(12, 5.2f)}, 8));
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // The counter is not reset between tests, so only its difference tells how many boxes came up.
  const uint32_t before = LastMessageBox().shownCount;
  ReliefPathRecompute(8);
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  EXPECT_NE(LastMessageBox().text.find("The file"), std::string::npos);
  EXPECT_NE(LastMessageBox().text.find("GONE.PLI"), std::string::npos);
  EXPECT_NE(LastMessageBox().text.find("is missing."), std::string::npos);
  EXPECT_EQ(ReadFile(CurrentReliefName()), flatRelief_);
  // A kept raster is named RO plus the six-digit object number; a failed recompute must not leave
  // one.
  EXPECT_FALSE(Exists("RO000008.TMR"));
}

TEST_F(SweepConstructionsTest, PathReEditStoresWhatTheMenuChanged) {
  TLineProfileProps p;
  p.Profile = "RIDGE.PLI";
  p.LowerLimit = 0.5f;
  WriteFile(kPropertyStoreName, "#000008\r\nSTRECK " + LineProfileValues(p) + "\r\n");
  testing::PutRecords(kSelectionFile, Tagged({Move(2, 5.2f), Draw(12, 5.2f)}, 8));
  // An entry's text shows the state before it is chosen. The ends go from 1 to 0, the side from 0
  // over 1 to 2, and the mode from 4 to 5.
  AnswerMenu({"Ends: Round", "Side: Centred", "Side: Left", "SUB (-)", "OK"});
  ReliefPathTool(0);
  ASSERT_EQ(menus_.size(), 5u);
  EXPECT_EQ(menus_[0].Title, "Relief along a path");
  EXPECT_EQ(menus_[0].Items[4], "Base height: 0.500");
  EXPECT_EQ(menus_[0].Icons[2], "RELENDRUND");
  EXPECT_EQ(menus_[1].Icons[2], "RELENDGLATT");
  EXPECT_EQ(menus_[4].Items[3], "Side: Right");
  TLineProfileProps back;
  ASSERT_TRUE(ReadLineProfileProperties(8, back));
  EXPECT_EQ(back.Profile, "RIDGE.PLI");
  EXPECT_EQ(back.EndShape, 0);
  EXPECT_EQ(back.Mode, 5);
  EXPECT_FLOAT_EQ(back.LowerLimit, 0.5f);
  EXPECT_EQ(back.Value5, 2);
  // Nothing computed on re-edit.
  EXPECT_EQ(ReadFile(CurrentReliefName()), flatRelief_);
  // A missing line: the defaults.
  TLineProfileProps none;
  // The name is set beforehand to show that a failed read overwrites old values with the defaults.
  none.Profile = "X";
  EXPECT_FALSE(ReadLineProfileProperties(9, none));
  EXPECT_EQ(none.Profile, "");
  EXPECT_EQ(none.EndShape, 1);
  EXPECT_EQ(none.Mode, 4);
  EXPECT_EQ(none.LowerLimit, 0.0f);
  EXPECT_EQ(none.Value5, 0);
}

// --- Contour offset relief -------------------------------------------------------------

TEST_F(SweepConstructionsTest, RingsStepByHalfTheSmallerCell) {
  // The smaller cell 0.2 gives a step of 0.1, and the first ring lies a quarter step out at 0.025.
  // The tenth is at 0.925; an eleventh at 1.025 would pass the length 1.0.
  const std::vector<float> ten = OffsetRingDistances(0.2f, 0.3f, 1.0f);
  ASSERT_EQ(ten.size(), 10u);
  for (size_t k = 0; k < ten.size(); ++k) EXPECT_NEAR(ten[k], 0.025 + 0.1 * double(k), 1e-5);
  // Step 0.05 and first ring 0.0125: the fortieth lies at 0.0125 + 39 x 0.05 = 1.9625.
  const std::vector<float> forty = OffsetRingDistances(0.1f, 0.1f, 2.0f);
  ASSERT_EQ(forty.size(), 40u);
  EXPECT_NEAR(forty.front(), 0.0125, 1e-6);
  EXPECT_NEAR(forty.back(), 1.9625, 1e-4);
  // The first ring even beyond the length; none for cells under 0.0002.
  EXPECT_EQ(OffsetRingDistances(1.0f, 1.0f, 0.01f).size(), 1u);
  EXPECT_TRUE(OffsetRingDistances(0.0001f, 0.1f, 2.0f).empty());
}

TEST_F(SweepConstructionsTest, TwoDSwitchChoosesTheSideOfTheRings) {
  // Rings at 0.0625, 0.3125, 0.5625 and 0.8125 snap to rows 4.0, 4.5, 4.5
  // and 5.0 inside the square's bottom side, or 4.0, 3.5, 3.5 and 3.0
  // outside it. Flat 2 mm plus base 0.5.
  for (uint8_t twoD : {0, 1}) {
    SCOPED_TRACE(int(twoD));
    WriteFile(CurrentReliefName(), flatRelief_);
    // The square runs counter-clockwise with the switch off and clockwise with it on, so direction
    // and switch change together here.
    testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16, twoD == 0));
    ASSERT_TRUE(PrepareOffsetOutline(twoD));
    ComputeContourOffsetRelief(flat_, 1, twoD, 0, 0.5f, 4);
    // 2.5 mm at step 0.01 is 250 counts. Two rings fall on one neighbouring row, which still gets
    // 250 and not 500: rings do not add up among themselves.
    EXPECT_EQ(At(10, 4.0f), 250);
    EXPECT_EQ(At(10, 4.5f), twoD == 0 ? 250 : 0);
    EXPECT_EQ(At(10, 5.0f), twoD == 0 ? 250 : 0);
    // The first row past the last ring stays 0, so the base height is not applied outside the
    // rings.
    EXPECT_EQ(At(10, 5.5f), 0);
    EXPECT_EQ(At(10, 3.5f), twoD == 0 ? 0 : 250);
    EXPECT_EQ(At(10, 3.0f), twoD == 0 ? 0 : 250);
    EXPECT_EQ(At(10, 2.5f), 0);
    EXPECT_EQ(At(10, 10), 0);
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(SweepConstructionsTest, ShortOutlineDrawsNoRingAndHolesOfTwoAreFilled) {
  testing::PutRecords(kSelectionFile, {Move(4, 4), Draw(8, 4), Draw(8, 8)});
  ComputeContourOffsetRelief(flat_, 1, 1, 0, 0.0f, 4);
  // The comparison skips the 128-byte header and covers the cells only.
  EXPECT_EQ(ReadFile(CurrentReliefName()).substr(128), flatRelief_.substr(128));

  // The gap fill: a hole of 2 cells between 100 and 130 is interpolated, a
  // hole of 3 stays.
  TReliefRaster r;
  int32_t keep = 0;
  ReliefRasterCreate(r, keep);
  r.Rows[5][2] = 100;
  r.Rows[5][5] = 130;
  r.Rows[6][2] = 100;
  r.Rows[6][6] = 130;
  // The selection still holds the short outline, which yields no ring, so any change in the raster
  // comes from the gap fill.
  RaiseContourOffsetRings(r, flat_, 1, 0, 0.0f);
  // Linear between columns 2 and 5: 100 + 30 x 1/3 = 110, then 120.
  EXPECT_EQ(r.Rows[5][3], 110);
  EXPECT_EQ(r.Rows[5][4], 120);
  // -32767 marks a cell that no construction has set.
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(r.Rows[6][size_t(c)], -32767) << c;
  FreeRaster(r);
}

TEST_F(SweepConstructionsTest, EngineErrorIsShownOnceAndChangesNothing) {
  // More contours than the offset engine takes.
  Records many;
  // 20000 closed triangles of 0.05 mm, 200 to a row. The pitch of 0.09 by 0.18 keeps them apart,
  // and the last ends below 18.5, so all lie within the relief.
  for (int k = 0; k < 20000; ++k) {
    const float x = 0.5f + float(k % 200) * 0.09f, y = 0.5f + float(k / 200) * 0.18f;
    for (const TElementRec& r : {Move(x, y), Draw(x + 0.05f, y), Draw(x, y + 0.05f), Draw(x, y)})
      many.push_back(r);
  }
  testing::PutRecords(kSelectionFile, many);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t before = LastMessageBox().shownCount;
  ComputeContourOffsetRelief(flat_, 1, 1, 0, 0.0f, 4);
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  // The error has been shown and cleared, so the caller does not meet it again.
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), flatRelief_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(SweepConstructionsTest, NewContourOffsetObjectIsStoredAndRecomputedAlike) {
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, Square(4, 4, 16, 16));
  };
  ConstructionFrameRoutines().ChooseProfile = [this](std::string& name, const TWindowRec&) {
    name = flat_;
  };
  // Accept without a profile: the warning, and the menu goes on.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // The first choice only brings the warning. Choosing "Outside" switches to the inside, which the
  // fourth menu then shows and the store records as 0.
  AnswerMenu({"Calculate", "Choose profile curve...", "Outside", "Calculate"});
  ReliefContourOffsetCommand(1);
  EXPECT_EQ(LastMessageBox().text, "Choose a profile curve first!");
  ASSERT_EQ(menus_.size(), 4u);
  EXPECT_EQ(menus_[0].Title, "Contour offset relief");
  const std::vector<std::string> items(menus_[0].Items.begin() + 1, menus_[0].Items.begin() + 13);
  EXPECT_EQ(items, (std::vector<std::string>{"Choose profile curve...", "Sharp", "Outside",
                                             "Base height 0.000", "ADD (+)", "SUB (-)", "COPY",
                                             "AND (min)", "OR (max)", "-OR (min)", "Active",
                                             "Calculate"}));
  EXPECT_EQ(menus_[0].Icons[12], "RelKont");
  EXPECT_EQ(menus_[3].Items[3], "Inside");
  EXPECT_EQ(menus_[3].Icons[3], "FrKorrInnen");

  // Stored with its raster; the rings inside the square (2D off).
  const std::string store = ReadFile(kPropertyStoreName);
  // Name, sharp, 2D, mode, base.
  EXPECT_NE(store.find("KONTUR \"FLAT.PLI\" 1 0 4 0\r\n"), std::string::npos) << store;
  const size_t hash = store.find('#');
  ASSERT_NE(hash, std::string::npos);
  // The command assigns the object number itself, so it is read from the six digits after the hash
  // sign to build the raster's name.
  const int32_t n = std::stoi(store.substr(hash + 1, 6));
  char name[16];
  std::snprintf(name, sizeof name, "RO%06d.TMR", n);
  ASSERT_TRUE(Exists(name));
  EXPECT_EQ(At(10, 4.5f), 200);
  EXPECT_EQ(At(10, 3.5f), 0);
  const std::string made = ReadFile(CurrentReliefName());

  // The recompute merges the kept raster without computing: with the
  // profile gone no message comes and the relief is the same.
  const Records outline = testing::GetRecords(ReliefDrawingLayerFile);
  // Kept so that the profile can be restored for the second recompute, which has to read it.
  const std::string profile = ReadFile(flat_);
  std::filesystem::remove(flat_);
  WriteFile(CurrentReliefName(), flatRelief_);
  testing::PutRecords(kSelectionFile, outline);
  const uint32_t boxes = LastMessageBox().shownCount;
  RecomputeContourOffset(n);
  EXPECT_EQ(LastMessageBox().shownCount, boxes);
  EXPECT_EQ(ReadFile(CurrentReliefName()), made);

  // Without the kept raster the outline is computed anew, to the same bytes.
  WriteFile(flat_, profile);
  // With the kept raster gone the recompute has to compute, and it must write the raster again.
  std::filesystem::remove(name);
  WriteFile(CurrentReliefName(), flatRelief_);
  testing::PutRecords(kSelectionFile, outline);
  RecomputeContourOffset(n);
  EXPECT_EQ(ReadFile(CurrentReliefName()), made);
  EXPECT_TRUE(Exists(name));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
