// The services of the relief commands: the object outlines in the
// intermediate file, files joined and split at a marker, percent progress,
// the height-range warning, the names of stored files and the profile
// preview in its side panel.
#include "relief/model/raster/relief_command_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "platform/window.h"
#include "shell/screen_layout.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/snapshot_backend.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"
#include "../relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

class CommandSupportTest : public testing::ReliefFixture {
 protected:
  Records Load(const std::string& name) { return LoadWorkRecords<TElementRec>(name); }
  static void ExpectRecords(const Records& got, const Records& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].Op, want[i].Op) << i;
      EXPECT_EQ(+got[i].X, +want[i].X) << i;
      EXPECT_EQ(+got[i].Y, +want[i].Y) << i;
      EXPECT_EQ(+got[i].Z, +want[i].Z) << i;
    }
  }
};

TEST_F(CommandSupportTest, StoredOutlinesReplaceTheWholeObject) {
  const Records first = {Move(0, 0, -1001), Draw(1, 0), Draw(1, 1)};
  const Records second = {Move(5, 5, -1002), Draw(6, 5), Draw(6, 6), Draw(5, 5)};
  const Records outline = {Move(9, 9, -1001), Draw(8, 8)};
  auto joined = [](std::initializer_list<Records> parts) {
    Records all;
    for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    Records before;
    float key;
    Records after;
    bool layerFile;
  };
  const Records firstTwoContours = joined({first, {Move(3, 3, -1001), Draw(4, 3), Draw(4, 4)}});
  const std::vector<Case> cases = {
      // A shorter outline leaves no ghost of the old tail; object 2 stays.
      {"first", joined({first, second}), -1001, joined({outline, second}), false},
      // Every contour of the object goes, up to the next object's key.
      {"two contours", joined({firstTwoContours, second}), -1001, joined({outline, second}),
       false},
      // The last object is replaced to the end of the file.
      {"last", joined({second, first}), -1001, joined({second, outline}), false},
      // An unknown key and key 0 append.
      {"unknown", joined({second}), -1007, joined({second, outline}), false},
      {"key 0", joined({second}), 0, joined({second, outline}), false},
      // The relief objects' outlines live in the relief layer's file; the
      // intermediate file is not touched then.
      {"layer file", joined({first, second}), -1001, joined({outline, second}), true},
  };
  const int16_t layer = ReliefDrawingLayer;
  const std::string layerFile = ReliefDrawingLayerFile;
  ReliefDrawingLayer = 4;
  UpdateReliefDrawingLayerFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.layerFile ? ReliefDrawingLayerFile : kIntermediateFile;
    testing::PutRecords(kIntermediateFile, c.layerFile ? second : Records{});
    testing::PutRecords(file, c.before);
    testing::PutRecords(kSelectionFile, outline);
    StoreSelectionInIntermediate(file, c.key);
    ExpectRecords(Load(file), c.after);
    if (c.layerFile) ExpectRecords(Load(kIntermediateFile), second);
    EXPECT_FALSE(Exists(file + "~"));
  }
  ReliefDrawingLayer = layer;
  ReliefDrawingLayerFile = layerFile;
}

// The construction pick: the press that chose the command, still held, is
// no pick; the next click on a free contour picks it; then the band is idle
// again, not an empty input field.
TEST_F(CommandSupportTest, ConstructionPickWaitsForAFreshClick) {
  FitViewToBox(TBoxRec{{kOpMove, 0, 0}, {kOpDraw, 100, 100}});
  testing::PutRecords(WorkFolder + kIntermediateFile,
                      {Move(20, 20), Draw(80, 20), Draw(80, 50), Draw(20, 50), Draw(20, 20)});
  int32_t ex = 0, ey = 0, fx = 0, fy = 0;
  WorldToScreen32(ex, ey, 50, 20);  // the rectangle's lower edge
  WorldToScreen32(fx, fy, 50, 80);  // nothing there
  testing::UseScriptedInput({testing::LeftDown(fx, fy), testing::LeftUp(fx, fy),
                             testing::LeftDown(ex, ey), testing::LeftUp(ex, ey)});
  while (MouseButtonState != kButtonLeft) PollInput();
  PickFromIntermediate(1);
  WaitMouseRelease();
  EXPECT_EQ(Load(kSelectionFile).size(), 5u);
  EXPECT_EQ(StatusState, 0);
}

