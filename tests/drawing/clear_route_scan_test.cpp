// Every route that clears the work files or loads another drawing in place
// of the current one goes through the one check before it (the user's
// selection home, the route's question, the save): a routine that calls a
// clearing or a load calls the check too, unless it is one of the loaders
// themselves, whose callers are held to the same rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// What clears the work files or replaces the drawing.
const char* const kClearings[] = {"LoadDrawing(", "ClearWorkFiles(", "OpenDrawingDialog(0)",
                                  "OpenProjectDrawing(", "ClearWorkData("};
// The check, and the routines that run it first.
const char* const kChecks[] = {"ReadyToClearDrawing(", "ConfirmSaveBeforeOpen(",
                               "ReadyToReplaceProject("};
// The loaders and clearings themselves, defined where they stand.
const char* const kLoaders[] = {"bool LoadDrawing(",       "void OpenDrawingDialog(",
                                "void ClearWorkFiles(",    "void OpenProjectDrawing(",
                                "void ClearWorkData(",     "bool ReadDrawingFile(",
                                "bool ImportElementFile("};

bool Holds(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

bool CallsAt(const std::string& t, size_t at) {
  return at == 0 || !testing::source::IsWordChar(t[at - 1]);
}

// The routines of the text (top-level pieces between two closing braces at
// the start of a line) that clear or load without the check, as lines.
std::vector<int> UncheckedClearings(const std::string& text) {
  std::vector<int> found;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find("\n}", begin);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(begin, end - begin);
    bool loader = false;
    for (const char* l : kLoaders) loader = loader || Holds(piece, l);
    bool checked = false;
    for (const char* c : kChecks) checked = checked || Holds(piece, c);
    if (!loader && !checked) {
      for (const char* clearing : kClearings) {
        for (size_t at = piece.find(clearing); at != std::string::npos;
             at = piece.find(clearing, at + 1)) {
          // A call, not a declaration in a header or a routine table.
          if (!CallsAt(piece, at)) continue;
          const size_t lineStart = piece.rfind('\n', at);
          const std::string before = piece.substr(lineStart + 1, at - lineStart - 1);
          if (Holds(before, "void ") || Holds(before, "bool ") || Holds(before, "X(")) continue;
          found.push_back(testing::source::LineAt(text, begin + at));
        }
      }
    }
    begin = end + 2;
  }
  return found;
}

TEST(ClearRouteScanTest, EveryClearingOrLoadOfTheProgramRunsTheCheckFirst) {
  for (const testing::source::SourceFile& f : testing::source::ProgramSources()) {
    if (f.path.size() < 4 || f.path.compare(f.path.size() - 4, 4, ".cpp") != 0) continue;
    // The clearing's own unit: its helpers are parts of it.
    if (f.path == "src/ui/work_file_cleanup.cpp") continue;
    for (int line : UncheckedClearings(f.text))
      ADD_FAILURE() << f.path << ":" << line << " clears or loads without the check";
  }
}

// The scan's own fixture: a planted route that loads unasked is found, one
// that asks first is not, and neither is a loader.
TEST(ClearRouteScanTest, APlantedRouteWithoutTheCheckIsFound) {
  const std::string planted =
      "void Quiet() {\n  LoadDrawing(name);\n}\n"
      "void Asked() {\n  if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true))) return;\n"
      "  LoadDrawing(name);\n}\n"
      "bool LoadDrawing(const std::string& f) {\n  ClearWorkFiles(kClearEverything);\n}\n"
      "void Fresh() {\n  ClearWorkFiles(kClearEverything);\n}\n";
  EXPECT_EQ(UncheckedClearings(planted), (std::vector<int>{2, 12}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
