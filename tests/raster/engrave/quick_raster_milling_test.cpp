/*
 * Runs the zero-point chooser and the quick raster milling command without a window, by putting
 * functions in place of the hooks they call. For the chooser, a scripted form loop sends button
 * numbers to the click handler, and the job file is then read back to see how far its points
 * moved. For milling, stubs replace picture loading, hatching, the yes/no question and the NC
 * export, so a single command call goes from a made-up path through the chooser to a recorded file
 * name and dialect number. The hooks are global, so tear-down puts them back.
 */
#include "raster/engrave/quick_raster_milling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "exchange/output/machining_output.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "raster/engrave/picture_hatching.h"
#include "raster/engrave/raster_fixture.h"
#include "shell/path_layers.h"
#include "raster/engrave/zero_point_chooser.h"
#include "relief/model/files/relief_commands.h"
#include "support/contour_disk_fixture.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::PutRecords;
using testing::Records;

float X(const TElementRec& r) { return r.X; }
// Compares the raw bytes, so even 0.0 and -0.0 count as different. The sizes are compared first,
// which keeps memcmp within both arrays.
bool SameRecords(const Records& a, const Records& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TElementRec)) == 0;
}
float Y(const TElementRec& r) { return r.Y; }

class ZeroPointChooserTest : public testing::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    job = "JOB.TMP";
  }
  void TearDown() override {
    // The scripted loops capture locals of a test by reference, so one left in this global would
    // point at dead variables in the next test.
    ZeroPointFormLoop = RunZeroPointFormLoop;
    RasterFixture::TearDown();
  }
  // A job whose frame is (x0, y0)-(x1, y1).
  void WriteJob(float x0, float y0, float x1, float y1) {
    // The lower-left corner is written first, so First() can read the corner straight from record
    // 0. The other two points stretch the frame to (x1, y1).
    PutRecords(job, {{11, x0, y0, 0}, {10, x1, y1, 0}, {10, x1, y0, 0}});
  }
  // Runs the chooser with the window's clicks replaced by handler calls;
  // inspect sees the state before the window closes.
  void Choose(std::vector<int16_t> buttons,
              const std::function<void(TZeroPointChooser&)>& inspect = nullptr) {
    // The loop takes its own copies of the buttons and of inspect. The final 12 (OK) is sent only
    // while the form is still open: after {3, 11} the Esc has closed it, and an OK would no longer
    // test leaving without a change.
    ZeroPointFormLoop = [buttons, inspect] {
      for (int16_t b : buttons) ZeroPointButtonClick(b);
      if (inspect) inspect(ZeroPointChooser());
      if (!ZeroPointChooser().Closed) ZeroPointButtonClick(12);
    };
    ShowZeroPointForm(job);
  }
  // The first point of the job after the chooser.
  std::pair<float, float> First() {
    const Records r = GetRecords(job);
    return {X(r[0]), Y(r[0])};
  }
  std::string job;
};

TEST_F(ZeroPointChooserTest, OpensOnTheFramesPresentCodeWithItsCornerAndPreview) {
  WriteJob(10, 5, 50, 35);
  TZeroPointChooser seen;
  // The state is copied while the form is open. For the 40 x 30 frame a scale of 9 gives the width
  // 40 x 9 = 360, and the height is 30 x 9 plus one, 271.
  Choose({}, [&](TZeroPointChooser& c) { seen = c; });
  EXPECT_EQ(seen.Code, kZeroPointTyped);
  EXPECT_EQ(seen.EditX, "10.000");
  EXPECT_EQ(seen.EditY, "5.000");
  EXPECT_FLOAT_EQ(seen.Scale, 9);
  EXPECT_EQ(seen.PaintWidth, 360);
  EXPECT_EQ(seen.PaintHeight, 271);
  EXPECT_TRUE(seen.TimerRunning);
  // OK on the present corner moves nothing.
  EXPECT_EQ(First(), (std::pair<float, float>{10, 5}));

  // A corner counts as lying on zero when it is within a small tolerance: 0.0008 and -0.0005 still
  // match, 0.002 does not. The frame (-10, 3)-(0, 10) has its right side on zero but neither an
  // edge nor its middle (6.5) there in Y, so it gets 0.
  const struct {
    TZeroPointFrame frame;
    uint8_t code;
  } present[] = {{{-20, -15, 20, 15}, 154}, {{0.0008f, 0, 10, 10}, 76},
                 {{-0.0005f, -30, 10, 0}, 204}, {{-10, 0, 0, 10}, 82},
                 {{-10, 3, 0, 10}, 0},          {{0.002f, 0, 10, 10}, 0}};
  for (const auto& c : present)
    EXPECT_EQ(PresentZeroPointCode(c.frame), c.code) << c.frame.X0 << " " << c.frame.Y0;
}

