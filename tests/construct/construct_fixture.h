// The ground of the construction tests: a fresh program folder, the headless
// window with a view of 0..100 mm, texts, cleared help lines, the undo
// stores, and helpers that drive a construction with paced input and read
// the layer file back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "construct/construction.h"
#include "construct/help_lines.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/choice_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn::testing {

constexpr int32_t kViewW = 800, kViewH = 600;

// A record with aligned fields, so the checks can bind to them.
struct Rec {
  uint8_t Op;
  float X, Y, Z;
};

class ConstructFixture : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(kViewW, kViewH);
    saved_ = Saved{PixelMargin, DrawingArea(), ScaleX, ScaleY, ViewLeft, ViewBottom, ViewRight,
                   ViewTop, StoredView, ViewStored, ToolBoxHalfSize, SnapLayerSelector,
                   GridActive, HighestLayer, CurrentLayer, ViewType, HelpLineSnapActive,
                   CommandCode, MouseWorld};
    savedSettings_.assign(SettingsBlock.bytes, SettingsBlock.bytes + sizeof SettingsBlock.bytes);
    const std::map<int, std::string> texts = {
        {11, "First point:"},         {12, "Second point:"},     {18, "No tangent possible"},
        {32, "Point:"},               {35, "Radius:"},           {36, "R, start angle, sweep:"},
        {58, "Arc too high"},         {66, "R, height:"},        {67, "The layer is empty"},
        {1137, "No more help lines"}, {1136, "Horizontal line:"}, {1135, "Vertical line:"},
        {1147, "Help lines hidden"},  {kYesTextNumber, "Yes"}, {kNoTextNumber, "No"}};
    WriteFile(kTextFileName, MakeTextFile(texts, 4000));
    OpenTextFile();
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    HideCursor();
    MouseButtonState = 0;
    // A button or Ctrl held at the end of an earlier test must not be held here.
    MouseKeyFlags = 0;
    ViewInterrupt = 0;
    SilentMode = 0;
    HighestLayer = 15;
    CurrentLayer = 0;
    SelectionActive = 0;
    ViewType = 2;
    GridActive = 0;
    ToolBoxHalfSize = 0;
    SnapLayerSelector = -1;
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    THelpLinesRec lines;
    ClearHelpLines(lines);
    WriteSection(1, &lines, sizeof lines);
    HelpLineSnapActive = 0;
    FreeUndoStores();
    AllocUndoStores();
    SetDrawingArea(TScreenAreaRec{1, 0, 60, kViewW - 200, kViewH - 1});
    TBoxRec box{MakeProfilePointRec(1, 0, 0), MakeProfilePointRec(5, 100, 100)};
    PixelMargin = 0;
    FitViewToBox(box);
    ClearKeyQueue();
  }
  void TearDown() override {
    PixelMargin = saved_.pixelMargin;
    SetDrawingArea(saved_.area);
    ScaleX = saved_.scaleX;
    ScaleY = saved_.scaleY;
    ViewLeft = saved_.left;
    ViewBottom = saved_.bottom;
    ViewRight = saved_.right;
    ViewTop = saved_.top;
    StoredView = saved_.storedView;
    ViewStored = saved_.viewStored;
    ToolBoxHalfSize = saved_.toolBox;
    SnapLayerSelector = saved_.snapLayer;
    GridActive = saved_.grid;
    HighestLayer = saved_.highestLayer;
    CurrentLayer = saved_.currentLayer;
    ViewType = saved_.viewType;
    HelpLineSnapActive = saved_.helpSnap;
    CommandCode = saved_.commandCode;
    MouseWorld = saved_.mouseWorld;
    MouseButtonState = 0;
    std::copy(savedSettings_.begin(), savedSettings_.end(), SettingsBlock.bytes);
    platform::UseHeadlessBackend(kViewW, kViewH);
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }

  // What the tests change of the program's globals, put back afterwards.
  struct Saved {
    uint8_t pixelMargin;
    TScreenAreaRec area;
    float scaleX, scaleY, left, bottom, right, top;
    TBoxRec storedView;
    uint8_t viewStored;
    uint16_t toolBox;
    int16_t snapLayer;
    uint8_t grid;
    int16_t highestLayer, currentLayer;
    uint8_t viewType, helpSnap;
    int16_t commandCode;
    TProfilePointRec mouseWorld;
  };
  Saved saved_{};
  std::vector<uint8_t> savedSettings_;

  static std::string LayerFile() {
    std::string name;
    CurrentLayerFileName(name);
    return name;
  }
  void WriteLayer(const std::vector<TElementRec>& records) {
    std::string bytes(records.size() * kElementRecSize, '\0');
    for (size_t i = 0; i < records.size(); ++i)
      EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kElementRecSize);
    WriteFile(LayerFile().substr(LayerFile().rfind('/') + 1), bytes);
  }
  std::vector<Rec> Layer() const {
    const std::string bytes = ReadFile(LayerFile().substr(LayerFile().rfind('/') + 1));
    std::vector<Rec> records;
    for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize) {
      const TElementRec r = DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
      records.push_back({r.Op, r.X, r.Y, r.Z});
    }
    return records;
  }

  // Client pixel of a world point.
  static std::pair<int32_t, int32_t> Pixel(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(sx, sy, x, y);
    return {sx, sy};
  }
  // Steps that move to a world point and click there.
  static void ClickAt(std::deque<platform::Message>& steps, float x, float y) {
    const auto [px, py] = Pixel(x, y);
    steps.push_back(MoveTo(px, py));
    steps.push_back(LeftDown(px, py));
    steps.push_back(LeftUp(px, py));
  }
  static void MoveAt(std::deque<platform::Message>& steps, float x, float y) {
    const auto [px, py] = Pixel(x, y);
    steps.push_back(MoveTo(px, py));
  }
  static platform::Message Char(char c) {
    return platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0};
  }
  static platform::Message KeyDown(uint32_t vk, uint32_t scan) {
    return platform::Message{MainWindow, platform::kMsgKeyDown, vk, intptr_t(1u | (scan << 16)), 0};
  }
  // A step that does nothing. An input empties the key queue when it starts,
  // and its polls may take a step or two before that: these are the steps
  // they take, so no typed key is lost.
  static void Pause(std::deque<platform::Message>& steps) {
    steps.push_back(platform::Message{MainWindow, platform::kMsgKeyUp, 7, 1, 0});
    steps.push_back(platform::Message{MainWindow, platform::kMsgKeyUp, 7, 1, 0});
  }
  static void Key(std::deque<platform::Message>& steps, char c) {
    Pause(steps);
    steps.push_back(Char(c));
  }
  // Typed text followed by Enter.
  static void Type(std::deque<platform::Message>& steps, const std::string& text) {
    Pause(steps);
    for (char c : text) steps.push_back(Char(c));
    steps.push_back(Char('\r'));
  }
  // When the steps have run out, plain pointer moves keep the buttons up
  // (the right button held at the end of a command would cut the contour).
  static void Drive(std::deque<platform::Message> steps, platform::Surface* shot = nullptr) {
    std::deque<platform::Message> quiet;
    for (int i = 0; i < 400; ++i) quiet.push_back(MoveTo(300, 300 + (i % 2)));
    platform::UseBackend(std::make_unique<PacedInput>(std::move(steps), shot, std::move(quiet)));
  }
  // Runs the construction code with the steps as input.
  void Run(int16_t code, std::deque<platform::Message> steps) {
    // The start of a command polls a few times before its first input.
    std::deque<platform::Message> start;
    Pause(start);
    Pause(start);
    steps.insert(steps.begin(), start.begin(), start.end());
    Drive(std::move(steps));
    RunConstruction(LayerFile(), code);
    platform::UseHeadlessBackend(kViewW, kViewH);
  }
};

// Pixels of the drawing area (below the status line, left of the side
// panel) in which two frames differ.
inline int DrawingAreaDifference(const platform::Surface& a, const platform::Surface& b) {
  int differing = 0;
  for (int32_t y = 80; y < kViewH; ++y)
    for (int32_t x = 0; x < kViewW - 200; ++x) differing += a.At(x, y) != b.At(x, y);
  return differing;
}

inline TElementRec Mv(float x, float y) { return MakeElementRec(kOpMove, x, y, 0); }
inline TElementRec Dr(float x, float y) { return MakeElementRec(kOpDraw, x, y, 0); }

}  // namespace zarn::testing
