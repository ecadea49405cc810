// The current relief, the selection and the free contours are moved away
// under another name only by routines that hold them there (a close request
// while a command works gives them back at the session's end). The check
// reads every source file and finds each rename, copy or erase of the
// current relief (CurrentReliefName(), a name holding it, "RELAR0.TMR"),
// and each rename of the selection (VekAR1.TMP) or the free contours
// (VekArZw.TMP), outside the routines allowed below; it names file, line and
// routine. It knows the routines that rename, copy or erase a file from
// the lists beside their declarations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "machining/cam_edit_database.h"
#include "platform/file_primitives.h"
#include "platform/files.h"
#include "relief/model/files/float_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/restore_copies.h"
#include "shell/language_files.h"
#include "signs/scale/scale_files.h"
#include "support/source_scan.h"
#include "support/temp_program_folder.h"
#include "ui/picture_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

enum class TKind { None, Relief, Selection, FreeContours };

using platform::TFileDeed;
using platform::TFileRoutine;

// The lists of the routines that rename, copy or erase a file, each from
// beside the routines' declarations, by the list's name.
struct TRoutineList {
  const char* Name;
  std::vector<TFileRoutine> Rows;
};
template <size_t N>
TRoutineList List(const char* name, const TFileRoutine (&rows)[N]) {
  return {name, std::vector<TFileRoutine>(rows, rows + N)};
}
const std::vector<TRoutineList>& RoutineLists() {
  static const std::vector<TRoutineList> lists = {
      List("kSystemFileRoutines", platform::kSystemFileRoutines),
      List("kPlatformFileRoutines", platform::kPlatformFileRoutines),
      List("kCheckedFileRoutines", kCheckedFileRoutines),
      List("kSilentFileRoutines", kSilentFileRoutines),
      List("kWorkFileRoutines", kWorkFileRoutines),
      List("kHeldAsideFileRoutines", kHeldAsideFileRoutines),
      List("kFolderFileRoutines", kFolderFileRoutines),
      List("kElementFileRoutines", kElementFileRoutines),
      List("kLayerFileRoutines", kLayerFileRoutines),
      List("kSelectionFileRoutines", kSelectionFileRoutines),
      List("kToolpathFileRoutines", kToolpathFileRoutines),
      List("kPictureFileRoutines", kPictureFileRoutines),
      List("kCamDatabaseFileRoutines", kCamDatabaseFileRoutines),
      List("kReliefCommandFileRoutines", kReliefCommandFileRoutines),
      List("kFloatReliefFileRoutines", kFloatReliefFileRoutines),
      List("kRestoreCopyFileRoutines", kRestoreCopyFileRoutines),
      List("kScaleFileRoutines", kScaleFileRoutines),
      List("kLanguageFileRoutines", kLanguageFileRoutines),
  };
  return lists;
}

std::vector<TFileRoutine> AllFileRoutines() {
  std::vector<TFileRoutine> all;
  for (const TRoutineList& list : RoutineLists())
    all.insert(all.end(), list.Rows.begin(), list.Rows.end());
  return all;
}

// The routines by name (a name listed under two namespaces does the same to
// the same argument).
const std::map<std::string, TFileRoutine>& PrimitivesByName() {
  static const std::map<std::string, TFileRoutine> byName = [] {
    std::map<std::string, TFileRoutine> m;
    for (const TFileRoutine& r : AllFileRoutines()) m.emplace(std::string(r.Name), r);
    return m;
  }();
  return byName;
}

