// The .Z2R export: the element file's points as 9-byte records, the layer
// switches dropped from the source itself when the user says so.
#include "exchange/startup_document.h"

#include "drawing/toolpath_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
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
  // The dialog opens in the test's folder (section 9); the name is typed
  // and the remembered answer taken.
  void Export(const std::string& name) {
    uint8_t folder[256] = {};
    const std::string here = Path("");
    folder[0] = uint8_t(here.size());
    std::copy(here.begin(), here.end(), folder + 1);
    WriteSection(kZ2RFolderSection, folder, sizeof folder);
    std::deque<platform::Message> steps;
    for (char k : name) Key(steps, std::string(1, k));
    Key(steps, "Enter");  // the file dialog
    Key(steps, "Enter");  // the layer question
    Feed(steps);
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
  std::vector<std::string> FilesBeginning(const std::string& prefix) const {
    return testing::FilesBeginning(Path(""), prefix);
  }
};

TEST_F(Z2RExportTest, PointsWithoutDepthReplaceAnOlderFileWhole) {
  const Records job = {LayerSwitch(2), Move(1, 2), Draw(3, 4, -0.5f), LayerSwitch(3),
                       Draw3D(5, 6, -1.5f)};
  testing::PutRecords("VekAR1.TMP", job);
  // The layer switches go from the machining file itself when the user
  // says so (the question's yes).
  StripLayerSwitches("VekAR1.TMP");
  WriteFile("plate.Z2R", "an older export");
  EXPECT_TRUE(WriteZ2RFile("VekAR1.TMP", Path("plate.Z2R")));
  // Op, X and Y of each point; the depths stay behind.
  EXPECT_EQ(Points("plate.Z2R"), (std::vector<Point>{{11, 1, 2}, {10, 3, 4}, {12, 5, 6}}));
  const Records left = testing::GetRecords("VekAR1.TMP");
  ASSERT_EQ(left.size(), 3u);
  EXPECT_FLOAT_EQ(left[1].Z, -0.5f);
  EXPECT_EQ(FilesBeginning("plate"), (std::vector<std::string>{"plate.Z2R"}));
  // A source that cannot be read leaves the older file as it was.
  WriteFile("plate.Z2R", "an older export");
  bool written = true;
  testing::CountMessageBoxes([&] { written = WriteZ2RFile("MISSING.TMP", Path("plate.Z2R")); });
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile("plate.Z2R"), "an older export");
  EXPECT_EQ(FilesBeginning("plate"), (std::vector<std::string>{"plate.Z2R"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
