// The automatic sign layout tried as a new user would, by the real program
// on a script: the layout panel from the Text menu, a 40 x 30 plate, a row
// template of three rows with three texts typed in the text editor, a 2 x 2
// matrix with cut lines, saved as a layout file and opened again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Keys(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("key ") + key + "\n";
  return s;
}

uint32_t Rgb(const platform::Surface& s, int32_t x, int32_t y) { return s.At(x, y) & 0xFFFFFF; }
constexpr uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

TEST(SignLayoutRun, PlateTemplateMatrixAndLayoutFile) {
  const testing::ScriptedRun run("signlayout");
  const fs::path& home = run.home;
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, "Automatic sign": the panel; "Plate size and margins".
      Click("139 10", 5) + Click("198 96", 30) + run.Shot("panel.bmp") + Click("660 104", 30) +
      // Plate 40 x 30, the margins as they are.
      Keys("Backspace", 10) + "text \"40\"\n" + "key Enter\n" + Keys("Backspace", 10) +
      "text \"30\"\n" + "key Enter\n" + Idle(5) + "key F1\n" + Idle(40) +
      // "Row layout": three rows, OK.
      Click("635 125", 40) + run.Shot("template.bmp") + Keys("Backspace", 5) + "text \"3\"\n" +
      "key Enter\n" + Idle(5) + "key F1\n" + Idle(60) +
      // The three texts in the text editor, kept on leaving it.
      "key End\ntext \"Room 1\"\nkey Down\nkey End\ntext \"Room 2\"\nkey Down\nkey End\n"
      "text \"Room 3\"\n" + Idle(10) + "key Esc\n" + Idle(20) + "key Enter\n" + Idle(40) +
      // "Sign matrix": 4 signs, cut lines, OK; the editor closed unchanged.
      Click("635 178", 60) + Click("690 335", 20) + Keys("Backspace", 3) + "text \"4\"\n" +
      "key Enter\n" + Idle(30) + Click("690 293", 20) + Click("724 383", 30) +
      Click("665 356", 60) + "key Esc\n" + Idle(30) + run.Shot("matrix.bmp") +
      // "Layout files", "Save the matrix" as DOORS.
      Click("635 514", 20) + Click("690 583", 40) + "text \"DOORS\"\n" + Idle(10) +
      "key Enter\n" + Idle(60) +
      // "Layout files", "Open a layout file": DOORS.SLA brings the matrix menu.
      Click("635 535", 20) + Click("700 521", 40) + "text \"DOORS.SLA\"\n" + Idle(10) +
      "key Enter\n" + Idle(60) + run.Shot("reopened.bmp") + "key Esc\n" + Idle(20) +
      "key Esc\n" + Idle(10) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Four signs of three lines; the texts typed stand in the first sign.
  const std::string sign = ReadAll(home / "ZS01.TMP");
  ASSERT_EQ(sign.size(), 379u + 12 * 219u);
  TDrawingHeaderRec header;
  std::memcpy(&header, sign.data(), sizeof header);
  EXPECT_EQ(+header.LineCount, 12);
  for (int i = 0; i < 3; ++i) {
    TTextLineRec line;
    std::memcpy(&line, sign.data() + 379 + 219 * i, sizeof line);
    EXPECT_EQ(TextLineText(line), "Room " + std::to_string(i + 1));
  }

  // The border layer: each cut line once, over the whole matrix. Signs at
  // x 5 and 50, y 65 and 30; their boxes grown by half the spacing of 5.
  const std::string border = ReadAll(home / "Layer8.TMP");
  ASSERT_EQ(border.size(), 12 * sizeof(TElementRec));
  std::vector<TElementRec> r(12);
  std::memcpy(r.data(), border.data(), border.size());
  const float ys[] = {97.5f, 62.5f, 27.5f}, xs[] = {92.5f, 47.5f, 2.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(+r[size_t(2 * i)].Op, 11);
    EXPECT_FLOAT_EQ(r[size_t(2 * i)].Y, ys[i]);
    EXPECT_FLOAT_EQ(r[size_t(2 * i + 1)].Y, ys[i]);
    EXPECT_FLOAT_EQ(r[size_t(2 * i)].X, 2.5f);
    EXPECT_FLOAT_EQ(r[size_t(2 * i + 1)].X, 92.5f);
    EXPECT_FLOAT_EQ(r[size_t(6 + 2 * i)].X, xs[i]);
    EXPECT_FLOAT_EQ(r[size_t(6 + 2 * i)].Y, 27.5f);
    EXPECT_FLOAT_EQ(r[size_t(7 + 2 * i)].Y, 97.5f);
  }

  const std::string file = ReadAll(home / "DOORS.SLA");
  EXPECT_EQ(file.size(), 9u + 2 + 74 + 3 * 14 + 40);
  EXPECT_EQ(file.substr(0, 9), std::string("\x08VORNEK_M"));

  platform::Surface panel, templ, matrix, reopened;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "panel.bmp").string(), panel), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "template.bmp").string(), templ), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "matrix.bmp").string(), matrix), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "reopened.bmp").string(), reopened),
            platform::BmpError::None);
  const uint32_t sheet = MakeRgb(210, 255, 210), box = MakeRgb(230, 230, 255);
  const uint32_t cut = MakeRgb(87, 255, 255);
  // The template preview: the plate and its first row.
  EXPECT_EQ(Rgb(templ, 100, 250), sheet);
  EXPECT_EQ(Rgb(templ, 440, 312), MakeRgb(255, 210, 210));
  // After the matrix: the cut line between the columns on the drawing.
  EXPECT_EQ(Rgb(matrix, 289, 350), cut);
  EXPECT_EQ(Rgb(matrix, 288, 350), MakeRgb(255, 255, 255));
  // The file read again: the matrix menu's preview at once, with its signs
  // and cut lines, the sheet around them.
  EXPECT_EQ(Rgb(reopened, 170, 170), box);
  EXPECT_EQ(Rgb(reopened, 289, 350), cut);
  EXPECT_EQ(Rgb(reopened, 288, 350), sheet);
  EXPECT_EQ(Rgb(reopened, 400, 451), cut);
  // The panel before anything was made: "Sign matrix" is not offered yet
  // (grey text), "Row layout" is.
  EXPECT_EQ(Rgb(panel, 610, 167), MakeRgb(160, 160, 160));
  EXPECT_EQ(Rgb(panel, 609, 125), 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
