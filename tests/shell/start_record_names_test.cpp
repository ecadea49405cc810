// The records a start settles from (the hold record and the selection's
// mark) are files anyone can write into the program folder. Whatever file
// they name, the start touches only the work files a record may name: a
// crafted or damaged record never cuts, deletes or renames a file of
// another folder, the saved drawing, the settings or another record, and
// the user's selection still goes back to its layer whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "drawing/left_selection.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/settings_file.h"
#include "platform/files.h"
#include "shell/startup.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Draw;
using testing::Move;
using testing::RecordBytes;

const std::string kLayerRest = RecordBytes({Move(50, 50), Draw(60, 60)});
const std::string kUsers = RecordBytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0)});
const std::string kSaved = "a saved drawing, 40 bytes long .........";
const std::string kSettings = "the settings of the user, not to be lost";
const std::string kOutside = "a file of another folder";

// The program folder is <root>/home, so that `../x` and absolute names
// point at files of <root> the test can look at afterwards.
class StartRecordNamesTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    home_ = root_ / "home";
    fs::create_directories(home_);
    fs::current_path(home_);
    ProgramFolder = WorkFolder = home_.string() + "/";
    HighestLayer = 2;
    CurrentLayer = 0;
    SelectionActive = 0;
  }
  void TearDown() override {
    ForgetHeldAside();
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    SilentProgramFolder::TearDown();
  }

  // The work files as a kill left them: the user's records selected and
  // marked as theirs, of layer 0; beside them the saved drawing, the
  // settings, and two files in the folder above.
  void LeaveTheUsersSelection() {
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path() != home_) fs::remove(entry.path());
    for (const auto& entry : fs::directory_iterator(home_)) fs::remove(entry.path());
    Put("Layer0.TMP", kLayerRest);
    Put("Layer1.TMP", "");
    Put("Layer2.TMP", "");
    Put(kSelectionFileName, kUsers);
    Put("A.SLD", kSaved);
    Put(kSettingsFileName, kSettings);
    std::ofstream(root_ / "abs", std::ios::binary) << kOutside;
    // Holds the selection's bytes, as a give-back's target would.
    std::ofstream(root_ / "x", std::ios::binary) << kUsers;
    mark_ = TSelectionMark{};
    ASSERT_TRUE(StampLeadingBytes(SelectionFilePath(), -1, mark_.Selection));
    mark_.Layer = 0;
  }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(home_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Get(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every file outside the program folder, and the user's files in it.
  std::map<std::string, std::string> UntouchableFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path() != home_) files[entry.path().string()] = Get(entry.path());
    for (const char* name : {"A.SLD", kSettingsFileName}) files[name] = Get(home_ / name);
    return files;
  }

  // What the start does with the records, in its order.
  void Start() {
    PutBackLeftHolds();
    RecoverLeftSelection();
  }

  fs::path home_;
  TSelectionMark mark_;
};