// Routines, by file under src/, whose renames, copies or erases of these
// files are allowed, each with why. Extend it with every routine that holds (the
// construction frame's and the object re-edit's holding routines belong
// here too).
const std::map<std::string, std::set<std::string>> kAllowed = {
    // The parkings that hold what they move (every parking of the relief
    // goes through these).
    {"relief/model/files/relief_files.cpp",
     {"ParkCurrentRelief", "HoldReliefRestoreCopy",
      // The relief as it was, held while a new one replaces it.
      "ReplaceCurrentRelief",
      // A relief the module cannot read goes aside for good under a name
      // of its own, which the user is told; no parking to give back.
      "CheckCurrentReliefFile"}},
    {"drawing/selection.cpp", {"ParkSelection"}},
    // The recompute's checked copy of the relief before it is emptied,
    // held until the recompute has finished or put it back (with no relief
    // before, putting back erases the one the recompute made).
    {"relief/construct/relief_recompute.cpp", {"Keep", "PutBack"}},
    {"relief/model/files/relief_commands.cpp",
     {"HoldReliefCopy",
      // Erases the command's result while the user's relief waits, held,
      // in the backup it is renamed back from.
      "RestoreReliefBackup",
      // Copies out that leave the relief where it is: the undo store, a
      // save to the user's file, the background copy.
      "CopyReliefIntoUndoStore", "SaveReliefFile", "SaveBackgroundRelief"}},
    // The cell editor, the ramp line and the brush window change the relief
    // cell by cell as the user works, each change written whole: the copy
    // is the Undo copy, and a close keeps what the user has done.
    {"relief/texture/relief_cell_tools.cpp", {"CopyToBackup"}},
    // Copies read by the command while the relief stays in its place.
    {"raster/engrave/sulcade.cpp", {"RunSulcade"}},
    {"relief/filter/scale_mirror_tilt.cpp", {"MakeTiltPreviewRelief"}},
    // Erases a relief of their own (another layer's, a preview, a converted
    // picture, a failed result) while the user's relief is parked and held,
    // or when there was none.
    {"relief/construct/layer_insert.cpp", {"ComputeLayerRaster"}},
    {"relief/construct/toolpath_preview.cpp", {"ToolPathPreview", "ToolPathPreview3D"}},
    {"relief/exchange/background_picture.cpp", {"LoadBackgroundFile"}},
    {"relief/milling/relief_taper.cpp", {"TaperWalls"}},
    {"relief/milling/tool_correction_command.cpp", {"ReliefToolCorrectionCommand"}},
    {"relief/texture/relief_crop.cpp", {"CutReliefBySelection"}},
    {"signs/rhinestone/stone_picture.cpp", {"RhinestoneFromPicture"}},
};

struct TParkingFinding {
  std::string file;
  int line = 0;
  std::string routine;
  std::string text;
};

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t;") + 1);
  return s;
}

// The source without comments (string contents stay), line for line.
std::vector<std::string> CodeLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    std::string code;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (inBlock) {
        if (line.compare(i, 2, "*/") == 0) {
          inBlock = false;
          ++i;
        }
        continue;
      }
      const char c = line[i];
      if (inString) {
        code += c;
        if (c == '\\' && i + 1 < line.size()) code += line[++i];
        else if (c == '"') inString = false;
        continue;
      }
      if (line.compare(i, 2, "//") == 0) break;
      if (line.compare(i, 2, "/*") == 0) {
        inBlock = true;
        ++i;
        continue;
      }
      if (c == '"') inString = true;
      code += c;
    }
    lines.push_back(code);
  }
  return lines;
}

TKind LiteralKind(const std::string& literal) {
  if (literal == "RELAR0.TMR" || literal == "SRELAR0.TMR") return TKind::Relief;
  if (literal == "VekAR1.TMP") return TKind::Selection;
  if (literal == "VekArZw.TMP") return TKind::FreeContours;
  return TKind::None;
}

// Names standing for one of the files: constants, variables, and routines
// that give the name back ("NAME()").
using TNames = std::map<std::string, TKind>;

