// The relief code's rooms stand in one order, bottom to top, and a unit
// includes only its own room or a lower one; no circle of units includes
// itself. src/relief/README.md says what each room holds.
//
// Includes are resolved as the compiler resolves them: a quoted name first
// beside the including file, then on the include path (the source root, the
// only one the library's build adds); an angled name on the include path
// only. A header outside the relief code that includes relief headers passes
// those on to whoever includes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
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

const std::set<std::string> kSourceExtensions = {".h",  ".hh", ".hpp", ".hxx", ".inc", ".inl",
                                                 ".c",  ".cc", ".cpp", ".cxx"};

int RoomRank(const std::string& room) {
  auto it = std::find(kRoomsBottomUp.begin(), kRoomsBottomUp.end(), room);
  return it == kRoomsBottomUp.end() ? -1 : int(it - kRoomsBottomUp.begin());
}

struct TRoomFindings {
  std::vector<std::string> outsideRooms;  // a file not in one of the rooms' folders
  std::vector<std::string> upward;        // "file -> [through ->] included file"
  std::vector<std::string> circles;       // "unit -> unit -> ... -> first unit"
};

// Source files relative to the source root, in generic form.
class TIncludeGraph {
 public:
  explicit TIncludeGraph(fs::path root) : root_(std::move(root)) {}

  // The files that `file` names in its includes, those the compiler finds.
  const std::set<std::string>& Includes(const std::string& file) {
    auto known = includes_.find(file);
    if (known != includes_.end()) return known->second;
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re");
    std::ifstream in(root_ / file);
    std::string line;
    std::smatch m;
    std::set<std::string> names;
    while (std::getline(in, line))
      if (std::regex_search(line, m, include)) {
        const std::string target = Resolve(file, m[2].str(), m[1].str() == "\"");
        if (!target.empty()) names.insert(target);
      }
    includes_[file] = names;
    return includes_[file];
  }

  // The relief files that `file` brings in: its own relief includes and,
  // through headers outside the relief code, the relief headers they bring
  // in. Each with the outside header it came through ("" when direct).
  std::map<std::string, std::string> ReliefIncludes(const std::string& file) {
    std::map<std::string, std::string> reached;
    std::set<std::string> seen;
    std::function<void(const std::string&, const std::string&)> walk =
        [&](const std::string& from, const std::string& through) {
          for (const std::string& target : Includes(from)) {
            if (!seen.insert(target).second) continue;
            if (IsRelief(target))
              reached.emplace(target, through);
            else
              walk(target, through.empty() ? target : through);
          }
        };
    walk(file, "");
    reached.erase(file);
    return reached;
  }

  static bool IsRelief(const std::string& file) { return file.rfind("relief/", 0) == 0; }

 private:
  std::string Resolve(const std::string& from, const std::string& name, bool quoted) const {
    std::vector<fs::path> candidates;
    if (quoted) candidates.push_back(fs::path(from).parent_path() / name);
    candidates.push_back(fs::path(name));
    for (const fs::path& candidate : candidates) {
      const fs::path normal = candidate.lexically_normal();
      if (normal.empty() || *normal.begin() == "..") continue;  // above the source root
      if (fs::is_regular_file(root_ / normal)) return normal.generic_string();
    }
    return {};  // a system or library header
  }

  fs::path root_;
  std::map<std::string, std::set<std::string>> includes_;
};

std::string UnitOf(const std::string& file) {
  const fs::path p(file);
  return (p.parent_path() / p.stem()).generic_string();
}

// "relief/<room>/..." gives the room; a file directly in relief/ has none.
std::string RoomOf(const std::string& file) {
  const fs::path p(file);
  auto part = std::next(p.begin());
  return std::next(part) == p.end() ? std::string() : part->string();
}

