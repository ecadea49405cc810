/*
 * Plays numbered sound events against small WAV files in a temporary program folder and compares
 * the exact command strings collected in platform::SoundTrace(). A successful event sends an open
 * and a play command under the alias "Mid" plus its number and stores that alias in
 * LastSoundAlias, which event 0 then replays and event -1 stops. ProgramFolder, SoundMode,
 * LastSoundAlias and the trace are global, so the fixture sets them before each test and puts the
 * first three back afterwards.
 */
#include "foundation/sound_events.h"

#include <gtest/gtest.h>

#include "foundation/folders.h"
#include "platform/audio.h"
#include "platform/wav_samples.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using zarn::testing::MakeTinyWav;
using zarn::testing::TempFolder;
using zarn::testing::WriteBytes;

class SoundEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAudioSilent(true);
    platform::SoundCloseAll();
    platform::SoundTrace().clear();
    ASSERT_TRUE(folder_.ok());
    savedFolder_ = ProgramFolder;
    // The closing slash is needed because Media() appends "ZMedia/" directly to this string.
    ProgramFolder = folder_.path().string() + "/";
    fs::create_directory(folder_.path() / "ZMedia");
    // Event 20's file is left out; event 30's differs in case on disk.
    AddSound("StartAuf.wav");
    AddSound("InfoFanfare.wav");
    AddSound("endebye.WAV");
    SoundMode = 1;
    LastSoundAlias.clear();
  }
  void TearDown() override {
    platform::SoundCloseAll();
    ProgramFolder = savedFolder_;
    LastSoundAlias.clear();
    SoundMode = 1;
  }
  void AddSound(const std::string& name) { WriteBytes(folder_.path() / "ZMedia" / name, MakeTinyWav()); }
  std::string Media(const std::string& name) const { return ProgramFolder + "ZMedia/" + name; }

  TempFolder folder_{"zarn-sound-events"};
  std::string savedFolder_;
};

// Event 10 is played first so that a last alias exists; replay and stop are then refused because
// of mode 3 and not for want of an alias.
TEST_F(SoundEventsTest, SoundOffRefusesEverythingAndSendsNothing) {
  ASSERT_TRUE(PlaySoundEvent(10));  // a last alias exists
  platform::SoundTrace().clear();
  SoundMode = 3;
  EXPECT_FALSE(IsSoundOn());
  for (int16_t event : {0, -1, 10, 20, 21, 30, 99}) EXPECT_FALSE(PlaySoundEvent(event)) << event;
  EXPECT_FALSE(PlayWaveFile("StartAuf.wav", "Mid10"));
  EXPECT_FALSE(ReplayLastSound());
  EXPECT_FALSE(StopSound());
  EXPECT_TRUE(platform::SoundTrace().empty());
  EXPECT_EQ(LastSoundAlias, "Mid10");
}

TEST_F(SoundEventsTest, OtherModesAreOn) {
  for (uint8_t mode : {0, 1, 2, 4, 255}) {
    SoundMode = mode;
    EXPECT_TRUE(IsSoundOn()) << int(mode);
  }
}

TEST_F(SoundEventsTest, EventTenOpensAndPlaysTheStartSound) {
  EXPECT_TRUE(PlaySoundEvent(10));
  const std::vector<std::string> expected = {
      "open \"" + Media("StartAuf.wav") + "\" alias Mid10",
      "play Mid10 from 0 notify",
  };
  EXPECT_EQ(platform::SoundTrace(), expected);
  EXPECT_EQ(LastSoundAlias, "Mid10");
}

// Entries 0 and 1 come from the first call, 2 and 3 from the second: the file is opened again
// although its alias was already in use.
TEST_F(SoundEventsTest, PlayingAgainReopensAndReplaysTheSameAlias) {
  EXPECT_TRUE(PlaySoundEvent(21));
  EXPECT_TRUE(PlaySoundEvent(21));
  ASSERT_EQ(platform::SoundTrace().size(), 4u);
  EXPECT_EQ(platform::SoundTrace()[2], "open \"" + Media("InfoFanfare.wav") + "\" alias Mid21");
  EXPECT_EQ(platform::SoundTrace()[3], "play Mid21 from 0 notify");
}

// The missing file is noticed before any command goes out, so a later replay would still address
// Mid10.
TEST_F(SoundEventsTest, MissingFileGivesFalseAndKeepsTheLastAlias) {
  ASSERT_TRUE(PlaySoundEvent(10));
  platform::SoundTrace().clear();
  EXPECT_FALSE(PlaySoundEvent(20));
  EXPECT_EQ(LastSoundAlias, "Mid10");
  EXPECT_TRUE(platform::SoundTrace().empty());
}