TEST_F(CommandSupportTest, AppendedFilesSplitBackAtTheirMarker) {
  const Records one = {Move(0, 0), Draw(1, 0), Draw(1, 1)};
  const Records two = {Move(5, 5), Draw(6, 5), Move(7, 7), Draw(8, 7)};
  testing::PutRecords(kSelectionFile, one);
  testing::PutRecords("TWO.TMP", two);
  AppendMarkedFile(kSelectionFile, "TWO.TMP");
  // One chain: the marker draw, then the second contour's move as a pen
  // link.
  ExpectRecords(Load(kSelectionFile), {Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(5, 5, -10001),
                                       Draw(6, 5), Draw(7, 7, -10000), Draw(8, 7)});
  SplitAtMarker(kSelectionFile, "BACK.TMP");
  ExpectRecords(Load(kSelectionFile), one);
  ExpectRecords(Load("BACK.TMP"), two);

  // Without a marker the file stays and the second file is empty.
  testing::PutRecords("PLAIN.TMP", one);
  SplitAtMarker("PLAIN.TMP", "BACK.TMP");
  ExpectRecords(Load("PLAIN.TMP"), one);
  EXPECT_EQ(ReadFile("BACK.TMP").size(), 0u);

  // The selection's first record loses its Z.
  testing::PutRecords(kSelectionFile, {Move(1, 2, -1005), Draw(3, 4, 2)});
  ClearSelectionHeaderZ();
  ExpectRecords(Load(kSelectionFile), {Move(1, 2), Draw(3, 4, 2)});
}

TEST_F(CommandSupportTest, PercentProgressOverAValueRange) {
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, 25, 5);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(factor, 5);
  EXPECT_EQ(ProgressPercentStep(factor, start, 13), 40);
  EXPECT_EQ(ProgressPercentStep(factor, start, 99), 100);
  // Start and end within 0.001: factor 100.
  BeginRangeProgress(start, factor, 3.0005, 3);
  EXPECT_EQ(factor, 100);
  EXPECT_EQ(StepRangeProgress(factor, start, 3.01), 1);
  EXPECT_EQ(StepRangeProgress(factor, start, 4), 100);
}