// Each circle of units once, as the shortest way from its first unit (by
// name) back to it; units of a circle each reach all the others.
std::vector<std::string> Circles(const std::map<std::string, std::set<std::string>>& edges) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> groups;
  int next = 0;
  std::function<void(const std::string&)> connect = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    auto out = edges.find(v);
    if (out != edges.end())
      for (const std::string& w : out->second) {
        if (!index.count(w)) {
          connect(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    if (low[v] != index[v]) return;
    std::set<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      group.insert(w);
    } while (w != v);
    if (group.size() > 1) groups.push_back(group);
  };
  for (const auto& [unit, targets] : edges)
    if (!index.count(unit)) connect(unit);

  std::vector<std::string> circles;
  for (const std::set<std::string>& group : groups) {
    const std::string& first = *group.begin();
    std::map<std::string, std::string> cameFrom;
    std::queue<std::string> todo;
    todo.push(first);
    std::string last;
    while (!todo.empty() && last.empty()) {
      const std::string v = todo.front();
      todo.pop();
      for (const std::string& w : edges.at(v)) {
        if (!group.count(w)) continue;
        if (w == first) {
          last = v;
          break;
        }
        if (cameFrom.emplace(w, v).second) todo.push(w);
      }
    }
    std::vector<std::string> way{first};
    for (std::string v = last; v != first; v = cameFrom.at(v)) way.insert(way.begin() + 1, v);
    std::string text;
    for (const std::string& unit : way) text += unit + " -> ";
    circles.push_back(text + first);
  }
  std::sort(circles.begin(), circles.end());
  return circles;
}

// Reads every source file under <root>/relief; a unit is a file's path
// without its extension (a header and its implementation).
TRoomFindings CheckReliefRooms(const fs::path& root) {
  TRoomFindings found;
  TIncludeGraph graph(root);
  std::map<std::string, std::set<std::string>> unitEdges;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "relief"))
    if (entry.is_regular_file() && kSourceExtensions.count(entry.path().extension().string()))
      files.push_back(fs::relative(entry.path(), root).generic_string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const int rank = RoomRank(RoomOf(file));
    if (rank < 0) found.outsideRooms.push_back(file);  // no room, so no rule to hold
    for (const auto& [target, through] : graph.ReliefIncludes(file)) {
      if (rank >= 0 && RoomRank(RoomOf(target)) > rank)
        found.upward.push_back(file + " -> " + (through.empty() ? "" : through + " -> ") +
                               target);
      if (UnitOf(target) != UnitOf(file)) unitEdges[UnitOf(file)].insert(UnitOf(target));
    }
  }
  found.circles = Circles(unitEdges);
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class ReliefRoomsTest : public testing::TempProgramFolder {};

TEST_F(ReliefRoomsTest, NoReliefUnitIncludesARoomAboveItsOwnOrACircleOfUnits) {
  const fs::path src = fs::path(ZARN_FIXTURES).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src / "relief")) << src;
  const TRoomFindings found = CheckReliefRooms(src);
  EXPECT_TRUE(found.outsideRooms.empty()) << "files outside the rooms:\n"
                                          << Joined(found.outsideRooms);
  EXPECT_TRUE(found.upward.empty()) << "includes of a higher room:\n" << Joined(found.upward);
  EXPECT_TRUE(found.circles.empty()) << "circles of units:\n" << Joined(found.circles);
}

