// The file dialog as a new user meets it, run by the real program from an
// empty program folder at two screen sizes: File, Import, the full list,
// "Kuhlmann *.SOR", and the program picked from the dialog's list, once
// with Enter and once with a double click. The dialog shows its Open and
// Cancel buttons, and the program's rectangle reaches layer 0.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"
#include "ui/file_dialog.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Idle;

std::vector<TElementRec> RecordsOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

// Dark pixels (a caption's letters) inside the box.
int DarkPixels(const platform::Surface& s, const TButtonRec& b) {
  int n = 0;
  for (int y = b.Y1 + 2; y < b.Y2 - 1; ++y)
    for (int x = b.X1 + 2; x < b.X2 - 1; ++x) {
      const uint32_t p = s.At(x, y);
      n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100 ? 1 : 0;
    }
  return n;
}

struct Case {
  const char* size;
  int width, height;
  int sorRowY;        // the "Kuhlmann *.SOR" row of the full import list
  bool doubleClick;   // else Enter
};

void OpenSorThroughTheDialog(const Case& c) {
  testing::ScriptedRun run(std::string("sor-dialog-") + c.size);
  std::ofstream(run.home / "PLATE.SOR") << "PR MAIN\nM 5 5\nD 40 5\nD 40 25\nD 5 25\nD 5 5\nEND\n";
  // The dialog opens in the program folder: [icons], [PROJECT], [ZMedia],
  // then PLATE.SOR as the fourth row of the list.
  const TFileDialogFrame frame = FileDialogFrame(int16_t(c.width - 1), int16_t(c.height - 1));
  const std::string row = std::to_string((frame.List.X1 + frame.List.X2) / 2) + " " +
                          std::to_string(frame.List.Y1 + 2 + 3 * 16 + 8);
  const std::string shot = (run.base / "dialog.bmp").string();
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // File, Import, the full list, the SOR row.
      "click 15 10\n" + Idle(10) + "click 60 130\n" + Idle(20) + "click 185 199\n" + Idle(20) +
      "click 320 " + std::to_string(c.sorRowY) + "\n" + Idle(30) +
      // The program's row: selected and previewed, then opened.
      "click " + row + "\n" + Idle(20) + "snapshot " + shot + "\n" +
      (c.doubleClick ? "click " + row + "\n" : std::string("key Enter\n")) + Idle(60) + "close\n";
  EXPECT_EQ(run.Run(script, c.size), 0) << c.size;

  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile(shot, s), platform::BmpError::None) << c.size;
  EXPECT_GT(DarkPixels(s, frame.Ok), 20) << c.size << ": no Open button";
  EXPECT_GT(DarkPixels(s, frame.Cancel), 20) << c.size << ": no Cancel button";

  const std::vector<TElementRec> r = RecordsOf(run.home / "Layer0.TMP");
  const float corners[5][2] = {{5, 5}, {40, 5}, {40, 25}, {5, 25}, {5, 5}};
  ASSERT_EQ(r.size(), 5u) << c.size;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(int(r[i].Op), i == 0 ? int(kOpMove) : int(kOpDraw)) << c.size << " " << i;
    EXPECT_FLOAT_EQ(r[i].X, corners[i][0]) << c.size << " " << i;
    EXPECT_FLOAT_EQ(r[i].Y, corners[i][1]) << c.size << " " << i;
  }
}

TEST(FileDialogRun, EnterOpensTheListedSorProgramAt1024x768) {
  OpenSorThroughTheDialog({"1024x768", 1024, 768, 478, false});
}

TEST(FileDialogRun, ADoubleClickOpensTheListedSorProgramAt800x600) {
  OpenSorThroughTheDialog({"800x600", 800, 600, 458, true});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