// The kind of a file name expression: a literal, a known name, either
// joined to a folder or wrapped in the work folder's routine.
TKind ExpressionKind(std::string e, const TNames& names) {
  e.erase(std::remove_if(e.begin(), e.end(), [](char c) { return c == ' ' || c == '\t'; }),
          e.end());
  static const std::regex wrapper(
      R"re(^(?:std::string|WorkFile|fs::path|std::filesystem::path)\((.*)\)$)re");
  static const std::regex folder(
      R"re(^(?:WorkFolder|ProgramFolder|WorkFolder\(\)|ProgramFolder\(\))\+(.*)$)re");
  static const std::regex cString(R"re(^(.*)\.c_str\(\)$)re");
  std::smatch m;
  for (bool changed = true; changed;) {
    changed = false;
    for (const std::regex* r : {&wrapper, &folder, &cString})
      if (std::regex_match(e, m, *r)) {
        e = m[1].str();
        changed = true;
      }
  }
  if (e.size() >= 2 && e.front() == '"' && e.back() == '"')
    return LiteralKind(e.substr(1, e.size() - 2));
  const auto known = names.find(e);
  return known == names.end() ? TKind::None : known->second;
}

// Constants at the file's level and one-line routines naming one of the
// files.
void CollectNames(const std::vector<std::string>& lines, TNames& names) {
  static const std::regex constant(
      R"re(\b(\w+)\s*(?:\[\])?\s*=\s*(.+?)\s*;)re");
  static const std::regex giver(
      R"re(^\s*(?:inline\s+)?(?:const\s+)?std::string&?\s+(\w+)\(\)\s*)re"
      R"re(\{\s*return\s+(.+?);\s*\})re");
  std::smatch m;
  for (const std::string& line : lines) {
    // Plain searches first: the expressions run only on lines that may match.
    if (line.find("return") != std::string::npos && std::regex_search(line, m, giver)) {
      const TKind kind = ExpressionKind(m[2].str(), names);
      if (kind != TKind::None) names[m[1].str() + "()"] = kind;
    } else if (!line.empty() && line[0] != ' ' && line.find("const") != std::string::npos &&
               line.find('=') != std::string::npos && std::regex_search(line, m, constant)) {
      const TKind kind = ExpressionKind(m[2].str(), names);
      if (kind != TKind::None) names[m[1].str()] = kind;
    }
  }
}

// Argument `n` (from 0) of the call whose "(" stands at `open` in `text`;
// "" when the call has fewer.
std::string Argument(const std::string& text, size_t open, int n) {
  int depth = 0;
  bool inString = false;
  std::string arg;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      if (n-- == 0) break;
      arg.clear();
      continue;
    }
    arg += c;
  }
  return n > 0 ? std::string() : Trim(arg);
}

// The routine a line at the left margin opens, or "" when it opens none.
std::string RoutineOpened(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#' || line[0] == '}' ||
      line.find('(') == std::string::npos)
    return {};
  static const std::regex skipped(
      R"re(^(?:namespace|using|template|class|struct|enum|extern|static_assert|constexpr|)re"
      R"re(inline constexpr)\b)re");
  if (std::regex_search(line, skipped)) return {};
  static const std::regex lambda(R"re(\b(\w+)\s*=\s*\[)re");
  static const std::regex call(R"re(([A-Za-z_~][\w:~]*)\s*\()re");
  std::smatch m;
  if (std::regex_search(line, m, lambda)) return m[1].str();
  if (!std::regex_search(line, m, call)) return {};
  const std::string name = m[1].str();
  const size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// What one check looks for: the routines whose calls on the files count,
// the routines allowed to make them, and whether a call that stands inside
// the argument list of a call of `enclosing` is excused.
struct TScan {
  const std::map<std::string, TFileRoutine>& routines;
  const std::map<std::string, std::set<std::string>>& allowed;
  std::string enclosing;
};

// Whether the index `at` lies inside the argument list of a call of `name`.
bool InsideCallOf(const std::string& text, size_t at, const std::string& name) {
  if (name.empty()) return false;
  for (size_t call = text.rfind(name + "(", at); call != std::string::npos;
       call = call == 0 ? std::string::npos : text.rfind(name + "(", call - 1)) {
    const size_t open = call + name.size();
    if (testing::source::InitializerEnd(text, open) > at) return true;
  }
  return false;
}

