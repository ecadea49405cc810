// The intermediate (VekArZw.TMP) may hold the user's selection, parked by a
// module whose exit could not take it back. The machining commands keep
// their oriented and prepared contours in scratch files of their own: no
// source of theirs names the intermediate or moves a selection through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::source::IsWordChar;
using testing::source::ProgramSources;
using testing::source::SourceFile;
using testing::source::WithoutComments;

// The names of the intermediate found in the code (comments left out).
std::vector<std::string> IntermediateNamedIn(const SourceFile& f) {
  const std::string code = WithoutComments(f.text);
  std::vector<std::string> found;
  for (const char* name : {"kIntermediateFile", "IntermediateToSelection",
                           "SelectionToIntermediate", "\"VekArZw.TMP\""}) {
    const std::string n = name;
    for (size_t at = code.find(n); at != std::string::npos; at = code.find(n, at + 1)) {
      const bool word = n[0] == '"' || ((at == 0 || !IsWordChar(code[at - 1])) &&
                                        (at + n.size() >= code.size() ||
                                         !IsWordChar(code[at + n.size()])));
      if (word) found.push_back(f.path + " " + n);
    }
  }
  return found;
}

TEST(IntermediateScanTest, NoMachiningCommandNamesTheIntermediate) {
  const SourceFile sample{"sample.cpp",
                          "// the kIntermediateFile in a comment\n"
                          "void A() { CreateEmptyFile(kIntermediateFile); }\n"
                          "void B() { (void)IntermediateToSelection(); Copy(\"VekArZw.TMP\"); }\n"
                          "void C() { kIntermediateFileName(); }\n"};
  EXPECT_EQ(IntermediateNamedIn(sample),
            (std::vector<std::string>{"sample.cpp kIntermediateFile",
                                      "sample.cpp IntermediateToSelection",
                                      "sample.cpp \"VekArZw.TMP\""}));

  std::vector<std::string> found;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path.rfind("src/toolpaths/", 0) != 0 && f.path.rfind("src/signs/rhinestone/", 0) != 0)
      continue;
    for (const std::string& at : IntermediateNamedIn(f)) found.push_back(at);
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
