// Profile files resampled into 10000 heights: both record forms, parameter
// records skipped, the end height's floor, and a missing file.
#include "relief/model/profiles/profile_curves.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/engine_files.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

using ProfileHeightsTest = testing::SilentProgramFolder;

TEST_F(ProfileHeightsTest, ResamplesElementAndPointFiles) {
  // A falling line from height 2 to -1 behind a parameter record.
  testing::PutRecords("P.TMP", {TElementRec{135, 5, 5, 0}, Move(0, 2), Draw(4, 2), Draw(10, -1)});
  const std::vector<TProfilePointRec> pli = {{136, 9, 9}, {11, 0, 2}, {10, 4, 2}, {10, 10, -1}};
  SaveWorkRecords("P.PLI", pli);
  for (const char* name : {"P.TMP", "P.PLI"}) {
    SCOPED_TRACE(name);
    std::array<float, kProfileSamples> h{};
    float length = 0, end = 0, step = 0;
    LoadProfileHeights(name, h, length, end, step);
    EXPECT_FLOAT_EQ(length, 10.0f);
    EXPECT_FLOAT_EQ(step, 10.0f / 9999.0f);
    EXPECT_FLOAT_EQ(end, 0.001f);
    EXPECT_FLOAT_EQ(h[0], h[1]);
    EXPECT_NEAR(h[2000], 2.0f, 1e-4f);        // x = 2 on the flat part
    EXPECT_NEAR(h[7000], 0.5f, 1e-3f);        // x = 7, half way down
    EXPECT_NEAR(h[9999], -1.0f, 1e-3f);
  }
}

TEST_F(ProfileHeightsTest, MissingFileOrOtherExtensionGivesAnEmptyProfile) {
  testing::PutRecords("P.XYZ", {Move(0, 2), Draw(10, 1)});
  for (const char* name : {"NONE.TMP", "P.XYZ"}) {
    std::array<float, kProfileSamples> h{};
    h.fill(5.0f);
    float length = 9, end = 9, step = 9;
    LoadProfileHeights(name, h, length, end, step);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(step, 1.0f);
    EXPECT_EQ(end, 0.001f);
    EXPECT_EQ(h[123], 0.0f);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
