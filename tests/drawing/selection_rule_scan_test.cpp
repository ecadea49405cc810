// The selection holds the user's records, which may stand nowhere else:
// only the selection's own routines empty its file, and every result that
// says whether it went back or was put aside whole is looked at. The
// compiler names an ignored direct call ([[nodiscard]]); these scans name
// the ways around it: an emptying of the file by hand, a call through a
// routine table, a cast to void.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::source::LineAt;
using testing::source::ListAt;
using testing::source::ProgramSources;
using testing::source::SourceFile;

const char* const kSelectionFileOwner = "src/drawing/selection.cpp";

bool IsWord(char c) { return testing::source::IsWordChar(c); }

// The starts of the word `name` in the text (not part of a longer word).
std::vector<size_t> WordsNamed(const std::string& t, const std::string& name) {
  std::vector<size_t> at;
  for (size_t i = t.find(name); i != std::string::npos; i = t.find(name, i + 1))
    if ((i == 0 || !IsWord(t[i - 1])) && (i + name.size() >= t.size() || !IsWord(t[i + name.size()])))
      at.push_back(i);
  return at;
}

size_t SpaceBefore(const std::string& t, size_t i) {
  while (i > 0 && std::isspace(static_cast<unsigned char>(t[i - 1]))) --i;
  return i;
}

