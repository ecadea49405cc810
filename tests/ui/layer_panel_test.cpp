/*
 * Checks the operations on layers that surround the panel: switching the active layer, deleting,
 * creating and querying layer files, and measuring their extent. Tests write small record files
 * into a temporary work folder, drive the panel with scripted clicks where one is needed, and then
 * read files and globals back. The record counts in memory and the files on disk are separate
 * state, so a change to layer data has to keep both in step. The fixture resets the shared
 * globals, and scripted input must be queued before the call that opens a panel.
 */
#include "ui/layer_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/layer_chooser.h"
#include "ui/own_windows.h"
#include "support/paced_input.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int32_t kW = 800, kH = 600;

// One 13-byte element record.
std::string Record(uint8_t op, float x, float y, float z = 0.0f) {
  // Byte 0 holds the op, and the floats follow unpadded at 1, 5 and 9. Those offsets are
  // unaligned, so memcpy is used instead of a float pointer.
  std::string r(13, '\0');
  r[0] = char(op);
  std::memcpy(&r[1], &x, 4);
  std::memcpy(&r[5], &y, 4);
  std::memcpy(&r[9], &z, 4);
  return r;
}

// The move comes first, so that the pointer is already at the point when the button goes down.
std::deque<platform::Message> Clicks(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  std::deque<platform::Message> steps;
  for (auto [x, y] : points) {
    steps.push_back(testing::MoveTo(x, y));
    steps.push_back(testing::LeftDown(x, y));
    steps.push_back(testing::LeftUp(x, y));
  }
  return steps;
}
// Answers a message box. MainWindow is read at the moment of the call, so build this message after
// SetUp has created the window.
platform::Message Enter() { return platform::Message{MainWindow, platform::kMsgChar, 13, 1, 0}; }
std::pair<int32_t, int32_t> Middle(const TButtonRec& b) {
  return {(b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2};
}

// Starts each test with layers 0 to 4 visible, their counts at 0, no selection and layer 0
// current.
class LayerPanelTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    SetTextJustify(0, 2);
    HideCursor();
    CursorMode = kCursorArrow;
    MouseButtonState = 0;
    ViewInterrupt = 0;
    CommandCode = 0;
    HighestLayer = 4;
    CurrentLayer = 0;
    SelectionActive = 0;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    // The list click cases are worked out from the 51 (top edge) and the 21 (right edge) in this
    // area.
    LayerListArea = TScreenAreaRec{1, 0, 51, 21, 500};
  }
  void TearDown() override {
    platform::UseHeadlessBackend(kW, kH);
    ClearKeyQueue();
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }
  // Yields the full path, work folder included; callers cut that prefix off for the file helpers.
  std::string LayerName(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  }
  // Sets file and count together, as the program expects them to agree: 26 bytes give a count of
  // 2. A test that needs them to differ sets the count by hand.
  void WriteLayer(int16_t n, const std::string& bytes) {
    WriteFile(LayerName(n).substr(WorkFolder.size()), bytes);
    LayerRecordCounts[n] = int32_t(bytes.size() / 13);
  }
  size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character on, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(LayerPanelTest, ListClickRows) {
  // Rows are 20 pixels high from y 51, so y 116 is 65 / 20 = row 3. Six pixels above the top, -6 /
  // 20 still truncates to 0, whereas y 20 gives -31 / 20 = -1 and is ignored. Row 5 exceeds
  // HighestLayer 4.
  struct Case {
    const char* name;
    int16_t x, y, current, after;
    bool logged;
  } cases[] = {
      {"fourth cell", 5, 51 + 3 * 20 + 5, 0, 3, true},
      {"top edge is row 0", 10, 51, 2, 0, true},
      {"a few pixels above is row 0 too", 10, 45, 2, 0, true},
      {"right edge is inside", 21, 51 + 20 + 1, 0, 1, true},
      {"right of the list", 22, 51 + 20 + 1, 0, 0, false},
      {"the current layer", 5, 51 + 2 * 20 + 5, 2, 2, false},
      {"below the last layer", 5, 51 + 5 * 20 + 5, 0, 0, false},
      {"far above", 5, 20, 3, 3, false},
  };
  for (const Case& c : cases) {
    // Emptied per case, so that lines logged by earlier cases are not counted.
    WriteFile("MENUREC.TXT", "");
    CurrentLayer = c.current;
    // The click handler takes the pointer position from these globals, so no input script is
    // needed.
    CursorX = c.x;
    CursorY = c.y;
    LayerListClick();
    EXPECT_EQ(CurrentLayer, c.after) << c.name;
    const std::string line = "AktLayer# " + std::to_string(c.after);
    EXPECT_EQ(Count(Log(), line), c.logged ? 1u : 0u) << c.name;
  }
}

