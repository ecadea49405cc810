// The combine-mode menu as drawn: every entry with its own drawn picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "foundation/drawing_device.h"
#include "foundation/named_bitmaps.h"
#include "platform/canvas.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/relief_fixture.h"
#include "support/build_paths.h"
#include "support/paced_input.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Surface;

// The top row at which the picture stands whole, pixel for pixel, in the
// frame; -1 when it does not.
int PictureRow(const Surface& frame, const Surface& p) {
  // Rows are scanned from the top and columns from the left, so the topmost match wins and its
  // column is dropped. A picture larger than the frame never enters the loops and gives -1.
  for (int y = 0; y + p.height <= frame.height; ++y)
    for (int x = 0; x + p.width <= frame.width; ++x) {
      bool same = true;
      // The first differing pixel ends both inner loops. The mask leaves the top byte out, so only
      // the low 24 bits have to agree.
      for (int py = 0; same && py < p.height; ++py)
        for (int px = 0; same && px < p.width; ++px)
          same = (frame.At(x + px, y + py) & 0xFFFFFF) == (p.At(px, py) & 0xFFFFFF);
      if (same) return y;
    }
  return -1;
}

using CombineModeMenuTest = testing::ReliefFixture;

TEST_F(CombineModeMenuTest, EveryEntryShowsItsDrawnPicture) {
  // The pictures are drawn, not generated tiles.
  std::ifstream index(std::string(ZARN_SHIPPED) + "/icons/index.txt");
  // If the index cannot be opened the listing is empty, and the search below then fails for every
  // name.
  const std::string listing((std::istreambuf_iterator<char>(index)), {});
  const char* pictures[] = {"RelADD",     "RelSUB",      "RelCopy",     "RelAND",
                            "RelOR",      "_RELMINOR",   "SpiegelnZ",   "SkalierungZ",
                            "_RelANDClr", "_RELINACTIV", "_RELACTIV"};
  LoadBitmapStore(ZARN_SHIPPED);
  for (const char* name : pictures) {
    // A leading underscore selects the own set and is cut off before the lookup: "_RELMINOR" is
    // sought as "own RELMINOR 16x16 drawn", "RelADD" as "library RelADD 16x16 drawn".
    const bool own = name[0] == '_';
    const std::string line = std::string(own ? "own " : "library ") + (own ? name + 1 : name) +
                             " 16x16 drawn\n";
    EXPECT_NE(listing.find(line), std::string::npos) << name;
    EXPECT_NE(FindNamedBitmap(own, own ? name + 1 : name), nullptr) << name;
  }

  ResetUiColours();
  LastPaletteIndex = 245;
  BuildBasePalette();
  TMenuRec menu;
  InitMenu(menu);
  menu.X = 100;
  menu.Y = 40;
  ReliefCombineModeMenu(menu, 1 | kCombineInvert | kCombineScale | kCombineAndClear, 4,
                        "RelGitter", true, 0);
  // The recorded input gets the address of this vector, so it must outlive RunMenu.
  std::vector<Surface> frames;
  auto steps = testing::Steps({testing::RightClickAt(0, 0)});
  testing::AddQuietPolls(steps);
  testing::UseRecordedInput(std::move(steps), &frames);
  RunMenu(menu);
  platform::UseHeadlessBackend(800, 600);
  testing::SettleInput();
  ASSERT_FALSE(frames.empty());
  const Surface& shot = frames[0];
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/combine_mode_menu.bmp");
  // Each picture stands in its own item, one item height (21) below the
  // one before.
  int previous = -1;
  for (int item = 1; item <= 11; ++item) {
    const std::string& name = menu.Icons[size_t(item)];
    const bool own = name[0] == '_';
    const Surface* p = FindNamedBitmap(own, own ? name.substr(1) : name);
    ASSERT_NE(p, nullptr) << name;
    // The search covers the whole frame, so two entries with the same picture would both report
    // the upper row and fail the spacing check. A missing picture gives -1, which makes the next
    // entry fail as well, since it is then expected at row 20.
    const int row = PictureRow(shot, *p);
    EXPECT_GE(row, 0) << item << " " << name;
    if (item > 1) {
      EXPECT_EQ(row, previous + 21) << item << " " << name;
    }
    previous = row;
  }
  // The loop takes its names from the menu itself and would accept swapped entries; these two
  // checks pin positions.
  EXPECT_EQ(menu.Items[11], "OK");
  EXPECT_EQ(menu.Icons[10], "_RELACTIV");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
