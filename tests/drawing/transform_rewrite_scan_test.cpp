// A transform of the selection or of an element file never writes over the
// file it changes: the file may be the user's only copy, and a kill, a power
// loss or a full disk in the middle of an in-place write tears it. The
// changed records go to a new file beside it that replaces it when whole
// (ReplaceElementArray, ReplaceElementRecords, or the block-wise change of
// element_file_utils.cpp). These scans name the one way that breaks it:
// a transform that truncates its file and writes the records into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::source::BodyOpen;
using testing::source::IsWordChar;
using testing::source::LineAt;
using testing::source::ListAt;
using testing::source::ProgramSources;
using testing::source::SourceFile;

// The writers that truncate a file and write it anew, in place.
const char* const kInPlaceWriters[] = {"SaveElementArray", "SaveElementArrayQuiet",
                                       "SaveRecordList",   "Rewrite",
                                       "RewriteFileQuiet", "WriteRecordFile"};

struct Body {
  std::string name;
  size_t begin = 0, end = 0;  // the braces
};

// The bodies of the functions a file defines.
std::vector<Body> FunctionBodies(const std::string& t) {
  std::vector<Body> bodies;
  for (size_t close = t.find(')'); close != std::string::npos; close = t.find(')', close + 1)) {
    const size_t open = BodyOpen(t, close);
    if (open == std::string::npos) continue;
    // The name before the parameter list's opening bracket.
    int depth = 0;
    size_t paren = close;
    for (; paren > 0; --paren) {
      if (t[paren] == ')') ++depth;
      if (t[paren] == '(' && --depth == 0) break;
    }
    size_t e = paren;
    while (e > 0 && t[e - 1] == ' ') --e;
    size_t b = e;
    while (b > 0 && IsWordChar(t[b - 1])) --b;
    const std::string name = t.substr(b, e - b);
    if (name.empty() || name == "if" || name == "for" || name == "while" || name == "switch")
      continue;
    int braces = 0;
    size_t end = open;
    for (; end < t.size(); ++end) {
      if (t[end] == '{') ++braces;
      if (t[end] == '}' && --braces == 0) break;
    }
    bodies.push_back({name, open, end});
  }
  return bodies;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \n\t"), e = s.find_last_not_of(" \n\t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool Calls(const std::string& t, const Body& body, const std::string& routine) {
  for (size_t at = t.find(routine, body.begin); at != std::string::npos && at < body.end;
       at = t.find(routine, at + 1)) {
    const size_t after = at + routine.size();
    if (at > 0 && IsWordChar(t[at - 1])) continue;
    if (after < t.size() && t[after] == '(') return true;
  }
  return false;
}

// The transforms: the routines named here, and every function that maps
// the points of records it loaded (MapPointRecords).
bool IsTransform(const std::string& t, const Body& body) {
  static const std::vector<std::string> named = {"TransformElementFile", "RotateElementFile",
                                                  "MirrorSelectionAboutLine",
                                                  "MirrorAboutBox", "ReverseContours",
                                                  "ConvertPenUpMarks", "MapSelectionFile",
                                                  "ApplyStep"};
  for (const std::string& n : named)
    if (body.name == n) return true;
  return Calls(t, body, "MapPointRecords");
}

TEST(TransformRewriteScan, NoTransformWritesOverTheFileItChanges) {
  int transforms = 0;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.rfind("src/", 0) != 0 || f.path.size() < 4 ||
        f.path.compare(f.path.size() - 4, 4, ".cpp") != 0)
      continue;
    for (const Body& body : FunctionBodies(f.text)) {
      if (!IsTransform(f.text, body)) continue;
      ++transforms;
      for (const char* writer : kInPlaceWriters)
        EXPECT_FALSE(Calls(f.text, body, writer))
            << f.path << ":" << LineAt(f.text, body.begin) << " " << body.name << " writes with "
            << writer << ", in place: the changed records go to a file beside it";
      // The block-wise changes read the file and write a new one; a handle
      // opened on the file itself would change it in place.
      EXPECT_FALSE(Calls(f.text, body, "OpenElementFile"))
          << f.path << ":" << LineAt(f.text, body.begin) << " " << body.name
          << " opens the file it changes";
    }
  }
  // The scan found the transforms it is about (the named ones and the
  // drag's and the mirror's maps).
  EXPECT_GE(transforms, 6);
}

