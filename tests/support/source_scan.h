// Reading the program's sources as text, for the tests that check what
// the sources pass to a routine: comments blanked, literals and the
// bracketed pieces of an expression found as the compiler would join them.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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

// A source file with its identifiers.
struct Source {
  std::string path;
  std::string text;
  std::vector<Word> words;
};

inline std::vector<Source> ProgramSourcesWithWords() {
  std::vector<Source> sources;
  for (SourceFile& f : ProgramSources()) {
    Source s{std::move(f.path), std::move(f.text), {}};
    s.words = Words(s.text);
    sources.push_back(std::move(s));
  }
  return sources;
}

// Words of the language that never name a value of the program's own.
inline const std::set<std::string>& Keywords() {
  static const std::set<std::string> keywords = {
      "const",  "auto",    "int",   "char",  "return",   "std",     "string",   "size_t",
      "static", "constexpr", "for", "if",    "else",     "int16_t", "int32_t",  "uint8_t",
      "true",   "false",   "nullptr", "to_string", "while", "switch", "sizeof", "void",
      "bool",   "float",   "double", "new",  "delete",   "case",    "uint16_t", "uint32_t"};
  return keywords;
}

// The literals an expression of a source may stand for: its own, and those
// of the names it uses that the same file gives a value (a constant, a
// table, a variable, the range of a range-for, the returns of a function,
// a struct member filled from braced rows) or that a header gives as a
// constant. A name is followed once per expression.
//
// Looked up at a place (ResolveAt), a name is first the enclosing
// function's: its assignments and "+=", and what a helper it is handed to
// by reference puts into it; a helper's returns are read in the helper's
// own body, a member (s.Text) also where the file assigns it. A name
// declared as a number, or used only to reach a member, stands for nothing
// more.
class LiteralResolver {
 public:
  // `followMember` chooses the members (row.Icon) whose table column is followed.
  LiteralResolver(const std::vector<Source>& sources,
                  std::function<bool(const std::string&)> followMember)
      : followMember_(std::move(followMember)) {
    for (const Source& s : sources) CollectDefinitions(s);
    for (const Source& s : sources) {
      if (s.path.size() < 2 || s.path.compare(s.path.size() - 2, 2, ".h") != 0) continue;
      for (const Word& w : s.words) {
        if (w.name.size() < 2 || w.name[0] != 'k' ||
            !std::isupper(static_cast<unsigned char>(w.name[1])))
          continue;
        const size_t at = SkipSubscripts(s.text, w.end);
        if (!IsAssignment(s.text, at)) continue;
        for (const std::string& l : Literals(InitializerAt(s.text, at)))
          headerConstants_[w.name].push_back(l);
      }
    }
  }

  // Every name looked up in the whole file.
  std::vector<std::string> Resolve(const Source& s, const std::string& expr) const {
    std::set<std::string> seen;
    return Resolve(s, expr, {0, s.text.size()}, false, seen);
  }

  // A name looked up in the function whose body holds `at` (a helper's in
  // its own body), then among the file's names outside any function.
  std::vector<std::string> ResolveAt(const Source& s, const std::string& expr, size_t at) const {
    std::set<std::string> seen;
    return Resolve(s, expr, BodyAround(s, at), true, seen);
  }