TEST_F(SoundEventsTest, NothingToReplayOrStopAtFirst) {
  EXPECT_FALSE(PlaySoundEvent(0));
  EXPECT_FALSE(PlaySoundEvent(-1));
  EXPECT_TRUE(platform::SoundTrace().empty());
}

// The numbers are neighbours of the valid events 10, 20, 21 and 30 and both ends of int16_t.
TEST_F(SoundEventsTest, NumbersOutsideTheTableGiveFalse) {
  for (int16_t event : {99, 1, 9, 11, 22, 31, -2, 32767, -32768}) {
    EXPECT_FALSE(PlaySoundEvent(event)) << event;
  }
  EXPECT_TRUE(platform::SoundTrace().empty());
  EXPECT_TRUE(LastSoundAlias.empty());
}

TEST_F(SoundEventsTest, ReplayAndStopAddressTheLastAlias) {
  ASSERT_TRUE(PlaySoundEvent(21));
  platform::SoundTrace().clear();
  EXPECT_TRUE(PlaySoundEvent(0));
  EXPECT_TRUE(PlaySoundEvent(-1));
  EXPECT_TRUE(ReplayLastSound());
  EXPECT_TRUE(StopSound());
  const std::vector<std::string> expected = {
      "play Mid21 from 0 notify", "Stop Mid21", "play Mid21 from 0 notify", "Stop Mid21"};
  EXPECT_EQ(platform::SoundTrace(), expected);
}

// The command carries the spelling found on disk, since a case-sensitive file system could not
// open any other.
TEST_F(SoundEventsTest, FileNamesMatchWhateverTheirCaseOnDisk) {
  EXPECT_TRUE(PlaySoundEvent(30));
  ASSERT_FALSE(platform::SoundTrace().empty());
  EXPECT_EQ(platform::SoundTrace()[0], "open \"" + Media("endebye.WAV") + "\" alias Mid30");
}

TEST_F(SoundEventsTest, SoundFolderFoundWhateverItsCase) {
  fs::rename(folder_.path() / "ZMedia", folder_.path() / "zmedia");
  EXPECT_TRUE(PlaySoundEvent(10));
  ASSERT_FALSE(platform::SoundTrace().empty());
  EXPECT_EQ(platform::SoundTrace()[0],
            "open \"" + ProgramFolder + "zmedia/StartAuf.wav\" alias Mid10");
}

TEST_F(SoundEventsTest, PlayWaveFileRefusals) {
  fs::create_directory(folder_.path() / "ZMedia" / "InfoSFT.wav");  // a folder, not a file
  EXPECT_FALSE(PlayWaveFile("InfoSFT.wav", "Mid20"));
  EXPECT_FALSE(PlayWaveFile("StartAuf.wav", ""));
  EXPECT_FALSE(PlayWaveFile("", "Mid10"));
  // The explicit length 14 keeps the NUL and the x behind the 12 characters of the name. Read as a
  // C string it would end at the NUL and match the existing file.
  EXPECT_FALSE(PlayWaveFile(std::string("StartAuf.wav\0x", 14), "Mid10"));
  EXPECT_TRUE(LastSoundAlias.empty());
  EXPECT_TRUE(platform::SoundTrace().empty());
}

TEST_F(SoundEventsTest, NoSoundFolderGivesFalse) {
  fs::remove_all(folder_.path() / "ZMedia");
  EXPECT_FALSE(PlaySoundEvent(10));
  EXPECT_TRUE(LastSoundAlias.empty());
}

// The folder name must reach the open command character for character. Had a shell expanded it, a
// file "pwned" would appear in the working directory or the odd folder.
TEST_F(SoundEventsTest, AProgramFolderWithQuotesAndBlanksIsOnlyData) {
  const fs::path odd = folder_.path() / "my \"zarn\"; $(touch pwned)";
  fs::create_directories(odd / "ZMedia");
  WriteBytes(odd / "ZMedia" / "StartAuf.wav", MakeTinyWav());
  ProgramFolder = odd.string() + "/";
  EXPECT_TRUE(PlaySoundEvent(10));
  ASSERT_FALSE(platform::SoundTrace().empty());
  EXPECT_EQ(platform::SoundTrace()[0], "open \"" + Media("StartAuf.wav") + "\" alias Mid10");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(odd / "pwned"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
