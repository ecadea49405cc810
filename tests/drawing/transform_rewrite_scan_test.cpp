// A transform of the selection or of an element file never writes over the
// file it changes: the file may be the user's only copy, and a kill, a power
// loss or a full disk in the middle of an in-place write tears it. The
// changed records go to a new file beside it that replaces it when whole
// (ReplaceElementArray, ReplaceElementRecords, or the block-wise change of
// element_file_utils.cpp). These scans name the one way that breaks it:
// a transform that truncates its file and writes the records into it.
#include <gtest/gtest.h>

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

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
