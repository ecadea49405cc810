// The polyline editor: the shape palette's dialogs and their rules, the
// monotony check of profiles, closed contours made the frame, and the help
// lines of the drawing area kept and given back.
#include "relief/model/profiles/polyline_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/settings_file.h"
#include "relief/model/profiles/profile_curve_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

// Writes the points as raw 9-byte records, one byte for Op and two floats, so TProfilePointRec
// must stay packed: with padding, size() * 9 would cut the data short. trunc replaces an earlier
// file, which lets the cases of one test share a name.
void PutPoints(const std::string& name, const std::vector<TProfilePointRec>& r) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 9));
}

// Gives each message number a short text of its own, so a test can tell by the exact text of the
// last box which rule refused the input.
class PolylineEditorTest : public testing::DialogFolder {
 protected:
  PolylineEditorTest()
      : DialogFolder({{300, "Not left to right."},
                      {1616, "Crossings."},
                      {1617, "Not closed."},
                      {5352, "Lead-in raised."},
                      {1945, "Diagonal"},
                      {1948, "Bezier"},
                      {8, "Error writing the file!"}},
                     5400) {}
  void SetUp() override {
    DialogFolder::SetUp();
    std::filesystem::create_directories(Path("PROJECT"));
    ResetProfileFileDialog();
    SelectionActive = 0;
  }
  void TearDown() override {
    // The tests put lambdas into this global hook that capture their own locals by reference.
    // Those locals are gone once the test body returns, so the hook must not outlive the test.
    ResetProfileFileDialog();
    SelectionActive = 0;
    DialogFolder::TearDown();
  }
  // The palette of seven buttons at the right edge of the 800 x 600 window:
  // top 600 - 420 - 82, buttons 60 apart from 30 below it.
  static int32_t ShapeButtonY(int index) { return 98 + 30 + 60 * (index - 2) + 28; }
  // With ShapeButtonY this gives the click point of a shape. Index 2 lies at y 98 + 30 + 0 + 28 =
  // 156 and index 7 at 456.
  static constexpr int32_t kShapeButtonX = 727;
};

TEST_F(PolylineEditorTest, TheDiagonalNeedsALeadInOrAnAngle) {
  // ShapePalette takes its input from this queue while it runs, so every key has to be queued
  // before the call, including the Enter that closes the warning.
  std::deque<platform::Message> steps;
  ClickIn(steps, kShapeButtonX, ShapeButtonY(2));
  Key(steps, "Enter");  // height 1 stays
  testing::AppendTyped(steps, "0");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "0.005");
  Key(steps, "Enter");
  Key(steps, "Enter");  // flip: no; the dialog ends
  Key(steps, "Enter");  // the warning
  Feed(steps);
  int saves = 0;
  ProfileFileDialog = [&](const std::string&, const std::string&, uint8_t kind, uint8_t mode,
                          std::string& name) {
    ++saves;
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(mode, 1);
    // An empty name is how the hook reports a cancelled dialog. The counter proves that the save
    // was still offered exactly once.
    name.clear();  // the save is cancelled
  };
  // shownCount keeps running, so the number of boxes is measured against its value before the
  // call.
  const uint32_t shown = LastMessageBox().shownCount;
  ShapePalette(0);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "Lead-in raised.");
  TProfileSettingsRec s{};
  // The corrected lead-in is kept in the settings although the save was cancelled. Only a finished
  // save sets Mode and the file name, whose first byte is its length.
  ReadProfileSettings(s);
  EXPECT_FLOAT_EQ(float(s.Shape.LeadIn), 0.01f);
  EXPECT_FLOAT_EQ(float(s.Shape.Angle), 0.005f);
  EXPECT_EQ(s.Shape.Mode, 0);  // not saved
  EXPECT_EQ(s.Shape.FileName[0], 0);
  // The shape stays in the work file: (0, 1), (0.01, 1), (0.01 + tan 0.005 deg, 0).
  const testing::Records r = GetRecords(kShapeFile);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(float(r[1].X), 0.01f);
  // The drop of height 1 at 0.005 degrees moves X by tan(0.005 deg) = 0.0000873. The tolerance of
  // 1e-6 is far below that, so a vertical drop would fail here.
  EXPECT_NEAR(r[2].X, 0.01f + 0.0000873f, 1e-6);
  EXPECT_FLOAT_EQ(float(r[2].Y), 0);
  EXPECT_EQ(feed_->rescues, 0);
}