// The calls of the scan's routines.
std::regex CallsOf(const TScan& scan) {
  std::string names;
  for (const auto& entry : scan.routines) names += (names.empty() ? "" : "|") + entry.first;
  return std::regex(R"re((?:^|[^\w:.])(?:(?:\w+::)*|::)()re" + names + R"re()\s*\()re");
}

// A scan with its calls' expression.
struct TCompiledScan {
  const TScan& scan;
  std::regex call;
};

// The findings of each scan in one walk over the file.
std::vector<std::vector<TParkingFinding>> CheckFile(const std::string& file,
                                                    const std::vector<std::string>& lines,
                                                    TNames names,
                                                    const std::vector<TCompiledScan>& scans) {
  CollectNames(lines, names);
  std::string text;
  std::vector<size_t> lineStart;
  for (const std::string& line : lines) {
    lineStart.push_back(text.size());
    text += line + "\n";
  }
  static const std::regex assigned(
      R"re(\b(?:std::string|auto|fs::path|std::filesystem::path)\s*&?\s+(\w+)\s*=\s*([^;]+);)re");
  static const std::regex constructed(
      R"re(\b(?:std::string|fs::path|std::filesystem::path)\s+(\w+)\s*[\(\{](.+)[\)\}]\s*;)re");
  static const std::regex assign(R"re(\bAssign\s*\(\s*(\w+)\s*,\s*([^;]+?)\)\s*;)re");
  std::vector<std::vector<TParkingFinding>> found(scans.size());
  std::string routine;
  TNames inRoutine = names;
  std::map<std::string, TKind> fileVars;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::string opened = RoutineOpened(line);
    if (!opened.empty()) {
      routine = opened;
      inRoutine = names;
      fileVars.clear();
    }
    std::smatch m;
    const auto has = [&](const char* part) { return line.find(part) != std::string::npos; };
    if (has("std::string") || has("auto") || has("path"))
      for (const std::regex* r : {&assigned, &constructed})
        if (std::regex_search(line, m, *r)) {
          const TKind kind = ExpressionKind(m[2].str(), inRoutine);
          if (kind != TKind::None) inRoutine[m[1].str()] = kind;
        }
    if (has("Assign") && std::regex_search(line, m, assign)) {
      const TKind kind = ExpressionKind(m[2].str(), inRoutine);
      if (kind != TKind::None) fileVars[m[1].str()] = kind;
      else fileVars.erase(m[1].str());
    }
    for (size_t k = 0; k < scans.size(); ++k) {
      const TScan& scan = scans[k].scan;
      const auto allowed = scan.allowed.find(file);
      const bool routineAllowed =
          allowed != scan.allowed.end() && allowed->second.count(routine) > 0;
      // Plain searches first: the expression runs only on lines that may match.
      if (!std::any_of(scan.routines.begin(), scan.routines.end(),
                       [&](const auto& p) { return has(p.first.c_str()); }))
        continue;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), scans[k].call);
           it != std::sregex_iterator(); ++it) {
        const TFileRoutine& primitive = scan.routines.at((*it)[1].str());
        const size_t open = lineStart[n] + size_t(it->position(0) + it->length(0) - 1);
        const std::string arg = Argument(text, open, primitive.Argument);
        const auto var = fileVars.find(arg);
        const TKind kind = var != fileVars.end() ? var->second : ExpressionKind(arg, inRoutine);
        const bool moved =
            kind == TKind::Relief || (primitive.Deed == TFileDeed::Rename && kind != TKind::None);
        if (moved && !routineAllowed && !InsideCallOf(text, open, scan.enclosing))
          found[k].push_back({file, int(n + 1), routine, Trim(line)});
      }
    }
  }
  return found;
}

