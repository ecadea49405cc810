// The relief code's rooms stand in one order, bottom to top, and a unit
// includes only its own room or a lower one; no two units include each
// other. src/relief/README.md says what each room holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

const std::vector<std::string> kRoomsBottomUp = {"model",  "construct", "texture",
                                                 "tooling", "filter",   "view",
                                                 "exchange", "milling",  "module"};

int RoomRank(const std::string& room) {
  auto it = std::find(kRoomsBottomUp.begin(), kRoomsBottomUp.end(), room);
  return it == kRoomsBottomUp.end() ? -1 : int(it - kRoomsBottomUp.begin());
}

struct TRoomFindings {
  std::vector<std::string> unknownRooms;  // a folder under relief/ that is no room
  std::vector<std::string> upward;        // "file -> included header"
  std::vector<std::string> mutual;        // "unit <-> unit"
};

// Reads every source under <root>/relief; units are paths without extension.
TRoomFindings CheckReliefRooms(const fs::path& root) {
  TRoomFindings found;
  const std::regex include(R"re(^\s*#\s*include\s*"(relief/[^"]+)")re");
  std::map<std::string, std::set<std::string>> unitIncludes;
  std::set<std::string> unknown;
  for (const auto& entry : fs::recursive_directory_iterator(root / "relief")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".inl") continue;
    const fs::path rel = fs::relative(entry.path(), root);
    auto part = rel.begin();
    ++part;  // "relief"
    if (part == rel.end() || std::next(part) == rel.end()) continue;  // README and such
    const std::string room = part->string();
    if (RoomRank(room) < 0) unknown.insert(room);
    const std::string unit = (rel.parent_path() / rel.stem()).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const fs::path target(m[1].str());
      auto tpart = target.begin();
      ++tpart;
      const std::string targetRoom = tpart->string();
      if (RoomRank(targetRoom) > RoomRank(room))
        found.upward.push_back(rel.generic_string() + " -> " + target.generic_string());
      const std::string targetUnit =
          (target.parent_path() / target.stem()).generic_string();
      if (targetUnit != unit) unitIncludes[unit].insert(targetUnit);
    }
  }
  found.unknownRooms.assign(unknown.begin(), unknown.end());
  for (const auto& [unit, targets] : unitIncludes)
    for (const auto& target : targets) {
      auto back = unitIncludes.find(target);
      if (unit < target && back != unitIncludes.end() && back->second.count(unit))
        found.mutual.push_back(unit + " <-> " + target);
    }
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class ReliefRoomsTest : public testing::TempProgramFolder {};

TEST_F(ReliefRoomsTest, NoReliefUnitIncludesARoomAboveItsOwnOrOneThatIncludesIt) {
  const fs::path src = fs::path(ZARN_FIXTURES).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src / "relief")) << src;
  const TRoomFindings found = CheckReliefRooms(src);
  EXPECT_TRUE(found.unknownRooms.empty()) << "folders that are no room:\n"
                                          << Joined(found.unknownRooms);
  EXPECT_TRUE(found.upward.empty()) << "includes of a higher room:\n" << Joined(found.upward);
  EXPECT_TRUE(found.mutual.empty()) << "units that include each other:\n"
                                    << Joined(found.mutual);
}

// The check itself, on a small tree: an include of a higher room, a circle of
// two units and an unknown room are each reported; a downward include is not.
TEST_F(ReliefRoomsTest, TheCheckReportsAnUpwardIncludeACircleAndAStrangeRoom) {
  const fs::path root = fs::path(Path("tree"));
  auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("relief/filter/a.cpp", "#include \"relief/filter/a.h\"\n#include \"relief/model/m.h\"\n");
  write("relief/filter/a.h", "#include \"relief/milling/b.h\"\n");
  write("relief/model/m.cpp", "#include \"relief/model/n.h\"\n");
  write("relief/model/n.cpp", "#include \"relief/model/m.h\"\n");
  write("relief/attic/c.h", "\n");
  const TRoomFindings found = CheckReliefRooms(root);
  EXPECT_EQ(found.upward, std::vector<std::string>{"relief/filter/a.h -> relief/milling/b.h"});
  EXPECT_EQ(found.mutual, std::vector<std::string>{"relief/model/m <-> relief/model/n"});
  EXPECT_EQ(found.unknownRooms, std::vector<std::string>{"attic"});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