// Values out of range go in through the settings and come back clamped: Ctrl1X 4 to EndX 3, Ctrl1Y
// 5 to the height 2, and Ctrl2Y -1 to 0.
TEST_F(PolylineEditorTest, BezierControlPointsAreHeldWithinTheShape) {
  TProfileSettingsRec s{};
  ReadProfileSettings(s);
  s.Shape.Height = 2;
  s.Shape.EndX = 3;
  s.Shape.Ctrl1X = 4;  // beyond EndX
  s.Shape.Ctrl1Y = 5;  // above the height
  s.Shape.Ctrl2Y = -1;
  WriteProfileSettings(s);
  std::deque<platform::Message> steps;
  ClickIn(steps, kShapeButtonX, ShapeButtonY(7));
  // No field is typed into, so the dialog has to finish on the stored values and correct them
  // itself.
  Key(steps, "F1");
  Feed(steps);
  const std::string saved = ProjectFolder() + "CURVE.PLI";
  ProfileFileDialog = [&](const std::string& folder, const std::string&, uint8_t, uint8_t,
                          std::string& name) {
    EXPECT_EQ(folder, ProjectFolder());
    name = saved;
  };
  ShapePalette(0);
  ReadProfileSettings(s);
  EXPECT_FLOAT_EQ(float(s.Shape.Ctrl1X), 3);
  EXPECT_FLOAT_EQ(float(s.Shape.Ctrl1Y), 2);
  EXPECT_FLOAT_EQ(float(s.Shape.Ctrl2Y), 0);
  EXPECT_EQ(s.Shape.Mode, 5);
  // FileName is a length-prefixed string: byte 0 holds the length and the characters start at byte
  // 1, without relying on a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Shape.FileName + 1), s.Shape.FileName[0]),
            saved);
  // A point file: no 13-byte records, ending at the curve's end (X0 0.1 + EndX 3, 0).
  const std::string bytes = ReadFile("PROJECT/CURVE.PLI");
  ASSERT_EQ(bytes.size() % 9, 0u);
  ASSERT_GE(bytes.size(), 9u * 3);
  TProfilePointRec last{};
  // The last record starts 9 bytes before the end; the size check above keeps this offset from
  // going below zero. Copying avoids reading a record in place from a character buffer.
  std::memcpy(&last, bytes.data() + bytes.size() - 9, 9);
  EXPECT_NEAR(last.X, 3.1f, 1e-5);
  EXPECT_NEAR(last.Y, 0, 1e-5);
}

// X runs 0, 1, 0.9995 in the first case and 0, 1, 0.998 in the second, so the tolerated step back
// lies between 0.0005 and 0.002. Equal X values pass, which allows vertical steps.
TEST_F(PolylineEditorTest, MonotonyAllowsSmallStepsBackOnly) {
  struct Case {
    const char* what;
    std::vector<TProfilePointRec> points;
    bool passes;
  } cases[] = {
      {"back by 0.0005", {{11, 0, 0}, {10, 1, 1}, {10, 0.9995f, 1.2f}}, true},
      {"back by 0.002", {{11, 0, 0}, {10, 1, 1}, {10, 0.998f, 1.5f}}, false},
      {"a vertical step", {{11, 0, 0}, {10, 1, 0}, {10, 1, 1}}, true},
      {"a move-to second", {{11, 0, 0}, {11, 1, 1}}, false},
      {"a 3D draw", {{11, 0, 0}, {12, 1, 1}}, false},
      {"a curve point", {{11, 0, 0}, {16, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    PutPoints("P.PLI", c.points);
    // Starts as the wrong answer, so the check has to deliver the right one itself.
    bool result = !c.passes;
    const uint32_t boxes = testing::CountMessageBoxes([&] { result = CheckProfileMonotony("P.PLI"); });
    EXPECT_EQ(result, c.passes) << c.what;
    EXPECT_EQ(boxes, c.passes ? 0u : 1u) << c.what;
    // The text is compared only for refused profiles, because after a pass the last box is still
    // that of an earlier case.
    if (!c.passes) {
      EXPECT_EQ(LastMessageBox().text, "Not left to right.") << c.what;
    }
  }
  // The element form is read by its extension.
  PutRecords("P.TMP", {Move(0, 0), Draw(1, 1), Draw(0.5f, 2)});
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_FALSE(CheckProfileMonotony("P.TMP")); }), 1u);
}

