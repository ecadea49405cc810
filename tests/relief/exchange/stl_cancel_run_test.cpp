// An STL or DXF 3D-face import given up on the "New relief" form, as a user
// does it in the real program: the relief tab, the import menu's "STL" row
// (the model placed with the tick) or its "DXF-3DFace" row, then Escape or
// Cancel on the form that asks for the new relief's size. No relief was
// made, so nothing may ask to move it or touch the user's relief: its
// heights and its name stay byte for byte, and the work area and the view
// stay the user's, at the end and after the next start. The short import menu (which moved the
// relief's top to Z 0 after the form without asking) is reached through a
// menu file that puts it in the full menu's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bitmap_store.h"
#include "foundation/settings_file.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::BoxStl;
using testing::Click;
using testing::ExpectReached;
using testing::Idle;
using testing::ReadWholeFile;
using testing::Settled;
using testing::Started;

constexpr int kFullImportMenu = 3308;
constexpr int kShortImportMenu = 3309;

// Every record of the menu file that runs the full import menu runs the
// short one instead, as a menu file of the user's own may have it.
void ShortMenuInPlaceOfTheFull(const fs::path& menuFile) {
  std::string bytes = ReadWholeFile(menuFile);
  int replaced = 0;
  for (size_t at = 0; at + 42 <= bytes.size(); at += 42)
    if (bytes.compare(at + 36, 4, "3308") == 0) {
      bytes.replace(at + 36, 4, "3309");
      ++replaced;
    }
  ASSERT_GT(replaced, 0);
  std::ofstream(menuFile, std::ios::binary | std::ios::trunc) << bytes;
}

// The work area as ZARN.PAR holds it (section 3: its lower left and upper
// right corner, nine bytes each).
std::string StoredWorkArea(const testing::ScriptedRun& run) {
  const std::string settings = ReadWholeFile(run.home / "ZARN.PAR");
  const size_t at = size_t(GetSectionOffset(3)) + 14;
  return settings.size() >= at + 18 ? settings.substr(at, 18) : "";
}

// The view as before the import: the user's relief (a grey square of
// 50 mm at the origin) fills the lower left of the drawing area.
bool ReliefShownAsBefore(const platform::Surface& s) {
  int grey = 0;
  for (int32_t y = 520; y < 580; ++y)
    for (int32_t x = 50; x < 80; ++x) {
      const uint32_t p = s.At(x, y);
      const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      grey += r == g && g == b && r > 100 && r < 200 ? 1 : 0;
    }
  return grey == 60 * 30;
}

// A file to import, the row that imports it, and what comes between the
// file's choice and the size form.
struct TImport {
  const char* Name;
  std::string Bytes;
  const char* Row;
  std::string ToTheForm;
};

// The import from the menu `code` given up on the size form by `way`.
void ExpectCancelledImportKeepsTheRelief(const char* tag, int code, const TImport& import,
                                         const std::string& way) {
  const testing::ScriptedRun run(tag);
  // A first session lays out the program folder with its menu file.
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  if (code == kShortImportMenu) ShortMenuInPlaceOfTheFull(run.home / "ZARN.TXT");
  const fs::path user = testing::WriteUserRelief(run);
  fs::copy_file(user, run.home / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  std::ofstream(run.home / import.Name, std::ios::binary) << import.Bytes;
  const std::string area = StoredWorkArea(run);
  ASSERT_EQ(area.size(), 18u);
  // The relief tab, the import menu, the file's row, the file; on to the
  // form; the form given up. What the program asks next (nothing, when all
  // is well) is left by the close.
  const std::string script = Started() + Settled("723 108") + Settled("749 173") +
                             Settled(import.Row) + "text \"" + (run.home / import.Name).string() +
                             "\"\nkey Enter\nsettle\n" + Idle(10) + import.ToTheForm +
                             "settle\n" + Idle(10) + run.Shot("form.bmp") + way + Idle(20) +
                             "settle\n" + testing::ReachedShot(run) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  ExpectReached(run, {code, ReliefShownAsBefore});
  // The form was up: its title bar, where the import's row led.
  platform::Surface form;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "form.bmp").string(), form),
            platform::BmpError::None);
  EXPECT_TRUE(testing::TitleBarIn(form, 262, 166, 470, 182)) << "no size form";
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "at the end";
  EXPECT_EQ(StoredWorkArea(run), area) << "at the end";
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "after a restart";
  EXPECT_EQ(StoredWorkArea(run), area) << "after a restart";
}

// The STL box, placed with the tick in the placement dialog's title bar.
TImport Stl(int code) {
  return {"BOX.STL", BoxStl(), code == kShortImportMenu ? "650 179" : "650 431",
          Click("762 96", 30)};
}

// One face of 60 x 40 mm at Z 2, far outside the work area, in the full
// menu's DXF-3DFace row.
TImport DxfFace() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n";
  const double corners[4][2] = {{200, 300}, {260, 300}, {260, 340}, {200, 340}};
  for (int k = 0; k < 4; ++k)
    dxf += std::to_string(10 + k) + "\n" + std::to_string(corners[k][0]) + "\n" +
           std::to_string(20 + k) + "\n" + std::to_string(corners[k][1]) + "\n" +
           std::to_string(30 + k) + "\n2.0\n";
  return {"FACE.DXF", dxf + "0\nENDSEC\n0\nEOF\n", "650 452", ""};
}

const std::string kEscape = "key Esc\n";
const std::string kCancel = Click("512 174", 10);

TEST(StlCancelRun, EscapeOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-esc", kFullImportMenu, Stl(kFullImportMenu), kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-button", kFullImportMenu, Stl(kFullImportMenu), kCancel);
}

TEST(StlCancelRun, EscapeOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-esc", kShortImportMenu, Stl(kShortImportMenu), kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-button", kShortImportMenu, Stl(kShortImportMenu), kCancel);
}

TEST(StlCancelRun, EscapeOnTheFormOfADxfFaceImportKeepsTheReliefAndTheWorkArea) {
  ExpectCancelledImportKeepsTheRelief("dxf-cancel-esc", kFullImportMenu, DxfFace(), kEscape);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