// The check itself, on small trees: every way of writing an include reaches
// the file the compiler would take, whatever the file's extension.
TEST_F(ReliefRoomsTest, TheCheckFindsEachBreakHoweverTheIncludeIsWritten) {
  struct TCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    TRoomFindings expected;
  };
  const std::string mx = "#include \"relief/milling/x.h\"\n";
  const std::vector<TCase> cases = {
      {"a downward include in every form, and a library header",
       {{"relief/milling/a.cpp",
         "#include \"relief/milling/a.h\"\n#include \"../model/m.h\"\n"
         "#include <relief/model/m.h>\n#include <vector>\n#include \"missing.h\"\n"},
        {"relief/milling/a.h", ""},
        {"relief/model/m.h", ""}},
       {}},
      {"an upward include by the full name",
       {{"relief/filter/a.cpp", mx}, {"relief/milling/x.h", ""}},
       {{}, {"relief/filter/a.cpp -> relief/milling/x.h"}, {}}},
      {"an upward include beside the file's folder",
       {{"relief/filter/a.cpp", "#include \"../milling/x.h\"\n"}, {"relief/milling/x.h", ""}},
       {{}, {"relief/filter/a.cpp -> relief/milling/x.h"}, {}}},
      {"an upward include in angle brackets",
       {{"relief/filter/a.cpp", " #  include <relief/milling/x.h>\n"},
        {"relief/milling/x.h", ""}},
       {{}, {"relief/filter/a.cpp -> relief/milling/x.h"}, {}}},
      {"an upward include in a .hpp and an .inc file, of a .hpp file",
       {{"relief/model/a.hpp", "#include \"relief/view/v.hpp\"\n"},
        {"relief/model/b.inc", "#include \"relief/view/v.hpp\"\n"},
        {"relief/view/v.hpp", ""}},
       {{},
        {"relief/model/a.hpp -> relief/view/v.hpp", "relief/model/b.inc -> relief/view/v.hpp"},
        {}}},
      {"an upward include through a header outside the relief code",
       {{"relief/model/a.cpp", "#include \"raster/bridge.h\"\n"},
        {"raster/bridge.h", "#include \"../relief/view/v.h\"\n"},
        {"relief/view/v.h", ""}},
       {{}, {"relief/model/a.cpp -> raster/bridge.h -> relief/view/v.h"}, {}}},
      {"a quoted name beside the file wins over the same name on the include path",
       {{"relief/model/a.cpp", "#include \"milling/x.h\"\n"},
        {"relief/model/milling/x.h", ""},
        {"milling/x.h", "#include \"relief/module/z.h\"\n"},
        {"relief/module/z.h", ""}},
       {}},
      {"an angled name is not looked for beside the file",
       {{"relief/model/a.cpp", "#include <milling/x.h>\n"},
        {"relief/model/milling/x.h", ""},
        {"milling/x.h", "#include \"relief/module/z.h\"\n"},
        {"relief/module/z.h", ""}},
       {{}, {"relief/model/a.cpp -> milling/x.h -> relief/module/z.h"}, {}}},
      {"files directly in relief/ and in a folder that is no room",
       {{"relief/loose.cpp", "#include \"module/z.h\"\n"},
        {"relief/module/z.h", ""},
        {"relief/attic/c.h", ""}},
       {{"relief/attic/c.h", "relief/loose.cpp"}, {}, {}}},
      {"two units including each other by their same-folder names",
       {{"relief/model/m.cpp", "#include \"m.h\"\n#include \"n.h\"\n"},
        {"relief/model/m.h", ""},
        {"relief/model/n.cpp", "#include \"n.h\"\n#include \"m.h\"\n"},
        {"relief/model/n.h", ""}},
       {{}, {}, {"relief/model/m -> relief/model/n -> relief/model/m"}}},
      {"a circle of three units in two rooms, and a unit hanging off it",
       {{"relief/model/a.cpp", "#include \"b.h\"\n"},
        {"relief/model/b.h", ""},
        {"relief/model/b.cpp", "#include \"../texture/c.h\"\n#include \"e.h\"\n"},
        {"relief/model/e.h", ""},
        {"relief/texture/c.h", ""},
        {"relief/texture/c.cpp", "#include <relief/model/a.h>\n"},
        {"relief/model/a.h", ""}},
       {{},
        {"relief/model/b.cpp -> relief/texture/c.h"},
        {"relief/model/a -> relief/model/b -> relief/texture/c -> relief/model/a"}}},
      {"two separate circles, one of them four units long, one through an outside header",
       {{"relief/view/p.cpp", "#include \"q.h\"\n"},
        {"relief/view/q.cpp", "#include \"r.h\"\n"},
        {"relief/view/r.cpp", "#include \"s.h\"\n#include \"q.h\"\n"},
        {"relief/view/s.cpp", "#include \"p.h\"\n"},
        {"relief/view/p.h", ""},
        {"relief/view/q.h", ""},
        {"relief/view/r.h", ""},
        {"relief/view/s.h", ""},
        {"relief/model/k.cpp", "#include \"geometry/g.h\"\n"},
        {"geometry/g.h", "#include \"relief/model/l.h\"\n"},
        {"relief/model/l.cpp", "#include \"k.h\"\n"},
        {"relief/model/k.h", ""},
        {"relief/model/l.h", ""}},
       {{},
        {},
        {"relief/model/k -> relief/model/l -> relief/model/k",
         "relief/view/p -> relief/view/q -> relief/view/r -> relief/view/s -> relief/view/p"}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.what);
    const fs::path root = fs::path(Path("tree" + std::to_string(i)));
    for (const auto& [name, text] : c.files) {
      fs::create_directories((root / name).parent_path());
      std::ofstream(root / name) << text;
    }
    const TRoomFindings found = CheckReliefRooms(root);
    EXPECT_EQ(found.outsideRooms, c.expected.outsideRooms);
    EXPECT_EQ(found.upward, c.expected.upward);
    EXPECT_EQ(found.circles, c.expected.circles);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