  // The literals a file's tables give a member of a struct it declares
  // (row.Icon, the rows written as braced lists): the member's place among
  // the struct's data members, then that place of every braced list of the
  // file with as many pieces as the struct has members.
  // With `declared`, only the rows of a table declared of that struct count
  // (TRow kRows[] = {...}, or the struct's own "} kRows[] = {...}").
  std::vector<std::string> TableColumn(const Source& s, const std::string& member,
                                       bool declared = false) const {
    const std::string& t = s.text;
    std::vector<std::string> found;
    for (const Word& d : s.words) {
      if (d.name != member || IsQualified(t, d.begin)) continue;
      const size_t semi = SkipSpace(t, d.end);
      if (semi >= t.size() || t[semi] != ';') continue;
      const size_t open = t.rfind('{', d.begin);
      const size_t head = t.rfind("struct", open);
      if (open == std::string::npos || head == std::string::npos ||
          t.find_first_of(";{}", head) != open)
        continue;
      // The struct's data members are its statements; the member is the one
      // that ends at `semi`.
      const size_t close = InitializerEnd(t, open);
      size_t members = 0, place = std::string::npos;
      for (size_t from = open + 1; from < close;) {
        const size_t end = ExpressionEnd(t, from, ";");
        if (end >= close) break;
        if (end == semi) place = members;
        ++members;
        from = end + 1;
      }
      if (place == std::string::npos) continue;
      const std::vector<Word> heading = Words(t.substr(head, open - head));
      const std::string type = heading.size() > 1 ? heading[1].name : "";
      for (size_t at = t.find('{'); at != std::string::npos; at = t.find('{', at + 1)) {
        if (at == open) continue;
        if (declared && !RowOf(t, at, type, close)) continue;
        const std::vector<std::string> pieces = ListAt(t, at);
        if (pieces.size() != members) continue;
        const size_t first = SkipSpace(pieces[place], 0);
        if (first < pieces[place].size() && pieces[place][first] == '"')
          for (const std::string& l : Literals(pieces[place])) found.push_back(l);
      }
    }
    return found;
  }

 private:
  using Range = std::pair<size_t, size_t>;

  // A function's definition: its parameter list and its body.
  struct Definition {
    Range list, body;
  };

  // The outermost function definition whose body holds `at`, if any.
  const Definition* DefinitionAround(const Source& s, size_t at) const {
    auto found = definitions_.find(s.path);
    if (found != definitions_.end())
      for (const Definition& d : found->second)
        if (d.body.first <= at && at < d.body.second) return &d;
    return nullptr;
  }

  // The outermost function body around `at`, or the whole file.
  Range BodyAround(const Source& s, size_t at) const {
    const Definition* d = DefinitionAround(s, at);
    return d != nullptr ? d->body : Range{0, s.text.size()};
  }

  // Outside every function: neither in a body nor among the parameters.
  bool AtFileLevel(const Source& s, size_t at) const {
    auto found = definitions_.find(s.path);
    if (found != definitions_.end())
      for (const Definition& d : found->second)
        if ((d.body.first <= at && at < d.body.second) ||
            (d.list.first <= at && at < d.list.second))
          return false;
    return true;
  }

  // Whether `name` is a parameter of the function whose body is `scope`.
  bool IsParameter(const Source& s, const std::string& name, Range scope) const {
    const Definition* d = DefinitionAround(s, scope.first);
    if (d == nullptr) return false;
    for (const Word& w : Words(s.text.substr(d->list.first, d->list.second - d->list.first)))
      if (w.name == name) return true;
    return false;
  }

  void CollectDefinitions(const Source& s) {
    std::vector<Definition>& found = definitions_[s.path];
    for (const Word& w : s.words) {
      const size_t open = SkipSpace(s.text, w.end);
      if (open >= s.text.size() || s.text[open] != '(' || Keywords().count(w.name)) continue;
      if (!found.empty() && w.begin < found.back().body.second) continue;
      size_t close = 0;
      ListAt(s.text, open, &close);
      const size_t body = BodyOpen(s.text, close);
      if (body != std::string::npos)
        found.push_back({{open, close}, {body, InitializerEnd(s.text, body) + 1}});
    }
  }