// Every source file under `root`; names from headers count everywhere.
std::vector<std::vector<TParkingFinding>> CheckSources(const fs::path& root,
                                                       const std::vector<const TScan*>& scans) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
      files.push_back(fs::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  TNames global = {{"CurrentReliefName()", TKind::Relief},
                   {"SelectionFilePath()", TKind::Selection}};
  std::map<std::string, std::vector<std::string>> code;
  for (const std::string& file : files) code[file] = CodeLines(root / file);
  for (const std::string& file : files)
    if (fs::path(file).extension() == ".h") CollectNames(code[file], global);
  std::vector<TCompiledScan> compiled;
  for (const TScan* scan : scans) compiled.push_back({*scan, CallsOf(*scan)});
  std::vector<std::vector<TParkingFinding>> found(scans.size());
  for (const std::string& file : files) {
    auto more = CheckFile(file, code[file], global, compiled);
    for (size_t k = 0; k < scans.size(); ++k)
      found[k].insert(found[k].end(), more[k].begin(), more[k].end());
  }
  return found;
}

const TScan& ParkingScan() {
  static const TScan scan{PrimitivesByName(), kAllowed, ""};
  return scan;
}

std::vector<TParkingFinding> CheckParkings(const fs::path& root) {
  return CheckSources(root, {&ParkingScan()})[0];
}

// The routines that write a file whole anew (every cell of a relief one
// value, or an empty file), by the argument that names it: on the current
// relief, a wholesale replacement.
const std::map<std::string, TFileRoutine>& WholeWritesByName() {
  static const std::map<std::string, TFileRoutine> byName = {
      {"WriteFilledRelief", {"", "WriteFilledRelief", TFileDeed::Copy, 0}},
      {"CreateEmptyFile", {"", "CreateEmptyFile", TFileDeed::Copy, 0}},
      {"CreateEmptyFileQuiet", {"", "CreateEmptyFileQuiet", TFileDeed::Copy, 0}},
      {"WriteThroughTemporary", {"platform::", "WriteThroughTemporary", TFileDeed::Copy, 0}},
  };
  return byName;
}

// Routines, by file under src/, that may write the current relief whole
// anew outside ReplaceCurrentRelief (which keeps the relief as it was as
// the one-step backup first), each with why.
const std::map<std::string, std::set<std::string>> kWholeWritesAllowed = {
    // Another layer's relief, computed where the current one stood while
    // that one is parked and renamed back.
    {"relief/construct/layer_insert.cpp", {"ComputeLayerRaster"}},
    // An empty relief file in place of none (size 0), or of a relief the
    // module cannot read, which goes aside under a name the user is told.
    {"relief/model/files/relief_files.cpp", {"CheckCurrentReliefFile"}},
    // Previews made while the user's relief waits parked and held: the
    // tool path preview's block (in RELAR0.BAK) and the STL preview (in
    // the spare), put back when they end.
    {"relief/model/files/relief_commands.cpp", {"NewReliefFromBox"}},
    {"relief/construct/stl_preview_relief.cpp", {"MakeStlPreviewRelief"}},
    // A picture that could not be made into a relief leaves none, while
    // the user's relief waits in its copy.
    {"signs/rhinestone/stone_picture.cpp", {"PictureReliefSize"}},
};

const TScan& WholeWriteScan() {
  static const TScan scan{WholeWritesByName(), kWholeWritesAllowed, "ReplaceCurrentRelief"};
  return scan;
}

std::vector<TParkingFinding> CheckWholeWrites(const fs::path& root) {
  return CheckSources(root, {&WholeWriteScan()})[0];
}

// Both checks of the program's sources, in one walk (read once a process).
const std::vector<std::vector<TParkingFinding>>& ProgramFindings() {
  static const std::vector<std::vector<TParkingFinding>> found = CheckSources(
      fs::path(ZARN_FIXTURES).parent_path().parent_path() / "src", {&ParkingScan(), &WholeWriteScan()});
  return found;
}

std::string Listed(const std::vector<TParkingFinding>& found) {
  std::ostringstream s;
  for (const auto& f : found)
    s << f.file << ":" << f.line << ": " << f.routine << ": " << f.text << "\n";
  return s.str();
}

class ReliefParkingTest : public testing::TempProgramFolder {};

