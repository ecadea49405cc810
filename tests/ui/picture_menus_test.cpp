#include "ui/picture_menus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/picture_builders.h"
#include "ui/pointer_input.h"
#include "ui/recorded_input.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;
using platform::Surface;
using testing::ClickAt;
using testing::InputStep;
using testing::KeyStrokeOf;
using testing::RightClickAt;
using testing::Steps;

constexpr int32_t kW = 800, kH = 600;
constexpr int16_t kLast = kW - 1;

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};

// Where two pictures differ.
Box Difference(const Surface& a, const Surface& b) {
  Box box;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        box.x1 = std::min(box.x1, x);
        box.y1 = std::min(box.y1, y);
        box.x2 = std::max(box.x2, x);
        box.y2 = std::max(box.y2, y);
      }
  return box;
}

std::vector<TDrawCall> CallsNamed(const std::vector<TDrawCall>& log, const std::string& op) {
  std::vector<TDrawCall> out;
  for (const TDrawCall& c : log)
    if (c.op == op) out.push_back(c);
  return out;
}

class PictureMenusTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    ResetUiColours();
    SidePanelX = I16(kLast - 176);
    // Keys limit the pointer to the drawing area's bottom + 5.
    ScreenLeft = 0;
    ScreenTop = 51;
    ScreenRight = I16(SidePanelX - 1);
    ScreenBottom = I16(kH - 1);
    ViewInterrupt = 0;
    CursorMode = 0;
    // A cursor left standing by an earlier test would be "removed" from the new backdrop.
    SoftwareCursorShown = 0;
    AllocatePalette(256);
    std::vector<TColourTriple> colours(256);
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    SetPaletteColours(colours.data(), 0, 256);
    RegisterNamedBitmap(true, "Abbruch", Surface(16, 16, 0x00CC2222));
    RegisterNamedBitmap(false, "Abbruch", Surface(16, 16, 0x00CC2222));
    RegisterNamedBitmap(false, "IconA", Surface(16, 16, 0x0011AA11));
    RegisterNamedBitmap(false, "MenuBild", Surface(40, 30, 0x00123456));
    testing::PaintNoise(Framebuffer());
    before_ = Framebuffer();
  }
  void TearDown() override {
    platform::UseHeadlessBackend(kW, kH);
    RecordDrawing(nullptr);
    ViewInterrupt = 0;
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
  static int16_t I16(int32_t v) { return int16_t(v); }

  // Runs the menu on the steps; frames_[0] shows the menu as first drawn.
  void Run(TMenuRec& m, std::deque<InputStep> steps, int16_t itemHeight = 21,
           int16_t closeMode = 0, int16_t kind = 2, int16_t minimumWidth = 0) {
    frames_.clear();
    testing::AddQuietPolls(steps);
    testing::UseRecordedInput(std::move(steps), &frames_);
    RunMenuEx(m, itemHeight, closeMode, kind, minimumWidth);
    platform::UseHeadlessBackend(kW, kH);
    testing::SettleInput();
    PendingErrorCode = 0;
  }
  // The menu window as first drawn.
  Box Window() const { return Difference(before_, frames_.at(0)); }
  bool Restored() const { return Framebuffer().pixels == before_.pixels; }

  static TMenuRec Menu(std::initializer_list<const char*> items, int16_t x = 100, int16_t y = 100) {
    TMenuRec m;
    InitMenu(m);
    m.X = x;
    m.Y = y;
    int i = 1;
    for (const char* s : items) m.Items[size_t(i++)] = s;
    return m;
  }

  Surface before_;
  std::vector<Surface> frames_;
};

TEST_F(PictureMenusTest, InitialRecord) {
  TMenuRec m;
  m.Items[3] = "x";
  m.Colours[5] = 0x77;
  InitMenu(m);
  EXPECT_EQ(m.X, 0);
  EXPECT_EQ(m.Y, 0);
  EXPECT_TRUE(m.Title.empty() && m.Items[3].empty() && m.Picture.empty());
  for (int i = 1; i <= kMenuItemCount; ++i) EXPECT_EQ(m.Colours[size_t(i)], 1) << i;
  EXPECT_EQ(m.Selected, -1);
  EXPECT_EQ(m.ArrowKeysClose, 0);
  EXPECT_EQ(m.Options, 1);
  EXPECT_EQ(m.Style, 8);
  EXPECT_EQ(m.PictureWidth, 0);
  EXPECT_EQ(m.PictureHeight, 0);
  EXPECT_EQ(m.InfoLines, nullptr);
  SetMenuColours(m, 0x21);
  for (int i = 1; i <= kMenuItemCount; ++i) EXPECT_EQ(m.Colours[size_t(i)], 0x21) << i;
}