TEST_F(LayerPanelTest, ChoosingInThePanelLogsTheNewLayer) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  testing::UseScriptedInput(Clicks({Middle(LayerPanelCell(g, 3))}));
  ChooseActiveLayer(false);
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(CurrentLayer, 3);
  // Exactly one line: a second one would mean the change was logged twice.
  EXPECT_EQ(Count(Log(), "AktLayer# 3"), 1u);
}

TEST_F(LayerPanelTest, ChangingTheLayerReturnsTheSelectionToTheOldOne) {
  WriteLayer(0, Record(10, 1, 1));
  WriteLayer(2, Record(10, 5, 5));
  // The selection is the file plus the flag below; the test has to set both.
  WriteFile(kSelectionFileName, Record(10, 2, 2) + Record(11, 3, 3));
  SelectionActive = 1;
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  testing::UseScriptedInput(Clicks({Middle(LayerPanelCell(g, 2))}));
  ChooseActiveLayer(false);
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(+SelectionActive, 0);
  // One record of its own plus two returned ones: 3 records, 39 bytes. They go to the layer being
  // left; layer 2 keeps its single record.
  EXPECT_EQ(LayerRecordCounts[0], 3);
  EXPECT_EQ(ReadFile(LayerName(0).substr(WorkFolder.size())).size(), 3u * 13u);
  EXPECT_EQ(LayerRecordCounts[2], 1);
}

TEST_F(LayerPanelTest, ASelectionTheOldLayerCouldNotTakeStaysSelected) {
  const std::string layer = Record(10, 1, 1);
  WriteLayer(0, layer);
  std::string selection = Record(11, 2, 2);
  // With the first record this makes 41 records, 533 bytes, far more than the limit below lets
  // through.
  for (int i = 0; i < 40; ++i) selection += Record(10, float(i), 3);
  WriteFile(kSelectionFileName, selection);
  SelectionActive = 1;
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  // The click picks layer 2; Enter answers the write error.
  std::deque<platform::Message> steps = Clicks({Middle(LayerPanelCell(g, 2))});
  steps.push_back(Enter());
  testing::UseScriptedInput(std::move(steps));
  // The counter runs on across tests, so only its growth tells whether a box appeared.
  const uint32_t shown = LastMessageBox().shownCount;
  {
    // 13 + 52 = 65 bytes: the layer file has room for four of the 41 records before a write fails.
    // The inner block ends the limit before the results are read.
    testing::FileSizeLimit limit(layer.size() + 4 * 13);
    ChooseActiveLayer(false);
  }
  platform::UseHeadlessBackend(kW, kH);
  ClearKeyQueue();
  // The failed return does not block the switch: layer 2 becomes current while the selection stays
  // active.
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_GT(LastMessageBox().shownCount, shown);
  EXPECT_EQ(+SelectionActive, 1);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
  // Records that did fit must be taken off again; otherwise they would exist both in the layer and
  // in the selection.
  EXPECT_EQ(ReadFile(LayerName(0).substr(WorkFolder.size())), layer);
  EXPECT_EQ(LayerRecordCounts[0], 1);

  // Deleting layers hands the selection back the same checked way first.
  const TLayerPanelGeometry d = LayerPanelGeometry(kLayerPanelDelete, 0);
  // Marks layer 4, then confirms with the mode button.
  steps = Clicks({Middle(LayerPanelCell(d, 4)), {d.X2 - 200, d.Y1 + 20}});
  for (int i = 0; i < 8; ++i) steps.push_back(Enter());  // every box the short writes show
  testing::UseScriptedInput(std::move(steps));
  {
    // 52 bytes cannot hold the 533 of the selection, so handing it back fails again.
    testing::FileSizeLimit limit(4 * 13);
    DeleteLayers();
  }
  platform::UseHeadlessBackend(kW, kH);
  // Drops Enter keys that no box consumed.
  ClearKeyQueue();
  EXPECT_EQ(+SelectionActive, 1);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
}