TEST_F(ZeroPointChooserTest, PointButtonsShowAndApplyTheirShift) {
  // Each button brings another point of the frame (10, 5)-(50, 35) to the origin: 3 the upper
  // right corner, 5 the centre (30, 20), 7 the lower left. For 5 the shift is (-30, -20), so the
  // frame runs from (-20, -15) to (20, 15).
  const struct {
    int16_t button;
    TZeroPointFrame shown;
    float dx, dy;
  } cases[] = {{3, {-40, -30, 0, 0}, -50, -35}, {5, {-20, -15, 20, 15}, -30, -20},
               {7, {0, 0, 40, 30}, -10, -5}};
  for (const auto& c : cases) {
    WriteJob(10, 5, 50, 35);
    TZeroPointFrame shown;
    Choose({c.button}, [&](TZeroPointChooser& s) { shown = s.Shown; });
    EXPECT_FLOAT_EQ(shown.X0, c.shown.X0) << c.button;
    EXPECT_FLOAT_EQ(shown.X1, c.shown.X1) << c.button;
    EXPECT_FLOAT_EQ(shown.Y0, c.shown.Y0) << c.button;
    EXPECT_FLOAT_EQ(shown.Y1, c.shown.Y1) << c.button;
    EXPECT_EQ(First(), (std::pair<float, float>{10 + c.dx, 5 + c.dy})) << c.button;
    const Records r = GetRecords(job);
    EXPECT_FLOAT_EQ(X(r[1]), 50 + c.dx);
    EXPECT_FLOAT_EQ(Y(r[1]), 35 + c.dy);
  }
}

TEST_F(ZeroPointChooserTest, TypedCornerIsShownAndAppliedAndAnUnreadableOneIsRefused) {
  WriteJob(10, 5, 50, 35);
  TZeroPointFrame shown;
  // Choose() cannot be used here, because the edit fields must be filled between two clicks: 10
  // comes before the typing and 14 takes the typed values. The lower-left corner goes from (10, 5)
  // to (5, -2), a shift of (-5, -7), which brings the other corner to (45, 28).
  ZeroPointFormLoop = [&] {
    ZeroPointButtonClick(10);
    ZeroPointChooser().EditX = "5";
    ZeroPointChooser().EditY = "-2";
    ZeroPointButtonClick(14);
    shown = ZeroPointChooser().Shown;
    EXPECT_FALSE(ZeroPointChooser().PanelShown);
    ZeroPointButtonClick(12);
  };
  ShowZeroPointForm(job);
  EXPECT_FLOAT_EQ(shown.X0, 5);
  EXPECT_FLOAT_EQ(shown.X1, 45);
  EXPECT_FLOAT_EQ(shown.Y0, -2);
  EXPECT_FLOAT_EQ(shown.Y1, 28);
  EXPECT_EQ(First(), (std::pair<float, float>{5, -2}));

  WriteJob(10, 5, 50, 35);
  const std::string before = ReadFile(job);
  bool stayedOpen = false, hint = false;
  ZeroPointFormLoop = [&] {
    ZeroPointButtonClick(10);
    ZeroPointChooser().EditX = "abc";
    ZeroPointButtonClick(14);
    stayedOpen = ZeroPointChooser().PanelShown;
    hint = ZeroPointChooser().Hint;
    // The refused entry is left with 13 before the OK, and the file must then be the same byte for
    // byte.
    ZeroPointButtonClick(13);
    ZeroPointButtonClick(12);
  };
  ShowZeroPointForm(job);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(hint);
  EXPECT_EQ(ReadFile(job), before);
}

TEST_F(ZeroPointChooserTest, EscLeavesTheFileAsItWas) {
  WriteJob(10, 5, 50, 35);
  const std::string before = ReadFile(job);
  Choose({3, 11});
  EXPECT_EQ(ReadFile(job), before);
}

