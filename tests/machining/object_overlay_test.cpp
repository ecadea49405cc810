/*
 * Checks how objects are found in the object sort file and how their numbers or names are drawn
 * over the drawing. AddObject builds the seven-record head and the content, PutRecords writes the
 * file, and ReadObjectList scans it into a list with position, length, name and box.
 * ObjectLabelAnchor then derives the label's place from the box and its rotation. The picture test
 * runs the whole path into the framebuffer and searches for pixels in the label and marker
 * colours, which needs the palette, drawing area and view to be set up first.
 */
#include "machining/object_overlay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// The seven head records of an object and its content.
void AddObject(Records& file, float x0, float y0, float x1, float y1, const std::string& name,
               const Records& content, float angle = 0) {
  file.push_back({'a', x0, y0, 0});
  file.push_back({'b', x1, y1, 0});
  // The count of content records is an integer stored bit for bit in the float X, so it must be
  // read back as bits and not converted. The Z of the same record holds the rotation in radians.
  file.push_back({'c', std::bit_cast<float>(int32_t(content.size())), 0, angle});
  // The name field is 36 bytes, filled with zeros behind a shorter name and cut off behind a
  // longer one.
  char bytes[36]{};
  std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), 36));
  const uint8_t ops[3] = {'_', '^', ']'};
  // Name bytes 0-11, 12-23 and 24-35 go into the twelve bytes behind the op of three records. They
  // pass through DecodeElementRec because they are text laid over the coordinate fields.
  for (int k = 0; k < 3; ++k) {
    uint8_t raw[13];
    raw[0] = ops[k];
    std::memcpy(raw + 1, bytes + 12 * k, 12);
    file.push_back(DecodeElementRec(raw));
  }
  file.push_back({'r', (x0 + x1) / 2, y1, 0});
  file.insert(file.end(), content.begin(), content.end());
}

class ObjectOverlayTest : public testing::TempProgramFolder {};

TEST(ObjectLabelTest, NumbersHaveAtLeastThreeDigits) {
  const TOverlayObjectRec o;
  struct Case {
    int32_t index;
    const char* text;
  } cases[] = {{0, "001"}, {11, "012"}, {122, "123"}, {998, "999"}, {999, "1000"}};
  // The index counts from 0 and the label from 1, with zeros filling up to three digits. Index 999
  // gives 1000, so a longer number is not cut.
  for (const Case& c : cases) EXPECT_EQ(ObjectLabelText(c.index, 0, o), c.text);
  TOverlayObjectRec named;
  named.Name = "Plate";
  EXPECT_EQ(ObjectLabelText(4, 1, named), "Plate");
}

TEST_F(ObjectOverlayTest, ObjectsAreFoundBehindRecordsThatAreNoHead) {
  Records file;
  for (int i = 0; i < 8; ++i) file.push_back(Move(99, 99));  // no object head here
  AddObject(file, 0, 0, 10, 5, "Sign text", {Move(0, 0), Draw(10, 5)});
  AddObject(file, 20, 0, 30, 5, "", {Move(20, 0), Draw(30, 5), Draw(20, 5)});
  PutRecords(kObjectSortFileName, file);
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Position, 8);
  // The length counts the head as well: 7 + 2 records here. The next object therefore starts at 8
  // + 9 = 17 and has a length of 7 + 3 = 10.
  EXPECT_EQ(list[0].Length, 9);
  EXPECT_EQ(list[0].Name, "Sign text");
  EXPECT_EQ(list[1].Position, 17);
  EXPECT_EQ(list[1].Length, 10);
  EXPECT_EQ(list[1].Name, "");
  EXPECT_FLOAT_EQ(list[1].BoxMax.X, 30);
  EXPECT_FLOAT_EQ(list[1].Reference.X, 25);
}

TEST_F(ObjectOverlayTest, NameNeedsItsThreeMarkedRecords) {
  Records file;
  AddObject(file, 0, 0, 1, 1, "Name", {});
  // Index 4 is the middle of the three name records. With its mark gone the whole name is dropped,
  // not just its middle twelve characters, but the object stays in the list.
  file[4].Op = 'x';
  PutRecords(kObjectSortFileName, file);
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "");
}

TEST_F(ObjectOverlayTest, DamagedCountsNeitherLoopNorReadPastTheFile) {
  Records file;
  AddObject(file, 0, 0, 1, 1, "", {});
  // A count taken at face value would move the scan backwards, from where it could meet the same
  // head again without end.
  file[2].X = std::bit_cast<float>(int32_t(-50));  // a negative count
  AddObject(file, 0, 0, 1, 1, "", {});
  // The file now has 14 records, so this is index 9, the count record of the second head.
  file[file.size() - 5].X = std::bit_cast<float>(int32_t(0x7FFFFFF0));  // far past the end
  PutRecords(kObjectSortFileName, file);
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  ASSERT_EQ(list.size(), 2u);
  // The second head is found directly behind the seven records of the first, so the negative count
  // did not shift the scan.
  EXPECT_EQ(list[1].Position, 7);
}