TEST_F(LayerPanelTest, DeleteLayersEmptiesTheMarkedFiles) {
  for (int16_t i = 0; i <= 4; ++i) WriteLayer(i, Record(10, i, i) + Record(11, i + 1, i));
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelDelete, 0);
  // The two cell clicks mark layers 1 and 3, and the last point is the mode button that carries
  // the deletion out.
  testing::UseScriptedInput(Clicks({Middle(LayerPanelCell(g, 1)), Middle(LayerPanelCell(g, 3)),
                                    {g.X2 - 200, g.Y1 + 20}}));
  DeleteLayers();
  platform::UseHeadlessBackend(kW, kH);
  for (int16_t i = 0; i <= 4; ++i) {
    const bool marked = i == 1 || i == 3;
    EXPECT_EQ(ReadFile(LayerName(i).substr(WorkFolder.size())).size(), marked ? 0u : 26u) << i;
    // The count has to drop with the file; a stale 2 would claim records that are gone.
    EXPECT_EQ(LayerRecordCounts[i], marked ? 0 : 2) << i;
  }
}

TEST_F(LayerPanelTest, DeleteLayersCancelledTouchesNothing) {
  for (int16_t i = 0; i <= 4; ++i) WriteLayer(i, Record(10, i, i));
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelDelete, 0);
  // The mark on layer 1 is set before Esc, and the panel keeps such toggles in its flags, so it is
  // the panel's result that must stop the deletion.
  testing::UseScriptedInput(Clicks({Middle(LayerPanelCell(g, 1)), {g.X2 - 80, g.Y1 + 20}}));
  DeleteLayers();
  platform::UseHeadlessBackend(kW, kH);
  for (int16_t i = 0; i <= 4; ++i)
    EXPECT_EQ(ReadFile(LayerName(i).substr(WorkFolder.size())).size(), 13u) << i;
}

TEST_F(LayerPanelTest, DataQueries) {
  EXPECT_FALSE(AnyLayerHasData(kDrawingLayers));
  // An unknown kind is answered with false here, and with a sum of 0 further down, not with an
  // error.
  EXPECT_FALSE(AnyLayerHasData(7));
  CreateMissingLayerFiles();
  for (int16_t i = 0; i <= 4; ++i) EXPECT_TRUE(Exists(LayerName(i).substr(WorkFolder.size())));
  // Files are created up to HighestLayer, here 4, and not beyond. The new ones are empty, so they
  // do not count as data.
  EXPECT_FALSE(Exists(LayerName(5).substr(WorkFolder.size())));
  EXPECT_FALSE(AnyLayerHasData(kDrawingLayers));
  WriteLayer(3, Record(10, 1, 2) + Record(11, 3, 4));
  EXPECT_TRUE(AnyLayerHasData(kDrawingLayers));
  EXPECT_EQ(SumLayerRecords(kDrawingLayers), 2);
  EXPECT_EQ(SumLayerRecords(9), 0);
  std::string toolpath;
  ToolpathLayerFileName(2, toolpath);
  // No count in memory is set for toolpath layers; the 3 found below comes from the 39 bytes of
  // this file.
  WriteFile(toolpath.substr(WorkFolder.size()), Record(10, 0, 0) + Record(10, 1, 1) + Record(10, 2, 2));
  EXPECT_TRUE(AnyLayerHasData(kToolpathLayers));
  EXPECT_EQ(SumLayerRecords(kToolpathLayers), 3);
  // A layer above HighestLayer is not looked at.
  HighestLayer = 2;
  EXPECT_FALSE(AnyLayerHasData(kDrawingLayers));
}