TEST_F(ZeroPointChooserTest, PreviewOfNarrowAndEmptyJobs) {
  float scale = 0;
  int16_t w = 0, h = 0;
  LayOutZeroPointPreview({0, 0, 2, 200}, scale, w, h);
  EXPECT_EQ(w, 144);
  EXPECT_EQ(h, 322);
  // A frame without any extent offers nothing to divide by, so the scale falls back to 1. The
  // sides come out at 144, the same as the width of the 2 x 200 job above.
  LayOutZeroPointPreview({3, 4, 3, 4}, scale, w, h);
  EXPECT_FLOAT_EQ(scale, 1);
  EXPECT_EQ(w, 144);
  EXPECT_EQ(h, 144);
  // A job of one point opens, paints and closes without a shift.
  PutRecords(job, {{11, 3, 4, 0}});
  Choose({}, [](TZeroPointChooser&) { ZeroPointTimer(); });
  EXPECT_EQ(First(), (std::pair<float, float>{3, 4}));
}

class QuickRasterMillingTest : public testing::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    // The base set-up resets the relief file routines, so these empty redraws must be put in after
    // it.
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    ResetQuickRasterRoutines();
    ResetOutputRoutines();
    // Must follow ResetOutputRoutines(), which would otherwise remove this recorder. Nothing is
    // exported; the file name and dialect are only kept for the test.
    OutputRoutines().ExportDinIso = [this](const std::string& f, int16_t d) {
      exported.push_back({f, d});
    };
    QuickRasterRoutines().LoadPicture = [this] {
      WriteRelief("RELAR0.TMR", Header16(2, 2, 0, 10, 0.1f), {{0, 10}, {10, 0}});
      return picture;
    };
    QuickRasterRoutines().Hatch = [this](float& v, int16_t kind) {
      kinds.push_back(kind);
      // A path behind the header of the built-in tool, as hatching writes it.
      TToolRec tool{};
      GetHatchTool(tool, kHatchToolIndex);
      NewElementFileWithHeader(tool, kHatchToolIndex, Layer(0));
      // The header just written is read back and the path is added behind it, so that the file is
      // put down again with both. The path runs from (10, 5) to (30, 25), which makes (10, 5) the
      // corner that the chooser's "ul" moves to the origin.
      Records r = GetRecords(Layer(0));
      r.push_back({11, 10, 5, 0});
      r.push_back({12, 30, 25, 0.5f});
      PutRecords(Layer(0), r);
      v = 20;
      return true;
    };
    QuickRasterRoutines().AskYesNo = [this](const std::string&) { return answer; };
    // The chooser: "ul".
    ZeroPointFormLoop = [] {
      ZeroPointButtonClick(7);
      ZeroPointButtonClick(12);
    };
  }
  void TearDown() override {
    ZeroPointFormLoop = RunZeroPointFormLoop;
    ResetQuickRasterRoutines();
    ResetOutputRoutines();
    RasterFixture::TearDown();
  }
  bool picture = true, answer = true;
  std::vector<int16_t> kinds;
  std::vector<std::pair<std::string, int16_t>> exported;
};

TEST_F(QuickRasterMillingTest, EachCodeHatchesWithItsKindAndWritesItsDialect) {
  // A dialect of 0 is this table's own mark for "nothing exported". The last row answers no and
  // still expects one hatching, so a refusal stops the output but not the hatching before it.
  const struct {
    int16_t code;
    bool answer;
    int16_t kind, dialect;
  } cases[] = {{1795, true, 2, 107}, {1796, true, 1, 117}, {1791, true, 1, 107},
               {1794, true, 1, 111}, {1797, true, 2, 117}, {1791, false, 1, 0}};
  for (const auto& c : cases) {
    kinds.clear();
    exported.clear();
    answer = c.answer;
    QuickRasterMilling(c.code);
    EXPECT_EQ(kinds, std::vector<int16_t>{c.kind}) << c.code;
    if (c.dialect == 0) {
      EXPECT_TRUE(exported.empty());
      continue;
    }
    ASSERT_EQ(exported.size(), 1u) << c.code;
    EXPECT_EQ(exported[0].second, c.dialect) << c.code;
    EXPECT_NE(exported[0].first.find(kSelectionFileName), std::string::npos);
    EXPECT_EQ(ModuleMode, 0);
  }
}

TEST_F(QuickRasterMillingTest, TheJobIsShiftedToTheChosenCornerBeforeItIsWritten) {
  Records written;
  // The records are read inside the export call, which shows the job as the output routine finds
  // it and not as it may stand after the command has ended.
  OutputRoutines().ExportDinIso = [&](const std::string& f, int16_t) { written = GetRecords(f); };
  QuickRasterMilling(1791);
  // "ul": the lower-left corner (10, 5) of the path becomes the origin.
  bool sawCut = false;
  // Only the cut (Op 12) is compared: (30, 25) less (10, 5) is (20, 20). Without sawCut an empty
  // job would pass, as the loop would check nothing.
  for (const TElementRec& r : written) {
    if (r.Op != 12) continue;
    EXPECT_FLOAT_EQ(X(r), 20);
    EXPECT_FLOAT_EQ(Y(r), 20);
    sawCut = true;
  }
  EXPECT_TRUE(sawCut);
}