TEST_F(PictureMenusTest, ClicksKeysAndTheScreenPutBack) {
  // Untitled at (100, 100): items 21 high from y = 104, their left edge at
  // x = 103 (the window's left edge + 8 - 5).
  const int itemX = 120;
  auto itemY = [](int i) { return 104 + 21 * (i - 1) + 10; };
  struct Case {
    const char* name;
    std::deque<InputStep> steps;
    int16_t selected;
  } cases[] = {
      {"right click", Steps({RightClickAt(itemX, itemY(2))}), 0},
      {"item 3", Steps({ClickAt(itemX, itemY(3))}), 3},
      {"top edge of item 3", Steps({ClickAt(itemX, 104 + 42)}), 2},  // edges belong to the first hit
      {"escape", Steps({KeyStrokeOf("Esc")}), 0},
      {"enter over item 2", Steps({{testing::MoveTo(itemX, itemY(2))}, KeyStrokeOf("Enter")}), 2},
      {"middle button (F2) over item 1", Steps({{testing::MoveTo(itemX, itemY(1))}, KeyStrokeOf("F2")}), 1},
  };
  const size_t bitmapsBefore = LiveBitmapCount();
  for (Case& c : cases) {
    TMenuRec m = Menu({"Eins", "Zwei", "Drei"});
    m.Selected = 17;
    CursorMode = 3;
    Run(m, std::move(c.steps));
    EXPECT_EQ(m.Selected, c.selected) << c.name;
    EXPECT_TRUE(Restored()) << c.name;
    EXPECT_EQ(CursorMode, 3) << c.name;
    const Box w = Window();
    EXPECT_EQ(w.x1, 100) << c.name;
    EXPECT_EQ(w.y1, 100) << c.name;
    EXPECT_EQ(w.y2, 100 + 3 * 21 + 8) << c.name;
  }
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore);  // what the menus kept below them is freed
}

TEST_F(PictureMenusTest, TheLastFilledItemFixesTheCount) {
  TMenuRec m = Menu({"Eins", "Zwei", "Drei", "", "Fuenf   "});
  Run(m, Steps({ClickAt(120, 104 + 3 * 21 + 10)}));
  EXPECT_EQ(m.Selected, 4);  // the empty item 4 is a button like the others
  EXPECT_EQ(m.Items[5], "Fuenf");  // trailing blanks go for good
  EXPECT_EQ(Window().y2, 100 + 5 * 21 + 8);
  EXPECT_TRUE(Restored());

  TMenuRec none = Menu({});
  Run(none, Steps({ClickAt(120, 114)}));
  EXPECT_EQ(none.Selected, 1);  // one empty item all the same
}

TEST_F(PictureMenusTest, CloseButtonOnlyWithATitle) {
  TMenuRec titled = Menu({"Eins", "Zwei"});
  titled.Title = "Auswahl";
  Run(titled, Steps({RightClickAt(0, 0)}));
  const Box w = Window();
  EXPECT_EQ(w.y2, 100 + 2 * 21 + 8 + 24);
  // The close button's bitmap stands at (X2 - 23, Y1 + 6).
  EXPECT_EQ(frames_[0].At(w.x2 - 23 + 8, 100 + 6 + 8), Pixel(0x00CC2222));

  TMenuRec closeIt = titled;
  Run(closeIt, Steps({ClickAt(w.x2 - 14, 115)}));
  EXPECT_EQ(closeIt.Selected, 0);
  TMenuRec first = titled;
  Run(first, Steps({ClickAt(120, 100 + 24 + 4 + 10)}));
  EXPECT_EQ(first.Selected, 1);

  // Without a title the same place belongs to item 1.
  TMenuRec plain = Menu({"Eins", "Zwei"});
  Run(plain, Steps({RightClickAt(0, 0)}));
  const Box p = Window();
  Run(plain, Steps({ClickAt(p.x2 - 14, 115)}));
  EXPECT_EQ(plain.Selected, 1);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, ClickBesideTheItemsByCloseMode) {
  struct Case {
    int16_t closeMode;
    int16_t selected;
  } cases[] = {{0, 2}, {-1, 2}, {1, 0}, {-3, -3}};
  for (const Case& c : cases) {
    TMenuRec m = Menu({"Eins", "Zwei"});
    // Beside the menu, then item 2: only close mode 0 and -1 get that far.
    Run(m, Steps({ClickAt(500, 400), ClickAt(120, 104 + 21 + 10)}), 21, c.closeMode);
    EXPECT_EQ(m.Selected, c.selected) << c.closeMode;
    EXPECT_TRUE(Restored()) << c.closeMode;
  }
}

