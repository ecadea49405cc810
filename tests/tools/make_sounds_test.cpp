// The wave files of the sound folder: made by the build tool as short,
// audible tones that the sound layer opens, and shipped with the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

const char* const kSoundFiles[] = {"StartAuf.wav", "InfoSFT.wav", "InfoFanfare.wav",
                                   "EndeBYE.wav"};

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
  return v;
}

class MakeSoundsTest : public testing::TempProgramFolder {
 protected:
  void TearDown() override {
    platform::SoundCloseAll();
    TempProgramFolder::TearDown();
  }
};

TEST_F(MakeSoundsTest, FourShortTonesThatTheSoundLayerOpens) {
  const fs::path out = Path("ZMedia");
  ASSERT_EQ(testing::RunProgram({ZARN_MAKE_SOUNDS, out.string()}), 0);
  platform::SetAudioSilent(true);
  for (const char* name : kSoundFiles) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> b = ReadAll(out / name);
    ASSERT_GE(b.size(), 44u);
    // A plain PCM wave: 16-bit mono at 22050 Hz, the data chunk to the end.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(b, 20, 2), 1u);
    EXPECT_EQ(Le(b, 22, 2), 1u);
    EXPECT_EQ(Le(b, 24, 4), 22050u);
    EXPECT_EQ(Le(b, 34, 2), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t dataBytes = Le(b, 40, 4);
    ASSERT_EQ(dataBytes, b.size() - 44);
    // A short signal: a tenth of a second to one second.
    const double seconds = dataBytes / 2 / 22050.0;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.0);
    // Loud enough to hear, never clipped, and soft at both ends.
    int peak = 0;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
      peak = std::max(peak, std::abs(int(int16_t(Le(b, at, 2)))));
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 32767);
    EXPECT_LT(std::abs(int(int16_t(Le(b, 44, 2)))), 200);
    EXPECT_LT(std::abs(int(int16_t(Le(b, b.size() - 2, 2)))), 400);
    EXPECT_TRUE(platform::SoundOpen((out / name).string(), std::string("T") + name));
  }
  // The build shipped the same files beside the other data.
  for (const char* name : kSoundFiles)
    EXPECT_EQ(ReadAll(fs::path(ZARN_SHIPPED) / "ZMedia" / name), ReadAll(out / name)) << name;
}

TEST_F(MakeSoundsTest, AFolderThatCannotBeMadeFails) {
  WriteFile("plain", "x");
  EXPECT_NE(testing::RunProgram({ZARN_MAKE_SOUNDS, Path("plain/ZMedia")}), 0);
  EXPECT_NE(testing::RunProgram({ZARN_MAKE_SOUNDS}), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
