// The relief wizard's import of a DXF 3D-face file given up on its "New
// relief" form, as a user does it: Modules, Relief wizard, IMPORT, the file
// (one face far outside the work area), then the window's close box or
// Escape while the form asks for the new relief's size. No relief was made:
// the user's relief stays byte for byte, and the work area ZARN.PAR keeps is
// the one from before the import, at the end and after the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;
using testing::Started;

// From the main screen at 800 x 600 to the form: the wizard from the
// Modules menu, its IMPORT step, the file named in the file dialog.
std::string UpToTheForm(const testing::ScriptedRun& run, const fs::path& dxf) {
  return Started() + Click("215 10", 10) + Click("258 181", 0) + "settle 20\n" +
         Click("551 231", 0) + "settle 20\n" + "text \"" + dxf.string() + "\"\n" + Idle(5) +
         "key Enter\nsettle 20\n" + Idle(10) + run.Shot("form.bmp");
}

// `atTheForm` ends the form; the session is closed by then or after it.
void ExpectTheFormEndedKeepsTheWorkArea(const char* tag, const std::string& atTheForm) {
  const testing::ScriptedRun run(tag);
  // A first session writes the settings with the work area.
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  const testing::TImportKept kept =
      testing::ReadyForAnImport(run, "FACE.DXF", testing::OneFaceDxf());
  if (::testing::Test::HasFailure()) return;
  ASSERT_EQ(run.Run(UpToTheForm(run, run.home / "FACE.DXF") + atTheForm), 0);
  testing::ExpectTheImportLeftReliefAndWorkArea(run, kept);
}

TEST(ReliefWizardImportFormRun, TheCloseBoxOnTheFormKeepsTheWorkArea) {
  ExpectTheFormEndedKeepsTheWorkArea("wizard-form-close", "close\n");
}

// Escape on the form, then the wizard's steps left with Escape before the
// close.
TEST(ReliefWizardImportFormRun, EscapeOnTheFormKeepsTheWorkArea) {
  ExpectTheFormEndedKeepsTheWorkArea(
      "wizard-form-escape", "key Esc\n" + Idle(20) + "settle\nkey Esc\n" + Idle(20) + "close\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
