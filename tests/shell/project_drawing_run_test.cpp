// Open project and New project over a drawing that is not the project's, as
// a user meets them: five squares (three in layer 0, two in layer 2) named
// A.SLD in the title but never saved, and a project X.PRO saved before, whose
// drawing still fills the project folder. The route asks about the drawing
// first: Yes saves it in A.SLD, never in the project folder; Escape or the
// close box there, or Cancel on the project box, leaves the work files, the
// project folder and the drawing's name as they were. The project's own
// drawing is saved in place and asked about only by the project box. With
// a relief (a photo's heights) the question names it too: Yes saves it
// through its own save dialog, and a cancel leaves it as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "shell/lha_archive.h"
#include "shell/projects.h"
#include "support/close_box_run.h"
#include "support/element_file_io.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;
using testing::Records;
using testing::ScriptedRun;
using testing::Square;

constexpr int16_t kDrawingNameSection = 26;

const Records kProjectSquare = Square(60, 60, 70, 70);
const Records kLayer0 = testing::Joined(
    {Square(10, 10, 20, 20), Square(30, 10, 40, 20), Square(50, 10, 60, 20)});
const Records kLayer2 = testing::Joined({Square(10, 40, 20, 50), Square(30, 40, 40, 50)});

// At 800 x 600: a command of the File menu.
std::string FileCommand(const char* at) { return Click("16 10", 20) + Click(at, 30); }
constexpr const char* kNewProject = "70 198";
constexpr const char* kOpenProject = "70 215";
constexpr const char* kSaveProject = "70 232";
// The project box's buttons at 800 x 600.
constexpr const char* kBoxYes = "245 373";
constexpr const char* kBoxNo = "330 373";

// A file name typed into the file dialog.
std::string Named(const fs::path& file) {
  return Idle(10) + "text \"" + file.string() + "\"\n" + Idle(5) + "key Enter\n" + Idle(60);
}

// A first session saves the project X.PRO from a drawing of one square: the
// square is then the project's drawing, PROJECT/_Project.SLD, and the
// current drawing.
void SaveProjectX(const ScriptedRun& run) {
  testing::PutRecords((run.home / "Layer0.TMP").string(), kProjectSquare);
  ASSERT_EQ(run.Run(testing::Started() + FileCommand(kSaveProject) + Named(run.home / "X.PRO") +
                    "close\n" + Idle(20)),
            0);
  ASSERT_TRUE(fs::exists(run.home / "X.PRO"));
  ASSERT_TRUE(fs::exists(run.home / "PROJECT" / "_Project.SLD"));
}

// Then the user's five squares, named A.SLD and never saved.
void WriteUsersDrawing(const ScriptedRun& run) {
  testing::PutRecords((run.home / "Layer0.TMP").string(), kLayer0);
  testing::PutRecords((run.home / "Layer1.TMP").string(), {});
  testing::PutRecords((run.home / "Layer2.TMP").string(), kLayer2);
  testing::WriteSettingText(run.home, kDrawingNameSection, (run.home / "A.SLD").string());
}

// And the relief beside it, the heights of a photo: its bytes.
std::string WriteUsersRelief(const ScriptedRun& run) {
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 40);
  return ReadWholeFile(run.home / "RELAR0.TMR");
}

// A drawing file's records of a layer: its layer switch, then the records.
std::string LayerInDrawingFile(int16_t layer, const Records& records) {
  return testing::RecordBytes(
      testing::Joined({{TElementRec{128, float(layer), 0, 0}}, records}));
}

void ExpectTheFiveSquaresIn(const fs::path& file) {
  const std::string bytes = ReadWholeFile(file);
  ASSERT_FALSE(bytes.empty()) << file << " was not written";
  EXPECT_NE(bytes.find(LayerInDrawingFile(0, kLayer0)), std::string::npos);
  EXPECT_NE(bytes.find(LayerInDrawingFile(2, kLayer2)), std::string::npos);
}

// What a cancel must leave: the work files, the project folder's files and
// the drawing's name.
std::map<std::string, std::string> Work(const ScriptedRun& run) {
  std::map<std::string, std::string> files = testing::UserFiles(run.home);
  for (const auto& e : fs::directory_iterator(run.home / "PROJECT"))
    files["PROJECT/" + e.path().filename().string()] = ReadWholeFile(e.path());
  files["drawing name"] = testing::ReadSettingText(run.home, kDrawingNameSection);
  return files;
}

// The project's drawing in the project folder (a fresh program folder's
// first session has written the settings), and the relief `withRelief`.
void PrepareForACancel(const ScriptedRun& run, bool withRelief) {
  ASSERT_EQ(run.Run(testing::Started() + "close\n" + Idle(20)), 0);
  std::ofstream(run.home / "PROJECT" / "_Project.SLD", std::ios::binary) << "X.PRO's drawing";
  WriteUsersDrawing(run);
  if (withRelief) (void)WriteUsersRelief(run);
}

