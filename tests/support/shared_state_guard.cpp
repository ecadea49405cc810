// Every test leaves the state the program keeps in globals as it found it:
// the suites run in one process, in any order. After each test this guard
// puts back what a test may leave behind without meaning to (an input
// backend it installed, a clock, a held mouse button, a key, a line in the
// status line, an open port, a text alignment, the palette and its height
// ramp, the arc step bounds a loaded settings file set, the drawing begun,
// the layer numbers, counts and layout, the menu display, the rulers and the
// layer list beside the drawing area, the colour scheme and the crosshair's
// pattern, the progress bar's showing, the selection's marks, the relief
// drawing layer's file name, which points into a test's own folder), so no
// test depends on which ran before it; a bitmap left alive fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "shell/colour_schemes.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class SharedStateGuard : public ::testing::EmptyTestEventListener {
  struct Kept {
    uint8_t statusState = 0;
    uint8_t mouseButtons = 0, mouseFlags = 0;
    int16_t mouseX = 0, mouseY = 0, commandCode = 0, linkState = 0;
    int32_t busyDelay = 2000, pendingError = 0;
    uint16_t machineError = 0;
    uint8_t viewInterrupt = 0, viewType = 254;
    float arcStepsMin = 0, arcStepsMax = 0;
    uint8_t askToolRecords = 0, ask3DPoints = 0;
    uint8_t silentMode = 0, selectionActive = 0, layoutMode = 0, menuDisplay = 0;
    int16_t highestLayer = 0, currentLayer = 0, reliefLayer = 0;
    std::string reliefLayerFile;
    TSelectionMarks selectionMarks;
    std::array<int32_t, kLayerTableSize> layerRecords{};
    platform::AlignH alignH = platform::AlignH::Left;
    platform::AlignV alignV = platform::AlignV::Top;
    std::vector<platform::PaletteEntry> palette;
    uint16_t lastPaletteIndex = 245;
    uint8_t heightBaseIndex = 42;
    std::array<uint8_t, 256 * 4> greyTable{};
    size_t liveBitmaps = 0;
    // The colour scheme: its roles and the colours taken from them.
    std::array<uint32_t, kColourRoleCount + 1> colourRoles{};
    std::array<uint32_t, 15> uiColours{};
    std::array<uint32_t, 3> configuredColours{};
    uint32_t panelColour = 0, statusBarColour = 0;
    int16_t colourScheme = 0;
    uint8_t progressShown = 0;
    uint16_t crosshairPattern = 0;
    uint8_t showRulers = 0;
    TScreenAreaRec layerList{};
  };

  // A test's own palette would colour the next test's screen: the entries
  // go back as they were (an entry never set stays unset, so colours
  // through it keep their fixed values), and with them the grey picture
  // table they feed. A window the test opened keeps the palette it opens
  // with.
  void PutPaletteBack() const {
    std::vector<platform::PaletteEntry> want = kept_.palette;
    const bool opened = want.empty();
    if (opened) {
      if (MainWindow == 0) return;
      want.assign(size_t(PaletteSize + 1), platform::PaletteEntry{});
    }
    auto same = [](const platform::PaletteEntry& a, const platform::PaletteEntry& b) {
      return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
    };
    const std::vector<platform::PaletteEntry>& now = CurrentPalette();
    const bool paletteSame = now.size() == want.size() && std::equal(now.begin(), now.end(), want.begin(), same);
    const bool greySame = !opened && std::equal(kept_.greyTable.begin(), kept_.greyTable.end(), GreyImageColourTable());
    if (paletteSame && greySame) return;
    std::vector<TColourTriple> triples;
    for (const platform::PaletteEntry& e : want) triples.push_back({e.red, e.green, e.blue});
    AllocatePalette(int32_t(want.size()));
    InitGreyImageHeader();
    for (size_t k = 0; k < want.size(); ++k)
      if (want[k].flags != 0) SetPaletteColours(triples.data(), int32_t(k), 1);
  }

  void OnTestStart(const ::testing::TestInfo&) override {
    kept_.liveBitmaps = LiveBitmapCount();
    std::copy(std::begin(ColourRole), std::end(ColourRole), kept_.colourRoles.begin());
    std::copy(std::begin(UiColour), std::end(UiColour), kept_.uiColours.begin());
    std::copy(std::begin(ConfiguredColours), std::end(ConfiguredColours),
              kept_.configuredColours.begin());
    kept_.panelColour = PanelColour;
    kept_.statusBarColour = StatusBarColour;
    kept_.colourScheme = CurrentColourScheme;
    kept_.progressShown = ProgressShown;
    kept_.crosshairPattern = CrosshairPattern;
    kept_.showRulers = ShowRulers;
    kept_.layerList = LayerListArea;
    kept_.statusState = StatusState;
    kept_.mouseButtons = MouseButtonState;
    kept_.mouseFlags = MouseKeyFlags;
    kept_.mouseX = MouseX;
    kept_.mouseY = MouseY;
    kept_.commandCode = CommandCode;
    kept_.linkState = LinkState;
    kept_.busyDelay = BusyMessageDelay;
    kept_.pendingError = PendingErrorCode;
    kept_.machineError = MachineErrorWord;
    kept_.viewInterrupt = ViewInterrupt;
    kept_.viewType = ViewType;
    kept_.arcStepsMin = ArcStepsMin;
    kept_.arcStepsMax = ArcStepsMax;
    kept_.askToolRecords = AskToolRecordsOption;
    kept_.ask3DPoints = Ask3DPointsOption;
    kept_.silentMode = SilentMode;
    kept_.selectionActive = SelectionActive;
    kept_.selectionMarks = CurrentSelectionMarks();
    kept_.layoutMode = LayoutMode;
    kept_.menuDisplay = MenuDisplayFlags;
    std::copy(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), kept_.layerRecords.begin());
    kept_.highestLayer = HighestLayer;
    kept_.currentLayer = CurrentLayer;
    kept_.reliefLayer = ReliefDrawingLayer;
    kept_.reliefLayerFile = ReliefDrawingLayerFile;
    kept_.palette = CurrentPalette();
    kept_.lastPaletteIndex = LastPaletteIndex;
    kept_.heightBaseIndex = HeightBaseIndex;
    std::copy_n(GreyImageColourTable(), kept_.greyTable.size(), kept_.greyTable.begin());
    if (MainWindow != 0) {
      kept_.alignH = CurrentCanvas().alignH;
      kept_.alignV = CurrentCanvas().alignV;
    }
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    // A bitmap left alive is one the program or the test forgot to free; a
    // later test that counts the live bitmaps would take the blame.
    EXPECT_EQ(LiveBitmapCount(), kept_.liveBitmaps)
        << "bitmaps left alive by " << info.test_suite_name() << "." << info.name();
    // A clock a test installed lives on its stack.
    if (!platform::RealClockInstalled()) platform::SetClock(nullptr);
    // A hold a command left to its caller names files of the test's folder.
    ForgetHeldAside();
    CloseComPort();
    if (MainWindow != 0) {
      // The input a test installed would answer the next test's questions.
      const platform::Size size = platform::ClientSize();
      platform::UseHeadlessBackend(size.cx, size.cy);
      CurrentCanvas().alignH = kept_.alignH;
      CurrentCanvas().alignV = kept_.alignV;
    }
    ClearKeyQueue();
    StatusState = kept_.statusState;
    MouseButtonState = kept_.mouseButtons;
    MouseKeyFlags = kept_.mouseFlags;
    MouseX = kept_.mouseX;
    MouseY = kept_.mouseY;
    CommandCode = kept_.commandCode;
    LinkState = kept_.linkState;
    BusyMessageDelay = kept_.busyDelay;
    PendingErrorCode = kept_.pendingError;
    MachineErrorWord = kept_.machineError;
    ViewInterrupt = kept_.viewInterrupt;
    ViewType = kept_.viewType;
    ArcStepsMin = kept_.arcStepsMin;
    ArcStepsMax = kept_.arcStepsMax;
    AskToolRecordsOption = kept_.askToolRecords;
    Ask3DPointsOption = kept_.ask3DPoints;
    SilentMode = kept_.silentMode;
    SelectionActive = kept_.selectionActive;
    RestoreSelectionMarks(kept_.selectionMarks);
    LayoutMode = kept_.layoutMode;
    MenuDisplayFlags = kept_.menuDisplay;
    std::copy(kept_.layerRecords.begin(), kept_.layerRecords.end(), std::begin(LayerRecordCounts));
    HighestLayer = kept_.highestLayer;
    CurrentLayer = kept_.currentLayer;
    ReliefDrawingLayer = kept_.reliefLayer;
    ReliefDrawingLayerFile = kept_.reliefLayerFile;
    LastPaletteIndex = kept_.lastPaletteIndex;
    HeightBaseIndex = kept_.heightBaseIndex;
    std::copy(kept_.colourRoles.begin(), kept_.colourRoles.end(), std::begin(ColourRole));
    std::copy(kept_.uiColours.begin(), kept_.uiColours.end(), std::begin(UiColour));
    std::copy(kept_.configuredColours.begin(), kept_.configuredColours.end(),
              std::begin(ConfiguredColours));
    PanelColour = kept_.panelColour;
    StatusBarColour = kept_.statusBarColour;
    CurrentColourScheme = kept_.colourScheme;
    // The screen a test set up shows a progress bar; one drawn later would
    // land on another test's picture.
    ProgressShown = kept_.progressShown;
    CrosshairPattern = kept_.crosshairPattern;
    // A screen a test laid out shows rulers and the layer list beside the
    // drawing area, which every clearing of the area draws again.
    ShowRulers = kept_.showRulers;
    LayerListArea = kept_.layerList;
    PutPaletteBack();
    // With the window open, drawing is begun, as in the program: a box then
    // waits for its answer instead of answering as Escape.
    if (MainWindow != 0 && DrawingState != 2) {
      DrawingState = 0;
      BeginDrawing();
    }
  }

  Kept kept_;
};