// The pickers take records out of a file that may be the user's only copy
// (a layer); the file left behind is written beside and renamed
// (CutOutBeside), never closed up in place. The one way that breaks it: a
// handle opened for writing on the file the records come from. The
// pickers write only into the selection and the file they take to.
TEST(TransformRewriteScan, NoPickWritesIntoTheFileItTakesRecordsOutOf) {
  int opened = 0;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.rfind("src/", 0) != 0) continue;
    const std::string& t = f.text;
    const std::string call = ".OpenExisting(";
    for (size_t at = t.find(call); at != std::string::npos; at = t.find(call, at + 1)) {
      const std::vector<std::string> args = ListAt(t, at + call.size() - 1);
      if (args.size() != 2) continue;
      ++opened;
      const std::string name = Trimmed(args[0]), write = Trimmed(args[1]);
      if (write == "false") continue;
      EXPECT_TRUE(name == "SelectionFilePath()" || name == "targetFile")
          << f.path << ":" << LineAt(t, at) << " opens " << name << " for writing (" << write
          << "): the file the records come from is replaced by a copy beside it";
    }
  }
  // The scan found the pickers' files.
  EXPECT_GE(opened, 6);
}

// The user's selection ("VekAR1.TMP") is often the only copy of its
// records, and its mark on disk names its bytes: a command that gives it new
// bytes replaces it by a copy beside it through the watched route
// (ReplaceElementArray, ReplaceElementRecords), which notes the new bytes in
// the mark before the rename. The ways that break it: an in-place writer, or
// a replace the mark does not follow, given the selection file.
const char* const kSelectionReplacers[] = {"ReplaceRecordList", "WriteFileAtomically"};

struct SelectionWrite {
  int line = 0;
  std::string function, writer;
};

bool NamesSelection(const std::string& arg, const std::vector<std::string>& aliases) {
  static const std::vector<std::string> names = {
      "kSelectionFileName", "kSelectionFile", "SelectionFilePath()", "\"VekAR1.TMP\"",
      "WorkFolder + kSelectionFileName", "WorkFolder + kSelectionFile", "WorkFolder + \"VekAR1.TMP\""};
  for (const std::string& n : names)
    if (arg == n) return true;
  for (const std::string& n : aliases)
    if (arg == n) return true;
  return false;
}

// The names a file gives the selection file: constants and strings set to
// one of its names ("constexpr const char* kJobFile = "VekAR1.TMP"").
std::vector<std::string> SelectionAliases(const std::vector<std::string>& known,
                                          const std::string& t) {
  std::vector<std::string> aliases = known;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t at = t.find('='); at != std::string::npos; at = t.find('=', at + 1)) {
      if (at + 1 < t.size() && t[at + 1] == '=') { ++at; continue; }
      if (at > 0 && std::string("=!<>+-*/").find(t[at - 1]) != std::string::npos) continue;
      size_t e = at;
      while (e > 0 && t[e - 1] == ' ') --e;
      size_t b = e;
      while (b > 0 && IsWordChar(t[b - 1])) --b;
      const std::string name = t.substr(b, e - b);
      const size_t stop = t.find_first_of(";,)", at);
      if (name.empty() || stop == std::string::npos) continue;
      const std::string value = Trimmed(t.substr(at + 1, stop - at - 1));
      if (!NamesSelection(value, aliases) || NamesSelection(name, aliases)) continue;
      aliases.push_back(name);
      grew = true;
    }
  }
  aliases.erase(aliases.begin(), aliases.begin() + std::ptrdiff_t(known.size()));
  return aliases;
}