// `steps` end the command (`code`) without a choice; the window is closed
// then.
void ExpectCancelKeepsEverything(const char* tag, int code, const std::string& steps,
                                 bool withRelief = false) {
  const ScriptedRun run(tag);
  PrepareForACancel(run, withRelief);
  if (::testing::Test::HasFatalFailure()) return;
  const auto before = Work(run);
  ASSERT_EQ(run.Run(testing::Started() + steps + Idle(20) + "close\n" + Idle(20)), 0);
  testing::ExpectReached(run, testing::TReached(code));
  testing::ExpectSameFiles(before, Work(run), "after the cancel");
  EXPECT_FALSE(fs::exists(run.home / "A.SLD"));
}

TEST(ProjectDrawingRun, OpenProjectSavesTheDrawingInItsOwnFileOnYes) {
  const ScriptedRun run("project-open-yes");
  SaveProjectX(run);
  if (HasFatalFailure()) return;
  WriteUsersDrawing(run);
  // Yes at the drawing question, No on the project box, X.PRO opened.
  ASSERT_EQ(run.Run(testing::Started() + FileCommand(kOpenProject) + Idle(20) + "key Y\n" +
                    Idle(30) + Click(kBoxNo, 30) + Named(run.home / "X.PRO") + "close\n" +
                    Idle(20)),
            0);
  ExpectTheFiveSquaresIn(run.home / "A.SLD");
  // The project is open: its square in layer 0, its drawing current.
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"), testing::RecordBytes(kProjectSquare));
  EXPECT_EQ(testing::ReadSettingText(run.home, kDrawingNameSection),
            (run.home / "PROJECT" / "_Project.SLD").string());
  const std::string project = ReadWholeFile(run.home / "PROJECT" / "_Project.SLD");
  EXPECT_NE(project.find(LayerInDrawingFile(0, kProjectSquare)), std::string::npos);
  EXPECT_EQ(project.find(LayerInDrawingFile(0, kLayer0)), std::string::npos);
}

TEST(ProjectDrawingRun, NewProjectSavesTheDrawingInItsOwnFileOnYes) {
  const ScriptedRun run("project-new-yes");
  SaveProjectX(run);
  if (HasFatalFailure()) return;
  WriteUsersDrawing(run);
  ASSERT_EQ(run.Run(testing::Started() + FileCommand(kNewProject) + Idle(20) + "key Y\n" +
                    Idle(30) + Click(kBoxNo, 30) + "close\n" + Idle(20)),
            0);
  ExpectTheFiveSquaresIn(run.home / "A.SLD");
  // The new project: an empty folder and an empty drawing.
  EXPECT_TRUE(fs::is_empty(run.home / "PROJECT"));
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"), "");
  EXPECT_EQ(ReadWholeFile(run.home / "Layer2.TMP"), "");
}

// With the relief: Yes at the question, the relief named R.ZRL in its save
// dialog, No on the project box, then X.PRO chosen in Open project's
// dialog. The five squares are in A.SLD and R.ZRL is the relief, byte for
// byte.
void ExpectYesSavesTheDrawingAndTheRelief(const char* tag, const char* command) {
  const ScriptedRun run(tag);
  SaveProjectX(run);
  if (::testing::Test::HasFatalFailure()) return;
  WriteUsersDrawing(run);
  const std::string relief = WriteUsersRelief(run);
  ASSERT_EQ(run.Run(testing::Started() + FileCommand(command) + Idle(20) + "key Y\n" + Idle(30) +
                    Named(run.home / "R.ZRL") + Click(kBoxNo, 30) +
                    (std::string(command) == kOpenProject ? Named(run.home / "X.PRO") : "") +
                    "close\n" + Idle(20)),
            0);
  ExpectTheFiveSquaresIn(run.home / "A.SLD");
  EXPECT_TRUE(ReadWholeFile(run.home / "R.ZRL") == relief) << "R.ZRL is not the relief";
  // Neither went into the project folder.
  EXPECT_FALSE(fs::exists(run.home / "PROJECT" / "R.ZRL"));
  EXPECT_FALSE(fs::exists(run.home / "PROJECT" / "A.SLD"));
}

TEST(ProjectDrawingRun, OpenProjectSavesTheDrawingAndTheReliefOnYes) {
  ExpectYesSavesTheDrawingAndTheRelief("project-open-yes-relief", kOpenProject);
}

TEST(ProjectDrawingRun, NewProjectSavesTheDrawingAndTheReliefOnYes) {
  ExpectYesSavesTheDrawingAndTheRelief("project-new-yes-relief", kNewProject);
}

