#include "platform/audio.h"

#include <gtest/gtest.h>

#include "platform/wav_samples.h"

namespace zarn::platform {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using zarn::testing::MakeTinyWav;
using zarn::testing::TempFolder;
using zarn::testing::WriteBytes;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAudioSilent(true);  // never a real device in tests
    SoundCloseAll();
    SoundTrace().clear();
    ASSERT_TRUE(folder_.ok());
  }
  void TearDown() override { SoundCloseAll(); }

  std::string Wav(const std::string& name, const std::vector<uint8_t>& bytes = MakeTinyWav()) {
    const fs::path path = folder_.path() / name;
    WriteBytes(path, bytes);
    return path.string();
  }

  TempFolder folder_{"zarn-audio"};
};

TEST_F(AudioTest, OpenPlayStopAreTracedInMediaWording) {
  const std::string path = Wav("Start.wav");
  EXPECT_TRUE(SoundOpen(path, "Mid10"));
  EXPECT_TRUE(SoundPlay("Mid10"));
  EXPECT_TRUE(SoundStop("Mid10"));
  const std::vector<std::string> expected = {
      "open \"" + path + "\" alias Mid10",
      "play Mid10 from 0 notify",
      "Stop Mid10",
  };
  EXPECT_EQ(SoundTrace(), expected);
}

TEST_F(AudioTest, AnAliasStaysBoundToItsFirstFile) {
  const std::string first = Wav("a.wav");
  const std::string second = Wav("b.wav", MakeTinyWav(64));
  EXPECT_TRUE(SoundOpen(first, "Mid20"));
  EXPECT_FALSE(SoundOpen(second, "Mid20"));
  // The refused open is still part of the record.
  ASSERT_EQ(SoundTrace().size(), 2u);
  EXPECT_EQ(SoundTrace()[1], "open \"" + second + "\" alias Mid20");
  EXPECT_TRUE(SoundPlay("Mid20"));
  // A different alias may take the same file.
  EXPECT_TRUE(SoundOpen(first, "Mid21"));
}

TEST_F(AudioTest, UnreadableFilesAreRefusedWithoutCrashing) {
  std::vector<uint8_t> truncated = MakeTinyWav();
  truncated.resize(20);
  std::vector<uint8_t> hugeData = MakeTinyWav();
  for (int i = 40; i < 44; ++i) hugeData[static_cast<size_t>(i)] = 0xFF;  // data chunk size
  std::vector<uint8_t> noFormat = MakeTinyWav();
  noFormat[12] = 'x';  // "fmt " chunk renamed
  std::vector<uint8_t> zeroChannels = MakeTinyWav();
  zeroChannels[22] = 0;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.wav", {}},
      {"text.wav", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated.wav", truncated},
      {"noformat.wav", noFormat},
      {"zerochannels.wav", zeroChannels},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string alias = "Bad" + std::to_string(n++);
    EXPECT_FALSE(SoundOpen(Wav(c.name, c.bytes), alias)) << c.name;
    EXPECT_FALSE(SoundPlay(alias)) << c.name;
  }
  // A data size beyond the end of the file is cut to what is there, so a
  // lying header cannot make the decoder reserve gigabytes.
  const std::string huge = Wav("hugedata.wav", hugeData);
  EXPECT_TRUE(SoundOpen(huge, "Huge"));
  EXPECT_TRUE(SoundPlay("Huge"));
  // A file far larger than any signal sound is not read at all.
  const std::string big = Wav("big.wav");
  fs::resize_file(big, 65 * 1024 * 1024);  // sparse: costs no disk
  EXPECT_FALSE(SoundOpen(big, "Big"));
  EXPECT_FALSE(SoundOpen((folder_.path() / "missing.wav").string(), "Missing"));
  EXPECT_FALSE(SoundOpen(folder_.path().string(), "Folder"));
}

TEST_F(AudioTest, ThePathIsDataNotACommand) {
  // Quotes, blanks and shell characters are just part of a file name.
  const std::string path = Wav("it's \"loud\"; $(touch x) `y` & z.wav");
  EXPECT_TRUE(SoundOpen(path, "Odd"));
  EXPECT_TRUE(SoundPlay("Odd"));
  EXPECT_FALSE(fs::exists(folder_.path() / "x"));
  // A NUL would cut the name short in the C call and open another file.
  const std::string real = Wav("real.wav");
  EXPECT_FALSE(SoundOpen(real + std::string(1, '\0') + "tail", "Nul"));
  EXPECT_FALSE(SoundOpen(real, ""));
  EXPECT_FALSE(SoundOpen("", "NoPath"));
}

TEST_F(AudioTest, UnknownAliasesFailButAreTraced) {
  EXPECT_FALSE(SoundPlay("Nobody"));
  EXPECT_FALSE(SoundStop("Nobody"));
  const std::vector<std::string> expected = {"play Nobody from 0 notify", "Stop Nobody"};
  EXPECT_EQ(SoundTrace(), expected);
}

TEST_F(AudioTest, CloseAllForgetsEveryAlias) {
  const std::string path = Wav("a.wav");
  ASSERT_TRUE(SoundOpen(path, "A"));
  ASSERT_TRUE(SoundOpen(path, "B"));
  SoundCloseAll();
  EXPECT_FALSE(SoundPlay("A"));
  EXPECT_FALSE(SoundStop("B"));
  EXPECT_TRUE(SoundOpen(path, "A"));  // free to bind again
  SoundCloseAll();
  SoundCloseAll();  // twice is harmless
}

TEST_F(AudioTest, BeepsAreCountedWhenSilent) {
  const int before = BeepCount();
  Beep();
  Beep(16);
  Beep(48);
  EXPECT_EQ(BeepCount(), before + 3);
  EXPECT_TRUE(SoundTrace().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn::platform