TEST_F(PictureMenusTest, PositionIsCorrectedInTheRecord) {
  struct Case {
    int16_t x, y;
    int16_t wantX, wantY;
  } cases[] = {
      {-10, 100, 0, 100},
      {100, 5, 100, 16},
      {615, 20, 615, 66},  // X + 10 reaches the side panel: below its top buttons
      {612, 20, 612, 20},  // X + 10 is just left of it
  };
  for (const Case& c : cases) {
    TMenuRec m = Menu({"Eins"}, c.x, c.y);
    Run(m, Steps({RightClickAt(0, 0)}));
    EXPECT_EQ(m.X, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(m.Y, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(Window().y1, c.wantY);
    EXPECT_TRUE(Restored());
  }
}

TEST_F(PictureMenusTest, WidthsAndTheScreenEdges) {
  // A menu 296 pixels wide asked for 100 pixels left of the last column is
  // pushed left until its right edge is one pixel inside the screen.
  TMenuRec wide = Menu({"Eins"}, I16(kLast - 100), 200);
  Run(wide, Steps({RightClickAt(0, 0)}), 21, 0, 2, 296);
  Box w = Window();
  EXPECT_EQ(w.x2, kLast - 1);
  EXPECT_EQ(w.x2 - w.x1, 296);
  EXPECT_EQ(wide.X, kLast - 100);  // the push is not written back
  EXPECT_TRUE(Restored());

  // The wide menu: at least 176 pixels.
  TMenuRec small = Menu({"A"});
  frames_.clear();
  testing::UseRecordedInput(Steps({RightClickAt(0, 0)}), &frames_);
  RunWideMenu(small);
  platform::UseHeadlessBackend(kW, kH);
  w = Window();
  EXPECT_EQ(w.x2 - w.x1, 176);
  EXPECT_EQ(w.y2 - w.y1, 21 + 8);

  // Taller than the screen: pushed up, starting above it.
  TMenuRec tall = Menu({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                        "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26"},
                       100, 300);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  Run(tall, Steps({RightClickAt(0, 0)}), 23);
  RecordDrawing(nullptr);
  EXPECT_EQ(Window().y1, 0);
  // Its bottom on the last row: the first item's fill starts 5 below a top
  // edge of last row - (26 * 23 + 8).
  const std::vector<TDrawCall> fills = CallsNamed(log, "FillBarRGB");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].args[1], ScreenLastRow - (26 * 23 + 8) + 5);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, ColonItemsAndPlainText) {
  std::vector<TDrawCall> log;
  for (int16_t kind : {2, 4}) {
    TMenuRec m = Menu({"Tiefe: 5 mm", "\x88Tiefe: 5 mm", "Ohne", "\x01"});
    log.clear();
    RecordDrawing(&log);
    Run(m, Steps({RightClickAt(0, 0)}), 21, 0, kind);
    RecordDrawing(nullptr);
    const Box w = Window();
    const std::vector<TDrawCall> texts = CallsNamed(log, kind == 4 ? "OutTextTahoma" : "OutTextTahomaBold");
    ASSERT_EQ(texts.size(), 4u) << kind;
    const int textX = w.x1 + 3 + 6;
    EXPECT_EQ(texts[0].text, "Tiefe:");
    EXPECT_EQ(texts[0].args[0], textX);
    EXPECT_EQ(texts[1].text, " 5 mm");
    EXPECT_EQ(texts[1].args[0], w.x2 - 10);  // right-aligned there
    EXPECT_EQ(texts[2].text, "Tiefe: 5 mm");
    EXPECT_EQ(texts[2].args[0], textX);
    EXPECT_EQ(texts[3].text, "Ohne");
    EXPECT_EQ(texts[1].args[1], texts[0].args[1]);
    // The separator: a light grey line across item 4 at its middle.
    const int middle = (104 + 63 + 104 + 84) / 2;
    bool separator = false;
    for (const TDrawCall& c : CallsNamed(log, "DrawLine"))
      if (c.args[1] == middle && c.args[3] == middle && c.colour == 7) separator = true;
    EXPECT_TRUE(separator) << kind;
  }
  // Nothing else drew its text right-aligned: the alignment is back to left.
  EXPECT_EQ(CurrentCanvas().alignH, platform::AlignH::Left);
}