TEST_F(CommandSupportTest, RangeWarningNearTheCountLimit) {
  WriteFile(kTextFileName,
            testing::MakeTextFile({{2607, "Heights nearly full"}, {2608, "of the range."},
                                   {2609, "Coarsen the step."}},
                                  4200));
  CloseTextFile();
  OpenTextFile();
  struct Case {
    int16_t min, max;
    uint32_t boxes;
  };
  const Case cases[] = {{-30000, 30000, 0}, {-32667, 32667, 0}, {0, 32668, 1},
                        {-32700, 100, 1}, {-32767, 32767, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    WriteRelief("RELAR0.TMR", Header16(1, 1, c.min, c.max, 0.01f), {{0}});
    EXPECT_EQ(testing::CountMessageBoxes([] { CheckReliefRange(); }), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(LastMessageBox().text, "Heights nearly full\r\nof the range.\r\nCoarsen the step.");
    }
  }
}

TEST_F(CommandSupportTest, NamesOfStoredFilesInTheProjectFolder) {
  std::filesystem::create_directories(Path("PROJECT"));
  std::filesystem::create_directories(Path("ELSE"));
  const std::string project = ProjectFolder();
  EXPECT_EQ(project, WorkFolder + "PROJECT/");
  WriteFile("PROJECT/BIG.ZRL", std::string(200, 'x'));
  WriteFile("PROJECT/HEAD.ZRL", std::string(128, 'x'));
  WriteFile("ELSE/OWN.ZRL", std::string(129, 'x'));
  WriteFile("ELSE/TINY.ZRL", std::string(17, 'x'));
  WriteFile("PROJECT/P18.DAT", std::string(18, 'x'));
  WriteFile("ELSE/S18.DAT", std::string(18, 'x'));
  struct Case {
    void (*resolve)(std::string&, int32_t);
    std::string in, out;
  };
  const std::string other = WorkFolder + "ELSE/";
  const std::vector<Case> cases = {
      // Relief files: the project's copy when it holds cells, else the
      // name's own file when it has a folder and cells, else nothing.
      {ResolveReliefObjectName, other + "BIG.ZRL", project + "BIG.ZRL"},
      {ResolveReliefObjectName, other + "OWN.ZRL", other + "OWN.ZRL"},
      {ResolveReliefObjectName, other + "HEAD.ZRL", ""},  // a header without cells
      {ResolveReliefObjectName, "OWN.ZRL", ""},
      {ResolveReliefObjectName, other, ""},
      // Other files: the project's when it holds 18 bytes, the name's own
      // at 18 bytes, else nothing; a name without a folder is the project's.
      {ProjectFileResolve, other + "P18.DAT", project + "P18.DAT"},
      {ProjectFileResolve, other + "S18.DAT", other + "S18.DAT"},
      {ProjectFileResolve, other + "TINY.ZRL", ""},
      {ProjectFileResolve, "NONE.DAT", project + "NONE.DAT"},
      // Names in the project folder lose it; others stay; empty names
      // become the bare extension.
      {ProfileNameInProject, project + "CURVE.PLI", "CURVE.PLI"},
      {ProfileNameInProject, other + "CURVE.PLI", other + "CURVE.PLI"},
      {ProfileNameInProject, "", ".PLI"},
      {ReliefNameInProject, project + "R.ZRL", "R.ZRL"},
      {ReliefNameInProject, project, ".ZRL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string name = c.in;
    EXPECT_EQ(testing::CountMessageBoxes([&] { c.resolve(name, 255); }), 0u);
    EXPECT_EQ(name, c.out);
  }
  // A missing base name: the warning and an empty result.
  testing::OpenShippedTexts();  // the warning in the words shown
  std::string name = other;
  EXPECT_EQ(testing::CountMessageBoxes([&] { ProjectFileResolve(name, 255); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The file\r\n" + other + "\r\nis missing.");
  EXPECT_EQ(name, "");
}

TEST_F(CommandSupportTest, MissingFilesAndYesNoWords) {
  WriteFile(kTextFileName, testing::MakeTextFile(
                                {{100, "Yes"}, {101, "No"}, {1704, "The file"}, {1809, "is missing."}},
                                4200));
  CloseTextFile();
  OpenTextFile();
  EXPECT_EQ(testing::CountMessageBoxes([] { FileNotFoundMessage("A.PLI"); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The file A.PLI is missing.");
  std::string yes, no, other = "x";
  YesNoWord(1, yes);
  YesNoWord(0, no);
  YesNoWord(7, other);
  // The answer texts at their width of 5, without the leading blanks.
  EXPECT_EQ(yes, "Yes  ");
  EXPECT_EQ(no, "No   ");
  EXPECT_EQ(other, "");
}

TEST_F(CommandSupportTest, ProfilePreviewDrawsTheCurveAndItsNameInThePanel) {
  const int16_t savedWidth = ScreenWidth, savedTop = TopBandHeight;
  ScreenWidth = 800;
  TopBandHeight = 51;
  TWindowRec panel;
  const platform::Surface unopened = platform::Framebuffer();
  OpenPreviewPanel(panel);
  EXPECT_EQ(panel.X1, 800 - 208);
  EXPECT_EQ(panel.X2, 800);
  EXPECT_EQ(panel.Y1, 51 + 32 - 1);
  EXPECT_EQ(panel.Y2, 51 + 32 + 126);
  // A rising profile with its parameter records, in the point form.
  SaveWorkRecords("RISE.PLI", std::vector<TProfilePointRec>{
                                  {135, 1, 1}, {11, 0, 0}, {16, 5, 2}, {10, 10, 2}});
  const platform::Surface before = platform::Framebuffer();
  PreviewProfileCurve("RISE.PLI", panel);
  const platform::Surface& after = platform::Framebuffer();
  ASSERT_EQ(before.width, after.width);
  int curve = 0, title = 0, outside = 0;
  for (int32_t y = 0; y < after.height; ++y)
    for (int32_t x = 0; x < after.width; ++x) {
      const size_t at = size_t(y) * size_t(after.width) + size_t(x);
      if (before.pixels[at] == after.pixels[at]) continue;
      if (x < panel.X1 || x > panel.X2 || y < panel.Y1 || y > panel.Y2)
        ++outside;
      else if (y <= panel.Y1 + 25)
        ++title;
      else if (x > panel.X1 + 4 && x < panel.X2 - 4 && y > panel.Y1 + 28 && y < panel.Y2 - 4)
        ++curve;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(title, 0);
  EXPECT_GT(curve, 20);  // the two segments across the panel
  // The converted curve: the points only, op 16 as a draw.
  const auto converted = LoadWorkRecords<TElementRec>(kProfilePreviewFile);
  ASSERT_EQ(converted.size(), 3u);
  EXPECT_EQ(converted[1].Op, kOpDraw);
  // A missing file draws nothing.
  const platform::Surface still = platform::Framebuffer();
  PreviewProfileCurve("NONE.PLI", panel);
  EXPECT_TRUE(still.pixels == platform::Framebuffer().pixels);
  // Closed, the panel gives back the side menu below it.
  CloseWindow(panel);
  EXPECT_TRUE(unopened.pixels == platform::Framebuffer().pixels);
  ScreenWidth = savedWidth;
  TopBandHeight = savedTop;
}

TEST_F(CommandSupportTest, BakCopyAndStandardProfileWorkFile) {
  WriteRelief("RELAR0.TMR", Header16(1, 2, 0, 5, 0.01f), {{1, 5}});
  const std::string relief = ReadFile("RELAR0.TMR");
  RenameReliefToBak();
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  EXPECT_EQ(ReadFile("RELAR0.BAK"), relief);
  // Kind 129 with h 2 and w 3 into VekAR2.TMP: flat at 2 for 3, then down.
  WriteStandardProfileTemp(129, 2, 3);
  ExpectRecords(Load("VekAR2.TMP"), {Move(0, 2), Draw(3, 2), Draw(5, 0)});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