TEST_F(QuickRasterMillingTest, NoPictureEndsWithoutOutputOrMessage) {
  picture = false;
  EXPECT_EQ(testing::CountMessageBoxes([] { QuickRasterMilling(1791); }), 0u);
  EXPECT_TRUE(kinds.empty());
  EXPECT_TRUE(exported.empty());
  EXPECT_EQ(ModuleMode, 0);

  // Hatching that leaves no path says "No data!" and writes nothing.
  picture = true;
  // Replaces the fixture's stub, so no path is written and the command has to stop on the false
  // result.
  QuickRasterRoutines().Hatch = [](float&, int16_t) { return false; };
  EXPECT_EQ(testing::CountMessageBoxes([] { QuickRasterMilling(1791); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
  EXPECT_TRUE(exported.empty());
}

// The job is gathered in the selection file: a selection of the user's goes
// back to its layer first; when the layer cannot take it (a full disk) it
// stays selected as it was, the failure is shown and no job is made.
TEST_F(QuickRasterMillingTest, TheUsersSelectionGoesBackFirstOrStaysSelected) {
  const testing::DiskContours& c = testing::UserContours();
  for (const int16_t code : {int16_t(1791), int16_t(1797)}) {
    for (const bool fullDisk : {false, true}) {
      testing::WriteContourDrawing();
      PutRecords("Layer0.TMP", testing::Joined({c.Square0, c.Triangle}));
      PutRecords(kSelectionFileName, c.Polygon);
      SelectionActive = 1;
      CurrentLayer = 0;
      kinds.clear();
      exported.clear();
      uint32_t boxes = 0;
      {
        std::optional<testing::FileSizeLimit> limit;
        // The limit is the layer's present size, so the layer cannot grow by the polygon's
        // records. The optional ends with the inner block, before the checks and before the next
        // round writes its files again.
        if (fullDisk) limit.emplace(rlim_t(GetFileSize("Layer0.TMP")));
        boxes = testing::CountMessageBoxes([code] { QuickRasterMilling(code); });
      }
      const std::string what = std::to_string(code) + (fullDisk ? " on a full disk" : "");
      EXPECT_TRUE(testing::UserContoursStandWhole(SelectionActive != 0)) << what;
      if (fullDisk) {
        EXPECT_EQ(boxes, 1u) << what;
        EXPECT_EQ(LastMessageBox().text, "Error writing the file!") << what;
        EXPECT_EQ(SelectionActive, 1) << what;
        EXPECT_TRUE(SameRecords(GetRecords(kSelectionFileName), c.Polygon)) << what;
        // No hatching may have begun: the selection file is needed for the job, and here it still
        // holds the user's polygon.
        EXPECT_TRUE(kinds.empty()) << what;
        EXPECT_TRUE(exported.empty()) << what;
      } else {
        EXPECT_EQ(SelectionActive, 0) << what;
        // The polygon must come back behind the contours already in the layer, with their order
        // kept.
        EXPECT_TRUE(SameRecords(GetRecords("Layer0.TMP"),
                                testing::Joined({c.Square0, c.Triangle, c.Polygon})))
            << what;
        EXPECT_EQ(kinds.size(), 1u) << what;
      }
    }
  }
  // The last round is the one with the full disk, which leaves the selection active; this global
  // would carry over into later tests.
  SelectionActive = 0;
}

TEST_F(QuickRasterMillingTest, KeepingProportionsChangesTheOtherSide) {
  // With J or Y the other side follows the changed one: 80 x 50 / 100 = 40. It stays at 80 when
  // the answer is N or when the side did not change at all.
  const struct {
    char keep;
    float before, after, other, result;
  } cases[] = {{'J', 100, 50, 80, 40}, {'Y', 100, 50, 80, 40}, {'N', 100, 50, 80, 80},
               {'J', 100, 100, 80, 80}};
  for (const auto& c : cases) {
    float other = c.other;
    KeepPictureProportions(c.keep, c.before, c.after, other);
    EXPECT_FLOAT_EQ(other, c.result) << c.keep;
  }
  EXPECT_EQ(ChooseQuickHatchKind(1795), 2);
  EXPECT_EQ(ChooseQuickHatchKind(1794), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