  std::vector<std::string> Resolve(const Source& s, const std::string& expr, Range scope,
                                   bool scoped, std::set<std::string>& seen) const {
    const std::string& t = s.text;
    const Range file{0, t.size()};
    std::vector<std::string> found = Literals(expr);
    auto take = [&found](const std::vector<std::string>& more) {
      found.insert(found.end(), more.begin(), more.end());
    };
    // A value assigned or returned: followed further only at a place; in
    // the whole file its own literals.
    auto value = [&](const std::string& e, Range where) {
      return scoped ? Resolve(s, e, where, scoped, seen) : Literals(e);
    };
    for (const Word& w : Words(expr)) {
      if (IsQualified(expr, w.begin) && followMember_(w.name) && seen.insert("." + w.name).second) {
        take(TableColumn(s, w.name, scoped));
        // A member a helper fills: result.Text = text.
        for (const Word& d : s.words) {
          if (!scoped || d.name != w.name || !IsQualified(t, d.begin)) continue;
          const size_t at = SkipSubscripts(t, d.end);
          if (IsAssignment(t, at))
            take(Resolve(s, InitializerAt(t, at), BodyAround(s, d.begin), scoped, seen));
        }
      }
      if (IsQualified(expr, w.begin) || Keywords().count(w.name) ||
          !seen.insert(w.name + "@" + std::to_string(scope.first)).second)
        continue;
      const size_t after = SkipSpace(expr, w.end);
      const bool called = after < expr.size() && expr[after] == '(';
      // A name that only leads to a member (rows[i].text) stands for that member.
      const size_t member = SkipSubscripts(expr, w.end);
      if (scoped && member < expr.size() &&
          (expr[member] == '.' || expr.compare(member, 2, "->") == 0))
        continue;
      bool given = false;
      // Gives the name's values at the occurrence `d`; says whether it gave any.
      size_t place = 0;
      auto follow = [&](const Word& d) {
        if (called) {
          // A definition: name(...) [const] { ... return "..."; ... }
          size_t close = 0, open = SkipSpace(t, d.end);
          if (open >= t.size() || t[open] != '(') return;
          ListAt(t, open, &close);
          const size_t body = BodyOpen(t, close);
          if (body == std::string::npos) return;
          const size_t end = InitializerEnd(t, body);
          const Range inner = scoped ? Range{body, end + 1} : file;
          for (const Word& r : s.words)
            if (r.begin > body && r.begin < end && r.name == "return")
              take(value(InitializerAt(t, r.end - 1), inner));
          given = true;
          return;
        }
        const size_t at = SkipSubscripts(t, d.end);
        if (scoped && IsOutArgument(t, d)) {
          const auto [name, body] = OutParameter(s, d);
          if (!name.empty()) {
            given = true;
            take(Resolve(s, name, body, scoped, seen));
          }
        }
        if (IsAssignment(t, at) || (scoped && t.compare(at, 2, "+=") == 0)) {
          given = true;
          take(value(InitializerAt(t, t[at] == '+' ? at + 1 : at), scope));
        } else if (at < t.size() && t[at] == '{') {
          given = true;
          take(Literals(t.substr(at, InitializerEnd(t, at) - at)));
        } else if (at < t.size() && t[at] == ':' && t.compare(at, 2, "::") != 0 &&
                   (!scoped || CallAround(t, d.begin, &place) == "for")) {
          // for (... name : range)
          size_t close = t.find(')', at);
          if (close != std::string::npos) {
            given = true;
            take(Resolve(s, t.substr(at + 1, close - at - 1), scope, scoped, seen));
          }
        }
      };
      // A number holds no words.
      bool number = false;
      for (const Word& d : s.words)
        number = number || (scoped && !called && d.name == w.name && d.begin >= scope.first &&
                            d.begin < scope.second && DeclaredAsNumber(t, d.begin));
      if (number) continue;
      // A helper is looked for in the whole file.
      for (const Word& d : s.words)
        if (d.name == w.name && !IsQualified(t, d.begin) &&
            (called || (d.begin >= scope.first && d.begin < scope.second)))
          follow(d);
      if (!given && scope != file && !IsParameter(s, w.name, scope))
        for (const Word& d : s.words)
          if (d.name == w.name && !IsQualified(t, d.begin) && AtFileLevel(s, d.begin)) follow(d);
      if (!called) {
        auto constant = headerConstants_.find(w.name);
        if (constant != headerConstants_.end()) take(constant->second);
      }
    }
    return found;
  }