TEST_F(ReliefParkingTest, OnlyHoldingRoutinesMoveTheReliefTheSelectionOrTheFreeContoursAway) {
  const fs::path src = fs::path(ZARN_FIXTURES).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src / "relief")) << src;
  const auto& found = ProgramFindings()[0];
  EXPECT_TRUE(found.empty()) << "moved away without a hold:\n" << Listed(found);
}

TEST_F(ReliefParkingTest, OnlyTheReplacingRoutineWritesTheCurrentReliefWholeAnew) {
  const auto& found = ProgramFindings()[1];
  EXPECT_TRUE(found.empty()) << "written whole anew without the backup:\n" << Listed(found);
}

// The check itself on small trees: an emptied or filled relief written
// over the current relief is found; inside the replacing routine's
// argument list, in the layer insert's computation, or on another file it
// is not; a write after the replacing call has ended is found.
TEST_F(ReliefParkingTest, TheWholeWriteCheckFindsAPlantedWriteOfTheCurrentRelief) {
  struct TCase {
    const char* what;
    std::string file, source;
    std::vector<int> lines;
  };
  const std::vector<TCase> cases = {
      {"a filled relief", "x/a.cpp",
       "void F() {\n  WriteFilledRelief(CurrentReliefName(), h, 0);\n}\n", {2}},
      {"an emptied file through a name holding it", "x/a.cpp",
       "void F() {\n  const std::string current = CurrentReliefName();\n"
       "  CreateEmptyFile(current);\n}\n",
       {3}},
      {"inside the replacing call", "x/a.cpp",
       "bool F() {\n  return ReplaceCurrentRelief([&] {\n"
       "    return WriteFilledRelief(CurrentReliefName(), h, 0);\n  });\n}\n",
       {}},
      {"after the replacing call", "x/a.cpp",
       "void F() {\n  if (!ReplaceCurrentRelief(write)) return;\n"
       "  platform::WriteThroughTemporary(CurrentReliefName(), w);\n}\n",
       {3}},
      {"another file", "x/a.cpp", "void F() {\n  CreateEmptyFile(ReliefBackupName());\n}\n", {}},
      {"the layer insert's computation", "relief/construct/layer_insert.cpp",
       "bool ComputeLayerRaster(int16_t layer) {\n  CreateEmptyFile(CurrentReliefName());\n}\n"
       "void CopyFromLayer(int16_t layer) {\n  CreateEmptyFile(CurrentReliefName());\n}\n",
       {5}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path root = fs::path(Path("whole" + std::to_string(i)));
    fs::create_directories((root / cases[i].file).parent_path());
    std::ofstream(root / cases[i].file) << cases[i].source;
    std::vector<int> lines;
    for (const auto& f : CheckWholeWrites(root)) lines.push_back(f.line);
    EXPECT_EQ(lines, cases[i].lines) << cases[i].what;
  }
}

// The check itself, on small trees: each way of naming the file is found,
// and what is no parking (another file, a rename back, an allowed routine)
// is not.
TEST_F(ReliefParkingTest, TheCheckFindsEachWayOfNamingTheFile) {
  struct TCase {
    const char* what;
    std::string source;
    std::vector<int> lines;  // the lines found in "x/a.cpp"
  };
  const std::string header =
      "inline constexpr const char* kSel = \"VekAR1.TMP\";\n"
      "std::string FreeName() { return WorkFolder + \"VekArZw.TMP\"; }\n";
  const std::vector<TCase> cases = {
      {"the routine's name", "void F() {\n  RenameWorkFile(CurrentReliefName(), aside);\n}\n", {2}},
      {"a copy", "void F() {\n  if (CopyFileBlocks(CurrentReliefName(), b)) return;\n}\n", {2}},
      {"a name holding it",
       "void F() {\n  const std::string current = CurrentReliefName();\n"
       "  RenameWorkFile(current,\n                 aside);\n}\n",
       {3}},
      {"the literal with its folder",
       "void F() {\n  ReNameFile(WorkFolder + \"RELAR0.TMR\", x);\n}\n", {2}},
      {"a constant of the file",
       "constexpr const char* kKeep = \"RELAR0.TMR\";\n"
       "void F() {\n  std::rename(kKeep, \"b\");\n}\n",
       {3}},
      {"a checked file assigned to it",
       "void F() {\n  TFileVar f;\n  Assign(f, CurrentReliefName());\n  ReName(f, b);\n}\n", {4}},
      {"the selection from a header", "void F() {\n  RenameFileQuiet(kSel, bak);\n}\n", {2}},
      {"the free contours through a routine", "void F() {\n  RenameWorkFile(FreeName(), b);\n}\n",
       {2}},
      {"a rename back, another file, a commented call",
       "void F() {\n  RenameWorkFile(aside, CurrentReliefName());\n"
       "  RenameWorkFile(ReliefBackupName(), x);\n  // RenameWorkFile(CurrentReliefName(), x);\n"
       "  CopyFileBlocks(kSel, x);\n}\n",
       {}},
      {"a name that holds it in another routine only",
       "void F() {\n  const std::string current = CurrentReliefName();\n}\n"
       "void G(const std::string& current) {\n  RenameWorkFile(current, x);\n}\n",
       {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path root = fs::path(Path("tree" + std::to_string(i)));
    fs::create_directories(root / "x");
    std::ofstream(root / "x" / "names.h") << header;
    std::ofstream(root / "x" / "a.cpp") << cases[i].source;
    std::vector<int> lines;
    for (const auto& f : CheckParkings(root)) {
      EXPECT_EQ(f.file, "x/a.cpp") << cases[i].what;
      lines.push_back(f.line);
    }
    EXPECT_EQ(lines, cases[i].lines) << cases[i].what;
  }
  // The allowed routine of the parking itself passes.
  const fs::path root = fs::path(Path("allowed"));
  fs::create_directories(root / "relief/model/files");
  std::ofstream(root / "relief/model/files/relief_files.cpp")
      << "bool ParkCurrentRelief(\n    const std::string& aside) {\n"
         "  RenameWorkFile(CurrentReliefName(), aside);\n}\n"
         "void Other() {\n  RenameWorkFile(CurrentReliefName(), aside);\n}\n";
  const auto found = CheckParkings(root);
  ASSERT_EQ(found.size(), 1u) << Listed(found);
  EXPECT_EQ(found[0].line, 6);
  EXPECT_EQ(found[0].routine, "Other");
}

// One row per routine that renames, copies or erases a file: called on the
// relief, by the argument that names the file it works on, through its
// namespace, it is found; the relief as its other argument is not what it
// moves, and is not found.
TEST_F(ReliefParkingTest, TheCheckKnowsEveryRoutineThatRenamesCopiesOrErasesAFile) {
  const auto foundLines = [this](const std::string& tag, const std::string& source) {
    const fs::path root = fs::path(Path(tag));
    fs::create_directories(root / "x");
    std::ofstream(root / "x" / "a.cpp") << source;
    std::vector<int> lines;
    for (const auto& f : CheckParkings(root)) lines.push_back(f.line);
    return lines;
  };
  int i = 0;
  for (const TFileRoutine& r : AllFileRoutines()) {
    const std::string name = std::string(r.Qualifier) + std::string(r.Name);
    SCOPED_TRACE(name);
    ASSERT_LE(r.Argument, 1);
    const bool second = r.Argument == 1;
    const std::string relief = "CurrentReliefName()";
    const std::string on = second ? "x, " + relief : relief + ", x";
    const std::string beside = second ? relief + ", x" : "x, " + relief;
    EXPECT_EQ(foundLines("on" + std::to_string(i), "void F() {\n  " + name + "(" + on + ");\n}\n"),
              std::vector<int>{2});
    EXPECT_EQ(
        foundLines("beside" + std::to_string(i), "void F() {\n  " + name + "(" + beside + ");\n}\n"),
        std::vector<int>{});
    ++i;
  }
  // The unchecked erase through a file variable assigned to the relief.
  EXPECT_EQ(foundLines("erased", "void F() {\n  TFileVar f;\n  Assign(f, CurrentReliefName());\n"
                                 "  unchecked::Erase(f);\n}\n"),
            std::vector<int>{4});
}

// Routines named like a move of a file that take a name, yet move none:
// what they copy is text, records or a font's characters, or a folder.
const std::set<std::string> kNotFileMoves = {
    "CopyCharactersBetweenFonts", "CopyElementsToPoints", "CopyJobBlock", "CopyLongStr",
    "CopyNextContourGroup", "CopyPointsToElements", "CopyStr", "CopyTextToClipboard",
    "DeleteContourAtPoint",
    // Records between two files already open.
    "CopyRecordRange",
    // Reads a file's records into a path output; the file stays.
    "CopyFileToPath",
    // Folders, not a file: what is copied or erased is every file in one.
    "CopyMissingFiles", "DeleteFilesInFolder"};

// The source's own headers, comments blanked, by path ("src/ui/menus.h").
std::map<std::string, std::string> SourceHeaders() {
  std::map<std::string, std::string> headers;
  for (const testing::source::SourceFile& f : testing::source::ProgramSources())
    if (fs::path(f.path).extension() == ".h") headers[f.path] = f.text;
  return headers;
}

// A list of file routines beside a declaration that the check does not
// read would leave its routines unknown; so would a routine that renames,
// copies or erases a file and stands in no list. Each such list, and each
// routine declared with a name that starts like such a move and takes a
// name that is neither listed nor said above to move no file, by header.
std::string UnknownFileRoutines(const std::map<std::string, std::string>& headers) {
  std::set<std::string> read, listed;
  for (const TRoutineList& list : RoutineLists()) {
    read.insert(list.Name);
    for (const TFileRoutine& r : list.Rows) listed.insert(std::string(r.Name));
  }
  static const std::regex table(R"re(TFileRoutine\s+(k\w+)\s*\[\])re");
  static const std::regex declared(
      R"re((?:^|\n)(?:\[\[nodiscard\]\]\s+)?(?:inline\s+)?[\w:<>]+\s+((?:Copy|Rename|ReName|Erase|Delete)\w*)\s*\(([^)]*)\))re");
  std::string unknown;
  for (const auto& [file, text] : headers) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), table);
         it != std::sregex_iterator(); ++it)
      if (read.count((*it)[1].str()) == 0) unknown += file + ": list " + (*it)[1].str() + "\n";
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declared);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str(), parameters = (*it)[2].str();
      const bool takesName = parameters.find("std::string&") != std::string::npos ||
                             parameters.find("TFileVar&") != std::string::npos;
      if (takesName && listed.count(name) == 0 && kNotFileMoves.count(name) == 0)
        unknown += file + ": " + name + "\n";
    }
  }
  return unknown;
}

TEST_F(ReliefParkingTest, EveryListOfFileRoutinesAndEveryRoutineNamedLikeAMoveIsKnown) {
  EXPECT_EQ(UnknownFileRoutines(SourceHeaders()), "");
  // A header with a list of its own not read, a copy over two lines and an
  // erase through a file variable in no list; a listed copy, one said to
  // move no file, and a routine that takes no name are not named.
  const std::map<std::string, std::string> fixture = {
      {"a/new_files.h",
       "inline constexpr platform::TFileRoutine kNewFileRoutines[] = {};\n"
       "[[nodiscard]] bool CopyPlateFile(int16_t n,\n"
       "                                 const std::string& target);\n"
       "void EraseTracks(TFileVar& f);\n"},
      {"b/known.h",
       "bool CopyFileAtomically(const std::string& from, const std::string& to);\n"
       "void CopyStr(const std::string& s);\nvoid DeleteLastRecord(int32_t n);\n"}};
  EXPECT_EQ(UnknownFileRoutines(fixture),
            "a/new_files.h: list kNewFileRoutines\na/new_files.h: CopyPlateFile\n"
            "a/new_files.h: EraseTracks\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
