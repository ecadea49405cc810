// The .Z2R export: the element file's points as 9-byte records, the layer
// switches dropped from the source itself when the user says so.
#include "exchange/startup_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;

TElementRec LayerSwitch(float n) { return TElementRec{128, n, 0, 0}; }

// One 9-byte point record: op, X, Y.
struct Point {
  uint8_t op;
  float x, y;
  bool operator==(const Point&) const = default;
};

class Z2RExportTest : public testing::DialogFolder {
 protected:
  Z2RExportTest() : DialogFolder({{2025, "Remove the layer switches"}, {2026, "Layers"}}) {}

  // The remembered answer of the layer question (settings section 21).
  static void RememberLayerAnswer(bool yes) {
    uint8_t section[560] = {};
    ReadSection(21, section, sizeof section);
    section[283] = yes ? 1 : 0;
    WriteSection(21, section, sizeof section);
  }
  // Types the path into the file dialog and takes the remembered answer.
  void Export(const std::string& target) {
    testing::UseScriptedInput({});
    for (char k : Path(target)) PushKey(uint8_t(k));
    PushKey(13);
    PushKey(13);
    ExportZ2R("VekAR1.TMP");
    ClearKeyQueue();
  }
  std::vector<Point> Points(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    EXPECT_EQ(bytes.size() % 9, 0u);
    std::vector<Point> points;
    for (size_t at = 0; at + 9 <= bytes.size(); at += 9) {
      Point p{uint8_t(bytes[at]), 0, 0};
      std::memcpy(&p.x, bytes.data() + at + 1, 4);
      std::memcpy(&p.y, bytes.data() + at + 5, 4);
      points.push_back(p);
    }
    return points;
  }
  // Every file of the folder whose name begins with the prefix.
  std::vector<std::string> FilesBeginning(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      if (e.path().filename().string().rfind(prefix, 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(Z2RExportTest, PointsWithoutDepthAndTheLayerSwitchesGoFromTheSourceToo) {
  RememberLayerAnswer(true);
  const Records job = {LayerSwitch(2), Move(1, 2), Draw(3, 4, -0.5f), LayerSwitch(3),
                       Draw3D(5, 6, -1.5f)};
  testing::PutRecords("VekAR1.TMP", job);
  Export("PLATE.Z2R");
  // Op, X and Y of each point; the depths stay behind.
  EXPECT_EQ(Points("PLATE.Z2R"),
            (std::vector<Point>{{11, 1, 2}, {10, 3, 4}, {12, 5, 6}}));
  // The layer switches left the machining file itself.
  const Records left = testing::GetRecords("VekAR1.TMP");
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[1].Op, 10);
  EXPECT_FLOAT_EQ(left[1].Z, -0.5f);
  EXPECT_EQ(FilesBeginning("PLATE"), (std::vector<std::string>{"PLATE.Z2R"}));
  // The chosen folder is remembered in section 9.
  uint8_t folder[256] = {};
  ReadSection(kZ2RFolderSection, folder, sizeof folder);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(folder + 1), folder[0]) + "PLATE.Z2R",
            Path("PLATE.Z2R"));
}

TEST_F(Z2RExportTest, NoToTheLayerQuestionKeepsTheSourceWhole) {
  RememberLayerAnswer(false);
  const Records job = {LayerSwitch(2), Move(1, 2), Draw(3, 4)};
  testing::PutRecords("VekAR1.TMP", job);
  WriteFile("PLATE.Z2R", "an older export");
  Export("PLATE.Z2R");
  EXPECT_EQ(testing::GetRecords("VekAR1.TMP").size(), 3u);
  const std::vector<Point> points = Points("PLATE.Z2R");
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back(), (Point{10, 3, 4}));
  EXPECT_EQ(FilesBeginning("PLATE"), (std::vector<std::string>{"PLATE.Z2R"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