  // Whether the braced list at `at` is a row of a table declared of the
  // struct `type` or straight after the struct's body that closes at `close`.
  static bool RowOf(const std::string& t, size_t at, const std::string& type, size_t close) {
    size_t outer = at;
    for (int depth = 0; outer-- > 0;) {
      const char c = t[outer];
      if (c == ')' || c == ']' || c == '}') ++depth;
      else if ((c == '(' || c == '[' || c == '{') && depth-- == 0) break;
    }
    if (outer == std::string::npos || t[outer] != '{') return false;
    size_t start = outer;
    while (start > 0 && std::strchr(";{}", t[start - 1]) == nullptr) --start;
    if (start > 0 && start - 1 == close) return true;
    for (const Word& w : Words(t.substr(start, outer - start)))
      if (!type.empty() && w.name == type) return true;
    return false;
  }

  // Whether a number type stands before the name at `at` ("int16_t& n").
  static bool DeclaredAsNumber(const std::string& t, size_t at) {
    static const std::set<std::string> numbers = {
        "int",      "int16_t",  "int32_t",  "int64_t", "uint8_t", "uint16_t", "uint32_t",
        "uint64_t", "float",    "double",   "bool",    "size_t",  "long",     "short", "unsigned"};
    while (at > 0 && (std::isspace(static_cast<unsigned char>(t[at - 1])) || t[at - 1] == '&'))
      --at;
    size_t begin = at;
    while (begin > 0 && IsWordChar(t[begin - 1])) --begin;
    return numbers.count(t.substr(begin, at - begin)) != 0;
  }

  // The word before the '(' whose list holds `at` ("F" of "F(a, b)", "for"),
  // and the place of `at` in that list; empty when the list is no call's.
  static std::string CallAround(const std::string& t, size_t at, size_t* place) {
    size_t open = at;
    *place = 0;
    for (int depth = 0; open-- > 0;) {
      const char c = t[open];
      if (c == ')' || c == ']' || c == '}') ++depth;
      else if ((c == '(' || c == '[' || c == '{') && depth-- == 0) break;
      else if (c == ',' && depth == 0) ++*place;
    }
    if (open == std::string::npos || t[open] != '(') return {};
    size_t end = open;
    while (end > 0 && std::isspace(static_cast<unsigned char>(t[end - 1]))) --end;
    size_t begin = end;
    while (begin > 0 && IsWordChar(t[begin - 1])) --begin;
    return t.substr(begin, end - begin);
  }

  // A name handed whole to a call: F(a, name, b).
  static bool IsOutArgument(const std::string& t, const Word& d) {
    size_t before = d.begin;
    while (before > 0 && std::isspace(static_cast<unsigned char>(t[before - 1]))) --before;
    const size_t after = SkipSpace(t, d.end);
    return before > 0 && (t[before - 1] == '(' || t[before - 1] == ',') && after < t.size() &&
           (t[after] == ')' || t[after] == ',');
  }

  // The parameter of the file's definition of the call that `d` is handed
  // to, when the definition takes it by a reference it may fill
  // (Fill(std::string& text) { text = "..."; }); empty otherwise.
  // The parameter's name and the definition's body; no name when there is
  // no such definition.
  static std::pair<std::string, Range> OutParameter(const Source& s, const Word& d) {
    const std::string& t = s.text;
    size_t place = 0;
    const std::string callee = CallAround(t, d.begin, &place);
    if (callee.empty() || Keywords().count(callee)) return {};
    for (const Word& f : s.words) {
      if (f.name != callee || IsQualified(t, f.begin)) continue;
      const size_t list = SkipSpace(t, f.end);
      if (list >= t.size() || t[list] != '(') continue;
      size_t close = 0;
      const std::vector<std::string> params = ListAt(t, list, &close);
      const size_t body = BodyOpen(t, close);
      if (body == std::string::npos || place >= params.size()) continue;
      const std::string& param = params[place];
      const std::vector<Word> pw = Words(param);
      if (param.find('&') == std::string::npos || pw.empty() || pw.front().name == "const")
        continue;
      return {pw.back().name, {body, InitializerEnd(t, body) + 1}};
    }
    return {};
  }

  std::function<bool(const std::string&)> followMember_;
  std::map<std::string, std::vector<std::string>> headerConstants_;
  std::map<std::string, std::vector<Definition>> definitions_;
};

}  // namespace zarn::testing::source