TEST_F(PolylineEditorTest, OnlyOneClosedContourWithoutCrossingsBecomesTheFrame) {
  struct Case {
    const char* what;
    testing::Records selection;
    const char* warning;
  } cases[] = {
      {"open", {Move(0, 0), Draw(2, 0), Draw(2, 2)}, "Not closed."},
      {"crossing", {}, "Crossings."},
  };
  // Both squares are closed in themselves, so the selection can only fail on the crossings, where
  // their edges meet at (2, 1) and (1, 2).
  cases[1].selection = testing::Square(0, 0, 2, 2);
  for (const TElementRec& r : testing::Square(1, 1, 3, 3)) cases[1].selection.push_back(r);
  for (const Case& c : cases) {
    PutRecords(kSelectionFileName, c.selection);
    SelectionActive = 1;
    const uint32_t boxes = testing::CountMessageBoxes([] { SelectionToFrame(); });
    EXPECT_EQ(boxes, 1u) << c.what;
    EXPECT_EQ(LastMessageBox().text, c.warning) << c.what;
    // Both refusals are tested before the valid contour, while no frame file exists yet. After a
    // successful run this check would find the frame left by it.
    EXPECT_FALSE(Exists(kFrameFile)) << c.what;
  }

  // One square, counter-clockwise and a little off the grid: the frame is
  // the square turned clockwise with its corners on the 0.001 grid.
  PutRecords(kSelectionFileName,
             {Move(0.0004f, 0), Draw(2, 0), Draw(2, 2.0003f), Draw(0, 2), Draw(0.0004f, 0)});
  SelectionActive = 1;
  EXPECT_EQ(testing::CountMessageBoxes([] { SelectionToFrame(); }), 0u);
  const testing::Records f = GetRecords(kFrameFile);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].Op, kOpMove);
  double area = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    // Each coordinate must be 0 or 2: 0.0004 rounds to 0 and 2.0003 to 2. The corner the frame
    // starts at is left open.
    EXPECT_TRUE(std::fabs(f[i].X) < 1e-6 || std::fabs(f[i].X - 2) < 1e-6) << i;
    EXPECT_TRUE(std::fabs(f[i].Y) < 1e-6 || std::fabs(f[i].Y - 2) < 1e-6) << i;
    // The cross products add up to twice the signed area, positive for counter-clockwise. The 2 x
    // 2 square turned clockwise therefore gives -8, halved to -4.
    if (i > 0) area += double(f[i - 1].X) * f[i].Y - double(f[i].X) * f[i - 1].Y;
  }
  EXPECT_NEAR(area / 2, -4, 1e-4);  // clockwise
  EXPECT_FLOAT_EQ(float(f[4].X), f[0].X);
  EXPECT_FLOAT_EQ(float(f[4].Y), f[0].Y);
}

TEST_F(PolylineEditorTest, HelpLinesAreAddedOnceAndOnlyIntoFreeEntries) {
  float list[55];
  std::fill(std::begin(list), std::end(list), kNoHelpLine);
  list[0] = 1;
  list[1] = 2;
  AddProfileHelpLine(list, 2.0005f);  // exists within 0.001
  EXPECT_FLOAT_EQ(list[2], kNoHelpLine);
  AddProfileHelpLine(list, 3);
  EXPECT_FLOAT_EQ(list[2], 3);
  // The values 10 to 59 fill the first 50 entries and leave the last five free. 99 is not among
  // them, so it is turned away for lack of room and not as a duplicate.
  for (int i = 0; i < 50; ++i) list[i] = float(10 + i);
  AddProfileHelpLine(list, 99);  // the first 50 are in use
  EXPECT_FLOAT_EQ(list[50], kNoHelpLine);
}