TEST_F(PictureMenusTest, ArrowKeysCloseOnlyWhenAskedTo) {
  struct Case {
    const char* key;
    uint8_t arrows;
    int16_t selected;
  } cases[] = {{"Down", 1, -1}, {"P", 1, -1}, {"Home", 1, -1}, {"PgUp", 1, -1},
               {"Left", 1, 0},  {"Down", 0, 0}, {"P", 0, 0}};
  for (const Case& c : cases) {
    TMenuRec m = Menu({"Eins", "Zwei"});
    m.ArrowKeysClose = c.arrows;
    Run(m, Steps({KeyStrokeOf(c.key)}));
    EXPECT_EQ(m.Selected, c.selected) << c.key << " " << int(c.arrows);
    EXPECT_TRUE(Restored());
  }
}

TEST_F(PictureMenusTest, HoverHighlightComesAndGoes) {
  TMenuRec m = Menu({"Eins", "Zwei", "Drei"});
  m.Colours[2] = 0x70;  // a background that differs from the panel
  std::deque<InputStep> steps = Steps({{testing::MoveTo(120, 104 + 21 + 10)},
                                       {testing::MoveTo(121, 104 + 21 + 11)},
                                       {testing::MoveTo(500, 400)},
                                       {testing::MoveTo(501, 401)}});
  Run(m, std::move(steps));
  const Box w = Window();
  const int x1 = w.x1 + 3, x2 = w.x2 - 5, y1 = 104 + 21, y2 = y1 + 21;
  const Pixel item = platform::RgbToPixel(MenuBackgroundRGB(0x70, 8));
  EXPECT_EQ(frames_[0].At(x1 + 3, y1 + 3), item);
  // Frame by frame, repeats dropped: plain, highlighted, plain again.
  auto lit = [&](const Surface& s) { return s.At(x2, y1 + 5) == 0u; };
  std::vector<bool> seen;
  const Surface* on = nullptr;
  for (const Surface& f : frames_) {
    if (seen.empty() || seen.back() != lit(f)) seen.push_back(lit(f));
    if (lit(f)) on = &f;
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  ASSERT_NE(on, nullptr);
  // Hovered: black right and bottom edges, a white top and left inside.
  EXPECT_EQ(on->At(x1 + 5, y2), 0u);
  EXPECT_EQ(on->At(x1 + 5, y1), 0x00FFFFFFu);
  EXPECT_EQ(on->At(x1 + 1, y1 + 5), 0x00FFFFFFu);
  // Gone again once the pointer left: the outline in the item's colour.
  const Surface& off = frames_.back();
  EXPECT_EQ(off.At(x1 + 1, y1 + 5), item);
  EXPECT_EQ(off.At(x2, y1 + 5), item);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, DraggedByTheTitleBand) {
  TMenuRec m = Menu({"Eins", "Zwei"});
  m.Title = "Ziehen";
  std::deque<InputStep> steps = Steps({{testing::MoveTo(140, 110), testing::LeftDown(140, 110),
                                        testing::MoveWithLeft(160, 120), testing::MoveWithLeft(190, 140),
                                        testing::LeftUp(190, 140)},
                                       RightClickAt(0, 0)});
  Run(m, std::move(steps));
  EXPECT_EQ(m.X, 150);
  EXPECT_EQ(m.Y, 130);
  EXPECT_EQ(m.Selected, 0);
  EXPECT_TRUE(Restored());

  // Run again from the same record: it opens where it was left.
  Run(m, Steps({RightClickAt(0, 0)}));
  EXPECT_EQ(Window().x1, 150);
  EXPECT_EQ(Window().y1, 130);

  // Options bit 0 clear: no dragging.
  TMenuRec fixed = Menu({"Eins"});
  fixed.Title = "Fest";
  fixed.Options = 0;
  Run(fixed, Steps({{testing::MoveTo(140, 110), testing::LeftDown(140, 110),
                     testing::MoveWithLeft(190, 140), testing::LeftUp(190, 140)},
                    RightClickAt(0, 0)}));
  EXPECT_EQ(fixed.X, 100);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, ViewInterruptByCloseMode) {
  auto interrupt = [] { ViewInterrupt = 2; };
  TMenuRec m = Menu({"Eins", "Zwei"});
  Run(m, {InputStep(interrupt), InputStep(interrupt)}, 21, -1);
  EXPECT_EQ(m.Selected, -2);
  EXPECT_EQ(ViewInterrupt, 2);  // left for the caller
  ViewInterrupt = 0;
  EXPECT_TRUE(Restored());

  // Any other close mode draws the menu again and goes on.
  TMenuRec again = Menu({"Eins", "Zwei"});
  std::deque<InputStep> steps{InputStep(interrupt)};
  for (const platform::Message& msg : ClickAt(120, 114)) steps.push_back(msg);
  Run(again, std::move(steps));
  EXPECT_EQ(again.Selected, 1);
  EXPECT_EQ(ViewInterrupt, 0);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, PictureColumnWithInformationLines) {
  testing::BmpSpec spec;
  spec.width = 30;
  spec.height = 20;
  spec.palette = {0x00FF00};
  spec.coloursUsed = 1;
  const std::string green = testing::MakeBmp(spec, [](int, int) { return 0u; });
  WriteFile("Bild.BMP", green);
  WriteFile("Bild.hpx", testing::MakeBmp([&] {
    testing::BmpSpec s = spec;
    s.palette.resize(256, 0);
    s.coloursUsed = 0;
    return s;
  }(), [](int, int) { return 0u; }));
  TMenuInfoLines info;
  info[0] = "Erste Zeile";
  info[1] = "Zweite Zeile, die laengste von allen";
  struct Case {
    const char* picture;
    Pixel expected;
  } cases[] = {{"Bild.BMP", 0x0000FF00}, {"Bild.hpx", 0x0000FF00}, {"MenuBild", 0x00123456}};
  for (const Case& c : cases) {
    TMenuRec m = Menu({"Eins", "Zwei"});
    m.Title = "Mit Bild";
    m.Picture = c.picture;
    m.PictureWidth = 30;
    m.PictureHeight = 20;
    m.InfoLines = &info;
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    Run(m, Steps({RightClickAt(0, 0)}));
    RecordDrawing(nullptr);
    const Box w = Window();
    if (c.picture == std::string("Bild.BMP")) testing::SaveFrameForLooking(frames_[0], "picture_menu");
    // The picture box starts at (X1 + 6, Y1 + 30).
    EXPECT_EQ(frames_[0].At(w.x1 + 6 + 10, w.y1 + 30 + 10), c.expected) << c.picture;
    // Column height: picture 24, 8, two lines of 16, below the title band.
    EXPECT_EQ(w.y2 - w.y1, 24 + 24 + 8 + 32) << c.picture;
    std::vector<TDrawCall> lines;
    for (const TDrawCall& t : CallsNamed(log, "OutTextTahomaBold"))
      if (t.text == info[0] || t.text == info[1]) lines.push_back(t);
    ASSERT_EQ(lines.size(), 2u) << c.picture;
    EXPECT_EQ(lines[0].args[0], w.x1 + 12);
    EXPECT_EQ(lines[0].args[1], w.y1 + 32 + 2 + 20);
    EXPECT_EQ(lines[1].args[1], w.y1 + 32 + 2 + 20 + 16);
    // The items start right of the column: column width = longest line + 12 + 8.
    const int column = TextWidthArial(info[1]) + 12 + 8;
    const std::vector<TDrawCall> items = CallsNamed(log, "FillBarRGB");
    bool itemFound = false;
    for (const TDrawCall& f : items)
      if (f.args[0] == w.x1 + column + 3 + 1) itemFound = true;
    EXPECT_TRUE(itemFound) << c.picture;
    EXPECT_TRUE(Restored()) << c.picture;
  }
  // A gap among the lines: they keep their places, cut at the window's edge.
  TMenuInfoLines gap;
  gap[0] = "Erste";
  gap[3] = "Vierte";
  TMenuRec withGap = Menu({"Eins"});
  withGap.InfoLines = &gap;
  Run(withGap, Steps({RightClickAt(0, 0)}));
  EXPECT_EQ(Window().y2 - Window().y1, 8 + 32);
  EXPECT_TRUE(Restored());

  // A missing picture file is logged and leaves the box empty.
  TMenuRec m = Menu({"Eins"});
  m.Picture = "Fehlt.JPG";
  m.PictureWidth = 30;
  m.PictureHeight = 20;
  Run(m, Steps({RightClickAt(0, 0)}));
  EXPECT_NE(Log().find("ZImage . Datei Fehlt.JPG nicht gefunden!"), std::string::npos);
  EXPECT_TRUE(Restored());
}

TEST_F(PictureMenusTest, ItemColoursAndIcons) {
  TMenuRec m = Menu({"Eins", "Zwei", "Drei"});
  m.Colours[1] = 0x21;
  m.Colours[2] = 0x81;
  m.Colours[3] = 0x14;
  m.Icons[2] = "IconA";
  Run(m, Steps({RightClickAt(0, 0)}));
  const Box w = Window();
  const int x1 = w.x1 + 3;
  auto fill = [&](int i) { return frames_[0].At(w.x2 - 8, 104 + 21 * (i - 1) + 3); };
  EXPECT_EQ(fill(1), platform::RgbToPixel(MenuBackgroundRGB(0x21, 8)));
  EXPECT_EQ(fill(2), platform::RgbToPixel(UiColour[10]));
  EXPECT_EQ(fill(3), platform::RgbToPixel(SurfaceColour()));
  // The icon at (X1 + 6, middle - 8); icons widen the menu by 22 pixels and
  // move every text 24 pixels right.
  EXPECT_EQ(frames_[0].At(x1 + 6 + 8, 104 + 21 + 10), Pixel(0x0011AA11));
  EXPECT_TRUE(Restored());

  // The colour table: background from the high nibble, text from the low one.
  const struct {
    uint8_t code;
    int16_t style;
    uint32_t background;
    uint32_t text;
  } table[] = {
      {0x01, 8, SurfaceColour(), 0},
      {0x10, 8, SurfaceColour(), CurrentCanvas().Resolve(ColourOfNumber(260))},
      {0x00, 5, CurrentCanvas().Resolve(ColourOfNumber(509)), CurrentCanvas().Resolve(ColourOfNumber(509))},
      {0x32, 8, CurrentCanvas().Resolve(ColourOfNumber(28)), CurrentCanvas().Resolve(ColourOfNumber(1))},
      {0x45, 8, CurrentCanvas().Resolve(ColourOfNumber(3)), CurrentCanvas().Resolve(ColourOfNumber(13))},
      {0x56, 8, CurrentCanvas().Resolve(ColourOfNumber(12)), CurrentCanvas().Resolve(ColourOfNumber(3))},
      {0x67, 8, UiColour[12], CurrentCanvas().Resolve(ColourOfNumber(8))},
      {0x78, 8, platform::MakeRgb(220, 230, 238), platform::MakeRgb(100, 100, 180)},
      {0x93, 8, SurfaceColour(), CurrentCanvas().Resolve(ColourOfNumber(7))},
      {0xF9, 8, SurfaceColour(), CurrentCanvas().Resolve(ColourOfNumber(260))},
      {0x04, 8, SurfaceColour(), CurrentCanvas().Resolve(ColourOfNumber(12))},
  };
  for (const auto& t : table) {
    EXPECT_EQ(MenuBackgroundRGB(t.code, t.style), t.background) << int(t.code);
    EXPECT_EQ(MenuTextRGB(t.code, t.style), t.text) << int(t.code);
  }
}

TEST_F(PictureMenusTest, LongTextsAreCutToTheRecordSizes) {
  TMenuRec m = Menu({});
  m.Items[1] = std::string(60, 'x');
  m.Icons[1] = std::string(30, 'i');
  m.Title = std::string(70, 't');
  Run(m, Steps({RightClickAt(0, 0)}));
  EXPECT_EQ(m.Items[1].size(), kMenuTextLength);
  EXPECT_EQ(m.Icons[1].size(), kMenuIconLength);
  EXPECT_EQ(m.Title.size(), kMenuTextLength);
  EXPECT_TRUE(Restored());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