// The relief module's Exchange, "Open project", at 1280 x 800.
TEST(ProjectDrawingRun, OpenProjectFromTheReliefModuleSavesTheDrawingInItsOwnFileOnYes) {
  const ScriptedRun run("project-relief-open-yes");
  SaveProjectX(run);
  if (HasFatalFailure()) return;
  WriteUsersDrawing(run);
  ASSERT_EQ(run.Run(testing::Started() + Click("1204 109", 300) + Click("262 10", 20) +
                        Click("300 351", 30) + Idle(20) + "key Y\n" + Idle(30) +
                        Click("570 473", 30) + Named(run.home / "X.PRO") + "close\n" + Idle(20),
                    "1280x800"),
            0);
  ExpectTheFiveSquaresIn(run.home / "A.SLD");
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"), testing::RecordBytes(kProjectSquare));
}

TEST(ProjectDrawingRun, EscapeAtTheDrawingQuestionOfOpenProjectKeepsEverything) {
  ExpectCancelKeepsEverything("project-open-escape", 3194,
                              FileCommand(kOpenProject) + Idle(20) + "key Esc\n");
}

TEST(ProjectDrawingRun, TheCloseBoxAtTheDrawingQuestionOfOpenProjectKeepsEverything) {
  ExpectCancelKeepsEverything("project-open-close", 3194,
                              FileCommand(kOpenProject) + Idle(20) + "close\n");
}

// No at the drawing question, then Cancel (the right button) on the
// project box.
TEST(ProjectDrawingRun, CancelOnTheProjectBoxOfOpenProjectKeepsEverything) {
  ExpectCancelKeepsEverything("project-open-cancel", 3194,
                              FileCommand(kOpenProject) + Idle(20) + "key N\n" + Idle(30) +
                                  "click 400 300 right\n");
}

TEST(ProjectDrawingRun, EscapeAtTheDrawingQuestionOfNewProjectKeepsEverything) {
  ExpectCancelKeepsEverything("project-new-escape", 3192,
                              FileCommand(kNewProject) + Idle(20) + "key Esc\n");
}

// The same questions over the drawing and the relief: the relief too is
// left as it was.
TEST(ProjectDrawingRun, EscapeAtTheQuestionOfOpenProjectKeepsTheRelief) {
  ExpectCancelKeepsEverything("project-open-escape-relief", 3194,
                              FileCommand(kOpenProject) + Idle(20) + "key Esc\n", true);
}

// No at the question, then Cancel on the project box.
TEST(ProjectDrawingRun, CancelOnTheProjectBoxOfOpenProjectKeepsTheRelief) {
  ExpectCancelKeepsEverything("project-open-cancel-relief", 3194,
                              FileCommand(kOpenProject) + Idle(20) + "key N\n" + Idle(30) +
                                  "click 400 300 right\n",
                              true);
}

TEST(ProjectDrawingRun, TheCloseBoxAtTheQuestionOfNewProjectKeepsTheRelief) {
  ExpectCancelKeepsEverything("project-new-close-relief", 3192,
                              FileCommand(kNewProject) + Idle(20) + "close\n", true);
}

// The project's own drawing (X.PRO's square, a second square added): no
// drawing question, the project box at once; its Yes packs the edited
// drawing, saved in place, into Y.PRO; the file dialog that follows is left.
TEST(ProjectDrawingRun, TheProjectsOwnDrawingIsAskedAboutByTheProjectBoxAlone) {
  const ScriptedRun run("project-own-yes");
  SaveProjectX(run);
  if (HasFatalFailure()) return;
  const Records edited = testing::Joined({kProjectSquare, Square(80, 10, 90, 20)});
  testing::PutRecords((run.home / "Layer0.TMP").string(), edited);
  ASSERT_EQ(run.Run(testing::Started() + FileCommand(kOpenProject) + Idle(20) +
                    run.Shot("box.bmp") + Click(kBoxYes, 30) + Named(run.home / "Y.PRO") +
                    "key Esc\n" + Idle(20) + "close\n" + Idle(20)),
            0);
  platform::Surface box;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "box.bmp").string(), box), platform::BmpError::None);
  // The project box's caption, wider than the drawing question's.
  EXPECT_TRUE(testing::TitleBarIn(box, 200, 276, 430, 290)) << "not the project box";
  const std::string drawing = ReadWholeFile(run.home / "PROJECT" / "_Project.SLD");
  EXPECT_NE(drawing.find(LayerInDrawingFile(0, edited)), std::string::npos);
  const std::string pro = ReadWholeFile(run.home / "Y.PRO");
  ASSERT_GT(pro.size(), kProjectHeaderBytes);
  std::ofstream(run.base / "y.lzh", std::ios::binary) << pro.substr(kProjectHeaderBytes);
  ASSERT_EQ(UnpackArchive((run.base / "y.lzh").string(), (run.base / "y").string()), kArchiverOk);
  EXPECT_EQ(ReadWholeFile(run.base / "y" / "_Project.SLD"), drawing);
  EXPECT_FALSE(fs::exists(run.home / "A.SLD"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
