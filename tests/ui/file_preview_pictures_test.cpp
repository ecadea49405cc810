// The previews as a user sees them: the open dialog at 1024 x 768 with a
// file of each kind highlighted, its preview drawn in the pane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "relief/construct/pending_facet_preview.h"
#include "relief/model/pending_relief_files.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/file_dialog.h"
#include "ui/file_selection.h"
#include "ui/relief_previews.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

// Keeps the last picture of the dialog. Each poll with waiting at 2 or more copies the framebuffer
// over the earlier copy before the base class handles the poll. The base gets an empty script, so
// these tests type nothing into the dialog.
class ShotThenCancel : public testing::ScriptedInput {
 public:
  explicit ShotThenCancel(platform::Surface* shot) : ScriptedInput({}), shot_(shot) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (waiting >= 2) *shot_ = platform::Framebuffer();
    ScriptedInput::Poll(queue, waiting);
  }

 private:
  // Not owned. It points at a local surface of Show.
  platform::Surface* shot_;
};

// Fills the screen before the dialog opens, so the first pixel of another colour marks the
// dialog's edge.
constexpr uint32_t kBackdrop = 0x00336699;

class PreviewPictureTest : public testing::TempProgramFolder {
 protected:
  // The order matters: the text file is written before OpenTextFile reads it, and the headless
  // backend is in place before the viewport is set.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    platform::UseHeadlessBackend(1024, 768);
    SetFullViewPort();
    WriteFile(kTextFileName, testing::MakeTextFile({{598, "Open file"},
                                                    {668, "Cancel"},
                                                    {3295, "File type:"},
                                                    {3296, "File name:"},
                                                    {3297, "Preview"},
                                                    {3304, "Look in:"},
                                                    {2824, "Note:"}},
                                                   3400));
    OpenTextFile();
    ClearKeyQueue();
    InitFontUnit();
    // The palette's ramp, as the screen layout builds it at start-up.
    BuildBasePalette();
    // A global hook, set for the STL preview and cleared again in TearDown so that it does not
    // reach into other tests.
    FacetToReliefHook = FacetPreviewHook;
    fs::create_directories(Path("files"));
  }
  void TearDown() override {
    FacetToReliefHook = nullptr;
    FreeFontData();
    ResetCurrentFont();
    ClearKeyQueue();
    CloseTextFile();
    // Replaces the backend that Show installed, which holds a pointer to a surface that lived only
    // during that call.
    platform::UseHeadlessBackend(1024, 768);
    TempProgramFolder::TearDown();
  }
  // Opens the dialog on the file, keeps its picture and returns the number
  // of dark pixels in the preview pane.
  int Show(const std::string& name, const std::string& ext, const std::string& shotName) {
    platform::Framebuffer().Fill(kBackdrop);
    platform::Surface shot;
    platform::UseBackend(std::make_unique<ShotThenCancel>(&shot));
    std::string chosen;
    // Kind 0 takes its filter from the extension passed in. The dialog ends without a choice, so
    // the name stays empty.
    SelectFileName(Path("files/" + name), ext, 0, kFileModeOpen, chosen);
    EXPECT_EQ(chosen, "");
    // Pictures are written only when the variable names a folder; the checks do not depend on
    // them.
    if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
      platform::SaveSurfaceBmp(shot, std::string(dir) + "/" + shotName + ".bmp");
    // Walks down the middle column, 512 of 1024, to the dialog's top edge. The mask leaves only
    // the colour bits for the comparison.
    int top = 0;
    while (top < shot.height && (shot.At(512, top) & platform::kPixelMask) == kBackdrop) ++top;
    // The pane starts 412 right of the dialog's left edge and 52 below its top.
    int dark = 0;
    // Counts inside the pane only: columns 586 to 833 and 200 rows starting 82 below the dialog's
    // top, 49600 pixels in all.
    for (int y = top + 52 + 30; y < top + 52 + 230; ++y)
      for (int x = 172 + 412 + 2; x < 172 + 412 + 250; ++x) {
        const uint32_t p = shot.At(x, y) & platform::kPixelMask;
        // Dark means the three channels add up to less than 480. The backdrop would count too, at
        // 51 + 102 + 153 = 306, so the window has to stay within the dialog.
        if (((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) < 3 * 160) ++dark;
      }
    return dark;
  }
};