TEST_F(PolylineEditorTest, TheUsersHelpLinesComeBackAfterTheProfile) {
  THelpLinesRec user{};
  std::fill(std::begin(user.X), std::end(user.X), kNoHelpLine);
  std::fill(std::begin(user.Y), std::end(user.Y), kNoHelpLine);
  user.X[0] = 5;
  user.Show = 0;
  user.Snap = 1;
  WriteSection(1, &user, sizeof user);
  TProfileSettingsRec s{};
  ReadProfileSettings(s);
  // The X lines are expected at 0 and 10 and the Y lines at 0 and 3, so the drawing area takes the
  // second and third components of the limits. The first, 1 to 5, must not show up.
  s.Shape.Limits.Min = {1, 0, 0};
  s.Shape.Limits.Max = {5, 10, 3};
  WriteProfileSettings(s);
  uint8_t section3[50]{};
  // Read before the set-up, because the box at byte 14 is the work area that LeavePolylineMode has
  // to bring back.
  ReadSection(3, section3, sizeof section3);

  SetUpProfileDrawingArea(true);
  THelpLinesRec lines{}, saved{};
  ReadSection(1, &lines, sizeof lines);
  ReadSection(kSavedHelpLinesSection, &saved, sizeof saved);
  // Reserved marks that a saved copy is held: 1 after the set-up, 0 again once the lines are given
  // back.
  EXPECT_EQ(saved.Reserved, 1);
  EXPECT_FLOAT_EQ(float(saved.X[0]), 5);
  EXPECT_FLOAT_EQ(float(lines.X[0]), 0);
  EXPECT_FLOAT_EQ(float(lines.X[1]), 10);
  EXPECT_FLOAT_EQ(float(lines.X[2]), kNoHelpLine);
  EXPECT_FLOAT_EQ(float(lines.Y[0]), 0);
  EXPECT_FLOAT_EQ(float(lines.Y[1]), 3);
  EXPECT_EQ(lines.Show, 1);
  EXPECT_EQ(lines.Snap, 1);
  // The work area is the limits widened by a tenth of their size on each side: 10 / 10 = 1 in X
  // and 3 / 10 = 0.3 in Y.
  EXPECT_FLOAT_EQ(float(WorkArea.Min.X), -1);
  EXPECT_FLOAT_EQ(float(WorkArea.Max.X), 11);
  EXPECT_FLOAT_EQ(float(WorkArea.Min.Y), -0.3f);
  EXPECT_FLOAT_EQ(float(WorkArea.Max.Y), 3.3f);

  // A second set-up keeps the first saved copy.
  SetUpProfileDrawingArea(false);
  // By now section 1 holds the profile's own lines. Saving them again would replace the user's 5
  // with 0 and lose it for good.
  ReadSection(kSavedHelpLinesSection, &saved, sizeof saved);
  EXPECT_FLOAT_EQ(float(saved.X[0]), 5);

  LeavePolylineMode();
  ReadSection(1, &lines, sizeof lines);
  ReadSection(kSavedHelpLinesSection, &saved, sizeof saved);
  EXPECT_FLOAT_EQ(float(lines.X[0]), 5);
  EXPECT_FLOAT_EQ(float(lines.X[1]), kNoHelpLine);
  EXPECT_EQ(lines.Show, 0);
  EXPECT_EQ(saved.Reserved, 0);
  TBoxRec area{};
  std::memcpy(&area, section3 + 14, sizeof area);
  EXPECT_FLOAT_EQ(float(WorkArea.Min.X), area.Min.X);
  EXPECT_FLOAT_EQ(float(WorkArea.Max.Y), area.Max.Y);
}

// The exported polyline leaves the drawing only once its profile file is
// written whole: on a full disk the polyline stays selected as it was, and
// the write error is shown.
TEST_F(PolylineEditorTest, APolylineWhoseFileCannotBeWrittenStaysSelected) {
  const std::vector<TElementRec> polyline = {Move(0, 0), Draw(2, 1), Draw(5, 3), Draw(10, 0)};
  PutRecords(kSelectionFileName, polyline);
  SelectionActive = 1;
  ProfileFileDialog = [this](const std::string&, const std::string&, uint8_t, uint8_t,
                             std::string& name) { name = Path("PROJECT/CURVE.PLI"); };
  uint32_t boxes = 0;
  {
    // Inside the third record of the profile file.
    const testing::FileSizeLimit full(2 * 9 + 4);
    boxes = testing::CountMessageBoxes([] { ExportPolyline(); });
  }
  EXPECT_GE(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(SelectionActive, 1);
  const std::vector<TElementRec> kept = GetRecords(kSelectionFileName);
  ASSERT_EQ(kept.size(), polyline.size());
  // Compared byte by byte, so even a rewrite of the selection with slightly changed values would
  // be noticed.
  EXPECT_EQ(std::memcmp(kept.data(), polyline.data(), kept.size() * sizeof(TElementRec)), 0);
  // The part written before the limit was reached must be gone too, so no cut-off profile stays
  // behind.
  EXPECT_FALSE(std::filesystem::exists(Path("PROJECT/CURVE.PLI")));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