// Every write of a source text that puts new bytes into the selection file
// in place or past its mark.
// Also with other writers, and names the selection has beside its own.
std::vector<SelectionWrite> SelectionWrites(const std::string& t,
                                            std::vector<std::string> writers = {},
                                            const std::vector<std::string>& names = {}) {
  if (writers.empty()) {
    writers.assign(std::begin(kInPlaceWriters), std::end(kInPlaceWriters));
    writers.insert(writers.end(), std::begin(kSelectionReplacers), std::end(kSelectionReplacers));
  }
  // A name set inside a function holds only there; one set outside every
  // function holds in the whole file.
  const std::vector<Body> bodies = FunctionBodies(t);
  std::string outside = t;
  for (const Body& body : bodies)
    for (size_t i = body.begin; i <= body.end && i < outside.size(); ++i)
      if (outside[i] != '\n') outside[i] = ' ';
  std::vector<std::string> fileAliases = SelectionAliases(names, outside);
  fileAliases.insert(fileAliases.end(), names.begin(), names.end());
  std::vector<SelectionWrite> found;
  for (const std::string& writer : writers) {
    for (size_t at = t.find(writer + "("); at != std::string::npos;
         at = t.find(writer + "(", at + 1)) {
      if (at > 0 && (IsWordChar(t[at - 1]) || t[at - 1] == '.')) continue;
      // The function around the write (lambdas are no bodies of their own).
      const Body* around = nullptr;
      for (const Body& body : bodies)
        if (body.begin < at && at < body.end && (!around || body.begin > around->begin))
          around = &body;
      std::vector<std::string> aliases = fileAliases;
      if (around) {
        const std::vector<std::string> local =
            SelectionAliases(fileAliases, t.substr(around->begin, around->end - around->begin));
        aliases.insert(aliases.end(), local.begin(), local.end());
      }
      const std::vector<std::string> args = ListAt(t, at + writer.size());
      if (args.empty() || !NamesSelection(Trimmed(args[0]), aliases)) continue;
      found.push_back({LineAt(t, at), around ? around->name : "", writer});
    }
  }
  return found;
}

// The writes into the selection file that stand, each with why: none
// replaces a selection of the user's.
struct AllowedWrite {
  const char* path;
  const char* function;
  const char* why;
};
const AllowedWrite kAllowedSelectionWrites[] = {
    {"src/drawing/job_copies.cpp", "CopyLayer",
     "program scratch: the command's Deselect emptied the selection and DropSelection ends it"},
    {"src/drawing/edit_commands.cpp", "InsertFileIntoSelection",
     "a copy of an outside file into the selection Deselect emptied; unmarked, the file stays"},
    {"src/fonts/zei_drawings.cpp", "ZeiProjectImport",
     "an importer's work file: the import's Deselect emptied the selection"},
};

TEST(TransformRewriteScan, NoCommandWritesTheUsersSelectionInPlace) {
  int files = 0;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.rfind("src/", 0) != 0 || f.path.rfind("src/relief/", 0) == 0 ||
        f.path.rfind("src/signs/", 0) == 0)
      continue;
    ++files;
    for (const SelectionWrite& w : SelectionWrites(f.text)) {
      bool allowed = false;
      for (const AllowedWrite& a : kAllowedSelectionWrites)
        allowed = allowed || (f.path == a.path && w.function == a.function);
      EXPECT_TRUE(allowed) << f.path << ":" << w.line << " " << w.function << " writes the selection with "
                           << w.writer
                           << ": the user's selection is replaced through ReplaceElementArray or "
                              "ReplaceElementRecords, which its mark follows";
    }
  }
  EXPECT_GT(files, 100);
}

TEST(TransformRewriteScan, TheSelectionScanCatchesAPlantedWrite) {
  const std::string planted =
      "constexpr const char* kJob = \"VekAR1.TMP\";\n"
      "void Planted(const TElementArray& a) {\n"
      "  uint32_t written = 0;\n"
      "  SaveElementArray(SelectionFilePath(), a, written);\n"
      "  SaveRecordList(kJob, list);\n"
      "  const std::string selection = WorkFolder + kSelectionFileName;\n"
      "  ReplaceRecordList(selection, list);\n"
      "  SaveElementArray(\"VekAR2.TMP\", a, written);\n"
      "  if (!ReplaceElementArray(SelectionFilePath(), a)) return;\n"
      "}\n"
      "void Other() { SaveRecordList(selection, list); }\n";
  const std::vector<SelectionWrite> found = SelectionWrites(planted);
  ASSERT_EQ(found.size(), 3u);
  std::vector<int> lines;
  for (const SelectionWrite& w : found) {
    EXPECT_EQ(w.function, "Planted");
    lines.push_back(w.line);
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 7}));
}

