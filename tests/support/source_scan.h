// Reading the program's sources as text, for the tests that check what
// the sources pass to a routine: comments blanked, literals and the
// bracketed pieces of an expression found as the compiler would join them.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace zarn::testing::source {

// One source file, its comments blanked (string and character literals kept).

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The index just past the literal that starts at `at` (a quote).
inline size_t SkipLiteral(const std::string& t, size_t at) {
  const char quote = t[at];
  size_t i = at + 1;
  while (i < t.size() && t[i] != quote) i += t[i] == '\\' ? 2 : 1;
  return std::min(i + 1, t.size());
}

inline std::string WithoutComments(const std::string& t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    if (t.compare(i, 2, "//") == 0) {
      while (i < t.size() && t[i] != '\n') ++i;
    } else if (t.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(t.find("*/", i + 2), t.size() - 2) + 2;
      for (; i < end; ++i) out += t[i] == '\n' ? '\n' : ' ';
    } else if (t[i] == '"' || t[i] == '\'') {
      const size_t end = SkipLiteral(t, i);
      out.append(t, i, end - i);
      i = end;
    } else {
      out += t[i++];
    }
  }
  return out;
}

inline size_t SkipSpace(const std::string& t, size_t i) {
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return i;
}

// The index of the first of `stops` outside brackets from `from` on, or of
// the bracket that closes one opened before `from`.
inline size_t ExpressionEnd(const std::string& t, size_t from, const char* stops) {
  int depth = 0;
  for (size_t i = from; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"' || c == '\'') {
      i = SkipLiteral(t, i) - 1;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth-- == 0) return i;
    } else if (depth == 0 && std::strchr(stops, c) != nullptr) {
      return i;
    }
  }
  return t.size();
}

// The top-level pieces of the bracketed list that opens at `open`, split at
// commas; `end` becomes the index of the closing bracket.
inline std::vector<std::string> ListAt(const std::string& t, size_t open, size_t* end = nullptr) {
  std::vector<std::string> pieces;
  for (size_t start = open + 1;;) {
    const size_t e = ExpressionEnd(t, start, ",");
    pieces.push_back(t.substr(start, e - start));
    if (e >= t.size() || t[e] != ',') {
      if (end != nullptr) *end = e;
      return pieces;
    }
    start = e + 1;
  }
}

// The expression after the '=' at `at`, up to the ';' or ',' that ends it.
inline std::string InitializerAt(const std::string& t, size_t at) {
  return t.substr(at + 1, ExpressionEnd(t, at + 1, ";,") - at - 1);
}

// The index of the bracket that closes the one at `open`.
inline size_t InitializerEnd(const std::string& t, size_t open) {
  size_t end = t.size();
  ListAt(t, open, &end);
  return end;
}

// The index of the '{' that opens the body of a function whose parameter
// list closes at `close`; npos after a declaration or a call.
inline size_t BodyOpen(const std::string& t, size_t close) {
  size_t body = SkipSpace(t, close + 1);
  if (t.compare(body, 5, "const") == 0) body = SkipSpace(t, body + 5);
  return body < t.size() && t[body] == '{' ? body : std::string::npos;
}

// The string literals of an expression, neighbouring literals joined as the
// compiler joins them.
inline std::vector<std::string> Literals(const std::string& e) {
  std::vector<std::string> found;
  bool joining = false;
  for (size_t i = 0; i < e.size();) {
    if (e[i] == '\'') {
      i = SkipLiteral(e, i);
      joining = false;
    } else if (e[i] == '"') {
      const size_t end = SkipLiteral(e, i);
      const std::string body = e.substr(i + 1, end - i - 2);
      if (joining) found.back() += body;
      else found.push_back(body);
      joining = true;
      i = end;
    } else {
      if (!std::isspace(static_cast<unsigned char>(e[i]))) joining = false;
      ++i;
    }
  }
  return found;
}

struct Word {
  std::string name;
  size_t begin, end;  // end: just past the word
};

// The identifiers of a text outside literals, with what stands before them.
inline std::vector<Word> Words(const std::string& t) {
  std::vector<Word> words;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '"' || t[i] == '\'') {
      i = SkipLiteral(t, i);
    } else if (IsWordChar(t[i]) && !std::isdigit(static_cast<unsigned char>(t[i]))) {
      size_t j = i;
      while (j < t.size() && IsWordChar(t[j])) ++j;
      words.push_back({t.substr(i, j - i), i, j});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      while (i < t.size() && IsWordChar(t[i])) ++i;
    } else {
      ++i;
    }
  }
  return words;
}

// A member or scoped name (after '.', '->' or '::') is not resolved on its own.
inline bool IsQualified(const std::string& t, size_t begin) {
  return begin > 0 && (t[begin - 1] == '.' || t[begin - 1] == '>' || t[begin - 1] == ':');
}

// The index past any subscripts ([...]) from i on.
inline size_t SkipSubscripts(const std::string& t, size_t i) {
  i = SkipSpace(t, i);
  while (i < t.size() && t[i] == '[') {
    size_t end = i;
    ListAt(t, i, &end);
    i = SkipSpace(t, end + 1);
  }
  return i;
}

// An assignment '=' at i (not '==').
inline bool IsAssignment(const std::string& t, size_t i) {
  return i < t.size() && t[i] == '=' && (i + 1 >= t.size() || t[i + 1] != '=');
}

// A file of the program's sources, its path from the project folder
// ("src/ui/menus.cpp") and its text with the comments blanked.
struct SourceFile {
  std::string path;
  std::string text;
};

// Every .cpp and .h below src/, in a stable order.
inline std::vector<SourceFile> ProgramSources() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(ZARN_FIXTURES).parent_path().parent_path() / "src";
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({fs::relative(entry.path(), root.parent_path()).string(),
                     WithoutComments(text.str())});
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

// The line of a text's index (1 for the first).
inline int LineAt(const std::string& t, size_t at) {
  return 1 + int(std::count(t.begin(), t.begin() + std::min(at, t.size()), '\n'));
}

}  // namespace zarn::testing::source