// The names a file gives the selection file: the shared ones and its own
// constants set to the file's name.
std::set<std::string> SelectionFileNames(const std::string& text) {
  std::set<std::string> names = {"SelectionFilePath()", "kSelectionFile", "kSelectionFileName",
                                 "\"VekAR1.TMP\""};
  const std::string literal = "\"VekAR1.TMP\"";
  for (size_t at = text.find(literal); at != std::string::npos; at = text.find(literal, at + 1)) {
    size_t i = SpaceBefore(text, at);
    if (i == 0 || text[i - 1] != '=') continue;
    i = SpaceBefore(text, i - 1);
    if (i >= 2 && text.compare(i - 2, 2, "[]") == 0) i = SpaceBefore(text, i - 2);
    size_t b = i;
    while (b > 0 && IsWord(text[b - 1])) --b;
    if (b < i) names.insert(text.substr(b, i - b));
  }
  return names;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  const size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Where a source empties the selection file itself, as file:line.
std::vector<std::string> SelectionEmptiedBy(const SourceFile& f) {
  std::vector<std::string> found;
  const std::set<std::string> names = SelectionFileNames(f.text);
  for (const char* routine : {"CreateEmptyFile", "CreateEmptyFileQuiet", "EmptyWorkFile"}) {
    for (size_t at : WordsNamed(f.text, routine)) {
      const size_t open = testing::source::SkipSpace(f.text, at + std::strlen(routine));
      if (open >= f.text.size() || f.text[open] != '(') continue;
      const std::vector<std::string> args = ListAt(f.text, open);
      if (args.empty()) continue;
      // The bare name or the name in the working folder.
      std::string arg = Trimmed(args[0]);
      const size_t plus = arg.rfind('+');
      if (plus != std::string::npos) arg = Trimmed(arg.substr(plus + 1));
      if (names.count(arg)) found.push_back(f.path + ":" + std::to_string(LineAt(f.text, at)));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(SelectionRuleScanTest, OnlyTheSelectionRoutinesEmptyTheSelectionFile) {
  // A check of the scan itself on the shapes it must see.
  const SourceFile sample{"sample.cpp",
                          "constexpr const char* kSel = \"VekAR1.TMP\";\n"
                          "void A() { CreateEmptyFile(SelectionFilePath()); }\n"
                          "void B() { CreateEmptyFileQuiet(kSel); }\n"
                          "void C() { CreateEmptyFile(WorkFolder + kSelectionFileName); }\n"
                          "void D() { CreateEmptyFile(kIntermediateFile); }\n"};
  EXPECT_EQ(SelectionEmptiedBy(sample),
            (std::vector<std::string>{"sample.cpp:2", "sample.cpp:3", "sample.cpp:4"}));

  std::vector<std::string> found;
  for (const SourceFile& f : ProgramSources()) {
    if (f.path == kSelectionFileOwner) continue;
    for (const std::string& at : SelectionEmptiedBy(f)) found.push_back(at);
  }
  // DropSelection() or a checked DiscardSelection() instead.
  EXPECT_EQ(found, std::vector<std::string>{});
}

// Calls whose result is dropped: a whole statement through a table entry
// (r.Deselect();) or a cast to void of any of the checked routines.
std::vector<std::string> ResultsDropped(const SourceFile& f) {
  const std::string& t = f.text;
  std::vector<std::pair<size_t, std::string>> found;
  for (const char* name : {"Deselect", "SelectionToIntermediate", "IntermediateToSelection",
                           "EnterModuleView", "DiscardSelection", "GiveSelectionBack"}) {
    for (size_t at : WordsNamed(t, name)) {
      // What stands before the callee: the object chain (r., Table()., p->)
      // and then the token that opens the expression.
      size_t i = SpaceBefore(t, at);
      bool member = false;
      for (;;) {
        if (i >= 1 && t[i - 1] == '.') {
          i = SpaceBefore(t, i - 1);
        } else if (i >= 2 && t.compare(i - 2, 2, "->") == 0) {
          i = SpaceBefore(t, i - 2);
        } else {
          break;
        }
        member = true;
        if (i >= 2 && t.compare(i - 2, 2, "()") == 0) i -= 2;
        while (i > 0 && IsWord(t[i - 1])) --i;
        i = SpaceBefore(t, i);
      }
      // A cast to void.
      if (i >= 6 && t.compare(i - 6, 6, "(void)") == 0) {
        found.emplace_back(at, name);
        continue;
      }
      // A statement through a table entry: the call ends it and nothing
      // before it looks at the result.
      if (!member) continue;
      size_t after = testing::source::SkipSpace(t, at + std::strlen(name));
      if (after >= t.size() || t[after] != '(') continue;
      after = testing::source::SkipSpace(t, after + 1);
      if (after >= t.size() || t[after] != ')') continue;
      after = testing::source::SkipSpace(t, after + 1);
      if (after >= t.size() || t[after] != ';') continue;
      const char before = i == 0 ? ';' : t[i - 1];
      const bool afterElse = i >= 4 && t.compare(i - 4, 4, "else") == 0 && (i == 4 || !IsWord(t[i - 5]));
      if (before == ';' || before == '{' || before == '}' || before == ':' || before == ')' || afterElse)
        found.emplace_back(at, name);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& [at, name] : found)
    out.push_back(f.path + ":" + std::to_string(LineAt(t, at)) + " " + name);
  return out;
}

TEST(SelectionRuleScanTest, NoResultOfTheSelectionsMovesIsDropped) {
  const SourceFile sample{"sample.cpp",
                          "void A(T& r) {\n"
                          "  r.Deselect();\n"
                          "  if (x) Table().EnterModuleView();\n"
                          "  (void)DiscardSelection();\n"
                          "  if (!r.SelectionToIntermediate()) return;\n"
                          "  const bool back = r.IntermediateToSelection();\n"
                          "}\n"};
  EXPECT_EQ(ResultsDropped(sample),
            (std::vector<std::string>{"sample.cpp:2 Deselect", "sample.cpp:3 EnterModuleView",
                                      "sample.cpp:4 DiscardSelection"}));

  std::vector<std::string> found;
  for (const SourceFile& f : ProgramSources())
    for (const std::string& at : ResultsDropped(f)) found.push_back(at);
  EXPECT_EQ(found, std::vector<std::string>{});
}

// Loops that run selections until the right button ends them, outside the
// one routine that waits for that button's release, as file:line. A loop of
// its own would hand the next selection the held button, which ends it
// before the user picks anything.
std::vector<std::string> RightButtonSelectionLoops(const SourceFile& f) {
  std::vector<std::string> found;
  const std::string& t = f.text;
  for (const char* loop : {"do", "while", "for"}) {
    for (size_t at : WordsNamed(t, loop)) {
      const size_t open = testing::source::SkipSpace(t, at + std::strlen(loop));
      if (open >= t.size() || (t[open] != '{' && t[open] != '(')) continue;
      // The loop's head and body: a do's body and its condition, a while's
      // or for's head and the statement after it.
      size_t end = open;
      testing::source::ListAt(t, open, &end);
      size_t last = testing::source::SkipSpace(t, end + 1);
      if (last < t.size() && t[last] == '{')
        testing::source::ListAt(t, last, &last);
      else if (last < t.size())
        last = testing::source::ExpressionEnd(t, last, ";");
      const std::string piece = t.substr(at, std::min(last, t.size()) - at + 1);
      if (!WordsNamed(piece, "SelectInteractive").empty() &&
          !WordsNamed(piece, "kButtonRight").empty())
        found.push_back(f.path + ":" + std::to_string(LineAt(t, at)));
    }
  }
  return found;
}

TEST(SelectionRuleScanTest, OnlyTheSelectionRunsSelectionsUntilTheRightButton) {
  const SourceFile sample{"sample.cpp",
                          "void A() {\n"
                          "  do {\n"
                          "    SelectInteractive(layer, 0);\n"
                          "  } while (MouseButtonState != kButtonRight);\n"
                          "  while (MouseButtonState != kButtonRight) SelectInteractive(b, 0);\n"
                          "  while (more) { SelectInteractive(c, 0); }\n"
                          "}\n"};
  EXPECT_EQ(RightButtonSelectionLoops(sample),
            (std::vector<std::string>{"sample.cpp:2", "sample.cpp:5"}));

  std::vector<std::string> found;
  for (const SourceFile& f : ProgramSources())
    if (f.path != kSelectionFileOwner)
      for (const std::string& at : RightButtonSelectionLoops(f)) found.push_back(at);
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