// A command's result left selected in 2D is the user's: the records a
// command makes become the selection through SelectCommandResult, which
// marks them (outside a module). The way that breaks it: records written
// into the selection file and made the selection (SelectionActive = 1) in
// the same function, which marks nothing.
const std::vector<std::string> kResultWriters = {
    "WriteWorkRecords", "WriteRecordFile",  "ReplaceElementRecords", "ReplaceElementArray",
    "SaveElementArray", "SaveElementArrayQuiet", "SaveRecordList",  "SaveWorkRecords",
    "ReplaceRecordFile", "ReplaceRecordList", "AppendRecordFile",  "AppendRecordList"};
const std::vector<std::string> kOtherSelectionNames = {"WorkFilePath(kSelectionFileName)",
                                                       "NumberedWorkFile(1)"};
// The routines that mark what stands in the selection as the user's.
const char* const kMarkingRoutines[] = {"MarkSelectionUserRecords", "EndCutIntoSelection"};

// The functions of a source that write records into the selection file
// and make it the selection without marking them.
std::vector<SelectionWrite> UnmarkedResults(const std::string& t) {
  std::vector<SelectionWrite> found;
  for (const SelectionWrite& w : SelectionWrites(t, kResultWriters, kOtherSelectionNames)) {
    for (const Body& body : FunctionBodies(t)) {
      if (body.name != w.function) continue;
      const std::string text = t.substr(body.begin, body.end - body.begin);
      std::string squeezed;
      for (char c : text)
        if (c != ' ' && c != '\n') squeezed += c;
      bool marks = false;
      for (const char* routine : kMarkingRoutines) marks = marks || Calls(t, body, routine);
      const bool selects = squeezed.find("SelectionActive=1;") != std::string::npos;
      if (selects && !marks &&
          std::none_of(found.begin(), found.end(),
                       [&](const SelectionWrite& f) { return f.function == w.function; }))
        found.push_back(w);
    }
  }
  return found;
}

const AllowedWrite kUnmarkedSelections[] = {
    {"src/toolpaths/offset_commands.cpp", "CentreLine3D",
     "the path font's scratch, which its caller discards"},
    {"src/toolpaths/holding_tabs.cpp", "HoldingTabsCommand",
     "the user's pick, marked by its cut, stays selected when its rewrite fails"},
    {"src/drawing/edit_commands.cpp", "InsertFileIntoSelection",
     "an import's result: its file stays on disk"},
};

TEST(TransformRewriteScan, NoCommandLeavesItsRecordsSelectedUnmarked) {
  int files = 0;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.rfind("src/", 0) != 0 || f.path.rfind("src/relief/", 0) == 0 ||
        f.path == "src/drawing/selection.cpp")
      continue;
    ++files;
    for (const SelectionWrite& w : UnmarkedResults(f.text)) {
      bool allowed = false;
      for (const AllowedWrite& a : kUnmarkedSelections)
        allowed = allowed || (f.path == a.path && w.function == a.function);
      EXPECT_TRUE(allowed) << f.path << ":" << w.line << " " << w.function << " writes the selection with "
                           << w.writer
                           << " and selects it unmarked: a command's result becomes the selection "
                              "through SelectCommandResult";
    }
  }
  EXPECT_GT(files, 100);
}

TEST(TransformRewriteScan, TheResultScanCatchesAPlantedSelection) {
  const std::string planted =
      "void Planted(const TRecordList& list) {\n"
      "  if (WriteWorkRecords(WorkFilePath(kSelectionFileName), list)) SelectionActive = 1;\n"
      "}\n"
      "void Picked(const TRecordList& list) {\n"
      "  if (!AppendRecordFile(SelectionFilePath(), list)) return;\n"
      "  SelectionActive = 1;\n"
      "  MarkSelectionUserRecords();\n"
      "}\n"
      "void Scratch(const TRecordList& list) {\n"
      "  (void)WriteWorkRecords(NumberedWorkFile(4), list);\n"
      "  SelectionActive = 1;\n"
      "}\n";
  const std::vector<SelectionWrite> found = UnmarkedResults(planted);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].function, "Planted");
  EXPECT_EQ(found[0].line, 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
