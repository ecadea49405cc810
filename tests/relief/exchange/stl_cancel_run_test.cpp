// An STL import given up on the "New relief" form, as a user does it in the
// real program: the relief tab, the import menu's "STL" row, the model
// placed with the tick, then Escape or Cancel on the form that asks for the
// new relief's size. No relief was made, so nothing may ask to move it or
// touch the user's relief: its heights and its name stay byte for byte, at
// the end and after the next start. The short import menu (which moved the
// relief's top to Z 0 after the form without asking) is reached through a
// menu file that puts it in the full menu's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bitmap_store.h"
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

// The import from the menu `code` given up on the size form by `way`.
void ExpectCancelledImportKeepsTheRelief(const char* tag, int code, const std::string& way) {
  const testing::ScriptedRun run(tag);
  // A first session lays out the program folder with its menu file.
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  if (code == kShortImportMenu) ShortMenuInPlaceOfTheFull(run.home / "ZARN.TXT");
  const fs::path user = testing::WriteUserRelief(run);
  fs::copy_file(user, run.home / "RELAR0.TMR", fs::copy_options::overwrite_existing);
  std::ofstream(run.home / "BOX.STL", std::ios::binary) << BoxStl();
  // The relief tab, the import menu, "STL", the file; the tick in the
  // placement dialog's title bar; the form given up. What the program asks
  // next (nothing, when all is well) is left by the close.
  const char* stlRow = code == kShortImportMenu ? "650 179" : "650 431";
  const std::string script = Started() + Settled("723 108") + Settled("749 173") +
                             Settled(stlRow) + "text \"" + (run.home / "BOX.STL").string() +
                             "\"\nkey Enter\nsettle\n" + Idle(10) + Click("762 96", 30) +
                             "settle\n" + Idle(10) + run.Shot("form.bmp") + way + Idle(20) +
                             "settle\n" + testing::ReachedShot(run) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  ExpectReached(run, {code});
  // The form was up: its title bar, where the import's STL row led.
  platform::Surface form;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "form.bmp").string(), form),
            platform::BmpError::None);
  EXPECT_TRUE(testing::TitleBarIn(form, 262, 166, 470, 182)) << "no size form";
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "at the end";
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "after a restart";
}

const std::string kEscape = "key Esc\n";
const std::string kCancel = Click("512 174", 10);

TEST(StlCancelRun, EscapeOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-esc", kFullImportMenu, kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-button", kFullImportMenu, kCancel);
}

TEST(StlCancelRun, EscapeOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-esc", kShortImportMenu, kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-button", kShortImportMenu, kCancel);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