TEST_F(PreviewPictureTest, DrawingWithTextAndLayerData) {
  testing::FontFixture font;
  font.widths['I'] = 300;
  font.widths['Z'] = 700;
  font.glyphs['I'] = testing::Compact(11, 100, 0) + testing::Compact(10, 100, 1000);
  font.glyphs['Z'] = testing::Compact(11, 0, 1000) + testing::Compact(10, 600, 1000) +
                     testing::Compact(10, 0, 0) + testing::Compact(10, 600, 0);
  font.Write(Path("FIX.ZZE"));
  TDrawingHeaderRec h = DefaultSignHeader();
  h.WorkArea.Min = {1, 0, 0};
  h.WorkArea.Max = {5, 120, 80};
  h.LineCount = 1;
  h.FormatVersion = 5;
  TTextLineRec l{};
  SetTextLineFont(l, "FIX");
  l.CaseMode = 'K';
  l.X = 15;
  l.Y = 50;
  l.Height = 15;
  l.FrameType = 'V';
  l.WidthFactor = 1;
  l.FrameWidth = 1;
  l.CharSpacing = 2.5f;
  l.Alignment = 76;
  l.ArcSide = 'P';
  l.LineSpacing = 20;
  SetTextLineText(l, "ZIZI");
  // A frame from (5, 5) to (115, 75), then a separate line at Y 15.
  std::vector<TElementRec> layer = {{11, 5, 5, 0},  {10, 115, 5, 0}, {10, 115, 75, 0},
                                    {10, 5, 75, 0}, {10, 5, 5, 0},   {11, 15, 15, 0},
                                    {10, 105, 15, 0}};
  // A circle of radius 10 around (90, 45). The step of 0.1745 is about 10 degrees, so 36 steps
  // close it; only the first point is a move.
  for (int i = 0; i <= 36; ++i)
    layer.push_back({uint8_t(i == 0 ? 11 : 10), float(90 + 10 * std::cos(i * 0.1745)),
                     float(45 + 10 * std::sin(i * 0.1745)), 0});
  // Both offsets count from the start of the file: the layer data begins behind the header and the
  // single text line, and ends after its last record.
  h.SectionOffsets[0] = int32_t(sizeof h + sizeof l);
  h.SectionOffsets[1] = h.SectionOffsets[0] + int32_t(layer.size() * sizeof(TElementRec));
  WriteFile("files/plate.SLD",
            std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                std::string(reinterpret_cast<const char*>(&l), sizeof l) +
                std::string(reinterpret_cast<const char*>(layer.data()),
                            layer.size() * sizeof(TElementRec)));
  EXPECT_GT(Show("plate.SLD", ".SLD", "preview_drawing"), 600);
}

TEST_F(PreviewPictureTest, StlModelAndRelief) {
  std::string stl = "solid roof\n";
  // The four sloping sides of a pyramid on a 60 x 40 base with its tip at (30, 20, 15). Each row
  // holds three corners of X, Y and Z.
  const float tris[][9] = {{0, 0, 0, 60, 0, 0, 30, 20, 15},
                           {60, 0, 0, 60, 40, 0, 30, 20, 15},
                           {60, 40, 0, 0, 40, 0, 30, 20, 15},
                           {0, 40, 0, 0, 0, 0, 30, 20, 15}};
  for (const auto& t : tris) {
    // Every facet carries the same upright normal although the sides slope.
    stl += "facet normal 0 0 1\nouter loop\n";
    for (int v = 0; v < 3; ++v)
      stl += "vertex " + std::to_string(t[3 * v]) + " " + std::to_string(t[3 * v + 1]) + " " +
             std::to_string(t[3 * v + 2]) + "\n";
    stl += "endloop\nendfacet\n";
  }
  WriteFile("files/roof.STL", stl + "endsolid roof\n");
  EXPECT_GT(Show("roof.STL", ".STL", "preview_stl"), 1000);

  TReliefHeader r{};
  // 120 rows of 160 samples, matching the loops below. The 0 and 1000 equal the lowest and highest
  // sample.
  FillReliefHeader(r, 120, 160, 0, 1000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "dome");
  std::string relief(reinterpret_cast<const char*>(&r), sizeof r);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const double d = std::hypot(x - 80.0, y - 60.0);
      // A cosine dome: 1000 in the middle, about 707 at a distance of 27.5, and flat 0 from 55
      // outwards.
      const int16_t v = int16_t(d < 55 ? 1000 * std::cos(d / 55 * 1.5708) : 0);
      // Samples follow the header directly, row by row, two bytes each.
      relief.append(reinterpret_cast<const char*>(&v), 2);
    }
  WriteFile("files/dome.ZRL", relief);
  EXPECT_GT(Show("dome.ZRL", ".ZRL", "preview_relief"), 1000);
}

}  // namespace
}  // namespace zarn