TEST_F(LayerPanelTest, DrawingHasContent) {
  // Start as true, so that the false results below show the function writes both outputs.
  bool layers = true, texts = true;
  HighestLayer = 0;
  DrawingHasContent(layers, texts);
  EXPECT_FALSE(layers);
  EXPECT_FALSE(texts);
  // A count without records in the file is no content.
  LayerRecordCounts[0] = 5;
  DrawingHasContent(layers, texts);
  EXPECT_FALSE(layers);
  WriteLayer(0, Record(10, 0, 0));
  // Layer 1 is beyond HighestLayer 0.
  DrawingHasContent(layers, texts);
  EXPECT_TRUE(layers);

  // Builds a text file with the line count as 16 bits at offset 35 and the first text, length byte
  // first, at 379 + 57 = 436. The other bytes stay zero.
  auto textFile = [&](int16_t count, const std::string& firstText, size_t size) {
    std::string bytes(size, '\0');
    std::memcpy(&bytes[35], &count, 2);
    bytes[379 + 57] = char(firstText.size());
    std::memcpy(&bytes[379 + 58], firstText.data(), firstText.size());
    WriteFile("ZS01.TMP", bytes);
  };
  // A single line counts when its text is not empty, while two lines count even with an empty
  // first one. With a count of 0 the text is ignored, and 597 bytes are one too few.
  struct Case {
    const char* name;
    int16_t count;
    std::string text;
    size_t size;
    bool expected;
  } cases[] = {
      {"one line with text", 1, "AB", 598, true},
      {"one empty line", 1, "", 598, false},
      {"two lines", 2, "", 700, true},
      {"no lines", 0, "X", 700, false},
      {"too short", 1, "AB", 597, false},
  };
  for (const Case& c : cases) {
    textFile(c.count, c.text, c.size);
    DrawingHasContent(layers, texts);
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

TEST_F(LayerPanelTest, BoundingBoxOfVisibleLayers) {
  // The second and third values are X and Y, so the work area reaches from -1, -2 to 300, 200.
  WorkArea.Min = TProfilePointRec{1, -1, -2};
  WorkArea.Max = TProfilePointRec{5, 300, 200};
  TBoxRec box;
  // Nothing drawn: the work area.
  LayersBoundingBox(kDrawingLayers, box);
  EXPECT_EQ(float{box.Max.X}, 300.0f);
  // Bit 7 keeps the empty box.
  LayersBoundingBox(0x80, box);
  // The empty box is inverted, with Min above Max, so the first point found replaces both sides.
  EXPECT_EQ(float{box.Min.X}, 100000.0f);
  EXPECT_EQ(float{box.Max.Y}, -100000.0f);
  // A single point is a box of its own, not the work area.
  WriteLayer(1, Record(10, 7, 8));
  LayersBoundingBox(kDrawingLayers, box);
  // Min equals Max here, so zero width must not be mistaken for "nothing found".
  EXPECT_EQ(float{box.Min.X}, 7.0f);
  EXPECT_EQ(float{box.Max.X}, 7.0f);
  EXPECT_EQ(float{box.Min.Y}, 8.0f);
  EXPECT_EQ(float{box.Max.Y}, 8.0f);
  // Ops outside 10, 11, 12, 17, 18 and hidden layers do not count.
  WriteLayer(2, Record(1, -50, -50) + Record(17, 20, -3) + Record(128, 90, 90));
  WriteLayer(3, Record(10, 1000, 1000));
  LayerVisible[3] = 0;
  LayersBoundingBox(kDrawingLayers, box);
  EXPECT_EQ(float{box.Min.X}, 7.0f);
  EXPECT_EQ(float{box.Max.X}, 20.0f);
  EXPECT_EQ(float{box.Min.Y}, -3.0f);
  EXPECT_EQ(float{box.Max.Y}, 8.0f);
  // The toolpath kind follows the drawing layers' visibility.
  std::string toolpath;
  ToolpathLayerFileName(3, toolpath);
  WriteFile(toolpath.substr(WorkFolder.size()), Record(10, 1, 1));
  LayersBoundingBox(kToolpathLayers, box);
  EXPECT_EQ(float{box.Max.X}, 300.0f);  // layer 3 hidden: nothing found
  LayerVisible[3] = 1;
  // With bit 7 set, finding nothing would leave -100000, so 1 proves that the now visible layer 3
  // was read.
  LayersBoundingBox(kToolpathLayers | 0x80, box);
  EXPECT_EQ(float{box.Max.X}, 1.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