// The start's own routines over a record that names a file it may not
// touch: nothing outside the work files changes, byte for byte, and the
// user's selection is back in its layer whole.
TEST_F(StartRecordNamesTest, ARecordNamingAFileItMayNotNameTouchesNothingAndLosesNothing) {
  using namespace std::string_literals;
  // A replacement's result longer than the named file: an end inside its
  // append, which the start would cut back to the recorded size.
  const std::string longer(64, 'r');
  const auto replacing = [&](const std::string& target) {
    return [=](TSelectionMark& m) {
      m.AppendTarget = target;
      m.AppendFrom = 0;
      m.Replacement = StampOfBytes(longer.data(), longer.size());
    };
  };
  const auto recordOf = [](const std::string& lines) { return "ZARN HOLDS 1\n" + lines; };
  struct Case {
    const char* what;
    std::function<void(TSelectionMark&)> step;  // what the mark says besides the selection
    std::function<std::string()> holds;         // the hold record; empty: none
  };
  const auto none = [](TSelectionMark&) {};
  const auto noHolds = [] { return std::string(); };
  const Case cases[] = {
      {"the mark's append names a file by its absolute path", replacing((root_ / "abs").string()),
       noHolds},
      {"the mark's give-back names ../x, which begins with the selection",
       [](TSelectionMark& m) {
         m.AppendTarget = "../x";
         m.AppendFrom = 0;
       },
       noHolds},
      {"the mark's append names the saved drawing", replacing(WorkFolder + "A.SLD"), noHolds},
      {"the mark's append names the settings file in small letters",
       replacing(WorkFolder + "zarn.par"), noHolds},
      {"the mark's cut names the saved drawing, its size the one before the cut",
       [&](TSelectionMark& m) {
         m.CutSource = WorkFolder + "A.SLD";
         m.CutBefore = int64_t(kSaved.size());
         m.CutAfter = 0;
       },
       noHolds},
      {"a hold deletes the saved drawing", none,
       [&] { return recordOf("H\t1\t0\t0\t0\t0\t\tA.SLD\t\n"); }},
      {"a hold renames the saved drawing in small letters over layer 0", none,
       [&] { return recordOf("H\t1\t0\t0\t0\t0\ta.sld\tLayer0.TMP\t\n"); }},
      {"a hold deletes the settings file", none,
       [&] { return recordOf("H\t1\t0\t0\t0\t0\t\tZARN.PAR\t\n"); }},
      {"a hold deletes the selection's mark", none,
       [&] { return recordOf("H\t1\t0\t0\t0\t0\t\tVekAR1M.TMP\t\n"); }},
      {"a standing hold puts the saved drawing over layer 0 while both match", none,
       [&] {
         platform::TFileStamp saved, layer;
         EXPECT_TRUE(platform::GetFileStamp(WorkFolder + "A.SLD", saved));
         EXPECT_TRUE(platform::GetFileStamp(WorkFolder + "Layer0.TMP", layer));
         return recordOf("S\t" + std::to_string(saved.Size) + "\t" + std::to_string(saved.Digest) +
                         "\t" + std::to_string(layer.Size) + "\t" + std::to_string(layer.Digest) +
                         "\tA.SLD\tLayer0.TMP\n");
       }},
      {"holds delete a file by its absolute path and ../x", none,
       [&] {
         return recordOf("H\t1\t0\t0\t0\t0\t\t" + (root_ / "abs").string() +
                         "\t\nH\t1\t0\t0\t0\t0\t\t../x\t\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveTheUsersSelection();
    TSelectionMark mark = mark_;
    c.step(mark);
    Put(kSelectionMarkFileName, SelectionMarkText(mark));
    if (const std::string record = c.holds(); !record.empty()) Put(kHeldAsideRecordName, record);
    const std::map<std::string, std::string> before = UntouchableFiles();
    Start();
    EXPECT_EQ(UntouchableFiles(), before);
    EXPECT_EQ(Get(home_ / "Layer0.TMP"), kLayerRest + kUsers);
    EXPECT_EQ(Get(home_ / kSelectionFileName), "");
    EXPECT_FALSE(fs::exists(home_ / kHeldAsideRecordName));
  }
}

// Both readers hold to one rule: what the hold record may name, the mark
// may name, and the other way round.
TEST(RecordedNames, ThePlainWorkFilesPassAndTheUsersFilesAndTheRecordsDoNot) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"Layer0.TMP", true},    {"VekAR1.TMP", true},     {"VekArZw.TMP", true},
      {"RELAR0.BAK", true},    {"", true},               {"/etc/passwd", false},
      {"../x", false},         {"a/b", false},           {"..", false},
      {"A.SLD", false},        {"drawing.sld", false},   {"B.Sld", false},
      {"ZARN.PAR", false},     {"zarnalt.par", false},   {"ZARNBak.PAR", false},
      {"VekHold.LST", false},  {"VEKAR1M.TMP", false},   {"VekAR1K.TMP", false},
      {"VekArZwM.TMP", false}, {"VekClear.MRK", false},  {"RELJOUR.TMP", false},
      {"RELJOUR.B07", false},  {"name with blank", false}, {"C:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeRecordedName(c.name), c.safe) << c.name;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