TEST_F(ObjectOverlayTest, ListStopsAt4000Objects) {
  Records file;
  // The heads have no content, which keeps the file small while still exceeding the limit by ten
  // objects.
  for (int i = 0; i < 4010; ++i) AddObject(file, 0, 0, 1, 1, "", {});
  PutRecords(kObjectSortFileName, file);
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  EXPECT_EQ(list.size(), 4000u);
}

TEST(ObjectLabelAnchorTest, RotatedBoxIsLabelledAtItsOwnLowerLeft) {
  TOverlayObjectRec o;
  o.BoxMin = {'a', 0, 0, 0};
  o.BoxMax = {'b', 4, 2, 0};
  float x = 0, y = 0;
  ObjectLabelAnchor(o, x, y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 0, 1e-5);
  // A quarter turn about the centre (2, 1): the box spans 1..3 by -1..3.
  o.Head3.Z = float(std::numbers::pi / 2);
  // A quarter turn either way gives the same bounds, so this checks the choice of corner but not
  // the direction of rotation.
  ObjectLabelAnchor(o, x, y);
  EXPECT_NEAR(x, 1, 1e-5);
  EXPECT_NEAR(y, -1, 1e-5);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ObjectOverlayPictureTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    // The palette must exist before anything is drawn or counted, since CountNear resolves its
    // colour numbers through it.
    BuildBasePalette();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelAspect = 1.0f;
  }
  void TearDown() override {
    // The overlay settings are global and would otherwise carry this test's marker mode into later
    // tests.
    ObjectOverlaySettings = TObjectOverlaySettings{};
    TempProgramFolder::TearDown();
  }
  // Pixels of the colour in the square of half side r around the pixel of (x, y).
  int CountNear(float x, float y, int r, int16_t colour) {
    // The colour number is turned into a pixel value and compared exactly, so blended pixels at
    // the edge of a glyph do not count.
    const platform::Pixel want =
        platform::RgbToPixel(CurrentCanvas().Resolve(ColourOfNumber(colour)));
    int16_t sx = 0, sy = 0;
    // The conversion uses the current view, so the view must still be the one the overlay was
    // drawn with. A radius of 4 then covers 9 x 9 pixels and a radius of 24 covers 49 x 49.
    WorldToScreen(sx, sy, x, y);
    const platform::Surface& f = platform::Framebuffer();
    int n = 0;
    for (int py = sy - r; py <= sy + r; ++py)
      for (int px = sx - r; px <= sx + r; ++px)
        if (f.Contains(px, py) && (f.At(px, py) & platform::kPixelMask) == want) ++n;
    return n;
  }
};

TEST_F(ObjectOverlayPictureTest, LabelsAndMarkersStandAtTheirObjects) {
  Records file;
  // Twelve objects in a row of rows; the twelfth is turned a quarter.
  for (int i = 0; i < 12; ++i) {
    // Four columns 22 apart and three rows 30 apart leave gaps between the 16 x 8 boxes. Index 11
    // lands at x = 10 + 3 x 22 = 76 and y = 10 + 2 x 30 = 70.
    const float x = 10 + float(i % 4) * 22, y = 10 + float(i / 4) * 30;
    AddObject(file, x, y, x + 16, y + 8, "", {Move(x, y), Draw(x + 16, y + 8)},
              i == 11 ? float(std::numbers::pi / 2) : 0);
  }
  PutRecords(kObjectSortFileName, file);
  ObjectOverlaySettings.MarkerMode = 1;
  ObjectOverlaySettings.RedrawMode = 0;
  // The overlay is requested through this flag, and the drawing call clears it again, as checked
  // below.
  ObjectOverlayPending = 1;
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 100, 100}});
  // A plain white ground ensures that label or marker pixels found later come from the overlay
  // itself.
  platform::Framebuffer().Fill(platform::RgbToPixel(platform::MakeRgb(255, 255, 255)));
  DrawObjectNumberOverlay();
  EXPECT_EQ(ObjectOverlayPending, 0);
  if (const char* out = std::getenv("ZARN_OVERLAY_SHOT"))
    platform::SaveSurfaceBmp(platform::Framebuffer(), out);
  const int16_t label = 13, marker = 10;
  // Object 1: marker at its lowest corner, label there too.
  EXPECT_GT(CountNear(10, 10, 4, marker), 0);
  EXPECT_GT(CountNear(10, 10, 24, label), 0);
  // Object 12 turned about its centre (84, 74): labelled at (80, 66), not at
  // its unturned corner (76, 70).
  EXPECT_GT(CountNear(80, 66, 24, label), 0);
  // The pixel search shows no more than that text stands somewhere near, so the exact anchor is
  // checked by calculation: half sides 8 and 4 swap in the turn, giving 84 - 4 = 80 and 74 - 8 =
  // 66.
  float x = 0, y = 0;
  std::vector<TOverlayObjectRec> list;
  ReadObjectList(kObjectSortFileName, list);
  ASSERT_EQ(list.size(), 12u);
  ObjectLabelAnchor(list[11], x, y);
  EXPECT_NEAR(x, 80, 1e-4);
  EXPECT_NEAR(y, 66, 1e-4);
  // Nothing is written far from any object.
  EXPECT_EQ(CountNear(50, 95, 4, label), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