// A test that leaves a file in the folder the test program was started in
// (a session log, a work file written while no program folder was set)
// fails: the next test, another suite running beside it, or a later run
// would find it there. Only the folder's own entries are compared; a file
// that grows counts as well, so an old log left there still shows a new
// writer. Nothing is removed: the file may be evidence, or someone else's.
class StartingFolderGuard : public ::testing::EmptyTestEventListener {
 public:
  explicit StartingFolderGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}

 private:
  // Each entry's size, -1 for anything but a regular file.
  using Listing = std::map<std::string, intmax_t>;

  Listing List() const {
    Listing out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder_, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      std::error_code sizeError;
      const bool regular = it->is_regular_file(sizeError);
      const uintmax_t size = regular ? it->file_size(sizeError) : 0;
      out[it->path().filename().string()] = regular && !sizeError ? intmax_t(size) : -1;
    }
    return out;
  }

  void OnTestStart(const ::testing::TestInfo&) override { before_ = List(); }

  void OnTestEnd(const ::testing::TestInfo&) override {
    std::string left;
    for (const auto& [name, size] : List()) {
      const auto was = before_.find(name);
      if (was == before_.end())
        left += " " + name + " (new)";
      else if (was->second != size)
        left += " " + name + " (" + std::to_string(was->second) + " -> " + std::to_string(size) +
                " bytes)";
    }
    if (!left.empty())
      ADD_FAILURE() << "the test left files in the folder the test program started in ("
                    << folder_.string() << "):" << left;
  }

  std::filesystem::path folder_;
  Listing before_;
};

const bool kGuardInstalled = [] {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new SharedStateGuard);
  std::error_code ec;
  std::filesystem::path start = std::filesystem::current_path(ec);
  if (!ec) listeners.Append(new StartingFolderGuard(std::move(start)));
  return true;
}();

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
